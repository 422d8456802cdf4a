#pragma once

// karBADOK, "Dokumenty bankowe (wyciągi)": the bank statements of the
// current bank register in the current period, a child window of the main
// window, with the lines of the current statement in a second grid under
// the list. Quick filters (whole number, registration date from and to,
// remarks prefix) in the band strip, the sum row (count, inflows, outflows;
// while it shows, the lines grid steps aside), saved filters of section
// "Dokumenty bankowe (wyciągi)", and New, Edit and Delete of statements.
// The list rules are in bank/badoklista.h, the delete in bank/usunwyciag.h.
//
// New, Edit and Delete follow the user's right to the current register
// however they are asked for (buttons, keys, double click, context menu):
// a user who may only view the register gets none of them.

#include "bank/badoklista.h"
#include "forms_common/list/karokno.h"
#include "forms_common/windows/windowmembers.h"

class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;

namespace forms::grid { class GridModel; }
namespace platform::controls { class WolDate; }

namespace bank {

class dokBADOK;

class karBADOK : public forms_common::KarOkno,
                 public forms_common::WndRejestrChange,
                 public forms_common::WndMonthChange {
    Q_OBJECT
public:
    explicit karBADOK(QWidget *parent = nullptr);

    QString RegSection() const override { return kTytulWyciagow; }
    // Rebuilds (see KarOkno); the lines grid follows the current row.
    void KarRefresh(bool useFilter, const QString &query = {}, const QString &queryHaving = {},
                    const QString &opisFiltr = {}, const QString &nazwaFiltr = {}) override;
    // `key`: a statement number (a text), as the editor reports a save and
    // the delete the neighbouring statement, or a row identity.
    void KarRefreshRow(const QString &mode, const QVariant &key) override;
    // The sum row shows in place of the lines grid.
    void KarSumuj(bool wskSuma) override;
    void cmdNowy_Click() override;
    // New: the editor it set up for a new statement of the current
    // register, or nullptr when none (no register or right, or the open
    // editor came back holding its own statement).
    dokBADOK *Nowy();
    void cmdPopraw_Click() override;
    void cmdUsun_Click() override;
    void BaseChange() override;
    void RejestrChange() override;
    void MonthChange() override;
    void GridRefresh() override;

    // The number of the current row's statement ("" when none).
    QString BiezacyNumer() const;
    // True when the user may only view the current register.
    bool TylkoOdczyt() const;
    // The lines grid and its rows.
    QTableView *gridBAPOZ() const { return m_gridPoz; }
    forms::grid::GridModel *dataBAPOZ() const { return m_modelPoz; }

    // ---- controls -----------------------------------------------------------
    QLineEdit *txtNumer = nullptr;
    platform::controls::WolDate *txtDataod = nullptr;
    platform::controls::WolDate *txtDatado = nullptr;
    QLineEdit *txtUwagi = nullptr;
    QPushButton *cmdWybierz = nullptr;
    QPushButton *cmdNowy = nullptr;
    QPushButton *cmdPopraw = nullptr;
    QPushButton *cmdUsun = nullptr;
    QPushButton *cmdZamknij = nullptr;

protected:
    forms::grid::ListQuery ListaZapytanie() const override;
    std::vector<QString> SumaKolumny() const override { return BadokSumaKolumny(); }
    QString RodzajMenu() const override { return QStringLiteral("kardok"); }
    bool NowyDostepny() const override;
    QString OpisSzybkichFiltrow() const override { return BadokOpisWyboru(m_filtry); }
    QString PorzadekPoResecie() const override { return kPorzadekWyciagow; }
    void SzybkieFiltryCzytaj() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void zaladuj();
    void prawa();
    void UstawKolumnyRejestru();
    void polaczWiersz();
    // The lines of the current statement; `zawsze` reads them again even
    // when the statement is the one they show.
    void PozRefresh(bool zawsze = false);

    BadokFiltry m_filtry;
    QSplitter *m_podzial = nullptr;
    QTableView *m_gridPoz = nullptr;
    forms::grid::GridModel *m_modelPoz = nullptr;
    QMetaObject::Connection m_wiersz;
    qint32 m_pozRejestr = -1;   // the statement whose lines show
    QString m_pozNumer;
};

// "Wyciągi bankowe" of the main window: the open list brought to the front,
// or a new one, maximised.
karBADOK *WyciagiBankoweOtworz();

} // namespace bank
