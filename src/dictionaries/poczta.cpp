#include "dictionaries/poczta.h"

#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "platform/mail/mail.h"

namespace dictionaries {

void PocztaDoAdresu(const QString &adresTekst, QWidget *owner)
{
    const QString adres = adresTekst.trimmed();
    if (adres.isEmpty())
        return;
    core::Klepsydra klepsydra;
    platform::mail::Message m;
    m.to = adres;
    QString odmowa;
    if (!platform::mail::compose(m, platform::mail::routeForSetting(core::BezMapi), QStringLiteral("body"), &odmowa)) {
        klepsydra.zwolnij();
        core::Komunikat(owner, core::MessageBox::Warning, core::ProgramTytul(),
                        !odmowa.isEmpty() ? odmowa
                                          : platform::mail::noMailProgramText()
                                              + QStringLiteral(" Wiadomość do %1 nie została przygotowana.").arg(adres));
    }
}

} // namespace dictionaries
