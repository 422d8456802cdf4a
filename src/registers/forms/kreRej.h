#pragma once

// The page machine shared by the register wizards (kreRejKasa, kreRejBank,
// kreRejPbk): a picture on the left, the title line, one page panel shown at
// a time and the buttons "< &Wstecz", "Dalej >" and "Anuluj". Three roads
// lead through the pages:
//
//   new:     Start, Nowy, Dokumenty, NumCiaglosc, NumSklad, [Poczatkowe,]
//            Sprawdz, ("Utwórz") end page
//   change:  Start, Modyfikuj, (Dalej) the register's parameter dialog
//   delete:  Start, Usun, SprawdzUsun, ("Usuń") end page
//
// Each wizard supplies its register kind, its "Dokumenty" and "Poczatkowe"
// controls, its own titles and texts, the columns of a new register and its
// follow-up after a creation or a deletion. Nothing is written before
// "Utwórz" or "Usuń".

#include "forms_common/formservices.h"
#include "registers/forms/dlgParRej.h"
#include "registers/kreatorrej.h"

#include <QDate>
#include <QDialog>
#include <QMap>
#include <QPair>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QStackedWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace core { class Rozmowa; }
namespace platform::controls { class WolList; }

namespace registers {

class kreRej : public QDialog {
    Q_OBJECT

public:
    kreRej(platform::db::Database &db, RodzajRejestru rodzaj, QWidget *parent = nullptr);

    RodzajRejestru rodzaj() const { return m_rodzaj; }
    // The page shown: "Start", "Nowy", "Modyfikuj", "Usun", "Dokumenty",
    // "NumCiaglosc", "NumSklad", "Poczatkowe", "Sprawdz", "SprawdzUsun"
    // (the end page keeps "Sprawdz" or "SprawdzUsun").
    QString Plansza;
    bool koniec() const { return m_koniec; }
    // The register chosen for changes when the wizard closed to hand it to
    // the parameter dialog; 0 otherwise.
    qint32 rejestrDoZmiany() const { return m_doZmiany; }

    // The day the sample numbers start from (today unless set).
    void setDzis(const QDate &dzis) { m_dzis = dzis; }

    void cmdDalej_Click();
    void cmdWstecz_Click();

    // Controls shared by the wizards.
    QLabel *imgRysunek = nullptr;
    QLabel *labTytul = nullptr;
    QPushButton *cmdWstecz = nullptr;
    QPushButton *cmdDalej = nullptr;
    QPushButton *cmdAnuluj = nullptr;
    QRadioButton *opNowy = nullptr;
    QRadioButton *opModyfikuj = nullptr;
    QRadioButton *opUsun = nullptr;
    QLineEdit *txtNazwa = nullptr;
    platform::controls::WolList *lstRejestry = nullptr;
    platform::controls::WolCombo *cmbRejestrMod = nullptr;
    platform::controls::WolCombo *cmbRejestrUsun = nullptr;
    QRadioButton *obNumMiesieczna = nullptr;
    QRadioButton *obNumRoczna = nullptr;
    QCheckBox *cbNumAuto = nullptr;
    QCheckBox *cbNumEdycja = nullptr;
    QLabel *labBrakKontroli = nullptr;
    platform::controls::WolCombo *cmbNumS1 = nullptr;
    platform::controls::WolCombo *cmbNumS2 = nullptr;
    platform::controls::WolCombo *cmbNumS3 = nullptr;
    QLineEdit *txtNumPo = nullptr;
    QLabel *labPrzykNum = nullptr;
    QPlainTextEdit *txtParam = nullptr;
    QPlainTextEdit *txtKoniec = nullptr;

    // The page panels by their names ("pboxStart", ...).
    QWidget *panel(const QString &name) const { return m_panele.value(name); }

    static const QString kTytulStart;

protected:
    // The register's name as it is stored (and so as every summary and
    // message repeats it): without control and format characters.
    QString nazwaRejestru() const;

    // ---- what each wizard supplies ----
    // Its "Dokumenty" and "Poczatkowe" controls (called once, from the
    // constructor of the wizard, through zbuduj()).
    virtual void DokumentyBuduj(QVBoxLayout *page) = 0;
    virtual void PoczatkoweBuduj(QVBoxLayout *page) { (void)page; }
    virtual bool maPoczatkowe() const { return true; }
    // Fills the lists of its controls (the load step).
    virtual void ListyWypelnij() = 0;
    virtual QString tytulNowy(bool zeStartu) const = 0;
    virtual QString tytulDokumenty(bool naprzod) const = 0;
    virtual QString tytulSprawdz() const = 0;
    virtual QString tytulSprawdzUsun() const = 0;
    virtual QString pytanieUsun() const = 0;
    // The label over the name box and the source of the list of registers.
    virtual QString etykietaNazwy() const = 0;
    virtual QString zrodloListy() const;
    // `sql` (a list of the wizard's registers) without those hidden from the
    // user.
    QString bezUkrytych(const QString &sql) const;
    // Whether the user may change "Numeruj automatycznie" and the editing
    // of numbers.
    virtual bool numeracjaEdytowalna() const { return true; }
    // The preset second and third number components.
    virtual QPair<QString, QString> skladnikiPoczatkowe() const;
    // Its test on leaving "Dokumenty"; false keeps the page.
    virtual bool DokumentyWaliduj() { return true; }
    // Where the focus goes when "Dokumenty" is shown.
    virtual QWidget *fokusDokumenty() const { return nullptr; }
    virtual QStringList PodsumowanieNowyLinie() const = 0;
    virtual core::Record KolumnyNowe() const = 0;
    // Follow-up after a creation (inside Utworz) and after a deletion.
    virtual void PoUtworzeniu(qint32 id);
    virtual void PoUsunieciu();

    // Builds the pages; each wizard's constructor calls it last.
    void zbuduj();

    // The template made of the components; the sample numbers.
    QString Szablon() const;
    void PrzykladNumeracji();
    // The line "Postać numeru: ..." of the summary.
    QString PostacNumeru() const;
    QString bool2tak(bool b) const;

    platform::db::Database &db() { return m_db; }
    core::Rozmowa &ask();

private:
    QWidget *nowyPanel(const QString &name);
    // The parts of zbuduj: one page each, the buttons, the first filling.
    void zbudujStart();
    void zbudujNowy(const TabeleRejestru &t);
    void zbudujWybor(const QString &name, const QString &naglowek, const QString &uwaga,
                     platform::controls::WolCombo *&combo, const QString &comboName);
    void zbudujDokumenty();
    void zbudujNumCiaglosc();
    void zbudujNumSklad();
    void zbudujSprawdz();
    void zbudujPrzyciski(QVBoxLayout *main);
    void zaladujStart();
    void pokaz(const QString &plansza);
    void tytul(const QString &text);
    bool waliduj();
    void PodsumowanieNowy();
    void PodsumowanieUsun(qint64 dokumenty, qint64 raporty);
    bool Utworz();
    bool Usun();
    void koniecPokaz(const QString &tekst);
    void RejestryWypelnij();

    platform::db::Database &m_db;
    RodzajRejestru m_rodzaj;
    QDate m_dzis;
    QMap<QString, QWidget *> m_panele;
    QStackedWidget *m_strony = nullptr;
    ZawartoscRejestru m_zawartosc;
    qint32 m_doZmiany = 0;
    bool m_koniec = false;
};

} // namespace registers
