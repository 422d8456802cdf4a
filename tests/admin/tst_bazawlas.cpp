// The database properties dialog and the handy list of databases, driven
// offscreen over real temporary databases and a temporary settings store:
// what they show, the values they read (creating missing ones) and write
// (in order, leaving the replica values of the properties alone), the
// archive mode stored only after a successful reopening, the password set,
// removed and refused, the rename from the dialog, and the handy list's
// add, remove, tick and same-name refusal.

#include "admin/dlgBazaRejestr.h"
#include "admin/dlgBazaWlas.h"
#include "admin/konserwacja.h"
#include "core/baza.h"
#include "core/basepar.h"
#include "core/forms/bazalista.h"
#include "core/forms/dlgBazaHaslo.h"
#include "core/coretest.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/record.h"
#include "core/registry.h"
#include "core/rozmowatest.h"
#include "fixtures/pamiec.h"
#include "fixtures/przerwany.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/controls/wolclick.h"
#include "platform/controls/wolnumber.h"
#include "platform/db/database.h"
#include "platform/db/maintenance_shared.h"
#include "platform/settings/settingsstore.h"

#include <QCheckBox>
#include <QRandomGenerator>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <memory>

using namespace admin;
using platform::db::Database;

namespace {

class Rozmowa : public RozmowaTest {
public:
    std::optional<QString> nazwa;
    // The new password is typed in the program's own dialog.
    bool oknoHasla = false;
    std::optional<QString> tekst(const QString &, const QString &, const QString &) override { return nazwa; }
    std::optional<core::HasloBazy> noweHaslo(const QString &caption) override
    {
        return oknoHasla ? core::Rozmowa::noweHaslo(caption) : RozmowaTest::noweHaslo(caption);
    }
};

QString wartosc(const QString &baza, const QString &name)
{
    const QVariant v = core::RegValueQuery(KluczBazy(baza), name);
    return v.isValid() ? v.toString() : QStringLiteral("<brak>");
}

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

QString baseReadOnly(const QString &path, const QString &password = {})
{
    Database db;
    platform::db::OpenOptions o;
    o.password = password;
    o.readOnly = true;
    db.open(path, o);
    return db.scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = 'BaseReadOnly'")).toString();
}

struct Program {
    fixture::Zalogowany zalogowany;   // the user logged in below, put back at the end
    TestEnv env;
    OknoTest okno;
    Rozmowa ask;
    Komunikaty boxes;
    ErrorCapture errors;
    core::KontekstProgramu kontekst{&ask};
    core::KontekstZakres zakres{kontekst};

    explicit Program(const QString &password = {})
        : env([&] {
              TestEnv::Options o;
              o.password = password;
              return o;
          }())
    {
        env.db().execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny) "
                                        "VALUES ('AD', 'Administrator', 'Programu', 1, 1)"));
        env.close();
        core::FolderRoboczy = env.path(QStringLiteral("robocze"));
        core::FolderArchiwum = env.path(QStringLiteral("kopie"));
        QDir().mkpath(core::FolderRoboczy);
        core::RegBaseKeySave(QStringLiteral("Firma"), env.databasePath());
        core::BazaLista = {{QStringLiteral("Firma"), env.databasePath(), password, false, QStringLiteral("AD")}};
        okno.indeks = 0;
        if (!core::BaseConnect(env.databasePath(), password, false, false))
            qFatal("cannot connect");
        core::BaseSetUser(core::BazaDb, QStringLiteral("AD"));
    }
    ~Program()
    {
        core::BaseDisconnect();
        core::BazaLista.clear();
        core::FolderRoboczy.clear();
        core::FolderArchiwum.clear();
    }
};

} // namespace

class TstBazaWlas : public QObject {
    Q_OBJECT
private slots:
    void propertiesShowAndCreateMissing();
    void propertiesWriteKeepsReplicaValues();
    void copyFolderChosen();
    void okSaysCopyFolderMissing_data();
    void okSaysCopyFolderMissing();
    void copyToTheFolderTyped();
    void archiveModeStoredAfterReopen();
    void archiveModeFailingReopen();
    void passwordSetRemovedAndRefused();
    void passwordSetNamesEarlierPlainCopies();
    void passwordEmptyReopens();
    void passwordLeavesNoCopy();
    void renameFromDialog();
    void propertiesKeepToTheFileOpened_data();
    void propertiesKeepToTheFileOpened();
    void handyListAddRemoveTick();
    void handyListAddRefusesFormatCharacters_data();
    void handyListAddRefusesFormatCharacters();
    void handyListSettingsFollowSelection();
    void handyListRename();
    void handyListFirstDatabase();
    void handyListShowsACrashedDatabase();
};

void TstBazaWlas::propertiesShowAndCreateMissing()
{
    Program p;
    core::RegWrite(KluczBazy("Firma"), "Kopia folder", QString());
    core::RegWrite(KluczBazy("Firma"), "Kopia data", "2026-03-01 08:00:00");
    QCOMPARE(wartosc("Firma", "Kopia dzienna"), QStringLiteral("<brak>"));
    dlgBazaWlas dlg;
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Właściwości: Firma"));
    QCOMPARE(dlg.txtNazwaBazy->text(), QStringLiteral("Firma"));
    QCOMPARE(dlg.txtSciezkaBazy->text(), p.env.databasePath());
    QVERIFY(dlg.lstProgramy->count() >= 1);
    QVERIFY(dlg.lstProgramy->item(0)->text().contains(QStringLiteral(" w. ")));
    QVERIFY(!dlg.txtRozBazy->text().isEmpty());
    QVERIFY(!dlg.txtRozWolne->text().isEmpty());
    QVERIFY(!dlg.labHasloBrak->isHidden());
    QVERIFY(dlg.labHasloJest->isHidden());
    QCOMPARE(dlg.cmdHaslo->text(), QStringLiteral("Wprowadź hasło..."));
    QCOMPARE(dlg.txtDefragDni->text(), QStringLiteral("30"));
    QCOMPARE(dlg.txtKopiadni->text(), QStringLiteral("3"));
    QCOMPARE(dlg.txtKopiaData->text(), QStringLiteral("2026-03-01 08:00:00"));
    // Reading created the missing value empty; an empty copy folder shows
    // the backup folder setting.
    QCOMPARE(wartosc("Firma", "Kopia dzienna"), QString());
    QCOMPARE(dlg.txtKopiaFolder->text(), core::FolderArchiwum);
    QVERIFY(!dlg.txtKopiaData->isEnabled() || dlg.txtKopiaData->isReadOnly());
    // Cancel writes nothing.
    dlg.cbKopia->setChecked(true);
    click(dlg.cbAnuluj);
    QCOMPARE(wartosc("Firma", "Kopia"), QStringLiteral("0"));
    QCOMPARE(wartosc("Firma", "Kopia folder"), QString());
}

void TstBazaWlas::propertiesWriteKeepsReplicaValues()
{
    Program p;
    const QString k = KluczBazy("Firma");
    core::RegWrite(k, "Replika", "1");
    core::RegWrite(k, "Replika folder", "/replika");
    core::RegWrite(k, "Replika otworz", "1");
    dlgBazaWlas dlg;
    dlg.show();
    dlg.cbDefrag->setChecked(true);
    dlg.cbKopiadzien->setChecked(true);
    dlg.txtKopiadni->setText(QStringLiteral("abc"));
    dlg.txtKopiaFolder->setText(QStringLiteral("/kopie/firma"));
    click(dlg.cmbOk);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(wartosc("Firma", "Defragmentacja"), QStringLiteral("1"));
    QCOMPARE(wartosc("Firma", "Kopia dzienna"), QStringLiteral("1"));
    QCOMPARE(wartosc("Firma", "Kopia co dni"), QStringLiteral("abc"));
    QCOMPARE(wartosc("Firma", "Kopia folder"), QStringLiteral("/kopie/firma"));
    // The dialog does not show the replica values: they stay.
    QCOMPARE(wartosc("Firma", "Replika"), QStringLiteral("1"));
    QCOMPARE(wartosc("Firma", "Replika folder"), QStringLiteral("/replika"));
    QCOMPARE(wartosc("Firma", "Replika otworz"), QStringLiteral("1"));
    // The values keep their order in the key (a new one is appended).
    const QStringList names = platform::settings::SettingsStore::instance().valueNames(k);
    QVERIFY(names.indexOf("Defragmentacja") < names.indexOf("Kopia"));
    QVERIFY(p.errors.shown.empty());
}

// The copies' folder is chosen in the program's folder dialog over the
// properties, starting at the folder the box names; a cancelled choice
// keeps the box. A test's own interface in the window context answers
// instead of the dialog.
void TstBazaWlas::copyFolderChosen()
{
    Program p;
    const QString nowy = p.env.path(QStringLiteral("nowe kopie"));
    QVERIFY(QDir().mkpath(nowy));
    dlgBazaWlas dlg;
    dlg.show();
    p.ask.folder = nowy;
    click(dlg.txtKopiaFolder->button());
    QCOMPARE(p.ask.tytulyFolderow, QStringList{QStringLiteral("Wybierz folder")});
    QCOMPARE(dlg.txtKopiaFolder->text(), QDir::toNativeSeparators(nowy));
    p.ask.folder.clear();
    click(dlg.txtKopiaFolder->button());
    QCOMPARE(dlg.txtKopiaFolder->text(), QDir::toNativeSeparators(nowy));

    core::KontekstProgramu okna;   // the program's own dialogs
    core::KontekstZakres zakres(okna);
    QVERIFY(QDir().mkpath(core::FolderArchiwum));
    dlg.txtKopiaFolder->setText(core::FolderArchiwum);
    QString tytul, start;
    bool tylkoFoldery = false;
    QWidget *nad = nullptr;
    {
        NaModalnym<QFileDialog> okno([&](QFileDialog *d) {
            tytul = d->windowTitle();
            start = d->directory().absolutePath();
            tylkoFoldery = d->fileMode() == QFileDialog::Directory && d->testOption(QFileDialog::ShowDirsOnly);
            nad = d->parentWidget();
            d->setDirectory(p.env.dir());
            auto *nazwa = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(nazwa);
            nazwa->setText(QStringLiteral("nowe kopie"));
            static_cast<QDialog *>(d)->accept();
        });
        click(dlg.txtKopiaFolder->button());
        QVERIFY(okno.zrobione());
    }
    QCOMPARE(tytul, QStringLiteral("Wybierz folder"));
    QCOMPARE(start, QDir(core::FolderArchiwum).absolutePath());
    QVERIFY(tylkoFoldery);
    QCOMPARE(nad, &dlg);
    QCOMPARE(QFileInfo(dlg.txtKopiaFolder->text()).canonicalFilePath(), QFileInfo(nowy).canonicalFilePath());
    QVERIFY(p.errors.shown.empty());
}

// "OK" stores the copies' folder as typed and closes; a folder that does
// not exist is named in a warning first, so the user knows the copies
// would fail.
void TstBazaWlas::okSaysCopyFolderMissing_data()
{
    QTest::addColumn<QString>("folder");   // in the test's folder; "" for none
    QTest::addColumn<bool>("utworz");
    QTest::addColumn<bool>("ostrzezenie");
    QTest::newRow("missing") << "brak/kopie" << false << true;
    QTest::newRow("existing") << "kopie firmy" << true << false;
    QTest::newRow("none") << "" << false << false;
}

void TstBazaWlas::okSaysCopyFolderMissing()
{
    QFETCH(QString, folder);
    QFETCH(bool, utworz);
    QFETCH(bool, ostrzezenie);
    Program p;
    core::FolderArchiwum.clear();
    const QString sciezka = folder.isEmpty() ? QString() : p.env.path(folder);
    if (utworz)
        QVERIFY(QDir().mkpath(sciezka));
    dlgBazaWlas dlg;
    dlg.show();
    QTest::mouseClick(dlg.tabBazaWlas->tabBar(), Qt::LeftButton, {},
                      dlg.tabBazaWlas->tabBar()->tabRect(2).center());
    QCOMPARE(dlg.tabBazaWlas->currentIndex(), 2);
    QLineEdit *pole = dlg.txtKopiaFolder->lineEdit();
    pole->setFocus();
    pole->selectAll();
    QTest::keyClick(pole, Qt::Key_Delete);
    QTest::keyClicks(pole, sciezka);
    click(dlg.cmbOk);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(wartosc("Firma", "Kopia folder"), sciezka);
    if (ostrzezenie) {
        QCOMPARE(p.ask.shown.size(), size_t(1));
        QCOMPARE(p.ask.shown[0].icon, core::MessageBox::Warning);
        QCOMPARE(p.ask.shown[0].text,
                 QStringLiteral("Folder kopii %1 nie istnieje. Ustawienia zapisano, ale kopia bazy nie zostanie "
                                "wykonana, dopóki ten folder nie powstanie albo nie wskażesz innego folderu "
                                "(zakładka Kopia bazy).")
                     .arg(sciezka));
    } else {
        QVERIFY(p.ask.shown.empty());
    }
    QVERIFY(p.boxes.shown.empty());
}

// "Kopiuj bazę..." with a folder just typed on its tab: asked, the folder
// is stored and the copy made there; declined, nothing is stored or copied.
void TstBazaWlas::copyToTheFolderTyped()
{
    Program p;
    core::FolderArchiwum.clear();
    const QString folder = p.env.path(QStringLiteral("kopie firmy"));
    QVERIFY(QDir().mkpath(folder));
    const QString zapisany = wartosc("Firma", "Kopia folder");
    QVERIFY(zapisany != folder);
    dlgBazaWlas dlg;
    dlg.show();
    QTest::mouseClick(dlg.tabBazaWlas->tabBar(), Qt::LeftButton, {},
                      dlg.tabBazaWlas->tabBar()->tabRect(2).center());
    type(dlg.txtKopiaFolder->lineEdit(), folder);
    p.ask.odpowiedzi = {false};
    click(dlg.cmdKopiuj);
    QCOMPARE(p.ask.pytania, QStringList{PytanieFolderKopiiNiezapisany(folder)});
    QCOMPARE(wartosc("Firma", "Kopia folder"), zapisany);
    QVERIFY(QDir(folder).isEmpty());
    p.ask.odpowiedzi = {true};
    click(dlg.cmdKopiuj);
    // Then the copy's own question.
    QCOMPARE(p.ask.pytania.size(), 3);
    QCOMPARE(p.ask.pytania.at(1), PytanieFolderKopiiNiezapisany(folder));
    QVERIFY(p.ask.pytania.at(2).startsWith(QStringLiteral("Wykonana zostanie kopia bazy: Firma.")));
    QCOMPARE(wartosc("Firma", "Kopia folder"), folder);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Kopia Firma.mdb")));
    for (const auto &m : p.ask.shown)
        QVERIFY2(!m.text.contains(QStringLiteral("Ustaw folder kopiowania")), qPrintable(m.text));
    QVERIFY(core::BazaPolaczona);
}

void TstBazaWlas::archiveModeStoredAfterReopen()
{
    Program p;
    {
        dlgBazaWlas dlg;
        dlg.show();
        dlg.cbTylkoOdczyt->setChecked(true);
        click(dlg.cmbOk);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    QVERIFY(core::BazaPolaczona);
    QVERIFY(core::BazaTylkoOdczyt);
    QVERIFY(core::BazaLista[0].TylkoOdczyt);
    QCOMPARE(baseReadOnly(p.env.databasePath()), QStringLiteral("1"));
    QCOMPARE(core::UzytkownikId, QStringLiteral("AD"));

    // Back to normal: "0" stored once writable.
    {
        dlgBazaWlas dlg;
        dlg.show();
        QVERIFY(dlg.cbTylkoOdczyt->isChecked());
        QVERIFY(dlg.cmbOk->isEnabled());
        dlg.cbTylkoOdczyt->setChecked(false);
        click(dlg.cmbOk);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    QVERIFY(!core::BazaTylkoOdczyt);
    QVERIFY(!core::BazaLista[0].TylkoOdczyt);
    QCOMPARE(baseReadOnly(p.env.databasePath()), QStringLiteral("0"));
    // Ticking and clearing again changes nothing.
    dlgBazaWlas dlg;
    dlg.show();
    dlg.cbTylkoOdczyt->setChecked(true);
    dlg.cbTylkoOdczyt->setChecked(false);
    click(dlg.cmbOk);
    QVERIFY(p.ask.pytania.isEmpty());
    QCOMPARE(baseReadOnly(p.env.databasePath()), QStringLiteral("0"));
}

void TstBazaWlas::archiveModeFailingReopen()
{
    Program p;
    core::BaseParSave(core::BazaDb, QStringLiteral("BaseReadOnly"), QStringLiteral("0"));
    dlgBazaWlas dlg;
    dlg.show();
    dlg.cbTylkoOdczyt->setChecked(true);
    // Another user holds the file exclusively: no reopening succeeds.
    {
        Database other;
        other.open(p.env.databasePath());
        other.executeScript(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT"));
        click(dlg.cmbOk);
        // The dialog stays open; nothing stored; the entry keeps its mode.
        QVERIFY(dlg.isVisible());
        QVERIFY(!core::BazaLista[0].TylkoOdczyt);
        QVERIFY(!p.errors.shown.empty());
    }
    QCOMPARE(baseReadOnly(p.env.databasePath()), QStringLiteral("0"));
    // Once the other user is gone, the same OK succeeds.
    click(dlg.cmbOk);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(baseReadOnly(p.env.databasePath()), QStringLiteral("1"));
}

void TstBazaWlas::passwordSetRemovedAndRefused()
{
    Program p;
    dlgBazaWlas dlg;
    dlg.show();
    // Set: typed twice in the password dialog, the file rekeyed, reopened.
    p.ask.nowe.push_back(QStringLiteral("tajne hasło"));
    click(dlg.cmdHaslo);
    QCOMPARE(p.ask.podpisy, QStringList{QStringLiteral("Wprowadź hasło bazy")});
    QCOMPARE(core::BazaLista[0].Haslo.tekst(), QStringLiteral("tajne hasło"));
    QVERIFY(core::BazaPolaczona);
    QVERIFY(!dlg.labHasloJest->isHidden());
    QCOMPARE(dlg.cmdHaslo->text(), QStringLiteral("Usuń hasło..."));
    {
        Database check;
        platform::db::OpenOptions o;
        o.password = QStringLiteral("tajne hasło");
        check.open(p.env.databasePath(), o);
        Database none;
        QVERIFY_THROWS_EXCEPTION(platform::db::DbError, none.open(p.env.databasePath()));
    }

    // Removal refused while another connection has the file: the old
    // password stays and opens it; the database is reopened with it.
    {
        Database other;
        platform::db::OpenOptions o;
        o.password = QStringLiteral("tajne hasło");
        other.open(p.env.databasePath(), o);
        p.ask.odpowiedzi = {true};
        click(dlg.cmdHaslo);
        QVERIFY(p.ask.texts().last().startsWith(QStringLiteral("Hasło bazy danych nie zostało zmienione.")));
        QCOMPARE(core::BazaLista[0].Haslo.tekst(), QStringLiteral("tajne hasło"));
        QVERIFY(core::BazaPolaczona);
        QCOMPARE(dlg.cmdHaslo->text(), QStringLiteral("Usuń hasło..."));
    }
    // Removal: the question, then a plain file.
    p.ask.odpowiedzi = {true};
    click(dlg.cmdHaslo);
    QVERIFY(p.ask.pytania.last().contains(QStringLiteral("Usunąć hasło bazy danych?")));
    QCOMPARE(core::BazaLista[0].Haslo.tekst(), QString());
    Database plain;
    plain.open(p.env.databasePath());
    QVERIFY(!dlg.labHasloBrak->isHidden());
    QVERIFY(p.errors.shown.empty());
}

// Copies made before the password are plain files: the message that the
// password is set says so and names their folder; the copy made after it
// is protected.
void TstBazaWlas::passwordSetNamesEarlierPlainCopies()
{
    Program p;
    const QString kopie = p.env.path(QStringLiteral("kopie firmy"));
    QVERIFY(QDir().mkpath(kopie));
    core::RegWrite(KluczBazy("Firma"), "Kopia folder", kopie);
    core::BaseDisconnect();
    BaseToArchiw(p.env.databasePath(), QString(), true, p.ask);
    QVERIFY(QFile::copy(p.env.databasePath(), kopie + QStringLiteral("/Kopia Firma z dnia 01-03-2024.mdb")));
    // Not copies of this database.
    QVERIFY(QFile::copy(p.env.databasePath(), kopie + QStringLiteral("/Kopia Inna.mdb")));
    QVERIFY(QFile::copy(p.env.databasePath(), kopie + QStringLiteral("/Kopia Firma z dnia wczoraj.mdb")));
    QVERIFY(core::BaseConnect(p.env.databasePath(), QString(), false, false));
    QCOMPARE(KopieBezHasla(QStringLiteral("Firma")),
             (QStringList{kopie + QStringLiteral("/Kopia Firma z dnia 01-03-2024.mdb"),
                          kopie + QStringLiteral("/Kopia Firma.mdb")}));
    p.ask.shown.clear();

    dlgBazaWlas dlg;
    dlg.show();
    p.ask.nowe.push_back(QStringLiteral("tajne hasło"));
    click(dlg.cmdHaslo);
    QCOMPARE(core::BazaLista[0].Haslo.tekst(), QStringLiteral("tajne hasło"));
    QCOMPARE(p.ask.shown.size(), size_t(1));
    QCOMPARE(p.ask.shown[0].text,
             QStringLiteral("Baza danych została zabezpieczona nowym hasłem.\n\nKopie bazy wykonane przed ustawieniem "
                            "hasła (plików: 2) nie są chronione hasłem: każdy, kto może odczytać folder kopii %1, "
                            "odczyta z nich dane firmy. Usuń je albo przenieś w bezpieczne miejsce. Kopie wykonane "
                            "od teraz są chronione hasłem.")
                 .arg(kopie));

    // The next copy replaces the current one with a protected file; the
    // daily copy of that earlier day stays plain.
    core::BaseDisconnect();
    BaseToArchiw(p.env.databasePath(), QStringLiteral("tajne hasło"), true, p.ask);
    QVERIFY(core::BaseConnect(p.env.databasePath(), QStringLiteral("tajne hasło"), false, false));
    QCOMPARE(KopieBezHasla(QStringLiteral("Firma")), QStringList{kopie + QStringLiteral("/Kopia Firma z dnia 01-03-2024.mdb")});
    QVERIFY(p.errors.shown.empty());
}

// "Zapisz" of the password dialog with both boxes empty sets no password:
// after the question the other windows close and the database is opened
// again, the file and the entry as they were.
void TstBazaWlas::passwordEmptyReopens()
{
    Program p;
    p.ask.oknoHasla = true;
    QPointer<QWidget> inne(new QWidget);
    inne->setObjectName(QStringLiteral("karKADOK"));
    inne->setAttribute(Qt::WA_DeleteOnClose);
    forms_common::FormLoaded(inne);
    inne->show();
    // A temporary table lives as long as its connection.
    core::BazaDb.execute(QStringLiteral("CREATE TEMP TABLE polaczenie (x)"));
    dlgBazaWlas dlg;
    dlg.show();
    NaModalnym<core::dlgBazaHaslo> haslo([](core::dlgBazaHaslo *d) {
        QVERIFY(d->txtOpis->text().isEmpty() && d->txtHaslo->text().isEmpty());
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    click(dlg.cmdHaslo);
    QVERIFY(haslo.zrobione());
    // The question and nothing else.
    QCOMPARE(p.ask.texts(), QStringList{QStringLiteral(
                                "Zmiana hasła wymaga zamknięcia bazy i ponownego jej otwarcia w trybie wyłączności. "
                                "Wszystkie otwarte okna programu zostaną zamknięte. Kontynuować?")});
    QApplication::processEvents();
    QVERIFY(inne.isNull() || !inne->isVisible());
    QVERIFY(!forms_common::FormFind(QStringLiteral("karKADOK")));
    QVERIFY(core::BazaPolaczona);
    QCOMPARE(core::BazaDb.scalar(QStringLiteral("SELECT count(*) FROM sqlite_temp_master")).toInt(), 0);
    QCOMPARE(core::BazaLista[0].Haslo.tekst(), QString());
    QVERIFY(!dlg.labHasloBrak->isHidden());
    QCOMPARE(dlg.cmdHaslo->text(), QStringLiteral("Wprowadź hasło..."));
    Database plain;
    plain.open(p.env.databasePath());
    QCOMPARE(p.ask.texts().size(), 1);
    QVERIFY(p.errors.shown.empty());
}

// A password typed into the program's dialog for "Wprowadź hasło...", and
// the same password once "Usuń hasło..." removed it, leave no copy of its
// characters as the boxes hold them (UTF-16) in the process's memory: every
// box is emptied and wiped, every clear copy wiped when it is done with.
void TstBazaWlas::passwordLeavesNoCopy()
{
    Program p;
    p.ask.oknoHasla = true;
    QString haslo = QStringLiteral("Q") + QString::number(QRandomGenerator::global()->generate64(), 36).left(12);
    const QByteArray utf16(reinterpret_cast<const char *>(haslo.utf16()), haslo.size() * 2);
    dlgBazaWlas dlg;
    dlg.show();
    {
        NaModalnym<core::dlgBazaHaslo> okno([&](core::dlgBazaHaslo *d) {
            QTest::keyClicks(d->txtOpis, haslo);
            QTest::keyClicks(d->txtHaslo, haslo);
            QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        });
        click(dlg.cmdHaslo);
        QVERIFY(okno.zrobione());
    }
    QVERIFY(core::BazaPolaczona);
    QVERIFY(!core::BazaLista[0].Haslo.isEmpty());
    // The test's own copy wiped (its only holder).
    std::fill(haslo.begin(), haslo.end(), QChar(u'#'));
    QCOMPARE(fixture::copiesInMemory(utf16), 0);

    p.ask.odpowiedzi = {true};
    click(dlg.cmdHaslo);
    QVERIFY(core::BazaLista[0].Haslo.isEmpty());
    QVERIFY(core::BazaPolaczona);
    QCOMPARE(fixture::copiesInMemory(utf16), 0);
    QVERIFY(p.errors.shown.empty());
}

void TstBazaWlas::renameFromDialog()
{
    Program p;
    dlgBazaWlas dlg;
    dlg.show();
    p.ask.nazwa = QStringLiteral("Biuro");
    click(dlg.cmdZmienNazwe);
    QCOMPARE(dlg.txtNazwaBazy->text(), QStringLiteral("Biuro"));
    QCOMPARE(dlg.txtSciezkaBazy->text(), p.env.path(QStringLiteral("Biuro.mdb")));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Właściwości: Biuro"));
    // OK writes the settings under the key of the new name.
    dlg.cbKopia->setChecked(true);
    click(dlg.cmbOk);
    QCOMPARE(wartosc("Biuro", "Kopia"), QStringLiteral("1"));
    QVERIFY(!core::RegKeyExists(KluczBazy("Firma")));
    // A bad name: refused, the dialog shows the old one.
    dlgBazaWlas again;
    again.show();
    p.ask.nazwa = QStringLiteral("zła/nazwa");
    click(again.cmdZmienNazwe);
    QCOMPARE(again.txtNazwaBazy->text(), QStringLiteral("Biuro"));
}

void TstBazaWlas::propertiesKeepToTheFileOpened_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<bool>("poZmianie");
    QTest::newRow("archive mode") << "tryb" << false;
    QTest::newRow("password left empty") << "puste" << false;
    QTest::newRow("password set") << "haslo" << false;
    QTest::newRow("password set, the name replaced once it was set") << "haslo" << true;
}

// Another program moves the open database away and puts another file under
// its name: the archive mode and the password of the properties never
// reopen that file nor write their setting into it; a password set before
// the name was replaced is said to be set.
void TstBazaWlas::propertiesKeepToTheFileOpened()
{
    QFETCH(QString, polecenie);
    QFETCH(bool, poZmianie);
    Program p;
    const QString path = p.env.databasePath();
    const QString przeniesiona = p.env.path(QStringLiteral("przeniesiona.mdb"));
    const QString obca = p.env.path(QStringLiteral("obca.mdb"));
    const QString trybPrzed = baseReadOnly(path);
    QVERIFY(QFile::copy(path, obca));
    const QByteArray obcaPrzed = [&] {
        QFile f(obca);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const auto podmien = [&] {
        QVERIFY(QFile::rename(path, przeniesiona));
        QVERIFY(QFile::copy(obca, path));
    };
    if (!poZmianie)
        podmien();
    platform::db::maint::TempCopy::atRename = [&](const QString &to, bool renamed) {
        if (poZmianie && renamed && QFileInfo(to).fileName() == QFileInfo(path).fileName())
            podmien();
    };
    dlgBazaWlas dlg;
    dlg.show();
    if (polecenie == QLatin1String("tryb")) {
        dlg.cbTylkoOdczyt->setChecked(true);
        click(dlg.cmbOk);
    } else {
        p.ask.nowe.push_back(polecenie == QLatin1String("puste") ? QString() : QStringLiteral("tajne hasło"));
        click(dlg.cmdHaslo);
    }
    platform::db::maint::TempCopy::atRename = {};
    const QString texts = p.ask.texts().join('|');
    QVERIFY(!core::BazaPolaczona);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), obcaPrzed);
    QVERIFY(!core::BazaLista[0].TylkoOdczyt);
    if (poZmianie) {
        QVERIFY2(texts.contains(QStringLiteral("Operacja na bazie danych została wykonana, ale nazwa")), qPrintable(texts));
        QCOMPARE(core::BazaLista[0].Haslo.tekst(), QStringLiteral("tajne hasło"));
        QCOMPARE(baseReadOnly(przeniesiona, QStringLiteral("tajne hasło")), trybPrzed);
    } else {
        QVERIFY2(texts.contains(QStringLiteral("prowadzi teraz do innego pliku")), qPrintable(texts));
        QCOMPARE(core::BazaLista[0].Haslo.tekst(), QString());
        QCOMPARE(baseReadOnly(przeniesiona), trybPrzed);
    }
    QVERIFY(!texts.contains(QStringLiteral("została zabezpieczona")));
}

void TstBazaWlas::handyListAddRemoveTick()
{
    Program p;
    const QString druga = p.env.createDatabase(QStringLiteral("Druga.mdb"));
    {
        Database db;
        db.open(druga);
        db.execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny) "
                                  "VALUES ('AD', 'Administrator', 'Programu', 1, 1)"));
    }
    core::RegWrite(core::ProgramKluczBiezacy(), QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
    // The administrator has no password: each check shows the login list.
    p.ask.wybory = {QStringLiteral("AD"), QStringLiteral("AD")};
    const QString uzytkownik = core::UzytkownikId;
    dlgBazaRejestr dlg;
    dlg.show();
    QCOMPARE(dlg.lbBazy->count(), 1);
    QCOMPARE(dlg.lbBazy->item(0)->text(), QStringLiteral("Firma"));
    QCOMPARE(dlg.lbBazy->item(0)->checkState(), Qt::Checked);
    QCOMPARE(dlg.txtFolderBazy->text(), p.env.databasePath());

    // Add: checked, added with the defaults, selected.
    p.ask.wybor = druga;
    click(dlg.cmdDodaj);
    QCOMPARE(dlg.lbBazy->count(), 2);
    QCOMPARE(dlg.lbBazy->currentItem()->text(), QStringLiteral("Druga"));
    QCOMPARE(wartosc("Druga", "Folder"), druga);
    QCOMPARE(wartosc("Druga", "Aktywna"), QStringLiteral("1"));
    QCOMPARE(dlg.txtFolderBazy->text(), druga);
    QVERIFY(dlg.lstProgramy->count() >= 1);
    // Inspecting another database never changes the logged-in user.
    QCOMPARE(core::UzytkownikId, uzytkownik);

    // A file of the same name elsewhere: refused, the entry keeps its path.
    QDir().mkpath(p.env.path(QStringLiteral("inny")));
    const QString inna = p.env.createDatabase(QStringLiteral("inny/Druga.mdb"));
    {
        Database db;
        db.open(inna);
        db.execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny) "
                                  "VALUES ('AD', 'Administrator', 'Programu', 1, 1)"));
    }
    p.ask.wybor = inna;
    click(dlg.cmdDodaj);
    QCOMPARE(dlg.lbBazy->count(), 2);
    QCOMPARE(wartosc("Druga", "Folder"), druga);
    QVERIFY(p.ask.texts().last().contains(QStringLiteral("jest już baza o nazwie: Druga")));

    // Untick: written at once, even when the dialog is then cancelled; the
    // settings shown stay until an entry is selected, which shows the note
    // for an inactive one in their place, the dialog keeping its size.
    QListWidgetItem *it = dlg.lbBazy->currentItem();
    const QSize rozmiar = dlg.size();
    it->setCheckState(Qt::Unchecked);
    QCOMPARE(wartosc("Druga", "Aktywna"), QStringLiteral("0"));
    QVERIFY(dlg.tabWlas->isVisibleTo(&dlg));
    QVERIFY(!dlg.labNieAktywna->isVisibleTo(&dlg));
    dlg.lbBazy->setCurrentRow(dlg.lbBazy->row(it) == 0 ? 1 : 0);
    dlg.lbBazy->setCurrentItem(it);
    QVERIFY(dlg.labNieAktywna->isVisibleTo(&dlg));
    QVERIFY(!dlg.tabWlas->isVisibleTo(&dlg));
    QCOMPARE(dlg.size(), rozmiar);

    // Remove: asked; the key goes, the file stays.
    p.ask.odpowiedzi = {true};
    click(dlg.cmdUsun);
    QVERIFY(p.ask.pytania.last().startsWith(QStringLiteral("Wskazanie do bazy: Druga zostanie usunięte")));
    QVERIFY(!core::RegKeyExists(KluczBazy("Druga")));
    QVERIFY(QFileInfo::exists(druga));
    QCOMPARE(dlg.lbBazy->count(), 1);
    click(dlg.cmdZamknij);
    QVERIFY(core::BazaPolaczona);
    QCOMPARE(core::BazaDb.path(), p.env.databasePath());
}

// "Dodaj" refuses a file whose name holds a format character with the
// sentence the renames give, before the file is checked or logged into.
void TstBazaWlas::handyListAddRefusesFormatCharacters_data()
{
    QTest::addColumn<QString>("nazwa");
    QTest::newRow("format character") << QStringLiteral("Faktura\u202Efdp.exe");
    QTest::newRow("control characters") << QStringLiteral("Tab\tX\x1bY");
}

void TstBazaWlas::handyListAddRefusesFormatCharacters()
{
    QFETCH(QString, nazwa);
    Program p;
    const QString zla = p.env.createDatabase(nazwa + QStringLiteral(".mdb"));
    p.ask.wybory = {QStringLiteral("AD")};
    dlgBazaRejestr dlg;
    dlg.show();
    p.ask.wybor = zla;
    click(dlg.cmdDodaj);
    QCOMPARE(dlg.lbBazy->count(), 1);
    QCOMPARE(dlg.lbBazy->item(0)->text(), QStringLiteral("Firma"));
    QCOMPARE(p.ask.texts(), QStringList{core::NazwaBazyBlad(nazwa)});
    QVERIFY(p.ask.logowania.isEmpty());
    QStringList klucze;
    QVERIFY(core::RegKeyEnum(core::kKluczBazy, klucze));
    QCOMPARE(klucze.filter(nazwa.left(3)), QStringList());
}

void TstBazaWlas::handyListSettingsFollowSelection()
{
    Program p;
    core::RegBaseKeySave(QStringLiteral("Druga"), p.env.path(QStringLiteral("Druga.mdb")));
    core::RegWrite(KluczBazy("Druga"), "Replika", "1");
    core::RegWrite(KluczBazy("Druga"), "Replika folder", "/replika/druga");
    dlgBazaRejestr dlg;
    dlg.show();
    QCOMPARE(dlg.lbBazy->count(), 2);
    // The last ticked entry is selected: Druga.
    QCOMPARE(dlg.pokazany(), QStringLiteral("Druga"));
    type(dlg.txtKopiadni, QStringLiteral("7"));
    // Moving to Firma writes Druga's settings, shows Firma's.
    dlg.lbBazy->setCurrentRow(0);
    QCOMPARE(dlg.pokazany(), QStringLiteral("Firma"));
    QCOMPARE(wartosc("Druga", "Kopia co dni"), QStringLiteral("7"));
    QCOMPARE(dlg.txtKopiadni->text(), QStringLiteral("3"));
    dlg.cbDefrag->setChecked(true);
    click(dlg.cmdZapisz);
    QCOMPARE(wartosc("Firma", "Defragmentacja"), QStringLiteral("1"));
    // No replica tab was shown: the replica values of both stay as they were.
    QCOMPARE(wartosc("Druga", "Replika"), QStringLiteral("1"));
    QCOMPARE(wartosc("Druga", "Replika folder"), QStringLiteral("/replika/druga"));
    QCOMPARE(wartosc("Firma", "Replika"), QStringLiteral("<brak>"));
}

// "Zmień &nazwę...": a name another entry has (in any case), a bad name, a
// file of that name on the disk and the open database are refused with
// nothing changed; a good name renames the file and the entry together,
// with the edits shown and every value of the entry.
void TstBazaWlas::handyListRename()
{
    Program p;
    const QString druga = p.env.createDatabase(QStringLiteral("Druga.mdb"));
    const QString trzecia = p.env.createDatabase(QStringLiteral("Trzecia.mdb"));
    p.env.createDatabase(QStringLiteral("Magazyn.mdb"));   // on the disk, not on the list
    core::RegBaseKeySave(QStringLiteral("Druga"), druga);
    core::RegBaseKeySave(QStringLiteral("Trzecia"), trzecia);
    core::RegWrite(KluczBazy("Druga"), QStringLiteral("Defragmentacja data"), QStringLiteral("2026-01-02 10:00:00"));
    dlgBazaRejestr dlg;
    dlg.show();
    QCOMPARE(dlg.lbBazy->count(), 3);
    dlg.lbBazy->setCurrentRow(1);
    QCOMPARE(dlg.pokazany(), QStringLiteral("Druga"));
    type(dlg.txtKopiadni, QStringLiteral("9"));

    struct Odmowa {
        const char *nazwa;
        const char *powod;
    };
    for (const Odmowa &o : {Odmowa{"Trzecia", "jest już baza o nazwie: Trzecia"},
                            Odmowa{"TRZECIA", "jest już baza o nazwie: Trzecia"},
                            Odmowa{"Firma", "jest już baza o nazwie: Firma"},
                            Odmowa{"zła/nazwa", "nie może zawierać znaków"},
                            Odmowa{" Druga2", "nie może zaczynać się ani kończyć"},
                            Odmowa{"Magazyn", "istnieje na dysku"},
                            // Shown as "Fakturaexe.pdf": never a file's name.
                            Odmowa{"Faktura\u202Efdp.exe", "niewidocznych znaków formatujących"},
                            Odmowa{"Biuro\u200B", "niewidocznych znaków formatujących"}}) {
        p.ask.nazwa = QString::fromUtf8(o.nazwa);
        click(dlg.cmdZmienNazwe);
        QVERIFY2(p.ask.texts().last().contains(QString::fromUtf8(o.powod)), qPrintable(p.ask.texts().last()));
        QCOMPARE(wartosc("Trzecia", "Folder"), trzecia);
        QCOMPARE(wartosc("Firma", "Folder"), p.env.databasePath());
        QCOMPARE(wartosc("Druga", "Folder"), druga);
        QVERIFY(QFileInfo::exists(druga));
        QCOMPARE(dlg.lbBazy->count(), 3);
        QCOMPARE(QDir(p.env.dir()).entryList({QStringLiteral("Faktura*"), QStringLiteral("Biuro*")}), QStringList());
    }

    p.ask.nazwa = QStringLiteral("Biuro");
    click(dlg.cmdZmienNazwe);
    const QString biuro = p.env.path(QStringLiteral("Biuro.mdb"));
    QVERIFY(!QFileInfo::exists(druga));
    QVERIFY(QFileInfo::exists(biuro));
    QVERIFY(!core::RegKeyExists(KluczBazy("Druga")));
    QCOMPARE(wartosc("Biuro", "Folder"), biuro);
    QCOMPARE(wartosc("Biuro", "Kopia co dni"), QStringLiteral("9"));
    QCOMPARE(wartosc("Biuro", "Defragmentacja data"), QString());
    QCOMPARE(dlg.pokazany(), QStringLiteral("Biuro"));
    QCOMPARE(dlg.lbBazy->currentItem()->text(), QStringLiteral("Biuro"));
    QCOMPARE(dlg.txtFolderBazy->text(), biuro);
    QCOMPARE(dlg.lbBazy->count(), 3);
    Database renamed;
    renamed.open(biuro);   // the file itself, whole

    // The open database is renamed in its properties, not here.
    dlg.lbBazy->setCurrentRow(0);
    QCOMPARE(dlg.pokazany(), QStringLiteral("Firma"));
    p.ask.nazwa = QStringLiteral("Centrala");
    click(dlg.cmdZmienNazwe);
    QVERIFY(p.ask.texts().last().contains(QStringLiteral("jest otwarta w programie")));
    QCOMPARE(wartosc("Firma", "Folder"), p.env.databasePath());
    QVERIFY(core::BazaPolaczona);
    QVERIFY(p.errors.shown.empty());
}

// "Otwieraj tę bazę jako pierwszą...": one entry at a time, saved with the
// entry's settings (Cancel drops it), shown bold, and following a rename.
void TstBazaWlas::handyListFirstDatabase()
{
    Program p;
    const QString druga = p.env.createDatabase(QStringLiteral("Druga.mdb"));
    core::RegBaseKeySave(QStringLiteral("Druga"), druga);
    const auto startowa = [] {
        return core::RegValueQuery(core::ProgramKluczBiezacy(), core::kBazaStartowa).toString();
    };
    {
        dlgBazaRejestr dlg;
        dlg.show();
        QCOMPARE(dlg.pokazany(), QStringLiteral("Druga"));
        QVERIFY(!dlg.cbStartowa->isChecked());
        dlg.cbStartowa->setChecked(true);
        click(dlg.cmdZamknij);
        QVERIFY(startowa().isEmpty());
    }
    {
        dlgBazaRejestr dlg;
        dlg.show();
        dlg.cbStartowa->setChecked(true);
        // Moving to Firma saves Druga as the first; Firma's box is clear.
        dlg.lbBazy->setCurrentRow(0);
        QCOMPARE(startowa(), QStringLiteral("Druga"));
        QVERIFY(!dlg.cbStartowa->isChecked());
        QVERIFY(dlg.lbBazy->item(1)->font().bold());
        QVERIFY(!dlg.lbBazy->item(0)->font().bold());
        // Firma ticked: it becomes the only first one.
        dlg.cbStartowa->setChecked(true);
        click(dlg.cmdZapisz);
        QCOMPARE(startowa(), QStringLiteral("Firma"));
    }
    {
        dlgBazaRejestr dlg;
        dlg.show();
        QVERIFY(dlg.lbBazy->item(0)->font().bold());
        QVERIFY(!dlg.lbBazy->item(1)->font().bold());
        dlg.lbBazy->setCurrentRow(0);
        QVERIFY(dlg.cbStartowa->isChecked());
        dlg.cbStartowa->setChecked(false);
        dlg.lbBazy->setCurrentRow(1);
        QVERIFY(startowa().isEmpty());
        dlg.cbStartowa->setChecked(true);
        // A rename carries the choice.
        p.ask.nazwa = QStringLiteral("Sklep");
        click(dlg.cmdZmienNazwe);
        QCOMPARE(startowa(), QStringLiteral("Sklep"));
        QVERIFY(dlg.cbStartowa->isChecked());
        click(dlg.cmdZapisz);
        QCOMPARE(startowa(), QStringLiteral("Sklep"));
    }
    QVERIFY(p.errors.shown.empty());
}

// A database of the list that a crash left with a change cut short (its
// journal beside it): the list shows its programs all the same, the change
// rolled back, and no error is logged.
void TstBazaWlas::handyListShowsACrashedDatabase()
{
    Program p;
    const QString druga = p.env.createDatabase(QStringLiteral("Druga.mdb"));
    {
        Database db;
        db.open(druga);
        db.execute(QStringLiteral("CREATE TABLE balast (t TEXT)"));
        platform::db::Transaction tx(db);
        for (int i = 0; i < 2000; ++i)
            db.execute(QStringLiteral("INSERT INTO balast VALUES (?)"), {QString(200, QChar(u'a' + i % 26))});
        tx.commit();
    }
    QVERIFY(fixture::przerwanaZmiana(druga, {}, QStringLiteral("UPDATE balast SET t = 'przerwana'")));
    QVERIFY(QFileInfo(druga + QStringLiteral("-journal")).size() > 0);
    core::RegBaseKeySave(QStringLiteral("Druga"), druga);

    dlgBazaRejestr dlg;
    dlg.show();
    QCOMPARE(dlg.pokazany(), QStringLiteral("Druga"));
    QVERIFY(dlg.lstProgramy->count() >= 1);
    QVERIFY(dlg.lstProgramy->item(0)->text().contains(QStringLiteral(" w. ")));
    QVERIFY(!QFileInfo::exists(druga + QStringLiteral("-journal")));
    QVERIFY(p.errors.shown.empty());
    Database db;
    db.open(druga);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM balast WHERE t = 'przerwana'")).toLongLong(), 0);
}

QTEST_MAIN(TstBazaWlas)
#include "tst_bazawlas.moc"
