#include "platform/db/repair/newfile.h"

#include "platform/db/repair/notes.h"
#include "platform/db/repair/proof.h"
#include "platform/db/repair/reading.h"
#include "platform/db/repair/tablecopy.h"

#include <QSet>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace platform::db::repair {

using namespace maint;

void writeRepaired(DamagedFile &file, Database &target, const std::vector<SchemaObject> &objects,
                   const Findings &findings, const QString &checkFailure, const LooseEvidence &evidence,
                   ListedByTable &listed, RepairReport &report)
{
    QStringList &notes = report.notes;
    auto run = [&](const SchemaObject &o) {
        try {
            target.execute(o.sql);
        } catch (const DbError &e) {
            if (e.number() == err::DiskFull)
                throw;
            notes << QStringLiteral("Nie udało się odtworzyć obiektu %1: %2").arg(o.name, e.detail());
            report.partsLost = true;
        }
    };
    auto internal = [](const SchemaObject &o) {
        return o.name.startsWith(QLatin1StringView("sqlite_"), Qt::CaseInsensitive);
    };
    {
        Transaction tx(target);
        for (const SchemaObject &o : objects)
            if (o.type == QLatin1StringView("table") && !internal(o))
                run(o);
        // Each table's own budget of single reads past damage, to which
        // every row it shows adds (RowWalk), so that the repair ends in
        // a time that follows the file's size whatever its rowids, and
        // one table's damage leaves the others their reads.
        const qint64 readsPerTable = 4096;
        // One read transaction: each row's search starts from the
        // pages in memory.
        file.source.execute(QStringLiteral("BEGIN"));
        QSet<QString> indexesNoted;   // damaged indexes of tables read whole
        // A list of free pages that disagrees with the file, and the pages
        // no row's overflow chain runs into: the structure's and the list
        // of free pages, where it agrees with the file.
        const std::set<qint64> badList = file.pagesRead ? stored::disagreeingFreeList(file.pages) : std::set<qint64>{};
        const std::set<qint64> freed = file.pagesRead ? freedPages(file.pages, badList) : std::set<qint64>{};
        // Whose each page is: a file the check finds sound reads no page
        // from two trees.
        std::vector<qint64> roots;
        for (const SchemaObject &o : objects)
            if (o.rootPage != 0)
                roots.push_back(o.rootPage);
        const TreePages trees(file.pages, roots);
        // The trees a page of which the check names: their counters and
        // their interior pages' keys are witnesses of their rows.
        const std::set<QString> named =
            file.pagesRead && !findings.clean ? treesWithNamedPages(file.pages, objects, findings) : std::set<QString>{};
        std::set<qint64> countedPages;  // pages of tables counted against a whole index
        std::vector<WrittenTable> copies;   // each table's copy, noted once all are done
        std::set<QString> misfits;      // tables whose tree showed rows of values their columns refuse
        std::map<QString, QStringList> misfitOwners;   // a table of their shape: the tables whose tree shows such rows
        std::map<QString, QStringList> sequenceOwners;   // the same, for rows above their table's counter
        for (const SchemaObject &o : objects) {
            if (o.type != QLatin1StringView("table") || internal(o) || o.rootPage == 0)
                continue;
            try {
                FromPages from;
                if (file.pagesRead) {
                    from.childStarts = [&pages = file.pages, root = o.rootPage] { return stored::childStarts(pages, root); };
                    from.stored = &file.pages;
                    from.freed = &freed;
                    if (!findings.clean)
                        from.trees = &trees;
                }
                from.treeLost = evidence.lost.count(o.name) > 0;
                from.treeNamed = named.count(o.name) > 0;
                // A tree whose rows lie on pages no tree reaches as well
                // (a root from before its rows moved) is weighed by them.
                std::set<qint64> againstKeys;
                if (from.treeNamed && file.pagesRead && !evidence.loose.pages.count(o.name)) {
                    againstKeys = rowsAgainstTreeKeys(file.pages, o.rootPage);
                    from.againstKeys = &againstKeys;
                }
                if (const auto others = evidence.foreign.find(o.name); others != evidence.foreign.end())
                    from.foreign = &others->second;
                if (const auto shared = evidence.shared.find(o.name); shared != evidence.shared.end())
                    from.shared = &shared->second;
                if (const auto looseOf = evidence.loose.pages.find(o.name); looseOf != evidence.loose.pages.end()) {
                    from.loose = &looseOf->second;
                    from.reached = &evidence.reached;
                    if (const auto column = evidence.rowidColumns.find(o.name); column != evidence.rowidColumns.end())
                        from.rowidColumn = column->second;
                }
                const TableCopy rows = copyRows(file.source, target, o, readsPerTable, findings, listed.of(o.name), from);
                report.rowsPutBack += rows.putBack;
                report.rowsCopied += rows.copied;
                report.rowsRefused += rows.refused;
                report.rowsLost += rows.lost;
                report.rowsDoubted += rows.doubted;
                report.rowsInDoubt += rows.inDoubt.total();
                report.lostAtLeast = report.lostAtLeast || rows.lostAtLeast;
                copies.push_back({o.name, rows, rows.copied});
                if (rows.inDoubt.count(Doubt::SameLeaf) > 0)
                    for (const QString &other : rows.inDoubt.sameLeafTables) {
                        const QString pair = o.name < other ? QStringLiteral("%1 i %2").arg(o.name, other)
                                                            : QStringLiteral("%1 i %2").arg(other, o.name);
                        if (!report.sameLeaves.contains(pair))
                            report.sameLeaves << pair;
                    }
                for (const QString &other : rows.sequenceOwners)
                    sequenceOwners[other] << o.name;
                if (rows.inDoubt.count(Doubt::Misfit) > 0) {
                    misfits.insert(o.name);
                    for (const QString &other : rows.inDoubt.misfitTables)
                        misfitOwners[other] << o.name;
                }
                indexesNoted += QSet<QString>(rows.damagedIndexes.begin(), rows.damagedIndexes.end());
                indexesNoted += QSet<QString>(rows.countedIndexes.begin(), rows.countedIndexes.end());
                indexesNoted += QSet<QString>(rows.explainedIndexes.begin(), rows.explainedIndexes.end());
                // The problems on the pages of such a table's tree are
                // what its count against the index accounts for.
                if (!rows.countedIndexes.isEmpty()) {
                    const std::set<qint64> base = stored::reachedPages(file.pages, {});
                    for (const qint64 page : stored::reachedPages(file.pages, {o.rootPage}))
                        if (!base.count(page))
                            countedPages.insert(page);
                }
            } catch (const TargetFull &full) {
                throw full.error;
            } catch (const DbError &e) {
                if (e.number() == err::DiskFull)
                    throw;
                notes << QStringLiteral("Tabela %1: nie udało się odczytać wierszy (%2).")
                             .arg(o.name, e.detail());
                report.partsLost = true;
            }
        }
        try {
            file.source.execute(QStringLiteral("COMMIT"));
        } catch (const DbError &) {
        }
        // A table whose tree leads to another table's pages lost at least
        // the rows that table's tree shows and its whole indexes do not
        // vouch for (its own, where the roots were swapped).
        {
            std::map<QString, qint64> treeDoubts;
            for (const WrittenTable &table : copies)
                treeDoubts[table.name] = table.rows.treeUnvouched;
            for (WrittenTable &table : copies) {
                TableCopy &rows = table.rows;
                if (rows.foreign == 0 || !rows.lostAtLeast || rows.lost > 0)
                    continue;
                for (const QString &owner : rows.foreignOwners)
                    rows.lost += treeDoubts[owner];
                report.rowsLost += rows.lost;
            }
        }
        // The last step: the new file held against every witness of the
        // damaged one (proof.h).
        ProofInput proof;
        proof.objects = &objects;
        proof.findings = &findings;
        proof.checkFailure = checkFailure;
        proof.badList = badList;
        proof.countedPages = std::move(countedPages);
        proof.misfits = misfits;
        proof.indexesNoted = indexesNoted;
        proof.treesNamed = named;
        proof.treesLost = evidence.lost;
        if (evidence.loose.read)
            proof.reached = &evidence.reached;
        proof.listed = &listed;
        const Witnesses witnesses = proveWritten(file, target, proof, copies, report);
        for (const WrittenTable &table : copies)
            notes << tableNotes(table.name, table.rows);
        // The table of their shape whose tree may show the other's rows in
        // turn (roots swapped): named, and the copy not complete.
        for (const auto &[other, tables] : misfitOwners) {
            notes << QStringLiteral("Tabela %1: jej drzewo może prowadzić do stron tabeli %2 (w drzewie tabeli %2 są "
                                    "wiersze o wartościach innego rodzaju, niż przyjmują jej kolumny); wiersze "
                                    "tabeli %1 porównaj z kopią bazy sprzed naprawy.")
                         .arg(other, tables.join(QStringLiteral(", ")));
            report.lostAtLeast = true;
        }
        for (const auto &[other, tables] : sequenceOwners) {
            notes << QStringLiteral("Tabela %1: jej drzewo może prowadzić do stron tabeli %2 (drzewo tabeli %2 pokazuje "
                                    "wiersze o numerach większych niż jej licznik AUTOINCREMENT, a ani licznik, ani "
                                    "wiersze tabeli %1 tego nie wykluczają); wiersze tabeli %1 porównaj z kopią bazy "
                                    "sprzed naprawy.")
                         .arg(other, tables.join(QStringLiteral(", ")));
            report.lostAtLeast = true;
        }
        if (const qint64 left = evidence.loose.rowsLeft(witnesses.weighedPages); left > 0) {
            report.rowsLeft = left;
            notes << QStringLiteral("Na stronach pliku, do których nie prowadzi drzewo żadnej tabeli, pozostało "
                                    "wierszy: %1 (nie pasują do żadnej tabeli albo pasują do kilku); nie "
                                    "przepisano ich, zawiera je kopia bazy sprzed naprawy.")
                         .arg(left);
        }
        // Damage that no count of rows accounts for (a page's cells cut
        // short in a table without an index lists no rowid that failed):
        // how many rows it took is not known, so the copy is short; each
        // witness nothing explains is named.
        if (!witnesses.checkLines.isEmpty() && report.complete())
            notes << QStringLiteral("Sprawdzenie spójności wykazało uszkodzenia, których nie wyjaśniają "
                                    "odczytane wiersze: część wierszy mogła zostać utracona (ich liczby nie "
                                    "można ustalić).");
        notes << witnesses.checkLines << witnesses.others << witnesses.tables;
        if (witnesses.any())
            report.lostAtLeast = true;
        // AUTOINCREMENT counters as the old file keeps them, exactly: never
        // below what it gave out, a counter another program's SQL left below
        // a rowid stays as it was (the engine numbers past the rows anyway),
        // and an entry it deleted stays absent (the rows copied made one).
        try {
            QSet<QString> kept;
            Cursor seq = file.source.cursor(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
            while (seq.next()) {
                kept.insert(seq.value(0).toString());
                if (target.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? "
                                                  "WHERE name = ?"),
                                   {seq.value(1), seq.value(0)})
                    == 0
                    && target.tableExists(QStringLiteral("sqlite_sequence")))
                    target.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) "
                                                  "VALUES (?, ?)"),
                                   {seq.value(0), seq.value(1)});
            }
            if (target.tableExists(QStringLiteral("sqlite_sequence"))) {
                const RecordSet made = target.snapshot(QStringLiteral("SELECT rowid, name FROM sqlite_sequence"));
                for (const QVariantList &entry : made.rows())
                    if (!kept.contains(entry.value(1).toString()))
                        target.execute(QStringLiteral("DELETE FROM sqlite_sequence WHERE rowid = ?"), {entry.value(0)});
            }
        } catch (const DbError &) {
            // No AUTOINCREMENT table, or its counters are unreadable: the
            // counters then follow the highest id copied.
        }
        for (const char *type : {"index", "view", "trigger"})
            for (const SchemaObject &o : objects)
                if (o.type == QLatin1StringView(type) && !internal(o))
                    run(o);
        // The header fields the program sets: the text order's revision,
        // and the file's mark, which its copies keep.
        for (const QString &pragma : {QStringLiteral("user_version"), QStringLiteral("application_id")}) {
            try {
                target.execute(QStringLiteral("PRAGMA %1 = %2")
                                   .arg(pragma)
                                   .arg(file.source.scalar(QStringLiteral("PRAGMA ") + pragma).toLongLong()));
            } catch (const DbError &) {
            }
        }
        tx.commit();
        // The new file holds every row written into it.
        for (const WrittenTable &table : copies)
            if (target.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoteName(table.name))).toLongLong()
                != table.written)
                throw DbError(err::Corrupt,
                              QStringLiteral("Naprawiona kopia nie zawiera wszystkich przepisanych wierszy "
                                             "tabeli %1.")
                                  .arg(table.name));
    }
    const QStringList problems = integrityLines(target);
    if (!problems.isEmpty())
        throw DbError(err::Corrupt,
                      QStringLiteral("Naprawiona kopia nie przeszła sprawdzenia (%1).").arg(problems.first()));
}

} // namespace platform::db::repair
