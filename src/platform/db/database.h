#pragma once

#include "platform/db/dberror.h"
#include "platform/db/maskedpassword.h"
#include "platform/db/uselock.h"
#include "platform/values/money.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVariantList>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::db {

class Database;
class SharedUse;

// Parameters are bound by position (`?`) in the order given. Accepted values:
// null QVariant -> NULL; bool -> 0/1; integral types -> INTEGER; double ->
// REAL; QString -> TEXT; QByteArray -> BLOB; QDate -> 'YYYY-MM-DD';
// QDateTime -> 'YYYY-MM-DD HH:MM:SS'; Money -> INTEGER ten-thousandths.
// A null QString, QByteArray, QDate or QDateTime binds NULL (an empty but
// not null QString binds ''). Anything else throws err::InvalidArgument.
// Results: INTEGER -> qlonglong, REAL -> double, TEXT -> QString, BLOB ->
// QByteArray, NULL -> a null QVariant.
using Params = QVariantList;

struct OpenOptions {
    QString password;          // empty: a plain (unencrypted) file
    bool readOnly = false;
    bool exclusive = false;    // no other connection may read or write while open
    bool create = false;       // create the file when it does not exist
    int busyTimeoutMs = -1;    // wait this long for another user's lock;
                               // -1: defaultBusyTimeoutMs()
    bool wildcardLike = true;  // register the LIKE with the wildcards * ? # [...];
                               // maintenance turns it off (see registerFunctions)
    bool useLock = true;       // hold the shared use lock of the file while open
                               // (uselock.h); off only for tests of foreign programs
    bool oneThreadAtATime = false;  // SQLite locks nothing of its own around each
                               // call: the connection is never used by two threads
                               // at once (the readers of openReaders)
    bool mappedReads = false;  // with readOnly: pages read from a memory map of
                               // the file (mappedread.h); only for a file nobody
                               // shortens while it is open
    FileIdentity file = {};    // when valid: the file meant (isFileMeant, uselock.h),
                               // checked on the engine's own descriptor before
                               // anything of the file is read (a crash's journal
                               // rolled back), refused (replacedSinceOpen) otherwise
    int cipherPageSize = 0;    // an encrypted file's page size (1024 or 4096) when
                               // known (the handy list records it): tried first.
                               // 0: the size last seen for the path, else 4096
                               // then 1024. A new encrypted file gets this size,
                               // kNewCipherPageSize when 0.
};

// An encrypted file keeps no readable page size (pagecipher.h): a file is
// read with the size it was written with, which the program must know or
// guess. New encrypted databases are made on 4 KB pages (each page is
// decrypted and its HMAC checked as a whole, so larger pages halve the cost
// of reading every row); files of 1 KB pages, the size of the program's
// first encrypted files, open as before.
inline constexpr int kNewCipherPageSize = 4096;
inline constexpr int kOldCipherPageSize = 1024;
// The page size of a new plain file (the engine's default), also of the
// plain copy of an encrypted file whose password is removed.
inline constexpr int kNewPlainPageSize = 4096;
bool isCipherPageSize(int size);   // 1024 or 4096

// The page size an encrypted file last opened with in this process (0 when
// unknown). Every open remembers it; the handy list seeds it from its
// entries, so each file is opened with one key derivation.
int knownCipherPageSize(const QString &path);
void rememberCipherPageSize(const QString &path, int size);

// The longest name (in bytes) of a database file the program opens to
// write: the engine writes its journal beside it under the name followed
// by "-journal", and a file name holds at most 255 bytes.
inline constexpr int kLongestDatabaseName = 255 - 8;

// The refusal (err::CannotOpen) of a database file whose name has more than
// `limit` bytes, which the files put beside it need: a Polish message that
// names the limit.
DbError nameTooLong(const QString &path, int limit);

// The refusal (err::CannotOpen) of the database name `path` beside which
// stands `neighbour`, a log or journal that is not the file's own
// (neighbours.h), or a log beside an encrypted file (`besideEncrypted`):
// a Polish message that names it and says nothing was changed.
DbError neighbourRefusal(const QString &path, const QString &neighbour, bool besideEncrypted = false);

// The page cache of every connection, in KiB: the decrypted pages of the
// main file it may keep. Reading a page of an encrypted file means
// decrypting it and checking its HMAC (about 40 µs for 4 KB), so a list
// that reads whole tables again (the settlements list reads ≈13 MB for
// 100,000 documents) is read from memory the second time. The cache grows
// only as pages are read, up to this size; SQLite's own default is 2 MB.
inline constexpr int kPageCacheKiB = 32 * 1024;

// The wait for another user's lock of a connection whose options name none:
// 5 s. A test that provokes a lock shortens it (DefaultBusyTimeout).
int defaultBusyTimeoutMs();

// Sets the default wait while it lives, then puts the previous one back.
class DefaultBusyTimeout {
public:
    explicit DefaultBusyTimeout(int ms);
    ~DefaultBusyTimeout();
    DefaultBusyTimeout(const DefaultBusyTimeout &) = delete;
    DefaultBusyTimeout &operator=(const DefaultBusyTimeout &) = delete;
private:
    int m_previous;
};

// Field properties of one column as the wizard recorded them in dbkol.
struct FieldInfo {
    QString name;              // with its case as created
    int position = 0;          // from 1
    QString type;              // Counter, Long, Integer, Byte, Currency, Double,
                               // Date, DateTime, YesNo, Text, Memo, Binary
    int size = 0;              // maximum length of a Text column, else 0
    bool required = false;
    bool allowZeroLength = false;
    QString label;             // used in messages instead of the name; may be empty
};

struct TableInfo {
    QString name;
    std::vector<FieldInfo> fields;     // in column order
    const FieldInfo *field(const QString &column) const;  // case-insensitive; nullptr when absent
};

// A prepared statement. Move-only; finalised on destruction.
class Statement {
public:
    Statement() = default;
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    void bind(int index, const QVariant &value);          // index from 1
    void bind(const QString &name, const QVariant &value); // ":name"
    void bindAll(const Params &params);
    // Typed binds for loops over many rows: no QVariant on the way.
    void bindInt(int index, qint64 value);
    void bindText(int index, QStringView text);             // a null view binds NULL
    void bindMoney(int index, const platform::Money &value);
    void bindNull(int index);
    void reset();                                          // keeps bindings

    bool step();                  // true while a row is available; throws on error
                                  // (after false, another step() runs it again)
    void exec();                  // steps to the end; throws on error

    int columnCount() const;
    QString columnName(int index) const;
    QVariant value(int index) const;

    // Typed reads of the current row for loops over many rows: no QVariant
    // on the way. A column number out of range throws err::InvalidArgument.
    enum class Type { Null, Integer, Real, Text, Blob };
    Type type(int index) const;
    bool isNull(int index) const { return type(index) == Type::Null; }
    qint64 integer(int index) const;         // converted as SQLite does; Null -> 0
    double real(int index) const;            // likewise; Null -> 0
    // The text (a BLOB's bytes) as UTF-8, without a copy: valid until the
    // next step(), reset() or read of the same column in another type.
    QByteArrayView utf8(int index) const;    // Null -> empty

private:
    friend class Database;
    Statement(Database *db, sqlite3_stmt *stmt, QString sql);
    void check(int rc, int index) const;
    void checkColumn(int index) const;
    Database *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
    bool m_control = false;       // BEGIN, COMMIT, END or ROLLBACK
};

// A snapshot: every row read into memory, with a current position that
// moves first, last, next and previous. Reading a field with no current
// record throws DbError err::NoCurrentRecord.
class RecordSet {
public:
    RecordSet() = default;
    RecordSet(QStringList columns, std::vector<QVariantList> rows);

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    bool eof() const { return m_pos >= int(m_rows.size()); }
    bool bof() const { return m_pos < 0 || m_rows.empty(); }
    int position() const { return m_pos; }

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(int position);

    int fieldCount() const { return int(m_columns.size()); }
    const QStringList &fieldNames() const { return m_columns; }
    int fieldIndex(const QString &name) const;    // case-insensitive; -1 when absent

    QVariant value(int index) const;
    QVariant value(const QString &name) const;    // throws err::InvalidArgument for an unknown name
    bool isNull(const QString &name) const;
    QString text(const QString &name) const;      // Null -> ""
    qint64 integer(const QString &name) const;    // Null -> 0

    const std::vector<QVariantList> &rows() const { return m_rows; }

private:
    void requireCurrent() const;
    QStringList m_columns;
    QHash<QString, int> m_index;   // folded name -> column
    std::vector<QVariantList> m_rows;
    int m_pos = 0;
};

// A forward-only cursor over a large result: one row in memory at a time.
class Cursor {
public:
    Cursor() = default;
    explicit Cursor(Statement &&stmt);
    bool next();                                   // moves to the next row; false at the end
    bool isValid() const { return m_onRow; }       // on a row (value() allowed)
    int fieldCount() const;
    QString fieldName(int index) const;
    int fieldIndex(const QString &name) const;    // case-insensitive; -1 when absent
    QVariant value(int index) const;
    QVariant value(const QString &name) const;
private:
    void requireRow() const;
    Statement m_stmt;
    QHash<QString, int> m_index;
    bool m_onRow = false;
    bool m_atEnd = false;
};

// The arguments of one call of a function of the program's own
// (Database::createFunction), read as a statement's columns are.
class FunctionArgs {
public:
    int count() const { return m_count; }
    // A number out of range throws err::InvalidArgument.
    bool isNull(int index) const;
    qint64 integer(int index) const;        // converted as SQLite does; Null -> 0
    QVariant value(int index) const;        // as Statement::value
private:
    friend struct FunctionCall;              // makes the arguments of each call
    FunctionArgs(void **values, int count) : m_values(values), m_count(count) {}
    void *at(int index) const;               // the engine's value
    void **m_values;
    int m_count;
};

// A scalar SQL function. Its result: a null QVariant gives NULL, a whole
// number (bool, Money as ten-thousandths) INTEGER, a double REAL and a text
// TEXT; any other type, or an exception it throws, fails the statement that
// called it.
using SqlFunction = std::function<QVariant(const FunctionArgs &)>;

// One open database file. Not copyable; closes on destruction.
class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the file; throws DbError with a Polish message on failure
    // (err::FileNotFound, err::WrongPassword, err::NotDatabase,
    // err::Exclusive, err::CannotOpen, ...). Registers Val, DateValue, the
    // LIKE with the wildcards * ? # [...] and the PLCI collation. A plain
    // (unencrypted) file opens without a key even when a password is given;
    // see database.cpp for how a wrong password is told from a file that is
    // not a database.
    void open(const QString &path, const OpenOptions &options = {});
    void close();
    bool isOpen() const { return m_db != nullptr; }
    bool isReadOnly() const { return m_readOnly; }
    const QString &path() const { return m_path; }
    // The file this connection has open, whatever name leads to it now
    // (invalid while closed): maintenance is refused on a file the name
    // leads to when it is no longer this one.
    FileIdentity fileIdentity() const;
    // The cipher page size the file was opened with; 0 for a plain file.
    int cipherPageSize() const { return m_cipherPageSize; }
    // A number of this open, different for every open of every connection
    // in the process; 0 while closed. What was opened from this connection
    // (openReaders) belongs to the open of this number.
    quint64 openId() const { return m_openId; }

    // Opens each of `readers` read-only on this connection's file with its
    // password, cipher page size and LIKE, for reading in other threads
    // (each reader used by one thread at a time): a look through a whole
    // table split between them. The key derivations of an encrypted file
    // run side by side, so opening four costs about what one costs. The
    // readers take no shared use lock of their own (this connection holds
    // the file's) and see only committed rows. The password is kept by this
    // connection only while it is open, and never in the clear. Throws
    // DbError (every reader is then closed), also when this connection is
    // closed or holds its file exclusively.
    void openReaders(const std::vector<Database *> &readers) const;
    sqlite3 *handle() const { return m_db; }
    // Gives the file its mark when it has none: a random number of its own
    // in its header (the engine's application id), which every journal of
    // the file carries in its image of page 1, so that a crash journal is
    // played back only into the file that wrote it (pagecipher.h), never
    // into another file copied over the name. A copy of the file keeps the
    // mark. Called by the program's own connection to a company file
    // opened to be written and by the wizard for every file it makes or
    // updates (never on a file that is no database of the suite). A file
    // that cannot be written now (another connection holds it) stays
    // unmarked until a later open: never a wait, nothing fails.
    void markFile();
    // Gives back the pages this connection's cache holds and no statement
    // uses now: a read that passed over many rows to reach a few keeps no
    // cache of what it passed over. The next read of those pages reads the
    // file again.
    void releaseCache();

    Statement prepare(const QString &sql);
    // Runs one statement with its parameters; fails on any error. Returns the
    // number of rows changed.
    int execute(const QString &sql, const Params &params = {});
    // Runs a script of several statements without parameters.
    void executeScript(const QString &sql);
    RecordSet snapshot(const QString &sql, const Params &params = {});
    Cursor cursor(const QString &sql, const Params &params = {});
    // First column of the first row; a null QVariant when there is no row.
    QVariant scalar(const QString &sql, const Params &params = {});

    qint64 lastInsertId() const;
    int changes() const;

    // Registers the scalar function `name` taking `argCount` arguments (-1:
    // any number) on this connection until it closes, replacing one of the
    // same name and count. `deterministic`: the same arguments always give
    // the same result (the function may then serve an index). Throws
    // DbError when the engine refuses, as it does while a statement of the
    // connection runs.
    void createFunction(const QString &name, int argCount, SqlFunction function, bool deterministic = false);

    // True while no transaction is open on the connection: neither a
    // guard's nor one begun by a "BEGIN" run as a statement. True when closed.
    bool autocommit() const;

    bool tableExists(const QString &table);
    QStringList tableNames();                       // user tables, sqlite_* excluded
    // Field properties read from dbkol (cached per connection; call
    // clearPropertyCache after the wizard rewrote them). A table that has no
    // rows in dbkol (or a database without dbkol) throws err::InvalidArgument:
    // the program must not guess properties the wizard did not record. The
    // reference stays valid until clearPropertyCache or close.
    const TableInfo &tableInfo(const QString &table);
    void clearPropertyCache();

    // Transactions: use the Transaction guard; these are its building blocks.
    bool inTransaction() const { return m_txDepth > 0; }
    // Throws when a guard's transaction is open in name only: after a full
    // disk, an I/O error or lack of memory SQLite rolls the whole transaction
    // back by itself, and a statement run then would be committed on its own.
    // The transaction is marked failed, so its commit() fails too.
    void ensureTransactionAlive();

    // Turns SQLite's result code into a DbError with the program's database
    // error number (err) and a Polish message. `sql` helps recognise ORDER BY errors.
    [[noreturn]] void raise(int rc, const QString &sql = {}) const;
    // The same, when the caller knows whether the failed statement reads or
    // writes (a busy read is err::TableLocked, a busy write err::CouldNotUpdate).
    [[noreturn]] void raise(int rc, const QString &sql, bool write) const;
    // Builds that error without throwing it.
    DbError makeError(int rc, const QString &sql, bool write) const;
    // What a message calls the field named "table.column" in a constraint
    // failure: its label from dbkol, else "table.column"; empty when the
    // subject does not name a field.
    QString fieldCaption(const QString &subject) const;

private:
    friend class Transaction;
    friend class Statement;
    // One open as asked, without rolling back a journal for a read-only one.
    void openFile(const QString &path, const OpenOptions &options);
    sqlite3 *m_db = nullptr;
    QString m_path;
    bool m_readOnly = false;
    int m_cipherPageSize = 0;
    bool m_exclusive = false;
    bool m_wildcardLike = true;
    quint64 m_openId = 0;
    // The password of an encrypted file for openReaders (wiped at close).
    MaskedPassword m_keptPassword;
    int m_txDepth = 0;
    bool m_rollbackOnly = false;
    QHash<QString, std::shared_ptr<const TableInfo>> m_properties;
    std::unique_ptr<SharedUse> m_use;
    FileIdentity m_identity;
};

// Transaction guard: BEGIN IMMEDIATE on the outermost guard, so the write
// lock is held before balances or next numbers are read. Nested guards join
// the outer transaction. A guard destroyed without commit() rolls the whole
// transaction back (an inner one marks it so the outer commit fails).
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();
    void rollback();
private:
    Database &m_db;
    bool m_outer = false;
    bool m_done = false;
};

// The one quoting helper: a text literal with its quotes doubled, for the
// rare place where a value must be written into SQL text.
QString sqlQuote(const QString &text);

} // namespace platform::db
