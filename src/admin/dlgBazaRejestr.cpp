/*
 * Edits a list of databases kept in the registry, one key per entry, together with the settings of
 * each entry. ListaBazWypelnij builds the rows from the registry; UstawieniaOdczyt copies the
 * current entry's values into the controls and remembers its key in m_pokazany; UstawieniaZapis
 * writes the controls back under that remembered key. Choosing another row runs wybrany, which
 * saves the old entry, loads the new one and then opens the database file to list its programs.
 * m_wstrzymaj silences the list's signals while the code itself changes rows, so code that sets it
 * has to do the work of wybrany on its own where that is needed.
 */
#include "admin/dlgBazaRejestr.h"

#include "admin/konserwacja.h"
#include "core/baza.h"
#include "core/bazacheck.h"
#include "core/forms/bazalista.h"
#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/record.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "forms_common/formservices.h"
#include "forms_common/list/pasma.h"
#include "forms_common/polaformularza.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolclick.h"
#include "platform/db/database.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace admin {

using forms_common::etykieta;
using platform::controls::WolClick;

namespace {

// The settings of an active entry, or the note of an inactive one, in the
// one place both share.
void ustawieniaLubUwaga(QWidget *ustawienia, QWidget *uwaga, bool aktywna)
{
    // Works through the parent of the note: it must be the widget whose layout is the
    // QStackedLayout holding both pages, as zbuduj arranges. With another kind of layout the cast
    // gives null and nothing switches.
    if (auto *stos = qobject_cast<QStackedLayout *>(uwaga->parentWidget()->layout()))
        stos->setCurrentWidget(aktywna ? ustawienia : uwaga);
}

// Each row carries two values besides its text: the path of the database file and the name of the
// entry's registry key. The text is cut from the file name, so lookups go by kKlucz and not by
// what the row shows.
constexpr int kSciezka = Qt::UserRole;
constexpr int kKlucz = Qt::UserRole + 1;

// The helpers pole, tekst and folder give each control its object name along with its parent,
// which owns it. The names pass through fromLatin1, so they must stay within Latin-1; the visible
// captions are QStrings and may hold Polish letters.
QCheckBox *pole(QWidget *parent, const char *nazwa, const QString &tekst)
{
    auto *c = new QCheckBox(tekst, parent);
    c->setObjectName(QString::fromLatin1(nazwa));
    return c;
}

QLineEdit *tekst(QWidget *parent, const char *nazwa)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nazwa));
    return e;
}

WolClick *folder(QWidget *parent, const char *nazwa)
{
    auto *f = new WolClick(parent);
    f->setObjectName(QString::fromLatin1(nazwa));
    f->setButtonText(QStringLiteral("Przeglądaj..."));
    return f;
}

} // namespace

// zbuduj comes first because the calls after it use the buttons it creates. The first fill runs
// with m_wstrzymaj set, so selecting a row does not reach wybrany, which would save controls that
// have not been loaded yet. The last block therefore does by hand what wybrany does after loading:
// it picks the settings or the note and lists the programs. That listing can ask for a password
// while the dialog is still being constructed.
dlgBazaRejestr::dlgBazaRejestr(QWidget *parent)
    : DokOkno(QStringLiteral("dlgBazaRejestr"), QStringLiteral("Podręczna lista baz"), Rodzaj::Dialog, parent)
{
    zbuduj();
    setPytanieZamkniecia(false);
    DokLoad(nullptr, cmdZamknij);
    connect(cmdZapisz, &QPushButton::clicked, this, [this] {
        if (Zapisanie())
            accept();
    });
    m_wstrzymaj = true;
    ListaBazWypelnij();
    UstawieniaOdczyt();
    m_wstrzymaj = false;
    if (QListWidgetItem *it = biezacy()) {
        ustawieniaLubUwaga(tabWlas, labNieAktywna, it->checkState() == Qt::Checked);
        ProgramyBazyPokaz(it->data(kSciezka).toString());
    }
}

// Builds the controls first and connects them last, since the connections take the pointers that
// zbudujListe, zbudujOgolne and zbudujReplika fill in. The list goes into the root layout before
// the right-hand column, which puts it on the left.
void dlgBazaRejestr::zbuduj()
{
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    auto *root = new QHBoxLayout(this);

    zbudujListe(root);

    auto *prawa = new QVBoxLayout;
    auto *stos = new QWidget(this);
    // The tabs and the note take one place of one size: the dialog keeps
    // its size whichever of them shows.
    auto *stosUklad = new QStackedLayout(stos);
    stosUklad->setContentsMargins(0, 0, 0, 0);
    tabWlas = new QTabWidget(stos);
    tabWlas->setObjectName(QStringLiteral("tabWlas"));
    labNieAktywna = new QLabel(QStringLiteral("Wskazanie do bazy nieaktywne. Baza nie będzie otwierana przy "
                                              "uruchamianiu programów pakietu Zenkor."),
                               stos);
    labNieAktywna->setObjectName(QStringLiteral("labNieAktywna"));
    labNieAktywna->setWordWrap(true);
    labNieAktywna->setAlignment(Qt::AlignCenter);
    labNieAktywna->hide();
    stosUklad->addWidget(tabWlas);
    stosUklad->addWidget(labNieAktywna);

    zbudujOgolne();
    zbudujReplika();

    prawa->addWidget(stos, 1);
    prawa->addLayout(forms_common::przyciskiOkna(this, {{"cmdZapisz", QStringLiteral("&OK"), &cmdZapisz},
                                                        {"cmdZamknij", QStringLiteral("Anuluj"), &cmdZamknij}}));
    root->addLayout(prawa, 1);
    tabWlas->setMinimumWidth(400);

    // Both list signals also fire when code changes a row: clear and setCurrentItem move the
    // current item, and setCheckState or setFont report a changed item. The m_wstrzymaj test keeps
    // such changes from saving settings or writing "Aktywna" as if the user had made them.
    connect(lbBazy, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (!m_wstrzymaj)
            wybrany(item);
    });
    connect(lbBazy, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_wstrzymaj)
            zaznaczony(item);
    });
    connect(cmdDodaj, &QPushButton::clicked, this, &dlgBazaRejestr::cmdDodaj_Click);
    connect(cmdUsun, &QPushButton::clicked, this, &dlgBazaRejestr::cmdUsun_Click);
    connect(cmdZmienNazwe, &QPushButton::clicked, this, &dlgBazaRejestr::cmdZmienNazwe_Click);
    // Uses clicked and not toggled, so the default archive folder is filled in when the user
    // clicks the box and not when UstawieniaOdczyt sets it with setChecked. A folder already
    // entered is kept.
    connect(cbKopia, &QCheckBox::clicked, this, [this] {
        if (txtKopiaFolder->text().isEmpty())
            txtKopiaFolder->setText(core::FolderArchiwum);
    });
    // These are the three boxes that other controls depend on. toggled fires on setChecked too,
    // which is why UstawieniaOdczyt blocks their signals while it loads.
    for (QCheckBox *c : {cbReplika, cbRepAutoZapis, cbRepAutoAktual})
        connect(c, &QCheckBox::toggled, this, &dlgBazaRejestr::ReplikaUstaw);
    for (WolClick *f : {txtKopiaFolder, txtReplikaFolder})
        connect(f, &WolClick::buttonClicked, this, [this, f] {
            QString start = f->text();
            const QString wskazany = forms_common::FolderBrowse(this, QStringLiteral("Wybierz folder"), start);
            // An empty result leaves the folder already in the field.
            if (!wskazany.isEmpty())
                f->setText(wskazany);
        });
}

// The list of databases and its buttons.
void dlgBazaRejestr::zbudujListe(QHBoxLayout *root)
{
    auto *lewa = new QVBoxLayout;
    lbBazy = new QListWidget(this);
    lbBazy->setObjectName(QStringLiteral("lbBazy"));
    lbBazy->setMinimumWidth(180);
    lstProgramy = new QListWidget(this);
    lstProgramy->setObjectName(QStringLiteral("lstProgramy"));
    lstProgramy->setMaximumHeight(80);
    lewa->addWidget(lbBazy, 1);
    lewa->addWidget(etykieta(QStringLiteral("Struktury danych dla programów"), lstProgramy));
    lewa->addWidget(lstProgramy);
    auto *przyciskiListy = new QHBoxLayout;
    cmdDodaj = new QPushButton(QStringLiteral("&Dodaj"), this);
    cmdDodaj->setObjectName(QStringLiteral("cmdDodaj"));
    cmdUsun = new QPushButton(QStringLiteral("&Usuń"), this);
    cmdUsun->setObjectName(QStringLiteral("cmdUsun"));
    cmdZmienNazwe = new QPushButton(QStringLiteral("Zmień &nazwę..."), this);
    cmdZmienNazwe->setObjectName(QStringLiteral("cmdZmienNazwe"));
    przyciskiListy->addWidget(cmdDodaj);
    przyciskiListy->addWidget(cmdUsun);
    przyciskiListy->addWidget(cmdZmienNazwe);
    lewa->addLayout(przyciskiListy);
    root->addLayout(lewa);
}

// The tab "Ogólne".
void dlgBazaRejestr::zbudujOgolne()
{
    auto *tOgolne = new QWidget;
    auto *o = new QVBoxLayout(tOgolne);
    txtFolderBazy = tekst(tOgolne, "txtFolderBazy");
    // Shows the path for information; UstawieniaZapis does not read this field back.
    txtFolderBazy->setReadOnly(true);
    forms_common::ControlEnable(txtFolderBazy, false);
    o->addWidget(etykieta(QStringLiteral("Plik bazy"), txtFolderBazy));
    o->addWidget(txtFolderBazy);
    cbStartowa = pole(tOgolne, "cbStartowa", QStringLiteral("Otwieraj tę bazę jako &pierwszą po uruchomieniu programu"));
    o->addWidget(cbStartowa);

    auto *gDef = new QGroupBox(QStringLiteral("Defragmentacja"), tOgolne);
    auto *d = new QGridLayout(gDef);
    cbDefrag = pole(gDef, "cbDefrag", QStringLiteral("Defragmentuj bazę co"));
    txtDefragDni = tekst(gDef, "txtDefragDni");
    txtDefragDni->setMaximumWidth(50);
    cbDejragPot = pole(gDef, "cbDejragPot", QStringLiteral("Wymagaj potwierdzenia operacji"));
    txtDefragData = tekst(gDef, "txtDefragData");
    // A display field: UstawieniaOdczyt fills it, and UstawieniaZapis does not take its text. The
    // same holds for txtKopiaData below.
    txtDefragData->setReadOnly(true);
    forms_common::ControlEnable(txtDefragData, false);
    auto *dd = new QHBoxLayout;
    dd->addWidget(cbDefrag);
    dd->addWidget(txtDefragDni);
    dd->addWidget(new QLabel(QStringLiteral("dni"), gDef));
    dd->addStretch(1);
    d->addLayout(dd, 0, 0, 1, 2);
    d->addWidget(cbDejragPot, 1, 0, 1, 2);
    d->addWidget(etykieta(QStringLiteral("Data ostatniej defragmentacji"), txtDefragData), 2, 0);
    d->addWidget(txtDefragData, 2, 1);
    o->addWidget(gDef);

    auto *gKop = new QGroupBox(QStringLiteral("Archiwizacja"), tOgolne);
    auto *k = new QGridLayout(gKop);
    cbKopia = pole(gKop, "cbKopia", QStringLiteral("Wykonuj kopię bazy co"));
    txtKopiadni = tekst(gKop, "txtKopiadni");
    txtKopiadni->setMaximumWidth(50);
    cbKopiaPot = pole(gKop, "cbKopiaPot", QStringLiteral("Wymagaj potwierdzenia operacji"));
    txtKopiaData = tekst(gKop, "txtKopiaData");
    txtKopiaData->setReadOnly(true);
    forms_common::ControlEnable(txtKopiaData, false);
    txtKopiaFolder = folder(gKop, "txtKopiaFolder");
    auto *kd = new QHBoxLayout;
    kd->addWidget(cbKopia);
    kd->addWidget(txtKopiadni);
    kd->addWidget(new QLabel(QStringLiteral("dni"), gKop));
    kd->addStretch(1);
    k->addLayout(kd, 0, 0, 1, 2);
    k->addWidget(cbKopiaPot, 1, 0, 1, 2);
    k->addWidget(etykieta(QStringLiteral("Data ostatniej kopii bazy"), txtKopiaData), 2, 0);
    k->addWidget(txtKopiaData, 2, 1);
    k->addWidget(etykieta(QStringLiteral("Kopiuj bazę do folderu"), txtKopiaFolder->lineEdit()), 3, 0, 1, 2);
    k->addWidget(txtKopiaFolder, 4, 0, 1, 2);
    o->addWidget(gKop);
    o->addStretch(1);
    tabWlas->addTab(tOgolne, QStringLiteral("Ogólne"));
}

// The page "Replika bazy".
void dlgBazaRejestr::zbudujReplika()
{
    // The page is built without a parent and is not added to tabWlas here; replikaZakladka adds
    // and removes it as entries change. Its controls exist from the start, so UstawieniaOdczyt can
    // fill them whether or not the tab is visible.
    m_replikaStrona = new QWidget;
    auto *r = new QVBoxLayout(m_replikaStrona);
    cbReplika = pole(m_replikaStrona, "cbReplika", QStringLiteral("Twórz replikę bazy na dysku lokalnym komputera"));
    txtReplikaFolder = folder(m_replikaStrona, "txtReplikaFolder");
    cbRepAutoOtworz = pole(m_replikaStrona, "cbRepAutoOtworz", QStringLiteral("Otwieraj replikę, gdy baza jest niedostępna"));
    cbRepAutoZapis = pole(m_replikaStrona, "cbRepAutoZapis",
                          QStringLiteral("Automatycznie twórz replikę bazy podczas zamykania programu"));
    cbRepAutoZapisPot = pole(m_replikaStrona, "cbRepAutoZapisPot", QStringLiteral("Wymagaj potwierdzenia operacji"));
    cbRepAutoAktual = pole(m_replikaStrona, "cbRepAutoAktual",
                           QStringLiteral("Automatycznie aktualizuj bazę danymi z repliki podczas uruchamiania programu "));
    cbRepAutoAktualPot = pole(m_replikaStrona, "cbRepAutoAktualPot", QStringLiteral("Wymagaj potwierdzenia operacji"));
    r->addWidget(cbReplika);
    r->addWidget(etykieta(QStringLiteral("Utwórz replikę w folderze"), txtReplikaFolder->lineEdit()));
    r->addWidget(txtReplikaFolder);
    r->addWidget(cbRepAutoOtworz);
    r->addWidget(cbRepAutoZapis);
    auto *wciecie1 = new QHBoxLayout;
    wciecie1->addSpacing(20);
    wciecie1->addWidget(cbRepAutoZapisPot);
    r->addLayout(wciecie1);
    r->addWidget(cbRepAutoAktual);
    auto *wciecie2 = new QHBoxLayout;
    wciecie2->addSpacing(20);
    wciecie2->addWidget(cbRepAutoAktualPot);
    r->addLayout(wciecie2);
    r->addStretch(1);
}

// Null when the list is empty, so callers test the result before using it.
QListWidgetItem *dlgBazaRejestr::biezacy() const { return lbBazy->currentItem(); }

// Rebuilds all rows from the registry, so item pointers taken before the call are no longer valid
// after it. The row made current is the last active entry in the order of enumeration, or the
// first row when none is active. Nothing is loaded into the controls here; the caller does that.
void dlgBazaRejestr::ListaBazWypelnij()
{
    // The earlier value is put back at the end instead of a plain false, because the constructor
    // and cmdUsun_Click call this with the signals already suspended and need them to stay so.
    const bool wstrzymane = m_wstrzymaj;
    m_wstrzymaj = true;
    lbBazy->clear();
    QStringList klucze;
    core::RegKeyEnum(core::kKluczBazy, klucze);
    for (const QString &klucz : std::as_const(klucze)) {
        // An empty key name cannot serve as an entry, since an empty m_pokazany means that no
        // entry is shown.
        if (klucz.isEmpty())
            continue;
        try {
            const QString k = KluczBazy(klucz);
            const QString sciezka = core::RegRead(k, QStringLiteral("Folder"), QString());
            const QString plik = core::PlikNazwa(sciezka);
            // The row's text is the file name without its last four characters, a dot and a
            // three-letter extension. For example "Sklep.abc" has 9 characters, so left(5) gives
            // "Sklep". A name shorter than four characters, including that of an entry with no
            // path, gets no row.
            if (plik.size() < 4)
                continue;
            auto *it = new QListWidgetItem(plik.left(plik.size() - 4), lbBazy);
            it->setData(kSciezka, sciezka);
            it->setData(kKlucz, klucz);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            // Active means exactly "1"; a missing value reads as an empty string and leaves the
            // row unticked.
            const bool aktywna = core::RegRead(k, QStringLiteral("Aktywna"), QString()) == QLatin1String("1");
            it->setCheckState(aktywna ? Qt::Checked : Qt::Unchecked);
            if (aktywna)
                lbBazy->setCurrentItem(it);
        } catch (...) {
            // An entry that cannot be read is left out.
            core::ErrorLog(QStringLiteral("ListaBazWypelnij"));
        }
    }
    if (!lbBazy->currentItem() && lbBazy->count() > 0)
        lbBazy->setCurrentRow(0);
    startowaOznacz();
    m_wstrzymaj = wstrzymane;
}

// Shows in bold the entry named in the registry as the first to open, comparing keys without
// regard to case. With no name stored, no row is bold. All rows are gone through, so the row that
// was bold before returns to normal.
void dlgBazaRejestr::startowaOznacz()
{
    const bool wstrzymane = m_wstrzymaj;
    // setFont makes the list report a changed item; without the suspension each row would go
    // through zaznaczony and have its "Aktywna" written again.
    m_wstrzymaj = true;
    const QString startowa = core::RegRead(core::ProgramKluczBiezacy(), core::kBazaStartowa, QString());
    for (int i = 0; i < lbBazy->count(); ++i) {
        QListWidgetItem *it = lbBazy->item(i);
        QFont f = lbBazy->font();
        f.setBold(!startowa.isEmpty() && it->data(kKlucz).toString().compare(startowa, Qt::CaseInsensitive) == 0);
        it->setFont(f);
    }
    m_wstrzymaj = wstrzymane;
}

bool dlgBazaRejestr::replikaWidoczna() const { return tabWlas->indexOf(m_replikaStrona) >= 0; }

// Adds or removes the replica page, doing nothing when it is already in the wanted state, so
// repeated calls do not add it twice. removeTab takes the page out without deleting it, so it can
// be added again.
void dlgBazaRejestr::replikaZakladka(bool widoczna)
{
    if (widoczna && !replikaWidoczna())
        tabWlas->addTab(m_replikaStrona, QStringLiteral("&Replika bazy"));
    else if (!widoczna && replikaWidoczna())
        tabWlas->removeTab(tabWlas->indexOf(m_replikaStrona));
    // Once set, this stays true until UstawieniaOdczyt loads an entry. It tells UstawieniaZapis
    // that the user could have edited the replica values of the entry shown.
    m_replikaPokazana = m_replikaPokazana || widoczna;
}

// Makes the current row the entry shown: m_pokazany takes its key, and from then on
// UstawieniaZapis writes there. Edits of the previous entry must be saved before this call, as the
// controls are overwritten. The replica page starts hidden for each entry, until ProgramyBazyPokaz
// has read the file and decides about it.
void dlgBazaRejestr::UstawieniaOdczyt()
{
    QListWidgetItem *it = biezacy();
    m_pokazany = it ? it->data(kKlucz).toString() : QString();
    m_replikaPokazana = false;
    replikaZakladka(false);
    // With no entry the controls keep their old contents, but the empty m_pokazany stops
    // UstawieniaZapis from storing them anywhere.
    if (m_pokazany.isEmpty())
        return;
    core::Klepsydra klepsydra;
    txtFolderBazy->setText(it->data(kSciezka).toString());
    cbStartowa->setChecked(core::RegRead(core::ProgramKluczBiezacy(), core::kBazaStartowa, QString())
                               .compare(m_pokazany, Qt::CaseInsensitive) == 0);
    const UstawieniaBazy u = UstawieniaBazyOdczyt(m_pokazany);
    cbDefrag->setChecked(u.defrag);
    cbDejragPot->setChecked(u.defragPotwierdz);
    txtDefragDni->setText(u.defragDni);
    txtDefragData->setText(u.defragData);
    cbKopia->setChecked(u.kopia);
    cbKopiaPot->setChecked(u.kopiaPotwierdz);
    txtKopiadni->setText(u.kopiaDni);
    txtKopiaData->setText(u.kopiaData);
    txtKopiaFolder->setText(u.kopiaFolder);
    // Each entry's own replica values.
    const UstawieniaRepliki r = ReplikaUstawieniaOdczyt(m_pokazany);
    // Blocked so that ReplikaUstaw does not run after each setChecked on half-loaded values; the
    // single call at the end sets the enabled states from the complete set.
    const QSignalBlocker b1(cbReplika), b2(cbRepAutoZapis), b3(cbRepAutoAktual);
    cbReplika->setChecked(r.replika);
    txtReplikaFolder->setText(r.folder);
    cbRepAutoOtworz->setChecked(r.otworz);
    cbRepAutoZapis->setChecked(r.zapis);
    cbRepAutoZapisPot->setChecked(r.zapisPotwierdz);
    cbRepAutoAktual->setChecked(r.aktualizacja);
    cbRepAutoAktualPot->setChecked(r.aktualizacjaPotwierdz);
    ReplikaUstaw();
}

// Writes under m_pokazany and not under the current row's key, because when wybrany calls it the
// list has already moved to the new row while the controls still hold the old entry's values. If
// nothing is shown, or the entry's key no longer exists, it writes nothing.
void dlgBazaRejestr::UstawieniaZapis()
{
    if (m_pokazany.isEmpty() || !core::RegKeyExists(KluczBazy(m_pokazany)))
        return;
    UstawieniaBazy u;
    u.defrag = cbDefrag->isChecked();
    u.defragPotwierdz = cbDejragPot->isChecked();
    u.defragDni = txtDefragDni->text();
    u.kopia = cbKopia->isChecked();
    u.kopiaPotwierdz = cbKopiaPot->isChecked();
    u.kopiaDni = txtKopiadni->text();
    u.kopiaFolder = txtKopiaFolder->text();
    UstawieniaBazyZapis(m_pokazany, u, false);
    // One entry opens first: ticking names this one, clearing the tick of
    // the one named forgets it.
    const QString program = core::ProgramKluczBiezacy();
    // Knowing whether this entry was the one named keeps an unticked box from clearing another
    // entry's choice. With "Sklep" stored, saving "Biuro" unticked changes nothing, saving "Biuro"
    // ticked stores "Biuro", and saving "Sklep" unticked stores an empty name.
    const bool bylaStartowa =
        core::RegRead(program, core::kBazaStartowa, QString()).compare(m_pokazany, Qt::CaseInsensitive) == 0;
    if (cbStartowa->isChecked() && !bylaStartowa)
        core::RegWrite(program, core::kBazaStartowa, m_pokazany);
    else if (!cbStartowa->isChecked() && bylaStartowa)
        core::RegWrite(program, core::kBazaStartowa, QString());
    startowaOznacz();
    // When the replica page was not shown for this entry, its stored replica settings are left as
    // they are.
    if (m_replikaPokazana) {
        UstawieniaRepliki r;
        r.replika = cbReplika->isChecked();
        r.folder = txtReplikaFolder->text();
        r.otworz = cbRepAutoOtworz->isChecked();
        r.zapis = cbRepAutoZapis->isChecked();
        r.zapisPotwierdz = cbRepAutoZapisPot->isChecked();
        r.aktualizacja = cbRepAutoAktual->isChecked();
        r.aktualizacjaPotwierdz = cbRepAutoAktualPot->isChecked();
        ReplikaUstawieniaZapis(m_pokazany, r);
    }
}

// Enables the replica controls in two levels: the folder and the three options follow cbReplika,
// and each confirmation box also needs its own option ticked. Only the enabled state changes; a
// disabled box keeps its tick, and UstawieniaZapis saves that tick too.
void dlgBazaRejestr::ReplikaUstaw()
{
    const bool on = cbReplika->isChecked();
    forms_common::ControlEnable(txtReplikaFolder, on);
    for (QCheckBox *c : {cbRepAutoOtworz, cbRepAutoZapis, cbRepAutoAktual})
        c->setEnabled(on);
    cbRepAutoZapisPot->setEnabled(on && cbRepAutoZapis->isChecked());
    cbRepAutoAktualPot->setEnabled(on && cbRepAutoAktual->isChecked());
}

// Runs when the current row changes, and directly from pokazWpis. The save must come before the
// read: UstawieniaZapis stores the controls under the old m_pokazany, and UstawieniaOdczyt then
// replaces both the key and the controls. The programs come last, because UstawieniaOdczyt hides
// the replica page that ProgramyBazyPokaz may show again. A null item, when no row is current,
// leads to the note.
void dlgBazaRejestr::wybrany(QListWidgetItem *item)
{
    const bool aktywna = item && item->checkState() == Qt::Checked;
    ustawieniaLubUwaga(tabWlas, labNieAktywna, aktywna);
    UstawieniaZapis();
    UstawieniaOdczyt();
    if (item)
        ProgramyBazyPokaz(item->data(kSciezka).toString());
}

// Stores a row's tick in the registry at once, without waiting for "OK". The changed row need not
// be the current one, so the key comes from the item and not from m_pokazany. An entry whose key
// is gone is not written.
void dlgBazaRejestr::zaznaczony(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString klucz = KluczBazy(item->data(kKlucz).toString());
    if (core::RegKeyExists(klucz))
        core::RegWrite(klucz, QStringLiteral("Aktywna"),
                       item->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
    // The settings shown stay with the entry they were read from; the note
    // replaces them when an entry is selected.
}

// Opens the file read-only to list the programs whose structures it holds, and decides from them
// whether the replica page shows. That decision is made after all rows have been read; if the user
// gives no password or the file fails to open or read, the page stays hidden, as UstawieniaOdczyt
// left it.
void dlgBazaRejestr::ProgramyBazyPokaz(const QString &path)
{
    if (path.isEmpty())
        return;
    lstProgramy->clear();
    core::Rozmowa &ask = rozmowa();
    // The password in the clear outlives the options that share it, so that
    // it is wiped as it goes.
    core::HasloJawne haslo;
    platform::db::Database baza;
    platform::db::OpenOptions o;
    o.readOnly = true;
    // The password of the open database's entry, or one typed before.
    for (const core::BazaWpis &w : core::BazaLista)
        if (w.Folder == path)
            haslo = w.Haslo.tekst();
    // A password typed in this dialog takes precedence over the one from the open database's
    // entry.
    if (m_hasla.contains(path))
        haslo = m_hasla.value(path).tekst();
    o.password = haslo;
    try {
        try {
            baza.open(path, o);
        } catch (const platform::db::DbError &e) {
            // Only a wrong password leads to a question; any other database error is logged and
            // ends the listing.
            if (e.number() != platform::db::err::WrongPassword) {
                core::ErrorLog(QStringLiteral("ProgramyBazyPokaz"));
                return;
            }
            const core::HasloBazy wpisane = ask.hasloBazy(core::PlikNazwa(path));
            if (wpisane.isEmpty())
                return;
            // The options let go of the first password before haslo takes the typed one, so the
            // old text is not still shared when it is replaced.
            o.password.clear();
            haslo = wpisane.tekst();
            o.password = haslo;
            // The second attempt is the last one: an error thrown from inside this handler goes to
            // the outer catch, which logs it. The password is remembered after the open succeeds,
            // so a mistyped one is not kept and the next visit to the entry asks again.
            baza.open(path, o);
            m_hasla.insert(path, wpisane);
        }
        platform::db::Cursor c = baza.cursor(QStringLiteral("SELECT Nazwa, VerMajor, VerMinor FROM dbprg"));
        bool replika = false;
        while (c.next()) {
            const QString nazwa = c.value(0).toString();
            // For example a row with "Dravonik", 3 and 12 is listed as "Dravonik w. 3.12".
            lstProgramy->addItem(nazwa + QStringLiteral(" w. ") + c.value(1).toString() + u'.' + c.value(2).toString());
            replika = nazwa == QLatin1String("Dravonik") && !path.contains(QLatin1String("Replika"));
        }
        replikaZakladka(replika);
    } catch (...) {
        // A file that cannot be read lists what was read so far.
        core::ErrorLog(QStringLiteral("ProgramyBazyPokaz"));
    }
}

// Lets the user choose a file to add and returns its path, or an empty string when the choice is
// cancelled, the name is not acceptable or BaseCheck refuses the file. The name is tested first,
// so a file that could not be entered under its name is not opened at all.
QString dlgBazaRejestr::BazaWskaz()
{
    core::Rozmowa &ask = rozmowa();
    const QString path = ask.plikWybierz(QStringLiteral("Wskaż bazę danych programu"), core::FolderBaza, false,
                                         core::PlikiBazy());
    if (path.isEmpty())
        return QString();
    if (const QString zla = core::NazwaBazyBlad(NazwaBazy(path)); !zla.isEmpty()) {
        ask.komunikat(core::MessageBox::Information, core::ProgramTytul(), zla);
        return QString();
    }
    QString haslo, uzytkownik;
    // Declared right after haslo, so it is destroyed first and can still reach the text on every
    // way out of the function.
    const core::TekstWytrzyjNaKoncu wytrzyj(haslo);
    bool tylkoOdczyt = false;
    // The check leaves the open database and the logged-in user as they are.
    if (!core::BaseCheck(path, haslo, tylkoOdczyt, uzytkownik, false, false, false, ask))
        return QString();
    return path;
}

// Adds a chosen file under the name taken from its path. A name already in the list is refused
// when it points to a different file; when it points to the same file, no key is written and the
// existing entry is simply selected.
void dlgBazaRejestr::cmdDodaj_Click()
{
    const QString path = BazaWskaz();
    if (path.isEmpty())
        return;
    const QString nazwa = NazwaBazy(path);
    const QString klucz = KluczBazy(nazwa);
    if (core::RegKeyExists(klucz)) {
        const QString inna = core::RegRead(klucz, QStringLiteral("Folder"), QString());
        if (!TenSamPlik(inna, path)) {
            rozmowa().komunikat(core::MessageBox::Warning, core::ProgramTytul(),
                                QStringLiteral("Na podręcznej liście baz jest już baza o nazwie: %1 (plik: %2). Baza nie "
                                               "została dodana. Aby dodać ten plik, zmień najpierw nazwę jednej z baz.")
                                    .arg(nazwa, inna));
            return;
        }
    } else {
        core::Klepsydra klepsydra;
        core::RegBaseKeySave(nazwa, path);
    }
    // Saves the edits of the entry shown so far; pokazWpis clears m_pokazany, after which they
    // could no longer be stored.
    UstawieniaZapis();
    pokazWpis(nazwa);
}

// Rebuilds the list and shows the entry with the given key. Callers save the current edits first,
// because this drops the link between the controls and their entry.
void dlgBazaRejestr::pokazWpis(const QString &klucz)
{
    m_wstrzymaj = true;
    ListaBazWypelnij();
    m_wstrzymaj = false;
    // wybrany begins with a save; with the key cleared, that save does nothing and the old
    // controls are not written over the registry again.
    m_pokazany.clear();
    for (int i = 0; i < lbBazy->count(); ++i)
        if (lbBazy->item(i)->data(kKlucz).toString() == klucz) {
            // ListaBazWypelnij may already have made this row current. Setting the same row again
            // sends no signal, so wybrany is called directly; for another row, setCurrentRow
            // reaches it through currentItemChanged.
            if (lbBazy->currentRow() == i)
                wybrany(lbBazy->item(i));
            else
                lbBazy->setCurrentRow(i);
        }
}

// Renames the current entry after asking for a name; a cancelled question, an empty name or the
// same name changes nothing. The key and the path are copied out of the item at the start, because
// pokazWpis rebuilds the list and deletes the item. If WpisZmienNazwe refuses, the edits saved
// just before it stay saved.
void dlgBazaRejestr::cmdZmienNazwe_Click()
{
    QListWidgetItem *it = biezacy();
    if (!it)
        return;
    const QString stara = it->data(kKlucz).toString();
    const QString sciezka = it->data(kSciezka).toString();
    core::Rozmowa &ask = rozmowa();
    const std::optional<QString> nowa =
        ask.tekst(QStringLiteral("Zmiana nazwy bazy danych"), QStringLiteral("Podaj nazwę bazy danych"), stara);
    if (!nowa || nowa->isEmpty() || *nowa == stara)
        return;
    // The edits shown belong to the entry; saved before it changes its name.
    UstawieniaZapis();
    if (!WpisZmienNazwe(sciezka, stara, *nowa, ask))
        return;
    // Typed passwords are kept by file path, so this one moves to the new path; otherwise
    // ProgramyBazyPokaz would not find it there.
    if (m_hasla.contains(sciezka))
        m_hasla.insert(SciezkaPoZmianieNazwy(sciezka, *nowa), m_hasla.take(sciezka));
    pokazWpis(*nowa);
}

// Removes the entry's registry key after a question; the database file itself is not touched here.
// The edits shown are dropped along with the entry, with no save before the deletion.
void dlgBazaRejestr::cmdUsun_Click()
{
    QListWidgetItem *it = biezacy();
    if (!it)
        return;
    if (!rozmowa().pytanie(core::MessageBox::Question, core::ProgramTytul(),
                           QStringLiteral("Wskazanie do bazy: ") + it->text()
                               + QStringLiteral(" zostanie usunięte z podręcznej listy baz programu. Usunąć wskazanie do "
                                                "bazy danych?"),
                           false))
        return;
    core::RegKeyDeleteTree(core::kKluczBazy, it->data(kKlucz).toString());
    // Stays suspended through the rebuild and the read, so wybrany does not run for the newly
    // selected row. What it would have done beyond loading follows below; with no row left, the
    // program list is emptied instead.
    m_wstrzymaj = true;
    ListaBazWypelnij();
    UstawieniaOdczyt();
    m_wstrzymaj = false;
    if (QListWidgetItem *now = biezacy()) {
        const bool aktywna = now->checkState() == Qt::Checked;
        ustawieniaLubUwaga(tabWlas, labNieAktywna, aktywna);
        ProgramyBazyPokaz(now->data(kSciezka).toString());
    } else {
        lstProgramy->clear();
    }
}

// Saving the entry shown is enough, since wybrany saved the others as the selection left them. The
// result is always true, so this step does not keep the dialog open.
bool dlgBazaRejestr::Zapisz()
{
    UstawieniaZapis();
    return true;
}

} // namespace admin
