/*
 * Closes or reopens a month by setting wskzam on the rows of a register group's tables. A fixed
 * list of groups supplies the table names put into the SQL text, while year and month travel as
 * bound values. The period list is read from the same wskzam values, so it has to be fetched again
 * after a change. A change goes through rights checks, then the user's confirmation, then one
 * transaction over the group's tables, and a stop at any stage before the commit gives false.
 */
#include "registers/zammies.h"

#include "core/errorreport.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "pelikor_version.h"

#include <algorithm>

namespace registers {

using platform::db::Database;
using platform::db::RecordSet;
using platform::db::Transaction;

const QList<GrupaRejestrow> &grupyRejestrow()
{
    // Only `dokumenty` is listed and counted, while all of `flagowane` is updated. A Kasa month
    // with rows in karap but none in kadok therefore has no entry in the period list. The list is
    // static, so references and pointers into it stay valid for the whole run.
    static const QList<GrupaRejestrow> grupy{
        {QStringLiteral("K"), QStringLiteral("Kasa"), QStringLiteral("kadok"),
         {QStringLiteral("kadok"), QStringLiteral("karap")}, QStringLiteral("swrka")},
        {QStringLiteral("B"), QStringLiteral("Bank"), QStringLiteral("badok"), {QStringLiteral("badok")},
         QStringLiteral("swrba")},
        {QStringLiteral("P"), QStringLiteral("Przelewy"), QStringLiteral("bapbk"), {QStringLiteral("bapbk")},
         QStringLiteral("swrpb")},
    };
    return grupy;
}

const GrupaRejestrow *grupaRejestrow(const QString &wartosc)
{
    // The match is exact, case included: "K" finds Kasa, "k" gives nullptr. The pointer leads into
    // the static list and is not the caller's to delete.
    for (const GrupaRejestrow &g : grupyRejestrow())
        if (g.wartosc == wartosc)
            return &g;
    return nullptr;
}

// The inner join drops months without a dboko row. Rows are grouped after the wskzam filter, so a
// partly closed month is in both lists: with 12 flagged rows and 3 written later it shows [12]
// among the closed months and [3] among the open ones.
QList<OkresZamkniecia> ZamMiesOkresy(Database &db, const GrupaRejestrow &grupa, bool zamkniete)
{
    // Table names come from the fixed group list above.
    const QString sql =
        QStringLiteral("SELECT d.miesiac, d.rok, ifnull(o.nazwa, ''), count(*) FROM %1 d "
                       "JOIN dboko o ON o.rok = d.rok AND o.miesiac = d.miesiac "
                       "WHERE d.wskzam %2 0 GROUP BY d.rok, d.miesiac, o.nazwa ORDER BY d.rok %3, d.miesiac %3")
            .arg(grupa.dokumenty, zamkniete ? QStringLiteral("<>") : QStringLiteral("="),
                 zamkniete ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    QList<OkresZamkniecia> lista;
    const RecordSet rs = db.snapshot(sql);
    for (const auto &row : rs.rows()) {
        // The indexes follow the SELECT order: month, year, name, count. The month is not padded,
        // so klucz matches the period text ZamMiesZmien builds for its messages.
        OkresZamkniecia o;
        o.miesiac = row[0].toInt();
        o.rok = row[1].toInt();
        o.klucz = QStringLiteral("%1.%2").arg(o.miesiac).arg(o.rok);
        o.tekst = o.klucz + QStringLiteral(" - ") + row[2].toString() + QStringLiteral(" [")
            + QString::number(row[3].toLongLong()) + QLatin1Char(']');
        lista.append(o);
    }
    return lista;
}

// True means the transaction was committed, not that a row changed: for a month without rows the
// checks find no register and the updates touch nothing.
bool ZamMiesZmien(Database &db, const GrupaRejestrow &grupa, int miesiac, int rok, bool zamknij, core::Rozmowa &ask,
                  const core::KrokPracy &krok)
{
    const QString tytul = QString::fromLatin1(pelikor::kApplicationTitle);
    const QString zrodlo = QStringLiteral("Zamknięcie miesiąca:") + (zamknij ? QStringLiteral("Zamknij")
                                                                            : QStringLiteral("Otworz"));
    // A period that was not chosen ends here without a message or a question.
    if (miesiac <= 0 || rok <= 0)
        return false;
    const QString okres = QStringLiteral("%1.%2").arg(miesiac).arg(rok);
    try {
        if (core::UserReadOnly(QString(), 0)) {
            ask.komunikat(core::MessageBox::Information, tytul,
                          QStringLiteral("Nie posiadasz uprawnień do zamykania i otwierania miesięcy."));
            return false;
        }
        // Every register of the group whose documents of the month change.
        QStringList zablokowane;
        // Relies on the register table and its key column sharing their last three letters:
        // "swrba" gives "rba", hence "indrba". The same name is used in the document tables and in
        // the register table.
        const QString key = QStringLiteral("ind") + grupa.rejestry.right(3);
        QStringList selects;
        for (const QString &table : grupa.flagowane)
            selects << QStringLiteral("SELECT %1 FROM %2 WHERE rok = ? AND miesiac = ?").arg(key, table);
        // Each SELECT of the union takes its own pair of values, year before month. Kasa has two
        // tables, so four values are bound: rok, miesiac, rok, miesiac.
        platform::db::Params params;
        for (int i = 0; i < grupa.flagowane.size(); ++i)
            params << rok << miesiac;
        const RecordSet regs = db.snapshot(
            QStringLiteral("SELECT r.%1, r.nazwa FROM %2 r WHERE r.%1 IN (%3) ORDER BY r.nazwa")
                .arg(key, grupa.rejestry, selects.join(QStringLiteral(" UNION "))),
            params);
        // A register hidden from the user is one he cannot see: he locks or
        // unlocks none of its documents, and is not told its name.
        const std::vector<int> ukryte = core::WykLista(core::UserWykListaChecked(db, grupa.rejestry));
        // This pass over the whole list must end before the rights are looked at, because the
        // refusal further down lists registers by name and could otherwise name a hidden one.
        for (const auto &row : regs.rows()) {
            if (std::find(ukryte.begin(), ukryte.end(), row[0].toInt()) != ukryte.end()) {
                ask.komunikat(core::MessageBox::Information, tytul,
                              QStringLiteral("Grupa %1 obejmuje rejestry ukryte przed Tobą, w których są dokumenty "
                                             "miesiąca %2. Miesiąc nie może zostać %3.")
                                  .arg(grupa.tekst, okres,
                                       zamknij ? QStringLiteral("zamknięty") : QStringLiteral("otwarty")));
                return false;
            }
        }
        for (const auto &row : regs.rows()) {
            const core::Prawo prawo = core::UserPrawo(grupa.rejestry, row[0].toInt());
            // An unread right stops the work at once with its own message instead of being counted
            // as a missing one. Registers without the edit right are collected first, so that one
            // message names them all.
            if (prawo == core::Prawo::Nieznane) {
                ask.komunikat(core::MessageBox::Information, tytul, core::KomunikatPrawaNieodczytane());
                return false;
            }
            if (prawo != core::Prawo::Edycja)
                zablokowane << row[1].toString();
        }
        if (!zablokowane.isEmpty()) {
            ask.komunikat(core::MessageBox::Information, tytul,
                          QStringLiteral("Nie posiadasz uprawnień do zmiany rejestrów: %1. Miesiąc %2 nie może "
                                         "zostać %3.")
                              .arg(zablokowane.join(QStringLiteral(", ")), okres,
                                   zamknij ? QStringLiteral("zamknięty") : QStringLiteral("otwarty")));
            return false;
        }
    } catch (...) {
        // An error during the checks counts as a refusal: the question is not asked and no row is
        // updated.
        core::ErrorReport(zrodlo);
        return false;
    }
    const QString pytanie = zamknij
        ? QStringLiteral("Czy zamknąć miesiąc %1 we wszystkich rejestrach grupy %2?\nDokumentów zamkniętego "
                         "miesiąca nie można wprowadzać, poprawiać ani usuwać.")
        : QStringLiteral("Czy otworzyć miesiąc %1 we wszystkich rejestrach grupy %2?");
    if (!ask.pytanie(core::MessageBox::Question, tytul, pytanie.arg(okres, grupa.tekst), false))
        return false;
    try {
        // Both Kasa tables belong to one transaction, so kadok cannot be committed as closed while
        // karap stays open. An exception in the loop skips the commit.
        Transaction tx(db);
        for (const QString &table : grupa.flagowane) {
            if (krok)
                krok(zamknij ? QStringLiteral("zamykanie miesiąca %1").arg(okres)
                             : QStringLiteral("otwieranie miesiąca %1").arg(okres));
            // The UPDATE has no register condition and reaches every register with rows in the
            // month. That is why the checks above must cover the registers of all flagged tables,
            // not just the counted one.
            db.execute(QStringLiteral("UPDATE %1 SET wskzam = ? WHERE Rok = ? And Miesiac = ?").arg(table),
                       {zamknij ? 1 : 0, rok, miesiac});
        }
        tx.commit();
    } catch (...) {
        core::ErrorReport(zrodlo);
        return false;
    }
    return true;
}

} // namespace registers
