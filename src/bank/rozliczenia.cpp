/*
 * Finds which documents a stored statement settles and hands them to cash::ZmianaZaplat ahead of a
 * change. RozliczeniaWyciagu has to run while the lines are still in bapoz, since the links are
 * read from there.
 */
#include "bank/rozliczenia.h"

#include "cash/kasa.h"
#include "cash/zaplacono.h"
#include "platform/db/database.h"


namespace bank {

bool RodzajRozliczenia(const QString &rodzaj)
{
    return rodzaj == cash::kSprzedaz || rodzaj == cash::kZakup || rodzaj == cash::kUmowa;
}

std::vector<Rozliczenie> RozliczeniaWyciagu(platform::db::Database &db, qint32 indrba, const QString &numer)
{
    const platform::db::RecordSet rs = db.snapshot(
        QStringLiteral("SELECT ZRodzaj, ZRejestr, ZNumer FROM bapoz WHERE Indrba = ? AND Numer = ? "
                       "AND ZRodzaj IS NOT NULL AND ZRodzaj <> ''"),
        {indrba, numer});
    std::vector<Rozliczenie> out;
    out.reserve(std::size_t(rs.recordCount()));
    // Links are not merged: two lines settling one document give two entries, which ZmianaZaplat
    // reduces to one.
    for (const QVariantList &r : rs.rows())
        out.push_back({r.at(0).toString(), r.at(1), r.at(2).toString()});
    return out;
}

void ZaplatyRozliczen(platform::db::Database &db, const std::vector<Rozliczenie> &rozliczenia,
                      cash::ZmianaZaplat &zaplaty)
{
    for (const Rozliczenie &r : rozliczenia)
        zaplaty.przed(db, r.rodzaj, r.rejestr, r.numer);
}

} // namespace bank
