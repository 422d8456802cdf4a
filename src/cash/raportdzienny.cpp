/*
 * Keeps the karap row of a register's day in step with that day's kadok rows. Saving a document
 * runs ZapiszRaportKasowy, which picks or creates the day's report, stamps its number into the
 * document and hands over to AktualizujRaportKasowy to recompute the figures. When a document
 * leaves a report, RaportPoOdejsciuDokumentu deletes, rebuilds or keeps that report, while
 * RaportyWCiagu only reads and tests whether the balances still join up. Some writes come before a
 * check, so a returned refusal can leave changes behind that the caller has to roll back.
 */
#include "cash/raportdzienny.h"

#include "core/record.h"
#include "numbering/numbering.h"
#include "platform/db/database.h"
#include "platform/values/dates.h"

#include <limits>
#include <vector>

namespace cash {

using platform::Money;
using platform::db::Database;
using platform::db::DbError;

namespace {

const QString kKarap = QStringLiteral("karap");
const QString kSwrka = QStringLiteral("swrka");
const QString kData = QStringLiteral("Data");

// Null counts as zero, since sum() over rows without an amount gives Null. A value that is not a
// 64-bit integer is a failure rather than a conversion, so a real number or a text in the column
// cannot bring a rounded figure into the report.
Money kwota(const QVariant &v)
{
    if (v.isNull())
        return Money();
    if (v.typeId() != QMetaType::LongLong)
        throw DbError(platform::db::err::General,
                      QStringLiteral("Nieprawidłowa kwota w dokumencie kasowym: %1.").arg(v.toString()));
    // The raw value counts ten-thousandths: 1 234 500 is 123,45.
    return Money::fromRaw(v.toLongLong());
}

QVariant kwotaLubNull(const Money &m)
{
    return m.isZero() ? QVariant() : QVariant::fromValue(m);
}

// Overwrites whatever report number the document had; the figures of the old and the new report
// are left to the caller.
void przypiszRaport(Database &db, qint32 indrka, const QString &rodzaj, const QString &numer,
                    const QString &numrap)
{
    db.execute(QStringLiteral("UPDATE kadok SET Numrap = ? WHERE Indrka = ? AND Inddok = ? AND Numer = ?"),
               {numrap, indrka, rodzaj, numer});
}

} // namespace

// Picks the documents by register and day, not by Numrap, so the caller has to make sure that the
// day's documents are the report's own. With an opening balance of 100,00, receipts of 50,00 and
// payouts of 30,00 the row gets a closing balance of 120,00.
std::optional<Odmowa> AktualizujRaportKasowy(Database &db, qint32 indrka, const QString &numer, const QDate &dzien,
                                             const QString &uzytkownik)
{
    try {
        if (!dzien.isValid())
            throw DbError(platform::db::err::InvalidArgument, QStringLiteral("Brak daty raportu kasowego."));
        auto dokumenty = db.prepare(QStringLiteral("SELECT Numer, SaldoPocz FROM kadok WHERE Indrka = ? AND Data = ? "
                                                   "ORDER BY ")
                                    + QLatin1StringView(registers::kDocumentOrder));
        dokumenty.bindAll({indrka, dzien});
        if (!dokumenty.step())
            throw DbError(platform::db::err::NoCurrentRecord,
                          QStringLiteral("Brak dokumentów kasowych z dnia %1 dla raportu kasowego nr %2.")
                              .arg(dzien.toString(QLatin1StringView(platform::kShortDateFormat)), numer));
        const QString numerOd = dokumenty.value(0).toString();
        const Money saldoPocz = kwota(dokumenty.value(1));
        // Starts at the first number, so a day with a single document has the same number at both
        // ends.
        QString numerDo = numerOd;
        while (dokumenty.step())
            numerDo = dokumenty.value(0).toString();

        const platform::db::RecordSet sumy = db.snapshot(
            QStringLiteral("SELECT sum(Wn), sum(Ma) FROM kadok WHERE Indrka = ? AND Data = ?"), {indrka, dzien});
        const Money sumaWn = kwota(sumy.value(0));
        const Money sumaMa = kwota(sumy.value(1));
        const Money saldoKonc = saldoPocz + sumaMa - sumaWn;

        core::Record wiersz{
            {QStringLiteral("Numerod"), numerOd},
            {QStringLiteral("Numerdo"), numerDo},
            {QStringLiteral("Dataod"), dzien},
            {QStringLiteral("Datado"), dzien},
            {QStringLiteral("SaldoPocz"), QVariant::fromValue(saldoPocz)},
            {QStringLiteral("SumaWn"), kwotaLubNull(sumaWn)},
            {QStringLiteral("SumaMa"), kwotaLubNull(sumaMa)},
            {QStringLiteral("SaldoKonc"), QVariant::fromValue(saldoKonc)},
            {QStringLiteral("Indoso"), core::TextToRst(uzytkownik)},
            {QStringLiteral("Datazap"), QDateTime::currentDateTime()},
        };
        // The scalar is Null when no row matches; selecting the constant 1 keeps a found row from
        // looking the same.
        const bool nowy = db.scalar(QStringLiteral("SELECT 1 FROM karap WHERE Indrka = ? AND Numer = ?"),
                                    {indrka, numer})
                              .isNull();
        // The key and period columns are added only here, so the same record serves the update
        // without touching them.
        if (nowy) {
            wiersz.insert(wiersz.begin(), {{QStringLiteral("Indrka"), indrka},
                                           {QStringLiteral("Numer"), numer},
                                           {QStringLiteral("Data"), dzien},
                                           {QStringLiteral("miesiac"), dzien.month()},
                                           {QStringLiteral("rok"), dzien.year()}});
        }
        // Checked before the write, so a refused row does not reach karap; the document may
        // already carry the report's number by then.
        const QString opis = core::RstCheckOpis(db, wiersz, kKarap);
        if (!opis.isEmpty())
            return Odmowa{core::MessageBox::Information, opis};

        if (nowy)
            core::RecordInsert(db, kKarap, wiersz);
        else
            core::RecordUpdate(db, kKarap, wiersz, QStringLiteral("Indrka = ? AND Numer = ?"), {indrka, numer});
        return std::nullopt;
    } catch (...) {
        RzucBladProcedury(QStringLiteral("AktualizujRaportKasowy"));
    }
}

// The order of the tests matters, as each later one relies on the cases already turned away. With
// the last report dated 10 March, a document of 9 March is refused, one of 10 March joins that
// report and one of 11 March opens a new one.
std::optional<Odmowa> ZapiszRaportKasowy(Database &db, qint32 indrka, const QString &rodzaj, const QString &numer,
                                         const QDate &data, const QString &uzytkownik, const QString &numrapZapisany)
{
    try {
        QDate dataOstatniego;
        // Fills dataOstatniego as well. An empty number means that there is no last report, so the
        // date is compared only behind a test of ostatni.
        const QString ostatni =
            registers::NumerOstatniKartoteki(db, kKarap, kSwrka, kData, indrka, dataOstatniego);
        if (!ostatni.isEmpty() && data < dataOstatniego)
            return Odmowa{core::MessageBox::Information, kRaportWczesniejszaData};
        if (!numrapZapisany.isEmpty() && numrapZapisany != ostatni)
            return Odmowa{core::MessageBox::Information, kRaportDniaIstnieje};
        if (!ostatni.isEmpty() && data == dataOstatniego) {
            // Assigned before the test below, so that the test sees the document among the
            // report's own; on a refusal the caller's roll-back undoes it.
            przypiszRaport(db, indrka, rodzaj, numer, ostatni);
            // Null needs its own test, because Null <> ? is not true in SQL.
            const bool innaData = !db.scalar(QStringLiteral("SELECT 1 FROM kadok WHERE Indrka = ? AND Numrap = ? "
                                                            "AND (Data IS NULL OR Data <> ?) LIMIT 1"),
                                             {indrka, ostatni, data})
                                       .isNull();
            if (innaData)
                return Odmowa{core::MessageBox::Information, kRaportInnaData};
            return AktualizujRaportKasowy(db, indrka, ostatni, data, uzytkownik);
        }
        // The day differs from the last report's here, but another report of the register may
        // still be dated on it; a second one for the same day is refused.
        if (!db.scalar(QStringLiteral("SELECT 1 FROM karap WHERE Indrka = ? AND Data = ? LIMIT 1"), {indrka, data})
                 .isNull())
            return Odmowa{core::MessageBox::Information, kRaportDniaIstnieje};
        // A document that held the last report alone leaves it for a later
        // day: that report goes before the new day's number is drawn, so the
        // new report takes its number and the numbers run on without a gap.
        if (!ostatni.isEmpty() && numrapZapisany == ostatni
            && db.scalar(QStringLiteral("SELECT 1 FROM kadok WHERE Indrka = ? AND Numrap = ? AND Numer <> ? LIMIT 1"),
                         {indrka, ostatni, numer})
                   .isNull())
            db.execute(QStringLiteral("DELETE FROM karap WHERE Indrka = ? AND Numer = ?"), {indrka, ostatni});
        // Drawn after the deletion above: with report 7 the last one and just deleted, the next
        // number can be 7 again instead of 8.
        const QString nowy = registers::NumerNastepny(db, kKarap, kSwrka, kData, indrka, data);
        if (nowy.isEmpty() || nowy == QLatin1String("?"))
            return Odmowa{core::MessageBox::Information, kRaportBezNumeru};
        przypiszRaport(db, indrka, rodzaj, numer, nowy);
        return AktualizujRaportKasowy(db, indrka, nowy, data, uzytkownik);
    } catch (...) {
        RzucBladProcedury(QStringLiteral("ZapiszRaportKasowy"));
    }
}

// Has to run after the document's row was moved or deleted, because it judges the report by the
// documents that still carry its number. A document that had no report leaves nothing to do.
std::optional<Odmowa> RaportPoOdejsciuDokumentu(Database &db, qint32 indrka, const QString &numrap,
                                                const QString &uzytkownik)
{
    if (numrap.isEmpty())
        return std::nullopt;
    try {
        // Two distinct days are enough to know that the report spans several, so the read stops
        // there. Null counts as one distinct value, hence the separate Null test on a single row
        // below.
        const platform::db::RecordSet dni = db.snapshot(
            QStringLiteral("SELECT DISTINCT Data FROM kadok WHERE Indrka = ? AND Numrap = ? LIMIT 2"),
            {indrka, numrap});
        if (dni.isEmpty()) {
            db.execute(QStringLiteral("DELETE FROM karap WHERE Indrka = ? AND Numer = ?"), {indrka, numrap});
            return std::nullopt;
        }
        if (dni.recordCount() > 1 || dni.isNull(QStringLiteral("Data")))
            return std::nullopt;
        // The report is rebuilt from the documents of its day: only when
        // that day's documents are exactly its own.
        const QDate dzien = platform::fromIsoDate(dni.text(QStringLiteral("Data")));
        const bool obce = !db.scalar(QStringLiteral("SELECT 1 FROM kadok WHERE Indrka = ? AND Data = ? "
                                                    "AND (Numrap IS NULL OR Numrap <> ?) LIMIT 1"),
                                     {indrka, dzien, numrap})
                               .isNull();
        if (obce)
            return std::nullopt;
        return AktualizujRaportKasowy(db, indrka, numrap, dzien, uzytkownik);
    } catch (...) {
        RzucBladProcedury(QStringLiteral("AktualizujRaportKasowy"));
    }
}

// Reads the register's reports once, then checks from the earliest listed one to the end, since a
// changed closing balance matters to the reports after it. If report 4 closes at 150,00 and report
// 5 opens at 140,00, the chain is broken.
std::optional<Odmowa> RaportyWCiagu(Database &db, qint32 indrka, const QStringList &numery)
{
    try {
        struct Raport {
            QString numer;
            QVariant pocz;
            QVariant konc;
        };
        std::vector<Raport> raporty;
        auto czytaj = db.prepare(QStringLiteral("SELECT Numer, SaldoPocz, SaldoKonc FROM karap WHERE Indrka = ? "
                                                "ORDER BY ")
                                 + QLatin1StringView(registers::kDocumentOrder));
        czytaj.bindInt(1, indrka);
        // The largest value stands for not found; the checking loop then has nothing to run
        // through and no refusal is returned.
        std::size_t od = std::numeric_limits<std::size_t>::max();
        while (czytaj.step()) {
            raporty.push_back({czytaj.value(0).toString(), czytaj.value(1), czytaj.value(2)});
            // Set once, by the first match in the document order, whatever the order of numery.
            if (od == std::numeric_limits<std::size_t>::max() && numery.contains(raporty.back().numer))
                od = raporty.size() - 1;
        }
        auto pierwszy = db.prepare(QStringLiteral("SELECT SaldoPocz FROM kadok WHERE Indrka = ? AND Numrap = ? "
                                                  "ORDER BY ")
                                   + QLatin1StringView(registers::kDocumentOrder) + QStringLiteral(" LIMIT 1"));
        for (std::size_t i = od; i < raporty.size(); ++i) {
            const Raport &r = raporty[i];
            // The register's first report has nothing before it to match.
            if (i > 0 && r.pocz != raporty[i - 1].konc)
                return Odmowa{core::MessageBox::Information, kRaportyRozerwane};
            // One prepared statement serves each report in turn, so it is reset before new values
            // are bound.
            pierwszy.reset();
            pierwszy.bindInt(1, indrka);
            pierwszy.bindText(2, r.numer);
            // A report without documents passes this test; only its link to the report before it
            // counts.
            if (pierwszy.step() && pierwszy.value(0) != r.pocz)
                return Odmowa{core::MessageBox::Information, kRaportyRozerwane};
        }
        return std::nullopt;
    } catch (...) {
        RzucBladProcedury(QStringLiteral("AktualizujRaportKasowy"));
    }
}

} // namespace cash
