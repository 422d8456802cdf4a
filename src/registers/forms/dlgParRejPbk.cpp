/*
 * Builds the Pbk variant of the register parameter dialog, laying its own controls into the tabs
 * that dlgParRej supplies. Pokaz moves a RejestrDraft into the controls and Szkic reads them back
 * into a ZapisRejestru. Between the two, each choice of an own account runs the payer completion,
 * which may rewrite the account number, name and address.
 */
#include "registers/forms/dlgParRejPbk.h"

#include "forms_common/formservices.h"
#include "forms_common/polaformularza.h"
#include "platform/controls/wolcombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace registers {

using forms_common::poleWyboru;

dlgParRejPbk::dlgParRejPbk(QWidget *parent)
    : dlgParRej(RodzajRejestru::Pbk, parent)
{
    lblNazdzial->setText(QStringLiteral("Rejestr"));

    auto *og = tabLayout(tabOgolne);
    auto *form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    cmbIndrch = poleWyboru(tabOgolne, QStringLiteral("cmbIndrch"),
                           QStringLiteral("SELECT indrch, nazwa FROM swrch ORDER BY nazwa"), QStringLiteral("SWRCH"),
                           QStringLiteral("(brak)"));
    txtRchzle = new QLineEdit(tabOgolne);
    txtNazzle = new QLineEdit(tabOgolne);
    txtAdrzle = new QLineEdit(tabOgolne);
    txtRchzle->setObjectName(QStringLiteral("txtRchzle"));
    txtNazzle->setObjectName(QStringLiteral("txtNazzle"));
    txtAdrzle->setObjectName(QStringLiteral("txtAdrzle"));
    txtNazzle->setMaxLength(255);
    txtAdrzle->setMaxLength(255);
    txtAdrzle->setMinimumWidth(380);
    // The number is shown, not typed: the payer completion fills it and Szkic does not store it.
    // For the same reason it is left out of the list passed to sledz below.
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
    cmbStartRodz = poleWyboru(tabStart, QStringLiteral("cmbStartRodz"),
                              QStringLiteral("LIST S;Standard|P;Podatek|Z;ZUS"), QString(), QStringLiteral("(brak)"));
    sf->addRow(QStringLiteral("Rodzaj przelewu"), cmbStartRodz);
    st->addLayout(sf);
    st->addStretch(1);

    // Every choice of an account, the user's or the reading's; a refresh of
    // the own accounts that keeps the account is none.
    connect(cmbIndrch, &platform::controls::WolCombo::clicked, this, [this] { ZleceniodawcaUzupelnij(); });
    for (QWidget *w : QList<QWidget *>{cmbIndrch, txtNazzle, txtAdrzle, cmbStartRodz})
        sledz(w, true);

    // Comes after all the controls exist; the qualified name runs the base version.
    dlgParRej::BaseChange();
    tabRej->setCurrentIndex(0);
}

void dlgParRejPbk::ZleceniodawcaUzupelnij()
{
    Zleceniodawca z{txtRchzle->text(), txtNazzle->text(), txtAdrzle->text()};
    // The registers:: prefix is needed because this method hides the free function of the same
    // name. Without a database z stays as read, so the fields get their own texts back.
    if (db())
        registers::ZleceniodawcaUzupelnij(*db(), ComboWartosc(cmbIndrch), z);
    txtRchzle->setText(z.rachunek);
    txtNazzle->setText(z.nazwa);
    txtAdrzle->setText(z.adres);
}

void dlgParRejPbk::Pokaz(const RejestrDraft &d)
{
    // The account first: its payer completion must not cover the stored payer.
    ComboUstaw(cmbIndrch, d.indrch);
    txtNazzle->setText(d.zleNazwa);
    txtAdrzle->setText(d.zleAdres);
    ComboUstaw(cmbStartRodz, d.startRodz);
}

void dlgParRejPbk::Szkic(ZapisRejestru &z) const
{
    z.szkic.indrch = ComboWartosc(cmbIndrch);
    z.szkic.zleNazwa = txtNazzle->text();
    z.szkic.zleAdres = txtAdrzle->text();
    z.szkic.startRodz = ComboWartosc(cmbStartRodz);
    // The account to check is the one just stored, so both have to come from the same read of the
    // combo.
    z.rachunekSprawdz = z.szkic.indrch;
}

// The account combo is reported here on its own; kontrolkiWlasne lists the other editable fields.
QWidget *dlgParRejPbk::polePowiazane() const
{
    return cmbIndrch;
}

QList<QWidget *> dlgParRejPbk::kontrolkiWlasne() const
{
    return {txtNazzle, txtAdrzle, cmbStartRodz};
}

} // namespace registers
