#pragma once

// The users of a database (dboso, shared by the programs of the suite) and
// their access to this program (dbupr rows of the code "PE"): the rules the
// users dialog keeps.
//
//   - the database keeps at least one active administrator: a save that
//     would leave none (clearing "Aktywny" or "Administrator" of the last
//     one) and the deletion of the last one are refused;
//   - deleting a user deletes, in the same transaction, his levels (dbupr,
//     every program) and his register rights (the "UPR…"/"WYK…" lists of
//     dbpar); the whole deletion stands or nothing changes;
//   - a new user's symbol is one or two characters not yet taken;
//   - every text reaches SQL as a bound value.
// Refusals throw UzytkownikOdmowa with the Polish message to show; database
// failures throw platform::db::DbError.

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace platform::db { class Database; }

namespace admin {

inline const QString kKodPE = QStringLiteral("PE");

struct Uzytkownik {
    QString id;          // Indoso
    QString nazwisko;
    QString imie;
    QString telefon;
    QString email;
    bool admin = false;
    bool aktywny = true;
};

class UzytkownikOdmowa : public std::runtime_error {
public:
    explicit UzytkownikOdmowa(const QString &komunikat)
        : std::runtime_error(komunikat.toStdString()), m_komunikat(komunikat)
    {
    }
    const QString &komunikat() const { return m_komunikat; }

private:
    QString m_komunikat;
};

// A row of the dialog's lists: the key and the text (symbol, "(A)" for an
// administrator where the list marks it, a tab, surname and first name).
struct WierszUzytkownika {
    QString id;
    QString tekst;
};

// Every user (administrators marked), by surname and first name.
std::vector<WierszUzytkownika> UzytkownicyBazy(platform::db::Database &db);
// Active users who are not administrators and have no access to this
// program yet (they may be given it).
std::vector<WierszUzytkownika> KandydaciProgramu(platform::db::Database &db);
// Active administrators and active users with a "PE" row, each once.
std::vector<WierszUzytkownika> UzytkownicyProgramu(platform::db::Database &db);

// The stored user; throws UzytkownikOdmowa when there is none.
Uzytkownik UzytkownikOdczyt(platform::db::Database &db, const QString &id);
// Stores a user (a new one with `nowy`). Empty texts are stored as Null.
void UzytkownikZapisz(platform::db::Database &db, const Uzytkownik &u, bool nowy);
// Deletes a user with his levels and rights.
void UzytkownikUsun(platform::db::Database &db, const QString &id);

// Access to this program: a "PE" row with "E+W" (an existing row stays).
void DostepDodaj(platform::db::Database &db, const QString &id);
// Withdraws it (an administrator keeps access through his flag).
void DostepUsun(platform::db::Database &db, const QString &id);
// The level of the "PE" row ("E+W" when there is none).
QString PoziomOdczyt(platform::db::Database &db, const QString &id);
// Writes the level into an existing "PE" row; none is created.
void PoziomZapisz(platform::db::Database &db, const QString &id, const QString &poziom);

// The four levels in the order of the combo: display text and code.
const std::vector<std::pair<QString, QString>> &Poziomy();

} // namespace admin
