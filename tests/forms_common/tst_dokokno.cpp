// The editor base: the unsaved-changes question on every way out, a failed
// save keeping the window and its data, the save refused into another
// database, the read-only state, the calling list's refresh, the database
// switch and the modal kind. A small editor of one group name (swgko)
// stands in for the real ones.

#include "core/kontekst.h"
#include "core/rozmowa.h"
#include "fixtures/testenv.h"
#include "forms_common/editor/dokokno.h"
#include "forms_common/formservices.h"
#include "platform/db/database.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using forms_common::DokOkno;

namespace {

// Compared word for word in zapisDoInnejBazyOdrzucony. The noun "grupę" in it is the one Zapisz
// hands to BazaZapisu, so the two must change together.
const QString kInnaBaza =
    QStringLiteral("Otwarta jest inna baza danych niż ta, z której odczytano grupę. Dane nie zostały zapisane.");

// One group of swgko: its name in a box.
class dokTEST : public DokOkno {
    Q_OBJECT
public:
    explicit dokTEST(QWidget *parent = nullptr, Rodzaj rodzaj = Rodzaj::Okno)
        : DokOkno(QStringLiteral("dokTEST"), QStringLiteral("Grupa"), rodzaj, parent)
    {
        auto *l = new QVBoxLayout(this);
        txtNazwa = new QLineEdit(this);
        txtNazwa->setObjectName(QStringLiteral("txtNazwa"));
        cmdZapisz = new QPushButton(QStringLiteral("&Zapisz"), this);
        cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
        // Push buttons in a dialog are auto-default, so a plain Return typed in the box could
        // otherwise click one of them.
        for (QPushButton *b : {cmdZapisz, cmdAnuluj})
            b->setAutoDefault(false);
        l->addWidget(txtNazwa);
        l->addWidget(cmdZapisz);
        l->addWidget(cmdAnuluj);
        // Comes last because it takes the two finished buttons; the tests then reach Zapisz
        // through clicks and keys without any connection made here.
        DokLoad(cmdZapisz, cmdAnuluj);
    }

    // Loads the row with the given key from the open database and remembers both, so that a later
    // save can be tied to the place the data came from.
    void odczyt(qint64 klucz)
    {
        BazaOdczytuUstaw();
        m_klucz = klucz;
        setTag(forms_common::kTrybPopraw);
        txtNazwa->setText(db()->scalar(QStringLiteral("SELECT nazwa FROM swgko WHERE Indgko = ?"), {klucz}).toString());
        // Cleared after setText, so that filling the box does not count as an edit: Esc straight
        // after loading must close without a question.
        forms_common::FormDataChangedSet(this, false);
    }

    // Returns true only once the row is written. Both false paths leave the row, the changed flag
    // and the list untouched, which is what lets the window stay open with the typed text.
    bool Zapisz() override
    {
        ++zapisy;
        // Null when the open database is not the one odczyt recorded, or when none is open. The
        // key alone cannot tell, since the same Indgko may exist in another database. The message
        // to the user comes from this call, so nothing is shown here.
        platform::db::Database *d = BazaZapisu(QStringLiteral("grupę"));
        if (!d)
            return false;
        // Plays a save that refuses for its own reason and shows its own message, which is why a
        // refused close shows two boxes: the question, then this one.
        if (odmowa) {
            rozmowa().komunikat(core::MessageBox::Information, QStringLiteral("Pelikor"), QStringLiteral("Odmowa."));
            return false;
        }
        d->execute(QStringLiteral("UPDATE swgko SET nazwa = ? WHERE Indgko = ?"), {txtNazwa->text(), m_klucz});
        if (zostan)
            ZostanPoZapisie();
        // Follows the UPDATE, so a list that rereads the row on this call would find the new name.
        // The tag set in odczyt travels as the mode.
        KarParentOdswiez(tag(), m_klucz);
        forms_common::FormDataChangedSet(this, false);
        return true;
    }

    using DokOkno::setPytanieZamkniecia;

    QLineEdit *txtNazwa = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdAnuluj = nullptr;
    // Counts calls of Zapisz, refused ones included, so zero proves that no route reached the save
    // at all.
    int zapisy = 0;
    int ukrycia = 0;
    bool odmowa = false;
    bool zostan = false;

protected:
    void Ukryte() override { ++ukrycia; }

private:
    qint64 m_klucz = 0;
};

// The list that opened the editor.
class Lista : public QWidget, public forms_common::WndKarRefreshRow {
public:
    QStringList raporty;
    void KarRefreshRow(const QString &mode, const QVariant &key) override
    {
        // One entry per report, mode then key: an edit of key 7 is recorded as "Popraw 7".
        raporty << mode + QLatin1Char(' ') + key.toString();
    }
};

// Answers the message boxes from a queue (Cancel when it is empty) and
// records them.
struct Okna {
    QList<core::MessageBox::StandardButton> odpowiedzi;
    QStringList teksty;
    QList<core::MessageBox::StandardButton> domyslne;
    Okna()
    {
        // The presenter captures this object, so the destructor has to take it out again before
        // the object is gone.
        core::KomunikatPresenterSet([this](core::MessageBox::Icon, const QString &, const QString &text,
                                           core::MessageBox::StandardButtons, core::MessageBox::StandardButton def) {
            teksty << text;
            domyslne << def;
            return odpowiedzi.isEmpty() ? core::MessageBox::Cancel : odpowiedzi.takeFirst();
        });
    }
    ~Okna() { core::KomunikatPresenterSet({}); }
};

// Real key events rather than setText, so the box sees an edit made by the user. Selecting
// everything first makes the new text replace the old one instead of extending it.
void wpisz(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

// A fresh database with one group, an installed context and the editor
// showing the group, opened by the list.
struct Srodowisko {
    // Member order matters: the context takes the database from env, and the scope takes the
    // context. Destruction runs in reverse, so the database goes last.
    TestEnv env;
    core::KontekstStaly kontekst{env.isOpen() ? &env.db() : nullptr};
    core::KontekstZakres zakres{kontekst};
    Lista lista;
    Okna okna;
    qint64 klucz = 0;
    Srodowisko()
    {
        env.db().execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Hurt')"));
        klucz = env.db().lastInsertId();
    }
    // Runs before the members are destroyed, while the list that KarParent points to still exists.
    // An editor left loaded would also be found by name in the next test. Nothing is deleted when
    // the test has already unloaded it.
    ~Srodowisko()
    {
        if (dokTEST *w = DokOkno::Zaladowany<dokTEST>(QStringLiteral("dokTEST")))
            delete w;
    }
    // The list is attached and the row read before the window is shown. Activating the window lets
    // setFocus in wpisz take effect. A second call while the editor is loaded gets the same window
    // and rereads the row into it.
    dokTEST *otworz()
    {
        dokTEST *w = DokOkno::Otworz<dokTEST>(QStringLiteral("dokTEST"), nullptr);
        w->KarParent = &lista;
        w->odczyt(klucz);
        w->Pokaz();
        QApplication::setActiveWindow(w);
        return w;
    }
    // Reads the stored row, not the box, so it tells what was really saved.
    QString nazwa() { return env.db().scalar(QStringLiteral("SELECT nazwa FROM swgko WHERE Indgko = ?"), {klucz}).toString(); }
};

enum Droga { PrzyciskAnuluj, KlawiszEsc, ZamkniecieOkna };

} // namespace

class TstDokOkno : public QObject {
    Q_OBJECT
private slots:
    void pytanieZamkniecia_data();
    void pytanieZamkniecia();
    void bezZmianITylkoOdczyt();
    void zapisZamykaIOdswiezaListe();
    void zapisDoInnejBazyOdrzucony();
    void zmianaBazyPorzucaDane();
    void dialogKonczySieWynikiem();
};

// The first three columns are the input: the way out, the answer to the question, and whether
// Zapisz refuses. The last two are the expected result: the window stays on Cancel or on a refused
// Yes, and the row is written only on an accepted Yes.
void TstDokOkno::pytanieZamkniecia_data()
{
    QTest::addColumn<int>("droga");
    QTest::addColumn<int>("odpowiedz");
    QTest::addColumn<bool>("odmowa");
    QTest::addColumn<bool>("zostaje");
    QTest::addColumn<bool>("zapisane");
    using B = core::MessageBox;
    QTest::newRow("Anuluj, Anuluj") << int(PrzyciskAnuluj) << int(B::Cancel) << false << true << false;
    QTest::newRow("Anuluj, Nie") << int(PrzyciskAnuluj) << int(B::No) << false << false << false;
    QTest::newRow("Anuluj, Tak") << int(PrzyciskAnuluj) << int(B::Yes) << false << false << true;
    QTest::newRow("Anuluj, Tak, odmowa") << int(PrzyciskAnuluj) << int(B::Yes) << true << true << false;
    QTest::newRow("Esc, Anuluj") << int(KlawiszEsc) << int(B::Cancel) << false << true << false;
    QTest::newRow("Esc, Tak") << int(KlawiszEsc) << int(B::Yes) << false << false << true;
    QTest::newRow("Esc, Tak, odmowa") << int(KlawiszEsc) << int(B::Yes) << true << true << false;
    QTest::newRow("zamknięcie, Nie") << int(ZamkniecieOkna) << int(B::No) << false << false << false;
    QTest::newRow("zamknięcie, Tak, odmowa") << int(ZamkniecieOkna) << int(B::Yes) << true << true << false;
    QTest::newRow("zamknięcie, Tak") << int(ZamkniecieOkna) << int(B::Yes) << false << false << true;
}

void TstDokOkno::pytanieZamkniecia()
{
    QFETCH(int, droga);
    QFETCH(int, odpowiedz);
    QFETCH(bool, odmowa);
    QFETCH(bool, zostaje);
    QFETCH(bool, zapisane);
    Srodowisko s;
    QVERIFY(s.env.isValid());
    // A guarded pointer, because closing by the close box destroys the editor and the checks below
    // must be able to see that.
    QPointer<dokTEST> w = s.otworz();
    wpisz(w->txtNazwa, QStringLiteral("Detal"));
    w->odmowa = odmowa;
    // The second answer is for the refusal's message; rows without a refusal leave it in the
    // queue.
    s.okna.odpowiedzi = {core::MessageBox::StandardButton(odpowiedz), core::MessageBox::Ok};

    if (droga == PrzyciskAnuluj)
        QTest::mouseClick(w->cmdAnuluj, Qt::LeftButton);
    else if (droga == KlawiszEsc)
        QTest::keyClick(w->txtNazwa, Qt::Key_Escape);
    else
        w->close();
    // deleteLater only takes effect when its event is delivered, and no event loop runs here, so
    // the deletion is forced before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // value(0) gives an empty string when no box was shown, so a missing question fails the
    // comparison instead of reading past the list.
    QCOMPARE(s.okna.teksty.value(0), forms_common::kPytanieZmiany);
    QCOMPARE(s.okna.domyslne.value(0), core::MessageBox::Yes);
    QCOMPARE(s.nazwa(), zapisane ? QStringLiteral("Detal") : QStringLiteral("Hurt"));
    QCOMPARE(s.lista.raporty.size(), zapisane ? 1 : 0);
    if (zostaje) {
        // The window and everything typed stay, after the refusal's message.
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->txtNazwa->text(), QStringLiteral("Detal"));
        QVERIFY(w->DaneZmienione());
        QCOMPARE(s.okna.teksty.size(), odmowa ? 2 : 1);
        return;
    }
    if (droga == ZamkniecieOkna) {
        QVERIFY(w.isNull());   // the close box unloads the editor
        return;
    }
    // Anuluj and Esc only hide the editor: it stays loaded for the next opening, and Ukryte has
    // been called exactly once.
    QVERIFY(w && !w->isVisible());
    QCOMPARE(w->ukrycia, 1);
}

void TstDokOkno::bezZmianITylkoOdczyt()
{
    Srodowisko s;
    QVERIFY(s.env.isValid());
    dokTEST *w = s.otworz();
    QTest::keyClick(w->txtNazwa, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QVERIFY(s.okna.teksty.isEmpty());
    // Without this the next otworz would reuse the hidden editor instead of building one under the
    // view-only context.
    delete w;

    // A user who may only view: no save by button or Ctrl+Enter, no question.
    s.kontekst.widokTylko = true;
    w = s.otworz();
    QVERIFY(w->tylkoOdczyt());
    QVERIFY(!w->cmdZapisz->isEnabled());
    wpisz(w->txtNazwa, QStringLiteral("Podglad"));
    QTest::keyClick(w->txtNazwa, Qt::Key_Return, Qt::ControlModifier);
    // Called directly because a disabled button ignores clicks; the handler itself has to refuse
    // as well.
    w->cmdZapisz_Click();
    QCOMPARE(w->zapisy, 0);
    QTest::keyClick(w->txtNazwa, Qt::Key_Escape);
    QVERIFY(s.okna.teksty.isEmpty());
    QVERIFY(!w->isVisible());
    QCOMPARE(s.nazwa(), QStringLiteral("Hurt"));
}

void TstDokOkno::zapisZamykaIOdswiezaListe()
{
    Srodowisko s;
    QVERIFY(s.env.isValid());
    dokTEST *w = s.otworz();
    QCOMPARE(w->property("tag").toString(), forms_common::kTrybPopraw);
    // Opening by name reuses the loaded editor.
    QCOMPARE(DokOkno::Otworz<dokTEST>(QStringLiteral("dokTEST"), nullptr), w);

    // A save that asks to stay keeps the window for that one save.
    w->zostan = true;
    wpisz(w->txtNazwa, QStringLiteral("Detal"));
    QTest::keyClick(w->txtNazwa, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(s.nazwa(), QStringLiteral("Detal"));
    QVERIFY(w->isVisible());
    w->zostan = false;
    wpisz(w->txtNazwa, QStringLiteral("Detal 2"));
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QCOMPARE(s.nazwa(), QStringLiteral("Detal 2"));
    const QString raport = QStringLiteral("Popraw ") + QString::number(s.klucz);
    // Two equal reports: the save that kept the window open informs the list just like the one
    // that closed it.
    QCOMPARE(s.lista.raporty, (QStringList{raport, raport}));
    QVERIFY(s.okna.teksty.isEmpty());
}

void TstDokOkno::zapisDoInnejBazyOdrzucony()
{
    Srodowisko s;
    QVERIFY(s.env.isValid());
    platform::db::Database inna;
    inna.open(s.env.createDatabase(QStringLiteral("Inna.mdb")));
    // The foreign row gets the same key on purpose: an UPDATE by key alone would find it and
    // overwrite "Obca".
    inna.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (?, 'Obca')"), {s.klucz});
    dokTEST *w = s.otworz();
    QCOMPARE(w->bazaOdczytu(), s.env.db().path());
    wpisz(w->txtNazwa, QStringLiteral("Detal"));

    // Another database is open now: the same key names another row there.
    s.kontekst.otwartaBaza = &inna;
    s.okna.odpowiedzi = {core::MessageBox::Ok};
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(s.okna.teksty, QStringList{kInnaBaza});
    QVERIFY(w->isVisible());
    QCOMPARE(w->txtNazwa->text(), QStringLiteral("Detal"));
    QCOMPARE(inna.scalar(QStringLiteral("SELECT nazwa FROM swgko")).toString(), QStringLiteral("Obca"));
    QCOMPARE(s.nazwa(), QStringLiteral("Hurt"));
    // No database at all: refused the same way.
    s.kontekst.otwartaBaza = nullptr;
    s.okna.odpowiedzi = {core::MessageBox::Ok};
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    // The texts add up over the test, so this is the earlier refusal plus one new message.
    QCOMPARE(s.okna.teksty.size(), 2);
    QCOMPARE(s.nazwa(), QStringLiteral("Hurt"));
    // Back on the database it came from, the save goes through.
    s.kontekst.otwartaBaza = &s.env.db();
    // The window was never reloaded, so this saves the "Detal" typed before both refusals. No
    // answer is queued because no box is expected.
    QTest::mouseClick(w->cmdZapisz, Qt::LeftButton);
    QCOMPARE(s.nazwa(), QStringLiteral("Detal"));
    QVERIFY(s.lista.raporty.size() == 1);
}

void TstDokOkno::zmianaBazyPorzucaDane()
{
    Srodowisko s;
    QVERIFY(s.env.isValid());
    QPointer<dokTEST> w = s.otworz();
    wpisz(w->txtNazwa, QStringLiteral("Detal"));
    w->hide();   // a hidden editor goes too
    // Unsaved text is dropped without a question, since the row it belongs to is in the database
    // being left.
    w->BaseChange();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.isNull());
    QVERIFY(s.okna.teksty.isEmpty());
    QCOMPARE(s.nazwa(), QStringLiteral("Hurt"));
    QVERIFY(!DokOkno::Zaladowany<dokTEST>(QStringLiteral("dokTEST")));
}

void TstDokOkno::dialogKonczySieWynikiem()
{
    Srodowisko s;
    QVERIFY(s.env.isValid());
    {
        // Lives on the stack and is shown with show(), since exec() would block the test. No list
        // is attached, so the save must also work without one.
        dokTEST d(nullptr, DokOkno::Rodzaj::Dialog);
        QVERIFY(d.isModal());
        d.odczyt(s.klucz);
        d.show();
        wpisz(d.txtNazwa, QStringLiteral("Detal"));
        QTest::mouseClick(d.cmdZapisz, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        QCOMPARE(s.nazwa(), QStringLiteral("Detal"));
    }
    {
        // Without the question: Esc and the close box drop the changes.
        dokTEST d(nullptr, DokOkno::Rodzaj::Dialog);
        d.setPytanieZamkniecia(false);
        d.odczyt(s.klucz);
        d.show();
        wpisz(d.txtNazwa, QStringLiteral("Porzucone"));
        QTest::keyClick(d.txtNazwa, Qt::Key_Escape);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.isVisible());
        d.show();
        d.close();
        QVERIFY(!d.isVisible());
        // A question would have been recorded here, and the empty queue would have answered it
        // with Cancel.
        QVERIFY(s.okna.teksty.isEmpty());
        QCOMPARE(s.nazwa(), QStringLiteral("Detal"));
    }
}

QTEST_MAIN(TstDokOkno)
#include "tst_dokokno.moc"
