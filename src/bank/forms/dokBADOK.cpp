/*
 * Edits one bank statement: its header fields, its lines in a grid, the totals and the closing
 * balance. While it is edited the grid itself holds the lines: WpiszWiersz writes a line into the
 * cells, Wiersz reads it back, and Szkic gathers the lines and the fields for the save. A single
 * line is typed in an owned dokBAPOZ window, made at first use, which is asked about a line not
 * yet added before the statement is saved or closed. m_zmiany marks changed lines, and m_pisanie
 * marks the program's own work in the grid, which must not feed the line editor.
 */
#include "bank/forms/dokBADOK.h"

#include "bank/forms/dokBAPOZ.h"
#include "bank/usunwyciag.h"
#include "bank/zapiswyciagu.h"
#include "cash/forms/karKAROZ.h"
#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/flexgrid.h"
#include "forms_common/formservices.h"
#include "forms_common/list/pasma.h"
#include "forms_common/polaformularza.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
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
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace bank {

using forms_common::FlexGrid;
using forms_common::TwipsToPixels;
using forms_common::etykieta;
using forms_common::etykietaNadPolem;
using forms_common::kPrzyciskEdytora;
using forms_common::poleKwoty;
using forms_common::przycisk;
using platform::Money;
using platform::controls::WolDate;
using platform::controls::WolMultiText;
using platform::controls::WolNumber;

namespace {

// The sizes are in twips, 1440 to the inch: at 96 dots per inch 11700 by 6900 twips make 780 by
// 460 pixels.
constexpr int kSzerokosc = 11700;   // twips
constexpr int kWysokosc = 6900;

const QString kRejestrZmieniony = QStringLiteral(
    "Zmienił się bieżący rejestr bankowy. Wyciąg został przygotowany jako nowy wyciąg bieżącego rejestru. "
    "Sprawdź go i zapisz ponownie.");
const QString kBrakRejestru = QStringLiteral(
    "Rejestr bankowy wyciągu nie istnieje. Wybierz rejestr bankowy i spróbuj ponownie.");
// Shown as the number field's hint when the register numbers automatically but gave no number.
const QString kNumeracjaNiemozliwa = QStringLiteral(
    "Rejestr nie może nadać numeru wyciągu: brak definicji sposobu numeracji. Wpisz numer wyciągu albo zdefiniuj "
    "sposób numeracji - menu Narzędzia polecenie Parametry rejestru.");

// `klucz` is a reference, so the key text must outlive the table. The key is also the column's
// heading, by which Wiersz finds the cell. A width of 0 hides a column that merely carries a
// value, as kIndopb and kIndkon do.
struct Kolumna {
    const QString &klucz;
    int szerokosc;   // twips
    int wyrownanie;
};

// The lines grid's columns, in order.
const Kolumna kKolumny[] = {
    {kLp, 400, forms_common::kFlexPrawo},
    {kIndopb, 0, forms_common::kFlexPrawo},
    {kDataOper, 1050, forms_common::kFlexSrodek},   // the whole date in the program's font
    {kNazwaOperacji, 2400, forms_common::kFlexLewo},
    {kPrzychodMa, 1200, forms_common::kFlexPrawo},
    {kRozchodWn, 1200, forms_common::kFlexPrawo},
    {kDotyczy, 2500, forms_common::kFlexLewo},
    {kIndkon, 0, forms_common::kFlexLewo},
    {kKontrahent, 2500, forms_common::kFlexLewo},
    {kUwagi, 2500, forms_common::kFlexLewo},
    {kWyroznik, 800, forms_common::kFlexLewo},
    {kZRodzaj, 1000, forms_common::kFlexLewo},
    {kZRejestr, 1000, forms_common::kFlexLewo},
    {kZNumer, 1000, forms_common::kFlexLewo},
};

// No amount gives an empty cell, not a zero.
QString kwotaTekst(const std::optional<Money> &m)
{
    return m ? m->format() : QString();
}

QString dataTekst(const QDate &d)
{
    return d.isValid() ? d.toString(QLatin1StringView(platform::kShortDateFormat)) : QString();
}

} // namespace

// The order matters: DokLoad is handed the buttons zbuduj makes, and zaladuj fills the finished
// controls for the current register.
dokBADOK::dokBADOK(QWidget *owner) : DokRejestru(QStringLiteral("dokBADOK"), kTytulWyciagu, Rodzaj::Okno, owner)
{
    zbuduj();
    DokLoad(cmdZapisz, cmdZamknij, kSwrba, core::RejestrBankId);
    zaladuj();
}

dokBADOK::~dokBADOK() = default;

// Null until otworzPozycje has made the line editor.
dokBAPOZ *dokBADOK::EdytorPozycji() const
{
    return m_pozycja.data();
}

void dokBADOK::zbuduj()
{
    // The controls come first, because the labels and layouts below are built around them.
    zbudujKontrolki();
    QGridLayout *naglowek = zbudujNaglowek();

    auto *labOperacje = etykieta("labOperacje", QStringLiteral("&Operacje"), gridPoz);

    QGridLayout *stopka = zbudujStopke();

    auto *lewa = new QVBoxLayout;
    lewa->addLayout(naglowek);
    lewa->addWidget(labOperacje);
    lewa->addWidget(gridPoz, 1);
    lewa->addLayout(stopka);

    QVBoxLayout *prawa = zbudujPrzyciski();

    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(TwipsToPixels(120), TwipsToPixels(90), TwipsToPixels(120), TwipsToPixels(90));
    h->setSpacing(TwipsToPixels(120));
    h->addLayout(lewa, 1);
    h->addLayout(prawa);
    setFixedSize(TwipsToPixels(kSzerokosc), TwipsToPixels(kWysokosc));

    // The order Tab follows, which is not the order on the screen: cmdZamknij stands at the top of
    // the buttons but is reached last. The totals are missing as Tab passes them by.
    const QList<QWidget *> kolejnosc{txtNumer, txtData, txtDatawyc, txtDatado, txtStanPocz, gridPoz,
                                     txtUwagi, cmdZapisz, cbDrukuj, cmdPozNowa, cmdPozPopraw, cmdPozUsun, cmdZamknij};
    for (qsizetype i = 1; i < kolejnosc.size(); ++i)
        setTabOrder(kolejnosc[i - 1], kolejnosc[i]);

    // A change of the opening balance alone needs the signal; the totals are written by
    // SumujWartosc, which calls stanKoncowy itself.
    connect(txtStanPocz, &WolNumber::valueChanged, this, [this] { stanKoncowy(); });
    connect(cmdPozNowa, &QPushButton::clicked, this, [this] { cmdPozNowa_Click(); });
    connect(cmdPozPopraw, &QPushButton::clicked, this, [this] { cmdPozPopraw_Click(); });
    connect(cmdPozUsun, &QPushButton::clicked, this, [this] { cmdPozUsun_Click(); });
    // The user moving in the grid (it has the focus) shows the line in the
    // open line editor; the program's own moves do not.
    connect(gridPoz, &QTableWidget::currentCellChanged, this, [this](int wiersz, int, int poprzedni, int) {
        if (!m_pisanie && gridPoz->hasFocus() && wiersz != poprzedni)
            WpiszPozycjeOkno();
    });
    // A click on the line already current raises no change of row, so the click copies the line
    // too.
    connect(gridPoz, &QTableWidget::cellClicked, this, [this] {
        if (!m_pisanie)
            WpiszPozycjeOkno();
    });
    connect(gridPoz, &QTableWidget::cellDoubleClicked, this, [this] { cmdPozPopraw_Click(); });
    // The filters feed eventFilter: leaving the date may fill the statement date and renew the
    // number, and the grid's keys work as the line buttons.
    txtData->installEventFilter(this);
    gridPoz->installEventFilter(this);
}

// The statement's controls.
void dokBADOK::zbudujKontrolki()
{
    txtNumer = new QLineEdit;
    txtNumer->setObjectName(QStringLiteral("txtNumer"));
    txtNumer->setMaxLength(20);
    txtData = new WolDate;
    txtData->setObjectName(QStringLiteral("txtData"));
    txtDatawyc = new WolDate;
    txtDatawyc->setObjectName(QStringLiteral("txtDatawyc"));
    txtDatado = new WolDate;
    txtDatado->setObjectName(QStringLiteral("txtDatado"));
    txtStanPocz = poleKwoty(nullptr, QStringLiteral("txtStanPocz"));
    QFont gruba = txtStanPocz->font();
    gruba.setBold(true);
    txtStanPocz->setFont(gruba);
    gridPoz = new FlexGrid;
    gridPoz->setObjectName(QStringLiteral("gridPoz"));
    // Nothing is typed into the cells; lines are written by WpiszWiersz and cleared or removed by
    // the program.
    gridPoz->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPoz->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridPoz->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the next control and does not walk through its cells.
    gridPoz->setTabKeyNavigation(false);
    gridPoz->verticalHeader()->hide();
    gridPoz->verticalHeader()->setDefaultSectionSize(gridPoz->fontMetrics().height() + 6);
    gridPoz->setWordWrap(false);
    txtUwagi = new WolMultiText;
    txtUwagi->setObjectName(QStringLiteral("txtUwagi"));
    txtUwagi->setMaxLength(255);
    txtRazemMa = poleKwoty(nullptr, QStringLiteral("txtRazemMa"));
    txtRazemWn = poleKwoty(nullptr, QStringLiteral("txtRazemWn"));
    txtStanKonc = poleKwoty(nullptr, QStringLiteral("txtStanKonc"));
    txtStanKonc->setFont(gruba);
    // Totals are read, not typed: Tab passes them by.
    for (WolNumber *n : {txtRazemMa, txtRazemWn, txtStanKonc}) {
        n->setReadOnly(true);
        n->setFocusPolicy(Qt::ClickFocus);
    }
    labWaluta = new QLabel(QStringLiteral("PLN"));
    labWaluta->setObjectName(QStringLiteral("labWaluta"));
    labWaluta->setFont(gruba);
}

// The number, the dates and the opening balance.
QGridLayout *dokBADOK::zbudujNaglowek()
{
    // These two labels are kept as members because UstawRejestr rewords the first and hides the
    // second by the kind of register.
    labDatawyc = etykieta("labDatawyc", QStringLiteral("Data wyciągu"), txtDatawyc);
    labDatado = etykieta("labDatado", QStringLiteral("Do dnia"), txtDatado);

    auto *naglowek = new QGridLayout;
    naglowek->setHorizontalSpacing(TwipsToPixels(120));
    naglowek->addWidget(etykietaNadPolem(etykieta("labNumer", QStringLiteral("Nu&mer"), txtNumer), txtNumer), 0, 0);
    naglowek->addWidget(etykietaNadPolem(etykieta("labData", QStringLiteral("&Data rejestracji"), txtData),
                                         txtData), 0, 1);
    naglowek->addWidget(etykietaNadPolem(labDatawyc, txtDatawyc), 0, 2);
    naglowek->addWidget(etykietaNadPolem(labDatado, txtDatado), 0, 3);
    naglowek->addWidget(etykietaNadPolem(etykieta("labStanPocz", QStringLiteral("Stan początkowy"), txtStanPocz),
                                         txtStanPocz), 0, 4);
    for (int c = 0; c < 5; ++c)
        naglowek->setColumnStretch(c, 1);
    return naglowek;
}

// The remarks, the totals and the closing balance.
QGridLayout *dokBADOK::zbudujStopke()
{
    auto *stopka = new QGridLayout;
    stopka->setHorizontalSpacing(TwipsToPixels(120));
    txtUwagi->setFixedHeight(TwipsToPixels(600));
    stopka->addWidget(etykietaNadPolem(etykieta("labUwagi", QStringLiteral("Uwa&gi"), txtUwagi), txtUwagi), 0, 0, 2, 1);
    stopka->addWidget(etykietaNadPolem(etykieta("labRazemMa", QStringLiteral("Razem przychody"), txtRazemMa),
                                       txtRazemMa), 0, 1);
    stopka->addWidget(etykietaNadPolem(etykieta("labRazemWn", QStringLiteral("Razem rozchody"), txtRazemWn),
                                       txtRazemWn), 0, 2);
    stopka->addWidget(etykietaNadPolem(etykieta("labStanKonc", QStringLiteral("Stan końcowy"), txtStanKonc),
                                       txtStanKonc), 0, 3);
    stopka->addWidget(labWaluta, 0, 4, Qt::AlignLeft | Qt::AlignBottom);
    stopka->setColumnStretch(0, 3);
    for (int c = 1; c < 4; ++c)
        stopka->setColumnStretch(c, 1);
    return stopka;
}

// The buttons at the right.
QVBoxLayout *dokBADOK::zbudujPrzyciski()
{
    cmdZamknij = przycisk(nullptr, QStringLiteral("cmdZamknij"), QStringLiteral("Z&amknij"), kPrzyciskEdytora);
    cmdZapisz = przycisk(nullptr, QStringLiteral("cmdZapisz"), QStringLiteral("&Zapisz"), kPrzyciskEdytora);
    cbDrukuj = new QCheckBox(QStringLiteral("Druku&j"));
    cbDrukuj->setObjectName(QStringLiteral("cbDrukuj"));
    cmdPozNowa = przycisk(nullptr, QStringLiteral("cmdPozNowa"), QStringLiteral("&Nowa"), kPrzyciskEdytora);
    cmdPozPopraw = przycisk(nullptr, QStringLiteral("cmdPozPopraw"), QStringLiteral("&Popraw"), kPrzyciskEdytora);
    cmdPozUsun = przycisk(nullptr, QStringLiteral("cmdPozUsun"), QStringLiteral("&Usuń"), kPrzyciskEdytora);
    auto *prawa = new QVBoxLayout;
    prawa->addWidget(cmdZamknij);
    prawa->addWidget(cmdZapisz);
    prawa->addWidget(cbDrukuj);
    prawa->addSpacing(TwipsToPixels(360));
    auto *labOperacja = new QLabel(QStringLiteral("Operacja"));
    labOperacja->setObjectName(QStringLiteral("labOperacja"));
    prawa->addWidget(labOperacja);
    prawa->addWidget(cmdPozNowa);
    prawa->addWidget(cmdPozPopraw);
    prawa->addWidget(cmdPozUsun);
    prawa->addStretch(1);
    return prawa;
}

// Meant for a catch block, where every caller here stands: the procedure's name is passed but the
// exception is not.
void dokBADOK::blad(const QString &procedura)
{
    core::ErrorReport(windowTitle() + procedura);
}

// The load, also for another database: the grid's columns and the register.
void dokBADOK::zaladuj()
{
    try {
        forms_common::ControlEnable(txtStanPocz, false);
        forms_common::ControlEnable(txtStanKonc, false);
        // The columns are built when their number differs, so a load for another database keeps
        // those already there.
        if (gridPoz->cols() != int(std::size(kKolumny))) {
            gridPoz->setCols(0);
            for (const Kolumna &k : kKolumny)
                forms_common::FlexColumnAdd(*gridPoz, k.klucz, k.szerokosc, k.wyrownanie);
        }
        // The date goes in before UstawRejestr, since the number and the opening balance are
        // worked out for it.
        txtData->setDate(QDate::currentDate());
        UstawRejestr(false);
    } catch (...) {
        blad(QStringLiteral(":Load"));
    }
}

// The program's current register, which may differ from Rejestr(), the one this statement was set
// up for by RejestrUstaw.
qint32 dokBADOK::RejestrBiezacy() const
{
    return core::RejestrBankId;
}

// Sets the window up as a new statement of the current register while the lines in the grid stay.
// `zachowaj` tells whether an earlier change mark survives: with true, lines already typed still
// count as unsaved; with false the window starts unchanged.
void dokBADOK::UstawRejestr(bool zachowaj)
{
    // Read before the fields below are rewritten and m_zmiany is set again.
    const bool zmiany = m_zmiany || forms_common::FormDataChanged(this);
    RejestrUstaw(core::RejestrBankId);
    // The empty statement drops the stored register, number and stamp, so Szkic no longer hands
    // over the identity of a loaded one.
    m_wyciag = WyciagBankowy{};
    setWindowTitle(kTytulWyciagu + QStringLiteral(" [Nowy]"));
    BazaOdczytuUstaw();
    m_dzienny = core::RejestrBankRodzaj == kRejestrDzienny;
    labDatawyc->setText(m_dzienny ? QStringLiteral("Data wyciągu") : QStringLiteral("Od dnia"));
    labDatado->setVisible(!m_dzienny);
    txtDatado->setVisible(!m_dzienny);
    // A daily statement has no end date; the hidden field is emptied so that no old date stays in
    // it.
    if (m_dzienny)
        txtDatado->setValue(QVariant());
    UstawNumer();
    UstawStanPoczatkowy();
    labWaluta->setText(core::RejestrBankWaluta.isEmpty() ? QStringLiteral("PLN") : core::RejestrBankWaluta);
    TylkoOdczytUstaw(kSwrba, Rejestr());
    SumujWartosc();
    // Lines added, corrected or deleted stay with what the statement holds.
    m_zmiany = zachowaj && zmiany;
    // The line editor hears of the change last, when this window already holds the new register.
    if (m_pozycja)
        m_pozycja->RejestrChange();
}

// A new statement's number: the register's next one for the registration
// date; editable where the register lets the user edit numbers, or gives
// none (no automatic numbering, no numbering template).
void dokBADOK::UstawNumer()
{
    // A stored statement keeps the number it was loaded with.
    if (!nowy())
        return;
    registers::NumeracjaRejestru n;
    bool odczytana = false;
    try {
        odczytana = registers::NumerSzablonOdczyt(*db(), kSwrba, Rejestr(), n);
    } catch (...) {
        // Unread: the user types the number.
        core::ErrorLog(QStringLiteral("dokBADOK.UstawNumer"));
    }
    QString numer;
    if (odczytana && n.NumAuto) {
        try {
            numer = registers::NumerNastepny(*db(), kBadok, kSwrba, QStringLiteral("data"), Rejestr(), txtData->date());
        } catch (...) {
            numer.clear();
            core::ErrorLog(QStringLiteral("dokBADOK.NumerNastepny"));
        }
    }
    // "?" from the numbering means no number, the same as an empty text or a failed call.
    const bool bezNumeru = numer.isEmpty() || numer == QLatin1String("?");
    if (bezNumeru)
        numer.clear();
    txtNumer->setText(numer);
    // With automatic numbering, no right to edit and a number given, the field is locked. The same
    // register answering "?" leaves it open, empty and with the hint. An unread definition opens
    // it too, so the user is not left without a way to number the statement.
    const bool edycja = !odczytana || !n.NumAuto || n.NumEdycja || bezNumeru;
    forms_common::ControlEnable(txtNumer, edycja);
    txtNumer->setToolTip(odczytana && n.NumAuto && bezNumeru ? kNumeracjaNiemozliwa : QString());
}

// A new statement opens with the closing balance of the register's last
// statement; only the register's first statement takes a typed one.
void dokBADOK::UstawStanPoczatkowy()
{
    if (!nowy())
        return;
    try {
        const std::optional<RejestrBanku> r = RejestrBankuOdczyt(*db(), Rejestr());
        const StartWyciagu s = WyciagStart(*db(), r.value_or(RejestrBanku{Rejestr(), {}, false, false}), txtData->date());
        txtStanPocz->setMoney(s.saldoPocz);
        forms_common::ControlEnable(txtStanPocz, s.saldoPoczEdycja);
    } catch (...) {
        // After a failure the balance is left empty and locked, so no typed figure takes the place
        // of one that could not be read.
        txtStanPocz->setValue(QVariant());
        forms_common::ControlEnable(txtStanPocz, false);
        blad(QStringLiteral(":UstawStanPoczatkowy"));
    }
}

void dokBADOK::stanKoncowy()
{
    try {
        // The closing balance is opening plus inflows less outflows, an empty field counting as
        // zero: 1000 + 250 - 100 gives 1150.
        txtStanKonc->setMoney(txtStanPocz->money().value_or(Money()) + txtRazemMa->money().value_or(Money())
                              - txtRazemWn->money().value_or(Money()));
    } catch (...) {
        // Beyond the money range: no closing balance to show (the save refuses it).
        txtStanKonc->setValue(QVariant());
        core::ErrorLog(QStringLiteral("dokBADOK.StanKoncowy"));
    }
}

void dokBADOK::SumujWartosc()
{
    try {
        // Both sums are summed afresh from the cells, so every change of the lines must end here.
        // If either fails both are emptied, and no total is left beside a missing one.
        txtRazemWn->setMoney(forms_common::FlexColumnSum(*gridPoz, kRozchodWn));
        txtRazemMa->setMoney(forms_common::FlexColumnSum(*gridPoz, kPrzychodMa));
    } catch (...) {
        txtRazemWn->setValue(QVariant());
        txtRazemMa->setValue(QVariant());
        blad(QStringLiteral(":SumujWartosc"));
    }
    stanKoncowy();
}

// The grid keeps its heading and at least one row, so an empty statement is a single row with a
// blank Lp, counted as 0. Otherwise the heading is taken off: 4 rows are 3 lines.
int dokBADOK::LiczbaPozycji() const
{
    if (gridPoz->rows() == 2 && gridPoz->textMatrix(1, 0).isEmpty())
        return 0;
    return gridPoz->rows() - 1;
}

// Makes the row for a line current and returns the number after it. With 3 lines, "2" finds the
// existing row 2 and returns 3; an empty text adds row 4 and returns 5. WpiszWiersz writes into
// the current row, so this call comes before it.
int dokBADOK::WstawWiersz(const QString &txtPoz)
{
    m_pisanie = true;
    int wiersz = 0;
    bool ok = false;
    const int lp = txtPoz.trimmed().toInt(&ok);
    if (ok && lp >= 1 && lp < gridPoz->rows()) {
        wiersz = lp + 1;
    } else {
        wiersz = gridPoz->rows();
        // An empty statement's blank row takes the first line; adding another would leave a gap
        // above it.
        if (!(wiersz == 2 && gridPoz->textMatrix(1, 0).isEmpty())) {
            gridPoz->setRows(gridPoz->rows() + 1);
            ++wiersz;
        }
    }
    gridPoz->setRow(wiersz - 1);
    // The grid's own rows count the heading as 0, while the table's selection starts below it,
    // hence one less than in setRow.
    gridPoz->selectRow(wiersz - 2);
    if (!ok && wiersz > 5)
        gridPoz->scrollToItem(gridPoz->item(wiersz - 2, 0), QAbstractItemView::PositionAtBottom);
    m_pisanie = false;
    return wiersz;
}

// Writes the line into the current row, so the caller must have set the row first. The key cells
// are written along with the visible ones, as Wiersz rebuilds the line from the cells alone.
void dokBADOK::WpiszWiersz(const PozycjaWyciagu &p, const QString &nazwaOperacji)
{
    using forms_common::FlexCellSet;
    // The old value is put back at the end because WpiszBAPOZ calls this while holding the mark
    // for its whole loop.
    const bool pisanie = m_pisanie;
    m_pisanie = true;
    FlexCellSet(*gridPoz, kLp, QString::number(gridPoz->row()));
    FlexCellSet(*gridPoz, kDataOper, dataTekst(p.dataopb));
    FlexCellSet(*gridPoz, kIndopb, p.indopb.isNull() ? QString() : p.indopb.toString());
    FlexCellSet(*gridPoz, kNazwaOperacji, nazwaOperacji);
    FlexCellSet(*gridPoz, kIndkon, QString::number(p.indkon));
    FlexCellSet(*gridPoz, kKontrahent, p.nazkon);
    FlexCellSet(*gridPoz, kDotyczy, p.dotyczy);
    // The side of the amount is its direction: an inflow fills kPrzychodMa and leaves kRozchodWn
    // empty, an outflow the reverse. Wiersz reads the direction from this.
    FlexCellSet(*gridPoz, kRozchodWn, p.wplyw ? QString() : kwotaTekst(p.kwota));
    FlexCellSet(*gridPoz, kPrzychodMa, p.wplyw ? kwotaTekst(p.kwota) : QString());
    FlexCellSet(*gridPoz, kUwagi, p.uwagi);
    FlexCellSet(*gridPoz, kWyroznik, p.indwks);
    FlexCellSet(*gridPoz, kZRodzaj, p.zRodzaj);
    // The settled document's register and number are written just for a line that settles
    // something; otherwise the cells are blank.
    FlexCellSet(*gridPoz, kZRejestr, p.rozlicza() && !p.zRejestr.isNull() ? p.zRejestr.toString() : QString());
    FlexCellSet(*gridPoz, kZNumer, p.rozlicza() ? p.zNumer : QString());
    // Loading a statement sets this mark too, which is why PoprawBADOK clears it afterwards.
    m_zmiany = true;
    m_pisanie = pisanie;
}

// The reverse of WpiszWiersz for a given row, where row 1 is the first line. A field added to the
// line must get a column and a place in both.
PozycjaWyciagu dokBADOK::Wiersz(int wiersz) const
{
    PozycjaWyciagu p;
    auto komorka = [&](const QString &klucz) {
        // The column is found by its heading in row 0, so the order of kKolumny can change without
        // touching this; a key not found gives an empty text.
        for (int c = 0; c < gridPoz->cols(); ++c)
            if (gridPoz->textMatrix(0, c) == klucz)
                return gridPoz->textMatrix(wiersz, c);
        return QString();
    };
    p.dataopb = platform::fromIsoDate(platform::shortDateToIso(komorka(kDataOper)));
    const QString op = komorka(kIndopb);
    // An empty cell becomes a null value, not operation 0.
    p.indopb = op.isEmpty() ? QVariant() : QVariant(op.toLongLong());
    const QString wn = komorka(kRozchodWn);
    // An empty kRozchodWn cell makes the line an inflow: 250 under kPrzychodMa alone reads back as
    // an inflow of 250, and 250 under kRozchodWn as an outflow.
    p.wplyw = wn.isEmpty();
    p.kwota = Money::parse(p.wplyw ? komorka(kPrzychodMa) : wn);
    p.dotyczy = komorka(kDotyczy);
    p.indkon = komorka(kIndkon).toLongLong();
    p.nazkon = komorka(kKontrahent);
    p.uwagi = komorka(kUwagi);
    p.indwks = komorka(kWyroznik);
    p.zRodzaj = komorka(kZRodzaj);
    const QString rej = komorka(kZRejestr);
    p.zRejestr = rej.isEmpty() ? QVariant() : QVariant(rej.toLongLong());
    p.zNumer = komorka(kZNumer);
    return p;
}

void dokBADOK::WpiszBAPOZ(const std::vector<PozycjaWyciagu> &pozycje)
{
    m_pisanie = true;
    forms_common::FlexClear(*gridPoz);
    // The names are read once for all the lines. If that fails the error is reported and the lines
    // are still written, with empty names.
    QHash<QString, QString> nazwy;
    try {
        const platform::db::RecordSet rs = db()->snapshot(QStringLiteral("SELECT Indopb, Nazwa FROM swopb"));
        for (const QVariantList &r : rs.rows())
            nazwy.insert(r.at(0).toString(), r.at(1).toString());
    } catch (...) {
        blad(QStringLiteral(":NazwaOperacji"));
    }
    // One row more than the lines, for the heading; without lines the grid stays as FlexClear left
    // it.
    if (!pozycje.empty())
        gridPoz->setRows(int(pozycje.size()) + 1);
    for (std::size_t i = 0; i < pozycje.size(); ++i) {
        gridPoz->setRow(int(i) + 1);
        WpiszWiersz(pozycje[i], nazwy.value(pozycje[i].indopb.toString()));
    }
    gridPoz->setRow(1);
    m_pisanie = false;
    // Summed once, after the last line, and not for every row written.
    SumujWartosc();
}

// Keeps Lp equal to the row's number, which WstawWiersz relies on when it looks up an existing
// line.
void dokBADOK::NumerujWiersze()
{
    for (int r = 1; r < gridPoz->rows(); ++r)
        gridPoz->setTextMatrix(r, 0, QString::number(r));
}

// ---- line buttons -----------------------------------------------------------

dokBAPOZ *dokBADOK::otworzPozycje()
{
    core::Klepsydra hourglass;
    const bool nowe = !m_pozycja;
    if (nowe)
        m_pozycja = new dokBAPOZ(this);
    // Set at every opening and not just at the first, since the statement date may have changed in
    // between.
    m_pozycja->DokParent = this;
    m_pozycja->parDatawyc = txtDatawyc->date();
    if (nowe)
        UstawPozycjeObok();
    m_pozycja->setWindowState(m_pozycja->windowState() & ~Qt::WindowMinimized);
    m_pozycja->show();
    // A window manager may place a new window as it likes (over the middle
    // of its owner): once shown, it is put beside the statement again.
    if (nowe)
        UstawPozycjeObok();
    m_pozycja->raise();
    return m_pozycja;
}

void dokBADOK::UstawPozycjeObok()
{
    // Beside the statement, right or left of it, where the screen has room;
    // when only the two side by side fit, the statement moves aside. On a
    // screen too narrow for both the line editor covers the statement's
    // lines, never its buttons.
    const QRect g = frameGeometry();
    // The line editor may not have been shown yet and then has no frame of its own to measure, so
    // this window's frame is added to its size.
    const QSize ramka = g.size() - size();   // the line editor is framed alike
    const QSize r = m_pozycja->size() + ramka;
    QScreen *ekranOkna = screen();
    // Without a screen the area is taken as this window plus the line editor's width, so the place
    // at the right fits.
    const QRect ekran = ekranOkna ? ekranOkna->availableGeometry() : QRect(g.topLeft(), g.size() + QSize(r.width(), 0));
    int x = 0;
    // The right edge of a QRect is its last pixel. On a screen 1920 wide, a statement at 100 and
    // 800 wide ends at 899; an editor 600 wide would need up to 1499, so it goes to 900.
    if (g.right() + r.width() <= ekran.right()) {
        x = g.right() + 1;
    } else if (g.left() - r.width() >= ekran.left()) {
        x = g.left() - r.width();
    } else if (g.width() + r.width() <= ekran.width()) {
        // The free width is split evenly on both sides: on a screen 1600 wide, windows of 800 and
        // 600 leave 200, so the statement moves to 100 and the editor stands at 900.
        const int lewo = ekran.left() + (ekran.width() - g.width() - r.width()) / 2;
        move(lewo, g.top());
        x = lewo + g.width();
    } else {
        x = std::max(ekran.left(), g.left());
    }
    int y = g.top();
    if (x >= g.left() && x < g.left() + g.width())
        y = g.bottom() + 1 - r.height();   // over the lines, below the buttons
    // std::clamp needs a lower bound not above the upper one. For a window larger than the screen
    // the inner max makes both bounds equal, and its top left corner stays in view.
    y = std::clamp(y, ekran.top(), std::max(ekran.top(), ekran.bottom() + 1 - r.height()));
    x = std::clamp(x, ekran.left(), std::max(ekran.left(), ekran.right() + 1 - r.width()));
    m_pozycja->move(x, y);
}

void dokBADOK::cmdPozNowa_Click()
{
    dokBAPOZ *p = otworzPozycje();
    // When the user stays with a line not yet added, the line editor is left as it is and no new
    // line is started.
    if (!p->ZachowajNiedodana())
        return;
    p->cmdNowa_Click();
    p->activateWindow();
}

// The line editor is opened before the line is copied, because WpiszPozycjeOkno does nothing while
// it is hidden. On a blank row it opens without a copy.
void dokBADOK::cmdPozPopraw_Click()
{
    dokBAPOZ *p = otworzPozycje();
    if (gridPoz->row() >= 1 && !gridPoz->textMatrix(gridPoz->row(), 0).isEmpty())
        WpiszPozycjeOkno();
    p->activateWindow();
    p->cmbIndopb->setFocus();
}

void dokBADOK::cmdPozUsun_Click()
{
    // Held through the removal so that the grid's moves do not copy a line into the editor
    // halfway.
    m_pisanie = true;
    const int wiersz = gridPoz->row();
    if (LiczbaPozycji() > 0 && wiersz >= 1) {
        if (gridPoz->rows() > 2) {
            // removeRow counts from below the heading, hence one less.
            gridPoz->removeRow(wiersz - 1);
            NumerujWiersze();
            // The line after the deleted one becomes current, or the new last one: deleting 2 of 3
            // stands on the former third, deleting 3 of 3 on the second.
            gridPoz->setRow(std::min(wiersz, gridPoz->rows() - 1));
        } else {
            // The last remaining line is blanked and its row kept, which is how LiczbaPozycji
            // recognises an empty statement and where WstawWiersz puts the next line.
            for (int c = 0; c < gridPoz->cols(); ++c)
                gridPoz->setTextMatrix(1, c, QString());
        }
        m_zmiany = true;
    }
    m_pisanie = false;
    SumujWartosc();
    // The line editor shows the line now current (a line being corrected
    // there may have been the one deleted).
    if (m_pozycja && m_pozycja->isVisible()) {
        if (LiczbaPozycji() > 0)
            WpiszPozycjeOkno();
        else
            m_pozycja->cmdNowa_Click();
    }
}

// Copies the current line into the open line editor for a correction.
void dokBADOK::WpiszPozycjeOkno()
{
    if (!m_pozycja || !m_pozycja->isVisible())
        return;
    const int wiersz = gridPoz->row();
    if (wiersz < 1 || gridPoz->textMatrix(wiersz, 0).isEmpty())
        return;
    try {
        // Asked before the copy overwrites the editor; if the user stays with the pending line,
        // the editor keeps it although the grid stands on another row.
        if (!m_pozycja->ZachowajNiedodana())
            return;
        const int lp = gridPoz->textMatrix(wiersz, 0).toInt();
        QString nazwa;
        // The operation's name is not part of PozycjaWyciagu, so it is taken from the grid
        // separately.
        for (int c = 0; c < gridPoz->cols(); ++c)
            if (gridPoz->textMatrix(0, c) == kNazwaOperacji)
                nazwa = gridPoz->textMatrix(wiersz, c);
        m_pozycja->PokazPozycje(lp, Wiersz(wiersz), nazwa);
    } catch (...) {
        blad(QStringLiteral(":WpiszPozycjeOkno"));
    }
}

bool dokBADOK::PozycjaRozliczajaca(const QString &zRodzaj, qint64 zRejestr, const QString &zNumer,
                                   const QString &rozRodzaj, qint32 rozRejestr, const QString &rozDokument)
{
    // The row that asked for the settlement is remembered until a save, where Zapisz passes it to
    // cash::RozrachunkiPoZapisie.
    RozRodzaj = rozRodzaj;
    RozRejestr = rozRejestr;
    RozDokument = rozDokument;
    cmdPozNowa_Click();
    // A line still pending here means cmdPozNowa_Click turned back at the user's answer; filling
    // in the settlement would overwrite that line.
    if (!m_pozycja || m_pozycja->PozycjaNiedodana())
        return false;
    return m_pozycja->Rozlicz(zRodzaj, zRejestr, zNumer);
}

// ---- loading and resetting ----------------------------------------------------

void dokBADOK::NowyDokument()
{
    // Taken before FormClear empties the field, so that statements entered one after another keep
    // the same registration date.
    const QDate rejestracja = txtData->date();
    setWindowTitle(kTytulWyciagu + QStringLiteral(" [Nowy]"));
    m_wyciag = WyciagBankowy{};
    forms_common::FormClear(this);
    cbDrukuj->setChecked(false);
    txtData->setDate(rejestracja.isValid() ? rejestracja : QDate::currentDate());
    m_pisanie = true;
    forms_common::FlexClear(*gridPoz);
    m_pisanie = false;
    // The number and the balance come after the date and the emptied m_wyciag, on which they
    // depend; the totals come last, after the grid is cleared.
    UstawNumer();
    UstawStanPoczatkowy();
    SumujWartosc();
    // The marks are cleared at the end, because filling the fields above must not count as the
    // user's change.
    m_zmiany = false;
    forms_common::FormDataChangedSet(this, false);
}

void dokBADOK::PoprawBADOK(const QString &numer)
{
    try {
        // Clearing first leaves an empty new statement on the screen when the number is not found.
        NowyDokument();
        BazaOdczytuUstaw();
        const std::optional<WyciagBankowy> w = WyciagOdczyt(*db(), Rejestr(), numer);
        if (!w) {
            rozmowa().komunikat(core::MessageBox::Information, core::ProgramTytul(), KomunikatBrakWyciagu(numer));
            return;
        }
        setWindowTitle(kTytulWyciagu + QStringLiteral(" [Poprawa]"));
        m_wyciag = *w;
        // The lines live in the grid from here on; m_wyciag is kept for the identity and the stamp
        // that Szkic passes on.
        m_wyciag.pozycje.clear();
        txtNumer->setText(w->numer);
        txtData->setDate(w->data);
        txtDatawyc->setDate(w->datawyc);
        txtDatado->setDate(w->datado);
        txtStanPocz->setMoney(w->saldoPocz);
        txtUwagi->setText(w->uwagi);
        WpiszBAPOZ(w->pozycje);
        // The opening balance is the chain's; the number is the register's
        // to give or the user's to edit, as for a new statement.
        registers::NumeracjaRejestru n;
        bool odczytana = false;
        try {
            odczytana = registers::NumerSzablonOdczyt(*db(), kSwrba, Rejestr(), n);
        } catch (...) {
            core::ErrorLog(QStringLiteral("dokBADOK.PoprawBADOK"));
        }
        // The rule of UstawNumer without its case of a missing number, as a stored statement has
        // one.
        forms_common::ControlEnable(txtNumer, !odczytana || !n.NumAuto || n.NumEdycja);
        forms_common::ControlEnable(txtStanPocz, false);
        m_zmiany = false;
        forms_common::FormDataChangedSet(this, false);
    } catch (...) {
        blad(QStringLiteral(":PoprawBADOK"));
        // A load that broke off halfway is cleared, so that a partly filled form is not taken for
        // the statement.
        NowyDokument();
    }
}

void dokBADOK::showEvent(QShowEvent *event)
{
    DokRejestru::showEvent(event);
    // A line editor already made comes back together with the statement; none is created here.
    if (m_pozycja && !m_pozycja->isVisible()) {
        m_pozycja->setWindowState(m_pozycja->windowState() & ~Qt::WindowMinimized);
        m_pozycja->show();
    }
}

void dokBADOK::Wczytaj(const QString &numer)
{
    // Dropped without a question, so a line typed for the previous statement cannot be added to
    // the one loaded now.
    if (m_pozycja)
        m_pozycja->PorzucNiedodana();
    PoprawBADOK(numer);
}

void dokBADOK::ZamknijBezPytania()
{
    if (m_pozycja)
        m_pozycja->BaseChange();
    // Both change marks and the question itself are switched off before close(), so that closing
    // goes through unasked.
    m_zmiany = false;
    forms_common::FormDataChangedSet(this, false);
    setPytanieZamkniecia(false);
    close();
}

void dokBADOK::BaseChange()
{
    if (m_pozycja)
        m_pozycja->BaseChange();
    m_zmiany = false;
    DokOkno::BaseChange();
}

// Gathers the window's contents without changing them. The dok fields name the stored statement as
// it was loaded and `numer` is what the field holds now, so a changed number still points back to
// its old record.
WyciagBankowy dokBADOK::Szkic() const
{
    WyciagBankowy w;
    w.dokIndrba = m_wyciag.dokIndrba;
    w.dokNumer = m_wyciag.dokNumer;
    w.dokStempel = m_wyciag.dokStempel;
    w.zmieniony = m_zmiany;
    w.numer = txtNumer->text().trimmed();
    w.numerTylkoDoOdczytu = !txtNumer->isEnabled();
    w.data = txtData->date();
    w.datawyc = txtDatawyc->date();
    // isVisibleTo asks whether the field is shown within this window, even while the window itself
    // is hidden, so the end date is lost just for a daily register.
    w.datado = txtDatado->isVisibleTo(this) ? txtDatado->date() : QDate();
    w.saldoPocz = txtStanPocz->money();
    w.uwagi = txtUwagi->text();
    const int n = LiczbaPozycji();
    w.pozycje.reserve(std::size_t(n));
    // With no lines n is 0 and the blank row is not taken for a line.
    for (int r = 1; r <= n; ++r)
        w.pozycje.push_back(Wiersz(r));
    return w;
}

bool dokBADOK::DaneZmienione() const
{
    // Any field changed counts, a date or the remarks of a statement
    // without lines too.
    return !tylkoOdczyt() && (m_zmiany || forms_common::FormDataChanged(const_cast<dokBADOK *>(this)));
}

QString dokBADOK::PytanieZmian() const
{
    return QStringLiteral("Zapisać zmiany w dokumencie Nr ") + txtNumer->text() + QStringLiteral("?");
}

bool dokBADOK::PytanieZamkniecia()
{
    if (m_pozycja && !m_pozycja->ZachowajNiedodana())
        return false;
    // The answer about the line holds for the statement's question and the
    // save its "Tak" starts; after "Anuluj" the line is still pending.
    const QScopedValueRollback<bool> odpowiedziano(m_pozycjaUzgodniona, true);
    return DokOkno::PytanieZamkniecia();
}

// Saves in a fixed order: the database, the register, a pending line, the draft, then the save
// itself. Any failure up to there returns false with the statement still in the window; after it
// the lists are refreshed, the form is emptied and the printout follows.
bool dokBADOK::Zapisz()
{
    platform::db::Database *baza = BazaZapisu(QStringLiteral("wyciąg bankowy"));
    if (!baza)
        return false;
    // When the current register has changed under a new statement, the save stops with a message
    // and the user must check the statement and save again.
    if (!NowyWBiezacymRejestrze(kRejestrZmieniony))
        return false;
    // A line typed in the line editor and not yet added is asked about,
    // at every save while it is there.
    if (m_pozycja && !m_pozycjaUzgodniona && !m_pozycja->ZachowajNiedodana())
        return false;
    std::optional<RejestrBanku> rejestr;
    try {
        // A failed read is reported as an error, while a register that does not exist gives its
        // own warning below; both stop the save.
        rejestr = RejestrBankuOdczyt(*baza, Rejestr());
    } catch (...) {
        blad(QStringLiteral(":ZapiszDokument"));
        return false;
    }
    if (!rejestr) {
        rozmowa().komunikat(core::MessageBox::Warning, core::ProgramTytul(), kBrakRejestru);
        return false;
    }
    // The statement date is copied whether or not the focus ever left the
    // registration date.
    DataWyciaguZRejestracji();
    // Taken after the pending line is settled and the statement date filled in, so both are in the
    // draft.
    WyciagBankowy w = Szkic();
    w.zapisUzgodniony = ZapisUzgodniony();
    ZapisWyciaguWynik wynik;
    ZapiszDokument(*baza, w, *rejestr, core::UzytkownikId, rozmowa(), wynik, windowTitle());
    if (!wynik.ok()) {
        switch (wynik.fokus) {
        case ZapisWyciaguWynik::PoleNumer: txtNumer->setFocus(); break;
        case ZapisWyciaguWynik::PoleData: txtData->setFocus(); break;
        case ZapisWyciaguWynik::PolePozycje:
            gridPoz->setFocus();
            // `wynik.pozycja` counts lines from 1 like the grid's rows, and a number outside the
            // grid moves nothing; selectRow starts from 0.
            if (wynik.pozycja >= 1 && wynik.pozycja < gridPoz->rows()) {
                gridPoz->setRow(wynik.pozycja);
                gridPoz->selectRow(wynik.pozycja - 1);
            }
            break;
        default: break;
        }
        return false;
    }

    // After the commit nothing is undone: each step goes on past a failure.
    if (QWidget *lista = forms_common::FormFind(QStringLiteral("karBADOK")))
        KarParent = lista;
    // The list shows the current register's statements only.
    if (Rejestr() == core::RejestrBankId)
        KarParentOdswiez(wynik.tryb, wynik.numer);
    if (auto *operacje = forms_common::FormMember<forms_common::WndKarRefresh>(
            forms_common::FormFind(QStringLiteral("karBAPOZ")))) {
        try {
            operacje->KarRefresh(true);
        } catch (...) {
            core::ErrorLog(QStringLiteral("dokBADOK.KarRefresh"));
        }
    }
    // The tick and the print values are taken before NowyDokument clears the form.
    const bool drukuj = cbDrukuj->isChecked();
    const std::vector<QVariant> wydruk = WartosciWydruku({wynik.numer});
    NowyDokument();
    if (drukuj) {
        try {
            // The editor steps aside for the print dialog over the main
            // window; minimised, an owned window would take its owner (the
            // whole program) with it.
            hide();
            reports::ReportPrint(forms_common::MdiMenuWidget(), QStringLiteral("DOKWB"), QString(),
                                 QStringLiteral("Drukuj - Wyciąg bankowy"), wydruk);
        } catch (...) {
            blad(QStringLiteral(":DrukujDokument"));
        }
    }
    // The settlements window rebuilds and, when this statement settled the
    // row it handed over, stands on that row again (as after a cash save)
    // and takes the keys as the editor closes, in front of the statements;
    // after the printout when one was asked for.
    try {
        if (QWidget *rozrachunki = cash::RozrachunkiPoZapisie(RozRodzaj, RozRejestr, RozDokument))
            KarParent = rozrachunki;
    } catch (...) {
        core::ErrorLog(QStringLiteral("dokBADOK.RozrachunkiPoZapisie"));
    }
    // Forgotten after the save, so that the next statement does not lead back to a row it did not
    // settle.
    RozRodzaj.clear();
    RozRejestr = 0;
    RozDokument.clear();
    return true;
}

void dokBADOK::DataWyciaguZRejestracji()
{
    // A daily register's statement date follows the registration date
    // when it is empty.
    if (m_dzienny && txtDatawyc->date().isNull() && txtData->date().isValid())
        txtDatawyc->setDate(txtData->date());
}

void dokBADOK::Ukryte()
{
    // One editor at a time, set up afresh when it opens again; the question
    // was asked (or the statement saved) on the way here.
    m_zmiany = false;
    forms_common::FormDataChangedSet(this, false);
    if (m_pozycja) {
        m_pozycja->PorzucNiedodana();
        m_pozycja->hide();
    }
    setPytanieZamkniecia(false);
    close();
}

bool dokBADOK::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtData && event->type() == QEvent::FocusOut) {
        DataWyciaguZRejestracji();
        // A number the user cannot edit was given for the earlier date, so it is asked for again;
        // an editable one, perhaps typed, is left alone.
        if (nowy() && !txtNumer->isEnabled())
            UstawNumer();
    } else if (watched == gridPoz && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Plain keys act as the line buttons and are consumed; with a modifier they go on to the
        // base class.
        if (ke->modifiers() == Qt::NoModifier) {
            switch (ke->key()) {
            case Qt::Key_Insert:
                cmdPozNowa_Click();
                return true;
            case Qt::Key_Delete:
                cmdPozUsun_Click();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                cmdPozPopraw_Click();
                return true;
            default:
                break;
            }
        }
    }
    return DokOkno::eventFilter(watched, event);
}

// An empty number opens the editor on a new statement, any other on the stored one of the
// program's current bank register. `lista` is the list window handed on to the editor.
dokBADOK *WyciagBankowyOtworz(QWidget *lista, const QString &numer)
{
    dokBADOK *w = forms_common::DokOkno::Otworz<dokBADOK>(QStringLiteral("dokBADOK"), forms_common::MdiMenuWidget());
    if (numer.isEmpty()) {
        w->Nowy(lista);
        return w;
    }
    w->Popraw(lista, core::RejestrBankId, numer);
    return w;
}

} // namespace bank
