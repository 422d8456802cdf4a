#pragma once

// KarOkno: the base of every list window ("kar…", a maximised child of the
// main window) and every picker ("daj…", a window of its own over its
// caller). It owns the band strip on top, the data grid over a lazily read
// GridModel (grid column i shows field i of the list query), the sum row
// under the grid, the saved widths and sort order, marking, sorting by a
// header click, refreshing with the saved filter, keeping the position after
// an edit or delete, and the list-window members the main window and the
// list services call (windowmembers.h, filtrcel.h).
//
// What a concrete window supplies:
//   - constructor: KarOkno(name, caption, kind), then its quick-filter
//     controls and buttons put into bands of pasek() (one row for a list
//     window, two for a picker), then KarLoad() as its last step;
//   - ListaZapytanie(): its ListQuery (listquery.h): fields with captions,
//     formats, designed widths and hidden key columns; FROM, lookups, the
//     row identity; the standard order and standard column (or none: -1 and
//     empty) and the default order; its fixed conditions and the conditions
//     of its quick filters as they stand, with bound values. The base adds
//     the applied saved filter;
//   - RegSection(): its section of saved filters;
//   - RodzajMenu(): its kind for the grid context menu ("kardok", "pozycje",
//     "slownik", "daj", "dajdok") and NowyDostepny() for the menu's New;
//   - SumaKolumny(): one aggregate per column for the sum row ("count(*)",
//     "sum(kadok.Ma)", or empty for none); no aggregates: no sum row;
//   - OpisSzybkichFiltrow(): the description of its quick filters (FiltrOpis);
//   - SzybkieFiltryCzytaj(): reads its quick-filter controls into what
//     ListaZapytanie() and OpisSzybkichFiltrow() are built from; the base
//     calls it before the load's first query and at the start of every
//     KarRefresh (KarRefreshRow keeps the filters as they were applied);
//   - PorzadekPoResecie(), KolumnyZapisane(), RozmiarCzcionki() where it
//     differs from the defaults;
//   - cmdNowy_Click / cmdPopraw_Click / cmdUsun_Click (its editor; after a
//     save or delete the editor calls KarRefreshRow with the row identity,
//     or a list of documents numbered within a register passes the number
//     on to KarRefreshRowNumeru);
//   - a picker: cmdWpisz_Click(), which hands the current row to
//     Wywolujacy() through its Wpisz… member, then calls WyborPrzekazany();
//   - KarKlawisze(): its keyboard routing and register combo (KlawiszeListy),
//     declared once its controls exist;
//   - KarAktywacja() when activation must do more (its own commands); call
//     the base first.
// A quick-filter control changed by the user calls KarRefresh(true).
//
// The list reads the database of the window context (core/kontekst.h).
// Failures never leave the members: each reports through ErrorReport under
// the caption, ":" and its name ("Dokumenty kasowe:KarRefresh"); a read
// that fails while the grid paints is reported once per refresh and the
// cells stay empty. The sum row and the grid scroll sideways together (the
// sum row's scroll bar serves both while it shows).

#include "forms_common/filters/filtrcel.h"
#include "forms_common/query/filtry.h"
#include "forms_common/query/listquery.h"
#include "forms_common/windows/windowmembers.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractButton;
class QFrame;
class QKeyEvent;
class QLineEdit;
class QScrollBar;
class QTableView;
class QTableWidget;

namespace platform::db { class Database; }
namespace forms::grid { class GridModel; }

namespace forms_common {

class KarPasek;

class KarOkno : public QWidget,
                public FiltrCel,
                public WndGrid,
                public WndKarRefreshRow,
                public WndKarSumuj,
                public WndKarSaveParam,
                public WndRecordCommands,
                public WndBaseChange,
                public WndGridRefresh {
    Q_OBJECT
public:
    enum class Rodzaj {
        Kartoteka,   // list window: a child of the main window
        Wybor,       // picker: a window of its own, owned by its caller
    };

    // The keyboard of the band strip and the register combo a window
    // declares (KarKlawisze).
    struct KlawiszeListy {
        // Alt+Left puts the focus here; none: Alt+Left is left to the control.
        QWidget *pierwszyFiltr = nullptr;
        // Enter in one of these boxes clicks this button ("Wybierz").
        QAbstractButton *wybierz = nullptr;
        std::vector<QLineEdit *> polaWybierz = {};
        // The main window's register combo shown while the list window is
        // active ("cmbKasaRejestr"); empty: the combos stay as they are.
        QString rejestrCombo = {};
        // Escape in any control of the window clicks this button (the
        // window's cancel button, "Z&amknij"); none: Escape is left to the
        // control.
        QAbstractButton *zamknij = nullptr;
    };

    ~KarOkno() override;

    Rodzaj rodzaj() const { return m_rodzaj; }
    // The caption the window was designed with (the saved settings' key).
    const QString &Caption() const { return m_caption; }

    // ---- members called by name -------------------------------------------
    // WndGrid
    QTableView *grid() override;
    forms::grid::GridModel *DataSource() override;
    // FiltrCel / WndKarRefresh: rebuilds the query from the quick filters
    // and the kept saved filter (UseFilter false forgets it and restores the
    // caption), requeries, updates the sum row and, while active, shows the
    // filter's name in the status bar. Errors are reported, never thrown.
    // A date box of the band whose text is no date refuses the refresh with
    // "Nieprawidłowa data w polu „Od daty”: 32.01.2026." (DatyPoprawne):
    // the list and the filters stay as they were applied.
    QList<KolumnaFiltra> KolumnyFiltra() const override;
    void KarRefresh(bool useFilter, const QString &query = {}, const QString &queryHaving = {},
                    const QString &opisFiltr = {}, const QString &nazwaFiltr = {}) override;
    // WndKarRefreshRow: requeries and puts the current row on the row of
    // `key` (its identity, new place after an edit) or, when it left the
    // list, on the row that took its place; the row keeps its place in the
    // window when it can.
    void KarRefreshRow(const QString &mode, const QVariant &key) override;
    // WndKarSumuj: shows or hides the sum row (nothing without one).
    void KarSumuj(bool wskSuma) override;
    // WndKarSaveParam: "0" first restores the standard order; both store the
    // order, the band widths and the column widths with the option.
    void KarSaveParam(const QString &opcja) override;
    // WndRecordCommands: nothing unless the window has an editor.
    void cmdNowy_Click() override {}
    void cmdPopraw_Click() override {}
    void cmdUsun_Click() override {}
    // WndBaseChange: runs the load again under the hourglass.
    void BaseChange() override;
    // WndGridRefresh: the grid font size from RozmiarCzcionki().
    void GridRefresh() override;

    // ---- state ---------------------------------------------------------------
    const QString &SortOrder() const { return m_order; }
    const FiltrZastosowany &Filtr() const { return m_filtr; }
    // Quick filters' description followed by the saved filter's.
    QString FiltrOpis() const;
    bool SumaWidoczna() const;
    bool MaSume() const { return !SumaKolumny().empty(); }
    bool Aktywne() const { return m_aktywne; }
    // The current row (-1 for none) and its identity.
    int biezacyWiersz() const;
    qint64 biezacyId() const;
    void setBiezacyWiersz(int row);
    // Picker: the window that opened it (its hand-over target).
    QWidget *Wywolujacy() const { return m_wywolujacy; }
    void setWywolujacy(QWidget *caller) { m_wywolujacy = caller; }

    // The controls.
    KarPasek *pasek() const { return m_pasek; }
    QWidget *pboxSuma() const { return m_pboxSuma; }
    QTableWidget *gridSuma() const { return m_gridSuma; }

    // ---- shared routines of the widths ---------------------------------------
    // The primary screen's width in pixels (the widths' key).
    static int SzerokoscEkranu();

protected:
    KarOkno(const QString &name, const QString &caption, Rodzaj rodzaj, QWidget *parent = nullptr);

    // The window's load: designed columns, saved band and column widths,
    // the saved sort order (checked), the font, and a first refresh without
    // a filter. The subclass calls it at the end of its constructor.
    void KarLoad();

    // ---- plug-in points ------------------------------------------------------
    virtual forms::grid::ListQuery ListaZapytanie() const = 0;
    virtual std::vector<QString> SumaKolumny() const { return {}; }
    virtual QString RodzajMenu() const;
    virtual bool NowyDostepny() const { return false; }
    virtual QString OpisSzybkichFiltrow() const { return {}; }
    virtual void SzybkieFiltryCzytaj() {}
    // The order "0" of KarSaveParam restores (the query's initial order).
    virtual QString PorzadekPoResecie() const;
    // Whether the load restores saved column widths.
    virtual bool KolumnyZapisane() const { return true; }
    // The grid font-size setting (a number; 0 or none keeps the font).
    virtual QString RozmiarCzcionki() const;
    // Activated (true) or deactivated. A list window switches the main
    // window's list commands, shows its filter and its register combo; a
    // picker does nothing.
    virtual void KarAktywacja(bool aktywne);
    // A double click on a row: a picker hands the row over; a list window
    // opens it for correction when "PoprawDwuklik" is "1".
    virtual void KarDwuklik();
    // Picker: hand the current row to Wywolujacy().
    virtual void cmdWpisz_Click() {}

    // The window's keyboard, the same in every list window and picker: the
    // window sees the keys of its controls first (every control that takes
    // the focus when this is called, the grid included); Alt+Right anywhere
    // puts the focus in the grid, Alt+Left on the first filter; Enter in a
    // filter box clicks "Wybierz"; Escape clicks the cancel button when the
    // window names one. A picker also takes Ctrl+Enter for the
    // hand-over, Ctrl+Alt+Down for the grid and Esc to close. The subclass
    // calls it once, after its controls are built.
    void KarKlawisze(const KlawiszeListy &klawisze);
    // After the hand-over: the find dialog goes with the picker's choice.
    void WyborPrzekazany();

    // KarRefreshRow of a list of documents numbered within a register: a
    // `key` given as a document number (a QString) stands for the row of
    // `tabela` with that Numer in the register `rejestr` (column
    // `kolumnaRejestru`), none when it is not found; any other key is the
    // row identity. The rebuild shows as one change.
    void KarRefreshRowNumeru(const QString &mode, const QVariant &key, const QString &tabela,
                             const QString &kolumnaRejestru, qint32 rejestr);

    // Reports the failure being handled under caption + ":" + procedure.
    void KarBlad(const QString &procedure) const;

    // A button that acts on the current row ("&Popraw", "&Usuń"): enabled
    // when `prawo` (the user's right) allows it and the list shows a row;
    // the list keeps it so after every requery, so an empty list never
    // offers it.
    void PrzyciskWiersza(QAbstractButton *przycisk, bool prawo);
    // The list shows at least one row.
    bool MaWiersze() const;

    // The sum row (GridSumActivate, GridSumResize, GridSumHight, GridSumExecute).
    void GridSumActivate(bool show);
    void GridSumResize(int column);
    void GridSumHight();
    void GridSumExecute();

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildGrid();
    void attachModel();
    void buildSum();
    void applyDesignedColumns();
    void restoreBars();
    void restoreColumns();
    void saveWidths(const QString &opcja);
    void requery();
    void sortClick(int column, Qt::KeyboardModifiers modifiers);
    // The header's sort arrow on the order's first column.
    void sortArrowShow();
    void markAt(int y);
    void popupAt(int y);
    // The context-menu key and Shift+F10 in the grid: the menu over the
    // current row.
    void popupKlawisz();
    void connectMdi();
    void setAktywne(bool aktywne);
    // Another list window of the main window has the list commands.
    bool innaListaAktywna() const;
    void layoutSum();
    int rowSelectorWidth() const;
    // The column itself when shown, else the next shown one (or the one before).
    int visibleColumn(int column) const;
    // Alt+Right, Alt+Left and a picker's keys (KarKlawisze); true when taken.
    bool klawiszTrasy(const QKeyEvent *event);

    QString m_caption;
    Rodzaj m_rodzaj;
    QString m_order;
    FiltrZastosowany m_filtr;
    QPointer<QWidget> m_wywolujacy;
    bool m_aktywne = false;
    bool m_mdiConnected = false;
    bool m_errorShown = false;
    bool m_loaded = false;
    int m_sortAnchor = -1;
    Qt::KeyboardModifiers m_headerModifiers;
    QPointer<QWidget> m_pierwszyFiltr;
    QPointer<QAbstractButton> m_zamknij;
    QString m_rejestrCombo;
    bool m_klawisze = false;
    // The row buttons with the right each was given (PrzyciskWiersza).
    std::vector<std::pair<QPointer<QAbstractButton>, bool>> m_przyciskiWiersza;
    void przyciskiWierszaUstaw();

    KarPasek *m_pasek = nullptr;
    QTableView *m_grid = nullptr;
    forms::grid::GridModel *m_model = nullptr;
    QWidget *m_pboxSuma = nullptr;
    QTableWidget *m_gridSuma = nullptr;
    QScrollBar *m_scrSuma = nullptr;
    QFrame *m_lineSuma = nullptr;
};

} // namespace forms_common
