#pragma once

// The same-run reference of the benchmarks' time limits: a fixed piece of
// the engine's work, measured by each program beside its own benchmarks, so
// that a time limit follows the processor and the load the program ran on.
//
// The work is the raw whole-register sum (count and two money sums) over
// 100,000 cash rows of an encrypted database on 4 KB cipher pages, through
// the SQLite C API with a small page cache, so that every run reads its
// pages through the page cipher as the large lists and sums do. One
// measurement is the median of five runs. A time limit of a goal is what
// its work may take on the machine the limits were set on; the program
// measures the reference before and after each benchmark and scales the
// limit by the larger of the two against kReferenceMachineMs, never below
// the written limit (a faster machine keeps the goals as set).

#include "platform/db/database.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace bench {

// The reference on the machine the time limits were set on (the 8-core
// development machine, an AMD EPYC virtual machine), in milliseconds: the
// least it took there beside other work.
inline constexpr double kReferenceMachineMs = 11.0;
// The disk reference there, in milliseconds: the least one synced commit
// took beside other work.
inline constexpr double kDiskReferenceMachineMs = 1.5;
// The counter of a benchmark that measured the disk's reference in turns.
inline constexpr const char *kDiskCounter = "disk_ref_ms";

class Reference {
public:
    // One measurement of the processor's reference in milliseconds (and one
    // of the disk's, kept in disk()); 0 when the reference could not be made
    // (its goals then keep their limits unscaled).
    double measure()
    {
        if (!ready())
            return 0;
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            sqlite3_stmt *st = nullptr;
            sqlite3 *h = m_db->handle();
            if (sqlite3_prepare_v2(h, "SELECT count(*), sum(Ma), sum(Wn) FROM kadok WHERE Indrka = 1", -1, &st,
                                   nullptr)
                != SQLITE_OK) {
                sqlite3_finalize(st);
                return 0;
            }
            const bool ok = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int64(st, 0) == kRows;
            sqlite3_finalize(st);
            if (!ok)
                return 0;
            runs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        const double ms = median(runs);
        runs.clear();
        for (int i = 0; i < 5; ++i)
            runs.push_back(syncedCommit());
        if (runs.back() > 0)
            m_disk.push_back(median(runs));
        m_all.push_back(ms);
        m_last.start();
        return ms;
    }

    // A measurement taken within the last second, or a new one.
    double recent()
    {
        if (!m_all.empty() && m_last.isValid() && m_last.elapsed() < 1000)
            return m_all.back();
        return measure();
    }

    // One synced commit of the reference's file, in milliseconds (0 when the
    // reference could not be made).
    double syncedCommit()
    {
        if (!ready())
            return 0;
        try {
            QElapsedTimer t;
            t.start();
            platform::db::Transaction tx(*m_db);
            m_db->execute(QStringLiteral("UPDATE zapis SET n = n + 1"));
            tx.commit();
            return double(t.nsecsElapsed()) / 1e6;
        } catch (...) {
            return 0;
        }
    }

    // Every measurement of the run, in order: the processor's and the disk's.
    const std::vector<double> &all() const { return m_all; }
    const std::vector<double> &disk() const { return m_disk; }

    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

private:
    static constexpr int kRows = 100000;

    bool ready()
    {
        if (m_db)
            return true;
        if (m_failed)
            return false;
        try {
            m_dir = std::make_unique<QTemporaryDir>();
            platform::db::OpenOptions o;
            o.password = QStringLiteral("wzorzec");
            o.create = true;
            o.cipherPageSize = platform::db::kNewCipherPageSize;
            auto db = std::make_unique<platform::db::Database>();
            db->open(m_dir->filePath(QStringLiteral("wzorzec.mdb")), o);
            db->execute(QStringLiteral("CREATE TABLE kadok (id INTEGER PRIMARY KEY, Indrka INTEGER NOT NULL, "
                                       "Numer TEXT, Ma INTEGER, Wn INTEGER)"));
            {
                platform::db::Transaction tx(*db);
                auto st = db->prepare(QStringLiteral("INSERT INTO kadok (Indrka, Numer, Ma, Wn) VALUES (1, ?, ?, ?)"));
                for (int i = 0; i < kRows; ++i) {
                    st.reset();
                    st.bindText(1, QString::number(i + 1));
                    const qint64 kwota = qint64(i % 9973 + 1) * 100;
                    if (i % 3) {
                        st.bindInt(2, kwota);
                        st.bindNull(3);
                    } else {
                        st.bindNull(2);
                        st.bindInt(3, kwota);
                    }
                    st.exec();
                }
                tx.commit();
            }
            db->execute(QStringLiteral("CREATE TABLE zapis (n INTEGER NOT NULL)"));
            db->execute(QStringLiteral("INSERT INTO zapis VALUES (0)"));
            // A small cache: each run reads its pages through the cipher.
            db->execute(QStringLiteral("PRAGMA cache_size = 64"));
            m_db = std::move(db);
            return true;
        } catch (...) {
            std::fprintf(stderr, "bench: the reference database could not be made; time limits stay unscaled\n");
            m_failed = true;
            return false;
        }
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<platform::db::Database> m_db;
    bool m_failed = false;
    std::vector<double> m_all;
    std::vector<double> m_disk;
    QElapsedTimer m_last;
};

inline Reference &reference()
{
    static Reference r;
    return r;
}

} // namespace bench
