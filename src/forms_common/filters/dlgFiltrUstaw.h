#pragma once

#include "forms_common/query/filtry.h"

#include <QDialog>
#include <QPointer>

class QListWidget;
class QPushButton;

namespace forms_common {

class FiltrCel;

// "Wybierz filtr": the saved filters of one target window. Applies the
// selected one through the target's KarRefresh, deletes one, and opens the
// filter editor for a new filter or the selected one.
class dlgFiltrUstaw : public QDialog {
    Q_OBJECT
public:
    // target: the list window or picker (see FiltrCelWybierz); held through
    // a guarded pointer, so a target closed meanwhile is never called.
    explicit dlgFiltrUstaw(QWidget *target, QWidget *parent = nullptr);

    // Reloads the names from the settings store and switches the buttons.
    void RefreshFiltr();
    // The texts of the selected filter for KarRefresh; false when it has no
    // conditions or one of them does not check out (then a message says why).
    bool UtworzFiltr(QString &where, QString &having, QString &opis);

    QWidget *target() const { return m_okno.data(); }

    QListWidget *lstFiltr;
    QPushButton *cmdOK;
    QPushButton *cmdZastosuj;
    QPushButton *cmdAnuluj;
    QPushButton *cmdNowy;
    QPushButton *cmdPopraw;
    QPushButton *cmdUsun;

private:
    FiltrCel *cel() const;
    QString wybranaNazwa() const;
    void wybierz(const QString &name);
    bool zastosuj();
    void edytuj(const QString &opcja);
    void usun();

    QPointer<QWidget> m_okno;
};

// The main window's filter command (menu, context menu, tool bar and the
// "FILTR" panel; the caller checks first that the command is enabled): the
// chooser, modal over the main window, for the window FiltrCelWybierz finds
// among the loaded windows. Nothing happens when there is none.
void FiltrPolecenie(QWidget *mainWindow, const QList<QWidget *> &loadedWindows, QWidget *activeWindow);

} // namespace forms_common
