#pragma once

// The cash register wizard: creates a cash register (kind, currency,
// numbering, the initial document and operation), hands one to the cash
// register parameters, or deletes one with its cash documents and reports.

#include "registers/forms/kreRej.h"

namespace registers {

class kreRejKasa : public kreRej {
    Q_OBJECT

public:
    explicit kreRejKasa(platform::db::Database &db, QWidget *parent = nullptr);

    platform::controls::WolCombo *cmbRodzaj = nullptr;
    platform::controls::WolCombo *cmbWaluta = nullptr;
    platform::controls::WolCombo *cmbStartDok = nullptr;
    platform::controls::WolCombo *cmbStartOper = nullptr;

protected:
    void DokumentyBuduj(QVBoxLayout *page) override;
    void PoczatkoweBuduj(QVBoxLayout *page) override;
    void ListyWypelnij() override;
    QString tytulNowy(bool zeStartu) const override;
    QString tytulDokumenty(bool naprzod) const override;
    QString tytulSprawdz() const override;
    QString tytulSprawdzUsun() const override;
    QString pytanieUsun() const override;
    QString etykietaNazwy() const override;
    bool numeracjaEdytowalna() const override { return false; }
    QStringList PodsumowanieNowyLinie() const override;
    core::Record KolumnyNowe() const override;

private:
    void OperacjeWypelnij();
};

} // namespace registers
