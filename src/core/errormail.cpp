/*
 * Prepares two kinds of support mail, an error report and a question, and passes each to the
 * platform mail layer as a message for the user to complete. The setting BezMapi is used twice in
 * each: it selects the wording and layout here, and routeForSetting turns it into the route that
 * compose follows. Both also hand compose a callback that tells the user which address to write to
 * when no mail program opens. A failure while the mail is being prepared is caught and logged.
 */
#include "core/errormail.h"

#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "platform/mail/mail.h"

namespace core {

using platform::mail::Message;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Expects texts that are already masked. Returns separate lines rather than one text, so that the
// default channel can put its own lines in front before joining.
QStringList reportLines(const QString &n, const QString &s, const QString &p, const QString &d)
{
    return {QStringLiteral("Proszę nie kasować poniższego tekstu"), QString(41, QLatin1Char('-')),
            QStringLiteral("Numer: ") + n, QStringLiteral("Źródło: ") + s,
            QStringLiteral("Opis1: ") + p, QStringLiteral("Opis2: ") + d};
}

// A mail no mail program took: the user learns where to write instead,
// whenever the desktop says so.
platform::mail::Failure gdziePisac(const QString &tytul, const QString &co, const QString &adres)
{
    // The captures are copies because the callback may run after the function that asked for the
    // mail has returned, when references to its locals would dangle.
    return [tytul, co, adres](const QString &) {
        Komunikat(nullptr, MessageBox::Information, tytul,
                  QStringLiteral("Nie można otworzyć programu pocztowego. Sprawdź, czy w systemie jest zainstalowany "
                                 "program pocztowy, albo wyślij %1 na adres %2.")
                      .arg(co, adres));
    };
}

} // namespace

// All four texts are masked before they are used, the user's edited description included, since
// the message is meant to leave the computer.
void MailBladWyslij(const QString &numer, const QString &zrodlo, const QString &opisPolski,
                    const QString &opis)
{
    try {
        const QString n = ErrorMaskSecrets(numer);
        const QString s = ErrorMaskSecrets(zrodlo);
        const QString p = ErrorMaskSecrets(opisPolski);
        const QString d = ErrorMaskSecrets(opis);
        const QString t = ProgramTytul();
        const QString v = ProgramWersja();
        Message m;
        m.to = AdresBledow;
        // Channel "1" names its body field "Body"; every channel has its own
        // subject and body, and all go out the same way.
        QString poleTresci = QStringLiteral("body");
        // This channel gets the whole report as one line, with the fields set apart by spaces
        // instead of line breaks.
        if (BezMapi == QLatin1String("1")) {
            m.subject = QStringLiteral("Błąd programu ") + t + QStringLiteral(" wersja ") + v;
            m.body = QStringLiteral("(Nie kasować) :  ") + QStringLiteral("   Numer: ") + n
                + QStringLiteral("   Źródło: ") + s + QStringLiteral("   Opis1: ") + p
                + QStringLiteral("   Opis2: ") + d;
            poleTresci = QStringLiteral("Body");
        } else if (BezMapi == QLatin1String("2") || BezMapi == QLatin1String("3")) {
            // Channels "2" and "3" share this text and differ only in the route chosen below.
            m.subject = QStringLiteral("Błąd programu ") + t + QStringLiteral(" wersja ") + v;
            m.body = reportLines(n, s, p, d).join(kCrLf);
        } else {
            // Any other value of the setting, an empty one included, ends here.
            m.subject = QStringLiteral("Błąd programu ") + t + QStringLiteral(" v.") + v;
            // The prompt and two empty lines come before the report, so the user types above the
            // notice that asks to keep the rest.
            QStringList lines{QStringLiteral("(>tutaj wpisz okoliczności wystąpienia błędu<)"), QString(), QString()};
            lines << reportLines(n, s, p, d);
            m.body = lines.join(kCrLf) + kCrLf;
        }
        platform::mail::compose(m, platform::mail::routeForSetting(BezMapi), poleTresci,
                                gdziePisac(t, QStringLiteral("opis błędu"), AdresBledow));
    } catch (...) {
        // A mail that cannot be prepared leaves the dialog as it was.
        ErrorLog(QStringLiteral("MailBladWyslij"));
    }
}

// Unlike the error report, this takes no text from the program's state beyond title and version,
// so nothing is masked. Only channels "2" and "3" set a body, a prompt for the user to overwrite.
void MailPytanie()
{
    try {
        const QString t = ProgramTytul();
        const QString v = ProgramWersja();
        Message m;
        m.to = AdresPytan;
        if (BezMapi == QLatin1String("1")) {
            m.subject = QStringLiteral("Pytanie ") + t + QStringLiteral(" wersja ") + v;
        } else if (BezMapi == QLatin1String("2") || BezMapi == QLatin1String("3")) {
            m.subject = QStringLiteral("Pytanie ZNK ") + t + QStringLiteral(" wersja ") + v;
            m.body = QStringLiteral("<Tutaj wpisz treść pytania>");
        } else {
            m.toName = QStringLiteral("Zenkor (Wolvar Software)");
            m.subject = QStringLiteral("Pytanie ZNK ") + t + QStringLiteral(" wersja ") + v;
        }
        platform::mail::compose(m, platform::mail::routeForSetting(BezMapi), QStringLiteral("body"),
                                gdziePisac(t, QStringLiteral("pytanie"), AdresPytan));
    } catch (...) {
        ErrorLog(QStringLiteral("MailPytanie"));
    }
}

} // namespace core
