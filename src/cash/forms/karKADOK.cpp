/*
 * Builds the list of cash documents and carries out what the user starts from it. Filter values
 * travel one way: SzybkieFiltryCzytaj() copies the controls and the current register and period
 * into m_filtry, and ListaZapytanie() builds the query from that copy alone. prawa() turns the
 * user's right to the register into button states, which Nowy() and the grid's keys test later, so
 * it has to run again whenever the register or the database changes. A delete works on the current
 * row, then moves the list to a neighbour and refreshes other open windows it affects.
 */
#include "cash/forms/karKADOK.h"

#include "cash/forms/dokKADOK.h"
#include "cash/usuniecie.h"
#include "cash/zapisdokumentu.h"
#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/list/pasma.h"
#include "forms_common/windows/commandenabling.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolcombo.h"
#include "platform/db/database.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace cash {

using platform::controls::WolCombo;

namespace {

// Filling a combo is no choice of the user.
void wypelnij(WolCombo *c)
{
    // The guard lasts to the end of the function and so covers the requery: the combos are already
    // connected when zaladuj() runs, and a click signal would start a refresh of its own.
    platform::controls::BezKlikniecia b(c);
    c->requery();
}

} // namespace

karKADOK::karKADOK(QWidget *parent)
    : KarOkno(QStringLiteral("karKADOK"), kTytulDokumentowKasowych, Rodzaj::Kartoteka, parent)
{
    cmbDokument = new WolCombo;
    cmbDokument->setObjectName(QStringLiteral("cmbDokument"));
    cmbDokument->setSource(QStringLiteral("LIST KP;KP|KW;KW"));
    cmbDokument->setAllowNull(true);
    cmbOperacja = new WolCombo;
    cmbOperacja->setObjectName(QStringLiteral("cmbOperacja"));
    cmbOperacja->setSource(QStringLiteral("SELECT indopk, nazwa FROM swopk ORDER BY nazwa"));
    cmbOperacja->setSlownik(QStringLiteral("SWOPK"));
    cmbOperacja->setAllowNull(true);
    txtNazkon = new QLineEdit;
    txtNazkon->setObjectName(QStringLiteral("txtNazkon"));
    txtDotyczy = new QLineEdit;
    txtDotyczy->setObjectName(QStringLiteral("txtDotyczy"));

    // The bands show their labels whole.
    forms_common::PasmaListy pasma(pasek(), {.kontrolkaMinimum = 600});
    pasma.filtry({
        {"pboxRodzaj", QStringLiteral("&Dokument"), cmbDokument, 900, 900},
        {"pboxNumer", QStringLiteral("&Operacja"), cmbOperacja, 1005, 2010},
        {"pboxNazkon", QStringLiteral("Nazwa kontrahenta"), txtNazkon, 1305, 1305},
        {"pboxDotyczy", QStringLiteral("Tytułem (za co)"), txtDotyczy, 0, 930},
    });
    // The strip writes the new buttons through these addresses. The pointers are null before this
    // call, so setDefault() and the connections have to come after it.
    pasma.przyciski({{"cmdWybierz", QStringLiteral("Wybierz"), &cmdWybierz},
                     {"cmdNowy", QStringLiteral("&Nowy"), &cmdNowy},
                     {"cmdPopraw", QStringLiteral("&Popraw"), &cmdPopraw},
                     {"cmdUsun", QStringLiteral("&Usuń"), &cmdUsun},
                     {"cmdZamknij", QStringLiteral("Z&amknij"), &cmdZamknij}},
                    {.minimum = 5205, .szerokosc = 5205});
    pasma.ustawSzerokosci();
    cmdWybierz->setDefault(true);

    // A kind or an operation chosen, "Wybierz", Enter in a filter box: the
    // quick filters without the saved filter.
    connect(cmdWybierz, &QPushButton::clicked, this, [this] { KarRefresh(false); });
    connect(cmbDokument, &WolCombo::clicked, this, [this] { KarRefresh(false); });
    connect(cmbOperacja, &WolCombo::clicked, this, [this] { KarRefresh(false); });
    connect(cmdNowy, &QPushButton::clicked, this, [this] { cmdNowy_Click(); });
    connect(cmdPopraw, &QPushButton::clicked, this, [this] { cmdPopraw_Click(); });
    connect(cmdUsun, &QPushButton::clicked, this, [this] { cmdUsun_Click(); });
    connect(cmdZamknij, &QPushButton::clicked, this, [this] { forms_common::FormUnload(this); });

    KarKlawisze({.pierwszyFiltr = cmbDokument,
                 .wybierz = cmdWybierz,
                 .polaWybierz = {txtNazkon, txtDotyczy},
                 .rejestrCombo = QStringLiteral("cmbKasaRejestr")});

    zaladuj();
}

// Serves both the constructor and BaseChange(), so each combo gets the current connection anew
// before it is filled. Each is filled in its own try block: a failure is reported, and the other
// combo, the rights and the list are still loaded.
void karKADOK::zaladuj()
{
    for (WolCombo *c : {cmbDokument, cmbOperacja}) {
        c->setDatabase(core::KontekstOkien().baza());
        try {
            wypelnij(c);
        } catch (...) {
            KarBlad(QStringLiteral("Form_Load"));
        }
    }
    prawa();
    KarLoad();
}

bool karKADOK::TylkoOdczyt() const
{
    return core::KontekstOkien().tylkoOdczyt(QStringLiteral("swrka"), core::RejestrKasaId);
}

// New, Edit and Delete follow the user's right to the current register;
// without a current register New stays on and offers to define one.
void karKADOK::prawa()
{
    // With no register (id 0) edycja is false and New is on, Edit and Delete off; with register 3
    // and a view-only right all three are off; with register 3 and full rights all three are
    // allowed.
    const bool rejestr = core::RejestrKasaId > 0;
    const bool edycja = rejestr && !TylkoOdczyt();
    cmdNowy->setEnabled(edycja || !rejestr);
    PrzyciskWiersza(cmdPopraw, edycja);
    PrzyciskWiersza(cmdUsun, edycja);
}

bool karKADOK::NowyDostepny() const
{
    return cmdNowy->isEnabled();
}

void karKADOK::SzybkieFiltryCzytaj()
{
    m_filtry.rejestr = core::RejestrKasaId;
    m_filtry.operacja = cmbOperacja->value();
    // The text is taken only with a chosen value, so whatever the combo shows for no choice cannot
    // pass for an operation's name.
    m_filtry.operacjaNazwa = cmbOperacja->value().isNull() ? QString() : cmbOperacja->text();
    m_filtry.nazkon = txtNazkon->text();
    m_filtry.dotyczy = txtDotyczy->text();
    m_filtry.dokument = cmbDokument->value().isNull() ? QString() : cmbDokument->value().toString();
    m_filtry.miesiac = core::OkresMiesiac;
    m_filtry.rok = core::OkresRok;
}

forms::grid::ListQuery karKADOK::ListaZapytanie() const
{
    return KadokZapytanie(m_filtry);
}

void karKADOK::KarRefreshRow(const QString &mode, const QVariant &key)
{
    KarRefreshRowNumeru(mode, key, QStringLiteral("kadok"), QStringLiteral("Indrka"), core::RejestrKasaId);
}

QString karKADOK::BiezacyNumer() const
{
    forms::grid::GridModel *model = const_cast<karKADOK *>(this)->DataSource();
    const int wiersz = biezacyWiersz();
    if (!model || wiersz < 0)
        return {};
    const QVariantList wartosci = model->rowValues(wiersz);
    return wartosci.size() > KolNumer ? wartosci[KolNumer].toString() : QString();
}

void karKADOK::cmdNowy_Click()
{
    Nowy();
}

dokKADOK *karKADOK::Nowy()
{
    // The Insert key and the settlements' hand-over come this way without the button being
    // pressed, so its state is tested here.
    if (!cmdNowy->isEnabled())
        return nullptr;
    if (!forms_common::KasaRejestrWymagany())
        return nullptr;
    core::Klepsydra hourglass;
    dokKADOK *w = forms_common::DokOkno::Otworz<dokKADOK>(QStringLiteral("dokKADOK"), forms_common::MdiMenuWidget());
    // A refusal gives nullptr though the editor stays open, so that a caller which fills in the
    // result, as karKAROZ::RSKasa() does, cannot write into a document that is not new.
    return w->Nowy(this) ? w : nullptr;
}

void karKADOK::cmdPopraw_Click()
{
    // A double click opens the document also for a user who may only view
    // it: the editor then cannot save.
    if (core::RejestrKasaId <= 0)
        return;
    const QString numer = BiezacyNumer();
    if (numer.isEmpty())
        return;
    core::Klepsydra hourglass;
    DokumentKasowyOtworz(this, numer);
}

void karKADOK::cmdUsun_Click()
{
    const QString numer = BiezacyNumer();
    if (numer.isEmpty())
        return;
    try {
        forms::grid::GridModel *model = DataSource();
        const int wiersz = biezacyWiersz();
        // The document current afterwards: the next row, or the one before
        // when the deleted one is the last row.
        const int sasiedni = wiersz + 1 < model->rowCount() ? wiersz + 1 : wiersz - 1;
        // The number is kept, not the row index, since indexes shift once the row is gone. With 5
        // rows and row 4 current, 5 < 5 fails and row 3 is taken; with a single row the index
        // becomes -1 and the number stays empty.
        const QString sasiedniNumer = sasiedni >= 0 && sasiedni < model->rowCount()
            ? model->rowValues(sasiedni).value(KolNumer).toString()
            : QString();
        const RejestrKasy rejestr = RejestrKasyBiezacy();
        const bool tylkoOdczyt = TylkoOdczyt();
        // A view-only answer can also mean that the rights could not be read. That case ends here
        // with its own message, while a real view-only right is passed on to UsunDokumentKasowy().
        if (tylkoOdczyt && core::PrawaNieodczytane(QStringLiteral("swrka"), rejestr.id)) {
            core::KontekstOkien().rozmowa().komunikat(core::MessageBox::Warning, core::ProgramTytul(),
                                                      core::KomunikatPrawaNieodczytane());
            return;
        }
        const UsuniecieDokumentu wynik = UsunDokumentKasowy(model->database(), rejestr, numer, core::UzytkownikId,
                                                            tylkoOdczyt, core::KontekstOkien().rozmowa(), Caption());
        switch (wynik.stan) {
        case UsuniecieDokumentu::Usuniety:
            KarRefreshRow(QStringLiteral("Usun"), sasiedniNumer);
            if (rejestr.autoRaport) {
                // Gives null when the report list is not open; it is then left closed.
                if (auto *raporty = forms_common::FormMember<forms_common::WndKarRefresh>(
                        forms_common::FormFind(QStringLiteral("karKARAP"))))
                    raporty->KarRefresh(true);
            }
            forms_common::RozrachunkiRefresh();
            break;
        case UsuniecieDokumentu::Popraw:
            cmdPopraw_Click();
            break;
        case UsuniecieDokumentu::Brak:
            KarRefreshRow(QStringLiteral("Usun"), sasiedniNumer);
            break;
        default:
            break;
        }
    } catch (...) {
        KarBlad(QStringLiteral("UsunClick"));
    }
}

void karKADOK::BaseChange()
{
    core::Klepsydra hourglass;
    zaladuj();
}

void karKADOK::RejestrChange()
{
    // The rights come first because they belong to the register just made current; the sum row is
    // then asked for again with its present visibility.
    prawa();
    KarRefresh(false);
    KarSumuj(SumaWidoczna());
}

void karKADOK::MonthChange()
{
    KarRefresh(false);
}

bool karKADOK::eventFilter(QObject *watched, QEvent *event)
{
    // The record keys of the grid.
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Only Shift, Ctrl and Alt count. The Enter of the numeric keypad arrives with Qt's keypad
        // modifier, which the mask removes, so it works like the main one.
        const Qt::KeyboardModifiers mod = ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (mod == Qt::NoModifier) {
            switch (ke->key()) {
            case Qt::Key_Insert:
                cmdNowy_Click();
                return true;
            case Qt::Key_Delete:
                // cmdUsun_Click() does not look at the button itself, so the key has to. The key
                // is consumed even when the button is off and does not reach the grid.
                if (cmdUsun->isEnabled())
                    cmdUsun_Click();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Corrects the row; where it cannot be changed, does what a
                // double click does (opens it to be looked at).
                if (cmdPopraw->isEnabled())
                    cmdPopraw_Click();
                else
                    KarDwuklik();
                return true;
            default:
                break;
            }
        }
    }
    return KarOkno::eventFilter(watched, event);
}

karKADOK *DokumentyKasoweOtworz()
{
    // The name must be the one the constructor passes to KarOkno, as other windows find this list
    // by it.
    return qobject_cast<karKADOK *>(
        forms_common::FormOpen(QStringLiteral("karKADOK"), [] { return new karKADOK; }));
}

} // namespace cash
