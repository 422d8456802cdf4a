#include "reports/kwotaslownie.h"

#include <cstdint>

namespace reports {

namespace {

// The word tables, indexed by the digit; a null view is a digit without a
// word in that column.
constexpr QStringView kJednosci[10] = {
    {}, u" jeden ", u" dwa ", u" trzy ", u" cztery ",
    u" pięć ", u" sześć ", u" siedem ", u" osiem ", u" dziewięć "};
constexpr QStringView kNascie[10] = {
    u" dziesięć ", u" jedenaście ", u" dwanaście ", u" trzynaście ", u" czternaście ",
    u" piętnaście ", u" szesnaście ", u" siedemnaście ", u" osiemnaście ", u" dziewiętnaście "};
constexpr QStringView kDziesiatki[10] = {
    {}, {}, u" dwadzieścia ", u" trzydzieści ", u" czterdzieści ",
    u" pięćdziesiąt ", u" sześćdziesiąt ", u" siedemdziesiąt ", u" osiemdziesiąt ",
    u" dziewięćdziesiąt "};
constexpr QStringView kSetki[10] = {
    {}, u" sto ", u" dwieście ", u" trzysta ", u" czterysta ",
    u" pięćset ", u" sześćset ", u" siedemset ", u" osiemset ", u" dziewięćset "};

// The word of a group of three digits above the first one: the form for
// exactly one, for a number ending in 2, 3 or 4 (not 12 to 14), and for the
// rest. Money reaches 922 biliony, so four such groups cover every amount.
struct SlowoGrupy {
    QStringView jeden;
    QStringView kilka;
    QStringView wiele;
};
constexpr SlowoGrupy kGrupy[] = {
    {u" tysiąc ", u" tysiące ", u" tysięcy "},
    {u" milion ", u" miliony ", u" milionów "},
    {u" miliard ", u" miliardy ", u" miliardów "},
    {u" bilion ", u" biliony ", u" bilionów "},
};

QString slowo(const QStringView (&tablica)[10], QStringView cyfra, const QString &ogon)
{
    if (cyfra.size() != 1 || cyfra[0] < u'0' || cyfra[0] > u'9')
        return ogon;
    const QStringView s = tablica[cyfra[0].unicode() - u'0'];
    if (s.isNull())
        return ogon;
    QString wynik;
    wynik.reserve(s.size() + ogon.size());
    wynik.append(s).append(ogon);
    return wynik;
}

bool zeroLubBrak(QStringView cyfra) { return cyfra.isEmpty() || cyfra == u"0"; }

// "tysiąc" only for a group worth exactly one: "sto jeden tysięcy" and
// "jedenaście tysięcy", but "jeden tysiąc" and "milion jeden tysiąc".
QStringView slowoGrupy(const SlowoGrupy &slowa, QStringView u, QStringView t, QStringView h)
{
    if (t == u"1")
        return slowa.wiele;
    if (u == u"1" && zeroLubBrak(t) && zeroLubBrak(h))
        return slowa.jeden;
    if (u == u"2" || u == u"3" || u == u"4")
        return slowa.kilka;
    return slowa.wiele;
}

// Blanks (only blanks) cut off at both ends.
QString bezBlankowNaKoncach(const QString &s)
{
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && s[a] == u' ')
        ++a;
    while (b > a && s[b - 1] == u' ')
        --b;
    return s.mid(a, b - a);
}

} // namespace

QString SlownieJednosci(QStringView cyfra, const QString &ogon) { return slowo(kJednosci, cyfra, ogon); }
QString SlownieNascie(QStringView cyfra, const QString &ogon) { return slowo(kNascie, cyfra, ogon); }
QString SlownieDziesiatki(QStringView cyfra, const QString &ogon) { return slowo(kDziesiatki, cyfra, ogon); }
QString SlownieSetki(QStringView cyfra, const QString &ogon) { return slowo(kSetki, cyfra, ogon); }

QString KwotaSlownieGrupa(QStringView jednosci, QStringView dziesiatki, QStringView setki,
                          const QString &ogon)
{
    QString r;
    if (dziesiatki == u"0")
        r = SlownieJednosci(jednosci, ogon);
    else if (dziesiatki == u"1")
        r = SlownieNascie(jednosci, ogon);
    else
        r = SlownieDziesiatki(dziesiatki, SlownieJednosci(jednosci, ogon));
    return SlownieSetki(setki, r);
}

QString KwotaSlownie(platform::Money kwota, const QString &waluta)
{
    // Whole hundredths by the one rule of grosze (Money::roundHalfEven2,
    // by which the printed figure rounds too): halves to the even grosz, so
    // 1,125 reads "1,12" and "jeden 12/100", and 1,995 reads as 2 złote and
    // 0/100, never as 1 and 100/100. The rounded value always fits (the
    // extremes of the range round toward zero); its magnitude is taken
    // unsigned, so that even the most negative amount has one.
    const std::int64_t raw = kwota.roundHalfEven2().raw();
    const bool ujemna = raw < 0;
    const std::uint64_t modul = ujemna ? std::uint64_t(0) - std::uint64_t(raw) : std::uint64_t(raw);
    const std::uint64_t setne = modul / 100;
    const std::uint64_t calosc = setne / 100;
    const unsigned grosze = unsigned(setne % 100);

    // The digits from the right in groups of three; a position to the left of
    // the first digit is the empty text.
    const QString cyfry = QString::number(calosc);
    const auto cyfra = [&cyfry](qsizetype i) {
        return i >= 0 ? QStringView(cyfry).mid(i, 1) : QStringView();
    };
    QString r;
    // Below one złoty the words still name the amount: "zero 50/100 PLN",
    // as "jeden 0/100 PLN" names a whole one.
    if (calosc == 0)
        r = QStringLiteral(" zero ");
    int grupa = 0;
    for (qsizetype koniec = cyfry.size(); koniec > 0; koniec -= 3, ++grupa) {
        const QStringView u = cyfra(koniec - 1);
        const QStringView t = cyfra(koniec - 2);
        const QStringView h = cyfra(koniec - 3);
        if (grupa == 0) {
            r = KwotaSlownieGrupa(u, t, h, r);
        } else if (!(u == u"0" && t == u"0" && h == u"0")) {
            QString ogon;
            ogon.append(slowoGrupy(kGrupy[grupa - 1], u, t, h)).append(r);
            r = KwotaSlownieGrupa(u, t, h, ogon);
        }
    }

    QString wynik;
    if (ujemna)
        wynik = QStringLiteral("minus ");
    wynik += r;
    wynik += QString::number(grosze);
    wynik += QStringLiteral("/100 ");
    wynik += waluta;
    return bezBlankowNaKoncach(wynik);
}

} // namespace reports
