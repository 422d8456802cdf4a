#include "forms_common/windows/literydostepu.h"

#include "forms_common/windows/mainframe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QShortcutEvent>
#include <QTabBar>
#include <QWidget>

namespace forms_common {

namespace {

bool pokazany(const QWidget *w, const QWidget *okno)
{
    return w && w->isVisibleTo(okno) && w->isEnabled() && w->window() == okno;
}

// The first page of the tab bar with the letter, -1 when none.
int stronaLitery(const QTabBar *tabs, const QKeySequence &klawisz)
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i) && tabs->isTabEnabled(i) && QKeySequence::mnemonic(tabs->tabText(i)) == klawisz)
            return i;
    return -1;
}

// A key pressed with Alt (not with Ctrl, nor with AltGr, which types the
// Polish letters) whose text is a character: an access letter that no
// control of the window has, which reaches the focused control as a key.
// It types nothing there; a popup (a menu choosing its item by the letter)
// and the main window keep it.
bool literaBezCelu(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto *ke = static_cast<const QKeyEvent *>(event);
    const Qt::KeyboardModifiers mod = ke->modifiers();
    if (!(mod & Qt::AltModifier) || (mod & (Qt::ControlModifier | Qt::MetaModifier | Qt::GroupSwitchModifier)))
        return false;
    const QString tekst = ke->text();
    if (tekst.isEmpty() || !tekst.at(0).isPrint())
        return false;
    const QWidget *okno = static_cast<const QWidget *>(watched)->window();
    return okno != MdiMenuWidget() && okno->windowType() != Qt::Popup;
}

class LiteryDostepu : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (literaBezCelu(watched, event))
            return true;
        if (event->type() != QEvent::Shortcut)
            return QObject::eventFilter(watched, event);
        auto *se = static_cast<QShortcutEvent *>(event);
        QWidget *okno = QApplication::activeWindow();
        const QKeySequence klawisz = se->key();
        if (!se->isAmbiguous() || !okno || okno == MdiMenuWidget() || klawisz.count() != 1
            || klawisz[0].keyboardModifiers() != Qt::AltModifier)
            return QObject::eventFilter(watched, event);
        const QList<QWidget *> cele = CeleLitery(okno, klawisz);
        if (cele.isEmpty())
            return QObject::eventFilter(watched, event);
        // The next one after the focus, round the tab order.
        QWidget *cel = cele.first();
        if (QWidget *fokus = okno->focusWidget()) {
            for (QWidget *w = fokus->nextInFocusChain(); w && w != fokus; w = w->nextInFocusChain()) {
                if (cele.contains(w)) {
                    cel = w;
                    break;
                }
            }
        }
        if (auto *tabs = qobject_cast<QTabBar *>(cel))
            tabs->setCurrentIndex(stronaLitery(tabs, klawisz));
        cel->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
};

} // namespace

void LiteryDostepuWlacz()
{
    static QPointer<LiteryDostepu> filtr;
    if (filtr || !qApp)
        return;
    filtr = new LiteryDostepu(qApp);
    qApp->installEventFilter(filtr);
}

QList<QWidget *> CeleLitery(QWidget *okno, const QKeySequence &klawisz)
{
    QList<QWidget *> cele;
    if (!okno)
        return cele;
    auto dodaj = [&](QWidget *w) {
        if (pokazany(w, okno) && w->focusPolicy() != Qt::NoFocus && !cele.contains(w))
            cele.append(w);
    };
    for (QAbstractButton *b : okno->findChildren<QAbstractButton *>())
        if (QKeySequence::mnemonic(b->text()) == klawisz)
            dodaj(b);
    for (QLabel *l : okno->findChildren<QLabel *>())
        if (pokazany(l, okno) && QKeySequence::mnemonic(l->text()) == klawisz)
            dodaj(l->buddy());
    for (QTabBar *t : okno->findChildren<QTabBar *>())
        if (stronaLitery(t, klawisz) >= 0)
            dodaj(t);
    // In the window's tab order.
    QList<QWidget *> wKolejnosci;
    QWidget *w = okno;
    do {
        if (cele.contains(w))
            wKolejnosci.append(w);
        w = w->nextInFocusChain();
    } while (w && w != okno);
    for (QWidget *c : cele)
        if (!wKolejnosci.contains(c))
            wKolejnosci.append(c);
    return wKolejnosci;
}

} // namespace forms_common
