// Report parameters and their conditions, the catalogue, the data queries,
// the style, and every design produced to a PDF that pdftotext reads back.

#include "raportytest.h"

#include "core/basepar.h"
#include "core/logowanie.h"
#include "core/okres.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "fixtures/wrogieobrazy.h"
#include "fixtures/zalogowany.h"
#include "reports/katalog.h"
#include "reports/parametry.h"
#include "reports/projekty.h"
#include "reports/styl.h"
#include "reports/wydruk.h"
#include "reports/zapytania.h"
#include "platform/picture/obraz.h"

#include <QBuffer>
#include <QFile>
#include <QtTest>
#include <optional>

using namespace reports;
using platform::report::Report;
using platform::report::ReportObject;

namespace {

// Builds one report parameter from string literals, read as UTF-8 so that the Polish captions
// survive. The order is caption, clause, value, type, then the optional column, operator,
// displayed text and list source. Short rows lean on the defaults: p("Podkład", "PARAM", "K",
// "TEXT") leaves the column and the operator empty, and an empty operator is itself a case that
// the condition builder has to handle.
ParametrRaportu p(const char *opis, const char *klauzula, const QVariant &wartosc, const char *typ,
                  const char *pole = "", const char *operat = "", const QString &tekst = {},
                  const QString &zrodlo = {})
{
    ParametrRaportu r;
    r.opis = QString::fromUtf8(opis);
    r.klauzula = QString::fromUtf8(klauzula);
    r.wartosc = wartosc;
    r.typ = QString::fromUtf8(typ);
    r.pole = QString::fromUtf8(pole);
    r.operat = QString::fromUtf8(operat);
    r.tekst = tekst;
    r.zrodlo = zrodlo;
    return r;
}

// The list format is the word LIST, then value;caption pairs parted by "|". The value goes into
// the SQL and the caption is what a person reads: "4;Numer" sorts by the fourth column. The values
// 1, 6 and 7 are absent here, and the rows with a bad sort value rely on such a list being the
// whole set of permitted choices.
const QString kKolumny = QStringLiteral("LIST 2;Dokument|3;Operacja|4;Numer|5;Data|8;Kontrahent");
const QString kKierunek = QStringLiteral("LIST ASC;Rosnąco|DESC;Malejąco");

using Lista = std::vector<ParametrRaportu>;

} // namespace

// Qt Test keeps the cells of a data table as meta-types, so addColumn<Lista> and QFETCH need this
// declaration. The macro specialises a template of Qt's global namespace, which is why it stands
// after the anonymous namespace closes and not beside the alias.
Q_DECLARE_METATYPE(Lista)

class TstRaporty : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before, and cleanup after, each test function, and for a function with a
    // _data partner around each of its rows. Every row of the PDF table therefore gets a database
    // of its own, and a change made by one test, such as a dropped table, does not reach the next.
    void init();
    void cleanup();

    // A slot whose name ends in _data is not run as a test: Qt Test calls it first to fill the
    // table that the slot of the same name without the suffix reads with QFETCH. Renaming one of
    // the pair means renaming both.
    void warunek_data();
    void warunek();
    void zapamietaneWartosci();

    void katalog();
    void parametryPozycje();
    void rejestrUkrytyPominiety();

    void zapytaniaRaportow();
    void zapytaniaDokumentow();
    void zapytaniaList();

    void czcionkaStylu_data();
    void czcionkaStylu();
    void stylNaProjekcie();
    void marginesy();
    void logoPoPrawejNaDokumencie();
    void stylCzytanyZapisany();

    void projekty();
    void pdfKazdegoProjektu_data();
    void pdfKazdegoProjektu();
    void logoNaWydruku();
    void logoNadTlemRamki();
    void dokumentKasowyBezNaglowka_data();
    void dokumentKasowyBezNaglowka();
    void wyciagDziennyIZaOkres();
    void dlugaNazwaFirmy();
    void komunikaty();
    void logoWrogie();
    void logoZaDuze();
    void uprawnienie();

private:
    std::optional<fixture::Zalogowany> m_zalogowany;   // the level and the registers, put back after each test
    // Holds the test's database and the directory for its output files. The report context below
    // is built on this database, so it has to be released before the environment is.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<raportytest::KontekstRaportu> m_kontekst;
    // Collects each message box as "title: text" in the order shown. Tests read it by index and by
    // size, so a message added to an earlier step of a test shifts the later indexes.
    QStringList m_komunikaty;
};

// Prepares one test: saves the global login state, opens and fills a database, sets the current
// registers, then captures the message boxes. The login object comes first because its later calls
// change the global level that it has to put back. A database that fails to open ends the function
// at QVERIFY2, before anything uses it.
void TstRaporty::init()
{
    m_zalogowany.emplace();
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
    raportytest::wypelnij(m_env->db());
    m_zalogowany->poziom(QStringLiteral("E+W"));
    // The parameter called "Rejestr" takes its starting value from these globals. With all three
    // at 1 the tests can expect 1 there and the rows of register 1 from the filled database
    // without choosing a register themselves.
    core::RejestrKasaId = 1;
    core::RejestrBankId = 1;
    core::RejestrPbkId = 1;
    // The style is kept in memory for the whole process: RapStyl() takes no database. Without this
    // call a test could print with the style read from the database of the test before it.
    RapStylZapomnij();
    m_kontekst = std::make_unique<raportytest::KontekstRaportu>(m_env->db());
    m_komunikaty.clear();
    // Stands in for the real message box: it records the text and answers Ok at once, so a report
    // that fails does not wait for somebody to press a button. The lambda holds this, and cleanup
    // takes it out again.
    core::KomunikatPresenterSet([this](core::MessageBox::Icon, const QString &title, const QString &text,
                                       core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        m_komunikaty << title + QStringLiteral(": ") + text;
        return core::MessageBox::Ok;
    });
}

// Undoes init and whatever a test installed. The message handler goes first because it writes to a
// member of this object, and the report context goes before the environment whose database it was
// given. The print dialog is cleared for every test since the one set in uprawnienie refers to a
// local variable of that function, which is gone once the test returns.
void TstRaporty::cleanup()
{
    core::KomunikatPresenterSet({});
    m_kontekst.reset();
    ReportPrintDialogSet({});
    m_zalogowany.reset();
    m_env.reset();
}

// ---- the condition builder -----------------------------------------------

void TstRaporty::warunek_data()
{
    // The first column is the input and the others are the expected parts of the result. The
    // condition holds question marks, and wartosci holds the values bound to them from left to
    // right, so a change of order in one has to appear in the other. When blad is true, opis
    // carries the error text in place of the description of the filter.
    QTest::addColumn<Lista>("parametry");
    QTest::addColumn<QString>("warunek");
    QTest::addColumn<QVariantList>("wartosci");
    QTest::addColumn<QString>("sortuj");
    QTest::addColumn<QString>("opis");
    QTest::addColumn<bool>("blad");

    // Three WHERE parameters are joined with " And ", and the two sorting ones end up in the ORDER
    // BY alone. "Dokument" has an empty operator, which becomes "=" in both the condition and the
    // description. The register binds its value 1 but is described by its text, so the reader sees
    // the register's name and not its number.
    QTest::newRow("the example: register, date, kind, sort column and direction")
        << Lista{p("Rejestr", "WHERE", 1, "NUMBER", "kadok.Indrka", "=", "Kasa główna"),
                 p("Od daty", "WHERE", "2024-01-01", "DATE", "kadok.data", ">=", "2024-01-01"),
                 p("Dokument", "WHERE", "KP", "TEXT", "kadok.inddok", "", "KP"),
                 p("Sortuj wg kolumny", "ORDER", "4", "TEXT", "", "", "Numer", kKolumny),
                 p("Porządek sortowania", "SORT", "DESC", "TEXT", "", "", "Malejąco", kKierunek)}
        << "kadok.Indrka = ? And kadok.data >= ? And kadok.inddok = ?"
        << QVariantList{qlonglong(1), "2024-01-01", "KP"} << "ORDER BY 4 DESC"
        << "Rejestr = Kasa główna; Od daty >= 2024-01-01; Dokument = KP" << false;
    QTest::newRow("no parameters") << Lista{} << "" << QVariantList{} << "" << "" << false;
    // Three different kinds of nothing: a variant with no type, a null string, and a variant typed
    // as a date but holding none. Each has to drop the whole comparison; binding a null in its
    // place would make "column = ?" match no row at all.
    QTest::newRow("absent and null values add nothing")
        << Lista{p("Rejestr", "WHERE", QVariant(), "NUMBER", "kadok.Indrka"),
                 p("Dokument", "WHERE", QString(), "TEXT", "kadok.inddok"),
                 p("Od daty", "WHERE", QVariant(QMetaType(QMetaType::QDate)), "DATE", "kadok.data", ">=")}
        << "" << QVariantList{} << "" << "" << false;
    // A box of blanks shows nothing: no choice, of any type.
    QTest::newRow("blanks only add nothing")
        << Lista{p("Dokument", "WHERE", "  ", "TEXT", "kadok.inddok", "=", "  "),
                 p("Rejestr", "WHERE", " ", "NUMBER", "kadok.Indrka", "=", " "),
                 p("Od daty", "WHERE", "\t", "DATE", "kadok.data", ">=", "")}
        << "" << QVariantList{} << "" << "" << false;
    // Sorting parameters have texts to show, "Data" and "Rosnąco", yet the description stays
    // empty: it speaks of what was filtered, not of how the rows are arranged.
    QTest::newRow("only the order: no condition, no description")
        << Lista{p("Sortuj wg kolumny", "ORDER", "5", "TEXT", "", "", "Data", kKolumny),
                 p("Porządek sortowania", "SORT", "ASC", "TEXT", "", "", "Rosnąco", kKierunek)}
        << "" << QVariantList{} << "ORDER BY 5 ASC" << "" << false;
    // Parameters are taken in the order they were added, and a direction counts only once a column
    // has been accepted. DESC arrives here before column 8, so it is lost and the result is "ORDER
    // BY 8", not "ORDER BY 8 DESC".
    QTest::newRow("SORT before ORDER is skipped")
        << Lista{p("Porządek sortowania", "SORT", "DESC", "TEXT", "", "", "", kKierunek),
                 p("Sortuj wg kolumny", "ORDER", "8", "TEXT", "", "", "", kKolumny)}
        << "" << QVariantList{} << "ORDER BY 8" << "" << false;
    // A sort column is written into the SQL text and cannot travel as a bound value, so it must
    // equal one of the values on the parameter's list. The refused column takes the direction down
    // with it, for DESC alone would have nothing to apply to. This is a skip and not an error:
    // blad stays false and the report would run unsorted.
    QTest::newRow("a sort value not on the list is skipped")
        << Lista{p("Sortuj wg kolumny", "ORDER", "1; DROP TABLE kadok", "TEXT", "", "", "", kKolumny),
                 p("Porządek sortowania", "SORT", "DESC", "TEXT", "", "", "", kKierunek)}
        << "" << QVariantList{} << "" << "" << false;
    // The direction has the same check against its list. "DESC, 1" begins with a permitted word
    // but is not equal to one, so only the column is kept.
    QTest::newRow("a direction not on the list is skipped")
        << Lista{p("Sortuj wg kolumny", "ORDER", "4", "TEXT", "", "", "", kKolumny),
                 p("Porządek sortowania", "SORT", "DESC, 1", "TEXT", "", "", "", kKierunek)}
        << "" << QVariantList{} << "ORDER BY 4" << "" << false;
    // The quote never meets the SQL text, which holds just a question mark, so no doubling is
    // needed; the value and the description both carry it as typed.
    QTest::newRow("an apostrophe travels as a bound value")
        << Lista{p("Wyróżnik księgowy", "WHERE", "a'b", "TEXT", "kadok.Indwks", "=", "a'b")}
        << "kadok.Indwks = ?" << QVariantList{"a'b"} << "" << "Wyróżnik księgowy = a'b" << false;
    // The text "2,5" is bound as the number 2.5 while the description repeats the displayed text
    // with its comma. A value bound as the text would not equal the expected 2.5.
    QTest::newRow("a decimal comma reads as a number")
        << Lista{p("Kwota", "WHERE", "2,5", "NUMBER", "kadok.Ma", ">=", "2,5")}
        << "kadok.Ma >= ?" << QVariantList{2.5} << "" << "Kwota >= 2,5" << false;
    // Day, month, year is turned into 2024-01-31, the form in which the other rows pass their
    // dates, so that "<=" compares like with like. The description keeps 31.01.2024.
    QTest::newRow("a Polish short date is bound as an ISO day")
        << Lista{p("Do daty", "WHERE", "31.01.2024", "DATE", "kadok.data", "<=", "31.01.2024")}
        << "kadok.data <= ?" << QVariantList{"2024-01-31"} << "" << "Do daty <= 31.01.2024" << false;
    // Two separate ways of being left out. The first has the clause PARAM, meant for the report's
    // own use. The second has the clause WHERE but the type NUMER, which is not NUMBER, and is
    // passed over without an error.
    QTest::newRow("PARAM and other types never reach the condition")
        << Lista{p("Podkład", "PARAM", "K", "TEXT"), p("Numer", "WHERE", "7", "NUMER", "kadok.Numer")}
        << "" << QVariantList{} << "" << "" << false;
    // The first parameter is good, for its value 1 is a number and the text "Kasa" is only for
    // show. The second cannot be read, and then the first one's condition and bound value are
    // dropped as well. A half-built filter would print more rows than were asked for, so the
    // caller gets an empty condition with blad set.
    QTest::newRow("a number that is not one fails and stops the report")
        << Lista{p("Rejestr", "WHERE", 1, "NUMBER", "kadok.Indrka", "=", "Kasa"),
                 p("Operacja", "WHERE", "dwa", "NUMBER", "kadok.indopk", "=", "dwa")}
        << "" << QVariantList{} << "" << "błąd parametru: Operacja" << true;
    // A word in place of a date is treated as a mistake, unlike a blank, which means no choice.
    // The caption of the parameter is named in the error so that the user knows which box to
    // correct.
    QTest::newRow("a date that is not one fails")
        << Lista{p("Od daty", "WHERE", "jutro", "DATE", "kadok.data", ">=", "jutro")}
        << "" << QVariantList{} << "" << "błąd parametru: Od daty" << true;
    // The operator, like a sort column, becomes part of the SQL text. Here the value is a good
    // number and the operator alone is refused, this time as an error and not as a skip: leaving
    // out a condition would widen the report.
    QTest::newRow("an operator not on the list fails")
        << Lista{p("Rejestr", "WHERE", 1, "NUMBER", "kadok.Indrka", "= 1 OR 1 =", "1")}
        << "" << QVariantList{} << "" << "błąd parametru: Rejestr" << true;
}

// Copies the row's parameters one by one into a fresh set, keeping their order, then compares each
// part of the built condition. The ordering text comes from a method that puts the column and the
// direction together; the other parts are plain fields.
void TstRaporty::warunek()
{
    QFETCH(Lista, parametry);
    QFETCH(QString, warunek);
    QFETCH(QVariantList, wartosci);
    QFETCH(QString, sortuj);
    QFETCH(QString, opis);
    QFETCH(bool, blad);
    ParametryRaportu t;
    for (const ParametrRaportu &x : parametry)
        t.dodaj(x);
    const WarunekRaportu w = RepParamWhere(t);
    QCOMPARE(w.warunek, warunek);
    QCOMPARE(w.wartosci, wartosci);
    QCOMPARE(w.sortuj(), sortuj);
    QCOMPARE(w.opis, opis);
    QCOMPARE(w.blad, blad);
}

// Remembered values come back per caption; a decimal comma is read; an
// empty stored text keeps the catalogue's value; unremembered ones are
// neither written nor read.
void TstRaporty::zapamietaneWartosci()
{
    // The caption is part of the key under which the values are stored, so the same kind of report
    // opened under another caption has its own memory.
    const QString caption = QStringLiteral("Raport - dokumenty kasowe");
    ParametryRaportu t;
    ParametryRodzaju(QStringLiteral("RPDOK"), t);
    // nr() counts from 1 in the catalogue's order, so 4 is "Dokument" and 1 is "Rejestr" for this
    // kind. The parameters are set by position here and saved by caption.
    t.nr(4)->wartosc = QStringLiteral("KW");
    t.nr(1)->wartosc = 2;   // "Rejestr" is not remembered
    t.zapisz(caption);
    // These two writes go past the parameter set and stand for texts left from an earlier session:
    // a number with a decimal comma and an empty sort column. They come after zapisz so that they
    // replace what it has just stored.
    core::RepReportKeySave(caption, QStringLiteral("Operacja"), QStringLiteral("2,5"));
    core::RepReportKeySave(caption, QStringLiteral("Sortuj wg kolumny"), QString());
    // The register was changed to 2 before saving, yet nothing is found under its name, which
    // shows that the save skipped it and not merely the read.
    QCOMPARE(core::RegReportKeyRead(caption, QStringLiteral("Rejestr")), QString());

    // A second set starts from the catalogue's values and then reads the memory. The register is
    // the current one, 1, and not the 2 set above; "KW" comes back; "2,5" reads as 2.5; and the
    // sort column keeps the catalogue's "4" because the stored text is empty.
    ParametryRaportu u;
    ParametryRodzaju(QStringLiteral("RPDOK"), u);
    u.odczytaj(caption);
    QCOMPARE(u.nr(1)->wartosc, QVariant(core::RejestrKasaId));
    QCOMPARE(u.nr(4)->wartosc.toString(), QStringLiteral("KW"));
    QCOMPARE(u.nr(5)->wartosc.toDouble(), 2.5);
    QCOMPARE(u.nr(8)->wartosc.toString(), QStringLiteral("4"));
    // Another caption keeps its own.
    ParametryRaportu v;
    ParametryRodzaju(QStringLiteral("RPDOK"), v);
    v.odczytaj(QStringLiteral("Inny podpis"));
    QVERIFY(v.nr(4)->wartosc.isNull());
}

// ---- the catalogue -----------------------------------------------------------

void TstRaporty::katalog()
{
    // The number of kinds here and the number of templates further down are exact, so adding to
    // the catalogue means changing both by hand. That is the point at which to look at the other
    // tables that run over the catalogue.
    QCOMPARE(RodzajeWydrukow().size(), 19);
    // Joins a template's key with its paper, so one comparison checks the keys, the paper and the
    // order in which they are offered. "A4<->" is A4 on its side, which projekty compares with the
    // orientation of the design.
    auto klucze = [](const QString &rodzaj) {
        QStringList k;
        for (const SzablonRaportu &s : SzablonyRodzaju(rodzaj))
            k << s.klucz + QLatin1Char(' ') + s.papier;
        return k;
    };
    // The order is the catalogue's and does not follow the numbers in the keys: templates 1 and 3
    // are upright and come before 2 and 4, which lie on their side.
    QCOMPARE(klucze("DOKRK"), (QStringList{"rapDOKRK1 A4", "rapDOKRK3 A4", "rapDOKRK2 A4<->", "rapDOKRK4 A4<->"}));
    QCOMPARE(klucze("RPDOK"), (QStringList{"rapRPDOK1 A4", "rapRPDOK4 A4", "rapRPDOK2 A4<->", "rapRPDOK3 A4<->"}));
    // A key need not carry the name of its kind: the envelope rapKOKON1 belongs to WIKON, and the
    // next line finds rapKAZRK1 under RPZES. The kind therefore cannot be worked out from the key.
    QCOMPARE(klucze("WIKON"), (QStringList{"rapWIKON1 A4", "rapWIKON2 A4", "rapKOKON1 A4<->"}));
    QCOMPARE(klucze("RPZES"), QStringList{"rapKAZRK1 A4"});
    QCOMPARE(klucze("DOKWE"), QStringList{"rapDOKWE A4<->"});
    QCOMPARE(SzablonyRodzaju(QStringLiteral("DOKWB")).at(1).opis,
             QStringLiteral("Wyciąg bankowy (dokument, kontrahent, kwota, za co)"));
    // An unknown kind and an empty one both give an empty list, so callers can loop over the
    // result without asking first.
    QVERIFY(SzablonyRodzaju(QStringLiteral("XXXXX")).empty());
    QVERIFY(SzablonyRodzaju(QString()).empty());
    // Adds up the lists of all kinds, so a template offered under two kinds would be counted
    // twice. The sum is larger than the number of designs checked in projekty because several
    // templates share one design.
    int razem = 0;
    for (const QString &r : RodzajeWydrukow())
        razem += int(SzablonyRodzaju(r).size());
    QCOMPARE(razem, 40);
    const ListaSzablonow l = RepSzablonyLista(QStringLiteral("KADOK"), QStringLiteral("Wydruk - Dokumenty kasowe"));
    QCOMPARE(l.szablony.size(), size_t(2));
    QVERIFY(!l.parametry.istnieja());
}

// A register hidden from the user is not offered by a report's "Rejestr",
// and a report with no register chosen (or a hidden one remembered) prints
// nothing of it; a list of hidden registers that cannot be read offers and
// prints none.
void TstRaporty::rejestrUkrytyPominiety()
{
    // Hidden registers are kept per user: the symbol JK is part of the two keys written below, so
    // the user has to be set before the parameters are made.
    m_zalogowany->uzytkownik(QStringLiteral("JK"), QStringLiteral("E+W"));
    // The stored list ends in a comma, "2," for one register and "3,5," for two. The expected SQL
    // shows it taken off: NOT IN (2) and NOT IN (3,5). Left in place, it would break the syntax.
    QVERIFY(core::BaseParSave(m_env->db(), QStringLiteral("WYKJKswrka"), QStringLiteral("2,")));
    QVERIFY(core::BaseParSave(m_env->db(), QStringLiteral("WYKJKswrba"), QStringLiteral("3,5,")));
    ParametryRaportu t;
    ParametryRodzaju(QStringLiteral("RPDOK"), t);
    // The hidden register is kept out of the query that fills the choice box. The space after
    // Nazwa belongs to the text being compared.
    QCOMPARE(t.nr(1)->zrodlo, QStringLiteral("SELECT Indrka, Nazwa FROM swrka WHERE Indrka NOT IN (2) ORDER BY Nazwa "));
    t.nr(1)->wartosc = QVariant();
    // With no register chosen there is nothing to bind, and the exclusion still stands by itself.
    // Without it "all registers" would take in the hidden one.
    QCOMPARE(RepParamWhere(t).warunek, QStringLiteral("(kadok.Indrka NOT IN (2))"));
    t.nr(1)->wartosc = 2;
    // The exclusion is joined to the choice and does not give way to it: "not in (2)" and "equal
    // to 2" cannot both hold, so a hidden register chosen in spite of the list yields no rows.
    QCOMPARE(RepParamWhere(t).warunek, QStringLiteral("(kadok.Indrka NOT IN (2)) And kadok.Indrka = ?"));
    ParametryRaportu b;
    // Bank registers have a list of their own and another column. The cash register hidden above
    // does not show up here, and the bank ones do not show up in the cash report.
    ParametryRodzaju(QStringLiteral("RPOPB"), b);
    b.nr(1)->wartosc = QVariant();
    QCOMPARE(RepParamWhere(b).warunek, QStringLiteral("(bapoz.Indrba NOT IN (3,5))"));

    // Taking the table away makes the list of hidden registers unreadable. The next lines expect a
    // source and a condition that match nothing, since showing all registers at such a moment
    // could reveal a hidden one. The table is gone only for this test: init builds the next
    // database anew.
    m_env->db().execute(QStringLiteral("DROP TABLE dbpar"));
    ParametryRaportu z;
    ParametryRodzaju(QStringLiteral("RPZES"), z);
    QVERIFY(z.nr(1)->zrodlo.contains(QStringLiteral("WHERE 1 = 0")));
    z.nr(1)->wartosc = QVariant();
    QCOMPARE(RepParamWhere(z).warunek, QStringLiteral("(1 = 0)"));
}

// The formatting reads parameters by position: each kind's order is fixed.
void TstRaporty::parametryPozycje()
{
    // Lists a kind's parameters as "caption/clause" in their order. The third argument is a choice
    // list for those kinds that take one from outside; it holds a single pair with an empty value
    // shown as "(brak)".
    auto opisy = [](const QString &rodzaj) {
        ParametryRaportu t;
        ParametryRodzaju(rodzaj, t, QStringLiteral("LIST ;(brak)|"));
        QStringList o;
        for (const ParametrRaportu &x : t.lista())
            o << x.opis + QLatin1Char('/') + x.klauzula;
        return o;
    };
    // The other tests reach these by number: nr(2) and nr(3) are the dates, nr(6) the contractor,
    // nr(8) and nr(9) the sorting. The direction has to come after the column, since the condition
    // builder skips a direction that comes first.
    QCOMPARE(opisy("RPDOK"),
             (QStringList{"Rejestr/WHERE", "Od daty/WHERE", "Do daty/WHERE", "Dokument/WHERE", "Operacja/WHERE",
                          "Kontrahent/WHERE", "Wyróżnik księgowy/WHERE", "Sortuj wg kolumny/ORDER",
                          "Porządek sortowania/SORT"}));
    // The list counts from 0 and nr() from 1, so at(3) here is the nr(4) to which
    // zapytaniaRaportow gives "R".
    QCOMPARE(opisy("RPOPB").at(3), QStringLiteral("Rodzaj operacji/WHERE"));
    QCOMPARE(opisy("RPZES").size(), 3);
    QCOMPARE(opisy("RPDOB").size(), 3);
    QCOMPARE(opisy("WIKON"),
             (QStringList{"Zakres drukowania/PARAM", "Format koperty/PARAM", "Podawanie/PARAM",
                          "Kierunek drukowania/PARAM", "Dane nadawcy/PARAM", "Przesunięcie danych nadawcy[mm]/PARAM"}));
    // The three kinds of transfer have the same seven parameters in the same order, so code that
    // reads them by number can serve all three.
    const QStringList przelew = opisy("BAPBS");
    QCOMPARE(przelew.size(), 7);
    QCOMPARE(opisy("BAPBP"), przelew);
    QCOMPARE(opisy("BAPBZ"), przelew);
    // A list printed from its window has no parameters of its own, for its filter comes from the
    // list; katalog sees the same through istnieja().
    QVERIFY(opisy("KADOK").isEmpty());

    ParametryRaportu t;
    ParametryRodzaju(QStringLiteral("BAPBS"), t);
    // These are upper limits of two of the transfer parameters. They are compared as float
    // literals, since the field holds a float.
    QCOMPARE(t.nr(3)->maksimum, 100.0f);
    QCOMPARE(t.nr(4)->maksimum, 200.0f);
    // "Rejestr" starts from the current register and is not remembered.
    ParametryRodzaju(QStringLiteral("RPOPB"), t);
    QCOMPARE(t.nr(1)->wartosc.toInt(), 1);
    QVERIFY(!t.nr(1)->zapamietany);
    QCOMPARE(t.nr(1)->pole, QStringLiteral("bapoz.Indrba"));
}

// ---- data queries ----------------------------------------------------------

namespace {
// Shortens the making of a print task. The caption comes last here and before the parameters in
// the call below, so that most tests can leave it out; take care with the order when moving a call
// from one to the other.
ZadanieWydruku zadanie(const QString &dok, const QString &rap, const std::vector<QVariant> &par = {},
                       const QString &caption = QStringLiteral("Test"))
{
    return ZadaniePrzygotuj(dok, rap, caption, par);
}

// Runs the query with its bound values and counts by stepping through the rows. It therefore also
// proves that the database accepts the SQL and that the values fit the question marks, which a
// comparison of texts would not show.
int wiersze(platform::db::Database &db, const ZapytanieRaportu &q)
{
    platform::db::Cursor c = db.cursor(q.sql, q.wartosci);
    int n = 0;
    while (c.next())
        ++n;
    return n;
}
} // namespace

// One task is reused and its parameters are changed step by step, so each block works on what the
// blocks before it left set. When adding a case, set back to an empty QVariant whatever must not
// carry over, as is done for the document kind and the contractor.
void TstRaporty::zapytaniaRaportow()
{
    platform::db::Database &db = m_env->db();
    ZadanieWydruku z = zadanie({}, QStringLiteral("RPDOK"));
    // With the first argument empty the task takes its kind from the second.
    QCOMPARE(z.masSzab, QStringLiteral("RPDOK"));
    // Register 1, all dates: five documents, the description names the register.
    z.parametry.nr(1)->tekst = QStringLiteral("Kasa główna");
    ZapytanieRaportu q = RepSqlGet(db, z, QStringLiteral("rapRPDOK1"), raportytest::listy);
    QCOMPARE(wiersze(db, q), 5);
    QCOMPARE(q.opis, QStringLiteral("Rejestr = Kasa główna"));
    // Index 1 is the first header line of the company, not the second; stylNaProjekcie fills the
    // object nagRap1 from the same index.
    QCOMPARE(q.naglowek.value(1), QStringLiteral("Hurtownia „Żuraw” Sp. z o.o."));
    // January, payouts only, newest number first: 10/2024 before 2/2024.
    z.parametry.nr(2)->wartosc = QStringLiteral("2024-01-01");
    // The dates are still in force in the next blocks; only the document kind is released there.
    z.parametry.nr(3)->wartosc = QStringLiteral("2024-01-31");
    z.parametry.nr(4)->wartosc = QStringLiteral("KW");
    z.parametry.nr(9)->wartosc = QStringLiteral("DESC");
    q = RepSqlGet(db, z, QStringLiteral("rapRPDOK1"), raportytest::listy);
    platform::db::RecordSet r = db.snapshot(q.sql, q.wartosci);
    QCOMPARE(r.recordCount(), 2);
    // The column is the catalogue's default, 4, the number. Falling by number, 10 comes before 2;
    // compared as text, "2/2024" would come first because "2" is greater than "1". The snapshot
    // stands on its first record, so the text read here is the top of the report.
    QCOMPARE(r.text(QStringLiteral("kadok.Numer")), QStringLiteral("10/2024"));
    // Sorted by date ascending, another column: the date order.
    z.parametry.nr(4)->wartosc = QVariant();
    // Column 5 is the date. The whole ORDER BY is checked as well as the first record, since rows
    // that lie in the table by date would come out right even without any sorting.
    z.parametry.nr(8)->wartosc = QStringLiteral("5");
    z.parametry.nr(9)->wartosc = QStringLiteral("ASC");
    q = RepSqlGet(db, z, QStringLiteral("rapRPDOK1"), raportytest::listy);
    QVERIFY(q.sql.contains(QLatin1String("ORDER BY 5 ASC")));
    r = db.snapshot(q.sql, q.wartosci);
    QCOMPARE(r.text(QStringLiteral("kadok.Numer")), QStringLiteral("1/2024"));
    // A contractor's documents never take in a payout for a contract bill,
    // which keeps the bill's person in Indkon: person 2 is not contractor 2.
    db.execute(QStringLiteral(
        "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, Dotyczy, Indkon, Nazkon, SaldoPocz, Ma, "
        "Wn, SaldoKonc, Numrap, Indoso, Datazap, ZRodzaj, ZRejestr, ZNumer) VALUES (1, '12/2024', '2024-01-20', 1, "
        "2024, 'KW', 2, 'Rachunek Nr R1', 2, 'Nowak Jan', 0, NULL, 10000, 0, NULL, 'AD', '2024-01-20 10:00:00', 'RUM', "
        "5, 'R1')"));
    // The row just inserted has 2 in Indkon, lies in January and in register 1, so it passes the
    // other conditions of this task. Only the exclusion of contract bills can keep 12/2024 off the
    // list, which must hold 2/2024 and 10/2024 and nothing more.
    z.parametry.nr(6)->wartosc = 2;
    z.parametry.nr(6)->tekst = QStringLiteral("BIURO");
    q = RepSqlGet(db, z, QStringLiteral("rapRPDOK1"), raportytest::listy);
    r = db.snapshot(q.sql, q.wartosci);
    QStringList numery;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        numery << r.text(QStringLiteral("kadok.Numer"));
    QCOMPARE(numery, (QStringList{"2/2024", "10/2024"}));
    QVERIFY2(q.opis.contains(QStringLiteral("Kontrahent = BIURO")), qPrintable(q.opis));
    z.parametry.nr(6)->wartosc = QVariant();
    // A failing parameter stops the report; it never runs without its condition.
    z.parametry.nr(2)->wartosc = QStringLiteral("kiedyś");
    z.parametry.nr(2)->tekst = QStringLiteral("kiedyś");
    q = RepSqlGet(db, z, QStringLiteral("rapRPDOK1"), raportytest::listy);
    // Both signs of a refusal are checked: there is no SQL to run, and odmowa names the parameter
    // for the user. Code that calls RepSqlGet has to look at these before it opens a cursor.
    QVERIFY(q.sql.isEmpty());
    QVERIFY(q.odmowa.contains(QLatin1String("Od daty")));

    // Bank operations: outflows only through the operation's kind.
    ZadanieWydruku b = zadanie({}, QStringLiteral("RPOPB"));
    b.parametry.nr(4)->wartosc = QStringLiteral("R");
    q = RepSqlGet(db, b, QStringLiteral("rapRPOPB2"), raportytest::listy);
    QCOMPARE(wiersze(db, q), 2);
    // The chosen column comes first and a fixed tail follows it: year, month, the number by its
    // value, the number as text, and the position. Val reads the leading digits, so 2 goes before
    // 10, and the text then settles numbers with equal digits. Rows alike in the chosen column
    // thus keep a steady order from one print to the next.
    b.parametry.nr(8)->wartosc = QStringLiteral("7");
    q = RepSqlGet(db, b, QStringLiteral("rapRPOPB1"), raportytest::listy);
    QVERIFY(q.sql.endsWith(QLatin1String("ORDER BY 7 ASC, bapoz.rok, bapoz.miesiac, Val(bapoz.numer), bapoz.numer, "
                                         "bapoz.Pozycja")));
    // The same for a statement line paying a contract bill.
    db.execute(QStringLiteral("INSERT INTO bapoz (Indrba, Numer, Pozycja, Data, Dataopb, Indopb, Ma, Wn, Dotyczy, Indkon, "
                              "Nazkon, ZRodzaj, ZRejestr, ZNumer, miesiac, rok) VALUES (1, '2', 2, '2024-02-10', "
                              "'2024-02-10', 2, NULL, 10000, 'Rachunek Nr R1', 2, 'Nowak Jan', 'RUM', 5, 'R1', 2, 2024)"));
    // The kind "R" and sort column 7 set above are still in force. The inserted line carries 2 in
    // Indkon, the same number as asked for here, and the count must nevertheless stay at two.
    b.parametry.nr(6)->wartosc = 2;
    QCOMPARE(wiersze(db, RepSqlGet(db, b, QStringLiteral("rapRPOPB1"), raportytest::listy)), 2);

    // Cash report summary and bank statements of a period.
    ZadanieWydruku k = zadanie({}, QStringLiteral("RPZES"));
    QCOMPARE(wiersze(db, RepSqlGet(db, k, QStringLiteral("rapKAZRK1"), raportytest::listy)), 1);
    ZadanieWydruku d = zadanie({}, QStringLiteral("RPDOB"));
    // The date is given the Polish way, as the 1st of February, and passes through the same
    // conversion to an ISO day as in the condition builder. One statement is left from that day
    // on.
    d.parametry.nr(2)->wartosc = QStringLiteral("01.02.2024");
    QCOMPARE(wiersze(db, RepSqlGet(db, d, QStringLiteral("rapRPDOB1"), raportytest::listy)), 1);
    // A key without a query.
    QVERIFY(RepSqlGet(db, z, QStringLiteral("rapDOKWE"), raportytest::listy).sql.isEmpty());
    // Template keys are compared with their capitals: rapKADOK1 has a query in zapytaniaList,
    // while rapkadok1 has none. The result is empty SQL, not a query for some other template.
    QVERIFY(RepSqlGet(db, z, QStringLiteral("rapkadok1"), raportytest::listy).sql.isEmpty());
}

// These kinds take their record from the values passed with the task, not from the filter boxes.
// The values are read by position: the register first, then for a cash document its kind and
// number, and for a report or a statement just its number.
void TstRaporty::zapytaniaDokumentow()
{
    platform::db::Database &db = m_env->db();
    // A cash document by register and number (the number bound, apostrophes and all).
    ZadanieWydruku z = zadanie(QStringLiteral("DOKKP"), {}, {1, QStringLiteral("KW"), QStringLiteral("2/2024")});
    QCOMPARE(wiersze(db, RepSqlGet(db, z, QStringLiteral("rapDOKKP1"), raportytest::listy)), 1);
    // The whole text, quote and OR included, is compared with the number column, and no document
    // bears such a number. Pasted into the SQL it would have made the condition true for other
    // rows, and the count would not be 0.
    z = zadanie(QStringLiteral("DOKKP"), {}, {1, QStringLiteral("KW"), QStringLiteral("2/2024' OR '1'='1")});
    QCOMPARE(wiersze(db, RepSqlGet(db, z, QStringLiteral("rapDOKKP1"), raportytest::listy)), 0);
    // Without the document it asks for one.
    z = zadanie(QStringLiteral("DOKKP"), {});
    // With no document given the query is refused with a message, where leaving out the condition
    // would have printed documents nobody asked for.
    QVERIFY(!RepSqlGet(db, z, QStringLiteral("rapDOKKP1"), raportytest::listy).odmowa.isEmpty());
    // A cash report with its four documents in number order.
    z = zadanie(QStringLiteral("DOKRK"), {}, {1, QStringLiteral("1/2024")});
    // The list source is left out, as this query does not depend on an open window, and the two
    // values are bound by hand in place of the ones the query carries.
    platform::db::RecordSet r = db.snapshot(RepSqlGet(db, z, QStringLiteral("rapDOKRK1")).sql, {1, QStringLiteral("1/2024")});
    QCOMPARE(r.recordCount(), 4);
    // Moving to the last record checks the order by value: 10/2024 ends the report, while a text
    // order would put it ahead of 2/2024. The report's own number is read from the same row, so
    // each document row also brings the report's columns with it.
    r.moveLast();
    QCOMPARE(r.text(QStringLiteral("kadok.Numer")), QStringLiteral("10/2024"));
    QCOMPARE(r.text(QStringLiteral("karap.Numer")), QStringLiteral("1/2024"));
    // A statement with its lines.
    z = zadanie(QStringLiteral("DOKWB"), {}, {1, QStringLiteral("1")});
    QCOMPARE(wiersze(db, RepSqlGet(db, z, QStringLiteral("rapDOKWB2"))), 3);
    // Transfers: "2 x" gives the transfer twice.
    z = zadanie(QStringLiteral("BAPBS"), {}, {1, QStringLiteral("1"), 150000000});
    // The same task goes to two templates: the key decides the shape of the query. The second
    // returns the transfer twice so that one design, repeated for each row, prints both copies;
    // projekty shows that rapBAPBKS2 borrows the design of rapBAPBKS1.
    QCOMPARE(wiersze(db, RepSqlGet(db, z, QStringLiteral("rapBAPBKS1"))), 1);
    QCOMPARE(wiersze(db, RepSqlGet(db, z, QStringLiteral("rapBAPBKS2"))), 2);
    // Cards: the selected contractor with its two representatives, or every
    // listed contractor ("W"), the one without a group too.
    z = zadanie(QStringLiteral("WIKON"), {}, {1});
    // A card gives a row for each representative, hence two for one contractor, while an envelope
    // needs the address once and gives a single row.
    QCOMPARE(wiersze(db, RepSqlGet(db, z, QStringLiteral("rapWIKON1"), raportytest::listy)), 2);
    QCOMPARE(wiersze(db, RepSqlGet(db, z, QStringLiteral("rapKOKON1"), raportytest::listy)), 1);
    // This is the parameter for the range of printing. Its clause is PARAM, so it adds nothing to
    // the condition and instead changes which contractors the query takes. The cards grow from 2
    // rows to 3 and the envelopes from 1 to 2: the second contractor adds one row to each.
    z.parametry.nr(1)->wartosc = QStringLiteral("W");
    QCOMPARE(wiersze(db, RepSqlGet(db, z, QStringLiteral("rapWIKON1"), raportytest::listy)), 3);
    QCOMPARE(wiersze(db, RepSqlGet(db, z, QStringLiteral("rapKOKON1"), raportytest::listy)), 2);
    // "Z" without a selected contractor asks for one.
    z = zadanie(QStringLiteral("WIKON"), {});
    QVERIFY(RepSqlGet(db, z, QStringLiteral("rapKOKON1"), raportytest::listy).odmowa.contains(QLatin1String("kontrahenta")));
}

// Queries for the lists shown in windows. Their filter and description come from the function
// passed as the last argument, which stands for the open window, and the template key alone picks
// the list: the same task serves cash documents, contractors and settlements below.
void TstRaporty::zapytaniaList()
{
    platform::db::Database &db = m_env->db();
    ZadanieWydruku z = zadanie(QStringLiteral("DOKKP"), QStringLiteral("KADOK"));
    ZapytanieRaportu q = RepSqlGet(db, z, QStringLiteral("rapKADOK1"), raportytest::listy);
    // The description is taken as the list gives it, with its leading space, which belongs to the
    // comparison.
    QCOMPARE(q.opis, QStringLiteral(" Rejestr = Kasa główna"));
    platform::db::RecordSet r = db.snapshot(q.sql, q.wartosci);
    QCOMPARE(r.recordCount(), 5);
    // Fields are looked up by table and column together. Several joined tables have a column
    // called Nazwa or Numer, so a bare name would not say which is meant.
    QVERIFY(r.fieldIndex(QStringLiteral("kadok.Numer")) >= 0);
    QVERIFY(r.fieldIndex(QStringLiteral("swopk.Nazwa")) >= 0);
    // The contractor list: the account expression is named after its last column.
    q = RepSqlGet(db, z, QStringLiteral("rapSWKON4"), raportytest::listy);
    r = db.snapshot(q.sql, q.wartosci);
    QCOMPARE(r.recordCount(), 2);
    QCOMPARE(r.text(QStringLiteral("swkon.Symbol")), QStringLiteral("BIURO"));
    // The account is glued from parts with blanks between them, so a contractor without one may
    // give blanks and not an empty text; simplified() removes them before comparing.
    QCOMPARE(r.text(QStringLiteral("swkon.Rachunek")).simplified(), QString());
    r.moveNext();
    QCOMPARE(r.text(QStringLiteral("swkon.Rachunek")), QStringLiteral("12 10201026 0000111122223333"));
    // Settlements: amounts a branch leaves empty come out as 0.
    q = RepSqlGet(db, z, QStringLiteral("rapKAROZ1"), raportytest::listy);
    r = db.snapshot(q.sql, q.wartosci);
    QCOMPARE(r.value(QStringLiteral("r.Zaplacono")), QVariant(qlonglong(0)));
    // No such list window open: no query.
    QVERIFY(RepSqlGet(db, z, QStringLiteral("rapKADOK1"), [](const QString &) {
                // The source answers that it has no such window, and the query comes back empty.
                // Without the window there is no filter, and printing the unfiltered table would
                // not be what the user sees on the screen.
                return std::optional<ZrodloListy>();
            }).sql.isEmpty());
}

// ---- the style -------------------------------------------------------------

void TstRaporty::czcionkaStylu_data()
{
    QTest::addColumn<QString>("styl");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QColor>("kolor");
    // Each row starts from a bold blue label, so "keeps" can be told from "sets to the default",
    // which would be plain and black.
    QTest::newRow("empty keeps all") << "" << true << false << false << QColor(0, 0, 255);
    // The parts are bold, italic, underline and colour. The colour is one number with red in its
    // lowest byte: 255 is pure red, 65280 (255 × 256) green and 16711680 (255 × 65536) blue.
    QTest::newRow("bold red") << "1,0,0,255" << true << false << false << QColor(255, 0, 0);
    // The colour 1 is a mark for "leave it", not a nearly black colour. The three switches have no
    // such mark: 0 takes the design's bold away.
    QTest::newRow("plain, colour kept") << "0,0,0,1" << false << false << false << QColor(0, 0, 255);
    QTest::newRow("italic underlined green") << "0,1,1,65280" << false << true << true << QColor(0, 255, 0);
    // A part counts when a comma closes it. "1,1" has one such part, bold; the second 1 has no
    // comma and reads as 0, so the label is not italic, and with no colour given the blue stays.
    QTest::newRow("a part without its comma reads 0") << "1,1" << true << false << false << QColor(0, 0, 255);
    // 0.9 rounds to 1 and switches bold on. 2 is a number but not 1, so it does not underline. The
    // colour is read in spite of the blank before it.
    QTest::newRow("numbers rounded, blanks allowed") << " 0.9, 0 ,2, 16711680" << true << false << false
                                                     << QColor(0, 0, 255);
}

void TstRaporty::czcionkaStylu()
{
    QFETCH(QString, styl);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(QColor, kolor);
    // The label gets bold and blue before the style is applied, since those are the values that
    // the table expects to survive where the style is silent.
    ReportObject o = ReportObject::label(QStringLiteral("txtA"), 0, 0, 100, 100, QStringLiteral("a"));
    o.bold = true;
    o.textColor = QColor(0, 0, 255);
    RapSetFont(o, styl);
    QCOMPARE(o.bold, bold);
    QCOMPARE(o.italic, italic);
    QCOMPARE(o.underline, underline);
    QCOMPARE(o.textColor, kolor);
}

// A synthetic design: the user's style reaches each class by its prefix,
// hides lines with line style 0, keeps colours of 1; the standard style
// leaves the design alone; empty header lines hide the header section.
void TstRaporty::stylNaProjekcie()
{
    using namespace platform::report;
    // A small design made by hand, so that the expected positions follow from numbers seen here.
    // The page header is added first and yet is found later as "Section2": sections are named by
    // their kind, not by the order of adding.
    ReportDesign d;
    Section &s2 = d.addSection(SectionKind::PageHeader, 1000);
    s2.add(ReportObject::label("nagRap1", 2000, 0, 3000, 200, {}));
    s2.add(ReportObject::image("picLogo", 0, 0, 1500, 900));
    s2.add(ReportObject::box("boxNaglowek", 0, 0, 9000, 1000));
    Section &s3 = d.addSection(SectionKind::Detail, 300);
    // The objects differ mainly in their prefixes, as the class of an object is read from its
    // name: num for numbers, sum for sums, rap for the report's own texts, and "inny" has none of
    // them. This one also gets borders, to show them being taken away.
    s3.add(ReportObject::field("numKwota", 0, 0, 1000, 200, "Ma", FieldFormat::Money).borders(LineSingle));
    s3.add(ReportObject::field("sumKwota", 0, 0, 1000, 200, "Ma", FieldFormat::Money));
    s3.add(ReportObject::label("rapFiltr", 0, 0, 1000, 200, {}));
    s3.add(ReportObject::label("inny", 0, 0, 1000, 200, {}));
    s3.add(ReportObject::line("linia", 0, 0, 1000, 0));
    d.addSection(SectionKind::PageFooter, 300).add(ReportObject::label("rapPakiet", 0, 0, 9000, 200, {}));

    // The user's style. RapStandard "0" is what makes the rest of the record count. Line style 0
    // means no lines, the two colours of 1 keep those of the design, and the frame style 2 differs
    // from both, so the frame's change cannot be mistaken for that of the lines.
    RapStylRekord st;
    st.RapStandard = QStringLiteral("0");
    st.RapLinieStyl = 0;
    st.RapLinieKolor = 1;
    st.RapRamStyl = 2;
    st.RapRamKolTla = 1;
    st.RapLogoMiejsce = QStringLiteral("Prawy");
    st.elementy[7] = QStringLiteral("1,0,0,255");    // numbers
    st.elementy[9] = QStringLiteral("0,1,0,1");      // sums
    st.elementy[4] = QStringLiteral("0,0,1,1");      // filter
    st.elementy[12] = QStringLiteral("1,1,1,1");     // others
    Report r(d);
    UstawieniaStylu u;
    // The second entry goes to nagRap1. A single text that is not empty is enough for the page
    // header to stay.
    u.naglowek = {QString(), QStringLiteral("Firma"), QString(), QString()};
    // The paper of the template decides the orientation, so the upright design above becomes a
    // landscape one.
    u.papier = QStringLiteral("A4<->");
    u.filtr = QStringLiteral("Grupa = A");
    u.identyfikator = QStringLiteral("ID-7");
    u.logo = QImage(10, 10, QImage::Format_RGB32);
    u.pakiet = QStringLiteral("ZNK Pelikor");
    RepSetStyle(r, st, u);
    QCOMPARE(r.design().orientation, QPageLayout::Landscape);
    QCOMPARE(r.object("nagRap1")->text, QStringLiteral("Firma"));
    QCOMPARE(r.object("nagRap1")->left, 120);                    // the logo sits on the right
    // The header box is 9000 wide and the logo 1500, which with a gap of 115 puts the logo at
    // 7385. The header line moves from 2000 to 120, as the place on the left is now free.
    QCOMPARE(r.object("picLogo")->left, 9000 - 1500 - 115);      // inside its header box's right edge
    QVERIFY(!r.object("picLogo")->suppress);
    QCOMPARE(r.object("numKwota")->textColor, QColor(255, 0, 0));
    QVERIFY(r.object("numKwota")->bold);
    QCOMPARE(r.object("numKwota")->borderTop, 0);                 // line style 0 takes the borders away
    QVERIFY(r.object("sumKwota")->italic);
    QVERIFY(r.object("rapFiltr")->underline);
    QCOMPARE(r.object("rapFiltr")->text, QStringLiteral("Grupa = A"));
    QVERIFY(r.object("inny")->bold && r.object("inny")->italic);
    QVERIFY(r.object("linia")->suppress);
    QCOMPARE(r.object("boxNaglowek")->lineStyle, 2);
    QVERIFY(!r.object("boxNaglowek")->fillColor.isValid());       // 1 keeps the design's fill
    QVERIFY(!r.section("Section2")->suppress);
    QCOMPARE(r.design().comments, QString());

    // The standard style: the design as drawn, the logo on the left; the
    // record's place becomes "Lewy"; no logo hides it and moves the header.
    Report s(d);
    // The record has a red for numbers, but with the flag "1" it must not be used: the number
    // below is black and keeps its border. The design d was not touched by the first report, so
    // both start from the same drawing.
    RapStylRekord std;
    std.RapStandard = QStringLiteral("1");
    std.RapLogoMiejsce = QString();
    std.elementy[7] = QStringLiteral("1,0,0,255");
    u.naglowek = {QString(), QString(), QString(), QString()};
    u.logo = QImage();
    RepSetStyle(s, std, u);
    // RepSetStyle writes back into the record it is given: an empty logo place is filled in. A
    // caller that saves the record afterwards will save that value too.
    QCOMPARE(std.RapLogoMiejsce, QStringLiteral("Lewy"));
    QCOMPARE(s.object("numKwota")->textColor, QColor(Qt::black));
    QCOMPARE(s.object("numKwota")->borderTop, 1);
    QVERIFY(s.object("picLogo")->suppress);
    QCOMPARE(s.object("nagRap1")->left, 120);
    // All four header texts are null, so the whole section goes and does not leave a blank strip
    // at the top of the page.
    QVERIFY(s.section("Section2")->suppress);
}

// Margins by the printer and the template's width class, clamped.
void TstRaporty::marginesy()
{
    std::optional<platform::report::ReportDesign> d = RepDesignerGet(QStringLiteral("rapKADOK1"));
    QVERIFY(d);
    // The width of the body is noted first because it is what must not change: the margins may
    // move the content on the sheet but not squeeze it.
    const int szer = d->bodyWidth();
    QVERIFY(!RapMarginesy(*d, QStringLiteral("Drukarka"), QStringLiteral("A4")));   // standard: as designed
    // The fourth value is the top margin and the last the left one, in millimetres. A millimetre
    // is about 56.7 twips, so 10 gives 567 and 20 gives 1134.
    core::RegPrintKeySave(QStringLiteral("Drukarka"), QStringLiteral("A4"), 0, 10, 12, 20);
    QVERIFY(RapMarginesy(*d, QStringLiteral("Drukarka"), QStringLiteral("A4")));
    QCOMPARE(d->marginLeft, 1134);
    // The right margin is not set by anyone: it is what remains of the page after the left margin
    // and the body, here about 5 mm or 283.5 twips. The tolerance of 1 allows for rounding.
    QCOMPARE(d->marginRight, d->pageTwips().width() - szer - 1134);
    QVERIFY(qAbs(d->marginRight - 283.5) < 1);                  // 25 − 20 mm
    QCOMPARE(d->marginTop, 567);
    QCOMPARE(d->bodyWidth(), szer);
    // A left margin wider than the page allows is clamped; the width stays.
    core::RegPrintKeySave(QStringLiteral("Drukarka"), QStringLiteral("A4"), 0, 500, 10, 90);
    QVERIFY(RapMarginesy(*d, QStringLiteral("Drukarka"), QStringLiteral("A4")));
    // 90 mm on the left would push the body off the sheet, so the left margin stops where the
    // right one reaches 0. In the same way a top margin of 500 mm is cut down to a quarter of the
    // page height.
    QCOMPARE(d->marginRight, 0);
    QCOMPARE(d->bodyWidth(), szer);
    QCOMPARE(d->marginTop, d->pageTwips().height() / 4);
    // Landscape templates use the wide class "15".
    std::optional<platform::report::ReportDesign> l = RepDesignerGet(QStringLiteral("rapKADOK2"));
    // The margins saved above under "A4" must not touch this design: until something is saved
    // under "15", RapMarginesy answers false and leaves the left margin as drawn. The answer
    // therefore tells whether a setting was found.
    const int lewy = l->marginLeft;
    QVERIFY(!RapMarginesy(*l, QStringLiteral("Drukarka"), QStringLiteral("A4<->")));
    QCOMPARE(l->marginLeft, lewy);
    core::RegPrintKeySave(QStringLiteral("Drukarka"), QStringLiteral("15"), 0, 10, 10, 5);
    QVERIFY(RapMarginesy(*l, QStringLiteral("Drukarka"), QStringLiteral("A4<->")));
    QCOMPARE(l->marginLeft, qRound(5 * 56.7));
}

// A fresh database gets every key on the first read; saving the standard
// style writes only its flag.
// A cash document's stamp is the left part of its header, the title box
// beside it: a logo put on the right stays inside the stamp, clear of the
// title, its number and its date, in both halves of a two-copy document.
void TstRaporty::logoPoPrawejNaDokumencie()
{
    // Each cash document is drawn on its own, so the same rules are checked on all three. The
    // project's name goes into the failure texts, as the loop would otherwise hide which one
    // failed.
    for (const char *projekt : {"rapDOKKP1", "rapDOKKP2", "rapDOKKP3"}) {
        const std::optional<platform::report::ReportDesign> d = RepDesignerGet(QString::fromLatin1(projekt));
        QVERIFY(d);
        Report r(*d);
        RapStylRekord st;
        st.RapStandard = QStringLiteral("0");
        st.RapLogoMiejsce = QStringLiteral("Prawy");
        UstawieniaStylu u;
        u.naglowek = {QString(), QStringLiteral("Firma"), QStringLiteral("Adres"), QString()};
        u.logo = QImage(10, 10, QImage::Format_RGB32);
        RepSetStyle(r, st, u);
        // The objects of the second half bear the same names with "2" at the end. A design with a
        // single half has no picLogo2, and the inner loop passes over it.
        for (const QString &k : {QString(), QStringLiteral("2")}) {
            const ReportObject *logo = r.object(QStringLiteral("picLogo") + k);
            if (!logo)
                continue;
            const ReportObject *ramka = r.object(QStringLiteral("boxNaglowek") + k);
            QVERIFY(ramka);
            // The logo has to lie within the frame from edge to edge, and just below it has to end
            // before each object of the title part begins.
            QVERIFY2(logo->left >= ramka->left && logo->left + logo->width <= ramka->left + ramka->width, projekt);
            for (const char *tekst : {"boxTytul", "opiData", "datData", "tytDokument"}) {
                const ReportObject *o = r.object(QString::fromLatin1(tekst) + k);
                QVERIFY(o);
                QVERIFY2(logo->left + logo->width <= o->left, qPrintable(QString::fromLatin1(projekt) + u' ' + tekst));
            }
            // Here the "2" goes after the prefix and not at the end: nagRap1 has its twin in
            // nagRap21. A plain suffix would give nagRap12, which is not the name used.
            for (const char *linia : {"nagRap1", "nagRap2", "nagRap3"}) {
                const ReportObject *o = r.object(k.isEmpty() ? QString::fromLatin1(linia)
                                                             : QString::fromLatin1(linia).replace(QStringLiteral("nagRap"), QStringLiteral("nagRap2")));
                QVERIFY(o);
                // A header line may run at most 60 twips, about 1 mm, under the logo's left edge.
                QVERIFY2(o->left + o->width <= logo->left + 60, qPrintable(QString::fromLatin1(projekt) + u' ' + linia));
            }
        }
    }
}

// Reading and saving are tested together. The first read of an empty table both returns the
// defaults and writes them, 25 keys in all; the star in the LIKE is the wildcard of the dialect
// that this database layer accepts.
void TstRaporty::stylCzytanyZapisany()
{
    platform::db::Database &db = m_env->db();
    RapStylRekord s;
    RepStyleRead(db, s);
    QCOMPARE(s.RapStandard, QStringLiteral("1"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM dbpar WHERE Indpar LIKE 'Rap*'")).toInt(), 25);
    // The first save is of the user's own style and stores everything: line style 3 and the bold
    // first element. The second has the flag "1" and line style 4, of which only the flag may be
    // written.
    s.RapStandard = QStringLiteral("0");
    s.RapLinieStyl = 3;
    s.elementy[0] = QStringLiteral("1,0,0,1");
    RepStyleSave(db, s);
    s.RapStandard = QStringLiteral("1");
    s.RapLinieStyl = 4;
    RepStyleSave(db, s);
    // A fresh record shows what is really stored: the flag is "1" and the line style still 3, not
    // 4. A user who tries the standard style can thus go back to the old settings.
    RapStylRekord t;
    RepStyleRead(db, t);
    QCOMPARE(t.RapStandard, QStringLiteral("1"));
    QCOMPARE(t.RapLinieStyl, qint16(3));
    QCOMPARE(t.elementy[0], QStringLiteral("1,0,0,1"));
}

// ---- designs and their PDFs ----------------------------------------------

void TstRaporty::projekty()
{
    // A template's key and its design's key are different things. Several templates share one
    // design, and for the transfers the numbers shift: template 2 uses design 1 and template 3
    // uses design 2. Look a design up through this function and not by the template's name.
    QCOMPARE(ProjektSzablonu(QStringLiteral("rapRPOPB1")), QStringLiteral("rapBAPOZ1"));
    QCOMPARE(ProjektSzablonu(QStringLiteral("rapRPDOB1")), QStringLiteral("rapBADOK1"));
    QCOMPARE(ProjektSzablonu(QStringLiteral("rapBAPBKS2")), QStringLiteral("rapBAPBKS1"));
    QCOMPARE(ProjektSzablonu(QStringLiteral("rapBAPBKS3")), QStringLiteral("rapBAPBKS2"));
    // A key without a design gives an empty optional: a template that has none, an empty key, and
    // a key in the wrong case. The caller has to test it before use.
    QVERIFY(!RepDesignerGet(QStringLiteral("rapDOKWE")));
    QVERIFY(!RepDesignerGet(QString()));
    QVERIFY(!RepDesignerGet(QStringLiteral("rapkadok1")));
    // The count is exact, so a new design means changing it. There are fewer designs than the 40
    // templates because of the sharing shown above.
    QCOMPARE(ProjektyWszystkie().size(), 30);
    // Every template of the catalogue but "rapDOKWE" has a design with the
    // objects the style step fills.
    for (const QString &rodzaj : RodzajeWydrukow())
        for (const SzablonRaportu &s : SzablonyRodzaju(rodzaj)) {
            if (s.klucz == QLatin1String("rapDOKWE"))
                continue;
            const std::optional<platform::report::ReportDesign> d = RepDesignerGet(s.klucz);
            QVERIFY2(d, qPrintable(s.klucz));
            QVERIFY2(d->object(QStringLiteral("picLogo")), qPrintable(s.klucz));
            // The paper in the catalogue and the drawing must agree on the orientation, otherwise
            // a sheet laid out for one would be printed on the other.
            QCOMPARE(d->orientation == QPageLayout::Landscape, s.papier.contains(QLatin1String("<->")));
        }
}

void TstRaporty::pdfKazdegoProjektu_data()
{
    // Each row names the document kind, the report kind, the values of the selected record, the
    // template, the texts that must be in the PDF and the number of pages. Lists leave the values
    // empty, or pass the selected contractor; documents need them to find their record.
    QTest::addColumn<QString>("dok");
    QTest::addColumn<QString>("rap");
    QTest::addColumn<QVariantList>("par");
    QTest::addColumn<QString>("klucz");
    QTest::addColumn<QStringList>("teksty");
    QTest::addColumn<int>("strony");

    // These three texts stand on most printouts, and the helper below puts them in front of the
    // row's own. The last one stops before the total, since the number of pages has a column of
    // its own.
    const QStringList naglowek{"Hurtownia „Żuraw” Sp. z o.o.", "ul. Długa 12, 80-831 Gdańsk", "Strona 1 z "};
    auto t = [&](QStringList x) { return naglowek + x; };
    QTest::newRow("rapKADOK1") << "DOKKP" << "KADOK" << QVariantList{} << "rapKADOK1"
                               << t({"Dokumenty kasowe", "Rejestr = Kasa główna", "Papier do drukarki", "10/2024",
                                     "27 345,00", "3 500,50", "Liczba pozycji: 5", "02.01.2024"})
                               << 1;
    QTest::newRow("rapKADOK2") << "DOKKP" << "KADOK" << QVariantList{} << "rapKADOK2"
                               << t({"Jan O'Brien", "Biuro Ąę", "27 345,00", "3 500,50"}) << 1;
    // The balance follows from the totals of the list: 27 345,00 in less 3 500,50 out leaves 23
    // 844,50.
    QTest::newRow("rapRPDOK3") << "" << "RPDOK" << QVariantList{} << "rapRPDOK3"
                               << t({"Saldo", "23 844,50", "Rejestr = "}) << 1;
    QTest::newRow("rapRPDOK4") << "" << "RPDOK" << QVariantList{} << "rapRPDOK4" << t({"Utarg dzienny", "27 345,00"})
                               << 1;
    QTest::newRow("rapKARAP1") << "DOKRK" << "KARAP" << QVariantList{} << "rapKARAP1"
                               << t({"Raporty kasowe", "1/2024 10/2024", "22 345,00", "18 844,50"}) << 1;
    QTest::newRow("rapKAZRK1") << "" << "RPZES" << QVariantList{} << "rapKAZRK1"
                               << t({"Zestawienie raportów kasowych", "22 345,00", "3 500,50"}) << 1;
    QTest::newRow("rapBADOK1") << "DOKWB" << "BADOK" << QVariantList{} << "rapBADOK1"
                               << t({"Dokumenty bankowe (wyciągi)", "30 000,00", "20 000,00", "67 500,00"}) << 1;
    QTest::newRow("rapBAPOZ1") << "" << "BAPOZ" << QVariantList{} << "rapBAPOZ1"
                               << t({"Operacje bankowe", "Faktura zakupu FZ/7", "30 000,00", "20 000,00"}) << 1;
    QTest::newRow("rapRPOPB2") << "" << "RPOPB" << QVariantList{} << "rapRPOPB2"
                               << t({"Operacje bankowe", "Biuro Ąę", "30 000,00", "20 000,00"}) << 1;
    QTest::newRow("rapKAROZ1") << "DOKWE" << "KAROZ" << QVariantList{} << "rapKAROZ1"
                               << t({"Rozrachunki", "27 348,00", "3 500,50"}) << 1;
    QTest::newRow("rapSWKON1") << "WIKON" << "SWKON" << QVariantList{1} << "rapSWKON1"
                               << t({"Kontrahenci", "Grupa = Odbiorcy;", "Jan O'Brien", "Biuro Ąę Sp. j.", "Warszawa",
                                     "Długa 12", "Żelazna 5/7"})
                               << 1;
    QTest::newRow("rapSWKON2") << "WIKON" << "SWKON" << QVariantList{1} << "rapSWKON2"
                               << t({"58 111 22 33", "Długa 12"}) << 1;
    QTest::newRow("rapSWKON3") << "WIKON" << "SWKON" << QVariantList{1} << "rapSWKON3" << t({"jan@example.com"}) << 1;
    QTest::newRow("rapSWKON4") << "WIKON" << "SWKON" << QVariantList{1} << "rapSWKON4"
                               << t({"Bank Gdański", "12 10201026 0000111122223333"}) << 1;
    QTest::newRow("rapBAPBK1") << "BAPBS" << "BAPBK" << QVariantList{1, "1"} << "rapBAPBK1"
                               << t({"Kartoteka przelewów", "Urząd Skarbowy Gdańsk", "19 197,65"}) << 1;
    // The report takes in four of the five documents, so its income is 22 345,00 and not the 27
    // 345,00 of the whole list. Less the same 3 500,50, the cash at the end is 18 844,50.
    QTest::newRow("rapDOKRK1") << "DOKRK" << "" << QVariantList{1, "1/2024"} << "rapDOKRK1"
                               << t({"Raport kasowy nr 1/2024", "1/2024 - 10/2024", "Za okres od: 01.01.2024 do: 31.01.2024",
                                     "Stan kasy na koniec: 18 844,50",
                                     "22 345,00", "3 500,50", "Zwrot zaliczki"})
                               << 1;
    QTest::newRow("rapDOKRK2") << "DOKRK" << "" << QVariantList{1, "1/2024"} << "rapDOKRK2" << t({"Jan O'Brien"}) << 1;
    QTest::newRow("rapDOKRK3") << "DOKRK" << "" << QVariantList{1, "1/2024"} << "rapDOKRK3" << t({"Biuro Ąę"}) << 1;
    // The running balance after the second document: 10 000,00 received less 2 500,50 paid out is
    // 7 499,50.
    QTest::newRow("rapDOKRK4") << "DOKRK" << "" << QVariantList{1, "1/2024"} << "rapDOKRK4" << t({"Saldo po", "7 499,50"})
                               << 1;
    // The amounts close: 50 000,00 at the start, plus 30 000,00, less 12 500,00, is 67 500,00 at
    // the end.
    QTest::newRow("rapDOKWB1") << "DOKWB" << "" << QVariantList{1, "1"} << "rapDOKWB1"
                               << t({"Wyciąg bankowy nr 1", "Saldo początkowe: 50 000,00", "Saldo końcowe: 67 500,00", "30 000,00",
                                     "12 500,00"})
                               << 1;
    QTest::newRow("rapDOKWB2") << "DOKWB" << "" << QVariantList{1, "1"} << "rapDOKWB2" << t({"Zapłata dostawcy"}) << 1;
    // The cash documents and the forms do not use the helper, as they are not expected to show the
    // page count; here only the company's name is looked for.
    QTest::newRow("rapDOKKP1") << "DOKKP" << "" << QVariantList{1, "KW", "2/2024"} << "rapDOKKP1"
                               << QStringList{"KW", "2/2024", "2 500,50", "Papier do drukarki", "Biuro Ąę",
                                              "Hurtownia „Żuraw” Sp. z o.o."}
                               << 1;
    QTest::newRow("rapDOKKP2") << "DOKKP" << "" << QVariantList{1, "KP", "1/2024"} << "rapDOKKP2"
                               << QStringList{"Oryginał", "Kopia", "10 000,00", "Utarg dzienny"} << 1;
    QTest::newRow("rapDOKKP3") << "DOKKP" << "" << QVariantList{1, "KP", "3/2024"} << "rapDOKKP3"
                               << QStringList{"KP", "12 345,00", "Zwrot zaliczki"} << 1;
    QTest::newRow("rapWIKON2") << "WIKON" << "" << QVariantList{1} << "rapWIKON2"
                               << t({"Wizytówka kontrahenta", "OBRIEN", "Księgowa", "Źrebiec", "Odbiorcy"}) << 1;
    QTest::newRow("rapKOKON1") << "WIKON" << "" << QVariantList{1} << "rapKOKON1"
                               << QStringList{"Jan O'Brien", "80-831", "Gdańsk", "Długa"} << 1;
    // The transfer forms with the default background "(brak)": only the
    // data, the accounts and the amount one character in each box.
    QTest::newRow("rapBAPBKS1") << "BAPBS" << "" << QVariantList{1, "1", 1500000} << "rapBAPBKS1"
                                << QStringList{"Jan O'Brien", "1 5 0 , 0 0", "Zapłata za fakturę 12/2023",
                                               "2 2 2 2 3 3 3 3"}
                                << 1;
    QTest::newRow("rapBAPBKS3") << "BAPBS" << "" << QVariantList{1, "1", 1500000} << "rapBAPBKS3"
                                << QStringList{"Jan O'Brien", "1 5 0 , 0 0"} << 1;
    // The last value is an amount in ten-thousandths: 321000 is 32,10. The blanks between the
    // characters come from printing each one in a box of its own.
    QTest::newRow("rapBAPBKP1") << "BAPBP" << "" << QVariantList{1, "2", 321000} << "rapBAPBKP1"
                                << QStringList{"Urząd Skarbowy Gdańsk", "3 2 , 1 0", "V A T - 7", "2 4 M 0 1"}
                                << 1;
    // 98765 ten-thousandths are 9,8765, and the form has to show it rounded to 9,88 and not cut to
    // 9,87.
    QTest::newRow("rapBAPBKZ1") << "BAPBZ" << "" << QVariantList{1, "3", 98765} << "rapBAPBKZ1"
                                << QStringList{"9 , 8 8", "1 2 3 4 5 6 7 8 9", "2 0 2 4 0 1"} << 1;
}

// Makes one PDF by the same steps as a user's print: prepare the task, find the template, write
// the file. It then reads the text back with an outside tool, so the fonts and the Polish letters
// in the finished file are checked too.
void TstRaporty::pdfKazdegoProjektu()
{
    QFETCH(QString, dok);
    QFETCH(QString, rap);
    QFETCH(QVariantList, par);
    QFETCH(QString, klucz);
    QFETCH(QStringList, teksty);
    QFETCH(int, strony);
    std::vector<QVariant> pary(par.begin(), par.end());
    ZadanieWydruku z = ZadaniePrzygotuj(dok, rap, QStringLiteral("Wydruk - test"), pary);
    // A task can open on the templates of the document while the row wants one of the list, or the
    // other way round. Switching the set to "Raport" offers the other group, and the next check
    // fails the row if the key is in neither.
    if (!z.szablon(klucz))
        ZadanieUstawSzablony(z, QStringLiteral("Raport"));
    QVERIFY2(z.szablon(klucz), qPrintable(klucz));
    OpcjeRaportu o;
    o.listy = raportytest::listy;
    const QString plik = m_env->path(klucz + QStringLiteral(".pdf"));
    // When the PDF cannot be made, the reason went to a message box, so the collected messages
    // serve as the failure text.
    QVERIFY2(RaportDoPdf(m_env->db(), z, klucz, plik, o), qPrintable(m_komunikaty.join(QLatin1Char('\n'))));
    const QString tekst = raportytest::pdfTekst(plik);
    // The tool spreads columns with runs of blanks and breaks lines. A text is accepted if it is
    // found in the raw output or in the one with blanks folded to one, which lets a phrase match
    // across a break.
    const QString proste = tekst.simplified();
    for (const QString &t : teksty)
        QVERIFY2(tekst.contains(t) || proste.contains(t), qPrintable(klucz + QStringLiteral(": no \"") + t + QStringLiteral("\" in\n") + tekst));
    QCOMPARE(raportytest::pdfStrony(plik), strony);
    // A help for looking at the results: with the variable set to a directory, the first page of
    // each PDF is also written there as a PNG at 60 dpi. The outcome of the test does not depend
    // on it.
    if (qEnvironmentVariableIsSet("PELIKOR_SHOTS")) {
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                       QStringLiteral("1"), plik,
                                                       qEnvironmentVariable("PELIKOR_SHOTS") + QLatin1Char('/') + klucz});
    }
}

// A daily statement prints its one date alone; a statement for a period
// prints the period's end after "do:".
void TstRaporty::wyciagDziennyIZaOkres()
{
    // The lambda prints the same statement and cuts out the piece between the registration date
    // and the opening balance. Looking for "do:" in the whole page could hit some other text. A
    // failed print gives an empty string, and a missing first label gives the whole page, so the
    // checks have something to show.
    OpcjeRaportu o;
    o.listy = raportytest::listy;
    auto naglowek = [&](const QString &plik) {
        ZadanieWydruku z = ZadaniePrzygotuj(QStringLiteral("DOKWB"), {}, QStringLiteral("x"), {1, QStringLiteral("1")});
        if (!RaportDoPdf(m_env->db(), z, QStringLiteral("rapDOKWB1"), m_env->path(plik), o))
            return QString();
        const QString t = raportytest::pdfTekst(m_env->path(plik)).simplified();
        const qsizetype od = t.indexOf(QStringLiteral("Data rejestracji:"));
        return od < 0 ? t : t.mid(od, t.indexOf(QStringLiteral("Saldo początkowe:")) - od);
    };
    const QString dzienny = naglowek(QStringLiteral("dzienny.pdf"));
    QVERIFY2(dzienny.contains(QStringLiteral("Data wyciągu: 10.01.2024")), qPrintable(dzienny));
    // No "do:" may appear when the statement has a single date: an end label with nothing after it
    // would look like a missing value.
    QVERIFY2(!dzienny.contains(QStringLiteral("do:")), qPrintable(dzienny));

    // The same statement is turned into one for January and printed again, so the only difference
    // between the two headers is the dates.
    m_env->db().execute(QStringLiteral("UPDATE badok SET Datawyc = '2024-01-01', Datado = '2024-01-31' "
                                       "WHERE Indrba = 1 AND Numer = '1'"));
    const QString zaOkres = naglowek(QStringLiteral("okres.pdf"));
    QVERIFY2(zaOkres.contains(QStringLiteral("01.01.2024 do: 31.01.2024")), qPrintable(zaOkres));
}

// The company logo is printed beside the header lines; without it, or
// with "no logo", the report has no picture.
// A company name too long for the header box is narrowed on the A4 and on
// the A5 cash document alike: the whole name prints on both.
void TstRaporty::dlugaNazwaFirmy()
{
    const QString nazwa = QStringLiteral("Przedsiębiorstwo Handlowe „Bursztyn” Sp. z o.o.");
    // The name is changed in the database before the prints are prepared, as the header lines are
    // read from there.
    m_env->db().execute(QStringLiteral("UPDATE dbfir SET Naglowek1 = ?"), {nazwa});
    OpcjeRaportu o;
    o.listy = raportytest::listy;
    for (const char *klucz : {"rapDOKKP1", "rapDOKKP3"}) {
        ZadanieWydruku z = ZadaniePrzygotuj(QStringLiteral("DOKKP"), {}, QStringLiteral("x"),
                                            {1, QStringLiteral("KP"), QStringLiteral("1/2024")});
        const QString plik = m_env->path(QString::fromLatin1(klucz) + QStringLiteral(".pdf"));
        QVERIFY(RaportDoPdf(m_env->db(), z, QString::fromLatin1(klucz), plik, o));
        // Folding the blanks lets the name match even if it is broken over two lines: what is
        // checked is that no part of it is cut off, not that it stands on one line.
        const QString tekst = raportytest::pdfTekst(plik).simplified();
        QVERIFY2(tekst.contains(nazwa), qPrintable(QString::fromLatin1(klucz) + QStringLiteral(": ") + tekst));
    }
}

// The number of pictures in a PDF file.
static int obrazyPdf(const QString &plik)
{
    // The tool's list opens with two lines of headings, hence the 2 taken off. If the tool does
    // not run, the output is empty and the result is -2, which equals no expected count, so the
    // test fails and does not pass by accident.
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), plik});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() - 2;
}

void TstRaporty::logoNaWydruku()
{
    // A plain picture is made in memory and stored as the company's logo. LogoFirmy then has to
    // return it, which separates a fault in storing or decoding from one in printing.
    QImage logo(300, 150, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 30));
    QByteArray png;
    QBuffer bufor(&png);
    bufor.open(QIODevice::WriteOnly);
    logo.save(&bufor, "PNG");
    core::LogoZapisz(m_env->db(), png);
    QVERIFY(!LogoFirmy(m_env->db()).isNull());
    const auto obrazy = obrazyPdf;
    OpcjeRaportu o;
    o.listy = raportytest::listy;
    ZadanieWydruku z = ZadaniePrzygotuj(QStringLiteral("DOKRK"), {}, QStringLiteral("x"), {1, QStringLiteral("1/2024")});
    QVERIFY(RaportDoPdf(m_env->db(), z, QStringLiteral("rapDOKRK1"), m_env->path("logo.pdf"), o));
    QCOMPARE(obrazy(m_env->path("logo.pdf")), 1);
    // The option belongs to one print and leaves the stored logo alone. It is switched back below,
    // where the two-part document must hold two pictures: one for each half.
    o.bezLogo = true;
    QVERIFY(RaportDoPdf(m_env->db(), z, QStringLiteral("rapDOKRK1"), m_env->path("bez.pdf"), o));
    QCOMPARE(obrazy(m_env->path("bez.pdf")), 0);
    // Both halves of the two-part cash document carry it.
    o.bezLogo = false;
    z = ZadaniePrzygotuj(QStringLiteral("DOKKP"), {}, QStringLiteral("x"), {1, QStringLiteral("KP"), QStringLiteral("1/2024")});
    QVERIFY(RaportDoPdf(m_env->db(), z, QStringLiteral("rapDOKKP2"), m_env->path("kp.pdf"), o));
    QCOMPARE(obrazy(m_env->path("kp.pdf")), 2);
    if (qEnvironmentVariableIsSet("PELIKOR_SHOTS"))
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                       m_env->path("logo.pdf"),
                                                       qEnvironmentVariable("PELIKOR_SHOTS") + QStringLiteral("/logo")});
}

namespace {

// One flat colour makes the logo easy to find again on a drawn page. logoNadTlemRamki and
// dokumentKasowyBezNaglowka count pixels of exactly this red, so the colour must be the same in
// all three places.
QByteArray czerwonyPng()
{
    QImage logo(300, 150, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 30));
    QByteArray png;
    QBuffer bufor(&png);
    bufor.open(QIODevice::WriteOnly);
    logo.save(&bufor, "PNG");
    return png;
}

// Gives an empty array when the file cannot be opened. The caller has to check for that, or the
// test would run with no logo at all.
QByteArray plikWmf(const char *nazwa)
{
    QFile f(QStringLiteral(PELIKOR_FIXTURES_DIR "/wmf/") + QString::fromLatin1(nazwa));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The pixels of the page within 40 of `c` in every channel.
qint64 piksele(const QImage &strona, const QColor &c)
{
    // The conversion makes each pixel one 32-bit QRgb, which the cast below relies on. Each
    // comparison is true or false and adds 1 or 0 to the count.
    const QImage rgb = strona.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *l = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            n += std::abs(qRed(l[x]) - c.red()) <= 40 && std::abs(qGreen(l[x]) - c.green()) <= 40
                 && std::abs(qBlue(l[x]) - c.blue()) <= 40;
    }
    return n;
}

} // namespace

// The logo lies on the header frame's fill: under the user's style with the
// fill at its default (white) as under the standard style, on a list, a
// statement and a cash document; a Windows metafile logo prints alike.
void TstRaporty::logoNadTlemRamki()
{
    // Runs 16 prints: two styles, two picture formats and four documents. The logo's own colour is
    // counted on the drawn page, since an object that is present but covered by the frame's fill
    // would look right in every property.
    const QByteArray png = czerwonyPng();
    const QByteArray wmf = plikWmf("wieloboki.wmf");
    QVERIFY(!wmf.isEmpty());
    const QColor czerwony(200, 30, 30), niebieski(30, 30, 200);
    struct Wydruk {
        const char *nazwa, *dok, *rap;
        std::vector<QVariant> par;
        const char *klucz;
        int logo;   // how many logos the page carries
    };
    const Wydruk wydruki[] = {
        {"lista", "DOKKP", "KADOK", {}, "rapKADOK1", 1},
        {"wyciąg", "DOKWB", "", {1, "1"}, "rapDOKWB1", 1},
        {"KP", "DOKKP", "", {1, "KP", "1/2024"}, "rapDOKKP1", 1},
        {"KP w dwóch egzemplarzach", "DOKKP", "", {1, "KP", "1/2024"}, "rapDOKKP2", 2},
    };
    for (const QString &styl : {QStringLiteral("0"), QStringLiteral("1")})
        for (const bool metaplik : {false, true})
            for (const Wydruk &d : wydruki) {
                const QString przypadek = QStringLiteral("%1, styl %2, %3")
                                              .arg(QString::fromUtf8(d.nazwa), styl == u"0" ? QStringLiteral("użytkownika")
                                                                                            : QStringLiteral("standardowy"),
                                                   metaplik ? QStringLiteral("WMF") : QStringLiteral("PNG"));
                // The logo and the style are stored once for each pair of style and format, at the
                // first document, and the other three use them. The order of the table does not
                // matter, but its first entry must not be skipped.
                if (&d == &wydruki[0]) {
                    core::LogoZapisz(m_env->db(), metaplik ? wmf : png);
                    RapStylRekord st;
                    RepStyleRead(m_env->db(), st);
                    st.RapStandard = styl;
                    QCOMPARE(st.RapRamKolTla, 16777215);   // the frame's fill at its default, white
                    RepStyleSave(m_env->db(), st);
                    // The style kept in memory is dropped after the save, so that the next report
                    // reads the one just stored.
                    RapStylZapomnij();
                }
                ZadanieWydruku z = ZadaniePrzygotuj(QString::fromLatin1(d.dok), QString::fromLatin1(d.rap),
                                                    QStringLiteral("x"), d.par);
                const QString klucz = QString::fromLatin1(d.klucz);
                if (!z.szablon(klucz))
                    ZadanieUstawSzablony(z, QStringLiteral("Raport"));
                QVERIFY2(z.szablon(klucz), qPrintable(przypadek));
                OpcjeRaportu o;
                o.listy = raportytest::listy;
                // The report itself is made and not a file, so its objects can be asked for their
                // state and its page drawn as an image.
                const RaportWynik w = RaportUtworz(m_env->db(), z, klucz, o);
                QVERIFY2(w.raport, qPrintable(przypadek + QStringLiteral(": ") + w.komunikat));
                QCOMPARE(RapStyl().RapStandard, styl);
                const platform::report::ReportObject *ramka = w.raport->object(QStringLiteral("boxNaglowek"));
                QVERIFY2(ramka && !ramka->suppress, qPrintable(przypadek));
                // Under the user's style the frame has a fill even when it is white, and under the
                // standard one it has none. The first case is the one that could hide a logo drawn
                // before the frame.
                QCOMPARE(ramka->fillColor.isValid(), styl == u"0");
                // The logo box is about 1600 × 840 twips: some 5 000 pixels
                // at 96 dpi, a third of the metafile blue.
                const QImage strona = w.raport->pageImage(0, 96);
                if (qEnvironmentVariableIsSet("PELIKOR_SHOTS"))
                    strona.save(qEnvironmentVariable("PELIKOR_SHOTS") + QStringLiteral("/logo ") + przypadek
                                + QStringLiteral(".png"));
                const qint64 n = piksele(strona, metaplik ? niebieski : czerwony);
                // The limit of 1000 pixels for each logo is far below what a visible one gives,
                // for the metafile's third too, and far above stray pixels of a like colour. A
                // document in two copies must show twice as many.
                QVERIFY2(n > 1000 * d.logo, qPrintable(przypadek + QStringLiteral(": %1 pixels of the logo").arg(n)));
            }
}

// A cash document carries the company header in each of its halves: with
// all three header lines empty neither half prints the frame, the logo or
// the lines; with one line the header prints whole.
void TstRaporty::dokumentKasowyBezNaglowka_data()
{
    QTest::addColumn<QString>("klucz");
    QTest::addColumn<QStringList>("naglowek");
    QTest::addColumn<bool>("widac");
    // Null strings end up as NULL in the database, while the next row stores empty texts. Both
    // have to count as "no header".
    const QStringList nulle{QString(), QString(), QString()};
    QTest::newRow("rapDOKKP2, bez linii") << "rapDOKKP2" << nulle << false;
    QTest::newRow("rapDOKKP3, puste teksty") << "rapDOKKP3" << QStringList{"", "", ""} << false;
    QTest::newRow("rapDOKKP2, tylko druga linia") << "rapDOKKP2" << QStringList{QString(), "ul. Długa 12", QString()}
                                                  << true;
}

void TstRaporty::dokumentKasowyBezNaglowka()
{
    QFETCH(QString, klucz);
    QFETCH(QStringList, naglowek);
    QFETCH(bool, widac);
    core::LogoZapisz(m_env->db(), czerwonyPng());
    // Keeps the two kinds of empty apart: a null string becomes a variant without a value, bound
    // as NULL, and "" stays a text of no length.
    auto wartosc = [](const QString &t) { return t.isNull() ? QVariant() : QVariant(t); };
    m_env->db().execute(QStringLiteral("UPDATE dbfir SET Naglowek1 = ?, Naglowek2 = ?, Naglowek3 = ?"),
                        {wartosc(naglowek[0]), wartosc(naglowek[1]), wartosc(naglowek[2])});
    ZadanieWydruku z = ZadaniePrzygotuj(QStringLiteral("DOKKP"), {}, QStringLiteral("x"),
                                        {1, QStringLiteral("KP"), QStringLiteral("1/2024")});
    OpcjeRaportu o;
    o.listy = raportytest::listy;
    const RaportWynik w = RaportUtworz(m_env->db(), z, klucz, o);
    QVERIFY2(w.raport, qPrintable(w.komunikat));
    const bool dwie = klucz == QLatin1String("rapDOKKP2");
    // The second half has its own frame, logo and lines, with the "2" at the end of the first two
    // names and after the prefix in the others. They are added only for the design that has two
    // halves, as the check below demands that each name exists.
    QStringList nazwy{"boxNaglowek", "picLogo", "nagRap1", "nagRap2", "nagRap3"};
    if (dwie)
        nazwy << "boxNaglowek2" << "picLogo2" << "nagRap21" << "nagRap22" << "nagRap23";
    for (const QString &n : nazwy) {
        const platform::report::ReportObject *obj = w.raport->object(n);
        QVERIFY2(obj, qPrintable(n));
        // The header goes or stays as a whole: with one line filled, the empty lines are not
        // suppressed either.
        QVERIFY2(obj->suppress == !widac, qPrintable(n));
    }
    // The properties could be right and the logo still be drawn, so the page is looked at as well:
    // not one red pixel without the header, and over 1000 for each half with it.
    const qint64 logo = piksele(w.raport->pageImage(0, 96), QColor(200, 30, 30));
    QVERIFY2(widac ? logo > 1000 * (dwie ? 2 : 1) : logo == 0, qPrintable(QString::number(logo)));
    // The document itself prints: its title box and number.
    for (const char *n : {"boxTytul", "txtNumer"})
        QVERIFY2(!w.raport->object(QString::fromLatin1(n))->suppress, n);
}

// What the user sees when a report cannot be made.
void TstRaporty::komunikaty()
{
    OpcjeRaportu o;
    o.listy = raportytest::listy;
    // No report has the number 9/2024, so the query runs and finds nothing, which is a different
    // failure from the one below, where the template has no query at all.
    ZadanieWydruku z = ZadaniePrzygotuj(QStringLiteral("DOKRK"), {}, QStringLiteral("x"), {1, QStringLiteral("9/2024")});
    QVERIFY(!RaportDoPdf(m_env->db(), z, QStringLiteral("rapDOKRK1"), m_env->path("a.pdf"), o));
    QCOMPARE(m_komunikaty.value(0), QStringLiteral("Błąd tworzenia raportu: Brak danych  - nie można utworzyć raportu."));
    z = ZadaniePrzygotuj(QStringLiteral("DOKWE"), {}, QStringLiteral("x"), {});
    QVERIFY(!RaportDoPdf(m_env->db(), z, QStringLiteral("rapDOKWE"), m_env->path("b.pdf"), o));
    // The second message follows the first in the list. value() gives an empty text when there is
    // none, so a missing message fails the comparison and does not end the program.
    QVERIFY(m_komunikaty.value(1).endsWith(QStringLiteral("Nieokreślona komenda SQL raportu dla szablonu: rapDOKWE")));
    QVERIFY(!QFile::exists(m_env->path("b.pdf")));
    // The first print of a template adds its identifier (empty).
    QVERIFY(m_env->db().scalar(QStringLiteral("SELECT count(*) FROM dbpar WHERE Indpar = 'rapDOKRK1'")).toInt() == 0);
    // The failed print above left no identifier behind. One is now stored by hand for template 3,
    // and must be printed as it is; template 1 has none, and its first successful print must add
    // exactly one row.
    z = ZadaniePrzygotuj(QStringLiteral("DOKRK"), {}, QStringLiteral("x"), {1, QStringLiteral("1/2024")});
    m_env->db().execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES ('rapDOKRK3', 'RK/3')"));
    QVERIFY(RaportDoPdf(m_env->db(), z, QStringLiteral("rapDOKRK3"), m_env->path("c.pdf"), o));
    QVERIFY(raportytest::pdfTekst(m_env->path("c.pdf")).contains(QLatin1String("RK/3")));
    QVERIFY(RaportDoPdf(m_env->db(), z, QStringLiteral("rapDOKRK1"), m_env->path("d.pdf"), o));
    QCOMPARE(m_env->db().scalar(QStringLiteral("SELECT count(*) FROM dbpar WHERE Indpar = 'rapDOKRK1'")).toInt(), 1);
}

// The entry checks the print right once and fails closed; with the right
// it hands the prepared print to the dialog.
void TstRaporty::uprawnienie()
{
    // The dialog is replaced by a function that keeps the task it is handed. An empty variable
    // afterwards means that the print was stopped before the dialog.
    std::optional<ZadanieWydruku> dostal;
    ReportPrintDialogSet([&](QWidget *, ZadanieWydruku z, bool) { dostal = std::move(z); });
    m_zalogowany->poziom(QStringLiteral("P"));
    ReportPrint(nullptr, QStringLiteral("DOKKP"), QStringLiteral("KADOK"), QStringLiteral("Wydruk - Dokumenty kasowe"));
    QVERIFY(!dostal);
    // The refusal is shown once for one attempt. The second attempt, with an empty level, must be
    // stopped too: having no level is not the same as having every right.
    QCOMPARE(m_komunikaty.size(), 1);
    m_zalogowany->poziom(QString());
    ReportPrint(nullptr, QStringLiteral("DOKKP"), QStringLiteral("KADOK"), QStringLiteral("Wydruk - Dokumenty kasowe"));
    QVERIFY(!dostal);
    m_zalogowany->poziom(QStringLiteral("E+W"));
    // Remembered "Kartoteka" under a caption without "Raport " opens on the list kind.
    core::RepReportKeySave(QStringLiteral("Wydruk - Dokumenty kasowe"), QStringLiteral("Opcja"), QStringLiteral("Kartoteka"));
    ReportPrint(nullptr, QStringLiteral("DOKKP"), QStringLiteral("KADOK"), QStringLiteral("Wydruk - Dokumenty kasowe"),
                {1, QStringLiteral("KP")});
    QVERIFY(dostal);
    // The remembered option chooses the list's kind, KADOK, although the print was called with
    // DOKKP as its document.
    QCOMPARE(dostal->masSzab, QStringLiteral("KADOK"));
    // par() counts from 1, so 2 is the document kind. The third value was not given, and maPar
    // tells that apart from a value that is empty.
    QCOMPARE(dostal->par(2).toString(), QStringLiteral("KP"));
    QVERIFY(!dostal->maPar(3));
    QVERIFY(!dostal->parRap[7].has_value());
    // … but is ignored under a caption with "Raport ".
    core::RepReportKeySave(QStringLiteral("Wydruk - Raport kasowy nr 1"), QStringLiteral("Opcja"), QStringLiteral("Kartoteka"));
    // A second print replaces the task kept from the first. The caption contains "Raport ", so the
    // option stored for it is not used and the document's kind, DOKRK, stays.
    ReportPrint(nullptr, QStringLiteral("DOKRK"), QStringLiteral("KARAP"), QStringLiteral("Wydruk - Raport kasowy nr 1"));
    QCOMPARE(dostal->masSzab, QStringLiteral("DOKRK"));
}

// A stored logo that makes the picture library loop: the printout goes
// without it and says why once; the next printouts take the refusal from
// memory without a word, and a good logo is drawn once for all printouts.
void TstRaporty::logoWrogie()
{
    // The first of the fixture's pictures is stored as bytes, just as a logo from the "Dane firmy"
    // window would be; nothing is decoded until a print asks for it.
    const QByteArray petla = fixture::wrogieObrazy().constFirst().bajty;
    core::LogoZapisz(m_env->db(), petla);
    const auto obrazy = obrazyPdf;
    OpcjeRaportu o;
    o.listy = raportytest::listy;
    ZadanieWydruku z = ZadaniePrzygotuj(QStringLiteral("DOKRK"), {}, QStringLiteral("x"), {1, QStringLiteral("1/2024")});
    // Two prints of the same report: both have to succeed without a picture, and the number of
    // messages stays at one after the second. Printing must not depend on the logo.
    for (const char *plik : {"pierwszy.pdf", "drugi.pdf"}) {
        QVERIFY(RaportDoPdf(m_env->db(), z, QStringLiteral("rapDOKRK1"), m_env->path(plik), o));
        QCOMPARE(obrazy(m_env->path(plik)), 0);
        QCOMPARE(m_komunikaty.size(), 1);   // said at the first printout only
    }
    // The picture loops until the helper's processor time is up, or makes
    // the library fail (or, on a machine too busy to give the helper that
    // time, it is stopped by the clock).
    const QString tytul = core::ProgramTytul() + QStringLiteral(": ");
    QVERIFY2(m_komunikaty.constFirst() == tytul + LogoBezObrazu(platform::Odmowa::ZaDuzoPracy)
                 || m_komunikaty.constFirst() == tytul + LogoBezObrazu(platform::Odmowa::NieObraz)
                 || m_komunikaty.constFirst() == tytul + LogoBezObrazu(platform::Odmowa::ZaDlugo),
             qPrintable(m_komunikaty.constFirst()));
    // A logo that asks more work than a logo may is one to remove.
    QCOMPARE(LogoBezObrazu(platform::Odmowa::ZaDuzoPracy),
             QStringLiteral("Wydruk będzie bez logo firmy: logo zapisane w bazie jest zbyt złożone (jego rysowanie "
                            "przerwano po %1 s pracy procesora). Usuń je albo wczytaj inne w oknie \"Dane firmy\" "
                            "(menu Baza).")
                 .arg(platform::kCzasProcesoraS));
    // A logo not drawn in time is not one to remove: the next printout
    // draws it again.
    QCOMPARE(LogoBezObrazu(platform::Odmowa::ZaDlugo),
             QStringLiteral("Wydruk będzie bez logo firmy: logo nie zostało narysowane w wyznaczonym czasie. "
                            "Następny wydruk spróbuje narysować je ponownie."));
    // The two other refusals are about the picture and are remembered. Running out of time is
    // about the machine at that moment, so it must not be kept, and the expected answer below is
    // turned round for that case.
    const bool zaDlugo = m_komunikaty.constFirst().endsWith(LogoBezObrazu(platform::Odmowa::ZaDlugo));
    bool zPamieci = false;
    // Asks for the same bytes under the same database path, and the flag tells whether the answer
    // came from memory. The result itself is of no interest here.
    platform::NarysujZapamietany(m_env->db().path(), petla, &zPamieci);
    QCOMPARE(zPamieci, !zaDlugo);

    // A good logo in its place is drawn at the next printout and kept.
    core::LogoZapisz(m_env->db(), czerwonyPng());
    QVERIFY(RaportDoPdf(m_env->db(), z, QStringLiteral("rapDOKRK1"), m_env->path("dobre.pdf"), o));
    QCOMPARE(obrazy(m_env->path("dobre.pdf")), 1);
    // The count is still one: a logo that can be drawn adds no message, and the earlier refusal
    // does not stick to the new picture, which is told apart by its bytes.
    QCOMPARE(m_komunikaty.size(), 1);
    // The picture is built anew, with the same content in another array, and is still found in
    // memory: the content counts, not the object that holds it.
    platform::NarysujZapamietany(m_env->db().path(), czerwonyPng(), &zPamieci);
    QVERIFY(zPamieci);
}

// A stored logo longer than a logo may be is not read: the printout warns
// once, naming its size, and prints without it.
void TstRaporty::logoZaDuze()
{
    core::LogoZapisz(m_env->db(), czerwonyPng());
    // 30 shifted by 20 bits is 31 457 280 bytes, the 30 MB of the message. zeroblob makes the
    // database create them, so no such array has to be built here, and the zeros need not be a
    // picture because the length alone decides.
    m_env->db().execute(QStringLiteral("UPDATE dbfir SET Logo = zeroblob(?)"), {qint64(30) << 20});
    OpcjeRaportu o;
    o.listy = raportytest::listy;
    ZadanieWydruku z = ZadaniePrzygotuj(QStringLiteral("DOKRK"), {}, QStringLiteral("x"), {1, QStringLiteral("1/2024")});
    for (const char *plik : {"duze1.pdf", "duze2.pdf"}) {
        QVERIFY(RaportDoPdf(m_env->db(), z, QStringLiteral("rapDOKRK1"), m_env->path(plik), o));
        QCOMPARE(obrazyPdf(m_env->path(plik)), 0);
    }
    // The whole list is compared, which checks the text and also that the second print added
    // nothing to it.
    QCOMPARE(m_komunikaty, QStringList{core::ProgramTytul() + QStringLiteral(": Wydruk będzie bez logo firmy: logo "
                                                                              "zapisane w bazie jest za duże (30 MB, "
                                                                              "najwyżej 20 MB). Usuń je albo wczytaj "
                                                                              "inne w oknie \"Dane firmy\" (menu Baza).")});
    m_env->db().execute(QStringLiteral("UPDATE dbfir SET Logo = NULL"));
}

// The macro supplies main with an application object and runs the slots. The class is declared in
// a .cpp, so the code that Qt's moc makes for it is included at the end, after the class is
// complete.
QTEST_MAIN(TstRaporty)
#include "tst_raporty.moc"
