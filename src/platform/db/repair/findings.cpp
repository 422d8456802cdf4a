#include "platform/db/repair/findings.h"

#include "platform/db/maintenance_shared.h"
#include "platform/db/mappedread.h"
#include "platform/db/repair/indexes.h"
#include "platform/db/repair/reading.h"

#include <QRegularExpression>

#include <algorithm>

namespace platform::db::repair {

using namespace maint;

namespace {

constexpr int mostProblems = 100000;

} // namespace

Findings readFindings(Database &source, QString &failure)
{
    // A page of an encrypted file that fails its check is named once
    // ("Page …: unable to get the page"), like a malformed page of a
    // plain file, and the check goes on.
    Findings f;
    bool stopped = false;   // its comparison of indexes cut short: the repair makes its own
    try {
        f.lines = integrityLines(source, false, mostProblems, &stopped);
    } catch (const DbError &e) {
        failure = e.detail();
        return f;
    }
    // The check lists the problems of every tree's pages first; a damaged
    // page that stops it later only cuts short its comparison of indexes
    // with their tables, which the repair makes itself.
    f.listed = f.lines.size() < mostProblems;
    f.clean = !stopped && f.lines.isEmpty();
    static const QRegularExpression lacking(QStringLiteral("^(?:row (-?\\d+) missing from|non-unique entry in) index (.+)$"));
    static const QRegularExpression miscounted(QStringLiteral("^wrong # of entries in index (.+)$"));
    static const QRegularExpression unused(QStringLiteral("^Page \\d+ is never used$"));
    static const QRegularExpression page(QStringLiteral("\\b[Pp]age (\\d+)"));
    static const QRegularExpression kind(QStringLiteral("^(?:non-)?[A-Z]+ value in ([^.]+)\\.(.+)$"));
    for (const QString &line : f.lines) {
        QRegularExpressionMatch m;
        if ((m = lacking.match(line)).hasMatch()) {
            f.indexesLacking.insert(m.captured(2));
            if (m.captured(1).isEmpty())
                f.indexesRepeating.insert(m.captured(2));
            else
                ++f.rowsLacking[m.captured(2)];
        }
        else if ((m = miscounted.match(line)).hasMatch())
            f.indexesMiscounted.insert(m.captured(1));
        else if (line.startsWith(QLatin1StringView("Main freelist: ")))
            f.freeList = f.freeListNamed = true;
        else if (unused.match(line).hasMatch())
            f.pagesUnused = true;
        else if ((m = kind.match(line)).hasMatch())
            f.kindsMisplaced.insert(m.captured(1));
        else if ((m = page.match(line)).hasMatch())
            f.onPages.emplace_back(m.captured(1).toLongLong(), line);
        else
            f.other = true;
    }
    // Pages that nothing uses lie outside every tree (the list of free
    // pages lost them); below a damaged page of a tree they are its own.
    f.freeList = f.freeList || (f.pagesUnused && f.onPages.empty());
    return f;
}

void findIndexPages(Database &reader, const std::vector<QString> &tables, Findings &f)
{
    if (f.onPages.empty()) {
        f.pagesKnown = true;
        return;
    }
    if (!mappedReadVfs())
        return;
    int pageSize = 0;
    try {
        pageSize = int(reader.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
        reader.execute(QStringLiteral("BEGIN"));
    } catch (const DbError &) {
        return;
    }
    for (const QString &table : tables) {
        std::vector<std::pair<QString, bool>> indexes;
        try {
            indexes = wholeIndexes(reader, table);
        } catch (const DbError &) {
            continue;
        }
        for (const auto &[index, unique] : indexes) {
            PagesRead read(pageSize);
            try {
                const QString sql = indexScan(reader, table, index);
                if (!sql.isEmpty()) {
                    Statement scan = reader.prepare(sql);
                    while (scan.step()) {
                    }
                }
            } catch (const DbError &e) {
                // The pages read up to the damage are the index's too.
                readAgain(reader, e);
            }
            for (const auto &onPage : f.onPages)
                if (onPage.first != 1 && read.pages().count(onPage.first))
                    f.pageIndex.emplace(onPage.first, index);
        }
    }
    try {
        reader.execute(QStringLiteral("COMMIT"));
    } catch (const DbError &) {
    }
    f.pagesKnown = true;
}

bool indexPagesDamaged(const Findings &f, const QString &index)
{
    if (!f.pagesKnown)
        return !f.onPages.empty();
    for (const auto &onPage : f.onPages) {
        const auto owner = f.pageIndex.find(onPage.first);
        if (owner != f.pageIndex.end() && owner->second == index)
            return true;
    }
    return false;
}

bool indexLacksRows(const Findings &f, const IndexRows &index, const std::vector<qint64> &accounted)
{
    if (f.indexesRepeating.contains(index.name))
        return true;
    const auto lacking = f.rowsLacking.find(index.name);
    if (lacking == f.rowsLacking.end())
        return false;
    qint64 unlisted = 0;
    for (const qint64 rowid : accounted)
        unlisted += !std::binary_search(index.rowids.begin(), index.rowids.end(), rowid);
    return lacking->second > unlisted;
}

} // namespace platform::db::repair
