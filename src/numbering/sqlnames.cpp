/*
 * Builds the DbError values for the program's own failures and passes errors on to the common
 * reporter. The overflow, missing-date and exception helpers all go through programFailure, so
 * they share one source, the title from core::ProgramTytul.
 */
#include "numbering/sqlnames.h"

#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/record.h"
#include "platform/values/money.h"

namespace registers {

using platform::db::DbError;

DbError programFailure(int number, const QString &message)
{
    return DbError(number, message, {}, 0, core::ProgramTytul());
}

QString registerColumn(const QString &registerTable)
{
    // SqlName gets the whole table name before it is cut, so its check covers more than the three
    // letters used here.
    return QStringLiteral("ind") + core::SqlName(registerTable).right(3);
}

DbError overflowError()
{
    return programFailure(core::blad::Przepelnienie,
                          QStringLiteral("Przepełnienie: liczba poza dozwolonym zakresem."));
}

DbError programError(const std::exception &e)
{
    // The pointer form of dynamic_cast gives null for other exception types instead of throwing,
    // so those end as NieprawidlowyArgument.
    const bool range = dynamic_cast<const platform::MoneyRangeError *>(&e) != nullptr;
    return programFailure(range ? core::blad::Przepelnienie : core::blad::NieprawidlowyArgument,
                          QString::fromUtf8(e.what()));
}

DbError missingDateError()
{
    return programFailure(core::blad::BrakWartosci, QStringLiteral("Brak daty dokumentu."));
}

void reportError(const QString &procedure, const DbError &error)
{
    core::ErrorReport(core::ErrorInfo{error.number(), error.source(), error.message()}, procedure);
}

} // namespace registers
