#pragma once

// Parameters of a transfer register (swrpb): the payer's own account, name
// and address, numbering and the kind a new transfer starts with.

#include "registers/forms/dlgParRej.h"

namespace registers {

class dlgParRejPbk : public dlgParRej {
    Q_OBJECT

public:
    explicit dlgParRejPbk(platform::db::Database &db, QWidget *parent = nullptr);

    QComboBox *cmbIndrch = nullptr;
    QLineEdit *txtRchzle = nullptr;
    QLineEdit *txtNazzle = nullptr;
    QLineEdit *txtAdrzle = nullptr;
    QComboBox *cmbStartRodz = nullptr;

protected:
    void ListyWypelnij() override;
    void WierszPokaz(const platform::db::RecordSet &rs) override;
    void ZapisPrzygotuj(ZapisRejestru &zapis) override;
    QWidget *polePowiazane() const override;
    bool odblokowaniePowiazane() const override { return false; }
    QList<QWidget *> kontrolkiWlasne() const override;

private:
    // The payer completion for the chosen own account.
    void ZleceniodawcaUzupelnij();
};

} // namespace registers
