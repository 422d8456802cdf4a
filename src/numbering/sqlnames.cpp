#include "numbering/sqlnames.h"

#include "platform/values/money.h"

namespace registers {

using platform::db::DbError;

QString checkedName(const QString &name)
{
    bool ok = !name.isEmpty() && !name.front().isDigit();
    for (const QChar c : name)
        ok = ok && c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_');
    if (!ok)
        throw DbError(platform::db::err::InvalidArgument,
                      QStringLiteral("Nieprawidłowa nazwa tabeli lub pola: \"%1\".").arg(name), {}, 0,
                      kProgramSource);
    return name;
}

QString registerColumn(const QString &registerTable)
{
    return QStringLiteral("ind") + checkedName(registerTable).right(3);
}

DbError overflowError()
{
    return DbError(kErrOverflow, QStringLiteral("Przepełnienie: liczba poza dozwolonym zakresem."), {}, 0,
                   kProgramSource);
}

DbError programError(const std::exception &e)
{
    const bool range = dynamic_cast<const platform::MoneyRangeError *>(&e) != nullptr;
    return DbError(range ? kErrOverflow : kErrOther, QString::fromUtf8(e.what()), {}, 0, kProgramSource);
}

DbError missingDateError()
{
    return DbError(kErrInvalidNull, QStringLiteral("Brak daty dokumentu."), {}, 0, kProgramSource);
}

} // namespace registers
