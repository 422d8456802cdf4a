#pragma once

// The frame shared by the register parameter dialogs (dlgParRejKasa,
// dlgParRejBank, dlgParRejPbk): the register name above three tabs
// ("Ogólne", "Numeracja", the start values), the numbering tab, the buttons
// "OK", "Anuluj" and "&Zastosuj", reading a register into the controls, the
// lock of the numbering while the register holds documents with its hidden
// unlock for administrators, and the save through ZapiszRejestr.
//
// Each dialog adds its own controls and columns by overriding the hooks.

#include "core/errorreport.h"
#include "forms_common/windows/windowmembers.h"
#include "registers/parrej.h"

#include <QDialog>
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

namespace core { class Rozmowa; }
namespace platform::db { class RecordSet; }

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
};
ParRejKontekst &ParRejKontekstGet();
void ParRejKontekstSet(ParRejKontekst *kontekst);   // null: the do-nothing one

// Entries of a fixed list as (value, display text).
using ListaStala = QList<QPair<QString, QString>>;
// Parses "LIST v;t|v;t" into entries.
ListaStala ListaParsuj(const QString &list);

// Small helpers over plain combo boxes whose entries carry values (the
// no-value entry carries an invalid QVariant).
void ComboWypelnij(QComboBox *combo, const QList<QPair<QVariant, QString>> &entries, const QString &nullText = {});
void ComboWypelnijSql(QComboBox *combo, platform::db::Database &db, const QString &sql, const QString &nullText = {});
// Fills the combo from a fixed "LIST v;t|v;t" list.
void ComboWypelnijListe(QComboBox *combo, const QString &list, const QString &nullText = {});

// Runs one step of reading a register; a step that fails is skipped.
template <typename F>
void OdczytKrok(F &&f)
{
    try {
        f();
    } catch (...) {
        core::ErrorLog(QStringLiteral("OdczytKrok"));
    }
}
QVariant ComboWartosc(const QComboBox *combo);
// Chooses the entry of `value`; none found (or Null): the no-value entry
// when the combo has one, else no entry.
void ComboUstaw(QComboBox *combo, const QVariant &value);

class dlgParRej : public QDialog,
                  public forms_common::WndRejestrChange,
                  public forms_common::WndBaseChange,
                  public forms_common::WndNumRejestr {
    Q_OBJECT

public:
    dlgParRej(platform::db::Database &db, RodzajRejestru rodzaj, QWidget *parent = nullptr);

    RodzajRejestru rodzaj() const { return m_rodzaj; }
    // The register shown (set before RejestrChange).
    qint32 NumRejestr = 0;
    void setNumRejestr(qint32 id) override { NumRejestr = id; }
    // Puts the current register's name into the name box and reads the
    // register NumRejestr (asking first when the shown one has unsaved changes).
    void RejestrChange() override;
    // Another database is open: the lists are filled again and the register
    // read again.
    void BaseChange() override;
    // Saves; true on success.
    bool Zapisz();

    // Controls of the frame.
    QLabel *lblNazdzial = nullptr;
    QLineEdit *txtNazdzial = nullptr;
    QTabWidget *tabRej = nullptr;
    QWidget *tabOgolne = nullptr;
    QWidget *tabNumeracja = nullptr;
    QWidget *tabStart = nullptr;
    QGroupBox *frmPostac = nullptr;
    QComboBox *cmbNumS1 = nullptr;
    QComboBox *cmbNumS2 = nullptr;
    QComboBox *cmbNumS3 = nullptr;
    QLineEdit *txtNumPo = nullptr;
    QGroupBox *frmCiaglosc = nullptr;
    QRadioButton *obNumMiesieczna = nullptr;
    QRadioButton *obNumRoczna = nullptr;
    QCheckBox *cbNumAuto = nullptr;
    QCheckBox *cbNumEdycja = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdZamknij = nullptr;
    QPushButton *cmdZastosuj = nullptr;

    // Whether there are edits not saved since the last reading or save.
    bool zmieniony() const { return m_zmiany; }
    // Whether the register is read-only for the user (everything disabled).
    bool tylkoOdczyt() const { return m_tylkoOdczyt; }

protected:
    // Fills the lists of the dialog's own controls (the load step).
    virtual void ListyWypelnij() = 0;
    // Shows the register row in the dialog's controls (the row exists).
    virtual void WierszPokaz(const platform::db::RecordSet &rs) = 0;
    // The dialog's own values read after the row and after the lock.
    virtual void DalszeOdczytaj() {}
    virtual void KoncoweOdczytaj() {}
    // The row's columns and the dialog's own save values.
    virtual void ZapisPrzygotuj(ZapisRejestru &zapis) = 0;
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
    void SzablonPokaz(const QString &szablon);

    platform::db::Database &db() { return m_db; }
    core::Rozmowa &ask();
    bool czytanie() const { return m_czytanie > 0; }

    // Layout helpers for the dialogs' tabs.
    QVBoxLayout *tabLayout(QWidget *tab);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The numbering tab's layout, for notes a dialog adds under its boxes.
    QVBoxLayout *numLayout = nullptr;

public slots:
    void reject() override;

private:
    void zaladuj();
    void ParametryOdczyt();
    void Blokada(bool odblokuj);
    void Odblokuj();
    // Asks whether to save unsaved edits: true when the caller may go on
    // (saved or dropped), false to stay.
    bool zapiszPrzedZmiana(const QString &pytanie);
    void numeracjaBuduj();

    platform::db::Database &m_db;
    RodzajRejestru m_rodzaj;
    qint32 m_pokazany = 0;     // the id the controls show
    bool m_pokazanyIstnieje = false;
    bool m_zmiany = false;
    bool m_tylkoOdczyt = false;
    int m_czytanie = 0;
    bool m_zapisywanie = false;
    bool m_odczytPonowny = false;
    QVariant m_rachunekPrzyjety;   // own account whose doubtful number was kept
};

} // namespace registers
