/*
 * Decides who may enter a database and what that user may then do. BaseLogin first makes sure an
 * active administrator exists, then admits the default user without a window or asks for one, and
 * hands back only an id. BaseSetUser must follow with that id, since it fills the shared user
 * globals from dboso and dbupr. MenuUzytkownikaStan derives the menu switches from those globals,
 * so it is right only after BaseSetUser has run.
 */
#include "core/logowanie.h"

#include "core/errorreport.h"
#include "core/haslo.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "pelikor_version.h"
#include "platform/db/database.h"

namespace core {

using platform::db::Database;
using platform::db::RecordSet;

namespace {

QString kodProgramu()
{
    return QString::fromLatin1(pelikor::kProgramCode);
}

const QString kAdministratorNazwisko = QStringLiteral("Administrator");
const QString kAdministratorImie = QStringLiteral("Programu");

// No active administrator: "AD" is made one (added when missing). Its
// password is set at once when it has none, so the repair never leaves an
// administrator that anybody can enter. False when the user cancelled.
bool administratorNapraw(Database &db, Rozmowa &ask)
{
    // Both flags must hold in the same row: an administrator who was made inactive does not count,
    // and the repair goes ahead.
    const qint64 aktywni = db.scalar(QStringLiteral(
        "SELECT COUNT(*) FROM dboso WHERE Admin <> 0 AND Aktywny <> 0")).toLongLong();
    if (aktywni > 0)
        return true;
    const RecordSet ad = db.snapshot(QStringLiteral("SELECT haslo FROM dboso WHERE Indoso = ?"),
                                     {kAdministratorId});
    const bool jest = !ad.isEmpty();
    // Stays invalid unless a new password is chosen below; the update further down takes that as
    // the sign to leave the stored password alone.
    QVariant haslo;
    if (!jest || HasloOdczyt(ad.value(0)).isEmpty()) {
        ask.komunikat(MessageBox::Information, ProgramTytul(),
                      QStringLiteral("Baza danych nie posiada aktywnego administratora. Program utworzy "
                                     "administratora: %1 (Administrator Programu). Ustal teraz jego hasło.")
                          .arg(kAdministratorId));
        // Repeats until a password is accepted or the user cancels. Cancelling returns before the
        // transaction starts, so dboso is left as it was.
        for (;;) {
            const std::optional<HasloBazy> maskowane =
                ask.noweHaslo(QStringLiteral("Hasło: Administrator Programu"));
            if (!maskowane)
                return false;
            const HasloJawne nowe = maskowane->tekst();
            QString blad = HasloBlad(nowe);
            // Comes after HasloBlad and replaces its answer, so an empty password is refused here
            // whatever that check says of it.
            if (nowe.isEmpty())
                blad = QStringLiteral("Hasło administratora nie może być puste. Wprowadź hasło i spróbuj ponownie.");
            if (blad.isEmpty()) {
                haslo = HasloDoZapisu(nowe);
                break;
            }
            ask.komunikat(MessageBox::Warning, QStringLiteral("Hasło"), blad);
        }
    }
    // Opened only after the questions are answered, so no transaction stays open while a dialog
    // waits for the user.
    platform::db::Transaction tx(db);
    if (jest) {
        if (haslo.isValid())
            db.execute(QStringLiteral("UPDATE dboso SET Aktywny = 1, Admin = 1, haslo = ? WHERE Indoso = ?"),
                       {haslo, kAdministratorId});
        else
            db.execute(QStringLiteral("UPDATE dboso SET Aktywny = 1, Admin = 1 WHERE Indoso = ?"),
                       {kAdministratorId});
    } else {
        // `haslo` is valid here, because a missing row always leads through the password loop
        // above.
        db.execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin, haslo) "
                                  "VALUES (?, ?, ?, 1, 1, ?)"),
                   {kAdministratorId, kAdministratorNazwisko, kAdministratorImie, haslo});
    }
    tx.commit();
    return true;
}

} // namespace

QString UzytkownikLogowania::tekst() const
{
    return id + QLatin1Char('\t') + nazwisko + QLatin1Char(' ') + imie;
}

std::vector<UzytkownikLogowania> UzytkownicyLogowania(Database &db, const std::optional<QString> &id)
{
    // An administrator needs no dbupr row, while anybody else needs one for this very program: a
    // user whose only row names another program is not listed.
    QString sql = QStringLiteral(
        "SELECT o.Indoso, o.Nazwisko, o.Imie, o.Admin, o.haslo FROM dboso o "
        "WHERE o.Aktywny <> 0 AND (o.Admin <> 0 OR EXISTS "
        "(SELECT 1 FROM dbupr u WHERE u.Indoso = o.Indoso AND u.Indprg = ?))");
    platform::db::Params params{kodProgramu()};
    if (id) {
        sql += QStringLiteral(" AND o.Indoso = ?");
        // Parameters bind by position: the program code belongs to the subquery's mark, so the id
        // has to be appended after it, just as its condition is appended to the text.
        params << *id;
    }
    sql += QStringLiteral(" ORDER BY o.Nazwisko, o.Imie");
    const RecordSet rs = db.snapshot(sql, params);
    std::vector<UzytkownikLogowania> users;
    // The indexes follow the column order of the SELECT above; change both together.
    for (const QVariantList &row : rs.rows())
        users.push_back({row[0].toString(), row[1].toString(), row[2].toString(),
                         row[3].toLongLong() != 0, HasloBazy(HasloOdczyt(row[4]))});
    return users;
}

void UzytkownikHasloZapisz(Database &db, const QString &userId, const QString &password)
{
    db.execute(QStringLiteral("UPDATE dboso SET haslo = ? WHERE Indoso = ?"),
               {HasloDoZapisu(password), userId});
}

bool BezOknaLogowania()
{
    return RegRead(ProgramKluczBiezacy(), kBezOknaLogowania, QStringLiteral("0")) == QLatin1String("1");
}

bool LogowanieBezOkna(Database &db, const QString &userId)
{
    // An empty id ends here, before the setting or the database is read.
    if (userId.isEmpty() || !BezOknaLogowania())
        return false;
    const std::vector<UzytkownikLogowania> user = UzytkownicyLogowania(db, userId);
    // The list is empty when the user is inactive or has no right to this program, so empty() must
    // be tested before front() is touched.
    return !user.empty() && user.front().haslo.isEmpty() && !user.front().admin;
}

bool BaseLogin(Database &db, QString &userId, bool closeWindows, Rozmowa &ask)
{
    Klepsydra klepsydra;
    try {
        if (!administratorNapraw(db, ask))
            return false;

        // Without the window only when the user asked for it in the program
        // settings, and never for an administrator without a password. A
        // password typed earlier never admits anybody else.
        if (LogowanieBezOkna(db, userId))
            return true;

        klepsydra.zwolnij();
        const std::optional<QString> chosen = ask.logowanie(db, userId);
        if (!chosen)
            return false;
        if (closeWindows && !OknoGlowneGet().formCloseAll())
            return false;
        // Written only once the windows have agreed to close; on a cancelled list or a refused
        // close the caller's id keeps its old value.
        userId = *chosen;
        return true;
    } catch (...) {
        ErrorReport(QStringLiteral("BaseLogin"));
        return false;
    }
}

bool BaseLogin(Database &db, QString &userId, bool closeWindows)
{
    return BaseLogin(db, userId, closeWindows, RozmowaOkna());
}

void BaseSetUser(Database &db, const QString &userId)
{
    try {
        UzytkownikId = userId;
        const RecordSet rs = db.snapshot(
            QStringLiteral("SELECT Imie, Nazwisko, Admin, Aktywny FROM dboso WHERE Indoso = ?"), {userId});
        if (!rs.isEmpty()) {
            UzytkownikNazwa =
                (rs.text(QStringLiteral("Imie")) + QLatin1Char(' ') + rs.text(QStringLiteral("Nazwisko"))).trimmed();
            // Set before UzytkownikAdmin, which depends on it: a row with Admin 1 and Aktywny 0
            // gives no administrator rights.
            UzytkownikAktywny = rs.integer(QStringLiteral("Aktywny")) != 0;
            UzytkownikAdmin = UzytkownikAktywny && rs.integer(QStringLiteral("Admin")) != 0;
        } else {
            // An unknown id takes the built-in administrator's id and name but none of the rights:
            // both flags are false, so the level below becomes "P".
            UzytkownikId = kAdministratorId;
            UzytkownikNazwa = kAdministratorNazwisko + QLatin1Char(' ') + kAdministratorImie;
            UzytkownikAdmin = false;
            UzytkownikAktywny = false;
        }
        if (UzytkownikAktywny) {
            const QVariant poziom = db.scalar(
                QStringLiteral("SELECT Poziom FROM dbupr WHERE Indprg = ? AND Indoso = ?"),
                {kodProgramu(), UzytkownikId});
            // No level row means full editing. This is the case of an administrator, whom the
            // login list admits without one.
            UzytkownikPoziom = poziom.isNull() ? QStringLiteral("E+W") : poziom.toString();
        } else {
            // Nobody who may not log in keeps rights to change or print.
            UzytkownikPoziom = QStringLiteral("P");
        }
        // Called last, so that the main window finds the id, name, flags and level already
        // belonging to the new user.
        OknoGlowneGet().uzytkownikZmieniony();
    } catch (...) {
        ErrorReport(QStringLiteral("BaseSetUser"));
    }
}

MenuUzytkownika MenuUzytkownikaStan(const QString &bazaTekst)
{
    MenuUzytkownika m;
    // The match is case-sensitive and looks anywhere in the text: "Replika 2" switches
    // administration off even for an administrator, while editing and printing do not depend on
    // the text.
    m.administracja = UzytkownikAdmin && !bazaTekst.contains(QLatin1String("Replika"));
    m.edycja = !UserReadOnly(QString(), 0);
    m.wydruk = UserCanPrint();
    return m;
}

} // namespace core
