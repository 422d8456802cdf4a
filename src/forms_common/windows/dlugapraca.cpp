#include "forms_common/windows/dlugapraca.h"

#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowservices.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

#include <limits>

namespace forms_common {

namespace {

DlugaPraca *g_biezaca = nullptr;

QProgressBar *pasek()
{
    MainFrame *f = MdiMenu();
    return f ? f->progressBar() : nullptr;
}

// Lets the screen catch up: paints, the bar, the status text; the user's
// input meanwhile meets the filter.
void odswiez()
{
    if (MainFrame *f = MdiMenu()) {
        if (QLabel *panel = f->statusPanel(1))
            panel->repaint();
    }
    if (QProgressBar *bar = pasek())
        bar->repaint();
    QCoreApplication::processEvents();
}

} // namespace

std::function<void(DlugaPraca &)> &DlugaPraca::KrokTestowy()
{
    static std::function<void(DlugaPraca &)> f;
    return f;
}

DlugaPraca *DlugaPraca::Biezaca() { return g_biezaca; }

QPushButton *DlugaPraca::przycisk() const { return m_przycisk.data(); }

DlugaPraca::DlugaPraca(const QString &opis, bool przerwij) : m_opis(opis), m_mozna(przerwij)
{
    m_poprzednia = g_biezaca;
    g_biezaca = this;
    m_modalny = QApplication::activeModalWidget();
    qApp->installEventFilter(this);
    if (QProgressBar *bar = pasek()) {
        bar->setRange(0, 0);
        bar->setValue(0);
    }
    pokaz(opis + QStringLiteral("…"));
    if (m_mozna) {
        // A small window of its own beside the main window's progress bar.
        // The window system takes it for one of the window that is modal
        // now (the print window, a dialog whose routine runs the work), else
        // of the main window: a modal window blocks every window but its
        // own, so a "Przerwij" of nobody's could not be clicked under it.
        // It is no child widget of that window, which may be disabled
        // while the work runs.
        QWidget *wlasciciel = m_modalny && m_modalny->isVisible() ? m_modalny.data() : MdiMenuWidget();
        auto *b = new QPushButton(QStringLiteral("Przerwij"));
        b->setObjectName(QStringLiteral("cmdPrzerwijPrace"));
        b->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        b->winId();
        if (wlasciciel && wlasciciel->windowHandle() && b->windowHandle())
            b->windowHandle()->setTransientParent(wlasciciel->windowHandle());
        b->setAttribute(Qt::WA_DeleteOnClose);
        b->setAttribute(Qt::WA_ShowWithoutActivating);
        b->setToolTip(QStringLiteral("Przerwij: ") + opis + QStringLiteral(" (Esc)"));
        connect(b, &QPushButton::clicked, this, &DlugaPraca::przerwij);
        b->adjustSize();
        if (QProgressBar *bar = pasek(); bar && bar->isVisible())
            b->move(bar->mapToGlobal(QPoint(bar->width() + 4, (bar->height() - b->height()) / 2)));
        else if (wlasciciel)
            b->move(wlasciciel->mapToGlobal(QPoint(wlasciciel->width() - b->width(), wlasciciel->height())));
        b->show();
        m_przycisk = b;
    }
    doganiaj();
}

DlugaPraca::~DlugaPraca()
{
    zwolnij();
    if (!m_koniec)
        StatusText(QString());
}

void DlugaPraca::zwolnij()
{
    if (m_zwolniona)
        return;
    m_zwolniona = true;
    // Input given during the last step is dropped too, however long that
    // step lasted: the window system hands input over in stages (read, then
    // delivered), so the screen catches up until a pass meets no more of
    // it, and only then does input reach the windows again.
    for (int pusty = 0, i = 0; pusty < 2 && i < 100; ++i) {
        const qint64 przed = m_upuszczone;
        doganiaj();
        pusty = m_upuszczone == przed ? pusty + 1 : 0;
    }
    qApp->removeEventFilter(this);
    if (m_przycisk)
        m_przycisk->close();
    if (QProgressBar *bar = pasek()) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    if (g_biezaca == this)
        g_biezaca = m_poprzednia;
}

bool DlugaPraca::krok(qint64 zrobione, qint64 wszystkie, const QString &tekst)
{
    if (QProgressBar *bar = pasek()) {
        if (wszystkie > 0) {
            // The bar counts in thousandths of the whole, whatever its size.
            bar->setRange(0, 1000);
            bar->setValue(int(std::min<qint64>(1000, zrobione * 1000 / wszystkie)));
        } else {
            bar->setRange(0, 0);
        }
    }
    pokaz(tekst);
    doganiaj();
    if (KrokTestowy())
        KrokTestowy()(*this);
    return !m_przerwana;
}

void DlugaPraca::doganiaj()
{
    m_doganiaj = true;
    odswiez();
    m_doganiaj = false;
}

void DlugaPraca::pokaz(const QString &tekst)
{
    // Work that cannot stop halfway says so while it runs: Esc does nothing.
    StatusText(m_mozna ? tekst : tekst + QStringLiteral(" (tej pracy nie można przerwać)"));
}

void DlugaPraca::przerwij()
{
    if (m_mozna)
        m_przerwana = true;
}

void DlugaPraca::koniec(const QString &tekst)
{
    m_koniec = true;
    zwolnij();
    StatusText(tekst);
}

void DlugaPraca::oknoPracy(QWidget *okno, const QList<QWidget *> &wyjscia, const QList<QWidget *> &przerwania)
{
    m_okno = okno;
    for (QWidget *w : wyjscia)
        m_wyjscia << w;
    for (QWidget *w : przerwania)
        m_przerwania << w;
}

void DlugaPraca::przerywa(QObject *watched, QEvent *event)
{
    if (!m_okno || event->type() != QEvent::MouseButtonPress)
        return;
    QWidget *cel = nullptr;
    if (watched == m_okno->windowHandle())
        cel = m_okno->childAt(static_cast<QMouseEvent *>(event)->position().toPoint());
    else if (watched && watched->isWidgetType())
        cel = static_cast<QWidget *>(watched);
    const auto jeden = [cel](const QList<QPointer<QWidget>> &lista) {
        for (const QPointer<QWidget> &w : lista)
            if (w && w->isEnabled() && cel && (cel == w || w->isAncestorOf(cel)))
                return true;
        return false;
    };
    if (jeden(m_wyjscia))
        m_wyjscie = true;
    if (m_wyjscie || jeden(m_przerwania))
        przerwij();
}

bool DlugaPraca::naPrzycisku(QObject *watched) const
{
    if (!m_przycisk)
        return false;
    return watched == m_przycisk.data() || (watched && watched == m_przycisk->windowHandle());
}

bool DlugaPraca::eventFilter(QObject *watched, QEvent *event)
{
    // A question the work itself asks (a dialog opened since it began)
    // gets its answer.
    if (QApplication::activeModalWidget() != m_modalny)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        ++m_upuszczone;
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            przerwij();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // The one click let through: the work's own "Przerwij", met first
        // as its window's (the way the window system hands it over), then
        // as the button's. A press on a stop control of the work's window
        // stops the work here, and goes no further.
        if (naPrzycisku(watched))
            return false;
        ++m_upuszczone;
        przerywa(watched, event);
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        ++m_upuszczone;
        return true;
    case QEvent::Close:
        // A window the user closes while the work uses it stays; the work's
        // own window is a way out: the work stops, and the window goes once
        // it has ended. The window system's events reach the program only
        // while the screen catches up: a close met at any other time is one
        // the program itself asks for (QWidget::close() hands it to the
        // window system, which delivers it at once, as spontaneous as a
        // user's), and goes through.
        if (!event->spontaneous() || !m_doganiaj || naPrzycisku(watched))
            return false;
        ++m_upuszczone;
        if (m_okno && (watched == m_okno.data() || watched == m_okno->windowHandle())) {
            m_wyjscie = true;
            przerwij();
        }
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

core::KrokPracy PracaKrokami::krok()
{
    return [this](const QString &etap) {
        if (!m_praca)
            m_praca.emplace(m_opis, false);
        m_praca->krok(0, 0, m_opis + QStringLiteral(": ") + etap + QStringLiteral("..."));
    };
}

} // namespace forms_common
