#pragma once

// The program's current printer: the one every print goes to. The print
// dialog's printer list and its "Ustaw", the main window's "Baza > Ustaw >
// Drukarkę...", the margins dialog and the preview's print choose it.
//
// Beside the installed printers a PDF file is always offered
// ("Drukuj do pliku (PDF)"), so a desktop without any printer (no CUPS
// queue, a laptop away from the office) prints too.
//
// The current printer is known by its name (what the printer lists show and
// what the stored margins are kept under). A printer set up in the
// platform's print dialog is kept as the dialog left it (paper, duplex,
// the options of "Właściwości", print to a file) and printed on while its
// name is the current one:
//
//     std::unique_ptr<QPrinter> p = DrukarkaDoUstawienia();   // a copy to edit
//     QPrintDialog dlg(p.get(), parent);
//     if (dlg.exec() == QDialog::Accepted)
//         DrukarkaPrzyjmij(std::move(p));                      // Cancel changes nothing
//     ...
//     QPrinter *druk = DrukarkaDoWydruku(wlasna);             // at print time

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace core {
class Rozmowa;
}

namespace reports {

// The entry of the printer lists that prints to a PDF file.
inline const QString kDrukarkaPdf = QStringLiteral("Drukuj do pliku (PDF)");

// The name of the program's current printer: an installed printer's name,
// or kDrukarkaPdf (also when no printer is installed).
QString &DrukarkaBiezaca();
// The installed printers' names (the platform's; tests put their own).
std::function<QStringList()> &DrukarkiZainstalowane();
// What a printer list offers: the installed printers, then kDrukarkaPdf.
QStringList DrukarkiDoWyboru();
// The name under which a printer is listed: kDrukarkaPdf when it writes a
// PDF file, else its device name.
QString DrukarkaNazwa(const QPrinter &p);

// A printer set like the current one (the one last set up, while it is
// still current), for the platform's print dialog to edit.
std::unique_ptr<QPrinter> DrukarkaDoUstawienia();
// A printer the user accepted in the platform's dialog becomes the current
// printer, with everything set in the dialog (nullptr forgets the printer
// set up; the current name stays).
void DrukarkaPrzyjmij(std::unique_ptr<QPrinter> p);
// The printer to print on now: the one last set up while its name is the
// current one, else a new one for the current name, kept in `wlasna`.
QPrinter *DrukarkaDoWydruku(std::unique_ptr<QPrinter> &wlasna);

// The printer set-up ("Baza > Ustaw > Drukarkę...", the print dialog's
// "Ustaw"): the platform's print dialog over the current printer; "OK"
// makes the printer chosen there the current one, with its properties, and
// answers true; "Anuluj" changes nothing.
bool DrukarkaUstaw(QWidget *parent);

// The file proposed for a PDF printout whose name is `nazwa` (the name of
// what is printed, ReportNazwaPdf): that name in the folder the last PDF
// file of the session was chosen in (printed to, or set up in the
// platform's print dialog), else in the documents folder (the home folder
// without one). Never the last file itself: each printout is proposed
// under its own name.
QString PlikPdfProponowany(const QString &nazwa);

// The file a PDF print writes: asked in the program's file dialog (through
// the window context) proposing `proponowany` (a name alone: in the
// documents folder, the home folder without one); a name without a suffix
// gets ".pdf", and an existing file is replaced only when the user says
// so. Empty when the user cancels.
QString PlikPdfWybierz(QWidget *parent, const QString &proponowany);

// Why a printout cannot be written to the file `plik`, naming the file and
// the reason (its folder is missing, it is a folder, it may not be
// written); empty when it can. A file that was not there is not left
// behind by the check.
QString PlikWydrukuBlad(const QString &plik);

// Whether a printout or an export may be written to `plik`: a file that is
// not there yet may; an existing one only when the user agrees to replace
// it and it can be written now (a folder or a file without write access is
// refused with a message, before anything is produced).
bool PlikZastapic(core::Rozmowa &rozmowa, const QString &tytul, const QString &plik);

} // namespace reports
