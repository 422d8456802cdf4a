#include "dictionaries/poczta.h"

#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "dictionaries/kontrahent.h"
#include "platform/mail/mail.h"

namespace dictionaries {

void PocztaDoAdresu(const QString &adresTekst, QWidget *owner)
{
    const QString adres = adresTekst.trimmed();
    if (adres.isEmpty())
        return;
    if (!AdresPocztyPoprawny(adres)) {
        core::Komunikat(owner, core::MessageBox::Warning, core::ProgramTytul(),
                        QStringLiteral("Nieprawidłowy adres poczty elektronicznej: ") + adres);
        return;
    }
    core::Klepsydra klepsydra;
    platform::mail::Message m;
    m.to = adres;
    if (!platform::mail::compose(m, platform::mail::routeForSetting(core::BezMapi))) {
        klepsydra.zwolnij();
        core::Komunikat(owner, core::MessageBox::Warning, core::ProgramTytul(),
                        QStringLiteral("Nie można uruchomić programu pocztowego dla adresu: ") + adres);
    }
}

} // namespace dictionaries
