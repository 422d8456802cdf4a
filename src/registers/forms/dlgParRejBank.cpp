#include "registers/forms/dlgParRejBank.h"

#include "forms_common/formservices.h"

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

const QString dlgParRejBank::kWalutyBank = QStringLiteral(
    "LIST PLN;PLN - Złoty polski|EUR;EUR - Euro|USD;USD - Dolar USA|CHF;CHF - Frank szwajcarski|DKK;DKK - Korona "
    "duńska|GBP;GBP - Funt szterling|CZK;CZK - Korona czeska|DDK;DDK - Korona duńska|EEK;EEK - Korona "
    "estońska|HUF; HUF - Forint węgierski|LTL;LTL - Lit litewski|LVL;LVL - Lat łotewski|NOK;NOK - Korona "
    "norweska|RUB;RUB - Rubel rosyjski|SEK;SEK - Korona szwedzka|SIT; SIT - Tolar słoweński|SKK;SKK - Korona "
    "słowacka|UAH;UAH - Hrywna ukraińska");

dlgParRejBank::dlgParRejBank(platform::db::Database &db, QWidget *parent)
    : dlgParRej(db, RodzajRejestru::Bank, parent)
{
    setObjectName(QStringLiteral("dlgParRejBank"));

    auto *og = tabLayout(tabOgolne);
    auto *form = new QFormLayout;
    cmbRodzaj = new QComboBox(tabOgolne);
    cmbIndrch = new QComboBox(tabOgolne);
    cmbWaluta = new QComboBox(tabOgolne);
    cmbRodzaj->setObjectName(QStringLiteral("cmbRodzaj"));
    cmbIndrch->setObjectName(QStringLiteral("cmbIndrch"));
    cmbWaluta->setObjectName(QStringLiteral("cmbWaluta"));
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
    cmbStartOperP = new QComboBox(tabStart);
    cmbStartOperR = new QComboBox(tabStart);
    txtStartDotLinie = new QSpinBox(tabStart);
    cmbStartOperP->setObjectName(QStringLiteral("cmbStartOperP"));
    cmbStartOperR->setObjectName(QStringLiteral("cmbStartOperR"));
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

    for (QWidget *w : QList<QWidget *>{cmbStartOperP, cmbStartOperR, txtStartDotLinie})
        sledz(w, true);
    for (QWidget *w : QList<QWidget *>{cmbRodzaj, cmbIndrch, cmbWaluta})
        sledz(w, false);

    dlgParRej::BaseChange();
    tabRej->setCurrentIndex(0);
}

void dlgParRejBank::ListyWypelnij()
{
    ComboWypelnijListe(cmbRodzaj, QStringLiteral("LIST D;Wyciągi dzienne|O;Wyciągi za okres"));
    ComboWypelnijListe(cmbWaluta, kWalutyBank);
    ComboWypelnijSql(cmbIndrch, db(), QStringLiteral("SELECT indrch, nazwa FROM swrch ORDER BY nazwa"));
    ComboWypelnijSql(cmbStartOperP, db(),
                     QStringLiteral("SELECT Indopb, Nazwa FROM swopb WHERE Rodzaj = 'P' ORDER BY Nazwa"),
                     QStringLiteral("(brak)"));
    ComboWypelnijSql(cmbStartOperR, db(),
                     QStringLiteral("SELECT Indopb, Nazwa FROM swopb WHERE Rodzaj = 'R' ORDER BY Nazwa"),
                     QStringLiteral("(brak)"));
}

void dlgParRejBank::WierszPokaz(const platform::db::RecordSet &rs)
{
    OdczytKrok([&] { ComboUstaw(cmbRodzaj, rs.value(QStringLiteral("rodzaj"))); });
    OdczytKrok([&] { ComboUstaw(cmbIndrch, rs.value(QStringLiteral("Indrch"))); });
    OdczytKrok([&] { txtNazdzial->setText(rs.text(QStringLiteral("nazwa"))); });
    OdczytKrok([&] { ComboUstaw(cmbWaluta, rs.value(QStringLiteral("waluta"))); });
    OdczytKrok([&] { cbNumAuto->setChecked(rs.integer(QStringLiteral("NumAuto")) != 0); });
    OdczytKrok([&] { cbNumEdycja->setChecked(rs.integer(QStringLiteral("NumEdycja")) != 0); });
    OdczytKrok([&] { SzablonPokaz(rs.text(QStringLiteral("NumSzablon"))); });
    OdczytKrok([&] {
        const bool m = rs.integer(QStringLiteral("NumMiesieczna")) != 0;
        obNumMiesieczna->setChecked(m);
        obNumRoczna->setChecked(!m);
    });
    OdczytKrok([&] { ComboUstaw(cmbStartOperP, rs.value(QStringLiteral("startOperP"))); });
    OdczytKrok([&] { ComboUstaw(cmbStartOperR, rs.value(QStringLiteral("startOperR"))); });
    OdczytKrok([&] { txtStartDotLinie->setValue(int(rs.integer(QStringLiteral("StartDotLinie")))); });
}

void dlgParRejBank::ZapisPrzygotuj(ZapisRejestru &z)
{
    using core::TextToRst;
    z.wiersz = {
        {QStringLiteral("nazwa"), TextToRst(txtNazdzial->text())},
        {QStringLiteral("rodzaj"), TextToRst(ComboWartosc(cmbRodzaj))},
        {QStringLiteral("Indrch"), ComboWartosc(cmbIndrch)},
        {QStringLiteral("waluta"), TextToRst(ComboWartosc(cmbWaluta))},
        {QStringLiteral("NumAuto"), cbNumAuto->isChecked() ? 1 : 0},
        {QStringLiteral("NumEdycja"), cbNumEdycja->isChecked() ? 1 : 0},
        {QStringLiteral("NumSzablon"), NumerSzablonZloz(QStringLiteral("Numer"), z.szablon.second.value_or(QString()),
                                                        z.szablon.third.value_or(QString()), z.szablon.suffix)},
        {QStringLiteral("NumMiesieczna"), obNumMiesieczna->isChecked() ? 1 : 0},
        {QStringLiteral("startOperP"), ComboWartosc(cmbStartOperP)},
        {QStringLiteral("startOperR"), ComboWartosc(cmbStartOperR)},
        {QStringLiteral("StartDotLinie"), txtStartDotLinie->value()},
    };
    z.rachunekSprawdz = ComboWartosc(cmbIndrch);
}

QWidget *dlgParRejBank::polePowiazane() const
{
    return cmbRodzaj;
}

QList<QWidget *> dlgParRejBank::kontrolkiWlasne() const
{
    return {cmbIndrch, cmbWaluta, cmbStartOperP, cmbStartOperR, txtStartDotLinie};
}

} // namespace registers
