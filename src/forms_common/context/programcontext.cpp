/*
 * Guards operations that need a current register and passes a refresh on to the settlements list.
 * The three public checks differ only in the register id, wording, table, key column and wizard
 * command they hand to one shared routine. That routine lets a current register through at once;
 * otherwise it counts the registers the user may see, then looks at his right to create them, and
 * ends in a message or a question.
 */
#include "forms_common/context/programcontext.h"

#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/kontekst.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/db/database.h"


namespace forms_common {

namespace {

// How many registers of `tabela` the user may see (those hidden from him
// left out); -1 when they cannot be counted.
int widoczneRejestry(const QString &tabela, const QString &klucz)
{
    platform::db::Database *db = core::KontekstOkien().baza();
    if (!db || !db->isOpen())
        return -1;
    try {
        // The keys left by the user's filter are read and their rows counted. The filter's own
        // list is read inside the try as well, so a failure there is logged and gives -1 too.
        const QString sql = core::ComboWykFilterSql(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(klucz, tabela), core::UserWykListaChecked(*db, tabela),
            klucz);
        return int(db->snapshot(sql).rows().size());
    } catch (...) {
        core::ErrorLog(QStringLiteral("rejestrWymagany"));
        return -1;
    }
}

// `rodzaj`: the kind in the genitive ("rejestru kasowego"); `wybor`: in the
// accusative ("rejestr kasowy").
bool rejestrWymagany(qint32 id, const QString &rodzaj, const QString &wybor, const QString &tabela,
                     const QString &klucz, const QString &command)
{
    // Ids of current registers are positive; 0 or less means that none is chosen.
    if (id > 0)
        return true;
    // Registers there are, none chosen: the user chooses one, nothing more is
    // made.
    if (widoczneRejestry(tabela, klucz) > 0) {
        core::KontekstOkien().rozmowa().komunikat(
            core::MessageBox::Information, core::ProgramTytul(),
            QStringLiteral("Nie wybrano rejestru. Wybierz ") + wybor
                + QStringLiteral(" w polu \"Rejestr\" paska narzędzi (Alt+J) i spróbuj ponownie."));
        return false;
    }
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
        // Without a main window there is nothing to run the wizard, and the answer has no further
        // effect.
        if (MainFrame *f = MdiMenu())
            f->runCommand(command);
    }
    // False even after the wizard has run: its outcome is not read here, so the caller's operation
    // stops and the user starts it again.
    return false;
}

} // namespace

bool KasaRejestrWymagany()
{
    return rejestrWymagany(core::RejestrKasaId, QStringLiteral("rejestru kasowego"), QStringLiteral("rejestr kasowy"),
                           QStringLiteral("swrka"), QStringLiteral("indrka"), QStringLiteral("mnuNarzKreRejKasa"));
}

bool BankRejestrWymagany()
{
    return rejestrWymagany(core::RejestrBankId, QStringLiteral("rejestru wyciągów bankowych"),
                           QStringLiteral("rejestr wyciągów bankowych"), QStringLiteral("swrba"),
                           QStringLiteral("indrba"), QStringLiteral("mnuNarzKreRejBank"));
}

bool PbkRejestrWymagany()
{
    return rejestrWymagany(core::RejestrPbkId, QStringLiteral("rejestru przelewów"),
                           QStringLiteral("rejestr przelewów"), QStringLiteral("swrpb"), QStringLiteral("indrpb"),
                           QStringLiteral("mnuNarzKreRejPrzel"));
}

void RozrachunkiRefresh()
{
    // Nothing happens when the window found does not offer WndKarRefresh.
    if (auto *m = FormMember<WndKarRefresh>(FormFind(QStringLiteral("karKAROZ"))))
        m->KarRefresh(false);
}

// Bank callers refresh the same list as the others.
void RozrachunkiRefreshBank() { RozrachunkiRefresh(); }

void SlownikZmiana(const QString &) {}
void KontaktZmiana() {}
bool ReplikaUtworz(const QString &, bool &, const QString &, const QString &, const QString &)
{
    // Reports that no replica was made and leaves the by-reference flag as the caller set it.
    return false;
}

} // namespace forms_common
