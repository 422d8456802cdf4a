/*
 * Builds the list of cash reports of the current register and period and starts their entry,
 * correction and delete. Unlike the document list it has no combos to fill, so the constructor
 * only sets the button states and loads the list. SzybkieFiltryCzytaj() takes the filters into
 * m_filtry, from which ListaZapytanie() makes the query. New and Edit share one call that differs
 * only in the number passed, while Delete acts on the outcome it gets back and also refreshes an
 * open document list.
 */
#include "cash/forms/karKARAP.h"

#include "cash/forms/dokKARAP.h"
#include "cash/raportkasowy.h"
#include "cash/zapisdokumentu.h"
#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/programcontext.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/list/pasma.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/woldate.h"
#include "platform/db/database.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace cash {

using platform::controls::WolDate;

karKARAP::karKARAP(QWidget *parent)
    : KarOkno(QStringLiteral("karKARAP"), kTytulRaportowKasowych, Rodzaj::Kartoteka, parent)
{
    txtNumer = new QLineEdit;
    txtNumer->setObjectName(QStringLiteral("txtNumer"));
    txtData = new WolDate;
    txtData->setObjectName(QStringLiteral("txtData"));
    txtKwota = new QLineEdit;
    txtKwota->setObjectName(QStringLiteral("txtKwota"));
    txtUwagi = new QLineEdit;
    txtUwagi->setObjectName(QStringLiteral("txtUwagi"));

    // The bands show their labels whole.
    forms_common::PasmaListy pasma(pasek(), {.kontrolkaMinimum = 600});
    pasma.filtry({
        {"pboxNumer", QStringLiteral("Nu&mer"), txtNumer, 900, 900},
        {"pboxData", QStringLiteral("&Data"), txtData, 1005, 1305},
        {"pboxKwota", QStringLiteral("Kwota"), txtKwota, 1095, 1095},
        {"pboxUwagi", QStringLiteral("Uwagi"), txtUwagi, 1500, 1500},
    });
    pasma.przyciski({{"cmdWybierz", QStringLiteral("Wybierz"), &cmdWybierz},
                     {"cmdNowy", QStringLiteral("&Nowy"), &cmdNowy},
                     {"cmdPopraw", QStringLiteral("&Popraw"), &cmdPopraw},
                     {"cmdUsun", QStringLiteral("&Usuń"), &cmdUsun},
                     {"cmdZamknij", QStringLiteral("Z&amknij"), &cmdZamknij}},
                    {.minimum = 5205, .szerokosc = 5205});
    pasma.ustawSzerokosci();
    cmdWybierz->setDefault(true);

    // "Wybierz" and Enter in a filter box: the quick filters without the
    // saved filter.
    connect(cmdWybierz, &QPushButton::clicked, this, [this] { KarRefresh(false); });
    connect(cmdNowy, &QPushButton::clicked, this, [this] { cmdNowy_Click(); });
    connect(cmdPopraw, &QPushButton::clicked, this, [this] { cmdPopraw_Click(); });
    connect(cmdUsun, &QPushButton::clicked, this, [this] { cmdUsun_Click(); });
    connect(cmdZamknij, &QPushButton::clicked, this, [this] { forms_common::FormUnload(this); });

    KarKlawisze({.pierwszyFiltr = txtNumer,
                 .wybierz = cmdWybierz,
                 .polaWybierz = {txtNumer, txtKwota, txtUwagi},
                 .rejestrCombo = QStringLiteral("cmbKasaRejestr")});

    prawa();
    KarLoad();
}

QString karKARAP::RegSection() const
{
    return kTytulRaportowKasowych;
}

bool karKARAP::TylkoOdczyt() const
{
    return core::KontekstOkien().tylkoOdczyt(QStringLiteral("swrka"), core::RejestrKasaId);
}

// New, Edit and Delete follow the user's right to the current register.
void karKARAP::prawa()
{
    // With register 0 the first test fails, TylkoOdczyt() is not asked and all three buttons go
    // off, New included.
    const bool edycja = core::RejestrKasaId > 0 && !TylkoOdczyt();
    cmdNowy->setEnabled(edycja);
    PrzyciskWiersza(cmdPopraw, edycja);
    PrzyciskWiersza(cmdUsun, edycja);
}

bool karKARAP::NowyDostepny() const
{
    return cmdNowy->isEnabled();
}

void karKARAP::SzybkieFiltryCzytaj()
{
    // The amount is shown as it is used: with a decimal point.
    const QString kwota = KarapKwotaTekst(txtKwota->text());
    // Written back only when the text differs, because setText() moves the cursor to the end and
    // clears the undo history even for the same text.
    if (kwota != txtKwota->text())
        txtKwota->setText(kwota);
    m_filtry.rejestr = core::RejestrKasaId;
    m_filtry.numer = txtNumer->text();
    m_filtry.data = txtData->date();
    m_filtry.dataTekst = txtData->dateText();
    m_filtry.kwota = kwota;
    m_filtry.uwagi = txtUwagi->text();
    m_filtry.miesiac = core::OkresMiesiac;
    m_filtry.rok = core::OkresRok;
}

forms::grid::ListQuery karKARAP::ListaZapytanie() const
{
    return KarapZapytanie(m_filtry);
}

void karKARAP::KarRefreshRow(const QString &mode, const QVariant &key)
{
    KarRefreshRowNumeru(mode, key, QStringLiteral("karap"), QStringLiteral("Indrka"), core::RejestrKasaId);
}

QString karKARAP::BiezacyNumer() const
{
    forms::grid::GridModel *model = const_cast<karKARAP *>(this)->DataSource();
    const int wiersz = biezacyWiersz();
    if (!model || wiersz < 0)
        return {};
    return model->rowValues(wiersz).value(KolRapNumer).toString();
}

void karKARAP::cmdNowy_Click()
{
    // The register question comes before the button test: without a register New is off, and in
    // the other order the call would end without a word to the user.
    if (!forms_common::KasaRejestrWymagany())
        return;
    if (!cmdNowy->isEnabled())
        return;
    core::Klepsydra hourglass;
    RaportKasowyOtworz(this, QString());
}

void karKARAP::cmdPopraw_Click()
{
    // Tested here because a call need not come from the button; a user who may only view the
    // register gets no editor from this method.
    if (!cmdPopraw->isEnabled())
        return;
    const QString numer = BiezacyNumer();
    if (numer.isEmpty())
        return;
    core::Klepsydra hourglass;
    RaportKasowyOtworz(this, numer);
}

void karKARAP::cmdUsun_Click()
{
    const QString numer = BiezacyNumer();
    if (numer.isEmpty())
        return;
    try {
        forms::grid::GridModel *model = DataSource();
        const int wiersz = biezacyWiersz();
        // The neighbour is chosen before the delete, while the indexes still hold. With 3 rows and
        // row 2 current, 3 < 3 fails and row 1 is taken; a single row gives -1, and the empty
        // number then stands for no neighbour.
        const int sasiedni = wiersz + 1 < model->rowCount() ? wiersz + 1 : wiersz - 1;
        const QString sasiedniNumer = sasiedni >= 0 && sasiedni < model->rowCount()
            ? model->rowValues(sasiedni).value(KolRapNumer).toString()
            : QString();
        const bool tylkoOdczyt = TylkoOdczyt();
        // Rights that could not be read end the delete with a message of their own; a plain
        // view-only right goes on to RaportKasowyUsun() as tylkoOdczyt.
        if (tylkoOdczyt && core::PrawaNieodczytane(QStringLiteral("swrka"), core::RejestrKasaId)) {
            core::KontekstOkien().rozmowa().komunikat(core::MessageBox::Warning, core::ProgramTytul(),
                                                      core::KomunikatPrawaNieodczytane());
            return;
        }
        const UsuniecieRaportu wynik = RaportKasowyUsun(model->database(), RejestrKasyBiezacy(), numer, tylkoOdczyt,
                                                        core::KontekstOkien().rozmowa(), Caption());
        switch (wynik.stan) {
        case UsuniecieRaportu::Usuniety:
        // A report that is already gone is handled like one just deleted: the row leaves this
        // list, and the document list, if open, is read again. That refresh passes true, while
        // "Wybierz" passes false to set the saved filter aside.
        case UsuniecieRaportu::Brak:
            KarRefreshRow(QStringLiteral("Usun"), sasiedniNumer);
            if (auto *dokumenty = forms_common::FormMember<forms_common::WndKarRefresh>(
                    forms_common::FormFind(QStringLiteral("karKADOK"))))
                dokumenty->KarRefresh(true);
            break;
        case UsuniecieRaportu::Popraw:
            cmdPopraw_Click();
            break;
        default:
            break;
        }
    } catch (...) {
        KarBlad(QStringLiteral("UsunClick"));
    }
}

void karKARAP::BaseChange()
{
    core::Klepsydra hourglass;
    // Another database can give other rights, so the buttons are set anew before the base class
    // reloads the list.
    prawa();
    KarOkno::BaseChange();
}

void karKARAP::RejestrChange()
{
    // The right belongs to the register, hence prawa() here and not in MonthChange(), where only
    // the period is new.
    prawa();
    KarRefresh(false);
    KarSumuj(SumaWidoczna());
}

void karKARAP::MonthChange()
{
    KarRefresh(false);
}

karKARAP *RaportyKasoweOtworz()
{
    // The name matches the one given to KarOkno in the constructor; karKADOK looks the list up by
    // it after a delete.
    return qobject_cast<karKARAP *>(
        forms_common::FormOpen(QStringLiteral("karKARAP"), [] { return new karKARAP; }));
}

} // namespace cash
