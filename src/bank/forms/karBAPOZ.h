#pragma once

// karBAPOZ, "Operacje bankowe": every line of every statement of the
// current bank register, newest statement first, a read-only child window
// of the main window. Quick filters (operation, statement number, title,
// contractor name, remarks; the texts are prefixes, bound) in the band
// strip, the current period, saved filters of section "Operacje bankowe",
// the sum row (count, inflows, outflows). Lines are entered and corrected
// only in the statement editor. The list rules are in bank/badoklista.h.
//
// Closing keeps the sort order and the band widths (the column widths only
// with "Zapisz ustawienia...").

#include "bank/badoklista.h"
#include "forms_common/list/karokno.h"
#include "forms_common/windows/windowmembers.h"

class QLineEdit;
class QPushButton;

namespace platform::controls { class WolCombo; }

namespace bank {

class karBAPOZ : public forms_common::KarOkno,
                 public forms_common::WndRejestrChange,
                 public forms_common::WndMonthChange {
    Q_OBJECT
public:
    explicit karBAPOZ(QWidget *parent = nullptr);

    QString RegSection() const override { return kTytulOperacji; }
    void BaseChange() override;
    void RejestrChange() override;
    void MonthChange() override;

    // ---- controls -----------------------------------------------------------
    platform::controls::WolCombo *cmbOperacja = nullptr;
    QLineEdit *txtNumer = nullptr;
    QLineEdit *txtDotyczy = nullptr;
    QLineEdit *txtNazkon = nullptr;
    QLineEdit *txtUwagi = nullptr;
    QPushButton *cmdWybierz = nullptr;
    QPushButton *cmdZamknij = nullptr;

protected:
    forms::grid::ListQuery ListaZapytanie() const override;
    std::vector<QString> SumaKolumny() const override { return BapozSumaKolumny(); }
    QString RodzajMenu() const override { return QStringLiteral("pozycje"); }
    QString OpisSzybkichFiltrow() const override { return BapozOpisWyboru(m_filtry); }
    QString PorzadekPoResecie() const override { return kPorzadekOperacji; }
    void SzybkieFiltryCzytaj() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void zaladuj();

    BapozFiltry m_filtry;
};

// "Operacje bankowe" of the main window: the open list brought to the
// front, or a new one, maximised.
karBAPOZ *OperacjeBankoweOtworz();

} // namespace bank
