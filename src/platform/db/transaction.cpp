#include "platform/db/database.h"
#include "platform/db/errormap.h"

#include <sqlite3.h>

namespace platform::db {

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

} // namespace platform::db
