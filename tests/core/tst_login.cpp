// Logging in: the administrator repair, silent acceptance, the login list
// and the password prompt with the change of one's own password, and the
// logged-in user.

#include "core/baza.h"
#include "platform/db/maintenance.h"
#include "platform/controls/wolcombo.h"
#include "core/forms/bazalista.h"
#include "core/forms/dlgBazaHaslo.h"
#include "core/forms/dlgUserHaslo.h"
#include "core/forms/dlgUserLista.h"
#include "core/haslo.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/coretest.h"
#include "core/rozmowatest.h"
#include "fixtures/pamiec.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include "platform/controls/wollist.h"
#include <QPushButton>
#include <QtTest>

using namespace core;
using platform::db::Database;

namespace {

// Offered by the login list, in its order: AD, JK, HS. NI is inactive, BR
// has no level for this program, ZP only one for another program.
void seedUsers(Database &db)
{
    const auto user = [&](const char *id, const char *surname, const char *name, bool admin, bool active,
                          const QVariant &haslo) {
        db.execute("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny, haslo) VALUES (?, ?, ?, ?, ?, ?)",
                   {id, surname, name, admin, active, haslo});
    };
    user("AD", "Administrator", "Programu", true, true, QVariant());
    user("JK", "Kowalski", "Jan", false, true, QVariant());
    user("HS", "Nowak", "Halina", true, true, HasloDoZapisu("Tajne1"));
    user("NI", "Inny", "Nieaktywny", true, false, QVariant());
    user("BR", "Brak", "Poziomu", false, true, QVariant());
    user("ZP", "Zet", "Piotr", false, true, QVariant());
    db.execute("INSERT INTO dbupr (Indprg, Indoso, Poziom) VALUES ('PE', 'JK', 'P+W'), ('WJ', 'ZP', 'E+W'), "
               "('WJ', 'JK', 'E+W')");
}

QString storedPassword(Database &db, const QString &id)
{
    return HasloOdczyt(db.scalar("SELECT haslo FROM dboso WHERE Indoso = ?", {id}));
}

} // namespace

class TstLogin : public QObject {
    Q_OBJECT
private slots:
    void administratorRepair_data();
    void administratorRepair();
    void silentLogin_data();
    void silentLogin();
    void closeWindows();
    void loginThroughTheDialogs();
    void loginByKeyboard_data();
    void loginByKeyboard();
    void prompt_data();
    void prompt();
    void changeOwnPassword();
    void typedPasswordsLeaveNoCopy();
    void openedDatabasePasswordLeavesNoCopy();
    void baseSetUser_data();
    void baseSetUser();
};

// seed: the users before the login; typed: the new administrator passwords
// typed, one per dialog ("-" for Cancel).
void TstLogin::administratorRepair_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<QString>("password");   // AD's afterwards; "-" when there is no AD
    QTest::newRow("no users") << "" << QStringList{"Adm1n"} << true << 0 << "Adm1n";
    QTest::newRow("no users, cancelled: nobody logged in") << "" << QStringList{"-"} << false << 0 << "-";
    QTest::newRow("empty and Polish passwords refused")
        << "" << QStringList{"", "Żółw", "Adm1n"} << true << 2 << "Adm1n";
    QTest::newRow("inactive AD keeps its password") << "AD off, password" << QStringList{} << true << 0 << "Stare9";
    QTest::newRow("inactive AD without a password") << "AD off" << QStringList{"Nowe1"} << true << 0 << "Nowe1";
    QTest::newRow("only an inactive administrator") << "XY off" << QStringList{"Adm1n"} << true << 0 << "Adm1n";
    QTest::newRow("an active administrator: no repair") << "XY on" << QStringList{} << true << 0 << "-";
}

void TstLogin::administratorRepair()
{
    QFETCH(QString, seed);
    QFETCH(QStringList, typed);
    QFETCH(bool, result);
    QFETCH(int, warnings);
    QFETCH(QString, password);
    TestEnv env;
    Database &db = env.db();
    if (seed.startsWith("AD"))
        db.execute("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny, haslo) VALUES ('AD', 'Adm', 'X', 0, 0, ?)",
                   {seed.contains("password") ? HasloDoZapisu("Stare9") : QVariant()});
    else if (seed.startsWith("XY"))
        db.execute("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny) VALUES ('XY', 'Iks', 'Y', 1, ?)",
                   {seed.endsWith("on")});

    ErrorCapture errors;
    RozmowaTest ask;
    for (const QString &t : typed)
        ask.nowe.push_back(t == "-" ? std::nullopt : std::optional<QString>(t));
    ask.wybory = {QStringLiteral("AD")};
    QString id;
    QCOMPARE(BaseLogin(db, id, false, ask), result);
    QCOMPARE(ask.podpisy, QStringList(typed.size(), "Hasło: Administrator Programu"));
    int shownWarnings = 0;
    for (const Pokazany &p : ask.shown)
        shownWarnings += p.icon == core::MessageBox::Warning;
    QCOMPARE(shownWarnings, warnings);
    QCOMPARE(id, result ? QStringLiteral("AD") : QString());
    QCOMPARE(ask.logowania.size(), result ? 1 : 0);
    const auto ad = db.snapshot("SELECT Admin, Aktywny, haslo FROM dboso WHERE Indoso = 'AD'");
    if (password == "-") {
        QVERIFY(ad.isEmpty());
    } else {
        QCOMPARE(ad.integer("Admin"), 1);
        QCOMPARE(ad.integer("Aktywny"), 1);
        QCOMPARE(HasloOdczyt(ad.value("haslo")).tekst(), password);
    }
    QVERIFY(errors.shown.empty());
}

// setting: "Bez okna logowania" in the program's key ("" missing).
void TstLogin::silentLogin_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("defaultId");
    QTest::addColumn<bool>("silent");
    QTest::newRow("on: user with a level, no password") << "1" << "JK" << true;
    QTest::newRow("on: administrator without a password") << "1" << "AD" << false;
    QTest::newRow("on: administrator with a password") << "1" << "HS" << false;
    QTest::newRow("on: inactive") << "1" << "NI" << false;
    QTest::newRow("on: no level for this program") << "1" << "BR" << false;
    QTest::newRow("on: level for another program only") << "1" << "ZP" << false;
    QTest::newRow("on: empty") << "1" << "" << false;
    QTest::newRow("on: unknown") << "1" << "XX" << false;
    QTest::newRow("missing: user without a password") << "" << "JK" << false;
    QTest::newRow("missing: administrator without a password") << "" << "AD" << false;
    QTest::newRow("off") << "0" << "JK" << false;
    QTest::newRow("another text") << "tak" << "JK" << false;
}

void TstLogin::silentLogin()
{
    QFETCH(QString, setting);
    QFETCH(QString, defaultId);
    QFETCH(bool, silent);
    TestEnv env;
    seedUsers(env.db());
    if (!setting.isEmpty())
        RegWrite(ProgramKluczBiezacy(), kBezOknaLogowania, setting);
    RozmowaTest ask;
    ask.wybory = {QStringLiteral("JK")};
    QString id = defaultId;
    QVERIFY(BaseLogin(env.db(), id, false, ask));
    QCOMPARE(ask.logowania, silent ? QStringList{} : QStringList{defaultId});
    QCOMPARE(id, silent ? defaultId : QStringLiteral("JK"));
}

void TstLogin::closeWindows()
{
    TestEnv env;
    seedUsers(env.db());
    OknoTest okno;
    RozmowaTest ask;
    ask.wybory = {QStringLiteral("JK"), std::nullopt, QStringLiteral("JK")};
    QString id = "HS";
    okno.zamknij = false;   // a window refuses to close
    QVERIFY(!BaseLogin(env.db(), id, true, ask));
    QCOMPARE(id, QStringLiteral("HS"));
    QVERIFY(!BaseLogin(env.db(), id, true, ask));   // cancelled: nothing is closed
    QCOMPARE(okno.zamkniecia, 1);
    okno.zamknij = true;
    QVERIFY(BaseLogin(env.db(), id, true, ask));
    QCOMPARE(okno.zamkniecia, 2);
    QCOMPARE(id, QStringLiteral("JK"));
}

// The real login list and prompt: the list, a wrong password, the right one.
// The typed password then admits nobody else without a prompt.
void TstLogin::loginThroughTheDialogs()
{
    TestEnv env;
    seedUsers(env.db());
    Komunikaty shown;
    QStringList rows;
    QString caption;
    QString promptName;
    int chosenAtStart = -1;
    bool currentAtStart = true;
    bool emptyOk = false;
    NaModalnym<dlgUserLista> lista([&](dlgUserLista *list) {
        caption = list->windowTitle();
        for (int i = 0; i < list->lstUzyt->count(); ++i)
            rows << list->lstUzyt->item(i)->text();
        // No user preselected (JK2 is unknown): no row is chosen, nor looks chosen.
        chosenAtStart = int(list->lstUzyt->selectedItems().size());
        currentAtStart = list->lstUzyt->currentItem() != nullptr;
        QTest::mouseClick(list->cmdOK, Qt::LeftButton);   // no user chosen: nothing happens
        emptyOk = list->isVisible();
        NaModalnym<dlgUserHaslo> prompt([&](dlgUserHaslo *p) {
            promptName = p->txtNazwisko->text();
            QTest::keyClicks(p->txtHaslo, "tajne1");
            QTest::keyClick(p->txtHaslo, Qt::Key_Return);
            QVERIFY(p->isVisible());
            QTest::keyClicks(p->txtHaslo, "Tajne1");
            QTest::keyClick(p->txtHaslo, Qt::Key_Return);
        });
        QWidget *rowsView = list->lstUzyt->viewport();
        QTest::mouseClick(rowsView, Qt::LeftButton, {}, list->lstUzyt->visualItemRect(list->lstUzyt->item(2)).center());
        QTest::mouseClick(list->cmdOK, Qt::LeftButton);
    });
    QString id = "JK2";
    QVERIFY(BaseLogin(env.db(), id, false));
    QVERIFY(lista.zrobione());
    QCOMPARE(caption, QStringLiteral("Logowanie do: Firma"));
    QCOMPARE(rows, (QStringList{"AD\tAdministrator Programu", "JK\tKowalski Jan", "HS\tNowak Halina"}));
    QCOMPARE(chosenAtStart, 0);
    QVERIFY(!currentAtStart);
    QVERIFY(emptyOk);
    QCOMPARE(promptName, QStringLiteral("Nowak Halina"));
    QCOMPARE(shown.texts(), QStringList{"Błędne hasło, brak dostępu."});
    QCOMPARE(shown.shown[0].title, QStringLiteral("Pelikor"));
    QCOMPARE(id, QStringLiteral("HS"));

    // Another user with the same password still gets the list.
    env.db().execute("UPDATE dboso SET haslo = ? WHERE Indoso = 'JK'", {HasloDoZapisu("Tajne1")});
    RozmowaTest ask;
    id = "JK";
    QVERIFY(!BaseLogin(env.db(), id, false, ask));
    QCOMPARE(ask.logowania, QStringList{"JK"});
}

// users: the users offered ("AD" alone or the three of seedUsers);
// preselected: the default user; keys: pressed in the list, then the
// prompt's key; chosen: the row selected when the keys were pressed; prompts:
// how often the password prompt opened; loggedIn: "" when nobody did (the
// list is then left with Esc).
void TstLogin::loginByKeyboard_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("preselected");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("promptKey");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("prompts");
    QTest::addColumn<QString>("loggedIn");
    const int down = Qt::Key_Down, up = Qt::Key_Up, enter = Qt::Key_Return, esc = Qt::Key_Escape;
    QTest::newRow("one user: Down, Enter") << true << "" << QList<int>{down, enter} << enter << "AD" << 1 << "AD";
    QTest::newRow("one user: Up, Enter") << true << "" << QList<int>{up, enter} << enter << "AD" << 1 << "AD";
    QTest::newRow("keypad Enter") << true << "" << QList<int>{down, int(Qt::Key_Enter)} << enter << "AD" << 1 << "AD";
    QTest::newRow("Down twice") << false << "" << QList<int>{down, down, enter} << enter << "JK" << 1 << "JK";
    QTest::newRow("Down twice, Up") << false << "" << QList<int>{down, down, up, enter} << enter << "AD" << 1 << "AD";
    QTest::newRow("Enter alone chooses nobody") << false << "" << QList<int>{enter} << enter << "" << 0 << "";
    QTest::newRow("preselected: Enter") << false << "JK" << QList<int>{enter} << enter << "JK" << 1 << "JK";
    QTest::newRow("prompt cancelled: asked once") << false << "" << QList<int>{down, enter} << esc << "AD" << 1 << "";
}

void TstLogin::loginByKeyboard()
{
    QFETCH(bool, single);
    QFETCH(QString, preselected);
    QFETCH(QList<int>, keys);
    QFETCH(int, promptKey);
    QFETCH(QString, chosen);
    QFETCH(int, prompts);
    QFETCH(QString, loggedIn);
    TestEnv env;
    if (single)
        env.db().execute("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny) VALUES ('AD', 'Administrator', "
                         "'Programu', 1, 1)");
    else
        seedUsers(env.db());
    Komunikaty shown;
    QString selected = "-";
    bool focused = false;
    NaModalnym<dlgUserHaslo> prompt(
        [&](dlgUserHaslo *p) { QTest::keyClick(p->focusWidget(), Qt::Key(promptKey)); }, Otwarcia::Kazde);
    NaModalnym<dlgUserLista> lista([&](dlgUserLista *list) {
        focused = list->focusWidget() == list->lstUzyt;
        for (const int key : keys) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                const auto items = list->lstUzyt->selectedItems();
                selected = items.isEmpty() ? QString() : items.first()->text().section(u'\t', 0, 0);
            }
            QTest::keyClick(list->focusWidget(), Qt::Key(key),
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        }
        if (list->isVisible())
            QTest::keyClick(list->focusWidget(), Qt::Key_Escape);
    });
    const std::optional<QString> id = RozmowaOkna().logowanie(env.db(), preselected);
    QVERIFY(lista.zrobione());
    QVERIFY(focused);
    QCOMPARE(selected, chosen);
    QCOMPARE(prompt.ile(), prompts);
    QCOMPARE(id.value_or(QString()), loggedIn);
    QCOMPARE(shown.texts(), QStringList());
}

// user, typed text → accepted by OK.
void TstLogin::prompt_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << "HS" << "Tajne1" << true;
    QTest::newRow("other case") << "HS" << "tajne1" << false;
    QTest::newRow("beginning") << "HS" << "Tajne" << false;
    QTest::newRow("longer") << "HS" << "Tajne12" << false;
    QTest::newRow("empty") << "HS" << "" << false;
    QTest::newRow("no password: anything") << "JK" << "cokolwiek" << true;
    QTest::newRow("inactive: nothing") << "NI" << "" << false;
}

void TstLogin::prompt()
{
    QFETCH(QString, user);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    TestEnv env;
    seedUsers(env.db());
    ErrorCapture errors;
    Komunikaty shown;
    dlgUserHaslo dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Podaj hasło"));
    dlg.BazaHasla(&env.db());
    dlg.setIndoso(user);
    dlg.show();
    QTest::keyClicks(dlg.txtHaslo, typed);
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    QCOMPARE(dlg.tag, accepted ? QStringLiteral("Ok") : QString());
    QCOMPARE(dlg.isVisible(), !accepted);
    QCOMPARE(shown.texts(), accepted ? QStringList{} : QStringList{"Błędne hasło, brak dostępu."});
    QVERIFY(dlg.txtHaslo->text().isEmpty());
    // A user who may not log in is reported when the prompt reads the user.
    QCOMPARE(errors.procedures(), user == "NI" ? QStringList{"Podaj hasło:Odczyt"} : QStringList{});
}

void TstLogin::changeOwnPassword()
{
    TestEnv env;
    seedUsers(env.db());
    Komunikaty shown;
    dlgUserHaslo dlg;
    dlg.BazaHasla(&env.db());
    dlg.setIndoso("HS");
    dlg.show();

    // The current password must be given first.
    QTest::keyClicks(dlg.txtHaslo, "zle");
    QTest::mouseClick(dlg.cmdZmien, Qt::LeftButton);
    QCOMPARE(shown.texts(), QStringList{"Aby zmienić hasło należy podać aktualnie obowiązujące hasło."});
    QCOMPARE(shown.shown[0].title, QStringLiteral("Błędne hasło"));
    QVERIFY(dlg.txtHaslo->text().isEmpty());

    // Typed the same twice: stored and put into the prompt, which OK then accepts.
    const auto change = [&](const QString &current, const QString &next) {
        dlg.txtHaslo->setText(current);
        QString caption;
        NaModalnym<dlgBazaHaslo> haslo([&](dlgBazaHaslo *d) {
            caption = d->windowTitle();
            // QTest types only ASCII; Polish letters go in as typed text.
            for (QLineEdit *box : {d->txtOpis, d->txtHaslo})
                box->insert(next);
            QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        });
        QTest::mouseClick(dlg.cmdZmien, Qt::LeftButton);
        return caption;
    };
    QCOMPARE(change("Tajne1", "Nowe2"), QStringLiteral("Hasło: Nowak Halina"));
    QCOMPARE(dlg.tag, QStringLiteral("Zmien"));
    QCOMPARE(storedPassword(env.db(), "HS"), QStringLiteral("Nowe2"));
    QCOMPARE(dlg.txtHaslo->text(), QStringLiteral("Nowe2"));

    // A password the stored form cannot keep is refused; nothing changes.
    change("Nowe2", "Żółw1");
    QCOMPARE(shown.shown.back().title, QStringLiteral("Hasło"));
    QCOMPARE(storedPassword(env.db(), "HS"), QStringLiteral("Nowe2"));

    // Empty twice removes the password.
    change("Nowe2", "");
    QVERIFY(env.db().scalar("SELECT haslo FROM dboso WHERE Indoso = 'HS'").isNull());
    QVERIFY(dlg.isVisible());
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    QCOMPARE(dlg.tag, QStringLiteral("Ok"));
}

namespace {

// A password of the characters the stored form keeps, new for each test.
QString losoweHaslo(QChar pierwszy)
{
    return QString(pierwszy) + QString::number(QRandomGenerator::global()->generate64(), 36).left(12);
}

QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// The program's own password dialog for a new password.
class RozmowaZOknemHasla : public RozmowaTest {
public:
    std::optional<HasloBazy> noweHaslo(const QString &caption) override { return core::Rozmowa::noweHaslo(caption); }
    HasloBazy hasloBazy(const QString &opis) override { return core::Rozmowa::hasloBazy(opis); }
};

} // namespace

// After a failed login the password typed and the user's stored one, and
// after the new administrator's dialog the password typed there, are
// nowhere in the process's memory as the boxes hold them (UTF-16): the
// boxes are emptied and wiped, the stored password is held masked.
void TstLogin::typedPasswordsLeaveNoCopy()
{
    TestEnv env;
    seedUsers(env.db());
    QString zapisane = losoweHaslo(u'S');
    QString wpisane = losoweHaslo(u'W');
    const QByteArray igly[] = {utf16(zapisane), utf16(wpisane)};
    env.db().execute("UPDATE dboso SET haslo = ? WHERE Indoso = 'HS'", {HasloDoZapisu(zapisane)});
    std::fill(zapisane.begin(), zapisane.end(), QChar(u'#'));
    Komunikaty shown;
    {
        dlgUserHaslo dlg;
        dlg.BazaHasla(&env.db());
        dlg.setIndoso("HS");
        dlg.show();
        QTest::keyClicks(dlg.txtHaslo, wpisane);
        std::fill(wpisane.begin(), wpisane.end(), QChar(u'#'));
        QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
        QCOMPARE(shown.texts(), QStringList{"Błędne hasło, brak dostępu."});
        // The prompt still open for another try.
        QVERIFY(dlg.isVisible());
        for (const QByteArray &igla : igly)
            QCOMPARE(fixture::copiesInMemory(igla), 0);
    }

    // No active administrator: the program makes one and asks for its
    // password in its own dialog.
    env.db().execute("UPDATE dboso SET Admin = 0");
    QString administratora = losoweHaslo(u'A');
    const QByteArray igla = utf16(administratora);
    RozmowaZOknemHasla ask;
    ask.wybory = {QStringLiteral("AD")};
    NaModalnym<dlgBazaHaslo> okno([&](dlgBazaHaslo *d) {
        QTest::keyClicks(d->txtOpis, administratora);
        QTest::keyClicks(d->txtHaslo, administratora);
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    QString id;
    QVERIFY(BaseLogin(env.db(), id, false, ask));
    QVERIFY(okno.zrobione());
    // Compared in place: a copy kept by the test would be found below.
    QVERIFY(HasloOdczyt(env.db().scalar("SELECT haslo FROM dboso WHERE Indoso = 'AD'")).tekst() == administratora);
    std::fill(administratora.begin(), administratora.end(), QChar(u'#'));
    QCOMPARE(fixture::copiesInMemory(igla), 0);
}

// "Otwórz" on a protected database: the password typed into the program's
// dialog, a wrong one first, is nowhere in memory as text once the database
// is open (it is held masked).
void TstLogin::openedDatabasePasswordLeavesNoCopy()
{
    TestEnv env;
    seedUsers(env.db());
    env.close();
    QString zle = losoweHaslo(u'Z');
    QString dobre = losoweHaslo(u'D');
    const QByteArray igly[] = {utf16(zle), utf16(dobre)};
    platform::db::changePassword(env.databasePath(), QString(), dobre);
    RozmowaZOknemHasla ask;
    ask.plik = env.databasePath();
    ask.wybory = {QStringLiteral("JK")};
    ask.odpowiedzi = {false};   // not added to the handy list
    int otwarcia = 0;
    platform::controls::WolCombo baza;
    {
        NaModalnym<dlgBazaHaslo> okno(
            [&](dlgBazaHaslo *d) {
                QTest::keyClicks(d->txtHaslo, otwarcia++ == 0 ? zle : dobre);
                QTest::mouseClick(d->cmdOK, Qt::LeftButton);
            },
            Otwarcia::Kazde);
        QVERIFY(BaseOpen(baza, ask));
    }
    QCOMPARE(otwarcia, 2);
    QVERIFY(BazaPolaczona);
    QVERIFY(!BazaLista.empty() && !BazaLista.back().Haslo.isEmpty());
    std::fill(zle.begin(), zle.end(), QChar(u'#'));
    std::fill(dobre.begin(), dobre.end(), QChar(u'#'));
    for (const QByteArray &igla : igly)
        QCOMPARE(fixture::copiesInMemory(igla), 0);
    BaseDisconnect();
    BazaLista.clear();
}

void TstLogin::baseSetUser_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("level");
    QTest::newRow("administrator without a level row") << "AD" << "AD" << "Programu Administrator" << true << "E+W";
    QTest::newRow("user with a level") << "JK" << "JK" << "Jan Kowalski" << false << "P+W";
    QTest::newRow("missing: view only") << "XX" << "AD" << "Administrator Programu" << false << "P";
    QTest::newRow("inactive administrator: view only") << "NI" << "NI" << "Nieaktywny Inny" << false << "P";
}

void TstLogin::baseSetUser()
{
    QFETCH(QString, id);
    QFETCH(QString, userId);
    QFETCH(QString, name);
    QFETCH(bool, admin);
    QFETCH(QString, level);
    TestEnv env;
    seedUsers(env.db());
    OknoTest okno;
    ErrorCapture errors;
    const fixture::Zalogowany zalogowany;   // the user loaded below, put back at the end
    BaseSetUser(env.db(), id);
    QCOMPARE(UzytkownikId, userId);
    QCOMPARE(UzytkownikNazwa, name);
    QCOMPARE(UzytkownikAdmin, admin);
    QCOMPARE(UzytkownikPoziom, level);
    QCOMPARE(okno.zmianyUzytkownika, 1);
    QVERIFY(errors.shown.empty());
}

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
