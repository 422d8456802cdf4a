// Where the file and folder dialogs start: the field's own folder, else the
// folder of the kind (databases, pictures, documents), else the home folder;
// never the root folder nor a path relative to the folder the program was
// started from. The work folder the program writes its own files to.

#include "core/folderstartowy.h"
#include "core/foldery.h"
#include "core/programsettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>
#include <utime.h>

using core::RodzajFolderu;

class TstFoldery : public QObject {
    Q_OBJECT
private slots:
    void folderStartowy_data();
    void folderStartowy();
    void folderRoboczy_data();
    void folderRoboczy();
    void folderPrywatny();
    void pocztaUsunStare();
};

void TstFoldery::folderStartowy_data()
{
    QTest::addColumn<int>("rodzaj");
    QTest::addColumn<QString>("biezacy");      // "~" stands for the home folder
    QTest::addColumn<QString>("folderBaza");
    QTest::addColumn<QStringList>("foldery");  // made in the home folder first
    QTest::addColumn<QString>("wynik");

    const int bazy = int(RodzajFolderu::Bazy), obrazy = int(RodzajFolderu::Obrazy),
              dokumenty = int(RodzajFolderu::Dokumenty), folder = int(RodzajFolderu::Folder);
    const QString demo = QStringLiteral(".local/share/Wolvar Software/Bazy");
    QTest::newRow("bazy: folder pliku z pola") << bazy << "~/Firmy/Firma.mdb" << "~/Inne" << QStringList{"Firmy", "Inne"} << "~/Firmy";
    QTest::newRow("bazy: folder z pola") << bazy << "~/Firmy" << QString() << QStringList{"Firmy"} << "~/Firmy";
    QTest::newRow("bazy: Folder baza") << bazy << QString() << "~/Inne" << QStringList{"Inne", demo} << "~/Inne";
    QTest::newRow("bazy: folder baz obok demo") << bazy << QString() << QString() << QStringList{demo} << "~/" + demo;
    QTest::newRow("bazy: Folder baza, którego nie ma") << bazy << QString() << "~/Brak" << QStringList{demo} << "~/" + demo;
    QTest::newRow("bazy: ścieżka względna pominięta") << bazy << "build/Firma.mdb" << QString() << QStringList{} << "~";
    QTest::newRow("bazy: plik w katalogu głównym") << bazy << "/Firma.mdb" << QString() << QStringList{} << "~";
    QTest::newRow("obrazy") << obrazy << QString() << QString() << QStringList{"Pictures"} << "~/Pictures";
    QTest::newRow("obrazy: bez folderu obrazów") << obrazy << QString() << QString() << QStringList{} << "~";
    QTest::newRow("dokumenty") << dokumenty << QString() << QString() << QStringList{"Documents"} << "~/Documents";
    QTest::newRow("folder: wartość pola") << folder << "~/Kopie" << QString() << QStringList{"Kopie"} << "~/Kopie";
    QTest::newRow("folder: pusta wartość") << folder << QString() << QString() << QStringList{} << "~";
    QTest::newRow("folder: wartość, której nie ma") << folder << "~/Brak/Kopie" << QString() << QStringList{} << "~";
}

void TstFoldery::folderStartowy()
{
    QFETCH(int, rodzaj);
    QFETCH(QString, biezacy);
    QFETCH(QString, folderBaza);
    QFETCH(QStringList, foldery);
    QFETCH(QString, wynik);

    QTemporaryDir dom;
    QVERIFY(dom.isValid());
    const QString home = QDir(dom.path()).canonicalPath();
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    for (const QString &f : std::as_const(foldery))
        QVERIFY(QDir(home).mkpath(f));
    auto rozwin = [&home](QString s) {
        if (s.startsWith(QLatin1Char('~')))
            s.replace(0, 1, home);
        return s;
    };
    core::FolderBaza = rozwin(folderBaza);
    QCOMPARE(core::FolderStartowy(RodzajFolderu(rodzaj), rozwin(biezacy)), QDir::cleanPath(rozwin(wynik)));
    core::FolderBaza.clear();
}

// The work folder: the setting when it names an existing folder, else the
// user's cache folder made private; never the program's folder, never a
// folder another user could have laid in the way.
void TstFoldery::folderRoboczy_data()
{
    QTest::addColumn<QString>("ustawienie");   // "~" stands for the home folder
    QTest::addColumn<QString>("cache");        // XDG_CACHE_HOME; "plik": a file in the way
    QTest::addColumn<QString>("wynik");        // "tmp" stands for the system's pelikor-<uid> folder

    QTest::newRow("ustawiony folder") << "~/Robocze" << "~/cache" << "~/Robocze";
    QTest::newRow("pusty: folder cache") << QString() << "~/cache" << "~/cache/pelikor";
    QTest::newRow("folder, którego nie ma") << "~/Brak" << "~/cache" << "~/cache/pelikor";
    QTest::newRow("ścieżka względna") << "Robocze" << "~/cache" << "~/cache/pelikor";
    QTest::newRow("cache nie do użycia") << QString() << "plik" << "tmp";
}

void TstFoldery::folderRoboczy()
{
    QFETCH(QString, ustawienie);
    QFETCH(QString, cache);
    QFETCH(QString, wynik);

    QTemporaryDir dom;
    QVERIFY(dom.isValid());
    const QString home = QDir(dom.path()).canonicalPath();
    QVERIFY(QDir(home).mkpath("Robocze"));
    auto rozwin = [&home](QString s) {
        if (s.startsWith(QLatin1Char('~')))
            s.replace(0, 1, home);
        return s;
    };
    if (cache == "plik") {
        QFile f(home + "/plik");
        QVERIFY(f.open(QIODevice::WriteOnly));
        cache = "~/plik";
    }
    const QByteArray staryCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", rozwin(cache).toUtf8());
    core::FolderRoboczy = rozwin(ustawienie);
    const QString tmp = QDir(QDir::tempPath()).filePath("pelikor-" + QString::number(::getuid()));
    const QString oczekiwany = wynik == "tmp" ? tmp : rozwin(wynik);

    const QString folder = core::FolderRoboczyBiezacy();
    core::FolderRoboczy.clear();
    qputenv("XDG_CACHE_HOME", staryCache);
    QCOMPARE(folder, oczekiwany);
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(!folder.startsWith(QCoreApplication::applicationDirPath()));
    if (ustawienie.isEmpty() || wynik != ustawienie)   // a folder the program made: the user's alone
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
}

// A private folder is never one that is a link or belongs to someone else.
void TstFoldery::folderPrywatny()
{
    QTemporaryDir dom;
    QVERIFY(dom.isValid());
    const QString cel = dom.filePath("cel");
    QVERIFY(QDir().mkpath(cel));
    QVERIFY(QFile::link(cel, dom.filePath("link")));
    QString blad;
    QVERIFY(!core::FolderPrywatny(dom.filePath("link"), &blad));
    QVERIFY2(blad.contains(QString::fromUtf8("nie należy do bieżącego użytkownika")), qPrintable(blad));
    QVERIFY(core::FolderPrywatny(dom.filePath("nowy/prywatny"), &blad));
    QCOMPARE(QFileInfo(dom.filePath("nowy/prywatny")).permissions() & 0x0077, QFileDevice::Permissions());
}

// Mail attachments stay a day: what the mails left in the mail folder
// before the limit goes (files and a mail's own folder, with what is in
// it, and the mail folders of earlier versions); anything newer, or a
// folder with a newer file in it, and the work folder's other files stay.
void TstFoldery::pocztaUsunStare()
{
    QTemporaryDir robocze;
    QVERIFY(robocze.isValid());
    core::FolderRoboczy = robocze.path();
    auto przywroc = qScopeGuard([] { core::FolderRoboczy.clear(); });
    const QString poczta = core::FolderPoczty();
    QCOMPARE(poczta, QDir(robocze.path()).filePath("poczta"));
    QVERIFY(!QFileInfo::exists(poczta));
    QCOMPARE(core::PocztaUsunStare(QDateTime::currentDateTime()), 0);   // no mail folder: nothing to do

    const QDateTime teraz = QDateTime::currentDateTime();
    const QDateTime dwaDni = teraz.addDays(-2);
    // The time a file or folder was last changed.
    const auto folder = [](const QString &sciezka, const QDateTime &kiedy) {
        const ::utimbuf czas{kiedy.toSecsSinceEpoch(), kiedy.toSecsSinceEpoch()};
        QCOMPARE(::utime(QFile::encodeName(sciezka).constData(), &czas), 0);
    };
    const auto plik = [&folder](const QString &sciezka, const QDateTime &kiedy) {
        QVERIFY(QDir().mkpath(QFileInfo(sciezka).absolutePath()));
        {
            QFile f(sciezka);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write("%PDF"), qint64(4));
        }
        folder(sciezka, kiedy);
    };
    plik(poczta + "/Raport.pdf", dwaDni);
    plik(poczta + "/Raport (2).pdf", teraz.addSecs(-3600));
    plik(poczta + "/a1b2c3/Dokument.pdf", dwaDni);
    folder(poczta + "/a1b2c3", dwaDni);
    plik(poczta + "/d4e5f6/Dokument.pdf", teraz);
    folder(poczta + "/d4e5f6", dwaDni);
    plik(robocze.path() + "/pelikor-poczta-Xy12Ab/Raport.pdf", dwaDni);
    folder(robocze.path() + "/pelikor-poczta-Xy12Ab", dwaDni);
    plik(robocze.path() + "/pelikor-poczta-Zz99Zz/Raport.pdf", teraz);
    plik(robocze.path() + "/~logo.tmp", dwaDni);

    QCOMPARE(core::PocztaUsunStare(teraz.addDays(-1)), 3);
    QVERIFY(!QFileInfo::exists(poczta + "/Raport.pdf"));
    QVERIFY(QFileInfo::exists(poczta + "/Raport (2).pdf"));
    QVERIFY(!QFileInfo::exists(poczta + "/a1b2c3"));
    QVERIFY(QFileInfo::exists(poczta + "/d4e5f6/Dokument.pdf"));
    QVERIFY(!QFileInfo::exists(robocze.path() + "/pelikor-poczta-Xy12Ab"));
    QVERIFY(QFileInfo::exists(robocze.path() + "/pelikor-poczta-Zz99Zz/Raport.pdf"));
    QVERIFY(QFileInfo::exists(robocze.path() + "/~logo.tmp"));
    QVERIFY(QFileInfo(poczta).isDir());
}

QTEST_GUILESS_MAIN(TstFoldery)
#include "tst_foldery.moc"
