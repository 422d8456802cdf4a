#pragma once

// Parameters of a transfer register (swrpb): the payer's own account, name
// and address, numbering and the kind a new transfer starts with.

#include "registers/forms/dlgParRej.h"

namespace registers {

class dlgParRejPbk : public dlgParRej {
    Q_OBJECT

public:
    explicit dlgParRejPbk(QWidget *parent = nullptr);

    platform::controls::WolCombo *cmbIndrch = nullptr;
    QLineEdit *txtRchzle = nullptr;
    QLineEdit *txtNazzle = nullptr;
    QLineEdit *txtAdrzle = nullptr;
    platform::controls::WolCombo *cmbStartRodz = nullptr;

protected:
    void Pokaz(const RejestrDraft &d) override;
    void Szkic(ZapisRejestru &zapis) const override;
    QWidget *polePowiazane() const override;
    bool odblokowaniePowiazane() const override { return false; }
    QList<QWidget *> kontrolkiWlasne() const override;

private:
    // The payer completion for the chosen own account.
    void ZleceniodawcaUzupelnij();
};

} // namespace registers
