#pragma once

// What the tests of maintenance share: a folder of their own, a small
// database with an AUTOINCREMENT table, an index, a view and a second table,
// a repair that refuses a file, and readers of what the rows hold.

#include "platform/db/database.h"
#include "dberrors.h"
#include "platform/db/maintenance.h"
#include "platform/db/maintenance_shared.h"
#include "platform/db/pagecipher.h"
#include "platform/db/mappedread.h"
#include "platform/db/storedpages.h"
#include "platform/db/uselock.h"
#include "platform/files/zapispliku.h"
#include "fixtures/stronybazy.h"
#include "fixtures/przerwany.h"
#include "fixtures/szyfrstron.h"
#include "fixtures/plikbazy.h"

#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <limits>
#include <map>
#include <functional>
#include <optional>
#include <tuple>
#include <chrono>
#include <csignal>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace maintenance_fixture {

using namespace platform::db;
using fixture::fileBytes;
using fixture::withPassword;

class MaintenanceTest : public QObject {
protected:
    QTemporaryDir m_dir;
    int m_counter = 0;

    // A database with an AUTOINCREMENT table of `rows` rows, an index, a view
    // and a structure version, as the wizard would leave it.
    // A repair of the file `bytes` written at `path` that refuses it: its
    // message, and whether the file was left as it was.
    struct Refusal {
        QString message;
        bool untouched = false;
    };
    static Refusal refusedRepair(const QString &path, const QString &password, const QByteArray &bytes)
    {
        Refusal out;
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                return out;
        }
        try {
            repairDatabase(path, password, path, [](const RepairReport &) { return true; });
        } catch (const DbError &e) {
            out.message = e.message();
        }
        out.untouched = fileBytes(path) == bytes;
        return out;
    }

    QString makeDatabase(const QString &password, int rows, int pageSize = 0)
    {
        const QString path = m_dir.filePath(QStringLiteral("baza%1.mdb").arg(++m_counter));
        Database db;
        OpenOptions o = withPassword(password);
        o.create = true;
        o.cipherPageSize = pageSize;
        db.open(path, o);
        db.executeScript(QStringLiteral(
            "CREATE TABLE k (Id INTEGER PRIMARY KEY AUTOINCREMENT, nazwa TEXT COLLATE PLCI, dane TEXT);"
            "CREATE UNIQUE INDEX k_nazwa ON k (nazwa);"
            "CREATE VIEW k_widok AS SELECT nazwa FROM k;"
            "CREATE TABLE m (kod TEXT COLLATE PLCI PRIMARY KEY, opis TEXT);"
            "PRAGMA user_version = 227;"
            "PRAGMA application_id = 4711;"));
        Transaction tx(db);
        Statement ins = db.prepare(QStringLiteral("INSERT INTO k (nazwa, dane) VALUES (?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            ins.bind(1, QStringLiteral("Łódź %1").arg(i));
            ins.bind(2, QString(200, QChar(u'a' + i % 26)));
            ins.exec();
            ins.reset();
        }
        for (int i = 1; i <= 10; ++i)
            db.execute(QStringLiteral("INSERT INTO m VALUES (?, ?)"), {QStringLiteral("K%1").arg(i), i});
        tx.commit();
        return path;
    }

    // Working files of maintenance left in the test folder (hidden or not).
    QStringList leftovers() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral("*.tmp"), QStringLiteral("*.tmp-journal")},
                                            QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // A test's rows: a plain database and an encrypted one.
    static void plainAndEncrypted()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString();
        QTest::newRow("encrypted") << QStringLiteral("tajne");
    }

    static qlonglong count(Database &db, const QString &table)
    {
        return db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
    }

    // What the rows of both tables hold, as one text.
    static QString content(const QString &path, const QString &password)
    {
        Database db;
        db.open(path, withPassword(password));
        return db.scalar(QStringLiteral("SELECT group_concat(Id || nazwa || dane, '|') FROM k")).toString()
            + db.scalar(QStringLiteral("SELECT group_concat(kod || opis, '|') FROM m")).toString();
    }

    // Whether the library alone reads the file with this key and page size
    // (no guessing of ours on the way).
    static bool readsWithPageSize(const QString &path, const QString &password, int pageSize)
    {
        sqlite3 *raw = nullptr;
        const QByteArray key = password.toUtf8();
        int rc = openEngine(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY,
                            std::string_view(key.constData(), std::size_t(key.size())), pageSize);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        return rc == SQLITE_OK;
    }

    // Every row of t, as one text.
    static QString content4343(const QString &path)
    {
        Database db;
        db.open(path);
        return db.scalar(QStringLiteral("SELECT count(*) || ':' || sum(Kwota) || ':' || group_concat(Id || Opis, '|') "
                                        "FROM (SELECT * FROM t ORDER BY Id)"))
            .toString();
    }
};

} // namespace maintenance_fixture
