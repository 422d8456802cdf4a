// The user-facing message constants of each module, pinned to their text:
// the program shows the constant and most tests compare with the constant,
// so only this table notices a message retyped by mistake. A deliberate
// change of a text changes it here too.

#include "admin/firma.h"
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

#include <QtTest>

class TstKomunikaty : public QObject {
    Q_OBJECT
private slots:
    void cash_data();
    void cash() { compare(); }
    void admin_data();
    void admin() { compare(); }
    void registers_data();
    void registers() { compare(); }
    void dictionaries_data();
    void dictionaries() { compare(); }

private:
    static void addColumns()
    {
        QTest::addColumn<QString>("constant");
        QTest::addColumn<QString>("text");
    }
    static void compare()
    {
        QFETCH(QString, constant);
        QFETCH(QString, text);
        QCOMPARE(constant, text);
    }
};

void TstKomunikaty::cash_data()
{
    addColumns();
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
    QTest::newRow("kRaportWczesniejszaData")
        << cash::kRaportWczesniejszaData
        << QStringLiteral("Ustawione jest automatyczne tworzenie dziennego raportu kasowego. W tym trybie mogą być modyfikowane "
                          "tylko dokumenty o dacie zgodnej z datą raportu kasowego oraz należące do ostatniego raportu kasowego. "
                          "Zapis zabroniony.");
    QTest::newRow("kRaportDniaIstnieje")
        << cash::kRaportDniaIstnieje
        << QStringLiteral("Ustawione jest automatyczne tworzenie dziennego raportu kasowego. W tym trybie mogą być modyfikowane "
                          "tylko dokumenty należące do ostatniego raportu kasowego. Zapis zabroniony.");
    QTest::newRow("kRaportBezNumeru")
        << cash::kRaportBezNumeru
        << QStringLiteral("Ustawione jest automatyczne tworzenie dziennego raportu kasowego, a rejestr nie nadaje numerów "
                          "automatycznie. Włącz automatyczną numerację i zdefiniuj sposób numeracji - menu Narzędzia polecenie "
                          "Parametry rejestru. Zapis zabroniony.");
}

void TstKomunikaty::admin_data()
{
    addColumns();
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
    QTest::newRow("kRamkaNowy") << dictionaries::kRamkaNowy << QStringLiteral("Nowy wpis");
    QTest::newRow("kTrybWlasciwosci") << dictionaries::kTrybWlasciwosci << QStringLiteral("Właściwości");
    QTest::newRow("kTrybNowy") << dictionaries::kTrybNowy << QStringLiteral("Nowy wpis");
}

QTEST_MAIN(TstKomunikaty)
#include "tst_komunikaty.moc"
