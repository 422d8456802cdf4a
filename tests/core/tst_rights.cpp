// Access rights: the read-only answer per level, register lists and
// read-only database, printing, the hidden-register filter of the register
// combos and the storing of the lists.

#include "core/basepar.h"
#include "core/baza.h"
#include "core/forms/combowyk.h"
#include "core/forms/dlgBazaDostep.h"
#include "core/logowanie.h"
#include "core/parametrtest.h"
#include "core/uprawnienia.h"
#include "core/coretest.h"
#include "core/rozmowatest.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/wolparam.h"

#include <QLineEdit>
#include <QPushButton>

#include <QtTest>
#include <optional>

using namespace core;

namespace {

// Connects the test database as the open one, chosen in the combo, with
// the user "JK" of `level` logged in through `zalogowany`.
void logIn(fixture::Zalogowany &zalogowany, TestEnv &env, const QString &level, bool readOnlyEntry = false)
{
    QVERIFY(BaseConnect(env.databasePath(), QString(), false, false));
    BazaLista = {{"Firma", env.databasePath(), QString(), readOnlyEntry, "JK"}};
    zalogowany.uzytkownik("JK", level);
}

void logOut()
{
    BaseDisconnect();
    BazaLista.clear();
}

// Cash registers "Kasa A" .. in name order, besides the demo's "Kasa główna";
// returns their ids.
QList<int> addCashRegisters(platform::db::Database &db, const QStringList &names)
{
    QList<int> ids;
    for (const QString &name : names) {
        db.execute("INSERT INTO swrka (nazwa, rodzaj, waluta, NumAuto, NumEdycja, NumMiesieczna, NumSzablon, "
                   "StartDok, StartDotLinie) SELECT ?, rodzaj, waluta, NumAuto, NumEdycja, NumMiesieczna, "
                   "NumSzablon, StartDok, StartDotLinie FROM swrka LIMIT 1", {name});
        ids << int(db.lastInsertId());
    }
    return ids;
}

TestEnv::Options demo()
{
    TestEnv::Options o;
    o.demo = true;
    return o;
}

} // namespace

class TstRights : public QObject {
    Q_OBJECT
private slots:
    void init() { m_zalogowany.emplace(); }
    void cleanup()
    {
        logOut();
        m_zalogowany.reset();
    }
    void userReadOnly_data();
    void userReadOnly();
    void hiddenRegister_data();
    void hiddenRegister();
    void userReadOnlyFailsClosed();
    void unreadableRightsRefuse();
    void printAndMenus();
    void comboWykFilter_data();
    void comboWykFilter();
    void dostepZapisz();
    void dostepZapiszTooLong();
    void comboWykFilterOnTheCombo();
    void accessEditor();
    void accessEditorCancelled();

private:
    std::optional<fixture::Zalogowany> m_zalogowany;   // the user of each test, put back after it
};

void TstRights::userReadOnly_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("upr");       // the "UPR" list of JK and the table
    QTest::addColumn<bool>("readOnlyDb");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("result");
    QTest::newRow("E+W, general") << "E+W" << "" << "" << false << 0 << false;
    QTest::newRow("P, general") << "P" << "" << "" << false << 0 << true;
    QTest::newRow("EDW, general") << "EDW" << "" << "" << false << 0 << false;
    QTest::newRow("empty table ignores the id") << "E+W" << "" << "" << false << 5 << false;
    QTest::newRow("P+W without lists: every register view-only") << "P+W" << "swrka" << "" << false << 3 << true;
    QTest::newRow("register table, id 0") << "E+W" << "swrka" << "3e," << false << 0 << true;
    QTest::newRow("p item") << "E+W" << "swrka" << "3e,7p," << false << 7 << true;
    QTest::newRow("e item overrides P") << "P" << "swrka" << "3e,7p," << false << 3 << false;
    QTest::newRow("P, register not listed") << "P" << "swrka" << "3e," << false << 4 << true;
    QTest::newRow("1 is not 11 or 21 (e)") << "P" << "swrka" << "11e,21e," << false << 1 << true;
    QTest::newRow("1 is not 11 or 21 (p)") << "E+W" << "swrka" << "11p,21p," << false << 1 << false;
    QTest::newRow("read-only database stays so over an e item") << "E+W" << "swrka" << "3e," << true << 3 << true;
    QTest::newRow("read-only database, general") << "E+W" << "" << "" << true << 0 << true;
    QTest::newRow("bank register") << "E+W" << "swrba" << "2p," << false << 2 << true;
    QTest::newRow("transfer register view-only") << "E+W" << "swrpb" << "5p," << false << 5 << true;
    QTest::newRow("transfer register editable") << "P" << "swrpb" << "5e," << false << 5 << false;
    QTest::newRow("items that are not whole numbers ignored")
        << "P" << "swrka" << "x3e,3 e,3ee,e,,3" << false << 3 << true;
}

void TstRights::userReadOnly()
{
    QFETCH(QString, level);
    QFETCH(QString, table);
    QFETCH(QString, upr);
    QFETCH(bool, readOnlyDb);
    QFETCH(int, id);
    QFETCH(bool, result);
    TestEnv env;
    OknoTest okno;
    ErrorCapture errors;
    if (!table.isEmpty())
        BaseParSave(env.db(), "UPRJK" + table, upr);
    logIn(*m_zalogowany, env, level, readOnlyDb);
    QCOMPARE(UserReadOnly(table, id), result);
    QVERIFY(errors.shown.empty());
}

// A register hidden from the user ("Brak") is never his to change, whatever
// the level or an item of the "UPR" list says; only whole ids match.
void TstRights::hiddenRegister_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("upr");
    QTest::addColumn<QString>("wyk");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("result");
    QTest::newRow("hidden transfer register") << "swrpb" << "" << "5," << 5 << true;
    QTest::newRow("hidden over an e item") << "swrpb" << "5e," << "5," << 5 << true;
    QTest::newRow("hidden cash register") << "swrka" << "" << "3,4," << 4 << true;
    QTest::newRow("15 does not hide 5") << "swrpb" << "" << "15," << 5 << false;
    QTest::newRow("hidden in another table") << "swrba" << "" << "" << 5 << false;
}

void TstRights::hiddenRegister()
{
    QFETCH(QString, table);
    QFETCH(QString, upr);
    QFETCH(QString, wyk);
    QFETCH(int, id);
    QFETCH(bool, result);
    TestEnv env;
    OknoTest okno;
    ErrorCapture errors;
    BaseParSave(env.db(), "UPRJK" + table, upr);
    BaseParSave(env.db(), "WYKJK" + table, wyk);
    BaseParSave(env.db(), "WYKJKswrpb", table == "swrba" ? "5," : wyk);
    logIn(*m_zalogowany, env, "E+W");
    QCOMPARE(UserReadOnly(table, id), result);
    QVERIFY(errors.shown.empty());
}

// No doubt gives edit rights: no database entry chosen, no open database,
// a user who may not log in (even with an "e" item).
void TstRights::userReadOnlyFailsClosed()
{
    TestEnv env;
    OknoTest okno;
    BaseParSave(env.db(), "UPRJKswrka", "3e,");
    logIn(*m_zalogowany, env, "E+W");
    QVERIFY(!UserReadOnly("swrka", 3));
    okno.indeks = 1;   // beyond the list
    QVERIFY(UserReadOnly("swrka", 3));
    QVERIFY(UserReadOnly("", 0));
    okno.indeks = 0;
    m_zalogowany->uzytkownik("JK", "E+W", false);
    QVERIFY(UserReadOnly("swrka", 3));
    m_zalogowany->uzytkownik("JK", "E+W");
    BaseDisconnect();
    QVERIFY(UserReadOnly("", 0));
}

// A rights list that cannot be read is no right at all, whatever the level
// says: under another user's lock (held past the busy timeout) and on a
// read error of the list itself. Nothing is written by the check.
void TstRights::unreadableRightsRefuse()
{
    TestEnv env;
    OknoTest okno;
    BaseParSave(env.db(), "UPRJKswrba", "1p,2e,");
    const platform::db::DefaultBusyTimeout krotko(50);
    logIn(*m_zalogowany, env, "E+W");
    QCOMPARE(UserPrawo("swrba", 2), Prawo::Edycja);
    QCOMPARE(UserPrawo("swrba", 3), Prawo::Edycja);   // not listed: the level decides
    {
        platform::db::Database other;
        other.open(env.databasePath());
        other.execute("BEGIN EXCLUSIVE");
        for (int id : {1, 2, 3}) {
            QCOMPARE(UserPrawo("swrba", id), Prawo::Nieznane);
            QVERIFY(UserReadOnly("swrba", id));
        }
        other.execute("COMMIT");
    }
    QCOMPARE(UserPrawo("swrba", 1), Prawo::Podglad);
    ParametrNieczytelny(BazaDb, "UPRJKswrba");
    QCOMPARE(UserPrawo("swrba", 3), Prawo::Nieznane);
    QCOMPARE(UserPrawo("swrka", 3), Prawo::Edycja);   // another table's list reads
    ParametrNaprawiony(BazaDb);
    QCOMPARE(UserPrawo("swrba", 3), Prawo::Edycja);
    QCOMPARE(OdmowaPrawa(Prawo::Nieznane, "brak"), KomunikatPrawaNieodczytane());
    QCOMPARE(OdmowaPrawa(Prawo::Podglad, "brak"), QStringLiteral("brak"));
    // Nothing was inserted for the lists the checks looked for.
    QCOMPARE(BazaDb.scalar("SELECT count(*) FROM dbpar WHERE Indpar LIKE 'UPR*'").toInt(), 1);
}

void TstRights::printAndMenus()
{
    TestEnv env;
    OknoTest okno;
    logIn(*m_zalogowany, env, "P+W");
    QVERIFY(UserCanPrint());
    MenuUzytkownika m = MenuUzytkownikaStan("Firma");
    QVERIFY(!m.administracja && !m.edycja && m.wydruk);
    m_zalogowany->uzytkownik("JK", "P");
    QVERIFY(!UserCanPrint());
    m_zalogowany->uzytkownik("JK", "EDW", true, true);
    m = MenuUzytkownikaStan("Firma");
    QVERIFY(m.administracja && m.edycja && m.wydruk);
    QVERIFY(!MenuUzytkownikaStan("Replika Firma").administracja);
}

void TstRights::comboWykFilter_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("wyk");
    QTest::addColumn<QString>("result");
    const QString cash = "SELECT indrka, nazwa FROM swrka ORDER BY nazwa";
    const QString hidden = "SELECT indrka, nazwa FROM swrka WHERE indrka NOT IN (4,9) ORDER BY nazwa";
    QTest::newRow("registers 4 and 9 hidden") << cash << "4,9," << hidden;
    QTest::newRow("an empty list removes the clause") << hidden << "" << cash;
    QTest::newRow("a new list replaces it")
        << hidden << "5," << "SELECT indrka, nazwa FROM swrka WHERE indrka NOT IN (5) ORDER BY nazwa";
    QTest::newRow("only whole numbers reach the SQL")
        << cash << "4,9) OR (1=1,7;DROP TABLE swrka,12," << "SELECT indrka, nazwa FROM swrka WHERE indrka NOT IN (4,12) ORDER BY nazwa";
}

void TstRights::comboWykFilter()
{
    QFETCH(QString, sql);
    QFETCH(QString, wyk);
    QFETCH(QString, result);
    QCOMPARE(ComboWykFilterSql(sql, wyk, "indrka"), result);
}

void TstRights::dostepZapisz()
{
    TestEnv env;
    ErrorCapture errors;
    RozmowaTest ask;
    const std::vector<DostepWiersz> rows{
        {"swrka", 1, 'e'}, {"swrka", 2, 'p'}, {"swrka", 3, 'x'}, {"swrka", 4, QChar()}, {"swrka", 11, 'e'},
        {"swrba", 5, 'x'}, {"swrba", 6, 'x'},
        {"swrpb", 7, QChar()}};
    QVERIFY(DostepZapisz(env.db(), "J'", rows, ask));
    const auto value = [&](const QString &name) {
        return env.db().scalar("SELECT wartosc FROM dbpar WHERE Indpar = ?", {name});
    };
    QCOMPARE(value("UPRJ'swrka").toString(), QStringLiteral("1e,2p,11e,"));
    QCOMPARE(value("WYKJ'swrka").toString(), QStringLiteral("3,"));
    QCOMPARE(value("UPRJ'swrba").toString(), QString());
    QCOMPARE(value("WYKJ'swrba").toString(), QStringLiteral("5,6,"));
    // Empty lists are stored too.
    QVERIFY(!value("UPRJ'swrpb").isNull());
    QVERIFY(!value("WYKJ'swrpb").isNull());
    QVERIFY(ask.shown.empty());
    QVERIFY(errors.shown.empty());
}

// A list that would not fit is refused as a whole; nothing is cut or stored.
void TstRights::dostepZapiszTooLong()
{
    TestEnv env;
    RozmowaTest ask;
    BaseParSave(env.db(), "UPRJKswrka", "1e,");
    std::vector<DostepWiersz> rows{{"swrba", 5, 'x'}};
    for (int id = 10000; id < 10050; ++id)
        rows.push_back({"swrka", id, 'e'});
    QVERIFY(!DostepZapisz(env.db(), "JK", rows, ask));
    QCOMPARE(ask.shown.size(), std::size_t(1));
    QVERIFY(ask.shown[0].text.contains("Dokumenty kasowe"));
    QCOMPARE(env.db().scalar("SELECT wartosc FROM dbpar WHERE Indpar = 'UPRJKswrka'").toString(), QStringLiteral("1e,"));
    QVERIFY(env.db().scalar("SELECT wartosc FROM dbpar WHERE Indpar = 'WYKJKswrba'").isNull());
}

void TstRights::comboWykFilterOnTheCombo()
{
    TestEnv env(demo());
    OknoTest okno;
    const QList<int> ids = addCashRegisters(env.db(), {"Kasa A", "Kasa B"});
    BaseParSave(env.db(), "WYKJKswrka", QString::number(ids[0]) + ",");
    logIn(*m_zalogowany, env, "E+W");
    platform::controls::WolCombo combo;
    combo.setDatabase(&BazaDb);
    combo.setSource("SELECT indrka, nazwa FROM swrka ORDER BY nazwa");
    combo.requery();
    QCOMPARE(combo.entryCount(), 3);
    ComboWykFilter(combo, "swrka", "indrka");
    QCOMPARE(combo.entryCount(), 2);
    QVERIFY(!combo.exists(ids[0]));
    m_zalogowany->uzytkownik("AD", "E+W");   // another user without a list: every register again
    ComboWykFilter(combo, "swrka", "indrka");
    QCOMPARE(combo.entryCount(), 3);
    QCOMPARE(combo.source(), QStringLiteral("SELECT indrka, nazwa FROM swrka ORDER BY nazwa"));
    // The hidden registers cannot be read: no register is offered, and the
    // failure reaches the caller instead of passing for "nothing hidden".
    env.db().execute("DROP TABLE dbpar");
    QVERIFY_THROWS_EXCEPTION(platform::db::DbError, ComboWykFilter(combo, "swrka", "indrka"));
    QCOMPARE(combo.entryCount(), 0);
    QVERIFY_THROWS_EXCEPTION(platform::db::DbError, UserWykLista("swrka"));
}

// The editor shows the user's choices per register, and OK stores them.
void TstRights::accessEditor()
{
    TestEnv env(demo());
    ErrorCapture errors;
    const QList<int> ids = addCashRegisters(env.db(), {"Kasa A", "Kasa B"});
    BaseParSave(env.db(), "UPRJKswrka", QString::number(ids[1]) + "p,");
    BaseParSave(env.db(), "WYKJKswrka", QString::number(ids[0]) + ",");
    RozmowaTest ask;
    dlgBazaDostep dlg(nullptr, &env.db());
    dlg.ask = &ask;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Dostęp użytkownika do rejestrów"));
    dlg.Odczyt("PE", "JK", "JK(A)\tKowalski Jan");
    dlg.show();
    QCOMPARE(dlg.txtUser->text(), QStringLiteral("Kowalski Jan"));
    platform::controls::WolParam *grid = dlg.parDostep;
    QStringList captions, values;
    for (int r = 1; r < grid->rows(); ++r) {
        captions << grid->rowCaption(r);
        values << qobject_cast<platform::controls::WolCombo *>(grid->rowEditor(r))->currentText();
    }
    QCOMPARE(captions, (QStringList{"Dokumenty kasowe / Kasa A", "Dokumenty kasowe / Kasa B",
                                    "Dokumenty kasowe / Kasa główna", "Dokumenty bankowe / Rachunek bieżący",
                                    "Przelewy bankowe / Przelewy"}));
    QCOMPARE(values, (QStringList{"Brak", "Podgląd", "(wg uprawnień)", "(wg uprawnień)", "(wg uprawnień)"}));

    // The user chooses "Edycja" for the main cash register and "Brak" for
    // the transfer register.
    const auto choose = [&](int row, const QString &text) {
        auto *combo = qobject_cast<platform::controls::WolCombo *>(grid->rowEditor(row));
        QVERIFY(combo);
        combo->setCurrentIndex(combo->findText(text));
    };
    choose(3, "Edycja");
    choose(5, "Brak");
    QTest::mouseClick(dlg.cmbOk, Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    const auto value = [&](const QString &name) {
        return env.db().scalar("SELECT wartosc FROM dbpar WHERE Indpar = ?", {name}).toString();
    };
    const int main = env.db().scalar("SELECT indrka FROM swrka WHERE nazwa = 'Kasa główna'").toInt();
    const int transfer = env.db().scalar("SELECT indrpb FROM swrpb").toInt();
    QCOMPARE(value("UPRJKswrka"), QStringLiteral("%1p,%2e,").arg(ids[1]).arg(main));
    QCOMPARE(value("WYKJKswrka"), QStringLiteral("%1,").arg(ids[0]));
    QCOMPARE(value("UPRJKswrpb"), QString());
    QCOMPARE(value("WYKJKswrpb"), QStringLiteral("%1,").arg(transfer));
    QVERIFY(ask.shown.empty());
    QVERIFY(errors.shown.empty());
}

// Opening the editor stores empty lists for a user who had none, even when
// it is cancelled; nothing else is written.
void TstRights::accessEditorCancelled()
{
    TestEnv env(demo());
    dlgBazaDostep dlg(nullptr, &env.db());
    dlg.Odczyt("PE", "AD", "AD\tAdministrator Programu");
    dlg.show();
    auto *combo = qobject_cast<platform::controls::WolCombo *>(dlg.parDostep->rowEditor(1));
    combo->setCurrentIndex(combo->findText("Edycja"));
    QTest::mouseClick(dlg.cbAnuluj, Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    for (const char *name : {"UPRADswrka", "WYKADswrka", "UPRADswrba", "WYKADswrba", "UPRADswrpb", "WYKADswrpb"})
        QCOMPARE(env.db().scalar("SELECT wartosc FROM dbpar WHERE Indpar = ?", {name}), QVariant(QString("")));
}

QTEST_MAIN(TstRights)
#include "tst_rights.moc"
