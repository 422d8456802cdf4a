#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::db { class Database; }
namespace platform::controls { class WolParam; }

namespace core {

class Rozmowa;

// The editor of one user's register rights: for every cash, bank-statement
// and transfer register the choice "Podgląd", "Edycja" or "Brak" (hidden),
// or none ("(wg uprawnień)": the user's level decides). OK stores the lists
// and closes; "Anuluj" closes without storing.
class dlgBazaDostep : public QDialog {
    Q_OBJECT
public:
    // Works on `db`, the open database when null.
    explicit dlgBazaDostep(QWidget *parent = nullptr, platform::db::Database *db = nullptr);

    // Fills the editor for `userId` of the program `program` ("PE");
    // `listText` is the user's row of the users list (id, "(A)" for an
    // administrator, a tab, surname and first name).
    void Odczyt(const QString &program, const QString &userId, const QString &listText);

    QLabel *labUser;
    QLineEdit *txtUser;
    platform::controls::WolParam *parDostep;
    QPushButton *cmbOk;
    QPushButton *cbAnuluj;

    // Questions and messages (the dialogs and message boxes by default).
    Rozmowa *ask;

public slots:
    void cmbOk_Click();
    void cbAnuluj_Click();

private:
    void DostepRejestryDodaj(const QString &title, const QString &table, const QString &keyColumn);

    platform::db::Database *m_db;
    QString m_user;
};

} // namespace core
