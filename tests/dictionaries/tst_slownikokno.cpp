// The dictionary frame, driven through the contractor-group window: its
// states, the questions on pending changes, the save that selects the new
// row by its key, the delete that asks and removes the row the list shows
// chosen, the refused delete of a row in use, the refresh of bound combos
// elsewhere and the view-only user.

#include "slowniktest.h"

#include "dictionaries/sloSWGKO.h"
#include "dictionaries/sloSWWKS.h"
#include "dictionaries/slowniki.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/controls/wolcombo.h"

#include <QGroupBox>
#include <QTimer>

using namespace dictionaries;
using QMB = core::MessageBox;

namespace {

QPointer<sloSWGKO> otworz()
{
    auto *w = new sloSWGKO;
    w->show();
    return w;
}

// The window context's ask interface of a test: records the questions and
// answers No to Yes/No ones and Cancel to Yes/No/Cancel ones.
struct RozmowaOdmawia : core::Rozmowa {
    QStringList pytania;
    bool pytanie(core::MessageBox::Icon, const QString &, const QString &text, bool) override
    {
        pytania << text;
        return false;
    }
    core::MessageBox::StandardButton pytanieTakNieAnuluj(core::MessageBox::Icon, const QString &,
                                                         const QString &text, core::MessageBox::StandardButton) override
    {
        pytania << text;
        return core::MessageBox::Cancel;
    }
};

void dodajGrupy(platform::db::Database &db, const QStringList &nazwy)
{
    for (const QString &n : nazwy)
        db.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES (?)"), {n});
}

} // namespace

class TestSlownikOkno : public QObject {
    Q_OBJECT
private slots:
    void pustaTabela();
    void nowyWpisZapisanyWybranyPoKluczu();
    void nowyWpisBledny();
    void zmianaWierszaZPytaniem_data();
    void zmianaWierszaZPytaniem();
    void nowyWpisZapisanyPrzyZmianieWiersza();
    void anulujPoNowymZamykaOkno();
    void usuwanieTegoCoZaznaczone();
    void usuwanieWpisuUzywanego();
    void zamykanieZeZmianami_data();
    void zamykanieZeZmianami();
    void pytaniaPrzezKontekst_data();
    void pytaniaPrzezKontekst();
    void apostrofyIPolskieLitery();
    void comboInnegoOknaOdswiezone();
    void tylkoDoOdczytu();
    void zmianaBazy();
    void otwieranieZMenuIModalne();
};

void TestSlownikOkno::pustaTabela()
{
    SlownikSrodowisko s;
    auto w = otworz();
    QCOMPARE(w->lista()->count(), 0);
    QCOMPARE(w->fraWlas->title(), QStringLiteral("Właściwości"));
    QVERIFY(w->txtNazwa->text().isEmpty());
    QVERIFY(!w->txtNazwa->isEnabled());
    QVERIFY(!w->txtIndgko->isEnabled());
    QVERIFY(w->cmdNowy->isEnabled());
    QVERIFY(!w->cmdUsun->isEnabled());
    QVERIFY(!w->cmdZapisz->isEnabled());

    QTest::mouseClick(w->cmdNowy, Qt::LeftButton);
    QCOMPARE(w->fraWlas->title(), QStringLiteral("Nowy wpis"));
    QVERIFY(w->txtNazwa->isEnabled());
    QVERIFY(!w->txtIndgko->isEnabled());
    QVERIFY(!w->cmdZapisz->isEnabled());
    delete w;
}

void TestSlownikOkno::nowyWpisZapisanyWybranyPoKluczu()
{
    SlownikSrodowisko s;
    dodajGrupy(s.db(), {QStringLiteral("Odbiorcy"), QStringLiteral("Dostawcy")});
    auto w = otworz();
    QCOMPARE(wiersze(*w), (QStringList{QStringLiteral("Dostawcy"), QStringLiteral("Odbiorcy")}));

    // A second "Odbiorcy": the list must end on the new row, not on the
    // first one that shows the name.
    w->cmdNowy->click();
    wpisz(w->txtNazwa, QStringLiteral("Odbiorcy"));
    QVERIFY(w->cmdZapisz->isEnabled());
    w->cmdZapisz->click();

    const qint64 nowy = s.ile(QStringLiteral("SELECT MAX(Indgko) FROM swgko"));
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swgko WHERE nazwa = 'Odbiorcy'")), 2);
    QCOMPARE(w->lista()->key().toLongLong(), nowy);
    QCOMPARE(w->txtIndgko->text(), QString::number(nowy));
    QCOMPARE(w->fraWlas->title(), QStringLiteral("Właściwości"));
    QVERIFY(!w->cmdZapisz->isEnabled());
    QVERIFY(w->cmdUsun->isEnabled());

    // Editing the shown row changes only its name.
    wpisz(w->txtNazwa, QStringLiteral("Odbiorcy hurtowi"));
    w->cmdZapisz->click();
    QCOMPARE(s.db().scalar(QStringLiteral("SELECT nazwa FROM swgko WHERE Indgko = ?"), {nowy}).toString(),
             QStringLiteral("Odbiorcy hurtowi"));
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swgko")), 3);
    delete w;
}

void TestSlownikOkno::nowyWpisBledny()
{
    // An empty name fails the record check: nothing is written, the window
    // stays in the new entry with "&Zapisz" enabled; "&Nowy" with such a
    // pending entry does not start another one.
    SlownikSrodowisko s;
    Komunikaty k;
    auto w = otworz();
    w->cmdNowy->click();
    wpisz(w->txtNazwa, QStringLiteral("x"));
    wpisz(w->txtNazwa, QString());
    QVERIFY(w->cmdZapisz->isEnabled());
    QVERIFY(!w->Zapisz());
    QCOMPARE(k.pokazane.size(), 1);
    QVERIFY(k.pokazane.first().contains(QStringLiteral("[NAZWA]")));
    QCOMPARE(w->tryb(), kTrybNowy);
    QVERIFY(w->cmdZapisz->isEnabled());
    w->cmdNowy->click();
    QCOMPARE(k.pokazane.size(), 2);
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swgko")), 0);
    // Esc drops the entry and shows the list's row (none).
    QTest::keyClick(w, Qt::Key_Escape);
    QCOMPARE(w->tryb(), kTrybWlasciwosci);
    QVERIFY(w->isVisible());
    delete w;
}

void TestSlownikOkno::zmianaWierszaZPytaniem_data()
{
    QTest::addColumn<int>("odpowiedz");
    QTest::addColumn<QString>("zapisanaNazwaA");
    QTest::addColumn<QString>("poleNazwy");
    QTest::addColumn<bool>("zapiszWlaczony");
    QTest::newRow("Tak") << int(QMB::Yes) << "Alfa 2" << "Beta" << false;
    QTest::newRow("Nie") << int(QMB::No) << "Alfa" << "Beta" << false;
    QTest::newRow("Anuluj") << int(QMB::Cancel) << "Alfa" << "Alfa 2" << true;
}

void TestSlownikOkno::zmianaWierszaZPytaniem()
{
    QFETCH(int, odpowiedz);
    QFETCH(QString, zapisanaNazwaA);
    QFETCH(QString, poleNazwy);
    QFETCH(bool, zapiszWlaczony);
    SlownikSrodowisko s;
    Pytania p;
    dodajGrupy(s.db(), {QStringLiteral("Alfa"), QStringLiteral("Beta")});
    auto w = otworz();
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Alfa"));
    wpisz(w->txtNazwa, QStringLiteral("Alfa 2"));

    p.odpowiedzi << QMB::StandardButton(odpowiedz);
    kliknijWiersz(*w, QStringLiteral("Beta"));
    QCOMPARE(p.zadane, QStringList{QStringLiteral("Dane zostały zmienione. Zapisać zmiany?")});
    QCOMPARE(p.tytuly, QStringList{QStringLiteral("Grupy kontrahentów")});
    QCOMPARE(s.db().scalar(QStringLiteral("SELECT nazwa FROM swgko WHERE Indgko = 1")).toString(), zapisanaNazwaA);
    QCOMPARE(w->lista()->key().toLongLong(), 2);
    QCOMPARE(w->txtNazwa->text(), poleNazwy);
    QCOMPARE(w->cmdZapisz->isEnabled(), zapiszWlaczony);

    if (odpowiedz == QMB::Cancel) {
        // The fields still hold row 1: "&Zapisz" saves row 1, not the row
        // the list shows.
        w->cmdZapisz->click();
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT nazwa FROM swgko WHERE Indgko = 1")).toString(),
                 QStringLiteral("Alfa 2"));
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT nazwa FROM swgko WHERE Indgko = 2")).toString(),
                 QStringLiteral("Beta"));
    }
    delete w;
}

void TestSlownikOkno::nowyWpisZapisanyPrzyZmianieWiersza()
{
    SlownikSrodowisko s;
    Pytania p;
    dodajGrupy(s.db(), {QStringLiteral("Alfa"), QStringLiteral("Beta")});
    auto w = otworz();
    w->cmdNowy->click();
    wpisz(w->txtNazwa, QStringLiteral("Gamma"));
    p.odpowiedzi << QMB::Yes;
    kliknijWiersz(*w, QStringLiteral("Beta"));
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swgko WHERE nazwa = 'Gamma'")), 1);
    QCOMPARE(w->lista()->text(), QStringLiteral("Gamma"));
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Gamma"));
    QCOMPARE(w->tryb(), kTrybWlasciwosci);
    // The highlighted row is the one the window acts on: "&Usuń" deletes
    // the new group, not the row clicked.
    const QList<QListWidgetItem *> podswietlone = w->lista()->selectedItems();
    QCOMPARE(podswietlone.size(), 1);
    QCOMPARE(podswietlone.front()->text(), QStringLiteral("Gamma"));
    p.odpowiedzi << QMB::Yes;
    w->cmdUsun->click();
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swgko WHERE nazwa = 'Gamma'")), 0);
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swgko WHERE nazwa = 'Beta'")), 1);
    delete w;
}

void TestSlownikOkno::anulujPoNowymZamykaOkno()
{
    SlownikSrodowisko s;
    Pytania p;
    dodajGrupy(s.db(), {QStringLiteral("Alfa")});
    auto w = otworz();
    w->cmdNowy->click();
    w->cmdAnuluj->click();
    QVERIFY(p.zadane.isEmpty());
    QTRY_VERIFY(w.isNull());   // closed and released
}

void TestSlownikOkno::usuwanieTegoCoZaznaczone()
{
    SlownikSrodowisko s;
    Pytania p;
    dodajGrupy(s.db(), {QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    auto w = otworz();

    // The question answered No deletes nothing.
    p.odpowiedzi << QMB::No;
    w->cmdUsun->click();
    QCOMPARE(p.zadane.last(), QStringLiteral("Wpis „Alfa” zostanie usunięty. Kontynuować?"));
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swgko")), 3);

    // Edits of Alfa kept after a cancelled question while the list moved
    // to Beta: the delete asks about Beta, the row the list shows chosen,
    // and removes Beta; answered No, the edits of Alfa stay.
    wpisz(w->txtNazwa, QStringLiteral("Alfa 2"));
    p.odpowiedzi << QMB::Cancel;
    kliknijWiersz(*w, QStringLiteral("Beta"));
    QCOMPARE(w->lista()->text(), QStringLiteral("Beta"));
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Alfa 2"));
    p.odpowiedzi << QMB::No;
    w->cmdUsun->click();
    QCOMPARE(p.zadane.last(), QStringLiteral("Wpis „Beta” zostanie usunięty. Kontynuować?"));
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swgko")), 3);
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Alfa 2"));
    QVERIFY(w->cmdZapisz->isEnabled());
    p.odpowiedzi << QMB::Yes;
    w->cmdUsun->click();
    QCOMPARE(p.zadane.last(), QStringLiteral("Wpis „Beta” zostanie usunięty. Kontynuować?"));
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swgko WHERE Indgko = 2")), 0);
    QCOMPARE(s.db().scalar(QStringLiteral("SELECT nazwa FROM swgko WHERE Indgko = 1")).toString(),
             QStringLiteral("Alfa"));
    QCOMPARE(wiersze(*w), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Gamma")}));
    QCOMPARE(w->txtNazwa->text(), w->lista()->text());
    QVERIFY(!w->cmdZapisz->isEnabled());

    // "&Usuń" during a new entry drops the entry and deletes nothing.
    const int pytan = p.zadane.size();
    w->cmdNowy->click();
    wpisz(w->txtNazwa, QStringLiteral("Delta"));
    w->cmdUsun->click();
    QCOMPARE(p.zadane.size(), pytan);
    QCOMPARE(w->tryb(), kTrybWlasciwosci);
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swgko")), 2);
    delete w;
}

void TestSlownikOkno::usuwanieWpisuUzywanego()
{
    SlownikSrodowisko s(demo());
    Pytania p;
    Komunikaty k;
    const qint64 id = s.ile(QStringLiteral("SELECT Indgko FROM swgko WHERE nazwa = 'Odbiorcy'"));
    const qint64 kontrahentow = s.ile(QStringLiteral("SELECT COUNT(*) FROM swkon WHERE Indgko = ?"), {id});
    QVERIFY(kontrahentow > 0);
    auto w = otworz();
    kliknijWiersz(*w, QStringLiteral("Odbiorcy"));
    p.odpowiedzi << QMB::Yes;
    w->cmdUsun->click();
    QCOMPARE(k.pokazane.size(), 1);
    QVERIFY2(k.pokazane.first().contains(QStringLiteral("kontrahenci (%1)").arg(kontrahentow)),
             qPrintable(k.pokazane.first()));
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swgko WHERE Indgko = ?"), {id}), 1);
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Odbiorcy"));

    // A group no contractor uses goes.
    s.db().execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Pusta')"));
    w->BaseChange();
    kliknijWiersz(*w, QStringLiteral("Pusta"));
    p.odpowiedzi << QMB::Yes;
    w->cmdUsun->click();
    QCOMPARE(k.pokazane.size(), 1);
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swgko WHERE nazwa = 'Pusta'")), 0);
    delete w;
}

void TestSlownikOkno::zamykanieZeZmianami_data()
{
    QTest::addColumn<int>("odpowiedz");
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<bool>("zamkniete");
    QTest::addColumn<QString>("zapisana");
    QTest::newRow("Tak, poprawny") << int(QMB::Yes) << "Nowa" << true << "Nowa";
    QTest::newRow("Tak, błędny") << int(QMB::Yes) << "" << false << "Alfa";
    QTest::newRow("Nie") << int(QMB::No) << "Nowa" << true << "Alfa";
    QTest::newRow("Anuluj") << int(QMB::Cancel) << "Nowa" << false << "Alfa";
}

void TestSlownikOkno::zamykanieZeZmianami()
{
    QFETCH(int, odpowiedz);
    QFETCH(QString, nazwa);
    QFETCH(bool, zamkniete);
    QFETCH(QString, zapisana);
    SlownikSrodowisko s;
    Pytania p;
    Komunikaty k;
    dodajGrupy(s.db(), {QStringLiteral("Alfa")});
    auto w = otworz();
    wpisz(w->txtNazwa, QStringLiteral("x"));
    wpisz(w->txtNazwa, nazwa);
    p.odpowiedzi << QMB::StandardButton(odpowiedz);
    w->cmdZamknij->click();
    QCOMPARE(p.zadane.size(), 1);
    QTRY_COMPARE(w.isNull(), zamkniete);
    QCOMPARE(s.db().scalar(QStringLiteral("SELECT nazwa FROM swgko")).toString(), zapisana);
    if (!zamkniete) {
        QVERIFY(w->isVisible());
        QCOMPARE(w->txtNazwa->text(), nazwa);
        QVERIFY(w->cmdZapisz->isEnabled());
        delete w;
    }
}

void TestSlownikOkno::pytaniaPrzezKontekst_data()
{
    QTest::addColumn<int>("droga");
    QTest::addColumn<QString>("pytanie");
    QTest::newRow("Usuń") << 0 << "Wpis „Alfa” zostanie usunięty. Kontynuować?";
    QTest::newRow("inny wiersz ze zmianami") << 1 << "Dane zostały zmienione. Zapisać zmiany?";
    QTest::newRow("Zamknij ze zmianami") << 2 << "Dane zostały zmienione. Zapisać zmiany?";
}

void TestSlownikOkno::pytaniaPrzezKontekst()
{
    // The window asks through the ask interface of the window context (a
    // test's here), never past it in a message box, and heeds its answer:
    // No to the delete, Cancel to the changes question.
    QFETCH(int, droga);
    QFETCH(QString, pytanie);
    RozmowaOdmawia ask;
    SlownikSrodowisko s;
    s.kontekst.pytania = &ask;
    Okna pudelka;
    dodajGrupy(s.db(), {QStringLiteral("Alfa"), QStringLiteral("Beta")});
    auto w = otworz();
    if (droga == 0) {
        w->cmdUsun->click();
    } else {
        wpisz(w->txtNazwa, QStringLiteral("Alfa 2"));
        if (droga == 1)
            kliknijWiersz(*w, QStringLiteral("Beta"));
        else
            w->cmdZamknij->click();
        QVERIFY(w->isVisible());
        QCOMPARE(w->txtNazwa->text(), QStringLiteral("Alfa 2"));
        QVERIFY(w->cmdZapisz->isEnabled());
    }
    QCOMPARE(ask.pytania, QStringList{pytanie});
    QCOMPARE(pudelka.zadane, QStringList());
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swgko WHERE nazwa IN ('Alfa', 'Beta')")), 2);
    delete w;
}

void TestSlownikOkno::apostrofyIPolskieLitery()
{
    SlownikSrodowisko s;
    Pytania p;
    const QString nazwa = QStringLiteral("Żółć O'Brien");
    auto w = otworz();
    w->cmdNowy->click();
    wpisz(w->txtNazwa, nazwa);
    w->cmdZapisz->click();
    QCOMPARE(s.db().scalar(QStringLiteral("SELECT nazwa FROM swgko")).toString(), nazwa);
    QCOMPARE(w->lista()->text(), nazwa);
    p.odpowiedzi << QMB::Yes;
    w->cmdUsun->click();
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swgko")), 0);
    QCOMPARE(w->lista()->count(), 0);
    delete w;
}

void TestSlownikOkno::comboInnegoOknaOdswiezone()
{
    // A combo bound to "SWGKO" in another open window offers a group saved
    // here at once and drops one deleted here; a combo of another
    // dictionary is not reloaded.
    SlownikSrodowisko s;
    Pytania p;
    QWidget inne;
    inne.setObjectName(QStringLiteral("dokSWKON"));
    forms_common::FormLoaded(&inne);
    auto *grupy = new platform::controls::WolCombo(&inne);
    grupy->setDatabase(&s.db());
    grupy->setSlownik(QStringLiteral("SWGKO"));
    grupy->setSource(QStringLiteral("SELECT Indgko, Nazwa FROM swgko ORDER BY Nazwa"));
    grupy->requery();
    auto *obce = new platform::controls::WolCombo(&inne);
    obce->setDatabase(&s.db());
    obce->setSlownik(QStringLiteral("SWFPL"));
    obce->setSource(QStringLiteral("SELECT Indgko, Nazwa FROM swgko ORDER BY Nazwa"));
    obce->requery();
    inne.show();
    QCOMPARE(grupy->entryCount(), 0);

    auto w = otworz();
    w->cmdNowy->click();
    wpisz(w->txtNazwa, QStringLiteral("Hurt"));
    w->cmdZapisz->click();
    QCOMPARE(grupy->entryCount(), 1);
    QCOMPARE(grupy->entryText(0), QStringLiteral("Hurt"));
    QCOMPARE(obce->entryCount(), 0);

    p.odpowiedzi << QMB::Yes;
    w->cmdUsun->click();
    QCOMPARE(grupy->entryCount(), 0);
    delete w;
}

void TestSlownikOkno::tylkoDoOdczytu()
{
    SlownikSrodowisko s;
    s.tylkoOdczyt = true;
    dodajGrupy(s.db(), {QStringLiteral("Alfa"), QStringLiteral("Beta")});
    auto w = otworz();
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Alfa"));
    QVERIFY(!w->cmdNowy->isEnabled());
    QVERIFY(!w->cmdUsun->isEnabled());
    wpisz(w->txtNazwa, QStringLiteral("Zmiana"));
    QVERIFY(!w->cmdZapisz->isEnabled());
    kliknijWiersz(*w, QStringLiteral("Beta"));
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Beta"));
    QVERIFY(!w->cmdUsun->isEnabled());
    w->cmdAnuluj->click();
    QTRY_VERIFY(w.isNull());
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swgko WHERE nazwa = 'Zmiana'")), 0);
}

void TestSlownikOkno::zmianaBazy()
{
    // Another database: its rows are shown; pending changes go without a question.
    SlownikSrodowisko s;
    Pytania p;
    dodajGrupy(s.db(), {QStringLiteral("Alfa")});
    const QString druga = s.env.createDatabase(QStringLiteral("Druga.mdb"));
    platform::db::Database inna;
    inna.open(druga);
    inna.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Omega')"));
    auto w = otworz();
    wpisz(w->txtNazwa, QStringLiteral("Alfa 2"));
    s.kontekst.otwartaBaza = &inna;
    w->BaseChange();
    QVERIFY(p.zadane.isEmpty());
    QCOMPARE(wiersze(*w), QStringList{QStringLiteral("Omega")});
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Omega"));
    QVERIFY(!w->cmdZapisz->isEnabled());
    QCOMPARE(s.db().scalar(QStringLiteral("SELECT nazwa FROM swgko")).toString(), QStringLiteral("Alfa"));
    delete w;
}

void TestSlownikOkno::otwieranieZMenuIModalne()
{
    SlownikSrodowisko s;
    Pytania p;
    dodajGrupy(s.db(), {QStringLiteral("Alfa")});
    QWidget glowne;
    glowne.show();

    // The menu command shows the same window while it is open.
    QPointer<SlownikOkno> menu = SlownikOtworz(QStringLiteral("sloSWGKO"), &glowne);
    QVERIFY(menu);
    QVERIFY(menu->isVisible());
    QVERIFY(!menu->isModal());
    QCOMPARE(menu->parentWidget(), &glowne);
    QCOMPARE(SlownikOtworz(QStringLiteral("sloSWGKO"), &glowne), menu.data());

    // Modal over a caller while the menu's window has pending changes:
    // Cancel keeps that window and opens nothing.
    wpisz(menu->findChild<QLineEdit *>(QStringLiteral("txtNazwa")), QStringLiteral("Alfa 2"));
    QWidget edytor;
    edytor.show();
    p.odpowiedzi << QMB::Cancel;
    QVERIFY(!SlownikPokazModalnie(QStringLiteral("sloSWGKO"), &edytor));
    QVERIFY(menu && menu->isVisible());

    // Yes saves it, closes it, and the modal window opens owned by the caller.
    p.odpowiedzi << QMB::Yes;
    QString modalne;
    QTimer zamykacz;
    connect(&zamykacz, &QTimer::timeout, this, [&modalne, &edytor, &zamykacz] {
        QWidget *m = QApplication::activeModalWidget();
        if (m && m->parentWidget() == &edytor) {
            modalne = m->objectName();
            zamykacz.stop();
            m->close();
        }
    });
    zamykacz.start(10);
    QVERIFY(SlownikPokazModalnie(QStringLiteral("sloSWGKO"), &edytor));
    QCOMPARE(modalne, QStringLiteral("sloSWGKO"));
    QCOMPARE(s.db().scalar(QStringLiteral("SELECT nazwa FROM swgko")).toString(), QStringLiteral("Alfa 2"));
    QTRY_VERIFY(menu.isNull());
    QVERIFY(!SlownikZaladowany(QStringLiteral("sloSWGKO")));

    // The marker menu commands set the program code and the caption.
    auto *wks = qobject_cast<sloSWWKS *>(SlownikOtworz(QStringLiteral("sloSWWKS"), &glowne, QStringLiteral("BA")));
    QVERIFY(wks);
    QCOMPARE(wks->program(), QStringLiteral("BA"));
    QCOMPARE(wks->windowTitle(), QStringLiteral("Wyróżniki księgowe dokumentów bankowych"));
    QCOMPARE(SlownikOtworz(QStringLiteral("sloSWWKS"), &glowne, QStringLiteral("QX")), wks);
    QCOMPARE(wks->program(), QStringLiteral("QX"));
    QCOMPARE(wks->windowTitle(), QStringLiteral("Wyróżniki księgowe dokumentów kasowych"));
    delete wks;
}

QTEST_MAIN(TestSlownikOkno)
#include "tst_slownikokno.moc"
