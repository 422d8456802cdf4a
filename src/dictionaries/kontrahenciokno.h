#pragma once

// What the contractor list (karSWKON) and the contractor picker (dajSWKON)
// share on top of the list-window base: the quick-filter bands (group,
// symbol, name or identification number, town, street) with "Wybierz",
// "&Nowy", "&Popraw" and "Z&amknij", the list query with the quick filters
// of the last rebuild, the contractor editor they open and follow, the
// keys of the band, and the reload on another database. Each window adds
// its fourth button ("&Usuń" or "&Wpisz") and its own members.

#include "dictionaries/dokSWKON.h"
#include "dictionaries/kontrahencilista.h"
#include "forms_common/list/karokno.h"

#include <QPointer>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QItemSelectionModel;

namespace platform::controls { class WolCombo; }

namespace dictionaries {

class KontrahenciOkno : public forms_common::KarOkno {
    Q_OBJECT
public:
    // How a window lays out its bands.
    struct Uklad {
        const char *etykiety[5];      // group, symbol, name, town, street
        int pasma[6];                 // band widths in twips, the buttons' band last
        int minima[6];                // minimum widths in twips (0: the band's own)
        const char *czwartyNazwa;     // the fourth button: object name and caption
        const char *czwartyTekst;
    };

    QString RegSection() const override { return kSekcjaKontrahentow; }
    // Reads the quick filters as they stand, then rebuilds (see KarOkno).
    void KarRefresh(bool useFilter, const QString &query = {}, const QString &queryHaving = {},
                    const QString &opisFiltr = {}, const QString &nazwaFiltr = {}) override;
    // The saved contractor (or, after a deletion, the neighbouring row)
    // made current; the grid keeps its sideways scroll.
    void KarRefreshRow(const QString &mode, const QVariant &key) override;
    // New contractor and correcting the current one in the contractor
    // editor, which reports its saves back through KarRefreshRow.
    void cmdNowy_Click() override;
    void cmdPopraw_Click() override;
    // Another database: the load again, and the editor goes.
    void BaseChange() override;

    // The contractor editor this window opened or took over; nullptr when none.
    dokSWKON *Edytor() const { return m_edytor.data(); }
    // The key of the current row; 0 when the list has none.
    qint64 BiezacyKlucz() const;
    // The quick filters the list was last built with.
    const SzybkieFiltry &Filtry() const { return m_szybkie; }

    // ---- controls -------------------------------------------------------
    platform::controls::WolCombo *cmbGrupa = nullptr;
    QLineEdit *txtSymbol = nullptr;
    QLineEdit *txtNazwa = nullptr;
    QLineEdit *txtMiejscowosc = nullptr;
    QLineEdit *txtUlica = nullptr;
    QPushButton *cmdWybierz = nullptr;
    QPushButton *cmdNowy = nullptr;
    QPushButton *cmdPopraw = nullptr;
    QPushButton *cmdZamknij = nullptr;

protected:
    KontrahenciOkno(const QString &name, const QString &caption, Rodzaj rodzaj, WidokKontrahentow widok,
                    const Uklad &uklad, QWidget *parent = nullptr);

    // The loading steps: the group combo on the open database, the buttons
    // after the user's rights, then the base's load. The final window calls
    // it as the last step of its constructor.
    void Zaladuj();
    // The window the editor is shown over: the main window for the list,
    // the picker itself for the picker.
    virtual QWidget *WlascicielEdytora() = 0;
    // The editor is unloaded and forgotten (closing, another database);
    // false when it stays (its question answered "Anuluj").
    bool ZwolnijEdytor();

    QPushButton *czwartyPrzycisk() const { return m_czwarty; }

    forms::grid::ListQuery ListaZapytanie() const override;
    QString OpisSzybkichFiltrow() const override { return m_opisSzybkich; }
    QString PorzadekPoResecie() const override { return kPorzadekStandardowy; }
    QString RozmiarCzcionki() const override;
    bool NowyDostepny() const override;

    void closeEvent(QCloseEvent *event) override;

private:
    void sledzWiersz();
    void edytorNaWierszu();

    WidokKontrahentow m_widok;
    SzybkieFiltry m_szybkie;
    std::vector<forms::grid::Condition> m_warunki;
    QString m_opisSzybkich;
    QPointer<dokSWKON> m_edytor;
    QPointer<QItemSelectionModel> m_sledzony;
    QPushButton *m_czwarty = nullptr;
};

} // namespace dictionaries
