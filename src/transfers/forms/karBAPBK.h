#pragma once

// karBAPBK, "Kartoteka przelewów": the list of the transfer orders of the
// current transfer register in the current month (every month while no
// period is chosen), narrowed by the kind, number, payee and title filters
// and a saved filter of section "Kartoteka przelewów", with a sum row of
// the count and the total amount. New, correction and deletion go through
// the transfer editor dokBAPBK and the deletion rules of the transfer
// layer; a user who may only view the register can open a transfer to look
// at it, but not add, change or delete one.

#include "forms_common/list/karokno.h"
#include "forms_common/windows/windowmembers.h"
#include "transfers/listaprzelewow.h"

class QLineEdit;
class QPushButton;

namespace platform::controls { class WolCombo; }

namespace transfers {

class dokBAPBK;

class karBAPBK : public forms_common::KarOkno,
                 public forms_common::WndRejestrChange,
                 public forms_common::WndMonthChange {
    Q_OBJECT
public:
    explicit karBAPBK(QWidget *parent = nullptr);

    // The loaded list, or nullptr.
    static karBAPBK *Zaladowany();
    // The list opened (or brought to the front) as the "Przelewy" command
    // opens it: a maximised child of the main window.
    static karBAPBK *Otworz();
    // The settlements window's transfer hand-over, after it has made the
    // chosen transfer register current: opens the list, starts a new
    // transfer there (New) and fills it from document `zNumer` of register
    // `zRejestr` of kind `zRodzaj` (dokBAPBK::NowyZDokumentu). The editor,
    // or nullptr when New gave none holding a new, untouched transfer of
    // the current register (no register, a user who may only view it, or
    // an editor holding another transfer): nothing is filled then.
    static dokBAPBK *NowyPrzelewZDokumentu(const QString &zRodzaj, const QVariant &zRejestr,
                                           const QString &zNumer);

    QString RegSection() const override;
    void RejestrChange() override;
    void MonthChange() override;
    // The editor tells a saved transfer by its number; the list finds its row.
    void KarRefreshRow(const QString &mode, const QVariant &key) override;
    void cmdNowy_Click() override;
    // New: the editor it set up for a new transfer of the current register,
    // or nullptr when none (no register or right, or the open editor came
    // back holding its own transfer).
    dokBAPBK *Nowy();
    void cmdPopraw_Click() override;
    void cmdUsun_Click() override;
    void cmdWybierz_Click();

    // The user may change the current register's transfers.
    bool Edycja() const;
    FiltryPrzelewow filtry() const;
    // The editor the list opened last (nullptr when closed).
    dokBAPBK *edytor() const;

    platform::controls::WolCombo *cmbRodzaj = nullptr;
    QLineEdit *txtNumer = nullptr;
    QLineEdit *txtNazkon = nullptr;
    QLineEdit *txtDotyczy = nullptr;
    QPushButton *cmdWybierz = nullptr;
    QPushButton *cmdNowy = nullptr;
    QPushButton *cmdPopraw = nullptr;
    QPushButton *cmdUsun = nullptr;
    QPushButton *cmdZamknij = nullptr;

protected:
    forms::grid::ListQuery ListaZapytanie() const override;
    std::vector<QString> SumaKolumny() const override;
    QString RodzajMenu() const override;
    bool NowyDostepny() const override;
    QString OpisSzybkichFiltrow() const override;
    QString PorzadekPoResecie() const override;
    void KarAktywacja(bool aktywne) override;

private:
    void przyciskiUstaw();
    QString biezacyNumer() const;
};

} // namespace transfers
