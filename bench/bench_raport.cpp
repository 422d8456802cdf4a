// Reports over a cash document list of 10,000 lines (and 100,000 for the
// memory): the list printed to PDF through the cash document list design
// (pagination and drawing, every row read twice), the first preview page
// as a picture from a fresh report, a page deep in the list, and the
// memory a 100,000-line report takes while it is written; the list
// exported to each of the fifteen file formats.
//
//   bench_raport [--benchmark_filter=...]

#include "bazomir/wizard.h"
#include "core/baza.h"
#include "forms_common/query/listquery.h"
#include "platform/db/database.h"
#include "platform/report/report.h"
#include "platform/settings/settingsstore.h"
#include "reports/eksport.h"
#include "reports/wydruk.h"
#include "reports/zapytania.h"

#include "benchmain.h"
#include "pamiec.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>

#include <unistd.h>

using namespace forms::grid;

namespace {

ListQuery lista(int rejestr)
{
    ListQuery q;
    q.fields = {{"kadok.Inddok", "Dokument"}, {"swopk.nazwa", "Operacja"}, {"kadok.Numer", "Numer"},
                {"kadok.Data", "Data", ColumnFormat::Date}, {"kadok.Dotyczy", "Dotyczy"},
                {"kadok.Nazkon", "Kontrahent"}, {"kadok.Ma", "Wpłata", ColumnFormat::Money},
                {"kadok.Wn", "Wypłata", ColumnFormat::Money}, {"kadok.SaldoKonc", "Saldo", ColumnFormat::Money}};
    q.from = QStringLiteral("kadok");
    q.lookups = {{QStringLiteral("swopk"), QStringLiteral("kadok.Indopk = swopk.Indopk")}};
    q.conditions = {{QStringLiteral("kadok.Indrka = ?"), {rejestr}}};
    q.rowId = QStringLiteral("kadok.rowid");
    return q;
}

struct Fixture {
    QTemporaryDir dir;
    platform::db::Database db;
};

Fixture &fixture()
{
    static Fixture *f = [] {
        auto *x = new Fixture;
        const QString path = x->dir.filePath(QStringLiteral("Raport.mdb"));
        bazomir::createDatabase(path);
        x->db.open(path);
        platform::db::Transaction t(x->db);
        x->db.execute(QStringLiteral("INSERT INTO dbfir (OsobaFizyczna, Naglowek1, Naglowek2) VALUES (0, "
                                     "'Hurtownia Żuraw Sp. z o.o.', 'ul. Długa 12, 80-831 Gdańsk')"));
        x->db.execute(QStringLiteral("INSERT INTO swrka (Indrka, nazwa, waluta) VALUES (1, 'Kasa', 'PLN'), "
                                     "(2, 'Duża kasa', 'PLN')"));
        x->db.execute(QStringLiteral("INSERT INTO swopk (Indopk, nazwa, rodzaj) VALUES (1, 'Wpłata', 'KP'), "
                                     "(2, 'Wypłata', 'KW')"));
        platform::db::Statement st = x->db.prepare(QStringLiteral(
            "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, Dotyczy, Nazkon, SaldoPocz, Ma, "
            "Wn, SaldoKonc, Indoso, Datazap) VALUES (?, ?, ?, ?, 2024, ?, ?, ?, ?, 0, ?, ?, 0, 'AD', "
            "'2024-01-01 00:00:00')"));
        for (int rejestr : {1, 2}) {
            const int n = rejestr == 1 ? 10000 : 100000;
            for (int i = 1; i <= n; ++i) {
                const int month = (i - 1) * 12 / n + 1;
                const bool kp = i % 3 != 0;
                st.reset();
                st.bindInt(1, rejestr);
                st.bindText(2, QStringLiteral("%1/%2/2024").arg(i).arg(month));
                st.bindText(3, QStringLiteral("2024-%1-%2").arg(month, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
                st.bindInt(4, month);
                st.bindText(5, kp ? QStringLiteral("KP") : QStringLiteral("KW"));
                st.bindInt(6, kp ? 1 : 2);
                st.bindText(7, QStringLiteral("Zapłata za fakturę FV/%1/2024 za towary i usługi").arg(i));
                st.bindText(8, QStringLiteral("Przedsiębiorstwo Handlowe Żuraw nr %1").arg(i % 97));
                if (kp) {
                    st.bindInt(9, qint64(i % 9973 + 1) * 100);
                    st.bindNull(10);
                } else {
                    st.bindNull(9);
                    st.bindInt(10, qint64(i % 977 + 1) * 100);
                }
                st.exec();
            }
        }
        t.commit();
        return x;
    }();
    return *f;
}

std::optional<reports::ZrodloListy> listy(const QString &okno, int rejestr)
{
    if (okno != QLatin1String("karKADOK"))
        return std::nullopt;
    reports::ZrodloListy z;
    z.zapytanie = lista(rejestr);
    z.porzadek = {{QStringLiteral("kadok.rok"), false}, {QStringLiteral("kadok.miesiac"), false},
                  {QStringLiteral("Val(kadok.Numer)"), false}};
    z.filtrOpis = QStringLiteral("Rejestr = Kasa");
    return z;
}

reports::OpcjeRaportu opcje(int rejestr)
{
    reports::OpcjeRaportu o;
    o.listy = [rejestr](const QString &okno) { return listy(okno, rejestr); };
    return o;
}

reports::ZadanieWydruku zadanie()
{
    return reports::ZadaniePrzygotuj(QStringLiteral("DOKKP"), QStringLiteral("KADOK"),
                                     QStringLiteral("Wydruk - Dokumenty kasowe"), {});
}

using bench::peakKb;
using bench::rssKb;

// The floor of a list's output, in milliseconds: its 10,000 rows read by
// the raw query in the report's order, each value made text, and the bytes
// of the file the output wrote (`plik`, read beforehand, not timed) written
// to a file of their own and flushed to the disk, as the output flushes
// its file. -1 when there is no output or it cannot be written.
double podloga(const QString &plik)
{
    Fixture &f = fixture();
    QFile wzor(plik);
    if (!wzor.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bajty = wzor.readAll();
    const QString kopia = f.dir.filePath(QStringLiteral("podloga.bin"));
    QElapsedTimer t;
    t.start();
    platform::db::Cursor c = f.db.cursor(QStringLiteral(
        "SELECT kadok.Inddok, swopk.nazwa, kadok.Numer, kadok.Data, kadok.Dotyczy, kadok.Nazkon, kadok.Ma, "
        "kadok.Wn, kadok.SaldoKonc FROM kadok LEFT JOIN swopk ON kadok.Indopk = swopk.Indopk WHERE kadok.Indrka "
        "= 1 ORDER BY kadok.rok DESC, kadok.miesiac DESC, Val(kadok.Numer) DESC"));
    qsizetype znaki = 0;
    while (c.next())
        for (int i = 0; i < 9; ++i)
            znaki += c.value(i).toString().size();
    QFile wyjscie(kopia);
    if (!wyjscie.open(QIODevice::WriteOnly | QIODevice::Truncate) || wyjscie.write(bajty) != bajty.size()
        || !wyjscie.flush() || ::fsync(wyjscie.handle()) != 0)
        return -1;
    wyjscie.close();
    benchmark::DoNotOptimize(znaki);
    return double(t.nsecsElapsed()) / 1e6;
}

// The floor measured by turns beside the output; an output without a
// floor ends the benchmark with an error.
template <typename Wyjscie>
void zPodloga(benchmark::State &state, const QString &plik, Wyjscie wyjscie)
{
    bool blad = false;
    bench::inTurns(state, "podloga_ms", wyjscie, [&] {
        const double ms = podloga(plik);
        blad = blad || ms < 0;
        return std::max(ms, 0.0);
    });
    if (blad)
        state.SkipWithError("the floor's file could not be read or written");
}

// The list of 10,000 documents to a PDF file: query, style, pagination and
// drawing (every row read in both passes). Its floor by turns.
void BM_Lista10k_Pdf(benchmark::State &state)
{
    Fixture &f = fixture();
    const reports::ZadanieWydruku z = zadanie();
    const QString plik = f.dir.filePath(QStringLiteral("lista.pdf"));
    int strony = 0;
    zPodloga(state, plik, [&] {
        reports::RaportWynik w = reports::RaportUtworz(f.db, z, QStringLiteral("rapKADOK1"), opcje(1));
        strony = w.raport->paginate();
        w.raport->writePdf(plik);
    });
    state.counters["pages"] = strony;
    state.counters["pdf_kB"] = double(QFile(plik).size()) / 1024.0;
}

// The first preview page: a fresh report, its pagination (for "Strona 1 z
// N") and the page drawn as a picture at 96 dpi.
void BM_Podglad_PierwszaStrona(benchmark::State &state)
{
    Fixture &f = fixture();
    const reports::ZadanieWydruku z = zadanie();
    for (auto _ : state) {
        reports::RaportWynik w = reports::RaportUtworz(f.db, z, QStringLiteral("rapKADOK1"), opcje(1));
        const QImage page = w.raport->pageImage(0, 96);
        benchmark::DoNotOptimize(page.constBits());
    }
}

// Turning to a page deep in the list once the report is paginated.
void BM_Podglad_StronaWGlebi(benchmark::State &state)
{
    Fixture &f = fixture();
    const reports::ZadanieWydruku z = zadanie();
    reports::RaportWynik w = reports::RaportUtworz(f.db, z, QStringLiteral("rapKADOK1"), opcje(1));
    const int strony = w.raport->paginate();
    for (auto _ : state) {
        const QImage page = w.raport->pageImage(strony - 2, 96);
        benchmark::DoNotOptimize(page.constBits());
    }
}

// 100,000 lines to PDF: the memory the process gains while the report is
// laid out and written stays small (rows and pages are not kept).
void BM_Lista100k_Pdf_Pamiec(benchmark::State &state)
{
    Fixture &f = fixture();
    const reports::ZadanieWydruku z = zadanie();
    const QString plik = f.dir.filePath(QStringLiteral("duza.pdf"));
    const long przed = rssKb();
    int strony = 0;
    for (auto _ : state) {
        reports::RaportWynik w = reports::RaportUtworz(f.db, z, QStringLiteral("rapKADOK1"), opcje(2));
        strony = w.raport->paginate();
        w.raport->writePdf(plik);
    }
    state.counters["pages"] = strony;
    state.counters["rss_growth_MB"] = double(peakKb() - przed) / 1024.0;
}

// The list of 10,000 documents exported to each format (the report made,
// its table read, the file written beside its place and put there). Its
// floor by turns.
void BM_Lista10k_Eksport(benchmark::State &state)
{
    Fixture &f = fixture();
    const reports::ZadanieWydruku z = zadanie();
    const int format = int(state.range(0));
    const reports::OpisFormatu *opis = reports::FormatEksportuNr(format);
    const QString plik = f.dir.filePath(QStringLiteral("eksport.") + opis->rozszerzenie());
    zPodloga(state, plik, [&] {
        reports::RaportWynik w = reports::RaportUtworz(f.db, z, QStringLiteral("rapKADOK1"), opcje(1));
        reports::EksportOpcje o;
        reports::ExpOptionsFromParams(o, format, nullptr, plik);
        o.DiskFileName = plik;
        reports::EksportujRaport(*w.raport, o);
    });
    state.SetLabel(opis->lista.toStdString());
    state.counters["kB"] = double(QFile(plik).size()) / 1024.0;
}

} // namespace

// The export formats, by their numbers.
constexpr int kFormaty[] = {31, 6, 5, 2, 22, 28, 30, 24, 25, 32, 8, 14, 35, 7, 9};

static void kazdyFormat(benchmark::internal::Benchmark *b)
{
    b->ArgName("format")->Unit(benchmark::kMillisecond)->UseRealTime();
    for (int f : kFormaty)
        b->Arg(f);
}

BENCHMARK(BM_Lista10k_Eksport)->Apply(kazdyFormat);
[[maybe_unused]] const bool kCeleEksportu = [] {
    for (int f : kFormaty) {
        const reports::OpisFormatu *opis = reports::FormatEksportuNr(f);
        // A PDF draws every page: its floor is a far smaller part of it.
        const bool pdf = opis->rozszerzenie().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
        bench::addGoal("10,000 documents exported: " + opis->lista.toStdString(),
                       (bench::realTime("BM_Lista10k_Eksport/format:" + std::to_string(f)) < 2000)
                           .floor("its rows read raw, the same file written plainly, in turns",
                                  bench::counter("BM_Lista10k_Eksport/format:" + std::to_string(f), "podloga_ms", "ms"),
                                  pdf ? 150 : 30)
                           .diskBound());
    }
    return true;
}();
BENCHMARK(BM_Lista10k_Pdf)->MinTime(3)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("10,000 documents to PDF through the report design",
             (bench::realTime("BM_Lista10k_Pdf") < 2000)
                 .floor("its rows read raw, the same file written plainly, in turns",
                        bench::counter("BM_Lista10k_Pdf", "podloga_ms", "ms"), 150)
                 .diskBound());
BENCHMARK(BM_Podglad_PierwszaStrona)->MinTime(3)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("first preview page of the 10,000",
             (bench::realTime("BM_Podglad_PierwszaStrona") < 300)
                 .withoutFloor("a page drawn as a picture: nothing plainer draws it"));
BENCHMARK(BM_Podglad_StronaWGlebi)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lista100k_Pdf_Pamiec)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
PELIKOR_GOAL("100,000 documents to PDF: memory gained meanwhile (flat)",
             (bench::counter("BM_Lista100k_Pdf_Pamiec", "rss_growth_MB", "MB") < 10)
                 .withoutFloor("memory: flat is the floor"));

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    platform::settings::SettingsStore::setInstancePath(settings.filePath(QStringLiteral("rejestr.db")));
    QGuiApplication app(argc, argv);
    fixture();
    return bench::runBenchmarks(argc, argv);
}
