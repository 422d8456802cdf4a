#pragma once

// dokKARAP, "Raport kasowy": a cash report of the current cash register
// made by hand, new or corrected. It covers the register's documents from
// the first one without a report to the one chosen in "Do numeru
// dokumentu"; the grid lists them and the totals follow. The rules and the
// save are in cash/raportkasowy.h; the save computes the stored figures
// from the documents themselves.
//
// One editor at a time: the report list's New and Edit and the grid menu's
// "Utwórz raport kasowy..." reuse an open one. A correction stays in its
// own register over a register switch (forms_common::DokRejestru); a new
// report becomes one of the register now current. "&Zapisz" (Ctrl+Enter) saves
// and closes; "Z&amknij" and Esc close, asking first when the user chose
// another last document or typed anything.

#include "cash/raportkasowy.h"
#include "forms_common/editor/dokokno.h"
#include "forms_common/windows/windowmembers.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace forms_common { class FlexGrid; }
namespace platform::controls {
class WolCombo;
class WolDate;
class WolMultiText;
class WolNumber;
}

namespace cash {

class dokKARAP : public forms_common::DokRejestru {
    Q_OBJECT
public:
    explicit dokKARAP(QWidget *owner = nullptr);

    // The list's Edit: loads the register's report `numer`.
    void PoprawKARAP(const QString &numer);
    // Recomputes the three totals from the grid.
    void SumujWartosc();

    bool Zapisz() override;
    bool DaneZmienione() const override;
    QString PytanieZmian() const override;

    bool nowy() const { return m_dokNumer.isEmpty(); }
    bool Poprawa() const override { return !nowy(); }
    QString NumerPoprawiany() const override { return m_dokNumer; }
    // The report as the controls hold it now.
    RaportKasowy Szkic() const;
    // The documents the grid lists (rows without a number left out).
    int liczbaDokumentow() const;

    // ---- controls -----------------------------------------------------------
    QLineEdit *txtNumer = nullptr;
    platform::controls::WolDate *txtData = nullptr;
    platform::controls::WolCombo *cmbNumerod = nullptr;
    platform::controls::WolCombo *cmbNumerdo = nullptr;
    platform::controls::WolDate *txtDataod = nullptr;
    platform::controls::WolDate *txtDatado = nullptr;
    platform::controls::WolNumber *txtStanPocz = nullptr;
    forms_common::FlexGrid *gridPoz = nullptr;
    platform::controls::WolMultiText *txtUwagi = nullptr;
    platform::controls::WolNumber *txtRazemMa = nullptr;
    platform::controls::WolNumber *txtRazemWn = nullptr;
    platform::controls::WolNumber *txtStanKonc = nullptr;
    QLabel *labWaluta = nullptr;
    QCheckBox *cbDrukuj = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdZamknij = nullptr;

protected:
    void Ukryte() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    qint32 RejestrBiezacy() const override;
    QString TabelaRejestru() const override { return QStringLiteral("swrka"); }
    QString TytulPodgladu() const override { return kTytulRaportuKasowego + QStringLiteral(" [Podgląd]"); }
    // A new report of the current register: its number, opening balance and
    // documents (the date and remarks typed stay).
    void UstawRejestr(bool zachowaj) override;
    void Wczytaj(const QString &numer) override { PoprawKARAP(numer); }

private:
    void zbuduj();
    // The parts of zbuduj: the controls, the header and footer grids.
    void zbudujKontrolki();
    QGridLayout *zbudujNaglowek();
    QGridLayout *zbudujStopke();
    void UstawKolumny();
    void UstawNumer();
    void UstawStanPoczatkowy();
    void OdczytDokumenty(bool wyborUzytkownika);
    void NowyDokument();
    void blad(const QString &procedura);

    QString m_dokNumer;        // the report as loaded for a correction
    QString m_dokNumerdo;      // its last document as stored
    bool m_dokZmiana = false;  // the user chose another last document
    RejestrKasy m_rejestrKasy; // the settings of the register set up for, for a correction's save once another is current
    bool m_pierwszy = false;   // the register holds no report yet
};

// New (`numer` empty) and Edit from the report list (`lista`) or the main
// window: the open editor brought forward, or a new one over the main window.
dokKARAP *RaportKasowyOtworz(QWidget *lista, const QString &numer);

} // namespace cash
