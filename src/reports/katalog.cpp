/*
 * Holds the fixed table of print templates and builds, for a print kind, the list of parameters
 * the user can set. A caller usually enters through RepSzablonyLista, which checks the kind,
 * declares its parameters, overlays the remembered values and then copies out the matching
 * templates. The small helpers in the unnamed namespace each append one parameter of a given
 * shape, so the order of their calls is the order of the parameters. Register parameters also
 * consult the open database, to leave out registers hidden from the user. The table itself is
 * never changed; the remaining state lives in the ParametryRaportu passed in.
 */
#include "reports/katalog.h"

#include "core/kontrahentdokumentu.h"
#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/programcontext.h"
#include "core/uprawnienia.h"
#include "platform/db/database.h"

#include <QFontDatabase>
#include <optional>

namespace reports {

namespace {

// One row of the template table, kept as plain UTF-8 literals so the table needs no QString until
// a row is asked for; szablon() does the conversion.
struct Wpis {
    const char *rodzaj;
    // Must stay unique across all kinds, because SzablonKlucza returns the first match. It does
    // not always contain the kind: rapKOKON1 belongs to WIKON and rapKAZRK1 to RPZES, so never
    // derive one from the other.
    const char *klucz;
    const char *papier;
    const char *opis;
};

// Every template, grouped by kind, in the order of the print dialog's list.
const Wpis kSzablony[] = {
    // Documents.
    {"DOKKP", "rapDOKKP1", "A4", "Dokument kasowy"},
    {"DOKKP", "rapDOKKP2", "A4", "Dokument kasowy - Oryginał + Kopia"},
    {"DOKKP", "rapDOKKP3", "A5", "Dokument kasowy"},
    {"DOKRK", "rapDOKRK1", "A4", "Raport kasowy (dokument, za co, kwota)"},
    {"DOKRK", "rapDOKRK3", "A4", "Raport kasowy (dokument, kontrahent, kwota)"},
    {"DOKRK", "rapDOKRK2", "A4<->", "Raport kasowy (dokument, kontrahent, kwota, za co)"},
    {"DOKRK", "rapDOKRK4", "A4<->", "Raport kasowy (dokument, kontrahent, kwota, Saldo, po, za co)"},
    {"DOKWB", "rapDOKWB1", "A4", "Wyciąg bankowy (dokument, za co, kwota)"},
    {"DOKWB", "rapDOKWB2", "A4<->", "Wyciąg bankowy (dokument, kontrahent, kwota, za co)"},
    {"DOKWE", "rapDOKWE", "A4<->", "Wezwanie do zapłaty"},
    {"WIKON", "rapWIKON1", "A4", "Wizytówka - Dane podstawowe"},
    {"WIKON", "rapWIKON2", "A4", "Wizytówka - Pełna"},
    {"WIKON", "rapKOKON1", "A4<->", "Adres na kopercie"},
    {"BAPBS", "rapBAPBKS1", "A4", "1 x Przelew"},
    {"BAPBS", "rapBAPBKS2", "A4", "2 x Przelew"},
    {"BAPBS", "rapBAPBKS3", "A4", "2+2 x Przelew"},
    {"BAPBP", "rapBAPBKP1", "A4", "1 x Przelew"},
    {"BAPBP", "rapBAPBKP2", "A4", "2 x Przelew"},
    {"BAPBZ", "rapBAPBKZ1", "A4", "1 x Przelew"},
    {"BAPBZ", "rapBAPBKZ2", "A4", "2 x Przelew"},
    // Lists.
    {"KADOK", "rapKADOK1", "A4", "Dokument, Numer, Data, Za co, Wpłaty, Wypłaty"},
    {"KADOK", "rapKADOK2", "A4<->", "Dokument, Kontrahent, Wpłaty, Wypłaty, Za co"},
    {"KARAP", "rapKARAP1", "A4", "Numer, Data, Wpłaty, Wypłaty, Stan końcowy"},
    {"BADOK", "rapBADOK1", "A4", "Numer, Data, Wpłaty, Wypłaty, Stan końcowy"},
    {"BAPOZ", "rapBAPOZ1", "A4", "Dokument, Numer, Data, Za co, Przychody, Rozchody"},
    {"BAPOZ", "rapBAPOZ2", "A4<->", "Dokument, Kontrahent, Przychody, Rozchody, Za co"},
    {"KAROZ", "rapKAROZ1", "A4<->", "Numer, Data, Kontrahent, Należności, Zobowiązania"},
    {"SWKON", "rapSWKON1", "A4", "NIP, Nazwa, Adres"},
    {"SWKON", "rapSWKON2", "A4<->", "NIP, Nazwa, Adres, Telefon, Faks"},
    {"SWKON", "rapSWKON3", "A4", "NIP, Nazwa, Adres, Telefon, E-Mail"},
    {"SWKON", "rapSWKON4", "A4<->", "NIP, Nazwa, Adres, Telefon, E-Mail, Bank"},
    {"BAPBK", "rapBAPBK1", "A4<->", "Rodzaj, Data, Kontrahent, Wartość, Tytułem"},
    // Reports with parameters.
    {"RPDOK", "rapRPDOK1", "A4", "Dokument, Numer, Data, Za co, Wpłaty, Wypłaty"},
    {"RPDOK", "rapRPDOK4", "A4", "Dokument, Kontrahent, Wpłaty, Wypłaty, Za co"},
    {"RPDOK", "rapRPDOK2", "A4<->", "Dokument, Kontrahent, Wpłaty, Wypłaty, Za co"},
    {"RPDOK", "rapRPDOK3", "A4<->", "Dokument, Kontrahent, Wpłaty, Wypłaty, Saldo, Za co"},
    {"RPZES", "rapKAZRK1", "A4", "Numer, Data, Stan pocz., Wpłaty, Wypłaty, Stan końcowy"},
    {"RPOPB", "rapRPOPB1", "A4", "Dokument, Numer, Data, Za co, Przychody, Rozchody"},
    {"RPOPB", "rapRPOPB2", "A4<->", "Dokument, Kontrahent, Przychody, Rozchody, Za co"},
    {"RPDOB", "rapRPDOB1", "A4", "Numer, Data, Wpłaty, Wypłaty, Stan końcowy"},
};

// Copies a row into Qt strings, leaving out the kind. The descriptions hold Polish letters, so
// they need fromUtf8; a Latin-1 conversion would garble them.
SzablonRaportu szablon(const Wpis &w)
{
    return {QString::fromUtf8(w.klucz), QString::fromUtf8(w.papier), QString::fromUtf8(w.opis)};
}

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// A LIST source is a row of value;label pairs parted by |. The part before the semicolon is the
// parameter's value, here ASC or DESC, and the part after it is what the user reads.
const QString kSortKierunek = QStringLiteral("LIST ASC;Rosnąco|DESC;Malejąco");

// The accounting markers of the program's own code.
QString wyroznikiZrodlo()
{
    return QStringLiteral("SELECT Indwks, Nazwa FROM swwks WHERE Indprg = 'PE' ORDER BY Nazwa ");
}

// The register of a print: the combo offers only the registers the user may
// see, and no choice (or a register hidden meanwhile) prints nothing of the
// hidden ones. Not knowing which are hidden, it offers and prints none.
void rejestr(ParametryRaportu &p, qint32 biezacy, const QString &tabela, const QString &klucz, const char *pole)
{
    // Two column names are at work: klucz is the key in the register's own table and feeds the
    // combo, while pole is the column of the printed documents, such as kadok.Indrka, and feeds
    // the condition.
    QString zrodlo = QStringLiteral("SELECT %1, Nazwa FROM %2 ORDER BY Nazwa ").arg(klucz, tabela);
    QString staly;
    platform::db::Database *db = core::KontekstOkien().baza();
    if (db && db->isOpen()) {
        try {
            // The same list of hidden registers drives both the combo and the fixed condition, so
            // what is offered and what is printed cannot differ.
            const QString wyk = core::UserWykListaChecked(*db, tabela);
            zrodlo = core::ComboWykFilterSql(zrodlo, wyk, klucz);
            staly = core::WarunekBezUkrytych(wyk, u(pole));
        } catch (...) {
            core::ErrorLog(QStringLiteral("ParametryRodzaju:") + tabela);
            // Both strings are overwritten, even if the combo source had already been filtered
            // when the exception came. 1 = 0 is false for each row, which gives an empty combo
            // here and an empty printout through staly.
            zrodlo = QStringLiteral("SELECT %1, Nazwa FROM %2 WHERE 1 = 0 ").arg(klucz, tabela);
            staly = QStringLiteral("1 = 0");
        }
    }
    // The leading false marks the value as not remembered, so the register starts from the current
    // one and not from the last print. An id of zero or below means no current register and leaves
    // the choice empty.
    p.dodaj(false, QStringLiteral("Rejestr"), QStringLiteral("WHERE"), QStringLiteral("COMBO"),
            biezacy > 0 ? QVariant(biezacy) : QVariant(), QStringLiteral("NUMBER"), 0, u(pole), QStringLiteral("="),
            zrodlo, {}, 0, 0);
    // Relies on dodaj having appended the register as the last entry; adding another parameter in
    // between would put the condition on the wrong one.
    p.lista().back().warunekStaly = staly;
}

void rejestrKasy(ParametryRaportu &p, const char *pole)
{
    rejestr(p, core::RejestrKasaId, QStringLiteral("swrka"), QStringLiteral("Indrka"), pole);
}

void rejestrBanku(ParametryRaportu &p, const char *pole)
{
    rejestr(p, core::RejestrBankId, QStringLiteral("swrba"), QStringLiteral("Indrba"), pole);
}

// One end of a date range. Callers use it twice on the same column, with >= and <=, so both the
// first and the last day are inside the range. There is no starting value.
void data(ParametryRaportu &p, const char *opis, const char *pole, const char *operat)
{
    p.dodaj(true, u(opis), QStringLiteral("WHERE"), QStringLiteral("DATE"), {}, QStringLiteral("DATE"), 0,
            u(pole), u(operat), {}, {}, 0, 0);
}

// A combo with a column is compared by equality. The ORDER and SORT choices pass an empty column
// and so get no operator. The first character of pole is read directly, so pass an empty string,
// never a null pointer.
void combo(ParametryRaportu &p, bool zapamietany, const char *opis, const char *klauzula, const QVariant &wartosc,
           const char *typ, const char *pole, const QString &zrodlo, const char *przycisk)
{
    p.dodaj(zapamietany, u(opis), u(klauzula), QStringLiteral("COMBO"), wartosc, u(typ), 0, u(pole),
            *pole ? QStringLiteral("=") : QString(), zrodlo, u(przycisk), 0, 0);
}

// The contractor of the documents of `tabela`, in its Indkon column; a
// document that settles a contract bill keeps a person there, never taken
// for the contractor.
void kontrahent(ParametryRaportu &p, const char *tabela)
{
    // The column is qualified with the table name, because a bare indkon could be ambiguous once
    // the report's query joins other tables.
    const QString t = u(tabela);
    p.dodaj(false, QStringLiteral("Kontrahent"), QStringLiteral("WHERE"), QStringLiteral("CLICK"), {},
            QStringLiteral("NUMBER"), 0, t + QStringLiteral(".indkon"), QStringLiteral("="), {}, {}, 0, 0);
    // Attached to the entry just added, so it has to follow dodaj at once.
    p.lista().back().warunekDodatkowy = core::KontrahentNieOsoba(t);
}

// A value for the formatting rather than for the query: the clause is PARAM, and both column and
// operator are left empty.
void param(ParametryRaportu &p, const char *opis, const QVariant &wartosc, const QString &zrodlo)
{
    p.dodaj(true, u(opis), QStringLiteral("PARAM"), QStringLiteral("COMBO"), wartosc, QStringLiteral("TEXT"), 0,
            {}, {}, zrodlo, {}, 0, 0);
}

// The numeric counterpart of param(), and the only helper that hands on a minimum and maximum; the
// others pass 0 for both.
void liczba(ParametryRaportu &p, const char *opis, const QVariant &wartosc, float minimum, float maksimum)
{
    p.dodaj(true, u(opis), QStringLiteral("PARAM"), QStringLiteral("NUMBER"), wartosc, QStringLiteral("NUMBER"),
            0, {}, {}, {}, {}, minimum, maksimum);
}

} // namespace

const QStringList &RodzajeWydrukow()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. A new kind needs an entry here as well as rows in kSzablony: without it
    // RepSzablonyLista returns nothing, although SzablonyRodzaju would find the rows.
    static const QStringList rodzaje{
        QStringLiteral("DOKKP"), QStringLiteral("KADOK"), QStringLiteral("DOKRK"), QStringLiteral("KARAP"),
        QStringLiteral("DOKWB"), QStringLiteral("BADOK"), QStringLiteral("BAPOZ"), QStringLiteral("DOKWE"),
        QStringLiteral("KAROZ"), QStringLiteral("WIKON"), QStringLiteral("SWKON"), QStringLiteral("BAPBS"),
        QStringLiteral("BAPBP"), QStringLiteral("BAPBZ"), QStringLiteral("BAPBK"), QStringLiteral("RPDOK"),
        QStringLiteral("RPOPB"), QStringLiteral("RPZES"), QStringLiteral("RPDOB")};
    return rodzaje;
}

// Scans the whole table and keeps its order, which need not be numeric: RPDOK gives rapRPDOK1, 4,
// 2 and 3, the upright pages before the landscape ones.
std::vector<SzablonRaportu> SzablonyRodzaju(const QString &rodzaj)
{
    std::vector<SzablonRaportu> out;
    for (const Wpis &w : kSzablony)
        if (rodzaj == QLatin1String(w.rodzaj))
            out.push_back(szablon(w));
    return out;
}

// The comparison is exact and case-sensitive, and the scan ends at the first match.
std::optional<SzablonRaportu> SzablonKlucza(const QString &klucz)
{
    for (const Wpis &w : kSzablony)
        if (klucz == QLatin1String(w.klucz))
            return szablon(w);
    return std::nullopt;
}

void ParametryRodzaju(const QString &rodzaj, ParametryRaportu &p, const QString &czcionki)
{
    // Clearing first lets the same object be reused for another kind without piling up parameters.
    // A kind with no branch below, such as DOKKP, is left with none.
    p.wyczysc();
    if (rodzaj == QLatin1String("RPDOK")) {
        rejestrKasy(p, "kadok.Indrka");
        data(p, "Od daty", "kadok.data", ">=");
        data(p, "Do daty", "kadok.data", "<=");
        combo(p, true, "Dokument", "WHERE", {}, "TEXT", "kadok.inddok", QStringLiteral("LIST KP;KP|KW;KW"), "...");
        combo(p, true, "Operacja", "WHERE", {}, "NUMBER", "kadok.indopk",
              QStringLiteral("SELECT indopk, Nazwa FROM swopk ORDER BY nazwa"), "...");
        kontrahent(p, "kadok");
        combo(p, true, "Wyróżnik księgowy", "WHERE", {}, "TEXT", "kadok.Indwks", wyroznikiZrodlo(), "...");
        // The sort values are numbers that hold for this kind only: 4 means Numer here but Data
        // for RPOPB. In SQL a bare number in ORDER BY is the position of a result column, so
        // reordering a report's columns calls for a look at this list.
        combo(p, true, "Sortuj wg kolumny", "ORDER", QStringLiteral("4"), "TEXT", "",
              QStringLiteral("LIST 2;Dokument|3;Operacja|4;Numer|5;Data|8;Kontrahent"), "");
        combo(p, true, "Porządek sortowania", "SORT", QStringLiteral("ASC"), "TEXT", "", kSortKierunek, "");
    } else if (rodzaj == QLatin1String("RPZES")) {
        rejestrKasy(p, "karap.Indrka");
        data(p, "Od daty (data wystawienia raportu)", "karap.data", ">=");
        data(p, "Do daty (data wystawienia raportu)", "karap.data", "<=");
    } else if (rodzaj == QLatin1String("RPOPB")) {
        rejestrBanku(p, "bapoz.Indrba");
        data(p, "Od daty", "bapoz.data", ">=");
        data(p, "Do daty", "bapoz.data", "<=");
        // The kind of a line is the kind of its bank operation.
        combo(p, true, "Rodzaj operacji", "WHERE", {}, "TEXT", "swopb.Rodzaj",
              QStringLiteral("LIST P;Przychód|R;Rozchód"), "...");
        // In SQL, joining text with NULL gives NULL, so without ifnull an operation lacking a kind
        // would lose its whole label. Kind P with the name Odsetki shows as [P] Odsetki, and with
        // no kind as [] Odsetki.
        combo(p, true, "Operacja", "WHERE", {}, "NUMBER", "bapoz.indopb",
              QStringLiteral("SELECT indopb, '[' || ifnull(Rodzaj, '') || '] ' || ifnull(Nazwa, '') FROM swopb "
                             "ORDER BY nazwa"),
              "...");
        kontrahent(p, "bapoz");
        combo(p, true, "Wyróżnik księgowy", "WHERE", {}, "TEXT", "bapoz.Indwks", wyroznikiZrodlo(), "...");
        combo(p, true, "Sortuj wg kolumny", "ORDER", QStringLiteral("2"), "TEXT", "",
              QStringLiteral("LIST 2;Numer,pozycja|4;Data|5;Data operacji|6;Nazwa operacji|7;Wpłata|8;Wypłata|"
                             "9;Dotyczy|10;Kontrahent"),
              "");
        combo(p, true, "Porządek sortowania", "SORT", QStringLiteral("ASC"), "TEXT", "", kSortKierunek, "");
    } else if (rodzaj == QLatin1String("RPDOB")) {
        rejestrBanku(p, "badok.Indrba");
        data(p, "Od daty (data wystawienia raportu)", "badok.data", ">=");
        data(p, "Do daty (data wystawienia raportu)", "badok.data", "<=");
    } else if (rodzaj == QLatin1String("WIKON")) {
        // The formatting reads these by their order, so a parameter inserted in the middle shifts
        // the meaning of those after it; the same holds for the transfer forms below.
        param(p, "Zakres drukowania", QStringLiteral("Z"), QStringLiteral("LIST Z;Wskazany wiersz|W;Wszystkie"));
        // The values before the semicolons are format codes of the sort KopertaFormat looks up, so
        // a new format needs an entry there too.
        param(p, "Format koperty", QStringLiteral("#10"),
              u("LIST #10;#10 4 1/8 x 9 1/2”|DL;DL 110 x 220 mm|C6;C6 114 x 162 mm|B0; B0 132 x 220 mm|"
                "C5;C5 162 x 229 mm|B5;B5 176 x 250 mm|A4;A4 210 x 297 mm"));
        param(p, "Podawanie", QStringLiteral("L"), u("LIST L;Z lewej strony|C;Wyśrodkowane|P;Z prawej strony"));
        param(p, "Kierunek drukowania", QStringLiteral("P"), u("LIST P;Od początku strony|K;Od końca strony"));
        param(p, "Dane nadawcy", QStringLiteral("B"), u("LIST B;(brak)|N;Nazwa, adres, telefon|L;Logo, nazwa, adres"));
        liczba(p, "Przesunięcie danych nadawcy[mm]", QVariant(qlonglong(0)), 0, 0);
    } else if (rodzaj == QLatin1String("BAPBS") || rodzaj == QLatin1String("BAPBP")
               || rodzaj == QLatin1String("BAPBZ")) {
        param(p, "Podkład", QStringLiteral("B"),
              u("LIST B;(brak) - tylko nadruk|K;Kolor różowy|S;Odcienie szarości|C;Czarno-biały"));
        param(p, "Formatuj (wstaw w kratki)", QStringLiteral("R"), u("LIST R;Numery rachunków|W;Wszystko"));
        // The shifts and the gap start empty, unlike the sender's shift above, which starts at 0.
        // Their limits are 100 mm across, 200 mm down and 100 mm between forms.
        liczba(p, "Przesunięcie w poziomie [mm]", {}, 0, 100);
        liczba(p, "Przesunięcie w pionie [mm]", {}, 0, 200);
        liczba(p, "Odstęp w pionie między szablonami [mm]", {}, 0, 100);
        param(p, "Czcionka zagęszczona", QStringLiteral("B"), czcionki);
        param(p, "Drukuj datę wystawienia", QStringLiteral("Nie"), QStringLiteral("LIST Nie;Nie|Tak;Tak"));
    }
}

// An unknown kind returns early with both parts empty, before any parameter is declared or read.
ListaSzablonow RepSzablonyLista(const QString &rodzaj, const QString &caption)
{
    ListaSzablonow l;
    if (!RodzajeWydrukow().contains(rodzaj))
        return l;
    // True for BAPBS, BAPBP and BAPBZ, the kinds with a font choice. BAPBK shares the prefix but
    // is a list without parameters, so the system's fonts are not enumerated for it.
    const bool czcionki = rodzaj.startsWith(QLatin1String("BAPB")) && rodzaj != QLatin1String("BAPBK");
    ParametryRodzaju(rodzaj, l.parametry, czcionki ? FontyLista() : QString());
    // Reading has to come after the declaration, which empties the object and sets the starting
    // values. Kinds without parameters skip it.
    if (l.parametry.istnieja())
        l.parametry.odczytaj(caption);
    l.szablony = SzablonyRodzaju(rodzaj);
    return l;
}

// Qt's font database needs a running GUI application, so call this only once that exists. The
// first entry has an empty value and stands for no font. Each entry ends with a separator, the
// last one too: fonts F1 and F2 give LIST ;(brak)|F1;F1|F2;F2| as the result.
QString FontyLista()
{
    QString s = QStringLiteral("LIST ;(brak)|");
    for (const QString &f : QFontDatabase::families())
        s += f + QLatin1Char(';') + f + QLatin1Char('|');
    return s;
}

} // namespace reports
