#pragma once

// The pages of a database file as stored, read without the engine's trees:
// for the repair, which must see rows on pages that no tree reaches any
// more (a root page written over, a lost write) and read a file cut short.
//
// Everything read here comes from a file that may be damaged or made by
// someone else: every offset, length, count and page number is checked
// before it is used, every loop is bounded by the file's own size, and a
// page that fails a check is said to be damaged, never read past its end.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace platform::db {

class EngineFile;
class PageKeys;
class StoredPages;

namespace stored {
std::set<qint64> reachedPages(const StoredPages &pages, const std::vector<qint64> &roots);
}

// The pages of one database file, plain or encrypted (pagecipher.h: each
// page is checked and decrypted with the file's keys; a page that fails
// its check is damaged). Pages are numbered from 1 as the engine numbers
// them; only whole pages are read (the last page of a file cut within it
// counts as missing).
class StoredPages {
public:
    StoredPages();
    ~StoredPages();
    StoredPages(const StoredPages &) = delete;
    StoredPages &operator=(const StoredPages &) = delete;

    // Opens the file at `path` (through the engine's own file layer, so
    // that no lock of this process's connections is given up): false when
    // it cannot be read or its first page is no database header. An
    // encrypted file needs its password; its page size is tried first as
    // `cipherPageSize` when given, else as 4096 and 1024.
    bool open(const QString &path, const QString &password = {}, int cipherPageSize = 0);
    bool encrypted() const { return m_keys != nullptr; }

    int pageSize() const { return m_pageSize; }
    // The bytes of a page that hold content (the page size less the
    // reserve at its end).
    int usableSize() const { return m_usable; }
    // The pages the header says the file holds (the file's own size where
    // the header's count is not kept up to date), and how many whole pages
    // the file holds.
    qint64 pageCount() const { return m_pageCount; }
    qint64 pagesPresent() const { return m_present; }
    bool cutShort() const { return m_present < m_pageCount; }
    // Header fields the walk of the pages needs.
    quint32 freeListTrunk() const { return m_freeTrunk; }
    bool autoVacuum() const { return m_autoVacuum; }
    int textEncoding() const { return m_encoding; }   // 1: UTF-8

    // Page `n` as stored; nothing when it lies past the file's end (or is
    // cut off), or a read of it fails.
    std::optional<QByteArray> page(qint64 n) const;

private:
    friend std::set<qint64> stored::reachedPages(const StoredPages &, const std::vector<qint64> &);

    std::unique_ptr<EngineFile> m_file;
    std::unique_ptr<PageKeys> m_keys;
    int m_pageSize = 0;
    int m_usable = 0;
    qint64 m_pageCount = 0;
    qint64 m_present = 0;
    quint32 m_freeTrunk = 0;
    bool m_autoVacuum = false;
    int m_encoding = 1;
    // The pages one tree reaches (stored::reachedPages of a single root, or
    // of none), kept while the file is open: its pages do not change
    // under the repair, which asks for the same tree at several steps.
    mutable std::map<qint64, std::set<qint64>> m_reachedFrom;
};

namespace stored {

// The kinds of b-tree page (the first byte of its header).
enum PageKind : quint8 { IndexInterior = 2, TableInterior = 5, IndexLeaf = 10, TableLeaf = 13 };

// A SQLite varint at `at` of `bytes`, no further than `end`: its value and
// its length, or nothing when it runs past `end`.
std::optional<std::pair<quint64, int>> varint(const QByteArray &bytes, qsizetype at, qsizetype end);

// One value of a record, as stored.
struct Field {
    enum Kind { Null, Integer, Real, Text, Blob } kind = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;   // a text's or a blob's bytes
};

// The values of a record (the payload of a cell), or nothing when its
// header or a value's size does not fit the payload exactly.
std::optional<std::vector<Field>> decodeRecord(const QByteArray &payload);

// One b-tree page's header and cell pointers, checked: nothing when the
// page is no b-tree page or a pointer lies outside it. Page 1 has its
// header 100 bytes in.
struct PageHeader {
    PageKind kind = TableLeaf;
    int headerAt = 0;
    std::vector<int> cells;   // where each cell starts, within the page
    quint32 rightChild = 0;   // interior pages
};
std::optional<PageHeader> readHeader(const QByteArray &page, qint64 number, int usable);

// The rowids of a table leaf's cells as stored, in cell order; nothing
// where a cell's size or rowid does not read.
std::optional<std::vector<qint64>> leafRowids(const QByteArray &page, const PageHeader &h, int usable);

// One cell of a table's leaf: its rowid and its whole payload (overflow
// pages read through `pages`, each at most once); nothing when the cell or
// its overflow chain is damaged. The overflow pages read go to `overflow`.
struct LeafRow {
    qint64 rowid = 0;
    QByteArray payload;
};
std::optional<LeafRow> readLeafCell(const StoredPages &pages, const QByteArray &page, int cellAt,
                                    std::vector<qint64> *overflow = nullptr);

// The row `rowid` as the table tree rooted at `root` holds it, as stored:
// found through the keys of its interior pages as the engine searches;
// nothing where a page on the way is damaged or the leaf has no such cell.
std::optional<LeafRow> treeRow(const StoredPages &pages, qint64 root, qint64 rowid,
                               std::vector<qint64> *overflow = nullptr);

// The pages every tree rooted at `roots` reaches (page 1, the structure's
// own tree, is always one), with their overflow pages, the list of free
// pages and the pointer-map pages of an auto-vacuum file; each page is
// read at most once, a page that is no page of a tree ends its branch,
// and only pages the file holds are among them.
std::set<qint64> reachedPages(const StoredPages &pages, const std::vector<qint64> &roots);

// The pages the list of free pages names, where it disagrees with the
// file (none where it agrees: it names each page once, only pages the file
// holds, and as many as the header counts): damage of the list, which
// loses no row.
std::set<qint64> disagreeingFreeList(const StoredPages &pages);

// For each interior page of a table's tree below and including `root`
// that reads as one: the smallest rowid each of its children may hold
// (one past the key before it), in order. The walk seeks into each such
// range, so that a page whose neighbours are damaged is still reached.
std::vector<qint64> childStarts(const StoredPages &pages, qint64 root);

// The leaves of the table tree rooted at `root`, as stored: every page its
// interior pages lead to that reads as a table's leaf, each once.
std::vector<qint64> tableLeaves(const StoredPages &pages, qint64 root);

// Each page of the table tree below and including `root` that reads as a
// page of a tree, once, breadth first, with its bytes and header; the walk
// goes on below interior pages of a table's tree only.
void walkTableTree(const StoredPages &pages, qint64 root,
                   const std::function<void(qint64 n, const QByteArray &page, const PageHeader &h)> &visit);

// Each entry of the index tree rooted at `root`, as stored: its record
// (the key values, the rowid last), from every page the tree reaches that
// reads as a page of an index, each page once; an entry whose cell or
// overflow chain does not read is left out, and `whole` (when given) says
// false then, or where a page of the tree does not read.
void walkIndexTree(const StoredPages &pages, qint64 root, const std::function<void(const std::vector<Field> &entry)> &visit,
                   bool *whole = nullptr);

} // namespace stored

} // namespace platform::db
