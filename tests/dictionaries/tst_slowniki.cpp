// The nine dictionaries over the frame: what each adds (typed keys, the
// period proposal, the marker codes, the operation kinds and markers, the
// payment-method flags), the uses that keep a row from being deleted, and
// every window opened by name for an editor and for a view-only user.

#include "slowniktest.h"

#include "dictionaries/sloDBOKO.h"
#include "dictionaries/sloSWDNI.h"
#include "dictionaries/sloSWFPL.h"
#include "dictionaries/sloSWOPB.h"
#include "dictionaries/sloSWOPK.h"
#include "dictionaries/sloSWRCH.h"
#include "dictionaries/sloSWUSK.h"
#include "dictionaries/sloSWWKS.h"
#include "dictionaries/slowniki.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/wolnumber.h"
#include "platform/db/dberror.h"

#include <QCheckBox>
#include <QGroupBox>

using namespace dictionaries;
using QMB = core::MessageBox;
using platform::controls::WolCombo;

using Okresy = QList<QPair<int, int>>;

namespace {

// Creates, shows and activates a dictionary window. The QPointer matters: a window that deletes
// itself on closing turns it null, which the tests wait for; otherwise the test deletes the window
// itself.
template <class W>
QPointer<W> otworz()
{
    auto *w = new W;
    w->show();
    w->activateWindow();
    // A window that stays inactive brings only a warning here, but later checks of hasFocus()
    // would then fail, and the warning tells why.
    if (!QTest::qWaitForWindowActive(w))
        qWarning("the window did not become active");
    return w;
}

// Adds periods straight to the table, with the month's name from MiesiacNazwa, so a window opened
// afterwards finds them as stored rows.
void dodajOkresy(platform::db::Database &db, const Okresy &okresy)
{
    for (const auto &[m, r] : okresy)
        db.execute(QStringLiteral("INSERT INTO dboko (miesiac, rok, nazwa) VALUES (?, ?, ?)"),
                   {m, r, MiesiacNazwa(m)});
}

} // namespace

// Each slot sets up its own SlownikSrodowisko, so rows, rights and the open database do not carry
// over from one test to the next.
class TestSlowniki : public QObject {
    Q_OBJECT
private slots:
    void kazdeOknoPoNazwie_data();
    void kazdeOknoPoNazwie();

    void okresPropozycja_data();
    void okresPropozycja();
    void okresNazwaZMiesiaca();
    void okresNowyZapisanyIPowtorzony();
    void okresZDokumentamiNieDoUsuniecia();

    void terminKluczWpisany_data();
    void terminKluczWpisany();
    void terminUsuwanyMimoKontrahentow();

    void wyroznikiWgKoduProgramu();
    void wyroznikSymbolBezWielkosciLiter();
    void wyroznikZmianaBazyZachowujeKod();
    void wyroznikUzywanyIOdswiezenieOperacji();

    void operacjeRodzajeIWyrozniki();
    void operacjaUzywanaNieDoUsuniecia();

    void formaPlatnosciFlagi();
    void rachunekWlasny();
    void urzadSkarbowy();
};

// ---- Every window ---------------------------------------------------------

void TestSlowniki::kazdeOknoPoNazwie_data()
{
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<QString>("tytul");
    const QStringList tytuly{"Grupy kontrahentów", "Okresy obliczeniowe", "Rachunki bankowe [własne]",
                             "Operacje kasowe", "Operacje bankowe", "Urzędy skarbowe", "Terminy płatności",
                             "Formy płatności", "Wyróżniki księgowe dokumentów kasowych"};
    const QStringList nazwy = SlownikNazwy();
    // The titles are matched to the names by position alone. The equal count keeps tytuly.at(i)
    // within range when a dictionary is added.
    QCOMPARE(nazwy.size(), tytuly.size());
    for (int i = 0; i < nazwy.size(); ++i)
        QTest::newRow(qPrintable(nazwy.at(i))) << nazwy.at(i) << tytuly.at(i);
}

void TestSlowniki::kazdeOknoPoNazwie()
{
    // Over the demo company each window opens without an error on its first
    // row; a view-only user gets no "&Nowy", no "&Usuń" and no pending change.
    QFETCH(QString, nazwa);
    QFETCH(QString, tytul);
    SlownikSrodowisko s(demo());
    // Gathers errors the windows report while opening, since these would not stop the test on
    // their own. The list is checked once, after both passes.
    ErrorCapture bledy;
    QWidget wlasciciel;
    for (const bool tylkoOdczyt : {false, true}) {
        // Set before the window is made, so the window is built with the rights it is to show.
        s.tylkoOdczyt = tylkoOdczyt;
        QPointer<SlownikOkno> w = SlownikUtworz(nazwa, &wlasciciel);
        QVERIFY(w);
        // The markers window lists only rows of one program code and takes its title from the
        // caller, so it needs both before it can be compared like the others.
        if (auto *m = qobject_cast<sloSWWKS *>(w.data()))
            m->UstawProgram(QStringLiteral("QX"), tytul);
        w->show();
        QCOMPARE(w->objectName(), nazwa);
        QCOMPARE(w->windowTitle(), tytul);
        // It has a parent, which owns it, and is still a window of its own and not a child drawn
        // inside that parent.
        QVERIFY(w->isWindow());
        QCOMPARE(w->parentWidget(), &wlasciciel);
        QVERIFY(w->lista()->count() > 0);
        QVERIFY(!w->kluczPokazany().isEmpty());
        QCOMPARE(w->cmdNowy->isEnabled(), !tylkoOdczyt);
        QCOMPARE(w->cmdUsun->isEnabled(), !tylkoOdczyt);
        QVERIFY(!w->cmdZapisz->isEnabled());
        // Looked up by object name, because the test holds the window only through the common base
        // type.
        auto *nazwaPola = w->findChild<QLineEdit *>(QStringLiteral("txtNazwa"));
        QVERIFY(nazwaPola);
        wpisz(nazwaPola, QStringLiteral("Zmiana"));
        QCOMPARE(w->cmdZapisz->isEnabled(), !tylkoOdczyt);
        // For an editor this drops the typed name and the window stays. For a view-only user there
        // is nothing pending, so the same button closes it.
        w->cmdAnuluj->click();
        if (tylkoOdczyt)
            QTRY_VERIFY(w.isNull());
        // In the view-only pass the pointer is already null by now, and deleting null does
        // nothing.
        delete w;
    }
    QCOMPARE(bledy.procedures(), QStringList());
    // An unknown name gives a null pointer, not an exception or an empty window.
    QVERIFY(!SlownikUtworz(QStringLiteral("sloNIEMA"), &wlasciciel));
}

// ---- Accounting periods ----------------------------------------------------

void TestSlowniki::okresPropozycja_data()
{
    QTest::addColumn<Okresy>("okresy");
    QTest::addColumn<QString>("miesiac");
    QTest::addColumn<QString>("rok");
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<bool>("zapisz");
    // Without an earlier period there is nothing to count on from: the boxes stay empty and there
    // is nothing to save yet.
    QTest::newRow("pusta tabela") << Okresy{} << "" << "" << "" << false;
    QTest::newRow("11.2024") << Okresy{{11, 2024}} << "12" << "2024" << "Grudzień" << true;
    // December rolls over: month 12 + 1 becomes 1, and the year goes from 2024 to 2025.
    QTest::newRow("12.2024") << Okresy{{12, 2024}} << "1" << "2025" << "Styczeń" << true;
    // The latest period is found by year first. Going by month alone would pick 12.2023 and
    // propose 1.2024, which is already stored; the right answer is 2.2024.
    QTest::newRow("rok przed miesiącem") << Okresy{{12, 2023}, {1, 2024}} << "2" << "2024" << "Luty"
                                         << true;
}

void TestSlowniki::okresPropozycja()
{
    QFETCH(Okresy, okresy);
    QFETCH(QString, miesiac);
    QFETCH(QString, rok);
    QFETCH(QString, nazwa);
    QFETCH(bool, zapisz);
    SlownikSrodowisko s;
    dodajOkresy(s.db(), okresy);
    auto w = otworz<sloDBOKO>();
    // An empty table shows no row, so there is no locked key to look at in that case.
    if (!okresy.isEmpty()) {
        // A shown period: only its name can be edited.
        QVERIFY(!w->txtMiesiac->isEnabled());
        QVERIFY(!w->txtRok->isEnabled());
        QVERIFY(w->txtNazwa->isEnabled());
    }
    w->cmdNowy->click();
    QCOMPARE(w->fraWlas->title(), QStringLiteral("Nowy wpis"));
    QVERIFY(w->txtMiesiac->isEnabled());
    QVERIFY(w->txtRok->isEnabled());
    QCOMPARE(w->txtMiesiac->text(), miesiac);
    QCOMPARE(w->txtRok->text(), rok);
    QCOMPARE(w->txtNazwa->text(), nazwa);
    // A proposal counts as an entry ready to be saved, so the button is enabled before anything is
    // typed.
    QCOMPARE(w->cmdZapisz->isEnabled(), zapisz);
    // The focus lands on the month, the first part of the key to be filled in.
    QVERIFY(w->txtMiesiac->hasFocus());
    // With a proposal "Anuluj" returns to the list's row; without one it closes.
    w->cmdAnuluj->click();
    // zapisz also tells whether there was a proposal, and that decides whether "Anuluj" drops the
    // entry or closes the window.
    if (zapisz) {
        QCOMPARE(w->tryb(), kTrybWlasciwosci);
        delete w;
    } else {
        // The window deletes itself through the event loop, so the check has to wait and cannot
        // look just once.
        QTRY_VERIFY(w.isNull());
    }
}

void TestSlowniki::okresNazwaZMiesiaca()
{
    SlownikSrodowisko s;
    // May 2024 is the latest period, so the new entry starts as 6.2024 with the name "Czerwiec".
    dodajOkresy(s.db(), {{5, 2024}});
    auto w = otworz<sloDBOKO>();
    w->cmdNowy->click();
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Czerwiec"));
    // The proposed month is selected: "1" typed replaces it, and the name
    // follows the month.
    QVERIFY(w->txtMiesiac->hasFocus());
    // Sent as plain key presses, without the helper that sets a box's text: had the proposed 6 not
    // been selected, the box would hold both digits.
    QTest::keyClicks(w->txtMiesiac, QStringLiteral("1"));
    QCOMPARE(w->txtMiesiac->text(), QStringLiteral("1"));
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Styczeń"));
    // A name of the user's own stays when the month changes.
    wpisz(w->txtNazwa, QStringLiteral("Otwarcie"));
    wpisz(w->txtMiesiac, QStringLiteral("9"));
    // The name is replaced only while it is empty or a month's own name, and "Otwarcie" is
    // neither.
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Otwarcie"));
    // A cleared name follows the month when the month box is left.
    wpisz(w->txtNazwa, QString());
    // Focus is put into the month box and taken out again, since it is leaving that box which
    // fills an empty name. Month 9 then gives "Wrzesień".
    w->txtMiesiac->setFocus();
    w->txtRok->setFocus();
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Wrzesień"));
    wpisz(w->txtMiesiac, QStringLiteral("1"));
    // "Wrzesień" is a month's name again, so it follows the change to 1 at once.
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Styczeń"));
    QVERIFY(w->Zapisz());
    // The year was never typed; 2024 comes from the proposal.
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM dboko WHERE miesiac = 1 AND rok = 2024 AND nazwa = 'Styczeń'")),
             1);
    delete w;
}

void TestSlowniki::okresNowyZapisanyIPowtorzony()
{
    SlownikSrodowisko s;
    ErrorCapture bledy;
    dodajOkresy(s.db(), {{12, 2023}, {1, 2024}});
    // The main window's period combo, bound to "DBOKO".
    QWidget glowne;
    // The main window is imitated by its name and by FormLoaded, so that the refresh after a save
    // can find the combo on it.
    glowne.setObjectName(QStringLiteral("mdiMenu"));
    forms_common::FormLoaded(&glowne);
    auto *cmbOkres = new WolCombo(&glowne);
    cmbOkres->setDatabase(&s.db());
    cmbOkres->setSlownik(QStringLiteral("DBOKO"));
    // The bound value is "2.2024", the same form as the dictionary's key. The shown text keeps the
    // last seven characters: "02.2024" stays whole, while "012.2023" loses its extra zero.
    cmbOkres->setSource(QStringLiteral("SELECT miesiac || '.' || rok, substr('0' || miesiac || '.' || rok, -7) "
                                       "FROM dboko ORDER BY rok DESC, miesiac DESC"));
    cmbOkres->requery();
    glowne.show();

    auto w = otworz<sloDBOKO>();
    w->cmdNowy->click();
    // Saved just as proposed: the latest period is 1.2024, so the row written is 2.2024 with its
    // name.
    w->cmdZapisz->click();
    QCOMPARE(bledy.procedures(), QStringList());
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM dboko WHERE miesiac = 2 AND rok = 2024 AND nazwa = 'Luty'")), 1);
    // The key of a period is one text made of month and year, although the table keeps them in two
    // columns.
    QCOMPARE(w->lista()->key().toString(), QStringLiteral("2.2024"));
    QCOMPARE(w->lista()->text(), QStringLiteral("2.2024\tLuty"));
    // The list runs from the newest period down, so the row just added stands first.
    QCOMPARE(wiersze(*w).first(), QStringLiteral("2.2024\tLuty"));
    QCOMPARE(w->tryb(), kTrybWlasciwosci);
    // Nothing in the test refreshes the combo. The save itself must refresh what is bound to
    // "DBOKO".
    QCOMPARE(cmbOkres->entryText(0), QStringLiteral("02.2024"));

    // The same period again: the key refuses it, reported under ":Zapisz";
    // the entry stays.
    w->cmdNowy->click();
    // 1.2024 is one of the two periods put in at the start, so the insert runs into the table's
    // key.
    wpisz(w->txtMiesiac, QStringLiteral("1"));
    wpisz(w->txtRok, QStringLiteral("2024"));
    QVERIFY(!w->Zapisz());
    // The error is reported under the window's title followed by ":Zapisz", which is how the place
    // of a failure is told apart.
    QCOMPARE(bledy.procedures(), QStringList{QStringLiteral("Okresy obliczeniowe:Zapisz")});
    QCOMPARE(bledy.shown.front().number, QString::number(platform::db::err::DuplicateKey));
    QCOMPARE(w->tryb(), kTrybNowy);
    QVERIFY(w->cmdZapisz->isEnabled());
    // Two periods from the start and the one saved above; the refused entry added nothing.
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM dboko")), 3);

    // A year outside 1900 to 9999 does not take: the box keeps its year;
    // an emptied year fails the record check.
    Komunikaty k;
    wpisz(w->txtRok, QStringLiteral("1899"));
    // The range is checked when the box is left, so the focus has to move before the old year can
    // be seen again.
    w->txtNazwa->setFocus();
    QCOMPARE(w->txtRok->text(), QStringLiteral("2024"));
    wpisz(w->txtRok, QString());
    QVERIFY(!w->Zapisz());
    QCOMPARE(k.pokazane.size(), 1);
    // The record check speaks through a message naming the column and not through the error report
    // used for the duplicate key.
    QVERIFY(k.pokazane.first().contains(QStringLiteral("[ROK]")));
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM dboko")), 3);
    delete w;
}

void TestSlowniki::okresZDokumentamiNieDoUsuniecia()
{
    SlownikSrodowisko s(demo());
    Pytania p;
    Komunikaty k;
    // Takes the earliest period that has cash documents, along with their number, so the test does
    // not depend on particular dates in the demo data.
    const auto okres = s.db().snapshot(QStringLiteral("SELECT miesiac, rok, COUNT(*) AS n FROM kadok "
                                                      "GROUP BY rok, miesiac ORDER BY rok, miesiac LIMIT 1"));
    QVERIFY(!okres.isEmpty());
    // Written as month, point and year without a leading zero, the form the list uses for its
    // keys.
    const QString klucz = QStringLiteral("%1.%2").arg(okres.integer("miesiac")).arg(okres.integer("rok"));
    auto w = otworz<sloDBOKO>();
    w->lista()->setKey(klucz);
    QCOMPARE(w->kluczPokazany().value(0).toLongLong(), okres.integer("miesiac"));
    // Yes only confirms the wish to delete. The check for uses still has to refuse it.
    p.odpowiedzi << QMB::Yes;
    w->cmdUsun->click();
    QCOMPARE(k.pokazane.size(), 1);
    // The message must name what uses the period and how often, so the count is compared too.
    QVERIFY2(k.pokazane.first().contains(QStringLiteral("dokumenty kasowe (%1)").arg(okres.integer("n"))),
             qPrintable(k.pokazane.first()));
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM dboko WHERE miesiac = ? AND rok = ?"),
                   {okres.value("miesiac"), okres.value("rok")}),
             1);

    // A period no document uses goes.
    s.db().execute(QStringLiteral("INSERT INTO dboko (miesiac, rok, nazwa) VALUES (1, 2099, 'Styczeń')"));
    // The row was added behind the window's back, so the list is read again. As the newest period
    // it comes first and becomes the current one.
    w->BaseChange();
    QCOMPARE(w->lista()->key().toString(), QStringLiteral("1.2099"));
    p.odpowiedzi << QMB::Yes;
    w->cmdUsun->click();
    // Still the one refusal from before, so this deletion raised no message.
    QCOMPARE(k.pokazane.size(), 1);
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM dboko WHERE rok = 2099")), 0);
    delete w;
}

// ---- Payment terms -------------------------------------------------------

void TestSlowniki::terminKluczWpisany_data()
{
    QTest::addColumn<QString>("dni");
    QTest::addColumn<bool>("zapisany");
    QTest::addColumn<int>("numerBledu");
    QTest::newRow("21") << "21" << true << 0;
    QTest::newRow("0") << "0" << true << 0;
    // Days before zero are accepted: the key may be any whole number within range.
    QTest::newRow("ujemne") << "-3" << true << 0;
    // Blanks round the number are dropped before it is read, so the key stored is 45.
    QTest::newRow("spacje") << " 45 " << true << 0;
    QTest::newRow("puste") << "" << false << int(core::blad::NiezgodnoscTypow);
    QTest::newRow("litery") << "7a" << false << int(core::blad::NiezgodnoscTypow);
    // A decimal comma does not make a whole number, and nothing is rounded or cut off.
    QTest::newRow("ułamek") << "1,5" << false << int(core::blad::NiezgodnoscTypow);
    // 9999999999 lies beyond 2147483647, the largest 32-bit whole number. It must be refused as a
    // wrong type and not wrapped round to another key.
    QTest::newRow("ponad zakres") << "9999999999" << false << int(core::blad::NiezgodnoscTypow);
    QTest::newRow("apostrof") << "7'" << false << int(core::blad::NiezgodnoscTypow);
    // The text is a proper number here; it is the table that refuses it, hence a different error
    // number from the rows above.
    QTest::newRow("istniejący") << "14" << false << int(platform::db::err::DuplicateKey);
}

void TestSlowniki::terminKluczWpisany()
{
    QFETCH(QString, dni);
    QFETCH(bool, zapisany);
    QFETCH(int, numerBledu);
    SlownikSrodowisko s;
    ErrorCapture bledy;
    s.db().execute(QStringLiteral("INSERT INTO swdni (Inddni, nazwa) VALUES (14, '14 dni'), (60, '60 dni')"));
    auto w = otworz<sloSWDNI>();
    // The window opens on the lowest term, and the key of a stored term is locked. Only a new
    // entry unlocks it.
    QCOMPARE(w->txtInddni->text(), QStringLiteral("14"));
    QVERIFY(!w->txtInddni->isEnabled());
    w->cmdNowy->click();
    QVERIFY(w->txtInddni->isEnabled());
    wpisz(w->txtInddni, dni);
    wpisz(w->txtNazwa, QStringLiteral("Termin"));
    QCOMPARE(w->Zapisz(), zapisany);
    if (zapisany) {
        // The expected key is worked out the way the window must do it: trimmed first, then read
        // as a number.
        const qint64 n = dni.trimmed().toLongLong();
        QCOMPARE(bledy.procedures(), QStringList());
        QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swdni WHERE Inddni = ? AND nazwa = 'Termin'"), {n}), 1);
        // After the save the list stands on the new term and the box shows the number as stored,
        // so " 45 " turns into "45".
        QCOMPARE(w->lista()->key().toLongLong(), n);
        QCOMPARE(w->txtInddni->text(), QString::number(n));
        QVERIFY(!w->txtInddni->isEnabled());
        QCOMPARE(w->tryb(), kTrybWlasciwosci);
        // In ascending order of days.
        QStringList dniListy;
        for (const QString &wiersz : wiersze(*w))
            dniListy << wiersz.section(QLatin1Char('\t'), 0, 0);
        QStringList posortowane = dniListy;
        // Compared as numbers, because text order would put 100 before 14.
        std::sort(posortowane.begin(), posortowane.end(),
                  [](const QString &a, const QString &b) { return a.toLongLong() < b.toLongLong(); });
        QCOMPARE(dniListy, posortowane);
    } else {
        QCOMPARE(bledy.procedures(), QStringList{QStringLiteral("Terminy płatności:Zapisz")});
        QCOMPARE(bledy.shown.front().number, QString::number(numerBledu));
        QCOMPARE(w->tryb(), kTrybNowy);
        QVERIFY(w->cmdZapisz->isEnabled());
        // The refused text stays exactly as typed, so the user can correct it; only the two terms
        // from the start are in the table.
        QCOMPARE(w->txtInddni->text(), dni);
        QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swdni")), 2);
    }
    delete w;
}

void TestSlowniki::terminUsuwanyMimoKontrahentow()
{
    // Contractors keep the number of days itself: a term goes even when
    // contractors pay within it.
    SlownikSrodowisko s(demo());
    Pytania p;
    // Checked first: without contractors on 14 days, the deletion below would say nothing about
    // them.
    QVERIFY(s.ile(QStringLiteral("SELECT COUNT(*) FROM swkon WHERE TerDni = 14")) > 0);
    auto w = otworz<sloSWDNI>();
    w->lista()->setKey(14);
    p.odpowiedzi << QMB::Yes;
    w->cmdUsun->click();
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swdni WHERE Inddni = 14")), 0);
    // The contractors keep their 14. The deletion neither clears the number nor removes their
    // rows.
    QVERIFY(s.ile(QStringLiteral("SELECT COUNT(*) FROM swkon WHERE TerDni = 14")) > 0);
    delete w;
}

// ---- Accounting markers -----------------------------------------------------

void TestSlowniki::wyroznikiWgKoduProgramu()
{
    SlownikSrodowisko s;
    Pytania p;
    // The symbol '10' occurs under two program codes on purpose: a marker is identified by code
    // and symbol together.
    s.db().execute(QStringLiteral("INSERT INTO swwks (Indprg, Indwks, nazwa) VALUES "
                                  "('QX', '10', 'Kasa główna'), ('BA', '10', 'Bank'), ('PE', '99', 'Druk')"));
    auto w = otworz<sloSWWKS>();
    QCOMPARE(w->windowTitle(), QStringLiteral("Wyrózniki księgowe"));
    // Until UstawProgram is called, the window works on the markers of code PE and shows its own
    // title.
    QCOMPARE(wiersze(*w), QStringList{QStringLiteral("99\tDruk")});

    // Sets the code and the title in one call and reads the list again, moving to the first row of
    // the new code.
    w->UstawProgram(QStringLiteral("QX"), QStringLiteral("Wyróżniki księgowe dokumentów kasowych"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Wyróżniki księgowe dokumentów kasowych"));
    QCOMPARE(wiersze(*w), QStringList{QStringLiteral("10\tKasa główna")});
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Kasa główna"));
    QVERIFY(!w->txtIndwks->isEnabled());

    // A symbol with an apostrophe, under QX only.
    w->cmdNowy->click();
    QVERIFY(w->txtIndwks->isEnabled());
    // The quote has to survive both the insert and the reading back of the new row by its key.
    wpisz(w->txtIndwks, QStringLiteral("a'b"));
    wpisz(w->txtNazwa, QStringLiteral("Zaliczki"));
    QVERIFY(w->Zapisz());
    QCOMPARE(w->lista()->key().toString(), QStringLiteral("a'b"));
    // The count includes the code, as a row written under another one would also be found by its
    // symbol.
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swwks WHERE Indprg = 'QX' AND Indwks = ?"),
                   {QStringLiteral("a'b")}),
             1);

    // Switching to the other code drops pending edits without a question.
    wpisz(w->txtNazwa, QStringLiteral("Zmienione"));
    // The edit above is still unsaved. It belongs to a marker of the old code, so it is dropped
    // and the save button goes off.
    w->UstawProgram(QStringLiteral("BA"), QStringLiteral("Wyróżniki księgowe dokumentów bankowych"));
    QVERIFY(p.zadane.isEmpty());
    QCOMPARE(wiersze(*w), QStringList{QStringLiteral("10\tBank")});
    QVERIFY(!w->cmdZapisz->isEnabled());
    // No question must not mean a silent save: the dropped name is nowhere in the table.
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swwks WHERE nazwa = 'Zmienione'")), 0);

    // Deleting "10" under BA leaves "10" under QX.
    p.odpowiedzi << QMB::Yes;
    // The deletion has to name the code as well as the symbol, or it would take both rows holding
    // '10'.
    w->cmdUsun->click();
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swwks WHERE Indwks = '10'")), 1);
    QCOMPARE(s.db().scalar(QStringLiteral("SELECT Indprg FROM swwks WHERE Indwks = '10'")).toString(),
             QStringLiteral("QX"));
    delete w;
}

void TestSlowniki::wyroznikSymbolBezWielkosciLiter()
{
    SlownikSrodowisko s;
    ErrorCapture bledy;
    Komunikaty k;
    s.db().execute(QStringLiteral("INSERT INTO swwks (Indprg, Indwks, nazwa) VALUES ('QX', 'Ab', 'Pierwszy')"));
    auto w = otworz<sloSWWKS>();
    w->UstawProgram(QStringLiteral("QX"), {});
    w->cmdNowy->click();
    // "aB" and the stored 'Ab' differ only in case, and the key treats them as the same symbol.
    wpisz(w->txtIndwks, QStringLiteral("aB"));
    QVERIFY(!w->Zapisz());
    // QCOMPARE wants both sides of one type, and this size is a size_t.
    QCOMPARE(bledy.shown.size(), size_t(1));
    QCOMPARE(bledy.shown.front().number, QString::number(platform::db::err::DuplicateKey));
    QCOMPARE(w->tryb(), kTrybNowy);
    // The entry keeps the case the user typed; it is not turned into that of the stored symbol.
    QCOMPARE(w->txtIndwks->text(), QStringLiteral("aB"));
    // An empty symbol fails the record check.
    wpisz(w->txtIndwks, QString());
    QVERIFY(!w->Zapisz());
    // The empty symbol is stopped by the record check, so it ends in a message and adds no second
    // error to bledy.
    QCOMPARE(k.pokazane.size(), 1);
    QVERIFY(k.pokazane.first().contains(QStringLiteral("[INDWKS]")));
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swwks")), 1);
    delete w;
}

void TestSlowniki::wyroznikZmianaBazyZachowujeKod()
{
    SlownikSrodowisko s;
    s.db().execute(QStringLiteral("INSERT INTO swwks (Indprg, Indwks, nazwa) VALUES ('BA', '1', 'Stary')"));
    const QString druga = s.env.createDatabase(QStringLiteral("Druga.mdb"));
    platform::db::Database inna;
    inna.open(druga);
    // One marker for each of three codes, so the list after the switch shows which code the window
    // went by.
    inna.execute(QStringLiteral("INSERT INTO swwks (Indprg, Indwks, nazwa) VALUES "
                                "('BA', '2', 'Nowy bank'), ('PE', '3', 'Druk'), ('QX', '4', 'Kasa')"));
    auto w = otworz<sloSWWKS>();
    const QString tytul = QStringLiteral("Wyróżniki księgowe dokumentów bankowych");
    w->UstawProgram(QStringLiteral("BA"), tytul);
    // The context is pointed at the second database first; BaseChange then reads from whatever the
    // context holds.
    s.kontekst.otwartaBaza = &inna;
    w->BaseChange();
    QCOMPARE(w->program(), QStringLiteral("BA"));
    QCOMPARE(w->windowTitle(), tytul);
    // Were the code lost in the switch, the window would go back to PE and list "Druk" instead.
    QCOMPARE(wiersze(*w), QStringList{QStringLiteral("2\tNowy bank")});
    delete w;
}

void TestSlowniki::wyroznikUzywanyIOdswiezenieOperacji()
{
    // A marker saved while the cash-operation window is open is offered by
    // its marker combo at once; a marker an operation names cannot go.
    SlownikSrodowisko s;
    Pytania p;
    Komunikaty k;
    // Opened before any marker exists, so each entry its combo shows later must have come from a
    // refresh.
    auto operacje = otworz<sloSWOPK>();
    QCOMPARE(operacje->cmbIndwks->entryCount(), 0);

    auto w = otworz<sloSWWKS>();
    w->UstawProgram(QStringLiteral("QX"), {});
    w->cmdNowy->click();
    wpisz(w->txtIndwks, QStringLiteral("200"));
    wpisz(w->txtNazwa, QStringLiteral("Zakupy"));
    QVERIFY(w->Zapisz());
    // The operations window was not touched in between. Saving in one dictionary refreshes the
    // combos bound to it in other open windows.
    QCOMPARE(operacje->cmbIndwks->entryCount(), 1);
    QCOMPARE(operacje->cmbIndwks->entryText(0), QStringLiteral("200 - Zakupy"));

    // Written straight to the table, since what matters is only that some operation names the
    // marker.
    s.db().execute(QStringLiteral("INSERT INTO swopk (nazwa, rodzaj, Indwks) VALUES ('Zakup', 'KW', '200')"));
    p.odpowiedzi << QMB::Yes;
    w->cmdUsun->click();
    QCOMPARE(k.pokazane.size(), 1);
    // The uses are counted and named in the refusal, here the single operation added above.
    QVERIFY(k.pokazane.first().contains(QStringLiteral("operacje kasowe (1)")));
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swwks")), 1);

    // With the reference gone the same deletion must succeed, which shows that it was the use and
    // nothing else that held the marker.
    s.db().execute(QStringLiteral("UPDATE swopk SET Indwks = NULL"));
    p.odpowiedzi << QMB::Yes;
    w->cmdUsun->click();
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swwks")), 0);
    // A deletion refreshes the bound combo just as a save does.
    QCOMPARE(operacje->cmbIndwks->entryCount(), 0);
    delete w;
    delete operacje;
}

// ---- Cash and bank operations -------------------------------------------------

void TestSlowniki::operacjeRodzajeIWyrozniki()
{
    SlownikSrodowisko s;
    // Inserted out of order and with one bank marker among them, to show that the combo sorts by
    // symbol and leaves other codes out.
    s.db().execute(QStringLiteral("INSERT INTO swwks (Indprg, Indwks, nazwa) VALUES "
                                  "('QX', '2', 'Dwa'), ('QX', '1', 'Jeden'), ('BA', '5', 'Bank')"));
    auto k = otworz<sloSWOPK>();
    // The table of operations is empty, so there is no row to edit and the fields stay locked
    // until "Nowy".
    QVERIFY(!k->txtNazwa->isEnabled());
    QVERIFY(!k->cmbRodzaj->isEnabled());
    QVERIFY(!k->cmbIndwks->isEnabled());
    QCOMPARE(k->cmbRodzaj->entryCount(), 2);
    QCOMPARE(k->cmbRodzaj->entryText(0), QStringLiteral("KP - Kasa przyjmie"));
    QCOMPARE(k->cmbRodzaj->entryText(1), QStringLiteral("KW - Kasa wyda"));
    QCOMPARE(k->cmbIndwks->entryCount(), 2);
    QCOMPARE(k->cmbIndwks->entryText(0), QStringLiteral("1 - Jeden"));
    // "(brak)" stands for no marker and is not counted among the two entries above.
    QCOMPARE(k->cmbIndwks->currentText(), QStringLiteral("(brak)"));

    k->cmdNowy->click();
    QVERIFY(k->cmbRodzaj->isEnabled());
    wpisz(k->txtNazwa, QStringLiteral("Wpłata O'Neila"));
    // The combo is set by its stored code; the longer text is only what the user sees.
    k->cmbRodzaj->setValue(QStringLiteral("KW"));
    QVERIFY(k->Zapisz());
    const auto rs = s.db().snapshot(QStringLiteral("SELECT * FROM swopk"));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text("nazwa"), QStringLiteral("Wpłata O'Neila"));
    QCOMPARE(rs.text("rodzaj"), QStringLiteral("KW"));
    // "(brak)" left as it was is written as Null, so the operation names no marker at all.
    QVERIFY(rs.isNull("Indwks"));
    // The key is given by the table, so the window must learn it after the insert and move the
    // list to the new row.
    QCOMPARE(k->lista()->key().toLongLong(), rs.integer("Indopk"));
    QCOMPARE(k->txtIndop->text(), QString::number(rs.integer("Indopk")));

    // A marker chosen and saved; a database switch leaves the kinds once each.
    k->cmbIndwks->setValue(QStringLiteral("2"));
    // A choice in a combo counts as a change just like typing in a box.
    QVERIFY(k->cmdZapisz->isEnabled());
    QVERIFY(k->Zapisz());
    QCOMPARE(s.db().scalar(QStringLiteral("SELECT Indwks FROM swopk")).toString(), QStringLiteral("2"));
    k->BaseChange();
    // Filling the kinds anew must replace them: an append would make four of them here.
    QCOMPARE(k->cmbRodzaj->entryCount(), 2);
    QCOMPARE(k->cmbIndwks->value().toString(), QStringLiteral("2"));
    delete k;

    auto b = otworz<sloSWOPB>();
    QCOMPARE(b->windowTitle(), QStringLiteral("Operacje bankowe"));
    QCOMPARE(b->cmbRodzaj->entryText(0), QStringLiteral("Przychód (Ma)"));
    // The bank kinds are shown by name only, so the stored code 'R' is checked through the entry's
    // value.
    QCOMPARE(b->cmbRodzaj->entryValue(1).toString(), QStringLiteral("R"));
    // The bank window offers the one marker under BA and neither of the two under QX, though all
    // three lie in one table.
    QCOMPARE(b->cmbIndwks->entryCount(), 1);
    QCOMPARE(b->cmbIndwks->entryText(0), QStringLiteral("5 - Bank"));
    b->cmdNowy->click();
    wpisz(b->txtNazwa, QStringLiteral("Prowizja"));
    b->cmbRodzaj->setValue(QStringLiteral("R"));
    b->cmbIndwks->setValue(QStringLiteral("5"));
    QVERIFY(b->Zapisz());
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swopb WHERE rodzaj = 'R' AND Indwks = '5'")), 1);
    delete b;
}

void TestSlowniki::operacjaUzywanaNieDoUsuniecia()
{
    SlownikSrodowisko s(demo());
    Pytania p;
    Komunikaty k;
    // Any operation used by a cash document will do, so it is taken from the documents and not
    // assumed by key.
    const qint64 op = s.ile(QStringLiteral("SELECT Indopk FROM kadok LIMIT 1"));
    const qint64 dok = s.ile(QStringLiteral("SELECT COUNT(*) FROM kadok WHERE Indopk = ?"), {op});
    auto w = otworz<sloSWOPK>();
    w->lista()->setKey(op);
    p.odpowiedzi << QMB::Yes;
    w->cmdUsun->click();
    QCOMPARE(k.pokazane.size(), 1);
    // The message must carry the true number of documents; on failure the whole text is printed.
    QVERIFY2(k.pokazane.first().contains(QStringLiteral("dokumenty kasowe (%1)").arg(dok)),
             qPrintable(k.pokazane.first()));
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swopk WHERE Indopk = ?"), {op}), 1);
    delete w;
}

// ---- Payment methods, own accounts, tax offices -----------------------------

void TestSlowniki::formaPlatnosciFlagi()
{
    SlownikSrodowisko s;
    Pytania p;
    // One flag set and one not, so swapped columns would show at once.
    s.db().execute(QStringLiteral("INSERT INTO swfpl (nazwa, AutoRozlicz, BezTerminu) VALUES ('Gotówka', 1, 0)"));
    auto w = otworz<sloSWFPL>();
    QVERIFY(w->cbAutoRozlicz->isChecked());
    QVERIFY(!w->cbBezTerminu->isChecked());
    // A tick alone is a change, and closing asks about it.
    QTest::mouseClick(w->cbBezTerminu, Qt::LeftButton, {}, QPoint(5, w->cbBezTerminu->height() / 2));
    QVERIFY(w->cbBezTerminu->isChecked());
    QVERIFY(w->cmdZapisz->isEnabled());
    p.odpowiedzi << QMB::Yes;
    // Closing the window takes the same path as leaving with changes: the question first, then the
    // save on Yes, and only then the window goes.
    w->close();
    QCOMPARE(p.zadane, QStringList{QStringLiteral("Dane zostały zmienione. Zapisać zmiany?")});
    QTRY_VERIFY(w.isNull());
    // Read after the window is gone, so the value can only have come from the save on closing.
    QCOMPARE(s.ile(QStringLiteral("SELECT BezTerminu FROM swfpl")), 1);

    w = otworz<sloSWFPL>();
    w->cmdNowy->click();
    // A new entry starts with the flags off and does not inherit the tick of the row shown before.
    QVERIFY(!w->cbAutoRozlicz->isChecked());
    wpisz(w->txtNazwa, QStringLiteral("Przelew"));
    QVERIFY(w->Zapisz());
    const qint64 id = s.ile(QStringLiteral("SELECT Indfpl FROM swfpl WHERE nazwa = 'Przelew'"));
    QCOMPARE(w->txtIndfpl->text(), QString::number(id));
    // Each flag is 0 or 1, so a sum of 0 means that both are off.
    QCOMPARE(s.ile(QStringLiteral("SELECT AutoRozlicz + BezTerminu FROM swfpl WHERE Indfpl = ?"), {id}), 0);
    delete w;
}

void TestSlowniki::rachunekWlasny()
{
    SlownikSrodowisko s;
    // RachLk and RachBank have no part in this window's save, so known values are put in to see
    // whether an edit disturbs them.
    s.db().execute(QStringLiteral("INSERT INTO swrch (nazwa, Bank, Rachunek, RachLk, RachBank) "
                                  "VALUES ('Stary', 'Bank A', '1', '12', '10201010')"));
    auto w = otworz<sloSWRCH>();
    // Tab goes from the list through the fields to the buttons.
    w->lista()->setFocus();
    // The key goes to whatever holds the focus, which need not be the list object itself but may
    // be a widget inside it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->txtNazwa);
    w->txtRachunek->setFocus();
    QTest::keyClick(w->txtRachunek, Qt::Key_Tab);
    // The number is the last field, so Tab leads on to the first button.
    QCOMPARE(QApplication::focusWidget(), w->cmdNowy);
    // A number that is not an account number with right check digits is
    // asked about as it is entered: No keeps it for mending, Yes stores it
    // as typed.
    Pytania p;
    wpisz(w->txtNazwa, QStringLiteral("Bieżący"));
    wpisz(w->txtBank, QString());
    // Without the letters this is 14 digits, while a Polish account number has 26, so the question
    // has to come.
    wpisz(w->txtRachunek, QStringLiteral("PL 12-1020 1811 0000"));
    p.odpowiedzi << QMB::No;
    QVERIFY(!w->Zapisz());
    QCOMPARE(p.zadane, QStringList{PytanieRachunekWlasny(QStringLiteral("PL 12-1020 1811 0000"))});
    // After No the focus goes back to the number, and the other edits wait with it: the row still
    // has its old name.
    QVERIFY(w->txtRachunek->hasFocus());
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swrch WHERE nazwa = 'Stary'")), 1);
    // Editing changes name, bank and number only; an empty bank is Null.
    p.odpowiedzi << QMB::Yes;
    // The same number is asked about again on a second save. This time Yes lets it through exactly
    // as typed, with letters and hyphen.
    QVERIFY(w->Zapisz());
    const auto rs = s.db().snapshot(QStringLiteral("SELECT * FROM swrch"));
    QCOMPARE(rs.text("nazwa"), QStringLiteral("Bieżący"));
    QVERIFY(rs.isNull("Bank"));
    QCOMPARE(rs.text("Rachunek"), QStringLiteral("PL 12-1020 1811 0000"));
    // RachLk and RachBank are as they were, so the save does not derive them from the new number.
    QCOMPARE(rs.text("RachLk"), QStringLiteral("12"));
    QCOMPARE(rs.text("RachBank"), QStringLiteral("10201010"));

    // A right number is stored without a question.
    wpisz(w->txtRachunek, QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
    // The check digits are right: with 2521 for PL and then 61 moved to the end, the whole number
    // leaves 1 when divided by 97.
    QVERIFY(w->Zapisz());
    // Still the No and the Yes from before; this save added no question.
    QCOMPARE(p.zadane.size(), 2);
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swrch WHERE Rachunek = '61 1090 1014 0000 0712 1981 2874'")), 1);
    // A number typed with a direction mark (U+202E) is repeated in the
    // question as it would be stored: the sentence is not turned round.
    wpisz(w->txtRachunek, QStringLiteral("12 1020\u202E 1811 0000"));
    p.odpowiedzi << QMB::No;
    QVERIFY(!w->Zapisz());
    // The question shows the number without the mark, so the text around it keeps its reading
    // order. Only the beginning is compared.
    QVERIFY(p.zadane.last().startsWith(QStringLiteral("Numer rachunku bankowego (12 1020 1811 0000) ma nieprawidłowe")));

    // An account a transfer register pays from cannot go.
    Komunikaty k;
    // The key was read earlier in rs and still fits, because the edits since then updated the same
    // row.
    s.db().execute(QStringLiteral("INSERT INTO swrpb (nazwa, Indrch, NumAuto, NumEdycja, NumMiesieczna, DuzeLitery) "
                                  "VALUES ('Przelewy', ?, 1, 0, 0, 0)"),
                   {rs.value("Indrch")});
    p.odpowiedzi << QMB::Yes;
    w->cmdUsun->click();
    QCOMPARE(k.pokazane.size(), 1);
    // The refusal comes in spite of the Yes and names the single register that pays from the
    // account.
    QVERIFY(k.pokazane.first().contains(QStringLiteral("rejestry przelewów (1)")));
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swrch")), 1);
    delete w;
}

void TestSlowniki::urzadSkarbowy()
{
    SlownikSrodowisko s;
    auto w = otworz<sloSWUSK>();
    // This window has no fraWlas whose title could say "Nowy wpis", so a new entry has to work
    // without one and is recognised by tryb() alone.
    QVERIFY(!w->fraWlas);
    w->cmdNowy->click();
    QCOMPARE(w->tryb(), kTrybNowy);
    QVERIFY(w->txtNazwa->hasFocus());
    wpisz(w->txtNazwa, QStringLiteral("Urząd Skarbowy Łódź-Bałuty"));
    // The office has two sets of account fields. Only the one starting with V is filled, and the D
    // columns must come back empty.
    wpisz(w->txtVRachLk, QStringLiteral("12"));
    wpisz(w->txtVRachBank, QStringLiteral("10101371"));
    wpisz(w->txtVRachunek, QStringLiteral("0012 3422 3100"));
    wpisz(w->txtMiejscowosc, QStringLiteral("Łódź"));
    wpisz(w->txtNrLokalu, QStringLiteral("3a"));
    QVERIFY(w->Zapisz());
    const auto rs = s.db().snapshot(QStringLiteral("SELECT * FROM swusk"));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text("VRachBank"), QStringLiteral("10101371"));
    QCOMPARE(rs.text("Miejscowosc"), QStringLiteral("Łódź"));
    QCOMPARE(rs.text("Nrlokalu"), QStringLiteral("3a"));
    // Boxes that were never touched are written as Null and not as empty strings.
    QVERIFY(rs.isNull("DRachLk"));
    QVERIFY(rs.isNull("Ulica"));
    // After the insert the key box shows the number the table gave, and the window is back in
    // editing a stored row.
    QCOMPARE(w->txtIndusk->text(), QString::number(rs.integer("Indusk")));
    QCOMPARE(w->tryb(), kTrybWlasciwosci);

    // A person's tax office cannot go.
    Pytania p;
    Komunikaty k;
    // A person is added straight to the table with this office, which makes it used without
    // opening the person editor.
    s.db().execute(QStringLiteral("INSERT INTO swbio (Nazwisko, Indusk, Indoso, Datazap) "
                                  "VALUES ('Nowak', ?, 'AD', '2024-01-01 10:00:00')"),
                   {rs.value("Indusk")});
    p.odpowiedzi << QMB::Yes;
    w->cmdUsun->click();
    QCOMPARE(k.pokazane.size(), 1);
    // As with the other dictionaries, the message names the kind of user and the count, and the
    // row stays.
    QVERIFY(k.pokazane.first().contains(QStringLiteral("osoby (1)")));
    QCOMPARE(s.ile(QStringLiteral("SELECT COUNT(*) FROM swusk")), 1);
    delete w;
}

// Supplies main() with an application object for the widgets. The generated moc code follows,
// since the test class is declared in this .cpp file.
QTEST_MAIN(TestSlowniki)
#include "tst_slowniki.moc"
