#pragma once

// Members that windows answer to by name. Each member set is a small
// interface; a window implements the ones it has. Callers reach them through
// FormMember<I>(window), which gives nullptr for a window without the member,
// so a broadcast simply passes such a window over.
//
//     for (QWidget *w : LoadedForms())
//         if (auto *m = FormMember<WndMonthChange>(w))
//             m->MonthChange();

#include <QString>
#include <QVariant>
#include <QWidget>

class QTableView;
class QWidget;

namespace platform::db { class RecordSet; }
namespace forms::grid { class GridModel; }

namespace forms_common {

// List windows and pickers: reread the list, re-applying the saved filter
// when useFilter is true; the optional texts carry a filter just chosen.
class WndKarRefresh {
public:
    virtual ~WndKarRefresh() = default;
    virtual void KarRefresh(bool useFilter, const QString &query = {}, const QString &queryHaving = {},
                            const QString &opisFiltr = {}, const QString &nazwaFiltr = {}) = 0;
};

// List windows and pickers: bring one row up to date after an editor saved
// ("Nowy" for a row just inserted, else the editor's mode) or deleted it.
class WndKarRefreshRow {
public:
    virtual ~WndKarRefreshRow() = default;
    virtual void KarRefreshRow(const QString &mode, const QVariant &key) = 0;
};

// Another database was opened: work on it from now on (reload, or close).
class WndBaseChange {
public:
    virtual ~WndBaseChange() = default;
    virtual void BaseChange() = 0;
};

// Windows that ask about unsaved input before they close. A group of
// windows (every window at the program's exit) is asked before any of them
// closes, so that "Anuluj" to one question leaves every window open.
class WndZamkniecie {
public:
    virtual ~WndZamkniecie() = default;
    // Asks the question closing the window would ask ("Tak" saves, "Nie"
    // lets the input go); false when the window is to stay ("Anuluj", a
    // save that failed). After true the window closes without asking again.
    virtual bool ZamkniecieUzgodnij() = 0;
    // The group's closing was called off: the window, still holding what
    // was typed, asks again when it is next closed.
    virtual void ZamkniecieOdwolaj() = 0;
};

// The current register of the window's kind changed.
class WndRejestrChange {
public:
    virtual ~WndRejestrChange() = default;
    virtual void RejestrChange() = 0;
};

// Register parameter dialogs: the register they show, set before RejestrChange.
class WndNumRejestr {
public:
    virtual ~WndNumRejestr() = default;
    virtual void setNumRejestr(qint32 id) = 0;
};

// The current month changed (list windows tagged "kartoteka").
class WndMonthChange {
public:
    virtual ~WndMonthChange() = default;
    virtual void MonthChange() = 0;
};

// List windows and pickers: re-apply grid fonts after the program
// parameters changed.
class WndGridRefresh {
public:
    virtual ~WndGridRefresh() = default;
    virtual void GridRefresh() = 0;
};

// List windows: New, Edit and Delete forwarded from the main window's menus.
class WndRecordCommands {
public:
    virtual ~WndRecordCommands() = default;
    virtual void cmdNowy_Click() = 0;
    virtual void cmdPopraw_Click() = 0;
    virtual void cmdUsun_Click() = 0;
};

// List windows: show (true) or hide the sum row.
class WndKarSumuj {
public:
    virtual ~WndKarSumuj() = default;
    virtual void KarSumuj(bool wskSuma) = 0;
};

// List windows: save ("1") or reset ("0") the user's widths and sort order.
class WndKarSaveParam {
public:
    virtual ~WndKarSaveParam() = default;
    virtual void KarSaveParam(const QString &opcja) = 0;
};

// Pickers: move to a row by key, preset a group filter (0 or below: nothing).
class WndKarSetRow {
public:
    virtual ~WndKarSetRow() = default;
    virtual void KarSetRow(qint32 key) = 0;
};
class WndKarSetGrupa {
public:
    virtual ~WndKarSetGrupa() = default;
    virtual void KarSetGrupa(qint32 group) = 0;
};

// Hand-overs of the pickers to the window that opened them: a snapshot
// positioned on the chosen row.
class WndWpiszSWKON {
public:
    virtual ~WndWpiszSWKON() = default;
    virtual void WpiszSWKON(platform::db::RecordSet &rst) = 0;
};
class WndWpiszSWBIO {
public:
    virtual ~WndWpiszSWBIO() = default;
    virtual void WpiszSWBIO(platform::db::RecordSet &rst) = 0;
};
class WndWpiszBAPBK {
public:
    virtual ~WndWpiszBAPBK() = default;
    // True when the window took the transfer.
    virtual bool WpiszBAPBK(platform::db::RecordSet &rstDok, const QString &opcja) = 0;
};

// List windows and pickers: their data grid and the rows behind it. The
// list services (mark and copy rows, find, the grid context menu) reach a
// window through these two; a window without them is not served.
class WndGrid {
public:
    virtual ~WndGrid() = default;
    virtual QTableView *grid() = 0;
    virtual forms::grid::GridModel *DataSource() = 0;
};

// The member set I of a window, or nullptr when the window lacks it.
template <class I>
I *FormMember(QWidget *window)
{
    return window ? dynamic_cast<I *>(window) : nullptr;
}

// A window's tag ("kartoteka" for list windows and pickers, "mdi" for the
// main window): its dynamic property "tag".
QString FormTag(const QWidget *window);
void FormTagSet(QWidget *window, const QString &tag);

} // namespace forms_common
