/*
 * Edits one row of swbio in a tabbed window. The key box txtIndbio drives loading: a change of its
 * text runs KarOdczyt with the current tag as the mode, unless m_blokada is above zero. The table
 * m_pola ties each data field to a draft member and a column, so the same table fills the form on
 * loading and fills the draft on saving. Zapisz sends that draft to PracownikZapisz and, once the
 * row is stored, takes over its key and version and refreshes the parent window and the combos.
 * Code that changes the mode must set the tag before it writes the key box.
 */
#include "dictionaries/dokSWBIO.h"

#include "core/errorreport.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "dictionaries/poczta.h"
#include "dictionaries/slowniki.h"
#include "forms_common/formservices.h"
#include "forms_common/editor/polaszkicu.h"
#include "forms_common/polaformularza.h"
#include "forms_common/windows/comboservices.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/controls/wolclick.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolmultitext.h"
#include "platform/db/database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dictionaries {

using platform::controls::WolClick;
using platform::controls::WolCombo;
using platform::controls::WolDate;
using platform::controls::WolMultiText;
using platform::db::Database;

// A replaceable function shared by every editor window; by default it opens the dictionary
// modally. It may be set to an empty function, so it is tested before the call.
std::function<void(const QString &, QWidget *)> dokSWBIO::slownikPokaz = [](const QString &nazwa, QWidget *owner) {
    SlownikPokazModalnie(nazwa, owner);
};

namespace {

// The name under which the window is created and later found again; the constructor, zaladowany
// and Otworz must all use the same one.
const QString kNazwaOkna = QStringLiteral("dokSWBIO");
const QString kTytul = QStringLiteral("Pracownik (Wykonawca)");
const QString kTytulNowy = QStringLiteral("Nowy pracownik (wykonawca)");
const QString kTytulDane = QStringLiteral("Dane pracownika: ");

using forms_common::etykieta;
using forms_common::poleTekstu;
using forms_common::wierszPola;
using forms_common::tekstPola;

} // namespace

// zbuduj has to run first, because it creates the controls that zaladuj fills and connects the key
// box whose first value zaladuj writes.
dokSWBIO::dokSWBIO(QWidget *parent) : DokOkno(kNazwaOkna, kTytul, Rodzaj::Okno, parent)
{
    zbuduj();
    DokLoad(cmdZapisz, cmdAnuluj);
    zaladuj();
}

dokSWBIO::~dokSWBIO() = default;

dokSWBIO *dokSWBIO::zaladowany()
{
    return Zaladowany<dokSWBIO>(kNazwaOkna);
}

// Returns the window it used, so a caller that passed a null `w` can keep the pointer for the next
// call. The key is ignored for a new person.
dokSWBIO *dokSWBIO::Otworz(dokSWBIO *w, QWidget *opener, QWidget *owner, const QString &tryb, qint64 klucz)
{
    if (!w)
        w = DokOkno::Otworz<dokSWBIO>(kNazwaOkna, owner);
    w->KarParent = opener;
    // The tag must be set before the key box is written, because the textChanged handler hands
    // tag() to KarOdczyt as the mode.
    w->setTag(tryb);
    const bool nowy = tryb == kTrybNowaOsoba;
    const QString key = nowy ? QString() : QString::number(klucz);
    // The same key again leaves the form as it is, unsaved edits included. With key 57 in the box,
    // a call for 57 reads nothing, while a call for 58 loads that person.
    if (w->txtIndbio->text() != key)
        w->txtIndbio->setText(key);
    if (nowy) {
        // A new person replaces whatever the window showed, without asking.
        ++w->m_blokada;
        // KarOdczyt does not clear a window that is already open, so it is cleared here. The
        // raised counter keeps a change of the key box during the clearing from starting another
        // read.
        forms_common::FormClear(w);
        --w->m_blokada;
        w->setWindowTitle(kTytulNowy);
        w->tabSWBIO->setCurrentIndex(0);
    }
    w->Pokaz();
    if (nowy) {
        // Ticking the box comes before the change mark is reset, so the default does not count as
        // the user's edit.
        w->cbAktywny->setChecked(true);
        forms_common::FormDataChangedSet(w, false);
        w->txtNIP->setFocus();
    }
    return w;
}

// m_blokada is a counter rather than a flag, so a silent write made inside another blocked section
// does not lift the outer block when it ends.
void dokSWBIO::ustawKlucz(const QString &tekst)
{
    ++m_blokada;
    txtIndbio->setText(tekst);
    --m_blokada;
}

// ---- Building ---------------------------------------------------------------

void dokSWBIO::zbuduj()
{
    auto *root = new QVBoxLayout(this);
    tabSWBIO = new QTabWidget(this);
    tabSWBIO->setObjectName(QStringLiteral("tabSWBIO"));
    root->addWidget(tabSWBIO);

    // Otworz and KarOdczyt select the tab with index 0 for a new person, so the identification tab
    // has to stay the first one built.
    zbudujIdentyfikacyjne();
    zbudujAdres();
    zbudujBank();

    txtUwagi = forms_common::zakladkaUwag(tabSWBIO, QStringLiteral("&Notatki"));
    m_pola.pole(txtUwagi, &PracownikDraft::uwagi, "Uwagi");

    cbAktywny = new QCheckBox(QStringLiteral("&Aktywny"), this);
    cbAktywny->setObjectName(QStringLiteral("cbAktywny"));
    m_pola.pole(cbAktywny, &PracownikDraft::aktywny, "Aktywny");
    root->addLayout(PasekZapisu(cbAktywny));
    setMinimumWidth(520);

    connect(txtEmail, &WolClick::buttonClicked, this, &dokSWBIO::txtEmail_Click);
    // This is the path by which a person gets loaded: opening, stepping to another person and
    // hiding all just write the key box. Code that must change the box without a read raises
    // m_blokada first.
    connect(txtIndbio, &QLineEdit::textChanged, this, [this] {
        if (!m_blokada)
            KarOdczyt(tag());
    });
    connect(cmbUrzad, &WolCombo::insertPressed, this, [this] {
        if (slownikPokaz)
            slownikPokaz(QStringLiteral("sloSWUSK"), this);
    });
    // Leaving the PESEL fills an empty birth date.
    txtPESEL->installEventFilter(this);
}

// The tab "Identyfikacyjne".
void dokSWBIO::zbudujIdentyfikacyjne()
{
    const auto [tId, g] = forms_common::zakladkaPol(tabSWBIO, QStringLiteral("&Identyfikacyjne"), 4);
    txtIndbio = poleTekstu(tId, QStringLiteral("txtIndbio"), 0);
    // Read-only stops typing, but setText still works and still emits textChanged, which the
    // loading relies on.
    txtIndbio->setReadOnly(true);
    txtNIP = poleTekstu(tId, QStringLiteral("txtNIP"), 13);
    cmbGrupa = forms_common::poleWyboru(tId, QStringLiteral("cmbGrupa"), QStringLiteral("SELECT indgzb, nazwa FROM swgzb"), QStringLiteral("SWGZB"));
    txtNazwisko = poleTekstu(tId, QStringLiteral("txtNazwisko"), 30);
    txtImie = poleTekstu(tId, QStringLiteral("txtImie"), 20);
    // The choices are written out in the source itself as code and caption pairs, so O goes with
    // "Pracownik obcy". Such a list needs no database, and zaladuj fills it even when none is
    // open.
    cmbRodzaj = forms_common::poleWyboru(tId, QStringLiteral("cmbRodzaj"), QStringLiteral("LIST O;Pracownik obcy|W;Pracownik firmy"));
    cmbDokRodzaj = forms_common::poleWyboru(tId, QStringLiteral("cmbDokRodzaj"), QStringLiteral("LIST 1;Dow.osobisty|2;Paszport"), QString(), QStringLiteral("(brak)"));
    txtDokNumer = poleTekstu(tId, QStringLiteral("txtDokNumer"), 20);
    txtPESEL = poleTekstu(tId, QStringLiteral("txtPESEL"), 11);
    txtZawod = poleTekstu(tId, QStringLiteral("txtZawod"), 20);
    txtImieOjca = poleTekstu(tId, QStringLiteral("txtImieOjca"), 20);
    txtImieMatki = poleTekstu(tId, QStringLiteral("txtImieMatki"), 20);
    // A date control is created directly, so its object name has to be set by hand; the text boxes
    // get theirs from poleTekstu.
    txtDataur = new WolDate(tId);
    txtDataur->setObjectName(QStringLiteral("txtDataur"));
    txtMiesjsceur = poleTekstu(tId, QStringLiteral("txtMiesjsceur"), 40);
    wierszPola(g, 0, 0, QStringLiteral("Numer"), txtIndbio);
    wierszPola(g, 0, 2, QStringLiteral("NI&P"), txtNIP);
    wierszPola(g, 1, 0, QStringLiteral("Grupa"), cmbGrupa, 3);
    wierszPola(g, 2, 0, QStringLiteral("Nazwisko"), txtNazwisko);
    wierszPola(g, 2, 2, QStringLiteral("Imię"), txtImie);
    wierszPola(g, 3, 0, QStringLiteral("Rodzaj"), cmbRodzaj);
    wierszPola(g, 4, 0, QStringLiteral("Rodzaj dokum."), cmbDokRodzaj);
    wierszPola(g, 4, 2, QStringLiteral("Seria i nr dokum."), txtDokNumer);
    wierszPola(g, 5, 0, QStringLiteral("PESEL"), txtPESEL);
    wierszPola(g, 5, 2, QStringLiteral("Zawód"), txtZawod);
    wierszPola(g, 6, 0, QStringLiteral("Imię ojca"), txtImieOjca);
    wierszPola(g, 6, 2, QStringLiteral("Imię matki"), txtImieMatki);
    wierszPola(g, 7, 0, QStringLiteral("Data urodzenia"), txtDataur);
    wierszPola(g, 7, 2, QStringLiteral("Miejsce urodzania"), txtMiesjsceur);
    // Which column of swbio and member of the draft each field is (PolaSzkicu).
    m_pola.pole(txtNIP, &PracownikDraft::nip, "NIP");
    m_pola.pole(cmbGrupa, &PracownikDraft::indgzb, "Indgzb");
    m_pola.pole(txtNazwisko, &PracownikDraft::nazwisko, "Nazwisko");
    m_pola.pole(txtImie, &PracownikDraft::imie, "Imie");
    m_pola.pole(cmbRodzaj, &PracownikDraft::rodzaj, "rodzaj");
    m_pola.pole(cmbDokRodzaj, &PracownikDraft::dokRodzaj, "DokRodzaj");
    m_pola.pole(txtDokNumer, &PracownikDraft::dokNumer, "DokNumer");
    m_pola.pole(txtPESEL, &PracownikDraft::pesel, "PESEL");
    m_pola.pole(txtZawod, &PracownikDraft::zawod, "Zawod");
    m_pola.pole(txtImieOjca, &PracownikDraft::imieOjca, "ImieOjca");
    m_pola.pole(txtImieMatki, &PracownikDraft::imieMatki, "ImieMatki");
    m_pola.pole(txtDataur, &PracownikDraft::dataur, "Dataur");
    // The control's name and the column's name differ here, so this entry is what links them.
    m_pola.pole(txtMiesjsceur, &PracownikDraft::miejsceur, "Miejsceur");
}

// The tab "Adres".
void dokSWBIO::zbudujAdres()
{
    const auto [tAdres, a] = forms_common::zakladkaPol(tabSWBIO, QStringLiteral("A&dres"), 4);
    txtKraj = poleTekstu(tAdres, QStringLiteral("txtKraj"), 30);
    txtWojew = new QComboBox(tAdres);
    txtWojew->setObjectName(QStringLiteral("txtWojew"));
    // The box is made editable first, since a combo has no lineEdit() until then and the length
    // limit below needs it. NoInsert lets the user type a value outside the list without adding it
    // to the list.
    txtWojew->setEditable(true);
    txtWojew->setInsertPolicy(QComboBox::NoInsert);
    txtWojew->addItems(Wojewodztwa());
    txtWojew->lineEdit()->setMaxLength(40);
    // Adding items to an empty combo makes the first one current; without this reset the form
    // would start with a province nobody chose.
    txtWojew->setCurrentIndex(-1);
    txtPowiat = poleTekstu(tAdres, QStringLiteral("txtPowiat"), 40);
    txtKod = poleTekstu(tAdres, QStringLiteral("txtKod"), 10);
    txtMiejscowosc = poleTekstu(tAdres, QStringLiteral("txtMiejscowosc"), 40);
    txtGmina = poleTekstu(tAdres, QStringLiteral("txtGmina"), 40);
    txtUlica = poleTekstu(tAdres, QStringLiteral("txtUlica"), 40);
    txtNrdomu = poleTekstu(tAdres, QStringLiteral("txtNrdomu"), 10);
    txtNrLokalu = poleTekstu(tAdres, QStringLiteral("txtNrLokalu"), 10);
    txtPoczta = poleTekstu(tAdres, QStringLiteral("txtPoczta"), 40);
    cmbUrzad = forms_common::poleWyboru(tAdres, QStringLiteral("cmbUrzad"), QStringLiteral("SELECT indusk, nazwa FROM swusk ORDER BY nazwa"), QStringLiteral("SWUSK"), QStringLiteral("(brak)"));
    wierszPola(a, 0, 0, QStringLiteral("K&raj"), txtKraj);
    wierszPola(a, 0, 2, QStringLiteral("Województwo"), txtWojew);
    wierszPola(a, 1, 0, QStringLiteral("Powiat"), txtPowiat);
    wierszPola(a, 2, 0, QStringLiteral("Kod pocztowy"), txtKod);
    wierszPola(a, 2, 2, QStringLiteral("Miejscowość"), txtMiejscowosc);
    wierszPola(a, 1, 2, QStringLiteral("Gmina"), txtGmina);
    wierszPola(a, 3, 0, QStringLiteral("Ulica"), txtUlica, 3);
    wierszPola(a, 4, 0, QStringLiteral("Nr domu"), txtNrdomu);
    wierszPola(a, 4, 2, QStringLiteral("Nr lokalu"), txtNrLokalu);
    wierszPola(a, 5, 0, QStringLiteral("Poczta"), txtPoczta);
    wierszPola(a, 6, 0, QStringLiteral("Urząd skarbowy"), cmbUrzad, 3);
    m_pola.pole(txtKraj, &PracownikDraft::kraj, "Kraj");
    m_pola.pole(txtWojew, &PracownikDraft::wojewodztwo, "Wojewodztwo");
    m_pola.pole(txtPowiat, &PracownikDraft::powiat, "Powiat");
    m_pola.pole(txtGmina, &PracownikDraft::gmina, "Gmina");
    m_pola.pole(txtKod, &PracownikDraft::kod, "Kod");
    m_pola.pole(txtMiejscowosc, &PracownikDraft::miejscowosc, "Miejscowosc");
    m_pola.pole(txtUlica, &PracownikDraft::ulica, "Ulica");
    m_pola.pole(txtNrdomu, &PracownikDraft::nrdomu, "Nrdomu");
    m_pola.pole(txtNrLokalu, &PracownikDraft::nrlokalu, "Nrlokalu");
    m_pola.pole(txtPoczta, &PracownikDraft::poczta, "Poczta");
    m_pola.pole(cmbUrzad, &PracownikDraft::indusk, "Indusk");
}

// The tab "Bank - Kontakt".
void dokSWBIO::zbudujBank()
{
    const auto [tBank, b] = forms_common::zakladkaPol(tabSWBIO, QStringLiteral("&Bank - Kontakt"), 2);
    txtBank = poleTekstu(tBank, QStringLiteral("txtBank"), 60);
    // One helper makes the three account boxes and the row that holds them. The boxes are kept as
    // separate members because each is bound to a column of its own below.
    const forms_common::PolaRachunku rachunek = forms_common::polaRachunku(tBank);
    txtRachLk = rachunek.lk;
    txtRachBank = rachunek.bank;
    txtRachunek = rachunek.rachunek;
    txtTelefon = poleTekstu(tBank, QStringLiteral("txtTelefon"), 50);
    txtFaks = poleTekstu(tBank, QStringLiteral("txtFaks"), 50);
    txtEmail = forms_common::poleAdresu(tBank, QStringLiteral("txtEmail"), 255);
    wierszPola(b, 0, 0, QStringLiteral("Nazwa ban&ku"), txtBank);
    // The caption takes the whole of row 1 and the three boxes the whole of row 2, so the
    // telephone starts in row 3.
    b->addWidget(etykieta(QStringLiteral("Numer rachunku bankowego bankowego (Lk, Bank, Rachunek)"), txtRachLk), 1, 0,
                 1, 2);
    b->addLayout(rachunek.wiersz, 2, 0, 1, 2);
    wierszPola(b, 3, 0, QStringLiteral("Telefon"), txtTelefon);
    wierszPola(b, 4, 0, QStringLiteral("Faks"), txtFaks);
    wierszPola(b, 5, 0, QStringLiteral("Adres poczty elektronicznej"), txtEmail);
    m_pola.pole(txtBank, &PracownikDraft::bank, "Bank");
    m_pola.pole(txtRachLk, &PracownikDraft::rachLk, "RachLk");
    m_pola.pole(txtRachBank, &PracownikDraft::rachBank, "RachBank");
    m_pola.pole(txtRachunek, &PracownikDraft::rachunek, "Rachunek");
    m_pola.pole(txtTelefon, &PracownikDraft::telefon, "Telefon");
    m_pola.pole(txtFaks, &PracownikDraft::faks, "Faks");
    m_pola.pole(txtEmail, &PracownikDraft::email, "Email");
}

void dokSWBIO::zaladuj()
{
    forms_common::ControlEnable(txtIndbio, false);
    Database *d = db();
    try {
        // The two fixed lists are filled whether or not a database is open. The group and tax
        // office combos read tables and are filled only when there is one. An error is reported
        // and the window still opens.
        cmbRodzaj->requery();
        cmbDokRodzaj->requery();
        cmbGrupa->setDatabase(d);
        cmbUrzad->setDatabase(d);
        if (d) {
            cmbGrupa->requery();
            cmbUrzad->requery();
        }
    } catch (...) {
        core::ErrorReport(kTytul + QStringLiteral(":Form_Load"));
    }
    // The box is empty until now, so this write changes its text and runs KarOdczyt once with key
    // 0. That also resets the change mark after the combos were filled.
    txtIndbio->setText(QStringLiteral("0"));
}

// ---- Loading ----------------------------------------------------------------

void dokSWBIO::KarOdczyt(const QString &opcja)
{
    // Records the database this read uses; Zapisz later gets its database from BazaZapisu, which
    // depends on this having been done on each load.
    BazaOdczytuUstaw();
    Database *d = db();
    // Emptied before anything can fail, so that a failed read or a new person cannot keep the
    // version of the row shown before.
    m_wersja = core::WersjaWiersza();
    try {
        // There are three cases: a stored person is read by key, a new person gets a prepared
        // form, and an empty key box in any other mode changes nothing but the version and the
        // change mark.
        if (opcja != kTrybNowaOsoba && !txtIndbio->text().isEmpty()) {
            if (!d)
                throw platform::db::DbError(platform::db::err::General, QStringLiteral("Brak otwartej bazy danych."));
            const qint64 klucz = txtIndbio->text().trimmed().toLongLong();
            const platform::db::RecordSet rs =
                d->snapshot(QStringLiteral("SELECT * FROM swbio WHERE Indbio = ?"), {klucz});
            // Key 0 stands for no person, so it leaves the version empty.
            if (klucz > 0)
                m_wersja = core::WersjaWiersza::Odczytaj(*d, QStringLiteral("swbio"), QStringLiteral("Indbio = ?"),
                                                         {klucz});
            // When the row is not found, the title and the fields stay as they were.
            if (!rs.isEmpty()) {
                setWindowTitle(kTytulDane + rs.text(QStringLiteral("Nazwisko")) + QLatin1Char(' ')
                               + rs.text(QStringLiteral("Imie")));
                m_pola.wczytaj(*d, QStringLiteral("swbio"), rs);
            }
        } else if (opcja == kTrybNowaOsoba) {
            setWindowTitle(kTytulNowy);
            // An open window is not cleared here; Otworz does that itself for a new person.
            if (!Otwarty()) {
                ++m_blokada;
                forms_common::FormClear(this);
                --m_blokada;
            }
            tabSWBIO->setCurrentIndex(0);
            cbAktywny->setChecked(true);
        }
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":KarOdczyt"));
    }
    // Runs after an error as well. Filling the fields would otherwise look like edits by the user.
    forms_common::FormDataChangedSet(this, false);
}

// The mode is set first because writing the key box reads the person at once. A key already in the
// box is not read again.
void dokSWBIO::pokazOsobe(qint64 klucz)
{
    setTag(kTrybPoprawOsoby);
    const QString key = QString::number(klucz);
    if (txtIndbio->text() != key)
        txtIndbio->setText(key);
}

// ---- Saving -----------------------------------------------------------------

PracownikDraft dokSWBIO::szkic() const
{
    PracownikDraft d;
    // An empty or non-numeric key box converts to 0. The version goes along with the draft, so
    // that the save can compare it with the stored row.
    d.indbio = txtIndbio->text().trimmed().toLongLong();
    m_pola.zbierz(d);
    d.wersja = m_wersja;
    return d;
}

// Returns true only when the row was stored. On any other outcome the fields are left as typed, so
// the user can correct them and save again.
bool dokSWBIO::Zapisz()
{
    if (tylkoOdczyt())
        return false;
    // Never into a database other than the one the person came from: a key
    // of the old database may name another person in the new one.
    Database *d = BazaZapisu(QStringLiteral("dane pracownika"));
    if (!d)
        return false;
    QString opcja = tag();
    PracownikDraft draft = szkic();
    // A person without a stored row is saved as new whatever the tag says. The key and version are
    // emptied so that nothing from an earlier person goes with the draft.
    if (draft.nowy()) {
        opcja = kTrybNowaOsoba;
        draft.indbio = 0;
        draft.wersja = core::WersjaWiersza();
        ustawKlucz(QStringLiteral("0"));
    }

    PracownikWynik wynik;
    try {
        core::Klepsydra klepsydra;
        PracownikZapisz(*d, draft, core::UzytkownikId, rozmowa(), wynik);
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":KarZapisz"));
        return false;
    }
    // The call can also end without storing and without an exception; that outcome is passed on as
    // false with no further message here.
    if (wynik.stan != PracownikWynik::Zapisany)
        return false;

    // The row is stored; what follows only brings the windows up to date.
    m_wersja = wynik.wersja;
    // The fields already hold what was stored, so the key is written without starting a read.
    ustawKlucz(QString::number(wynik.indbio));
    setTag(kTrybPoprawOsoby);
    setWindowTitle(kTytulDane + txtNazwisko->text() + QLatin1Char(' ') + txtImie->text());
    // opcja was copied before the tag changed to the edit mode, so the parent still learns whether
    // the person was added or corrected.
    KarParentOdswiez(wynik.nowy ? kTrybNowaOsoba : opcja, wynik.indbio);
    forms_common::FormDataChangedSet(this, false);
    try {
        forms_common::ComboRefreshBySlownik(QStringLiteral("SWBIO"));
    } catch (...) {
        // A failed combo refresh is reported but does not turn the save into a failure, because
        // the row is already stored.
        core::ErrorReport(windowTitle() + QStringLiteral(":ComboRefresh"));
    }
    return true;
}

// Resetting the key makes the next opening read afresh. If 57 stayed in the box, Otworz with key
// 57 would find the same text and show the old fields; with 0 in it the text differs and the
// person is loaded again.
void dokSWBIO::Ukryte()
{
    txtIndbio->setText(QStringLiteral("0"));
}

// ---- Field behaviour --------------------------------------------------------

bool dokSWBIO::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed and then passed on, so the box handles its loss of focus as
    // usual.
    if (watched == txtPESEL && event->type() == QEvent::FocusOut)
        dataZPesel();
    return QDialog::eventFilter(watched, event);
}

// A birth date that is already there is never overwritten, and a number that yields no date leaves
// the field empty.
void dokSWBIO::dataZPesel()
{
    if (!txtDataur->text().isEmpty())
        return;
    if (const std::optional<QDate> urodzenie = DataUrodzeniaZPesel(txtPESEL->text()))
        txtDataur->setDate(*urodzenie);
}

void dokSWBIO::txtEmail_Click()
{
    PocztaDoAdresu(txtEmail->text(), this);
}

} // namespace dictionaries
