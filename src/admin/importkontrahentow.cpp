#include "admin/importkontrahentow.h"

#include "core/cp1250.h"
#include "core/record.h"
#include "dictionaries/kontrahencilista.h"
#include "dictionaries/kontrahent.h"
#include "platform/db/database.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

namespace admin {

using platform::db::Database;

const std::array<KolumnaImportu, kPolImportu> &KolumnyImportu()
{
    static const std::array<KolumnaImportu, kPolImportu> k = {{
        {QStringLiteral("A.Nazwa kontrahenta* [255]"), 255},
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
        {QStringLiteral("P.Uwagi [255]"), 255},
        {QStringLiteral("Q.Oznaczenie zewnętrzne kontrahenta [20]"), 20},
    }};
    return k;
}

Kodowanie KodowanieWykryj(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Kodowanie::Utf8;
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return Kodowanie::Cp1250;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    return utf8.hasError() || decoded.isEmpty() ? Kodowanie::Cp1250 : Kodowanie::Utf8;
}

QString TekstPliku(const QByteArray &bytes, Kodowanie kodowanie)
{
    if (kodowanie == Kodowanie::Wykryj)
        kodowanie = KodowanieWykryj(bytes);
    if (kodowanie == Kodowanie::Utf8) {
        QString text = QString::fromUtf8(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    return core::FromCp1250(bytes);
}

namespace {

// Reads the record that starts at `i` on line `linia` into `r` and moves
// both past it; false when the record holds no separator (an empty line).
bool rekordCzytaj(const QString &tekst, const QString &separator, qsizetype &i, int &linia, RekordPliku &r)
{
    const qsizetype n = tekst.size();
    r.linia = linia;
    r.pola.clear();
    QString pole;
    bool maSeparator = false;
    bool koniec = false;
    bool poCudzyslowie = false;
    // A field that starts with a quote runs to the closing quote.
    auto poczatekPola = [&] { return pole.isEmpty() && !poCudzyslowie; };
    while (i < n && !koniec) {
        const QChar c = tekst.at(i);
        if (c == u'"' && poczatekPola()) {
            ++i;
            while (i < n) {
                const QChar q = tekst.at(i);
                if (q == u'"') {
                    if (i + 1 < n && tekst.at(i + 1) == u'"') {
                        pole += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (q == u'\n' || (q == u'\r' && !(i + 1 < n && tekst.at(i + 1) == u'\n')))
                    ++linia;
                pole += q;
                ++i;
            }
            poCudzyslowie = true;
            continue;
        }
        if (QStringView(tekst).mid(i, separator.size()) == separator) {
            r.pola << pole;
            pole.clear();
            poCudzyslowie = false;
            maSeparator = true;
            i += separator.size();
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && tekst.at(i + 1) == u'\n')
                ++i;
            ++i;
            ++linia;
            koniec = true;
            continue;
        }
        pole += c;
        ++i;
    }
    r.pola << pole;
    return maSeparator;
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

QString oczysc(const QString &pole, int dlugosc) { return pole.trimmed().left(dlugosc).trimmed(); }

} // namespace

Symulacja SymulacjaImportu(Database &db, const QString &tekst, const QString &separator, bool roznice,
                           const std::function<bool(int)> &postep)
{
    Symulacja s;
    QSet<QString> numery;     // external numbers of the file taken so far
    QSet<QString> zapisane;   // external numbers already stored
    if (roznice) {
        platform::db::Cursor c = db.cursor(QStringLiteral("SELECT NumZew FROM swkon WHERE NumZew IS NOT NULL"));
        while (c.next())
            zapisane.insert(c.value(0).toString().trimmed().toCaseFolded());
    }
    const auto &kolumny = KolumnyImportu();
    int zrobione = 0;
    qsizetype i = 0;
    int linia = 1;
    RekordPliku r;
    std::array<QString, kPolImportu> pola;
    while (!separator.isEmpty() && i < tekst.size()) {
        if (!rekordCzytaj(tekst, separator, i, linia, r))
            continue;
        if (postep && ++zrobione % 500 == 0 && !postep(zrobione)) {
            s.przerwana = true;
            break;
        }
        for (int k = 0; k < kPolImportu; ++k)
            pola[std::size_t(k)] = k < r.pola.size() ? oczysc(r.pola.at(k), kolumny[std::size_t(k)].dlugosc) : QString();
        if (pola[0].isEmpty()) {
            s.odrzucone.push_back({r.linia, QStringLiteral("brak nazwy kontrahenta")});
            continue;
        }
        const QString numer = pola[16].toCaseFolded();
        if (!numer.isEmpty()) {
            if (zapisane.contains(numer)) {
                ++s.pominiete;
                continue;
            }
            if (numery.contains(numer)) {
                s.odrzucone.push_back(
                    {r.linia, QStringLiteral("oznaczenie zewnętrzne %1 powtarza się w pliku").arg(pola[16])});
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
        platform::db::Cursor c = db.cursor(QStringLiteral("SELECT Indkon, Nazwa FROM swkon"));
        while (c.next()) {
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
        if (!insert) {
            QStringList kolumny, znaki;
            for (const auto &[nazwa, wartosc] : rekord) {
                kolumny << nazwa;
                znaki << QStringLiteral("?");
            }
            insert.emplace(db.prepare(QStringLiteral("INSERT INTO swkon (%1) VALUES (%2)")
                                          .arg(kolumny.join(QStringLiteral(", ")), znaki.join(QStringLiteral(", ")))));
        }
        int i = 1;
        for (const auto &pole : rekord)
            insert->bind(i++, pole.second);
        insert->exec();
        insert->reset();
        ++zapisane;
        if (postep && zapisane % 500 == 0 && !postep(zapisane))
            throw ImportOdmowa{QStringLiteral("Import przerwany. Żaden kontrahent nie został zapisany.")};
    }
    tx.commit();
    return zapisane;
}

QString ImportPodsumowanie(int zapisane, const Symulacja &s)
{
    QString t = QStringLiteral("Zaimportowano kontrahentów: %1.").arg(zapisane);
    if (s.pominiete > 0)
        t += QStringLiteral(" Pominięto (oznaczenie zewnętrzne już w słowniku): %1.").arg(s.pominiete);
    if (!s.odrzucone.empty()) {
        t += QStringLiteral(" Odrzucono wierszy: %1.").arg(s.odrzucone.size());
        const std::size_t ile = std::min<std::size_t>(s.odrzucone.size(), 5);
        for (std::size_t i = 0; i < ile; ++i)
            t += QStringLiteral("\nWiersz %1: %2").arg(s.odrzucone[i].linia).arg(s.odrzucone[i].powod);
        if (s.odrzucone.size() > ile)
            t += QStringLiteral("\n...");
    }
    return t;
}

} // namespace admin
