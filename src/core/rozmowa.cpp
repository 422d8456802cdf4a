/*
 * Passes the core's messages, questions and dialogs on to whatever is installed to show them, and
 * answers for the user when nothing is. Message boxes all go through pudelko, which a presenter
 * can intercept; the other dialogs go straight to the installed Dialogi and count as cancelled
 * without one. The presenter, the Dialogi pointer and the main window pointer are state shared by
 * the whole process and replaced through the Set functions. The two pointers are not owned here,
 * so whoever installs an object must keep it alive until it is replaced or set to null.
 */
#include "core/rozmowa.h"
#include "core/dialogi.h"
#include "core/record.h"

#include <algorithm>

#include <utility>

namespace core {

namespace {

// The static is built on first use, so it is ready even when another file's initialisation calls
// in early. It is returned by reference so that KomunikatPresenterSet can swap it; the two
// functions below work likewise.
KomunikatPresenter &presenter()
{
    static KomunikatPresenter p;
    return p;
}

Dialogi *&dialogi()
{
    static Dialogi *d = nullptr;
    return d;
}

OknoGlowne *&oknoGlowne()
{
    static OknoGlowne *okno = nullptr;
    return okno;
}

// The box of a message or question: the test's presenter when one is
// installed, else the window layer's box, else (no windows) the default
// answer. Every box shows its title and text as a typed text is stored
// (TekstBezZnakowSterujacych, line ends kept): a name or number a message
// repeats cannot turn the sentence with a direction mark (U+202E) nor ring
// or escape with a control character, whichever window built the message.
MessageBox::StandardButton pudelko(QWidget *parent, MessageBox::Icon icon, const QString &title,
                                   const QString &text, MessageBox::StandardButtons buttons,
                                   MessageBox::StandardButton defaultButton)
{
    // Done before the branches, so a presenter receives the same text a window would show.
    const QString tytul = TekstBezZnakowSterujacych(title);
    const QString tresc = TekstBezZnakowSterujacych(text, true);
    if (presenter())
        return presenter()(icon, tytul, tresc, buttons, defaultButton);
    // Without windows a question with default No is answered No, and a plain message, which passes
    // NoButton, gets Ok.
    if (!dialogi())
        return defaultButton != MessageBox::NoButton ? defaultButton : MessageBox::Ok;
    return dialogi()->komunikat(parent, icon, tytul, tresc, buttons, defaultButton);
}

} // namespace

RodzajPlikow PlikiBazy()
{
    return {QStringLiteral("Baza danych (*.mdb)"), RodzajFolderu::Bazy};
}

void Rozmowa::komunikat(MessageBox::Icon icon, const QString &title, const QString &text)
{
    Komunikat(m_owner, icon, title, text);
}

// Anything other than Yes counts as false, including a box closed without an answer.
bool Rozmowa::pytanie(MessageBox::Icon icon, const QString &title, const QString &text, bool defaultYes)
{
    return pudelko(m_owner, icon, title, text, MessageBox::Yes | MessageBox::No,
                   defaultYes ? MessageBox::Yes : MessageBox::No)
        == MessageBox::Yes;
}

MessageBox::StandardButton Rozmowa::pytanieTakNieAnuluj(MessageBox::Icon icon, const QString &title,
                                                       const QString &text,
                                                       MessageBox::StandardButton defaultButton)
{
    const MessageBox::StandardButton b =
        pudelko(m_owner, icon, title, text, MessageBox::Yes | MessageBox::No | MessageBox::Cancel, defaultButton);
    // Narrows the result to three answers. With NoButton as the default and no windows, pudelko
    // returns Ok, which becomes Cancel here.
    return b == MessageBox::Yes || b == MessageBox::No ? b : MessageBox::Cancel;
}

bool Rozmowa::pytanieTakAnuluj(MessageBox::Icon icon, const QString &title, const QString &text)
{
    return pudelko(m_owner, icon, title, text, MessageBox::Yes | MessageBox::Cancel, MessageBox::Cancel)
        == MessageBox::Yes;
}

HasloBazy Rozmowa::hasloBazy(const QString &opis)
{
    // With no dialogs installed the result is an empty password, which callers take as cancelled;
    // noweHaslo, logowanie and tekst use nullopt for that, and the file and folder choices an
    // empty path.
    return dialogi() ? dialogi()->hasloBazy(m_owner, opis) : HasloBazy();
}

std::optional<HasloBazy> Rozmowa::noweHaslo(const QString &caption)
{
    return dialogi() ? dialogi()->noweHaslo(m_owner, caption) : std::nullopt;
}

std::optional<QString> Rozmowa::logowanie(platform::db::Database &db, const QString &defaultId)
{
    return dialogi() ? dialogi()->logowanie(m_owner, db, defaultId) : std::nullopt;
}

QString Rozmowa::plikBazy(const QString &title, const QString &folder)
{
    return dialogi() ? dialogi()->plikBazy(m_owner, title, folder) : QString();
}

QString Rozmowa::plikWybierz(const QString &title, const QString &start, bool zapis, const RodzajPlikow &pliki)
{
    return dialogi() ? dialogi()->plikWybierz(m_owner, title, start, zapis, pliki) : QString();
}

QString Rozmowa::folderWybierz(const QString &title, const QString &start)
{
    return dialogi() ? dialogi()->folderWybierz(m_owner, title, start) : QString();
}

std::optional<QString> Rozmowa::tekst(const QString &title, const QString &prompt, const QString &tekst)
{
    return dialogi() ? dialogi()->tekst(m_owner, title, prompt, tekst) : std::nullopt;
}

Rozmowa &RozmowaOkna()
{
    // One shared object without an owner window of its own; it holds no other state, so callers
    // may use it freely in turn.
    static Rozmowa rozmowa;
    return rozmowa;
}

void DialogiSet(Dialogi *d)
{
    dialogi() = d;
}

void Komunikat(QWidget *parent, MessageBox::Icon icon, const QString &title, const QString &text)
{
    pudelko(parent, icon, title, text, MessageBox::Ok, MessageBox::NoButton);
}

KomunikatPresenter KomunikatPresenterSet(KomunikatPresenter p)
{
    // Handing back the previous presenter lets replacements be nested: each one puts its
    // predecessor back when it is done.
    return std::exchange(presenter(), std::move(p));
}

void OknoGlowneSet(OknoGlowne *okno)
{
    oknoGlowne() = okno;
}

OknoGlowne &OknoGlowneGet()
{
    // Stands in when no window is set, so callers can use the result without a null check. The
    // reference should not be kept, since it does not follow a later OknoGlowneSet.
    static OknoGlowne brak;
    return oknoGlowne() ? *oknoGlowne() : brak;
}

Klepsydra::Klepsydra()
{
    if (dialogi()) {
        dialogi()->klepsydraWlacz();
        // Set only when an hourglass was really put on, so an object made without dialogs does not
        // take off someone else's later.
        m_active = true;
    }
}

Klepsydra::~Klepsydra()
{
    zwolnij();
}

void Klepsydra::zwolnij()
{
    // The flag makes a second call harmless: after an early release the destructor does nothing.
    // The dialogs are checked again because they may have been removed since the constructor ran.
    if (m_active) {
        if (dialogi())
            dialogi()->klepsydraZwolnij();
        m_active = false;
    }
}

void Klepsydra::zwolnijWszystkie()
{
    if (!dialogi())
        return;
    // Relies on each klepsydraZwolnij taking one hourglass off, or the loop would not end.
    // Klepsydra objects still alive keep their flag and call it once more later, so it has to
    // accept that none is left.
    while (dialogi()->klepsydraJest())
        dialogi()->klepsydraZwolnij();
}

QString PlikNazwa(const QString &path)
{
    // Both separators are looked for on every platform, and the later one wins: in
    // "C:\Bazy/firma.mdb" they stand at 2 and 7, so the name starts at 8. With neither, the
    // maximum is -1 and the whole text is returned; a path ending in a separator gives an empty
    // name.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

} // namespace core
