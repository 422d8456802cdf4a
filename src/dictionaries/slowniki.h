#pragma once

// The dictionary windows by name, for the openers that know only the name
// (the main window's commands, the Insert key of a bound combo).

#include <QString>
#include <QStringList>

class QWidget;
namespace platform::controls { class WolCombo; }

namespace dictionaries {

class SlownikOkno;

// The names of the nine dictionary windows.
QStringList SlownikNazwy();
// A new, loaded dictionary window of that name ("sloSWGKO"), owned by
// `parent`; nullptr for an unknown name. Not shown yet.
SlownikOkno *SlownikUtworz(const QString &nazwa, QWidget *parent);

// The loaded dictionary window of that name, or nullptr.
SlownikOkno *SlownikZaladowany(const QString &nazwa);

// Opening from the main window's "&Słownik" menu: the loaded window of that
// name is shown again, otherwise a new one owned by `glowne`; modeless, in
// the normal window state, brought to the front. The accounting markers
// are set to the program code `kod` and the caption `tytul`.
SlownikOkno *SlownikOtworz(const QString &nazwa, QWidget *glowne, const QString &kod = {},
                           const QString &tytul = {});

// Opening from another window (the Insert key in a combo bound to the
// dictionary): a loaded window of that name is closed first, with its own
// question on pending changes; when it stays open (the user cancelled),
// nothing opens and the result is false. Otherwise a new window owned by
// `wlasciciel` is shown modal and released when the user closes it; the
// accounting markers get the program code `kod`.
bool SlownikPokazModalnie(const QString &nazwa, QWidget *wlasciciel, const QString &kod = {});

// The Insert key in `combo` opens the dictionary `nazwa` modal over the
// combo's window (for the accounting markers, of program code `kod`).
void SlownikPodInsert(platform::controls::WolCombo *combo, const QString &nazwa, const QString &kod = {});

// The caption of the accounting-marker window for a program code.
QString SlownikTytulWyroznikow(const QString &kod);

} // namespace dictionaries
