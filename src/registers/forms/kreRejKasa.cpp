/*
 * Supplies the cash parts of the shared register wizard: the fields of two pages, the page texts,
 * the summary and the row of a new cash register. DokumentyBuduj and PoczatkoweBuduj create the
 * combos, ListyWypelnij loads and presets them, PodsumowanieNowyLinie and KolumnyNowe read them.
 * The combos are null until both builders have run, so the builders must come first.
 */
#include "registers/forms/kreRejKasa.h"

#include "core/errorreport.h"
#include "registers/forms/dlgParRejKasa.h"

#include "forms_common/polaformularza.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace registers {

kreRejKasa::kreRejKasa(platform::db::Database &db, QWidget *parent)
    : kreRej(db, RodzajRejestru::Kasa, parent)
{
    setObjectName(QStringLiteral("kreRejKasa"));
    setWindowTitle(QStringLiteral("Kreator rejestrów kasowych"));
    // Called from here and not left to the base constructor: while a base constructor runs,
    // virtual calls do not reach the overrides of this class.
    zbuduj();
}

QString kreRejKasa::etykietaNazwy() const
{
    return QStringLiteral("Nazwa nowego rejestru np. Kasa 1");
}

void kreRejKasa::DokumentyBuduj(QVBoxLayout *page)
{
    QWidget *p = page->parentWidget();
    auto *form = new QFormLayout;
    // A LIST source carries its entries in itself as value and label: S goes into the row,
    // Standardowy is what the user sees.
    cmbRodzaj = forms_common::poleWyboru(p, QStringLiteral("cmbRodzaj"),
                                         QStringLiteral("LIST S;Standardowy|R;Rozliczeniowy"));
    cmbWaluta = forms_common::poleWyboru(p, QStringLiteral("cmbWaluta"), dlgParRejKasa::kWalutyKasa);
    cmbRodzaj->setMinimumWidth(200);
    form->addRow(QStringLiteral("&Rodzaj rejestru"), cmbRodzaj);
    form->addRow(QStringLiteral("Waluta"), cmbWaluta);
    page->addLayout(form);
    page->addSpacing(10);
    for (const char *text :
         {"Standardowy - wspólna numeracja dokumentów KP i KW w ramach rejestru, pamiętany stan kasy dla każdego "
          "wprowadzonego dokumentu",
          "Rozliczeniowy - rejestracja operacji rozliczeniowych wyłącznie dokumentów wprowadzonych w innych "
          "programach pakietu ZNK."}) {
        auto *l = new QLabel(QString::fromUtf8(text), p);
        l->setWordWrap(true);
        page->addWidget(l);
    }
}

void kreRejKasa::PoczatkoweBuduj(QVBoxLayout *page)
{
    QWidget *p = page->parentWidget();
    auto *form = new QFormLayout;
    cmbStartDok = forms_common::poleWyboru(p, QStringLiteral("cmbStartDok"),
                                           QStringLiteral("LIST KP;Kasa przyjmie|KW;Kasa wyda"), QString(),
                                           QStringLiteral("(brak)"));
    // Starts without a source, since the operations depend on the document kind; OperacjeWypelnij
    // sets a query later, which is why this combo gets a database.
    cmbStartOper = forms_common::poleWyboru(p, QStringLiteral("cmbStartOper"), QString(), QString(),
                                            QStringLiteral("(brak)"));
    cmbStartOper->setDatabase(&db());
    cmbStartOper->setMinimumWidth(240);
    form->addRow(QStringLiteral("Dokument"), cmbStartDok);
    form->addRow(QStringLiteral("Operacja"), cmbStartOper);
    page->addLayout(form);
    // This signal also follows an index change made by code, so presetting the kind in
    // ListyWypelnij can refresh the operations too.
    connect(cmbStartDok, &QComboBox::currentIndexChanged, this, [this] { OperacjeWypelnij(); });
}

void kreRejKasa::ListyWypelnij()
{
    cmbRodzaj->requery();
    cmbWaluta->requery();
    // A register always has a kind and a currency: the first kind and PLN
    // until the user chooses others.
    cmbRodzaj->setCurrentIndex(0);
    // Set by value, as the place of PLN in the list is up to kWalutyKasa.
    ComboUstaw(cmbWaluta, QStringLiteral("PLN"));
    cmbStartDok->requery();
    cmbStartOper->clear();
    // The kind goes before the operation: a change of its index runs OperacjeWypelnij, which
    // replaces the operation list.
    cmbStartDok->setCurrentIndex(0);
    cmbStartOper->setCurrentIndex(0);
}

// The operations of the chosen document kind; none while no kind is chosen.
void kreRejKasa::OperacjeWypelnij()
{
    const QString rodzaj = ComboWartosc(cmbStartDok).toString();
    // Read before clear() empties the combo, so the same operation can be put to the refilled list
    // at the end.
    const QVariant wybrana = ComboWartosc(cmbStartOper);
    // The source is plain SQL without bound parameters, so the value is quoted into it. With no
    // kind the source is empty. A failed query is reported here, since Qt does not support
    // exceptions leaving a slot.
    try {
        // The kind is a value of the fixed document list.
        cmbStartOper->setSource(rodzaj.isEmpty() ? QString()
                                                 : QStringLiteral("SELECT indopk, nazwa FROM swopk WHERE rodzaj = %1 ")
                                                       .arg(platform::db::sqlQuote(rodzaj)));
        cmbStartOper->clear();
        cmbStartOper->requery();
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":cmbStartDok_Click"));
    }
    ComboUstaw(cmbStartOper, wybrana);
}

QString kreRejKasa::tytulNowy(bool zeStartu) const
{
    return zeStartu ? QStringLiteral("Wprowadź nazwę nowego rejestru kasowego. Kliknij Dalej > aby przejść do "
                                     "następnej planszy.")
                    : QStringLiteral("Ten kreator pomoże Ci utworzyć nowy rejestr kasowy. Wprowadź nazwę rejestru. "
                                     "Kliknij Dalej > aby przejść do następnej planszy.");
}

QString kreRejKasa::tytulDokumenty(bool naprzod) const
{
    return naprzod ? QStringLiteral("Wybierz rodzaj rejestru. Kliknij Dalej > aby przejść do następnej planszy.")
                   : QStringLiteral("Wybierz rodzaj rejstru. Kliknij Dalej > aby przejść do następnej planszy.");
}

QString kreRejKasa::tytulSprawdz() const
{
    return QStringLiteral("Sprawdź ustawione parametry kreatora. Kliknij Utwórz aby utworzyć nowy rejestr kasowy.");
}

QString kreRejKasa::tytulSprawdzUsun() const
{
    return QStringLiteral("Sprawdź ustawione parametry kreatora. Kliknij Usuń aby usunąć rejestr kasowy.");
}

QString kreRejKasa::pytanieUsun() const
{
    return QStringLiteral("Rejestr zawiera dokumenty. Usunięcie rejestru spowoduje utratę dokumentów należących do "
                          "rejestru. Operacja jest nieodwracalna. Usunąć rejestr wraz z dokumentami?.");
}

QStringList kreRejKasa::PodsumowanieNowyLinie() const
{
    // The combos give their labels here, while KolumnyNowe stores their values. The yearly button
    // decides the numbering text and the row tests the monthly one, so the two agree as long as
    // exactly one of them is checked.
    return {QStringLiteral("Nazwa rejestru: ") + nazwaRejestru(),
            QStringLiteral("Rodzaj: ") + cmbRodzaj->currentText(),
            QStringLiteral("Waluta: ") + cmbWaluta->currentText(),
            QStringLiteral("Ciągłość numeracji: ")
                + (obNumRoczna->isChecked() ? QStringLiteral("Roczna") : QStringLiteral("Miesięczna")),
            QStringLiteral("Numeruj automatycznie: ") + bool2tak(cbNumAuto->isChecked()),
            QStringLiteral("Edycja numeru: ") + bool2tak(cbNumEdycja->isChecked()),
            PostacNumeru(),
            QStringLiteral("Początkowy dokument: ") + cmbStartDok->currentText(),
            QStringLiteral("Początkowa operacja: ") + cmbStartOper->currentText()};
}

core::Record kreRejKasa::KolumnyNowe() const
{
    using core::TextToRst;
    // UtworzRejestr looks for the name to test for duplicates under the nazwa column, so that
    // entry has to stay. The operation key goes in as the combo holds it, without TextToRst, and
    // buttons and check boxes become 1 or 0. The number template is put together from three combos
    // and the txtNumPo box.
    return {
        {QStringLiteral("nazwa"), TextToRst(txtNazwa->text())},
        {QStringLiteral("rodzaj"), TextToRst(ComboWartosc(cmbRodzaj))},
        {QStringLiteral("waluta"), TextToRst(ComboWartosc(cmbWaluta))},
        {QStringLiteral("StartDok"), TextToRst(ComboWartosc(cmbStartDok))},
        {QStringLiteral("StartOper"), ComboWartosc(cmbStartOper)},
        {QStringLiteral("StartDotLinie"), 10},
        {QStringLiteral("NumAuto"), cbNumAuto->isChecked() ? 1 : 0},
        {QStringLiteral("NumEdycja"), cbNumEdycja->isChecked() ? 1 : 0},
        {QStringLiteral("NumMiesieczna"), obNumMiesieczna->isChecked() ? 1 : 0},
        {QStringLiteral("NumSzablon"), NumerSzablonZloz(ComboWartosc(cmbNumS1).toString(),
                                                        ComboWartosc(cmbNumS2).toString(),
                                                        ComboWartosc(cmbNumS3).toString(), txtNumPo->text())},
    };
}

} // namespace registers
