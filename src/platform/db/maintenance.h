#pragma once

#include "platform/db/uselock.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform::db {

// Maintenance of a closed database file. None of these touches the original
// file until a verified copy exists; on any failure the original stays as it
// was and a DbError with a Polish message is thrown. A file named through a
// symbolic link (or a ".." after one) is replaced where it lies, and the
// link stays a link; a database file held for maintenance (uselock.h) that
// has other hard names is refused before anything is copied.

// The progress of maintenance's long steps (a copy of a file, a
// compaction, the integrity check): called now and then, on the thread
// that runs the step, with how far it got (`done` of `total`; `total` 0
// when the whole is not known) and what it does. False asks the work to
// stop: it stops where stopping loses nothing (before its new file takes a
// name; the copy written so far goes) with DbError err::Interrupted; after
// that the answer is not asked for. Steps are coarse (some tens for a
// whole file), so a progress that repaints costs the copy nothing.
using MaintenanceStep = std::function<bool(qint64 done, qint64 total, const QString &what)>;

// Gives the maintenance run by this thread `step` while the object lives
// (the one before it comes back after).
class MaintenanceProgress {
public:
    explicit MaintenanceProgress(MaintenanceStep step);
    ~MaintenanceProgress();
    MaintenanceProgress(const MaintenanceProgress &) = delete;
    MaintenanceProgress &operator=(const MaintenanceProgress &) = delete;

private:
    MaintenanceStep m_step;
    MaintenanceStep *m_previous;
};

// The refusal of opening again, after maintenance, a file that is not the
// one maintenance left under `path`: the step itself `finished` (its file
// took or kept the name, and it was then replaced) or not.
DbError nameLeadsElsewhere(const QString &path, bool finished);

// The longest name (in bytes) of a database file that maintenance writes or
// replaces: its working copy (".<name>.<up to 7 characters>.tmp") and that
// copy's journal ("-journal") lie beside it, and a file name holds at most
// 255 bytes.
inline constexpr int kLongestMaintainedName = 255 - 21;

// The name under which a new file takes the place of the database at
// `path`, which this process holds (ExclusiveUse): `path` resolved as the
// system resolves it when it opens the file (symbolic links followed, a
// ".." taken after the link before it). Refuses (DbError), before anything
// is copied, when that name does not lead to the file held (device and
// inode), when the file has other hard names (a new file would take only
// one of them, and the old database would stay under the others), or when
// its name is too long for the working copy beside it.
QString replaceableName(const QString &path);

// Removes what maintenance killed midway left beside the database at
// `path`: its hidden working copies (".<name>.<x>.tmp") that nobody
// writes any more, and their journals. Database::open calls it for a
// connection that is the file's only user.
void removeLeftoverCopies(const QString &path);

// The same for every database file (".mdb") in `folder`: the hidden copies
// (".<name>.mdb.<x>.tmp") that a killed backup copy or save as left beside
// its target, which no opening of a database meets. The program's start
// clears the folders it writes such copies in.
void removeLeftoverCopiesIn(const QString &folder);

// Writes a compacted copy beside the file, verifies it (integrity check and
// equal row counts) and only then puts it in the original's place. An
// encrypted file keeps its cipher page size, or gets `pageSize` (1024 or
// 4096) when one is given.
//
// The steps that replace a held file (compactDatabase, changePassword,
// repairDatabase in place) are given the file held (`held`, uselock.h) and
// work on it alone: refused (replacedSinceOpen), with nothing changed, when
// its name leads to another file before the file is opened, or as the new
// file takes the name (that other file stays under it). A file in
// write-ahead-log mode is brought back to a rollback journal first, as
// EngineWriteLock does. The forms given a path hold it themselves.
void compactDatabase(const ExclusiveUse &held, const QString &password, int pageSize = 0);
void compactDatabase(const QString &path, const QString &password, int pageSize = 0);

// Rewrites an encrypted file on cipher pages of `pageSize` (1024 or 4096)
// the way compaction does: a verified copy, then the swap; a failure leaves
// the file as it was. A file already of that size is left alone. Returns
// the page size. A plain file or another size is refused.
int convertPageSize(const QString &path, const QString &password, int pageSize);

// True when the file at `path` is a plain database, one that opens without
// a password (its first bytes are the SQLite header).
bool isPlainDatabaseFile(const QString &path);

// True when the file at `path` is a plain database in write-ahead-log
// mode: its writers lock a file beside it (its "-shm"), not the database
// file, so EngineWriteLock does not keep them out.
bool isWriteAheadLogFile(const QString &path);

// Sets (old empty), changes, or removes (new empty) the file's password.
void changePassword(const ExclusiveUse &held, const QString &oldPassword, const QString &newPassword);
void changePassword(const QString &path, const QString &oldPassword,
                    const QString &newPassword);

// Runs the integrity check; returns the problems found (empty when sound).
// A file too damaged to be opened gives one line saying so; a wrong password
// or a missing file throws.
QStringList integrityCheck(const QString &path, const QString &password);

// What a repair carried over into its new file, and what it could not.
struct RepairReport {
    QStringList notes;          // one line for each table or object with a loss
    qint64 rowsCopied = 0;      // rows written into the new file
    qint64 rowsLost = 0;        // rows of the damaged file that could not be read
    bool lostAtLeast = false;   // some damage hid how many rows it held:
                                // rowsLost is the least number lost (0:
                                // rows were lost, how many is not known)
    qint64 rowsRefused = 0;     // of rowsLost: rows read but refused by the
                                // new file (a value its columns refuse)
    qint64 rowsPutBack = 0;     // of rowsCopied: rows read from pages that no
                                // tree of the damaged file reached any more
    qint64 rowsLeft = 0;        // rows on such pages that fit no table, or
                                // several: not copied (the damaged file keeps them)
    qint64 rowsDoubted = 0;     // rows a damaged index named that no row of
                                // its table had: lost, or made up by the
                                // damage (which, the file does not tell)
    qint64 rowsInDoubt = 0;     // rows the damaged file shows but does not
                                // vouch for (a deleted row's old page, a
                                // row of another table): not copied (the
                                // damaged file keeps them)
    QStringList olderTables;    // tables whose rows were written as the
                                // damaged file shows them, though they may
                                // be older than last committed (named)
    bool olderAny = false;      // the file shows a write that reached it in
                                // part: any table's rows may be older
    QStringList sameLeaves;     // tables whose trees show the same leaf,
                                // two by two ("X i Y"): its rows are in
                                // doubt in both (rowsInDoubt)
    bool partsLost = false;     // part of the structure or a whole table
                                // could not be read or made (see the notes)
    bool committed = false;     // the new file took its name
    // The new file holds every row and object the damaged file held.
    bool complete() const
    {
        return rowsLost == 0 && !lostAtLeast && rowsRefused == 0 && rowsLeft == 0 && rowsDoubted == 0 && rowsInDoubt == 0
               && !partsLost;
    }
};

// Rebuilds the database into `targetPath` from everything that can still be
// read: the structure, then every row that a read of its own rowid returns,
// however the pages around it are damaged, in a time that follows the
// file's size. Returns what could not be read or written, counted.
// `targetPath` must not exist, or be `path` itself: the repair in place,
// which holds the file's use lock (err::Exclusive while anyone uses it) and
// leaves the damaged file as it is until the new one replaces it. The new
// file is written like every copy here (see copyDatabase), with the damaged
// file's owner, group and permission bits, and is refused (err::Corrupt)
// when its own integrity check finds a problem or it does not hold every
// row written into it; it gets the same password as the damaged one. A new
// file that lacks something of the damaged one takes its name only when
// `confirm`, given the report, agrees (no `confirm`: always); otherwise it
// goes and the report says `committed` false.
RepairReport repairDatabase(const QString &path, const QString &password, const QString &targetPath,
                            const std::function<bool(const RepairReport &)> &confirm = {});
class EngineWriteLock;
// The repair in place of the file held, settled (EngineWriteLock, which
// rolled back a crash's journal): its write lock is held to the swap.
RepairReport repairDatabase(const EngineWriteLock &settled, const QString &password,
                            const std::function<bool(const RepairReport &)> &confirm = {});

// Writes a verified copy of the file into `targetPath`, which must not
// exist unless `replaceExisting`. The copy is the file page for page as it
// stands inside a read transaction, so other users keep working meanwhile
// (a commit of theirs waits for the copy); it is written under a hidden
// name of its own in the target's folder, proven (copyproof.h: the file
// byte for byte as that transaction saw it, an encrypted file's every page
// passing its check, a plain one read into a sound structure) and only
// then takes its name. A copy that takes the place of an existing file
// (the last good backup copy, as a rule) passes the full integrity check
// first (every index compared with its table): a file one of whose pages
// stands at an older version (a lost write) is refused (err::Corrupt, the
// advice to repair it said), and the file there stays. The original is
// not changed; on failure nothing is left at `targetPath` (an existing
// file there stays). Refuses (err::Exclusive) while this program's
// maintenance holds the file. The file copied is the one meant
// (isFileMeant): `expected` when it is valid, and the file this process
// holds when it took an exclusive use under `path`; another file put under
// the name is refused (replacedSinceOpen) before anything is copied.
void copyDatabase(const QString &path, const QString &password, const QString &targetPath,
                  bool replaceExisting = false, const FileIdentity &expected = {});

// Copies a file byte for byte (a damaged database, a copy being restored,
// one put back) into `targetPath`, which must not exist unless
// `replaceExisting`. Written like every copy here: under a hidden name of
// its own beside the target, with the owner, group and permission bits of
// the file it replaces (of `path` when it replaces none), flushed to the
// disk; `beforeCommit`, given that name, may check the copy (and refuse it
// by throwing) before it takes its name. On failure nothing is left and an
// existing target stays as it was. A database file this process holds is
// replaced only through replaceDatabase (refused here). A file read under
// a name this process took an exclusive use under must be the file held
// (isFileMeant). Throws DbError.
void copyFile(const QString &path, const QString &targetPath, bool replaceExisting,
              const std::function<void(const QString &copyPath)> &beforeCommit = {});

// Gives a file a new name, never replacing an existing file; false (nothing
// changed) when `to` exists or the rename fails. Refused (a sentence naming
// it, nothing changed) while a log, its index or a journal that no file
// under `to` owns stands beside it (neighbours.h). A database file held for
// maintenance is renamed only through renameDatabase: a name this process
// took an exclusive use under is refused here (err::InvalidArgument). On a
// file system that cannot rename without replacing, the file gets the new
// name as a second hard name and loses the old one; when the old one
// cannot go, the new one goes again, and a failure of that is told
// (DbError naming both names).
bool renameNoReplace(const QString &from, const QString &to);

// Holds the working file of a new database open as `fd` (written under a
// hidden name beside the database it is to become) as maintenance holds
// its working copies, until the descriptor is closed: no clearing of
// leftover copies takes it meanwhile. False when it could not be held.
bool holdWorkingFile(int fd);

class EngineFile;

// The database file held (ExclusiveUse), settled for a step that copies,
// renames or replaces it, as it stands while the object lives. Every such
// step goes through it:
//  - the name leads to the file held (isFileMeant), and every file opened
//    under it is checked the same way before it is read;
//  - a file in write-ahead-log mode (which another program may set), or
//    one with such a log beside it, is brought back to a rollback journal
//    (the log played into it, journal_mode=DELETE), which the engine allows
//    only while nobody else has the file open: refused as busy otherwise;
//  - the engine's write lock is held, as a connection that has begun to
//    write holds it: other programs, which know nothing of the use lock,
//    go on reading, but none may begin to write, so nothing is committed
//    into a file that maintenance copies and then replaces. Taken waiting
//    as the program waits for another user's lock; refused (err::Exclusive)
//    while another program writes;
//  - the journal of another program's unfinished change (it was killed as
//    it wrote, and the file holds part of the change) is refused
//    (err::Exclusive: the program's next opening rolls it back), or, for a
//    repair, rolled back first.
//    A file another program keeps in write-ahead-log mode while it is
//    encrypted is refused (the program reads no such log): nothing is
//    asked, not even a password.
class EngineWriteLock {
public:
    // A journal beside the file: refused; rolled back (a repair, which
    // reads whatever stays); or rolled back where the file vouches for it
    // and refused where it still stands (a file a copy replaces).
    enum UnfinishedChange { RefuseUnfinished, RollBackUnfinished, SettleUnfinished };
    // `alone`: taken only while no other connection has the file in a
    // transaction, not even one that reads (the lock passes through the
    // file's exclusive lock on its way): a step that replaces the file
    // with a copy of it, which nobody should be reading the old file
    // through as it begins.
    EngineWriteLock(const ExclusiveUse &held, const QString &password,
                    UnfinishedChange unfinished = RefuseUnfinished, bool alone = false);
    ~EngineWriteLock();
    EngineWriteLock(const EngineWriteLock &) = delete;
    EngineWriteLock &operator=(const EngineWriteLock &) = delete;

    const ExclusiveUse &held() const { return m_held; }

private:
    const ExclusiveUse &m_held;
    std::unique_ptr<EngineFile> m_file;
};

// The one weighing of a name a database file is written, copied or
// renamed to, and of the file a step replaces or renames: every such step
// goes through it before anything is written. The name is taken as the
// engine will open it (symbolic links followed), with what stands under it
// and beside it (its "-wal", "-shm" and "-journal", whether or not a file
// stands under the name), while the object lives:
//  - a file under the name is a database file like the company's own, and
//    is held and settled: held (ExclusiveUse: refused while a connection of
//    the program has it open), its name fit to be replaced
//    (replaceableName), and settled (EngineWriteLock, through `password`,
//    the password it most likely has): another program's write-ahead log
//    played into it or refused while that program has it open, its crash
//    journal rolled back where the file vouches for it, another program's
//    write refused. Nothing is then left beside the file that the new copy,
//    taking its name, would be read through;
//  - no file under the name: whatever stands beside it belongs to no file
//    there, and is refused (refuseStrayNeighbours, a sentence naming it);
//    nothing is held, and the copy then takes the name only while it is
//    still free and nothing stands beside it.
class HeldTarget {
public:
    // A name a copy is to take (a backup's current or daily copy, the file
    // "Zapisz jako" writes, a new name of the company): a journal beside a
    // file there is rolled back where the file vouches for it and refused
    // where it still stands (SettleUnfinished).
    HeldTarget(const QString &path, const QString &password);
    // The company's own file, which a step replaces or renames: the file
    // `expected` (when valid) must stand under `path`; a journal beside it
    // is weighed as `unfinished` says.
    HeldTarget(const QString &path, const FileIdentity &expected, const QString &password,
               EngineWriteLock::UnfinishedChange unfinished = EngineWriteLock::RefuseUnfinished);
    ~HeldTarget();
    HeldTarget(const HeldTarget &) = delete;
    HeldTarget &operator=(const HeldTarget &) = delete;

    // A file stood under the name and is held.
    bool held() const { return m_lock != nullptr; }
    // Only when held().
    const ExclusiveUse &use() const { return *m_use; }
    const EngineWriteLock &settled() const { return *m_lock; }

private:
    void hold(const QString &path, const FileIdentity &expected, const QString &password,
              EngineWriteLock::UnfinishedChange unfinished);
    std::unique_ptr<ExclusiveUse> m_use;
    std::unique_ptr<EngineWriteLock> m_lock;
};

// The settled file takes the name `to` (beside it or elsewhere), never
// replacing a file; a change of the letters' case alone, on a file system
// that ignores case, goes through a name of its own. False (nothing
// changed) when `to` exists or the rename fails; refused
// (replacedSinceOpen) when the name leads to another file, before the
// rename or as it ran (that file goes back to its name). The use lock and
// the write lock go with the file.
bool renameDatabase(const EngineWriteLock &settled, const QString &to);

// The settled file is replaced by a byte copy of the file at `from`
// (copyFile's copy and check; `beforeCommit` as there).
void replaceDatabase(const EngineWriteLock &settled, const QString &from,
                     const std::function<void(const QString &copyPath)> &beforeCommit = {});

} // namespace platform::db
