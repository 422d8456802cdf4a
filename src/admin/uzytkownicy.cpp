/*
 * Reads and changes the users in dboso and their access rows in dbupr. The three lists share one
 * row builder and differ in their SQL and in whether administrators are marked. Saving, deleting
 * and granting access check first and write afterwards inside one transaction, and each refusal is
 * thrown before any row has changed. Whether another active administrator remains is asked of the
 * database at the time of the write, not of what a dialog read earlier.
 */
#include "admin/uzytkownicy.h"

#include "core/record.h"

#include "platform/db/database.h"

namespace admin {

using platform::db::Database;

namespace {

const QString kOstatniAdmin = QStringLiteral(
    "Baza danych musi posiadać przynajmniej jednego użytkownika z uprawnieniami administratora. ");

// The user's typed data as a record of dboso.
core::Record daneUzytkownika(const Uzytkownik &u)
{
    // The flags go in as 1 and 0, which the "<> 0" tests of the queries read back. Indoso is left
    // out: the insert adds it itself and the update names it in its condition, so saving an
    // existing user cannot change his symbol.
    return {
        {QStringLiteral("Nazwisko"), core::TextToRst(u.nazwisko)}, {QStringLiteral("Imie"), core::TextToRst(u.imie)},
        {QStringLiteral("Aktywny"), u.aktywny ? 1 : 0},  {QStringLiteral("Admin"), u.admin ? 1 : 0},
        {QStringLiteral("Telefon"), core::TextToRst(u.telefon)},   {QStringLiteral("Email"), core::TextToRst(u.email)},
    };
}

// Counts the active administrators other than `id`, which tells whether one would remain if this
// user lost the role. With A and B both active administrators, asking for A counts 1 and gives
// true; with A alone it counts 0 and gives false. An inactive administrator does not count.
bool innyAdministrator(Database &db, const QString &id)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM dboso WHERE Indoso <> ? AND Admin <> 0 AND Aktywny <> 0"),
                     {id})
               .toLongLong()
        > 0;
}

// The values are read by position, so `sql` must select the symbol, the administrator flag, the
// surname and the first name in this order.
std::vector<WierszUzytkownika> lista(Database &db, const QString &sql, const QVariantList &params, bool znacz)
{
    std::vector<WierszUzytkownika> rows;
    platform::db::Cursor c = db.cursor(sql, params);
    while (c.next()) {
        const QString id = c.value(0).toString();
        const bool admin = c.value(1).toLongLong() != 0;
        // Trimming removes the joining space when the surname or the first name is missing.
        const QString nazwa = (c.value(2).toString() + u' ' + c.value(3).toString()).trimmed();
        // For the symbol JK of an administrator in a marked list the text starts "JK(A)" and a
        // tab, while the key stays the bare "JK" that the other functions take.
        rows.push_back({id, id + (znacz && admin ? QStringLiteral("(A)") : QString()) + u'\t' + nazwa});
    }
    return rows;
}

} // namespace

const std::vector<std::pair<QString, QString>> &Poziomy()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<std::pair<QString, QString>> p = {
        {QStringLiteral("Edycja + Wydruk"), QStringLiteral("E+W")},
        {QStringLiteral("Edycja dokumentów + Wydruk"), QStringLiteral("EDW")},
        {QStringLiteral("Podgląd + Wydruk"), QStringLiteral("P+W")},
        {QStringLiteral("Tylko podgląd"), QStringLiteral("P")},
    };
    return p;
}

std::vector<WierszUzytkownika> UzytkownicyBazy(Database &db)
{
    return lista(db,
                 QStringLiteral("SELECT Indoso, Admin, Nazwisko, Imie FROM dboso ORDER BY Nazwisko, Imie, Indoso"),
                 {}, true);
}

std::vector<WierszUzytkownika> KandydaciProgramu(Database &db)
{
    // Administrators are left out because UzytkownicyProgramu lists them without a dbupr row. A
    // user given a row by DostepDodaj leaves this list and appears in that one at the next read.
    return lista(db,
                 QStringLiteral("SELECT Indoso, Admin, Nazwisko, Imie FROM dboso WHERE Aktywny <> 0 AND Admin = 0 "
                                "AND NOT EXISTS (SELECT 1 FROM dbupr WHERE dbupr.Indoso = dboso.Indoso AND "
                                "dbupr.Indprg = ?) ORDER BY Nazwisko, Imie, Indoso"),
                 {kKodPE}, false);
}

std::vector<WierszUzytkownika> UzytkownicyProgramu(Database &db)
{
    // EXISTS keeps an administrator who also has a row to one line; an inner join would drop the
    // administrators without a row.
    return lista(db,
                 QStringLiteral("SELECT Indoso, Admin, Nazwisko, Imie FROM dboso WHERE Aktywny <> 0 AND (Admin <> 0 "
                                "OR EXISTS (SELECT 1 FROM dbupr WHERE dbupr.Indoso = dboso.Indoso AND dbupr.Indprg = ?)) "
                                "ORDER BY Nazwisko, Imie, Indoso"),
                 {kKodPE}, true);
}

Uzytkownik UzytkownikOdczyt(Database &db, const QString &id)
{
    const platform::db::RecordSet rs = db.snapshot(
        QStringLiteral("SELECT Indoso, Nazwisko, Imie, Telefon, Email, Admin, Aktywny FROM dboso WHERE Indoso = ?"),
        {id});
    // A missing row is refused, since a default Uzytkownik has `aktywny` set and would pass for a
    // real, empty user.
    if (rs.isEmpty())
        throw UzytkownikOdmowa(QStringLiteral("Użytkownik %1 nie istnieje w bazie danych.").arg(id));
    Uzytkownik u;
    u.id = rs.text(QStringLiteral("Indoso"));
    u.nazwisko = rs.text(QStringLiteral("Nazwisko"));
    u.imie = rs.text(QStringLiteral("Imie"));
    u.telefon = rs.text(QStringLiteral("Telefon"));
    u.email = rs.text(QStringLiteral("Email"));
    u.admin = rs.integer(QStringLiteral("Admin")) != 0;
    u.aktywny = rs.integer(QStringLiteral("Aktywny")) != 0;
    return u;
}

void UzytkownikZapisz(Database &db, const Uzytkownik &u, bool nowy)
{
    platform::db::Transaction tx(db);
    if (nowy) {
        // The trimmed symbol is the one checked and stored: " A " becomes "A", blanks alone count
        // as empty.
        const QString id = u.id.trimmed();
        if (id.isEmpty())
            throw UzytkownikOdmowa(QStringLiteral("Podaj symbol użytkownika (jeden lub dwa znaki)."));
        if (id.size() > 2)
            throw UzytkownikOdmowa(QStringLiteral("Symbol użytkownika może mieć najwyżej dwa znaki."));
        if (db.scalar(QStringLiteral("SELECT count(*) FROM dboso WHERE Indoso = ?"), {id}).toLongLong() > 0)
            throw UzytkownikOdmowa(
                QStringLiteral("Użytkownik o symbolu %1 już istnieje. Podaj inny symbol.").arg(id));
        // The key is put in front of the data, which do not carry it.
        core::Record r{{QStringLiteral("Indoso"), id}};
        const core::Record dane = daneUzytkownika(u);
        r.insert(r.end(), dane.begin(), dane.end());
        core::RecordInsert(db, QStringLiteral("dboso"), r);
    } else {
        // Asked when the saved data would leave this user anything but an active administrator. An
        // ordinary user's changes pass too, as long as some other active administrator exists.
        if ((!u.aktywny || !u.admin) && !innyAdministrator(db, u.id))
            throw UzytkownikOdmowa(kOstatniAdmin + QStringLiteral("Dane nie mogą zostać zmienione."));
        // No row updated means that the user is gone since his data were read.
        if (core::RecordUpdate(db, QStringLiteral("dboso"), daneUzytkownika(u), QStringLiteral("Indoso = ?"), {u.id})
            == 0)
            throw UzytkownikOdmowa(
                QStringLiteral("Użytkownik %1 został w międzyczasie usunięty przez innego użytkownika.").arg(u.id));
    }
    tx.commit();
}

void UzytkownikUsun(Database &db, const QString &id)
{
    platform::db::Transaction tx(db);
    // The user's own flags are not looked at. With A the sole active administrator, deleting B
    // counts A and goes on, while deleting A counts nobody and is refused.
    if (!innyAdministrator(db, id))
        throw UzytkownikOdmowa(kOstatniAdmin + QStringLiteral("Użytkownik nie może zostać usunięty."));
    db.execute(QStringLiteral("DELETE FROM dbupr WHERE Indoso = ?"), {id});
    QVariantList nazwy;
    QStringList znaki;
    for (const char *lista : {"UPR", "WYK"})
        for (const char *tabela : {"swrka", "swrba", "swrpb"}) {
            // For the symbol JK the six keys run from "UPRJKswrka" to "WYKJKswrpb". One "?" is
            // added for each, so the placeholders and the bound values keep the same number.
            nazwy << QString::fromLatin1(lista) + id + QString::fromLatin1(tabela);
            znaki << QStringLiteral("?");
        }
    db.execute(QStringLiteral("DELETE FROM dbpar WHERE Indpar IN (%1)").arg(znaki.join(u',')), nazwy);
    db.execute(QStringLiteral("DELETE FROM dboso WHERE Indoso = ?"), {id});
    tx.commit();
}

void DostepDodaj(Database &db, const QString &id)
{
    if (id.isEmpty())
        return;
    platform::db::Transaction tx(db);
    // An existing row is left alone so that giving access twice does not put its level back to
    // "E+W".
    if (db.scalar(QStringLiteral("SELECT count(*) FROM dbupr WHERE Indprg = ? AND Indoso = ?"), {kKodPE, id})
            .toLongLong()
        == 0)
        db.execute(QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES (?, ?, 'E+W')"), {id, kKodPE});
    tx.commit();
}

void DostepUsun(Database &db, const QString &id)
{
    // The condition on Indprg leaves the user's rows for other programs in place.
    db.execute(QStringLiteral("DELETE FROM dbupr WHERE Indprg = ? AND Indoso = ?"), {kKodPE, id});
}

QString PoziomOdczyt(Database &db, const QString &id)
{
    const QVariant p = db.scalar(QStringLiteral("SELECT Poziom FROM dbupr WHERE Indprg = ? AND Indoso = ?"), {kKodPE, id});
    // A null value reads as "E+W", the level DostepDodaj gives a new row.
    return p.isNull() ? QStringLiteral("E+W") : p.toString();
}

void PoziomZapisz(Database &db, const QString &id, const QString &poziom)
{
    // `poziom` must be a code, the second text of a pair from Poziomy such as "P+W", not the text
    // displayed.
    db.execute(QStringLiteral("UPDATE dbupr SET Poziom = ? WHERE Indprg = ? AND Indoso = ?"), {poziom, kKodPE, id});
}

} // namespace admin
