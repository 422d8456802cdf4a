#pragma once

// Inside the report designs (projekty*.cpp): the frame every design shares
// and the design families the catalogue in projekty.cpp builds from. Only
// those files include this.

#include "platform/report/reportdesign.h"

#include <QString>
#include <vector>

namespace reports::projekt {

using platform::report::FieldFormat;
using platform::report::ReportDesign;
using platform::report::Section;

// Twips of the frame.
inline constexpr int kWiersz = 250;  // a row of 8-point text
inline constexpr int kLogoSzer = 1600;
inline constexpr int kNaglowekWys = 960;  // the company header band

struct Kol {
    QString naglowek;                 // column heading
    QString pole;                     // bound column
    int szer;                         // relative width
    FieldFormat fmt = FieldFormat::Text;
    bool suma = false;                // a total under the column
    int linie = 1;                    // more than 1: grows up to that many lines
};

Kol tekst(const char *naglowek, const char *pole, int szer, int linie = 1);
Kol kwota(const char *naglowek, const char *pole, int szer, bool suma = true);
Kol data(const char *naglowek, const char *pole, int szer);

struct Kolumny {
    std::vector<int> x, szer;
};

// ---- the frame (projekty_rama.cpp) ----
// "kadok.Numer" → "Numer".
QString bezTabeli(const QString &pole);
ReportDesign strona(const QString &nazwa, const QString &papier);
// The company header band: logo, three header lines, the frame, the
// identifier.
void naglowekFirmy(Section &s, int w);
// The page footer: a line, the program's line "rapPakiet" and the page.
void stopka(ReportDesign &d, int w);
Kolumny rozmiesc(const std::vector<Kol> &kol, int w);
void naglowkiKolumn(Section &s, const std::vector<Kol> &kol, const Kolumny &k, int top, int w);
void wiersze(Section &s, const std::vector<Kol> &kol, const Kolumny &k);
void sumy(Section &s, const std::vector<Kol> &kol, const Kolumny &k, int w, const QString &etykieta, int top = 0);
// The title band: title, the register line, filter line, column headings.
Section &tytul(ReportDesign &d, const QString &tytulTekst, const std::vector<Kol> &kol, const Kolumny &k, int w);
// A label and a field beside it.
void etykieta(Section &s, const QString &nazwa, int x, int y, int szer, const QString &tekst);
void podpisy(Section &s, int w, int top, const QString &lewy, const QString &prawy);

// ---- lists and reports (projekty_rama.cpp) ----
// A list or a report: one row per record, totals at the end.
ReportDesign lista(const QString &nazwa, const QString &papier, const QString &tytulTekst, const std::vector<Kol> &kol);
// The summary of cash reports, on a list design.
ReportDesign zestawienie(ReportDesign d);

// ---- documents (projekty_dokumenty.cpp) ----
// A document with its lines: the cash report or the bank statement.
ReportDesign dokumentZPozycjami(const QString &nazwa, const QString &papier, bool bank, const std::vector<Kol> &kol);
// A cash document, one or two copies on the page.
ReportDesign dokumentKasowyProjekt(const QString &nazwa, const QString &papier, bool dwaEgzemplarze);

// ---- cards and envelopes (projekty_karty.cpp) ----
ReportDesign karta();
ReportDesign koperta();

// ---- transfer slips (projekty_przelewy.cpp) ----
ReportDesign przelewProjekt(const QString &nazwa, const QString &rodzaj, bool dwaObok);

} // namespace reports::projekt
