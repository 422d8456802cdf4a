#include "core/forms/combowyk.h"

#include "core/uprawnienia.h"
#include "platform/controls/wolcombo.h"

namespace core {

void ComboWykFilter(platform::controls::WolCombo &combo, const QString &table, const QString &keyColumn)
{
    QString wyk;
    try {
        wyk = UserWykLista(table);
    } catch (...) {
        // Not knowing which registers are hidden from the user, the combo
        // offers none rather than all of them.
        combo.setSource(QString());
        combo.clear();
        throw;
    }
    combo.setSource(ComboWykFilterSql(combo.source(), wyk, keyColumn));
    combo.requery();
}

} // namespace core
