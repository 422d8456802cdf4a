#include "core/errormail.h"

#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "platform/mail/mail.h"

namespace core {

using platform::mail::Message;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QStringList reportLines(const QString &n, const QString &s, const QString &p, const QString &d)
{
    return {QStringLiteral("Proszę nie kasować poniższego tekstu"), QString(41, QLatin1Char('-')),
            QStringLiteral("Numer: ") + n, QStringLiteral("Źródło: ") + s,
            QStringLiteral("Opis1: ") + p, QStringLiteral("Opis2: ") + d};
}

} // namespace

void MailBladWyslij(const QString &numer, const QString &zrodlo, const QString &opisPolski,
                    const QString &opis)
{
    Klepsydra hourglass;
    try {
        const QString n = ErrorMaskSecrets(numer);
        const QString s = ErrorMaskSecrets(zrodlo);
        const QString p = ErrorMaskSecrets(opisPolski);
        const QString d = ErrorMaskSecrets(opis);
        const QString t = ProgramTytul();
        const QString v = ProgramWersja();
        Message m;
        m.to = AdresBledow;
        bool otwarty = false;
        if (BezMapi == QLatin1String("1")) {
            m.subject = QStringLiteral("Błąd programu ") + t + QStringLiteral(" wersja ") + v;
            m.body = QStringLiteral("(Nie kasować) :  ") + QStringLiteral("   Numer: ") + n
                + QStringLiteral("   Źródło: ") + s + QStringLiteral("   Opis1: ") + p
                + QStringLiteral("   Opis2: ") + d;
            otwarty = platform::mail::compose(m, platform::mail::routeForSetting(BezMapi), QStringLiteral("Body"));
        } else if (BezMapi == QLatin1String("2") || BezMapi == QLatin1String("3")) {
            m.subject = QStringLiteral("Błąd programu ") + t + QStringLiteral(" wersja ") + v;
            m.body = reportLines(n, s, p, d).join(kCrLf);
            otwarty = platform::mail::compose(m, platform::mail::routeForSetting(BezMapi));
        } else {
            m.subject = QStringLiteral("Błąd programu ") + t + QStringLiteral(" v.") + v;
            QStringList lines{QStringLiteral("(>tutaj wpisz okoliczności wystąpienia błędu<)"), QString(), QString()};
            lines << reportLines(n, s, p, d);
            m.body = lines.join(kCrLf) + kCrLf;
            otwarty = platform::mail::compose(m, platform::mail::routeForSetting(BezMapi));
        }
        if (!otwarty) {
            hourglass.zwolnij();
            Komunikat(nullptr, MessageBox::Information, t,
                      QStringLiteral("Nie można otworzyć programu pocztowego. Sprawdź, czy w systemie jest "
                                     "zainstalowany program pocztowy, albo wyślij opis błędu na adres ")
                          + AdresBledow + QLatin1Char('.'));
        }
    } catch (...) {
        // A mail that cannot be prepared leaves the dialog as it was.
        ErrorLog(QStringLiteral("MailBladWyslij"));
    }
}

void MailPytanie()
{
    Klepsydra hourglass;
    try {
        const QString t = ProgramTytul();
        const QString v = ProgramWersja();
        Message m;
        m.to = AdresPytan;
        bool otwarty = false;
        if (BezMapi == QLatin1String("1")) {
            m.subject = QStringLiteral("Pytanie ") + t + QStringLiteral(" wersja ") + v;
            otwarty = platform::mail::compose(m, platform::mail::routeForSetting(BezMapi));
        } else if (BezMapi == QLatin1String("2") || BezMapi == QLatin1String("3")) {
            m.subject = QStringLiteral("Pytanie ZNK ") + t + QStringLiteral(" wersja ") + v;
            m.body = QStringLiteral("<Tutaj wpisz treść pytania>");
            otwarty = platform::mail::compose(m, platform::mail::routeForSetting(BezMapi));
        } else {
            m.toName = QStringLiteral("Zenkor (Wolvar Software)");
            m.subject = QStringLiteral("Pytanie ZNK ") + t + QStringLiteral(" wersja ") + v;
            otwarty = platform::mail::compose(m, platform::mail::routeForSetting(BezMapi));
        }
        // No mail program on the desktop: the user learns where to write.
        if (!otwarty) {
            hourglass.zwolnij();
            Komunikat(nullptr, MessageBox::Information, t,
                      QStringLiteral("Nie można otworzyć programu pocztowego. Sprawdź, czy w systemie jest "
                                     "zainstalowany program pocztowy, albo wyślij pytanie na adres ")
                          + AdresPytan + QLatin1Char('.'));
        }
    } catch (...) {
        ErrorLog(QStringLiteral("MailPytanie"));
    }
}

} // namespace core
