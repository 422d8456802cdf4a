#pragma once

// The screen side of core::Rozmowa, core::Komunikat, core::Klepsydra and
// core::ErrorReport. The boxes, the dialogs, the hourglass pointer and the
// error dialog are widgets, so they live in the window layer (core/forms),
// which installs them in every program with windows as its application
// starts (core/forms/rozmowaokna.h); core itself links no widgets. Without
// them (the database wizard, a command-line tool) a message is not shown, a
// question takes its default answer, no pointer changes and an error goes
// to the standard error output.

#include "core/errorreport.h"
#include "core/rozmowa.h"

namespace core {

// The boxes and dialogs a Rozmowa shows over `owner` (null: the main
// window); each answers as the Rozmowa member of its name.
class Dialogi {
public:
    virtual ~Dialogi() = default;
    // The message box of Komunikat.
    virtual MessageBox::StandardButton komunikat(QWidget *owner, MessageBox::Icon icon, const QString &title,
                                                 const QString &text, MessageBox::StandardButtons buttons,
                                                 MessageBox::StandardButton defaultButton) = 0;
    virtual HasloBazy hasloBazy(QWidget *owner, const QString &opis) = 0;
    virtual std::optional<HasloBazy> noweHaslo(QWidget *owner, const QString &caption) = 0;
    virtual std::optional<QString> logowanie(QWidget *owner, platform::db::Database &db,
                                             const QString &defaultId) = 0;
    virtual QString plikBazy(QWidget *owner, const QString &title, const QString &folder) = 0;
    virtual QString plikWybierz(QWidget *owner, const QString &title, const QString &start, bool zapis,
                                const RodzajPlikow &pliki) = 0;
    virtual QString folderWybierz(QWidget *owner, const QString &title, const QString &start) = 0;
    virtual std::optional<QString> tekst(QWidget *owner, const QString &title, const QString &prompt,
                                         const QString &tekst) = 0;
    // The hourglass pointer of Klepsydra: on, off (the one put on last),
    // and whether one is on.
    virtual void klepsydraWlacz() = 0;
    virtual void klepsydraZwolnij() = 0;
    virtual bool klepsydraJest() = 0;
};

// Installs the window layer's boxes and dialogs (null: none).
void DialogiSet(Dialogi *dialogi);

// What the error dialog shows: the failure, the procedure that caught it,
// the component's text and the note with the secrets masked, and the Polish
// description.
struct ErrorWidok {
    ErrorInfo error;
    QString procedure;
    QString opis;            // the component's text and " [procedure]"
    QString uwagi;
    QString polski;
};
// The error dialog, shown modal (through the presenter that
// ErrorPresenterSet installed, if any); returns when it has closed.
using ErrorOkno = std::function<void(const ErrorWidok &)>;
void ErrorOknoSet(ErrorOkno okno);   // empty: none
// The presenter installed by ErrorPresenterSet (empty: the default).
const ErrorPresenter &ErrorPresenterGet();

} // namespace core
