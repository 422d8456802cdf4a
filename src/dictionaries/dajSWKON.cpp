/*
 * Lets the user choose a contractor for another window and hands the chosen key back to it. Pokaz
 * is the way in: it finds the loaded picker by its window name or creates one, points it at the
 * caller, applies the group and then the row, and brings it to the front. cmdWpisz_Click passes
 * the model's database, the current key and the caller on and then hides the window, while
 * closeEvent returns activation to that caller.
 */
#include "dictionaries/dajSWKON.h"

#include "core/rozmowa.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/list/karpasek.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolcombo.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>

namespace dictionaries {

namespace {

const QString kNazwa = QStringLiteral("dajSWKON");

const KontrahenciOkno::Uklad kUklad = {
    {"&Grupa", "&Symbol", "Na&zwa, nip", "&Miejscowość", "Ulica"},
    {705, 900, 1395, 1005, 1320, 5805},
    {1005, 900, 1395, 0, 0, 5805},
    "cmdWpisz",
    "&Wpisz",
};

} // namespace

dajSWKON::dajSWKON(QWidget *parent)
    : KontrahenciOkno(kNazwa, kTytulWyboruKontrahenta, Rodzaj::Wybor, WidokKontrahentow::Wybor, kUklad, parent)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    cmdWpisz = czwartyPrzycisk();
    txtUlica->setFixedWidth(forms_common::TwipsToPixels(1095));
    connect(cmdWpisz, &QPushButton::clicked, this, [this] { cmdWpisz_Click(); });
    connect(cmdZamknij, &QPushButton::clicked, this, [this] { close(); });

    umiesc();
    Zaladuj();
}

dajSWKON *dajSWKON::Zaladowany()
{
    return qobject_cast<dajSWKON *>(forms_common::FormFind(kNazwa));
}

dajSWKON *dajSWKON::Pokaz(QWidget *caller, qint32 grupa, qint32 klucz)
{
    dajSWKON *w = Zaladowany();
    if (!w) {
        w = new dajSWKON(caller);
    } else if (w->parentWidget() != caller) {
        // Owned by its present caller; a hidden picker keeps what it holds.
        const bool widoczny = w->isVisible();
        // Qt's setParent without flags would make the picker a child widget inside the caller;
        // passing the present flags keeps it a window. Qt also hides a widget whose parent
        // changes, so the earlier visibility is restored below.
        w->setParent(caller, w->windowFlags());
        if (widoczny)
            w->show();
    }
    w->setOknoParent(caller);
    // The group goes first because choosing it rebuilds the list, which would lose a row picked
    // earlier.
    w->KarSetGrupa(grupa);
    w->KarSetRow(klucz);
    w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void dajSWKON::umiesc()
{
    forms_common::MainFrame *mdi = forms_common::MdiMenu();
    QMainWindow *glowne = mdi ? mdi->frameWindow() : nullptr;
    if (!glowne)
        return;
    const QRect g = glowne->frameGeometry();
    const int przyciski = pasek()->bandMinimumWidth(pasek()->bandCount());
    // Half the frame, unless 0.4 of it is too narrow for the button bar. A frame 1600 wide gives
    // 640: with buttons needing 600 the picker is 800 wide, with buttons needing 700 it is 700. At
    // 800 its left edge lies 760 from the frame's left.
    const int szer = 0.4 * g.width() >= przyciski ? g.width() / 2 : przyciski;
    const int wys = int(0.9 * g.height());
    const int lewo = g.left() + g.width() - szer - int(0.05 * szer);
    const int gora = g.top() + int(0.05 * g.height());
    resize(szer, wys);
    move(lewo, gora);
}

void dajSWKON::KarSetRow(qint32 key)
{
    forms::grid::GridModel *model = DataSource();
    if (key <= 0 || !model)
        return;
    core::Klepsydra hourglass;
    try {
        const int row = model->rowOf(key);
        if (row < 0)
            return;
        setBiezacyWiersz(row);
        grid()->scrollTo(grid()->currentIndex());
    } catch (...) {
        KarBlad(QStringLiteral("KarSetRow"));
    }
}

void dajSWKON::KarSetGrupa(qint32 group)
{
    if (group <= 0)
        return;
    core::Klepsydra hourglass;
    cmbGrupa->setValue(group);
}

void dajSWKON::BaseChange()
{
    umiesc();
    KontrahenciOkno::BaseChange();
}

void dajSWKON::cmdWpisz_Click()
{
    forms::grid::GridModel *model = DataSource();
    const qint64 klucz = BiezacyKlucz();
    if (!model || klucz <= 0)
        return;
    try {
        KontrahentPrzekaz(model->database(), klucz, oknoParent());
    } catch (...) {
        KarBlad(QStringLiteral("cmdWpisz_Click"));
    }
    hide();
    WyborPrzekazany();
}

void dajSWKON::closeEvent(QCloseEvent *event)
{
    // The base decides first whether the window may close; a refused close leaves the caller
    // alone.
    KontrahenciOkno::closeEvent(event);
    if (event->isAccepted()) {
        if (QWidget *caller = oknoParent()) {
            // The caller's own control keeps the focus it had.
            caller->activateWindow();
            if (!caller->focusWidget())
                caller->setFocus();
        }
    }
}

} // namespace dictionaries
