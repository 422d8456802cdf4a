/*
 * Shows the properties of the current database and changes its name, access mode, password, and
 * copy and defragmentation settings. The settings and the access mode are stored with OK, while
 * renaming, the password, copying and defragmenting run at once from their own buttons. Password,
 * mode and name changes first ask to close the program's other windows if there are any. Work on
 * the file itself follows one pattern: take what is needed from the entry of core::BazaBiezaca,
 * disconnect, do the work, open again. The entry's Haslo and TylkoOdczyt change only once the file
 * is known to have changed, because every reopening relies on them.
 */
#include "admin/dlgBazaWlas.h"

#include "admin/konserwacja.h"
#include "admin/ustawieniabazy.h"
#include "core/baza.h"
#include "core/basepar.h"
#include "core/forms/bazalista.h"
#include "core/errorreport.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "forms_common/formservices.h"
#include "forms_common/list/pasma.h"
#include "forms_common/polaformularza.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolclick.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/wolnumber.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/values/money.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTabWidget>
#include <QVBoxLayout>

namespace admin {

using forms_common::etykieta;
using platform::controls::WolClick;
using platform::controls::WolNumber;

namespace {

// The caption only until the constructor replaces it with "Właściwości: " and the database name.
const QString kTytul = QStringLiteral("Właściwości bazy");

// Read-only and not disabled: the text can still be selected and copied unless the caller also
// switches the control off.
QLineEdit *poleTylko(QWidget *parent, const char *nazwa)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nazwa));
    e->setReadOnly(true);
    return e;
}

QCheckBox *pole(QWidget *parent, const char *nazwa, const QString &tekst)
{
    auto *c = new QCheckBox(tekst, parent);
    c->setObjectName(QString::fromLatin1(nazwa));
    return c;
}

// Megabytes with two decimals.
QVariant megabajty(qint64 bytes)
{
    // The raw value counts ten-thousandths, so the multiplication comes before the division to
    // keep the fraction: 1572864 bytes give 15000, that is 1.50 MB. The integer division cuts off
    // the rest. The product fits in 64 bits up to roughly 838 TB.
    return QVariant::fromValue(platform::Money::fromRaw(bytes * 10000 / (1024 * 1024)));
}

// More windows than the main window and this dialog are loaded.
bool inneOkna(QWidget *self)
{
    // This dialog, the main window and the window named "mdiMenu" do not count; one other loaded
    // window is enough for true.
    for (QWidget *w : forms_common::LoadedForms())
        if (w != self && w != core::OknoGlowneGet().okno() && w->objectName() != QLatin1String("mdiMenu"))
            return true;
    return false;
}

} // namespace

dlgBazaWlas::dlgBazaWlas(QWidget *parent)
    : DokOkno(QStringLiteral("dlgBazaWlas"), kTytul, Rodzaj::Dialog, parent)
{
    zbuduj();
    setPytanieZamkniecia(false);
    // OK stays usable for a database open read-only: it is how the archive
    // mode is switched off.
    DokLoad(nullptr, cbAnuluj);
    // When saving returns false, for instance because the mode change was declined, the dialog
    // stays open.
    connect(cmbOk, &QPushButton::clicked, this, [this] {
        if (Zapisanie())
            accept();
    });

    // Opening, in its order.
    const core::BazaWpis *w = core::BazaBiezaca();
    // The name comes from the main window's combo box when there is one, otherwise from the entry.
    // The entry may be null, so each use below tests it.
    platform::controls::WolCombo *combo = core::OknoGlowneGet().cmbBaza();
    const QString nazwa = combo ? combo->text() : (w ? w->Nazwa : QString());
    setWindowTitle(QStringLiteral("Właściwości: ") + nazwa);
    cbTylkoOdczyt->setChecked(w && w->TylkoOdczyt);
    RozmiarBazyPokaz();
    // This must precede UstawieniaOdczyt, which looks the settings up under the name in this box.
    txtNazwaBazy->setText(nazwa);
    txtSciezkaBazy->setText(w ? w->Folder : QString());
    OdczytProgramy();
    HasloStanPokaz();
    UstawieniaOdczyt();
    // Set last, because TrybDostepuZmiana ignores the access box until the dialog has been filled.
    m_loaded = true;
}

void dlgBazaWlas::zbuduj()
{
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    auto *root = new QVBoxLayout(this);
    // A fixed frame as large as the contents: no resizing handle under it.
    root->setSizeConstraint(QLayout::SetFixedSize);
    tabBazaWlas = new QTabWidget(this);
    tabBazaWlas->setObjectName(QStringLiteral("tabBazaWlas"));
    root->addWidget(tabBazaWlas);

    // The four tabs create the controls that the connections below use; their order here is the
    // order on the screen.
    zbudujOgolne();
    zbudujZabezpieczenia();
    zbudujKopia();
    zbudujDefragmentacja();

    root->addLayout(forms_common::przyciskiOkna(this, {{"cmbOk", QStringLiteral("OK"), &cmbOk},
                                                      {"cbAnuluj", QStringLiteral("Anuluj"), &cbAnuluj}}));
    tabBazaWlas->setMinimumWidth(440);

    connect(cmdZmienNazwe, &QPushButton::clicked, this, &dlgBazaWlas::cmdZmienNazwe_Click);
    connect(cmdHaslo, &QPushButton::clicked, this, &dlgBazaWlas::HasloZmiana);
    connect(cmdKopiuj, &QPushButton::clicked, this, &dlgBazaWlas::cmdKopiuj_Click);
    connect(cmbDefrag, &QPushButton::clicked, this, &dlgBazaWlas::cmbDefrag_Click);
    connect(txtKopiaFolder, &WolClick::buttonClicked, this, [this] {
        QString start = txtKopiaFolder->text();
        const QString folder = forms_common::FolderBrowse(this, QStringLiteral("Wybierz folder"), start);
        // An empty result means no folder was chosen and the old one stays. The new folder goes
        // only into the box; UstawieniaZapis stores it.
        if (!folder.isEmpty())
            txtKopiaFolder->setText(folder);
    });
}

// The tab "Ogólne".
void dlgBazaWlas::zbudujOgolne()
{
    auto *tOgolne = new QWidget;
    auto *g = new QGridLayout(tOgolne);
    txtNazwaBazy = poleTylko(tOgolne, "txtNazwaBazy");
    cmdZmienNazwe = new QPushButton(QStringLiteral("Zmień nazwę..."), tOgolne);
    cmdZmienNazwe->setObjectName(QStringLiteral("cmdZmienNazwe"));
    cmdZmienNazwe->setToolTip(QStringLiteral("Zmień nazwę bazy danych"));
    lstProgramy = new QListWidget(tOgolne);
    lstProgramy->setObjectName(QStringLiteral("lstProgramy"));
    lstProgramy->setMaximumHeight(90);
    txtRozBazy = new WolNumber(tOgolne);
    txtRozBazy->setObjectName(QStringLiteral("txtRozBazy"));
    txtRozWolne = new WolNumber(tOgolne);
    txtRozWolne->setObjectName(QStringLiteral("txtRozWolne"));
    // Both numbers are for display only and are filled by RozmiarBazyPokaz.
    for (WolNumber *n : {txtRozBazy, txtRozWolne}) {
        n->setDecimals(2);
        n->setReadOnly(true);
        forms_common::ControlEnable(n, false);
    }
    txtSciezkaBazy = poleTylko(tOgolne, "txtSciezkaBazy");
    forms_common::ControlEnable(txtSciezkaBazy, false);
    g->addWidget(etykieta(QStringLiteral("Nazwa bazy"), txtNazwaBazy), 0, 0, 1, 2);
    g->addWidget(txtNazwaBazy, 1, 0);
    g->addWidget(cmdZmienNazwe, 1, 1);
    g->addWidget(etykieta(QStringLiteral("Struktura danych dla programów"), lstProgramy), 2, 0, 1, 2);
    g->addWidget(lstProgramy, 3, 0, 1, 2);
    auto *rozmiary = new QGridLayout;
    rozmiary->addWidget(etykieta(QStringLiteral("Rozmiar bazy [MB]"), txtRozBazy), 0, 0);
    rozmiary->addWidget(etykieta(QStringLiteral("Wolny obszar [MB]"), txtRozWolne), 0, 1);
    rozmiary->addWidget(txtRozBazy, 1, 0);
    rozmiary->addWidget(txtRozWolne, 1, 1);
    g->addLayout(rozmiary, 4, 0, 1, 2);
    g->addWidget(etykieta(QStringLiteral("Lokalizacja bazy"), txtSciezkaBazy), 5, 0, 1, 2);
    g->addWidget(txtSciezkaBazy, 6, 0, 1, 2);
    g->setRowStretch(7, 1);
    tabBazaWlas->addTab(tOgolne, QStringLiteral("Ogólne"));
}

// The tab "Zabezpieczenia".
void dlgBazaWlas::zbudujZabezpieczenia()
{
    auto *tZab = new QWidget;
    auto *z = new QVBoxLayout(tZab);
    // Ticking has no effect of its own: TrybDostepuZmiana compares the final state with the entry
    // on OK, so a tick set and removed again changes nothing.
    cbTylkoOdczyt = pole(tZab, "cbTylkoOdczyt", QStringLiteral("Baza archiwalna - dostęp w trybie \"tylko odczyt\""));
    labHasloBrak = new QLabel(QStringLiteral("Baza nie jest zabezpieczona hasłem"), tZab);
    labHasloBrak->setObjectName(QStringLiteral("labHasloBrak"));
    labHasloJest = new QLabel(QStringLiteral("Baza jest zabezpieczona hasłem"), tZab);
    labHasloJest->setObjectName(QStringLiteral("labHasloJest"));
    // Both labels are created here, and HasloStanPokaz then shows exactly one of them.
    for (QLabel *l : {labHasloBrak, labHasloJest}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    // One button both sets and removes the password; its text follows the state in HasloStanPokaz.
    cmdHaslo = new QPushButton(QStringLiteral("Wprowadź hasło..."), tZab);
    cmdHaslo->setObjectName(QStringLiteral("cmdHaslo"));
    auto *labUwaga = new QLabel(QStringLiteral("Uwaga !"), tZab);
    QFont fu = labUwaga->font();
    fu.setBold(true);
    labUwaga->setFont(fu);
    labUwaga->setStyleSheet(QStringLiteral("color: #000080;"));
    auto *label3 = new QLabel(QStringLiteral("Powyższe ustawienia dotyczą wszystkich programów pakietu Zenkor "
                                             "korzystających z bazy. Hasło zabezpiecza dostęp do bazy również z innych "
                                             "programów korzystających z baz pakietu."),
                              tZab);
    label3->setWordWrap(true);
    auto *label4 = new QLabel(QStringLiteral(" W przypadku utraty hasła dostęp do bazy będzie niemożliwy!"), tZab);
    // Without this a label does not paint its own background, and the highlight role set next
    // would not be seen.
    label4->setAutoFillBackground(true);
    label4->setBackgroundRole(QPalette::Highlight);
    label4->setForegroundRole(QPalette::HighlightedText);
    label4->setWordWrap(true);
    z->addWidget(cbTylkoOdczyt);
    z->addSpacing(8);
    auto *haslo = new QHBoxLayout;
    haslo->addWidget(labHasloBrak);
    haslo->addWidget(labHasloJest);
    haslo->addStretch(1);
    haslo->addWidget(cmdHaslo);
    z->addLayout(haslo);
    z->addSpacing(8);
    z->addWidget(labUwaga);
    z->addWidget(label3);
    z->addWidget(label4);
    z->addStretch(1);
    tabBazaWlas->addTab(tZab, QStringLiteral("&Zabezpieczenia"));
}

// The tab "Kopia bazy".
void dlgBazaWlas::zbudujKopia()
{
    auto *tKop = new QWidget;
    auto *k = new QGridLayout(tKop);
    cbKopia = pole(tKop, "cbKopia", QStringLiteral("Wykonuj kopię bazy przy starcie programu co"));
    txtKopiadni = new QLineEdit(tKop);
    txtKopiadni->setObjectName(QStringLiteral("txtKopiadni"));
    txtKopiadni->setMaximumWidth(50);
    cbKopiaPot = pole(tKop, "cbKopiaPot", QStringLiteral("Wymagaj potwierdzenia operacji"));
    txtKopiaFolder = new WolClick(tKop);
    txtKopiaFolder->setObjectName(QStringLiteral("txtKopiaFolder"));
    txtKopiaFolder->setButtonText(QStringLiteral("Przeglądaj..."));
    cbKopiadzien = pole(tKop, "cbKopiadzien", QStringLiteral("Twórz dzienne pliki kopii"));
    auto *label5 = new QLabel(QStringLiteral("- nazwa pliku: Kopia bazy xxx z dnia xx-xx-xxxx.mdb"), tKop);
    // Display only: UstawieniaOdczyt fills the date and UstawieniaZapis does not take it back from
    // here.
    txtKopiaData = poleTylko(tKop, "txtKopiaData");
    forms_common::ControlEnable(txtKopiaData, false);
    cmdKopiuj = new QPushButton(QStringLiteral("Kopiuj bazę..."), tKop);
    cmdKopiuj->setObjectName(QStringLiteral("cmdKopiuj"));
    auto *dni = new QHBoxLayout;
    dni->addWidget(cbKopia);
    dni->addWidget(txtKopiadni);
    dni->addWidget(new QLabel(QStringLiteral("dni"), tKop));
    dni->addStretch(1);
    k->addLayout(dni, 0, 0, 1, 2);
    k->addWidget(cbKopiaPot, 1, 0, 1, 2);
    // The label is tied to the line edit inside the WolClick, the part that takes the typed text.
    k->addWidget(etykieta(QStringLiteral("Kopiuj bazę do folderu"), txtKopiaFolder->lineEdit()), 2, 0, 1, 2);
    k->addWidget(txtKopiaFolder, 3, 0, 1, 2);
    k->addWidget(cbKopiadzien, 4, 0, 1, 2);
    k->addWidget(label5, 5, 0, 1, 2);
    k->addWidget(etykieta(QStringLiteral("Data ostatniej kopii bazy"), txtKopiaData), 6, 0);
    k->addWidget(txtKopiaData, 7, 0);
    k->addWidget(cmdKopiuj, 7, 1);
    k->setRowStretch(8, 1);
    tabBazaWlas->addTab(tKop, QStringLiteral("&Kopia bazy"));
}

// The tab "Defragmentacja".
void dlgBazaWlas::zbudujDefragmentacja()
{
    auto *tDef = new QWidget;
    auto *d = new QGridLayout(tDef);
    cbDefrag = pole(tDef, "cbDefrag", QStringLiteral("Defragmentuj bazę przy starcie programu co"));
    txtDefragDni = new QLineEdit(tDef);
    txtDefragDni->setObjectName(QStringLiteral("txtDefragDni"));
    txtDefragDni->setMaximumWidth(50);
    cbDejragPot = pole(tDef, "cbDejragPot", QStringLiteral("Wymagaj potwierdzenia operacji"));
    // Like the date of the last copy, this one is shown and never read back from the box.
    txtDefragData = poleTylko(tDef, "txtDefragData");
    forms_common::ControlEnable(txtDefragData, false);
    cmbDefrag = new QPushButton(QStringLiteral("Defragmentuj..."), tDef);
    cmbDefrag->setObjectName(QStringLiteral("cmbDefrag"));
    auto *ddni = new QHBoxLayout;
    ddni->addWidget(cbDefrag);
    ddni->addWidget(txtDefragDni);
    ddni->addWidget(new QLabel(QStringLiteral("dni"), tDef));
    ddni->addStretch(1);
    d->addLayout(ddni, 0, 0, 1, 2);
    d->addWidget(cbDejragPot, 1, 0, 1, 2);
    d->addWidget(etykieta(QStringLiteral("Data ostatniej defragmentacji"), txtDefragData), 2, 0);
    d->addWidget(txtDefragData, 3, 0);
    d->addWidget(cmbDefrag, 3, 1);
    d->setRowStretch(4, 1);
    tabBazaWlas->addTab(tDef, QStringLiteral("&Defragmentacja"));
}

// The path is the one displayed, so cmdZmienNazwe_Click has to refresh the box after a rename for
// the next one to start from the right file.
QString dlgBazaWlas::sciezka() const { return txtSciezkaBazy->text(); }

void dlgBazaWlas::RozmiarBazyPokaz()
{
    const core::BazaWpis *w = core::BazaBiezaca();
    if (!w)
        return;
    const QFileInfo fi(w->Folder);
    // A file that is not there leaves the box as it was, so no false size of 0 appears.
    if (fi.exists())
        txtRozBazy->setValue(megabajty(fi.size()));
    const qint64 wolne = WolneMiejsceDysku(w->Folder);
    // Zero is a valid answer, a full disk shown as 0.00; only the -1 for an unknown drive is left
    // out.
    if (wolne >= 0)
        txtRozWolne->setValue(megabajty(wolne));
}

// Asks about the folder of the file, so the answer does not depend on the file itself existing.
// bytesAvailable counts what the current user may use, which can be less than all the free space.
// Returns -1 when the drive cannot be determined.
qint64 dlgBazaWlas::WolneMiejsceDysku(const QString &path)
{
    const QStorageInfo s(QFileInfo(path).absolutePath());
    return s.isValid() ? s.bytesAvailable() : -1;
}

void dlgBazaWlas::OdczytProgramy()
{
    // Cleared before the checks, so without an open database the list is empty; after an error
    // part way the rows already read stay.
    lstProgramy->clear();
    platform::db::Database *baza = db();
    if (!baza || !baza->isOpen())
        return;
    try {
        platform::db::Cursor c = baza->cursor(QStringLiteral("SELECT Nazwa, VerMajor, VerMinor FROM dbprg"));
        while (c.next()) {
            QString line;
            // Builds a line such as "Abc w. 3.12" from the name, 3 and 12. A null column adds no
            // text but its separator stays: with the last one null the line is "Abc w. 3.".
            for (int i = 0; i < 3; ++i) {
                if (i == 1)
                    line += QStringLiteral(" w. ");
                else if (i == 2)
                    line += u'.';
                if (!c.value(i).isNull())
                    line += c.value(i).toString();
            }
            lstProgramy->addItem(line);
        }
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":OdczytProgramy"));
    }
}

// Goes by the password in the entry, not by the file, so it has to be called after each change of
// w->Haslo. No entry counts as no password.
void dlgBazaWlas::HasloStanPokaz()
{
    const core::BazaWpis *w = core::BazaBiezaca();
    const bool jest = w && !w->Haslo.isEmpty();
    labHasloJest->setVisible(jest);
    labHasloBrak->setVisible(!jest);
    cmdHaslo->setText(jest ? QStringLiteral("Usuń hasło...") : QStringLiteral("Wprowadź hasło..."));
}

// Sets a password when the entry has none and removes it when it has one; replacing one takes both
// steps in turn. Up to the disconnection every refusal returns with nothing changed. After it,
// every path tries to open the database again and, where that fails, tells the user.
void dlgBazaWlas::HasloZmiana()
{
    core::BazaWpis *w = core::BazaBiezaca();
    if (!w)
        return;
    core::Rozmowa &ask = rozmowa();
    const QString tytul = QStringLiteral("Zapisanie nowego hasła");
    // Held masked while the questions are asked; in the clear only for the
    // change and the opens, wiped when they are done.
    core::HasloBazy noweMaskowane;
    // In the removing branch noweMaskowane stays empty, and the empty new password is what tells
    // the later steps to remove it.
    if (w->Haslo.isEmpty()) {
        const std::optional<core::HasloBazy> typed = ask.noweHaslo(QStringLiteral("Wprowadź hasło bazy"));
        if (!typed)
            return;
        noweMaskowane = *typed;
    } else if (!ask.pytanie(core::MessageBox::Question, tytul,
                            QStringLiteral("Zabezpieczenie bazy hasłem zostanie usunięte. Usunąć hasło bazy danych?"),
                            false)) {
        return;
    }
    if (inneOkna(this)) {
        if (!ask.pytanie(core::MessageBox::Question, tytul,
                         QStringLiteral("Zmiana hasła wymaga zamknięcia bazy i ponownego jej otwarcia w trybie "
                                        "wyłączności. Wszystkie otwarte okna programu zostaną zamknięte. Kontynuować?"),
                         false))
            return;
        if (!forms_common::FormCloseAll(objectName()))
            return;
    }
    // Released with zwolnij before each message that follows.
    core::Klepsydra klepsydra;
    // A copy of its own, because w->Haslo may be overwritten before the old password is last
    // needed in the check after a failure.
    const core::HasloJawne stare = w->Haslo.tekst();
    const core::HasloJawne nowe = noweMaskowane.tekst();
    // The program's own connection has to go first, as the change needs exclusive use of the file.
    core::BaseDisconnect();
    // Only the setting branch can get here, with an empty text confirmed; when a password is being
    // removed, stare is not empty.
    if (stare.isEmpty() && nowe.isEmpty()) {
        // Both boxes left empty: no password to set; the file stays as it
        // was and the database, the file that was open, is opened again.
        QString inny;
        // The password is still the old one in the entry, so the reopening restores the state from
        // before the question.
        if (!core::BaseConnectSame(w->Folder, w->Haslo.tekst(), w->TylkoOdczyt, core::BazaPlikDla(w->Folder), inny)) {
            klepsydra.zwolnij();
            ask.komunikat(core::MessageBox::Critical, QStringLiteral("Błąd otwarcia bazy"),
                          inny.isEmpty() ? QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom "
                                                          "program ponownie.")
                                         : inny);
        }
        HasloStanPokaz();
        return;
    }
    QString blad;
    // The exclusive use ends with this block, before the database is opened again below. A DbError
    // leaves its message in blad, and an empty blad means success from here on.
    try {
        // Only on the file that was open, whatever stands under its name now.
        const platform::db::ExclusiveUse use(w->Folder, core::BazaPlikDla(w->Folder));
        platform::db::changePassword(use, stare, nowe);
        PlikPoKonserwacji(w->Folder, use);
    } catch (const platform::db::DbError &e) {
        blad = e.message();
    }
    QString inny;
    if (blad.isEmpty()) {
        // The new file took the name, checked to open with the new
        // password: the password is changed, whatever opening it again
        // says.
        w->Haslo = nowe;
        if (core::BaseConnectSame(w->Folder, nowe, w->TylkoOdczyt, core::BazaPlikDla(w->Folder), inny)) {
            HasloStanPokaz();
            klepsydra.zwolnij();
            // Older copies are looked for only when a password has just been set; after a removal
            // there is nothing to warn about. The folder named in the message is that of the first
            // copy found.
            QString tekst = nowe.isEmpty() ? QStringLiteral("Hasło bazy danych zostało usunięte.")
                                           : QStringLiteral("Baza danych została zabezpieczona nowym hasłem.");
            // Copies made before the password are plain files: whoever may
            // read their folder reads the company's data in them.
            if (const QStringList kopie = nowe.isEmpty() ? QStringList() : KopieBezHasla(NazwaBazy(w->Folder));
                !kopie.isEmpty())
                tekst += QStringLiteral("\n\nKopie bazy wykonane przed ustawieniem hasła (plików: %1) nie są "
                                        "chronione hasłem: każdy, kto może odczytać folder kopii %2, odczyta z nich "
                                        "dane firmy. Usuń je albo przenieś w bezpieczne miejsce. Kopie wykonane od "
                                        "teraz są chronione hasłem.")
                             .arg(kopie.size())
                             .arg(QDir::toNativeSeparators(QFileInfo(kopie.front()).absolutePath()));
            ask.komunikat(core::MessageBox::Information, tytul, tekst);
            return;
        }
        // Changed, but not open again: the name leads elsewhere now, or
        // the file could not be opened (another program held it).
        klepsydra.zwolnij();
        // A filled inny carries the precise reason and goes first; the general text is used when
        // it is empty.
        ask.komunikat(core::MessageBox::Critical, QStringLiteral("Błąd otwarcia bazy"),
                      inny.isEmpty() ? QStringLiteral("Hasło bazy danych zostało zmienione, ale ponowne otwarcie bazy "
                                                      "nie powiodło się. Zamknij i uruchom program ponownie.")
                                     : inny);
        HasloStanPokaz();
        return;
    }
    klepsydra.zwolnij();
    // A step that failed after its new file took the name (a folder that
    // could not be written to the disk) leaves the file with the new
    // password: the file under the name tells which one it has.
    const auto otwiera = [&](const QString &haslo) {
        // A trial opening that disturbs nothing: read-only, without the lock and only on the file
        // that was open. A DbError counts as "does not open", and the local connection ends with
        // the block.
        try {
            platform::db::Database db;
            platform::db::OpenOptions o;
            o.password = haslo;
            o.readOnly = true;
            o.useLock = false;
            o.file = core::BazaPlikDla(w->Folder);
            db.open(w->Folder, o);
            return true;
        } catch (const platform::db::DbError &) {
            return false;
        }
    };
    // After a removal the file must be plain. After setting one it must open with nowe, must not
    // be plain, and must no longer open with the old password if there was one. For a file that
    // had none, stare is empty and the last test is met at once; if the change never reached the
    // file, it is still plain and the result is false.
    const bool zmienione = nowe.isEmpty() ? platform::db::isPlainDatabaseFile(w->Folder)
                                          : otwiera(nowe) && !platform::db::isPlainDatabaseFile(w->Folder)
                                                && (stare.isEmpty() || !otwiera(stare));
    // The entry follows the file's real state, because the reopening below uses this password.
    if (zmienione)
        w->Haslo = nowe;
    ask.komunikat(core::MessageBox::Warning, tytul,
                  (zmienione ? QStringLiteral("Hasło bazy danych zostało zmienione, ale operacja nie zakończyła się "
                                              "poprawnie. ")
                             : QStringLiteral("Hasło bazy danych nie zostało zmienione. "))
                      + blad);
    // The database was disconnected before the attempt, so it is opened again after a failure too.
    if (!core::BaseConnectSame(w->Folder, w->Haslo.tekst(), w->TylkoOdczyt, core::BazaPlikDla(w->Folder), inny))
        ask.komunikat(core::MessageBox::Critical, QStringLiteral("Błąd otwarcia bazy"),
                      inny.isEmpty() ? QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom "
                                                      "program ponownie.")
                                     : inny);
    HasloStanPokaz();
}

// Applies the access box to the file and returns true also when there is nothing to do: the dialog
// not yet filled, no entry, or the mode unchanged. False means the change was declined or did not
// succeed.
bool dlgBazaWlas::TrybDostepuZmiana()
{
    if (!m_loaded)
        return true;
    core::BazaWpis *w = core::BazaBiezaca();
    if (!w)
        return true;
    const bool archiwum = cbTylkoOdczyt->isChecked();
    if (archiwum == w->TylkoOdczyt)
        return true;
    core::Rozmowa &ask = rozmowa();
    // Declining here does not undo the other settings, which Zapisz has stored before calling this
    // method.
    if (inneOkna(this)) {
        if (!ask.pytanie(core::MessageBox::NoIcon, QStringLiteral("Zmiana trybu dostępu do bazy"),
                         QStringLiteral("Zmiana dostępu do bazy wymaga zamknięcia bazy i ponownego jej otwarcia. "
                                        "Wszystkie otwarte okna programu zostaną zamknięte. Kontynuować?"),
                         false))
            return false;
        if (!forms_common::FormCloseAll(objectName()))
            return false;
    }
    core::Klepsydra klepsydra;
    bool wynik = false;
    // Only the file that was open is opened again and gets the setting,
    // whatever stands under its name now.
    const platform::db::FileIdentity plik = core::BazaPlikDla(w->Folder);
    QString inny;
    // The database is opened in the wanted mode before the flag is written. If either step fails,
    // w->TylkoOdczyt still holds the old mode for the way back.
    if (core::BaseConnectSame(w->Folder, w->Haslo.tekst(), archiwum, plik, inny)) {
        if (archiwum) {
            // Reopened read-only: now the flag is stored, on a connection
            // of its own, so the file opens read-only everywhere.
            bool zapisano = false;
            try {
                const core::HasloJawne haslo = w->Haslo.tekst();   // outlives the options sharing it
                platform::db::Database zapis;
                platform::db::OpenOptions o;
                o.password = haslo;
                zapis.open(w->Folder, o);
                // This second connection was opened by name, so its file is compared with the one
                // BazaDb holds; the flag is written only if they are the same. Otherwise inny gets
                // the reason and the branch for a foreign file below takes over.
                if (platform::db::isFileMeant(w->Folder, zapis.fileIdentity(), core::BazaDb.fileIdentity()))
                    zapisano = core::BaseParSave(zapis, QStringLiteral("BaseReadOnly"), QStringLiteral("1"));
                else
                    inny = platform::db::nameLeadsElsewhere(w->Folder, false).message();
            } catch (...) {
                // The exception ends here with zapisano still false, so the old mode is restored
                // below.
                core::ErrorReport(windowTitle() + QStringLiteral(":TrybDostepuZmiana"));
            }
            wynik = zapisano;
        } else {
            // Leaving the archive mode needs no second connection: BazaDb has just been opened for
            // writing.
            wynik = core::BaseParSave(core::BazaDb, QStringLiteral("BaseReadOnly"), QStringLiteral("0"));
        }
    }
    // Three outcomes: the flag is stored and the entry takes the new mode; the name leads to
    // another file and the database stays closed; or the old mode is opened again. For example, if
    // the archive box was ticked but the flag could not be saved, the database is reopened with
    // TylkoOdczyt still false, and a message appears only if that fails as well.
    if (wynik) {
        w->TylkoOdczyt = archiwum;
    } else if (!inny.isEmpty()) {
        // The name leads to another file: it is neither opened nor written.
        core::BaseDisconnect();
        klepsydra.zwolnij();
        ask.komunikat(core::MessageBox::Critical, QStringLiteral("Błąd otwarcia bazy"), inny);
        core::OknoGlowneGet().menuBaseEnable(false);
    } else if (!core::BaseConnectSame(w->Folder, w->Haslo.tekst(), w->TylkoOdczyt, plik, inny)) {
        klepsydra.zwolnij();
        ask.komunikat(core::MessageBox::Critical, QStringLiteral("Błąd otwarcia bazy"),
                      inny.isEmpty() ? QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom "
                                                      "program ponownie.")
                                     : inny);
    }
    // Each reopening makes a new connection, so the entry's user is set on it again; a database
    // left closed is skipped.
    if (core::BazaPolaczona)
        core::BaseSetUser(core::BazaDb, w->Uzytkownik);
    return wynik;
}

QString PytanieFolderKopiiNiezapisany(const QString &folder)
{
    return QStringLiteral("Folder kopiowania \"%1\" nie został jeszcze zapisany. Zapisać ustawienia kopii bazy i "
                          "wykonać kopię do tego folderu?")
        .arg(folder);
}

// Reads the settings stored under the name in txtNazwaBazy, so that box has to be filled first.
void dlgBazaWlas::UstawieniaOdczyt()
{
    const UstawieniaBazy u = UstawieniaBazyOdczyt(txtNazwaBazy->text());
    cbDefrag->setChecked(u.defrag);
    cbDejragPot->setChecked(u.defragPotwierdz);
    txtDefragDni->setText(u.defragDni);
    txtDefragData->setText(u.defragData);
    cbKopia->setChecked(u.kopia);
    cbKopiaPot->setChecked(u.kopiaPotwierdz);
    txtKopiadni->setText(u.kopiaDni);
    txtKopiaData->setText(u.kopiaData);
    cbKopiadzien->setChecked(u.kopiaDzienna);
    txtKopiaFolder->setText(u.kopiaFolder);
}

// Stores the settings of both maintenance tabs together under the displayed name. The two dates
// are left unset in u, since this dialog only shows them.
void dlgBazaWlas::UstawieniaZapis()
{
    UstawieniaBazy u;
    u.defrag = cbDefrag->isChecked();
    u.defragPotwierdz = cbDejragPot->isChecked();
    u.defragDni = txtDefragDni->text();
    u.kopia = cbKopia->isChecked();
    u.kopiaPotwierdz = cbKopiaPot->isChecked();
    u.kopiaDni = txtKopiadni->text();
    u.kopiaDzienna = cbKopiadzien->isChecked();
    u.kopiaFolder = txtKopiaFolder->text();
    UstawieniaBazyZapis(txtNazwaBazy->text(), u, true);
    // The main window may have no such combo box; with one, the replica menu is brought in line
    // with the stored settings.
    if (platform::controls::WolCombo *combo = core::OknoGlowneGet().cmbBaza())
        core::ReplikaMenuEnable(*combo);
}

// The settings come first and the mode last, so a declined or failed mode change does not lose
// them. A missing folder brings a warning but does not affect the result, which is that of the
// mode change.
bool dlgBazaWlas::Zapisz()
{
    UstawieniaZapis();
    // The copies' folder is stored as typed; one that does not exist makes
    // every copy fail, so the user hears it now, not at the next copy.
    const QString folder = txtKopiaFolder->text();
    // An empty folder is not checked. On Windows the separators are converted first, so "D:\Kopie"
    // is tested as "D:/Kopie".
    if (!folder.isEmpty() && !QFileInfo(QDir::fromNativeSeparators(folder)).isDir())
        rozmowa().komunikat(core::MessageBox::Warning, windowTitle(),
                            QStringLiteral("Folder kopii %1 nie istnieje. Ustawienia zapisano, ale kopia bazy nie "
                                           "zostanie wykonana, dopóki ten folder nie powstanie albo nie wskażesz "
                                           "innego folderu (zakładka Kopia bazy).")
                                .arg(folder));
    return TrybDostepuZmiana();
}

void dlgBazaWlas::cmdZmienNazwe_Click()
{
    core::Rozmowa &ask = rozmowa();
    const std::optional<QString> nowa =
        ask.tekst(QStringLiteral("Zmiana nazwy bazy danych"), QStringLiteral("Podaj nazwę bazy danych"),
                  txtNazwaBazy->text());
    // Cancelling and an empty name both end here, before any window is closed.
    if (!nowa || nowa->isEmpty())
        return;
    if (inneOkna(this)) {
        if (!ask.pytanie(core::MessageBox::Question, QStringLiteral("Komunikat"),
                         QStringLiteral("Aby zmienić nazwę bazy wymagane jest zamknięcie wszystkich okien programu. "
                                        "Zamknąć okna i kontynuować?"),
                         false))
            return;
        if (!forms_common::FormCloseAll(objectName()))
            return;
    }
    if (BaseRename(sciezka(), txtNazwaBazy->text(), *nowa, ask)) {
        // The entry is fetched after the rename, so its Folder is the path the file has now. The
        // name box is updated with it because it is the key under which the settings are read and
        // stored.
        const core::BazaWpis *w = core::BazaBiezaca();
        txtNazwaBazy->setText(*nowa);
        if (w)
            txtSciezkaBazy->setText(w->Folder);
        setWindowTitle(QStringLiteral("Właściwości: ") + *nowa);
    }
}

// Ends every operation that had to disconnect the database. If it cannot be opened again, the
// windows would be left without one, so all are closed and the dialog is dismissed; blad is the
// text for that case.
void dlgBazaWlas::otworzPonownie(const QString &blad)
{
    if (admin::BazaPolaczPonownie(blad, rozmowa()))
        return;
    forms_common::FormCloseAll();
    reject();
}

void dlgBazaWlas::cmbDefrag_Click()
{
    const core::BazaWpis *w = core::BazaBiezaca();
    if (!w)
        return;
    // Path and password are copied before the disconnection, and the entry is not used after it.
    const QString path = w->Folder;
    const core::HasloJawne haslo = w->Haslo.tekst();
    core::BaseDisconnect();
    BaseDefrag(path, haslo, true, rozmowa());
    // The reopening does not depend on a result of BaseDefrag: the database was closed for it and
    // is needed again either way.
    otworzPonownie(QStringLiteral("Ponowne otwarcie bazy po defragmentacji nie powiodło się. Zamknij i uruchom "
                                  "program ponownie."));
}

void dlgBazaWlas::cmdKopiuj_Click()
{
    const core::BazaWpis *w = core::BazaBiezaca();
    if (!w)
        return;
    // A folder typed here and not yet stored is the one the user means: the
    // settings are stored (as OK would) before the copy, when he agrees.
    const QString folder = txtKopiaFolder->text();
    // BaseToArchiw is given no folder, only the path and password, so a folder that differs from
    // the stored one has to be saved before the copy. Declining ends here with the database still
    // connected.
    if (folder != UstawieniaBazyOdczyt(txtNazwaBazy->text()).kopiaFolder) {
        if (!rozmowa().pytanie(core::MessageBox::Question, windowTitle(), PytanieFolderKopiiNiezapisany(folder), true))
            return;
        // Stores all the copy and defragmentation settings as they stand in the dialog, not the
        // folder alone.
        UstawieniaZapis();
    }
    const QString path = w->Folder;
    const core::HasloJawne haslo = w->Haslo.tekst();
    // From here on the database is closed, and otworzPonownie must follow the copy to open it
    // again.
    core::BaseDisconnect();
    BaseToArchiw(path, haslo, true, rozmowa());
    otworzPonownie(QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom program ponownie."));
}

} // namespace admin
