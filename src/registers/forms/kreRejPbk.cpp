/*
 * Supplies the transfer parts of the shared register wizard: the payer's fields, the initial
 * transfer kind, the page texts, the summary and the row of a new transfer register. Picking an
 * own account makes ZleceniodawcaUzupelnij complete the payer boxes. KolumnyNowe later stores the
 * account's key with the payer's name and address, while the account number serves display.
 * ListyWypelnij touches combos of both pages, so both builders must run before it.
 */
#include "registers/forms/kreRejPbk.h"

#include "forms_common/polaformularza.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace registers {

kreRejPbk::kreRejPbk(platform::db::Database &db, QWidget *parent)
    : kreRej(db, RodzajRejestru::Pbk, parent)
{
    setObjectName(QStringLiteral("kreRejPbk"));
    setWindowTitle(QStringLiteral("Kreator rejestrów przelewów"));
    zbuduj();
}

QString kreRejPbk::etykietaNazwy() const
{
    return QStringLiteral("Nazwa nowego rejestru np. Przelewy, Bank ABC itp.");
}

void kreRejPbk::DokumentyBuduj(QVBoxLayout *page)
{
    QWidget *p = page->parentWidget();
    cmbIndrch = forms_common::poleWyboru(p, QStringLiteral("cmbIndrch"),
                                         QStringLiteral("SELECT indrch, nazwa FROM swrch ORDER BY nazwa"),
                                         QStringLiteral("SWRCH"));
    cmbIndrch->setDatabase(&db());
    txtRchzle = new QLineEdit(p);
    txtNazzle = new QLineEdit(p);
    txtAdrzle = new QLineEdit(p);
    txtRchzle->setObjectName(QStringLiteral("txtRchzle"));
    txtNazzle->setObjectName(QStringLiteral("txtNazzle"));
    txtAdrzle->setObjectName(QStringLiteral("txtAdrzle"));
    // QLineEdit applies the limit to setText() as well as to typing, so a longer name or address
    // taken from the company's data is cut to 255 characters too.
    txtNazzle->setMaxLength(255);
    txtAdrzle->setMaxLength(255);
    // The number follows from the chosen account and is not typed by the user. It appears in the
    // summary but is no column of the row; Indrch stands for it there.
    forms_common::ControlEnable(txtRchzle, false);
    const QList<QPair<QString, QWidget *>> rows{
        {QStringLiteral("&Rachunek zleceniodawcy (własny)"), cmbIndrch},
        {QStringLiteral("Nr rachunku zleceniodawcy"), txtRchzle},
        {QStringLiteral("Nazwa zleceniodawcy"), txtNazzle},
        {QStringLiteral("Adres zleceniodawcy (kod,miejscowość,ulica,nr domu)"), txtAdrzle}};
    for (const auto &[text, w] : rows) {
        auto *l = new QLabel(text, p);
        // The buddy gives the label's mnemonic a target: the & in the first text makes Alt+R move
        // the focus to the account combo.
        l->setBuddy(w);
        page->addWidget(l);
        page->addWidget(w);
    }
    // This signal comes from the user's choice and not from changes made by code, so loading the
    // list in ListyWypelnij does not fill the payer boxes.
    connect(cmbIndrch, &QComboBox::activated, this, [this] { ZleceniodawcaUzupelnij(); });
}

void kreRejPbk::PoczatkoweBuduj(QVBoxLayout *page)
{
    QWidget *p = page->parentWidget();
    auto *form = new QFormLayout;
    cmbRodzaj = forms_common::poleWyboru(p, QStringLiteral("cmbRodzaj"),
                                         QStringLiteral("LIST S;Standard|P;Podatek|Z;ZUS"), QString(),
                                         QStringLiteral("(brak)"));
    cmbRodzaj->setMinimumWidth(160);
    form->addRow(QStringLiteral("Rodzaj przelewu"), cmbRodzaj);
    page->addLayout(form);
}

void kreRejPbk::ListyWypelnij()
{
    cmbIndrch->requery();
    cmbRodzaj->requery();
    // The transfer kind is preset to its first entry; the account gets no preset here, so the
    // payer boxes wait for the user's choice.
    cmbRodzaj->setCurrentIndex(0);
}

// The chosen own account's number; the payer's name and address from the
// company's data where the boxes are still empty.
void kreRejPbk::ZleceniodawcaUzupelnij()
{
    Zleceniodawca z{txtRchzle->text(), txtNazzle->text(), txtAdrzle->text()};
    // The namespace is spelled out because the member of the same name hides the free function.
    // The struct carries the current texts in and the completed ones out, so a name already typed
    // comes back unchanged.
    registers::ZleceniodawcaUzupelnij(db(), ComboWartosc(cmbIndrch), z);
    txtRchzle->setText(z.rachunek);
    txtNazzle->setText(z.nazwa);
    txtAdrzle->setText(z.adres);
}

QString kreRejPbk::tytulNowy(bool zeStartu) const
{
    return zeStartu ? QStringLiteral("Wprowadź nazwę nowego rejestru przelewów. Kliknij Dalej > aby przejść do "
                                     "następnej planszy.")
                    : QStringLiteral("Ten kreator pomoże Ci utworzyć nowy rejestr przelewów. Wprowadź nazwę "
                                     "rejestru. Kliknij Dalej > aby przejść do następnej planszy.");
}

QString kreRejPbk::tytulDokumenty(bool) const
{
    return QStringLiteral("Zaznacz dokumenty, które będzie zawierał rejestr. Kliknij Dalej > aby przejść do "
                          "następnej planszy.");
}

QString kreRejPbk::tytulSprawdz() const
{
    return QStringLiteral("Sprawdź ustawione parametry kreatora. Kliknij Utwórz aby utworzyć nowy rejestr "
                          "przelewów.");
}

QString kreRejPbk::tytulSprawdzUsun() const
{
    return QStringLiteral("Sprawdź ustawione parametry kreatora. Kliknij Usuń aby usunąć rejestr przelewów.");
}

QString kreRejPbk::pytanieUsun() const
{
    return QStringLiteral("Rejestr zawiera dokumenty. Usunięcie rejestru spowoduje utratę dokumentów należących do "
                          "usuwanego rejestru. Operacja jest nieodwracalna. Usunąć rejestr wraz z dokumentami?.");
}

QStringList kreRejPbk::PodsumowanieNowyLinie() const
{
    return {QStringLiteral("Nazwa rejestru: ") + nazwaRejestru(),
            QStringLiteral("Ciągłość numeracji: ")
                + (obNumRoczna->isChecked() ? QStringLiteral("Roczna") : QStringLiteral("Miesięczna")),
            QStringLiteral("Numeruj automatycznie: ") + bool2tak(cbNumAuto->isChecked()),
            QStringLiteral("Edycja numeru: ") + bool2tak(cbNumEdycja->isChecked()),
            PostacNumeru(),
            QStringLiteral("Rachunek bankowy: ") + cmbIndrch->currentText(),
            QStringLiteral("Numer rachunku: ") + txtRchzle->text(),
            QStringLiteral("Nazwa zleceniodawcy: ") + txtNazzle->text(),
            QStringLiteral("Adres zleceniodawcy: ") + txtAdrzle->text(),
            QStringLiteral("Początkowy rodzaj rejestru: ") + cmbRodzaj->currentText()};
}

core::Record kreRejPbk::KolumnyNowe() const
{
    using core::TextToRst;
    // The payer boxes are stored as typed, an empty one as the empty text.
    const auto typed = [](const QLineEdit *e) {
        // A null and an empty QString compare equal and differ in isNull(). Swapping the null one
        // for a non-null empty text keeps an untouched box from being passed on as a missing
        // value.
        return QVariant(e->text().isNull() ? QString(QLatin1String("")) : e->text());
    };
    // The account key and the payer texts bypass TextToRst, unlike the name and the transfer kind,
    // so an empty payer box stays an empty text.
    return {
        {QStringLiteral("nazwa"), TextToRst(txtNazwa->text())},
        {QStringLiteral("Indrch"), ComboWartosc(cmbIndrch)},
        {QStringLiteral("ZleNazwa"), typed(txtNazzle)},
        {QStringLiteral("ZleAdres"), typed(txtAdrzle)},
        {QStringLiteral("StartRodz"), TextToRst(ComboWartosc(cmbRodzaj))},
        {QStringLiteral("NumAuto"), cbNumAuto->isChecked() ? 1 : 0},
        {QStringLiteral("NumEdycja"), cbNumEdycja->isChecked() ? 1 : 0},
        {QStringLiteral("NumMiesieczna"), obNumMiesieczna->isChecked() ? 1 : 0},
        {QStringLiteral("NumSzablon"), NumerSzablonZloz(ComboWartosc(cmbNumS1).toString(),
                                                        ComboWartosc(cmbNumS2).toString(),
                                                        ComboWartosc(cmbNumS3).toString(), txtNumPo->text())},
    };
}

} // namespace registers
