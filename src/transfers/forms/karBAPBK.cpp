/*
 * Shows the transfers of one register in a grid and routes the commands on them. filtry() gathers
 * the filter boxes together with the current register and period kept in core, and both the list
 * query and the filter description are built from it by PrzelewyWarunki. The commands identify a
 * transfer by its number, which biezacyNumer() takes from the current row by column position.
 * Editing is left to dokBAPBK and deletion to UsunPrzelew, and their results decide whether the
 * list is read again. Register and period are globals read at each call, so a change of either
 * shows after a refresh.
 */
#include "transfers/forms/karBAPBK.h"

#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/rozmowa.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/list/pasma.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolcombo.h"
#include "platform/db/database.h"
#include "transfers/forms/dokBAPBK.h"
#include "transfers/przelew.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace transfers {

using platform::controls::WolCombo;

namespace {

// The base constructor receives this name, and Zaladowany() and Otworz() look the window up by it,
// so all three must use the same text.
const QString kNazwaOkna = QStringLiteral("karBAPBK");

// A label beside its box; a box wide enough for a few words, a combo a
// little wider (twips); each band shows its label whole.
constexpr forms_common::StylPasm kStylPasm{.etykietaNad = false, .kontrolkaMinimum = 1500, .przyciskiListy = false};
constexpr int kWyborMinimum = 1800;

// The box is made without a parent; the constructor hands it to the filter bands for placing.
QLineEdit *pole(const char *nazwa)
{
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(nazwa));
    return e;
}

} // namespace

// The filter boxes are created first because the bands and the key handling take them as ready
// pointers. The first load comes after all the controls are in place, since the query reads the
// boxes.
karBAPBK::karBAPBK(QWidget *parent) : KarOkno(kNazwaOkna, kKartotekaPrzelewow, Rodzaj::Kartoteka, parent)
{
    cmbRodzaj = new WolCombo;
    cmbRodzaj->setObjectName(QStringLiteral("cmbRodzaj"));
    // With nothing chosen the kind reaches filtry() as an empty text, which means transfers of
    // every kind.
    cmbRodzaj->setAllowNull(true);
    cmbRodzaj->setSource(kListaRodzaj);
    cmbRodzaj->requery();
    cmbRodzaj->setMinimumContentsLength(10);
    txtNumer = pole("txtNumer");
    txtNazkon = pole("txtNazkon");
    txtDotyczy = pole("txtDotyczy");
    forms_common::PasmaListy pasma(pasek(), kStylPasm);
    pasma.filtry({
        {.etykieta = QStringLiteral("R&odzaj"), .kontrolka = cmbRodzaj, .kontrolkaMinimum = kWyborMinimum},
        {.etykieta = QStringLiteral("Lp. rejestru"), .kontrolka = txtNumer},
        {.etykieta = QStringLiteral("Nazwa odbiorcy"), .kontrolka = txtNazkon},
        {.etykieta = QStringLiteral("Tytułem"), .kontrolka = txtDotyczy},
    });
    // Each entry passes the address of a button member, and the member is null until this call
    // fills it. The connections and KarKlawisze below use those pointers, so they cannot move
    // above it.
    pasma.przyciski({{"cmdWybierz", QStringLiteral("Wybierz"), &cmdWybierz},
                     {"cmdNowy", QStringLiteral("&Nowy"), &cmdNowy},
                     {"cmdPopraw", QStringLiteral("&Popraw"), &cmdPopraw},
                     {"cmdUsun", QStringLiteral("&Usuń"), &cmdUsun},
                     {"cmdZamknij", QStringLiteral("Z&amknij"), &cmdZamknij}});

    connect(cmdWybierz, &QPushButton::clicked, this, &karBAPBK::cmdWybierz_Click);
    connect(cmdNowy, &QPushButton::clicked, this, &karBAPBK::cmdNowy_Click);
    connect(cmdPopraw, &QPushButton::clicked, this, &karBAPBK::cmdPopraw_Click);
    connect(cmdUsun, &QPushButton::clicked, this, &karBAPBK::cmdUsun_Click);
    connect(cmdZamknij, &QPushButton::clicked, this, [this] { FormUnload(this); });
    // Choosing a kind lists it at once (and drops a saved filter).
    connect(cmbRodzaj, &WolCombo::userEdited, this, &karBAPBK::cmdWybierz_Click);
    // The three text boxes have no connection of their own in this constructor: typed text enters
    // the query when filtry() next reads it, while the kind combo refreshes at once.
    KarKlawisze({.pierwszyFiltr = cmbRodzaj,
                 .wybierz = cmdWybierz,
                 .polaWybierz = {txtNumer, txtNazkon, txtDotyczy},
                 .rejestrCombo = QStringLiteral("cmbPbkRejestr")});

    // The base constructor has finished by now, so a virtual call made during loading reaches the
    // overrides of this class. Called from the base constructor it would not.
    KarLoad();
    przyciskiUstaw();
}

// The cast gives nullptr both when no window is found under the name and when the one found is of
// another class.
karBAPBK *karBAPBK::Zaladowany()
{
    return qobject_cast<karBAPBK *>(forms_common::FormFind(kNazwaOkna));
}

karBAPBK *karBAPBK::Otworz()
{
    return qobject_cast<karBAPBK *>(forms_common::FormOpen(kNazwaOkna, [] { return new karBAPBK; }));
}

// Events are processed twice: once after the list opens and once after New, so that pending work
// is done before the editor is judged. A refusal is reported through PrzekazanieOdmowione, and the
// caller gets nullptr with nothing filled.
dokBAPBK *karBAPBK::NowyPrzelewZDokumentu(const QString &zRodzaj, const QVariant &zRejestr, const QString &zNumer)
{
    karBAPBK *lista = Otworz();
    if (!lista)
        return nullptr;
    QApplication::processEvents();
    // Only the editor New set up for a new transfer of the current register
    // is filled, still holding that once the events have run.
    const QPointer<dokBAPBK> e = lista->Nowy();
    // The events run here may close or delete the editor. The QPointer turns null in that case,
    // where a plain pointer would dangle.
    QApplication::processEvents();
    // The null test comes first because Nowy() may have returned nullptr or the editor may be
    // gone. The register is read again here, so the editor is checked against the one current
    // after the events.
    if (!e || !e->isVisible() || !e->NowyDoPrzekazania(core::RejestrPbkId)) {
        forms_common::DokRejestru::PrzekazanieOdmowione(QStringLiteral("dokBAPBK"),
                                                        core::KontekstOkien().rozmowa());
        return nullptr;
    }
    e->NowyZDokumentu(zRodzaj, zRejestr, zNumer);
    return e;
}

QString karBAPBK::RegSection() const
{
    return kKartotekaPrzelewow;
}

// The boxes are tested for null because their members start as nullptr; a call made before the
// constructor creates them gives empty filters instead of a crash.
FiltryPrzelewow karBAPBK::filtry() const
{
    FiltryPrzelewow f;
    f.rejestr = core::RejestrPbkId;
    if (cmbRodzaj)
        f.rodzaj = cmbRodzaj->value().toString();
    if (txtNumer)
        f.numer = txtNumer->text();
    if (txtNazkon)
        f.nazwa = txtNazkon->text();
    if (txtDotyczy)
        f.tytul = txtDotyczy->text();
    f.miesiac = core::OkresMiesiac;
    f.rok = core::OkresRok;
    return f;
}

forms::grid::ListQuery karBAPBK::ListaZapytanie() const
{
    // The columns and the conditions must be asked for with the same view: Lista adds the period
    // condition, which the picker's view leaves out.
    forms::grid::ListQuery q = PrzelewyZapytanie(WidokPrzelewow::Lista);
    q.conditions = PrzelewyWarunki(filtry(), WidokPrzelewow::Lista).warunki;
    return q;
}

std::vector<QString> karBAPBK::SumaKolumny() const
{
    return PrzelewySumy();
}

QString karBAPBK::RodzajMenu() const
{
    return QStringLiteral("kardok");
}

QString karBAPBK::OpisSzybkichFiltrow() const
{
    return PrzelewyWarunki(filtry(), WidokPrzelewow::Lista).opis;
}

QString karBAPBK::PorzadekPoResecie() const
{
    return QStringLiteral("2");
}

// A register number of 0 or less means no register, and the test stops there without asking about
// rights.
bool karBAPBK::Edycja() const
{
    return core::RejestrPbkId > 0
        && !core::KontekstOkien().tylkoOdczyt(QStringLiteral("swrpb"), core::RejestrPbkId);
}

bool karBAPBK::NowyDostepny() const
{
    return Edycja();
}

// New and Delete follow the user's rights on the current register; Correct
// opens a transfer for viewing as well. Correct and Delete need a row.
void karBAPBK::przyciskiUstaw()
{
    const bool edycja = Edycja();
    cmdNowy->setEnabled(edycja);
    PrzyciskWiersza(cmdPopraw, true);
    PrzyciskWiersza(cmdUsun, edycja);
}

// The base runs first, then the buttons are set again, because the register or the rights may have
// changed while another window was active.
void karBAPBK::KarAktywacja(bool aktywne)
{
    KarOkno::KarAktywacja(aktywne);
    if (aktywne)
        przyciskiUstaw();
}

void karBAPBK::cmdWybierz_Click()
{
    KarRefresh(false);
}

// The rights belong to a register, so the buttons are set anew before the rows and the sum row are
// read for the new one.
void karBAPBK::RejestrChange()
{
    przyciskiUstaw();
    KarRefresh(false);
    KarSumuj(SumaWidoczna());
}

void karBAPBK::MonthChange()
{
    KarRefresh(false);
}

// The key here is a transfer number, which identifies a row only together with its register; the
// base method of the same name is given a row id instead.
void karBAPBK::KarRefreshRow(const QString &mode, const QVariant &key)
{
    KarRefreshRowNumeru(mode, key, QStringLiteral("bapbk"), QStringLiteral("Indrpb"), core::RejestrPbkId);
}

QString karBAPBK::biezacyNumer() const
{
    const int row = biezacyWiersz();
    if (row < 0)
        return {};
    // Position 2 is "Lp. rejestru" in the Lista columns of PrzelewyZapytanie, counted from 0.
    // Moving that column there would make correction and deletion act on a wrong value. The
    // const_cast is needed because DataSource() cannot be called on a const object.
    const QVariantList v = const_cast<karBAPBK *>(this)->DataSource()->rowValues(row);
    return v.size() > 2 ? v.at(2).toString() : QString();
}

dokBAPBK *karBAPBK::edytor() const
{
    return forms_common::DokOkno::Zaladowany<dokBAPBK>(QStringLiteral("dokBAPBK"));
}

void karBAPBK::cmdNowy_Click()
{
    Nowy();
}

// The register requirement is checked before the right to edit, and either failure ends with
// nullptr before an editor is opened.
dokBAPBK *karBAPBK::Nowy()
{
    if (!forms_common::PbkRejestrWymagany())
        return nullptr;
    if (!Edycja())
        return nullptr;
    core::Klepsydra klepsydra;
    dokBAPBK *e = dokBAPBK::Otworz(core::OknoGlowneGet().okno() ? core::OknoGlowneGet().okno() : window());
    // The editor is kept once closed: a closed one starts a new transfer.
    if (!e->Otwarty())
        e->NowyDokument();
    return e->Nowy(this) ? e : nullptr;
}

void karBAPBK::cmdPopraw_Click()
{
    // An empty number means there is no usable current row. The right to edit is not tested,
    // because the editor also serves for viewing.
    const QString numer = biezacyNumer();
    if (numer.isEmpty())
        return;
    core::Klepsydra klepsydra;
    dokBAPBK *e = dokBAPBK::Otworz(core::OknoGlowneGet().okno() ? core::OknoGlowneGet().okno() : window());
    // A transfer gone meanwhile (the editor told so) leaves the list read again.
    if (e->Popraw(this, core::RejestrPbkId, numer) && e->NumerPoprawiany() != numer)
        KarRefresh(true);
}

// Rejection, resignation and error leave the list as it is; the other two outcomes are handled at
// the end.
void karBAPBK::cmdUsun_Click()
{
    const QString numer = biezacyNumer();
    if (numer.isEmpty() || !Edycja())
        return;
    platform::db::Database *db = core::KontekstOkien().baza();
    if (!db)
        return;
    // The row id is taken before the deletion, while the row is still the current one.
    const qint64 id = biezacyId();
    const UsunPrzelewWynik w = UsunPrzelew(*db, core::RejestrPbkId, core::RejestrPbkNumEdycja, numer,
                                           core::KontekstOkien().rozmowa(), kKartotekaPrzelewow);
    // The user may choose to correct the transfer instead of deleting it. After a real deletion
    // the base KarRefreshRow is called by its qualified name, since the override in this class
    // would take the id for a transfer number.
    if (w.stan == UsunPrzelewWynik::Popraw)
        cmdPopraw_Click();
    else if (w.stan == UsunPrzelewWynik::Usuniety)
        KarOkno::KarRefreshRow(QStringLiteral("Usun"), id);
}

} // namespace transfers
