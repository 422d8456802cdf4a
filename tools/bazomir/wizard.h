#pragma once

// Creating a database and bringing an older one up to the structure of
// schema.h. Everything that writes runs in one transaction: a failure leaves
// the file as it was.

#include <QString>
#include <QStringList>
#include <compare>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace platform::db { class Database; }

namespace bazomir {

// A failure of the wizard with a Polish message for the user.
class WizardError : public std::runtime_error {
public:
    explicit WizardError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }
private:
    QString m_message;
};

// The handy list of databases in the settings store could not be written.
class HandyListError : public WizardError {
public:
    using WizardError::WizardError;
};

// A structure version: the pair VerMajor, VerMinor of the "PE" row of dbprg.
struct Version {
    int major = 0;
    int minor = 0;
    auto operator<=>(const Version &) const = default;
    QString toString() const { return QStringLiteral("%1.%2").arg(major).arg(minor); }
};

// The program's own version (pelikor_version.h): the structure it expects.
Version programVersion();

// One step of the upgrade path. The steps run in order for every version
// the database has not reached yet; a new database runs them all. The
// structure itself is always brought to schema.h in one go (there is only
// the current definition); a step carries the data migration that goes with
// its version: `beforeStructure` runs while the old tables and columns still
// exist (e.g. to fill or clean values the new constraints would refuse),
// `afterStructure` once every table has its new form (e.g. to fill a new
// column from old data). Both run inside the upgrade's transaction.
struct UpgradeStep {
    Version to;
    QString description;
    std::function<void(platform::db::Database &)> beforeStructure;
    std::function<void(platform::db::Database &)> afterStructure;
};

// The upgrade path of this program. The first step, "create", leads from
// nothing to the first structure; the last step's version is the program's.
const std::vector<UpgradeStep> &upgradeSteps();

// What an upgrade did.
struct UpgradeReport {
    std::optional<Version> from;   // nullopt: the database had no "PE" row
    Version to;
    bool changed = false;          // false: the database was already current
    QStringList createdTables;
    QStringList rebuiltTables;
    // "table.column": columns the structure does not know (a sibling program
    // added them to a shared table, or an older structure had them) that a
    // rebuild of one of our tables kept, with their data.
    QStringList keptColumns;
    // "table.column": columns added to an existing table of a sibling program.
    QStringList addedColumns;
    QStringList stepsRun;          // descriptions, in order
};

// The structure version of an open database; nullopt when it has no dbprg
// table or no "PE" row in it.
std::optional<Version> databaseVersion(platform::db::Database &db);

// Brings an open database to the current structure in one transaction (or
// inside the caller's): missing tables are created, one of our tables whose
// columns or constraints differ from the definition is rebuilt with its data,
// a sibling program's table only gets the columns and indexes it lacks (see
// syncStructure), indexes are made to match, dbkol is rewritten and the "PE"
// row set to the program's version. A database of the suite without the
// "PE" row gets this program's structure added; a file with tables but no
// dbprg is not a database of the suite and is refused with WizardError, as
// is a database newer than the program; an equal version changes nothing.
// Data that the new structure refuses makes it fail (platform::db::DbError)
// with nothing changed.
UpgradeReport upgradeDatabase(platform::db::Database &db);
// The same over a given path of steps (tests of the mechanism).
UpgradeReport upgradeDatabase(platform::db::Database &db, const std::vector<UpgradeStep> &steps);

// Makes every table and index of the definition match, whatever the version
// says (used by the upgrade; exposed for the tests and the demo). Our own
// tables are rebuilt to the definition, keeping every column it does not
// know with its declaration and data, and lose the indexes it does not
// name. A column a rebuild could not keep fails the upgrade (WizardError)
// when it holds any value. A sibling program's table (TableDef::sibling) is never rebuilt and
// keeps every column and index it has: a missing column is added with ALTER
// TABLE ADD COLUMN, and one that cannot be added that way (a key or a
// required column) fails with WizardError.
void syncStructure(platform::db::Database &db, UpgradeReport *report = nullptr);
// Rewrites dbkol from the definition.
void writeColumnProperties(platform::db::Database &db);

// Sibling programs of the suite that may be written into dbprg on request.
QStringList siblingProgramCodes();               // "WJ", "XH", "QD", "YQ"
QString siblingProgramName(const QString &code);  // empty for an unknown code
// Writes (or replaces) the dbprg rows of the given sibling codes, version 1.0.
// Unknown codes are refused with WizardError.
void writeSiblingPrograms(platform::db::Database &db, const QStringList &codes);

struct CreateOptions {
    QString password;        // empty: a plain file without a password
    QStringList siblings;    // sibling program codes to write into dbprg
    int cipherPageSize = 0;  // an encrypted file's page size: 0 for the size of new
                             // files (4 KB), 1024 for the library's old default
};

// Creates a new database file with the whole structure. Refuses an existing
// path. The database is written to a temporary file beside `path` and moved
// into place only when it is complete. `fill`, when given, runs on the new
// database inside the creating transaction (the demo data).
void createDatabase(const QString &path, const CreateOptions &options = {},
                    const std::function<void(platform::db::Database &)> &fill = {});

// Opens an existing file and upgrades it (upgradeDatabase). Throws DbError
// when the file cannot be opened and WizardError for a refused version.
UpgradeReport upgradeFile(const QString &path, const QString &password);

} // namespace bazomir
