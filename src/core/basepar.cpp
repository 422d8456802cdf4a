/*
 * Reads and writes single rows of dbpar: a save updates first and inserts only when no row
 * matched, and a read of a missing name may insert the fallback, so reading can write to the
 * database. BaseParSave and BaseParRead trap every exception and report it, while
 * BaseParReadChecked lets it through for callers that must tell a failure from an empty value.
 */
#include "core/basepar.h"

#include "core/errorreport.h"
#include "core/record.h"
#include "platform/db/database.h"

namespace core {

namespace {

constexpr int kNazwaMax = 50;
constexpr int kWartoscMax = 255;

// The empty text is stored as '' (not Null): many names start out empty.
QString stored(const QString &text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

} // namespace

bool BaseParSave(platform::db::Database &db, const QString &name, const QString &value)
{
    try {
        const QString n = name.left(kNazwaMax);
        const QVariant v = WartoscDoZapisu(QStringLiteral("dbpar"), QStringLiteral("wartosc"),
                                           stored(value.left(kWartoscMax)));
        // The number of changed rows tells whether the name exists: the first save of a name
        // updates 0 rows and so inserts one, and a later save updates that row and skips the
        // insert.
        if (db.execute(QStringLiteral("UPDATE dbpar SET wartosc = ? WHERE Indpar = ?"), {v, n}) == 0)
            db.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES (?, ?)"), {n, v});
        return true;
    } catch (...) {
        ErrorReport(QStringLiteral("BaseParSave"));
        return false;
    }
}

QString BaseParRead(platform::db::Database &db, const QString &name, const QString &fallback)
{
    QString result;
    try {
        const QString n = name.left(kNazwaMax);
        const platform::db::RecordSet rs =
            db.snapshot(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = ?"), {n});
        if (!rs.isEmpty()) {
            result = rs.value(0).toString();   // a Null value reads as the empty text
            return result;
        }
        if (!db.isReadOnly())
            db.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES (?, ?)"),
                       {n, stored(fallback.left(kWartoscMax))});
        // Set only after the insert went through: if that throws, the handler returns the still
        // empty result, not the fallback.
        result = fallback;
        return result;
    } catch (...) {
        ErrorReport(QStringLiteral("BaseParRead"));
        return result;
    }
}

QString BaseParReadChecked(platform::db::Database &db, const QString &name, const QString &fallback, bool wstaw)
{
    const QString n = name.left(kNazwaMax);
    const platform::db::RecordSet rs = db.snapshot(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = ?"), {n});
    if (!rs.isEmpty())
        return rs.value(0).toString();
    if (wstaw && !db.isReadOnly())
        db.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES (?, ?)"),
                   {n, stored(fallback.left(kWartoscMax))});
    return fallback;
}

} // namespace core
