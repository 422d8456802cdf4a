#include "platform/settings/settingsstore.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>

#include <vector>

// The tree lives in two tables. `keys` holds one row per key, linked to its
// parent (0 is the root, which has no row); `vals` one row per value. Names
// are stored as written plus a case-folded copy (`fold`) that lookups and the
// unique constraints use, so "ZAPISZ BŁĘDY" and "Zapisz błędy" are one name.
// Row ids only grow (AUTOINCREMENT), so ordering by id is creation order.
//
// Nothing is cached between calls: every public call is one short transaction
// on the file, and SQLite checks at the start of each transaction whether
// another process changed the file, so a write by another process is seen at
// once. A busy timeout makes concurrent writers wait for each other.
//
// Failures: the store never throws. When the file cannot be opened or a
// statement fails (disk full, file locked longer than the busy timeout, a file
// that is not a database), the call's transaction is rolled back, a warning is
// logged, lastError() describes the failure and the call answers as if the
// data were not there: reads give nothing, writes report false (or, for the
// calls without a result, silently write nothing). The next call tries again,
// reopening the file when it could not be opened before.

namespace platform::settings {

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kSchemaVersion = 1;
constexpr sqlite3_int64 kRoot = 0;

// Thrown inside the store only; every public call catches it.
struct StoreError {
    QString message;
};

class Statement {
public:
    Statement(sqlite3 *db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int i, sqlite3_int64 v)
    {
        check(sqlite3_bind_int64(m_stmt, i, v));
        return *this;
    }
    Statement &bind(int i, const QString &v)
    {
        const QByteArray utf8 = v.toUtf8();
        check(sqlite3_bind_text(m_stmt, i, utf8.constData() ? utf8.constData() : "", int(utf8.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement &bindBlob(int i, const QByteArray &v)
    {
        if (v.isEmpty())
            check(sqlite3_bind_zeroblob(m_stmt, i, 0));
        else
            check(sqlite3_bind_blob(m_stmt, i, v.constData(), int(v.size()), SQLITE_TRANSIENT));
        return *this;
    }

    // True while a row is available.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail();
    }
    void exec()
    {
        while (step()) {
        }
    }

    sqlite3_int64 integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
    int type(int col) const { return sqlite3_column_type(m_stmt, col); }
    QString text(int col) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
    }
    QByteArray blob(int col) const
    {
        const void *p = sqlite3_column_blob(m_stmt, col);
        return p ? QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(m_stmt, col))
                 : QByteArray();
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            fail();
    }
    [[noreturn]] void fail() { throw StoreError{QString::fromUtf8(sqlite3_errmsg(m_db))}; }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

void execSql(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString message = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(err);
        throw StoreError{message};
    }
}

// Key names of a path; empty parts (leading, trailing or doubled
// backslashes) are skipped, so "\A\\B\" is "A\B". No parts is the root.
QStringList splitPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString fold(const QString &name)
{
    return name.toCaseFolded();
}

enum class Mode { Read, Write };

} // namespace

struct SettingsStore::Impl {
    sqlite3 *db = nullptr;
    QString lastError;
    QString lastWarned;
    QMutex mutex;

    ~Impl() { close(); }

    void close()
    {
        if (db) {
            sqlite3_close_v2(db);
            db = nullptr;
        }
    }

    void open(const QString &path)
    {
        if (db)
            return;
        const QFileInfo info(path);
        if (!QDir().mkpath(info.absolutePath()))
            throw StoreError{QStringLiteral("nie można utworzyć folderu %1")
                                 .arg(QDir::toNativeSeparators(info.absolutePath()))};
        sqlite3 *handle = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
        if (rc != SQLITE_OK) {
            const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                                           : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close_v2(handle);
            throw StoreError{message};
        }
        db = handle;
        try {
            sqlite3_busy_timeout(db, kBusyTimeoutMs);
            prepareSchema();
        } catch (...) {
            close();
            throw;
        }
    }

    void prepareSchema()
    {
        // WAL lets readers go on while another process writes; a file system
        // that cannot do WAL keeps the default journal, which works as well.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (schemaVersion() >= kSchemaVersion)
            return;
        execSql(db, "BEGIN IMMEDIATE");
        try {
            if (schemaVersion() < kSchemaVersion) {
                execSql(db,
                        "CREATE TABLE IF NOT EXISTS keys("
                        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " parent INTEGER NOT NULL,"
                        " name TEXT NOT NULL,"
                        " fold TEXT NOT NULL,"
                        " UNIQUE(parent, fold));"
                        "CREATE TABLE IF NOT EXISTS vals("
                        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " key INTEGER NOT NULL,"
                        " name TEXT NOT NULL,"
                        " fold TEXT NOT NULL,"
                        " type INTEGER NOT NULL,"
                        " data BLOB,"
                        " UNIQUE(key, fold));"
                        "PRAGMA user_version=1;");
            }
            execSql(db, "COMMIT");
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    int schemaVersion()
    {
        Statement st(db, "PRAGMA user_version");
        return st.step() ? int(st.integer(0)) : 0;
    }

    // Id of the key at `parts`; -1 when a key on the way is missing, unless
    // `create`, which adds the missing keys with the names as given.
    sqlite3_int64 resolve(const QStringList &parts, bool create)
    {
        sqlite3_int64 id = kRoot;
        for (const QString &part : parts) {
            sqlite3_int64 child = -1;
            {
                Statement st(db, "SELECT id FROM keys WHERE parent=?1 AND fold=?2");
                st.bind(1, id).bind(2, fold(part));
                if (st.step())
                    child = st.integer(0);
            }
            if (child < 0) {
                if (!create)
                    return -1;
                Statement ins(db, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
                ins.bind(1, id).bind(2, part).bind(3, fold(part));
                ins.exec();
                child = sqlite3_last_insert_rowid(db);
            }
            id = child;
        }
        return id;
    }

    bool hasSubkeys(sqlite3_int64 id)
    {
        Statement st(db, "SELECT 1 FROM keys WHERE parent=?1 LIMIT 1");
        st.bind(1, id);
        return st.step();
    }

    void removeKeys(const std::vector<sqlite3_int64> &ids)
    {
        for (sqlite3_int64 id : ids) {
            Statement v(db, "DELETE FROM vals WHERE key=?1");
            v.bind(1, id).exec();
            Statement k(db, "DELETE FROM keys WHERE id=?1");
            k.bind(1, id).exec();
        }
    }

    // Writes a value into the key `id`. An existing value keeps its name as
    // first written and its place in the enumeration; only its type and
    // data change.
    void writeValue(sqlite3_int64 id, const QString &name, const Value &value)
    {
        auto bindData = [&](Statement &st, int i) {
            switch (value.type) {
            case Type::Text: st.bind(i, value.text); break;
            case Type::Number: st.bind(i, sqlite3_int64(value.number)); break;
            case Type::Binary: st.bindBlob(i, value.bytes); break;
            }
        };
        Statement upd(db, "UPDATE vals SET type=?1, data=?2 WHERE key=?3 AND fold=?4");
        upd.bind(1, sqlite3_int64(value.type));
        bindData(upd, 2);
        upd.bind(3, id).bind(4, fold(name));
        upd.exec();
        if (sqlite3_changes(db) == 0) {
            Statement ins(db, "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)");
            ins.bind(1, id).bind(2, name).bind(3, fold(name)).bind(4, sqlite3_int64(value.type));
            bindData(ins, 5);
            ins.exec();
        }
    }

    // Runs `body` as one transaction on the file at `path` and returns its
    // result; on any failure rolls back, records the error and returns
    // `fallback`.
    template <typename R, typename Fn>
    R run(const QString &path, Mode mode, R fallback, Fn body)
    {
        QMutexLocker lock(&mutex);
        bool begun = false;
        try {
            open(path);
            execSql(db, mode == Mode::Write ? "BEGIN IMMEDIATE" : "BEGIN");
            begun = true;
            R result = body();
            execSql(db, "COMMIT");
            lastError.clear();
            return result;
        } catch (const StoreError &e) {
            if (begun)
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            lastError = e.message;
            // One warning per distinct failure, so a missing folder does not
            // flood the log with a line for every setting read.
            if (lastWarned != e.message) {
                lastWarned = e.message;
                qWarning().noquote() << "Magazyn ustawień" << QDir::toNativeSeparators(path) << ":"
                                     << e.message;
            }
            return fallback;
        }
    }
};

SettingsStore::SettingsStore(const QString &filePath) : d(std::make_unique<Impl>()), m_path(filePath)
{
    // Open at once so the file and its folder exist from the start; a
    // failure is kept in lastError() and retried by the next call.
    d->run(m_path, Mode::Read, false, [] { return true; });
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultPath()
{
    // Per the XDG rules a relative XDG_CONFIG_HOME is ignored.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/Wolvar Software/rejestr.db"));
}

namespace {
QMutex instanceMutex;
SettingsStore *instancePtr = nullptr;
QString instancePathOverride;
} // namespace

SettingsStore &SettingsStore::instance()
{
    QMutexLocker lock(&instanceMutex);
    if (!instancePtr) {
        // Lives until the process ends; never destroyed, so references
        // handed out stay valid, also across setInstancePath().
        instancePtr = new SettingsStore(instancePathOverride.isEmpty() ? defaultPath()
                                                                       : instancePathOverride);
    }
    return *instancePtr;
}

void SettingsStore::setInstancePath(const QString &filePath)
{
    QMutexLocker lock(&instanceMutex);
    instancePathOverride = filePath;
    if (!instancePtr)
        return;
    // Re-point the existing object, so every reference to it follows.
    QMutexLocker storeLock(&instancePtr->d->mutex);
    instancePtr->d->close();
    instancePtr->d->lastError.clear();
    instancePtr->d->lastWarned.clear();
    instancePtr->m_path = filePath.isEmpty() ? defaultPath() : filePath;
}

QString SettingsStore::lastError() const
{
    QMutexLocker lock(&d->mutex);
    return d->lastError;
}

bool SettingsStore::isAvailable()
{
    return d->run(m_path, Mode::Read, false, [] { return true; });
}

bool SettingsStore::keyExists(const QString &path)
{
    const QStringList parts = splitPath(path);
    return d->run(m_path, Mode::Read, false, [&] { return d->resolve(parts, false) >= 0; });
}

void SettingsStore::createKey(const QString &path)
{
    const QStringList parts = splitPath(path);
    d->run(m_path, Mode::Write, false, [&] {
        d->resolve(parts, true);
        return true;
    });
}

bool SettingsStore::deleteKey(const QString &path)
{
    const QStringList parts = splitPath(path);
    if (parts.isEmpty())
        return false;   // the root is not a key that can go
    return d->run(m_path, Mode::Write, false, [&] {
        const sqlite3_int64 id = d->resolve(parts, false);
        if (id < 0 || d->hasSubkeys(id))
            return false;
        d->removeKeys({id});
        return true;
    });
}

bool SettingsStore::deleteTree(const QString &path)
{
    const QStringList parts = splitPath(path);
    if (parts.isEmpty())
        return false;
    return d->run(m_path, Mode::Write, false, [&] {
        const sqlite3_int64 id = d->resolve(parts, false);
        if (id < 0)
            return false;
        // Collect the whole subtree breadth first, then remove it; all in
        // this one transaction, so another process sees all or nothing.
        std::vector<sqlite3_int64> ids{id};
        for (std::size_t i = 0; i < ids.size(); ++i) {
            Statement st(d->db, "SELECT id FROM keys WHERE parent=?1");
            st.bind(1, ids[i]);
            while (st.step())
                ids.push_back(st.integer(0));
        }
        d->removeKeys(ids);
        return true;
    });
}

QStringList SettingsStore::subkeys(const QString &path)
{
    const QStringList parts = splitPath(path);
    return d->run(m_path, Mode::Read, QStringList(), [&] {
        QStringList names;
        const sqlite3_int64 id = d->resolve(parts, false);
        if (id < 0)
            return names;
        Statement st(d->db, "SELECT name FROM keys WHERE parent=?1 ORDER BY id");
        st.bind(1, id);
        while (st.step())
            names << st.text(0);
        return names;
    });
}

QStringList SettingsStore::valueNames(const QString &path)
{
    const QStringList parts = splitPath(path);
    return d->run(m_path, Mode::Read, QStringList(), [&] {
        QStringList names;
        const sqlite3_int64 id = d->resolve(parts, false);
        if (id < 0)
            return names;
        Statement st(d->db, "SELECT name FROM vals WHERE key=?1 ORDER BY id");
        st.bind(1, id);
        while (st.step())
            names << st.text(0);
        return names;
    });
}

std::optional<SettingsStore::Value> SettingsStore::value(const QString &path, const QString &name)
{
    const QStringList parts = splitPath(path);
    using Result = std::optional<Value>;
    return d->run(m_path, Mode::Read, Result(), [&]() -> Result {
        const sqlite3_int64 id = d->resolve(parts, false);
        if (id < 0)
            return std::nullopt;
        Statement st(d->db, "SELECT type, data FROM vals WHERE key=?1 AND fold=?2");
        st.bind(1, id).bind(2, fold(name));
        if (!st.step())
            return std::nullopt;
        Value v;
        switch (st.integer(0)) {
        case int(Type::Text):
            v.type = Type::Text;
            v.text = st.text(1);
            break;
        case int(Type::Number):
            v.type = Type::Number;
            v.number = quint32(st.integer(1));
            break;
        case int(Type::Binary):
            v.type = Type::Binary;
            v.bytes = st.blob(1);
            break;
        default:
            return std::nullopt;   // a type this program does not know
        }
        return v;
    });
}

bool SettingsStore::setValue(const QString &path, const QString &name, const Value &value)
{
    if (value.type != Type::Text && value.type != Type::Number && value.type != Type::Binary)
        return false;
    const QStringList parts = splitPath(path);
    return d->run(m_path, Mode::Write, false, [&] {
        const sqlite3_int64 id = d->resolve(parts, false);
        if (id < 0)
            return false;
        d->writeValue(id, name, value);
        return true;
    });
}

bool SettingsStore::deleteValue(const QString &path, const QString &name)
{
    const QStringList parts = splitPath(path);
    return d->run(m_path, Mode::Write, false, [&] {
        const sqlite3_int64 id = d->resolve(parts, false);
        if (id < 0)
            return false;
        Statement st(d->db, "DELETE FROM vals WHERE key=?1 AND fold=?2");
        st.bind(1, id).bind(2, fold(name));
        st.exec();
        return sqlite3_changes(d->db) > 0;
    });
}

std::optional<QString> SettingsStore::text(const QString &path, const QString &name)
{
    const std::optional<Value> v = value(path, name);
    if (!v)
        return std::nullopt;
    switch (v->type) {
    case Type::Text: return v->text;
    case Type::Number: return QString::number(v->number);
    case Type::Binary: break;
    }
    return std::nullopt;
}

void SettingsStore::writeText(const QString &path, const QString &name, const QString &text)
{
    const QStringList parts = splitPath(path);
    Value v;
    v.type = Type::Text;
    v.text = text;
    // Key and value in one transaction, so another process never sees the
    // new key without its value.
    d->run(m_path, Mode::Write, false, [&] {
        d->writeValue(d->resolve(parts, true), name, v);
        return true;
    });
}

} // namespace platform::settings
