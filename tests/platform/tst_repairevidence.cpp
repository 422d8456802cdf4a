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
#include "platform/db/storedpages.h"
#include "fixtures/stronybazy.h"
#include "fixtures/testenv.h"
#include "fixtures/szyfrstron.h"
#include "fixtures/plikbazy.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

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
    Image(QString path, QString password, int pageSize = kPage)
        : m_path(std::move(path)), m_password(std::move(password)), m_pageSize(pageSize)
    {
        read();
    }

    void read()
    {
        const QByteArray file = fileBytes(m_path);
        if (m_password.isEmpty()) {
            bytes = file;
            return;
        }
        m_cipher.emplace(m_password.toUtf8(), file.left(fixture::SzyfrStron::kSol), m_pageSize);
        bytes = m_cipher->odszyfruj(file).value_or(QByteArray());
    }
    void write() const
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray file = m_cipher ? m_cipher->zaszyfruj(bytes) : bytes;
        QCOMPARE(f.write(file), file.size());
    }
    QByteArray page(qint64 n) const { return bytes.mid((n - 1) * m_pageSize, m_pageSize); }
    void setPage(qint64 n, const QByteArray &content) { bytes.replace((n - 1) * m_pageSize, m_pageSize, content); }
    void zero(qint64 n) { setPage(n, QByteArray(m_pageSize, '\0')); }
    qint64 pageCount() const { return bytes.size() / m_pageSize; }
    int pageSize() const { return m_pageSize; }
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
    int m_pageSize = kPage;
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


// Every row of every table of a file, each value with its type and bytes
// as stored, by table.
// Where each cell of a table leaf keeps the number of its first overflow
// page (each cell has one page), and that page.
void overflowPointers(const StoredPages &pages, qint64 leaf, std::vector<std::pair<qsizetype, qint64>> &pointers)
{
    const int usable = pages.usableSize();
    const std::optional<QByteArray> bytes = pages.page(leaf);
    QVERIFY(bytes);
    const std::optional<stored::PageHeader> h = stored::readHeader(*bytes, leaf, usable);
    QVERIFY(h);
    for (const int cell : h->cells) {
        std::vector<qint64> overflow;
        const std::optional<stored::LeafRow> row = stored::readLeafCell(pages, *bytes, cell, &overflow);
        QVERIFY(row && overflow.size() == 1);
        const qint64 payload = row->payload.size();
        const qint64 most = usable - 35;
        const qint64 least = (usable - 12) * 32 / 255 - 23;
        const qint64 k = least + (payload - least) % (usable - 4);
        const qint64 local = k <= most ? k : least;
        const auto size = stored::varint(*bytes, cell, usable);
        const auto rowid = stored::varint(*bytes, cell + size->second, usable);
        pointers.emplace_back(cell + size->second + rowid->second + local, overflow.front());
        QCOMPARE(fixture::detail::be(*bytes, pointers.back().first, 4), quint32(overflow.front()));
    }
}

std::map<QString, QStringList> everyRow(const QString &path, const QString &password)
{
    Database db;
    db.open(path, withPassword(password));
    std::map<QString, QStringList> out;
    QStringList tables;
    Cursor names = db.cursor(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    while (names.next())
        tables << names.value(0).toString();
    for (const QString &table : tables) {
        QStringList &rows = out[table];
        Statement all = db.prepare(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        while (all.step()) {
            QStringList values;
            for (int c = 0; c < all.columnCount(); ++c) {
                QByteArray bytes;
                switch (all.type(c)) {
                case Statement::Type::Integer: bytes = QByteArray::number(all.integer(c)); break;
                case Statement::Type::Real: bytes = QByteArray::number(all.real(c), 'g', 17); break;
                case Statement::Type::Text:
                case Statement::Type::Blob: bytes = all.utf8(c).toByteArray().toHex(); break;
                case Statement::Type::Null: break;
                }
                values << QStringLiteral("%1:%2").arg(int(all.type(c))).arg(QString::fromLatin1(bytes));
            }
            rows << values.join(u'|');
        }
        rows.sort();
    }
    return out;
}

qint64 rowCount(const std::map<QString, QStringList> &rows)
{
    qint64 n = 0;
    for (const auto &table : rows)
        n += table.second.size();
    return n;
}

// The line of a trial on every table of a file ("<kind>|tag|rows back/all|
// rows the sound file does not hold|in doubt|lost|complete|asked|the
// check's first line"); returns the rows the sound file does not hold.
qint64 witnessLine(const char *kind, const std::map<QString, QStringList> &sound,
                   const std::map<QString, QStringList> &kept, const Repaired &r, const QStringList &check)
{
    qint64 back = 0, old = 0, all = 0;
    for (const auto &[table, rows] : sound) {
        back += common(kept.at(table), rows);
        old += qint64(kept.at(table).size()) - common(kept.at(table), rows);
        all += rows.size();
    }
    qInfo().noquote() << QStringLiteral("%1|%2|%3/%4|%5|%6|%7%8|%9|%10|%11")
                             .arg(QLatin1StringView(kind), QString::fromLatin1(QTest::currentDataTag()))
                             .arg(back)
                             .arg(all)
                             .arg(old)
                             .arg(r.report.rowsInDoubt)
                             .arg(r.report.lostAtLeast ? "≥" : "")
                             .arg(r.report.rowsLost)
                             .arg(r.report.complete() ? "yes" : "no")
                             .arg(r.asked ? "yes" : "no")
                             .arg(check.isEmpty() ? QString() : check.first());
    return old;
}

// Pictures of every kind the logo dialog takes, with what makes pages of
// zeros: a BMP with a black band, an icon with transparent rows, a
// palette BMP whose colour 0 is the background.
QByteArray le(quint32 v, int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += char((v >> (8 * i)) & 0xff);
    return out;
}

QByteArray bmp24WithBlackBand()
{
    const int w = 200, h = 120, row = w * 3;
    QByteArray pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < row; ++x)
            pixels += (y >= 20 && y < 100) ? char(0) : char(0x40 + (x + y) % 150);
    return "BM" + le(54 + pixels.size(), 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(w, 4) + le(h, 4) + le(1, 2)
           + le(24, 2) + le(0, 4) + le(pixels.size(), 4) + le(2835, 4) + le(2835, 4) + le(0, 4) + le(0, 4) + pixels;
}

QByteArray bmpPalette()
{
    const int w = 256, h = 160;
    QByteArray palette;
    for (int i = 0; i < 256; ++i)
        palette += le(i == 0 ? 0 : 0x00102030u * quint32(i % 5 + 1), 4);
    QByteArray pixels(w * h, '\0');
    for (int y = 60; y < 70; ++y)
        for (int x = 10; x < 240; ++x)
            pixels[y * w + x] = char(1 + x % 7);
    const int at = 54 + palette.size();
    return "BM" + le(at + pixels.size(), 4) + le(0, 4) + le(at, 4) + le(40, 4) + le(w, 4) + le(h, 4) + le(1, 2)
           + le(8, 2) + le(0, 4) + le(pixels.size(), 4) + le(2835, 4) + le(2835, 4) + le(256, 4) + le(0, 4) + palette
           + pixels;
}

QByteArray icoTransparentRows()
{
    const int w = 96, h = 96;
    QByteArray pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels += y < 50 ? QByteArray(4, '\0') : QByteArray("\x20\x60\xa0\xff", 4);
    const QByteArray mask(h * (w / 8), '\0');
    const QByteArray image = le(40, 4) + le(w, 4) + le(2 * h, 4) + le(1, 2) + le(32, 2) + le(0, 4)
                             + le(pixels.size() + mask.size(), 4) + le(0, 4) + le(0, 4) + le(0, 4) + le(0, 4) + pixels
                             + mask;
    return le(0, 2) + le(1, 2) + le(1, 2) + QByteArray(1, char(w)) + QByteArray(1, char(h)) + le(0, 2) + le(1, 2)
           + le(32, 2) + le(image.size(), 4) + le(22, 4) + image;
}

QByteArray otherPicture(const char *magic, int size)
{
    QByteArray out(magic);
    quint32 x = 12345;
    while (out.size() < size) {
        x = x * 1103515245u + 12345u;
        out += char(x >> 16);
    }
    return out;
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

    // Rows "plain, <shape>" and "encrypted, <shape>" of each shape.
    static void shapesPlainAndEncrypted(std::initializer_list<const char *> shapes)
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shape");
        for (const QString &password : {QString(), QStringLiteral("hasło")})
            for (const char *shape : shapes)
                QTest::addRow("%s, %s", password.isEmpty() ? "plain" : "encrypted", shape)
                    << password << QString::fromLatin1(shape);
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
            // Each index lists the row, with its values, under its old
            // rowid: an entry vouches only for the row at its own rowid, so
            // the row is in doubt (named) and the entry's row counted lost.
            QCOMPARE(qint64(kept.size()), qint64(sound.size()) - 1);
            QCOMPARE(common(kept, sound), qint64(kept.size()));
            QCOMPARE(r.report.rowsInDoubt, 1);
            QCOMPARE(r.report.rowsLost, 1);
            QVERIFY(!r.report.complete());
            QVERIFY(r.asked);
            QVERIFY2(r.notes.contains(QStringLiteral("W tabeli dok wierszy niepewnych: 1: plik pokazuje je w drzewie")),
                     qPrintable(r.notes));
            return;
        }
        QCOMPARE(resurrected, 0);
        QCOMPARE(r.report.rowsInDoubt, qint64(deleted.size()));
        QCOMPARE(qint64(kept.size()), qint64(sound.size()) - zeroedRows);
        QCOMPARE(r.report.rowsLost, zeroedRows);
        // The leaves that show deleted rows are older for all their rows:
        // named, and the count is at least that.
        QVERIFY(r.report.lostAtLeast);
        QVERIFY2(r.notes.contains(QStringLiteral("mogą być starszymi wersjami")), qPrintable(r.notes));
        QVERIFY(!r.report.complete());
        QVERIFY(r.asked);
        QVERIFY2(r.notes.contains(QStringLiteral("W tabeli dok wierszy niepewnych: %1: plik pokazuje je w drzewie "
                                                 "tabeli, ale nie wymienia ich któryś z całych indeksów tabeli")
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
            // b's rows went to a's tree: b lost at least them.
            QVERIFY2(r.notes.contains(QStringLiteral("Tabela b: przepisano wierszy: 0; nie udało się odczytać wierszy: "
                                                     "co najmniej 2500")),
                     qPrintable(r.notes));
            QVERIFY(r.report.lostAtLeast);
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
    // by the second's: both tables show the same leaf. Where the file names
    // damage in one of the two trees (its index lacks the rows its tree now
    // shows), nothing tells whose the leaf is: neither keeps its rows; both
    // are named, the rows counted in doubt in each, and the result is not
    // complete. Without an index the integrity check finds nothing, and the
    // file is what two sound dictionaries holding the same rows are: each
    // keeps the rows its tree shows.
    void tablesShowingTheSameLeafAreNamed_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("indexed");
        for (const QString &password : {QString(), QStringLiteral("hasło")})
            for (const bool indexed : {true, false})
                QTest::addRow("%s%s", password.isEmpty() ? "plain" : "encrypted", indexed ? ", indexed" : ", no index")
                    << password << indexed;
    }

    void tablesShowingTheSameLeafAreNamed()
    {
        QFETCH(QString, password);
        QFETCH(bool, indexed);
        const QString path = newPath("slowniki");
        {
            Database db;
            create(db, path, password);
            db.executeScript(
                QStringLiteral("CREATE TABLE opk (Id INTEGER PRIMARY KEY AUTOINCREMENT, nazwa TEXT, rodzaj TEXT, wks TEXT);"
                               "CREATE TABLE opb (Id INTEGER PRIMARY KEY AUTOINCREMENT, nazwa TEXT, rodzaj TEXT, wks TEXT);"
                               "CREATE TABLE inne (Id INTEGER PRIMARY KEY, nazwa TEXT);"));
            if (indexed)
                db.executeScript(QStringLiteral("CREATE INDEX opk_nazwa ON opk (nazwa); CREATE INDEX opb_nazwa ON opb (nazwa);"));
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
        QCOMPARE(integrityCheck(path, password).isEmpty(), !indexed);

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const QStringList keptK = rowsOf(target, password, QStringLiteral("opk"));
        const QStringList keptB = rowsOf(target, password, QStringLiteral("opb"));
        tableLine(password, common(keptK, soundK) + common(keptB, soundB), soundK.size() + soundB.size(), r,
                  common(keptK, soundB) + common(keptB, soundK), 0);
        if (!indexed) {
            QCOMPARE(keptK, soundB);
            QCOMPARE(keptB, soundB);
            QCOMPARE(r.report.rowsInDoubt, 0);
            QVERIFY(r.report.sameLeaves.isEmpty());
            QVERIFY2(r.report.complete() && r.report.notes.isEmpty(), qPrintable(r.notes));
            return;
        }
        // opb's index names the leaf's rows, opk's lacks them: the leaf is
        // opb's (opk's root holds another table's rows), and opk's own rows
        // are gone, counted and named.
        QVERIFY(keptK.isEmpty());
        QVERIFY2(keptB == soundB, qPrintable(r.notes));
        QCOMPARE(rowsOf(target, password, QStringLiteral("inne")), soundInne);
        QCOMPARE(r.report.rowsLost, 7);
        QCOMPARE(r.report.rowsInDoubt, 0);
        QVERIFY(!r.report.complete());
        QVERIFY(r.asked);
        QVERIFY2(r.notes.contains(QStringLiteral("Tabela opk: przepisano wierszy: 0; nie udało się odczytać wierszy: "
                                                 "co najmniej 7")),
                 qPrintable(r.notes));
    }

    // The company of the wizard with its data: the company row with a logo
    // of `logo`'s kind, the two group dictionaries holding the same one
    // row, cash documents of which some are edited as the program edits
    // them (the stored row deleted, the new version inserted under a new
    // rowid with the same key values), some deleted with secure delete on
    // and some with it off (the old logo too).
    static void company(TestEnv &env, const QString &logo, int documents)
    {
        Database &db = env.db();
        QByteArray picture = logo == QLatin1StringView("bmp") ? bmp24WithBlackBand()
                             : logo == QLatin1StringView("bmp8") ? bmpPalette()
                             : logo == QLatin1StringView("ico")  ? icoTransparentRows()
                             : logo == QLatin1StringView("jpeg") ? otherPicture("\xff\xd8\xff\xe0", 30000)
                             : logo == QLatin1StringView("gif")  ? otherPicture("GIF89a", 9000)
                                                                 : otherPicture("\xd7\xcd\xc6\x9a", 20000);
        picture += '\0';   // the stored form's trailing byte
        if (db.execute(QStringLiteral("UPDATE dbfir SET nazwa = ?, NIP = ?, Ulica = ?, Logo = ?"),
                       {QStringLiteral("Firma Próbna sp. z o.o."), QStringLiteral("525-000-00-00"),
                        QStringLiteral("Długa"), picture})
            == 0)
            db.execute(QStringLiteral("INSERT INTO dbfir (OsobaFizyczna, nazwa, NIP, Ulica, Logo) VALUES (0, ?, ?, ?, ?)"),
                       {QStringLiteral("Firma Próbna sp. z o.o."), QStringLiteral("525-000-00-00"),
                        QStringLiteral("Długa"), picture});
        for (const char *table : {"swgko", "swgzb"})
            if (db.tableExists(QString::fromLatin1(table))) {
                db.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1StringView(table)));
                db.execute(QStringLiteral("INSERT INTO %1 (nazwa) VALUES ('Inne')").arg(QLatin1StringView(table)));
            }
        {
            Transaction tx(db);
            for (int i = 1; i <= documents; ++i)
                db.execute(QStringLiteral("INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, Dotyczy, "
                                          "SaldoPocz, Ma, SaldoKonc, Indoso, Datazap, wskzam) VALUES (1, ?, ?, ?, 2025, "
                                          "'KP', 1, ?, 0, ?, ?, 'AD', '2025-01-01 12:00:00', 0)"),
                           {QString::number(i), QDate(2025, 1, 1).addDays(i % 365).toString(Qt::ISODate),
                            QDate(2025, 1, 1).addDays(i % 365).month(), QStringLiteral("Wpłata %1 ").arg(i),
                            qint64(i) * 10000, qint64(i) * 10000});
            tx.commit();
        }
    }

    static void editAndDelete(Database &db, int documents)
    {
        // Edits as the program saves a document: the stored row deleted,
        // the new version inserted.
        for (int i = documents / 4; i < documents / 4 + 6; ++i) {
            Transaction tx(db);
            db.execute(QStringLiteral("DELETE FROM kadok WHERE Indrka = 1 AND Numer = ?"), {QString::number(i)});
            db.execute(QStringLiteral("INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, Dotyczy, "
                                      "SaldoPocz, Ma, SaldoKonc, Indoso, Datazap, wskzam) VALUES (1, ?, '2025-02-01', 2, "
                                      "2025, 'KP', 1, ?, 0, ?, ?, 'AD', '2025-02-01 12:00:00', 0)"),
                       {QString::number(i), QStringLiteral("Wpłata poprawiona %1").arg(i), qint64(i) * 10000 + 275,
                        qint64(i) * 10000 + 275});
            tx.commit();
        }
        db.execute(QStringLiteral("DELETE FROM kadok WHERE Numer IN ('%1', '%2')")
                       .arg(documents / 2)
                       .arg(documents / 2 + 1));
        db.execute(QStringLiteral("PRAGMA secure_delete = 0"));
        db.execute(QStringLiteral("DELETE FROM kadok WHERE Numer IN ('%1', '%2')")
                       .arg(documents / 2 + 10)
                       .arg(documents / 2 + 11));
        db.execute(QStringLiteral("UPDATE dbfir SET Logo = ?"), {otherPicture("\x89PNG", 7000) + QByteArray(1, '\0')});
        db.execute(QStringLiteral("UPDATE dbfir SET Logo = ?"), {bmp24WithBlackBand() + QByteArray(1, '\0')});
        db.execute(QStringLiteral("PRAGMA secure_delete = 1"));
    }

    // A repair of a file the integrity check calls sound writes every row
    // of every table, byte for byte, says complete, and writes no note.
    void soundFilesRepairWhole_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("history");   // "": as filled; "edits": edits and deletes; "compacted": then compacted
        for (const QString &password : {QString(), QStringLiteral("hasło")}) {
            const char *file = password.isEmpty() ? "plain" : "encrypted";
            for (const char *logo : {"bmp", "bmp8", "ico", "jpeg", "gif", "wmf"})
                QTest::addRow("%s, logo %s", file, logo) << password << QString::fromLatin1(logo) << QString();
            QTest::addRow("%s, logo bmp, edits and deletes", file) << password << QStringLiteral("bmp") << QStringLiteral("edits");
            QTest::addRow("%s, logo ico, edits, deletes, compacted", file)
                << password << QStringLiteral("ico") << QStringLiteral("compacted");
            QTest::addRow("%s, contractors' texts padded with zero bytes", file)
                << password << QStringLiteral("gif") << QStringLiteral("zeros");
        }
        QTest::addRow("plain, 1 KB pages, contractors' texts padded with zero bytes")
            << QString() << QStringLiteral("gif") << QStringLiteral("zeros, 1 KB");
        QTest::addRow("encrypted, 1 KB pages, contractors' texts padded with zero bytes")
            << QStringLiteral("hasło") << QStringLiteral("gif") << QStringLiteral("zeros, 1 KB");
    }

    void soundFilesRepairWhole()
    {
        QFETCH(QString, password);
        QFETCH(QString, logo);
        QFETCH(QString, history);
        TestEnv::Options options;
        options.password = password;
        options.siblings = {QStringLiteral("WJ")};
        TestEnv env(options);
        QVERIFY2(env.isValid(), qPrintable(env.error()));
        company(env, logo, 600);
        const bool zeros = history.startsWith(QLatin1StringView("zeros"));
        if (zeros) {
            // Names and remarks padded with zero bytes, as a fixed-width
            // export pads them: short ones, and long ones whose rows go on
            // overflow pages of either page size.
            for (int i = 1; i <= 40; ++i)
                env.db().execute(QStringLiteral("INSERT INTO swkon (Aktywny, Indgko, Nazwa, Uwagi, Indoso, Datazap) "
                                                "VALUES (1, 1, ?, ?, 'AD', '2025-01-01 12:00:00')"),
                                 {QStringLiteral("Kontrahent %1").arg(i) + QString(i % 2 ? 8 : 5000, QChar(0)),
                                  QStringLiteral("uwagi") + QString(i % 3 ? 3 : 1500, QChar(0))});
        } else if (!history.isEmpty()) {
            editAndDelete(env.db(), 600);
        }
        env.close();
        const QString path = env.databasePath();
        if (history == QLatin1StringView("compacted"))
            compactDatabase(path, password);
        if (history.endsWith(QLatin1StringView("1 KB"))) {
            // An encrypted file goes to other cipher pages the program's
            // own way; a plain one through the engine.
            if (!password.isEmpty())
                QCOMPARE(convertPageSize(path, password, 1024), 1024);
            Database db;
            db.open(path, withPassword(password));
            if (password.isEmpty()) {
                db.execute(QStringLiteral("PRAGMA page_size = 1024"));
                db.execute(QStringLiteral("VACUUM"));
                QCOMPARE(db.scalar(QStringLiteral("PRAGMA page_size")).toInt(), 1024);
            } else {
                QCOMPARE(db.cipherPageSize(), 1024);
            }
        }
        QVERIFY(integrityCheck(path, password).isEmpty());
        const std::map<QString, QStringList> sound = everyRow(path, password);

        const QString target = env.path(QStringLiteral("naprawiona.mdb"));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const std::map<QString, QStringList> kept = everyRow(target, password);
        qint64 same = 0;
        for (const auto &[table, rows] : sound)
            same += common(kept.count(table) ? kept.at(table) : QStringList(), rows);
        qInfo().noquote() << QStringLiteral("WLASNOSC|%1|%2|%3|%4|%5")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()))
                                 .arg(rowCount(sound))
                                 .arg(same)
                                 .arg(r.report.complete() ? "yes" : "no")
                                 .arg(r.report.notes.size());
        for (const auto &[table, rows] : sound)
            QVERIFY2(kept.count(table) && kept.at(table) == rows, qPrintable(table + u'\n' + r.notes));
        QVERIFY2(r.report.complete(), qPrintable(r.notes));
        QVERIFY2(r.report.notes.isEmpty(), qPrintable(r.notes));
        QVERIFY(!r.asked);
    }

    // The company's logo with pages of zeros, in a file whose damage is
    // elsewhere (a leaf of an index of the cash documents zeroed): the
    // company row is kept whole.
    void aLogosPagesOfZerosAreNoFreedPages_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("logo");
        for (const QString &password : {QString(), QStringLiteral("hasło")})
            for (const char *logo : {"bmp", "bmp8", "ico"})
                QTest::addRow("%s, logo %s", password.isEmpty() ? "plain" : "encrypted", logo)
                    << password << QString::fromLatin1(logo);
    }

    void aLogosPagesOfZerosAreNoFreedPages()
    {
        QFETCH(QString, password);
        QFETCH(QString, logo);
        TestEnv::Options options;
        options.password = password;
        TestEnv env(options);
        QVERIFY2(env.isValid(), qPrintable(env.error()));
        company(env, logo, 3000);
        env.close();
        const QString path = env.databasePath();
        const std::map<QString, QStringList> sound = everyRow(path, password);
        QString index;
        {
            Database db;
            db.open(path, withPassword(password));
            index = db.scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'kadok' "
                                             "ORDER BY name LIMIT 1"))
                        .toString();
        }
        QVERIFY(!index.isEmpty());
        const std::vector<qint64> leaves = pagesOf(path, password, index, "leaf");
        QVERIFY(leaves.size() >= 3);
        Image damaged(path, password);
        damaged.zero(leaves[leaves.size() / 2]);
        damaged.write();
        QVERIFY(!integrityCheck(path, password).isEmpty());

        const QString target = env.path(QStringLiteral("naprawiona.mdb"));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const std::map<QString, QStringList> kept = everyRow(target, password);
        tableLine(password, common(kept.at(QStringLiteral("dbfir")), sound.at(QStringLiteral("dbfir"))),
                  sound.at(QStringLiteral("dbfir")).size(), r, 0, 0);
        for (const auto &[table, rows] : sound)
            QVERIFY2(kept.at(table) == rows, qPrintable(table + u'\n' + r.notes));
        QCOMPARE(r.report.rowsInDoubt, 0);
        QVERIFY2(r.report.complete(), qPrintable(r.notes));
    }

    // The list of free pages, and what a row's overflow pages on it say:
    //  - a lost write of its trunk: it still names pages that new rows took
    //    since (the check's second reference), while tree and index agree:
    //    the list is damaged, the rows are kept;
    //  - long rows deleted with secure delete off (their pages keep their
    //    bytes, listed as free), then a lost write of their leaves: the
    //    rows the old leaves show read pages of the list, in doubt.
    void theFreeListSaysWhichPagesAreFreed_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("indexed");
        for (const QString &password : {QString(), QStringLiteral("hasło")}) {
            const char *file = password.isEmpty() ? "plain" : "encrypted";
            for (const bool indexed : {false, true}) {
                QTest::addRow("%s, the trunk's write lost after 40 long rows took its pages%s", file,
                              indexed ? ", indexed" : "")
                    << password << QStringLiteral("pien") << indexed;
                QTest::addRow("%s, long rows deleted without zeroing, their leaves' write lost%s", file,
                              indexed ? ", indexed" : "")
                    << password << QStringLiteral("bezzerowania") << indexed;
            }
        }
    }

    void theFreeListSaysWhichPagesAreFreed()
    {
        QFETCH(QString, password);
        QFETCH(QString, shape);
        QFETCH(bool, indexed);
        const QString path = newPath("wolne");
        const bool trunk = shape == QLatin1StringView("pien");
        auto longText = [](int i) { return QStringLiteral("wiersz %1 ").arg(i) + QString(9000, QChar(u'A' + i % 26)); };
        fill(path, password,
             QStringLiteral("CREATE TABLE d (Id INTEGER PRIMARY KEY, Nazwa TEXT, Opis TEXT);")
                 + (indexed ? QStringLiteral("CREATE INDEX d_nazwa ON d (Nazwa);") : QString()),
             200, [&](Database &db, int i) {
                 db.execute(QStringLiteral("INSERT INTO d VALUES (?, ?, ?)"),
                            {i, QStringLiteral("nazwa %1").arg(i), i % 2 ? longText(i) : QStringLiteral("krótki")});
             });
        const std::vector<qint64> leaves = pagesOf(path, password, QStringLiteral("d"), "leaf");
        const Image filled(path, password);
        QList<qint64> deleted;
        {
            Database db;
            db.open(path, withPassword(password));
            if (!trunk)
                db.execute(QStringLiteral("PRAGMA secure_delete = 0"));
            Transaction tx(db);
            for (int i = 51; i <= 150; i += 2) {
                db.execute(QStringLiteral("DELETE FROM d WHERE Id = ?"), {i});
                deleted << i;
            }
            tx.commit();
        }
        const Image afterDeletes(path, password);
        const qint64 trunkPage = fixture::detail::be(afterDeletes.bytes, 32, 4);
        QVERIFY(trunkPage > 0);
        if (trunk) {
            Database db;
            db.open(path, withPassword(password));
            Transaction tx(db);
            // Fewer than were deleted: the trunk stays a trunk.
            for (int i = 1001; i <= 1040; ++i)
                db.execute(QStringLiteral("INSERT INTO d VALUES (?, ?, ?)"), {i, QStringLiteral("nazwa %1").arg(i), longText(i)});
            tx.commit();
        }
        const QStringList sound = rowsOf(path, password, QStringLiteral("d"));
        Image damaged(path, password);
        if (trunk) {
            // The trunk's write that the inserts made never reached the disk.
            QVERIFY(damaged.page(trunkPage) != afterDeletes.page(trunkPage));
            damaged.setPage(trunkPage, afterDeletes.page(trunkPage));
        } else {
            // The write of the leaves that the deletes changed never reached the disk.
            QVERIFY(loseWrites(damaged, filled, leaves) >= 1);
        }
        damaged.write();

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const QStringList kept = rowsOf(target, password, QStringLiteral("d"));
        qint64 resurrected = 0;
        for (const QString &row : kept)
            for (const qint64 id : deleted)
                resurrected += row.startsWith(QStringLiteral("1:%1|").arg(id));
        tableLine(password, common(kept, sound), sound.size(), r, qint64(kept.size()) - common(kept, sound) - resurrected,
                  resurrected);
        QCOMPARE(resurrected, 0);
        QCOMPARE(common(kept, sound), qint64(kept.size()));
        if (trunk) {
            // Every row, but the list of free pages is a write that reached
            // the file only in part: no table is vouched for, and the long
            // rows, whose overflow pages such a write may have changed, are
            // named.
            QVERIFY2(kept == sound, qPrintable(r.notes));
            QCOMPARE(r.report.rowsInDoubt, 0);
            QVERIFY2(!r.report.complete() && r.asked, qPrintable(r.notes));
            QVERIFY2(r.notes.contains(QStringLiteral("Plik nosi ślad zapisu")), qPrintable(r.notes));
            QVERIFY2(r.notes.contains(QStringLiteral("Tabela d: wierszy, których dane ciągną się na stronach "
                                                     "przepełnienia: 90")),
                     qPrintable(r.notes));
        } else {
            // Rows whose overflow pages were freed, and the other rows of
            // the stale leaves, which their parent's keys exclude.
            QVERIFY(r.report.rowsInDoubt > 0);
            const QRegularExpression freed(QStringLiteral("W tabeli d wierszy niepewnych: (\\d+): plik pokazuje je, ale "
                                                          "dalsza część ich danych leży na stronach zwolnionych"));
            const QRegularExpression excluded(QStringLiteral("W tabeli d wierszy niepewnych: (\\d+): plik pokazuje je w "
                                                             "liściach drzewa tabeli, których wierszy nie obejmują"));
            const QRegularExpressionMatch m = freed.match(r.notes);
            QVERIFY2(m.hasMatch(), qPrintable(r.notes));
            const QRegularExpressionMatch e = excluded.match(r.notes);
            QCOMPARE(m.captured(1).toLongLong() + (e.hasMatch() ? e.captured(1).toLongLong() : 0), r.report.rowsInDoubt);
            QVERIFY(!r.report.complete());
            QVERIFY(r.asked);
        }
    }


    // Documents edited as the program saves them (the stored row deleted,
    // the new version inserted under a new rowid with the same number and
    // month), then the write of the leaves the edits changed lost: the old
    // versions stand in the tree at their old rowids, and the indexes list
    // the numbers under the new ones. The old versions are in doubt, never
    // written; the new versions are lost and counted, at least: the leaves
    // that show old versions are older for all their rows (named).
    void editedDocumentsComeBackInNoOldVersion_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("program");   // the wizard's company and its cash documents
        for (const QString &password : {QString(), QStringLiteral("hasło")})
            for (const bool program : {false, true})
                QTest::addRow("%s, %s", password.isEmpty() ? "plain" : "encrypted",
                              program ? "cash documents of the wizard's company" : "a table of documents")
                    << password << program;
    }

    void editedDocumentsComeBackInNoOldVersion()
    {
        QFETCH(QString, password);
        QFETCH(bool, program);
        const int documents = 3000;
        std::optional<TestEnv> env;
        QString path;
        QString table = QStringLiteral("dok");
        if (program) {
            TestEnv::Options options;
            options.password = password;
            env.emplace(options);
            QVERIFY2(env->isValid(), qPrintable(env->error()));
            company(*env, QStringLiteral("gif"), documents);
            env->close();
            path = env->databasePath();
            table = QStringLiteral("kadok");
        } else {
            path = newPath("edycje");
            fill(path, password,
                 QStringLiteral("CREATE TABLE dok (Indrka INTEGER, Numer TEXT, miesiac INTEGER, rok INTEGER, Ma INTEGER, "
                                "Dotyczy TEXT);"
                                "CREATE INDEX dok_numer ON dok (Indrka, Numer);"
                                "CREATE INDEX dok_miesiac ON dok (rok, miesiac);"),
                 documents, [](Database &db, int i) {
                     db.execute(QStringLiteral("INSERT INTO dok VALUES (1, ?, ?, 2025, ?, ?)"),
                                {QString::number(i), QDate(2025, 1, 1).addDays(i % 365).month(), qint64(i) * 10000,
                                 QStringLiteral("Wpłata %1 ").arg(i) + QString(30, QChar(u'x'))});
                 });
        }
        const std::vector<qint64> leaves = pagesOf(path, password, table, "leaf");
        const Image before(path, password);
        QStringList edited;
        {
            Database db;
            db.open(path, withPassword(password));
            for (int i = 1001; i <= 1005; ++i) {
                Transaction tx(db);
                Statement old = db.prepare(QStringLiteral("SELECT * FROM %1 WHERE Indrka = 1 AND Numer = ?").arg(table));
                old.bind(1, QString::number(i));
                QVERIFY(old.step());
                QStringList names;
                QStringList marks;
                QVariantList values;
                for (int col = 0; col < old.columnCount(); ++col) {
                    names << old.columnName(col);
                    marks << QStringLiteral("?");
                    values << (old.columnName(col) == QLatin1StringView("Ma") ? QVariant(old.integer(col) + 275)
                                                                               : old.value(col));
                }
                old.reset();
                db.execute(QStringLiteral("DELETE FROM %1 WHERE Indrka = 1 AND Numer = ?").arg(table), {QString::number(i)});
                db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')),
                           values);
                tx.commit();
                edited << QString::number(i);
            }
        }
        auto amounts = [&](const QString &file) {
            Database db;
            db.open(file, withPassword(password));
            QStringList out;
            Statement all = db.prepare(QStringLiteral("SELECT Numer, Ma FROM %1").arg(table));
            while (all.step())
                out << QStringLiteral("%1=%2").arg(all.value(0).toString()).arg(all.integer(1));
            out.sort();
            return out;
        };
        const QStringList sound = amounts(path);
        Image damaged(path, password);
        QVERIFY(loseWrites(damaged, before, leaves) >= 1);
        damaged.write();

        const QString target = program ? env->path(QStringLiteral("naprawiona.mdb"))
                                       : m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const QStringList kept = amounts(target);
        qint64 resurrected = 0;
        for (const QString &row : kept)
            for (const QString &number : edited)
                resurrected += row.startsWith(number + u'=') && !sound.contains(row);
        tableLine(password, common(kept, sound), sound.size(), r, 0, resurrected);
        QCOMPARE(resurrected, 0);
        QCOMPARE(common(kept, sound), qint64(kept.size()));
        QCOMPARE(qint64(kept.size()), qint64(sound.size()) - edited.size());
        QCOMPARE(r.report.rowsInDoubt, qint64(edited.size()));
        QCOMPARE(r.report.rowsLost, qint64(edited.size()));
        QVERIFY2(r.report.lostAtLeast && r.notes.contains(QStringLiteral("mogą być starszymi wersjami")),
                 qPrintable(r.notes));
        QVERIFY(!r.report.complete());
        QVERIFY(r.asked);
        QVERIFY2(r.notes.contains(QStringLiteral("W tabeli %1 wierszy niepewnych: %2: plik pokazuje je w drzewie tabeli, "
                                                 "ale nie wymienia ich któryś z całych indeksów")
                                      .arg(table)
                                      .arg(edited.size())),
                 qPrintable(r.notes));
        QVERIFY2(r.notes.contains(QStringLiteral("nie udało się odczytać wierszy: %1").arg(edited.size())),
                 qPrintable(r.notes));
    }


    // Cash documents deleted, or edited as the program saves them (the
    // stored row deleted, the new version inserted under a new rowid with
    // the same key), then the writes lost of the table's leaves that held
    // them and of the leaves of some of its indexes (the rest written, as a
    // disk that drops some writes of a commit leaves them). A row goes in
    // only where every whole index lists it with its key values: the
    // deleted documents and both versions of an edited one stay in doubt,
    // named, and the copy is not complete; no row is counted lost, none
    // refused, and no index the commit wrote is called damaged.
    void aRowAWholeIndexOmitsStaysInDoubt_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("stale");   // the indexes whose leaves' writes were lost
        for (const QString &password : {QString(), QStringLiteral("hasło")})
            for (const bool edited : {false, true})
                for (const char *stale : {"key", "one", "all but one"})
                    QTest::addRow("%s, %s, %s index%s stale", password.isEmpty() ? "plain" : "encrypted",
                                  edited ? "6 edited" : "6 deleted", stale,
                                  qstrcmp(stale, "all but one") == 0 ? "es" : "")
                        << password << edited << QString::fromLatin1(stale);
    }

    void aRowAWholeIndexOmitsStaysInDoubt()
    {
        QFETCH(QString, password);
        QFETCH(bool, edited);
        QFETCH(QString, stale);
        TestEnv::Options options;
        options.password = password;
        TestEnv env(options);
        QVERIFY2(env.isValid(), qPrintable(env.error()));
        company(env, QStringLiteral("gif"), 3000);
        env.close();
        const QString path = env.databasePath();
        QStringList indexes;
        {
            Database db;
            db.open(path, withPassword(password));
            Cursor names = db.cursor(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                                    "tbl_name = 'kadok' ORDER BY name <> 'sqlite_autoindex_kadok_1', name"));
            while (names.next())
                indexes << names.value(0).toString();
        }
        QVERIFY(indexes.size() >= 3);
        QCOMPARE(indexes.first(), QStringLiteral("sqlite_autoindex_kadok_1"));
        const QStringList staleIndexes = stale == QLatin1StringView("key")   ? indexes.mid(0, 1)
                                         : stale == QLatin1StringView("one") ? indexes.mid(1, 1)
                                                                             : indexes.mid(1);
        const Image before(path, password);
        std::vector<qint64> newRowids;
        {
            Database db;
            db.open(path, withPassword(password));
            Transaction tx(db);
            for (int i = 1001; i <= 1006; ++i) {
                if (!edited) {
                    db.execute(QStringLiteral("DELETE FROM kadok WHERE Indrka = 1 AND Numer = ?"), {QString::number(i)});
                    continue;
                }
                db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS nowa AS SELECT * FROM kadok WHERE 0"));
                db.execute(QStringLiteral("INSERT INTO nowa SELECT * FROM kadok WHERE Indrka = 1 AND Numer = ?"),
                           {QString::number(i)});
                db.execute(QStringLiteral("UPDATE nowa SET Ma = Ma + 275, SaldoKonc = SaldoKonc + 275"));
                db.execute(QStringLiteral("DELETE FROM kadok WHERE Indrka = 1 AND Numer = ?"), {QString::number(i)});
                db.execute(QStringLiteral("INSERT INTO kadok SELECT * FROM nowa"));
                newRowids.push_back(db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong());
                db.execute(QStringLiteral("DELETE FROM nowa"));
            }
            tx.commit();
        }
        const QStringList sound = rowsOf(path, password, QStringLiteral("kadok"));
        Image damaged(path, password);
        // The table's leaves that held the old rows; the leaf the new
        // versions went to was written.
        std::vector<qint64> oldLeaves;
        for (const qint64 leaf : pagesOf(path, password, QStringLiteral("kadok"), "leaf")) {
            const std::vector<qint64> rowids = fixture::rowidyLiscia(damaged.bytes, leaf, kPage);
            if (std::none_of(newRowids.begin(), newRowids.end(), [&](qint64 id) {
                    return std::find(rowids.begin(), rowids.end(), id) != rowids.end();
                }))
                oldLeaves.push_back(leaf);
        }
        QVERIFY(loseWrites(damaged, before, oldLeaves) >= 1);
        for (const QString &index : staleIndexes)
            QVERIFY2(loseWrites(damaged, before, pagesOf(path, password, index, "leaf")) >= 1, qPrintable(index));
        damaged.write();

        const QString target = env.path(QStringLiteral("naprawiona.mdb"));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const QStringList kept = rowsOf(target, password, QStringLiteral("kadok"));
        const qint64 back = qint64(kept.size()) - common(kept, sound);   // deleted documents or old versions
        qInfo().noquote() << QStringLiteral("WIERSZE|%1|%2/%3|%4|%5|%6|%7|%8")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()))
                                 .arg(common(kept, sound))
                                 .arg(sound.size())
                                 .arg(back)
                                 .arg(r.report.rowsInDoubt)
                                 .arg(r.report.rowsLost)
                                 .arg(r.report.complete() ? "yes" : "no")
                                 .arg(r.asked ? "yes" : "no");
        QCOMPARE(back, 0);
        QCOMPARE(common(kept, sound), qint64(sound.size()) - (edited ? 6 : 0));
        QCOMPARE(r.report.rowsInDoubt, edited ? 12 : 6);
        QCOMPARE(r.report.rowsLost, 0);
        QCOMPARE(r.report.rowsRefused, 0);
        QVERIFY(!r.report.complete());
        QVERIFY(r.asked);
        QVERIFY2(r.notes.contains(QStringLiteral("W tabeli kadok wierszy niepewnych: %1: plik pokazuje je w drzewie "
                                                 "tabeli, ale nie wymienia ich któryś z całych indeksów tabeli")
                                      .arg(edited ? 12 : 6)),
                 qPrintable(r.notes));
        for (const QString &index : indexes)
            if (!staleIndexes.contains(index))
                QVERIFY2(!r.notes.contains(QStringLiteral("indeks %1 był uszkodzony").arg(index)), qPrintable(r.notes));
    }


    // The one page of a dictionary of the wizard's company overwritten by
    // the page of dbpar (the integrity check finds nothing): the dictionary
    // keeps none of dbpar's rows, its loss is named as "co najmniej", the
    // copy is not complete and the user is asked; every other table is
    // kept byte for byte.
    void aDictionaryWhoseTreeIsLostIsNamed_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("dictionary");
        for (const QString &password : {QString(), QStringLiteral("hasło")})
            for (const char *dictionary : {"swgko", "swdni", "swrza", "swgzb", "swrum"})
                QTest::addRow("%s, %s", password.isEmpty() ? "plain" : "encrypted", dictionary)
                    << password << QString::fromLatin1(dictionary);
    }

    void aDictionaryWhoseTreeIsLostIsNamed()
    {
        QFETCH(QString, password);
        QFETCH(QString, dictionary);
        TestEnv::Options options;
        options.password = password;
        options.siblings = {QStringLiteral("WJ")};
        TestEnv env(options);
        QVERIFY2(env.isValid(), qPrintable(env.error()));
        company(env, QStringLiteral("gif"), 50);
        for (const char *parameter : {"BaseReadOnly", "WersjaBazy", "Kontrola"})
            env.db().execute(QStringLiteral("INSERT OR REPLACE INTO dbpar (Indpar, wartosc) VALUES (?, '1')"),
                             {QString::fromLatin1(parameter)});
        if (dictionary == QLatin1StringView("swdni"))
            env.db().execute(QStringLiteral("INSERT INTO swdni (Inddni, nazwa) VALUES (14, 'Dwa tygodnie')"));
        else if (dictionary != QLatin1StringView("swgko") && dictionary != QLatin1StringView("swgzb"))
            for (const char *name : {"Pierwsza", "Druga"})
                env.db().execute(QStringLiteral("INSERT INTO %1 (Nazwa) VALUES (?)").arg(dictionary), {QString::fromLatin1(name)});
        env.close();
        const QString path = env.databasePath();
        const std::map<QString, QStringList> sound = everyRow(path, password);
        QVERIFY(!sound.at(dictionary).isEmpty());
        Image damaged(path, password);
        damaged.setPage(rootOf(path, password, dictionary), damaged.page(rootOf(path, password, QStringLiteral("dbpar"))));
        damaged.write();

        const QString target = env.path(QStringLiteral("naprawiona.mdb"));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const std::map<QString, QStringList> kept = everyRow(target, password);
        qint64 present = 0;
        qint64 all = 0;
        for (const auto &[table, rows] : sound) {
            present += common(kept.at(table), rows);
            all += rows.size();
        }
        tableLine(password, present, all, r, qint64(kept.at(dictionary).size()), 0);
        QVERIFY2(kept.at(dictionary).isEmpty(), qPrintable(r.notes));
        for (const auto &[table, rows] : sound)
            if (table != dictionary)
                QVERIFY2(kept.at(table) == rows, qPrintable(table + u'\n' + r.notes));
        QVERIFY2(!r.report.complete(), qPrintable(r.notes + u'\n' + integrityCheck(path, password).join(u'\n')));
        QVERIFY(r.report.lostAtLeast);
        QVERIFY(r.asked);
        QVERIFY2(r.notes.contains(QStringLiteral("Tabela %1: w miejscu korzenia drzewa tabeli jest strona innych danych; "
                                                 "przepisano wierszy: 0; utracono co najmniej")
                                      .arg(dictionary)),
                 qPrintable(r.notes));
    }

    // The cash and the bank operation types (two dictionaries of one
    // shape, each with its AUTOINCREMENT counter): one's page written over
    // the other's, or their roots swapped; the integrity check finds
    // nothing. A tree that shows a rowid above its table's counter shows
    // another table's rows: none of them goes in, the table is named, and
    // so is the sibling whose tree may lead to its pages in turn. Where the
    // rows shown fit the counter (fewer than the table had), nothing in the
    // file tells them from the table's own: that is the limit.
    void aTreeAboveItsCounterShowsAnotherTablesRows_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("damage");
        for (const QString &password : {QString(), QStringLiteral("hasło")})
            for (const char *damage : {"swopk over swopb", "swopb over swopk", "swapped"})
                QTest::addRow("%s, %s", password.isEmpty() ? "plain" : "encrypted", damage)
                    << password << QString::fromLatin1(damage);
    }

    void aTreeAboveItsCounterShowsAnotherTablesRows()
    {
        QFETCH(QString, password);
        QFETCH(QString, damage);
        TestEnv::Options options;
        options.password = password;
        TestEnv env(options);
        QVERIFY2(env.isValid(), qPrintable(env.error()));
        company(env, QStringLiteral("gif"), 50);
        for (int i = 1; i <= 8; ++i)
            env.db().execute(QStringLiteral("INSERT INTO swopk (nazwa, rodzaj) VALUES (?, ?)"),
                             {QStringLiteral("Kasa %1").arg(i), i % 2 ? QStringLiteral("KP") : QStringLiteral("KW")});
        for (int i = 1; i <= 5; ++i)
            env.db().execute(QStringLiteral("INSERT INTO swopb (nazwa, rodzaj) VALUES (?, ?)"),
                             {QStringLiteral("Bank %1").arg(i), i % 2 ? QStringLiteral("P") : QStringLiteral("R")});
        env.close();
        const QString path = env.databasePath();
        const std::map<QString, QStringList> sound = everyRow(path, password);
        const qint64 k = rootOf(path, password, QStringLiteral("swopk"));
        const qint64 b = rootOf(path, password, QStringLiteral("swopb"));
        Image damaged(path, password);
        const QByteArray pageK = damaged.page(k);
        const QByteArray pageB = damaged.page(b);
        if (damage != QLatin1StringView("swopb over swopk"))
            damaged.setPage(b, pageK);
        if (damage != QLatin1StringView("swopk over swopb"))
            damaged.setPage(k, pageB);
        damaged.write();
        QVERIFY(integrityCheck(path, password).isEmpty());

        const QString target = env.path(QStringLiteral("naprawiona.mdb"));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const std::map<QString, QStringList> kept = everyRow(target, password);
        const QStringList &keptK = kept.at(QStringLiteral("swopk"));
        const QStringList &keptB = kept.at(QStringLiteral("swopb"));
        const QStringList &soundK = sound.at(QStringLiteral("swopk"));
        const QStringList &soundB = sound.at(QStringLiteral("swopb"));
        qInfo().noquote() << QStringLiteral("WIERSZE|%1|%2/%3|%4|%5|%6%7|%8|%9")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()))
                                 .arg(common(keptK, soundK) + common(keptB, soundB))
                                 .arg(soundK.size() + soundB.size())
                                 .arg(common(keptK, soundB) + common(keptB, soundK))
                                 .arg(r.report.rowsInDoubt)
                                 .arg(r.report.lostAtLeast ? "≥" : "")
                                 .arg(r.report.rowsLost)
                                 .arg(r.report.complete() ? "yes" : "no")
                                 .arg(r.asked ? "yes" : "no");
        for (const auto &[table, rows] : sound)
            if (table != QLatin1StringView("swopk") && table != QLatin1StringView("swopb"))
                QVERIFY2(kept.at(table) == rows, qPrintable(table + u'\n' + r.notes));
        if (damage == QLatin1StringView("swopb over swopk")) {
            // Five rows under a counter of eight: the limit.
            QCOMPARE(keptK, soundB);
            QCOMPARE(keptB, soundB);
            return;
        }
        QVERIFY2(keptB.isEmpty(), qPrintable(r.notes));
        QCOMPARE(r.report.rowsInDoubt, 8);
        QCOMPARE(r.report.rowsRefused, 0);
        QVERIFY(r.report.lostAtLeast);
        QVERIFY(!r.report.complete());
        QVERIFY(r.asked);
        QVERIFY2(r.notes.contains(QStringLiteral("Tabela swopb: jej drzewo pokazuje wiersze o numerach większych niż "
                                                 "licznik AUTOINCREMENT tabeli (5)")),
                 qPrintable(r.notes));
        const bool swapped = damage == QLatin1StringView("swapped");
        QCOMPARE(keptK, swapped ? soundB : soundK);
        QCOMPARE(r.notes.contains(QStringLiteral("Tabela swopk: jej drzewo może prowadzić do stron tabeli swopb")), swapped);
    }

    // The parts of the rule no other case decides alone:
    //  - a leaf two tables' trees show byte for byte, one of the two named
    //    damaged (its index lacks the leaf's rows), the other without an
    //    index: its rows are in doubt in both;
    //  - a leaf of long rows (one overflow page each) zeroed, a copy of it
    //    on a page past the last that nothing uses: its rows come back
    //    where their overflow pages are their own, and stay in doubt where
    //    the last of them does not end the chain or a tree reaches it.
    void everyClauseOfTheRuleHolds_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shape");
        for (const QString &password : {QString(), QStringLiteral("hasło")})
            for (const char *shape : {"the same leaf", "overflow own", "overflow runs on", "overflow in a tree",
                                      "zero bytes through another tree's page"})
                QTest::addRow("%s, %s", password.isEmpty() ? "plain" : "encrypted", shape)
                    << password << QString::fromLatin1(shape);
    }

    void everyClauseOfTheRuleHolds()
    {
        QFETCH(QString, password);
        QFETCH(QString, shape);
        const QString path = newPath("klauzule");
        if (shape == QLatin1StringView("the same leaf")) {
            fill(path, password,
                 QStringLiteral("CREATE TABLE opk (Id INTEGER PRIMARY KEY, nazwa TEXT, rodzaj TEXT);"
                                "CREATE INDEX opk_nazwa ON opk (nazwa);"
                                "CREATE TABLE opb (Id INTEGER PRIMARY KEY, nazwa TEXT, rodzaj TEXT);"),
                 300, [](Database &db, int i) {
                     db.execute(QStringLiteral("INSERT INTO opk VALUES (?, ?, 'KP')"),
                                {i, QStringLiteral("Kasa %1 ").arg(i) + QString(40, QChar(u'k'))});
                     db.execute(QStringLiteral("INSERT INTO opb VALUES (?, ?, 'P')"),
                                {i, QStringLiteral("Bank %1 ").arg(i) + QString(40, QChar(u'b'))});
                 });
            const QStringList soundB = rowsOf(path, password, QStringLiteral("opb"));
            const std::vector<qint64> leavesK = pagesOf(path, password, QStringLiteral("opk"), "leaf");
            const std::vector<qint64> leavesB = pagesOf(path, password, QStringLiteral("opb"), "leaf");
            QVERIFY(leavesK.size() >= 3 && leavesB.size() >= 3);
            Image damaged(path, password);
            const qint64 shown = qint64(fixture::rowidyLiscia(damaged.bytes, leavesB[1], kPage).size());
            damaged.setPage(leavesK[1], damaged.page(leavesB[1]));
            damaged.write();
            const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
            const Repaired r = repaired(path, password, target);
            QVERIFY2(r.report.committed, qPrintable(r.notes));
            const QStringList keptB = rowsOf(target, password, QStringLiteral("opb"));
            QCOMPARE(common(keptB, soundB), qint64(keptB.size()));
            QCOMPARE(qint64(keptB.size()), qint64(soundB.size()) - shown);
            QCOMPARE(r.report.sameLeaves, QStringList{QStringLiteral("opb i opk")});
            QVERIFY2(r.notes.contains(QStringLiteral("W tabeli opb wierszy niepewnych: %1: tabele opb i opk pokazują tę "
                                                     "samą stronę pliku")
                                          .arg(shown)),
                     qPrintable(r.notes));
            QVERIFY(r.asked);
            return;
        }
        if (shape == QLatin1StringView("zero bytes through another tree's page")) {
            // Texts padded with zero bytes, each with one overflow page; the
            // pointer of d's first row names e's first row's overflow page,
            // whose text ends sooner: the row reads e's text and the zeros
            // after it. d's other rows, zero bytes and all, are vouched for.
            fill(path, password,
                 QStringLiteral("CREATE TABLE d (Id INTEGER PRIMARY KEY, Nazwa TEXT, Opis TEXT);"
                                "CREATE INDEX d_nazwa ON d (Nazwa);"
                                "CREATE TABLE e (Id INTEGER PRIMARY KEY, Nazwa TEXT, Opis TEXT);"),
                 60, [](Database &db, int i) {
                     db.execute(QStringLiteral("INSERT INTO d VALUES (?, ?, ?)"),
                                {i, QStringLiteral("nazwa %1").arg(i),
                                 QString(4990, QChar(u'a' + i % 26)) + QString(10, QChar(u'\0'))});
                     db.execute(QStringLiteral("INSERT INTO e VALUES (?, ?, ?)"),
                                {i, QStringLiteral("e %1").arg(i), QString(4280, QChar(u'e'))});
                 });
            const QStringList sound = rowsOf(path, password, QStringLiteral("d"));
            const QStringList soundE = rowsOf(path, password, QStringLiteral("e"));
            StoredPages pages;
            QVERIFY(pages.open(path, password));
            std::vector<std::pair<qsizetype, qint64>> pointers;
            overflowPointers(pages, pagesOf(path, password, QStringLiteral("d"), "leaf").front(), pointers);
            QVERIFY(!pointers.empty());
            std::vector<qint64> theirs;
            QVERIFY(stored::treeRow(pages, rootOf(path, password, QStringLiteral("e")), 1, &theirs));
            QCOMPARE(theirs.size(), std::size_t(1));
            const qint64 leaf = pagesOf(path, password, QStringLiteral("d"), "leaf").front();
            Image damaged(path, password);
            const qsizetype at = (leaf - 1) * kPage + pointers.front().first;
            for (int i = 0; i < 4; ++i)
                damaged.bytes[at + i] = char(quint32(theirs.front()) >> (24 - 8 * i));
            damaged.write();
            {
                Database db;
                db.open(path, withPassword(password));
                QCOMPARE(db.scalar(QStringLiteral("SELECT instr(CAST(Opis AS BLOB), x'00') > 0 AND instr(CAST(Opis AS BLOB), "
                                                  "CAST('eee' AS BLOB)) > 0 FROM d WHERE Id = 1"))
                             .toLongLong(),
                         1);
            }
            const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
            const Repaired r = repaired(path, password, target);
            QVERIFY2(r.report.committed, qPrintable(r.notes));
            const QStringList kept = rowsOf(target, password, QStringLiteral("d"));
            QCOMPARE(common(kept, sound), qint64(kept.size()));
            QCOMPARE(qint64(kept.size()), qint64(sound.size()) - 1);
            QCOMPARE(rowsOf(target, password, QStringLiteral("e")), soundE);
            QCOMPARE(r.report.rowsInDoubt, 1);
            QVERIFY2(r.notes.contains(QStringLiteral("W tabeli d wierszy niepewnych: 1: plik pokazuje je, ale dalsza "
                                                     "część ich danych leży na stronach zwolnionych")),
                     qPrintable(r.notes));
            QVERIFY(r.asked);
            return;
        }
        fill(path, password,
             QStringLiteral("CREATE TABLE d (Id INTEGER PRIMARY KEY, Nazwa TEXT, Opis TEXT);"
                            "CREATE INDEX d_nazwa ON d (Nazwa);"),
             60, [](Database &db, int i) {
                 db.execute(QStringLiteral("INSERT INTO d VALUES (?, ?, ?)"),
                            {i, QStringLiteral("nazwa %1").arg(i), QString(5000, QChar(u'a' + i % 26))});
             });
        const QStringList sound = rowsOf(path, password, QStringLiteral("d"));
        const std::vector<qint64> leaves = pagesOf(path, password, QStringLiteral("d"), "leaf");
        QVERIFY(leaves.size() >= 4);
        const qint64 leaf = leaves[leaves.size() / 2];
        Image damaged(path, password);
        StoredPages pages;
        QVERIFY(pages.open(path, password));
        std::vector<std::pair<qsizetype, qint64>> pointers;
        overflowPointers(pages, leaf, pointers);
        QVERIFY(pointers.size() >= 2);
        const qint64 copy = damaged.bytes.size() / kPage + 1;
        damaged.append(damaged.page(leaf));
        damaged.zero(leaf);
        if (shape == QLatin1StringView("overflow runs on")) {
            const qsizetype next = (pointers.front().second - 1) * kPage;
            damaged.bytes.replace(next, 4, QByteArray::fromHex("00000002"));
        } else if (shape == QLatin1StringView("overflow in a tree")) {
            // The first row's pointer names the overflow page of a row of
            // another leaf, which the tree reaches.
            std::vector<qint64> other;
            QVERIFY(stored::treeRow(pages, rootOf(path, password, QStringLiteral("d")), 1, &other));
            QCOMPARE(other.size(), std::size_t(1));
            const qsizetype at = (copy - 1) * kPage + pointers.front().first;
            for (int i = 0; i < 4; ++i)
                damaged.bytes[at + i] = char(quint32(other.front()) >> (24 - 8 * i));
        }
        damaged.write();

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const QStringList kept = rowsOf(target, password, QStringLiteral("d"));
        QCOMPARE(common(kept, sound), qint64(kept.size()));
        if (shape == QLatin1StringView("overflow own")) {
            QCOMPARE(kept, sound);
            QCOMPARE(r.report.rowsPutBack, qint64(pointers.size()));
            QCOMPARE(r.report.rowsInDoubt, 0);
            return;
        }
        QCOMPARE(qint64(kept.size()), qint64(sound.size()) - 1);
        QCOMPARE(r.report.rowsInDoubt, 1);
        QVERIFY2(r.notes.contains(QStringLiteral("W tabeli d wierszy niepewnych: 1: plik pokazuje je na stronach, do "
                                                 "których nie prowadzi drzewo tabeli, ale dalsza część ich danych leży "
                                                 "na stronach wolnych albo należących do innych danych")),
                 qPrintable(r.notes));
        QVERIFY(!r.report.complete());
    }

    // A table that is a copy of another (the same rows, one column not
    // indexed changed since), in a file whose damage lies elsewhere (a
    // leaf of a third table's index zeroed, a page nothing uses): both
    // keep every row, and no
    // note speaks of the other's pages or of rows not read.
    void aCopyOfATableKeepsItsRows_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("damage");
        for (const QString &password : {QString(), QStringLiteral("hasło")}) {
            const char *file = password.isEmpty() ? "plain" : "encrypted";
            QTest::addRow("%s, a leaf of another table's index zeroed", file) << password << QStringLiteral("indeks");
            QTest::addRow("%s, a page past the last that nothing uses", file) << password << QStringLiteral("strona");
        }
    }

    void aCopyOfATableKeepsItsRows()
    {
        QFETCH(QString, password);
        QFETCH(QString, damage);
        const QString path = newPath("kopia");
        fill(path, password,
             QStringLiteral("CREATE TABLE a (Id INTEGER PRIMARY KEY, Nazwa TEXT, Kwota INTEGER);"
                            "CREATE TABLE b (Id INTEGER PRIMARY KEY, Nazwa TEXT, Kwota INTEGER);"
                            "CREATE TABLE c (Id INTEGER PRIMARY KEY, Opis TEXT);"
                            "CREATE INDEX a_nazwa ON a (Nazwa); CREATE INDEX c_opis ON c (Opis);"),
             2000, [](Database &db, int i) {
                 const QString name = QStringLiteral("pozycja %1 ").arg(i) + QString(20, QChar(u'x'));
                 db.execute(QStringLiteral("INSERT INTO a VALUES (?, ?, ?)"), {i, name, i * 100});
                 db.execute(QStringLiteral("INSERT INTO c VALUES (?, ?)"), {i, QStringLiteral("opis %1").arg(i, 5, 10, QChar(u'0'))});
             });
        {
            Database db;
            db.open(path, withPassword(password));
            db.execute(QStringLiteral("INSERT INTO b SELECT * FROM a"));
            db.execute(QStringLiteral("UPDATE b SET Kwota = Kwota + 1"));
        }
        const QStringList soundA = rowsOf(path, password, QStringLiteral("a"));
        const QStringList soundB = rowsOf(path, password, QStringLiteral("b"));
        const std::vector<qint64> leaves = pagesOf(path, password, QStringLiteral("c_opis"), "leaf");
        QVERIFY(leaves.size() >= 3);
        Image damaged(path, password);
        if (damage == QLatin1StringView("indeks"))
            damaged.zero(leaves[leaves.size() / 2]);
        else
            damaged.append(QByteArray(kPage, '\0'));
        damaged.write();

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const QStringList keptA = rowsOf(target, password, QStringLiteral("a"));
        const QStringList keptB = rowsOf(target, password, QStringLiteral("b"));
        tableLine(password, common(keptA, soundA) + common(keptB, soundB), soundA.size() + soundB.size(), r, 0, 0);
        QCOMPARE(keptA, soundA);
        QCOMPARE(keptB, soundB);
        QCOMPARE(r.report.rowsInDoubt, 0);
        QVERIFY2(!r.notes.contains(QStringLiteral("w drzewie tabeli są strony")), qPrintable(r.notes));
        QVERIFY2(!r.notes.contains(QStringLiteral("Tabela a:")) && !r.notes.contains(QStringLiteral("Tabela b:")),
                 qPrintable(r.notes));
    }

    // Two tables without an index, of one number of columns but of other
    // kinds (texts, numbers), their roots swapped: the check names the
    // numbers in the text column; the rows of numbers that the text table's
    // tree shows are in doubt there, both tables are named, and the copy is
    // not complete.
    void swappedTablesOfOtherKindsAreNamed_data()
    {
        plainAndEncrypted();
    }

    void swappedTablesOfOtherKindsAreNamed()
    {
        QFETCH(QString, password);
        const QString path = newPath("rodzaje");
        fill(path, password,
             QStringLiteral("CREATE TABLE doc (Id INTEGER PRIMARY KEY, opis TEXT, uwagi TEXT);"
                            "CREATE TABLE num (Id INTEGER PRIMARY KEY, ilosc INTEGER, kwota INTEGER);"),
             3000, [](Database &db, int i) {
                 db.execute(QStringLiteral("INSERT INTO num VALUES (?, ?, ?)"), {i, i * 3, i * 100});
                 if (i <= 118)
                     db.execute(QStringLiteral("INSERT INTO doc VALUES (?, ?, ?)"),
                                {i, QStringLiteral("dokument %1").arg(i), QStringLiteral("uwagi %1").arg(i)});
             });
        const qint64 rootDoc = rootOf(path, password, QStringLiteral("doc"));
        const qint64 rootNum = rootOf(path, password, QStringLiteral("num"));
        Image damaged(path, password);
        const QByteArray page = damaged.page(rootDoc);
        damaged.setPage(rootDoc, damaged.page(rootNum));
        damaged.setPage(rootNum, page);
        damaged.write();
        const QStringList check = integrityCheck(path, password);
        QVERIFY2(check.join(u'\n').contains(QStringLiteral("value in doc.opis")), qPrintable(check.join(u'\n')));

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const QStringList keptDoc = rowsOf(target, password, QStringLiteral("doc"));
        tableLine(password, 0, 3118, r, qint64(keptDoc.size()), 0);
        QVERIFY(keptDoc.isEmpty());
        QCOMPARE(r.report.rowsInDoubt, 3000);
        QVERIFY(!r.report.complete());
        QVERIFY(r.asked);
        QVERIFY2(r.notes.contains(QStringLiteral("W tabeli doc wierszy niepewnych: 3000: plik pokazuje je w drzewie tabeli, "
                                                 "ale ich wartości są innego rodzaju")),
                 qPrintable(r.notes));
        QVERIFY2(r.notes.contains(QStringLiteral("Tabela num: jej drzewo może prowadzić do stron tabeli doc")),
                 qPrintable(r.notes));
    }


    // An index leaf's lost write after 24 deletes: it lists rowids no row
    // has, while the table's other whole index agrees with the table. The
    // file does not tell that from inserts whose writes of the table's leaf
    // and of the other index were lost: every row is kept, and at least the
    // rows the stale index lists are counted lost, the index named.
    void aStaleIndexLeafCountsAtLeastWhatItLists_data()
    {
        plainAndEncrypted();
    }

    void aStaleIndexLeafCountsAtLeastWhatItLists()
    {
        QFETCH(QString, password);
        const QString path = newPath("staryindeks");
        fill(path, password,
             QStringLiteral("CREATE TABLE a (Id INTEGER PRIMARY KEY, Nazwa TEXT, Kwota INTEGER);"
                            "CREATE INDEX a_nazwa ON a (Nazwa); CREATE INDEX a_kwota ON a (Kwota);"),
             3000, [](Database &db, int i) {
                 db.execute(QStringLiteral("INSERT INTO a VALUES (?, ?, ?)"),
                            {i, QStringLiteral("a %1 ").arg(i) + QString(30, QChar(u'x')), i * 100});
             });
        const std::vector<qint64> leaves = pagesOf(path, password, QStringLiteral("a_kwota"), "leaf");
        const Image before(path, password);
        {
            Database db;
            db.open(path, withPassword(password));
            Transaction tx(db);
            for (int i = 1501; i <= 1524; ++i)
                db.execute(QStringLiteral("DELETE FROM a WHERE Id = ?"), {i});
            tx.commit();
        }
        const QStringList sound = rowsOf(path, password, QStringLiteral("a"));
        Image damaged(path, password);
        QVERIFY(loseWrites(damaged, before, leaves) >= 1);
        damaged.write();

        const QString target = m_dir.filePath(QStringLiteral("naprawiona%1.mdb").arg(m_counter));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const QStringList kept = rowsOf(target, password, QStringLiteral("a"));
        tableLine(password, common(kept, sound), sound.size(), r, qint64(kept.size()) - common(kept, sound), 0);
        QCOMPARE(kept, sound);
        QCOMPARE(r.report.rowsInDoubt, 0);
        QCOMPARE(r.report.rowsLost, 24);
        QVERIFY2(r.report.lostAtLeast && !r.report.complete(), qPrintable(r.notes));
        QVERIFY2(r.notes.contains(QStringLiteral("co najmniej 24")), qPrintable(r.notes));
        QVERIFY2(r.notes.contains(QStringLiteral("wskazuje, że indeks a_kwota nie zgadza się")), qPrintable(r.notes));
    }

    // Witnesses the rows alone do not show, each on the wizard's company:
    //  - the newest cash documents edited as the program edits them (the
    //    row deleted and the new version inserted; the engine gives it the
    //    same rowid), each text longer, the writes of the table's leaves
    //    lost and its interior pages and every index written: the interior
    //    pages' keys disagree with the leaves;
    //  - documents whose year and kind were changed in place, the writes of
    //    the table's leaves and of the plain indexes holding the year lost,
    //    the index on an expression written: its entries disagree with the
    //    rows;
    //  - edits of the last documents (a new version takes the rowid of a
    //    deleted old one), the table's leaves' writes lost: the indexes list
    //    the new versions, which the file shows nowhere: lost, counted;
    //  - the roots of the payment terms (no counter) and of a sibling's
    //    dictionary with a counter swapped: the payment terms are named;
    //  - a sound file whose contractors' counter another program lowered:
    //    it repairs to itself.
    // No old version goes in; what the file does not vouch for is in doubt
    // or lost, counted, and the user is asked.
    void everyWitnessOfTheFileIsWeighed_data()
    {
        shapesPlainAndEncrypted({"newest document rebalanced", "six newest documents rebalanced",
                                 "expression index alone written", "edits including the last row",
                                 "payment terms swapped with a sibling's dictionary",
                                 "a sound file with a counter below a rowid"});
    }

    void everyWitnessOfTheFileIsWeighed()
    {
        QFETCH(QString, password);
        QFETCH(QString, shape);
        TestEnv::Options options;
        options.password = password;
        options.siblings = {QStringLiteral("WJ")};
        TestEnv env(options);
        QVERIFY2(env.isValid(), qPrintable(env.error()));
        int documents = 400;
        company(env, QStringLiteral("gif"), documents);
        // The newest documents alone on the table's last leaf: an edit of
        // them rebalances it with its siblings.
        auto lastLeafCells = [&] {
            return env.db()
                .scalar(QStringLiteral("SELECT ncell FROM dbstat WHERE name = 'kadok' AND pagetype = 'leaf' "
                                       "ORDER BY path DESC LIMIT 1"))
                .toLongLong();
        };
        while (lastLeafCells() != 3) {
            ++documents;
            env.db().execute(QStringLiteral("INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, "
                                            "Dotyczy, SaldoPocz, Ma, SaldoKonc, Indoso, Datazap, wskzam) VALUES (1, ?, "
                                            "'2025-12-30', 12, 2025, 'KP', 1, ?, 0, 100, 100, 'AD', "
                                            "'2025-12-30 12:00:00', 0)"),
                             {QString::number(documents), QStringLiteral("Wpłata %1 ").arg(documents)});
            QVERIFY(documents < 600);
        }
        for (int i = 1; i <= 40; ++i)
            env.db().execute(QStringLiteral("INSERT INTO swkon (Symbol, Aktywny, Indgko, Nazwa, Indoso, Datazap) "
                                            "VALUES (?, 1, 1, ?, 'AD', '2025-01-01 12:00:00')"),
                             {QStringLiteral("K%1").arg(i), QStringLiteral("Kontrahent %1").arg(i)});
        for (const int days : {7, 14, 21, 30, 45, 60})
            env.db().execute(QStringLiteral("INSERT OR IGNORE INTO swdni (Inddni, nazwa) VALUES (?, ?)"),
                             {days, QStringLiteral("%1 dni").arg(days)});
        env.close();
        const QString path = env.databasePath();
        const bool sound = shape == QLatin1StringView("a sound file with a counter below a rowid");
        const bool swapped = shape == QLatin1StringView("payment terms swapped with a sibling's dictionary");
        const Image before(path, password);
        std::vector<qint64> tablePages = pagesOf(path, password, QStringLiteral("kadok"), "leaf");
        std::vector<qint64> staleIndexes;   // leaves of the indexes whose writes are lost
        int edited = 0;    // old versions the damage shows
        int lostRows = 0;  // current versions the damaged file shows nowhere
        {
            Database db;
            db.open(path, withPassword(password));
            auto edit = [&](int numer, const QString &sets) {
                Transaction tx(db);
                db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS nowa AS SELECT * FROM kadok WHERE 0"));
                db.execute(QStringLiteral("INSERT INTO nowa SELECT * FROM kadok WHERE Indrka = 1 AND Numer = ?"),
                           {QString::number(numer)});
                db.execute(QStringLiteral("UPDATE nowa SET %1").arg(sets));
                db.execute(QStringLiteral("DELETE FROM kadok WHERE Indrka = 1 AND Numer = ?"), {QString::number(numer)});
                db.execute(QStringLiteral("INSERT INTO kadok SELECT * FROM nowa"));
                db.execute(QStringLiteral("DELETE FROM nowa"));
                tx.commit();
            };
            if (shape == QLatin1StringView("newest document rebalanced")) {
                edit(documents, QStringLiteral("Dotyczy = Dotyczy || '%1', Nazkon = '%2'")
                                    .arg(QString(200, QChar(u'y')), QString(200, QChar(u'n'))));
                edited = 1;
            } else if (shape == QLatin1StringView("six newest documents rebalanced")) {
                // Saved together: the six deleted, then their new versions
                // inserted (each takes the rowid of its old one).
                Transaction tx(db);
                db.execute(QStringLiteral("CREATE TEMP TABLE nowa AS SELECT * FROM kadok WHERE Indrka = 1 AND "
                                          "CAST(Numer AS INTEGER) > ? ORDER BY rowid"),
                           {documents - 6});
                db.execute(QStringLiteral("UPDATE nowa SET Uwagi = '%1', Indkon = 7, Dotyczy = Dotyczy || '%2'")
                               .arg(QString(120, QChar(u'u')), QString(100, QChar(u'y'))));
                db.execute(QStringLiteral("DELETE FROM kadok WHERE Indrka = 1 AND CAST(Numer AS INTEGER) > ?"),
                           {documents - 6});
                db.execute(QStringLiteral("INSERT INTO kadok SELECT * FROM nowa ORDER BY rowid"));
                tx.commit();
                edited = 6;
            } else if (shape == QLatin1StringView("expression index alone written")) {
                db.execute(QStringLiteral("UPDATE kadok SET rok = 2026, Inddok = 'KW' WHERE Numer IN ('101', '102', '103')"));
                edited = 3;
                Cursor names = db.cursor(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                                                        "tbl_name = 'kadok'"));
                QStringList plain;
                while (names.next())
                    if (names.value(1).toString().contains(QLatin1StringView("rok"))
                        && !names.value(1).toString().contains(QLatin1StringView("Val(")))
                        plain << names.value(0).toString();
                QVERIFY(!plain.isEmpty());
                for (const QString &index : plain)
                    for (const qint64 leaf : pagesOf(path, password, index, "leaf"))
                        staleIndexes.push_back(leaf);
            } else if (shape == QLatin1StringView("edits including the last row")) {
                // The last document deleted first: the new version of the
                // first edited takes its rowid.
                db.execute(QStringLiteral("DELETE FROM kadok WHERE Indrka = 1 AND Numer = ?"), {QString::number(documents)});
                for (int i = 201; i <= 203; ++i)
                    edit(i, QStringLiteral("Ma = Ma + 275, SaldoKonc = SaldoKonc + 275, Data = '2025-03-01', "
                                           "miesiac = 3"));
                edited = 3;      // the old versions, and the deleted last row at its reused rowid
                lostRows = 3;    // the new versions
            } else if (swapped) {
                db.execute(QStringLiteral("INSERT INTO swgzb (nazwa) VALUES ('Druga')"));
            } else {
                db.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = 3 WHERE name = 'swkon'"));
            }
        }
        const std::map<QString, QStringList> soundRows = everyRow(path, password);
        Image damaged(path, password);
        if (swapped) {
            const qint64 a = rootOf(path, password, QStringLiteral("swdni"));
            const qint64 b = rootOf(path, password, QStringLiteral("swgzb"));
            const QByteArray pageA = damaged.page(a);
            damaged.setPage(a, damaged.page(b));
            damaged.setPage(b, pageA);
        } else if (!sound) {
            for (const qint64 leaf : pagesOf(path, password, QStringLiteral("kadok"), "leaf"))
                if (std::find(tablePages.begin(), tablePages.end(), leaf) == tablePages.end())
                    tablePages.push_back(leaf);
            std::erase_if(tablePages, [&](qint64 n) { return n * kPage > before.bytes.size(); });
            QVERIFY(loseWrites(damaged, before, tablePages) >= 1);
            loseWrites(damaged, before, staleIndexes);
        }
        damaged.write();
        const QStringList check = integrityCheck(path, password);
        QCOMPARE(check.isEmpty(), sound || swapped);

        const QString target = env.path(QStringLiteral("naprawiona.mdb"));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const std::map<QString, QStringList> kept = everyRow(target, password);
        const qint64 old = witnessLine("SWIADEK", soundRows, kept, r, check);
        if (sound) {
            for (const auto &[table, rows] : soundRows)
                QVERIFY2(kept.at(table) == rows, qPrintable(table + u'\n' + kept.at(table).join(u'\n') + u'\n' + rows.join(u'\n')));
            QVERIFY2(r.report.complete(), qPrintable(r.notes));
            QVERIFY(!r.asked);
            QVERIFY2(r.notes.isEmpty(), qPrintable(r.notes));
            return;
        }
        QVERIFY2(!r.report.complete(), qPrintable(r.notes + u'\n' + check.join(u'\n')));
        QVERIFY(r.asked);
        if (swapped) {
            QVERIFY2(r.notes.contains(QStringLiteral("Tabela swdni:")), qPrintable(r.notes));
            return;
        }
        QCOMPARE(old, 0);
        QVERIFY2(r.report.rowsInDoubt >= edited, qPrintable(r.notes));
        QVERIFY2(r.report.rowsLost >= lostRows, qPrintable(r.notes));
        for (const auto &[table, rows] : soundRows)
            if (table != QLatin1StringView("kadok"))
                QVERIFY2(kept.at(table) == rows, qPrintable(table + u'\n' + r.notes));
    }

    // One verdict per table, on the wizard's company (400 cash documents,
    // the newest on the table's last leaf):
    //  - a document deleted, then the newest edited as the program edits
    //    it (deleted, inserted again with a changed remark; it keeps its
    //    rowid): the table's leaf written before the edit and one page of
    //    an index from before the deletion stand in the file, and the check
    //    names that index;
    //  - a remark changed, then the newest document's date: the table's
    //    leaf from before both, every index written: the date index
    //    contradicts one row of the leaf, which is older for all its rows;
    //  - six documents edited as the program edits them (new rowids), or
    //    six added: the table's leaves and one page of an index (or every
    //    index but one) from before, the other indexes list the six current
    //    versions at rowids no row has: at least six lost;
    //  - the stated limit: every changed page of a deletion lost, the table's
    //    and all its indexes': the file is sound, the deleted row comes back;
    //  - sound files whose counters another program's SQL changed (an
    //    entry deleted, one lowered): they repair to themselves.
    // Whenever a copy is complete, every table holds its last committed
    // rows; no index is called damaged where no page of one is.
    void aTableIsVouchedForOnlyWhereItsFamilyIs_data()
    {
        shapesPlainAndEncrypted({"stale leaf and a stale index page", "a leaf shown older by one row",
                                 "six edits with one index page lost too", "six edits with all but one index lost",
                                 "six new documents with one index page lost too", "every page of a deletion lost",
                                 "swrka's counter entry deleted", "swfpl's counter lowered"});
    }

    void aTableIsVouchedForOnlyWhereItsFamilyIs()
    {
        QFETCH(QString, password);
        QFETCH(QString, shape);
        const bool sound = shape.contains(QLatin1StringView("counter"));
        TestEnv::Options options;
        options.password = password;
        options.demo = sound;   // its cash register, forms of payment, documents
        TestEnv env(options);
        QVERIFY2(env.isValid(), qPrintable(env.error()));
        if (sound)
            QVERIFY(env.db().scalar(QStringLiteral("SELECT count(*) FROM swfpl")).toLongLong() > 1
                    && env.db().scalar(QStringLiteral("SELECT count(*) FROM swrka")).toLongLong() == 1);
        else
            company(env, QStringLiteral("gif"), 400);
        env.close();
        const QString path = env.databasePath();
        QStringList indexes;   // of kadok, those on its dates first
        auto run = [&](const QString &sql) {
            Database db;
            db.open(path, withPassword(password));
            if (indexes.isEmpty()) {
                Cursor names = db.cursor(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                                        "tbl_name = 'kadok' ORDER BY sql IS NULL, "
                                                        "instr(sql, 'Data') = 0, name"));
                while (names.next())
                    indexes << names.value(0).toString();
            }
            Transaction tx(db);
            db.executeScript(sql);
            tx.commit();
        };
        // The program's edit: the stored row deleted, the new version inserted.
        auto edit = [](const QString &where, const QString &sets) {
            return QStringLiteral("CREATE TEMP TABLE nowa AS SELECT * FROM kadok WHERE %1 ORDER BY rowid; "
                                  "UPDATE nowa SET %2; DELETE FROM kadok WHERE %1; "
                                  "INSERT INTO kadok SELECT * FROM nowa; DROP TABLE nowa;")
                .arg(where, sets);
        };
        const Image first(path, password);
        std::optional<Image> second;
        std::vector<qint64> staleTable;     // leaves of kadok put back as `first` holds them
        std::vector<qint64> staleIndex;     // leaves of one index put back as `first` holds them
        auto changed = [&](const QString &name, const Image &from, const Image &to) {
            std::vector<qint64> out;
            for (const qint64 leaf : pagesOf(path, password, name, "leaf"))
                if (leaf * kPage <= qint64(from.bytes.size()) && from.page(leaf) != to.page(leaf))
                    out.push_back(leaf);
            return out;
        };
        const bool undetectable = shape == QLatin1StringView("every page of a deletion lost");
        if (shape == QLatin1StringView("stale leaf and a stale index page") || undetectable) {
            run(QStringLiteral("DELETE FROM kadok WHERE Numer = '398';"));
        }
        if (shape == QLatin1StringView("stale leaf and a stale index page")) {
            second.emplace(path, password);
            run(edit(QStringLiteral("Numer = '400'"), QStringLiteral("Uwagi = 'poprawiona'")));
        } else if (shape == QLatin1StringView("a leaf shown older by one row")) {
            run(QStringLiteral("UPDATE kadok SET Uwagi = 'druga wersja' WHERE Numer = '399';"));
            run(QStringLiteral("UPDATE kadok SET Data = '2025-12-31' WHERE Numer = '400';"));
        } else if (shape.startsWith(QLatin1StringView("six edits"))) {
            for (int numer = 101; numer <= 106; ++numer)
                run(edit(QStringLiteral("Numer = '%1'").arg(numer),
                         QStringLiteral("Uwagi = 'poprawiona', Dotyczy = Dotyczy || ' (poprawione)'")));
        } else if (shape.startsWith(QLatin1StringView("six new"))) {
            run(QStringLiteral("CREATE TEMP TABLE nowa AS SELECT * FROM kadok WHERE CAST(Numer AS INTEGER) > 394 "
                               "ORDER BY rowid; UPDATE nowa SET Numer = CAST(CAST(Numer AS INTEGER) + 6 AS TEXT); "
                               "INSERT INTO kadok SELECT * FROM nowa; DROP TABLE nowa;"));
        } else if (shape == QLatin1StringView("swrka's counter entry deleted")) {
            run(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'swrka';"));
        } else if (!undetectable) {
            run(QStringLiteral("UPDATE sqlite_sequence SET seq = 1 WHERE name = 'swfpl';"));
        }
        const std::map<QString, QStringList> soundRows = everyRow(path, password);
        const Image last(path, password);
        Image damaged(path, password);
        if (!sound) {
            const Image &older = second ? *second : first;
            staleTable = changed(QStringLiteral("kadok"), older, last);
            const bool allButOne = shape.contains(QLatin1StringView("all but one"));
            for (const QString &index : indexes)
                if (staleIndex.empty() || undetectable || (allButOne && index != indexes.back()))
                    for (const qint64 leaf : changed(index, first, second ? *second : last))
                        staleIndex.push_back(leaf);
            if (!allButOne && !undetectable)
                staleIndex.resize(std::min<std::size_t>(staleIndex.size(), 1));
            QVERIFY(loseWrites(damaged, older, staleTable) >= 1);
            QVERIFY(shape == QLatin1StringView("a leaf shown older by one row")
                    || loseWrites(damaged, first, staleIndex) >= 1);
            damaged.write();
        }
        const QStringList check = integrityCheck(path, password);
        QCOMPARE(check.isEmpty(), sound || undetectable);

        const QString target = env.path(QStringLiteral("naprawiona.mdb"));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const std::map<QString, QStringList> kept = everyRow(target, password);
        const qint64 old = witnessLine("RODZINA", soundRows, kept, r, check);
        // A complete copy holds every table's last committed rows (but where
        // the file shows no trace of the last commit).
        if (r.report.complete() && !undetectable)
            for (const auto &[table, rows] : soundRows)
                QVERIFY2(kept.at(table) == rows, qPrintable(table + u'\n' + r.notes));
        if (sound) {
            QVERIFY2(r.report.complete() && !r.asked && r.notes.isEmpty(), qPrintable(r.notes));
            Database original;
            original.open(path, withPassword(password));
            Database repairedFile;
            repairedFile.open(target, withPassword(password));
            const QString counters = QStringLiteral("SELECT name || '=' || seq FROM sqlite_sequence ORDER BY name");
            QCOMPARE(repairedFile.snapshot(counters).rows(), original.snapshot(counters).rows());
            QCOMPARE(repairedFile.scalar(QStringLiteral("SELECT count(*) FROM sqlite_sequence WHERE name = 'swrka'"))
                         .toLongLong(),
                     shape.startsWith(QLatin1StringView("swrka")) ? 0 : 1);
            return;
        }
        if (undetectable) {
            // The stated limit: the file shows the state before the commit,
            // sound, and is copied as it stands (the deleted row back).
            QVERIFY2(r.report.complete() && !r.asked, qPrintable(r.notes));
            QCOMPARE(old, 1);
            return;
        }
        QVERIFY2(!r.report.complete() && r.asked, qPrintable(r.notes + u'\n' + check.join(u'\n')));
        // What no witness vouches for is counted "at least", and no index is
        // called damaged: no page of one is.
        QVERIFY2(r.report.lostAtLeast, qPrintable(r.notes));
        QVERIFY2(!r.notes.contains(QStringLiteral("był uszkodzony")), qPrintable(r.notes));
        for (const auto &[table, rows] : soundRows)
            if (table != QLatin1StringView("kadok"))
                QVERIFY2(kept.at(table) == rows, qPrintable(table + u'\n' + r.notes));
        if (shape == QLatin1StringView("a leaf shown older by one row"))
            QVERIFY2(r.notes.contains(QStringLiteral("mogą być starszymi wersjami")), qPrintable(r.notes));
        if (shape.startsWith(QLatin1StringView("six"))) {
            QCOMPARE(old, 0);
            QVERIFY2(r.report.rowsLost >= 6, qPrintable(r.notes));
        }
    }

    // One commit of the wizard's company whose writes of the pages that
    // existed before it never reached the disk, while page 1 and the pages
    // it appended did (rows grown: a leaf split onto a new page; edits of
    // the representatives, whose only index lost its write too); or, for
    // texts longer than a page edited to the same length beside a block of
    // documents deleted, the writes of their overflow pages and of the list
    // of free pages lost, the rows' own pages landed. The check names a
    // page no tree reaches or the list of free pages: a copy called
    // complete holds every table's last committed rows; one that is not
    // names each table whose rows differ and counts at least what it lacks.
    void aLostWriteBesideTheLandedPagesIsWeighed_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("shape");
        for (const QString &password : {QString(), QStringLiteral("hasło")})
            for (const int pageSize : {4096, 1024})
                for (const char *shape : {"one row grown", "ten rows grown", "six edits of swpko",
                                          "texts over a page edited"})
                    QTest::addRow("%s, %d KB, %s", password.isEmpty() ? "plain" : "encrypted", pageSize / 1024, shape)
                        << password << pageSize << QString::fromLatin1(shape);
    }

    void aLostWriteBesideTheLandedPagesIsWeighed()
    {
        QFETCH(QString, password);
        QFETCH(int, pageSize);
        QFETCH(QString, shape);
        TestEnv::Options options;
        options.password = password;
        TestEnv env(options);
        QVERIFY2(env.isValid(), qPrintable(env.error()));
        company(env, QStringLiteral("gif"), 400);
        const bool texts = shape.startsWith(QLatin1StringView("texts"));
        // Texts of a contractor as long as its columns take, of characters
        // of four bytes each: its row runs on overflow pages of either size.
        auto contractor = [](Database &db, const QString &sql, int i, char32_t c) {
            auto text = [&](int n) { return QString::fromUcs4(std::u32string(std::size_t(n), c + char32_t(i % 7)).data(), n); };
            db.execute(sql, {text(255), text(255), text(255), text(150), text(60), text(60), text(60), text(40), text(40),
                             text(30), i});
        };
        {
            Transaction tx(env.db());
            if (shape == QLatin1StringView("six edits of swpko"))
                for (int i = 1; i <= 300; ++i)
                    env.db().execute(QStringLiteral("INSERT INTO swpko (Indkon, Imie, Nazwisko, Stanowisko, Indoso, "
                                                    "Datazap) VALUES (?, ?, ?, 'księgowa', 'AD', '2025-01-01 12:00:00')"),
                                     {1 + i % 40, QStringLiteral("Anna"), QStringLiteral("Nowak %1").arg(i)});
            if (texts)
                for (int i = 1; i <= 33; ++i)
                    contractor(env.db(),
                               QStringLiteral("INSERT INTO swkon (Www, Email, Uwagi, Telefon, Skrot, Bank, Rachunek, "
                                              "Miejscowosc, Ulica, TerPlat, Indkon, Nazwa, Aktywny, Indgko, Indoso, Datazap) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1000 + ?, 'Kontrahent', 1, 1, 'AD', "
                                              "'2025-01-01 12:00:00')"),
                               i, U'\U0001F600');
            tx.commit();
        }
        env.close();
        const QString path = env.databasePath();
        if (pageSize != 4096) {
            if (!password.isEmpty())
                QCOMPARE(convertPageSize(path, password, pageSize), pageSize);
            Database db;
            db.open(path, withPassword(password));
            if (password.isEmpty()) {
                db.execute(QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
                db.execute(QStringLiteral("VACUUM"));
            }
        }
        const Image before(path, password, pageSize);
        {
            Database db;
            db.open(path, withPassword(password));
            Transaction tx(db);
            if (shape == QLatin1StringView("one row grown"))
                db.execute(QStringLiteral("UPDATE kadok SET Dotyczy = ? WHERE rowid = 1"), {QString(200, QChar(u'x'))});
            else if (shape == QLatin1StringView("ten rows grown"))
                db.execute(QStringLiteral("UPDATE kadok SET Dotyczy = Dotyczy || ? WHERE rowid <= 10"),
                           {QString(200, QChar(u'y'))});
            else if (!texts)
                db.execute(QStringLiteral("UPDATE swpko SET Stanowisko = ?, Email = ? WHERE Indpko <= 6"),
                           {QString(50, QChar(u's')), QString(50, QChar(u'e'))});
            else {
                for (int i = 1; i <= 33; ++i)
                    contractor(db,
                               QStringLiteral("UPDATE swkon SET Www = ?, Email = ?, Uwagi = ?, Telefon = ?, Skrot = ?, "
                                              "Bank = ?, Rachunek = ?, Miejscowosc = ?, Ulica = ?, TerPlat = ? "
                                              "WHERE Indkon = 1000 + ?"),
                               i, U'\U0001F680');
                db.execute(QStringLiteral("DELETE FROM kadok WHERE rowid BETWEEN 200 AND 330"));
            }
            tx.commit();
        }
        const std::map<QString, QStringList> sound = everyRow(path, password);
        const Image after(path, password, pageSize);
        if (!texts)
            QVERIFY(after.pageCount() > before.pageCount());
        // The writes lost: every page that existed before (but page 1), or
        // (texts) every one that is no page of a tree after the commit.
        Image damaged(path, password, pageSize);
        int lost = 0;
        for (qint64 n = 2; n <= before.pageCount(); ++n) {
            const QByteArray now = after.page(n);
            if (now == before.page(n))
                continue;
            const char kind = now.at(0);
            if (texts && (kind == 0x02 || kind == 0x05 || kind == 0x0A || kind == 0x0D))
                continue;
            damaged.setPage(n, before.page(n));
            ++lost;
        }
        QVERIFY(lost > 0);
        damaged.write();
        const QStringList check = integrityCheck(path, password);
        QVERIFY(!check.isEmpty());

        const QString target = env.path(QStringLiteral("naprawiona.mdb"));
        const Repaired r = repaired(path, password, target);
        QVERIFY2(r.report.committed, qPrintable(r.notes));
        const std::map<QString, QStringList> kept = everyRow(target, password);
        witnessLine("DOPISANE", sound, kept, r, check);
        for (const auto &[table, rows] : sound) {
            if (kept.at(table) == rows)
                continue;
            // A table whose rows differ: never complete, named, counted.
            const qint64 missing = qint64(rows.size()) - common(kept.at(table), rows);
            QVERIFY2(!r.report.complete() && r.asked,
                     qPrintable(table + u'\n' + r.notes + u'\n' + check.join(u'\n')));
            const QRegularExpression named(QStringLiteral("(Tabela %1:[^\n]*(nie da się potwierdzić|co najmniej|porównaj "
                                                          "(je )?z kopią bazy sprzed naprawy))|W tabeli %1 wierszy "
                                                          "niepewnych")
                                               .arg(table));
            QVERIFY2(named.match(r.notes).hasMatch(), qPrintable(table + u'\n' + r.notes));
            QVERIFY2(r.report.lostAtLeast || r.report.rowsLost + r.report.rowsInDoubt >= missing,
                     qPrintable(table + u'\n' + r.notes));
        }
    }

    // Seeded damages of the wizard's company: documents edited and deleted
    // as the program does it (or only deleted), then the writes of a random
    // choice of the table's leaves, its indexes' or both lost (seed 0: none
    // lost, the sound file). Whenever the copy is called complete, the last
    // step found no witness unexplained, and every table holds its last
    // committed rows.
    // A second kind: one commit growing and deleting documents at random,
    // every page that existed before it but page 1 losing its write, the
    // pages it appended landing.
    void aCompleteCopyHasNoWitnessAgainstIt_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("existing");   // the pages that existed before the commit lost
        for (const QString &password : {QString(), QStringLiteral("hasło")})
            for (const bool existing : {false, true})
                QTest::addRow("%s%s", password.isEmpty() ? "plain" : "encrypted",
                              existing ? ", the pages that existed before lost" : "")
                    << password << existing;
    }

    void aCompleteCopyHasNoWitnessAgainstIt()
    {
        QFETCH(QString, password);
        QFETCH(bool, existing);
        const int documents = 400;
        int complete = 0;
        for (quint32 seed = 0; seed <= 6; ++seed) {
            if (existing) {
                TestEnv::Options options;
                options.password = password;
                TestEnv env(options);
                QVERIFY2(env.isValid(), qPrintable(env.error()));
                company(env, QStringLiteral("gif"), documents);
                env.close();
                const QString path = env.databasePath();
                const Image before(path, password);
                QRandomGenerator random(seed);
                {
                    Database db;
                    db.open(path, withPassword(password));
                    Transaction tx(db);
                    for (quint32 i = 0; i < 3 + seed * 2; ++i)
                        db.execute(QStringLiteral("UPDATE kadok SET Dotyczy = substr(Dotyczy || ?, 1, 255) WHERE rowid = ?"),
                                   {QString(100 + random.bounded(150), QChar(u'a' + random.bounded(26))),
                                    1 + random.bounded(documents)});
                    for (int i = 0; i < 5; ++i)
                        db.execute(QStringLiteral("DELETE FROM kadok WHERE rowid = ?"), {1 + random.bounded(documents)});
                    tx.commit();
                }
                const std::map<QString, QStringList> sound = everyRow(path, password);
                const Image after(path, password);
                Image damaged(path, password);
                int lost = 0;
                for (qint64 n = 2; seed > 0 && n <= before.pageCount(); ++n)
                    if (after.page(n) != before.page(n)) {
                        damaged.setPage(n, before.page(n));
                        ++lost;
                    }
                if (seed > 0 && lost == 0)
                    continue;
                damaged.write();
                const Repaired r = repaired(path, password, env.path(QStringLiteral("naprawiona.mdb")));
                QVERIFY2(r.report.committed, qPrintable(r.notes));
                if (!r.report.complete())
                    continue;
                ++complete;
                const std::map<QString, QStringList> kept = everyRow(env.path(QStringLiteral("naprawiona.mdb")), password);
                for (const auto &[table, rows] : sound)
                    QVERIFY2(kept.at(table) == rows,
                             qPrintable(QStringLiteral("seed %1, %2\n").arg(seed).arg(table) + r.notes));
                continue;
            }
            TestEnv::Options options;
            options.password = password;
            TestEnv env(options);
            QVERIFY2(env.isValid(), qPrintable(env.error()));
            company(env, QStringLiteral("gif"), documents);
            env.close();
            const QString path = env.databasePath();
            // By seed: the leaves of the table, of its indexes, or of both.
            const std::vector<qint64> tableLeaves = pagesOf(path, password, QStringLiteral("kadok"), "leaf");
            std::vector<qint64> leaves;
            if (seed % 3 != 0)
                leaves = tableLeaves;
            QStringList indexes;
            {
                Database db;
                db.open(path, withPassword(password));
                Cursor names = db.cursor(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                                        "tbl_name = 'kadok'"));
                while (names.next())
                    indexes << names.value(0).toString();
            }
            for (const QString &index : indexes)
                for (const qint64 leaf : pagesOf(path, password, index, "leaf"))
                    if (seed % 3 != 1)
                        leaves.push_back(leaf);
            const Image before(path, password);
            QRandomGenerator random(seed);
            {
                Database db;
                db.open(path, withPassword(password));
                // Deletes alone where the indexes' writes alone are lost (the
                // rows right, though the file cannot tell that from inserts
                // whose table leaves were lost), else edits and deletes.
                if (seed % 3 == 0) {
                    Transaction tx(db);
                    for (int i = 0; i < 12; ++i)
                        db.execute(QStringLiteral("DELETE FROM kadok WHERE Indrka = 1 AND Numer = ?"),
                                   {QString::number(1 + random.bounded(documents))});
                    tx.commit();
                } else {
                    editAndDelete(db, documents);
                }
            }
            const std::map<QString, QStringList> sound = everyRow(path, password);
            Image damaged(path, password);
            std::vector<qint64> chosen;
            for (const qint64 leaf : leaves)
                if (random.bounded(2) == 0 && leaf * kPage <= before.bytes.size())
                    chosen.push_back(leaf);
            if (seed > 0 && loseWrites(damaged, before, chosen) == 0)
                continue;
            damaged.write();
            const Repaired r = repaired(path, password, env.path(QStringLiteral("naprawiona.mdb")));
            QVERIFY2(r.report.committed, qPrintable(r.notes));
            if (!r.report.complete())
                continue;
            ++complete;
            QVERIFY2(!r.notes.contains(QStringLiteral("nie zgadza się z tym, co pokazuje uszkodzony plik")),
                     qPrintable(r.notes));
            const std::map<QString, QStringList> kept = everyRow(env.path(QStringLiteral("naprawiona.mdb")), password);
            for (const auto &[table, rows] : sound)
                QVERIFY2(kept.at(table) == rows,
                         qPrintable(QStringLiteral("seed %1, %2\n").arg(seed).arg(table) + r.notes));
        }
        qInfo().noquote()
            << QStringLiteral("DOWOD|%1|complete %2 of 7").arg(QString::fromLatin1(QTest::currentDataTag())).arg(complete);
        QVERIFY(complete > 0);   // the property was put to the test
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
        // Every row kept: what keeps the copy from complete is named (rows
        // in doubt), never told as rows that may have been lost.
        if (present == sound.size())
            QVERIFY2((r.report.complete() || r.report.rowsInDoubt > 0)
                         && !r.notes.contains(QStringLiteral("mogła zostać utracona"))
                         && !r.notes.contains(QStringLiteral("nie udało się odczytać wierszy: 0 ")),
                     qPrintable(r.notes));
    }
};

QTEST_GUILESS_MAIN(TstRepairEvidence)
#include "tst_repairevidence.moc"
