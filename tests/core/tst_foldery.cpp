// Where the file and folder dialogs start: the field's own folder, else the
// folder of the kind (databases, pictures, documents), else the home folder;
// never the root folder nor a path relative to the folder the program was
// started from.

#include "core/folderstartowy.h"
#include "core/programsettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using core::RodzajFolderu;

class TstFoldery : public QObject {
    Q_OBJECT
private slots:
    void folderStartowy_data();
    void folderStartowy();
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

QTEST_GUILESS_MAIN(TstFoldery)
#include "tst_foldery.moc"
