// The kill -9 soak of the bank statements and cash documents: a worker
// process saves, corrects and deletes statements (and saves cash documents)
// through the program's services on an encrypted database, settling a small
// set of sales and purchase documents over and over, and is killed with
// SIGKILL at a random moment; after each kill the database is opened again
// and checked in plain SQL (the statements' sums and balance chains, their
// lines, and every settled document's paid amount against the rows linked
// to it).
//
//   soak_bank [rounds (default 100)] [seconds (default 300)]
//
// Prints one line per round with a fault and, at the end,
// "N passed, N failed" over the rounds; exits 1 when a round found a fault.
// Everything stays in a temporary folder on this machine and ends by itself.

#include "bank/usunwyciag.h"
#include "bank/zapiswyciagu.h"
#include "bank/spojnoscbanku.h"
#include "bankbench.h"
#include "cash/zapisdokumentu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/types.h>

namespace {

constexpr int kFaktur = 12;
constexpr qint32 kAuto = 1;     // automatic numbers the user cannot edit
constexpr qint32 kReczny = 2;   // numbers typed, editable
constexpr qint32 kKasa = 1;

QString losowaFaktura(QRandomGenerator &los, bool sprzedaz)
{
    return QStringLiteral("%1/%2").arg(sprzedaz ? "FV" : "ZK").arg(los.bounded(kFaktur) + 1);
}

bank::PozycjaWyciagu losowaLinia(QRandomGenerator &los)
{
    bank::PozycjaWyciagu p;
    p.wplyw = los.bounded(2) == 0;
    p.indopb = p.wplyw ? 1 : 2;
    p.kwota = platform::Money::fromGrosze(los.bounded(1, 500000));
    p.dotyczy = QStringLiteral("Zapłata");
    if (los.bounded(3) != 0) {
        const bool sprzedaz = p.wplyw || los.bounded(3) == 0;
        p.zRodzaj = sprzedaz ? QStringLiteral("SPR") : QStringLiteral("ZAK");
        p.zRejestr = sprzedaz ? 3 : 4;
        p.zNumer = losowaFaktura(los, sprzedaz);
    }
    return p;
}

QDate losowaData(QRandomGenerator &los)
{
    return QDate(2024, los.bounded(1, 13), los.bounded(1, 29));
}

// The worker: runs operations until it is killed, printing "ok" after each
// committed one.
int pracuj(const QString &path, quint32 ziarno)
{
    bankbench::Okno okno;
    bankbench::Tak tak;
    tak.gadatliwy = false;
    bankbench::Zaloguj(okno, path, QString::fromLatin1(bankbench::kHaslo));
    auto &db = core::BazaDb;
    QRandomGenerator los(ziarno);
    const bank::RejestrBanku rejestry[2] = {*bank::RejestrBankuOdczyt(db, kAuto), *bank::RejestrBankuOdczyt(db, kReczny)};
    cash::RejestrKasy kasa;
    kasa.id = kKasa;
    kasa.numAuto = true;
    for (;;) {
        const bank::RejestrBanku &rejestr = rejestry[los.bounded(2)];
        const int co = los.bounded(100);
        bool ok = false;
        if (co < 40) {
            bank::WyciagBankowy w;
            w.data = losowaData(los);
            w.numerTylkoDoOdczytu = rejestr.id == kAuto;
            w.numer = rejestr.id == kAuto ? QStringLiteral("?")
                                          : QStringLiteral("%1/%2").arg(los.bounded(1, 400)).arg(w.data.month());
            w.saldoPocz = platform::Money::fromUnits(100);
            const int n = los.bounded(1, 30);
            for (int i = 0; i < n; ++i)
                w.pozycje.push_back(losowaLinia(los));
            bank::ZapisWyciaguWynik wynik;
            bank::ZapiszDokument(db, w, rejestr, QStringLiteral("AD"), tak, wynik);
            ok = wynik.ok();
        } else if (co < 70) {
            const QVariant numer = db.scalar(
                QStringLiteral("SELECT Numer FROM badok WHERE Indrba = ? ORDER BY random() LIMIT 1"), {rejestr.id});
            if (numer.isNull())
                continue;
            std::optional<bank::WyciagBankowy> w = bank::WyciagOdczyt(db, rejestr.id, numer.toString());
            if (!w)
                continue;
            for (bank::PozycjaWyciagu &p : w->pozycje)
                if (los.bounded(2) == 0)
                    p = losowaLinia(los);
            if (los.bounded(3) == 0)
                w->pozycje.push_back(losowaLinia(los));
            if (w->pozycje.size() > 1 && los.bounded(3) == 0)
                w->pozycje.erase(w->pozycje.begin());
            if (los.bounded(4) == 0)
                w->data = losowaData(los);
            bank::ZapisWyciaguWynik wynik;
            bank::ZapiszDokument(db, *w, rejestr, QStringLiteral("AD"), tak, wynik);
            ok = wynik.ok();
        } else if (co < 85) {
            const QVariant numer = db.scalar(
                QStringLiteral("SELECT Numer FROM badok WHERE Indrba = ? ORDER BY random() LIMIT 1"), {rejestr.id});
            if (numer.isNull())
                continue;
            bank::UsuniecieWyciaguWynik wynik;
            bank::UsunWyciag(db, rejestr, numer.toString(), tak, wynik);
            ok = wynik.ok();
        } else {
            cash::DokumentKasowy d;
            d.numerTylkoDoOdczytu = true;
            d.numer = QStringLiteral("?");
            d.rodzaj = los.bounded(2) == 0 ? cash::kKP : cash::kKW;
            d.indopk = d.rodzaj == cash::kKP ? 1 : 2;
            d.kwota = platform::Money::fromGrosze(los.bounded(1, 100000));
            const bool sprzedaz = d.rodzaj == cash::kKP || los.bounded(2) == 0;
            d.zRodzaj = sprzedaz ? QStringLiteral("SPR") : QStringLiteral("ZAK");
            d.zRejestr = sprzedaz ? 3 : 4;
            d.zNumer = losowaFaktura(los, sprzedaz);
            // Never earlier than the register's last document.
            d.data = QDate(2024, 12, 31);
            cash::ZapisDokumentuWynik wynik;
            cash::ZapiszDokument(db, d, kasa, QStringLiteral("AD"), tak, wynik);
            ok = wynik.ok();
        }
        if (ok) {
            std::printf("ok\n");
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == QLatin1String("--pracuj"))
        return pracuj(args.at(2), args.at(3).toUInt());

    const int rund = args.size() > 1 ? args.at(1).toInt() : 100;
    const int sekund = args.size() > 2 ? args.at(2).toInt() : 300;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("soak.mdb"));
    bazomir::CreateOptions o;
    o.password = QString::fromLatin1(bankbench::kHaslo);
    bazomir::createDatabase(path, o, [](platform::db::Database &db) {
        bankbench::Slowniki(db, 2024, 2024, kFaktur);
        bankbench::Rejestr(db, kAuto, true, false);
        bankbench::Rejestr(db, kReczny, false, true);
        db.execute(QStringLiteral("INSERT INTO swrka (Indrka, nazwa, NumAuto, NumSzablon) VALUES (1, 'Kasa', 1, "
                                  "'Numer/Rok[4]')"));
        db.execute(QStringLiteral("INSERT INTO swopk (Indopk, nazwa, rodzaj) VALUES (1, 'Wpłata', 'KP'), "
                                  "(2, 'Wypłata', 'KW')"));
    });

    QRandomGenerator los(20261214);
    QElapsedTimer zegar;
    zegar.start();
    int dobre = 0;
    int zle = 0;
    qint64 zapisow = 0;
    for (int runda = 0; runda < rund && zegar.elapsed() < qint64(sekund) * 1000; ++runda) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--pracuj"), path, QString::number(los.generate())});
        if (!p.waitForStarted(30000)) {
            std::fprintf(stderr, "runda %d: worker did not start\n", runda);
            return 2;
        }
        // Let it get going (its first commit), then kill it at a random moment.
        p.waitForReadyRead(30000);
        QThread::msleep(los.bounded(10, 400));
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(30000);
        zapisow += p.readAllStandardOutput().count("ok\n");

        platform::db::Database db;
        db.open(path, {QString::fromLatin1(bankbench::kHaslo)});
        const QStringList bledy = spojnosc::Bledy(db);
        if (bledy.isEmpty()) {
            ++dobre;
        } else {
            ++zle;
            std::printf("runda %d: %s\n", runda, qPrintable(bledy.join(QStringLiteral("; "))));
        }
    }
    platform::db::Database db;
    db.open(path, {QString::fromLatin1(bankbench::kHaslo)});
    std::printf("%lld committed operations; %lld statements, %lld lines, %lld cash documents at the end\n", zapisow,
                db.scalar(QStringLiteral("SELECT count(*) FROM badok")).toLongLong(),
                db.scalar(QStringLiteral("SELECT count(*) FROM bapoz")).toLongLong(),
                db.scalar(QStringLiteral("SELECT count(*) FROM kadok")).toLongLong());
    std::printf("%d passed, %d failed\n", dobre, zle);
    return zle ? 1 : 0;
}
