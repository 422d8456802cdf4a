#pragma once

// dajBAPBK, "Wczytaj przelew": the transfer picker. The transfer editor's
// "&Wczytaj" opens it on the current transfer register; the user narrows
// the list (register, kind, payee name, number, title, a saved filter of
// section "Przelewy") and chooses a transfer, which goes to the editor's
// WpiszBAPBK as a copy for a new transfer. A successful choice hides the
// picker, which keeps its register, filters and row for the next
// "&Wczytaj"; one the editor did not take leaves it open with the reason
// shown. Registers hidden from the user are neither offered nor listed.

#include "forms_common/list/karokno.h"
#include "forms_common/windows/windowmembers.h"
#include "transfers/listaprzelewow.h"

class QLineEdit;
class QPushButton;

namespace platform::controls { class WolCombo; }

namespace transfers {

class dajBAPBK : public forms_common::KarOkno {
    Q_OBJECT
public:
    explicit dajBAPBK(QWidget *parent = nullptr);

    // The editor's way in: the loaded picker (or a new one owned by
    // `edytor`) answering `edytor`, on the register `rejestr`, shown in the
    // normal window state.
    static dajBAPBK *Otworz(QWidget *edytor, qint32 rejestr);
    static dajBAPBK *Zaladowany();

    QWidget *oknoParent() const { return Wywolujacy(); }
    void setOknoParent(QWidget *w) { setWywolujacy(w); }
    QString RegSection() const override;
    void BaseChange() override;
    void cmdWybierz_Click();
    void cmdWpisz_Click() override;
    FiltryPrzelewow filtry() const;

    platform::controls::WolCombo *cmbRejestr = nullptr;
    platform::controls::WolCombo *cmbRodzaj = nullptr;
    QLineEdit *txtNazwa = nullptr;
    QLineEdit *txtNumer = nullptr;
    QLineEdit *txtTytulem = nullptr;
    QPushButton *cmdWybierz = nullptr;
    QPushButton *cmdWpisz = nullptr;
    QPushButton *cmdZamknij = nullptr;

protected:
    forms::grid::ListQuery ListaZapytanie() const override;
    QString RodzajMenu() const override;
    QString PorzadekPoResecie() const override;
    void closeEvent(QCloseEvent *event) override;

private:
    void rejestryWczytaj();
    void umiesc();
};

} // namespace transfers
