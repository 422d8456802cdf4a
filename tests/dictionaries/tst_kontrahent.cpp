// The contractor: the rules its rows are written by, the save with its
// questions and its single transaction, the representatives, and the
// editor window driven as a user drives it.

#include "core/coretest.h"
#include "core/kontekst.h"
#include "core/rozmowa.h"
#include "dictionaries/kontrahent.h"
#include "fixtures/procesy.h"
#include "fixtures/testenv.h"
#include "fixtures/wejscie.h"
#include "dictionaries/dokSWKON.h"
#include "fixtures/zalogowany.h"
#include "dictionaries/slowniki.h"
#include "dictionaries/slownikokno.h"
#include "core/uprawnienia.h"
#include "forms_common/windows/windowmembers.h"
#include "platform/controls/wolclick.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/wollist.h"
#include "platform/controls/wolmultitext.h"
#include "platform/db/database.h"
#include "platform/mail/mail.h"
#include "platform/shell/shell.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "core/logowanie.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QClipboard>
#include <QtTest>

#include <optional>
#include <vector>

using namespace dictionaries;
using platform::db::DbError;

namespace {

// Answers the save's questions from a queue (No when it is empty) and
// records what was asked.
struct Odpowiedzi : core::Rozmowa {
    QList<bool> tak;
    QStringList zadane;
    QList<bool> domyslne;
    QStringList komunikaty;
    bool pytanie(core::MessageBox::Icon, const QString &, const QString &tekst, bool domyslnieTak) override
    {
        zadane << tekst;
        domyslne << domyslnieTak;
        return tak.isEmpty() ? false : tak.takeFirst();
    }
    void komunikat(core::MessageBox::Icon, const QString &, const QString &tekst) override { komunikaty << tekst; }
};

// Records the plain messages (an OK button only) instead of showing them;
// questions go on to the presenter installed before (Pytania, Okna).
struct Komunikaty {
    QStringList pokazane;
    core::KomunikatPresenter poprzedni;
    Komunikaty()
    {
        poprzedni = core::KomunikatPresenterSet([this](core::MessageBox::Icon icon, const QString &title,
                                                       const QString &text, core::MessageBox::StandardButtons buttons,
                                                       core::MessageBox::StandardButton defaultButton) {
            if (buttons == core::MessageBox::Ok) {
                pokazane << text;
                return core::MessageBox::Ok;
            }
            return poprzedni ? poprzedni(icon, title, text, buttons, defaultButton) : defaultButton;
        });
    }
    ~Komunikaty() { core::KomunikatPresenterSet(std::move(poprzedni)); }
};

qint64 grupa(platform::db::Database &db, const QString &nazwa = QStringLiteral("Odbiorcy"))
{
    db.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES (?)"), {nazwa});
    return db.lastInsertId();
}

KontrahentDraft szkic(qint64 indgko, const QString &nazwa = QStringLiteral("Firma Testowa"))
{
    KontrahentDraft d;
    d.indgko = indgko;
    d.symbol = QStringLiteral("TEST");
    d.nazwa = nazwa;
    d.terPlat = QStringLiteral("[data]");
    return d;
}

qint64 ile(platform::db::Database &db, const QString &sql, const QVariantList &p = {})
{
    return db.scalar(sql, p).toLongLong();
}

// A list window that opened the editor: records what the editor reports.
class Otwierajacy : public QWidget, public forms_common::WndKarRefreshRow {
public:
    QStringList raporty;
    void KarRefreshRow(const QString &mode, const QVariant &key) override
    {
        raporty << mode + QLatin1Char(' ') + key.toString();
    }
};

// Answers the editor's message boxes from a queue (No when empty).
struct Okna {
    QList<core::MessageBox::StandardButton> odpowiedzi;
    QStringList zadane;
    Okna()
    {
        core::KomunikatPresenterSet([this](core::MessageBox::Icon, const QString &, const QString &text,
                                           core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
            zadane << text;
            return odpowiedzi.isEmpty() ? core::MessageBox::No : odpowiedzi.takeFirst();
        });
    }
    ~Okna() { core::KomunikatPresenterSet({}); }
};

// The editor working on the fixture's database, for a user who may edit.
struct Edytor {
    fixture::Zalogowany zalogowany{QStringLiteral("AD"), QString(), false};   // who the saved rows name
    TestEnv env;
    core::KontekstStaly kontekst{env.isOpen() ? &env.db() : nullptr};
    core::KontekstZakres zakres{kontekst};
    Otwierajacy lista;
    qint64 grupa = 0;
    Edytor()
    {
        grupa = ::grupa(env.db());
    }
    ~Edytor()
    {
        if (dokSWKON *w = dokSWKON::zaladowany())
            delete w;
    }
    dokSWKON *nowy()
    {
        dokSWKON *w = dokSWKON::Otworz(&lista, nullptr, kTrybNowyKontrahent);
        QApplication::setActiveWindow(w);
        return w;
    }
    platform::db::Database &db() { return env.db(); }
};

// Key events carrying the text, so Polish letters arrive as typed.
void pisz(QWidget *e, const QString &text)
{
    e->setFocus();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e, &release);
    }
}

void wpisz(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    pisz(e, text);
}

void wpisz(QWidget *e, const QString &text)
{
    pisz(e, text);
}

} // namespace

class TestKontrahent : public QObject {
    Q_OBJECT

private slots:
    // ---- Storage rules -------------------------------------------------
    void regulyZapisu_data();
    void regulyZapisu();
    void zapisTerPlatISymIde();
    void nazwaBezZnakowFormatu_data();
    void nazwaBezZnakowFormatu();

    // ---- The save service --------------------------------------------------
    void pytaniaWKolejnosci_data();
    void pytaniaWKolejnosci();
    void brakGrupyNicNieZapisuje();
    void poprawaBezPytanIZApostrofem();
    void usunietyWMiedzyczasie();
    void przedstawicieleZKontrahentem();
    void bladPrzedstawicielaCofaWszystko();
    void zaDlugieNazwiskoPrzedstawiciela();

    // ---- The editor ----------------------------------------------------------
    void edytorNowyPotemPopraw();
    void edytorBezZnakowSterujacych_data();
    void edytorBezZnakowSterujacych();
    void edytorBrakGrupyIZapisDoInnejBazy();
    void edytorBladPrzedstawicielaZostawiaDane();
    void edytorUsuwaniePrzedstawiciela();
    void edytorTerminPoSlowniku();
    void edytorSlownikiPoziomuDokumentow();
    void edytorPocztaIStrona();
    void edytorPocztaPrzezXdgEmail_data();
    void edytorPocztaPrzezXdgEmail();
    void edytorOdrzucaAdresZNaglowkami_data();
    void edytorOdrzucaAdresZNaglowkami();
    void edytorKlawisze();
};

// ---- Storage rules ---------------------------------------------------------

void TestKontrahent::regulyZapisu_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<int>("dni");
    QTest::newRow("liczba i słowo") << QStringLiteral("14 dni") << 14;
    QTest::newRow("puste") << QString() << 0;
    QTest::newRow("litery") << QStringLiteral("abc") << 0;
    QTest::newRow("spacje") << QStringLiteral(" 3 0") << 30;
    QTest::newRow("ułamek z kropką") << QStringLiteral("7.5 dnia") << 8;
    QTest::newRow("przecinek kończy") << QStringLiteral("21,5") << 21;
}

void TestKontrahent::regulyZapisu()
{
    QFETCH(QString, tekst);
    QFETCH(int, dni);
    TestEnv env;
    QVERIFY(env.isValid());
    KontrahentDraft d = szkic(grupa(env.db()));
    d.terDni = tekst;
    Odpowiedzi o;
    KontrahentWynik w;
    KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    QCOMPARE(w.stan, KontrahentWynik::Zapisany);
    const QVariant stored = env.db().scalar(QStringLiteral("SELECT TerDni FROM swkon WHERE Indkon = ?"), {w.indkon});
    QVERIFY(!stored.isNull());
    QCOMPARE(stored.toInt(), dni);
}

void TestKontrahent::nazwaBezZnakowFormatu_data()
{
    QTest::addColumn<QString>("wpisana");
    QTest::addColumn<QString>("zapisana");
    QTest::newRow("odwrócenie kierunku") << QStringLiteral(u"Faktura \u202Efdp.exe") << QStringLiteral("Faktura fdp.exe");
    QTest::newRow("izolacja i znaczniki") << QStringLiteral(u"\u2067Alfa\u2069 \u200Fsp.\u200E")
                                         << QStringLiteral("Alfa sp.");
    QTest::newRow("zerowej szerokości i BOM") << QStringLiteral(u"Be\u200Bta\uFEFF") << QStringLiteral("Beta");
    QTest::newRow("znak spoza płaszczyzny") << QStringLiteral(u"Gamma\U000E0041") << QStringLiteral("Gamma");
    QTest::newRow("polskie litery bez zmian") << QStringLiteral("Zażółć gęślą jaźń €")
                                              << QStringLiteral("Zażółć gęślą jaźń €");
}

// The editor's save stores a name without the format characters that
// would change what a reader sees (a right-to-left override above all).
void TestKontrahent::nazwaBezZnakowFormatu()
{
    QFETCH(QString, wpisana);
    QFETCH(QString, zapisana);
    TestEnv env;
    QVERIFY(env.isValid());
    KontrahentDraft d = szkic(grupa(env.db()), wpisana);
    d.uwagi = wpisana;
    Odpowiedzi o;
    KontrahentWynik w;
    KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    QCOMPARE(w.stan, KontrahentWynik::Zapisany);
    const auto rs = env.db().snapshot(QStringLiteral("SELECT Nazwa, Uwagi FROM swkon WHERE Indkon = ?"), {w.indkon});
    QCOMPARE(rs.text(QStringLiteral("Nazwa")), zapisana);
    QCOMPARE(rs.text(QStringLiteral("Uwagi")), zapisana);
}

void TestKontrahent::zapisTerPlatISymIde()
{
    TestEnv env;
    QVERIFY(env.isValid());
    const qint64 g = grupa(env.db());
    Odpowiedzi o;

    // Empty texts as Null, "(brak)" as Null, an empty counting text kept.
    KontrahentDraft d = szkic(g);
    d.terPlat = QString();
    d.symIde = QVariant();
    d.aktywny = false;
    d.poziom = 3;
    KontrahentWynik w;
    KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    QCOMPARE(w.stan, KontrahentWynik::Zapisany);
    platform::db::RecordSet rs = env.db().snapshot(QStringLiteral("SELECT * FROM swkon WHERE Indkon = ?"), {w.indkon});
    QVERIFY(rs.isNull(QStringLiteral("SymIde")));
    QVERIFY(rs.isNull(QStringLiteral("Kod")));
    QVERIFY(!rs.isNull(QStringLiteral("TerPlat")));
    QCOMPARE(rs.text(QStringLiteral("TerPlat")), QString());
    QCOMPARE(rs.integer(QStringLiteral("Aktywny")), 0);
    QCOMPARE(rs.integer(QStringLiteral("Poziom")), 3);
    QCOMPARE(rs.text(QStringLiteral("Indoso")), QStringLiteral("AD"));
    QVERIFY(!rs.isNull(QStringLiteral("Datazap")));

    // A counting text of 35 characters keeps its first 30.
    d = szkic(g, QStringLiteral("Druga"));
    d.terPlat = QStringLiteral("od daty otrzymania faktury VAT xyz");
    d.terPlat += QStringLiteral("1");
    QCOMPARE(d.terPlat.size(), 35);
    d.symIde = QStringLiteral("NIP");
    KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    rs = env.db().snapshot(QStringLiteral("SELECT TerPlat, SymIde FROM swkon WHERE Indkon = ?"), {w.indkon});
    QCOMPARE(rs.text(QStringLiteral("TerPlat")), d.terPlat.left(30));
    QCOMPARE(rs.text(QStringLiteral("SymIde")), QStringLiteral("NIP"));

    // A term beyond the column is refused before anything is written.
    d = szkic(g, QStringLiteral("Trzecia"));
    d.terDni = QStringLiteral("99999");
    const qint64 przed = ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon"));
    QVERIFY_THROWS_EXCEPTION(core::ProgramError, KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w));
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon")), przed);
}

// ---- The save service ------------------------------------------------------

void TestKontrahent::pytaniaWKolejnosci_data()
{
    QTest::addColumn<QList<bool>>("odpowiedzi");
    QTest::addColumn<int>("pytan");
    QTest::addColumn<bool>("zapisany");
    QTest::newRow("nie na numer") << QList<bool>{false} << 1 << false;
    QTest::newRow("tak, nie") << QList<bool>{true, false} << 2 << false;
    QTest::newRow("tak, tak") << QList<bool>{true, true} << 2 << true;
}

void TestKontrahent::pytaniaWKolejnosci()
{
    QFETCH(QList<bool>, odpowiedzi);
    QFETCH(int, pytan);
    QFETCH(bool, zapisany);
    TestEnv env;
    QVERIFY(env.isValid());
    const qint64 g = grupa(env.db());
    // Texts with an apostrophe are looked up like any other.
    KontrahentDraft d = szkic(g, QStringLiteral("O'Brien i S-ka"));
    d.numIde = QStringLiteral("123'45");
    Odpowiedzi o;
    KontrahentWynik w;
    KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    QCOMPARE(w.stan, KontrahentWynik::Zapisany);
    QVERIFY(o.zadane.isEmpty());

    o.tak = odpowiedzi;
    KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    QCOMPARE(o.zadane.size(), pytan);
    QCOMPARE(o.zadane.first(), PytanieDuplikatNumeru(QStringLiteral("123'45")));
    QCOMPARE(o.domyslne.first(), false);
    if (pytan > 1) {
        QCOMPARE(o.zadane.at(1), PytanieDuplikatNazwy(QStringLiteral("O'Brien i S-ka")));
        QCOMPARE(o.domyslne.at(1), false);
    }
    QCOMPARE(w.stan, zapisany ? KontrahentWynik::Zapisany : KontrahentWynik::Rezygnacja);
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon WHERE Nazwa = ?"), {d.nazwa}),
             zapisany ? 2 : 1);
}

void TestKontrahent::brakGrupyNicNieZapisuje()
{
    TestEnv env;
    QVERIFY(env.isValid());
    const qint64 przed = ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon"));
    for (const bool tak : {true, false}) {
        KontrahentDraft d = szkic(0);
        d.indgko = QVariant();
        Odpowiedzi o;
        o.tak = {tak};
        KontrahentWynik w;
        KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
        QCOMPARE(w.stan, KontrahentWynik::BrakGrupy);
        QCOMPARE(w.otworzGrupy, tak);
        QCOMPARE(o.zadane, QStringList{kPytanieBrakGrupy});
        QCOMPARE(o.domyslne, QList<bool>{true});
    }
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon")), przed);
}

void TestKontrahent::poprawaBezPytanIZApostrofem()
{
    TestEnv env;
    QVERIFY(env.isValid());
    const qint64 g = grupa(env.db());
    Odpowiedzi o;
    KontrahentWynik w1, w2;
    KontrahentZapisz(env.db(), szkic(g, QStringLiteral("Pierwsza")), QStringLiteral("AD"), o, w1);
    KontrahentZapisz(env.db(), szkic(g, QStringLiteral("Druga")), QStringLiteral("AD"), o, w2);
    QVERIFY(w1.nowy && w2.nowy && w1.indkon != w2.indkon);

    // A correction to another contractor's name asks nothing.
    KontrahentDraft d = szkic(g, QStringLiteral("Pierwsza"));
    d.indkon = w2.indkon;
    KontrahentZapisz(env.db(), d, QStringLiteral("XY"), o, w2);
    QCOMPARE(w2.stan, KontrahentWynik::Zapisany);
    QVERIFY(!w2.nowy);
    QVERIFY(o.zadane.isEmpty());
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon WHERE Nazwa = 'Pierwsza'")), 2);
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT Indoso FROM swkon WHERE Indkon = ?"), {w2.indkon}).toString(),
             QStringLiteral("XY"));
}

void TestKontrahent::usunietyWMiedzyczasie()
{
    TestEnv env;
    QVERIFY(env.isValid());
    const qint64 g = grupa(env.db());
    Odpowiedzi o;
    KontrahentWynik w;
    KontrahentZapisz(env.db(), szkic(g), QStringLiteral("AD"), o, w);
    env.db().execute(QStringLiteral("DELETE FROM swkon WHERE Indkon = ?"), {w.indkon});
    KontrahentDraft d = szkic(g);
    d.indkon = w.indkon;
    try {
        KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
        QFAIL("the save of a deleted contractor succeeded");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), platform::db::err::NoCurrentRecord);
    }
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon WHERE Indkon = ?"), {d.indkon}), 0);
}

void TestKontrahent::przedstawicieleZKontrahentem()
{
    TestEnv env;
    QVERIFY(env.isValid());
    KontrahentDraft d = szkic(grupa(env.db()));
    PrzedstawicielDraft a;
    a.nazwisko = QStringLiteral("Kowalski");
    PrzedstawicielDraft bez;
    bez.stanowisko = QStringLiteral("Kierownik");
    bez.telefon = QStringLiteral("123");
    PrzedstawicielDraft b;
    b.imie = QStringLiteral("Anna");
    b.email = QStringLiteral("anna@firma.pl");
    d.przedstawiciele = {a, bez, b};
    Odpowiedzi o;
    KontrahentWynik w;
    KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    QCOMPARE(w.stan, KontrahentWynik::Zapisany);
    QVERIFY(w.dodanoPrzedstawiciela);
    QCOMPARE(w.kluczePrzedstawicieli.size(), 3);
    QVERIFY(w.kluczePrzedstawicieli.at(1).isNull());
    // Both named ones belong to the new contractor; the nameless one is dropped.
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swpko WHERE Indkon = ?"), {w.indkon}), 2);
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swpko")), 2);
    platform::db::RecordSet rs = env.db().snapshot(
        QStringLiteral("SELECT * FROM swpko WHERE Indpko = ?"), {w.kluczePrzedstawicieli.at(0)});
    QVERIFY(rs.isNull(QStringLiteral("Imie")));
    QCOMPARE(rs.text(QStringLiteral("Indoso")), QStringLiteral("AD"));

    // A stored one shown again is written again with its contractor kept.
    env.db().execute(QStringLiteral("UPDATE swpko SET Datazap = '2000-01-01 00:00:00', Indoso = 'QQ'"));
    a.indpko = w.kluczePrzedstawicieli.at(0);
    d.indkon = w.indkon;
    d.przedstawiciele = {a};
    KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    QVERIFY(!w.dodanoPrzedstawiciela);
    rs = env.db().snapshot(QStringLiteral("SELECT * FROM swpko WHERE Indpko = ?"), {a.indpko});
    QCOMPARE(rs.integer(QStringLiteral("Indkon")), d.indkon);
    QCOMPARE(rs.text(QStringLiteral("Indoso")), QStringLiteral("AD"));
    QVERIFY(rs.text(QStringLiteral("Datazap")) > QStringLiteral("2000-01-01 00:00:00"));
}

void TestKontrahent::bladPrzedstawicielaCofaWszystko()
{
    TestEnv env;
    QVERIFY(env.isValid());
    KontrahentDraft d = szkic(grupa(env.db()));
    PrzedstawicielDraft p;
    p.nazwisko = QStringLiteral("Kowalski");
    d.przedstawiciele = {p};
    Odpowiedzi o;
    KontrahentWynik w;
    const qint64 przed = ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon"));
    // The representative's row cannot be written (the database refuses it).
    env.db().execute(QStringLiteral("CREATE TRIGGER zablokowany BEFORE INSERT ON swpko "
                                    "BEGIN SELECT RAISE(ABORT, 'przedstawiciel zablokowany'); END"));
    QVERIFY_THROWS_EXCEPTION(DbError, KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w));
    QCOMPARE(w.etap, KontrahentWynik::Przedstawiciel);
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon")), przed);
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swpko")), 0);
    QVERIFY(!env.db().inTransaction());
}

// ---- The editor ---------------------------------------------------------------

// Control characters pasted into the editor's boxes (ESC, BEL, a tab, a
// line end) are never stored: the short name printed on transfers and the
// one-line boxes get a blank for a tab or a line end and lose the others;
// the name, a box of several lines, keeps its line ends.
void TestKontrahent::edytorBezZnakowSterujacych_data()
{
    QTest::addColumn<QString>("wklejona");
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<QString>("skrot");
    QTest::newRow("ESC i BEL") << QStringLiteral("Alfa\x1B[2J\a sp.") << QStringLiteral("Alfa[2J sp.")
                               << QStringLiteral("Alfa[2J sp.");
    QTest::newRow("tabulator") << QStringLiteral("Beta\tsp.") << QStringLiteral("Beta sp.") << QStringLiteral("Beta sp.");
    QTest::newRow("koniec wiersza") << QStringLiteral("Gamma\nsp. j.") << QStringLiteral("Gamma\nsp. j.")
                                    << QStringLiteral("Gamma sp. j.");
}

void TestKontrahent::edytorBezZnakowSterujacych()
{
    QFETCH(QString, wklejona);
    QFETCH(QString, nazwa);
    QFETCH(QString, skrot);
    Edytor t;
    QVERIFY(t.env.isValid());
    Okna okna;
    dokSWKON *w = t.nowy();
    w->cmbGrupa->setValue(t.grupa);
    for (QWidget *pole : {static_cast<QWidget *>(w->txtSkrot), static_cast<QWidget *>(w->txtNazwa)}) {
        QApplication::clipboard()->setText(wklejona);
        pole->setFocus();
        QTest::keyClick(pole, Qt::Key_V, Qt::ControlModifier);
    }
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QVERIFY(okna.zadane.isEmpty());
    const auto rs = t.db().snapshot(QStringLiteral("SELECT Nazwa, Skrot FROM swkon"));
    QCOMPARE(rs.rows().size(), std::size_t(1));
    QCOMPARE(rs.text(QStringLiteral("Nazwa")), nazwa);
    QCOMPARE(rs.text(QStringLiteral("Skrot")), skrot);
}

void TestKontrahent::edytorNowyPotemPopraw()
{
    Edytor t;
    QVERIFY(t.env.isValid());
    Okna okna;
    dokSWKON *w = t.nowy();
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Nowy kontrahent"));
    QCOMPARE(w->cmbTerPlat->currentText(), QStringLiteral("[data]"));
    QVERIFY(w->cbAktywny->isChecked());
    QCOMPARE(w->cmbPoziom->text(), QStringLiteral("Bazowy"));

    wpisz(w->txtSymbol, QStringLiteral("ABC"));
    w->cmbGrupa->setValue(t.grupa);
    const QString nazwa = QString(80, QLatin1Char('N'));
    wpisz(w->txtNazwa, nazwa);
    w->txtSymbol->setFocus();   // leaving the name fills the short name
    QCOMPARE(w->txtSkrot->text(), nazwa.left(60));
    wpisz(w->cmbTerDni->lineEdit(), QStringLiteral("14 dni"));

    // Two entries before the contractor has a key: the first waits in the list.
    w->tabs->setCurrentIndex(1);
    QTest::mouseClick(w->cmdPNowy, Qt::LeftButton);
    QCOMPARE(w->fraPrzed->title(), kRamkaNowy);
    wpisz(w->txtPNazwisko, QStringLiteral("Nowak"));
    QTest::mouseClick(w->cmdPNowy, Qt::LeftButton);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swpko")).toInt(), 0);
    QCOMPARE(w->lstSWPKO->rowCount(), 1);
    wpisz(w->txtPImie, QStringLiteral("Ewa"));
    wpisz(w->txtPNazwisko, QStringLiteral("Kowal"));

    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    const qint64 key = w->txtIndkon->text().toLongLong();
    QVERIFY(key > 0);
    QCOMPARE(w->windowTitle(), QStringLiteral("Dane kontrahenta: ABC"));
    QCOMPARE(w->tag(), kTrybPopraw);
    QCOMPARE(t.lista.raporty, QStringList{QStringLiteral("Nowy ") + QString::number(key)});
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT TerDni FROM swkon WHERE Indkon = ?"), {key}).toInt(), 14);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT Skrot FROM swkon WHERE Indkon = ?"), {key}).toString(), nazwa.left(60));
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swpko WHERE Indkon = ?"), {key}).toInt(), 2);
    // A representative was added: the editor stays open on the stored one.
    QVERIFY(w->isVisible());
    QCOMPARE(w->lstSWPKO->text(), QStringLiteral("Kowal Ewa"));
    QCOMPARE(w->fraPrzed->title(), kRamkaDane);

    // The next save updates that row and closes.
    wpisz(w->txtSymbol, QStringLiteral("ABD"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swkon WHERE Indkon = ?"), {key}).toInt(), 1);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT Symbol FROM swkon WHERE Indkon = ?"), {key}).toString(),
             QStringLiteral("ABD"));
    QCOMPARE(t.lista.raporty.last(), QStringLiteral("Popraw ") + QString::number(key));
    QVERIFY(!w->isVisible());
    QCOMPARE(w->txtIndkon->text(), QStringLiteral("0"));
    QVERIFY(okna.zadane.isEmpty());

    // Opened again for that contractor: the form shows it and its people.
    dokSWKON *w2 = dokSWKON::Otworz(&t.lista, nullptr, kTrybPopraw, key);
    QCOMPARE(w2, w);
    QCOMPARE(w->txtSymbol->text(), QStringLiteral("ABD"));
    QCOMPARE(w->cmbTerDni->currentText(), QStringLiteral("14"));
    QCOMPARE(w->lstSWPKO->rowCount(), 2);
    QVERIFY(!forms_common::FormDataChanged(w));
}

void TestKontrahent::edytorBrakGrupyIZapisDoInnejBazy()
{
    Edytor t;
    QVERIFY(t.env.isValid());
    Okna okna;
    QStringList otwarte;
    dokSWKON::slownikPokaz = [&](const QString &n, QWidget *) { otwarte << n; };
    dokSWKON *w = t.nowy();
    wpisz(w->txtNazwa, QStringLiteral("Bez grupy"));
    okna.odpowiedzi = {core::MessageBox::Yes};
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(okna.zadane, QStringList{kPytanieBrakGrupy});
    QCOMPARE(otwarte, QStringList{QStringLiteral("sloSWGKO")});
    QVERIFY(w->isVisible());
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swkon")).toInt(), 0);
    dokSWKON::slownikPokaz = {};

    // Another database opened meanwhile: nothing is written into it.
    w->cmbGrupa->setValue(t.grupa);
    platform::db::Database inna;
    inna.open(t.env.createDatabase(QStringLiteral("Inna.mdb")));
    t.kontekst.otwartaBaza = &inna;
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(okna.zadane.size(), 2);
    QCOMPARE(okna.zadane.last(), QStringLiteral("Otwarta jest inna baza danych niż ta, z której odczytano "
                                                "kontrahenta. Dane nie zostały zapisane."));
    QVERIFY(w->isVisible());
    QCOMPARE(inna.scalar(QStringLiteral("SELECT COUNT(*) FROM swkon")).toInt(), 0);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swkon")).toInt(), 0);
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Bez grupy"));

    // The switch broadcast closes the editor without a question or a save.
    QPointer<dokSWKON> p(w);
    w->BaseChange();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(p.isNull());
    QCOMPARE(okna.zadane.size(), 2);
    QCOMPARE(inna.scalar(QStringLiteral("SELECT COUNT(*) FROM swkon")).toInt(), 0);
}

// A representative's surname longer than its column is refused by the
// record check, which names the field, before anything is written.
void TestKontrahent::zaDlugieNazwiskoPrzedstawiciela()
{
    TestEnv env;
    QVERIFY(env.isValid());
    KontrahentDraft d = szkic(grupa(env.db()));
    PrzedstawicielDraft p;
    p.nazwisko = QStringLiteral("Nazwisko dłuższe niż trzydzieści znaków");
    d.przedstawiciele = {p};
    Odpowiedzi o;
    Komunikaty k;
    KontrahentWynik w;
    KontrahentZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    QCOMPARE(w.stan, KontrahentWynik::Odrzucony);
    QCOMPARE(o.komunikaty, QStringList{QStringLiteral("Pole [NAZWISKO] może zawierać najwyżej 30 znaków. Skróć tekst "
                                                      "i spróbuj ponownie.")});
    QVERIFY(k.pokazane.isEmpty());
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swkon")), 0);
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swpko")), 0);
}

void TestKontrahent::edytorBladPrzedstawicielaZostawiaDane()
{
    Edytor t;
    QVERIFY(t.env.isValid());
    ErrorCapture bledy;
    dokSWKON *w = t.nowy();
    w->cmbGrupa->setValue(t.grupa);
    wpisz(w->txtNazwa, QStringLiteral("Firma"));
    QTest::mouseClick(w->cmdPNowy, Qt::LeftButton);
    wpisz(w->txtPNazwisko, QStringLiteral("Kowalski"));
    // The representative's row cannot be written (the database refuses it).
    t.db().execute(QStringLiteral("CREATE TRIGGER zablokowany BEFORE INSERT ON swpko "
                                  "BEGIN SELECT RAISE(ABORT, 'przedstawiciel zablokowany'); END"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(bledy.procedures(), QStringList{QStringLiteral("Nowy kontrahent:ZapiszPrzed")});
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swkon")).toInt(), 0);
    QVERIFY(w->isVisible());
    QCOMPARE(w->txtIndkon->text(), QString());
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Firma"));
    QCOMPARE(w->fraPrzed->title(), kRamkaNowy);

    // Once the database takes it, the same save stores both.
    t.db().execute(QStringLiteral("DROP TRIGGER zablokowany"));
    wpisz(w->txtPNazwisko, QStringLiteral("Krótkie"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swpko WHERE Nazwisko = 'Krótkie'")).toInt(), 1);
}

void TestKontrahent::edytorUsuwaniePrzedstawiciela()
{
    Odpowiedzi pytania;   // the editor's questions, through the window context
    Edytor t;
    QVERIFY(t.env.isValid());
    KontrahentDraft d = szkic(t.grupa);
    PrzedstawicielDraft a, b;
    a.nazwisko = QStringLiteral("Adamski");
    b.nazwisko = QStringLiteral("Zieliński");
    d.przedstawiciele = {a, b};
    Odpowiedzi o;
    KontrahentWynik wynik;
    KontrahentZapisz(t.db(), d, QStringLiteral("AD"), o, wynik);
    dokSWKON *w = dokSWKON::Otworz(&t.lista, nullptr, kTrybPopraw, wynik.indkon);
    QCOMPARE(w->lstSWPKO->rowCount(), 2);
    QCOMPARE(w->txtPNazwisko->text(), QStringLiteral("Adamski"));
    t.kontekst.pytania = &pytania;

    // "&Usuń" under a new entry deletes nothing.
    QTest::mouseClick(w->cmdPNowy, Qt::LeftButton);
    QTest::mouseClick(w->cmdPUsun, Qt::LeftButton);
    QVERIFY(pytania.zadane.isEmpty());
    QCOMPARE(w->fraPrzed->title(), kRamkaDane);

    // Otherwise it asks first, No by default; No keeps the row.
    QTest::mouseClick(w->cmdPUsun, Qt::LeftButton);
    QCOMPARE(pytania.zadane, QStringList{QStringLiteral("Usunąć przedstawiciela: Adamski?")});
    QCOMPARE(pytania.domyslne, QList<bool>{false});
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swpko")).toInt(), 2);
    pytania.tak = {true, true};
    QTest::mouseClick(w->cmdPUsun, Qt::LeftButton);
    QTest::mouseClick(w->cmdPUsun, Qt::LeftButton);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swpko")).toInt(), 0);
    // The last one gone: the fields are empty and disabled.
    QCOMPARE(w->txtPNazwisko->text(), QString());
    QVERIFY(!w->txtPNazwisko->isEnabled());
    // Cancel does not bring them back.
    QTest::mouseClick(w->cmdAnuluj, Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swpko")).toInt(), 0);
}

void TestKontrahent::edytorTerminPoSlowniku()
{
    Edytor t;
    QVERIFY(t.env.isValid());
    dokSWKON::slownikPokaz = [&](const QString &n, QWidget *) {
        if (n == QLatin1String("sloSWDNI"))
            t.db().execute(QStringLiteral("INSERT INTO swdni (Inddni, Nazwa) VALUES (45, '45 dni')"));
    };
    dokSWKON *w = t.nowy();
    wpisz(w->cmbTerDni->lineEdit(), QStringLiteral("30"));
    QTest::keyClick(w->cmbTerDni->lineEdit(), Qt::Key_Insert);
    dokSWKON::slownikPokaz = {};
    QCOMPARE(w->cmbTerDni->currentText(), QStringLiteral("30"));
    QVERIFY(w->cmbTerDni->findText(QStringLiteral("45")) >= 0);
    QVERIFY(forms_common::FormDataChanged(w));
}

// The documents-only level may not change the groups, payment forms or
// terms: the combos' Insert does not open them, the missing group's question
// is not asked, and a window made by name lets nothing be saved; the other
// dictionaries stay open to the level.
void TestKontrahent::edytorSlownikiPoziomuDokumentow()
{
    Odpowiedzi rozmowa;
    Edytor t;
    QVERIFY(t.env.isValid());
    t.kontekst.pytania = &rozmowa;
    t.zalogowany.uzytkownik(QStringLiteral("AD"), QStringLiteral("EDW"));
    // The program's own opener (other tests put theirs in its place).
    dokSWKON::slownikPokaz = [](const QString &n, QWidget *o) { SlownikPokazModalnie(n, o); };
    dokSWKON *w = t.nowy();
    w->cmbGrupa->setFocus();
    QTest::keyClick(w->cmbGrupa, Qt::Key_Insert);
    QCOMPARE(rozmowa.komunikaty, QStringList{core::OdmowaSlownika()});
    QVERIFY(!SlownikZaladowany(QStringLiteral("sloSWGKO")));
    wpisz(w->txtNazwa, QStringLiteral("Bez grupy"));
    w->cmbGrupa->setValue(QVariant());
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QVERIFY(rozmowa.zadane.isEmpty());
    QCOMPARE(rozmowa.komunikaty.last(), kBrakGrupy);
    QCOMPARE(ile(t.db(), QStringLiteral("SELECT COUNT(*) FROM swkon")), 0);

    QWidget wlasciciel;
    for (const char *nazwa : {"sloSWGKO", "sloSWFPL", "sloSWDNI", "sloSWRCH", "sloSWOPK"}) {
        const bool otwarty = qstrcmp(nazwa, "sloSWOPK") == 0;
        std::unique_ptr<SlownikOkno> s(SlownikUtworz(QString::fromLatin1(nazwa), &wlasciciel));
        s->show();
        QCOMPARE(s->cmdNowy->isEnabled(), otwarty);
        s->cmdNowy_Click();
        if (auto *pole = s->findChild<QLineEdit *>(QStringLiteral("txtNazwa")); pole && pole->isEnabled())
            wpisz(pole, QStringLiteral("Nowa"));
        QCOMPARE(s->cmdZapisz->isEnabled(), otwarty);
        if (!otwarty)
            QVERIFY2(!s->Zapisz(), nazwa);
    }
    QCOMPARE(ile(t.db(), QStringLiteral("SELECT COUNT(*) FROM swgko")), 1);
    dokSWKON::slownikPokaz = {};
}

void TestKontrahent::edytorPocztaIStrona()
{
    Odpowiedzi rozmowa;   // the editor's messages, through the window context
    Edytor t;
    QVERIFY(t.env.isValid());
    t.kontekst.pytania = &rozmowa;
    Komunikaty komunikaty;
    QList<QUrl> strony;
    platform::shell::setOpener([&](const QUrl &u) { strony << u; return true; });
    const auto bezOtwierania = qScopeGuard([] { platform::shell::setOpener({}); });
    QList<QByteArray> poczta;
    QList<platform::mail::Route> drogi;
    platform::mail::setComposer([&](const platform::mail::Message &, platform::mail::Route r, const QByteArray &m) {
        poczta << m;
        drogi << r;
        return true;
    });
    dokSWKON *w = t.nowy();

    // An empty address does nothing.
    QTest::mouseClick(w->txtEmail->button(), Qt::LeftButton);
    QTest::mouseClick(w->txtWww->button(), Qt::LeftButton);
    QVERIFY(poczta.isEmpty() && strony.isEmpty() && komunikaty.pokazane.isEmpty() && rozmowa.komunikaty.isEmpty());

    core::BezMapi = QStringLiteral("1");
    w->txtEmail->setText(QStringLiteral("biuro@firma.pl"));
    QTest::mouseClick(w->txtEmail->button(), Qt::LeftButton);
    QCOMPARE(poczta, QList<QByteArray>{QByteArray("mailto:biuro@firma.pl?subject=")});
    QCOMPARE(drogi.first(), platform::mail::Route::MailtoUrl);
    // An address that would add a header field is refused.
    w->txtEmail->setText(QStringLiteral("a@b.pl?bcc=x@y.pl"));
    QTest::mouseClick(w->txtEmail->button(), Qt::LeftButton);
    QCOMPARE(poczta.size(), 1);
    QCOMPARE(komunikaty.pokazane.size(), 1);
    core::BezMapi = QStringLiteral("0");

    w->txtWww->setText(QStringLiteral("www.firma.pl"));
    QTest::mouseClick(w->txtWww->button(), Qt::LeftButton);
    QCOMPARE(strony, QList<QUrl>{QUrl(QStringLiteral("http://www.firma.pl"))});
    for (const char *zly : {"file:///etc/passwd", "javascript:alert(1)", "smb://serwer/udzial"}) {
        w->txtWww->setText(QString::fromLatin1(zly));
        QTest::mouseClick(w->txtWww->button(), Qt::LeftButton);
    }
    QCOMPARE(strony.size(), 1);
    const QString tylkoStrony =
        QStringLiteral("Można otworzyć tylko adres strony internetowej (http:// lub https://): ");
    QCOMPARE(rozmowa.komunikaty, (QStringList{tylkoStrony + QStringLiteral("file:///etc/passwd"),
                                              tylkoStrony + QStringLiteral("javascript:alert(1)"),
                                              tylkoStrony + QStringLiteral("smb://serwer/udzial")}));
    // A page the system cannot open.
    // A page the system cannot open: told once the desktop has answered.
    platform::shell::setOpener([](const QUrl &) { return false; });
    w->txtWww->setText(QStringLiteral("https://www.firma.pl"));
    const auto przed = rozmowa.komunikaty.size();
    QTest::mouseClick(w->txtWww->button(), Qt::LeftButton);
    QTRY_COMPARE(rozmowa.komunikaty.size(), przed + 1);
    QCOMPARE(rozmowa.komunikaty.last(), QStringLiteral("Nie można otworzyć strony: https://www.firma.pl"));
    QCOMPARE(komunikaty.pokazane.size(), 1);
    platform::mail::setComposer({});
}

void TestKontrahent::edytorPocztaPrzezXdgEmail_data()
{
    QTest::addColumn<QString>("pole");   // "txtEmail" (the contractor's) or "txtPEmail" (the representative's)
    QTest::addColumn<QString>("kanal");  // "Bez MAPI": "0" the mail program, "1" "Inny program pocztowy"
    QTest::addColumn<int>("wynik");      // how the stand-in ends
    QTest::addColumn<bool>("wolny");     // it ends only when the test says so, long after the click
    QTest::newRow("kontrahent") << "txtEmail" << "0" << 0 << false;
    QTest::newRow("przedstawiciel") << "txtPEmail" << "0" << 0 << false;
    QTest::newRow("kontrahent, program pocztowy zawodzi") << "txtEmail" << "0" << 1 << false;
    QTest::newRow("kontrahent, program pocztowy zawodzi po długim czasie") << "txtEmail" << "0" << 1 << true;
    QTest::newRow("kontrahent, program pocztowy zostaje otwarty") << "txtEmail" << "0" << 0 << true;
    QTest::newRow("inny program pocztowy, brak programu") << "txtEmail" << "1" << 1 << false;
    QTest::newRow("inny program pocztowy, brak programu po długim czasie") << "txtEmail" << "1" << 1 << true;
    QTest::newRow("inny program pocztowy, otwarty") << "txtEmail" << "1" << 0 << false;
}

// "Wyślij..." beside an address, clicked as a user does, with the desktop's
// own xdg-email (channel "0", behind a stand-in mail program: the one the
// MAILER variable names) or xdg-open (channel "1", "Inny program
// pocztowy", behind a stand-in browser, which is what xdg-open tries when no
// mail program is set up), each recording what it got: the mail program
// gets a new mail to the address; when it fails, the user is told that no
// mail program could be opened, whenever that comes. A slow stand-in waits
// for the test's word: the click has returned and the window takes input
// while the desktop still looks for a mail program.
void TestKontrahent::edytorPocztaPrzezXdgEmail()
{
    QFETCH(QString, pole);
    QFETCH(QString, kanal);
    QFETCH(int, wynik);
    QFETCH(bool, wolny);
    const QString launcher = kanal == QLatin1String("1") ? QStringLiteral("xdg-open") : QStringLiteral("xdg-email");
    if (QStandardPaths::findExecutable(launcher).isEmpty())
        QSKIP("xdg-utils is not installed");
    QTemporaryDir bin;
    const QString zapis = bin.filePath(QStringLiteral("poczta.txt"));
    const QString brama = bin.filePath(QStringLiteral("koniec"));
    const QString program = bin.filePath(QStringLiteral("program-pocztowy"));
    {
        QFile s(program);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\"\nmv \"$0.tmp\" \"" + QFile::encodeName(zapis) + "\"\n");
        if (wolny)
            s.write(fixture::czekajNaSlowo(brama));
        s.write("exit " + QByteArray::number(wynik) + "\n");
    }
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The stand-in is the only program the launchers find: no desktop, no
    // display whose settings name another.
    std::vector<std::pair<const char *, std::optional<QByteArray>>> srodowisko;
    for (const char *zmienna : {"MAILER", "BROWSER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP",
                                "DESKTOP_SESSION"}) {
        srodowisko.emplace_back(zmienna, qEnvironmentVariableIsSet(zmienna) ? std::optional(qgetenv(zmienna))
                                                                           : std::nullopt);
        qunsetenv(zmienna);
    }
    qputenv(kanal == QLatin1String("1") ? "BROWSER" : "MAILER", QFile::encodeName(program));
    const auto przywroc = qScopeGuard([&] {
        for (const auto &[zmienna, wartosc] : srodowisko) {
            if (wartosc)
                qputenv(zmienna, *wartosc);
            else
                qunsetenv(zmienna);
        }
        core::BezMapi.clear();
    });
    core::BezMapi = kanal;
    Edytor t;
    QVERIFY(t.env.isValid());
    Komunikaty komunikaty;
    // However the test ends, the stand-in gets its word and the launcher
    // (which waits for it) is awaited before the folder goes, while the
    // window and the stand-in of the messages are still there to be told.
    const auto koniec = qScopeGuard([&] {
        QFile(brama).open(QIODevice::WriteOnly);
        fixture::zakonczProcesy(60000);
        QCoreApplication::processEvents();
    });
    dokSWKON *w = t.nowy();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto *adres = w->findChild<platform::controls::WolClick *>(pole);
    QVERIFY(adres);
    for (int i = 0; i < w->tabs->count(); ++i)
        if (w->tabs->widget(i)->isAncestorOf(adres))
            w->tabs->setCurrentIndex(i);
    // The representative's address takes text once "Nowy" made a new one.
    if (pole == QLatin1String("txtPEmail"))
        QVERIFY(fixture::kliknijOknem(w->cmdPNowy));
    QVERIFY(adres->button()->isVisible() && adres->button()->isEnabled());
    adres->setText(QStringLiteral("biuro@firma.pl"));
    QVERIFY(fixture::kliknijOknem(adres->button()));
    QVERIFY(!QApplication::overrideCursor());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(zapis), 60000);
    {
        QFile z(zapis);
        QVERIFY(z.open(QIODevice::ReadOnly));
        QCOMPARE(z.readAll(), kanal == QLatin1String("1") ? QByteArray("mailto:biuro@firma.pl?subject=\n")
                                                          : QByteArray("mailto:biuro@firma.pl\n"));
    }
    if (wolny) {
        // The desktop is still at it: the window has said nothing yet and
        // takes a key (the name typed goes into its box).
        QVERIFY(!QFile::exists(brama));
        QCOMPARE(komunikaty.pokazane, QStringList());
        w->tabs->setCurrentIndex(0);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->txtNazwa->setFocus();
        QVERIFY(fixture::klawiszOknem(w->txtNazwa, Qt::Key_X));
        QCOMPARE(w->txtNazwa->text(), QStringLiteral("x"));
        QFile b(brama);
        QVERIFY(b.open(QIODevice::WriteOnly));
    }
    if (wynik == 0) {
        // A mail program that stays open (or ended well) is the mail
        // prepared: nothing is said.
        QCoreApplication::processEvents();
        QCOMPARE(komunikaty.pokazane, QStringList());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(komunikaty.pokazane.size(), 1, 60000);
        QVERIFY2(komunikaty.pokazane.front().startsWith(QStringLiteral("Nie można otworzyć programu pocztowego.")),
                 qPrintable(komunikaty.pokazane.front()));
        QVERIFY(komunikaty.pokazane.front().contains(QStringLiteral("biuro@firma.pl")));
    }
    QVERIFY(!QApplication::overrideCursor());
}

void TestKontrahent::edytorOdrzucaAdresZNaglowkami_data()
{
    QTest::addColumn<bool>("przedstawiciel");   // typed for a representative, else for the firm
    QTest::addColumn<QString>("adres");
    const QString zalacznik = QStringLiteral("mailto:x@example.invalid?attach=~/.ssh/id_rsa&bcc=y@example.invalid");
    QTest::newRow("firma, mailto z załącznikiem") << false << zalacznik;
    QTest::newRow("firma, opcja") << false << QStringLiteral("-a@b.pl");
    QTest::newRow("przedstawiciel, mailto z załącznikiem") << true << zalacznik;
    QTest::newRow("przedstawiciel, dwa adresy") << true << QStringLiteral("a@b.pl, c@d.pl");
}

// An e-mail that is not one plain address is refused where it is typed: the
// save says why, stores nothing and keeps what was typed; corrected, it is
// stored.
void TestKontrahent::edytorOdrzucaAdresZNaglowkami()
{
    QFETCH(bool, przedstawiciel);
    QFETCH(QString, adres);
    Odpowiedzi rozmowa;
    Edytor t;
    QVERIFY(t.env.isValid());
    t.kontekst.pytania = &rozmowa;
    Okna okna;
    dokSWKON *w = t.nowy();
    wpisz(w->txtSymbol, QStringLiteral("ADR"));
    w->cmbGrupa->setValue(t.grupa);
    wpisz(w->txtNazwa, QStringLiteral("Firma z adresem"));
    QLineEdit *pole = przedstawiciel ? w->txtPEmail->lineEdit() : w->txtEmail->lineEdit();
    if (przedstawiciel) {
        w->tabs->setCurrentIndex(1);
        QTest::mouseClick(w->cmdPNowy, Qt::LeftButton);
        wpisz(w->txtPNazwisko, QStringLiteral("Nowak"));
    }
    pole->setText(adres);
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(rozmowa.komunikaty.size(), 1);
    QVERIFY2(rozmowa.komunikaty.front().contains(QStringLiteral("nie jest pojedynczym adresem")),
             qPrintable(rozmowa.komunikaty.front()));
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swkon WHERE Symbol = 'ADR'")).toInt(), 0);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swpko")).toInt(), 0);
    QVERIFY(w->isVisible());
    QCOMPARE(pole->text(), adres);

    pole->setText(QStringLiteral("biuro@firma.pl"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(rozmowa.komunikaty.size(), 1);
    QCOMPARE(t.db()
                 .scalar(przedstawiciel ? QStringLiteral("SELECT Email FROM swpko WHERE Nazwisko = 'Nowak'")
                                        : QStringLiteral("SELECT Email FROM swkon WHERE Symbol = 'ADR'"))
                 .toString(),
             QStringLiteral("biuro@firma.pl"));
}

void TestKontrahent::edytorKlawisze()
{
    Edytor t;
    QVERIFY(t.env.isValid());
    Okna okna;
    dokSWKON *w = t.nowy();
    QVERIFY(!w->txtIndkon->isEnabled() || w->txtIndkon->isReadOnly());
    w->cmbGrupa->setValue(t.grupa);
    wpisz(w->txtSymbol, QStringLiteral("K1"));
    QTest::keyClick(w->txtSymbol, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(w->txtSymbol, Qt::Key_Return);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swkon")).toInt(), 0);
    wpisz(w->txtNazwa, QStringLiteral("Firma K"));
    QTest::keyClick(w->txtSymbol, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swkon")).toInt(), 1);
    QVERIFY(!w->isVisible());

    // Esc with changes asks; Cancel keeps the window.
    dokSWKON::Otworz(&t.lista, nullptr, kTrybNowyKontrahent);
    wpisz(w->txtSymbol, QStringLiteral("K2"));
    okna.odpowiedzi = {core::MessageBox::Cancel};
    QTest::keyClick(w->txtSymbol, Qt::Key_Escape);
    QCOMPARE(okna.zadane, QStringList{QStringLiteral("Dane zostały zmienione. Zapisać zmiany?")});
    QVERIFY(w->isVisible());
    // Yes, but the save fails (no group, not chosen now): the window and the
    // typed text stay.
    w->cmbGrupa->setValue(QVariant());
    okna.odpowiedzi = {core::MessageBox::Yes, core::MessageBox::No};
    QTest::keyClick(w->txtSymbol, Qt::Key_Escape);
    QCOMPARE(okna.zadane.size(), 3);
    QCOMPARE(okna.zadane.at(2), kPytanieBrakGrupy);
    QVERIFY(w->isVisible());
    QCOMPARE(w->txtSymbol->text(), QStringLiteral("K2"));
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swkon")).toInt(), 1);
    okna.zadane.removeLast();
    okna.zadane.removeLast();
    // A user who may only view: no save, no question.
    t.kontekst.widokTylko = true;
    delete w;
    w = t.nowy();
    QVERIFY(!w->cmdZapisz->isEnabled() && !w->cmdPNowy->isEnabled());
    wpisz(w->txtSymbol, QStringLiteral("K3"));
    QTest::keyClick(w->txtSymbol, Qt::Key_Escape);
    QCOMPARE(okna.zadane.size(), 1);
    QVERIFY(!w->isVisible());
}

QTEST_MAIN(TestKontrahent)
#include "tst_kontrahent.moc"
