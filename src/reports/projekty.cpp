/*
 * Turns a template key into a built-in report design in two steps: a table maps the key to a
 * design name, and a chain of comparisons builds the design of that name. Several keys can share
 * one design, and a key may even carry the name of a different design, so the two kinds of name
 * must not be mixed. Designs are built anew on each request, and the table is the only state kept.
 * A new design needs both a branch in zbuduj and an entry in the table.
 */
#include "reports/projekty.h"
#include "reports/projekty_rama.h"

#include <map>

namespace reports {

using namespace platform::report;
using namespace projekt;

namespace {

// Expects a design name, already translated by ProjektSzablonu, and not a template key. Each
// branch names the paper, the title where there is one, and the columns from left to right; the
// field texts must match the columns that the report's query delivers.
ReportDesign zbuduj(const QString &p)
{
    // In the cash designs receipts (Wpłaty) come from the Ma field and payments (Wypłaty) from Wn.
    // Swapping the two would print every amount under the wrong heading.
    if (p == QLatin1String("rapKADOK1"))
        return lista(p, QStringLiteral("A4"), QStringLiteral("Dokumenty kasowe"),
                     {tekst("Dok.", "kadok.Inddok", 7), tekst("Numer", "kadok.Numer", 14), data("Data", "kadok.Data", 12),
                      tekst("Za co", "kadok.Dotyczy", 37, 2), kwota("Wpłaty", "kadok.Ma", 15),
                      kwota("Wypłaty", "kadok.Wn", 15)});
    // Adds the contractor to the columns of rapKADOK1 and moves to the "A4<->" paper.
    if (p == QLatin1String("rapKADOK2"))
        return lista(p, QStringLiteral("A4<->"), QStringLiteral("Dokumenty kasowe"),
                     {tekst("Dok.", "kadok.Inddok", 5), tekst("Numer", "kadok.Numer", 10), data("Data", "kadok.Data", 9),
                      tekst("Kontrahent", "kadok.Nazkon", 28, 2), kwota("Wpłaty", "kadok.Ma", 11),
                      kwota("Wypłaty", "kadok.Wn", 11), tekst("Za co", "kadok.Dotyczy", 26, 2)});
    // As rapKADOK2, with the balance after the two amounts. Balance columns pass an extra false to
    // kwota here and in the other designs, while columns of receipts and payments do not; a new
    // balance column should follow them.
    if (p == QLatin1String("rapKADOK3"))
        return lista(p, QStringLiteral("A4<->"), QStringLiteral("Dokumenty kasowe"),
                     {tekst("Dok.", "kadok.Inddok", 5), tekst("Numer", "kadok.Numer", 9), data("Data", "kadok.Data", 8),
                      tekst("Kontrahent", "kadok.Nazkon", 24, 2), kwota("Wpłaty", "kadok.Ma", 10),
                      kwota("Wypłaty", "kadok.Wn", 10), kwota("Saldo", "kadok.SaldoKonc", 10, false),
                      tekst("Za co", "kadok.Dotyczy", 24, 2)});
    // Has the contractor but no date and no balance, which lets it stay on plain "A4".
    if (p == QLatin1String("rapKADOK4"))
        return lista(p, QStringLiteral("A4"), QStringLiteral("Dokumenty kasowe"),
                     {tekst("Dok.", "kadok.Inddok", 6), tekst("Numer", "kadok.Numer", 11),
                      tekst("Kontrahent", "kadok.Nazkon", 28, 2), kwota("Wpłaty", "kadok.Ma", 14),
                      kwota("Wypłaty", "kadok.Wn", 14), tekst("Za co", "kadok.Dotyczy", 27, 2)});
    // One row stands for a whole cash report, so the amounts come from the sums SumaMa and SumaWn
    // and not from single documents.
    if (p == QLatin1String("rapKARAP1"))
        return lista(p, QStringLiteral("A4"), QStringLiteral("Raporty kasowe"),
                     {tekst("Numer", "karap.Numer", 14), data("Data", "karap.Data", 12),
                      tekst("Od dok.", "karap.Numerod", 11), tekst("Do dok.", "karap.Numerdo", 11),
                      kwota("Wpłaty", "karap.SumaMa", 17),
                      kwota("Wypłaty", "karap.SumaWn", 17), kwota("Stan końcowy", "karap.SaldoKonc", 18, false)});
    // The list is built first and then passed through zestawienie, the only design here that is.
    // It shows the opening balance beside the closing one, so each row can be checked: opening
    // plus receipts less payments.
    if (p == QLatin1String("rapKAZRK1"))
        return zestawienie(lista(p, QStringLiteral("A4"), QStringLiteral("Zestawienie raportów kasowych"),
                                 {tekst("Numer", "karap.Numer", 12), data("Data", "karap.Data", 11),
                                  kwota("Stan pocz.", "karap.SaldoPocz", 17, false), kwota("Wpłaty", "karap.SumaMa", 17),
                                  kwota("Wypłaty", "karap.SumaWn", 17),
                                  kwota("Stan końcowy", "karap.SaldoKonc", 18, false)}));
    // Carries two dates, that of the document and that of the statement, from the separate fields
    // Data and Datawyc.
    if (p == QLatin1String("rapBADOK1"))
        return lista(p, QStringLiteral("A4"), QStringLiteral("Dokumenty bankowe (wyciągi)"),
                     {tekst("Numer", "badok.Numer", 15), data("Data", "badok.Data", 13),
                      data("Data wyciągu", "badok.Datawyc", 13), kwota("Wpłaty", "badok.SumaMa", 19),
                      kwota("Wypłaty", "badok.SumaWn", 19), kwota("Stan końcowy", "badok.SaldoKonc", 19, false)});
    // The same Ma and Wn pair as in the cash lists, but headed Przychody and Rozchody. The
    // operation's name comes from swopb, so the query has to join that table.
    if (p == QLatin1String("rapBAPOZ1"))
        return lista(p, QStringLiteral("A4"), QStringLiteral("Operacje bankowe"),
                     {tekst("Operacja", "swopb.Nazwa", 16), tekst("Wyciąg", "bapoz.Numer", 10),
                      tekst("Poz.", "bapoz.Pozycja", 5), data("Data", "bapoz.Data", 11),
                      tekst("Za co", "bapoz.Dotyczy", 28, 2), kwota("Przychody", "bapoz.Ma", 15),
                      kwota("Rozchody", "bapoz.Wn", 15)});
    // rapBAPOZ1 with the contractor added, on the "A4<->" paper.
    if (p == QLatin1String("rapBAPOZ2"))
        return lista(p, QStringLiteral("A4<->"), QStringLiteral("Operacje bankowe"),
                     {tekst("Operacja", "swopb.Nazwa", 12), tekst("Wyciąg", "bapoz.Numer", 8),
                      tekst("Poz.", "bapoz.Pozycja", 4), data("Data", "bapoz.Data", 8),
                      tekst("Kontrahent", "bapoz.Nazkon", 24, 2), kwota("Przychody", "bapoz.Ma", 11),
                      kwota("Rozchody", "bapoz.Wn", 11), tekst("Za co", "bapoz.Dotyczy", 22, 2)});
    // These fields have no table prefix, so the query must deliver columns under exactly these
    // names, for instance as aliases.
    if (p == QLatin1String("rapKAROZ1"))
        return lista(p, QStringLiteral("A4<->"), QStringLiteral("Rozrachunki"),
                     {tekst("Dok.", "Dokum", 5), tekst("Numer", "Numdok", 11), data("Data", "Data", 8),
                      data("Termin", "Termin", 8), tekst("Kontrahent", "Nazkon", 26, 2),
                      kwota("Należności", "Przychod", 11), kwota("Zobowiązania", "Rozchod", 11),
                      kwota("Zapłacono", "Zaplacono", 10), kwota("Do zapłaty", "DoZaplaty", 10)});
    // UlicaNrDomu has no table prefix, unlike its neighbours: the query must supply it under that
    // name, here and in rapSWKON2.
    if (p == QLatin1String("rapSWKON1"))
        return lista(p, QStringLiteral("A4"), QStringLiteral("Kontrahenci"),
                     {tekst("Symbol", "swkon.Symbol", 14), tekst("NIP", "swkon.NumIde", 15),
                      tekst("Nazwa", "swkon.Nazwa", 38, 2), tekst("Kod", "swkon.Kod", 8),
                      tekst("Miejscowość", "swkon.Miejscowosc", 16), tekst("Ulica", "UlicaNrDomu", 16)});
    if (p == QLatin1String("rapSWKON2"))
        return lista(p, QStringLiteral("A4<->"), QStringLiteral("Kontrahenci"),
                     {tekst("Symbol", "swkon.Symbol", 11), tekst("NIP", "swkon.NumIde", 11),
                      tekst("Nazwa", "swkon.Nazwa", 28, 2), tekst("Kod", "swkon.Kod", 6),
                      tekst("Miejscowość", "swkon.Miejscowosc", 12), tekst("Ulica", "UlicaNrDomu", 12),
                      tekst("Telefon", "swkon.Telefon", 11), tekst("Faks", "swkon.Faks", 10)});
    // Leaves out the symbol and the street to make room for telephone and e-mail.
    if (p == QLatin1String("rapSWKON3"))
        return lista(p, QStringLiteral("A4"), QStringLiteral("Kontrahenci"),
                     {tekst("NIP", "swkon.NumIde", 13), tekst("Nazwa", "swkon.Nazwa", 30, 2),
                      tekst("Kod", "swkon.Kod", 7), tekst("Miejscowość", "swkon.Miejscowosc", 14),
                      tekst("Telefon", "swkon.Telefon", 16), tekst("E-mail", "swkon.Email", 20)});
    // Adds the bank and the account number to the columns of rapSWKON3.
    if (p == QLatin1String("rapSWKON4"))
        return lista(p, QStringLiteral("A4<->"), QStringLiteral("Kontrahenci"),
                     {tekst("NIP", "swkon.NumIde", 10), tekst("Nazwa", "swkon.Nazwa", 22, 2),
                      tekst("Kod", "swkon.Kod", 5), tekst("Miejscowość", "swkon.Miejscowosc", 10),
                      tekst("Telefon", "swkon.Telefon", 9), tekst("E-mail", "swkon.Email", 13),
                      tekst("Bank", "swkon.Bank", 10), tekst("Rachunek", "swkon.Rachunek", 21)});
    // Has a single amount column, as a transfer has one value and no receipt and payment side.
    if (p == QLatin1String("rapBAPBK1"))
        return lista(p, QStringLiteral("A4<->"), QStringLiteral("Kartoteka przelewów"),
                     {tekst("Rodzaj", "bapbk.Rodzaj", 8), tekst("Numer", "bapbk.Numer", 8),
                      data("Data", "bapbk.Data", 8), tekst("Kontrahent", "bapbk.KonNazwa", 30, 2),
                      kwota("Wartość", "bapbk.Kwota", 12), tekst("Tytułem", "bapbk.Tytulem", 34, 2)});
    // The cash document designs 1 and 3 are alike except for the fourth column: the subject here,
    // the contractor in rapDOKRK3. A change to one usually belongs in the other.
    if (p == QLatin1String("rapDOKRK1"))
        return dokumentZPozycjami(p, QStringLiteral("A4"), false,
                                  {tekst("Dok.", "kadok.Inddok", 6), tekst("Numer", "kadok.Numer", 12),
                                   data("Data", "kadok.Data", 11), tekst("Za co", "kadok.Dotyczy", 41, 2),
                                   kwota("Wpłaty", "kadok.Ma", 15), kwota("Wypłaty", "kadok.Wn", 15)});
    if (p == QLatin1String("rapDOKRK3"))
        return dokumentZPozycjami(p, QStringLiteral("A4"), false,
                                  {tekst("Dok.", "kadok.Inddok", 6), tekst("Numer", "kadok.Numer", 12),
                                   data("Data", "kadok.Data", 11), tekst("Kontrahent", "kadok.Nazkon", 41, 2),
                                   kwota("Wpłaty", "kadok.Ma", 15), kwota("Wypłaty", "kadok.Wn", 15)});
    // Shows both the contractor and the subject, which rapDOKRK1 and rapDOKRK3 offer only one at a
    // time.
    if (p == QLatin1String("rapDOKRK2"))
        return dokumentZPozycjami(p, QStringLiteral("A4<->"), false,
                                  {tekst("Dok.", "kadok.Inddok", 5), tekst("Numer", "kadok.Numer", 9),
                                   data("Data", "kadok.Data", 8), tekst("Kontrahent", "kadok.Nazkon", 28, 2),
                                   kwota("Wpłaty", "kadok.Ma", 11), kwota("Wypłaty", "kadok.Wn", 11),
                                   tekst("Za co", "kadok.Dotyczy", 28, 2)});
    // As rapDOKRK2 with the balance after each document, marked by the same false as the other
    // balances.
    if (p == QLatin1String("rapDOKRK4"))
        return dokumentZPozycjami(p, QStringLiteral("A4<->"), false,
                                  {tekst("Dok.", "kadok.Inddok", 5), tekst("Numer", "kadok.Numer", 8),
                                   data("Data", "kadok.Data", 8), tekst("Kontrahent", "kadok.Nazkon", 24, 2),
                                   kwota("Wpłaty", "kadok.Ma", 10), kwota("Wypłaty", "kadok.Wn", 10),
                                   kwota("Saldo po", "kadok.SaldoKonc", 10, false),
                                   tekst("Za co", "kadok.Dotyczy", 25, 2)});
    // The third argument is true for the two designs whose rows come from bapoz and false for the
    // four whose rows come from kadok. The date is dataopb here, not the Data field of the
    // rapBAPOZ lists.
    if (p == QLatin1String("rapDOKWB1"))
        return dokumentZPozycjami(p, QStringLiteral("A4"), true,
                                  {tekst("Poz.", "bapoz.Pozycja", 6), tekst("Operacja", "swopb.Nazwa", 18),
                                   data("Data oper.", "bapoz.dataopb", 11), tekst("Za co", "bapoz.Dotyczy", 35, 2),
                                   kwota("Wpłaty", "bapoz.Ma", 15), kwota("Wypłaty", "bapoz.Wn", 15)});
    if (p == QLatin1String("rapDOKWB2"))
        return dokumentZPozycjami(p, QStringLiteral("A4<->"), true,
                                  {tekst("Poz.", "bapoz.Pozycja", 4), tekst("Operacja", "swopb.Nazwa", 13),
                                   data("Data oper.", "bapoz.dataopb", 8), tekst("Kontrahent", "bapoz.Nazkon", 25, 2),
                                   kwota("Wpłaty", "bapoz.Ma", 11), kwota("Wypłaty", "bapoz.Wn", 11),
                                   tekst("Za co", "bapoz.Dotyczy", 28, 2)});
    // Three variants of one builder: the second differs from the first only in the last argument,
    // the third only in the paper.
    if (p == QLatin1String("rapDOKKP1"))
        return dokumentKasowyProjekt(p, QStringLiteral("A4"), false);
    if (p == QLatin1String("rapDOKKP2"))
        return dokumentKasowyProjekt(p, QStringLiteral("A4"), true);
    if (p == QLatin1String("rapDOKKP3"))
        return dokumentKasowyProjekt(p, QStringLiteral("A5"), false);
    // This design and the envelope below are built without being given the name, so a second name
    // could not share their builders and still be told apart.
    if (p == QLatin1String("rapWIKON1"))
        return karta();
    if (p == QLatin1String("rapKOKON1"))
        return koperta();
    // The letter passed on is the one before the digit in the design name; the two S designs
    // differ only in the last argument.
    if (p == QLatin1String("rapBAPBKS1"))
        return przelewProjekt(p, QStringLiteral("S"), false);
    if (p == QLatin1String("rapBAPBKS2"))
        return przelewProjekt(p, QStringLiteral("S"), true);
    if (p == QLatin1String("rapBAPBKP1"))
        return przelewProjekt(p, QStringLiteral("P"), false);
    if (p == QLatin1String("rapBAPBKZ1"))
        return przelewProjekt(p, QStringLiteral("Z"), false);
    // An unknown name gives a design without sections, which RepDesignerGet recognises and turns
    // into nullopt.
    return {};
}

// Key on the left, design on the right. The names can mislead: key rapBAPBKS2 leads to design
// rapBAPBKS1, and design rapBAPBKS2 is reached only by key rapBAPBKS3. Designs rapKADOK3 and
// rapKADOK4 have no key of their own name and are reached through rapRPDOK3 and rapRPDOK4.
const std::map<QString, QString> &projektKlucza()
{
    // Built on the first call and kept for the life of the program, so the references and
    // iterators taken from it stay valid.
    static const std::map<QString, QString> m{
        {"rapKADOK1", "rapKADOK1"}, {"rapRPDOK1", "rapKADOK1"}, {"rapKADOK2", "rapKADOK2"},
        {"rapRPDOK2", "rapKADOK2"}, {"rapRPDOK3", "rapKADOK3"}, {"rapRPDOK4", "rapKADOK4"},
        {"rapKARAP1", "rapKARAP1"}, {"rapKAZRK1", "rapKAZRK1"}, {"rapDOKKP1", "rapDOKKP1"},
        {"rapDOKKP2", "rapDOKKP2"}, {"rapDOKKP3", "rapDOKKP3"}, {"rapDOKRK1", "rapDOKRK1"},
        {"rapDOKRK2", "rapDOKRK2"}, {"rapDOKRK3", "rapDOKRK3"}, {"rapDOKRK4", "rapDOKRK4"},
        {"rapBADOK1", "rapBADOK1"}, {"rapRPDOB1", "rapBADOK1"}, {"rapDOKWB1", "rapDOKWB1"},
        {"rapDOKWB2", "rapDOKWB2"}, {"rapBAPOZ1", "rapBAPOZ1"}, {"rapRPOPB1", "rapBAPOZ1"},
        {"rapBAPOZ2", "rapBAPOZ2"}, {"rapRPOPB2", "rapBAPOZ2"}, {"rapKAROZ1", "rapKAROZ1"},
        {"rapSWKON1", "rapSWKON1"}, {"rapSWKON2", "rapSWKON2"}, {"rapSWKON3", "rapSWKON3"},
        {"rapSWKON4", "rapSWKON4"}, {"rapWIKON1", "rapWIKON1"}, {"rapWIKON2", "rapWIKON1"},
        {"rapKOKON1", "rapKOKON1"}, {"rapBAPBK1", "rapBAPBK1"}, {"rapBAPBKS1", "rapBAPBKS1"},
        {"rapBAPBKS2", "rapBAPBKS1"}, {"rapBAPBKS3", "rapBAPBKS2"}, {"rapBAPBKP1", "rapBAPBKP1"},
        {"rapBAPBKP2", "rapBAPBKP1"}, {"rapBAPBKZ1", "rapBAPBKZ1"}, {"rapBAPBKZ2", "rapBAPBKZ1"},
    };
    return m;
}

} // namespace

// Keys are compared exactly, case included; an unknown one gives an empty text, which no entry
// uses as a design name.
QString ProjektSzablonu(const QString &klucz)
{
    const auto it = projektKlucza().find(klucz);
    return it == projektKlucza().end() ? QString() : it->second;
}

std::optional<ReportDesign> RepDesignerGet(const QString &klucz)
{
    const QString p = ProjektSzablonu(klucz);
    if (p.isEmpty())
        return std::nullopt;
    ReportDesign d = zbuduj(p);
    // Catches a table entry whose design has no branch in zbuduj, so the caller gets nullopt and
    // not an empty design.
    if (d.sections.empty())
        return std::nullopt;
    return d;
}

// Follows the sorted order of the keys and lists a design at the first key that leads to it. The
// result is therefore not sorted by design name: rapKADOK3 comes in at key rapRPDOK3, after
// rapKOKON1.
QStringList ProjektyWszystkie()
{
    QStringList out;
    for (const auto &[k, p] : projektKlucza())
        if (!out.contains(p))
            out << p;
    return out;
}

} // namespace reports
