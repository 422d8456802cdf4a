/*
 * Shows the bank statements of the current register and period as a list, with the lines of the
 * current statement in a second grid below it. Filter boxes are copied into m_filtry, and both the
 * list query and the column layout work from that copy. A row change, a rebuild or a save ends in
 * PozRefresh, which reads the lines for the current number and register. Rights are worked out in
 * prawa as the enabled state of the buttons, and New, Edit and Delete test that state again
 * because keys and menus reach them without a button. A change of database goes through zaladuj,
 * which the constructor also uses.
 */
#include "bank/forms/karBADOK.h"

#include "bank/forms/dokBADOK.h"
#include "bank/usunwyciag.h"
#include "bank/wyciag.h"
#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/programcontext.h"
#include "core/rozmowa.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/grid/gridheader.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/list/pasma.h"
#include "forms_common/windows/bezodswiezania.h"
#include "forms_common/windows/dlugapraca.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/woldate.h"
#include "platform/db/database.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace bank {

using forms_common::TwipsToPixels;
using platform::controls::WolDate;

karBADOK::karBADOK(QWidget *parent) : KarOkno(QStringLiteral("karBADOK"), kTytulWyciagow, Rodzaj::Kartoteka, parent)
{
    txtNumer = new QLineEdit;
    txtNumer->setObjectName(QStringLiteral("txtNumer"));
    txtNumer->setMaxLength(20);
    txtDataod = new WolDate;
    txtDataod->setObjectName(QStringLiteral("txtDataod"));
    txtDatado = new WolDate;
    txtDatado->setObjectName(QStringLiteral("txtDatado"));
    txtUwagi = new QLineEdit;
    txtUwagi->setObjectName(QStringLiteral("txtUwagi"));

    // A band's designed width is also its least; the bands show their labels whole.
    forms_common::PasmaListy pasma(pasek(), {.kontrolkaMinimum = 900});
    pasma.filtry({
        {"pboxNumer", QStringLiteral("Numer"), txtNumer, 1200, 1200},
        {"pboxDataod", QStringLiteral("&Od daty"), txtDataod, 1300, 1300},
        {"pboxDatado", QStringLiteral("&Do daty"), txtDatado, 1300, 1300},
        {"pboxUwagi", QStringLiteral("Uwagi"), txtUwagi, 1500, 1500},
    });
    // The 5 is the number of buttons listed below, so adding or removing one means changing it
    // too.
    constexpr int kPrzyciski = 5 * forms_common::kPrzyciskListy.width() + 60;
    // The buttons are handed back through the addresses given here; everything below that uses
    // cmdWybierz and the others has to come after this call.
    pasma.przyciski({{"cmdWybierz", QStringLiteral("Wybierz"), &cmdWybierz},
                     {"cmdNowy", QStringLiteral("&Nowy"), &cmdNowy},
                     {"cmdPopraw", QStringLiteral("&Popraw"), &cmdPopraw},
                     {"cmdUsun", QStringLiteral("&Usuń"), &cmdUsun},
                     {"cmdZamknij", QStringLiteral("Z&amknij"), &cmdZamknij}},
                    {.minimum = kPrzyciski, .szerokosc = kPrzyciski});
    pasma.ustawSzerokosci();
    cmdWybierz->setDefault(true);

    // The statements above, the lines of the current one below (six tenths
    // of the height to the statements).
    m_gridPoz = new QTableView;
    m_gridPoz->setObjectName(QStringLiteral("gridBAPOZ"));
    m_gridPoz->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_gridPoz->setSelectionMode(QAbstractItemView::SingleSelection);
    m_gridPoz->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gridPoz->setWordWrap(false);
    m_gridPoz->setTabKeyNavigation(false);
    m_gridPoz->setCornerButtonEnabled(false);
    m_gridPoz->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Rows follow the font but never go under 15 pixels: a font 16 pixels high gives 20, one of 10
    // pixels gives 15.
    m_gridPoz->verticalHeader()->setDefaultSectionSize(std::max(15, m_gridPoz->fontMetrics().height() + 4));
    m_gridPoz->verticalHeader()->setFixedWidth(TwipsToPixels(240));
    auto *uklad = qobject_cast<QVBoxLayout *>(layout());
    m_podzial = new QSplitter(Qt::Vertical, this);
    m_podzial->setObjectName(QStringLiteral("CoolOkno"));
    m_podzial->setChildrenCollapsible(false);
    // The list's place in the layout is taken before the list is removed, so that the splitter
    // holding both grids can go back into the same position.
    const int miejsce = uklad->indexOf(grid());
    uklad->removeWidget(grid());
    m_podzial->addWidget(grid());
    m_podzial->addWidget(m_gridPoz);
    m_podzial->setStretchFactor(0, 6);
    m_podzial->setStretchFactor(1, 4);
    uklad->insertWidget(miejsce, m_podzial, 1);

    // "Wybierz", Enter in a filter box: the quick filters without the saved filter.
    connect(cmdWybierz, &QPushButton::clicked, this, [this] { KarRefresh(false); });
    connect(cmdNowy, &QPushButton::clicked, this, [this] { cmdNowy_Click(); });
    connect(cmdPopraw, &QPushButton::clicked, this, [this] { cmdPopraw_Click(); });
    connect(cmdUsun, &QPushButton::clicked, this, [this] { cmdUsun_Click(); });
    connect(cmdZamknij, &QPushButton::clicked, this, [this] { forms_common::FormUnload(this); });

    KarKlawisze({.pierwszyFiltr = txtNumer,
                 .wybierz = cmdWybierz,
                 .polaWybierz = {txtNumer, txtUwagi},
                 .rejestrCombo = QStringLiteral("cmbBankRejestr")});

    // Comes last because loading sets the buttons' state and gives the lines grid its model, so
    // both must already exist.
    zaladuj();
}

// Loads the window for the database now open. The lines model is tied to one database, so a
// different database gets a new model, while a repeated load on the same one keeps the model it
// has. The old model is released only after the grid has been switched to the new one.
void karBADOK::zaladuj()
{
    prawa();
    KarLoad();
    if (platform::db::Database *db = core::KontekstOkien().baza()) {
        if (!m_modelPoz || &m_modelPoz->database() != db) {
            auto *stary = m_modelPoz;
            m_modelPoz = new forms::grid::GridModel(*db, this);
            m_modelPoz->setErrorHandler([this](const QString &procedure, const platform::db::DbError &e) {
                const core::ErrorInfo info{e.number(), e.source(), e.message()};
                // The report waits until control is back in the event loop, so no message opens in
                // the middle of the model's own work. The error is copied into info because the
                // reference e need not live that long, and with this as context the report is
                // dropped if the window goes first.
                QTimer::singleShot(0, this, [this, info, procedure] {
                    core::ErrorReport(info, windowTitle() + QStringLiteral(":PozRefresh:") + procedure);
                });
            });
            m_gridPoz->setModel(m_modelPoz);
            if (stary)
                stary->deleteLater();
        }
    }
    polaczWiersz();
    UstawKolumnyRejestru();
    // Forced, because another database can hold the same statement number in the same register id,
    // which PozRefresh would otherwise take for the lines already shown.
    PozRefresh(true);
}

// The lines follow the current row of the statements (the model, and so
// its selection model, changes with the database).
void karBADOK::polaczWiersz()
{
    // Drops the link to the earlier selection model, so that one row change does not start two
    // reads. On the first load m_wiersz is empty and this does nothing.
    disconnect(m_wiersz);
    if (grid()->selectionModel())
        m_wiersz = connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this,
                           [this] { PozRefresh(); });
}

bool karBADOK::TylkoOdczyt() const
{
    return core::KontekstOkien().tylkoOdczyt(kSwrba, core::RejestrBankId);
}

// New, Edit and Delete follow the user's right to the current register;
// without a current register New stays on and offers to define one.
void karBADOK::prawa()
{
    const bool rejestr = core::RejestrBankId > 0;
    bool edycja = false;
    try {
        // The right is asked for only when there is a register; a failure while asking ends in the
        // catch below with editing off.
        edycja = rejestr && !TylkoOdczyt();
    } catch (...) {
        edycja = false;   // any doubt: view only
        core::ErrorLog(QStringLiteral("karBADOK.UserReadOnly"));
    }
    // Without a register only New is on; with a register the user may edit all three are allowed,
    // and with a view-only register none is.
    cmdNowy->setEnabled(edycja || !rejestr);
    PrzyciskWiersza(cmdPopraw, edycja);
    PrzyciskWiersza(cmdUsun, edycja);
}

// The button's state is the one record of the right to add, so this answer cannot differ from what
// prawa decided.
bool karBADOK::NowyDostepny() const
{
    return cmdNowy->isEnabled();
}

// Takes a snapshot of the boxes, register and period. Text typed afterwards has no effect on the
// query or the filter description until this runs again.
void karBADOK::SzybkieFiltryCzytaj()
{
    m_filtry.rejestr = core::RejestrBankId;
    m_filtry.dzienny = core::RejestrBankRodzaj == kRejestrDzienny;
    m_filtry.numer = txtNumer->text();
    m_filtry.dataOd = txtDataod->date();
    m_filtry.dataDo = txtDatado->date();
    m_filtry.uwagi = txtUwagi->text();
    m_filtry.miesiac = core::OkresMiesiac;
    m_filtry.rok = core::OkresRok;
}

forms::grid::ListQuery karBADOK::ListaZapytanie() const
{
    return BadokZapytanie(m_filtry);
}

// Column 3 is "Data wyc." of a daily register and "Od dnia" of a period
// register, which alone shows "Do dnia".
void karBADOK::UstawKolumnyRejestru()
{
    // Reads the register kind from m_filtry and not from the current register, so the filters must
    // have been read for that register before this is called.
    grid()->setColumnHidden(KolDatado, m_filtry.dzienny);
    // A column left almost closed would look missing in a period register: a width under 300 twips
    // becomes 1200, while one of 900 is kept as the user set it.
    if (!m_filtry.dzienny && grid()->columnWidth(KolDatado) < TwipsToPixels(300))
        grid()->setColumnWidth(KolDatado, TwipsToPixels(1200));
}

void karBADOK::KarRefresh(bool useFilter, const QString &query, const QString &queryHaving, const QString &opisFiltr,
                          const QString &nazwaFiltr)
{
    KarOkno::KarRefresh(useFilter, query, queryHaving, opisFiltr, nazwaFiltr);
    // Forced, since the same statement may still be current while its lines have changed.
    PozRefresh(true);
}

// The quick filters stay as they were applied.
void karBADOK::KarRefreshRow(const QString &mode, const QVariant &key)
{
    // A statement's save or deletion drops the applied saved filter: the
    // list then shows the statement saved whatever the filter held.
    if (Filtr().isActive())
        KarRefresh(false);
    // The number is looked up together with the register, the same pair by which PozRefresh tells
    // statements apart.
    KarRefreshRowNumeru(mode, key, QStringLiteral("badok"), QStringLiteral("Indrba"), core::RejestrBankId);
    PozRefresh(true);
}

void karBADOK::KarSumuj(bool wskSuma)
{
    const forms_common::Bezodswiezania bezOdswiezania(this);
    m_gridPoz->setVisible(!wskSuma);
    KarOkno::KarSumuj(wskSuma);
    // Asks what actually shows instead of trusting wskSuma: if the base ended without a sum row,
    // the lines grid hidden above comes back.
    if (!SumaWidoczna())
        m_gridPoz->setVisible(true);
}

// Reads the lines of the current statement, unless they are already shown. Moving between columns
// of one row also signals a change of the current cell; number and register are then unchanged and
// the query is skipped.
void karBADOK::PozRefresh(bool zawsze)
{
    if (!m_modelPoz)
        return;
    const QString numer = BiezacyNumer();
    if (!zawsze && numer == m_pozNumer && core::RejestrBankId == m_pozRejestr)
        return;
    // Remembered before the query runs, so a failed read is not repeated at each step within the
    // same row; another row or a forced call tries again.
    m_pozNumer = numer;
    m_pozRejestr = core::RejestrBankId;
    try {
        const forms::grid::ListQuery q = BapozWyciaguZapytanie(core::RejestrBankId, numer);
        // Has to be asked before setQuery fills the fields. Widths are set only on a model's first
        // query, so columns the user resizes later keep their size from statement to statement.
        const bool pierwszy = m_modelPoz->query().fields.empty();
        m_modelPoz->setQuery(q);
        m_modelPoz->setSortOrder(q.initialOrder());
        m_modelPoz->refresh();
        if (pierwszy) {
            for (int i = 0; i < q.fieldCount(); ++i) {
                m_gridPoz->setColumnWidth(i, std::max(1, TwipsToPixels(q.fields[std::size_t(i)].widthTwips)));
                forms::grid::PoszerzDoTytulu(m_gridPoz->horizontalHeader(), i, false);
            }
        }
    } catch (...) {
        KarBlad(QStringLiteral("PozRefresh"));
    }
}

// Gives an empty text when there is no model, no current row or a row past the end; Edit and
// Delete take that as nothing to do.
QString karBADOK::BiezacyNumer() const
{
    forms::grid::GridModel *model = const_cast<karBADOK *>(this)->DataSource();
    const int wiersz = biezacyWiersz();
    if (!model || wiersz < 0 || wiersz >= model->rowCount())
        return {};
    const QVariantList wartosci = model->rowValues(wiersz);
    return wartosci.size() > KolNumer ? wartosci[KolNumer].toString() : QString();
}

void karBADOK::cmdNowy_Click()
{
    Nowy();
}

dokBADOK *karBADOK::Nowy()
{
    if (!cmdNowy->isEnabled())
        return nullptr;
    // New is also enabled without a register, so this is where one is required; the editor opens
    // only if the answer is positive.
    if (!forms_common::BankRejestrWymagany())
        return nullptr;
    core::Klepsydra hourglass;
    dokBADOK *w = forms_common::DokOkno::Otworz<dokBADOK>(QStringLiteral("dokBADOK"), forms_common::MdiMenuWidget());
    return w->Nowy(this) ? w : nullptr;
}

void karBADOK::cmdPopraw_Click()
{
    if (!cmdPopraw->isEnabled() || core::RejestrBankId <= 0)
        return;
    const QString numer = BiezacyNumer();
    if (numer.isEmpty())
        return;
    core::Klepsydra hourglass;
    WyciagBankowyOtworz(this, numer);
}

void karBADOK::cmdUsun_Click()
{
    if (!cmdUsun->isEnabled())
        return;
    const QString numer = BiezacyNumer();
    if (numer.isEmpty())
        return;
    try {
        forms::grid::GridModel *model = DataSource();
        // The neighbour is read now because the row will be gone after the delete. With five rows,
        // deleting row 2 picks row 3 and deleting row 4 picks row 3; deleting the only row gives
        // -1 and so an empty number.
        const int wiersz = biezacyWiersz();
        // The statement current afterwards: the next row, or the one before
        // when the deleted one is the last row.
        const int sasiedni = wiersz + 1 < model->rowCount() ? wiersz + 1 : wiersz - 1;
        const QString sasiedniNumer = sasiedni >= 0 && sasiedni < model->rowCount()
            ? model->rowValues(sasiedni).value(KolNumer).toString()
            : QString();
        const std::optional<RejestrBanku> rejestr = RejestrBankuOdczyt(model->database(), core::RejestrBankId);
        if (!rejestr)
            return;
        UsuniecieWyciaguWynik wynik;
        {
            // Input given while the statement goes is dropped (one
            // transaction: it cannot stop halfway).
            forms_common::PracaKrokami praca(QStringLiteral("Usuwanie wyciągu"));
            // The outcome comes back in wynik. The enclosing block ends praca before the list is
            // refreshed or the editor opened.
            UsunWyciag(model->database(), *rejestr, numer, core::KontekstOkien().rozmowa(), wynik, Caption(),
                       praca.krok());
        }
        // Three outcomes: deleted, so the list moves to the neighbour and the settlements are
        // refreshed; to be corrected instead, so the editor opens on the row still current; or
        // neither, and the window stays as it was.
        if (wynik.ok()) {
            KarRefreshRow(QStringLiteral("Usun"), sasiedniNumer);
            forms_common::RozrachunkiRefresh();
        } else if (wynik.poprawic) {
            cmdPopraw_Click();
        }
    } catch (...) {
        KarBlad(QStringLiteral("UsunClick"));
    }
}

void karBADOK::BaseChange()
{
    core::Klepsydra hourglass;
    zaladuj();
}

// The order matters: rights first, then the rebuild, then the columns, which depend on the filters
// read for the new register. The last call repeats the sum row's present state, so a visible sum
// is worked out again for that register.
void karBADOK::RejestrChange()
{
    prawa();
    KarRefresh(false);
    UstawKolumnyRejestru();
    KarSumuj(SumaWidoczna());
}

void karBADOK::MonthChange()
{
    KarRefresh(false);
}

// The base goes first, so the lines grid copies the fonts the list has ended up with.
void karBADOK::GridRefresh()
{
    KarOkno::GridRefresh();
    if (m_gridPoz) {
        m_gridPoz->setFont(grid()->font());
        m_gridPoz->horizontalHeader()->setFont(grid()->horizontalHeader()->font());
    }
}

bool karBADOK::eventFilter(QObject *watched, QEvent *event)
{
    // The record keys of the grid.
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // The mask leaves out the keypad modifier, so Enter on the numeric keypad counts as a
        // plain Enter.
        const Qt::KeyboardModifiers mod = ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (mod == Qt::ControlModifier && enter) {
            cmdPopraw_Click();
            return true;
        }
        if (mod == Qt::NoModifier) {
            if (ke->key() == Qt::Key_Insert) {
                cmdNowy_Click();
                return true;
            }
            if (ke->key() == Qt::Key_Delete) {
                cmdUsun_Click();
                return true;
            }
            if (enter) {
                cmdPopraw_Click();
                return true;
            }
        }
    }
    // Keys not taken above, such as Shift+Enter or Ctrl+Insert, and events of other widgets go on
    // to the base.
    return KarOkno::eventFilter(watched, event);
}

karBADOK *WyciagiBankoweOtworz()
{
    return qobject_cast<karBADOK *>(
        forms_common::FormOpen(QStringLiteral("karBADOK"), [] { return new karBADOK; }));
}

} // namespace bank
