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
#ifdef Q_OS_WIN
const QString kAdresPomocyDomyslny = QStringLiteral("https://www.wolvar.example/pobierz/hhupd.exe");
const QString kAdresPdfDomyslny = QStringLiteral("https://get.adobe.com/reader/");
#endif

QString ustawienie(const char *name, const QString &fallback)
{
    try {
        return core::RegRead(core::ProgramKluczBiezacy(), QString::fromLatin1(name), fallback);
    } catch (...) {
        return fallback;
    }
}

// The end of the file check's message when no program opens the file: on
// Windows where to download the viewer, on Linux which package brings one.
QString promptPomocy()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Aby otworzyć pliki pomocy wymagane jest zainstalowanie systemu pomocy HTML Help "
                          "(hhupd.exe). Program do pobrania pod adresem: ")
        + ustawienie("Adres pobierania pomocy", kAdresPomocyDomyslny)
        + QStringLiteral(" lub z katalogu Dodatki dysku instalacyjnego programu.");
#else
    return QStringLiteral("Aby otworzyć pomoc, wymagana jest przeglądarka internetowa: zainstaluj ją z pakietów "
                          "systemu (na przykład firefox-esr lub chromium).");
#endif
}

QString promptPodrecznika()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Aby otworzyć podręcznik użytkownika wymagane jest zainstalowanie przeglądarki "
                          "Acrobat Reader. Program do pobrania pod adresem: ")
        + ustawienie("Adres pobierania PDF", kAdresPdfDomyslny) + QLatin1Char('.');
#else
    return QStringLiteral("Aby otworzyć podręcznik użytkownika, wymagana jest przeglądarka plików PDF: "
                          "zainstaluj ją z pakietów systemu (na przykład evince lub okular).");
#endif
}

// One file of the help folder after the file check. A desktop that opens
// nothing (no xdg-open) is told where the manual is, to open it by hand.
void otworz(const QString &name, const QString &prompt)
{
    const QString folder = FolderPomocy();
    if (!forms_common::FileCanOpen(name, folder, prompt))
        return;
    const QString path = QDir(folder).filePath(name);
    const auto nieOtwarto = [path, prompt] {
        core::Komunikat(nullptr, core::MessageBox::Information, core::ProgramTytul(),
                        QStringLiteral("Nie można otworzyć pliku pomocy: w systemie brak programu, który otwiera "
                                       "pliki (xdg-open z pakietu xdg-utils), albo program ten nie zadziałał. "
                                       "Podręcznik użytkownika znajduje się w pliku: ")
                            + QDir::toNativeSeparators(path) + QStringLiteral(" – można go otworzyć samodzielnie. ")
                            + prompt);
    };
    if (!platform::shell::openFile(path, nieOtwarto))
        nieOtwarto();
}

} // namespace

QString StronaInternetowa() { return ustawienie("Strona internetowa", kStronaDomyslna); }

QString FolderPomocy()
{
    HelpFileSet();   // after a change of "Folder pomoc" too
    return QFileInfo(HelpFile()).path();
}

void PomocSpis() { otworz(QStringLiteral("Pelikor.html"), promptPomocy()); }

void PomocIndeks() { otworz(QStringLiteral("Indeks.html"), promptPomocy()); }

void PomocPodrecznik() { otworz(QStringLiteral("Pelikor.pdf"), promptPodrecznika()); }

void PomocInternet()
{
    try {
        // Only a web address is opened; one the desktop cannot open (no
        // browser) is said so.
        forms_common::StronaOtworz(nullptr, StronaInternetowa());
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
