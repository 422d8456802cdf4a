// The first pages of the printed documents: the cash documents (the
// two-part KP sheet and a KW), the transfer forms and the envelope, over the
// reports' small company.

#include "zrzuty.h"

#include "core/programcontext.h"
#include "core/rozmowa.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "reports/raportytest.h"
#include "reports/styl.h"
#include "reports/wydruk.h"

#include <QImage>

#include <cstdio>
#include <tuple>
#include <vector>

namespace zrzuty {

// Makes no window and runs no event loop: each report is built, its first page drawn to an image
// and written at once. That is why a folder is required, and without one the function returns 2
// before any database is made.
int wydruki(Zrzuty &z)
{
    using namespace reports;
    if (!z.zapisuje()) {
        std::fputs("pelikor-zrzuty: wydruki zapisują się tylko do folderu (--do FOLDER)\n", stderr);
        return 2;
    }
    TestEnv env;
    if (!env.isValid())
        return 1;
    raportytest::wypelnij(env.db());
    // The KP and KW jobs below pass KS as their last parameter, so that user has to be in the
    // table.
    env.db().execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin, haslo) VALUES "
                                    "('KS', 'Nowak', 'Anna', 1, 0, ''), ('AD', 'Administrator', NULL, 1, 1, '')"));
    fixture::Zalogowany zalogowany;
    zalogowany.poziom(QStringLiteral("E+W"));
    // These are global values of the core, set before the first report is built.
    core::RejestrKasaId = 1;
    core::RejestrKasaNazwa = QStringLiteral("Kasa główna");
    core::RejestrKasaWaluta = QStringLiteral("PLN");
    core::RejestrBankId = 1;
    core::RejestrPbkId = 1;
    RapStylZapomnij();
    raportytest::KontekstRaportu kontekst(env.db());
    // What a template would tell the user goes to the terminal; questions
    // are answered "No".
    core::KomunikatPresenterSet([](core::MessageBox::Icon, const QString &, const QString &text,
                                   core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
        // Only the text is printed; the icon, title and offered buttons are dropped. No dialog
        // opens, so a run without a user does not stop here.
        std::fprintf(stderr, "pelikor-zrzuty: %s\n", qPrintable(text));
        return core::MessageBox::No;
    });

    // Fills in the parts that all the jobs here share, so that a call gives only the document code
    // and its parameters.
    const auto zadanie = [](const QString &dok, std::vector<QVariant> par) {
        return ZadaniePrzygotuj(dok, {}, QStringLiteral("Wydruk - test"), std::move(par));
    };
    // Changes one parameter of a prepared job. The stored text is cleared along with the change,
    // so that the text of the old value does not stay beside the new one. A number the job does
    // not have is passed over silently.
    const auto ustaw = [](ZadanieWydruku &zad, int n, const QVariant &wartosc) {
        if (ParametrRaportu *p = zad.parametry.nr(n)) {
            p->wartosc = wartosc;
            p->tekst.clear();
        }
    };
    // Builds one report and saves its first page. A failure does not stop the run: the reason is
    // printed and the remaining documents are still tried.
    const auto zapisz = [&](const ZadanieWydruku &zad, const QString &klucz, const QString &nazwa) {
        OpcjeRaportu o;
        o.opcja = QStringLiteral("Podglad");
        o.listy = raportytest::listy;
        const RaportWynik w = RaportUtworz(env.db(), zad, klucz, o);
        if (!w.raport) {
            std::fprintf(stderr, "pelikor-zrzuty: %s: %s\n", qPrintable(klucz), qPrintable(w.komunikat));
            // The null image is deliberate: Zrzuty::zapisz treats it as a failed save and sets the
            // error flag, so the tool ends with 1 even though the other pictures were written.
            z.zapisz(QImage(), nazwa);
            return;
        }
        z.zapisz(w.raport->pageImage(0, 100), nazwa);
    };

    zapisz(zadanie(QStringLiteral("DOKKP"), {1, QStringLiteral("KP"), QStringLiteral("1/2024"), QVariant(), 100000000,
                                             100000000, QStringLiteral("KS")}),
           QStringLiteral("rapDOKKP2"), QStringLiteral("kp_dwuczesciowy"));
    zapisz(zadanie(QStringLiteral("DOKKP"), {1, QStringLiteral("KW"), QStringLiteral("2/2024"), QVariant(), 25005000,
                                             25005000, QStringLiteral("KS")}),
           QStringLiteral("rapDOKKP1"), QStringLiteral("kw"));
    // The report key also serves as the picture's name, which keeps the two BAPBS layouts apart:
    // rapBAPBKS1.png and rapBAPBKS3.png come from the same document code and number.
    for (const auto &[dok, nr, klucz] : std::vector<std::tuple<QString, QString, QString>>{
             {"BAPBS", "1", "rapBAPBKS1"}, {"BAPBS", "1", "rapBAPBKS3"}, {"BAPBP", "2", "rapBAPBKP1"},
             {"BAPBZ", "3", "rapBAPBKZ1"}}) {
        ZadanieWydruku zad = zadanie(dok, {1, nr, 150000000});
        // The parameter is changed after the job is prepared and before the report is built,
        // because zapisz() reads the job as it stands at that moment.
        ustaw(zad, 1, QStringLiteral("K"));
        zapisz(zad, klucz, klucz);
    }
    ZadanieWydruku koperta = zadanie(QStringLiteral("WIKON"), {1});
    ustaw(koperta, 5, QStringLiteral("N"));
    ustaw(koperta, 2, QStringLiteral("DL"));
    zapisz(koperta, QStringLiteral("rapKOKON1"), QStringLiteral("koperta"));
    // Removes the presenter set above, so that it does not outlast this function.
    core::KomunikatPresenterSet({});
    // Gives 1 if at least one of the pictures failed, otherwise 0.
    return z.wynik();
}

} // namespace zrzuty
