#pragma once

// Long work that runs on the user-interface thread (an export, a print, a
// report's preview, a backup, a compaction, a repair, the integrity check,
// the contractor import): the work calls krok() now and then; each
// step shows the progress in the main window's progress bar and its text in
// the status bar, and lets the screen catch up. Meanwhile the user's input
// reaches no window: a click or a key given during the work is dropped, so
// nothing queued runs a second time afterwards. Where stopping loses
// nothing, the status bar shows "Przerwij" (Esc does the same) and krok()
// answers false once it was pressed; the work then ends without its result.
// Work that cannot stop halfway (a repair, the structure update's wait)
// says so in its status text, and Esc does nothing to it.
// The end's text stays in the status bar ("Eksport zakończony…").
//
// The hold on input is this object's: it begins with it and ends with it
// (or with koniec(), whichever comes first), however the work ends (done, stopped, failed, an exception passing
// through), and lets through only Esc and a click on "Przerwij", which
// works under whatever window was modal when the work began.
//
//     DlugaPraca praca(QStringLiteral("Eksport raportu"), true);
//     for (...) if (!praca.krok(i, n, tekst)) return przerwano();
//     praca.koniec(QStringLiteral("Eksport zakończony."));

#include "core/krokpracy.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QPushButton;
class QWidget;

namespace forms_common {

class DlugaPraca : public QObject {
public:
    // `przerwij`: the user may stop the work.
    DlugaPraca(const QString &opis, bool przerwij);
    ~DlugaPraca() override;
    DlugaPraca(const DlugaPraca &) = delete;
    DlugaPraca &operator=(const DlugaPraca &) = delete;

    // One step: `zrobione` of `wszystkie` (0: the whole is not known) with
    // the status text. False once the user asked to stop.
    bool krok(qint64 zrobione, qint64 wszystkie, const QString &tekst);
    bool przerwana() const { return m_przerwana; }
    // Asks the work to stop (the button, Esc; tests).
    void przerwij();
    // The work has ended: its hold on input, its progress and "Przerwij" go
    // at once (a message that says how it went comes after them), and the
    // status text says how ("" clears it).
    void koniec(const QString &tekst);

    // The window the work runs in, when it has one of its own (a dialog
    // that imports): a click on one of `wyjscia` (its "Anuluj") or on its
    // close box stops the work as "Przerwij" does, and wyjscie() then says
    // that the user wants the window gone once the work has ended; a click
    // on one of `przerwania` (its own "Przerwij") only stops it.
    void oknoPracy(QWidget *okno, const QList<QWidget *> &wyjscia, const QList<QWidget *> &przerwania = {});
    bool wyjscie() const { return m_wyjscie; }

    const QString &opis() const { return m_opis; }
    // The work running now (the innermost), nullptr when none.
    static DlugaPraca *Biezaca();
    // The "Przerwij" button of the status bar while work that may stop runs.
    QPushButton *przycisk() const;

    // Tests: runs at every step, after the screen caught up: a test gives
    // its input there (a click, Esc) as a user would during the work.
    static std::function<void(DlugaPraca &)> &KrokTestowy();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The press or release is the stop button's (its window's or its own).
    bool naPrzycisku(QObject *watched) const;
    // The status text of a step.
    void pokaz(const QString &tekst);
    // Lets the screen catch up (the window system's events are delivered).
    void doganiaj();
    // Ends the hold (koniec() or the end of the object's life).
    void zwolnij();
    // A press on one of the work window's stop controls, met as its
    // window's (at the press's place) or as the control's, stops the work;
    // on a way out, it notes that too.
    void przerywa(QObject *watched, QEvent *event);

    QString m_opis;
    bool m_mozna = false;
    bool m_przerwana = false;
    bool m_koniec = false;
    bool m_zwolniona = false;
    bool m_doganiaj = false;   // the screen is catching up now
    qint64 m_upuszczone = 0;   // input dropped so far
    DlugaPraca *m_poprzednia = nullptr;
    QPointer<QPushButton> m_przycisk;
    QPointer<QWidget> m_modalny;   // the modal window when the work began
    QPointer<QWidget> m_okno;      // the work's own window, if any
    QList<QPointer<QWidget>> m_wyjscia;
    QList<QPointer<QWidget>> m_przerwania;
    bool m_wyjscie = false;
};

// Work done by a rule routine that takes a core::KrokPracy and cannot stop
// halfway (one transaction): the hold begins at the routine's first step,
// so its questions are answered as usual, and lasts as long as this object.
// Each step's status text is the work's description and its stage.
//
//     PracaKrokami praca(QStringLiteral("Usuwanie rejestru"));
//     Usun(db, ..., praca.krok());
class PracaKrokami {
public:
    explicit PracaKrokami(const QString &opis) : m_opis(opis) {}
    core::KrokPracy krok();

private:
    QString m_opis;
    std::optional<DlugaPraca> m_praca;
};

} // namespace forms_common
