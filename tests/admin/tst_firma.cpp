// The company data: the row loaded and saved through the dialog (empty
// texts as Null, the document kind as chosen), the payer kind, the checks
// and their messages, the logo chosen, removed and kept across saves,
// rights and a read-only database, "&Zastosuj" and "Anuluj", a save that
// the database refuses, and the main window's command.
#include "admin/dlgBazaFirma.h"
#include "admin/firma.h"
#include "core/baza.h"
#include "core/coretest.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/okres.h"
#include "core/programsettings.h"
#include "core/rozmowatest.h"
#include "core/uprawnienia.h"
#include "fixtures/pomocnikzastepczy.h"
#include "fixtures/testenv.h"
#include "fixtures/wrogieobrazy.h"
#include "fixtures/zalogowany.h"
#include "fixtures/plikbazy.h"
#include "main_window/mdiMenu.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolmultitext.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QFontMetrics>
#include <QtTest>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace admin;

namespace {

const QString kRysowanie = QStringLiteral("Rysowanie logo…");
// The largest logo file, 20 MB.
constexpr qint64 kNajwiekszeLogo = qint64(20) << 20;

// The program's database with a user logged in at `level`; `readOnly`
// opens the database read-only.
class FirmaEnv {
public:
    explicit FirmaEnv(const QString &level = QStringLiteral("E+W"), bool readOnly = false)
    {
        if (!env.isValid())
            return;
        core::BaseConnect(env.databasePath(), QString(), readOnly, false);
        core::BazaLista = {{QStringLiteral("Firma"), env.databasePath(), QString(), readOnly, QStringLiteral("JK")}};
        zalogowany.uzytkownik(QStringLiteral("JK"), level);
        core::FolderRoboczy = env.dir();
        okno.indeks = 0;
        // Rows written beside the program's connection (the database may be
        // open read-only).
        pisz.open(env.databasePath());
    }
    ~FirmaEnv()
    {
        pisz.close();
        core::BaseDisconnect();
        core::BazaLista.clear();
        core::FolderRoboczy.clear();
    }
    QVariant scalar(const QString &sql) { return pisz.scalar(sql); }
    int rows() { return int(scalar("SELECT COUNT(*) FROM dbfir").toLongLong()); }
    QVariant column(const QString &c) { return scalar("SELECT " + c + " FROM dbfir ORDER BY rowid LIMIT 1"); }
    // The dialog shown, its stored logo drawn (it is drawn while the
    // dialog is already open).
    std::unique_ptr<dlgBazaFirma> open()
    {
        auto dlg = std::make_unique<dlgBazaFirma>(nullptr);
        dlg->show();
        if (!QTest::qWaitFor([&] { return dlg->picLogo->text() != kRysowanie; }, 120000))
            qWarning("the stored logo is still being drawn");
        return dlg;
    }
    qint64 office(const QString &name)
    {
        pisz.execute("INSERT INTO swusk (nazwa) VALUES (?)", {name});
        return pisz.lastInsertId();
    }

    fixture::Zalogowany zalogowany;   // the user put back at the end
    TestEnv env;
    platform::db::Database pisz;
    OknoTest okno;
    RozmowaTest ask;
    Komunikaty boxes;
    ErrorCapture errors;
    // The program's database and rights; the dialogs' messages go to `ask`.
    core::KontekstProgramu kontekst{&ask};
    core::KontekstZakres zakres{kontekst};
};

QByteArray picture(const char *format, int width = 40)
{
    QImage img(width, width / 2, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// A picture of `width` × `width`/2 pixels of noise, which no format packs
// small: its file passes 16384 bytes from a width of about 100.
QByteArray noise(const char *format, int width)
{
    QImage img(width, width / 2, QImage::Format_RGB32);
    quint32 x = 2463534242u;
    for (int y = 0; y < img.height(); ++y)
        for (int c = 0; c < img.width(); ++c) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            img.setPixel(c, y, 0xFF000000u | (x & 0xFFFFFFu));
        }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// How the suite stores a logo: the picture, then a 0 byte and one more for
// each full 16384 bytes of it.
QByteArray storedForm(const QByteArray &picture)
{
    return picture + QByteArray(1 + picture.size() / 16384, '\0');
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The logo copies (~logo*) in the folder `dir`.
QStringList logoCopies(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("~logo*")}, QDir::Files | QDir::Hidden | QDir::System);
}

void type(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

// A radio button takes a click on its circle or text only.
void choose(QRadioButton *o)
{
    QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(6, o->height() / 2));
    QVERIFY(o->isChecked());
}

void click(QPushButton *b)
{
    QVERIFY(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

// Pictures of every tab as <PELIKOR_SHOTS>/<name>-<tab>.png when that is set.
void shots(dlgBazaFirma *dlg, const QString &name)
{
    const QString dir = qEnvironmentVariable("PELIKOR_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    for (int i = 0; i < dlg->tabDane->count(); ++i) {
        dlg->tabDane->setCurrentIndex(i);
        dlg->grab().save(QStringLiteral("%1/%2-%3.png").arg(dir, name).arg(i));
    }
    dlg->tabDane->setCurrentIndex(0);
}

} // namespace

class TstFirma : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyTableAddsTheRow();
    void personLoaded();
    void roundTrip_data();
    void roundTrip();
    void personToCompanyKeepsPersonalData();
    void checks_data();
    void checks();
    void viewOnly_data();
    void viewOnly();
    void applyThenCancel();
    void logo_data();
    void logo();
    void logoFileGone();
    void logoFromTheFileDialog();
    void logoWmf_data();
    void logoWmf();
    void logoStoredForm_data();
    void logoStoredForm();
    void logoWithoutWorkFolder();
    void logoTooLarge();
    void logoFileTooLarge_data();
    void logoFileTooLarge();
    void logoStoredTooLarge();
    void logoMessageWhole_data();
    void logoMessageWhole();
    void logoDrawnWhileOpen();
    void logoNotDrawnInTime_data();
    void logoNotDrawnInTime();
    void logoChangedMeanwhile_data();
    void logoChangedMeanwhile();
    void logoHostileStored();
    void logoNotRegularFile_data();
    void logoNotRegularFile();
    void logoDialogClosedWhileDrawing();
    void logoDrawingsWriteNoFile();
    void refusedSaveKeepsEverything();
    void menuCommand();
};

void TstFirma::initTestCase()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
}

void TstFirma::emptyTableAddsTheRow()
{
    FirmaEnv f;
    QVERIFY(f.env.isValid());
    QCOMPARE(f.rows(), 0);
    auto dlg = f.open();
    QVERIFY(dlg->obFirma->isChecked());
    QCOMPARE(dlg->tabDane->tabText(1), QStringLiteral("Adres siedziby"));
    QCOMPARE(dlg->labNazwa->text(), QStringLiteral("Pełna nazwa firmy"));
    for (QWidget *w : std::initializer_list<QWidget *>{dlg->txtDataur, dlg->cmbDokRodzaj, dlg->txtDokNumer,
                                                        dlg->txtPESEL})
        QVERIFY(!w->isEnabled());
    QVERIFY(dlg->txtNazwa->text().isEmpty());
    QVERIFY(!dlg->logoPokazane());
    QCOMPARE(dlg->cmbDokRodzaj->text(), QStringLiteral("(brak)"));
    QCOMPARE(dlg->cmbIndusk->currentText(), QStringLiteral("(brak)"));
    QVERIFY(!dlg->cmdZastosuj->isEnabled());

    type(dlg->txtNIP, "123-456-32-18");
    QVERIFY(dlg->cmdZastosuj->isEnabled());
    click(dlg->cmdZapisz);
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    QCOMPARE(f.rows(), 1);
    QCOMPARE(f.column("NIP").toString(), QStringLiteral("123-456-32-18"));
    QCOMPARE(f.column("OsobaFizyczna").toInt(), 0);
    QVERIFY(f.column("nazwa").isNull());
    QVERIFY(f.column("Indusk").isNull());
    QVERIFY(f.column("Logo").isNull());
    QCOMPARE(f.column("DokRodzaj").toString(), QStringLiteral(""));
    QVERIFY(!f.column("DokRodzaj").isNull());

    // The next save edits that row.
    auto again = f.open();
    type(again->txtRegon, "123456785");
    click(again->cmdZapisz);
    QCOMPARE(f.rows(), 1);
    QCOMPARE(f.column("Regon").toString(), QStringLiteral("123456785"));
    QVERIFY(f.errors.shown.empty());
}

void TstFirma::personLoaded()
{
    FirmaEnv f;
    const qint64 us = f.office("Urząd Skarbowy w Sopocie");
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, nazwa, PESEL, Dataur, DokRodzaj, DokNumer, Indusk, Naglowek1) "
                   "VALUES (1, ?, '80010112345', '1980-01-01', 'Paszport', 'AB123', ?, 'Jan Kowalski')",
                   {QStringLiteral("Kowalski\nJan"), us});
    auto dlg = f.open();
    QVERIFY(dlg->obOsoba->isChecked());
    QCOMPARE(dlg->labNazwa->text(), QStringLiteral("Nazwisko, pierwsze imię"));
    QCOMPARE(dlg->tabDane->tabText(1), QStringLiteral("Adres zamieszkania"));
    for (QWidget *w : std::initializer_list<QWidget *>{dlg->txtDataur, dlg->cmbDokRodzaj, dlg->txtDokNumer,
                                                        dlg->txtPESEL})
        QVERIFY(w->isEnabled());
    QCOMPARE(dlg->txtNazwa->text(), QStringLiteral("Kowalski\nJan"));
    QCOMPARE(dlg->txtPESEL->text(), QStringLiteral("80010112345"));
    QCOMPARE(dlg->txtDataur->text(), QStringLiteral("01.01.1980"));
    QCOMPARE(dlg->cmbDokRodzaj->text(), QStringLiteral("Paszport"));
    QCOMPARE(dlg->cmbIndusk->text(), QStringLiteral("Urząd Skarbowy w Sopocie"));
    QCOMPARE(dlg->txtNaglowek1->text(), QStringLiteral("Jan Kowalski"));
    QVERIFY(!dlg->cmdZastosuj->isEnabled());
    shots(dlg.get(), QStringLiteral("osoba"));

    // "OK" without a change writes the same values again.
    click(dlg->cmdZapisz);
    QCOMPARE(f.column("nazwa").toString(), QStringLiteral("Kowalski\nJan"));
    QCOMPARE(f.column("Dataur").toString(), QStringLiteral("1980-01-01"));
    QCOMPARE(f.column("DokRodzaj").toString(), QStringLiteral("Paszport"));
    QCOMPARE(f.column("Indusk").toLongLong(), us);
    QCOMPARE(f.column("OsobaFizyczna").toInt(), 1);
}

// Values typed in the dialog and what the row then holds.
void TstFirma::roundTrip_data()
{
    QTest::addColumn<QString>("dokument");   // entry chosen in the document-kind list
    QTest::addColumn<QVariant>("dokRodzaj");
    QTest::addColumn<bool>("urzad");         // choose an office, else "(brak)"

    QTest::newRow("no document, no office") << "(brak)" << QVariant(QStringLiteral("")) << false;
    QTest::newRow("identity card") << "Dowód osobisty" << QVariant(QStringLiteral("Dowód")) << true;
    QTest::newRow("passport") << "Paszport" << QVariant(QStringLiteral("Paszport")) << false;
}

void TstFirma::roundTrip()
{
    QFETCH(QString, dokument);
    QFETCH(QVariant, dokRodzaj);
    QFETCH(bool, urzad);
    FirmaEnv f;
    f.office("Pierwszy Urząd Skarbowy w Gdańsku");
    const qint64 us = f.office("Urząd Skarbowy w Sopocie");
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Skrot, Kraj, Indusk, DokRodzaj) "
                   "VALUES (0, 'Stary skrót', 'Polska', ?, 'Paszport')",
                   {us});
    auto dlg = f.open();
    choose(dlg->obOsoba);
    QVERIFY(dlg->cmdZastosuj->isEnabled());
    dlg->txtNazwa->setFocus();
    QTest::keyClicks(dlg->txtNazwa, "Nowak");
    QTest::keyClick(dlg->txtNazwa, Qt::Key_Return);
    QTest::keyClicks(dlg->txtNazwa, "Anna");
    type(dlg->txtSkrot, "");
    QTest::keyClick(dlg->txtSkrot, Qt::Key_Backspace);
    dlg->tabDane->setCurrentIndex(1);
    type(dlg->txtKraj, "");
    QTest::keyClick(dlg->txtKraj, Qt::Key_Backspace);
    type(dlg->txtMiejscowosc, "Lodz");
    dlg->cmbDokRodzaj->setText(dokument);
    dlg->cmbIndusk->setValue(urzad ? QVariant(us) : QVariant());
    dlg->txtDataur->setDate(QDate(1975, 3, 9));
    dlg->tabDane->setCurrentIndex(2);
    type(dlg->txtTelefon, "58 301 22 33");
    click(dlg->cmdZastosuj);
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->cmdZastosuj->isEnabled());

    QCOMPARE(f.rows(), 1);
    QCOMPARE(f.column("OsobaFizyczna").toInt(), 1);
    QCOMPARE(f.column("nazwa").toString(), QStringLiteral("Nowak\nAnna"));
    QVERIFY(f.column("Skrot").isNull());
    QVERIFY(f.column("Kraj").isNull());
    QVERIFY(f.column("NIP").isNull());
    QCOMPARE(f.column("Miejscowosc").toString(), QStringLiteral("Lodz"));
    QCOMPARE(f.column("Telefon").toString(), QStringLiteral("58 301 22 33"));
    QCOMPARE(f.column("Dataur").toString(), QStringLiteral("1975-03-09"));
    QCOMPARE(f.column("DokRodzaj"), dokRodzaj);
    QCOMPARE(f.column("Indusk"), urzad ? QVariant(us) : QVariant());

    // What was stored reads back the same.
    const std::optional<FirmaDraft> back = FirmaOdczyt(core::BazaDb);
    QVERIFY(back);
    QCOMPARE(back->nazwa, QStringLiteral("Nowak\nAnna"));
    QCOMPARE(back->dokRodzaj, dokRodzaj);
    QCOMPARE(back->dataur.toDate(), QDate(1975, 3, 9));
    QVERIFY(f.errors.shown.empty());
}

void TstFirma::personToCompanyKeepsPersonalData()
{
    FirmaEnv f;
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, PESEL, Dataur, DokRodzaj, DokNumer) "
                   "VALUES (1, '80010112345', '1980-01-01', 'Dowód', 'ABC 123456')");
    auto dlg = f.open();
    choose(dlg->obFirma);
    QVERIFY(!dlg->txtPESEL->isEnabled());
    QVERIFY(!dlg->cmbDokRodzaj->isEnabled());
    QCOMPARE(dlg->txtPESEL->text(), QStringLiteral("80010112345"));
    QCOMPARE(dlg->labNazwa->text(), QStringLiteral("Pełna nazwa firmy"));
    QCOMPARE(dlg->tabDane->tabText(1), QStringLiteral("Adres siedziby"));
    click(dlg->cmdZapisz);
    QCOMPARE(f.column("OsobaFizyczna").toInt(), 0);
    QCOMPARE(f.column("PESEL").toString(), QStringLiteral("80010112345"));
    QCOMPARE(f.column("Dataur").toString(), QStringLiteral("1980-01-01"));
    QCOMPARE(f.column("DokRodzaj").toString(), QStringLiteral("Dowód"));
    QCOMPARE(f.column("DokNumer").toString(), QStringLiteral("ABC 123456"));
}

// A save that a check refuses: the message, and nothing written.
void TstFirma::checks_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<QString>("message");

    QTest::newRow("view-only user") << "P" << false << "1" << "" << kFirmaBrakPrawa;
    QTest::newRow("read-only database") << "E+W" << true << "1" << "" << kFirmaBazaTylkoOdczyt;
    QTest::newRow("NIP too long") << "E+W" << false << "123-456-32-189" << ""
                                  << QStringLiteral("Tekst w polu „NIP” jest za długi: może mieć najwyżej 13 "
                                                    "znaków. Skróć go i spróbuj ponownie.");
    QTest::newRow("name too long") << "E+W" << false << "1" << QString(256, QLatin1Char('x'))
                                   << QStringLiteral("Tekst w polu „Nazwa” jest za długi: może mieć najwyżej 255 "
                                                     "znaków. Skróć go i spróbuj ponownie.");
}

void TstFirma::checks()
{
    QFETCH(QString, level);
    QFETCH(bool, readOnly);
    QFETCH(QString, nip);
    QFETCH(QString, nazwa);
    QFETCH(QString, message);
    FirmaEnv f(level, readOnly);
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, NIP, Logo) VALUES (0, 'stary', ?)", {picture("PNG")});
    FirmaDraft d;
    d.nip = nip;
    d.nazwa = nazwa;
    LogoZmiana usun;
    usun.rodzaj = LogoZmiana::Usun;
    const bool ro = core::UserReadOnly(QString(), 0);
    QCOMPARE(FirmaZapisz(core::BazaDb, d, usun, ro, f.ask) == FirmaWynik::Zapisany, false);
    QCOMPARE(f.ask.texts(), QStringList{message});
    QCOMPARE(f.column("NIP").toString(), QStringLiteral("stary"));
    QCOMPARE(f.column("Logo").toByteArray(), picture("PNG"));
    QVERIFY(f.errors.shown.empty());
}

void TstFirma::viewOnly_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("view-only user") << "P" << false;
    QTest::newRow("read-only database") << "E+W" << true;
}

void TstFirma::viewOnly()
{
    QFETCH(QString, level);
    QFETCH(bool, readOnly);
    FirmaEnv f(level, readOnly);
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, NIP) VALUES (0, '111')");
    auto dlg = f.open();
    QVERIFY(dlg->widokTylko());
    QVERIFY(!dlg->cmdZapisz->isEnabled());
    QVERIFY(!dlg->cmdLogo->isEnabled());
    QVERIFY(!dlg->cmdLogoUsun->isEnabled());
    type(dlg->txtNIP, "222");
    QCOMPARE(dlg->txtNIP->text(), QStringLiteral("222"));   // typing is allowed
    choose(dlg->obOsoba);
    QVERIFY(dlg->txtPESEL->isEnabled());
    QVERIFY(!dlg->cmdZastosuj->isEnabled());
    // Enter (the default button) saves nothing either.
    QTest::keyClick(dlg->txtNIP, Qt::Key_Return);
    QCOMPARE(f.column("NIP").toString(), QStringLiteral("111"));
    QCOMPARE(f.column("OsobaFizyczna").toInt(), 0);
}

void TstFirma::applyThenCancel()
{
    FirmaEnv f;
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Naglowek1) VALUES (0, 'Stary')");
    auto dlg = f.open();
    dlg->tabDane->setCurrentIndex(3);
    type(dlg->txtNaglowek1, "Nowy");
    click(dlg->cmdZastosuj);
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->cmdZastosuj->isEnabled());
    QCOMPARE(f.column("Naglowek1").toString(), QStringLiteral("Nowy"));

    // Edits of telephone and fax count as changes too.
    dlg->tabDane->setCurrentIndex(2);
    type(dlg->txtFaks, "58 000");
    QVERIFY(dlg->cmdZastosuj->isEnabled());
    dlg->tabDane->setCurrentIndex(3);
    type(dlg->txtNaglowek2, "Nie zapisany");
    click(dlg->cmdZamknij);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->result(), int(QDialog::Rejected));
    QVERIFY(f.column("Naglowek2").isNull());
    QVERIFY(f.column("Faks").isNull());
    QVERIFY(f.boxes.shown.empty() && f.ask.shown.empty());   // closed without a question

    // Esc closes without saving as well.
    auto esc = f.open();
    type(esc->txtNaglowek3, "Tez nie");
    QTest::keyClick(esc->txtNaglowek3, Qt::Key_Escape);
    QVERIFY(!esc->isVisible());
    QVERIFY(f.column("Naglowek3").isNull());
}

// Logo steps before "OK": "W" chooses the good picture, "Z" the other
// good picture, "B" a file that is no picture, "H" a metafile that makes
// the picture library loop, "P" a picture of more pixels than a logo may
// have, "E" the good picture's file emptied after the choice, "U" presses
// "&Usuń".
void TstFirma::logo_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("stored");   // "old", "new", "other", "null"
    QTest::addColumn<QString>("message");  // what the user is told ("" nothing)

    const QString blad = QStringLiteral("Błąd wczytywania grafiki.");
    QTest::newRow("untouched") << "" << "old" << "";
    QTest::newRow("chosen") << "W" << "new" << "";
    QTest::newRow("removed") << "U" << "null" << "";
    QTest::newRow("chosen, removed") << "WU" << "null" << "";
    QTest::newRow("removed, chosen") << "UW" << "new" << "";
    QTest::newRow("chosen twice") << "WZ" << "other" << "";
    QTest::newRow("not a picture") << "B" << "null" << blad;
    QTest::newRow("a picture that never ends") << "H" << "null" << blad;
    QTest::newRow("never ends, then chosen") << "HW" << "new" << blad;
    // A picture, but one over the limit: said with the limit.
    QTest::newRow("too many pixels") << "P" << "null"
                                     << blad + QStringLiteral("\n\nObraz ma za dużo pikseli: logo może mieć najwyżej 64 "
                                                              "megapiksele (np. 8000 × 8000 pikseli).");
    QTest::newRow("emptied after the choice") << "E" << "old" << "";
}

void TstFirma::logo()
{
    QFETCH(QString, steps);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    FirmaEnv f;
    const QByteArray old = picture("PNG", 60);
    const QByteArray fresh = picture("BMP", 80);
    const QByteArray other = picture("JPG", 100);
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Logo) VALUES (0, ?)", {old});
    const QString good = writeFile(f.env.path("logo.bmp"), fresh);
    const QString second = writeFile(f.env.path("drugie.jpg"), other);
    const QString bad = writeFile(f.env.path("tekst.gif"), "to nie jest obraz");
    const QString hostile = writeFile(f.env.path("petla.wmf"), fixture::wrogieObrazy().constFirst().bajty);
    QString ogromny;
    if (steps.contains(u'P')) {
        // 9000 x 8000 pixels of one colour: a small file over 64 megapixels.
        QImage obraz(9000, 8000, QImage::Format_Mono);
        obraz.fill(0);
        ogromny = f.env.path("ogromny.png");
        QVERIFY(obraz.save(ogromny, "PNG"));
    }
    auto dlg = f.open();
    QVERIFY(dlg->logoPokazane());   // the stored logo is shown
    if (steps.isEmpty())
        shots(dlg.get(), QStringLiteral("logo"));
    for (const QChar s : steps) {
        if (s == u'U') {
            click(dlg->cmdLogoUsun);
            QVERIFY(!dlg->logoPokazane());
            continue;
        }
        f.ask.wybor = s == u'W' || s == u'E' ? good : s == u'Z' ? second : s == u'H' ? hostile : s == u'P' ? ogromny : bad;
        click(dlg->cmdLogo);
        QCOMPARE(dlg->logoPokazane(), s != u'B' && s != u'H' && s != u'P');
        QCOMPARE(dlg->LogoPlik, f.ask.wybor);
        if (s == u'E')
            writeFile(good, QByteArray());
    }
    QCOMPARE(dlg->cmdZastosuj->isEnabled(), !steps.isEmpty());
    QCOMPARE(f.ask.texts(), message.isEmpty() ? QStringList() : QStringList{message});

    // "&Zastosuj" and then "OK": the choice is applied twice with one result.
    if (!steps.isEmpty())
        click(dlg->cmdZastosuj);
    click(dlg->cmdZapisz);
    const QVariant logo = f.column("Logo");
    if (stored == "null")
        QVERIFY(logo.isNull());
    else
        QCOMPARE(logo.toByteArray(), stored == "old" ? old : storedForm(stored == "new" ? fresh : other));
    QVERIFY(f.errors.shown.empty());

    // The next opening shows what is stored.
    auto again = f.open();
    QCOMPARE(again->logoPokazane(), stored != "null");
}

void TstFirma::logoFileGone()
{
    FirmaEnv f;
    const QByteArray old = picture("PNG");
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Logo) VALUES (0, ?)", {old});
    const QString file = writeFile(f.env.path("logo.png"), picture("PNG", 90));
    f.ask.wybor = file;
    auto dlg = f.open();
    click(dlg->cmdLogo);
    QVERIFY(QFile::remove(file));
    type(dlg->txtSkrot, "Firma");
    click(dlg->cmdZapisz);
    // The row is saved and the dialog closes; the stored logo stays.
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    QCOMPARE(f.column("Skrot").toString(), QStringLiteral("Firma"));
    QCOMPARE(f.column("Logo").toByteArray(), old);
    QCOMPARE(f.errors.procedures(), QStringList{QStringLiteral("Dane firmy:ZapiszLogo")});
}

// A Windows metafile logo (the file dialog offers *.wmf) is previewed, saved
// as it is and shown again at the next opening; so is one that a database
// already holds.
void TstFirma::logoWmf_data()
{
    QTest::addColumn<QString>("plik");
    QTest::newRow("polygons") << "wieloboki.wmf";
    QTest::newRow("text") << "tekst.wmf";
    QTest::newRow("bitmap") << "bitmapa.wmf";
}

void TstFirma::logoWmf()
{
    QFETCH(QString, plik);
    FirmaEnv f;
    QFile wmf(QStringLiteral(PELIKOR_FIXTURES_DIR "/wmf/") + plik);
    QVERIFY(wmf.open(QIODevice::ReadOnly));
    const QByteArray bytes = wmf.readAll();
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Skrot) VALUES (0, 'Firma')");
    f.ask.wybor = writeFile(f.env.path(plik), bytes);
    auto dlg = f.open();
    QVERIFY(!dlg->logoPokazane());
    click(dlg->cmdLogo);
    QVERIFY(dlg->logoPokazane());
    QCOMPARE(f.ask.texts(), QStringList());   // no "Błąd wczytywania grafiki."
    // The preview shows the metafile's picture in the logo's 2:1 shape.
    const QPixmap podglad = dlg->picLogo->pixmap();
    QVERIFY(!podglad.isNull());
    QVERIFY(std::abs(podglad.width() - 2 * podglad.height()) <= 2);
    shots(dlg.get(), QStringLiteral("logo-") + plik);
    click(dlg->cmdZapisz);
    QCOMPARE(f.column("Logo").toByteArray(), storedForm(bytes));
    QVERIFY(f.errors.shown.empty());
    auto again = f.open();
    QVERIFY(again->logoPokazane());

    // Stored bare, as an earlier program stored it.
    f.pisz.execute("UPDATE dbfir SET Logo = ?", {bytes});
    auto bare = f.open();
    QVERIFY(bare->logoPokazane());
    QCOMPARE(core::LogoObraz(bytes + QByteArray(1, '\0')), bytes);
}

// "&Wczytaj..." opens the program's file dialog for pictures over the
// dialog; the picture chosen there is previewed and saved.
void TstFirma::logoFromTheFileDialog()
{
    FirmaEnv f;
    core::KontekstProgramu okna;   // the program's own dialogs, not `ask`
    core::KontekstZakres zakres(okna);
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Skrot) VALUES (0, 'Firma')");
    const QByteArray fresh = picture("PNG", 70);
    const QString file = writeFile(f.env.path("logo.png"), fresh);
    auto dlg = f.open();
    QString tytul;
    QStringList filtry;
    QWidget *nad = nullptr;
    {
        NaModalnym<QFileDialog> plik([&](QFileDialog *d) {
            tytul = d->windowTitle();
            filtry = d->nameFilters();
            nad = d->parentWidget();
            d->setDirectory(f.env.dir());
            auto *nazwa = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(nazwa);
            nazwa->setText(QStringLiteral("logo.png"));
            static_cast<QDialog *>(d)->accept();
        });
        click(dlg->cmdLogo);
        QVERIFY(plik.zrobione());
    }
    QCOMPARE(tytul, QStringLiteral("Wskaż plik logo ") + core::ProgramTytul());
    QCOMPARE(filtry, (QStringList{QStringLiteral("Pliki grafiki (*.bmp *.ico *.wmf *.jpg *.jpeg *.gif *.png)"),
                                  QStringLiteral("Wszystkie pliki (*)")}));
    // The label beside the logo names the same files.
    QVERIFY2(dlg->labLogo->text().startsWith(QStringLiteral("Logo firmy. Pliki: *.bmp, *.ico, *.wmf, *.jpg, *.jpeg, "
                                                            "*.gif, *.png. ")),
             qPrintable(dlg->labLogo->text()));
    QCOMPARE(nad, dlg.get());
    QVERIFY(dlg->logoPokazane());
    QCOMPARE(QFileInfo(dlg->LogoPlik).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    click(dlg->cmdZapisz);
    QCOMPARE(f.column("Logo").toByteArray(), storedForm(fresh));
    QVERIFY(f.errors.shown.empty());
}

// Pictures of the formats the dialog offers, smaller and larger than 16384
// bytes: stored with their filler bytes, so that a reader taking all but
// the last stored byte has the whole picture; shown again from the stored
// value, whose file for the picture loader is exactly the chosen file.
void TstFirma::logoStoredForm_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("width");
    QTest::newRow("png, small") << QByteArray("PNG") << 40;
    QTest::newRow("png, large") << QByteArray("PNG") << 150;
    QTest::newRow("jpeg, large") << QByteArray("JPG") << 400;
    QTest::newRow("bmp, large") << QByteArray("BMP") << 160;
    QTest::newRow("ico, large") << QByteArray("ICO") << 100;
}

void TstFirma::logoStoredForm()
{
    QFETCH(QByteArray, format);
    QFETCH(int, width);
    FirmaEnv f;
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Skrot) VALUES (0, 'Firma')");
    const QByteArray fresh = noise(format.constData(), width);
    QVERIFY(width < 100 ? fresh.size() < 16384 : fresh.size() > 16384);
    f.ask.wybor = writeFile(f.env.path("logo." + QString::fromLatin1(format).toLower()), fresh);
    auto dlg = f.open();
    click(dlg->cmdLogo);
    QVERIFY(dlg->logoPokazane());
    click(dlg->cmdZapisz);
    const QByteArray stored = f.column("Logo").toByteArray();
    QCOMPARE(stored.size(), fresh.size() + 1 + fresh.size() / 16384);
    QCOMPARE(stored, storedForm(fresh));
    QVERIFY(stored.left(stored.size() - 1).startsWith(fresh));

    QCOMPARE(core::LogoObraz(stored), fresh);
    // Stored with one byte after it alone (L + 1), as another writer may
    // store it: the loader gets the picture without that byte.
    QCOMPARE(core::LogoObraz(fresh + QByteArray(1, '\0')), fresh);
    auto again = f.open();
    QVERIFY(again->logoPokazane());
    QCOMPARE(again->picLogo->pixmap().toImage().convertToFormat(QImage::Format_RGB32), platform::Narysuj(fresh).obraz);
    // The copy handed to the drawing is gone with it.
    QCOMPARE(logoCopies(f.env.dir()), QStringList());
    QVERIFY(f.errors.shown.empty());
}

// The preview's drawing hands the logo to the helper in memory: while it
// draws, no copy of it stands in the work folder (with "Folder roboczy"
// empty, the user's cache folder) nor beside the program, so a program
// killed meanwhile leaves none behind.
void TstFirma::logoWithoutWorkFolder()
{
    FirmaEnv f;
    core::FolderRoboczy.clear();
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath("~logo.tmp");
    QFile::remove(besideProgram);
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, nazwa, Logo) VALUES (0, 'Firma', ?)", {picture("PNG")});
    QTemporaryDir slowa;
    const QString spis = slowa.filePath(QStringLiteral("spis"));
    const fixture::PomocnikZastepczy pomocnik("cat >/dev/null\nls -a '" + QFile::encodeName(f.env.path("cache/pelikor"))
                                              + "' > '" + QFile::encodeName(spis) + "'\n"
                                              + fixture::PomocnikZastepczy::czerwony2x1());
    auto dlg = f.open();
    QVERIFY(dlg->logoPokazane());
    QVERIFY(f.errors.shown.empty());
    // The helper listed the cache folder (when there is one) while it drew.
    QVERIFY(QFile::exists(spis));
    QCOMPARE(QString::fromLocal8Bit(fixture::fileBytes(spis)).split(u'\n').filter(QStringLiteral("~logo")), QStringList());
    QVERIFY(!QFile::exists(besideProgram));
    QCOMPARE(logoCopies(QCoreApplication::applicationDirPath()), QStringList());
    QCOMPARE(logoCopies(f.env.path("cache/pelikor")), QStringList());
}

void TstFirma::logoTooLarge()
{
    TestEnv env;
    QFile big(env.path("duze.bmp"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(kNajwiekszeLogo + 1));   // sparse: nothing is read
    big.close();
    QVERIFY_THROWS_EXCEPTION(core::ProgramError, LogoZmianaUstal(big.fileName(), true));
    QVERIFY(big.resize(kNajwiekszeLogo));
    QCOMPARE(LogoZmianaUstal(QString(), true).rodzaj, LogoZmiana::Bez);
    QCOMPARE(LogoZmianaUstal(big.fileName(), false).rodzaj, LogoZmiana::Usun);
}

// "&Wczytaj..." of a file longer than a logo may be refuses it with a
// message naming its size, without reading it: the dialog stays as it was.
// A file of the largest size is read (here it holds no picture).
void TstFirma::logoFileTooLarge_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");
    QTest::newRow("one byte over") << kNajwiekszeLogo + 1
                                   << "Plik duze.png jest za duży na logo firmy (20,1 MB). Logo może mieć najwyżej 20 MB: "
                                      "wybierz mniejszy plik.";
    QTest::newRow("50 MB") << (qint64(50) << 20)
                           << "Plik duze.png jest za duży na logo firmy (50 MB). Logo może mieć najwyżej 20 MB: "
                              "wybierz mniejszy plik.";
    QTest::newRow("the largest") << kNajwiekszeLogo << "Błąd wczytywania grafiki.";
}

void TstFirma::logoFileTooLarge()
{
    QFETCH(qint64, size);
    QFETCH(QString, message);
    FirmaEnv f;
    const QByteArray old = picture("PNG");
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Logo) VALUES (0, ?)", {storedForm(old)});
    QFile big(f.env.path("duze.png"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(size));   // sparse
    big.close();
    auto dlg = f.open();
    QVERIFY(dlg->logoPokazane());
    f.ask.wybor = big.fileName();
    click(dlg->cmdLogo);
    QCOMPARE(f.ask.texts(), QStringList{message});
    const bool refused = size > kNajwiekszeLogo;
    QCOMPARE(dlg->logoPokazane(), refused);   // the stored logo stays in the preview
    QCOMPARE(dlg->LogoPlik, refused ? QString() : big.fileName());
    QCOMPARE(dlg->cmdZastosuj->isEnabled(), !refused);
    click(dlg->cmdZapisz);
    QCOMPARE(f.column("Logo").isNull(), !refused);
}

// A stored value longer than a logo may be is not read: "Dane firmy"
// opens saying so (no temporary file written), and "&Usuń" with OK
// removes it.
void TstFirma::logoStoredTooLarge()
{
    FirmaEnv f;
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Skrot, Logo) VALUES (0, 'Firma', zeroblob(?))",
                   {qint64(30) << 20});
    auto dlg = f.open();
    QVERIFY(!dlg->logoPokazane());
    QCOMPARE(dlg->picLogo->text(),
             QStringLiteral("Zapisane logo jest za duże (30 MB, najwyżej 20 MB). Usuń je albo wczytaj inne."));
    QVERIFY(!QFile::exists(f.env.path("~logo.tmp")));
    dlg->tabDane->setCurrentIndex(dlg->tabDane->count() - 1);
    shots(dlg.get(), QStringLiteral("logo-za-duze"));
    click(dlg->cmdLogoUsun);
    click(dlg->cmdZapisz);
    QVERIFY(f.column("Logo").isNull());
    QVERIFY(f.errors.shown.empty());
}

// The stored logo is drawn while "Dane firmy" is already open: the preview
// says that it is being drawn and the dialog takes what the user types;
// the picture comes when the helper (a stand-in that answers only when the
// test lets it) hands it back.
void TstFirma::logoDrawnWhileOpen()
{
    FirmaEnv f;
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Skrot, Logo) VALUES (0, 'Firma', ?)", {storedForm(picture("PNG"))});
    QTemporaryDir slowa;
    const QString mozna = slowa.filePath(QStringLiteral("mozna"));
    fixture::PomocnikZastepczy pomocnik("cat >/dev/null\n" + fixture::PomocnikZastepczy::czekajNa(mozna)
                                        + fixture::PomocnikZastepczy::czerwony2x1());
    auto dlg = std::make_unique<dlgBazaFirma>(nullptr);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    dlg->tabDane->setCurrentIndex(dlg->tabDane->count() - 1);
    QCOMPARE(dlg->picLogo->text(), kRysowanie);
    QVERIFY(!dlg->logoPokazane());
    shots(dlg.get(), QStringLiteral("logo-rysowanie"));
    type(dlg->txtNaglowek1, "Firma w trakcie");
    QCOMPARE(dlg->txtNaglowek1->text(), QStringLiteral("Firma w trakcie"));
    QVERIFY(dlg->cmdZastosuj->isEnabled());

    QFile(mozna).open(QIODevice::WriteOnly);
    QTRY_VERIFY_WITH_TIMEOUT(dlg->logoPokazane(), 120000);
    QCOMPARE(dlg->picLogo->text(), QString());
    QCOMPARE(dlg->picLogo->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
    click(dlg->cmdZapisz);
    QCOMPARE(f.column("Naglowek1").toString(), QStringLiteral("Firma w trakcie"));
    QCOMPARE(f.column("Logo").toByteArray(), storedForm(picture("PNG")));
}

// A logo that the helper does not hand back in time is not shown. One
// stopped by the clock (a stand-in that never answers) is said not to be
// drawn in time, with no advice to remove it, and is drawn again at the
// next opening. One that used up the helper's processor time (a stand-in
// that works on) is said too complex to draw; since the processor time a
// picture takes grows with the machine's load, the next opening draws it
// again (only a second refusal of the same bytes is kept: tst_obraz).
void TstFirma::logoNotDrawnInTime_data()
{
    QTest::addColumn<QByteArray>("skrypt");
    QTest::addColumn<int>("czekanieMs");
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<bool>("znowu");   // drawn at the next opening
    QTest::newRow("never answers") << QByteArray("cat >/dev/null\nexec sleep 60") << 300
                                   << QStringLiteral("Nie zdążono narysować logo. Program spróbuje ponownie "
                                                     "przy następnym otwarciu.")
                                   << true;
    // Only its processor time can end it: the clock's bound is far away.
    QTest::newRow("works on") << QByteArray("cat >/dev/null\nwhile :; do :; done") << 600000
                              << QStringLiteral("Zapisane logo jest zbyt złożone, by je narysować. "
                                                "Usuń je albo wczytaj inne.")
                              << true;
}

void TstFirma::logoNotDrawnInTime()
{
    QFETCH(QByteArray, skrypt);
    QFETCH(int, czekanieMs);
    QFETCH(QString, tekst);
    QFETCH(bool, znowu);
    FirmaEnv f;
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Skrot, Logo) VALUES (0, 'Firma', ?)", {storedForm(picture("PNG"))});
    {
        // A second of processor time for the stand-in that works on.
        fixture::PomocnikZastepczy zastepca(skrypt, czekanieMs, 1);
        auto dlg = f.open();
        QVERIFY(!dlg->logoPokazane());
        QCOMPARE(dlg->picLogo->text(), tekst);
        dlg->tabDane->setCurrentIndex(dlg->tabDane->count() - 1);
        shots(dlg.get(), QStringLiteral("logo-nie-w-czasie-") + QString::fromLatin1(QTest::currentDataTag()));
    }
    // The program's own helper, with its full wait.
    auto again = f.open();
    QCOMPARE(again->logoPokazane(), znowu);
    if (znowu)
        QCOMPARE(again->picLogo->pixmap().toImage().pixelColor(0, 0), QColor(Qt::darkGreen));
    else
        QCOMPARE(again->picLogo->text(), tekst);
    QVERIFY(f.errors.shown.empty());
}

// A logo another user stored while the dialog was open is not overwritten:
// the save that would replace it is refused. A stored value too long to be
// read is told apart by its length.
void TstFirma::logoChangedMeanwhile_data()
{
    QTest::addColumn<qint64>("large");   // 0: a picture; else a value of that many bytes
    QTest::newRow("another picture of the same length") << qint64(0);
    QTest::newRow("a value too long to read, grown") << (qint64(30) << 20);
}

void TstFirma::logoChangedMeanwhile()
{
    QFETCH(qint64, large);
    FirmaEnv f;
    QByteArray before = storedForm(picture("PNG", 60));
    QByteArray after = before;
    after[after.size() / 2] = char(after[after.size() / 2] ^ 0x55);
    if (large)
        f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Logo) VALUES (0, zeroblob(?))", {large});
    else
        f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Logo) VALUES (0, ?)", {before});
    auto dlg = f.open();
    if (large)
        f.pisz.execute("UPDATE dbfir SET Logo = zeroblob(?)", {large + 1});
    else
        f.pisz.execute("UPDATE dbfir SET Logo = ?", {after});
    f.ask.wybor = writeFile(f.env.path("nowe.bmp"), picture("BMP", 80));
    click(dlg->cmdLogo);
    click(dlg->cmdZapisz);
    QCOMPARE(f.ask.texts().value(0), kFirmaZmieniona);
    QVERIFY(dlg->isVisible());
    if (large)
        QCOMPARE(f.scalar("SELECT length(Logo) FROM dbfir").toLongLong(), large + 1);
    else
        QCOMPARE(f.column("Logo").toByteArray(), after);
}

void TstFirma::logoMessageWhole_data()
{
    QTest::addColumn<QString>("stored");   // what "Logo" holds
    QTest::addColumn<QString>("begins");   // the preview's sentence begins so
    QTest::newRow("too many pixels") << "pixels" << "Zapisane logo ma za dużo pikseli (najwyżej 64 megapiksele).";
    QTest::newRow("too large") << "large" << "Zapisane logo jest za duże (30 MB, najwyżej 20 MB).";
    QTest::newRow("not a picture") << "text" << "Zapisane logo nie jest obrazem.";
}

// A stored logo that is not shown is said in the 147 x 75 preview box, and
// the sentence is read whole there: every line of it inside the box.
void TstFirma::logoMessageWhole()
{
    QFETCH(QString, stored);
    QFETCH(QString, begins);
    FirmaEnv f;
    if (stored == QLatin1String("large")) {
        f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Skrot, Logo) VALUES (0, 'Firma', zeroblob(?))",
                       {qint64(30) << 20});
    } else {
        QByteArray bajty = "to nie jest obraz";
        if (stored == QLatin1String("pixels")) {
            // 9000 x 8000 pixels of one colour: a small file over 64 megapixels.
            QImage obraz(9000, 8000, QImage::Format_Mono);
            obraz.fill(0);
            QBuffer b(&bajty);
            bajty.clear();
            QVERIFY(b.open(QIODevice::WriteOnly));
            QVERIFY(obraz.save(&b, "PNG"));
        }
        f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Skrot, Logo) VALUES (0, 'Firma', ?)", {storedForm(bajty)});
    }
    auto dlg = f.open();
    dlg->tabDane->setCurrentIndex(dlg->tabDane->count() - 1);
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    QVERIFY(!dlg->logoPokazane());
    QLabel *box = dlg->picLogo;
    const QString tekst = box->text();
    QVERIFY2(tekst.startsWith(begins), qPrintable(tekst));
    QCOMPARE(box->size(), QSize(147, 75));
    const int m = box->margin();
    const QRect miejsce = box->contentsRect().adjusted(m, m, -m, -m);
    const QRect zajete = QFontMetrics(box->font()).boundingRect(miejsce, Qt::TextWordWrap | box->alignment(), tekst);
    QVERIFY2(miejsce.contains(zajete), qPrintable(QStringLiteral("%1x%2 in %3x%4: ")
                                                      .arg(zajete.width())
                                                      .arg(zajete.height())
                                                      .arg(miejsce.width())
                                                      .arg(miejsce.height())
                                                  + tekst));
    QVERIFY2(box->font().pointSizeF() >= 6.5, qPrintable(QString::number(box->font().pointSizeF())));
    QCOMPARE(box->toolTip(), tekst);
    shots(dlg.get(), QStringLiteral("logo-napis-") + stored);
}

// A stored logo that makes the picture library loop: "Dane firmy" opens
// while the program's timers run, says in the preview that the logo is no
// picture, and "&Usuń" with OK removes it.
void TstFirma::logoHostileStored()
{
    FirmaEnv f;
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Skrot, Logo) VALUES (0, 'Bursztyn', ?)",
                   {storedForm(fixture::wrogieObrazy().constFirst().bajty)});
    int takty = 0;
    QTimer zegar;
    connect(&zegar, &QTimer::timeout, [&] { ++takty; });
    zegar.start(10);
    auto dlg = f.open();
    QVERIFY2(takty > 0, "the timers stood still while the dialog opened");
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    QVERIFY(!dlg->logoPokazane());
    // No picture, or none in the helper's time.
    QVERIFY2(dlg->picLogo->text().endsWith(QStringLiteral(" Usuń je albo wczytaj inne."))
                 || dlg->picLogo->text().startsWith(QStringLiteral("Nie zdążono narysować logo.")),
             qPrintable(dlg->picLogo->text()));
    dlg->tabDane->setCurrentIndex(dlg->tabDane->count() - 1);
    shots(dlg.get(), QStringLiteral("logo-wrogie"));
    click(dlg->cmdLogoUsun);
    QCOMPARE(dlg->picLogo->text(), QString());
    click(dlg->cmdZapisz);
    QVERIFY(f.column("Logo").isNull());
    QVERIFY(f.errors.shown.empty());
}

// "&Wczytaj..." of a named pipe or a device (whose size reads 0) is
// refused at once with a message: nothing is read, nothing waits, the
// stored logo stays in the preview and nothing is pending for the save.
// The pipe is also chosen in the program's own file dialog.
void TstFirma::logoNotRegularFile_data()
{
    QTest::addColumn<QString>("plik");    // "": a named pipe made by the test
    QTest::addColumn<bool>("okno");       // chosen in the program's file dialog
    QTest::newRow("named pipe") << QString() << false;
    QTest::newRow("named pipe, in the file dialog") << QString() << true;
    QTest::newRow("device") << QStringLiteral("/dev/zero") << false;
}

void TstFirma::logoNotRegularFile()
{
    QFETCH(QString, plik);
    QFETCH(bool, okno);
    FirmaEnv f;
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Logo) VALUES (0, ?)", {storedForm(picture("PNG"))});
    if (plik.isEmpty()) {
        plik = f.env.path("logo.png");
        QCOMPARE(::mkfifo(QFile::encodeName(plik).constData(), 0600), 0);
    }
    // Were the pipe opened to be read, this writer would end the wait that
    // would follow (the test then fails on what the dialog says).
    QTimer pisarz;
    connect(&pisarz, &QTimer::timeout, [&] {
        const int fd = ::open(QFile::encodeName(plik).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    });
    if (plik != QLatin1String("/dev/zero"))
        pisarz.start(2000);
    auto dlg = f.open();
    QVERIFY(dlg->logoPokazane());
    const QString tekst = QStringLiteral("Nie można wczytać logo z %1: to nie jest zwykły plik, tylko potok, urządzenie "
                                         "albo folder. Wybierz plik z obrazem.")
                              .arg(plik);
    if (okno) {
        core::KontekstProgramu okna;   // the program's own dialogs, not `ask`
        core::KontekstZakres zakres(okna);
        NaModalnym<QFileDialog> wybor([&](QFileDialog *d) {
            d->setDirectory(f.env.dir());
            auto *nazwa = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(nazwa);
            nazwa->setText(QFileInfo(plik).fileName());
            static_cast<QDialog *>(d)->accept();
        });
        click(dlg->cmdLogo);
        QVERIFY(wybor.zrobione());
        QCOMPARE(f.boxes.texts(), QStringList{tekst});
    } else {
        f.ask.wybor = plik;
        click(dlg->cmdLogo);
        QCOMPARE(f.ask.texts(), QStringList{tekst});
    }
    pisarz.stop();
    QVERIFY(dlg->logoPokazane());
    QCOMPARE(dlg->LogoPlik, QString());
    QVERIFY(!dlg->cmdZastosuj->isEnabled());
}

// "Dane firmy" closed while a chosen picture is drawn: the drawing that
// ends afterwards shows nothing and says nothing.
void TstFirma::logoDialogClosedWhileDrawing()
{
    FirmaEnv f;
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Skrot) VALUES (0, 'Firma')");
    QTemporaryDir slowa;
    const QString mozna = slowa.filePath(QStringLiteral("mozna"));
    fixture::PomocnikZastepczy pomocnik("cat >/dev/null\n" + fixture::PomocnikZastepczy::czekajNa(mozna)
                                        + fixture::PomocnikZastepczy::czerwony2x1());
    f.ask.wybor = writeFile(f.env.path("logo.png"), picture("PNG"));
    QPointer<dlgBazaFirma> dlg = f.open().release();
    // Closed and deleted while the helper draws, as the program's timers
    // may do; then the helper answers.
    QTimer::singleShot(0, [&] {
        delete dlg.data();
        QFile(mozna).open(QIODevice::WriteOnly);
    });
    dlg->LogoWczytaj();
    QVERIFY(!dlg);
    QCOMPARE(f.ask.texts(), QStringList());
    QVERIFY(f.errors.shown.empty());
}

// Two drawings of the stored logo at the same time (two "Dane firmy"
// windows) hand the picture over in memory: while both draw, no copy of it
// stands in the work folder, so nothing is shared and a program killed
// meanwhile leaves nothing behind.
void TstFirma::logoDrawingsWriteNoFile()
{
    FirmaEnv f;
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Skrot, Logo) VALUES (0, 'Firma', ?)", {storedForm(picture("PNG"))});
    QTemporaryDir slowa;
    const QString mozna = slowa.filePath(QStringLiteral("mozna"));
    // Each helper lists the work folder, then waits for the test's word.
    fixture::PomocnikZastepczy pomocnik("cat >/dev/null\nls -a '" + QFile::encodeName(f.env.dir()) + "' > '"
                                        + QFile::encodeName(slowa.path()) + "/spis-'$$\n"
                                        + fixture::PomocnikZastepczy::czekajNa(mozna)
                                        + fixture::PomocnikZastepczy::czerwony2x1());
    auto pierwsze = std::make_unique<dlgBazaFirma>(nullptr);
    pierwsze->show();
    const auto spisy = [&] { return QDir(slowa.path()).entryList({QStringLiteral("spis-*")}, QDir::Files); };
    QTRY_COMPARE_WITH_TIMEOUT(spisy().size(), 1, 120000);
    auto drugie = std::make_unique<dlgBazaFirma>(nullptr);
    drugie->show();
    QTRY_COMPARE_WITH_TIMEOUT(spisy().size(), 2, 120000);
    QSet<QString> kopie;
    for (const QString &spis : spisy()) {
        QTRY_VERIFY_WITH_TIMEOUT(fixture::fileBytes(slowa.filePath(spis)).contains("\n.."), 120000);
        for (const QString &nazwa : QString::fromLocal8Bit(fixture::fileBytes(slowa.filePath(spis))).split(u'\n'))
            if (nazwa.startsWith(QStringLiteral("~logo")))
                kopie.insert(nazwa);
    }
    // The second helper listed the folder while both drew.
    QCOMPARE(kopie, QSet<QString>());
    QFile(mozna).open(QIODevice::WriteOnly);
    QTRY_VERIFY_WITH_TIMEOUT(pierwsze->logoPokazane() && drugie->logoPokazane(), 120000);
    QCOMPARE(drugie->picLogo->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(logoCopies(f.env.dir()), QStringList());
}

void TstFirma::refusedSaveKeepsEverything()
{
    FirmaEnv f;
    const QByteArray old = picture("PNG");
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Skrot, Logo) VALUES (0, 'Stary', ?)", {old});
    // Another program holds the row: the update fails after the row's new
    // values were set.
    f.pisz.execute("CREATE TRIGGER blokada BEFORE UPDATE OF Logo ON dbfir BEGIN SELECT RAISE(ABORT, 'zablokowany'); END");
    auto dlg = f.open();
    type(dlg->txtSkrot, "Nowy");
    click(dlg->cmdLogoUsun);
    click(dlg->cmdZapisz);
    QCOMPARE(f.errors.procedures(), QStringList{QStringLiteral("Dane firmy:Zapisz")});
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->txtSkrot->text(), QStringLiteral("Nowy"));
    QVERIFY(dlg->cmdZastosuj->isEnabled());
    // Nothing of the save is left: not the row, not the logo.
    QCOMPARE(f.column("Skrot").toString(), QStringLiteral("Stary"));
    QCOMPARE(f.column("Logo").toByteArray(), old);
}

void TstFirma::menuCommand()
{
    FirmaEnv f;
    f.pisz.execute("INSERT INTO dbfir (OsobaFizyczna, Skrot) VALUES (0, 'Bursztyn')");
    auto *mdi = new main_window::mdiMenu;
    mdi->show();
    QString skrot;
    QWidget *owner = nullptr;
    NaModalnym<dlgBazaFirma> done([&](dlgBazaFirma *dlg) {
        skrot = dlg->txtSkrot->text();
        owner = dlg->parentWidget();
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    mdi->runCommand(QStringLiteral("mnuBazaNazwa"));
    QVERIFY(done.zrobione());
    QCOMPARE(skrot, QStringLiteral("Bursztyn"));
    QCOMPARE(owner, mdi);
    delete mdi;
}

QTEST_MAIN(TstFirma)
#include "tst_firma.moc"
