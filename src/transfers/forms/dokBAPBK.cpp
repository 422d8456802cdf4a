/*
 * Edits one bank transfer of a register: it builds the form, starts new transfers, loads stored
 * ones for correction or as copies, fills the form from a source document, saves and prints.
 * NowyDokument is the common starting point, and PoprawBAPBK and WpiszBAPBK lay a stored row over
 * it through WpiszPolaBAPBK. Choices cascade: the kind resets the payee and shows its page, the
 * source kind lists registers, the register lists documents, and the document fills amount, payee
 * and title. Code that sets these combos therefore either blocks their clicks or relies on the
 * order. Zapisz gathers the screen with draft() and hands it to ZapiszPrzelew.
 */
#include "transfers/forms/dokBAPBK.h"

#include "transfers/listaprzelewow.h"

#include "core/errorreport.h"
#include "core/logowanie.h"
#include "core/rozmowa.h"
#include "dictionaries/dajSWBIO.h"
#include "dictionaries/dokSWBIO.h"
#include "dictionaries/dajSWKON.h"
#include "core/programcontext.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/formservices.h"
#include "forms_common/polaformularza.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolnumber.h"
#include "platform/controls/wolupdown.h"
#include "platform/db/database.h"
#include "reports/wydruk.h"
#include "transfers/forms/dajBAPBK.h"
#include "numbering/numbering.h"
#include "transfers/zapisprzelewu.h"
#include "transfers/zrodlo.h"
#include "cash/rozliczenie.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace transfers {

using forms_common::ControlEnable;
using platform::controls::WolCombo;
using platform::controls::WolDate;
using platform::controls::WolNumber;
using platform::controls::WolUpDown;
using platform::db::RecordSet;

namespace {

const QString kNazwa = QStringLiteral("dokBAPBK");
const QString kRejestrZmieniony = QStringLiteral(
    "Zmienił się bieżący rejestr przelewów. Przelew został przygotowany jako nowy przelew bieżącego rejestru. "
    "Sprawdź go i zapisz ponownie.");
// Twips at 15 to the pixel: 4155 / 15 = 277 pixels here and 2355 / 15 = 157 below. The narrower
// box makes room for cmbZUSKonto, which shares its row.
constexpr int kSzerokoscRachunku = 4155 / 15;      // the payee account box
constexpr int kSzerokoscRachunkuZus = 2355 / 15;   // ... beside the social-insurance account combo

QLineEdit *pole(QWidget *parent, const char *nazwa, int max)
{
    return forms_common::poleTekstu(parent, QString::fromLatin1(nazwa), max);
}

// Makes a combo and, when given a source, fills it at once with its click blocked. With an empty
// source it stays unfilled, as the three source-document combos do until their kind, register or
// payee is known. zBrakiem allows an empty choice, shown as the text brak and read back as a null
// value.
WolCombo *lista(QWidget *parent, const char *nazwa, const QString &zrodlo, bool zBrakiem, const QString &brak)
{
    auto *c = new WolCombo(parent);
    c->setObjectName(QString::fromLatin1(nazwa));
    c->setAllowNull(zBrakiem);
    c->setNullText(brak);
    if (!zrodlo.isEmpty()) {
        c->setSource(zrodlo);
        c->setBlockClick(true);
        c->requery();
        c->setBlockClick(false);
    }
    return c;
}

} // namespace

dokBAPBK::dokBAPBK(QWidget *parent) : DokRejestru(kNazwa, kTytulNowy, Rodzaj::Okno, parent)
{
    // The widgets come first: DokLoad is given two of the buttons, and UstawRejestr writes into
    // nearly the whole form.
    zbuduj();
    DokLoad(cmdZapisz, cmdZamknij);
    // Opening: the frame only with a program that keeps documents.
    fraRozlicz->setVisible(core::PrgRozrachunki());
    // The window cannot be resized, so its height follows the frame: 7395 / 15 = 493 pixels with
    // the source documents, 6195 / 15 = 413 without.
    setFixedSize(640, (core::PrgRozrachunki() ? 7395 : 6195) / 15);
    // Starts as a new transfer of the current register. The number, payer and kind written by this
    // count as changes, so the mark is taken off right after it, or an untouched form would look
    // edited.
    UstawRejestr(false);
    forms_common::FormDataChangedSet(this, false);
}

dokBAPBK *dokBAPBK::Otworz(QWidget *owner)
{
    return DokOkno::Otworz<dokBAPBK>(kNazwa, owner);
}

void dokBAPBK::zbuduj()
{
    auto *glowny = new QVBoxLayout(this);
    glowny->setContentsMargins(8, 8, 8, 8);
    glowny->setSpacing(6);

    zbudujGora(glowny);

    // Payee and payer.
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    zbudujOdbiorca();
    zbudujZleceniodawca();
    glowny->addWidget(SSTab1);

    // The kinds' own data.
    tabRodzaj = new QTabWidget(this);
    tabRodzaj->setObjectName(QStringLiteral("tabRodzaj"));
    // The order of these three calls fixes the page numbers: title 0, tax 1, social insurance 2.
    // cmbRodzaj_Click shows pages by these numbers.
    zbudujTytul();
    zbudujPodatek();
    zbudujZus();
    glowny->addWidget(tabRodzaj, 1);

    zbudujRozlicz(glowny);
    zbudujPrzyciski(glowny);

    // The payer is not typed here: its boxes show the register's own data, written by
    // UstawZleceniodawce and read again before each save.
    for (QWidget *w : {static_cast<QWidget *>(txtNazwa), static_cast<QWidget *>(txtAdres),
                       static_cast<QWidget *>(txtRachLk), static_cast<QWidget *>(txtRachBank),
                       static_cast<QWidget *>(txtRachunek)})
        ControlEnable(w, false);

    // Connected after all parts are built, since the reactions touch widgets from several of them;
    // cmbRodzaj_Click alone uses the pages, the payee boxes and the account combo.
    connect(cmbRodzaj, &WolCombo::clicked, this, &dokBAPBK::cmbRodzaj_Click);
    connect(cmbZUSKonto, &WolCombo::clicked, this, &dokBAPBK::cmbZUSKonto_Click);
    connect(cmbZRodzaj, &WolCombo::clicked, this, &dokBAPBK::cmbZRodzaj_Click);
    connect(cmbZRejestr, &WolCombo::clicked, this, &dokBAPBK::cmbZRejestr_Click);
    connect(cmbZNumer, &WolCombo::clicked, this, &dokBAPBK::cmbZNumer_Click);
    connect(cmdWpiszKon, &QToolButton::clicked, this, &dokBAPBK::cmdWpiszKon_Click);
    forms_common::PiszDalej(cmdWpiszKon);
    connect(cmdWczytaj, &QPushButton::clicked, this, &dokBAPBK::cmdWczytaj_Click);
    // A name typed over a chosen payee makes another payee: the chosen
    // contractor or person no longer stands behind the transfer.
    connect(txtKonNazwa, &QLineEdit::textEdited, this, [this] {
        // Only typing gets here: textEdited is not raised by setText, so the code that fills the
        // payee can set the identifiers and the texts in either order without losing the link.
        m_indkon = 0;
        m_indbio = 0;
    });
}

// The number, the dates, the kind and the amount.
void dokBAPBK::zbudujGora(QVBoxLayout *glowny)
{
    auto *gora = new QGridLayout;
    gora->setHorizontalSpacing(12);   // "Rodzaj przelewu" and "Kwota" apart
    txtNumer = pole(this, "txtNumer", 20);
    txtData = new WolDate(this);
    txtData->setObjectName(QStringLiteral("txtData"));
    txtData->setDate(QDate::currentDate());
    // The filter catches the loss of focus, on which eventFilter renumbers a new transfer for the
    // date.
    txtData->installEventFilter(this);
    // No empty choice is offered, since the kind decides which page and which payee rules apply.
    cmbRodzaj = lista(this, "cmbRodzaj", kListaRodzaj, false, QString());
    txtKwota = new WolNumber(this);
    txtKwota->setObjectName(QStringLiteral("txtKwota"));
    QFont pogrubiona = txtKwota->font();
    pogrubiona.setBold(true);
    txtKwota->setFont(pogrubiona);
    txtDataprz = new WolDate(this);
    txtDataprz->setObjectName(QStringLiteral("txtDataprz"));
    gora->addWidget(forms_common::etykieta(QStringLiteral("&Lp. rejestru"), txtNumer), 0, 0);
    gora->addWidget(forms_common::etykieta(QStringLiteral("&Data zapisu"), txtData), 0, 1);
    gora->addWidget(new QLabel(QStringLiteral("Rodzaj przelewu")), 0, 2);
    gora->addWidget(forms_common::etykieta(QStringLiteral("&Kwota"), txtKwota), 0, 3);
    gora->addWidget(forms_common::etykieta(QStringLiteral("Data złożenia przelewu"), txtDataprz), 0, 4);
    gora->addWidget(txtNumer, 1, 0);
    gora->addWidget(txtData, 1, 1);
    gora->addWidget(cmbRodzaj, 1, 2);
    gora->addWidget(txtKwota, 1, 3);
    gora->addWidget(txtDataprz, 1, 4);
    glowny->addLayout(gora);
}

// The tab of the payee.
void dokBAPBK::zbudujOdbiorca()
{
    auto *odbiorca = new QWidget;
    auto *go = new QGridLayout(odbiorca);
    txtKonNazwa = pole(odbiorca, "txtKonNazwa", 255);
    // Watched for Delete and Backspace, which release a payee fixed by odbiorcaZablokuj; the box
    // is read-only then and would ignore them.
    txtKonNazwa->installEventFilter(this);
    txtKonAdres = pole(odbiorca, "txtKonAdres", 255);
    txtKonRachLk = pole(odbiorca, "txtKonRachLk", 2);
    txtKonRachBank = pole(odbiorca, "txtKonRachBank", 8);
    txtKonRachunek = pole(odbiorca, "txtKonRachunek", 50);
    txtKonRachLk->setFixedWidth(30);
    txtKonRachBank->setFixedWidth(80);
    txtKonRachunek->setFixedWidth(kSzerokoscRachunku);
    // Shares the row with the account boxes and is shown only for social-insurance transfers. Its
    // empty choice stands for an account the user types.
    cmbZUSKonto = lista(odbiorca, "cmbZUSKonto", kListaZusKonto, true, QStringLiteral("(brak) - inne"));
    cmdWpiszKon = new QToolButton(odbiorca);
    cmdWpiszKon->setObjectName(QStringLiteral("cmdWpiszKon"));
    cmdWpiszKon->setText(QStringLiteral("..."));
    cmdWpiszKon->setToolTip(QStringLiteral("Wpisz kontrahenta lub pracownika"));
    auto *nazwaRzad = new QHBoxLayout;
    nazwaRzad->addWidget(txtKonNazwa, 1);
    nazwaRzad->addWidget(cmdWpiszKon);
    go->addLayout(nazwaRzad, 0, 0, 1, 2);
    go->addWidget(txtKonAdres, 1, 0, 1, 2);
    go->addWidget(new QLabel(QStringLiteral("Nr rachunku odbiorcy (L.k., Nr banku, Nr rachunku)")), 2, 0, 1, 2);
    auto *rachRzad = new QHBoxLayout;
    rachRzad->addWidget(txtKonRachLk);
    rachRzad->addWidget(txtKonRachBank);
    rachRzad->addWidget(txtKonRachunek);
    rachRzad->addWidget(cmbZUSKonto, 1);
    rachRzad->addStretch();
    go->addLayout(rachRzad, 3, 0, 1, 2);
    go->setRowStretch(4, 1);
    SSTab1->addTab(odbiorca, QStringLiteral("Nazwa &odbiorcy (kontrahent)"));
}

// The tab of the payer.
void dokBAPBK::zbudujZleceniodawca()
{
    auto *platnik = new QWidget;
    auto *gp = new QGridLayout(platnik);
    txtNazwa = pole(platnik, "txtNazwa", 255);
    txtAdres = pole(platnik, "txtAdres", 255);
    txtRachLk = pole(platnik, "txtRachLk", 2);
    txtRachBank = pole(platnik, "txtRachBank", 8);
    // The account is held in three parts here as for the payee, and draft() passes them on in the
    // same order: check digits, bank, account.
    txtRachunek = pole(platnik, "txtRachunek", 50);
    txtRachLk->setFixedWidth(30);
    txtRachBank->setFixedWidth(80);
    txtRachunek->setFixedWidth(kSzerokoscRachunku);
    gp->addWidget(txtNazwa, 0, 0);
    gp->addWidget(txtAdres, 1, 0);
    gp->addWidget(new QLabel(QStringLiteral("Nr rachunku zleceniodawcy")), 2, 0);
    auto *rach2 = new QHBoxLayout;
    rach2->addWidget(txtRachLk);
    rach2->addWidget(txtRachBank);
    rach2->addWidget(txtRachunek);
    rach2->addStretch();
    gp->addLayout(rach2, 3, 0);
    gp->setRowStretch(4, 1);
    SSTab1->addTab(platnik, QStringLiteral("Zl&eceniodawca"));
}

// The kinds' own data: the title of an ordinary transfer.
void dokBAPBK::zbudujTytul()
{
    auto *t0 = new QWidget;
    auto *g0 = new QVBoxLayout(t0);
    txtTytul = new QPlainTextEdit(t0);
    txtTytul->setObjectName(QStringLiteral("txtTytul"));
    txtTytul->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves to the next field instead of being typed into the title.
    txtTytul->setTabChangesFocus(true);
    g0->addWidget(forms_common::etykieta(QStringLiteral("&Tytułem"), txtTytul));
    g0->addWidget(txtTytul);
    tabRodzaj->addTab(t0, QStringLiteral("Dane uzupełniające"));
}

// The kinds' own data: a tax office's transfer.
void dokBAPBK::zbudujPodatek()
{
    auto *t1 = new QWidget;
    auto *g1 = new QGridLayout(t1);
    txtNIP = pole(t1, "txtNIP", 14);
    cmbPodTypId = lista(t1, "cmbPodTypId", kListaPodTypId, true, QString());
    txtPodRok = pole(t1, "txtPodRok", 2);
    txtPodRok->setFixedWidth(40);
    cmbPodTyp = lista(t1, "cmbPodTyp", kListaPodTyp, true, QString());
    txtPodNum = pole(t1, "txtPodNum", 0);
    txtPodNum->setFixedWidth(60);
    cmbPodForm = new QComboBox(t1);
    cmbPodForm->setObjectName(QStringLiteral("cmbPodForm"));
    // The listed form symbols are suggestions: another one of up to 6 characters can be typed,
    // which is why draft() reads the current text and not an index.
    cmbPodForm->setEditable(true);
    cmbPodForm->addItems(kPodFormy);
    cmbPodForm->lineEdit()->setMaxLength(6);
    // Adding items to an empty combo selects the first, so the selection is taken off; otherwise
    // each new transfer would start with a form symbol nobody chose. cmbZUSMiesiac needs the same.
    cmbPodForm->setCurrentIndex(-1);
    txtPodDecyzja = pole(t1, "txtPodDecyzja", 50);
    g1->addWidget(new QLabel(QStringLiteral("NIP")), 0, 0);
    g1->addWidget(txtNIP, 1, 0);
    g1->addWidget(new QLabel(QStringLiteral("Typ identyfikatora")), 0, 1);
    g1->addWidget(cmbPodTypId, 1, 1);
    g1->addWidget(new QLabel(QStringLiteral("Rok     Typ okresu      Nr okresu")), 2, 0);
    auto *okres = new QHBoxLayout;
    okres->addWidget(txtPodRok);
    okres->addWidget(cmbPodTyp);
    okres->addWidget(txtPodNum);
    okres->addStretch();
    g1->addLayout(okres, 3, 0);
    g1->addWidget(new QLabel(QStringLiteral("Symbol formularza")), 2, 1);
    g1->addWidget(cmbPodForm, 3, 1);
    g1->addWidget(new QLabel(QStringLiteral("Identyfikacja zobowiązania (rodzaj dokumentu...)")), 4, 0, 1, 2);
    g1->addWidget(txtPodDecyzja, 5, 0, 1, 2);
    g1->setColumnStretch(0, 1);
    g1->setColumnStretch(1, 1);
    tabRodzaj->addTab(t1, QStringLiteral("Dane uzupełniające"));
}

// The kinds' own data: a social insurance transfer.
void dokBAPBK::zbudujZus()
{
    auto *t2 = new QWidget;
    auto *g2 = new QGridLayout(t2);
    txtZUSNIP = pole(t2, "txtZUSNIP", 10);
    cmbZUSTypId = lista(t2, "cmbZUSTypId", kListaZusTypId, true, QStringLiteral("(brak)"));
    txtZUSIdent = pole(t2, "txtZUSIdent", 14);
    cmbZUSTypWp = lista(t2, "cmbZUSTypWp", kListaZusTypWp, true, QString());
    txtZUSRok = new WolUpDown(t2);
    txtZUSRok->setObjectName(QStringLiteral("txtZUSRok"));
    txtZUSRok->setRange(kZusRokOd, kZusRokDo);
    txtZUSRok->setMaxDigits(4);
    // A number box cannot be left empty, so the lower bound serves as the starting year.
    // NowyDokument puts it back, and so does the loading of a transfer whose year is not a number.
    txtZUSRok->setValue(kZusRokOd);
    cmbZUSMiesiac = new QComboBox(t2);
    cmbZUSMiesiac->setObjectName(QStringLiteral("cmbZUSMiesiac"));
    // Months are two-digit texts, "01" to "12", because WpiszPolaBAPBK matches the stored month by
    // text and draft() reads it back the same way.
    for (int m = 1; m <= 12; ++m)
        cmbZUSMiesiac->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    cmbZUSMiesiac->setCurrentIndex(-1);
    txtZUSNumDek = pole(t2, "txtZUSNumDek", 2);
    txtZUSNumDek->setFixedWidth(40);
    g2->addWidget(new QLabel(QStringLiteral("NIP")), 0, 0);
    g2->addWidget(txtZUSNIP, 1, 0);
    g2->addWidget(new QLabel(QStringLiteral("Typ ident. uzupełniającego")), 0, 1);
    g2->addWidget(cmbZUSTypId, 1, 1);
    g2->addWidget(new QLabel(QStringLiteral("Identyfikator uzupełniający")), 0, 2);
    g2->addWidget(txtZUSIdent, 1, 2);
    g2->addWidget(new QLabel(QStringLiteral("Typ wpłaty")), 2, 0);
    g2->addWidget(cmbZUSTypWp, 3, 0);
    auto *dekl = new QHBoxLayout;
    auto *rokBox = new QVBoxLayout;
    rokBox->addWidget(new QLabel(QStringLiteral("Rok")));
    rokBox->addWidget(txtZUSRok);
    auto *miesBox = new QVBoxLayout;
    miesBox->addWidget(new QLabel(QStringLiteral("Miesiąc")));
    miesBox->addWidget(cmbZUSMiesiac);
    auto *numBox = new QVBoxLayout;
    numBox->addWidget(new QLabel(QStringLiteral("Nr dekl.")));
    numBox->addWidget(txtZUSNumDek);
    dekl->addLayout(rokBox);
    dekl->addLayout(miesBox);
    dekl->addLayout(numBox);
    dekl->addStretch();
    g2->addLayout(dekl, 2, 1, 2, 2);
    g2->setRowStretch(4, 1);
    tabRodzaj->addTab(t2, QStringLiteral("Dane uzupełniające"));
}

// The source document.
void dokBAPBK::zbudujRozlicz(QVBoxLayout *glowny)
{
    fraRozlicz = new QGroupBox(QStringLiteral("Utwórz na podstawie dokumentu"), this);
    fraRozlicz->setObjectName(QStringLiteral("fraRozlicz"));
    auto *gr = new QGridLayout(fraRozlicz);
    // These three start empty. zrodloRodzajeUstaw fills the kinds, cmbZRodzaj_Click the registers
    // and rejestrDokumentowWczytaj the documents. Only the kind offers "(brak)", and choosing it
    // empties the other two.
    cmbZRodzaj = lista(fraRozlicz, "cmbZRodzaj", QString(), true, QStringLiteral("(brak)"));
    cmbZRejestr = lista(fraRozlicz, "cmbZRejestr", QString(), false, QString());
    cmbZNumer = lista(fraRozlicz, "cmbZNumer", QString(), false, QString());
    gr->addWidget(forms_common::etykieta(QStringLiteral(" &Rodzaj"), cmbZRodzaj), 0, 0);
    gr->addWidget(new QLabel(QStringLiteral("Rejestr")), 0, 1);
    gr->addWidget(new QLabel(QStringLiteral("Numer, do zapłaty, [kontrahent]")), 0, 2);
    gr->addWidget(cmbZRodzaj, 1, 0);
    gr->addWidget(cmbZRejestr, 1, 1);
    gr->addWidget(cmbZNumer, 1, 2);
    cmbZRodzaj->setMinimumContentsLength(9);
    cmbZRejestr->setMinimumContentsLength(16);
    gr->setColumnStretch(2, 1);
    glowny->addWidget(fraRozlicz);
}

// The buttons.
void dokBAPBK::zbudujPrzyciski(QVBoxLayout *glowny)
{
    auto *przyciski = new QHBoxLayout;
    cmdWczytaj = new QPushButton(QStringLiteral("&Wczytaj"), this);
    cmdWczytaj->setObjectName(QStringLiteral("cmdWczytaj"));
    cbDrukuj = new QCheckBox(QStringLiteral("Druku&j"), this);
    cbDrukuj->setObjectName(QStringLiteral("cbDrukuj"));
    cmdZapisz = new QPushButton(QStringLiteral("&Zapisz"), this);
    cmdZapisz->setObjectName(QStringLiteral("cmdZapisz"));
    cmdZamknij = new QPushButton(QStringLiteral("Z&amknij"), this);
    cmdZamknij->setObjectName(QStringLiteral("cmdZamknij"));
    // In a dialog an auto-default button takes the Enter pressed in a field; with this off, Enter
    // does not save, close or open the picker by accident.
    cmdZapisz->setAutoDefault(false);
    cmdZamknij->setAutoDefault(false);
    cmdWczytaj->setAutoDefault(false);
    przyciski->addWidget(cmdWczytaj);
    przyciski->addStretch();
    przyciski->addWidget(cbDrukuj);
    przyciski->addWidget(cmdZapisz);
    przyciski->addWidget(cmdZamknij);
    glowny->addLayout(przyciski);
}

void dokBAPBK::blad(const QString &procedura)
{
    // Called from catch blocks only. The report is headed by the window's present title, which
    // tells a new transfer from a correction or a view.
    core::ErrorReport(windowTitle() + QLatin1Char(':') + procedura);
}

// ---- set-up ---------------------------------------------------------------

void dokBAPBK::Podglad(bool wlacz)
{
    // Switching the view off gives each widget the state it had before, not simply enabled. A
    // number box already disabled by the register's settings is noted as disabled and stays so
    // afterwards. With nothing noted, this does nothing.
    if (!wlacz) {
        for (const auto &[w, zablokowany] : std::as_const(m_podglad))
            if (w)
                w->setEnabled(!zablokowany);
        m_podglad.clear();
        return;
    }
    // A second call while the view is on must stop after the title: noting the states again would
    // record everything as disabled, and the form could not be released later.
    setWindowTitle(kTytulPodglad);
    if (!m_podglad.isEmpty())
        return;
    // The pages are disabled as wholes and the tab bars are not, so a viewer can still turn from
    // payee to payer.
    QList<QWidget *> pola{txtNumer, txtData, cmbRodzaj, txtKwota, txtDataprz, fraRozlicz, cmdWczytaj, cbDrukuj};
    for (QTabWidget *zakladki : {SSTab1, tabRodzaj})
        for (int i = 0; i < zakladki->count(); ++i)
            pola << zakladki->widget(i);
    for (QWidget *w : std::as_const(pola)) {
        m_podglad.append({w, w->testAttribute(Qt::WA_Disabled)});
        w->setEnabled(false);
    }
}

qint32 dokBAPBK::RejestrBiezacy() const
{
    // Read at each call, since the current register can change while the editor holds a transfer.
    // Rejestr() and m_rejestrUstawienia describe the transfer held, and may therefore differ from
    // it.
    return core::RejestrPbkId;
}

void dokBAPBK::UstawRejestr(bool zachowaj)
{
    // The register's number and its settings are taken together. Numbering uses the first and the
    // payer the second, so changing one alone would mix two registers.
    RejestrUstaw(RejestrBiezacy());
    m_rejestrUstawienia = RejestrPbkBiezacy();
    if (!zachowaj) {
        Podglad(false);
        setWindowTitle(kTytulNowy);
        // The start kind comes last, after UstawNumer has emptied the source combos, because its
        // reaction sets up the page and the payee of the finished form.
        UstawZleceniodawce();
        UstawNumer();
        UstawRodzajStartowy();
        return;
    }
    // What was typed stays (shown or put aside, the editor may hold it
    // unseen): the payer and the number follow the register, while the
    // kind, the payee and the source document, which the register's start
    // kind and source list would replace, are the user's.
    setWindowTitle(kTytulNowy);
    setTag(forms_common::kTrybNowy);
    UstawZleceniodawce();
    // Without automatic numbering the box is emptied, since a number typed for the former register
    // says nothing in this one. Unlike UstawNumer, this leaves the source combos alone.
    txtNumer->setText(m_rejestrUstawienia.numAuto ? numerNastepny(txtData->date()) : QString());
    ControlEnable(txtNumer, m_rejestrUstawienia.numEdycja);
}

void dokBAPBK::Wczytaj(const QString &numer)
{
    try {
        // Number and register together name the transfer; the same number may occur in another
        // register.
        platform::db::RecordSet rs = db()->snapshot(
            QStringLiteral("SELECT * FROM bapbk WHERE Indrpb = ? AND Numer = ?"), {Rejestr(), numer});
        if (rs.isEmpty()) {
            // The form is reset before the message, so the editor does not stand behind it with
            // the previous transfer.
            NowyDokument();
            rozmowa().komunikat(core::MessageBox::Warning, kKartotekaPrzelewow,
                                QStringLiteral("Przelewu nr ") + numer
                                    + QStringLiteral(" nie ma już w rejestrze: mógł go usunąć inny użytkownik."));
            return;
        }
        // PoprawBAPBK reports its own errors; the handler below serves the reading of the row and
        // anything that escapes from there.
        PoprawBAPBK(rs);
    } catch (...) {
        blad(QStringLiteral("PoprawBAPBK"));
        NowyDokument();
    }
}

void dokBAPBK::UstawZleceniodawce()
{
    // The payer of the register the transfer belongs to.
    const RejestrPrzelewow &r = m_rejestrUstawienia;
    // Name and address come straight from the settings held in memory, so they appear even when
    // the account cannot be read.
    txtNazwa->setText(r.zleNazwa);
    txtAdres->setText(r.zleAdres);
    RachunekZleceniodawcyOdczytaj(db(), r);
}

// Fills only the payer's account; the name and address in the answer are not used. Zapisz calls it
// too, to show and save the account as it stands at that moment. A missing database or an error
// leaves the three boxes empty.
void dokBAPBK::RachunekZleceniodawcyOdczytaj(platform::db::Database *baza, const RejestrPrzelewow &r)
{
    // The account is cleared first, so a register without a valid own
    // account never leaves another register's account behind.
    txtRachLk->clear();
    txtRachBank->clear();
    txtRachunek->clear();
    if (!baza)
        return;
    try {
        const Zleceniodawca z = ZleceniodawcaRejestru(*baza, r.rachunek, r.zleNazwa, r.zleAdres);
        txtRachLk->setText(z.rachunek.lk);
        txtRachBank->setText(z.rachunek.bank);
        txtRachunek->setText(z.rachunek.rachunek);
    } catch (...) {
        // The account stays empty: the save refuses a transfer without one.
        core::ErrorLog(QStringLiteral("dokBAPBK:UstawZleceniodawce"));
    }
}

// Asks the numbering for the next number in table bapbk, for the register of the transfer held and
// the given day. Without a database or with an invalid date the result is empty. RejestrUstaw must
// have run first when the register changes.
QString dokBAPBK::numerNastepny(const QDate &dzien)
{
    platform::db::Database *baza = db();
    if (!baza || !dzien.isValid())
        return {};
    return registers::NumerNastepny(*baza, QStringLiteral("bapbk"), QStringLiteral("swrpb"), QStringLiteral("data"),
                                    Rejestr(), dzien);
}

void dokBAPBK::UstawNumer()
{
    // An automatic number is proposed for the date on the form. Whether the user may change it is
    // a separate setting, so a proposed number can be editable or locked.
    txtNumer->setText(m_rejestrUstawienia.numAuto ? numerNastepny(txtData->date()) : QString());
    ControlEnable(txtNumer, m_rejestrUstawienia.numEdycja);
    zrodloRodzajeUstaw();
}

void dokBAPBK::zrodloRodzajeUstaw()
{
    // Blocked because the reaction of this combo would empty the title, the amount and a free
    // payee. The two combos that depend on it are therefore cleared by hand below.
    cmbZRodzaj->setBlockClick(true);
    cmbZRodzaj->clear();
    for (const auto &[wartosc, opis] : ZrodloRodzajeBiezace())
        cmbZRodzaj->addEntry(opis, wartosc);
    cmbZRodzaj->setValue(QVariant());
    cmbZRodzaj->setBlockClick(false);
    cmbZRejestr->clear();
    cmbZNumer->clear();
}

void dokBAPBK::UstawRodzajStartowy()
{
    platform::db::Database *baza = db();
    if (!baza)
        return;
    try {
        const QString start =
            baza->scalar(QStringLiteral("SELECT StartRodz FROM swrpb WHERE Indrpb = ?"), {Rejestr()})
                .toString();
        // A register without a start kind opens standard transfers.
        const QString rodzaj = start.isEmpty() ? kStandard : start;
        // Setting a combo to the value it already has cannot be counted on to raise its click, so
        // the reaction is called directly in that case. Either way the page, the payee and the
        // account combo are set up for the kind.
        if (cmbRodzaj->value().toString() == rodzaj)
            cmbRodzaj_Click();
        else
            cmbRodzaj->setValue(rodzaj);
    } catch (...) {
        core::ErrorLog(QStringLiteral("dokBAPBK:StartRodz"));
    }
}

void dokBAPBK::NowyDokument()
{
    // Comes first: leaving the view gives the widgets their noted states back, and done later it
    // would undo the enabling and locking that follows.
    Podglad(false);
    setWindowTitle(kTytulNowy);
    setTag(forms_common::kTrybNowy);
    // With m_wersja below, this cuts the tie to the transfer corrected before; draft() passes both
    // on, so a leftover would name the wrong row in the next save.
    m_numerPoprawiany.clear();
    // A new transfer of the current register.
    RejestrUstaw(RejestrBiezacy());
    m_rejestrUstawienia = RejestrPbkBiezacy();
    m_wersja = {};
    m_indkon = 0;
    m_indbio = 0;
    // Kept across FormClear, so that several transfers of the same day can be entered one after
    // another.
    const QDate dzien = txtData->date();
    // FormClear empties the combos one by one, and their reactions would run on a half-cleared
    // form, query lists and write the payee again.
    cmbRodzaj->setBlockClick(true);
    cmbZRodzaj->setBlockClick(true);
    cmbZUSKonto->setBlockClick(true);
    forms_common::FormClear(this);
    cmbRodzaj->setBlockClick(false);
    cmbZRodzaj->setBlockClick(false);
    cmbZUSKonto->setBlockClick(false);
    txtZUSRok->setValue(kZusRokOd);
    txtData->setDate(dzien);
    // Releases a payee fixed by the last transfer before the kind's reaction runs. The register
    // must already be set here too, as the number below is drawn for it.
    odbiorcaZablokuj(false);
    UstawZleceniodawce();
    txtNumer->setText(m_rejestrUstawienia.numAuto ? numerNastepny(dzien) : QString());
    zrodloRodzajeUstaw();
    UstawRodzajStartowy();
    // Done after all the writing above, as each of those steps changes fields; what the user types
    // from here on is what counts as a change.
    forms_common::FormDataChangedSet(this, false);
    // A new transfer starts at its first field, wherever the last one left
    // the keys.
    forms_common::FokusNastepny(this);
}

// ---- the kind ---------------------------------------------------------------

void dokBAPBK::cmbRodzaj_Click()
{
    const QString rodzaj = cmbRodzaj->value().toString();
    // Tax transfers show page 1, social insurance page 2, and any other kind, an empty one
    // included, page 0 with the title. Only the chosen page keeps its tab.
    const int karta = rodzaj == kPodatek ? 1 : rodzaj == kZus ? 2 : 0;
    for (int i = 0; i < 3; ++i)
        tabRodzaj->setTabVisible(i, i == karta);
    tabRodzaj->setCurrentIndex(karta);
    QString nip;
    try {
        // The company's own tax number is read only for the two kinds that show it. If reading
        // fails the error is reported and nip stays empty, while the page and payee are still set
        // up.
        if (platform::db::Database *baza = db(); baza && (rodzaj == kPodatek || rodzaj == kZus))
            nip = OdczytNIP(*baza);
    } catch (...) {
        blad(QStringLiteral("OdczytNIP"));
    }
    if (rodzaj == kZus) {
        // This box takes 10 characters against the 14 of txtNIP, so the number goes through
        // NipBezKresek first; the tax page gets it as read.
        txtZUSNIP->setText(NipBezKresek(nip));
        // Unlocks everything first, also a payee fixed by an earlier choice, then closes name,
        // address and the picker button. The account boxes stay open, as the account may be one
        // not in cmbZUSKonto.
        odbiorcaZablokuj(false);
        for (QWidget *w : {static_cast<QWidget *>(txtKonNazwa), static_cast<QWidget *>(txtKonAdres),
                           static_cast<QWidget *>(cmdWpiszKon)})
            ControlEnable(w, false);
        txtKonRachunek->setFixedWidth(kSzerokoscRachunkuZus);
        cmbZUSKonto->setVisible(true);
        // Emptied without its reaction; the account boxes it would fill are cleared directly
        // below.
        cmbZUSKonto->setBlockClick(true);
        cmbZUSKonto->setValue(QVariant());
        cmbZUSKonto->setBlockClick(false);
        txtKonRachLk->clear();
        txtKonRachBank->clear();
        txtKonRachunek->clear();
        txtKonNazwa->setText(kZusNazwa);
        txtKonAdres->setText(kZusAdres);
        // The payee is now the fixed institution, so a contractor or person chosen before must not
        // be saved with it.
        m_indkon = 0;
        m_indbio = 0;
        return;
    }
    if (rodzaj == kPodatek)
        txtNIP->setText(nip);
    else
        txtNIP->clear();
    // For the other kinds the payee starts free and empty. Whoever sets a kind and a payee
    // together must therefore set the kind first, as WpiszPolaBAPBK does.
    odbiorcaZablokuj(false);
    txtKonRachunek->setFixedWidth(kSzerokoscRachunku);
    cmbZUSKonto->setVisible(false);
    odbiorcaWyczysc();
}

void dokBAPBK::cmbZUSKonto_Click()
{
    txtKonRachLk->clear();
    const QString konto = cmbZUSKonto->value().toString();
    // Stays empty for the "(brak)" choice, an unknown account, no database or a failed read. In
    // each case the three boxes end up cleared, so no account of the former choice remains.
    std::optional<Rachunek3> r;
    if (!konto.isEmpty()) {
        try {
            if (platform::db::Database *baza = db())
                r = ZusKontoRachunek(*baza, konto);
        } catch (...) {
            blad(QStringLiteral("cmbZUSKonto_Click"));
        }
    }
    txtKonRachLk->setText(r ? r->lk : QString());
    txtKonRachBank->setText(r ? r->bank : QString());
    txtKonRachunek->setText(r ? r->rachunek : QString());
}

// ---- the payee ---------------------------------------------------------------

bool dokBAPBK::odbiorcaStaly() const
{
    // The read-only state of the name box is the only record that the payee is fixed;
    // odbiorcaZablokuj keeps it. While it is set, the source combos leave the payee in place and
    // list that payee's documents.
    return txtKonNazwa->isReadOnly();
}

void dokBAPBK::odbiorcaUstaw(const Odbiorca &o)
{
    // Writes texts only: m_indkon and m_indbio belong to the caller, and setText does not raise
    // the signal that would clear them.
    txtKonNazwa->setText(o.nazwa);
    txtKonAdres->setText(o.adres);
    txtKonRachLk->setText(o.rachunek.lk);
    txtKonRachBank->setText(o.rachunek.bank);
    txtKonRachunek->setText(o.rachunek.rachunek);
}

void dokBAPBK::odbiorcaWyczysc()
{
    // The payee's identity goes with its texts.
    m_indkon = 0;
    m_indbio = 0;
    // An empty payee clears all five boxes. The lock is left as it is; releasing it is up to
    // odbiorcaZablokuj.
    odbiorcaUstaw({});
}

void dokBAPBK::odbiorcaZablokuj(bool staly)
{
    // Call this after the payee's texts are in the boxes, since the locked case looks at the
    // account to decide what stays open. With false it opens all six widgets again.
    for (QWidget *w : {static_cast<QWidget *>(txtKonNazwa), static_cast<QWidget *>(txtKonAdres),
                       static_cast<QWidget *>(txtKonRachLk), static_cast<QWidget *>(txtKonRachBank),
                       static_cast<QWidget *>(txtKonRachunek), static_cast<QWidget *>(cmdWpiszKon)})
        ControlEnable(w, !staly);
    if (staly) {
        // The name stays reachable (Delete or Backspace releases the payee)
        // but cannot be typed over.
        txtKonNazwa->setEnabled(true);
        txtKonNazwa->setFocusPolicy(Qt::StrongFocus);
        // The picker button stays usable, so a fixed payee can be exchanged for another without
        // releasing it first.
        ControlEnable(cmdWpiszKon, true);
        // A payee whose record has no account gets it typed here: the
        // transfer cannot be saved without one.
        if (txtKonRachLk->text().trimmed().isEmpty() && txtKonRachBank->text().trimmed().isEmpty()
            && txtKonRachunek->text().trimmed().isEmpty()) {
            for (QWidget *w : {static_cast<QWidget *>(txtKonRachLk), static_cast<QWidget *>(txtKonRachBank),
                               static_cast<QWidget *>(txtKonRachunek)})
                ControlEnable(w, true);
        }
    }
    // Set after the ControlEnable calls, so it has the last word on the flag odbiorcaStaly()
    // reads.
    txtKonNazwa->setReadOnly(staly);
}

void dokBAPBK::poWyborzeOdbiorcy()
{
    // Without the source-document frame a chosen payee stays free.
    if (!fraRozlicz->isVisibleTo(this))
        return;
    // Locked before the lists are renewed: the reactions called below empty a free payee and would
    // wipe the one just chosen.
    odbiorcaZablokuj(true);
    // The chosen kind and register stay; their documents are listed again
    // for the payee. Amount and title typed while no document was chosen
    // are the user's own and stay; a chosen document's go with it.
    if (cmbZNumer->value().isNull()) {
        // Renews only the list of documents. cmbZRejestr_Click would do that too, but would also
        // clear the title and amount.
        if (!cmbZRejestr->value().isNull())
            rejestrDokumentowWczytaj();
        return;
    }
    // The reaction of the lowest combo that has a value is enough, as it renews all below it. Both
    // drop the title and amount taken from the former document.
    if (!cmbZRejestr->value().isNull())
        cmbZRejestr_Click();
    else
        cmbZRodzaj_Click();
}

void dokBAPBK::WpiszSWKON(RecordSet &rst)
{
    core::Klepsydra klepsydra;
    try {
        // The identifier is set before poWyborzeOdbiorcy, because the list of documents is asked
        // for with it.
        m_indkon = qint32(rst.integer(QStringLiteral("Indkon")));
        odbiorcaUstaw(OdbiorcaKontrahent(rst));
        poWyborzeOdbiorcy();
        forms_common::FokusNastepny(cmdWpiszKon);
    } catch (...) {
        // The hourglass goes before the error message, which waits for the user.
        klepsydra.zwolnij();
        blad(QStringLiteral("WpiszSWKON"));
    }
}

void dokBAPBK::WpiszSWBIO(RecordSet &rst)
{
    core::Klepsydra klepsydra;
    try {
        // The same steps as for a contractor, with the person's identifier and the texts taken
        // from the person's row.
        m_indbio = qint32(rst.integer(QStringLiteral("Indbio")));
        odbiorcaUstaw(OdbiorcaPracownik(rst));
        poWyborzeOdbiorcy();
        forms_common::FokusNastepny(cmdWpiszKon);
    } catch (...) {
        klepsydra.zwolnij();
        blad(QStringLiteral("WpiszSWBIO"));
    }
}

void dokBAPBK::cmdWpiszKon_Click()
{
    // With contracts as the source the payee is a person, so the picker of persons opens; every
    // other source, "(brak)" included, gets the contractors. The present identifier is passed
    // along, 0 when there is none.
    if (cmbZRodzaj->value().toString() == kZrodloUmowy)
        dictionaries::dajSWBIO::Otworz(this, m_indbio);
    else
        dictionaries::dajSWKON::Pokaz(this, 0, m_indkon);
}

bool dokBAPBK::eventFilter(QObject *watched, QEvent *event)
{
    // Acts only while the name box is read-only; in a free box the two keys edit the text as
    // usual.
    if (watched == txtKonNazwa && event->type() == QEvent::KeyPress && txtKonNazwa->isReadOnly()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            // Releases the fixed payee and the source document.
            m_indkon = 0;
            m_indbio = 0;
            odbiorcaWyczysc();
            // Unlocked before the source kind is reset, so that its reaction treats the payee as
            // free.
            odbiorcaZablokuj(false);
            // An already empty source kind would raise no click when set to null, yet the
            // documents and the amount still have to be cleared, so the reaction is called
            // directly.
            if (cmbZRodzaj->value().isNull())
                cmbZRodzaj_Click();
            else
                cmbZRodzaj->setValue(QVariant());
        }
    } else if (watched == txtData && event->type() == QEvent::FocusOut) {
        txtData_LostFocus();
    }
    // The event is not consumed here: the base class sees it, and decides on it, in every case.
    return DokOkno::eventFilter(watched, event);
}

void dokBAPBK::Ukryte()
{
    // When the editor hides, the keys return to the list it belongs to, but only if that list
    // still exists and is on the screen.
    if (QWidget *lista = KarParent.data(); lista && lista->isVisible()) {
        lista->activateWindow();
        lista->setFocus();
    }
}

void dokBAPBK::txtData_LostFocus()
{
    // A correction keeps its number and dates, whatever happens to the record date.
    if (poprawa())
        return;
    if (m_rejestrUstawienia.numAuto)
        txtNumer->setText(numerNastepny(txtData->date()));
    // Filled only while empty: the first valid record date is copied, and later changes of it do
    // not move a transfer date already there.
    if (txtDataprz->text().isEmpty() && txtData->date().isValid())
        txtDataprz->setDate(txtData->date());
}

// ---- the source document ---------------------------------------------------

void dokBAPBK::cmbZRodzaj_Click()
{
    // Top of the cascade: what hangs on the former kind goes first, then its registers are listed
    // with none chosen. With "(brak)" the kind is empty, no query is run and the register list
    // stays empty.
    const QString rodzaj = cmbZRodzaj->value().toString();
    cmbZNumer->clear();
    txtTytul->clear();
    // A payee the user fixed stays and narrows the documents; a free one came from the former
    // document or was typed for it, and goes.
    if (!odbiorcaStaly()) {
        m_indkon = 0;
        m_indbio = 0;
        odbiorcaWyczysc();
    }
    txtKwota->setValue(QVariant());
    // Blocked while it is refilled, then its reaction is called once by hand at the end. The
    // cascade thus runs a single time, also after a failed query.
    cmbZRejestr->setBlockClick(true);
    cmbZRejestr->setDatabase(db());
    cmbZRejestr->setSource(cash::RozliczenieRejestrySql(rodzaj));
    cmbZRejestr->clear();
    try {
        if (!rodzaj.isEmpty())
            cmbZRejestr->requery();
        cmbZRejestr->setValue(QVariant());
    } catch (...) {
        blad(QStringLiteral("cmbZRodzaj_Click"));
    }
    cmbZRejestr->setBlockClick(false);
    cmbZRejestr_Click();
}

void dokBAPBK::cmbZRejestr_Click()
{
    // Cleared here as well as in the kind's reaction, because the user can change the register
    // alone.
    txtTytul->clear();
    if (!odbiorcaStaly()) {
        m_indkon = 0;
        m_indbio = 0;
        odbiorcaWyczysc();
    }
    txtKwota->setValue(QVariant());
    rejestrDokumentowWczytaj();
}

// Lists the documents of the chosen register and leaves amount, title and payee untouched. That is
// why it stands apart from cmbZRejestr_Click: a correction being loaded and a newly chosen payee
// need the list without losing what is on the form. No register or no database gives an empty
// list.
void dokBAPBK::rejestrDokumentowWczytaj()
{
    cmbZNumer->setBlockClick(true);
    cmbZNumer->clear();
    const QVariant rejestr = cmbZRejestr->value();
    platform::db::Database *baza = db();
    if (!rejestr.isNull() && baza) {
        try {
            // The payee's identifiers and the correction flag take part in the query, so they must
            // be up to date before the call.
            for (const ZrodloWpis &w : ZrodloDokumenty(*baza, cmbZRodzaj->value().toString(), rejestr.toLongLong(),
                                                       poprawa(), m_indkon, m_indbio))
                cmbZNumer->addEntry(w.tekst, w.numer);
        } catch (...) {
            blad(QStringLiteral("cmbZRejestr_Click"));
        }
    }
    // Nothing is chosen after a refill, also when the query failed part of the way. The click is
    // unblocked here, so a caller that goes on to set the number quietly has to block it again.
    cmbZNumer->setValue(QVariant());
    cmbZNumer->setBlockClick(false);
}

void dokBAPBK::cmbZNumer_Click()
{
    const QVariant numer = cmbZNumer->value();
    // An empty choice takes back the amount only; the title and payee stay on the form.
    if (numer.isNull()) {
        txtKwota->setValue(QVariant());
        return;
    }
    const QString rodzaj = cmbZRodzaj->value().toString();
    platform::db::Database *baza = db();
    if (!baza)
        return;
    try {
        const std::optional<ZrodloDokument> d =
            ZrodloDokumentOdczyt(*baza, rodzaj, cmbZRejestr->value().toLongLong(), numer.toString());
        // The document may have gone since the list was read; the form is then left as it is.
        if (!d)
            return;
        txtKwota->setMoney(d->kwota);
        // The document brings its own payee: the identifiers are stored and the texts written with
        // setText, which does not clear them.
        m_indkon = d->indkon;
        m_indbio = d->indbio;
        txtKonNazwa->setText(d->nazwa);
        txtKonAdres->setText(d->adres);
        if (d->rachunek) {
            txtKonRachLk->setText(d->rachunek->lk);
            txtKonRachBank->setText(d->rachunek->bank);
            txtKonRachunek->setText(d->rachunek->rachunek);
        }
        txtTytul->setPlainText(d->tytul);
        // Chosen by the user or by the settlements' hand-over: a change to
        // save, never dropped without a question.
        txtKwota->setDataChanged(true);
    } catch (...) {
        blad(QStringLiteral("cmbZNumer_Click"));
    }
}

// ---- loading ------------------------------------------------------------------

void dokBAPBK::WpiszPolaBAPBK(RecordSet &rs)
{
    platform::db::Database *baza = db();
    if (!baza)
        return;
    Przelew p;
    PrzelewPola(*baza, rs, p);
    // The kind goes first, because its reaction shows the page and resets the payee and tax
    // numbers; all that is written below would otherwise be lost.
    cmbRodzaj->setValue(p.rodzaj);
    // If the combo did not take the stored kind, the reaction is run for the value it does show,
    // so the page and payee boxes agree with it.
    if (cmbRodzaj->value().toString() != p.rodzaj)
        cmbRodzaj_Click();
    txtDataprz->setDate(p.dataPbk);
    // An identifier of 0 or less counts as no contractor.
    m_indkon = p.indkon > 0 ? p.indkon : 0;
    m_indbio = 0;
    txtKonNazwa->setText(p.konNazwa);
    txtKonAdres->setText(p.konAdres);
    txtKonRachLk->setText(p.konRachunek.lk);
    txtKonRachBank->setText(p.konRachunek.bank);
    txtKonRachunek->setText(p.konRachunek.rachunek);
    if (p.rodzaj == kPodatek) {
        txtNIP->setText(p.nip);
        // These combos hold their empty choice as null, so an empty text from the row is turned
        // into a null value first; the others below are treated alike.
        cmbPodTypId->setValue(p.podTypId.isEmpty() ? QVariant() : QVariant(p.podTypId));
        txtPodRok->setText(p.podRok);
        cmbPodTyp->setValue(p.podTyp.isEmpty() ? QVariant() : QVariant(p.podTyp));
        txtPodNum->setText(p.podNum);
        cmbPodForm->setCurrentText(p.podForm);
        txtPodDecyzja->setText(p.podDecyzja);
    } else if (p.rodzaj == kZus) {
        // Replaces the company's number put there by the kind's reaction with the one stored in
        // the transfer.
        txtZUSNIP->setText(p.zusNip);
        cmbZUSTypId->setValue(p.zusTypId.isEmpty() ? QVariant() : QVariant(p.zusTypId));
        txtZUSIdent->setText(p.zusIdent);
        cmbZUSTypWp->setValue(p.zusTypWp.isEmpty() ? QVariant() : QVariant(p.zusTypWp));
        bool ok = false;
        const int rok = p.zusRok.toInt(&ok);
        // A stored "2021" gives 2021; an empty or unreadable year gives the lower bound, as on a
        // new form.
        txtZUSRok->setValue(ok ? rok : kZusRokOd);
        cmbZUSMiesiac->setCurrentText(p.zusMies);
        // The combo is not editable, so setCurrentText changes nothing when no entry matches and
        // the former month would stay. A stored "03" is found; a "3" is not, and leaves the month
        // empty.
        if (cmbZUSMiesiac->currentText() != p.zusMies)
            cmbZUSMiesiac->setCurrentIndex(-1);
        txtZUSNumDek->setText(p.zusNumDek);
        // A recognised account is shown by its kind (and written as the
        // kind's current account); any other stays as loaded.
        if (!p.zusKonto.isEmpty())
            cmbZUSKonto->setValue(p.zusKonto);
    } else {
        txtTytul->setPlainText(p.tytul);
    }
    txtKwota->setMoney(p.kwota);
}

void dokBAPBK::PoprawBAPBK(RecordSet &rstDok)
{
    try {
        // Starts from a clean new transfer, so nothing of the last one shows through; the mode,
        // register, number and date it sets are replaced below.
        NowyDokument();
        setWindowTitle(kTytulPoprawa);
        // The mode is set before the source documents are listed, as that query is told whether a
        // correction is open.
        setTag(forms_common::kTrybPopraw);
        BazaOdczytuUstaw();
        const QString numer = rstDok.text(QStringLiteral("Numer"));
        const qint32 rejestr = qint32(rstDok.integer(QStringLiteral("Indrpb")));
        // The correction belongs to the register it was read from, the
        // current one (Popraw opens only those; NowyDokument took its
        // settings).
        RejestrUstaw(rejestr);
        m_numerPoprawiany = numer;
        // The version of the row is noted at loading; draft() passes it to the save with the
        // number noted above.
        m_wersja = core::WersjaWiersza::Odczytaj(*db(), QStringLiteral("bapbk"),
                                                 QStringLiteral("Indrpb = ? AND Numer = ?"), {rejestr, numer});
        // The source document comes back without its reaction, so the stored
        // amount, payee and title stay.
        for (WolCombo *c : {cmbZRodzaj, cmbZRejestr, cmbZNumer})
            c->setBlockClick(true);
        cmbZRodzaj->setValue(rstDok.value(QStringLiteral("ZRodzaj")));
        cmbZRejestr->setDatabase(db());
        cmbZRejestr->setSource(cash::RozliczenieRejestrySql(cmbZRodzaj->value().toString()));
        if (!cmbZRodzaj->value().isNull())
            cmbZRejestr->requery();
        cmbZRejestr->setValue(rstDok.value(QStringLiteral("ZRejestr")));
        for (WolCombo *c : {cmbZRodzaj, cmbZRejestr, cmbZNumer})
            c->setBlockClick(false);
        // Asked with both payee identifiers still 0 from NowyDokument; WpiszPolaBAPBK sets the
        // payee only later.
        rejestrDokumentowWczytaj();
        // Blocked again, since the listing above ended by unblocking it. Otherwise setting the
        // number would read the document and overwrite the amount, payee and title.
        cmbZNumer->setBlockClick(true);
        const QVariant zNumer = rstDok.value(QStringLiteral("ZNumer"));
        cmbZNumer->setValue(zNumer);
        // A source document the list no longer offers (paid since, a
        // credit note) keeps its link shown, and saved.
        if (!zNumer.isNull() && !zNumer.toString().isEmpty() && cmbZNumer->value().isNull()
            && !cmbZRejestr->value().isNull()) {
            cmbZNumer->addEntry(zNumer.toString(), zNumer);
            cmbZNumer->setValue(zNumer);
        }
        cmbZNumer->setBlockClick(false);
        // The stored number and date take the place of those proposed for a new transfer.
        txtNumer->setText(numer);
        txtData->setValue(rstDok.value(QStringLiteral("Data")));
        UstawZleceniodawce();
        WpiszPolaBAPBK(rstDok);
        forms_common::FormDataChangedSet(this, false);
        // A user who may only view the register looks at the transfer.
        if (tylkoOdczyt())
            Podglad(true);
    } catch (...) {
        blad(QStringLiteral("PoprawBAPBK"));
        // A transfer loaded halfway must not stay in correction mode, where saving would write its
        // gaps over the stored row.
        NowyDokument();
    }
}

bool dokBAPBK::WpiszBAPBK(RecordSet &rstDok, const QString &)
{
    try {
        NowyDokument();
        UstawZleceniodawce();
    } catch (...) {
        core::ErrorLog(QStringLiteral("dokBAPBK:WpiszBAPBK"));
        // False tells the picker that the form could not be prepared: it shows its own message and
        // stays open.
        return false;
    }
    try {
        WpiszPolaBAPBK(rstDok);
    } catch (...) {
        blad(QStringLiteral("PoprawBAPBK"));
        // The error has been reported and the form emptied, so the answer is still true; with
        // false the picker would add a second message.
        NowyDokument();
        return true;
    }
    // A copy is unsaved work from the start, unlike a transfer opened for correction. It keeps the
    // new number and date, and takes over no source document.
    forms_common::FormDataChangedSet(this, true);
    return true;
}

void dokBAPBK::cmdWczytaj_Click()
{
    // The picker lists the current register and answers through WpiszBAPBK.
    dajBAPBK::Otworz(this, core::RejestrPbkId);
}

bool dokBAPBK::NowyZDokumentu(const QString &zRodzaj, const QVariant &zRejestr, const QString &zNumer)
{
    // Each setting runs its reaction, as a user's choice would: the kind
    // empties the payee, the source kind lists its registers, the register
    // its documents, the document fills amount, payee and title.
    if (cmbRodzaj->value().toString() == kStandard)
        cmbRodzaj_Click();
    else
        cmbRodzaj->setValue(kStandard);
    // Without the frame or a source kind the form stays an ordinary new transfer, and false tells
    // the caller that no document stands behind it.
    if (!fraRozlicz->isVisibleTo(this) || zRodzaj.isEmpty())
        return false;
    cmbZRodzaj->setValue(zRodzaj);
    // The value is read back after each setting, because a combo that does not offer the value
    // does not take it. The first level that fails ends the chain.
    if (cmbZRodzaj->value().toString() != zRodzaj)
        return false;
    cmbZRejestr->setValue(zRejestr);
    // Null is tested on its own: it converts to 0 and would pass for a register numbered 0.
    if (cmbZRejestr->value().isNull() || cmbZRejestr->value().toLongLong() != zRejestr.toLongLong())
        return false;
    cmbZNumer->setValue(zNumer);
    if (cmbZNumer->value().toString() != zNumer) {
        // Not among the documents offered (paid meanwhile, or not one a
        // transfer pays): no document, no amount.
        cmbZNumer->setValue(QVariant());
        txtKwota->setValue(QVariant());
        return false;
    }
    return true;
}

// ---- saving ---------------------------------------------------------------------

Przelew dokBAPBK::draft() const
{
    // Takes the form as it stands, without checks. The fields of all three pages go in, hidden
    // ones too, and p.rodzaj says which kind is meant.
    Przelew p;
    p.numerPoprawiany = m_numerPoprawiany;
    // For a new transfer 0, since there is no stored row it could belong to.
    p.rejestrPoprawiany = poprawa() ? Rejestr() : 0;
    p.wersja = m_wersja;
    p.numer = txtNumer->text();
    // Tells the save whether the user could type the number: a disabled box holds one proposed by
    // the program.
    p.numerTylkoDoOdczytu = !txtNumer->isEnabled();
    p.data = txtData->date();
    p.dataPbk = txtDataprz->date();
    p.rodzaj = cmbRodzaj->value().toString();
    p.kwota = txtKwota->money();
    p.indkon = m_indkon;
    p.indbio = m_indbio;
    p.konNazwa = txtKonNazwa->text();
    p.konAdres = txtKonAdres->text();
    p.konRachunek = {txtKonRachLk->text(), txtKonRachBank->text(), txtKonRachunek->text()};
    p.nazwa = txtNazwa->text();
    p.adres = txtAdres->text();
    p.rachunek = {txtRachLk->text(), txtRachBank->text(), txtRachunek->text()};
    p.tytul = txtTytul->toPlainText();
    p.nip = txtNIP->text();
    p.podTypId = cmbPodTypId->value().toString();
    p.podRok = txtPodRok->text();
    p.podTyp = cmbPodTyp->value().toString();
    p.podNum = txtPodNum->text();
    p.podForm = cmbPodForm->currentText();
    p.podDecyzja = txtPodDecyzja->text();
    p.zusNip = txtZUSNIP->text();
    p.zusTypId = cmbZUSTypId->value().toString();
    p.zusIdent = txtZUSIdent->text();
    p.zusTypWp = cmbZUSTypWp->value().toString();
    // Never empty: an untouched year goes in as the lower bound of the box.
    p.zusRok = QString::number(txtZUSRok->value());
    p.zusMies = cmbZUSMiesiac->currentText();
    p.zusNumDek = txtZUSNumDek->text();
    p.zusKonto = cmbZUSKonto->value().toString();
    p.zRodzaj = cmbZRodzaj->value().toString();
    p.zRejestr = cmbZRejestr->value();
    p.zNumer = cmbZNumer->value().toString();
    return p;
}

bool dokBAPBK::Zapisz()
{
    // A correction takes its database from BazaZapisu, a new transfer the one in use. Null ends
    // the save with the form left as it is.
    platform::db::Database *baza = poprawa() ? BazaZapisu(QStringLiteral("przelewu")) : db();
    if (!baza)
        return false;
    // The transfer date defaults to the record date whether or not the
    // focus ever left the record date.
    if (!poprawa() && txtDataprz->text().isEmpty() && txtData->date().isValid())
        txtDataprz->setDate(txtData->date());
    // When this answers false the save stops with the form still open, and the user has to look at
    // the transfer and save again.
    if (!NowyWBiezacymRejestrze(kRejestrZmieniony))
        return false;
    // Saved into the register of the transfer held (a correction's own,
    // current or not): with the current register's settings while it is
    // current, else with those it had when this editor took it up.
    const RejestrPrzelewow rejestr = Rejestr() == RejestrBiezacy() ? RejestrPbkBiezacy() : m_rejestrUstawienia;
    // The payer's account is the register's own account as it stands now:
    // one corrected since the editor opened is taken.
    RachunekZleceniodawcyOdczytaj(baza, rejestr);
    // Taken after the date and account above were filled in, because draft() reads nothing but the
    // form and members.
    Przelew p = draft();
    p.zapisUzgodniony = ZapisUzgodniony();
    ZapisPrzelewuWynik w;
    ZapiszPrzelew(*baza, p, rejestr, core::UzytkownikId, rozmowa(), w, windowTitle());
    if (!w.ok()) {
        using Pole = ZapisPrzelewuWynik::Pole;
        // The refused field is turned into a widget. For an identifier it is the whole page on
        // show, as the field differs from kind to kind. A refusal naming no field leaves the focus
        // where it is.
        QWidget *fokus = w.fokus == Pole::PoleNumer            ? static_cast<QWidget *>(txtNumer)
            : w.fokus == Pole::PoleData                        ? static_cast<QWidget *>(txtData)
            : w.fokus == Pole::PoleKwota                       ? static_cast<QWidget *>(txtKwota)
            : w.fokus == Pole::PoleRodzaj                      ? static_cast<QWidget *>(cmbRodzaj)
            : w.fokus == Pole::PoleRachunekOdbiorcy            ? static_cast<QWidget *>(txtKonRachunek)
            : w.fokus == Pole::PoleIdentyfikator               ? tabRodzaj->currentWidget()
                                                               : nullptr;
        // The keys go to the field the message names, its tab shown.
        if (fokus && fokus->isEnabled())
            forms_common::FokusPola(fokus);
        return false;
    }
    txtNumer->setText(w.numer);
    // An editor opened without a list looks for an open transfer list, so that the saved row
    // appears there too.
    if (!KarParent)
        KarParent = forms_common::FormFind(QStringLiteral("karBAPBK"));
    // The list shows the current register's transfers only.
    if (rejestr.id == core::RejestrPbkId)
        KarParentOdswiez(w.tryb, w.numer);
    // Kind, print values and the print box are read before NowyDokument clears the form they come
    // from.
    const QString rodzaj = cmbRodzaj->value().toString();
    const std::vector<QVariant> wydruk = WartosciWydruku({QVariant(w.numer), txtKwota->value()});
    const bool drukuj = cbDrukuj->isChecked();
    NowyDokument();
    // A kind for which WydrukRodzaj gives nothing has no form and is not printed, even with the
    // box ticked.
    if (drukuj && !WydrukRodzaj(rodzaj).isEmpty()) {
        // The transfer on its bank form; the print dialog belongs to the
        // main window, as the editor closes after the save.
        try {
            QWidget *glowne = core::OknoGlowneGet().okno();
            reports::ReportPrint(glowne ? glowne : parentWidget(), WydrukRodzaj(rodzaj), QString(),
                                 WydrukTytul(rodzaj), wydruk);
        } catch (...) {
            blad(QStringLiteral("Drukuj"));
        }
    }
    // The transfer is stored by now, so a failed print is reported above but does not turn the
    // result into a failed save.
    return true;
}

} // namespace transfers
