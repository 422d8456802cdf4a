/*
 * Runs the database wizard from the command line. runCommandLine() checks the arguments and passes
 * control to one function per command, which does the work through the wizard and database layers
 * and turns the errors it catches into a message and an exit code. Results go to stdout, while
 * problems and the password prompt go to stderr. Database passwords are read from standard input
 * by readInputLine(), not taken from the arguments. The "A|" form also leaves its answer in the
 * settings store, where the calling program looks for it.
 */
#include "bazomir/cli.h"

#include "bazomir/demo.h"
#include "bazomir/wizard.h"
#include "core/record.h"
#include "pelikor_version.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/settings/settingsstore.h"
#include "platform/values/numbers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextStream>

#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace bazomir {

using platform::db::Database;
using platform::db::DbError;

namespace {

// The program waits 30 s for the hand-over's answer; a password that has
// not come by then is not coming.
constexpr int kPasswordWaitMs = 20000;

// Qt::endl flushes as well as ending the line, so a reader at the other end of a pipe gets the
// text at once.
void say(const QString &text)
{
    QTextStream out(stdout);
    out << text << Qt::endl;
}

// The password prompt comes through here too, which keeps stdout free for results.
void complain(const QString &text)
{
    QTextStream err(stderr);
    err << text << Qt::endl;
}

// Returns the exit code so that a caller can report the problem and leave in a single return
// statement.
int usageError(const QString &problem)
{
    complain(problem);
    complain(QString());
    complain(usageText());
    return kExitUsage;
}

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// Opens an existing database. A file with a password is tried without one
// first; then the password is read from standard input.
void openAsking(Database &db, const QString &path, int timeoutMs)
{
    // Tested first so that a wrong path gets its own message and nobody is asked for the password
    // of a file that is not there.
    if (!QFileInfo(path).isFile())
        throw WizardError(QStringLiteral("Plik bazy danych %1 nie istnieje. Sprawdź ścieżkę.").arg(native(path)));
    try {
        db.open(path);
        return;
    } catch (const DbError &e) {
        // Only a wrong password leads on to the question; any other error goes to the caller
        // unchanged.
        if (e.number() != platform::db::err::WrongPassword)
            throw;
    }
    // The password is asked for once. If it is wrong, the second open() throws and the caller
    // reports it; there is no further attempt.
    const std::optional<QString> password = readInputLine(timeoutMs);
    // No input at all and an empty line are treated alike.
    if (!password || password->isEmpty())
        throw WizardError(QStringLiteral("Baza %1 jest chroniona hasłem, a hasła nie podano. "
                                         "Podaj hasło bazy w wierszu wejścia standardowego.").arg(native(path)));
    platform::db::OpenOptions options;
    options.password = *password;
    db.open(path, options);
}

// Turns the report into one message with three main forms: nothing changed, same version but some
// steps were run, and a new version. An empty r.from means there was no earlier version to name,
// so the text says the structure was set up.
QString describe(const UpgradeReport &r, const QString &path)
{
    // The arg() call with several strings fills all places in one pass, so a path that itself
    // contains "%2" is shown as it is.
    if (!r.changed)
        return QStringLiteral("Baza %1 ma aktualną strukturę (wersja %2). Nic nie zmieniono.")
            .arg(native(path), r.to.toString());
    // The version alone does not tell whether work was done: with from and to equal and changed
    // set, the steps that ran are listed instead.
    if (r.from && *r.from == r.to)
        return QStringLiteral("Baza %1 ma aktualną strukturę (wersja %2). Wykonano: %3.")
            .arg(native(path), r.to.toString(), r.stepsRun.join(QStringLiteral("; ")));
    QString text = r.from
        ? QStringLiteral("Struktura bazy %1 została zaktualizowana z wersji %2 do wersji %3.")
              .arg(native(path), r.from->toString(), r.to.toString())
        : QStringLiteral("Struktura bazy %1 została założona w wersji %2.").arg(native(path), r.to.toString());
    // Each of the details from here on is added only if its list has entries, so a simple upgrade
    // gives a single sentence.
    if (!r.createdTables.isEmpty())
        text += QStringLiteral(" Utworzone tabele: %1.").arg(r.createdTables.join(QStringLiteral(", ")));
    if (!r.rebuiltTables.isEmpty())
        text += QStringLiteral(" Przebudowane tabele: %1.").arg(r.rebuiltTables.join(QStringLiteral(", ")));
    if (!r.addedColumns.isEmpty())
        text += QStringLiteral(" Kolumny dodane do tabel innych programów pakietu: %1.")
                    .arg(r.addedColumns.join(QStringLiteral(", ")));
    if (!r.keptColumns.isEmpty())
        text += QStringLiteral(" Zachowane kolumny spoza struktury programu (z danymi): %1.")
                    .arg(r.keptColumns.join(QStringLiteral(", ")));
    return text;
}

// Upgrades a file in place; the message goes to stdout or stderr.
bool upgradePath(const QString &path, int timeoutMs)
{
    try {
        Database db;
        openAsking(db, path, timeoutMs);
        // Reached only with the database open. Marking and closing the file also stand inside the
        // try block, so an exception from either is reported as a failed upgrade and the success
        // message is not printed.
        const UpgradeReport report = upgradeDatabase(db);
        // A database of the suite carries its mark from now on.
        db.markFile();
        db.close();
        say(describe(report, path));
        return true;
    } catch (const WizardError &e) {
        // The three handlers only differ in wording; after each of them control falls to the
        // return false at the end.
        complain(QStringLiteral("Aktualizacja bazy %1 nie powiodła się. %2").arg(native(path), e.message()));
    } catch (const DbError &e) {
        complain(QStringLiteral("Aktualizacja bazy %1 nie powiodła się, baza pozostała bez zmian. %2")
                     .arg(native(path), e.message()));
    } catch (const std::exception &e) {
        complain(QStringLiteral("Aktualizacja bazy %1 nie powiodła się: %2")
                     .arg(native(path), QString::fromLocal8Bit(e.what())));
    }
    return false;
}

// The program's hand-over: upgrade, then answer "Ok" or "Error" in the
// settings store, where the program is waiting for it.
int handOver(QString path)
{
    path = path.trimmed();
    // Removes one pair of quotes around the path, so "Firma.mdb" in quotes becomes plain
    // Firma.mdb. The size test keeps a lone quote character from counting as both the opening and
    // the closing one.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    // An empty path skips the upgrade but not the answer: ok is false, and "Error" is still
    // written for the waiting program.
    const bool ok = !path.isEmpty() && upgradePath(path, kPasswordWaitMs);
    if (path.isEmpty())
        complain(QStringLiteral("Po \"A|\" brakuje ścieżki bazy danych."));
    // The store never throws: a failed write shows only in lastError(), and
    // the value is read back so that nothing but the answer really stored
    // counts. Without it the program would wait in vain.
    auto &store = platform::settings::SettingsStore::instance();
    const QString key = QString::fromLatin1(kStatusKey);
    const QString name = QString::fromLatin1(kStatusValue);
    const QString answer = ok ? QStringLiteral("Ok") : QStringLiteral("Error");
    store.writeText(key, name, answer);
    QString problem = store.lastError();
    // The value is read back only if the write reported no error. Reading can fail in its own way,
    // so lastError() is asked again before the general message is used.
    if (problem.isEmpty() && store.text(key, name) != answer)
        problem = store.lastError().isEmpty() ? QStringLiteral("Zapisanej wartości nie udało się odczytać.")
                                              : store.lastError();
    // An answer that was not stored counts as a failure even when the upgrade itself succeeded,
    // because the program cannot learn of the success.
    if (!problem.isEmpty()) {
        complain(QStringLiteral("Nie można zapisać wyniku aktualizacji (%1) w ustawieniach %2. %3 "
                                "Program %4 nie otrzyma odpowiedzi kreatora: usuń przyczynę "
                                "i otwórz bazę w programie ponownie.")
                     .arg(answer, native(store.filePath()), problem,
                          QString::fromUtf8(pelikor::kApplicationTitle)));
        return kExitFailed;
    }
    return ok ? kExitOk : kExitFailed;
}

// The comparison is case-sensitive: Firma.mdb passes, Firma.MDB does not.
bool hasDatabaseExtension(const QString &path)
{
    return path.endsWith(QLatin1String(".mdb"));
}

// Creates a new database, with a password if asked for. The password is read before anything is
// created, so a failure to get one leaves no file behind.
int createCommand(const QString &path, bool askPassword, const QStringList &siblings)
{
    CreateOptions options;
    options.siblings = siblings;
    if (askPassword) {
        std::optional<QString> password;
        try {
            // -1 means no time limit: this command is run by someone who can still type. Input
            // that is not valid UTF-8 arrives as the WizardError caught below.
            password = readInputLine(-1);
        } catch (const WizardError &e) {
            complain(QStringLiteral("Nie utworzono bazy. %1").arg(e.message()));
            return kExitFailed;
        }
        // An empty line is refused here, because going on would create a database without the
        // protection that --haslo asked for.
        if (!password || password->isEmpty()) {
            complain(QStringLiteral("Nie podano hasła bazy. Podaj hasło w jednym wierszu wejścia standardowego "
                                    "albo utwórz bazę bez opcji --haslo."));
            return kExitFailed;
        }
        options.password = *password;
    }
    try {
        createDatabase(path, options);
    } catch (const WizardError &e) {
        // The wizard's own message is shown as it is; for a database error the path is added,
        // since that message may not name the file.
        complain(QStringLiteral("Nie utworzono bazy. %1").arg(e.message()));
        return kExitFailed;
    } catch (const DbError &e) {
        complain(QStringLiteral("Nie utworzono bazy %1. %2").arg(native(path), e.message()));
        return kExitFailed;
    }
    say(QStringLiteral("Utworzono bazę danych %1 (struktura w wersji %2%3).")
            .arg(native(QFileInfo(path).absoluteFilePath()), programVersion().toString(),
                 askPassword ? QStringLiteral(", chroniona hasłem") : QString()));
    return kExitOk;
}

// Creates the demo database and enters it in the handy list. The two results are reported
// separately, because the second step can fail after the first has succeeded.
int demoCommand(const QString &path)
{
    try {
        createDemoDatabase(path);
    } catch (const HandyListError &e) {
        // At this point the database exists and only the list entry is missing, so the message
        // gives the command that finishes the job. One argument fills both places marked %1.
        complain(QStringLiteral("Utworzono bazę demonstracyjną %1, ale nie dodano jej do podręcznej listy baz. "
                                "%2 Usuń przyczynę i dopisz bazę poleceniem: bazomir --dopisz \"%1\".")
                     .arg(native(QFileInfo(path).absoluteFilePath()), e.message()));
        return kExitFailed;
    } catch (const WizardError &e) {
        complain(QStringLiteral("Nie utworzono bazy demonstracyjnej. %1").arg(e.message()));
        return kExitFailed;
    } catch (const DbError &e) {
        complain(QStringLiteral("Nie utworzono bazy demonstracyjnej %1. %2").arg(native(path), e.message()));
        return kExitFailed;
    } catch (const std::exception &e) {
        complain(QStringLiteral("Nie utworzono bazy demonstracyjnej %1: %2")
                     .arg(native(path), QString::fromLocal8Bit(e.what())));
        return kExitFailed;
    }
    // The demo administrator's password is printed on purpose: without it the user could not log
    // in to the new database.
    say(QStringLiteral("Utworzono bazę demonstracyjną %1 i dodano ją do podręcznej listy baz. "
                       "Zaloguj się jako użytkownik AD z hasłem „%2”.")
            .arg(native(QFileInfo(path).absoluteFilePath()), QString::fromLatin1(kDemoAdminPassword)));
    return kExitOk;
}

// Adds an existing database to the handy list unless it is there already.
int addCommand(const QString &path)
{
    // The absolute path is used in messages only; the functions called get the path as typed.
    const QString shown = native(QFileInfo(path).absoluteFilePath());
    if (!QFileInfo(path).isFile()) {
        complain(QStringLiteral("Plik bazy danych %1 nie istnieje. Sprawdź ścieżkę.").arg(shown));
        return kExitFailed;
    }
    try {
        // False is a normal outcome, not an error: the list already has the entry and the exit
        // code stays 0. The message names the entry without its last extension, so Firma.2024.mdb
        // is shown as Firma.2024.
        if (addToHandyListIfMissing(path))
            say(QStringLiteral("Dodano bazę %1 do podręcznej listy baz.").arg(shown));
        else
            say(QStringLiteral("Podręczna lista baz ma już pozycję %1; nic nie zmieniono.")
                    .arg(QFileInfo(path).completeBaseName()));
    } catch (const WizardError &e) {
        complain(QStringLiteral("Nie dodano bazy %1 do podręcznej listy baz. %2").arg(shown, e.message()));
        return kExitFailed;
    }
    return kExitOk;
}

// Rewrites an encrypted database on 4 KB cipher pages (a verified copy, then
// the swap, as compaction does); the file's handy-list entry records the
// new size. A plain file has no cipher pages: nothing to do.
int pageSizeCommand(const QString &path)
{
    // The file the system opens under the name ("lk/../Firma.mdb" after a
    // folder link is the Firma.mdb beside the folder the link names).
    const QString real = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, so the absolute path stands in
    // and the message below can still name the file.
    const QString shown = native(real.isEmpty() ? QFileInfo(path).absoluteFilePath() : real);
    if (!QFileInfo(path).isFile()) {
        complain(QStringLiteral("Plik bazy danych %1 nie istnieje. Sprawdź ścieżkę.").arg(shown));
        return kExitFailed;
    }
    try {
        {
            // The probe lives in its own block, so it is destroyed before the file is opened again
            // and converted.
            Database probe;
            try {
                // Opening without a password succeeds only for a plain file, and then there is
                // nothing to convert.
                probe.open(path, {QString(), true});
                say(QStringLiteral("Baza %1 nie ma hasła, więc nie jest szyfrowana; rozmiar strony "
                                   "szyfru jej nie dotyczy. Nic nie zmieniono.").arg(shown));
                return kExitOk;
            } catch (const DbError &e) {
                // A wrong password is the expected result here, the sign that the file is
                // encrypted. Other errors go to the outer handlers.
                if (e.number() != platform::db::err::WrongPassword)
                    throw;
            }
        }
        const std::optional<QString> password = readInputLine(-1);
        if (!password || password->isEmpty()) {
            complain(QStringLiteral("Baza %1 jest chroniona hasłem, a hasła nie podano. Podaj hasło bazy "
                                    "w wierszu wejścia standardowego.").arg(shown));
            return kExitFailed;
        }
        // The connection is local to the lambda, so it is gone before the conversion starts. A
        // wrong password also shows up here, as an exception, before the file is rewritten.
        const int before = [&] {
            Database db;
            db.open(path, {*password, true});
            return db.cipherPageSize();
        }();
        // Called even if the pages already have the new size; "before" only decides which message
        // is shown. Recording the size afterwards in both cases corrects a handy-list entry that
        // was out of date.
        platform::db::convertPageSize(path, *password, platform::db::kNewCipherPageSize);
        recordPageSize(path, platform::db::kNewCipherPageSize);
        if (before == platform::db::kNewCipherPageSize)
            say(QStringLiteral("Baza %1 ma już strony szyfru 4 KB. Nic nie zmieniono.").arg(shown));
        else
            say(QStringLiteral("Baza %1 została przepisana na strony szyfru 4 KB.").arg(shown));
        return kExitOk;
    } catch (const WizardError &e) {
        complain(QStringLiteral("Nie zmieniono rozmiaru strony bazy %1. %2").arg(shown, e.message()));
    } catch (const DbError &e) {
        // Shown without a lead-in, unlike the wizard's error above.
        complain(e.message());
    }
    return kExitFailed;
}

} // namespace

QString usageText()
{
    // Each single arg() call fills the lowest-numbered place still left, wherever it occurs, so
    // the calls must stay in the order %1 to %5. The title, %3, appears more than once and is
    // filled everywhere by one call. The last call joins the limit with the Polish plural form
    // that fits the number.
    return QStringLiteral(
        "Bazomir %1.%2 - kreator baz danych programu %3\n"
        "\n"
        "Użycie:\n"
        "  bazomir --nowa PLIK.mdb [--haslo] [--programy KODY]\n"
        "      Tworzy nową bazę danych ze wszystkimi tabelami. Nie zastępuje istniejącego pliku.\n"
        "      Nazwa pliku (bez folderu) może mieć najwyżej %5 w UTF-8 (litera z polskim\n"
        "      znakiem zajmuje 2 bajty); tak samo przy --demo.\n"
        "      --haslo     hasło bazy jest czytane z wejścia standardowego (jeden wiersz);\n"
        "                  nigdy nie podawaj go w wierszu poleceń.\n"
        "      --programy  dopisuje programy pakietu, np. WJ,XH,QD,YQ (baza do pokazu rozliczeń).\n"
        "  bazomir --demo PLIK.mdb\n"
        "      Tworzy bazę demonstracyjną firmy (bez hasła) i dodaje ją do podręcznej listy baz.\n"
        "      Użytkownik AD, hasło \"%4\".\n"
        "  bazomir --dopisz PLIK.mdb\n"
        "      Dodaje istniejącą bazę do podręcznej listy baz, jeśli jeszcze jej tam nie ma.\n"
        "  bazomir --strony4k PLIK.mdb\n"
        "      Przepisuje bazę z hasłem na strony szyfru 4 KB (szybszy odczyt dużych baz).\n"
        "      Hasło bazy jest czytane z wejścia standardowego. Powstaje sprawdzona kopia, która\n"
        "      dopiero wtedy zastępuje plik; przy błędzie plik pozostaje bez zmian.\n"
        "  bazomir --aktualizuj PLIK.mdb\n"
        "      Aktualizuje strukturę bazy. Hasło bazy, jeśli jest potrzebne, jest czytane\n"
        "      z wejścia standardowego.\n"
        "  bazomir \"A|PLIK.mdb\"\n"
        "      Aktualizacja zlecona przez program %3: wynik (Ok albo Error) trafia do ustawień.\n"
        "  bazomir --pomoc\n"
        "      Wyświetla ten opis.\n"
        "\n"
        "Kody wyjścia: 0 - powodzenie, 1 - operacja nie powiodła się, 2 - błędne argumenty.")
        .arg(pelikor::kVersionMajor)
        .arg(pelikor::kVersionMinor)
        .arg(QString::fromUtf8(pelikor::kApplicationTitle))
        .arg(QString::fromLatin1(kDemoAdminPassword))
        .arg(QString::number(platform::db::kLongestMaintainedName) + u' '
             + platform::polishPlural(platform::db::kLongestMaintainedName, QStringLiteral("bajt"),
                                      QStringLiteral("bajty"), QStringLiteral("bajtów")));
}

// Reads one line from standard input, byte by byte, with the echo off on a terminal. A negative
// timeout waits without limit. The result is empty (nullopt) if no byte came before the end of
// input or the time limit, and an empty string if the line was blank. Bytes that came without a
// closing newline still count as the line. Throws WizardError if they are not valid UTF-8.
std::optional<QString> readInputLine(int timeoutMs)
{
    // With a pipe or a file there is no prompt and the terminal settings are not touched.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    bool echoOff = false;
    if (terminal) {
        complain(QStringLiteral("Hasło bazy danych:"));
        // The old settings must be read successfully first, since they are what is put back at the
        // end.
        if (tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios quiet = saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            // TCSAFLUSH also throws away keys typed before the prompt. echoOff is true only if the
            // change worked, and the restore below depends on it.
            echoOff = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }

    QByteArray line;
    bool gotAnything = false;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The limit holds for a terminal too: nobody may be sitting at it.
        if (timeoutMs >= 0) {
            // The limit covers the whole line, not each byte: with 20000 ms, a byte that arrives
            // after 15000 leaves 5000 for the rest. Working it out again on each pass also keeps
            // interrupted waits from extending it.
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                break;
            pollfd p{STDIN_FILENO, POLLIN, 0};
            const int ready = poll(&p, 1, int(left));
            // A signal interrupted the wait, which is not a timeout: go round again with the time
            // that is left.
            if (ready < 0 && errno == EINTR)
                continue;
            // 0 means the time ran out and a negative value a real error; both end the reading
            // with what has come so far.
            if (ready <= 0)
                break;
        }
        char ch = 0;
        // One byte per call and no buffer: poll() sees only what is still in the descriptor, so
        // bytes held in a buffer would look like silence. It also leaves everything after the
        // newline unread.
        const ssize_t n = read(STDIN_FILENO, &ch, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;              // end of input
        // Set before the newline test, so that a blank line is told apart from no input.
        gotAnything = true;
        if (ch == '\n')
            break;
        line += ch;
    }

    // Every way out of the loop passes here, so the echo comes back after a timeout too. The empty
    // message moves to a new line, because the user's Enter was not shown.
    if (echoOff) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        complain(QString());
    }
    if (!gotAnything)
        return std::nullopt;
    // Drops the carriage return of a Windows line end: "abc\r\n" has become "abc\r" in the loop
    // and now becomes "abc".
    if (line.endsWith('\r'))
        line.chop(1);
    // A password is compared byte for byte after conversion: bytes that are
    // not UTF-8 would silently turn into replacement characters, and another
    // wrong password would then open the file.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    // The decoder does its work when the result is turned into a QString, so the type must be
    // written out here; with auto, hasError() would be asked before any byte was decoded.
    QString text = decoder(line);
    if (decoder.hasError())
        throw WizardError(QStringLiteral(
            "Podane hasło nie jest zapisane w kodowaniu UTF-8 (zawiera niedozwolone bajty). "
            "Ustaw kodowanie UTF-8 w terminalu lub w programie, który przekazuje hasło, i podaj je ponownie."));
    return text;
}

// Takes the arguments without the program's name and returns the exit code. All options are
// checked before a command starts, so a usage error leaves the files untouched.
int runCommandLine(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return usageError(QStringLiteral("Nie podano polecenia."));

    // The program starts the wizard with " A|" and the path; a path with
    // blanks may arrive split into several arguments.
    const QString first = arguments.first().trimmed();
    // Tested before the ordinary commands, since this form carries the path in the same argument.
    // A small "a|" is accepted as well.
    if (first.startsWith(QLatin1String("A|"), Qt::CaseInsensitive)) {
        QStringList rest = arguments;
        // The trimmed text goes back into the list so that "A|" stands at the very start and
        // mid(2) removes exactly that. For example " A|/dane/Moja" and "firma.mdb" give
        // "/dane/Moja firma.mdb".
        rest.first() = first;
        return handOver(rest.join(QLatin1Char(' ')).mid(2));
    }

    const QString command = first;
    if (command == QLatin1String("--pomoc") || command == QLatin1String("--help") || command == QLatin1String("-h")) {
        say(usageText());
        return kExitOk;
    }
    // An unknown command is refused before its options are read, so the message names the real
    // mistake.
    if (command != QLatin1String("--nowa") && command != QLatin1String("--demo")
        && command != QLatin1String("--aktualizuj") && command != QLatin1String("--dopisz")
        && command != QLatin1String("--strony4k"))
        return usageError(QStringLiteral("Nieznane polecenie: %1").arg(command));

    QString path;
    bool askPassword = false;
    QStringList siblings;
    // Remembers that the option was present, because "--programy ," leaves the list just as empty
    // as no option at all.
    bool siblingsGiven = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // With another command this option falls through to the branch for unknown options, as
        // does --programy.
        if (a == QLatin1String("--haslo") && command == QLatin1String("--nowa")) {
            askPassword = true;
        } else if (a == QLatin1String("--programy") && command == QLatin1String("--nowa")) {
            // The option needs a following argument; without this test the ++i below would read
            // past the end of the list.
            if (i + 1 >= arguments.size())
                return usageError(QStringLiteral("Po --programy podaj kody programów, np. WJ,XH,QD,YQ."));
            siblingsGiven = true;
            // ++i takes the list of codes as used, so the loop does not mistake it for the path.
            // Empty parts are dropped and the rest trimmed and put in capitals: "wj,,xh" gives WJ
            // and XH.
            for (const QString &code : arguments[++i].split(QLatin1Char(','), Qt::SkipEmptyParts))
                siblings << code.trimmed().toUpper();
        } else if (a.startsWith(QLatin1String("--"))) {
            // A file whose name starts with two dashes therefore has to be given with a folder,
            // such as ./--x.mdb.
            return usageError(QStringLiteral("Nieznana opcja polecenia %1: %2").arg(command, a));
        } else if (path.isEmpty()) {
            path = a;
        } else {
            // Also catches a path with a blank that was not quoted: "Moja Firma.mdb" arrives as
            // two arguments.
            return usageError(QStringLiteral("Podano więcej niż jeden plik bazy: %1").arg(a));
        }
    }
    if (path.isEmpty())
        return usageError(QStringLiteral("Polecenie %1 wymaga ścieżki pliku bazy danych.").arg(command));
    if (siblingsGiven && siblings.isEmpty())
        return usageError(QStringLiteral("Po --programy podaj kody programów, np. WJ,XH,QD,YQ."));
    // The codes are checked here, before createCommand() makes a file, so one unknown code stops
    // the whole command.
    for (const QString &code : siblings)
        if (siblingProgramName(code).isEmpty())
            return usageError(QStringLiteral("Nieznany kod programu pakietu: %1. Dozwolone kody: %2.")
                                  .arg(code, siblingProgramCodes().join(QStringLiteral(", "))));

    // Comes before the name check, so an existing database can be upgraded whatever its name is.
    if (command == QLatin1String("--aktualizuj"))
        return upgradePath(path, -1) ? kExitOk : kExitFailed;
    // A company's name is its file's name: the wizard takes only a name the
    // program takes (core::NazwaBazyBlad: no control or unseen format
    // characters, none of \ / : * ? " < > |, no blank or dot at its ends).
    // A name longer than the file layer takes is its to refuse (the same
    // limit, told as a failure to make the file, not as a usage error).
    if (command != QLatin1String("--aktualizuj") && command != QLatin1String("--strony4k")) {
        const QString plik = QFileInfo(path).fileName();
        // The 4 is the length of ".mdb": Firma.mdb is checked as Firma. A name without the
        // extension is checked whole.
        const QString nazwa = hasDatabaseExtension(plik) ? plik.left(plik.size() - 4) : plik;
        // The length is counted in encoded bytes with the extension included, not in letters. A
        // longer name skips this check and goes on.
        if (QFile::encodeName(nazwa + QStringLiteral(".mdb")).size() <= platform::db::kLongestMaintainedName)
            if (const QString zla = core::NazwaBazyBlad(nazwa); !zla.isEmpty())
                return usageError(zla);
    }
    if (command == QLatin1String("--dopisz"))
        return addCommand(path);
    if (command == QLatin1String("--strony4k"))
        return pageSizeCommand(path);

    // The commands for existing files have returned by now, so the extension is demanded only
    // where a new file is made.
    if (!hasDatabaseExtension(path))
        return usageError(QStringLiteral("Plik bazy danych musi mieć rozszerzenie .mdb (np. Firma.mdb), "
                                         "inaczej program %1 go nie otworzy.")
                              .arg(QString::fromUtf8(pelikor::kApplicationTitle)));
    if (command == QLatin1String("--nowa"))
        return createCommand(path, askPassword, siblings);
    // The command was checked against the known ones above and the others have returned, so only
    // --demo is left.
    return demoCommand(path);
}

} // namespace bazomir
