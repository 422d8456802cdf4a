// The per-template formatting: the cash document (KP and KW, both halves of
// the two-part sheet), the transfer forms (shifts, gap, fonts, issue date,
// the amount in the form's boxes, backgrounds and captions, an account whose
// check digits are wrong), the envelope (sizes, feed, direction, sender),
// the cash report summary; PDFs read back with pdftotext.

#include "raportytest.h"

#include "core/logowanie.h"
#include "core/programcontext.h"
#include "core/rozmowa.h"
#include "fixtures/zalogowany.h"
#include "reports/formatowanie.h"
#include "reports/projekty.h"
#include "reports/wydruk.h"

#include <QPrinter>
#include <QtTest>
#include <optional>

using namespace reports;
using namespace platform::report;

// Checks the per-template report formatting at three depths: on the report object that formatting
// leaves behind, on RepFormat called directly, and on the text read back from a written PDF. A
// test builds a print task with zadanie, changes its numbered parameters with ustaw, and gets a
// report from raport or its page text from pdf. All tests work on the database that init makes
// afresh, so one test may update rows or drop a table without touching the next. Message boxes are
// answered by a presenter that stores their texts in m_komunikaty and returns m_odpowiedz.
class TstFormatowanie : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dokumentKasowy();
    void numerRaportuPozycja();
    void przelewMarginesyIOdstep();
    void przelewCzcionkaDataKwota();
    void przelewPodkladyIKratki();
    void przelewZusPlatnik();
    void przelewZlyRachunek();
    void koperta_data();
    void koperta();
    void kopertaNadawca();
    void zestawienie();
    void zestawienieBlad();
    void wizytowkaPodstawowa();
    void rejestrIWystawca_data();
    void rejestrIWystawca();

private:
    // The tests fill either dok or rap and leave the other empty. The values in par go by
    // position, counted from 1 in the comments below: ParRap6 is the sixth element. They are
    // separate from the numbered print parameters that ustaw changes.
    ZadanieWydruku zadanie(const QString &dok, const QString &rap, std::vector<QVariant> par);
    RaportWynik raport(const ZadanieWydruku &z, const QString &klucz, const QString &opcja = QStringLiteral("Drukuj"));
    QString pdf(const ZadanieWydruku &z, const QString &klucz, const QString &plik);
    // Sets both the value and the text shown for it. Leaving out tekst clears the text that was
    // there, so pass both where the printed page shows the parameter, as with a register's name.
    void ustaw(ZadanieWydruku &z, int n, const QVariant &wartosc, const QString &tekst = {});
    std::optional<fixture::Zalogowany> m_zalogowany;   // the level and the registers, put back after each test
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<raportytest::KontekstRaportu> m_kontekst;
    QStringList m_komunikaty;
    // The answer given to any question the code asks. It is No at the start of each test, so a
    // form that needs a confirmation is refused unless the test switches it to Yes.
    core::MessageBox::StandardButton m_odpowiedz = core::MessageBox::No;
};

void TstFormatowanie::init()
{
    // Comes before the level and the core registers are set below, because this object is what
    // gives back their former state when cleanup resets it.
    m_zalogowany.emplace();
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
    raportytest::wypelnij(m_env->db());
    // Two issuers for the lookups: KS has both names, AD has a NULL first name. The code XX, used
    // further down, is left out on purpose of this list and must stay unknown.
    m_env->db().execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin, haslo) VALUES "
                                       "('KS', 'Nowak', 'Anna', 1, 0, ''), ('AD', 'Administrator', NULL, 1, 1, '')"));
    m_zalogowany->poziom(QStringLiteral("E+W"));
    // dokumentKasowy expects this name and currency on the printed sheet, and rejestrIWystawca
    // replaces the names with its own, so a change here has to be carried into the expected texts.
    core::RejestrKasaId = 1;
    core::RejestrKasaNazwa = QStringLiteral("Kasa główna");
    core::RejestrKasaWaluta = QStringLiteral("PLN");
    core::RejestrBankId = 1;
    core::RejestrPbkId = 1;
    RapStylZapomnij();
    m_kontekst = std::make_unique<raportytest::KontekstRaportu>(m_env->db());
    m_komunikaty.clear();
    m_odpowiedz = core::MessageBox::No;
    // Replaces the message box for the length of a test: the text is recorded and the prepared
    // answer returned at once, so no dialog waits for a click. The lambda holds this, which is why
    // cleanup takes it out again.
    core::KomunikatPresenterSet([this](core::MessageBox::Icon, const QString &, const QString &text,
                                       core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        m_komunikaty << text;
        return m_odpowiedz;
    });
}

void TstFormatowanie::cleanup()
{
    // The presenter goes first, as it writes into this object. The report context was built on the
    // database of m_env, so it has to be dropped before m_env is.
    core::KomunikatPresenterSet({});
    m_kontekst.reset();
    m_zalogowany.reset();
    m_env.reset();
}

ZadanieWydruku TstFormatowanie::zadanie(const QString &dok, const QString &rap, std::vector<QVariant> par)
{
    ZadanieWydruku z = ZadaniePrzygotuj(dok, rap, QStringLiteral("Wydruk - test"), par);
    return z;
}

void TstFormatowanie::ustaw(ZadanieWydruku &z, int n, const QVariant &wartosc, const QString &tekst)
{
    ParametrRaportu *p = z.parametry.nr(n);
    // QVERIFY by default returns only from the function it stands in. With a number the task does
    // not have, the test is marked as failed here, but its caller runs on with the parameter
    // unset.
    QVERIFY(p);
    p->wartosc = wartosc;
    p->tekst = tekst;
}

RaportWynik TstFormatowanie::raport(const ZadanieWydruku &z, const QString &klucz, const QString &opcja)
{
    OpcjeRaportu o;
    o.opcja = opcja;
    // Reports are created through RaportUtworz with the list data of the test helpers, so a test
    // sees the report after all its steps, style included. Tests that need formatting alone call
    // RepFormat themselves.
    o.listy = raportytest::listy;
    return RaportUtworz(m_env->db(), z, klucz, o);
}

QString TstFormatowanie::pdf(const ZadanieWydruku &z, const QString &klucz, const QString &plik)
{
    RaportWynik w = raport(z, klucz);
    // A refused report comes back as a text holding its message, so a failed check shows the
    // reason. Such a text also satisfies any check that something is absent; a negative check
    // therefore needs a positive one on the same text.
    if (!w.raport)
        return QStringLiteral("<brak raportu: %1>").arg(w.komunikat);
    const QString sciezka = m_env->path(plik);
    w.raport->writePdf(sciezka);
    // simplified() turns each run of spaces and line breaks into one space. Expected texts for a
    // PDF are written with single spaces, even where the report object itself holds double ones.
    return raportytest::pdfTekst(sciezka).simplified();
}

// KP and KW: title, label, the amount in words of the kind's amount, the
// issuer, the currency, the place in the cash report; the two-part sheet
// fills both halves alike.
void TstFormatowanie::dokumentKasowy()
{
    // Amounts are whole numbers of ten-thousandths: 123450000 / 10000 = 12345.00, which is the
    // amount spelled out below. The last value is the issuer's code, printed as the person's name.
    ZadanieWydruku kp = zadanie(QStringLiteral("DOKKP"), {}, {1, QStringLiteral("KP"), QStringLiteral("3/2024"),
                                                              QDate(2024, 1, 15), 123450000, 123450000,
                                                              QStringLiteral("KS")});
    RaportWynik w = raport(kp, QStringLiteral("rapDOKKP2"));
    QVERIFY(w.raport);
    Report &r = *w.raport;
    // The second half of the sheet uses the same object names with 2 at the end, so one loop
    // checks tytDokument and then tytDokument2, and so on. A renamed object in one half would make
    // object() find nothing here.
    for (const char *s : {"", "2"}) {
        auto t = [&](const char *n) { return r.object(QString::fromLatin1(n) + QString::fromLatin1(s))->text; };
        QCOMPARE(t("tytDokument"), QStringLiteral("Dowód wpłaty"));
        QCOMPARE(t("kolNabywca"), QStringLiteral("Od kogo:"));
        // The words are joined with two spaces in the object's text. The same amount is looked for
        // with single spaces in the PDF text below, because pdf() collapses them.
        QCOMPARE(t("txtSlownie"), QStringLiteral("dwanaście  tysięcy  trzysta  czterdzieści  pięć 0/100 PLN"));
        QCOMPARE(t("rapWystawil"), QStringLiteral("Anna Nowak"));
        QCOMPARE(t("ptyWaluta"), QStringLiteral("PLN"));
        QCOMPARE(t("ptyRejestr"), QStringLiteral("Kasa główna"));
        QCOMPARE(t("txtNumrap"), QStringLiteral("Nr raportu:  1/2024 poz.3"));
    }
    // The header lines follow the same suffix idea but with the 2 before the index: nagRap21 is
    // the second copy of nagRap1, nagRap22 of nagRap2.
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(r.object(QStringLiteral("nagRap2%1").arg(i))->text, r.object(QStringLiteral("nagRap%1").arg(i))->text);
    QCOMPARE(r.object(QStringLiteral("nagRap21"))->text, QStringLiteral("Hurtownia „Żuraw” Sp. z o.o."));
    const QString tekst = pdf(kp, QStringLiteral("rapDOKKP2"), QStringLiteral("kp2.pdf"));
    // The counts are exact: 1 would mean an empty half, 3 a text printed twice within a half. Only
    // the words that tell the halves apart, the original and the copy, are checked for mere
    // presence.
    QCOMPARE(tekst.count(QStringLiteral("Dowód wpłaty")), 2);
    QCOMPARE(tekst.count(QStringLiteral("dwanaście tysięcy trzysta czterdzieści pięć 0/100 PLN")), 2);
    QCOMPARE(tekst.count(QStringLiteral("Hurtownia „Żuraw” Sp. z o.o.")), 2);
    QVERIFY(tekst.contains(QStringLiteral("Oryginał")) && tekst.contains(QStringLiteral("Kopia")));
    for (const char *podpis : {"Wystawił", "Sprawdził", "Zatwierdził", "Kasjer", "Wpłacił(a):"})
        QCOMPARE(tekst.count(QString::fromUtf8(podpis)), 2);
    // The one-part document fills only its half.
    RaportWynik jeden = raport(kp, QStringLiteral("rapDOKKP1"));
    // A missing object is reported as null by object(), which shows that this layout has no second
    // half at all, rather than a hidden one.
    QVERIFY(!jeden.raport->object(QStringLiteral("tytDokument2")));
    QCOMPARE(jeden.raport->object(QStringLiteral("tytDokument"))->text, QStringLiteral("Dowód wpłaty"));

    // A payout: the words of ParRap6, even without ParRap5; an unknown
    // issuer gives an empty line; a kind that is not exactly "KP" pays out.
    for (const QString &rodzaj : {QStringLiteral("KW"), QStringLiteral("kp")}) {
        // 25005000 stands for 2500.50, and it is the sixth value; the fifth is left empty. If the
        // payout took its words from the fifth, the text expected below could not come out.
        ZadanieWydruku kw = zadanie(QStringLiteral("DOKKP"), {}, {1, rodzaj, QStringLiteral("2/2024"), QVariant(),
                                                                  QVariant(), 25005000, QStringLiteral("XX")});
        RaportWynik v = raport(kw, QStringLiteral("rapDOKKP3"));
        QVERIFY(v.raport);
        QCOMPARE(v.raport->object(QStringLiteral("tytDokument"))->text, QStringLiteral("Dowód wypłaty"));
        QCOMPARE(v.raport->object(QStringLiteral("kolNabywca"))->text, QStringLiteral("Dla kogo:"));
        QCOMPARE(v.raport->object(QStringLiteral("txtSlownie"))->text,
                 QStringLiteral("dwa  tysiące  pięćset 50/100 PLN"));
        QCOMPARE(v.raport->object(QStringLiteral("rapWystawil"))->text, QString());
        QCOMPARE(v.raport->object(QStringLiteral("opiPokwitowanie"))->text, QStringLiteral("Kwotę powyższą otrzymałem(am):"));
    }
    const QString kwt = pdf(zadanie(QStringLiteral("DOKKP"), {}, {1, QStringLiteral("KW"), QStringLiteral("2/2024"),
                                                                 QVariant(), QVariant(), 25005000, QStringLiteral("AD")}),
                            QStringLiteral("rapDOKKP1"), QStringLiteral("kw.pdf"));
    // The figure has a thousands separator here, 2 500,50, unlike the amount on the transfer
    // forms. The issuer AD has no first name, so only the surname is printed.
    for (const char *t : {"Dowód wypłaty", "Dla kogo:", "Biuro Ąę", "Papier do drukarki", "2 500,50",
                          "dwa tysiące pięćset 50/100 PLN", "Nr raportu: 1/2024 poz.2", "Administrator"})
        QVERIFY2(kwt.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + QStringLiteral(" in ") + kwt));
    // A receipt under one złoty still has its amount in words.
    m_env->db().execute(QStringLiteral("UPDATE kadok SET Ma = 5000 WHERE Indrka = 1 AND Numer = '11/2024'"));
    // The value 5000 is 0.50, given both in the updated row and in the parameters, so the printed
    // figure and the words agree. The whole part is zero and must still be spelled out as "zero"
    // in front of 50/100.
    const QString grosze = pdf(zadanie(QStringLiteral("DOKKP"), {}, {1, QStringLiteral("KP"), QStringLiteral("11/2024"),
                                                                    QDate(2024, 2, 1), 5000, 5000, QStringLiteral("AD")}),
                               QStringLiteral("rapDOKKP1"), QStringLiteral("kp_grosze.pdf"));
    QVERIFY2(grosze.contains(QStringLiteral("0,50")) && grosze.contains(QStringLiteral("zero 50/100 PLN")),
             qPrintable(grosze));
}

void TstFormatowanie::numerRaportuPozycja()
{
    platform::db::Database &db = m_env->db();
    // By year, month and the number's value: 10/2024 after 3/2024.
    QCOMPARE(NumerRaportuPozycja(db, 1, QStringLiteral("1/2024")), QStringLiteral("Nr raportu:  1/2024 poz.1"));
    // Sorted as text, 10/2024 would stand right after 1/2024 and get position 2. By the value of
    // the number it follows 1, 2 and 3 and gets position 4.
    QCOMPARE(NumerRaportuPozycja(db, 1, QStringLiteral("10/2024")), QStringLiteral("Nr raportu:  1/2024 poz.4"));
    // With no position to give, the result is an empty string and not a line with a blank or zero
    // number, so the caller can put it on the document as it is.
    QCOMPARE(NumerRaportuPozycja(db, 1, QStringLiteral("11/2024")), QString());
    // The quotes belong to the number looked up. If they became part of the SQL statement, its
    // condition could hold for other rows and a position would come back instead of the empty
    // string.
    QCOMPARE(NumerRaportuPozycja(db, 1, QStringLiteral("x' OR '1'='1")), QString());
    QCOMPARE(OsobaNazwa(db, QStringLiteral("KS")), QStringLiteral("Anna Nowak"));
    // A missing first or last name leaves no blank at either end.
    db.execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin, haslo) VALUES "
                              "('JA', '', 'Jan', 1, 0, '')"));
    QCOMPARE(OsobaNazwa(db, QStringLiteral("AD")), QStringLiteral("Administrator"));
    QCOMPARE(OsobaNazwa(db, QStringLiteral("JA")), QStringLiteral("Jan"));
    QCOMPARE(RejestrWaluta(db, 2), QStringLiteral("EUR"));
    // An unknown register gives an empty currency, with no fallback to that of the current
    // register.
    QCOMPARE(RejestrWaluta(db, 9), QString());
}

// Shifts of 10 and 5 mm give margins of 640 and 320 twips, right and
// bottom 0 whatever the printer's margins; empty shifts give 0; a gap of 0
// gives the designed height, an empty one leaves it.
void TstFormatowanie::przelewMarginesyIOdstep()
{
    ZadanieWydruku z = zadanie(QStringLiteral("BAPBS"), {}, {1, QStringLiteral("1"), 1234.5});
    // In the transfer tasks parameter 3 is the left shift, 4 the top shift and 5 the gap between
    // the parts.
    ustaw(z, 3, 10, QStringLiteral("10"));
    ustaw(z, 4, 5, QStringLiteral("5"));
    ustaw(z, 5, 0, QStringLiteral("0"));
    RaportWynik w = raport(z, QStringLiteral("rapBAPBKS1"));
    QVERIFY(w.raport);
    const ReportDesign &d = w.raport->design();
    // Shifts are counted at 64 twips a unit: 10 * 64 = 640 and 5 * 64 = 320. The envelope converts
    // its shift differently, 10 giving 567, so the two calculations are not interchangeable.
    QCOMPARE(d.marginLeft, 640);
    QCOMPARE(d.marginTop, 320);
    QCOMPARE(d.marginRight, 0);
    QCOMPARE(d.marginBottom, 0);
    // The reference height comes from the design of rapBAPBKS3, although the report made here is
    // rapBAPBKS1. A gap of 0 thus leads to this one height whichever layout is printed.
    const int wzor = RepDesignerGet(QStringLiteral("rapBAPBKS3"))->section(QStringLiteral("Section3"))->height;
    QCOMPARE(w.raport->section(QStringLiteral("Section3"))->height, wzor);
    ustaw(z, 3, QVariant(), {});
    ustaw(z, 4, QVariant(), {});
    // An empty value is not the same as 0 for the gap: 0 sets the section to the reference height,
    // while empty keeps the height the printed layout was designed with. The two shifts make no
    // such difference, and both cases give a margin of 0.
    ustaw(z, 5, QVariant(), {});
    RaportWynik v = raport(z, QStringLiteral("rapBAPBKS1"));
    QCOMPARE(v.raport->design().marginLeft, 0);
    QCOMPARE(v.raport->design().marginTop, 0);
    QCOMPARE(v.raport->section(QStringLiteral("Section3"))->height,
             RepDesignerGet(QStringLiteral("rapBAPBKS1"))->section(QStringLiteral("Section3"))->height);
    ustaw(z, 5, 12, QStringLiteral("12"));
    RaportWynik u = raport(z, QStringLiteral("rapBAPBKS2"));
    // The gap is added to the reference height at the same 64 twips: 12 * 64 = 768. This uses
    // rapBAPBKS2, so the rule is checked on a second layout.
    QCOMPARE(u.raport->section(QStringLiteral("Section3"))->height, wzor + 768);
}

// The condensed font: "(brak)" keeps the design's fonts, a font makes the
// five texts size 12 in it; "Tak" prints the issue date; the amount with
// two decimals and no thousands separator in both objects, only txtKwota
// spread over the boxes.
void TstFormatowanie::przelewCzcionkaDataKwota()
{
    ZadanieWydruku z = zadanie(QStringLiteral("BAPBS"), {}, {1, QStringLiteral("1"), 12345000});
    // The absence of a font is recognised with an empty value, while "(brak)" is the text that
    // goes with it.
    ustaw(z, 6, QString(), QStringLiteral("(brak)"));
    RaportWynik w = raport(z, QStringLiteral("rapBAPBKS1"));
    // The object is copied from the stored design, so the report is compared with the fonts as
    // designed and not with its own.
    const ReportObject wzor = *RepDesignerGet(QStringLiteral("rapBAPBKS1"))->object(QStringLiteral("txtKonNazwa"));
    QCOMPARE(w.raport->object(QStringLiteral("txtKonNazwa"))->fontFamily, wzor.fontFamily);
    QCOMPARE(w.raport->object(QStringLiteral("txtKonNazwa"))->fontSize, wzor.fontSize);
    QVERIFY(w.raport->object(QStringLiteral("datDatapbk"))->suppress);
    QCOMPARE(w.raport->object(QStringLiteral("txtKwota"))->text, QStringLiteral("1234,50"));
    QCOMPARE(w.raport->object(QStringLiteral("txtKwota2"))->text, QStringLiteral("1234,50"));
    // The extra spacing puts one character into each box of the form. It depends on the box width
    // in the design, so a redrawn amount field needs a new number here.
    QCOMPARE(w.raport->object(QStringLiteral("txtKwota"))->characterSpacing, 290);
    // The transfer editor hands its amount as a money value.
    ZadanieWydruku m = zadanie(QStringLiteral("BAPBS"), {}, {1, QStringLiteral("1"),
                                                            QVariant::fromValue(platform::Money::fromRaw(98765000))});
    // A money value carries the same ten-thousandths as the plain numbers: 98765000 is 9876.50. It
    // must print exactly like them, without a separator.
    QCOMPARE(raport(m, QStringLiteral("rapBAPBKS1")).raport->object(QStringLiteral("txtKwota2"))->text,
             QStringLiteral("9876,50"));
    QCOMPARE(w.raport->object(QStringLiteral("txtKwota2"))->characterSpacing, 0);
    // An amount handed as a text is read to the grosz, however large, in
    // either common form; a text that is no amount leaves the boxes empty.
    const std::pair<const char *, const char *> teksty[] = {
        {"98 765 432 109 876,57", "98765432109876,57"}, {"1.234,56", "1234,56"}, {"-0,05", "-0,05"},
        {"12,3x", ""}};
    // The first amount is 987654321098765700 in ten-thousandths. That fits a 64-bit integer but is
    // above 2^53, past which a double no longer holds every whole number. In "1.234,56" the dot
    // groups thousands and the comma starts the decimals. "12,3x" must not be read as 12,3.
    for (const auto &[tekst, kwota] : teksty) {
        ZadanieWydruku t = zadanie(QStringLiteral("BAPBS"), {}, {1, QStringLiteral("1"), QString::fromUtf8(tekst)});
        QCOMPARE(raport(t, QStringLiteral("rapBAPBKS1")).raport->object(QStringLiteral("txtKwota2"))->text,
                 QString::fromUtf8(kwota));
    }
    ustaw(z, 6, QStringLiteral("Liberation Serif"), QStringLiteral("Liberation Serif"));
    ustaw(z, 7, QStringLiteral("Tak"), QStringLiteral("Tak"));
    RaportWynik v = raport(z, QStringLiteral("rapBAPBKS1"));
    // These five texts share the chosen font. The size is fixed at 12 along with it, so a font
    // replaces both the designed family and the designed size.
    for (const char *n : {"txtKonNazwa", "txtKonAdres", "txtNazwa", "txtAdres", "txtTytulem"}) {
        QCOMPARE(v.raport->object(QString::fromLatin1(n))->fontFamily, QStringLiteral("Liberation Serif"));
        QCOMPARE(v.raport->object(QString::fromLatin1(n))->fontSize, 12.0);
    }
    QVERIFY(!v.raport->object(QStringLiteral("datDatapbk"))->suppress);
    // The amount's characters in the boxes and the date on the page.
    const QString plik = m_env->path(QStringLiteral("przelew.pdf"));
    v.raport->writePdf(plik);
    const QString tekst = raportytest::pdfTekst(plik).simplified();
    // Spaced characters are read back from the PDF with blanks between them, which proves that
    // txtKwota really is spread on the page and not just marked with a spacing.
    QVERIFY2(tekst.contains(QStringLiteral("1 2 3 4 , 5 0")), qPrintable(tekst));
    QVERIFY2(tekst.contains(QStringLiteral("21.01.2024")), qPrintable(tekst));
}

// The social-insurance slip carries the payer's name on two rows: out of the
// boxes ("R") the first row holds its first 45 characters and the boxed row
// below goes on from the 46th, so no piece of the name prints twice; in the
// boxes ("W") each row holds as many characters as it has boxes.
void TstFormatowanie::przelewZusPlatnik()
{
    m_env->db().execute(QStringLiteral("UPDATE bapbk SET Nazwa = ?, Adres = ? WHERE Numer = '3'"),
                        {QStringLiteral("Przedsiębiorstwo Handlowe Bursztyn Import-Eksport Spółka z o.o."),
                         QStringLiteral("ul. Portowa 5, 80-001 Gdańsk")});
    ZadanieWydruku z = zadanie(QStringLiteral("BAPBZ"), {}, {1, QStringLiteral("3"), 9876500});
    // Parameter 2 chooses how the texts are set: "R" out of the boxes, "W" in them.
    ustaw(z, 2, QStringLiteral("R"));
    const QString r = pdf(z, QStringLiteral("rapBAPBKZ1"), QStringLiteral("zus_r.pdf"));
    // The 45th character of the name is the "s" in "Eksport", so the first row ends with
    // "Import-Eks" and the boxed row opens with "p o r t". A piece cut at another place would
    // shift this seam and break the expected text.
    QVERIFY2(r.contains(QStringLiteral("Przedsiębiorstwo Handlowe Bursztyn Import-Eks p o r t S p ó ł k a z o . o .")),
             qPrintable(r));
    // The whole word "Import-Eksport" would show up only if the first row ran past its 45
    // characters. The address must not appear either, as the name takes up both rows.
    QVERIFY2(!r.contains(QStringLiteral("Import-Eksport")) && !r.contains(QStringLiteral("Portowa")), qPrintable(r));
    ustaw(z, 2, QStringLiteral("W"));
    const QString w = pdf(z, QStringLiteral("rapBAPBKZ1"), QStringLiteral("zus_w.pdf"));
    QVERIFY2(w.contains(QStringLiteral("H a n d l o w e B u r s z t y n I m p o r t - E k s p o r t S p ó ł")),
             qPrintable(w));
    // The boxes run out inside the word "Spółka": the name is cut there, and the address is not
    // printed after it.
    QVERIFY2(!w.contains(QStringLiteral("P o r t o w a")) && !w.contains(QStringLiteral("S p ó ł k a")), qPrintable(w));
}

// "R" takes names, addresses and (standard) the title out of the boxes, the
// accounts stay boxed; "W" spreads everything. Backgrounds and captions.
void TstFormatowanie::przelewPodkladyIKratki()
{
    ZadanieWydruku s = zadanie(QStringLiteral("BAPBS"), {}, {1, QStringLiteral("1"), 150000000});
    ustaw(s, 2, QStringLiteral("R"));
    RaportWynik w = raport(s, QStringLiteral("rapBAPBKS1"));
    for (const char *n : {"txtKonNazwa", "txtKonAdres", "txtNazwa", "txtAdres", "txtTytulem"})
        QCOMPARE(w.raport->object(QString::fromLatin1(n))->characterSpacing, 0);
    // Accounts keep their spacing in both modes, so the check is only that it is above zero; the
    // exact width belongs to the design.
    QVERIFY(w.raport->object(QStringLiteral("txtKonNrb"))->characterSpacing > 0);
    // Out of the boxes the title needs only its first object, so the second one is hidden. In the
    // boxes it is shown again, as checked further down with "W".
    QVERIFY(w.raport->object(QStringLiteral("txtTytulem2"))->suppress);
    ZadanieWydruku p = zadanie(QStringLiteral("BAPBP"), {}, {1, QStringLiteral("2"), 32100000});
    ustaw(p, 2, QStringLiteral("R"));
    RaportWynik v = raport(p, QStringLiteral("rapBAPBKP1"));
    QCOMPARE(v.raport->object(QStringLiteral("txtDecyzja"))->characterSpacing, 0);
    // On this form the decision text leaves the boxes with "R", while the NIP, like an account
    // number, stays in them.
    QVERIFY(v.raport->object(QStringLiteral("txtNIP"))->characterSpacing > 0);
    ustaw(s, 2, QStringLiteral("W"));
    RaportWynik u = raport(s, QStringLiteral("rapBAPBKS1"));
    QVERIFY(u.raport->object(QStringLiteral("txtTytulem"))->characterSpacing > 0);
    QVERIFY(!u.raport->object(QStringLiteral("txtTytulem2"))->suppress);
    // Back to "R" before the loop, because it looks for the payee's name in the PDF as one
    // unspaced text. In the boxes the name would be read back with blanks between its letters.
    ustaw(s, 2, QStringLiteral("R"));

    // One background code with the picture object it should show, or null for none, whether the
    // captions are printed, and their colour if they are.
    struct Przypadek {
        const char *podklad, *obraz;
        bool napisy;
        QColor kolor;
    };
    for (const Przypadek &c : {Przypadek{"B", nullptr, false, {}}, Przypadek{"K", "picPodKolor", true, QColor(200, 30, 80)},
                              Przypadek{"S", "picPodSzary", true, QColor(Qt::black)},
                              Przypadek{"C", "picPodBialy", true, QColor(Qt::black)}}) {
        ustaw(s, 1, QString::fromLatin1(c.podklad));
        RaportWynik x = raport(s, QStringLiteral("rapBAPBKS1"));
        for (const char *o : {"picPodKolor", "picPodSzary", "picPodBialy"}) {
            const ReportObject *ob = x.raport->object(QString::fromLatin1(o));
            // The null test has to come first, since "B" names no picture. For each code at most
            // one of the three pictures may be visible.
            const bool widoczny = c.obraz && QLatin1String(o) == QLatin1String(c.obraz);
            QCOMPARE(!ob->suppress, widoczny);
            if (widoczny)
                QVERIFY(!ob->picture.isNull());
        }
        const ReportObject *opis = x.raport->object(QStringLiteral("opiKonNazwa"));
        QVERIFY(opis);
        QCOMPARE(!opis->suppress, c.napisy);
        // The colour matters only for printed captions, so "B", which hides them, carries no
        // colour to compare.
        if (c.napisy)
            QCOMPARE(opis->textColor, c.kolor);
        const QString tekst = pdf(s, QStringLiteral("rapBAPBKS1"), QStringLiteral("tlo.pdf"));
        QCOMPARE(tekst.contains(QStringLiteral("nazwa odbiorcy")), c.napisy);
        // The data of the transfer is printed whatever the background; with "B", meant for paper
        // that brings nothing from the report but the data, this is also the proof that a page
        // came out.
        QVERIFY(tekst.contains(QStringLiteral("Jan O'Brien")));
    }
}

// A payee account whose check digits are wrong is printed on the form only
// when the user confirms it; a right one is not asked about.
void TstFormatowanie::przelewZlyRachunek()
{
    // Changes only the two check digits of the stored account. The rest of the number stays right,
    // and 38 restores it at the end of the test.
    m_env->db().execute(QStringLiteral("UPDATE bapbk SET KonRachLk = '12' WHERE Numer = '1'"));
    ZadanieWydruku z = zadanie(QStringLiteral("BAPBS"), {}, {1, QStringLiteral("1"), 150000000});
    m_odpowiedz = core::MessageBox::No;
    RaportWynik w = raport(z, QStringLiteral("rapBAPBKS1"));
    QVERIFY(!w.raport);
    // A refusal by the user is no error: there is no report, but no message either, so the caller
    // has nothing more to show after the question.
    QVERIFY(w.komunikat.isEmpty());
    QCOMPARE(m_komunikaty.size(), 1);
    // The question must quote the account, so that the user can compare it. Either grouping of the
    // digits is accepted.
    QVERIFY(m_komunikaty.front().contains(QStringLiteral("1210201026 0000111122223333")) ||
            m_komunikaty.front().contains(QStringLiteral("12102010260000111122223333")));
    // The direct way to a PDF asks the same question. After a No it reports failure and leaves no
    // file behind.
    QVERIFY(!RaportDoPdf(m_env->db(), z, QStringLiteral("rapBAPBKS1"), m_env->path(QStringLiteral("nie.pdf"))));
    QVERIFY(!QFile::exists(m_env->path(QStringLiteral("nie.pdf"))));
    m_odpowiedz = core::MessageBox::Yes;
    QVERIFY(raport(z, QStringLiteral("rapBAPBKS1")).raport);
    // The earlier calls have left their questions in the list, so it is emptied first. The answer
    // is still Yes, which means the report alone would prove nothing: the list staying empty shows
    // that nobody was asked.
    m_komunikaty.clear();
    m_env->db().execute(QStringLiteral("UPDATE bapbk SET KonRachLk = '38' WHERE Numer = '1'"));
    QVERIFY(raport(z, QStringLiteral("rapBAPBKS1")).raport);
    QVERIFY(m_komunikaty.isEmpty());
}

void TstFormatowanie::koperta_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("podawanie");
    QTest::addColumn<int>("wys");
    QTest::addColumn<int>("szer");
    QTest::addColumn<double>("czcionka");
    QTest::addColumn<int>("gora");
    QTest::addColumn<int>("lewo");
    QTest::addColumn<int>("szerAdresu");
    // The paper height used for placing envelopes: 209 / 25.4 * 1440 = 11848.8, rounded to 11849
    // twips.
    const int P = int(std::lround(209 / 25.4 * 1440));
    // The address starts at half the height and a third of the width: 5940 / 2 = 2970 and 13680 /
    // 3 = 4560. Its width is 2 * 13680 / 3.4 = 8047. With feed "L" nothing is added to the top.
    QTest::newRow("#10") << "#10" << "L" << 5940 << 13680 << 13.0 << 2970 << 4560 << 8047;
    const int dl = int(std::lround(4.33 * 1440));
    // Feed "C" adds half of the paper height left over. The envelope is 6235 high, so the top is
    // 3117 + (11848.8 - 6235) / 2, rounded to 2807, that is 5924.
    QTest::newRow("DL C") << "DL" << "C" << dl << int(std::lround(8.66 * 1440)) << 12.0
                          << dl / 2 + int(std::lround((209 / 25.4 * 1440 - dl) / 2)) << int(std::lround(8.66 * 1440)) / 3
                          << int(std::lround(2.0 * std::lround(8.66 * 1440) / 3.4));
    QTest::newRow("A4 P") << "A4" << "P" << P << 16838 << 16.0 << P / 2 << 16838 / 3 << int(std::lround(2.0 * 16838 / 3.4));
    // Feed "P" adds all of the height left over: 9979 / 2 = 4989, plus 11849 - 9979 = 1870, gives
    // 6859. For A4 above, the envelope is as high as the paper and the addition is 0.
    QTest::newRow("B5 P") << "B5" << "P" << int(std::lround(6.93 * 1440)) << int(std::lround(9.84 * 1440)) << 14.0
                          << int(std::lround(6.93 * 1440)) / 2 + (P - int(std::lround(6.93 * 1440)))
                          << int(std::lround(9.84 * 1440)) / 3 << int(std::lround(2.0 * std::lround(9.84 * 1440) / 3.4));
    // An unknown format falls back to the measurements and font of #10.
    QTest::newRow("nieznany") << "XX" << "L" << 5940 << 13680 << 13.0 << 2970 << 4560 << 8047;
}

// The envelope's size and the address's place for its format and feed.
void TstFormatowanie::koperta()
{
    QFETCH(QString, format);
    QFETCH(QString, podawanie);
    ZadanieWydruku z = zadanie(QStringLiteral("WIKON"), {}, {1});
    // For the envelope parameter 2 is the format and 3 the feed; the sender's and shift parameters
    // stay as prepared.
    ustaw(z, 2, format);
    ustaw(z, 3, podawanie);
    // Made as a preview, because the outline Box1 is visible only there.
    RaportWynik w = raport(z, QStringLiteral("rapKOKON1"), QStringLiteral("Podglad"));
    QVERIFY(w.raport);
    const ReportObject *box = w.raport->object(QStringLiteral("Box1"));
    const ReportObject *adres = w.raport->object(QStringLiteral("adrAdres"));
    QFETCH(int, wys);
    QFETCH(int, szer);
    QFETCH(double, czcionka);
    QFETCH(int, gora);
    QFETCH(int, lewo);
    QFETCH(int, szerAdresu);
    QCOMPARE(box->height, wys);
    QCOMPARE(box->width, szer);
    QVERIFY(!box->suppress);
    QCOMPARE(adres->fontSize, czcionka);
    QCOMPARE(adres->top, gora);
    QCOMPARE(adres->left, lewo);
    QCOMPARE(adres->width, szerAdresu);
    QCOMPARE(w.raport->design().marginLeft, 0);
    // Printing never shows the outline.
    QVERIFY(raport(z, QStringLiteral("rapKOKON1"), QStringLiteral("Drukuj")).raport->object(QStringLiteral("Box1"))->suppress);
}

// The sender: "N" the header lines in the logo's place (and a shift),
// "L" the logo with them, "B" none; "K" prints from the page's end.
void TstFormatowanie::kopertaNadawca()
{
    ZadanieWydruku z = zadanie(QStringLiteral("WIKON"), {}, {1});
    // A copy of the untouched design, needed both for the designed positions and for building a
    // report that has not gone through the style.
    const ReportDesign wzor = *RepDesignerGet(QStringLiteral("rapKOKON1"));
    const int logoSzer = wzor.object(QStringLiteral("picLogo"))->width;
    const int nagLewo = wzor.object(QStringLiteral("nagRap1"))->left;
    ustaw(z, 5, QStringLiteral("N"));
    ustaw(z, 6, 10, QStringLiteral("10"));
    RaportWynik w = raport(z, QStringLiteral("rapKOKON1"));
    QVERIFY(w.raport->object(QStringLiteral("picLogo"))->suppress);
    // Without a company logo the style has already put the lines at the
    // left edge (120): they keep it, shifted, and never leave the page.
    QCOMPARE(w.raport->object(QStringLiteral("nagRap2"))->left, 120 + 567);
    {
        // Formatting alone, on a report straight from the design: the style has not moved the
        // header lines, so they slide left by the width of the logo to take its place.
        Report r(wzor);
        ustaw(z, 6, 0, QStringLiteral("0"));
        QString k;
        QVERIFY(RepFormat(m_env->db(), z, QStringLiteral("rapKOKON1"), QStringLiteral("Drukuj"), r, k));
        QCOMPARE(r.object(QStringLiteral("nagRap2"))->left, nagLewo - logoSzer);
    }
    ustaw(z, 5, QStringLiteral("L"));
    ustaw(z, 6, 0, QStringLiteral("0"));
    ustaw(z, 4, QStringLiteral("K"));
    ustaw(z, 2, QStringLiteral("#10"));
    w = raport(z, QStringLiteral("rapKOKON1"));
    // With "K" everything moves right by what the envelope lacks to the page length: 16838 - 13680
    // = 3158. The header goes from 120 to 3278 and the address from 4560 to 7718.
    const int D = 16838 - 13680;
    QCOMPARE(w.raport->object(QStringLiteral("nagRap1"))->left, 120 + D);
    QCOMPARE(w.raport->object(QStringLiteral("adrAdres"))->left, 13680 / 3 + D);
    ustaw(z, 5, QStringLiteral("B"));
    w = raport(z, QStringLiteral("rapKOKON1"));
    QVERIFY(w.raport->object(QStringLiteral("nagRap1"))->suppress);
    const QString tekst = pdf(z, QStringLiteral("rapKOKON1"), QStringLiteral("koperta.pdf"));
    for (const char *t : {"Jan O'Brien", "Długa 12", "80-831 Gdańsk"})
        QVERIFY2(tekst.contains(QString::fromUtf8(t)), qPrintable(tekst));
    // The sender must be gone from the page as well as marked hidden. The address found just above
    // shows that the page was printed.
    QVERIFY(!tekst.contains(QStringLiteral("Hurtownia")));
}

// The summary 100 + 75 − 30 = 145, the first report by year, month and the
// number's value, the period from the dates given or from the reports.
void TstFormatowanie::zestawienie()
{
    platform::db::Database &db = m_env->db();
    db.execute(QStringLiteral("INSERT INTO swrka (Indrka, nazwa, waluta) VALUES (3, 'Kasa trzecia', 'PLN')"));
    db.execute(QStringLiteral(
        "INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, SaldoPocz, SumaMa, SumaWn, SaldoKonc, Indoso, Datazap) "
        "VALUES (3, '10/2024', '2024-03-20', 3, 2024, 1500000, 250000, NULL, 1750000, 'AD', '2024-03-20 10:00:00'),"
        "(3, '9/2024', '2024-03-10', 3, 2024, 1000000, 500000, NULL, 1500000, 'AD', '2024-03-10 10:00:00'),"
        "(3, '11/2024', '2024-04-02', 4, 2024, 1750000, NULL, 300000, 1450000, 'AD', '2024-04-02 10:00:00')"));
    // The opening balance has to come from 9/2024, which is 1000000; taken by text, 10/2024 would
    // be first and give 1500000. The NULL sums count as 0. With no dates given, the period runs
    // from the first report's date to the last one's.
    PodsumowanieRaportow p = ZestawienieSumy(db, 3, {}, {});
    QCOMPARE(p.stanPocz, qint64(1000000));
    QCOMPARE(p.wplaty, qint64(750000));
    QCOMPARE(p.wyplaty, qint64(300000));
    QCOMPARE(p.stanKonc(), qint64(1450000));
    QCOMPARE(p.od, QDate(2024, 3, 10));
    QCOMPARE(p.do_, QDate(2024, 4, 2));
    // Only the March reports count: 1000000 + 250000 + 500000 = 1750000. The end of the period is
    // the date given, 31 March, and not the last report's 20 March.
    p = ZestawienieSumy(db, 3, QDate(2024, 3, 1), QDate(2024, 3, 31));
    QCOMPARE(p.wyplaty, qint64(0));
    QCOMPARE(p.stanKonc(), qint64(1750000));
    QCOMPARE(p.do_, QDate(2024, 3, 31));
    // A period without reports gives zero totals, with no balance carried over from earlier ones.
    p = ZestawienieSumy(db, 3, QDate(2025, 1, 1), {});
    QCOMPARE(p.stanKonc(), qint64(0));

    ZadanieWydruku z = zadanie({}, QStringLiteral("RPZES"), {});
    ustaw(z, 1, 3, QStringLiteral("Kasa trzecia"));
    RaportWynik w = raport(z, QStringLiteral("rapKAZRK1"));
    QVERIFY(w.raport);
    QCOMPARE(w.raport->object(QStringLiteral("txtStanPocz"))->text, QStringLiteral("100,00"));
    QCOMPARE(w.raport->object(QStringLiteral("txtWplaty"))->text, QStringLiteral("75,00"));
    QCOMPARE(w.raport->object(QStringLiteral("txtWyplaty"))->text, QStringLiteral("30,00"));
    QCOMPARE(w.raport->object(QStringLiteral("txtStanKonc"))->text, QStringLiteral("145,00"));
    QCOMPARE(w.raport->object(QStringLiteral("ptyZaokres"))->text, QStringLiteral("Za okres:  10.03.2024  -  02.04.2024"));
    QCOMPARE(w.raport->object(QStringLiteral("ptyRejestr"))->text, QStringLiteral("Kasa trzecia"));
    QCOMPARE(w.raport->object(QStringLiteral("ptyWaluta"))->text, QStringLiteral("PLN"));
    // The same task with dates must print the given period and the March balance, so the
    // parameters are shown to reach the sums and the heading alike.
    ustaw(z, 2, QDate(2024, 3, 1), QStringLiteral("01.03.2024"));
    ustaw(z, 3, QDate(2024, 3, 31), QStringLiteral("31.03.2024"));
    const QString tekst = pdf(z, QStringLiteral("rapKAZRK1"), QStringLiteral("zest.pdf"));
    for (const char *t : {"Za okres: 01.03.2024 - 31.03.2024", "Stan początkowy: 100,00", "Stan końcowy: 175,00"})
        QVERIFY2(tekst.contains(QString::fromUtf8(t)), qPrintable(tekst));
}

// A summary that cannot be computed stops the report with a message:
// never totals that look valid and are not.
void TstFormatowanie::zestawienieBlad()
{
    ZadanieWydruku z = zadanie({}, QStringLiteral("RPZES"), {});
    // Built by hand, because the report has to be looked at after RepFormat has failed. The task
    // and the design are ready before the table goes, so the failure is met in the formatting
    // itself.
    Report r(*RepDesignerGet(QStringLiteral("rapKAZRK1")));
    m_env->db().execute(QStringLiteral("DROP TABLE karap"));
    QString komunikat;
    QVERIFY(!RepFormat(m_env->db(), z, QStringLiteral("rapKAZRK1"), QStringLiteral("Drukuj"), r, komunikat));
    QVERIFY(komunikat.contains(QStringLiteral("podsumowania")));
    // The closing balance still reads zero, so no half-computed total is left in the report.
    QCOMPARE(r.object(QStringLiteral("txtStanKonc"))->text, QStringLiteral("0,00"));
}

// The basic card leaves out the notes' heading and the representatives.
void TstFormatowanie::wizytowkaPodstawowa()
{
    ZadanieWydruku z = zadanie(QStringLiteral("WIKON"), {}, {1});
    const QString pelna = pdf(z, QStringLiteral("rapWIKON2"), QStringLiteral("w2.pdf"));
    const QString podstawowa = pdf(z, QStringLiteral("rapWIKON1"), QStringLiteral("w1.pdf"));
    // The full card proves that both texts exist for this contractor; without that, their absence
    // from the basic card would say nothing.
    QVERIFY(pelna.contains(QStringLiteral("Księgowa")) && pelna.contains(QStringLiteral("Przedstawiciele")));
    QVERIFY(!podstawowa.contains(QStringLiteral("Księgowa")) && !podstawowa.contains(QStringLiteral("Przedstawiciele")));
    QVERIFY(podstawowa.contains(QStringLiteral("OBRIEN")));
}

// The register line under the title of the lists, the currency line of the
// cash documents report and the issuer over "Sporządził" of a statement and
// a cash report, on the printed page: the report printed on a PDF printer as
// the print dialog prints it, read back.
void TstFormatowanie::rejestrIWystawca_data()
{
    QTest::addColumn<QString>("klucz");
    QTest::addColumn<QString>("dok");
    QTest::addColumn<QString>("rap");
    QTest::addColumn<QVariantList>("wartosci");
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QString>("przed");    // printed above the text
    QTest::addColumn<QString>("po");       // printed below it
    const QString kasa = QStringLiteral("Kasa sklepowa");
    const QString bank = QStringLiteral("Rachunek bieżący");
    const QVariantList brak;
    for (const char *k : {"rapKADOK1", "rapKADOK2"})
        QTest::newRow(k) << QString::fromLatin1(k) << QString() << QStringLiteral("KADOK") << brak << kasa
                         << QStringLiteral("Dokumenty kasowe") << QStringLiteral("Wpłaty");
    QTest::newRow("rapKARAP1") << QStringLiteral("rapKARAP1") << QString() << QStringLiteral("KARAP") << brak << kasa
                               << QStringLiteral("Raporty kasowe") << QStringLiteral("Stan końcowy");
    for (const char *k : {"rapBAPOZ1", "rapBAPOZ2"})
        QTest::newRow(k) << QString::fromLatin1(k) << QString() << QStringLiteral("BAPOZ") << brak << bank
                         << QStringLiteral("Operacje bankowe") << QStringLiteral("Przychody");
    QTest::newRow("rapBAPBK1") << QStringLiteral("rapBAPBK1") << QString() << QStringLiteral("BAPBK") << brak
                               << QStringLiteral("Przelewy PKO") << QStringLiteral("Kartoteka przelewów")
                               << QStringLiteral("Tytułem");
    // The expected currency is EUR, that of register 2 which the test picks for these reports,
    // while the register set in init uses PLN.
    for (const char *k : {"rapRPDOK1", "rapRPDOK2", "rapRPDOK3", "rapRPDOK4"})
        QTest::newRow(k) << QString::fromLatin1(k) << QString() << QStringLiteral("RPDOK") << brak
                         << QStringLiteral("Waluta: EUR") << QStringLiteral("Dokumenty kasowe")
                         << QStringLiteral("Wpłaty");
    // The values of a bank statement: register, number, date and the issuer's code, whose full
    // name is expected above the signature line. The cash report below takes the same four.
    const QVariantList wyciag{1, QStringLiteral("1"), QDate(2024, 1, 10), QStringLiteral("KS")};
    for (const char *k : {"rapDOKWB1", "rapDOKWB2"})
        QTest::newRow(k) << QString::fromLatin1(k) << QStringLiteral("DOKWB") << QString() << wyciag
                         << QStringLiteral("Anna Nowak") << QStringLiteral("Saldo końcowe:")
                         << QStringLiteral("Sporządził");
    const QVariantList raportKasowy{1, QStringLiteral("1/2024"), QDate(2024, 1, 31), QStringLiteral("KS")};
    for (const char *k : {"rapDOKRK1", "rapDOKRK2", "rapDOKRK3", "rapDOKRK4"})
        QTest::newRow(k) << QString::fromLatin1(k) << QStringLiteral("DOKRK") << QString() << raportKasowy
                         << QStringLiteral("Anna Nowak") << QStringLiteral("Stan kasy na koniec:")
                         << QStringLiteral("Sporządził");
}

void TstFormatowanie::rejestrIWystawca()
{
    QFETCH(QString, klucz);
    QFETCH(QString, dok);
    QFETCH(QString, rap);
    QFETCH(QVariantList, wartosci);
    QFETCH(QString, tekst);
    QFETCH(QString, przed);
    QFETCH(QString, po);
    // Names other than those of init, so a match on the page can only come from the values set
    // here.
    core::RejestrKasaNazwa = QStringLiteral("Kasa sklepowa");
    core::RejestrBankNazwa = QStringLiteral("Rachunek bieżący");
    core::RejestrPbkNazwa = QStringLiteral("Przelewy PKO");
    // The column type is a QVariantList, since test data needs a registered type, while zadanie
    // takes a vector.
    ZadanieWydruku z = zadanie(dok, rap, std::vector<QVariant>(wartosci.begin(), wartosci.end()));
    if (rap == QLatin1String("RPDOK"))
        ustaw(z, 1, 2, QStringLiteral("Kasa walutowa"));
    RaportWynik w = raport(z, klucz);
    QVERIFY2(w.raport, qPrintable(w.komunikat));
    const QString plik = m_env->path(klucz + QStringLiteral(".pdf"));
    {
        // The printer lives in its own block, so it is closed and the file finished before
        // pdfTekst opens it.
        QPrinter drukarka(QPrinter::HighResolution);
        drukarka.setOutputFormat(QPrinter::PdfFormat);
        drukarka.setOutputFileName(plik);
        drukarka.setFullPage(true);
        // The pages are laid out before they are sent to the printer, as print works on a
        // paginated report.
        w.raport->paginate();
        w.raport->print(drukarka);
    }
    const QString strona = raportytest::pdfTekst(plik).simplified();
    const qsizetype gdzie = strona.indexOf(tekst);
    QVERIFY2(gdzie >= 0, qPrintable(tekst + QStringLiteral(" not in: ") + strona));
    // pdftotext gives the page's text from the top down, so a smaller index means printed above.
    // This takes the first place of the heading, wherever else it may recur.
    QVERIFY2(strona.indexOf(przed) >= 0 && strona.indexOf(przed) < gdzie, qPrintable(strona));
    // The search starts at the found text, because a word such as the column title may also stand
    // earlier on the page. No match gives -1, which fails the comparison too.
    QVERIFY2(strona.indexOf(po, gdzie) > gdzie, qPrintable(strona));
}

// Runs the slots in the order they are declared, with init and cleanup around every test and every
// data row. The class sits in a source file, so its generated moc code has to be included after
// it.
QTEST_MAIN(TstFormatowanie)
#include "tst_formatowanie.moc"
