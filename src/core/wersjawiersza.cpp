/*
 * Remembers a database row as it was read and later compares it with the stored one, so that a
 * save can detect a change made in between. Reading and checking share one query, built from the
 * same table, columns, condition and bound values.
 */
#include "core/wersjawiersza.h"

#include "platform/db/database.h"

namespace core {

std::optional<QVariantList> WersjaWiersza::wiersz(platform::db::Database &db, const QString &tabela,
                                                  const QString &warunek, const QVariantList &wartosci,
                                                  const QString &kolumny)
{
    QString sql = QStringLiteral("SELECT ") + kolumny + QStringLiteral(" FROM ") + tabela;
    if (!warunek.isEmpty())
        sql += QStringLiteral(" WHERE ") + warunek;
    // The fixed order makes both reads pick the same row when several meet the condition.
    sql += QStringLiteral(" ORDER BY rowid LIMIT 1");
    const platform::db::RecordSet rs = db.snapshot(sql, wartosci);
    if (rs.isEmpty())
        return std::nullopt;
    return rs.rows().front();
}

WersjaWiersza WersjaWiersza::Odczytaj(platform::db::Database &db, const QString &tabela, const QString &warunek,
                                      const QVariantList &wartosci, const QString &kolumny)
{
    WersjaWiersza w;
    w.m_wiersz = wiersz(db, tabela, warunek, wartosci, kolumny);
    w.m_tabela = tabela;
    w.m_kolumny = kolumny;
    w.m_warunek = warunek;
    w.m_wartosci = wartosci;
    return w;
}

bool WersjaWiersza::aktualna(platform::db::Database &db) const
{
    if (pusta())
        return true;
    // Compares optionals: two missing rows are equal, a row against none differs, and two rows are
    // compared value by value in column order.
    return wiersz(db, m_tabela, m_warunek, m_wartosci, m_kolumny) == m_wiersz;
}

QString KomunikatZmienionyWMiedzyczasie(const QString &kto, const QString &co)
{
    return kto + QStringLiteral(" został w międzyczasie zmieniony przez innego użytkownika. Zamknij okno i otwórz ")
        + co + QStringLiteral(" ponownie.");
}

} // namespace core
