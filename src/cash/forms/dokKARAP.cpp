/*
 * Edits one cash report of a cash register: its number and date, the range of cash documents it
 * covers, a grid of those documents and the totals summed from the grid. A new report is set up by
 * UstawRejestr, which fetches the number, the opening balance and the documents waiting for a
 * report; a stored one is loaded by PoprawKARAP. Both fill the grid through OdczytDokumenty, which
 * ends in SumujWartosc. m_dokNumer is empty for a new report and holds the stored number for a
 * correction. Zapisz hands the draft from Szkic to RaportKasowyZapisz and, once that succeeds,
 * refreshes the lists, prints if asked and clears the window.
 */
#include "cash/forms/dokKARAP.h"

#include "cash/zapisdokumentu.h"
#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "forms_common/flexgrid.h"
#include "forms_common/formservices.h"
#include "forms_common/list/pasma.h"
#include "forms_common/polaformularza.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "cash/usuniecie.h"
#include "numbering/numbering.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolmultitext.h"
#include "platform/controls/wolnumber.h"
#include "platform/db/database.h"
#include "platform/values/dates.h"
#include "reports/wydruk.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cash {

using forms_common::FlexGrid;
using forms_common::TwipsToPixels;
using platform::Money;
using platform::controls::BezKlikniecia;
using platform::controls::WolCombo;
using platform::controls::WolDate;
using platform::controls::WolMultiText;
using platform::controls::WolNumber;

namespace {

// A twip is 1/1440 inch, so 14400 is 10 inches: 960 pixels at 96 dpi.
constexpr int kSzerokosc = 14400;   // twips
constexpr int kWysokosc = 6900;
constexpr int kPanel = 1500;

// These headings are also the keys by which cells are written, read and summed, so the text here
// and in UstawKolumny has to be the same. The columns named by literals in wpiszWiersz follow the
// same rule.
const QString kKolNumer = QStringLiteral("Numer");
const QString kKolDokument = QStringLiteral("Dokument");
const QString kKolMa = QStringLiteral("Wpłata (Ma)");
const QString kKolWn = QStringLiteral("Wypłata (Wn)");

const QString kRejestrZmieniony = QStringLiteral(
    "Zmienił się bieżący rejestr kasowy. Raport został przygotowany jako nowy raport bieżącego rejestru. Sprawdź "
    "go i zapisz ponownie.");

// The report's amounts stand out in bold.
WolNumber *kwotaGruba(const char *nazwa)
{
    WolNumber *n = forms_common::poleKwoty(nullptr, QString::fromLatin1(nazwa));
    QFont f = n->font();
    f.setBold(true);
    n->setFont(f);
    return n;
}

WolDate *poleDaty(const char *nazwa)
{
    auto *d = new WolDate;
    d->setObjectName(QString::fromLatin1(nazwa));
    return d;
}

// A label over its field.
QWidget *pole(const QString &tekst, QWidget *w)
{
    return forms_common::etykietaNadPolem(forms_common::etykieta(tekst, w), w);
}

// An absent amount gives an empty cell, not a zero.
QString kwotaTekst(const std::optional<Money> &m)
{
    return m ? m->format() : QString();
}

// The grid row a document goes into: the empty data row the grid keeps
// when it has nothing, else a new row at the end.
void wstawWiersz(FlexGrid &g)
{
    // Row 0 holds the headings, so the old row count is the index of the row about to be added.
    // With one filled data row rows() is 2: wiersz stays 2, the grid grows to 3 rows and row 2
    // becomes current.
    int wiersz = g.rows();
    if (g.rows() == 2 && forms_common::FlexCellGet(g, kKolNumer).isEmpty()) {
        wiersz = 1;
    } else {
        g.setRows(g.rows() + 1);
    }
    g.setRow(wiersz);
}

// Writes into the grid's current row, so wstawWiersz has to run first for each document.
void wpiszWiersz(FlexGrid &g, const DokumentRaportu &d)
{
    using forms_common::FlexCellSet;
    FlexCellSet(g, kKolDokument, d.inddok);
    FlexCellSet(g, kKolNumer, d.numer);
    FlexCellSet(g, QStringLiteral("Data"), d.data.toString(QLatin1StringView(platform::kShortDateFormat)));
    FlexCellSet(g, QStringLiteral("Operacja"), d.operacja);
    FlexCellSet(g, kKolMa, kwotaTekst(d.ma));
    FlexCellSet(g, kKolWn, kwotaTekst(d.wn));
    FlexCellSet(g, QStringLiteral("Tytułem"), d.dotyczy);
    FlexCellSet(g, QStringLiteral("Indkon"), d.indkon.isNull() ? QString() : d.indkon.toString());
    // The name can span several lines; joined with spaces it fits the one-line cell.
    QString kontrahent = d.nazkon;
    kontrahent.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    FlexCellSet(g, QStringLiteral("Kontrahent"), kontrahent);
    FlexCellSet(g, QStringLiteral("Uwagi"), d.uwagi);
    FlexCellSet(g, QStringLiteral("Wyróżnik"), d.indwks);
}

} // namespace

// The order matters: the controls exist before DokLoad takes the buttons, the lists get their
// database before use, and the columns are there before UstawRejestr fills the grid by heading. A
// failure while loading is reported, and the window is still constructed.
dokKARAP::dokKARAP(QWidget *owner)
    : DokRejestru(QStringLiteral("dokKARAP"), kTytulRaportuKasowego, Rodzaj::Okno, owner)
{
    zbuduj();
    DokLoad(cmdZapisz, cmdZamknij, QStringLiteral("swrka"), core::RejestrKasaId);
    try {
        for (WolCombo *c : {cmbNumerod, cmbNumerdo})
            c->setDatabase(db());
        UstawKolumny();
        UstawRejestr(false);
    } catch (...) {
        blad(QStringLiteral(":Load"));
    }
}

// zbudujKontrolki runs first because the header, the footer and the button panel only arrange
// controls that already exist.
void dokKARAP::zbuduj()
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    zbudujKontrolki();
    QGridLayout *gora = zbudujNaglowek();

    auto *labGrid = new QLabel(QStringLiteral("D&okumenty kasowe należące do raportu"));
    labGrid->setBuddy(gridPoz);

    QGridLayout *dol = zbudujStopke();

    auto *lewa = new QVBoxLayout;
    lewa->addLayout(gora);
    lewa->addWidget(labGrid);
    lewa->addWidget(gridPoz, 1);
    lewa->addLayout(dol);

    auto *panel = new QWidget;
    panel->setFixedWidth(TwipsToPixels(kPanel));
    auto *pv = new QVBoxLayout(panel);
    pv->setContentsMargins(TwipsToPixels(120), 0, 0, 0);
    pv->addWidget(cmdZapisz);
    pv->addWidget(cmdZamknij);
    pv->addWidget(cbDrukuj);
    pv->addStretch(1);
    pv->addWidget(labWaluta);

    // The controls were made without a parent; installing this layout on the window makes them its
    // children, which also gives them their owner.
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(TwipsToPixels(120), TwipsToPixels(90), TwipsToPixels(120), TwipsToPixels(90));
    h->addLayout(lewa, 1);
    h->addWidget(panel);
    setFixedSize(TwipsToPixels(kSzerokosc), TwipsToPixels(kWysokosc));

    // Follows the layout because Qt chains the tab order only between widgets of the same window.
    // Each pair links a control to the one before it in the list.
    const QList<QWidget *> kolejnosc{txtNumer, txtData, cmbNumerod, cmbNumerdo, txtDataod, txtDatado, gridPoz,
                                     txtUwagi, cmdZapisz, cbDrukuj, cmdZamknij};
    for (qsizetype i = 1; i < kolejnosc.size(); ++i)
        setTabOrder(kolejnosc[i - 1], kolejnosc[i]);

    // Never typed: the opening balance, the totals and the first document.
    for (QWidget *w : std::initializer_list<QWidget *>{txtStanPocz, txtRazemMa, txtRazemWn, txtStanKonc, cmbNumerod})
        forms_common::ControlEnable(w, false);

    // Only the user's choice should come this way, hence the argument true, which marks the report
    // as changed. Code that fills the list holds a BezKlikniecia meanwhile.
    connect(cmbNumerdo, &WolCombo::clicked, this, [this] { OdczytDokumenty(true); });
    // The filter catches the moment the date box loses focus, when a new report is numbered for
    // the date entered.
    txtData->installEventFilter(this);
    // A date set while the box has no focus, for example by code, renumbers a new report at once.
    // During typing this waits, so half-entered dates do not each ask the database for a number.
    connect(txtData, &WolDate::valueChanged, this, [this] {
        if (nowy() && txtData->hasFocus())
            return;   // numbered again when the box is left
        if (nowy())
            UstawNumer();
    });
}

// The report's controls and buttons.
void dokKARAP::zbudujKontrolki()
{
    txtNumer = forms_common::poleTekstu(nullptr, QStringLiteral("txtNumer"), 20);
    txtData = poleDaty("txtData");
    cmbNumerod = new WolCombo;
    cmbNumerod->setObjectName(QStringLiteral("cmbNumerod"));
    cmbNumerdo = new WolCombo;
    cmbNumerdo->setObjectName(QStringLiteral("cmbNumerdo"));
    txtDataod = poleDaty("txtDataod");
    txtDatado = poleDaty("txtDatado");
    txtStanPocz = kwotaGruba("txtStanPocz");
    gridPoz = new FlexGrid;
    gridPoz->setObjectName(QStringLiteral("gridPoz"));
    txtUwagi = new WolMultiText;
    txtUwagi->setObjectName(QStringLiteral("txtUwagi"));
    txtUwagi->setMaxLength(255);
    txtRazemMa = kwotaGruba("txtRazemMa");
    txtRazemWn = kwotaGruba("txtRazemWn");
    txtStanKonc = kwotaGruba("txtStanKonc");
    labWaluta = new QLabel(QStringLiteral("PLN"));
    labWaluta->setObjectName(QStringLiteral("labWaluta"));
    QFont gruba = labWaluta->font();
    gruba.setBold(true);
    labWaluta->setFont(gruba);
    cbDrukuj = new QCheckBox(QStringLiteral("Druku&j"));
    cbDrukuj->setObjectName(QStringLiteral("cbDrukuj"));
    cmdZapisz = new QPushButton(QStringLiteral("&Zapisz"));
    cmdZapisz->setObjectName(QStringLiteral("cmdZapisz"));
    cmdZamknij = new QPushButton(QStringLiteral("Z&amknij"));
    cmdZamknij->setObjectName(QStringLiteral("cmdZamknij"));
    // With auto-default on, Enter in a field of a dialog could press one of these buttons. The
    // width is 1500 - 240 = 1260 twips, which fits the 1380 left in the panel after its margin of
    // 120.
    for (QPushButton *b : {cmdZapisz, cmdZamknij}) {
        b->setAutoDefault(false);
        b->setFixedSize(TwipsToPixels(kPanel - 240), TwipsToPixels(375));
    }
}

// The number, the date, the documents and the period, the opening balance.
QGridLayout *dokKARAP::zbudujNaglowek()
{
    auto *gora = new QGridLayout;
    gora->setHorizontalSpacing(TwipsToPixels(90));
    gora->addWidget(pole(QStringLiteral("Nu&mer"), txtNumer), 0, 0);
    gora->addWidget(pole(QStringLiteral("&Data raportu"), txtData), 0, 1);
    gora->addWidget(pole(QStringLiteral("Od numeru dokumentu"), cmbNumerod), 0, 2);
    gora->addWidget(pole(QStringLiteral("Do numeru dokumentu"), cmbNumerdo), 0, 3);
    gora->addWidget(pole(QStringLiteral("Za okres od"), txtDataod), 0, 4);
    gora->addWidget(pole(QStringLiteral("Za okres do"), txtDatado), 0, 5);
    gora->addWidget(pole(QStringLiteral("Stan początkowy"), txtStanPocz), 0, 6);
    for (int c = 0; c < 7; ++c)
        gora->setColumnStretch(c, 1);
    // A date shows whole with its calendar button.
    for (WolDate *d : {txtData, txtDataod, txtDatado})
        d->setMinimumWidth(TwipsToPixels(1500));
    return gora;
}

// The remarks, the totals and the closing balance.
QGridLayout *dokKARAP::zbudujStopke()
{
    auto *dol = new QGridLayout;
    dol->setHorizontalSpacing(TwipsToPixels(90));
    txtUwagi->setFixedHeight(TwipsToPixels(600));
    dol->addWidget(pole(QStringLiteral("Uwa&gi"), txtUwagi), 0, 0);
    dol->addWidget(pole(QStringLiteral("Razem wpłaty"), txtRazemMa), 0, 1, Qt::AlignTop);
    dol->addWidget(pole(QStringLiteral("Razem wypłaty"), txtRazemWn), 0, 2, Qt::AlignTop);
    dol->addWidget(pole(QStringLiteral("Stan końcowy"), txtStanKonc), 0, 3, Qt::AlignTop);
    // The remarks get 4 of the 7 shares of the spare width, each of the three amounts one.
    dol->setColumnStretch(0, 4);
    for (int c = 1; c < 4; ++c)
        dol->setColumnStretch(c, 1);
    return dol;
}

// Meant for catch blocks: the tag begins with a colon because it is appended directly to the
// window title.
void dokKARAP::blad(const QString &procedura)
{
    core::ErrorReport(windowTitle() + procedura);
}

// Starts from no columns, so running it again does not append a second set. liczbaDokumentow reads
// the document number by position, column 2, so a column inserted before "Numer" would break its
// count.
void dokKARAP::UstawKolumny()
{
    using forms_common::FlexColumnAdd;
    using forms_common::kFlexLewo;
    using forms_common::kFlexPrawo;
    gridPoz->setCols(0);
    FlexColumnAdd(*gridPoz, QStringLiteral(" "), 285, kFlexPrawo);
    FlexColumnAdd(*gridPoz, kKolDokument, 1000, kFlexLewo);
    FlexColumnAdd(*gridPoz, kKolNumer, 1200, kFlexPrawo);
    FlexColumnAdd(*gridPoz, QStringLiteral("Data"), 900 + 200, kFlexLewo);
    FlexColumnAdd(*gridPoz, QStringLiteral("Operacja"), 1600, kFlexLewo);
    FlexColumnAdd(*gridPoz, kKolMa, 1100 + 100, kFlexPrawo);
    FlexColumnAdd(*gridPoz, kKolWn, 1100 + 100, kFlexPrawo);
    FlexColumnAdd(*gridPoz, QStringLiteral("Tytułem"), 2500, kFlexLewo);
    // Width 0: the contractor's index is kept in the row without taking up space.
    FlexColumnAdd(*gridPoz, QStringLiteral("Indkon"), 0, kFlexLewo);
    FlexColumnAdd(*gridPoz, QStringLiteral("Kontrahent"), 2500, kFlexLewo);
    FlexColumnAdd(*gridPoz, QStringLiteral("Uwagi"), 2500, kFlexLewo);
    FlexColumnAdd(*gridPoz, QStringLiteral("Wyróżnik"), 800, kFlexLewo);
    forms_common::FlexClear(*gridPoz);
}

// The program's current register, which can differ from Rejestr(), the one this window was set up
// for, once the user switches registers.
qint32 dokKARAP::RejestrBiezacy() const
{
    return core::RejestrKasaId;
}

// The argument is ignored: the number, range, grid and totals belong to one register and are
// rebuilt for it. A valid date stays. RejestrUstaw comes first because the steps below read
// Rejestr().
void dokKARAP::UstawRejestr(bool)
{
    RejestrUstaw(core::RejestrKasaId);
    // Kept for Zapisz, which uses it when a correction is saved after another register has become
    // current.
    m_rejestrKasy = RejestrKasyBiezacy();
    // PoprawKARAP may have locked this list for an older report.
    forms_common::ControlEnable(cmbNumerdo, true);
    // Emptied before the documents are read, since OdczytDokumenty passes m_dokNumer on to the
    // query.
    m_dokNumer.clear();
    m_dokNumerdo.clear();
    setWindowTitle(kTytulRaportuKasowego + QStringLiteral(" [Nowy]"));
    BazaOdczytuUstaw();
    forms_common::FlexClear(*gridPoz);
    for (WolNumber *n : {txtStanPocz, txtRazemMa, txtRazemWn, txtStanKonc})
        n->setValue(QVariant());
    // The next number is worked out for a date, so there has to be one before UstawNumer runs.
    if (!txtData->date().isValid())
        txtData->setDate(QDate::currentDate());
    UstawNumer();
    UstawStanPoczatkowy();
    // Filling the window is not the user's change.
    m_dokZmiana = false;
    labWaluta->setText(core::RejestrKasaWaluta);
    TylkoOdczytUstaw(QStringLiteral("swrka"), Rejestr());
}

// Gives a new report its number and decides, for new and stored reports alike, whether the box may
// be edited. A template that cannot be read is only logged; odczytana then stays false, no number
// is fetched, and a new report is left with an empty box open for typing.
void dokKARAP::UstawNumer()
{
    registers::NumeracjaRejestru n;
    bool odczytana = false;
    try {
        odczytana = registers::NumerSzablonOdczyt(*db(), QStringLiteral("swrka"), Rejestr(), n);
    } catch (...) {
        core::ErrorLog(QStringLiteral("dokKARAP:NumerSzablonOdczyt"));
    }
    if (nowy()) {
        QString numer;
        if (n.NumAuto && odczytana) {
            numer = registers::NumerNastepny(*db(), QStringLiteral("karap"), QStringLiteral("swrka"),
                                             QStringLiteral("Data"), Rejestr(), txtData->date());
            // "?" means that no number could be given. It becomes an empty text, which the
            // condition below turns into entry by hand.
            if (numer == QLatin1String("?"))
                numer.clear();
        }
        txtNumer->setText(numer);
    }
    // The register's first report can always be numbered by hand, and so
    // can one the register gives no number.
    const bool edycja = n.NumEdycja || m_pierwszy || !n.NumAuto || (nowy() && txtNumer->text().isEmpty());
    // Szkic passes the read-only state on to the save, so it has to be set along with the
    // disabling.
    txtNumer->setReadOnly(!edycja);
    forms_common::ControlEnable(txtNumer, edycja);
}

// Takes the starting point from RaportStart: the last report, the opening balance and the
// documents on offer.
void dokKARAP::UstawStanPoczatkowy()
{
    try {
        const StartRaportu s = RaportStart(*db(), Rejestr());
        m_pierwszy = s.ostatni.isEmpty();
        // Whether this is the register's first report is known only here, after UstawNumer has
        // already set the box, so the box is opened a second time.
        if (m_pierwszy) {
            txtNumer->setReadOnly(false);
            forms_common::ControlEnable(txtNumer, true);
        }
        // Set before the documents are read, because the closing balance is counted from it.
        txtStanPocz->setMoney(s.saldoPocz);
        {
            // Without these guards, filling the lists could run OdczytDokumenty(true) and mark an
            // untouched report as changed. The block ends them as soon as both lists are full.
            BezKlikniecia b1(cmbNumerod);
            BezKlikniecia b2(cmbNumerdo);
            cmbNumerod->clear();
            cmbNumerdo->clear();
            for (const QString &numer : s.dokumenty) {
                cmbNumerod->addEntry(numer, numer);
                cmbNumerdo->addEntry(numer, numer);
            }
        }
        // The whole list is proposed: with documents 5, 6 and 7 the range is 5 to 7. With none,
        // the grid stays empty and no totals are counted.
        if (!s.dokumenty.isEmpty()) {
            BezKlikniecia b(cmbNumerod);
            cmbNumerod->setValue(s.dokumenty.front());
            {
                BezKlikniecia b2(cmbNumerdo);
                cmbNumerdo->setValue(s.dokumenty.back());
            }
            OdczytDokumenty(false);
        }
    } catch (...) {
        blad(QStringLiteral(":UstawStanPoczatkowy"));
    }
}

// Rebuilds the grid for the chosen last document; wyborUzytkownika tells a choice made by the user
// from a load by the program.
void dokKARAP::OdczytDokumenty(bool wyborUzytkownika)
{
    core::Klepsydra hourglass;
    try {
        forms_common::FlexClear(*gridPoz);
        const QString doNumeru = cmbNumerdo->value().toString();
        const std::vector<DokumentRaportu> dokumenty = RaportDokumenty(*db(), Rejestr(), m_dokNumer, doNumeru);
        if (!dokumenty.empty())
            txtDataod->setDate(dokumenty.front().data);
        // Painting stops while rows are added. The catch block switches it on again too, or the
        // grid would stay frozen after an error.
        gridPoz->setUpdatesEnabled(false);
        for (const DokumentRaportu &d : dokumenty) {
            wstawWiersz(*gridPoz);
            wpiszWiersz(*gridPoz, d);
            // The period ends on the date of the chosen last document, found by its number and not
            // by its place in the grid.
            if (d.numer == doNumeru)
                txtDatado->setDate(d.data);
        }
        gridPoz->setUpdatesEnabled(true);
        // wstawWiersz left the last row current; the view goes back to the first document.
        gridPoz->setRow(1);
        SumujWartosc();
        // Marked last, so a read that failed does not count as a change.
        if (wyborUzytkownika)
            m_dokZmiana = true;
    } catch (...) {
        gridPoz->setUpdatesEnabled(true);
        blad(QStringLiteral(":OdczytDokumenty"));
    }
}

// Closing balance = opening + receipts - payouts: 100.00 + 250.00 - 80.00 gives 270.00. A missing
// opening balance counts as zero.
void dokKARAP::SumujWartosc()
{
    try {
        const Money wn = forms_common::FlexColumnSum(*gridPoz, kKolWn);
        const Money ma = forms_common::FlexColumnSum(*gridPoz, kKolMa);
        txtRazemWn->setMoney(wn);
        txtRazemMa->setMoney(ma);
        txtStanKonc->setMoney(txtStanPocz->money().value_or(Money()) + ma - wn);
    } catch (...) {
        blad(QStringLiteral(":SumujWartosc"));
    }
}

// Skips the heading row and the empty row that an empty grid keeps, so no documents gives 0.
int dokKARAP::liczbaDokumentow() const
{
    int n = 0;
    for (int r = 1; r < gridPoz->rows(); ++r)
        if (!gridPoz->textMatrix(r, 2).isEmpty())
            ++n;
    return n;
}

// Only empties the window; unlike UstawRejestr it fetches no number, balance or documents.
void dokKARAP::NowyDokument()
{
    m_dokNumer.clear();
    m_dokNumerdo.clear();
    forms_common::FormClear(this);
    forms_common::FlexClear(*gridPoz);
    txtData->setValue(QVariant());
    txtDataod->setValue(QVariant());
    txtDatado->setValue(QVariant());
    m_dokZmiana = false;
}

void dokKARAP::PoprawKARAP(const QString &numer)
{
    try {
        NowyDokument();
        setWindowTitle(kTytulRaportuKasowego + QStringLiteral(" [Poprawa]"));
        BazaOdczytuUstaw();
        const std::optional<RaportKasowy> r = RaportKasowyOdczyt(*db(), Rejestr(), numer);
        // The report may have been deleted since the list was read. The user is told, and the
        // window turns into a new report of the current register.
        if (!r) {
            rozmowa().komunikat(core::MessageBox::Information, core::ProgramTytul(), KomunikatRaportUsuniety(numer));
            UstawRejestr(false);
            return;
        }
        // The identity goes in before the number and the date: setting the date runs a handler
        // which, for a report still counted as new, would put a fresh number over the stored one.
        m_dokNumer = r->dokNumer;
        m_dokNumerdo = r->numerDo;
        txtNumer->setText(r->numer);
        txtData->setDate(r->data);
        txtStanPocz->setMoney(r->saldoPocz);
        txtUwagi->setText(r->uwagi);
        {
            // The first document of a stored report is fixed, so its list gets that single entry;
            // the other list gets the numbers the range may end on.
            BezKlikniecia b1(cmbNumerod);
            BezKlikniecia b2(cmbNumerdo);
            cmbNumerod->clear();
            cmbNumerod->addEntry(r->numerOd, r->numerOd);
            cmbNumerod->setValue(r->numerOd);
            cmbNumerdo->clear();
            for (const QString &n : RaportNumeryDokumentow(*db(), Rejestr(), m_dokNumer))
                cmbNumerdo->addEntry(n, n);
            cmbNumerdo->setValue(r->numerDo);
        }
        // Needs m_dokNumer, the chosen last number and the opening balance, all set above.
        OdczytDokumenty(false);
        // Only the register's last report changes its range of documents.
        QDate ostatniaData;
        const QString ostatni = registers::NumerOstatniKartoteki(*db(), QStringLiteral("karap"), QStringLiteral("swrka"),
                                                                 QStringLiteral("Data"), Rejestr(), ostatniaData);
        forms_common::ControlEnable(cmbNumerdo, ostatni == numer);
        // OdczytDokumenty has just written dates taken from the documents; the period stored with
        // the report replaces them.
        txtDataod->setDate(r->dataOd);
        txtDatado->setDate(r->dataDo);
        registers::NumeracjaRejestru n;
        registers::NumerSzablonOdczyt(*db(), QStringLiteral("swrka"), Rejestr(), n);
        // For a stored report only the register's editing setting counts; the exceptions
        // UstawNumer makes do not apply.
        txtNumer->setReadOnly(!n.NumEdycja);
        forms_common::ControlEnable(txtNumer, n.NumEdycja);
        // Cleared after the last control is filled, so that closing an untouched report asks
        // nothing.
        m_dokZmiana = false;
        forms_common::FormDataChangedSet(this, false);
    } catch (...) {
        blad(QStringLiteral(":PoprawKARAP"));
        // A report loaded halfway must not stay in the window, where it could be saved.
        NowyDokument();
    }
}

// A snapshot for the save. It carries both the old last document (dokNumerdo) and the chosen one
// (numerDo), so the two can be compared. Missing totals become zero, while a missing opening
// balance stays missing.
RaportKasowy dokKARAP::Szkic() const
{
    RaportKasowy r;
    r.dokNumer = m_dokNumer;
    r.dokNumerdo = m_dokNumerdo;
    r.numer = txtNumer->text().trimmed();
    r.numerTylkoDoOdczytu = txtNumer->isReadOnly();
    r.data = txtData->date();
    r.numerOd = cmbNumerod->value().toString();
    r.numerDo = cmbNumerdo->value().toString();
    r.dataOd = txtDataod->date();
    r.dataDo = txtDatado->date();
    r.saldoPocz = txtStanPocz->money();
    r.uwagi = txtUwagi->text();
    r.liczba = liczbaDokumentow();
    r.sumaMa = txtRazemMa->money().value_or(Money());
    r.sumaWn = txtRazemWn->money().value_or(Money());
    return r;
}

// A window for viewing only reports no changes, and another last document counts only while the
// grid holds a document. The const_cast is there because FormDataChanged is given a non-const
// window.
bool dokKARAP::DaneZmienione() const
{
    // Another last document chosen, or anything typed (a date, the number,
    // the remarks): never dropped without the question.
    return !tylkoOdczyt()
        && ((m_dokZmiana && liczbaDokumentow() > 0) || forms_common::FormDataChanged(const_cast<dokKARAP *>(this)));
}

QString dokKARAP::PytanieZmian() const
{
    return QStringLiteral("Zapisać zmiany w dokumencie Nr ") + txtNumer->text() + QLatin1Char('?');
}

// Returns false with the input still in place when a check or the save refuses. After a successful
// save it returns true, even if refreshing or printing fails.
bool dokKARAP::Zapisz()
{
    platform::db::Database *baza = BazaZapisu(QStringLiteral("raport kasowy"));
    if (!baza)
        return false;
    // A new report prepared for one register must not be saved into another. After a switch this
    // attempt ends, and the message asks the user to check the report and save again.
    if (!NowyWBiezacymRejestrze(kRejestrZmieniony))
        return false;
    // The right to change is asked for the report's own register at the moment of saving, apart
    // from the lock set when the window was filled.
    if (core::KontekstOkien().tylkoOdczyt(QStringLiteral("swrka"), Rejestr())) {
        rozmowa().komunikat(core::MessageBox::Warning, core::ProgramTytul(),
                            core::OdmowaZmiany(QStringLiteral("swrka"), Rejestr(), kBrakPrawaKasa));
        return false;
    }
    const RaportKasowy r = Szkic();
    ZapisRaportuWynik w;
    // A correction is saved into its own register, current or not.
    const RejestrKasy rejestr = core::RejestrKasaId == Rejestr() ? RejestrKasyBiezacy() : m_rejestrKasy;
    RaportKasowyZapisz(*baza, r, rejestr, core::UzytkownikId, rozmowa(), w, windowTitle());
    if (!w.ok()) {
        // The save can ask for the documents to be read again; the grid and totals are then
        // rebuilt without marking a change by the user. The cursor goes to the field the save
        // named, if it named one.
        if (w.odswiez)
            OdczytDokumenty(false);
        if (w.fokus == ZapisRaportuWynik::PoleNumer)
            txtNumer->setFocus();
        else if (w.fokus == ZapisRaportuWynik::PoleData)
            txtData->setFocus();
        return false;
    }
    // From here on the number is the one the save returned, not the one in the draft.
    txtNumer->setText(w.numer);

    // After the commit nothing is undone: each step goes on past a failure.
    try {
        // Looked up afresh, because the list may have been opened or closed while the editor was
        // up.
        if (QWidget *lista = forms_common::FormFind(QStringLiteral("karKARAP")))
            KarParent = lista;
        else
            KarParent = nullptr;
        // The list shows the current register's reports only.
        if (rejestr.id == core::RejestrKasaId)
            KarParentOdswiez(w.tryb, w.numer);
        // The list of cash documents is refreshed too, if it is open.
        if (auto *dokumenty = forms_common::FormMember<forms_common::WndKarRefresh>(
                forms_common::FormFind(QStringLiteral("karKADOK"))))
            dokumenty->KarRefresh(true);
        if (cbDrukuj->isChecked()) {
            // The editor steps aside for the print dialog over the main
            // window; minimised, an owned window would take its owner (the
            // whole program) with it.
            hide();
            reports::ReportPrint(forms_common::MdiMenuWidget(), QStringLiteral("DOKRK"), QString(),
                                 TytulWydrukuRaportu(w.numer),
                                 WartosciWydruku({QVariant(w.numer), QVariant(r.data), QVariant(core::UzytkownikId)}));
        }
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":Zapisz"));
    }
    // The saved report must not remain as unsaved input, or closing could offer to save it again.
    NowyDokument();
    return true;
}

void dokKARAP::Ukryte()
{
    // One editor at a time, set up afresh when it opens again.
    close();
}

// The counterpart of the date handler in zbuduj, which does nothing while the box has focus. The
// event is passed on afterwards, so the box still handles its own loss of focus.
bool dokKARAP::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtData && event->type() == QEvent::FocusOut && nowy())
        UstawNumer();
    return DokOkno::eventFilter(watched, event);
}

// An empty number starts a new report; any other is looked up in the current register.
dokKARAP *RaportKasowyOtworz(QWidget *lista, const QString &numer)
{
    dokKARAP *w = forms_common::DokOkno::Otworz<dokKARAP>(QStringLiteral("dokKARAP"), forms_common::MdiMenuWidget());
    if (numer.isEmpty())
        w->Nowy(lista);
    else
        w->Popraw(lista, core::RejestrKasaId, numer);
    return w;
}

} // namespace cash
