#pragma once

// The bank statement register wizard: creates a statement register (kind,
// own bank account, currency, numbering), hands one to its parameters, or
// deletes one with its statements and their lines. It has no page of
// initial document settings.

#include "registers/forms/kreRej.h"

namespace registers {

class kreRejBank : public kreRej {
    Q_OBJECT

public:
    explicit kreRejBank(platform::db::Database &db, QWidget *parent = nullptr);

    platform::controls::WolCombo *cmbRodzaj = nullptr;
    platform::controls::WolCombo *cmbIndrch = nullptr;
    platform::controls::WolCombo *cmbWaluta = nullptr;

protected:
    void DokumentyBuduj(QVBoxLayout *page) override;
    bool maPoczatkowe() const override { return false; }
    void ListyWypelnij() override;
    QString tytulNowy(bool zeStartu) const override;
    QString tytulDokumenty(bool naprzod) const override;
    QString tytulSprawdz() const override;
    QString tytulSprawdzUsun() const override;
    QString pytanieUsun() const override;
    QString etykietaNazwy() const override;
    QString zrodloListy() const override;
    QPair<QString, QString> skladnikiPoczatkowe() const override { return {QString(), QString()}; }
    bool DokumentyWaliduj() override;
    QWidget *fokusDokumenty() const override;
    QStringList PodsumowanieNowyLinie() const override;
    core::Record KolumnyNowe() const override;
};

} // namespace registers
