#include "dictionaries/kontrahencilista.h"

#include "core/kontrahentdokumentu.h"
#include "forms_common/windows/windowmembers.h"
#include "platform/db/database.h"

#include <QStringList>
#include <QWidget>

namespace dictionaries {

using forms::grid::ColumnFormat;
using forms::grid::Condition;
using forms::grid::ListField;
using forms::grid::ListQuery;
using platform::db::Database;

namespace {

ListField pole(const char *expr, const char *caption, int twips, ColumnFormat format = ColumnFormat::Text)
{
    return ListField{QString::fromUtf8(expr), QString::fromUtf8(caption), format, false, twips};
}

// The account's three parts joined by blanks (a missing part is empty).
const char *const kRachunek =
    "(ifnull(swkon.RachLk,'') || ' ' || ifnull(swkon.RachBank,'') || ' ' || ifnull(swkon.Rachunek,'')) COLLATE PLCI";

// A prefix pattern of the database's LIKE: the text as typed, then "*".
QString wzorzec(const QString &text)
{
    return text + QLatin1Char('*');
}

// The end of a range of the column's Polish order that holds every text
// beginning with `prefix`: the longest part of the prefix whose last
// character has a successor by the letter itself (not only by an accent or
// a capital), with that character replaced by it. Nothing for a prefix with
// a wildcard or without such a part; the LIKE alone then decides.
std::optional<QString> koniecZakresu(const QString &prefix)
{
    for (const QChar c : prefix)
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('['))
            return std::nullopt;
    for (qsizetype n = prefix.size(); n > 0; --n) {
        const char16_t c = prefix.at(n - 1).toLower().unicode();
        char16_t next = 0;
        if ((c >= u'0' && c <= u'8') || (c >= u'a' && c <= u'y') || c == u' ')
            next = char16_t(c + 1);
        else if (c == u'9')
            next = u'a';
        else if (c == u'z')
            next = u'\u017a';   // ź
        if (next)
            return prefix.left(n - 1) + QChar(next);
    }
    return std::nullopt;
}

// A range worth reading through the index: few enough rows that fetching
// each and sorting them costs less than reading the list in its order.
constexpr int kZakresNajwyzej = 3000;

bool zaczynaCyfra(const QString &text)
{
    return !text.isEmpty() && text.front() >= QLatin1Char('0') && text.front() <= QLatin1Char('9');
}

} // namespace

ListQuery KontrahenciZapytanie(WidokKontrahentow widok)
{
    ListQuery q;
    if (widok == WidokKontrahentow::Lista) {
        q.fields = {
            pole("swkon.Indkon", "Nr", 714, ColumnFormat::Number),
            pole("swkon.Aktywny", "Aktywny", 900, ColumnFormat::YesNo),
            pole("swgko.nazwa", "Grupa", 1773),
            pole("swkon.SymIde", "Identyfikator", 714),
            pole("swkon.NumIde", "Nr identyfikac.", 2037),
            pole("swkon.Symbol", "Symbol", 2302),
            pole("swkon.Nazwa", "Nazwa kontrahenta", 5292),
            pole("swkon.Kod", "Kod", 1058),
            pole("swkon.Miejscowosc", "Miejscowość", 2117),
            pole("swkon.Ulica", "Ulica", 2646),
            pole("swkon.Nrdomu", "Nr domu", 1244),
            pole("swkon.Telefon", "Telefon", 2725),
            pole("swkon.Faks", "Faks", 2725),
            pole("swkon.Email", "Adres elektroniczny (E-Mail)", 2725),
            pole("swkon.Www", "Strona www", 2725),
            pole("swkon.Uwagi", "Notatki", 6165),
            pole("swkon.Bank", "Bank", 4419),
            pole(kRachunek, "Nr rachunku bankowego", 5292),
        };
    } else {
        q.fields = {
            pole("swkon.Indkon", "Nr", 714, ColumnFormat::Number),
            pole("swkon.Aktywny", "Aktywny", 900, ColumnFormat::YesNo),
            pole("swgko.nazwa", "Grupa", 1773),
            pole("swkon.Symbol", "Symbol", 1931),
            pole("swkon.Nazwa", "Nazwa kontrahenta", 4577),
            pole("swkon.SymIde", "Identyfikator", 714),
            pole("swkon.NumIde", "Nr identyfikacji", 2037),
            pole("swkon.Kod", "Kod", 1058),
            pole("swkon.Miejscowosc", "Miejscowość", 2117),
            pole("swkon.Ulica", "Ulica", 2646),
            pole("swkon.Nrdomu", "Nr domu", 1244),
            pole("swkon.Telefon", "Telefon", 2725),
            pole("swkon.Faks", "Faks", 2725),
            pole("swkon.Email", "Adres poczty elektronicznej", 2725),
            pole("swkon.Www", "Strona internetowa", 2725),
            pole("swkon.Bank", "Bank", 4419),
            pole(kRachunek, "Rachunek bankowy", 5292),
        };
    }
    q.from = QStringLiteral("swkon");
    q.lookups = {{QStringLiteral("swgko"), QStringLiteral("swkon.Indgko = swgko.Indgko")}};
    q.rowId = QStringLiteral("swkon.Indkon");
    q.defaultOrder = QStringLiteral("1");
    return q;
}

FiltrySzybkie KontrahenciFiltry(const SzybkieFiltry &f, Database *db)
{
    FiltrySzybkie w;
    auto dodaj = [&w](const char *sql, const QVariant &value, const char *opis, const QString &tekst) {
        w.warunki.push_back(Condition{QString::fromLatin1(sql), {value}});
        w.opis += QString::fromUtf8(opis) + QStringLiteral(" = ") + tekst + QStringLiteral("; ");
    };
    // An indexed column is first narrowed to the range of its order that
    // begins with the typed text, so that the index finds the rows and the
    // LIKE looks only at those. A range of many rows narrows the count only:
    // the pages read the list in its order, which costs less than fetching
    // those rows through the index and sorting them.
    auto zakres = [&w, db](const char *kolumna, const QString &tekst) {
        const auto koniec = koniecZakresu(tekst);
        if (!db || !koniec)
            return;
        const QString k = QString::fromLatin1(kolumna);
        const QString warunek = k + QStringLiteral(" >= ? AND ") + k + QStringLiteral(" < ?");
        const qint64 wierszy = db->scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM swkon WHERE ") + warunek
                                              + QStringLiteral(" LIMIT %1)").arg(kZakresNajwyzej + 1),
                                          {tekst, *koniec})
                                   .toLongLong();
        w.warunki.push_back(Condition{warunek, {tekst, *koniec}, wierszy > kZakresNajwyzej});
    };
    if (!f.grupa.isNull() && !f.grupa.toString().isEmpty())
        dodaj("swkon.Indgko = ?", f.grupa.toLongLong(), "Grupa", f.grupaNazwa);
    if (!f.symbol.isEmpty()) {
        zakres("swkon.Symbol", f.symbol);
        dodaj("swkon.Symbol LIKE ?", wzorzec(f.symbol), "Symbol", f.symbol);
    }
    if (!f.nazwa.isEmpty()) {
        if (zaczynaCyfra(f.nazwa)) {
            zakres("swkon.NumIde", f.nazwa);
            dodaj("swkon.NumIde LIKE ?", wzorzec(f.nazwa), "NIP", f.nazwa);
        } else {
            zakres("swkon.Nazwa", f.nazwa);
            dodaj("swkon.Nazwa LIKE ?", wzorzec(f.nazwa), "Nazwa", f.nazwa);
        }
    }
    if (!f.miejscowosc.isEmpty())
        dodaj("swkon.Miejscowosc LIKE ?", wzorzec(f.miejscowosc), "Miejscowość", f.miejscowosc);
    if (!f.ulica.isEmpty())
        dodaj("swkon.Ulica LIKE ?", wzorzec(f.ulica), "Ulica", f.ulica);
    return w;
}

QString KontrahenciFiltrOpis(const QString &opisSzybkich, const QString &opisZapisanego)
{
    return opisSzybkich + opisZapisanego;
}

int WierszSasiedni(int wiersz, int wierszy)
{
    if (wiersz < 0 || wiersz >= wierszy || wierszy < 2)
        return -1;
    return wiersz + 1 < wierszy ? wiersz + 1 : wiersz - 1;
}

QString PytanieUsunKontrahenta(const QString &nazwa)
{
    return QStringLiteral("Kontrahent: ") + nazwa + QStringLiteral(" zostanie usunięty. Usunąć kontrahenta?");
}

QString KontrahentOdwolania(Database &db, qint64 indkon)
{
    struct Odwolanie {
        const char *tabela;
        bool osoby;   // a settlement of a contract bill names a person in Indkon
        const char *opis;
    };
    static const Odwolanie odwolania[] = {
        {"kadok", true, "dokumenty kasowe"},
        {"bapoz", true, "pozycje wyciągów bankowych"},
        {"bapbk", false, "przelewy"},
        {"fadok", false, "dokumenty sprzedaży"},
        {"zadok", false, "dokumenty zakupu"},
    };
    QStringList znalezione;
    for (const Odwolanie &o : odwolania) {
        const QString tabela = QString::fromLatin1(o.tabela);
        if (!db.tableExists(tabela))
            continue;
        QString warunek = tabela + QStringLiteral(".Indkon = ?");
        if (o.osoby)
            warunek += QStringLiteral(" AND ") + core::KontrahentNieOsoba(tabela);
        const qint64 ile =
            db.scalar(QStringLiteral("SELECT count(*) FROM ") + tabela + QStringLiteral(" WHERE ") + warunek, {indkon})
                .toLongLong();
        if (ile > 0)
            znalezione << QString::fromUtf8(o.opis) + QStringLiteral(" (") + QString::number(ile) + QLatin1Char(')');
    }
    return znalezione.join(QStringLiteral(", "));
}

UsuniecieKontrahenta KontrahentUsun(Database &db, qint64 indkon)
{
    UsuniecieKontrahenta wynik;
    platform::db::Transaction tx(db);
    const QVariant nazwa = db.scalar(QStringLiteral("SELECT ifnull(Nazwa,'') FROM swkon WHERE Indkon = ?"), {indkon});
    if (nazwa.isNull()) {
        tx.rollback();
        return wynik;
    }
    const QString odwolania = KontrahentOdwolania(db, indkon);
    if (!odwolania.isEmpty()) {
        tx.rollback();
        wynik.odmowa = QStringLiteral("Kontrahenta: ") + nazwa.toString()
                       + QStringLiteral(" nie można usunąć, ponieważ występuje w dokumentach: ") + odwolania
                       + QStringLiteral(". Kontrahent może zostać oznaczony jako nieaktywny.");
        return wynik;
    }
    db.execute(QStringLiteral("DELETE FROM swpko WHERE Indkon = ?"), {indkon});
    wynik.usuniety = db.execute(QStringLiteral("DELETE FROM swkon WHERE Indkon = ?"), {indkon}) > 0;
    tx.commit();
    return wynik;
}

bool KontrahentPrzekaz(Database &db, qint64 indkon, QWidget *odbiorca)
{
    auto *cel = forms_common::FormMember<forms_common::WndWpiszSWKON>(odbiorca);
    if (!cel)
        return false;
    platform::db::RecordSet rst = db.snapshot(QStringLiteral("SELECT * FROM swkon WHERE Indkon = ?"), {indkon});
    if (rst.isEmpty())
        return false;
    rst.moveFirst();
    cel->WpiszSWKON(rst);
    return true;
}

} // namespace dictionaries
