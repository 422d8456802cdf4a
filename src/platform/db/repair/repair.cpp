#include "platform/db/maintenance.h"

#include "platform/db/maintenance_shared.h"
#include "platform/db/repair/damagedfile.h"
#include "platform/db/repair/findings.h"
#include "platform/db/repair/indexes.h"
#include "platform/db/repair/loosepages.h"
#include "platform/db/repair/newfile.h"
#include "platform/db/repair/reading.h"
#include "platform/db/mappedread.h"
#include "platform/db/uselock.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <optional>
#include <set>
#include <vector>

// The repair rebuilds a damaged file into a new one in these steps, each in
// a file of its own beside this one:
//  - damagedfile: a crash's journal rolled back first, then the file's
//    pages read as stored, and the engine's connection to it (a file cut
//    short through a copy padded with its pages as stored; a plain file
//    whose header lies, headerlies, through a copy that mends it);
//  - findings: what the integrity check names, and whose pages those are;
//  - loosepages: rows on pages no tree reaches, and the table each belongs to;
//  - newfile: the new file written, each table through tablecopy (the walk
//    of its tree, rowwalk; what the file vouches for of each row it shows,
//    evidence; and the rows it lost, losses), with the notes of what it
//    lacks;
//  - here: in place, the file held against the program's other users
//    and, by the engine's write lock, other programs' writes from the
//    first read to the swap; the new file takes the damaged file's name
//    once verified, and only when the user agrees to what it lacks.

namespace platform::db {

using namespace maint;
using namespace repair;

namespace {

// The objects of the file's structure. A structure that cannot be read at
// all ends the repair; one read part way is noted.
std::vector<SchemaObject> readStructure(Database &source, const QString &path, RepairReport &report)
{
    std::vector<SchemaObject> objects;
    try {
        Cursor c = source.cursor(QStringLiteral(
            "SELECT type, name, tbl_name, sql, rootpage FROM sqlite_master WHERE sql IS NOT NULL"));
        while (c.next())
            objects.push_back({c.value(0).toString(), c.value(1).toString(), c.value(2).toString(),
                               c.value(3).toString(), c.value(4).toLongLong()});
    } catch (const DbError &e) {
        if (objects.empty())
            throw DbError(err::Corrupt,
                          QStringLiteral("Nie można odczytać struktury bazy danych „%1”; naprawa "
                                         "jest niemożliwa. Odtwórz bazę z kopii zapasowej.")
                              .arg(shown(path)),
                          e.detail(), e.engineCode());
        report.notes << QStringLiteral("Nie udało się odczytać całej struktury bazy danych: %1").arg(e.detail());
        report.partsLost = true;
    }
    return objects;
}

// The integrity check of the damaged file, and whose pages the problems it
// names lie on: a second connection that notes the pages it reads goes
// through every index once.
Findings checkDamaged(DamagedFile &file, QString &failure, QStringList &notes)
{
    Findings findings = readFindings(file.source, failure);
    if (!failure.isEmpty())
        notes << QStringLiteral("Sprawdzenie spójności przerwane: %1").arg(failure);
    else if (!findings.lines.isEmpty())
        notes << QStringLiteral("Sprawdzenie spójności znalazło problemy (%1), np.: %2")
                     .arg(findings.lines.size())
                     .arg(findings.lines.first());
    return findings;
}

void locateIndexPages(DamagedFile &file, const QString &password, const std::vector<SchemaObject> &objects,
                      Findings &findings)
{
    std::vector<QString> tables;
    for (const SchemaObject &o : objects)
        if (o.type == QLatin1StringView("table") && o.rootPage != 0)
            tables.push_back(o.name);
    try {
        Database reader;
        OpenOptions read = maintenanceOptions(password, true, false);
        read.mappedReads = true;
        read.cipherPageSize = file.source.cipherPageSize();
        reader.open(file.readPath, read);
        useRepairCache(reader);
        findIndexPages(reader, tables, findings);
    } catch (const DbError &) {
    }
}

// The repair into `targetPath`, or in place of the file `held` (then
// `targetPath` is its name).
RepairReport repairFile(const EngineWriteLock *settled, const QString &path, const QString &password,
                    const QString &targetPath, const std::function<bool(const RepairReport &)> &confirm)
{
    const bool inPlace = settled != nullptr;
    // In place, nobody may use the file until the new one stands there
    // (the use lock), nor may another program, which knows nothing of it,
    // write it from the first read to the swap (the engine's write lock,
    // taken once a crash's journal was rolled back); the name must lead to
    // the file held (never to one put under it since), and a file that
    // could not be replaced is refused before it is read.
    const FileIdentity held = inPlace ? settled->held().file() : FileIdentity{};
    if (inPlace) {
        requireFileMeant(path, identityOfName(path), held);
        replaceableName(path);
    } else {
        // Settled as the file held is (EngineWriteLock): what the repair
        // reads is the file as its last commit left it.
        const QString real = QFileInfo(path).canonicalFilePath();
        rollBackCrashedChange(path, password);
        playLogToRead(real.isEmpty() ? path : real, password);
    }
    RepairReport report;
    QStringList &notes = report.notes;

    DamagedFile file;
    openDamaged(file, path, password, targetPath, notes);
    if (inPlace) {
        // What the engine reads is the file held (or a copy of it).
        requireFileMeant(path, identityOfName(path), held);
        if (file.readPath == path)
            requireFileMeant(path, file.source.fileIdentity(), held);
    }
    QString checkFailure;
    Findings findings = checkDamaged(file, checkFailure, notes);
    const std::vector<SchemaObject> objects = readStructure(file.source, path, report);
    locateIndexPages(file, password, objects, findings);

    // Pages no tree reaches, which the integrity check shows as never used
    // (or which it may not have come to), and leaves of a tree that are
    // another table's (rows its indexes lack): their rows go back into
    // their tables (readLoosePages).
    // A table whose root another table's page took shows none of its rows,
    // whatever the check says.
    ListedByTable listed(file.source);
    LooseEvidence evidence;
    std::set<QString> checked;   // tables a page of whose tree the check names
    if (file.pagesRead) {
        evidence.lost = lostTrees(file.pages, file.source, objects);
        checked = treesWithNamedPages(file.pages, objects, findings);
    }
    if (file.pagesRead
        && (findings.pagesUnused || !findings.listed || !checkFailure.isEmpty() || file.padded
            || !findings.rowsLacking.empty() || !evidence.lost.empty()))
        evidence = weighLoosePages(file.pages, file.source, objects, listed, findings, checked, evidence.lost);
    // Two tables' trees that show the same leaf (which the integrity check
    // does not see: each tree reads whole) cannot both be right, where the
    // file names damage in one of them.
    if (file.pagesRead)
        evidence.shared =
            sameLeaves(file.pages, file.source, objects, damageNamed(checked, objects, findings, evidence.lost));
    // A leaf that another table's whole index names is that table's page
    // (weighLoosePages), and a lost tree shows none of its table's rows:
    // neither is a leaf whose table nothing tells.
    std::vector<std::pair<QString, QString>> told;
    for (const auto &[table, rows] : evidence.foreign)
        for (const QString &owner : rows.owners)
            told.emplace_back(table, owner);
    for (const QString &table : evidence.lost)
        if (const auto it = evidence.shared.find(table); it != evidence.shared.end())
            for (const QString &other : it->second.with)
                told.emplace_back(table, other);
    for (const auto &[table, other] : told)
        for (const auto &[one, two] : {std::pair{other, table}, std::pair{table, other}})
            if (const auto it = evidence.shared.find(one); it != evidence.shared.end()) {
                it->second.with.erase(two);
                if (it->second.with.empty())
                    evidence.shared.erase(it);
            }
    // The integrity check names pages that nothing uses as damage of the
    // list of free pages: so only where they hold no rows.
    if (findings.freeList && (!evidence.loose.read || evidence.loose.pagesWithRows == 0))
        notes << QStringLiteral("Lista wolnych stron pliku była uszkodzona; nie należą do niej żadne wiersze, "
                                "a w naprawionej bazie utworzono ją od nowa.");

    // The new file keeps the password (a plain file stays plain).
    const QString targetPassword = hasPlainHeader(path) ? QString() : password;
    OpenOptions create = maintenanceOptions(targetPassword, false, false);
    create.create = true;
    create.cipherPageSize = file.source.cipherPageSize();   // the damaged file's page size
    // The new file is written beside its target, with the damaged file's
    // owner, group and permission bits, and takes its name once whole.
    TempCopy temp(targetPath, path);
    Database target;
    try {
        target.open(temp.path(), create);
        useRepairCache(target);
        writeRepaired(file, target, objects, findings, checkFailure, evidence, listed, report);
        target.close();
        file.source.close();
        temp.finishWriting();
        // A new file without some of what the damaged one held takes its
        // name only when the caller, told what it lacks, agrees.
        if (!report.complete() && confirm && !confirm(report))
            return report;
        temp.commit(inPlace);
        report.committed = true;
    } catch (...) {
        target.close();
        throw;
    }
    return report;
}

} // namespace

RepairReport repairDatabase(const QString &path, const QString &password, const QString &targetPath,
                            const std::function<bool(const RepairReport &)> &confirm)
{
    if (sameFile(targetPath, path)) {
        const ExclusiveUse use(path);
        const EngineWriteLock settled(use, password, EngineWriteLock::RollBackUnfinished);
        return repairFile(&settled, path, password, path, confirm);
    }
    if (QFileInfo::exists(targetPath))
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Plik „%1” już istnieje. Wskaż nazwę nowego pliku dla "
                                     "naprawionej bazy danych.")
                          .arg(shown(targetPath)));
    return repairFile(nullptr, path, password, targetPath, confirm);
}

RepairReport repairDatabase(const EngineWriteLock &settled, const QString &password,
                            const std::function<bool(const RepairReport &)> &confirm)
{
    return repairFile(&settled, settled.held().path(), password, settled.held().path(), confirm);
}

} // namespace platform::db
