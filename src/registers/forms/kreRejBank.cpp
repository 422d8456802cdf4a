/*
 * Supplies the bank-statement side of the shared register wizard: its own controls, list source,
 * texts, check and columns, while the page machine stays in kreRej. The constructor triggers the
 * building of the pages, which creates the combo boxes, and a separate load step then fills them.
 * The remaining overrides read those combos together with the numbering controls inherited from
 * the base, so they depend on the pages having been built. What the user picks goes two ways: as
 * captions into the summary, and as stored values into the record of the new register.
 */
#include "registers/forms/kreRejBank.h"

#include "core/rozmowa.h"
#include "pelikor_version.h"
#include "registers/forms/dlgParRejBank.h"

#include "forms_common/polaformularza.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace registers {

kreRejBank::kreRejBank(platform::db::Database &db, QWidget *parent)
    : kreRej(db, RodzajRejestru::Bank, parent)
{
    setObjectName(QStringLiteral("kreRejBank"));
    setWindowTitle(QStringLiteral("Kreator rejestrów wyciągów bankowych"));
    // Runs here and not in the base constructor because building calls virtual methods; while
    // kreRej is still being constructed, the overrides of this class are not yet reachable.
    zbuduj();
}

QString kreRejBank::etykietaNazwy() const
{
    return QStringLiteral("&Nazwa nowego rejestru np. Bank X, Rachunek firmy");
}

// Replaces the base list so that the kind is visible beside the name. In SQL, joining with NULL
// gives NULL, so ifnull keeps the entry readable: name "Bank X" without a kind shows as "Bank X
// []". Sorting uses the name alone, not the kind.
QString kreRejBank::zrodloListy() const
{
    // Each register with its kind letter: "Bank X [D]".
    return QStringLiteral("SELECT indrba, ifnull(nazwa, '') || ' [' || ifnull(rodzaj, '') || ']' FROM swrba "
                          "ORDER BY nazwa");
}

void kreRejBank::DokumentyBuduj(QVBoxLayout *page)
{
    // The layout must already be installed on a widget, otherwise parentWidget() is null and the
    // combos get no parent.
    QWidget *p = page->parentWidget();
    auto *form = new QFormLayout;
    // Each entry pairs a stored letter with its caption: D or O ends up in the register, the
    // longer text is what the user sees.
    cmbRodzaj = forms_common::poleWyboru(p, QStringLiteral("cmbRodzaj"),
                                         QStringLiteral("LIST D;Wyciągi dzienne|O;Wyciągi za okres"));
    cmbIndrch = forms_common::poleWyboru(p, QStringLiteral("cmbIndrch"),
                                         QStringLiteral("SELECT indrch, nazwa FROM swrch ORDER BY nazwa"),
                                         QStringLiteral("SWRCH"));
    // The accounts come from a query, unlike the kinds, which are listed in place, so this combo
    // needs the connection before ListyWypelnij requeries it.
    cmbIndrch->setDatabase(&db());
    cmbWaluta = forms_common::poleWyboru(p, QStringLiteral("cmbWaluta"), dlgParRejBank::kWalutyBank);
    cmbIndrch->setMinimumWidth(240);
    form->addRow(QStringLiteral("&Rodzaj rejestru"), cmbRodzaj);
    form->addRow(QStringLiteral("Rachunek bankowy"), cmbIndrch);
    form->addRow(QStringLiteral("Waluta"), cmbWaluta);
    page->addLayout(form);
}

void kreRejBank::ListyWypelnij()
{
    cmbRodzaj->requery();
    cmbWaluta->requery();
    // Has to follow the requery of cmbWaluta, so that PLN is chosen from a filled list.
    ComboUstaw(cmbWaluta, QStringLiteral("PLN"));
    cmbIndrch->requery();
}

// Requires a bank account. With no accounts defined the combo has no value, so the user is told
// where to define them, and false keeps the wizard on this page.
bool kreRejBank::DokumentyWaliduj()
{
    if (!ComboWartosc(cmbIndrch).isNull())
        return true;
    ask().komunikat(core::MessageBox::Information, QString::fromLatin1(pelikor::kApplicationTitle),
                    QStringLiteral("Przed utworzeniem rejestru zdefiniuj rachunki bankowe. Menu Słownik, polecenie "
                                   "Rachunki bankowe."));
    return false;
}

QString kreRejBank::tytulNowy(bool zeStartu) const
{
    return zeStartu ? QStringLiteral("Wprowadź nazwę nowego rejestru wyciągów bankowych. Kliknij Dalej > aby "
                                     "przejść do następnej planszy.")
                    : QStringLiteral("Ten kreator pomoże Ci utworzyć nowy rejestr wyciągów bankowych. Wprowadź "
                                     "nazwę rejestru. Kliknij Dalej > aby przejść do następnej planszy.");
}

QString kreRejBank::tytulDokumenty(bool naprzod) const
{
    return naprzod ? QStringLiteral("Określ rodzaj rejestru. Kliknij Dalej > aby przejść do następnej planszy.")
                   : QStringLiteral("Wybierz rodzaj rejestru. Kliknij Dalej > aby przejść do następnej planszy.");
}

QString kreRejBank::tytulSprawdz() const
{
    return QStringLiteral("Sprawdź ustawione parametry kreatora. Kliknij Utwórz aby utworzyć nowy rejestr wyciągów "
                          "bankowych.");
}

QString kreRejBank::tytulSprawdzUsun() const
{
    return QStringLiteral("Sprawdź ustawione parametry kreatora. Kliknij Usuń aby usunąć rejestr wyciągów "
                          "bankowych.");
}

QString kreRejBank::pytanieUsun() const
{
    // The wording states that the register holds documents, so it fits only a register that is not
    // empty.
    return QStringLiteral("Rejestr zawiera dokumenty. Usunięcie rejestru spowoduje utratę dokumentów należących do "
                          "usuwanego rejestru. Operacja jest nieodwracalna. Usunąć rejestr wraz z dokumentami?.");
}

// Uses the captions of the combos, where KolumnyNowe takes their values. A parameter added to one
// usually belongs in the other too, or the user confirms something different from what is stored.
QStringList kreRejBank::PodsumowanieNowyLinie() const
{
    return {QStringLiteral("Nazwa rejestru: ") + nazwaRejestru(),
            QStringLiteral("Rodzaj rejestru: ") + cmbRodzaj->currentText(),
            QStringLiteral("Rachunek bankowy: ") + cmbIndrch->currentText(),
            QStringLiteral("Waluta: ") + cmbWaluta->currentText(),
            QStringLiteral("Ciągłość numeracji: ")
                + (obNumRoczna->isChecked() ? QStringLiteral("Roczna") : QStringLiteral("Miesięczna")),
            QStringLiteral("Numeruj automatycznie: ") + bool2tak(cbNumAuto->isChecked()),
            QStringLiteral("Edycja numeru: ") + bool2tak(cbNumEdycja->isChecked()),
            PostacNumeru()};
}

core::Record kreRejBank::KolumnyNowe() const
{
    using core::TextToRst;
    // Check boxes and the numbering period are stored as 1 or 0; yearly numbering has no column of
    // its own and is simply NumMiesieczna = 0. The account is passed on as the combo gives it,
    // relying on DokumentyWaliduj to have refused a null one.
    return {
        {QStringLiteral("nazwa"), TextToRst(txtNazwa->text())},
        {QStringLiteral("Indrch"), ComboWartosc(cmbIndrch)},
        {QStringLiteral("waluta"), TextToRst(ComboWartosc(cmbWaluta))},
        {QStringLiteral("NumAuto"), cbNumAuto->isChecked() ? 1 : 0},
        {QStringLiteral("rodzaj"), TextToRst(ComboWartosc(cmbRodzaj))},
        {QStringLiteral("NumEdycja"), cbNumEdycja->isChecked() ? 1 : 0},
        {QStringLiteral("NumMiesieczna"), obNumMiesieczna->isChecked() ? 1 : 0},
        {QStringLiteral("NumSzablon"), NumerSzablonZloz(ComboWartosc(cmbNumS1).toString(),
                                                        ComboWartosc(cmbNumS2).toString(),
                                                        ComboWartosc(cmbNumS3).toString(), txtNumPo->text())},
    };
}

} // namespace registers

namespace registers {

// Picks the first control of the form; the pointer is set in DokumentyBuduj.
QWidget *kreRejBank::fokusDokumenty() const
{
    return cmbRodzaj;
}

} // namespace registers
