// The print dialog and the preview, driven as a user drives them: the
// template sets and their buttons, the remembered settings, printing to a
// PDF printer (the same pages as the preview), "Nie zamykaj okna", the
// preview's navigation and zoom, and a report sent as a mail attachment.

#include "raportytest.h"

#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "core/programcontext.h"
#include "core/rozmowatest.h"
#include "fixtures/mainbridges.h"
#include "fixtures/zalogowany.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolclick.h"
#include "platform/controls/wolparam.h"
#include "platform/files/zapispliku.h"
#include "platform/mail/mail.h"
#include "reports/drukarka.h"
#include "reports/rapIdent.h"
#include "reports/rapParMargin.h"
#include "reports/rapPrint.h"
#include "reports/rapView.h"
#include "reports/wydruk.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QMainWindow>
#include <QScreen>
#include <QtTest>
#include <cerrno>
#include <optional>

using namespace reports;

class TstRapPrint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void podgladNaSrodkuEkranu();
    void przyciskiIZestawy();
    void zapamietajUstawienia();
    void drukNaDrukarcePdf();
    void drukDoPlikuNiezapisywalnego_data();
    void drukDoPlikuNiezapisywalnego();
    void drukPdfNaPelnymDysku();
    void zlaDataParametru();
    void kontrahentParametru();
    void nieZamykajOkna();
    void podglad();
    void podgladKlawiszami();
    void nazwaPdf_data();
    void nazwaPdf();
    void wyslijPdf_data();
    void wyslijPdf();
    void identyfikatory();
    void drukarkaZMarginesow();
    void drukDoPlikuBezDrukarki();
    void drukDoPlikuBazyFirmy();
    void podgladDrukDoPliku();
    void ustawieniaDrukarki();
    void zapamietanySzablonNieistniejacy();
    void postepRaportu_data();
    void postepRaportu();

private:
    rapPrint *otworz(const QString &dok, const QString &rap, const QString &caption, std::vector<QVariant> par = {});
    // No print queue on the desktop and no test printer: the real printing
    // path, with a PDF file as the only printer.
    void bezDrukarek();
    // The desktop's documents folder, made in the test's folder; empty when
    // it could not be set.
    QString folderDokumentow();
    std::optional<fixture::Zalogowany> m_zalogowany;   // the level and the registers, put back after each test
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<raportytest::KontekstRaportu> m_kontekst;
    QString m_drukarkaPrzed;
    QStringList m_komunikaty;
    core::MessageBox::StandardButton m_odpowiedz = core::MessageBox::Ok;
    QString m_pdf;
};

void TstRapPrint::init()
{
    m_zalogowany.emplace();
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
    raportytest::wypelnij(m_env->db());
    m_zalogowany->poziom(QStringLiteral("E+W"));
    core::RejestrKasaId = 1;
    core::RejestrBankId = 1;
    core::RejestrPbkId = 1;
    RapStylZapomnij();
    m_kontekst = std::make_unique<raportytest::KontekstRaportu>(m_env->db());
    m_komunikaty.clear();
    m_odpowiedz = core::MessageBox::Ok;
    core::KomunikatPresenterSet([this](core::MessageBox::Icon, const QString &title, const QString &text,
                                       core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        m_komunikaty << title + QStringLiteral(": ") + text;
        return m_odpowiedz;
    });
    m_pdf = m_env->path(QStringLiteral("drukarka.pdf"));
    m_drukarkaPrzed = rapPrint::DrukarkaBiezaca();
    rapPrint::DrukarkaTestowa() = [this](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(m_pdf);
    };
}

void TstRapPrint::cleanup()
{
    if (rapPrint *d = rapPrint::Otwarty())
        delete d;
    rapPrint::DrukarkaTestowa() = {};
    rapPrint::PodgladTestowy() = {};
    rapPrint::DrukarkiZainstalowane() = [] { return QPrinterInfo::availablePrinterNames(); };
    DrukarkaPrzyjmij(nullptr);
    rapPrint::DrukarkaBiezaca() = m_drukarkaPrzed;
    core::FolderRoboczy.clear();
    platform::mail::setComposer({});
    core::KomunikatPresenterSet({});
    m_kontekst.reset();
    m_zalogowany.reset();
    m_env.reset();
}

void TstRapPrint::bezDrukarek()
{
    rapPrint::DrukarkaTestowa() = {};
    rapPrint::DrukarkiZainstalowane() = [] { return QStringList(); };
    rapPrint::DrukarkaBiezaca() = kDrukarkaPdf;
    core::FolderRoboczy = m_env->dir();
}

QString TstRapPrint::folderDokumentow()
{
    const QString dokumenty = m_env->path(QStringLiteral("Dokumenty"));
    QFile dirs(m_env->path(QStringLiteral("config/user-dirs.dirs")));
    if (!QDir().mkpath(dokumenty) || !dirs.open(QIODevice::WriteOnly))
        return {};
    dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(dokumenty) + "\"\n");
    return dokumenty;
}

namespace {

// The platform's print dialog driven as a user does: the PDF file entry of
// its printer list, the file's name, the copies, then its OK button.
void drukujDoPliku(QPrintDialog *dlg, const QString &plik, int kopie)
{
    auto *drukarki = dlg->findChild<QComboBox *>(QStringLiteral("printers"));
    QVERIFY(drukarki);
    const int pdf = drukarki->findText(QStringLiteral("PDF"), Qt::MatchContains);
    QVERIFY(pdf >= 0);
    drukarki->setCurrentIndex(pdf);
    auto *nazwa = dlg->findChild<QLineEdit *>(QStringLiteral("filename"));
    QVERIFY(nazwa && nazwa->isEnabled());
    nazwa->setText(plik);
    if (auto *ile = dlg->findChild<QSpinBox *>(QStringLiteral("copies")))
        ile->setValue(kopie);
    auto *przyciski = dlg->findChild<QDialogButtonBox *>();
    QVERIFY(przyciski);
    QTest::mouseClick(przyciski->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

} // namespace

rapPrint *TstRapPrint::otworz(const QString &dok, const QString &rap, const QString &caption, std::vector<QVariant> par)
{
    ReportPrint(nullptr, dok, rap, caption, par);
    rapPrint *d = rapPrint::Otwarty();
    if (d)
        (void)QTest::qWaitForWindowExposed(d);
    return d;
}

// The document set first; the second button for a "Raport " caption, the
// third otherwise; buttons of an empty kind disabled; the parameter tab
// only with parameters; commands only with templates.
void TstRapPrint::przyciskiIZestawy()
{
    rapPrint *d = otworz(QStringLiteral("DOKKP"), QStringLiteral("KADOK"), QStringLiteral("Wydruk - Dokumenty kasowe"),
                         {1, QStringLiteral("KP"), QStringLiteral("1/2024")});
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("Wydruk - Dokumenty kasowe"));
    QVERIFY(d->toolDokument->isChecked());
    QVERIFY(!d->toolRaport->isVisible());
    QVERIFY(d->toolKartoteka->isVisible());
    QCOMPARE(d->lstSzablon->count(), 3);
    QCOMPARE(d->Szablon(), QStringLiteral("rapDOKKP1"));
    QCOMPARE(d->lstSzablon->item(2)->text(), QStringLiteral("A5\tDokument kasowy"));
    QVERIFY(!d->tabPrint->isTabVisible(1));
    QTest::mouseClick(d->toolKartoteka, Qt::LeftButton);
    QCOMPARE(d->zadanie().masSzab, QStringLiteral("KADOK"));
    QCOMPARE(d->lstSzablon->count(), 2);
    QVERIFY(d->cmdPodglad->isEnabled());
    // A second call works on the open dialog and lists from empty.
    rapPrint *e = otworz(QString(), QStringLiteral("RPDOK"), QStringLiteral("Raport - dokumenty kasowe"));
    QCOMPARE(e, d);
    QVERIFY(!d->toolDokument->isEnabled());
    QVERIFY(d->toolRaport->isVisible() && d->toolRaport->isChecked());
    QCOMPARE(d->lstSzablon->count(), 4);
    QVERIFY(d->tabPrint->isTabVisible(1));
    QCOMPARE(d->parParam->rows() - 1, 9);
    QCOMPARE(d->parParam->rowCaption(9), QStringLiteral("Porządek sortowania"));
    // A kind the catalogue does not know: nothing to print, but "Wyślij" stays.
    otworz(QStringLiteral("XXXXX"), QString(), QStringLiteral("Wydruk - nic"));
    QCOMPARE(d->lstSzablon->count(), 0);
    QVERIFY(!d->cmdDrukuj->isEnabled());
    QVERIFY(!d->cmdPodglad->isEnabled());
    QVERIFY(!d->cmdExport->isEnabled());
    QVERIFY(d->cmdWyslij->isEnabled());
    QVERIFY(!d->toolRaport->isEnabled() && !d->toolKartoteka->isEnabled());
}

// "Zapamiętaj ustawienia": No stores nothing; Yes stores the template, the
// option of the pressed button and the remembered parameters, which the
// next opening restores.
void TstRapPrint::zapamietajUstawienia()
{
    const QString c = QStringLiteral("Raport - dokumenty kasowe");
    rapPrint *d = otworz(QString(), QStringLiteral("RPDOK"), c);
    d->setSzablon(QStringLiteral("rapRPDOK2"));
    d->parParam->setRowValue(4, QStringLiteral("KW"));
    m_odpowiedz = core::MessageBox::No;
    d->ZapamietajUstawienia();
    QCOMPARE(core::RegReportKeyRead(c, QStringLiteral("Szablon")), QString());
    // Stored from the parameters' tab, where the template buttons are out
    // of sight: the pressed button's option all the same.
    d->tabPrint->setCurrentIndex(1);
    QVERIFY(!d->toolRaport->isVisible());
    m_odpowiedz = core::MessageBox::Yes;
    d->ZapamietajUstawienia();
    QCOMPARE(core::RegReportKeyRead(c, QStringLiteral("Szablon")), QStringLiteral("rapRPDOK2"));
    QCOMPARE(core::RegReportKeyRead(c, QStringLiteral("Opcja")), QStringLiteral("Raport"));
    QCOMPARE(core::RegReportKeyRead(c, QStringLiteral("Dokument")), QStringLiteral("KW"));
    d->close();
    QTRY_VERIFY(!rapPrint::Otwarty());
    d = otworz(QString(), QStringLiteral("RPDOK"), c);
    QCOMPARE(d->Szablon(), QStringLiteral("rapRPDOK2"));
    QCOMPARE(d->parParam->rowValue(4).toString(), QStringLiteral("KW"));
    // With the document button pressed the option is stored empty.
    const QString k = QStringLiteral("Wydruk - Dokumenty kasowe");
    d = otworz(QStringLiteral("DOKKP"), QStringLiteral("KADOK"), k);
    d->ZapamietajUstawienia();
    QCOMPARE(core::RegReportKeyRead(k, QStringLiteral("Opcja")), QString());
}

// "Drukuj" prints the chosen template with the copies of the box on the
// current printer (here a PDF printer): the pages of the preview.
void TstRapPrint::drukNaDrukarcePdf()
{
    platform::report::Report *podgladany = nullptr;
    int stronPodgladu = 0;
    QString tekstPodgladu;
    rapPrint::PodgladTestowy() = [&](platform::report::Report &r) {
        podgladany = &r;
        stronPodgladu = r.pageCount();
        const QString plik = m_env->path(QStringLiteral("podglad.pdf"));
        r.writePdf(plik);
        tekstPodgladu = raportytest::pdfTekst(plik);
    };
    rapPrint *d = otworz(QStringLiteral("DOKRK"), QString(), QStringLiteral("Wydruk - Raport kasowy nr 1/2024"),
                         {1, QStringLiteral("1/2024")});
    QTest::mouseClick(d->cmdPodglad, Qt::LeftButton);
    QVERIFY(podgladany);
    QVERIFY(d->cmdDrukuj->isEnabled());
    d->upLiczbaKopi->setValue(2);
    QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
    QTRY_VERIFY(!rapPrint::Otwarty());    // closes after printing
    QVERIFY(QFile::exists(m_pdf));
    QCOMPARE(raportytest::pdfStrony(m_pdf), 2 * stronPodgladu);
    const QString wydruk = raportytest::pdfTekst(m_pdf);
    QVERIFY(wydruk.contains(QLatin1String("Raport kasowy nr")));
    QCOMPARE(wydruk.count(QStringLiteral("Stan kasy na koniec")), 2);
    QVERIFY(tekstPodgladu.contains(QStringLiteral("Stan kasy na koniec")));
    QVERIFY(m_komunikaty.isEmpty());
}

void TstRapPrint::drukDoPlikuNiezapisywalnego_data()
{
    QTest::addColumn<QString>("plik");     // in the test's folder
    QTest::addColumn<QString>("powod");    // %1: the test's folder
    QTest::newRow("brak folderu") << "brak/wydruk.pdf" << "folder %1/brak nie istnieje";
    QTest::newRow("plik zamiast folderu") << "plik.txt/wydruk.pdf" << "folder %1/plik.txt nie istnieje";
    QTest::newRow("folder") << "folder.pdf" << "to jest nazwa folderu";
}

// A PDF file that cannot be written: the message names the file and why,
// nothing is written, and the window stays for another try.
void TstRapPrint::drukDoPlikuNiezapisywalnego()
{
    QFETCH(QString, plik);
    QFETCH(QString, powod);
    QVERIFY(QDir(m_env->dir()).mkdir(QStringLiteral("folder.pdf")));
    QFile zwykly(m_env->path(QStringLiteral("plik.txt")));
    QVERIFY(zwykly.open(QIODevice::WriteOnly));
    zwykly.close();
    m_pdf = m_env->path(plik);
    rapPrint *d = otworz(QStringLiteral("DOKRK"), QString(), QStringLiteral("Wydruk - Raport kasowy nr 1/2024"),
                         {1, QStringLiteral("1/2024")});
    QVERIFY(d);
    QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
    const QString folder = QDir::toNativeSeparators(QFileInfo(m_env->dir()).absoluteFilePath());
    QCOMPARE(m_komunikaty, QStringList{kDrukarkaPdf + QStringLiteral(": Nie można zapisać wydruku do pliku: ")
                                       + QDir::toNativeSeparators(QFileInfo(m_pdf).absoluteFilePath())
                                       + QStringLiteral(" (") + powod.arg(folder)
                                       + QStringLiteral("). Wskaż inny plik i spróbuj ponownie.")});
    QCOMPARE(rapPrint::Otwarty(), d);
    QVERIFY(d->isEnabled());
    QVERIFY(!QFileInfo(m_pdf).isFile());

    // The same window prints once the file can be written.
    m_komunikaty.clear();
    m_pdf = m_env->path(QStringLiteral("wydruk.pdf"));
    QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
    QTRY_VERIFY(!rapPrint::Otwarty());
    QVERIFY(raportytest::pdfStrony(m_pdf) > 0);
    QCOMPARE(m_komunikaty, QStringList());
}

// "Drukuj do pliku (PDF)" over an older file when the disk fills up while
// the PDF is written: the old file stays as it was, the user is told and the
// window stays for another try; with room again the print replaces it.
void TstRapPrint::drukPdfNaPelnymDysku()
{
    {
        QFile f(m_pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("stary wydruk");
    }
    platform::files::UstawUsterkeZapisu([](const QString &, qint64 offset, qint64 size) {
        return offset + size > 4096 ? ENOSPC : 0;
    });
    auto bezUsterki = qScopeGuard([] { platform::files::UstawUsterkeZapisu({}); });
    rapPrint *d = otworz(QStringLiteral("DOKRK"), QString(), QStringLiteral("Wydruk - Raport kasowy nr 1/2024"),
                         {1, QStringLiteral("1/2024")});
    QVERIFY(d);
    QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
    QCOMPARE(m_komunikaty.size(), 1);
    QVERIFY2(m_komunikaty.front().contains(QStringLiteral("Brak miejsca na dysku: nie można zapisać pliku ")
                                           + QDir::toNativeSeparators(m_pdf)),
             qPrintable(m_komunikaty.front()));
    QCOMPARE(rapPrint::Otwarty(), d);
    QVERIFY(d->isEnabled());
    QFile f(m_pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("stary wydruk"));
    f.close();
    QCOMPARE(QDir(m_env->dir()).entryList({QStringLiteral("*drukarka*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("drukarka.pdf")});

    platform::files::UstawUsterkeZapisu({});
    m_komunikaty.clear();
    QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
    QTRY_VERIFY(!rapPrint::Otwarty());
    QVERIFY(raportytest::pdfStrony(m_pdf) > 0);
    QCOMPARE(m_komunikaty, QStringList());
}

// A date parameter left with a text that is no date: preview, print,
// export and remembering the settings are refused with a message naming the
// parameter, the parameters' tab shows with the text kept; corrected, the
// preview runs.
void TstRapPrint::zlaDataParametru()
{
    int podgladow = 0;
    rapPrint::PodgladTestowy() = [&](platform::report::Report &) { ++podgladow; };
    rapPrint *d = otworz(QString(), QStringLiteral("RPDOK"), QStringLiteral("Raport - dokumenty kasowe"));
    QVERIFY(d);
    int wiersz = -1;
    platform::controls::WolDate *data = nullptr;
    for (int r = 0; r <= d->parParam->rows() && !data; ++r)
        if ((data = qobject_cast<platform::controls::WolDate *>(d->parParam->rowEditor(r))))
            wiersz = r;
    QVERIFY(data);
    d->tabPrint->setCurrentIndex(0);
    data->setFocus();
    data->selectAll();
    QTest::keyClicks(data, QStringLiteral("31.02.2024"));
    const QString blad = core::ProgramTytul() + QStringLiteral(": Nieprawidłowa data w polu „")
                         + d->parParam->rowCaption(wiersz) + QStringLiteral("”: 31.02.2024.");
    QTest::mouseClick(d->cmdPodglad, Qt::LeftButton);
    QCOMPARE(m_komunikaty, QStringList{blad});
    QCOMPARE(podgladow, 0);
    QCOMPARE(d->tabPrint->currentIndex(), 1);
    QCOMPARE(data->text(), QStringLiteral("31.02.2024"));
    QVERIFY(data->isMarkedInvalid());
    m_odpowiedz = core::MessageBox::Yes;
    d->ZapamietajUstawienia();
    QCOMPARE(m_komunikaty.size(), 2);
    QCOMPARE(m_komunikaty.last(), blad);
    QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
    QCOMPARE(m_komunikaty.size(), 3);
    QVERIFY(rapPrint::Otwarty());
    QVERIFY(!QFile::exists(m_pdf));

    data->selectAll();
    QTest::keyClicks(data, QStringLiteral("1.1.2020"));
    QTest::mouseClick(d->cmdPodglad, Qt::LeftButton);
    QCOMPARE(podgladow, 1);
    QCOMPARE(m_komunikaty.size(), 3);
}

// The "Kontrahent" parameter's button asks the main window for the
// contractor picker over the dialog; the contractor handed back fills the
// parameter: its number as the value, its symbol as the text.
void TstRapPrint::kontrahentParametru()
{
    struct Wybor : forms_common::MainBridges {
        QList<QWidget *> nad;
        void KontrahentWybierz(QWidget *owner) override { nad << owner; }
    } wybor;
    const fixture::MainBridgesScope zakres(wybor);
    rapPrint *d = otworz(QString(), QStringLiteral("RPDOK"), QStringLiteral("Raport - dokumenty kasowe"));
    QVERIFY(d);
    int wiersz = -1;
    for (int r = 0; r < d->parParam->rows(); ++r)
        if (d->parParam->rowCaption(r) == QLatin1String("Kontrahent"))
            wiersz = r;
    QVERIFY(wiersz > 0);
    auto *pole = qobject_cast<platform::controls::WolClick *>(d->parParam->rowEditor(wiersz));
    QVERIFY(pole);
    d->tabPrint->setCurrentIndex(1);
    QTest::mouseClick(pole->button(), Qt::LeftButton);
    QCOMPARE(wybor.nad, QList<QWidget *>{d});
    QCOMPARE(d->parParam->row(), wiersz);

    platform::db::RecordSet kontrahent =
        m_env->db().snapshot(QStringLiteral("SELECT * FROM swkon WHERE Indkon = 2"));
    d->WpiszSWKON(kontrahent);
    QCOMPARE(d->parParam->rowValue(wiersz).toLongLong(), 2);
    QCOMPARE(d->parParam->rowText(wiersz), QStringLiteral("BIURO"));
    QCOMPARE(m_komunikaty, QStringList());
}

void TstRapPrint::nieZamykajOkna()
{
    std::vector<QVariant> par{1, QStringLiteral("KP"), QStringLiteral("1/2024"), QVariant(), QVariant(), QVariant(),
                              QVariant(), QStringLiteral("Nie zamykaj okna")};
    rapPrint *d = otworz(QStringLiteral("DOKKP"), QString(), QStringLiteral("Wydruk dokumentu KP 1/2024"), par);
    QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
    QVERIFY(rapPrint::Otwarty());
    QVERIFY(d->isEnabled());
    QVERIFY(raportytest::pdfTekst(m_pdf).contains(QLatin1String("10 000,00")));
    QFile::remove(m_pdf);
    QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
    QVERIFY(QFile::exists(m_pdf));
    // A report without rows says so and prints nothing.
    otworz(QStringLiteral("DOKKP"), QString(), QStringLiteral("Wydruk dokumentu KP 9/2024"),
           {1, QStringLiteral("KP"), QStringLiteral("9/2024"), QVariant(), QVariant(), QVariant(), QVariant(),
            QStringLiteral("Nie zamykaj okna")});
    QFile::remove(m_pdf);
    QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
    QVERIFY(!QFile::exists(m_pdf));
    QCOMPARE(m_komunikaty.value(0), QStringLiteral("Błąd tworzenia raportu: Brak danych  - nie można utworzyć raportu."));
}

// The preview opens in its own size, centred on the screen, whatever the
// main window's size.
void TstRapPrint::podgladNaSrodkuEkranu()
{
    ZadanieWydruku z = ZadaniePrzygotuj(QStringLiteral("WIKON"), QString(), QStringLiteral("Wydruk - kontrahenci"), {1});
    z.parametry.nr(1)->wartosc = QStringLiteral("W");
    OpcjeRaportu o;
    o.listy = raportytest::listy;
    RaportWynik w = RaportUtworz(m_env->db(), z, QStringLiteral("rapKOKON1"), o);
    QVERIFY(w.raport);
    rapPrint *d = otworz(QStringLiteral("WIKON"), QString(), QStringLiteral("Wydruk - kontrahenci"), {1});
    QMainWindow glowne;
    glowne.setGeometry(40, 30, 1300, 700);
    glowne.show();
    QVERIFY(QTest::qWaitForWindowExposed(&glowne));
    struct Glowne : core::OknoGlowne {
        QWidget *m_okno;
        explicit Glowne(QWidget *okno) : m_okno(okno) {}
        QWidget *okno() override { return m_okno; }
    } okno(&glowne);
    core::OknoGlowneSet(&okno);
    auto bezOkna = qScopeGuard([] { core::OknoGlowneSet(nullptr); });
    rapView v(d, *w.raport);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QCOMPARE(v.size(), QSize(12330 / 15, 7470 / 15));
    // Centred, give or take the frame and rounding.
    const QPoint odSrodka = v.frameGeometry().center() - v.screen()->availableGeometry().center();
    QVERIFY2(odSrodka.manhattanLength() <= 6, qPrintable(QStringLiteral("%1, %2").arg(odSrodka.x()).arg(odSrodka.y())));
}

// The preview's page box, navigation and zoom.
void TstRapPrint::podglad()
{
    // A report of several pages: the 5 documents printed as cards of one
    // page each are too few; the contractor envelopes give one page each.
    ZadanieWydruku z = ZadaniePrzygotuj(QStringLiteral("WIKON"), QString(), QStringLiteral("Wydruk - kontrahenci"), {1});
    z.parametry.nr(1)->wartosc = QStringLiteral("W");
    OpcjeRaportu o;
    o.listy = raportytest::listy;
    RaportWynik w = RaportUtworz(m_env->db(), z, QStringLiteral("rapKOKON1"), o);
    QVERIFY(w.raport);
    rapPrint *d = otworz(QStringLiteral("WIKON"), QString(), QStringLiteral("Wydruk - kontrahenci"), {1});
    rapView v(d, *w.raport);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QCOMPARE(v.stron(), 2);
    QCOMPARE(v.txtStrona->text(), QStringLiteral("1"));
    v.ViewCommand(QStringLiteral("Next"));
    QCOMPARE(v.txtStrona->text(), QStringLiteral("2"));
    v.ViewCommand(QStringLiteral("Next"));
    QCOMPARE(v.strona(), 1);
    v.ViewCommand(QStringLiteral("First"));
    QCOMPARE(v.strona(), 0);
    v.txtStrona->setText(QStringLiteral("9"));
    QTest::keyClick(v.txtStrona, Qt::Key_Return);
    QCOMPARE(v.txtStrona->text(), QStringLiteral("2"));    // the page actually shown
    const QSize sto = v.obraz->size();
    v.ViewCommand(QStringLiteral("Page"));
    QVERIFY(v.butPage->isChecked());
    QCOMPARE(v.zoom(), 0);
    v.cmbZoom->setCurrentText(QStringLiteral("150"));
    QTest::keyClick(v.cmbZoom->lineEdit(), Qt::Key_Return);
    QVERIFY(!v.butPage->isChecked() && !v.butWidth->isChecked());
    QCOMPARE(v.zoom(), 150);
    QVERIFY(v.obraz->width() > sto.width());
    if (qEnvironmentVariableIsSet("PELIKOR_SHOTS")) {
        v.ustawZoom(50);
        v.resize(900, 700);
        v.grab().save(qEnvironmentVariable("PELIKOR_SHOTS") + QStringLiteral("/rapView.png"));
        d->grab().save(qEnvironmentVariable("PELIKOR_SHOTS") + QStringLiteral("/rapPrint.png"));
    }
}

// The preview by keyboard: every command of its bar has a key, named in
// the command's tool tip, that works wherever the focus is in the preview;
// Tab reaches the bar's buttons; Esc closes the preview.
void TstRapPrint::podgladKlawiszami()
{
    ZadanieWydruku z = ZadaniePrzygotuj(QStringLiteral("WIKON"), QString(), QStringLiteral("Wydruk - kontrahenci"), {1});
    z.parametry.nr(1)->wartosc = QStringLiteral("W");
    OpcjeRaportu o;
    o.listy = raportytest::listy;
    RaportWynik w = RaportUtworz(m_env->db(), z, QStringLiteral("rapKOKON1"), o);
    QVERIFY(w.raport);
    bezDrukarek();
    rapPrint *d = otworz(QStringLiteral("WIKON"), QString(), QStringLiteral("Wydruk - kontrahenci"), {1});
    QVERIFY(d);
    rapView v(d, *w.raport);
    v.show();
    QApplication::setActiveWindow(&v);
    QVERIFY(QTest::qWaitForWindowActive(&v));
    QCOMPARE(v.stron(), 2);
    const std::pair<const char *, const char *> podpowiedzi[] = {
        {"actPrint", "Drukuj... (Ctrl+P)"},      {"actFirst", "Pierwsza strona (Home)"},
        {"actPrev", "Poprzednia strona (PgUp)"}, {"actNext", "Następna strona (PgDn)"},
        {"actLast", "Ostatnia strona (End)"},    {"actZamknij", "Zamknij (Esc)"}};
    for (const auto &[nazwa, tekst] : podpowiedzi) {
        auto *a = v.findChild<QAction *>(QString::fromLatin1(nazwa));
        QVERIFY2(a, nazwa);
        QCOMPARE(a->toolTip(), QString::fromUtf8(tekst));
    }
    // The keys start on the page.
    QWidget *strona = QApplication::focusWidget();
    QVERIFY(strona && v.isAncestorOf(strona));
    QTest::keyClick(strona, Qt::Key_PageDown);
    QCOMPARE(v.strona(), 1);
    QCOMPARE(v.txtStrona->text(), QStringLiteral("2"));
    QTest::keyClick(strona, Qt::Key_PageUp);
    QCOMPARE(v.strona(), 0);
    QTest::keyClick(strona, Qt::Key_End);
    QCOMPARE(v.strona(), 1);
    QTest::keyClick(strona, Qt::Key_Home);
    QCOMPARE(v.strona(), 0);
    // From the zoom box too; the page box keeps Home and End for its text.
    v.cmbZoom->setFocus();
    QTest::keyClick(v.cmbZoom, Qt::Key_PageDown);
    QCOMPARE(v.strona(), 1);
    // Tab goes round the bar's buttons as well as its boxes.
    QStringList obiegTab;
    for (int i = 0; i < 12; ++i) {
        QWidget *f = QApplication::focusWidget();
        QVERIFY2(f && v.isAncestorOf(f), qPrintable(obiegTab.join(u'|')));
        QTest::keyClick(f, Qt::Key_Tab);
        if (auto *b = qobject_cast<QToolButton *>(QApplication::focusWidget()))
            obiegTab << b->text();
        else if (QApplication::focusWidget())
            obiegTab << QApplication::focusWidget()->metaObject()->className();
    }
    QVERIFY2(obiegTab.contains(QStringLiteral("Drukuj")) && obiegTab.contains(QStringLiteral("Zamknij"))
                 && obiegTab.contains(QStringLiteral(">|")),
             qPrintable(obiegTab.join(u'|')));
    // Ctrl+P: the platform's print dialog over the preview.
    {
        NaModalnym<QPrintDialog> druk([&](QPrintDialog *p) {
            QCOMPARE(p->parentWidget(), static_cast<QWidget *>(&v));
            p->reject();
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(druk.zrobione());
    }
    QVERIFY(v.isVisible());
    // The offscreen platform gives the keys back to no window; a window
    // manager gives them to the preview under the closed dialog.
    QApplication::setActiveWindow(&v);
    QTRY_VERIFY(QApplication::focusWidget() && v.isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!v.isVisible());
    QVERIFY(m_komunikaty.isEmpty());
}

void TstRapPrint::nazwaPdf_data()
{
    QTest::addColumn<QString>("dok");
    QTest::addColumn<QString>("rap");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QVariantList>("par");
    QTest::addColumn<QString>("nazwa");
    QTest::newRow("dokument kasowy") << "DOKKP" << "" << "Wydruk dokumentu KP 1/2024"
                                     << QVariantList{1, "KP", "1/2024"} << "KP 1-2024.pdf";
    QTest::newRow("dokument z listy") << "DOKKP" << "KADOK" << "Wydruk - Dokumenty kasowe"
                                      << QVariantList{1, "KW", "7/2024"} << "KW 7-2024.pdf";
    QTest::newRow("raport kasowy") << "DOKRK" << "" << "Wydruk - Raport kasowy nr RK 3/2024"
                                   << QVariantList{1, "RK 3/2024"} << "Raport kasowy RK 3-2024.pdf";
    QTest::newRow("wyciąg") << "DOKWB" << "" << "Drukuj - Wyciąg bankowy" << QVariantList{1, "12/WB"}
                            << "Wyciąg bankowy 12-WB.pdf";
    QTest::newRow("przelew") << "BAPBS" << "" << "Drukuj - Przelew [Polecenie przelewu]"
                             << QVariantList{1, "5/2024", 1000000} << "Przelew 5-2024.pdf";
    QTest::newRow("lista") << "" << "BAPOZ" << "Wydruk - Operacje bankowe" << QVariantList{}
                           << "Operacje bankowe.pdf";
    QTest::newRow("raport") << "" << "RPDOK" << "Raport - dokumenty kasowe" << QVariantList{}
                            << "Raport - dokumenty kasowe.pdf";
    QTest::newRow("bez numeru") << "DOKKP" << "" << "Wydruk dokumentu KP" << QVariantList{1, "KP"}
                                << "KP.pdf";
    QTest::newRow("znaki ścieżki") << "" << "BAPOZ" << "Wydruk - A/B\\C:D" << QVariantList{} << "A-B-C-D.pdf";
}

// The file a printout is proposed under names what it prints.
void TstRapPrint::nazwaPdf()
{
    QFETCH(QString, dok);
    QFETCH(QString, rap);
    QFETCH(QString, caption);
    QFETCH(QVariantList, par);
    QFETCH(QString, nazwa);
    const ZadanieWydruku z = ZadaniePrzygotuj(dok, rap, caption, std::vector<QVariant>(par.begin(), par.end()));
    QCOMPARE(ReportNazwaPdf(z), nazwa);
}

// "Wyślij" with the document templates and with a report's: the
// attachment's name says which.
void TstRapPrint::wyslijPdf_data()
{
    QTest::addColumn<QString>("dok");
    QTest::addColumn<QString>("rap");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QVariantList>("par");
    QTest::addColumn<QString>("plik");
    QTest::addColumn<QString>("tekst");    // a text of the PDF
    const QVariantList kp{1, QStringLiteral("KP"), QStringLiteral("1/2024")};
    QTest::newRow("dokument") << "DOKKP" << "" << "Wydruk dokumentu KP 1/2024" << kp << "Dokument.pdf"
                              << "10 000,00";
    QTest::newRow("raport") << "" << "RPDOK" << "Raport - dokumenty kasowe" << QVariantList{} << "Raport.pdf"
                            << "KP";
}

// "Wyślij": the report as a PDF in a private folder, attached to a mail
// the desktop's mail program composes; nothing is sent by the program.
void TstRapPrint::wyslijPdf()
{
    QFETCH(QString, dok);
    QFETCH(QString, rap);
    QFETCH(QString, caption);
    QFETCH(QVariantList, par);
    QFETCH(QString, plik);
    QFETCH(QString, tekst);
    std::optional<platform::mail::Message> poczta;
    std::optional<platform::mail::Route> trasa;
    platform::mail::setComposer([&](const platform::mail::Message &m, platform::mail::Route r, const QByteArray &) {
        poczta = m;
        trasa = r;
        return true;
    });
    core::FolderRoboczy = m_env->dir();
    rapPrint *d = otworz(dok, rap, caption, std::vector<QVariant>(par.begin(), par.end()));
    QVERIFY(d);
    QTest::mouseClick(d->cmdWyslij, Qt::LeftButton);
    core::FolderRoboczy.clear();
    QVERIFY2(poczta, qPrintable(m_komunikaty.join(QLatin1Char('\n'))));
    QCOMPARE(poczta->attachments.size(), 1);
    const QFileInfo zalacznik(poczta->attachments.front());
    QCOMPARE(zalacznik.fileName(), plik);
    QCOMPARE(poczta->subject, plik);
    // The body of every report mail, as the export's "Wyślij pocztą" gives.
    QCOMPARE(poczta->body, QStringLiteral("Poczta z załącznikiem"));
    // In a folder of its own inside the mail folder of the work folder,
    // readable by the user only.
    QCOMPARE(zalacznik.dir().absolutePath().section(QLatin1Char('/'), 0, -2),
             QDir(m_env->dir()).absoluteFilePath(QStringLiteral("poczta")));
    for (const QString &folder : {zalacznik.absolutePath(), QDir(m_env->dir()).absoluteFilePath(QStringLiteral("poczta"))})
        QCOMPARE(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
    QVERIFY(poczta->to.isEmpty());
    QVERIFY(raportytest::pdfTekst(poczta->attachments.front()).contains(tekst));
    QCOMPARE(trasa, std::optional(platform::mail::Route::MailClient));
    // The mail channel of the program parameters, as every mail follows it;
    // a second mail has a folder of its own, so the first one's file stays.
    core::BezMapi = QStringLiteral("1");
    auto kanal = qScopeGuard([] { core::BezMapi.clear(); });
    const QString pierwszy = poczta->attachments.front();
    poczta.reset();
    core::FolderRoboczy = m_env->dir();
    QTest::mouseClick(d->cmdWyslij, Qt::LeftButton);
    core::FolderRoboczy.clear();
    QVERIFY(poczta);
    QCOMPARE(trasa, std::optional(platform::mail::Route::MailtoUrl));
    QCOMPARE(QFileInfo(poczta->attachments.front()).fileName(), plik);
    QVERIFY(poczta->attachments.front() != pierwszy);
    QVERIFY(QFile::exists(pierwszy));
    // The mail program may attach the file only when the mail is sent: it
    // outlives the dialog and the program's end.
    const QString drugi = poczta->attachments.front();
    d->close();
    QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    QVERIFY(QFile::exists(pierwszy));
    QVERIFY(QFile::exists(drugi));
}

// Identifiers: the first reading creates them empty; "Anuluj" stores
// nothing, "OK" every row; a user who may only view changes nothing.
void TstRapPrint::identyfikatory()
{
    platform::db::Database &db = m_env->db();
    auto ident = [&db](const char *klucz) {
        return db.scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = ?"), {QString::fromLatin1(klucz)});
    };
    {
        rapIdent dlg(db, nullptr);
        dlg.OdczytIdent(QStringLiteral("Dokument kasowy"), QStringLiteral("rapDOKKP1"));
        QVERIFY(!ident("rapDOKKP1").isNull());
        QCOMPARE(dlg.gridIdent->rowCaption(1), QStringLiteral("Dokument kasowy"));
        dlg.gridIdent->setRowValue(1, QStringLiteral("KP-01"));
        QTest::mouseClick(dlg.cmdAnuluj, Qt::LeftButton);
        QCOMPARE(ident("rapDOKKP1").toString(), QString());
    }
    {
        rapIdent dlg(db, nullptr);
        dlg.OdczytIdent(QStringLiteral("Dokument kasowy"), QStringLiteral("rapDOKKP1"));
        dlg.gridIdent->setRowValue(1, QStringLiteral("KP-01"));
        QTest::mouseClick(dlg.cmdZapisz, Qt::LeftButton);
        QCOMPARE(ident("rapDOKKP1").toString(), QStringLiteral("KP-01"));
    }
    m_kontekst->kontekst.widokTylko = true;
    rapIdent dlg(db, nullptr);
    dlg.OdczytIdent(QStringLiteral("Dokument kasowy"), QStringLiteral("rapDOKKP1"));
    dlg.OdczytIdent(QStringLiteral("Dokument kasowy"), QStringLiteral("rapDOKKP2"));
    QCOMPARE(dlg.gridIdent->rowValue(1).toString(), QStringLiteral("KP-01"));
    QVERIFY(ident("rapDOKKP2").isNull());
    QVERIFY(!dlg.cmdZapisz->isEnabled());
}

// A printer chosen in the margins dialog ("Ustaw marginesy...") and
// confirmed there shows in the print dialog's printer list, and printing goes
// to it; cancelled, the list keeps its printer. Closing the print dialog puts
// back the printer that was current when it opened.
void TstRapPrint::drukarkaZMarginesow()
{
    const QString przed = rapPrint::DrukarkaBiezaca();
    rapPrint::DrukarkiZainstalowane() = [] { return QStringList{QStringLiteral("Biuro"), QStringLiteral("Kopiarka")}; };
    DrukarkiMarginesow() = [] {
        return std::vector<StronaDrukarki>{{QStringLiteral("Biuro"), 11906, 16838, 0, 0, 0, 0},
                                           {QStringLiteral("Kopiarka"), 16838, 11906, 300, 200, 300, 200}};
    };
    rapPrint::DrukarkaBiezaca() = QStringLiteral("Biuro");
    auto sprzatnij = qScopeGuard([przed] {
        rapPrint::DrukarkiZainstalowane() = [] { return QPrinterInfo::availablePrinterNames(); };
        DrukarkiMarginesow() = {};
        rapPrint::DrukarkaBiezaca() = przed;
    });

    rapPrint *d = otworz(QStringLiteral("DOKKP"), QStringLiteral("KADOK"), QStringLiteral("Wydruk - Dokumenty kasowe"),
                         {1, QStringLiteral("KP"), QStringLiteral("1/2024")});
    QVERIFY(d);
    QCOMPARE(d->cmbPrinter->currentText(), QStringLiteral("Biuro"));
    QAction *marginesy = nullptr;
    for (QAction *a : d->mnuUstaw->actions())
        if (a->text() == QLatin1String("Ustaw marginesy..."))
            marginesy = a;
    QVERIFY(marginesy);
    {
        NaModalnym<rapParMargin> m([](rapParMargin *dlg) {
            QCOMPARE(dlg->cmbPrinter->currentText(), QStringLiteral("Biuro"));
            dlg->cmbPrinter->setCurrentIndex(1);
            QTest::mouseClick(dlg->cmdAnuluj, Qt::LeftButton);
        });
        marginesy->trigger();
        QVERIFY(m.zrobione());
    }
    QCOMPARE(d->cmbPrinter->currentText(), QStringLiteral("Biuro"));
    QCOMPARE(rapPrint::DrukarkaBiezaca(), QStringLiteral("Biuro"));
    {
        NaModalnym<rapParMargin> m([](rapParMargin *dlg) {
            dlg->cmbPrinter->setCurrentIndex(1);
            QTest::mouseClick(dlg->cmdZapisz, Qt::LeftButton);
        });
        marginesy->trigger();
        QVERIFY(m.zrobione());
    }
    QCOMPARE(d->cmbPrinter->currentText(), QStringLiteral("Kopiarka"));
    QCOMPARE(rapPrint::DrukarkaBiezaca(), QStringLiteral("Kopiarka"));
    // Back to "Biuro" in the printer list itself: the program's printer follows.
    d->cmbPrinter->setCurrentIndex(0);
    QCOMPARE(rapPrint::DrukarkaBiezaca(), QStringLiteral("Biuro"));
    d->cmbPrinter->setCurrentIndex(1);
    QTest::mouseClick(d->cmdAnuluj, Qt::LeftButton);
    QTRY_VERIFY(!rapPrint::Otwarty());
    QCOMPARE(rapPrint::DrukarkaBiezaca(), QStringLiteral("Biuro"));
}

// Without any printer: the printer list offers a PDF file and "Drukuj"
// works; the file is asked for in the documents folder under the printed
// document's name (a cancelled question prints nothing and keeps the
// window), an existing file is replaced only after "Tak", the document
// lands in the file chosen, ".pdf" added.
void TstRapPrint::drukDoPlikuBezDrukarki()
{
    bezDrukarek();
    const QString dokumenty = folderDokumentow();
    QVERIFY(!dokumenty.isEmpty());
    rapPrint *d = otworz(QStringLiteral("DOKKP"), QStringLiteral("KADOK"), QStringLiteral("Wydruk - Dokumenty kasowe"),
                         {1, QStringLiteral("KP"), QStringLiteral("1/2024")});
    QVERIFY(d);
    QCOMPARE(d->cmbPrinter->count(), 1);
    QCOMPARE(d->cmbPrinter->currentText(), kDrukarkaPdf);
    QVERIFY(d->cmdDrukuj->isEnabled());
    {
        NaModalnym<QFileDialog> plik([&](QFileDialog *f) {
            const QString proponowany = f->selectedFiles().value(0);
            f->reject();
            QCOMPARE(proponowany, dokumenty + QStringLiteral("/KP 1-2024.pdf"));
        });
        QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
        QVERIFY(plik.zrobione());
    }
    QVERIFY(rapPrint::Otwarty());
    QVERIFY(d->isEnabled());
    QVERIFY(QDir(dokumenty).isEmpty());
    // A file of that name is there already: "Nie" keeps it and the window.
    const QString nazwa = dokumenty + QStringLiteral("/KP 1-2024");
    QFile stary(nazwa + QStringLiteral(".pdf"));
    QVERIFY(stary.open(QIODevice::WriteOnly));
    stary.write("stary");
    stary.close();
    auto wpisz = [&nazwa](QFileDialog *f) {
        auto *edycja = f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edycja);
        edycja->setText(QFileInfo(nazwa).fileName());
        static_cast<QDialog *>(f)->accept();
    };
    m_odpowiedz = core::MessageBox::No;
    {
        NaModalnym<QFileDialog> plik(wpisz);
        QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
        QVERIFY(plik.zrobione());
    }
    QCOMPARE(m_komunikaty.size(), 1);
    QVERIFY2(m_komunikaty.first().endsWith(QStringLiteral(" istnieje na dysku. Zastąpić istniejący plik?")),
             qPrintable(m_komunikaty.first()));
    QVERIFY(rapPrint::Otwarty());
    QVERIFY(stary.open(QIODevice::ReadOnly));
    QCOMPARE(stary.readAll(), QByteArray("stary"));
    stary.close();
    m_komunikaty.clear();
    m_odpowiedz = core::MessageBox::Yes;
    {
        NaModalnym<QFileDialog> plik(wpisz);
        QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
        QVERIFY(plik.zrobione());
    }
    QTRY_VERIFY(!rapPrint::Otwarty());
    QCOMPARE(m_komunikaty.size(), 1);
    m_komunikaty.clear();
    const QString tekst = raportytest::pdfTekst(nazwa + QStringLiteral(".pdf"));
    QVERIFY2(tekst.contains(QStringLiteral("Dowód wpłaty")) && tekst.contains(QStringLiteral("10 000,00")),
             qPrintable(tekst));
    QVERIFY(m_komunikaty.isEmpty());
}

// A PDF printout into a company database: the company open in the program
// is refused, and the window stays; another company's file is named as a
// database in the question, and "Nie" keeps it, also when the name given
// is a link to an encrypted company or the encrypted company has a name
// other than "*.mdb". Every file stays byte for byte.
void TstRapPrint::drukDoPlikuBazyFirmy()
{
    bezDrukarek();
    rapPrint *d = otworz(QStringLiteral("DOKKP"), QStringLiteral("KADOK"), QStringLiteral("Wydruk - Dokumenty kasowe"),
                         {1, QStringLiteral("KP"), QStringLiteral("1/2024")});
    QVERIFY(d);
    const QString firma = m_env->databasePath();
    const QString inna = m_env->createDatabase(QStringLiteral("Inna firma.mdb"));
    const QString zaszyfrowana = m_env->createDatabase(QStringLiteral("Trzecia firma.mdb"), QStringLiteral("tajne"));
    const QString link = QFileInfo(firma).absoluteDir().filePath(QStringLiteral("raport.pdf"));
    QVERIFY(QFile::link(zaszyfrowana, link));
    const QString bak = QFileInfo(firma).absoluteDir().filePath(QStringLiteral("Czwarta.bak"));
    QVERIFY(QFile::copy(zaszyfrowana, bak));
    const auto bajty = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray firmaPrzed = bajty(firma);
    const QByteArray innaPrzed = bajty(inna);
    const QByteArray zaszyfrowanaPrzed = bajty(zaszyfrowana);
    m_odpowiedz = core::MessageBox::No;
    for (const QString &cel : {firma, inna, link, bak}) {
        m_komunikaty.clear();
        {
            NaModalnym<QFileDialog> plik([&](QFileDialog *f) {
                auto *edycja = f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QVERIFY(edycja);
                edycja->setText(cel);
                static_cast<QDialog *>(f)->accept();
            });
            QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
            QVERIFY(plik.zrobione());
        }
        QCOMPARE(m_komunikaty.size(), 1);
        QVERIFY2(m_komunikaty.first().contains(cel == firma ? QStringLiteral("jest plikiem bazy danych otwartej w programie")
                                                            : QStringLiteral("jest plikiem bazy danych. Zastąpienie go usunie")),
                 qPrintable(m_komunikaty.first()));
        QVERIFY(rapPrint::Otwarty());
    }
    // The open company's file is its database still (the program itself
    // writes to it meanwhile); the other stays byte for byte.
    QVERIFY(bajty(firma).startsWith(QByteArray("SQLite format 3\0", 16)));
    QVERIFY(bajty(firma).size() >= firmaPrzed.size());
    QVERIFY(m_env->db().scalar(QStringLiteral("PRAGMA quick_check")).toString() == QLatin1String("ok"));
    QCOMPARE(bajty(inna), innaPrzed);
    QCOMPARE(bajty(zaszyfrowana), zaszyfrowanaPrzed);
    QCOMPARE(bajty(bak), zaszyfrowanaPrzed);
    QVERIFY(QFileInfo(link).isSymLink());
    QTest::mouseClick(d->cmdAnuluj, Qt::LeftButton);
    QTRY_VERIFY(!rapPrint::Otwarty());
}

// The preview's "Drukuj" through the platform's print dialog, with no
// printer: the PDF file is proposed under the printed document's name,
// "Drukuj do pliku (PDF)", a file and two copies print the document twice
// into that file, and the PDF file stays the current printer.
void TstRapPrint::podgladDrukDoPliku()
{
    bezDrukarek();
    const QString dokumenty = folderDokumentow();
    QVERIFY(!dokumenty.isEmpty());
    rapPrint *d = otworz(QStringLiteral("DOKKP"), QString(), QStringLiteral("Wydruk dokumentu KP 1/2024"),
                         {1, QStringLiteral("KP"), QStringLiteral("1/2024")});
    QVERIFY(d);
    const QString plik = m_env->path(QStringLiteral("z podglądu.pdf"));
    QString proponowany;
    NaModalnym<rapView> podglad([&](rapView *v) {
        QAction *drukuj = nullptr;
        for (QAction *a : v->findChild<QToolBar *>()->actions())
            if (a->text() == QLatin1String("Drukuj"))
                drukuj = a;
        QVERIFY(drukuj);
        {
            NaModalnym<QPrintDialog> druk([&](QPrintDialog *p) {
                if (auto *nazwa = p->findChild<QLineEdit *>(QStringLiteral("filename")))
                    proponowany = nazwa->text();
                drukujDoPliku(p, plik, 2);
            });
            drukuj->trigger();
            QVERIFY(druk.zrobione());
        }
        v->close();
    });
    QTest::mouseClick(d->cmdPodglad, Qt::LeftButton);
    QVERIFY(podglad.zrobione());
    QCOMPARE(proponowany, dokumenty + QStringLiteral("/KP 1-2024.pdf"));
    QVERIFY(QFile::exists(plik));
    QCOMPARE(raportytest::pdfStrony(plik), 2);
    const QString tekst = raportytest::pdfTekst(plik);
    QCOMPARE(tekst.count(QStringLiteral("Dowód wpłaty")), 2);
    QVERIFY(tekst.contains(QStringLiteral("10 000,00")));
    QCOMPARE(rapPrint::DrukarkaBiezaca(), kDrukarkaPdf);
    QCOMPARE(d->cmbPrinter->currentText(), kDrukarkaPdf);
    QVERIFY(rapPrint::Otwarty());    // the preview leaves the print window open
    QVERIFY(m_komunikaty.isEmpty());
}

// The printer set-up ("Baza > Ustaw > Drukarkę...", "Ustaw"): the
// platform's print dialog; "Anuluj" changes nothing; "OK" makes its printer
// current with what was set in it: the print window shows it and the next
// print proposes its file's folder, under the name of what is printed.
// The next printout of another document on that printer, and the
// preview's print of it, are proposed under that document's own name, not
// the file written last.
void TstRapPrint::ustawieniaDrukarki()
{
    bezDrukarek();
    rapPrint::DrukarkaBiezaca() = QStringLiteral("Biuro");
    {
        NaModalnym<QPrintDialog> dlg([](QPrintDialog *p) {
            QCOMPARE(p->windowTitle(), QStringLiteral("Ustawienia drukarki"));
            p->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        });
        QVERIFY(!DrukarkaUstaw(nullptr));
        QVERIFY(dlg.zrobione());
    }
    QCOMPARE(rapPrint::DrukarkaBiezaca(), QStringLiteral("Biuro"));
    const QString plik = m_env->path(QStringLiteral("ustawiony.pdf"));
    {
        NaModalnym<QPrintDialog> dlg([&](QPrintDialog *p) { drukujDoPliku(p, plik, 1); });
        QVERIFY(DrukarkaUstaw(nullptr));
        QVERIFY(dlg.zrobione());
    }
    QCOMPARE(rapPrint::DrukarkaBiezaca(), kDrukarkaPdf);
    QVERIFY(!QFile::exists(plik));    // set up, nothing printed yet
    rapPrint *d = otworz(QStringLiteral("DOKKP"), QString(), QStringLiteral("Wydruk dokumentu KP 1/2024"),
                         {1, QStringLiteral("KP"), QStringLiteral("1/2024")});
    QCOMPARE(d->cmbPrinter->currentText(), kDrukarkaPdf);
    const QString kp = m_env->path(QStringLiteral("KP 1-2024.pdf"));
    QString proponowany;
    {
        NaModalnym<QFileDialog> f([&](QFileDialog *fd) {
            proponowany = fd->selectedFiles().value(0);
            static_cast<QDialog *>(fd)->accept();
        });
        QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
        QVERIFY(f.zrobione());
    }
    QCOMPARE(proponowany, kp);
    QTRY_VERIFY(!rapPrint::Otwarty());
    QVERIFY(raportytest::pdfTekst(kp).contains(QStringLiteral("Dowód wpłaty")));
    QCOMPARE(m_komunikaty, QStringList());

    // Another document on the same printer: its own name, in that folder;
    // Enter takes it without a question about the file written before.
    d = otworz(QStringLiteral("DOKKP"), QString(), QStringLiteral("Wydruk dokumentu KW 2/2024"),
               {1, QStringLiteral("KW"), QStringLiteral("2/2024")});
    QVERIFY(d);
    QCOMPARE(d->cmbPrinter->currentText(), kDrukarkaPdf);
    const QString kw = m_env->path(QStringLiteral("KW 2-2024.pdf"));
    {
        NaModalnym<QFileDialog> f([&](QFileDialog *fd) {
            proponowany = fd->selectedFiles().value(0);
            QTest::keyClick(fd->focusWidget() ? fd->focusWidget() : fd, Qt::Key_Return);
        });
        QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
        QVERIFY(f.zrobione());
    }
    QCOMPARE(proponowany, kw);
    QTRY_VERIFY(!rapPrint::Otwarty());
    QCOMPARE(m_komunikaty, QStringList());
    QVERIFY(raportytest::pdfTekst(kw).contains(QStringLiteral("Dowód wypłaty")));
    QVERIFY(raportytest::pdfTekst(kp).contains(QStringLiteral("Dowód wpłaty")));

    // The preview's print of a third document proposes that one's name.
    d = otworz(QStringLiteral("DOKWB"), QString(), QStringLiteral("Drukuj - Wyciąg bankowy"),
               {1, QStringLiteral("2")});
    QVERIFY(d);
    NaModalnym<rapView> podglad([&](rapView *v) {
        QAction *drukuj = v->findChild<QAction *>(QStringLiteral("actPrint"));
        if (drukuj) {
            NaModalnym<QPrintDialog> druk([&](QPrintDialog *p) {
                if (auto *nazwa = p->findChild<QLineEdit *>(QStringLiteral("filename")))
                    proponowany = nazwa->text();
                p->reject();
            });
            drukuj->trigger();
        }
        v->close();
    });
    proponowany.clear();
    QTest::mouseClick(d->cmdPodglad, Qt::LeftButton);
    QVERIFY(podglad.zrobione());
    QCOMPARE(proponowany, m_env->path(QStringLiteral("Wyciąg bankowy 2.pdf")));
    QCOMPARE(m_komunikaty, QStringList());
}

// A remembered template the list no longer holds chooses none: Drukuj,
// "..." and Podgląd stay off (the list and its settings menu item stay)
// until the user chooses one, by the mouse or by the keys.
void TstRapPrint::zapamietanySzablonNieistniejacy()
{
    const QString c = QStringLiteral("Wydruk - Raport kasowy nr 1/2024");
    core::RepReportKeySave(c, QStringLiteral("Szablon"), QStringLiteral("rapDOKRK9"));
    const std::vector<QVariant> par{1, QStringLiteral("1/2024"), QVariant(), QVariant(), QVariant(), QVariant(),
                                    QVariant(), QStringLiteral("Nie zamykaj okna")};
    rapPrint *d = otworz(QStringLiteral("DOKRK"), QString(), c, par);
    QVERIFY(d);
    QCOMPARE(d->lstSzablon->count(), 4);
    QCOMPARE(d->Szablon(), QString());
    QVERIFY(d->lstSzablon->selectedItems().isEmpty());
    for (QPushButton *b : {d->cmdDrukuj, d->cmdExport, d->cmdPodglad})
        QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
    QVERIFY(d->mnuUstawIdent->isEnabled());
    QTest::mouseClick(d->lstSzablon->viewport(), Qt::LeftButton, {},
                      d->lstSzablon->visualItemRect(d->lstSzablon->item(1)).center());
    QCOMPARE(d->Szablon(), QStringLiteral("rapDOKRK3"));
    for (QPushButton *b : {d->cmdDrukuj, d->cmdExport, d->cmdPodglad})
        QVERIFY2(b->isEnabled(), qPrintable(b->text()));
    QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
    QVERIFY(raportytest::pdfTekst(m_pdf).contains(QLatin1String("Raport kasowy nr")));
    // Opened again, by the keys: Home chooses the first template.
    otworz(QStringLiteral("DOKRK"), QString(), c, par);
    QCOMPARE(d->Szablon(), QString());
    QVERIFY(!d->cmdDrukuj->isEnabled());
    d->lstSzablon->setFocus();
    QTest::keyClick(d->lstSzablon, Qt::Key_Home);
    QCOMPARE(d->Szablon(), QStringLiteral("rapDOKRK1"));
    QVERIFY(d->cmdDrukuj->isEnabled() && d->cmdPodglad->isEnabled() && d->cmdExport->isEnabled());
    QVERIFY(m_komunikaty.isEmpty());
}

// The progress bar as "Drukuj" produces a report: every step of a report
// printed, and back to 0 where a report without rows or without its
// document stops.
void TstRapPrint::postepRaportu_data()
{
    QTest::addColumn<QString>("numer");
    QTest::addColumn<QList<int>>("kroki");
    QTest::newRow("wydrukowany") << QStringLiteral("1/2024") << QList<int>{1, 5, 10, 20, 30, 50, 55, 60, 80, 100, 0};
    QTest::newRow("bez wierszy") << QStringLiteral("9/2024") << QList<int>{1, 5, 10, 0};
    QTest::newRow("bez dokumentu") << QString() << QList<int>{1, 5, 0};
}

void TstRapPrint::postepRaportu()
{
    QFETCH(QString, numer);
    QFETCH(QList<int>, kroki);
    const std::vector<QVariant> par{1, numer.isEmpty() ? QVariant() : QVariant(numer), QVariant(), QVariant(),
                                    QVariant(), QVariant(), QVariant(), QStringLiteral("Nie zamykaj okna")};
    rapPrint *d = otworz(QStringLiteral("DOKRK"), QString(), QStringLiteral("Wydruk - Raport kasowy nr ") + numer, par);
    QVERIFY(d);
    QList<int> pokazane;
    connect(d->barDruk, &QProgressBar::valueChanged, d, [&pokazane](int v) { pokazane << v; });
    QTest::mouseClick(d->cmdDrukuj, Qt::LeftButton);
    QCOMPARE(pokazane, kroki);
    QCOMPARE(QFile::exists(m_pdf), kroki.size() > 4);
}

QTEST_MAIN(TstRapPrint)
#include "tst_rapprint.moc"
