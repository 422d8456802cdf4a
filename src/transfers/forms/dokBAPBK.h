#pragma once

// dokBAPBK, "Przelew bankowy": the editor of one transfer order of the
// current transfer register. It opens on a new transfer (caption
// "Przelew [Nowy]": the register's payer, the proposed number, the
// register's start kind) or, through PoprawBAPBK, on a stored one
// ("Przelew [Poprawa]"). The kind decides which "Dane uzupełniające" tab
// shows and what the payee is: typed or taken from a contractor, a person,
// an earlier transfer or a source document for a standard transfer; typed
// or a contractor (the tax office) for a tax transfer; the social insurance
// institution with one of its accounts for a social-insurance transfer.
//
// The payer always comes from the register. With a sibling program that
// keeps documents present, the frame "Utwórz na podstawie dokumentu" fills
// the amount, payee and title from a chosen document, and a payee chosen
// from a contractor or person is fixed (its name locked) until Delete or
// Backspace in the name releases it.
//
// The rules live in src/transfers (przelew.h, zapisprzelewu.h, zrodlo.h);
// this window moves them between its controls and a Przelew draft.

#include "core/wersjawiersza.h"
#include "forms_common/editor/dokokno.h"
#include "forms_common/windows/windowmembers.h"
#include "transfers/przelew.h"
#include "transfers/zapisprzelewu.h"

#include <QList>
#include <QPair>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace platform::controls {
class WolCombo;
class WolDate;
class WolNumber;
class WolUpDown;
} // namespace platform::controls

namespace transfers {

inline const QString kTytulNowy = QStringLiteral("Przelew [Nowy]");
inline const QString kTytulPoprawa = QStringLiteral("Przelew [Poprawa]");
// A stored transfer the user may only look at.
inline const QString kTytulPodglad = QStringLiteral("Przelew [Podgląd]");

class dokBAPBK : public forms_common::DokRejestru,
                 public forms_common::WndWpiszSWKON,
                 public forms_common::WndWpiszSWBIO,
                 public forms_common::WndWpiszBAPBK {
    Q_OBJECT
public:
    explicit dokBAPBK(QWidget *parent = nullptr);

    // The loaded editor or a new one owned by `owner`, not shown yet.
    static dokBAPBK *Otworz(QWidget *owner);

    // ---- Members ------------------------------------------------------
    // Loads the stored transfer `rstDok` (a bapbk row) for correction.
    void PoprawBAPBK(platform::db::RecordSet &rstDok);
    void WpiszSWKON(platform::db::RecordSet &rst) override;
    void WpiszSWBIO(platform::db::RecordSet &rst) override;
    // Copies an earlier transfer as a new one; true when taken.
    bool WpiszBAPBK(platform::db::RecordSet &rstDok, const QString &opcja) override;

    // A new transfer of the current register (the record date kept).
    void NowyDokument();

    // The hand-over from the settlements window: a standard transfer that
    // pays document `zNumer` of register `zRejestr` of kind `zRodzaj`
    // ("SPR", "ZAK", "RUM"). Call it on the editor that karBAPBK's New has
    // just opened (karBAPBK::NowyPrzelewZDokumentu does both). It sets the
    // kind to standard, then the source kind, register and document, each
    // running its reaction as the user's choice would, so the amount still
    // due, the payee with address and account, and the title are filled.
    // False, with the document left empty and no amount, when the frame is
    // hidden (no program keeps such documents) or the document is not among
    // those offered (paid, deleted, a sales document that is not a
    // correction); the kind and register stay as far as they were taken.
    bool NowyZDokumentu(const QString &zRodzaj, const QVariant &zRejestr, const QString &zNumer);
    bool Zapisz() override;

    // The transfer as the controls hold it.
    Przelew draft() const;
    bool poprawa() const { return !m_numerPoprawiany.isEmpty(); }
    bool Poprawa() const override { return poprawa(); }
    QString NumerPoprawiany() const override { return m_numerPoprawiany; }
    bool odbiorcaStaly() const;
    qint32 odbiorcaIndkon() const { return m_indkon; }
    qint32 odbiorcaIndbio() const { return m_indbio; }

    // ---- Handlers -------------------------------------------------------
    void cmbRodzaj_Click();
    void cmbZUSKonto_Click();
    void cmbZRodzaj_Click();
    void cmbZRejestr_Click();
    void cmbZNumer_Click();
    void txtData_LostFocus();
    void cmdWpiszKon_Click();
    void cmdWczytaj_Click();

    // ---- Controls -------------------------------------------------------
    QLineEdit *txtNumer = nullptr;
    platform::controls::WolDate *txtData = nullptr;
    platform::controls::WolCombo *cmbRodzaj = nullptr;
    platform::controls::WolNumber *txtKwota = nullptr;
    platform::controls::WolDate *txtDataprz = nullptr;
    QTabWidget *SSTab1 = nullptr;
    QLineEdit *txtKonNazwa = nullptr;
    QLineEdit *txtKonAdres = nullptr;
    QLineEdit *txtKonRachLk = nullptr;
    QLineEdit *txtKonRachBank = nullptr;
    QLineEdit *txtKonRachunek = nullptr;
    platform::controls::WolCombo *cmbZUSKonto = nullptr;
    QToolButton *cmdWpiszKon = nullptr;
    QLineEdit *txtNazwa = nullptr;
    QLineEdit *txtAdres = nullptr;
    QLineEdit *txtRachLk = nullptr;
    QLineEdit *txtRachBank = nullptr;
    QLineEdit *txtRachunek = nullptr;
    QTabWidget *tabRodzaj = nullptr;
    QPlainTextEdit *txtTytul = nullptr;
    QLineEdit *txtNIP = nullptr;
    platform::controls::WolCombo *cmbPodTypId = nullptr;
    QLineEdit *txtPodRok = nullptr;
    platform::controls::WolCombo *cmbPodTyp = nullptr;
    QLineEdit *txtPodNum = nullptr;
    QComboBox *cmbPodForm = nullptr;
    QLineEdit *txtPodDecyzja = nullptr;
    QLineEdit *txtZUSNIP = nullptr;
    platform::controls::WolCombo *cmbZUSTypId = nullptr;
    QLineEdit *txtZUSIdent = nullptr;
    platform::controls::WolCombo *cmbZUSTypWp = nullptr;
    platform::controls::WolUpDown *txtZUSRok = nullptr;
    QComboBox *cmbZUSMiesiac = nullptr;
    QLineEdit *txtZUSNumDek = nullptr;
    QGroupBox *fraRozlicz = nullptr;
    platform::controls::WolCombo *cmbZRodzaj = nullptr;
    platform::controls::WolCombo *cmbZRejestr = nullptr;
    platform::controls::WolCombo *cmbZNumer = nullptr;
    QCheckBox *cbDrukuj = nullptr;
    QPushButton *cmdWczytaj = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdZamknij = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Closed or hidden: the list that opened the editor gets the focus back.
    void Ukryte() override;
    qint32 RejestrBiezacy() const override;
    QString TabelaRejestru() const override { return QStringLiteral("swrpb"); }
    QString TytulPodgladu() const override { return kTytulPodglad; }
    // A new transfer of the current register: the payer and the number
    // follow it; without input the register's start kind and source list
    // too, while the kind, the payee and the source document a user chose
    // stay.
    void UstawRejestr(bool zachowaj) override;
    // The stored transfer `numer` of the register; one gone meanwhile is
    // told and leaves a new transfer.
    void Wczytaj(const QString &numer) override;

private:
    // A stored transfer opened by a user who may only view it: captioned
    // "[Podgląd]", every field and the buttons that change or print it
    // locked (the tabs still turn). Off puts back what each had.
    void Podglad(bool wlacz);

    void zbuduj();
    // The parts of zbuduj, one frame or tab each, in the order it calls them.
    void zbudujGora(QVBoxLayout *glowny);
    void zbudujOdbiorca();
    void zbudujZleceniodawca();
    void zbudujTytul();
    void zbudujPodatek();
    void zbudujZus();
    void zbudujRozlicz(QVBoxLayout *glowny);
    void zbudujPrzyciski(QVBoxLayout *glowny);
    void UstawZleceniodawce();
    // The payer's account boxes from the own account of register `r`.
    void RachunekZleceniodawcyOdczytaj(platform::db::Database *baza, const RejestrPrzelewow &r);
    void UstawNumer();
    void UstawRodzajStartowy();
    void zrodloRodzajeUstaw();
    void WpiszPolaBAPBK(platform::db::RecordSet &rs);
    void odbiorcaUstaw(const Odbiorca &o);
    void odbiorcaWyczysc();
    void odbiorcaZablokuj(bool staly);
    void poWyborzeOdbiorcy();
    void rejestrDokumentowWczytaj();
    QString numerNastepny(const QDate &dzien);
    void blad(const QString &procedura);

    QString m_numerPoprawiany;      // NumerPoprawiany
    RejestrPrzelewow m_rejestrUstawienia;   // the settings of the register set up for (Rejestr()), for its save once another is current
    // Locked for the preview, each with whether it was locked before.
    QList<QPair<QPointer<QWidget>, bool>> m_podglad;
    core::WersjaWiersza m_wersja;   // the stored row as loaded
    qint32 m_indkon = 0;            // OdbiorcaIndkon
    qint32 m_indbio = 0;            // OdbiorcaIndbio
};

} // namespace transfers
