// Rows of pages no tree reaches and of the trees' own leaves: which table
// they go back to, which the file vouches for, and what their overflow
// pages say of them.

#include "maintenancefixture.h"

using namespace platform::db;
using namespace maintenance_fixture;

class Tstrepairpages : public MaintenanceTest {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The repair reads the file's pages themselves. Rows on leaves that no
    // tree reaches go back into the one table that fits them (a root page
    // written over by a copy of one of its own leaves; a root whose last
    // write was lost); rows that fit two tables are counted and left, and
    // the result is not called complete; a file cut short is read as far
    // as it goes, and one cut by free pages only is repaired whole.
    void repairReadsTheFilesPages_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("indexed");     // w has an index of its texts
        QTest::addColumn<QString>("outcome");  // "complete"; "all" (every row, no count to call it
                                               // complete); "left" (rows left); "cut" (what the pages hold)
        QTest::addColumn<bool>("counter");     // w's ids AUTOINCREMENT: its counter equals its last row
        const QString plain;
        const QString password = QStringLiteral("hasło");
        QTest::newRow("root <- a copy of its own leaf") << plain << "korzen" << false << "all" << false;
        // Leaves no tree reaches, where the check names no page of the tree
        // (a page written in another's place, or a commit whose write of
        // the pages that existed before it was lost): every row is put
        // back, but the tree may show older rows the file does not tell.
        QTest::newRow("root <- a copy of its own leaf, indexed") << plain << "korzen" << true << "all" << false;
        QTest::newRow("the root's last write lost after 60 rows, indexed")
            << plain << "zapis" << true << "all" << false;
        QTest::newRow("two tables of one shape, both roots lost")
            << plain << "blizniak" << false << "left" << false;
        // A leaf of v (three values a row) over w's root: w's tree shows
        // none of w's rows, and none of v's is taken for w's.
        QTest::newRow("root <- a leaf of another table") << plain << "obca" << false << "all" << false;
        // The tree that shows a copy of a loose leaf is the one that lost it.
        QTest::newRow("root <- a copy of its own leaf, a table of the same shape beside")
            << plain << "blizniak, korzen" << false << "all" << false;
        QTest::newRow("cut by 3 free pages") << plain << "wolne" << false << "complete" << false;
        QTest::newRow("cut at half of w's leaves") << plain << "polowa" << true << "cut" << false;
        QTest::newRow("cut within a page") << plain << "w stronie" << false << "cut" << false;
        // An encrypted page written at another page's place fails its check
        // there: the root is lost, its leaves read as stored.
        QTest::newRow("encrypted, root <- a copy of its own leaf, indexed")
            << password << "korzen" << true << "complete" << false;
        QTest::newRow("encrypted, cut by 3 free pages") << password << "wolne" << false << "complete" << false;
        // A tree the check names whose last row equals its counter, the
        // normal state: the counter is no witness against it.
        QTest::newRow("root <- a copy of its own leaf, indexed, counted")
            << plain << "korzen" << true << "all" << true;
        QTest::newRow("encrypted, root <- a copy of its own leaf, indexed, counted")
            << password << "korzen" << true << "complete" << true;
        QTest::newRow("encrypted, cut within a page") << password << "w stronie" << true << "cut" << false;
    }

    void repairReadsTheFilesPages()
    {
        QFETCH(QString, password);
        QFETCH(QString, damage);
        QFETCH(bool, indexed);
        QFETCH(QString, outcome);
        QFETCH(bool, counter);
        constexpr int pageSize = 4096;
        constexpr int rows = 1500;
        const QString path = m_dir.filePath(QStringLiteral("strony%1.mdb").arg(++m_counter));
        auto text = [](const char *table, int i) {
            return QStringLiteral("%1 %2 ").arg(QLatin1StringView(table)).arg(i) + QString(80, QChar(u'k'));
        };
        qint64 rootW = 0;
        qint64 rootV = 0;
        QByteArray oldRoot;
        {
            Database db;
            OpenOptions o = withPassword(password);
            o.create = true;
            o.cipherPageSize = pageSize;
            db.open(path, o);
            if (password.isEmpty())
                db.execute(QStringLiteral("PRAGMA page_size = 4096"));
            // v is of w's shape only beside the twin; elsewhere its rows
            // have three values.
            const bool twin = damage.startsWith(QLatin1StringView("blizniak"));
            db.executeScript(QStringLiteral("CREATE TABLE w (Id INTEGER PRIMARY KEY%2, Opis TEXT);"
                                            "CREATE TABLE v (Id INTEGER PRIMARY KEY, Opis TEXT%1);"
                                            "CREATE TABLE f (x BLOB);")
                                 .arg(twin ? QString() : QStringLiteral(", Kwota INTEGER"),
                                      counter ? QStringLiteral(" AUTOINCREMENT") : QString()));
            if (indexed)
                db.execute(QStringLiteral("CREATE INDEX w_opis ON w (Opis)"));
            rootW = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'w'")).toLongLong();
            rootV = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'v'")).toLongLong();
            const bool lostWrite = damage == QLatin1StringView("zapis");
            auto fill = [&](const char *table, int from, int to) {
                Transaction tx(db);
                for (int i = from; i <= to; ++i)
                    db.execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(QLatin1StringView(table)),
                               {i, text(table, i)});
                tx.commit();
            };
            fill("w", 1, lostWrite ? rows - 60 : rows);
            if (lostWrite) {
                db.close();
                oldRoot = fileBytes(path).mid((rootW - 1) * pageSize, pageSize);
                db.open(path, o);
                fill("w", rows - 59, rows);
            }
            // The twin's rowids lie apart from w's: nothing w's tree shows
            // tells its rows from w's.
            if (twin)
                fill("v", 100001, 100000 + rows);
            if (damage == QLatin1StringView("obca")) {
                Transaction tx(db);
                for (int i = 1; i <= rows; ++i)
                    db.execute(QStringLiteral("INSERT INTO v VALUES (?, ?, ?)"), {i, text("v", i), i * 7});
                tx.commit();
            }
            // The file's last pages go to the list of free pages.
            Transaction tx(db);
            for (int i = 0; i < 30; ++i)
                db.execute(QStringLiteral("INSERT INTO f VALUES (?)"), {QByteArray(3000, 'f')});
            tx.commit();
            db.execute(QStringLiteral("DROP TABLE f"));
        }
        QByteArray bytes = fileBytes(path);
        const qint64 pages = bytes.size() / pageSize;
        // The leaves of w as the plain file lays them out; in an encrypted
        // file, those of the same rows in a plain twin.
        fixture::StronyTabeli tree;
        if (password.isEmpty()) {
            tree = fixture::stronyTabeli(bytes, rootW, pageSize);
        } else {
            for (qint64 n = rootW + 1; n < pages - 30; ++n)
                tree.liscie.push_back(n);
        }
        QVERIFY(tree.liscie.size() > 30);
        auto copyPage = [&](qint64 from, qint64 to) {
            bytes.replace((to - 1) * pageSize, pageSize, bytes.mid((from - 1) * pageSize, pageSize));
        };
        qsizetype length = bytes.size();
        if (damage.endsWith(QLatin1StringView("korzen")))
            copyPage(tree.liscie[10], rootW);
        else if (damage == QLatin1StringView("obca"))
            copyPage(fixture::stronyTabeli(bytes, rootV, pageSize).liscie[5], rootW);
        else if (damage == QLatin1StringView("blizniak")) {
            bytes.replace((rootW - 1) * pageSize, pageSize, QByteArray(pageSize, '\0'));
            bytes.replace((rootV - 1) * pageSize, pageSize, QByteArray(pageSize, '\0'));
        }
        else if (damage == QLatin1StringView("zapis"))
            bytes.replace((rootW - 1) * pageSize, pageSize, oldRoot);
        else if (damage == QLatin1StringView("wolne"))
            length = (pages - 3) * pageSize;
        else if (damage == QLatin1StringView("polowa"))
            length = (tree.liscie[tree.liscie.size() / 2] - 1) * pageSize;
        else if (damage == QLatin1StringView("w stronie"))
            length = (tree.liscie[tree.liscie.size() / 2] - 1) * pageSize + 1000;
        bytes.truncate(length);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        // What the file holds: every row written, or for a file cut short,
        // the rows a read of each rowid returns from the pages that are
        // there (whole pages, the rest empty).
        QStringList presentW;
        for (int i = 1; i <= rows; ++i)
            presentW << QStringLiteral("%1|%2").arg(i).arg(text("w", i));
        // Rows that fit two tables and nothing tells whose: in neither.
        if (outcome == QLatin1StringView("left"))
            presentW.clear();
        if (outcome == QLatin1StringView("cut")) {
            const QString padded = m_dir.filePath(QStringLiteral("dopelniona%1.mdb").arg(m_counter));
            QFile f(padded);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes.left(bytes.size() / pageSize * pageSize));
            f.write(QByteArray((pages - bytes.size() / pageSize) * pageSize, '\0'));
            f.close();
            Database db;
            db.open(padded, withPassword(password));
            presentW.clear();
            for (int i = 1; i <= rows; ++i) {
                try {
                    const QVariant opis = db.scalar(QStringLiteral("SELECT Opis FROM w WHERE Id = ?"), {i});
                    if (!opis.isNull())
                        presentW << QStringLiteral("%1|%2").arg(i).arg(opis.toString());
                } catch (const DbError &) {
                }
            }
            QVERIFY(presentW.size() > 100 && presentW.size() < rows);
        }
        presentW.sort();

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        RepairReport report;
        try {
            report = repairDatabase(path, password, target);
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        const QString notes = report.notes.join(u'\n');
        QCOMPARE(fileBytes(path), bytes);   // the damaged file is left alone
        QVERIFY2(integrityCheck(target, password).isEmpty(), qPrintable(notes));
        Database db;
        db.open(target, withPassword(password));
        QStringList keptW;
        Statement all = db.prepare(QStringLiteral("SELECT Id, Opis FROM w"));
        while (all.step())
            keptW << QStringLiteral("%1|%2").arg(all.integer(0)).arg(all.value(1).toString());
        keptW.sort();
        QCOMPARE(keptW, presentW);
        QVERIFY2(!notes.contains(QStringLiteral("odczytano w całości")), qPrintable(notes));
        const QString left = QStringLiteral("Na stronach pliku, do których nie prowadzi drzewo żadnej tabeli, "
                                            "pozostało wierszy: %1 (nie pasują do żadnej tabeli albo pasują do "
                                            "kilku); nie przepisano ich, zawiera je kopia bazy sprzed naprawy.");
        if (outcome == QLatin1StringView("complete")) {
            QVERIFY2(report.complete(), qPrintable(notes));
        } else if (outcome == QLatin1StringView("all")) {
            QVERIFY2(!report.complete(), qPrintable(notes));
            QCOMPARE(report.rowsLeft, 0);
        } else if (outcome == QLatin1StringView("left")) {
            // The leaves of both fit both: each row is left, counted.
            QCOMPARE(count(db, QStringLiteral("v")), 0);
            QCOMPARE(report.rowsLeft, 2 * rows);
            QVERIFY2(report.notes.contains(left.arg(2 * rows)), qPrintable(notes));
            QVERIFY(!report.complete());
        } else {
            QVERIFY2(!report.complete(), qPrintable(notes));
        }
        if (damage.endsWith(QLatin1StringView("korzen")) || damage == QLatin1StringView("zapis")) {
            QVERIFY(report.rowsPutBack > 0);
            QVERIFY2(!notes.contains(QStringLiteral("Lista wolnych stron")), qPrintable(notes));
        }
    }

    // One file of tables whose shapes nearly fit one another: the same
    // rowids and the same indexed key values, each table unlike another in
    // one point only (a value more; a number where the other has a text;
    // the rowid's column holding a value; NOT NULL; rowids of nine-byte
    // varints; the same shape with other rowids; the same shape and rowids
    // under other key values). Their leaves come loose (the roots zeroed,
    // or an interior page below an intact root), beside a table whose tree
    // shows other rows at the same rowids and key values, a table with
    // a damaged second index, an unindexed table of the same shape and the
    // leaves of a dropped table on the list of free pages. Every loose row
    // goes back to its own table, and to no other.
    void loosePagesGoBackToTheirOwnTables()
    {
        constexpr int pageSize = 512;
        constexpr int rows = 300;    // a, b, c, d, e, i, l, x
        constexpr int many = 3000;   // f, g, h: three levels of tree
        const QString path = m_dir.filePath(QStringLiteral("ksztalty%1.mdb").arg(++m_counter));
        const QStringList tables{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "l"};
        // Each row's values with their types; with its rowid where a column
        // holds it (the others' rowids are no values of the row: a copy may
        // number them anew).
        auto tableRows = [](Database &db, const QString &table) {
            const bool ownRowid = table != QLatin1StringView("d") && table != QLatin1StringView("h");
            QStringList out;
            Statement s = db.prepare(QStringLiteral("SELECT rowid, * FROM %1").arg(table));
            while (s.step()) {
                QString line = ownRowid ? QString::number(s.integer(0)) : QString();
                for (int c = 1; c < s.columnCount(); ++c)
                    line += QStringLiteral("|%1:%2").arg(int(s.type(c))).arg(s.value(c).toString());
                out << line;
            }
            out.sort();
            return out;
        };
        std::map<QString, QStringList> before;
        QByteArray staleLeaf;    // a leaf of h from before its rows there changed
        qint64 staleRows = 0;
        {
            Database db;
            OpenOptions o;
            o.create = true;
            db.open(path, o);
            db.execute(QStringLiteral("PRAGMA page_size = 512"));
            db.executeScript(QStringLiteral(
                "CREATE TABLE a (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT);"
                "CREATE TABLE b (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT, m INTEGER);"
                "CREATE TABLE c (Id INTEGER PRIMARY KEY, k TEXT, n TEXT, t INTEGER);"
                "CREATE TABLE d (Id INTEGER NOT NULL, k TEXT, n INTEGER, t TEXT);"
                "CREATE TABLE e (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT);"
                "CREATE TABLE f (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT);"
                "CREATE TABLE g (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT);"
                "CREATE TABLE h (k TEXT, n INTEGER);"
                "CREATE TABLE i (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT);"
                "CREATE TABLE j (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT);"
                "CREATE TABLE l (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT);"
                "CREATE TABLE x (Id INTEGER PRIMARY KEY, k TEXT, n INTEGER, t TEXT);"
                "CREATE INDEX a_k ON a (k); CREATE INDEX b_k ON b (k); CREATE INDEX c_k ON c (k);"
                "CREATE INDEX d_k ON d (k); CREATE INDEX e_k ON e (k); CREATE INDEX f_k ON f (k);"
                "CREATE INDEX g_k ON g (k); CREATE INDEX i_k ON i (k); CREATE INDEX i_n ON i (n);"
                "CREATE INDEX l_k ON l (k);"));
            Transaction tx(db);
            const qint64 big = qint64(1) << 56;
            for (int r = 1; r <= rows; ++r) {
                const QString k = QStringLiteral("k %1").arg(r);
                const QString t = QStringLiteral("tekst %1").arg(r);
                db.execute(QStringLiteral("INSERT INTO a VALUES (?, ?, ?, ?)"), {r, k, r, t});
                db.execute(QStringLiteral("INSERT INTO b VALUES (?, ?, ?, ?, ?)"), {r, k, r, t, r});
                db.execute(QStringLiteral("INSERT INTO c VALUES (?, ?, ?, ?)"), {r, k, t, r});
                db.execute(QStringLiteral("INSERT INTO d (rowid, Id, k, n, t) VALUES (?, ?, ?, ?, ?)"), {r, r, k, r, t});
                db.execute(QStringLiteral("INSERT INTO e VALUES (?, ?, ?, ?)"), {r % 2 ? big + r : -r, k, r, t});
                db.execute(QStringLiteral("INSERT INTO i VALUES (?, ?, ?, ?)"), {30000 + r, k, r, t});
                db.execute(QStringLiteral("INSERT INTO l VALUES (?, ?, ?, ?)"),
                           {r, QStringLiteral("l %1").arg(r), r, QStringLiteral("inny %1").arg(r)});
                db.execute(QStringLiteral("INSERT INTO x VALUES (?, ?, ?, ?)"), {40000 + r, k, r, t});
            }
            for (int r = 1; r <= many; ++r) {
                const QString k = QStringLiteral("k %1").arg(r);
                db.execute(QStringLiteral("INSERT INTO f VALUES (?, ?, ?, ?)"),
                           {10000 + r, k, r, QStringLiteral("tekst %1").arg(r)});
                db.execute(QStringLiteral("INSERT INTO g VALUES (?, ?, ?, ?)"),
                           {10000 + r, k, -r, QStringLiteral("inny %1").arg(r)});
                db.execute(QStringLiteral("INSERT INTO h (rowid, k, n) VALUES (?, ?, ?)"), {20000 + r, k, r});
            }
            for (int r = 1; r <= 10; ++r)
                db.execute(QStringLiteral("INSERT INTO j VALUES (?, ?, ?, ?)"),
                           {50000 + r, QStringLiteral("k %1").arg(r), r, QStringLiteral("tekst %1").arg(r)});
            tx.commit();
            {
                // h's last leaf as it was, before its rows' numbers changed.
                const QByteArray now = fileBytes(path);
                const qint64 rootH =
                    db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'h'")).toLongLong();
                const qint64 leaf = fixture::stronyTabeli(now, rootH, pageSize).liscie.back();
                staleLeaf = now.mid((leaf - 1) * pageSize, pageSize);
                const std::vector<qint64> rowids = fixture::rowidyLiscia(now, leaf, pageSize);
                staleRows = qint64(rowids.size());
                QVERIFY(staleRows > 0);
                for (const qint64 rowid : rowids)
                    db.execute(QStringLiteral("UPDATE h SET n = -n WHERE rowid = ?"), {rowid});
            }
            for (const QString &table : tables)
                before[table] = tableRows(db, table);
            // Dropped as the old engine dropped tables: its pages keep their rows.
            db.execute(QStringLiteral("PRAGMA secure_delete = 0"));
            db.execute(QStringLiteral("DROP TABLE x"));
        }
        QByteArray bytes = fileBytes(path);
        std::map<QString, qint64> root;
        {
            Database db;
            db.open(path);
            Cursor c = db.cursor(QStringLiteral("SELECT name, rootpage FROM sqlite_master"));
            while (c.next())
                root[c.value(0).toString()] = c.value(1).toLongLong();
        }
        auto zero = [&](qint64 page) { bytes.replace((page - 1) * pageSize, pageSize, QByteArray(pageSize, '\0')); };
        for (const char *table : {"a", "b", "c", "d", "e", "i", "l"})
            zero(root[QString::fromLatin1(table)]);
        for (const char *table : {"f", "h"}) {
            const fixture::StronyTabeli tree = fixture::stronyTabeli(bytes, root[QString::fromLatin1(table)], pageSize);
            QVERIFY(!tree.wewnetrzne.empty());
            zero(tree.wewnetrzne.front());
        }
        {
            // The second index of i breaks off after its first leaves.
            std::vector<qint64> leaves;
            for (const fixture::StronaDrzewa &page : fixture::stronyDrzewa(bytes, root[QStringLiteral("i_n")], pageSize))
                if (page.lisc())
                    leaves.push_back(page.numer);
            QVERIFY(leaves.size() >= 3);
            std::sort(leaves.begin(), leaves.end());
            zero(leaves[leaves.size() / 2]);
        }
        {
            // The old copy of h's leaf, on a page past the last that nothing
            // uses: h's tree shows other rows at its rowids, and no other
            // table of the file has its shape.
            const quint32 count = fixture::detail::be(bytes, 28, 4) + 1;
            bytes.append(staleLeaf);
            for (int i = 0; i < 4; ++i)
                bytes[28 + i] = char(count >> (24 - 8 * i));
        }
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        const QString target = m_dir.filePath(QStringLiteral("ksztalty_naprawiona%1.mdb").arg(m_counter));
        RepairReport report;
        try {
            report = repairDatabase(path, {}, target);
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        const QString notes = report.notes.join(u'\n');
        QVERIFY(report.rowsPutBack > 0);
        // Each loose row has its table, but for the old copy of h's leaf,
        // whose rows no table takes: they are counted as left over. None is
        // in doubt.
        QCOMPARE(report.rowsLeft, staleRows);
        QCOMPARE(report.rowsInDoubt, 0);
        Database db;
        db.open(target);
        for (const QString &table : tables) {
            const QStringList kept = tableRows(db, table);
            QStringList lost;
            QStringList added;
            for (const QString &row : before[table])
                if (!kept.contains(row))
                    lost << row;
            for (const QString &row : kept)
                if (!before[table].contains(row))
                    added << row;
            QVERIFY2(lost.isEmpty() && added.isEmpty(),
                     qPrintable(QStringLiteral("%1: lost %2 (%3), added %4 (%5)\n%6")
                                    .arg(table)
                                    .arg(lost.size())
                                    .arg(lost.mid(0, 3).join(u' '))
                                    .arg(added.size())
                                    .arg(added.mid(0, 3).join(u' '))
                                    .arg(notes)));
        }
        QVERIFY(!db.tableExists(QStringLiteral("x")));
    }


    // What the file vouches for, against what it merely shows: three tables
    // of one shape (a, b and c, their rowids 1…, 100001… and 200001…),
    // damaged as a lost write, an older root, a page of one table written
    // over another's root, two roots swapped, an old leaf whose overflow
    // pages were freed. The repaired a holds the rows the file vouches for
    // (with an index: exactly the rows the sound file held); no row of b or c
    // is in a, nor one of a in b or c; a deleted row comes back only where
    // no index of its table can tell it from a live one; a row the file
    // shows but does not vouch for is counted in doubt, named, and the
    // result is not complete (so the user is asked).
    void repairTakesOnlyRowsTheFileVouchesFor_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("indexed");
        QTest::addColumn<int>("rows");       // of a
        QTest::addColumn<QString>("outcome"); // "exact" (a as the sound file held it, the rest in doubt);
                                              // "newer" (a's rows as the sound file holds them, or in doubt);
                                              // "limit" (the deleted rows back: nothing tells them);
                                              // "apart" (no row of another table; a named)
                                              // "doubt" (a's rows as the sound file holds them, the
                                              // rest in doubt; a named)
        const QString plain;
        const QString password = QStringLiteral("hasło");
        QTest::newRow("a leaf's lost write after 6 deletes, indexed") << plain << "lisc" << true << 1000 << "exact";
        QTest::newRow("encrypted, a leaf's lost write after 6 deletes, indexed")
            << password << "lisc" << true << 1000 << "exact";
        QTest::newRow("a leaf's lost write after 6 deletes, no index") << plain << "lisc" << false << 1000 << "limit";
        QTest::newRow("an older root alone, no index") << plain << "korzen" << false << 3000 << "exact";
        QTest::newRow("an older root alone, indexed") << plain << "korzen" << true << 3000 << "keys";
        QTest::newRow("encrypted, an older root alone, indexed") << password << "korzen" << true << 3000 << "keys";
        QTest::newRow("an older root with its older leaves, indexed") << plain << "korzen+liscie" << true << 3000
                                                                      << "exact";
        QTest::newRow("encrypted, an older root with its older leaves, indexed")
            << password << "korzen+liscie" << true << 3000 << "exact";
        QTest::newRow("an older root with its older leaves, rows renamed since, indexed")
            << plain << "korzen+liscie+zmiana" << true << 3000 << "newer";
        QTest::newRow("root <- a leaf of a table of its shape, indexed") << plain << "obcy" << true << 1500 << "apart";
        QTest::newRow("root <- a leaf of a table of its shape, no index") << plain << "obcy" << false << 1500
                                                                         << "apart";
        QTest::newRow("two roots of one shape swapped, indexed") << plain << "zamiana" << true << 1500 << "apart";
        QTest::newRow("an old leaf outside every tree, its overflow pages freed, no index")
            << plain << "nadmiar" << false << 300 << "exact";
        QTest::newRow("an old leaf outside every tree, its overflow pages freed, indexed")
            << plain << "nadmiar" << true << 300 << "exact";
        // The engine zeroes the pages it frees: an old leaf's rows read
        // their overflow pages as zeros where nothing lists those pages as
        // free any more (a lost write of the first page) ...
        QTest::newRow("an old leaf outside every tree, its overflow pages freed and unlisted, no index")
            << plain << "nadmiar+wolne" << false << 300 << "exact";
        QTest::newRow("an old leaf outside every tree, its overflow pages freed and unlisted, indexed")
            << plain << "nadmiar+wolne" << true << 300 << "exact";
        // ... or where the tree itself still shows them (a leaf's lost write).
        QTest::newRow("a leaf's lost write after deletes of long rows, no index")
            << plain << "lisc+nadmiar" << false << 300 << "exact";
        QTest::newRow("encrypted, a leaf's lost write after deletes of long rows, no index")
            << password << "lisc+nadmiar" << false << 300 << "exact";
        // An index leaf's lost write: the index lists rows under the values
        // they had before.
        QTest::newRow("an index leaf's lost write after 6 renames") << plain << "indeks" << true << 1000 << "doubt";
        QTest::newRow("encrypted, an index leaf's lost write after 6 renames")
            << password << "indeks" << true << 1000 << "doubt";
        // More sizes of the same shapes, for a table of trials
        // (PELIKOR_PROBY_NAPRAWY=1); each line a test like the rows above.
        if (!qEnvironmentVariableIsSet("PELIKOR_PROBY_NAPRAWY"))
            return;
        for (const int n : {300, 5000, 20000})
            for (const QString &pw : {plain, password})
                QTest::addRow("trial: %s, a leaf's lost write, %d rows, indexed", pw.isEmpty() ? "plain" : "encrypted", n)
                    << pw << "lisc" << true << n << "exact";
        for (const int n : {2000, 6000})
            for (const QString &pw : {plain, password})
                for (const bool ix : {false, true})
                    QTest::addRow("trial: %s, an older root, %d rows%s", pw.isEmpty() ? "plain" : "encrypted", n,
                                  ix ? ", indexed" : ", no index")
                        << pw << "korzen" << ix << n << "exact";
        for (const int n : {2000, 6000})
            for (const QString &pw : {plain, password})
                QTest::addRow("trial: %s, an older root and leaves, %d rows, indexed", pw.isEmpty() ? "plain" : "encrypted",
                              n)
                    << pw << "korzen+liscie" << true << n << "exact";
        for (const int n : {500, 5000})
            for (const bool ix : {false, true})
                QTest::addRow("trial: root <- a leaf of a table of its shape, %d rows%s", n, ix ? ", indexed" : ", no index")
                    << plain << "obcy" << ix << n << "apart";
        for (const int n : {500, 5000})
            QTest::addRow("trial: two roots of one shape swapped, %d rows, indexed", n) << plain << "zamiana" << true << n
                                                                                      << "apart";
    }

    void repairTakesOnlyRowsTheFileVouchesFor()
    {
        QFETCH(QString, password);
        QFETCH(QString, shape);
        QFETCH(bool, indexed);
        QFETCH(int, rows);
        QFETCH(QString, outcome);
        constexpr int pageSize = 4096;
        const QString path = m_dir.filePath(QStringLiteral("rekojmia%1.mdb").arg(++m_counter));
        const bool big = shape.startsWith(QLatin1StringView("nadmiar")) || shape == QLatin1StringView("lisc+nadmiar");
        OpenOptions o = withPassword(password);
        o.create = true;
        o.cipherPageSize = password.isEmpty() ? 0 : pageSize;
        auto text = [](const char *table, qint64 i) {
            return QStringLiteral("%1 %2 ").arg(QLatin1StringView(table)).arg(i) + QString(30, QChar(u'x'));
        };
        {
            Database db;
            db.open(path, o);
            if (password.isEmpty())
                db.execute(QStringLiteral("PRAGMA page_size = 4096"));
            for (const char *table : {"a", "b", "c"})
                db.execute(QStringLiteral("CREATE TABLE %1 (Id INTEGER PRIMARY KEY, Nazwa TEXT, Kwota INTEGER)")
                               .arg(QLatin1StringView(table)));
            if (indexed)
                db.executeScript(QStringLiteral("CREATE INDEX a_nazwa ON a (Nazwa); CREATE INDEX a_kwota ON a (Kwota);"
                                                "CREATE INDEX b_nazwa ON b (Nazwa); CREATE INDEX b_kwota ON b (Kwota);"));
            Transaction tx(db);
            for (const auto &[table, first, count] : {std::tuple{"a", 1, rows}, std::tuple{"b", 100001, 1500},
                                                      std::tuple{"c", 200001, 1500}})
                for (qint64 i = first; i < first + count; ++i)
                    db.execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(QLatin1StringView(table)),
                               {i, text(table, i), i * 100});
            // Rows whose text takes overflow pages, on a's last leaves.
            if (big)
                for (qint64 i = 1001; i <= 1010; ++i)
                    db.execute(QStringLiteral("INSERT INTO a VALUES (?, ?, ?)"),
                               {i, QStringLiteral("a %1 ").arg(i) + QString(6000, QChar(u'D')), i * 100});
            tx.commit();
        }
        auto pagesOf = [&](const char *name, const char *kind) {
            return fixture::pagesOf(path, password, QString::fromLatin1(name), kind);
        };
        auto rootOf = [&](const char *name) { return fixture::rootOf(path, password, QString::fromLatin1(name)); };
        auto page = [&](const QByteArray &bytes, qint64 n) { return bytes.mid((n - 1) * pageSize, pageSize); };
        auto setPage = [&](QByteArray &bytes, qint64 n, const QByteArray &content) {
            bytes.replace((n - 1) * pageSize, pageSize, content);
        };
        const QByteArray before = fileBytes(path);
        const std::vector<qint64> leavesBefore = pagesOf("a", "leaf");
        const std::vector<qint64> indexLeavesBefore = indexed ? pagesOf("a_nazwa", "leaf") : std::vector<qint64>{};
        const qint64 rootA = rootOf("a");
        const qint64 rootB = rootOf("b");
        // What changes the file after the damage-to-be: rows deleted.
        QList<qint64> deleted;
        if (shape == QLatin1StringView("lisc"))
            deleted = {rows / 2, rows / 2 + 1, rows / 2 + 2, rows / 2 + 3, rows / 2 + 4, rows / 2 + 5};
        else if (shape.startsWith(QLatin1StringView("korzen")) && !shape.endsWith(QLatin1StringView("zmiana")))
            for (qint64 i = 1001; i <= 1400; ++i)
                deleted << i;
        else if (shape == QLatin1StringView("lisc+nadmiar"))
            // Every other one: each leaf keeps a row and is written again.
            deleted = {1001, 1003, 1005, 1007, 1009};
        else if (big)
            for (qint64 i = 1001; i <= 1010; ++i)
                deleted << i;
        if (!deleted.isEmpty()) {
            Database db;
            db.open(path, withPassword(password));
            Transaction tx(db);
            for (const qint64 id : deleted)
                db.execute(QStringLiteral("DELETE FROM a WHERE Id = ?"), {id});
            tx.commit();
        }
        if (shape == QLatin1StringView("indeks")) {
            Database db;
            db.open(path, withPassword(password));
            db.execute(QStringLiteral("UPDATE a SET Nazwa = Nazwa || 'z' WHERE Id BETWEEN 500 AND 505"));
        }
        if (shape.endsWith(QLatin1StringView("zmiana"))) {
            // Longer names: the leaves split, and part of the renamed rows
            // move to new pages that the older tree does not reach.
            Database db;
            db.open(path, withPassword(password));
            db.execute(QStringLiteral("UPDATE a SET Nazwa = Nazwa || ? WHERE Id BETWEEN 1001 AND 1400"),
                       {QString(60, QChar(u'z'))});
        }
        // The sound file's rows: what the repair is to give back.
        auto rowsOf = [&](const QString &file, const QString &table) {
            Database db;
            db.open(file, withPassword(password));
            QStringList out;
            Statement all = db.prepare(QStringLiteral("SELECT Id, Nazwa, Kwota FROM %1").arg(table));
            while (all.step())
                out << QStringLiteral("%1|%2|%3").arg(all.integer(0)).arg(all.value(1).toString()).arg(all.integer(2));
            out.sort();
            return out;
        };
        const QStringList soundA = rowsOf(path, QStringLiteral("a"));
        const QStringList soundB = rowsOf(path, QStringLiteral("b"));
        const QStringList soundC = rowsOf(path, QStringLiteral("c"));

        QByteArray bytes = fileBytes(path);
        QList<qint64> shown;   // deleted rows the damaged file shows
        if (shape != QLatin1StringView("korzen") && !big)
            shown = deleted;
        if (shape == QLatin1StringView("indeks")) {
            // The write of a_nazwa's leaves that the renames changed never
            // reached the disk.
            int lost = 0;
            for (const qint64 leaf : indexLeavesBefore)
                if (page(bytes, leaf) != page(before, leaf)) {
                    setPage(bytes, leaf, page(before, leaf));
                    ++lost;
                }
            QVERIFY(lost >= 1 && lost <= 2);
        } else if (shape == QLatin1StringView("lisc+nadmiar")) {
            // The writes of a's leaves that the deletes changed never
            // reached the disk; the long rows' overflow pages are free and
            // zeroed.
            for (const qint64 leaf : leavesBefore)
                if (page(bytes, leaf) != page(before, leaf))
                    setPage(bytes, leaf, page(before, leaf));
            if (password.isEmpty())
                for (const qint64 leaf : fixture::stronyTabeli(bytes, rootA, pageSize).liscie)
                    for (const qint64 rowid : fixture::rowidyLiscia(bytes, leaf, pageSize))
                        shown << rowid;
            else
                shown = deleted;
            shown.erase(std::remove_if(shown.begin(), shown.end(), [&](qint64 r) { return !deleted.contains(r); }),
                        shown.end());
            QVERIFY(!shown.isEmpty());
        } else if (shape == QLatin1StringView("lisc")) {
            // The write of a's leaves that the deletes changed never reached the disk.
            int lost = 0;
            for (const qint64 leaf : leavesBefore)
                if (page(bytes, leaf) != page(before, leaf)) {
                    setPage(bytes, leaf, page(before, leaf));
                    ++lost;
                }
            QVERIFY(lost >= 1 && lost <= 2);
        } else if (shape == QLatin1StringView("korzen")) {
            QVERIFY(page(bytes, rootA) != page(before, rootA));
            setPage(bytes, rootA, page(before, rootA));
        } else if (shape.startsWith(QLatin1StringView("korzen+liscie"))) {
            setPage(bytes, rootA, page(before, rootA));
            for (const qint64 leaf : leavesBefore)
                setPage(bytes, leaf, page(before, leaf));
        } else if (shape == QLatin1StringView("obcy")) {
            const std::vector<qint64> leavesB = pagesOf("b", "leaf");
            setPage(bytes, rootA, page(bytes, leavesB[leavesB.size() / 2]));
        } else if (shape == QLatin1StringView("zamiana")) {
            const QByteArray a = page(bytes, rootA);
            setPage(bytes, rootA, page(bytes, rootB));
            setPage(bytes, rootB, a);
        } else if (big) {
            // The leaf that held the long rows, as it was, on a page past
            // the last that nothing uses: its overflow pages are free now.
            qint64 held = 0;
            for (const qint64 leaf : leavesBefore)
                if (page(before, leaf).contains(QByteArrayLiteral("a 1001 DDD")))
                    held = leaf;
            QVERIFY(held > 0);
            if (password.isEmpty())
                for (const qint64 rowid : fixture::rowidyLiscia(before, held, pageSize))
                    if (deleted.contains(rowid))
                        shown << rowid;
            const quint32 pages = fixture::detail::be(bytes, 28, 4) + 1;
            bytes.append(page(before, held));
            for (int i = 0; i < 4; ++i)
                bytes[28 + i] = char(pages >> (24 - 8 * i));
            // The first page's write that listed the freed pages was lost.
            if (shape.endsWith(QLatin1StringView("wolne")))
                bytes.replace(32, 8, QByteArray(8, '\0'));
        }
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        bool asked = false;
        QElapsedTimer clock;
        clock.start();
        RepairReport report;
        try {
            report = repairDatabase(path, password, target, [&](const RepairReport &) {
                asked = true;
                return true;
            });
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        const qint64 ms = clock.elapsed();
        const QString notes = report.notes.join(u'\n');
        QVERIFY2(integrityCheck(target, password).isEmpty(), qPrintable(notes));
        const QStringList keptA = rowsOf(target, QStringLiteral("a"));
        const QStringList keptB = rowsOf(target, QStringLiteral("b"));
        const QStringList keptC = rowsOf(target, QStringLiteral("c"));
        // Rows of one table in another, and deleted rows that came back.
        auto idOf = [](const QString &row) { return row.section(u'|', 0, 0).toLongLong(); };
        qint64 foreign = 0;
        for (const QString &row : keptA)
            foreign += idOf(row) >= 100001;
        for (const QString &row : keptB + keptC)
            foreign += idOf(row) < 100001;
        for (const QString &row : keptB)
            foreign += idOf(row) >= 200001;
        qint64 resurrected = 0;
        for (const QString &row : keptA)
            resurrected += deleted.contains(idOf(row));
        qint64 presentInA = 0;
        for (const QString &row : keptA)
            presentInA += soundA.contains(row);
        qInfo().noquote() << QStringLiteral("TABELA|%1|%2|%3/%4|%5|%6|%7|%8%9|%10|%11")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()), password.isEmpty() ? "plain" : "enc")
                                 .arg(presentInA)
                                 .arg(soundA.size())
                                 .arg(report.rowsInDoubt)
                                 .arg(foreign)
                                 .arg(resurrected)
                                 .arg(report.lostAtLeast ? "≥" : "")
                                 .arg(report.rowsLost)
                                 .arg(report.complete() ? "yes" : "no")
                                 .arg(double(ms) / 1000.0, 0, 'f', 2);
        QCOMPARE(foreign, 0);
        QVERIFY2(std::none_of(keptA.begin(), keptA.end(), [](const QString &row) { return row.contains(QChar(0)); }),
                 qPrintable(notes));
        if (outcome == QLatin1StringView("limit")) {
            // Nothing in the file tells the old leaf from a live one.
            QCOMPARE(resurrected, qint64(deleted.size()));
            QCOMPARE(report.rowsInDoubt, 0);
        } else if (outcome == QLatin1StringView("newer")) {
            // The older tree's version of a renamed row is one the indexes
            // contradict; the renamed rows on the pages it does not reach
            // come back as they are now, the others are in doubt.
            QCOMPARE(presentInA, qint64(keptA.size()));
            QCOMPARE(qint64(keptA.size()) + report.rowsInDoubt, qint64(soundA.size()));
            QVERIFY(report.rowsPutBack > 0);
            QCOMPARE(keptB, soundB);
            QCOMPARE(keptC, soundC);
        } else if (outcome == QLatin1StringView("doubt")) {
            QCOMPARE(presentInA, qint64(keptA.size()));
            QCOMPARE(qint64(keptA.size()) + report.rowsInDoubt, qint64(soundA.size()));
            QVERIFY(report.rowsInDoubt > 0);
            QCOMPARE(keptB, soundB);
            QCOMPARE(keptC, soundC);
            // Which index disagrees with which rows, and where their values are.
            QVERIFY2(notes.contains(QStringLiteral("indeks a_nazwa nie zgadza się z wierszami tabeli o numerach "
                                                   "500, 501, 502, 503, 504, 505")),
                     qPrintable(notes));
            QVERIFY2(notes.contains(QStringLiteral("zawiera je kopia bazy sprzed naprawy")), qPrintable(notes));
        } else if (outcome == QLatin1StringView("keys")) {
            // The root's keys exclude rows of the leaves it leads to (or of
            // the leaves a rebalance rewrote with them): which of the two
            // is older, the file does not tell. Those rows are in doubt,
            // none is lost, none taken from elsewhere.
            QCOMPARE(presentInA, qint64(keptA.size()));
            QCOMPARE(qint64(keptA.size()) + report.rowsInDoubt, qint64(soundA.size()));
            QVERIFY(report.rowsInDoubt > 0);
            QCOMPARE(report.rowsLost, 0);
            QVERIFY2(notes.contains(QStringLiteral("których wierszy nie obejmują klucze strony nadrzędnej")),
                     qPrintable(notes));
            QCOMPARE(keptB, soundB);
            QCOMPARE(keptC, soundC);
        } else if (outcome == QLatin1StringView("exact")) {
            QCOMPARE(keptA, soundA);
            QCOMPARE(keptB, soundB);
            QCOMPARE(keptC, soundC);
        } else {
            QVERIFY2(notes.contains(QStringLiteral("Tabela a:")) || notes.contains(QStringLiteral("W tabeli a ")),
                     qPrintable(notes));
            QCOMPARE(keptC, soundC);
            // Complete only with every row back in its own table.
            if (report.complete()) {
                QCOMPARE(keptA, soundA);
                QCOMPARE(keptB, soundB);
            }
        }
        // The rows the file showed and does not vouch for: counted, named,
        // not complete, asked about.
        if (resurrected == 0 && !shown.isEmpty()) {
            // Rows of a page that fits several tables and that none can
            // claim are left on it, counted.
            QCOMPARE(report.rowsInDoubt + report.rowsLeft, qint64(shown.size()));
            if (report.rowsLeft == 0)
                QVERIFY2(notes.contains(QStringLiteral("W tabeli a wierszy niepewnych: %1: plik pokazuje je")
                                            .arg(shown.size())),
                         qPrintable(notes));
            QVERIFY2(notes.contains(QStringLiteral("zawiera je kopia bazy sprzed naprawy")), qPrintable(notes));
        }
        if (report.rowsInDoubt > 0) {
            QVERIFY(!report.complete());
            QVERIFY(asked);
        }
        QVERIFY2(!notes.contains(QStringLiteral("odczytano w całości")), qPrintable(notes));
    }

    // An interior page of an indexed table damaged: the leaves below it
    // come loose, and their rows are read back (through the index, or from
    // the pages themselves). Those pages are the damaged tree's own, each
    // row written as it stands there: no trace of a lost write against a
    // table of the same shape beside, and nothing is lost.
    void aDamagedInteriorPagesLeavesAreItsOwn_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString();
        QTest::newRow("encrypted") << QStringLiteral("hasło");
    }

    void aDamagedInteriorPagesLeavesAreItsOwn()
    {
        QFETCH(QString, password);
        constexpr int pageSize = 1024;
        constexpr int rows = 1500;   // four to a leaf: the tree has interior pages below its root
        const QString path = m_dir.filePath(QStringLiteral("wewnetrzna%1.mdb").arg(++m_counter));
        auto tableRows = [](Database &db, const QString &table) {
            QStringList out;
            Statement all = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
            while (all.step())
                out << QStringLiteral("%1|%2|%3").arg(all.integer(0)).arg(all.value(1).toString(), all.value(2).toString());
            return out;
        };
        QStringList rowsT, rowsR;
        qint64 interior = 0;
        {
            Database db;
            OpenOptions o = withPassword(password);
            o.create = true;
            o.cipherPageSize = pageSize;
            db.open(path, o);
            if (password.isEmpty())
                db.execute(QStringLiteral("PRAGMA page_size = 1024"));
            db.executeScript(QStringLiteral("CREATE TABLE t (Id INTEGER PRIMARY KEY, Nazwa TEXT, Dane TEXT);"
                                            "CREATE INDEX t_nazwa ON t (Nazwa);"
                                            "CREATE TABLE r (Id INTEGER PRIMARY KEY, Numer TEXT, Bank TEXT);"
                                            "INSERT INTO r VALUES (1, '12 1020 0000 0000 0000 0000 0001', 'Bank');"));
            Transaction tx(db);
            for (int i = 1; i <= rows; ++i)
                db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"),
                           {i, QStringLiteral("Kontrahent %1").arg(i), QString(200, QChar(u'a' + i % 26))});
            tx.commit();
            rowsT = tableRows(db, QStringLiteral("t"));
            rowsR = tableRows(db, QStringLiteral("r"));
            interior = db.scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 't' AND pagetype = 'internal' "
                                                "AND path <> '/' ORDER BY path LIMIT 1 OFFSET 1"))
                           .toLongLong();
        }
        QVERIFY(interior > 1);
        QByteArray bytes = fileBytes(path);
        // Zeroed in a plain file; a changed byte fails an encrypted page's check.
        if (password.isEmpty())
            bytes.replace((interior - 1) * pageSize, pageSize, QByteArray(pageSize, '\0'));
        else
            bytes.replace((interior - 1) * pageSize + 200, 4, QByteArray(4, '\xA5'));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        const QString target = m_dir.filePath(QStringLiteral("wewnetrzna-naprawiona%1.mdb").arg(m_counter));
        RepairReport report;
        try {
            report = repairDatabase(path, password, target);
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        const QString notes = report.notes.join(u'\n');
        Database db;
        db.open(target, withPassword(password));
        QCOMPARE(tableRows(db, QStringLiteral("t")), rowsT);
        QCOMPARE(tableRows(db, QStringLiteral("r")), rowsR);
        QVERIFY2(report.rowsLost == 0 && !report.lostAtLeast && report.rowsInDoubt == 0, qPrintable(notes));
        QVERIFY2(report.olderTables.isEmpty() && !report.olderAny, qPrintable(notes));
        QVERIFY2(report.complete(), qPrintable(notes));
    }

    // A file cut by the pages that held the end of a row's overflow chain:
    // the row is lost and counted, and no byte of a page the file lacks
    // reaches any row (the engine read them as zeros from the padded copy).
    void repairLosesTheRowOfAMissingOverflowPage_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("indexed");
        QTest::newRow("plain, indexed") << QString() << true;
        QTest::newRow("encrypted, indexed") << QStringLiteral("hasło") << true;
        QTest::newRow("plain, no index") << QString() << false;
        QTest::newRow("encrypted, no index") << QStringLiteral("hasło") << false;
    }

    void repairLosesTheRowOfAMissingOverflowPage()
    {
        QFETCH(QString, password);
        QFETCH(bool, indexed);
        constexpr int pageSize = 4096;
        const QString path = m_dir.filePath(QStringLiteral("ucieta%1.mdb").arg(++m_counter));
        OpenOptions o = withPassword(password);
        o.create = true;
        o.cipherPageSize = password.isEmpty() ? 0 : pageSize;
        constexpr qint64 longRow = 6;
        const QString shortText(40, QChar(u'o'));
        {
            Database db;
            db.open(path, o);
            if (password.isEmpty())
                db.execute(QStringLiteral("PRAGMA page_size = 4096"));
            db.execute(QStringLiteral("CREATE TABLE t (Id INTEGER PRIMARY KEY, Nazwa TEXT, Opis TEXT)"));
            db.execute(QStringLiteral("CREATE TABLE u (Id INTEGER PRIMARY KEY, Nazwa TEXT, Opis TEXT)"));
            if (indexed)
                db.execute(QStringLiteral("CREATE INDEX u_nazwa ON u (Nazwa)"));
            Transaction tx(db);
            for (qint64 i = 1; i <= 300; ++i)
                db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"), {i, QStringLiteral("t %1").arg(i), shortText});
            for (qint64 i = 1; i < longRow; ++i)
                db.execute(QStringLiteral("INSERT INTO u VALUES (?, ?, ?)"), {i, QStringLiteral("u %1").arg(i), shortText});
            tx.commit();
            // Its text takes two overflow pages, the last ones of the file.
            db.execute(QStringLiteral("INSERT INTO u VALUES (?, ?, ?)"),
                       {longRow, QStringLiteral("u %1").arg(longRow), QString(9000, QChar(u'D'))});
        }
        qint64 lastOverflow = 0, pages = 0;
        {
            Database db;
            db.open(path, withPassword(password));
            lastOverflow = db.scalar(QStringLiteral("SELECT max(pageno) FROM dbstat WHERE name = 'u' AND "
                                                    "pagetype = 'overflow'"))
                               .toLongLong();
            pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
        }
        QCOMPARE(lastOverflow, pages);
        QByteArray bytes = fileBytes(path);
        bytes.truncate((pages - 1) * pageSize);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        const QString target = m_dir.filePath(QStringLiteral("ucieta-naprawiona%1.mdb").arg(m_counter));
        bool asked = false;
        QElapsedTimer clock;
        clock.start();
        const RepairReport report = repairDatabase(path, password, target, [&](const RepairReport &) {
            asked = true;
            return true;
        });
        const QString notes = report.notes.join(u'\n');
        Database db;
        db.open(target, withPassword(password));
        const qint64 kept = db.scalar(QStringLiteral("SELECT count(*) FROM u")).toLongLong();
        qInfo().noquote() << QStringLiteral("TABELA|cut within a row's overflow chain%1|%2|%3/%4|%5|0|0|%6%7|%8|%9")
                                 .arg(indexed ? ", indexed" : ", no index", password.isEmpty() ? "plain" : "enc")
                                 .arg(kept)
                                 .arg(longRow)
                                 .arg(report.rowsInDoubt)
                                 .arg(report.lostAtLeast ? "≥" : "")
                                 .arg(report.rowsLost)
                                 .arg(report.complete() ? "yes" : "no")
                                 .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 2);
        // No row holds a byte of the missing page; every other row is whole.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM u WHERE instr(Opis, char(0)) > 0 OR Id = ?"), {longRow})
                     .toLongLong(),
                 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM u WHERE Opis = ?"), {shortText}).toLongLong(),
                 longRow - 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t WHERE Opis = ?"), {shortText}).toLongLong(), 300);
        QVERIFY(!report.complete());
        QVERIFY(asked);
        QCOMPARE(report.rowsLost, 1);
        // Exactly where an index lists the rows; at least one without.
        QCOMPARE(report.lostAtLeast, !indexed);
        QVERIFY2(notes.contains(QStringLiteral("Tabela u: przepisano wierszy: 5; nie udało się odczytać wierszy: %1")
                                    .arg(indexed ? QStringLiteral("1 ") : QStringLiteral("co najmniej 1"))),
                 qPrintable(notes));
    }
};

QTEST_GUILESS_MAIN(Tstrepairpages)
#include "tst_repairpages.moc"
