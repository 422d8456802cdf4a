#include "admin/polecenia_admin.h"

#include "core/kontekst.h"
#include "core/rozmowa.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowregistry.h"

namespace admin {

bool ParPakietPolecenie(const ParPakietSkutki &skutki)
{
    core::Klepsydra busy;
    dlgParPakiet dlg(&core::BazaOkien(), skutki, forms_common::MdiMenuWidget());
    // Loaded, so that a change of the users table refreshes its user list.
    forms_common::FormLoaded(&dlg);
    busy.zwolnij();
    return dlg.exec() == QDialog::Accepted;
}

void AdminPoleceniaPodlacz(const PolecenieBind &bind, ParPakietSkutki skutki)
{
    bind(QStringLiteral("mnuParPakiet"), [skutki] { ParPakietPolecenie(skutki); });
}

} // namespace admin
