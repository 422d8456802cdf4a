#pragma once

// The frame shared by the register parameter dialogs (dlgParRejKasa,
// dlgParRejBank, dlgParRejPbk): the register name above three tabs
// ("Ogólne", "Numeracja", the start values), the numbering tab, the buttons
// "OK", "Anuluj" and "&Zastosuj", the lock of the numbering while the
// register holds documents with its hidden unlock for administrators.
//
// An editor on DokOkno (forms_common/editor/dokokno.h) of kind Dialog: the
// main window shows it modeless (one per kind, reused) and the register
// wizards modal. Loading is row -> draft -> controls: RejestrOdczyt
// (registers/parrej.h) reads the register into a RejestrDraft and the
// dialog shows it; the save gathers the controls into a draft and hands it
// to ZapiszRejestr. "OK" saves and closes, "&Zastosuj" saves and stays;
// "Anuluj", Esc and the close box ask about unsaved changes (the base's
// question, in the dialog's words). A register the user may only view is
// shown with every control disabled.
//
// Each dialog adds its own controls and columns by overriding the hooks.

#include "core/errorreport.h"
#include "forms_common/editor/dokokno.h"
#include "forms_common/windows/windowmembers.h"
#include "platform/controls/wolcombo.h"
#include "registers/parrej.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace platform::db { class Database; }

namespace registers {

// What the register dialogs need of the program around them: the current
// register of each kind, the register broadcast and the refresh of the
// register lists. The main window installs its own; without one there is no
// current register and nothing is told.
class ParRejKontekst {
public:
    virtual ~ParRejKontekst() = default;
    virtual qint32 biezacyId(RodzajRejestru) { return 0; }
    virtual QString biezacaNazwa(RodzajRejestru) { return {}; }
    // The register of this kind was saved while it is the current one: the
    // program context reads it again and its windows are told.
    virtual void rejestrZmieniony(RodzajRejestru) {}
    // The current register of this kind is read again from the main
    // window's combo (after a register was deleted); its windows are not told.
    virtual void rejestrOdczytaj(RodzajRejestru) {}
    // Every list bound to the register table is filled again (the main
    // window's register combo without taking it for a register switch).
    virtual void listyOdswiez(const QString &tabela) { (void)tabela; }
    // The register `id` of this kind is chosen in the main window's combo as
    // the user would choose it (its windows are told); when no month is
    // chosen, the current month's period (else the newest) is chosen too.
    // False when the combo does not offer it.
    virtual bool rejestrWybierz(RodzajRejestru, qint32 id) { (void)id; return false; }
};
ParRejKontekst &ParRejKontekstGet();
void ParRejKontekstSet(ParRejKontekst *kontekst);   // null: the do-nothing one

// The value of a combo's chosen entry (invalid when none is chosen).
QVariant ComboWartosc(const QComboBox *combo);
// Chooses the entry of `value`; none found (or Null): the no-value entry
// when the combo has one, else no entry.
void ComboUstaw(QComboBox *combo, const QVariant &value);

class dlgParRej : public forms_common::DokOkno,
                  public forms_common::WndRejestrChange,
                  public forms_common::WndNumRejestr {
    Q_OBJECT

public:
    dlgParRej(RodzajRejestru rodzaj, QWidget *parent = nullptr);

    RodzajRejestru rodzajRejestru() const { return m_rodzaj; }
    // The register shown (set before RejestrChange).
    qint32 NumRejestr = 0;
    void setNumRejestr(qint32 id) override { NumRejestr = id; }
    // Puts the current register's name into the name box and reads the
    // register NumRejestr (asking first when the shown one has unsaved changes).
    void RejestrChange() override;
    // Another database is open: the lists are filled again and the register
    // read again (the main window asked about unsaved changes before).
    void BaseChange() override;
    // DokOkno: saves; true on success.
    bool Zapisz() override;
    // DokOkno: changes count only while a register is shown.
    bool DaneZmienione() const override;
    QString PytanieZmian() const override;
    // "Anuluj" (the base's question first).
    using DokOkno::reject;

    // Controls of the frame (cmdZapisz, "OK", is the base's).
    QLabel *lblNazdzial = nullptr;
    QLineEdit *txtNazdzial = nullptr;
    QTabWidget *tabRej = nullptr;
    QWidget *tabOgolne = nullptr;
    QWidget *tabNumeracja = nullptr;
    QWidget *tabStart = nullptr;
    QGroupBox *frmPostac = nullptr;
    platform::controls::WolCombo *cmbNumS1 = nullptr;
    platform::controls::WolCombo *cmbNumS2 = nullptr;
    platform::controls::WolCombo *cmbNumS3 = nullptr;
    QLineEdit *txtNumPo = nullptr;
    QGroupBox *frmCiaglosc = nullptr;
    QRadioButton *obNumMiesieczna = nullptr;
    QRadioButton *obNumRoczna = nullptr;
    QCheckBox *cbNumAuto = nullptr;
    QCheckBox *cbNumEdycja = nullptr;
    QPushButton *cmdZamknij = nullptr;
    QPushButton *cmdZastosuj = nullptr;

    // Whether there are edits not saved since the last reading or save.
    bool zmieniony() const { return DaneZmienione(); }

protected:
    // Fills the lists of the dialog's own controls that are not filled
    // from their sources (the load step).
    virtual void ListyWypelnij() {}
    // Shows the register's own members of the draft (the frame shows the
    // name and the numbering).
    virtual void Pokaz(const RejestrDraft &d) = 0;
    // The dialog's own values read after the register and after the lock.
    virtual void KoncoweOdczytaj() {}
    // Gathers the dialog's own members into the draft and its save values.
    virtual void Szkic(ZapisRejestru &zapis) const = 0;
    // The register field locked with the numbering (kind or own account) and
    // whether the unlock also frees it.
    virtual QWidget *polePowiazane() const = 0;
    virtual bool odblokowaniePowiazane() const { return true; }
    // The controls read-only users cannot change (besides the frame's).
    virtual QList<QWidget *> kontrolkiWlasne() const = 0;

    // A change in a control: marks the dialog changed and, when `zastosuj`,
    // enables "&Zastosuj". Ignored while reading.
    void zmiana(bool zastosuj);
    // Connects a control's change signals to zmiana.
    void sledz(QWidget *control, bool zastosuj);

    // The numbering components shown / to save.
    TemplateParts SzablonCzesci() const;
    void SzablonPokaz(const TemplateParts &parts);

    bool czytanie() const { return m_czytanie > 0; }

    // Layout helpers for the dialogs' tabs.
    QVBoxLayout *tabLayout(QWidget *tab);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The numbering tab's layout, for notes a dialog adds under its boxes.
    QVBoxLayout *numLayout = nullptr;

private:
    void zaladuj();
    void ParametryOdczyt();
    void Blokada(bool odblokuj);
    void Odblokuj();
    // Asks whether to save unsaved edits: true when the caller may go on
    // (saved or dropped), false to stay.
    bool zapiszPrzedZmiana(const QString &pytanie);
    void numeracjaBuduj();

    RodzajRejestru m_rodzaj;
    qint32 m_pokazany = 0;     // the id the controls show
    bool m_pokazanyIstnieje = false;
    int m_czytanie = 0;
    bool m_zapisywanie = false;
    bool m_odczytPonowny = false;
    QVariant m_rachunekPrzyjety;   // own account whose doubtful number was kept
};

} // namespace registers
