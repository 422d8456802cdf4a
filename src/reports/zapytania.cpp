/*
 * Builds the SQL, its bound values and the filter description for a template key, and reads the
 * print values of a request. RepSqlGet tries three routes in turn: a list template reuses the
 * query of its open list window, a document template binds the caller's print values, and a report
 * template appends the condition made from the report parameters. On each route the values must
 * stand in the order of the question marks in the SQL. Empty SQL means there is nothing to run,
 * and odmowa, when set, tells the user why.
 */
#include "reports/zapytania.h"

#include "forms_common/grid/gridmodel.h"
#include "forms_common/list/karokno.h"
#include "forms_common/windows/windowregistry.h"
#include "reports/naglowek.h"

#include <QRegularExpression>

namespace reports {

using forms::grid::ColumnFormat;
using forms::grid::ListQuery;
using forms::grid::OrderKey;

// Counts from 1, as the callers do. A number out of range or a value not passed gives an invalid
// QVariant, which reads as an empty text or as 0.
QVariant ZadanieWydruku::par(int n) const
{
    if (n < 1 || n > 8 || !parRap[size_t(n - 1)])
        return {};
    return *parRap[size_t(n - 1)];
}

// Needed beside par because an absent value converts to 0 or an empty text without complaint. A
// null value counts as absent, an empty but non-null text as present.
bool ZadanieWydruku::maPar(int n) const
{
    return n >= 1 && n <= 8 && parRap[size_t(n - 1)].has_value() && !parRap[size_t(n - 1)]->isNull();
}

// The pointer leads into the request's own list and is good only until ZadanieUstawSzablony fills
// that list anew. Null means the key is not listed.
const SzablonRaportu *ZadanieWydruku::szablon(const QString &klucz) const
{
    for (const SzablonRaportu &s : szablony)
        if (s.klucz == klucz)
            return &s;
    return nullptr;
}

std::optional<ZrodloListy> ZrodloListyOkna(const QString &okno)
{
    // qobject_cast passes a null through, so a window that is not open and one of another class
    // both end in nullopt. The query, order and description are those the window has at this
    // moment, which makes the printout follow the user's filter.
    auto *kar = qobject_cast<forms_common::KarOkno *>(forms_common::FormFind(okno));
    if (!kar || !kar->DataSource())
        return std::nullopt;
    ZrodloListy z;
    z.zapytanie = kar->DataSource()->query();
    z.porzadek = kar->DataSource()->orderKeys();
    z.filtrOpis = kar->FiltrOpis();
    return z;
}

namespace {

// Anchored at both ends: "Numer" and "kadok.Numer" match, while a call such as ifnull(…) or an
// item with its own AS does not.
const QRegularExpression &prostaKolumna()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return re;
}

// A quote inside the name is doubled, as SQL asks within a quoted identifier: a"b becomes "a""b".
QString cudzyslow(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A select list of the program's own items, each plain "table.column"
// named after itself so that two tables' columns of one name stay apart.
QString lista(const QStringList &items)
{
    // So "kadok.Numer" goes out as kadok.Numer AS "kadok.Numer", apart from "karap.Numer" in the
    // same query, while an item ending in "AS KonNrb" passes unchanged. The order of the items is
    // kept.
    QStringList out;
    for (const QString &item : items) {
        const QString t = item.trimmed();
        if (prostaKolumna().match(t).hasMatch() && t.contains(QLatin1Char('.')))
            out << t + QStringLiteral(" AS ") + cudzyslow(t);
        else
            out << t;
    }
    return out.join(QStringLiteral(", "));
}

const QStringList kKadokPola{
    "kadok.Indrka", "kadok.Inddok", "swopk.Nazwa", "kadok.Numer", "kadok.Data", "kadok.Numrap",
    "kadok.SaldoPocz", "kadok.Ma", "kadok.Wn", "kadok.SaldoKonc", "kadok.Dotyczy", "swrka.Waluta",
    "kadok.indkon", "kadok.Nazkon", "kadok.Uwagi", "kadok.indwks", "kadok.wskzam", "kadok.indoso"};

// In SQL a null joined with || makes the whole result null, hence the ifnull around each end:
// numbers 1 and 20 give "1 - 20", and a missing end still leaves the other visible.
const QStringList kKarapPola{
    "karap.Indrka", "karap.Numer", "karap.Data", "karap.Dataod", "karap.Datado", "karap.SaldoPocz",
    "karap.SumaMa", "karap.SumaWn", "karap.SaldoKonc", "swrka.Waluta",
    "ifnull(karap.Numerod, '') || ' - ' || ifnull(karap.Numerdo, '') AS Numery", "karap.Uwagi",
    "karap.wskzam", "karap.indoso"};

// The fields of kKadokPola without swrka.Waluta, which kKarapPola already brings into the same
// select list; a second one would repeat its column name.
const QStringList kDokrkDokumenty{
    "kadok.Indrka", "kadok.Inddok", "swopk.Nazwa", "kadok.Numer", "kadok.Data", "kadok.Numrap",
    "kadok.SaldoPocz", "kadok.Ma", "kadok.Wn", "kadok.SaldoKonc", "kadok.Dotyczy", "kadok.indkon",
    "kadok.Nazkon", "kadok.Uwagi", "kadok.indwks", "kadok.wskzam", "kadok.indoso"};

const QStringList kBadokPola{
    "badok.Indrba", "badok.Numer", "badok.Data", "badok.Datawyc", "badok.Datado", "badok.SaldoPocz",
    "badok.SumaMa", "badok.SumaWn", "badok.SaldoKonc", "badok.Uwagi", "badok.Indoso", "badok.Wskzam"};

// The order matters: the rapRPOPB templates sort by position in this list, and position 2 must
// stay bapoz.Numer. A field put in front of another shifts the meaning of the sort column.
const QStringList kBapozPola{
    "bapoz.Indrba", "bapoz.Numer", "bapoz.Pozycja", "bapoz.Data", "bapoz.dataopb", "swopb.Nazwa",
    "bapoz.Ma", "bapoz.Wn", "bapoz.Dotyczy", "bapoz.Nazkon", "bapoz.Uwagi", "bapoz.indwks"};

// Account parts and periods go out both singly and joined under a name of their own. Each part is
// wrapped in ifnull, so one missing part does not blank the whole: year "2026" with a null month
// gives "2026".
const QStringList kBapbkPola{
    "bapbk.Rodzaj", "bapbk.Indrpb", "bapbk.Numer", "bapbk.Data", "bapbk.Datapbk", "bapbk.Indkon",
    "bapbk.KonNazwa", "bapbk.KonAdres", "bapbk.KonRachLk", "bapbk.KonRachBank", "bapbk.KonRachunek",
    "ifnull(bapbk.KonRachLk, '') || ifnull(bapbk.KonRachBank, '') || ifnull(bapbk.KonRachunek, '') AS KonNrb",
    "bapbk.Kwota", "bapbk.Tytulem", "bapbk.NIP", "bapbk.PodTypId",
    "ifnull(bapbk.PodRok, '') || ifnull(bapbk.PodTyp, '') || ifnull(bapbk.PodNum, '') AS PodOkres",
    "bapbk.PodForm", "bapbk.PodDecyzja", "bapbk.ZUSTypId", "bapbk.ZUSIdent", "bapbk.ZUSTypWp",
    "ifnull(bapbk.ZUSRok, '') || ifnull(bapbk.ZUSMies, '') AS ZUSOkres", "bapbk.ZUSNumDek", "bapbk.Indrch",
    "bapbk.RachLk", "bapbk.RachBank", "bapbk.Rachunek",
    "ifnull(bapbk.RachLk, '') || ifnull(bapbk.RachBank, '') || ifnull(bapbk.Rachunek, '') AS Nrb",
    "bapbk.Nazwa", "bapbk.Adres", "bapbk.Uwagi",
    "bapbk.Indoso", "bapbk.wskzam"};

// The last two literals have no comma between them and form one item, the joined account named
// Rachunek. A comma there would split the expression in two.
const QStringList kKartaPola{
    "swkon.indkon", "swkon.Aktywny", "swgko.nazwa", "swkon.SymIde", "swkon.NumIde", "swkon.Symbol",
    "swkon.Nazwa", "swkon.Kod", "swkon.Miejscowosc", "swkon.Ulica", "swkon.NrDomu", "swkon.Telefon",
    "swkon.Faks", "swkon.Email", "swkon.Www", "swkon.Bank",
    "ifnull(swkon.RachLk, '') || ' ' || ifnull(swkon.RachBank, '') || ' ' || ifnull(swkon.Rachunek, '') AS "
    "Rachunek"};

const QStringList kPrzedstawicielPola{"swpko.Stanowisko", "swpko.Imie", "swpko.Nazwisko", "swpko.Telefon",
                                      "swpko.Email"};

bool jest(const QString &k, std::initializer_list<const char *> keys)
{
    for (const char *x : keys)
        if (k == QLatin1String(x))
            return true;
    return false;
}

} // namespace

// An empty result is how RepSqlGet learns that the key is no list template and goes on to the next
// route. Keys are compared whole and with case.
QString OknoListy(const QString &k)
{
    if (jest(k, {"rapKADOK1", "rapKADOK2"}))
        return QStringLiteral("karKADOK");
    if (k == QLatin1String("rapKARAP1"))
        return QStringLiteral("karKARAP");
    if (k == QLatin1String("rapBADOK1"))
        return QStringLiteral("karBADOK");
    if (jest(k, {"rapBAPOZ1", "rapBAPOZ2"}))
        return QStringLiteral("karBAPOZ");
    if (jest(k, {"rapSWKON1", "rapSWKON2", "rapSWKON3", "rapSWKON4"}))
        return QStringLiteral("karSWKON");
    if (k == QLatin1String("rapBAPBK1"))
        return QStringLiteral("karBAPBK");
    if (k == QLatin1String("rapKAROZ1"))
        return QStringLiteral("karKAROZ");
    return {};
}

// Rebuilds a list window's query for printing: each field gets a quoted name, then the window's
// source, condition and order follow. The condition's values are not part of the text; the caller
// takes them from whereParams of the same query.
QString ListaSql(const ListQuery &q, const std::vector<OrderKey> &porzadek, bool zeraZamiastNull)
{
    QStringList items;
    QStringList used;
    int n = 0;
    for (const forms::grid::ListField &f : q.fields) {
        // Counts named fields too, so a substitute name shows the field's place: a third field
        // without a usable name becomes "kol3".
        ++n;
        QString expr = f.expr.trimmed();
        QString name = f.name;
        if (name.isEmpty() && prostaKolumna().match(expr).hasMatch()) {
            name = expr;
        } else if (name.isEmpty()) {
            // An expression is named after the last column it reads
            // ("… swkon.Rachunek) COLLATE PLCI" is "swkon.Rachunek").
            static const QRegularExpression col(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*\\.[A-Za-z_][A-Za-z0-9_]*)"));
            QRegularExpressionMatchIterator it = col.globalMatch(expr);
            while (it.hasNext())
                name = it.next().captured(1);
        }
        // Catches an expression that reads no table column and a name already taken. Case is
        // ignored in the comparison, so "Nazwa" and "nazwa" do not both go out.
        if (name.isEmpty() || used.contains(name, Qt::CaseInsensitive))
            name = QStringLiteral("kol") + QString::number(n);
        used << name;
        // Wrapped after the name was settled, so the column keeps the name it would have without
        // the zeros. Fields of other formats keep their nulls.
        if (zeraZamiastNull && f.format == ColumnFormat::Money)
            expr = QStringLiteral("ifnull(") + expr + QStringLiteral(", 0)");
        items << expr + QStringLiteral(" AS ") + cudzyslow(name);
    }
    QString sql = QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                  + q.fromSql() + q.whereClause();
    QStringList order;
    for (const OrderKey &k : porzadek)
        order << k.expr + (k.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    // Added last to break ties: rows equal in all chosen keys still come out in a fixed order.
    if (!q.rowId.isEmpty())
        order << q.rowId;
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    return sql;
}

ZapytanieRaportu RepSqlGet(platform::db::Database &db, const ZadanieWydruku &z, const QString &k,
                           const ZrodlaList &listy)
{
    ZapytanieRaportu w;
    // For a key outside the catalogue, and for "rapDOKWE", the result comes back wholly empty.
    // RaportUtworz answers that with its message about an undefined command.
    const bool znany = SzablonKlucza(k).has_value() && k != QLatin1String("rapDOKWE");
    if (!znany)
        return w;
    RepNaglowekRead(db, w.naglowek);

    // ---- list templates -------------------------------------------------------
    const QString okno = OknoListy(k);
    if (!okno.isEmpty()) {
        // The source is a replaceable function and may be empty. Without a window there is neither
        // SQL nor a refusal, so the print ends with the message about an undefined command.
        const std::optional<ZrodloListy> zl = listy ? listy(okno) : std::nullopt;
        if (!zl)
            return w;   // no list window: no query
        // A copy, so the column added for the printout does not appear in the window's list.
        ListQuery q = zl->zapytanie;
        // A contractor's street goes out with its house number.
        if (okno == QLatin1String("karSWKON"))
            q.fields.push_back({QStringLiteral("trim(ifnull(swkon.Ulica, '') || ' ' || ifnull(swkon.NrDomu, ''))"),
                                QStringLiteral("Ulica"), forms::grid::ColumnFormat::Text, true, 1200,
                                QStringLiteral("UlicaNrDomu")});
        // Only the karKAROZ list prints a missing amount as zero; the other lists leave it null.
        w.sql = ListaSql(q, zl->porzadek, okno == QLatin1String("karKAROZ"));
        // Taken from the same query whose condition went into the SQL, so the values and the
        // question marks agree in number and order.
        w.wartosci = q.whereParams();
        w.opis = QLatin1Char(' ') + zl->filtrOpis;
        return w;
    }

    // ---- document templates -----------------------------------------------
    auto brak = [&w](const QString &co) {
        // The text names what is to be picked, e.g. "Wskaż przelew do wydruku i spróbuj ponownie."
        // Clearing the SQL keeps a refused request from being run.
        w.sql.clear();
        w.odmowa = QStringLiteral("Wskaż ") + co + QStringLiteral(" do wydruku i spróbuj ponownie.");
    };
    if (jest(k, {"rapDOKKP1", "rapDOKKP2", "rapDOKKP3"})) {
        // Value 1 is the register and value 3 the number; value 2 is not needed for the query. The
        // other document kinds below take the number from value 2.
        if (!z.maPar(1) || !z.maPar(3)) {
            brak(QStringLiteral("dokument kasowy"));
            return w;
        }
        // The tables are joined by equality, so a document whose register or swopk row is missing
        // yields no row, and the print ends as one without data.
        w.sql = QStringLiteral("SELECT ") + lista(kKadokPola)
                + QStringLiteral(" FROM kadok, swrka, swopk WHERE kadok.Indrka = swrka.Indrka AND kadok.Indopk = "
                                 "swopk.Indopk AND kadok.Indrka = ? AND kadok.Numer = ?");
        w.wartosci = {z.par(1).toLongLong(), z.par(3).toString()};
        return w;
    }
    if (jest(k, {"rapDOKRK1", "rapDOKRK2", "rapDOKRK3", "rapDOKRK4"})) {
        if (!z.maPar(1) || !z.maPar(2)) {
            brak(QStringLiteral("raport kasowy"));
            return w;
        }
        // Gives one row for each cash document, with the cash report's own fields repeated in it.
        // A cash report without documents therefore gives no rows at all. The order compares Val
        // of the number before its text, since as text "10" would come before "2".
        w.sql = QStringLiteral("SELECT ") + lista(kKarapPola + kDokrkDokumenty)
                + QStringLiteral(" FROM karap, kadok, swopk, swrka WHERE karap.Indrka = kadok.Indrka AND "
                                 "karap.Numer = kadok.Numrap AND kadok.Indopk = swopk.Indopk AND karap.Indrka = "
                                 "swrka.Indrka AND karap.Indrka = ? AND karap.Numer = ? ORDER BY kadok.Rok, "
                                 "kadok.Miesiac, Val(kadok.Numer), kadok.Numer");
        w.wartosci = {z.par(1).toLongLong(), z.par(2).toString()};
        return w;
    }
    if (jest(k, {"rapDOKWB1", "rapDOKWB2"})) {
        if (!z.maPar(1) || !z.maPar(2)) {
            brak(QStringLiteral("wyciąg bankowy"));
            return w;
        }
        // A copy is changed because the constant also serves the rapRPOPB templates. With
        // bapoz.Indrba taken out here and put in front of the rest below, it occurs once in the
        // select list.
        QStringList pozycje = kBapozPola;
        pozycje.removeAll(QStringLiteral("bapoz.Indrba"));
        // The year is part of the join, so positions of a statement with the same number from
        // another year do not mix in.
        w.sql = QStringLiteral("SELECT ") + lista(kBadokPola + QStringList{"bapoz.Indrba"} + pozycje)
                + QStringLiteral(" FROM badok, bapoz, swopb WHERE badok.Indrba = bapoz.Indrba AND badok.Numer = "
                                 "bapoz.Numer AND badok.Rok = bapoz.Rok AND bapoz.Indopb = swopb.Indopb AND "
                                 "badok.Indrba = ? AND badok.Numer = ? ORDER BY bapoz.Pozycja");
        w.wartosci = {z.par(1).toLongLong(), z.par(2).toString()};
        return w;
    }
    if (k.startsWith(QLatin1String("rapBAPBK")) && k != QLatin1String("rapBAPBK1")) {
        // The transfer of the register the caller named (the editor's or
        // the list's), never of the register current now.
        if (!z.maPar(1) || !z.maPar(2)) {
            brak(QStringLiteral("przelew"));
            return w;
        }
        const qint64 rejestr = z.par(1).toLongLong();
        const QString jeden = QStringLiteral("SELECT ") + lista(kBapbkPola)
                              + QStringLiteral(" FROM bapbk WHERE bapbk.Indrpb = ? AND bapbk.Numer = ?");
        w.wartosci = {rejestr, z.par(2).toString()};
        // These templates need the transfer twice. UNION ALL keeps both equal rows, where UNION
        // would merge them. The doubled SQL has four question marks, so the pair is bound again:
        // 3, "7/2026", 3, "7/2026".
        if (jest(k, {"rapBAPBKS2", "rapBAPBKS3", "rapBAPBKP2", "rapBAPBKZ2"})) {
            w.sql = jeden + QStringLiteral(" UNION ALL ") + jeden;
            w.wartosci << rejestr << z.par(2).toString();
        } else {
            w.sql = jeden;
        }
        return w;
    }
    if (jest(k, {"rapWIKON1", "rapWIKON2", "rapKOKON1"})) {
        const ParametrRaportu *zakres = z.parametry.nr(1);
        // Only the parameter value "W" asks for more than one contractor; without such a parameter
        // the print is for the one in value 1. With "W" the list window's condition applies, and
        // if that window is not open, no condition does.
        const bool wskazany = !zakres || zakres->wartosc.toString() != QLatin1String("W");
        const std::optional<ZrodloListy> zl = listy ? listy(QStringLiteral("karSWKON")) : std::nullopt;
        if (wskazany && !z.maPar(1)) {
            w.odmowa = QStringLiteral("Wskaż kontrahenta na liście i spróbuj ponownie.");
            return w;
        }
        const bool karta = k != QLatin1String("rapKOKON1");
        QStringList pola = kKartaPola;
        if (karta)
            pola << QStringLiteral("swkon.Uwagi") << kPrzedstawicielPola;
        // LEFT JOIN keeps a contractor without a group or a representative. One with several swpko
        // rows comes out once for each of them.
        QString sql = QStringLiteral("SELECT ") + lista(pola)
                      + QStringLiteral(" FROM swkon LEFT JOIN swgko ON swkon.Indgko = swgko.Indgko");
        if (karta)
            sql += QStringLiteral(" LEFT JOIN swpko ON swkon.Indkon = swpko.Indkon");
        QStringList warunki;
        if (wskazany) {
            warunki << QStringLiteral("swkon.Indkon = ?");
            w.wartosci << z.par(1).toLongLong();
        } else if (zl) {
            // This is the bare condition, without the word WHERE, which is added below only if a
            // condition was collected.
            const QString ws = zl->zapytanie.whereSql();
            if (!ws.isEmpty()) {
                warunki << ws;
                w.wartosci << zl->zapytanie.whereParams();
            }
        }
        if (!warunki.isEmpty())
            sql += QStringLiteral(" WHERE ") + warunki.join(QStringLiteral(" AND "));
        QStringList order;
        if (zl && !wskazany)
            for (const OrderKey &o : zl->porzadek)
                order << o.expr + (o.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        // Follows the list's own keys, so that contractors equal in those keys do not interleave:
        // the rows of one contractor stay together, and swpko.rowid then orders the
        // representatives within them.
        order << QStringLiteral("swkon.Indkon");
        if (karta)
            order << QStringLiteral("swpko.rowid");
        w.sql = sql + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
        if (karta && zl)
            w.opis = zl->filtrOpis;
        return w;
    }

    // ---- report templates ---------------------------------------------------
    WarunekRaportu c;
    // Without parameters the condition stays empty, so the query below runs unfiltered and without
    // a chosen sort column.
    if (z.parametry.istnieja())
        c = RepParamWhere(z.parametry);
    // A parameter that cannot be used stops the print instead of widening it to all rows. The
    // refusal quotes the description from its seventeenth character on, so a change to how
    // RepParamWhere begins that text must be matched here.
    if (c.blad) {
        w.opis = c.opis;
        w.odmowa = QStringLiteral("Nieprawidłowa wartość parametru raportu (") + c.opis.mid(16)
                   + QStringLiteral("). Popraw parametry i spróbuj ponownie.");
        return w;
    }
    w.opis = c.opis;
    w.wartosci = c.wartosci;
    // The condition is appended with AND, so each query below must already contain a WHERE before
    // it.
    const QString i = c.warunek.isEmpty() ? QString() : QStringLiteral(" AND ") + c.warunek;
    const bool malejaco = c.sortKierunek == QLatin1String("DESC");
    const QString kier = c.sortKierunek.isEmpty() ? QString() : QLatin1Char(' ') + c.sortKierunek;
    if (k.startsWith(QLatin1String("rapRPDOK"))) {
        // The sort column counts positions in this list, and the number must stay fourth for the
        // test below. The order differs from kKadokPola, so the two are not interchangeable.
        w.sql = QStringLiteral("SELECT ")
                + lista({"kadok.Indrka", "kadok.Inddok", "swopk.Nazwa", "kadok.Numer", "kadok.Data", "kadok.Numrap",
                         "kadok.indkon", "kadok.Nazkon", "kadok.SaldoPocz", "kadok.Ma", "kadok.Wn", "kadok.SaldoKonc",
                         "swrka.Waluta", "kadok.Dotyczy", "kadok.Uwagi", "kadok.indwks", "kadok.wskzam",
                         "kadok.indoso"})
                + QStringLiteral(" FROM kadok, swrka, swopk WHERE kadok.Indrka = swrka.Indrka AND kadok.Indopk = "
                                 "swopk.Indopk")
                + i;
        // DESC binds only to the key it follows, so a descending order has to repeat it for each
        // one.
        const QString dok = malejaco ? QStringLiteral("kadok.rok DESC, kadok.miesiac DESC, Val(kadok.numer) DESC, "
                                                      "kadok.numer DESC")
                                     : QStringLiteral("kadok.rok, kadok.miesiac, Val(kadok.numer), kadok.numer");
        // Sorting by number becomes year, month and numeric value instead of plain text. Another
        // column is sorted by position with the number as tie-breaker: column 5 descending gives
        // "ORDER BY 5 DESC, kadok.rok, …". With 0 there is no ORDER BY.
        if (c.sortKolumna == 4)
            w.sql += QStringLiteral(" ORDER BY ") + dok;
        else if (c.sortKolumna > 0)
            w.sql += QStringLiteral(" ORDER BY ") + QString::number(c.sortKolumna) + kier + QStringLiteral(", ")
                     + QStringLiteral("kadok.rok, kadok.miesiac, Val(kadok.numer), kadok.numer");
        return w;
    }
    if (k == QLatin1String("rapKAZRK1")) {
        // The order is fixed here; a sort column among the parameters has no effect on this
        // template.
        w.sql = QStringLiteral("SELECT ") + lista(kKarapPola)
                + QStringLiteral(" FROM karap, swrka WHERE karap.Indrka = swrka.Indrka") + i
                + QStringLiteral(" ORDER BY karap.rok, karap.miesiac, Val(karap.numer), karap.numer");
        return w;
    }
    if (k.startsWith(QLatin1String("rapRPOPB"))) {
        w.sql = QStringLiteral("SELECT ") + lista(kBapozPola)
                + QStringLiteral(" FROM bapoz, swopb WHERE bapoz.Indopb = swopb.Indopb") + i;
        const QString dok = malejaco ? QStringLiteral("bapoz.rok DESC, bapoz.miesiac DESC, Val(bapoz.numer) DESC, "
                                                      "bapoz.numer DESC, bapoz.Pozycja DESC")
                                     : QStringLiteral("bapoz.rok, bapoz.miesiac, Val(bapoz.numer), bapoz.numer, "
                                                      "bapoz.Pozycja");
        // Works as for the cash documents, but the number is column 2 here. Column 4 descending
        // gives "ORDER BY 4 DESC, bapoz.rok, …". The position closes the order because one
        // statement number covers several rows.
        if (c.sortKolumna == 2)
            w.sql += QStringLiteral(" ORDER BY ") + dok;
        else if (c.sortKolumna > 0)
            w.sql += QStringLiteral(" ORDER BY ") + QString::number(c.sortKolumna) + kier
                     + QStringLiteral(", bapoz.rok, bapoz.miesiac, Val(bapoz.numer), bapoz.numer, bapoz.Pozycja");
        return w;
    }
    if (k == QLatin1String("rapRPDOB1")) {
        // This query has no join condition of its own, so 1 = 1 supplies the WHERE that the
        // appended " AND …" needs.
        w.sql = QStringLiteral("SELECT ") + lista(kBadokPola) + QStringLiteral(" FROM badok WHERE 1 = 1") + i
                + QStringLiteral(" ORDER BY badok.rok, badok.miesiac, Val(badok.numer), badok.numer");
        return w;
    }
    // Reached by a catalogued key that no branch serves. The SQL is still empty, so RaportUtworz
    // stops with the message about an undefined command.
    return w;
}

} // namespace reports
