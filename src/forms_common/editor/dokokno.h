#pragma once

// DokOkno: the base of every editor ("dok…") and of the dialogs that edit
// stored data ("dlg…" of the administration). An editor shows one row (or
// one document) in its controls, gathers them into a draft, hands the draft
// to the save service of its subsystem and shows the outcome; loading is
// the way back (row -> draft -> controls). The base carries what every
// editor shares:
//   - its name in the window registry (objectName) and opening by name:
//     Otworz<T>() reuses the loaded editor of that name or makes one;
//   - the mode tag ("Nowy", "Popraw"; also the "tag" property);
//   - the window context (core/kontekst.h): db(), the read-only state
//     read on load, and rozmowa(), the one ask interface (messages over the
//     editor while the program's dialogs answer);
//   - the database the shown row was read from: a save into any other
//     database is refused (BazaZapisu), so nothing typed for one company
//     lands in another after a database switch;
//   - Save, Cancel, Esc and the close box: with unsaved changes, Cancel,
//     Esc and the close box ask "Dane zostały zmienione. Zapisać zmiany?",
//     titled with the editor's caption (Tak: save; a save that fails keeps
//     the window and everything typed; Nie: drop; Anuluj: stay); Ctrl+Enter
//     presses the save button. An Okno hidden by Save or Cancel holds
//     nothing to save: what it showed was stored or dropped for good, so
//     closing it (at the program's exit too) asks nothing;
//   - the calling list (KarParent) brought up to date after a save through
//     its KarRefreshRow;
//   - BaseChange: unsaved input is dropped (never written into the
//     database opened now) and the editor unloads.
//
// An editor holds one document, a new one or the stored one it corrects,
// from its opening to its save, cancel or close. Nothing done outside it (a
// register switch, a hand-over from the settlements window, New or Edit in
// a list, the program's end) changes which document that is, or drops
// anything in it that the user typed or the program filled in on the
// user's behalf (a hand-over, a chosen source document or contractor),
// without a question asked over the editor shown, under its caption. A
// correction stays in its own register: a register switch sets up only a
// new document again, and of a new one that holds input only what a new
// document takes from the register (its number, the register's own values).
// What the program fills in marks the fields changed as typing does. Kept
// after such a question (Nie to a replacement, Anuluj, a save that failed),
// the editor stays shown, in front, with the keys.
//
// What a concrete editor supplies:
//   - Q_OBJECT (Otworz and Zaladowany find it with qobject_cast);
//   - constructor: DokOkno(name, caption, kind, parent), its controls (the
//     row of "&Zapisz" and "Anuluj" from PasekZapisu where the form has no
//     buttons of its own), then DokLoad(save button, cancel button) as the
//     step after building (it joins the registry, reads the read-only state
//     and disables the save button for a user who may only view; in an Okno
//     Enter in a box presses no button; every field counts the user's edits
//     from here on), then its own first load;
//   - a register editor passes its register to DokLoad (tabela, id) so the
//     read-only state follows that register's rights;
//   - its load (KarOdczyt or the like): calls BazaOdczytuUstaw() first,
//     reads the row, fills the controls, keeps the row's version
//     (core::WersjaWiersza) for the draft, and ends with
//     FormDataChangedSet(this, false);
//     the fields that are one control, one draft member and one column are
//     best said once in a PolaSzkicu (polaszkicu.h), which serves the load
//     and the draft alike;
//   - Zapisz(): the save, called by the base through Zapisanie() once the
//     date boxes are checked (a button of the editor's own that saves, like
//     "Zastosuj", calls Zapisanie() too, never Zapisz() itself). Gets the
//     database from BazaZapisu(what), builds the draft (with the version
//     read on load), calls its save service with rozmowa(), shows the
//     outcome, and on success takes the new version and key, calls
//     KarParentOdswiez(mode, key) and clears the change flags. True when
//     stored; false after a refusal or a reported failure, with every
//     control as the user left it;
//   - Ukryte() for an editor of kind Okno that is reused after hiding
//     (clear the key box and the like);
//   - DaneZmienione() where changes are not the controls' change flags
//     alone; setPytanieZamkniecia(false) for a dialog that closes without
//     the question.
// The kind decides how Save and Cancel end: an Okno (non-modal, reused,
// one per name) hides, and is deleted when the close box or BaseChange
// closes it; a Dialog (modal, shown with exec()) ends with Accepted after a
// save and Rejected after a cancel; a Pozycja (the line editor of another
// editor, non-modal) hands each saved line to its parent editor and stays
// open for the next one, while Cancel, Esc and the close box ask the
// question and close it (it is deleted).

#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowregistry.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <vector>

// The controls editors are built of, declared for the editors' headers.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
namespace platform::controls {
class WolClick;
class WolCombo;
class WolDate;
class WolList;
class WolMultiText;
class WolNumber;
} // namespace platform::controls

namespace platform::db { class Database; }
namespace core { class Rozmowa; }

namespace forms_common {

inline const QString kTrybNowy = QStringLiteral("Nowy");
inline const QString kTrybPopraw = QStringLiteral("Popraw");
inline const QString kPytanieZmiany = QStringLiteral("Dane zostały zmienione. Zapisać zmiany?");
// A hand-over from the settlements window that found no new document to
// fill.
inline const QString kPrzekazanieBezEdytora = QStringLiteral(
    "Nie przygotowano nowego dokumentu: okno edycji zawiera inny dokument. Dokument nie został rozliczony. Zapisz "
    "lub zamknij otwarty dokument i spróbuj ponownie.");

class DokOkno : public QDialog, public WndBaseChange, public WndZamkniecie {
    Q_OBJECT
public:
    enum class Rodzaj {
        Okno,      // non-modal, reused, hidden by Save and Cancel
        Dialog,    // modal (exec), ended by Save and Cancel
        Pozycja,   // non-modal line editor of a parent editor: Save stays, Cancel closes
    };

    ~DokOkno() override;

    // ---- Opening by name ---------------------------------------------------
    // The loaded editor named `nazwa` when it is a T, else null.
    template <class T>
    static T *Zaladowany(const QString &nazwa)
    {
        return qobject_cast<T *>(FormFind(nazwa));
    }
    // The loaded editor named `nazwa`, or a new T(owner) that is deleted
    // when it closes. Not shown yet: the opener sets KarParent, the tag and
    // the row, then calls Pokaz().
    template <class T>
    static T *Otworz(const QString &nazwa, QWidget *owner)
    {
        T *w = Zaladowany<T>(nazwa);
        if (!w) {
            w = new T(owner);
            w->setAttribute(Qt::WA_DeleteOnClose);
        }
        return w;
    }
    // Shows the editor (restored when minimised), raised and active.
    void Pokaz();
    // The editor holds what the user works on: it is shown, or it was put
    // aside (minimised; an owned one hidden) when another list window
    // opened. False before it is first shown and once Save or Cancel ended
    // it. An opener that reuses the editor keeps what an open one holds.
    // Told by the editor's own state, never by the window state the window
    // manager reports for a window it does not show.
    bool Otwarty() const;
    // An opener about to put another document into this open editor (a
    // list's Edit, a hand-over) asks first while it holds unsaved input:
    // the editor comes to the front, shown again when it was put aside, so
    // the user sees what the question is about, and it stays there with the
    // keys when what was typed is kept (Nie or Anuluj as the question has
    // it, a save that failed). True when the editor may take the other
    // document.
    bool ZastapienieUzgodnij();
    // Kept by the user after a question about it: a shown editor comes to
    // the front, active, with the keys where they were in it.
    void Zatrzymany();

    // ---- State -----------------------------------------------------------------
    // The list window (or picker) that opened the editor.
    QPointer<QWidget> KarParent;
    QString tag() const { return m_tag; }
    void setTag(const QString &tag);
    Rodzaj rodzaj() const { return m_rodzaj; }
    // The database of the window context now (null when none is open).
    platform::db::Database *db() const;
    // The user may only view (read by DokLoad).
    bool tylkoOdczyt() const { return m_tylkoOdczyt; }
    // The path of the database the shown row was read from ("" before a
    // load and after BaseChange).
    QString bazaOdczytu() const { return m_bazaSciezka; }
    // The ask interface of the window context; while that is the program's
    // own, its boxes show over this editor.
    core::Rozmowa &rozmowa();

    // ---- Buttons and members --------------------------------------------------
    // Save: nothing for a user who may only view; else Zapisanie() and, when
    // it stored, the window ends (unless ZostanPoZapisie() was called since
    // the last Save).
    void cmdZapisz_Click();
    // The save the user asks for: a date box whose text is no date refuses
    // it ("Nieprawidłowa data w polu „Data”: 31.02.2026.", the box keeps the
    // text and the focus: see DatyPoprawne), so nothing is stored with the
    // box's old date or without one; otherwise Zapisz().
    bool Zapisanie();
    // Cancel and Esc: the unsaved-changes question, then the window ends.
    void cmdAnuluj_Click();
    // WndBaseChange: drops unsaved input, forgets the database, closes.
    void BaseChange() override;
    // The unsaved-changes question when there are changes (and the editor
    // asks it); true when the window may go on to close or hide. An editor
    // with more to ask (a sub-form's pending input) asks it first. An Okno
    // ended by Save or Cancel is never asked about; one shown or put aside
    // comes to the front first (shown again), so the user sees what the
    // question is about and the message of a save that fails finds the
    // fields to correct. Anuluj and a failed save leave it there with the
    // keys.
    virtual bool PytanieZamkniecia();
    // WndZamkniecie: the question now (PytanieZamkniecia, or for an editor
    // that closes without asking and holds input, PytanieZamknieciaZZewnatrz
    // over it shown); agreed, the window's closing asks nothing more until it
    // is called off.
    bool ZamkniecieUzgodnij() override;
    void ZamkniecieOdwolaj() override { m_uzgodnione = false; }
    // Its closing was agreed to (ZamkniecieUzgodnij) and not called off.
    bool ZamkniecieUzgodnione() const { return m_uzgodnione; }

    // The save and cancel buttons (PasekZapisu makes them; a dialog with
    // buttons of its own may set cmdZapisz and leave cmdAnuluj null).
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdAnuluj = nullptr;

    // ---- Plug-in points ---------------------------------------------------------
    // Saves what the window shows; see the header comment.
    virtual bool Zapisz() = 0;
    // True when the window holds input not yet saved; by default a control's
    // change flag (FormDataChanged), never for a user who may only view.
    virtual bool DaneZmienione() const;
    // The text of the unsaved-changes question (kPytanieZmiany by default).
    virtual QString PytanieZmian() const { return kPytanieZmiany; }
    // The question of ZastapienieUzgodnij, asked with the editor in front
    // when it holds unsaved input; true when there is nothing to ask. By
    // default the unsaved-changes question (PytanieZamkniecia, with what an
    // editor asks before it); a register editor asks the one of DokRejestru.
    virtual bool PytanieZastapienia() { return PytanieZamkniecia(); }
    // The question of an editor that closes without asking on its own
    // buttons (setPytanieZamkniecia(false)) before a closing from outside
    // it (the program's end, another database) drops its unsaved input;
    // true when it may go. Nothing is asked by default.
    virtual bool PytanieZamknieciaZZewnatrz() { return true; }

protected:
    DokOkno(const QString &nazwa, const QString &caption, Rodzaj rodzaj, QWidget *parent);

    // The row under the form: `lewy` (e.g. the "&Aktywny" box; may be null)
    // on the left, the buttons "&Zapisz" and "Anuluj" on the right, made as
    // cmdZapisz and cmdAnuluj.
    QHBoxLayout *PasekZapisu(QWidget *lewy);
    // The step after building the controls: joins the registry, reads the
    // read-only state (for the register `id` of `tabela`, or everything),
    // connects the buttons (either may be null), adds Ctrl+Enter for the
    // save button and disables it for a user who may only view. In an Okno
    // no button is a default one, so Enter in a box presses none. The
    // fields' change flags follow the user's edits from here on (and from
    // each showing, for a field added later), so the first thing typed
    // into a fresh editor counts. A tab's access letter shows its page
    // with the keys in its first field (ZakladkiZKlawiszami).
    void DokLoad(QPushButton *zapisz, QPushButton *anuluj, const QString &tabela = QString(), int id = 0);
    // Reads the read-only state again (a register editor moved to another
    // register); the save button follows.
    void TylkoOdczytUstaw(const QString &tabela = QString(), int id = 0);

    // The load keeps the database it reads from.
    void BazaOdczytuUstaw();
    // True when the context's database is the one the shown row was read
    // from.
    bool BazaOdczytuOtwarta() const;
    // The database to save into: the one the shown row was read from. When
    // the context holds another one (or none), shows "Otwarta jest inna
    // baza danych niż ta, z której odczytano <czego>. Dane nie zostały
    // zapisane." and gives null.
    platform::db::Database *BazaZapisu(const QString &czego);

    // Tells KarParent (when it has the member) that row `klucz` was saved in
    // mode `tryb`.
    void KarParentOdswiez(const QString &tryb, const QVariant &klucz);
    // The current Save keeps the window open (e.g. a new sub-row was added).
    void ZostanPoZapisie() { m_zostan = true; }
    // Off: Cancel, Esc and the close box drop changes without asking.
    void setPytanieZamkniecia(bool pytaj) { m_pytanie = pytaj; }
    // The unsaved-changes question (PytanieZamkniecia, with what an editor
    // asks before it) asked as `tekst` with Anuluj as the default answer,
    // also by an editor that closes without asking: Tak saves (a save that
    // fails keeps everything), Nie lets the input go, Anuluj keeps it and
    // writes nothing. True when the editor may let go of what it holds.
    bool PytanieZamknieciaJako(const QString &tekst);
    // True during the save that Tak to such a question (the replacement
    // question) started: the user has said to save, so the save service
    // asks no plainer question of its own over it.
    bool ZapisUzgodniony() const { return m_zapisUzgodniony; }
    // An Okno was hidden by Save or Cancel (clear it for its next use).
    virtual void Ukryte() {}

    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void zakoncz(bool zapisano);

    Rodzaj m_rodzaj;
    QString m_tag;
    bool m_tylkoOdczyt = true;
    bool m_pytanie = true;
    bool m_zostan = false;
    bool m_ukryte = false;   // an Okno hidden by Save or Cancel, until it is shown again
    bool m_pokazany = false;   // shown at least once
    bool m_uzgodnione = false;   // its closing agreed to beforehand (ZamkniecieUzgodnij)
    QString m_pytanieJako;   // the text PytanieZamknieciaJako asks, while it asks
    bool m_zapisUzgodniony = false;   // see ZapisUzgodniony
    QPointer<QPushButton> m_zapisz;
    platform::db::Database *m_baza = nullptr;
    QString m_bazaSciezka;
    std::unique_ptr<core::Rozmowa> m_rozmowa;   // the program's dialogs over this editor
};

// DokRejestru: the base of the editors of one register's documents (the
// cash document, the cash report, the bank statement, the transfer). It
// holds, once for them all, which register the document held belongs to
// and what steps from outside the editor may do with it:
//   - the register of the document held (Rejestr()): a new document's is
//     the register the editor was set up for, a correction's the one it was
//     read from; a save writes into that register and no other;
//   - a register switch (RejestrChange): a correction stays as it is, in its
//     own register; a new document becomes one of the register now current,
//     and one that holds input keeps it: only what a new document takes
//     from the register follows (UstawRejestr(true));
//   - a list's Popraw (Popraw): the list hands over the register it shows
//     and the document's number. The document held already comes forward
//     as the user left it; another one replaces unsaved input only after
//     the question asked over the editor shown (ZastapienieUzgodnij), and is
//     then read from the register handed over, the editor set up for it;
//   - a list's Nowy (Nowy): an open editor comes back holding its document,
//     new or corrected; a closed one opens on a new document of the current
//     register. Nowy says which: a hand-over (the settlements window's)
//     fills only an editor that Nowy gave as a new, untouched document of
//     the register it chose, checked again after the events it lets run
//     (NowyDoPrzekazania), and otherwise none, with kPrzekazanieBezEdytora;
//   - a new document whose register stopped being current before its save
//     is set up again for the current one and its save refused
//     (NowyWBiezacymRejestrze);
//   - one replacement question (PytanieZastapienia) before another document
//     takes the editor's place, naming the document and its register, with
//     Anuluj, which keeps what was typed and writes nothing, as the default;
//   - everything the editor hands on with the document (the printout and
//     with it the preview, the PDF and the daily report's printout) names
//     the document's register: the print values begin with it
//     (WartosciWydruku), and the printout reads the register's name,
//     currency and settings from there, never from the current register.
// What a concrete editor supplies: its kind's current register
// (RejestrBiezacy) and register table (TabelaRejestru), its mode (Poprawa,
// NumerPoprawiany), its set-up for the current register (UstawRejestr,
// which calls RejestrUstaw) and its read of a stored document (Wczytaj).
class DokRejestru : public DokOkno, public WndRejestrChange {
    Q_OBJECT
public:
    // The register of the document held.
    qint32 Rejestr() const { return m_rejestr; }
    // The editor holds a stored document being corrected.
    virtual bool Poprawa() const = 0;
    // The number of the stored document held ("" for a new one).
    virtual QString NumerPoprawiany() const = 0;

    // WndRejestrChange: the current register of the editor's kind changed.
    void RejestrChange() override;
    // A list's Popraw: document `numer` of register `rejestr` (the one the
    // list shows, the current one). False when the editor keeps what it
    // held (the user's answer) or the register is not the current one. A
    // document of a register the user may only view opens for viewing: the
    // save button disabled, the caption TytulPodgladu().
    bool Popraw(QWidget *lista, qint32 rejestr, const QString &numer);
    // A list's Nowy. True when the editor then holds a new, untouched
    // document of the current register (NowyDoPrzekazania); false when it
    // came back holding what it held.
    bool Nowy(QWidget *lista);
    // The editor holds, open, a new document of register `rejestr` into
    // which nothing was typed: a hand-over may fill it.
    bool NowyDoPrzekazania(qint32 rejestr) const;
    // A hand-over that found no document to fill: where the editor named
    // `nazwa` holds another one, it is left as it is and the user told
    // (kPrzekazanieBezEdytora).
    static void PrzekazanieOdmowione(const QString &nazwa, core::Rozmowa &rozmowa);
    // The replacement question: "Zapisać zmiany w dokumencie Nr <numer>
    // rejestru „<nazwa>”?" for a correction, "Zapisać nowy dokument
    // rejestru „<nazwa>”?" for a new document (Tak, Nie, Anuluj; Anuluj the
    // default), after what the editor asks before it.
    bool PytanieZastapienia() final;
    QString PytanieZastapieniaTekst() const;
    // The name of the document's register ("" when it cannot be read).
    QString NazwaRejestru() const;
    // The print values of the document held: its register (ParRap1), then
    // `dalsze` (ParRap2 …).
    std::vector<QVariant> WartosciWydruku(std::initializer_list<QVariant> dalsze) const;

protected:
    DokRejestru(const QString &nazwa, const QString &caption, Rodzaj rodzaj, QWidget *parent);

    // The current register of the editor's kind (0: none).
    virtual qint32 RejestrBiezacy() const = 0;
    // The table of the editor's kind of register ("swrka", "swrba",
    // "swrpb"; its key is "Ind" and the name's last three letters).
    virtual QString TabelaRejestru() const = 0;
    // Sets the window up for a new document of the current register and
    // calls RejestrUstaw. `zachowaj`: the editor holds input that stays;
    // only what a new document takes from the register changes.
    virtual void UstawRejestr(bool zachowaj) = 0;
    // Reads stored document `numer` of Rejestr() for correction (the window
    // is set up for that register); a document not found leaves a new one.
    virtual void Wczytaj(const QString &numer) = 0;
    // The register the window is set up for, kept by UstawRejestr; the
    // read-only state and the save button follow the user's right to it.
    void RejestrUstaw(qint32 id);
    // The caption of a stored document the user may only view
    // ("Przelew [Podgląd]"): a list's Popraw of such a document shows it.
    virtual QString TytulPodgladu() const = 0;
    // At a save: true while the document is a correction or its register is
    // still the current one; otherwise the editor is set up for the current
    // register (keeping what it holds), `komunikat` is shown and the save is
    // refused (false).
    bool NowyWBiezacymRejestrze(const QString &komunikat);

private:
    qint32 m_rejestr = 0;
};

} // namespace forms_common
