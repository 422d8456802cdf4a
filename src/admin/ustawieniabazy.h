#pragma once

// The maintenance settings of one database of the handy list: the values of
// its key "Bazy danych\<name>" that the properties dialog and the handy-list
// dialog edit. Flags are "1" (on) and "0"; day counts are stored as typed.

#include <QString>

namespace admin {

struct UstawieniaBazy {
    bool defrag = false;          // "Defragmentacja"
    bool defragPotwierdz = false; // "Defragmentacja potwierdz"
    QString defragDni;            // "Defragmentacja co dni"
    QString defragData;           // "Defragmentacja data" (shown only)
    bool kopia = false;           // "Kopia"
    bool kopiaPotwierdz = false;  // "Kopia potwierdz"
    QString kopiaDni;             // "Kopia co dni"
    QString kopiaData;            // "Kopia data" (shown only)
    bool kopiaDzienna = false;    // "Kopia dzienna"
    QString kopiaFolder;          // "Kopia folder"
};

// The replica values of a key; only the handy list shows them.
struct UstawieniaRepliki {
    bool replika = false;            // "Replika"
    QString folder;                  // "Replika folder"
    bool otworz = false;             // "Replika otworz"
    bool zapis = false;              // "Replika zapis"
    bool zapisPotwierdz = false;     // "Replika zapis potwierdz"
    bool aktualizacja = false;       // "Replika aktualizacja"
    bool aktualizacjaPotwierdz = false;  // "Replika aktualizacja potwierdz"
};

// Reads the values in their fixed order; a missing value is created empty.
// An empty copy folder gives the backup-folder setting (stored at the next
// write).
UstawieniaBazy UstawieniaBazyOdczyt(const QString &nazwa);
// Writes the values (not the dates). `zDzienna`: "Kopia dzienna" too (the
// properties dialog shows it, the handy list does not).
void UstawieniaBazyZapis(const QString &nazwa, const UstawieniaBazy &u, bool zDzienna);

UstawieniaRepliki ReplikaUstawieniaOdczyt(const QString &nazwa);
void ReplikaUstawieniaZapis(const QString &nazwa, const UstawieniaRepliki &r);

} // namespace admin
