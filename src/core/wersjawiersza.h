#pragma once

// The row an editor loaded, kept so that its save writes only over that row
// and never over what another user stored in the meantime.
//
// The editor reads the version when it loads the row (Odczytaj) and hands it
// to the save service with its draft. The service, inside its write
// transaction and before it writes, asks aktualna(): false when the stored
// row is gone, has appeared, or differs from what was read in any column
// (Datazap included; Datazap alone is kept to the second, so it cannot tell
// two saves of one second apart). The service then refuses with
// KomunikatZmienionyWMiedzyczasie after its roll-back. After its write,
// still inside the transaction, it reads the version again and hands it
// back, so the editor's next save compares against the row it wrote itself.
//
// An empty version (a new row, or a caller that loaded nothing) checks
// nothing.

#include <QString>
#include <QVariant>
#include <optional>

namespace platform::db { class Database; }

namespace core {

class WersjaWiersza {
public:
    WersjaWiersza() = default;

    // The first row (by rowid) of `tabela` meeting `warunek` with `wartosci`
    // bound; an empty condition takes the table's first row. The table name
    // and the condition are written in code, never taken from user text.
    // Finding no row is a version too: aktualna() then wants no row. Throws
    // DbError on a failure of the query. `kolumny`: what of the row is
    // compared (an SQL select list written in code), every column when "*".
    static WersjaWiersza Odczytaj(platform::db::Database &db, const QString &tabela, const QString &warunek = {},
                                  const QVariantList &wartosci = {}, const QString &kolumny = QStringLiteral("*"));

    bool pusta() const { return m_tabela.isEmpty(); }
    // True when the version is empty or the stored row is still the one
    // read. Throws DbError on a failure of the query.
    bool aktualna(platform::db::Database &db) const;

private:
    static std::optional<QVariantList> wiersz(platform::db::Database &db, const QString &tabela,
                                              const QString &warunek, const QVariantList &wartosci,
                                              const QString &kolumny);
    QString m_tabela;
    QString m_kolumny;
    QString m_warunek;
    QVariantList m_wartosci;
    std::optional<QVariantList> m_wiersz;
};

// The refusal of a save over a row changed meanwhile: "<kto> został w
// międzyczasie zmieniony przez innego użytkownika. Zamknij okno i otwórz
// <co> ponownie." (kto: "Kontrahent ABC", co: "kontrahenta").
QString KomunikatZmienionyWMiedzyczasie(const QString &kto, const QString &co);

} // namespace core
