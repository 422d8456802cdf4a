#include "platform/settings/settingsstore.h"

#include "platform/db/database.h"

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

using platform::db::Cursor;
using platform::db::Database;
using platform::db::DbError;
using platform::db::OpenOptions;
using platform::db::RecordSet;
using platform::db::Statement;
using platform::db::Transaction;
namespace err = platform::db::err;

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kSchemaVersion = 1;
constexpr qint64 kRoot = 0;

// Key names of a path; empty parts (leading, trailing or doubled
// backslashes) are skipped, so "\A\\B\" is "A\B". No parts is the root.
QStringList splitPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// Names and texts are never NULL in the file (a value's name may be empty,
// and an empty text is '' as any other text), so a null QString, which the
// database layer would bind as NULL, is written as an empty one.
QString stored(const QString &text)
{
    return text.isNull() ? QString(QLatin1StringView("")) : text;
}

QString fold(const QString &name)
{
    return stored(name.toCaseFolded());
}

enum class Mode { Read, Write };

} // namespace

struct SettingsStore::Impl {
    explicit Impl(const QString &path) : file(path) {}

    const QString &file;   // the owner's m_path, so setInstancePath() re-points it
    Database db;
    QString lastError;
    QString lastWarned;
    std::optional<DbError> notWritable;   // why the open file is read only
    QMutex mutex;

    void open()
    {
        if (db.isOpen())
            return;
        notWritable.reset();
        const QString folder = QFileInfo(file).absolutePath();
        if (!QDir().mkpath(folder))
            throw DbError(err::CannotOpen,
                          QStringLiteral("Nie można utworzyć folderu „%1” na plik ustawień. "
                                         "Sprawdź, czy na jego miejscu nie ma pliku i czy masz "
                                         "prawo zapisu w folderze nadrzędnym.")
                              .arg(QDir::toNativeSeparators(folder)));
        OpenOptions options;
        options.create = true;
        options.busyTimeoutMs = kBusyTimeoutMs;
        try {
            db.open(file, options);
        } catch (const DbError &e) {
            // A file of another kind is left as it is, never overwritten. (The
            // layer reports a file it cannot read as a database with a password.)
            if (e.number() == err::NotDatabase || e.number() == err::WrongPassword)
                throw DbError(e.number(),
                              QStringLiteral("Plik „%1” nie jest plikiem ustawień programu. "
                                             "Przenieś go w inne miejsce albo usuń, a program "
                                             "założy nowy plik ustawień.")
                                  .arg(QDir::toNativeSeparators(file)),
                              e.detail(), e.engineCode());
            // A file that may not be written is still read, as SQLite itself
            // would open it; only the writes fail, with the reason found here.
            if (e.number() != err::CannotOpen || !QFileInfo::exists(file))
                throw;
            options.readOnly = true;
            try {
                db.open(file, options);
            } catch (const DbError &) {
                throw e;
            }
            notWritable = e;
        }
        try {
            prepareSchema();
        } catch (...) {
            db.close();
            throw;
        }
    }

    void prepareSchema()
    {
        // WAL lets readers go on while another process writes; a file system
        // that cannot do WAL keeps the default journal, which works as well.
        for (const QString &pragma :
             {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL")}) {
            try {
                db.executeScript(pragma);
            } catch (const DbError &) {
            }
        }
        if (schemaVersion() >= kSchemaVersion)
            return;
        Transaction tx(db);
        if (schemaVersion() < kSchemaVersion) {   // another process may have been first
            db.executeScript(QStringLiteral(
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
                "PRAGMA user_version=1;"));
        }
        tx.commit();
    }

    int schemaVersion() { return db.scalar(QStringLiteral("PRAGMA user_version")).toInt(); }

    // Id of the key at `parts`; -1 when a key on the way is missing, unless
    // `create`, which adds the missing keys with the names as given.
    qint64 resolve(const QStringList &parts, bool create)
    {
        qint64 id = kRoot;
        for (const QString &part : parts) {
            const QVariant child =
                db.scalar(QStringLiteral("SELECT id FROM keys WHERE parent=?1 AND fold=?2"),
                          {id, fold(part)});
            if (child.isValid()) {
                id = child.toLongLong();
            } else if (create) {
                db.execute(QStringLiteral("INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)"),
                           {id, part, fold(part)});
                id = db.lastInsertId();
            } else {
                return -1;
            }
        }
        return id;
    }

    void removeKeys(const std::vector<qint64> &ids)
    {
        for (qint64 id : ids) {
            db.execute(QStringLiteral("DELETE FROM vals WHERE key=?1"), {id});
            db.execute(QStringLiteral("DELETE FROM keys WHERE id=?1"), {id});
        }
    }

    // Writes a value into the key `id`. An existing value keeps its name as
    // first written and its place in the enumeration; only its type and
    // data change.
    void writeValue(qint64 id, const QString &name, const Value &value)
    {
        QVariant data;
        switch (value.type) {
        case Type::Text: data = stored(value.text); break;
        case Type::Number: data = qint64(value.number); break;
        // An empty value is a blob of no bytes, not NULL (a null array binds NULL).
        case Type::Binary: data = value.bytes.isNull() ? QByteArray("", 0) : value.bytes; break;
        }
        const int type = int(value.type);
        if (db.execute(QStringLiteral("UPDATE vals SET type=?1, data=?2 WHERE key=?3 AND fold=?4"),
                       {type, data, id, fold(name)})
            == 0)
            db.execute(QStringLiteral("INSERT INTO vals(key, name, fold, type, data) "
                                      "VALUES(?1, ?2, ?3, ?4, ?5)"),
                       {id, stored(name), fold(name), type, data});
    }

    // Runs `body` as one transaction on the file and returns its result; on
    // any failure rolls back, records the error and returns `fallback`.
    template <typename R, typename Fn>
    R run(Mode mode, R fallback, Fn body)
    {
        QMutexLocker lock(&mutex);
        try {
            open();
            if (mode == Mode::Write && notWritable)
                throw *notWritable;
            R result = mode == Mode::Write ? writing(body) : reading(body);
            lastError.clear();
            return result;
        } catch (const DbError &e) {
            // A full disk is named with the settings' folder: the engine's
            // sentence speaks of a database.
            lastError = e.number() == err::DiskFull
                ? QStringLiteral("Brak miejsca na dysku z folderem %1: zwolnij miejsce na tym dysku i spróbuj ponownie.")
                      .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()))
                : e.message();
            // One warning per distinct failure, so a missing folder does not
            // flood the log with a line for every setting read.
            if (lastWarned != lastError) {
                lastWarned = lastError;
                QString text = lastError;
                if (!e.detail().isEmpty())
                    text += QStringLiteral(" (%1)").arg(e.detail());
                qWarning().noquote() << "Magazyn ustawień" << QDir::toNativeSeparators(file) << ":"
                                     << text;
            }
            return fallback;
        }
    }

    // The same for a call on the existing key at `path`: `body` gets its id,
    // and a missing key answers `fallback` without being a failure.
    template <typename R, typename Fn>
    R runOnKey(const QString &path, Mode mode, R fallback, Fn body)
    {
        const QStringList parts = splitPath(path);
        return run(mode, fallback, [&]() -> R {
            const qint64 id = resolve(parts, false);
            return id < 0 ? fallback : body(id);
        });
    }

    // A write takes the write lock at once (BEGIN IMMEDIATE): a transaction
    // that read first could not upgrade its lock once another process wrote.
    template <typename Fn>
    auto writing(Fn &body)
    {
        Transaction tx(db);
        auto result = body();
        tx.commit();
        return result;
    }

    // A read takes a plain (deferred) transaction: it waits for no writer,
    // yet all its statements see the file in one state.
    template <typename Fn>
    auto reading(Fn &body)
    {
        db.execute(QStringLiteral("BEGIN"));
        try {
            auto result = body();
            db.execute(QStringLiteral("COMMIT"));
            return result;
        } catch (const DbError &) {
            try {
                db.execute(QStringLiteral("ROLLBACK"));
            } catch (const DbError &) {
                // SQLite has ended the transaction already.
            }
            throw;
        }
    }

    // The names `sql` lists for the id of the key at `path`: its subkeys or
    // its values, in creation order.
    QStringList names(const QString &path, const QString &sql)
    {
        return runOnKey(path, Mode::Read, QStringList(), [&](qint64 id) {
            QStringList result;
            Cursor c = db.cursor(sql, {id});
            while (c.next())
                result << c.value(0).toString();
            return result;
        });
    }
};

// d is made before m_path (declaration order): Impl only keeps a reference to
// it, read from the first call in the body on.
SettingsStore::SettingsStore(const QString &filePath) : d(std::make_unique<Impl>(m_path)), m_path(filePath)
{
    // Open at once so the file and its folder exist from the start; a
    // failure is kept in lastError() and retried by the next call.
    d->run(Mode::Read, false, [] { return true; });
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
    instancePtr->d->db.close();
    instancePtr->d->lastError.clear();
    instancePtr->d->lastWarned.clear();
    instancePtr->m_path = filePath.isEmpty() ? defaultPath() : filePath;
}

void SettingsStore::closeInstance()
{
    SettingsStore *store = nullptr;
    {
        QMutexLocker lock(&instanceMutex);
        store = instancePtr;
    }
    if (store)
        store->close();
}

void SettingsStore::close()
{
    QMutexLocker lock(&d->mutex);
    if (!d->db.isOpen())
        return;
    // The last connection to close checkpoints on its own; another process
    // still holding the file open would keep the log, so the log is copied
    // into the file and emptied first.
    if (!d->notWritable) {
        try {
            d->db.executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        } catch (const DbError &e) {
            qWarning().noquote() << "Magazyn ustawień" << QDir::toNativeSeparators(d->file) << ":" << e.message();
        }
    }
    d->db.close();
}

QString SettingsStore::lastError() const
{
    QMutexLocker lock(&d->mutex);
    return d->lastError;
}

bool SettingsStore::isAvailable()
{
    return d->run(Mode::Read, false, [] { return true; });
}

bool SettingsStore::keyExists(const QString &path)
{
    return d->runOnKey(path, Mode::Read, false, [](qint64) { return true; });
}

void SettingsStore::createKey(const QString &path)
{
    const QStringList parts = splitPath(path);
    d->run(Mode::Write, false, [&] {
        d->resolve(parts, true);
        return true;
    });
}

bool SettingsStore::deleteKey(const QString &path)
{
    if (splitPath(path).isEmpty())
        return false;   // the root is not a key that can go
    return d->runOnKey(path, Mode::Write, false, [&](qint64 id) {
        if (d->db.scalar(QStringLiteral("SELECT 1 FROM keys WHERE parent=?1 LIMIT 1"), {id}).isValid())
            return false;   // has subkeys
        d->removeKeys({id});
        return true;
    });
}

bool SettingsStore::deleteTree(const QString &path)
{
    if (splitPath(path).isEmpty())
        return false;
    return d->runOnKey(path, Mode::Write, false, [&](qint64 id) {
        // Collect the whole subtree breadth first, then remove it; all in
        // this one transaction, so another process sees all or nothing.
        std::vector<qint64> ids{id};
        Statement st = d->db.prepare(QStringLiteral("SELECT id FROM keys WHERE parent=?1"));
        for (std::size_t i = 0; i < ids.size(); ++i) {
            st.reset();
            st.bindInt(1, ids[i]);
            while (st.step())
                ids.push_back(st.value(0).toLongLong());
        }
        d->removeKeys(ids);
        return true;
    });
}

bool SettingsStore::renameKey(const QString &path, const QString &newName)
{
    if (splitPath(path).isEmpty() || newName.isEmpty() || newName.contains(QLatin1Char('\\')))
        return false;
    return d->runOnKey(path, Mode::Write, false, [&](qint64 id) {
        const QVariant other = d->db.scalar(
            QStringLiteral("SELECT k.id FROM keys k JOIN keys me ON me.id=?1 "
                           "WHERE k.parent=me.parent AND k.fold=?2 AND k.id<>?1"),
            {id, fold(newName)});
        if (other.isValid())
            return false;
        d->db.execute(QStringLiteral("UPDATE keys SET name=?2, fold=?3 WHERE id=?1"),
                      {id, newName, fold(newName)});
        return true;
    });
}

QStringList SettingsStore::subkeys(const QString &path)
{
    return d->names(path, QStringLiteral("SELECT name FROM keys WHERE parent=?1 ORDER BY id"));
}

QStringList SettingsStore::valueNames(const QString &path)
{
    return d->names(path, QStringLiteral("SELECT name FROM vals WHERE key=?1 ORDER BY id"));
}

std::optional<SettingsStore::Value> SettingsStore::value(const QString &path, const QString &name)
{
    using Result = std::optional<Value>;
    return d->runOnKey(path, Mode::Read, Result(), [&](qint64 id) -> Result {
        const RecordSet rs = d->db.snapshot(
            QStringLiteral("SELECT type, data FROM vals WHERE key=?1 AND fold=?2"), {id, fold(name)});
        if (rs.isEmpty())
            return std::nullopt;
        const QVariant data = rs.value(1);
        Value v;
        switch (rs.value(0).toLongLong()) {
        case int(Type::Text):
            v.type = Type::Text;
            v.text = data.toString();
            break;
        case int(Type::Number):
            v.type = Type::Number;
            v.number = quint32(data.toLongLong());
            break;
        case int(Type::Binary):
            v.type = Type::Binary;
            v.bytes = data.toByteArray();
            if (v.bytes.isEmpty())
                v.bytes.clear();   // no bytes read as a null array, the same as no data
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
    return d->runOnKey(path, Mode::Write, false, [&](qint64 id) {
        d->writeValue(id, name, value);
        return true;
    });
}

bool SettingsStore::deleteValue(const QString &path, const QString &name)
{
    return d->runOnKey(path, Mode::Write, false, [&](qint64 id) {
        return d->db.execute(QStringLiteral("DELETE FROM vals WHERE key=?1 AND fold=?2"),
                             {id, fold(name)})
            > 0;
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
    d->run(Mode::Write, false, [&] {
        d->writeValue(d->resolve(parts, true), name, v);
        return true;
    });
}

} // namespace platform::settings
