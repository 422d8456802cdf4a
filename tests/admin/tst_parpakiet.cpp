// The program parameters dialog: what it shows on opening (the kept copies
// from memory, the rest from the program key), every value written (the
// folders also under the suite key) and copied into memory, the folder
// check that stops a save before anything is written, Cancel, the automatic
// refresh, the default user, and the command of the main window putting the
// window size and the grid fonts into effect at once.

#include "admin/dlgParPakiet.h"
#include "core/baza.h"
#include "core/forms/dlgError.h"
#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowatest.h"
#include "fixtures/testenv.h"
#include "fixtures/wejscie.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowregistry.h"
#include "main_window/mdiMenu.h"
#include "platform/controls/wolclick.h"
#include "platform/controls/wolcolor.h"
#include "platform/controls/wolupdown.h"
#include "platform/settings/settingsstore.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using admin::dlgParPakiet;
using platform::controls::WolClick;

namespace {

// A stored value, "<brak>" when missing (read without writing anything).
QString stored(const QString &key, const QString &name)
{
    // An invalid variant means the value is missing, so a value stored as empty text comes back as
    // "" and not as "<brak>". The checks for an empty folder and for the cleared default user rely
    // on that difference.
    const QVariant v = core::RegValueQuery(key, name);
    return v.isValid() ? v.toString() : QStringLiteral("<brak>");
}
QString reg(const QString &name) { return stored(core::ProgramKlucz, name); }
QString regPakiet(const QString &name) { return stored(core::kKluczPakiet, name); }

// A list window that records grid refreshes.
class Kartoteka : public QWidget, public forms_common::WndGridRefresh {
public:
    Kartoteka() { setObjectName(QStringLiteral("karTest")); }
    QStringList rozmiary;
    // Notes the font size in memory at the moment of the refresh, so the list proves both how many
    // refreshes came and that the new size was already in memory when they did.
    void GridRefresh() override { rozmiary << core::RozmiarCzcionkiKartoteki; }
};

// Maps the index used by the data rows to a folder field. The order matters: badFolderStopsSave
// takes a higher index for a folder checked later. The index must lie in 0 to 5, as nothing checks
// it here.
WolClick *folder(dlgParPakiet &d, int i)
{
    WolClick *const pola[] = {d.txtFolderPakiet,   d.txtFolderBaza,      d.txtFolderArchiwum,
                              d.txtFolderRoboczy,  d.txtFolderDokumenty, d.txtFolderPomoc};
    return pola[i];
}

} // namespace

// Qt Test calls init and cleanup around each test function and around each data row, so every case
// gets its own environment. The settings in core are globals that outlive a case, which is why
// init sets some of them again by hand.
class TstParPakiet : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsCurrentValues();
    void writesEveryValue();
    void badFolderStopsSave_data();
    void badFolderStopsSave();
    void acceptedFolders_data();
    void acceptedFolders();
    void cancelWritesNothing();
    void autoRefreshTicksAndMinutes();
    void defaultUserKeptOrCleared();
    void saveAtExitThisRun();
    void storeFailureReported_data();
    void storeFailureReported();
    void commandAppliesAtOnce();

private:
    std::unique_ptr<TestEnv> m_env;
    // Declared after m_env, so it is also destroyed first if cleanup has not already released
    // both.
    std::unique_ptr<Komunikaty> m_msg;
};

void TstParPakiet::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->isValid());
    core::RegPakietKeyCreate();
    // These globals still hold what the previous case saved. They are blanked before the key is
    // opened again, and badFolderStopsSave counts on FolderPakiet being empty at its start.
    core::FolderBaza = core::FolderArchiwum = core::FolderRoboczy = core::FolderPomoc = core::FolderDokumenty =
        core::FolderPakiet = core::FolderRaport = QString();
    core::RegPakietKeyOpen();
    core::KolorTla = QStringLiteral("-2147483624");
    // Three active users cover the rule for the user list: JK gets a level for the program below,
    // AN has no level but is an administrator, and XX has neither and must not be listed.
    m_env->db().execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin) VALUES "
                                       "('JK', 'Kowal', 'Jan', 1, 0), ('AN', 'Nowak', 'Anna', 1, 1), "
                                       "('XX', 'Obcy', 'Ktoś', 1, 0)"));
    m_env->db().execute(QStringLiteral("INSERT INTO dbupr (Indprg, Indoso, Poziom) VALUES ('PE', 'JK', 'E+W')"));
    m_msg = std::make_unique<Komunikaty>();
}

void TstParPakiet::cleanup()
{
    // Releases in the reverse order of init: the message recorder goes before the environment it
    // was created in.
    m_msg.reset();
    m_env.reset();
}

void TstParPakiet::showsCurrentValues()
{
    // The kept copies come from memory, even where the key holds another value.
    core::BezMapi = QStringLiteral("2");
    // Memory holds 2 and the key 0 on purpose. The dialog is expected to show "Outlook", the text
    // for 2, so a dialog reading the key would fail here.
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Bez MAPI"), QStringLiteral("0"));
    core::AutoRefresh = QStringLiteral("15");
    core::RozmiarMdi = QStringLiteral("800x600");
    core::PoprawDwuklik = QStringLiteral("0");
    core::NieZamykaj = QStringLiteral("1");
    core::RozmiarCzcionkiKartoteki = QStringLiteral("12");
    core::RozmiarCzcionkiSlownika = QStringLiteral("17");
    core::FolderBaza = m_env->dir();
    // Opening shows the folder text as it stands. The check that a folder exists belongs to
    // saving, so this path need not exist on the test machine.
    core::FolderPakiet = QStringLiteral("/opt/zenkor");
    // The rest from the key.
    for (const auto &[name, value] : {std::pair{"Zapisz przy wyjsciu", "1"}, {"Instancje", "0"},
                                      {"Kolor tla", "255"}, {"Uzytkownik", "JK"}, {"Okno start", "Bank"},
                                      {"Bez okna logowania", "1"}})
        core::RegWrite(core::ProgramKlucz, QString::fromLatin1(name), QString::fromLatin1(value));

    // The fields are filled by the constructor, so the dialog can be examined without being shown.
    dlgParPakiet d(&m_env->db());
    QCOMPARE(d.windowTitle(), QStringLiteral("Parametry programu"));
    QCOMPARE(d.tabParametry->currentIndex(), 0);
    QCOMPARE(d.tabParametry->tabText(1), QStringLiteral("&Foldery"));
    // Filling the fields must not count as a change by the user, or "&Zastosuj" would be enabled
    // from the start.
    QVERIFY(!d.cmdZastosuj->isEnabled());
    QVERIFY(d.chkZapiszPrzyWyjsciu->isChecked());
    QVERIFY(!d.chkInstancje->isChecked());
    QCOMPARE(d.cmbBezMapi->text(), QStringLiteral("Outlook"));
    QVERIFY(d.chkAutoRefresh->isChecked());
    QVERIFY(d.updAutoRefresh->isEnabled());
    QCOMPARE(d.updAutoRefresh->value(), 15);
    QCOMPARE(d.cmbRozmiarMdi->text(), QStringLiteral("800x600"));
    QVERIFY(!d.chkPopraw2Click->isChecked());
    QVERIFY(d.chkNieZamykaj->isChecked());
    QCOMPARE(d.clrKolorTla->colorNumber(), 255);
    // The colour number keeps red in its lowest byte: 255 is 0x0000FF and must give pure red,
    // where an ordinary RGB reading would give blue.
    QCOMPARE(d.txtPodglad->palette().color(QPalette::Disabled, QPalette::Base), QColor(Qt::red));
    QCOMPARE(d.cmbCzcionkaKartoteki->text(), QStringLiteral("12"));
    QCOMPARE(d.cmbCzcionkaSlownika->text(), QStringLiteral("17"));
    QCOMPARE(d.txtFolderBaza->text(), m_env->dir());
    QCOMPARE(d.txtFolderPakiet->text(), QStringLiteral("/opt/zenkor"));
    // The list stores a short value and shows a longer text: "Bank" in the key appears as
    // "Dokumenty bankowe". The user list works likewise, with "JK" stored and "Kowal Jan" shown.
    QCOMPARE(d.cmbOknoStart->text(), QStringLiteral("Dokumenty bankowe"));
    // The program users only (not "XX", without a level for this program), "(brak)" first.
    QStringList users;
    for (int i = 0; i < d.cmbUzytkownik->entryCount(); ++i)
        users << d.cmbUzytkownik->entryText(i);
    QCOMPARE(users.first(), QStringLiteral("(brak)"));
    QVERIFY(users.contains(QStringLiteral("Kowal Jan")));
    QVERIFY(users.contains(QStringLiteral("Nowak Anna")));
    QVERIFY(!users.contains(QStringLiteral("Obcy Ktoś")));
    QCOMPARE(d.cmbUzytkownik->text(), QStringLiteral("Kowal Jan"));
    QVERIFY(d.chkBezLogowania->isChecked());

    // Nothing stored: the defaults.
    platform::settings::SettingsStore &s = m_env->settings();
    // The values are deleted rather than blanked, because a missing value calls for the default
    // while an empty one is a stored choice.
    for (const char *name : {"Zapisz przy wyjsciu", "Instancje", "Kolor tla", "Uzytkownik", "Okno start",
                             "Bez okna logowania"})
        s.deleteValue(core::ProgramKlucz, QString::fromLatin1(name));
    // The refresh minutes are a kept copy, so the "off" state is set in memory; deleting the value
    // from the key would not change what the dialog shows.
    core::AutoRefresh = QStringLiteral("0");
    // A second dialog is needed because the values are read on construction; the first one keeps
    // what it loaded.
    dlgParPakiet e(&m_env->db());
    QVERIFY(!e.chkZapiszPrzyWyjsciu->isChecked());
    QVERIFY(e.chkInstancje->isChecked());
    QCOMPARE(e.clrKolorTla->colorNumber(), -2147483624LL);
    QCOMPARE(e.cmbUzytkownik->text(), QStringLiteral("(brak)"));
    QCOMPARE(e.cmbOknoStart->text(), QStringLiteral("(brak)"));
    QVERIFY(!e.chkBezLogowania->isChecked());   // off unless chosen
    QVERIFY(!e.chkAutoRefresh->isChecked());
    QVERIFY(!e.updAutoRefresh->isEnabled());
    QCOMPARE(e.updAutoRefresh->value(), 0);
}

void TstParPakiet::writesEveryValue()
{
    QStringList helps;
    QList<int> timers;
    // The two callbacks stand in for the main window. The first notes FolderPomoc as it is when
    // called, so the check further down also proves that memory is updated before the help
    // callback runs.
    admin::ParPakietSkutki skutki{[&] { helps << core::FolderPomoc; }, [&](int m) { timers << m; }};
    const QString pakiet = m_env->path(QStringLiteral("pakiet"));
    QVERIFY(QDir().mkpath(pakiet));
    // The report folder has no field in the dialog. It must still be written under both keys from
    // memory, and this path, which need not exist, must not stop the save.
    core::FolderRaport = QStringLiteral("/raporty");

    dlgParPakiet d(&m_env->db(), skutki);
    d.chkZapiszPrzyWyjsciu->setChecked(true);
    d.chkInstancje->setChecked(false);
    d.cmbBezMapi->setValue(QStringLiteral("3"));
    d.chkAutoRefresh->setChecked(true);
    d.updAutoRefresh->setValue(25);
    d.cmbRozmiarMdi->setValue(QStringLiteral("1024x768"));
    d.chkPopraw2Click->setChecked(false);
    d.chkNieZamykaj->setChecked(true);
    d.clrKolorTla->choose(65280);
    d.cmbCzcionkaKartoteki->setValue(QStringLiteral("14"));
    d.cmbCzcionkaSlownika->setValue(QStringLiteral("10"));
    d.txtFolderPakiet->setText(pakiet);
    d.txtFolderBaza->setText(m_env->dir());
    // The trailing slash is typed on purpose: the text must reach the keys and memory exactly as
    // entered, without being tidied.
    d.txtFolderArchiwum->setText(m_env->dir() + QLatin1Char('/'));
    // An empty folder is a valid entry and is stored as empty text.
    d.txtFolderRoboczy->setText(QString());
    d.txtFolderDokumenty->setText(pakiet);
    d.txtFolderPomoc->setText(m_env->dir());
    d.cmbUzytkownik->setValue(QStringLiteral("AN"));
    d.chkBezLogowania->setChecked(true);
    d.cmbOknoStart->setValue(QStringLiteral("Kontrahenci"));
    QVERIFY(d.cmdZastosuj->isEnabled());
    d.show();
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // No message means that all six folder fields passed the check, the empty one included.
    QVERIFY(m_msg->shown.empty());

    // Everything is stored as text, with ticks as "1" or "0". The names in the key differ in
    // places from those in memory: "Popraw2Click" here is PoprawDwuklik in core.
    const std::pair<const char *, QString> expected[] = {
        {"Kolor tla", QStringLiteral("65280")},        {"Zapisz przy wyjsciu", QStringLiteral("1")},
        {"Instancje", QStringLiteral("0")},            {"Bez MAPI", QStringLiteral("3")},
        {"Popraw2Click", QStringLiteral("0")},         {"Nie zamykaj", QStringLiteral("1")},
        {"Auto Refresh", QStringLiteral("25")},        {"Rozmiar czcionki kartoteki", QStringLiteral("14")},
        {"Rozmiar czcionki slownika", QStringLiteral("10")}, {"Uzytkownik", QStringLiteral("AN")},
        {"Bez okna logowania", QStringLiteral("1")},
        {"Okno start", QStringLiteral("Kontrahenci")}, {"Rozmiar MDI", QStringLiteral("1024x768")},
    };
    for (const auto &[name, value] : expected)
        QCOMPARE(reg(QString::fromLatin1(name)), value);
    const std::pair<const char *, QString> folders[] = {
        {"Folder pakiet", pakiet},          {"Folder baza", m_env->dir()},
        {"Folder archiwum", m_env->dir() + QLatin1Char('/')}, {"Folder roboczy", QString()},
        {"Folder dokumenty", pakiet},       {"Folder pomoc", m_env->dir()},
        {"Folder raport", QStringLiteral("/raporty")},
    };
    // Each folder must be the same under the program key and the suite key; a save reaching only
    // one of them fails here.
    for (const auto &[name, value] : folders) {
        QCOMPARE(reg(QString::fromLatin1(name)), value);
        QCOMPARE(regPakiet(QString::fromLatin1(name)), value);
    }

    // The in-memory copies.
    QCOMPARE(core::KolorTla, QStringLiteral("65280"));
    QCOMPARE(core::BezMapi, QStringLiteral("3"));
    QCOMPARE(core::AutoRefresh, QStringLiteral("25"));
    QCOMPARE(core::RozmiarMdi, QStringLiteral("1024x768"));
    QCOMPARE(core::PoprawDwuklik, QStringLiteral("0"));
    QCOMPARE(core::NieZamykaj, QStringLiteral("1"));
    QCOMPARE(core::RozmiarCzcionkiKartoteki, QStringLiteral("14"));
    QCOMPARE(core::RozmiarCzcionkiSlownika, QStringLiteral("10"));
    QCOMPARE(core::FolderPakiet, pakiet);
    QCOMPARE(core::FolderArchiwum, m_env->dir() + QLatin1Char('/'));
    QCOMPARE(core::FolderRoboczy, QString());
    QCOMPARE(core::FolderPomoc, m_env->dir());
    QCOMPARE(core::RegParProgRead(QStringLiteral("Zapisz przy wyjsciu")), QStringLiteral("1"));
    // Put into effect: the help file from the new folder, the timer.
    QCOMPARE(helps, QStringList{m_env->dir()});
    QCOMPARE(timers, QList<int>{25});

    // Opened again in the same run: the values just saved.
    dlgParPakiet e(&m_env->db());
    QCOMPARE(e.cmbRozmiarMdi->text(), QStringLiteral("1024x768"));
    QCOMPARE(e.cmbCzcionkaKartoteki->text(), QStringLiteral("14"));
    QCOMPARE(e.cmbUzytkownik->text(), QStringLiteral("Nowak Anna"));
    QCOMPARE(e.clrKolorTla->colorNumber(), 65280);
}

void TstParPakiet::badFolderStopsSave_data()
{
    // The index passed to folder(), from 0 for the program folder to 5 for the help folder.
    QTest::addColumn<int>("pole");
    QTest::addColumn<bool>("plik");   // a file rather than a missing folder
    QTest::addColumn<QString>("komunikat");
    QTest::newRow("programu") << 0 << false
                              << "Błędny folder programu. Wprowadź istniejący folder i spróbuj ponownie.";
    // A path that exists but names a file must be refused just like a missing one, so two of the
    // rows use a file.
    QTest::newRow("baz, plik") << 1 << true << "Błędny folder bazy. Wprowadź istniejący folder i spróbuj ponownie.";
    QTest::newRow("archiwum") << 2 << false
                              << "Błędny folder archiwum. Wprowadź istniejący folder i spróbuj ponownie.";
    QTest::newRow("roboczy, plik") << 3 << true
                                   << "Błędny folder roboczy. Wprowadź istniejący folder i spróbuj ponownie.";
    QTest::newRow("dokumentów") << 4 << false
                                << "Błędny folder dokumentów. Wprowadź istniejący folder i spróbuj ponownie.";
    QTest::newRow("pomocy") << 5 << false
                            << "Błędny folder plików pomocy. Wprowadź istniejący folder i spróbuj ponownie.";
}

void TstParPakiet::badFolderStopsSave()
{
    QFETCH(int, pole);
    QFETCH(bool, plik);
    QFETCH(QString, komunikat);
    // The database file serves as the existing file. The data function runs before init, when
    // there is no environment yet, so the rows carry only a flag and the path is chosen here.
    const QString zly = plik ? m_env->databasePath() : m_env->path(QStringLiteral("nie ma"));
    // Key and memory both start at 255 while the dialog is set to 0, so a write to either one
    // before the folder check would show.
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Kolor tla"), QStringLiteral("255"));
    core::KolorTla = QStringLiteral("255");
    const QString storedBaza = reg(QStringLiteral("Folder baza"));

    dlgParPakiet d(&m_env->db());
    d.show();
    // The focus is checked later, and QApplication::focusWidget gives a widget only while a window
    // of the program is active.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.clrKolorTla->choose(0);
    d.chkNieZamykaj->setChecked(true);
    d.cmbOknoStart->setValue(QStringLiteral("Kasa"));
    // Other settings were changed just above, so a save that wrote them first and checked the
    // folders afterwards would leave traces.
    folder(d, pole)->setText(zly);
    // With two bad folders the dialog must report only the first. Index 5 is left out because the
    // second path would overwrite the one under test.
    if (pole < 5)   // a later bad folder is not examined
        folder(d, 5)->setText(m_env->path(QStringLiteral("też nie ma")));
    // Index 0 is left out for the same reason: a good folder there would replace the bad one.
    if (pole > 0)   // an earlier good one does not stop it
        folder(d, 0)->setText(m_env->dir());
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);

    QVERIFY(d.isVisible());
    QCOMPARE(m_msg->shown.size(), size_t(1));
    QCOMPARE(m_msg->shown[0].title, QStringLiteral("Błąd zapisu folderu"));
    QCOMPARE(m_msg->shown[0].icon, core::MessageBox::Warning);
    QCOMPARE(m_msg->shown[0].text, komunikat);
    // Tab 1 holds the folders. The dialog opened on tab 0, so the failed check must have switched
    // to it.
    QCOMPARE(d.tabParametry->currentIndex(), 1);
    // The folder field is a compound control, so the focus lands on the line edit inside it.
    QCOMPARE(QApplication::focusWidget(), folder(d, pole)->lineEdit());
    QVERIFY(d.cmdZastosuj->isEnabled());
    QCOMPARE(folder(d, pole)->text(), zly);
    // Nothing written, nothing taken into memory.
    QCOMPARE(reg(QStringLiteral("Kolor tla")), QStringLiteral("255"));
    QCOMPARE(core::KolorTla, QStringLiteral("255"));
    // This value was already in the key as "0" before the save, while "Okno start" was not there
    // at all. Hence one must be unchanged and the other still missing, not empty.
    QCOMPARE(reg(QStringLiteral("Nie zamykaj")), QStringLiteral("0"));
    QCOMPARE(core::NieZamykaj, QStringLiteral("0"));
    QCOMPARE(reg(QStringLiteral("Okno start")), QStringLiteral("<brak>"));
    QCOMPARE(reg(QStringLiteral("Folder baza")), storedBaza);
    // For every row but the first, a good program folder was typed and passed the check. It must
    // still not reach memory when a later folder fails.
    QCOMPARE(core::FolderPakiet, QString());
}

void TstParPakiet::acceptedFolders_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::newRow("pusty") << QString();
    // DIR is a placeholder for the environment's folder, which does not exist yet when the data
    // function runs; the test replaces it.
    QTest::newRow("istniejący") << QStringLiteral("DIR");
    QTest::newRow("z ukośnikiem") << QStringLiteral("DIR/");
    QTest::newRow("ze znakami Windows") << QStringLiteral("DIR\\");
}

void TstParPakiet::acceptedFolders()
{
    QFETCH(QString, tekst);
    tekst.replace(QStringLiteral("DIR"), m_env->dir());
    // Backslashes name folders only on Windows.
    if (tekst.endsWith(QLatin1Char('\\')) && QDir::separator() != QLatin1Char('\\'))
        QVERIFY(!dlgParPakiet::FolderIstnieje(tekst));
    else
        QVERIFY(dlgParPakiet::FolderIstnieje(tekst));
    // Where the backslash is not a separator, that row ends here: the refusal was its whole point
    // and there is nothing to save.
    if (!dlgParPakiet::FolderIstnieje(tekst))
        return;
    dlgParPakiet d(&m_env->db());
    d.txtFolderRoboczy->setText(tekst);
    // Zapisz is called directly, without a click on OK. It returns true when the values were saved
    // and leaves the dialog usable.
    QVERIFY(d.Zapisz());
    QCOMPARE(reg(QStringLiteral("Folder roboczy")), tekst);
    QCOMPARE(regPakiet(QStringLiteral("Folder roboczy")), tekst);
    QCOMPARE(core::FolderRoboczy, tekst);
}

void TstParPakiet::cancelWritesNothing()
{
    platform::settings::SettingsStore &s = m_env->settings();
    // Comparing the names shows whether Cancel left any new value in the key. A changed existing
    // value would not show this way, so the font size is checked separately.
    const QStringList before = s.valueNames(core::ProgramKlucz);
    dlgParPakiet d(&m_env->db());
    d.show();
    QVERIFY(!d.cmdZastosuj->isEnabled());
    d.cmbCzcionkaKartoteki->setValue(QStringLiteral("17"));
    QVERIFY(d.cmdZastosuj->isEnabled());
    QTest::mouseClick(d.cmdAnuluj, Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(s.valueNames(core::ProgramKlucz), before);
    QCOMPARE(reg(QStringLiteral("Rozmiar czcionki kartoteki")), QStringLiteral("8"));
    QCOMPARE(core::RozmiarCzcionkiKartoteki, QStringLiteral("8"));

    // "&Zastosuj" saves and disables itself; Cancel afterwards keeps that.
    dlgParPakiet e(&m_env->db());
    e.show();
    e.cmbCzcionkaKartoteki->setValue(QStringLiteral("15"));
    QTest::mouseClick(e.cmdZastosuj, Qt::LeftButton);
    QVERIFY(!e.cmdZastosuj->isEnabled());
    QVERIFY(e.isVisible());
    // Changed again after "&Zastosuj": Cancel must drop this 10 but keep the 15 already saved.
    e.cmbCzcionkaKartoteki->setValue(QStringLiteral("10"));
    QTest::mouseClick(e.cmdAnuluj, Qt::LeftButton);
    QCOMPARE(reg(QStringLiteral("Rozmiar czcionki kartoteki")), QStringLiteral("15"));
    QCOMPARE(core::RozmiarCzcionkiKartoteki, QStringLiteral("15"));
}

void TstParPakiet::autoRefreshTicksAndMinutes()
{
    {
        dlgParPakiet d(&m_env->db());
        QVERIFY(!d.updAutoRefresh->isEnabled());
        QTest::mouseClick(d.chkAutoRefresh, Qt::LeftButton);
        QVERIFY(d.updAutoRefresh->isEnabled());
        QVERIFY(d.cmdZastosuj->isEnabled());
        // Ticked with 0 minutes: stored as off.
        QVERIFY(d.Zapisz());
        // The tick has no stored value of its own; only the minutes are kept. A tick with 0
        // minutes is therefore lost, and the next dialog opens with the box cleared.
        QCOMPARE(reg(QStringLiteral("Auto Refresh")), QStringLiteral("0"));
    }
    {
        dlgParPakiet d(&m_env->db());
        QVERIFY(!d.chkAutoRefresh->isChecked());
        d.chkAutoRefresh->setChecked(true);
        d.updAutoRefresh->setValue(60);
        QVERIFY(d.Zapisz());
        QCOMPARE(core::AutoRefresh, QStringLiteral("60"));
        // Cleared: the minutes go back to 0 and are disabled.
        d.chkAutoRefresh->setChecked(false);
        QCOMPARE(d.updAutoRefresh->value(), 0);
        QVERIFY(!d.updAutoRefresh->isEnabled());
        // The same dialog saves a second time, so 60 in the key must be replaced by 0 and not
        // merely left alone.
        QVERIFY(d.Zapisz());
        QCOMPARE(reg(QStringLiteral("Auto Refresh")), QStringLiteral("0"));
    }
}

void TstParPakiet::defaultUserKeptOrCleared()
{
    // A default user whom this database lacks (the setting serves every
    // database) stays chosen, so saving other settings keeps it.
    core::RegWrite(core::ProgramKlucz, QStringLiteral("Uzytkownik"), QStringLiteral("ZZ"));
    {
        dlgParPakiet d(&m_env->db());
        QCOMPARE(d.cmbUzytkownik->value().toString(), QStringLiteral("ZZ"));
        // With no row in the users table there is no name to show, so the text begins with the
        // code itself.
        QVERIFY(d.cmbUzytkownik->text().startsWith(QStringLiteral("ZZ")));
        // Adding the unknown user to the list while loading must not count as a change.
        QVERIFY(!d.cmdZastosuj->isEnabled());
        d.chkNieZamykaj->setChecked(true);
        QVERIFY(d.Zapisz());
        QCOMPARE(reg(QStringLiteral("Uzytkownik")), QStringLiteral("ZZ"));
        // A change of the users table refreshes the list and keeps the choice.
        m_env->db().execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin) "
                                           "VALUES ('BB', 'Bąk', 'Ewa', 1, 1)"));
        // The new user qualifies as an administrator without any level, as AN does. The reload
        // must add BB without dropping ZZ, which the table still lacks.
        d.cmbUzytkownik->refreshDictionary();
        QVERIFY(d.cmbUzytkownik->exists(QStringLiteral("BB")));
        QCOMPARE(d.cmbUzytkownik->value().toString(), QStringLiteral("ZZ"));
        // "(brak)" stores the empty text.
        d.cmbUzytkownik->setListIndex(0);
        QCOMPARE(d.cmbUzytkownik->text(), QStringLiteral("(brak)"));
        QVERIFY(d.Zapisz());
        // The value must be present and empty. Had it been removed from the key, reg would give
        // "<brak>" and the comparison would fail.
        QCOMPARE(reg(QStringLiteral("Uzytkownik")), QString());
    }
}

// The tick must count in the run in which it is set: right after the save, RegParProgSaveAll has
// to put the remembered value into the key, without a restart.
void TstParPakiet::saveAtExitThisRun()
{
    core::RegParProgSave(QStringLiteral("Ostatnia baza"), QStringLiteral("Firma"));
    dlgParPakiet d(&m_env->db());
    d.chkZapiszPrzyWyjsciu->setChecked(true);
    QVERIFY(d.Zapisz());
    core::RegParProgSaveAll();
    QCOMPARE(reg(QStringLiteral("Ostatnia baza")), QStringLiteral("Firma"));
}

void TstParPakiet::storeFailureReported_data()
{
    QTest::addColumn<QString>("usterka");   // "folder": no folder can hold the store; "dysk": a full disk
    QTest::addColumn<QString>("powod");     // the reason the message gives
    QTest::newRow("folder nie do utworzenia") << "folder" << "Nie można utworzyć folderu";
    QTest::newRow("pełny dysk") << "dysk" << "Brak miejsca na dysku z folderem";
}

// A settings store that takes nothing, found as OK is clicked: a folder
// that cannot be made, or a disk that has become full since the start (a
// file size limit: the store's file cannot grow, as on a full disk). The
// save says so in one Polish sentence over the dialog, naming the settings
// file and the reason; the dialog stays open with the values typed, and
// nothing of them reaches the program's memory.
void TstParPakiet::storeFailureReported()
{
    QFETCH(QString, usterka);
    QFETCH(QString, powod);
    QStringList procedures;
    // Catches the error window, so the test can show that this failure is told by a plain message
    // and not as a program error.
    core::ErrorPresenterSet([&](core::dlgError &e) { procedures << e.errFunkcja; });
    // In the "folder" case the path runs through the database file. A file cannot have children,
    // so creating the folder fails whatever rights the test has.
    const QString plik = usterka == QLatin1String("folder")
        ? m_env->databasePath() + QStringLiteral("/rejestr.db")
        : m_env->path(QStringLiteral("ustawienia/rejestr.db"));
    if (usterka == QLatin1String("dysk")) {
        // A store of its own, whole, closed: its next write must grow a file.
        platform::settings::SettingsStore::setInstancePath(plik);
        core::RegPakietKeyCreate();
        core::RegPakietKeyOpen();
        // The store must be sound before the dialog opens, so that the failure can only come from
        // the limit set later.
        QVERIFY(platform::settings::SettingsStore::instance().lastError().isEmpty());
    }
    // The starting value is not fixed by this test, so it is kept to show at the end that memory
    // did not change.
    const QString bezMapi = core::BezMapi;
    dlgParPakiet d(&m_env->db());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.chkNieZamykaj->setChecked(true);
    d.cmbBezMapi->setValue(QStringLiteral("1"));
    rlimit przed{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &przed) == 0);
    // Growing a file past the limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error instead, as it would on a full disk.
    const auto sygnal = std::signal(SIGXFSZ, SIG_IGN);
    if (usterka == QLatin1String("dysk")) {
        platform::settings::SettingsStore::closeInstance();
        // Only the soft limit is lowered, to 4096 bytes. The hard limit stays, because an ordinary
        // process could not raise it again afterwards.
        const rlimit maly{4096, przed.rlim_max};
        QVERIFY(setrlimit(RLIMIT_FSIZE, &maly) == 0);
    } else {
        platform::settings::SettingsStore::setInstancePath(plik);
    }
    // The result is only kept here and verified after the clean-up: a failing QVERIFY returns at
    // once and would leave the limit, the signal and the store path changed for the following
    // cases.
    const bool klik = fixture::kliknijOknem(d.cmdOK);
    // The limit goes back before the signal handling, so no write can meet the low limit with the
    // default, fatal action in place.
    setrlimit(RLIMIT_FSIZE, &przed);
    std::signal(SIGXFSZ, sygnal);
    platform::settings::SettingsStore::setInstancePath(m_env->settingsPath());
    // The presenter holds a reference to the local list of procedures, so it must be removed
    // before this function ends.
    core::ErrorPresenterSet({});
    QVERIFY(klik);
    QCOMPARE(procedures, QStringList());
    QCOMPARE(m_msg->shown.size(), size_t(1));
    const QString tekst = m_msg->shown.front().text;
    QCOMPARE(m_msg->shown.front().title, QStringLiteral("Parametry programu"));
    QVERIFY2(tekst.startsWith(QStringLiteral("Ustawienia programu nie mogą być zapisane w pliku ")
                              + QDir::toNativeSeparators(QFileInfo(plik).absoluteFilePath()))
                 && tekst.contains(powod) && tekst.contains(QStringLiteral("okno zachowuje wprowadzone wartości")),
             qPrintable(tekst));
    QVERIFY(d.isVisible());
    QVERIFY(d.cmdZastosuj->isEnabled());
    QVERIFY(d.chkNieZamykaj->isChecked());
    QCOMPARE(d.cmbBezMapi->value().toString(), QStringLiteral("1"));
    QCOMPARE(core::NieZamykaj, QStringLiteral("0"));
    QCOMPARE(core::BezMapi, bezMapi);
}

void TstParPakiet::commandAppliesAtOnce()
{
    core::BaseConnect(m_env->databasePath(), m_env->password(), false, false);
    auto *mdi = new main_window::mdiMenu;
    mdi->show();
    QVERIFY(QTest::qWaitForWindowExposed(mdi));
    Kartoteka lista;
    // Makes the list known as an open window, so that the refresh after the save can reach it.
    forms_common::FormLoaded(&lista);
    const QString dir = m_env->dir();

    {
        // Set up before the command, because runCommand does not return until the modal dialog
        // closes. The function given here works the dialog while it is open, and zrobione then
        // confirms that it ran.
        NaModalnym<dlgParPakiet> done([&](dlgParPakiet *d) {
            QCOMPARE(d->parentWidget(), mdi);
            d->cmbRozmiarMdi->setValue(QStringLiteral("800x600"));
            d->cmbCzcionkaKartoteki->setValue(QStringLiteral("12"));
            d->txtFolderPomoc->setText(dir);
            QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        });
        mdi->runCommand(QStringLiteral("mnuParPakiet"));
        QVERIFY(done.zrobione());
    }
    QVERIFY(!mdi->isMaximized());
    // The stored size applies to the whole window with its frame, not to the area inside it.
    QCOMPARE(mdi->frameGeometry().size(), QSize(800, 600));
    // A single entry of "12" means one refresh, made after the new font size was taken into
    // memory.
    QCOMPARE(lista.rozmiary, QStringList{QStringLiteral("12")});

    // "(rozmiar ekranu)": stored as "" and the window maximised at once.
    {
        NaModalnym<dlgParPakiet> done([&](dlgParPakiet *d) {
            QCOMPARE(d->cmbRozmiarMdi->text(), QStringLiteral("800x600"));
            d->cmbRozmiarMdi->setListIndex(0);
            QCOMPARE(d->cmbRozmiarMdi->text(), QStringLiteral("(rozmiar ekranu)"));
            QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        });
        mdi->runCommand(QStringLiteral("mnuParPakiet"));
        QVERIFY(done.zrobione());
    }
    QCOMPARE(reg(QStringLiteral("Rozmiar MDI")), QString());
    // The window system may maximise the window a little later, so the check is repeated until it
    // holds or times out.
    QTRY_VERIFY(mdi->isMaximized());
    // The main window goes before the connection is closed, so it does not outlive the database it
    // was opened with.
    delete mdi;
    core::BaseDisconnect();
}

// Creates the application object that widgets need, then runs the slots in the order declared. The
// class is declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(TstParPakiet)
#include "tst_parpakiet.moc"
