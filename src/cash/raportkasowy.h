#pragma once

// Cash reports made by hand (the cash report editor and the cash report
// list): what a new report starts from, the documents a report may hold,
// the save of a report and the delete of the register's last report.
//
// A report covers an unbroken run of the register's documents in the
// document order: from the first document that belongs to no report up to
// a document the user chooses. Its range, sums and balances are computed
// from the stored documents inside the save's transaction; what the editor
// shows is only compared with them, so a report never stores figures that
// another user's change made stale.
//
// Every question is asked before a transaction begins; what it was asked
// on is read again inside the transaction.

#include "cash/kasa.h"
#include "cash/zapisdokumentu.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace core { class Rozmowa; }
namespace platform::db { class Database; }

namespace cash {

inline const QString kTytulRaportuKasowego = QStringLiteral("Raport kasowy");
inline const QString kTytulRaportowKasowych = QStringLiteral("Raporty kasowe");

inline const QString kWprowadzNumerRaportu = QStringLiteral("Wprowadź numer raportu i spróbuj ponownie.");
inline const QString kWprowadzDateRaportu =
    QStringLiteral("Wprowadź datę raportu kasowego i spróbuj ponownie.");
inline const QString kRaportBezDokumentow = QStringLiteral(
    "Raport musi zawierać przynajmniej jeden dokument kasowy. Wprowadź dokumenty kasowe: menu Kartoteka, polecenie "
    "Dokumenty kasowe, przycisk Nowy.");
// The documents the report was to hold changed after the editor read them.
inline const QString kRaportDokumentyZmienione = QStringLiteral(
    "Dokumenty kasowe raportu zostały w międzyczasie zmienione przez innego użytkownika (dokument końcowy został "
    "usunięty, zmieniony lub dołączony do innego raportu). Lista dokumentów została odczytana ponownie. Sprawdź "
    "raport i zapisz go ponownie.");

QString KomunikatRaportZamkniety(const QString &numer);
QString KomunikatRaportNieOstatni(const QString &numer);
// Only the register's last report may change its range of documents.
QString KomunikatRaportZakres(const QString &numer);
QString PytanieRaportZmieniony(const QString &numer);
QString PytanieRaportWczesniejszaData(const QDate &ostatnia);
// The report was changed, deleted or stored by another user meanwhile.
QString KomunikatRaportZmienionyWMiedzyczasie(const QString &numer);
QString KomunikatRaportUsuniety(const QString &numer);
QString PytanieUsunRaport(const QString &numer);
// The caption of the report's printout.
QString TytulWydrukuRaportu(const QString &numer);

// One document of a report as the editor's grid shows it.
struct DokumentRaportu {
    QString inddok;
    QString numer;
    QDate data;
    QString operacja;                // the cash operation's name ("" when missing)
    std::optional<Money> ma;
    std::optional<Money> wn;
    QString dotyczy;
    QVariant indkon;
    QString nazkon;
    QString uwagi;
    QString indwks;
};

// What a new report of a register starts from.
struct StartRaportu {
    QString ostatni;                 // the register's last report ("" when none)
    // The opening balance: the last report's closing balance (0 when that
    // row cannot be found), or, for the register's first report, the first
    // free document's opening balance; empty when neither exists.
    std::optional<Money> saldoPocz;
    QStringList dokumenty;           // numbers of the documents without a report, in document order
};
StartRaportu RaportStart(platform::db::Database &db, qint32 indrka);

// The numbers of the documents a report may hold: those without a report
// and, for a correction, those of the report `dokNumer`; in document order.
QStringList RaportNumeryDokumentow(platform::db::Database &db, qint32 indrka, const QString &dokNumer);

// Those documents up to and including `doNumeru` (every one when it is
// empty or none matches).
std::vector<DokumentRaportu> RaportDokumenty(platform::db::Database &db, qint32 indrka, const QString &dokNumer,
                                             const QString &doNumeru);

// A report as the editor holds it.
struct RaportKasowy {
    QString dokNumer;                // the number the correction was loaded with; "" for a new report
    QString numer;                   // txtNumer
    bool numerTylkoDoOdczytu = false;   // the number box shows the register's proposal, locked
    QDate data;                      // txtData
    QString numerOd;                 // cmbNumerod
    QString numerDo;                 // cmbNumerdo
    QDate dataOd;                    // txtDataod; null when empty
    QDate dataDo;                    // txtDatado
    std::optional<Money> saldoPocz;  // txtStanPocz
    QString uwagi;                   // txtUwagi
    // What the grid showed: the save refuses when the stored documents
    // give other figures.
    int liczba = 0;
    Money sumaMa;
    Money sumaWn;
    // The stored row as it was loaded (a correction): its last document.
    QString dokNumerdo;

    bool nowy() const { return dokNumer.isEmpty(); }
};

// The stored report `numer` of the register, loaded for a correction;
// nothing when the register does not hold it. Throws DbError.
std::optional<RaportKasowy> RaportKasowyOdczyt(platform::db::Database &db, qint32 indrka, const QString &numer);

struct ZapisRaportuWynik {
    enum Stan { Zapisany, Odrzucony, Rezygnacja, Blad };
    enum Pole { BrakPola, PoleNumer, PoleData };
    Stan stan = Blad;
    Pole fokus = BrakPola;
    bool odswiez = false;            // the documents changed: the editor reads them again
    QString tryb;                    // "Nowy" or "Popraw"
    QString numer;                   // the number stored
    bool ok() const { return stan == Zapisany; }
};

// Saves the report `r` of register `rejestr` for the user `uzytkownik`.
// Messages and questions go through `rozmowa`; a failure is reported under
// `tytulOkna` + ":ZapiszDokument" after the roll-back.
//
// In one transaction: the replaced row of a correction is deleted, the
// documents of the old and the new number are let go, the documents from
// the first one without a report to `numerDo` get the report's number, and
// the row is written with the period dates and remarks typed and the
// figures computed from those documents. The opening balance is the last
// report's closing balance (the first document's for a register's first
// report; a correction keeps its stored one). Sums of 0 are stored as
// Null. A report dated before the register's last report is saved only
// after the user agreed; the reports' balances are then brought into line
// with their documents in the same transaction.
void RaportKasowyZapisz(platform::db::Database &db, const RaportKasowy &r, const RejestrKasy &rejestr,
                        const QString &uzytkownik, core::Rozmowa &rozmowa, ZapisRaportuWynik &wynik,
                        const QString &tytulOkna = QStringLiteral("Raport kasowy"));

struct UsuniecieRaportu {
    enum Stan { Usuniety, Odrzucony, Rezygnacja, Popraw, Brak, Blad };
    Stan stan = Blad;
};

// Deletes the report `numer` of register `rejestr` (the cash report list's
// "&Usuń"): only the register's last report (latest year, month and number,
// whatever its numbering period) may go, and its documents become free
// for a new report; balances and other reports stay as they are. Messages
// and questions have the title "Komunikat"; a failure is reported under
// `tytulOkna` + ":UsunClick".
UsuniecieRaportu RaportKasowyUsun(platform::db::Database &db, const RejestrKasy &rejestr, const QString &numer,
                                  bool tylkoOdczyt, core::Rozmowa &rozmowa,
                                  const QString &tytulOkna = kTytulRaportowKasowych);

} // namespace cash
