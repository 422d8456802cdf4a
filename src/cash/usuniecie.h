#pragma once

// The delete of a cash document (the cash document list's "&Usuń"): the
// checks and questions, then one transaction that deletes the row, writes
// back the paid amount of the document it settled, recomputes the running
// balance of the documents after it and, where the register keeps its
// cash reports, rebuilds (or deletes, when empty) the report it belonged to
// and brings the balances of the later reports into line. Nothing of it
// stays in the database unless all of it succeeds.
//
// Every question is asked before the transaction begins; what they were
// asked on is read again inside it.

#include "cash/kasa.h"
#include "cash/zapisdokumentu.h"

#include <QString>

namespace core { class Rozmowa; }
namespace platform::db { class Database; }

namespace cash {

inline const QString kTytulKomunikatu = QStringLiteral("Komunikat");
inline const QString kUsunZamkniety = QStringLiteral(
    "Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie Zamknięcie miesiąca) i "
    "spróbuj ponownie.");
// Asked before a document that is not the register's last is deleted: the
// delete recomputes the balances after it (see UsunDokumentKasowy).
inline const QString kUsunEdycjaNumeru = QStringLiteral(
    "Ustawiona jest opcja edycji numeru przez użytkownika. Program nie może stwierdzić czy usuwany dokument jest "
    "ostatnim dokumentem w rejestrze. Jeżeli nie jest ostatnim, stany kasy dokumentów następujących po nim i "
    "raportów kasowych, do których należą, zostaną przeliczone. Usunąć dokument?");
// A user who may only view the register.
inline const QString kBrakPrawaKasa =
    QStringLiteral("Nie posiadasz uprawnień do zmiany dokumentów w tym rejestrze kasowym.");

QString PytanieTylkoOstatni(const QString &ostatni);
// Not the last document, and one that may not be corrected either: why.
QString KomunikatTylkoOstatniBezPoprawy(const QString &ostatni, const QString &powod);
QString KomunikatUsunRaport(const QString &numrap);
QString PytanieUsunDokument(const QString &rodzaj, const QString &numer);
// The document is no longer in the register (another user deleted it).
QString KomunikatDokumentUsuniety(const QString &numer);

struct UsuniecieDokumentu {
    enum Stan {
        Usuniety,     // deleted
        Odrzucony,    // a check refused it (its message was shown)
        Rezygnacja,   // the user said No
        Popraw,       // not the last document: the user wants to correct it instead
        Brak,         // the register no longer holds it (the user was told)
        Blad,         // a failure, reported through the error reporter
    };
    Stan stan = Blad;
    QString numrap;   // the cash report the deleted document belonged to ("" for none)
};

// Deletes the document `numer` of register `rejestr`. `tylkoOdczyt`: the
// user may only view the register (refused first). Messages and questions
// go through `rozmowa` under the title "Komunikat"; a failure is reported
// under `tytulOkna` + ":UsunClick" (or the name of the routine that trapped
// it) after the roll-back.
//
// The document must be the register's last one (by the document order,
// whatever its numbering period), unless the register lets the user edit
// numbers and the user agrees; a document before the last leaves the
// following documents recomputed from the one before it (the first one
// left takes over the register's opening cash). A document of a cash
// report is refused unless the register makes its daily reports
// automatically; then the report is rebuilt from its remaining documents,
// or deleted when none is left.
UsuniecieDokumentu UsunDokumentKasowy(platform::db::Database &db, const RejestrKasy &rejestr,
                                      const QString &numer, const QString &uzytkownik, bool tylkoOdczyt,
                                      core::Rozmowa &rozmowa,
                                      const QString &tytulOkna = QStringLiteral("Dokumenty kasowe"));

// Brings every cash report of the register that holds a document of
// `odRok`/`odMiesiac` or later into line with its documents: the opening
// balance of its first document, the sums of receipts and payouts (Null
// for 0) and the closing balance. Only reports that differ are written.
// Runs inside the caller's transaction; failures are thrown.
void RaportySaldaPrzelicz(platform::db::Database &db, qint32 indrka, int odRok, int odMiesiac);

} // namespace cash
