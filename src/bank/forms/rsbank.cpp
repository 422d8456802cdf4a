#include "bank/forms/rsbank.h"

#include "bank/forms/dokBADOK.h"
#include "bank/forms/karBADOK.h"
#include "bank/wyciag.h"
#include "cash/forms/karKAROZ.h"
#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "forms_common/windows/mainframe.h"
#include "platform/controls/wolcombo.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>

namespace bank {

void RSBank(qint32 indrba, const cash::RozliczanyWiersz &w)
{
    core::Rozmowa &rozmowa = core::KontekstOkien().rozmowa();
    try {
        const core::MessageBox::StandardButton odp = rozmowa.pytanieTakNieAnuluj(
            core::MessageBox::Question, core::ProgramTytul(), kNowyWyciagPytanie, core::MessageBox::Cancel);
        if (odp == core::MessageBox::Cancel)
            return;
        const bool nowy = odp == core::MessageBox::Yes;
        // An open statement holding input is asked about first, shown, before
        // anything changes the register it belongs to; kept, it stays in
        // front with the keys.
        if (QPointer<dokBADOK> otwarty = forms_common::DokOkno::Zaladowany<dokBADOK>(QStringLiteral("dokBADOK"))) {
            if (!otwarty->ZastapienieUzgodnij())
                return;
            if (otwarty)
                otwarty->ZamknijBezPytania();
            QApplication::processEvents();
        }
        // The register becomes current as the user's choice in the main
        // window's combo makes it.
        if (forms_common::MainFrame *m = forms_common::MdiMenu()) {
            if (auto *c = qobject_cast<platform::controls::WolCombo *>(m->headerControl(QStringLiteral("cmbBankRejestr"))))
                c->setValue(qlonglong(indrba));
        } else if (core::RejestrBankId != indrba) {
            core::RejestrBankId = indrba;
        }
        if (core::RejestrBankId != indrba)
            return;
        platform::db::Database *db = core::KontekstOkien().baza();
        if (!db)
            return;
        // The statement list of the register comes up first; a register
        // without statements is told over it, and the list stays open.
        const QPointer<karBADOK> lista = WyciagiBankoweOtworz();
        QApplication::processEvents();
        if (!lista)
            return;
        QString numer;
        if (!nowy) {
            const std::optional<WyciagSaldo> ostatni = WyciagOstatni(*db, indrba);
            if (!ostatni) {
                rozmowa.komunikat(core::MessageBox::Information, core::ProgramTytul(), kBrakWyciagow);
                return;
            }
            numer = ostatni->numer;
        }
        if (nowy) {
            if (!lista->cmdNowy->isEnabled())
                return;
        } else {
            // The right to correct (Edit itself waits for the list to show
            // the statement's month): the same as New's with a register.
            if (!lista->cmdNowy->isEnabled())
                return;
            lista->KarRefreshRow(QStringLiteral("ostatni"), numer);
        }
        // The last statement opens even when the list's period leaves it out.
        // The line goes only into the statement set up here (the list's New
        // gives the editor only as a new, untouched statement of the chosen
        // register), still held once the events have run.
        const QPointer<dokBADOK> e = nowy ? lista->Nowy() : WyciagBankowyOtworz(lista, numer);
        QApplication::processEvents();
        const bool wziety = e && e->Rejestr() == indrba
            && (nowy ? e->NowyDoPrzekazania(indrba) : e->Poprawa() && e->NumerPoprawiany() == numer);
        if (!wziety) {
            forms_common::DokRejestru::PrzekazanieOdmowione(QStringLiteral("dokBADOK"), rozmowa);
            return;
        }
        if (!e->PozycjaRozliczajaca(w.rodzaj, w.rejestr, w.numer, w.rodzaj, w.rejestr, w.numer))
            rozmowa.komunikat(core::MessageBox::Information, core::ProgramTytul(), cash::KomunikatNieRozliczony(w));
    } catch (...) {
        core::ErrorReport(QStringLiteral("karKAROZ.RSBank"));
    }
}

} // namespace bank
