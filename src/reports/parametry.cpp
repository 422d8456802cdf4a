/*
 * Keeps report parameters in an ordered list and carries their values from the catalogue through
 * the settings store and the dialog grid to an SQL condition. Values pass through dodaj, odczytaj,
 * wypelnij and pobierz (or zapisz with the grid) before RepParamWhere, which reads the list and
 * not the grid. Grid rows are matched to parameters by position, stored values by caption. A value
 * may change type on the way, as a remembered date comes back as plain text, so the final type is
 * settled only when the value is bound.
 */
#include "reports/parametry.h"

#include "core/registry.h"
#include "platform/controls/wolparam.h"
#include "platform/values/dates.h"
#include "platform/values/money.h"

#include <QLocale>
#include <QRegularExpression>

namespace reports {

// Leaves tekst, warunekDodatkowy and warunekStaly empty; a parameter that needs them is filled in
// afterwards or added as a whole ParametrRaportu.
void ParametryRaportu::dodaj(bool zapamietany, const QString &opis, const QString &klauzula,
                             const QString &kontrolka, const QVariant &wartosc, const QString &typ,
                             int szerokosc, const QString &pole, const QString &operat,
                             const QString &zrodlo, const QString &przycisk, float minimum, float maksimum)
{
    ParametrRaportu p;
    p.zapamietany = zapamietany;
    p.opis = opis;
    p.klauzula = klauzula;
    p.kontrolka = kontrolka;
    p.wartosc = wartosc;
    p.typ = typ;
    p.szerokosc = szerokosc;
    p.pole = pole;
    p.operat = operat;
    p.zrodlo = zrodlo;
    p.przycisk = przycisk;
    p.minimum = minimum;
    p.maksimum = maksimum;
    m_lista.push_back(p);
}

// The pointer leads into the vector itself, so a later dodaj or wyczysc can leave it dangling.
const ParametrRaportu *ParametryRaportu::nr(int n) const
{
    return n >= 1 && n <= liczba() ? &m_lista[size_t(n - 1)] : nullptr;
}

ParametrRaportu *ParametryRaportu::nr(int n)
{
    return n >= 1 && n <= liczba() ? &m_lista[size_t(n - 1)] : nullptr;
}

ParametrRaportu *ParametryRaportu::wgOpisu(const QString &opis)
{
    for (ParametrRaportu &p : m_lista)
        if (p.opis == opis)
            return &p;
    return nullptr;
}

namespace {

// The number a text begins with, a decimal comma read as a point; nullopt
// when it begins with none.
std::optional<double> liczbaNaPoczatku(const QString &text)
{
    // Takes "12,5", "-3" and ",5" whole, and only the 12 of "12 szt"; what follows the number is
    // ignored here.
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?\\d+(?:[.,]\\d*)?|[-+]?[.,]\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString t = m.captured(1);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QVariant liczbaWartosc(double v)
{
    // Below 9e15 a double still holds every whole number exactly, so 3.0 becomes the integer 3
    // without loss, while 2.5 stays a double.
    if (std::abs(v) < 9e15 && v == std::floor(v))
        return QVariant(qlonglong(v));
    return QVariant(v);
}

// A number 0 is not empty, so a NUMBER parameter set to 0 still makes a condition.
bool pusta(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return true;
    return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

// A box that holds no choice: empty, or a text of blanks only (what the
// user cannot see is not a condition on the rows).
bool bezWyboru(const QVariant &v)
{
    return pusta(v) || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// Serves both the settings store and the printed description, hence the Polish forms: 2.5 gives
// "2,5" and a date gives "01.01.2024" instead of the ISO text of QVariant.
QString jakoTekst(const QVariant &v)
{
    if (pusta(v))
        return {};
    if (v.typeId() == QMetaType::Double)
        return QLocale(QLocale::Polish).toString(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (v.canConvert<platform::Money>() && v.userType() == qMetaTypeId<platform::Money>())
        return v.value<platform::Money>().format(4);
    return v.toString();
}

} // namespace

void ParametryRaportu::odczytaj(const QString &caption)
{
    for (ParametrRaportu &p : m_lista) {
        if (!p.zapamietany)
            continue;
        // The caption of the parameter is the storage key, so changing opis loses the remembered
        // value, and two parameters with one caption share it.
        const QString t = core::RegReportKeyRead(caption, p.opis);
        if (t.isEmpty())
            continue;
        // Only NUMBER is converted here. A DATE stays a text until RepParamWhere parses it.
        if (p.typ == QLatin1String("NUMBER"))
            p.wartosc = liczbaWartosc(liczbaNaPoczatku(t).value_or(0.0));
        else
            p.wartosc = t;
    }
}

void ParametryRaportu::wypelnij(platform::controls::WolParam &grid) const
{
    grid.clearRows();
    for (const ParametrRaportu &p : m_lista) {
        platform::controls::WolParam::RowSpec r;
        r.caption = p.opis;
        r.key = p.opis;
        r.group = p.klauzula;
        // An unknown or empty control kind becomes a plain text row instead of failing; the value
        // type below falls back in the same way.
        r.kind = p.kontrolka == QLatin1String("CLICK") || p.kontrolka == QLatin1String("COMBO")
                         || p.kontrolka == QLatin1String("DATE") || p.kontrolka == QLatin1String("NUMBER")
                     ? p.kontrolka
                     : QStringLiteral("TEXT");
        r.value = p.wartosc;
        r.valueType = p.typ == QLatin1String("NUMBER") || p.typ == QLatin1String("DATE") ? p.typ
                                                                                          : QStringLiteral("TEXT");
        r.source = p.zrodlo;
        r.nullText = p.przycisk.isEmpty() ? QString() : QStringLiteral("(wszystkie)");
        r.text = p.tekst;
        r.buttonText = p.przycisk;
        // Both limits at 0 mean no limits, so a range of 0 to 0 cannot be set, while 0 to 10
        // passes both ends.
        if (p.minimum != 0 || p.maksimum != 0) {
            // The raw value counts ten-thousandths: a minimum of 2.5 becomes 25000.
            r.minimum = platform::Money::fromRaw(qint64(double(p.minimum) * 10000));
            r.maximum = platform::Money::fromRaw(qint64(double(p.maksimum) * 10000));
        }
        grid.addRow(r);
    }
}

void ParametryRaportu::pobierz(const platform::controls::WolParam &grid)
{
    // Row i belongs to parameter i because wypelnij adds one row per parameter in list order;
    // adding or removing parameters between the two calls would put values into the wrong ones.
    // The loop ends at the shorter of the two.
    for (int i = 1; i <= liczba() && i < grid.rows(); ++i) {
        ParametrRaportu &p = m_lista[size_t(i - 1)];
        p.wartosc = grid.rowValue(i);
        p.tekst = grid.rowText(i);
    }
}

void ParametryRaportu::zapisz(const QString &caption, const platform::controls::WolParam &grid)
{
    // Must come first, because the overload called next saves from the list.
    pobierz(grid);
    zapisz(caption);
}

void ParametryRaportu::zapisz(const QString &caption) const
{
    // A cleared value is written as an empty text, which odczytaj passes over, so the catalogue's
    // value returns on the next read.
    for (const ParametrRaportu &p : m_lista)
        if (p.zapamietany)
            core::RepReportKeySave(caption, p.opis, jakoTekst(p.wartosc));
}

// "LIST 1;Numer|2;Data" gives (1, Numer) and (2, Data). A source without the "LIST " prefix, such
// as SQL, gives no entries.
std::vector<std::pair<QString, QString>> ListaWpisy(const QString &zrodlo)
{
    std::vector<std::pair<QString, QString>> out;
    if (!zrodlo.startsWith(QLatin1String("LIST ")))
        return out;
    const QStringList items = zrodlo.mid(5).split(QLatin1Char('|'));
    for (const QString &item : items) {
        if (item.isEmpty())
            continue;
        // Only the first semicolon divides, so the text may hold more of them; an entry without
        // one is both value and text.
        const qsizetype semi = item.indexOf(QLatin1Char(';'));
        if (semi < 0)
            out.emplace_back(item, item);
        else
            out.emplace_back(item.left(semi), item.mid(semi + 1));
    }
    return out;
}

// The column goes in as a number and not as a name; without a direction the database sorts
// ascending.
QString WarunekRaportu::sortuj() const
{
    if (sortKolumna <= 0)
        return {};
    QString s = QStringLiteral("ORDER BY ") + QString::number(sortKolumna);
    if (!sortKierunek.isEmpty())
        s += QLatin1Char(' ') + sortKierunek;
    return s;
}

namespace {

struct BladParametru {
    QString opis;
};

// The comparison is exact, case included. A parameter whose source is SQL has no entries, so no
// value of it passes.
bool naLiscie(const ParametrRaportu &p, const QString &value)
{
    for (const auto &[v, t] : ListaWpisy(p.zrodlo))
        if (v == value)
            return true;
    return false;
}

} // namespace

// Goes once through the list, gathering the conditions and their bound values side by side. With
// Rejestr = 3 and Od daty >= 01.01.2024 the result is "kadok.Indrka = ? And kadok.data >= ?" with
// the values 3 and "2024-01-01".
WarunekRaportu RepParamWhere(const ParametryRaportu &parametry)
{
    static const QStringList operatory{QStringLiteral("="), QStringLiteral(">="), QStringLiteral("<="),
                                       QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<>")};
    // Accepts "data" or "kadok.data", but no spaces, brackets or second point.
    static const QRegularExpression kolumna(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    WarunekRaportu w;
    QStringList czesci;
    // Lets the catch-all handler name the parameter at work when an exception without a caption
    // arrives.
    const ParametrRaportu *biezacy = nullptr;
    try {
        for (const ParametrRaportu &p : parametry.lista()) {
            biezacy = &p;
            const QString op = p.operat.isEmpty() ? QStringLiteral("=") : p.operat;
            // Stands before the test for an empty value, since this condition must hold even when
            // nothing is chosen.
            if (p.klauzula == QLatin1String("WHERE") && !p.warunekStaly.isEmpty())
                czesci << QLatin1Char('(') + p.warunekStaly + QLatin1Char(')');
            if (bezWyboru(p.wartosc))
                continue;
            if (p.klauzula == QLatin1String("WHERE")) {
                if (p.typ != QLatin1String("NUMBER") && p.typ != QLatin1String("TEXT")
                    && p.typ != QLatin1String("DATE"))
                    continue;
                // Both texts are written into the SQL as they stand, so anything outside the list
                // or the pattern stops the whole build.
                if (!operatory.contains(op) || !kolumna.match(p.pole).hasMatch())
                    throw BladParametru{p.opis};
                QVariant wartosc;
                if (p.typ == QLatin1String("NUMBER")) {
                    bool ok = false;
                    double v = 0;
                    if (p.wartosc.typeId() == QMetaType::QString) {
                        const std::optional<double> n = liczbaNaPoczatku(p.wartosc.toString());
                        ok = n.has_value() && p.wartosc.toString().trimmed().size() > 0;
                        v = n.value_or(0);
                        // The whole text must be the number.
                        QString t = p.wartosc.toString().trimmed();
                        t.replace(QLatin1Char(','), QLatin1Char('.'));
                        bool whole = false;
                        // "12 szt" begins with a number but fails here, so it is refused instead
                        // of being cut to 12; "2,5" passes as 2.5.
                        t.toDouble(&whole);
                        ok = ok && whole;
                    } else {
                        v = p.wartosc.toDouble(&ok);
                    }
                    if (!ok)
                        throw BladParametru{p.opis};
                    wartosc = liczbaWartosc(v);
                } else if (p.typ == QLatin1String("TEXT")) {
                    wartosc = p.wartosc.toString();
                } else {
                    // The day the grid shows, else the value itself.
                    QDate d = p.wartosc.typeId() == QMetaType::QDate ? p.wartosc.toDate() : QDate();
                    // The shown text is tried before the value's own text, and each only while no
                    // valid day has been found.
                    if (!d.isValid())
                        d = platform::parseDate(p.tekst);
                    if (!d.isValid())
                        d = platform::parseDate(p.wartosc.toString());
                    if (!d.isValid())
                        throw BladParametru{p.opis};
                    wartosc = platform::toIsoDate(d);
                }
                // The condition and its value are added together, because the question marks are
                // matched by order. The catalogue's own conditions bring no values, so they must
                // contain no question mark.
                czesci << p.pole + QLatin1Char(' ') + op + QStringLiteral(" ?");
                w.wartosci << wartosc;
                if (!p.warunekDodatkowy.isEmpty())
                    czesci << QLatin1Char('(') + p.warunekDodatkowy + QLatin1Char(')');
                // Prints what the user saw, such as the register's name, and not the key behind
                // it.
                const QString pokaz = p.tekst.isEmpty() ? jakoTekst(p.wartosc) : p.tekst;
                w.opis += p.opis + QLatin1Char(' ') + op + QLatin1Char(' ') + pokaz + QStringLiteral("; ");
            } else if (p.klauzula == QLatin1String("ORDER")) {
                const QString v = p.wartosc.toString().trimmed();
                bool ok = false;
                const int n = v.toInt(&ok);
                // A choice outside the list is ignored without an error. A later valid ORDER
                // replaces an earlier one and drops its direction, so a SORT must follow the ORDER
                // it belongs to.
                if (ok && n > 0 && naLiscie(p, v)) {
                    w.sortKolumna = n;
                    w.sortKierunek.clear();
                }
            } else if (p.klauzula == QLatin1String("SORT")) {
                const QString v = p.wartosc.toString().trimmed().toUpper();
                if (w.sortKolumna > 0 && (v == QLatin1String("ASC") || v == QLatin1String("DESC"))
                    && naLiscie(p, v))
                    w.sortKierunek = v;
            }
        }
    } catch (const BladParametru &b) {
        // Starts from a fresh result so that no half-built condition or bound value reaches the
        // caller.
        w = WarunekRaportu{};
        w.blad = true;
        w.opis = QStringLiteral("błąd parametru: ") + b.opis;
        return w;
    } catch (...) {
        w = WarunekRaportu{};
        w.blad = true;
        w.opis = QStringLiteral("błąd parametru: ") + (biezacy ? biezacy->opis : QString());
        return w;
    }
    // With no parts the condition is an empty text. The brackets put round the catalogue's
    // conditions keep an Or inside them from mixing with this And.
    w.warunek = czesci.join(QStringLiteral(" And "));
    if (w.opis.endsWith(QLatin1String("; ")))
        w.opis.chop(2);
    return w;
}

} // namespace reports
