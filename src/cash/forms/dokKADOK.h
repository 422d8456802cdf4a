#pragma once

// dokKADOK, "Dokument kasowy": one cash document of the current cash
// register, a receipt (KP) or a payout (KW), new or corrected, with the
// cash before and after it, the change to give back and, when the
// database serves programs that keep settleable documents, the frame
// "Rozlicz dokument" with the document it settles. The save is
// cash::ZapiszDokument; the start values, hints and the settlement lists
// come from cash/edytorkasy.h and cash/rozliczenie.h.
//
// One editor at a time: the list's New and Edit reuse an open one. "&Zapisz"
// (Ctrl+Enter) saves and closes; "Z&amknij" and Esc close without asking.

#include "cash/kasa.h"
#include "cash/zapisdokumentu.h"
#include "forms_common/editor/dokokno.h"
#include "forms_common/windows/windowmembers.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QFont;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace platform::controls {
class WolCombo;
class WolDate;
class WolMultiText;
class WolNumber;
}

namespace cash {

inline const QString kTytulDokumentuKasowego = QStringLiteral("Dokument kasowy");
// Asked before the program's end or a database switch closes it over
// unsaved input.
inline const QString kZamkniecieDokumentu = QStringLiteral(
    "Okno dokumentu kasowego zawiera niezapisane zmiany. Zamknąć je bez zapisywania?");

class dokKADOK : public forms_common::DokRejestru, public forms_common::WndWpiszSWKON {
    Q_OBJECT
public:
    explicit dokKADOK(QWidget *owner = nullptr);

    // The list's Edit: loads the register's document `numer`.
    void PoprawKADOK(const QString &numer);
    // Resets the window to an empty new document, keeping the date.
    void NowyDokument();
    // The contractor picker's hand-over.
    void WpiszSWKON(platform::db::RecordSet &rst) override;

    bool Zapisz() override;
    // Before the program's end or a database switch drops unsaved input
    // (Tak: let it go).
    bool PytanieZamknieciaZZewnatrz() override;

    // The mode: a new document, or a stored one being corrected.
    bool nowy() const { return m_dok.dokNumer.isEmpty(); }
    bool Poprawa() const override { return !nowy(); }
    QString NumerPoprawiany() const override { return m_dok.dokNumer; }
    // The draft as the controls hold it now.
    DokumentKasowy Szkic() const;

    // The settlements row that started this document (the hand-over).
    QString RozRodzaj;
    qint32 RozRejestr = 0;
    QString RozDokument;

    // ---- controls -----------------------------------------------------------
    platform::controls::WolCombo *cmbDok = nullptr;
    platform::controls::WolCombo *cmbOperacja = nullptr;
    QLineEdit *txtNumer = nullptr;
    platform::controls::WolDate *txtData = nullptr;
    QComboBox *txtDotyczy = nullptr;
    platform::controls::WolNumber *txtSaldoPocz = nullptr;
    platform::controls::WolNumber *txtKwota = nullptr;
    platform::controls::WolMultiText *txtNazkon = nullptr;
    QToolButton *cmdWpiszKon = nullptr;
    QLineEdit *txtUwagi = nullptr;
    platform::controls::WolNumber *txtBanknot = nullptr;
    platform::controls::WolNumber *txtReszta = nullptr;
    platform::controls::WolCombo *cmbIndwks = nullptr;
    platform::controls::WolNumber *txtSaldoKonc = nullptr;
    QLabel *labWaluta = nullptr;
    QLabel *labSaldoPocz = nullptr;
    QLabel *labKwota = nullptr;
    QLabel *labKontrahent = nullptr;
    QLabel *labBanknot = nullptr;
    QGroupBox *fraRozlicz = nullptr;
    platform::controls::WolCombo *cmbZRodzaj = nullptr;
    platform::controls::WolCombo *cmbZRejestr = nullptr;
    platform::controls::WolCombo *cmbZNumer = nullptr;
    QPushButton *cmdZamknij = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QCheckBox *cbDrukuj = nullptr;
    // Why a loaded document is shown for viewing only (hidden otherwise).
    QLabel *labTylkoOdczyt = nullptr;

    // The loaded document may not change (PowodTylkoDoOdczytu, or a user
    // who may only view the register): the caption "[Podgląd]", every field
    // locked, "&Zapisz" off and the reason shown above the fields. An empty
    // reason makes the window editable again.
    void TylkoDoOdczytu(const QString &powod);
    bool tylkoDoOdczytu() const { return m_tylkoDoOdczytu; }

protected:
    void Ukryte() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    qint32 RejestrBiezacy() const override;
    QString TabelaRejestru() const override { return QStringLiteral("swrka"); }
    QString TytulPodgladu() const override { return kTytulDokumentuKasowego + QStringLiteral(" [Podgląd]"); }
    // The register's own values of a new document: the number, the cash
    // before, the currency and (unless it holds input) the start kind and
    // operation.
    void UstawRejestr(bool zachowaj) override;
    void Wczytaj(const QString &numer) override { PoprawKADOK(numer); }

private:
    void zbuduj();
    // The parts of zbuduj: the fields (their bold font in `gruba`), the settlement frame, the buttons.
    QWidget *zbudujPola(QFont &gruba);
    void zbudujRozlicz();
    QWidget *zbudujPanel();
    void zaladuj();
    // The window's height for the fields shown (and the reason above them).
    void wysokoscUstaw();
    // The register's start values; `zachowaj`: the kind and operation
    // chosen stay (a register switch that keeps the input).
    void UstawPocz(bool zachowaj = false);
    void UstawNumer();
    void NumerDoWpisania();
    void UstawDotyczy();
    void rodzajReakcja();
    void operacjaReakcja();
    void kwotaReakcja();
    void resztaReakcja();
    void zRodzajLista();
    void zRodzajReakcja();
    void zRejestrReakcja();
    void zNumerReakcja();
    void kontrahentOdblokuj();
    bool kontrahentZablokowany() const;
    void zablokujKontrahenta(bool zablokuj);
    void blad(const QString &procedura);

    QWidget *m_pola = nullptr;   // the fields, locked together for viewing only
    bool m_tylkoDoOdczytu = false;
    DokumentKasowy m_dok;      // the loaded document's identity (dokNumer, dokNumrap)
    RejestrKasy m_rejestrKasy; // the settings of the register set up for, for a correction's save once another is current
    int m_dotLinie = 0;        // dokDotLinie
    bool m_pierwszy = false;   // the register has no document yet
    bool m_startBlad = false;  // the cash before could not be read
    bool m_numerDoWpisania = false;   // the save found no automatic number: the cashier types it
    bool m_ladowanie = false;
};

// The list's New (`numer` empty) and Edit: the open editor brought forward,
// or a new one shown over the main window.
dokKADOK *DokumentKasowyOtworz(QWidget *lista, const QString &numer);

} // namespace cash
