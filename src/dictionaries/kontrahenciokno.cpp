/*
 * Builds the filter bands and buttons that the contractor windows share and keeps the list and the
 * contractor editor in step. KarRefresh copies the filter boxes into m_szybkie, turns them into
 * the conditions in m_warunki and calls the base to rebuild, while ListaZapytanie puts those
 * conditions into the query. The editor is held in m_edytor: the button handlers set it, a change
 * of the current row feeds it, and closing the window or changing the database asks it to unload.
 */
#include "dictionaries/kontrahenciokno.h"

#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "core/kontekst.h"
#include "dictionaries/dokSWKON.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/list/pasma.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolcombo.h"

#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

namespace dictionaries {

using platform::controls::WolCombo;

namespace {

QLineEdit *pole(const char *nazwa)
{
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(nazwa));
    return e;
}

} // namespace

KontrahenciOkno::KontrahenciOkno(const QString &name, const QString &caption, Rodzaj rodzaj,
                                 WidokKontrahentow widok, const Uklad &uklad, QWidget *parent)
    : KarOkno(name, caption, rodzaj, parent), m_widok(widok)
{
    cmbGrupa = new WolCombo;
    cmbGrupa->setObjectName(QStringLiteral("cmbGrupa"));
    cmbGrupa->setSource(QStringLiteral("SELECT indgko, nazwa FROM swgko ORDER BY nazwa"));
    cmbGrupa->setSlownik(QStringLiteral("SWGKO"));
    // Null stands for no group: KontrahenciFiltry then adds no group condition and cmdNowy_Click
    // passes 0.
    cmbGrupa->setAllowNull(true);
    cmbGrupa->setNullText(QStringLiteral("(brak)"));
    txtSymbol = pole("txtSymbol");
    txtNazwa = pole("txtNazwa");
    txtMiejscowosc = pole("txtMiejscowosc");
    txtUlica = pole("txtUlica");

    // The least widths as the window gives them; the group combo keeps its own.
    forms_common::PasmaListy pasma(pasek(), {.kontrolkaMinimum = 600, .calaTresc = false});
    // These arrays and those of uklad run in the same order, so one index means the same band in
    // all of them.
    const char *const pboxy[] = {"pboxGrupa", "pboxSymbol", "pboxNazwa", "pboxMiejscowosc", "pboxUlica"};
    QWidget *kontrolki[] = {cmbGrupa, txtSymbol, txtNazwa, txtMiejscowosc, txtUlica};
    for (int i = 0; i < 5; ++i)
        pasma.filtr({pboxy[i], QString::fromUtf8(uklad.etykiety[i]), kontrolki[i], uklad.minima[i], uklad.pasma[i], 0,
                     kontrolki[i] == cmbGrupa ? 0 : -1});
    // The button pointers are filled through the addresses given here, so code that uses
    // cmdWybierz, cmdNowy or m_czwarty must come after this call.
    pasma.przyciski({{"cmdWybierz", QStringLiteral("Wybierz"), &cmdWybierz},
                     {"cmdNowy", QStringLiteral("&Nowy"), &cmdNowy},
                     {"cmdPopraw", QStringLiteral("&Popraw"), &cmdPopraw},
                     {uklad.czwartyNazwa, QString::fromUtf8(uklad.czwartyTekst), &m_czwarty},
                     {"cmdZamknij", QStringLiteral("Z&amknij"), &cmdZamknij}},
                    {.wiersz = rodzaj == Rodzaj::Wybor ? 1 : 0,
                     .minimum = uklad.minima[5],
                     .szerokosc = uklad.pasma[5]});
    pasma.ustawSzerokosci();
    cmdWybierz->setDefault(true);

    // "Wybierz", a group chosen, Enter in a filter box: the quick filters
    // without the saved filter.
    connect(cmdWybierz, &QPushButton::clicked, this, [this] { KarRefresh(false); });
    connect(cmbGrupa, &WolCombo::clicked, this, [this] { KarRefresh(false); });
    connect(cmdNowy, &QPushButton::clicked, this, [this] { cmdNowy_Click(); });
    connect(cmdPopraw, &QPushButton::clicked, this, [this] { cmdPopraw_Click(); });

    KarKlawisze({.pierwszyFiltr = cmbGrupa,
                 .wybierz = cmdWybierz,
                 .polaWybierz = {txtSymbol, txtNazwa, txtMiejscowosc, txtUlica}});
}

// Runs at construction and again from BaseChange, so its steps must bear repeating.
void KontrahenciOkno::Zaladuj()
{
    cmbGrupa->setDatabase(core::KontekstOkien().baza());
    {
        // Filling the combo is no choice of the user.
        const bool blokada = cmbGrupa->blockClick();
        // Without the block, filling the combo could emit clicked and start a KarRefresh before
        // the load. The earlier state is put back afterwards, so a block set by a caller survives.
        cmbGrupa->setBlockClick(true);
        // A failed fill is reported and the load goes on, so the line that restores the block
        // still runs.
        try {
            cmbGrupa->requery();
        } catch (...) {
            KarBlad(QStringLiteral("Form_Load"));
        }
        cmbGrupa->setBlockClick(blokada);
    }
    const bool edycja = !core::KontekstOkien().tylkoOdczyt();
    cmdNowy->setEnabled(edycja);
    PrzyciskWiersza(cmdPopraw, edycja);
    KarLoad();
    // A Qt view gets a new selection model whenever its model is set, so the tracking is connected
    // after the load.
    sledzWiersz();
}

void KontrahenciOkno::BaseChange()
{
    core::Klepsydra hourglass;
    Zaladuj();
    ZwolnijEdytor();
}

forms::grid::ListQuery KontrahenciOkno::ListaZapytanie() const
{
    // The query carries the conditions of the last KarRefresh; text typed since then does not
    // count until the next one.
    forms::grid::ListQuery q = KontrahenciZapytanie(m_widok);
    q.conditions = m_warunki;
    return q;
}

void KontrahenciOkno::KarRefresh(bool useFilter, const QString &query, const QString &queryHaving,
                                 const QString &opisFiltr, const QString &nazwaFiltr)
{
    m_szybkie.grupa = cmbGrupa->value();
    // Without a group the name stays empty rather than taking the text the combo shows for null.
    m_szybkie.grupaNazwa = cmbGrupa->value().isNull() ? QString() : cmbGrupa->text();
    m_szybkie.symbol = txtSymbol->text();
    m_szybkie.nazwa = txtNazwa->text();
    m_szybkie.miejscowosc = txtMiejscowosc->text();
    m_szybkie.ulica = txtUlica->text();
    FiltrySzybkie filtry;
    try {
        // Given a database, this counts rows for the index ranges and may throw; the call in the
        // catch passes none and so runs no query.
        filtry = KontrahenciFiltry(m_szybkie, core::KontekstOkien().baza());
    } catch (...) {
        // Without the index the LIKE gives the same rows.
        filtry = KontrahenciFiltry(m_szybkie);
    }
    // The conditions must be in place before the base call, because the rebuild takes them from
    // ListaZapytanie.
    m_warunki = std::move(filtry.warunki);
    m_opisSzybkich = filtry.opis;
    // A rebuild does not scroll the grid sideways.
    const int bok = grid()->horizontalScrollBar()->value();
    KarOkno::KarRefresh(useFilter, query, queryHaving, opisFiltr, nazwaFiltr);
    grid()->horizontalScrollBar()->setValue(bok);
}

void KontrahenciOkno::KarRefreshRow(const QString &mode, const QVariant &key)
{
    const int bok = grid()->horizontalScrollBar()->value();
    KarOkno::KarRefreshRow(mode, key);
    grid()->horizontalScrollBar()->setValue(bok);
}

QString KontrahenciOkno::RozmiarCzcionki() const
{
    return core::RozmiarCzcionkiSlownika;
}

bool KontrahenciOkno::NowyDostepny() const
{
    // The button's state, set in Zaladuj from the read-only flag, is the record of this right.
    return cmdNowy->isEnabled();
}

qint64 KontrahenciOkno::BiezacyKlucz() const
{
    // Folds negative ids into 0, so callers have one test for a missing row.
    const qint64 id = biezacyId();
    return id > 0 ? id : 0;
}

void KontrahenciOkno::cmdNowy_Click()
{
    if (!cmdNowy->isEnabled())
        return;
    core::Klepsydra hourglass;
    // The group chosen in the filter is handed to the editor for the new contractor.
    const QVariant grupa = cmbGrupa->value();
    m_edytor = dokSWKON::Otworz(this, WlascicielEdytora(), kTrybNowyKontrahent, 0,
                                grupa.isNull() ? 0 : grupa.toLongLong());
}

void KontrahenciOkno::cmdPopraw_Click()
{
    if (!cmdPopraw->isEnabled())
        return;
    const qint64 klucz = BiezacyKlucz();
    if (klucz <= 0)
        return;
    core::Klepsydra hourglass;
    m_edytor = dokSWKON::Otworz(this, WlascicielEdytora(), kTrybPopraw, klucz);
}

// The open editor follows the current row: it shows the contractor the
// user has just moved to.
void KontrahenciOkno::sledzWiersz()
{
    // A second connection to the same model would run edytorNaWierszu twice for one move.
    // m_sledzony is a QPointer, so it turns null when its model is deleted, and a new model at the
    // same address is not mistaken for the old one.
    QItemSelectionModel *sm = grid()->selectionModel();
    if (!sm || sm == m_sledzony)
        return;
    m_sledzony = sm;
    connect(sm, &QItemSelectionModel::currentRowChanged, this, [this] { edytorNaWierszu(); });
}

void KontrahenciOkno::edytorNaWierszu()
{
    // An editor that is hidden, or whose KarParent is another window, is left alone, so moving in
    // this list does not change what it shows.
    if (!m_edytor || !m_edytor->isVisible() || m_edytor->KarParent != this)
        return;
    const qint64 klucz = BiezacyKlucz();
    // With no current row the editor keeps the contractor it has.
    if (klucz <= 0)
        return;
    // The mode goes first, so that anything reacting to the new key finds an editor opened for a
    // new contractor already switched to correcting.
    m_edytor->setTag(kTrybPopraw);
    m_edytor->txtIndkon->setText(QString::number(klucz));
}

bool KontrahenciOkno::ZwolnijEdytor()
{
    // The QPointer is null once the editor has been deleted, which counts as released.
    if (m_edytor) {
        try {
            // The editor asks about what it holds; "Anuluj" keeps it.
            if (!forms_common::FormUnload(m_edytor))
                return false;
        } catch (...) {
            // An unload that throws is logged and the editor is forgotten all the same, so the
            // error does not keep this window open.
            core::ErrorLog(QStringLiteral("KontrahenciOkno::ZwolnijEdytor"));
        }
    }
    m_edytor = nullptr;
    return true;
}

void KontrahenciOkno::closeEvent(QCloseEvent *event)
{
    // The window stays while its editor stays.
    if (!ZwolnijEdytor()) {
        // Ignoring the event is how a Qt window refuses to close; the base's closing work is
        // skipped with it.
        event->ignore();
        return;
    }
    KarOkno::closeEvent(event);
}

} // namespace dictionaries
