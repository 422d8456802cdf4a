#pragma once

// What the maintenance routines share: the options of their connections,
// names shown in messages, the structure and integrity reads, and the
// working copy every file they write goes through. maintenance.cpp holds
// these and the copy-and-verify routines; heldfile.cpp the steps that name,
// exchange, hold and clear database files (the working copy, the swap, the
// renames, the write lock of the file held, the leftovers of a killed run);
// repair/ the repair.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace platform::db::maint {

// Connections used here keep SQLite's own LIKE: they run only the engine's
// copying SQL (VACUUM INTO), which is written for '%' and '_'. The PLCI
// collation (and Val, DateValue) is registered as on every connection, since
// the tables and indexes are declared with it.
OpenOptions maintenanceOptions(const QString &password, bool readOnly, bool exclusive);

// A name of a table or index quoted for SQL.
QString quoteName(const QString &name);

// Both names lead to one file (the same device and inode).
bool sameFile(const QString &a, const QString &b);

// The file starts with the header of a plain (unencrypted) database.
bool hasPlainHeader(const QString &path);

// A path as the user is shown it.
QString shown(const QString &path);

struct SchemaObject {
    QString type;
    QString name;
    QString table;
    QString sql;
    qint64 rootPage = 0;
};

std::vector<SchemaObject> schemaObjects(Database &db);

// The integrity check; `quick` leaves out the comparison of every index
// with its table, and still reads every page in use. `most` problems are
// listed (0: the engine's default of 100). With `stopped`, a check that
// fails after it gave its first lines (the comparison of an index with a
// table that a damaged page cuts short) gives those lines and sets
// `*stopped`, rather than throwing.
QStringList integrityLines(Database &db, bool quick = false, int most = 0, bool *stopped = nullptr);

// A file maintenance writes (its copy, under the name `path` it is to
// take) that the system refused: the machine's fault said in one Polish
// sentence (a full disk, a read-only disk, no right to write, a folder
// gone, an input/output error) with what to do.
DbError writeError(int e, const QString &path);

// Asks the kernel to start writing the file's changed pages to the disk
// without waiting for them (only a head start: a sync still decides).
void startWriteback(int fd);
void startWriteback(const QString &path);

// A file in write-ahead-log mode, or with such a log beside it, brought
// back to a rollback journal (the log played into it) while nobody else
// has it open; refused as busy otherwise. `name`, the file's resolved
// name, must lead to `expected`.
void leaveWriteAheadLog(const QString &name, const QString &password, const FileIdentity &expected);

// The work stopped at the user's request (err::Interrupted).
DbError interrupted();

// The bytes between two steps of a copy: some fifty steps for a whole
// file, never less than 16 MB apart.
qint64 strideOf(qint64 total);

// One step of the work for the progress held (MaintenanceProgress); throws
// interrupted() when the answer is to stop. Nothing without a progress.
void step(qint64 done, qint64 total, const QString &what);

// While it lives, the engine's long statements on `db` (VACUUM INTO, the
// integrity check) give their steps to the progress held: with `growing`,
// the size of that file as it grows towards `total` bytes; otherwise a
// step now and then with the whole not known. A stop asked for interrupts
// the statement; the DbError it throws then is to be passed through
// rethrown(), which gives interrupted() in its place.
class EngineSteps {
public:
    EngineSteps(Database &db, QString what, QString growing = {}, qint64 total = 0);
    ~EngineSteps();
    EngineSteps(const EngineSteps &) = delete;
    EngineSteps &operator=(const EngineSteps &) = delete;

    DbError rethrown(const DbError &e) const;

private:
    static int handler(void *self);
    Database &m_db;
    QString m_what;
    QByteArray m_growing;
    qint64 m_total;
    qint64 m_next = 0;
    qint64 m_calls = 0;
    bool m_stopped = false;
};

// A copy being written: a new file in the folder of its final name, under
// a hidden name of its own (".<final name>.<random>.tmp"), so that nothing
// half written ever stands under a name a user or a restore would take for
// a copy, and no file of the user's is ever removed to make room for it.
// It has the owner, group and permission bits of `likePath` (the file it
// replaces, as a rule). It is locked while it is written; a run that finds
// an unlocked one of the same final name removes it (its writer was
// killed: removeLeftoverCopies). It gets its final name only through
// commit(), once written whole and verified; otherwise it goes, with a
// journal the engine left beside it, when the object does. The final name
// is resolved as the system resolves it when it opens the file: a symbolic
// link stands for the file it names (the copy is written beside that file
// and takes its name, and the link stays a link), and a ".." after a link
// leads out of the folder the link names. A final name whose file this
// process holds for maintenance (ExclusiveUse) is refused at once when
// that file has other hard names or a name too long for the copy beside
// it; a copy for a name this process locked a file under is refused when
// that name leads to another file now (moved away and replaced), before
// anything is written and again as it takes the name; and commit()
// replaces only the file the name led to when the copy began. Every file that maintenance writes and renames is written this
// way.
// What the engine reads beside a database file the moment it opens its
// name `name` (resolved as the system resolves it): a write-ahead log
// ("-wal") or its index ("-shm") that holds anything, and a rollback
// journal ("-journal") whose header is not cleared (another program's
// journal kept in PERSIST mode, its header zeroed, is read as none). Any
// of these, or a link or a folder under such a name, "stands". Refuses
// (err::InvalidArgument, a sentence naming the file, as `path` was given)
// the first that stands beside a name a file is to take that no file of
// its own stands under: it belongs to no file there, and the new file
// would be read through it.
void refuseStrayNeighbours(const QString &name, const QString &path);
// That refusal, of the file `neighbour` beside `path`.
DbError strayNeighbour(const QString &path, const QString &neighbour);

class TempCopy {
public:
    // Called as a copy begins, with its final name (tests: another program
    // moves the database away and puts its own file under the name then).
    static inline std::function<void(const QString &finalPath)> beforeCopy;
    // Called as a copy, or a database file held for maintenance that
    // renameNoReplace renames, takes its final name, just before the
    // rename (`renamed` false) and just after it (tests: a run killed
    // then, another file put under a name then).
    static inline std::function<void(const QString &finalPath, bool renamed)> atRename;
    // Called just after a copy's name and the final name were exchanged,
    // before the file now under the copy's name is looked at (tests:
    // another program renames its own file onto the final name then).
    static inline std::function<void(const QString &finalPath)> afterExchange;

    TempCopy(const QString &finalPath, const QString &likePath);
    ~TempCopy();
    TempCopy(const TempCopy &) = delete;
    TempCopy &operator=(const TempCopy &) = delete;

    const QString &path() const { return m_path; }
    // The copy open to read and write (only this object closes it).
    int descriptor() const { return m_fd; }

    void write(const char *data, qint64 size);
    // How many bytes the copy holds so far.
    qint64 written() const { return m_written; }
    // Copies the first `size` bytes of the file open as `fd` by the
    // kernel's own copy, from where the copy stands; returns how far it got
    // (less when the file systems do not allow it: the rest is written
    // through write()).
    qint64 copyFrom(int fd, qint64 size);
    // Makes the copy `size` bytes long: what lies past what was written
    // reads as zeros (and takes no room on the disk where the file system
    // allows it).
    void extendTo(qint64 size);
    // The disk starts taking what was written while the copy is read back
    // for its check (finishWriting then waits for less).
    void startWriting();
    // Everything written is on the disk.
    void finishWriting();
    // The copy takes its final name: replacing a file of that name, or
    // never (err::InvalidArgument when one exists).
    void commit(bool replace);
    // The copy took its final name (also when commit() then failed).
    bool committed() const { return m_committed; }

private:
    // A step of the copy for the progress, every so often.
    void progressed();
    QString m_final;
    QString m_path;
    int m_fd = -1;
    qint64 m_written = 0;
    qint64 m_total = 0;                       // the size copyFrom was given
    qint64 m_nextStep = 0;
    bool m_committed = false;
    bool m_replacing = false;                 // a file stood under the final name
    std::pair<quint64, quint64> m_target;     // its device and inode
    bool m_held = false;                      // this process holds it (ExclusiveUse)
    bool m_heldName = false;                  // this process locked a file under the name
};

} // namespace platform::db::maint
