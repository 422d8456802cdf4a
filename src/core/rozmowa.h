#pragma once

// How the core routines talk to the user and reach the main window.
//
// Rozmowa: the questions and dialogs that opening a database and logging in
// need on the way (messages, Yes/No questions, the database password, the
// login list, a new password). The default shows the real dialogs over its
// owner (the main window when it has none); tests pass their own, which
// answers without a window.
//
// OknoGlowne: what the core routines need of the main window (the owner of
// dialogs, the status bar, the database combo, closing the other windows,
// the menus that follow the logged-in user, the periodic maintenance). The
// main window installs its own with OknoGlowneSet; without one the calls do
// nothing. What the windows need of it is forms_common::MainBridges.

#include "core/folderstartowy.h"
#include "core/haslobazy.h"
#include "core/messagebox.h"

#include <QString>

#include <memory>
#include <functional>
#include <optional>

class QWidget;

namespace platform::db { class Database; }
namespace platform::controls { class WolCombo; }

namespace core {

// The files a file dialog lists and the folder it starts in when the path it
// is given names no existing folder.
struct RodzajPlikow {
    QString filtr;       // "Opis (*.a *.b);;Wszystkie pliki (*)"
    RodzajFolderu folder = RodzajFolderu::Dokumenty;
};
// The program's databases: "Baza danych (*.mdb)", from the databases folder.
RodzajPlikow PlikiBazy();

class Rozmowa {
public:
    // `owner`: the window the boxes and dialogs show over (null: the main
    // window).
    explicit Rozmowa(QWidget *owner = nullptr) : m_owner(owner) {}
    virtual ~Rozmowa() = default;
    QWidget *owner() const { return m_owner; }

    // A message with only an OK button.
    virtual void komunikat(MessageBox::Icon icon, const QString &title, const QString &text);
    // A question with Yes and No; true for Yes.
    virtual bool pytanie(MessageBox::Icon icon, const QString &title, const QString &text,
                         bool defaultYes);
    // A question with Yes, No and Cancel; the button pressed (Cancel when
    // the box was closed).
    virtual MessageBox::StandardButton pytanieTakNieAnuluj(MessageBox::Icon icon, const QString &title,
                                                           const QString &text,
                                                           MessageBox::StandardButton defaultButton);
    // A question with Yes and Cancel, where no third answer would differ
    // from these two; true for Yes (Cancel the default).
    virtual bool pytanieTakAnuluj(MessageBox::Icon icon, const QString &title, const QString &text);
    // The password of a protected database (dlgBazaHaslo, database mode);
    // `opis` names the database. Empty when cancelled. Held masked: the
    // dialog's boxes are wiped before it is handed on.
    virtual HasloBazy hasloBazy(const QString &opis);
    // A new password typed twice (dlgBazaHaslo, new-password mode) under
    // `caption`, held masked as hasloBazy's; nullopt when cancelled.
    virtual std::optional<HasloBazy> noweHaslo(const QString &caption);
    // The login list over `db` with `defaultId` preselected; the id of the
    // user who logged in, nullopt when cancelled.
    virtual std::optional<QString> logowanie(platform::db::Database &db, const QString &defaultId);
    // A database file chosen in the open-file dialog ("Baza danych (*.mdb)")
    // starting in `folder`; the empty text when cancelled.
    virtual QString plikBazy(const QString &title, const QString &folder);
    // A file of kind `pliki` chosen in a file dialog that starts at `start`
    // (a folder, or a file in it proposed by name; else the kind's folder):
    // an existing file, or with `zapis` a name to save under (the dialog
    // itself asks nothing about an existing file). The empty text when
    // cancelled.
    virtual QString plikWybierz(const QString &title, const QString &start, bool zapis,
                                const RodzajPlikow &pliki);
    // A folder chosen in a folder dialog that starts at `start` (else the
    // home folder); the empty text when cancelled.
    virtual QString folderWybierz(const QString &title, const QString &start);
    // A line of text typed by the user, prefilled with `tekst`; nullopt when
    // cancelled.
    virtual std::optional<QString> tekst(const QString &title, const QString &prompt, const QString &tekst);

private:
    QWidget *m_owner;
};

// The dialogs and message boxes of the program.
Rozmowa &RozmowaOkna();

// A message with only an OK button over `parent` (the main window when
// null). Questions are Rozmowa's (pytanie, pytanieTakNieAnuluj, …), asked
// through the window context (RozmowaKontekstu), so that tests answer them.
void Komunikat(QWidget *parent, MessageBox::Icon icon, const QString &title, const QString &text);

// Tests install a presenter that records the box and answers it; an empty
// one restores the message box. Returns the presenter it replaces, so a
// recorder may hand on what it does not answer and put it back when done.
using KomunikatPresenter = std::function<MessageBox::StandardButton(
    MessageBox::Icon icon, const QString &title, const QString &text,
    MessageBox::StandardButtons buttons, MessageBox::StandardButton defaultButton)>;
KomunikatPresenter KomunikatPresenterSet(KomunikatPresenter presenter);

// Long work of a core routine that cannot be stopped halfway, held as the
// main window holds all long work: its text and steps in the status bar,
// the user's input given meanwhile dropped (nothing runs twice afterwards).
// The hold ends with the object.
class PracaBezPrzerwy {
public:
    virtual ~PracaBezPrzerwy() = default;
    // One step: `zrobione` of `wszystkie` (0: not known), with the status text.
    virtual void krok(qint64 zrobione, qint64 wszystkie, const QString &tekst) = 0;
};

class OknoGlowne {
public:
    virtual ~OknoGlowne() = default;
    // The hold of long work that cannot be stopped (`opis`: what runs);
    // nothing without a main window.
    virtual std::unique_ptr<PracaBezPrzerwy> pracaBezPrzerwy(const QString &opis)
    {
        (void)opis;
        return nullptr;
    }
    // Owner of the dialogs and messages.
    virtual QWidget *okno() { return nullptr; }
    // The first panel of the status bar ("" clears it).
    virtual void statusText(const QString &) {}
    // The database combo of the header; null while there is none.
    virtual platform::controls::WolCombo *cmbBaza() { return nullptr; }
    // The list index of the database chosen in that combo (-1 for none);
    // it indexes BazaLista.
    virtual int bazaIndeks() { return -1; }
    // Closes every window but the main one; false when one refused.
    virtual bool formCloseAll() { return true; }
    // The logged-in user changed (BaseSetUser): user name in the status bar,
    // the menus after MenuUzytkownika, the register combos and the current
    // registers, the documents-only rule.
    virtual void uzytkownikZmieniony() {}
    // Enables the commands that need an open database.
    virtual void menuBaseEnable(bool) {}
    // Enables the replica commands.
    virtual void replikaMenuEnable(bool) {}
    // A database of the handy list passed its check at start-up (its path
    // and password): the administration's periodic compaction and copy.
    virtual void bazaKonserwacja(const QString &, const QString &) {}
};

void OknoGlowneSet(OknoGlowne *okno);   // null: none
OknoGlowne &OknoGlowneGet();           // a do-nothing one when none is set

// Hourglass pointer while it lives (nothing without a GUI application).
class Klepsydra {
public:
    Klepsydra();
    ~Klepsydra();
    Klepsydra(const Klepsydra &) = delete;
    Klepsydra &operator=(const Klepsydra &) = delete;
    void zwolnij();   // the normal pointer from now on
    // Takes off every hourglass still on, whoever put it on: before a window
    // or message the user must work in whatever ran before it.
    static void zwolnijWszystkie();
private:
    bool m_active = false;
};

// The part of a path after its last separator ('/' or '\').
QString PlikNazwa(const QString &path);

} // namespace core
