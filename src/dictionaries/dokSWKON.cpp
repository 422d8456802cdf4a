/*
 * Edits one contractor of swkon together with its representatives from swpko. A change of the key
 * box txtIndkon runs KarOdczyt, which fills the fields through m_pola, then the representatives'
 * list, then the frame for the list's current row. Representatives added before the contractor has
 * a key wait in m_oczekujace and appear in the list under negative keys until KarZapisz stores
 * them along with the contractor. Two counters hold back signals while code writes to the
 * controls: m_blokada for the key box and m_pokazywanie for the list. The frame's title tells
 * whether it shows an existing entry or takes a new one.
 */
#include "dictionaries/dokSWKON.h"
#include "dictionaries/poczta.h"
#include "dictionaries/slowniki.h"

#include "core/errorreport.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/record.h"
#include "core/rozmowa.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/polaformularza.h"
#include "forms_common/formservices.h"
#include "forms_common/editor/polaszkicu.h"
#include "forms_common/windows/comboservices.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/controls/wolclick.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/wollist.h"
#include "platform/controls/wolmultitext.h"
#include "platform/db/database.h"
#include "platform/shell/shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dictionaries {

using platform::controls::WolClick;
using platform::controls::WolCombo;
using platform::controls::WolList;
using platform::controls::WolMultiText;
using platform::db::Database;

// Shared by all instances and replaceable. otworzSlownik is the one place that calls it, and it
// skips the call when the function is empty.
std::function<void(const QString &, QWidget *)> dokSWKON::slownikPokaz = [](const QString &nazwa, QWidget *owner) {
    SlownikPokazModalnie(nazwa, owner);
};

namespace {

const QString kNazwaOkna = QStringLiteral("dokSWKON");
const QString kTytul = QStringLiteral("Kontrahent");

using forms_common::etykieta;
using forms_common::poleTekstu;
using forms_common::wierszPola;
using forms_common::tekstPola;

} // namespace

// The controls and their connections must exist before zaladuj, which fills the combos and writes
// the first key.
dokSWKON::dokSWKON(QWidget *parent) : DokOkno(kNazwaOkna, kTytul, Rodzaj::Okno, parent)
{
    zbuduj();
    DokLoad(cmdZapisz, cmdAnuluj);
    zaladuj();
}

dokSWKON::~dokSWKON() = default;

dokSWKON *dokSWKON::zaladowany()
{
    return Zaladowany<dokSWKON>(kNazwaOkna);
}

// Unlike a plain load by key, a new contractor gets an empty key box, and the change from "0" to
// empty is what runs KarOdczyt in the new mode.
dokSWKON *dokSWKON::Otworz(QWidget *opener, QWidget *owner, const QString &tryb, qint64 klucz, qint64 grupa)
{
    dokSWKON *w = DokOkno::Otworz<dokSWKON>(kNazwaOkna, owner);
    w->KarParent = opener;
    // The mode must be in place before the key box is written, since the textChanged handler reads
    // it from the tag.
    w->setTag(tryb);
    const QString key = tryb == kTrybNowyKontrahent ? QString() : QString::number(klucz);
    // A contractor already in the box is not read again, so edits in an open window survive a
    // second call for the same key.
    if (w->txtIndkon->text() != key)
        w->txtIndkon->setText(key);
    // KarOdczyt keeps the fields of a window that is already open, even in the new mode. The group
    // is therefore preset only while the name is empty, so that data already typed keeps its own
    // group.
    if (tryb == kTrybNowyKontrahent && grupa > 0 && w->txtNazwa->text().isEmpty())
        w->cmbGrupa->setValue(grupa);
    w->Pokaz();
    if (tryb == kTrybNowyKontrahent)
        w->txtSymbol->setFocus();
    return w;
}

// ---- Building ---------------------------------------------------------------

void dokSWKON::zbuduj()
{
    auto *root = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    root->addWidget(tabs);

    // KarOdczyt selects the tab with index 0 for a new contractor, so the name tab has to be built
    // first.
    zbudujNazwa();
    zbudujKontakt();
    zbudujBank();

    // The notes tab has two captions, so that its two mnemonics can differ.
    txtUwagi = forms_common::zakladkaUwag(tabs, QStringLiteral("N&otatki"), QStringLiteral("No&tatki"));
    m_pola.pole(txtUwagi, &KontrahentDraft::uwagi, "Uwagi");

    cbAktywny = new QCheckBox(QStringLiteral("&Aktywny"), this);
    cbAktywny->setObjectName(QStringLiteral("cbAktywny"));
    m_pola.pole(cbAktywny, &KontrahentDraft::aktywny, "Aktywny");
    root->addLayout(PasekZapisu(cbAktywny));
    setMinimumWidth(560);

    connect(cmdPNowy, &QPushButton::clicked, this, &dokSWKON::cmdPNowy_Click);
    connect(cmdPUsun, &QPushButton::clicked, this, &dokSWKON::cmdPUsun_Click);
    connect(txtEmail, &WolClick::buttonClicked, this, &dokSWKON::txtEmail_Click);
    connect(txtPEmail, &WolClick::buttonClicked, this, &dokSWKON::txtPEmail_Click);
    connect(txtWww, &WolClick::buttonClicked, this, &dokSWKON::txtWww_Click);
    // Loading hangs on this signal: any code that writes the key box without raising m_blokada
    // causes a read from the database.
    connect(txtIndkon, &QLineEdit::textChanged, this, [this] {
        if (!m_blokada)
            KarOdczyt(tag());
    });
    // Refilling the list also moves its current row. While m_pokazywanie is above zero those moves
    // are ignored, and the code that raised it calls pokazPrzedstawiciela itself when the list is
    // complete.
    connect(lstSWPKO, &WolList::rowChanged, this, [this] {
        if (!m_pokazywanie)
            pokazPrzedstawiciela();
    });
    // Leaving the name fills an empty short name.
    txtNazwa->installEventFilter(this);
    // The Insert key opens the combos' dictionaries.
    connect(cmbGrupa, &WolCombo::insertPressed, this, [this] { otworzSlownik(QStringLiteral("sloSWGKO")); });
    connect(cmbForma, &WolCombo::insertPressed, this, [this] { otworzSlownik(QStringLiteral("sloSWFPL")); });
    // This is a plain QComboBox without the insertPressed signal of WolCombo, so the Insert key is
    // caught in eventFilter. Both objects are watched because in an editable combo the keys go to
    // the inner line edit.
    cmbTerDni->installEventFilter(this);
    cmbTerDni->lineEdit()->installEventFilter(this);
}

// The tab "Nazwa".
void dokSWKON::zbudujNazwa()
{
    const auto [tNazwa, g] = forms_common::zakladkaPol(tabs, QStringLiteral("Naz&wa"), 4);
    txtIndkon = poleTekstu(tNazwa, QStringLiteral("txtIndkon"), 0);
    // The user cannot type a key, but setText from code still works and still emits textChanged.
    txtIndkon->setReadOnly(true);
    txtSymbol = poleTekstu(tNazwa, QStringLiteral("txtSymbol"), 20);
    cmbGrupa = forms_common::poleWyboru(tNazwa, QStringLiteral("cmbGrupa"), QStringLiteral("SELECT Indgko, Nazwa FROM swgko ORDER BY Nazwa"), QStringLiteral("SWGKO"));
    txtNazwa = new WolMultiText(tNazwa);
    txtNazwa->setObjectName(QStringLiteral("txtNazwa"));
    txtNazwa->setMaxLength(255);
    txtNazwa->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNazwa->setFixedHeight(60);
    txtSkrot = poleTekstu(tNazwa, QStringLiteral("txtSkrot"), 60);
    // No source is given because zaladuj adds the three entries itself.
    cmbSymIde = forms_common::poleWyboru(tNazwa, QStringLiteral("cmbSymIde"), QString(), QString(), QStringLiteral("(brak)"));
    txtNumIde = poleTekstu(tNazwa, QStringLiteral("txtNumIde"), 20);
    txtKod = poleTekstu(tNazwa, QStringLiteral("txtKod"), 10);
    txtMiejscowosc = poleTekstu(tNazwa, QStringLiteral("txtMiejscowosc"), 40);
    txtUlica = poleTekstu(tNazwa, QStringLiteral("txtUlica"), 40);
    txtNrdomu = poleTekstu(tNazwa, QStringLiteral("txtNrdomu"), 15);
    wierszPola(g, 0, 0, QStringLiteral("Numer"), txtIndkon);
    wierszPola(g, 0, 2, QStringLiteral("Sy&mbol"), txtSymbol);
    wierszPola(g, 1, 0, QStringLiteral("Grupa"), cmbGrupa, 3);
    wierszPola(g, 2, 0, QStringLiteral("Nazwa"), txtNazwa, 3, Qt::AlignTop);
    wierszPola(g, 3, 0, QStringLiteral("Skrót nazwy (przelew bankowy)"), txtSkrot, 3);
    wierszPola(g, 4, 0, QStringLiteral("Identyfikator"), cmbSymIde);
    wierszPola(g, 4, 2, QStringLiteral("Nr identyfikacyjny"), txtNumIde);
    wierszPola(g, 5, 0, QStringLiteral("Kod pocztowy"), txtKod);
    wierszPola(g, 5, 2, QStringLiteral("Miejscowość"), txtMiejscowosc);
    wierszPola(g, 6, 0, QStringLiteral("Ulica"), txtUlica);
    wierszPola(g, 6, 2, QStringLiteral("Nr domu, lokalu"), txtNrdomu);
    // Which column of swkon and member of the draft each field is (PolaSzkicu).
    m_pola.pole(txtSymbol, &KontrahentDraft::symbol, "Symbol");
    m_pola.pole(cmbGrupa, &KontrahentDraft::indgko, "Indgko");
    m_pola.pole(txtNazwa, &KontrahentDraft::nazwa, "Nazwa");
    m_pola.pole(txtSkrot, &KontrahentDraft::skrot, "Skrot");
    m_pola.pole(cmbSymIde, &KontrahentDraft::symIde, "SymIde");
    m_pola.pole(txtNumIde, &KontrahentDraft::numIde, "NumIde");
    m_pola.pole(txtKod, &KontrahentDraft::kod, "Kod");
    m_pola.pole(txtMiejscowosc, &KontrahentDraft::miejscowosc, "Miejscowosc");
    m_pola.pole(txtUlica, &KontrahentDraft::ulica, "Ulica");
    m_pola.pole(txtNrdomu, &KontrahentDraft::nrdomu, "Nrdomu");
}

// The tab "Kontakt" with the representatives.
void dokSWKON::zbudujKontakt()
{
    auto *tKontakt = new QWidget;
    auto *k = new QGridLayout(tKontakt);
    txtTelefon = poleTekstu(tKontakt, QStringLiteral("txtTelefon"), 150);
    txtFaks = poleTekstu(tKontakt, QStringLiteral("txtFaks"), 50);
    txtWww = forms_common::poleAdresu(tKontakt, QStringLiteral("txtWww"), 255, QStringLiteral("Otwórz stronę..."));
    txtEmail = forms_common::poleAdresu(tKontakt, QStringLiteral("txtEmail"), 255);
    wierszPola(k, 0, 0, QStringLiteral("T&elefon"), txtTelefon);
    wierszPola(k, 1, 0, QStringLiteral("Faks"), txtFaks);
    wierszPola(k, 2, 0, QStringLiteral("Adres internetowy (http:\\www...)"), txtWww);
    wierszPola(k, 3, 0, QStringLiteral("Adres poczty elektronicznej firmy"), txtEmail);
    m_pola.pole(txtTelefon, &KontrahentDraft::telefon, "Telefon");
    m_pola.pole(txtFaks, &KontrahentDraft::faks, "Faks");
    m_pola.pole(txtWww, &KontrahentDraft::www, "Www");
    m_pola.pole(txtEmail, &KontrahentDraft::email, "Email");

    auto *panel = new QHBoxLayout;
    auto *lewa = new QVBoxLayout;
    lstSWPKO = new WolList(tKontakt);
    lstSWPKO->setObjectName(QStringLiteral("lstSWPKO"));
    lewa->addWidget(etykieta(QStringLiteral("&Przedstawiciele"), lstSWPKO));
    lewa->addWidget(lstSWPKO);
    auto *przyciski = new QHBoxLayout;
    cmdPNowy = new QPushButton(QStringLiteral("&Nowy"), tKontakt);
    cmdPNowy->setObjectName(QStringLiteral("cmdPNowy"));
    cmdPUsun = new QPushButton(QStringLiteral("&Usuń"), tKontakt);
    cmdPUsun->setObjectName(QStringLiteral("cmdPUsun"));
    przyciski->addWidget(cmdPNowy);
    przyciski->addWidget(cmdPUsun);
    lewa->addLayout(przyciski);
    panel->addLayout(lewa, 2);
    // The title is also the frame's state: kRamkaNowy means an entry not yet stored. szkic,
    // KarZapisz, cmdPNowy_Click and cmdPUsun_Click compare it, so a title changed for display
    // alone would change what gets saved.
    fraPrzed = new QGroupBox(kRamkaDane, tKontakt);
    fraPrzed->setObjectName(QStringLiteral("fraPrzed"));
    auto *f = new QGridLayout(fraPrzed);
    // The frame's fields are not in m_pola, because they belong to swpko and not to the
    // contractor's row. przedZRamki reads them and pokazPrzedstawiciela fills them.
    txtPImie = poleTekstu(fraPrzed, QStringLiteral("txtPImie"), 0);
    txtPNazwisko = poleTekstu(fraPrzed, QStringLiteral("txtPNazwisko"), 0);
    txtPStanowisko = poleTekstu(fraPrzed, QStringLiteral("txtPStanowisko"), 0);
    txtPTelefon = poleTekstu(fraPrzed, QStringLiteral("txtPTelefon"), 0);
    txtPEmail = forms_common::poleAdresu(fraPrzed, QStringLiteral("txtPEmail"), 0);
    wierszPola(f, 0, 0, QStringLiteral("&Imię"), txtPImie);
    wierszPola(f, 1, 0, QStringLiteral("Nazwisko"), txtPNazwisko);
    wierszPola(f, 2, 0, QStringLiteral("Tytuł/Stanowisko"), txtPStanowisko);
    wierszPola(f, 3, 0, QStringLiteral("Telefon"), txtPTelefon);
    // The caption is tied to the inner line edit, which is the part of the compound control that
    // takes typing.
    f->addWidget(etykieta(QStringLiteral("Adres poczty elektronicznej (E-Mail)"), txtPEmail->lineEdit()), 4, 0, 1, 2);
    f->addWidget(txtPEmail, 5, 0, 1, 2);
    panel->addWidget(fraPrzed, 3);
    k->addLayout(panel, 4, 0, 1, 2);
    k->setColumnStretch(1, 1);
    tabs->addTab(tKontakt, QStringLiteral("&Kontakt"));
}

// The tab "Bank - Sprzedaż".
void dokSWKON::zbudujBank()
{
    const auto [tBank, b] = forms_common::zakladkaPol(tabs, QStringLiteral("&Bank - Sprzedaż"), 2);
    txtBank = poleTekstu(tBank, QStringLiteral("txtBank"), 60);
    const forms_common::PolaRachunku rachunek = forms_common::polaRachunku(tBank);
    txtRachLk = rachunek.lk;
    txtRachBank = rachunek.bank;
    txtRachunek = rachunek.rachunek;
    cmbForma = forms_common::poleWyboru(tBank, QStringLiteral("cmbForma"), QStringLiteral("SELECT Indfpl, Nazwa FROM swfpl ORDER BY Nazwa"), QStringLiteral("SWFPL"));
    cmbForma->setAllowNull(true);
    cmbTerDni = new QComboBox(tBank);
    cmbTerDni->setObjectName(QStringLiteral("cmbTerDni"));
    // The days come from a dictionary, yet any text can be typed; NoInsert keeps typed text out of
    // the list. The combo has to be editable before its lineEdit() is used in zbuduj.
    cmbTerDni->setEditable(true);
    cmbTerDni->setInsertPolicy(QComboBox::NoInsert);
    cmbTerPlat = new QComboBox(tBank);
    cmbTerPlat->setObjectName(QStringLiteral("cmbTerPlat"));
    cmbTerPlat->setEditable(true);
    cmbTerPlat->setInsertPolicy(QComboBox::NoInsert);
    // The limit also has to leave room for the fixed phrases below; the longest, "od daty
    // dostarczenia towaru", has 27 characters.
    cmbTerPlat->lineEdit()->setMaxLength(30);
    cmbTerPlat->addItems({QStringLiteral("[data]"), QStringLiteral("od daty otrzymania faktury"),
                          QStringLiteral("od daty dostarczenia towaru"), QStringLiteral("od daty wykonania usługi")});
    // Created without a source; zaladuj adds the levels 0 to 3.
    cmbPoziom = forms_common::poleWyboru(tBank, QStringLiteral("cmbPoziom"), QString());
    txtNumZew = poleTekstu(tBank, QStringLiteral("txtNumZew"), 20);
    wierszPola(b, 0, 0, QStringLiteral("Nazwa bank&u"), txtBank);
    b->addWidget(etykieta(QStringLiteral("Numer rachunku bankowego"), txtRachLk), 1, 0);
    b->addLayout(rachunek.wiersz, 1, 1);
    wierszPola(b, 2, 0, QStringLiteral("Forma płatności"), cmbForma);
    wierszPola(b, 3, 0, QStringLiteral("Termin"), cmbTerDni);
    wierszPola(b, 4, 0, QStringLiteral("Sposób określania terminu"), cmbTerPlat);
    wierszPola(b, 5, 0, QStringLiteral("Poziom cen sprzedaży"), cmbPoziom);
    wierszPola(b, 6, 0, QStringLiteral("Numer (oznaczenie) firmy u kontrahenta"), txtNumZew);
    m_pola.pole(txtBank, &KontrahentDraft::bank, "Bank");
    m_pola.pole(txtRachLk, &KontrahentDraft::rachLk, "RachLk");
    m_pola.pole(txtRachBank, &KontrahentDraft::rachBank, "RachBank");
    m_pola.pole(txtRachunek, &KontrahentDraft::rachunek, "Rachunek");
    m_pola.pole(cmbForma, &KontrahentDraft::indfpl, "Indfpl");
    m_pola.pole(cmbTerDni, &KontrahentDraft::terDni, "TerDni");
    m_pola.pole(cmbTerPlat, &KontrahentDraft::terPlat, "TerPlat");
    // The price level as a number: a row without one (an imported one) is
    // at the base level.
    m_pola.pole(cmbPoziom, &KontrahentDraft::poziom, "Poziom");
    m_pola.pole(txtNumZew, &KontrahentDraft::numZew, "NumZew");
}

void dokSWKON::zaladuj()
{
    // The representatives' buttons write to the database on their own, apart from the save button,
    // so they are disabled separately in read-only mode.
    cmdPNowy->setEnabled(!tylkoOdczyt());
    cmdPUsun->setEnabled(!tylkoOdczyt());
    forms_common::ControlEnable(txtIndkon, false);
    Database *d = db();
    try {
        cmbSymIde->clear();
        // The same text serves as caption and as value, so the column holds the word the user
        // sees.
        for (const char *s : {"NIP", "REGON", "PESEL"})
            cmbSymIde->addEntry(QString::fromLatin1(s), QString::fromLatin1(s));
        cmbPoziom->clear();
        // The second argument is the value that goes to the draft, and KarOdczyt selects 0 for a
        // new contractor, so these numbers must keep their meaning.
        cmbPoziom->addEntry(QStringLiteral("Bazowy"), 0);
        cmbPoziom->addEntry(QStringLiteral("Rabat poziom 1"), 1);
        cmbPoziom->addEntry(QStringLiteral("Rabat poziom 2"), 2);
        cmbPoziom->addEntry(QStringLiteral("Rabat poziom 3"), 3);
        // The controls get their database before they are queried. An error on the way is reported
        // and the window opens with whatever was filled so far.
        cmbGrupa->setDatabase(d);
        cmbForma->setDatabase(d);
        lstSWPKO->setDatabase(d);
        cmbGrupa->requery();
        cmbForma->requery();
    } catch (...) {
        core::ErrorReport(kTytul + QStringLiteral(":Form_Load"));
    }
    wypelnijTerminy(QString());
    txtIndkon->setText(QStringLiteral("0"));
    KarOdczyt(tag());
}

// The text passed in is the one the box should show after the refill: empty on the first load, the
// saved text after the dictionary was opened.
void dokSWKON::wypelnijTerminy(const QString &tekst)
{
    forms_common::ComboPopulate(*cmbTerDni, db(), QStringLiteral("SELECT inddni FROM swdni ORDER BY inddni"), tekst);
}

// ---- Loading ----------------------------------------------------------------

void dokSWKON::KarOdczyt(const QString &opcja)
{
    // Notes which database this read uses; BazaZapisu relies on it when the contractor is saved.
    BazaOdczytuUstaw();
    Database *d = db();
    // Cleared before the read, so an error or a new contractor leaves no version from the row
    // shown earlier.
    m_wersja = core::WersjaWiersza();
    try {
        if (opcja == kTrybNowyKontrahent) {
            setWindowTitle(QStringLiteral("Nowy kontrahent"));
            // An open window keeps its fields, so a new contractor can start from the data on the
            // screen. The first tab, the base price level and the active mark are set in either
            // case.
            if (!Otwarty()) {
                forms_common::FormClear(this);
                // The list's source, its rows and the waiting entries go together. A row left
                // under a negative key would point to an entry that no longer exists.
                lstSWPKO->setSource(QString());
                lstSWPKO->clearRows();
                m_oczekujace.clear();
                // Comes after FormClear, which would otherwise wipe this default.
                cmbTerPlat->setEditText(QStringLiteral("[data]"));
            }
            tabs->setCurrentIndex(0);
            cmbPoziom->setValue(0);
            cbAktywny->setChecked(true);
        } else if (!txtIndkon->text().isEmpty()) {
            // Waiting entries belong to the contractor that was being typed; kept any longer, they
            // would be saved under the one now loaded.
            m_oczekujace.clear();
            const qint64 key = txtIndkon->text().toLongLong();
            if (!d)
                throw platform::db::DbError(platform::db::err::General, QStringLiteral("Brak otwartej bazy danych."));
            const platform::db::RecordSet rs =
                d->snapshot(QStringLiteral("SELECT * FROM swkon WHERE Indkon = ?"), {key});
            // Key 0 means no stored contractor, so the version stays empty.
            if (key > 0)
                m_wersja = core::WersjaWiersza::Odczytaj(*d, QStringLiteral("swkon"), QStringLiteral("Indkon = ?"),
                                                         {key});
            if (!rs.isEmpty()) {
                setWindowTitle(QStringLiteral("Dane kontrahenta: ") + rs.text(QStringLiteral("Symbol")));
                m_pola.wczytaj(*d, QStringLiteral("swkon"), rs);
            }
            // The list comes before the frame, because the frame shows the list's current row.
            // Both are updated even when the contractor's row was not found.
            listaPrzedstawicieli(key);
            pokazPrzedstawiciela();
        }
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":KarOdczyt"));
    }
    // Runs on every path, errors included, because filling the controls would otherwise count as
    // the user's edits.
    forms_common::FormDataChangedSet(this, false);
}

void dokSWKON::listaPrzedstawicieli(qint64 indkon)
{
    ++m_pokazywanie;
    try {
        lstSWPKO->setSource(PrzedstawicieleZrodlo(indkon));
        lstSWPKO->refresh();
    } catch (...) {
        // The counter is lowered before the exception travels on; left raised, it would make the
        // list ignore every later row change.
        --m_pokazywanie;
        throw;
    }
    // The source holds stored representatives only, so the waiting ones are added again after each
    // refresh.
    dopiszOczekujace();
    --m_pokazywanie;
}

// Entries waiting for the contractor's key show in the list under keys
// below 0 (-1 for the first).
void dokSWKON::dopiszOczekujace()
{
    // Entry i has the key -i - 1: index 0 gives -1 and index 2 gives -3. Entries already in the
    // list are skipped, so the method can be called repeatedly without making duplicates.
    for (size_t i = 0; i < m_oczekujace.size(); ++i) {
        bool jest = false;
        for (int r = 0; r < lstSWPKO->rowCount(); ++r)
            jest = jest || lstSWPKO->keyAt(r) == QVariant(-qint64(i) - 1);
        if (!jest)
            lstSWPKO->addRow(m_oczekujace[i].opis(), -qint64(i) - 1);
    }
}

// The reverse of the numbering in dopiszOczekujace. With three waiting entries the key -3 gives
// index 2; with two it is out of range and gives -1. A null key and the keys of stored
// representatives also give -1.
int dokSWKON::oczekujacyIndeks(const QVariant &klucz) const
{
    if (klucz.isNull())
        return -1;
    const qint64 k = klucz.toLongLong();
    if (k >= 0 || -k > qint64(m_oczekujace.size()))
        return -1;
    return int(-k - 1);
}

// ---- Saving -----------------------------------------------------------------

KontrahentDraft dokSWKON::szkic() const
{
    KontrahentDraft d;
    // An empty box converts to 0, the key of a contractor not stored yet.
    d.indkon = txtIndkon->text().trimmed().toLongLong();
    m_pola.zbierz(d);
    d.wersja = m_wersja;

    // The waiting entries, then the one in the frame.
    std::vector<PrzedstawicielDraft> oczekujace = m_oczekujace;
    const int pokazany = oczekujacyIndeks(lstSWPKO->key());
    // The frame is merged in one of three ways: a new entry is appended, a waiting one replaces
    // its own copy, and a stored one is appended with its key so that the save can tell it from a
    // new one. All this happens on a copy, so a save that fails leaves m_oczekujace as it was.
    if (fraPrzed->title() == kRamkaNowy) {
        oczekujace.push_back(przedZRamki());
    } else if (pokazany >= 0) {
        oczekujace[size_t(pokazany)] = przedZRamki();
    } else if (lstSWPKO->hasRow()) {
        PrzedstawicielDraft p = przedZRamki();
        p.indpko = lstSWPKO->key();
        oczekujace.push_back(p);
    }
    d.przedstawiciele = std::move(oczekujace);
    return d;
}

bool dokSWKON::Zapisz()
{
    return KarZapisz(tag());
}

// Works in three stages: it notes the state of the frame, stores the draft through
// KontrahentZapisz, then brings the key box, list and frame in line with the result. Before the
// row is stored each way out returns false; after that the result is true even if the refresh
// fails.
bool dokSWKON::KarZapisz(const QString &opcja)
{
    if (tylkoOdczyt())
        return false;
    // Never into a database other than the one the contractor came from.
    Database *d = BazaZapisu(QStringLiteral("kontrahenta"));
    if (!d)
        return false;
    KontrahentDraft draft = szkic();
    QString tryb = opcja;
    // A contractor without a stored row is saved as new whatever mode was passed in, and takes
    // neither key nor version along.
    if (draft.nowy()) {
        tryb = kTrybNowyKontrahent;
        draft.indkon = 0;
        draft.wersja = core::WersjaWiersza();
    }
    // Noted before the save, because refreshing the panel afterwards resets both the title and the
    // change marks.
    const bool bylNowyWpis = fraPrzed->title() == kRamkaNowy;
    bool zmienionyPrzed = false;
    if (!bylNowyWpis && lstSWPKO->hasRow()) {
        for (QWidget *w : polaPrzed()) {
            // Controls of the program's own kind report changes through DataControl; plain Qt
            // boxes carry a DataChanged property instead.
            auto *dc = dynamic_cast<platform::controls::DataControl *>(w);
            zmienionyPrzed = zmienionyPrzed || (dc ? dc->isDataChanged() : w->property("DataChanged").toBool());
        }
    }
    // An entry appended from the frame is the last in the draft: two waiting entries and a new one
    // make three, so its index is 2. With no entries this is -1, which the range check further
    // down turns away.
    const int ramkaIdx = int(draft.przedstawiciele.size()) - 1;

    KontrahentWynik wynik;
    try {
        core::Klepsydra klepsydra;
        KontrahentZapisz(*d, draft, core::UzytkownikId, rozmowa(), wynik);
    } catch (...) {
        // wynik is declared outside the try block so that the stage it reached can be read here
        // and named in the report.
        core::ErrorReport(windowTitle()
                          + (wynik.etap == KontrahentWynik::Przedstawiciel ? QStringLiteral(":ZapiszPrzed")
                                                                           : QStringLiteral(":KarZapisz")));
        return false;
    }
    // The save ends here even when the dictionary was opened; the user picks a group and saves
    // again.
    if (wynik.stan == KontrahentWynik::BrakGrupy) {
        if (wynik.otworzGrupy)
            otworzSlownik(QStringLiteral("sloSWGKO"));
        return false;
    }
    if (wynik.stan == KontrahentWynik::Rezygnacja) {
        // The user gave up on a new contractor. The key goes back to 0 without a read, so the
        // typed fields stay and the next attempt is again an insert.
        if (tryb == kTrybNowyKontrahent) {
            ++m_blokada;
            txtIndkon->setText(QStringLiteral("0"));
            --m_blokada;
        }
        return false;
    }
    if (wynik.stan != KontrahentWynik::Zapisany)
        return false;

    m_wersja = wynik.wersja;
    // The fields already show what was stored, so the key is written with the load held back.
    ++m_blokada;
    txtIndkon->setText(QString::number(wynik.indkon));
    --m_blokada;
    setTag(kTrybPopraw);
    setWindowTitle(QStringLiteral("Dane kontrahenta: ") + txtSymbol->text());

    // The panel follows what was stored.
    const QVariant ramkaKlucz = bylNowyWpis || oczekujacyIndeks(lstSWPKO->key()) >= 0 || lstSWPKO->hasRow()
        ? (ramkaIdx >= 0 && ramkaIdx < wynik.kluczePrzedstawicieli.size() ? wynik.kluczePrzedstawicieli.at(ramkaIdx)
                                                                           : QVariant())
        : QVariant();
    const bool przedstawicieleZmienione = wynik.dodanoPrzedstawiciela || !wynik.kluczePrzedstawicieli.isEmpty();
    // Must come before the list is rebuilt; otherwise dopiszOczekujace would add the entries a
    // second time under negative keys, beside their stored rows.
    m_oczekujace.clear();
    try {
        listaPrzedstawicieli(wynik.indkon);
        // The row is selected with the signal held back, and the frame is then filled once by the
        // call below.
        ++m_pokazywanie;
        if (!ramkaKlucz.isNull())
            lstSWPKO->setKey(ramkaKlucz);
        --m_pokazywanie;
        pokazPrzedstawiciela();
        if (przedstawicieleZmienione) {
            forms_common::ComboRefreshBySlownik(QStringLiteral("SWPKO"));
            forms_common::KontaktZmiana();
        }
    } catch (...) {
        // The contractor is already stored, so a failed refresh of the panel is logged and does
        // not make the save fail.
        core::ErrorLog(QStringLiteral("dokSWKON::KarZapisz"));
    }
    // Applies when a representative was added or the shown one was edited; a change to the
    // contractor's own fields is not enough.
    if (wynik.dodanoPrzedstawiciela || zmienionyPrzed)
        ZostanPoZapisie();

    // opcja still holds the mode from before the tag was changed, so the parent can tell an added
    // contractor from a corrected one.
    KarParentOdswiez(wynik.nowy ? kTrybNowyKontrahent : opcja, wynik.indkon);
    forms_common::FormDataChangedSet(this, false);
    return true;
}

// Although const, this changes a control: it clears the list's own change mark before the base
// looks at the whole form.
bool dokSWKON::DaneZmienione() const
{
    // Moving along the representatives' list is no change of the data.
    lstSWPKO->setDataChanged(false);
    return DokOkno::DaneZmienione();
}

// With 0 in the box, reopening the same contractor changes the text and therefore reads the row
// again; the old key would leave the previous fields standing.
void dokSWKON::Ukryte()
{
    txtIndkon->setText(QStringLiteral("0"));
}

// ---- Field behaviour --------------------------------------------------------

bool dokSWKON::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtNazwa && event->type() == QEvent::FocusOut) {
        // A short name that is already there is kept, and an empty name gives none.
        if (txtSkrot->text().isEmpty() && !txtNazwa->text().isEmpty()) {
            // The name's lines become one line of the short name.
            txtSkrot->setText(core::TekstBezZnakowSterujacych(txtNazwa->text()).left(60));
            // The text was set by code, so the mark is set by hand to make the form count as
            // changed.
            txtSkrot->setProperty("DataChanged", true);
        }
    } else if ((watched == cmbTerDni || watched == cmbTerDni->lineEdit()) && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Only the plain key opens the dictionary; Shift+Insert and Ctrl+Insert keep their usual
        // paste and copy in the editable box. Returning true stops the key from reaching the box
        // as well.
        if (ke->key() == Qt::Key_Insert && ke->modifiers() == Qt::NoModifier) {
            otworzSlownik(QStringLiteral("sloSWDNI"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void dokSWKON::otworzSlownik(const QString &nazwa)
{
    // Text and change mark are saved before the dictionary opens, because refilling the list
    // afterwards would disturb both. For the other dictionaries nothing is restored here.
    const QString termin = cmbTerDni->currentText();
    const bool zmieniony = cmbTerDni->property("DataChanged").toBool();
    if (slownikPokaz)
        slownikPokaz(nazwa, this);
    if (nazwa == QLatin1String("sloSWDNI")) {
        // The term box keeps its text; only its list follows the dictionary.
        wypelnijTerminy(termin);
        cmbTerDni->setProperty("DataChanged", zmieniony);
    }
}

void dokSWKON::txtEmail_Click()
{
    PocztaDoAdresu(txtEmail->text(), this);
}

void dokSWKON::txtPEmail_Click()
{
    PocztaDoAdresu(txtPEmail->text(), this);
}

void dokSWKON::txtWww_Click()
{
    if (txtWww->text().trimmed().isEmpty())
        return;
    // No value means the text is not an acceptable web address; the user gets a message and
    // nothing is opened.
    const std::optional<QString> adres = AdresStrony(txtWww->text());
    if (!adres) {
        rozmowa().komunikat(core::MessageBox::Warning, core::ProgramTytul(),
                            QStringLiteral("Można otworzyć tylko adres strony internetowej (http:// lub https://): ")
                                + txtWww->text().trimmed());
        return;
    }
    // The desktop's answer comes when it comes; the window may be gone by then.
    const QPointer<dokSWKON> okno(this);
    const QString tekst = QStringLiteral("Nie można otworzyć strony: ") + *adres;
    platform::shell::openUrl(QUrl::fromEncoded(adres->toLatin1(), QUrl::StrictMode), [okno, tekst] {
        if (okno)
            okno->rozmowa().komunikat(core::MessageBox::Warning, core::ProgramTytul(), tekst);
        else
            core::Komunikat(nullptr, core::MessageBox::Warning, core::ProgramTytul(), tekst);
    });
}

// ---- Representatives panel --------------------------------------------------

QList<QWidget *> dokSWKON::polaPrzed() const
{
    // The common list for marking, enabling and checking the frame's fields. A field added to the
    // frame belongs here, and also in przedZRamki and pokazPrzedstawiciela, which name the fields
    // one by one.
    return {txtPImie, txtPNazwisko, txtPStanowisko, txtPTelefon, txtPEmail};
}

// The key is left unset; szkic adds it for a representative that is already stored.
PrzedstawicielDraft dokSWKON::przedZRamki() const
{
    PrzedstawicielDraft p;
    p.imie = txtPImie->text();
    p.nazwisko = txtPNazwisko->text();
    p.stanowisko = txtPStanowisko->text();
    p.telefon = txtPTelefon->text();
    p.email = txtPEmail->text();
    return p;
}

void dokSWKON::przedZmiany(bool zmienione)
{
    for (QWidget *w : polaPrzed()) {
        if (auto *dc = dynamic_cast<platform::controls::DataControl *>(w))
            dc->setDataChanged(zmienione);
        else
            w->setProperty("DataChanged", zmienione);
    }
}

// Fills the frame from the list's current row: a negative key from m_oczekujace, a stored one from
// the database. With neither, the empty draft blanks the fields and they are disabled.
void dokSWKON::pokazPrzedstawiciela()
{
    try {
        PrzedstawicielDraft p;
        bool jest = false;
        const int oczek = oczekujacyIndeks(lstSWPKO->key());
        if (oczek >= 0) {
            p = m_oczekujace[size_t(oczek)];
            jest = true;
        } else if (lstSWPKO->hasRow() && db()) {
            const platform::db::RecordSet rs =
                db()->snapshot(QStringLiteral("SELECT * FROM swpko WHERE Indpko = ?"), {lstSWPKO->key()});
            if (!rs.isEmpty()) {
                p.imie = rs.text(QStringLiteral("Imie"));
                p.nazwisko = rs.text(QStringLiteral("Nazwisko"));
                p.stanowisko = rs.text(QStringLiteral("Stanowisko"));
                p.telefon = rs.text(QStringLiteral("Telefon"));
                p.email = rs.text(QStringLiteral("Email"));
                jest = true;
            }
        }
        txtPImie->setText(p.imie);
        txtPNazwisko->setText(p.nazwisko);
        txtPStanowisko->setText(p.stanowisko);
        txtPTelefon->setText(p.telefon);
        txtPEmail->setText(p.email);
        for (QWidget *w : polaPrzed())
            forms_common::ControlEnable(w, jest);
    } catch (...) {
        core::ErrorLog(QStringLiteral("dokSWKON::pokazPrzedstawiciela"));
    }
    // Done after an error too. Resetting the title also ends the new-entry state, so calling this
    // method is how an unsaved entry is dropped.
    przedZmiany(false);
    fraPrzed->setTitle(kRamkaDane);
}

// Stores the new entry in the frame: at once for a stored contractor, else
// it waits in the list for the contractor's save. False when it could not
// be stored (the frame keeps it).
bool dokSWKON::zapiszPrzed()
{
    PrzedstawicielDraft p = przedZRamki();
    // An entry without a surname is discarded and still counts as success, so an untouched empty
    // frame does not block the next step.
    if (p.bezNazwiska()) {
        pokazPrzedstawiciela();
        return true;
    }
    const qint64 indkon = txtIndkon->text().trimmed().toLongLong();
    // The contractor has no key yet, so the entry can only wait for KarZapisz.
    if (indkon <= 0) {
        m_oczekujace.push_back(p);
        ++m_pokazywanie;
        dopiszOczekujace();
        // The entry just added is the last, and its key equals minus the count: with two waiting
        // entries it is index 1, key -2.
        lstSWPKO->setKey(-qint64(m_oczekujace.size()));
        --m_pokazywanie;
        pokazPrzedstawiciela();
        return true;
    }
    Database *d = db();
    if (!BazaOdczytuOtwarta())
        return false;
    try {
        core::Klepsydra klepsydra;
        // No key back means the entry was not stored. The frame keeps its title and its text, so
        // the user can try again.
        const std::optional<qint64> key = PrzedstawicielZapisz(*d, indkon, p, core::UzytkownikId, rozmowa());
        if (!key)
            return false;
        ZostanPoZapisie();
        // The list is rebuilt before the new key is selected, because the row is not in it until
        // then.
        listaPrzedstawicieli(indkon);
        forms_common::ComboRefreshBySlownik(QStringLiteral("SWPKO"));
        forms_common::KontaktZmiana();
        ++m_pokazywanie;
        lstSWPKO->setKey(*key);
        --m_pokazywanie;
        pokazPrzedstawiciela();
        return true;
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":ZapiszPrzed"));
        return false;
    }
}

void dokSWKON::cmdPNowy_Click()
{
    // An entry still in the frame is stored first; if that fails, the frame stays as it is and no
    // second entry is started.
    if (fraPrzed->title() == kRamkaNowy && !zapiszPrzed())
        return;
    fraPrzed->setTitle(kRamkaNowy);
    for (QWidget *w : polaPrzed()) {
        // The e-mail field is a compound control and not a QLineEdit, so the cast skips it and it
        // is cleared on its own after the loop.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        forms_common::ControlEnable(w, true);
    }
    txtPEmail->setText(QString());
    // Clearing the fields is not an edit, so the marks are reset before the user starts typing.
    przedZmiany(false);
    txtPImie->setFocus();
}

void dokSWKON::cmdPUsun_Click()
{
    // An entry not stored anywhere is dropped without a question by showing the list's current row
    // again.
    if (fraPrzed->title() == kRamkaNowy) {
        pokazPrzedstawiciela();
        return;
    }
    if (!lstSWPKO->hasRow())
        return;
    const QString opis = lstSWPKO->text().trimmed();
    if (!rozmowa().pytanie(core::MessageBox::Question, core::ProgramTytul(),
                           QStringLiteral("Usunąć przedstawiciela: ") + opis + QStringLiteral("?"), false))
        return;
    const int oczek = oczekujacyIndeks(lstSWPKO->key());
    try {
        core::Klepsydra klepsydra;
        if (oczek >= 0) {
            m_oczekujace.erase(m_oczekujace.begin() + oczek);
            // The waiting entries are numbered again.
            ++m_pokazywanie;
            // Removing an entry shifts those behind it. Of the keys -1, -2 and -3 with -2 removed,
            // the last entry must become -2, so all negative rows are taken out and added anew.
            // The loop runs from the end because removing a row renumbers the ones after it.
            for (int r = lstSWPKO->rowCount() - 1; r >= 0; --r) {
                if (lstSWPKO->keyAt(r).toLongLong() < 0)
                    lstSWPKO->removeRow(r);
            }
            dopiszOczekujace();
            --m_pokazywanie;
        } else {
            if (!BazaOdczytuOtwarta())
                return;
            // A stored representative is deleted from the database at once, without waiting for
            // the contractor to be saved.
            PrzedstawicielUsun(*db(), lstSWPKO->key().toLongLong());
            ++m_pokazywanie;
            lstSWPKO->refresh();
            // The refresh brings back stored rows only, so the waiting ones are appended again.
            dopiszOczekujace();
            --m_pokazywanie;
            forms_common::ComboRefreshBySlownik(QStringLiteral("SWPKO"));
            forms_common::KontaktZmiana();
        }
        pokazPrzedstawiciela();
    } catch (...) {
        // An exception may have come between raising and lowering the counter; setting it to 0
        // lets the list react to row changes again.
        if (m_pokazywanie > 0)
            m_pokazywanie = 0;
        core::ErrorReport(windowTitle() + QStringLiteral(":UsunPrzed"));
    }
}

} // namespace dictionaries
