#pragma once

// Parameters of a cash register (swrka): kind, currency, the daily report
// and correction options, numbering, start values for new cash documents,
// the initial contractor group and the opening cash balance.

#include "registers/forms/dlgParRej.h"

class QSpinBox;

namespace registers {

class dlgParRejKasa : public dlgParRej {
    Q_OBJECT

public:
    explicit dlgParRejKasa(QWidget *parent = nullptr);

    platform::controls::WolCombo *cmbRodzaj = nullptr;
    platform::controls::WolCombo *cmbWaluta = nullptr;
    QCheckBox *cbAutoRaport = nullptr;
    QCheckBox *cbBlokPopraw = nullptr;
    platform::controls::WolCombo *cmbStartDok = nullptr;
    platform::controls::WolCombo *cmbStartOper = nullptr;
    platform::controls::WolCombo *cmbStartKontrah = nullptr;
    QSpinBox *txtStartDotLinie = nullptr;
    QLineEdit *txtSaldoPocz = nullptr;

    // The opening balance as last read and the first document's number
    // ("" when the register has no document with an opening balance).
    platform::Money SaldoPoczatkowe;
    QString PierwszyNumer;

    // The cash currency list.
    static const QString kWalutyKasa;

protected:
    void ListyWypelnij() override;
    void Pokaz(const RejestrDraft &d) override;
    void KoncoweOdczytaj() override;
    void Szkic(ZapisRejestru &zapis) const override;
    QWidget *polePowiazane() const override;
    QList<QWidget *> kontrolkiWlasne() const override;

private:
    void OperacjeWypelnij();
};

} // namespace registers
