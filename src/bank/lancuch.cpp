#include "bank/lancuch.h"

#include "cash/kasa.h"
#include "core/errorreport.h"
#include "numbering/numbering.h"

#include <algorithm>
#include <vector>

namespace bank {

using platform::Money;
using platform::db::Database;
using platform::db::DbError;

namespace {

const QString kProcedura = QStringLiteral("PrzeliczWyciagi");

struct Ogniwo {
    qint64 rowid = 0;
    bool poczNull = false;
    Money pocz;
    Money ma;
    Money wn;
    Money konc;
};

Money kwota(const QVariant &v, bool *pusta = nullptr)
{
    if (pusta)
        *pusta = v.isNull();
    if (v.isNull())
        return Money();
    if (v.typeId() != QMetaType::LongLong)
        throw DbError(platform::db::err::General,
                      QStringLiteral("Nieprawidłowa kwota w wyciągu bankowym: %1.").arg(v.toString()));
    return Money::fromRaw(v.toLongLong());
}

// Which statements a walk reads: all of the register's, or those from a
// month on (nothing before the month of the statement it starts after can
// change).
struct Zakres {
    bool calosc = true;
    qint64 rok = 0;
    qint64 miesiac = 0;

    QString warunek() const
    {
        return calosc ? QStringLiteral("Indrba = ?1")
                      : QStringLiteral("Indrba = ?1 AND rok >= ?2 AND (rok > ?2 OR miesiac >= ?3)");
    }
    void wiaz(platform::db::Statement &st, qint32 indrba) const
    {
        st.bindInt(1, indrba);
        if (!calosc) {
            st.bindInt(2, rok);
            st.bindInt(3, miesiac);
        }
    }
};

Zakres zakresPo(Database &db, qint32 indrba, const QString &numer)
{
    auto st = db.prepare(QStringLiteral("SELECT Numer, rok, miesiac FROM badok WHERE Indrba = ? AND Numer = ?"));
    st.bindInt(1, indrba);
    st.bindText(2, numer);
    Zakres z;
    if (st.step() && st.value(0).toString() == numer && !st.value(1).isNull() && !st.value(2).isNull()) {
        z.calosc = false;
        z.rok = st.value(1).toLongLong();
        z.miesiac = st.value(2).toLongLong();
    }
    return z;
}

// The statements of the span in the chain order, read whole before
// anything is written; `znaleziony` gets the position of the one numbered
// `numer` (-1 when none is).
std::vector<Ogniwo> czytaj(Database &db, qint32 indrba, const Zakres &zakres, const QString &numer,
                           qsizetype &znaleziony)
{
    auto st = db.prepare(QStringLiteral("SELECT rowid, Numer, SaldoPocz, SumaMa, SumaWn, SaldoKonc FROM badok WHERE ")
                         + zakres.warunek() + QStringLiteral(" ORDER BY ")
                         + QLatin1StringView(registers::kDocumentOrder));
    zakres.wiaz(st, indrba);
    std::vector<Ogniwo> wiersze;
    znaleziony = -1;
    while (st.step()) {
        if (znaleziony < 0 && st.value(1).toString() == numer)
            znaleziony = qsizetype(wiersze.size());
        Ogniwo o;
        o.rowid = st.value(0).toLongLong();
        o.pocz = kwota(st.value(2), &o.poczNull);
        o.ma = kwota(st.value(3));
        o.wn = kwota(st.value(4));
        o.konc = kwota(st.value(5));
        wiersze.push_back(o);
    }
    return wiersze;
}

struct Salda {
    qint64 rowid;
    Money pocz;
    Money konc;
};

void zapiszPoJednym(Database &db, const std::vector<Salda> &zmienione)
{
    auto zapis = db.prepare(QStringLiteral("UPDATE badok SET SaldoPocz = ?, SaldoKonc = ? WHERE rowid = ?"));
    for (const Salda &s : zmienione) {
        zapis.reset();
        zapis.bindMoney(1, s.pocz);
        zapis.bindMoney(2, s.konc);
        zapis.bindInt(3, s.rowid);
        zapis.exec();
    }
}

// One UPDATE statement per row costs more than twice what one statement
// over the same rows costs; when many rows change (a long walk, at least
// half of what it read) the new balances go into a table of the
// connection's own temporary database first, and one UPDATE takes them
// from there, visiting the rows in the order of the file.
bool wartoJednymPrzebiegiem(std::size_t zmienionych, std::size_t przeczytanych)
{
    return zmienionych >= 256 && zmienionych * 2 >= przeczytanych;
}

void zapiszJednymPrzebiegiem(Database &db, const std::vector<Salda> &zmienione)
{
    db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS pelikor_salda_wyciagow "
                              "(r INTEGER PRIMARY KEY, pocz INTEGER NOT NULL, konc INTEGER NOT NULL)"));
    db.execute(QStringLiteral("DELETE FROM temp.pelikor_salda_wyciagow"));
    // Three values a row; at most 999 parameters a statement.
    constexpr std::size_t kNaRaz = 333;
    const auto wstaw = [&db](std::size_t wierszy) {
        return db.prepare(QStringLiteral("INSERT INTO temp.pelikor_salda_wyciagow (r, pocz, konc) VALUES (?, ?, ?)")
                          + QStringLiteral(", (?, ?, ?)").repeated(qsizetype(wierszy) - 1));
    };
    platform::db::Statement pelny;
    bool pelnyGotowy = false;
    for (std::size_t od = 0; od < zmienione.size(); od += kNaRaz) {
        const std::size_t ile = std::min(kNaRaz, zmienione.size() - od);
        platform::db::Statement reszta;
        if (ile == kNaRaz && !pelnyGotowy) {
            pelny = wstaw(kNaRaz);
            pelnyGotowy = true;
        } else if (ile < kNaRaz) {
            reszta = wstaw(ile);
        }
        platform::db::Statement &st = ile == kNaRaz ? pelny : reszta;
        st.reset();
        for (std::size_t i = 0; i < ile; ++i) {
            const Salda &s = zmienione[od + i];
            st.bindInt(int(i * 3 + 1), s.rowid);
            st.bindMoney(int(i * 3 + 2), s.pocz);
            st.bindMoney(int(i * 3 + 3), s.konc);
        }
        st.exec();
    }
    const int zapisane = db.execute(QStringLiteral(
        "UPDATE badok SET SaldoPocz = (SELECT pocz FROM temp.pelikor_salda_wyciagow s WHERE s.r = badok.rowid), "
        "SaldoKonc = (SELECT konc FROM temp.pelikor_salda_wyciagow s WHERE s.r = badok.rowid) "
        "WHERE rowid IN (SELECT r FROM temp.pelikor_salda_wyciagow)"));
    db.execute(QStringLiteral("DELETE FROM temp.pelikor_salda_wyciagow"));
    if (zapisane != int(zmienione.size()))
        throw DbError(platform::db::err::General,
                      QStringLiteral("Salda wyciągów bankowych nie zostały zapisane w całości."));
}

void lancuch(Database &db, qint32 indrba, const QString &numer, bool odPierwszego)
{
    platform::db::Transaction tx(db);
    const Zakres zakres = odPierwszego ? Zakres{} : zakresPo(db, indrba, numer);
    qsizetype znaleziony = -1;
    const std::vector<Ogniwo> wiersze = czytaj(db, indrba, zakres, numer, znaleziony);
    std::size_t start = 0;
    Money saldo;
    if (odPierwszego) {
        if (wiersze.empty()) {
            tx.commit();
            return;
        }
        saldo = wiersze.front().pocz;
    } else {
        if (znaleziony < 0) {
            tx.commit();   // nothing was written: a caller's transaction stays usable until it rolls back
            throw DbError(platform::db::err::NoCurrentRecord,
                          QStringLiteral("Brak wyciągu bankowego o numerze \"%1\" w rejestrze.").arg(numer));
        }
        start = std::size_t(znaleziony) + 1;
        saldo = wiersze[std::size_t(znaleziony)].konc;
    }

    std::vector<Salda> zmienione;
    for (std::size_t i = start; i < wiersze.size(); ++i) {
        const Ogniwo &o = wiersze[i];
        const Money konc = saldo + o.ma - o.wn;
        if (o.poczNull || o.pocz != saldo || o.konc != konc)
            zmienione.push_back({o.rowid, saldo, konc});
        saldo = konc;
    }
    // Written in the order of the rows in the file: fewer page visits than
    // the chain order.
    std::sort(zmienione.begin(), zmienione.end(), [](const Salda &a, const Salda &b) { return a.rowid < b.rowid; });
    if (wartoJednymPrzebiegiem(zmienione.size(), wiersze.size()))
        zapiszJednymPrzebiegiem(db, zmienione);
    else
        zapiszPoJednym(db, zmienione);
    tx.commit();
}

} // namespace

void LancuchWyciagow(Database &db, qint32 indrba, const QString &numer, bool odPierwszego)
{
    try {
        lancuch(db, indrba, numer, odPierwszego);
    } catch (const platform::MoneyRangeError &) {
        throw;
    } catch (...) {
        cash::RzucBladProcedury(kProcedura);
    }
}

bool PrzeliczWyciagi(Database &db, qint32 indrba, const QString &numer, bool odPierwszego)
{
    try {
        LancuchWyciagow(db, indrba, numer, odPierwszego);
        return true;
    } catch (const cash::BladProcedury &e) {
        core::ErrorReport(e.blad(), e.procedura());
        return false;
    } catch (const platform::MoneyRangeError &) {
        core::ErrorReport(kProcedura);
        return false;
    }
}

} // namespace bank
