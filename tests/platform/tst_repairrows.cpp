// The repair's copy of the rows: every readable row of a damaged file
// written as stored, rows that do not read left out and counted, a file
// whose header lies or whose list of tables is damaged, a full disk.

#include "maintenancefixture.h"

using namespace platform::db;
using namespace maintenance_fixture;

class Tstrepairrows : public MaintenanceTest {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void repairRecoversReadableRows_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString();
        QTest::newRow("encrypted") << QStringLiteral("hasło");
    }

    void repairRecoversReadableRows()
    {
        QFETCH(QString, password);
        const QString path = makeDatabase(password, 3000);
        int pageSize = 0;
        {
            Database db;
            db.open(path, withPassword(password));
            pageSize = int(db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
        }
        // Overwrite one page two thirds into the file (a leaf of k's rows).
        QByteArray bytes = fileBytes(path);
        const qsizetype pages = bytes.size() / pageSize;
        QVERIFY(pages > 30);
        const qsizetype page = pages * 2 / 3;
        bytes.replace(page * pageSize, pageSize, QByteArray(pageSize, '\xFF'));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        QVERIFY(!integrityCheck(path, password).isEmpty());

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const QStringList notes = repairDatabase(path, password, target).notes;
        QVERIFY(!notes.isEmpty());
        QCOMPARE(fileBytes(path), bytes);   // the damaged file is left alone

        QVERIFY2(integrityCheck(target, password).isEmpty(), qPrintable(notes.join('\n')));
        Database db;
        db.open(target, withPassword(password));
        const qlonglong recovered = count(db, QStringLiteral("k"));
        QVERIFY2(recovered > 2800 && recovered < 3000, qPrintable(QString::number(recovered)));
        QCOMPARE(count(db, QStringLiteral("m")), 10);
        // The rows after the damaged page were found too.
        QCOMPARE(db.scalar(QStringLiteral("SELECT max(Id) FROM k")).toLongLong(), 3000);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong(), 227);
        // The repaired file keeps the file's mark.
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA application_id")).toLongLong(), 4711);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('k_nazwa', 'k_widok')"))
                     .toLongLong(),
                 2);
        db.execute(QStringLiteral("INSERT INTO k (nazwa) VALUES ('nowy')"));
        QCOMPARE(db.lastInsertId(), 3001);

        // A target that exists is refused.
        QCOMPARE(errorNumber([&] { repairDatabase(path, password, target); }), err::InvalidArgument);
    }

    // Every row that a read of its own rowid returns is kept, whatever kind
    // of damage lies around it (a page written where another belongs among
    // them), the note counts the rows that could not be read exactly, or as
    // a number they reach, or says it is not known (never more than were
    // lost), a copy without rows is never called complete, and the repair
    // ends (two minutes are far more than the second it takes; a repair
    // that goes round in circles never ends).
    void repairKeepsEveryReadableRow_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("damages");
        QTest::addColumn<qlonglong>("gap");   // between the rowids of w
        const QString plain;
        const QString indexed = QStringLiteral("p");   // its key is an index of its own
        const QString bare = QStringLiteral("w");      // rowids only
        QTest::newRow("cell pointers") << plain << indexed << QStringList{"wskazniki"} << qlonglong(1);
        QTest::newRow("cell pointers, no index") << plain << bare << QStringList{"wskazniki"} << qlonglong(1);
        QTest::newRow("garbage content") << plain << indexed << QStringList{"tresc"} << qlonglong(1);
        QTest::newRow("garbage content, no index") << plain << bare << QStringList{"tresc"} << qlonglong(1);
        QTest::newRow("page of garbage") << plain << indexed << QStringList{"strona"} << qlonglong(1);
        QTest::newRow("page of garbage, no index") << plain << bare << QStringList{"strona"} << qlonglong(1);
        QTest::newRow("first and last page") << plain << indexed << QStringList{"pierwsza", "ostatnia"} << qlonglong(1);
        QTest::newRow("interior page") << plain << indexed << QStringList{"wewnetrzna"} << qlonglong(1);
        QTest::newRow("every kind at once") << plain << indexed
                                            << QStringList{"wskazniki", "tresc", "strona", "wewnetrzna"} << qlonglong(1);
        QTest::newRow("encrypted, two pages") << QStringLiteral("hasło") << indexed << QStringList{"szyfr"} << qlonglong(1);
        QTest::newRow("encrypted, two pages, every 2nd rowid, no index")
            << QStringLiteral("hasło") << bare << QStringList{"szyfr"} << qlonglong(2);
        QTest::newRow("leaf <- the leaf 2 on") << plain << indexed << QStringList{"kopia2"} << qlonglong(1);
        QTest::newRow("leaf <- the leaf 30 on") << plain << indexed << QStringList{"kopia30"} << qlonglong(1);
        QTest::newRow("leaf <- the leaf 2 on, no index") << plain << bare << QStringList{"kopia2"} << qlonglong(1);
        QTest::newRow("leaf <- the leaf 30 on, no index") << plain << bare << QStringList{"kopia30"} << qlonglong(1);
        QTest::newRow("interior page <- a later one") << plain << indexed << QStringList{"wewnetrzna<-"} << qlonglong(1);
        QTest::newRow("cell count lowered") << plain << indexed << QStringList{"komorki"} << qlonglong(1);
        QTest::newRow("cell count lowered, no index") << plain << bare << QStringList{"komorki"} << qlonglong(1);
        // A scan of the pages lists more rowids there than were lost.
        QTest::newRow("leaf <- an earlier leaf of more cells, no index")
            << plain << bare << QStringList{"pelniejsza"} << qlonglong(1);
        // The walk meets no damage (the search back from the leaf after it
        // lands on the copy's rows, all before it), but the table's own
        // count shows more rows than were read.
        QTest::newRow("leaf <- an earlier leaf, no index")
            << plain << bare << QStringList{"wczesniejsza"} << qlonglong(1);
        QTest::newRow("page of garbage, every 2nd rowid") << plain << bare << QStringList{"strona"} << qlonglong(2);
        QTest::newRow("page of garbage, every 10th rowid") << plain << bare << QStringList{"strona"} << qlonglong(10);
        QTest::newRow("page of garbage, every 1000th rowid") << plain << bare << QStringList{"strona"} << qlonglong(1000);
        QTest::newRow("last page, every 10th rowid") << plain << bare << QStringList{"ostatnia"} << qlonglong(10);
        QTest::newRow("leaf <- the leaf 2 on, every 10th rowid") << plain << bare << QStringList{"kopia2"} << qlonglong(10);
        QTest::newRow("cell count lowered, every 1000th rowid") << plain << bare << QStringList{"komorki"} << qlonglong(1000);
        // A table of one page before it, damaged: reading past that page
        // leaves the rest of the repair its reads.
        QTest::newRow("a small table's page, then a page of garbage, no index")
            << plain << bare << QStringList{"mala", "strona"} << qlonglong(1);
        // Rowids below 0 only, the smallest on the damaged first leaf.
        QTest::newRow("first page, rowids -1000 down to -1,500,000, no index")
            << plain << bare << QStringList{"pierwsza"} << qlonglong(-1000);
        QTest::newRow("first and last page, rowids -2^40 down to -1500 * 2^40, no index")
            << plain << bare << QStringList{"pierwsza", "ostatnia"} << -(qlonglong(1) << 40);
        // Rowids so far apart that the reads around one damaged page go far
        // past what the whole file could hold.
        QTest::newRow("page of garbage, every 2^40th rowid, no index")
            << plain << bare << QStringList{"strona"} << (qlonglong(1) << 40);
        QTest::newRow("two zeroed runs, no index") << plain << bare << QStringList{"przebiegi"} << qlonglong(1);
        QTest::newRow("two zeroed runs") << plain << indexed << QStringList{"przebiegi"} << qlonglong(1);
        QTest::newRow("a zeroed run, an intact leaf, a copy of the first leaf, no index")
            << plain << bare << QStringList{"daleko za kopia"} << qlonglong(1);
        QTest::newRow("copies of a later leaf, an intact leaf, a zeroed run from that later leaf, rowids below 0, "
                      "no index")
            << plain << bare << QStringList{"kopie przed zerami"} << qlonglong(-1);
        QTest::newRow("two zeroed runs reached only through the index")
            << plain << indexed << QStringList{"przebiegi, rzadko"} << qlonglong(1);
        QTest::newRow("last page, every 7919th rowid, no index")
            << plain << bare << QStringList{"ostatnia"} << qlonglong(7919);
        // A run of zeroed leaves longer than the single reads past damage
        // and the searches from below reach, one intact leaf, a shorter
        // run: the searches from above find the intact leaf.
        QTest::newRow("120 leaves zeroed, 1 intact, 6 zeroed, no index")
            << plain << bare << QStringList{"120-1-6"} << qlonglong(1);
        // A search from the leaf lands 3 leaves on, and the search back
        // from there fails on the damaged leaf before it: the intact leaf
        // between is read all the same.
        QTest::newRow("leaf <- the leaf 3 on, the leaf 2 on garbage, no index")
            << plain << bare << QStringList{"kopia3", "strona2"} << qlonglong(1);
        // An older version of a leaf (the same rowids, other texts) written
        // two leaves on, or two leaves back.
        QTest::newRow("leaf 2 on <- an older version of a leaf, no index")
            << plain << bare << QStringList{"starsza"} << qlonglong(1);
        // A search from the first of them lands on the older rows, and the
        // search back from there on the earlier leaf's rows: only a read
        // of the row alone tells that the older one is not the row.
        QTest::newRow("leaf <- an older version of the leaf 2 on, the leaf between <- an earlier leaf, no index")
            << plain << bare << QStringList{"starsza<-", "miedzy<-"} << qlonglong(1);
        // The largest rowid the tree shows is too low: a copy of an earlier
        // leaf stands in the last one's place, and a search past it lands
        // on rows that go on, or fails on the damaged leaf after it.
        QTest::newRow("last leaf <- an earlier leaf, no index")
            << plain << bare << QStringList{"ostatnia<-"} << qlonglong(1);
        QTest::newRow("last leaf <- an earlier leaf, the leaf after that one garbage, no index")
            << plain << bare << QStringList{"ostatnia<-", "za kopia"} << qlonglong(1);
        QTest::newRow("last leaf <- an earlier leaf, the leaf after that one garbage")
            << plain << indexed << QStringList{"ostatnia<-", "za kopia"} << qlonglong(1);
        // Three runs of rowids 10^12 apart (200, 8,500 and 300 rows); every
        // leaf of the second zeroed but one, three quarters in, further on
        // than the table's budget of single reads and searches reaches: the
        // whole one is reached through the keys of the page above it.
        QTest::newRow("an intact leaf inside a zeroed run, rowids in runs 10^12 apart, no index")
            << plain << bare << QStringList{"samotna"} << qlonglong(0);
    }

    void repairKeepsEveryReadableRow()
    {
        QFETCH(QString, password);
        QFETCH(QString, table);
        QFETCH(QStringList, damages);
        QFETCH(qlonglong, gap);
        // A page copied over an interior page skips rows only with another
        // interior page between them: a tree of three below its root.
        const int rowsP = damages.contains(QStringLiteral("wewnetrzna<-")) ? 10000 : 4000;
        const bool runs = damages.contains(QStringLiteral("samotna"));
        const int rowsW = damages.contains(QStringLiteral("120-1-6"))     ? 6000
                          : damages.contains(QStringLiteral("przebiegi")) ? 2500
                          : runs                                         ? 9000
                                                                         : 1500;
        auto rowidW = [&](int i) {
            return runs ? qlonglong(i <= 200 ? 0 : i <= 8700 ? 1 : 2) * 1000000000000LL + i : i * gap;
        };
        // The rowids of p: 1 up, or 1,000 apart for its first 600 rows and
        // then 1 apart (where the searches past damage step as the rows
        // before it, only the rowids its index lists lead to its rows).
        const bool sparseP = damages.contains(QStringLiteral("przebiegi, rzadko"));
        auto pRowid = [&](int i) -> qlonglong { return !sparseP ? i : i <= 600 ? i * 1000LL : 600000LL + i - 600; };
        const QString path = m_dir.filePath(QStringLiteral("uszkodzona%1.mdb").arg(++m_counter));
        qint64 root = 0;
        qint64 rootS = 0;
        QByteArray older;
        {
            Database db;
            OpenOptions o = withPassword(password);
            o.create = true;
            o.cipherPageSize = 4096;
            db.open(path, o);
            if (password.isEmpty())
                db.execute(QStringLiteral("PRAGMA page_size = 4096"));
            // Statement lines: six to a page, so that the tree has interior
            // pages below its root.
            db.executeScript(QStringLiteral(
                "CREATE TABLE s (Id INTEGER PRIMARY KEY, Nazwa TEXT);"
                "CREATE INDEX s_wartosc ON s (Val(Nazwa), Nazwa);"
                "CREATE TABLE p (Indrba INTEGER, Numer INTEGER, Pozycja INTEGER, Opis TEXT, Kwota INTEGER,"
                " PRIMARY KEY (Indrba, Numer, Pozycja));"
                "CREATE TABLE w (Id INTEGER PRIMARY KEY, Opis TEXT);"
                "INSERT INTO s VALUES (1, 'Rachunek firmy');"));
            Transaction tx(db);
            for (int i = 1; i <= rowsP; ++i)
                db.execute(QStringLiteral("INSERT INTO p (rowid, Indrba, Numer, Pozycja, Opis, Kwota) "
                                          "VALUES (?, 1, ?, ?, ?, ?)"),
                           {pRowid(i), i / 10, i % 10, QString(600, QChar(u'a' + i % 26)) + QString::number(i), i * 7});
            for (int i = 1; i <= rowsW; ++i)
                db.execute(QStringLiteral("INSERT INTO w VALUES (?, ?)"),
                           {rowidW(i), QStringLiteral("Wiersz %1 ").arg(i) + QString(80, QChar(u'k'))});
            tx.commit();
            if (damages.contains(QStringLiteral("starsza")) || damages.contains(QStringLiteral("starsza<-"))) {
                // The rows as they were before their texts changed (a leaf's
                // lost writes), each page where it stood.
                older = fileBytes(path);
                db.execute(QStringLiteral("UPDATE w SET Opis = replace(Opis, 'k', 'm')"));
            }
            root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {table})
                       .toLongLong();
            rootS = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 's'")).toLongLong();
        }
        constexpr int pageSize = 4096;
        QByteArray bytes = fileBytes(path);
        const QByteArray original = bytes;
        const QString before = path + QStringLiteral(".przed");
        QVERIFY(QFile::copy(path, before));
        const qint64 pages = bytes.size() / pageSize;
        // The garbage depends on the row alone, whichever rows ran before it.
        QRandomGenerator random(quint32(qHash(QByteArrayView(QTest::currentDataTag()))));
        auto garbage = [&](qint64 page, int offset, int size) {
            for (int i = 0; i < size; ++i)
                bytes[(page - 1) * pageSize + offset + i] = char(random.bounded(256));
        };
        auto zero = [&](qint64 page) { bytes.replace((page - 1) * pageSize, pageSize, QByteArray(pageSize, '\0')); };
        // A page written where another belongs (a disk's misdirected write).
        auto copyPage = [&](qint64 from, qint64 to) {
            bytes.replace((to - 1) * pageSize, pageSize, bytes.mid((from - 1) * pageSize, pageSize));
        };
        if (password.isEmpty()) {
            const fixture::StronyTabeli tree = fixture::stronyTabeli(bytes, root, pageSize);
            const auto &leaves = tree.liscie;
            const qsizetype n = qsizetype(leaves.size());
            QVERIFY(n > 35);
            // The rowid of a leaf's first cell.
            auto firstRowid = [&](qsizetype leaf) {
                qsizetype at = (leaves[leaf] - 1) * pageSize;
                at += fixture::detail::be(bytes, at + 8, 2);
                while (quint8(bytes[at++]) & 0x80) {   // the payload's size
                }
                qint64 rowid = 0;
                for (int i = 0; i < 9; ++i) {
                    const quint8 b = quint8(bytes[at + i]);
                    rowid = i == 8 ? (rowid << 8) | b : (rowid << 7) | (b & 0x7F);
                    if (i < 8 && !(b & 0x80))
                        break;
                }
                return rowid;
            };
            for (const QString &damage : damages) {
                if (damage == QLatin1StringView("wskazniki"))
                    garbage(leaves[n / 2], 8, 16);   // the cell-pointer array after the leaf's header
                else if (damage == QLatin1StringView("tresc"))
                    garbage(leaves[n / 3], pageSize / 2, 300);
                else if (damage == QLatin1StringView("strona"))
                    garbage(leaves[2 * n / 3], 0, pageSize);
                else if (damage == QLatin1StringView("pierwsza"))
                    garbage(leaves.front(), 0, pageSize);
                else if (damage == QLatin1StringView("ostatnia"))
                    garbage(leaves.back(), 0, pageSize);
                else if (damage == QLatin1StringView("wewnetrzna")) {
                    QVERIFY(tree.wewnetrzne.size() >= 2);
                    garbage(tree.wewnetrzne.back(), 0, pageSize);
                } else if (damage == QLatin1StringView("wewnetrzna<-")) {
                    QVERIFY(tree.wewnetrzne.size() >= 3);
                    copyPage(tree.wewnetrzne.back(), tree.wewnetrzne.front());
                } else if (damage == QLatin1StringView("ostatnia<-"))
                    copyPage(leaves[n / 10], leaves.back());
                else if (damage == QLatin1StringView("za kopia"))
                    garbage(leaves[n / 10 + 1], 0, pageSize);
                else if (damage == QLatin1StringView("starsza"))
                    bytes.replace((leaves[n / 10 + 2] - 1) * pageSize, pageSize,
                                  older.mid((leaves[n / 10] - 1) * pageSize, pageSize));
                else if (damage == QLatin1StringView("starsza<-"))
                    bytes.replace((leaves[n / 10] - 1) * pageSize, pageSize,
                                  older.mid((leaves[n / 10 + 2] - 1) * pageSize, pageSize));
                else if (damage == QLatin1StringView("miedzy<-"))
                    copyPage(leaves[n / 10 - 3], leaves[n / 10 + 1]);
                else if (damage == QLatin1StringView("kopia3"))
                    copyPage(leaves[n / 10 + 3], leaves[n / 10]);
                else if (damage == QLatin1StringView("strona2"))
                    garbage(leaves[n / 10 + 2], 0, pageSize);
                else if (damage == QLatin1StringView("120-1-6")) {
                    QVERIFY(n > 129 + 3);
                    for (qsizetype i = 2; i < 129; ++i)
                        if (i != 122)
                            zero(leaves[i]);
                } else if (damage == QLatin1StringView("wczesniejsza"))
                    copyPage(leaves[n / 10 - 2], leaves[n / 2]);
                else if (damage == QLatin1StringView("kopia2"))
                    copyPage(leaves[n / 10 + 2], leaves[n / 10]);
                else if (damage == QLatin1StringView("kopia30"))
                    copyPage(leaves[n / 10 + 30], leaves[n / 10]);
                else if (damage == QLatin1StringView("komorki")) {
                    // The leaf's cell count (its header's bytes 3 and 4) halved.
                    const qsizetype header = (leaves[n / 2] - 1) * pageSize;
                    const int cells = (quint8(bytes[header + 3]) << 8) | quint8(bytes[header + 4]);
                    QVERIFY(cells >= 4);
                    bytes[header + 3] = char((cells / 2) >> 8);
                    bytes[header + 4] = char((cells / 2) & 0xFF);
                } else if (damage == QLatin1StringView("pelniejsza")) {
                    auto cells = [&](qint64 page) {
                        const qsizetype header = (page - 1) * pageSize;
                        return (quint8(bytes[header + 3]) << 8) | quint8(bytes[header + 4]);
                    };
                    const qint64 replaced = leaves[n / 2];
                    qsizetype from = 0;
                    while (from < n / 2 - 1 && cells(leaves[from]) <= cells(replaced))
                        ++from;
                    QVERIFY2(from < n / 2 - 1, "no earlier leaf holds more cells");
                    copyPage(leaves[from], replaced);
                } else if (damage == QLatin1StringView("mala"))
                    garbage(rootS, 0, pageSize);
                else if (damage == QLatin1StringView("daleko za kopia")) {
                    // From the third leaf a zeroed run past the single reads
                    // after it (1,024 rowids), then an intact leaf that no
                    // search at a doubling distance from there meets, then a
                    // copy of the first leaf, whose rows all lie before the
                    // run: the searches land past the copy, and the search
                    // back from there, through the copy, passes the intact
                    // leaf without a row.
                    const qint64 next = firstRowid(2) + 1024;
                    auto pointIn = [&](qint64 from, qint64 to) {   // a search's point in [from, to)
                        for (qint64 bit = 1; bit <= (qint64(1) << 40); bit <<= 1)
                            if ((next + bit >= from && next + bit < to) || (bit >= from && bit < to))
                                return true;
                        return false;
                    };
                    qsizetype intact = 3;
                    while (intact + 3 < n
                           && (firstRowid(intact) - next < 64 || pointIn(firstRowid(intact), firstRowid(intact + 1))))
                        ++intact;
                    QVERIFY(intact + 3 < n);
                    for (qsizetype i = 2; i < intact; ++i)
                        zero(leaves[i]);
                    copyPage(leaves[0], leaves[intact + 1]);
                } else if (damage == QLatin1StringView("kopie przed zerami")) {
                    // From the third leaf a run of copies of a later leaf,
                    // longer than the single reads after it (1,024 rowids),
                    // an intact leaf, then a zeroed run from that later
                    // leaf on: a search from anywhere in the copies lands
                    // on its first row, whose own read fails. No search at
                    // a doubling distance meets the intact leaf, neither
                    // from past the copies' start nor down from past the
                    // zeroed run (rowids below 0, so that the bound of the
                    // searches from below is too): only those that step up
                    // from the copies one by one come to it.
                    const qint64 next = firstRowid(2) + 1024;
                    auto meets = [&](qint64 from, qint64 to, qint64 hi) {   // a point in [from, to)
                        for (qint64 bit = 1; bit <= (qint64(1) << 40); bit <<= 1)
                            if ((next + bit >= from && next + bit < to) || (-bit >= from && -bit < to)
                                || (bit < hi - next && hi - bit >= from && hi - bit < to))
                                return true;
                        return false;
                    };
                    qsizetype intact = 0;
                    qsizetype end = 0;
                    for (qsizetype x = 3; x + 4 < n && !intact && firstRowid(x) - next <= 2000; ++x) {
                        if (firstRowid(x) - next < 64)
                            continue;
                        for (qsizetype z = x + 2; z + 2 < n; ++z)
                            if (!meets(firstRowid(x), firstRowid(x + 1), firstRowid(z))) {
                                intact = x;
                                end = z;
                                break;
                            }
                    }
                    QVERIFY(intact > 0);
                    for (qsizetype i = 2; i < intact; ++i)
                        copyPage(leaves[intact + 1], leaves[i]);
                    for (qsizetype i = intact + 1; i < end; ++i)
                        zero(leaves[i]);
                } else if (damage == QLatin1StringView("przebiegi, rzadko")) {
                    // From a leaf of the rows 1,000 apart, every leaf zeroed
                    // but two among the rows 1 apart.
                    const qsizetype first = n / 10;
                    const qsizetype kept = n / 2;
                    for (qsizetype i = first; i < n; ++i)
                        if (i != kept && i != kept + 1)
                            zero(leaves[i]);
                } else if (damage == QLatin1StringView("przebiegi")) {
                    // A run of zeroed leaves holding more rowids than a page
                    // holds cells (40 leaves of w, 1,100 rowids of p), two
                    // leaves left whole, then every leaf to the table's end
                    // zeroed.
                    const bool indexed = table == QLatin1StringView("p");
                    const qsizetype first = indexed ? n / 10 : 2;
                    const qsizetype run = indexed ? (1100 * n + rowsP - 1) / rowsP : 40;
                    QVERIFY(first + run + 3 < n);
                    for (qsizetype i = first; i < n; ++i)
                        if (i < first + run || i >= first + run + 2)
                            zero(leaves[i]);
                } else if (damage == QLatin1StringView("samotna")) {
                    // The leaves of rows 300 to 8,600, all within the second run.
                    const qsizetype first = n / 30;
                    const qsizetype last = n * 86 / 90;
                    const qsizetype whole = first + (last - first) * 3 / 4;
                    for (qsizetype i = first; i < last; ++i)
                        if (i != whole)
                            zero(leaves[i]);
                }
            }
        } else if (table == QLatin1StringView("w")) {
            // Any changed byte makes an encrypted page unreadable as a whole;
            // the rows of w, written last, fill the file's last pages.
            garbage(pages - 8, 100, 16);
            garbage(pages - 20, 100, 16);
        } else {
            garbage(pages / 3, 100, 16);
            garbage(2 * pages / 3, 100, 16);
        }
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        // The rows that a read of each rowid alone returns, as sorted texts
        // (a table without its own integer key may renumber its rowids).
        auto asText = [](const Statement &row) {
            QStringList values;
            for (int i = 0; i < row.columnCount(); ++i)
                values << row.value(i).toString();
            return values.join(u'|');
        };
        // Rows of w lie only on its rowids (a page of garbage names none:
        // its header is no page of the tree).
        auto readable = [&](const QString &name, int rows, const std::function<qlonglong(int)> &rowidOf) {
            QStringList found;
            Database db;
            db.open(path, withPassword(password));
            Statement one = db.prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(name));
            for (int i = 1; i <= rows; ++i) {
                one.reset();
                one.bind(1, rowidOf(i));
                try {
                    if (one.step())
                        found << asText(one);
                } catch (const DbError &) {
                }
            }
            found.sort();
            return found;
        };
        const auto each = [](int i) { return qlonglong(i); };
        QStringList readableS = readable(QStringLiteral("s"), 1, each);
        QStringList readableP = readable(QStringLiteral("p"), rowsP, pRowid);
        QStringList readableW = readable(QStringLiteral("w"), rowsW, rowidW);
        QVERIFY(readableS.size() + readableP.size() + readableW.size() < 1 + rowsP + rowsW);
        // Rows present in the file besides: those of every leaf the damage
        // left as it was, whether a tree still reaches it or not.
        if (password.isEmpty()) {
            Database sound;
            sound.open(before);
            for (auto &[name, found] : {std::pair<QString, QStringList *>{QStringLiteral("p"), &readableP},
                                        std::pair<QString, QStringList *>{QStringLiteral("w"), &readableW}}) {
                const qint64 treeRoot =
                    sound.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {name}).toLongLong();
                Statement one = sound.prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(name));
                for (const qint64 leaf : fixture::stronyTabeli(original, treeRoot, pageSize).liscie) {
                    const qsizetype start = (leaf - 1) * pageSize;
                    if (bytes.mid(start, pageSize) != original.mid(start, pageSize))
                        continue;
                    for (const qint64 rowid : fixture::rowidyLiscia(original, leaf, pageSize)) {
                        one.reset();
                        one.bind(1, rowid);
                        QVERIFY(one.step());
                        if (!found->contains(asText(one)))
                            found->append(asText(one));
                    }
                }
                found->sort();
            }
        }

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const QString notesFile = target + QStringLiteral(".uwagi");
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::alarm(120);
            int code = 0;
            try {
                const RepairReport report = repairDatabase(path, password, target);
                QFile f(notesFile);
                if (!f.open(QIODevice::WriteOnly)
                    || f.write((report.notes.join(u'\n') + (report.complete() ? "\ncomplete" : "")).toUtf8()) < 0)
                    code = 3;
            } catch (const DbError &) {
                code = 2;
            }
            ::_exit(code);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY2(WIFEXITED(status), "the repair did not end within two minutes");
        QCOMPARE(WEXITSTATUS(status), 0);
        const QStringList notes = QString::fromUtf8(fileBytes(notesFile)).split(u'\n');

        Database repaired;
        repaired.open(target, withPassword(password));
        auto kept = [&](const QString &name) {
            QStringList found;
            Statement all = repaired.prepare(QStringLiteral("SELECT * FROM %1").arg(name));
            while (all.step())
                found << asText(all);
            found.sort();
            return found;
        };
        // The rows that differ, for the failure's message.
        auto differ = [](const QStringList &a, const QStringList &b) {
            QStringList d;
            for (const QString &row : a)
                if (!b.contains(row))
                    d << QStringLiteral("+") + row.left(12) + row.right(12);
            for (const QString &row : b)
                if (!a.contains(row))
                    d << QStringLiteral("-") + row.left(12) + row.right(12);
            return d.mid(0, 10).join(u' ') + QStringLiteral(" (%1 in all)").arg(d.size());
        };
        const QStringList keptS = kept(QStringLiteral("s"));
        const QStringList keptP = kept(QStringLiteral("p"));
        const QStringList keptW = kept(QStringLiteral("w"));
        QVERIFY2(keptS == readableS, qPrintable(differ(keptS, readableS) + u'\n' + notes.join(u'\n')));
        QVERIFY2(keptP == readableP, qPrintable(differ(keptP, readableP) + u'\n' + notes.join(u'\n')));
        QVERIFY2(keptW == readableW, qPrintable(differ(keptW, readableW) + u'\n' + notes.join(u'\n')));
        // A table that no damage touched has no note, nor has its index on
        // an expression.
        if (!damages.contains(QStringLiteral("mala")))
            for (const QString &note : notes)
                QVERIFY2(!note.startsWith(QStringLiteral("Tabela s:")), qPrintable(notes.join(u'\n')));
        // Complete only when every row is there (a damaged page that held
        // no rows, whose rows lie on leaves read from the pages).
        QVERIFY2(!notes.contains(QStringLiteral("complete"))
                     || (keptS.size() == 1 && keptP.size() == rowsP && keptW.size() == rowsW),
                 qPrintable(notes.join(u'\n')));
        // Each table that lost rows says how many: exactly (always, with an
        // index to count against), or a number they reach, or that it is
        // not known; a loss that no table's count shows (its own count, by
        // a scan of its pages, is the rows kept) is told as damage that the
        // rows read do not explain.
        auto ownCount = [&](const QString &name) -> qlonglong {
            try {
                Database db;
                db.open(path, withPassword(password));
                return db.scalar(QStringLiteral("SELECT count(rowid) FROM %1 NOT INDEXED").arg(name)).toLongLong();
            } catch (const DbError &) {
                return -1;
            }
        };
        const QRegularExpression atLeast(QStringLiteral("^nie udało się odczytać wierszy: co najmniej (\\d+) "
                                                        "\\(uszkodzony plik\\)\\.$"));
        for (const auto &[name, left, all] : {std::tuple{QStringLiteral("s"), readableS.size(), 1},
                                              std::tuple{QStringLiteral("p"), readableP.size(), rowsP},
                                              std::tuple{QStringLiteral("w"), readableW.size(), rowsW}}) {
            if (left == all)
                continue;
            const qsizetype lost = all - left;
            const QString head = QStringLiteral("Tabela %1: przepisano wierszy: %2; ").arg(name).arg(left);
            QStringList said;
            for (const QString &note : notes)
                if (note.startsWith(head))
                    said << note.mid(head.size());
            if (said.isEmpty() && name != QLatin1StringView("p") && ownCount(name) == left) {
                QVERIFY2(notes.contains(QStringLiteral("Sprawdzenie spójności wykazało uszkodzenia, których nie "
                                                       "wyjaśniają odczytane wiersze: część wierszy mogła zostać "
                                                       "utracona (ich liczby nie można ustalić).")),
                         qPrintable(notes.join(u'\n')));
                continue;
            }
            QCOMPARE(said.size(), 1);
            const QString &count = said.constFirst();
            const QRegularExpressionMatch least = atLeast.match(count);
            const bool exact =
                count == QStringLiteral("nie udało się odczytać wierszy: %1 (uszkodzony plik).").arg(lost);
            const bool bound = least.hasMatch() && least.captured(1).toLongLong() >= 1
                               && least.captured(1).toLongLong() <= lost;
            const bool unknown = count == QStringLiteral("części wierszy nie udało się odczytać (uszkodzony plik).");
            QVERIFY2(exact || (name != QLatin1StringView("p") && (bound || unknown)),
                     qPrintable(QStringLiteral("%1 lost %2: ").arg(name).arg(lost) + notes.join(u'\n')));
        }
    }

    // Rows whose content cannot be read (a broken overflow chain) cost only
    // themselves: every other row is copied, before and after them.
    void repairSkipsUnreadableRows_data()
    {
        QTest::addColumn<QList<int>>("damaged");
        QTest::newRow("first row") << QList<int>{1};
        QTest::newRow("one in the middle") << QList<int>{10};
        QTest::newRow("two side by side") << QList<int>{10, 11};
        QTest::newRow("last row") << QList<int>{50};
    }

    void repairSkipsUnreadableRows()
    {
        QFETCH(QList<int>, damaged);
        const QString path = m_dir.filePath(QStringLiteral("nadmiar%1.mdb").arg(++m_counter));
        int pageSize = 0;
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            db.execute(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY, b BLOB)"));
            Transaction tx(db);
            // Each blob fills whole overflow pages with its own byte.
            for (int i = 1; i <= 50; ++i)
                db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {i, QByteArray(10000, char(i))});
            tx.commit();
            pageSize = int(db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
        }
        // The first overflow page of a damaged row points past the file's end.
        QByteArray bytes = fileBytes(path);
        for (int row : damaged) {
            qsizetype page = 1;
            while (page * pageSize < bytes.size()
                   && bytes.mid(page * pageSize + 4, pageSize - 4) != QByteArray(pageSize - 4, char(row)))
                ++page;
            QVERIFY2(page * pageSize < bytes.size(), "no overflow page found");
            bytes.replace(page * pageSize, 4, QByteArray("\x7f\xff\xff\xff", 4));
        }
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const QStringList notes = repairDatabase(path, {}, target).notes;
        Database db;
        db.open(target);
        QList<int> missing;
        for (int i = 1; i <= 50; ++i)
            if (db.scalar(QStringLiteral("SELECT length(b) FROM t WHERE a = ? AND b = ?"),
                          {i, QByteArray(10000, char(i))})
                    .isNull())
                missing << i;
        QCOMPARE(missing, damaged);

        // The integrity check's heading is no problem of its own.
        QVERIFY(!notes.isEmpty());
        for (const QString &note : notes)
            QVERIFY2(!note.contains(QStringLiteral("*** in database")), qPrintable(note));
        // Without an index, the count is the cells that a scan of the
        // table's pages lists and no read returned: a number the loss
        // reaches (other cells may be gone from the pages unseen).
        QVERIFY2(notes.contains(QStringLiteral("Tabela t: przepisano wierszy: %1; nie udało się "
                                               "odczytać wierszy: co najmniej %2 (uszkodzony plik).")
                                    .arg(50 - damaged.size())
                                    .arg(damaged.size())),
                 qPrintable(notes.join('\n')));
    }

    // Every value goes into the repaired file as the damaged one holds
    // it: its type and its bytes, whatever they are.
    void repairCopiesValuesAsStored_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("bytes");   // text and BLOB
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<double>("real");
        QTest::newRow("text not valid UTF-8 (CP-1250 \"ęł\")") << SQLITE_TEXT << QByteArray("\xCA\xE6\xB3") << 0LL << 0.0;
        QTest::newRow("NUL inside a text") << SQLITE_TEXT << QByteArray("a\0b", 3) << 0LL << 0.0;
        QTest::newRow("empty text") << SQLITE_TEXT << QByteArray("") << 0LL << 0.0;
        QTest::newRow("empty BLOB") << SQLITE_BLOB << QByteArray("") << 0LL << 0.0;
        QTest::newRow("BLOB of every byte") << SQLITE_BLOB << [] {
            QByteArray b;
            for (int i = 0; i < 256; ++i)
                b.append(char(i));
            return b;
        }() << 0LL << 0.0;
        QTest::newRow("2^63-1") << SQLITE_INTEGER << QByteArray() << std::numeric_limits<qint64>::max() << 0.0;
        QTest::newRow("-2^63") << SQLITE_INTEGER << QByteArray() << std::numeric_limits<qint64>::min() << 0.0;
        QTest::newRow("-0.0") << SQLITE_FLOAT << QByteArray() << 0LL << -0.0;
        QTest::newRow("1e308") << SQLITE_FLOAT << QByteArray() << 0LL << 1e308;
        QTest::newRow("NULL") << SQLITE_NULL << QByteArray() << 0LL << 0.0;
    }

    void repairCopiesValuesAsStored()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, integer);
        QFETCH(double, real);
        const QString path = m_dir.filePath(QStringLiteral("wartosci%1.mdb").arg(++m_counter));
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            // A column of no type and a TEXT one (a text stays text there).
            db.execute(QStringLiteral("CREATE TABLE v (Id INTEGER PRIMARY KEY, a, b TEXT)"));
        }
        // Written through the engine alone, as another program may have.
        {
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
                     SQLITE_OK);
            sqlite3_stmt *ins = nullptr;
            QCOMPARE(sqlite3_prepare_v2(raw, "INSERT INTO v VALUES (1, ?, ?)", -1, &ins, nullptr), SQLITE_OK);
            for (int column = 1; column <= 2; ++column) {
                if (column == 2 && type != SQLITE_TEXT)
                    sqlite3_bind_null(ins, column);
                else if (type == SQLITE_TEXT)
                    sqlite3_bind_text(ins, column, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                else if (type == SQLITE_BLOB)
                    sqlite3_bind_blob(ins, column, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                else if (type == SQLITE_INTEGER)
                    sqlite3_bind_int64(ins, column, integer);
                else if (type == SQLITE_FLOAT)
                    sqlite3_bind_double(ins, column, real);
                else
                    sqlite3_bind_null(ins, column);
            }
            QCOMPARE(sqlite3_step(ins), SQLITE_DONE);
            sqlite3_finalize(ins);
            sqlite3_close(raw);
        }
        // Each value as the engine holds it: its type and bytes.
        auto stored = [](const QString &file) {
            QStringList values;
            sqlite3 *raw = nullptr;
            sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt *sel = nullptr;
            sqlite3_prepare_v2(raw, "SELECT a, b FROM v", -1, &sel, nullptr);
            while (sqlite3_step(sel) == SQLITE_ROW)
                for (int i = 0; i < 2; ++i) {
                    const int t = sqlite3_column_type(sel, i);
                    QByteArray b;
                    if (t == SQLITE_INTEGER) {
                        b = QByteArray::number(sqlite3_column_int64(sel, i));
                    } else if (t == SQLITE_FLOAT) {
                        const double d = sqlite3_column_double(sel, i);
                        b = QByteArray(reinterpret_cast<const char *>(&d), sizeof d).toHex();
                    } else if (t == SQLITE_TEXT) {
                        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(sel, i));
                        b = QByteArray(p, sqlite3_column_bytes(sel, i)).toHex();
                    } else if (t == SQLITE_BLOB) {
                        const auto *p = static_cast<const char *>(sqlite3_column_blob(sel, i));
                        b = QByteArray(p, sqlite3_column_bytes(sel, i)).toHex();
                    }
                    values << QStringLiteral("%1:%2").arg(t).arg(QString::fromLatin1(b));
                }
            sqlite3_finalize(sel);
            sqlite3_close(raw);
            return values;
        };
        const QStringList before = stored(path);
        QCOMPARE(before.size(), 2);
        QVERIFY(before.first().startsWith(QString::number(type) + u':'));

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const RepairReport report = repairDatabase(path, {}, target);
        QVERIFY2(report.complete(), qPrintable(report.notes.join(u'\n')));
        QCOMPARE(stored(target), before);
    }

    // A repair whose new file cannot grow (a full disk) fails as a full
    // disk: no rows are taken for damaged, no partial file is left.
    void repairOnFullDiskFails()
    {
        const QString path = makeDatabase({}, 3000);
        const QString target = m_dir.filePath(QStringLiteral("pelny%1.mdb").arg(m_counter));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{256 * 1024, 256 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            int code = 1;
            try {
                repairDatabase(path, {}, target);
            } catch (const DbError &e) {
                code = e.number() == err::DiskFull ? 0 : 2;
            }
            ::_exit(code);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(!QFileInfo::exists(target));
    }

    // A sound table whose rows stand above its AUTOINCREMENT counter
    // (another program's SQL lowered it) beside a table of its shape that
    // shows no mirror of a swap of their roots: empty, or whose rows are no
    // rows of the table, or that takes none of the table's. The table's
    // rows all go into the copy, which is complete.
    void aSoundTableAboveItsCounterKeepsItsRows_data()
    {
        QTest::addColumn<QString>("sibling");
        QTest::addColumn<QString>("rows");
        QTest::newRow("an empty sibling") << QStringLiteral("Nazwa TEXT, Kwota INTEGER") << QString();
        QTest::newRow("a sibling whose rows do not fit the table")
            << QStringLiteral("Nazwa, Kwota INTEGER") << QStringLiteral("(1, 42, 7), (2, 43, 8)");
        QTest::newRow("a table whose rows do not fit the sibling")
            << QStringLiteral("Nazwa TEXT, Kwota TEXT") << QStringLiteral("(1, 'x', 'y'), (2, 'z', 'v')");
    }

    void aSoundTableAboveItsCounterKeepsItsRows()
    {
        QFETCH(QString, sibling);
        QFETCH(QString, rows);
        const QString path = m_dir.filePath(QStringLiteral("licznik%1.mdb").arg(++m_counter));
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            db.executeScript(QStringLiteral("CREATE TABLE a (Id INTEGER PRIMARY KEY AUTOINCREMENT, Nazwa TEXT, Kwota INTEGER);"
                                            "CREATE TABLE b (Id INTEGER PRIMARY KEY, %1);")
                                 .arg(sibling));
            Transaction tx(db);
            for (int i = 1; i <= 20; ++i)
                db.execute(QStringLiteral("INSERT INTO a (Nazwa, Kwota) VALUES (?, ?)"), {QStringLiteral("n%1").arg(i), i});
            if (!rows.isEmpty())
                db.execute(QStringLiteral("INSERT INTO b VALUES %1").arg(rows));
            db.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = 5 WHERE name = 'a'"));
            tx.commit();
        }
        QVERIFY(integrityCheck(path, {}).isEmpty());
        const QString target = m_dir.filePath(QStringLiteral("licznik-naprawiona%1.mdb").arg(m_counter));
        const RepairReport report = repairDatabase(path, {}, target, [](const RepairReport &) { return true; });
        const QString notes = report.notes.join(u'\n');
        QVERIFY2(report.committed && report.complete() && report.notes.isEmpty(), qPrintable(notes));
        Database db;
        db.open(target);
        QCOMPARE(count(db, QStringLiteral("a")), 20);
        QCOMPARE(db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'a'")).toLongLong(), 5);
    }

    // A file another program switched to write-ahead-log mode, whose last
    // commit (pages appended) was checkpointed into it, then its last pages
    // cut off: repaired as the same cut in rollback mode is, in place and
    // into a new file, the rows of the pages that are there kept, the loss
    // counted "at least"; no message sends the user to the repair.
    void repairOfACutFileInWriteAheadLogMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("inPlace");
        for (const char *mode : {"wal", "delete"})
            for (const bool inPlace : {false, true})
                QTest::addRow("%s, %s", mode, inPlace ? "in place" : "into a new file")
                    << QString::fromLatin1(mode) << inPlace;
    }

    void repairOfACutFileInWriteAheadLogMode()
    {
        QFETCH(QString, mode);
        QFETCH(bool, inPlace);
        const QString path = m_dir.filePath(QStringLiteral("wal%1.mdb").arg(++m_counter));
        qint64 rows = 0;
        {
            // The other program: its own table, 300 rows, then its mode and
            // a commit of 300 more.
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
            const QByteArray sql = "PRAGMA page_size = 4096; CREATE TABLE w (Id INTEGER PRIMARY KEY, dane TEXT); "
                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                   "INSERT INTO w SELECT i, printf('%.200c', 'a') FROM n; PRAGMA journal_mode = "
                                   + mode.toLatin1()
                                   + "; BEGIN; INSERT INTO w (dane) SELECT dane || 'b' FROM w; COMMIT; "
                                     "PRAGMA wal_checkpoint(TRUNCATE);";
            QVERIFY2(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(raw));
            sqlite3_stmt *count = nullptr;
            QCOMPARE(sqlite3_prepare_v2(raw, "SELECT count(*) FROM w", -1, &count, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_step(count), SQLITE_ROW);
            rows = sqlite3_column_int64(count, 0);
            sqlite3_finalize(count);
            QCOMPARE(sqlite3_close(raw), SQLITE_OK);
        }
        QCOMPARE(fileBytes(path).at(18) == 2, mode == QLatin1StringView("wal"));
        {
            QFile f(path);
            QVERIFY(f.resize(f.size() - 3 * 4096));
        }
        const QString target = inPlace ? path : m_dir.filePath(QStringLiteral("pocieta%1.mdb").arg(m_counter));
        RepairReport report;
        try {
            report = repairDatabase(path, {}, target, [](const RepairReport &) { return true; });
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        const QString notes = report.notes.join(u'\n');
        QVERIFY2(report.committed, qPrintable(notes));
        QVERIFY2(!report.complete() && report.lostAtLeast, qPrintable(notes));
        QVERIFY2(notes.contains(QStringLiteral("krótszy")), qPrintable(notes));
        QVERIFY(integrityCheck(target, {}).isEmpty());
        Database db;
        db.open(target);
        const qint64 kept = count(db, QStringLiteral("w"));
        QVERIFY2(kept > 300 && kept < rows, qPrintable(QString::number(kept)));
    }

    // A file in write-ahead-log mode, two commits checkpointed into it (the
    // second's writes of the pages that existed before it lost), a third
    // still in the log beside it: into a new file as in place, the repair
    // reads the file with its log played in, so the last commit's rows are
    // in the copy as committed; the copy is not complete, the table named,
    // and what it lacks counted at least. Without a write lost, the copy
    // holds every row, complete.
    void aLogBesideADamagedFileIsPlayedInFirst_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("inPlace");
        for (const bool damaged : {true, false})
            for (const bool inPlace : {false, true})
                QTest::addRow("%s, %s", damaged ? "the second commit partly lost" : "no write lost",
                              inPlace ? "in place" : "into a new file")
                    << damaged << inPlace;
    }

    void aLogBesideADamagedFileIsPlayedInFirst()
    {
        QFETCH(bool, damaged);
        QFETCH(bool, inPlace);
        constexpr int pageSize = 4096;
        const QString path = m_dir.filePath(QStringLiteral("dziennik%1.mdb").arg(++m_counter));
        const QByteArray log = QFile::encodeName(path + QStringLiteral("-wal"));
        auto rowsOf = [](sqlite3 *db) {
            QStringList out;
            sqlite3_stmt *all = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT Id, nazwa, dane FROM w ORDER BY Id", -1, &all, nullptr) == SQLITE_OK)
                while (sqlite3_step(all) == SQLITE_ROW)
                    out << QStringLiteral("%1|%2|%3")
                               .arg(sqlite3_column_int64(all, 0))
                               .arg(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(all, 1))),
                                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(all, 2))));
            sqlite3_finalize(all);
            return out;
        };
        QByteArray before, second, inLog;
        QStringList sound;
        {
            // Another program's file, in its mode; the first two commits
            // checkpointed, the third left in the log.
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
            auto run = [&](const char *sql) {
                return sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
            };
            QVERIFY2(run("PRAGMA page_size = 4096; CREATE TABLE w (Id INTEGER PRIMARY KEY, nazwa TEXT, dane TEXT); "
                         "CREATE INDEX w_nazwa ON w (nazwa); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                         "FROM n WHERE i < 472) INSERT INTO w SELECT i, 'nazwa ' || i, printf('%.200c', 'a') FROM n; "
                         "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                         "UPDATE w SET dane = dane || 'x' WHERE Id % 50 = 0; PRAGMA wal_checkpoint(TRUNCATE);"),
                     sqlite3_errmsg(raw));
            before = fileBytes(path);
            QVERIFY2(run("UPDATE w SET nazwa = 'zm ' || nazwa WHERE Id % 7 = 0; PRAGMA wal_checkpoint(TRUNCATE);"),
                     sqlite3_errmsg(raw));
            second = fileBytes(path);
            QVERIFY2(run("UPDATE w SET nazwa = nazwa || ' trzeci' WHERE Id BETWEEN 200 AND 215; "
                         "INSERT INTO w (nazwa, dane) VALUES ('nowy', 'nowy');"),
                     sqlite3_errmsg(raw));
            inLog = fileBytes(QFile::decodeName(log));
            sound = rowsOf(raw);
            QCOMPARE(sqlite3_close(raw), SQLITE_OK);
        }
        QVERIFY(!inLog.isEmpty());
        QByteArray bytes = second;
        if (damaged)
            for (qint64 n = 2; n <= before.size() / pageSize; ++n)
                if (second.mid((n - 1) * pageSize, pageSize) != before.mid((n - 1) * pageSize, pageSize))
                    bytes.replace((n - 1) * pageSize, pageSize, before.mid((n - 1) * pageSize, pageSize));
        for (const auto &[name, content] : {std::pair{path, bytes}, std::pair{QFile::decodeName(log), inLog}}) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(content), content.size());
        }
        QFile::remove(path + QStringLiteral("-shm"));

        const QString target = inPlace ? path : m_dir.filePath(QStringLiteral("dziennik-naprawiona%1.mdb").arg(m_counter));
        bool asked = false;
        RepairReport report;
        try {
            report = repairDatabase(path, {}, target, [&](const RepairReport &) {
                asked = true;
                return true;
            });
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        const QString notes = report.notes.join(u'\n');
        QVERIFY2(report.committed, qPrintable(notes));
        QStringList kept;
        {
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(target).constData(), &raw), SQLITE_OK);
            kept = rowsOf(raw);
            sqlite3_close(raw);
        }
        // The log's commit, as committed.
        const QStringList third = sound.filter(QRegularExpression(QStringLiteral("trzeci|nowy")));
        QCOMPARE(third.size(), 17);
        for (const QString &row : third)
            QVERIFY2(kept.contains(row), qPrintable(row + u'\n' + notes));
        if (!damaged) {
            QVERIFY2(report.complete() && !asked, qPrintable(notes));
            QCOMPARE(kept, sound);
            return;
        }
        qint64 missing = 0;
        for (const QString &row : sound)
            missing += kept.contains(row) ? 0 : 1;
        QVERIFY(missing > 0);
        QVERIFY2(!report.complete() && asked, qPrintable(notes));
        QVERIFY2(report.lostAtLeast || report.rowsLost + report.rowsInDoubt >= missing, qPrintable(notes));
        QVERIFY2(notes.contains(QStringLiteral("Tabela w:")), qPrintable(notes));
    }

    // A plain file whose header lies about its page size or its page count:
    // the repair reads the pages as they are (every row), or refuses without
    // replacing anything and without sending the user back to the repair.
    void repairReadsPastHeaderLies_data()
    {
        QTest::addColumn<int>("at");          // the header field's offset
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("page size 1 (65,536) on 4 KB pages") << 16 << QByteArray::fromHex("0001");
        QTest::newRow("page size 1,024 on 4 KB pages") << 16 << QByteArray::fromHex("0400");
        QTest::newRow("page count 2^32-1") << 28 << QByteArray::fromHex("ffffffff");
        QTest::newRow("page count 2^30-1") << 28 << QByteArray::fromHex("3fffffff");
    }

    void repairReadsPastHeaderLies()
    {
        QFETCH(int, at);
        QFETCH(QByteArray, value);
        const QString path = m_dir.filePath(QStringLiteral("naglowek%1.mdb").arg(++m_counter));
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            db.execute(QStringLiteral("PRAGMA page_size = 4096"));
            db.executeScript(QStringLiteral("CREATE TABLE t (Id INTEGER PRIMARY KEY, Opis TEXT, Kwota INTEGER);"
                                            "CREATE INDEX t_opis ON t (Opis);"));
            Transaction tx(db);
            for (int i = 1; i <= 4343; ++i)
                db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"),
                           {i, QStringLiteral("opis %1 ").arg(i) + QString(40, QChar(u'o')), i * 7});
            tx.commit();
        }
        const QString sound = content4343(path);
        QByteArray bytes = fileBytes(path);
        bytes.replace(at, value.size(), value);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        RepairReport report;
        QElapsedTimer clock;
        clock.start();
        try {
            report = repairDatabase(path, {}, path);
            qInfo().noquote() << QStringLiteral("TABELA|%1|plain|%2/4343|%3|0|0|%4%5|%6|%7")
                                     .arg(QString::fromLatin1(QTest::currentDataTag()))
                                     .arg(report.rowsCopied)
                                     .arg(report.rowsInDoubt)
                                     .arg(report.lostAtLeast ? "≥" : "")
                                     .arg(report.rowsLost)
                                     .arg(report.complete() ? "yes" : "no")
                                     .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 2);
        } catch (const DbError &e) {
            // A refusal leaves the file and does not send the user back here.
            QCOMPARE(fileBytes(path), bytes);
            QVERIFY2(!e.message().contains(QStringLiteral("Napraw")), qPrintable(e.message()));
            QFAIL(qPrintable(QStringLiteral("refused: ") + e.message()));
        }
        const QString notes = report.notes.join(u'\n');
        QVERIFY2(report.committed, qPrintable(notes));
        QCOMPARE(content4343(path), sound);
        QVERIFY2(notes.contains(QStringLiteral("Nagłówek pliku bazy danych podaje")), qPrintable(notes));
        QVERIFY(integrityCheck(path, {}).isEmpty());
    }

    // An encrypted file whose first page, sealed with a valid check, states
    // a page size or a page count its pages belie: the repair says it
    // cannot read the file and points to the backup copy, leaving the file
    // as it is (never sending the user back to the repair).
    void repairOfAnEncryptedFileWhoseHeaderLies_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("page size 1,024 on 4 KB pages") << 16 << QByteArray::fromHex("0400");
        QTest::newRow("page size 1 (65,536) on 4 KB pages") << 16 << QByteArray::fromHex("0001");
        QTest::newRow("page count 2^32-1") << 28 << QByteArray::fromHex("ffffffff");
        QTest::newRow("page count 2^30-1") << 28 << QByteArray::fromHex("3fffffff");
    }

    void repairOfAnEncryptedFileWhoseHeaderLies()
    {
        QFETCH(int, at);
        QFETCH(QByteArray, value);
        constexpr int pageSize = 4096;
        const QString password = QStringLiteral("hasło");
        const QString path = makeDatabase(password, 400, pageSize);
        const fixture::SzyfrStron cipher(password.toUtf8(), fileBytes(path).left(16), pageSize);
        std::optional<QByteArray> image = cipher.odszyfruj(fileBytes(path));
        QVERIFY(image);
        image->replace(at, value.size(), value);
        const QByteArray bytes = cipher.zaszyfruj(*image);
        const Refusal refusal = refusedRepair(path, password, bytes);
        QVERIFY(refusal.untouched);
        const QString &message = refusal.message;
        QVERIFY2(message.contains(QStringLiteral("Ta naprawa nie może odczytać pliku bazy danych")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("z kopii zapasowej")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("Napraw")) && !message.contains(QStringLiteral("naprawa odczyta")),
                 qPrintable(message));
    }

    // Random bytes over a page of the list of tables and indexes past
    // page 1, the header and page 1 sound: the repair says which part it
    // cannot read, not the header, and leaves the file as it is.
    void repairOfAFileWhoseListOfTablesIsDamaged_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString();
        QTest::newRow("encrypted") << QStringLiteral("hasło");
    }

    void repairOfAFileWhoseListOfTablesIsDamaged()
    {
        QFETCH(QString, password);
        constexpr int pageSize = 4096;
        const QString path = makeDatabase(password, 50, password.isEmpty() ? 0 : pageSize);
        qint64 listPage = 0;
        {
            Database db;
            db.open(path, withPassword(password));
            for (int i = 1; i <= 60; ++i)
                db.execute(QStringLiteral("CREATE TABLE tabela_%1 (Id INTEGER PRIMARY KEY, %2 TEXT)")
                               .arg(i)
                               .arg(QStringLiteral("opis_o_dlugiej_nazwie_kolumny_%1").arg(i)));
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong(), pageSize);
            listPage = db.scalar(QStringLiteral("SELECT max(pageno) FROM dbstat WHERE name IN ('sqlite_master', "
                                                "'sqlite_schema') AND pagetype = 'leaf'"))
                           .toLongLong();
        }
        QVERIFY(listPage > 1);
        std::optional<fixture::SzyfrStron> cipher;
        QByteArray image = fileBytes(path);
        if (!password.isEmpty()) {
            cipher.emplace(password.toUtf8(), image.left(16), pageSize);
            image = cipher->odszyfruj(image).value_or(QByteArray());
            QVERIFY(!image.isEmpty());
        }
        QRandomGenerator random(116);
        for (qsizetype i = 0; i < pageSize; ++i)
            image[(listPage - 1) * pageSize + i] = char(random.bounded(256));
        const Refusal refusal = refusedRepair(path, password, cipher ? cipher->zaszyfruj(image) : image);
        QVERIFY(refusal.untouched);
        const QString &message = refusal.message;
        QVERIFY2(message.contains(QStringLiteral("uszkodzony jest spis jego tabel i indeksów")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("nagłówek albo pierwsza strona")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("z kopii zapasowej")), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(Tstrepairrows)
#include "tst_repairrows.moc"
