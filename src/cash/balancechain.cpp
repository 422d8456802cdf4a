#include "cash/balancechain.h"

#include "core/errorreport.h"
#include "core/record.h"
#include "numbering/numbering.h"
#include "numbering/sqlnames.h"

#include <QByteArrayView>

#include <algorithm>
#include <vector>

namespace cash {

using registers::kDocumentOrder;
using registers::programFailure;

using platform::Money;
using platform::db::Database;

namespace {

// A value of the document order as the engine compares it: Null first,
// then numbers (whole or not) by their value, then texts (a damaged year
// or month) by their bytes. A text is kept aside (`texts` of the walk), so
// a row's key stays small: a walk over a large register takes its memory
// fresh from the system, page by page.
struct OrderValue {
    enum Class : quint8 { Null, Number, Text } kind = Null;
    bool whole = true;
    qint32 text = -1;         // index into the walk's texts
    union {
        qint64 integer = 0;
        double real;
    };

    static OrderValue of(const platform::db::Statement &st, int column, std::vector<QByteArray> &texts)
    {
        using Type = platform::db::Statement::Type;
        OrderValue v;
        const Type type = st.type(column);
        if (type == Type::Null)
            return v;
        if (type == Type::Text || type == Type::Blob) {
            v.kind = Text;
            v.text = qint32(texts.size());
            texts.push_back(st.utf8(column).toByteArray());
            return v;
        }
        v.kind = Number;
        v.whole = type != Type::Real;
        if (v.whole)
            v.integer = st.integer(column);
        else
            v.real = st.real(column);
        return v;
    }
    // <0, 0, >0 as a is before, with or after b.
    static int compare(const OrderValue &a, const OrderValue &b, const std::vector<QByteArray> &texts)
    {
        if (a.kind != b.kind)
            return int(a.kind) - int(b.kind);
        if (a.kind == Null)
            return 0;
        if (a.kind == Text) {
            const QByteArray &x = texts[std::size_t(a.text)];
            const QByteArray &y = texts[std::size_t(b.text)];
            return x < y ? -1 : y < x ? 1 : 0;
        }
        if (a.whole && b.whole)
            return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
        const long double x = a.whole ? (long double)a.integer : a.real;
        const long double y = b.whole ? (long double)b.integer : b.real;
        return x < y ? -1 : x > y ? 1 : 0;
    }
};

bool wholeGrosze(Money m)
{
    return m.roundHalfEven2() == m;
}

// A document of the walk: read with its leading number (where the walk puts
// the month in order itself), then given its new balances.
struct ChainRow {
    qint64 rowid;
    bool openingNull;
    Money opening;
    Money receipt;
    Money payout;
    Money closing;
    OrderValue leading;
};

// An amount column of the current row: Null counts as 0 (and is told apart
// where it matters); anything but a whole number of ten-thousandths is
// refused.
Money amount(const BalanceChain &chain, const platform::db::Statement &st, int column, bool *isNull = nullptr)
{
    using Type = platform::db::Statement::Type;
    const Type type = st.type(column);
    if (isNull)
        *isNull = type == Type::Null;
    if (type == Type::Null)
        return Money();
    if (type != Type::Integer)
        throw programFailure(core::blad::NiezgodnoscTypow,
                             chain.badAmount.arg(QString::fromUtf8(st.utf8(column))));
    return Money::fromRaw(st.integer(column));
}

// Which of the register's documents a walk reads: all of them, or those from
// a document on (the documents before it cannot change). Those from a
// document on are read in three parts, each a range the index of the
// document order seeks to: the document's month from the document on (the
// month's documents before it are never visited), the later months of its
// year, the later years. (The engine seeks a row value's "greater than" to
// its first equal entry and steps over them: written as one row value, the
// later months would visit the whole of the document's month.) The
// document's year and month are bound as the register stores them.
struct Span {
    enum Part { All, FromDocument, LaterInYear, LaterYears, FromDocumentsMonth };

    bool whole = true;
    QVariant year;
    QVariant month;
    QString number;

    // The parts read one after the other, in the document order.
    std::vector<Part> parts() const
    {
        return whole ? std::vector<Part>{All} : std::vector<Part>{FromDocument, LaterInYear, LaterYears};
    }
    // One condition over every document of the span (and, from a document
    // on, the month's documents before it too).
    Part covering() const { return whole ? All : FromDocumentsMonth; }

    static QString condition(const BalanceChain &chain, Part part)
    {
        const QString reg = core::SqlName(chain.registerColumn);
        switch (part) {
        case All:
            return reg + QStringLiteral(" = ?1");
        case FromDocument:
            return reg + QStringLiteral(" = ?1 AND rok = ?2 AND miesiac = ?3 AND Val(Numer) >= Val(?4) AND "
                                        "(Val(Numer) > Val(?4) OR Numer >= ?4)");
        case LaterInYear:
            return reg + QStringLiteral(" = ?1 AND rok = ?2 AND miesiac > ?3");
        case LaterYears:
            return reg + QStringLiteral(" = ?1 AND rok > ?2");
        case FromDocumentsMonth:
            break;
        }
        return reg + QStringLiteral(" = ?1 AND (rok, miesiac) >= (?2, ?3)");
    }
    void bind(platform::db::Statement &st, qint32 registerId, Part part) const
    {
        st.bindInt(1, registerId);
        if (part == All)
            return;
        st.bind(2, year);
        if (part != LaterYears)
            st.bind(3, month);
        if (part == FromDocument)
            st.bindText(4, number);
    }
};

// The span of a walk that starts after the document `number`: from that
// document on, when the register holds it with a period.
Span spanAfter(Database &db, const BalanceChain &chain, qint32 registerId, const QString &number)
{
    auto st = db.prepare(QStringLiteral("SELECT Numer, rok, miesiac FROM %1 WHERE %2 = ? AND Numer = ?")
                             .arg(core::SqlName(chain.table), core::SqlName(chain.registerColumn)));
    st.bindInt(1, registerId);
    st.bindText(2, number);
    Span span;
    if (st.step() && st.value(0).toString() == number && !st.value(1).isNull() && !st.value(2).isNull()) {
        span.whole = false;
        span.year = st.value(1);
        span.month = st.value(2);
        span.number = number;
    }
    return span;
}

// The span's documents in the document order, read whole before anything is
// written; `found` gets the position of the one numbered `number` (-1 when
// none is). The rows are counted first and read into one block: a block
// grown as they come would take its memory fresh several times over, and
// on a loaded machine each fresh page costs more than reading a row.
std::vector<ChainRow> readChain(Database &db, const BalanceChain &chain, qint32 registerId, const Span &span,
                                const QString &number, qsizetype &found)
{
    // Without an index of the document order the rows come in the order
    // of year, month and number, each with its leading number, and a stable
    // sort by the leading number within each month gives the document
    // order (equal leading numbers stay in the order of their numbers).
    const bool sortHere = !chain.documentOrderIndex;
    std::vector<ChainRow> rows;
    std::size_t total = 0;
    for (const Span::Part part : span.parts()) {
        auto count = db.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE ").arg(core::SqlName(chain.table))
                                + Span::condition(chain, part));
        span.bind(count, registerId, part);
        if (count.step())
            total += std::size_t(std::max<qint64>(count.integer(0), 0));
    }
    rows.reserve(total);
    const QByteArray wanted = number.toUtf8();
    std::vector<QByteArray> texts;
    // Where each month begins among the rows (the engine gives the months
    // in order; a month's documents are put in order among themselves).
    std::vector<std::size_t> months;
    OrderValue year, month;
    found = -1;
    for (const Span::Part part : span.parts()) {
        auto read = db.prepare(
            QStringLiteral("SELECT rowid, Numer, SaldoPocz, %1, %2, SaldoKonc%4 FROM %3 WHERE ")
                .arg(core::SqlName(chain.receiptColumn), core::SqlName(chain.payoutColumn), core::SqlName(chain.table),
                     sortHere ? QStringLiteral(", rok, miesiac, Val(Numer)") : QString())
            + Span::condition(chain, part) + QStringLiteral(" ORDER BY ")
            + (sortHere ? QStringLiteral("rok, miesiac, Numer") : QLatin1StringView(kDocumentOrder)));
        span.bind(read, registerId, part);
        while (read.step()) {
            if (found < 0 && !read.isNull(1) && read.utf8(1) == wanted)
                found = qsizetype(rows.size());
            ChainRow r;
            r.rowid = read.integer(0);
            r.opening = amount(chain, read, 2, &r.openingNull);
            r.receipt = amount(chain, read, 3);
            r.payout = amount(chain, read, 4);
            r.closing = amount(chain, read, 5);
            if (sortHere) {
                const OrderValue y = OrderValue::of(read, 6, texts);
                const OrderValue m = OrderValue::of(read, 7, texts);
                if (rows.empty() || OrderValue::compare(y, year, texts) != 0
                    || OrderValue::compare(m, month, texts) != 0)
                    months.push_back(rows.size());
                year = y;
                month = m;
                r.leading = OrderValue::of(read, 8, texts);
            }
            rows.push_back(r);
        }
    }
    if (!sortHere || rows.empty())
        return rows;
    months.push_back(rows.size());
    const auto before = [&](const ChainRow &a, const ChainRow &b) {
        return OrderValue::compare(a.leading, b.leading, texts) < 0;
    };
    const qint64 foundRowid = found < 0 ? 0 : rows[std::size_t(found)].rowid;
    bool moved = false;
    for (std::size_t i = 0; i + 1 < months.size(); ++i) {
        const auto from = rows.begin() + qsizetype(months[i]);
        const auto to = rows.begin() + qsizetype(months[i + 1]);
        if (!std::is_sorted(from, to, before)) {
            std::stable_sort(from, to, before);
            moved = true;
        }
    }
    if (moved && found >= 0)
        found = std::find_if(rows.begin(), rows.end(), [&](const ChainRow &r) { return r.rowid == foundRowid; })
            - rows.begin();
    return rows;
}

// Many new balances go in through one UPDATE pass that asks this function
// for each row's new values; one statement per row costs about twice as
// much. The function reads the new balances of the walk in progress (the
// rows that change, sorted by rowid), so it never points at anything freed;
// outside a walk it gives Null. Registered on a connection by the first
// long walk.
struct Walk {
    const std::vector<ChainRow> *rows = nullptr;
    const ChainRow *last = nullptr;   // the row asked for last (asked thrice in a row)
};
thread_local Walk t_walk;
constexpr const char *kBalanceFunction = "pelikor_saldo_lancucha";

// (rowid, 0): the new opening balance of the row; (rowid, 1): its closing.
QVariant balanceFunction(const platform::db::FunctionArgs &args)
{
    if (!t_walk.rows)
        return {};
    const qint64 rowid = args.integer(0);
    if (!t_walk.last || t_walk.last->rowid != rowid) {
        const auto it = std::lower_bound(t_walk.rows->begin(), t_walk.rows->end(), rowid,
                                         [](const ChainRow &b, qint64 r) { return b.rowid < r; });
        t_walk.last = it == t_walk.rows->end() || it->rowid != rowid ? nullptr : &*it;
    }
    if (!t_walk.last)
        return {};
    return qlonglong((args.integer(1) == 0 ? t_walk.last->opening : t_walk.last->closing).raw());
}

// A pass visits every document the walk read; it pays when many rows and at
// least half of those change. Otherwise a statement per row is
// quicker.
bool worthAPass(std::size_t changed, std::size_t documents)
{
    return changed >= 256 && changed * 2 >= documents;
}

void writeRowByRow(Database &db, const BalanceChain &chain, const std::vector<ChainRow> &changed)
{
    auto write = db.prepare(QStringLiteral("UPDATE %1 SET SaldoPocz = ?, SaldoKonc = ? WHERE rowid = ?")
                                .arg(core::SqlName(chain.table)));
    for (const ChainRow &b : changed) {
        write.reset();
        write.bindMoney(1, b.opening);
        write.bindMoney(2, b.closing);
        write.bindInt(3, b.rowid);
        write.exec();
    }
}

// False when the function cannot be registered (then nothing was written).
bool writeInOnePass(Database &db, const BalanceChain &chain, qint32 registerId, const Span &span,
                    const std::vector<ChainRow> &changed)
{
    // Registering again is refused while statements are active, but then the
    // function is there already.
    try {
        db.createFunction(QLatin1StringView(kBalanceFunction), 2, balanceFunction);
    } catch (const platform::db::DbError &) {
    }
    platform::db::Statement pass;
    try {
        pass = db.prepare(QStringLiteral(
            "UPDATE %3 SET SaldoPocz = %1(rowid, 0), SaldoKonc = %1(rowid, 1) "
            "WHERE %2 AND %1(rowid, 0) IS NOT NULL")
                              .arg(QLatin1StringView(kBalanceFunction), Span::condition(chain, span.covering()),
                                   core::SqlName(chain.table)));
    } catch (const platform::db::DbError &) {
        return false;
    }
    span.bind(pass, registerId, span.covering());
    struct WalkScope {
        explicit WalkScope(const std::vector<ChainRow> &b) { t_walk = {&b, nullptr}; }
        ~WalkScope() { t_walk = {}; }
    } walk(changed);
    pass.exec();
    if (db.changes() != int(changed.size()))
        throw programFailure(platform::db::err::General, chain.notWritten);
    return true;
}

} // namespace

void WalkBalanceChain(Database &db, const BalanceChain &chain, qint32 registerId, const QString &number,
                      bool fromFirst)
{
    platform::db::Transaction tx(db);
    Span span = fromFirst ? Span{} : spanAfter(db, chain, registerId, number);
    qsizetype found = -1;
    std::vector<ChainRow> rows = readChain(db, chain, registerId, span, number, found);
    // A balance an earlier version left with a fraction of a grosz (from an
    // amount or an opening balance of four decimals) would be carried into
    // every document after it: the register's whole chain is mended instead.
    if (!fromFirst && found >= 0 && !wholeGrosze(rows[std::size_t(found)].closing)) {
        span = Span{};
        rows = readChain(db, chain, registerId, span, number, found);
        fromFirst = true;
    }
    if (found < 0 && (!fromFirst || chain.fromFirstNeedsNumber)) {
        tx.commit();   // nothing was written: a caller's transaction stays usable
        throw programFailure(platform::db::err::NoCurrentRecord, chain.missingDocument.arg(number));
    }
    if (rows.empty()) {
        tx.commit();
        return;
    }

    std::size_t start = std::size_t(found) + 1;
    Money running = found < 0 ? Money() : rows[std::size_t(found)].closing;
    if (fromFirst) {
        start = 0;
        running = rows.front().opening.roundHalfEven2();
    }

    // The rows that change, with their new balances, gathered at the front
    // of the same block (a row is read before its place is written) and
    // written in the order of the rows in the file (fewer page visits than
    // the document order).
    const std::size_t documents = rows.size();
    std::size_t changed = 0;
    for (std::size_t i = start; i < documents; ++i) {
        const ChainRow r = rows[i];
        const Money closing = running + r.receipt.roundHalfEven2() - r.payout.roundHalfEven2();
        if (r.openingNull || r.opening != running || r.closing != closing) {
            ChainRow &c = rows[changed++];
            c = r;
            c.opening = running;
            c.closing = closing;
        }
        running = closing;
    }
    rows.resize(changed);
    std::sort(rows.begin(), rows.end(), [](const ChainRow &a, const ChainRow &b) { return a.rowid < b.rowid; });
    if (!worthAPass(changed, documents) || !writeInOnePass(db, chain, registerId, span, rows))
        writeRowByRow(db, chain, rows);
    tx.commit();
}

} // namespace cash
