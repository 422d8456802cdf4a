#pragma once

// The company's header lines at the top of every report and document: the
// three free text lines of the company data, read anew for each report so
// that a change shows on the next printout.

#include <QStringList>

namespace platform::db { class Database; }

namespace reports {

// How many header lines the company data holds ("nagRap1" … "nagRap3").
inline constexpr int kNaglowekLinie = 3;

// Replaces `naglowek` with slots 0 … 3: slots 1, 2 and 3 hold Naglowek1,
// Naglowek2 and Naglowek3 of the first dbfir row (the empty text for Null),
// slot 0 stays empty, so that line n goes to "nagRapn". With no company row,
// or when the row cannot be read, every slot is empty: a printout never
// fails for want of its header, and nothing is reported.
void RepNaglowekRead(platform::db::Database &db, QStringList &naglowek);

} // namespace reports
