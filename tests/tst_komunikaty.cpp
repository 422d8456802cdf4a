// The user-facing message constants of each module, pinned to their text:
// the program shows the constant and most tests compare with the constant,
// so only this table notices a message retyped by mistake. A deliberate
// change of a text changes it here too.

#include "admin/firma.h"
#include "core/bazacheck.h"
#include "core/programsettings.h"
#include "bank/badoklista.h"
#include "bank/forms/dokBADOK.h"
#include "bank/forms/dokBAPOZ.h"
#include "bank/forms/rsbank.h"
#include "bank/usunwyciag.h"
#include "bank/wyciag.h"
#include "bank/zapiswyciagu.h"
#include "cash/raportdzienny.h"
#include "cash/zapisdokumentu.h"
#include "dictionaries/dajSWKON.h"
#include "dictionaries/dokSWKON.h"
#include "dictionaries/karSWKON.h"
#include "dictionaries/kontrahent.h"
#include "dictionaries/slownikokno.h"
#include "registers/forms/kreRej.h"
#include "registers/kreatorrej.h"
#include "registers/parrej.h"
#include "registers/spojnosc.h"
#include "transfers/forms/dokBAPBK.h"
#include "transfers/listaprzelewow.h"
#include "transfers/przelew.h"
#include "transfers/zapisprzelewu.h"
#include "transfers/zrodlo.h"

#include <QtTest>

// QtTest runs the private slots as tests and pairs them by name: before cash() it calls
// cash_data(), then runs cash() once for each row that function added. A new module needs both
// slots, spelled alike apart from the _data suffix; otherwise compare() would have no row to fetch
// from.
class TstKomunikaty : public QObject {
    Q_OBJECT
private slots:
    void cash_data();
    // The test slots share one body because the rows alone tell the modules apart. QFETCH reads
    // from the row being run, so compare() needs no arguments.
    void cash() { compare(); }
    void bank_data();
    void bank() { compare(); }
    void transfers_data();
    void transfers() { compare(); }
    void admin_data();
    void admin() { compare(); }
    void registers_data();
    void registers() { compare(); }
    void dictionaries_data();
    void dictionaries() { compare(); }
    void core_data();
    void core() { compare(); }

private:
    // Has to run at the start of each _data slot, before the first newRow(): QtTest gives every
    // _data slot a table of its own, and a row can take values only for columns that already
    // exist.
    static void addColumns()
    {
        // The column names must match the variable names in compare(), since QFETCH looks a column
        // up by the name of its variable. The type must agree too, or the fetch stops the test at
        // run time, not at compile time.
        QTest::addColumn<QString>("constant");
        QTest::addColumn<QString>("text");
    }
    static void compare()
    {
        QFETCH(QString, constant);
        QFETCH(QString, text);
        // The actual value goes first and the expected one second, which is how QCOMPARE labels
        // them in a failure report. The match is exact: letter case, accents, spaces, punctuation
        // and line breaks all count. On a mismatch the macro returns from compare(), which ends
        // that row, and the remaining rows still run.
        QCOMPARE(constant, text);
    }
};

void TstKomunikaty::cash_data()
{
    addColumns();
    // The row name is the constant's own name, so a failure is reported as cash(kWprowadzNumer)
    // and leads straight to the definition. A single row can be run by passing cash:kWprowadzNumer
    // to the test program. The values follow the column order: the constant, then the text.
    QTest::newRow("kWprowadzNumer")
        << cash::kWprowadzNumer
        << QStringLiteral("Wprowadź numer dokumentu i spróbuj ponownie.");
    QTest::newRow("kWprowadzDate")
        << cash::kWprowadzDate
        << QStringLiteral("Wprowadź datę wystawienia dokumentu i spróbuj ponownie.");
    QTest::newRow("kWprowadzKwote") << cash::kWprowadzKwote << QStringLiteral("Wprowadź kwotę i spróbuj ponownie.");
    QTest::newRow("kZamknietyMiesiac")
        << cash::kZamknietyMiesiac
        << QStringLiteral("Dokument należy do zamkniętego miesiąca. Zapis zabroniony.");
    QTest::newRow("kBrakOperacji")
        << cash::kBrakOperacji
        << QStringLiteral("Brak operacji dokumentu kasowego. Chcesz zdefiniować teraz operacje kasowe?");
    // Adjacent literals are joined by the compiler with nothing put between them, so the space at
    // the end of a piece is part of the message: "konieczne " and "jest" give "konieczne jest".
    // When rewrapping a text, keep exactly one space at each seam, or the row fails.
    QTest::newRow("kDokumentyBezRaportu")
        << cash::kDokumentyBezRaportu
        << QStringLiteral("Ustawiona jest opcja automatycznego tworzenia dziennych raportów kasowych. Aby zapisać dokument konieczne "
                          "jest utworzenie raportu kasowego dla wszystkich dokumentów kasowych. Utwórz raport kasowy i spróbuj "
                          "ponownie. Zapis zabroniony.");
    QTest::newRow("kPrzeliczycPytanie")
        << cash::kPrzeliczycPytanie
        << QStringLiteral("Wartość dokumentu kasowego została zmieniona. Ponieważ poprawiany dokument nie jest ostatnim dokumentem "
                          "wymagane jest przeliczenie wartości początkowych i końcowych dokumentów następujących po poprawianym "
                          "dokumencie. Przeliczyć wartości dokumentów?");
    // The text spells out a menu path and the caption of an option. The row compares the message
    // with its copy and nothing else, so renaming the menu, the command or the tab would leave it
    // passing; such a rename has to be carried into the constant and into this row by hand.
    QTest::newRow("kOstrzezenieEdycjaNumeru")
        << cash::kOstrzezenieEdycjaNumeru
        << QStringLiteral("Ustawiona jest opcja edycji numeru dokumentu. Ustawienie to nie jest zalecane z uwagi na możliwość zmiany "
                          "stanów początkowych i końcowych dokumentów wcześniej wprowadzonych. Wyłącz opcję umożliwiającą zmianę "
                          "numeru (Zezwól na zmianę numeru przez użytkownika) >> menu Narzędzia, polecenie Parametry rejestru, "
                          "zakładka Numeracja.");
    QTest::newRow("kRaportInnaData")
        << cash::kRaportInnaData
        << QStringLiteral("Ustawione jest automatyczne tworzenie dziennego raportu kasowego. Istniejący raport kasowy zawiera "
                          "dokumeny z datą inną niz data dokumentu. Usuń lub zmień datę ostatniego raportu kasowego. Zapis "
                          "zabroniony.");
    // This text and the next one run alike up to "tylko dokumenty" and then part: here both the
    // date and membership of the last report are required, there membership alone. Take care not
    // to paste one over the other.
    QTest::newRow("kRaportWczesniejszaData")
        << cash::kRaportWczesniejszaData
        << QStringLiteral("Ustawione jest automatyczne tworzenie dziennego raportu kasowego. W tym trybie mogą być modyfikowane "
                          "tylko dokumenty o dacie zgodnej z datą raportu kasowego oraz należące do ostatniego raportu kasowego. "
                          "Zapis zabroniony.");
    QTest::newRow("kRaportDniaIstnieje")
        << cash::kRaportDniaIstnieje
        << QStringLiteral("Ustawione jest automatyczne tworzenie dziennego raportu kasowego. W tym trybie mogą być modyfikowane "
                          "tylko dokumenty należące do ostatniego raportu kasowego. Zapis zabroniony.");
    // The opening matches the three rows above in meaning but not in form: after the first words,
    // which are shared, a comma leads on to the missing numbering where the others end the
    // sentence.
    QTest::newRow("kRaportBezNumeru")
        << cash::kRaportBezNumeru
        << QStringLiteral("Ustawione jest automatyczne tworzenie dziennego raportu kasowego, a rejestr nie nadaje numerów "
                          "automatycznie. Włącz automatyczną numerację i zdefiniuj sposób numeracji - menu Narzędzia polecenie "
                          "Parametry rejestru. Zapis zabroniony.");
}

void TstKomunikaty::bank_data()
{
    addColumns();
    // The same constant names recur in other namespaces, so the qualifier decides which text is
    // checked. Equal row names do not collide either, because they sit in the tables of different
    // slots: this one is reported as bank(kWprowadzNumer).
    QTest::newRow("kWprowadzNumer")
        << bank::kWprowadzNumer
        << QStringLiteral("Wprowadź numer wyciągu i spróbuj ponownie.");
    QTest::newRow("kWprowadzDate")
        << bank::kWprowadzDate
        << QStringLiteral("Wprowadź datę wyciągu bankowego i spróbuj ponownie.");
    QTest::newRow("kWprowadzPozycje")
        << bank::kWprowadzPozycje
        << QStringLiteral("Wprowadź pozycje wyciągu i spróbuj ponownie.");
    // Unlike the constants of this name in cash and transfers, whose texts are equal to each
    // other, the bank text speaks of the registration date and tells the user how to open the
    // month.
    QTest::newRow("kZamknietyMiesiac")
        << bank::kZamknietyMiesiac
        << QStringLiteral("Data rejestracji wyciągu należy do zamkniętego miesiąca. Zmień datę albo otwórz miesiąc (menu Narzędzia, "
                          "polecenie Zamknięcie miesiąca) i spróbuj ponownie.");
    QTest::newRow("kPrzeliczycPytanie")
        << bank::kPrzeliczycPytanie
        << QStringLiteral("Wartość końcowa wyciągu została zmieniona. Ponieważ poprawiany wyciąg nie jest ostatnim dokumentem wymagane "
                          "jest przeliczenie wartości początkowych i końcowych wyciągów następujących po poprawianym dokumencie. "
                          "Przeliczyć sumy wyciągów?");
    QTest::newRow("kBrakUprawnien")
        << bank::kBrakUprawnien
        << QStringLiteral("Nie posiadasz uprawnień do zmiany wyciągów tego rejestru bankowego. Zapis zabroniony.");
    QTest::newRow("kInnyRejestr")
        << bank::kInnyRejestr
        << QStringLiteral("Wyciąg bankowy został wczytany z innego rejestru bankowego. Zamknij okno i otwórz wyciąg ponownie.");
    // Two range messages that are easy to mix up: this one is about the amounts of the statement
    // itself, the next one about the balances of the register's statements once it is saved. The
    // counterpart for deleting is kSaldaPoUsunieciuPozaZakresem.
    QTest::newRow("kKwotyPozaZakresem")
        << bank::kKwotyPozaZakresem
        << QStringLiteral("Kwoty wyciągu przekraczają dopuszczalny zakres. Popraw kwoty i spróbuj ponownie.");
    QTest::newRow("kSaldaPozaZakresem")
        << bank::kSaldaPozaZakresem
        << QStringLiteral("Po zapisaniu wyciągu salda wyciągów rejestru wyszłyby poza dopuszczalny zakres kwot. Popraw kwoty i spróbuj "
                          "ponownie.");
    QTest::newRow("kBrakNumeracji")
        << bank::kBrakNumeracji
        << QStringLiteral("Nie można nadać numeru wyciągu. Sprawdź sposób numeracji rejestru (menu Narzędzia, polecenie Parametry "
                          "rejestru) i spróbuj ponownie.");
    QTest::newRow("kTytulUsun")
        << bank::kTytulUsun
        << QStringLiteral("Komunikat");
    // Same wording as transfers::kUsunZamkniety, just as kEdycjaNumeruUsun below equals
    // transfers::kUsunEdycjaNumeru. They are separate constants, so a change meant for both
    // modules has to be made in both, and in both tables.
    QTest::newRow("kZamknietyUsun")
        << bank::kZamknietyUsun
        << QStringLiteral("Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie Zamknięcie miesiąca) i "
                          "spróbuj ponownie.");
    QTest::newRow("kTylkoOstatni")
        << bank::kTylkoOstatni
        << QStringLiteral("Usunięty może zostać tylko ostatni dokument. Możesz poprawić dokument z niezamkniętego miesiąca. Chcesz "
                          "poprawić dokument teraz?");
    QTest::newRow("kEdycjaNumeruUsun")
        << bank::kEdycjaNumeruUsun
        << QStringLiteral("Ustawiona jest opcja edycji numeru przez użytkownika. Program nie może stwierdzić czy usuwany dokument jest "
                          "ostatnim dokumentem w rejestrze. Usunąć dokument?");
    QTest::newRow("kSaldaPoUsunieciuPozaZakresem")
        << bank::kSaldaPoUsunieciuPozaZakresem
        << QStringLiteral("Po usunięciu wyciągu salda następnych wyciągów rejestru wyszłyby poza dopuszczalny zakres kwot. Usunięcie "
                          "zabronione.");
    // Differs from kBrakUprawnien in its last sentence alone: that one refuses a save, this one a
    // deletion. With the two constants swapped, both rows would fail.
    QTest::newRow("kBrakUprawnienUsun")
        << bank::kBrakUprawnienUsun
        << QStringLiteral("Nie posiadasz uprawnień do zmiany wyciągów tego rejestru bankowego. Usunięcie zabronione.");
    // The line breaks belong to the message: an empty line after the question, then one line for
    // each answer, with no break after the last. The bracketed words name the answers, so their
    // order and meaning must agree with the buttons of the question that shows this text.
    QTest::newRow("kNowyWyciagPytanie")
        << bank::kNowyWyciagPytanie
        << QStringLiteral("Utworzyć nowy wyciąg bankowy?\n\n"
                          "[Tak] - utworzony zostanie nowy wyciąg bankowy\n"
                          "[Nie] - operacja zostanie dodana do ostatniego wyciągu bankowego\n"
                          "[Anuluj] - rezygnacja z rozliczenia dokumentu");
    QTest::newRow("kBrakWyciagow")
        << bank::kBrakWyciagow
        << QStringLiteral("Rejestr bankowy nie zawiera dokumentów (wyciągów). Operacja nie może być kontynuowana.");
    QTest::newRow("kTytulWyciagow")
        << bank::kTytulWyciagow
        << QStringLiteral("Dokumenty bankowe (wyciągi)");
    QTest::newRow("kTytulOperacji")
        << bank::kTytulOperacji
        << QStringLiteral("Operacje bankowe");
    QTest::newRow("kTytulWyciagu")
        << bank::kTytulWyciagu
        << QStringLiteral("Wyciąg bankowy");
    // From here on come mostly short labels. Nothing is trimmed or normalised before the
    // comparison, so the dots in "L.p." and "Data oper." are checked like any other character.
    QTest::newRow("kLp")
        << bank::kLp
        << QStringLiteral("L.p.");
    QTest::newRow("kIndopb")
        << bank::kIndopb
        << QStringLiteral("Indopb");
    QTest::newRow("kDataOper")
        << bank::kDataOper
        << QStringLiteral("Data oper.");
    QTest::newRow("kNazwaOperacji")
        << bank::kNazwaOperacji
        << QStringLiteral("Nazwa operacji");
    // The long captions kPrzychodMa and kRozchodWn are not the one-letter values kPrzychod and
    // kRozchod further down, although the names are close; a row built on the wrong one would
    // compare "P" with "Przychód (Ma)".
    QTest::newRow("kPrzychodMa")
        << bank::kPrzychodMa
        << QStringLiteral("Przychód (Ma)");
    QTest::newRow("kRozchodWn")
        << bank::kRozchodWn
        << QStringLiteral("Rozchód (Wn)");
    QTest::newRow("kDotyczy")
        << bank::kDotyczy
        << QStringLiteral("Dotyczy");
    QTest::newRow("kIndkon")
        << bank::kIndkon
        << QStringLiteral("Indkon");
    QTest::newRow("kKontrahent")
        << bank::kKontrahent
        << QStringLiteral("Kontrahent");
    QTest::newRow("kUwagi")
        << bank::kUwagi
        << QStringLiteral("Uwagi");
    QTest::newRow("kWyroznik")
        << bank::kWyroznik
        << QStringLiteral("Wyróżnik");
    QTest::newRow("kZRodzaj")
        << bank::kZRodzaj
        << QStringLiteral("ZRodzaj");
    QTest::newRow("kZRejestr")
        << bank::kZRejestr
        << QStringLiteral("ZRejestr");
    QTest::newRow("kZNumer")
        << bank::kZNumer
        << QStringLiteral("ZNumer");
    QTest::newRow("kTytulPozycji")
        << bank::kTytulPozycji
        << QStringLiteral("Pozycja wyciągu");
    QTest::newRow("kTytulPozycjiPoprawa")
        << bank::kTytulPozycjiPoprawa
        << QStringLiteral("Operacja bankowa [Poprawa]");
    // Single letters are compared with regard to case, so "p" would fail. The same letter stands
    // for something else in other constants: transfers::kPodatek is "P" as well, which is why a
    // value has to be read together with its namespace.
    QTest::newRow("kPrzychod")
        << bank::kPrzychod
        << QStringLiteral("P");
    QTest::newRow("kRozchod")
        << bank::kRozchod
        << QStringLiteral("R");
    // This and the next two values are plain lower-case ASCII, unlike the captions above. Changing
    // them to look like captions would fail these rows.
    QTest::newRow("kBadok")
        << bank::kBadok
        << QStringLiteral("badok");
    QTest::newRow("kBapoz")
        << bank::kBapoz
        << QStringLiteral("bapoz");
    QTest::newRow("kSwrba")
        << bank::kSwrba
        << QStringLiteral("swrba");
    QTest::newRow("kRejestrDzienny")
        << bank::kRejestrDzienny
        << QStringLiteral("D");
}

void TstKomunikaty::transfers_data()
{
    addColumns();
    QTest::newRow("kWprowadzNumer")
        << transfers::kWprowadzNumer
        << QStringLiteral("Wprowadź numer dokumentu i spróbuj ponownie.");
    QTest::newRow("kWprowadzDate")
        << transfers::kWprowadzDate
        << QStringLiteral("Wprowadź datę edycji przelewu i spróbuj ponownie.");
    QTest::newRow("kZamknietyMiesiac")
        << transfers::kZamknietyMiesiac
        << QStringLiteral("Dokument należy do zamkniętego miesiąca. Zapis zabroniony.");
    QTest::newRow("kWybierzRodzaj")
        << transfers::kWybierzRodzaj
        << QStringLiteral("Wybierz rodzaj przelewu i spróbuj ponownie.");
    // The two amount messages split the rule: this one demands more than zero, the next at most
    // two decimal places. By their wording an amount of 0 belongs here and 12,345 belongs to the
    // next.
    QTest::newRow("kKwotaDodatnia")
        << transfers::kKwotaDodatnia
        << QStringLiteral("Kwota przelewu musi być większa od zera. Wprowadź kwotę i spróbuj ponownie.");
    QTest::newRow("kKwotaGrosze")
        << transfers::kKwotaGrosze
        << QStringLiteral("Kwota przelewu może zawierać najwyżej dwa miejsca po przecinku (pełne grosze). Popraw kwotę i spróbuj "
                          "ponownie.");
    QTest::newRow("kBrakPrawa")
        << transfers::kBrakPrawa
        << QStringLiteral("Nie posiadasz uprawnień do zmiany przelewów tego rejestru. Zapis zabroniony.");
    // The 26 digits in the text are the length of a Polish account number, of which the first two
    // are the check digits. The number is part of the pinned text, so it is compared as characters
    // and not against any validation code.
    QTest::newRow("kBrakRachunkuZleceniodawcy")
        << transfers::kBrakRachunkuZleceniodawcy
        << QStringLiteral("Rejestr przelewów nie ma poprawnego rachunku zleceniodawcy (26 cyfr z poprawnymi cyframi kontrolnymi). "
                          "Wskaż rachunek własny rejestru w jego parametrach (menu Narzędzia, polecenie Parametry rejestru) i spróbuj "
                          "ponownie.");
    QTest::newRow("kKartotekaPrzelewow")
        << transfers::kKartotekaPrzelewow
        << QStringLiteral("Kartoteka przelewów");
    QTest::newRow("kWczytajPrzelew")
        << transfers::kWczytajPrzelew
        << QStringLiteral("Wczytaj przelew");
    QTest::newRow("kUsunZamkniety")
        << transfers::kUsunZamkniety
        << QStringLiteral("Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie Zamknięcie miesiąca) i "
                          "spróbuj ponownie.");
    QTest::newRow("kUsunEdycjaNumeru")
        << transfers::kUsunEdycjaNumeru
        << QStringLiteral("Ustawiona jest opcja edycji numeru przez użytkownika. Program nie może stwierdzić czy usuwany dokument jest "
                          "ostatnim dokumentem w rejestrze. Usunąć dokument?");
    QTest::newRow("kTytulNowy")
        << transfers::kTytulNowy
        << QStringLiteral("Przelew [Nowy]");
    QTest::newRow("kTytulPoprawa")
        << transfers::kTytulPoprawa
        << QStringLiteral("Przelew [Poprawa]");
    // The letters of kStandard, kPodatek and kZus are also the codes inside kListaRodzaj below.
    // The rows pin the letters and the list separately, and nothing here checks that they agree,
    // so a changed code has to be changed in both places.
    QTest::newRow("kStandard")
        << transfers::kStandard
        << QStringLiteral("S");
    QTest::newRow("kPodatek")
        << transfers::kPodatek
        << QStringLiteral("P");
    QTest::newRow("kZus")
        << transfers::kZus
        << QStringLiteral("Z");
    // The value is a list packed into one string: the word LIST and a space, then entries parted
    // by "|", each a code and a label parted by ";". Here S goes with Standard, P with Podatek and
    // Z with ZUS. A lost separator would merge two entries, which is why the whole string is
    // pinned.
    QTest::newRow("kListaRodzaj")
        << transfers::kListaRodzaj
        << QStringLiteral("LIST S;Standard|P;Podatek|Z;ZUS");
    QTest::newRow("kListaPodTypId")
        << transfers::kListaPodTypId
        << QStringLiteral("LIST N;NIP|R;Regon|P;Pesel|1;Dowód osobisty|2;Paszport");
    // Codes have a meaning only within their own list: P is Półrocze here, Podatek in kListaRodzaj
    // and Pesel in kListaPodTypId.
    QTest::newRow("kListaPodTyp")
        << transfers::kListaPodTyp
        << QStringLiteral("LIST M;Miesiąc|P;Półrocze|R;Rok|K;Kwartał|D;Dekada");
    // Not the same list as kListaPodTypId: the N;NIP entry is absent and the labels REGON and
    // PESEL are in capitals, so the two rows cannot share one literal.
    QTest::newRow("kListaZusTypId")
        << transfers::kListaZusTypId
        << QStringLiteral("LIST R;REGON|P;PESEL|1;Dowód osobisty|2;Paszport");
    // The break between the literals falls inside a label: "D;Opłata " and "dodatkowa" join into
    // the entry D with the label "Opłata dodatkowa". Without the space at the seam the label would
    // run together.
    QTest::newRow("kListaZusTypWp")
        << transfers::kListaZusTypWp
        << QStringLiteral("LIST S;Składka za 1 m-c|M;Składka dłuższa niż 1 m-c|U;Układ ratalny|T;Odroczenie terminu|D;Opłata "
                          "dodatkowa|E;egzekucja|K;Przypisy pokontrolne");
    // The codes have two digits here, and each label repeats its code, so the first entry splits
    // into 51 and "51 Ub.społeczne". Changing a code means changing it twice within the entry.
    QTest::newRow("kListaZusKonto")
        << transfers::kListaZusKonto
        << QStringLiteral("LIST 51;51 Ub.społeczne|52;52 Ub.zdrowotne|53;53 FP i FGŚP");
    QTest::newRow("kZusNazwa")
        << transfers::kZusNazwa
        << QStringLiteral("Zakład Ubezpieczeń Społecznych");
    QTest::newRow("kZusAdres")
        << transfers::kZusAdres
        << QStringLiteral("Należności z tytułu składek");
    QTest::newRow("kZrodloSprzedaz")
        << transfers::kZrodloSprzedaz
        << QStringLiteral("SPR");
    QTest::newRow("kZrodloZakupy")
        << transfers::kZrodloZakupy
        << QStringLiteral("ZAK");
    QTest::newRow("kZrodloUmowy")
        << transfers::kZrodloUmowy
        << QStringLiteral("RUM");
}


void TstKomunikaty::admin_data()
{
    addColumns();
    // Both rows concern company data that cannot be changed, but for different reasons: here the
    // user lacks the right, in the next row the database is open read-only.
    QTest::newRow("kFirmaBrakPrawa")
        << admin::kFirmaBrakPrawa
        << QStringLiteral("Nie posiadasz uprawnień do zmiany danych firmy.");
    QTest::newRow("kFirmaBazaTylkoOdczyt")
        << admin::kFirmaBazaTylkoOdczyt
        << QStringLiteral("Baza danych jest otwarta tylko do odczytu. Dane firmy nie mogą zostać zapisane.");
}

void TstKomunikaty::registers_data()
{
    addColumns();
    QTest::newRow("kPytanieNaprawa")
        << registers::kPytanieNaprawa
        << QStringLiteral("Program naprawi niezgodności występujące w rejestre. Naprawa wiązać się będzie ze zmianami sald początkowych i "
                          "końcowych dokumentów oraz raportów kasowych. Operacja ta jest NIEODWRACALNA. Naprawić rejestr dokumentów i "
                          "raportów kasowych?");
    QTest::newRow("kKomunikatMiesieczna")
        << registers::kKomunikatMiesieczna
        << QStringLiteral("Jeżeli ustawiona jest miesięczna numeracja dokumentów wymagane jest aby w numerze dokumentu zawarty był "
                          "numer miesiąca. Zmień sposób numeracji i spróbuj ponownie.");
    // The text is compared with its place markers unfilled: %1 stands between the quotation marks
    // and %2 in the parentheses. A translation or rewording must keep both, since QString::arg()
    // fills markers by number and has nowhere to put a value whose marker is gone.
    QTest::newRow("kKomunikatNrb")
        << registers::kKomunikatNrb
        << QStringLiteral("Numer rachunku bankowego \"%1\" (%2) ma nieprawidłowe cyfry kontrolne lub niewłaściwą liczbę cyfr. "
                          "Numer ten będzie drukowany na przelewach.\n\n"
                          "[Tak] - zapisanie parametrów z tym rachunkiem\n[Nie] - powrót do poprawy");
    QTest::newRow("kBrakPrawaUsun")
        << registers::kBrakPrawaUsun
        << QStringLiteral("Nie posiadasz uprawnień do usunięcia tego rejestru. Wybierz inny rejestr i spróbuj ponownie.");
    QTest::newRow("kBrakPrawaTworzenia")
        << registers::kBrakPrawaTworzenia << QStringLiteral("Nie posiadasz uprawnień do tworzenia rejestrów.");
    QTest::newRow("kBrakPrawaKreatora")
        << registers::kBrakPrawaKreatora
        << QStringLiteral("Nie posiadasz uprawnień do kreatora rejestrów. Rejestry definiuje użytkownik, którego "
                          "poziom dostępu nie ogranicza się do edycji dokumentów.");
    // This constant lives one level deeper, in registers::kreRej, unlike the other messages of the
    // module. The ">" after Dalej is part of the text.
    QTest::newRow("kTytulStart")
        << registers::kreRej::kTytulStart
        << QStringLiteral("Ten kreator pomoże Ci utworzyć nowy rejestr, modyfikować parametry istniejącego rejestru lub usunąć rejestr. "
                          "Kliknij Dalej > aby przejść do następnej planszy.");
}

void TstKomunikaty::dictionaries_data()
{
    addColumns();
    QTest::newRow("kPytanieBrakGrupy")
        << dictionaries::kPytanieBrakGrupy
        << QStringLiteral("Brak danych w polu Grupa kontrahenta. Dane te pochodzą ze słownika. Chcesz teraz edytować słownik?");
    QTest::newRow("kTytulKontrahentow") << dictionaries::kTytulKontrahentow << QStringLiteral("Kontrahenci");
    QTest::newRow("kTytulWyboruKontrahenta")
        << dictionaries::kTytulWyboruKontrahenta
        << QStringLiteral("Wpisz kontrahenta");
    QTest::newRow("kRamkaDane") << dictionaries::kRamkaDane << QStringLiteral("Dane przedstawiciela");
    // kRamkaNowy and kTrybNowy carry the same words but are separate constants, so each has its
    // own row; one can change without the other.
    QTest::newRow("kRamkaNowy") << dictionaries::kRamkaNowy << QStringLiteral("Nowy wpis");
    QTest::newRow("kTrybWlasciwosci") << dictionaries::kTrybWlasciwosci << QStringLiteral("Właściwości");
    QTest::newRow("kTrybNowy") << dictionaries::kTrybNowy << QStringLiteral("Nowy wpis");
}

void TstKomunikaty::core_data()
{
    addColumns();
    // The core messages are functions whose result contains the package folder, so the folder is
    // set before the rows are built: each function is called while its row is being filled, not
    // later in core(). With "/opt/zenkor" set, both texts end in that path.
    core::FolderPakiet = QStringLiteral("/opt/zenkor");
    // The expected text is a plain char literal here. QtTest converts it to a QString from UTF-8
    // for a QString column, so the Polish letters match as long as this source is stored in UTF-8.
    QTest::newRow("KomunikatBrakBazomiraAktualizacja")
        << core::KomunikatBrakBazomiraAktualizacja()
        << "Nie można zlokalizować programu Bazomir (bazomir). Plik ten powinien znajdować się w katalogu programów "
           "pakietu ZNK: /opt/zenkor";
    QTest::newRow("KomunikatBrakBazomira")
        << core::KomunikatBrakBazomira()
        << "Nie można zlokalizować pliku: bazomir, plik ten powinien znajdować się w katalogu programów pakietu ZNK: "
           "/opt/zenkor";
    // FolderPakiet is global, so it is emptied again to keep the path from reaching other code in
    // the process. The rows are not affected, because they already hold the finished strings.
    core::FolderPakiet.clear();
}

// Supplies main(), which creates the application object and runs the slots. The moc output is
// included after it because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TstKomunikaty)
#include "tst_komunikaty.moc"
