#pragma once

// Inside the maintenance routines (konserwacja*.cpp): the clock, the status
// text, the run decision of the periodic compaction and copy, and the copies
// and checks of database files that more than one routine needs. Only those
// files include this.

#include "forms_common/windows/dlugapraca.h"
#include "platform/db/dberror.h"
#include "platform/db/maintenance.h"

#include <QDateTime>
#include <QDir>
#include <QString>

#include <optional>

namespace core {
class Rozmowa;
struct BazaWpis;
} // namespace core

namespace admin::konserwacja {

using core::Rozmowa;
using platform::db::DbError;

// ---- the clock, the status text, the run decision (konserwacja.cpp) ----

QDateTime teraz();

inline QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

void status(const QString &text);

// The routine's long work: its text in the status bar ("Defragmentacja
// bazy Firma..."), each step of its copies and checks in the main window's
// progress bar and the status text ("...: kopiowanie pliku (40%)"), the
// user's input given meanwhile dropped (nothing runs twice afterwards). A
// routine whose stop loses nothing (`przerwij`: a copy or compaction whose
// new file has not taken its name yet; the copy written so far goes) shows
// "Przerwij"; a step then ends with DbError err::Interrupted (przerwano()).
// A repair is not stopped midway. The status text is cleared when the
// routine ends, unless koniec() gave the text that says how it ended.
class StatusKoniec {
public:
    explicit StatusKoniec(const QString &opis, bool przerwij = false);
    ~StatusKoniec();
    StatusKoniec(const StatusKoniec &) = delete;
    StatusKoniec &operator=(const StatusKoniec &) = delete;
    void koniec(const QString &tekst);

private:
    forms_common::DlugaPraca m_praca;
    platform::db::MaintenanceProgress m_postep;
    bool m_koniec = false;
};

// The error is the user's stop of the work.
bool przerwano(const DbError &e);

// The first line of a failure for a message: the error's own Polish text.
QString powod(const DbError &e);

bool zajeta(const DbError &e);

struct Ustawienia {
    QString wlacz;       // "Defragmentacja" / "Kopia"
    QString potwierdz;
    QString data;
    QString coDni;
};

// Steps of the run decision shared by the compaction and the copy. Returns
// the confirmation value to use, or nullopt when the run ends here.
std::optional<QString> decyzja(const QString &klucz, const Ustawienia &u, bool force, const QString &pytanie,
                               const QString &tytul, Rozmowa &ask);

core::BazaWpis *wpisBiezacy();

// The database's setting that names the folder a "Zapisz jako" writes its
// copy in while it runs (empty otherwise).
inline const QString kZapisFolder = QStringLiteral("Zapis folder");

// ---- copies and checks of files (konserwacja_pliki.cpp) ----

// A byte copy of a closed file (a damaged file, or a copy no connection
// uses) into `to` (platform::db::copyFile): no half copy ever stands under
// `to`, which keeps its owner, group and permission bits when it is
// replaced. False, with the reason in `blad` (a full disk said so), when it
// could not be written.
bool kopiujPlik(const QString &from, const QString &to, QString &blad);

// The file opens with `password` and its integrity check finds nothing.
QString sprawdzPlik(const QString &path, const QString &password);

// A copy that may take the database's place: it opens with `password`,
// passes the full integrity check and holds the program's structure (the
// suite's tables and this program's row). The reason when it does not.
QString sprawdzKopie(const QString &path, const QString &password);

// The file opens with `password` and its structure can be read.
QString otwieraSie(const QString &path, const QString &password);

} // namespace admin::konserwacja
