#pragma once

// The frame every dictionary window (`slo…`) is built on: the table's rows
// in a list on the left, the chosen row's properties on the right, and the
// buttons "&Nowy", "&Usuń", "&Zapisz", "Anuluj" and "Z&amknij" below.
//
// States: the mode ("Właściwości" while the list's row, or none, is shown;
// "Nowy wpis" while a new row is typed) and the pending-changes flag, which
// is the enabled state of "&Zapisz". A user who may only view never gets
// "&Nowy", "&Usuń" or a pending change.
//
// A dictionary subclass builds its property fields, says which of them are
// key boxes and which are edited, and moves a row between its fields and
// the record; the base reads, writes and deletes rows by key, asks before a
// delete and on leaving or closing with pending changes, refuses to delete a
// row that other data still use, and refreshes every combo bound to the
// dictionary after each save and delete.

#include "dictionaries/slownikusluga.h"
#include "forms_common/windows/windowmembers.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::db { class RecordSet; }
namespace platform::controls { class WolList; }

namespace dictionaries {

inline const QString kTrybWlasciwosci = QStringLiteral("Właściwości");
inline const QString kTrybNowy = QStringLiteral("Nowy wpis");

class SlownikOkno : public QDialog, public forms_common::WndBaseChange, public forms_common::WndZamkniecie {
    Q_OBJECT
public:
    // `nazwa`: the window's name ("sloSWGKO"); `slownik`: the dictionary
    // name for the record check and the combo refresh ("SWGKO"); `tytul`:
    // the caption. With `ramka` false the subclass puts its own property
    // area where the frame would stand, and the mode is not shown.
    SlownikOkno(const QString &nazwa, const QString &slownik, const QString &tytul, SlownikTabela tabela,
                QWidget *parent, bool ramka = true);

    // Another database was opened: load again from it; pending changes are
    // dropped without a question.
    void BaseChange() override;
    // The question closing with pending changes asks, now; agreed, the
    // window's closing asks nothing more until it is called off.
    bool ZamkniecieUzgodnij() override;
    void ZamkniecieOdwolaj() override { m_uzgodnione = false; }

    const QString &tryb() const { return m_tryb; }
    // Closed and waiting for its release: no longer a loaded window.
    bool zamkniete() const { return m_zamkniete; }
    const QString &slownik() const { return m_slownik; }
    // True when the user may only look: the window's context says so, or the
    // dictionary is closed to the user's level.
    bool tylkoOdczyt() const;
    // The key of the row shown in the property fields (empty when none).
    const QVariantList &kluczPokazany() const { return m_kluczPokazany; }

    platform::controls::WolList *lista() const { return m_lista; }
    QGroupBox *fraWlas = nullptr;
    QPushButton *cmdNowy = nullptr;
    QPushButton *cmdUsun = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdAnuluj = nullptr;
    QPushButton *cmdZamknij = nullptr;

    // The window's procedures, public so the opener and tests can run them.
    void Odczyt();
    bool Zapisz();
    void Usun();
    void cmdNowy_Click();
    void cmdAnuluj_Click();

protected:
    // Runs the load steps: the subclass's preparation, the list, Odczyt.
    // Subclass constructors call it once their fields stand.
    void zaladuj();

    // ---- What a dictionary adds -----------------------------------------
    // The list's SQL: two columns, the key and the shown text.
    virtual QString zrodloListy() const = 0;
    // Fills the property fields from the row.
    virtual void pokazWiersz(const platform::db::RecordSet &rs) = 0;
    // The non-key fields to write, in column order, through TextToRst.
    virtual core::Record rekord() const = 0;
    // The row key for a list key; empty when it names no row.
    virtual QVariantList kluczZListy(const QVariant &kluczListy) const;
    // The list key of a row key (selects a row after its save).
    virtual QVariant kluczListyDla(const QVariantList &klucz) const;
    // The key typed for a new entry (dictionaries with a typed key). Throws
    // core::ProgramError when the text cannot be a key.
    virtual QVariantList kluczNowegoWpisu() const;
    // Runs before the list loads (fixed combo entries, the list's source).
    virtual void przedZaladowaniem() {}
    // Runs at the end of "&Nowy" (proposals).
    virtual void poNowymWpisie() {}
    // Asked before the record check of a save; false stops the save (the
    // subclass told the user why and put the focus where to mend it).
    virtual bool zapisPotwierdzony() { return true; }
    // The shown row as the delete question names it.
    virtual QString opisWiersza() const;

    // ---- Building the window ---------------------------------------------
    // The parent of property fields: the frame, or the subclass's own area.
    QWidget *obszar() const;
    // A label and a text box placed in twips inside the property area; the
    // label stands right above the box.
    QLineEdit *poleTekstowe(const QString &nazwa, const QString &etykieta, int left, int top, int width,
                            int maxLength, QWidget *parent = nullptr);
    QLabel *etykieta(const QString &nazwa, const QString &tekst, int left, int top, int width,
                     QWidget *parent = nullptr);
    // The key box of a counter key, locked, with the note beside it.
    QLineEdit *poleLicznika(const QString &nazwa, const QString &etykieta, QWidget *parent = nullptr);
    // Marks a control as a property field (enabled with the row and in a new
    // entry) or as a key box (enabled only in a new entry of a typed key),
    // and makes its change a pending change.
    void dodajPole(QWidget *pole);
    void dodajPoleKlucza(QWidget *pole);
    void sledz(QWidget *pole);
    void ustawPierwszePole(QWidget *pole) { m_pierwsze = pole; }

    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

    platform::db::Database *baza() const;
    SlownikTabela m_tabela;

private:
    void ustawTryb(const QString &tryb);
    void wyczysc();
    void zmiana();
    void wyborWiersza();
    void odswiezListe();
    QString raport(const char *procedura) const;

    QString m_slownik;
    QString m_tryb;
    QVariantList m_kluczPokazany;
    platform::controls::WolList *m_lista = nullptr;
    QWidget *m_obszar = nullptr;
    QList<QWidget *> m_pola;
    QList<QWidget *> m_polaKlucza;
    QList<QWidget *> m_kolejnosc;   // key boxes and fields in the order they were added
    bool m_zaladowane = false;
    QWidget *m_pierwsze = nullptr;
    bool m_zamkniete = false;
    bool m_uzgodnione = false;   // its closing agreed to beforehand (ZamkniecieUzgodnij)
    int m_pozycjonowanie = 0;   // the program moves the list: no selection event
};

// Twips of the window's geometry in pixels.
constexpr int Tw(int twips) { return twips / 15; }

} // namespace dictionaries
