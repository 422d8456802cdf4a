#pragma once

// The settlement link of a cash document as the editor chooses it: which
// kinds of the other programs' documents a receipt or a payout may settle,
// their registers, the documents still due, and what choosing one presets
// (amount, contractor or person, title). The editor's frame "Rozlicz
// dokument" only shows these lists.

#include "platform/values/money.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace platform::db { class Database; }
namespace core { class Rozmowa; }

namespace cash {

// One entry of a settlement combo: the value kept and the text shown.
struct PozycjaListy {
    QVariant wartosc;
    QString tekst;
};

// Which programs the database serves.
struct ProgramySiostrzane {
    bool faktury = false;   // invoicing "WJ"
    bool sprzedaz = false;  // sales "XH"
    bool zakupy = false;    // purchases "QD"
    bool umowy = false;     // contracts "YQ"
    bool jakikolwiek() const { return faktury || sprzedaz || zakupy || umowy; }
};
// The program context's flags.
ProgramySiostrzane ProgramySiostrzaneBiezace();

// The kinds a document of kind `rodzaj` ("KP" or "KW") may settle, after
// the empty choice: "Sprzedaż" (SPR) for both, "Zakupy" (ZAK) and "Umowy"
// (RUM) for a payout, each only when a program keeping them is served.
std::vector<PozycjaListy> RozliczenieRodzaje(const QString &rodzaj, const ProgramySiostrzane &p);

// The SQL of the kind's registers (value the id, text the name); empty for
// no kind. Sales registers that hold only pro-forma invoices are left out.
QString RozliczenieRejestrySql(const QString &zRodzaj);

// The register's documents a cash document of kind `rodzaj` may settle, in
// the document order: "number  amount due  [name]". Only documents paid in
// the direction of `rodzaj` (cash::KierunekZaplaty: a receipt lists sales
// documents of a positive value, a payout those of a negative value and
// purchase documents and contract bills of a positive value), in a new
// document and a corrected one alike; a document without its contractor
// row (a bill without its contract or person row) is never listed. A new
// document (`nowy`) lists only documents with something left to pay
// (cash::DoZaplaty over cash::Pozostalo, the rule of the settlements list's
// states); `indkon` above 0 limits sales and purchase documents to that
// contractor. The amount due is cash::Pozostalo, as the settlements list
// shows it.
std::vector<PozycjaListy> RozliczenieDokumenty(platform::db::Database &db, const QString &zRodzaj,
                                               qint64 zRejestr, const QString &rodzaj, bool nowy,
                                               qint64 indkon);

// What choosing a document presets.
struct RozliczanyDokument {
    platform::Money doZaplaty;     // amount due (cash::Pozostalo), whole grosze, as the lists show it
    qint64 indkon = 0;   // contractor key, or the person's key for a contract bill
    QString nazkon;      // name, CR LF, address
    QString dotyczy;     // "FV Nr 12 z dnia 03.05.2024 - first item", at most 255 characters
};
// The chosen document; nothing when it no longer exists, nor, with
// `niezaplacony` (a new document, which the lists offer only unpaid ones),
// when its recorded paid amount leaves nothing to pay: paid meanwhile.
std::optional<RozliczanyDokument> RozliczenieOdczyt(platform::db::Database &db, const QString &zRodzaj,
                                                    qint64 zRejestr, const QString &zNumer,
                                                    bool niezaplacony = false);

// Tells the user that the document chosen to settle is gone (deleted or
// paid meanwhile by another user) and is to be chosen again from the list,
// which the caller reads again afterwards.
void KomunikatRozliczanyNieIstnieje(core::Rozmowa &rozmowa);

// A title cut to 255 characters: longer ones end in "...".
QString TytulPrzyciety(const QString &tytul);

} // namespace cash
