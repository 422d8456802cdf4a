#include "forms_common/context/programcontext.h"

#include "core/programsettings.h"
#include "core/kontekst.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"


namespace forms_common {

namespace {

bool rejestrWymagany(qint32 id, const QString &rodzaj, const QString &command)
{
    if (id > 0)
        return true;
    const QString text = QStringLiteral("Dla wykonania operacji niezbędne jest zdefiniowanie przynajmniej jednego ")
        + rodzaj + QLatin1Char('.');
    // The wizard is offered only to a user who may create a register with it.
    if (!core::UserTworzyRejestry()) {
        core::Komunikat(nullptr, core::MessageBox::Information, core::ProgramTytul(),
                        text + QStringLiteral(" Nie posiadasz uprawnień do definiowania rejestrów: zwróć się do "
                                              "administratora programu."));
        return false;
    }
    if (core::KontekstOkien().rozmowa().pytanie(core::MessageBox::Information, core::ProgramTytul(),
                                                text + QStringLiteral(" Chcesz zdefiniować rejestr teraz?"), true)) {
        if (MainFrame *f = MdiMenu())
            f->runCommand(command);
    }
    return false;
}

} // namespace

bool KasaRejestrWymagany()
{
    return rejestrWymagany(core::RejestrKasaId, QStringLiteral("rejestru kasowego"),
                           QStringLiteral("mnuNarzKreRejKasa"));
}

bool BankRejestrWymagany()
{
    return rejestrWymagany(core::RejestrBankId, QStringLiteral("rejestru wyciągów bankowych"),
                           QStringLiteral("mnuNarzKreRejBank"));
}

bool PbkRejestrWymagany()
{
    return rejestrWymagany(core::RejestrPbkId, QStringLiteral("rejestru przelewów"),
                           QStringLiteral("mnuNarzKreRejPrzel"));
}

void RozrachunkiRefresh()
{
    if (auto *m = FormMember<WndKarRefresh>(FormFind(QStringLiteral("karKAROZ"))))
        m->KarRefresh(false);
}

void RozrachunkiRefreshBank() { RozrachunkiRefresh(); }

void SlownikZmiana(const QString &) {}
void KontaktZmiana() {}
bool ReplikaUtworz(const QString &, bool &, const QString &, const QString &, const QString &)
{
    return false;
}

} // namespace forms_common
