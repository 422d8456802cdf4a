#include "admin/importkontrahentow.h"

#include "core/record.h"
#include "dictionaries/kontrahencilista.h"
#include "dictionaries/kontrahent.h"
#include "platform/db/database.h"
#include "platform/mail/mail.h"
#include "platform/values/cp1250.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace admin {

using platform::db::Database;

const std::array<KolumnaImportu, kPolImportu> &KolumnyImportu()
{
    static const std::array<KolumnaImportu, kPolImportu> k = {{
        {QStringLiteral("A.Nazwa kontrahenta* [255]"), 255, true},
        {QStringLiteral("B.Skrót nazwy [60]"), 60},
        {QStringLiteral("C.Symbol [10]"), 10},
        {QStringLiteral("D.Kod pocztowy [10]"), 10},
        {QStringLiteral("E.Miejscowość [40]"), 40},
        {QStringLiteral("F.Ulica [40]"), 40},
        {QStringLiteral("G.Nr domu/lokalu [15]"), 15},
        {QStringLiteral("H.NIP/Regon/Pesel [20]"), 20},
        {QStringLiteral("I.Telefon [150]"), 150},
        {QStringLiteral("J.Faks [50]"), 50},
        {QStringLiteral("K.Nazwa banku [60]"), 60},
        {QStringLiteral("L.Nr rachunku [60]"), 60},
        {QStringLiteral("M.Odroczenie terminu płatności, w dniach [3]"), 3},
        {QStringLiteral("N.Email kontrahenta [255]"), 255},
        {QStringLiteral("O.Adres www kontrahenta [255]"), 255},
        {QStringLiteral("P.Uwagi [255]"), 255, true},
        {QStringLiteral("Q.Oznaczenie zewnętrzne kontrahenta [20]"), 20},
    }};
    return k;
}

namespace {

[[noreturn]] void odmowKodowania(const QString &opis)
{
    throw ImportOdmowa{QStringLiteral("Plik importu nie może zostać odczytany: %1. Zapisz plik jako tekst w "
                                      "kodowaniu UTF-8 lub Windows-1250 i spróbuj ponownie.")
                           .arg(opis)};
}

// UTF-32 without a mark: every character of a text takes four bytes, two
// of them zero (the same two each time).
bool utf32BezZnacznika(const QByteArray &bytes)
{
    if (bytes.size() < 4 || bytes.size() % 4 != 0)
        return false;
    bool le = true;
    bool be = true;
    for (qsizetype i = 0; i < bytes.size() && (le || be); i += 4) {
        le = le && bytes.at(i + 2) == 0 && bytes.at(i + 3) == 0;
        be = be && bytes.at(i) == 0 && bytes.at(i + 1) == 0;
    }
    return le || be;
}

// UTF-16 without a mark: the Latin letters, digits, blanks and line ends of
// a text have a zero in one byte of their pair, the same byte each time; the
// other byte is zero only for the rare characters U+xx00.
Kodowanie utf16BezZnacznika(const QByteArray &bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return Kodowanie::Wykryj;
    qsizetype pierwsze = 0;
    qsizetype drugie = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        pierwsze += bytes.at(i) == 0;
        drugie += bytes.at(i + 1) == 0;
    }
    const qsizetype pary = bytes.size() / 2;
    if (drugie * 4 >= pary && pierwsze * 20 <= drugie)
        return Kodowanie::Utf16LE;
    if (pierwsze * 4 >= pary && drugie * 20 <= pierwsze)
        return Kodowanie::Utf16BE;
    return Kodowanie::Wykryj;
}

// What the bytes themselves say: a byte-order mark, or UTF-16's zero
// bytes; Wykryj when they say nothing. Refuses UTF-32 and zero bytes of no
// pattern.
Kodowanie znacznikKodowania(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Kodowanie::Utf8;
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)) || bytes.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
        odmowKodowania(QStringLiteral("jest zapisany w kodowaniu UTF-32"));
    if (bytes.startsWith("\xFF\xFE"))
        return Kodowanie::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return Kodowanie::Utf16BE;
    if (!bytes.contains('\0'))
        return Kodowanie::Wykryj;
    if (utf32BezZnacznika(bytes))
        odmowKodowania(QStringLiteral("jest zapisany w kodowaniu UTF-32"));
    const Kodowanie k = utf16BezZnacznika(bytes);
    if (k == Kodowanie::Wykryj)
        odmowKodowania(QStringLiteral("zawiera bajty o wartości zero, więc nie jest tekstem w kodowaniu Windows-1250, "
                                      "UTF-8 ani UTF-16"));
    return k;
}

bool ascii(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The text of valid UTF-8 bytes, without the mark; none when they are not.
std::optional<QString> utf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString utf16(const QByteArray &bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || bytes.size() % 2 != 0)
        odmowKodowania(QStringLiteral("jego zawartość nie jest poprawnym tekstem w kodowaniu UTF-16"));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString cp1250(const QByteArray &bytes)
{
    // The five codes the code page leaves undefined: the file is in another
    // single-byte encoding (a DOS code page, say), whose letters would be
    // stored wrong.
    int linia = 1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (b == '\n' || (b == '\r' && (i + 1 == bytes.size() || bytes.at(i + 1) != '\n')))
            ++linia;
        else if (platform::Cp1250Char(b) == QChar(0xFFFD))
            odmowKodowania(QStringLiteral("wiersz %1 zawiera bajt 0x%2, którego nie ma w kodowaniu Windows-1250")
                               .arg(linia)
                               .arg(QString::number(b, 16).toUpper()));
    }
    return platform::FromCp1250(bytes);
}

} // namespace

Kodowanie KodowanieWykryj(const QByteArray &bytes)
{
    const Kodowanie k = znacznikKodowania(bytes);
    if (k != Kodowanie::Wykryj)
        return k;
    if (ascii(bytes))
        return Kodowanie::Cp1250;
    return utf8(bytes) ? Kodowanie::Utf8 : Kodowanie::Cp1250;
}

QString TekstPliku(const QByteArray &bytes, Kodowanie kodowanie)
{
    Kodowanie k = znacznikKodowania(bytes);
    if (k == Kodowanie::Wykryj)
        k = kodowanie;
    switch (k) {
    case Kodowanie::Utf8: {
        std::optional<QString> text = utf8(bytes);
        if (!text)
            odmowKodowania(QStringLiteral("jego zawartość nie jest poprawnym tekstem w kodowaniu UTF-8"));
        return *std::move(text);
    }
    case Kodowanie::Utf16LE: return utf16(bytes, QStringConverter::Utf16LE);
    case Kodowanie::Utf16BE: return utf16(bytes, QStringConverter::Utf16BE);
    case Kodowanie::Cp1250: return cp1250(bytes);
    case Kodowanie::Wykryj: break;
    }
    // Decoded once: valid UTF-8 is taken as it is, anything else is
    // Windows-1250.
    if (!ascii(bytes))
        if (std::optional<QString> text = utf8(bytes))
            return *std::move(text);
    return cp1250(bytes);
}

namespace {

bool koniecLinii(QChar c) { return c == u'\r' || c == u'\n'; }

// Moves `i` past the line end at `i` (LF, CRLF or CR).
void zaKoniecLinii(const QString &tekst, qsizetype &i)
{
    if (tekst.at(i) == u'\r' && i + 1 < tekst.size() && tekst.at(i + 1) == u'\n')
        ++i;
    ++i;
}

// Reads the record that starts at `i` on line `linia` into `r` and moves
// both past it; false for an empty line (blanks at most), which is no
// record. A line that cannot be read is a record with `blad` set.
bool rekordCzytaj(const QString &tekst, const QString &separator, qsizetype &i, int &linia, RekordPliku &r)
{
    const qsizetype n = tekst.size();
    const qsizetype poczatek = i;
    r.linia = linia;
    r.pola.clear();
    r.blad.clear();
    const auto separatorW = [&](qsizetype j) { return QStringView(tekst).mid(j, separator.size()) == separator; };
    QString pole;
    bool maSeparator = false;
    bool koniec = false;
    bool poCudzyslowie = false;
    // A field that starts with a quote runs to the closing quote.
    auto poczatekPola = [&] { return pole.isEmpty() && !poCudzyslowie; };
    while (i < n && !koniec) {
        const QChar c = tekst.at(i);
        if (c == u'"' && poczatekPola()) {
            const qsizetype poczatekPolaW = i;
            ++i;
            bool zamkniety = false;
            bool przezLinie = false;
            while (i < n) {
                const QChar q = tekst.at(i);
                if (q == u'"') {
                    if (i + 1 < n && tekst.at(i + 1) == u'"') {
                        pole += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    zamkniety = true;
                    break;
                }
                if (q == u'\n' || (q == u'\r' && !(i + 1 < n && tekst.at(i + 1) == u'\n'))) {
                    ++linia;
                    przezLinie = true;
                }
                pole += q;
                ++i;
            }
            // Only a field wholly in quotes is unquoted: its closing quote is
            // followed by nothing but blanks up to the separator or the line
            // end.
            qsizetype za = i;
            while (za < n && tekst.at(za) == u' ' && !separatorW(za))
                ++za;
            const bool calePole = zamkniety && (za >= n || koniecLinii(tekst.at(za)) || separatorW(za));
            // A quote never closed would take the rest of the file, and one
            // taken as closed by the opening quote of a later line (text
            // follows it) the lines between: only the record's own line is
            // lost, and the reading goes on on the next one.
            if (!calePole && (!zamkniety || przezLinie)) {
                i = poczatek;
                while (i < n && !koniecLinii(tekst.at(i)))
                    ++i;
                if (i < n)
                    zaKoniecLinii(tekst, i);
                linia = r.linia + 1;
                r.pola.clear();
                r.blad = QStringLiteral("cudzysłów otwarty w wierszu nie został zamknięty");
                return true;
            }
            if (!calePole) {
                // Text after the closing quote on the same line ("Kormoran"
                // Hurtownia): the field is taken as written, its quotes are
                // its own characters.
                pole.clear();
                for (i = poczatekPolaW; i < n && !koniecLinii(tekst.at(i)) && !separatorW(i); ++i)
                    pole += tekst.at(i);
                continue;
            }
            i = za;
            poCudzyslowie = true;
            continue;
        }
        if (separatorW(i)) {
            r.pola << pole;
            pole.clear();
            poCudzyslowie = false;
            maSeparator = true;
            i += separator.size();
            continue;
        }
        if (koniecLinii(c)) {
            zaKoniecLinii(tekst, i);
            ++linia;
            koniec = true;
            continue;
        }
        pole += c;
        ++i;
    }
    r.pola << pole;
    if (maSeparator)
        return true;
    if (r.pola.front().trimmed().isEmpty() && !poCudzyslowie)
        return false;
    r.blad = QStringLiteral("brak separatora pól");
    return true;
}

} // namespace

std::vector<RekordPliku> RekordyPliku(const QString &tekst, const QString &separator)
{
    std::vector<RekordPliku> rekordy;
    if (separator.isEmpty())
        return rekordy;
    qsizetype i = 0;
    int linia = 1;
    while (i < tekst.size()) {
        RekordPliku r;
        if (rekordCzytaj(tekst, separator, i, linia, r))
            rekordy.push_back(std::move(r));
    }
    return rekordy;
}

WierszImportu::WierszImportu(int wiersz, const std::array<QString, kPolImportu> &pola) : linia(wiersz)
{
    std::array<QByteArray, kPolImportu> utf8;
    qsizetype dlugosc = 0;
    for (std::size_t i = 0; i < pola.size(); ++i) {
        utf8[i] = pola[i].toUtf8();
        dlugosc += utf8[i].size();
    }
    m_tekst.reserve(std::min<qsizetype>(dlugosc, 0xFFFF));
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // A field cut short by the limit is cut on a letter's boundary.
        qsizetype n = std::min<qsizetype>(utf8[i].size(), 0xFFFF - m_tekst.size());
        while (n > 0 && n < utf8[i].size() && (quint8(utf8[i].at(n)) & 0xC0) == 0x80)
            --n;
        m_tekst += QByteArrayView(utf8[i]).first(n);
        m_koniec[i] = quint16(m_tekst.size());
    }
}

QString WierszImportu::pole(int i) const
{
    if (i < 0 || i >= kPolImportu)
        return {};
    const int od = i > 0 ? m_koniec[std::size_t(i - 1)] : 0;
    return QString::fromUtf8(QByteArrayView(m_tekst).sliced(od, m_koniec[std::size_t(i)] - od));
}

namespace {

// A field as it is stored: without format characters (a right-to-left
// override would reverse what the user sees) and control characters (a
// fixed-width export pads its fields with zero bytes; a tab becomes a
// blank, and so do the line ends of a quoted field but in a column of
// several lines), trimmed and cut to the column's length.
QString oczysc(const QString &poleZPliku, const KolumnaImportu &kolumna)
{
    return core::TekstBezZnakowSterujacych(poleZPliku, kolumna.wiersze).trimmed().left(kolumna.dlugosc).trimmed();
}

} // namespace

Symulacja SymulacjaImportu(Database &db, const QString &tekst, const QString &separator, bool roznice,
                           const std::function<bool(int)> &postep)
{
    Symulacja s;
    QSet<QString> numery;     // external numbers of the file taken so far
    QSet<QString> zapisane;   // external numbers already stored
    int zrobione = 0;
    // Every pass of each loop counts towards a step, an empty line and a
    // stored number read too: a file of blank lines or a large dictionary
    // steps as a file of records does.
    qint64 przebiegi = 0;
    const auto dalej = [&] { return !postep || ++przebiegi % 500 != 0 || postep(zrobione); };
    if (roznice) {
        platform::db::Cursor c = db.cursor(QStringLiteral("SELECT NumZew FROM swkon WHERE NumZew IS NOT NULL"));
        while (c.next()) {
            if (!dalej()) {
                s.przerwana = true;
                return s;
            }
            zapisane.insert(c.value(0).toString().trimmed().toCaseFolded());
        }
    }
    const auto &kolumny = KolumnyImportu();
    qsizetype i = 0;
    int linia = 1;
    RekordPliku r;
    std::array<QString, kPolImportu> pola;
    while (!separator.isEmpty() && i < tekst.size()) {
        const bool rekord = rekordCzytaj(tekst, separator, i, linia, r);
        zrobione += rekord ? 1 : 0;
        if (!dalej()) {
            s.przerwana = true;
            break;
        }
        if (!rekord)
            continue;
        if (!r.blad.isEmpty()) {
            s.odrzucone.push_back({r.linia, r.blad});
            continue;
        }
        for (int k = 0; k < kPolImportu; ++k)
            pola[std::size_t(k)] = k < r.pola.size() ? oczysc(r.pola.at(k), kolumny[std::size_t(k)]) : QString();
        if (pola[0].isEmpty()) {
            s.odrzucone.push_back({r.linia, QStringLiteral("brak nazwy kontrahenta")});
            continue;
        }
        // The e-mail is handed to the mail program later: only a plain address.
        if (!pola[13].isEmpty() && !platform::mail::plainAddress(pola[13])) {
            s.odrzucone.push_back({r.linia, QStringLiteral("adres poczty elektronicznej nie jest pojedynczym adresem "
                                                           "w postaci nazwa@domena")});
            continue;
        }
        const QString numer = pola[16].toCaseFolded();
        if (!numer.isEmpty()) {
            if (zapisane.contains(numer)) {
                s.pominiete.push_back(r.linia);
                continue;
            }
            if (numery.contains(numer)) {
                s.odrzucone.push_back({r.linia, QStringLiteral("oznaczenie zewnętrzne powtarza się w pliku")});
                continue;
            }
            numery.insert(numer);
        }
        s.wiersze.emplace_back(r.linia, pola);
    }
    if (postep && !s.przerwana)
        postep(zrobione);
    return s;
}

int ImportKontrahentow(Database &db, const std::vector<WierszImportu> &wiersze, const ParametryImportu &p,
                       const std::function<bool(int)> &postep)
{
    if (p.grupa.isNull() || p.grupa.toString().isEmpty())
        throw ImportOdmowa{QStringLiteral("Ustaw parametry importu i spróbuj ponownie. Jeżeli pole jest puste zdefiniuj "
                                          "parametry w odpowiednim słowniku.")};
    // Stored rows are new pages, each written once: the connection's large
    // page cache (for lists read again and again) would only grow by tens
    // of megabytes with a large file, so the import runs with a small one.
    struct MalyBufor {
        Database &db;
        const QVariant przed;
        explicit MalyBufor(Database &baza) : db(baza), przed(baza.scalar(QStringLiteral("PRAGMA cache_size")))
        {
            db.execute(QStringLiteral("PRAGMA cache_size = -2048"));
        }
        ~MalyBufor()
        {
            try {
                db.execute(QStringLiteral("PRAGMA cache_size = %1").arg(przed.toLongLong()));
            } catch (...) {
                // The connection keeps the small cache; nothing is lost.
            }
        }
    } bufor(db);
    platform::db::Transaction tx(db);
    if (p.usunWszystkie) {
        if (wiersze.empty())
            throw ImportOdmowa{QStringLiteral("Plik nie zawiera kontrahentów do zaimportowania, więc dane słownika nie "
                                              "zostaną usunięte.")};
        // Each stored contractor is looked up in the documents: a step at
        // every 500 of them, as the rows stored below.
        platform::db::Cursor c = db.cursor(QStringLiteral("SELECT Indkon, Nazwa FROM swkon"));
        for (int sprawdzone = 1; c.next(); ++sprawdzone) {
            if (postep && sprawdzone % 500 == 0 && !postep(0))
                throw ImportOdmowa{QStringLiteral("Import przerwany. Żaden kontrahent nie został zapisany.")};
            const QString odwolania = dictionaries::KontrahentOdwolania(db, c.value(0).toLongLong());
            if (!odwolania.isEmpty())
                throw ImportOdmowa{QStringLiteral("Dane słownika nie mogą zostać usunięte: do kontrahenta %1 odwołują "
                                                  "się %2. Import nie został wykonany.")
                                       .arg(c.value(1).toString(), odwolania)};
        }
        db.execute(QStringLiteral("DELETE FROM swpko"));
        db.execute(QStringLiteral("DELETE FROM swkon"));
    }
    const QDateTime teraz = QDateTime::currentDateTime();
    std::optional<platform::db::Statement> insert;
    int zapisane = 0;
    for (const WierszImportu &w : wiersze) {
        dictionaries::KontrahentDraft d;
        d.nazwa = w.pole(0);
        d.skrot = w.pole(1);
        d.symbol = w.pole(2);
        d.kod = w.pole(3);
        d.miejscowosc = w.pole(4);
        d.ulica = w.pole(5);
        d.nrdomu = w.pole(6);
        d.numIde = w.pole(7);
        d.telefon = w.pole(8);
        d.faks = w.pole(9);
        d.bank = w.pole(10);
        d.rachunek = w.pole(11);
        d.terDni = w.pole(12);
        d.email = w.pole(13);
        d.www = w.pole(14);
        d.uwagi = w.pole(15);
        d.numZew = w.pole(16);
        d.indgko = p.grupa;
        d.indfpl = p.forma;
        d.symIde = p.symIde;
        d.terPlat = QStringLiteral("[data]");
        core::Record rekord = dictionaries::KontrahentRekord(d);
        rekord.emplace_back(QStringLiteral("Indoso"), p.uzytkownik);
        rekord.emplace_back(QStringLiteral("Datazap"), teraz);
        if (!insert)
            insert.emplace(db.prepare(core::RecordInsertSql(QStringLiteral("swkon"), rekord)));
        core::RecordInsert(*insert, QStringLiteral("swkon"), rekord);
        ++zapisane;
        if (postep && zapisane % 500 == 0 && !postep(zapisane))
            throw ImportOdmowa{QStringLiteral("Import przerwany. Żaden kontrahent nie został zapisany.")};
    }
    // A stop given since the last step counts too: nothing is stored after it.
    if (postep && !postep(zapisane))
        throw ImportOdmowa{QStringLiteral("Import przerwany. Żaden kontrahent nie został zapisany.")};
    tx.commit();
    return zapisane;
}

std::vector<OdrzuconyWiersz> NiezaimportowaneWiersze(const Symulacja &s)
{
    std::vector<OdrzuconyWiersz> wszystkie;
    wszystkie.reserve(s.odrzucone.size() + s.pominiete.size());
    wszystkie.insert(wszystkie.end(), s.odrzucone.begin(), s.odrzucone.end());
    const QString wSlowniku = QStringLiteral("oznaczenie zewnętrzne jest już w słowniku");
    for (int linia : s.pominiete)
        wszystkie.push_back({linia, wSlowniku});
    std::stable_sort(wszystkie.begin(), wszystkie.end(),
                     [](const OdrzuconyWiersz &a, const OdrzuconyWiersz &b) { return a.linia < b.linia; });
    return wszystkie;
}

namespace {

// "3, 5-7, 9" for ascending line numbers; at most `maks` items, `obciete`
// set when there were more.
QString zakresy(const std::vector<int> &linie, int maks, bool &obciete)
{
    QStringList items;
    obciete = false;
    for (std::size_t i = 0; i < linie.size();) {
        std::size_t j = i;
        while (j + 1 < linie.size() && linie[j + 1] == linie[j] + 1)
            ++j;
        if (items.size() == maks) {
            obciete = true;
            break;
        }
        items << (j == i ? QString::number(linie[i]) : QStringLiteral("%1-%2").arg(linie[i]).arg(linie[j]));
        i = j + 1;
    }
    return items.join(QStringLiteral(", "));
}

} // namespace

QString ImportPodsumowanie(int zapisane, const Symulacja &s)
{
    QString t = QStringLiteral("Zaimportowano kontrahentów: %1.").arg(zapisane);
    if (!s.pominiete.empty())
        t += QStringLiteral(" Pominięto (oznaczenie zewnętrzne już w słowniku): %1.").arg(s.pominiete.size());
    if (!s.odrzucone.empty())
        t += QStringLiteral(" Odrzucono wierszy: %1.").arg(s.odrzucone.size());
    // Every line not imported, by reason, the reasons in the order of their
    // first line.
    QStringList powody;
    QHash<QString, std::vector<int>> linie;
    for (const OdrzuconyWiersz &w : NiezaimportowaneWiersze(s)) {
        auto it = linie.find(w.powod);
        if (it == linie.end()) {
            powody << w.powod;
            it = linie.insert(w.powod, {});
        }
        it->push_back(w.linia);
    }
    constexpr int kZakresowMaks = 20;
    for (const QString &powod : powody) {
        const std::vector<int> &l = linie[powod];
        bool obciete = false;
        const QString lista = zakresy(l, kZakresowMaks, obciete);
        t += (l.size() == 1 ? QStringLiteral("\nWiersz ") : QStringLiteral("\nWiersze ")) + lista
            + (obciete ? QStringLiteral(" i dalsze (wszystkie na karcie Symulacja - Import)") : QString())
            + QStringLiteral(": ") + powod;
    }
    return t;
}

} // namespace admin
