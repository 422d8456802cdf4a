// The print command by the active list window and its current row: the
// print kinds, the dialog's caption and the print values read by field.

#include "../reports/raportytest.h"

#include "core/kontekst.h"
#include "core/programcontext.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/list/karokno.h"
#include "main_window/drukowanie.h"

#include <QtTest>

namespace {

// A list window of the given caption over a query, as the cash document and
// contractor lists describe theirs.
class Lista : public forms_common::KarOkno {
public:
    Lista(const QString &caption, forms::grid::ListQuery q)
        : KarOkno(QStringLiteral("karTEST"), caption, Rodzaj::Kartoteka), m_q(std::move(q))
    {
        KarLoad();
    }
    forms::grid::ListQuery ListaZapytanie() const override { return m_q; }
    QString RegSection() const override { return QStringLiteral("Test"); }

private:
    forms::grid::ListQuery m_q;
};

} // namespace

class TstDrukowanie : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void kontrahenci();
    void dokumentyKasowe();
    void inneOkna();

private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<core::KontekstStaly> m_kontekst;
    std::unique_ptr<core::KontekstZakres> m_zakres;
};

void TstDrukowanie::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
    raportytest::wypelnij(m_env->db());
    m_kontekst = std::make_unique<core::KontekstStaly>(&m_env->db());
    m_zakres = std::make_unique<core::KontekstZakres>(*m_kontekst);
    core::RejestrKasaId = 1;
}

void TstDrukowanie::cleanup()
{
    m_zakres.reset();
    m_kontekst.reset();
    core::ProgramContextReset();
    m_env.reset();
}

void TstDrukowanie::kontrahenci()
{
    Lista l(QStringLiteral("Kontrahenci"), raportytest::listy(QStringLiteral("karSWKON"))->zapytanie);
    l.setBiezacyWiersz(1);
    const std::optional<main_window::WydrukOkna> w = main_window::WydrukDlaOkna(&l);
    QVERIFY(w);
    QCOMPARE(w->dok, QStringLiteral("WIKON"));
    QCOMPARE(w->rap, QStringLiteral("SWKON"));
    QCOMPARE(w->caption, QStringLiteral("Wydruk - kontrahenci"));
    QCOMPARE(w->par.size(), size_t(1));
    QCOMPARE(w->par[0].toLongLong(), l.biezacyId());
}

void TstDrukowanie::dokumentyKasowe()
{
    forms::grid::ListQuery q = raportytest::listaKasowa(1);
    q.fields.push_back({"kadok.Indoso", "Wprowadził"});
    Lista l(QStringLiteral("Dokumenty kasowe"), q);
    const int wiersz = l.DataSource()->rowOf(2);   // rowid 2: KW 2/2024
    QVERIFY(wiersz >= 0);
    l.setBiezacyWiersz(wiersz);
    const std::optional<main_window::WydrukOkna> w = main_window::WydrukDlaOkna(&l);
    QVERIFY(w);
    QCOMPARE(w->caption, QStringLiteral("Wydruk - Dokumenty kasowe"));
    QCOMPARE(w->dok, QStringLiteral("DOKKP"));
    QCOMPARE(w->par.size(), size_t(7));
    QCOMPARE(w->par[0].toInt(), 1);
    QCOMPARE(w->par[1].toString(), QStringLiteral("KW"));
    QCOMPARE(w->par[2].toString(), QStringLiteral("2/2024"));
    QCOMPARE(w->par[3].toString(), QStringLiteral("2024-01-03"));
    QVERIFY(w->par[4].isNull());                       // the empty receipt cell
    QCOMPARE(w->par[5].toLongLong(), qint64(25005000));
    QCOMPARE(w->par[6].toString(), QStringLiteral("AD"));
}

void TstDrukowanie::inneOkna()
{
    Lista op(QStringLiteral("Operacje bankowe"), raportytest::listy(QStringLiteral("karBAPOZ"))->zapytanie);
    std::optional<main_window::WydrukOkna> w = main_window::WydrukDlaOkna(&op);
    QVERIFY(w);
    QVERIFY(w->dok.isEmpty());
    QCOMPARE(w->rap, QStringLiteral("BAPOZ"));
    QVERIFY(w->par.empty());
    // A transfer of a kind none of the three prints nothing.
    m_env->db().execute(QStringLiteral("UPDATE bapbk SET Rodzaj = 'Inny'"));
    Lista p(QStringLiteral("Kartoteka przelewów"), raportytest::listy(QStringLiteral("karBAPBK"))->zapytanie);
    p.setBiezacyWiersz(0);
    QVERIFY(!main_window::WydrukDlaOkna(&p));
    Lista x(QStringLiteral("Coś innego"), raportytest::listy(QStringLiteral("karBAPBK"))->zapytanie);
    QVERIFY(!main_window::WydrukDlaOkna(&x));
    QVERIFY(!main_window::WydrukDlaOkna(nullptr));
}

QTEST_MAIN(TstDrukowanie)
#include "tst_drukowanie.moc"
