#pragma once

// Named parameters kept in a database (table dbpar): the read-only flag,
// users' register rights, register start values, report settings. Names are
// cut to 50 characters and values to 255, on reading and writing alike.

#include <QString>

namespace platform::db { class Database; }

namespace core {

// Stores `value` under `name`, inserting the row when it is missing. False
// (reported) on a database error; the stored value then stays as it was.
bool BaseParSave(platform::db::Database &db, const QString &name, const QString &value);

// The stored value; a missing name is inserted with `fallback`, which is
// returned. In a database opened read-only a missing name gives `fallback`
// without an insertion. On a database error (reported) the empty text.
QString BaseParRead(platform::db::Database &db, const QString &name, const QString &fallback = {});
// The stored value, or `fallback` when the name is missing (inserted with
// it when `wstaw`, as BaseParRead does, except in a read-only database). A
// database error passes to the caller (DbError), for the values whose loss
// must not go unnoticed (a user's rights and hidden registers).
QString BaseParReadChecked(platform::db::Database &db, const QString &name, const QString &fallback = {},
                           bool wstaw = false);

} // namespace core
