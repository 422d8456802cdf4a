#pragma once

// karKAROZ, "Rozrachunki": the sales documents, purchase documents and
// contract bills of the other programs of the suite, with what is due,
// paid and still to pay, a child window of the main window. Kind and state
// choices refresh at once; number, title and name take effect with
// "Wybierz" (Enter); the main window's period narrows the list. The sum row
// totals receivables and liabilities. The window only reads; its current
// row is what the settlement hand-overs settle: a new cash document
// (RSKasa), a bank statement line (RSBank) or a transfer (RSPrzelew). The
// list rules are in cash/rozrachunki.h.
//
// The bank and transfer editors live in higher layers: those hand-overs go
// through the main window (forms_common::MainBridges); without one, choosing
// them tells the user so.

#include "cash/rozrachunki.h"
#include "forms_common/list/karokno.h"
#include "forms_common/windows/windowmembers.h"

#include <QDate>
#include <optional>

class QLineEdit;
class QPushButton;

namespace platform::controls { class WolCombo; }

namespace cash {

class dokKADOK;

class karKAROZ : public forms_common::KarOkno,
                 public forms_common::WndRejestrChange,
                 public forms_common::WndMonthChange {
    Q_OBJECT
public:
    explicit karKAROZ(QWidget *parent = nullptr);
    // Drops the temporary table of the list it filled.
    ~karKAROZ() override;

    QString RegSection() const override { return kTytulRozrachunkow; }
    // Rebuilds the list from the quick filters; the window applies no saved
    // filter, so the arguments are not used.
    void KarRefresh(bool useFilter = false, const QString &query = {}, const QString &queryHaving = {},
                    const QString &opisFiltr = {}, const QString &nazwaFiltr = {}) override;
    // Rebuilds and puts the current row on the document (kind, register,
    // number); when the list does not hold it, the row keeps its place.
    void KarRefreshRow(const QString &opcja, const QString &rodzaj, qint32 rejestr, const QString &numer);
    // `key`: a list of kind, register and number, or nothing.
    void KarRefreshRow(const QString &mode, const QVariant &key) override;
    // Another database: the kinds its programs offer, the list rebuilt.
    void BaseChange() override;
    // The state choice: the documents read at the last refresh filtered
    // anew when nothing else changed (the kind, the texts, the period, the
    // day); otherwise a whole refresh.
    void StanZmiana();
    void RejestrChange() override;
    void MonthChange() override;

    // The current row (empty kind when none).
    RozliczanyWiersz Biezacy() const;

    // ---- the hand-overs ----------------------------------------------------
    // A new cash document in register `indrka` settling the current row.
    void RSKasa(qint32 indrka);
    // A new line of a statement of bank register `indrba`.
    void RSBank(qint32 indrba);
    // A new transfer of transfer register `indrpb`.
    void RSPrzelew(qint32 indrpb);

    // ---- controls -----------------------------------------------------------
    platform::controls::WolCombo *cmbRodzaj = nullptr;
    platform::controls::WolCombo *cmbStan = nullptr;
    QLineEdit *txtNumer = nullptr;
    QLineEdit *txtNazkon = nullptr;
    QLineEdit *txtDotyczy = nullptr;
    QPushButton *cmdWybierz = nullptr;
    QPushButton *cmdZamknij = nullptr;

protected:
    forms::grid::ListQuery ListaZapytanie() const override { return RozrachunkiZapytanie(m_filtry); }
    std::vector<QString> SumaKolumny() const override { return RozrachunkiSumaKolumny(); }
    QString RodzajMenu() const override { return QStringLiteral("pozycje"); }
    QString OpisSzybkichFiltrow() const override { return RozrachunkiOpisWyboru(m_filtry); }
    QString PorzadekPoResecie() const override { return kPorzadekRozrachunkow; }
    bool KolumnyZapisane() const override { return false; }
    void KarAktywacja(bool aktywne) override;
    void KarDwuklik() override {}

private:
    void zaladuj();
    void czytajFiltry();
    void wypelnij();

    RozrachunkiFiltry m_filtry;
    // What the temporary table holds: the filters of its fill and the
    // database it was filled in.
    std::optional<RozrachunkiFiltry> m_wczytane;
    const platform::db::Database *m_bazaWczytana = nullptr;
};

// "Rozrachunki" of the main window: the open window brought to the front,
// or a new one, maximised.
karKAROZ *RozrachunkiOtworz();

// Sets the settlement of a new document in an editor from the settled
// row: the kind, then the register, then the number, each as the user's
// choice, so that each fills the next. True when the editor took the
// number; otherwise the number stays empty.
bool RozliczenieUstaw(platform::controls::WolCombo *zRodzaj, platform::controls::WolCombo *zRejestr,
                      platform::controls::WolCombo *zNumer, const RozliczanyWiersz &w);
// "Dokument … nie może zostać rozliczony …": the settled document the new
// document could not take.
QString KomunikatNieRozliczony(const RozliczanyWiersz &w);
// Why no transfer is made for a row that is not paid out (a credit).
QString KomunikatBezPrzelewu(const RozliczanyWiersz &w);

// After the save of a document a hand-over prepared (kind, register, number
// of the settled row; register 0 when none): the settlements window, when
// open, rebuilds on that row and comes to the front with the keys in its
// grid; without a hand-over it only rebuilds. A print dialog the save
// opened stays the active window: the settlements window comes to the
// front when it has closed. Gives the settlements window when it is
// brought to the front now (the saving editor hands the keys back to it
// as it closes), else null (the editor hands them to its own list).
QWidget *RozrachunkiPoZapisie(const QString &rodzaj, qint32 rejestr, const QString &numer);

} // namespace cash
