#pragma once

// The register combos of the main window, which offer only the registers
// the logged-in user may see (the rule: core/uprawnienia.h).

#include <QString>

namespace platform::controls { class WolCombo; }

namespace core {

// ComboWykFilterSql applied to a register combo of the main window: reads
// the user's "WYK" list of `table` from the open database and requeries the
// combo.
// When the list cannot be read the combo is left empty (no register offered)
// and the failure passes to the caller.
void ComboWykFilter(platform::controls::WolCombo &combo, const QString &table, const QString &keyColumn);

} // namespace core
