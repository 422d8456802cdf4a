// The person picker: its list query run against fixture rows (the name
// filter joining surname and first name without a blank, apostrophes, bound
// values, persons without a group), and the picker window driven as a user
// drives it.

#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/rozmowa.h"
#include "dictionaries/dajSWBIO.h"
#include "dictionaries/dokSWBIO.h"
#include "dictionaries/pracownik.h"
#include "fixtures/mainbridges.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "slowniktest.h"
#include "forms_common/query/filtry.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/windows/windowmembers.h"
#include "platform/controls/wolcombo.h"
#include "platform/db/database.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace dictionaries;

namespace {

// Persons of the fixture, by surname.
struct Osoby {
    qint64 g1 = 0;
    qint64 g2 = 0;
    explicit Osoby(platform::db::Database &db)
    {
        db.execute(QStringLiteral("INSERT INTO swgzb (nazwa) VALUES ('Pracownicy')"));
        g1 = db.lastInsertId();
        db.execute(QStringLiteral("INSERT INTO swgzb (nazwa) VALUES ('Zleceniobiorcy')"));
        g2 = db.lastInsertId();
        auto osoba = [&](const QString &nazwisko, const QVariant &imie, const QVariant &grupa, const QString &nip,
                         const QString &miejscowosc, int aktywny, const QVariant &nrdomu, const QVariant &nrlokalu) {
            db.execute(QStringLiteral("INSERT INTO swbio (Nazwisko, Imie, Indgzb, NIP, Miejscowosc, Aktywny, Nrdomu, "
                                      "Nrlokalu, Indoso, Datazap) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'AD', "
                                      "'2026-01-01 10:00:00')"),
                       {nazwisko, imie, grupa, nip, miejscowosc, aktywny, nrdomu, nrlokalu});
        };
        const QVariant brak;
        osoba(QStringLiteral("Abc"), QStringLiteral("Def"), g1, QStringLiteral("123-45"), QStringLiteral("Gdańsk"), 1,
              QStringLiteral("5"), QStringLiteral("2"));
        osoba(QStringLiteral("O'Brien"), QStringLiteral("Sean"), g1, QStringLiteral("9'9"), QStringLiteral("O'Hara"), 1,
              QStringLiteral("1"), QStringLiteral(""));
        osoba(QStringLiteral("Łagodny"), QStringLiteral("Łukasz"), g2, QStringLiteral("777"), QStringLiteral("Łódź"), 0,
              brak, brak);
        osoba(QStringLiteral("Nowak"), brak, g2, QStringLiteral("888"), QStringLiteral("Sopot"), 1, brak,
              QStringLiteral("3"));
        osoba(QStringLiteral("Bezgrupy"), QStringLiteral("Jan"), brak, QStringLiteral("123-99"),
              QStringLiteral("Gdańsk"), 1, brak, brak);
        osoba(QStringLiteral("Obcagrupa"), QStringLiteral("Ewa"), 999, QStringLiteral("123-98"),
              QStringLiteral("Gdańsk"), 1, brak, brak);
    }
};

// The list the picker shows for these filters, as surnames in list order,
// and the rows themselves.
platform::db::RecordSet lista(platform::db::Database &db, const PracownicyFiltry &f)
{
    const forms::grid::ListQuery q = PracownicyZapytanie(f);
    const auto order = forms::grid::parseSortOrder(q.initialOrder(), q);
    if (!order)
        return {};
    return db.snapshot(q.listSql(*order), q.whereParams());
}

QStringList nazwiska(platform::db::Database &db, const PracownicyFiltry &f)
{
    const platform::db::RecordSet rs = lista(db, f);
    QStringList r;
    for (const QVariantList &row : rs.rows())
        r << row.at(5).toString().section(QLatin1Char(' '), 0, 0);
    return r;
}

} // namespace

namespace {

// A window that opened the picker: records the persons handed over.
class Wywolujacy : public QWidget, public forms_common::WndWpiszSWBIO {
public:
    QStringList wpisani;
    void WpiszSWBIO(platform::db::RecordSet &rs) override
    {
        wpisani << rs.text(QStringLiteral("Nazwisko")) + QLatin1Char('/') + rs.text(QStringLiteral("Imie")) + QLatin1Char('/')
                + rs.text(QStringLiteral("Nrlokalu"));
    }
};

// The picker over the fixture's persons, for a user who may edit.
struct Wybor {
    fixture::Zalogowany zalogowany{QStringLiteral("AD"), QString(), false};   // who the saved rows name
    TestEnv env;
    core::KontekstStaly kontekst{env.isOpen() ? &env.db() : nullptr};
    core::KontekstZakres zakres{kontekst};
    platform::db::Database *&baza = kontekst.otwartaBaza;
    std::unique_ptr<Osoby> osoby;
    Wywolujacy wywolujacy;
    Wybor()
    {
        osoby = std::make_unique<Osoby>(env.db());
    }
    ~Wybor()
    {
        if (dajSWBIO *w = dajSWBIO::zaladowany())
            delete w;
    }
    dajSWBIO *otworz(qint32 klucz = 0)
    {
        dajSWBIO *w = dajSWBIO::Otworz(&wywolujacy, klucz);
        QApplication::setActiveWindow(w);
        return w;
    }
    qint64 klucz(const QString &nazwisko)
    {
        return env.db().scalar(QStringLiteral("SELECT Indbio FROM swbio WHERE Nazwisko = ?"), {nazwisko}).toLongLong();
    }
};

QString biezacy(dajSWBIO *w)
{
    const int row = w->biezacyWiersz();
    return row < 0 ? QString() : w->DataSource()->data(w->DataSource()->index(row, 5)).toString();
}

} // namespace


class TestDajSWBIO : public QObject {
    Q_OBJECT

private slots:
    void filtry_data();
    void filtry();
    void kolumny();

    void oknoFiltryIWpisz();
    void oknoUsunietyIPustaLista();
    void oknoEdytor();
    void oknoFiltrZapisanyIUstawienia();
    void oknoInnaBaza();
    void oknoMenuIPrawa();
};

void TestDajSWBIO::filtry_data()
{
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<QString>("miejscowosc");
    QTest::addColumn<int>("grupa");   // 0 none, 1 or 2
    QTest::addColumn<QStringList>("oczekiwane");
    const QString x;
    QTest::newRow("no filter: only persons with a group")
        << x << x << x << 0 << QStringList{"Abc", "O'Brien", "Łagodny", "Nowak"};
    QTest::newRow("name prefix") << x << "Ab" << x << 0 << QStringList{"Abc"};
    QTest::newRow("name with a blank finds nothing") << x << "Abc Def" << x << 0 << QStringList{};
    QTest::newRow("surname and first name joined") << x << "AbcDef" << x << 0 << QStringList{"Abc"};
    QTest::newRow("case ignored") << x << "abcdef" << x << 0 << QStringList{"Abc"};
    QTest::newRow("Polish case ignored") << x << "łAGODNYł" << x << 0 << QStringList{"Łagodny"};
    QTest::newRow("no first name") << x << "Nowak" << x << 0 << QStringList{"Nowak"};
    QTest::newRow("apostrophe in the name") << x << "O'B" << x << 0 << QStringList{"O'Brien"};
    QTest::newRow("apostrophe in the town") << x << x << "O'H" << 0 << QStringList{"O'Brien"};
    QTest::newRow("apostrophe in the NIP") << "9'" << x << x << 0 << QStringList{"O'Brien"};
    QTest::newRow("NIP prefix") << "123" << x << x << 0 << QStringList{"Abc"};
    QTest::newRow("NIP inside finds nothing") << "45" << x << x << 0 << QStringList{};
    QTest::newRow("town, Polish letters") << x << x << "łÓ" << 0 << QStringList{"Łagodny"};
    QTest::newRow("group") << x << x << x << 2 << QStringList{"Łagodny", "Nowak"};
    QTest::newRow("all joined with AND") << "1" << "a" << "gd" << 1 << QStringList{"Abc"};
    QTest::newRow("injection attempt") << x << "' OR ''='" << x << 0 << QStringList{};
    QTest::newRow("quote closing the literal") << "'); DELETE FROM swbio; --" << x << x << 0 << QStringList{};
}

void TestDajSWBIO::filtry()
{
    QFETCH(QString, nip);
    QFETCH(QString, nazwa);
    QFETCH(QString, miejscowosc);
    QFETCH(int, grupa);
    QFETCH(QStringList, oczekiwane);
    TestEnv env;
    QVERIFY(env.isValid());
    Osoby o(env.db());
    PracownicyFiltry f;
    f.nip = nip;
    f.nazwa = nazwa;
    f.miejscowosc = miejscowosc;
    if (grupa)
        f.grupa = grupa == 1 ? o.g1 : o.g2;
    // Typed texts travel as bound values, never inside the statement.
    const forms::grid::ListQuery q = PracownicyZapytanie(f);
    for (const QString &t : {nip, nazwa, miejscowosc}) {
        if (!t.isEmpty())
            QVERIFY(q.whereParams().contains(QVariant(t + QLatin1Char('*'))));
    }
    QCOMPARE(q.whereSql().count(QLatin1Char('?')), int(q.whereParams().size()));
    QCOMPARE(nazwiska(env.db(), f), oczekiwane);
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swbio")).toInt(), 6);
}

void TestDajSWBIO::kolumny()
{
    TestEnv env;
    QVERIFY(env.isValid());
    Osoby o(env.db());
    const forms::grid::ListQuery q = PracownicyZapytanie({});
    QCOMPARE(q.fieldCount(), 16);
    QStringList captions;
    for (const auto &f : q.fields)
        captions << f.caption;
    QCOMPARE(captions, (QStringList{"Numer", "Aktywny", "Grupa", "NIP", "PESEL", "Nazwisko, imie", "Kod",
                                    "Miejscowość", "Ulica", "Nr domu", "Telefon", "Data urodzenia", "Nazwa banku",
                                    "Nr rachunku bankowego", "Uwagi", "Wprowadzil"}));
    platform::db::RecordSet rs = lista(env.db(), {});
    QCOMPARE(rs.recordCount(), 4);
    // Abc Def: the names joined by a blank, the flat after the house number.
    rs.moveFirst();
    QCOMPARE(rs.value(2).toString(), QStringLiteral("Pracownicy"));
    QCOMPARE(rs.value(5).toString(), QStringLiteral("Abc Def"));
    QCOMPARE(rs.value(9).toString(), QStringLiteral("5/2"));
    // O'Brien: an empty flat number adds nothing.
    rs.moveNext();
    QCOMPARE(rs.value(9).toString(), QStringLiteral("1"));
    // Łagodny, inactive, listed all the same, without a house number.
    rs.moveNext();
    QCOMPARE(rs.value(1).toInt(), 0);
    QCOMPARE(rs.value(9).toString(), QString());
    // Nowak: no first name, the flat alone.
    rs.moveNext();
    QCOMPARE(rs.value(5).toString(), QStringLiteral("Nowak "));
    QCOMPARE(rs.value(9).toString(), QStringLiteral("/3"));
    // Sorted by the name column, Polish order: Ł after L, before N.
    const auto order = forms::grid::parseSortOrder(QStringLiteral("6 ASC"), q);
    QVERIFY(order);
    rs = env.db().snapshot(q.listSql(*order), q.whereParams());
    QStringList r;
    for (const QVariantList &row : rs.rows())
        r << row.at(5).toString();
    QCOMPARE(r, (QStringList{"Abc Def", "Łagodny Łukasz", "Nowak ", "O'Brien Sean"}));
}

void TestDajSWBIO::oknoFiltryIWpisz()
{
    Wybor t;
    QVERIFY(t.env.isValid());
    dajSWBIO *w = t.otworz(qint32(t.klucz(QStringLiteral("Nowak"))));
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Wpisz pracownika (wykonawcę)"));
    QCOMPARE(w->RegSection(), QStringLiteral("Pracownicy (wykonawcy)"));
    QCOMPARE(w->DataSource()->rowCount(), 4);
    QCOMPARE(biezacy(w), QStringLiteral("Nowak "));
    // KarSetRow with 0 leaves the row where it is.
    w->KarSetRow(0);
    QCOMPARE(biezacy(w), QStringLiteral("Nowak "));

    // Surname and first name typed together, Enter applies.
    wpisz(w->txtNazwa, QStringLiteral("abcd"));
    QTest::keyClick(w->txtNazwa, Qt::Key_Return);
    QCOMPARE(w->DataSource()->rowCount(), 1);
    QCOMPARE(biezacy(w), QStringLiteral("Abc Def"));
    // "&Wpisz" hands the row to the caller and hides the picker.
    QTest::mouseClick(w->cmdWpisz, Qt::LeftButton);
    QCOMPARE(t.wywolujacy.wpisani, QStringList{QStringLiteral("Abc/Def/2")});
    QVERIFY(!w->isVisible());

    // Opened again: the same picker with its filter and row.
    QCOMPARE(t.otworz(), w);
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("abcd"));
    QCOMPARE(w->DataSource()->rowCount(), 1);
    // A group chosen by the user applies at once, with the other filters.
    w->txtNazwa->clear();
    w->cmbGrupa->setFocus();
    w->cmbGrupa->setCurrentIndex(w->cmbGrupa->findText(QStringLiteral("Zleceniobiorcy")));
    emit w->cmbGrupa->userEdited();
    QCOMPARE(w->DataSource()->rowCount(), 2);
    // Ctrl+Enter anywhere hands over too, and so does a double click.
    QTest::keyClick(w->txtNIP, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(t.wywolujacy.wpisani.size(), 2);
    QVERIFY(!w->isVisible());
    t.otworz();
    w->setBiezacyWiersz(1);
    const QRect r = w->grid()->visualRect(w->DataSource()->index(1, 5));
    QVERIFY(r.isValid());
    QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(t.wywolujacy.wpisani.size(), 3);
    QCOMPARE(t.wywolujacy.wpisani.last(), QStringLiteral("Nowak//3"));

    // Esc closes the picker.
    t.otworz();
    QPointer<dajSWBIO> pw(w);
    QTest::keyClick(w->grid(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(pw.isNull());
}

void TestDajSWBIO::oknoUsunietyIPustaLista()
{
    Wybor t;
    QVERIFY(t.env.isValid());
    Komunikaty komunikaty;
    dajSWBIO *w = t.otworz(qint32(t.klucz(QStringLiteral("O'Brien"))));
    QCOMPARE(biezacy(w), QStringLiteral("O'Brien Sean"));
    // Removed by another program after the list was read: the user is told,
    // the caller gets nothing, the picker stays with the list read again.
    t.env.db().execute(QStringLiteral("DELETE FROM swbio WHERE Nazwisko = 'O''Brien'"));
    QTest::mouseClick(w->cmdWpisz, Qt::LeftButton);
    QCOMPARE(komunikaty.pokazane.size(), 1);
    QVERIFY(t.wywolujacy.wpisani.isEmpty());
    QVERIFY(w->isVisible());
    QCOMPARE(w->DataSource()->rowCount(), 3);

    // An empty list: Wpisz and Popraw do nothing, Nowy opens the editor.
    wpisz(w->txtMiejscowosc, QStringLiteral("Nigdzie"));
    QTest::mouseClick(w->cmdWybierz, Qt::LeftButton);
    QCOMPARE(w->DataSource()->rowCount(), 0);
    QTest::mouseClick(w->cmdWpisz, Qt::LeftButton);
    QTest::keyClick(w->txtNIP, Qt::Key_Return, Qt::ControlModifier);
    QTest::mouseClick(w->cmdPopraw, Qt::LeftButton);
    QVERIFY(t.wywolujacy.wpisani.isEmpty());
    QVERIFY(w->isVisible());
    QVERIFY(!w->edytor());
    QTest::mouseClick(w->cmdNowy, Qt::LeftButton);
    QVERIFY(w->edytor() && w->edytor()->isVisible());
    QCOMPARE(w->edytor()->windowTitle(), QStringLiteral("Nowy pracownik (wykonawca)"));
    QCOMPARE(komunikaty.pokazane.size(), 1);
}

void TestDajSWBIO::oknoEdytor()
{
    Wybor t;
    QVERIFY(t.env.isValid());
    Okna okna;
    dajSWBIO *w = t.otworz(qint32(t.klucz(QStringLiteral("Abc"))));
    // A new person with a group: saved, selected in the list, editor hidden.
    QTest::mouseClick(w->cmdNowy, Qt::LeftButton);
    dokSWBIO *e = w->edytor();
    QVERIFY(e && e->isVisible());
    QCOMPARE(e->KarParent.data(), w);
    wpisz(e->txtNazwisko, QStringLiteral("Zawadzki"));
    e->cmbGrupa->setValue(t.osoby->g1);
    QTest::mouseClick(e->cmdZapisz, Qt::LeftButton);
    QVERIFY(!e->isVisible());
    const qint64 nowy = t.klucz(QStringLiteral("Zawadzki"));
    QCOMPARE(w->biezacyId(), nowy);
    QCOMPARE(w->DataSource()->rowCount(), 5);
    // One without a group is written but not listed; the row stays.
    QTest::mouseClick(w->cmdNowy, Qt::LeftButton);
    QCOMPARE(w->edytor(), e);
    wpisz(e->txtNazwisko, QStringLiteral("Bezgrupowy"));
    QTest::mouseClick(e->cmdZapisz, Qt::LeftButton);
    QVERIFY(t.klucz(QStringLiteral("Bezgrupowy")) > 0);
    QCOMPARE(w->DataSource()->rowCount(), 5);
    QCOMPARE(w->biezacyId(), nowy);

    // Popraw shows the current person; moving in the list moves the editor.
    w->KarSetRow(qint32(t.klucz(QStringLiteral("Abc"))));
    QTest::mouseClick(w->cmdPopraw, Qt::LeftButton);
    QCOMPARE(e->windowTitle(), QStringLiteral("Dane pracownika: Abc Def"));
    wpisz(e->txtImie, QStringLiteral("Zmienione"));
    w->KarSetRow(qint32(t.klucz(QStringLiteral("Nowak"))));
    QCOMPARE(e->txtNazwisko->text(), QStringLiteral("Nowak"));
    QVERIFY(okna.zadane.isEmpty());
    // A saved correction keeps the row current in the list.
    wpisz(e->txtImie, QStringLiteral("Jan"));
    QTest::keyClick(e->txtImie, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(biezacy(w), QStringLiteral("Nowak Jan"));
    QCOMPARE(t.env.db().scalar(QStringLiteral("SELECT Imie FROM swbio WHERE Nazwisko = 'Abc'")).toString(),
             QStringLiteral("Def"));

    // Closing the picker with unsaved changes asks; Cancel keeps both.
    QTest::mouseClick(w->cmdPopraw, Qt::LeftButton);
    wpisz(e->txtImie, QStringLiteral("Inne"));
    okna.odpowiedzi = {core::MessageBox::Cancel};
    QPointer<dajSWBIO> pw(w);
    w->close();
    QCOMPARE(okna.zadane.size(), 1);
    QVERIFY(w->isVisible() && e->isVisible());
    okna.odpowiedzi = {core::MessageBox::No};
    QTest::mouseClick(w->cmdZamknij, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(pw.isNull());
    QCOMPARE(t.env.db().scalar(QStringLiteral("SELECT Imie FROM swbio WHERE Nazwisko = 'Nowak'")).toString(),
             QStringLiteral("Jan"));
}

void TestDajSWBIO::oknoFiltrZapisanyIUstawienia()
{
    Wybor t;
    QVERIFY(t.env.isValid());
    Okna okna;
    dajSWBIO *w = t.otworz();
    forms_common::FiltrSql sql;
    const QList<forms_common::WarunekFiltra> warunki{{QStringLiteral("Miejscowosc"), QStringLiteral("swbio.miejscowosc"),
                                                      QStringLiteral("="), QString(), QStringLiteral("'Sopot'"),
                                                      QStringLiteral("And")}};
    QVERIFY(forms_common::UtworzFiltr(warunki, w->KolumnyFiltra(), sql));
    w->KarRefresh(true, sql.where);
    QCOMPARE(w->DataSource()->rowCount(), 1);
    // A header click and a save's refresh keep it; Wybierz drops it.
    QTest::mouseClick(w->grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(w->grid()->horizontalHeader()->sectionViewportPosition(5) + 5, 5));
    QCOMPARE(w->DataSource()->rowCount(), 1);
    w->KarRefreshRow(QStringLiteral("Popraw"), t.klucz(QStringLiteral("Nowak")));
    QCOMPARE(w->DataSource()->rowCount(), 1);
    QTest::mouseClick(w->cmdWybierz, Qt::LeftButton);
    QCOMPARE(w->DataSource()->rowCount(), 4);

    // "Zapisz ustawienia..." with the standard settings: the first column
    // descending, and the message about the widths.
    w->KarSaveParam(QStringLiteral("0"));
    QCOMPARE(w->SortOrder(), QStringLiteral("1 DESC"));
    QCOMPARE(okna.zadane, QStringList{QStringLiteral(
                              "Standardowa szerokość kolumn tablicy zostanie ustawiona po ponownym otwarciu okna.")});
    w->setBiezacyWiersz(0);
    QCOMPARE(w->biezacyId(), t.klucz(QStringLiteral("Nowak")));   // the highest listed key
}

void TestDajSWBIO::oknoInnaBaza()
{
    Wybor t;
    QVERIFY(t.env.isValid());
    Okna okna;
    dajSWBIO *w = t.otworz();
    QTest::mouseClick(w->cmdPopraw, Qt::LeftButton);
    QPointer<dokSWBIO> e(w->edytor());
    QVERIFY(e && e->isVisible());
    wpisz(e->txtNazwisko, QStringLiteral("Niezapisany"));

    platform::db::Database inna;
    inna.open(t.env.createDatabase(QStringLiteral("Inna.mdb")));
    inna.execute(QStringLiteral("INSERT INTO swgzb (nazwa) VALUES ('Inna grupa')"));
    inna.execute(QStringLiteral("INSERT INTO swbio (Nazwisko, Indgzb, Aktywny, Indoso, Datazap) "
                                "VALUES ('Innybazowy', 1, 1, 'AD', '2026-01-01 10:00:00')"));
    t.baza = &inna;
    w->BaseChange();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The editor went without a question and without a save.
    QVERIFY(e.isNull());
    QVERIFY(!w->edytor());
    QVERIFY(okna.zadane.isEmpty());
    QCOMPARE(inna.scalar(QStringLiteral("SELECT COUNT(*) FROM swbio WHERE Nazwisko = 'Niezapisany'")).toInt(), 0);
    QCOMPARE(t.env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM swbio WHERE Nazwisko = 'Niezapisany'")).toInt(), 0);
    // The list and the group combo read the new database.
    QCOMPARE(w->DataSource()->rowCount(), 1);
    QCOMPARE(biezacy(w), QStringLiteral("Innybazowy "));
    QCOMPARE(w->cmbGrupa->entryCount(), 1);
    // The editor opened now works on the new database.
    QTest::mouseClick(w->cmdPopraw, Qt::LeftButton);
    QCOMPARE(w->edytor()->txtNazwisko->text(), QStringLiteral("Innybazowy"));
    t.baza = &t.env.db();
    delete w;
}

void TestDajSWBIO::oknoMenuIPrawa()
{
    Wybor t;
    QVERIFY(t.env.isValid());
    struct Menu : forms_common::MainBridges {
        QStringList pokazane;
        void GridPopupMenu(const QString &kind, int button, int, QWidget *window, QTableView *, bool,
                           bool newEnabled) override
        {
            pokazane << kind + QLatin1Char(' ') + QString::number(button) + QLatin1Char(' ') + window->objectName()
                            + (newEnabled ? QStringLiteral(" nowy") : QString());
        }
    } mosty;
    const fixture::MainBridgesScope zakres(mosty);
    const QStringList &menu = mosty.pokazane;
    dajSWBIO *w = t.otworz();
    // The right button over a row: the main window's menu of kind "daj",
    // whose New and Edit reach the picker's own commands.
    const QRect r = w->grid()->visualRect(w->DataSource()->index(1, 5));
    QTest::mouseClick(w->grid()->viewport(), Qt::RightButton, {}, r.center());
    QCOMPARE(menu, QStringList{QStringLiteral("daj 2 dajSWBIO nowy")});
    auto *polecenia = forms_common::FormMember<forms_common::WndRecordCommands>(w);
    QVERIFY(polecenia);
    polecenia->cmdPopraw_Click();
    QVERIFY(w->edytor() && w->edytor()->isVisible());
    delete w;

    // A user who may only view: no New or Edit, the hand-over still works.
    t.kontekst.widokTylko = true;
    w = t.otworz();
    QVERIFY(!w->cmdNowy->isEnabled() && !w->cmdPopraw->isEnabled());
    QTest::mouseClick(w->grid()->viewport(), Qt::RightButton, {}, r.center());
    QCOMPARE(menu.last(), QStringLiteral("daj 2 dajSWBIO"));
    forms_common::FormMember<forms_common::WndRecordCommands>(w)->cmdNowy_Click();
    QVERIFY(!w->edytor());
    QTest::mouseClick(w->cmdWpisz, Qt::LeftButton);
    QCOMPARE(t.wywolujacy.wpisani.size(), 1);
}

QTEST_MAIN(TestDajSWBIO)
#include "tst_dajswbio.moc"
