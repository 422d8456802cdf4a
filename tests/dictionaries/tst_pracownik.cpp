// The person: the birth date a PESEL carries, the rules its row is written
// by, the save with its duplicate-NIP question, and the editor window
// driven as a user drives it.

#include "core/coretest.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "dictionaries/dokSWBIO.h"
#include "dictionaries/pracownik.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "slowniktest.h"
#include "forms_common/windows/comboservices.h"
#include "forms_common/windows/windowmembers.h"
#include "platform/controls/wolclick.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/db/database.h"
#include "platform/mail/mail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace dictionaries;
using forms_common::kPytanieZmiany;
using platform::db::DbError;

namespace {

// Answers the save's question (No unless told) and records it.
struct Odpowiedzi : core::Rozmowa {
    // One standing answer for all questions rather than a queue, so the length of zadane alone
    // shows how often the save asked.
    bool tak = false;
    QStringList zadane;
    // Filled in step with zadane: entry i tells whether question i offered Yes as its default
    // button.
    QList<bool> domyslne;
    // The icon and the first string are ignored. Only the text, the default button and the
    // returned answer matter to these tests.
    bool pytanie(core::MessageBox::Icon, const QString &, const QString &text, bool defaultYes) override
    {
        zadane << text;
        domyslne << defaultYes;
        return tak;
    }
};

// The picker that opened the editor: records what the editor reports.
class Otwierajacy : public QWidget, public forms_common::WndKarRefreshRow {
public:
    // One entry per report, written as mode, blank, key, so a new person stored under key 1 reads
    // "Nowy 1".
    QStringList raporty;
    void KarRefreshRow(const QString &mode, const QVariant &key) override
    {
        raporty << mode + QLatin1Char(' ') + key.toString();
    }
};

// Returns the first value of the query as a number. Null and text that is no number both come back
// as 0, so a test that must tell Null from 0 asks scalar() itself.
qint64 ile(platform::db::Database &db, const QString &sql, const QVariantList &p = {})
{
    return db.scalar(sql, p).toLongLong();
}

// Inserts one group and returns its key. The key is read straight after the insert, since another
// insert on the same connection would replace it.
qint64 grupa(platform::db::Database &db, const QString &nazwa = QStringLiteral("Pracownicy"))
{
    db.execute(QStringLiteral("INSERT INTO swgzb (nazwa) VALUES (?)"), {nazwa});
    return db.lastInsertId();
}

// A draft with just enough filled in to pass the record check. indbio is left alone, so saving the
// draft inserts a row; a test that wants an update sets indbio afterwards.
PracownikDraft szkic(const QString &nazwisko = QStringLiteral("Kowalski"), const QString &nip = {})
{
    PracownikDraft d;
    d.nazwisko = nazwisko;
    d.imie = QStringLiteral("Jan");
    d.nip = nip;
    return d;
}

// The editor working on the fixture's database, for a user who may edit.
struct Edytor {
    // Members are built in this order and destroyed in reverse: the context needs the open
    // database, the scope needs the context, and the editor reports to the picker.
    fixture::Zalogowany zalogowany{QStringLiteral("AD"), QString(), false};   // who the saved rows name
    TestEnv env;
    // A database that did not open gives the context a null pointer, so that db() is not called on
    // it here.
    core::KontekstStaly kontekst{env.isOpen() ? &env.db() : nullptr};
    core::KontekstZakres zakres{kontekst};
    Otwierajacy picker;
    qint64 grupa = 0;
    Edytor()
    {
        // The leading :: is needed because the member grupa hides the function of the same name.
        grupa = ::grupa(env.db());
    }
    // The destructor body runs before the members go, so an editor still loaded is deleted while
    // its picker, context and database exist.
    ~Edytor()
    {
        if (dokSWBIO *w = dokSWBIO::zaladowany())
            delete w;
        // The hook is static and would outlast the test, while the handler set in
        // edytorUrzadSkarbowy refers to locals of that test.
        dokSWBIO::slownikPokaz = {};
    }
    // Opens the editor in the given mode; klucz 0 stands for no stored person. An editor hidden
    // earlier is used again, so a second call may return the same pointer.
    dokSWBIO *otworz(const QString &tryb, qint64 klucz = 0)
    {
        dokSWBIO *w = dokSWBIO::Otworz(nullptr, &picker, nullptr, tryb, klucz);
        // Qt reports a focus widget only inside the active window, and the checks on focus and the
        // key presses rely on that.
        QApplication::setActiveWindow(w);
        return w;
    }
    platform::db::Database &db() { return env.db(); }
};

// Moves the focus out of a box as the Tab key does.
void opusc(QWidget *e)
{
    // Only the event is sent; the focus itself does not move. sendEvent returns after the box has
    // handled it, so whatever the box does on being left can be checked on the next line.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(e, &out);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// to supply rows for its namesake. Slots that need a database create their own, so none depends on
// rows left by an earlier one.
class TestPracownik : public QObject {
    Q_OBJECT

private slots:
    // ---- Rules -------------------------------------------------------------
    void dataZPesel_data();
    // Runs once for each row of dataZPesel_data; the other slot with a row table is duplikatNip.
    void dataZPesel();
    void regulyZapisu();

    // ---- The save ------------------------------------------------------------
    void duplikatNip_data();
    void duplikatNip();
    void odrzuconyIUsuniety();

    // ---- The editor ------------------------------------------------------------
    void edytorNowyPotemPopraw();
    void edytorPeselWOknie();
    void edytorPytanieNipINic();
    void edytorZamykanieIOdczyt();
    void edytorInnaBaza();
    void edytorPoczta();
    void edytorUrzadSkarbowy();
};

// ---- Rules ---------------------------------------------------------------------

void TestPracownik::dataZPesel_data()
{
    // QFETCH finds a column by this name and type, so a change here has to be repeated in
    // dataZPesel.
    QTest::addColumn<QString>("pesel");
    QTest::addColumn<QDate>("data");   // null: no date
    // A default-constructed QDate is null and so not valid, which dataZPesel reads as "no date
    // expected".
    const QDate brak;
    // The digits are read in pairs as year, month and day: 85, 05, 15. The month also carries the
    // century, and a month of 1 to 12 as it stands means the 1900s.
    QTest::newRow("1900s") << QStringLiteral("85051512345") << QDate(1985, 5, 15);
    QTest::newRow("1900 first day") << QStringLiteral("00010112345") << QDate(1900, 1, 1);
    QTest::newRow("1900s December") << QStringLiteral("99123112345") << QDate(1999, 12, 31);
    // Month 25 is 20 + 5, and the added 20 means the 2000s: 03, 25, 15 gives 15 May 2003.
    QTest::newRow("2000s") << QStringLiteral("03251512345") << QDate(2003, 5, 15);
    QTest::newRow("2000 first day") << QStringLiteral("00210112345") << QDate(2000, 1, 1);
    QTest::newRow("2000s December") << QStringLiteral("24322412345") << QDate(2024, 12, 24);
    QTest::newRow("2100s") << QStringLiteral("07410312345") << QDate(2107, 1, 3);
    // An added 40 means the 2100s: 52 - 40 = 12, so 07, 52, 03 gives 3 December 2107.
    QTest::newRow("2100s December") << QStringLiteral("07520312345") << QDate(2107, 12, 3);
    QTest::newRow("2200s") << QStringLiteral("50610912345") << QDate(2250, 1, 9);
    // An added 60 means the 2200s: 72 - 60 = 12, the highest month that century can have.
    QTest::newRow("2200s December") << QStringLiteral("99723112345") << QDate(2299, 12, 31);
    QTest::newRow("1800s") << QStringLiteral("00810112345") << QDate(1800, 1, 1);
    // An added 80 means the 1800s, the one century below the plain months: 92 - 80 = 12, so 88,
    // 92, 25 gives 25 December 1888.
    QTest::newRow("1800s December") << QStringLiteral("88922512345") << QDate(1888, 12, 25);
    // 2000 divides by 400 and is a leap year, unlike 1800 and 2100 among the impossible dates
    // below.
    QTest::newRow("leap day 2000") << QStringLiteral("00222912345") << QDate(2000, 2, 29);
    // Six characters are enough. The full numbers in this table share one ending whatever their
    // date, so the result cannot depend on the check digit.
    QTest::newRow("only six characters") << QStringLiteral("850515") << QDate(1985, 5, 15);
    // A blank in front of a digit is skipped: " 5", " 5", " 7" read as 5, 5, 7, which is 7 May
    // 1905.
    QTest::newRow("blank in a pair") << QStringLiteral(" 5 5 7") << QDate(1905, 5, 7);
    // A pair counts as far as its digits go: "8x" is 8, hence 1908 and not 1980.
    QTest::newRow("leading digits of a pair") << QStringLiteral("8x0515") << QDate(1908, 5, 15);
    // A pair without a leading digit counts as 0. In the year that is still a date, 1900; in the
    // month or the day it could not be one.
    QTest::newRow("no digits in the year") << QStringLiteral("ab0515") << QDate(1900, 5, 15);
    // Impossible dates: nothing, never a date moved to the next month.
    QTest::newRow("month 13") << QStringLiteral("85131512345") << brak;
    QTest::newRow("month 0") << QStringLiteral("85001512345") << brak;
    // 20 is the 2000s' offset with nothing added: 20 - 20 = 0, and there is no month 0.
    QTest::newRow("month 20") << QStringLiteral("85201512345") << brak;
    // 33 - 20 = 13. The rows for 53, 73 and 93 make the same step past December in the other
    // centuries.
    QTest::newRow("month 33") << QStringLiteral("85331512345") << brak;
    QTest::newRow("month 53") << QStringLiteral("85531512345") << brak;
    QTest::newRow("month 73") << QStringLiteral("85731512345") << brak;
    QTest::newRow("month 93") << QStringLiteral("85931512345") << brak;
    QTest::newRow("day 32") << QStringLiteral("85053212345") << brak;
    QTest::newRow("day 0") << QStringLiteral("85050012345") << brak;
    QTest::newRow("30 February") << QStringLiteral("85023012345") << brak;
    QTest::newRow("31 April") << QStringLiteral("85043112345") << brak;
    // 82 - 80 = 2, so this asks for 29 February 1800. A year that divides by 100 but not by 400
    // has no such day.
    QTest::newRow("29 February 1800") << QStringLiteral("00822912345") << brak;
    // 42 - 40 = 2, and 2100 is no leap year for the same reason.
    QTest::newRow("29 February 2100") << QStringLiteral("00422912345") << brak;
    // One character short: the day would have a single digit, and no guess is made from it.
    QTest::newRow("five characters") << QStringLiteral("85051") << brak;
    QTest::newRow("empty") << QString() << brak;
}

void TestPracownik::dataZPesel()
{
    QFETCH(QString, pesel);
    QFETCH(QDate, data);
    const std::optional<QDate> d = DataUrodzeniaZPesel(pesel);
    // Presence is compared first. A failed QCOMPARE leaves the function, so below this line the
    // optional and the expected date are either both there or both absent.
    QCOMPARE(d.has_value(), data.isValid());
    // Dereferencing an empty optional is undefined, and the rows with impossible dates bring one
    // here.
    if (d)
        QCOMPARE(*d, data);
}

// Saves one sparsely filled draft and reads the whole row back, to pin down what the save writes
// for a box left empty and for each kind of value.
void TestPracownik::regulyZapisu()
{
    TestEnv env;
    QVERIFY(env.isValid());
    Odpowiedzi o;
    PracownikWynik w;
    PracownikDraft d = szkic();
    d.dokRodzaj = QStringLiteral("2");
    d.rodzaj = QStringLiteral("O");
    d.aktywny = false;
    d.dataur = QDate(1985, 5, 15);
    // An invalid QVariant means no tax office is chosen; the row must then hold Null in Indusk and
    // not 0.
    d.indusk = QVariant();
    PracownikZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    QCOMPARE(w.stan, PracownikWynik::Zapisany);
    // nowy tells an insert from an update, and indbio now carries the key the table gave, which
    // the next statement needs.
    QVERIFY(w.nowy && w.indbio > 0);
    platform::db::RecordSet rs = env.db().snapshot(QStringLiteral("SELECT * FROM swbio WHERE Indbio = ?"), {w.indbio});
    // Empty boxes as Null, the voivodeship and e-mail as typed.
    QVERIFY(rs.isNull(QStringLiteral("NIP")));
    QVERIFY(rs.isNull(QStringLiteral("Kod")));
    QVERIFY(rs.isNull(QStringLiteral("Indgzb")));
    QVERIFY(rs.isNull(QStringLiteral("Indusk")));
    // Null and an empty string are kept apart here: the column must hold a value, and that value
    // must be empty.
    QVERIFY(!rs.isNull(QStringLiteral("Wojewodztwo")));
    QCOMPARE(rs.text(QStringLiteral("Wojewodztwo")), QString());
    QVERIFY(!rs.isNull(QStringLiteral("Email")));
    QCOMPARE(rs.text(QStringLiteral("DokRodzaj")), QStringLiteral("2"));
    QCOMPARE(rs.text(QStringLiteral("rodzaj")), QStringLiteral("O"));
    QCOMPARE(rs.text(QStringLiteral("Dataur")), QStringLiteral("1985-05-15"));
    // The draft had aktywny switched off, so 0 shows that the flag comes from the draft and not
    // from a default of the column.
    QCOMPARE(rs.integer(QStringLiteral("Aktywny")), 0);
    // The user code is the one passed to PracownikZapisz, not a field of the draft.
    QCOMPARE(rs.text(QStringLiteral("Indoso")), QStringLiteral("AD"));
    // Nothing in this test supplies a value for the column, so it can only check that one was
    // filled in.
    QVERIFY(!rs.isNull(QStringLiteral("Datazap")));
}

// ---- The save ------------------------------------------------------------------

void TestPracownik::duplikatNip_data()
{
    // nowy, nip and tak are what the test feeds in; pytanie and zapisany are what it expects:
    // whether the question comes up and whether the row is written.
    QTest::addColumn<bool>("nowy");
    QTest::addColumn<QString>("nip");
    QTest::addColumn<bool>("tak");
    QTest::addColumn<bool>("pytanie");
    QTest::addColumn<bool>("zapisany");
    // The apostrophe would end a string literal in SQL, so this row also shows that the lookup
    // copes with a quote in the NIP.
    QTest::newRow("new, NIP held, No") << true << QStringLiteral("12'3") << false << true << false;
    QTest::newRow("new, NIP held, Yes") << true << QStringLiteral("12'3") << true << true << true;
    QTest::newRow("new, other NIP") << true << QStringLiteral("999") << false << false << true;
    QTest::newRow("new, empty NIP") << true << QString() << false << false << true;
    // A person already stored is not asked about, though another row holds the same NIP. The
    // question belongs to inserts.
    QTest::newRow("stored, NIP held") << false << QStringLiteral("12'3") << false << false << true;
}

void TestPracownik::duplikatNip()
{
    QFETCH(bool, nowy);
    QFETCH(QString, nip);
    QFETCH(bool, tak);
    QFETCH(bool, pytanie);
    QFETCH(bool, zapisany);
    TestEnv env;
    QVERIFY(env.isValid());
    Odpowiedzi o;
    PracownikWynik w;
    // Two stored persons; the first holds a NIP with an apostrophe, the
    // second none (a Null NIP is no duplicate of an empty one).
    PracownikZapisz(env.db(), szkic(QStringLiteral("Nowak"), QStringLiteral("12'3")), QStringLiteral("AD"), o, w);
    // w is filled afresh by each save, so after this line it describes the second person, whose
    // key the "stored" row of the table uses.
    PracownikZapisz(env.db(), szkic(QStringLiteral("Zieliński")), QStringLiteral("AD"), o, w);
    const qint64 drugi = w.indbio;
    // The two preparatory saves must ask nothing; otherwise the count of questions below would not
    // belong to the save being tested.
    QVERIFY(o.zadane.isEmpty());
    const qint64 przed = ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swbio"));

    PracownikDraft d = szkic(QStringLiteral("Wiśniewski"), nip);
    if (!nowy)
        d.indbio = drugi;
    // Set only after the preparatory saves, because the answer stands for all later questions.
    o.tak = tak;
    PracownikZapisz(env.db(), d, QStringLiteral("AD"), o, w);
    QCOMPARE(o.zadane.size(), pytanie ? 1 : 0);
    if (pytanie) {
        QCOMPARE(o.zadane.first(), QStringLiteral("Zleceniobiorca o podanym numerze NIP: 12'3 istnieje w bazie "
                                                  "danych. Zapisać zleceniobiorcę?"));
        // The default must be No, so that Enter pressed without reading does not store a
        // duplicate.
        QCOMPARE(o.domyslne.first(), false);
    }
    QCOMPARE(w.stan, zapisany ? PracownikWynik::Zapisany : PracownikWynik::Rezygnacja);
    // With two persons beforehand, a new one saved makes 3. A refusal leaves 2, and so does an
    // update.
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swbio")), przed + (zapisany && nowy ? 1 : 0));
    // The total cannot tell an update from a save that did nothing, so the new surname is counted
    // as well.
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swbio WHERE Nazwisko = ?"),
                 {QStringLiteral("Wiśniewski")}),
             zapisany ? 1 : 0);
}

void TestPracownik::odrzuconyIUsuniety()
{
    TestEnv env;
    QVERIFY(env.isValid());
    // Collects the messages that would otherwise be shown to the user, so it has to exist before
    // the save that is refused.
    Komunikaty komunikaty;
    Odpowiedzi o;
    PracownikWynik w;
    // A surname is required by the table: its message, nothing written.
    PracownikZapisz(env.db(), szkic(QString()), QStringLiteral("AD"), o, w);
    // A failed record check is reported through the result and does not throw, unlike the deleted
    // person further down.
    QCOMPARE(w.stan, PracownikWynik::Odrzucony);
    QCOMPARE(komunikaty.pokazane.size(), 1);
    QVERIFY(komunikaty.pokazane.first().contains(QStringLiteral("NAZWISKO")));
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swbio")), 0);

    // A person deleted by another program meanwhile is not written again.
    PracownikZapisz(env.db(), szkic(), QStringLiteral("AD"), o, w);
    const qint64 key = w.indbio;
    env.db().execute(QStringLiteral("DELETE FROM swbio WHERE Indbio = ?"), {key});
    PracownikDraft d = szkic();
    // With a key in the draft the save looks for an existing row. It must not fall back to an
    // insert when that row is gone.
    d.indbio = key;
    try {
        PracownikZapisz(env.db(), d, QStringLiteral("AD"), o, w);
        // QFAIL records the failure and returns from the function; it does not throw, so the
        // handler below cannot swallow it.
        QFAIL("the save of a deleted person succeeded");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), platform::db::err::NoCurrentRecord);
    }
    QCOMPARE(ile(env.db(), QStringLiteral("SELECT COUNT(*) FROM swbio")), 0);
    // The exception must not leave a transaction open, or later writes on this connection would
    // become part of it.
    QVERIFY(!env.db().inTransaction());
}

// ---- The editor ------------------------------------------------------------------

void TestPracownik::edytorNowyPotemPopraw()
{
    Edytor t;
    QVERIFY(t.env.isValid());
    // Answers and records the questions of the editor window. The direct saves in other tests take
    // an Odpowiedzi object instead.
    Okna okna;
    dokSWBIO *w = t.otworz(kTrybNowaOsoba);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Nowy pracownik (wykonawca)"));
    QVERIFY(w->cbAktywny->isChecked());
    QCOMPARE(w->tabSWBIO->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), w->txtNIP);
    // Either way of locking the key box will do; the user must not be able to type a key.
    QVERIFY(!w->txtIndbio->isEnabled() || w->txtIndbio->isReadOnly());
    // The defaults set on opening, such as the ticked cbAktywny, must not count as changes, or
    // closing an untouched editor would ask to save.
    QVERIFY(!forms_common::FormDataChanged(w));

    wpisz(w->txtNIP, QStringLiteral("111-22-33-444"));
    wpisz(w->txtNazwisko, QStringLiteral("Wiśniewski"));
    wpisz(w->txtImie, QStringLiteral("Łukasz"));
    // The group was inserted by Edytor before the window opened, so the combo already offers it.
    w->cmbGrupa->setValue(t.grupa);
    w->cmbRodzaj->setValue(QStringLiteral("W"));
    w->cmbDokRodzaj->setValue(QStringLiteral("1"));
    wpisz(w->txtPESEL, QStringLiteral("03251512345"));
    // The date is worked out when the PESEL box is left, not while typing. Here month 25 - 20 = 5
    // gives 15 May 2003.
    opusc(w->txtPESEL);
    QCOMPARE(w->txtDataur->date(), QDate(2003, 5, 15));
    // Typed as free text and not picked from the list, so the save has to take the text of the
    // box.
    w->txtWojew->setEditText(QStringLiteral("pomorskie"));
    wpisz(w->txtNrLokalu, QStringLiteral("7"));
    w->txtEmail->setText(QStringLiteral("lukasz@firma.pl"));

    // Ctrl+Enter saves: the picker is told of the new person, the editor hides.
    QTest::keyClick(w->txtImie, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(ile(t.db(), QStringLiteral("SELECT COUNT(*) FROM swbio")), 1);
    const qint64 key = ile(t.db(), QStringLiteral("SELECT Indbio FROM swbio"));
    QCOMPARE(t.picker.raporty, QStringList{QStringLiteral("Nowy ") + QString::number(key)});
    QVERIFY(!w->isVisible());
    // After a save the key box goes back to "0" while the tag says edit. The last part of this
    // test uses just that combination.
    QCOMPARE(w->txtIndbio->text(), QStringLiteral("0"));
    QCOMPARE(w->tag(), kTrybPoprawOsoby);
    QVERIFY(okna.zadane.isEmpty());
    platform::db::RecordSet rs = t.db().snapshot(QStringLiteral("SELECT * FROM swbio WHERE Indbio = ?"), {key});
    QCOMPARE(rs.text(QStringLiteral("Imie")), QStringLiteral("Łukasz"));
    QCOMPARE(rs.integer(QStringLiteral("Indgzb")), t.grupa);
    QCOMPARE(rs.text(QStringLiteral("DokRodzaj")), QStringLiteral("1"));
    QCOMPARE(rs.text(QStringLiteral("Dataur")), QStringLiteral("2003-05-15"));
    QCOMPARE(rs.text(QStringLiteral("Wojewodztwo")), QStringLiteral("pomorskie"));
    QCOMPARE(rs.integer(QStringLiteral("Aktywny")), 1);

    // Opened again for that person: its names in the caption, its values shown.
    dokSWBIO *w2 = t.otworz(kTrybPoprawOsoby, key);
    // The hidden editor is filled again and not replaced, so values of the previous person must
    // not linger in any box.
    QCOMPARE(w2, w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Dane pracownika: Wiśniewski Łukasz"));
    QCOMPARE(w->txtNIP->text(), QStringLiteral("111-22-33-444"));
    QCOMPARE(w->cmbGrupa->value().toLongLong(), t.grupa);
    QCOMPARE(w->cmbRodzaj->value().toString(), QStringLiteral("W"));
    // The column holds the code "1", while the combo shows the name that belongs to it.
    QCOMPARE(w->cmbDokRodzaj->text(), QStringLiteral("Dow.osobisty"));
    QCOMPARE(w->txtDataur->date(), QDate(2003, 5, 15));
    QCOMPARE(w->txtWojew->currentText(), QStringLiteral("pomorskie"));
    QCOMPARE(w->txtNrLokalu->text(), QStringLiteral("7"));
    QCOMPARE(w->txtEmail->text(), QStringLiteral("lukasz@firma.pl"));
    QVERIFY(w->cbAktywny->isChecked());
    // Loading a person also renews the state that changes are measured against.
    QVERIFY(!forms_common::FormDataChanged(w));

    // A change saved through the button: the same row, the picker told "Popraw".
    wpisz(w->txtMiejscowosc, QStringLiteral("Gdańsk"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(ile(t.db(), QStringLiteral("SELECT COUNT(*) FROM swbio")), 1);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT Miejscowosc FROM swbio WHERE Indbio = ?"), {key}).toString(),
             QStringLiteral("Gdańsk"));
    QCOMPARE(t.picker.raporty.last(), QStringLiteral("Popraw ") + QString::number(key));
    QVERIFY(!w->isVisible());

    // The key box holding "0" inserts, whatever the mode says: the NIP
    // still shown is asked about as a new person's.
    w->setTag(kTrybPoprawOsoby);
    // show() is called directly, past otworz, so the boxes keep the last person's values and
    // nothing reads a row by key.
    w->show();
    wpisz(w->txtNazwisko, QStringLiteral("Nowy"));
    okna.odpowiedzi = {core::MessageBox::Yes};
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(okna.zadane, QStringList{PytanieDuplikatNip(QStringLiteral("111-22-33-444"))});
    QCOMPARE(ile(t.db(), QStringLiteral("SELECT COUNT(*) FROM swbio")), 2);
    // Only the mode is compared; the key is whatever the table gave the second person.
    QVERIFY(t.picker.raporty.last().startsWith(QStringLiteral("Nowy ")));
}

void TestPracownik::edytorPeselWOknie()
{
    Edytor t;
    QVERIFY(t.env.isValid());
    dokSWBIO *w = t.otworz(kTrybNowaOsoba);
    // Five characters: nothing.
    wpisz(w->txtPESEL, QStringLiteral("85051"));
    opusc(w->txtPESEL);
    QCOMPARE(w->txtDataur->text(), QString());
    // An impossible date leaves the field empty.
    wpisz(w->txtPESEL, QStringLiteral("85023012345"));
    opusc(w->txtPESEL);
    QCOMPARE(w->txtDataur->text(), QString());
    // An empty text alone could hide a leftover value, so the value the save would use is checked
    // too.
    QVERIFY(w->txtDataur->value().isNull());
    // A date already shown is kept.
    w->txtDataur->setDate(QDate(1970, 1, 2));
    wpisz(w->txtPESEL, QStringLiteral("85051512345"));
    opusc(w->txtPESEL);
    QCOMPARE(w->txtDataur->date(), QDate(1970, 1, 2));
    // Emptied, the field takes the PESEL's date.
    w->txtDataur->setDateText(QString());
    // The PESEL is not typed again. Leaving its box is enough, provided the date is empty.
    opusc(w->txtPESEL);
    QCOMPARE(w->txtDataur->date(), QDate(1985, 5, 15));
}

void TestPracownik::edytorPytanieNipINic()
{
    Edytor t;
    QVERIFY(t.env.isValid());
    Okna okna;
    Odpowiedzi o;
    PracownikWynik wynik;
    PracownikZapisz(t.db(), szkic(QStringLiteral("Nowak"), QStringLiteral("5252")), QStringLiteral("AD"), o, wynik);
    PracownikZapisz(t.db(), szkic(QStringLiteral("Kowal"), QStringLiteral("7777")), QStringLiteral("AD"), o, wynik);
    // wynik now describes the second save, so this is the key of the person holding 7777.
    const qint64 kowal = wynik.indbio;

    // A new person with a NIP already held: the question; No keeps the editor open.
    dokSWBIO *w = t.otworz(kTrybNowaOsoba);
    wpisz(w->txtNIP, QStringLiteral("5252"));
    wpisz(w->txtNazwisko, QStringLiteral("Drugi"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(okna.zadane, QStringList{PytanieDuplikatNip(QStringLiteral("5252"))});
    // After No the typed data must survive, so that the user can mend the NIP and save again.
    QVERIFY(w->isVisible());
    QCOMPARE(w->txtNazwisko->text(), QStringLiteral("Drugi"));
    QCOMPARE(ile(t.db(), QStringLiteral("SELECT COUNT(*) FROM swbio")), 2);
    QVERIFY(t.picker.raporty.isEmpty());

    // An existing person given that NIP is saved without a question.
    okna.zadane.clear();
    // The editor still shows the refused person. Opening it for another replaces that entry, and
    // the check after the save shows that no question came up on the way.
    w = t.otworz(kTrybPoprawOsoby, kowal);
    wpisz(w->txtNIP, QStringLiteral("5252"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QVERIFY(okna.zadane.isEmpty());
    // Both rows hold the NIP now: the question is only a warning, and the table accepts
    // duplicates.
    QCOMPARE(ile(t.db(), QStringLiteral("SELECT COUNT(*) FROM swbio WHERE NIP = '5252'")), 2);
    QCOMPARE(t.picker.raporty, QStringList{QStringLiteral("Popraw ") + QString::number(kowal)});
}

void TestPracownik::edytorZamykanieIOdczyt()
{
    Edytor t;
    QVERIFY(t.env.isValid());
    Okna okna;
    Komunikaty komunikaty;
    // Anuluj with nothing changed hides without a question.
    dokSWBIO *w = t.otworz(kTrybNowaOsoba);
    QTest::mouseClick(w->cmdAnuluj, Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QVERIFY(okna.zadane.isEmpty());

    // Esc with a change asks; Yes with an empty surname: the record check's
    // message, nothing written, the editor open with the typed data.
    w = t.otworz(kTrybNowaOsoba);
    wpisz(w->txtImie, QStringLiteral("Anna"));
    okna.odpowiedzi = {core::MessageBox::Yes};
    QTest::keyClick(w->txtImie, Qt::Key_Escape);
    // The Yes answer leads into an ordinary save, so the record check applies on closing as it
    // does for the button.
    QCOMPARE(okna.zadane, QStringList{QStringLiteral("Dane zostały zmienione. Zapisać zmiany?")});
    QCOMPARE(komunikaty.pokazane.size(), 1);
    QVERIFY(w->isVisible());
    QCOMPARE(w->txtImie->text(), QStringLiteral("Anna"));
    QCOMPARE(ile(t.db(), QStringLiteral("SELECT COUNT(*) FROM swbio")), 0);
    // Cancel keeps it open; No hides it unsaved.
    okna.odpowiedzi = {core::MessageBox::Cancel, core::MessageBox::No};
    // Answers are used up in order: this click takes Cancel, the next one takes No.
    QTest::mouseClick(w->cmdAnuluj, Qt::LeftButton);
    QVERIFY(w->isVisible());
    QTest::mouseClick(w->cmdAnuluj, Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QCOMPARE(ile(t.db(), QStringLiteral("SELECT COUNT(*) FROM swbio")), 0);

    // A key with no row changes nothing in the window.
    w = t.otworz(kTrybNowaOsoba);
    wpisz(w->txtNazwisko, QStringLiteral("Zostaje"));
    // The table is empty, so no key can match. The typed surname must not be wiped by the failed
    // read.
    w->pokazOsobe(9999);
    QCOMPARE(w->txtNazwisko->text(), QStringLiteral("Zostaje"));
    okna.odpowiedzi = {core::MessageBox::No};
    QTest::mouseClick(w->cmdAnuluj, Qt::LeftButton);

    // A user who may only view: no save, not even by Ctrl+Enter, no question.
    delete w;
    // The right is changed while no editor exists, so the one opened next is built for a user who
    // may only view.
    t.kontekst.widokTylko = true;
    okna.zadane.clear();
    w = t.otworz(kTrybNowaOsoba);
    QVERIFY(!w->cmdZapisz->isEnabled());
    wpisz(w->txtNazwisko, QStringLiteral("Podgląd"));
    // The disabled button does not cover the keyboard, which reaches the save by a path of its
    // own.
    QTest::keyClick(w->txtNazwisko, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(ile(t.db(), QStringLiteral("SELECT COUNT(*) FROM swbio")), 0);
    QTest::keyClick(w->txtNazwisko, Qt::Key_Escape);
    QVERIFY(okna.zadane.isEmpty());
    QVERIFY(!w->isVisible());
}

void TestPracownik::edytorInnaBaza()
{
    Edytor t;
    QVERIFY(t.env.isValid());
    Okna okna;
    Odpowiedzi o;
    PracownikWynik wynik;
    PracownikZapisz(t.db(), szkic(QStringLiteral("Stary")), QStringLiteral("AD"), o, wynik);
    const qint64 key = wynik.indbio;

    // The other database holds another person under the same key.
    platform::db::Database inna;
    inna.open(t.env.createDatabase(QStringLiteral("Inna.mdb")));
    PracownikZapisz(inna, szkic(QStringLiteral("Obcy")), QStringLiteral("AD"), o, wynik);
    // The two keys must be equal for this test to mean anything: a save gone astray would then hit
    // the row of the other database.
    QCOMPARE(wynik.indbio, key);

    dokSWBIO *w = t.otworz(kTrybPoprawOsoby, key);
    // The editor remembers the path of the database it read from, which is what a save can compare
    // with the one now open.
    QCOMPARE(w->bazaOdczytu(), t.db().path());
    wpisz(w->txtNazwisko, QStringLiteral("Zmieniony"));
    // Only the context changes here. BaseChange is not called yet, so the editor still shows data
    // of the first database.
    t.kontekst.otwartaBaza = &inna;
    // A save now (the button, or Yes to the close question) writes nowhere.
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    okna.odpowiedzi = {core::MessageBox::Yes};
    QTest::mouseClick(w->cmdAnuluj, Qt::LeftButton);
    const QString innaBaza = QStringLiteral("Otwarta jest inna baza danych niż ta, z której odczytano dane "
                                             "pracownika. Dane nie zostały zapisane.");
    // The button gives the refusal; Anuluj gives the question about changes, and Yes to it runs
    // into the refusal a second time.
    QCOMPARE(okna.zadane, (QStringList{innaBaza, kPytanieZmiany, innaBaza}));
    QVERIFY(w->isVisible());
    QCOMPARE(inna.scalar(QStringLiteral("SELECT Nazwisko FROM swbio WHERE Indbio = ?"), {key}).toString(),
             QStringLiteral("Obcy"));
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT Nazwisko FROM swbio WHERE Indbio = ?"), {key}).toString(),
             QStringLiteral("Stary"));
    QVERIFY(t.picker.raporty.isEmpty());

    // The switch broadcast unloads the editor without a question or a save.
    okna.zadane.clear();
    // QPointer turns null when the object is destroyed, so the unloading can be checked without
    // touching a dead pointer.
    QPointer<dokSWBIO> p(w);
    w->BaseChange();
    // No event loop is running here, so a deletion posted by the editor has to be carried out by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(p.isNull());
    QVERIFY(okna.zadane.isEmpty());
    QCOMPARE(inna.scalar(QStringLiteral("SELECT Nazwisko FROM swbio WHERE Indbio = ?"), {key}).toString(),
             QStringLiteral("Obcy"));

    // Opened anew, it works on the database open now.
    w = t.otworz(kTrybPoprawOsoby, key);
    QCOMPARE(w->txtNazwisko->text(), QStringLiteral("Obcy"));
    wpisz(w->txtImie, QStringLiteral("Adam"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(inna.scalar(QStringLiteral("SELECT Imie FROM swbio WHERE Indbio = ?"), {key}).toString(),
             QStringLiteral("Adam"));
    // inna is declared after t and is destroyed before it, so the editor working on inna has to go
    // first.
    delete w;
}

void TestPracownik::edytorPoczta()
{
    Edytor t;
    QVERIFY(t.env.isValid());
    Komunikaty komunikaty;
    QList<QByteArray> poczta;
    QList<platform::mail::Route> drogi;
    // Takes the place of the real mail program: it keeps the composed bytes and the route and
    // reports success, so nothing leaves the test.
    platform::mail::setComposer([&](const platform::mail::Message &, platform::mail::Route r, const QByteArray &m) {
        poczta << m;
        drogi << r;
        return true;
    });
    dokSWBIO *w = t.otworz(kTrybNowaOsoba);
    // An empty field does nothing.
    QTest::mouseClick(w->txtEmail->button(), Qt::LeftButton);
    QVERIFY(poczta.isEmpty() && komunikaty.pokazane.isEmpty());

    // Channel "1": a mailto address, percent-encoded.
    core::BezMapi = QStringLiteral("1");
    w->txtEmail->setText(QStringLiteral("łucja@firma.pl"));
    QTest::mouseClick(w->txtEmail->button(), Qt::LeftButton);
    // The letter ł is C5 82 in UTF-8 and becomes %C5%82, while the @ between name and domain stays
    // as it is.
    QCOMPARE(poczta, QList<QByteArray>{QByteArray("mailto:%C5%82ucja@firma.pl?subject=")});
    QCOMPARE(drogi.last(), platform::mail::Route::MailtoUrl);
    // An address that would add a header field or a second address is refused.
    for (const char *zly : {"a@b.pl?bcc=x@y.pl", "a@b.pl&cc=x@y.pl", "a@b.pl, c@d.pl", "bez-malpy"}) {
        w->txtEmail->setText(QString::fromLatin1(zly));
        QTest::mouseClick(w->txtEmail->button(), Qt::LeftButton);
    }
    // Still the one message from before: none of the four refused addresses reached the composer,
    // and each gave the user one message.
    QCOMPARE(poczta.size(), 1);
    QCOMPARE(komunikaty.pokazane.size(), 4);
    // Any other channel: the desktop's mail program.
    core::BezMapi = QStringLiteral("2");
    w->txtEmail->setText(QStringLiteral("jan@firma.pl"));
    QTest::mouseClick(w->txtEmail->button(), Qt::LeftButton);
    QCOMPARE(drogi.last(), platform::mail::Route::MailClient);
    // The channel is a global and the composer refers to locals of this test, so both are reset
    // before the function ends.
    core::BezMapi = QStringLiteral("0");
    platform::mail::setComposer({});
    // Nothing of it is stored or counted as a change.
    QCOMPARE(ile(t.db(), QStringLiteral("SELECT COUNT(*) FROM swbio")), 0);
}

void TestPracownik::edytorUrzadSkarbowy()
{
    Edytor t;
    QVERIFY(t.env.isValid());
    QStringList otwarte;
    QWidget *wlasciciel = nullptr;
    // Stands in for the dictionary window. Everything happens inside the call, so the combo is
    // already refreshed when the key press returns.
    dokSWBIO::slownikPokaz = [&](const QString &n, QWidget *owner) {
        otwarte << n;
        wlasciciel = owner;
        // The dictionary adds an office and refreshes the combos bound to it.
        t.db().execute(QStringLiteral("INSERT INTO swusk (nazwa) VALUES ('US Sopot')"));
        forms_common::ComboRefreshBySlownik(QStringLiteral("SWUSK"));
    };
    dokSWBIO *w = t.otworz(kTrybNowaOsoba);
    QCOMPARE(w->cmbUrzad->currentText(), QStringLiteral("(brak)"));
    w->cmbUrzad->setFocus();
    // Insert in the combo asks for the dictionary behind it, here by the window name "sloSWUSK".
    QTest::keyClick(w->cmbUrzad, Qt::Key_Insert);
    QCOMPARE(otwarte, QStringList{QStringLiteral("sloSWUSK")});
    QCOMPARE(wlasciciel, w);
    const qint64 usk = ile(t.db(), QStringLiteral("SELECT Indusk FROM swusk WHERE nazwa = 'US Sopot'"));
    QVERIFY(w->cmbUrzad->exists(usk));
    // The refresh offers the new office but must not choose it; the person still has none.
    QVERIFY(w->cmbUrzad->value().isNull());
    // Chosen and saved, the person carries the office.
    w->cmbUrzad->setValue(usk);
    wpisz(w->txtNazwisko, QStringLiteral("Podatnik"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(ile(t.db(), QStringLiteral("SELECT Indusk FROM swbio")), usk);
    // A person without a group is written all the same.
    QVERIFY(t.db().scalar(QStringLiteral("SELECT Indgzb FROM swbio")).isNull());
}

// The class with Q_OBJECT lives in this .cpp file, so the code moc generates for it has to be
// included here after the class.
QTEST_MAIN(TestPracownik)
#include "tst_pracownik.moc"
