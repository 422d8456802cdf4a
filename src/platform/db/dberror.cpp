/*
 * Composes an error's what() text once, at construction, from the fields it stores.
 */
#include "platform/db/dberror.h"

namespace platform::db {

DbError::DbError(int number, QString message, QString detail, int engineCode, QString source)
    : m_number(number)
    , m_message(std::move(message))
    , m_detail(std::move(detail))
    , m_engineCode(engineCode)
    , m_source(std::move(source))
{
    // Reads the members, since the parameters are already moved from; number 3022 gives "DAO
    // (3022): message".
    QString text = QStringLiteral("%1 (%2): %3").arg(m_source).arg(m_number).arg(m_message);
    if (!m_detail.isEmpty())
        text += QStringLiteral(" [%1]").arg(m_detail);
    // Kept in the object because what() returns a pointer into it.
    m_what = text.toStdString();
}

} // namespace platform::db
