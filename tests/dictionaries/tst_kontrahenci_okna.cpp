// The contractor list and the contractor picker driven as a user drives
// them: quick filters and their description, the saved filter and F5,
// sorting by header clicks, deleting with the row shown next, the picker's
// reuse and its hand-over to the caller, the editor opened from the
// picker, a view-only user, and the list inside the main window.

#include "core/kontekst.h"
#include "core/baza.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "core/logowanie.h"
#include "dictionaries/dajSWKON.h"
#include "dictionaries/dokSWKON.h"
#include "dictionaries/karSWKON.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowregistry.h"
#include "main_window/mdiMenu.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/wolmultitext.h"
#include "platform/db/database.h"
#include "reports/rapPrint.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>
#include <optional>

using namespace dictionaries;
using forms_common::KarOkno;

namespace {

// A window that takes a contractor from the picker.
class Wolajacy : public QWidget, public forms_common::WndWpiszSWKON {
public:
    // One entry per hand-over, in order of arrival, so its size tells a test whether a choice
    // reached this caller or not.
    QStringList nazwy;
    void WpiszSWKON(platform::db::RecordSet &rst) override { nazwy << rst.text(QStringLiteral("Nazwa")); }
};

// Answers the windows' questions from a queue (No when it is empty) and
// records them with their titles; plain messages are recorded too.
struct Rozmowy {
    // Taken from the front, one per question. A test queues its answers before the action that
    // asks, because the question is answered inside that call. Plain messages take nothing from
    // the queue.
    QList<core::MessageBox::StandardButton> odpowiedzi;
    QStringList pytania, tytuly, komunikaty;
    Rozmowy()
    {
        // The presenter is process-wide and the lambda captures this, so one object may be in
        // force at a time. The destructor installs an empty presenter: with two nested objects,
        // the end of the inner one would also cut off the outer one.
        core::KomunikatPresenterSet([this](core::MessageBox::Icon icon, const QString &title, const QString &text,
                                           core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
            // Anything that is not a question is answered Ok and kept apart, so a test can tell a
            // refusal message from a question by looking at the two lists.
            if (icon != core::MessageBox::Question) {
                komunikaty << text;
                return core::MessageBox::Ok;
            }
            tytuly << title;
            pytania << text;
            return odpowiedzi.isEmpty() ? core::MessageBox::No : odpowiedzi.takeFirst();
        });
    }
    ~Rozmowy() { core::KomunikatPresenterSet({}); }
};

// Key events carrying the text, so Polish letters arrive as typed.
void wpisz(QLineEdit *e, const QString &text)
{
    // The old text goes first. With an empty text the loop sends nothing and the box simply ends
    // up empty, which usuwanie() relies on for its rows without a symbol filter.
    e->setFocus();
    e->clear();
    for (const QChar ch : text) {
        // The key code is 0 and the letter travels in the event's text, which is what a line edit
        // inserts. sendEvent() delivers at once, so the box holds the whole text when the function
        // returns.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e, &release);
    }
}

// Looks a column up by its caption, so the tests do not depend on its position. The result is
// 0-based and serves as the model column too; an unknown caption gives -1. Sort orders count from
// 1: "Symbol" is column 5 here and "6 ASC" in SortOrder().
int kolumna(KarOkno &w, const QString &caption)
{
    const auto &q = w.DataSource()->query();
    for (int i = 0; i < q.fieldCount(); ++i)
        if (q.fields[std::size_t(i)].caption == caption)
            return i;
    return -1;
}

// Reads one column through the model from top to bottom, so the result shows both which rows are
// listed and in what order.
QStringList widoczne(KarOkno &w, const QString &caption)
{
    QStringList out;
    const int c = kolumna(w, caption);
    auto *m = w.DataSource();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, c)).toString();
    return out;
}

void kliknijNaglowek(KarOkno &w, const QString &caption, Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    QHeaderView *h = w.grid()->horizontalHeader();
    const int c = kolumna(w, caption);
    // sectionViewportPosition() is relative to the visible part of the header, so a column
    // scrolled out of sight would put the click outside it. Scrolling the column into view first
    // moves the horizontal bar, which is why the scroll check in sortowanie() clicks without this
    // helper.
    w.grid()->scrollTo(w.DataSource()->index(0, c));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, mod, QPoint(h->sectionViewportPosition(c) + 4, 4));
}

} // namespace

// Each test gets its own database with two groups and five contractors, a logged-in user and a
// current context, built by init() and taken down by cleanup(). The windows find their database
// through the context, so it has to be in place before a window is created.
class TestKontrahenciOkna : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void filtryIOpis();
    void sortowanie();
    void usuwanie_data();
    void usuwanie();
    void usuwanieOdmowaINie();
    void usuwanieZachowujeLinie();
    void wyborPonownieIPrzekazanie();
    void wyborNowyKontrahent();
    void tylkoDoPodgladu();
    void innaBaza();
    void listaWOknieGlownym();
    void zamknijZEdytorem_data();
    void zamknijZEdytorem();

private:
    qint64 dodaj(const QString &nazwa, const QString &symbol, qint64 grupa, const QString &nip = {});
    platform::db::Database &db() { return m_env->db(); }

    std::optional<fixture::Zalogowany> m_zalogowany;   // the user and the context, put back after each test
    // Owns the database that the context points to, so it has to outlive m_kontekst and m_zakres.
    // They are declared after it and are therefore destroyed before it.
    std::unique_ptr<TestEnv> m_env;
    qint64 m_hurt = 0, m_det = 0;
    // Contractor keys by symbol, filled by dodaj(). Adding a second contractor with the same
    // symbol would replace the first key here.
    QHash<QString, qint64> m_id;
    std::unique_ptr<core::KontekstStaly> m_kontekst;
    // Built on *m_kontekst, so it must be released before the context it refers to.
    std::unique_ptr<core::KontekstZakres> m_zakres;
};

// Adds an active contractor straight to the table, past the windows, and remembers its key. An
// empty NIP is stored as NULL. The group is not checked, which lets init() use one that does not
// exist.
qint64 TestKontrahenciOkna::dodaj(const QString &nazwa, const QString &symbol, qint64 grupa, const QString &nip)
{
    db().execute(QStringLiteral("INSERT INTO swkon (Symbol, Aktywny, Indgko, NumIde, Nazwa, Indoso, Datazap) "
                                "VALUES (?, 1, ?, ?, ?, 'AD', '2026-12-14 10:00:00')"),
                 {symbol, grupa, nip.isEmpty() ? QVariant() : QVariant(nip), nazwa});
    // Read right after the insert, since the next insert on this connection would change it.
    m_id[symbol] = db().lastInsertId();
    return m_id[symbol];
}

void TestKontrahenciOkna::init()
{
    m_zalogowany.emplace(QStringLiteral("AD"), QString(), false);
    m_env = std::make_unique<TestEnv>();
    // A failed check returns from init() and the test function is not run. The members not yet set
    // stay empty, and resetting them in cleanup() does no harm.
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
    core::RegPakietKeyCreate();
    db().execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Hurtownie')"));
    m_hurt = db().lastInsertId();
    db().execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Detal')"));
    m_det = db().lastInsertId();
    dodaj(QStringLiteral("Kowalski Jan"), QStringLiteral("KOW"), m_hurt, QStringLiteral("5260001122"));
    dodaj(QStringLiteral("Nowak Sp. z o.o."), QStringLiteral("NOW"), m_hurt, QStringLiteral("1234000000"));
    dodaj(QStringLiteral("Zielińska Ewa"), QStringLiteral("ZIE"), m_hurt);
    dodaj(QStringLiteral("Łódzka Hurtownia"), QStringLiteral("ŁÓD"), m_det, QStringLiteral("1234999999"));
    // No group has the key 999, so this row would drop out of the list if the group's name were
    // fetched with an inner join.
    dodaj(QStringLiteral("Bez grupy"), QStringLiteral("BEZ"), 999);

    // The context takes the address of the test database. innaBaza() and the main window tests
    // later point it at another connection.
    m_kontekst = std::make_unique<core::KontekstStaly>(&db());
    m_zakres = std::make_unique<core::KontekstZakres>(*m_kontekst);
}

void TestKontrahenciOkna::cleanup()
{
    // One at a time: a window takes the windows it owns with it.
    while (!forms_common::LoadedForms().isEmpty())
        delete forms_common::FormFrame(forms_common::LoadedForms().first());
    // The reverse of init(), once the windows are gone: the scope before the context it refers to,
    // the context before the database, and the user last.
    m_zakres.reset();
    m_kontekst.reset();
    m_env.reset();
    m_zalogowany.reset();
}

void TestKontrahenciOkna::filtryIOpis()
{
    karSWKON w;
    w.show();
    // Everyone is listed, the contractor outside every group too.
    QCOMPARE(w.DataSource()->rowCount(), 5);
    QVERIFY(widoczne(w, QStringLiteral("Nazwa kontrahenta")).contains(QStringLiteral("Bez grupy")));
    QCOMPARE(w.FiltrOpis(), QString());

    // The group chosen rebuilds at once; a number in the name box searches
    // the NIP; Enter in a box presses "Wybierz".
    w.cmbGrupa->setValue(m_hurt);
    // KOW, NOW and ZIE belong to Hurtownie. No button was pressed: setting the combo is enough to
    // rebuild the list.
    QCOMPARE(w.DataSource()->rowCount(), 3);
    // Two contractors have a NIP beginning with 1234, NOW and ŁÓD, but ŁÓD is in Detal. One row is
    // left because the group and the NIP are both applied.
    wpisz(w.txtNazwa, QStringLiteral("1234"));
    QTest::keyClick(w.txtNazwa, Qt::Key_Return);
    QCOMPARE(widoczne(w, QStringLiteral("Nazwa kontrahenta")), QStringList{QStringLiteral("Nowak Sp. z o.o.")});
    QCOMPARE(w.FiltrOpis(), QStringLiteral("Grupa = Hurtownie; NIP = 1234; "));

    // A saved filter adds its condition and its description...
    w.KarRefresh(true, QStringLiteral(" And ( swkon.symbol LIKE 'N*' )"), QString(),
                 QStringLiteral("Symbol zaczyna się od N"), QStringLiteral("Moje"));
    // Of the row left by the quick filters, the symbol NOW also meets 'N*', so the count alone
    // would not show the filter at work; the description and the name checked next do.
    QCOMPARE(w.DataSource()->rowCount(), 1);
    QCOMPARE(w.FiltrOpis(), QStringLiteral("Grupa = Hurtownie; NIP = 1234; Symbol zaczyna się od N"));
    QCOMPARE(w.Filtr().nazwa, QStringLiteral("Moje"));
    // ... which a header click keeps and F5 forgets.
    kliknijNaglowek(w, QStringLiteral("Symbol"));
    QCOMPARE(w.Filtr().nazwa, QStringLiteral("Moje"));
    w.grid()->setFocus();
    QTest::keyClick(w.grid(), Qt::Key_F5);
    QVERIFY(!w.Filtr().isActive());
    QCOMPARE(w.FiltrOpis(), QStringLiteral("Grupa = Hurtownie; NIP = 1234; "));

    // Polish capitals do not matter; the typed text is the prefix.
    w.cmbGrupa->setValue(QVariant());
    // The new text replaces 1234 in the same box. It begins with a letter, so the search goes by
    // name again, and the description changes from NIP to Nazwa.
    wpisz(w.txtNazwa, QStringLiteral("łódz"));
    w.cmdWybierz->click();
    QCOMPARE(widoczne(w, QStringLiteral("Nazwa kontrahenta")), QStringList{QStringLiteral("Łódzka Hurtownia")});
    QCOMPARE(w.FiltrOpis(), QStringLiteral("Nazwa = łódz; "));
    // Typed but not yet applied: the description stays that of the list.
    wpisz(w.txtSymbol, QStringLiteral("X"));
    // FiltrOpis() tells what the rows were built with, not what the boxes hold now, so it can be
    // shown beside the list while the user is still typing.
    QCOMPARE(w.FiltrOpis(), QStringLiteral("Nazwa = łódz; "));
}

void TestKontrahenciOkna::sortowanie()
{
    karSWKON w;
    w.resize(900, 500);
    w.show();
    // The first column is the key, so the list starts in the order in which init() added the
    // contractors and KOW comes first.
    QCOMPARE(w.SortOrder(), QStringLiteral("1"));
    QCOMPARE(widoczne(w, QStringLiteral("Symbol")).first(), QStringLiteral("KOW"));

    kliknijNaglowek(w, QStringLiteral("Symbol"));
    QCOMPARE(w.SortOrder(), QStringLiteral("6 ASC"));
    // Ł sorts between K and N, as in the Polish alphabet. An ordering by character code would put
    // ŁÓD after ZIE.
    QCOMPARE(widoczne(w, QStringLiteral("Symbol")),
             (QStringList{"BEZ", "KOW", "ŁÓD", "NOW", "ZIE"}));
    kliknijNaglowek(w, QStringLiteral("Symbol"));
    // A second click on the header that already sorts turns the direction round instead of
    // starting again with ASC.
    QCOMPARE(w.SortOrder(), QStringLiteral("6 DESC"));
    QCOMPARE(widoczne(w, QStringLiteral("Symbol")).first(), QStringLiteral("ZIE"));
    kliknijNaglowek(w, QStringLiteral("Nazwa kontrahenta"), Qt::ControlModifier);
    // With Ctrl the clicked column is added as a further key, and the earlier one keeps its place
    // and direction: Symbol is 6 and the name is 7.
    QCOMPARE(w.SortOrder(), QStringLiteral("6 DESC, 7 ASC"));

    // Scrolled sideways to "Telefon", the list stays there after a header
    // click and after a deletion.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QScrollBar *bok = w.grid()->horizontalScrollBar();
    // columnViewportPosition() is counted from the visible edge, so the current scroll value is
    // added to get the position within the whole table.
    bok->setValue(w.grid()->columnViewportPosition(kolumna(w, QStringLiteral("Telefon"))) + bok->value());
    // Read back because setValue() limits the value to the bar's range; the position reached may
    // be smaller than the one asked for. The check for more than 0 makes sure that the list did
    // scroll, as otherwise the comparisons below would prove nothing.
    const int przewiniete = bok->value();
    QVERIFY(przewiniete > 0);
    QHeaderView *h = w.grid()->horizontalHeader();
    const int telefon = kolumna(w, QStringLiteral("Telefon"));
    // Clicked directly and not through kliknijNaglowek(), whose scrollTo() could itself move the
    // bar whose value is being compared.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(h->sectionViewportPosition(telefon) + 4, 4));
    QCOMPARE(w.SortOrder(), QStringLiteral("12 ASC"));
    QCOMPARE(bok->value(), przewiniete);
    {
        // The braces end this object before the next Rozmowy is made further down. Its destructor
        // clears the shared presenter and would silence the later one.
        Rozmowy r;
        r.odpowiedzi << core::MessageBox::Yes;
        w.cmdUsun->click();
        QCOMPARE(w.DataSource()->rowCount(), 4);
    }
    QCOMPARE(bok->value(), przewiniete);

    // "Zapisz ustawienia..." answered No: the newest contractor first.
    Rozmowy r;
    w.KarSaveParam(QStringLiteral("0"));
    QCOMPARE(w.SortOrder(), QStringLiteral("1 DESC"));
    // BEZ was added last by init() and so has the highest key, which "1 DESC" puts on top.
    QCOMPARE(widoczne(w, QStringLiteral("Symbol")).first(), QStringLiteral("BEZ"));
    QCOMPARE(r.komunikaty,
             QStringList{QStringLiteral("Standardowa szerokość kolumn tablicy zostanie ustawiona po ponownym otwarciu okna.")});
}

void TestKontrahenciOkna::usuwanie_data()
{
    QTest::addColumn<QString>("usuwany");
    // Both this column and the one before hold symbols, which m_id turns into keys; the keys
    // themselves are not known until init() has run.
    QTest::addColumn<QString>("nastepny");   // empty: the list is empty afterwards
    QTest::addColumn<QString>("symbol");     // the symbol filter
    // The rows stand in key order: KOW, NOW, ZIE, ŁÓD, BEZ. Without NOW the next one is ZIE; BEZ
    // has none after it, so the row moves up to ŁÓD.
    QTest::newRow("middle row: the next one") << "NOW" << "ZIE" << "";
    QTest::newRow("last row: the one before") << "BEZ" << "ŁÓD" << "";
    QTest::newRow("only row: an empty list") << "ZIE" << "" << "ZIE";
}

void TestKontrahenciOkna::usuwanie()
{
    QFETCH(QString, usuwany);
    QFETCH(QString, nastepny);
    QFETCH(QString, symbol);
    const qint64 id = m_id[usuwany];
    // A representative of the contractor, so that the test can see the deletion take the dependent
    // rows along and not leave them without an owner.
    db().execute(QStringLiteral("INSERT INTO swpko (Indkon, Nazwisko, Indoso, Datazap) "
                                "VALUES (?, 'Smith', 'AD', '2026-12-14 10:00:00')"),
                 {id});
    karSWKON w;
    w.show();
    wpisz(w.txtSymbol, symbol);
    w.cmdWybierz->click();
    // Found by key, because the row number depends on the filter: ZIE is row 2 in the full list
    // and row 0 when filtered by its symbol.
    w.setBiezacyWiersz(w.DataSource()->rowOf(id));
    // 5 without a filter and 1 with the symbol ZIE, so the list afterwards has 4 rows or none.
    const int przed = w.DataSource()->rowCount();

    Rozmowy r;
    r.odpowiedzi << core::MessageBox::Yes;
    w.grid()->setFocus();
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    // Comparing the whole list also proves that exactly one question was asked.
    QCOMPARE(r.tytuly, QStringList{QStringLiteral("Komunikat")});
    // The fixed beginning and end are checked separately, so the wording that names the contractor
    // in between is left open.
    QVERIFY2(r.pytania.value(0).startsWith(QStringLiteral("Kontrahent: ")), qPrintable(r.pytania.value(0)));
    QVERIFY(r.pytania.value(0).endsWith(QStringLiteral(" zostanie usunięty. Usunąć kontrahenta?")));
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM swkon WHERE Indkon = ?"), {id}).toInt(), 0);
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM swpko WHERE Indkon = ?"), {id}).toInt(), 0);
    QCOMPARE(w.DataSource()->rowCount(), przed - 1);
    if (nastepny.isEmpty())
        QCOMPARE(w.biezacyWiersz(), -1);
    else
        QCOMPARE(w.BiezacyKlucz(), m_id[nastepny]);
}

void TestKontrahenciOkna::usuwanieOdmowaINie()
{
    karSWKON w;
    w.show();
    const qint64 id = m_id[QStringLiteral("NOW")];
    w.setBiezacyWiersz(w.DataSource()->rowOf(id));
    // The queue is still empty, so the first question gets No. The Yes is added later, when there
    // is a reason for the refusal.
    Rozmowy r;
    // No (also the default answer) changes nothing.
    w.cmdUsun->click();
    QCOMPARE(r.pytania.size(), 1);
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM swkon")).toInt(), 5);
    QCOMPARE(w.BiezacyKlucz(), id);

    // A transfer names it: refused with a message, the list as it was.
    db().execute(QStringLiteral("INSERT INTO bapbk (Indrpb, Numer, Data, miesiac, rok, Rodzaj, Kwota, Indkon, Indoso, "
                                "Datazap, wskzam) VALUES (1, '1', '2024-01-05', 1, 2024, 'Standard', 0, ?, 'AD', "
                                "'2024-01-05 10:00:00', 0)"),
                 {id});
    r.odpowiedzi << core::MessageBox::Yes;
    w.cmdUsun->click();
    // The user has agreed and the refusal comes after that, as a plain message. The first attempt
    // left no message, so the count is 1.
    QCOMPARE(r.komunikaty.size(), 1);
    // The number in brackets counts the transfers that name the contractor, here the one just
    // inserted.
    QVERIFY2(r.komunikaty[0].contains(QStringLiteral("przelewy (1)")), qPrintable(r.komunikaty[0]));
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM swkon")).toInt(), 5);
    QCOMPARE(w.BiezacyKlucz(), id);
}

void TestKontrahenciOkna::usuwanieZachowujeLinie()
{
    // Together with the five from init() this makes 85 rows, far more than fit into a window 400
    // pixels high, so the list can be scrolled to its middle.
    for (int i = 0; i < 80; ++i)
        dodaj(QStringLiteral("Firma %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("F%1").arg(i), m_det);
    karSWKON w;
    w.resize(900, 400);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *m = w.DataSource();
    // Scrolled down, the current row some lines below the top.
    w.grid()->scrollTo(m->index(40, 0), QAbstractItemView::PositionAtTop);
    // Four lines below row 40, which was put at the top. On the top line itself, a list that
    // merely scrolled the current row to the top would pass as well.
    w.setBiezacyWiersz(44);
    const int linia = w.grid()->visualRect(w.grid()->currentIndex()).top();
    // Read before the deletion: the contractor in row 45 moves up to row 44 once its neighbour is
    // gone, so the number would then mean another one.
    const qint64 nastepny = m->rowId(45);
    Rozmowy r;
    r.odpowiedzi << core::MessageBox::Yes;
    w.cmdUsun->click();
    QCOMPARE(w.BiezacyKlucz(), nastepny);
    // Compared in pixels from the top of the view, so even a shift by one line would show.
    QCOMPARE(w.grid()->visualRect(w.grid()->currentIndex()).top(), linia);
}

void TestKontrahenciOkna::wyborPonownieIPrzekazanie()
{
    Wolajacy a;
    a.show();
    // The two numbers choose the group and the contractor to start on. Hurtownie leaves three
    // rows, and ZIE is the current one although it is not the first.
    dajSWKON *p = dajSWKON::Pokaz(&a, qint32(m_hurt), qint32(m_id[QStringLiteral("ZIE")]));
    QVERIFY(QTest::qWaitForWindowExposed(p));
    QCOMPARE(p->windowTitle(), QStringLiteral("Wpisz kontrahenta"));
    QCOMPARE(p->parentWidget(), &a);
    QCOMPARE(p->cmbGrupa->value().toLongLong(), m_hurt);
    QCOMPARE(p->DataSource()->rowCount(), 3);
    QCOMPARE(p->BiezacyKlucz(), m_id[QStringLiteral("ZIE")]);

    // The user narrows the list and chooses with a double click.
    wpisz(p->txtNazwa, QStringLiteral("now"));
    QTest::keyClick(p->txtNazwa, Qt::Key_Return);
    QCOMPARE(p->DataSource()->rowCount(), 1);
    const QRect cell = p->grid()->visualRect(p->DataSource()->index(0, 0));
    // A user's double click begins with an ordinary click on the same cell, so both are sent, in
    // that order.
    QTest::mouseClick(p->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(p->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(a.nazwy, QStringList{QStringLiteral("Nowak Sp. z o.o.")});
    QVERIFY(!p->isVisible());
    // Choosing hides the picker and keeps it loaded, which is what lets the next caller find the
    // same object with its filters and its current row.
    QCOMPARE(dajSWKON::Zaladowany(), p);

    // Another caller finds it as it was, owned by itself now; 0 moves nothing.
    Wolajacy b;
    b.show();
    QCOMPARE(dajSWKON::Pokaz(&b, 0, 0), p);
    QVERIFY(p->isVisible());
    QCOMPARE(p->parentWidget(), &b);
    QCOMPARE(p->txtNazwa->text(), QStringLiteral("now"));
    QCOMPARE(p->BiezacyKlucz(), m_id[QStringLiteral("NOW")]);
    // Ctrl+Enter chooses from any control.
    QTest::keyClick(p->txtSymbol, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(b.nazwy, QStringList{QStringLiteral("Nowak Sp. z o.o.")});
    // The choice goes to the caller of the latest Pokaz(); the earlier one still has its single
    // name.
    QCOMPARE(a.nazwy.size(), 1);

    // A contractor deleted meanwhile is handed to no one.
    dajSWKON::Pokaz(&b);
    // Deleted past the picker, whose list still shows the row. The contractor therefore has to be
    // looked up again at the moment of choosing, and the picker closes even though it has nothing
    // to hand over.
    db().execute(QStringLiteral("DELETE FROM swkon WHERE Indkon = ?"), {m_id[QStringLiteral("NOW")]});
    p->cmdWpisz->click();
    QCOMPARE(b.nazwy.size(), 1);
    QVERIFY(!p->isVisible());

    // Esc unloads it.
    dajSWKON::Pokaz(&b);
    QTest::keyClick(p->txtNazwa, Qt::Key_Escape);
    // The window goes away a little after the key, so the test waits for it. From here on p points
    // to a deleted object and must not be used.
    QTRY_VERIFY(!dajSWKON::Zaladowany());
}

void TestKontrahenciOkna::wyborNowyKontrahent()
{
    Wolajacy a;
    a.show();
    // Opened without a contractor to start on; the group is what matters here, as the new
    // contractor is expected to begin in it.
    dajSWKON *p = dajSWKON::Pokaz(&a, qint32(m_det));
    p->cmdNowy->click();
    dokSWKON *e = p->Edytor();
    QVERIFY(e && e->isVisible());
    QCOMPARE(e->parentWidget(), p);
    QCOMPARE(e->cmbGrupa->value().toLongLong(), m_det);
    // Plain Latin letters can be sent as key clicks; the helper wpisz() is needed for Polish ones.
    QTest::keyClicks(e->txtSymbol, QStringLiteral("NOWY"));
    e->txtNazwa->setFocus();
    QTest::keyClicks(e->txtNazwa, QStringLiteral("Nowy Kontrahent"));
    QTest::mouseClick(e->cmdZapisz, Qt::LeftButton);
    const qint64 id = db().scalar(QStringLiteral("SELECT Indkon FROM swkon WHERE Symbol = 'NOWY'")).toLongLong();
    // A missing row would give an empty value and so 0, which means this check also proves that
    // the editor saved the contractor.
    QVERIFY(id > 0);
    // The new contractor is the current row; it is not handed over.
    QCOMPARE(p->BiezacyKlucz(), id);
    QVERIFY(a.nazwy.isEmpty());

    // Correcting: the open editor follows the current row.
    p->setBiezacyWiersz(p->DataSource()->rowOf(m_id[QStringLiteral("ŁÓD")]));
    p->cmdPopraw->click();
    // The same editor e is still in use: correcting loads the current row into it, and after that
    // each change of row loads another contractor without a new click.
    QCOMPARE(e->txtIndkon->text(), QString::number(m_id[QStringLiteral("ŁÓD")]));
    p->setBiezacyWiersz(p->DataSource()->rowOf(id));
    QCOMPARE(e->txtIndkon->text(), QString::number(id));
    QCOMPARE(e->txtSymbol->text(), QStringLiteral("NOWY"));
}

void TestKontrahenciOkna::tylkoDoPodgladu()
{
    // Set before the window is built, so that it starts with the restriction in force.
    m_kontekst->widokTylko = true;
    karSWKON w;
    w.show();
    for (QPushButton *b : {w.cmdNowy, w.cmdPopraw, w.cmdUsun})
        QVERIFY(!b->isEnabled());
    Rozmowy r;
    // A Yes is kept ready on purpose: if a question did come up, a contractor would be deleted and
    // both the question list and the row count would show it.
    r.odpowiedzi << core::MessageBox::Yes;
    w.grid()->setFocus();
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    QTest::keyClick(w.grid(), Qt::Key_F4);
    // Column 6 is the contractor's name. Delete, F4 and the double click are ways past the
    // disabled buttons, so each has to be tried separately.
    const QRect cell = w.grid()->visualRect(w.DataSource()->index(0, 6));
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QVERIFY(r.pytania.isEmpty());
    QVERIFY(!w.Edytor());
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM swkon")).toInt(), 5);

    // The picker chooses all the same.
    Wolajacy a;
    dajSWKON *p = dajSWKON::Pokaz(&a);
    QVERIFY(!p->cmdNowy->isEnabled() && !p->cmdPopraw->isEnabled());
    p->cmdWpisz->click();
    QCOMPARE(a.nazwy.size(), 1);
}

void TestKontrahenciOkna::innaBaza()
{
    // Another database opened: the list reads it, its group combo too; the
    // saved filter no longer applies, the quick filters keep their texts,
    // and the editor goes.
    karSWKON w;
    w.show();
    w.KarRefresh(true, QStringLiteral(" And ( swkon.symbol LIKE 'K*' )"), QString(), QStringLiteral("opis"),
                 QStringLiteral("Moje"));
    wpisz(w.txtNazwa, QStringLiteral("N"));
    w.cmdPopraw->click();
    QVERIFY(w.Edytor());

    // Declared after w and so destroyed before it. That is why the list has to be moved back to
    // the first database before the function ends.
    platform::db::Database inna;
    inna.open(m_env->createDatabase(QStringLiteral("Inna.mdb")));
    inna.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Inna grupa')"));
    const qint64 g = inna.lastInsertId();
    inna.execute(QStringLiteral("INSERT INTO swkon (Symbol, Aktywny, Indgko, Nazwa, Indoso, Datazap) "
                                "VALUES ('NIN', 1, ?, 'Nowa Inna', 'AD', '2026-12-14 10:00:00')"),
                 {g});
    // The context is switched first and the window told second, because BaseChange() reads from
    // whatever database the context names at that moment.
    m_kontekst->otwartaBaza = &inna;
    w.BaseChange();
    QVERIFY(!w.Filtr().isActive());
    QCOMPARE(w.txtNazwa->text(), QStringLiteral("N"));
    // The N typed before the switch had not been applied yet; the rebuild takes it up from the
    // box, and Nowa Inna begins with it.
    QCOMPARE(widoczne(w, QStringLiteral("Nazwa kontrahenta")), QStringList{QStringLiteral("Nowa Inna")});
    // The editor is removed after BaseChange() has returned, so the test waits for it and does not
    // check at once.
    QTRY_VERIFY(!w.Edytor());
    w.cmbGrupa->setValue(g);
    QCOMPARE(w.cmbGrupa->text(), QStringLiteral("Inna grupa"));
    QCOMPARE(w.DataSource()->rowCount(), 1);
    // Back on the first database before the other one closes.
    m_kontekst->otwartaBaza = &db();
    w.BaseChange();
    // Hurtownie and Detal again, without the group of the other database.
    QCOMPARE(w.cmbGrupa->entryCount(), 2);
}

void TestKontrahenciOkna::listaWOknieGlownym()
{
    // Opens the file of the test database a second time, as the program's own connection. The
    // context is pointed at it next, because the main window and the list started from its menu
    // work on that one.
    QVERIFY(core::BaseConnect(m_env->databasePath(), QString(), false, false));
    m_kontekst->otwartaBaza = &core::BazaDb;
    auto *mdi = new main_window::mdiMenu;
    mdi->show();
    QApplication::setActiveWindow(mdi);
    // The menu commands follow the active window, so the main window has to be active before their
    // state can be checked.
    QVERIFY(QTest::qWaitForWindowActive(mdi));
    mdi->runCommand(QStringLiteral("mnuSloKontrah"));
    auto *w = qobject_cast<karSWKON *>(forms_common::FormFind(QStringLiteral("karSWKON")));
    QVERIFY(w);
    // The list sits inside a frame, and the MDI area knows the frame and not the list, hence the
    // way through FormFrame().
    mdi->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(forms_common::FormFrame(w)));
    QVERIFY(forms_common::FormIsMdiChild(w));
    QVERIFY(forms_common::FormFrame(w)->isMaximized());
    QCOMPARE(w->windowTitle(), QStringLiteral("Kontrahenci"));
    QTRY_VERIFY(mdi->menuCommand(QStringLiteral("mnuKarFiltr"))->isEnabled());
    QVERIFY(mdi->menuCommand(QStringLiteral("mnuKarZnajdz"))->isEnabled());
    QVERIFY(!mdi->menuCommand(QStringLiteral("mnuKarSumuj"))->isEnabled());
    // The same command again brings the same window.
    mdi->runCommand(QStringLiteral("mnuSloKontrah"));
    QCOMPARE(forms_common::FormFind(QStringLiteral("karSWKON")), w);

    // A saved filter shows in the status bar until F5.
    w->KarRefresh(true, QStringLiteral(" And ( swkon.symbol LIKE 'K*' )"), QString(), QStringLiteral("opis"),
                  QStringLiteral("Moje"));
    QCOMPARE(mdi->statusPanel(1)->text(), QStringLiteral("Filtr: Moje"));
    w->grid()->setFocus();
    QTest::keyClick(w->grid(), Qt::Key_F5);
    QCOMPARE(mdi->statusPanel(1)->text(), QString());

    // Printing the contractors opens the print dialog on the contractor
    // cards, for the current contractor (a user who may print).
    {
        // Another user for the length of the command alone; the braces end it, and the rest of the
        // test runs as the user set by init().
        fixture::Zalogowany drukujacy;
        drukujacy.poziom(QStringLiteral("E+W"));
        mdi->runCommand(QStringLiteral("mnuBazaDrukuj"));
    }
    reports::rapPrint *druk = reports::rapPrint::Otwarty();
    QVERIFY(druk);
    QCOMPARE(druk->windowTitle(), QStringLiteral("Wydruk - kontrahenci"));
    QCOMPARE(druk->zadanie().masSzab, QStringLiteral("WIKON"));
    // The first parameter carries the contractor's key, so the dialog prints the row that was
    // current when the command was given.
    QCOMPARE(druk->zadanie().par(1).toLongLong(), w->biezacyId());
    druk->close();
    QTRY_VERIFY(!reports::rapPrint::Otwarty());

    // Closing the list turns the list commands off.
    w->cmdZamknij->click();
    // Closing is completed in the event loop. The menu is checked after this wait, since it
    // follows the windows that are still loaded.
    QTRY_VERIFY(!forms_common::FormIsLoaded(QStringLiteral("karSWKON")));
    QVERIFY(!mdi->menuCommand(QStringLiteral("mnuKarFiltr"))->isEnabled());
    // The main window goes before the connection is closed, as the windows inside it work on that
    // connection.
    delete mdi;
    core::BaseDisconnect();
}

// "Z&amknij" on the list while its editor holds a contractor typed and
// not saved: the editor asks; "Anuluj" keeps the list and the editor as
// they were, "Nie" closes both and stores nothing.
void TestKontrahenciOkna::zamknijZEdytorem_data()
{
    // The button is carried as an int and cast back in the test, so its type need not be known to
    // the test data table.
    QTest::addColumn<int>("odpowiedz");
    QTest::addColumn<bool>("zostaje");
    QTest::newRow("Anuluj") << int(core::MessageBox::Cancel) << true;
    QTest::newRow("Nie") << int(core::MessageBox::No) << false;
}

void TestKontrahenciOkna::zamknijZEdytorem()
{
    QFETCH(int, odpowiedz);
    QFETCH(bool, zostaje);
    QVERIFY(core::BaseConnect(m_env->databasePath(), QString(), false, false));
    m_kontekst->otwartaBaza = &core::BazaDb;
    auto *mdi = new main_window::mdiMenu;
    // A failed check leaves the function at once. The guard still deletes the window and then
    // closes the connection, in that order, so a failure here does not spill over into the next
    // test.
    auto sprzatnij = qScopeGuard([mdi] {
        delete mdi;
        core::BaseDisconnect();
    });
    mdi->show();
    QApplication::setActiveWindow(mdi);
    QVERIFY(QTest::qWaitForWindowActive(mdi));
    mdi->runCommand(QStringLiteral("mnuSloKontrah"));
    // A guarded pointer, here and for the editor: both windows may be deleted while the test runs,
    // and it then turns to null instead of pointing at freed memory.
    QPointer<karSWKON> w = qobject_cast<karSWKON *>(forms_common::FormFind(QStringLiteral("karSWKON")));
    QVERIFY(w);
    w->cmdNowy->click();
    QPointer<dokSWKON> e = w->Edytor();
    QVERIFY(e && e->isVisible());
    QApplication::setActiveWindow(e);
    QVERIFY(QTest::qWaitForWindowActive(e));
    // Typing makes the contractor an unsaved change. With an untouched editor there would be
    // nothing to ask about.
    wpisz(e->txtSymbol, QStringLiteral("NOWY"));

    Rozmowy r;
    r.odpowiedzi << core::MessageBox::StandardButton(odpowiedz);
    w->cmdZamknij->click();
    // One question in all, and the editor's own: the list adds none of its own before closing.
    QCOMPARE(r.pytania, QStringList{forms_common::kPytanieZmiany});
    if (zostaje) {
        QVERIFY(forms_common::FormIsLoaded(QStringLiteral("karSWKON")));
        QVERIFY(w && forms_common::FormFrame(w)->isVisible());
        QCOMPARE(w->Edytor(), e.data());
        QVERIFY(e && e->isVisible());
        QCOMPARE(e->txtSymbol->text(), QStringLiteral("NOWY"));
    } else {
        // On "Nie" the list goes first and takes its editor along; both waits are needed because
        // the deletion happens in the event loop.
        QTRY_VERIFY(!forms_common::FormIsLoaded(QStringLiteral("karSWKON")));
        QTRY_VERIFY(!e);
    }
    // Holds for both answers, as neither one saves. The count is read through the test's
    // connection and so sees what is really stored in the file.
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM swkon WHERE Symbol = 'NOWY'")).toInt(), 0);
}

// The windows need a full application object, unlike the test of the bare rows, which runs without
// a GUI.
QTEST_MAIN(TestKontrahenciOkna)
#include "tst_kontrahenci_okna.moc"
