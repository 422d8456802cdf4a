#include "platform/db/database.h"
#include "platform/db/pagememory.h"

#include "platform/db/functions.h"
#include "platform/db/uselock.h"
#include "platform/values/dates.h"
#include "platform/values/money.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTime>
#include <QVarLengthArray>

#include <limits>
#include <optional>
#include <thread>

#include <unistd.h>

namespace platform::db {

namespace {

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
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

// True for a statement that begins or ends a transaction (BEGIN, COMMIT,
// END, ROLLBACK), whatever blanks and comments come before its first word.
bool isTransactionControl(const QString &sql)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && sql[i].isSpace())
            ++i;
        if (sql.mid(i, 2) == QLatin1StringView("--")) {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (sql.mid(i, 2) == QLatin1StringView("/*")) {
            const qsizetype end = sql.indexOf(QLatin1StringView("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && sql[j].isLetter())
        ++j;
    const QStringView word = QStringView(sql).mid(i, j - i);
    for (const char *keyword : {"BEGIN", "COMMIT", "END", "ROLLBACK"})
        if (word.compare(QLatin1StringView(keyword), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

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

// Maps an engine error onto the program's database error numbers (err). `write` tells a busy
// write from a busy read.
DbError mapError(int rc, int ext, const QString &detail, bool write, bool readOnlyConnection,
                 const QString &field = QString())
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

DbError noCurrentRecord()
{
    return DbError(err::NoCurrentRecord, QStringLiteral("Brak bieżącego rekordu."));
}

DbError unknownField(const QString &name)
{
    return DbError(err::InvalidArgument,
                   QStringLiteral("Nie znaleziono pola „%1” w zestawie rekordów.").arg(name));
}

DbError notOpen()
{
    return DbError(err::General, QStringLiteral("Baza danych nie jest otwarta."));
}

QHash<QString, int> indexColumns(const QStringList &names)
{
    QHash<QString, int> index;
    for (int i = 0; i < names.size(); ++i) {
        const QString key = names[i].toCaseFolded();
        if (!index.contains(key))
            index.insert(key, i);
    }
    return index;
}

// UTF-16 to UTF-8 into `out` (room for 3 bytes per unit); a lone surrogate
// becomes U+FFFD. Written out by hand: this runs for every text parameter of
// every row, and a QStringEncoder costs more to set up than the encoding.
char *encodeUtf8(QStringView text, char *out)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            *out++ = char(c);
            continue;
        }
        if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
                *out++ = char(0xF0 | (c >> 18));
                *out++ = char(0x80 | ((c >> 12) & 0x3F));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
                *out++ = char(0x80 | (c & 0x3F));
                continue;
            }
            c = 0xFFFD;
        }
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

void bindTextValue(sqlite3_stmt *stmt, int index, QStringView text, int &rc)
{
    // Encoded on the stack; SQLite copies it (SQLITE_TRANSIENT).
    QVarLengthArray<char, 512> buf(text.size() * 3 + 1);
    char *end = encodeUtf8(text, buf.data());
    rc = sqlite3_bind_text(stmt, index, buf.constData(), int(end - buf.constData()), SQLITE_TRANSIENT);
}

void bindLatin1(sqlite3_stmt *stmt, int index, const QString &text, int &rc)
{
    const QByteArray bytes = text.toLatin1();
    rc = sqlite3_bind_text(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// How a file looks before SQLite opens it.
enum class FileKind { Missing, Empty, Plain, Encrypted };

// Whether the first page of a file that is not a plain database can be an
// encrypted one. An encrypted page is indistinguishable from random bytes
// and begins with a random salt; a salt of zeros, or a page that reads as
// text from start to end, is something else.
bool couldBeEncrypted(const QByteArray &firstPage)
{
    const QByteArray salt = firstPage.left(16);
    if (salt.count('\0') == salt.size())
        return false;
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder(firstPage);
    if (decoder.hasError())
        return true;
    for (const QChar c : text)
        if (!c.isPrint() && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f')
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// TableInfo
// ---------------------------------------------------------------------------

const FieldInfo *TableInfo::field(const QString &column) const
{
    for (const FieldInfo &f : fields)
        if (f.name.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Statement
// ---------------------------------------------------------------------------

Statement::Statement(Database *db, sqlite3_stmt *stmt, QString sql)
    : m_db(db), m_stmt(stmt), m_sql(std::move(sql)), m_control(isTransactionControl(m_sql))
{
}

Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_sql(std::move(other.m_sql)), m_control(other.m_control)
{
    other.m_db = nullptr;
    other.m_stmt = nullptr;
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_sql = std::move(other.m_sql);
        m_control = other.m_control;
        other.m_db = nullptr;
        other.m_stmt = nullptr;
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, const QVariant &value)
{
    if (!m_stmt)
        throw DbError(err::InvalidArgument, QStringLiteral("Polecenie nie jest przygotowane."));
    int rc = SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case QMetaType::Bool:
        rc = sqlite3_bind_int64(m_stmt, index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Unsigned numbers above the 64-bit signed range have no place in
        // the database; never store them wrapped into negative ones.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw DbError(err::InvalidArgument,
                          QStringLiteral("Liczba %1 przekracza zakres liczb całkowitych bazy danych "
                                         "(parametr %2).")
                              .arg(value.toULongLong())
                              .arg(index));
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case QMetaType::QString: {
        const QString *s = static_cast<const QString *>(value.constData());
        if (s->isNull())
            rc = sqlite3_bind_null(m_stmt, index);
        else
            bindTextValue(m_stmt, index, *s, rc);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray *b = static_cast<const QByteArray *>(value.constData());
        if (b->isNull())
            rc = sqlite3_bind_null(m_stmt, index);
        else
            rc = sqlite3_bind_blob(m_stmt, index, b->constData(), int(b->size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // Dates and moments are stored as ISO text (see platform/values/dates.h).
        const QString iso = value.typeId() == QMetaType::QDate ? platform::toIsoDate(value.toDate())
                                                               : platform::toIsoDateTime(value.toDateTime());
        if (iso.isEmpty())
            rc = sqlite3_bind_null(m_stmt, index);
        else
            bindLatin1(m_stmt, index, iso, rc);
        break;
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        if (!t.isValid())
            rc = sqlite3_bind_null(m_stmt, index);
        else
            bindLatin1(m_stmt, index, t.toString(QStringLiteral("HH:mm:ss")), rc);
        break;
    }
    default:
        if (value.typeId() == qMetaTypeId<platform::Money>()) {
            rc = sqlite3_bind_int64(m_stmt, index, value.value<platform::Money>().raw());
            break;
        }
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Nieobsługiwany typ wartości parametru %1 (%2).")
                          .arg(index)
                          .arg(QString::fromLatin1(value.typeName())),
                      m_sql);
    }
    if (rc != SQLITE_OK)
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Nie można przekazać wartości parametru %1 do polecenia.")
                          .arg(index),
                      QString::fromUtf8(sqlite3_errstr(rc)), rc);
}

void Statement::check(int rc, int index) const
{
    if (rc != SQLITE_OK)
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Nie można przekazać wartości parametru %1 do polecenia.")
                          .arg(index),
                      QString::fromUtf8(sqlite3_errstr(rc)), rc);
}

void Statement::bindInt(int index, qint64 value)
{
    check(m_stmt ? sqlite3_bind_int64(m_stmt, index, value) : SQLITE_MISUSE, index);
}

void Statement::bindText(int index, QStringView text)
{
    int rc = SQLITE_MISUSE;
    if (m_stmt) {
        if (text.isNull())
            rc = sqlite3_bind_null(m_stmt, index);
        else
            bindTextValue(m_stmt, index, text, rc);
    }
    check(rc, index);
}

void Statement::bindMoney(int index, const platform::Money &value)
{
    bindInt(index, value.raw());
}

void Statement::bindNull(int index)
{
    check(m_stmt ? sqlite3_bind_null(m_stmt, index) : SQLITE_MISUSE, index);
}

void Statement::bind(const QString &name, const QVariant &value)
{
    if (!m_stmt)
        throw DbError(err::InvalidArgument, QStringLiteral("Polecenie nie jest przygotowane."));
    QByteArray key = name.toUtf8();
    if (key.isEmpty() || !(key[0] == ':' || key[0] == '@' || key[0] == '$'))
        key.prepend(':');
    const int index = sqlite3_bind_parameter_index(m_stmt, key.constData());
    if (index == 0)
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Polecenie nie ma parametru „%1”.").arg(name), m_sql);
    bind(index, value);
}

void Statement::bindAll(const Params &params)
{
    if (!m_stmt)
        throw DbError(err::InvalidArgument, QStringLiteral("Polecenie nie jest przygotowane."));
    if (params.size() > sqlite3_bind_parameter_count(m_stmt))
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Polecenie ma %1 parametrów, a podano %2 wartości.")
                          .arg(sqlite3_bind_parameter_count(m_stmt))
                          .arg(params.size()),
                      m_sql);
    for (int i = 0; i < params.size(); ++i)
        bind(i + 1, params[i]);
}

void Statement::reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

bool Statement::step()
{
    if (!m_stmt)
        return false;
    if (m_db) {
        // The guard owns its transaction: a COMMIT or ROLLBACK run past it
        // would end it behind its back, and the rest of its work would be
        // committed piecemeal.
        if (m_control && m_db->m_txDepth > 0)
            throw DbError(err::InvalidArgument,
                          QStringLiteral("Transakcję otwartą w programie zatwierdza albo wycofuje tylko "
                                         "ona sama; polecenia BEGIN, COMMIT, END i ROLLBACK są wtedy "
                                         "niedozwolone."),
                          m_sql);
        m_db->ensureTransactionAlive();
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const bool write = !sqlite3_stmt_readonly(m_stmt) || isTransactionControl(m_sql);
    if (m_db && m_db->inTransaction() && sqlite3_get_autocommit(m_db->handle()))
        m_db->m_rollbackOnly = true;     // SQLite gave the transaction up
    DbError error = m_db ? m_db->makeError(rc, m_sql, write)
                         : DbError(err::General, QStringLiteral("Błąd bazy danych."), {}, rc);
    // Leave the statement ready to run again.
    sqlite3_reset(m_stmt);
    throw error;
}

void Statement::exec()
{
    while (step()) {
    }
}

int Statement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString Statement::columnName(int index) const
{
    if (index < 0 || index >= columnCount())
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Nie ma kolumny o numerze %1.").arg(index));
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}

void Statement::checkColumn(int index) const
{
    if (!m_stmt || index < 0 || index >= sqlite3_column_count(m_stmt))
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Nie ma kolumny o numerze %1.").arg(index));
}

Statement::Type Statement::type(int index) const
{
    checkColumn(index);
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

qint64 Statement::integer(int index) const
{
    checkColumn(index);
    return sqlite3_column_int64(m_stmt, index);
}

double Statement::real(int index) const
{
    checkColumn(index);
    return sqlite3_column_double(m_stmt, index);
}

QByteArrayView Statement::utf8(int index) const
{
    checkColumn(index);
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_stmt, index)) : QByteArrayView();
}

QVariant Statement::value(int index) const
{
    checkColumn(index);
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, index));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, index)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, index));
        const int size = sqlite3_column_bytes(m_stmt, index);
        return QVariant(size ? QByteArray(data, size) : QByteArray("", 0));
    }
    default:
        return QVariant();
    }
}

// ---------------------------------------------------------------------------
// RecordSet
// ---------------------------------------------------------------------------

RecordSet::RecordSet(QStringList columns, std::vector<QVariantList> rows)
    : m_columns(std::move(columns)), m_index(indexColumns(m_columns)), m_rows(std::move(rows))
{
}

void RecordSet::moveFirst()
{
    if (m_rows.empty())
        throw noCurrentRecord();
    m_pos = 0;
}

void RecordSet::moveLast()
{
    if (m_rows.empty())
        throw noCurrentRecord();
    m_pos = int(m_rows.size()) - 1;
}

void RecordSet::moveNext()
{
    if (eof())
        throw noCurrentRecord();
    ++m_pos;
}

void RecordSet::movePrevious()
{
    if (m_pos < 0 || m_rows.empty())
        throw noCurrentRecord();
    --m_pos;
}

void RecordSet::move(int position)
{
    if (position < 0 || position >= int(m_rows.size()))
        throw noCurrentRecord();
    m_pos = position;
}

int RecordSet::fieldIndex(const QString &name) const
{
    return m_index.value(name.toCaseFolded(), -1);
}

void RecordSet::requireCurrent() const
{
    if (m_pos < 0 || m_pos >= int(m_rows.size()))
        throw noCurrentRecord();
}

QVariant RecordSet::value(int index) const
{
    requireCurrent();
    if (index < 0 || index >= m_columns.size())
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Nie ma pola o numerze %1 w zestawie rekordów.").arg(index));
    return m_rows[size_t(m_pos)][index];
}

QVariant RecordSet::value(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw unknownField(name);
    return value(index);
}

bool RecordSet::isNull(const QString &name) const
{
    return value(name).isNull();
}

QString RecordSet::text(const QString &name) const
{
    const QVariant v = value(name);
    return v.isNull() ? QString(QLatin1StringView("")) : v.toString();
}

qint64 RecordSet::integer(const QString &name) const
{
    const QVariant v = value(name);
    return v.isNull() ? 0 : v.toLongLong();
}

// ---------------------------------------------------------------------------
// Cursor
// ---------------------------------------------------------------------------

Cursor::Cursor(Statement &&stmt) : m_stmt(std::move(stmt))
{
    QStringList names;
    for (int i = 0; i < m_stmt.columnCount(); ++i)
        names << m_stmt.columnName(i);
    m_index = indexColumns(names);
}

bool Cursor::next()
{
    m_onRow = false;
    if (m_atEnd)
        return false;   // SQLite would start the statement over
    m_onRow = m_stmt.step();
    m_atEnd = !m_onRow;
    return m_onRow;
}

int Cursor::fieldCount() const
{
    return m_stmt.columnCount();
}

QString Cursor::fieldName(int index) const
{
    return m_stmt.columnName(index);
}

int Cursor::fieldIndex(const QString &name) const
{
    return m_index.value(name.toCaseFolded(), -1);
}

void Cursor::requireRow() const
{
    if (!m_onRow)
        throw noCurrentRecord();
}

QVariant Cursor::value(int index) const
{
    requireRow();
    return m_stmt.value(index);
}

QVariant Cursor::value(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw unknownField(name);
    return value(index);
}

// ---------------------------------------------------------------------------
// Database
// ---------------------------------------------------------------------------

bool isCipherPageSize(int size)
{
    return size == kOldCipherPageSize || size == kNewCipherPageSize;
}

namespace {

struct KnownPageSizes {
    QMutex mutex;
    QHash<QString, int> sizes;   // absolute path -> page size
};

KnownPageSizes &knownPageSizes()
{
    static KnownPageSizes known;
    return known;
}

} // namespace

int knownCipherPageSize(const QString &path)
{
    KnownPageSizes &k = knownPageSizes();
    const QMutexLocker lock(&k.mutex);
    return k.sizes.value(QFileInfo(path).absoluteFilePath(), 0);
}

void rememberCipherPageSize(const QString &path, int size)
{
    KnownPageSizes &k = knownPageSizes();
    const QMutexLocker lock(&k.mutex);
    const QString key = QFileInfo(path).absoluteFilePath();
    if (isCipherPageSize(size))
        k.sizes.insert(key, size);
    else
        k.sizes.remove(key);
}

namespace {

quint64 nextOpenId()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

// Overwrites a secret's bytes before its memory goes back (the compiler
// may not drop the stores: they go through a volatile pointer).
void wipe(QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    volatile char *p = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        p[i] = 0;
}

void wipe(QString &text)
{
    if (text.isEmpty())
        return;
    volatile char16_t *p = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        p[i] = 0;
}

} // namespace

Database::Database() = default;

Database::~Database()
{
    close();
}

// Opening. SQLCipher answers SQLITE_NOTADB both for a wrong password and for
// a file that is no database at all, so the file is looked at first:
//  - its first 16 bytes are "SQLite format 3\0": a plain database. It opens
//    without a key even when a password was given: a database without a
//    password opens whatever password was typed.
//  - 0 bytes: not a database (unless the caller asked to create one; SQLite
//    then treats it as a new, empty database).
//  - a size that is not a multiple of 512: not a database (3343). Every
//    SQLite and SQLCipher file is a whole number of pages of 512 bytes or
//    more.
//  - otherwise the file may be encrypted; NOTADB from the first read then
//    means a wrong or missing password (3031).
void Database::open(const QString &path, const OpenOptions &options)
{
    close();
    const QFileInfo info(path);
    const QString shown = shownPath(path);

    FileKind kind = FileKind::Missing;
    if (info.exists()) {
        if (info.isDir())
            throw DbError(err::NotDatabase,
                          QStringLiteral("„%1” jest folderem, a nie plikiem bazy danych. Wskaż "
                                         "plik bazy danych (*.mdb).")
                              .arg(shown));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw DbError(err::CannotOpen,
                          QStringLiteral("Nie można otworzyć pliku „%1”: brak uprawnień do "
                                         "odczytu. Sprawdź uprawnienia do pliku.")
                              .arg(shown),
                          file.errorString());
        const QByteArray head = file.read(4096);
        const qint64 size = file.size();
        if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
            kind = FileKind::Plain;
        else if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
            // A Jet database file: the program cannot read that format.
            throw DbError(err::NotDatabase,
                          QStringLiteral("Plik „%1” jest bazą danych w dawnym formacie, którego "
                                         "program nie odczytuje. Program otwiera tylko bazy "
                                         "utworzone przez program Bazomir.")
                              .arg(shown));
        else if (size == 0)
            kind = FileKind::Empty;
        else if (size % 512 != 0 || !couldBeEncrypted(head))
            throw DbError(err::NotDatabase,
                          QStringLiteral("Plik „%1” nie jest bazą danych programu. Wskaż "
                                         "właściwy plik bazy danych (*.mdb).")
                              .arg(shown));
        else
            kind = FileKind::Encrypted;
    }
    if (kind == FileKind::Missing && (!options.create || options.readOnly))
        throw DbError(err::FileNotFound,
                      QStringLiteral("Nie można odnaleźć pliku bazy danych „%1”. Sprawdź, czy "
                                     "ścieżka jest poprawna i czy plik nie został przeniesiony "
                                     "lub usunięty.")
                          .arg(shown));
    if (kind == FileKind::Empty && (!options.create || options.readOnly))
        throw DbError(err::NotDatabase,
                      QStringLiteral("Plik „%1” jest pusty i nie jest bazą danych. Wskaż "
                                     "właściwy plik bazy danych (*.mdb).")
                          .arg(shown));

    const DbError readOnlyFile(err::CannotOpen,
                               QStringLiteral("Nie można otworzyć pliku „%1” do zapisu: plik jest "
                                              "tylko do odczytu lub nie masz do niego uprawnień. "
                                              "Zdejmij atrybut „tylko do odczytu” albo poproś "
                                              "administratora o prawo zapisu.")
                                   .arg(shown));
    if (!options.readOnly && kind != FileKind::Missing) {
        // The owner's write bit is checked too: as root, access() and SQLite
        // would happily write a file the user marked read-only.
        const QByteArray local = QFile::encodeName(path);
        if (!(info.permissions() & QFileDevice::WriteOwner) || ::access(local.constData(), W_OK) != 0)
            throw readOnlyFile;
    }

    int flags = options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (options.create && !options.readOnly)
        flags |= SQLITE_OPEN_CREATE;
    if (options.oneThreadAtATime)
        flags |= SQLITE_OPEN_NOMUTEX;
    const QByteArray utf8Path = path.toUtf8();

    // An encrypted file is read with the page size it was written with,
    // which the file does not tell: the size the caller knows (or this
    // process saw last) first, then 4 KB, then 1 KB. Each wrong guess costs
    // one key derivation. A length that is no multiple of 4 KB rules 4 KB
    // pages out. A new file is made with the size asked for.
    const bool encrypted = !options.password.isEmpty() && kind != FileKind::Plain;
    std::vector<int> pageSizes;
    if (encrypted) {
        const int asked = isCipherPageSize(options.cipherPageSize) ? options.cipherPageSize : 0;
        if (kind != FileKind::Encrypted) {
            pageSizes.push_back(asked ? asked : kNewCipherPageSize);
        } else {
            const qint64 length = info.size();
            for (const int size : {asked ? asked : knownCipherPageSize(path), kNewCipherPageSize,
                                   kOldCipherPageSize})
                if (isCipherPageSize(size) && length % size == 0
                    && std::find(pageSizes.begin(), pageSizes.end(), size) == pageSizes.end())
                    pageSizes.push_back(size);
        }
    }
    if (pageSizes.empty())
        pageSizes.push_back(0);   // plain, or no page size fits: the library's default

    sqlite3 *db = nullptr;
    struct Closer {
        sqlite3 *db;
        ~Closer() { if (db) sqlite3_close_v2(db); }
    } guard{nullptr};

    // The first read: a wrong password, a damaged file or another user's
    // exclusive lock show here, not at the first query of the program.
    auto probe = [&]() -> int {
        sqlite3_stmt *stmt = nullptr;
        int r = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr);
        if (r == SQLITE_OK) {
            r = sqlite3_step(stmt);
            if (r == SQLITE_ROW || r == SQLITE_DONE)
                r = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        return r;
    };
    auto openError = [&](int r) -> DbError {
        const QString detail = QString::fromUtf8(sqlite3_errmsg(db));
        const int ext = sqlite3_extended_errcode(db);
        switch (r & 0xFF) {
        case SQLITE_NOTADB:
            if (kind == FileKind::Encrypted)
                return DbError(err::WrongPassword,
                               options.password.isEmpty()
                                   ? QStringLiteral("Baza danych „%1” jest chroniona hasłem. "
                                                    "Podaj hasło bazy danych.")
                                         .arg(shown)
                                   : QStringLiteral("Nieprawidłowe hasło bazy danych „%1”. Wpisz "
                                                    "poprawne hasło.")
                                         .arg(shown),
                               detail, ext);
            return DbError(err::NotDatabase,
                           QStringLiteral("Plik „%1” nie jest bazą danych programu albo jest "
                                          "uszkodzony. Wskaż właściwy plik bazy danych (*.mdb).")
                               .arg(shown),
                           detail, ext);
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DbError(err::Exclusive,
                           QStringLiteral("Nie można użyć bazy danych „%1”: jest otwarta na "
                                          "wyłączność przez innego użytkownika. Poczekaj, aż ją "
                                          "zamknie, i spróbuj ponownie.")
                               .arg(shown),
                           detail, ext);
        case SQLITE_CORRUPT:
            return DbError(err::Corrupt,
                           QStringLiteral("Plik bazy danych „%1” jest uszkodzony. Napraw bazę "
                                          "danych albo odtwórz ją z kopii zapasowej.")
                               .arg(shown),
                           detail, ext);
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            return readOnlyFile;
        default:
            return mapError(r, ext, detail, false, options.readOnly);
        }
    };

    int rc = SQLITE_OK;
    int pageSize = 0;
    for (std::size_t attempt = 0;; ++attempt) {
        pageSize = pageSizes[attempt];
        db = nullptr;
        // Before the library's first use: database pages from the page
        // memory (pagememory.h).
        static const bool pageMemory = installPageMemory();
        Q_UNUSED(pageMemory);
        rc = sqlite3_open_v2(utf8Path.constData(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db))
                                      : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close_v2(db);
            if (kind == FileKind::Missing)
                throw DbError(err::FileNotFound,
                              QStringLiteral("Nie można utworzyć pliku bazy danych „%1”. Sprawdź, czy "
                                             "folder istnieje i czy masz w nim prawo zapisu.")
                                  .arg(shown),
                              detail, rc);
            throw DbError(err::CannotOpen,
                          QStringLiteral("Nie można otworzyć pliku bazy danych „%1”. Sprawdź "
                                         "uprawnienia do pliku i folderu.")
                              .arg(shown),
                          detail, rc);
        }
        guard.db = db;
        if (encrypted) {
            QByteArray key = options.password.toUtf8();
            sqlite3_key(db, key.constData(), int(key.size()));
            wipe(key);
            if (pageSize) {
                const QByteArray pragma = "PRAGMA cipher_page_size = " + QByteArray::number(pageSize);
                sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
            }
        }
        sqlite3_busy_timeout(db, std::max(0, options.busyTimeoutMs < 0 ? defaultBusyTimeoutMs() : options.busyTimeoutMs));
        registerFunctions(db, options.wildcardLike);
        rc = probe();
        if (rc == SQLITE_OK)
            break;
        if ((rc & 0xFF) == SQLITE_NOTADB && attempt + 1 < pageSizes.size()) {
            // Not this page size (or not this password): try the next size.
            sqlite3_close_v2(db);
            guard.db = nullptr;
            continue;
        }
        throw openError(rc);
    }

    {
        const QByteArray cache = "PRAGMA cache_size = -" + QByteArray::number(kPageCacheKiB);
        sqlite3_exec(db, cache.constData(), nullptr, nullptr, nullptr);
        // Temporary tables (lists built at each refresh) live in memory and
        // are dropped and built again; zeroing their freed pages made each
        // drop of 100,000 list rows cost 50–100 ms (3–5 ms without). What
        // they held was read from this file, whose pages the cache above
        // keeps decrypted anyway; the file's own freed pages stay zeroed.
        sqlite3_exec(db, "PRAGMA temp.secure_delete = 0", nullptr, nullptr, nullptr);
    }

    if (options.exclusive) {
        // Keep every lock taken from now on and take it at once: a write
        // lock for a writable connection (nobody else may read or write), a
        // read lock for a read-only one (nobody else may write).
        rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            rc = options.readOnly ? probe()
                                  : sqlite3_exec(db, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr,
                                                 nullptr);
        }
        if (rc != SQLITE_OK) {
            const DbError error = openError(rc);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw error;
        }
    }

    // SQLite quietly opens a file it cannot write read-only.
    if (!options.readOnly && sqlite3_db_readonly(db, "main") == 1)
        throw readOnlyFile;

    if (options.useLock) {
        auto use = std::make_unique<SharedUse>();
        use->acquire(path);
        m_use = std::move(use);
    }
    guard.db = nullptr;
    m_db = db;
    m_path = path;
    m_readOnly = options.readOnly;
    m_cipherPageSize = encrypted ? (pageSize ? pageSize : kOldCipherPageSize) : 0;
    if (encrypted && pageSize)
        rememberCipherPageSize(path, pageSize);
    m_exclusive = options.exclusive;
    m_wildcardLike = options.wildcardLike;
    m_openId = nextOpenId();
    if (encrypted) {
        // Kept for openReaders only, never in the clear: XOR-ed with random
        // bytes held apart from it.
        QByteArray key = options.password.toUtf8();
        m_keptMask.resize(key.size());
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_keptMask.data()),
                                              m_keptMask.size() / 4);
        for (qsizetype i = m_keptMask.size() / 4 * 4; i < m_keptMask.size(); ++i)
            m_keptMask[i] = char(QRandomGenerator::system()->generate());
        m_keptMasked.resize(key.size());
        for (qsizetype i = 0; i < key.size(); ++i)
            m_keptMasked[i] = char(key[i] ^ m_keptMask[i]);
        wipe(key);
    }
    m_txDepth = 0;
    m_rollbackOnly = false;
    m_properties.clear();
}

void Database::openReaders(const std::vector<Database *> &readers) const
{
    if (!m_db)
        throw notOpen();
    if (m_exclusive)
        throw DbError(err::Exclusive,
                      QStringLiteral("Baza danych „%1” jest otwarta na wyłączność: nie można "
                                     "jej odczytywać kilkoma połączeniami naraz.")
                          .arg(shownPath(m_path)));
    OpenOptions options;
    options.readOnly = true;
    options.useLock = false;
    options.oneThreadAtATime = true;
    options.wildcardLike = m_wildcardLike;
    options.cipherPageSize = m_cipherPageSize;
    QString password;
    if (!m_keptMasked.isEmpty()) {
        QByteArray key(m_keptMasked.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < key.size(); ++i)
            key[i] = char(m_keptMasked[i] ^ m_keptMask[i]);
        password = QString::fromUtf8(key);
        wipe(key);
    }
    options.password = password;

    // Each reader in its own thread: an encrypted file's key derivation is
    // the cost of an open.
    std::vector<std::optional<DbError>> failed(readers.size());
    {
        std::vector<std::thread> threads;
        threads.reserve(readers.size());
        for (std::size_t i = 0; i < readers.size(); ++i)
            threads.emplace_back([&, i] {
                try {
                    readers[i]->open(m_path, options);
                    // A reader goes through its share of a table once: the
                    // library's own 2 MB cache serves it, not the large cache
                    // of a connection that reads the same pages again.
                    readers[i]->execute(QStringLiteral("PRAGMA cache_size = -2000"));
                } catch (const DbError &e) {
                    failed[i] = e;
                } catch (const std::exception &e) {
                    failed[i] = DbError(err::CannotOpen,
                                        QStringLiteral("Nie można otworzyć bazy danych „%1” do "
                                                       "odczytu.")
                                            .arg(shownPath(m_path)),
                                        QString::fromUtf8(e.what()));
                }
            });
        for (std::thread &t : threads)
            t.join();
    }
    options.password.clear();   // the last other holder of its characters
    wipe(password);
    for (const std::optional<DbError> &e : failed)
        if (e) {
            for (Database *reader : readers)
                reader->close();
            throw *e;
        }
}

void Database::close()
{
    m_properties.clear();
    if (!m_db)
        return;
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // close_v2: statements still alive are finalised when they go.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_use.reset();
    m_path.clear();
    m_readOnly = false;
    m_cipherPageSize = 0;
    m_exclusive = false;
    m_wildcardLike = true;
    m_openId = 0;
    wipe(m_keptMask);
    wipe(m_keptMasked);
    m_keptMask.clear();
    m_keptMasked.clear();
    m_txDepth = 0;
    m_rollbackOnly = false;
}

Statement Database::prepare(const QString &sql)
{
    if (!m_db)
        throw notOpen();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()) + 1, &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        raise(rc, sql, looksLikeWrite(sql));
    }
    if (!stmt)
        throw DbError(err::InvalidArgument, QStringLiteral("Puste polecenie SQL."), sql);
    // One statement only: a second one would be silently ignored.
    if (tail && *tail) {
        sqlite3_stmt *next = nullptr;
        const int rc2 = sqlite3_prepare_v2(m_db, tail, -1, &next, nullptr);
        const bool more = rc2 != SQLITE_OK || next != nullptr;
        sqlite3_finalize(next);
        if (more) {
            sqlite3_finalize(stmt);
            throw DbError(err::InvalidArgument,
                          QStringLiteral("Polecenie zawiera więcej niż jedną instrukcję SQL."), sql);
        }
    }
    return Statement(this, stmt, sql);
}

int Database::execute(const QString &sql, const Params &params)
{
    Statement stmt = prepare(sql);
    stmt.bindAll(params);
    const int before = sqlite3_total_changes(m_db);
    stmt.exec();
    // sqlite3_changes keeps the count of the last INSERT/UPDATE/DELETE, so a
    // statement that changed nothing (DDL, a SELECT) must not report it.
    return sqlite3_total_changes(m_db) == before ? 0 : sqlite3_changes(m_db);
}

void Database::ensureTransactionAlive()
{
    if (m_txDepth == 0 || !m_db || !sqlite3_get_autocommit(m_db))
        return;
    m_rollbackOnly = true;
    throw DbError(err::General,
                  QStringLiteral("Transakcja została przerwana po wcześniejszym błędzie i "
                                 "wycofana w całości. Żadna z jej zmian nie zostanie zapisana; "
                                 "spróbuj ponownie."));
}

void Database::executeScript(const QString &sql)
{
    if (!m_db)
        throw notOpen();
    ensureTransactionAlive();
    const QByteArray utf8 = sql.toUtf8();
    if (m_txDepth > 0) {
        // Statement by statement, so that none of them ends the guard's
        // transaction (see Statement::step).
        const char *tail = utf8.constData();
        while (*tail) {
            sqlite3_stmt *stmt = nullptr;
            const char *next = nullptr;
            const int rc = sqlite3_prepare_v2(m_db, tail, -1, &stmt, &next);
            if (rc != SQLITE_OK)
                raise(rc, QString(), true);
            if (stmt) {
                Statement one(this, stmt, QString::fromUtf8(tail, next - tail));
                one.exec();
            }
            tail = next;
        }
        return;
    }
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        raise(rc, QString(), true);
}

RecordSet Database::snapshot(const QString &sql, const Params &params)
{
    Statement stmt = prepare(sql);
    stmt.bindAll(params);
    QStringList columns;
    const int n = stmt.columnCount();
    for (int i = 0; i < n; ++i)
        columns << stmt.columnName(i);
    std::vector<QVariantList> rows;
    while (stmt.step()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(stmt.value(i));
        rows.push_back(std::move(row));
    }
    return RecordSet(std::move(columns), std::move(rows));
}

Cursor Database::cursor(const QString &sql, const Params &params)
{
    Statement stmt = prepare(sql);
    stmt.bindAll(params);
    return Cursor(std::move(stmt));
}

QVariant Database::scalar(const QString &sql, const Params &params)
{
    Statement stmt = prepare(sql);
    stmt.bindAll(params);
    return stmt.step() ? stmt.value(0) : QVariant();
}

qint64 Database::lastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int Database::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

// ---------------------------------------------------------------------------
// Functions of the program's own
// ---------------------------------------------------------------------------

void *FunctionArgs::at(int index) const
{
    if (index < 0 || index >= m_count)
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Funkcja nie ma argumentu numer %1 (ma ich %2).").arg(index).arg(m_count));
    return m_values[index];
}

bool FunctionArgs::isNull(int index) const
{
    return sqlite3_value_type(static_cast<sqlite3_value *>(at(index))) == SQLITE_NULL;
}

qint64 FunctionArgs::integer(int index) const
{
    return sqlite3_value_int64(static_cast<sqlite3_value *>(at(index)));
}

QVariant FunctionArgs::value(int index) const
{
    auto *v = static_cast<sqlite3_value *>(at(index));
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                          sqlite3_value_bytes(v)));
    case SQLITE_BLOB: {
        const int size = sqlite3_value_bytes(v);
        return QVariant(size ? QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), size)
                             : QByteArray("", 0));
    }
    default:
        return QVariant();
    }
}

// The engine's entry of every function registered with createFunction.
struct FunctionCall {
    static void run(sqlite3_context *ctx, int argc, sqlite3_value **argv);
};

void FunctionCall::run(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto &function = *static_cast<const SqlFunction *>(sqlite3_user_data(ctx));
    try {
        const QVariant r = function(FunctionArgs(reinterpret_cast<void **>(argv), argc));
        const int type = r.typeId();
        const auto wholeNumber = {QMetaType::Bool, QMetaType::Int, QMetaType::UInt, QMetaType::LongLong,
                                  QMetaType::Long, QMetaType::Short, QMetaType::UShort};
        if (type == QMetaType::UnknownType || type == QMetaType::Nullptr
            || (type == QMetaType::QString && r.toString().isNull())) {
            sqlite3_result_null(ctx);
        } else if (std::find(wholeNumber.begin(), wholeNumber.end(), type) != wholeNumber.end()) {
            sqlite3_result_int64(ctx, r.toLongLong());
        } else if (type == qMetaTypeId<platform::Money>()) {
            sqlite3_result_int64(ctx, r.value<platform::Money>().raw());
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            sqlite3_result_double(ctx, r.toDouble());
        } else if (type == QMetaType::QString) {
            const QByteArray utf8 = r.toString().toUtf8();
            sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_result_error(ctx, "Nieobsługiwany typ wyniku funkcji.", -1);
        }
    } catch (const DbError &e) {
        const QByteArray message = e.message().toUtf8();
        sqlite3_result_error(ctx, message.constData(), int(message.size()));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        // Nothing may pass through the engine's own frames.
        sqlite3_result_error(ctx, "Nieznany błąd funkcji.", -1);
    }
}

namespace {

void functionRelease(void *function)
{
    delete static_cast<SqlFunction *>(function);
}

} // namespace

void Database::createFunction(const QString &name, int argCount, SqlFunction function, bool deterministic)
{
    if (!m_db)
        throw notOpen();
    const QByteArray utf8 = name.toUtf8();
    // The engine owns the copy from here on: it releases it when the
    // function is replaced or the connection closes, and at once when it
    // refuses the registration.
    const int rc = sqlite3_create_function_v2(m_db, utf8.constData(), argCount,
                                              SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0),
                                              new SqlFunction(std::move(function)), FunctionCall::run, nullptr,
                                              nullptr, functionRelease);
    if (rc != SQLITE_OK)
        raise(rc);
}

bool Database::autocommit() const
{
    return !m_db || sqlite3_get_autocommit(m_db) != 0;
}

bool Database::tableExists(const QString &table)
{
    return scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                 "AND name = ? COLLATE NOCASE"),
                  {table})
        .isValid();
}

QStringList Database::tableNames()
{
    QStringList names;
    Statement stmt = prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                            "AND substr(name, 1, 7) <> 'sqlite_' ORDER BY name"));
    while (stmt.step())
        names << stmt.value(0).toString();
    return names;
}

const TableInfo &Database::tableInfo(const QString &table)
{
    if (!m_db)
        throw notOpen();
    const QString key = table.toCaseFolded();
    if (const auto it = m_properties.constFind(key); it != m_properties.constEnd())
        return **it;
    auto missing = [&] {
        return DbError(err::InvalidArgument,
                       QStringLiteral("W bazie danych brak opisu pól tabeli „%1” (tabela dbkol). "
                                      "Uruchom kreator bazy danych, aby uaktualnić jej strukturę.")
                           .arg(table));
    };
    if (!tableExists(QStringLiteral("dbkol")))
        throw missing();
    auto info = std::make_shared<TableInfo>();
    info->name = table;
    Statement stmt = prepare(QStringLiteral(
        "SELECT Kolumna, Pozycja, Typ, Rozmiar, Wymagane, PustyTekst, Opis FROM dbkol "
        "WHERE Tabela = ? COLLATE NOCASE ORDER BY Pozycja"));
    stmt.bind(1, table);
    while (stmt.step()) {
        FieldInfo f;
        f.name = stmt.value(0).toString();
        f.position = stmt.value(1).toInt();
        f.type = stmt.value(2).toString();
        f.size = stmt.value(3).toInt();
        f.required = stmt.value(4).toLongLong() != 0;
        f.allowZeroLength = stmt.value(5).toLongLong() != 0;
        f.label = stmt.value(6).toString();
        info->fields.push_back(std::move(f));
    }
    if (info->fields.empty())
        throw missing();
    const auto inserted = m_properties.insert(key, std::move(info));
    return **inserted;
}

void Database::clearPropertyCache()
{
    m_properties.clear();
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
    // a function such as sqlcipher_export.
    const int primary = rc & 0xFF;
    const bool ioText = primary == SQLITE_ERROR && detail.contains(QLatin1StringView("disk I/O error"));
    if (primary == SQLITE_ERROR && detail.contains(QLatin1StringView("database or disk is full")))
        return mapError(SQLITE_FULL, SQLITE_FULL, detail, write, m_readOnly);
    if ((primary == SQLITE_IOERR || ioText) && m_db) {
        const int e = sqlite3_system_errno(m_db);
        if (e == ENOSPC || e == EFBIG || e == EDQUOT)
            return mapError(SQLITE_FULL, SQLITE_FULL, detail, write, m_readOnly);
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

// ---------------------------------------------------------------------------
// Transaction
// ---------------------------------------------------------------------------

Transaction::Transaction(Database &db) : m_db(db)
{
    if (!db.m_db)
        throw notOpen();
    if (db.m_txDepth == 0) {
        // A read-only connection cannot take the write lock; it gets a plain
        // (deferred) transaction for a consistent read.
        db.execute(db.m_readOnly ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
        m_outer = true;
        db.m_rollbackOnly = false;
    } else {
        db.ensureTransactionAlive();
    }
    ++db.m_txDepth;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        rollback();
    } catch (...) {
        // A destructor runs during unwinding: never throw from here.
    }
}

void Transaction::commit()
{
    if (m_done)
        throw DbError(err::General, QStringLiteral("Transakcja została już zakończona."));
    m_done = true;
    if (m_db.m_txDepth > 0)   // close() may have ended it already
        --m_db.m_txDepth;
    if (!m_outer)
        return;
    sqlite3 *h = m_db.m_db;
    if (m_db.m_rollbackOnly || sqlite3_get_autocommit(h)) {
        // A part of the work failed (or SQLite already rolled back after an
        // I/O error): nothing of it may be kept.
        m_db.m_rollbackOnly = false;
        if (!sqlite3_get_autocommit(h))
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        throw DbError(err::General,
                      QStringLiteral("Zmiany nie zostały zapisane: część operacji nie powiodła się "
                                     "i cała transakcja została wycofana. Spróbuj ponownie."));
    }
    try {
        m_db.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        if (!sqlite3_get_autocommit(h))
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    if (m_db.m_txDepth > 0)   // close() may have ended it already
        --m_db.m_txDepth;
    if (!m_outer) {
        m_db.m_rollbackOnly = true;
        return;
    }
    m_db.m_rollbackOnly = false;
    sqlite3 *h = m_db.m_db;
    if (h && !sqlite3_get_autocommit(h)) {
        const int rc = sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            m_db.raise(rc, QStringLiteral("ROLLBACK"), true);
    }
}

namespace {
std::atomic<int> g_defaultBusyTimeoutMs{5000};
}

int defaultBusyTimeoutMs()
{
    return g_defaultBusyTimeoutMs.load();
}

DefaultBusyTimeout::DefaultBusyTimeout(int ms) : m_previous(g_defaultBusyTimeoutMs.exchange(std::max(0, ms))) {}

DefaultBusyTimeout::~DefaultBusyTimeout()
{
    g_defaultBusyTimeoutMs.store(m_previous);
}

QString sqlQuote(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', QLatin1StringView("''"));
    return u'\'' + quoted + u'\'';
}

} // namespace platform::db
