#pragma once

// dokBAPOZ, "Pozycja wyciągu": the line editor of the statement editor
// (dokBADOK). It writes one line at a time into the statement's lines grid
// and nothing into the database; the statement's save stores the lines.
// It opens beside the statement editor, which owns it, and stays open while
// the user adds line after line: kind (inflow or outflow), bank operation,
// operation date, title (with the register's most frequent titles as
// hints), amount, contractor (from the contractor picker), accounting
// marker, remarks and, when the database serves programs with settleable
// documents, the frame "Rozlicz dokument" with the document the line
// settles (whose choice fills amount, contractor and title).
//
// An editor on DokOkno (forms_common/editor/dokokno.h) of kind Pozycja: its
// save is "&Dodaj" (Ctrl+Enter, Alt+Enter), which hands the line over to the
// statement and keeps the window for the next line; it refuses an amount of
// zero or less and a settlement kind without its document. A line typed and
// not yet handed over is never dropped silently: "Z&amknij", Esc and the
// close box ask the base's question in the line's words (Tak adds the line,
// Nie drops it, Anuluj stays), and so do loading another line of the grid
// and saving or closing the statement.
//
// The settlements window starts a line for a document through
// dokBADOK::PozycjaRozliczajaca (which opens this editor for a new line and
// calls Rozlicz).

#include "bank/wyciag.h"
#include "forms_common/editor/dokokno.h"
#include "forms_common/windows/windowmembers.h"

#include <QPointer>

class QComboBox;
class QGridLayout;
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

namespace bank {

class dokBADOK;

inline const QString kTytulPozycji = QStringLiteral("Pozycja wyciągu");
inline const QString kTytulPozycjiPoprawa = QStringLiteral("Operacja bankowa [Poprawa]");
inline const QString kPrzychod = QStringLiteral("P");
inline const QString kRozchod = QStringLiteral("R");

class dokBAPOZ : public forms_common::DokOkno,
                 public forms_common::WndRejestrChange,
                 public forms_common::WndWpiszSWKON {
    Q_OBJECT
public:
    explicit dokBAPOZ(dokBADOK *parent);
    ~dokBAPOZ() override;

    // The statement editor served, and the statement's date (a daily
    // register's new lines take it as their operation date).
    QPointer<dokBADOK> DokParent;
    QDate parDatawyc;
    // The line's contractor (or the person of a settled contract bill); 0 for none.
    qint64 pozIndkon = 0;

    // Clears the window for a new line with the register's defaults.
    void cmdNowa_Click();
    // Applies the chosen kind: its operations, its start operation, the
    // settlement kinds it may settle.
    void cmbRodzaj_Click();
    // Hands the line to the statement ("&Dodaj"); true when it was added.
    bool DodajPozycje();
    // Shows grid line `lp` of the statement for a correction.
    void PokazPozycje(int lp, const PozycjaWyciagu &p, const QString &nazwaOperacji);
    // The settlements window's hand-over: an inflow for a sales document,
    // an outflow otherwise, dated today, settling document `zNumer` of
    // register `zRejestr` of kind `zRodzaj` ("SPR", "ZAK", "RUM"). False
    // when the document is not among those offered (paid in full, deleted):
    // the line then settles none.
    bool Rozlicz(const QString &zRodzaj, qint64 zRejestr, const QString &zNumer);

    // The line as the controls hold it.
    PozycjaWyciagu Pozycja() const;
    // A line typed (or changed) since it was shown and not handed over.
    bool PozycjaNiedodana() const;
    // Asks about such a line: Yes adds it, No lets the caller go on without
    // it; false when the user cancelled or the line could not be added (the
    // caller stops). After No the line stays typed and pending until the
    // caller replaces it or drops it (PorzucNiedodana): a step that goes no
    // further leaves it to be asked about again.
    bool ZachowajNiedodana();
    // The line typed is let go (the statement closes without it).
    void PorzucNiedodana() { m_zmiana = false; }

    // DokOkno: the save hands the line to the statement (DodajPozycje).
    bool Zapisz() override;
    // DokOkno: a line typed and not handed over (PozycjaNiedodana).
    bool DaneZmienione() const override;
    // DokOkno: asks about such a line, unless the statement's closing,
    // agreed to already, asked about it.
    bool PytanieZamkniecia() override;
    QString PytanieZmian() const override;

    void WpiszSWKON(platform::db::RecordSet &rst) override;
    // The statement's register changed (a new statement set up for the
    // register now current): its defaults again, a line being typed keeping
    // what was typed (only the start operations, title hints and currency
    // follow). A statement that stays in its register changes nothing.
    void RejestrChange() override;
    // Another database: the statement editor closes and this window with it;
    // nothing typed here reaches the database opened now.
    void BaseChange() override;

    // ---- controls -----------------------------------------------------------
    QLineEdit *txtPozycja = nullptr;
    platform::controls::WolCombo *cmbRodzaj = nullptr;
    platform::controls::WolCombo *cmbIndopb = nullptr;
    platform::controls::WolDate *txtDataopb = nullptr;
    QComboBox *txtDotyczy = nullptr;
    platform::controls::WolNumber *txtKwota = nullptr;
    QLabel *labWaluta = nullptr;
    platform::controls::WolMultiText *txtNazkon = nullptr;
    QToolButton *cmdWpiszKon = nullptr;
    platform::controls::WolCombo *cmbIndwks = nullptr;
    platform::controls::WolMultiText *txtUwagi = nullptr;
    QGroupBox *fraRozlicz = nullptr;
    platform::controls::WolCombo *cmbZRodzaj = nullptr;
    platform::controls::WolCombo *cmbZRejestr = nullptr;
    platform::controls::WolCombo *cmbZNumer = nullptr;
    QPushButton *cmdZamknij = nullptr;
    QPushButton *cmdNowa = nullptr;
    QPushButton *cmdDodaj = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void zbuduj();
    // The parts of zbuduj: the controls, the settlement frame, the grid of the fields.
    void zbudujKontrolki();
    void zbudujRozlicz();
    QGridLayout *zbudujPola();
    void zaladuj();
    void UstawDomyslne();
    void UstawRejestrPozycji();
    // The register of the statement served: its lines' defaults, hints,
    // currency and date rule come from there.
    qint32 RejestrPozycji() const;
    void operacjaReakcja();
    void zRodzajReakcja();
    void zRejestrReakcja();
    void zNumerReakcja();
    void zmiana();
    bool korekta() const;
    void blad(const QString &procedura);

    qint32 m_rejestrPozycji = 0;   // the register the defaults were read for
    QVariant m_operP;           // the register's start operation of an inflow
    QVariant m_operR;           // ... of an outflow
    QString m_podpowiedzi;      // the database, register and count the title hints were read for
    bool m_zmiana = false;      // the user changed the line since it was shown
    bool m_ladowanie = false;   // a line is being shown: the combos' logic keeps its values
};

} // namespace bank
