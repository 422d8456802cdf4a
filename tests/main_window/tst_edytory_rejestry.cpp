// A register editor keeps its register on every path, over the demo company
// in a real main window: two registers of each kind numbered alike, each
// holding a document of the same number ("A" in its remarks or title in the
// first register, "B" in the second). A correction of the first register's
// document, typed into and put aside, then the second register made
// current: whatever comes next (New or Edit in the list, the program's end,
// another database) the editor holds the first register's document or
// reads the second's from the second register, and the rows of the
// database say so.

#include "bank/forms/dokBADOK.h"
#include "bank/forms/dokBAPOZ.h"
#include "bank/forms/rsbank.h"
#include "cash/forms/dokKADOK.h"
#include "cash/forms/karKAROZ.h"
#include "platform/report/report.h"
#include "reports/wydruk.h"
#include "transfers/forms/dokBAPBK.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "forms_common/editor/dokokno.h"
#include "forms_common/list/karokno.h"
#include "forms_common/windows/comboservices.h"
#include "forms_common/windows/windowregistry.h"
#include "klawiaturatest.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolnumber.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

using forms_common::DokOkno;
using forms_common::KarOkno;
using main_window::mdiMenu;
using platform::controls::WolCombo;
using namespace klawiatura;

namespace {

enum class Rejestry { Kasa, Bank, Przelewy };

// One kind of register editor and where its document is stored.
struct Edytor {
    const char *nazwa;
    const char *polecenie, *lista, *edytor;
    Rejestry rejestry;
    const char *tabela, *kolumnaRejestru, *pole, *kolumna;
    // The answer that lets what the editor holds go when another document
    // replaces it, and the one that keeps it.
    core::MessageBox::StandardButton porzuc, zostaw;
    // The settlements window's command that hands a document over to this
    // editor (none: no hand-over), the document and the second register's
    // name in its submenu.
    const char *przekazanie = nullptr, *rozrachunek = nullptr, *rejestrB = nullptr;
};

const Edytor kEdytory[] = {
    {"dokument kasowy", "mnuKarKasaDok", "karKADOK", "dokKADOK", Rejestry::Kasa, "kadok", "Indrka", "txtUwagi",
     "Uwagi", core::MessageBox::No, core::MessageBox::Cancel, "Przyjmij gotówkę...", "SPR FV 1", "Kasa pomocnicza"},
    {"raport kasowy", "mnuKarKasaRap", "karKARAP", "dokKARAP", Rejestry::Kasa, "karap", "Indrka", "txtUwagi", "Uwagi",
     core::MessageBox::No, core::MessageBox::Cancel},
    {"wyciąg", "mnuKarBankDok", "karBADOK", "dokBADOK", Rejestry::Bank, "badok", "Indrba", "txtUwagi", "Uwagi",
     core::MessageBox::No, core::MessageBox::Cancel, "Uznaj wpłatę na rachunek...", "SPR FV 1", "Rachunek walutowy"},
    {"pozycja wyciągu", "mnuKarBankDok", "karBADOK", "dokBAPOZ", Rejestry::Bank, "badok", "Indrba", "txtUwagi",
     "Uwagi", core::MessageBox::No, core::MessageBox::Cancel},
    {"przelew", "mnuKarPrzelewy", "karBAPBK", "dokBAPBK", Rejestry::Przelewy, "bapbk", "Indrpb", "txtTytul",
     "Tytulem", core::MessageBox::No, core::MessageBox::Cancel, "Utwórz przelew...", nullptr, "Przelewy walutowe"},
};

// What happens once the correction is put aside and the second register is
// current.
enum class Droga {
    Nowy,         // the list's New brings the editor back; saved
    Popraw,       // the list's Edit on the second register's document; saved
    Zakonczenie,  // "Zakończ", the editor kept
    Baza,         // the same database opened again, the editor kept
    Przekazanie,  // the settlements window hands a document over to the second register, the editor kept
};

} // namespace

Q_DECLARE_METATYPE(Droga)

class TstEdytoryRejestry : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void drogi_data();
    void drogi();
    void pozycjaZRejestruWyciagu();
    void kursorPoNie();
    void wydrukPoprawki_data();
    void wydrukPoprawki();
    void przekazanieTylkoDoNowego_data();
    void przekazanieTylkoDoNowego();
    void przelewZRejestruBazy();
    void pytanieZastapienia_data();
    void pytanieZastapienia();

private:
    struct Dane {
        qint32 a = 0, b = 0;
        QString numerA, numerB;
    };
    // The second register of the editor's kind beside the first (numbered
    // alike), each with its document; the second's numbered `numerB` when
    // given, else as the first's.
    Dane przygotuj(const Edytor &e, const QString &przyrostekB);
    // The stored value of the editor's column in `numer` of `rejestr`.
    QString wartosc(const Edytor &e, qint32 rejestr, const QString &numer) const;
    WolCombo *comboRejestru(Rejestry r) const;
    void przelacz(Rejestry r, qint32 rejestr);
    KarOkno *lista(const Edytor &e);
    // The list's Edit on the row showing `numer`; the editor it shows.
    DokOkno *popraw(KarOkno *lista, const QString &edytor, const QString &numer);
    void wpisz(QWidget *pole, const QString &tekst);
    void odloz(DokOkno *edytor);

    Program m_program;
    std::unique_ptr<Komunikaty> &m_boxes = m_program.boxes;
    QPointer<mdiMenu> &m_mdi = m_program.mdi;
};

void TstEdytoryRejestry::init()
{
    otworzProgram(m_program);
}

void TstEdytoryRejestry::cleanup()
{
    zamknijProgram(m_program);
}

TstEdytoryRejestry::Dane TstEdytoryRejestry::przygotuj(const Edytor &e, const QString &przyrostekB)
{
    platform::db::Database &db = core::BazaDb;
    const QDate dzis = QDate::currentDate();
    Dane d;
    switch (e.rejestry) {
    case Rejestry::Kasa:
        d.a = core::RejestrKasaId;
        d.b = db.scalar(QStringLiteral("SELECT Indrka FROM swrka WHERE nazwa = 'Kasa pomocnicza'")).toInt();
        break;
    case Rejestry::Bank:
        d.a = core::RejestrBankId;
        // A second account, in euro, numbered as the first.
        db.execute(QStringLiteral(
            "INSERT INTO swrba (nazwa, rodzaj, Indrch, waluta, NumAuto, NumEdycja, NumMiesieczna, NumSzablon) "
            "SELECT 'Rachunek walutowy', rodzaj, Indrch, 'EUR', NumAuto, NumEdycja, NumMiesieczna, NumSzablon "
            "FROM swrba WHERE Indrba = ?"),
                   {d.a});
        d.b = db.scalar(QStringLiteral("SELECT max(Indrba) FROM swrba")).toInt();
        forms_common::ComboRefreshBySlownik(QStringLiteral("SWRBA"));
        break;
    case Rejestry::Przelewy:
        d.a = core::RejestrPbkId;
        db.execute(QStringLiteral(
            "INSERT INTO swrpb (nazwa, Indrch, ZleNazwa, ZleAdres, StartRodz, NumAuto, NumEdycja, NumMiesieczna, "
            "NumSzablon) SELECT 'Przelewy walutowe', Indrch, ZleNazwa, ZleAdres, StartRodz, NumAuto, NumEdycja, "
            "NumMiesieczna, NumSzablon FROM swrpb WHERE Indrpb = ?"),
                   {d.a});
        d.b = db.scalar(QStringLiteral("SELECT max(Indrpb) FROM swrpb")).toInt();
        forms_common::ComboRefreshBySlownik(QStringLiteral("SWRPB"));
        break;
    }
    const QString tabela = QString::fromLatin1(e.tabela);
    const QString kolRej = QString::fromLatin1(e.kolumnaRejestru);
    const QString kol = QString::fromLatin1(e.kolumna);
    if (tabela == QLatin1String("karap")) {
        db.execute(QStringLiteral("INSERT INTO karap (Indrka, Numer, Data, miesiac, rok, SaldoPocz, SaldoKonc, Uwagi, "
                                  "Indoso, Datazap, wskzam) VALUES (?, 'R 1', ?, ?, ?, 0, 0, '', 'AD', ?, 0)"),
                   {d.a, dzis, dzis.month(), dzis.year(), QDateTime::currentDateTime()});
    } else if (tabela == QLatin1String("bapbk")) {
        db.execute(QStringLiteral(
            "INSERT INTO bapbk (Indrpb, Numer, Data, Datapbk, miesiac, rok, Rodzaj, Kwota, KonNazwa, KonAdres, "
            "KonRachLk, KonRachBank, KonRachunek, RachLk, RachBank, Rachunek, Nazwa, Adres, Tytulem, Indoso, "
            "Datazap, wskzam) SELECT Indrpb, 'P 1', ?, ?, ?, ?, 'Standard', 3210000, 'ZATOKA', 'Gdynia', '61', "
            "'10901014', '0000 0712 1981 2874', '16', '10201811', '0000 0102 0304 0506', ZleNazwa, ZleAdres, '', "
            "'AD', ?, 0 FROM swrpb WHERE Indrpb = ?"),
                   {dzis, dzis, dzis.month(), dzis.year(), QDateTime::currentDateTime(), d.a});
    }
    // A document of the first register (a cash document in no report and
    // settling nothing, so that it may be corrected), and its copy in the
    // second register.
    const QString warunek = tabela == QLatin1String("kadok")
        ? QStringLiteral(" AND ifnull(Numrap, '') = '' AND ZRodzaj IS NULL")
        : QString();
    d.numerA = db.scalar(QStringLiteral("SELECT min(Numer) FROM %1 WHERE %2 = ?%3").arg(tabela, kolRej, warunek),
                         {d.a})
                   .toString();
    if (d.numerA.isEmpty()) {
        QTest::qFail("no document to correct", __FILE__, __LINE__);
        return d;
    }
    d.numerB = d.numerA + przyrostekB;
    if (tabela == QLatin1String("karap")) {
        // The first register's documents in its report, and their copies in
        // the second register's.
        db.execute(QStringLiteral("UPDATE kadok SET Numrap = ? WHERE Indrka = ?"), {d.numerA, d.a});
        const QString pierwszy = QStringLiteral("(SELECT Numer FROM kadok WHERE Indrka = ?1 ORDER BY rok %1, miesiac "
                                                "%1, Val(Numer) %1, Numer %1 LIMIT 1)");
        db.execute(QStringLiteral("UPDATE karap SET Numerod = %1, Numerdo = %2 WHERE Indrka = ?1 AND Numer = ?2")
                       .arg(pierwszy.arg(QStringLiteral("ASC")), pierwszy.arg(QStringLiteral("DESC"))),
                   {d.a, d.numerA});
        db.execute(QStringLiteral("CREATE TEMP TABLE kopia AS SELECT * FROM kadok WHERE Indrka = ?"), {d.a});
        db.execute(QStringLiteral("UPDATE kopia SET Indrka = ?, Numrap = ?, ZRodzaj = NULL, ZRejestr = NULL, "
                                  "ZNumer = NULL"),
                   {d.b, d.numerB});
        db.execute(QStringLiteral("INSERT INTO kadok SELECT * FROM kopia"));
        db.execute(QStringLiteral("DROP TABLE kopia"));
    }
    db.execute(QStringLiteral("UPDATE %1 SET %2 = 'A' WHERE %3 = ? AND Numer = ?").arg(tabela, kol, kolRej),
               {d.a, d.numerA});
    db.execute(QStringLiteral("CREATE TEMP TABLE kopia AS SELECT * FROM %1 WHERE %2 = ? AND Numer = ?")
                   .arg(tabela, kolRej),
               {d.a, d.numerA});
    db.execute(QStringLiteral("UPDATE kopia SET %1 = ?, Numer = ?, %2 = 'B'").arg(kolRej, kol), {d.b, d.numerB});
    db.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM kopia").arg(tabela));
    db.execute(QStringLiteral("DROP TABLE kopia"));
    if (tabela == QLatin1String("badok")) {
        db.execute(QStringLiteral("CREATE TEMP TABLE kopia AS SELECT * FROM bapoz WHERE Indrba = ? AND Numer = ?"),
                   {d.a, d.numerA});
        db.execute(QStringLiteral("UPDATE kopia SET Indrba = ?, Numer = ?"), {d.b, d.numerB});
        db.execute(QStringLiteral("INSERT INTO bapoz SELECT * FROM kopia"));
        db.execute(QStringLiteral("DROP TABLE kopia"));
    }
    return d;
}

QString TstEdytoryRejestry::wartosc(const Edytor &e, qint32 rejestr, const QString &numer) const
{
    return core::BazaDb
        .scalar(QStringLiteral("SELECT count(*) || ' ' || ifnull(max(%1), '') FROM %2 WHERE %3 = ? AND Numer = ?")
                    .arg(QString::fromLatin1(e.kolumna), QString::fromLatin1(e.tabela),
                         QString::fromLatin1(e.kolumnaRejestru)),
                {rejestr, numer})
        .toString();
}

WolCombo *TstEdytoryRejestry::comboRejestru(Rejestry r) const
{
    return r == Rejestry::Kasa ? m_mdi->cmbKasaRejestr : r == Rejestry::Bank ? m_mdi->cmbBankRejestr
                                                                             : m_mdi->cmbPbkRejestr;
}

void TstEdytoryRejestry::przelacz(Rejestry r, qint32 rejestr)
{
    comboRejestru(r)->setValue(rejestr);
    const qint32 biezacy = r == Rejestry::Kasa ? core::RejestrKasaId
        : r == Rejestry::Bank                  ? core::RejestrBankId
                                               : core::RejestrPbkId;
    QCOMPARE(biezacy, rejestr);
}

KarOkno *TstEdytoryRejestry::lista(const Edytor &e)
{
    return otworzListe(m_mdi, QString::fromLatin1(e.polecenie), QString::fromLatin1(e.lista));
}

DokOkno *TstEdytoryRejestry::popraw(KarOkno *lista, const QString &edytor, const QString &numer)
{
    QTableView *g = lista->grid();
    if (!QTest::qWaitFor([g] { return QApplication::focusWidget() == g; }))
        return nullptr;
    auto pokazuje = [g, &numer] {
        for (int k = 0; k < g->model()->columnCount(); ++k)
            if (g->currentIndex().siblingAtColumn(k).data().toString() == numer)
                return true;
        return false;
    };
    klawisz(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < g->model()->rowCount() && !pokazuje(); ++i)
        klawisz(Qt::Key_Down);
    if (!pokazuje())
        return nullptr;
    lista->findChild<QPushButton *>(QStringLiteral("cmdPopraw"))->click();
    DokOkno *w = nullptr;
    (void)QTest::qWaitFor([&] {
        w = DokOkno::Zaladowany<DokOkno>(edytor);
        return w && w->isVisible() && w->isActiveWindow();
    });
    return w && w->isVisible() ? w : nullptr;
}

void TstEdytoryRejestry::wpisz(QWidget *pole, const QString &tekst)
{
    QVERIFY(pole);
    pole->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(pole->hasFocus() || pole->isAncestorOf(QApplication::focusWidget()));
    klawisz(Qt::Key_A, Qt::ControlModifier);
    pisz(tekst);
}

void TstEdytoryRejestry::odloz(DokOkno *edytor)
{
    odlozEdytor(m_mdi, edytor, QStringLiteral("mnuSloKontrah"));
}

// Every register editor on every path from outside it, the second
// register's document numbered as the first's or otherwise.
void TstEdytoryRejestry::drogi_data()
{
    QTest::addColumn<int>("rodzaj");
    QTest::addColumn<Droga>("droga");
    QTest::addColumn<QString>("przyrostekB");
    const std::pair<Droga, const char *> drogi[] = {{Droga::Nowy, "Nowy"},
                                                    {Droga::Popraw, "Popraw w drugim rejestrze"},
                                                    {Droga::Zakonczenie, "Zakończ"},
                                                    {Droga::Baza, "baza otwarta ponownie"}};
    for (int i = 0; i < int(std::size(kEdytory)); ++i) {
        for (const auto &[droga, opis] : drogi)
            QTest::addRow("%s, %s", kEdytory[i].nazwa, opis) << i << droga << QString();
        if (kEdytory[i].przekazanie)
            QTest::addRow("%s, przekazanie z rozrachunków", kEdytory[i].nazwa) << i << Droga::Przekazanie << QString();
        if (kEdytory[i].rejestry != Rejestry::Przelewy)
            QTest::addRow("%s, Popraw w drugim rejestrze, numeracja inna", kEdytory[i].nazwa)
                << i << Droga::Popraw << QStringLiteral("/B");
    }
}

void TstEdytoryRejestry::drogi()
{
    QFETCH(int, rodzaj);
    QFETCH(Droga, droga);
    QFETCH(QString, przyrostekB);
    const Edytor &e = kEdytory[rodzaj];
    const bool pozycja = QLatin1String(e.edytor) == QLatin1String("dokBAPOZ");
    const Dane d = przygotuj(e, przyrostekB);
    if (QTest::currentTestFailed())
        return;
    const QString przedA = wartosc(e, d.a, d.numerA);
    const QString przedB = wartosc(e, d.b, d.numerB);
    QCOMPARE(przedA, QStringLiteral("1 A"));
    QCOMPARE(przedB, QStringLiteral("1 B"));

    KarOkno *l = lista(e);
    QVERIFY(l);
    const QString nazwaDok = pozycja ? QStringLiteral("dokBADOK") : QString::fromLatin1(e.edytor);
    QPointer<DokOkno> dok = popraw(l, nazwaDok, d.numerA);
    QVERIFY(dok);
    const QString tytul = dok->windowTitle();
    QVERIFY2(tytul.contains(QStringLiteral("[Poprawa]")), qPrintable(tytul));
    QCOMPARE(tekstPola(dok->findChild<QWidget *>(QString::fromLatin1(e.pole))), QStringLiteral("A"));
    // The editor asked about: the statement, or its line editor with a line
    // typed and not yet added.
    QPointer<DokOkno> ed = dok;
    if (pozycja) {
        dok->findChild<QPushButton *>(QStringLiteral("cmdPozNowa"))->click();
        QTRY_VERIFY((ed = DokOkno::Zaladowany<DokOkno>(QStringLiteral("dokBAPOZ"))) && ed->isVisible());
    }
    wpisz(ed->findChild<QWidget *>(QString::fromLatin1(e.pole)), QStringLiteral("Poprawka A"));
    if (QTest::currentTestFailed())
        return;
    const QString waluta =
        pozycja ? ed->findChild<QLabel *>(QStringLiteral("labWaluta"))->text() : QString();
    odloz(dok);
    if (QTest::currentTestFailed())
        return;
    przelacz(e.rejestry, d.b);
    if (QTest::currentTestFailed())
        return;
    // Nothing the switch did is seen as yet; the line keeps its register's
    // currency.
    QCOMPARE(dok->windowTitle(), tytul);
    if (pozycja)
        QCOMPARE(ed->findChild<QLabel *>(QStringLiteral("labWaluta"))->text(), waluta);

    const auto pokazuje = [&](const QString &tekst) {
        QVERIFY(dok && dok->isVisible());
        QCOMPARE(dok->windowTitle(), tytul);
        QCOMPARE(tekstPola(ed->findChild<QWidget *>(QString::fromLatin1(e.pole))), tekst);
    };
    switch (droga) {
    case Droga::Nowy: {
        l = lista(e);
        QVERIFY(l);
        l->findChild<QPushButton *>(QStringLiteral("cmdNowy"))->click();
        QTRY_VERIFY(dok && dok->isVisible());
        pokazuje(QStringLiteral("Poprawka A"));
        QCOMPARE(m_boxes->texts(), QStringList());
        if (pozycja) {
            // The line the user typed is added, then the statement saved.
            QTRY_VERIFY(ed && ed->isVisible());
            ed->activateWindow();
            QTRY_VERIFY(ed->isActiveWindow());
            m_boxes->odpowiedz = core::MessageBox::Yes;
            // A new line starts with no kind: receipt, and the first of
            // its register's operations.
            auto *linia = qobject_cast<bank::dokBAPOZ *>(ed.data());
            linia->cmbRodzaj->setValue(QStringLiteral("P"));
            QVERIFY(linia->cmbIndopb->entryCount() > 0);
            linia->cmbIndopb->setValue(linia->cmbIndopb->entryValue(0));
            auto *kwota = ed->findChild<QWidget *>(QStringLiteral("txtKwota"));
            wpisz(kwota, QStringLiteral("10"));
            ed->findChild<QPushButton *>(QStringLiteral("cmdDodaj"))->click();
            QTRY_VERIFY(!qobject_cast<bank::dokBAPOZ *>(ed.data())->PozycjaNiedodana());
            QCOMPARE(core::BazaDb.scalar(QStringLiteral("SELECT count(*) FROM bapoz WHERE Indrba = ? AND Numer = ?"),
                                         {d.a, d.numerA}),
                     core::BazaDb.scalar(QStringLiteral("SELECT count(*) FROM bapoz WHERE Indrba = ? AND Numer = ?"),
                                         {d.b, d.numerB}));
        }
        m_boxes->odpowiedz = core::MessageBox::Yes;
        QMetaObject::invokeMethod(dok, [&] { dok->cmdZapisz_Click(); });
        QTRY_VERIFY2(!dok || !dok->isVisible(), qPrintable(m_boxes->texts().join(u'|')));
        if (pozycja) {
            // Saved into the first register's statement, with its lines and
            // the first register's operations only.
            QCOMPARE(wartosc(e, d.a, d.numerA), przedA);
            QCOMPARE(core::BazaDb
                         .scalar(QStringLiteral("SELECT count(*) FROM bapoz WHERE Indrba = ? AND Numer = ? AND "
                                                "Uwagi = 'Poprawka A'"),
                                 {d.a, d.numerA})
                         .toInt(),
                     1);
        } else {
            QCOMPARE(wartosc(e, d.a, d.numerA), QStringLiteral("1 Poprawka A"));
        }
        QCOMPARE(wartosc(e, d.b, d.numerB), przedB);
        break;
    }
    case Droga::Popraw: {
        l = lista(e);
        QVERIFY(l);
        m_boxes->odpowiedz = e.porzuc;
        QPointer<DokOkno> drugi = popraw(l, nazwaDok, d.numerB);
        QVERIFY(drugi);
        QCOMPARE(drugi.data(), dok.data());
        QCOMPARE(m_boxes->shown.size(), size_t(1));
        // The second register's document, read from there.
        QVERIFY2(dok->windowTitle().contains(QStringLiteral("[Poprawa]")), qPrintable(dok->windowTitle()));
        QCOMPARE(tekstPola(dok->findChild<QWidget *>(QString::fromLatin1(e.pole))), QStringLiteral("B"));
        if (!pozycja) {
            wpisz(dok->findChild<QWidget *>(QString::fromLatin1(e.pole)), QStringLiteral("Poprawka B"));
            m_boxes->odpowiedz = core::MessageBox::Yes;
            QMetaObject::invokeMethod(dok, [&] { dok->cmdZapisz_Click(); });
            QTRY_VERIFY(!dok || !dok->isVisible());
            QCOMPARE(wartosc(e, d.b, d.numerB), QStringLiteral("1 Poprawka B"));
        } else {
            QVERIFY(!qobject_cast<bank::dokBAPOZ *>(ed.data()) || !qobject_cast<bank::dokBAPOZ *>(ed.data())->PozycjaNiedodana());
        }
        QCOMPARE(wartosc(e, d.a, d.numerA), przedA);
        break;
    }
    case Droga::Przekazanie: {
        // The hand-over's own question about a new statement first (Tak),
        // then the one about the editor, answered to keep it.
        m_boxes->przy = [&](const Pokazany &p) {
            m_boxes->odpowiedz = p.text == bank::kNowyWyciagPytanie ? core::MessageBox::Yes : e.zostaw;
        };
        // The demo's unpaid purchase invoice of this month for a transfer.
        const QDate dzis = QDate::currentDate();
        const QString zakup = QStringLiteral("ZAK 2/%1/%2").arg(dzis.month(), 2, 10, QLatin1Char('0')).arg(dzis.year());
        przekazZRozrachunkow(m_mdi, e.rozrachunek ? QString::fromLatin1(e.rozrachunek) : zakup,
                             QString::fromUtf8(e.przekazanie), QString::fromUtf8(e.rejestrB));
        QTRY_VERIFY(!m_boxes->shown.empty());
        QTRY_VERIFY(dok && dok->isActiveWindow());
        pokazuje(QStringLiteral("Poprawka A"));
        QCOMPARE(wartosc(e, d.a, d.numerA), przedA);
        QCOMPARE(wartosc(e, d.b, d.numerB), przedB);
        break;
    }
    case Droga::Zakonczenie:
    case Droga::Baza: {
        QStringList widoczny;
        m_boxes->przy = [&](const Pokazany &) { widoczny << (ed && ed->isVisible() ? "widoczny" : "ukryty"); };
        m_boxes->odpowiedz = droga == Droga::Baza ? core::MessageBox::No : e.zostaw;
        QApplication::setActiveWindow(m_mdi);
        QVERIFY(QTest::qWaitForWindowActive(m_mdi));
        if (droga == Droga::Zakonczenie)
            m_mdi->menuCommand(QStringLiteral("mnuZakoncz"))->trigger();
        else
            QVERIFY(!m_mdi->BaseChangeDo(true));
        QCOMPARE(m_boxes->shown.size(), size_t(1));
        if (droga == Droga::Zakonczenie)
            QCOMPARE(widoczny, QStringList{"widoczny"});
        QVERIFY(m_mdi && m_mdi->isVisible());
        if (droga == Droga::Zakonczenie)
            pokazuje(QStringLiteral("Poprawka A"));
        else
            QCOMPARE(tekstPola(ed->findChild<QWidget *>(QString::fromLatin1(e.pole))), QStringLiteral("Poprawka A"));
        QCOMPARE(dok->windowTitle(), tytul);
        QCOMPARE(wartosc(e, d.a, d.numerA), przedA);
        QCOMPARE(wartosc(e, d.b, d.numerB), przedB);
        break;
    }
    }
}

// A new line of the first account's statement, held while the second
// account (in euro, daily statements, its own start operation) is current:
// the line offers the first account's operation, currency and date rule,
// and is stored in the first account's statement with that operation.
void TstEdytoryRejestry::pozycjaZRejestruWyciagu()
{
    platform::db::Database &db = core::BazaDb;
    const Edytor &e = kEdytory[3];
    const Dane d = przygotuj(e, QStringLiteral("/B"));
    if (QTest::currentTestFailed())
        return;
    const QVariant operA = db.scalar(QStringLiteral("SELECT min(Indopb) FROM swopb WHERE rodzaj = 'P'"));
    const QVariant operB = db.scalar(QStringLiteral("SELECT max(Indopb) FROM swopb WHERE rodzaj = 'P'"));
    QVERIFY(operA != operB);
    db.execute(QStringLiteral("UPDATE swrba SET rodzaj = 'O', waluta = 'PLN', StartOperP = ? WHERE Indrba = ?"),
               {operA, d.a});
    db.execute(QStringLiteral("UPDATE swrba SET rodzaj = 'D', StartOperP = ? WHERE Indrba = ?"), {operB, d.b});
    przelacz(Rejestry::Bank, d.b);
    przelacz(Rejestry::Bank, d.a);
    KarOkno *l = lista(e);
    QVERIFY(l);
    QPointer<DokOkno> dok = popraw(l, QStringLiteral("dokBADOK"), d.numerA);
    QVERIFY(dok);
    wpisz(dok->findChild<QWidget *>(QStringLiteral("txtUwagi")), QStringLiteral("Korekta"));
    auto *wyciag = qobject_cast<bank::dokBADOK *>(dok.data());
    QVERIFY(wyciag);
    wyciag->txtDatawyc->setDate(QDate::currentDate());
    const int linii = db.scalar(QStringLiteral("SELECT count(*) FROM bapoz WHERE Indrba = ? AND Numer = ?"),
                                {d.a, d.numerA})
                          .toInt();
    przelacz(Rejestry::Bank, d.b);
    wyciag->cmdPozNowa->click();
    QPointer<bank::dokBAPOZ> p = wyciag->EdytorPozycji();
    QVERIFY(p);
    p->cmdNowa->click();
    p->cmbRodzaj->setValue(bank::kPrzychod);
    QCOMPARE(p->labWaluta->text(), QStringLiteral("PLN"));
    QCOMPARE(p->cmbIndopb->value(), operA);
    // A statement for a period: no operation date taken from the statement.
    QVERIFY(p->txtDataopb->date().isNull());
    wpisz(p->txtKwota, QStringLiteral("25"));
    wpisz(p->txtDotyczy, QStringLiteral("Wpłata"));
    p->cmdDodaj->click();
    QTRY_VERIFY(!p->PozycjaNiedodana());
    m_boxes->odpowiedz = core::MessageBox::Yes;
    QMetaObject::invokeMethod(dok, [&] { dok->cmdZapisz_Click(); });
    QTRY_VERIFY(!dok || !dok->isVisible());
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) || ' ' || group_concat(Indopb) FROM bapoz WHERE Indrba = ? "
                                      "AND Numer = ? AND Dotyczy = 'Wpłata'"),
                       {d.a, d.numerA})
                 .toString(),
             QStringLiteral("1 %1").arg(operA.toString()));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM bapoz WHERE Indrba = ? AND Numer = ?"), {d.a, d.numerA})
                 .toInt(),
             linii + 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM bapoz WHERE Dotyczy = 'Wpłata' AND Indrba = ?"), {d.b})
                 .toInt(),
             0);
}

// An editor put aside with a title typed, the keys at its end: a question
// about it (the list's Edit of another document, answered Nie) shows it
// again with the keys where they were and nothing selected, so the next
// key adds to the title.
void TstEdytoryRejestry::kursorPoNie()
{
    const Edytor &e = kEdytory[0];
    const Dane d = przygotuj(e, QStringLiteral("/B"));
    if (QTest::currentTestFailed())
        return;
    KarOkno *l = lista(e);
    QVERIFY(l);
    l->findChild<QPushButton *>(QStringLiteral("cmdNowy"))->click();
    QPointer<DokOkno> dok;
    QTRY_VERIFY((dok = DokOkno::Zaladowany<DokOkno>(QStringLiteral("dokKADOK"))) && dok->isActiveWindow());
    auto *dotyczy = dok->findChild<QComboBox *>(QStringLiteral("txtDotyczy"));
    wpisz(dotyczy, QStringLiteral("Zaliczka"));
    QLineEdit *pole = dotyczy->lineEdit();
    pole->setCursorPosition(3);
    odloz(dok);
    if (QTest::currentTestFailed())
        return;
    l = lista(e);
    QVERIFY(l);
    m_boxes->odpowiedz = e.zostaw;
    QVERIFY(popraw(l, QStringLiteral("dokKADOK"), d.numerA));
    QCOMPARE(m_boxes->shown.size(), size_t(1));
    QTRY_VERIFY(dok->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), dotyczy);
    QVERIFY(!pole->hasSelectedText());
    QCOMPARE(pole->cursorPosition(), 3);
    pisz(QStringLiteral("-"));
    QCOMPARE(dotyczy->currentText(), QStringLiteral("Zal-iczka"));
}

// What a correction hands on with its save: a correction of the first
// register's document (in PLN), "Drukuj" ticked, put aside while the second
// register, in euro, is current, then brought back by the list's New and
// saved. The printout (and with it the preview and the PDF, which are the
// same report) names the document's register and currency, and the cash
// document spells its amount in that currency, in both halves; the row
// printed is the one saved into the first register.
void TstEdytoryRejestry::wydrukPoprawki_data()
{
    QTest::addColumn<int>("rodzaj");
    QTest::addColumn<QString>("klucz");      // the document's template printed
    QTest::addColumn<QString>("rejestr");    // the register table
    QTest::addColumn<QString>("kolumna");    // the printed row's column that holds the correction
    QTest::addColumn<bool>("waluta");        // the printout names the currency
    QTest::addColumn<QStringList>("slownie");   // the objects spelling the amount
    QTest::newRow("KP/KW") << 0 << "rapDOKKP2" << "swrka" << "kadok.Uwagi" << true
                           << QStringList{"txtSlownie", "txtSlownie2"};
    QTest::newRow("raport kasowy") << 1 << "rapDOKRK1" << "swrka" << "karap.Uwagi" << true << QStringList();
    QTest::newRow("wyciąg") << 2 << "rapDOKWB1" << "swrba" << "badok.Uwagi" << false << QStringList();
    QTest::newRow("przelew") << 4 << "rapBAPBKS1" << "swrpb" << "bapbk.Tytulem" << false << QStringList();
}

void TstEdytoryRejestry::wydrukPoprawki()
{
    QFETCH(int, rodzaj);
    QFETCH(QString, klucz);
    QFETCH(QString, rejestr);
    QFETCH(QString, kolumna);
    QFETCH(bool, waluta);
    QFETCH(QStringList, slownie);
    platform::db::Database &db = core::BazaDb;
    const Edytor &e = kEdytory[rodzaj];
    const Dane d = przygotuj(e, QString());
    if (QTest::currentTestFailed())
        return;
    const QString klucz2 = QStringLiteral("Ind") + rejestr.mid(2);
    // Transfer registers pay in PLN alone.
    if (rejestr != QLatin1String("swrpb")) {
        db.execute(QStringLiteral("UPDATE %1 SET waluta = 'PLN' WHERE %2 = ?").arg(rejestr, klucz2), {d.a});
        db.execute(QStringLiteral("UPDATE %1 SET waluta = 'EUR' WHERE %2 = ?").arg(rejestr, klucz2), {d.b});
    }
    // The cash document pays out or takes in what it held: an amount to spell.
    if (rodzaj == 0)
        db.execute(QStringLiteral("UPDATE kadok SET Ma = CASE WHEN Inddok = 'KP' THEN 455000 END, Wn = CASE WHEN "
                                  "Inddok = 'KP' THEN NULL ELSE 455000 END, SaldoKonc = ifnull(SaldoPocz, 0) + CASE "
                                  "WHEN Inddok = 'KP' THEN 455000 ELSE -455000 END WHERE Indrka = ? AND Numer = ?"),
                   {d.a, d.numerA});
    const QString nazwaA =
        db.scalar(QStringLiteral("SELECT nazwa FROM %1 WHERE %2 = ?").arg(rejestr, klucz2), {d.a}).toString();
    const QString nazwaB =
        db.scalar(QStringLiteral("SELECT nazwa FROM %1 WHERE %2 = ?").arg(rejestr, klucz2), {d.b}).toString();
    QVERIFY(!nazwaA.isEmpty() && nazwaA != nazwaB);

    std::optional<reports::ZadanieWydruku> wydruk;
    reports::ReportPrintDialogSet([&](QWidget *, reports::ZadanieWydruku z, bool) { wydruk = std::move(z); });
    const auto bezDialogu = qScopeGuard([] { reports::ReportPrintDialogSet({}); });
    KarOkno *l = lista(e);
    QVERIFY(l);
    QPointer<DokOkno> dok = popraw(l, QString::fromLatin1(e.edytor), d.numerA);
    QVERIFY(dok);
    wpisz(dok->findChild<QWidget *>(QString::fromLatin1(e.pole)), QStringLiteral("Poprawka A"));
    if (QTest::currentTestFailed())
        return;
    auto *drukuj = dok->findChild<QCheckBox *>(QStringLiteral("cbDrukuj"));
    QVERIFY(drukuj);
    drukuj->setChecked(true);
    odloz(dok);
    if (QTest::currentTestFailed())
        return;
    przelacz(e.rejestry, d.b);
    if (QTest::currentTestFailed())
        return;
    l = lista(e);
    QVERIFY(l);
    l->findChild<QPushButton *>(QStringLiteral("cmdNowy"))->click();
    QTRY_VERIFY(dok && dok->isVisible());
    m_boxes->odpowiedz = core::MessageBox::Yes;
    QMetaObject::invokeMethod(dok, [&] { dok->cmdZapisz_Click(); });
    QTRY_VERIFY2(wydruk.has_value(), qPrintable(m_boxes->texts().join(u'|')));
    QCOMPARE(wartosc(e, d.a, d.numerA), QStringLiteral("1 Poprawka A"));
    QCOMPARE(wydruk->par(1).toInt(), d.a);

    const reports::RaportWynik w = reports::RaportUtworz(db, *wydruk, klucz);
    QVERIFY2(w.raport, qPrintable(w.komunikat));
    platform::report::Report &r = *w.raport;
    if (const platform::report::ReportObject *o = r.object(QStringLiteral("ptyRejestr")))
        QCOMPARE(o->text, nazwaA);
    else
        QVERIFY(rejestr == QLatin1String("swrpb"));
    if (waluta)
        QCOMPARE(r.object(QStringLiteral("ptyWaluta"))->text, QStringLiteral("PLN"));
    for (const QString &s : slownie)
        QCOMPARE(r.object(s)->text, QStringLiteral("czterdzieści  pięć 50/100 PLN"));
    int wierszy = 0;
    r.forEachRow([&](const platform::report::CurrentRow &wiersz) {
        ++wierszy;
        QCOMPARE(wiersz.value(kolumna).toString(), QStringLiteral("Poprawka A"));
    });
    QVERIFY(wierszy > 0);
}

// The settlements window's cash hand-over fills only the new document the
// list's New set up in the chosen register. When the cash editor holds a
// correction by then (loaded while the hand-over let pending events run),
// nothing of the settled row goes into it: the user is told, and the
// correction keeps its kind, amount and settlement.
void TstEdytoryRejestry::przekazanieTylkoDoNowego_data()
{
    QTest::addColumn<bool>("poprawaWTrakcie");
    QTest::newRow("nowy dokument") << false;
    QTest::newRow("poprawa wczytana w trakcie") << true;
}

void TstEdytoryRejestry::przekazanieTylkoDoNowego()
{
    QFETCH(bool, poprawaWTrakcie);
    platform::db::Database &db = core::BazaDb;
    const Edytor &e = kEdytory[0];
    const Dane d = przygotuj(e, QString());
    if (QTest::currentTestFailed())
        return;
    const QString przed = db.scalar(QStringLiteral("SELECT Inddok || ' ' || ifnull(Ma, 0) || ' ' || ifnull(Wn, 0) "
                                                   "|| ' ' || ifnull(ZRodzaj, '') FROM kadok WHERE Indrka = ? AND "
                                                   "Numer = ?"),
                                    {d.b, d.numerB})
                              .toString();
    // A correction of the second register's document, put aside, in the
    // editor the hand-over finds loaded.
    przelacz(Rejestry::Kasa, d.b);
    KarOkno *l = lista(e);
    QVERIFY(l);
    QPointer<DokOkno> poprawiany = popraw(l, QStringLiteral("dokKADOK"), d.numerB);
    QVERIFY(poprawiany);
    odloz(poprawiany);
    if (QTest::currentTestFailed())
        return;
    przelacz(Rejestry::Kasa, d.a);
    auto *roz = qobject_cast<cash::karKAROZ *>(otworzListe(m_mdi, QStringLiteral("mnuKarRoz"), QStringLiteral("karKAROZ")));
    QVERIFY(roz);
    QTableView *g = roz->grid();
    for (int i = 0; i < g->model()->rowCount(); ++i)
        if (g->model()->index(i, cash::KolRozNumer).data().toString() == QLatin1String("FV 1"))
            g->setCurrentIndex(g->model()->index(i, 0));
    QCOMPARE(roz->Biezacy().numer, QStringLiteral("FV 1"));
    QPointer<KarOkno> kasa = l;
    if (poprawaWTrakcie) {
        // Posted now, it runs with the first events the hand-over lets run:
        // the list's Edit on the second register's document.
        QTimer::singleShot(0, kasa, [kasa, numer = d.numerB] {
            cash::DokumentKasowyOtworz(kasa, numer);
        });
    }
    m_boxes->odpowiedz = core::MessageBox::Ok;
    roz->RSKasa(d.b);
    auto *dok = DokOkno::Zaladowany<cash::dokKADOK>(QStringLiteral("dokKADOK"));
    QVERIFY(dok);
    if (poprawaWTrakcie) {
        QCOMPARE(m_boxes->texts(), QStringList{forms_common::kPrzekazanieBezEdytora});
        QVERIFY(!dok->nowy());
        QCOMPARE(dok->NumerPoprawiany(), d.numerB);
        QCOMPARE(dok->RozRejestr, 0);
        QVERIFY(dok->cmbZNumer->value().isNull());
        QCOMPARE(dok->cmbDok->value().toString(), przed.section(u' ', 0, 0));
        QVERIFY(!dok->DaneZmienione());
    } else {
        QCOMPARE(m_boxes->texts(), QStringList());
        QVERIFY(dok->nowy());
        QCOMPARE(dok->Rejestr(), d.b);
        QCOMPARE(dok->RozDokument, QStringLiteral("FV 1"));
        QCOMPARE(dok->cmbDok->value().toString(), QStringLiteral("KP"));
        QCOMPARE(dok->cmbZNumer->value().toString(), QStringLiteral("FV 1"));
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT Inddok || ' ' || ifnull(Ma, 0) || ' ' || ifnull(Wn, 0) || ' ' || "
                                      "ifnull(ZRodzaj, '') FROM kadok WHERE Indrka = ? AND Numer = ?"),
                       {d.b, d.numerB})
                 .toString(),
             przed);
}

// The transfer editor keeps its register in the base: a new transfer typed
// in the first register whose register stopped being current unseen is not
// saved into the register current now with the first one's number and
// payer; it is set up for the current register (its payer), what was typed
// stays, and the save is refused until the user saves it again. A
// correction of the first register's transfer is saved there.
void TstEdytoryRejestry::przelewZRejestruBazy()
{
    platform::db::Database &db = core::BazaDb;
    const Edytor &e = kEdytory[4];
    const Dane d = przygotuj(e, QString());
    if (QTest::currentTestFailed())
        return;
    db.execute(QStringLiteral("UPDATE swrpb SET ZleNazwa = 'Oddział walutowy' WHERE Indrpb = ?"), {d.b});
    const QString zleA =
        db.scalar(QStringLiteral("SELECT ZleNazwa FROM swrpb WHERE Indrpb = ?"), {d.a}).toString();
    QVERIFY(zleA != QLatin1String("Oddział walutowy"));
    KarOkno *l = lista(e);
    QVERIFY(l);
    l->findChild<QPushButton *>(QStringLiteral("cmdNowy"))->click();
    QPointer<transfers::dokBAPBK> dok;
    QTRY_VERIFY((dok = DokOkno::Zaladowany<transfers::dokBAPBK>(QStringLiteral("dokBAPBK"))) && dok->isVisible());
    QCOMPARE(dok->Rejestr(), d.a);
    QCOMPARE(dok->txtNazwa->text(), zleA);
    dok->txtKwota->setMoney(platform::Money::fromUnits(12));
    wpisz(dok->txtKonNazwa, QStringLiteral("ZATOKA"));
    dok->txtKonRachLk->setText(QStringLiteral("61"));
    dok->txtKonRachBank->setText(QStringLiteral("10901014"));
    dok->txtKonRachunek->setText(QStringLiteral("0000 0712 1981 2874"));
    wpisz(dok->txtTytul, QStringLiteral("Zaliczka"));
    if (QTest::currentTestFailed())
        return;
    const int wB = db.scalar(QStringLiteral("SELECT count(*) FROM bapbk WHERE Indrpb = ?"), {d.b}).toInt();
    const int wA = db.scalar(QStringLiteral("SELECT count(*) FROM bapbk WHERE Indrpb = ?"), {d.a}).toInt();
    // The second register becomes current without the editor being told.
    core::RejestrPbkId = d.b;
    core::RejestrPbkZleNazwa = QStringLiteral("Oddział walutowy");
    m_boxes->odpowiedz = core::MessageBox::Yes;
    QVERIFY(!dok->Zapisanie());
    QVERIFY2(m_boxes->texts().join(u'|').contains(QStringLiteral("Zmienił się bieżący rejestr przelewów.")),
             qPrintable(m_boxes->texts().join(u'|')));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM bapbk WHERE Indrpb = ?"), {d.b}).toInt(), wB);
    QCOMPARE(dok->Rejestr(), d.b);
    QCOMPARE(dok->txtNazwa->text(), QStringLiteral("Oddział walutowy"));
    QCOMPARE(dok->txtTytul->toPlainText(), QStringLiteral("Zaliczka"));
    QVERIFY(dok->Zapisanie());
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) || ' ' || max(Nazwa) FROM bapbk WHERE Indrpb = ? AND "
                                      "Tytulem = 'Zaliczka'"),
                       {d.b})
                 .toString(),
             QStringLiteral("1 Oddział walutowy"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM bapbk WHERE Indrpb = ?"), {d.a}).toInt(), wA);
}

// One replacement question for every register editor, asked when the list's
// Edit would put another document into an editor holding unsaved input: it
// names the document and its register, and its default answer (Anuluj)
// keeps what was typed and writes nothing. Tak saves the correction held,
// with no second question of the save's own.
void TstEdytoryRejestry::pytanieZastapienia_data()
{
    QTest::addColumn<int>("rodzaj");
    QTest::addColumn<bool>("poprawa");   // a correction of the first register's document, else a new one
    QTest::addColumn<bool>("tak");       // the answer Tak, else Anuluj
    for (const int i : {0, 1, 2, 4}) {
        QTest::addRow("%s, poprawa", kEdytory[i].nazwa) << i << true << false;
        QTest::addRow("%s, nowy", kEdytory[i].nazwa) << i << false << false;
    }
    for (const int i : {0, 2, 4})
        QTest::addRow("%s, poprawa, Tak", kEdytory[i].nazwa) << i << true << true;
}

void TstEdytoryRejestry::pytanieZastapienia()
{
    QFETCH(int, rodzaj);
    QFETCH(bool, poprawa);
    QFETCH(bool, tak);
    platform::db::Database &db = core::BazaDb;
    const Edytor &e = kEdytory[rodzaj];
    const Dane d = przygotuj(e, QStringLiteral("/B"));
    if (QTest::currentTestFailed())
        return;
    const QString tabela = e.rejestry == Rejestry::Kasa ? QStringLiteral("swrka")
        : e.rejestry == Rejestry::Bank                  ? QStringLiteral("swrba")
                                                        : QStringLiteral("swrpb");
    const QString nazwaA = db.scalar(QStringLiteral("SELECT nazwa FROM %1 WHERE Ind%2 = ?").arg(tabela, tabela.mid(2)),
                                     {d.a})
                               .toString();
    KarOkno *l = lista(e);
    QVERIFY(l);
    QPointer<DokOkno> dok;
    if (poprawa) {
        dok = popraw(l, QString::fromLatin1(e.edytor), d.numerA);
    } else {
        l->findChild<QPushButton *>(QStringLiteral("cmdNowy"))->click();
        QTRY_VERIFY((dok = DokOkno::Zaladowany<DokOkno>(QString::fromLatin1(e.edytor))) && dok->isActiveWindow());
    }
    QVERIFY(dok);
    wpisz(dok->findChild<QWidget *>(QString::fromLatin1(e.pole)), QStringLiteral("Wpisane"));
    if (QTest::currentTestFailed())
        return;
    const QString przed = wartosc(e, d.a, d.numerA);
    odloz(dok);
    if (QTest::currentTestFailed())
        return;
    // The user works in the second register, numbered alike, now.
    if (poprawa)
        przelacz(e.rejestry, d.b);
    l = lista(e);
    QVERIFY(l);
    m_boxes->odpowiedz = tak ? core::MessageBox::Yes : core::MessageBox::Cancel;
    popraw(l, QString::fromLatin1(e.edytor), poprawa ? d.numerB : d.numerA);
    const QString pytanie = poprawa
        ? QStringLiteral("Zapisać zmiany w dokumencie Nr %1 rejestru „%2”?").arg(d.numerA, nazwaA)
        : QStringLiteral("Zapisać nowy dokument rejestru „%1”?").arg(nazwaA);
    if (tak) {
        // Saved into its own register on the one answer: no plain save
        // question follows it (what the save asks about the data itself,
        // such as a settled document paid over, may).
        QTRY_COMPARE(wartosc(e, d.a, d.numerA), QStringLiteral("1 Wpisane"));
        QCOMPARE(m_boxes->texts().value(0), pytanie);
        QVERIFY2(!m_boxes->texts().join(u'|').contains(QStringLiteral("został zmieniony")),
                 qPrintable(m_boxes->texts().join(u'|')));
        return;
    }
    QCOMPARE(m_boxes->texts(), QStringList{pytanie});
    QCOMPARE(m_boxes->domyslne, std::vector<core::MessageBox::StandardButton>{core::MessageBox::Cancel});
    QCOMPARE(m_boxes->shown.front().title, dok->windowTitle());
    // Kept as typed, nothing written.
    QTRY_VERIFY(dok && dok->isVisible());
    QCOMPARE(tekstPola(dok->findChild<QWidget *>(QString::fromLatin1(e.pole))), QStringLiteral("Wpisane"));
    QCOMPARE(wartosc(e, d.a, d.numerA), przed);
    QCOMPARE(wartosc(e, d.b, d.numerB), QStringLiteral("1 B"));
}

QTEST_MAIN(TstEdytoryRejestry)
#include "tst_edytory_rejestry.moc"
