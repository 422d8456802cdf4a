/*
 * Creates and deletes registers in the database and works out what has to be shown or checked
 * before that. UtworzRejestr and UsunRejestr follow one pattern: rights first, messages and
 * questions outside the transaction, the writing inside it. They return Odmowa for a refusal, Blad
 * for a reported exception and Gotowe for success. UsunRejestr leans on the other functions for
 * the right, the closed documents, the tables to empty and the users' lists.
 */
#include "registers/kreatorrej.h"

#include "cash/zaplacono.h"
#include "core/record.h"
#include "core/errorreport.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "numbering/numbering.h"
#include "pelikor_version.h"

namespace registers {

using platform::db::Database;
using platform::db::RecordSet;
using platform::db::Transaction;

const QString kBrakPrawaUsun = QStringLiteral(
    "Nie posiadasz uprawnień do usunięcia tego rejestru. Wybierz inny rejestr i spróbuj ponownie.");
const QString kBrakPrawaTworzenia = QStringLiteral("Nie posiadasz uprawnień do tworzenia rejestrów.");
const QString kBrakPrawaKreatora = QStringLiteral(
    "Nie posiadasz uprawnień do kreatora rejestrów. Rejestry definiuje użytkownik, którego poziom dostępu nie "
    "ogranicza się do edycji dokumentów.");

namespace {

QString tytul()
{
    return QString::fromLatin1(pelikor::kApplicationTitle);
}

} // namespace

// UsunRejestr empties the tables in this order: for a bank register the statement lines go before
// the statements they belong to.
QStringList TabeleDokumentowRejestru(RodzajRejestru rodzaj)
{
    switch (rodzaj) {
    case RodzajRejestru::Kasa: return {QStringLiteral("kadok"), QStringLiteral("karap")};
    case RodzajRejestru::Bank: return {QStringLiteral("bapoz"), QStringLiteral("badok")};
    case RodzajRejestru::Pbk: break;
    }
    return {QStringLiteral("bapbk")};
}

// The samples show how numbering goes on at a later date. With 15 March as today the later date is
// 12 April: monthly numbering gives 1 and 2 in March and 1 and 2 again in April, otherwise the
// numbers run 1, 2, 3, 4.
QString PrzykladoweNumery(const QString &szablon, bool miesieczna, const QDate &dzis)
{
    const QDate pozniej = dzis.addDays(28);
    const QStringList numery{NumberUtworz(1, dzis, szablon), NumberUtworz(2, dzis, szablon),
                             NumberUtworz(miesieczna ? 1 : 3, pozniej, szablon),
                             NumberUtworz(miesieczna ? 2 : 4, pozniej, szablon)};
    return numery.join(QStringLiteral("; "));
}

WynikKreatora UtworzRejestr(Database &db, RodzajRejestru rodzaj, const core::Record &wiersz,
                            const QString &podpis, core::Rozmowa &ask, qint32 *noweId)
{
    const TabeleRejestru &t = tabeleRejestru(rodzaj);
    QString nazwa;
    // The column is matched without regard to case, and control characters are removed so that the
    // test for duplicates sees the cleaned name. A row without the column is tested with an empty
    // name.
    for (const auto &[column, value] : wiersz)
        if (column.compare(QLatin1String("nazwa"), Qt::CaseInsensitive) == 0)
            nazwa = core::TekstBezZnakowSterujacych(value.toString());
    const QString istnieje = QStringLiteral("Rejestr o nazwie: ") + nazwa
        + QStringLiteral(" istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie.");
    const QString sprawdz = QStringLiteral("SELECT 1 FROM %1 WHERE nazwa = ? LIMIT 1").arg(t.rejestr);

    if (!core::UserTworzyRejestry()) {
        ask.komunikat(core::MessageBox::Information, tytul(), kBrakPrawaTworzenia);
        return WynikKreatora::Odmowa;
    }
    // This first look spares the user the checks of RstCheck when the name is taken; the decisive
    // test is the one inside the transaction.
    try {
        // The table's text collation ignores letter case: "kasa 1" finds "Kasa 1".
        if (!db.snapshot(sprawdz, {nazwa}).isEmpty()) {
            ask.komunikat(core::MessageBox::Information, tytul(), istnieje);
            return WynikKreatora::Odmowa;
        }
    } catch (...) {
        core::ErrorReport(podpis + QStringLiteral(":Utwórz"));
        return WynikKreatora::Blad;
    }
    // RstCheck is given the means to talk to the user, so it runs before the transaction;
    // otherwise the write lock could be held while a message waits for an answer.
    if (!core::RstCheck(db, wiersz, t.rejestr, ask))
        return WynikKreatora::Odmowa;

    // Carries the result out of the transaction's block, so that the message appears after the
    // transaction has ended. Nothing has been inserted in that case.
    bool zajeta = false;
    try {
        Transaction tx(db);
        // Again under the write lock: another copy of the program may have
        // taken the name meanwhile.
        if (!db.snapshot(sprawdz, {nazwa}).isEmpty()) {
            zajeta = true;
        } else {
            const qint64 id = core::RecordInsert(db, t.rejestr, wiersz);
            // The id is handed out before commit(), so it counts only when the function returns
            // Gotowe. A caller that does not need it may pass null.
            if (noweId)
                *noweId = qint32(id);
            tx.commit();
        }
    } catch (...) {
        core::ErrorReport(podpis + QStringLiteral(":Utwórz"));
        return WynikKreatora::Blad;
    }
    if (zajeta) {
        ask.komunikat(core::MessageBox::Information, tytul(), istnieje);
        return WynikKreatora::Odmowa;
    }
    return WynikKreatora::Gotowe;
}

ZawartoscRejestru ZawartoscRejestruPolicz(Database &db, RodzajRejestru rodzaj, qint32 id)
{
    const TabeleRejestru &t = tabeleRejestru(rodzaj);
    ZawartoscRejestru z;
    z.dokumenty = db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(t.dokumenty, t.klucz), {id})
                      .toLongLong();
    if (rodzaj == RodzajRejestru::Kasa)
        z.raporty = db.scalar(QStringLiteral("SELECT count(*) FROM karap WHERE Indrka = ?"), {id}).toLongLong();
    // Closed months are marked on the documents, statements, transfers and cash reports.
    QStringList zamkniete{t.dokumenty};
    if (rodzaj == RodzajRejestru::Kasa)
        zamkniete << QStringLiteral("karap");
    // The sum runs over documents and, for cash, reports: 5 closed documents and 1 closed report
    // give 6.
    for (const QString &tabela : zamkniete)
        z.zamkniete += db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? AND wskzam <> 0")
                                     .arg(tabela, t.klucz),
                                 {id})
                           .toLongLong();
    return z;
}

bool PrawoEdycjiRejestru(RodzajRejestru rodzaj, qint32 id)
{
    return !core::UserReadOnly(tabeleRejestru(rodzaj).rejestr, id);
}

core::Prawo PrawoUsunieciaRejestru(RodzajRejestru rodzaj, qint32 id)
{
    const QString &tabela = tabeleRejestru(rodzaj).rejestr;
    // Without the wizard right, or for a register hidden from the user, the answer is Podglad,
    // whatever right is recorded for the register itself. UsunRejestr goes on with Edycja and
    // refuses the rest.
    if (!core::UserKreatorRejestrow() || core::UserRejestrUkryty(tabela, id))
        return core::Prawo::Podglad;
    return core::UserPrawo(tabela, id);
}

QString ListaBezRejestru(const QString &lista, qint32 id, bool zPrawem)
{
    const QString numer = QString::number(id);
    QStringList zostaja;
    bool usuniete = false;
    for (const QString &item : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString s = item.trimmed();
        // With zPrawem an item is the number and one letter, e or p in either case. Removing 12
        // from "3e,12p,123e," leaves "3e,123e,", because the length test keeps 123e from passing
        // as 12. That test also stands before back(), which needs a non-empty text.
        const bool tenRejestr = zPrawem
            ? s.size() == numer.size() + 1 && s.startsWith(numer)
                && QStringLiteral("ep").contains(s.back(), Qt::CaseInsensitive)
            : s == numer;
        if (tenRejestr)
            usuniete = true;
        else
            zostaja << item;
    }
    // The list comes back untouched when the register is not in it, which lets UsunRejestr compare
    // and skip the update. Otherwise the remaining items end with a comma, and if none remain the
    // result is an empty text, not a null one.
    if (!usuniete)
        return lista;
    return zostaja.isEmpty() ? QString(QLatin1String("")) : zostaja.join(QLatin1Char(',')) + QLatin1Char(',');
}

WynikKreatora UsunRejestr(Database &db, RodzajRejestru rodzaj, qint32 id, const QString &podpis,
                          core::Rozmowa &ask, const core::KrokPracy &krok)
{
    const auto etap = [&](const QString &co) {
        if (krok)
            krok(co);
    };
    const TabeleRejestru &t = tabeleRejestru(rodzaj);
    const QString zrodlo = podpis + QStringLiteral(":UsunRejestr");
    if (const core::Prawo prawo = PrawoUsunieciaRejestru(rodzaj, id); prawo != core::Prawo::Edycja) {
        ask.komunikat(core::MessageBox::Information, tytul(), core::OdmowaPrawa(prawo, kBrakPrawaUsun));
        return WynikKreatora::Odmowa;
    }
    try {
        const ZawartoscRejestru z = ZawartoscRejestruPolicz(db, rodzaj, id);
        if (z.zamkniete > 0
            && !ask.pytanie(core::MessageBox::Warning, tytul(),
                            QStringLiteral("Rejestr zawiera dokumenty zamkniętych miesięcy (%1). Usunięcie rejestru "
                                           "usunie także te dokumenty. Operacja jest nieodwracalna. Usunąć rejestr "
                                           "mimo to?")
                                .arg(z.zamkniete),
                            false))
            return WynikKreatora::Odmowa;
    } catch (...) {
        core::ErrorReport(zrodlo);
        return WynikKreatora::Blad;
    }

    try {
        etap(QStringLiteral("odczyt rozliczeń"));
        Transaction tx(db);
        // The documents that the register's cash documents or statement
        // lines settle: their paid amounts are written back once these are
        // gone. Transfers settle nothing.
        RecordSet rozliczone;
        if (rodzaj != RodzajRejestru::Pbk)
            rozliczone = db.snapshot(QStringLiteral("SELECT DISTINCT ZRodzaj, ZRejestr, ZNumer FROM %1 WHERE %2 = ? "
                                                    "AND ZRodzaj IS NOT NULL AND ZRodzaj <> ''")
                                         .arg(rodzaj == RodzajRejestru::Kasa ? QStringLiteral("kadok")
                                                                             : QStringLiteral("bapoz"),
                                              t.klucz),
                                     {id});
        // Collects the settled documents while the settling rows still exist. The calls of przed()
        // must come before the deletions, since afterwards the query above would find nothing, and
        // AktualizujZaplacono after them, so that the deleted rows no longer count.
        cash::ZmianaZaplat zaplaty;
        qint64 odczytane = 0;
        for (const QVariantList &r : rozliczone.rows()) {
            if (++odczytane % core::kWierszeNaKrok == 0)
                etap(QStringLiteral("odczyt rozliczeń"));
            zaplaty.przed(db, r.at(0), r.at(1), r.at(2));
        }
        for (const QString &tabela : TabeleDokumentowRejestru(rodzaj)) {
            etap(QStringLiteral("usuwanie dokumentów"));
            db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(tabela, t.klucz), {id});
        }
        db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.rejestr, t.klucz), {id});
        zaplaty.AktualizujZaplacono(db, krok);
        etap(QStringLiteral("uprawnienia użytkowników"));

        // The register's traces among the named parameters: its items in
        // each user's rights and hidden-register lists, its start values.
        const RecordSet par = db.snapshot(QStringLiteral("SELECT Indpar, wartosc FROM dbpar"));
        for (const auto &row : par.rows()) {
            const QString nazwa = row.value(0).toString();
            // Two name forms are handled, both ending with the register's table name: UPR lists
            // hold items with a right letter, WYK lists bare numbers. The upr flag therefore tells
            // ListaBezRejestru which form to look for.
            if (!nazwa.endsWith(t.rejestr, Qt::CaseInsensitive))
                continue;
            const bool upr = nazwa.startsWith(QLatin1String("UPR"), Qt::CaseInsensitive);
            const bool wyk = nazwa.startsWith(QLatin1String("WYK"), Qt::CaseInsensitive);
            if (!upr && !wyk)
                continue;
            const QString lista = row.value(1).toString();
            const QString nowa = ListaBezRejestru(lista, id, upr);
            if (nowa != lista)
                db.execute(QStringLiteral("UPDATE dbpar SET wartosc = ? WHERE Indpar = ?"), {nowa, nazwa});
        }
        // For a cash register with id 7 the parameter is Rej7StartKon.
        if (rodzaj == RodzajRejestru::Kasa)
            db.execute(QStringLiteral("DELETE FROM dbpar WHERE Indpar = ?"),
                       {QStringLiteral("Rej%1StartKon").arg(id)});
        // Deletions, paid amounts and user lists become final together; an exception earlier skips
        // this line and gives Blad.
        tx.commit();
    } catch (...) {
        core::ErrorReport(zrodlo);
        return WynikKreatora::Blad;
    }
    return WynikKreatora::Gotowe;
}

} // namespace registers
