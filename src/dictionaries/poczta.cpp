/*
 * Hands a trimmed address to the mail layer as a new message and shows a warning when that layer
 * reports a refusal.
 */
#include "dictionaries/poczta.h"

#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "platform/mail/mail.h"

#include <QPointer>
#include <QWidget>

namespace dictionaries {

void PocztaDoAdresu(const QString &adresTekst, QWidget *owner)
{
    const QString adres = adresTekst.trimmed();
    if (adres.isEmpty())
        return;
    platform::mail::Message m;
    m.to = adres;
    // Told whenever it comes, over the editor while it is open.
    platform::mail::compose(m, platform::mail::routeForSetting(core::BezMapi), QStringLiteral("body"),
                            [okno = QPointer<QWidget>(owner), adres](const QString &odmowa) {
                                // This may run after the function has returned, so it holds its
                                // own copy of the address and a QPointer, which becomes null if
                                // the window is destroyed. An empty refusal text is replaced by
                                // the general one with the address.
                                core::Komunikat(okno, core::MessageBox::Warning, core::ProgramTytul(),
                                                !odmowa.isEmpty() ? odmowa
                                                                  : platform::mail::noMailProgramText()
                                                        + QStringLiteral(" Wiadomość do %1 nie została przygotowana.")
                                                              .arg(adres));
                            });
}

} // namespace dictionaries
