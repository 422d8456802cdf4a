/*
 * Keeps the session's current printer and prepares the files that printouts are written to. The
 * printer is held as a name plus, optionally, the QPrinter last accepted in the dialog, which is
 * used only while its name equals the current one. The set-up dialog edits a separate copy, which
 * replaces the stored printer on OK. The file functions propose a PDF name, ask before replacing a
 * file and try out whether it can be written. This state lives in function statics without a lock,
 * so the calls belong on one thread.
 */
#include "reports/drukarka.h"

#include "core/folderstartowy.h"
#include "core/kontekst.h"
#include "core/rozmowa.h"
#include "platform/files/zapispliku.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace reports {

namespace {

// The printer last accepted in the platform's dialog. Released before the
// application object goes, while the print support is still loaded.
std::unique_ptr<QPrinter> &ustawiona()
{
    // The initialiser runs once, on first use, so the clean-up routine is registered once. Qt
    // calls it while the application object is being destroyed; the static's own destructor runs
    // later and finds the pointer already empty.
    static std::unique_ptr<QPrinter> *p = [] {
        static std::unique_ptr<QPrinter> drukarka;
        qAddPostRoutine([] { drukarka.reset(); });
        return &drukarka;
    }();
    return *p;
}

// The last PDF file chosen in this session: its folder is where the next
// PDF is proposed.
QString &ostatniPdf()
{
    // Holds the full path, not just the folder, and is empty until a PDF is chosen. Both
    // DrukarkaPrzyjmij and PlikPdfWybierz write it.
    static QString plik;
    return plik;
}

} // namespace

// Callers change the current printer by assigning through the reference. That leaves the printer
// set up earlier in place: it is passed over while the names differ and used again once its name
// returns.
QString &DrukarkaBiezaca()
{
    // The system default is asked for once, at the first call; a later change of it in the system
    // is not picked up.
    static QString nazwa = [] {
        const QString domyslna = QPrinterInfo::defaultPrinterName();
        return domyslna.isEmpty() ? kDrukarkaPdf : domyslna;
    }();
    return nazwa;
}

std::function<QStringList()> &DrukarkiZainstalowane()
{
    static std::function<QStringList()> f = [] { return QPrinterInfo::availablePrinterNames(); };
    return f;
}

QStringList DrukarkiDoWyboru()
{
    QStringList nazwy = DrukarkiZainstalowane() ? DrukarkiZainstalowane()() : QStringList();
    // Removing the entry before appending it keeps it in the list exactly once and last, even if
    // the installed list already has that name. An empty function in DrukarkiZainstalowane()
    // leaves this entry alone.
    nazwy.removeAll(kDrukarkaPdf);
    nazwy << kDrukarkaPdf;
    return nazwy;
}

QString DrukarkaNazwa(const QPrinter &p)
{
    // Decided by the output format, so all PDF printers share one name whatever file they write
    // to.
    return p.outputFormat() == QPrinter::PdfFormat ? kDrukarkaPdf : p.printerName();
}

// QPrinter cannot be copied, so a new one is built and the settings are carried over one by one. A
// setting not listed here stays behind on the stored printer, so a new one that the dialog should
// show again has to be added.
std::unique_ptr<QPrinter> DrukarkaDoUstawienia()
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QString nazwa = DrukarkaBiezaca();
    const QPrinter *u = ustawiona().get();
    if (u && DrukarkaNazwa(*u) == nazwa) {
        // The target comes first and the settings after it, because paper, duplex and paper source
        // depend on the chosen device.
        if (u->outputFormat() == QPrinter::PdfFormat) {
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(u->outputFileName());
        } else {
            p->setPrinterName(u->printerName());
        }
        p->setPageLayout(u->pageLayout());
        p->setDuplex(u->duplex());
        p->setColorMode(u->colorMode());
        p->setPaperSource(u->paperSource());
    } else if (nazwa == kDrukarkaPdf || nazwa.isEmpty()) {
        // Unlike the branch above, this one sets no output file name.
        p->setOutputFormat(QPrinter::PdfFormat);
    } else {
        p->setPrinterName(nazwa);
    }
    return p;
}

void DrukarkaPrzyjmij(std::unique_ptr<QPrinter> p)
{
    if (p) {
        // The name and the file must be read here, before the move below empties `p`.
        DrukarkaBiezaca() = DrukarkaNazwa(*p);
        if (p->outputFormat() == QPrinter::PdfFormat && !p->outputFileName().isEmpty())
            ostatniPdf() = p->outputFileName();
    }
    // This destroys the printer stored before, so a pointer that DrukarkaDoWydruku took from the
    // store must not be used after this call.
    ustawiona() = std::move(p);
}

// The result is not the caller's to delete. It belongs either to the store, in which case `wlasna`
// is left untouched, or to `wlasna`, which must then outlive the printing.
QPrinter *DrukarkaDoWydruku(std::unique_ptr<QPrinter> &wlasna)
{
    if (QPrinter *u = ustawiona().get(); u && DrukarkaNazwa(*u) == DrukarkaBiezaca())
        return u;
    wlasna = DrukarkaDoUstawienia();
    return wlasna.get();
}

bool DrukarkaUstaw(QWidget *parent)
{
    // Declared before the dialog, which works on it through a raw pointer, so on Cancel the dialog
    // goes first. After OK the move changes only the owner, and the dialog's pointer stays good
    // until the function returns.
    std::unique_ptr<QPrinter> p = DrukarkaDoUstawienia();
    QPrintDialog dlg(p.get(), parent);
    dlg.setWindowTitle(QStringLiteral("Ustawienia drukarki"));
    // The printer, its properties and the file of a PDF; what to print is
    // chosen when printing.
    dlg.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (auto *przyciski = dlg.findChild<QDialogButtonBox *>())
        if (QPushButton *ok = przyciski->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    DrukarkaPrzyjmij(std::move(p));
    return true;
}

QString PlikPdfProponowany(const QString &nazwa)
{
    return QDir(core::FolderStartowy(core::RodzajFolderu::Dokumenty, ostatniPdf())).filePath(nazwa);
}

QString PlikPdfWybierz(QWidget *parent, const QString &proponowany)
{
    // A name alone is proposed in the documents folder.
    core::Rozmowa nadOknem(parent);
    core::Rozmowa &rozmowa = core::RozmowaKontekstu(nadOknem);
    QString plik = rozmowa.plikWybierz(kDrukarkaPdf, proponowany, true,
                                       {QStringLiteral("Dokument PDF (*.pdf)"), core::RodzajFolderu::Dokumenty});
    if (plik.isEmpty())
        return {};
    // The suffix has to be added before the check for an existing file: "raport" becomes
    // "raport.pdf", and that is the file the user is asked about. "raport.2024" already has a
    // suffix and stays as it is.
    if (QFileInfo(plik).suffix().isEmpty())
        plik += QStringLiteral(".pdf");
    if (!PlikZastapic(rozmowa, kDrukarkaPdf, QDir::toNativeSeparators(plik)))
        return {};
    // Reached only when the file may be written, so a cancelled choice does not move the folder
    // proposed next time.
    ostatniPdf() = plik;
    return plik;
}

QString PlikWydrukuBlad(const QString &plik)
{
    // A link to no file: the trial below would make the file it names.
    if (const QString dowiazanie = platform::files::DowiazanieDoNiczego(plik); !dowiazanie.isEmpty())
        return dowiazanie;
    const QFileInfo fi(plik);
    const QString folder = QDir::toNativeSeparators(fi.absolutePath());
    QString powod;
    if (plik.isEmpty()) {
        powod = QStringLiteral("nie podano nazwy pliku");
    } else if (fi.isDir()) {
        powod = QStringLiteral("to jest nazwa folderu");
    } else if (!QFileInfo(fi.absolutePath()).isDir()) {
        powod = QStringLiteral("folder %1 nie istnieje").arg(folder);
    } else {
        // Must be read before the open, which creates a missing file. It decides whether the trial
        // file is removed, so a file that was already there is kept.
        const bool byl = fi.exists();
        // A real open gives the system's own answer instead of one worked out from permission
        // bits. Without O_TRUNC, and with nothing written, an existing file keeps its content.
        const int fd = ::open(QFile::encodeName(plik).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        // Saved at once, since later calls may overwrite errno.
        const int blad = fd < 0 ? errno : 0;
        if (fd >= 0) {
            ::close(fd);
            // The trial file goes.
            if (!byl)
                QFile::remove(plik);
            return {};
        }
        // The length is tested first because it has its own remedy. Otherwise a file that was
        // there puts the blame on the file, and a new one on its folder.
        powod = blad == ENAMETOOLONG ? QStringLiteral("nazwa pliku jest za długa dla systemu plików; skróć ją")
            : byl                    ? QStringLiteral("brak prawa zapisu pliku albo plik jest otwarty w innym programie")
                                     : QStringLiteral("brak prawa zapisu w folderze %1").arg(folder);
    }
    // Both texts go in with one arg call, so a "%2" inside a path is not taken for a placeholder.
    return QStringLiteral("Nie można zapisać wydruku do pliku: %1 (%2). Wskaż inny plik i spróbuj ponownie.")
        .arg(QDir::toNativeSeparators(fi.absoluteFilePath()), powod);
}

bool PlikZastapic(core::Rozmowa &rozmowa, const QString &tytul, const QString &plik)
{
    const QFileInfo fi(plik);
    // A new file passes without a look at its folder; PlikWydrukuBlad makes that check.
    if (!fi.exists())
        return true;
    // A company's database is never taken for a file: the one the program
    // has open is refused, any other is named as a database in the question.
    const platform::files::CelZapisu cel = platform::files::RodzajCelu(plik);
    if (cel == platform::files::CelZapisu::BazaOtwarta) {
        rozmowa.komunikat(core::MessageBox::Information, tytul, platform::files::BazaNieDoZastapienia(plik, true));
        return false;
    }
    if (cel == platform::files::CelZapisu::Baza) {
        if (!rozmowa.pytanie(core::MessageBox::Question, tytul,
                             QStringLiteral("Plik: ") + plik
                                 + QStringLiteral(" jest plikiem bazy danych. Zastąpienie go usunie wszystkie dane "
                                                  "zapisane w tej bazie. Zastąpić bazę danych?"),
                             false))
            return false;
        // Reached only after the user has agreed to lose the database; an ordinary file takes the
        // other branch.
        platform::files::ZastapienieBazyDozwolone(plik);
    } else if (!rozmowa.pytanie(core::MessageBox::Question, tytul,
                                QStringLiteral("Plik: ") + plik
                                    + QStringLiteral(" istnieje na dysku. Zastąpić istniejący plik?"),
                                false)) {
        return false;
    }
    // The old file is replaced only by a complete new one: it must be
    // writable now, else the user is told before anything is produced.
    if (fi.isDir() || !fi.isWritable()) {
        rozmowa.komunikat(core::MessageBox::Information, tytul,
                          QStringLiteral("Brak dostępu do pliku: ") + plik
                              + QStringLiteral(". Sprawdź czy plik nie jest otwarty przez inny program / użytkownika. "
                                               "Usuń przyczynę błędu lub zmień nazwę pliku i spróbuj ponownie."));
        return false;
    }
    return true;
}

} // namespace reports
