#include "dictionaries/dokSWBIO.h"

#include "core/errorreport.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "dictionaries/poczta.h"
#include "dictionaries/slowniki.h"
#include "forms_common/formservices.h"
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

std::function<void(const QString &, QWidget *)> dokSWBIO::slownikPokaz = [](const QString &nazwa, QWidget *owner) {
    SlownikPokazModalnie(nazwa, owner);
};

namespace {

const QString kNazwaOkna = QStringLiteral("dokSWBIO");
const QString kTytul = QStringLiteral("Pracownik (Wykonawca)");
const QString kTytulNowy = QStringLiteral("Nowy pracownik (wykonawca)");
const QString kTytulDane = QStringLiteral("Dane pracownika: ");

using forms_common::etykieta;
using forms_common::poleTekstu;
using forms_common::tekstPola;

} // namespace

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

dokSWBIO *dokSWBIO::Otworz(dokSWBIO *w, QWidget *opener, QWidget *owner, const QString &tryb, qint64 klucz)
{
    if (!w)
        w = DokOkno::Otworz<dokSWBIO>(kNazwaOkna, owner);
    w->KarParent = opener;
    w->setTag(tryb);
    const bool nowy = tryb == kTrybNowaOsoba;
    const QString key = nowy ? QString() : QString::number(klucz);
    if (w->txtIndbio->text() != key)
        w->txtIndbio->setText(key);
    if (nowy) {
        // A new person replaces whatever the window showed, without asking.
        ++w->m_blokada;
        forms_common::FormClear(w);
        --w->m_blokada;
        w->setWindowTitle(kTytulNowy);
        w->tabSWBIO->setCurrentIndex(0);
    }
    w->Pokaz();
    if (nowy) {
        w->cbAktywny->setChecked(true);
        forms_common::FormDataChangedSet(w, false);
        w->txtNIP->setFocus();
    }
    return w;
}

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

    // "Identyfikacyjne"
    auto *tId = new QWidget;
    auto *g = new QGridLayout(tId);
    txtIndbio = poleTekstu(tId, "txtIndbio", 0);
    txtIndbio->setReadOnly(true);
    txtNIP = poleTekstu(tId, "txtNIP", 13);
    cmbGrupa = new WolCombo(tId);
    cmbGrupa->setObjectName(QStringLiteral("cmbGrupa"));
    cmbGrupa->setSource(QStringLiteral("SELECT indgzb, nazwa FROM swgzb"));
    cmbGrupa->setSlownik(QStringLiteral("SWGZB"));
    txtNazwisko = poleTekstu(tId, "txtNazwisko", 30);
    txtImie = poleTekstu(tId, "txtImie", 20);
    cmbRodzaj = new WolCombo(tId);
    cmbRodzaj->setObjectName(QStringLiteral("cmbRodzaj"));
    cmbRodzaj->setSource(QStringLiteral("LIST O;Pracownik obcy|W;Pracownik firmy"));
    cmbDokRodzaj = new WolCombo(tId);
    cmbDokRodzaj->setObjectName(QStringLiteral("cmbDokRodzaj"));
    cmbDokRodzaj->setAllowNull(true);
    cmbDokRodzaj->setNullText(QStringLiteral("(brak)"));
    cmbDokRodzaj->setSource(QStringLiteral("LIST 1;Dow.osobisty|2;Paszport"));
    txtDokNumer = poleTekstu(tId, "txtDokNumer", 20);
    txtPESEL = poleTekstu(tId, "txtPESEL", 11);
    txtZawod = poleTekstu(tId, "txtZawod", 20);
    txtImieOjca = poleTekstu(tId, "txtImieOjca", 20);
    txtImieMatki = poleTekstu(tId, "txtImieMatki", 20);
    txtDataur = new WolDate(tId);
    txtDataur->setObjectName(QStringLiteral("txtDataur"));
    txtMiesjsceur = poleTekstu(tId, "txtMiesjsceur", 40);
    g->addWidget(etykieta(QStringLiteral("Numer"), txtIndbio), 0, 0);
    g->addWidget(txtIndbio, 0, 1);
    g->addWidget(etykieta(QStringLiteral("NI&P"), txtNIP), 0, 2);
    g->addWidget(txtNIP, 0, 3);
    g->addWidget(etykieta(QStringLiteral("Grupa"), cmbGrupa), 1, 0);
    g->addWidget(cmbGrupa, 1, 1, 1, 3);
    g->addWidget(etykieta(QStringLiteral("Nazwisko"), txtNazwisko), 2, 0);
    g->addWidget(txtNazwisko, 2, 1);
    g->addWidget(etykieta(QStringLiteral("Imię"), txtImie), 2, 2);
    g->addWidget(txtImie, 2, 3);
    g->addWidget(etykieta(QStringLiteral("Rodzaj"), cmbRodzaj), 3, 0);
    g->addWidget(cmbRodzaj, 3, 1);
    g->addWidget(etykieta(QStringLiteral("Rodzaj dokum."), cmbDokRodzaj), 4, 0);
    g->addWidget(cmbDokRodzaj, 4, 1);
    g->addWidget(etykieta(QStringLiteral("Seria i nr dokum."), txtDokNumer), 4, 2);
    g->addWidget(txtDokNumer, 4, 3);
    g->addWidget(etykieta(QStringLiteral("PESEL"), txtPESEL), 5, 0);
    g->addWidget(txtPESEL, 5, 1);
    g->addWidget(etykieta(QStringLiteral("Zawód"), txtZawod), 5, 2);
    g->addWidget(txtZawod, 5, 3);
    g->addWidget(etykieta(QStringLiteral("Imię ojca"), txtImieOjca), 6, 0);
    g->addWidget(txtImieOjca, 6, 1);
    g->addWidget(etykieta(QStringLiteral("Imię matki"), txtImieMatki), 6, 2);
    g->addWidget(txtImieMatki, 6, 3);
    g->addWidget(etykieta(QStringLiteral("Data urodzenia"), txtDataur), 7, 0);
    g->addWidget(txtDataur, 7, 1);
    g->addWidget(etykieta(QStringLiteral("Miejsce urodzania"), txtMiesjsceur), 7, 2);
    g->addWidget(txtMiesjsceur, 7, 3);
    g->setRowStretch(8, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    tabSWBIO->addTab(tId, QStringLiteral("&Identyfikacyjne"));

    // "Adres"
    auto *tAdres = new QWidget;
    auto *a = new QGridLayout(tAdres);
    txtKraj = poleTekstu(tAdres, "txtKraj", 30);
    txtWojew = new QComboBox(tAdres);
    txtWojew->setObjectName(QStringLiteral("txtWojew"));
    txtWojew->setEditable(true);
    txtWojew->setInsertPolicy(QComboBox::NoInsert);
    txtWojew->addItems(Wojewodztwa());
    txtWojew->lineEdit()->setMaxLength(40);
    txtWojew->setCurrentIndex(-1);
    txtPowiat = poleTekstu(tAdres, "txtPowiat", 40);
    txtKod = poleTekstu(tAdres, "txtKod", 10);
    txtMiejscowosc = poleTekstu(tAdres, "txtMiejscowosc", 40);
    txtGmina = poleTekstu(tAdres, "txtGmina", 40);
    txtUlica = poleTekstu(tAdres, "txtUlica", 40);
    txtNrdomu = poleTekstu(tAdres, "txtNrdomu", 10);
    txtNrLokalu = poleTekstu(tAdres, "txtNrLokalu", 10);
    txtPoczta = poleTekstu(tAdres, "txtPoczta", 40);
    cmbUrzad = new WolCombo(tAdres);
    cmbUrzad->setObjectName(QStringLiteral("cmbUrzad"));
    cmbUrzad->setAllowNull(true);
    cmbUrzad->setNullText(QStringLiteral("(brak)"));
    cmbUrzad->setSource(QStringLiteral("SELECT indusk, nazwa FROM swusk ORDER BY nazwa"));
    cmbUrzad->setSlownik(QStringLiteral("SWUSK"));
    a->addWidget(etykieta(QStringLiteral("K&raj"), txtKraj), 0, 0);
    a->addWidget(txtKraj, 0, 1);
    a->addWidget(etykieta(QStringLiteral("Województwo"), txtWojew), 0, 2);
    a->addWidget(txtWojew, 0, 3);
    a->addWidget(etykieta(QStringLiteral("Powiat"), txtPowiat), 1, 0);
    a->addWidget(txtPowiat, 1, 1);
    a->addWidget(etykieta(QStringLiteral("Kod pocztowy"), txtKod), 2, 0);
    a->addWidget(txtKod, 2, 1);
    a->addWidget(etykieta(QStringLiteral("Miejscowość"), txtMiejscowosc), 2, 2);
    a->addWidget(txtMiejscowosc, 2, 3);
    a->addWidget(etykieta(QStringLiteral("Gmina"), txtGmina), 1, 2);
    a->addWidget(txtGmina, 1, 3);
    a->addWidget(etykieta(QStringLiteral("Ulica"), txtUlica), 3, 0);
    a->addWidget(txtUlica, 3, 1, 1, 3);
    a->addWidget(etykieta(QStringLiteral("Nr domu"), txtNrdomu), 4, 0);
    a->addWidget(txtNrdomu, 4, 1);
    a->addWidget(etykieta(QStringLiteral("Nr lokalu"), txtNrLokalu), 4, 2);
    a->addWidget(txtNrLokalu, 4, 3);
    a->addWidget(etykieta(QStringLiteral("Poczta"), txtPoczta), 5, 0);
    a->addWidget(txtPoczta, 5, 1);
    a->addWidget(etykieta(QStringLiteral("Urząd skarbowy"), cmbUrzad), 6, 0);
    a->addWidget(cmbUrzad, 6, 1, 1, 3);
    a->setRowStretch(7, 1);
    a->setColumnStretch(1, 1);
    a->setColumnStretch(3, 1);
    tabSWBIO->addTab(tAdres, QStringLiteral("A&dres"));

    // "Bank - Kontakt"
    auto *tBank = new QWidget;
    auto *b = new QGridLayout(tBank);
    txtBank = poleTekstu(tBank, "txtBank", 60);
    txtRachLk = poleTekstu(tBank, "txtRachLk", 2);
    txtRachBank = poleTekstu(tBank, "txtRachBank", 8);
    txtRachunek = poleTekstu(tBank, "txtRachunek", 60);
    txtRachLk->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    txtRachBank->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 12);
    txtTelefon = poleTekstu(tBank, "txtTelefon", 50);
    txtFaks = poleTekstu(tBank, "txtFaks", 50);
    txtEmail = new WolClick(tBank);
    txtEmail->setObjectName(QStringLiteral("txtEmail"));
    txtEmail->setButtonText(QStringLiteral("Wyślij..."));
    txtEmail->setMaxLength(255);
    b->addWidget(etykieta(QStringLiteral("Nazwa ban&ku"), txtBank), 0, 0);
    b->addWidget(txtBank, 0, 1);
    b->addWidget(etykieta(QStringLiteral("Numer rachunku bankowego bankowego (Lk, Bank, Rachunek)"), txtRachLk), 1, 0,
                 1, 2);
    auto *rach = new QHBoxLayout;
    rach->addWidget(txtRachLk);
    rach->addWidget(txtRachBank);
    rach->addWidget(txtRachunek, 1);
    b->addLayout(rach, 2, 0, 1, 2);
    b->addWidget(etykieta(QStringLiteral("Telefon"), txtTelefon), 3, 0);
    b->addWidget(txtTelefon, 3, 1);
    b->addWidget(etykieta(QStringLiteral("Faks"), txtFaks), 4, 0);
    b->addWidget(txtFaks, 4, 1);
    b->addWidget(etykieta(QStringLiteral("Adres poczty elektronicznej"), txtEmail->lineEdit()), 5, 0);
    b->addWidget(txtEmail, 5, 1);
    b->setRowStretch(6, 1);
    b->setColumnStretch(1, 1);
    tabSWBIO->addTab(tBank, QStringLiteral("&Bank - Kontakt"));

    // "Notatki"
    auto *tNotatki = new QWidget;
    auto *n = new QVBoxLayout(tNotatki);
    txtUwagi = new WolMultiText(tNotatki);
    txtUwagi->setObjectName(QStringLiteral("txtUwagi"));
    txtUwagi->setMaxLength(255);
    n->addWidget(txtUwagi);
    tabSWBIO->addTab(tNotatki, QStringLiteral("&Notatki"));

    auto *dol = new QHBoxLayout;
    cbAktywny = new QCheckBox(QStringLiteral("&Aktywny"), this);
    cbAktywny->setObjectName(QStringLiteral("cbAktywny"));
    cmdZapisz = new QPushButton(QStringLiteral("&Zapisz"), this);
    cmdZapisz->setObjectName(QStringLiteral("cmdZapisz"));
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdAnuluj->setObjectName(QStringLiteral("cmdAnuluj"));
    dol->addWidget(cbAktywny);
    dol->addStretch(1);
    dol->addWidget(cmdZapisz);
    dol->addWidget(cmdAnuluj);
    root->addLayout(dol);

    // Enter in a box must not press a button.
    for (QPushButton *p : findChildren<QPushButton *>()) {
        p->setAutoDefault(false);
        p->setDefault(false);
    }
    setMinimumWidth(520);

    connect(txtEmail, &WolClick::buttonClicked, this, &dokSWBIO::txtEmail_Click);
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

void dokSWBIO::zaladuj()
{
    forms_common::ControlEnable(txtIndbio, false);
    Database *d = db();
    try {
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
    txtIndbio->setText(QStringLiteral("0"));
}

// ---- Loading ----------------------------------------------------------------

void dokSWBIO::KarOdczyt(const QString &opcja)
{
    BazaOdczytuUstaw();
    Database *d = db();
    m_wersja = core::WersjaWiersza();
    try {
        if (opcja != kTrybNowaOsoba && !txtIndbio->text().isEmpty()) {
            if (!d)
                throw platform::db::DbError(platform::db::err::General, QStringLiteral("Brak otwartej bazy danych."));
            const qint64 klucz = txtIndbio->text().trimmed().toLongLong();
            const platform::db::RecordSet rs =
                d->snapshot(QStringLiteral("SELECT * FROM swbio WHERE Indbio = ?"), {klucz});
            if (klucz > 0)
                m_wersja = core::WersjaWiersza::Odczytaj(*d, QStringLiteral("swbio"), QStringLiteral("Indbio = ?"),
                                                         {klucz});
            if (!rs.isEmpty()) {
                setWindowTitle(kTytulDane + rs.text(QStringLiteral("Nazwisko")) + QLatin1Char(' ')
                               + rs.text(QStringLiteral("Imie")));
                const QString t = QStringLiteral("swbio");
                auto txt = [&](const char *f) {
                    return tekstPola(forms_common::RstToText(*d, t, rs, QString::fromLatin1(f)));
                };
                txtNIP->setText(txt("NIP"));
                cmbGrupa->setValue(rs.value(QStringLiteral("Indgzb")));
                txtNazwisko->setText(txt("Nazwisko"));
                txtImie->setText(txt("Imie"));
                cmbRodzaj->setValue(forms_common::RstToText(*d, t, rs, QStringLiteral("rodzaj")));
                cmbDokRodzaj->setValue(forms_common::RstToText(*d, t, rs, QStringLiteral("DokRodzaj")));
                txtDokNumer->setText(txt("DokNumer"));
                txtPESEL->setText(txt("PESEL"));
                txtZawod->setText(txt("Zawod"));
                txtImieOjca->setText(txt("ImieOjca"));
                txtImieMatki->setText(txt("ImieMatki"));
                txtDataur->setValue(rs.value(QStringLiteral("Dataur")));
                txtMiesjsceur->setText(txt("Miejsceur"));
                txtKraj->setText(txt("Kraj"));
                txtWojew->setEditText(rs.text(QStringLiteral("Wojewodztwo")));
                txtPowiat->setText(txt("Powiat"));
                txtGmina->setText(txt("Gmina"));
                txtKod->setText(txt("Kod"));
                txtMiejscowosc->setText(txt("Miejscowosc"));
                txtUlica->setText(txt("Ulica"));
                txtNrdomu->setText(txt("Nrdomu"));
                txtNrLokalu->setText(txt("Nrlokalu"));
                txtPoczta->setText(txt("Poczta"));
                cmbUrzad->setValue(rs.value(QStringLiteral("Indusk")));
                txtBank->setText(txt("Bank"));
                txtRachLk->setText(txt("RachLk"));
                txtRachBank->setText(txt("RachBank"));
                txtRachunek->setText(txt("Rachunek"));
                txtTelefon->setText(txt("Telefon"));
                txtFaks->setText(txt("Faks"));
                txtEmail->setText(rs.text(QStringLiteral("Email")));
                txtUwagi->setText(txt("Uwagi"));
                cbAktywny->setChecked(forms_common::RstToText(*d, t, rs, QStringLiteral("Aktywny")).toInt() != 0);
            }
        } else if (opcja == kTrybNowaOsoba) {
            setWindowTitle(kTytulNowy);
            if (!isVisible()) {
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
    forms_common::FormDataChangedSet(this, false);
}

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
    d.indbio = txtIndbio->text().trimmed().toLongLong();
    d.nip = txtNIP->text();
    d.indgzb = cmbGrupa->value();
    d.nazwisko = txtNazwisko->text();
    d.imie = txtImie->text();
    d.rodzaj = cmbRodzaj->value();
    d.dokRodzaj = cmbDokRodzaj->value();
    d.dokNumer = txtDokNumer->text();
    d.pesel = txtPESEL->text();
    d.zawod = txtZawod->text();
    d.imieOjca = txtImieOjca->text();
    d.imieMatki = txtImieMatki->text();
    d.dataur = txtDataur->value();
    d.miejsceur = txtMiesjsceur->text();
    d.kraj = txtKraj->text();
    d.wojewodztwo = txtWojew->currentText();
    d.powiat = txtPowiat->text();
    d.kod = txtKod->text();
    d.miejscowosc = txtMiejscowosc->text();
    d.gmina = txtGmina->text();
    d.ulica = txtUlica->text();
    d.nrdomu = txtNrdomu->text();
    d.nrlokalu = txtNrLokalu->text();
    d.poczta = txtPoczta->text();
    d.indusk = cmbUrzad->value();
    d.bank = txtBank->text();
    d.rachLk = txtRachLk->text();
    d.rachBank = txtRachBank->text();
    d.rachunek = txtRachunek->text();
    d.telefon = txtTelefon->text();
    d.faks = txtFaks->text();
    d.email = txtEmail->text();
    d.uwagi = txtUwagi->text();
    d.aktywny = cbAktywny->isChecked();
    d.wersja = m_wersja;
    return d;
}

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
    if (wynik.stan != PracownikWynik::Zapisany)
        return false;

    // The row is stored; what follows only brings the windows up to date.
    m_wersja = wynik.wersja;
    ustawKlucz(QString::number(wynik.indbio));
    setTag(kTrybPoprawOsoby);
    setWindowTitle(kTytulDane + txtNazwisko->text() + QLatin1Char(' ') + txtImie->text());
    KarParentOdswiez(wynik.nowy ? kTrybNowaOsoba : opcja, wynik.indbio);
    forms_common::FormDataChangedSet(this, false);
    try {
        forms_common::ComboRefreshBySlownik(QStringLiteral("SWBIO"));
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":ComboRefresh"));
    }
    return true;
}

void dokSWBIO::Ukryte()
{
    txtIndbio->setText(QStringLiteral("0"));
}

// ---- Field behaviour --------------------------------------------------------

bool dokSWBIO::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtPESEL && event->type() == QEvent::FocusOut)
        dataZPesel();
    return QDialog::eventFilter(watched, event);
}

void dokSWBIO::dataZPesel()
{
    if (!txtDataur->text().isEmpty())
        return;
    if (const std::optional<QDate> data = DataUrodzeniaZPesel(txtPESEL->text()))
        txtDataur->setDate(*data);
}

void dokSWBIO::txtEmail_Click()
{
    PocztaDoAdresu(txtEmail->text(), this);
}

} // namespace dictionaries
