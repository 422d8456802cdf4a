/*
 * Searches the grid of a list window for a text, from a modeless dialog that stays open between
 * searches. ZnajdzPolecenie opens or reuses the dialog, ZnajdzCel picks the window it searches,
 * and Znajdz runs a finder over that window's model and moves the current row to the result. A
 * slow search lets events run, so the user may press Cancel or close either window meanwhile. For
 * that reason m_busy, m_stop and m_finder turn such requests into a stop of the search, and the
 * dialog closes only after the finder has returned.
 */
#include "forms_common/windows/dlgZnajdz.h"

#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "forms_common/grid/gridfind.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/windows/listservices.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolcombo.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace forms_common {

namespace {

const QString kSzybkie = QStringLiteral("Szybkie wyszukiwanie");

// The column a row is shown in when it becomes current: the current
// column, or the first one shown.
int shownColumn(QTableView *grid)
{
    // The column is -1 when the grid has no current cell; the first shown column is then taken, or
    // 0 when none is shown.
    const int current = grid->currentIndex().column();
    if (current >= 0 && !grid->isColumnHidden(current))
        return current;
    const int n = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < n; ++c)
        if (!grid->isColumnHidden(c))
            return c;
    return 0;
}

void makeCurrent(QTableView *grid, forms::grid::GridModel *model, int row)
{
    // A row outside the model, such as -1, leaves the current row as it is.
    if (row < 0 || row >= model->rowCount())
        return;
    const QModelIndex index = model->index(row, shownColumn(grid));
    // The row becomes current; the marks stay as the model keeps them.
    if (QItemSelectionModel *sel = grid->selectionModel())
        sel->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    grid->scrollTo(index);
}

} // namespace

std::function<void()> dlgZnajdz::Beep = [] { QApplication::beep(); };
// Read at the start of each search, so a changed value counts from the next one.
int dlgZnajdz::PierwszaPorcja = 500;

// The first visible window whose object name begins with "daj" (case-sensitive) goes before the
// active window. The result may be null; the dialog still opens then, and a search reports that
// there is no grid.
QWidget *ZnajdzCel(const QList<QWidget *> &loadedWindows, QWidget *activeWindow)
{
    for (QWidget *w : loadedWindows)
        if (w && w->isVisible() && w->objectName().startsWith(QLatin1String("daj")))
            return w;
    return activeWindow;
}

dlgZnajdz::dlgZnajdz(QWidget *target, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_cel(target)
{
    setObjectName(QStringLiteral("dlgZnajdz"));
    // Closing deletes the dialog, so code that lets events run must check that it still exists
    // before touching its members.
    setAttribute(Qt::WA_DeleteOnClose);
    // The user can move to another row between two searches, and the next search starts from that
    // row.
    setModal(false);
    setWindowTitle(QStringLiteral("Znajdź w tablicy"));
    setFixedSize(TwipsToPixels(5730), TwipsToPixels(2010));

    labSzukaj = new QLabel(QStringLiteral("&Znajdź tekst:"), this);
    labSzukaj->setObjectName(QStringLiteral("labSzukaj"));
    labSzukaj->setGeometry(TwipsRect(210, 360, 975, 225));
    txtSzukaj = new QLineEdit(this);
    txtSzukaj->setObjectName(QStringLiteral("txtSzukaj"));
    txtSzukaj->setGeometry(TwipsRect(1260, 330, 2985, 315));
    labSzukaj->setBuddy(txtSzukaj);

    labKolumna = new QLabel(QStringLiteral("&w kolumnie:"), this);
    labKolumna->setObjectName(QStringLiteral("labKolumna"));
    labKolumna->setGeometry(TwipsRect(210, 1050, 975, 225));
    cmbKolumna = new platform::controls::WolCombo(this);
    cmbKolumna->setObjectName(QStringLiteral("cmbKolumna"));
    cmbKolumna->setNullText(QString());
    cmbKolumna->setGeometry(TwipsRect(1260, 1020, 2985, 315));
    labKolumna->setBuddy(cmbKolumna);

    cbUkryj = new QCheckBox(QStringLiteral("Szybkie wyszukiwanie (ukryj animację)"), this);
    cbUkryj->setObjectName(QStringLiteral("cbUkryj"));
    cbUkryj->setGeometry(TwipsRect(1245, 1500, 3210, 240));

    cmdSzukaj = new QPushButton(QStringLiteral("Znajdź"), this);
    cmdSzukaj->setObjectName(QStringLiteral("cmdSzukaj"));
    cmdSzukaj->setGeometry(TwipsRect(4440, 315, 1065, 345));
    cmdSzukaj->setDefault(true);
    cmdSzukaj->setAutoDefault(true);
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdAnuluj->setObjectName(QStringLiteral("cmdAnuluj"));
    cmdAnuluj->setGeometry(TwipsRect(4440, 1005, 1065, 345));

    setTabOrder(txtSzukaj, cmbKolumna);
    setTabOrder(cmbKolumna, cbUkryj);
    setTabOrder(cbUkryj, cmdSzukaj);
    setTabOrder(cmdSzukaj, cmdAnuluj);

    connect(cmdSzukaj, &QPushButton::clicked, this, &dlgZnajdz::cmdSzukaj_Click);
    connect(cmdAnuluj, &QPushButton::clicked, this, &dlgZnajdz::cmdAnuluj_Click);

    // The column list: every column of the target's grid, shown or not.
    cmbKolumna->addEntry(QStringLiteral("... (wszystkie)"), -1);
    // A target without a grid leaves only the "all columns" entry, whose value is -1; the other
    // entries carry their column index in the model.
    if (auto *m = FormMember<WndGrid>(target)) {
        try {
            if (QAbstractItemModel *model = m->DataSource()) {
                for (int c = 0; c < model->columnCount(); ++c)
                    cmbKolumna->addEntry(model->headerData(c, Qt::Horizontal).toString(), c);
            }
        } catch (...) {
            core::ErrorLog(QStringLiteral("dlgZnajdz::dlgZnajdz"));
        }
    }
    cmbKolumna->setValue(-1);

    try {
        cbUkryj->setChecked(core::RegParProgRead(kSzybkie, QStringLiteral("0")) == QLatin1String("1"));
    } catch (...) {
        core::ErrorLog(QStringLiteral("dlgZnajdz::dlgZnajdz"));
    }

    if (target)
        connect(target, &QObject::destroyed, this, &dlgZnajdz::celZamkniety);
    // Lets ZnajdzPolecenie find the open dialog by name instead of making a second one.
    FormLoaded(this);
}

// Saves the setting when the dialog is destroyed without a close event. The check box still exists
// here, since child widgets are deleted later, by the base class.
dlgZnajdz::~dlgZnajdz() { zapiszUstawienia(); }

void dlgZnajdz::zapiszUstawienia()
{
    if (m_zapisane)
        return;
    // Set before the write, so that the close event and the destructor save once between them, and
    // a failed write is not repeated.
    m_zapisane = true;
    m_cel.clear();
    try {
        core::RegParProgSave(kSzybkie, cbUkryj->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (...) {
        core::ErrorLog(QStringLiteral("dlgZnajdz::zapiszUstawienia"));
    }
}

void dlgZnajdz::cmdSzukaj_Click()
{
    // A click that arrives while a search lets events run starts nothing.
    if (m_busy)
        return;
    QPointer<dlgZnajdz> self(this);
    {
        // The inner block ends the hourglass before the dialog may close. Only the fast search
        // shows it.
        std::unique_ptr<core::Klepsydra> hourglass;
        if (cbUkryj->isChecked())
            hourglass = std::make_unique<core::Klepsydra>();
        Znajdz();
    }
    // `self` is tested first because the dialog may be gone after the search, and its members with
    // it.
    if (self && m_zamknijPoSzukaniu)
        close();
}

void dlgZnajdz::cmdAnuluj_Click()
{
    // During a search Cancel only stops it and the dialog stays open; a further press, with no
    // search running, closes it.
    if (m_busy) {
        m_stop = true;
        if (m_finder)
            m_finder->requestStop();
        return;
    }
    close();
}

// Escape arrives here, so it follows the same rule as the Cancel button.
void dlgZnajdz::reject() { cmdAnuluj_Click(); }

void dlgZnajdz::closeEvent(QCloseEvent *event)
{
    // The running finder is a local of Znajdz further up the call stack. Accepting the event would
    // delete the dialog under it, so the close is refused and the search asked to stop.
    if (m_busy) {
        m_stop = true;
        if (m_finder)
            m_finder->requestStop();
        event->ignore();
        return;
    }
    zapiszUstawienia();
    event->accept();
}

void dlgZnajdz::celZamkniety()
{
    if (m_busy) {
        // The search stops at its next look at events; the dialog closes then.
        m_stop = true;
        m_zamknijPoSzukaniu = true;
        if (m_finder)
            m_finder->requestStop();
        return;
    }
    // Queued because the call comes from within the target's destruction; the dialog closes once
    // control is back in the event loop.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void dlgZnajdz::Znajdz()
{
    QTableView *grid = nullptr;
    forms::grid::GridModel *model = nullptr;
    try {
        auto *m = FormMember<WndGrid>(m_cel.data());
        if (m) {
            grid = m->grid();
            model = m->DataSource();
        }
        // Covers a target that has closed, a window without a grid and a grid without a model.
        if (!grid || !model)
            throw core::ProgramError(91, QStringLiteral("Okno nie ma tablicy wierszy."));
    } catch (...) {
        core::ErrorReport(QStringLiteral("Znajdź"));
        m_busy = false;
        return;
    }

    m_stop = false;
    m_busy = true;
    QPointer<dlgZnajdz> self(this);
    QPointer<QTableView> view(grid);

    forms::grid::GridFinder finder(*model);
    finder.firstChunk = PierwszaPorcja;
    // Points at a local object, so it is valid only until find() returns and is cleared right
    // after.
    m_finder = &finder;
    finder.askWrap = [] {
        return core::RozmowaOkna().pytanie(
            core::MessageBox::Question, core::ProgramTytul(),
            QStringLiteral("Osiągnięty został ostatni wiersz tabeli. Chcesz rozpocząć przeszukiwanie od "
                           "początku tabeli?"),
            true);
    };
    const bool fast = cbUkryj->isChecked();
    // Only the slow search has a pump, which is what lets a press of Cancel get through while rows
    // are being searched.
    if (!fast)
        finder.pump = [](int) { QCoreApplication::processEvents(); };

    // The previous search ran past the last row: unless the user moved to
    // another row since, this one goes on from there (the wrap question).
    int current = grid->currentIndex().row();
    // With 100 rows and a failed search that left row 40 current, 40 was kept; if row 40 is still
    // current, this search starts at 100, past the last row. The mark for "no such search" is -2
    // because -1 already means a grid without a current row.
    if (m_zaKoncemOd != -2 && current == m_zaKoncemOd)
        current = model->rowCount();
    const QVariant column = cmbKolumna->value();
    forms::grid::FindRequest request;
    request.text = txtSzukaj->text();
    request.column = column.isNull() ? -1 : column.toInt();
    request.fast = fast;

    const forms::grid::FindResult r = finder.find(request, current);
    // When the dialog was deleted during the search, its members must not be touched, not even to
    // clear m_finder.
    if (!self)
        return;
    m_finder = nullptr;
    m_zaKoncemOd = -2;
    // The target may have closed while events ran.
    const bool alive = m_cel && view && FormMember<WndGrid>(m_cel.data())
                       && FormMember<WndGrid>(m_cel.data())->DataSource() == model;
    if (r.outcome == forms::grid::FindResult::Found && alive) {
        makeCurrent(grid, model, r.row);
        grid->viewport()->update();
    } else {
        // The row is kept for the next search, which then begins past the end. A stopped search
        // instead makes the row it had reached current.
        if (alive && r.outcome == forms::grid::FindResult::NotFound)
            m_zaKoncemOd = grid->currentIndex().row();
        else if (alive && r.outcome == forms::grid::FindResult::Stopped)
            makeCurrent(grid, model, r.row);
        // Sounds for a failed search, a stopped one and a target that has gone.
        if (Beep)
            Beep();
    }
    m_busy = false;
}

dlgZnajdz *ZnajdzPolecenie()
{
    core::Klepsydra hourglass;
    QWidget *active = ActiveListWindow();
    if (active)
        active->setFocus();
    auto *dlg = qobject_cast<dlgZnajdz *>(FormFind(QStringLiteral("dlgZnajdz")));
    // The target is chosen only for a new dialog; one already open keeps the window it was made
    // for.
    if (!dlg)
        dlg = new dlgZnajdz(ZnajdzCel(LoadedForms(), active), MdiMenuWidget());
    // The hourglass ends before the dialog appears, not at the end of the function.
    hourglass.zwolnij();
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    return dlg;
}

} // namespace forms_common
