/*
 * Shows settlements out of a table filled in for the current filters and hands the chosen one over
 * to a cash document, a bank statement or a transfer. A refresh has two steps: wypelnij() reads
 * the controls and fills the table, then the base class lists it. m_wczytane and m_bazaWczytana
 * record the filters and the connection of the last fill, which lets StanZmiana() skip a needless
 * fill and the destructor remove the tables only where they were made. The hand-overs first copy
 * the current row with Biezacy(), and RozrachunkiPoZapisie() brings the list up to date after a
 * save.
 */
#include "cash/forms/karKAROZ.h"

#include "cash/forms/dokKADOK.h"
#include "cash/forms/karKADOK.h"
#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/formservices.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/list/pasma.h"
#include "forms_common/windows/bezodswiezania.h"
#include "forms_common/windows/commandenabling.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolcombo.h"
#include "platform/db/database.h"
#include "reports/rapPrint.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace cash {

using platform::controls::BezKlikniecia;
using platform::controls::WolCombo;

namespace {

const QString kBankNiedostepny = QStringLiteral(
    "Rozliczenie dokumentu na wyciągu bankowym nie jest jeszcze dostępne: program nie ma okna wyciągów "
    "bankowych. Rozlicz dokument w kasie albo wprowadź operację bankową ręcznie.");
const QString kPrzelewNiedostepny = QStringLiteral(
    "Utworzenie przelewu z rozrachunków nie jest jeszcze dostępne: program nie ma okna przelewów. Rozlicz "
    "dokument w kasie albo wprowadź przelew ręcznie.");

} // namespace

karKAROZ::karKAROZ(QWidget *parent)
    : KarOkno(QStringLiteral("karKAROZ"), kTytulRozrachunkow, Rodzaj::Kartoteka, parent)
{
    cmbRodzaj = new WolCombo;
    cmbRodzaj->setObjectName(QStringLiteral("cmbRodzaj"));
    cmbRodzaj->setAllowNull(true);
    cmbRodzaj->setNullText(QStringLiteral("..."));
    cmbStan = new WolCombo;
    cmbStan->setObjectName(QStringLiteral("cmbStan"));
    cmbStan->setAllowNull(true);
    cmbStan->setNullText(QString());
    for (const PozycjaListy &p : RozrachunkiStany())
        cmbStan->addEntry(p.tekst, p.wartosc);
    txtNumer = new QLineEdit;
    txtNumer->setObjectName(QStringLiteral("txtNumer"));
    txtNazkon = new QLineEdit;
    txtNazkon->setObjectName(QStringLiteral("txtNazkon"));
    txtDotyczy = new QLineEdit;
    txtDotyczy->setObjectName(QStringLiteral("txtDotyczy"));

    // Every band at least 900 twips wide and showing its label whole.
    forms_common::PasmaListy pasma(pasek(), {.kontrolkaMinimum = 600});
    pasma.filtry({
        {"pboxOperacja", QStringLiteral("&Dokumenty"), cmbRodzaj, 900, 1800},
        {"pboxStan", QStringLiteral("&Stan"), cmbStan, 900, 1700},
        {"pboxNumer", QStringLiteral("Numer"), txtNumer, 900, 1300},
        {"pboxKontrah", QStringLiteral("Nazwa &kontrahenta"), txtNazkon, 900, 2200},
        {"pboxDotyczy", QStringLiteral("Dotyczy"), txtDotyczy, 900, 2000},
    });
    pasma.przyciski({{"cmdWybierz", QStringLiteral("Wybierz"), &cmdWybierz},
                     {"cmdZamknij", QStringLiteral("Z&amknij"), &cmdZamknij}},
                    {.minimum = 2100, .szerokosc = 2100});
    pasma.ustawSzerokosci();
    cmdWybierz->setDefault(true);

    connect(cmbRodzaj, &WolCombo::clicked, this, [this] { KarRefresh(); });
    connect(cmbStan, &WolCombo::clicked, this, [this] { StanZmiana(); });
    connect(cmdWybierz, &QPushButton::clicked, this, [this] { KarRefresh(); });
    connect(cmdZamknij, &QPushButton::clicked, this, [this] { forms_common::FormUnload(this); });
    // No first filter: Alt+Left is left to the controls.
    KarKlawisze({.wybierz = cmdWybierz, .polaWybierz = {txtNumer, txtNazkon, txtDotyczy}});

    zaladuj();
    KarLoad();
}

karKAROZ::~karKAROZ()
{
    // Only on the connection it was filled in, while the window context
    // still has it open (another database's connection took its temporary
    // tables with it).
    try {
        platform::db::Database *db = core::KontekstOkien().baza();
        if (db && db == m_bazaWczytana && db->isOpen())
            RozrachunkiUsun(*db);
    } catch (...) {
        // An exception leaving a destructor would end the program, so a failed removal is only
        // logged.
        core::ErrorLog(QStringLiteral("karKAROZ"));
    }
}

// The kinds the database's programs offer.
void karKAROZ::zaladuj()
{
    m_filtry.programy = ProgramySiostrzaneBiezace();
    // Clearing and refilling would otherwise count as a choice and start a refresh halfway
    // through.
    BezKlikniecia b(cmbRodzaj);
    cmbRodzaj->clear();
    for (const PozycjaListy &p : RozrachunkiRodzaje(m_filtry.programy))
        cmbRodzaj->addEntry(p.tekst, p.wartosc);
    cmbRodzaj->setValue(QVariant());
}

void karKAROZ::czytajFiltry()
{
    m_filtry.programy = ProgramySiostrzaneBiezace();
    m_filtry.rodzaj = cmbRodzaj->value().isNull() ? QString() : cmbRodzaj->value().toString();
    // The shown text is kept only beside a real key: the combo displays "..." when nothing is
    // chosen, and that is no name of a kind.
    m_filtry.rodzajTekst = m_filtry.rodzaj.isEmpty() ? QString() : cmbRodzaj->text();
    m_filtry.stan = cmbStan->value().isNull() ? QString() : cmbStan->value().toString();
    m_filtry.stanTekst = m_filtry.stan.isEmpty() ? QString() : cmbStan->text();
    m_filtry.numer = txtNumer->text();
    m_filtry.dotyczy = txtDotyczy->text();
    m_filtry.nazkon = txtNazkon->text();
    m_filtry.miesiac = core::OkresMiesiac;
    m_filtry.rok = core::OkresRok;
    // Overdue and the days past the due date are judged on the day of
    // each refresh.
    m_filtry.dzis = QDate::currentDate();
}

void karKAROZ::wypelnij()
{
    czytajFiltry();
    // The mark is cleared before the fill and set again only after it succeeds. If the fill throws
    // or there is no database, StanZmiana() finds no mark and does not take the table's contents
    // for usable.
    m_wczytane.reset();
    platform::db::Database *db = core::KontekstOkien().baza();
    if (!db)
        return;
    RozrachunkiWypelnij(*db, m_filtry);
    m_wczytane = m_filtry;
    m_bazaWczytana = db;
}

void karKAROZ::StanZmiana()
{
    czytajFiltry();
    if (m_wczytane && m_bazaWczytana && m_bazaWczytana == core::KontekstOkien().baza()
        && RozrachunkiTeSameWiersze(*m_wczytane, m_filtry)) {
        // The base version is named outright, as the override in this class would fill the table
        // again. m_wczytane is left alone because it describes the fill and not the listing.
        KarOkno::KarRefresh(false);
        return;
    }
    KarRefresh();
}

// The parameters are unnamed because they have no effect: the list takes no saved filter, so the
// base class gets false each time.
void karKAROZ::KarRefresh(bool, const QString &, const QString &, const QString &, const QString &)
{
    try {
        core::Klepsydra hourglass;
        wypelnij();
    } catch (...) {
        KarBlad(QStringLiteral("KarRefresh"));
        return;
    }
    KarOkno::KarRefresh(false);
}

void karKAROZ::KarRefreshRow(const QString &opcja, const QString &rodzaj, qint32 rejestr, const QString &numer)
{
    QVariant id;
    try {
        core::Klepsydra hourglass;
        wypelnij();
        // The id is looked up after the fill, as one read earlier need not belong to the same
        // document any more. If several rows match, the lowest id is taken; with no database the
        // id stays an empty variant.
        if (platform::db::Database *db = core::KontekstOkien().baza())
            id = db->scalar(QStringLiteral("SELECT id FROM ") + kTabelaRozrachunkow
                                + QStringLiteral(" WHERE Rodzaj = ? AND Rejestr = ? AND Numer = ? ORDER BY id LIMIT 1"),
                            {rodzaj, rejestr, numer});
    } catch (...) {
        KarBlad(QStringLiteral("KarRefresh"));
        return;
    }
    const forms_common::Bezodswiezania bezOdswiezania(this);
    KarOkno::KarRefreshRow(opcja, id);
}

void karKAROZ::KarRefreshRow(const QString &mode, const QVariant &key)
{
    const QVariantList k = key.toList();
    // A key of three parts is read as kind, register and number, in that order. Any other key
    // falls back to the current row, read before the refill replaces it.
    if (k.size() == 3) {
        KarRefreshRow(mode, k.at(0).toString(), qint32(k.at(1).toLongLong()), k.at(2).toString());
        return;
    }
    const RozliczanyWiersz w = Biezacy();
    KarRefreshRow(mode, w.rodzaj, w.rejestr, w.numer);
}

void karKAROZ::BaseChange()
{
    core::Klepsydra hourglass;
    m_wczytane.reset();
    zaladuj();
    KarOkno::BaseChange();
}

void karKAROZ::RejestrChange()
{
    KarRefresh();
    KarSumuj(SumaWidoczna());
}

void karKAROZ::MonthChange()
{
    KarRefresh();
}

RozliczanyWiersz karKAROZ::Biezacy() const
{
    RozliczanyWiersz w;
    forms::grid::GridModel *model = const_cast<karKAROZ *>(this)->DataSource();
    const int wiersz = biezacyWiersz();
    if (!model || wiersz < 0)
        return w;
    const QVariantList v = model->rowValues(wiersz);
    if (v.size() < KolumnRozrachunkow)
        return w;
    w.rodzaj = v.at(KolRozRodzaj).toString();
    w.rejestr = qint32(v.at(KolRozRejestr).toLongLong());
    w.numer = v.at(KolRozNumer).toString();
    // rodzaj has to be set by now, since the direction is worked out from it. A receivable is
    // judged by its receipt column, anything else by the payout column, with the amount taken as
    // the raw integer.
    w.kierunek = KierunekZaplaty(
        w.rodzaj, platform::Money::fromRaw(v.at(w.naleznosc() ? KolRozPrzychod : KolRozRozchod).toLongLong()));
    return w;
}

void karKAROZ::KarAktywacja(bool aktywne)
{
    KarOkno::KarAktywacja(aktywne);
    // No saved filter applies to this list.
    if (aktywne)
        forms_common::FiltrMenuEnable(false);
}

// ---- the hand-overs ---------------------------------------------------------------

QString KomunikatNieRozliczony(const RozliczanyWiersz &w)
{
    return QStringLiteral("Dokument ") + w.rodzaj + QStringLiteral(" nr ") + w.numer
        + QStringLiteral(" nie może zostać rozliczony nowym dokumentem: jest zapłacony w całości albo jego kwota nie "
                         "odpowiada rodzajowi nowego dokumentu. Nowy dokument nie został z nim powiązany.");
}

QString KomunikatBezPrzelewu(const RozliczanyWiersz &w)
{
    return QStringLiteral("Dokument ") + w.rodzaj + QStringLiteral(" nr ") + w.numer
        + QStringLiteral(" nie jest płacony przelewem: jego kwotę firma otrzymuje, a nie wypłaca. Przelew nie "
                         "został utworzony.");
}

// Each value is read back after it is set, since a combo that does not accept it holds something
// else. The steps stop at the first mismatch, which is how a row that cannot be settled is
// noticed.
bool RozliczenieUstaw(WolCombo *zRodzaj, WolCombo *zRejestr, WolCombo *zNumer, const RozliczanyWiersz &w)
{
    zRodzaj->setValue(w.rodzaj);
    if (zRodzaj->value().toString() != w.rodzaj)
        return false;
    zRejestr->setValue(qlonglong(w.rejestr));
    // The null test is needed because a null variant converts to 0 and would pass for register 0.
    if (zRejestr->value().isNull() || zRejestr->value().toLongLong() != w.rejestr)
        return false;
    zNumer->setValue(w.numer);
    if (zNumer->value().toString() != w.numer) {
        zNumer->setValue(QVariant());
        return false;
    }
    return true;
}

void karKAROZ::RSKasa(qint32 indrka)
{
    // Copied first, since the windows opened and closed below run events that can move or refill
    // the list.
    const RozliczanyWiersz w = Biezacy();
    if (w.rodzaj.isEmpty())
        return;
    core::Rozmowa &rozmowa = core::KontekstOkien().rozmowa();
    try {
        // The open document is asked about before anything changes the
        // register it belongs to: what it holds is never dropped without
        // asking, and the question comes with the document shown; kept, it
        // stays there with the keys.
        if (QPointer<dokKADOK> otwarty = forms_common::DokOkno::Zaladowany<dokKADOK>(QStringLiteral("dokKADOK"))) {
            if (!otwarty->ZastapienieUzgodnij())
                return;
            // The question may have let the editor close, which empties the pointer, so it is
            // tested again. Clearing the change flag keeps close() from asking a second time, and
            // the immediate delete keeps Nowy() below from finding the old editor.
            if (otwarty) {
                forms_common::FormDataChangedSet(otwarty, false);
                otwarty->close();
                delete otwarty.data();
            }
        }
        // The register becomes current as the user's choice in the main
        // window's combo makes it.
        if (forms_common::MainFrame *m = forms_common::MdiMenu()) {
            if (auto *c = qobject_cast<WolCombo *>(m->headerControl(QStringLiteral("cmbKasaRejestr"))))
                c->setValue(qlonglong(indrka));
        } else if (core::RejestrKasaId != indrka) {
            core::RejestrKasaId = indrka;
        }
        // A combo may not accept the register, for instance when it is not among its entries.
        // Going on would create the document in the wrong one.
        if (core::RejestrKasaId != indrka)
            return;
        QPointer<karKADOK> lista = DokumentyKasoweOtworz();
        QApplication::processEvents();
        if (!lista)
            return;
        // Only the editor the list's New set up for a new document of the
        // chosen register takes the settlement, and only while it still
        // holds that once the events have run; never another one loaded
        // meanwhile, nor a correction.
        const QPointer<dokKADOK> e = lista->Nowy();
        QApplication::processEvents();
        if (!e || !e->NowyDoPrzekazania(indrka)) {
            forms_common::DokRejestru::PrzekazanieOdmowione(QStringLiteral("dokKADOK"), rozmowa);
            return;
        }
        e->RozRodzaj = w.rodzaj;
        e->RozRejestr = w.rejestr;
        e->RozDokument = w.numer;
        // Money to be received is settled with a receipt (KP), money owed with a payout (KW).
        e->cmbDok->setValue(w.naleznosc() ? kKP : kKW);
        if (!RozliczenieUstaw(e->cmbZRodzaj, e->cmbZRejestr, e->cmbZNumer, w))
            rozmowa.komunikat(core::MessageBox::Information, core::ProgramTytul(), KomunikatNieRozliczony(w));
    } catch (...) {
        core::ErrorReport(QStringLiteral("karKAROZ.RSKasa"));
    }
}

void karKAROZ::RSBank(qint32 indrba)
{
    const RozliczanyWiersz w = Biezacy();
    if (w.rodzaj.isEmpty())
        return;
    bool wziety = false;
    try {
        // A false result means that no window took the document and leads to the message below; an
        // exception is reported and returns at once, so the user does not get both.
        wziety = forms_common::MainBridgesGet().RozrachunekDoBanku(indrba, w);
    } catch (...) {
        core::ErrorReport(QStringLiteral("karKAROZ.RSBank"));
        return;
    }
    if (!wziety)
        core::KontekstOkien().rozmowa().komunikat(core::MessageBox::Information, core::ProgramTytul(), kBankNiedostepny);
}

void karKAROZ::RSPrzelew(qint32 indrpb)
{
    const RozliczanyWiersz w = Biezacy();
    if (w.rodzaj.isEmpty())
        return;
    if (!w.przelewem()) {
        core::KontekstOkien().rozmowa().komunikat(core::MessageBox::Information, core::ProgramTytul(),
                                                  KomunikatBezPrzelewu(w));
        return;
    }
    bool wziety = false;
    try {
        wziety = forms_common::MainBridgesGet().RozrachunekDoPrzelewu(indrpb, w);
    } catch (...) {
        core::ErrorReport(QStringLiteral("karKAROZ.RSPrzelew"));
        return;
    }
    if (!wziety)
        core::KontekstOkien().rozmowa().komunikat(core::MessageBox::Information, core::ProgramTytul(),
                                                  kPrzelewNiedostepny);
}

QWidget *RozrachunkiPoZapisie(const QString &rodzaj, qint32 rejestr, const QString &numer)
{
    if (rejestr < 1) {
        forms_common::RozrachunkiRefresh();
        return nullptr;
    }
    auto *okno = qobject_cast<karKAROZ *>(forms_common::FormFind(QStringLiteral("karKAROZ")));
    if (!okno)
        return nullptr;
    okno->KarRefreshRow(QStringLiteral("odswiez"), rodzaj, rejestr, numer);
    // The print dialog the save opened keeps the keys until it closes; the
    // settlements window comes to the front after the printout (meanwhile
    // the editor hands the keys back to its own list).
    const bool poWydruku = reports::rapPrint::PoZamknieciu([okno = QPointer<karKAROZ>(okno)] {
        if (!okno)
            return;
        forms_common::FormOpen(QStringLiteral("karKAROZ"), [] { return nullptr; });
        if (okno->isVisible())
            okno->grid()->setFocus(Qt::OtherFocusReason);
    });
    // With a printout pending, nullptr tells the caller that there is no window to give the keys
    // to yet.
    return poWydruku ? nullptr : okno;
}

karKAROZ *RozrachunkiOtworz()
{
    return qobject_cast<karKAROZ *>(
        forms_common::FormOpen(QStringLiteral("karKAROZ"), [] { return new karKAROZ; }));
}

} // namespace cash
