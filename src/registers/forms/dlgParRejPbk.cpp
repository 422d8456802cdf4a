#include "registers/forms/dlgParRejPbk.h"

#include "forms_common/formservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace registers {

dlgParRejPbk::dlgParRejPbk(platform::db::Database &db, QWidget *parent)
    : dlgParRej(db, RodzajRejestru::Pbk, parent)
{
    setObjectName(QStringLiteral("dlgParRejPbk"));
    lblNazdzial->setText(QStringLiteral("Rejestr"));

    auto *og = tabLayout(tabOgolne);
    auto *form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    cmbIndrch = new QComboBox(tabOgolne);
    txtRchzle = new QLineEdit(tabOgolne);
    txtNazzle = new QLineEdit(tabOgolne);
    txtAdrzle = new QLineEdit(tabOgolne);
    cmbIndrch->setObjectName(QStringLiteral("cmbIndrch"));
    txtRchzle->setObjectName(QStringLiteral("txtRchzle"));
    txtNazzle->setObjectName(QStringLiteral("txtNazzle"));
    txtAdrzle->setObjectName(QStringLiteral("txtAdrzle"));
    txtNazzle->setMaxLength(255);
    txtAdrzle->setMaxLength(255);
    txtAdrzle->setMinimumWidth(380);
    forms_common::ControlEnable(txtRchzle, false);
    form->addRow(QStringLiteral("Rachunek zleceniodawcy (własny)"), cmbIndrch);
    form->addRow(QStringLiteral("Nr rachunku zleceniodawcy"), txtRchzle);
    form->addRow(QStringLiteral("Nazwa zleceniodawcy"), txtNazzle);
    form->addRow(QStringLiteral("Adres zleceniodawcy (kod,miejscowość,ulica,nr domu)"), txtAdrzle);
    og->addLayout(form);
    og->addStretch(1);
    numLayout->addStretch(1);

    auto *st = tabLayout(tabStart);
    auto *sf = new QFormLayout;
    cmbStartRodz = new QComboBox(tabStart);
    cmbStartRodz->setObjectName(QStringLiteral("cmbStartRodz"));
    sf->addRow(QStringLiteral("Rodzaj przelewu"), cmbStartRodz);
    st->addLayout(sf);
    st->addStretch(1);

    connect(cmbIndrch, &QComboBox::currentIndexChanged, this, [this] { ZleceniodawcaUzupelnij(); });
    for (QWidget *w : QList<QWidget *>{cmbIndrch, txtNazzle, txtAdrzle, cmbStartRodz})
        sledz(w, true);

    dlgParRej::BaseChange();
    tabRej->setCurrentIndex(0);
}

void dlgParRejPbk::ListyWypelnij()
{
    ComboWypelnijSql(cmbIndrch, db(), QStringLiteral("SELECT indrch, nazwa FROM swrch ORDER BY nazwa"),
                     QStringLiteral("(brak)"));
    ComboWypelnijListe(cmbStartRodz, QStringLiteral("LIST S;Standard|P;Podatek|Z;ZUS"), QStringLiteral("(brak)"));
}

void dlgParRejPbk::ZleceniodawcaUzupelnij()
{
    Zleceniodawca z{txtRchzle->text(), txtNazzle->text(), txtAdrzle->text()};
    registers::ZleceniodawcaUzupelnij(db(), ComboWartosc(cmbIndrch), z);
    txtRchzle->setText(z.rachunek);
    txtNazzle->setText(z.nazwa);
    txtAdrzle->setText(z.adres);
}

void dlgParRejPbk::WierszPokaz(const platform::db::RecordSet &rs)
{
    OdczytKrok([&] { txtNazdzial->setText(rs.text(QStringLiteral("nazwa"))); });
    OdczytKrok([&] { ComboUstaw(cmbIndrch, rs.value(QStringLiteral("Indrch"))); });
    OdczytKrok([&] { txtNazzle->setText(rs.text(QStringLiteral("ZleNazwa"))); });
    OdczytKrok([&] { txtAdrzle->setText(rs.text(QStringLiteral("ZleAdres"))); });
    OdczytKrok([&] { cbNumAuto->setChecked(rs.integer(QStringLiteral("NumAuto")) != 0); });
    OdczytKrok([&] { cbNumEdycja->setChecked(rs.integer(QStringLiteral("NumEdycja")) != 0); });
    OdczytKrok([&] { SzablonPokaz(rs.text(QStringLiteral("NumSzablon"))); });
    OdczytKrok([&] {
        const bool m = rs.integer(QStringLiteral("NumMiesieczna")) != 0;
        obNumMiesieczna->setChecked(m);
        obNumRoczna->setChecked(!m);
    });
    OdczytKrok([&] { ComboUstaw(cmbStartRodz, rs.value(QStringLiteral("StartRodz"))); });
}

void dlgParRejPbk::ZapisPrzygotuj(ZapisRejestru &z)
{
    using core::TextToRst;
    // The payer boxes are stored as typed, an empty one as the empty text.
    const auto typed = [](const QLineEdit *e) { return QVariant(e->text().isNull() ? QString(QLatin1String("")) : e->text()); };
    z.wiersz = {
        {QStringLiteral("nazwa"), TextToRst(txtNazdzial->text())},
        {QStringLiteral("Indrch"), ComboWartosc(cmbIndrch)},
        {QStringLiteral("ZleNazwa"), typed(txtNazzle)},
        {QStringLiteral("ZleAdres"), typed(txtAdrzle)},
        {QStringLiteral("NumAuto"), cbNumAuto->isChecked() ? 1 : 0},
        {QStringLiteral("NumEdycja"), cbNumEdycja->isChecked() ? 1 : 0},
        {QStringLiteral("NumSzablon"), NumerSzablonZloz(QStringLiteral("Numer"), z.szablon.second.value_or(QString()),
                                                        z.szablon.third.value_or(QString()), z.szablon.suffix)},
        {QStringLiteral("NumMiesieczna"), obNumMiesieczna->isChecked() ? 1 : 0},
        {QStringLiteral("StartRodz"), TextToRst(ComboWartosc(cmbStartRodz))},
    };
    z.rachunekSprawdz = ComboWartosc(cmbIndrch);
}

QWidget *dlgParRejPbk::polePowiazane() const
{
    return cmbIndrch;
}

QList<QWidget *> dlgParRejPbk::kontrolkiWlasne() const
{
    return {txtNazzle, txtAdrzle, cmbStartRodz};
}

} // namespace registers
