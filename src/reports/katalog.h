#pragma once

// The catalogue of what can be printed: per print kind (a code of five
// capital letters such as "DOKKP" or "RPDOK") its templates (key, paper,
// description), in the order the print dialog lists them, and the report
// parameters the user sets for it, in the order the formatting reads them.

#include "reports/parametry.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace reports {

struct SzablonRaportu {
    QString klucz;     // "rapKADOK1"
    QString papier;    // "A4", "A4<->" (landscape) or "A5"
    QString opis;      // "Dokument, Numer, Data, Za co, Wpłaty, Wypłaty"
};

// The nineteen print kinds the catalogue knows.
const QStringList &RodzajeWydrukow();

// The templates of a kind, in list order; none for a kind it does not know
// (the empty kind too).
std::vector<SzablonRaportu> SzablonyRodzaju(const QString &rodzaj);

// The template of a key, searched through every kind; nullopt when none.
std::optional<SzablonRaportu> SzablonKlucza(const QString &klucz);

// Declares the kind's parameters into `parametry` (emptied first), in the
// order of registration. The "Rejestr" parameters start from the current
// cash or bank register of the program context; `czcionki` is the source
// of the condensed-font choice of the transfer forms (FontyLista).
void ParametryRodzaju(const QString &rodzaj, ParametryRaportu &parametry, const QString &czcionki = {});

// RepSzablonyLista: the kind's parameters, their remembered values under
// `caption`, and its templates.
struct ListaSzablonow {
    std::vector<SzablonRaportu> szablony;
    ParametryRaportu parametry;
};
ListaSzablonow RepSzablonyLista(const QString &rodzaj, const QString &caption);

// "LIST ;(brak)|" and then "name;name|" for each font the system offers.
QString FontyLista();

} // namespace reports
