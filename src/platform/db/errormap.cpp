// The error map: engine result codes turned into the program's database
// error numbers and Polish messages.

#include "platform/db/errormap.h"
#include "platform/db/database.h"

#include <sqlite3.h>

#include <cerrno>
#include <optional>
#include <sys/statvfs.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform::db {

namespace {

// The SQL with its last ORDER BY clause (and whatever follows it) cut off;
// a null string when there is none.
QString withoutLastOrderBy(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("\\bORDER\\s+BY\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    qsizetype last = -1;
    auto it = re.globalMatch(sql);
    while (it.hasNext())
        last = it.next().capturedStart();
    if (last < 0)
        return {};
    return sql.left(last);
}

bool preparesFine(sqlite3 *db, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()) + 1, &stmt, nullptr);
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK;
}

// The text of a constraint message after its colon ("NOT NULL constraint
// failed: swgko.nazwa" -> "swgko.nazwa").
QString constraintSubject(const QString &detail)
{
    const qsizetype colon = detail.indexOf(u':');
    return colon < 0 ? QString() : detail.mid(colon + 1).trimmed();
}

// The faults of the machine under a database file, told by what the
// system said rather than by the engine's English: a file system mounted
// read-only, an input/output error of the disk or the network, a file that
// vanished (deleted, moved, its share or disk gone). Nothing when the
// failure is none of these.
std::optional<DbError> systemFault(sqlite3 *db, int primary, int ext, const QString &detail, bool readOnlyConnection)
{
    const char *name = db ? sqlite3_db_filename(db, "main") : nullptr;
    const QString path = name && *name ? QString::fromUtf8(name) : QString();
    if (path.isEmpty())
        return std::nullopt;
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    int e = 0;
    if (primary == SQLITE_IOERR || primary == SQLITE_ERROR) {
        e = sqlite3_system_errno(db);
        if (e == 0)
            sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &e);
    }
    if (e == EROFS || (!readOnlyConnection && onReadOnlyDisk(path)))
        return readOnlyDisk(path, detail, ext);
    const bool io = primary == SQLITE_IOERR;
    // A file moved away under the connection: gone from its name.
    const bool gone = !QFileInfo::exists(path) && (io || ext == SQLITE_READONLY_DBMOVED);
    if (gone || (io && (e == ENOENT || e == ESTALE || e == ENODEV || e == ENXIO)))
        return DbError(err::FileNotFound,
                       QStringLiteral("Plik bazy danych %1 zniknął w czasie pracy (został usunięty, przeniesiony "
                                      "albo dysk lub udział sieciowy został odłączony). Ostatnia zmiana nie została "
                                      "zapisana. Przywróć plik lub połączenie, a potem otwórz bazę ponownie.")
                           .arg(QDir::toNativeSeparators(path)),
                       detail, ext);
    if (io && (e == EIO || e == 0))
        return DbError(err::General,
                       QStringLiteral("Błąd wejścia-wyjścia dysku z bazą danych (folder %1): dysk lub połączenie "
                                      "sieciowe zawiodło. Ostatnia zmiana nie została zapisana. Sprawdź dysk lub "
                                      "połączenie, a potem otwórz bazę ponownie.")
                           .arg(folder),
                       detail, ext);
    return std::nullopt;
}

} // namespace

bool onReadOnlyDisk(const QString &path)
{
    struct statvfs vfs {};
    return ::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &vfs) == 0
        && (vfs.f_flag & ST_RDONLY);
}

DbError readOnlyDisk(const QString &path, const QString &detail, int ext, int number)
{
    return DbError(number,
                   QStringLiteral("Dysk lub udział z bazą danych (folder %1) jest dostępny tylko do odczytu, więc "
                                  "zmian nie można zapisać; nic nie zostało zapisane. Skopiuj bazę na dysk z "
                                  "prawem zapisu albo poproś administratora o udostępnienie dysku do zapisu.")
                       .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())),
                   detail, ext);
}

// Statements whose first word says they only read. BEGIN and COMMIT count as
// writes: a transaction here is always taken for writing.
bool looksLikeWrite(const QString &sql)
{
    const QStringView s = QStringView(sql).trimmed();
    for (const char *word : {"SELECT", "WITH", "PRAGMA", "EXPLAIN", "VALUES"}) {
        const QLatin1StringView w(word);
        if (s.startsWith(w, Qt::CaseInsensitive)
            && (s.size() == w.size() || !s[w.size()].isLetterOrNumber()))
            return false;
    }
    return true;
}

// Maps an engine error onto the program's database error numbers (err). `write` tells a busy
// write from a busy read.
DbError mapError(int rc, int ext, const QString &detail, bool write, bool readOnlyConnection,
                 const QString &field)
{
    switch (rc & 0xFF) {
    case SQLITE_CONSTRAINT:
        switch (ext) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return DbError(err::DuplicateKey,
                           QStringLiteral("Zmiany nie zostały zapisane, ponieważ powstałyby powtórzone "
                                          "wartości w indeksie lub kluczu podstawowym. Zmień dane "
                                          "w polach z powtórzonymi wartościami i spróbuj ponownie."),
                           detail, ext);
        case SQLITE_CONSTRAINT_NOTNULL:
            return DbError(err::FieldRequired,
                           QStringLiteral("Pole „%1” wymaga podania wartości. Wprowadź wartość "
                                          "w tym polu.")
                               .arg(field.isEmpty() ? constraintSubject(detail) : field),
                           detail, ext);
        case SQLITE_CONSTRAINT_CHECK:
            if (!field.isEmpty())
                return DbError(err::ValidationRule,
                               QStringLiteral("Wprowadzona wartość jest niedozwolona dla pola „%1”. "
                                              "Popraw wartość i spróbuj ponownie.")
                                   .arg(field),
                               detail, ext);
            return DbError(err::ValidationRule,
                           QStringLiteral("Wprowadzona wartość jest niedozwolona dla tego pola "
                                          "(reguła: %1). Popraw wartość i spróbuj ponownie.")
                               .arg(constraintSubject(detail)),
                           detail, ext);
        default:
            break;
        }
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        if (write)
            return DbError(err::CouldNotUpdate,
                           QStringLiteral("Nie można zapisać zmian: dane są w tej chwili zablokowane "
                                          "przez innego użytkownika. Spróbuj ponownie za chwilę."),
                           detail, ext);
        return DbError(err::TableLocked,
                       QStringLiteral("Tabela jest w tej chwili zablokowana przez innego "
                                      "użytkownika. Spróbuj ponownie za chwilę."),
                       detail, ext);
    case SQLITE_READONLY:
        // The file was replaced under this connection (another user compacted
        // the database or changed its password): what it still sees is the
        // old, unlinked file.
        if (ext == SQLITE_READONLY_DBMOVED)
            return DbError(err::General,
                           QStringLiteral("Plik bazy danych został w międzyczasie zastąpiony przez "
                                          "innego użytkownika (zagęszczenie bazy albo zmiana hasła). "
                                          "Zmiany nie zostały zapisane. Zamknij bazę i otwórz ją "
                                          "ponownie."),
                           detail, ext);
        // A hot journal another user's killed transaction left: only a
        // connection that may write plays it back.
        if (ext == SQLITE_READONLY_ROLLBACK)
            return DbError(err::ReadOnlyDatabase,
                           QStringLiteral("Nie można odczytać danych: obok bazy danych leży dziennik niedokończonej "
                                          "zmiany (przerwanej np. awarią), z którego bazę trzeba najpierw przywrócić, "
                                          "a to połączenie może ją tylko odczytywać. Zamknij bazę i otwórz ją "
                                          "ponownie do zapisu."),
                           detail, ext);
        if (ext == SQLITE_READONLY_DIRECTORY)
            return DbError(err::ReadOnlyDatabase,
                           QStringLiteral("Nie można zmienić danych: w folderze bazy danych nie masz prawa zapisu, "
                                          "a program zapisuje w nim obok bazy dziennik zmian. Poproś administratora "
                                          "o prawo zapisu w tym folderze."),
                           detail, ext);
        if (ext == SQLITE_READONLY_RECOVERY || ext == SQLITE_READONLY_CANTLOCK || ext == SQLITE_READONLY_CANTINIT)
            return DbError(err::ReadOnlyDatabase,
                           QStringLiteral("Nie można odczytać danych: baza jest zapisana w trybie WAL, a pliku pamięci "
                                          "wspólnej („-shm”) obok niej nie można utworzyć ani zablokować."),
                           detail, ext);
        return DbError(err::ReadOnlyDatabase,
                       readOnlyConnection
                           ? QStringLiteral("Nie można zmienić danych: baza danych jest otwarta "
                                            "tylko do odczytu.")
                           : QStringLiteral("Nie można zmienić danych: plik bazy danych jest "
                                            "tylko do odczytu. Sprawdź uprawnienia do pliku."),
                       detail, ext);
    case SQLITE_FULL:
        return DbError(err::DiskFull,
                       QStringLiteral("Za mało miejsca na dysku. Zwolnij miejsce na dysku, na "
                                      "którym leży baza danych, i spróbuj ponownie."),
                       detail, ext);
    case SQLITE_CORRUPT:
        return DbError(err::Corrupt,
                       QStringLiteral("Plik bazy danych jest uszkodzony. Napraw bazę danych "
                                      "albo odtwórz ją z kopii zapasowej."),
                       detail, ext);
    case SQLITE_NOTADB:
        return DbError(err::NotDatabase,
                       QStringLiteral("Plik nie jest bazą danych albo jest uszkodzony."), detail,
                       ext);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return DbError(err::CannotOpen,
                       QStringLiteral("Nie można otworzyć pliku bazy danych ani pliku pomocniczego "
                                      "w jego folderze. Sprawdź uprawnienia do pliku i folderu."),
                       detail, ext);
    case SQLITE_RANGE:
        return DbError(err::InvalidArgument,
                       QStringLiteral("Nieprawidłowy argument polecenia bazy danych."), detail, ext);
    case SQLITE_ERROR:
        if (detail.contains(QLatin1StringView("syntax error"))
            || detail.startsWith(QLatin1StringView("unrecognized token"))
            || detail.contains(QLatin1StringView("incomplete input")))
            return DbError(err::SyntaxError,
                           QStringLiteral("Błąd składni w wyrażeniu zapytania."), detail, ext);
        break;
    default:
        break;
    }
    return DbError(err::General, QStringLiteral("Błąd bazy danych: %1").arg(detail), detail, ext);
}

DbError notOpen()
{
    return DbError(err::General, QStringLiteral("Baza danych nie jest otwarta."));
}

void Database::raise(int rc, const QString &sql) const
{
    raise(rc, sql, sql.isEmpty() ? true : looksLikeWrite(sql));
}

void Database::raise(int rc, const QString &sql, bool write) const
{
    throw makeError(rc, sql, write);
}

DbError Database::makeError(int rc, const QString &sql, bool write) const
{
    int ext = m_db ? sqlite3_extended_errcode(m_db) : rc;
    if ((ext & 0xFF) != (rc & 0xFF))
        ext = rc;
    const QString detail = m_db && (sqlite3_errcode(m_db) & 0xFF) == (rc & 0xFF)
        ? QString::fromUtf8(sqlite3_errmsg(m_db))
        : QString::fromUtf8(sqlite3_errstr(rc));
    // A log put beside the file since it was opened, which the engine found
    // as a read began, refused by name.
    if ((rc & 0xFF) == SQLITE_CANTOPEN)
        if (std::optional<DbError> refused = neighbourRefusedBeside(m_path))
            return *refused;
    // A saved sort order that no longer fits the table (a renamed column, a
    // damaged setting): the statement fails only because of its ORDER BY.
    if ((rc & 0xFF) == SQLITE_ERROR && m_db && !sql.isEmpty()) {
        const QString cut = withoutLastOrderBy(sql);
        if (!cut.isNull() && !preparesFine(m_db, sql) && preparesFine(m_db, cut))
            return DbError(err::OrderBySyntax,
                           QStringLiteral("Błąd składni w klauzuli ORDER BY. Zapisany porządek "
                                          "sortowania jest nieprawidłowy; przywróć porządek "
                                          "domyślny."),
                           detail, ext);
    }
    // A write refused by the file system for want of room (a full disk, a
    // quota or a file size limit) is a full disk to the user, whichever way
    // SQLite reported it: as an I/O error, or as the text of an error inside
    // a statement that runs others (VACUUM INTO).
    const int primary = rc & 0xFF;
    const bool ioText = primary == SQLITE_ERROR && detail.contains(QLatin1StringView("disk I/O error"));
    if (primary == SQLITE_ERROR && detail.contains(QLatin1StringView("database or disk is full")))
        return mapError(SQLITE_FULL, SQLITE_FULL, detail, write, m_readOnly);
    if ((primary == SQLITE_IOERR || ioText) && m_db) {
        int e = sqlite3_system_errno(m_db);
        // A write that failed as a transaction was committed leaves no
        // system error with the connection; the main file keeps its own.
        if (e == 0)
            sqlite3_file_control(m_db, "main", SQLITE_FCNTL_LAST_ERRNO, &e);
        if (e == ENOSPC || e == EFBIG || e == EDQUOT)
            return mapError(SQLITE_FULL, SQLITE_FULL, detail, write, m_readOnly);
    }
    // A read-only file system, a vanished file or a disk's I/O error, as
    // the system tells it; the engine's own words stay in the details.
    if (m_db && (primary == SQLITE_IOERR || ioText || primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN)
        && ext != SQLITE_READONLY_ROLLBACK && ext != SQLITE_READONLY_RECOVERY && ext != SQLITE_READONLY_CANTLOCK
        && ext != SQLITE_READONLY_CANTINIT) {
        if (std::optional<DbError> fault = systemFault(m_db, ioText ? SQLITE_IOERR : primary, ext, detail, m_readOnly))
            return *fault;
    }
    if (ext == SQLITE_CONSTRAINT_NOTNULL || ext == SQLITE_CONSTRAINT_CHECK)
        return mapError(rc, ext, detail, write, m_readOnly, fieldCaption(constraintSubject(detail)));
    return mapError(rc, ext, detail, write, m_readOnly);
}

QString Database::fieldCaption(const QString &subject) const
{
    // "table.column": the column of a NOT NULL failure, or a rule the wizard
    // named after its column. Anything else (an unnamed rule of an older
    // database) is not a field.
    static const QRegularExpression field(QStringLiteral("^(\\w+)\\.(\\w+)$"));
    const QRegularExpressionMatch m = field.match(subject);
    if (!m.hasMatch() || !m_db)
        return QString();
    // The label dbkol gives the field, read directly: this runs while an
    // error is being reported and must not throw.
    QString label;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db,
                           "SELECT Opis FROM dbkol WHERE Tabela = ?1 COLLATE NOCASE "
                           "AND Kolumna = ?2 COLLATE NOCASE",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        const QByteArray table = m.captured(1).toUtf8(), column = m.captured(2).toUtf8();
        sqlite3_bind_text(stmt, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, column.constData(), int(column.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_TEXT)
            label = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                                      sqlite3_column_bytes(stmt, 0)).trimmed();
    }
    sqlite3_finalize(stmt);
    return label.isEmpty() ? subject : label;
}

} // namespace platform::db
