// What the repair writes against what a damaged file vouches for, on
// small files damaged as a lost write, a page written in another's place or
// a root swapped: a deleted row comes back only where an index entry that
// identifies that one row speaks for it, no table keeps another table's
// rows, two tables that show the same leaf are both named, and what the
// file does not vouch for is counted, named and asked about. Encrypted
// twins are damaged on their decrypted pages and encrypted again validly
// (fixtures/szyfrstron.h), so the engine reads the damage itself.
// Each row prints one line "TABELA|…" (shape, file, kept/present, in doubt,
// foreign, resurrected, lost, complete, seconds) for the table of trials.

#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/repair/indexes.h"
#include "fixtures/stronybazy.h"
#include "fixtures/testenv.h"
#include "fixtures/szyfrstron.h"
#include "fixtures/plikbazy.h"

#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

using namespace platform::db;

namespace {

using fixture::fileBytes;
using fixture::pagesOf;
using fixture::rootOf;
using fixture::withPassword;

constexpr int kPage = 4096;

// A database file as its plain page image: read, damaged and written back
// (encrypted again, every page with a valid HMAC, where it has a password).
class Image {
public:
    Image(QString path, QString password) : m_path(std::move(path)), m_password(std::move(password)) { read(); }

    void read()
    {
        const QByteArray file = fileBytes(m_path);
        if (m_password.isEmpty()) {
            bytes = file;
            return;
        }
        m_cipher.emplace(m_password.toUtf8(), file.left(fixture::SzyfrStron::kSol), kPage);
        bytes = m_cipher->odszyfruj(file).value_or(QByteArray());
    }
    void write() const
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray file = m_cipher ? m_cipher->zaszyfruj(bytes) : bytes;
        QCOMPARE(f.write(file), file.size());
    }
    QByteArray page(qint64 n) const { return bytes.mid((n - 1) * kPage, kPage); }
    void setPage(qint64 n, const QByteArray &content) { bytes.replace((n - 1) * kPage, kPage, content); }
    void zero(qint64 n) { setPage(n, QByteArray(kPage, '\0')); }
    // A page past the last, which nothing uses; the header counts it.
    void append(const QByteArray &content)
    {
        const quint32 count = fixture::detail::be(bytes, 28, 4) + 1;
        bytes.append(content);
        for (int i = 0; i < 4; ++i)
            bytes[28 + i] = char(count >> (24 - 8 * i));
    }

    QByteArray bytes;

private:
    QString m_path;
    QString m_password;
    std::optional<fixture::SzyfrStron> m_cipher;
};

// Every row of a table as one text each (its values, not its rowid), sorted.
QStringList rowsOf(const QString &path, const QString &password, const QString &table)
{
    Database db;
    db.open(path, withPassword(password));
    QStringList out;
    Statement all = db.prepare(QStringLiteral("SELECT * FROM %1").arg(table));
    while (all.step()) {
        QStringList values;
        for (int c = 0; c < all.columnCount(); ++c)
            values << QStringLiteral("%1:%2").arg(int(all.type(c))).arg(all.value(c).toString());
        out << values.join(u'|');
    }
    out.sort();
    return out;
}

struct Repaired {
    RepairReport report;
    bool asked = false;
    double seconds = 0;
    QString notes;
};

Repaired repaired(const QString &path, const QString &password, const QString &target)
{
    Repaired r;
    QElapsedTimer clock;
    clock.start();
    try {
        r.report = repairDatabase(path, password, target, [&](const RepairReport &) {
            r.asked = true;
            return true;
        });
    } catch (const DbError &e) {
        r.notes = e.message();
        return r;
    }
    r.seconds = double(clock.elapsed()) / 1000.0;
    r.notes = r.report.notes.join(u'\n');
    return r;
}

// The line of the table of trials.
void tableLine(const QString &password, qint64 present, qint64 sound, const Repaired &r, qint64 foreign,
               qint64 resurrected)
{
    qInfo().noquote() << QStringLiteral("TABELA|%1|%2|%3/%4|%5|%6|%7|%8%9|%10|%11")
                             .arg(QString::fromLatin1(QTest::currentDataTag()), password.isEmpty() ? "plain" : "enc")
                             .arg(present)
                             .arg(sound)
                             .arg(r.report.rowsInDoubt)
                             .arg(foreign)
                             .arg(resurrected)
                             .arg(r.report.lostAtLeast ? "≥" : "")
                             .arg(r.report.rowsLost)
                             .arg(r.report.complete() ? "yes" : "no")
                             .arg(r.seconds, 0, 'f', 2);
}

qint64 common(const QStringList &kept, const QStringList &sound)
{
    return std::count_if(kept.begin(), kept.end(), [&](const QString &row) { return sound.contains(row); });
}

// The leaves of `table` whose bytes `before` and `now` differ: the write
// of them that the deletes made never reached the disk.
int loseWrites(Image &now, const Image &before, const std::vector<qint64> &leaves)
{
    int lost = 0;
    for (const qint64 leaf : leaves)
        if (now.page(leaf) != before.page(leaf)) {
            now.setPage(leaf, before.page(leaf));
            ++lost;
        }
    return lost;
}

} // namespace

class TstRepairEvidence : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_counter = 0;

    QString newPath(const char *name) { return m_dir.filePath(QStringLiteral("%1%2.mdb").arg(QLatin1StringView(name)).arg(++m_counter)); }

    static void create(Database &db, const QString &path, const QString &password)
    {
        OpenOptions o = withPassword(password);
        o.create = true;
        o.cipherPageSize = password.isEmpty() ? 0 : kPage;
        db.open(path, o);
        if (password.isEmpty())
            db.execute(QStringLiteral("PRAGMA page_size = 4096"));
    }

    static void plainAndEncrypted()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString();
        QTest::newRow("encrypted") << QStringLiteral("hasło");
    }

    // A new file holding the tables of `script`, and `rows` rows that
    // `insert` puts in, one call for each of 1…rows.
    static void fill(const QString &path, const QString &password, const QString &script, int rows,
                     const std::function<void(Database &, int)> &insert)
    {
        Database db;
        create(db, path, password);
        db.executeScript(script);
        Transaction tx(db);
        for (int i = 1; i <= rows; ++i)
            insert(db, i);
        tx.commit();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Documents of a table with a hidden rowid, indexed on their number and
    // on their month (12 values), whose deleted rows a table leaf's lost
    // write shows again. The month index holds entries of the same month
    // that no row shows (rows of a zeroed leaf, lost): none of them is a
    // deleted document's. A deleted document whose number a live one of
    // another register has is not named by that one's entry either. A row
    // whose rowid alone the damage changed is named by its entries, every
    // one of them, and comes back.
    void deletedRowsStayInDoubt_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shape");
        for (const QString &password : {QString(), QStringLiteral("hasło")}) {
            const char *file = password.isEmpty() ? "plain" : "encrypted";
            QTest::addRow("%s, 40 deleted, a month index beside the number's, a leaf zeroed", file)
                << password << QStringLiteral("miesiac");
            QTest::addRow("%s, 40 deleted, each number a live document's in another register", file)
                << password << QStringLiteral("rejestry");
            QTest::addRow("%s, a row's rowid changed by the damage", file) << password << QStringLiteral("rowid");
        }
    }

    void deletedRowsStayInDoubt()
    {
        QFETCH(QString, password);
        QFETCH(QString, shape);
        const QString path = newPath("dokumenty");
        const bool registers = shape == QLatin1StringView("rejestry");
        const bool rowidChanged = shape == QLatin1StringView("rowid");
        {
            Database db;
            create(db, path, password);
            db.executeScript(QStringLiteral("CREATE TABLE dok (Rejestr INTEGER, Numer INTEGER, Rok INTEGER, "
                                            "Miesiac INTEGER, Opis TEXT);"
                                            "CREATE INDEX dok_numer ON dok (Numer);"
                                            "CREATE INDEX dok_miesiac ON dok (Rok, Miesiac);"));
            Transaction tx(db);
            const int perRegister = registers ? 1500 : 3000;
            for (int r = 1; r <= (registers ? 2 : 1); ++r)
                for (int i = 1; i <= perRegister; ++i)
                    db.execute(QStringLiteral("INSERT INTO dok (rowid, Rejestr, Numer, Rok, Miesiac, Opis) "
                                              "VALUES (?, ?, ?, 2026, ?, ?)"),
                               {((r - 1) * perRegister + i) * (rowidChanged ? 10 : 1), r, i,
                                (i - 1) / (perRegister / 12) + 1,
                                QStringLiteral("Dokument %1/%2 ").arg(r).arg(i) + QString(30, QChar(u'x'))});
            tx.commit();
        }
        const std::vector<qint64> leaves = pagesOf(path, password, QStringLiteral("dok"), "leaf");
        const Image before(path, password);
        QList<int> deleted;   // numbers in register 1
        if (!rowidChanged) {
            for (int n = 1001; n <= 1040; ++n)
                deleted << (registers ? n - 500 : n);
            Database db;
            db.open(path, withPassword(password));
            Transaction tx(db);
            for (const int n : deleted)
                db.execute(QStringLiteral("DELETE FROM dok WHERE Rejestr = 1 AND Numer = ?"), {n});
            tx.commit();
        }
        const QStringList sound = rowsOf(path, password, QStringLiteral("dok"));
        Image damaged(path, password);
        qint64 zeroedRows = 0;
        if (rowidChanged) {
            // Rowid 5000 becomes 5005 (both two-byte varints) in its leaf.
            bool changed = false;
            for (const qint64 leaf : leaves)
                for (const fixture::StronaDrzewa &p : fixture::stronyDrzewa(damaged.bytes, leaf, kPage))
                    for (const qsizetype cell : p.komorki) {
                        qsizetype at = cell;
                        while (quint8(damaged.bytes.at(at)) & 0x80)
                            ++at;
                        ++at;   // past the payload's size
                        if (damaged.bytes.mid(at, 2) == QByteArray::fromHex("a708")) {
                            damaged.bytes.replace(at, 2, QByteArray::fromHex("a70d"));
                            changed = true;
                        }
                    }
            QVERIFY(changed);
        } else {
            const int lost = loseWrites(damaged, before, leaves);
            QVERIFY(lost >= 1 && lost <= 3);
            if (!registers) {
                // A leaf of rows of the same month, which the deletes did not change.
                for (const qint64 leaf : leaves) {
                    const std::vector<qint64> rowids = fixture::rowidyLiscia(damaged.bytes, leaf, kPage);
                    if (damaged.page(leaf) == before.page(leaf) && !rowids.empty() && rowids.front() > 1100
                        && rowids.back() <= 1250) {
                        zeroedRows = qint64(rowids.size());
                        damaged.zero(leaf);
                        break;
                    }
                }
                QVERIFY(zeroedRows > 0);
            }
        }
        damaged.write();

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const QStringList kept = rowsOf(target, password, QStringLiteral("dok"));
        qint64 resurrected = 0;
        for (const QString &row : kept)
            for (const int n : deleted)
                resurrected += row.contains(QStringLiteral("Dokument 1/%1 ").arg(n));
        const qint64 foreign = qint64(kept.size()) - common(kept, sound);
        tableLine(password, common(kept, sound), sound.size(), r, foreign, resurrected);
        QCOMPARE(foreign, 0);
        if (rowidChanged) {
            // Each index lists the row, with its values, under its old rowid.
            QCOMPARE(kept, sound);
            QCOMPARE(r.report.rowsInDoubt, 0);
            return;
        }
        QCOMPARE(resurrected, 0);
        QCOMPARE(r.report.rowsInDoubt, qint64(deleted.size()));
        QCOMPARE(qint64(kept.size()), qint64(sound.size()) - zeroedRows);
        QCOMPARE(r.report.rowsLost, zeroedRows);
        QVERIFY(!r.report.lostAtLeast);
        QVERIFY(!r.report.complete());
        QVERIFY(r.asked);
        QVERIFY2(r.notes.contains(QStringLiteral("W tabeli dok wierszy niepewnych: %1: plik pokazuje je w drzewie "
                                                 "tabeli, ale nie wymienia ich żaden cały indeks tabeli")
                                      .arg(deleted.size())),
                 qPrintable(r.notes));
    }

    // Tables of one shape, a with two whole indexes, b with none, each
    // damaged so that one could take the other's rows: their roots swapped
    // (b's rowids apart from a's, or the same rowids), and an old leaf of a
    // whose rows were all deleted since, on a page past the last that
    // nothing uses. No row goes into the other table; a's rows come back
    // from the pages its index names; each table whose rows the repair
    // could not tell is named, and the result is not complete.
    void noTableTakesAnIndexedTablesPage_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("firstB");
        for (const QString &password : {QString(), QStringLiteral("hasło")}) {
            const char *file = password.isEmpty() ? "plain" : "encrypted";
            QTest::addRow("%s, roots of an indexed and an unindexed table swapped, rowids apart", file)
                << password << QStringLiteral("zamiana") << 100001;
            QTest::addRow("%s, roots of an indexed and an unindexed table swapped, the same rowids", file)
                << password << QStringLiteral("zamiana") << 1;
            QTest::addRow("%s, an old leaf of the indexed table, its rows deleted since", file)
                << password << QStringLiteral("stary") << 1001;
        }
    }

    void noTableTakesAnIndexedTablesPage()
    {
        QFETCH(QString, password);
        QFETCH(QString, shape);
        QFETCH(int, firstB);
        const QString path = newPath("ksztalt");
        const bool swap = shape == QLatin1StringView("zamiana");
        const int rowsA = swap ? 3000 : 1000;
        {
            Database db;
            create(db, path, password);
            db.executeScript(QStringLiteral("CREATE TABLE a (Id INTEGER PRIMARY KEY, Nazwa TEXT, Kwota INTEGER);"
                                            "CREATE TABLE b (Id INTEGER PRIMARY KEY, Nazwa TEXT, Kwota INTEGER);"
                                            "CREATE INDEX a_nazwa ON a (Nazwa); CREATE INDEX a_kwota ON a (Kwota);"));
            Transaction tx(db);
            for (int i = 1; i <= rowsA; ++i)
                db.execute(QStringLiteral("INSERT INTO a VALUES (?, ?, ?)"),
                           {i, QStringLiteral("a %1 ").arg(i) + QString(30, QChar(u'x')), i * 100});
            for (int i = firstB; i < firstB + 2500; ++i)
                db.execute(QStringLiteral("INSERT INTO b VALUES (?, ?, ?)"),
                           {i, QStringLiteral("b %1 ").arg(i) + QString(30, QChar(u'x')), i * 7});
            tx.commit();
        }
        Image damaged(path, password);
        QList<qint64> deleted;
        if (swap) {
            const qint64 a = rootOf(path, password, QStringLiteral("a"));
            const qint64 b = rootOf(path, password, QStringLiteral("b"));
            const QByteArray pageA = damaged.page(a);
            damaged.setPage(a, damaged.page(b));
            damaged.setPage(b, pageA);
        } else {
            // A leaf of a in the middle, every row of which is deleted later.
            const std::vector<qint64> leaves = pagesOf(path, password, QStringLiteral("a"), "leaf");
            const qint64 leaf = leaves[leaves.size() / 2];
            const Image before(path, password);
            for (const qint64 rowid : fixture::rowidyLiscia(before.bytes, leaf, kPage))
                deleted << rowid;
            QVERIFY(!deleted.isEmpty());
            Database db;
            db.open(path, withPassword(password));
            Transaction tx(db);
            for (const qint64 id : deleted)
                db.execute(QStringLiteral("DELETE FROM a WHERE Id = ?"), {id});
            tx.commit();
            db.close();
            damaged.read();
            damaged.append(before.page(leaf));
        }
        const QStringList soundA = rowsOf(path, password, QStringLiteral("a"));
        const QStringList soundB = rowsOf(path, password, QStringLiteral("b"));
        damaged.write();

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const QStringList keptA = rowsOf(target, password, QStringLiteral("a"));
        const QStringList keptB = rowsOf(target, password, QStringLiteral("b"));
        qint64 foreign = 0;
        for (const QString &row : keptA)
            foreign += row.contains(QStringLiteral("|3:b "));
        for (const QString &row : keptB)
            foreign += row.contains(QStringLiteral("|3:a "));
        qint64 resurrected = 0;
        for (const QString &row : keptA + keptB)
            for (const qint64 id : deleted)
                resurrected += row.startsWith(QStringLiteral("1:%1|").arg(id));
        tableLine(password, common(keptA, soundA) + common(keptB, soundB), soundA.size() + soundB.size(), r, foreign,
                  resurrected);
        QCOMPARE(foreign, 0);
        QCOMPARE(resurrected, 0);
        QCOMPARE(keptA, soundA);
        QVERIFY2(std::all_of(keptB.begin(), keptB.end(), [&](const QString &row) { return soundB.contains(row); }),
                 qPrintable(r.notes));
        if (swap) {
            // b's tree leads to a's pages: b is named, and its own rows
            // (in a's tree, which a's indexes contradict) are not written.
            QVERIFY2(r.notes.contains(QStringLiteral("Tabela b: w drzewie tabeli są strony tabeli a (wierszy: 3000;")),
                     qPrintable(r.notes));
            QVERIFY(!r.report.complete());
            QVERIFY(r.asked);
        } else {
            // The old leaf's rows fit a and b alike, and a's indexes name
            // none of them: left on the page, counted.
            QCOMPARE(keptB, soundB);
            QCOMPARE(r.report.rowsLeft + r.report.rowsInDoubt, qint64(deleted.size()));
            QVERIFY(!r.report.complete());
        }
    }

    // A table whose indexed REAL column holds whole numbers (stored as
    // integers in the table's pages, read as reals from the index), whose
    // root was zeroed: every row comes back from the leaves no tree reaches,
    // which the index names with their values.
    void wholeNumbersOfARealColumnNameLoseRows_data()
    {
        plainAndEncrypted();
    }

    void wholeNumbersOfARealColumnNameLoseRows()
    {
        QFETCH(QString, password);
        const QString path = newPath("rzeczywiste");
        fill(path, password,
             QStringLiteral("CREATE TABLE r (Id INTEGER PRIMARY KEY, Nazwa TEXT, Kurs REAL);"
                            "CREATE INDEX r_kurs ON r (Kurs);"),
             1000, [](Database &db, int i) {
                 db.execute(QStringLiteral("INSERT INTO r VALUES (?, ?, ?)"),
                            {i, QStringLiteral("kurs %1 ").arg(i) + QString(30, QChar(u'x')),
                             i % 10 == 0 ? i + 0.25 : double(i * 100)});
             });
        const QStringList sound = rowsOf(path, password, QStringLiteral("r"));
        Image damaged(path, password);
        damaged.zero(rootOf(path, password, QStringLiteral("r")));
        damaged.write();

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const QStringList kept = rowsOf(target, password, QStringLiteral("r"));
        tableLine(password, common(kept, sound), sound.size(), r, qint64(kept.size()) - common(kept, sound), 0);
        QVERIFY2(kept == sound, qPrintable(r.notes));
        QCOMPARE(r.report.rowsInDoubt, 0);
        QCOMPARE(r.report.rowsPutBack, qint64(sound.size()));
    }

    // An index whose scan stops part way (a zeroed leaf of it) is read as
    // far as it goes and is no whole index: it lists the rows before the
    // damage alone, and neither counts nor doubts a row. Its table's rows
    // all come back, none in doubt, and the index is built anew.
    void anIndexReadPartWayIsNoWholeIndex_data()
    {
        plainAndEncrypted();
    }

    void anIndexReadPartWayIsNoWholeIndex()
    {
        QFETCH(QString, password);
        const QString path = newPath("czesciowy");
        fill(path, password,
             QStringLiteral("CREATE TABLE k (Id INTEGER PRIMARY KEY, Numer TEXT, Opis TEXT);"
                            "CREATE INDEX k_numer ON k (Numer);"),
             2000, [](Database &db, int i) {
                 db.execute(QStringLiteral("INSERT INTO k VALUES (?, ?, ?)"),
                            {i, QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')),
                             QStringLiteral("dokument %1 ").arg(i) + QString(30, QChar(u'x'))});
             });
        const QStringList sound = rowsOf(path, password, QStringLiteral("k"));
        const std::vector<qint64> leaves = pagesOf(path, password, QStringLiteral("k_numer"), "leaf");
        QVERIFY(leaves.size() >= 3);
        Image damaged(path, password);
        damaged.zero(leaves[leaves.size() / 2]);
        damaged.write();
        {
            Database db;
            OpenOptions o = withPassword(password);
            o.readOnly = true;
            db.open(path, o);
            db.execute(QStringLiteral("BEGIN"));
            const std::vector<repair::IndexRows> indexes = repair::readIndexes(db, QStringLiteral("k"));
            QCOMPARE(indexes.size(), std::size_t(1));
            QVERIFY(indexes.front().scanned);
            QVERIFY(!indexes.front().whole);
            QVERIFY(!indexes.front().rowids.empty() && indexes.front().rowids.size() < std::size_t(sound.size()));
            db.execute(QStringLiteral("ROLLBACK"));
        }

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const QStringList kept = rowsOf(target, password, QStringLiteral("k"));
        const qint64 present = common(kept, sound);
        tableLine(password, present, sound.size(), r, qint64(kept.size()) - present, 0);
        QCOMPARE(kept, sound);
        QCOMPARE(r.report.rowsInDoubt, 0);
        QVERIFY2(r.report.complete(), qPrintable(r.notes));
    }

    // Two one-page dictionaries of one shape, the first's page overwritten
    // by the second's (the integrity check finds nothing): both tables
    // show the same leaf, and nothing tells whose it is. Neither keeps its
    // rows; both are named, the rows counted in doubt in each, and the
    // result is not complete.
    void tablesShowingTheSameLeafAreNamed_data()
    {
        plainAndEncrypted();
    }

    void tablesShowingTheSameLeafAreNamed()
    {
        QFETCH(QString, password);
        const QString path = newPath("slowniki");
        {
            Database db;
            create(db, path, password);
            db.executeScript(
                QStringLiteral("CREATE TABLE opk (Id INTEGER PRIMARY KEY AUTOINCREMENT, nazwa TEXT, rodzaj TEXT, wks TEXT);"
                               "CREATE TABLE opb (Id INTEGER PRIMARY KEY AUTOINCREMENT, nazwa TEXT, rodzaj TEXT, wks TEXT);"
                               "CREATE TABLE inne (Id INTEGER PRIMARY KEY, nazwa TEXT);"));
            for (int i = 1; i <= 7; ++i) {
                db.execute(QStringLiteral("INSERT INTO opk (nazwa, rodzaj) VALUES (?, ?)"),
                           {QStringLiteral("Kasa %1").arg(i), i % 2 ? QStringLiteral("KP") : QStringLiteral("KW")});
                db.execute(QStringLiteral("INSERT INTO opb (nazwa, rodzaj) VALUES (?, ?)"),
                           {QStringLiteral("Bank %1").arg(i), i % 2 ? QStringLiteral("P") : QStringLiteral("R")});
                db.execute(QStringLiteral("INSERT INTO inne VALUES (?, ?)"), {i, QStringLiteral("inne %1").arg(i)});
            }
        }
        const QStringList soundK = rowsOf(path, password, QStringLiteral("opk"));
        const QStringList soundB = rowsOf(path, password, QStringLiteral("opb"));
        const QStringList soundInne = rowsOf(path, password, QStringLiteral("inne"));
        Image damaged(path, password);
        damaged.setPage(rootOf(path, password, QStringLiteral("opk")),
                        damaged.page(rootOf(path, password, QStringLiteral("opb"))));
        damaged.write();
        QVERIFY(integrityCheck(path, password).isEmpty());

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const QStringList keptK = rowsOf(target, password, QStringLiteral("opk"));
        const QStringList keptB = rowsOf(target, password, QStringLiteral("opb"));
        tableLine(password, common(keptK, soundK) + common(keptB, soundB), soundK.size() + soundB.size(), r,
                  common(keptK, soundB) + common(keptB, soundK), 0);
        QVERIFY(keptK.isEmpty());
        QVERIFY(keptB.isEmpty());
        QCOMPARE(rowsOf(target, password, QStringLiteral("inne")), soundInne);
        QCOMPARE(r.report.rowsInDoubt, 14);
        QCOMPARE(r.report.sameLeaves, QStringList{QStringLiteral("opb i opk")});
        QVERIFY(!r.report.complete());
        QVERIFY(r.asked);
        QVERIFY2(r.notes.contains(QStringLiteral("W tabeli opk wierszy niepewnych: 7: tabele opk i opb pokazują tę samą "
                                                 "stronę pliku")),
                 qPrintable(r.notes));
        QVERIFY2(r.notes.contains(QStringLiteral("W tabeli opb wierszy niepewnych: 7: tabele opb i opk pokazują tę samą "
                                                 "stronę pliku")),
                 qPrintable(r.notes));
    }

    // Trials on the program's own schema (a company made by the wizard),
    // for the table of trials (PELIKOR_PROBY_NAPRAWY=1): cash documents
    // (kadok) or statements (badok) of one register pair, some deleted,
    // then damaged as a leaf's lost write, the lost writes of every leaf
    // the deletes changed, an older root with its older leaves, or a lost
    // leaf beside a zeroed one. No row of another table, none deleted back.
    void programSchemaTrials_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("shape");
        if (!qEnvironmentVariableIsSet("PELIKOR_PROBY_NAPRAWY"))
            QSKIP("trials only with PELIKOR_PROBY_NAPRAWY=1");
        for (const QString &password : {QString(), QStringLiteral("hasło")})
            for (const char *table : {"kadok", "badok"})
                for (const auto &[rows, deleted] : {std::pair{3000, 40}, std::pair{9000, 400}})
                    for (const char *shape : {"lisc", "liscie", "korzen+liscie", "lisc+zero"})
                        QTest::addRow("%s, %s, %d rows, %d deleted, %s", password.isEmpty() ? "plain" : "encrypted",
                                      table, rows, deleted, shape)
                            << password << QString::fromLatin1(table) << rows << deleted << QString::fromLatin1(shape);
    }

    void programSchemaTrials()
    {
        QFETCH(QString, password);
        QFETCH(QString, table);
        QFETCH(int, rows);
        QFETCH(int, deleted);
        QFETCH(QString, shape);
        TestEnv::Options options;
        options.password = password;
        TestEnv env(options);
        QVERIFY2(env.isValid(), qPrintable(env.error()));
        const bool cash = table == QLatin1StringView("kadok");
        {
            Transaction tx(env.db());
            for (int i = 1; i <= rows; ++i) {
                const QDate data = QDate(2025, 1, 1).addDays(i * 365 / rows);
                if (cash)
                    env.db().execute(QStringLiteral("INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, "
                                                    "Dotyczy, SaldoPocz, Ma, SaldoKonc, Indoso, Datazap, wskzam) VALUES "
                                                    "(?, ?, ?, ?, ?, 'KP', 1, ?, 0, ?, ?, 'AD', '2025-01-01 12:00:00', 0)"),
                                     {1 + i % 2, QString::number(i), data.toString(Qt::ISODate), data.month(), data.year(),
                                      QStringLiteral("Wpłata %1").arg(i), qint64(i) * 10000, qint64(i) * 10000});
                else
                    env.db().execute(QStringLiteral("INSERT INTO badok (Indrba, Numer, Data, SaldoPocz, SaldoKonc, miesiac, "
                                                    "rok, Indoso, Datazap, wskzam) VALUES (?, ?, ?, 0, ?, ?, ?, 'AD', "
                                                    "'2025-01-01 12:00:00', 0)"),
                                     {1 + i % 2, QString::number(i), data.toString(Qt::ISODate), qint64(i) * 10000,
                                      data.month(), data.year()});
            }
            tx.commit();
        }
        env.close();
        const QString path = env.databasePath();
        auto documents = [&](const QString &file) {
            Database db;
            db.open(file, withPassword(password));
            QStringList out;
            Statement all = db.prepare(QStringLiteral("SELECT %1, Numer, rok, miesiac, SaldoKonc FROM %2")
                                           .arg(cash ? QStringLiteral("Indrka") : QStringLiteral("Indrba"), table));
            while (all.step())
                out << QStringLiteral("%1/%2 %3-%4 %5").arg(all.integer(0)).arg(all.value(1).toString())
                           .arg(all.integer(2)).arg(all.integer(3)).arg(all.integer(4));
            out.sort();
            return out;
        };
        const std::vector<qint64> leaves = pagesOf(path, password, table, "leaf");
        const qint64 root = rootOf(path, password, table);
        const QByteArray before = fileBytes(path);
        const int first = rows / 3;
        QStringList gone;
        {
            Database db;
            db.open(path, withPassword(password));
            Transaction tx(db);
            for (int i = first; i < first + deleted; ++i) {
                db.execute(QStringLiteral("DELETE FROM %1 WHERE Numer = ?").arg(table), {QString::number(i)});
                gone << QStringLiteral("/%1 ").arg(i);
            }
            tx.commit();
        }
        const QStringList sound = documents(path);
        const QByteArray after = fileBytes(path);
        auto page = [&](const QByteArray &bytes, qint64 n) { return bytes.mid((n - 1) * kPage, kPage); };
        QByteArray bytes = after;
        auto put = [&](qint64 n, const QByteArray &content) { bytes.replace((n - 1) * kPage, kPage, content); };
        auto write = [&] {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        };
        if (shape == QLatin1StringView("liscie") || shape == QLatin1StringView("korzen+liscie")) {
            for (const qint64 leaf : leaves)
                put(leaf, page(before, leaf));
            if (shape == QLatin1StringView("korzen+liscie"))
                put(root, page(before, root));
        } else {
            // The first changed leaf whose older version shows deleted rows.
            bool found = false;
            for (const qint64 leaf : leaves) {
                if (page(after, leaf) == page(before, leaf))
                    continue;
                bytes = after;
                put(leaf, page(before, leaf));
                write();
                Database db;
                db.open(path, withPassword(password));
                if (db.scalar(QStringLiteral("SELECT count(*) FROM %1 NOT INDEXED WHERE Numer IN (%2)")
                                  .arg(table, QStringList(gone).replaceInStrings(QStringLiteral("/"), QStringLiteral("'"))
                                                  .replaceInStrings(QStringLiteral(" "), QStringLiteral("'"))
                                                  .join(u',')))
                        .toLongLong()
                    > 0) {
                    found = true;
                    break;
                }
            }
            QVERIFY(found);
            if (shape == QLatin1StringView("lisc+zero"))
                for (auto it = leaves.rbegin(); it != leaves.rend(); ++it)
                    if (page(after, *it) == page(before, *it)) {
                        put(*it, QByteArray(kPage, '\0'));
                        break;
                    }
        }
        write();

        const QString target = env.path(QStringLiteral("naprawiona.mdb"));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const QStringList kept = documents(target);
        const qint64 present = common(kept, sound);
        qint64 resurrected = 0;
        for (const QString &row : kept)
            for (const QString &number : gone)
                resurrected += row.contains(number);
        tableLine(password, present, sound.size(), r, qint64(kept.size()) - present - resurrected, resurrected);
        QCOMPARE(resurrected, 0);
        QCOMPARE(present, qint64(kept.size()));
    }
};

QTEST_GUILESS_MAIN(TstRepairEvidence)
#include "tst_repairevidence.moc"
