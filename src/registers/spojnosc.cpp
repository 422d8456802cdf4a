#include "registers/spojnosc.h"

#include "cash/saldakasy.h"
#include "core/errorreport.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "numbering/numbering.h"

#include <optional>
#include <vector>

namespace registers {

using platform::Money;
using platform::db::Database;
using platform::db::DbError;
using platform::db::Statement;
using platform::db::Transaction;

const QString kPytanieNaprawa = QStringLiteral(
    "Program naprawi niezgodności występujące w rejestre. Naprawa wiązać się będzie ze zmianami sald początkowych i "
    "końcowych dokumentów oraz raportów kasowych. Operacja ta jest NIEODWRACALNA. Naprawić rejestr dokumentów i "
    "raportów kasowych?");

namespace {

using Kwota = std::optional<Money>;

Kwota kwota(const Statement &st, int column)
{
    const QVariant v = st.value(column);
    if (v.isNull())
        return std::nullopt;
    return Money::fromRaw(v.toLongLong());
}

Money zero(const Kwota &k)
{
    return k.value_or(Money());
}

QVariant doBazy(const Kwota &k)
{
    return k ? QVariant::fromValue(*k) : QVariant();
}

// A document names no report when its Numrap is not empty and no report of
// the register has that number.
const QString kBezRaportu = QStringLiteral(
    "k.Indrka = ?1 AND k.Numrap IS NOT NULL AND k.Numrap <> '' AND NOT EXISTS (SELECT 1 FROM karap r "
    "WHERE r.Indrka = k.Indrka AND r.Numer = k.Numrap)");

// The register's reports in order, with their documents' sums, whether
// they have documents, and the opening balance of the first of them.
const QString kRaporty = QStringLiteral(
    "SELECT r.rowid, r.Numer, r.SaldoPocz, r.SumaWn, r.SumaMa, r.SaldoKonc, r.wskzam, s.w, s.m, s.n, "
    "(SELECT k.SaldoPocz FROM kadok k WHERE k.Indrka = r.Indrka AND k.Numrap = r.Numer "
    "ORDER BY k.rok, k.miesiac, Val(k.Numer), k.Numer LIMIT 1) "
    "FROM karap r LEFT JOIN (SELECT Numrap, sum(ifnull(Wn, 0)) AS w, sum(ifnull(Ma, 0)) AS m, count(*) AS n "
    "FROM kadok WHERE Indrka = ?1 AND Numrap IS NOT NULL AND Numrap <> '' GROUP BY Numrap) s "
    "ON s.Numrap = r.Numer WHERE r.Indrka = ?1 ORDER BY r.rok, r.miesiac, Val(r.Numer), r.Numer");

struct Raport {
    qint64 rowid = 0;
    QString numer;
    Kwota pocz, sumaWn, sumaMa, konc;
    bool zamkniety = false;
    Money dokWn, dokMa;      // the sums of its documents
    bool dokumenty = false;  // it has documents
    Money dokPocz;           // the opening balance of its first document
    bool zmieniony = false;
};

std::vector<Raport> raportyCzytaj(Database &db, qint32 rejestr)
{
    Statement st = db.prepare(kRaporty);
    st.bindInt(1, rejestr);
    std::vector<Raport> r;
    while (st.step()) {
        Raport x;
        x.rowid = st.value(0).toLongLong();
        x.numer = st.value(1).toString();
        x.pocz = kwota(st, 2);
        x.sumaWn = kwota(st, 3);
        x.sumaMa = kwota(st, 4);
        x.konc = kwota(st, 5);
        x.zamkniety = st.value(6).toLongLong() != 0;
        x.dokWn = zero(kwota(st, 7));
        x.dokMa = zero(kwota(st, 8));
        x.dokumenty = st.value(9).toLongLong() > 0;
        x.dokPocz = zero(kwota(st, 10));
        r.push_back(std::move(x));
    }
    return r;
}

DbError bladNaprawy(const QString &opis)
{
    return DbError(core::blad::NieprawidlowyArgument, opis);
}

// The reports' new sums (`sumy`) and balance chain (`salda`), worked out in
// memory; the reports that change are marked. The chain is rebuilt from the
// documents: a report with documents opens at its first document's opening
// balance (the documents' own chain is repaired first), one without opens
// at the close of the report before it.
void raportyNapraw(std::vector<Raport> &raporty, bool sumy, bool salda)
{
    const auto bezPoczatku = [](const Raport &r) {
        return bladNaprawy(QStringLiteral("Raport kasowy nr %1 nie ma salda początkowego.").arg(r.numer));
    };
    if (sumy)
        for (Raport &r : raporty) {
            if (zero(r.sumaWn) == r.dokWn && zero(r.sumaMa) == r.dokMa)
                continue;
            if (!r.pocz)
                throw bezPoczatku(r);
            const auto brakZera = [](Money m) { return m == Money() ? Kwota() : Kwota(m); };
            r.sumaWn = brakZera(r.dokWn);
            r.sumaMa = brakZera(r.dokMa);
            r.konc = brakZera(*r.pocz - r.dokWn + r.dokMa);
            r.zmieniony = true;
        }
    if (salda)
        for (std::size_t i = 0; i < raporty.size(); ++i) {
            Raport &r = raporty[i];
            if (r.dokumenty && r.pocz != r.dokPocz) {
                r.pocz = r.dokPocz;
                r.zmieniony = true;
            }
            if (!r.pocz)
                throw bezPoczatku(r);
            const Money c = *r.pocz - zero(r.sumaWn) + zero(r.sumaMa);
            // The report's own closing balance, then the next one's opening.
            if (zero(r.konc) != c) {
                r.konc = c;
                r.zmieniony = true;
            }
            if (i + 1 < raporty.size() && !raporty[i + 1].dokumenty) {
                Raport &n = raporty[i + 1];
                if (!n.pocz || *n.pocz != c) {
                    n.pocz = c;
                    n.konc = c + zero(n.sumaMa) - zero(n.sumaWn);
                    n.zmieniony = true;
                }
            }
        }
}

// Which steps the repair runs.
struct Kroki {
    bool dokumenty = false;
    bool numery = false;
    bool sumy = false;
    bool salda = false;
};

// The rows of closed months that the repair would rewrite.
qint64 zamknieteDoZmiany(Database &db, qint32 rejestr, const Kroki &k)
{
    qint64 n = 0;
    if (k.dokumenty) {
        Statement st = db.prepare(QStringLiteral("SELECT SaldoPocz, Wn, Ma, SaldoKonc, wskzam FROM kadok "
                                                 "WHERE Indrka = ? ORDER BY ")
                                  + QLatin1StringView(kDocumentOrder));
        st.bindInt(1, rejestr);
        bool pierwszy = true;
        Money biezace;
        while (st.step()) {
            const Kwota pocz = kwota(st, 0);
            if (pierwszy)
                biezace = zero(pocz);
            pierwszy = false;
            const Money konc = biezace - zero(kwota(st, 1)) + zero(kwota(st, 2));
            if ((pocz != biezace || kwota(st, 3) != konc) && st.value(4).toLongLong() != 0)
                ++n;
            biezace = konc;
        }
    }
    if (k.numery)
        n += db.scalar(QStringLiteral("SELECT count(*) FROM kadok k WHERE ") + kBezRaportu
                           + QStringLiteral(" AND k.wskzam <> 0"),
                       {rejestr})
                 .toLongLong();
    if (k.sumy || k.salda) {
        std::vector<Raport> raporty = raportyCzytaj(db, rejestr);
        raportyNapraw(raporty, k.sumy, k.salda);
        for (const Raport &r : raporty)
            n += r.zmieniony && r.zamkniety ? 1 : 0;
    }
    return n;
}

} // namespace

qint64 ObliczLiczRek(Database &db, qint32 rejestr)
{
    try {
        return db.scalar(QStringLiteral("SELECT (SELECT count(*) FROM kadok WHERE Indrka = ?1) "
                                        "+ (SELECT count(*) FROM karap WHERE Indrka = ?1)"),
                         {rejestr})
            .toLongLong();
    } catch (...) {
        core::ErrorReport(QStringLiteral("ObliczLiczRek"));
        return -1;
    }
}

SpojnoscWynik TestWykonaj(Database &db, qint32 rejestr, const SpojnoscOpcje &opcje, const SpojnoscPostep &postep)
{
    SpojnoscWynik w;
    w.rejestr = rejestr;
    const qint64 n = ObliczLiczRek(db, rejestr);
    if (n < 0) {
        w.blad = QStringLiteral("Nie można policzyć dokumentów i raportów kasowych rejestru.");
        return w;
    }
    if (n < 1) {
        w.wykonany = true;
        return w;
    }
    const qint64 maks = n + 2;
    qint64 licznik = 0;
    const auto status = [&](const char *text) {
        if (postep)
            postep(QString::fromUtf8(text), -1, maks);
    };
    const auto krok = [&] {
        ++licznik;
        if (postep)
            postep(QString(), licznik, maks);
    };
    try {
        if (opcje.saldaKasy) {
            status("Sprawdzanie sald dokumentów...");
            Statement st = db.prepare(QStringLiteral("SELECT Inddok, Numer, SaldoPocz, Wn, Ma, SaldoKonc FROM kadok "
                                                     "WHERE Indrka = ? ORDER BY ")
                                      + QLatin1StringView(kDocumentOrder));
            st.bindInt(1, rejestr);
            bool jestPoprzedni = false;
            Money poprzednie;
            while (st.step()) {
                const QString opis = st.value(0).toString() + QLatin1Char(' ') + st.value(1).toString();
                const Kwota pocz = kwota(st, 2);
                if (jestPoprzedni && pocz && *pocz != poprzednie) {
                    w.uwagi << opis + QStringLiteral(" - błąd salda początkowego");
                    w.bladSaldDok = true;
                }
                const Money c = zero(pocz) - zero(kwota(st, 3)) + zero(kwota(st, 4));
                const Kwota konc = kwota(st, 5);
                if (!konc || *konc != c) {
                    w.uwagi << opis + QStringLiteral(" - błąd sald dokumentu (Pocz + Ma - Wn <> Konc)");
                    w.bladSaldDok = true;
                }
                poprzednie = c;
                jestPoprzedni = true;
                krok();
            }
        }
        if (opcje.saldaRaportow) {
            status("Sprawdzanie sald raportów...");
            bool jestPoprzedni = false;
            Money poprzednie;
            for (const Raport &r : raportyCzytaj(db, rejestr)) {
                const QString opis = QStringLiteral("RK ") + r.numer;
                if (r.pocz && jestPoprzedni && *r.pocz != poprzednie) {
                    w.uwagi << opis + QStringLiteral(" - błąd salda początkowego raportu");
                    w.bladSaldRap = true;
                }
                if (r.pocz && r.dokumenty && *r.pocz != r.dokPocz) {
                    w.uwagi << opis
                            + QStringLiteral(" - błąd salda początkowego raportu (Pocz <> Pocz pierwszego dokumentu)");
                    w.bladSaldRap = true;
                }
                if (zero(r.sumaWn) != r.dokWn || zero(r.sumaMa) != r.dokMa) {
                    w.uwagi << opis + QStringLiteral(" - błąd sum Wn, Ma dokumentów w raporcie kasowym");
                    w.bladSumRap = true;
                }
                if (!r.pocz) {
                    // Nothing to compute the closing balance from.
                    w.uwagi << opis + QStringLiteral(" - brak salda początkowego raportu");
                    w.bladSaldRap = true;
                    jestPoprzedni = false;
                } else {
                    const Money c = *r.pocz - zero(r.sumaWn) + zero(r.sumaMa);
                    if (zero(r.konc) != c) {
                        w.uwagi << opis + QStringLiteral(" - błąd sald raportu kasowego");
                        w.bladSaldRap = true;
                    }
                    poprzednie = c;
                    jestPoprzedni = true;
                }
                krok();
            }
        }
        if (opcje.raporty) {
            status("Sprawdzanie raportów kasowych...");
            Statement st = db.prepare(QStringLiteral("SELECT k.Inddok, k.Numer, k.Numrap FROM kadok k WHERE ") + kBezRaportu
                                      + QStringLiteral(" ORDER BY k.rok, k.miesiac, Val(k.Numer), k.Numer"));
            st.bindInt(1, rejestr);
            while (st.step()) {
                w.uwagi << st.value(0).toString() + QLatin1Char(' ') + st.value(1).toString()
                        + QStringLiteral(" - wskazanie do nieistniejącego raportu nr ") + st.value(2).toString();
                w.bladNumRap = true;
            }
        }
        w.wykonany = true;
    } catch (...) {
        w.blad = core::ErrorCurrent().description;
        core::ErrorReport(QStringLiteral("TestWykonaj"));
    }
    return w;
}

WynikNaprawy Napraw(Database &db, const SpojnoscWynik &test, const SpojnoscOpcje &opcje, core::Rozmowa &ask)
{
    const qint32 rejestr = test.rejestr;
    const QString tytul = QStringLiteral("Naprawa rejestru");
    if (core::UserReadOnly(QStringLiteral("swrka"), rejestr)) {
        ask.komunikat(QMessageBox::Information, tytul,
                      QStringLiteral("Nie posiadasz uprawnień do zmiany dokumentów tego rejestru. Naprawa nie "
                                     "zostanie wykonana."));
        return WynikNaprawy::Odmowa;
    }
    if (!ask.pytanie(QMessageBox::Question, tytul, kPytanieNaprawa, false))
        return WynikNaprawy::Odmowa;

    Kroki k;
    k.dokumenty = opcje.saldaKasy && test.bladSaldDok;
    k.numery = opcje.raporty && test.bladNumRap;
    k.sumy = opcje.saldaRaportow && test.bladSumRap;
    k.salda = opcje.saldaRaportow && test.bladSaldRap;

    try {
        const qint64 zamkniete = zamknieteDoZmiany(db, rejestr, k);
        if (zamkniete > 0
            && !ask.pytanie(QMessageBox::Warning, tytul,
                            QStringLiteral("Naprawa zmieni dokumenty lub raporty kasowe zamkniętych miesięcy "
                                           "(%1). Naprawić także te dokumenty?")
                                .arg(zamkniete),
                            false))
            return WynikNaprawy::Odmowa;
    } catch (...) {
        core::ErrorReport(QStringLiteral("Napraw"));
        return WynikNaprawy::Blad;
    }

    core::Klepsydra busy;
    // What the routines report inside the transaction is shown after it.
    core::ErrorHold przechwyt;
    try {
        Transaction tx(db);
        if (k.dokumenty) {
            const QVariant pierwszy = db.scalar(QStringLiteral("SELECT Numer FROM kadok WHERE Indrka = ? ORDER BY ")
                                                    + QLatin1StringView(kDocumentOrder) + QStringLiteral(" LIMIT 1"),
                                                {rejestr});
            if (!pierwszy.isNull() && !cash::PrzeliczDokKasy(db, rejestr, pierwszy.toString(), true))
                throw bladNaprawy(QStringLiteral("Nie przeliczono sald dokumentów kasowych."));
        }
        if (k.numery)
            db.execute(QStringLiteral("UPDATE kadok SET Numrap = NULL WHERE rowid IN (SELECT k.rowid FROM kadok k "
                                      "WHERE ")
                           + kBezRaportu + QLatin1Char(')'),
                       {rejestr});
        if (k.sumy || k.salda) {
            std::vector<Raport> raporty = raportyCzytaj(db, rejestr);
            raportyNapraw(raporty, k.sumy, k.salda);
            Statement st = db.prepare(QStringLiteral(
                "UPDATE karap SET SaldoPocz = ?, SumaWn = ?, SumaMa = ?, SaldoKonc = ? WHERE rowid = ?"));
            for (const Raport &r : raporty) {
                if (!r.zmieniony)
                    continue;
                st.reset();
                st.bind(1, doBazy(r.pocz));
                st.bind(2, doBazy(r.sumaWn));
                st.bind(3, doBazy(r.sumaMa));
                st.bind(4, doBazy(r.konc));
                st.bindInt(5, r.rowid);
                st.exec();
            }
        }
        tx.commit();
    } catch (...) {
        // Rolled back: the register is as it was before the repair.
        const bool zgloszony = przechwyt.held();
        przechwyt.show();
        if (!zgloszony)
            core::ErrorReport(QStringLiteral("Napraw"));
        return WynikNaprawy::Blad;
    }
    przechwyt.show();
    return WynikNaprawy::Naprawiono;
}

} // namespace registers
