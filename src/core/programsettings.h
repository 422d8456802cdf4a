#pragma once

// The program's own settings, read from its key of the settings tree at
// start-up and held in memory for every part of the program, and the cache
// of named program parameters (last database, registers, period, sort orders)
// written back at exit when "Zapisz przy wyjsciu" is "1".

#include <QString>
#include <QStringList>

namespace core {

// "SOFTWARE\Wolvar Software\Zenkor\" + the application title.
inline QString ProgramKlucz;

// Folders.
inline QString FolderPakiet;      // the suite's programs; Errormsg.txt and Error.log
inline QString FolderBaza;        // databases: first folder of the open dialogs
inline QString FolderArchiwum;    // backups
inline QString FolderRoboczy;     // temporary copies and files
inline QString FolderPomoc;       // help file and manual
inline QString FolderDokumenty;
inline QString FolderRaport;      // export folder when the export settings name none

// Options, as the texts stored.
inline QString PoprawDwuklik;              // "1": a double click opens the document
inline QString NieZamykaj;
inline QString BezMapi;                    // mail channel: "1" mailto, "2"/"3" Outlook, else MAPI
inline QString AutoRefresh;                // minutes, "0" off
inline QString RozmiarCzcionkiKartoteki;
inline QString RozmiarCzcionkiSlownika;
inline QString RozmiarMdi;                 // "640x480", "800x600", "1024x768" or ""

// Colour of disabled input fields: the setting "Kolor tla", a colour value as
// decimal text (a value with the top bit set names a system colour by its
// index; "1" keeps the window background). Read at start-up.
inline QString KolorTla = QStringLiteral("-2147483624");

// Support mailboxes.
inline QString AdresBledow;
inline QString AdresPytan;

// The parameter cache: names and values at the same index; slot 0 holds
// "Zapisz przy wyjsciu", the last slot is a spare, empty one.
inline QStringList ParProgNazwy;
inline QStringList ParProgWartosci;

// Defaults of the support mailboxes for an installation that names none.
inline const QString kAdresBledowDomyslny = QStringLiteral("bledy@wolvar.example");
inline const QString kAdresPytanDomyslny = QStringLiteral("pytania@wolvar.example");

// ProgramKlucz, set first when the start-up has not set it yet.
const QString &ProgramKluczBiezacy();

// "2.0.27": major, minor and revision of the program's version.
QString ProgramWersja();
// The application title ("Pelikor"; "Pelikor(1)" in a second running copy).
QString ProgramTytul();
// Changes the title for the rest of the run (empty: back to "Pelikor").
void ProgramTytulSet(const QString &title);
// Folder of the program's executable (the current folder without an application object).
QString ProgramFolder();

// Start-up: sets ProgramKlucz, creates the suite's keys and the program key
// and starts the cache with "Zapisz przy wyjsciu".
void RegPakietKeyCreate();
// Start-up, after RegPakietKeyCreate: reads the folders and options into
// memory (writing missing ones back with their defaults) and records "Wersja".
void RegPakietKeyOpen();
// Writes the seven folders to the program key and then to the suite key.
void RegPakietKeySave();

// A cached parameter: from the cache, or read from the program key on first
// use (a missing value is written there with `fallback` at once).
QString RegParProgRead(const QString &name, const QString &fallback = {});
// Sets a parameter in the cache only.
void RegParProgSave(const QString &name, const QString &value);
// At exit: writes every cached parameter (also those only read) when the
// program key's "Zapisz przy wyjsciu" is "1" now.
void RegParProgSaveAll();

} // namespace core
