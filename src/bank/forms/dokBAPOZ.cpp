/*
 * Builds and runs the dialog in which one line of a bank statement is typed or corrected, then
 * handed to the owning statement window. The choices form a chain: the kind of line fills the
 * operations and the kinds of settlement, a settlement kind fills the registers, a register fills
 * the documents, and a document fills in amount, contractor and title. Each step clears what the
 * later ones hold, so values must be set from the top of the chain down. A loading flag keeps a
 * stored line's fields from being wiped on the way, and a change flag decides whether closing asks
 * about an unadded line. Database access here is reading; a finished line goes to the statement's
 * own methods.
 */
#include "bank/forms/dokBAPOZ.h"

#include "bank/forms/dokBADOK.h"
#include "bank/pozycjastart.h"
#include "cash/kasa.h"
#include "cash/rozliczenie.h"
#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "dictionaries/dajSWKON.h"
#include "forms_common/formservices.h"
#include "forms_common/list/pasma.h"
#include "forms_common/polaformularza.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolmultitext.h"
#include "platform/controls/wolnumber.h"
#include "platform/db/database.h"

#include <QCloseEvent>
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

namespace bank {

using forms_common::TwipsToPixels;
using forms_common::etykieta;
using forms_common::etykietaNadPolem;
using forms_common::kPrzyciskEdytora;
using forms_common::naCrLf;
using forms_common::przycisk;
using forms_common::zCrLf;
using platform::Money;
using platform::controls::BezKlikniecia;
using platform::controls::WolCombo;
using platform::controls::WolDate;
using platform::controls::WolMultiText;
using platform::controls::WolNumber;

namespace {

constexpr int kSzerokosc = 6900;          // twips
// Twips, 1440 to the inch. The two heights differ by 1100 twips, the room given to fraRozlicz when
// it is shown.
constexpr int kWysokoscZRamka = 4680;
constexpr int kWysokoscBezRamki = 3580;

const QString kZaDuzo = QStringLiteral(
    "Przekroczony został zakres maksymalnej wielkości pola. Zmniejsz wartość pola Przychód lub Rozchód i spróbuj "
    "ponownie.");
const QString kBezOperacji = QStringLiteral(
    "Pozycja wyciągu nie została przypisana do operacji bankowej. Definicja operacji - menu Słownik, polecenie "
    "Operacje bankowe. Uzupełnij dane i spróbuj ponownie.");
const QString kBezKwoty = QStringLiteral("Wprowadź kwotę operacji i spróbuj ponownie.");
const QString kKwotaDodatnia = QStringLiteral("Kwota operacji musi być większa od zera. Popraw kwotę i spróbuj ponownie.");
const QString kBezDokumentu = QStringLiteral(
    "Wybrany został rodzaj rozliczenia, ale nie dokument do rozliczenia. Wybierz dokument albo ustaw rodzaj "
    "rozliczenia (brak) i spróbuj ponownie.");
const QString kNiedodana = QStringLiteral(
    "Wprowadzona pozycja nie została dodana do wyciągu. Dodać pozycję do wyciągu?");

// The first column is the value the combo holds, the second the text it shows.
const QString kOperacjeP = QStringLiteral("SELECT indopb, nazwa FROM swopb WHERE rodzaj = 'P' ORDER BY Nazwa ");
const QString kOperacjeR = QStringLiteral("SELECT indopb, nazwa FROM swopb WHERE rodzaj = 'R' ORDER BY Nazwa ");
// WHERE 0 matches no row, so a line without a kind gets an empty list from a query that is still
// valid.
const QString kOperacjeBrak = QStringLiteral("SELECT indopb, nazwa FROM swopb WHERE 0 ");

// "KP" lists what an inflow may settle, "KW" what an outflow may.
QString rodzajKasowy(const QString &rodzaj)
{
    // Anything other than kPrzychod counts as an outflow here, an empty kind included.
    return rodzaj == kPrzychod ? cash::kKP : cash::kKW;
}

} // namespace

dokBAPOZ::dokBAPOZ(dokBADOK *parent)
    // A dialog of its own over the statement (not a tool window, whose keys
    // the statement's shortcuts would take).
    : DokOkno(QStringLiteral("dokBAPOZ"), kTytulPozycji, Rodzaj::Pozycja, parent)
    , DokParent(parent)
{
    setTag(QStringLiteral("dokument"));
    // The window frees itself once a close is accepted, so nobody may go on using a pointer to it
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    zbuduj();
    // "&Dodaj" keeps its own keys (Ctrl+Enter, Alt+Enter in every control).
    DokLoad(nullptr, cmdZamknij);
    zaladuj();
}

dokBAPOZ::~dokBAPOZ() = default;

// Order matters: the controls must exist before the grids place them, and the grids must hang on
// the window's layout before tab order and event filters are set, because the layout is what makes
// the controls children of this window.
void dokBAPOZ::zbuduj()
{
    zbudujKontrolki();
    zbudujRozlicz();
    QGridLayout *g = zbudujPola();

    cmdZamknij = przycisk(nullptr, QStringLiteral("cmdZamknij"), QStringLiteral("Z&amknij"), kPrzyciskEdytora);
    cmdNowa = przycisk(nullptr, QStringLiteral("cmdNowa"), QStringLiteral("&Nowa"), kPrzyciskEdytora);
    cmdDodaj = przycisk(nullptr, QStringLiteral("cmdDodaj"), QStringLiteral("&Dodaj"), kPrzyciskEdytora);
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch(1);
    przyciski->addWidget(cmdNowa);
    przyciski->addWidget(cmdDodaj);
    przyciski->addWidget(cmdZamknij);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(TwipsToPixels(120), TwipsToPixels(45), TwipsToPixels(120), TwipsToPixels(75));
    v->setSpacing(TwipsToPixels(45));
    v->addLayout(g);
    v->addWidget(fraRozlicz);
    v->addStretch(1);
    v->addLayout(przyciski);

    // Fourteen controls give thirteen links. txtPozycja and txtNazkon are left out, as zaladuj
    // disables both.
    const QList<QWidget *> kolejnosc{cmbRodzaj, cmbIndopb, txtDotyczy, txtDataopb, cmdWpiszKon, txtKwota,
                                     cmbIndwks, txtUwagi, cmbZRodzaj, cmbZRejestr, cmbZNumer, cmdDodaj, cmdNowa,
                                     cmdZamknij};
    for (qsizetype i = 1; i < kolejnosc.size(); ++i)
        setTabOrder(kolejnosc[i - 1], kolejnosc[i]);
    // "..." stands between the date and the amount: what is typed on it
    // goes on into "Kwota".
    forms_common::PiszDalej(cmdWpiszKon);

    // The clicked signals drive the chain and also follow values set from code, which is why code
    // that wants silence holds a BezKlikniecia for the combo. The userEdited signals further down
    // only mark the line as changed.
    connect(cmbRodzaj, &WolCombo::clicked, this, [this] { cmbRodzaj_Click(); });
    connect(cmbIndopb, &WolCombo::clicked, this, [this] { operacjaReakcja(); });
    connect(cmbIndwks, &WolCombo::clicked, this, [this] { cmdDodaj->setEnabled(true); });
    connect(cmbZRodzaj, &WolCombo::clicked, this, [this] { zRodzajReakcja(); });
    connect(cmbZRejestr, &WolCombo::clicked, this, [this] { zRejestrReakcja(); });
    connect(cmbZNumer, &WolCombo::clicked, this, [this] { zNumerReakcja(); });
    for (WolCombo *c : {cmbRodzaj, cmbIndopb, cmbIndwks, cmbZRodzaj, cmbZRejestr, cmbZNumer})
        connect(c, &WolCombo::userEdited, this, [this] { zmiana(); });
    connect(txtKwota, &WolNumber::userEdited, this, [this] { zmiana(); });
    connect(txtDataopb, &WolDate::userEdited, this, [this] { zmiana(); });
    connect(txtUwagi, &WolMultiText::userEdited, this, [this] { zmiana(); });
    // txtDotyczy is a plain QComboBox without userEdited. Its line edit's textEdited and the
    // combo's activated stand in for it: Qt raises both for the user's actions and not for
    // setEditText, so filling the title from code does not mark the line as changed.
    connect(txtDotyczy->lineEdit(), &QLineEdit::textEdited, this, [this] { zmiana(); });
    connect(txtDotyczy, &QComboBox::activated, this, [this] { zmiana(); });
    // Opens the contractor dictionary at the contractor the line already has; WpiszSWKON takes in
    // a chosen record.
    connect(cmdWpiszKon, &QToolButton::clicked, this, [this] {
        core::Klepsydra hourglass;
        dictionaries::dajSWKON::Pokaz(this, 0, qint32(pozIndkon));
    });
    connect(cmdNowa, &QPushButton::clicked, this, [this] { cmdNowa_Click(); });
    connect(cmdDodaj, &QPushButton::clicked, this, [this] { DodajPozycje(); });

    // The window sees the keys first.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

// The line's controls.
void dokBAPOZ::zbudujKontrolki()
{
    txtPozycja = new QLineEdit;
    txtPozycja->setObjectName(QStringLiteral("txtPozycja"));
    cmbRodzaj = new WolCombo;
    cmbRodzaj->setObjectName(QStringLiteral("cmbRodzaj"));
    // Value and text pairs, parted by a bar. The letters are what value() returns and what the
    // kind comparisons work on.
    cmbRodzaj->setSource(QStringLiteral("LIST P;Przychód|R;Rozchód"));
    cmbIndopb = new WolCombo;
    cmbIndopb->setObjectName(QStringLiteral("cmbIndopb"));
    cmbIndopb->setSlownik(QStringLiteral("SWOPB"));
    txtDataopb = new WolDate;
    txtDataopb->setObjectName(QStringLiteral("txtDataopb"));
    txtDotyczy = new QComboBox;
    txtDotyczy->setObjectName(QStringLiteral("txtDotyczy"));
    txtDotyczy->setEditable(true);
    // Enter in the field must not add the typed title to the list of hints.
    txtDotyczy->setInsertPolicy(QComboBox::NoInsert);
    txtDotyczy->lineEdit()->setMaxLength(255);
    txtKwota = new WolNumber;
    txtKwota->setObjectName(QStringLiteral("txtKwota"));
    txtKwota->setDecimals(2);
    QFont gruba = txtKwota->font();
    gruba.setBold(true);
    txtKwota->setFont(gruba);
    labWaluta = new QLabel(QStringLiteral("PLN"));
    labWaluta->setObjectName(QStringLiteral("labWaluta"));
    labWaluta->setFont(gruba);
    txtNazkon = new WolMultiText;
    txtNazkon->setObjectName(QStringLiteral("txtNazkon"));
    txtNazkon->setMaxLength(255);
    txtNazkon->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdWpiszKon = new QToolButton;
    cmdWpiszKon->setObjectName(QStringLiteral("cmdWpiszKon"));
    cmdWpiszKon->setText(QStringLiteral("..."));
    cmdWpiszKon->setToolTip(QStringLiteral("Wpisz kontrahenta"));
    cmbIndwks = new WolCombo;
    cmbIndwks->setObjectName(QStringLiteral("cmbIndwks"));
    cmbIndwks->setSlownik(QStringLiteral("SWWKS"));
    cmbIndwks->setAllowNull(true);
    cmbIndwks->setNullText(QStringLiteral("(brak)"));
    // In SQL, joining text with NULL gives NULL, so without ifnull an entry lacking a name would
    // show no text at all. With it, a code X without a name shows as "X - ".
    cmbIndwks->setSource(QStringLiteral("SELECT indwks, indwks || ' - ' || ifnull(nazwa, '') FROM swwks "
                                        "WHERE Indprg = 'BA' ORDER BY indwks"));
    txtUwagi = new WolMultiText;
    txtUwagi->setObjectName(QStringLiteral("txtUwagi"));
    txtUwagi->setMaxLength(255);
}

// The frame "Rozlicz dokument".
void dokBAPOZ::zbudujRozlicz()
{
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
    rg->setContentsMargins(TwipsToPixels(90), TwipsToPixels(30), TwipsToPixels(90), TwipsToPixels(60));
    rg->setHorizontalSpacing(TwipsToPixels(90));
    rg->addWidget(etykietaNadPolem(etykieta("labZRodzaj", QStringLiteral(" Rodza&j"), cmbZRodzaj), cmbZRodzaj), 0, 0);
    rg->addWidget(etykietaNadPolem(etykieta("labZRejestr", QStringLiteral("Rejestr"), cmbZRejestr), cmbZRejestr), 0, 1);
    rg->addWidget(etykietaNadPolem(etykieta("labZNumer", QStringLiteral("Numer, do zapłaty, [kontrahent]"), cmbZNumer),
                                   cmbZNumer),
                  0, 2);
    // Spare width is shared 2:3:5, so the document column, which carries number, amount due and
    // contractor, gets half of it.
    rg->setColumnStretch(0, 2);
    rg->setColumnStretch(1, 3);
    rg->setColumnStretch(2, 5);
}

// The line's fields in their grid.
QGridLayout *dokBAPOZ::zbudujPola()
{
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(TwipsToPixels(90));
    g->setVerticalSpacing(TwipsToPixels(30));
    txtPozycja->setFixedWidth(TwipsToPixels(450));
    g->addWidget(etykietaNadPolem(etykieta("labPozycja", QStringLiteral("L.p."), txtPozycja), txtPozycja), 0, 0);
    g->addWidget(etykietaNadPolem(etykieta("labRodzaj", QStringLiteral("&Rodzaj"), cmbRodzaj), cmbRodzaj), 0, 1);
    g->addWidget(etykietaNadPolem(etykieta("labIndopb", QStringLiteral("&Operacja bankowa"), cmbIndopb),
                                  cmbIndopb), 0, 2);
    g->addWidget(etykietaNadPolem(etykieta("labDataopb", QStringLiteral("Data operacji"), txtDataopb),
                                  txtDataopb), 0, 3);
    g->addWidget(etykietaNadPolem(etykieta("labDotyczy", QStringLiteral("&Tytułem (za co)"), txtDotyczy),
                                  txtDotyczy), 1, 0, 1, 3);
    auto *kwota = new QWidget;
    auto *kh = new QHBoxLayout(kwota);
    kh->setContentsMargins(0, 0, 0, 0);
    kh->addWidget(txtKwota, 1);
    kh->addWidget(labWaluta);
    g->addWidget(etykietaNadPolem(etykieta("labKwota", QStringLiteral("Kwota"), txtKwota), kwota), 1, 3);
    auto *kontrahent = new QWidget;
    auto *ko = new QHBoxLayout(kontrahent);
    ko->setContentsMargins(0, 0, 0, 0);
    ko->setSpacing(2);
    txtNazkon->setFixedHeight(TwipsToPixels(555));
    ko->addWidget(txtNazkon, 1);
    cmdWpiszKon->setFixedSize(TwipsToPixels(345), TwipsToPixels(345));
    ko->addWidget(cmdWpiszKon, 0, Qt::AlignTop);
    // The label is tied to the button and not to the name field, because txtNazkon is disabled and
    // could not take the focus from Alt+K.
    g->addWidget(etykietaNadPolem(etykieta("labNazkon", QStringLiteral("Nazwa &kontrahenta"), cmdWpiszKon),
                                  kontrahent), 2, 0, 1, 3);
    auto *prawaKolumna = new QWidget;
    auto *pk = new QVBoxLayout(prawaKolumna);
    pk->setContentsMargins(0, 0, 0, 0);
    pk->setSpacing(1);
    pk->addWidget(etykieta("labIndwks", QStringLiteral("&Wyróżnik księgowy"), cmbIndwks));
    pk->addWidget(cmbIndwks);
    pk->addStretch(1);
    g->addWidget(prawaKolumna, 2, 3);
    txtUwagi->setFixedHeight(TwipsToPixels(330));
    txtUwagi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->addWidget(etykietaNadPolem(etykieta("labUwagi", QStringLiteral("&Uwagi"), txtUwagi), txtUwagi), 3, 0, 1, 4);
    // Columns 2 and 3 share the spare width 3:2; the number and kind columns keep their natural
    // size.
    g->setColumnStretch(2, 3);
    g->setColumnStretch(3, 2);
    return g;
}

// Called from catch blocks, after which the caller carries on, so a failed read is reported and
// the window stays open.
void dokBAPOZ::blad(const QString &procedura)
{
    core::ErrorReport(windowTitle() + procedura);
}

// Marks the line as touched by the user. Code that fills fields itself has to call this or set
// m_zmiana, since setting a value does not raise the edit signals.
void dokBAPOZ::zmiana()
{
    m_zmiana = true;
    cmdDodaj->setEnabled(true);
}

// The number field doubles as the mode switch: it is empty for a new line and holds the line's
// number for one being corrected. PokazPozycje fills it; cmdNowa_Click and DodajPozycje empty it.
bool dokBAPOZ::korekta() const
{
    return !txtPozycja->text().isEmpty();
}

// The load, also for another database.
void dokBAPOZ::zaladuj()
{
    try {
        const bool rama = core::PrgRozrachunki();
        fraRozlicz->setVisible(rama);
        setFixedSize(TwipsToPixels(kSzerokosc), TwipsToPixels(rama ? kWysokoscZRamka : kWysokoscBezRamki));
        forms_common::ControlEnable(txtPozycja, false);
        forms_common::ControlEnable(txtNazkon, false);
        // The combos need the current database before any requery below, and UstawDomyslne sets
        // off requeries of its own.
        platform::db::Database *baza = core::KontekstOkien().baza();
        for (WolCombo *c : {cmbIndopb, cmbZRejestr, cmbZNumer, cmbIndwks})
            c->setDatabase(baza);
        {
            // A new line has no kind, and so no operations to choose from,
            // until the user picks one.
            BezKlikniecia b(cmbRodzaj);
            cmbRodzaj->requery();
            cmbRodzaj->setValue(QVariant());
        }
        {
            BezKlikniecia b(cmbIndwks);
            cmbIndwks->requery();
            cmbIndwks->setValue(QVariant());
        }
        // Comes after the kind was emptied, because it runs the whole chain from the kind down.
        UstawDomyslne();
    } catch (...) {
        blad(QStringLiteral(":Load"));
    }
    // Must stay last: operacjaReakcja, reached through UstawDomyslne, enables the button. It also
    // runs after a failed load, so the window never starts out as changed.
    cmdDodaj->setEnabled(false);
    m_zmiana = false;
}

// Without a statement window the program's current bank register stands in.
qint32 dokBAPOZ::RejestrPozycji() const
{
    return DokParent ? DokParent->Rejestr() : core::RejestrBankId;
}

void dokBAPOZ::UstawDomyslne()
{
    // A daily statement's lines take the statement's date.
    if (DokParent ? DokParent->Dzienny() : core::RejestrBankRodzaj == kRejestrDzienny)
        txtDataopb->setDate(parDatawyc);
    // Has to precede cmbRodzaj_Click, which reads the start operations m_operP and m_operR set
    // here.
    UstawRejestrPozycji();
    cmbRodzaj_Click();
}

// What the statement's register gives a line: its start operations, its
// most frequent titles as hints, its currency.
void dokBAPOZ::UstawRejestrPozycji()
{
    try {
        platform::db::Database *baza = core::KontekstOkien().baza();
        if (!baza)
            return;
        const qint32 rejestr = RejestrPozycji();
        const StartPozycji s = PozycjaStart(*baza, rejestr);
        // Assigned after PozycjaStart has succeeded. When that read fails the old number stays, so
        // RejestrChange still sees a difference and tries again.
        m_rejestrPozycji = rejestr;
        m_operP = s.operacjaPrzychodu;
        m_operR = s.operacjaRozchodu;
        // The hints count stored lines only, which no line typed here
        // changes: read once per register and database.
        const QString klucz = baza->path() + QLatin1Char('|') + QString::number(rejestr) + QLatin1Char('|')
            + QString::number(s.dotLinie);
        if (klucz != m_podpowiedzi) {
            // Clearing the list also clears the edit text, so what was typed is kept aside and put
            // back.
            const QString tytul = txtDotyczy->currentText();
            txtDotyczy->clear();
            txtDotyczy->addItems(TytulyCzeste(*baza, rejestr, s.dotLinie));
            // Qt selects the first entry when items go into an empty combo, which would put the
            // top hint into the field as if it were the line's title.
            txtDotyczy->setCurrentIndex(-1);
            txtDotyczy->setEditText(tytul);
            // Set after the list is filled, so a failed read is not remembered as done.
            m_podpowiedzi = klucz;
        }
        labWaluta->setText(s.waluta);
    } catch (...) {
        blad(QStringLiteral(":UstawDomyslne"));
    }
}

// Starts the chain. It runs on the user's choice and is also called directly by UstawDomyslne,
// where the kind was set silently. Outside loading it ends by clearing title, contractor and
// amount through zRodzajReakcja.
void dokBAPOZ::cmbRodzaj_Click()
{
    const QString rodzaj = cmbRodzaj->value().toString();
    try {
        {
            // The guard covers refilling alone. The start operation is set after it ends, so that
            // its click can bring in the matching accounting code.
            BezKlikniecia b(cmbIndopb);
            cmbIndopb->setSource(rodzaj == kPrzychod ? kOperacjeP : rodzaj == kRozchod ? kOperacjeR : kOperacjeBrak);
            cmbIndopb->requery();
            cmbIndopb->setValue(QVariant());
        }
        {
            BezKlikniecia b(cmbZRodzaj);
            cmbZRodzaj->clear();
            for (const cash::PozycjaListy &p :
                 cash::RozliczenieRodzaje(rodzajKasowy(rodzaj), cash::ProgramySiostrzaneBiezace()))
                cmbZRodzaj->addEntry(p.tekst, p.wartosc);
            cmbZRodzaj->setValue(QVariant());
        }
        const QVariant start = rodzaj == kPrzychod ? m_operP : m_operR;
        if (!start.isNull())
            cmbIndopb->setValue(start);
        // With no operation chosen there may be no click to react to, so the reaction is called by
        // hand; otherwise the accounting code of the earlier operation would stay.
        if (cmbIndopb->value().isNull())
            operacjaReakcja();
    } catch (...) {
        blad(QStringLiteral(":cmbRodzaj_Click"));
    }
    zRodzajReakcja();
}

// Replaces the accounting code with the operation's own, or empties it when there is none. Code
// that wants another value in cmbIndwks must therefore set it after the operation, as PokazPozycje
// does.
void dokBAPOZ::operacjaReakcja()
{
    cmdDodaj->setEnabled(true);
    const QVariant op = cmbIndopb->value();
    try {
        const QString wyroznik = op.isNull() ? QString() : WyroznikOperacji(*core::KontekstOkien().baza(), op);
        cmbIndwks->setValue(wyroznik.isEmpty() ? QVariant() : QVariant(wyroznik));
    } catch (...) {
        blad(QStringLiteral(":WyroznikOperacji"));
    }
}

// ---- settlement link ------------------------------------------------------

void dokBAPOZ::zRodzajReakcja()
{
    const QString rodzaj = cmbZRodzaj->value().toString();
    {
        // Both guards end with this block, before zRejestrReakcja is called, so the next step runs
        // once, from that call, and not also from each change made here.
        BezKlikniecia b1(cmbZRejestr);
        BezKlikniecia b2(cmbZNumer);
        cmbZRejestr->setSource(cash::RozliczenieRejestrySql(rodzaj));
        cmbZRejestr->clear();
        cmbZNumer->clear();
        // A new choice of settlement makes the fields taken from the previous document wrong.
        // While PokazPozycje is loading they are left alone.
        if (!m_ladowanie) {
            txtDotyczy->setEditText(QString());
            // pozIndkon is the key behind the name in txtNazkon. The two are always reset
            // together, or a line could carry one contractor's key under another's name.
            pozIndkon = 0;
            txtNazkon->setText(QString());
            txtKwota->setValue(QVariant());
        }
        // With "(brak)" chosen the register list stays empty, and zRejestrReakcja then stops at
        // the null register with an empty document list.
        if (!rodzaj.isEmpty()) {
            try {
                cmbZRejestr->requery();
                cmbZRejestr->setValue(QVariant());
            } catch (...) {
                blad(QStringLiteral(":cmbZRodzaj_Click"));
            }
        }
    }
    zRejestrReakcja();
}

// Refills the documents for the chosen register. zNumerReakcja also calls it to refresh the list
// when the chosen document turns out to be gone.
void dokBAPOZ::zRejestrReakcja()
{
    if (!m_ladowanie) {
        txtDotyczy->setEditText(QString());
        pozIndkon = 0;
        txtNazkon->setText(QString());
        txtKwota->setValue(QVariant());
    }
    BezKlikniecia b(cmbZNumer);
    cmbZNumer->clear();
    const QVariant rejestr = cmbZRejestr->value();
    if (rejestr.isNull())
        return;
    try {
        for (const cash::PozycjaListy &p :
             cash::RozliczenieDokumenty(*core::KontekstOkien().baza(), cmbZRodzaj->value().toString(),
                                        rejestr.toLongLong(), rodzajKasowy(cmbRodzaj->value().toString()), !korekta(), 0))
            cmbZNumer->addEntry(p.tekst, p.wartosc);
        cmbZNumer->setValue(QVariant());
    } catch (...) {
        blad(QStringLiteral(":cmbZRejestr_Click"));
    }
}

void dokBAPOZ::zNumerReakcja()
{
    // During loading the stored line's own amount, title and contractor apply, not the document's
    // present ones.
    if (m_ladowanie)
        return;
    const QVariant numer = cmbZNumer->value();
    // Taking the document off clears the amount alone; title and contractor stay for the user to
    // keep.
    if (numer.isNull()) {
        txtKwota->setValue(QVariant());
        return;
    }
    const QString rodzaj = cmbZRodzaj->value().toString();
    if (rodzaj.isEmpty()) {
        txtDotyczy->setEditText(QString());
        txtKwota->setValue(QVariant());
        pozIndkon = 0;
        txtNazkon->setText(QString());
        return;
    }
    try {
        // Chosen from a list read earlier: a document deleted or paid by
        // another user meanwhile is not taken.
        const std::optional<cash::RozliczanyDokument> d = cash::RozliczenieOdczyt(
            *core::KontekstOkien().baza(), rodzaj, cmbZRejestr->value().toLongLong(), numer.toString(), !korekta());
        if (!d) {
            cash::KomunikatRozliczanyNieIstnieje(rozmowa());
            // Reads the documents again without the lost one and clears the fields that came with
            // it.
            zRejestrReakcja();
            return;
        }
        txtKwota->setMoney(d->doZaplaty);
        pozIndkon = d->indkon;
        txtNazkon->setText(zCrLf(d->nazkon));
        txtDotyczy->setEditText(d->dotyczy);
        cmdDodaj->setEnabled(true);
        // The fields were filled from code, which raises no edit signal, so the change is recorded
        // here.
        m_zmiana = true;
    } catch (...) {
        blad(QStringLiteral(":cmbZNumer_Click"));
    }
}

// ---- the line ---------------------------------------------------------------

void dokBAPOZ::cmdNowa_Click()
{
    txtPozycja->clear();
    {
        BezKlikniecia b(cmbRodzaj);
        forms_common::FormClear(this);   // the kind too
    }
    txtDotyczy->setEditText(QString());
    UstawDomyslne();
    pozIndkon = 0;
    forms_common::ControlEnable(txtNazkon, false);
    // The reactions set off above enable the button, so it is disabled after them.
    cmdDodaj->setEnabled(false);
    m_zmiana = false;
}

// Shows a stored line for correction. The number is set before the combos because korekta()
// depends on it, the chain then runs with m_ladowanie on, and the plain fields are written after
// it.
void dokBAPOZ::PokazPozycje(int lp, const PozycjaWyciagu &p, const QString &nazwaOperacji)
{
    setWindowTitle(kTytulPozycjiPoprawa);
    cmdDodaj->setEnabled(false);
    txtPozycja->setText(QString::number(lp));
    m_ladowanie = true;
    try {
        cmbRodzaj->setValue(p.wplyw ? kPrzychod : kRozchod);
        if (cmbRodzaj->value().toString() != (p.wplyw ? kPrzychod : kRozchod))
            cmbRodzaj_Click();
        cmbIndopb->setValue(p.indopb);
        if (cmbIndopb->value().isNull() && !p.indopb.isNull()) {
            // An operation of the other kind or gone from the dictionary
            // still shows as the line holds it.
            BezKlikniecia b(cmbIndopb);
            cmbIndopb->addEntry(nazwaOperacji, p.indopb);
            cmbIndopb->setValue(p.indopb);
        }
        {
            BezKlikniecia b(cmbZRodzaj);
            cmbZRodzaj->setValue(p.zRodzaj.isEmpty() ? QVariant() : QVariant(p.zRodzaj));
        }
        // The combo was set silently, so the step is called once by hand. It fills the register
        // list that the register value below is chosen from.
        zRodzajReakcja();
        if (p.rozlicza()) {
            {
                BezKlikniecia b(cmbZRejestr);
                cmbZRejestr->setValue(p.zRejestr);
            }
            zRejestrReakcja();
            BezKlikniecia b(cmbZNumer);
            cmbZNumer->setValue(p.zNumer);
            // A settled document no longer listed keeps its link shown.
            if (!p.zNumer.isEmpty() && cmbZNumer->value().isNull()) {
                cmbZNumer->addEntry(p.zNumer, p.zNumer);
                cmbZNumer->setValue(p.zNumer);
            }
        }
    } catch (...) {
        blad(QStringLiteral(":WpiszPozycjeOkno"));
    }
    // Stands after the catch, so a failed load cannot leave the flag on and the later reactions
    // switched off.
    m_ladowanie = false;
    // These values come after the chain on purpose: the stored line has the last word over
    // anything the reactions filled in.
    txtDotyczy->setEditText(p.dotyczy);
    pozIndkon = p.indkon;
    txtNazkon->setText(zCrLf(p.nazkon));
    txtKwota->setMoney(p.kwota);
    txtDataopb->setDate(p.dataopb);
    txtUwagi->setText(p.uwagi);
    {
        BezKlikniecia b(cmbIndwks);
        // Overrides the default code that operacjaReakcja put in when the operation was set.
        cmbIndwks->setValue(p.indwks.isEmpty() ? QVariant() : QVariant(p.indwks));
    }
    forms_common::FormDataChangedSet(this, false);
    m_zmiana = false;
    // Enabled although m_zmiana is false: the line can be written back as it stands, yet closing
    // untouched raises no question.
    cmdDodaj->setEnabled(true);
}

// Gathers the controls into a line without checking them; DodajPozycje does the checks.
PozycjaWyciagu dokBAPOZ::Pozycja() const
{
    PozycjaWyciagu p;
    p.dataopb = txtDataopb->date();
    p.indopb = cmbIndopb->value();
    // An empty kind would read as an inflow, but such a line has no operations to choose from, and
    // DodajPozycje refuses a line without an operation.
    p.wplyw = cmbRodzaj->value().toString() != kRozchod;
    p.kwota = txtKwota->money();
    p.dotyczy = txtDotyczy->currentText();
    p.indkon = pozIndkon;
    // Turns the line breaks back, the reverse of the zCrLf used when the name is shown.
    p.nazkon = naCrLf(txtNazkon->text());
    p.uwagi = txtUwagi->text();
    p.indwks = cmbIndwks->value().isNull() ? QString() : cmbIndwks->value().toString();
    p.zRodzaj = cmbZRodzaj->value().toString();
    // Without a settlement the register and number keep their initial values, so leftovers in the
    // combos do not get into the line.
    if (p.rozlicza()) {
        p.zRejestr = cmbZRejestr->value();
        p.zNumer = cmbZNumer->value().toString();
    }
    return p;
}

// Returns false when a check refuses the line or there is no statement to take it, and then
// everything typed stays in place. A refusal over operation, amount or settlement document also
// puts the focus on the field to mend.
bool dokBAPOZ::DodajPozycje()
{
    if (!forms_common::DatyPoprawne(this, rozmowa()))
        return false;
    // A '#' in the text marks an amount too large for the field, as the message says, so this is
    // asked before the value itself is used.
    if (txtKwota->text().contains(QLatin1Char('#'))) {
        rozmowa().komunikat(core::MessageBox::Warning, core::ProgramTytul(), kZaDuzo);
        return false;
    }
    if (cmbIndopb->value().isNull()) {
        rozmowa().komunikat(core::MessageBox::Warning, core::ProgramTytul(), kBezOperacji);
        cmbIndopb->setFocus();
        return false;
    }
    if (txtKwota->isNull()) {
        rozmowa().komunikat(core::MessageBox::Information, core::ProgramTytul(), kBezKwoty);
        txtKwota->setFocus();
        return false;
    }
    // The null check above makes it possible to dereference the amount. An entry of 0.00 is
    // refused; 0.01, the smallest step at two decimals, passes.
    if (*txtKwota->money() <= Money()) {
        rozmowa().komunikat(core::MessageBox::Information, core::ProgramTytul(), kKwotaDodatnia);
        txtKwota->setFocus();
        return false;
    }
    const PozycjaWyciagu p = Pozycja();
    // A settlement kind needs both register and number; a half-filled link is stopped here.
    if (p.rozlicza() && (p.zRejestr.isNull() || p.zNumer.isEmpty())) {
        rozmowa().komunikat(core::MessageBox::Information, core::ProgramTytul(), kBezDokumentu);
        cmbZNumer->setFocus();
        return false;
    }
    if (!DokParent)
        return false;
    core::Klepsydra hourglass;
    try {
        // The text is empty for a new line and holds the line's number for a correction, which is
        // how the statement learns where the values belong.
        DokParent->WstawWiersz(txtPozycja->text());
        DokParent->WpiszWiersz(p, cmbIndopb->text());
        DokParent->SumujWartosc();
    } catch (...) {
        blad(QStringLiteral(":DodajPozycje"));
    }
    // An empty line of the same kind and operation follows.
    const QVariant rodzaj = cmbRodzaj->value();
    const QVariant operacja = cmbIndopb->value();
    txtPozycja->clear();
    {
        BezKlikniecia b(cmbRodzaj);
        forms_common::FormClear(this);
        // Set silently, because UstawDomyslne runs the chain for this kind a moment later.
        cmbRodzaj->setValue(rodzaj);
    }
    txtDotyczy->setEditText(QString());
    UstawDomyslne();
    // UstawDomyslne has just chosen the register's start operation; this puts the user's own back,
    // and its click brings the matching accounting code.
    cmbIndopb->setValue(operacja);
    txtKwota->setValue(QVariant());
    pozIndkon = 0;
    forms_common::ControlEnable(txtNazkon, false);
    cmdDodaj->setEnabled(false);
    m_zmiana = false;
    cmbIndopb->setFocus();
    return true;
}

// Fills a new line from a document to be settled: a sale becomes an inflow, any other kind an
// outflow. The values go in along the chain, each one filling the list the next is chosen from, so
// the order cannot change.
bool dokBAPOZ::Rozlicz(const QString &zRodzaj, qint64 zRejestr, const QString &zNumer)
{
    cmbRodzaj->setValue(zRodzaj == cash::kSprzedaz ? kPrzychod : kRozchod);
    txtDataopb->setDate(QDate::currentDate());
    cmbZRodzaj->setValue(zRodzaj);
    cmbZRejestr->setValue(zRejestr);
    cmbZNumer->setValue(zNumer);
    // The number does not hold when the document is not in the list, or when zNumerReakcja found
    // it gone and emptied the list. The caller gets false and the link is left empty.
    if (cmbZNumer->value().toString() != zNumer) {
        cmbZNumer->setValue(QVariant());
        return false;
    }
    return true;
}

// A change alone is not enough: one of amount, title, contractor or remarks must hold something.
// Picking just a kind and an operation sets m_zmiana, yet there is nothing worth asking about.
bool dokBAPOZ::PozycjaNiedodana() const
{
    if (!m_zmiana)
        return false;
    return !txtKwota->isNull() || !txtDotyczy->currentText().isEmpty() || !txtNazkon->text().isEmpty()
        || !txtUwagi->text().isEmpty();
}

bool dokBAPOZ::ZachowajNiedodana()
{
    return PytanieZamkniecia();
}

bool dokBAPOZ::PytanieZamkniecia()
{
    // The statement has already settled its closing, so the same question is not put again for its
    // line.
    if (DokParent && DokParent->ZamkniecieUzgodnione())
        return true;
    // Asked about while put aside with its statement: the statement comes
    // back first (and this editor with it), so the question has both in view.
    if (DaneZmienione() && DokParent && !DokParent->isVisible() && DokParent->Otwarty())
        DokParent->Pokaz();
    return DokOkno::PytanieZamkniecia();
}

// Saving this window means adding the line to the statement, so a failed check counts as not
// saved.
bool dokBAPOZ::Zapisz()
{
    return DodajPozycje();
}

bool dokBAPOZ::DaneZmienione() const
{
    return PozycjaNiedodana();
}

QString dokBAPOZ::PytanieZmian() const
{
    return kNiedodana;
}

void dokBAPOZ::WpiszSWKON(platform::db::RecordSet &rst)
{
    try {
        pozIndkon = rst.integer(QStringLiteral("Indkon"));
        txtNazkon->setText(rst.text(QStringLiteral("Nazwa")));
        // The name was set from code, so the change has to be reported by hand.
        zmiana();
        forms_common::FokusNastepny(cmdWpiszKon);
    } catch (...) {
        blad(QStringLiteral(":WpiszSWKON"));
    }
}

void dokBAPOZ::RejestrChange()
{
    // A line belongs to its statement's register: only a statement set up
    // for another register changes what a line takes from it.
    if (RejestrPozycji() == m_rejestrPozycji)
        return;
    // A line being typed keeps what was typed; only the register's own
    // values follow.
    if (PozycjaNiedodana())
        UstawRejestrPozycji();
    else
        UstawDomyslne();
}

void dokBAPOZ::BaseChange()
{
    // Nothing typed here may reach the database opened now.
    m_zmiana = false;
    // From here on DodajPozycje returns false before writing anything, and closing no longer turns
    // to the old statement.
    DokParent = nullptr;
    DokOkno::BaseChange();
}

bool dokBAPOZ::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends ShortcutOverride before it looks for shortcuts; accepting it makes the key arrive
    // as an ordinary KeyPress, which the second branch handles.
    if (event->type() == QEvent::ShortcutOverride) {
        // Ctrl+Enter and Alt+Enter add the line, whatever shortcut the
        // owner's windows give them.
        auto *ke = static_cast<QKeyEvent *>(event);
        // The mask drops the keypad flag, so Ctrl with the numeric Enter matches too. The
        // comparison is exact: Ctrl+Shift+Enter or Ctrl+Alt+Enter does not add the line.
        const Qt::KeyboardModifiers mod = ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            && (mod == Qt::ControlModifier || mod == Qt::AltModifier)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mod = ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            && (mod == Qt::ControlModifier || mod == Qt::AltModifier)) {
            // Runs even while cmdDodaj is disabled, so the checks inside DodajPozycje must stand
            // on their own. The key is consumed also when the line is refused, so the control does
            // not act on it as well.
            DodajPozycje();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void dokBAPOZ::closeEvent(QCloseEvent *event)
{
    DokOkno::closeEvent(event);
    // The base class may have refused the close, and then the focus must stay in this window.
    if (!event->isAccepted())
        return;
    if (DokParent) {
        // The lines are written: the statement's next field is its remarks.
        DokParent->txtUwagi->setFocus(Qt::OtherFocusReason);
        DokParent->activateWindow();
    }
}

} // namespace bank
