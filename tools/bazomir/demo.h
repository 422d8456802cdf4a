#pragma once

// The demonstration company: a database with a company, the administrator,
// registers, dictionaries, a few cash and bank documents and the invoices and
// a contract bill of the sibling programs that they settle, so the program
// has something to show on its first run.

#include <QDate>
#include <QString>
#include <QStringList>

namespace platform::db { class Database; }

namespace bazomir {

// Password of the demo company's administrator "AD".
inline constexpr const char *kDemoAdminPassword = "demo";

// The sibling programs of the demo company (sales, purchases, contracts),
// whose invoices and bills its cash and bank documents settle.
inline const QStringList kDemoSiblings{QStringLiteral("XH"), QStringLiteral("QD"), QStringLiteral("YQ")};

// Writes the demo company's rows into a freshly created database (inside the
// caller's transaction when there is one). Documents are dated in the month
// of `today`, never after it; the periods cover the year of `today`.
void fillDemoData(platform::db::Database &db, const QDate &today);

// Creates the demo database at `path` (no password; refuses an existing
// file) and adds it to the handy list of databases. When the list cannot be
// written, the database stays created and HandyListError says why.
void createDemoDatabase(const QString &path, const QDate &today = QDate::currentDate());

// Adds a database to the program's handy list in the settings store: key
// "SOFTWARE\Wolvar Software\Zenkor\Bazy danych\<file name without .mdb>"
// with "Folder" = the full path and "Aktywna" = "1". What is written is read
// back; a store that cannot be written throws HandyListError.
void addToHandyList(const QString &path);
// The same unless the list already has an entry of that name: false then,
// and nothing is changed.
bool addToHandyListIfMissing(const QString &path);
// The handy-list key of a database file.
QString handyListKey(const QString &path);
// Records the cipher page size of `path` in its handy-list entry ("Rozmiar
// strony"), when the list has an entry for that file.
void recordPageSize(const QString &path, int pageSize);

// Polish name of a month, 1 to 12 ("Styczeń" ... "Grudzień").
QString monthName(int month);

} // namespace bazomir
