#pragma once

// Rules of the register wizards (cash, bank statements, transfers): the
// sample numbers of a template, the creation of a register row and the
// deletion of a register with its documents and its traces.
//
// Questions and messages go through core::Rozmowa and are asked before a
// write transaction opens; failures are reported under the wizard's caption
// followed by ":Utwórz" or ":UsunRejestr", after the transaction was rolled
// back.

#include "core/krokpracy.h"
#include "core/record.h"
#include "core/uprawnienia.h"
#include "platform/db/database.h"
#include "registers/parrej.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace core { class Rozmowa; }

namespace registers {

// The document tables of a register kind in the order they are emptied
// before the register row goes: kadok, karap; bapoz, badok; bapbk.
QStringList TabeleDokumentowRejestru(RodzajRejestru rodzaj);

// Four sample numbers of a template: 1 and 2 dated `dzis`, then, dated 28
// days later, 1 and 2 again with monthly continuity, else 3 and 4; joined
// by "; ".
QString PrzykladoweNumery(const QString &szablon, bool miesieczna, const QDate &dzis);

enum class WynikKreatora {
    Gotowe,   // written
    Odmowa,   // refused or declined before anything was written (a message said why)
    Blad,     // a write failed and was rolled back (reported)
};

// Creates a register row of `rodzaj` from `wiersz` (its columns; "nazwa"
// among them). The user must be allowed to create registers
// (core::UserTworzyRejestry), else kBrakPrawaTworzenia refuses. A name that a register of the kind already has (letter case
// ignored) is refused with "Rejestr o nazwie: ... istnieje w bazie. ...";
// a row that breaks the table's field rules is refused by RstCheck's
// message. `noweId` gets the new register's id.
WynikKreatora UtworzRejestr(platform::db::Database &db, RodzajRejestru rodzaj, const core::Record &wiersz,
                            const QString &podpis, core::Rozmowa &ask, qint32 *noweId = nullptr);

// What a register holds: its documents (kadok, badok or bapbk rows), the
// cash reports of a cash register, and its rows of closed months.
struct ZawartoscRejestru {
    qint64 dokumenty = 0;
    qint64 raporty = 0;
    qint64 zamkniete = 0;
};
// Throws DbError.
ZawartoscRejestru ZawartoscRejestruPolicz(platform::db::Database &db, RodzajRejestru rodzaj, qint32 id);

// True when the logged-in user may change the register (edit right).
bool PrawoEdycjiRejestru(RodzajRejestru rodzaj, qint32 id);
extern const QString kBrakPrawaUsun;
extern const QString kBrakPrawaTworzenia;
extern const QString kBrakPrawaKreatora;
// The user's right to delete the register `id`: Edycja only for a user who
// may run the wizards, to whom the register is not hidden and who may
// change it; Nieznane when the rights could not be read.
core::Prawo PrawoUsunieciaRejestru(RodzajRejestru rodzaj, qint32 id);

// A rights list ("UPR…": "3e,7p,") or a hidden-register list ("WYK…":
// "4,9,") without the items of register `id`; the other items stay as
// they were.
QString ListaBezRejestru(const QString &lista, qint32 id, bool zPrawem);

// Deletes the register `id` of `rodzaj`: its documents (and cash reports),
// the register row, the register's items in every user's rights and
// hidden-register lists and its start values in dbpar, all in one
// transaction, in which the paid amount of every document that a deleted
// cash document or statement line settled is written back. The user needs
// PrawoUsunieciaRejestru; a register with documents of closed months is
// deleted only after a second question. `krok`, when given, is called once
// the questions are answered and at each stage and every
// core::kWierszeNaKrok rows of the deletion (which cannot stop halfway).
WynikKreatora UsunRejestr(platform::db::Database &db, RodzajRejestru rodzaj, qint32 id, const QString &podpis,
                          core::Rozmowa &ask, const core::KrokPracy &krok = {});

} // namespace registers
