/*
 * Reads cash documents from kadok and answers questions about their state and order.
 * DokumentKasowyOdczyt fills a document and, from the same row, its dokWiersz; StanDokumentu reads
 * the same columns in the same order, so the two lists can be compared value by value to see
 * whether the row has changed. kKolumnyStanu keeps them aligned. A document that is not found
 * gives an empty result, while a stored amount of the wrong type throws.
 */
#include "cash/kasa.h"

#include "platform/db/database.h"
#include "platform/values/dates.h"

namespace cash {

using platform::db::Database;
using platform::db::DbError;

// Call it only from a catch block: the bare throw rethrows the exception being handled, and with
// none active the program terminates. A BladProcedury passes unchanged, so through nested
// procedures the innermost name is kept; anything else is wrapped with this procedure's name.
void RzucBladProcedury(const QString &procedura)
{
    try {
        throw;
    } catch (const BladProcedury &) {
        throw;
    } catch (...) {
        throw BladProcedury(procedura, core::ErrorCurrent());
    }
}

Money DokumentKasowy::saldoKoncowe() const
{
    // A missing amount counts as zero. With an opening 100.00 and an amount of 30.00, a KW closes
    // at 70.00 and any other kind at 130.00.
    const Money k = kwota.value_or(Money());
    return rodzaj == kKW ? saldoPoczatkowe() - k : saldoPoczatkowe() + k;
}

namespace {

// The columns of StanDokumentu, the opening balance last.
constexpr const char *kKolumnyStanu[] = {"Numer", "Data",    "Inddok",  "Indopk", "Dotyczy", "Indkon",
                                         "Nazkon", "Ma",     "Wn",      "ZRodzaj", "ZRejestr", "ZNumer",
                                         "Indwks", "Uwagi",  "Indoso",  "Datazap", "SaldoPocz"};

std::optional<Money> kwotaPola(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    // toLongLong would quietly convert a real or a text, losing any fraction, so only a 64-bit
    // integer is accepted as a raw amount.
    if (v.typeId() != QMetaType::LongLong)
        throw DbError(platform::db::err::General,
                      QStringLiteral("Nieprawidłowa kwota w dokumencie kasowym: %1.").arg(v.toString()));
    return Money::fromRaw(v.toLongLong());
}

} // namespace

std::optional<DokumentKasowy> DokumentKasowyOdczyt(Database &db, qint32 indrka, const QString &numer)
{
    // Each name in kKolumnyStanu must also be selected here, since the loop at the end copies the
    // values by name.
    const platform::db::RecordSet rs = db.snapshot(
        QStringLiteral("SELECT Numer, Data, Inddok, Indopk, Dotyczy, Indkon, Nazkon, SaldoPocz, Ma, Wn, Numrap, "
                       "ZRodzaj, ZRejestr, ZNumer, Indwks, Uwagi, Indoso, Datazap FROM kadok WHERE Indrka = ? "
                       "AND Numer = ?"),
        {indrka, numer});
    if (rs.isEmpty())
        return std::nullopt;
    DokumentKasowy d;
    d.dokNumer = rs.text(QStringLiteral("Numer"));
    d.numer = d.dokNumer;
    d.dokNumrap = rs.text(QStringLiteral("Numrap"));
    d.zmieniony = false;
    d.data = rs.isNull(QStringLiteral("Data")) ? QDate()
                                               : platform::fromIsoDate(rs.text(QStringLiteral("Data")));
    d.rodzaj = rs.text(QStringLiteral("Inddok"));
    d.indopk = rs.value(QStringLiteral("Indopk"));
    // The kind has to be read before this: it picks the column, Wn for a KW and Ma otherwise. A
    // NULL stays an empty amount, unlike the opening balance, which becomes zero.
    d.kwota = kwotaPola(rs.value(d.rodzaj == kKW ? QStringLiteral("Wn") : QStringLiteral("Ma")));
    d.dotyczy = rs.text(QStringLiteral("Dotyczy"));
    d.nazkon = rs.text(QStringLiteral("Nazkon"));
    d.indkon = rs.integer(QStringLiteral("Indkon"));
    d.saldoPocz = kwotaPola(rs.value(QStringLiteral("SaldoPocz"))).value_or(Money());
    d.indwks = rs.value(QStringLiteral("Indwks"));
    d.uwagi = rs.text(QStringLiteral("Uwagi"));
    d.zRodzaj = rs.value(QStringLiteral("ZRodzaj"));
    d.zRejestr = rs.value(QStringLiteral("ZRejestr"));
    d.zNumer = rs.value(QStringLiteral("ZNumer"));
    // From the same read as the fields, so that they belong together.
    for (const char *kolumna : kKolumnyStanu)
        d.dokWiersz << rs.value(QLatin1StringView(kolumna));
    return d;
}

std::optional<QVariantList> StanDokumentu(Database &db, qint32 indrka, const QString &numer)
{
    QStringList kolumny;
    for (const char *kolumna : kKolumnyStanu)
        kolumny << QLatin1StringView(kolumna);
    const platform::db::RecordSet rs =
        db.snapshot(QStringLiteral("SELECT %1 FROM kadok WHERE Indrka = ? AND Numer = ?")
                        .arg(kolumny.join(QStringLiteral(", "))),
                    {indrka, numer});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.rows().at(0);
}

bool DokumentyBezRaportu(Database &db, qint32 indrka)
{
    // Selects the constant 1, not Numrap: a matching row whose Numrap is NULL would otherwise look
    // like no row at all.
    return !db.scalar(QStringLiteral("SELECT 1 FROM kadok WHERE Indrka = ? AND (Numrap IS NULL OR Numrap = '') "
                                     "LIMIT 1"),
                      {indrka})
                .isNull();
}

QString DokumentPoprzedni(Database &db, qint32 indrka, int rok, int miesiac, const QString &numer)
{
    // Equal leading numbers are ordered by their text, so 7/A comes directly before 7/B. The
    // document itself need not be stored; only its number is compared.
    const QVariant wMiesiacu = db.scalar(
        QStringLiteral("SELECT Numer FROM kadok WHERE Indrka = ?1 AND rok = ?2 AND miesiac = ?3 AND (Val(Numer) < "
                       "Val(?4) OR (Val(Numer) = Val(?4) AND Numer < ?4)) ORDER BY Val(Numer) DESC, Numer DESC LIMIT 1"),
        {indrka, rok, miesiac, numer});
    if (!wMiesiacu.isNull())
        return wMiesiacu.toString();
    // The latest month before it that holds a document: first in its year,
    // then in the years before.
    platform::db::RecordSet m = db.snapshot(
        QStringLiteral("SELECT rok, miesiac FROM kadok WHERE Indrka = ? AND rok = ? AND miesiac < ? "
                       "ORDER BY rok DESC, miesiac DESC LIMIT 1"),
        {indrka, rok, miesiac});
    // For March 2024 the query above looks only at January and February 2024; when they are empty,
    // this one can find November 2023, which a test of miesiac < 3 alone would miss.
    if (m.isEmpty())
        m = db.snapshot(QStringLiteral("SELECT rok, miesiac FROM kadok WHERE Indrka = ? AND rok < ? "
                                       "ORDER BY rok DESC, miesiac DESC LIMIT 1"),
                        {indrka, rok});
    if (m.isEmpty())
        return {};
    return db.scalar(QStringLiteral("SELECT Numer FROM kadok WHERE Indrka = ? AND rok = ? AND miesiac = ? "
                                    "ORDER BY Val(Numer) DESC, Numer DESC LIMIT 1"),
                     {indrka, m.integer(QStringLiteral("rok")), m.integer(QStringLiteral("miesiac"))})
        .toString();
}

} // namespace cash
