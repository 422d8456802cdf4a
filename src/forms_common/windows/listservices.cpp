#include "forms_common/windows/listservices.h"

#include "core/errorreport.h"
#include "core/rozmowa.h"
#include "forms_common/grid/gridcopy.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowservices.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTableView>

#include <limits>

namespace forms_common {

namespace {

int g_progressLicznik = 0;

// How often a long copy lets the screen catch up (the progress bar, the
// status text) and looks at the Esc key.
constexpr qint64 kOdswiezMs = 50;

QProgressBar *progressBar()
{
    MainFrame *f = MdiMenu();
    return f ? f->progressBar() : nullptr;
}

// The grid and rows of a window; false when it has none.
bool gridOf(QWidget *window, QTableView *&grid, forms::grid::GridModel *&model)
{
    auto *m = FormMember<WndGrid>(window);
    if (!m)
        return false;
    grid = m->grid();
    model = m->DataSource();
    return grid && model;
}

// Watches the Esc key while rows are copied. The copy itself lets no
// events run; every kOdswiezMs the watch lets pending events run once
// (paints, timers) and keeps the user's input away from the windows
// meanwhile, noting only whether Esc is down or was pressed since.
class EscapeWatch : public QObject {
public:
    EscapeWatch()
    {
        qApp->installEventFilter(this);
        m_clock.start();
    }
    ~EscapeWatch() override { qApp->removeEventFilter(this); }

    bool held()
    {
        if (m_first || m_clock.elapsed() >= kOdswiezMs) {
            m_first = false;
            QCoreApplication::processEvents();
            m_clock.restart();
        }
        const bool esc = m_down || m_pressed;
        m_pressed = false;
        return esc;
    }

    // While a question is on the screen the user's input goes to it.
    void pause(bool paused)
    {
        m_paused = paused;
        m_down = m_pressed = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_paused)
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Escape)
                m_down = m_pressed = true;
            return true;
        }
        case QEvent::KeyRelease: {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Escape && !k->isAutoRepeat())
                m_down = false;
            return true;
        }
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QElapsedTimer m_clock;
    bool m_first = true;
    bool m_paused = false;
    bool m_down = false;
    bool m_pressed = false;
};

// The status text of a long copy: the newest text is kept and put on the
// screen at most every kOdswiezMs, and at once when asked (before a
// question, and the empty text at the end).
class StatusThrottle {
public:
    StatusThrottle() { m_clock.start(); }
    void show(const QString &text)
    {
        m_text = text;
        if (text.isEmpty() || m_clock.elapsed() >= kOdswiezMs)
            flush();
    }
    void flush()
    {
        StatusText(m_text);
        if (MainFrame *f = MdiMenu())
            if (QLabel *panel = f->statusPanel(1))
                panel->repaint();
        if (QProgressBar *bar = progressBar())
            bar->repaint();
        m_clock.restart();
    }

private:
    QElapsedTimer m_clock;
    QString m_text;
};

} // namespace

QWidget *ActiveListWindow()
{
    if (MainFrame *f = MdiMenu()) {
        if (QMdiArea *area = f->mdiArea())
            if (QMdiSubWindow *sub = area->activeSubWindow())
                if (sub->widget())
                    return sub->widget();
        QWidget *active = QApplication::activeWindow();
        return active == static_cast<QWidget *>(f->frameWindow()) ? nullptr : active;
    }
    return QApplication::activeWindow();
}

void KarMarkAll(QWidget *window)
{
    if (!window)
        window = ActiveListWindow();
    QTableView *grid = nullptr;
    forms::grid::GridModel *model = nullptr;
    try {
        if (!gridOf(window, grid, model))
            throw core::ProgramError(91, QStringLiteral("Okno nie ma tablicy wierszy."));
    } catch (...) {
        core::ErrorReport(QStringLiteral("KarMarkAll"));
        StatusText(QString());
        return;
    }
    core::Klepsydra hourglass;
    StatusText(QStringLiteral("Zaznaczanie wierszy..."));
    try {
        // The model marks without moving the view: the visible rows and the
        // current row stay where they are.
        model->markAll();
        grid->viewport()->update();
    } catch (...) {
        core::ErrorLog(QStringLiteral("KarMarkAll"));
    }
    StatusText(QString());
}

void KarMarkRow(QTableView *grid, int y)
{
    try {
        if (!grid)
            return;
        auto *model = qobject_cast<forms::grid::GridModel *>(grid->model());
        if (!model)
            return;
        const int row = grid->rowAt(y);
        if (row >= 0) {
            const int column = std::max(grid->currentIndex().column(), 0);
            grid->setCurrentIndex(model->index(row, column));
        }
        const int current = grid->currentIndex().row();
        if (current >= 0)
            model->markRow(current);
    } catch (...) {
        core::ErrorLog(QStringLiteral("KarMarkRow"));
    }
}

void KarCopyRows(QWidget *window)
{
    StatusText(QStringLiteral("Kopiowanie wierszy do schowka...."));
    if (!window)
        window = ActiveListWindow();
    QTableView *grid = nullptr;
    forms::grid::GridModel *model = nullptr;
    if (!gridOf(window, grid, model)) {
        StatusText(QString());
        return;
    }
    core::Klepsydra hourglass;
    EscapeWatch escape;
    StatusThrottle status;
    QElapsedTimer paint;
    paint.start();

    forms::grid::CopyHooks hooks;
    hooks.progressInit = [](int minimum, int maximum) { ProgressInit(minimum, maximum); };
    hooks.progressStep = [&] {
        ProgressStep();
        if (paint.elapsed() >= kOdswiezMs) {
            if (QProgressBar *bar = progressBar())
                bar->repaint();
            paint.restart();
        }
    };
    hooks.progressReset = [] { ProgressReset(); };
    hooks.status = [&](const QString &text) { status.show(text); };
    hooks.escapeHeld = [&] { return escape.held(); };
    hooks.askAbort = [&] {
        status.flush();
        escape.pause(true);
        const bool yes = core::RozmowaOkna().pytanie(core::MessageBox::Question,
                                                      QStringLiteral("kopiowanie wierszy do schowka"),
                                                      QStringLiteral("Przerwać kopiowanie wierszy?"), false);
        escape.pause(false);
        return yes;
    };
    try {
        const forms::grid::CopyResult copied = forms::grid::KarCopyRows(*model, hooks);
        if (QClipboard *clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(copied.text);
        }
    } catch (...) {
        // A list that cannot be read leaves the clipboard as it was.
        core::ErrorLog(QStringLiteral("KarCopyRows"));
    }
    if (grid)
        grid->viewport()->update();
    ProgressReset();
    status.show(QString());
}

void ProgressInit(int minimum, int maximum)
{
    g_progressLicznik = minimum;
    QProgressBar *bar = progressBar();
    if (!bar || maximum <= minimum)
        return;
    bar->setRange(minimum, maximum);
    bar->setValue(bar->minimum());
}

void ProgressStep()
{
    if (QProgressBar *bar = progressBar())
        if (g_progressLicznik >= bar->minimum() && g_progressLicznik <= bar->maximum())
            bar->setValue(g_progressLicznik);
    if (g_progressLicznik < std::numeric_limits<int>::max())
        ++g_progressLicznik;
}

void ProgressReset()
{
    QProgressBar *bar = progressBar();
    if (!bar)
        return;
    g_progressLicznik = bar->minimum();
    bar->setValue(bar->minimum());
}

int ProgressLicznik() { return g_progressLicznik; }

} // namespace forms_common
