#pragma once

// dokBADOK, "Wyciąg bankowy": one bank statement of the current bank
// register, new ("[Nowy]") or corrected ("[Poprawa]"): its header (number,
// registration date, statement date or period, opening balance, remarks),
// its lines in the grid "Operacje" with the running totals and the closing
// balance. Lines are typed in the line editor dokBAPOZ, which this window
// opens beside itself ("Nowa", "Popraw", a double click) and which hands
// each line back through WstawWiersz and SumujWartosc. The save is
// bank::ZapiszDokument (bank/zapiswyciagu.h); the start values come from
// bank::WyciagStart.
//
// One editor at a time: the list's New and Edit reuse an open one.
// "&Zapisz" (Ctrl+Enter) saves and closes; "Z&amknij", Esc and the close
// box ask "Zapisać zmiany w dokumencie Nr …?" while the statement holds
// lines not saved (added, corrected or deleted lines, a changed header).
//
// The settlements window's bank hand-over:
//
//     dokBADOK *w = bank::WyciagBankowyOtworz(lista, QString());   // or a number
//     w->PozycjaRozliczajaca("SPR", 3, "FV/12", "SPR", 3, "FV/12");
//
// opens the line editor for a new line preset to settle that document and
// remembers the settlements row (RozRodzaj, RozRejestr, RozDokument), which
// the save refreshes in the settlements window.

#include "bank/wyciag.h"
#include "forms_common/editor/dokokno.h"
#include "forms_common/windows/windowmembers.h"

#include <QPointer>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace forms_common { class FlexGrid; }

namespace bank {

class dokBAPOZ;

inline const QString kTytulWyciagu = QStringLiteral("Wyciąg bankowy");

// The keys of the lines grid's columns, in their order.
inline const QString kLp = QStringLiteral("L.p.");
inline const QString kIndopb = QStringLiteral("Indopb");
inline const QString kDataOper = QStringLiteral("Data oper.");
inline const QString kNazwaOperacji = QStringLiteral("Nazwa operacji");
inline const QString kPrzychodMa = QStringLiteral("Przychód (Ma)");
inline const QString kRozchodWn = QStringLiteral("Rozchód (Wn)");
inline const QString kDotyczy = QStringLiteral("Dotyczy");
inline const QString kIndkon = QStringLiteral("Indkon");
inline const QString kKontrahent = QStringLiteral("Kontrahent");
inline const QString kUwagi = QStringLiteral("Uwagi");
inline const QString kWyroznik = QStringLiteral("Wyróżnik");
inline const QString kZRodzaj = QStringLiteral("ZRodzaj");
inline const QString kZRejestr = QStringLiteral("ZRejestr");
inline const QString kZNumer = QStringLiteral("ZNumer");

class dokBADOK : public forms_common::DokRejestru {
    Q_OBJECT
public:
    explicit dokBADOK(QWidget *owner = nullptr);
    ~dokBADOK() override;

    // The list's Edit: loads the register's statement `numer` with its lines.
    void PoprawBADOK(const QString &numer);
    // Fills the grid with the lines and recomputes the totals.
    void WpiszBAPOZ(const std::vector<PozycjaWyciagu> &pozycje);
    // Makes the grid's current row the one for a line and returns its index
    // + 1: the row of line `txtPoz` when it names one, else a new row at the
    // end (the empty first row of an empty grid is reused).
    int WstawWiersz(const QString &txtPoz);
    // Writes line `p` into the current row (its line number: the row).
    void WpiszWiersz(const PozycjaWyciagu &p, const QString &nazwaOperacji);
    // The totals of the inflow and outflow columns and the closing balance.
    void SumujWartosc();
    // Resets the window to an empty new statement, keeping the date.
    void NowyDokument();

    // The line buttons.
    void cmdPozNowa_Click();
    void cmdPozPopraw_Click();
    void cmdPozUsun_Click();
    // The settlements window's hand-over: the line editor opened for a new
    // line settling document `zNumer` of register `zRejestr` of kind
    // `zRodzaj`, and the settlements row remembered for the refresh after
    // the save. False when the document is not offered (the line then
    // settles none; the caller tells the user).
    bool PozycjaRozliczajaca(const QString &zRodzaj, qint64 zRejestr, const QString &zNumer,
                             const QString &rozRodzaj, qint32 rozRejestr, const QString &rozDokument);

    // Another database: the line editor and this window close; nothing
    // typed reaches the database opened now.
    void BaseChange() override;

    // Closes the window and the line editor, dropping what they hold (the
    // user has been asked).
    void ZamknijBezPytania();

    bool Zapisz() override;
    bool DaneZmienione() const override;
    bool PytanieZamkniecia() override;
    QString PytanieZmian() const override;

    // The mode: a new statement, or a stored one being corrected.
    bool nowy() const { return m_wyciag.dokNumer.isEmpty(); }
    bool Poprawa() const override { return !nowy(); }
    QString NumerPoprawiany() const override { return m_wyciag.dokNumer; }
    // The statement's register keeps daily statements (its statement date
    // follows the registration date; its lines take the statement's date).
    bool Dzienny() const { return m_dzienny; }
    // The statement as the window holds it now.
    WyciagBankowy Szkic() const;
    // The line of grid row `wiersz` (1..).
    PozycjaWyciagu Wiersz(int wiersz) const;
    // The number of lines in the grid.
    int LiczbaPozycji() const;
    // The line editor when it is open.
    dokBAPOZ *EdytorPozycji() const;

    // The settlements row that started this statement.
    QString RozRodzaj;
    qint32 RozRejestr = 0;
    QString RozDokument;

    // ---- controls -----------------------------------------------------------
    QLineEdit *txtNumer = nullptr;
    platform::controls::WolDate *txtData = nullptr;
    QLabel *labDatawyc = nullptr;
    platform::controls::WolDate *txtDatawyc = nullptr;
    QLabel *labDatado = nullptr;
    platform::controls::WolDate *txtDatado = nullptr;
    platform::controls::WolNumber *txtStanPocz = nullptr;
    forms_common::FlexGrid *gridPoz = nullptr;
    platform::controls::WolMultiText *txtUwagi = nullptr;
    platform::controls::WolNumber *txtRazemMa = nullptr;
    platform::controls::WolNumber *txtRazemWn = nullptr;
    platform::controls::WolNumber *txtStanKonc = nullptr;
    QLabel *labWaluta = nullptr;
    QPushButton *cmdZamknij = nullptr;
    QCheckBox *cbDrukuj = nullptr;
    QPushButton *cmdPozNowa = nullptr;
    QPushButton *cmdPozPopraw = nullptr;
    QPushButton *cmdPozUsun = nullptr;

protected:
    void Ukryte() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The line editor put aside with the statement comes back with it.
    void showEvent(QShowEvent *event) override;
    qint32 RejestrBiezacy() const override;
    QString TabelaRejestru() const override { return QStringLiteral("swrba"); }
    QString TytulPodgladu() const override { return kTytulWyciagu + QStringLiteral(" [Podgląd]"); }
    // The register's own values of a new statement: the number, the opening
    // balance, the date fields of its kind, the currency; the line editor
    // follows the statement's register.
    void UstawRejestr(bool zachowaj) override;
    // The line typed and not added goes with the statement it was for.
    void Wczytaj(const QString &numer) override;

private:
    void zbuduj();
    // The parts of zbuduj: the controls, the header and footer grids, the buttons at the right.
    void zbudujKontrolki();
    QGridLayout *zbudujNaglowek();
    QGridLayout *zbudujStopke();
    QVBoxLayout *zbudujPrzyciski();
    void zaladuj();
    void UstawNumer();
    void UstawStanPoczatkowy();
    void stanKoncowy();
    // A daily register's empty statement date takes the registration date.
    void DataWyciaguZRejestracji();
    void WpiszPozycjeOkno();
    void NumerujWiersze();
    dokBAPOZ *otworzPozycje();
    // Places a newly made line editor beside the statement.
    void UstawPozycjeObok();
    void blad(const QString &procedura);

    WyciagBankowy m_wyciag;        // the loaded statement's identity (register, number, stamp)
    bool m_dzienny = false;        // the register set up for keeps daily statements
    bool m_zmiany = false;         // lines added, corrected or deleted since the load
    bool m_pisanie = false;        // the program moves the grid's current row
    bool m_pozycjaUzgodniona = false;   // the closing question's answer about the pending line holds
    QPointer<dokBAPOZ> m_pozycja;
};

// The list's New (`numer` empty) and Edit: the open editor brought forward,
// or a new one shown over the main window. Edit of the statement the editor
// holds shows it as it is; of another one asks first when the editor holds
// unsaved input (Yes saves it, No drops it, Cancel keeps it and loads
// nothing).
dokBADOK *WyciagBankowyOtworz(QWidget *lista, const QString &numer);

} // namespace bank
