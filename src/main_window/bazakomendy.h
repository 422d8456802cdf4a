#pragma once

// The database and tools commands of the main window that work on the open
// database file or the logged-in user:
//
//   "mnuNarzDefrag"   "&Defragmentuj..."     compaction now
//   "mnuNarzArchiw"   "&Utwórz kopię..."     backup copy now
//   "mnuNarzZapisz"   "Zapisz &jako..."      a copy under another name
//   "mnuNarzNapraw"   "&Napraw..."           repair
//   "mnuNarzOdtworz"  "&Otwórz kopię..."     replace the database by a copy
//   "mnuNarzKreator"  "&Bazomir..."          where the database wizard is
//   "mnuNarzWersja"   "&Aktualizuj program..." the updater
//   "mnuNarzZmienUzyt" "Zmień &użytkownika"  change of user (Ctrl+U, status panel 2)
//   "mnuBazaZab"      "&Właściwości"         the database properties (dlgBazaWlas)
//   "mnuBazaLista"    "Podręczna &lista baz" the handy list (dlgBazaRejestr)
//   "mnuBazaUzyt"     "&Użytkownicy"         the users (dlgBazaUzyt); then the logged-in
//                                           user is read again
//   "mnuNarzImport"   "Importuj..."          the contractor import (dlgImport)

#include <QString>

namespace core { class Rozmowa; }

namespace main_window {

class mdiMenu;

void BazaPoleceniaUstaw(mdiMenu &menu);

// The periodic compaction and copy (each when it is due) of a database the
// start-up admitted, by its path and password; first the hidden copies a
// killed backup copy or save as left are cleared
// (admin::PozostalosciKopiiUsun).
void KonserwacjaOkresowa(const QString &path, const QString &haslo);

// The compaction (true) or the copy (false) of the open database, forced,
// after closing the other windows; the database is reopened afterwards.
void KonserwacjaTeraz(bool defrag, core::Rozmowa &ask);
// The change of user: the login list over the open database; the user
// chosen becomes the current entry's user and the logged-in user.
void ZmianaUzytkownika(core::Rozmowa &ask);
// What "&Aktualizuj program..." says when the suite's updater ("aktimo") is
// neither in the suite's folder nor beside the program: this program is
// updated by installing its new version the way it was installed, and how.
QString KomunikatAktualizacji();
// The updater's command line for `file` (its path, and the main window's
// title after a blank when the file is later than 25 September 2005).
QString AktualizatorPolecenie(const QString &file, const QString &title);

} // namespace main_window
