/*
 * Runs a list window: a strip of filters above a grid fed by GridModel, with an optional sum row
 * below, either as a child of the main frame or as a picker dialog. KarLoad() sets up the database
 * and order and then goes through KarRefresh() to requery(), the path that sort clicks take too;
 * KarRefreshRow() re-reads the list around one row instead. m_order and m_filtr hold what the next
 * query uses, and m_loaded holds refreshes back until the first load. m_aktywne decides whether
 * the window may change the menu and status shared with other lists. Widths and order are saved
 * under the window title.
 */
#include "forms_common/list/karokno.h"

#include "core/kontekst.h"
#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "forms_common/query/filtrlista.h"
#include "forms_common/formservices.h"
#include "forms_common/query/cellformat.h"
#include "forms_common/grid/gridheader.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/grid/gridsortorder.h"
#include "forms_common/query/gridsum.h"
#include "forms_common/grid/gridwidths.h"
#include "forms_common/list/karpasek.h"
#include "forms_common/windows/bezodswiezania.h"
#include "forms_common/windows/commandenabling.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowregistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace forms_common {

using forms::grid::GridModel;
using forms::grid::ListQuery;


namespace {

constexpr int kTwips = forms::grid::kTwipsPerPixel;

// Marked rows are drawn as selected; the view keeps no selection of its own.
class ZaznaczenieDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The state is set or cleared from the mark alone, so whatever selection state the base
        // class worked out is overridden both ways.
        if (index.data(GridModel::MarkedRole).toBool())
            option->state |= QStyle::State_Selected;
        else
            option->state &= ~QStyle::State_Selected;
        // Without this the current cell would be drawn with a focus frame; the pointer in the
        // record selector shows the current row instead.
        option->state &= ~QStyle::State_HasFocus;
    }
};

// The record selector: a narrow strip left of the rows with a pointer at
// the current row. It asks the model nothing, so a long list costs nothing.
class Wskaznik : public QHeaderView {
public:
    explicit Wskaznik(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        // Fixed sections cannot be dragged, so the row height changes only through the default
        // section size that GridRefresh() and restoreColumns() set.
        setSectionResizeMode(QHeaderView::Fixed);
        setHighlightSections(false);
        setSectionsClickable(false);
        setFixedWidth(kSzerokosc);
    }
    static constexpr int kSzerokosc = 14;
    QSize sizeHint() const override { return {kSzerokosc, defaultSectionSize()}; }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logicalIndex;
        opt.text.clear();
        painter->save();
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
        // The view takes over the header as its child in setVerticalHeader(), so the parent is the
        // table whose current row is wanted.
        auto *view = qobject_cast<QAbstractItemView *>(parentWidget());
        if (view && view->currentIndex().isValid() && view->currentIndex().row() == logicalIndex) {
            // The pointer is a triangle half as wide as it is high. In a section 14 wide and 21
            // high, h is 8, x is 4 and y is 6 from the corner, which gives the points (4,6),
            // (8,10) and (4,14).
            const int h = std::min(rect.height() - 6, 8);
            const int x = rect.left() + (rect.width() - h / 2) / 2 - 1;
            const int y = rect.top() + (rect.height() - h) / 2;
            const QPoint arrow[3] = {QPoint(x, y), QPoint(x + h / 2, y + h / 2), QPoint(x, y + h)};
            painter->save();
            painter->setPen(palette().color(QPalette::WindowText));
            painter->setBrush(palette().color(QPalette::WindowText));
            painter->drawPolygon(arrow, 3);
            painter->restore();
        }
    }
};

// Column widths and hidden columns of a view, kept across a model reset
// (a reset gives every header section its default size again).
struct KolumnyStan {
    // Both vectors are indexed by column and have the same length. Qt reports size 0 for a hidden
    // section, so the width it had before it was hidden is not kept here.
    std::vector<int> widths;
    std::vector<bool> hidden;
    static KolumnyStan of(const QTableView *view)
    {
        KolumnyStan s;
        const QHeaderView *h = view->horizontalHeader();
        for (int i = 0; i < h->count(); ++i) {
            s.hidden.push_back(h->isSectionHidden(i));
            s.widths.push_back(h->sectionSize(i));
        }
        return s;
    }
    void apply(QTableView *view) const
    {
        QHeaderView *h = view->horizontalHeader();
        // With another number of columns the remembered widths belong to other columns, so the
        // header is left as the reset made it. This is also what happens when the first load
        // brings the columns in.
        if (h->count() != int(widths.size()))
            return;
        for (int i = 0; i < h->count(); ++i) {
            // A hidden column has a remembered width of 0, which must not be applied as a real
            // size; it is only hidden again.
            if (!hidden[std::size_t(i)] && widths[std::size_t(i)] > 0)
                h->resizeSection(i, widths[std::size_t(i)]);
            h->setSectionHidden(i, hidden[std::size_t(i)]);
        }
    }
};

} // namespace

namespace {

// A picker is a dialog window over its caller, sizable, with a minimise
// button and no maximise button. Not a tool window: over a tool window Qt
// keeps the owner's access letters working, and the owner's "&Zapisz" or
// "&Wyróżnik" would take the picker's own Alt+Z and Alt+W.
constexpr Qt::WindowFlags kOknoWyboru = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                                        | Qt::WindowCloseButtonHint;

} // namespace

// The constructor builds the widgets and runs no list query; the rows come with KarLoad(). A
// picker gets its own window flags, while an ordinary list is a plain widget that can be put into
// a frame.
KarOkno::KarOkno(const QString &name, const QString &caption, Rodzaj rodzaj, QWidget *parent)
    : QWidget(parent, rodzaj == Rodzaj::Wybor ? kOknoWyboru : Qt::WindowFlags(Qt::Widget)), m_caption(caption),
      m_rodzaj(rodzaj)
{
    setObjectName(name);
    setWindowTitle(caption);
    FormTagSet(this, QStringLiteral("kartoteka"));
    // A picker destroys itself when closed, so a caller must not keep a bare pointer to it past
    // that point.
    if (rodzaj == Rodzaj::Wybor)
        setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pasek = new KarPasek(rodzaj == Rodzaj::Wybor ? 2 : 1, this);
    layout->addWidget(m_pasek);
    buildGrid();
    layout->addWidget(m_grid, 1);
    FormLoaded(this);
}

KarOkno::~KarOkno()
{
    // A list that goes away while active turns the list commands off. An inactive one leaves them
    // alone, since they may be serving another list by then.
    if (m_aktywne && m_rodzaj == Rodzaj::Kartoteka)
        KarMenuEnable(false, false);
}

void KarOkno::buildGrid()
{
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    // Without an open database the grid stays on a closed one until a load
    // finds the context's database.
    m_model = new GridModel(core::BazaOkien(), this);
    m_grid->setModel(m_model);
    m_grid->setVerticalHeader(new Wskaznik(m_grid));
    m_grid->setItemDelegate(new ZaznaczenieDelegate(m_grid));
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_grid->setWordWrap(false);
    m_grid->setCornerButtonEnabled(false);
    // Tab moves on to the next widget instead of stepping through the cells.
    m_grid->setTabKeyNavigation(false);
    m_grid->setAlternatingRowColors(false);

    QHeaderView *hh = m_grid->horizontalHeader();
    hh->setSectionsClickable(true);
    hh->setHighlightSections(false);
    hh->setSortIndicatorShown(false);
    forms::grid::StrzalkaSortowania(hh);
    hh->setStretchLastSection(false);
    hh->setSectionResizeMode(QHeaderView::Interactive);
    hh->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hh->setMinimumSectionSize(4);
    QHeaderView *vh = m_grid->verticalHeader();
    vh->setMinimumSectionSize(8);
    // Rows are at least 15 pixels high and otherwise leave 4 pixels beyond the font's height; a
    // font of height 16 gives 20.
    vh->setDefaultSectionSize(std::max(15, m_grid->fontMetrics().height() + 4));

    // The signal does not say which keys were held. eventFilter() notes the modifiers when the
    // mouse button goes down on the header, and they are used here once the click is complete.
    connect(hh, &QHeaderView::sectionClicked, this,
            [this](int column) { sortClick(column, m_headerModifiers); });
    connect(hh, &QHeaderView::sectionResized, this, [this](int column, int, int) { GridSumResize(column); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            KarDwuklik();
    });
    // Has to follow setModel(), which creates the selection model that attachModel() connects to.
    attachModel();
    // Mouse events arrive at the viewports and key presses at the table itself, so each of them
    // needs the filter.
    hh->viewport()->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
}

// The view and the error reporting follow the model.
void KarOkno::attachModel()
{
    // The view repaints its own cells when the current row changes, but the pointer is drawn by
    // the record selector, which has to be told.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { m_grid->verticalHeader()->viewport()->update(); });
    connect(m_model, &GridModel::marksChanged, this, [this] { m_grid->viewport()->update(); });
    // A reset marks the start of a new set of rows: errors may be reported again, and the row
    // buttons are enabled or disabled by whether the list now has rows.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_errorShown = false;
        przyciskiWierszaUstaw();
    });
    m_model->setErrorHandler([this](const QString &procedure, const platform::db::DbError &e) {
        // Reported once per refresh, after the paint that met it.
        if (m_errorShown)
            return;
        m_errorShown = true;
        const core::ErrorInfo info{e.number(), e.source(), e.message()};
        // The error's parts are copied because the exception is gone when the timer fires. With
        // this window as the context object, the report is dropped if the window is destroyed
        // first.
        QTimer::singleShot(0, this, [this, info, procedure] {
            core::ErrorReport(info, windowTitle() + QLatin1Char(':') + procedure);
        });
    });
}

bool KarOkno::MaWiersze() const
{
    return m_model && m_model->rowCount() > 0;
}

void KarOkno::PrzyciskWiersza(QAbstractButton *przycisk, bool prawo)
{
    if (!przycisk)
        return;
    // A button is entered once. Calling again for the same button replaces its right, and the new
    // state shows at once instead of at the next model reset.
    auto it = std::find_if(m_przyciskiWiersza.begin(), m_przyciskiWiersza.end(),
                           [przycisk](const auto &p) { return p.first == przycisk; });
    if (it == m_przyciskiWiersza.end())
        m_przyciskiWiersza.emplace_back(przycisk, prawo);
    else
        it->second = prawo;
    przycisk->setEnabled(prawo && MaWiersze());
}

void KarOkno::przyciskiWierszaUstaw()
{
    const bool wiersze = MaWiersze();
    for (const auto &[przycisk, prawo] : m_przyciskiWiersza)
        if (przycisk)
            przycisk->setEnabled(prawo && wiersze);
}

void KarOkno::buildSum()
{
    // The sum row is created once and then only hidden and shown, so repeated loads and calls of
    // KarSumuj() reuse it and its connections are not doubled.
    if (m_pboxSuma)
        return;
    m_pboxSuma = new QWidget(this);
    m_pboxSuma->setObjectName(QStringLiteral("pboxSuma"));
    m_pboxSuma->hide();
    auto *v = new QVBoxLayout(m_pboxSuma);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_lineSuma = new QFrame(m_pboxSuma);
    m_lineSuma->setObjectName(QStringLiteral("lineSuma"));
    m_lineSuma->setFrameShape(QFrame::HLine);
    m_lineSuma->setFrameShadow(QFrame::Sunken);
    v->addWidget(m_lineSuma);
    auto *h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // One column is only a start; layoutSum() sets the real number before the row is shown.
    m_gridSuma = new QTableWidget(1, 1, m_pboxSuma);
    m_gridSuma->setObjectName(QStringLiteral("gridSuma"));
    m_gridSuma->horizontalHeader()->hide();
    m_gridSuma->verticalHeader()->hide();
    m_gridSuma->horizontalHeader()->setMinimumSectionSize(0);
    m_gridSuma->setSelectionMode(QAbstractItemView::NoSelection);
    m_gridSuma->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gridSuma->setFocusPolicy(Qt::NoFocus);
    m_gridSuma->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_gridSuma->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridSuma->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_gridSuma->setWordWrap(false);
    // The same frame and font as the grid keep the sum's columns and text in line with those
    // above.
    m_gridSuma->setFrameShape(m_grid->frameShape());
    m_gridSuma->setFont(m_grid->font());
    {
        // The disabled-field colour ("Kolor tla"); 1 keeps the window's.
        QPalette p = m_gridSuma->palette();
        bool ok = false;
        const qint64 colour = core::KolorTla.trimmed().toLongLong(&ok);
        if (ok && colour != 1)
            p.setColor(QPalette::Base, SystemColor(colour));
        m_gridSuma->setPalette(p);
    }
    m_scrSuma = new QScrollBar(Qt::Vertical, m_pboxSuma);
    m_scrSuma->setObjectName(QStringLiteral("scrSuma"));
    // This bar scrolls nothing. It takes up the width that the grid's vertical bar takes above, so
    // that the last columns of both grids end at the same place.
    m_scrSuma->setEnabled(false);
    h->addWidget(m_gridSuma, 1);
    h->addWidget(m_scrSuma);
    v->addLayout(h);
    qobject_cast<QVBoxLayout *>(layout())->addWidget(m_pboxSuma);

    // Sideways scrolling goes through the sum grid while it shows; the
    // two grids follow each other.
    connect(m_gridSuma->horizontalScrollBar(), &QScrollBar::valueChanged, m_grid->horizontalScrollBar(),
            &QScrollBar::setValue);
    // The two connections do not chase each other: a scroll bar emits valueChanged only when its
    // value really changes, so the second call ends the round.
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, m_gridSuma->horizontalScrollBar(),
            &QScrollBar::setValue);
    // A scroll bar clips its value to its range. When the sum grid's range grows only after its
    // layout, the earlier position may have been cut short, so it is taken from the grid again.
    connect(m_gridSuma->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (SumaWidoczna())
            m_gridSuma->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->value());
    });
}

// ---- load and refresh -------------------------------------------------------

void KarOkno::KarLoad()
{
    core::Klepsydra hourglass;
    try {
        // A model holds a reference to its database and cannot be moved to another, so a changed
        // database needs a new model. When no database is open, the present model stays.
        if (platform::db::Database *db = core::KontekstOkien().baza(); db && &m_model->database() != db) {
            GridModel *old = m_model;
            m_model = new GridModel(*db, this);
            m_grid->setModel(m_model);
            // The new model brought a new selection model with it, and the connections and error
            // handler of the old one do not carry over.
            attachModel();
            old->deleteLater();
        }
        if (MaSume())
            buildSum();
        // While the sum row is hidden, KarRefresh() does not compute it and column resizes do not
        // lay it out, so the steps below run without it.
        if (SumaWidoczna())
            GridSumActivate(false);
        SzybkieFiltryCzytaj();
        const ListQuery q = ListaZapytanie();
        // The title must be the same here as in KarSaveParam(), which stores the order under it.
        // Without a stored order the query's own initial order is used.
        m_order = core::RegParProgRead(QStringLiteral("Order ") + windowTitle(), q.initialOrder());
        // Must come before KarRefresh(), which returns without a query while this is false.
        m_loaded = true;
        KarRefresh(false);
        // The order matters: the refresh has given the model the query that the designed widths
        // are read from, the saved widths then override the designed ones, and GridRefresh() last
        // raises rows that are too low for the font.
        applyDesignedColumns();
        restoreBars();
        restoreColumns();
        GridRefresh();
        if (m_model->rowCount() > 0)
            setBiezacyWiersz(0);
    } catch (...) {
        KarBlad(QStringLiteral("Form_Load"));
    }
}

void KarOkno::applyDesignedColumns()
{
    const ListQuery &q = m_model->query();
    QHeaderView *hh = m_grid->horizontalHeader();
    for (int i = 0; i < q.fieldCount(); ++i) {
        const auto &f = q.fields[std::size_t(i)];
        // Twips become whole pixels, 15 to one: 1500 gives 100, and anything below 15 gives 1
        // rather than an invisible column.
        m_grid->setColumnWidth(i, std::max(1, f.widthTwips / kTwips));
        m_grid->setColumnHidden(i, f.hidden);
        // A designed width narrower than the title: wide enough to show it.
        forms::grid::PoszerzDoTytulu(hh, i, hh->isSortIndicatorShown() && hh->sortIndicatorSection() == i);
    }
}

void KarOkno::requery()
{
    // The query is built afresh each time and the applied filter is added to that copy, so a
    // filter that has been dropped leaves no condition behind.
    ListQuery q = ListaZapytanie();
    if (auto c = FiltrWarunekListy(m_filtr.query))
        q.conditions.push_back(*c);
    // A requery starts at the first row, in the column and at the sideways
    // scroll the user had.
    const KolumnyStan kolumny = KolumnyStan::of(m_grid);
    // Column and scroll position are read before the refresh, because the model reset clears the
    // current index and may move the scroll bar.
    const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 0;
    const int sideways = m_grid->horizontalScrollBar()->value();
    m_model->setQuery(q);
    // The model may refuse the text and use its own order. Taking back what it returned keeps the
    // arrow, the next click and the saved parameter in step with the order really used.
    m_order = m_model->setSortOrder(m_order);
    sortArrowShow();
    try {
        m_model->refresh();
    } catch (...) {
        // The model may already have been reset when the query fails, so the widths are put back
        // before the error goes on to the caller.
        kolumny.apply(m_grid);
        throw;
    }
    kolumny.apply(m_grid);
    // Lays the rows out at once instead of at the next event, so that the scroll bars have their
    // new ranges when the positions below are set.
    m_grid->doItemsLayout();
    if (m_model->rowCount() > 0) {
        m_grid->scrollToTop();
        m_grid->setCurrentIndex(m_model->index(0, visibleColumn(column)));
    }
    // Comes last, since making a cell current may scroll sideways to show its column.
    m_grid->horizontalScrollBar()->setValue(sideways);
}

int KarOkno::visibleColumn(int column) const
{
    const int n = m_model->columnCount();
    if (column < 0 || column >= n)
        column = 0;
    // Looks to the right first and then back to the left. With columns 0 to 3 of which 2 and 3 are
    // hidden, a wish for 2 goes to 3, finds it hidden, and comes back to 1. If all are hidden the
    // result is 0.
    int c = column;
    while (c < n - 1 && m_grid->isColumnHidden(c))
        ++c;
    if (!m_grid->isColumnHidden(c))
        return c;
    for (c = column; c > 0 && m_grid->isColumnHidden(c); --c) {
    }
    return c;
}

namespace {

// The quick filters' date boxes before a refresh (DatyPoprawne), told over
// the list window while the program's own dialogs answer.
bool datyFiltrowPoprawne(KarOkno *okno)
{
    core::Rozmowa nadOknem(okno);
    return DatyPoprawne(okno->pasek(), core::RozmowaKontekstu(nadOknem));
}

} // namespace

void KarOkno::KarRefresh(bool useFilter, const QString &query, const QString &queryHaving,
                         const QString &opisFiltr, const QString &nazwaFiltr)
{
    // A date filter whose text is no date is reported; the list stays as it
    // was filtered rather than filter on the box's old date.
    if (m_loaded && !datyFiltrowPoprawne(this))
        return;
    // The strip is read even before the first load; it is the query that waits for m_loaded.
    SzybkieFiltryCzytaj();
    if (!m_loaded)
        return;
    {
        core::Klepsydra hourglass;
        m_filtr.KarRefresh(useFilter, query, queryHaving, opisFiltr, nazwaFiltr);
        // The saved order and widths go by the window title, so returning to the plain caption
        // also returns to the names they are stored under for the unfiltered list.
        if (!useFilter)
            setWindowTitle(m_caption);
        try {
            requery();
        } catch (...) {
            KarBlad(QStringLiteral("KarRefresh"));
            // A filter the database refuses is dropped: the list shows
            // unfiltered rather than none.
            if (m_filtr.isActive()) {
                m_filtr = FiltrZastosowany();
                try {
                    requery();
                } catch (...) {
                    // The first failure has already been reported, so a second one goes to the log
                    // only.
                    core::ErrorLog(QStringLiteral("KarOkno::KarRefresh"));
                }
            }
        }
        // Runs after the requery because the sum is computed from the query the model now holds.
        if (SumaWidoczna())
            GridSumExecute();
    }
    // Only the active list speaks for the header: a list refreshed behind
    // it (a month or register broadcast) leaves the status and the register
    // combo in front as they are.
    if (m_aktywne && m_rodzaj == Rodzaj::Kartoteka) {
        FiltrStatusShow(m_filtr.query, m_filtr.nazwa, this);
        if (!m_rejestrCombo.isEmpty()) {
            if (MainFrame *m = MdiMenu())
                m->RejestrComboShow(m_rejestrCombo);
        }
    }
}

void KarOkno::KarRefreshRowNumeru(const QString &mode, const QVariant &key, const QString &tabela,
                                  const QString &kolumnaRejestru, qint32 rejestr)
{
    QVariant id = key;
    // A text key is a number within a register and has to be turned into a rowid first; a key of
    // another type is passed on as the row identity.
    if (key.typeId() == QMetaType::QString) {
        id = QVariant();
        try {
            // Table and column names cannot be bound as SQL values, so they go into the text as
            // given, while the register and the number are bound. With an empty number or no
            // database the identity stays null.
            if (platform::db::Database *db = core::KontekstOkien().baza(); db && !key.toString().isEmpty())
                id = db->scalar(QStringLiteral("SELECT rowid FROM ") + tabela + QStringLiteral(" WHERE ")
                                    + kolumnaRejestru + QStringLiteral(" = ? AND Numer = ?"),
                                {rejestr, key.toString()});
        } catch (...) {
            // Not found again: the list keeps the current row's place.
            core::ErrorLog(m_caption + QStringLiteral(":KarRefreshRow"));
        }
    }
    const Bezodswiezania bezOdswiezania(this);
    // The class-qualified call runs this class's version, whatever a derived class may define
    // under the same name.
    KarOkno::KarRefreshRow(mode, id);
}

void KarOkno::KarRefreshRow(const QString &, const QVariant &key)
{
    if (!m_loaded)
        return;
    core::Klepsydra hourglass;
    try {
        const int previous = biezacyWiersz();
        // The distance from the top visible row is kept so that the row reappears at the same
        // height. With row 57 current and 50 on top the offset is 7; if the row moves to 60, row
        // 53 is put on top.
        const int top = m_grid->rowAt(0);
        const int offset = previous >= 0 && top >= 0 ? std::max(0, previous - top) : 0;
        const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 0;
        const int sideways = m_grid->horizontalScrollBar()->value();
        bool ok = false;
        // A null key, or one that is no whole number, becomes -1; the model then finds no such row
        // and keeps to the previous place in the list.
        const qint64 id = key.isNull() ? -1 : key.toLongLong(&ok);
        const KolumnyStan kolumny = KolumnyStan::of(m_grid);
        int row = -1;
        try {
            row = m_model->refreshKeeping(ok ? id : -1, previous);
        } catch (...) {
            kolumny.apply(m_grid);
            throw;
        }
        kolumny.apply(m_grid);
        m_grid->doItemsLayout();
        if (row >= 0) {
            const int shown = visibleColumn(column);
            // The scroll goes first: the row is then normally in view, and making it current does
            // not move the list again. Near the start the top is held at row 0.
            m_grid->scrollTo(m_model->index(std::max(0, row - offset), shown), QAbstractItemView::PositionAtTop);
            m_grid->setCurrentIndex(m_model->index(row, shown));
        }
        m_grid->horizontalScrollBar()->setValue(sideways);
        if (SumaWidoczna())
            GridSumExecute();
    } catch (...) {
        KarBlad(QStringLiteral("KarRefreshRow"));
    }
}

void KarOkno::BaseChange()
{
    core::Klepsydra hourglass;
    // A full load is needed, not just a refresh: it takes a new model when the database object has
    // changed and reads the saved order and widths again.
    KarLoad();
}

QList<KolumnaFiltra> KarOkno::KolumnyFiltra() const
{
    return KolumnyFiltraListy(ListaZapytanie());
}

QString KarOkno::FiltrOpis() const
{
    return OpisSzybkichFiltrow() + m_filtr.opis;
}

QString KarOkno::RodzajMenu() const
{
    return m_rodzaj == Rodzaj::Wybor ? QStringLiteral("daj") : QStringLiteral("kardok");
}

QString KarOkno::PorzadekPoResecie() const
{
    return ListaZapytanie().initialOrder();
}

QString KarOkno::RozmiarCzcionki() const
{
    return core::RozmiarCzcionkiKartoteki;
}

void KarOkno::KarBlad(const QString &procedure) const
{
    // The error itself is not passed on, only the place, so this is called from inside a catch
    // block while the exception is still being handled.
    core::ErrorReport(windowTitle() + QLatin1Char(':') + procedure);
}

// ---- members ----------------------------------------------------------------

QTableView *KarOkno::grid()
{
    return m_grid;
}

forms::grid::GridModel *KarOkno::DataSource()
{
    return m_model;
}

int KarOkno::biezacyWiersz() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

qint64 KarOkno::biezacyId() const
{
    const int row = biezacyWiersz();
    return row >= 0 ? m_model->rowId(row) : -1;
}

void KarOkno::setBiezacyWiersz(int row)
{
    // A row outside the list is ignored and the current row stays, which also covers an empty
    // list.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 0;
    m_grid->setCurrentIndex(m_model->index(row, visibleColumn(column)));
}

void KarOkno::GridRefresh()
{
    bool ok = false;
    const int size = RozmiarCzcionki().trimmed().toInt(&ok);
    // A setting that is no positive whole number leaves the present font and row height alone.
    if (!ok || size <= 0)
        return;
    QFont f = m_grid->font();
    f.setPointSize(size);
    m_grid->setFont(f);
    if (m_gridSuma)
        m_gridSuma->setFont(f);
    const int need = QFontMetrics(f).height() + 4;
    QHeaderView *vh = m_grid->verticalHeader();
    // The row height is only ever raised here, so a taller height restored from the saved widths
    // survives; a smaller font does not make the rows lower again.
    if (vh->defaultSectionSize() < need)
        vh->setDefaultSectionSize(need);
    m_grid->viewport()->update();
    if (SumaWidoczna())
        GridSumHight();
}

void KarOkno::KarSaveParam(const QString &opcja)
{
    try {
        // Option "0" goes back to the standard settings. The order changes in the open list at
        // once; the columns keep their present widths until the window is opened again, which is
        // what the message says.
        if (opcja == QLatin1String("0")) {
            m_order = PorzadekPoResecie();
            KarRefresh(true);
            core::Komunikat(this, core::MessageBox::Information, core::ProgramTytul(),
                            QStringLiteral("Standardowa szerokość kolumn tablicy zostanie ustawiona po "
                                           "ponownym otwarciu okna."));
        }
        // Saved after the refresh, because requery() may have replaced the order text by one the
        // model accepts.
        core::RegParProgSave(QStringLiteral("Order ") + windowTitle(), m_order);
    } catch (...) {
        KarBlad(QStringLiteral("KarSaveParam"));
    }
    // Stands outside the try block, so the widths are still handled when saving the order has
    // failed.
    saveWidths(opcja);
}

void KarOkno::KarSumuj(bool wskSuma)
{
    if (!MaSume())
        return;
    buildSum();
    GridSumActivate(wskSuma);
    // Asked again rather than relying on wskSuma, since GridSumActivate() hides the row when it
    // fails.
    if (SumaWidoczna())
        GridSumExecute();
}

bool KarOkno::SumaWidoczna() const
{
    // isHidden() tells whether the row itself was hidden. isVisible() would also be false while
    // the whole window is not on screen, and the sum would then be skipped during loading or a
    // change of frame.
    return m_pboxSuma && !m_pboxSuma->isHidden();
}

void KarOkno::KarDwuklik()
{
    // In a picker a double click hands the row over; in an ordinary list it opens the row for
    // editing, and only when the setting is "1".
    if (m_rodzaj == Rodzaj::Wybor)
        cmdWpisz_Click();
    else if (core::PoprawDwuklik == QLatin1String("1"))
        cmdPopraw_Click();
}

void KarOkno::WyborPrzekazany()
{
    if (QWidget *find = FormFind(QStringLiteral("dlgZnajdz")))
        FormUnload(find);
    // The caller takes the keys again, on the field its hand-over chose.
    if (QWidget *caller = Wywolujacy(); caller && caller->window()->isVisible())
        caller->window()->activateWindow();
}

// ---- widths -------------------------------------------------------------------

int KarOkno::SzerokoscEkranu()
{
    // The width is part of the key for saved widths, so a screen of another width has its own set
    // and does not disturb this one.
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

void KarOkno::restoreBars()
{
    const int bands = m_pasek->bandCount();
    if (bands == 0)
        return;
    bool restored = false;
    // Holds pixels by band from index 0, while the strip counts bands from 1. A band with nothing
    // saved stays 0 here and keeps its present width.
    std::vector<int> widths(std::size_t(bands), 0);
    try {
        const std::vector<int> saved = forms::grid::BarsSetWidth(core::ProgramKluczBiezacy(), windowTitle(),
                                                                 SzerokoscEkranu(), bands);
        for (int b = 0; b < bands && b < int(saved.size()); ++b)
            if (saved[std::size_t(b)] > 0) {
                widths[std::size_t(b)] = saved[std::size_t(b)] / kTwips;
                m_pasek->setBandWidth(b + 1, widths[std::size_t(b)]);
                restored = true;
            }
    } catch (...) {
        core::ErrorLog(QStringLiteral("KarOkno::restoreBars"));
    }
    // A strip that would wrap into more rows than designed: every band at
    // its minimum width.
    int available = width();
    // A window not yet shown has no meaningful width of its own, so the area it will be placed in
    // is measured instead.
    if (!isVisible() && m_rodzaj == Rodzaj::Kartoteka && MdiMenu() && MdiMenu()->mdiArea())
        available = MdiMenu()->mdiArea()->viewport()->width();
    if (restored && m_pasek->occupiedRows(available, widths) > m_pasek->rowCount()) {
        for (int b = 1; b <= bands; ++b)
            m_pasek->setBandWidth(b, m_pasek->bandMinimumWidth(b));
        restored = true;
    }
    // With nothing restored only the last band is set, to 5000 twips or 333 pixels.
    if (!restored)
        m_pasek->setBandWidth(bands, forms::grid::kLastBandTwips / kTwips);
}

void KarOkno::restoreColumns()
{
    if (!KolumnyZapisane())
        return;
    // Declared outside the try block so that the catch can name the column. It is still 0 if
    // reading the stored values fails before any column is applied.
    int column = 0;
    try {
        const auto r = forms::grid::ColumnsSetWidth(core::ProgramKluczBiezacy(), windowTitle(),
                                                    SzerokoscEkranu(), m_model->columnCount());
        if (!r.restore)
            return;
        for (column = 0; column < int(r.columns.size()) && column < m_model->columnCount(); ++column) {
            const auto &c = r.columns[std::size_t(column)];
            // A stored width also shows a column that the design hides. A column of kind Designed
            // matches neither branch and keeps what applyDesignedColumns() gave it.
            if (c.kind == forms::grid::ColumnWidth::Shown) {
                m_grid->setColumnHidden(column, false);
                m_grid->setColumnWidth(column, std::max(1, c.twips / kTwips));
            } else if (c.kind == forms::grid::ColumnWidth::Hidden) {
                m_grid->setColumnHidden(column, true);
            }
        }
        if (r.rowHeightTwips)
            m_grid->verticalHeader()->setDefaultSectionSize(std::max(1, *r.rowHeightTwips / kTwips));
    } catch (...) {
        core::ErrorReport(QStringLiteral("ColumnsSetWidth:") + windowTitle() + QLatin1Char(':')
                          + QString::number(column));
        // Columns already changed stay as they are in this window; the switch set here takes
        // effect the next time it is loaded.
        forms::grid::ColumnsSetDesigned(core::ProgramKluczBiezacy(), windowTitle());
    }
}

void KarOkno::saveWidths(const QString &opcja)
{
    try {
        std::vector<int> bands;
        // Pixels times 15 need not give back the stored number: 1000 twips were restored as 66
        // pixels and are saved as 990, which then stays the same.
        for (int b = 1; b <= m_pasek->bandCount(); ++b)
            bands.push_back(m_pasek->bandWidth(b) * kTwips);
        forms::grid::BarsSaveWidth(core::ProgramKluczBiezacy(), windowTitle(), SzerokoscEkranu(), bands);
    } catch (...) {
        core::ErrorLog(QStringLiteral("KarOkno::saveWidths"));
    }
    // A separate try block, so a failure with the bands does not keep the columns from being
    // saved.
    int column = 0;
    try {
        std::vector<int> widths;
        std::vector<bool> hidden;
        for (int i = 0; i < m_model->columnCount(); ++i) {
            hidden.push_back(m_grid->isColumnHidden(i));
            widths.push_back(m_grid->columnWidth(i) * kTwips);
        }
        forms::grid::ColumnsSaveWidth(core::ProgramKluczBiezacy(), windowTitle(), SzerokoscEkranu(), opcja,
                                      widths, hidden, m_grid->verticalHeader()->defaultSectionSize() * kTwips,
                                      &column);
    } catch (...) {
        core::ErrorReport(QStringLiteral("ColumnsSaveWidth:") + windowTitle() + QLatin1Char(':')
                          + QString::number(column));
        forms::grid::ColumnsSetDesigned(core::ProgramKluczBiezacy(), windowTitle());
    }
}

// ---- the sum row ----------------------------------------------------------------

int KarOkno::rowSelectorWidth() const
{
    return m_grid->verticalHeader()->isHidden() ? 0 : m_grid->verticalHeader()->width();
}

void KarOkno::GridSumActivate(bool show)
{
    if (!m_pboxSuma)
        return;
    try {
        if (!show) {
            m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            m_pboxSuma->hide();
            return;
        }
        // While the sum shows, the grid's own sideways bar is off because the sum grid's bar does
        // that work. The vertical bar is kept on permanently, so its width can be matched by the
        // inert bar below.
        m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_scrSuma->setFixedWidth(m_grid->verticalScrollBar()->sizeHint().width());
        layoutSum();
        m_pboxSuma->show();
        GridSumHight();
        m_gridSuma->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->value());
    } catch (...) {
        core::ErrorReport(QStringLiteral("GridSumActivate"));
        // The grid gets its own bars back on failure; otherwise the list would be left with no way
        // to scroll sideways.
        m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_pboxSuma->hide();
    }
}

void KarOkno::layoutSum()
{
    const int n = m_model->columnCount();
    // The extra first column lies under the record selector, so grid column i has its sum in
    // column i + 1.
    m_gridSuma->setColumnCount(n + 1);
    m_gridSuma->setRowCount(1);
    std::vector<int> widths;
    std::vector<bool> hidden;
    for (int i = 0; i < n; ++i) {
        widths.push_back(m_grid->columnWidth(i));
        hidden.push_back(m_grid->isColumnHidden(i));
    }
    const std::vector<int> sum = forms::grid::sumColumnWidths(rowSelectorWidth(), widths, hidden);
    for (int i = 0; i < int(sum.size()); ++i) {
        // A width of 0 marks a column with nothing above it, such as a hidden one, and it is
        // hidden rather than left with an old size.
        m_gridSuma->setColumnHidden(i, sum[std::size_t(i)] == 0);
        if (sum[std::size_t(i)] > 0)
            m_gridSuma->setColumnWidth(i, sum[std::size_t(i)]);
    }
}

void KarOkno::GridSumResize(int column)
{
    if (!SumaWidoczna())
        return;
    try {
        // The whole row is laid out again: a column hidden meanwhile loses
        // its sum column too.
        Q_UNUSED(column);
        layoutSum();
        GridSumHight();
        m_gridSuma->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->value());
    } catch (...) {
        core::ErrorReport(QStringLiteral("GridSumResize"));
        // A sum row that cannot be laid out is taken away, which also stops further resizes from
        // trying again.
        GridSumActivate(false);
    }
}

void KarOkno::GridSumHight()
{
    if (!m_pboxSuma)
        return;
    try {
        std::vector<int> widths;
        std::vector<bool> hidden;
        for (int i = 0; i < m_model->columnCount(); ++i) {
            // sumRowHeight() is given twips, unlike sumColumnWidths() in layoutSum(), which works
            // in pixels.
            widths.push_back(m_grid->columnWidth(i) * kTwips);
            hidden.push_back(m_grid->isColumnHidden(i));
        }
        // The sum grid is as wide as the window less the inert scroll bar.
        const int strip = std::max(0, width() - m_scrSuma->width());
        const int twips = forms::grid::sumRowHeight(widths, hidden, strip * kTwips);
        // A row of the grid's font must fit: the heights are at least the
        // grid's own row with the line and the frame.
        const int frame = 2 * m_gridSuma->frameWidth();
        const int row = m_grid->verticalHeader()->defaultSectionSize();
        m_gridSuma->verticalHeader()->setDefaultSectionSize(row);
        int height = std::max(forms::grid::kSumRowLowTwips / kTwips, row + frame + 2 + m_lineSuma->sizeHint().height());
        // The low height means that no sideways bar is needed, so the grid is moved back to its
        // left edge. Any other result adds room for the bar under the sum.
        if (twips == forms::grid::kSumRowLowTwips) {
            m_grid->horizontalScrollBar()->setValue(0);
        } else {
            height += m_gridSuma->horizontalScrollBar()->sizeHint().height();
        }
        m_pboxSuma->setFixedHeight(height);
    } catch (...) {
        core::ErrorReport(QStringLiteral("GridSumHight"));
    }
}

void KarOkno::GridSumExecute()
{
    if (!m_gridSuma)
        return;
    try {
        const QStringList texts = forms::grid::GridSumExecute(m_model->database(), m_model->query(), SumaKolumny());
        const ListQuery &q = m_model->query();
        for (int i = 0; i < texts.size(); ++i) {
            auto *item = m_gridSuma->item(0, i + 1);
            // The cells are made at the first run and reused afterwards, with only text and
            // alignment set again; the table owns the items put into it.
            if (!item) {
                item = new QTableWidgetItem;
                m_gridSuma->setItem(0, i + 1, item);
            }
            item->setText(texts[i]);
            // Numbers are aligned to the right. A text beyond the query's fields has no format to
            // ask and is aligned to the left.
            const bool numeric = i < q.fieldCount() && forms::grid::isNumeric(q.fields[std::size_t(i)].format);
            item->setTextAlignment((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
    } catch (...) {
        core::ErrorReport(QStringLiteral("GridSumExecute"));
    }
}

// ---- events ---------------------------------------------------------------------

void KarOkno::sortClick(int column, Qt::KeyboardModifiers modifiers)
{
    // Shift extends the header's column selection from the last clicked
    // column: such a click changes no order.
    int first = column;
    int last = column;
    // With the anchor at 1, a Shift click on 4 gives the range 1 to 4, and GridSortOrder() returns
    // the order unchanged. The anchor stays for further Shift clicks. Shift on the anchor column
    // itself gives a range of one and sorts as usual.
    if ((modifiers & Qt::ShiftModifier) && m_sortAnchor >= 0) {
        first = std::min(m_sortAnchor, column);
        last = std::max(m_sortAnchor, column);
    } else {
        m_sortAnchor = column;
    }
    QString order;
    {
        core::Klepsydra hourglass;
        const ListQuery &q = m_model->query();
        order = forms::grid::GridSortOrder(m_order, column, first, last, q.standardColumn, q.standardOrder,
                                           modifiers & Qt::ControlModifier);
    }
    if (order == m_order) {
        // The header moved its arrow to the clicked column: back to the order's.
        sortArrowShow();
        return;
    }
    m_order = order;
    KarRefresh(true);
}

void KarOkno::sortArrowShow()
{
    const ListQuery &q = m_model->query();
    const forms::grid::SortArrow arrow = forms::grid::GridSortArrow(m_order, q.standardColumn, q.standardOrder);
    QHeaderView *hh = m_grid->horizontalHeader();
    // An order that names no column, or one past the last, shows no arrow at all.
    if (arrow.column >= 0 && arrow.column < m_model->columnCount()) {
        hh->setSortIndicator(arrow.column, arrow.direction);
        hh->setSortIndicatorShown(true);
    } else {
        hh->setSortIndicatorShown(false);
    }
}

void KarOkno::markAt(int y)
{
    int row = m_grid->rowAt(y);
    // A click below the last row marks the current row instead; with no current row nothing
    // happens.
    if (row < 0)
        row = biezacyWiersz();
    if (row < 0)
        return;
    setBiezacyWiersz(row);
    m_model->markRow(row);
}

void KarOkno::popupAt(int y)
{
    MainBridgesGet().GridPopupMenu(RodzajMenu(), 2, y, this, m_grid, SumaWidoczna(), NowyDostepny());
}

void KarOkno::popupKlawisz()
{
    // Over the current row, as a right click on it would.
    const QModelIndex biezacy = m_grid->currentIndex();
    // The row must be scrolled into view first, or its rectangle would lie outside the visible
    // part and the menu would open away from the grid. Without a current row the menu opens at the
    // top.
    if (biezacy.isValid())
        m_grid->scrollTo(biezacy);
    const QRect r = biezacy.isValid() ? m_grid->visualRect(biezacy) : QRect();
    popupAt(r.isValid() ? r.center().y() : 0);
}

void KarOkno::KarKlawisze(const KlawiszeListy &klawisze)
{
    m_klawisze = true;
    m_pierwszyFiltr = klawisze.pierwszyFiltr;
    m_zamknij = klawisze.zamknij;
    m_rejestrCombo = klawisze.rejestrCombo;
    // Only widgets that exist now are covered, so this has to be called after the window has built
    // its fields. The grid already has this filter; Qt does not install the same one twice, so its
    // keys are not handled double.
    for (QWidget *w : findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);
    // These connections add up, so the method is to be called once per window; a second call would
    // make Enter click the button twice.
    if (klawisze.wybierz)
        for (QLineEdit *e : klawisze.polaWybierz)
            connect(e, &QLineEdit::returnPressed, klawisze.wybierz, &QAbstractButton::click);
}

bool KarOkno::klawiszTrasy(const QKeyEvent *event)
{
    // The mask leaves out the keypad flag, which would otherwise keep Enter and the arrows of the
    // numeric keypad from matching.
    const Qt::KeyboardModifiers mod =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    if (mod == Qt::AltModifier && key == Qt::Key_Right) {
        m_grid->setFocus();
        return true;
    }
    if (mod == Qt::AltModifier && key == Qt::Key_Left && m_pierwszyFiltr) {
        m_pierwszyFiltr->setFocus();
        return true;
    }
    // A missing or disabled close button lets Escape pass on; in a picker it then reaches the
    // branch below that closes the window directly.
    if (mod == Qt::NoModifier && key == Qt::Key_Escape && m_zamknij && m_zamknij->isEnabled()) {
        m_zamknij->click();
        return true;
    }
    if (m_rodzaj != Rodzaj::Wybor)
        return false;
    if (mod == Qt::ControlModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        cmdWpisz_Click();
        return true;
    }
    if (mod == (Qt::ControlModifier | Qt::AltModifier) && key == Qt::Key_Down) {
        m_grid->setFocus();
        return true;
    }
    if (mod == Qt::NoModifier && key == Qt::Key_Escape) {
        close();
        return true;
    }
    return false;
}

bool KarOkno::eventFilter(QObject *watched, QEvent *event)
{
    // The window's own keys are tried before the grid's, and a key used here does not reach the
    // focused field. The ancestor test leaves out widgets of other windows, such as dialogs opened
    // from this one.
    if (m_klawisze && event->type() == QEvent::KeyPress && watched->isWidgetType()
        && (watched == m_grid || isAncestorOf(static_cast<QWidget *>(watched)))
        && klawiszTrasy(static_cast<QKeyEvent *>(event)))
        return true;
    if (watched == m_grid->horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        // The press is only noted and goes on to the header, which needs it to produce the click
        // that sortClick() answers.
        m_headerModifiers = static_cast<QMouseEvent *>(event)->modifiers();
    } else if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        const int y = int(me->position().y());
        if (me->button() == Qt::RightButton) {
            popupAt(y);
            return true;
        }
        // A plain left click passes through, and the view makes the cell current. With a modifier
        // the click marks the row and is kept from the view.
        if (me->button() == Qt::LeftButton
            && (me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            markAt(y);
            return true;
        }
    } else if ((watched == m_grid || watched == m_grid->viewport()) && event->type() == QEvent::ContextMenu
               && static_cast<QContextMenuEvent *>(event)->reason() != QContextMenuEvent::Mouse) {
        // Context menu events caused by the mouse are left out above, because the right button
        // press has already opened the menu.
        popupKlawisz();
        return true;
    } else if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mod =
            ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if ((ke->key() == Qt::Key_Menu && mod == Qt::NoModifier)
            || (ke->key() == Qt::Key_F10 && mod == Qt::ShiftModifier)) {
            popupKlawisz();
            return true;
        }
        // Enter takes the row only when there is a current one; in an empty picker the key goes on
        // to the grid.
        if (m_rodzaj == Rodzaj::Wybor && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            && biezacyWiersz() >= 0) {
            cmdWpisz_Click();
            return true;
        }
    } else if (watched == m_grid && event->type() == QEvent::Resize) {
        // GridSumHight() fixes a height in the same layout that is sending this resize, so it
        // waits until control is back in the event loop.
        if (SumaWidoczna())
            QTimer::singleShot(0, this, [this] { GridSumHight(); });
    }
    return QWidget::eventFilter(watched, event);
}

bool KarOkno::event(QEvent *event)
{
    if (m_rodzaj == Rodzaj::Wybor) {
        // A picker is a window of its own and learns of its activation here; an ordinary list
        // learns of it from the MDI area in connectMdi().
        if (event->type() == QEvent::WindowActivate)
            setAktywne(true);
        else if (event->type() == QEvent::WindowDeactivate)
            setAktywne(false);
    }
    return QWidget::event(event);
}

void KarOkno::connectMdi()
{
    // A list that is not placed in an MDI subwindow takes no part in this and is not made active
    // from here.
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    // Each showing comes through here, so the flag keeps the signal from being connected again,
    // while the check below runs every time.
    if (!m_mdiConnected) {
        m_mdiConnected = true;
        connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow *active) {
            // A dialog over the main window leaves the list commands as
            // they are; only another child window takes them over.
            if (active == sub)
                setAktywne(true);
            else if (active)
                setAktywne(false);
        });
    }
    // The area may have made it current while it was being shown; a change
    // of the frame's state (cascading, tiling, maximising) hides and shows
    // the window again without activating it anew.
    auto check = [this, sub, area] {
        if (area->currentSubWindow() == sub)
            setAktywne(true);
    };
    // Checked now and once more from the event loop, since the area may name its current window
    // only after the show event. A repeated answer does no harm: setAktywne() ignores an unchanged
    // state.
    check();
    QTimer::singleShot(0, this, check);
}

bool KarOkno::innaListaAktywna() const
{
    for (QWidget *w : LoadedForms()) {
        // The cast passes over loaded forms that are no lists. Pickers are left out too, as they
        // do not use the list commands.
        auto *k = dynamic_cast<KarOkno *>(w);
        if (k && k != this && k->m_rodzaj == Rodzaj::Kartoteka && k->m_aktywne)
            return true;
    }
    return false;
}

void KarOkno::setAktywne(bool aktywne)
{
    if (aktywne == m_aktywne)
        return;
    // Set before KarAktywacja() is called, so that other lists asking innaListaAktywna() already
    // see the new state.
    m_aktywne = aktywne;
    KarAktywacja(aktywne);
}

void KarOkno::KarAktywacja(bool aktywne)
{
    if (m_rodzaj != Rodzaj::Kartoteka)
        return;
    if (!aktywne) {
        // The list window taking over may have been told first: its
        // commands stay.
        if (!innaListaAktywna())
            KarMenuEnable(false, false);
        return;
    }
    KarMenuEnable(true, SumaWidoczna());
    // Comes after the general call, which has just set the sum command for a list that may have no
    // sums.
    if (!MaSume())
        SumujMenuEnable(false, false);
    FiltrStatusShow(m_filtr.query, m_filtr.nazwa, this);
    if (!m_rejestrCombo.isEmpty()) {
        if (MainFrame *m = MdiMenu())
            m->RejestrComboShow(m_rejestrCombo);
    }
}

void KarOkno::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_rodzaj == Rodzaj::Kartoteka)
        connectMdi();
}

void KarOkno::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hide that comes from the window system, such as minimising the main window, leaves the
    // list active; one made by the program gives up the commands. connectMdi() makes the list
    // active again at the next showing if it is still current.
    if (!event->spontaneous() && m_rodzaj == Rodzaj::Kartoteka && m_aktywne)
        setAktywne(false);
}

void KarOkno::closeEvent(QCloseEvent *event)
{
    // Runs before the base class handles the event, while the picker still exists and can name its
    // caller.
    if (m_rodzaj == Rodzaj::Wybor)
        WyborPrzekazany();
    QWidget::closeEvent(event);
}

} // namespace forms_common
