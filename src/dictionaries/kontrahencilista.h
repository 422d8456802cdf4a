#pragma once

// The contractor list and the contractor picker share their rows: the list
// query, the quick filters of their band (group, symbol, name or
// identification number, town, street) with the description the list
// prints, and the deletion of a contractor with the row the list shows
// next. The windows call these; tests drive them with a database.

#include "forms_common/query/listquery.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class QWidget;
namespace platform::db { class Database; }

namespace dictionaries {

// The section of the saved filters, shared by the list and the picker.
inline const QString kSekcjaKontrahentow = QStringLiteral("Kontrahenci");

// Which window shows the list: both show the same rows; their columns
// differ in order and captions.
enum class WidokKontrahentow { Lista, Wybor };

// The list query of the window, without conditions. Column 0 is the
// contractor's key (the row identity); the group's name comes through a
// LEFT JOIN, so a contractor whose group is empty or names no group is
// still listed, with an empty group. The sort order starts as "1".
forms::grid::ListQuery KontrahenciZapytanie(WidokKontrahentow widok);

// The sort order "Zapisz ustawienia..." answered No restores: the newest
// contractor first.
inline const QString kPorzadekStandardowy = QStringLiteral("1 DESC");

// What the quick-filter band holds.
struct SzybkieFiltry {
    QVariant grupa;          // the group's key; Null (or empty) for none
    QString grupaNazwa;      // the combo's text, for the description
    QString symbol;
    QString nazwa;           // a name, or an identification number when it begins with a digit
    QString miejscowosc;
    QString ulica;
};

// The conditions of the quick filters and their description.
struct FiltrySzybkie {
    std::vector<forms::grid::Condition> warunki;
    QString opis;            // "Grupa = Hurtownie; Symbol = K; " (texts as typed)
};

// Each filter that is not empty adds a condition. Texts are prefix
// patterns of the database's LIKE (the text followed by "*"), so the
// user's own wildcards work and capitals do not matter; a name box that
// begins with a digit "0" to "9" searches identification numbers. The
// typed texts travel only as bound values. Given the database, a symbol,
// name or number prefix that few rows can have is also narrowed to its
// range of the column's index, which gives the same rows sooner; a prefix
// that many rows have gets the range for counting only (Condition::countOnly).
FiltrySzybkie KontrahenciFiltry(const SzybkieFiltry &filtry, platform::db::Database *db = nullptr);

// The description a list hands to printing: the quick filters' part
// followed directly by the saved filter's.
QString KontrahenciFiltrOpis(const QString &opisSzybkich, const QString &opisZapisanego);

// The row a list shows after its row `wiersz` (of `wierszy`) is deleted:
// the next one, or the one before when it is the last; -1 when the list
// holds no other row.
int WierszSasiedni(int wiersz, int wierszy);

// The question asked before a deletion.
QString PytanieUsunKontrahenta(const QString &nazwa);

// The documents that refer to a contractor, as a user reads them
// ("dokumenty kasowe (2), przelewy (1)"); empty when none does. Cash
// documents and statement lines that settle a contract bill hold a person
// there, not a contractor, and do not count.
QString KontrahentOdwolania(platform::db::Database &db, qint64 indkon);

struct UsuniecieKontrahenta {
    bool usuniety = false;   // the contractor and its representatives are gone
    QString odmowa;          // why not (a Polish sentence); empty when deleted or not found
};

// Deletes a contractor with its representatives in one transaction, unless
// documents refer to it (then nothing changes and `odmowa` says why). A
// contractor that is no longer there gives usuniety false and no refusal.
// Throws DbError on a database failure; nothing is then deleted.
UsuniecieKontrahenta KontrahentUsun(platform::db::Database &db, qint64 indkon);

// The picker's choice: hands the contractor `indkon` to the window
// `odbiorca` through its WpiszSWKON, as a snapshot of "SELECT * FROM swkon"
// for that key positioned on the row; the snapshot is gone when the call
// returns. False when the contractor is no longer there (deleted by
// someone else meanwhile) or the window takes no contractor. Throws DbError
// when the row cannot be read.
bool KontrahentPrzekaz(platform::db::Database &db, qint64 indkon, QWidget *odbiorca);

} // namespace dictionaries
