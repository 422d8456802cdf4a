#include "cash/rozrachunki.h"

#include "cash/zaplacono.h"
#include "core/errorreport.h"
#include "forms_common/query/gridsum.h"
#include "platform/db/database.h"

#include <algorithm>
#include <iterator>

namespace cash {

using forms::grid::ColumnFormat;
using forms::grid::Condition;
using forms::grid::ListQuery;
using platform::db::Params;

std::vector<PozycjaListy> RozrachunkiRodzaje(const ProgramySiostrzane &p)
{
    const bool sprzedaz = p.faktury || p.sprzedaz;
    const bool zakupy = p.sprzedaz || p.zakupy;
    std::vector<PozycjaListy> l;
    if (sprzedaz)
        l.push_back({QStringLiteral("NAL"), QStringLiteral("Należności")});
    if (zakupy || p.umowy)
        l.push_back({QStringLiteral("ZOB"), QStringLiteral("Zobowiązania")});
    if (sprzedaz)
        l.push_back({kSprzedaz, QStringLiteral("Sprzedaż")});
    if (zakupy)
        l.push_back({kZakup, QStringLiteral("Zakupy")});
    if (p.umowy)
        l.push_back({kUmowa, QStringLiteral("Rachunki umów")});
    return l;
}

std::vector<PozycjaListy> RozrachunkiStany()
{
    return {{QStringLiteral("NW"), QStringLiteral("Niezapłacone")},
            {QStringLiteral("NP"), QStringLiteral("Przeterminowane")},
            {QStringLiteral("ZA"), QStringLiteral("Zapłacone")}};
}

namespace {

// What one kind's tables give for the list.
struct Opis {
    QString rodzaj;
    QString tabela;          // the document table (its miesiac and rok)
    QString from;
    QStringList zlaczenia;   // the join conditions of the kind
    QString rejestr, dokum, numer, numdok, data, indkon, symbol, nazkon, zaco;
    QString termin;          // the due date as a julian day number
    QString zaplacono, nazwa, dataZaplaty, uwagi, indoso, wskzam;
    QString kwota;           // the amount due
    QString filtrNumer, filtrDotyczy, filtrNazkon;
};

Opis sprzedaz()
{
    Opis o;
    o.rodzaj = kSprzedaz;
    o.tabela = QStringLiteral("fadok");
    o.from = QStringLiteral("fadok JOIN fapoz ON fadok.Indrsp = fapoz.Indrsp AND fadok.Numer = fapoz.Numer JOIN swkon "
                            "ON fadok.Indkon = swkon.Indkon JOIN swfpl ON fadok.Indfpl = swfpl.Indfpl");
    o.zlaczenia = {QStringLiteral("fapoz.Pozycja = 1"), QStringLiteral("ifnull(fapoz.wskkor, 0) = 0"),
                   QStringLiteral("fadok.Inddok <> 'FPRO'")};
    o.rejestr = QStringLiteral("fadok.Indrsp");
    o.dokum = QStringLiteral("fadok.Inddok");
    o.numer = QStringLiteral("fadok.Numer");
    o.numdok = QStringLiteral("fadok.Numer");
    o.data = QStringLiteral("fadok.Datawyst");
    o.indkon = QStringLiteral("fadok.Indkon");
    o.symbol = QStringLiteral("swkon.Symbol");
    o.nazkon = QStringLiteral("fadok.Nazkon");
    o.zaco = QStringLiteral("fapoz.Nazwa");
    o.termin = QStringLiteral("julianday(fadok.Datawyst) + ifnull(fadok.Terdni, 0)");
    o.kwota = QStringLiteral("fadok.WartBrutto");
    o.zaplacono = QStringLiteral("fadok.Zaplacono");
    o.nazwa = QStringLiteral("swfpl.Nazwa");
    o.dataZaplaty = QStringLiteral("fadok.Datazaplaty");
    o.uwagi = QStringLiteral("fadok.Uwagi");
    o.indoso = QStringLiteral("fadok.Indoso");
    o.wskzam = QStringLiteral("fadok.Wskzam");
    o.filtrNumer = QStringLiteral("fadok.Numer");
    o.filtrDotyczy = QStringLiteral("fapoz.Nazwa");
    o.filtrNazkon = QStringLiteral("fadok.Nazkon");
    return o;
}

Opis zakupy()
{
    Opis o;
    o.rodzaj = kZakup;
    o.tabela = QStringLiteral("zadok");
    o.from = QStringLiteral("zadok JOIN swkon ON zadok.Indkon = swkon.Indkon LEFT JOIN swfpl ON zadok.Indfpl = "
                            "swfpl.Indfpl");
    o.rejestr = QStringLiteral("zadok.Indrza");
    o.dokum = QStringLiteral("zadok.Inddok");
    o.numer = QStringLiteral("zadok.Numer");
    o.numdok = QStringLiteral("zadok.Numdok");
    o.data = QStringLiteral("zadok.Datawyst");
    o.indkon = QStringLiteral("zadok.Indkon");
    o.symbol = QStringLiteral("swkon.Symbol");
    o.nazkon = QStringLiteral("zadok.Nazkon");
    o.zaco = QStringLiteral("zadok.Dotyczy");
    o.termin = QStringLiteral("julianday(zadok.TerPlat)");
    o.kwota = QStringLiteral("zadok.WartBrutto");
    o.zaplacono = QStringLiteral("zadok.Zaplacono");
    o.nazwa = QStringLiteral("swfpl.Nazwa");
    o.dataZaplaty = QStringLiteral("zadok.Datazaplaty");
    o.uwagi = QStringLiteral("zadok.Uwagi");
    o.indoso = QStringLiteral("zadok.Indoso");
    o.wskzam = QStringLiteral("zadok.Wskzam");
    o.filtrNumer = QStringLiteral("zadok.Numdok");
    o.filtrDotyczy = QStringLiteral("zadok.Dotyczy");
    o.filtrNazkon = QStringLiteral("zadok.Nazkon");
    return o;
}

Opis umowy()
{
    Opis o;
    o.rodzaj = kUmowa;
    o.tabela = QStringLiteral("umrch");
    o.from = QStringLiteral("umrch JOIN umumo ON umrch.Indrum = umumo.Indrum AND umrch.Numumo = umumo.Numer JOIN "
                            "swbio ON umumo.Indbio = swbio.Indbio JOIN swfpl ON umrch.Indfpl = swfpl.Indfpl");
    o.rejestr = QStringLiteral("umrch.Indrum");
    o.dokum = QStringLiteral("umrch.Inddok");
    o.numer = QStringLiteral("umrch.Numer");
    o.numdok = QStringLiteral("umrch.Numer");
    o.data = QStringLiteral("umrch.Data");
    o.indkon = QStringLiteral("umumo.Indbio");
    o.symbol = QStringLiteral("swbio.Nazwisko");
    o.nazkon = QStringLiteral("ifnull(swbio.Nazwisko, '') || ' ' || ifnull(swbio.Imie, '')");
    o.zaco = QStringLiteral("umumo.Przedmiot");
    o.termin = QStringLiteral("julianday(umrch.Data) + ifnull(umrch.Dniplat, 0)");
    o.kwota = QStringLiteral("umrch.WartNetto");
    o.zaplacono = QStringLiteral("umrch.Zaplacono");
    o.nazwa = QStringLiteral("swfpl.Nazwa");
    o.dataZaplaty = QStringLiteral("umrch.Datazaplaty");
    o.uwagi = QStringLiteral("umrch.Uwagi");
    o.indoso = QStringLiteral("umrch.Indoso");
    o.wskzam = QStringLiteral("umrch.wskzam");
    o.filtrNumer = QStringLiteral("umrch.Numer");
    o.filtrDotyczy = QStringLiteral("umumo.Przedmiot");
    // A person is found by the surname followed at once by the first name.
    o.filtrNazkon = QStringLiteral("ifnull(swbio.Nazwisko, '') || ifnull(swbio.Imie, '')");
    return o;
}

CzescRozrachunkow czesc(const Opis &o, const RozrachunkiFiltry &f)
{
    CzescRozrachunkow c;
    c.rodzaj = o.rodzaj;
    c.from = o.from;
    c.kwota = o.kwota;
    // Only what the list cannot compute from the row later is worked out
    // here, once per document: the value and the paid amount rounded to
    // grosze (what the list shows as due and what the states test are
    // worked out from them by the table itself), and the due date as a day
    // number, which the due date's column, the days past it and the overdue
    // state read.
    const QStringList kolumny{QStringLiteral("'%1'").arg(o.rodzaj),
                              o.rejestr,
                              o.dokum,
                              o.numer,
                              o.numdok,
                              o.data,
                              o.indkon,
                              o.symbol,
                              o.nazkon,
                              o.zaco,
                              GroszeSql(o.zaplacono),
                              o.nazwa,
                              o.dataZaplaty,
                              o.uwagi,
                              o.indoso,
                              o.wskzam,
                              GroszeSql(o.kwota),
                              o.termin};
    c.kolumny = kolumny.join(QStringLiteral(", "));

    for (const QString &z : o.zlaczenia)
        c.warunki.push_back({z, {}});
    if (!f.numer.isEmpty())
        c.warunki.push_back({o.filtrNumer + QStringLiteral(" LIKE ?"), {f.numer + QLatin1Char('*')}});
    if (!f.dotyczy.isEmpty())
        c.warunki.push_back({o.filtrDotyczy + QStringLiteral(" LIKE ?"), {f.dotyczy + QLatin1Char('*')}});
    if (!f.nazkon.isEmpty())
        c.warunki.push_back({o.filtrNazkon + QStringLiteral(" LIKE ?"), {f.nazkon + QLatin1Char('*')}});
    if (f.miesiac > 0 && f.rok > 0)
        c.warunki.push_back({QStringLiteral("%1.miesiac = ? AND %1.rok = ?").arg(o.tabela), {f.miesiac, f.rok}});
    return c;
}

QString gdzie(const std::vector<Condition> &warunki, Params &p)
{
    QStringList w;
    for (const Condition &c : warunki) {
        w << QLatin1Char('(') + c.sql + QLatin1Char(')');
        p += c.params;
    }
    return w.isEmpty() ? QString() : QStringLiteral(" WHERE ") + w.join(QStringLiteral(" AND "));
}

// The temporary table's columns, in the order of each part's select list.
const char *const kKolumnyTabeli[] = {"Rodzaj", "Rejestr", "Dokum", "Numer", "Numdok", "Data", "Indkon",
                                      "Symbol", "Nazkon", "Zaco", "Zaplacono", "Nazwa", "DataZaplaty", "Uwagi",
                                      "Indoso", "wskzam", "Kwota", "TerminJd"};

// The states over the table: unpaid while something is left to pay of the
// rounded amount (a document never paid, with an empty paid amount, is
// unpaid; a sales correction while something is left to pay back), paid
// when nothing is left; a document without a value, or a purchase or bill
// of a negative value while its money is still to be received, is neither.
const QString kNiezaplacony = QStringLiteral("Kwota IS NOT NULL AND ") + DoZaplatySql(QStringLiteral("DoZaplaty"));
const QString kZaplacony = QStringLiteral("Kwota IS NOT NULL AND DoZaplaty = 0");

} // namespace

QString CzescRozrachunkow::sql(Params &p) const
{
    return QStringLiteral("SELECT ") + kolumny + QStringLiteral(" FROM ") + from + gdzie(warunki, p);
}

std::vector<CzescRozrachunkow> RozrachunkiCzesci(const RozrachunkiFiltry &f)
{
    const ProgramySiostrzane &p = f.programy;
    const bool sprz = p.faktury || p.sprzedaz;
    const bool zak = p.sprzedaz || p.zakupy;
    const QString &r = f.rodzaj;
    std::vector<CzescRozrachunkow> out;
    if (sprz && (r.isEmpty() || r == QLatin1String("NAL") || r == kSprzedaz))
        out.push_back(czesc(sprzedaz(), f));
    if (zak && (r.isEmpty() || r == QLatin1String("ZOB") || r == kZakup))
        out.push_back(czesc(zakupy(), f));
    if (p.umowy && (r.isEmpty() || r == QLatin1String("ZOB") || r == kUmowa))
        out.push_back(czesc(umowy(), f));
    return out;
}

QString RozrachunkiUnia(const std::vector<CzescRozrachunkow> &czesci, Params &p)
{
    QStringList s;
    for (const CzescRozrachunkow &c : czesci)
        s << c.sql(p);
    // Each row is one document of its kind (a register and a number, joined
    // to its first item, contract and person by their keys), so the parts
    // never give the same row twice and need no duplicate check.
    return s.join(QStringLiteral(" UNION ALL "));
}

void RozrachunkiWypelnij(platform::db::Database &db, const RozrachunkiFiltry &f)
{
    QStringList kolumny;
    for (const char *k : kKolumnyTabeli)
        kolumny << QString::fromLatin1(k);
    // Built aside and put in place whole: a failed refresh leaves the list
    // as it was.
    db.execute(QStringLiteral("DROP TABLE IF EXISTS temp.karoz_nowa"));
    db.execute(QStringLiteral("CREATE TEMP TABLE karoz_nowa (id INTEGER PRIMARY KEY, Rodzaj TEXT, Rejestr INTEGER, "
                              "Dokum TEXT COLLATE PLCI, Numer TEXT COLLATE PLCI, Numdok TEXT COLLATE PLCI, Data TEXT, "
                              "Indkon INTEGER, Symbol TEXT COLLATE PLCI, Nazkon TEXT COLLATE PLCI, Zaco TEXT COLLATE "
                              "PLCI, Zaplacono INTEGER, Nazwa TEXT COLLATE PLCI, DataZaplaty TEXT, Uwagi TEXT COLLATE "
                              "PLCI, Indoso TEXT, wskzam INTEGER, Kwota INTEGER, TerminJd REAL)"));
    Params p;
    const QString unia = RozrachunkiUnia(RozrachunkiCzesci(f), p);
    if (!unia.isEmpty()) {
        try {
            db.execute(QStringLiteral("INSERT INTO temp.karoz_nowa (") + kolumny.join(QStringLiteral(", "))
                           + QStringLiteral(") ") + unia,
                       p);
        } catch (...) {
            try {
                db.execute(QStringLiteral("DROP TABLE IF EXISTS temp.karoz_nowa"));
            } catch (...) {
                core::ErrorLog(QStringLiteral("RozrachunkiWypelnij"));
            }
            throw;
        }
    }
    RozrachunkiUsun(db);
    db.execute(QStringLiteral("ALTER TABLE temp.karoz_nowa RENAME TO karoz_dane"));
    // The amounts shown are worked out from the rounded value (Kwota) and
    // paid amount as a row is read, never stored apart from them: the
    // receivable of a sales document, the liability of a purchase or a
    // bill, and what is left to pay by cash::Pozostalo, so the figure shown
    // as due and the state can never disagree. A view rather than columns
    // of the table: the table's generated columns were worked out for every
    // row as it was written too, a quarter of the fill's time again.
    db.execute(QStringLiteral("CREATE TEMP VIEW karoz_lista AS SELECT *, CASE WHEN Rodzaj = '%1' THEN Kwota END AS "
                              "Przychod, CASE WHEN Rodzaj <> '%1' THEN Kwota END AS Rozchod, %2 AS DoZaplaty FROM "
                              "temp.karoz_dane")
                   .arg(kSprzedaz, PozostaloSql(QStringLiteral("Rodzaj"), QStringLiteral("Kwota"),
                                                QStringLiteral("Zaplacono"))));
}

void RozrachunkiIndeks(platform::db::Database &db, const std::vector<forms::grid::OrderKey> &porzadek)
{
    // Only an order of the table's own columns; the id ends every order.
    QStringList klucze;
    QString nazwa = QStringLiteral("karoz_porzadek");
    for (const forms::grid::OrderKey &k : porzadek) {
        const auto kolumna = std::find_if(std::begin(kKolumnyTabeli), std::end(kKolumnyTabeli), [&k](const char *c) {
            return k.expr.compare(QLatin1String(c), Qt::CaseInsensitive) == 0;
        });
        if (kolumna == std::end(kKolumnyTabeli))
            return;
        const QString c = QString::fromLatin1(*kolumna);
        klucze << c + (k.descending ? QStringLiteral(" DESC") : QString());
        nazwa += u'_' + c + (k.descending ? QStringLiteral("_m") : QString());
    }
    if (klucze.isEmpty())
        return;
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS temp.%1 ON karoz_dane (%2, id)")
                   .arg(nazwa, klucze.join(QStringLiteral(", "))));
}

void RozrachunkiUsun(platform::db::Database &db)
{
    db.execute(QStringLiteral("DROP VIEW IF EXISTS ") + kTabelaRozrachunkow);
    db.execute(QStringLiteral("DROP TABLE IF EXISTS temp.karoz_dane"));
}

bool RozrachunkiTeSameWiersze(const RozrachunkiFiltry &a, const RozrachunkiFiltry &b)
{
    const ProgramySiostrzane &p = a.programy;
    const ProgramySiostrzane &q = b.programy;
    return p.faktury == q.faktury && p.sprzedaz == q.sprzedaz && p.zakupy == q.zakupy && p.umowy == q.umowy
        && a.rodzaj == b.rodzaj && a.numer == b.numer && a.dotyczy == b.dotyczy && a.nazkon == b.nazkon
        && a.miesiac == b.miesiac && a.rok == b.rok && a.dzis == b.dzis;
}

ListQuery RozrachunkiZapytanie(const RozrachunkiFiltry &f)
{
    ListQuery q;
    q.fields = {
        {QStringLiteral("Rodzaj"), QStringLiteral("Rodzaj"), ColumnFormat::Text, false, 700},
        {QStringLiteral("Rejestr"), QStringLiteral("Rejestr"), ColumnFormat::Number, false, 800},
        {QStringLiteral("Dokum"), QStringLiteral("Dokument"), ColumnFormat::Text, false, 900},
        {QStringLiteral("Numer"), QStringLiteral("Numer w rejestrze"), ColumnFormat::Text, false, 1600},
        {QStringLiteral("Numdok"), QStringLiteral("Numer dokumentu"), ColumnFormat::Text, false, 1600},
        {QStringLiteral("Data"), QStringLiteral("Data"), ColumnFormat::Date, false, 1200},
        {QStringLiteral("Indkon"), QStringLiteral("Nr kontrahenta"), ColumnFormat::Number, false, 1300},
        {QStringLiteral("Symbol"), QStringLiteral("Symbol kontrahenta"), ColumnFormat::Text, false, 1700},
        {QStringLiteral("Nazkon"), QStringLiteral("Nazwa kontrahenta"), ColumnFormat::Text, false, 3000},
        {QStringLiteral("Zaco"), QStringLiteral("Dotyczy (za co)"), ColumnFormat::Text, false, 3000},
        {QStringLiteral("date(TerminJd)"), QStringLiteral("Termin płatności"), ColumnFormat::Date, false, 1500,
         QStringLiteral("Termin")},
        // The days past the due date to the day of the refresh (a date of
        // the program's own, quoted).
        {QStringLiteral("CAST(julianday(%1) - TerminJd AS INTEGER)")
             .arg(platform::db::sqlQuote(f.dzis.toString(Qt::ISODate))),
         QStringLiteral("Po terminie"), ColumnFormat::Number, false, 1100, QStringLiteral("Termindni")},
        {QStringLiteral("Przychod"), QStringLiteral("Należności"), ColumnFormat::Money, false, 1500},
        {QStringLiteral("Rozchod"), QStringLiteral("Zobowiązania"), ColumnFormat::Money, false, 1500},
        {QStringLiteral("Zaplacono"), QStringLiteral("Zapłacono"), ColumnFormat::Money, false, 1500},
        {QStringLiteral("DoZaplaty"), QStringLiteral("Do zapłaty"), ColumnFormat::Money, false, 1500},
        {QStringLiteral("Nazwa"), QStringLiteral("Forma płatności"), ColumnFormat::Text, false, 1600},
        {QStringLiteral("DataZaplaty"), QStringLiteral("Data zapłaty"), ColumnFormat::Date, false, 1300},
        {QStringLiteral("Uwagi"), QStringLiteral("Uwagi"), ColumnFormat::Text, false, 2500},
        {QStringLiteral("Indoso"), QStringLiteral("Wprowadził"), ColumnFormat::Text, false, 1100},
        {QStringLiteral("wskzam"), QStringLiteral("Zamknięty"), ColumnFormat::YesNo, false, 1100},
    };
    q.from = kTabelaRozrachunkow;
    q.rowId = QStringLiteral("id");
    q.defaultOrder = kPorzadekRozrachunkow;
    q.indexOnDemand = RozrachunkiIndeks;
    if (f.stan == QLatin1String("NW")) {
        q.conditions.push_back({kNiezaplacony, {}});
    } else if (f.stan == QLatin1String("NP")) {
        q.conditions.push_back({kNiezaplacony, {}});
        q.conditions.push_back({QStringLiteral("TerminJd < julianday(?)"), {f.dzis}});
    } else if (f.stan == QLatin1String("ZA")) {
        q.conditions.push_back({kZaplacony, {}});
    }
    return q;
}

QString RozrachunkiOpisWyboru(const RozrachunkiFiltry &f)
{
    QString opis;
    if (!f.numer.isEmpty())
        opis += QStringLiteral("Numer = ") + f.numer + QStringLiteral("; ");
    if (!f.dotyczy.isEmpty())
        opis += QStringLiteral("Dotyczy = ") + f.dotyczy + QStringLiteral("; ");
    if (!f.nazkon.isEmpty())
        opis += QStringLiteral("Nazwa kontrahenta = ") + f.nazkon + QStringLiteral("; ");
    if (!f.stan.isEmpty())
        opis += QStringLiteral("Stan = ") + f.stanTekst + QStringLiteral("; ");
    if (f.miesiac > 0 && f.rok > 0)
        opis += QStringLiteral("Okres obliczeniowy = %1.%2; ").arg(f.miesiac).arg(f.rok);
    if (!f.rodzaj.isEmpty())
        opis += QStringLiteral("Rodzaj = ") + f.rodzajTekst + QStringLiteral("; ");
    return opis;
}

std::vector<QString> RozrachunkiSumaKolumny()
{
    return forms::grid::SumyKolumn(KolumnRozrachunkow, {{KolRozPrzychod, QStringLiteral("ifnull(sum(Przychod), 0)")},
                                                        {KolRozRozchod, QStringLiteral("ifnull(sum(Rozchod), 0)")}});
}

} // namespace cash
