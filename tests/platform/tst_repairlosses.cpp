// How many rows the repair counts lost: against the indexes that read
// whole, the integrity check and the lost writes of a table's leaves.

#include "maintenancefixture.h"

using namespace platform::db;
using namespace maintenance_fixture;

class Tstrepairlosses : public MaintenanceTest {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // What the repair says of damage it can tell apart: an index entry
    // naming a rowid no row has, or a list of free pages, loses no row and
    // is said as such (the copy is complete); an index that lost entries
    // itself gives no exact count; an index as wide as its table's rows
    // still counts the rows of a damaged table page.
    void repairCountsOnlyWhatIsKnown_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("said");   // the table's note: "indeks", "dokladnie" (exact), "co najmniej"
        QTest::addColumn<bool>("wide");      // rows wider than the index's entries
        QTest::newRow("index entry names a rowid no row has")
            << QStringLiteral("wpis") << QStringLiteral("indeks") << false;
        QTest::newRow("free-page list damaged") << QStringLiteral("wolne") << QString() << false;
        QTest::newRow("index lost an entry, a table leaf zeroed")
            << QStringLiteral("wpis usuniety, lisc") << QStringLiteral("co najmniej") << true;
        QTest::newRow("index lost an entry, a table leaf zeroed, narrow rows")
            << QStringLiteral("wpis usuniety, lisc") << QStringLiteral("co najmniej") << false;
        QTest::newRow("a table leaf zeroed, the index as wide as the rows")
            << QStringLiteral("lisc") << QStringLiteral("dokladnie") << false;
        QTest::newRow("a table leaf zeroed") << QStringLiteral("lisc") << QStringLiteral("dokladnie") << true;
    }

    void repairCountsOnlyWhatIsKnown()
    {
        QFETCH(QString, damage);
        QFETCH(QString, said);
        QFETCH(bool, wide);
        constexpr int rows = 3000;
        constexpr int pageSize = 4096;
        const QString path = m_dir.filePath(QStringLiteral("liczby%1.mdb").arg(++m_counter));
        qint64 tableRoot = 0;
        qint64 indexRoot = 0;
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            db.execute(QStringLiteral("PRAGMA page_size = 4096"));
            db.executeScript(QStringLiteral("CREATE TABLE k (Id INTEGER PRIMARY KEY, nazwa TEXT%1);"
                                            "CREATE INDEX k_nazwa ON k (nazwa);"
                                            "CREATE TABLE d (Id INTEGER PRIMARY KEY, Numer TEXT);"
                                            "CREATE INDEX d_numer ON d (Val(Numer), Numer);"
                                            "CREATE TABLE f (x BLOB);")
                                 .arg(wide ? QStringLiteral(", dane TEXT") : QString()));
            Transaction tx(db);
            for (int i = 1; i <= rows; ++i) {
                const QString name = QStringLiteral("n%1").arg(i, 6, 10, QChar(u'0'));
                if (wide)
                    db.execute(QStringLiteral("INSERT INTO k VALUES (?, ?, ?)"), {i, name, QString(40, u'd')});
                else
                    db.execute(QStringLiteral("INSERT INTO k VALUES (?, ?)"), {i, name});
            }
            for (int i = 1; i <= 500; ++i)
                db.execute(QStringLiteral("INSERT INTO d VALUES (?, ?)"), {i, QStringLiteral("%1/KP/2026").arg(i)});
            for (int i = 0; i < 100; ++i)
                db.execute(QStringLiteral("INSERT INTO f VALUES (?)"), {QByteArray(3000, 'f')});
            tx.commit();
            // The pages of f go to the list of free pages.
            db.execute(QStringLiteral("DROP TABLE f"));
            tableRoot = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'k'")).toLongLong();
            indexRoot = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'k_nazwa'")).toLongLong();
        }
        QByteArray bytes = fileBytes(path);
        auto be = [&](qsizetype at, int n) { return fixture::detail::be(bytes, at, n); };
        auto varint = [&](qsizetype &at) {
            quint64 v = 0;
            for (int i = 0; i < 9; ++i) {
                const quint8 b = quint8(bytes[at++]);
                if (i == 8)
                    return (v << 8) | b;
                v = (v << 7) | (b & 0x7F);
                if (!(b & 0x80))
                    break;
            }
            return v;
        };
        // The leaves of the index: pages of type 10 below its root.
        std::vector<qint64> indexLeaves;
        std::function<void(qint64)> walkIndex = [&](qint64 page) {
            const qsizetype header = (page - 1) * pageSize;
            if (quint8(bytes[header]) == 0x0A) {
                indexLeaves.push_back(page);
                return;
            }
            QCOMPARE(int(quint8(bytes[header])), 0x02);
            for (quint32 i = 0; i < be(header + 3, 2); ++i)
                walkIndex(be(header + be(header + 12 + 2 * i, 2), 4));
            walkIndex(be(header + 8, 4));
        };
        walkIndex(indexRoot);
        // The cell of an index leaf that holds the entry of `name`: its
        // number in the leaf and where its rowid's bytes lie.
        auto indexEntry = [&](const QByteArray &name) -> std::tuple<qint64, int, qsizetype> {
            for (const qint64 leaf : indexLeaves) {
                const qsizetype header = (leaf - 1) * pageSize;
                for (quint32 i = 0; i < be(header + 3, 2); ++i) {
                    qsizetype at = header + be(header + 8 + 2 * i, 2);
                    varint(at);   // the payload's size
                    const qsizetype record = at;
                    const quint64 headerSize = varint(at);
                    varint(at);   // the text's serial type
                    varint(at);   // the rowid's
                    const qsizetype text = record + qsizetype(headerSize);
                    if (bytes.mid(text, name.size()) == name)
                        return {leaf, int(i), text + name.size()};
                }
            }
            return {0, 0, 0};
        };
        const fixture::StronyTabeli table = fixture::stronyTabeli(bytes, tableRoot, pageSize);
        const qint64 zeroed = table.liscie[table.liscie.size() / 2];
        if (damage == QLatin1StringView("wpis")) {
            // The rowid of n001500's entry (two bytes) names 32767.
            const auto [leaf, cell, rowid] = indexEntry("n001500");
            QVERIFY(leaf != 0);
            QCOMPARE(be(rowid, 2), 1500u);
            bytes[rowid] = char(0x7F);
            bytes[rowid + 1] = char(0xFF);
        } else if (damage == QLatin1StringView("wolne")) {
            // The first trunk page of the list says it lists far more pages.
            const quint32 trunk = be(32, 4);
            QVERIFY(trunk > 0);
            bytes[(trunk - 1) * pageSize + 6] = char(0x0F);
        } else {
            if (damage.startsWith(QLatin1StringView("wpis usuniety"))) {
                // The entry of a row of the leaf zeroed below leaves its
                // index leaf: its cell pointer goes and the count drops.
                qsizetype at = (zeroed - 1) * pageSize + be((zeroed - 1) * pageSize + 8, 2);
                varint(at);
                const quint64 rowid = varint(at);
                const auto [leaf, cell, unused] =
                    indexEntry(QStringLiteral("n%1").arg(rowid + 1, 6, 10, QChar(u'0')).toLatin1());
                Q_UNUSED(unused);
                QVERIFY(leaf != 0);
                const qsizetype header = (leaf - 1) * pageSize;
                const int cells = int(be(header + 3, 2));
                bytes.remove(header + 8 + 2 * cell, 2);
                bytes.insert(header + 8 + 2 * (cells - 1), QByteArray(2, '\0'));
                bytes[header + 3] = char((cells - 1) >> 8);
                bytes[header + 4] = char((cells - 1) & 0xFF);
            }
            bytes.replace((zeroed - 1) * pageSize, pageSize, QByteArray(pageSize, '\0'));
        }
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        QVERIFY(!integrityCheck(path, {}).isEmpty());
        qint64 readable = 0;
        {
            Database db;
            db.open(path);
            for (int id = 1; id <= rows; ++id) {
                try {
                    readable += db.scalar(QStringLiteral("SELECT count(*) FROM k WHERE rowid = ?"), {id}).toLongLong();
                } catch (const DbError &) {
                }
            }
        }
        const qint64 lost = rows - readable;
        QCOMPARE(lost == 0, said.isEmpty() || said == QLatin1StringView("indeks"));

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const RepairReport report = repairDatabase(path, {}, target);
        const QString notes = report.notes.join(u'\n');
        Database db;
        db.open(target);
        // An index entry vouches only for the row at its own rowid: the row
        // whose entry names another rowid is held in doubt (named), never
        // written on that entry's word.
        const qint64 held = said == QLatin1StringView("indeks") ? 1 : 0;
        QCOMPARE(report.rowsInDoubt, held);
        QCOMPARE(count(db, QStringLiteral("k")), readable - held);
        QVERIFY(integrityCheck(target, {}).isEmpty());
        // The table no damage touched has no note, nor has its index on an
        // expression.
        QVERIFY2(!notes.contains(QStringLiteral("Tabela d:")), qPrintable(notes));
        QCOMPARE(count(db, QStringLiteral("d")), 500);
        const QString head = QStringLiteral("Tabela k: przepisano wierszy: %1; ").arg(readable - held);
        if (said == QLatin1StringView("indeks")) {
            // The entry's row, which no row of the file is at, is counted
            // lost, at least: the row's leaf, which the index contradicts,
            // may be older for all its rows. The result is not complete.
            QVERIFY(!report.complete());
            QCOMPARE(report.rowsLost, 1);
            QVERIFY(report.lostAtLeast);
            QVERIFY2(notes.contains(QStringLiteral("mogą być starszymi wersjami")), qPrintable(notes));
            QVERIFY2(notes.contains(QStringLiteral("W tabeli k wierszy niepewnych: 1: plik pokazuje je w drzewie tabeli")),
                     qPrintable(notes));
            QVERIFY2(notes.contains(head + QStringLiteral("nie udało się odczytać wierszy: 1 (uszkodzony plik).")),
                     qPrintable(notes));
        } else if (said.isEmpty()) {
            // Every row the file shows is there, and no note says that rows
            // were not read. A list of free pages the check names is a write
            // of the file that did not reach it whole, which may have
            // changed any table: the copy is not called complete, the loss
            // not known.
            QVERIFY(!report.complete());
            QCOMPARE(report.rowsLost, 0);
            QVERIFY(report.lostAtLeast);
            QVERIFY2(notes.contains(QStringLiteral("Plik nosi ślad zapisu, który dotarł do niego tylko w części (lista "
                                                   "wolnych stron nie zgadza się z resztą pliku)")),
                     qPrintable(notes));
            QCOMPARE(report.rowsDoubted, said.isEmpty() ? 0 : 1);
            QVERIFY2(!notes.contains(QStringLiteral("nie udało się odczytać")), qPrintable(notes));
            QVERIFY2(!notes.contains(QStringLiteral("których nie wyjaśniają")), qPrintable(notes));
            QVERIFY2(!notes.contains(QStringLiteral("w całości")), qPrintable(notes));
            if (said.isEmpty())
                QVERIFY2(report.notes.contains(QStringLiteral("Lista wolnych stron pliku była uszkodzona; nie należą "
                                                              "do niej żadne wiersze, a w naprawionej bazie utworzono "
                                                              "ją od nowa.")),
                         qPrintable(notes));
            else
                QVERIFY2(report.notes.contains(QStringLiteral("Tabela k: indeks k_nazwa wymienia 1 wiersz, którego nie "
                                                              "ma w tabeli: mógł zostać utracony albo uszkodzony jest "
                                                              "sam indeks (nie da się tego ustalić). Przepisano "
                                                              "wierszy: %1, a indeks zbudowano od nowa; plik w stanie "
                                                              "sprzed naprawy zawiera kopia bazy sprzed naprawy.")
                                                   .arg(rows)),
                         qPrintable(notes));
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM k INDEXED BY k_nazwa WHERE nazwa = 'n001500'"))
                         .toLongLong(),
                     1);
        } else if (said == QLatin1StringView("dokladnie")) {
            QVERIFY2(report.notes.contains(head + QStringLiteral("nie udało się odczytać wierszy: %1 (uszkodzony plik).")
                                                      .arg(lost)),
                     qPrintable(notes));
            QCOMPARE(report.rowsLost, lost);
            QVERIFY(!report.lostAtLeast);
        } else {
            // The index lists one row of the leaf fewer than it held: the
            // rows it lists and no read gave are a least number.
            QVERIFY2(report.notes.contains(
                         head + QStringLiteral("nie udało się odczytać wierszy: co najmniej %1 (uszkodzony plik).")
                                    .arg(lost - 1)),
                     qPrintable(notes));
            QVERIFY(report.lostAtLeast);
            QVERIFY(!report.complete());
        }
    }

    // An index the check names for its entries, every row of its table
    // read, and a leaf of it the check names too (no whole index weighs the
    // rows): the leaf lost the write of one insert, whose row's leaf landed
    // (its count of fragmented bytes wrong as well, which no read needs),
    // or it lists one entry twice. Either way it does not list exactly the
    // rows written: the table is named and the copy is not complete, every
    // row written.
    void anIndexThatDoesNotListTheRowsLeavesItsTableUnproven_data()
    {
        QTest::addColumn<bool>("twice");
        QTest::newRow("the entry of a row written lost") << false;
        QTest::newRow("an entry listed twice") << true;
    }

    void anIndexThatDoesNotListTheRowsLeavesItsTableUnproven()
    {
        QFETCH(bool, twice);
        constexpr int pageSize = 4096;
        const QString path = m_dir.filePath(QStringLiteral("wpisy%1.mdb").arg(++m_counter));
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            db.execute(QStringLiteral("PRAGMA page_size = 4096"));
            db.executeScript(QStringLiteral("CREATE TABLE k (Id INTEGER PRIMARY KEY, a TEXT, b TEXT);"
                                            "CREATE INDEX k_a ON k (a);"));
            Transaction tx(db);
            for (int i = 1; i <= 3000; ++i)
                db.execute(QStringLiteral("INSERT INTO k VALUES (?, ?, 'b')"), {i, QStringLiteral("A%1").arg(i, 6, 10, QChar(u'0'))});
            tx.commit();
        }
        const QByteArray before = fileBytes(path);
        const std::vector<qint64> leaves = fixture::pagesOf(path, {}, QStringLiteral("k_a"), "leaf");
        QByteArray bytes = before;
        auto be16 = [&](qsizetype at) { return int(fixture::detail::be(bytes, at, 2)); };
        if (twice) {
            // A leaf with room for one more cell pointer: its first pointer
            // twice, side by side (the same entry, in order).
            bool done = false;
            for (const qint64 n : leaves) {
                const qsizetype h = (n - 1) * pageSize;
                const int cells = be16(h + 3);
                if (be16(h + 5) - (8 + 2 * cells) < 2)
                    continue;
                const QByteArray pointers = bytes.mid(h + 8, 2 * cells);
                bytes.replace(h + 8, 2 * (cells + 1), pointers.left(2) + pointers);
                bytes[h + 3] = char((cells + 1) >> 8);
                bytes[h + 4] = char((cells + 1) & 0xFF);
                done = true;
                break;
            }
            QVERIFY(done);
        } else {
            {
                Database db;
                db.open(path);
                db.execute(QStringLiteral("INSERT INTO k VALUES (3001, 'A003001', 'b')"));
            }
            bytes = fileBytes(path);
            int lost = 0;
            for (const qint64 n : leaves)
                if (bytes.mid((n - 1) * pageSize, pageSize) != before.mid((n - 1) * pageSize, pageSize)) {
                    bytes.replace((n - 1) * pageSize, pageSize, before.mid((n - 1) * pageSize, pageSize));
                    bytes[(n - 1) * pageSize + 7] = char(quint8(bytes[(n - 1) * pageSize + 7]) + 1);
                    ++lost;
                }
            QCOMPARE(lost, 1);
        }
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        const QStringList check = integrityCheck(path, {});
        QVERIFY2(check.join(u'\n').contains(QStringLiteral("index k_a")), qPrintable(check.join(u'\n')));

        const QString target = m_dir.filePath(QStringLiteral("wpisy-naprawiona%1.mdb").arg(m_counter));
        const RepairReport report = repairDatabase(path, {}, target, [](const RepairReport &) { return true; });
        const QString notes = report.notes.join(u'\n');
        QVERIFY2(report.committed, qPrintable(notes));
        QVERIFY2(!report.complete() && report.lostAtLeast, qPrintable(notes));
        QVERIFY2(notes.contains(QStringLiteral("Tabela k: sprawdzenie spójności wskazuje, że indeks k_a nie zgadza się "
                                               "z wierszami tabeli")),
                 qPrintable(notes));
        Database db;
        db.open(target);
        QCOMPARE(count(db, QStringLiteral("k")), twice ? 3000 : 3001);
    }

    // Two indexes that disagree on how many rows a leaf held: one whole
    // (its write made), one that reads to its end and lists every row taken
    // but on a page the check names (its write lost, so it still lists
    // three rows deleted since). The loss is the most either lists, at
    // least: the whole index alone is no bound.
    void theMostAnyIndexListsIsCountedAtLeast()
    {
        constexpr int pageSize = 4096;
        const QString path = m_dir.filePath(QStringLiteral("dwa%1.mdb").arg(++m_counter));
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            db.execute(QStringLiteral("PRAGMA page_size = 4096"));
            db.executeScript(QStringLiteral("CREATE TABLE k (Id INTEGER PRIMARY KEY, a TEXT, b TEXT);"
                                            "CREATE INDEX k_a ON k (a); CREATE INDEX k_b ON k (b);"));
            Transaction tx(db);
            for (int i = 1; i <= 3000; ++i)
                db.execute(QStringLiteral("INSERT INTO k VALUES (?, ?, ?)"),
                           {i, QStringLiteral("a%1").arg(i, 6, 10, QChar(u'0')), QStringLiteral("b%1").arg(i, 6, 10, QChar(u'0'))});
            tx.commit();
        }
        const QByteArray before = fileBytes(path);
        const std::vector<qint64> tableLeaves = fixture::pagesOf(path, {}, QStringLiteral("k"), "leaf");
        const std::vector<qint64> bLeaves = fixture::pagesOf(path, {}, QStringLiteral("k_b"), "leaf");
        // The leaf of row 1500 and its rows.
        qint64 leaf = 0;
        std::vector<qint64> onLeaf;
        for (const qint64 n : tableLeaves) {
            const std::vector<qint64> rowids = fixture::rowidyLiscia(before, n, pageSize);
            if (std::find(rowids.begin(), rowids.end(), 1500) != rowids.end()) {
                leaf = n;
                onLeaf = rowids;
            }
        }
        QVERIFY(leaf != 0 && onLeaf.size() > 10);
        {
            Database db;
            db.open(path);
            db.execute(QStringLiteral("DELETE FROM k WHERE Id IN (?, ?, ?)"), {onLeaf[2], onLeaf[4], onLeaf[6]});
        }
        QByteArray bytes = fileBytes(path);
        auto page = [&](const QByteArray &from, qint64 n) { return from.mid((n - 1) * pageSize, pageSize); };
        // k_b's write lost; one of its stale pages named by the check for
        // its fragment count, which no read needs.
        qint64 stale = 0;
        for (const qint64 n : bLeaves)
            if (page(bytes, n) != page(before, n)) {
                bytes.replace((n - 1) * pageSize, pageSize, page(before, n));
                stale = n;
            }
        QVERIFY(stale != 0);
        bytes[(stale - 1) * pageSize + 7] = char(quint8(bytes[(stale - 1) * pageSize + 7]) + 5);
        // The table's leaf zeroed: its rows lost.
        bytes.replace((leaf - 1) * pageSize, pageSize, QByteArray(pageSize, '\0'));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        const QString target = m_dir.filePath(QStringLiteral("dwa-naprawiona%1.mdb").arg(m_counter));
        const RepairReport report = repairDatabase(path, {}, target, [](const RepairReport &) { return true; });
        const QString notes = report.notes.join(u'\n');
        QVERIFY2(report.committed, qPrintable(notes));
        const qint64 listed = qint64(onLeaf.size());
        QCOMPARE(report.rowsLost, listed);
        QVERIFY2(notes.contains(QStringLiteral("Tabela k: przepisano wierszy: %1; nie udało się odczytać wierszy: co "
                                               "najmniej %2 (uszkodzony plik).")
                                    .arg(3000 - listed)
                                    .arg(listed)),
                 qPrintable(notes));
    }

    // The last leaf of a table lost its last write: an older version with
    // fewer rows stands there, and the table's index still lists the rows
    // written after it. The tree reads without damage; the rows the whole
    // index lists and the table lacks were lost, counted, and the table is
    // named: its leaf is older, so the count is at least that.
    void repairCountsRowsOfALostWrite_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString();
        QTest::newRow("encrypted") << QStringLiteral("hasło");
    }

    void repairCountsRowsOfALostWrite()
    {
        QFETCH(QString, password);
        constexpr int pageSize = 4096;
        constexpr int rows = 1000;
        constexpr int later = 7;
        const QString path = m_dir.filePath(QStringLiteral("stary_lisc%1.mdb").arg(++m_counter));
        auto lastLeaf = [](Database &db) {
            return db.scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'k' AND pagetype = 'leaf' "
                                            "ORDER BY path DESC LIMIT 1"))
                .toLongLong();
        };
        qint64 leaf = 0;
        QByteArray older;
        {
            Database db;
            OpenOptions o = withPassword(password);
            o.create = true;
            o.cipherPageSize = password.isEmpty() ? 0 : pageSize;
            db.open(path, o);
            if (password.isEmpty())
                db.execute(QStringLiteral("PRAGMA page_size = 4096"));
            db.executeScript(QStringLiteral("CREATE TABLE k (Id INTEGER PRIMARY KEY, nazwa TEXT);"
                                            "CREATE INDEX k_nazwa ON k (nazwa);"));
            Transaction tx(db);
            for (int i = 1; i <= rows; ++i)
                db.execute(QStringLiteral("INSERT INTO k VALUES (?, ?)"), {i, QStringLiteral("n%1").arg(i)});
            tx.commit();
            leaf = lastLeaf(db);
            older = fileBytes(path).mid((leaf - 1) * pageSize, pageSize);
            for (int i = rows + 1; i <= rows + later; ++i)
                db.execute(QStringLiteral("INSERT INTO k VALUES (?, ?)"), {i, QStringLiteral("n%1").arg(i)});
            QCOMPARE(lastLeaf(db), leaf);   // the later rows went into the same leaf
        }
        QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.mid((leaf - 1) * pageSize, pageSize) != older);
        bytes.replace((leaf - 1) * pageSize, pageSize, older);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const RepairReport report = repairDatabase(path, password, target);
        const QString notes = report.notes.join(u'\n');
        Database db;
        db.open(target, withPassword(password));
        QCOMPARE(count(db, QStringLiteral("k")), rows);
        QVERIFY2(!report.complete(), qPrintable(notes));
        QCOMPARE(report.rowsLost, later);
        QVERIFY2(report.lostAtLeast, qPrintable(notes));
        QVERIFY2(notes.contains(QStringLiteral("Tabela k: sprawdzenie spójności wskazuje, że indeks k_nazwa nie zgadza "
                                               "się z wierszami tabeli")),
                 qPrintable(notes));
        QVERIFY2(report.notes.contains(QStringLiteral("Tabela k: przepisano wierszy: %1; nie udało się odczytać "
                                                      "wierszy: %2 (uszkodzony plik).")
                                           .arg(rows)
                                           .arg(later)),
                 qPrintable(notes));
        QVERIFY2(!notes.contains(QStringLiteral("w całości")), qPrintable(notes));
    }

    // An encrypted file whose table root is an older version of itself
    // (a lost write from before rows moved between its leaves), and one of
    // the table's two indexes damaged: the walk's searches disagree where
    // the rows moved, and the indexes are first read there. The failure of
    // the damaged one leaves the other whole, so the rows the walk could
    // not reach are counted exactly against it.
    void repairCountsAgainstTheIndexThatReads()
    {
        const QString password = QStringLiteral("hasło");
        const QString path = m_dir.filePath(QStringLiteral("starszy_korzen%1.mdb").arg(++m_counter));
        constexpr int pageSize = 4096;
        constexpr int rows = 2000;
        qint64 root = 0;
        qint64 damagedIndex = 0;
        QByteArray olderRoot;
        {
            Database db;
            OpenOptions o = withPassword(password);
            o.create = true;
            o.cipherPageSize = pageSize;
            db.open(path, o);
            db.executeScript(QStringLiteral("CREATE TABLE t (Id INTEGER PRIMARY KEY, a TEXT, b TEXT);"
                                            "CREATE INDEX t_a ON t (a);"
                                            "CREATE INDEX t_b ON t (b);"));
            Transaction tx(db);
            for (int i = 1; i <= rows; ++i)
                db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"),
                           {i, QStringLiteral("a%1").arg(i, 5, 10, QChar(u'0')),
                            QStringLiteral("b%1 ").arg(i) + QString(60, QChar(u'x'))});
            tx.commit();
            root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 't'")).toLongLong();
            damagedIndex = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 't_b'")).toLongLong();
            olderRoot = fileBytes(path).mid((root - 1) * pageSize, pageSize);
            // Most rows of a leaf go: the engine fills it again from its
            // neighbours, and the keys of the root move.
            db.execute(QStringLiteral("DELETE FROM t WHERE Id BETWEEN 1001 AND 1036"));
        }
        QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.mid((root - 1) * pageSize, pageSize) != olderRoot);
        bytes.replace((root - 1) * pageSize, pageSize, olderRoot);
        for (int i = 0; i < 16; ++i)
            bytes[(damagedIndex - 1) * pageSize + 200 + i] = char(0xA5 ^ i);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        qint64 readable = 0;
        {
            Database db;
            db.open(path, withPassword(password));
            Statement one = db.prepare(QStringLiteral("SELECT count(*) FROM t WHERE Id = ?"));
            for (int id = 1; id <= rows; ++id) {
                one.reset();
                one.bind(1, id);
                try {
                    if (one.step())
                        readable += one.integer(0);
                } catch (const DbError &) {
                }
            }
        }
        const qint64 present = rows - 36;
        QVERIFY2(readable < present, qPrintable(QString::number(readable)));

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const RepairReport report = repairDatabase(path, password, target);
        const QString notes = report.notes.join(u'\n');
        // Every row a read of its rowid returns, and every row of the
        // leaves the older root leads to (where a search of its own rowid
        // goes astray), is kept or, where the root's keys exclude it (the
        // file does not tell the root's version from the leaves'), in
        // doubt; none is lost, counted against the index that reads.
        Database db;
        db.open(target, withPassword(password));
        const qint64 kept = count(db, QStringLiteral("t"));
        QVERIFY2(kept + report.rowsInDoubt >= readable, qPrintable(QString::number(kept)));
        QCOMPARE(kept + report.rowsInDoubt, present);
        QVERIFY2(!notes.contains(QStringLiteral("nie udało się odczytać")), qPrintable(notes));
        QCOMPARE(report.rowsLost, 0);
        QVERIFY(!report.lostAtLeast);
    }
};

QTEST_GUILESS_MAIN(Tstrepairlosses)
#include "tst_repairlosses.moc"
