/*
 * Keeps named filters in the settings store and turns them into SQL conditions. A filter is a key
 * under its window's section, with one numbered subkey per condition. A typed value is encoded as
 * a literal, checked, stored, and later decoded for showing or editing. When a filter is applied,
 * UtworzFiltr checks the field, operator, joiner and value of the stored conditions against the
 * target's columns, and one refused condition refuses the whole filter. The resulting texts are
 * then held by FiltrZastosowany.
 */
#include "forms_common/query/filtry.h"

#include "core/registry.h"
#include "platform/db/database.h"
#include "platform/db/functions.h"
#include "platform/db/sqltext.h"
#include "platform/settings/settingsstore.h"
#include "platform/values/dates.h"
#include "platform/values/money.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace forms_common {

namespace {

// Evaluated by SQLite when the query runs, so a saved "= dzisiaj" filter moves on with the
// calendar; 'localtime' takes the local day instead of the UTC one.
const QString kDateToday = QStringLiteral("date('now','localtime')");

bool isLikeOperator(const QString &op)
{
    return op == QLatin1String("LIKE") || op == QLatin1String("NOT LIKE");
}

bool isTodayOperator(const QString &op)
{
    return op.endsWith(QLatin1String("Date()"));
}

// Subkey names of a key in the store's order; empty when there are none.
QStringList subkeys(const QString &path)
{
    QStringList names;
    if (!core::RegKeyEnum(path, names))
        return {};
    names.removeLast();   // the spare slot
    return names;
}

bool allDigits(const QString &s)
{
    // Nine digits at most, so that toInt() in FiltrOdczyt cannot overflow: 999999999 still fits in
    // an int.
    if (s.isEmpty() || s.size() > 9)
        return false;
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Position of the first word `word` (upper case) outside brackets and quotes; -1 when none.
qsizetype findTopLevelWord(const QString &text, QLatin1StringView word)
{
    const QString upper = text.toUpper();
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    // A match must have no letter, digit or underscore on either side, so FROM is not found inside
    // "valid_from" or "fromage".
    return platform::db::scanTopLevel(upper, [&](qsizetype i) {
        return QStringView(upper).mid(i).startsWith(word) && (i == 0 || !isWordChar(upper[i - 1]))
               && (i + word.size() >= upper.size() || !isWordChar(upper[i + word.size()]));
    });
}

// ---- reading the stored value literals ------------------------------------

// 'text' with its apostrophes doubled -> the text; nullopt for anything else.
std::optional<QString> parseTextLiteral(const QString &literal)
{
    // Between the outer apostrophes only doubled ones may stand: 'a''b' gives a'b, while 'a'b'
    // does not match at all.
    static const QRegularExpression re(QStringLiteral("^'((?:[^']|'')*)'$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(literal);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).replace(QLatin1String("''"), QLatin1String("'"));
}

// DateValue('dd.mm.rrrr') -> the day; an invalid date for anything else.
QDate parseDateLiteral(const QString &literal)
{
    static const QRegularExpression re(QStringLiteral("^DateValue\\('([^']*)'\\)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(literal);
    if (!m.hasMatch())
        return QDate();
    return platform::parseDate(m.captured(1).trimmed());
}

bool isNumberLiteral(const QString &literal)
{
    // A number column's literal goes into the SQL as it stands, so the pattern admits only a minus
    // sign, digits and one decimal point: "12.50" passes, "12,50" and "1e5" do not.
    static const QRegularExpression re(QStringLiteral("^-?[0-9]{1,18}(\\.[0-9]{1,18})?$"));
    return re.match(literal).hasMatch();
}

// The SQL of one stored value for a column of this kind, or nullopt when the
// literal is not one the editor writes for that kind.
std::optional<QString> valueSql(RodzajPola rodzaj, const QString &literal)
{
    // Except for plain numbers, the SQL is written anew from the parsed value and not copied from
    // the store: True gives 1, and a DateValue literal gives a quoted ISO date.
    switch (rodzaj) {
    case RodzajPola::TakNie:
        if (literal.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("1");
        if (literal.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("0");
        return std::nullopt;
    case RodzajPola::Data: {
        const QDate d = parseDateLiteral(literal);
        if (!d.isValid())
            return std::nullopt;
        return platform::db::sqlQuote(platform::toIsoDate(d));
    }
    case RodzajPola::Tekst:
        if (auto text = parseTextLiteral(literal))
            return platform::db::sqlQuote(*text);
        return std::nullopt;
    case RodzajPola::Liczba:
        if (isNumberLiteral(literal))
            return literal;
        return std::nullopt;
    // Amounts are compared as raw ten-thousandths, so 12.5 becomes 125000.
    case RodzajPola::Kwota: {
        if (!isNumberLiteral(literal))
            return std::nullopt;
        const auto money = platform::Money::parse(literal);
        if (!money)
            return std::nullopt;
        return QString::number(money->raw());
    }
    }
    return std::nullopt;
}

// An operator that is not about today is returned unchanged, so callers must pass one taken from
// OperatoryFiltra(), as UtworzFiltr does.
QString operatorSql(const QString &op)
{
    if (op == QLatin1String("> Date()"))
        return QStringLiteral("> ") + kDateToday;
    if (op == QLatin1String("= Date()"))
        return QStringLiteral("= ") + kDateToday;
    if (op == QLatin1String("< Date()"))
        return QStringLiteral("< ") + kDateToday;
    return op;
}

} // namespace

// ---- operators --------------------------------------------------------------

const QList<OperatorFiltra> &OperatoryFiltra()
{
    // Each row holds the stored operator, its Polish description and whether it takes a value. The
    // list is built once and never changed, which keeps the pointers OperatorZnajdz hands out
    // valid.
    static const QList<OperatorFiltra> list = {
        {QStringLiteral("="), QStringLiteral("="), true},
        {QStringLiteral(">"), QStringLiteral(">"), true},
        {QStringLiteral(">="), QStringLiteral(">="), true},
        {QStringLiteral("<"), QStringLiteral("<"), true},
        {QStringLiteral("<="), QStringLiteral("<="), true},
        {QStringLiteral("<>"), QStringLiteral("<>"), true},
        {QStringLiteral("LIKE"), QStringLiteral("podobna do"), true},
        {QStringLiteral("NOT LIKE"), QStringLiteral("niepodobna do"), true},
        {QStringLiteral("Is Null"), QStringLiteral("pusta"), false},
        {QStringLiteral("Is Not Null"), QStringLiteral("niepusta"), false},
        {QStringLiteral("> Date()"), QStringLiteral("> dzisiaj"), false},
        {QStringLiteral("= Date()"), QStringLiteral("= dzisiaj"), false},
        {QStringLiteral("< Date()"), QStringLiteral("< dzisiaj"), false},
    };
    return list;
}

const OperatorFiltra *OperatorZnajdz(const QString &op)
{
    // The comparison minds letter case; UtworzFiltr matches loosely itself and then asks with the
    // table's own spelling.
    for (const auto &o : OperatoryFiltra())
        if (o.op == op)
            return &o;
    return nullptr;
}

QString OperatorOpis(const QString &op)
{
    const OperatorFiltra *o = OperatorZnajdz(op);
    // An operator not in the table is shown as its own text.
    return o ? o->opis : op;
}

QList<OperatorFiltra> OperatoryDlaRodzaju(RodzajPola rodzaj)
{
    QStringList ops;
    switch (rodzaj) {
    case RodzajPola::TakNie:
        ops = {QStringLiteral("=")};
        break;
    case RodzajPola::Data:
        ops = {QStringLiteral("="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<"),
               QStringLiteral("<="), QStringLiteral("<>"), QStringLiteral("Is Null"),
               QStringLiteral("Is Not Null"), QStringLiteral("> Date()"), QStringLiteral("= Date()"),
               QStringLiteral("< Date()")};
        break;
    case RodzajPola::Tekst:
        ops = {QStringLiteral("="), QStringLiteral("LIKE"), QStringLiteral("NOT LIKE"),
               QStringLiteral("Is Null"), QStringLiteral("Is Not Null")};
        break;
    case RodzajPola::Liczba:
    case RodzajPola::Kwota:
        ops = {QStringLiteral("="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<"),
               QStringLiteral("<="), QStringLiteral("<>"), QStringLiteral("Is Null"),
               QStringLiteral("Is Not Null")};
        break;
    }
    QList<OperatorFiltra> result;
    // The result of OperatorZnajdz is dereferenced without a test, so every operator spelled above
    // must also stand in OperatoryFiltra() in exactly the same form.
    for (const QString &op : ops)
        result << *OperatorZnajdz(op);
    return result;
}

// ---- the settings store ---------------------------------------------------

QString FiltryKlucz()
{
    return core::kKluczFiltry;
}

QString FiltrSekcjaKlucz(const QString &section)
{
    return FiltryKlucz() + u'\\' + section;
}

// A condition's number is added after this path, so the whole one reads filters key, section,
// filter name, number.
QString FiltrKlucz(const QString &section, const QString &name)
{
    return FiltrSekcjaKlucz(section) + u'\\' + name;
}

bool NazwaFiltraPoprawna(const QString &name)
{
    // The name becomes one step of a key path. A backslash in it would split it into two levels; a
    // forward slash and a name of blanks only are refused as well.
    return !name.trimmed().isEmpty() && !name.contains(u'\\') && !name.contains(u'/');
}

QStringList FiltryLista(const QString &section)
{
    if (section.isEmpty())
        return {};
    QStringList names = subkeys(FiltrSekcjaKlucz(section));
    // Polish alphabetical order. Names that polishCompare holds equal fall back to a plain
    // comparison, so their order does not depend on the store.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = platform::db::polishCompare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

bool FiltrIstnieje(const QString &section, const QString &name)
{
    if (!NazwaFiltraPoprawna(name) || section.isEmpty())
        return false;
    return core::RegKeyExists(FiltrKlucz(section, name));
}

QList<WarunekFiltra> FiltrOdczyt(const QString &section, const QString &name)
{
    QList<WarunekFiltra> result;
    // A bad name or section reads as a filter without conditions, which UtworzFiltr answers with
    // false and no error text.
    if (!NazwaFiltraPoprawna(name) || section.isEmpty())
        return result;
    const QString key = FiltrKlucz(section, name);
    QStringList numbers = subkeys(key);
    // Only subkeys named by a number are conditions; others are passed over.
    numbers.erase(std::remove_if(numbers.begin(), numbers.end(),
                                 [](const QString &s) { return !allDigits(s); }),
                  numbers.end());
    // Sorted by value, since as text "10" would come before "2". The order matters: each
    // condition's joiner ties it to the one before.
    std::stable_sort(numbers.begin(), numbers.end(),
                     [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    for (const QString &sub : numbers) {
        const QString path = key + u'\\' + sub;
        WarunekFiltra w;
        w.Kolumna = core::RegRead(path, QStringLiteral("Kolumna"));
        w.OperatorPorownania = core::RegRead(path, QStringLiteral("Operator porownania"));
        w.OperatorOpisowy = core::RegRead(path, QStringLiteral("Operator opisowy"));
        w.Wartosc = core::RegRead(path, QStringLiteral("Wartosc"));
        w.Pole = core::RegRead(path, QStringLiteral("Pole"));
        w.OperatorLogiczny = core::RegRead(path, QStringLiteral("Operator logiczny"));
        result << w;
    }
    return result;
}

bool FiltrUsun(const QString &section, const QString &name)
{
    // The same check as when saving, so that an empty name never reaches the tree delete.
    if (!NazwaFiltraPoprawna(name) || section.isEmpty())
        return false;
    return core::RegKeyDeleteTree(FiltrSekcjaKlucz(section), name);
}

bool FiltrZapisz(const QString &section, const QString &name, const QList<WarunekFiltra> &warunki)
{
    if (!NazwaFiltraPoprawna(name) || section.isEmpty())
        return false;
    // The routines report nothing; the store tells whether the last call failed.
    const auto failed = [] { return !platform::settings::SettingsStore::instance().lastError().isEmpty(); };
    const QString key = FiltrKlucz(section, name);
    core::RegKeyCreate(key);
    bool ok = !failed();
    for (qsizetype k = 0; k < warunki.size(); ++k) {
        const WarunekFiltra &w = warunki[k];
        // Conditions are numbered from 1, and FiltrOdczyt puts them back in the order of these
        // numbers.
        const QString path = key + u'\\' + QString::number(k + 1);
        const std::pair<const char *, QString> values[] = {
            {"Kolumna", w.Kolumna},
            {"Operator porownania", w.OperatorPorownania},
            {"Operator opisowy", OperatorOpis(w.OperatorPorownania)},
            {"Wartosc", w.Wartosc},
            {"Pole", w.Pole},
            {"Operator logiczny", w.OperatorLogiczny},
        };
        for (const auto &[valueName, text] : values) {
            core::RegWrite(path, QString::fromLatin1(valueName), text);
            // Asked after every write, because the store tells only about the last call. A failure
            // does not stop the loop, so a false result can leave the filter partly written.
            ok = ok && !failed();
        }
    }
    return ok;
}

// ---- values -----------------------------------------------------------------

QString WartoscKoduj(RodzajPola rodzaj, const QString &op, const QString &input)
{
    // An operator such as "Is Null" or "> Date()" stores an empty value, whatever was typed.
    const OperatorFiltra *o = OperatorZnajdz(op);
    if (o && !o->zWartoscia)
        return QString();
    switch (rodzaj) {
    case RodzajPola::TakNie:
        // Passed through as it is, so the caller must give "True" or "False" for the value to be
        // accepted later.
        return input;
    case RodzajPola::Data: {
        const QDate d = platform::parseDate(input.trimmed());
        // A text that is no date gives an empty literal, which WartoscPoprawna then refuses for an
        // operator that needs a value.
        if (!d.isValid())
            return QString();
        return QStringLiteral("DateValue('") + d.toString(QLatin1String(platform::kShortDateFormat))
               + QStringLiteral("')");
    }
    // For LIKE, "abc" is stored as '*abc*', while "abc*" already ends with a star and is stored as
    // 'abc*'.
    case RodzajPola::Tekst:
        // Stored as the SQL text literal it is read back from.
        if (isLikeOperator(op) && !input.endsWith(u'*'))
            return platform::db::sqlQuote(u'*' + input + u'*');
        return platform::db::sqlQuote(input);
    case RodzajPola::Liczba:
    case RodzajPola::Kwota: {
        // "1 234,50" becomes "1234.50": ordinary and no-break spaces go, the comma turns into a
        // point, and an empty box counts as 0. Letters are not caught here but by WartoscPoprawna.
        QString n = input.trimmed();
        n.remove(u' ');
        n.remove(QChar(0x00A0));
        if (n.isEmpty())
            n = QStringLiteral("0");
        n.replace(u',', u'.');
        return n;
    }
    }
    return QString();
}

bool WartoscPoprawna(RodzajPola rodzaj, const QString &op, const QString &literal)
{
    const OperatorFiltra *o = OperatorZnajdz(op);
    if (o && !o->zWartoscia)
        return literal.trimmed().isEmpty();
    // Uses the same valueSql as UtworzFiltr, so a value accepted here is not refused when the
    // filter is applied to a column of the same kind.
    return valueSql(rodzaj, literal.trimmed()).has_value();
}

QString WartoscOpis(const QString &literal)
{
    if (literal == QLatin1String("True"))
        return QStringLiteral("Tak");
    if (literal == QLatin1String("False"))
        return QStringLiteral("Nie");
    if (literal.startsWith(QLatin1String("DateValue("))) {
        // Skips the ten characters of "DateValue(": DateValue('14.12.2026') is shown as
        // 14.12.2026.
        QString s = literal.mid(10);
        s.remove(u')');
        s.remove(u'\'');
        return s;
    }
    // A text keeps its apostrophes and loses only the stars next to them: '*abc*' is shown as
    // 'abc'.
    QString s = literal;
    if (s.startsWith(QLatin1String("'*")))
        s.remove(1, 1);
    if (s.endsWith(QLatin1String("*'")) && s.size() >= 2)
        s.remove(s.size() - 2, 1);
    return s;
}

// Undoes WartoscKoduj so that a stored value can stand in the edit box again. Unlike WartoscOpis,
// it takes off a text's apostrophes and leaves True and False untranslated.
QString WartoscDoEdycji(RodzajPola rodzaj, const QString &op, const QString &literal)
{
    switch (rodzaj) {
    case RodzajPola::TakNie: {
        QString s = literal;
        s.remove(u'\'');
        return s;
    }
    case RodzajPola::Data: {
        if (isTodayOperator(op))
            return QString();
        QString s = literal;
        s.remove(QLatin1String("DateValue("));
        s.remove(u')');
        s.remove(u'\'');
        return s;
    }
    case RodzajPola::Tekst: {
        // The outer apostrophes must go before the doubled ones are joined: with the steps
        // swapped, the empty text '' would turn into a single apostrophe.
        QString s = literal;
        if (s.size() >= 2 && s.startsWith(u'\'') && s.endsWith(u'\''))
            s = s.mid(1, s.size() - 2);
        s.replace(QLatin1String("''"), QLatin1String("'"));
        // The stars the editor put round a LIKE text; a star the user typed
        // at the end alone stays, so storing the text again keeps the filter.
        if (isLikeOperator(op) && s.size() >= 2 && s.startsWith(u'*') && s.endsWith(u'*'))
            s = s.mid(1, s.size() - 2);
        return s;
    }
    case RodzajPola::Liczba:
    case RodzajPola::Kwota: {
        QString s = literal;
        // Back to the decimal comma; WartoscKoduj turns it into a point again.
        s.replace(u'.', u',');
        return s;
    }
    }
    return QString();
}

// ---- select list ----------------------------------------------------------

QString PoleZPozycji(const QString &selectItem)
{
    // Gives the form in which fields are compared: lower case, trimmed, without an alias. "t.Kwota
    // AS [Suma]" becomes "t.kwota". UtworzFiltr keys the target's columns by it.
    QString item = selectItem.trimmed().toLower();
    static const QRegularExpression alias(
        QStringLiteral("\\s+as\\s+(\\[[^\\]]*\\]|\"[^\"]*\"|[\\w]+)$"),
        QRegularExpression::UseUnicodePropertiesOption);
    const auto m = alias.match(item);
    if (m.hasMatch()) {
        // Only an alias outside brackets: "cast(x as integer)" keeps its "as".
        const QString before = item.left(m.capturedStart());
        // Equal bracket counts mean that none is still open before the "as"; an odd number of
        // apostrophes would mean that it lies inside a text literal.
        if (before.count(u'(') == before.count(u')') && before.count(u'\'') % 2 == 0)
            item = before.trimmed();
    }
    return item;
}

QStringList SelectListaPola(const QString &recordSource)
{
    // Only a FROM outside brackets ends the list, so a subselect among the columns does not cut it
    // short. Without one there is no list to return.
    const qsizetype from = findTopLevelWord(recordSource, QLatin1StringView("FROM"));
    if (from < 0)
        return {};
    QString list = recordSource.left(from);
    const qsizetype select = findTopLevelWord(list, QLatin1StringView("SELECT"));
    // Six is the length of "SELECT".
    if (select >= 0)
        list.remove(select, 6);
    QStringList result;
    for (const QString &item : platform::db::splitTopLevel(list))
        result << PoleZPozycji(item);
    return result;
}

// ---- applying ---------------------------------------------------------------

bool UtworzFiltr(const QList<WarunekFiltra> &warunki, const QList<KolumnaFiltra> &kolumny,
                 FiltrSql &wynik, QString *error)
{
    // Cleared first, so that no earlier filter is left in `wynik` after a false result. An empty
    // list of conditions returns false without an error text, which tells it apart from a refused
    // filter.
    wynik = FiltrSql();
    if (error)
        error->clear();
    if (warunki.isEmpty())
        return false;

    // The field of a condition must be one of the target's column
    // expressions; the SQL then carries the target's own text.
    QHash<QString, const KolumnaFiltra *> byField;
    // When two columns come to the same field, the first one counts. The pointers lead into
    // `kolumny` and are used only during this call.
    for (const KolumnaFiltra &k : kolumny) {
        const QString pole = PoleZPozycji(k.wyrazenie);
        if (!pole.isEmpty() && !byField.contains(pole))
            byField.insert(pole, &k);
    }

    // A condition that has passed every check, with its SQL parts ready; `stored` points back at
    // the caller's condition for the description alone.
    struct Checked {
        const WarunekFiltra *stored;
        QString pole, op, value, logic;
    };
    QList<Checked> whereGroup, havingGroup;
    // Empties the result and returns false, so that a check can end with "return refuse(...)".
    // Messages count conditions from 1, as the stored subkeys do.
    auto refuse = [&](qsizetype index, const QString &why) {
        if (error)
            *error = QStringLiteral("Warunek %1: %2").arg(index + 1).arg(why);
        wynik = FiltrSql();
        return false;
    };

    for (qsizetype i = 0; i < warunki.size(); ++i) {
        const WarunekFiltra &w = warunki[i];
        const QString pole = w.Pole.trimmed();
        // An exact lookup: the keys are in the form PoleZPozycji gives, so the stored field must
        // be in lower case and without its alias as well.
        const KolumnaFiltra *kolumna = byField.value(pole, nullptr);
        if (!kolumna)
            return refuse(i, QStringLiteral("pole „%1” nie należy do kolumn tego okna.").arg(w.Pole));

        // Only operators of the column's kind are searched, so LIKE on an amount is refused.
        // Letter case is ignored, but the SQL gets the table's spelling.
        const OperatorFiltra *op = nullptr;
        for (const OperatorFiltra &o : OperatoryDlaRodzaju(kolumna->rodzaj))
            if (o.op.compare(w.OperatorPorownania.trimmed(), Qt::CaseInsensitive) == 0)
                op = OperatorZnajdz(o.op);
        if (!op)
            return refuse(i, QStringLiteral("operator „%1” nie pasuje do kolumny „%2”.")
                                 .arg(w.OperatorPorownania, kolumna->caption));

        // The first condition's joiner never reaches the SQL, so anything may stand there and
        // passes as And. From the second on, an empty or unknown one is refused.
        QString logic = QStringLiteral("And");
        const QString storedLogic = w.OperatorLogiczny.trimmed();
        if (storedLogic.compare(QLatin1String("Or"), Qt::CaseInsensitive) == 0)
            logic = QStringLiteral("Or");
        else if (storedLogic.compare(QLatin1String("And"), Qt::CaseInsensitive) != 0 && i > 0)
            return refuse(i, QStringLiteral("nieznany operator logiczny „%1”.").arg(w.OperatorLogiczny));

        QString value;
        if (op->zWartoscia) {
            const auto sql = valueSql(kolumna->rodzaj, w.Wartosc.trimmed());
            if (!sql)
                return refuse(i, QStringLiteral("nieprawidłowa wartość „%1” dla kolumny „%2”.")
                                     .arg(w.Wartosc, kolumna->caption));
            value = *sql;
        } else if (!w.Wartosc.trimmed().isEmpty()) {
            return refuse(i, QStringLiteral("operator „%1” nie przyjmuje wartości „%2”.")
                                 .arg(op->opis, w.Wartosc));
        }
        // A condition on a sum must go to HAVING, because SQL evaluates WHERE before the rows are
        // grouped. The field is in lower case here, so "sum(" finds every spelling.
        Checked c{&w, pole, operatorSql(op->op), value, logic};
        (pole.contains(QLatin1String("sum(")) ? havingGroup : whereGroup) << c;
    }

    // A group's first condition opens the bracket and its own joiner is left out, even when it was
    // not first in the filter. Two conditions give " And ( a = 1 Or b > 2 )". There are no
    // brackets inside, so SQL ties And more tightly than Or.
    auto build = [](const QList<Checked> &group) {
        QString text;
        for (qsizetype k = 0; k < group.size(); ++k) {
            const Checked &c = group[k];
            text += k == 0 ? QStringLiteral(" And ( ") : u' ' + c.logic + u' ';
            text += c.pole + u' ' + c.op + u' ' + c.value;
        }
        if (!group.isEmpty())
            text += QStringLiteral(" )");
        return text;
    };
    wynik.where = build(whereGroup);
    wynik.having = build(havingGroup);

    // Made from the stored texts, not the SQL. WHERE conditions come before HAVING ones, so the
    // order can differ from that of the saved filter.
    QString opis;
    for (const QList<Checked> *group : {&whereGroup, &havingGroup})
        for (const Checked &c : *group)
            opis += c.stored->Kolumna + u' ' + c.stored->OperatorOpisowy + u' ' + c.stored->Wartosc
                    + QStringLiteral("; ");
    opis.replace(QLatin1String(" True"), QLatin1String(" Tak"));
    opis.replace(QLatin1String(" False"), QLatin1String(" Nie"));
    wynik.opis = opis;
    return !wynik.where.isEmpty() || !wynik.having.isEmpty();
}

QString FiltrStatusTekst(const QString &nazwaFiltr)
{
    return nazwaFiltr.isEmpty() ? QString() : QStringLiteral("Filtr: ") + nazwaFiltr;
}

// Without UseFilter everything goes back to the state of a new object. With it, an empty argument
// leaves its field as it was, so a text once set is removed only by a call with UseFilter false.
void FiltrZastosowany::KarRefresh(bool UseFilter, const QString &Query, const QString &QueryHaving,
                                  const QString &opisFiltr, const QString &nazwaFiltr)
{
    if (!UseFilter) {
        *this = FiltrZastosowany();
        return;
    }
    if (!Query.isEmpty())
        query = Query;
    if (!QueryHaving.isEmpty())
        having = QueryHaving;
    if (!opisFiltr.isEmpty())
        opis = opisFiltr;
    if (!nazwaFiltr.isEmpty())
        nazwa = nazwaFiltr;
}

} // namespace forms_common
