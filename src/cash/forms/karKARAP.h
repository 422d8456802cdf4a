#pragma once

// karKARAP, "Raporty kasowe": the cash reports of the current cash register
// in the current period, a child window of the main window. Quick filters
// (number, date, amount, remarks) in the band strip, the sum row (count,
// receipts, payouts), saved filters of section "Raporty kasowe", New and
// Edit in the cash report editor dokKARAP, and the delete of the
// register's last report. The list rules are in cash/karaplista.h, the
// delete in cash/raportkasowy.h.

#include "cash/karaplista.h"
#include "forms_common/list/karokno.h"
#include "forms_common/windows/windowmembers.h"

class QLineEdit;
class QPushButton;

namespace platform::controls { class WolDate; }

namespace cash {

class karKARAP : public forms_common::KarOkno,
                 public forms_common::WndRejestrChange,
                 public forms_common::WndMonthChange {
    Q_OBJECT
public:
    explicit karKARAP(QWidget *parent = nullptr);

    QString RegSection() const override;
    // `key`: the report's number (a text), as the editor reports a save and
    // the delete the neighbouring report, or a row identity.
    void KarRefreshRow(const QString &mode, const QVariant &key) override;
    void cmdNowy_Click() override;
    void cmdPopraw_Click() override;
    void cmdUsun_Click() override;
    void BaseChange() override;
    void RejestrChange() override;
    void MonthChange() override;

    // The number of the current row's report ("" when none).
    QString BiezacyNumer() const;
    bool TylkoOdczyt() const;

    // ---- controls -----------------------------------------------------------
    QLineEdit *txtNumer = nullptr;
    platform::controls::WolDate *txtData = nullptr;
    QLineEdit *txtKwota = nullptr;
    QLineEdit *txtUwagi = nullptr;
    QPushButton *cmdWybierz = nullptr;
    QPushButton *cmdNowy = nullptr;
    QPushButton *cmdPopraw = nullptr;
    QPushButton *cmdUsun = nullptr;
    QPushButton *cmdZamknij = nullptr;

protected:
    forms::grid::ListQuery ListaZapytanie() const override;
    std::vector<QString> SumaKolumny() const override { return cash::KarapSumaKolumny(); }
    QString RodzajMenu() const override { return QStringLiteral("kardok"); }
    bool NowyDostepny() const override;
    QString OpisSzybkichFiltrow() const override { return cash::KarapOpisWyboru(m_filtry); }
    QString PorzadekPoResecie() const override { return cash::kPorzadekRaportow; }
    void SzybkieFiltryCzytaj() override;

private:
    void prawa();

    cash::KarapFiltry m_filtry;
};

// "Raporty kasowe" of the main window: the open list brought to the front,
// or a new one, maximised.
karKARAP *RaportyKasoweOtworz();

} // namespace cash
