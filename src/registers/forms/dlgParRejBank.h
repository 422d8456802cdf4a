#pragma once

// Parameters of a bank statement register (swrba): kind, own bank account,
// currency, numbering and the start operations of new statement lines.

#include "registers/forms/dlgParRej.h"

class QSpinBox;

namespace registers {

class dlgParRejBank : public dlgParRej {
    Q_OBJECT

public:
    explicit dlgParRejBank(platform::db::Database &db, QWidget *parent = nullptr);

    QComboBox *cmbRodzaj = nullptr;
    QComboBox *cmbIndrch = nullptr;
    QComboBox *cmbWaluta = nullptr;
    QComboBox *cmbStartOperP = nullptr;
    QComboBox *cmbStartOperR = nullptr;
    QSpinBox *txtStartDotLinie = nullptr;

    // The bank currency list (the cash list without BGN, HRK and RSD).
    static const QString kWalutyBank;

protected:
    void ListyWypelnij() override;
    void WierszPokaz(const platform::db::RecordSet &rs) override;
    void ZapisPrzygotuj(ZapisRejestru &zapis) override;
    QWidget *polePowiazane() const override;
    QList<QWidget *> kontrolkiWlasne() const override;
};

} // namespace registers
