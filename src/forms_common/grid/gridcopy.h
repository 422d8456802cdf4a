#pragma once

// Copying rows of a list as tab-separated text (KarCopyRows without the
// clipboard): a caption line, then the marked rows in the order they were
// marked, or every row of the list in list order when every row is marked
// (also an empty list). Each cell is its plain text cleaned of line breaks
// and tabs and followed by a tab; each line ends with CR LF. The marks are
// cleared afterwards.
//
//   CopyHooks hooks;
//   hooks.progressInit = [&](int min, int max) { ProgressInit(min, max); };
//   hooks.progressStep = [&] { ProgressStep(); };
//   hooks.escapeHeld = [&] { return escapePressedSinceLastCall(); };
//   hooks.askAbort = [&] { return ask("Przerwać kopiowanie wierszy?") == Yes; };
//   hooks.status = [&](const QString &s) { StatusShow(s); };
//   QGuiApplication::clipboard()->setText(KarCopyRows(model, hooks).text);

#include "forms_common/query/listquery.h"

#include <QString>
#include <functional>

namespace forms::grid {

class GridModel;

struct CopyHooks {
    std::function<void(int minimum, int maximum)> progressInit;
    std::function<void()> progressStep;
    std::function<void()> progressReset;
    std::function<void(const QString &text)> status;
    // All rows only, after each row: whether Esc is held; then askAbort
    // ("Przerwać kopiowanie wierszy?", Yes: true) decides. No statement is
    // open while either runs.
    std::function<bool()> escapeHeld;
    std::function<bool()> askAbort;
};

struct CopyResult {
    QString text;
    int rows = 0;            // rows copied
    bool aborted = false;    // stopped with Esc
    bool allRows = false;    // the all-rows road
};

// Throws DbError when reading fails (what was read is lost; the marks stay).
CopyResult KarCopyRows(GridModel &model, const CopyHooks &hooks = {});

// The statement that reads `count` marked rows by identity (the identities
// are its first values, the list's condition values follow).
QString markedRowsSql(const ListQuery &query, int count);

// Rows read per statement.
inline constexpr int kCopyChunk = 1000;
inline constexpr int kCopyBatch = 500;    // marked rows looked up per statement

} // namespace forms::grid
