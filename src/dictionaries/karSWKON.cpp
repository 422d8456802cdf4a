/*
 * Runs the contractor list window: the constructor hooks the delete and close buttons onto the
 * shared base and loads the list, and the handlers turn clicks, keys and mouse drags into calls on
 * that base. A deletion takes the row and its neighbour from the grid model, asks the user,
 * deletes through KontrahentUsun and rebuilds the list on the neighbour. The free functions at the
 * end open the window and bind its menu command.
 */
#include "dictionaries/karSWKON.h"

#include "core/kontekst.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/windows/bezodswiezania.h"
#include "forms_common/windows/commandenabling.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/db/database.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

namespace dictionaries {

namespace {

// The first five numbers of each row pair with the captions by index and the sixth belongs to the
// buttons, so 1395 and 1245 are the width and the minimum of the name band.
const KontrahenciOkno::Uklad kUklad = {
    {"&Grupa", "Symbol", "Nazwa, nip", "Miejscowość", "Ulica"},
    {705, 900, 1395, 915, 1500, 5295},
    {1095, 900, 1245, 0, 0, 5205},
    "cmdUsun",
    "&Usuń",
};

// The column of the contractor's name in the list.
constexpr int kKolumnaNazwy = 6;

} // namespace

karSWKON::karSWKON(QWidget *parent)
    : KontrahenciOkno(QStringLiteral("karSWKON"), kTytulKontrahentow, Rodzaj::Kartoteka, WidokKontrahentow::Lista,
                      kUklad, parent)
{
    cmdUsun = czwartyPrzycisk();
    connect(cmdUsun, &QPushButton::clicked, this, [this] { cmdUsun_Click(); });
    connect(cmdZamknij, &QPushButton::clicked, this, [this] { forms_common::FormUnload(this); });
    // Without tracking Qt sends mouse moves only while a button is held, which is all that the
    // marking in eventFilter needs.
    grid()->viewport()->setMouseTracking(false);
    // Loading waits until here because virtual calls made while the base constructor runs would
    // not reach the overrides of this class.
    Zaladuj();
    // Zaladuj has just set cmdNowy from the read-only state, so the right to delete is read from
    // it only now.
    PrzyciskWiersza(cmdUsun, cmdNowy->isEnabled());
}

QWidget *karSWKON::WlascicielEdytora()
{
    return forms_common::MdiMenuWidget();
}

void karSWKON::KarRefreshRow(const QString &mode, const QVariant &key)
{
    // The rebuild shows as one change.
    const forms_common::Bezodswiezania bezOdswiezania(this);
    KontrahenciOkno::KarRefreshRow(mode, key);
}

void karSWKON::cmdUsun_Click()
{
    if (!cmdUsun->isEnabled())
        return;
    forms::grid::GridModel *model = DataSource();
    const int wiersz = biezacyWiersz();
    const qint64 klucz = BiezacyKlucz();
    if (!model || wiersz < 0 || klucz <= 0)
        return;
    try {
        const QVariantList wartosci = model->rowValues(wiersz);
        // A row of six or fewer values gives an empty name instead of an index out of range.
        const QString nazwa = wartosci.size() > kKolumnaNazwy ? wartosci[kKolumnaNazwy].toString() : QString();
        core::Rozmowa nadOknem(this);
        if (!core::RozmowaKontekstu(nadOknem).pytanie(core::MessageBox::Question, QStringLiteral("Komunikat"),
                                                      PytanieUsunKontrahenta(nazwa), false))
            return;
        // The neighbour's key is read while the row still exists. Of 5 rows, row 2 gives 3 and the
        // last row, 4, gives 3; a single row gives -1 and so key 0.
        const int sasiedni = WierszSasiedni(wiersz, model->rowCount());
        const qint64 sasiedniKlucz = sasiedni >= 0 ? model->rowId(sasiedni) : 0;
        UsuniecieKontrahenta wynik;
        {
            core::Klepsydra hourglass;
            wynik = KontrahentUsun(model->database(), klucz);
        }
        if (!wynik.odmowa.isEmpty()) {
            core::Komunikat(this, core::MessageBox::Warning, core::ProgramTytul(), wynik.odmowa);
            return;
        }
        KarRefreshRow(QStringLiteral("Usun"), sasiedniKlucz > 0 ? sasiedniKlucz : 0);
    } catch (...) {
        // An exception must not leave a handler called by Qt's signal dispatch, so a database
        // failure ends here.
        KarBlad(QStringLiteral("UsunClick"));
    }
}

void karSWKON::KarAktywacja(bool aktywne)
{
    KontrahenciOkno::KarAktywacja(aktywne);
    // A view-only user does not print from here.
    if (aktywne && core::KontekstOkien().tylkoOdczyt())
        forms_common::PrintMenuEnable(false);
}

void karSWKON::KarDwuklik()
{
    // A double click corrects whenever correcting is allowed.
    if (cmdPopraw->isEnabled())
        cmdPopraw_Click();
}

bool karSWKON::eventFilter(QObject *watched, QEvent *event)
{
    // These keys are consumed even when their button is disabled, which keeps the grid from acting
    // on them itself.
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        switch (ke->key()) {
        case Qt::Key_F4:
            if (cmdPopraw->isEnabled())
                cmdPopraw_Click();
            return true;
        case Qt::Key_Delete:
            if (cmdUsun->isEnabled())
                cmdUsun_Click();
            return true;
        case Qt::Key_F5:
            KarRefresh(false);
            return true;
        default:
            break;
        }
    } else if (watched == grid()->viewport() && event->type() == QEvent::MouseMove) {
        // Dragging with the left button and Shift, Ctrl or Alt marks the
        // rows the pointer passes.
        auto *me = static_cast<QMouseEvent *>(event);
        if ((me->buttons() & Qt::LeftButton)
            && (me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            // Below the last row rowAt gives -1: nothing is marked, yet the move is still
            // consumed.
            const int row = grid()->rowAt(int(me->position().y()));
            if (row >= 0 && DataSource()) {
                setBiezacyWiersz(row);
                DataSource()->markRow(row);
            }
            return true;
        }
    }
    return KontrahenciOkno::eventFilter(watched, event);
}

karSWKON *KontrahenciOtworz()
{
    return qobject_cast<karSWKON *>(
        forms_common::FormOpen(QStringLiteral("karSWKON"), [] { return new karSWKON; }));
}

void KontrahenciKomendyPodlacz(const KomendaBind &bind)
{
    bind(QStringLiteral("mnuSloKontrah"), [] { KontrahenciOtworz(); });
}

} // namespace dictionaries
