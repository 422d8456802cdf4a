#pragma once

// Month closing: the open and closed months of a register group with their
// document counts, and closing the earliest open month or reopening the
// latest closed one for every register of the group.
//
// A closed month is a set of document rows carrying wskzam; a register with
// no document in the month keeps it open (registers::ZamknietyRejestr), and
// closing the month again flags what was written there since.

#include "core/krokpracy.h"
#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core { class Rozmowa; }

namespace registers {

// A register group of month closing.
struct GrupaRejestrow {
    QString wartosc;          // "K", "B", "P"
    QString tekst;            // "Kasa", "Bank", "Przelewy"
    QString dokumenty;        // the table listed and counted: "kadok", "badok", "bapbk"
    QStringList flagowane;    // the tables flagged, in order: "kadok", "karap" / "badok" / "bapbk"
    QString rejestry;         // the register table: "swrka", "swrba", "swrpb"
};
const QList<GrupaRejestrow> &grupyRejestrow();
// The group of a value; nullptr for an unknown one.
const GrupaRejestrow *grupaRejestrow(const QString &wartosc);

// One row of a period list.
struct OkresZamkniecia {
    QString klucz;      // "3.2024"
    QString tekst;      // "3.2024 - Marzec 2024 [12]"
    int miesiac = 0;
    int rok = 0;
};

// The months of the group that have a period in dboko and listed documents
// in the given state: open ones in ascending order, closed ones in
// descending order. Throws DbError.
QList<OkresZamkniecia> ZamMiesOkresy(platform::db::Database &db, const GrupaRejestrow &grupa, bool zamkniete);

// Closes (`zamknij`) or reopens `miesiac` of `rok` for every register of the
// group: checks the user's rights (the general edit right and the edit right
// on every register of the group with documents in that month), asks for
// confirmation, then flags the month's rows of every table of the group and
// records the closure, in one transaction. False when refused, not
// confirmed or failed (reported under "Zamknięcie miesiąca:Zamknij" or
// ":Otworz"). `krok`, when given, is called once confirmed and at each
// table flagged (the change cannot stop halfway).
bool ZamMiesZmien(platform::db::Database &db, const GrupaRejestrow &grupa, int miesiac, int rok, bool zamknij,
                  core::Rozmowa &ask, const core::KrokPracy &krok = {});

} // namespace registers
