#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace platform::db { class Database; }
namespace platform::controls { class WolList; }

namespace core {

// The login list: the users who may log into a database; choosing one asks
// for that user's password (dlgUserHaslo). No row is chosen, nor looks
// chosen, until the user picks one, unless WybranyUzytkownik preselects it;
// the arrow keys select the row they move to, and OK, Enter or a double
// click takes the selected row (Down, Enter with a single user). The
// outcome is in `tag`: "Ok" with WybranyUzytkownik the id that logged in, or
// "Anuluj".
class dlgUserLista : public QDialog {
    Q_OBJECT
public:
    explicit dlgUserLista(QWidget *parent = nullptr);

    // The database to log into; names it in the caption.
    void BazaListy(platform::db::Database *db);

    platform::controls::WolList *lstUzyt;
    QPushButton *cmdOK;
    QPushButton *cmdAnuluj;

    QString WybranyUzytkownik;   // in: the user to preselect; out: who logged in
    QString tag;

    // Fills the list (done when the dialog is shown).
    void Wypelnij();

public slots:
    void cmdOK_Click();
    void cmdAnuluj_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    platform::db::Database *m_db = nullptr;
};

} // namespace core
