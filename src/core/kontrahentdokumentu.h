#pragma once

// The contractor column (Indkon) of a cash document (kadok) and of a bank
// statement line (bapoz) holds a contractor's key (swkon), except on a row
// that settles a contract bill (ZRodzaj "RUM"): there it holds the key of
// the bill's person (swbio), the form the sibling programs read. A
// condition that means "a document of contractor n" adds the one below, so
// that a person whose key equals a contractor's is never taken for that
// contractor.

#include <QString>

namespace core {

// "ifnull(kadok.ZRodzaj, '') <> 'RUM'" for the table (or its alias) named:
// the row's party is no person.
inline QString KontrahentNieOsoba(const QString &tabela)
{
    return QStringLiteral("ifnull(%1.ZRodzaj, '') <> 'RUM'").arg(tabela);
}

} // namespace core
