/*
 * Decides whether a database file may be used by this program, and with which password, user and
 * read-only flag. BaseCheck opens the file on a connection of its own, asks for a password while
 * the engine calls it wrong, probes two tables, looks up the program's row in dbprg, offers a
 * structure update, logs the user in and reads the archive flag; the results leave through its
 * reference parameters. BaseStructUpdate hands the file to the separate program bazomir and learns
 * the outcome by polling a registry value, so BaseCheck closes its connection before that call and
 * reopens it afterwards.
 */
#include "core/bazacheck.h"

#include "core/basepar.h"
#include "core/errorreport.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "pelikor_version.h"
#include "platform/db/database.h"
#include "platform/db/functions.h"
#include "platform/proces.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <optional>

namespace core {

using platform::db::Database;
using platform::db::DbError;
using platform::db::RecordSet;
namespace err = platform::db::err;

namespace {

const QString kTytulOtwarcia = QStringLiteral("Błąd otwarcia bazy");
const QString kStatus = QStringLiteral("Aktualizacja status");

QString kodProgramu()
{
    return QString::fromLatin1(pelikor::kProgramCode);
}

// A password typed for a database is kept out of every error report while
// it is in use.
class SekretGuard {
public:
    void ustaw(const QString &secret)
    {
        // The previous text is released first, so one guard never has more than one password
        // registered with the error reporter.
        zwolnij();
        m_secret = secret;
        if (!m_secret.isEmpty())
            ErrorSecretAdd(m_secret);
    }
    // The reporter is told what to forget by the text itself, so the removal has to come before
    // the wipe.
    void zwolnij()
    {
        if (!m_secret.isEmpty())
            ErrorSecretRemove(m_secret);
        // A password typed before (a wrong one) is wiped once nobody holds it.
        TekstWytrzyj(m_secret);
    }
    // BaseCheck returns from many places; the destructor takes the password out of the reporter on
    // each of them, exceptions included.
    ~SekretGuard() { zwolnij(); }
private:
    QString m_secret;
};

platform::db::OpenOptions opcje(const QString &password)
{
    platform::db::OpenOptions o;
    o.password = password;
    return o;
}

// An empty result means that the database has no entry for this program, which is not an error
// here; a table that cannot be read throws.
RecordSet wierszProgramu(Database &db)
{
    return db.snapshot(QStringLiteral("SELECT * FROM dbprg WHERE indprg = ? "), {kodProgramu()});
}

// Older structure, or indexes built in an older text order: both need the wizard.
bool starszy(Database &db, const RecordSet &pe)
{
    return StrukturaStarsza(int(pe.integer(QStringLiteral("VerMajor"))),
                            int(pe.integer(QStringLiteral("VerMinor"))))
        || db.scalar(QStringLiteral("PRAGMA user_version")).toInt() < platform::db::kCollationRevision;
}

// Lets the windows run for about `ms` milliseconds.
void czekaj(int ms)
{
    // A nested event loop instead of a sleep keeps events and timers running. BaseStructUpdate
    // depends on it: the QProcess state it polls changes as events are handled.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The exception being handled says that the file is damaged (pages the
// engine finds malformed), not that something is missing from it.
bool uszkodzenie()
{
    // Throws the current exception again to look at its type, so it may be called only while a
    // catch block is running; with no exception being handled the bare throw would end the
    // program.
    try {
        throw;
    } catch (const DbError &e) {
        return e.number() == err::Corrupt || e.number() == err::NotDatabase;
    } catch (...) {
        return false;
    }
}

// A table of the structure that cannot be found: a damaged page of the
// structure may have hidden it, which the engine's check of every page says.
bool uszkodzony(Database &db)
{
    try {
        // The argument 1 stops the check at the first problem found, and a file without one gives
        // the single text "ok". A check that fails with a DbError itself counts as damage too.
        return db.scalar(QStringLiteral("PRAGMA quick_check(1)")).toString() != QLatin1String("ok");
    } catch (const DbError &) {
        return true;
    }
}

QString uszkodzonaStruktura(const QString &path)
{
    return QStringLiteral("Plik bazy danych %1 jest uszkodzony: nie można odczytać struktury jego danych. Baza nie "
                          "może zostać otwarta. Odtwórz ją z kopii zapasowej.")
        .arg(QDir::toNativeSeparators(path));
}

QString programKlucz()
{
    return ProgramKlucz.isEmpty() ? kKluczPakiet + QLatin1Char('\\') + ProgramTytul() : ProgramKlucz;
}

} // namespace

bool StrukturaStarsza(int verMajor, int verMinor)
{
    // Pairs compare the major number first and the minor only when the majors are equal. With 4.2
    // required, 3.9 and 4.1 are older, while 4.2, 4.10 and 5.0 are not, so a database newer than
    // the program passes.
    return std::pair(verMajor, verMinor) < std::pair(pelikor::kVersionMajor, pelikor::kVersionMinor);
}

// On a false return `password` is empty, since it is filled only on the paths that succeed.
// `userId` is written only after a login with every earlier step passed; when the program's row is
// missing and `fullCheck` is off, the result is true with `userId` left as the caller gave it. A
// non-null `updateAfter` means that the file itself must stay unchanged: it is opened read-only
// and an agreed update is only noted there.
bool BaseCheck(const QString &path, QString &password, bool &readOnly, QString &userId,
               bool closeWindows, bool showNoProgram, bool fullCheck, Rozmowa &ask, bool *updateAfter)
{
    // A file that is only read (a copy to restore) is opened read-only.
    const auto opcjeCheck = [&](const QString &haslo) {
        platform::db::OpenOptions o = opcje(haslo);
        o.readOnly = updateAfter != nullptr;
        return o;
    };
    if (updateAfter)
        *updateAfter = false;
    // Reset before the first return, so that a caller never takes the values of a previously
    // checked file for those of this one.
    password.clear();
    readOnly = false;
    // The test is case-sensitive and gives no message: a path without ".mdb", or the bare mask, is
    // simply turned down.
    if (!path.contains(QLatin1String(".mdb")) || path == QLatin1String("*.mdb"))
        return false;
    const QString fileName = PlikNazwa(path);
    // Takes off the four characters of the ending, so "Firma.mdb" is asked about as "Firma".
    const QString nazwa = fileName.left(fileName.size() - 4);

    Database db;
    QString haslo;
    // Wiped at the end unless the caller took it (`password`, wiped there).
    const TekstWytrzyjNaKoncu wytrzyj(haslo);
    SekretGuard sekret;
    // The first attempt uses an empty password, so an unencrypted file opens without a question.
    // Only a wrong password leads to another round; an empty answer or a different error ends the
    // check.
    for (;;) {
        try {
            db.open(path, opcjeCheck(haslo));
            break;
        } catch (const DbError &e) {
            if (e.number() == err::WrongPassword) {
                haslo = ask.hasloBazy(nazwa).tekst();
                // Registered before the next attempt, so that a report of a failing open already
                // leaves this password out.
                sekret.ustaw(haslo);
                QCoreApplication::processEvents();
                if (haslo.isEmpty())
                    return false;
                continue;
            }
            if (e.number() == err::Exclusive) {
                ask.komunikat(MessageBox::Warning, ProgramTytul(),
                              QStringLiteral("Baza: %1 została otwarta w trybie wyłączności przez innego "
                                             "użytkownika. W tej sesji baza nie zostanie dołączona do listy "
                                             "podręcznej. Możesz otworzyć bazę później wybierając z menu Baza "
                                             "polecenie Otwórz.").arg(fileName));
                return false;
            }
            if (e.number() == err::InvalidArgument) {
                ask.komunikat(MessageBox::Warning, ProgramTytul(),
                              QStringLiteral("Błąd otwarcia bazy danych: %1 - sprawdź czy hasło zostało "
                                             "wprowadzone poprawnie. W tej sesji baza nie zostanie dołączona "
                                             "do listy podręcznej. Możesz otworzyć bazę później wybierając z "
                                             "menu Baza polecenie Otwórz lub uruchamiając program ponownie.")
                                  .arg(fileName));
                return false;
            }
            if (e.number() == err::Corrupt) {
                // The first read is of the structure's own pages.
                ask.komunikat(MessageBox::Warning, kTytulOtwarcia, uszkodzonaStruktura(path));
                return false;
            }
            ErrorReport(QStringLiteral("BaseCheck"));
            return false;
        } catch (...) {
            ErrorReport(QStringLiteral("BaseCheck"));
            return false;
        }
    }

    // The suite's structure: both tables must be readable.
    const auto probe = [&](const QString &table, const QString &ending) {
        // Returns false after telling the user why the table cannot be read; exceptions other than
        // DbError pass on to the try around the two calls.
        try {
            db.snapshot(QStringLiteral("SELECT * FROM ") + table);
            return true;
        } catch (const DbError &e) {
            // The order of the tests matters: a lock and the engine's own damage codes are
            // recognised by number, and only an error that remains unexplained costs the check of
            // the pages in uszkodzony. If that finds nothing wrong, the table is taken to be
            // missing.
            if (e.number() == err::TableLocked)
                ask.komunikat(MessageBox::Information, kTytulOtwarcia,
                              QStringLiteral("Baza: %1 lub tabela została otwarta w trybie wyłączności przez "
                                             "innego użytkownika. Program nie może zidentyfikować struktury "
                                             "bazy. %2").arg(QDir::toNativeSeparators(db.path()), ending));
            else if (e.number() == err::Corrupt || e.number() == err::NotDatabase || uszkodzony(db))
                ask.komunikat(MessageBox::Warning, kTytulOtwarcia, uszkodzonaStruktura(db.path()));
            else
                ask.komunikat(MessageBox::Warning, kTytulOtwarcia,
                              QStringLiteral("Baza: %1 nie posiada struktury danych dla programu: %2. Baza nie "
                                             "może zostać otwarta. Program może otworzyć tylko bazy utworzone "
                                             "przez program Bazomir.")
                                  .arg(QDir::toNativeSeparators(db.path()), ProgramTytul()));
            return false;
        }
    };
    try {
        // The second table is probed only when the first could be read, so the user gets at most
        // one message.
        if (!probe(QStringLiteral("dbprg"), QStringLiteral("Baza nie może zostac otwarta."))
            || !probe(QStringLiteral("dboso"), QStringLiteral("Baza nie zostanie dołączona do listy podręcznej.")))
            return false;
    } catch (...) {
        ErrorReport(QStringLiteral("BaseCheck"));
        return false;
    }

    try {
        // From here on the result only ever changes from true to false, so one failed step is
        // enough to refuse the database.
        bool result = true;
        RecordSet pe = wierszProgramu(db);
        if (pe.isEmpty()) {
            if (showNoProgram)
                ask.komunikat(MessageBox::Warning, kTytulOtwarcia,
                              QStringLiteral("Baza: %1 nie posiada struktury danych programu: %2. Baza nie może "
                                             "zostać otwarta. Jeżeli chcesz dodać bazę do podręcznej listy baz "
                                             "użyj polecenia Podręczna lista baz z menu Baza.")
                                  .arg(QDir::toNativeSeparators(db.path()), ProgramTytul()));
            // A full check refuses a database without the program's row. Otherwise it is accepted
            // at this point, with its password but without a login, and `readOnly` stays false.
            if (fullCheck)
                return false;
            password = haslo;
            return true;
        }

        // Without `fullCheck` an older structure is neither asked about nor refused.
        if (fullCheck && starszy(db, pe)) {
            const int verMajor = int(pe.integer(QStringLiteral("VerMajor")));
            const int verMinor = int(pe.integer(QStringLiteral("VerMinor")));
            // The structure's version, or only the order its indexes were
            // built in: the question says which.
            const QString pytanie = StrukturaStarsza(verMajor, verMinor)
                ? QStringLiteral("Baza: %1 posiada strukturę danych w wersji: %2.%3. Wymagana jest struktura "
                                 "bazy w wersji: %4.%5. Chcesz aktualizować strukture bazy teraz?")
                      .arg(fileName)
                      .arg(verMajor)
                      .arg(verMinor)
                      .arg(pelikor::kVersionMajor)
                      .arg(pelikor::kVersionMinor)
                : QStringLiteral("Baza: %1 posiada strukturę danych w wymaganej wersji: %2.%3, ale jej indeksy "
                                 "zostały zbudowane według dawnego porządku sortowania tekstów i muszą zostać "
                                 "przebudowane przez program Bazomir. Chcesz aktualizować strukturę bazy teraz?")
                      .arg(fileName)
                      .arg(verMajor)
                      .arg(verMinor);
            if (!ask.pytanie(MessageBox::Warning, QStringLiteral("Błąd weryfikacji struktury bazy"), pytanie, true)) {
                result = false;
            } else if (updateAfter) {
                // Not in this file: the caller updates the file it makes of it.
                *updateAfter = true;
            } else {
                const QString dbPath = db.path();
                // Closed so that the wizard, a separate process, does not have to work on a file
                // held open here.
                db.close();
                if (!BaseStructUpdate(dbPath, fileName, haslo, ask))
                    result = false;
                // Reopened even when the update failed, because the login and the flag below still
                // read from this connection.
                db.open(dbPath, opcje(haslo));
                // The row read earlier still holds the version from before the update, so it has
                // to be read again.
                pe = wierszProgramu(db);
                // An "Ok" from the wizard is not enough: the version and the index order are
                // compared again, and a database that is still older is refused.
                if (result && !pe.isEmpty() && starszy(db, pe)) {
                    ask.komunikat(MessageBox::Critical, ProgramTytul(),
                                  QStringLiteral("Struktura bazy: %1  nie została zaktualizowana. Sprawdź wersję "
                                                 "pliku: %2.stb").arg(fileName, ProgramTytul()));
                    result = false;
                }
            }
        }

        // The id comes from the program's registry key, empty when none is stored, and goes
        // through BaseLogin before it is handed to the caller.
        QString id = RegRead(programKlucz(), QStringLiteral("Uzytkownik"), QString());
        if (!BaseLogin(db, id, closeWindows, ask))
            result = false;
        if (result) {
            userId = id;
            // The archive flag that cannot be read opens the database read-only.
            try {
                // The checked read is needed: BaseParRead would turn a database error into the
                // empty text, which is not "1", and an archived database would open for writing. A
                // missing flag is inserted as "0" unless this connection is read-only.
                readOnly = BaseParReadChecked(db, QStringLiteral("BaseReadOnly"), QStringLiteral("0"), true)
                    == QLatin1String("1");
            } catch (...) {
                ErrorLog(QStringLiteral("BaseCheck:BaseReadOnly"));
                readOnly = true;
                // The flag is written when the file lacks it: a folder or
                // disk that takes no writes is said as such.
                std::optional<DbError> zapis;
                // The exception is thrown again to keep its text, but only for the two errors that
                // mean the place takes no writes; for others `zapis` stays empty.
                try {
                    throw;
                } catch (const DbError &e) {
                    if (e.number() == err::ReadOnlyDatabase || e.number() == err::CannotOpen)
                        zapis = e;
                } catch (...) {
                }
                // Picks one of three messages: no writing possible, a damaged file, or another
                // cause. uszkodzenie() works here because the inner handlers have ended and the
                // failed read is again the exception being handled. The check still succeeds in
                // each case, with `readOnly` set.
                ask.komunikat(MessageBox::Warning, ProgramTytul(),
                              zapis && !uszkodzenie()
                                  ? zapis->message() + QStringLiteral(" Baza %1 zostanie otwarta tylko do odczytu.")
                                                           .arg(fileName)
                                  : uszkodzenie()
                                  ? QStringLiteral("Plik bazy danych %1 jest uszkodzony: nie można odczytać ustawień "
                                                   "dostępu do bazy. Baza zostanie otwarta tylko do odczytu. Napraw "
                                                   "bazę (menu Baza, polecenie Napraw) albo odtwórz ją z kopii "
                                                   "zapasowej (menu Baza, polecenie Otwórz kopię).")
                                        .arg(fileName)
                                  : QStringLiteral("Nie można odczytać ustawień dostępu do bazy %1. Baza zostanie "
                                                   "otwarta tylko do odczytu.")
                                        .arg(fileName));
            }
            password = haslo;
        }
        return result;
    } catch (...) {
        ErrorReport(QStringLiteral("BaseCheck"));
        // An exception may come after the flag was set, and a refused database must not leave it
        // behind.
        readOnly = false;
        return false;
    }
}

bool BaseCheck(const QString &path, QString &password, bool &readOnly, QString &userId,
               bool closeWindows, bool showNoProgram, bool fullCheck)
{
    // Puts the questions through RozmowaOkna() and leaves `updateAfter` at its default.
    return BaseCheck(path, password, readOnly, userId, closeWindows, showNoProgram, fullCheck, RozmowaOkna());
}

QString KomunikatBrakBazomiraAktualizacja()
{
    return QStringLiteral("Nie można zlokalizować programu Bazomir (bazomir). Plik ten powinien znajdować się w "
                          "katalogu programów pakietu ZNK: ")
        + QDir::toNativeSeparators(FolderPakiet);
}

QString KomunikatBrakBazomira()
{
    return QStringLiteral("Nie można zlokalizować pliku: bazomir, plik ten powinien znajdować się w katalogu "
                          "programów pakietu ZNK: ")
        + QDir::toNativeSeparators(FolderPakiet);
}

// Looks in the environment variable first, then in the suite's folder, then in the program's own;
// the first executable file wins, and the empty text means none was found. A variable that names
// no executable file is passed over and the search goes on.
QString BazomirSciezka()
{
    const auto wykonywalny = [](const QString &file) {
        const QFileInfo info(file);
        // Both tests are needed, since a directory can carry the executable permission as well.
        return info.isFile() && info.isExecutable();
    };
    const QString env = qEnvironmentVariable("PELIKOR_BAZOMIR");
    if (!env.isEmpty() && wykonywalny(env))
        return env;
    for (const QString &folder : {FolderPakiet, ProgramFolder()}) {
        // QDir takes an empty path for the current directory, so an unset folder would make the
        // search depend on where the program was started.
        if (folder.isEmpty())
            continue;
        const QString file = QDir(folder).filePath(QStringLiteral("bazomir"));
        if (wykonywalny(file))
            return file;
    }
    return QString();
}

// The caller must have closed the database. True only when the wizard answered "Ok" within the
// limit; false after a timeout does not mean that the file is at rest, since the wizard may still
// be working on it.
bool BaseStructUpdate(const QString &path, const QString &fileName, const QString &password, Rozmowa &ask)
{
    // Declared outside the try so that the error report can name the wizard's process; 0 there
    // means that it had not started yet.
    qint64 pid = 0;
    OknoGlowne &okno = OknoGlowneGet();
    try {
        const QString wizard = BazomirSciezka();
        if (wizard.isEmpty()) {
            ask.komunikat(MessageBox::Information, ProgramTytul(), KomunikatBrakBazomiraAktualizacja());
            return false;
        }
        const QString opis = QStringLiteral("Aktualizacja struktury bazy: %1").arg(fileName);
        okno.statusText(opis + QStringLiteral("..."));
        Klepsydra klepsydra;
        // An answer left by an earlier run must not count.
        RegWrite(kKluczBazomir, kStatus, QStringLiteral("?"));

        // The wizard runs on its own after the wait when it has not answered
        // by then; it is not stopped.
        QProcess *process = platform::ProcesSamodzielny(wizard, {QStringLiteral("A|") + path});
        // Events run during the wait and may destroy the process object; the guard then reads as
        // null, where the plain pointer would dangle.
        QPointer<QProcess> guard(process);
        process->start();
        // Waits up to ten seconds for the start. A failure here shows no message of its own, only
        // the false result.
        if (!process->waitForStarted(10000)) {
            klepsydra.zwolnij();
            okno.statusText(QString());
            return false;
        }
        pid = process->processId();
        // An encrypted database: the wizard reads its password as one line
        // of its standard input, never from the command line.
        if (!password.isEmpty())
            process->write(password.toUtf8() + '\n');
        // The channel closes once the pending data is written, so the wizard meets the end of its
        // input after the password line, or at once when there is no password.
        process->closeWriteChannel();

        // The wizard changes the database meanwhile: the wait is long work
        // that cannot be stopped, and the user's input is dropped.
        const QString czeka = opis + QStringLiteral(" (program Bazomir)...");
        // May be null, which is why the loop tests it before reporting progress.
        std::unique_ptr<PracaBezPrzerwy> praca = okno.pracaBezPrzerwy(czeka);
        QString answer;
        QElapsedTimer clock;
        clock.start();
        // Each round reads the answer before it looks at the clock, so an answer that arrives in
        // the last pause still counts. The "?" written above, or an empty value, keeps the wait
        // going in pauses of about 50 ms.
        for (;;) {
            answer = RegRead(kKluczBazomir, kStatus, QString());
            if (answer == QLatin1String("Ok") || answer == QLatin1String("Error"))
                break;
            if (clock.elapsed() >= BaseStructUpdateLimitMs)
                break;
            // A wizard that has ended gives no answer any more: its last
            // word was read above.
            if (!guard || guard->state() == QProcess::NotRunning) {
                // The wizard may have written its answer and ended between the read at the top of
                // the round and the state test; once it is known to have ended, one more read gets
                // its final word.
                answer = RegRead(kKluczBazomir, kStatus, QString());
                break;
            }
            if (praca)
                praca->krok(clock.elapsed(), BaseStructUpdateLimitMs, czeka);
            czekaj(50);
        }
        // Ended before the message below, which needs the input that this work drops.
        praca.reset();

        // Everything but the exact "Ok" is a failure: "Error", the "?" left by a timeout, or an
        // empty value.
        const bool ok = answer == QLatin1String("Ok");
        if (!ok) {
            klepsydra.zwolnij();
            ask.komunikat(MessageBox::Critical, ProgramTytul(),
                          QStringLiteral("Aktualizacja bazy: %1 nie powiodła się. Aby sprawdzić przyczynę błędu "
                                         "uruchom program Bazomir, wybierz opcję: Aktualizuj, napraw bazę.")
                              .arg(fileName));
        }
        okno.statusText(QString());
        return ok;
    } catch (...) {
        okno.statusText(QString());
        ErrorReport(QStringLiteral("BaseStructUpdate:") + QString::number(pid));
        return false;
    }
}

bool BaseHasPrg(Database &db, const QString &code)
{
    try {
        // SQLite matches column names without regard to case, so Indprg here is the same column as
        // indprg in wierszProgramu.
        return !db.snapshot(QStringLiteral("SELECT * FROM dbprg WHERE Indprg = ? "), {code}).isEmpty();
    } catch (...) {
        // A table that cannot be read hides no program: the sibling
        // programs' commands stay offered.
        ErrorLog(QStringLiteral("BaseHasPrg"));
        return true;
    }
}

} // namespace core
