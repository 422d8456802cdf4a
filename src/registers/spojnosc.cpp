#include "registers/spojnosc.h"

#include "cash/raportdzienny.h"
#include "cash/saldakasy.h"
#include "core/errorreport.h"
#include "core/logowanie.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "numbering/numbering.h"
#include "platform/values/dates.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <tuple>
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
// In a register with automatic daily reports every document belongs to a
// report: one without a report number is as wrong as one whose number
// names no report.
const QString kPozaRaportem = QStringLiteral(
    "k.Indrka = ?1 AND (k.Numrap IS NULL OR k.Numrap = '' OR NOT EXISTS (SELECT 1 FROM karap r "
    "WHERE r.Indrka = k.Indrka AND r.Numer = k.Numrap))");

bool autoRaport(Database &db, qint32 rejestr)
{
    return db.scalar(QStringLiteral("SELECT AutoRaport FROM swrka WHERE Indrka = ?"), {rejestr}).toLongLong() != 0;
}

const QString &bezRaportu(bool dzienne)
{
    return dzienne ? kPozaRaportem : kBezRaportu;
}

// The register's reports in order.
const QString kRaporty = QStringLiteral(
    "SELECT rowid, Numer, SaldoPocz, SumaWn, SumaMa, SaldoKonc, wskzam FROM karap WHERE Indrka = ?1 "
    "ORDER BY rok, miesiac, Val(Numer), Numer");

// The documents that name a report, in the document order: one pass gives
// every report's sums and its first document, and the documents whose
// report does not exist. (A subquery per report for its first document
// made the planner walk the register in the document order once for every
// report.)
const QString kDokumentyRaportow = QStringLiteral(
    "SELECT Numrap, SaldoPocz, Wn, Ma, Inddok, Numer FROM kadok "
    "WHERE Indrka = ?1 AND Numrap IS NOT NULL AND Numrap <> '' ORDER BY rok, miesiac, Val(Numer), Numer");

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

// A document whose report number names no report of the register.
struct BezRaportu {
    QString dokument;   // its kind and number
    QString numrap;
};

// A beat of a long read: runs after each row (the test's progress, which may
// stop it), nothing when empty.
using Takt = std::function<void()>;

void takt(const Takt &t)
{
    if (t)
        t();
}

// The reports with their documents' sums and first documents; the
// documents naming no report go to `bezRaportu` when it is given.
std::vector<Raport> raportyCzytaj(Database &db, qint32 rejestr, std::vector<BezRaportu> *bezRaportu = nullptr,
                                  const Takt &t = {})
{
    Statement st = db.prepare(kRaporty);
    st.bindInt(1, rejestr);
    std::vector<Raport> r;
    QHash<QString, qsizetype> raport;   // a report number as a document writes it -> the report, or -1
    while (st.step()) {
        Raport x;
        x.rowid = st.value(0).toLongLong();
        x.numer = st.value(1).toString();
        x.pocz = kwota(st, 2);
        x.sumaWn = kwota(st, 3);
        x.sumaMa = kwota(st, 4);
        x.konc = kwota(st, 5);
        x.zamkniety = st.value(6).toLongLong() != 0;
        raport.insert(x.numer, qsizetype(r.size()));
        r.push_back(std::move(x));
        takt(t);
    }
    // A number written otherwise than the report's (other case, other
    // composition) is looked up as the database compares texts, once.
    Statement inny = db.prepare(QStringLiteral("SELECT rowid FROM karap WHERE Indrka = ? AND Numer = ?"));
    const auto ktory = [&](const QString &numrap) {
        const auto it = raport.constFind(numrap);
        if (it != raport.cend())
            return *it;
        inny.reset();
        inny.bindInt(1, rejestr);
        inny.bindText(2, numrap);
        qsizetype k = -1;
        if (inny.step()) {
            const qint64 rowid = inny.value(0).toLongLong();
            for (std::size_t i = 0; i < r.size() && k < 0; ++i)
                if (r[i].rowid == rowid)
                    k = qsizetype(i);
        }
        raport.insert(numrap, k);
        return k;
    };
    Statement dok = db.prepare(kDokumentyRaportow);
    dok.bindInt(1, rejestr);
    while (dok.step()) {
        takt(t);
        const QString numrap = dok.value(0).toString();
        const qsizetype k = ktory(numrap);
        if (k < 0) {
            if (bezRaportu)
                bezRaportu->push_back({dok.value(4).toString() + QLatin1Char(' ') + dok.value(5).toString(), numrap});
            continue;
        }
        Raport &x = r[std::size_t(k)];
        if (!x.dokumenty) {
            x.dokumenty = true;
            x.dokPocz = zero(kwota(dok, 1));
        }
        x.dokWn += zero(kwota(dok, 2));
        x.dokMa += zero(kwota(dok, 3));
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
    // Nothing of the register closed (the usual case): no walk needed.
    if (!db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM kadok WHERE Indrka = ?1 AND wskzam <> 0) "
                                  "OR EXISTS (SELECT 1 FROM karap WHERE Indrka = ?1 AND wskzam <> 0)"),
                   {rejestr})
             .toBool())
        return 0;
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
                biezace = zero(pocz).roundHalfEven2();
            pierwszy = false;
            const Money konc = biezace - zero(kwota(st, 1)).roundHalfEven2() + zero(kwota(st, 2)).roundHalfEven2();
            if ((pocz != biezace || kwota(st, 3) != konc) && st.value(4).toLongLong() != 0)
                ++n;
            biezace = konc;
        }
    }
    if (k.numery)
        n += db.scalar(QStringLiteral("SELECT count(*) FROM kadok k WHERE ") + bezRaportu(autoRaport(db, rejestr))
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

// A report of a register with automatic daily reports, as the repair
// places a day's report among them.
struct RaportDnia {
    qint64 rowid = 0;
    QString numer;
    QDate data;
    int rok = 0;
    int miesiac = 0;
    qint64 licznik = 0;   // the leading number

    // The report order: year, month, leading number, number.
    auto klucz() const { return std::tuple(rok, miesiac, licznik, numer); }
};

qint64 licznikNumeru(const QString &numer)
{
    return leadingCounter(numer).value_or(0);
}

std::vector<RaportDnia> raportyDni(Database &db, qint32 rejestr, const Takt &t = {})
{
    Statement st = db.prepare(QStringLiteral("SELECT rowid, Numer, Data, rok, miesiac FROM karap WHERE Indrka = ? "
                                             "ORDER BY rok, miesiac, Val(Numer), Numer"));
    st.bindInt(1, rejestr);
    std::vector<RaportDnia> r;
    while (st.step()) {
        RaportDnia x;
        x.rowid = st.value(0).toLongLong();
        x.numer = st.value(1).toString();
        x.data = platform::fromIsoDate(st.value(2).toString().left(10));
        x.rok = int(st.value(3).toLongLong());
        x.miesiac = int(st.value(4).toLongLong());
        x.licznik = licznikNumeru(x.numer);
        r.push_back(std::move(x));
        takt(t);
    }
    return r;
}

DbError bezNumeracjiRaportow()
{
    return bladNaprawy(QStringLiteral("Rejestr nie nadaje numerów raportom kasowym. Włącz automatyczną "
                                      "numerację - menu Narzędzia polecenie Parametry rejestru."));
}

// The number of a new report of day `dzien`. In the report order the days
// of a register's daily reports never go back (the save puts a document
// only into the last report, or into a new one of a later day), so the
// number must place the report after every report of an earlier day and
// before every report of a later one: the number its documents name, or
// the register's next number, or the one after the report of the day
// before, whichever is free and fits. When none does, the reports of the
// day's month that follow take the next numbers, and each renumbered report
// is added to `przenumerowane` as "old → new".
QString numerRaportuDnia(Database &db, qint32 rejestr, const QDate &dzien, const QString &numrap,
                         QStringList &przenumerowane)
{
    const std::vector<RaportDnia> raporty = raportyDni(db, rejestr);
    const RaportDnia *przed = nullptr;   // the last report of an earlier day
    const RaportDnia *po = nullptr;      // the first report of a later day
    for (const RaportDnia &r : raporty) {
        if (r.data.isValid() && r.data < dzien)
            przed = &r;
        else if (!po && (!r.data.isValid() || r.data > dzien))
            po = &r;
    }
    const auto jestRaport = [&](const QString &numer) {
        return std::any_of(raporty.begin(), raporty.end(), [&](const RaportDnia &r) { return r.numer == numer; })
            || !db.scalar(QStringLiteral("SELECT 1 FROM karap WHERE Indrka = ? AND Numer = ?"), {rejestr, numer})
                    .isNull();
    };
    const auto klucz = [&](const QString &numer) {
        return std::tuple(dzien.year(), dzien.month(), licznikNumeru(numer), numer);
    };
    const auto pasuje = [&](const QString &numer) {
        if (numer.isEmpty() || numer == QLatin1String("?") || jestRaport(numer))
            return false;
        return (!przed || przed->klucz() < klucz(numer)) && (!po || klucz(numer) < po->klucz());
    };
    if (pasuje(numrap))
        return numrap;
    const QString nastepny =
        NumerNastepny(db, QStringLiteral("karap"), QStringLiteral("swrka"), QStringLiteral("Data"), rejestr, dzien);
    if (pasuje(nastepny))
        return nastepny;

    NumeracjaRejestru numeracja;
    if (!NumerSzablonOdczyt(db, QStringLiteral("swrka"), rejestr, numeracja) || !numeracja.NumAuto)
        throw bezNumeracjiRaportow();
    const auto tenSamOkres = [&](const RaportDnia &r) {
        return r.rok == dzien.year() && (!numeracja.NumMiesieczna || r.miesiac == dzien.month());
    };
    qint64 licznik = przed && tenSamOkres(*przed) ? przed->licznik + 1 : 1;
    const auto utworz = [&](qint64 n, const QDate &data) {
        if (n >= std::numeric_limits<qint32>::max())
            throw bezNumeracjiRaportow();
        return NumberUtworz(qint32(n), data, numeracja.NumSzablon);
    };
    QString numer = utworz(licznik, dzien);
    if (pasuje(numer))
        return numer;

    // The reports of the day's month after it take the next numbers while
    // theirs would not follow; a number some other report holds is stepped
    // over.
    QSet<QString> dalsze;
    std::vector<const RaportDnia *> przesuwane;
    for (const RaportDnia &r : raporty)
        if ((!przed || r.klucz() > przed->klucz()) && r.rok == dzien.year() && r.miesiac == dzien.month()) {
            dalsze.insert(r.numer);
            przesuwane.push_back(&r);
        }
    while (jestRaport(numer) && !dalsze.contains(numer))
        numer = utworz(++licznik, dzien);
    std::vector<std::pair<const RaportDnia *, QString>> zmiany;
    qint64 ostatni = licznik;
    for (const RaportDnia *r : przesuwane) {
        if (r->licznik > ostatni)
            break;
        qint64 n = ostatni + 1;
        QString nowy = utworz(n, r->data);
        while (nowy == numer || (jestRaport(nowy) && !dalsze.contains(nowy)))
            nowy = utworz(++n, r->data);
        zmiany.emplace_back(r, nowy);
        ostatni = licznikNumeru(nowy);
    }
    // From the last, so that no number is held twice on the way.
    for (auto it = zmiany.rbegin(); it != zmiany.rend(); ++it) {
        db.execute(QStringLiteral("UPDATE karap SET Numer = ? WHERE rowid = ?"), {it->second, it->first->rowid});
        db.execute(QStringLiteral("UPDATE kadok SET Numrap = ? WHERE Indrka = ? AND Numrap = ?"),
                   {it->second, rejestr, it->first->numer});
    }
    for (const auto &[r, nowy] : zmiany)
        przenumerowane << r->numer + QStringLiteral(" → ") + nowy;
    if (!db.scalar(QStringLiteral("SELECT 1 FROM karap WHERE Indrka = ? AND Numer = ?"), {rejestr, numer}).isNull())
        throw bezNumeracjiRaportow();
    return numer;
}

// Puts every document of a register with automatic daily reports that
// belongs to no report into the report of its day: the day's report when
// there is one, else a new one placed among the reports by its day (see
// numerRaportuDnia). Each report that gains a document is rebuilt from its
// day's documents, day by day in date order. The reports renumbered on the
// way are added to `przenumerowane`.
void doRaportowDnia(Database &db, qint32 rejestr, QStringList &przenumerowane, const Takt &t)
{
    struct Dzien {
        QDate data;
        QList<qint64> dokumenty;   // rowids
        QString numrap;            // the first report number a document names
    };
    std::vector<Dzien> dni;
    {
        Statement st = db.prepare(QStringLiteral("SELECT k.rowid, k.Data, k.Numrap FROM kadok k WHERE ") + kPozaRaportem
                                  + QStringLiteral(" ORDER BY k.Data, k.rok, k.miesiac, Val(k.Numer), k.Numer"));
        st.bindInt(1, rejestr);
        while (st.step()) {
            takt(t);
            const QDate data = platform::fromIsoDate(st.value(1).toString());
            if (!data.isValid())
                throw bladNaprawy(QStringLiteral("Dokument kasowy bez daty nie może należeć do dziennego raportu."));
            if (dni.empty() || dni.back().data != data)
                dni.push_back({data, {}, {}});
            dni.back().dokumenty << st.value(0).toLongLong();
            if (dni.back().numrap.isEmpty())
                dni.back().numrap = st.value(2).toString();
        }
    }
    for (const Dzien &d : dni) {
        takt(t);
        QString numer = db.scalar(QStringLiteral("SELECT Numer FROM karap WHERE Indrka = ? AND Data = ? "
                                                 "ORDER BY Val(Numer), Numer LIMIT 1"),
                                  {rejestr, d.data})
                            .toString();
        if (numer.isEmpty())
            numer = numerRaportuDnia(db, rejestr, d.data, d.numrap, przenumerowane);
        for (const qint64 rowid : d.dokumenty)
            db.execute(QStringLiteral("UPDATE kadok SET Numrap = ? WHERE rowid = ?"), {numer, rowid});
        if (const std::optional<cash::Odmowa> o =
                cash::AktualizujRaportKasowy(db, rejestr, numer, d.data, core::UzytkownikId))
            throw bladNaprawy(o->tekst);
    }
}

// The reports of a register with automatic daily reports out of their
// days' order: a report whose day is earlier than the day of a report
// before it in the report order (the save would take it for the last one).
QStringList raportyPozaKolejnosciaDni(Database &db, qint32 rejestr, const Takt &t)
{
    QStringList out;
    QDate najpozniejszy;
    for (const RaportDnia &r : raportyDni(db, rejestr, t)) {
        if (!r.data.isValid())
            continue;
        if (najpozniejszy.isValid() && r.data < najpozniejszy)
            out << r.numer;
        else
            najpozniejszy = r.data;
    }
    return out;
}

// Puts the daily reports of each month into the order of their days: the
// month's report numbers, in their order, go to its reports in the order
// of their days. Each renumbered report is added to `przenumerowane`.
void raportyWKolejnosciDni(Database &db, qint32 rejestr, QStringList &przenumerowane, const Takt &t)
{
    const std::vector<RaportDnia> raporty = raportyDni(db, rejestr, t);
    std::vector<std::pair<const RaportDnia *, QString>> zmiany;
    for (std::size_t od = 0; od < raporty.size();) {
        std::size_t doo = od;
        while (doo < raporty.size() && raporty[doo].rok == raporty[od].rok
               && raporty[doo].miesiac == raporty[od].miesiac)
            ++doo;
        std::vector<const RaportDnia *> wgDni;
        bool daty = true;
        for (std::size_t i = od; i < doo; ++i) {
            wgDni.push_back(&raporty[i]);
            daty = daty && raporty[i].data.isValid();
        }
        if (daty) {
            std::stable_sort(wgDni.begin(), wgDni.end(),
                             [](const RaportDnia *a, const RaportDnia *b) { return a->data < b->data; });
            for (std::size_t i = od; i < doo; ++i)
                if (wgDni[i - od]->numer != raporty[i].numer)
                    zmiany.emplace_back(wgDni[i - od], raporty[i].numer);
        }
        od = doo;
    }
    // The numbers change places: each report goes through a number of its
    // own first, so that no number is held twice on the way.
    const auto przejsciowy = [](const RaportDnia *r) { return QStringLiteral("\x01%1").arg(r->rowid); };
    for (const auto &[r, nowy] : zmiany) {
        db.execute(QStringLiteral("UPDATE karap SET Numer = ? WHERE rowid = ?"), {przejsciowy(r), r->rowid});
        db.execute(QStringLiteral("UPDATE kadok SET Numrap = ? WHERE Indrka = ? AND Numrap = ?"),
                   {przejsciowy(r), rejestr, r->numer});
    }
    for (const auto &[r, nowy] : zmiany) {
        db.execute(QStringLiteral("UPDATE karap SET Numer = ? WHERE rowid = ?"), {nowy, r->rowid});
        db.execute(QStringLiteral("UPDATE kadok SET Numrap = ? WHERE Indrka = ? AND Numrap = ?"),
                   {nowy, rejestr, przejsciowy(r)});
        przenumerowane << r->numer + QStringLiteral(" → ") + nowy;
    }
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
    struct Przerwany {};
    const auto status = [&](const char *text) {
        if (postep && !postep(QString::fromUtf8(text), -1, maks))
            throw Przerwany{};
    };
    const auto krok = [&] {
        ++licznik;
        if (postep && !postep(QString(), licznik, maks))
            throw Przerwany{};
    };
    // A row read on the way to a check's findings: the screen catches up
    // and the user may stop, the counter stays.
    const Takt puls = [&] {
        if (postep && !postep(QString(), licznik, maks))
            throw Przerwany{};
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
                // The document's kind and number, read only for a finding.
                const auto uwaga = [&](const QString &tekst) {
                    w.uwagi << st.value(0).toString() + QLatin1Char(' ') + st.value(1).toString() + tekst;
                    w.bladSaldDok = true;
                };
                const Kwota pocz = kwota(st, 2);
                if (jestPoprzedni && pocz && *pocz != poprzednie)
                    uwaga(QStringLiteral(" - błąd salda początkowego"));
                // The amounts as the documents show them (the chain's rule).
                const Money c = zero(pocz) - zero(kwota(st, 3)).roundHalfEven2() + zero(kwota(st, 4)).roundHalfEven2();
                const Kwota konc = kwota(st, 5);
                if (!konc || *konc != c)
                    uwaga(QStringLiteral(" - błąd sald dokumentu (Pocz + Ma - Wn <> Konc)"));
                poprzednie = c;
                jestPoprzedni = true;
                krok();
            }
        }
        // The report check's read finds the documents naming no report too.
        std::vector<BezRaportu> bezRaportu;
        if (opcje.saldaRaportow) {
            status("Sprawdzanie sald raportów...");
            bool jestPoprzedni = false;
            Money poprzednie;
            for (const Raport &r : raportyCzytaj(db, rejestr, opcje.raporty ? &bezRaportu : nullptr, puls)) {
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
            if (!opcje.saldaRaportow)
                raportyCzytaj(db, rejestr, &bezRaportu, puls);
            for (const BezRaportu &b : bezRaportu) {
                w.uwagi << b.dokument + QStringLiteral(" - wskazanie do nieistniejącego raportu nr ") + b.numrap;
                w.bladNumRap = true;
            }
            // With automatic daily reports every document belongs to the
            // report of its day: one without a report number is a finding too.
            if (autoRaport(db, rejestr)) {
                Statement st = db.prepare(QStringLiteral(
                    "SELECT k.Inddok, k.Numer FROM kadok k WHERE k.Indrka = ?1 AND (k.Numrap IS NULL OR k.Numrap = '') "
                    "ORDER BY k.rok, k.miesiac, Val(k.Numer), k.Numer"));
                st.bindInt(1, rejestr);
                while (st.step()) {
                    puls();
                    w.uwagi << st.value(0).toString() + QLatin1Char(' ') + st.value(1).toString()
                                   + QStringLiteral(" - dokument nie należy do dziennego raportu kasowego");
                    w.bladNumRap = true;
                }
                // The reports follow their days: the save takes the last
                // report in the number order for the latest one.
                for (const QString &numer : raportyPozaKolejnosciaDni(db, rejestr, puls)) {
                    w.uwagi << QStringLiteral("RK ") + numer
                            + QStringLiteral(" - raport dzienny z datą wcześniejszą niż raport przed nim");
                    w.bladNumRap = true;
                }
            }
        }
        w.wykonany = true;
    } catch (const Przerwany &) {
        w.przerwany = true;
    } catch (...) {
        w.blad = core::ErrorCurrent().description;
        core::ErrorReport(QStringLiteral("TestWykonaj"));
    }
    return w;
}

WynikNaprawy Napraw(Database &db, const SpojnoscWynik &test, const SpojnoscOpcje &opcje, core::Rozmowa &ask,
                    const KrokNaprawy &krok)
{
    const qint32 rejestr = test.rejestr;
    const QString tytul = QStringLiteral("Naprawa rejestru");
    if (const core::Prawo prawo = core::UserPrawo(QStringLiteral("swrka"), rejestr); prawo != core::Prawo::Edycja) {
        ask.komunikat(core::MessageBox::Information, tytul,
                      core::OdmowaPrawa(prawo, QStringLiteral("Nie posiadasz uprawnień do zmiany dokumentów tego "
                                                              "rejestru. Naprawa nie zostanie wykonana.")));
        return WynikNaprawy::Odmowa;
    }
    if (!ask.pytanie(core::MessageBox::Question, tytul, kPytanieNaprawa, false))
        return WynikNaprawy::Odmowa;

    Kroki k;
    k.dokumenty = opcje.saldaKasy && test.bladSaldDok;
    k.numery = opcje.raporty && test.bladNumRap;
    k.sumy = opcje.saldaRaportow && test.bladSumRap;
    k.salda = opcje.saldaRaportow && test.bladSaldRap;

    try {
        const qint64 zamkniete = zamknieteDoZmiany(db, rejestr, k);
        if (zamkniete > 0
            && !ask.pytanie(core::MessageBox::Warning, tytul,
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
    // The work begins: each stage is a step, and so is every thousandth
    // row read or written within it.
    QString etap;
    qint64 wiersze = 0;
    const auto stadium = [&](const char *co) {
        etap = QString::fromUtf8(co);
        if (krok)
            krok(etap);
    };
    const Takt puls = [&] {
        if (krok && ++wiersze % 1000 == 0)
            krok(etap);
    };
    // What the routines report inside the transaction is shown after it.
    core::ErrorHold przechwyt;
    QStringList przenumerowane;   // reports that took new numbers, "old → new"
    try {
        Transaction tx(db);
        if (k.dokumenty) {
            stadium("przeliczanie sald dokumentów kasowych");
            const QVariant pierwszy = db.scalar(QStringLiteral("SELECT Numer FROM kadok WHERE Indrka = ? ORDER BY ")
                                                    + QLatin1StringView(kDocumentOrder) + QStringLiteral(" LIMIT 1"),
                                                {rejestr});
            if (!pierwszy.isNull() && !cash::PrzeliczDokKasy(db, rejestr, pierwszy.toString(), true))
                throw bladNaprawy(QStringLiteral("Nie przeliczono sald dokumentów kasowych."));
        }
        if (k.numery) {
            // With automatic daily reports a document outside every report
            // blocks the register's saves: it goes into its day's report.
            stadium("numery raportów dokumentów");
            if (autoRaport(db, rejestr)) {
                raportyWKolejnosciDni(db, rejestr, przenumerowane, puls);
                doRaportowDnia(db, rejestr, przenumerowane, puls);
            }
            else
                db.execute(QStringLiteral("UPDATE kadok SET Numrap = NULL WHERE rowid IN (SELECT k.rowid FROM kadok k "
                                          "WHERE ")
                               + kBezRaportu + QLatin1Char(')'),
                           {rejestr});
        }
        if (k.sumy || k.salda) {
            stadium("sumy i salda raportów kasowych");
            std::vector<Raport> raporty = raportyCzytaj(db, rejestr, nullptr, puls);
            raportyNapraw(raporty, k.sumy, k.salda);
            Statement st = db.prepare(QStringLiteral(
                "UPDATE karap SET SaldoPocz = ?, SumaWn = ?, SumaMa = ?, SaldoKonc = ? WHERE rowid = ?"));
            for (const Raport &r : raporty) {
                puls();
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
        // The user learns of new report numbers before they are stored.
        if (!przenumerowane.isEmpty()) {
            busy.zwolnij();
            ask.komunikat(core::MessageBox::Information, tytul,
                          QStringLiteral("Aby raporty kasowe następowały po sobie w kolejności dni, naprawa nadała "
                                         "nowe numery raportom:\n")
                              + przenumerowane.join(QLatin1Char('\n')));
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
