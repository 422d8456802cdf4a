/*
 * Fills the frame's tabs with the controls of a bank statement register and carries their values
 * to and from a RejestrDraft. The constructor creates the controls, links them to the change
 * tracking and then starts the first load through the frame's BaseChange. After that the frame
 * drives the class: Pokaz writes a draft into the controls and Szkic gathers them for a save.
 * Nothing is written to the database here, so a new setting needs a control, a line in both
 * methods and a place in the tracking and read-only lists.
 */
#include "registers/forms/dlgParRejBank.h"

#include "forms_common/formservices.h"
#include "forms_common/polaformularza.h"
#include "platform/controls/wolcombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace registers {

using forms_common::poleWyboru;

// After "LIST " the entries are parted by "|" and each is value;caption, so "EUR;EUR - Euro" shows
// "EUR - Euro" and puts EUR into the draft. A register whose currency is not listed shows no
// entry, so check stored registers before removing a code.
const QString dlgParRejBank::kWalutyBank = QStringLiteral(
    "LIST PLN;PLN - Złoty polski|EUR;EUR - Euro|USD;USD - Dolar USA|CHF;CHF - Frank szwajcarski|DKK;DKK - Korona "
    "duńska|GBP;GBP - Funt szterling|CZK;CZK - Korona czeska|DDK;DDK - Korona duńska|EEK;EEK - Korona "
    "estońska|HUF; HUF - Forint węgierski|LTL;LTL - Lit litewski|LVL;LVL - Lat łotewski|NOK;NOK - Korona "
    "norweska|RUB;RUB - Rubel rosyjski|SEK;SEK - Korona szwedzka|SIT; SIT - Tolar słoweński|SKK;SKK - Korona "
    "słowacka|UAH;UAH - Hrywna ukraińska");

dlgParRejBank::dlgParRejBank(QWidget *parent)
    : dlgParRej(RodzajRejestru::Bank, parent)
{
    auto *og = tabLayout(tabOgolne);
    auto *form = new QFormLayout;
    cmbRodzaj = poleWyboru(tabOgolne, QStringLiteral("cmbRodzaj"),
                           QStringLiteral("LIST D;Wyciągi dzienne|O;Wyciągi za okres"));
    cmbIndrch = poleWyboru(tabOgolne, QStringLiteral("cmbIndrch"),
                           QStringLiteral("SELECT indrch, nazwa FROM swrch ORDER BY nazwa"), QStringLiteral("SWRCH"));
    cmbWaluta = poleWyboru(tabOgolne, QStringLiteral("cmbWaluta"), kWalutyBank);
    form->addRow(QStringLiteral("Rodzaj rejestru"), cmbRodzaj);
    form->addRow(QStringLiteral("Rachunek bankowy"), cmbIndrch);
    form->addRow(QStringLiteral("Waluta"), cmbWaluta);
    og->addLayout(form);
    auto *uwaga = new QLabel(QStringLiteral("<u>Uwaga!</u> Pole Rodzaj rejestru oraz niektóre pola zakładki "
                                            "Numeracja mogą zostać zmienione tylko wtedy, gdy kartoteka nie "
                                            "zawiera dokumentów (jest pusta)."),
                             tabOgolne);
    uwaga->setWordWrap(true);
    og->addWidget(uwaga);
    og->addStretch(1);
    numLayout->addStretch(1);

    auto *st = tabLayout(tabStart);
    auto *sf = new QFormLayout;
    const QString brak = QStringLiteral("(brak)");
    cmbStartOperP = poleWyboru(tabStart, QStringLiteral("cmbStartOperP"),
                               QStringLiteral("SELECT Indopb, Nazwa FROM swopb WHERE Rodzaj = 'P' ORDER BY Nazwa"),
                               QStringLiteral("SWOPB"), brak);
    cmbStartOperR = poleWyboru(tabStart, QStringLiteral("cmbStartOperR"),
                               QStringLiteral("SELECT Indopb, Nazwa FROM swopb WHERE Rodzaj = 'R' ORDER BY Nazwa"),
                               QStringLiteral("SWOPB"), brak);
    txtStartDotLinie = new QSpinBox(tabStart);
    txtStartDotLinie->setObjectName(QStringLiteral("txtStartDotLinie"));
    txtStartDotLinie->setRange(0, 999);
    auto *linie = new QHBoxLayout;
    linie->addWidget(txtStartDotLinie);
    linie->addWidget(new QLabel(QStringLiteral("wierszy"), tabStart));
    linie->addStretch(1);
    sf->addRow(QStringLiteral("Operacja przychodowa"), cmbStartOperP);
    sf->addRow(QStringLiteral("Operacja rozchodowa"), cmbStartOperR);
    sf->addRow(QStringLiteral("Liczba podpowiedzi w polu Tytułem"), linie);
    st->addLayout(sf);
    st->addStretch(1);

    // Editing a start value enables "&Zastosuj"; the three fields of the general tab in the next
    // loop only mark the dialog changed.
    for (QWidget *w : QList<QWidget *>{cmbStartOperP, cmbStartOperR, txtStartDotLinie})
        sledz(w, true);
    for (QWidget *w : QList<QWidget *>{cmbRodzaj, cmbIndrch, cmbWaluta})
        sledz(w, false);

    // Has to run after the controls exist, and from this constructor rather than the base's: only
    // here do virtual calls reach this class's hooks.
    dlgParRej::BaseChange();
    tabRej->setCurrentIndex(0);
}

void dlgParRejBank::Pokaz(const RejestrDraft &d)
{
    ComboUstaw(cmbRodzaj, d.rodzaj);
    ComboUstaw(cmbIndrch, d.indrch);
    ComboUstaw(cmbWaluta, d.waluta);
    ComboUstaw(cmbStartOperP, d.startOperP);
    ComboUstaw(cmbStartOperR, d.startOperR);
    // The spin box clamps to its range 0 to 999: a stored 1200 would show as 999 and be gathered
    // as 999 by the next save.
    txtStartDotLinie->setValue(d.startDotLinie);
}

void dlgParRejBank::Szkic(ZapisRejestru &z) const
{
    z.szkic.rodzaj = ComboWartosc(cmbRodzaj);
    z.szkic.indrch = ComboWartosc(cmbIndrch);
    z.szkic.waluta = ComboWartosc(cmbWaluta);
    z.szkic.startOperP = ComboWartosc(cmbStartOperP);
    z.szkic.startOperR = ComboWartosc(cmbStartOperR);
    z.szkic.startDotLinie = txtStartDotLinie->value();
    // Copied from the draft, so it must stay below the line that gathers indrch.
    z.rachunekSprawdz = z.szkic.indrch;
}

QWidget *dlgParRejBank::polePowiazane() const
{
    return cmbRodzaj;
}

// cmbRodzaj is not listed because the frame gets it from polePowiazane, together with the
// numbering lock.
QList<QWidget *> dlgParRejBank::kontrolkiWlasne() const
{
    return {cmbIndrch, cmbWaluta, cmbStartOperP, cmbStartOperR, txtStartDotLinie};
}

} // namespace registers
