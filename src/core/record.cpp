/*
 * Cleans, checks and writes records. WartoscDoZapisu is the common point: the check and both kinds
 * of write pass the record's values through it, so what RstCheck approves is what gets stored.
 * Table and field names pass SqlName before they enter SQL text, and values travel only as bound
 * parameters, in the record's field order. The writing functions do not run the check themselves;
 * a caller runs RstCheck or RstCheckOpis first. RstCheck reports exceptions and returns false,
 * while the other functions let them through.
 */
#include "core/record.h"
#include "core/recordetykiety.h"

#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/db/maintenance.h"

#include <QFile>

#include <algorithm>

namespace core {

using platform::db::Database;
using platform::db::RecordSet;

// Only a text of length zero becomes Null, as an invalid QVariant; a text of blanks stays as it
// is.
QVariant TextToRst(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return {};
    return value;
}

namespace {

// The length of a text in characters, as the database counts it: a
// character outside the basic plane (two UTF-16 units) counts once.
qsizetype znaki(const QString &s)
{
    // Each surrogate pair has one low half, so taking those off counts the pair once: a letter and
    // an emoji have size 3 and give 2.
    qsizetype n = s.size();
    for (const QChar c : s)
        if (c.isLowSurrogate())
            --n;
    return n;
}

QStringList nazwyPol(const Record &record)
{
    // Without fields the INSERT and UPDATE texts would be malformed SQL, so the record is refused
    // before any is built.
    if (record.empty())
        throw platform::db::DbError(platform::db::err::InvalidArgument, QStringLiteral("Rekord do zapisu nie ma pól."),
                                    {}, 0, ProgramTytul());
    QStringList nazwy;
    nazwy.reserve(qsizetype(record.size()));
    for (const auto &pole : record)
        nazwy << SqlName(pole.first);
    return nazwy;
}

// Walks the record in the same order as nazwyPol, which is what matches each value to its column's
// "?".
QVariantList wartosci(const QString &table, const Record &record)
{
    QVariantList w;
    w.reserve(qsizetype(record.size()));
    for (const auto &pole : record)
        w << WartoscDoZapisu(table, pole.first, pole.second);
    return w;
}

} // namespace

QString TekstBezZnakowFormatu(const QString &text)
{
    // Most texts hold no character at or above the soft hyphen (U+00AD),
    // the first format character: they pass untouched, uncopied.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).unicode() < 0x00AD)
        ++i;
    if (i == text.size())
        return text;
    QString out;
    out.reserve(text.size());
    out.append(QStringView(text).left(i));
    while (i < text.size()) {
        const QChar c = text.at(i);
        char32_t code = c.unicode();
        qsizetype n = 1;
        // Some format characters lie outside the basic plane, such as the tag U+E0001, and show
        // their category only when both halves are joined. The pair is then kept or dropped whole;
        // an unpaired half is kept.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
            n = 2;
        }
        if (QChar::category(code) != QChar::Other_Format)
            out.append(QStringView(text).mid(i, n));
        i += n;
    }
    return out;
}

QString TekstBezZnakowSterujacych(const QString &text, bool wiersze)
{
    // Covers the ranges below U+0020 and from U+007F to U+009F. Only LF and CR are spared, and
    // only for a field of several lines; a tab is replaced there too.
    const auto sterujacy = [wiersze](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 || (u >= 0x7F && u <= 0x9F)) && !(wiersze && (u == u'\n' || u == u'\r'));
    };
    const QString bez = TekstBezZnakowFormatu(text);
    if (std::none_of(bez.cbegin(), bez.cend(), sterujacy))
        return bez;
    QString out;
    out.reserve(bez.size());
    // Control characters that count as white space leave a blank so that words do not run
    // together; the rest vanish. In a one-line field "a", CR, LF, "b" becomes "a", two blanks,
    // "b", while "a", ESC, "b" becomes "ab".
    for (const QChar c : bez)
        if (!sterujacy(c))
            out += c;
        else if (c.isSpace())
            out += u' ';
    return out;
}

QString NazwaBazyBlad(const QString &nazwa)
{
    // Trimming serves only this test; the name itself is judged as given. Passing it also means
    // the name has a first and a last character, which the front() and back() calls below rely on.
    if (nazwa.trimmed().isEmpty())
        return QStringLiteral("Podaj nazwę bazy danych.");
    static const QString zakazane = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : nazwa)
        if (zakazane.contains(c) || c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            return QStringLiteral("Nazwa bazy danych nie może zawierać znaków \\ / : * ? \" < > | ani znaków "
                                  "sterujących.");
    // Unseen characters that change how the name reads ("Faktura" U+202E
    // "fdp.exe" shows as "Fakturaexe.pdf"): the name is refused whole rather
    // than stored as something else than the user sees.
    if (TekstBezZnakowFormatu(nazwa) != nazwa)
        return QStringLiteral("Nazwa bazy danych nie może zawierać niewidocznych znaków formatujących (np. znaków "
                              "zmiany kierunku tekstu). Wpisz nazwę ponownie.");
    if (nazwa.front().isSpace() || nazwa.back().isSpace() || nazwa.front() == u'.' || nazwa.back() == u'.')
        return QStringLiteral("Nazwa bazy danych nie może zaczynać się ani kończyć odstępem lub kropką.");
    // The length the file layer takes for a database it maintains, in the
    // file system's bytes (a Polish letter takes two): one limit, whichever
    // way the name comes.
    if (QFile::encodeName(nazwa + QStringLiteral(".mdb")).size() > platform::db::kLongestMaintainedName)
        return platform::db::nameTooLong(nazwa + QStringLiteral(".mdb"), platform::db::kLongestMaintainedName).message();
    return QString();
}

bool PoleWielowierszowe(const QString &table, const QString &field)
{
    // The fields typed in a box of several lines: a payer's name and
    // address, notes, a transfer's title (four lines), the company's name.
    static const QStringList wielowierszowe{
        QStringLiteral("kadok.nazkon"), QStringLiteral("karap.uwagi"), QStringLiteral("badok.uwagi"),
        QStringLiteral("bapoz.nazkon"), QStringLiteral("bapoz.uwagi"), QStringLiteral("bapbk.tytulem"),
        QStringLiteral("dbfir.nazwa"),  QStringLiteral("swkon.nazwa"), QStringLiteral("swkon.uwagi"),
        QStringLiteral("swbio.uwagi"),
    };
    // The list is in lower case, so both names are lowered before the comparison; a new entry has
    // to be written in lower case to be found.
    return wielowierszowe.contains(table.toLower() + u'.' + field.toLower());
}

QVariant WartoscDoZapisu(const QString &table, const QString &field, const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    const QString wynik = TekstBezZnakowSterujacych(text, PoleWielowierszowe(table, field));
    // An unchanged text returns the original variant. A text made only of removed characters
    // becomes an empty text, not Null, so it then falls under the table's AllowZeroLength rule.
    return wynik == text ? value : QVariant(wynik);
}

QString SqlName(const QString &name)
{
    bool ok = !name.isEmpty() && !name.front().isDigit();
    // The limit of 128 is needed beside isLetterOrNumber, which also accepts letters such as "ł".
    // Quotes, blanks, dots and semicolons fail too, so a name cannot carry further SQL.
    for (const QChar c : name)
        ok = ok && c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_');
    if (!ok)
        throw platform::db::DbError(platform::db::err::InvalidArgument,
                                    QStringLiteral("Nieprawidłowa nazwa tabeli lub pola: \"%1\".").arg(name), {}, 0,
                                    ProgramTytul());
    return name;
}

QString RecordInsertSql(const QString &table, const Record &record)
{
    const QStringList pola = nazwyPol(record);
    // Fields id and nazwa give "(id, nazwa) VALUES (?, ?)": one placeholder for each name, in the
    // same order.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(SqlName(table), pola.join(QStringLiteral(", ")),
             QStringList(pola.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

qint64 RecordInsert(Database &db, const QString &table, const Record &record)
{
    db.execute(RecordInsertSql(table, record), wartosci(table, record));
    // Has to be read straight after the INSERT, before another one on this connection replaces it.
    return db.lastInsertId();
}

// Values go to parameters 1, 2, 3 and so on by position, and field names are not compared with the
// prepared SQL: a record in another order would put values in the wrong columns. The names serve
// only to choose how each value is cleaned.
void RecordInsert(platform::db::Statement &insert, const QString &table, const Record &record)
{
    insert.reset();
    int i = 1;
    for (const auto &pole : record)
        insert.bind(i++, WartoscDoZapisu(table, pole.first, pole.second));
    insert.exec();
}

int RecordUpdate(Database &db, const QString &table, const Record &record, const QString &where,
                 const QVariantList &whereParams)
{
    const QStringList pola = nazwyPol(record);
    QVariantList params = wartosci(table, record);
    // The condition's parameters come last because its placeholders follow those of SET. They are
    // bound as given, without the cleaning the record's values get.
    params << whereParams;
    // The join leaves the last name without its " = ?", which the template adds: a and b give "SET
    // a = ?, b = ?". `where` enters the SQL unchecked and must not be empty, so it has to be
    // program text. Passing all three texts to one arg() call replaces them in a single pass, so a
    // "%1" inside `where` stays as it is.
    return db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                          .arg(SqlName(table), pola.join(QStringLiteral(" = ?, ")), where),
                      params);
}

QString RstCheckOpis(Database &db, const Record &record, const QString &table)
{
    return RstCheckOpisEtykiety(db, record, table, {});
}

// Returns the message for the first failing field in record order, or an empty text. `etykiety`
// maps field names in lower case to the captions of a form; a field without a caption is named by
// its table label, or else its column name, in capitals and brackets. Fields absent from the
// record are not looked at, so a partial record can be checked.
QString RstCheckOpisEtykiety(Database &db, const Record &record, const QString &table,
                             const QHash<QString, QString> &etykiety)
{
    const platform::db::TableInfo &info = db.tableInfo(table.toLower());
    for (const auto &[name, wpisana] : record) {
        // The value is tested as it will be stored: 41 characters of which one is an invisible
        // format character fit a column of 40.
        const QVariant value = WartoscDoZapisu(table, name, wpisana);
        const platform::db::FieldInfo *f = info.field(name);
        if (!f)
            throw ProgramError(blad::NieprawidlowyArgument,
                                     QStringLiteral("Tabela %1 nie ma pola %2.").arg(table, name));
        const QString naFormularzu = etykiety.value(name.toLower());
        const QString label = naFormularzu.isEmpty()
            ? QLatin1Char('[') + (f->label.isEmpty() ? f->name : f->label).toUpper() + QLatin1Char(']')
            : QStringLiteral("„") + naFormularzu + QStringLiteral("”");
        // An empty text is not Null here: it passes the required test and is judged by
        // allowZeroLength instead.
        const bool isNull = !value.isValid() || value.isNull();
        if (f->required && isNull)
            return QStringLiteral("Wymagane jest wprowadzenie danych do pola ") + label
                + QStringLiteral(". Wprowadź dane i spróbuj ponownie.");
        if (!isNull && value.typeId() == QMetaType::QString && value.toString().isEmpty()
            && !f->allowZeroLength)
            return QStringLiteral("Pole ") + label
                + QStringLiteral(" nie może być puste. Wprowadź dane i spróbuj ponownie.");
        // A size of 0 means there is no length to check. Only texts are measured.
        if (!isNull && f->size > 0 && value.typeId() == QMetaType::QString
            && znaki(value.toString()) > f->size)
            return QStringLiteral("Pole ") + label + QStringLiteral(" może zawierać najwyżej %1 znaków. Skróć tekst i "
                                                                    "spróbuj ponownie.")
                                                         .arg(f->size);
    }
    return QString();
}

bool RstCheck(Database &db, const Record &record, const QString &table, Rozmowa &rozmowa)
{
    // False stands both for a failed check and for an exception; only the first is told through
    // `rozmowa`, the second goes to ErrorReport.
    try {
        const QString opis = RstCheckOpis(db, record, table);
        if (!opis.isEmpty()) {
            rozmowa.komunikat(MessageBox::Information, ProgramTytul(), opis);
            return false;
        }
        return true;
    } catch (...) {
        ErrorReport(QStringLiteral("RstCheck"));
        return false;
    }
}

bool RstCheck(Database &db, const RecordSet &rs, const QString &table, Rozmowa &rozmowa)
{
    Record record;
    // Reading the row has its own handler because it can throw before the other overload is
    // reached. The final call stays outside it, as that overload already reports its own
    // exceptions.
    try {
        for (int i = 0; i < rs.fieldCount(); ++i)
            record.emplace_back(rs.fieldNames().at(i), rs.value(i));
    } catch (...) {
        ErrorReport(QStringLiteral("RstCheck"));
        return false;
    }
    return RstCheck(db, record, table, rozmowa);
}

} // namespace core
