// The reader of pages as stored and the mapped reads beneath the repair:
// hostile pages, cell pointers, overflow chains, records as the engine
// wrote them.

#include "maintenancefixture.h"

using namespace platform::db;
using namespace maintenance_fixture;

class Tststoredpages : public MaintenanceTest {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A file's pages are read as input from others: pages of random bytes
    // under the header of each kind of tree page, with cell counts,
    // pointers, overflow chains and child pages that lead anywhere (round
    // in circles, past the file's end), are read without a crash or a
    // loop; a file cut short within a page lacks that page.
    void storedPagesReadHostilePages()
    {
        constexpr int pageSize = 1024;
        constexpr int garbagePages = 400;
        const QString path = m_dir.filePath(QStringLiteral("smieci%1.mdb").arg(++m_counter));
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            db.execute(QStringLiteral("PRAGMA page_size = 1024"));
            db.execute(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT)"));
        }
        QByteArray bytes = fileBytes(path).left(pageSize);
        QRandomGenerator random(20261216);
        const char kinds[] = {2, 5, 10, 13};
        for (int n = 0; n < garbagePages; ++n) {
            QByteArray page(pageSize, '\0');
            for (char &b : page)
                b = char(random.bounded(256));
            if (n % 5 != 4)
                page[0] = kinds[n % 4];
            // Mostly small cell counts, pointers inside the page, children
            // and overflow pages within the file or just past it.
            if (n % 3 != 0) {
                const int cells = int(random.bounded(40));
                page[3] = 0;
                page[4] = char(cells);
                for (int c = 0; c < cells; ++c) {
                    const int at = 12 + int(random.bounded(pageSize - 16));
                    page[8 + 2 * c] = char(at >> 8);
                    page[9 + 2 * c] = char(at & 0xFF);
                    const quint32 child = random.bounded(garbagePages + 10);
                    for (int k = 0; k < 4; ++k)
                        page[at + k] = char(child >> (24 - 8 * k));
                }
            }
            bytes += page;
        }
        const quint32 total = garbagePages + 1;
        for (int k = 0; k < 4; ++k) {
            bytes[28 + k] = char(total >> (24 - 8 * k));
            bytes[92 + k] = bytes[24 + k];
            bytes[32 + k] = char(quint32(7) >> (24 - 8 * k));   // a free-list trunk among the garbage
        }
        for (const qsizetype length : {bytes.size(), bytes.size() - pageSize - 500}) {
            {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                QCOMPARE(f.write(bytes.left(length)), length);
            }
            StoredPages pages;
            QVERIFY(pages.open(path));
            QCOMPARE(pages.pageSize(), pageSize);
            QCOMPARE(pages.pageCount(), qint64(total));
            QCOMPARE(pages.pagesPresent(), qint64(length / pageSize));
            QCOMPARE(pages.cutShort(), length < bytes.size());
            QCOMPARE(bool(pages.page(total)), !pages.cutShort());
            QVERIFY(!pages.page(0) && !pages.page(total + 1));
            std::vector<qint64> roots;
            for (qint64 n = 2; n <= total; ++n)
                roots.push_back(n);
            const std::set<qint64> reached = stored::reachedPages(pages, roots);
            QVERIFY(reached.count(1) && *reached.rbegin() <= pages.pagesPresent());
            qint64 cells = 0;
            for (qint64 n = 1; n <= total; ++n) {
                QVERIFY(stored::childStarts(pages, n).size() <= std::size_t(pageSize));
                const std::optional<QByteArray> page = pages.page(n);
                if (!page)
                    continue;
                const auto header = stored::readHeader(*page, n, pages.usableSize());
                if (!header)
                    continue;
                for (const int cell : header->cells) {
                    std::vector<qint64> overflow;
                    if (const auto row = stored::readLeafCell(pages, *page, cell, &overflow)) {
                        ++cells;
                        QVERIFY(overflow.size() <= std::size_t(total));
                        stored::decodeRecord(row->payload);
                    }
                }
            }
            QVERIFY(cells > 0);
        }
        // Records of random bytes, and of a header that claims more than
        // the payload holds.
        for (int i = 0; i < 2000; ++i) {
            QByteArray payload(int(random.bounded(64)), '\0');
            for (char &b : payload)
                b = char(random.bounded(256));
            if (const auto fields = stored::decodeRecord(payload))
                QVERIFY(fields->size() <= std::size_t(payload.size()));
        }
        QVERIFY(!stored::decodeRecord(QByteArray("\x03\x81\x00", 3)));
        const auto one = stored::decodeRecord(QByteArray("\x03\x01\x0F" "\xFF" "a", 5));
        QVERIFY(one && one->size() == 2 && one->at(0).integer == -1 && one->at(1).bytes == "a");
    }

    // A read-only connection reading from a memory map of the file (the
    // checks of the copies maintenance writes) reads what the engine reads:
    // the same rows, rows another connection added after the file was
    // mapped, and a damaged page of an encrypted file as damage.
    void mappedReadsReadWhatTheFileHolds()
    {
        const QString password = QStringLiteral("tajne");
        const QString path = makeDatabase(password, 400);
        const QString expected = content(path, password);
        OpenOptions mapped = withPassword(password);
        mapped.readOnly = true;
        mapped.mappedReads = true;
        {
            Database reader;
            reader.open(path, mapped);
            QCOMPARE(reader.scalar(QStringLiteral("SELECT group_concat(Id || nazwa || dane, '|') FROM k")).toString()
                         + reader.scalar(QStringLiteral("SELECT group_concat(kod || opis, '|') FROM m")).toString(),
                     expected);
            // The file grows past its map: the new pages come through the engine.
            const qint64 before = QFileInfo(path).size();
            {
                Database writer;
                writer.open(path, withPassword(password));
                Transaction tx(writer);
                for (int i = 401; i <= 800; ++i)
                    writer.execute(QStringLiteral("INSERT INTO k (nazwa, dane) VALUES (?, ?)"),
                                   {QStringLiteral("Łódź %1").arg(i), QString(200, QChar(u'x'))});
                tx.commit();
            }
            QVERIFY(QFileInfo(path).size() > before);
            QCOMPARE(count(reader, QStringLiteral("k")), 800);
            QCOMPARE(reader.scalar(QStringLiteral("SELECT dane FROM k WHERE Id = 800")).toString(),
                     QString(200, QChar(u'x')));
            QVERIFY(integrityCheck(path, password).isEmpty());
        }
        // One byte of a page in the middle of the file changed.
        QByteArray bytes = fileBytes(path);
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        Database reader;
        reader.open(path, mapped);
        bool damageSeen = false;
        try {
            damageSeen = reader.scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1StringView("ok");
        } catch (const DbError &) {
            damageSeen = true;
        }
        QVERIFY(damageSeen);
    }

    // A file cut short by someone else while a mapped read goes through it:
    // the read that meets a page cut off fails with an error, as does every
    // later read of that connection, and the program goes on (the map's
    // fault is no SIGBUS that ends it), plain and encrypted.
    void fileShortenedUnderTheMapIsAnError_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("encrypted") << QStringLiteral("tajne");
        QTest::newRow("plain") << QString();
    }
    void fileShortenedUnderTheMapIsAnError()
    {
        QFETCH(QString, password);
        const QString path = makeDatabase(password, 3000);
        const qint64 size = QFileInfo(path).size();
        QVERIFY(size > 512 * 1024);
        OpenOptions mapped = withPassword(password);
        mapped.readOnly = true;
        mapped.mappedReads = true;
        Database reader;
        reader.open(path, mapped);
        Statement rows = reader.prepare(QStringLiteral("SELECT dane FROM k ORDER BY Id"));
        QVERIFY(rows.step());
        // Cut at a page of memory: the pages after it are gone from the map.
        QCOMPARE(::truncate(QFile::encodeName(path).constData(), size / 4 / 4096 * 4096), 0);
        int read = 1;
        const int code = errorNumber([&] {
            while (rows.step())
                ++read;
        });
        QVERIFY2(code != 0, qPrintable(QString::number(read)));
        QVERIFY(read < 3000);
        QVERIFY(errorNumber([&] { reader.scalar(QStringLiteral("SELECT count(*) FROM k")); }) != 0);
    }

    // A cell of a b-tree page starts past the page's header and its cell
    // pointers, and leaves room for its first bytes before the usable end:
    // a pointer into the header (of page 1, the file's header too) or the
    // pointer area makes the page no page to read cells from.
    void storedPageCellPointersStayInTheCellArea_data()
    {
        QTest::addColumn<int>("number");   // page 1 has its header 100 bytes in
        QTest::addColumn<int>("pointer");  // the second cell's
        QTest::addColumn<bool>("read");
        for (const int number : {2, 1}) {
            const int header = number == 1 ? 100 : 0;
            const QByteArray page = "page " + QByteArray::number(number) + ", ";
            if (number == 1)
                QTest::newRow(page + "into the file's header") << number << 40 << false;
            QTest::newRow(page + "the page header's first byte") << number << header << false;
            QTest::newRow(page + "into the page header") << number << header + 3 << false;
            QTest::newRow(page + "the first pointer") << number << header + 8 << false;
            QTest::newRow(page + "the last byte of the pointers") << number << header + 11 << false;
            QTest::newRow(page + "just past the pointers") << number << header + 12 << true;
            QTest::newRow(page + "4 bytes before the end") << number << 1024 - 4 << true;
            QTest::newRow(page + "3 bytes before the end") << number << 1024 - 3 << false;
        }
    }

    void storedPageCellPointersStayInTheCellArea()
    {
        QFETCH(int, number);
        QFETCH(int, pointer);
        QFETCH(bool, read);
        const int header = number == 1 ? 100 : 0;
        QByteArray page(1024, '\0');
        page[header] = char(stored::TableLeaf);
        page[header + 4] = 2;   // two cells
        page[header + 8] = char(600 >> 8);
        page[header + 9] = char(600 & 0xFF);
        page[header + 10] = char(pointer >> 8);
        page[header + 11] = char(pointer & 0xFF);
        const std::optional<stored::PageHeader> h = stored::readHeader(page, number, 1024);
        QCOMPARE(bool(h), read);
        if (read)
            QCOMPARE(h->cells, (std::vector<int>{600, pointer}));
    }

    // A cell that claims about 1 GB whose overflow chain runs round two
    // pages, in a file whose header claims 1 GB of pages: the reader
    // refuses the cell after the chain's second page, holding no more than
    // the file's pages.
    void storedPagesRefuseAnOverflowChainInALoop()
    {
        constexpr int pageSize = 1024;
        const QString path = m_dir.filePath(QStringLiteral("petla%1.mdb").arg(++m_counter));
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            db.execute(QStringLiteral("PRAGMA page_size = 1024"));
            db.execute(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY, b BLOB)"));
        }
        QByteArray bytes = fileBytes(path).left(pageSize);
        const quint32 claimed = quint32(1) << 20;   // pages of 1 KB: 1 GB
        for (int k = 0; k < 4; ++k) {
            bytes[28 + k] = char(claimed >> (24 - 8 * k));
            bytes[92 + k] = bytes[24 + k];   // the count is current
        }
        // Page 2: a table leaf of one cell. Of a payload that large the
        // engine keeps the least part on the page: (1024 - 12) * 32 / 255 -
        // 23 = 104 bytes when the size less 104 is a multiple of 1020.
        const quint64 size = 104 + quint64(1020) * 1052000;   // 1,073,040,104 bytes
        QVERIFY(size < (quint64(1) << 30));
        QByteArray leaf(pageSize, '\0');
        leaf[0] = char(stored::TableLeaf);
        leaf[4] = 1;
        leaf[8] = 0;
        leaf[9] = char(100);
        QByteArray cell;
        for (int shift = 28; shift > 0; shift -= 7)
            cell += char(0x80 | ((size >> shift) & 0x7F));
        cell += char(size & 0x7F);
        cell += char(1);   // rowid 1
        cell += QByteArray(104, 'x');
        cell += QByteArray("\0\0\0\3", 4);   // the chain starts at page 3
        leaf.replace(100, cell.size(), cell);
        QByteArray third(pageSize, 'y');
        third.replace(0, 4, QByteArray("\0\0\0\4", 4));
        QByteArray fourth(pageSize, 'z');
        fourth.replace(0, 4, QByteArray("\0\0\0\3", 4));   // back to page 3
        bytes += leaf + third + fourth;
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        StoredPages pages;
        QVERIFY(pages.open(path));
        QCOMPARE(pages.pageCount(), qint64(claimed));
        QCOMPARE(pages.pagesPresent(), 4);
        const std::optional<QByteArray> page = pages.page(2);
        QVERIFY(page);
        const std::optional<stored::PageHeader> h = stored::readHeader(*page, 2, pages.usableSize());
        QVERIFY(h && h->cells.size() == 1);
        std::vector<qint64> overflow;
        const std::optional<stored::LeafRow> row = stored::readLeafCell(pages, *page, h->cells.front(), &overflow);
        QVERIFY(overflow.size() <= std::size_t(pages.pagesPresent()));
        QVERIFY(!row);
    }

    // Rows whose payload is just at and just past what a table leaf keeps
    // on the page (the usable size less 35 bytes), and rowids whose varint
    // takes all nine bytes (2^56 and above, every negative one), read from
    // the pages as stored give back exactly the engine's rows.
    void storedPagesReadRowsAsTheEngineWroteThem_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("pageSize");
        QTest::newRow("plain, 1 KB pages") << QString() << 1024;
        QTest::newRow("plain, 4 KB pages") << QString() << 4096;
        QTest::newRow("encrypted, 4 KB pages (48 bytes reserved)") << QStringLiteral("tajne") << 4096;
        QTest::newRow("encrypted, 1 KB pages (48 bytes reserved)") << QStringLiteral("tajne") << 1024;
    }

    void storedPagesReadRowsAsTheEngineWroteThem()
    {
        QFETCH(QString, password);
        QFETCH(int, pageSize);
        const int usable = pageSize - (password.isEmpty() ? 0 : 48);
        const QString path = m_dir.filePath(QStringLiteral("graniczne%1.mdb").arg(++m_counter));
        const qint64 big = qint64(1) << 56;
        const std::vector<qint64> rowids{1,       2,       3,      4,  5,  big, big + 1, big * 100, -1, -2, -big,
                                         std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
        std::map<qint64, QByteArray> written;
        {
            Database db;
            OpenOptions o = withPassword(password);
            o.create = true;
            o.cipherPageSize = pageSize;
            db.open(path, o);
            if (password.isEmpty())
                db.execute(QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
            db.execute(QStringLiteral("CREATE TABLE q (Id INTEGER PRIMARY KEY, b BLOB)"));
            // A record of NULL and a BLOB of n bytes (n < 8,192) is n + 4
            // bytes long: its header's size, 0 for the NULL, two bytes of type.
            for (std::size_t i = 0; i < rowids.size(); ++i) {
                const int payload = usable - 37 + int(i % 5);   // usable-37 … usable-33
                QByteArray blob(payload - 4, '\0');
                for (qsizetype b = 0; b < blob.size(); ++b)
                    blob[b] = char((b * 7 + qsizetype(i)) % 251);
                db.execute(QStringLiteral("INSERT INTO q VALUES (?, ?)"), {rowids[i], blob});
                written[rowids[i]] = blob;
            }
            for (const int payload : {usable - 35, usable - 34})
                QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM q WHERE length(b) + 4 = ?"), {payload})
                            .toLongLong()
                        >= 2);
        }
        StoredPages pages;
        QVERIFY(pages.open(path, password, pageSize));
        QCOMPARE(pages.usableSize(), usable);
        std::map<qint64, QByteArray> read;
        for (qint64 n = 2; n <= pages.pagesPresent(); ++n) {
            const std::optional<QByteArray> page = pages.page(n);
            QVERIFY(page);
            const std::optional<stored::PageHeader> h = stored::readHeader(*page, n, usable);
            if (!h || h->kind != stored::TableLeaf)
                continue;
            for (const int cell : h->cells) {
                const std::optional<stored::LeafRow> row = stored::readLeafCell(pages, *page, cell);
                QVERIFY2(row, qPrintable(QStringLiteral("page %1, cell at %2").arg(n).arg(cell)));
                const std::optional<std::vector<stored::Field>> fields = stored::decodeRecord(row->payload);
                QVERIFY(fields && fields->size() == 2 && fields->at(1).kind == stored::Field::Blob);
                read[row->rowid] = fields->at(1).bytes;
            }
        }
        QVERIFY(read == written);
    }

    // A record ends with its last value: bytes after it make it no record.
    void storedRecordEndsWithItsBody()
    {
        const auto seven = stored::decodeRecord(QByteArray("\x02\x01\x07", 3));
        QVERIFY(seven && seven->size() == 1 && seven->front().integer == 7);
        QVERIFY(!stored::decodeRecord(QByteArray("\x02\x01\x07\x00", 4)));
        const auto two = stored::decodeRecord(QByteArray("\x03\x01\x11\x07" "ab", 6));
        QVERIFY(two && two->size() == 2 && two->back().bytes == "ab");
        QVERIFY(!stored::decodeRecord(QByteArray("\x03\x01\x11\x07" "abc", 7)));
    }
};

QTEST_GUILESS_MAIN(Tststoredpages)
#include "tst_storedpages.moc"
