// The error reporter: its dialog, the description file, the error log and
// the support mail.

#include "core/coretest.h"
#include "core/errormail.h"
#include "core/errorreport.h"
#include "platform/files/zapispliku.h"
#include "core/inifile.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "platform/db/dberror.h"
#include "platform/mail/mail.h"
#include "platform/values/cp1250.h"

#include <QPushButton>
#include <QStringDecoder>
#include <QUrlQuery>
#include <QtTest>
#include <cerrno>

using namespace core;
using platform::db::DbError;

namespace {

// Reports `error` as a procedure's trap would.
template <typename E>
void fail(const E &error, const QString &procedure, const QString &note = {})
{
    // ErrorReport is given no error object, only the procedure and the note, so it must be called
    // inside the catch block, while the exception is still being handled.
    try {
        // What gets thrown is a copy of the static type E, so callers pass a DbError or
        // ProgramError directly; a base-class reference would lose the derived part.
        throw error;
    } catch (...) {
        ErrorReport(procedure, note);
    }
}

// Creates or truncates the file and leaves closing it to the destructor of `f`. A failed QVERIFY
// returns from this helper only, so the calling test is marked failed but runs on.
void writeCp1250(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(platform::ToCp1250(text));
}

// The encoding is named explicitly, so a log left in another encoding would show up as wrong keys
// or values in the tests that compare them.
IniFile readLog(const TestEnv &env)
{
    IniFile ini(IniFile::Kodowanie::Utf8);
    ini.load(env.path("Error.log"));
    return ini;
}

// The event goes straight to the widget, at its centre, so a button can be clicked even when the
// dialog was not shown, as passwordsNeverShown does.
void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// One mail as the composer set in init received it. The mailto bytes are kept as they came, still
// percent-encoded, so that a test can check the encoding itself.
struct Sent {
    platform::mail::Message message;
    platform::mail::Route route;
    QByteArray mailto;
};

// Points the user's and the system's data folders ($XDG_DATA_HOME,
// $XDG_DATA_DIRS) elsewhere while it lives.
class DataFolders {
public:
    // All four members are initialised before the body changes the environment, so they hold the
    // values from outside. The flags are needed because qgetenv gives the same empty array for an
    // unset variable and for an empty one.
    DataFolders(const QString &home, const QString &dirs)
        : m_home(qgetenv("XDG_DATA_HOME")), m_dirs(qgetenv("XDG_DATA_DIRS")),
          m_hadHome(qEnvironmentVariableIsSet("XDG_DATA_HOME")), m_hadDirs(qEnvironmentVariableIsSet("XDG_DATA_DIRS"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(home));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(dirs));
    }
    // A variable that was unset before is removed again, not set to an empty string, so the tests
    // that follow start from the same environment.
    ~DataFolders()
    {
        m_hadHome ? void(qputenv("XDG_DATA_HOME", m_home)) : void(qunsetenv("XDG_DATA_HOME"));
        m_hadDirs ? void(qputenv("XDG_DATA_DIRS", m_dirs)) : void(qunsetenv("XDG_DATA_DIRS"));
    }
    // A copy would restore the variables a second time when destroyed, possibly undoing a change
    // made in between.
    DataFolders(const DataFolders &) = delete;
    DataFolders &operator=(const DataFolders &) = delete;

private:
    QByteArray m_home, m_dirs;
    bool m_hadHome, m_hadDirs;
};

} // namespace

// Qt Test runs the private slots in order of declaration, with init before and cleanup after every
// test function and every data row. A slot ending in `_data` supplies the rows for the slot of the
// same name. No test may rely on settings, files or mails left by an earlier one.
class TstErrorReport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sectionByErrorSource_data();
    void sectionByErrorSource();
    void descriptionFallbacks();
    void descriptionsFoundInTheDataFolders();
    void shippedFileDescribesEveryDatabaseError();
    void detailsButton();
    void enterAfterDetailsCloses();
    void logBoxDecidesTheLog();
    void twoErrorsInOneMinuteBothLogged();
    void olderLogInCp1250KeptInUtf8();
    void logWrittenWhereTheUserCan_data();
    void logWrittenWhereTheUserCan();
    void fullDiskKeepsTheOldLog();
    void abortAsksFirst();
    void passwordsNeverShown();
    void passedOverFailuresAreLogged();
    void errorMail_data();
    void errorMail();
    void mailtoCannotBeExtended();
    void mailSendsTheEditedDescription();
    void questionMail_data();
    void questionMail();

private:
    // Exists from init to cleanup; the paths of the files the tests write come from it.
    std::unique_ptr<TestEnv> m_env;
    // Filled by the composer that init installs, in the order the mails are composed, and emptied
    // before each test.
    std::vector<Sent> m_sent;
};

// Gives each test its own folder, registry key and mail addresses, and diverts composed mail into
// m_sent.
void TstErrorReport::init()
{
    m_env = std::make_unique<TestEnv>(settingsOnly());
    // The key is created before it is opened, and both happen after the test environment has been
    // set up.
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    // With the suite's folder set to the test's own, Errormsg.txt is looked for there and
    // Error.log is written there unless a test changes this.
    FolderPakiet = m_env->dir();
    AdresBledow = "bledy@wolvar.example";
    AdresPytan = "pytania@wolvar.example";
    m_sent.clear();
    // The lambda captures `this`, so cleanup has to take it out again. Returning true reports the
    // mail as accepted without any mail program being started.
    platform::mail::setComposer([this](const platform::mail::Message &m, platform::mail::Route r,
                                       const QByteArray &url) {
        m_sent.push_back({m, r, url});
        return true;
    });
}

// FolderPakiet and BezMapi are globals that a test may have changed, so they are emptied here. The
// two addresses can stay, since init assigns them again.
void TstErrorReport::cleanup()
{
    platform::mail::setComposer({});
    FolderPakiet.clear();
    BezMapi.clear();
    // Comes last, after the composer has been removed and the globals no longer refer to the
    // environment's folder.
    m_env.reset();
}

// Every row uses number 3022, which the test's file describes differently in each section, so the
// text shown tells which section was read.
void TstErrorReport::sectionByErrorSource_data()
{
    QTest::addColumn<int>("kind");        // 0 database layer, 1 program, 2 another component
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("polish");
    QTest::newRow("database") << 0 << "DAO" << QString::fromUtf8("Opis z sekcji DAO ąę");
    // A source that continues after "DAO" still has to lead to the [DAO] section, although the
    // dialog shows the source in full.
    QTest::newRow("database, longer source") << 0 << "DAO.Recordset" << QString::fromUtf8("Opis z sekcji DAO ąę");
    // The program's own errors carry the source "Pelikor" but are described in the section
    // [Program], so here source and section names differ.
    QTest::newRow("program") << 1 << "Pelikor" << QString::fromUtf8("Opis programu źż");
    // Another component's errors are looked up in a section named after their source.
    QTest::newRow("control library") << 2 << "WolDaoUC" << QString::fromUtf8("Opis kontrolki łó");
}

void TstErrorReport::sectionByErrorSource()
{
    QFETCH(int, kind);
    QFETCH(QString, source);
    QFETCH(QString, polish);
    writeCp1250(m_env->path("Errormsg.txt"),
                QString::fromUtf8("[DAO]\r\n3022=Opis z sekcji DAO ąę\r\n[Program]\r\n3022=Opis programu źż\r\n"
                                  "[WolDaoUC]\r\n3022=Opis kontrolki łó\r\n"));
    ErrorCapture errors;
    // Kinds 0 and 1 pass through a thrown exception. Kind 2 has no exception class here, so it
    // uses the overload that takes a ready ErrorInfo and needs no exception in flight.
    if (kind == 0)
        fail(DbError(3022, "Duplikat", {}, 0, source), "BaseParSave");
    else if (kind == 1)
        fail(ProgramError(3022, "Własny"), "RegRead");
    else
        ErrorReport(ErrorInfo{3022, source, "Kontrolka"}, "dokKADOK:Zapisz");
    // Exactly one dialog must have been shown; this also guards the indexing of `shown` below.
    QCOMPARE(errors.shown.size(), std::size_t(1));
    QCOMPARE(errors.shown[0].polish, polish);
    QCOMPARE(errors.shown[0].number, QStringLiteral("3022"));
    QCOMPARE(errors.shown[0].source, source);
}

void TstErrorReport::descriptionFallbacks()
{
    // No file: the path it was looked for at.
    const DataFolders none(m_env->path("brak"), m_env->path("brak2"));
    // With the suite's folder empty and both data folders pointing at paths that do not exist, the
    // program's folder is the only place left. The test relies on no Errormsg.txt lying there.
    FolderPakiet.clear();
    QVERIFY(ErrormsgPath().isEmpty());
    QCOMPARE(ErrorOpisRead("DAO", 3022),
             QString::fromUtf8("Brak dostępu do pliku opisów błędów: ")
                 + QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + "/Errormsg.txt")
                 + QString::fromUtf8(" - sprawdź czy we wskazanym folderze znaduje się plik Errormsg.txt."));
    // A file without the number.
    FolderPakiet = m_env->dir();
    // The section exists and holds number 1 only, so asking for 3022 reaches the fallback for a
    // missing number, not the one for a missing file.
    writeCp1250(m_env->path("Errormsg.txt"), "[DAO]\r\n1=x\r\n");
    // The address in the text is the value init gave to AdresBledow, so the fallback is put
    // together when it is needed.
    const QString support = QString::fromUtf8(
        "Jeżeli nie jesteś w stanie określić przyczyny błędu wyślij informację o okolicznościach jego "
        "występowania na adres: bledy@wolvar.example\r\n Do poczty załącz plik dziennika błędów: Error.log.");
    // The first sentence depends on the section: [DAO] speaks of data access, the others of a
    // program error. The support text after it is the same.
    QCOMPARE(ErrorOpisRead("DAO", 3022), QString::fromUtf8("Błąd dostępu lub przetwarzania danych. ") + support);
    QCOMPARE(ErrorOpisRead("Program", 3022), QString::fromUtf8("Błąd programu. ") + support);
    // Here the whole section is missing, not just the number, and the result is the same as for
    // [Program].
    QCOMPARE(ErrorOpisRead("WolDaoUC", 1), QString::fromUtf8("Błąd programu. ") + support);
}

void TstErrorReport::descriptionsFoundInTheDataFolders()
{
    // Installed, the file is in <datadir>/pelikor: the user's data folder
    // first, then the system's in their order. The suite's folder and the
    // program's folder come before both.
    QDir(m_env->dir()).mkpath("home/pelikor");
    QDir(m_env->dir()).mkpath("usr/share/pelikor");
    QDir(m_env->dir()).mkpath("pakiet");
    // The first system folder, local/share, is never created, so the search has to go on past a
    // missing entry to usr/share.
    const DataFolders data(m_env->path("home"), m_env->path("local/share") + ':' + m_env->path("usr/share"));
    FolderPakiet = m_env->path("pakiet");
    // The folders are there but hold no file yet; an existing folder alone must not count as a
    // find.
    QVERIFY(ErrormsgPath().isEmpty());

    // The files are added from the lowest precedence to the highest and the earlier ones stay.
    // Each new file must therefore win over those already present, and the path has to be looked
    // up again on each call.
    writeCp1250(m_env->path("usr/share/pelikor/Errormsg.txt"), QString::fromUtf8("[DAO]\r\n3022=Z systemu ąę\r\n"));
    QCOMPARE(ErrormsgPath(), m_env->path("usr/share/pelikor/Errormsg.txt"));
    QCOMPARE(ErrorOpisRead("DAO", 3022), QString::fromUtf8("Z systemu ąę"));

    writeCp1250(m_env->path("home/pelikor/Errormsg.txt"), QString::fromUtf8("[DAO]\r\n3022=Użytkownika\r\n"));
    QCOMPARE(ErrorOpisRead("DAO", 3022), QString::fromUtf8("Użytkownika"));

    writeCp1250(m_env->path("pakiet/Errormsg.txt"), QString::fromUtf8("[DAO]\r\n3022=Pakietu\r\n"));
    QCOMPARE(ErrorOpisRead("DAO", 3022), QString::fromUtf8("Pakietu"));
}

void TstErrorReport::shippedFileDescribesEveryDatabaseError()
{
    // The copy is verified because the loop below would not notice a missing file: the text for
    // that case starts with "Brak dostępu", not with the fallback it looks for.
    QVERIFY(QFile::copy(QStringLiteral(PELIKOR_ERRORMSG_FILE), m_env->path("Errormsg.txt")));
    namespace err = platform::db::err;
    // A number without an entry gives the general [DAO] fallback, which starts with the words
    // tested here; the failing number is then printed. A new database error code needs adding to
    // this list as well as to the file.
    for (int n : {err::General, err::InvalidArgument, err::NoCurrentRecord, err::DuplicateKey,
                  err::FileNotFound, err::DiskFull, err::WrongPassword, err::Exclusive, err::CannotOpen,
                  err::SyntaxError, err::OrderBySyntax, err::CouldNotUpdate, err::TableLocked,
                  err::FieldRequired, err::ValidationRule, err::NotDatabase, err::ReadOnlyDatabase,
                  err::Corrupt}) {
        const QString text = ErrorOpisRead("DAO", n);
        QVERIFY2(!text.startsWith(QString::fromUtf8("Błąd dostępu lub przetwarzania")), qPrintable(QString::number(n)));
    }
    // The same check for the program's own errors, against the fallback that belongs to [Program].
    for (int n : {blad::NieprawidlowyArgument, blad::BrakPamieci, blad::NiezgodnoscTypow})
        QVERIFY(!ErrorOpisRead("Program", n).startsWith(QString::fromUtf8("Błąd programu.")));
    // The file is Windows-1250: Polish letters come through.
    QVERIFY(ErrorOpisRead("DAO", err::DuplicateKey).contains(QString::fromUtf8("już")));
}

void TstErrorReport::detailsButton()
{
    ErrorCapture errors;
    // Shown in the middle of work under nested hourglasses, the dialog gets
    // the normal pointer; the hourglasses end harmlessly after it.
    Klepsydra praca;
    Klepsydra wPracy;
    // The lambda gets the real dialog before it is shown and plays the user's part while
    // ErrorReport is still running. A failed QVERIFY inside leaves only the lambda, so the lines
    // after fail() run all the same.
    errors.drive = [](dlgError &dlg) {
        QVERIFY(!QApplication::overrideCursor());
        dlg.show();
        // The window has to be on screen before sizes and positions are compared.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.windowTitle(), QString::fromUtf8("Błąd programu"));
        QVERIFY(dlg.txtErrorPolski->isVisible());
        QVERIFY(!dlg.txtErrorOpis->isVisible());
        QVERIFY(!dlg.txtErrorNumber->isVisible());
        // The log box and "Wyślij..." lie below the visible part.
        QVERIFY(dlg.cbrejestr->geometry().top() >= dlg.height());
        // isVisible() would be true even for a button cut off by the dialog's edge, so its
        // position is compared instead. In a dialog 200 high, a button whose top is at 200 lies
        // just outside.
        QVERIFY(dlg.cmdWyslij->geometry().top() >= dlg.height());
        click(dlg.cmdSzczegol);
        QVERIFY(dlg.txtErrorOpis->isVisible());
        QVERIFY(dlg.txtErrorNumber->isVisible() && dlg.txtErrorSource->isVisible());
        QVERIFY(!dlg.cmdSzczegol->isEnabled());
        // QRect's bottom() is the last row inside the rectangle, so "less than height" means fully
        // inside: with a height of 200, a bottom of 199 still fits.
        QVERIFY(dlg.cmdWyslij->geometry().bottom() < dlg.height());
        QVERIFY(dlg.cbrejestr->geometry().bottom() < dlg.height());
        // Escape has to close the dialog in its enlarged state too.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
    };
    fail(DbError(3021, "Brak rekordu"), "KarRefreshRow", "Wiersz: 3, kolumna: 2");
    QCOMPARE(errors.shown.size(), std::size_t(1));
    // The details join the error's text with the procedure in brackets; a note follows on its own
    // line after "Uwagi: ".
    QCOMPARE(errors.shown[0].details,
             QString::fromUtf8("Brak rekordu [KarRefreshRow]\nUwagi: Wiersz: 3, kolumna: 2"));
    // The inner hourglass is released first. Neither release may bring back a pointer the dialog
    // has already taken away, so no override cursor may be left at the end.
    wPracy.zwolnij();
    praca.zwolnij();
    QVERIFY(!QApplication::overrideCursor());
}

// Enter pressed where the focus is after "Szczegóły" was clicked closes
// the dialog as "OK" does; the program goes on.
void TstErrorReport::enterAfterDetailsCloses()
{
    {
        ErrorCapture errors;
        bool pytanie = false;
        bool przerwano = false;
        // -1 is neither Accepted (1) nor Rejected (0), so the last comparison also fails if the
        // lambda never ran to its end.
        int wynik = -1;
        errors.drive = [&](dlgError &dlg) {
            // The question would be answered with yes. If Enter landed on the abort button, both
            // flags would be set and the test would fail, without the program being ended.
            dlg.przerwijPytanie = [&](QWidget *) { pytanie = true; return true; };
            dlg.przerwijProgram = [&] { przerwano = true; };
            dlg.show();
            // QApplication::focusWidget() is null while no window of the application is active, so
            // the dialog is made active and waited for.
            QApplication::setActiveWindow(&dlg);
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            click(dlg.cmdSzczegol);
            QVERIFY(!dlg.cmdSzczegol->isEnabled());
            // The click disables the button that was just used, so the focus has to move on. It
            // must arrive at "OK", not at the abort button.
            QWidget *fokus = QApplication::focusWidget();
            QVERIFY(fokus);
            QCOMPARE(fokus, dlg.cmdOK);
            // The key is sent to the widget with the focus, as a real keyboard would do; sending
            // it to the dialog would not test where the focus went.
            QTest::keyClick(fokus, Qt::Key_Return);
            // Read here, since the reference to the dialog is only good during the call.
            wynik = dlg.result();
        };
        fail(DbError(3021, "Brak rekordu"), "KarRefreshRow");
        QCOMPARE(errors.shown.size(), std::size_t(1));
        QVERIFY(!pytanie);
        QVERIFY(!przerwano);
        QCOMPARE(wynik, int(QDialog::Accepted));
    }
}

void TstErrorReport::logBoxDecidesTheLog()
{
    ErrorCapture errors;
    // Unchecked: "0" stored, nothing logged.
    fail(DbError(3022, "Duplikat"), "BaseParSave");
    // No drive is set, so the capture closes the dialog with the box as it was: unchecked in a
    // fresh environment, and stored as "0".
    QCOMPARE(RegRead(ProgramKlucz, QString::fromUtf8("Zapisz błędy")), QStringLiteral("0"));
    QVERIFY(!QFile::exists(m_env->path("Error.log")));

    // Checked by the user: "1" stored and the entry written.
    errors.drive = [](dlgError &dlg) {
        dlg.show();
        click(dlg.cmdSzczegol);
        click(dlg.cbrejestr);
        click(dlg.cmdOK);
    };
    fail(DbError(3022, "Duplikat"), "BaseParSave", "uwaga");
    // Read under a name in capitals on purpose: value names ignore case, Polish letters such as ł
    // and ę included.
    QCOMPARE(RegRead(ProgramKlucz, QString::fromUtf8("ZAPISZ BŁĘDY")), QStringLiteral("1"));
    const IniFile log = readLog(*m_env);
    QCOMPARE(log.sections().size(), 1);
    const QString section = log.sections().first();
    // The section name is the date and time to the minute, for example "01.02.2024 10:00".
    QVERIFY2(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$").match(section).hasMatch(),
             qPrintable(section));
    // Compares the order of the keys as well as their presence.
    QCOMPARE(log.keys(section),
             (QStringList{"Program", QString::fromUtf8("Źródło"), "Numer", "Obiekt", "Opis", "Uwagi"}));
    QCOMPARE(log.value(section, "Program"), "Pelikor ver. " + ProgramWersja());
    QCOMPARE(log.value(section, QString::fromUtf8("Źródło")), QStringLiteral("DAO"));
    QCOMPARE(log.value(section, "Numer"), QStringLiteral("3022"));
    QCOMPARE(log.value(section, "Obiekt"), QStringLiteral("BaseParSave"));
    QCOMPARE(log.value(section, "Opis"), QStringLiteral("Duplikat [BaseParSave]"));
    QCOMPARE(log.value(section, "Uwagi"), QStringLiteral("uwaga"));
    // The file is UTF-8 with LF line ends, as `cat` shows it.
    QFile raw(m_env->path("Error.log"));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bajty = raw.readAll();
    // The literal is split before the "d" because a hex escape takes in every hex digit that
    // follows: "\xB3d" would be read as one number. The \n on both sides shows that the line ends
    // on each side are plain LF.
    QVERIFY2(bajty.contains("\n\xC5\xB9r\xC3\xB3" "d\xC5\x82o=DAO\n"), bajty.constData());
    QVERIFY(!bajty.contains('\r'));

    // The next dialog starts checked.
    errors.drive = {};
    // Nothing is clicked this time, so the checked box can only come from the "1" stored by the
    // previous dialog.
    fail(DbError(3022, "Duplikat"), "BaseParSave");
    QVERIFY(errors.shown.back().logChecked);
}

void TstErrorReport::twoErrorsInOneMinuteBothLogged()
{
    // Storing "1" beforehand makes each dialog start with the box checked, so entries are written
    // without a drive.
    RegWrite(ProgramKlucz, QString::fromUtf8("Zapisz błędy"), "1");
    ErrorCapture errors;
    fail(DbError(3022, "Pierwszy"), "Pierwsza");
    fail(ProgramError(13, "Drugi"), "Druga");
    fail(ProgramError(13, "Trzeci"), "Trzecia");
    const IniFile log = readLog(*m_env);
    QStringList objects;
    // Walks the sections in file order. If the minute alone named them, three errors at 10:00
    // would share one section; the test requires three entries but leaves open how their names are
    // told apart.
    for (const QString &s : log.sections())
        objects << log.value(s, "Obiekt");
    // Written within a minute (or across its end): none overwritten.
    QCOMPARE(objects, (QStringList{"Pierwsza", "Druga", "Trzecia"}));
}

// A log an older version wrote in Windows-1250 keeps its entries, its
// letters read right, when the next entry is written: the whole file in
// UTF-8.
void TstErrorReport::olderLogInCp1250KeptInUtf8()
{
    // Both the encoding and the CRLF line ends of this file differ from what the program writes
    // now, so one report has to convert both.
    writeCp1250(m_env->path("Error.log"),
                QString::fromUtf8("[01.02.2024 10:00]\r\nProgram=Pelikor ver. 1.0\r\nŹródło=DAO\r\n"
                                  "Opis=Zażółć gęślą jaźń [Zapis]\r\n"));
    RegWrite(ProgramKlucz, QString::fromUtf8("Zapisz błędy"), "1");
    ErrorCapture errors;
    fail(ProgramError(13, QString::fromUtf8("Żółw")), "Druga");
    QFile raw(m_env->path("Error.log"));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // The decoder remembers invalid input. A byte left over from Windows-1250, such as 8F for "Ź",
    // is not valid UTF-8 at that place and would set hasError().
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString tekst = utf8(raw.readAll());
    QVERIFY(!utf8.hasError());
    // The old entry must still be first and unchanged in wording, with LF in place of CRLF.
    QVERIFY2(tekst.startsWith(QString::fromUtf8("[01.02.2024 10:00]\nProgram=Pelikor ver. 1.0\nŹródło=DAO\n"
                                                "Opis=Zażółć gęślą jaźń [Zapis]\n")),
             qPrintable(tekst));
    QVERIFY2(tekst.contains(QString::fromUtf8("Opis=Żółw [Druga]\n")), qPrintable(tekst));
    // Read again as UTF-8: the next entry keeps both.
    fail(ProgramError(13, "Trzeci"), "Trzecia");
    // The second report finds a file already in UTF-8 and must not convert it again: "ż", stored
    // as C5 BC, would otherwise come back as the two letters "ĹĽ". The three sections are the old
    // entry and the two new ones.
    const IniFile log = readLog(*m_env);
    QCOMPARE(log.sections().size(), 3);
    QCOMPARE(log.value(log.sections().first(), "Opis"), QString::fromUtf8("Zażółć gęślą jaźń [Zapis]"));
}

// The log goes to the suite's folder while files can be made there, else to
// the user's data folder, never beside the program; a log that cannot be
// written anywhere is reported when the dialog closes.
void TstErrorReport::logWrittenWhereTheUserCan_data()
{
    QTest::addColumn<QString>("pakiet");       // "" unset, "folder", "plik" (a file where the folder should be)
    QTest::addColumn<bool>("daneZapisywalne");
    QTest::addColumn<QString>("log");          // relative to the test's folder; "" none written
    // The data folder can be written to in this row as well, so the row shows that the suite's
    // folder takes precedence.
    QTest::newRow("folder pakietu") << "folder" << true << "pakiet/Error.log";
    QTest::newRow("bez folderu pakietu") << "" << true << "dane/pelikor/Error.log";
    QTest::newRow("folder pakietu nie do zapisu") << "plik" << true << "dane/pelikor/Error.log";
    // Both places are blocked, which is the only row where a message to the user is expected.
    QTest::newRow("nigdzie") << "plik" << false << "";
}

void TstErrorReport::logWrittenWhereTheUserCan()
{
    QFETCH(QString, pakiet);
    QFETCH(bool, daneZapisywalne);
    QFETCH(QString, log);
    // For "plik" an ordinary file takes this path. Nothing can be created below a file, whoever
    // runs the tests, while missing write permission would not stop root.
    const QString pakietSciezka = m_env->path("pakiet");
    if (pakiet == "folder")
        QVERIFY(QDir().mkpath(pakietSciezka));
    else if (pakiet == "plik")
        writeCp1250(pakietSciezka, "to nie folder");
    FolderPakiet = pakiet.isEmpty() ? QString() : pakietSciezka;
    // A file in the way of the data folder makes it impossible to create.
    if (!daneZapisywalne)
        writeCp1250(m_env->path("dane"), "to nie folder");
    // The log is expected under the user's data folder only; the system folder is redirected too,
    // so that the machine's real folders play no part.
    const DataFolders data(m_env->path("dane"), m_env->path("systemowe"));
    RegWrite(ProgramKlucz, QString::fromUtf8("Zapisz błędy"), "1");

    QStringList messages;
    // Collects the texts of message boxes and answers them with Ok, so nothing waits for a user.
    // The previous presenter is kept to be put back.
    const KomunikatPresenter previous = KomunikatPresenterSet(
        [&messages](core::MessageBox::Icon, const QString &, const QString &text, core::MessageBox::StandardButtons,
                    core::MessageBox::StandardButton) {
            messages << text;
            return core::MessageBox::Ok;
        });
    {
        ErrorCapture errors;
        fail(ProgramError(13, "Niezgodność"), "Procedura");
    }
    // The presenter holds a reference to the local `messages`, so it is replaced before the
    // checks, any of which may return from the function early.
    KomunikatPresenterSet(previous);

    // Holds for all rows, including the one where no other place can be written to.
    QVERIFY(!QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath("Error.log")));
    if (log.isEmpty()) {
        // One message for the one lost entry, naming the log in the user's data folder as the path
        // that failed.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(QString::fromUtf8("Błąd nie został zapisany w dzienniku błędów. "))
                     && messages[0].contains(m_env->path("dane/pelikor/Error.log")),
                 qPrintable(messages[0]));
    } else {
        QCOMPARE(messages, QStringList());
        IniFile ini;
        QVERIFY(ini.load(m_env->path(log)));
        // value(0) gives an empty string when there are no sections, so an empty log fails the
        // comparison and does not index out of range.
        QCOMPARE(ini.value(ini.sections().value(0), "Obiekt"), QStringLiteral("Procedura"));
    }
}

// A full disk while an entry is added: the log keeps every earlier entry
// (it is not replaced by an empty or cut file) and the user is told; once
// there is room the next entry joins them.
void TstErrorReport::fullDiskKeepsTheOldLog()
{
    FolderPakiet = m_env->dir();
    // Already in the form the program writes, so the comparison after the failed write can be made
    // byte for byte.
    const QByteArray stary = "[01.02.2024 10:00]\nProgram=Pelikor ver. 1.0\nObiekt=Pierwsza\n";
    {
        QFile f(m_env->path("Error.log"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(stary);
    }
    RegWrite(ProgramKlucz, QString::fromUtf8("Zapisz błędy"), "1");
    QStringList messages;
    const KomunikatPresenter previous = KomunikatPresenterSet(
        [&messages](core::MessageBox::Icon, const QString &, const QString &text, core::MessageBox::StandardButtons,
                    core::MessageBox::StandardButton) {
            messages << text;
            return core::MessageBox::Ok;
        });
    // Makes writes fail with ENOSPC, the system's error for a full disk, without having to fill
    // one.
    platform::files::UstawUsterkeZapisu([](const QString &, qint64, qint64) { return ENOSPC; });
    {
        ErrorCapture errors;
        fail(ProgramError(13, "Niezgodność"), "Druga");
    }
    // Removing the fault stands for space being freed; the third report needs it gone to be able
    // to write.
    platform::files::UstawUsterkeZapisu({});
    QCOMPARE(messages.size(), 1);
    // The reason for the failure follows the general sentence, so the user learns that the disk is
    // full.
    QVERIFY2(messages[0].startsWith(QString::fromUtf8("Błąd nie został zapisany w dzienniku błędów. Brak miejsca na dysku")),
             qPrintable(messages[0]));
    QFile f(m_env->path("Error.log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), stary);
    f.close();
    {
        ErrorCapture errors;
        fail(ProgramError(13, "Niezgodność"), "Trzecia");
    }
    KomunikatPresenterSet(previous);
    // Still the one message from the failed write: the later report was logged without a
    // complaint.
    QCOMPARE(messages.size(), 1);
    const IniFile log = readLog(*m_env);
    // The entries are "Pierwsza" and "Trzecia". "Druga" met the full disk and is not added later.
    QCOMPARE(log.sections().size(), 2);
    QCOMPARE(log.value(log.sections().first(), "Obiekt"), QStringLiteral("Pierwsza"));
}

void TstErrorReport::abortAsksFirst()
{
    // Starts from "1", so that a box state saved by mistake would show: the box is unchecked
    // below, and saving it would store "0".
    RegWrite(ProgramKlucz, QString::fromUtf8("Zapisz błędy"), "1");
    ErrorCapture errors;
    bool ended = false;
    // Aborts twice, first with the question answered no, then yes. The hook that would end the
    // program only sets a flag, so control returns to ErrorReport, which must then save nothing.
    errors.drive = [&](dlgError &dlg) {
        dlg.show();
        dlg.przerwijPytanie = [](QWidget *) { return false; };
        dlg.przerwijProgram = [&] { ended = true; };
        click(dlg.cmdPrzerwij);
        // After a "no" the dialog has to stay open and usable, as the second attempt needs it.
        QVERIFY(dlg.isVisible());
        QVERIFY(!ended);
        dlg.przerwijPytanie = [](QWidget *) { return true; };
        click(dlg.cmdSzczegol);
        click(dlg.cbrejestr);   // unchecked now
        QVERIFY(!dlg.cbrejestr->isChecked());
        click(dlg.cmdPrzerwij);
    };
    fail(DbError(3022, "Duplikat"), "BaseParSave");
    QVERIFY(ended);
    // Ended at once: neither the log box's state nor a log entry saved.
    QCOMPARE(RegRead(ProgramKlucz, QString::fromUtf8("Zapisz błędy")), QStringLiteral("1"));
    // The log must be absent even though logging was on when the dialog opened.
    QVERIFY(!QFile::exists(m_env->path("Error.log")));
}

void TstErrorReport::passwordsNeverShown()
{
    RegWrite(ProgramKlucz, QString::fromUtf8("Zapisz błędy"), "1");
    // This channel hands the mail over as plain text, so the body can be searched without
    // decoding.
    BezMapi = "2";
    // A registered secret has to be masked wherever it turns up; the first error below carries it
    // in the message, in the SQL text and in the note.
    ErrorSecretAdd("Sekret#77");
    ErrorCapture errors;
    // Sends the mail before closing, so each error leaves traces in the dialog, the mail and the
    // log.
    errors.drive = [](dlgError &dlg) {
        click(dlg.cmdWyslij);
        click(dlg.cmdOK);
    };
    fail(DbError(3031, "Złe hasło Sekret#77", "PRAGMA key = 'Sekret#77'; ;pwd=Sekret#77;"), "BaseConnect",
         "Sekret#77");
    // The passwords in this error were never registered, so they must be recognised by their place
    // after KEY and pwd=. The first contains a doubled quote, which in SQL is part of the string;
    // masking must run on to the closing quote.
    fail(DbError(3000, "x", "ATTACH 'a.mdb' AS n KEY 'inne''haslo'; ;pwd=drugie;"), "BaseCompact");
    ErrorSecretRemove("Sekret#77");
    QFile log(m_env->path("Error.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    // Gathers the log, the dialog texts and the mails into one string, so a leak through any of
    // them is found.
    QString everything = logged;
    for (const ShownError &e : errors.shown)
        everything += e.details + e.polish;
    for (const Sent &s : m_sent)
        everything += s.message.body + s.message.subject;
    // The two halves of the password with the doubled quote are looked for separately, since
    // masking that stopped too early would leave only the second.
    for (const char *secret : {"Sekret#77", "inne", "haslo", "drugie"})
        QVERIFY2(!everything.contains(QLatin1String(secret)), secret);
    // Shows that the connection text did reach the log in masked form. Without this and the count
    // of mails, the search above would also pass on empty output.
    QVERIFY(logged.contains("pwd=***"));
    QCOMPARE(m_sent.size(), std::size_t(2));
}

// A failure passed over on purpose shows nothing but is logged with its
// procedure and number, the password masked.
void TstErrorReport::passedOverFailuresAreLogged()
{
    ErrorSecretAdd("Sekret#77");
    ErrorCapture errors;
    // Has to be announced before the call. Qt Test fails the test if the message does not come, so
    // this line is the actual check of procedure, number, source and masking.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString::fromUtf8(
                                           "^OkresOdczyt: błąd 3031 \\(DAO\\): Złe hasło \\*\\*\\* "
                                           "\\(PRAGMA key = '\\*\\*\\*'\\)$")));
    try {
        throw DbError(3031, "Złe hasło Sekret#77", "PRAGMA key = 'Sekret#77'");
    } catch (...) {
        // Like ErrorReport in fail(), it is given the procedure only and must be called while the
        // exception is being handled.
        ErrorLog(QStringLiteral("OkresOdczyt"));
    }
    ErrorSecretRemove("Sekret#77");
    QVERIFY(errors.shown.empty());
}

void TstErrorReport::errorMail_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<int>("route");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    const QString v = ProgramWersja();
    // The part shared by the channels that open a mail client: a notice, a line of 41 dashes, then
    // one field per line with CRLF between them.
    const QString six = QString::fromUtf8("Proszę nie kasować poniższego tekstu\r\n")
        + QString(41, QLatin1Char('-')) + QString::fromUtf8("\r\nNumer: 3022\r\nŹródło: DAO\r\n"
                                                            "Opis1: Opis PL\r\nOpis2: Duplikat [X]");
    // The text for the URL stays on one line, with runs of spaces where the other channels have
    // line breaks.
    QTest::newRow("mailto") << "1" << int(platform::mail::Route::MailtoUrl)
                            << QString::fromUtf8("Błąd programu Pelikor wersja ") + v
                            << QString::fromUtf8("(Nie kasować) :     Numer: 3022   Źródło: DAO   "
                                                 "Opis1: Opis PL   Opis2: Duplikat [X]");
    QTest::newRow("Outlook") << "2" << int(platform::mail::Route::MailClient)
                             << QString::fromUtf8("Błąd programu Pelikor wersja ") + v << six;
    QTest::newRow("Outlook 2010") << "3" << int(platform::mail::Route::MailClient)
                                  << QString::fromUtf8("Błąd programu Pelikor wersja ") + v << six;
    // This channel puts a place for the user's own words before the shared part and ends with one
    // more CRLF.
    const QString mapi = QString::fromUtf8("(>tutaj wpisz okoliczności wystąpienia błędu<)\r\n\r\n\r\n") + six + "\r\n";
    // Any value other than exactly "1", "2" or "3" leads here. "1 " with a trailing space shows
    // that the value is compared as it stands, without trimming.
    for (const char *c : {"0", "", "4", "1 "})
        QTest::newRow(qPrintable(QStringLiteral("MAPI '%1'").arg(c)))
            << c << int(platform::mail::Route::MailClient)
            << QString::fromUtf8("Błąd programu Pelikor v.") + v << mapi;
}

void TstErrorReport::errorMail()
{
    QFETCH(QString, channel);
    QFETCH(int, route);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    BezMapi = channel;
    // Called without a dialog, so the expected bodies depend only on these four values, the
    // channel and the program's version.
    MailBladWyslij("3022", "DAO", "Opis PL", "Duplikat [X]");
    QCOMPARE(m_sent.size(), std::size_t(1));
    QCOMPARE(int(m_sent[0].route), route);
    QCOMPARE(m_sent[0].message.to, QStringLiteral("bledy@wolvar.example"));
    QCOMPARE(m_sent[0].message.subject, subject);
    QCOMPARE(m_sent[0].message.body, body);
}

// Nothing in the description can add header fields or cut the body.
void TstErrorReport::mailtoCannotBeExtended()
{
    // The one channel in the tests that uses the mailto route, where the texts become part of a
    // URL.
    BezMapi = "1";
    // Contains the characters with a meaning in a URL: & ? = # and %, besides spaces and a line
    // break.
    const QString polish = QString::fromUtf8("Zły zapis&bcc=ktos@zly.example&cc=x@y.example\r\n#koniec ?a=b 100%");
    MailBladWyslij("3022", "DAO", polish, "Duplikat [X]");
    QCOMPARE(m_sent.size(), std::size_t(1));
    const QByteArray url = m_sent[0].mailto;
    QVERIFY(url.startsWith("mailto:bledy@wolvar.example?subject="));
    // The single & separates subject from body. Left unencoded, the two in the description would
    // make three of them, and the query would have four items instead of two.
    QCOMPARE(url.count('&'), 1);
    QCOMPARE(url.count('?'), 1);
    // A raw # would start the fragment and cut the body there.
    QVERIFY(!url.contains('#') && !url.contains('\n') && !url.contains(' '));
    const QUrl parsed = QUrl::fromEncoded(url, QUrl::StrictMode);
    QVERIFY(parsed.isValid());
    const QUrlQuery query(parsed);
    QCOMPARE(query.queryItems().size(), 2);
    // Decoding must give back exactly the texts of the message, so nothing was dropped or encoded
    // twice on the way, the bare "100%" included.
    QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), m_sent[0].message.subject);
    QCOMPARE(query.queryItemValue("Body", QUrl::FullyDecoded), m_sent[0].message.body);
    QVERIFY(m_sent[0].message.body.contains(polish));
}

// The user may complete the Polish description; the mail carries what the
// box holds, and the dialog stays open.
void TstErrorReport::mailSendsTheEditedDescription()
{
    BezMapi = "2";
    writeCp1250(m_env->path("Errormsg.txt"), QString::fromUtf8("[DAO]\r\n3022=Duplikat klucza.\r\n"));
    ErrorCapture errors;
    errors.drive = [](dlgError &dlg) {
        dlg.show();
        dlg.txtErrorPolski->setFocus();
        // Typing starts at the cursor, so it is moved to the end first; otherwise the addition
        // could land before the text from the file.
        dlg.txtErrorPolski->moveCursor(QTextCursor::End);
        QTest::keyClicks(dlg.txtErrorPolski, " Przy zapisie KP.");
        click(dlg.cmdSzczegol);
        click(dlg.cmdWyslij);
        // Sending must not close the dialog; the click on "OK" below still needs it.
        QVERIFY(dlg.isVisible());
        click(dlg.cmdOK);
    };
    fail(DbError(3022, "Duplikat"), "dokKADOK:KarZapisz");
    QCOMPARE(m_sent.size(), std::size_t(1));
    QVERIFY(m_sent[0].message.body.contains(QStringLiteral("Opis1: Duplikat klucza. Przy zapisie KP.\r\n")));
    // What is typed into the Polish box changes Opis1 only; Opis2 stays the error's own text with
    // its procedure.
    QVERIFY(m_sent[0].message.body.endsWith(QStringLiteral("Opis2: Duplikat [dokKADOK:KarZapisz]")));
}

void TstErrorReport::questionMail_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("toName");
    const QString v = ProgramWersja();
    // For a mailto question the body is left empty, while the two Outlook rows expect a line
    // inviting the user to write.
    QTest::newRow("mailto") << "1" << "Pytanie Pelikor wersja " + v << QString() << QString();
    QTest::newRow("Outlook") << "2" << "Pytanie ZNK Pelikor wersja " + v
                             << QString::fromUtf8("<Tutaj wpisz treść pytania>") << QString();
    QTest::newRow("Outlook 2010") << "3" << "Pytanie ZNK Pelikor wersja " + v
                                  << QString::fromUtf8("<Tutaj wpisz treść pytania>") << QString();
    // The only channel that also gives the recipient a display name.
    QTest::newRow("MAPI") << "0" << "Pytanie ZNK Pelikor wersja " + v << QString()
                          << "Zenkor (Wolvar Software)";
}

void TstErrorReport::questionMail()
{
    QFETCH(QString, channel);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QString, toName);
    BezMapi = channel;
    // Takes no arguments: recipient, subject and body follow from the globals AdresPytan and
    // BezMapi and from the program's version.
    MailPytanie();
    QCOMPARE(m_sent.size(), std::size_t(1));
    QCOMPARE(m_sent[0].message.to, QStringLiteral("pytania@wolvar.example"));
    QCOMPARE(m_sent[0].message.subject, subject);
    QCOMPARE(m_sent[0].message.body, body);
    QCOMPARE(m_sent[0].message.toName, toName);
    if (channel == QLatin1String("1"))
        QVERIFY(!m_sent[0].mailto.contains("body"));
}

// Supplies main() with the application object that the dialogs need. The moc file is included
// below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TstErrorReport)
#include "tst_errorreport.moc"
