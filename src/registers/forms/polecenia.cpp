/*
 * Carries out the main window's register commands and gives the register dialogs access to the
 * program's current registers. RejestryPoleceniaPodlacz installs the context and binds the
 * handlers; the handlers check rights or a current register where needed and open a window.
 * Modeless windows are looked up by name and reused, modal ones are made afresh. KreatorPolecenie
 * may pass on to ParRejestrModalnie once its wizard is gone.
 */
#include "registers/forms/polecenia.h"

#include "core/kontekst.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/windows/comboservices.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/controls/wolcombo.h"
#include "registers/forms/dlgParRejBank.h"
#include "registers/forms/dlgParRejKasa.h"
#include "registers/forms/dlgParRejPbk.h"
#include "registers/forms/dlgTestSpojnosci.h"
#include "registers/forms/dlgZamMies.h"
#include "registers/forms/kreRejBank.h"
#include "registers/forms/kreRejKasa.h"
#include "registers/forms/kreRejPbk.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

#include <QDate>

namespace registers {

using namespace forms_common;

namespace {

// FormFind is asked for these names, so they must match those under which the dialogs made by
// utworz() are known; otherwise an open dialog is not found and a second one appears.
QString oknoNazwa(RodzajRejestru r)
{
    switch (r) {
    case RodzajRejestru::Kasa: return QStringLiteral("dlgParRejKasa");
    case RodzajRejestru::Bank: return QStringLiteral("dlgParRejBank");
    case RodzajRejestru::Pbk: break;
    }
    return QStringLiteral("dlgParRejPbk");
}

// The owner is passed on to the dialog's constructor. How long the dialog lives is settled by the
// caller: ParRejestrPokaz lets it delete itself on closing, ParRejestrModalnie deletes it after
// exec().
dlgParRej *utworz(RodzajRejestru r, QWidget *owner)
{
    switch (r) {
    case RodzajRejestru::Kasa: return new dlgParRejKasa(owner);
    case RodzajRejestru::Bank: return new dlgParRejBank(owner);
    case RodzajRejestru::Pbk: break;
    }
    return new dlgParRejPbk(owner);
}

// Answers from the core globals and passes changes on to the main frame. It keeps no state of its
// own, so one shared instance is enough. Without a main frame the change notifications do nothing.
class KontekstProgramu : public ParRejKontekst {
public:
    qint32 biezacyId(RodzajRejestru r) override
    {
        return r == RodzajRejestru::Kasa ? core::RejestrKasaId : r == RodzajRejestru::Bank ? core::RejestrBankId : core::RejestrPbkId;
    }
    QString biezacaNazwa(RodzajRejestru r) override
    {
        return r == RodzajRejestru::Kasa   ? core::RejestrKasaNazwa
            : r == RodzajRejestru::Bank ? core::RejestrBankNazwa
                                        : core::RejestrPbkNazwa;
    }
    void rejestrZmieniony(RodzajRejestru r) override
    {
        MainFrame *m = MdiMenu();
        if (!m)
            return;
        if (r == RodzajRejestru::Kasa)
            m->KasaRejestrChange();
        else if (r == RodzajRejestru::Bank)
            m->BankRejestrChange();
        else
            m->PbkRejestrChange();
    }
    void rejestrOdczytaj(RodzajRejestru r) override
    {
        MainFrame *m = MdiMenu();
        if (!m)
            return;
        if (r == RodzajRejestru::Kasa)
            m->OdczytKasaRejestr();
        else if (r == RodzajRejestru::Bank)
            m->OdczytBankRejestr();
        else
            m->OdczytPbkRejestr();
    }
    void listyOdswiez(const QString &tabela) override
    {
        // The header's register combo is refilled without taking it for a
        // register switch.
        platform::controls::WolCombo *combo = nullptr;
        if (MainFrame *m = MdiMenu()) {
            // A table name other than swrka and swrba is taken for the transfer registers. If the
            // header has no such combo, the refresh below still runs, just without blocking.
            const QString name = tabela == QLatin1String("swrka") ? QStringLiteral("cmbKasaRejestr")
                : tabela == QLatin1String("swrba")                ? QStringLiteral("cmbBankRejestr")
                                                                  : QStringLiteral("cmbPbkRejestr");
            combo = qobject_cast<platform::controls::WolCombo *>(m->headerControl(name));
        }
        // The earlier state is kept and put back instead of plain false, so a caller that had
        // already blocked the combo finds it still blocked.
        const bool was = combo ? combo->blockClick() : false;
        if (combo)
            combo->setBlockClick(true);
        ComboRefreshBySlownik(tabela);
        if (combo)
            combo->setBlockClick(was);
    }
    bool rejestrWybierz(RodzajRejestru r, qint32 id) override
    {
        MainFrame *m = MdiMenu();
        if (!m)
            return false;
        const QString name = r == RodzajRejestru::Kasa ? QStringLiteral("cmbKasaRejestr")
            : r == RodzajRejestru::Bank                ? QStringLiteral("cmbBankRejestr")
                                                       : QStringLiteral("cmbPbkRejestr");
        auto *combo = qobject_cast<platform::controls::WolCombo *>(m->headerControl(name));
        // An id that the list does not hold changes nothing and gives false.
        if (!combo || !combo->exists(id))
            return false;
        // As the user's choice: the combo's click reads the register and
        // tells its windows.
        combo->setValue(id);
        auto *okres = qobject_cast<platform::controls::WolCombo *>(m->headerControl(QStringLiteral("cmbOkres")));
        // A period already chosen is kept. Otherwise the current month is taken, written without a
        // leading zero: March 2024 gives 3.2024. If the list lacks it, the first entry is used,
        // which the count check guarantees to exist.
        if (okres && okres->value().isNull() && okres->entryCount() > 0) {
            const QDate dzis = QDate::currentDate();
            const QString biezacy = QStringLiteral("%1.%2").arg(dzis.month()).arg(dzis.year());
            okres->setValue(okres->exists(biezacy) ? QVariant(biezacy) : okres->entryValue(0));
        }
        return true;
    }
};

// Lives as long as the program, so the pointer given to ParRejKontekstSet stays valid.
KontekstProgramu g_kontekst;

} // namespace

void ParRejKontekstProgramu()
{
    ParRejKontekstSet(&g_kontekst);
}

dlgParRej *ParRejestrPokaz(RodzajRejestru rodzaj)
{
    core::Klepsydra busy;
    dlgParRej *dlg = qobject_cast<dlgParRej *>(FormFind(oknoNazwa(rodzaj)));
    if (!dlg) {
        dlg = utworz(rodzaj, MdiMenuWidget());
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        FormLoaded(dlg);
    }
    // A reused dialog may still show another register, so the number is set and RejestrChange()
    // called on both paths, in this order, before the window comes forward.
    dlg->setNumRejestr(ParRejKontekstGet().biezacyId(rodzaj));
    dlg->RejestrChange();
    busy.zwolnij();
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    return dlg;
}

bool ParRejestrModalnie(RodzajRejestru rodzaj, qint32 id)
{
    // An open dialog may refuse to close; then nothing new is opened, and the caller gets false as
    // for a cancelled dialog.
    if (QWidget *open = FormFind(oknoNazwa(rodzaj)))
        if (!FormUnload(open))
            return false;
    core::Klepsydra busy;
    dlgParRej *dlg = utworz(rodzaj, MdiMenuWidget());
    FormLoaded(dlg);
    dlg->setNumRejestr(id);
    dlg->RejestrChange();
    // exec() returns after the dialog is closed, and busy would last until then if it were not
    // released here.
    busy.zwolnij();
    const bool ok = dlg->exec() == QDialog::Accepted;
    delete dlg;
    return ok;
}

void ParRejestrPolecenie()
{
    MainFrame *m = MdiMenu();
    QMdiSubWindow *sub = m && m->mdiArea() ? m->mdiArea()->activeSubWindow() : nullptr;
    const QString caption = sub && sub->widget() ? sub->widget()->windowTitle() : QString();
    // The match is on the start of the caption, so text added after it does no harm, but renaming
    // a list window means changing it here too. Without an active window the caption is empty and
    // no branch is taken.
    const auto is = [&caption](const char *text) { return caption.startsWith(QString::fromUtf8(text)); };
    if (is("Dokumenty kasowe") || is("Raporty kasowe")) {
        if (KasaRejestrWymagany())
            ParRejestrPokaz(RodzajRejestru::Kasa);
    } else if (is("Dokumenty bankowe (wyciągi)") || is("Operacje bankowe")) {
        if (BankRejestrWymagany())
            ParRejestrPokaz(RodzajRejestru::Bank);
    } else if (is("Kartoteka przelewów")) {
        if (PbkRejestrWymagany())
            ParRejestrPokaz(RodzajRejestru::Pbk);
    }
}

void ZamMiesPolecenie()
{
    core::Klepsydra busy;
    dlgZamMies dlg(core::BazaOkien(), MdiMenuWidget());
    FormLoaded(&dlg);
    busy.zwolnij();
    dlg.exec();
}

void KreatorPolecenie(RodzajRejestru rodzaj)
{
    // Its menu command is disabled for a documents-only user, but the
    // command is run by other ways too (the question offering a register).
    if (!core::UserKreatorRejestrow()) {
        core::KontekstOkien().rozmowa().komunikat(core::MessageBox::Information, core::ProgramTytul(),
                                                  kBrakPrawaKreatora);
        return;
    }
    core::Klepsydra busy;
    std::unique_ptr<kreRej> kreator;
    switch (rodzaj) {
    case RodzajRejestru::Kasa: kreator = std::make_unique<kreRejKasa>(core::BazaOkien(), MdiMenuWidget()); break;
    case RodzajRejestru::Bank: kreator = std::make_unique<kreRejBank>(core::BazaOkien(), MdiMenuWidget()); break;
    case RodzajRejestru::Pbk: kreator = std::make_unique<kreRejPbk>(core::BazaOkien(), MdiMenuWidget()); break;
    }
    FormLoaded(kreator.get());
    busy.zwolnij();
    kreator->exec();
    // Taken out before reset() destroys the wizard. The wizard goes first so that the parameter
    // dialog does not open on top of it; zero or less opens no dialog.
    const qint32 doZmiany = kreator->rejestrDoZmiany();
    kreator.reset();
    if (doZmiany > 0)
        ParRejestrModalnie(rodzaj, doZmiany);
}

void TestSpojnosciPolecenie()
{
    if (!KasaRejestrWymagany())
        return;
    core::Klepsydra busy;
    QWidget *dlg = FormFind(QStringLiteral("dlgTestSpojnosci"));
    if (!dlg) {
        dlg = new dlgTestSpojnosci(core::BazaOkien(), MdiMenuWidget());
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        FormLoaded(dlg);
    }
    busy.zwolnij();
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
}

void RejestryPoleceniaPodlacz(const PolecenieBind &bind)
{
    // The context comes before the handlers, as ParRejestrPokaz asks it for the current register.
    ParRejKontekstProgramu();
    bind(QStringLiteral("mnuParRejestr"), [] { ParRejestrPolecenie(); });
    bind(QStringLiteral("mnuNarzZamMies"), [] { ZamMiesPolecenie(); });
    bind(QStringLiteral("mnuNarzKreRejKasa"), [] { KreatorPolecenie(RodzajRejestru::Kasa); });
    bind(QStringLiteral("mnuNarzKreRejBank"), [] { KreatorPolecenie(RodzajRejestru::Bank); });
    bind(QStringLiteral("mnuNarzKreRejPrzel"), [] { KreatorPolecenie(RodzajRejestru::Pbk); });
    bind(QStringLiteral("mnuParTestSpojnosci"), [] { TestSpojnosciPolecenie(); });
}

} // namespace registers
