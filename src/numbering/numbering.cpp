#include "numbering/numbering.h"

#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/record.h"
#include "core/rozmowa.h"
#include "numbering/sqlnames.h"
#include "platform/db/functions.h"
#include "platform/values/dates.h"
#include "platform/values/numbers.h"

#include <limits>

namespace registers {

using platform::db::DbError;

namespace {

const QString kNumer = QStringLiteral("Numer");
const QString kMonth = QStringLiteral("Miesiąc");
const QString kYear4 = QStringLiteral("Rok[4]");
const QString kYear2 = QStringLiteral("Rok[2]");
const QString kSlash = QStringLiteral("/");

const QString kNoNumbering = QStringLiteral(
    "Brak definicji sposobu numeracji. Zdefiniuj sposób numeracji - menu Narzędzia polecenie "
    "Parametry rejestru.");
const QString kNoDateMonthly = QStringLiteral(
    "Brak daty dokumentu. Przy numeracji miesięcznej wymagane jest wprowadzenie daty wystawienia "
    "dokumentu.");

bool isDateValue(const QString &s)
{
    return s == kSlash + kMonth || s == kSlash + kYear4 || s == kSlash + kYear2;
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v % 100, 2, 10, QLatin1Char('0'));
}

// The composition itself; nullopt when the template needs a part of a date
// that is not there.
std::optional<QString> compose(qint32 counter, const QDate &date, const QString &numberTemplate)
{
    QString n = numberTemplate;
    n.replace(kNumer, QString::number(counter));
    const bool month = n.contains(kSlash + kMonth);
    const bool year4 = n.contains(kSlash + kYear4);
    const bool year2 = n.contains(kSlash + kYear2);
    if ((month || year4 || year2) && !date.isValid())
        return std::nullopt;
    if (month)
        n.replace(kMonth, twoDigits(date.month()));
    if (n.contains(kSlash + kYear4))
        n.replace(kYear4, QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')));
    if (n.contains(kSlash + kYear2))
        n.replace(kYear2, twoDigits(date.year()));
    return n;
}

// A leading number as Val gives it (a whole number or a fraction) as a
// counter: the nearest whole number, halves to the even one; empty when it
// does not fit.
std::optional<qint32> counterOf(const QVariant &v)
{
    const auto whole = platform::roundToWhole(v, std::numeric_limits<qint32>::min(),
                                              std::numeric_limits<qint32>::max());
    if (!whole)
        return std::nullopt;
    return qint32(*whole);
}

// The counter of a stored number, or the overflow error.
qint32 counterOfNumber(const QString &number)
{
    const std::optional<qint32> c = counterOf(platform::db::val(number));
    if (!c)
        throw overflowError();
    return *c;
}

QDate dateOf(const QVariant &v)
{
    return v.isNull() ? QDate() : platform::fromIsoDate(v.toString());
}

// The register id of a routine that accepts a null one, as a number.
qint64 idOf(const QVariant &registerId)
{
    bool ok = false;
    const qint64 id = registerId.toLongLong(&ok);
    if (!ok)
        throw programFailure(core::blad::NiezgodnoscTypow,
                             QStringLiteral("Nieprawidłowy identyfikator rejestru: %1.").arg(registerId.toString()));
    return id;
}

// The last document of a period by its number: the highest leading number
// (Val(Numer)); of equal ones the latest month, then the highest number in
// the document order. nullopt when the period has none. The date column is
// read only when named.
struct LastDoc {
    QVariant value;   // Val(Numer), as the database gives it
    QString number;
    QDate date;
};

// Each month is one probe: its first row in the document order read
// backwards, which the index on (register, year, month, Val(Numer), Numer)
// gives without reading the month's other rows. Once a month has given a
// document, a later month's probe asks only for a number at or above it, so
// the database compares the numbers (whole ones and fractions alike, as max()
// does) and the probe of a month below it ends at once. A year walks its
// months through the index (the next month present after the last one
// probed, as the database holds it), so every month the register holds
// counts, whatever its value.
std::optional<LastDoc> lastOfPeriod(Database &db, const QString &documentTable,
                                    const QString &registerTable, const QString &dateColumn,
                                    qint32 registerId, const QDate &date, bool monthly)
{
    const QString table = core::SqlName(documentTable);
    const QString reg = registerColumn(registerTable);
    const QString probeSql = QStringLiteral(
        "SELECT Val(Numer), Numer, %1 FROM %2 WHERE %3 = ? AND Rok = ? AND Miesiac = ?%4 "
        "ORDER BY Val(Numer) DESC, Numer DESC LIMIT 1")
        .arg(dateColumn.isEmpty() ? QStringLiteral("NULL") : core::SqlName(dateColumn), table, reg);
    auto first = db.prepare(probeSql.arg(QString()));
    auto atOrAbove = db.prepare(probeSql.arg(QStringLiteral(" AND Val(Numer) >= ?")));
    std::optional<LastDoc> last;
    const auto probeMonth = [&](const QVariant &month) {
        auto &probe = last ? atOrAbove : first;
        probe.reset();
        probe.bindInt(1, registerId);
        probe.bindInt(2, date.year());
        probe.bind(3, month);
        if (last)
            probe.bind(4, last->value);
        if (probe.step())
            last = LastDoc{probe.value(0), probe.value(1).toString(), dateOf(probe.value(2))};
    };
    if (monthly) {
        probeMonth(date.month());
        return last;
    }
    auto next = db.prepare(QStringLiteral("SELECT min(Miesiac) FROM %1 WHERE %2 = ? AND Rok = ? AND Miesiac > ?")
                               .arg(table, reg));
    next.bindInt(1, registerId);
    next.bindInt(2, date.year());
    QVariant month = std::numeric_limits<qint64>::min();
    for (;;) {
        next.reset();
        next.bind(3, month);
        if (!next.step())
            break;
        month = next.value(0);
        if (month.isNull())
            break;
        probeMonth(month);
    }
    return last;
}

QString label(const char *procedure, const QString &documentTable, const QString &registerTable,
              const QString &dateColumn)
{
    return QString::fromLatin1(procedure) + u':' + documentTable + u':' + registerTable + u':'
        + dateColumn;
}

} // namespace

std::optional<qint32> leadingCounter(QStringView number)
{
    return counterOf(platform::db::val(number));
}

// ---------------------------------------------------------------------------
// Template editor
// ---------------------------------------------------------------------------

QList<QPair<QString, QString>> templateDateChoices()
{
    return {{QStringLiteral("(brak)"), QString()},
            {kMonth, kSlash + kMonth},
            {QStringLiteral("Rok [2]"), kSlash + kYear2},
            {QStringLiteral("Rok [4]"), kSlash + kYear4}};
}

QPair<QString, QString> templateFirstChoice()
{
    return {kNumer, kNumer};
}

void NumerSzablonRozbij(const QString &numberTemplate, TemplateParts &parts)
{
    if (numberTemplate.isEmpty())
        return;
    QString s = numberTemplate;
    s.remove(kNumer);
    s += kSlash;
    auto withoutSlashes = [](QString t) { return t.remove(u'/'); };

    qsizetype slash = s.indexOf(u'/', 1);
    if (slash < 0) {
        parts = TemplateParts{};
        return;
    }
    const QString h = s.left(slash);
    if (!isDateValue(h)) {
        parts = TemplateParts{std::nullopt, std::nullopt, withoutSlashes(h)};
        return;
    }
    parts.second = h;
    s = s.mid(slash);
    slash = s.indexOf(u'/', 1);
    if (slash < 0) {
        parts.third.reset();
        parts.suffix.clear();
        return;
    }
    const QString h2 = s.left(slash);
    if (!isDateValue(h2)) {
        parts.third.reset();
        parts.suffix = withoutSlashes(h2);
        return;
    }
    parts.third = h2;
    parts.suffix = withoutSlashes(s.mid(slash));
}

QString NumerSzablonZloz(const QString &first, const QString &second, const QString &third,
                         const QString &suffix)
{
    QString t = first + second + third + kSlash + suffix;
    const QString twice = QStringLiteral("//");
    t.replace(twice, kSlash);
    t.replace(twice, kSlash);
    if (t.endsWith(u'/'))
        t.chop(1);
    return t;
}

QString NumerSzablonZloz(const TemplateParts &parts)
{
    return NumerSzablonZloz(kNumer, parts.second.value_or(QString()), parts.third.value_or(QString()),
                            parts.suffix);
}

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

QString NumberUtworz(qint32 counter, const QDate &date, const QString &numberTemplate)
{
    if (std::optional<QString> n = compose(counter, date, numberTemplate))
        return *n;
    reportError(QStringLiteral("NumberUtworz"), missingDateError());
    return QStringLiteral("? - błąd");
}

bool NumerSzablonOdczyt(Database &db, const QString &registerTable, const QVariant &registerId,
                        NumeracjaRejestru &numbering)
{
    if (registerId.isNull())
        return false;
    try {
        const QString sql = QStringLiteral(
            "SELECT NumAuto, NumEdycja, NumMiesieczna, NumSzablon FROM %1 WHERE %2 = ?")
            .arg(core::SqlName(registerTable), registerColumn(registerTable));
        auto stmt = db.prepare(sql);
        stmt.bind(1, idOf(registerId));
        if (!stmt.step()) {
            numbering.NumSzablon = kNumer;
            return false;
        }
        numbering.NumAuto = stmt.value(0).toLongLong() != 0;
        numbering.NumEdycja = stmt.value(1).toLongLong() != 0;
        numbering.NumMiesieczna = stmt.value(2).toLongLong() != 0;
        numbering.NumSzablon = stmt.value(3).toString();
        return !numbering.NumSzablon.isEmpty();
    } catch (const DbError &e) {
        reportError(QStringLiteral("NumerSzablonOdczyt:") + registerTable, e);
        return false;
    } catch (const std::exception &e) {
        reportError(QStringLiteral("NumerSzablonOdczyt:") + registerTable, programError(e));
        return false;
    }
}

QString NumerNastepny(Database &db, const QString &documentTable, const QString &registerTable,
                      const QString &dateColumn, qint32 registerId, const QDate &date)
{
    NumeracjaRejestru numbering;
    if (!NumerSzablonOdczyt(db, registerTable, registerId, numbering))
        return QStringLiteral("?");
    if (!numbering.NumAuto)
        return QString();
    try {
        core::SqlName(dateColumn);   // the number alone decides; the date column is not read
        if (!date.isValid())
            return QStringLiteral("?");
        const std::optional<LastDoc> last = lastOfPeriod(db, documentTable, registerTable, QString(), registerId,
                                                         date, numbering.NumMiesieczna);
        qint32 n = 0;
        if (last) {
            const std::optional<qint32> c = counterOf(last->value);
            if (!c)
                return QStringLiteral("?");
            n = *c;
        }

        auto exists = db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND Numer = ? LIMIT 1")
                                     .arg(core::SqlName(documentTable), registerColumn(registerTable)));
        exists.bindInt(1, registerId);
        for (;;) {
            if (n == std::numeric_limits<qint32>::max())
                return QStringLiteral("?");
            ++n;
            const std::optional<QString> candidate = compose(n, date, numbering.NumSzablon);
            if (!candidate)
                return QStringLiteral("?");
            exists.reset();
            exists.bindText(2, *candidate);
            if (!exists.step())
                return *candidate;
        }
    } catch (const std::exception &) {
        return QStringLiteral("?");
    }
}

QString NumerOstatni(Database &db, const QString &documentTable, const QString &registerTable,
                     const QString &dateColumn, qint32 registerId, const QDate &date,
                     qint32 &lastCounter, QDate &lastDate, core::Rozmowa &rozmowa)
{
    NumeracjaRejestru numbering;
    if (!NumerSzablonOdczyt(db, registerTable, registerId, numbering)) {
        rozmowa.komunikat(core::MessageBox::Warning, core::ProgramTytul(), kNoNumbering);
        return QString();
    }
    if (!date.isValid() && numbering.NumMiesieczna) {
        rozmowa.komunikat(core::MessageBox::Warning, core::ProgramTytul(), kNoDateMonthly);
        return QString();
    }
    try {
        if (!date.isValid())
            throw missingDateError();
        const std::optional<LastDoc> last = lastOfPeriod(db, documentTable, registerTable, dateColumn,
                                                         registerId, date, numbering.NumMiesieczna);
        const qint32 counter = last ? counterOfNumber(last->number) : 0;
        const QDate day = last ? last->date : emptyRegisterDate();
        const QDate composeDate = last ? last->date : date;
        const std::optional<QString> number = compose(counter, composeDate, numbering.NumSzablon);
        if (!number)
            throw missingDateError();
        lastCounter = counter;
        lastDate = day;
        return *number;
    } catch (const DbError &e) {
        reportError(label("NumerOstatni", documentTable, registerTable, dateColumn), e);
        return QString();
    } catch (const std::exception &e) {
        reportError(label("NumerOstatni", documentTable, registerTable, dateColumn), programError(e));
        return QString();
    }
}

QString NumerOstatniKartoteki(Database &db, const QString &documentTable,
                              const QString &registerTable, const QString &dateColumn,
                              qint32 registerId, QDate &lastDate)
{
    try {
        const QString sql = QStringLiteral("SELECT Numer, %1 FROM %2 WHERE %3 = ? ORDER BY %4 LIMIT 1")
            .arg(core::SqlName(dateColumn), core::SqlName(documentTable), registerColumn(registerTable),
                 QLatin1StringView(kDocumentOrderDesc));
        auto stmt = db.prepare(sql);
        stmt.bindInt(1, registerId);
        if (!stmt.step()) {
            lastDate = emptyRegisterDate();
            return QString();
        }
        lastDate = dateOf(stmt.value(1));
        return stmt.value(0).toString();
    } catch (const DbError &e) {
        reportError(label("NumerOstatniKartoteki", documentTable, registerTable, dateColumn), e);
        return QString();
    } catch (const std::exception &e) {
        reportError(label("NumerOstatniKartoteki", documentTable, registerTable, dateColumn),
                               programError(e));
        return QString();
    }
}

namespace {

// The key from its three parts, each as the database gives it (a Null part
// counts as empty, so the key comes out short).
QString keyOf(const QVariant &year, const QVariant &month, const QVariant &leading)
{
    auto text = [](const QVariant &v) {
        if (v.isNull())
            return QString();
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 15);   // as SQLite shows a real
        return QString::number(v.toLongLong());
    };
    return text(year) + (u'0' + text(month)).right(2) + (QStringLiteral("00000") + text(leading)).right(5);
}

} // namespace

bool NumerKlucz(Database &db, const QString &documentTable, const QString &registerTable,
                qint32 registerId, const QString &number, QString &key)
{
    try {
        auto stmt = db.prepare(QStringLiteral("SELECT Rok, Miesiac FROM %1 WHERE %2 = ? AND Numer = ?")
                                   .arg(core::SqlName(documentTable), registerColumn(registerTable)));
        stmt.bindInt(1, registerId);
        stmt.bindText(2, number);
        if (!stmt.step())
            return false;
        const QString k = keyOf(stmt.value(0), stmt.value(1), platform::db::val(number));
        if (k.size() != 11)
            return false;
        key = k;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QString numberKeySql(const QString &tableAlias)
{
    const QString p = tableAlias.isEmpty() ? QString() : core::SqlName(tableAlias) + u'.';
    return QStringLiteral("(ifnull(%1rok, '') || substr('0' || ifnull(%1miesiac, ''), -2) || "
                          "substr('00000' || Val(%1Numer), -5))").arg(p);
}

// ---------------------------------------------------------------------------
// Periods
// ---------------------------------------------------------------------------

bool ZamknietyRejestr(Database &db, const QString &documentTable, const QString &registerTable,
                      const QVariant &registerId, int month, int year)
{
    if (registerId.isNull())
        return true;
    try {
        // Whether one of the month's documents carries a flag other than 0
        // (a month without documents is open). A flag other than 0 is one
        // above it or one below it: each is a range of the index on
        // (register, year, month, wskzam) of the cash documents and the
        // transfers, so an open month is two probes, not a read of its
        // documents (a month of bank statements holds a few).
        const QString flagged = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND rok = ? AND miesiac = ? AND wskzam %3 0")
                                    .arg(core::SqlName(documentTable), registerColumn(registerTable));
        const qint64 id = idOf(registerId);
        const QVariant closed = db.scalar(
            QStringLiteral("SELECT EXISTS (%1) OR EXISTS (%2)")
                .arg(flagged.arg(QStringLiteral(">")), flagged.arg(QStringLiteral("<"))),
            {id, year, month, id, year, month});
        return closed.toLongLong() != 0;
    } catch (const DbError &e) {
        reportError(QStringLiteral("ZamknietyRejestr:") + documentTable, e);
        return true;
    } catch (const std::exception &e) {
        reportError(QStringLiteral("ZamknietyRejestr:") + documentTable, programError(e));
        return true;
    }
}

bool PustaKartoteka(Database &db, const QString &documentTable, const QString &registerTable,
                    const QVariant &registerId, qint64 &count)
{
    if (registerId.isNull())
        return true;
    core::Klepsydra busy;
    try {
        const qint64 n = db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                       .arg(core::SqlName(documentTable), registerColumn(registerTable)),
                                   {idOf(registerId)})
                             .toLongLong();
        if (n == 0)
            return true;
        count = n;
        return false;
    } catch (const DbError &e) {
        reportError(QStringLiteral("ModPrgFun:PustaKartoteka:") + documentTable, e);
        return false;
    } catch (const std::exception &e) {
        reportError(QStringLiteral("ModPrgFun:PustaKartoteka:") + documentTable, programError(e));
        return false;
    }
}

} // namespace registers
