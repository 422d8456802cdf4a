#pragma once

// The database structure as data: every table the wizard creates, with its
// columns, keys and indexes. The SQL of the tables, the indexes and the rows
// of dbkol are all generated from this one definition, so the file, the
// property table and the upgrade can never disagree.

#include <QString>
#include <QStringList>
#include <vector>

namespace bazomir {

// The column types of the schema, as the wizard records them in dbkol; the
// storage of each is fixed by columnSql().
enum class ColumnType {
    Counter,    // INTEGER PRIMARY KEY AUTOINCREMENT
    Long,       // INTEGER, 32-bit range
    Integer,    // INTEGER, -32768..32767
    Byte,       // INTEGER, 0..255
    Currency,   // INTEGER ten-thousandths
    Double,     // REAL
    Date,       // TEXT 'YYYY-MM-DD'
    DateTime,   // TEXT 'YYYY-MM-DD HH:MM:SS'
    YesNo,      // INTEGER NOT NULL DEFAULT 0, 0 or 1
    Text,       // TEXT COLLATE PLCI, at most maxLength characters
    Memo,       // TEXT COLLATE PLCI, no limit
    Binary,     // BLOB
};

struct ColumnDef {
    QString name;               // with its case
    ColumnType type = ColumnType::Text;
    int maxLength = 0;          // Text only; 0 for every other type
    bool required = false;      // NOT NULL
    bool allowZeroLength = false; // Text/Memo: the empty text is accepted
};

struct IndexDef {
    QString name;
    QStringList columns;
};

struct TableDef {
    QString name;               // lower case
    std::vector<ColumnDef> columns;
    QStringList primaryKey;     // empty: no primary key (dbfir)
    std::vector<IndexDef> indexes;
    // A table of a sibling program of the suite. That program owns its real
    // form, and the definition here is only what this program needs of it:
    // the wizard creates it when it is missing and otherwise only adds the
    // columns and indexes it lacks, never rebuilding it or dropping anything.
    bool sibling = false;

    const ColumnDef *column(const QString &columnName) const;   // case-insensitive
};

// Every table, in the order they are created.
const std::vector<TableDef> &schemaTables();
// nullptr when the name is not one of ours (case-insensitive).
const TableDef *findTable(const QString &name);

// The name written into dbkol.Typ: Counter, Long, Integer, Byte, Currency,
// Double, Date, DateTime, YesNo, Text, Memo, Binary.
QString typeName(ColumnType type);

// One column's declaration inside CREATE TABLE of `table`. Its rule (CHECK)
// is named "table.column", so that a refused value names the field.
QString columnSql(const ColumnDef &column, const QString &table);
// CREATE TABLE for the definition; `asName` creates it under another name.
// `extraColumns` are declarations of columns the definition does not know,
// kept from an older form of the table; they follow the defined columns.
QString createTableSql(const TableDef &table, const QString &asName = QString(),
                       const QStringList &extraColumns = {});
// SQL text with every run of blanks made one space, so that two statements
// that differ only in layout compare equal.
QString squeezedSql(const QString &sql);
// The text of CREATE TABLE from its first "(" on, squeezed: what two tables
// must share to have the same columns and constraints whatever their names.
QString tableBody(const QString &createSql);
// CREATE INDEX of one index.
QString createIndexSql(const TableDef &table, const IndexDef &index);

} // namespace bazomir
