#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace core {

// The error dialog "Błąd programu": the Polish description first, the
// details (number, source, the component's own text) behind "Szczegóły".
// Closing it stores the log box's state in "Zapisz błędy" and, when the box
// is checked, writes the error to "Error.log". "Przerwij" ends the program
// at once, saving nothing.
class dlgError : public QDialog {
    Q_OBJECT
public:
    explicit dlgError(QWidget *parent = nullptr);

    QPlainTextEdit *txtErrorPolski;
    QPushButton *cmdOK;
    QPushButton *cmdPrzerwij;
    QPushButton *cmdSzczegol;
    QCheckBox *cbrejestr;
    QLabel *labErrorNumber;
    QLineEdit *txtErrorNumber;
    QLabel *labErrorSource;
    QLineEdit *txtErrorSource;
    QPlainTextEdit *txtErrorOpis;
    QPushButton *cmdWyslij;

    QString errFunkcja;      // the procedure that reported the error
    QString errUwagi;        // the reporter's note; shown in the details, logged
    QString errOpis;         // the component's text and the procedure, as logged under "Opis"

    // Writes the current error into "Error.log"; a second error in the same
    // minute gets a section of its own ("… (2)"). False when it cannot be
    // written, with the reason in `blad`; closing the dialog then tells the
    // user so.
    bool WriteErrorLog(QString *blad = nullptr);
    // The dialog has closed (or the program was to end through "Przerwij").
    bool unloaded() const { return m_unloaded || m_aborted; }

    // The question before ending the program and the ending itself; tests
    // replace them.
    std::function<bool(QWidget *)> przerwijPytanie;
    std::function<void()> przerwijProgram;

    // Client sizes in pixels (the dialog's 6810 by 1875 twips, 4740 with details).
    static constexpr int kSzerokosc = 454;
    static constexpr int kWysokosc = 125;
    static constexpr int kWysokoscSzczegoly = 316;

public slots:
    void cmdOK_Click();
    void cmdPrzerwij_Click();
    void cmdSzczegol_Click();
    void cmdWyslij_Click();

private:
    void Form_Unload();
    void setDetailsVisible(bool visible);
    bool m_unloaded = false;
    bool m_aborted = false;
};

} // namespace core
