#pragma once

// The cash document list (karKADOK) without its window: the list query of
// the current cash register and period with the quick filters as bound
// conditions, their description for printing, and the sum row's
// aggregates. The window only gathers its controls into KadokFiltry.

#include "forms_common/query/listquery.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace cash {

inline const QString kTytulDokumentowKasowych = QStringLiteral("Dokumenty kasowe");
// Newest first: year, month and the leading number, all descending.
inline const QString kPorzadekDokumentow = QStringLiteral("kadok.rok DESC, kadok.miesiac DESC, Val(kadok.numer) DESC ");

// Grid columns the other windows rely on.
enum KolumnaKadok {
    KolRejestr = 0, KolDokument, KolOperacja, KolNumer, KolData, KolNumrap, KolIndkon, KolNazkon,
    KolSaldoPocz, KolMa, KolWn, KolSaldoKonc, KolWaluta, KolDotyczy, KolUwagi, KolIndwks, KolWskzam,
    KolIndoso, KolumnKadok
};

// The quick filters as the window's controls hold them.
struct KadokFiltry {
    qint32 rejestr = 0;          // current cash register; 0 lists nothing
    QVariant operacja;           // swopk.Indopk; Null for all
    QString operacjaNazwa;       // the operation as the combo shows it
    QString nazkon;              // the contractor text begins with it
    QString dotyczy;             // the title begins with it
    QString dokument;            // "KP", "KW" or "" for both
    int miesiac = 0;             // period; both 0: every period of the register
    int rok = 0;
};

// The list: 18 columns (Rejestr … Wprowadził), the operation's name and
// the register's currency through lookups (a document whose operation was
// deleted stays listed), the filters as conditions with bound values. The
// contractor and title filters are prefixes of the database's LIKE: the
// text as typed followed by "*", so the user's own wildcards keep their
// meaning and letter case does not matter.
forms::grid::ListQuery KadokZapytanie(const KadokFiltry &f);

// "Operacja = …; Kontrahent = …; Tytułem = …; Dokument = …; Okres
// obliczeniowy = 5.2024; " for the filters in force, in this order.
QString KadokOpisWyboru(const KadokFiltry &f);

// One aggregate per grid column: the count under "Numer", the sums of
// receipts and payouts under "Wpłata" and "Wypłata".
std::vector<QString> KadokSumaKolumny();

} // namespace cash
