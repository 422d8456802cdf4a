/*
 * Ties the database and tools menu commands to handlers that look up the open database entry
 * afresh at each click and do nothing, or just explain, when they cannot go on. Compaction and
 * copying on demand take the file away from the program for a while: windows are closed, the
 * database is disconnected, the file is worked on by its path and password, and the database is
 * connected again. The periodic run calls the same two admin functions unforced. The other
 * handlers open a modal dialog, change the user, or show a command to be typed in a terminal.
 */
#include "main_window/bazakomendy.h"

#include "admin/dlgBazaRejestr.h"
#include "admin/dlgBazaUzyt.h"
#include "admin/dlgBazaWlas.h"
#include "admin/dlgImport.h"
#include "admin/konserwacja.h"
#include "core/baza.h"
#include "core/bazacheck.h"
#include "core/forms/bazalista.h"
#include "core/errorreport.h"
#include "core/folderstartowy.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "main_window/mdiMenu.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <stdexcept>

namespace main_window {

namespace {

// Fetched from the window context at every call, so handlers bound once at start-up use the
// conversation that is current when they are clicked.
core::Rozmowa &rozmowa() { return core::KontekstOkien().rozmowa(); }

// The open database's entry; null (nothing to do) when none is open.
core::BazaWpis *otwarta()
{
    // The connection flag comes first: an entry that is current but not connected counts as no
    // open database. The pointer is borrowed, so callers must not delete it.
    return core::BazaPolaczona ? core::BazaBiezaca() : nullptr;
}

// A program of the suite: in the suite's programs folder, else beside this one.
QString programPakietu(const QString &name)
{
    // The suite's folder wins when both hold the program.
    for (const QString &folder : {core::FolderPakiet, core::ProgramFolder()}) {
        // An empty folder name would make QDir mean the current directory, and a program that
        // happened to lie there would be picked.
        if (folder.isEmpty())
            continue;
        // isFile is needed beside isExecutable because a directory can carry the execute
        // permission too.
        const QFileInfo fi(QDir(folder).filePath(name));
        if (fi.isFile() && fi.isExecutable())
            return fi.absoluteFilePath();
    }
    return QString();
}

// A word as a terminal's shell takes it: as it is when it holds only
// letters, digits and "/._-+:,=", else between single quotes (a quote in it
// written as '\'').
QString wPowloce(const QString &slowo)
{
    // The hyphen stands last in the set so that it means itself and not a range. The set knows
    // only plain Latin letters, so a word with a Polish letter or a blank is quoted, and an empty
    // word, which "+" does not match, comes out as two quotes.
    static const QRegularExpression zwykle(QStringLiteral("^[A-Za-z0-9/._+:,=-]+$"));
    if (zwykle.match(slowo).hasMatch())
        return slowo;
    QString w = slowo;
    // The inserted text closes the quoted part, adds an escaped quote and opens a new part: a'b
    // becomes 'a'\''b', which the shell joins back into one word.
    w.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + w + QLatin1Char('\'');
}

} // namespace

// The order of steps matters. Every early return lies before BaseDisconnect and leaves the
// database connected; after it no branch returns, so the reopening follows whichever of the two
// tasks was run.
void KonserwacjaTeraz(bool defrag, core::Rozmowa &ask)
{
    core::BazaWpis *w = otwarta();
    if (!w)
        return;
    // A copy without a folder to go to is refused before any window closes.
    if (!defrag) {
        if (const QString blad = admin::FolderKopiiBlad(admin::NazwaBazy(w->Folder)); !blad.isEmpty()) {
            ask.komunikat(core::MessageBox::Warning, QStringLiteral("Błąd kopiowania bazy"), blad);
            return;
        }
    }
    if (!admin::OknaZamknij(defrag ? QStringLiteral("Przed wykonaniem defragmentacji bazy wymagane jest zamknięcie "
                                                    "wszystkich okien programu. Zamknąć okna i kontynuować?")
                                   : QStringLiteral("Przed wykonaniem archiwizacji bazy wymagane jest zamknięcie "
                                                    "wszystkich okien programu. Zamknąć okna i kontynuować?"),
                            ask))
        return;
    // Path and password are copied out of the entry while the database is still connected, so
    // nothing after BaseDisconnect reads through w.
    const QString path = w->Folder;
    const core::HasloJawne haslo = w->Haslo.tekst();
    core::BaseDisconnect();
    // The argument true forces the task even when it is not due; KonserwacjaOkresowa passes false
    // to the same functions.
    if (defrag)
        admin::BaseDefrag(path, haslo, true, ask);
    else
        admin::BaseToArchiw(path, haslo, true, ask);
    // Nothing the task reports is tested here, so reopening is tried after a failed compaction or
    // copy as well. The text is for the case when the reopening itself fails.
    admin::BazaPolaczPonownie(defrag ? QStringLiteral("Ponowne otwarcie bazy po defragmentacji nie powiodło się. "
                                                      "Zamknij i uruchom program ponownie.")
                                     : QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom "
                                                      "program ponownie."),
                              ask);
}

// A cancelled login or an empty id leaves both the entry's user and the logged-in user as they
// were. On success the two are set together so that they keep naming the same person.
void ZmianaUzytkownika(core::Rozmowa &ask)
{
    core::BazaWpis *w = otwarta();
    if (!w)
        return;
    QString id;
    if (!core::BaseLogin(core::BazaDb, id, true, ask) || id.isEmpty())
        return;
    w->Uzytkownik = id;
    core::BaseSetUser(core::BazaDb, id);
}

QString KomunikatAktualizacji()
{
    // The three texts go into one arg() call, which replaces all the markers in a single pass.
    // With chained calls, a "%1" inside the folder path would be taken for a marker.
    return QStringLiteral(
               "Program %1 w wersji %2 nie aktualizuje się sam: nie ma przy nim programu aktualizującego.\n\n"
               "Aby przejść na nową wersję:\n"
               "1. Utwórz kopię każdej bazy danych (menu Baza, polecenie Utwórz kopię...).\n"
               "2. Zamknij program i zainstaluj nową wersję tak, jak zainstalowano obecną: pakietem systemu "
               "albo z jej źródeł poleceniem cmake --install (program jest w folderze %3).\n"
               "3. Uruchom program: przy otwarciu bazy danych zaproponuje aktualizację jej struktury.")
        .arg(core::ProgramTytul(), core::ProgramWersja(), QDir::toNativeSeparators(core::ProgramFolder()));
}

// The menu handler uses the result only to learn whether the title belongs to the call, by
// comparing it with the bare path. The added blank makes the two differ even when the title is
// empty.
QString AktualizatorPolecenie(const QString &file, const QString &title)
{
    // Midnight local time at the start of that day, compared strictly: a file stamped 00:00
    // exactly gets no title, one stamped a second later does.
    const QDateTime granica(QDate(2005, 9, 25), QTime(0, 0));
    if (QFileInfo(file).lastModified() > granica)
        return file + u' ' + title;
    return file;
}

// Several handlers capture the window by reference, so menu must live as long as its commands can
// be called.
void BazaPoleceniaUstaw(mdiMenu &menu)
{
    menu.setCommand(QStringLiteral("mnuNarzDefrag"), [] { KonserwacjaTeraz(true, rozmowa()); });
    menu.setCommand(QStringLiteral("mnuNarzArchiw"), [] { KonserwacjaTeraz(false, rozmowa()); });
    menu.setCommand(QStringLiteral("mnuNarzZapisz"), [] {
        if (core::BazaWpis *w = otwarta())
            admin::BaseSaveAs(w->Folder, rozmowa());
    });
    menu.setCommand(QStringLiteral("mnuNarzNapraw"), [] {
        if (core::BazaWpis *w = otwarta())
            admin::BaseReapir(w->Folder, rozmowa());
    });
    menu.setCommand(QStringLiteral("mnuNarzOdtworz"), [&menu] {
        core::BazaWpis *w = otwarta();
        if (!w)
            return;
        // The connection is tested again afterwards because the earlier check says nothing about
        // the state the restore ends in; without a connected database there is nothing to
        // initialise from.
        admin::BaseFromArchiw(w->Folder, rozmowa());
        // The restored file may hold other registers and months.
        if (core::BazaPolaczona)
            menu.ProgramBaseInit();
    });
    menu.setCommand(QStringLiteral("mnuNarzZmienUzyt"), [] { ZmianaUzytkownika(rozmowa()); });
    menu.setCommand(QStringLiteral("mnuNarzKreator"), [] {
        // The wizard is a command-line program: the command says where it
        // is and what it does, instead of starting it without a window.
        const QString wizard = core::BazomirSciezka();
        if (wizard.isEmpty()) {
            rozmowa().komunikat(core::MessageBox::Information, core::ProgramTytul(), core::KomunikatBrakBazomira());
            return;
        }
        // Whole commands to paste into a terminal, the file in the folder
        // of the databases: "Folder baza" when it names one, else the
        // program's own (the wizard makes that one when it is missing).
        QString folder = QDir::fromNativeSeparators(core::FolderBaza.trimmed());
        // A relative folder would mean a different place in a terminal with another current
        // directory, so only an absolute path to an existing folder is taken from the setting.
        if (!QFileInfo(folder).isAbsolute() || !QFileInfo(folder).isDir())
            folder = core::FolderBazDomowy();
        const QString program = wPowloce(QDir::toNativeSeparators(wizard));
        // Each path is quoted as a whole word, so a folder such as "Moje bazy" does not split the
        // pasted command. The last value is part of a sentence, not of a command, and stays
        // unquoted.
        rozmowa().komunikat(
            core::MessageBox::Information, core::ProgramTytul(),
            QStringLiteral("Kreator baz danych Bazomir działa w wierszu poleceń: polecenie wpisz w terminalu.\n\n"
                           "Firma demonstracyjna do nauki (kreator dopisze ją do podręcznej listy baz):\n"
                           "%1 --demo %2\n\n"
                           "Nowa, pusta baza firmy (zamiast Firma wpisz nazwę pliku; z opcją --haslo kreator "
                           "zapyta o hasło bazy):\n"
                           "%1 --nowa %3\n\n"
                           "Plik bazy zapisz w folderze baz: %4 (kreator utworzy go, gdy go nie ma).\n"
                           "Inne polecenia: --dopisz PLIK.mdb (dopisanie bazy do podręcznej listy baz), "
                           "--aktualizuj PLIK.mdb (aktualizacja struktury bazy), --strony4k PLIK.mdb "
                           "(przepisanie bazy z hasłem na strony szyfru 4 KB), --pomoc (opis poleceń).\n\n"
                           "Bazę utworzoną kreatorem otwiera polecenie Otwórz z menu Baza.")
                .arg(program, wPowloce(QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("Demo.mdb")))),
                     wPowloce(QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("Firma.mdb")))),
                     QDir::toNativeSeparators(folder)));
    });
    menu.setCommand(QStringLiteral("mnuNarzWersja"), [&menu] {
        try {
            const QString file = programPakietu(QStringLiteral("aktimo"));
            if (file.isEmpty()) {
                rozmowa().komunikat(core::MessageBox::Information, core::ProgramTytul(), KomunikatAktualizacji());
                return;
            }
            QStringList args;
            // The joined command line serves only as a test here. The title is passed as a
            // separate list item, so its blanks do not break it into several arguments.
            if (AktualizatorPolecenie(file, menu.windowTitle()) != file)
                args << menu.windowTitle();
            // A failed start is turned into an exception so that it ends in the same report as an
            // error thrown earlier in the block.
            if (!QProcess::startDetached(file, args, core::ProgramFolder()))
                throw std::runtime_error("start");
        } catch (...) {
            core::ErrorReport(QStringLiteral("mnuNarzWersja_Click"));
        }
    });
    menu.setCommand(QStringLiteral("mnuBazaZab"), [&menu] {
        if (!otwarta())
            return;
        // The Klepsydra covers only the building of the dialog. It must be released before exec,
        // which does not return until the user closes the dialog.
        core::Klepsydra klepsydra;
        admin::dlgBazaWlas dlg(&menu);
        klepsydra.zwolnij();
        dlg.exec();
    });
    // Unlike the neighbouring commands this one does not ask for an open database, so the list can
    // be reached when none is open.
    menu.setCommand(QStringLiteral("mnuBazaLista"), [&menu] {
        core::Klepsydra klepsydra;
        admin::dlgBazaRejestr dlg(&menu);
        klepsydra.zwolnij();
        dlg.exec();
    });
    menu.setCommand(QStringLiteral("mnuBazaUzyt"), [&menu] {
        if (!otwarta())
            return;
        {
            // The inner block destroys the dialog before the logged-in user is read again below.
            core::Klepsydra klepsydra;
            admin::dlgBazaUzyt dlg(&menu);
            klepsydra.zwolnij();
            dlg.exec();
        }
        // Changes of the logged-in user take effect at once.
        core::BaseSetUser(core::BazaDb, core::UzytkownikId);
    });
    menu.setCommand(QStringLiteral("mnuNarzImport"), [&menu] {
        if (!otwarta())
            return;
        core::Klepsydra klepsydra;
        admin::dlgImport dlg(&menu);
        klepsydra.zwolnij();
        dlg.exec();
    });
}

// Compaction comes before the copy, so when both are due the copy is made from the compacted file.
// Unlike KonserwacjaTeraz, this neither closes windows nor disconnects or reopens anything.
void KonserwacjaOkresowa(const QString &path, const QString &haslo)
{
    admin::PozostalosciKopiiUsun(path);
    admin::BaseDefrag(path, haslo, false, core::RozmowaOkna());
    admin::BaseToArchiw(path, haslo, false, core::RozmowaOkna());
}

} // namespace main_window
