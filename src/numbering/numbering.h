#pragma once

// Numbering of the documents of a register (ModSysNum): the register's
// numbering settings, numbers composed from a template, the last and the
// next number of a register, the sort key of a number, the split and join of
// a template for the template editor, and the two questions asked about one
// register's documents (is a month closed, does the register hold anything).
//
// The pairs of tables the callers pass are kadok or karap with swrka, badok
// with swrba and bapbk with swrpb; the register column of a document table
// is "ind" followed by the last three letters of the register table's name.
// Table and column names come from the program's own code; values always
// enter the statements as bound parameters. Failures go to the common error
// reporter (core::ErrorReport) under the names listed with each routine,
// warnings to the caller's core::Rozmowa; the routines never throw.

#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <optional>

namespace core { class Rozmowa; }

namespace registers {

using platform::db::Database;

// A register's numbering settings (read by NumerSzablonOdczyt).
struct NumeracjaRejestru {
    bool NumAuto = false;        // numbers are proposed automatically
    bool NumEdycja = false;      // a proposed number may be changed
    bool NumMiesieczna = false;  // the counter starts again each month (else each year)
    QString NumSzablon;          // the template, e.g. "Numer/Miesiąc/Rok[4]"
};

// The date the last-number routines give when the register (or the period)
// holds no document.
inline QDate emptyRegisterDate() { return QDate(2000, 12, 31); }

// The order of a register's documents: year, month, leading number, and the
// number itself, so that numbers with the same leading number ("5a", "5b")
// always come in one order. Written for the document table without alias.
inline constexpr const char *kDocumentOrder = "rok, miesiac, Val(Numer), Numer";
inline constexpr const char *kDocumentOrderDesc = "rok DESC, miesiac DESC, Val(Numer) DESC, Numer DESC";

// The leading number of a document number as a whole number, as the database
// function Val reads it (one routine for both), rounded to the nearest whole
// number with halves going to the even one: "12/03/24" -> 12, "0012/KP" -> 12,
// "KP/12" -> 0. Empty when it does not fit a 32-bit counter.
std::optional<qint32> leadingCounter(QStringView number);

// ---- template editor ----

// The components of a template as the register dialogs and wizards show
// them: the second and third lists hold one of the date values below or no
// value at all (nullopt), the suffix box a free text. The first component is
// always "Numer".
struct TemplateParts {
    std::optional<QString> second;
    std::optional<QString> third;
    QString suffix;
};

// Entries of the second and third lists as (display text, value):
// ("(brak)", ""), ("Miesiąc", "/Miesiąc"), ("Rok [2]", "/Rok[2]"), ("Rok [4]", "/Rok[4]").
QList<QPair<QString, QString>> templateDateChoices();
// The only entry of the first list: ("Numer", "Numer").
QPair<QString, QString> templateFirstChoice();
// Longest suffix the template editor accepts.
inline constexpr int kTemplateSuffixMax = 5;

// Shows a stored template in the editor's components. An empty template
// changes nothing; every component the template does not hold is left
// without a value; whatever cannot be read as a date component ends the
// reading and goes, without its slashes, to the suffix.
void NumerSzablonRozbij(const QString &numberTemplate, TemplateParts &parts);
// The template made of the editor's values (an empty value adds nothing):
// ("Numer", "/Miesiąc", "/Rok[2]", "") -> "Numer/Miesiąc/Rok[2]".
QString NumerSzablonZloz(const QString &first, const QString &second, const QString &third,
                         const QString &suffix);
QString NumerSzablonZloz(const TemplateParts &parts);

// ---- numbers ----

// The number the template gives for a counter and a date: "Numer" becomes the
// counter; "Miesiąc", "Rok[4]" and "Rok[2]" become the two-digit month, the
// year and its last two digits, each only when the text (after the counter
// went in) holds it right after a "/", but then every occurrence. A template
// that needs a date part given a null date fails: reported under
// "NumberUtworz", the result is "? - błąd".
QString NumberUtworz(qint32 counter, const QDate &date, const QString &numberTemplate);

// Reads the numbering settings of the register `registerId` of
// `registerTable` ("swrka", "swrba" or "swrpb") into `numbering`.
// A null id: false, `numbering` unchanged. No such register: the template
// becomes "Numer", the flags stay, false. Otherwise true when the stored
// template is not empty. Failures: reported under "NumerSzablonOdczyt:" +
// the register table, false.
bool NumerSzablonOdczyt(Database &db, const QString &registerTable, const QVariant &registerId,
                        NumeracjaRejestru &numbering);

// The next free number of the register for a document dated `date`: one
// above the leading number of the period's last number (the year, or the
// month with monthly numbering), composed with `date`, and moved on while
// that number exists in the register in any period. "?" when the settings
// cannot be read or anything fails (no message of its own), "" when the
// register does not number automatically.
QString NumerNastepny(Database &db, const QString &documentTable, const QString &registerTable,
                      const QString &dateColumn, qint32 registerId, const QDate &date);

// The number the last document of `date`'s period must have: the period's
// highest leading number with that document's date, recomposed with the
// current template; `lastCounter` and `lastDate` get the counter and the date
// (0 and emptyRegisterDate() for an empty period, and then the result is the
// template composed with 0 and `date`). Without numbering settings it warns
// through `rozmowa` "Brak definicji sposobu numeracji. ..." and returns ""
// with the out-values unchanged; failures are reported under "NumerOstatni:"
// + document table + ":" + register table + ":" + date column, and the
// result is "".
QString NumerOstatni(Database &db, const QString &documentTable, const QString &registerTable,
                     const QString &dateColumn, qint32 registerId, const QDate &date,
                     qint32 &lastCounter, QDate &lastDate, core::Rozmowa &rozmowa);

// The stored number of the register's last document (latest year, month,
// then the highest leading number) and its date; "" and emptyRegisterDate()
// when it has none. Failures: reported under "NumerOstatniKartoteki:" +
// document table + ":" + register table + ":" + date column, result "".
QString NumerOstatniKartoteki(Database &db, const QString &documentTable,
                              const QString &registerTable, const QString &dateColumn,
                              qint32 registerId, QDate &lastDate);

// The sort key of a document number: the stored year, the month in two
// digits and the leading number in five digits (the last five kept), e.g.
// "20240300007" for 7/03/24 of March 2024. True when the register holds the
// number and the key has 11 characters; otherwise false with `key`
// unchanged (failures silently).
bool NumerKlucz(Database &db, const QString &documentTable, const QString &registerTable,
                qint32 registerId, const QString &number, QString &key);
// The same key computed in SQL over a document table (optionally through an
// alias), for report filters that compare it with NumerKlucz.
QString numberKeySql(const QString &tableAlias = QString());

// ---- periods ----

// Whether `month` of `year` is closed in the register: true when one of the
// register's documents of that month carries wskzam; a month in which the
// register has no document is open, also when month closing closed it for
// the other registers of the group. A null id: true. Failures: reported
// under "ZamknietyRejestr:" + the document table, true.
bool ZamknietyRejestr(Database &db, const QString &documentTable, const QString &registerTable,
                      const QVariant &registerId, int month, int year);

// Whether the register holds no document: true (count unchanged) when it
// holds none or the id is null; false with `count` = the number of its
// documents otherwise. Shows the hourglass while it counts. Failures:
// reported under "ModPrgFun:PustaKartoteka:" + the document table, false.
bool PustaKartoteka(Database &db, const QString &documentTable, const QString &registerTable,
                    const QVariant &registerId, qint64 &count);

} // namespace registers
