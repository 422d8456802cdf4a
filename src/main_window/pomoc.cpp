#include "main_window/pomoc.h"

#include "core/errormail.h"
#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "forms_common/windows/windowservices.h"
#include "main_window/frmAbout.h"
#include "main_window/startup.h"
#include "platform/shell/shell.h"

#include <QDir>
#include <QFileInfo>

namespace main_window {

namespace {

const QString kStronaDomyslna = QStringLiteral("https://www.wolvar.example/pelikor");
const QString kAdresPomocyDomyslny = QStringLiteral("https://www.wolvar.example/pobierz/hhupd.exe");
const QString kAdresPdfDomyslny = QStringLiteral("https://get.adobe.com/reader/");

QString ustawienie(const char *name, const QString &fallback)
{
    try {
        return core::RegRead(core::ProgramKluczBiezacy(), QString::fromLatin1(name), fallback);
    } catch (...) {
        return fallback;
    }
}

QString promptPomocy()
{
    return QStringLiteral("Aby otworzyć pliki pomocy wymagane jest zainstalowanie systemu pomocy HTML Help "
                          "(hhupd.exe). Program do pobrania pod adresem: ")
        + ustawienie("Adres pobierania pomocy", kAdresPomocyDomyslny)
        + QStringLiteral(" lub z katalogu Dodatki dysku instalacyjnego programu.");
}

QString promptPodrecznika()
{
    return QStringLiteral("Aby otworzyć podręcznik użytkownika wymagane jest zainstalowanie przeglądarki "
                          "Acrobat Reader. Program do pobrania pod adresem: ")
        + ustawienie("Adres pobierania PDF", kAdresPdfDomyslny) + QLatin1Char('.');
}

// The help file after the file check. The desktop's viewer opens it at its
// own first page; it has no separate entry for the index.
void pomoc()
{
    const QString folder = FolderPomocy();
    if (!forms_common::FileCanOpen(QStringLiteral("Pelikor.chm"), folder, promptPomocy()))
        return;
    platform::shell::openFile(QDir(folder).filePath(QStringLiteral("Pelikor.chm")));
}

} // namespace

QString StronaInternetowa() { return ustawienie("Strona internetowa", kStronaDomyslna); }

QString FolderPomocy()
{
    HelpFileSet();   // after a change of "Folder pomoc" too
    return QFileInfo(HelpFile()).path();
}

void PomocSpis() { pomoc(); }

void PomocIndeks() { pomoc(); }

void PomocPodrecznik()
{
    const QString folder = FolderPomocy();
    if (!forms_common::FileCanOpen(QStringLiteral("Pelikor.pdf"), folder, promptPodrecznika()))
        return;
    platform::shell::openFile(QDir(folder).filePath(QStringLiteral("Pelikor.pdf")));
}

void PomocInternet()
{
    try {
        // Only a web address is opened; one the desktop cannot open (no
        // browser) is said so.
        const QString adres = StronaInternetowa();
        if (platform::shell::webAddress(adres).isValid() && !platform::shell::openWebPage(adres))
            core::Komunikat(nullptr, QMessageBox::Information, core::ProgramTytul(),
                            QStringLiteral("Nie można otworzyć strony internetowej ") + adres
                                + QStringLiteral(". Sprawdź, czy w systemie jest zainstalowana przeglądarka "
                                                 "internetowa."));
    } catch (...) {
        core::ErrorLog(QStringLiteral("PomocInternet"));
    }
}

void PomocPytanie() { core::MailPytanie(); }

void PomocOProgramie(QWidget *owner)
{
    frmAbout box(owner);
    box.exec();
}

} // namespace main_window
