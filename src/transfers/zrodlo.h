#pragma once

// The source document of a transfer: a document another program of the
// suite keeps in the same database, for which the transfer is made — a
// sales correction whose refund is due ("SPR", fadok with a negative gross
// value), a purchase document ("ZAK", zadok) or a contract bill ("RUM",
// umrch). The transfer records it in ZRodzaj, ZRejestr and ZNumer; nothing
// is written back to the document.
//
// The lists are restricted to a fixed payee (a contractor for sales and
// purchases, a person for contract bills) when the editor has one. Every
// value reaches SQL as a bound parameter.

#include "cash/kasa.h"
#include "transfers/przelew.h"

#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

namespace platform::db { class Database; }

namespace transfers {

// The kinds are the settlement link's own (cash/kasa.h), under the names
// the transfers use.
inline const QString &kZrodloSprzedaz = cash::kSprzedaz;
inline const QString &kZrodloZakupy = cash::kZakup;
inline const QString &kZrodloUmowy = cash::kUmowa;

// The kinds offered, in order, after the entry "(brak)": "Sprzedaż" (SPR)
// with the invoicing or the sales program, "Zakupy" (ZAK) with the sales or
// the purchase program, "Umowy" (RUM) with the contracts program; as
// (value, text).
QList<QPair<QString, QString>> ZrodloRodzaje(bool faktury, bool sprzedaz, bool zakupy, bool umowy);
// The same from the program context.
QList<QPair<QString, QString>> ZrodloRodzajeBiezace();

struct ZapytanieZrodla {
    QString sql;          // empty for an unknown kind
    QVariantList params;
};
// The documents of register `rejestr` of the kind a transfer may be made
// for: those paid by payouts (cash::KierunekZaplaty: sales corrections,
// purchase documents and contract bills of a positive value), in a new
// transfer and a corrected one (`poprawa`) alike; a new one only those with
// something left to pay (cash::DoZaplaty over cash::Pozostalo). Restricted
// to the contractor `indkon` (sales, purchases) or the person `indbio`
// (contract bills) when above 0, in the document order. Columns: Numer,
// the shown number, the amount still due (ten-thousandths, whole grosze:
// cash::PozostaloSql, for a sales correction the refund still due), the
// contractor's symbol or the person's surname. The register lists are the
// cash document's (cash::RozliczenieRejestrySql).
ZapytanieZrodla ZrodloDokumentySql(const QString &rodzaj, qint64 rejestr, bool poprawa, qint32 indkon,
                                   qint32 indbio);

// One entry of the document list: the number kept and the text shown,
// "number  due  [symbol]".
struct ZrodloWpis {
    QString numer;
    QString tekst;
};
std::vector<ZrodloWpis> ZrodloDokumenty(platform::db::Database &db, const QString &rodzaj, qint64 rejestr,
                                        bool poprawa, qint32 indkon, qint32 indbio);

// What the chosen document fills in the transfer.
struct ZrodloDokument {
    Money kwota;          // still due (cash::Pozostalo), as the lists show it; for a sales
                          // correction the refund still due, paid back less the value
    qint32 indkon = 0;    // the document's contractor (SPR, ZAK)
    qint32 indbio = 0;    // the contract's person (RUM)
    QString nazwa;        // payee name and address: the contractor's or person's
    QString adres;        //   current record, else as written on the document
    std::optional<Rachunek3> rachunek;   // the contractor's or person's account; nothing without a record
    QString tytul;        // "FV Nr 12/2024 z dnia 05.03.2024", "Rachunek Nr 3 z dnia ..."
};
// The document `numer` of register `rejestr`; nothing when it is not there.
// Throws DbError.
std::optional<ZrodloDokument> ZrodloDokumentOdczyt(platform::db::Database &db, const QString &rodzaj,
                                                   qint64 rejestr, const QString &numer);

} // namespace transfers
