/*
 * Asks one user for the login password and can replace that password. The database has to be given
 * first through BazaHasla, then the id through setIndoso; the change of txtIndoso runs Odczyt,
 * which loads the name and the stored password into m_haslo and sets m_znaleziony. Both the OK and
 * the change handler decide from these two fields without reading the database again. Callers
 * learn the outcome from tag.
 */
#include "core/forms/dlgUserHaslo.h"

#include "core/forms/dlgBazaHaslo.h"
#include "core/errorreport.h"
#include "core/haslo.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "platform/db/database.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace core {

dlgUserHaslo::dlgUserHaslo(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("dlgUserHaslo"));
    setWindowTitle(QStringLiteral("Podaj hasło"));
    setModal(true);

    labUzytkownik = new QLabel(QStringLiteral("Użytkownik"), this);
    txtIndoso = new QLineEdit(this);
    txtIndoso->setObjectName(QStringLiteral("txtIndoso"));
    txtNazwisko = new QLineEdit(this);
    txtNazwisko->setObjectName(QStringLiteral("txtNazwisko"));
    for (QLineEdit *box : {txtIndoso, txtNazwisko}) {
        box->setReadOnly(true);
        // Neither box takes the focus or typing, so the id changes only from code and the cursor
        // stays with the password.
        box->setFocusPolicy(Qt::NoFocus);
        QFont bold = box->font();
        bold.setBold(true);
        box->setFont(bold);
    }
    txtIndoso->setFixedWidth(40);
    txtNazwisko->setMinimumWidth(180);
    labHaslo = new QLabel(QStringLiteral("Hasło"), this);
    txtHaslo = new QLineEdit(this);
    txtHaslo->setObjectName(QStringLiteral("txtHaslo"));
    txtHaslo->setEchoMode(QLineEdit::Password);
    labHaslo->setBuddy(txtHaslo);

    cmdZmien = new QPushButton(QStringLiteral("Zmień"), this);
    cmdZmien->setObjectName(QStringLiteral("cmdZmien"));
    cmdZmien->setAutoDefault(false);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdAnuluj->setObjectName(QStringLiteral("cmdAnuluj"));
    cmdAnuluj->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(labUzytkownik, 0, 0);
    grid->addWidget(txtIndoso, 0, 1);
    grid->addWidget(txtNazwisko, 0, 2);
    grid->addWidget(labHaslo, 1, 0);
    grid->addWidget(txtHaslo, 1, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdZmien);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAnuluj);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &dlgUserHaslo::HasloOkClick);
    connect(cmdZmien, &QPushButton::clicked, this, &dlgUserHaslo::HasloZmienClick);
    connect(cmdAnuluj, &QPushButton::clicked, this, &dlgUserHaslo::cmdAnuluj_Click);
    // Odczyt takes no argument; Qt lets a slot ignore the text that the signal carries.
    connect(txtIndoso, &QLineEdit::textChanged, this, &dlgUserHaslo::Odczyt);
    txtHaslo->setFocus();
}

// Reads nothing by itself. Until a database is set, Odczyt leaves the user unread and OK refuses.
void dlgUserHaslo::BazaHasla(platform::db::Database *db)
{
    m_db = db;
}

void dlgUserHaslo::setIndoso(const QString &id)
{
    // textChanged is not emitted when the text stays the same, so a repeated id needs a direct
    // call to be read afresh.
    if (txtIndoso->text() == id)
        Odczyt();
    else
        txtIndoso->setText(id);
}

void dlgUserHaslo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Klepsydra::zwolnijWszystkie();
    txtHaslo->setFocus();
}

void dlgUserHaslo::Odczyt()
{
    // The former user's data goes first: if one user was read and the next read fails, OK must not
    // check against the earlier password.
    m_znaleziony = false;
    m_haslo.clear();
    txtNazwisko->clear();
    if (!m_db)
        return;
    try {
        const std::vector<UzytkownikLogowania> user = UzytkownicyLogowania(*m_db, txtIndoso->text());
        // Thrown only to reach the catch below, so an unknown user is reported the same way as a
        // database error.
        if (user.empty())
            throw platform::db::DbError(platform::db::err::NoCurrentRecord,
                                        QStringLiteral("Użytkownik %1 nie jest aktywny lub nie ma dostępu do "
                                                       "programu.").arg(txtIndoso->text()));
        txtNazwisko->setText(user.front().nazwisko + QLatin1Char(' ') + user.front().imie);
        m_haslo = user.front().haslo;
        m_znaleziony = true;
    } catch (...) {
        // Nothing may escape from here, because Qt's signal delivery does not support exceptions
        // passing through it.
        ErrorReport(windowTitle() + QStringLiteral(":Odczyt"));
    }
}

void dlgUserHaslo::HasloOkClick()
{
    // A user with an empty stored password is let in without a comparison; a user whose row was
    // not read is refused whatever is typed.
    if (!m_znaleziony || (!m_haslo.isEmpty() && !(m_haslo == txtHaslo->text()))) {
        Komunikat(this, MessageBox::Information, ProgramTytul(), QStringLiteral("Błędne hasło, brak dostępu."));
        PoleHaslaWytrzyj(txtHaslo);
        txtHaslo->setFocus();
        return;
    }
    // Set before accept(), because dlgUserLista judges by tag and not by the result of exec().
    tag = QStringLiteral("Ok");
    PoleHaslaWytrzyj(txtHaslo);
    accept();
}

void dlgUserHaslo::HasloZmienClick()
{
    if (!m_znaleziony) {
        Komunikat(this, MessageBox::Information, ProgramTytul(), QStringLiteral("Błędne hasło, brak dostępu."));
        PoleHaslaWytrzyj(txtHaslo);
        txtHaslo->setFocus();
        return;
    }
    if (!m_haslo.isEmpty() && !(m_haslo == txtHaslo->text())) {
        Komunikat(this, MessageBox::Information, QStringLiteral("Błędne hasło"),
                  QStringLiteral("Aby zmienić hasło należy podać aktualnie obowiązujące hasło."));
        PoleHaslaWytrzyj(txtHaslo);
        txtHaslo->setFocus();
        return;
    }
    // Stays "Zmien" after this method ends, whether or not the password was changed; only a later
    // OK or Anuluj replaces it.
    tag = QStringLiteral("Zmien");
    dlgBazaHaslo dlg(this);
    dlg.NoweHaslo(true);
    // Has to follow NoweHaslo, which sets a caption of its own.
    dlg.setWindowTitle(QStringLiteral("Hasło: ") + txtNazwisko->text());
    dlg.exec();
    if (!dlg.Zapisz)
        return;
    // One box is enough, since the dialog accepts only equal texts; the other is emptied just to
    // clear it.
    const HasloJawne nowe = PoleHaslaWytrzyj(dlg.txtHaslo);
    PoleHaslaWytrzyj(dlg.txtOpis);
    // A non-empty text is the reason for refusal: it is shown, nothing is stored, and the user has
    // to press "Zmień" again.
    const QString blad = HasloBlad(nowe);
    if (!blad.isEmpty()) {
        Komunikat(this, MessageBox::Warning, QStringLiteral("Hasło"), blad);
        return;
    }
    // The box and m_haslo change together and only after the store succeeds, so the next OK passes
    // with the new password, while after a failure the old one still holds.
    if (ZapiszHaslo(txtIndoso->text(), nowe)) {
        txtHaslo->setText(nowe);
        m_haslo = nowe;
    }
}

// Dereferences m_db unchecked. Its caller gets here only with m_znaleziony set, which needs a
// database, so BazaHasla must not be given null once a user has been read.
bool dlgUserHaslo::ZapiszHaslo(const QString &id, const QString &password)
{
    try {
        UzytkownikHasloZapisz(*m_db, id, password);
        return true;
    } catch (...) {
        ErrorReport(windowTitle() + QStringLiteral(":ZapiszHaslo"));
        return false;
    }
}

void dlgUserHaslo::cmdAnuluj_Click()
{
    tag = QStringLiteral("Anuluj");
    PoleHaslaWytrzyj(txtHaslo);
    // Calls the base version, as this class's reject() leads back here.
    QDialog::reject();
}

void dlgUserHaslo::reject()
{
    cmdAnuluj_Click();
}

} // namespace core
