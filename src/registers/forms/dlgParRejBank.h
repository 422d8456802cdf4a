#pragma once

// Parameters of a bank statement register (swrba): kind, own bank account,
// currency, numbering and the start operations of new statement lines.

#include "registers/forms/dlgParRej.h"

class QSpinBox;

namespace registers {

class dlgParRejBank : public dlgParRej {
    Q_OBJECT

public:
    explicit dlgParRejBank(QWidget *parent = nullptr);

    platform::controls::WolCombo *cmbRodzaj = nullptr;
    platform::controls::WolCombo *cmbIndrch = nullptr;
    platform::controls::WolCombo *cmbWaluta = nullptr;
    platform::controls::WolCombo *cmbStartOperP = nullptr;
    platform::controls::WolCombo *cmbStartOperR = nullptr;
    QSpinBox *txtStartDotLinie = nullptr;

    // The bank currency list (the cash list without BGN, HRK and RSD).
    static const QString kWalutyBank;

protected:
    void Pokaz(const RejestrDraft &d) override;
    void Szkic(ZapisRejestru &zapis) const override;
    QWidget *polePowiazane() const override;
    QList<QWidget *> kontrolkiWlasne() const override;
};

} // namespace registers
