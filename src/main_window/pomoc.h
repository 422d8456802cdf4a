#pragma once

// The "&Pomoc" menu: the help file at its contents or index, the user's
// manual, the program's web page, a question to the support mailbox and the
// about box.
//
// The user's manual lives in the help folder ("Folder pomoc"; when it names
// none, the folder found by HelpFileSet: the build's or the installation's)
// in three files: "Pelikor.html" (the help file, opened at its contents),
// "Indeks.html" (its index) and "Pelikor.pdf" (the same text for printing).
// They open with the desktop's program for their type. The web page and the
// download addresses named in the messages are values of the installation,
// kept in the program key:
//   "Strona internetowa"        the program's web page,
//   "Adres pobierania pomocy"   where the help viewer can be downloaded,
//   "Adres pobierania PDF"      where a PDF reader can be downloaded;
// the two download addresses are named on Windows only: a Linux desktop
// installs its browser and PDF viewer from the distribution's packages.

#include <QString>

class QWidget;

namespace main_window {

QString StronaInternetowa();
// The folder of the help file and the manual.
QString FolderPomocy();

// "&Spis treści" and "&Indeks": the manual's contents or index after the
// file check.
void PomocSpis();
void PomocIndeks();
// "&Podręcznik użytkownika (pdf)": the manual after the file check.
void PomocPodrecznik();
// "S&trona internetowa programu": the web page; an address that is not an
// http or https one, or a browser that does not start, does nothing.
void PomocInternet();
// "Mam pytanie... (E-Mail)": a question to the support mailbox.
void PomocPytanie();
// "&O programie": the about box, modal over `owner`.
void PomocOProgramie(QWidget *owner);

} // namespace main_window
