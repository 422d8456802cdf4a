// The database switch of the main window, and what the connection and login
// services reach of the main window.

#include "main_window/mdiMenu.h"
#include "core/errorreport.h"
#include "main_window/oknoglowne.h"

#include "core/baza.h"
#include "core/forms/bazalista.h"
#include "core/logowanie.h"
#include "core/kontekst.h"
#include "core/rozmowa.h"
#include "core/programcontext.h"
#include "core/record.h"
#include "core/programsettings.h"
#include "core/uprawnienia.h"
#include "forms_common/formservices.h"
#include "forms_common/list/karokno.h"
#include "forms_common/windows/commandenabling.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolcombo.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace main_window {

using namespace forms_common;

namespace {

// Windows that follow the open database.
bool followsDatabase(const QString &name)
{
    const QString p = name.left(3);
    return p == QLatin1String("kar") || p == QLatin1String("slo") || p == QLatin1String("dok")
        || p == QLatin1String("daj") || name.startsWith(QLatin1String("dlgParRej"));
}

} // namespace

void mdiMenu::BaseOtworz()
{
    // A database chosen and checked: the program switches to it.
    if (core::BaseOpen(*cmbBaza))
        BaseChangeDo(true);
}

bool mdiMenu::BaseChangeDo(bool force)
{
    if (!core::BazaPolaczona)
        return false;
    const QString path = cmbBaza->value().toString();
    if (path.isEmpty())
        return false;
    if (!force && path == core::BazaDb.path())
        return false;

    // Nothing may save into the other database: an editor holding unsaved
    // input is named first and the switch can be called off; a window that
    // cannot follow a new database is closed while its own is still open.
    const QString kept = core::BazaDb.path();
    auto backToKept = [this, &kept] {
        const bool was = cmbBaza->blockClick();
        cmbBaza->setBlockClick(true);
        cmbBaza->setValue(kept);
        cmbBaza->setBlockClick(was);
    };
    for (QWidget *w : LoadedForms()) {
        if (!followsDatabase(w->objectName()) || !FormDataChanged(w))
            continue;
        const QString text = QStringLiteral("Okno \"") + w->windowTitle()
            + QStringLiteral("\" zawiera niezapisane dane, które zostaną utracone po zmianie bazy danych. "
                             "Zmienić bazę danych?");
        core::Rozmowa nadOknem(this);
        if (!core::RozmowaKontekstu(nadOknem).pytanie(core::MessageBox::Question, core::ProgramTytul(), text, false)) {
            backToKept();
            return false;
        }
        FormDataChangedSet(w, false);
    }
    for (QWidget *w : LoadedForms()) {
        if (followsDatabase(w->objectName()) && !FormMember<WndBaseChange>(w) && !FormUnload(w)) {
            backToKept();
            return false;
        }
    }

    core::Klepsydra hourglass;
    core::BaseDisconnect();
    auto entry = [this]() -> const core::BazaWpis * {
        const int i = cmbBaza->listIndex();
        return i >= 0 && i < int(core::BazaLista.size()) ? &core::BazaLista[size_t(i)] : nullptr;
    };
    const core::BazaWpis *e = entry();
    bool ok = e && core::BaseConnect(path, e->Haslo.tekst(), e->TylkoOdczyt, false);
    if (!ok) {
        // Back to the database that was open.
        backToKept();
        e = entry();
        if (e)
            core::BaseConnect(kept, e->Haslo.tekst(), e->TylkoOdczyt, false);
    }
    ProgramBaseInit();
    for (QWidget *w : LoadedForms()) {
        if (!followsDatabase(w->objectName()))
            continue;
        try {
            if (auto *m = FormMember<WndBaseChange>(w))
                m->BaseChange();
        } catch (...) {
            core::ErrorLog(QStringLiteral("mdiMenu::BaseChangeDo"));
        }
    }
    e = entry();
    core::BaseSetUser(core::BazaDb, e ? e->Uzytkownik : QString());
    return ok;
}

void mdiMenu::oknoGlowneInstall()
{
    m_okno = std::make_unique<Okno>(*this);
    core::OknoGlowneSet(m_okno.get());
}

void mdiMenu::oknoGlowneRemove()
{
    if (m_okno)
        core::OknoGlowneSet(nullptr);
    m_okno.reset();
}

void mdiMenu::ReplikaMenuEnable(bool enabled)
{
    for (const char *n : {"mnuNarzRepUtworz", "mnuNarzRepWczytaj"})
        if (QAction *a = menuCommand(QString::fromLatin1(n)))
            a->setEnabled(enabled);
    for (QAction *b : toolButtons())
        if (b->toolTip().contains(QLatin1String("replik")))
            b->setEnabled(enabled);
}

void mdiMenu::UzytkownikPokaz()
{
    // Sized to the name, but never so wide that the date and the key panels
    // leave the screen: a longer name is cut. The panel's tip always holds
    // the whole name, as a narrow window may cut even a short one.
    QLabel *uzytkownik = statusPanel(2);
    uzytkownik->setMaximumWidth(kPanelUzytkownikaNajwiecej);
    // The name as it is stored now, also one an older file keeps with
    // control or direction characters.
    const QString pelna = core::TekstBezZnakowSterujacych(core::UzytkownikNazwa);
    const QString nazwa = pelna + QLatin1Char(' ');
    const QMargins m = uzytkownik->contentsMargins();
    const int miejsce = kPanelUzytkownikaNajwiecej - m.left() - m.right() - 2 * uzytkownik->frameWidth();
    const QString pokazana = uzytkownik->fontMetrics().elidedText(nazwa, Qt::ElideRight, miejsce);
    uzytkownik->setText(pokazana);
    uzytkownik->setToolTip(pelna);
    const core::MenuUzytkownika stan = core::MenuUzytkownikaStan(cmbBaza->text());
    for (const char *n : {"mnuBazaZab", "mnuNarzArchiw", "mnuNarzDefrag", "mnuNarzNapraw", "mnuNarzOdtworz",
                          "mnuNarzZapisz", "mnuBazaUzyt", "mnuBazaLista", "mnuNarzImport"})
        if (QAction *a = menuCommand(QString::fromLatin1(n)))
            a->setEnabled(stan.administracja);
    for (const char *n : {"mnuRSNowy", "mnuRSPopraw", "mnuRSUsun"})
        if (QAction *a = menuCommand(QString::fromLatin1(n)))
            a->setEnabled(stan.edycja);
    if (QAction *a = menuCommand(QStringLiteral("mnuRaport")))
        a->setEnabled(stan.wydruk);
    // The print commands follow the new user at once: over an active list
    // window as its activation sets them, elsewhere as the level has them.
    const QMdiSubWindow *sub = m_mdi->currentSubWindow();
    PrintMenuEnable(stan.wydruk && sub && qobject_cast<forms_common::KarOkno *>(sub->widget()));
    if (core::BazaPolaczona) {
        const qint32 kasa = core::RejestrKasaId, bank = core::RejestrBankId, pbk = core::RejestrPbkId;
        try {
            RejestrComboInit(true);
        } catch (...) {
            core::ErrorLog(QStringLiteral("mdiMenu::UzytkownikPokaz"));
        }
        RejestrOdczyt();
        // A register the new user may not see is current no more: the
        // windows of its kind follow the one now current.
        if (core::RejestrKasaId != kasa)
            KasaRejestrChange();
        if (core::RejestrBankId != bank)
            BankRejestrChange();
        if (core::RejestrPbkId != pbk)
            PbkRejestrChange();
    }
    MenuUprawnienia(core::UzytkownikPoziom);
}

} // namespace main_window
