#pragma once

// Combos and lists bound to dictionary tables: the refresh of every control
// bound to a dictionary after the dictionary changed, opening a dictionary
// window modally from a combo, and filling a plain combo box from a query.

#include <QPointer>
#include <QString>
#include <functional>

class QComboBox;
class QWidget;

namespace platform::db { class Database; }

namespace forms_common {

// Reloads every control bound to the dictionary `slownik` (case ignored) in
// every loaded window, the main window's header combos included: combos and
// lists reread their rows, parameter grids their combo cells. Then runs the
// SlownikZmiana hook and gives the focus back to the window that was active.
// A failing reload is reported under "ComboRefreshBySlownik" and stops the
// refresh.
void ComboRefreshBySlownik(const QString &slownik);

// Opens the dictionary window `name` modally over `owner`. A loaded window
// of that name is unloaded first; when it refuses, nothing is shown. `create`
// makes the window; `slot` holds it while it is shown and is empty on return.
void SlownikShow(QPointer<QWidget> &slot, const QString &name, QWidget *owner,
                 const std::function<QWidget *()> &create);

// Clears the combo and fills its list with the first column of the rows of
// the query on `db` (the open database), then puts `text` into its edit field (added to the list when a
// list-only combo does not hold it). Failures are reported under "ComboPopulate".
void ComboPopulate(QComboBox &combo, platform::db::Database *db, const QString &sql, const QString &text);

// The width in pixels at which the combo shows its longest entry whole beside
// its arrow.
int ComboSzerokoscPozycji(const QComboBox &combo);

// Keeps the combo at least as wide as its longest entry needs, now and each
// time its entries change; a minimum width set before stays the least.
// `poZmianie`, when given, runs after each widening (a band that holds the
// combo widens with it).
void ComboDopasujSzerokosc(QComboBox *combo, std::function<void()> poZmianie = {});

} // namespace forms_common
