/*
 * Reads bank statements and their registers from the database and answers questions about the
 * chain order, the order by year, month and number along which balances are carried. WyciagOdczyt
 * loads a whole statement together with its Stempel, a snapshot of the stored values. The
 * neighbour lookups share one condition, built by wzgledem and bound by parametry, and saldo turns
 * their single row into a number with a balance. WyciagStart combines the numbering with the last
 * statement to prepare a new one. Nothing here writes to the database.
 */
#include "bank/wyciag.h"

#include "platform/db/database.h"
#include "platform/values/dates.h"
#include "numbering/numbering.h"

namespace bank {

using platform::db::Database;
using platform::db::DbError;
using platform::db::RecordSet;

Money WyciagBankowy::sumaMa() const
{
    Money s;
    for (const PozycjaWyciagu &p : pozycje)
        s += p.ma();
    return s;
}

Money WyciagBankowy::sumaWn() const
{
    Money s;
    for (const PozycjaWyciagu &p : pozycje)
        s += p.wn();
    return s;
}

namespace {

// Amounts are stored as the raw 64-bit integer of Money. Null stays distinct from zero, and a
// value of another type, such as a text or a real number, throws DbError instead of being
// converted.
std::optional<Money> kwota(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() != QMetaType::LongLong)
        throw DbError(platform::db::err::General,
                      QStringLiteral("Nieprawidłowa kwota w wyciągu bankowym: %1.").arg(v.toString()));
    return Money::fromRaw(v.toLongLong());
}

// The first ten characters drop a time part: "2024-03-15 10:20:00" is read as 2024-03-15. Null
// gives an invalid date.
QDate data(const RecordSet &rs, const QString &pole)
{
    return rs.isNull(pole) ? QDate() : platform::fromIsoDate(rs.text(pole).left(10));
}

} // namespace

// A flat list of the header's 8 values, the line count and 16 values per line, so a statement with
// two lines gives 41 entries. The balances are left out, which means that recomputing the chain
// does not alter a statement's stamp. Empty when the statement does not exist.
QVariantList Stempel(Database &db, qint32 indrba, const QString &numer)
{
    const RecordSet rs = db.snapshot(QStringLiteral("SELECT Indoso, Datazap, Data, Datawyc, Datado, SumaMa, SumaWn, "
                                                    "Uwagi FROM badok WHERE Indrba = ? AND Numer = ?"),
                                     {indrba, numer});
    if (rs.isEmpty())
        return {};
    QVariantList stempel = rs.rows().front();
    const RecordSet linie = db.snapshot(
        QStringLiteral("SELECT Pozycja, Data, Dataopb, Indopb, Ma, Wn, Dotyczy, Indkon, Nazkon, Uwagi, Indwks, ZRodzaj, "
                       "ZRejestr, ZNumer, miesiac, rok FROM bapoz WHERE Indrba = ? AND Numer = ? ORDER BY Pozycja"),
        {indrba, numer});
    stempel << linie.recordCount();
    for (const QVariantList &r : linie.rows())
        stempel << r;
    return stempel;
}

// Empty when the register holds no such statement. The header, the stamp and the lines are
// separate reads; a caller that needs them to agree under concurrent changes has to hold a
// transaction around the call.
std::optional<WyciagBankowy> WyciagOdczyt(Database &db, qint32 indrba, const QString &numer)
{
    const RecordSet rs = db.snapshot(
        QStringLiteral("SELECT Numer, Data, Datawyc, Datado, SaldoPocz, Uwagi FROM badok WHERE Indrba = ? AND Numer = ?"),
        {indrba, numer});
    if (rs.isEmpty())
        return std::nullopt;
    WyciagBankowy w;
    w.dokIndrba = indrba;
    w.dokNumer = rs.text(QStringLiteral("Numer"));
    w.dokStempel = Stempel(db, indrba, w.dokNumer);
    w.numer = w.dokNumer;
    w.data = data(rs, QStringLiteral("Data"));
    w.datawyc = data(rs, QStringLiteral("Datawyc"));
    w.datado = data(rs, QStringLiteral("Datado"));
    w.saldoPocz = kwota(rs.value(QStringLiteral("SaldoPocz"))).value_or(Money());
    w.uwagi = rs.text(QStringLiteral("Uwagi"));

    const RecordSet poz = db.snapshot(
        QStringLiteral("SELECT Dataopb, Indopb, Ma, Wn, Dotyczy, Indkon, Nazkon, Uwagi, Indwks, ZRodzaj, ZRejestr, "
                       "ZNumer FROM bapoz WHERE Indrba = ? AND Numer = ? ORDER BY Pozycja"),
        {indrba, w.dokNumer});
    w.pozycje.reserve(std::size_t(poz.recordCount()));
    for (const QVariantList &r : poz.rows()) {
        PozycjaWyciagu p;
        p.dataopb = r.at(0).isNull() ? QDate() : platform::fromIsoDate(r.at(0).toString().left(10));
        p.indopb = r.at(1);
        // An outflow line holds its amount in Wn; any other line is an inflow.
        p.wplyw = r.at(3).isNull();
        // A line with both columns Null comes out as an inflow without an amount. A Wn of 0 is not
        // Null and makes the line an outflow.
        p.kwota = kwota(p.wplyw ? r.at(2) : r.at(3));
        p.dotyczy = r.at(4).toString();
        p.indkon = r.at(5).toLongLong();
        p.nazkon = r.at(6).toString();
        p.uwagi = r.at(7).toString();
        p.indwks = r.at(8).toString();
        p.zRodzaj = r.at(9).toString();
        // On a line that settles nothing, a stored register or number is not taken over.
        if (p.rozlicza()) {
            p.zRejestr = r.at(10);
            p.zNumer = r.at(11).toString();
        }
        w.pozycje.push_back(std::move(p));
    }
    return w;
}

std::optional<RejestrBanku> RejestrBankuOdczyt(Database &db, qint32 indrba)
{
    const RecordSet rs =
        db.snapshot(QStringLiteral("SELECT rodzaj, NumAuto, NumEdycja FROM swrba WHERE Indrba = ?"), {indrba});
    if (rs.isEmpty())
        return std::nullopt;
    RejestrBanku r;
    r.id = indrba;
    r.rodzaj = rs.text(QStringLiteral("rodzaj"));
    r.numAuto = rs.integer(QStringLiteral("NumAuto")) != 0;
    r.numEdycja = rs.integer(QStringLiteral("NumEdycja")) != 0;
    return r;
}

namespace {

// Expects the statement number in the first column and the wanted balance in the second; whether
// that is the opening or the closing one is the query's choice. A Null balance counts as zero.
std::optional<WyciagSaldo> saldo(const RecordSet &rs)
{
    if (rs.isEmpty())
        return std::nullopt;
    return WyciagSaldo{rs.value(0).toString(), kwota(rs.value(1)).value_or(Money())};
}

// The condition on the statements before (or after) a place in the chain
// order, binding ?2 year, ?3 month, ?4 number and ?5 the statement left
// out (Null: none).
QString wzgledem(bool przed)
{
    const QLatin1StringView lt(przed ? "<" : ">");
    // Must describe the same order as registers::kDocumentOrder, by which the callers sort. Year
    // decides first, then month, then the number's value, then its text: within one month "9"
    // stands before "10" by value, though as text it would follow. The comparisons are strict, so
    // an identical place is neither before nor after.
    return QStringLiteral("Indrba = ?1 AND (?5 IS NULL OR Numer <> ?5) AND (rok %1 ?2 OR (rok = ?2 AND (miesiac %1 ?3 "
                          "OR (miesiac = ?3 AND (Val(Numer) %1 Val(?4) OR (Val(Numer) = Val(?4) AND Numer %1 ?4))))))")
        .arg(lt);
}

// The order of the list matches ?1 to ?5. An empty pomin is bound as Null, which switches the
// exclusion off.
QVariantList parametry(qint32 indrba, const MiejsceWyciagu &m, const QString &pomin)
{
    return {indrba, m.rok, m.miesiac, m.numer, pomin.isEmpty() ? QVariant() : QVariant(pomin)};
}

} // namespace

std::optional<WyciagSaldo> WyciagOstatni(Database &db, qint32 indrba)
{
    return saldo(db.snapshot(QStringLiteral("SELECT Numer, SaldoKonc FROM badok WHERE Indrba = ? ORDER BY ")
                                 + QLatin1StringView(registers::kDocumentOrderDesc) + QStringLiteral(" LIMIT 1"),
                             {indrba}));
}

// Takes the opening balance, unlike WyciagOstatni and WyciagPoprzedni, which take the closing one.
std::optional<WyciagSaldo> WyciagPierwszy(Database &db, qint32 indrba)
{
    return saldo(db.snapshot(QStringLiteral("SELECT Numer, SaldoPocz FROM badok WHERE Indrba = ? ORDER BY ")
                                 + QLatin1StringView(registers::kDocumentOrder) + QStringLiteral(" LIMIT 1"),
                             {indrba}));
}

// The condition keeps the statements before the place and the descending order puts the nearest
// first, so the one row taken is the direct predecessor.
std::optional<WyciagSaldo> WyciagPoprzedni(Database &db, qint32 indrba, const MiejsceWyciagu &m, const QString &pomin)
{
    return saldo(db.snapshot(QStringLiteral("SELECT Numer, SaldoKonc FROM badok WHERE ") + wzgledem(true)
                                 + QStringLiteral(" ORDER BY ") + QLatin1StringView(registers::kDocumentOrderDesc)
                                 + QStringLiteral(" LIMIT 1"),
                             parametry(indrba, m, pomin)));
}

bool WyciagNastepnyIstnieje(Database &db, qint32 indrba, const MiejsceWyciagu &m, const QString &pomin)
{
    // The query selects a constant, so a Null result can mean only that no row matched.
    return !db.scalar(QStringLiteral("SELECT 1 FROM badok WHERE ") + wzgledem(false) + QStringLiteral(" LIMIT 1"),
                      parametry(indrba, m, pomin))
                .isNull();
}

QString WczesniejszyWyciag(Database &db, qint32 indrba, const QString &a, const QString &b)
{
    // When just one of the two numbers is stored, that one is returned; when neither is, the
    // answer falls back to a.
    const QVariant v = db.scalar(QStringLiteral("SELECT Numer FROM badok WHERE Indrba = ? AND Numer IN (?, ?) ORDER BY ")
                                     + QLatin1StringView(registers::kDocumentOrder) + QStringLiteral(" LIMIT 1"),
                                 {indrba, a, b});
    return v.isNull() ? a : v.toString();
}

// The opening balance comes from the register's last statement whatever dzien is: if that one
// closed at 1250.00, the new one opens at 1250.00. In an empty register there is nothing to carry
// over, so the balance stays at its default and saldoPoczEdycja is set.
StartWyciagu WyciagStart(Database &db, const RejestrBanku &rejestr, const QDate &dzien)
{
    StartWyciagu s;
    s.numer = registers::NumerNastepny(db, kBadok, kSwrba, QStringLiteral("data"), rejestr.id, dzien);
    if (const std::optional<WyciagSaldo> ostatni = WyciagOstatni(db, rejestr.id))
        s.saldoPocz = ostatni->saldo;
    else
        s.saldoPoczEdycja = true;
    return s;
}

} // namespace bank
