#pragma once

// karKADOK, "Dokumenty kasowe": the cash documents (KP, KW) of the current
// cash register in the current period, a child window of the main window.
// Quick filters (kind, operation, contractor, title) in the band strip, the
// sum row (count, receipts, payouts), saved filters of section "Dokumenty
// kasowe", and New, Edit and Delete of cash documents. The list rules are
// in cash/kadoklista.h, the delete in cash/usuniecie.h.

#include "cash/kadoklista.h"
#include "forms_common/list/karokno.h"
#include "forms_common/windows/windowmembers.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace platform::controls { class WolCombo; }

namespace cash {

class dokKADOK;

class karKADOK : public forms_common::KarOkno,
                 public forms_common::WndRejestrChange,
                 public forms_common::WndMonthChange {
    Q_OBJECT
public:
    explicit karKADOK(QWidget *parent = nullptr);

    QString RegSection() const override { return cash::kTytulDokumentowKasowych; }
    // `key`: the document's number (a text), as the editor reports a save
    // and the delete the neighbouring document, or a row identity.
    void KarRefreshRow(const QString &mode, const QVariant &key) override;
    void cmdNowy_Click() override;
    // New: the editor it set up for a new document of the current register,
    // or nullptr when none (no register or right, or the open editor came
    // back holding its own document).
    dokKADOK *Nowy();
    void cmdPopraw_Click() override;
    void cmdUsun_Click() override;
    void BaseChange() override;
    void RejestrChange() override;
    void MonthChange() override;

    // The number of the current row's document ("" when none).
    QString BiezacyNumer() const;
    // True when the user may only view the current register.
    bool TylkoOdczyt() const;

    // ---- controls -----------------------------------------------------------
    platform::controls::WolCombo *cmbDokument = nullptr;
    platform::controls::WolCombo *cmbOperacja = nullptr;
    QLineEdit *txtNazkon = nullptr;
    QLineEdit *txtDotyczy = nullptr;
    QPushButton *cmdWybierz = nullptr;
    QPushButton *cmdNowy = nullptr;
    QPushButton *cmdPopraw = nullptr;
    QPushButton *cmdUsun = nullptr;
    QPushButton *cmdZamknij = nullptr;

protected:
    forms::grid::ListQuery ListaZapytanie() const override;
    std::vector<QString> SumaKolumny() const override { return cash::KadokSumaKolumny(); }
    QString RodzajMenu() const override { return QStringLiteral("kardok"); }
    bool NowyDostepny() const override;
    QString OpisSzybkichFiltrow() const override { return cash::KadokOpisWyboru(m_filtry); }
    QString PorzadekPoResecie() const override { return cash::kPorzadekDokumentow; }
    void SzybkieFiltryCzytaj() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void zaladuj();
    void prawa();

    cash::KadokFiltry m_filtry;
};

// "Dokumenty kasowe (KP,KW)" of the main window: the open list brought to
// the front, or a new one, maximised.
karKADOK *DokumentyKasoweOtworz();

} // namespace cash
