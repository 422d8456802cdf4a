/*
 * Builds the cash document window and drives it from opening to save. The constructor creates the
 * controls, loads the lists and binds the window to the current register; UstawPocz then brings
 * the opening balance and UstawNumer the number, in that order, because an empty register opens
 * the number box. User choices cascade: the document kind resets the operations, the labels and
 * the settlement kind, which resets the settlement register and document lists, whose choice fills
 * the amount, title and contractor. m_dok holds what no control shows, the stored document's
 * identity and the contractor's id, and Szkic joins it with the controls into the draft that
 * Zapisz hands to ZapiszDokument. After a successful save NowyDokument readies the window for the
 * next document.
 */
#include "cash/forms/dokKADOK.h"

#include "cash/edytorkasy.h"
#include "cash/forms/karKAROZ.h"
#include "cash/rozliczenie.h"
#include "cash/zapisdokumentu.h"
#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/rachunki.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "reports/wydruk.h"
#include "dictionaries/dajSWKON.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/formservices.h"
#include "forms_common/list/pasma.h"
#include "forms_common/polaformularza.h"
#include "forms_common/windows/comboservices.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolmultitext.h"
#include "platform/controls/wolnumber.h"
#include "platform/db/database.h"
#include "numbering/numbering.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace cash {

using forms_common::TwipsToPixels;
using forms_common::etykieta;
using forms_common::etykietaNadPolem;
using forms_common::naCrLf;
using forms_common::poleKwoty;
using forms_common::zCrLf;
using platform::Money;
using platform::controls::BezKlikniecia;
using platform::controls::WolCombo;
using platform::controls::WolDate;
using platform::controls::WolMultiText;
using platform::controls::WolNumber;

namespace {

// The two heights are upper limits that wysokoscUstaw picks from, depending on whether the
// settlement frame is shown; the width is fixed.
constexpr int kSzerokosc = 9165;        // twips
constexpr int kWysokoscZRamka = 5760;
constexpr int kWysokoscBezRamki = 4425;
constexpr int kPanel = 1350;

// Tooltip of the number box when the numbering definition itself could not be read;
// kNumerDoWpisania serves when the definition was read but gave no number.
const QString kNumeracjaNiemozliwa = QStringLiteral(
    "Rejestr nie może nadać numeru dokumentu: brak definicji sposobu numeracji. Wpisz numer dokumentu albo "
    "zdefiniuj sposób numeracji - menu Narzędzia polecenie Parametry rejestru.");
const QString kNumerDoWpisania = QStringLiteral(
    "Rejestr nie może nadać kolejnego numeru dokumentu w tym okresie. Wpisz numer dokumentu.");
// Shown by Zapisz when a second attempt to read the balance has failed as well.
const QString kBrakStanuKasy = QStringLiteral(
    "Nie można odczytać stanu kasy po ostatnim dokumencie rejestru. Nowy dokument nie może zostać zapisany, "
    "dopóki stan kasy nie zostanie odczytany. Spróbuj ponownie.");
const QString kRejestrZmieniony = QStringLiteral(
    "Zmienił się bieżący rejestr kasowy. Dokument został przygotowany jako nowy dokument bieżącego rejestru. "
    "Sprawdź go i zapisz ponownie.");

} // namespace

dokKADOK::dokKADOK(QWidget *owner)
    : DokRejestru(QStringLiteral("dokKADOK"), kTytulDokumentuKasowego, Rodzaj::Okno, owner)
{
    // Has to come first: DokLoad is given the two buttons created here, and zaladuj fills the
    // combos.
    zbuduj();
    setPytanieZamkniecia(false);
    DokLoad(cmdZapisz, cmdZamknij, QStringLiteral("swrka"), core::RejestrKasaId);
    zaladuj();
}

// Puts the parts together. The fields and the settlement frame share the container m_pola while
// the buttons stay outside it, so TylkoDoOdczytu can disable the input as a whole and leave the
// close button working.
void dokKADOK::zbuduj()
{
    QFont gruba;
    // Also fills gruba with the bold amount font, which the label of the read-only reason uses
    // below, so the fields are built before that label.
    QWidget *lewa = zbudujPola(gruba);
    zbudujRozlicz();
    QWidget *panel = zbudujPanel();

    labTylkoOdczyt = new QLabel;
    labTylkoOdczyt->setObjectName(QStringLiteral("labTylkoOdczyt"));
    labTylkoOdczyt->setWordWrap(true);
    labTylkoOdczyt->setFont(gruba);
    labTylkoOdczyt->hide();
    m_pola = new QWidget;
    auto *pola = new QVBoxLayout(m_pola);
    pola->setContentsMargins(0, 0, 0, 0);
    pola->addWidget(lewa);
    pola->addWidget(fraRozlicz);
    // Locked fields stay as legible as display-only ones.
    QPalette paleta = m_pola->palette();
    for (QPalette::ColorRole rola : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        paleta.setColor(QPalette::Disabled, rola, paleta.color(QPalette::Active, rola));
    m_pola->setPalette(paleta);
    auto *lewaKolumna = new QVBoxLayout;
    lewaKolumna->addWidget(labTylkoOdczyt);
    lewaKolumna->addWidget(m_pola);
    lewaKolumna->addStretch(1);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(TwipsToPixels(120), TwipsToPixels(90), TwipsToPixels(120), TwipsToPixels(90));
    h->addLayout(lewaKolumna, 1);
    h->addWidget(panel);

    // The change and the balance after the operation are left out of the chain because they are
    // computed and take no input. The chain is set after the layouts have placed the controls in
    // this window, since setTabOrder needs both widgets in the same window.
    const QList<QWidget *> kolejnosc{cmbDok, cmbOperacja, txtNumer, txtData, txtDotyczy, txtSaldoPocz, txtKwota,
                                     txtNazkon, cmdWpiszKon, txtUwagi, txtBanknot, cmbIndwks, cmbZRodzaj, cmbZRejestr,
                                     cmbZNumer, cmdZapisz, cbDrukuj, cmdZamknij};
    for (qsizetype i = 1; i < kolejnosc.size(); ++i)
        setTabOrder(kolejnosc[i - 1], kolejnosc[i]);
    forms_common::PiszDalej(cmdWpiszKon);

    // The combos react to clicked. Code that fills a combo and wants no reaction wraps the step in
    // BezKlikniecia and, where the reaction is still needed, calls it once by hand.
    connect(cmbDok, &WolCombo::clicked, this, [this] { rodzajReakcja(); });
    connect(cmbOperacja, &WolCombo::clicked, this, [this] { operacjaReakcja(); });
    connect(txtKwota, &WolNumber::valueChanged, this, [this] { kwotaReakcja(); });
    // The opening balance is normally display-only, but for a register's first document the
    // cashier types it, and the balance after the operation has to follow.
    connect(txtSaldoPocz, &WolNumber::valueChanged, this, [this] { kwotaReakcja(); });
    connect(txtBanknot, &WolNumber::valueChanged, this, [this] { resztaReakcja(); });
    connect(cmbZRodzaj, &WolCombo::clicked, this, [this] { zRodzajReakcja(); });
    connect(cmbZRejestr, &WolCombo::clicked, this, [this] { zRejestrReakcja(); });
    connect(cmbZNumer, &WolCombo::clicked, this, [this] { zNumerReakcja(); });
    connect(cmdWpiszKon, &QToolButton::clicked, this, [this] {
        core::Klepsydra hourglass;
        dictionaries::dajSWKON::Pokaz(this, core::RejestrKasaStartKon, qint32(m_dok.indkon));
    });
    // Both filters end in eventFilter: leaving the date asks for a number again, and Delete or
    // Backspace in a locked contractor box releases the contractor.
    txtData->installEventFilter(this);
    txtNazkon->installEventFilter(this);
}

// The document's fields in their grid.
QWidget *dokKADOK::zbudujPola(QFont &gruba)
{
    cmbDok = new WolCombo;
    cmbDok->setObjectName(QStringLiteral("cmbDok"));
    forms_common::ComboDopasujSzerokosc(cmbDok);   // "KP - Kasa przyjmie" whole
    cmbOperacja = new WolCombo;
    cmbOperacja->setObjectName(QStringLiteral("cmbOperacja"));
    cmbOperacja->setSlownik(QStringLiteral("SWOPK"));
    txtNumer = forms_common::poleTekstu(nullptr, QStringLiteral("txtNumer"), 20);
    txtData = new WolDate;
    txtData->setObjectName(QStringLiteral("txtData"));
    txtDotyczy = new QComboBox;
    txtDotyczy->setObjectName(QStringLiteral("txtDotyczy"));
    txtDotyczy->setEditable(true);
    txtDotyczy->setInsertPolicy(QComboBox::NoInsert);
    txtDotyczy->lineEdit()->setMaxLength(255);
    txtSaldoPocz = poleKwoty(nullptr, QStringLiteral("txtSaldoPocz"));
    txtKwota = poleKwoty(nullptr, QStringLiteral("txtKwota"));
    // Starts from the amount field's own font, so the bold text keeps that face and size. The
    // caller gets it back through the reference.
    gruba = txtKwota->font();
    gruba.setBold(true);
    txtKwota->setFont(gruba);
    txtNazkon = new WolMultiText;
    txtNazkon->setObjectName(QStringLiteral("txtNazkon"));
    txtNazkon->setMaxLength(255);
    txtNazkon->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdWpiszKon = new QToolButton;
    cmdWpiszKon->setObjectName(QStringLiteral("cmdWpiszKon"));
    cmdWpiszKon->setText(QStringLiteral("..."));
    cmdWpiszKon->setToolTip(QStringLiteral("Wpisz kontrahenta"));
    txtUwagi = forms_common::poleTekstu(nullptr, QStringLiteral("txtUwagi"), 255);
    txtBanknot = poleKwoty(nullptr, QStringLiteral("txtBanknot"));
    txtReszta = poleKwoty(nullptr, QStringLiteral("txtReszta"));
    txtReszta->setFont(gruba);
    cmbIndwks = new WolCombo;
    cmbIndwks->setObjectName(QStringLiteral("cmbIndwks"));
    cmbIndwks->setSlownik(QStringLiteral("SWWKS"));
    cmbIndwks->setAllowNull(true);
    cmbIndwks->setNullText(QStringLiteral("(brak)"));
    // ifnull is needed because joining text with NULL in SQL gives NULL: an entry 5 without a name
    // would lose its whole label, while this way it reads "5 - ".
    cmbIndwks->setSource(QStringLiteral("SELECT indwks, indwks || ' - ' || ifnull(nazwa, '') FROM swwks "
                                        "WHERE indprg = 'QX' ORDER BY indwks"));
    txtSaldoKonc = poleKwoty(nullptr, QStringLiteral("txtSaldoKonc"));
    // Only a starting text; UstawRejestr replaces it with the register's currency.
    labWaluta = new QLabel(QStringLiteral("PLN"));
    labWaluta->setObjectName(QStringLiteral("labWaluta"));
    labWaluta->setFont(gruba);

    // These four labels are kept as members because their text changes later: UstawPocz rewrites
    // the balance label, rodzajReakcja the other three. The labels created inside the grid calls
    // below stay as they are.
    labSaldoPocz = etykieta("labSaldoPocz", QStringLiteral("Dostępne środki"), txtSaldoPocz);
    labKwota = etykieta("labKwota", QStringLiteral("Kwota"), txtKwota);
    labKontrahent = etykieta("labKontrahent", QStringLiteral("&Nazwa kontrahenta"), txtNazkon);
    labBanknot = etykieta("labBanknot", QStringLiteral("Otrzymano kwotę"), txtBanknot);

    auto *lewa = new QWidget;
    auto *g = new QGridLayout(lewa);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(TwipsToPixels(120));
    g->setVerticalSpacing(TwipsToPixels(60));
    g->addWidget(etykietaNadPolem(etykieta("Label1", QStringLiteral("Dokument"), cmbDok), cmbDok), 0, 0);
    g->addWidget(etykietaNadPolem(etykieta("Label2", QStringLiteral("Operacja"), cmbOperacja), cmbOperacja), 0, 1);
    g->addWidget(etykietaNadPolem(etykieta("labNumer", QStringLiteral("&Numer"), txtNumer), txtNumer), 0, 2);
    g->addWidget(etykietaNadPolem(etykieta("labData", QStringLiteral("&Data "), txtData), txtData), 0, 3);
    g->addWidget(etykietaNadPolem(etykieta("Label4", QStringLiteral("&Tytułem (za co)"),
                                  txtDotyczy), txtDotyczy), 1, 0, 1, 2);
    g->addWidget(etykietaNadPolem(labSaldoPocz, txtSaldoPocz), 1, 2);
    g->addWidget(etykietaNadPolem(labKwota, txtKwota), 1, 3);
    auto *kontrahent = new QWidget;
    auto *kh = new QHBoxLayout(kontrahent);
    kh->setContentsMargins(0, 0, 0, 0);
    kh->setSpacing(2);
    txtNazkon->setFixedHeight(TwipsToPixels(600));
    kh->addWidget(txtNazkon, 1);
    cmdWpiszKon->setFixedSize(TwipsToPixels(345), TwipsToPixels(345));
    kh->addWidget(cmdWpiszKon, 0, Qt::AlignTop);
    g->addWidget(etykietaNadPolem(labKontrahent, kontrahent), 2, 0, 1, 4);
    g->addWidget(etykietaNadPolem(etykieta("Label3", QStringLiteral("Uwagi"), txtUwagi), txtUwagi), 3, 0, 1, 2);
    g->addWidget(etykietaNadPolem(labBanknot, txtBanknot), 3, 2);
    g->addWidget(etykietaNadPolem(etykieta("Label11", QStringLiteral("Reszta"), txtReszta), txtReszta), 3, 3);
    g->addWidget(etykietaNadPolem(etykieta("labWyroznik", QStringLiteral("&Wyróżnik księgowy"),
                                  cmbIndwks), cmbIndwks), 4, 0, 1, 2);
    g->addWidget(etykietaNadPolem(etykieta("Label5", QStringLiteral("Stan po operacji"),
                                  txtSaldoKonc), txtSaldoKonc), 4, 2);
    g->addWidget(labWaluta, 4, 3, Qt::AlignLeft | Qt::AlignBottom);
    for (int c = 0; c < 4; ++c)
        g->setColumnStretch(c, 1);
    return lewa;
}

// The frame "Rozlicz dokument".
void dokKADOK::zbudujRozlicz()
{
    // Kind and document may be empty, shown as "(brak)", which means the cash document settles
    // nothing. The lists stay empty here; zRodzajLista, zRodzajReakcja and zRejestrReakcja fill
    // them one after another.
    fraRozlicz = new QGroupBox(QStringLiteral("Rozlicz dokument"));
    fraRozlicz->setObjectName(QStringLiteral("fraRozlicz"));
    cmbZRodzaj = new WolCombo;
    cmbZRodzaj->setObjectName(QStringLiteral("cmbZRodzaj"));
    cmbZRodzaj->setAllowNull(true);
    cmbZRodzaj->setNullText(QStringLiteral("(brak)"));
    cmbZRejestr = new WolCombo;
    cmbZRejestr->setObjectName(QStringLiteral("cmbZRejestr"));
    cmbZNumer = new WolCombo;
    cmbZNumer->setObjectName(QStringLiteral("cmbZNumer"));
    cmbZNumer->setAllowNull(true);
    cmbZNumer->setNullText(QStringLiteral("(brak)"));
    auto *rg = new QGridLayout(fraRozlicz);
    rg->setHorizontalSpacing(TwipsToPixels(120));
    rg->addWidget(etykietaNadPolem(etykieta("labZRodzaj", QStringLiteral(" &Rodzaj"), cmbZRodzaj), cmbZRodzaj), 0, 0);
    rg->addWidget(etykietaNadPolem(etykieta("labZRejestr", QStringLiteral("Rejestr"), cmbZRejestr), cmbZRejestr), 0, 1);
    rg->addWidget(etykietaNadPolem(etykieta("labZNumer", QStringLiteral("Numer, do zapłaty, [kontrahent]"),
                                   cmbZNumer), cmbZNumer),
                  0, 2);
    // Shares of 2, 3 and 5 give the last column half of the stretch, since its entries carry the
    // number, the amount due and the contractor.
    rg->setColumnStretch(0, 2);
    rg->setColumnStretch(1, 3);
    rg->setColumnStretch(2, 5);
}

// The buttons at the right.
QWidget *dokKADOK::zbudujPanel()
{
    cmdZamknij = new QPushButton(QStringLiteral("Z&amknij"));
    cmdZamknij->setObjectName(QStringLiteral("cmdZamknij"));
    cmdZapisz = new QPushButton(QStringLiteral("&Zapisz"));
    cmdZapisz->setObjectName(QStringLiteral("cmdZapisz"));
    cbDrukuj = new QCheckBox(QStringLiteral("Druku&j"));
    cbDrukuj->setObjectName(QStringLiteral("cbDrukuj"));
    for (QPushButton *b : {cmdZamknij, cmdZapisz}) {
        // In a dialog an auto-default button is pressed by Enter typed in a field; switching that
        // off keeps Enter from saving or closing by accident.
        b->setAutoDefault(false);
        // The panel is 1350 twips wide and its layout keeps 120 free at the left, so a button of
        // 1350 - 240 = 1110 leaves another 120 at the right.
        b->setFixedSize(TwipsToPixels(kPanel - 240), TwipsToPixels(375));
    }
    auto *panel = new QWidget;
    panel->setFixedWidth(TwipsToPixels(kPanel));
    auto *pv = new QVBoxLayout(panel);
    pv->setContentsMargins(TwipsToPixels(120), 0, 0, 0);
    pv->addWidget(cmdZamknij);
    pv->addWidget(cmdZapisz);
    pv->addWidget(cbDrukuj);
    pv->addStretch(1);
    return panel;
}

// Meant for catch blocks. The window title in front of the suffix tells in the report whether a
// new, a corrected or a viewed document was open.
void dokKADOK::blad(const QString &procedura)
{
    core::ErrorReport(windowTitle() + procedura);
}

// The load, also for another database.
void dokKADOK::zaladuj()
{
    try {
        // The settlement frame appears only when settlements are in use. The height is set right
        // after, because its limit depends on the frame.
        const bool rama = core::PrgRozrachunki();
        fraRozlicz->setVisible(rama);
        wysokoscUstaw();
        // The combos need the database before anything calls requery on them, also when the window
        // moves to another database.
        for (WolCombo *c : {cmbOperacja, cmbZRejestr, cmbZNumer, cmbIndwks})
            c->setDatabase(db());
        {
            BezKlikniecia b(cmbIndwks);
            cmbIndwks->requery();
        }
        {
            // The kinds are rebuilt and KP preselected without a reaction; the single call of
            // rodzajReakcja below then fills the operations, the labels and the settlement kinds
            // once.
            BezKlikniecia b(cmbDok);
            cmbDok->clear();
            cmbDok->addEntry(QStringLiteral("KP - Kasa przyjmie"), kKP);
            cmbDok->addEntry(QStringLiteral("KW - kasa wyda"), kKW);
            cmbDok->setValue(kKP);
        }
        rodzajReakcja();
        // These three show computed or read values. UstawPocz may open the first of them again
        // when the register holds no document.
        forms_common::ControlEnable(txtSaldoPocz, false);
        forms_common::ControlEnable(txtSaldoKonc, false);
        forms_common::ControlEnable(txtReszta, false);
        // The date goes in before UstawRejestr, because UstawNumer asks for the next number for
        // the date in this box.
        txtData->setDate(QDate::currentDate());
        UstawRejestr(false);
    } catch (...) {
        blad(QStringLiteral(":Load"));
    }
}

// The register the program works in now. Rejestr() is the one this window was last set up for, and
// the two can differ until UstawRejestr runs again.
qint32 dokKADOK::RejestrBiezacy() const
{
    return core::RejestrKasaId;
}

// Turns the window into a new document of the current register. With `zachowaj` the typed input
// stays and only what depends on the register is replaced, such as the balance, the number, the
// currency and the title hints.
void dokKADOK::UstawRejestr(bool zachowaj)
{
    // Comes before the other steps because the balance, the number and the user's right below are
    // all read for Rejestr().
    RejestrUstaw(core::RejestrKasaId);
    m_rejestrKasy = RejestrKasyBiezacy();
    TylkoDoOdczytu(QString());
    m_numerDoWpisania = false;
    // Without the stored number the document counts as new, so a save adds a document to this
    // register instead of correcting one of the previous register.
    m_dok.dokNumer.clear();
    m_dok.dokNumrap.clear();
    setWindowTitle(kTytulDokumentuKasowego + QStringLiteral(" [Nowy]"));
    BazaOdczytuUstaw();
    // Has to precede UstawNumer, which opens the number box when m_pierwszy is set here.
    UstawPocz(zachowaj);
    UstawNumer();
    labWaluta->setText(core::RejestrKasaWaluta);
    TylkoOdczytUstaw(QStringLiteral("swrka"), Rejestr());
    // The kept amount now meets another balance: a receipt of 50 that gave 150 on a balance of 100
    // has to show 350 in a register holding 300.
    if (zachowaj)
        kwotaReakcja();
}

// Leaves one of three states: first document (balance box open and empty), ordinary document
// (balance shown and locked), or failed read (m_startBlad set, balance empty and locked). Zapisz
// relies on m_startBlad to tell the last from the first.
void dokKADOK::UstawPocz(bool zachowaj)
{
    m_startBlad = false;
    try {
        const StartDokumentu s = DokumentStart(*db(), Rejestr());
        // The register's start kind and operation are a fresh document's;
        // one that holds input keeps its own (and the settlement they carry).
        if (!zachowaj) {
            // The kind goes before the operation, because the operation list holds only operations
            // of the chosen kind. An unchanged kind is not set again, which spares the operation
            // list and the settlement choice a needless reset.
            if (!s.rodzaj.isEmpty() && s.rodzaj != cmbDok->value().toString())
                cmbDok->setValue(s.rodzaj);
            if (!s.operacja.isNull())
                cmbOperacja->setValue(s.operacja);
        }
        // Stored before UstawDotyczy runs below, which reads the number of hints from this field.
        m_dotLinie = s.dotLinie;
        m_pierwszy = s.pierwszy;
        if (m_pierwszy) {
            // Left empty rather than 0, so that the opening cash is something the cashier enters
            // and not a figure that looks as if it had been read.
            txtSaldoPocz->setValue(QVariant());
            forms_common::ControlEnable(txtSaldoPocz, true);
            labSaldoPocz->setText(QStringLiteral("Saldo początkowe"));
        } else {
            txtSaldoPocz->setMoney(s.saldo);
            forms_common::ControlEnable(txtSaldoPocz, false);
            labSaldoPocz->setText(QStringLiteral("Dostępne środki"));
        }
        UstawDotyczy();
    } catch (...) {
        // Never the register's first document by mistake: the cash before
        // stays unknown and the save refuses a new document.
        m_startBlad = true;
        m_pierwszy = false;
        txtSaldoPocz->setValue(QVariant());
        forms_common::ControlEnable(txtSaldoPocz, false);
        labSaldoPocz->setText(QStringLiteral("Dostępne środki"));
        blad(QStringLiteral(".UstawPocz"));
    }
}

// Works in two steps: for a new document it fills the number box, then for new and stored
// documents alike it decides whether the box may be edited. The number of a stored document is not
// touched.
void dokKADOK::UstawNumer()
{
    registers::NumeracjaRejestru n;
    bool odczytana = false;
    try {
        odczytana = registers::NumerSzablonOdczyt(*db(), QStringLiteral("swrka"), Rejestr(), n);
    } catch (...) {
        // A failed read is logged and the work goes on. A new document still gets an open number
        // box: without automatic numbering it is open anyway, and with it the "?" below counts as
        // no number.
        core::ErrorLog(QStringLiteral("dokKADOK:NumerSzablonOdczyt"));
    }
    bool bezNumeru = false;
    if (nowy()) {
        if (n.NumAuto) {
            QString numer;
            try {
                // An empty text, a "?" and an exception are treated alike as "no number", so the
                // box is cleared and opened and the "?" never reaches the cashier.
                numer = odczytana ? registers::NumerNastepny(*db(), QStringLiteral("kadok"), QStringLiteral("swrka"),
                                                             QStringLiteral("data"), Rejestr(), txtData->date())
                                  : QStringLiteral("?");
            } catch (...) {
                numer = QStringLiteral("?");
            }
            bezNumeru = numer.isEmpty() || numer == QLatin1String("?");
            txtNumer->setText(bezNumeru ? QString() : numer);
        } else {
            txtNumer->clear();
        }
    }
    // Whenever the register does not give the number, the cashier types it:
    // no numbering defined, no number left in the period, or a save that
    // found the period's numbering blocked.
    const bool edycja = m_pierwszy || n.NumEdycja || !n.NumAuto || bezNumeru || m_numerDoWpisania;
    // The read-only flag is more than display: Szkic passes it on as numerTylkoDoOdczytu, so the
    // save knows whether the cashier could edit the number.
    txtNumer->setReadOnly(!edycja);
    forms_common::ControlEnable(txtNumer, edycja);
    // Without a number the tooltip tells a missing definition from a period that yields no number.
    // Otherwise a text stays only if an earlier save asked for the number to be typed.
    if (bezNumeru)
        txtNumer->setToolTip(odczytana ? kNumerDoWpisania : kNumeracjaNiemozliwa);
    else
        txtNumer->setToolTip(m_numerDoWpisania ? kNumerDoWpisania : QString());
}

// Opens the number box after a save that could not assign a number. The flag keeps it open when
// UstawNumer runs again, for instance after the date is left, until NowyDokument or UstawRejestr
// clears it.
void dokKADOK::NumerDoWpisania()
{
    m_numerDoWpisania = true;
    txtNumer->setReadOnly(false);
    forms_common::ControlEnable(txtNumer, true);
    txtNumer->setToolTip(kNumerDoWpisania);
    txtNumer->selectAll();
}

// Replaces the title hints without losing what is typed. Both clear() and setCurrentIndex(-1)
// empty the edit text, so the text is taken first and put back last.
void dokKADOK::UstawDotyczy()
{
    const QString tekst = txtDotyczy->currentText();
    txtDotyczy->clear();
    try {
        txtDotyczy->addItems(TytulyCzeste(*db(), Rejestr(), cmbDok->value().toString(), m_dotLinie));
    } catch (...) {
        // Hints are only a help: a failed read is logged, not shown, and the typed title is still
        // restored below.
        core::ErrorLog(QStringLiteral("dokKADOK:TytulyCzeste"));
    }
    // Adding items to an empty combo selects the first one; without this reset the most frequent
    // title would become the current entry.
    txtDotyczy->setCurrentIndex(-1);
    txtDotyczy->setEditText(tekst);
}

// Applies a change of the document kind to whatever depends on it: the operation list, the sign in
// the balance, the settlement kinds, the labels and the title hints.
void dokKADOK::rodzajReakcja()
{
    const QString rodzaj = cmbDok->value().toString();
    // The source is a finished SQL text without parameters, so the kind is quoted into it.
    cmbOperacja->setSource(QStringLiteral("SELECT indopk, nazwa FROM swopk WHERE rodzaj = ")
                           + platform::db::sqlQuote(rodzaj) + QStringLiteral(" ORDER BY nazwa"));
    try {
        cmbOperacja->requery();
    } catch (...) {
        blad(QStringLiteral(":cmbDok_Click"));
    }
    kwotaReakcja();
    // Offers the settlement kinds that fit the new document kind and drops the settlement chosen
    // so far.
    zRodzajLista();
    // Whatever is not KW, an empty kind included, gets the receipt labels.
    const bool kp = rodzaj != kKW;
    labKontrahent->setText(kp ? QStringLiteral("Od kogo (&kontrahent)") : QStringLiteral("Dla kogo (&kontrahent)"));
    labKwota->setText(kp ? QStringLiteral("Wpłata") : QStringLiteral("Do wypłaty"));
    labBanknot->setText(kp ? QStringLiteral("Otrzymano kwotę") : QStringLiteral("Wypłacono kwotę"));
    // While PoprawKADOK loads a document it calls UstawDotyczy itself at the end, so the hints are
    // not read here as well.
    if (!m_ladowanie)
        UstawDotyczy();
}

// Proposes the accounting marker of the chosen operation. It overwrites the marker in the box, so
// code that restores a stored marker has to do so after setting the operation.
void dokKADOK::operacjaReakcja()
{
    const QVariant op = cmbOperacja->value();
    if (op.isNull()) {
        cmbIndwks->setValue(QVariant());
        return;
    }
    try {
        // An operation without a marker empties the box, while an operation no longer found in the
        // table leaves the box as it is.
        const platform::db::RecordSet rs =
            db()->snapshot(QStringLiteral("SELECT Indwks FROM swopk WHERE Indopk = ?"), {op});
        if (!rs.isEmpty())
            cmbIndwks->setValue(rs.isNull(QStringLiteral("Indwks")) ? QVariant() : rs.value(QStringLiteral("Indwks")));
    } catch (...) {
        blad(QStringLiteral(":WyroznikOperacji"));
    }
}

// With 100 available and an amount of 30 a receipt shows 130 and a payout 70; an empty amount
// leaves 100. The change is recalculated too, because it depends on the same amount.
void dokKADOK::kwotaReakcja()
{
    try {
        txtSaldoKonc->setMoney(StanPoOperacji(cmbDok->value().toString(), txtSaldoPocz->money(), txtKwota->money()));
    } catch (...) {
        // When no balance can be computed the box is emptied, so that the previous result does not
        // stay beside new figures.
        txtSaldoKonc->setValue(QVariant());
    }
    resztaReakcja();
}

// Received 100 for an amount of 80 shows 20. While either box is empty the result is empty too,
// not 0.
void dokKADOK::resztaReakcja()
{
    txtReszta->setMoney(Reszta(txtBanknot->money(), txtKwota->money()));
}

// ---- settlement link ------------------------------------------------------

void dokKADOK::zRodzajLista()
{
    {
        // The list is rebuilt with nothing chosen and without a reaction; the call after this
        // block then empties the register and document lists once.
        BezKlikniecia b(cmbZRodzaj);
        cmbZRodzaj->clear();
        for (const PozycjaListy &p : RozliczenieRodzaje(cmbDok->value().toString(), ProgramySiostrzaneBiezace()))
            cmbZRodzaj->addEntry(p.tekst, p.wartosc);
        cmbZRodzaj->setValue(QVariant());
    }
    zRodzajReakcja();
}

// First step of the settlement choice: points the register list at the chosen kind and empties
// both dependent lists. The amount, title and contractor stay until a register or a document is
// chosen.
void dokKADOK::zRodzajReakcja()
{
    const QString rodzaj = cmbZRodzaj->value().toString();
    {
        BezKlikniecia b1(cmbZRejestr);
        BezKlikniecia b2(cmbZNumer);
        cmbZRejestr->setSource(RozliczenieRejestrySql(rodzaj));
        cmbZRejestr->clear();
        cmbZNumer->clear();
        if (!rodzaj.isEmpty()) {
            try {
                cmbZRejestr->requery();
                // No register is preselected, so the document list stays empty until the user
                // picks one.
                cmbZRejestr->setValue(QVariant());
            } catch (...) {
                blad(QStringLiteral(":cmbZRodzaj_Click"));
            }
        }
    }
}

// The read-only flag of the box is the only record of the lock, so the lock should be changed
// through zablokujKontrahenta.
bool dokKADOK::kontrahentZablokowany() const
{
    return txtNazkon->isReadOnly();
}

// A locked box has the disabled look but must still take the focus and keys, because eventFilter
// waits there for Delete or Backspace. That is why enabling and the focus policy are restored
// after ControlEnable, and typing is stopped by the read-only flag.
void dokKADOK::zablokujKontrahenta(bool zablokuj)
{
    forms_common::ControlEnable(txtNazkon, !zablokuj);
    txtNazkon->setEnabled(true);
    txtNazkon->setFocusPolicy(Qt::StrongFocus);
    txtNazkon->setReadOnly(zablokuj);
}

// Second step of the settlement choice. It clears what the previously chosen document had filled
// in, then lists the documents of the chosen register. Callers that load stored values must
// therefore fill the title, amount and contractor afterwards.
void dokKADOK::zRejestrReakcja()
{
    txtDotyczy->setEditText(QString());
    // A locked contractor was picked by the user and stays, so the list below is read for that
    // contractor. Otherwise the id drops to 0 before the list is read, and the contractor of the
    // previous settlement does not narrow it.
    if (!kontrahentZablokowany()) {
        m_dok.indkon = 0;
        txtNazkon->setText(QString());
    }
    txtKwota->setValue(QVariant());
    // Holds to the end of the method, so filling the list and setting it to empty does not start
    // zNumerReakcja.
    BezKlikniecia b(cmbZNumer);
    cmbZNumer->clear();
    const QVariant rejestr = cmbZRejestr->value();
    if (rejestr.isNull())
        return;
    try {
        for (const PozycjaListy &p : RozliczenieDokumenty(*db(), cmbZRodzaj->value().toString(), rejestr.toLongLong(),
                                                          cmbDok->value().toString(), nowy(), m_dok.indkon))
            cmbZNumer->addEntry(p.tekst, p.wartosc);
        cmbZNumer->setValue(QVariant());
    } catch (...) {
        blad(QStringLiteral(":cmbZRejestr_Click"));
    }
}

// Last step of the settlement choice: reads the chosen document afresh and copies its amount due,
// contractor and title. Choosing "(brak)" clears just the amount.
void dokKADOK::zNumerReakcja()
{
    const QVariant numer = cmbZNumer->value();
    if (numer.isNull()) {
        txtKwota->setValue(QVariant());
        return;
    }
    const QString rodzaj = cmbZRodzaj->value().toString();
    if (rodzaj.isEmpty()) {
        txtDotyczy->setEditText(QString());
        txtKwota->setValue(QVariant());
        if (!kontrahentZablokowany()) {
            m_dok.indkon = 0;
            txtNazkon->setText(QString());
        }
        return;
    }
    try {
        const qint64 rejestr = cmbZRejestr->value().toLongLong();
        // Chosen from a list read earlier: a document deleted or paid by
        // another user meanwhile is not taken.
        const std::optional<RozliczanyDokument> d = RozliczenieOdczyt(*db(), rodzaj, rejestr, numer.toString(), nowy());
        if (!d) {
            KomunikatRozliczanyNieIstnieje(rozmowa());
            // Reads the list again, which drops the vanished document and clears the title and the
            // amount.
            zRejestrReakcja();
            return;
        }
        txtKwota->setMoney(d->doZaplaty);
        m_dok.indkon = d->indkon;
        // zCrLf adapts the line ends of the stored text for the box; Szkic turns them back with
        // naCrLf.
        txtNazkon->setText(zCrLf(d->nazkon));
        txtDotyczy->setEditText(d->dotyczy);
        // Chosen by the user or by the settlements' hand-over: a change to save.
        txtKwota->setDataChanged(true);
    } catch (...) {
        blad(QStringLiteral(":cmbZNumer_Click"));
    }
}

// Gives up the contractor together with the settlement choice, since the documents offered were
// listed for that contractor.
void dokKADOK::kontrahentOdblokuj()
{
    m_dok.indkon = 0;
    txtNazkon->setText(QString());
    cmbZRodzaj->setValue(QVariant());
    zRodzajReakcja();
    zablokujKontrahenta(false);
}

// ---- contractor ----------------------------------------------------------------

void dokKADOK::WpiszSWKON(platform::db::RecordSet &rst)
{
    // Takes over a contractor record: the id goes to m_dok, the name and the address line into the
    // box as two lines. Box and id have to change together, because Szkic saves the text from one
    // and the id from the other.
    core::Klepsydra hourglass;
    try {
        m_dok.indkon = rst.integer(QStringLiteral("Indkon"));
        const QString adres = core::AdresLinia(rst.text(QStringLiteral("Kod")), rst.text(QStringLiteral("Miejscowosc")),
                                               rst.text(QStringLiteral("Ulica")), rst.text(QStringLiteral("Nrdomu")),
                                               QString());
        txtNazkon->setText(rst.text(QStringLiteral("Nazwa")) + QLatin1Char('\n') + adres);
        // Text set by code is marked as a change here, so that the draft counts as changed even if
        // nothing else was typed.
        txtNazkon->setDataChanged(true);
        // The lock makes zRejestrReakcja keep this contractor and list documents for that id;
        // without it, choosing a register would clear the contractor just picked. Restarting from
        // the settlement kind removes documents listed for someone else.
        if (fraRozlicz->isVisible() || core::PrgRozrachunki()) {
            zablokujKontrahenta(true);
            zRodzajReakcja();
        }
        forms_common::FokusNastepny(cmdWpiszKon);
    } catch (...) {
        blad(QStringLiteral(":WpiszSWKON"));
    }
}

bool dokKADOK::eventFilter(QObject *watched, QEvent *event)
{
    // The number depends on the period of the date, so a new document gets its number again once
    // the date is left. A stored document keeps its number.
    if (watched == txtData && event->type() == QEvent::FocusOut) {
        if (nowy())
            UstawNumer();
    } else if (watched == txtNazkon && event->type() == QEvent::KeyPress && kontrahentZablokowany()) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Either key empties the whole box and unlocks it. Returning true swallows the key, so it
        // does not act on the box a second time.
        if (ke->key() == Qt::Key_Delete || ke->key() == Qt::Key_Backspace) {
            kontrahentOdblokuj();
            txtNazkon->setDataChanged(true);
            return true;
        }
    }
    return DokOkno::eventFilter(watched, event);
}

// ---- loading and resetting ----------------------------------------------------

void dokKADOK::wysokoscUstaw()
{
    // As tall as the fields need (the designed height at most): no empty
    // band under the last of them. The reason a document is only shown
    // stands above the fields and makes the window that much taller, so
    // that no field is cut.
    layout()->activate();
    // The layout is activated just before so that the hint already reflects a frame or label shown
    // or hidden a moment ago.
    const int potrzeba = layout()->totalSizeHint().height();
    // isVisibleTo is used because this also runs from the constructor, before the window is on
    // screen, when isVisible would be false. At 96 dots per inch the limit with the frame is 5760
    // / 15 = 384 pixels: a need of 350 gives 350, a need of 400 gives 384, but 400 when the reason
    // is shown.
    const int wysokosc = labTylkoOdczyt->isVisibleTo(this)
        ? potrzeba
        : std::min(TwipsToPixels(fraRozlicz->isVisibleTo(this) ? kWysokoscZRamka : kWysokoscBezRamki), potrzeba);
    setFixedSize(TwipsToPixels(kSzerokosc), wysokosc);
}

// Locks the editor with a reason, or unlocks it when `powod` is empty. Unlocking does not restore
// the caption, so callers set the title after an unlock; a lock replaces whatever title was set
// before.
void dokKADOK::TylkoDoOdczytu(const QString &powod)
{
    const bool blokada = !powod.isEmpty();
    const bool byla = m_tylkoDoOdczytu;
    m_tylkoDoOdczytu = blokada;
    labTylkoOdczyt->setText(powod);
    labTylkoOdczyt->setVisible(blokada);
    // The label takes part in the height, so the window is resized when the reason appears or goes
    // away, after its visibility has changed.
    if (blokada != byla)
        wysokoscUstaw();
    m_pola->setEnabled(!blokada);
    if (blokada) {
        // The save button lies outside m_pola and has to be switched off separately.
        cmdZapisz->setEnabled(false);
        // Opened to be looked at, not corrected: the caption says so.
        setWindowTitle(TytulPodgladu());
    }
    else if (byla)   // "&Zapisz" follows the user's right again
        TylkoOdczytUstaw(QStringLiteral("swrka"), Rejestr());
}

// Resets the window to an empty document of the same register, keeping the date and the kind for a
// cashier entering a series. It serves after a save, as the clean start of PoprawKADOK and as its
// retreat after an error.
void dokKADOK::NowyDokument()
{
    TylkoDoOdczytu(QString());
    // Taken before FormClear empties the box and put back before UstawNumer, which needs the date
    // for the next number.
    const QDate dzien = txtData->date();
    setWindowTitle(kTytulDokumentuKasowego + QStringLiteral(" [Nowy]"));
    m_dok = DokumentKasowy{};
    m_dok.indkon = 0;
    m_numerDoWpisania = false;
    const QString rodzaj = cmbDok->value().toString();
    {
        // The kind goes empty and comes back within this guard, so clearing the form does not run
        // the reaction to a changed kind.
        BezKlikniecia b(cmbDok);
        forms_common::FormClear(this);
        cmbDok->setValue(rodzaj.isEmpty() ? kKP : rodzaj);
    }
    zablokujKontrahenta(false);
    txtData->setDate(dzien);
    try {
        UstawPocz();
        UstawNumer();
    } catch (...) {
        core::ErrorLog(QStringLiteral("dokKADOK:NowyDokument"));
    }
    kwotaReakcja();
    // Comes last, because the steps above write into the boxes; an untouched new document then
    // counts as unchanged.
    forms_common::FormDataChangedSet(this, false);
}

// Loads a stored document for correction or viewing. The order is essential: the settlement
// reactions clear the title, amount and contractor, so they run first and the stored values are
// written over them. m_ladowanie has to be reset on every way out.
void dokKADOK::PoprawKADOK(const QString &numer)
{
    m_ladowanie = true;
    try {
        // Starting from an empty document means that when `numer` is no longer found the window is
        // left as a usable new document.
        NowyDokument();
        BazaOdczytuUstaw();
        const std::optional<DokumentKasowy> d = DokumentKasowyOdczyt(*db(), Rejestr(), numer);
        if (!d) {
            m_ladowanie = false;
            rozmowa().komunikat(core::MessageBox::Information, core::ProgramTytul(),
                                QStringLiteral("Dokumentu kasowego nr ") + numer
                                    + QStringLiteral(" nie ma już w rejestrze. Mógł go usunąć inny użytkownik."));
            return;
        }
        setWindowTitle(kTytulDokumentuKasowego + QStringLiteral(" [Poprawa]"));
        cmbDok->setValue(d->rodzaj);
        if (cmbDok->value().toString() != d->rodzaj)
            rodzajReakcja();
        {
            // The stored settlement is shown without reactions: zNumerReakcja would replace the
            // stored amount and title with those of the settled document as it stands now.
            BezKlikniecia b1(cmbZRodzaj);
            BezKlikniecia b2(cmbZRejestr);
            BezKlikniecia b3(cmbZNumer);
            cmbZRodzaj->setValue(d->zRodzaj);
        }
        m_dok.dokNumer = d->dokNumer;   // the mode for the document list
        zRodzajReakcja();
        {
            BezKlikniecia b(cmbZRejestr);
            cmbZRejestr->setValue(d->zRejestr);
        }
        // Fills the list of documents so that the stored one can be selected, and clears the boxes
        // that are filled further down.
        if (!cmbZRejestr->value().isNull())
            zRejestrReakcja();
        {
            BezKlikniecia b(cmbZNumer);
            cmbZNumer->setValue(d->zNumer);
            // A settled document no longer listed keeps its link shown.
            if (!d->zNumer.isNull() && cmbZNumer->value().isNull()) {
                cmbZNumer->addEntry(d->zNumer.toString(), d->zNumer);
                cmbZNumer->setValue(d->zNumer);
            }
        }
        // Taken over whole only now, because zRejestrReakcja above may have set the contractor's
        // id to 0.
        m_dok = *d;
        txtNumer->setText(d->numer);
        txtData->setDate(d->data);
        // Setting the operation proposes its marker, so the stored marker is written a few lines
        // later and wins.
        cmbOperacja->setValue(d->indopk);
        // Replaces the register's latest balance, set by NowyDokument, with the cash before this
        // particular document.
        txtSaldoPocz->setMoney(d->saldoPoczatkowe());
        txtKwota->setMoney(d->kwota);
        txtDotyczy->setEditText(d->dotyczy);
        txtNazkon->setText(zCrLf(d->nazkon));
        txtUwagi->setText(d->uwagi);
        cmbIndwks->setValue(d->indwks);
        UstawNumer();
        UstawDotyczy();
        forms_common::FormDataChangedSet(this, false);
        // A document the save would refuse whatever is typed opens for
        // viewing only, saying why, before anything is typed.
        const QString powod = PowodTylkoDoOdczytu(*db(), m_rejestrKasy, d->numer);
        // A specific reason takes precedence; without one, a missing right to change the register
        // gives the general sentence. If neither applies the text is empty and the document stays
        // editable.
        TylkoDoOdczytu(powod.isEmpty() && tylkoOdczyt() ? kTylkoPodgladDokumentu : powod);
    } catch (...) {
        m_ladowanie = false;
        blad(QStringLiteral(":PoprawKADOK"));
        // A half-loaded document is replaced by an empty one, so that a mixture of stored and
        // cleared fields cannot be saved. The loading flag is reset first, so NowyDokument works
        // as in ordinary use.
        NowyDokument();
        return;
    }
    m_ladowanie = false;
}

// Joins the identity and contractor id from m_dok with the current contents of the controls. It is
// a snapshot: after a control changes, a new draft has to be taken.
DokumentKasowy dokKADOK::Szkic() const
{
    DokumentKasowy d;
    d.dokNumer = m_dok.dokNumer;
    d.dokNumrap = m_dok.dokNumrap;
    d.dokWiersz = m_dok.dokWiersz;
    d.zmieniony = forms_common::FormDataChanged(const_cast<dokKADOK *>(this));
    d.numer = txtNumer->text().trimmed();
    d.numerTylkoDoOdczytu = txtNumer->isReadOnly();
    d.data = txtData->date();
    d.rodzaj = cmbDok->value().toString();
    d.indopk = cmbOperacja->value();
    d.kwota = txtKwota->money();
    d.dotyczy = txtDotyczy->currentText();
    d.nazkon = naCrLf(txtNazkon->text());
    d.indkon = m_dok.indkon;
    // Empty when the balance could not be read or the opening cash was not typed, which is
    // different from 0.
    d.saldoPocz = txtSaldoPocz->money();
    d.indwks = cmbIndwks->value();
    d.uwagi = txtUwagi->text();
    d.zRodzaj = cmbZRodzaj->value();
    d.zRejestr = cmbZRejestr->value();
    d.zNumer = cmbZNumer->value();
    return d;
}

// Returns true when the document was saved or there was nothing to save, and false when the save
// was refused or failed. The checks that can refuse run before ZapiszDokument.
bool dokKADOK::Zapisz()
{
    platform::db::Database *baza = BazaZapisu(QStringLiteral("dokument kasowy"));
    if (!baza)
        return false;
    // If the program has moved to another register, the save stops with a message, so that the
    // cashier sees the new balance and number before saving again.
    if (!NowyWBiezacymRejestrze(kRejestrZmieniony))
        return false;
    // The right is asked again at the moment of saving, whatever state the button was left in.
    if (core::KontekstOkien().tylkoOdczyt(QStringLiteral("swrka"), Rejestr())) {
        rozmowa().komunikat(core::MessageBox::Warning, core::ProgramTytul(),
                            core::OdmowaZmiany(QStringLiteral("swrka"), Rejestr(),
                                               QStringLiteral("Nie posiadasz uprawnień do zmiany dokumentów w tym "
                                                              "rejestrze kasowym.")));
        return false;
    }
    DokumentKasowy d = Szkic();
    // Tries the failed balance read once more. This concerns a changed new document only: a stored
    // one brought its own balance along.
    if (nowy() && m_startBlad && d.zmieniony) {
        UstawPocz();
        if (m_startBlad) {
            rozmowa().komunikat(core::MessageBox::Warning, core::ProgramTytul(), kBrakStanuKasy);
            return false;
        }
        kwotaReakcja();
        // The first draft still holds the empty balance, so it is taken again after the successful
        // read.
        d = Szkic();
    }
    // A settled document gone meanwhile is not linked.
    if (d.zmieniony && !d.zRodzaj.toString().isEmpty() && !d.zNumer.isNull()) {
        try {
            // The list may have been read long ago, so the link is checked once more in the
            // database the save writes to. If the check itself fails, the save is abandoned too.
            if (!RozliczenieOdczyt(*baza, d.zRodzaj.toString(), d.zRejestr.toLongLong(), d.zNumer.toString())) {
                KomunikatRozliczanyNieIstnieje(rozmowa());
                zRejestrReakcja();
                return false;
            }
        } catch (...) {
            blad(QStringLiteral(":ZapiszDokument"));
            return false;
        }
    }
    // For the current register the settings are read afresh; if the program has moved on
    // meanwhile, those remembered for the document's own register are used.
    const RejestrKasy rejestr = core::RejestrKasaId == Rejestr() ? RejestrKasyBiezacy() : m_rejestrKasy;
    d.zapisUzgodniony = ZapisUzgodniony();
    ZapisDokumentuWynik w;
    ZapiszDokument(*baza, d, rejestr, core::UzytkownikId, rozmowa(), w, windowTitle());
    if (!w.ok()) {
        // The register's numbering is blocked for the period: the number
        // box opens and the cashier types the number.
        if (w.numerDoWpisania)
            NumerDoWpisania();
        // Puts the cursor in the field that stopped the save; other results leave the focus where
        // it is.
        switch (w.fokus) {
        case ZapisDokumentuWynik::PoleNumer: txtNumer->setFocus(); break;
        case ZapisDokumentuWynik::PoleData: txtData->setFocus(); break;
        case ZapisDokumentuWynik::PoleKwota: txtKwota->setFocus(); break;
        case ZapisDokumentuWynik::PoleOperacja: cmbOperacja->setFocus(); break;
        default: break;
        }
        if (w.otworzOperacje) {
            if (forms_common::MainFrame *m = forms_common::MdiMenu())
                m->runCommand(QStringLiteral("mnuSloOperKasa"));
        }
        return false;
    }
    // Returns before the steps that follow a real save, so nothing is printed and the form is not
    // cleared.
    if (w.stan == ZapisDokumentuWynik::NicDoZapisu)
        return true;

    // After the commit nothing is undone: each step goes on past a failure.
    if (QWidget *lista = forms_common::FormFind(QStringLiteral("karKADOK")))
        KarParent = lista;
    // The list shows the current register's documents only.
    if (rejestr.id == core::RejestrKasaId)
        KarParentOdswiez(w.tryb, w.numer);
    // A register with automatic reports may have changed a report through this save, so the report
    // list is refreshed if it is open. An error there is logged, as the document is already saved.
    if (rejestr.autoRaport) {
        if (auto *raporty = forms_common::FormMember<forms_common::WndKarRefresh>(
                forms_common::FormFind(QStringLiteral("karKARAP")))) {
            try {
                raporty->KarRefresh(true);
            } catch (...) {
                core::ErrorLog(QStringLiteral("dokKADOK:karKARAP"));
            }
        }
    }
    // Read before NowyDokument clears the form.
    const bool drukuj = cbDrukuj->isChecked();
    // The document as saved, in its register, whatever the editor is set
    // up for next: the amount as both the receipt and the payout (the kind
    // chooses), the user as issuer.
    const QVariant kwota = d.kwota ? QVariant(qlonglong(d.kwota->raw())) : QVariant();
    // Built from the draft and w.numer, the number the save returned, which may differ from the
    // one in the box. Being local values, they survive the reset on the next step.
    const std::vector<QVariant> wydruk =
        WartosciWydruku({d.rodzaj, w.numer, d.data.isValid() ? QVariant(d.data) : QVariant(), kwota, kwota,
                         core::UzytkownikId});
    NowyDokument();
    if (drukuj)
        reports::ReportPrint(forms_common::MdiMenuWidget(), QStringLiteral("DOKKP"), QString(),
                             QStringLiteral("Wydruk dokumentu ") + d.rodzaj + QLatin1Char(' ') + w.numer, wydruk);
    // In a register with editable numbers the window is hidden before the reminder appears, and
    // the reminder comes after the printout.
    if (rejestr.numEdycja) {
        hide();
        rozmowa().komunikat(core::MessageBox::Information, core::ProgramTytul(), kOstrzezenieEdycjaNumeru);
    }
    // The settlements window that handed the document over takes the keys
    // again as the editor closes, in front of the cash document list; after
    // the printout when one was asked for.
    if (QWidget *rozrachunki = RozrachunkiPoZapisie(RozRodzaj, RozRejestr, RozDokument))
        KarParent = rozrachunki;
    // The hand-over counts for one save; otherwise the next document saved here would return to
    // the same settlement.
    RozRodzaj.clear();
    RozRejestr = 0;
    RozDokument.clear();
    return true;
}

void dokKADOK::Ukryte()
{
    // One editor at a time, set up afresh when it opens again.
    close();
}

bool dokKADOK::PytanieZamknieciaZZewnatrz()
{
    return rozmowa().pytanie(core::MessageBox::Question, windowTitle(), kZamkniecieDokumentu, false);
}

// An empty `numer` starts a new document; any other opens that document of the current register.
// `lista` is the list the editor was opened from.
dokKADOK *DokumentKasowyOtworz(QWidget *lista, const QString &numer)
{
    dokKADOK *w = forms_common::DokOkno::Otworz<dokKADOK>(QStringLiteral("dokKADOK"), forms_common::MdiMenuWidget());
    if (numer.isEmpty())
        w->Nowy(lista);
    else
        w->Popraw(lista, core::RejestrKasaId, numer);
    return w;
}

} // namespace cash
