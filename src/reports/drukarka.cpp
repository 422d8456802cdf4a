#include "reports/drukarka.h"

#include "core/forms/plikdialog.h"
#include "core/programsettings.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>

namespace reports {

namespace {

// The printer last accepted in the platform's dialog. Released before the
// application object goes, while the print support is still loaded.
std::unique_ptr<QPrinter> &ustawiona()
{
    static std::unique_ptr<QPrinter> *p = [] {
        static std::unique_ptr<QPrinter> drukarka;
        qAddPostRoutine([] { drukarka.reset(); });
        return &drukarka;
    }();
    return *p;
}

} // namespace

QString &DrukarkaBiezaca()
{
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
    nazwy.removeAll(kDrukarkaPdf);
    nazwy << kDrukarkaPdf;
    return nazwy;
}

QString DrukarkaNazwa(const QPrinter &p)
{
    return p.outputFormat() == QPrinter::PdfFormat ? kDrukarkaPdf : p.printerName();
}

std::unique_ptr<QPrinter> DrukarkaDoUstawienia()
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QString nazwa = DrukarkaBiezaca();
    const QPrinter *u = ustawiona().get();
    if (u && DrukarkaNazwa(*u) == nazwa) {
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
        p->setOutputFormat(QPrinter::PdfFormat);
    } else {
        p->setPrinterName(nazwa);
    }
    return p;
}

void DrukarkaPrzyjmij(std::unique_ptr<QPrinter> p)
{
    if (p)
        DrukarkaBiezaca() = DrukarkaNazwa(*p);
    ustawiona() = std::move(p);
}

QPrinter *DrukarkaDoWydruku(std::unique_ptr<QPrinter> &wlasna)
{
    if (QPrinter *u = ustawiona().get(); u && DrukarkaNazwa(*u) == DrukarkaBiezaca())
        return u;
    wlasna = DrukarkaDoUstawienia();
    return wlasna.get();
}

bool DrukarkaUstaw(QWidget *parent)
{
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

QString PlikPdfWybierz(QWidget *parent, const QString &proponowany)
{
    QFileInfo fi(proponowany);
    QString folder = fi.isAbsolute() ? fi.absolutePath() : QString();
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = !core::FolderRoboczy.isEmpty() && QDir(core::FolderRoboczy).exists()
                     ? core::FolderRoboczy
                     : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog dlg(parent, kDrukarkaPdf, folder, QStringLiteral("Dokument PDF (*.pdf)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("pdf"));
    dlg.setLabelText(QFileDialog::Accept, QStringLiteral("Zapisz"));
    dlg.setLabelText(QFileDialog::Reject, QStringLiteral("Anuluj"));
    if (!fi.fileName().isEmpty())
        dlg.selectFile(fi.fileName());
    core::PlikDialogKolumny(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

} // namespace reports
