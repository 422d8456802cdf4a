/*
 * Gives each menu command of the reports library a handler that opens its report or dialog over
 * the main window. The handlers are only registered here; the window, and for the style dialog the
 * database, are looked up when the command runs, so they need not be ready at binding time.
 */
#include "reports/polecenia_raporty.h"

#include "forms_common/windows/mainframe.h"
#include "core/errorreport.h"
#include "core/kontekst.h"
#include "reports/drukarka.h"
#include "reports/rapParMargin.h"
#include "reports/rapParStyl.h"
#include "reports/wydruk.h"

namespace reports {

void RaportyPoleceniaPodlacz(const PolecenieBind &bind)
{
    // The reference to bind is used only during this call, but r and c are copied into the
    // handler, which may run long after it.
    auto raport = [&bind](const char *polecenie, const char *rodzaj, const char *caption) {
        const QString r = QString::fromUtf8(rodzaj);
        const QString c = QString::fromUtf8(caption);
        bind(QString::fromUtf8(polecenie), [r, c] { ReportPrint(forms_common::MdiMenuWidget(), {}, r, c); });
    };
    raport("mnuRapOperacje", "RPDOK", "Raport - dokumenty kasowe");
    raport("mnuRapZestaw", "RPZES", "Raport - Zestawienie raportów kasowych");
    raport("mnuRapZestawbank", "RPDOB", "Raport - dokumenty bankowe");
    raport("mnuRapOperbank", "RPOPB", "Raport - operacje bankowe");
    // "&Drukarkę...", "&Marginesy..." and "&Styl raportu..." of "&Baza",
    // modal over the main window.
    bind(QStringLiteral("mnuBazaUstawDruk"), [] {
        try {
            DrukarkaUstaw(forms_common::MdiMenuWidget());
        } catch (...) {
            core::ErrorLog(QStringLiteral("mnuBazaUstawDruk"));
        }
    });
    bind(QStringLiteral("mnuBazaUstawMarg"), [] {
        rapParMargin dlg(forms_common::MdiMenuWidget());
        dlg.exec();
    });
    bind(QStringLiteral("mnuBazaUstawStyl"), [] {
        // Covers the constructor as well as exec, so a failure while opening the dialog is
        // reported too.
        try {
            rapParStyl dlg(core::BazaOkien(), forms_common::MdiMenuWidget());
            dlg.exec();
        } catch (...) {
            core::ErrorReport(QStringLiteral("mnuBazaUstawStyl"));
        }
    });
}

} // namespace reports
