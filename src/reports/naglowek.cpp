#include "reports/naglowek.h"

#include "platform/db/database.h"

#include <exception>

namespace reports {

void RepNaglowekRead(platform::db::Database &db, QStringList &naglowek)
{
    naglowek = QStringList(kNaglowekLinie + 1, QString());
    try {
        const platform::db::RecordSet rs = db.snapshot(QStringLiteral(
            "SELECT Naglowek1, Naglowek2, Naglowek3 FROM dbfir LIMIT 1"));
        if (rs.isEmpty())
            return;
        for (int i = 1; i <= kNaglowekLinie; ++i)
            naglowek[i] = rs.value(i - 1).toString();   // Null gives ""
    } catch (const std::exception &) {
        // A missing table or column leaves the lines empty; the report
        // prints without its header.
    }
}

} // namespace reports
