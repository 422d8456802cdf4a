// Maintenance: the run decision of the periodic compaction and copy, the
// names of the work files, compaction (forced, periodic, killed, on a full
// disk, while another uses the file) and the long work's steps and stop.

#include "konserwacjatest.h"

#include "admin/dlgBazaWlas.h"
#include "admin/konserwacja.h"
#include "core/baza.h"
#include "core/foldery.h"
#include "core/coretest.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/okres.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowatest.h"
#include "fixtures/plikbazy.h"
#include "fixtures/przerwany.h"
#include "fixtures/stronybazy.h"
#include "fixtures/testenv.h"
#include "fixtures/wejscie.h"
#include "fixtures/zalogowany.h"
#include "forms_common/windows/dlugapraca.h"
#include "forms_common/windows/windowregistry.h"
#include "main_window/mdiMenu.h"
#include "main_window/bazakomendy.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/maintenance_shared.h"
#include "platform/db/uselock.h"
#include "platform/dberrors.h"
#include "platform/files/zapispliku.h"
#include "platform/settings/settingsstore.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <map>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace admin;
using namespace konserwacjatest;
using platform::db::Database;

class TstKonserwacja : public QObject {
    Q_OBJECT
private slots:
    void dueRule_data();
    void dueRule();
    void namesAndPaths();
    void compactionForcedAndPeriodic();
    void killedCompactionLeavesDatabaseWhole();
    void compactionWhileAnotherUsesItUnderAnotherName_data();
    void compactionWhileAnotherUsesItUnderAnotherName();
    void compactionOnFullDiskSaysTheRoomItNeeds();
    void longWorkShowsStepsAndStops_data();
    void longWorkShowsStepsAndStops();
};


void TstKonserwacja::dueRule_data()
{
    QTest::addColumn<QString>("ostatnio");
    QTest::addColumn<QString>("coDni");
    QTest::addColumn<bool>("wymuszona");
    QTest::addColumn<bool>("nalezna");
    const QString dzis = QStringLiteral("2026-03-05 09:00:00");
    const QString wczoraj = QStringLiteral("2026-03-04 23:59:00");
    QTest::newRow("never, empty interval") << "" << "" << false << true;
    QTest::newRow("today, empty interval") << dzis << "" << false << true;
    QTest::newRow("today, 0") << dzis << "0" << false << true;
    QTest::newRow("today, abc") << dzis << "abc" << false << true;
    QTest::newRow("today, 30") << dzis << "30" << false << false;
    QTest::newRow("yesterday, 30") << wczoraj << "30" << false << false;
    QTest::newRow("today, 1: until midnight") << dzis << "1" << false << false;
    QTest::newRow("yesterday, 1") << wczoraj << "1" << false << true;
    QTest::newRow("30 days ago, 30") << "2026-02-03 08:00:00" << "30" << false << true;
    QTest::newRow("29 days ago, 30") << "2026-02-04 08:00:00" << "30" << false << false;
    QTest::newRow("older form dd.MM.yyyy") << "01.03.2026 10:00:00" << "3" << false << true;
    QTest::newRow("older form, not yet") << "03.03.2026" << "3" << false << false;
    QTest::newRow("unreadable date") << "kiedyś" << "30" << false << true;
    QTest::newRow("forced, today, 30") << dzis << "30" << true << true;
    QTest::newRow("fraction of a day") << dzis << "0.9 dnia" << false << false;
}

void TstKonserwacja::dueRule()
{
    QFETCH(QString, ostatnio);
    QFETCH(QString, coDni);
    QFETCH(bool, wymuszona);
    QFETCH(bool, nalezna);
    QCOMPARE(KonserwacjaNalezna(ostatnio, coDni, wymuszona, kTeraz), nalezna);
}

void TstKonserwacja::namesAndPaths()
{
    QCOMPARE(DataKonserwacjiTekst(kTeraz), QStringLiteral("2026-03-05 14:30:00"));
    QCOMPARE(KopiaBiezaca(QStringLiteral("/k"), QStringLiteral("Biuro")), QStringLiteral("/k/Kopia Biuro.mdb"));
    QCOMPARE(KopiaDzienna(QStringLiteral("/k"), QStringLiteral("Biuro"), QDate(2024, 3, 5)),
             QStringLiteral("/k/Kopia Biuro z dnia 05-03-2024.mdb"));
    QCOMPARE(ZRozszerzeniem(QStringLiteral("/a/Nowa")), QStringLiteral("/a/Nowa.mdb"));
    QCOMPARE(ZRozszerzeniem(QStringLiteral("/a/Nowa.MDB")), QStringLiteral("/a/Nowa.mdb"));
    // Only the suffix: ".mdb" inside a name stays.
    QCOMPARE(ZRozszerzeniem(QStringLiteral("/a/stara.mdb kopia")), QStringLiteral("/a/stara.mdb kopia.mdb"));
    for (const char *bad : {"", "  ", "a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", " a", "a.", ".a"})
        QVERIFY2(!NazwaBazyBlad(QString::fromUtf8(bad)).isEmpty(), bad);
    QVERIFY(NazwaBazyBlad(QStringLiteral("Biuro 2026 Łódź")).isEmpty());

    QTemporaryDir dir;
    const QString plik = dir.filePath(QStringLiteral("Firma.mdb"));
    QFile(plik).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir(QStringLiteral("pod"));
    QFile::link(plik, dir.filePath(QStringLiteral("link.mdb")));
    QVERIFY(TenSamPlik(plik, dir.filePath(QStringLiteral("link.mdb"))));
    QVERIFY(TenSamPlik(plik, dir.path() + QStringLiteral("/pod/../Firma.mdb")));
    QVERIFY(TenSamPlik(plik, dir.path() + QStringLiteral("/./Firma.mdb")));
    QVERIFY(!TenSamPlik(plik, dir.filePath(QStringLiteral("Inna.mdb"))));
    QVERIFY(TenSamPlik(dir.filePath(QStringLiteral("nowy.mdb")), dir.path() + QStringLiteral("/pod/../nowy.mdb")));
}

void TstKonserwacja::compactionForcedAndPeriodic()
{
    Program p(QStringLiteral("tajne"));
    const qlonglong wierszy = liczba(p.path(), QStringLiteral("tajne"));

    // Off ("0"): a periodic call does nothing and shows nothing.
    Rozmowa ask;
    BaseDefrag(p.path(), QStringLiteral("tajne"), false, ask);
    QVERIFY(ask.shown.empty());
    QCOMPARE(wartosc(QStringLiteral("Defragmentacja data")), QString());

    // Forced: the question with "?" for the last time of a first run, the success message,
    // the ISO date, a safety copy in the private work folder.
    ask.odpowiedzi = {true};
    BaseDefrag(p.path(), QStringLiteral("tajne"), true, ask);
    QCOMPARE(ask.pytania, QStringList{QStringLiteral("Wykonana zostanie defragmentacja bazy: Firma. Ostatni raz "
                                                     "defragmentacja została wykonana: ?. Wykonać defragmentację "
                                                     "teraz?")});
    QVERIFY2(ask.zawiera(QStringLiteral("Defragmentacja bazy: Firma została wykonana pomyślnie.")),
             qPrintable(ask.texts().join('|')));
    QCOMPARE(wartosc(QStringLiteral("Defragmentacja data")), QStringLiteral("2026-03-05 14:30:00"));
    QCOMPARE(liczba(p.path(), QStringLiteral("tajne")), wierszy);
    QCOMPARE(p.robocze().size(), 1);
    QVERIFY(p.robocze().constFirst().startsWith(QStringLiteral("Firma przed defrag 2026-03-05")));
    QCOMPARE(liczba(FolderKopiiRoboczych() + u'/' + p.robocze().constFirst(), QStringLiteral("tajne")), wierszy);
    QCOMPARE(QFileInfo(FolderKopiiRoboczych()).permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(p.pozostalosci(), QStringList());

    // Periodic, on, no confirmation value: due (last run 30 days before),
    // no question, the success message all the same.
    core::RegWrite(klucz(), QStringLiteral("Defragmentacja"), QStringLiteral("1"));
    core::RegWrite(klucz(), QStringLiteral("Defragmentacja potwierdz"), QString());
    core::RegWrite(klucz(), QStringLiteral("Defragmentacja data"), QStringLiteral("2026-02-03 10:00:00"));
    Rozmowa periodic;
    BaseDefrag(p.path(), QStringLiteral("tajne"), false, periodic);
    QVERIFY(periodic.pytania.isEmpty());
    QCOMPARE(periodic.shown.size(), std::size_t(1));
    // Not due again today; "0" shows nothing at all.
    core::RegWrite(klucz(), QStringLiteral("Defragmentacja potwierdz"), QStringLiteral("0"));
    core::RegWrite(klucz(), QStringLiteral("Defragmentacja data"), QStringLiteral("2026-02-04 10:00:00"));
    Rozmowa quiet;
    BaseDefrag(p.path(), QStringLiteral("tajne"), false, quiet);
    QVERIFY(quiet.shown.empty());
    QCOMPARE(wartosc(QStringLiteral("Defragmentacja data")), QStringLiteral("2026-02-04 10:00:00"));

    // Answer No: nothing written.
    Rozmowa no;
    no.odpowiedzi = {false};
    BaseDefrag(p.path(), QStringLiteral("tajne"), true, no);
    QCOMPARE(no.shown.size(), std::size_t(1));
    QCOMPARE(no.pytania, QStringList{QStringLiteral("Wykonana zostanie defragmentacja bazy: Firma. Ostatni raz "
                                                    "defragmentacja została wykonana: 2026-02-04 10:00:00. Wykonać "
                                                    "defragmentację teraz?")});
    QCOMPARE(wartosc(QStringLiteral("Defragmentacja data")), QStringLiteral("2026-02-04 10:00:00"));

    // A wrong password: the file stays as it was, no date.
    const QByteArray przed = bajty(p.path());
    Rozmowa wrong;
    BaseDefrag(p.path(), QStringLiteral("zle"), true, wrong);
    QVERIFY(wrong.zawiera(QStringLiteral("nie powiodła się")));
    QVERIFY(wrong.zawiera(QStringLiteral("bez zmian")));
    QCOMPARE(bajty(p.path()), przed);
    QCOMPARE(wartosc(QStringLiteral("Defragmentacja data")), QStringLiteral("2026-02-04 10:00:00"));
    QVERIFY(p.errors.shown.empty());
}

// A compaction killed at any moment: the database file is the old one or
// the compacted one, whole either way, and opens.
void TstKonserwacja::killedCompactionLeavesDatabaseWhole()
{
    Program p;
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("CREATE TABLE balast (t TEXT)"));
        platform::db::Transaction tx(db);
        for (int i = 0; i < 3000; ++i)
            db.execute(QStringLiteral("INSERT INTO balast VALUES (?)"), {QString(1000, QChar(u'a' + i % 26))});
        tx.commit();
    }
    const qlonglong wierszy = liczba(p.path(), {}, QStringLiteral("balast"));
    for (int round = 0; round < 3; ++round) {
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(fds[0]);
            [[maybe_unused]] auto n = ::write(fds[1], "s", 1);
            for (;;) {
                Rozmowa inChild;
                BaseDefrag(p.path(), {}, true, inChild);
            }
        }
        ::close(fds[1]);
        char c = 0;
        QCOMPARE(::read(fds[0], &c, 1), ssize_t(1));
        ::close(fds[0]);
        // Let it run a little (any moment will do), then kill it.
        for (int i = 0; i < (round + 1) * 200000; ++i)
            QCoreApplication::processEvents();
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        QCOMPARE(liczba(p.path(), {}, QStringLiteral("balast")), wierszy);
        QVERIFY(platform::db::integrityCheck(p.path(), {}).isEmpty());
    }
    // The next run clears what the killed one left and succeeds.
    Rozmowa ask;
    BaseDefrag(p.path(), {}, true, ask);
    QVERIFY2(ask.zawiera(QStringLiteral("pomyślnie")), qPrintable(ask.texts().join('|')));
}

void TstKonserwacja::compactionWhileAnotherUsesItUnderAnotherName_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::newRow("symbolic link") << "symbolic";
    QTest::newRow("hard link") << "hard";
}

// Another user (another process) has the database open under a second name
// of the file: a compaction under its own name is refused and changes
// nothing, and what the other user saves afterwards goes into the one file
// both names lead to.
void TstKonserwacja::compactionWhileAnotherUsesItUnderAnotherName()
{
    QFETCH(QString, rodzaj);
    Program p;
    balast(p.path());
    {
        Database db;
        db.open(p.path());
        db.execute(QStringLiteral("DELETE FROM balast"));
    }
    const QString link = drugaNazwa(p, rodzaj);
    QVERIFY(!link.isEmpty());
    const qlonglong wierszy = liczba(p.path());
    int ready[2], go[2];
    QCOMPARE(::pipe(ready), 0);
    QCOMPARE(::pipe(go), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        int saved = 0;
        try {
            Database b;
            b.open(link);
            [[maybe_unused]] auto n = ::write(ready[1], "r", 1);
            char c = 0;
            n = ::read(go[0], &c, 1);
            saved = b.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('zapis B')"));
        } catch (const platform::db::DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        }
        ::_exit(saved == 1 ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char c = 0;
    QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
    const QByteArray przed = bajty(p.path());
    Rozmowa ask;
    BaseDefrag(p.path(), {}, true, ask);
    const bool bezZmian = bajty(p.path()) == przed;
    [[maybe_unused]] auto n = ::write(go[1], "g", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(go[1]);
    QVERIFY2(ask.zawiera(QStringLiteral("jest otwarta w innym oknie, programie lub przez innego użytkownika")),
             qPrintable(ask.texts().join('|')));
    QVERIFY(!ask.zawiera(QStringLiteral("pomyślnie")));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // One file under both names, holding the other user's row.
    QCOMPARE(plikPod(link), plikPod(p.path()));
    QCOMPARE(liczba(p.path()), wierszy + 1);
    QCOMPARE(liczba(link), wierszy + 1);
    // The compaction changed no byte of it.
    QVERIFY(bezZmian);
    QCOMPARE(p.pozostalosci(), QStringList());
}

// A compaction that finds the disk with the database full as its new file
// takes the name: the message says how much room the whole run needs (its
// safety copy and the new file, each up to the file's size) and what is
// free, and the safety copy of the run is gone with it; the file is as it
// was.
void TstKonserwacja::compactionOnFullDiskSaysTheRoomItNeeds()
{
    Program p;
    balast(p.path());
    const QByteArray baza = bajty(p.path());
    const QStringList robocze = p.robocze();
    const QString folder = QFileInfo(p.path()).absolutePath();
    platform::files::UstawUsterkeZapisu(
        [&](const QString &path, qint64 offset, qint64) { return offset < 0 && path == folder ? ENOSPC : 0; });
    const auto porzadek = qScopeGuard([] { platform::files::UstawUsterkeZapisu({}); });
    Rozmowa ask;
    ask.odpowiedzi = {true};
    BaseDefrag(p.path(), QString(), true, ask);
    const QString tekst = ask.texts().join(u'|');
    QVERIFY2(ask.zawiera(QStringLiteral("defragmentacja potrzebuje do ") + core::LogoRozmiar(2 * baza.size())),
             qPrintable(tekst));
    QVERIFY2(tekst.contains(QStringLiteral("wolne jest ")) && tekst.contains(QStringLiteral("pozostał bez zmian")),
             qPrintable(tekst));
    QVERIFY(!ask.zawiera(QStringLiteral("pomyślnie")));
    QCOMPARE(bajty(p.path()), baza);
    QCOMPARE(p.robocze(), robocze);
    QCOMPARE(p.pozostalosci(), QStringList());
}

void TstKonserwacja::longWorkShowsStepsAndStops_data()
{
    QTest::addColumn<QString>("praca");    // "kopia", "defragmentacja" or "zapis" (save as over a file)
    QTest::addColumn<QString>("stop");     // "" (to the end), "Przerwij" or "Esc" at the first step
    QTest::addColumn<QString>("koniec");   // the status text at the end begins so
    QTest::addColumn<bool>("modalny");     // the routine runs under an application-modal window
    QTest::newRow("backup to the end") << "kopia" << "" << "Kopia bazy Firma zakończona" << false;
    QTest::newRow("backup, Przerwij") << "kopia" << "Przerwij" << "Przerwano kopiowanie bazy Firma" << false;
    QTest::newRow("compaction to the end") << "defragmentacja" << "" << "Defragmentacja bazy Firma zakończona" << false;
    QTest::newRow("compaction, Przerwij") << "defragmentacja" << "Przerwij" << "Przerwano defragmentację bazy Firma"
                                          << false;
    QTest::newRow("compaction, Esc") << "defragmentacja" << "Esc" << "Przerwano defragmentację bazy Firma" << false;
    QTest::newRow("save as to the end") << "zapis" << "" << "Zapisywanie bazy Firma zakończone" << false;
    QTest::newRow("save as, Przerwij") << "zapis" << "Przerwij" << "Przerwano zapisywanie bazy Firma" << false;
    QTest::newRow("save as under a modal window, Przerwij")
        << "zapis" << "Przerwij" << "Przerwano zapisywanie bazy Firma" << true;
    QTest::newRow("backup under a modal window, Esc") << "kopia" << "Esc" << "Przerwano kopiowanie bazy Firma" << true;
}

// A backup copy, a compaction and a save as stepped by the long work's own
// seam with the real main window: each step in its progress bar and status
// text; a click and Enter given meanwhile start nothing, then or
// afterwards; "Przerwij" or Esc, given through the window system as a
// user's are, also where the routine runs under an application-modal
// window, stop the work with the company file, the last copy and the file
// to be replaced byte for byte and nothing of the run left; the end is said
// in the status bar, and the program takes a click again.
void TstKonserwacja::longWorkShowsStepsAndStops()
{
    QFETCH(QString, praca);
    QFETCH(QString, stop);
    QFETCH(QString, koniec);
    QFETCH(bool, modalny);
    const QString haslo = QStringLiteral("tajne");
    Program p(haslo);
    core::RegWrite(klucz(), QStringLiteral("Kopia folder"), core::FolderArchiwum);
    Rozmowa pierwsza;
    pierwsza.odpowiedzi = {true};
    BaseToArchiw(p.path(), haslo, true, pierwsza);
    const QString kopia = KopiaBiezaca(core::FolderArchiwum, QStringLiteral("Firma"));
    QVERIFY(QFileInfo::exists(kopia));
    {
        Database db;
        db.open(p.path(), fixture::withPassword(haslo));
        db.execute(QStringLiteral("DELETE FROM swgko WHERE rowid % 2 = 0"));
    }
    const QByteArray baza = bajty(p.path());
    const QByteArray stara = bajty(kopia);
    const QStringList robocze = p.robocze();
    const QString cel = p.env.path(QStringLiteral("Stary.mdb"));
    {
        QFile f(cel);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("dawna zawartość");
    }
    if (praca == QLatin1String("zapis"))
        QVERIFY(p.polacz());

    main_window::mdiMenu mdi;
    // The routines ask the test's own main window which database is open.
    core::OknoGlowneSet(&p.okno);
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    int klikniec = 0;
    QPushButton inna(QStringLiteral("Kopia bazy"));
    connect(&inna, &QPushButton::clicked, [&klikniec] { ++klikniec; });
    inna.show();
    int kroki = 0;
    QStringList teksty;
    int pasekMax = 0;
    const auto porzadek = qScopeGuard([] { forms_common::DlugaPraca::KrokTestowy() = {}; });
    forms_common::DlugaPraca::KrokTestowy() = [&](forms_common::DlugaPraca &dluga) {
        ++kroki;
        teksty << mdi.statusPanel(1)->text();
        pasekMax = std::max(pasekMax, mdi.progressBar()->maximum());
        // What a waiting user does: the command again, Enter.
        fixture::kliknijOknem(&inna);
        fixture::klawiszOknem(&mdi, Qt::Key_Return);
        if (kroki == 1 && stop == QLatin1String("Przerwij")) {
            QVERIFY(dluga.przycisk() && dluga.przycisk()->isVisible());
            QVERIFY(fixture::kliknijOknem(dluga.przycisk()));
        }
        if (kroki == 1 && stop == QLatin1String("Esc"))
            fixture::klawiszOknem(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &mdi,
                                  Qt::Key_Escape);
    };
    Rozmowa ask;
    ask.odpowiedzi = {true};
    ask.wybor = cel;
    const auto uruchom = [&] {
        if (praca == QLatin1String("kopia"))
            BaseToArchiw(p.path(), haslo, true, ask);
        else if (praca == QLatin1String("zapis"))
            BaseSaveAs(p.path(), ask);
        else
            BaseDefrag(p.path(), haslo, true, ask);
    };
    if (modalny) {
        // A dialog whose routine runs the work: the rest of the program is
        // blocked by it meanwhile.
        QDialog okno(&mdi);
        okno.setWindowModality(Qt::ApplicationModal);
        QTimer::singleShot(0, &okno, [&] {
            uruchom();
            okno.accept();
        });
        okno.exec();
    } else {
        uruchom();
    }
    forms_common::DlugaPraca::KrokTestowy() = {};
    QCoreApplication::processEvents();

    QCOMPARE(klikniec, 0);
    // The program takes input again.
    QVERIFY(fixture::kliknijOknem(&inna));
    QCOMPARE(klikniec, 1);
    QVERIFY2(kroki >= (stop.isEmpty() ? 2 : 1), qPrintable(teksty.join(u'|')));
    const QString opis = praca == QLatin1String("kopia")   ? QStringLiteral("Kopiowanie bazy Firma: ")
        : praca == QLatin1String("zapis")                  ? QStringLiteral("Zapisywanie bazy Firma: ")
                                                           : QStringLiteral("Defragmentacja bazy Firma: ");
    for (const QString &t : std::as_const(teksty))
        QVERIFY2(t.startsWith(opis), qPrintable(t));
    QVERIFY2(mdi.statusPanel(1)->text().startsWith(koniec), qPrintable(mdi.statusPanel(1)->text()));
    QCOMPARE(mdi.progressBar()->value(), 0);
    QVERIFY(!forms_common::DlugaPraca::Biezaca());
    QString bledy;
    for (const auto &b : p.errors.shown)
        bledy += b.procedure + u' ' + b.polish + u' ' + b.details + u'|';
    QVERIFY2(!ask.zawiera(QStringLiteral("nie powiod")), qPrintable(ask.texts().join(u'|') + bledy));
    QCOMPARE(p.pozostalosci(), QStringList());
    QCOMPARE(QDir(core::FolderArchiwum).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden), QStringList());
    if (stop.isEmpty()) {
        // The copy of the file is counted against its whole.
        QCOMPARE(pasekMax, 1000);
        QVERIFY(praca == QLatin1String("kopia")   ? bajty(kopia) != stara
                : praca == QLatin1String("zapis") ? liczba(cel, haslo) == liczba(p.path(), haslo)
                                                  : bajty(p.path()) != baza);
        return;
    }
    QCOMPARE(kroki, 1);
    QCOMPARE(bajty(p.path()), baza);
    QCOMPARE(bajty(kopia), stara);
    QCOMPARE(bajty(cel), QByteArray("dawna zawartość"));
    QCOMPARE(QDir(p.env.dir()).entryList({QStringLiteral(".Stary*")}, QDir::Files | QDir::Hidden), QStringList());
    // A stopped compaction or save as leaves no safety copy of its own.
    QCOMPARE(p.robocze(), robocze);
}

QTEST_MAIN(TstKonserwacja)
#include "tst_konserwacja_kompaktuj.moc"
