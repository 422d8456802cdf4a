#pragma once

#include "core/haslobazy.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::db { class Database; }

namespace core {

// The password prompt of the login: shows the chosen user, checks the typed
// password against the stored one, and lets users change their own password
// ("Zmień"). The outcome is in `tag`: "Ok" after a successful check,
// "Anuluj", or "Zmien" while a change of password is under way.
class dlgUserHaslo : public QDialog {
    Q_OBJECT
public:
    explicit dlgUserHaslo(QWidget *parent = nullptr);

    void BazaHasla(platform::db::Database *db);
    // Puts the user's id into txtIndoso, which reads the user.
    void setIndoso(const QString &id);

    QLabel *labUzytkownik;
    QLineEdit *txtIndoso;
    QLineEdit *txtNazwisko;
    QLabel *labHaslo;
    QLineEdit *txtHaslo;
    QPushButton *cmdZmien;
    QPushButton *cmdOK;
    QPushButton *cmdAnuluj;

    QString tag;

public slots:
    void HasloOkClick();
    void HasloZmienClick();
    void cmdAnuluj_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void Odczyt();
    bool ZapiszHaslo(const QString &id, const QString &password);

    platform::db::Database *m_db = nullptr;
    bool m_znaleziony = false;   // the user's row could be read
    HasloBazy m_haslo;           // the user's stored password, held masked
};

} // namespace core
