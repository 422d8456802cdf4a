// The users dialog over a real temporary database: the rules of the users
// (the last active administrator stays; a deleted user's levels and rights
// go with him in one transaction; a symbol is unique), the access to this
// program and its levels, the password, and what the dialog shows.

#include "admin/dlgBazaUzyt.h"
#include "admin/uzytkownicy.h"
#include "core/baza.h"
#include "core/basepar.h"
#include "core/coretest.h"
#include "core/haslo.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/rozmowatest.h"
#include "fixtures/testenv.h"
#include "platform/db/database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QClipboard>
#include <QtTest>

using namespace admin;
using platform::db::Database;

namespace {

void click(QPushButton *b)
{
    QVERIFY(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

void type(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

int row(QListWidget *list, const QString &id)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == id)
            return i;
    return -1;
}

struct Program {
    TestEnv env;
    OknoTest okno;
    RozmowaTest ask;
    Komunikaty boxes;
    ErrorCapture errors;
    core::KontekstStaly kontekst{nullptr, false, &ask};
    core::KontekstZakres zakres{kontekst};

    Program()
    {
        kontekst.otwartaBaza = &env.db();
        Database &db = env.db();
        db.execute("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny) VALUES ('AD', 'Administrator', 'Programu', 1, 1)");
        db.execute("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny) VALUES ('JK', 'Kowalski', 'Jan', 0, 1)");
        db.execute("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny) VALUES ('AN', 'Nowak', 'Anna', 0, 1)");
        db.execute("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny) VALUES ('ZZ', 'Zieliński', 'Zenon', 0, 0)");
        db.execute("INSERT INTO dbupr (Indprg, Indoso, Poziom) VALUES ('PE', 'JK', 'EDW')");
        db.execute("INSERT INTO dbupr (Indprg, Indoso, Poziom) VALUES ('WJ', 'JK', 'E+W')");
        core::BaseParSave(db, "UPRJKswrka", "1e,");
        core::BaseParSave(db, "WYKJKswrba", "2,");
        core::BaseParSave(db, "UPRANswrka", "1p,");
    }
    qlonglong count(const QString &sql) { return env.db().scalar(sql).toLongLong(); }
};

} // namespace

class TstUzytkownicy : public QObject {
    Q_OBJECT
private slots:
    void listsShowUsers();
    void lastAdministratorStays();
    void deleteTakesLevelsAndRights();
    void newUserAndDuplicateSymbol();
    void pastedNameStoredClean();
    void accessAndLevels();
    void passwordSetAndCleared();
    void closingAsksWithPendingChanges();
    void focusShown();
};

void TstUzytkownicy::listsShowUsers()
{
    Program p;
    dlgBazaUzyt dlg;
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Użytkownicy"));
    QCOMPARE(dlg.tabUzyt->currentIndex(), 1);
    QStringList baza;
    for (int i = 0; i < dlg.lstUzytBazy->count(); ++i)
        baza << dlg.lstUzytBazy->item(i)->text();
    QCOMPARE(baza, (QStringList{"AD(A)\tAdministrator Programu", "JK\tKowalski Jan", "AN\tNowak Anna",
                                "ZZ\tZieliński Zenon"}));
    QStringList kandydaci;
    for (int i = 0; i < dlg.lstUzytBazy2->count(); ++i)
        kandydaci << dlg.lstUzytBazy2->item(i)->data(Qt::UserRole).toString();
    // Those with access already are not offered again.
    QCOMPARE(kandydaci, (QStringList{"AN"}));
    QStringList program;
    for (int i = 0; i < dlg.lstUzytProg->count(); ++i)
        program << dlg.lstUzytProg->item(i)->text();
    QCOMPARE(program, (QStringList{"AD(A)\tAdministrator Programu", "JK\tKowalski Jan"}));
    // The administrator: "Edycja + Wydruk", the level and "<-" disabled.
    dlg.lstUzytProg->setCurrentRow(0);
    QCOMPARE(dlg.cmbPoziom->currentText(), QStringLiteral("Edycja + Wydruk"));
    QVERIFY(!dlg.cmdUsunProg->isEnabled());
    dlg.lstUzytProg->setCurrentRow(1);
    QCOMPARE(dlg.cmbPoziom->currentText(), QStringLiteral("Edycja dokumentów + Wydruk"));
    QVERIFY(dlg.cmdUsunProg->isEnabled());
    // The form shows the selected user, in existing-user mode.
    dlg.tabUzyt->setCurrentIndex(0);
    dlg.lstUzytBazy->setCurrentRow(row(dlg.lstUzytBazy, "AN"));
    QCOMPARE(dlg.txtNazwisko->text(), QStringLiteral("Nowak"));
    QVERIFY(!dlg.nowy());
    QVERIFY(!dlg.cmdZapiszUzyt->isEnabled());
}

void TstUzytkownicy::lastAdministratorStays()
{
    Program p;
    // Service: the only active administrator cannot be demoted, deactivated
    // or deleted; nothing changes.
    Uzytkownik ad = UzytkownikOdczyt(p.env.db(), "AD");
    for (int i = 0; i < 2; ++i) {
        Uzytkownik u = ad;
        (i == 0 ? u.admin : u.aktywny) = false;
        QVERIFY_THROWS_EXCEPTION(UzytkownikOdmowa, UzytkownikZapisz(p.env.db(), u, false));
    }
    QVERIFY_THROWS_EXCEPTION(UzytkownikOdmowa, UzytkownikUsun(p.env.db(), "AD"));
    QCOMPARE(p.count("SELECT count(*) FROM dboso WHERE Indoso = 'AD' AND Admin <> 0 AND Aktywny <> 0"), 1);

    // Dialog: clearing "Administrator" is refused and the stored values
    // come back into the form.
    dlgBazaUzyt dlg;
    dlg.show();
    dlg.tabUzyt->setCurrentIndex(0);
    dlg.lstUzytBazy->setCurrentRow(row(dlg.lstUzytBazy, "AD"));
    QTest::mouseClick(dlg.cbAdmin, Qt::LeftButton, {}, QPoint(6, dlg.cbAdmin->height() / 2));
    QVERIFY(!dlg.cbAdmin->isChecked());
    click(dlg.cmdZapiszUzyt);
    QCOMPARE(p.ask.texts().last(), QStringLiteral("Baza danych musi posiadać przynajmniej jednego użytkownika z "
                                                  "uprawnieniami administratora. Dane nie mogą zostać zmienione."));
    QVERIFY(dlg.cbAdmin->isChecked());
    // With a second active administrator the first may be changed.
    p.env.db().execute("UPDATE dboso SET Admin = 1 WHERE Indoso = 'AN'");
    ad.admin = false;
    UzytkownikZapisz(p.env.db(), ad, false);
    // Saving another user's telephone is allowed.
    Uzytkownik jk = UzytkownikOdczyt(p.env.db(), "JK");
    jk.telefon = "600 100 200";
    UzytkownikZapisz(p.env.db(), jk, false);
    QCOMPARE(UzytkownikOdczyt(p.env.db(), "JK").telefon, QStringLiteral("600 100 200"));
    QVERIFY(p.errors.shown.empty());
}

void TstUzytkownicy::deleteTakesLevelsAndRights()
{
    Program p;
    dlgBazaUzyt dlg;
    dlg.show();
    dlg.tabUzyt->setCurrentIndex(0);
    dlg.lstUzytBazy->setCurrentRow(row(dlg.lstUzytBazy, "JK"));
    // No: nothing deleted.
    p.ask.odpowiedzi = {false};
    click(dlg.cmdUsun);
    QCOMPARE(p.count("SELECT count(*) FROM dboso WHERE Indoso = 'JK'"), 1);
    click(dlg.cmdUsun);
    QCOMPARE(p.count("SELECT count(*) FROM dboso WHERE Indoso = 'JK'"), 0);
    QCOMPARE(p.count("SELECT count(*) FROM dbupr WHERE Indoso = 'JK'"), 0);
    QCOMPARE(p.count("SELECT count(*) FROM dbpar WHERE Indpar LIKE '%JKsw%'"), 0);
    // Another user's rights stay.
    QCOMPARE(p.count("SELECT count(*) FROM dbpar WHERE Indpar = 'UPRANswrka'"), 1);
    QCOMPARE(row(dlg.lstUzytBazy, "JK"), -1);
    QCOMPARE(row(dlg.lstUzytProg, "JK"), -1);

    // A failure midway (the user row cannot be deleted): nothing changes.
    p.env.db().execute("CREATE TRIGGER nie_usuwaj BEFORE DELETE ON dboso WHEN old.Indoso = 'AN' "
                       "BEGIN SELECT RAISE(ABORT, 'zablokowane'); END");
    QVERIFY_THROWS_EXCEPTION(platform::db::DbError, UzytkownikUsun(p.env.db(), "AN"));
    QCOMPARE(p.count("SELECT count(*) FROM dbpar WHERE Indpar = 'UPRANswrka'"), 1);
    QCOMPARE(p.count("SELECT count(*) FROM dboso WHERE Indoso = 'AN'"), 1);
}

void TstUzytkownicy::newUserAndDuplicateSymbol()
{
    Program p;
    dlgBazaUzyt dlg;
    dlg.show();
    dlg.tabUzyt->setCurrentIndex(0);
    click(dlg.cmdNowy);
    QVERIFY(dlg.nowy());
    QVERIFY(dlg.cbAktywny->isChecked());
    QVERIFY(!dlg.cmdHaslo->isEnabled());
    // An existing symbol is refused; the typed data stays.
    type(dlg.txtSymbol, "JK");
    type(dlg.txtNazwisko, "Wisniewska");
    click(dlg.cmdZapiszUzyt);
    QVERIFY(p.ask.texts().last().contains(QStringLiteral("już istnieje")));
    QVERIFY(dlg.nowy());
    QCOMPARE(dlg.txtNazwisko->text(), QStringLiteral("Wisniewska"));
    QCOMPARE(p.count("SELECT count(*) FROM dboso WHERE Nazwisko = 'Wisniewska'"), 0);
    type(dlg.txtSymbol, "EW");
    type(dlg.txtImie, "Ewa");
    click(dlg.cmdZapiszUzyt);
    QVERIFY(!dlg.nowy());
    QCOMPARE(dlg.lstUzytBazy->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("EW"));
    QCOMPARE(p.count("SELECT count(*) FROM dboso WHERE Indoso = 'EW' AND Imie = 'Ewa' AND Telefon IS NULL "
                     "AND Aktywny <> 0 AND Admin = 0"),
             1);
    QVERIFY(row(dlg.lstUzytBazy2, "EW") >= 0);
    QVERIFY(p.errors.shown.empty());
}

// A first name pasted with control characters is stored without them (the
// status bar shows the name as stored); a tab becomes a blank.
void TstUzytkownicy::pastedNameStoredClean()
{
    Program p;
    dlgBazaUzyt dlg;
    dlg.show();
    dlg.tabUzyt->setCurrentIndex(0);
    click(dlg.cmdNowy);
    type(dlg.txtSymbol, "KR");
    QApplication::clipboard()->setText(QStringLiteral("Ka\x07rol\tX\x1b\u0085"));
    dlg.txtImie->setFocus();
    QTest::keyClick(dlg.txtImie, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(dlg.txtImie->text(), QStringLiteral("Ka\x07rol\tX\x1b\u0085"));
    click(dlg.cmdZapiszUzyt);
    QVERIFY(!dlg.nowy());
    QCOMPARE(p.env.db().scalar("SELECT Imie FROM dboso WHERE Indoso = 'KR'").toString(), QStringLiteral("Karol X "));
    QVERIFY(p.errors.shown.empty());
}

void TstUzytkownicy::accessAndLevels()
{
    Program p;
    dlgBazaUzyt dlg;
    dlg.show();
    // "->" gives access with "E+W"; twice adds no second row.
    dlg.lstUzytBazy2->setCurrentRow(row(dlg.lstUzytBazy2, "AN"));
    click(dlg.cmdDodajProg);
    click(dlg.cmdDodajProg);
    QCOMPARE(p.count("SELECT count(*) FROM dbupr WHERE Indoso = 'AN' AND Indprg = 'PE' AND Poziom = 'E+W'"), 1);
    QCOMPARE(dlg.lstUzytProg->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("AN"));
    QCOMPARE(row(dlg.lstUzytBazy2, "AN"), -1);   // moved, not copied
    // A level picked is written at once.
    dlg.cmbPoziom->setCurrentIndex(3);
    emit dlg.cmbPoziom->activated(3);
    QCOMPARE(p.env.db().scalar("SELECT Poziom FROM dbupr WHERE Indoso = 'AN' AND Indprg = 'PE'").toString(),
             QStringLiteral("P"));
    // "<-" withdraws it; the other program's row stays.
    dlg.lstUzytProg->setCurrentRow(row(dlg.lstUzytProg, "JK"));
    click(dlg.cmdUsunProg);
    QCOMPARE(p.count("SELECT count(*) FROM dbupr WHERE Indoso = 'JK' AND Indprg = 'PE'"), 0);
    QCOMPARE(p.count("SELECT count(*) FROM dbupr WHERE Indoso = 'JK' AND Indprg = 'WJ'"), 1);
    QCOMPARE(row(dlg.lstUzytProg, "JK"), -1);
    QVERIFY(row(dlg.lstUzytBazy2, "JK") >= 0);
    // An administrator's level is never written.
    dlg.lstUzytProg->setCurrentRow(row(dlg.lstUzytProg, "AD"));
    emit dlg.cmbPoziom->activated(2);
    QCOMPARE(p.count("SELECT count(*) FROM dbupr WHERE Indoso = 'AD'"), 0);
}

void TstUzytkownicy::passwordSetAndCleared()
{
    Program p;
    dlgBazaUzyt dlg;
    dlg.show();
    dlg.tabUzyt->setCurrentIndex(0);
    dlg.lstUzytBazy->setCurrentRow(row(dlg.lstUzytBazy, "AN"));
    // A password with a Polish letter is refused and asked again.
    p.ask.nowe = {QStringLiteral("zażółć"), QStringLiteral("tajne1")};
    click(dlg.cmdHaslo);
    QCOMPARE(p.ask.podpisy, (QStringList{"Hasło: Nowak Anna", "Hasło: Nowak Anna"}));
    const QString stored = p.env.db().scalar("SELECT haslo FROM dboso WHERE Indoso = 'AN'").toString();
    QVERIFY(!stored.isEmpty());
    QVERIFY(stored != QStringLiteral("tajne1"));
    // An empty password clears it.
    p.ask.nowe = {QString()};
    click(dlg.cmdHaslo);
    QVERIFY(p.env.db().scalar("SELECT haslo FROM dboso WHERE Indoso = 'AN'").isNull());
    // Cancel leaves it.
    click(dlg.cmdHaslo);
    QVERIFY(p.env.db().scalar("SELECT haslo FROM dboso WHERE Indoso = 'AN'").isNull());
}

void TstUzytkownicy::closingAsksWithPendingChanges()
{
    Program p;
    dlgBazaUzyt dlg;
    dlg.show();
    dlg.tabUzyt->setCurrentIndex(0);
    dlg.lstUzytBazy->setCurrentRow(row(dlg.lstUzytBazy, "AD"));
    QTest::mouseClick(dlg.cbAktywny, Qt::LeftButton, {}, QPoint(6, dlg.cbAktywny->height() / 2));
    QVERIFY(dlg.cmdZapiszUzyt->isEnabled());
    // Yes, but the save is refused: the dialog stays.
    p.boxes.odpowiedz = core::MessageBox::Yes;
    click(dlg.cmdOK);
    QVERIFY(dlg.isVisible());
    QCOMPARE(p.count("SELECT count(*) FROM dboso WHERE Indoso = 'AD' AND Aktywny <> 0"), 1);
    // A pending change of another user: No closes without saving.
    dlg.lstUzytBazy->setCurrentRow(row(dlg.lstUzytBazy, "AN"));
    type(dlg.txtTelefon, "123");
    p.boxes.odpowiedz = core::MessageBox::No;
    click(dlg.cmdOK);
    QVERIFY(!dlg.isVisible());
    QVERIFY(p.env.db().scalar("SELECT Telefon FROM dboso WHERE Indoso = 'AN'").isNull());
}

// The keys start on the program's users, whose current row is marked, and a
// frame stands around whichever list takes them as Tab moves on.
void TstUzytkownicy::focusShown()
{
    Program p;
    dlgBazaUzyt dlg;
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    const auto ramka = [&dlg]() -> QWidget * {
        const auto *f = dlg.findChild<QFocusFrame *>();
        return f && f->isVisible() ? f->widget() : nullptr;
    };
    QCOMPARE(QApplication::focusWidget(), dlg.lstUzytProg);
    QCOMPARE(dlg.lstUzytProg->selectedItems().size(), 1);
    QCOMPARE(ramka(), dlg.lstUzytProg);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), dlg.lstUzytBazy2);
    QCOMPARE(ramka(), dlg.lstUzytBazy2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dlg.cmdDodajProg);
    QCOMPARE(ramka(), nullptr);
}

QTEST_MAIN(TstUzytkownicy)
#include "tst_uzytkownicy.moc"
