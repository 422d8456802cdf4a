#pragma once

#include <QString>
#include <exception>
#include <string>

namespace platform::db {

// The program's database error numbers (the Jet numbering). The program's
// rules and the error-description file depend on these numbers, so SQLite's
// codes are mapped onto them by the layer.
namespace err {
inline constexpr int General = 3000;            // any other engine error
inline constexpr int InvalidArgument = 3001;
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int DuplicateKey = 3022;
inline constexpr int FileNotFound = 3024;
inline constexpr int DiskFull = 3026;
inline constexpr int WrongPassword = 3031;
inline constexpr int Exclusive = 3045;          // file held exclusively by another user
inline constexpr int CannotOpen = 3051;         // no permission / read-only file opened for writing
inline constexpr int SyntaxError = 3075;
inline constexpr int OrderBySyntax = 3138;      // syntax error in an ORDER BY clause
inline constexpr int CouldNotUpdate = 3218;     // write blocked by another user's lock
inline constexpr int TableLocked = 3261;        // table locked exclusively by another user
inline constexpr int FieldRequired = 3314;      // Null in a required field
inline constexpr int ValidationRule = 3317;     // value refused by a CHECK
inline constexpr int NotDatabase = 3343;        // the file is not a database
inline constexpr int ReadOnlyDatabase = 3027;   // write on a database opened read-only
inline constexpr int Corrupt = 3049;            // damaged database file
inline constexpr int Interrupted = 3059;        // stopped at the user's request
} // namespace err

// Every failure of the layer. `number` is the program's database error
// number (see err), `source` the error source ("DAO" for the engine), `message` a Polish
// sentence for the user, `engineCode` SQLite's extended result code (0 when
// the error did not come from SQLite) and `detail` SQLite's own text.
class DbError : public std::exception {
public:
    DbError(int number, QString message, QString detail = {}, int engineCode = 0,
            QString source = QStringLiteral("DAO"));

    int number() const noexcept { return m_number; }
    const QString &message() const noexcept { return m_message; }
    const QString &detail() const noexcept { return m_detail; }
    const QString &source() const noexcept { return m_source; }
    int engineCode() const noexcept { return m_engineCode; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    int m_number;
    QString m_message;
    QString m_detail;
    int m_engineCode;
    QString m_source;
    std::string m_what;
};

} // namespace platform::db
