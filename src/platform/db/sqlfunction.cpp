/*
 * Lets SQL call C++ functions. createFunction hands the engine a heap copy of the callable, and
 * FunctionCall::run is the one entry the engine calls for it: it wraps the raw arguments in
 * FunctionArgs, runs the callable and turns the returned QVariant into an SQL result. Exceptions,
 * those of the argument readers included, end in run as SQL errors, because the engine's C frames
 * cannot carry them.
 */
#include "platform/db/database.h"
#include "platform/db/errormap.h"
#include "platform/values/money.h"

#include <sqlite3.h>

#include <algorithm>

namespace platform::db {

// ---------------------------------------------------------------------------
// Functions of the program's own
// ---------------------------------------------------------------------------

void *FunctionArgs::at(int index) const
{
    if (index < 0 || index >= m_count)
        throw DbError(err::InvalidArgument,
                      QStringLiteral("Funkcja nie ma argumentu numer %1 (ma ich %2).").arg(index).arg(m_count));
    return m_values[index];
}

bool FunctionArgs::isNull(int index) const
{
    return sqlite3_value_type(static_cast<sqlite3_value *>(at(index))) == SQLITE_NULL;
}

// The engine converts what is not an integer: NULL and the text 'abc' both give 0. Use isNull or
// value where that difference matters.
qint64 FunctionArgs::integer(int index) const
{
    return sqlite3_value_int64(static_cast<sqlite3_value *>(at(index)));
}

QVariant FunctionArgs::value(int index) const
{
    auto *v = static_cast<sqlite3_value *>(at(index));
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                          sqlite3_value_bytes(v)));
    case SQLITE_BLOB: {
        const int size = sqlite3_value_bytes(v);
        // A blob of no bytes becomes an empty but not null QByteArray, so that it stays distinct
        // from SQL NULL, for which value returns an invalid QVariant.
        return QVariant(size ? QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), size)
                             : QByteArray("", 0));
    }
    default:
        return QVariant();
    }
}

// The engine's entry of every function registered with createFunction.
struct FunctionCall {
    static void run(sqlite3_context *ctx, int argc, sqlite3_value **argv);
};

// The callable comes back through the user data pointer given at registration. Result types that
// no branch takes, QByteArray and ULongLong among them, end as an SQL error and not as a silent
// NULL.
void FunctionCall::run(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto &function = *static_cast<const SqlFunction *>(sqlite3_user_data(ctx));
    try {
        const QVariant r = function(FunctionArgs(reinterpret_cast<void **>(argv), argc));
        const int type = r.typeId();
        const auto wholeNumber = {QMetaType::Bool, QMetaType::Int, QMetaType::UInt, QMetaType::LongLong,
                                  QMetaType::Long, QMetaType::Short, QMetaType::UShort};
        // A null QString counts as NULL, while an empty one that is not null goes on to the text
        // branch and stays ''.
        if (type == QMetaType::UnknownType || type == QMetaType::Nullptr
            || (type == QMetaType::QString && r.toString().isNull())) {
            sqlite3_result_null(ctx);
        } else if (std::find(wholeNumber.begin(), wholeNumber.end(), type) != wholeNumber.end()) {
            sqlite3_result_int64(ctx, r.toLongLong());
        } else if (type == qMetaTypeId<platform::Money>()) {
            sqlite3_result_int64(ctx, r.value<platform::Money>().raw());
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            sqlite3_result_double(ctx, r.toDouble());
        } else if (type == QMetaType::QString) {
            const QByteArray utf8 = r.toString().toUtf8();
            // SQLITE_TRANSIENT makes the engine take its own copy; the buffer here is gone when
            // the branch ends.
            sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_result_error(ctx, "Nieobsługiwany typ wyniku funkcji.", -1);
        }
    } catch (const DbError &e) {
        const QByteArray message = e.message().toUtf8();
        // The engine copies the message too, so the local bytes need not outlive the call.
        sqlite3_result_error(ctx, message.constData(), int(message.size()));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        // Nothing may pass through the engine's own frames.
        sqlite3_result_error(ctx, "Nieznany błąd funkcji.", -1);
    }
}

namespace {

void functionRelease(void *function)
{
    delete static_cast<SqlFunction *>(function);
}

} // namespace

// As in SQLite, an argCount of -1 accepts any number of arguments. Pass deterministic only for a
// function that gives the same result for the same arguments, since the engine may then reuse a
// result instead of calling again.
void Database::createFunction(const QString &name, int argCount, SqlFunction function, bool deterministic)
{
    if (!m_db)
        throw notOpen();
    const QByteArray utf8 = name.toUtf8();
    // The engine owns the copy from here on: it releases it when the
    // function is replaced or the connection closes, and at once when it
    // refuses the registration.
    const int rc = sqlite3_create_function_v2(m_db, utf8.constData(), argCount,
                                              SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0),
                                              new SqlFunction(std::move(function)), FunctionCall::run, nullptr,
                                              nullptr, functionRelease);
    if (rc != SQLITE_OK)
        raise(rc);
}

} // namespace platform::db
