/*
 * Wraps one prepared SQLite statement: values are bound, step runs it row by row, and the column
 * readers take the current row. Statement owns its sqlite3_stmt and can be moved, after which the
 * source acts as unprepared. Parameters count from 1, columns from 0. step also guards the
 * transaction state kept in the Database, refusing transaction commands while one is open there
 * and marking it when the engine has given it up. storedValue and sameStoredValue carry and
 * compare values exactly as stored, without the conversions of the ordinary readers.
 */
#include "platform/db/database.h"
#include "platform/db/storedvalue.h"

#include "platform/values/dates.h"
#include "platform/values/money.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVarLengthArray>

namespace platform::db {

namespace {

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
    // Only letters make the word, so "END;" is read as END, while a longer word such as "ENDING"
    // does not match, the comparison being of whole words.
    qsizetype j = i;
    while (j < n && sql[j].isLetter())
        ++j;
    const QStringView word = QStringView(sql).mid(i, j - i);
    for (const char *keyword : {"BEGIN", "COMMIT", "END", "ROLLBACK"})
        if (word.compare(QLatin1StringView(keyword), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// UTF-16 to UTF-8 into `out` (room for 3 bytes per unit); a lone surrogate
// becomes U+FFFD. Written out by hand: this runs for every text parameter of
// every row, and a QStringEncoder costs more to set up than the encoding.
char *encodeUtf8(QStringView text, char *out)
{
    // Returns the position after the last byte written, from which the caller gets the length; no
    // terminating zero is added.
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
            // A high surrogate followed by a low one is a single character of four bytes. For D83D
            // DE00 the sum is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
            // The test p < end keeps a high surrogate at the end of the text from reading past it.
            if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
                *out++ = char(0xF0 | (c >> 18));
                *out++ = char(0x80 | ((c >> 12) & 0x3F));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
                *out++ = char(0x80 | (c & 0x3F));
                continue;
            }
            // The replacement character then takes the three-byte path below, as EF BF BD.
            c = 0xFFFD;
        }
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

// Three bytes per unit are enough for any text: a unit outside a surrogate pair needs at most
// three, and a pair needs four for its two units. Up to 170 units fit the 512 bytes (170 * 3 + 1 =
// 511); longer texts make the array allocate.
void bindTextValue(sqlite3_stmt *stmt, int index, QStringView text, int &rc)
{
    // Encoded on the stack; SQLite copies it (SQLITE_TRANSIENT).
    QVarLengthArray<char, 512> buf(text.size() * 3 + 1);
    char *end = encodeUtf8(text, buf.data());
    rc = sqlite3_bind_text(stmt, index, buf.constData(), int(end - buf.constData()), SQLITE_TRANSIENT);
}

// For ASCII text only, such as the digits and separators of a time: there Latin-1 and UTF-8 are
// the same bytes. Other characters would reach the database as bytes that are not UTF-8.
void bindLatin1(sqlite3_stmt *stmt, int index, const QString &text, int &rc)
{
    const QByteArray bytes = text.toLatin1();
    rc = sqlite3_bind_text(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

} // namespace

// ---------------------------------------------------------------------------
// Statement
// ---------------------------------------------------------------------------

Statement::Statement(Database *db, sqlite3_stmt *stmt, QString sql)
    : m_db(db), m_stmt(stmt), m_sql(std::move(sql)), m_control(isTransactionControl(m_sql))
{
}

// The source must lose its pointer, or both destructors would finalize the same statement.
Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_sql(std::move(other.m_sql)), m_control(other.m_control)
{
    other.m_db = nullptr;
    other.m_stmt = nullptr;
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    // Without this test a self-assignment would finalize the very statement it is to keep.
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
    // Finalizing a null pointer does nothing, so a moved-from statement needs no test here.
    sqlite3_finalize(m_stmt);
}

// The type of the QVariant, not that of the column, picks how the value is bound. The QVariant's
// own type is kept strictly: a type without a case throws, so nothing is stored through a guessed
// conversion.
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
        // Read in place, without a copy of the string. A null string becomes NULL and an empty one
        // '', a difference that the QByteArray case below keeps for blobs too.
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
        // An empty conversion result is stored as NULL, so that '' never stands in a date column.
        if (iso.isEmpty())
            rc = sqlite3_bind_null(m_stmt, index);
        else
            bindLatin1(m_stmt, index, iso, rc);
        break;
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        // An invalid time becomes NULL. The format has no fraction, so 12:30:45.678 is stored as
        // 12:30:45.
        if (!t.isValid())
            rc = sqlite3_bind_null(m_stmt, index);
        else
            bindLatin1(m_stmt, index, t.toString(QStringLiteral("HH:mm:ss")), rc);
        break;
    }
    // The ids of the program's own types are given at run time and cannot be case labels, so they
    // are compared here.
    default:
        if (value.typeId() == qMetaTypeId<platform::Money>()) {
            rc = sqlite3_bind_int64(m_stmt, index, value.value<platform::Money>().raw());
            break;
        }
        if (value.typeId() == qMetaTypeId<StoredText>()) {
            // The text's bytes as they were stored, whatever they are.
            const QByteArray &bytes = static_cast<const StoredText *>(value.constData())->bytes;
            rc = sqlite3_bind_text(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Nieobsługiwany typ wartości parametru %1 (%2).")
                          .arg(index)
                          .arg(QString::fromLatin1(value.typeName())),
                      m_sql);
    }
    // Reached, for example, with an index outside the statement's parameters, or when the
    // statement was stepped and not reset before binding.
    if (rc != SQLITE_OK)
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Nie można przekazać wartości parametru %1 do polecenia.")
                          .arg(index),
                      QString::fromUtf8(sqlite3_errstr(rc)), rc);
}

// Gives the typed binders the same error as bind, so callers see no difference between the two
// ways.
void Statement::check(int rc, int index) const
{
    if (rc != SQLITE_OK)
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Nie można przekazać wartości parametru %1 do polecenia.")
                          .arg(index),
                      QString::fromUtf8(sqlite3_errstr(rc)), rc);
}

// SQLITE_MISUSE stands for a missing statement, which lets check report that case as well without
// a second test.
void Statement::bindInt(int index, qint64 value)
{
    check(m_stmt ? sqlite3_bind_int64(m_stmt, index, value) : SQLITE_MISUSE, index);
}

// A null view binds NULL; an empty view that is not null binds ''. An unprepared statement keeps
// the initial SQLITE_MISUSE and fails in check.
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

// Stored as the raw integer, as bind does for a Money in a QVariant, so both ways write the same
// value.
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
    // SQLite knows a named parameter with its prefix, so a bare "id" is looked up as ":id", while
    // "@id" and "$id" are taken as given.
    QByteArray key = name.toUtf8();
    if (key.isEmpty() || !(key[0] == ':' || key[0] == '@' || key[0] == '$'))
        key.prepend(':');
    const int index = sqlite3_bind_parameter_index(m_stmt, key.constData());
    // Parameter numbers start at 1; 0 means that the statement has no such name.
    if (index == 0)
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Polecenie nie ma parametru „%1”.").arg(name), m_sql);
    bind(index, value);
}

void Statement::bindAll(const Params &params)
{
    if (!m_stmt)
        throw DbError(err::InvalidArgument, QStringLiteral("Polecenie nie jest przygotowane."));
    // Too many values are refused before the first is bound. Fewer are accepted: the parameters
    // left over keep their earlier binding, or are NULL if they never had one.
    if (params.size() > sqlite3_bind_parameter_count(m_stmt))
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Polecenie ma %1 parametrów, a podano %2 wartości.")
                          .arg(sqlite3_bind_parameter_count(m_stmt))
                          .arg(params.size()),
                      m_sql);
    for (int i = 0; i < params.size(); ++i)
        bind(i + 1, params[i]);
}

// Bindings survive a reset, so only the values that change need binding again. The returned code
// is dropped because it repeats the failure of the last step, which step has already thrown.
void Statement::reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

// True means that a row stands ready for the column readers; false means the end, or that there is
// no statement. Every failure is thrown. A new step or a reset ends the current row, so values
// needed later must be copied first.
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
    // SQLite calls a plain BEGIN, COMMIT or ROLLBACK read-only because it changes no table itself;
    // the second test makes their failures count as those of writes.
    const bool write = !sqlite3_stmt_readonly(m_stmt) || isTransactionControl(m_sql);
    // Some failures, a full disk for instance, can make SQLite roll the whole transaction back by
    // itself. Autocommit is then on again while the Database still counts a transaction as open,
    // and the flag records that its earlier work is gone.
    if (m_db && m_db->inTransaction() && sqlite3_get_autocommit(m_db->handle()))
        m_db->m_rollbackOnly = true;     // SQLite gave the transaction up
    // Without a Database there is no connection to ask for details, so the general error carries
    // only the engine's code.
    DbError error = m_db ? m_db->makeError(rc, m_sql, write)
                         : DbError(err::General, QStringLiteral("Błąd bazy danych."), {}, rc);
    // Leave the statement ready to run again.
    sqlite3_reset(m_stmt);
    throw error;
}

// Rows are stepped over and dropped. The statement is left at its end, so call reset before
// binding new values for another run.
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
    // An unprepared statement has a column count of 0, so this test refuses it too.
    if (index < 0 || index >= columnCount())
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Nie ma kolumny o numerze %1.").arg(index));
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}

// SQLite leaves a read of a column out of range undefined, so the column readers come through here
// first.
void Statement::checkColumn(int index) const
{
    if (!m_stmt || index < 0 || index >= sqlite3_column_count(m_stmt))
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Nie ma kolumny o numerze %1.").arg(index));
}

// Ask before reading the value: a read in another type may convert the column in place, after
// which SQLite no longer promises a meaningful type.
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

// The engine converts other types: NULL gives 0 and the text '12abc' gives 12.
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

// The view points into memory of the statement and holds only until the next step, reset or
// finalize, or a converting read of the same column. NULL gives a null view, empty text an empty
// one.
QByteArrayView Statement::utf8(int index) const
{
    checkColumn(index);
    // The text is fetched before its length, so that the length counts the bytes after any
    // conversion to UTF-8.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_stmt, index)) : QByteArrayView();
}

// Text is decoded to a QString, which replaces invalid UTF-8 and so may not give back the stored
// bytes; storedValue keeps them.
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
        // SQLite returns a null pointer for a blob of no bytes; the non-null empty array lets bind
        // write it back as an empty blob and not as NULL.
        return QVariant(size ? QByteArray(data, size) : QByteArray("", 0));
    }
    default:
        return QVariant();
    }
}

// The result suits bind on another statement: StoredText goes back as text byte for byte, and the
// invalid QVariant returned for NULL is bound as NULL.
QVariant storedValue(const Statement &row, int column)
{
    // The type first: a read in another type would convert the value
    // where it stands.
    switch (row.type(column)) {
    case Statement::Type::Integer:
        return QVariant(qlonglong(row.integer(column)));
    case Statement::Type::Real:
        return QVariant(row.real(column));
    case Statement::Type::Text: {
        const QByteArrayView text = row.utf8(column);
        // The bytes are copied because the view does not outlive the current row.
        return QVariant::fromValue(StoredText{QByteArray(text.data(), text.size())});
    }
    case Statement::Type::Blob:
        return row.value(column);
    case Statement::Type::Null:
        break;
    }
    return QVariant();
}

// Strict about storage: the integer 1 and the real 1.0 differ, although SQL's = calls them equal.
bool sameStoredValue(const Statement &a, int columnA, const Statement &b, int columnB)
{
    const Statement::Type type = a.type(columnA);
    if (type != b.type(columnB))
        return false;
    switch (type) {
    case Statement::Type::Integer:
        return a.integer(columnA) == b.integer(columnB);
    case Statement::Type::Real: {
        const double x = a.real(columnA);
        const double y = b.real(columnB);
        // Compares the bits, so 0.0 and -0.0 are different here, where == would call them the
        // same.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case Statement::Type::Text:
        // Bytes against bytes: no collation applies, and texts with invalid UTF-8 are not made
        // alike by decoding.
        return a.utf8(columnA) == b.utf8(columnB);
    case Statement::Type::Blob:
        return a.value(columnA).toByteArray() == b.value(columnB).toByteArray();
    case Statement::Type::Null:
        break;
    }
    // Two NULLs are the same stored value, unlike in SQL, where NULL = NULL is not true.
    return true;
}

} // namespace platform::db
