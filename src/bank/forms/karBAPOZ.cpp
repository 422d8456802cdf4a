/*
 * Lists the bank operations of the current register and period, narrowed by five quick filters,
 * with buttons only to apply them and to close. The boxes are copied into m_filtry, from which the
 * query is built. Changes of register or month rebuild the list, while a change of database first
 * refills the operation combo through zaladuj. Closing stores the sort order and band widths.
 */
#include "bank/forms/karBAPOZ.h"

#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "forms_common/grid/gridwidths.h"
#include "forms_common/list/karpasek.h"
#include "forms_common/list/pasma.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolcombo.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace bank {

using platform::controls::WolCombo;

karBAPOZ::karBAPOZ(QWidget *parent) : KarOkno(QStringLiteral("karBAPOZ"), kTytulOperacji, Rodzaj::Kartoteka, parent)
{
    cmbOperacja = new WolCombo;
    cmbOperacja->setObjectName(QStringLiteral("cmbOperacja"));
    cmbOperacja->setSource(QStringLiteral("SELECT indopb, nazwa FROM swopb ORDER BY nazwa"));
    cmbOperacja->setSlownik(QStringLiteral("SWOPB"));
    // An empty choice must be possible: a null value stands for no operation chosen.
    cmbOperacja->setAllowNull(true);
    txtNumer = new QLineEdit;
    txtNumer->setObjectName(QStringLiteral("txtNumer"));
    txtDotyczy = new QLineEdit;
    txtDotyczy->setObjectName(QStringLiteral("txtDotyczy"));
    txtNazkon = new QLineEdit;
    txtNazkon->setObjectName(QStringLiteral("txtNazkon"));
    txtUwagi = new QLineEdit;
    txtUwagi->setObjectName(QStringLiteral("txtUwagi"));

    // A band's designed width is also its least; the bands show their labels whole.
    forms_common::PasmaListy pasma(pasek(), {.kontrolkaMinimum = 600});
    pasma.filtry({
        {"pboxOperacja", QStringLiteral("&Operacja"), cmbOperacja, 1500, 1500},
        {"pboxNumer", QStringLiteral("Numer"), txtNumer, 900, 900},
        {"pboxDotyczy", QStringLiteral("Dotyczy"), txtDotyczy, 1275, 1275},
        {"pboxNazkon", QStringLiteral("Nazwa &kontrahenta"), txtNazkon, 1395, 1395},
        {"pboxUwagi", QStringLiteral("&Uwagi"), txtUwagi, 705, 705},
    });
    // Creates the two buttons and sets their pointers, so the code using them has to follow.
    pasma.przyciski({{"cmdWybierz", QStringLiteral("Wybierz"), &cmdWybierz},
                     {"cmdZamknij", QStringLiteral("Z&amknij"), &cmdZamknij}},
                    {.minimum = 2100, .szerokosc = 2100});
    pasma.ustawSzerokosci();
    cmdWybierz->setDefault(true);

    // "Wybierz", Enter in a box and a click in the operation combo: the
    // quick filters without the saved filter.
    connect(cmdWybierz, &QPushButton::clicked, this, [this] { KarRefresh(false); });
    connect(cmbOperacja, &WolCombo::clicked, this, [this] { KarRefresh(false); });
    connect(cmdZamknij, &QPushButton::clicked, this, [this] { forms_common::FormUnload(this); });

    KarKlawisze({.pierwszyFiltr = cmbOperacja,
                 .wybierz = cmdWybierz,
                 .polaWybierz = {txtNumer, txtDotyczy, txtNazkon, txtUwagi},
                 .rejestrCombo = QStringLiteral("cmbBankRejestr"),
                 .zamknij = cmdZamknij});

    zaladuj();
}

void karBAPOZ::zaladuj()
{
    cmbOperacja->setDatabase(core::KontekstOkien().baza());
    try {
        // Refilling the combo must not count as a click, which would run KarRefresh through the
        // connection made in the constructor. The earlier blocking state is put back afterwards;
        // after a failure the catch unblocks the combo, so it cannot stay deaf to the user, and
        // the list is still loaded.
        const bool blokada = cmbOperacja->blockClick();
        cmbOperacja->setBlockClick(true);
        cmbOperacja->requery();
        cmbOperacja->setBlockClick(blokada);
    } catch (...) {
        cmbOperacja->setBlockClick(false);
        KarBlad(QStringLiteral("Form_Load"));
    }
    KarLoad();
}

void karBAPOZ::SzybkieFiltryCzytaj()
{
    m_filtry.rejestr = core::RejestrBankId;
    m_filtry.operacja = cmbOperacja->value();
    // The name is taken only with a value chosen, so text left in the combo is not recorded as an
    // operation.
    m_filtry.operacjaNazwa = cmbOperacja->value().isNull() ? QString() : cmbOperacja->text();
    m_filtry.numer = txtNumer->text();
    m_filtry.dotyczy = txtDotyczy->text();
    m_filtry.nazkon = txtNazkon->text();
    m_filtry.uwagi = txtUwagi->text();
    m_filtry.miesiac = core::OkresMiesiac;
    m_filtry.rok = core::OkresRok;
}

forms::grid::ListQuery karBAPOZ::ListaZapytanie() const
{
    return BapozZapytanie(m_filtry);
}

void karBAPOZ::BaseChange()
{
    core::Klepsydra hourglass;
    zaladuj();
}

// The second call passes the sum row's present state back in, so a visible sum is worked out for
// the new register and a hidden one stays hidden.
void karBAPOZ::RejestrChange()
{
    KarRefresh(false);
    KarSumuj(SumaWidoczna());
}

void karBAPOZ::MonthChange()
{
    KarRefresh(false);
}

// Closing keeps the sort order and the band widths.
void karBAPOZ::closeEvent(QCloseEvent *event)
{
    try {
        // Order and widths share one try: if saving the order fails, the widths are not saved
        // either.
        core::RegParProgSave(QStringLiteral("Order ") + Caption(), SortOrder());
        std::vector<int> pasma;
        // Bands are numbered from 1, so the loop includes bandCount itself. Their pixel widths are
        // converted to twips before being stored along with the screen width.
        for (int b = 1; b <= pasek()->bandCount(); ++b)
            pasma.push_back(pasek()->bandWidth(b) * forms_common::kTwipsPerPixel);
        forms::grid::BarsSaveWidth(core::ProgramKluczBiezacy(), Caption(), SzerokoscEkranu(), pasma);
    } catch (...) {
        // Settings that cannot be kept do not keep the window open.
        core::ErrorLog(QStringLiteral("karBAPOZ.KarSaveParam"));
    }
    // Stands outside the try, so the base handles the close whether or not the settings were
    // saved.
    KarOkno::closeEvent(event);
}

// The function passed in builds the window when FormOpen needs a new one; the cast yields null if
// the window returned is of another class.
karBAPOZ *OperacjeBankoweOtworz()
{
    return qobject_cast<karBAPOZ *>(
        forms_common::FormOpen(QStringLiteral("karBAPOZ"), [] { return new karBAPOZ; }));
}

} // namespace bank
