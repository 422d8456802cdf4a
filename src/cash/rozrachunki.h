#pragma once

// The settlements list (karKAROZ) without its window: the documents that
// the other programs of the suite keep in the same database and that cash
// documents, statement lines and transfers settle (sales documents "SPR",
// purchase documents "ZAK", contract bills "RUM"), with what is due, paid
// and still to pay, the due date and the days past it.
//
// Each kind is one part: a SELECT over its tables whose conditions (the
// joins, the quick filters, the period) are kept as separate conditions with
// bound values. The parts present are joined by UNION ALL into a temporary
// table of the connection at every refresh, each row with what the states
// test (the rounded amount, the due date), under a view that works out the
// amounts shown; the window's grid pages, sorts and sums over that view
// with the state as its condition, so a scroll, a sort or a switch of the
// state never runs the union again. A refresh costs about the union alone:
// the table gets an index of the list's order only when the list is read
// past its first page in that order (RozrachunkiIndeks).

#include "cash/kasa.h"
#include "cash/rozliczenie.h"
#include "cash/zaplacono.h"
#include "forms_common/query/listquery.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace platform::db { class Database; }

namespace cash {

inline const QString kTytulRozrachunkow = QStringLiteral("Rozrachunki");
// The standard order: the fifth column (the document number, KolRozNumdok)
// ascending.
inline const QString kPorzadekRozrachunkow = QStringLiteral("5 ");
// The temporary view the list reads.
inline const QString kTabelaRozrachunkow = QStringLiteral("temp.karoz_lista");

// Columns of the list (and of the printout's fields), in this order.
enum KolumnaRozrachunkow {
    KolRozRodzaj = 0, KolRozRejestr, KolRozDokum, KolRozNumer, KolRozNumdok, KolRozData, KolRozIndkon,
    KolRozSymbol, KolRozNazkon, KolRozZaco, KolRozTermin, KolRozTermindni, KolRozPrzychod, KolRozRozchod,
    KolRozZaplacono, KolRozDoZaplaty, KolRozNazwa, KolRozDataZaplaty, KolRozUwagi, KolRozIndoso, KolRozWskzam,
    KolumnRozrachunkow
};

// The kind choice: "NAL" receivables, "ZOB" liabilities, "SPR", "ZAK",
// "RUM"; empty for every kind present. The state: "NW" unpaid, "NP"
// overdue, "ZA" paid; empty for every state.
struct RozrachunkiFiltry {
    ProgramySiostrzane programy;
    QString rodzaj;
    QString rodzajTekst;          // as the combo shows it, for the description
    QString stan;
    QString stanTekst;
    QString numer;                // the number begins with it
    QString dotyczy;              // the title begins with it
    QString nazkon;               // the contractor's name (a person's surname and first name) begins with it
    int miesiac = 0;              // period; both 0: every period
    int rok = 0;
    // The day of the refresh: "Po terminie" counts the days past the due
    // date to it and "Przeterminowane" compares the due date with it, so
    // the column and the state agree after midnight too.
    QDate dzis;
};

// The kind combo's entries, after "..." (Null): each only when a program
// keeping such documents is served.
std::vector<PozycjaListy> RozrachunkiRodzaje(const ProgramySiostrzane &p);
// The state combo's entries.
std::vector<PozycjaListy> RozrachunkiStany();

// One kind's part.
struct CzescRozrachunkow {
    QString rodzaj;                                  // "SPR", "ZAK" or "RUM"
    QString kolumny;                                 // the select list, one item per column of the table
    QString from;                                    // tables and joins
    std::vector<forms::grid::Condition> warunki;     // joined with AND
    QString kwota;                                   // the amount due column

    // "SELECT <kolumny> FROM <from> WHERE …" with its values appended to `p`.
    QString sql(platform::db::Params &p) const;
};

// The parts the filters ask for, each with its conditions: the quick
// filters and the period (the state is the list's condition). None when no
// program is served.
std::vector<CzescRozrachunkow> RozrachunkiCzesci(const RozrachunkiFiltry &f);

// The parts joined by UNION ALL, with their values in `p`; empty for none.
QString RozrachunkiUnia(const std::vector<CzescRozrachunkow> &czesci, platform::db::Params &p);

// Fills the connection's temporary table with the documents of `f` in
// every state: the list's columns read from the documents, "Kwota" (the
// value rounded to grosze) and "Zaplacono" (the paid amount rounded to
// grosze), from which the table gives "Przychod", "Rozchod" and "DoZaplaty"
// (cash::Pozostalo, which the states test), and "TerminJd" (the due date
// as a julian day, from which the list shows the due date and the days past
// it). Throws DbError.
void RozrachunkiWypelnij(platform::db::Database &db, const RozrachunkiFiltry &f);
// Drops the temporary table and its view (the window closing gives its
// memory back). Throws DbError.
void RozrachunkiUsun(platform::db::Database &db);
// Indexes the table filled last in `porzadek` when every key is a column
// of the table (the document number, the contractor's name...), once per
// fill; nothing for an order of a worked-out column. The list's
// ListQuery::indexOnDemand. Throws DbError.
void RozrachunkiIndeks(platform::db::Database &db, const std::vector<forms::grid::OrderKey> &porzadek);
// Whether the table filled for `a` also serves `b`: they differ at most in
// the state (the programs, kind, texts, period and day all equal).
bool RozrachunkiTeSameWiersze(const RozrachunkiFiltry &a, const RozrachunkiFiltry &b);

// The list over the temporary table, its condition the state of `f`:
// unpaid; overdue (unpaid and due before the day of `f`); paid.
forms::grid::ListQuery RozrachunkiZapytanie(const RozrachunkiFiltry &f);

// "Numer = …; Dotyczy = …; Nazwa kontrahenta = …; Stan = …; Okres
// obliczeniowy = 5.2024; Rodzaj = …; " for the filters in force.
QString RozrachunkiOpisWyboru(const RozrachunkiFiltry &f);

// The sum row: receivables under "Należności", liabilities under
// "Zobowiązania" (0 when there is nothing).
std::vector<QString> RozrachunkiSumaKolumny();

// A settled row as the hand-overs read it.
struct RozliczanyWiersz {
    QString rodzaj;               // "SPR", "ZAK", "RUM"
    qint32 rejestr = 0;
    QString numer;
    Kierunek kierunek = Kierunek::Brak;   // which of our documents pay it (KierunekZaplaty)
    bool naleznosc() const { return rodzaj == kSprzedaz; }
    // Whether a transfer pays it: one paid by payouts (a purchase, a
    // contract bill, the refund of a sales correction).
    bool przelewem() const { return kierunek == Kierunek::Wyplaty; }
};

} // namespace cash
