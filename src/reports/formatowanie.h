#pragma once

// The per-template formatting (RepFormat): after the style, before the
// output, it fills what depends on the template, the print values and the
// report parameters: the register line and the issuer's name, the cash
// document's title, label, amount in words and place in its cash report
// (both halves of the two-part document), the transfer slip fitted to the
// bank's form (shifts, gap, condensed font, issue date, the amount spread
// over the form's boxes, the background), the envelope sized and placed
// for its format, feed and sender, and the summary under the cash reports.
//
// A step whose object is missing or whose value does not convert is left
// out and the next one runs. Two things stop the output instead: a cash
// report summary that could not be computed (its totals would be wrong),
// and a transfer to an account whose check digits are wrong, unless the
// user confirms printing it.

#include "platform/report/report.h"

#include <QString>
#include <functional>

namespace platform::db { class Database; }

namespace reports {

struct ZadanieWydruku;

// RepFormat: false stops the output; `komunikat` then says why (empty when
// the user chose to stop).
bool RepFormat(platform::db::Database &db, const ZadanieWydruku &zadanie, const QString &klucz,
               const QString &opcja, platform::report::Report &raport, QString &komunikat);

// The user's first name and surname ("" for an unknown user).
QString OsobaNazwa(platform::db::Database &db, const QString &indoso);
// The cash register's currency ("" for an unknown register).
QString RejestrWaluta(platform::db::Database &db, qint64 indrka);

// The register a document's printout names: the one its print values name
// first (ParRap1), the register the document belongs to, as the editor or
// list that printed it handed it on. Its name, currency and whether it
// keeps daily cash reports are read from its table ("swrka" or "swrba");
// a document's printout never reads the register current in the main
// window. Empty for an unknown register.
struct RejestrWydruku {
    QString nazwa;
    QString waluta;
    bool autoRaport = false;
};
RejestrWydruku RejestrDokumentu(platform::db::Database &db, const QString &tabela, const ZadanieWydruku &zadanie);
// "Nr raportu:  7 poz.3": the cash report of the register's document and
// its place in it by year, month and number; "" for a document in no
// report.
QString NumerRaportuPozycja(platform::db::Database &db, qint64 indrka, const QString &numer);

// The summary under the cash reports of a register (rapKAZRK1): opening
// balance of the first report, receipts, payouts, closing balance, the
// period. `od`/`do_` invalid: not limited. Throws on a failed read.
struct PodsumowanieRaportow {
    qint64 stanPocz = 0, wplaty = 0, wyplaty = 0;
    qint64 stanKonc() const { return stanPocz + wplaty - wyplaty; }
    QDate od, do_;
};
PodsumowanieRaportow ZestawienieSumy(platform::db::Database &db, qint64 indrka, const QDate &od, const QDate &doDnia);

// The envelope formats: height and width in twips, the address font size.
struct FormatKoperty {
    int wys = 0, szer = 0;
    double czcionka = 0;
};
// nullopt for a value not in the table ("A4" uses the page: wys/szer 0).
std::optional<FormatKoperty> KopertaFormat(const QString &wartosc);

} // namespace reports
