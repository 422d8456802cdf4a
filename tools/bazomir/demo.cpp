/*
 * Builds the demonstration database and keeps the settings-store entries through which databases
 * are listed. createDemoDatabase lets createDatabase build the file and run fillDemoData on it,
 * then lists the path with addToHandyList. fillDemoData works in one transaction from the
 * referenced rows towards the referring ones: dictionaries and contractors first, then registers,
 * invoices, cash documents and the bank statement. Row ids and document numbers kept in local
 * variables tie these together, so its blocks cannot be freely reordered. The settings functions
 * share one key per database, which handyListKey derives from the file name.
 */
#include "bazomir/demo.h"

#include "bazomir/wizard.h"
#include "core/haslo.h"
#include "core/rachunki.h"
#include "core/programsettings.h"
#include "core/record.h"
#include "core/registry.h"
#include "pelikor_version.h"
#include "platform/db/database.h"
#include "platform/settings/settingsstore.h"
#include "platform/values/dates.h"
#include "platform/values/money.h"
#include "numbering/numbering.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace bazomir {

using platform::Money;
using platform::db::Database;

namespace {

using Field = std::pair<const char *, QVariant>;

// INSERT of one row from (column, value) pairs; returns the new row id.
qint64 insertRow(Database &db, const char *table, std::initializer_list<Field> fields)
{
    // The pairs keep the order in which they are listed. Column and table names are read as
    // Latin-1, so text with Polish letters belongs in the values, not in the names.
    core::Record record;
    record.reserve(fields.size());
    for (const Field &f : fields)
        record.emplace_back(QString::fromLatin1(f.first), f.second);
    return core::RecordInsert(db, QString::fromLatin1(table), record);
}

QVariant money(Money m) { return QVariant::fromValue(m); }
// For amounts where zero means "nothing yet", such as the paid part of an unpaid invoice: the
// column gets an empty variant instead of 0,00. Balances use money() instead, because a zero
// balance is a real value.
QVariant moneyOrNull(Money m) { return m.isZero() ? QVariant() : money(m); }

// Both constants are built during static initialisation, so AdresLinia runs here before any
// function of the wizard asks for the text.
const QString kCompanyName = QStringLiteral("Przedsiębiorstwo Handlowe \"Bursztyn\" Sp. z o.o.");
// Addresses are written as the program writes them on documents.
const QString kCompanyAddress = core::AdresLinia(QStringLiteral("80-831"), QStringLiteral("Gdańsk"),
                                                 QStringLiteral("Długa"), QStringLiteral("12"), QString());

// The empty text (not Null) for columns whose writers store it so.
const QString kEmpty = QStringLiteral("");

// Document rows repeat the contractor's name and address as text beside the id. Keeping them
// together here makes the copies agree with the contractor's own row.
struct Contractor {
    qint64 id;
    QString name;
    QString address;
    QString printed;     // name, CR LF, address: as cash documents print it
};

// A document of a sibling program settled by a cash or bank line.
struct Settled {
    // The three fields go together into ZRodzaj, ZRejestr and ZNumer of the cash or bank line. The
    // kind tells which register table registerId belongs to: swrsp for "SPR", swrza for "ZAK".
    const char *kind;    // "SPR", "ZAK", "RUM"
    qint64 registerId;
    QString number;
};

} // namespace

// Months count from 1, so 3 reads names[2] and gives "Marzec". Anything outside 1 to 12, such as 0
// or 13, gives a null string instead of reading past the table.
QString monthName(int month)
{
    static const char *const names[] = {"Styczeń", "Luty", "Marzec", "Kwiecień", "Maj", "Czerwiec",
                                        "Lipiec", "Sierpień", "Wrzesień", "Październik", "Listopad",
                                        "Grudzień"};
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

// The given day decides the year, the month and the latest date of the documents; only the entry
// stamps come from the clock. The function inserts its rows without looking for existing ones, so
// it expects a database that has not been filled yet.
void fillDemoData(Database &db, const QDate &today)
{
    // The commit is the last statement of the function. An exception from an insert or from the
    // numbering leaves before it, so a half-built demo is never committed.
    platform::db::Transaction tx(db);
    // Taken once, so the rows that carry Datazap share one entry time however long the filling
    // takes.
    const QString now = platform::toIsoDateTime(QDateTime::currentDateTime());
    // The user identifier written to Indoso throughout. It has to stay the same as the one in the
    // dboso row below.
    const QString ad = QStringLiteral("AD");
    const int year = today.year();

    // ---- tax offices, company, users ----
    const qint64 usk1 = insertRow(db, "swusk", {
        {"nazwa", QStringLiteral("Pierwszy Urząd Skarbowy w Gdańsku")},
        {"DRachLk", QStringLiteral("68")}, {"DRachBank", QStringLiteral("10101140")},
        {"DRachunek", QStringLiteral("0012 3422 3100 0000")},
        {"VRachLk", QStringLiteral("18")}, {"VRachBank", QStringLiteral("10101140")},
        {"VRachunek", QStringLiteral("0012 3422 3200 0000")},
        {"Kod", QStringLiteral("80-244")}, {"Miejscowosc", QStringLiteral("Gdańsk")},
        {"Ulica", QStringLiteral("Słowackiego")}, {"Nrdomu", QStringLiteral("8")}});
    // The ids of this office and the next are not kept, since the company and both people below
    // refer to the first one.
    insertRow(db, "swusk", {
        {"nazwa", QStringLiteral("Drugi Urząd Skarbowy w Gdańsku")},
        {"Kod", QStringLiteral("80-828")}, {"Miejscowosc", QStringLiteral("Gdańsk")},
        {"Ulica", QStringLiteral("Rzeźnicka")}, {"Nrdomu", QStringLiteral("54")}});
    insertRow(db, "swusk", {
        {"nazwa", QStringLiteral("Urząd Skarbowy w Sopocie")},
        {"Kod", QStringLiteral("81-759")}, {"Miejscowosc", QStringLiteral("Sopot")},
        {"Ulica", QStringLiteral("Polna")}, {"Nrdomu", QStringLiteral("42")}});

    // Comes after the tax offices because Indusk needs the id of the first. The heading lines
    // reuse the company constants, so they match the payer's name and address in the transfer
    // register further down.
    insertRow(db, "dbfir", {
        {"OsobaFizyczna", 0},
        {"nazwa", kCompanyName},
        {"Skrot", QStringLiteral("PH Bursztyn")},
        {"NIP", QStringLiteral("123-456-32-18")},
        {"Regon", QStringLiteral("123456785")},
        {"DokRodzaj", kEmpty},   // the company dialog stores "no document" as the empty text
        {"Kraj", QStringLiteral("Polska")},
        {"Wojewodztwo", QStringLiteral("pomorskie")},
        {"Powiat", QStringLiteral("Gdańsk")},
        {"Gmina", QStringLiteral("Gdańsk")},
        {"Ulica", QStringLiteral("Długa")},
        {"Nrdomu", QStringLiteral("12")},
        {"Kod", QStringLiteral("80-831")},
        {"Miejscowosc", QStringLiteral("Gdańsk")},
        {"Poczta", QStringLiteral("Gdańsk")},
        {"Indusk", usk1},
        {"Telefon", QStringLiteral("58 301 22 33")},
        {"Email", QStringLiteral("biuro@bursztyn.example.pl")},
        {"Www", QStringLiteral("www.bursztyn.example.pl")},
        {"Naglowek1", kCompanyName},
        {"Naglowek2", kCompanyAddress},
        {"Naglowek3", QStringLiteral("NIP 123-456-32-18, tel. 58 301 22 33")}});

    // The administrator's password, scrambled as the program stores it.
    insertRow(db, "dboso", {{"Indoso", ad}, {"Nazwisko", QStringLiteral("Administrator")},
                            {"Admin", 1}, {"Aktywny", 1},
                            {"haslo", core::HasloDoZapisu(QString::fromLatin1(kDemoAdminPassword))}});
    // Indoso joins this row to the administrator inserted above, and Indprg limits the level to
    // this program's code.
    insertRow(db, "dbupr", {{"Indprg", QString::fromLatin1(pelikor::kProgramCode)}, {"Indoso", ad},
                            {"Poziom", QStringLiteral("E+W")}});

    // Twelve periods of the current year are enough, because the documents below stay within the
    // month of the given day.
    for (int m = 1; m <= 12; ++m)
        insertRow(db, "dboko", {{"miesiac", m}, {"rok", year}, {"nazwa", monthName(m)}});

    // ---- dictionaries ----
    const qint64 fplCash = insertRow(db, "swfpl", {{"nazwa", QStringLiteral("Gotówka")}, {"AutoRozlicz", 1}});
    // AutoRozlicz is left out here, unlike for cash and card, so the column keeps whatever the
    // table gives it by default. The id is used by the invoices, the bill and three of the
    // contractors.
    const qint64 fplTransfer = insertRow(db, "swfpl", {{"nazwa", QStringLiteral("Przelew")}});
    insertRow(db, "swfpl", {{"nazwa", QStringLiteral("Karta płatnicza")}, {"AutoRozlicz", 1}});
    // Inddni is set explicitly and equals the number of days. The contractors and sales invoices
    // below use 14, which is therefore one of the listed terms.
    insertRow(db, "swdni", {{"Inddni", 7}, {"nazwa", QStringLiteral("7 dni")}});
    insertRow(db, "swdni", {{"Inddni", 14}, {"nazwa", QStringLiteral("14 dni")}});
    insertRow(db, "swdni", {{"Inddni", 30}, {"nazwa", QStringLiteral("30 dni")}});

    insertRow(db, "swwks", {{"Indprg", QStringLiteral("QX")}, {"Indwks", QStringLiteral("100")},
                            {"nazwa", QStringLiteral("Kasa")}});
    insertRow(db, "swwks", {{"Indprg", QStringLiteral("BA")}, {"Indwks", QStringLiteral("130")},
                            {"nazwa", QStringLiteral("Rachunek bieżący")}});

    const qint64 gkoCustomers = insertRow(db, "swgko", {{"nazwa", QStringLiteral("Odbiorcy")}});
    const qint64 gkoSuppliers = insertRow(db, "swgko", {{"nazwa", QStringLiteral("Dostawcy")}});
    insertRow(db, "swgko", {{"nazwa", QStringLiteral("Urzędy")}});

    // Inserts a contractor and returns the texts the documents will need. The account list is
    // positional: RachLk, RachBank, Rachunek. When it is left out, QStringList::value gives null
    // strings for the three columns instead of failing on the missing index.
    auto contractor = [&](const QString &symbol, const QString &name, qint64 group, qint64 payment,
                          const QString &nip, const QString &code, const QString &town,
                          const QString &street, const QString &house, const QStringList &account = {}) {
        const qint64 id = insertRow(db, "swkon", {
            {"Symbol", symbol}, {"Aktywny", 1}, {"Indgko", group}, {"Indfpl", payment},
            {"SymIde", QStringLiteral("NIP")}, {"NumIde", nip}, {"Nazwa", name},
            {"Kod", code}, {"Miejscowosc", town}, {"Ulica", street}, {"Nrdomu", house},
            {"RachLk", account.value(0)}, {"RachBank", account.value(1)}, {"Rachunek", account.value(2)},
            {"TerDni", 14}, {"TerPlat", QStringLiteral("[data]")},
            {"Indoso", ad}, {"Datazap", now}});
        // Composed from the same parts that were just stored, so the address on documents cannot
        // differ from the contractor's row.
        const QString address = core::AdresLinia(code, town, street, house, QString());
        return Contractor{id, name, address, name + QStringLiteral("\r\n") + address};
    };
    // The four contractors are named locals because the invoice, cash and bank tables below hold
    // pointers to them. They must live until those loops have finished.
    const Contractor kormoran = contractor(
        QStringLiteral("KORMORAN"), QStringLiteral("Hurtownia Papiernicza \"Kormoran\" Sp. z o.o."),
        gkoSuppliers, fplTransfer, QStringLiteral("586-100-20-03"), QStringLiteral("81-336"),
        QStringLiteral("Gdynia"), QStringLiteral("Portowa"), QStringLiteral("5"));
    const Contractor nowakowski = contractor(
        QStringLiteral("NOWAKOWSKI"), QStringLiteral("Usługi Remontowe Tomasz Nowakowski"),
        gkoCustomers, fplCash, QStringLiteral("604-222-33-44"), QStringLiteral("80-001"),
        QStringLiteral("Gdańsk"), QStringLiteral("Morska"), QStringLiteral("17/3"));
    const Contractor zatoka = contractor(
        QStringLiteral("ZATOKA"), QStringLiteral("Przedsiębiorstwo Energetyczne \"Zatoka\" S.A."),
        gkoSuppliers, fplTransfer, QStringLiteral("585-000-12-34"), QStringLiteral("81-701"),
        QStringLiteral("Sopot"), QStringLiteral("Wejherowska"), QStringLiteral("3"),
        {QStringLiteral("91"), QStringLiteral("11602202"), QStringLiteral("0000 0001 2345 6789")});
    const Contractor lodzka = contractor(
        QStringLiteral("ŁÓDZKA"), QStringLiteral("Księgarnia Łódzka Sp. j."),
        gkoCustomers, fplTransfer, QStringLiteral("725-111-22-33"), QStringLiteral("90-001"),
        QStringLiteral("Łódź"), QStringLiteral("Piotrkowska"), QStringLiteral("100"));
    insertRow(db, "swpko", {{"Indkon", kormoran.id}, {"Imie", QStringLiteral("Ewa")},
                            {"Nazwisko", QStringLiteral("Zielińska")},
                            {"Stanowisko", QStringLiteral("Kierownik sprzedaży")},
                            {"Telefon", QStringLiteral("58 620 11 22")},
                            {"Indoso", ad}, {"Datazap", now}});

    const qint64 gzbStaff = insertRow(db, "swgzb", {{"nazwa", QStringLiteral("Pracownicy")}});
    const qint64 gzbOutside = insertRow(db, "swgzb", {{"nazwa", QStringLiteral("Zleceniobiorcy")}});
    insertRow(db, "swbio", {{"Nazwisko", QStringLiteral("Nowak")}, {"Imie", QStringLiteral("Anna")},
                            {"rodzaj", QStringLiteral("W")}, {"Aktywny", 1}, {"Indusk", usk1},
                            {"Indgzb", gzbStaff}, {"Miejscowosc", QStringLiteral("Gdańsk")},
                            {"Indoso", ad}, {"Datazap", now}});
    // The id is kept for the contract further down, whose bill is left unpaid.
    const qint64 wisniewski = insertRow(db, "swbio", {
        {"Nazwisko", QStringLiteral("Wiśniewski")}, {"Imie", QStringLiteral("Piotr")},
        {"rodzaj", QStringLiteral("O")}, {"Aktywny", 1}, {"Indusk", usk1},
        {"Indgzb", gzbOutside}, {"Kod", QStringLiteral("81-701")}, {"Miejscowosc", QStringLiteral("Sopot")},
        {"Ulica", QStringLiteral("Grunwaldzka")}, {"Nrdomu", QStringLiteral("8")},
        {"RachLk", QStringLiteral("73")}, {"RachBank", QStringLiteral("10501764")},
        {"Rachunek", QStringLiteral("1000 0022 3344 5566")},
        {"Indoso", ad}, {"Datazap", now}});

    // The kind must agree with the cash documents that use the operation: the balance below
    // follows the kind of the document and does not look at the operation.
    auto cashOp = [&](const char *name, const char *kind) {
        return insertRow(db, "swopk", {{"nazwa", QString::fromUtf8(name)}, {"rodzaj", QString::fromLatin1(kind)}});
    };
    const qint64 kpCustomer = cashOp("Wpłata od odbiorcy", "KP");
    const qint64 kpFromBank = cashOp("Wpłata z banku", "KP");
    const qint64 kpOther = cashOp("Inne przychody", "KP");
    const qint64 kwSupplier = cashOp("Zapłata dostawcy", "KW");
    cashOp("Wypłata do banku", "KW");
    const qint64 kwPurchase = cashOp("Zakup drobny", "KW");
    const qint64 kwAdvance = cashOp("Zaliczka pracownika", "KW");

    // "P" marks money coming in and "R" money going out. A bank line states its direction
    // separately, so the two have to be chosen to match.
    auto bankOp = [&](const char *name, const char *kind) {
        return insertRow(db, "swopb", {{"nazwa", QString::fromUtf8(name)}, {"rodzaj", QString::fromLatin1(kind)}});
    };
    const qint64 pCustomer = bankOp("Wpływ od odbiorcy", "P");
    bankOp("Wpłata gotówki z kasy", "P");
    const qint64 rSupplier = bankOp("Zapłata dostawcy", "R");
    const qint64 rFee = bankOp("Opłata bankowa", "R");
    bankOp("Podatek", "R");

    // ---- registers ----
    const qint64 account = insertRow(db, "swrch", {
        {"nazwa", QStringLiteral("Rachunek bieżący")}, {"Bank", QStringLiteral("Bank Przykładowy S.A.")},
        {"Rachunek", QStringLiteral("16 1020 1811 0000 0102 0304 0506")}});

    // The month in the template goes with NumMiesieczna 1 below. The bank register has only the
    // year in its template and NumMiesieczna 0.
    const QString cashTemplate = QStringLiteral("Numer/Miesiąc/Rok[4]");
    const qint64 cash = insertRow(db, "swrka", {
        {"nazwa", QStringLiteral("Kasa główna")}, {"rodzaj", QStringLiteral("S")},
        {"waluta", QStringLiteral("PLN")}, {"NumAuto", 1}, {"NumEdycja", 0}, {"NumMiesieczna", 1},
        {"NumSzablon", cashTemplate}, {"StartDok", QStringLiteral("KP")}, {"StartDotLinie", 10}});

    const QString bankTemplate = QStringLiteral("Numer/Rok[4]/WB");
    // Needs the account and both starting operations, so it follows their inserts. startOperP must
    // name a "P" operation and startOperR an "R" one.
    const qint64 bank = insertRow(db, "swrba", {
        {"nazwa", QStringLiteral("Rachunek bieżący")}, {"rodzaj", QStringLiteral("D")},
        {"Indrch", account}, {"waluta", QStringLiteral("PLN")},
        {"NumAuto", 1}, {"NumEdycja", 1}, {"NumMiesieczna", 0},
        {"NumSzablon", bankTemplate}, {"startOperP", pCustomer}, {"startOperR", rSupplier},
        {"StartDotLinie", 10}});

    insertRow(db, "swrpb", {
        {"nazwa", QStringLiteral("Przelewy")}, {"Indrch", account},
        {"ZleNazwa", kCompanyName}, {"ZleAdres", kCompanyAddress},
        {"StartRodz", QStringLiteral("S")}, {"NumAuto", 1}, {"NumEdycja", 1}, {"NumMiesieczna", 1},
        {"NumSzablon", QStringLiteral("Numer/Miesiąc/Rok[4]/PB")}});

    // ---- documents of the sibling programs, to be settled ----
    // Sales and purchase invoices and a contract bill of this month: one
    // paid in full by the bank statement, one paid in part at the cash
    // desk, the others unpaid. Their paid amounts are the sums of the lines
    // below that settle them.
    auto dayOf = [&](int d) { return QDate(year, today.month(), std::min(d, today.day())); };
    // The month is padded to two digits: March 2024 gives "03/2024". Invoices, purchases and the
    // bill put their own number and a slash in front.
    const QString monthText = QStringLiteral("%1/%2").arg(today.month(), 2, 10, QLatin1Char('0')).arg(year);
    const qint64 sales = insertRow(db, "swrsp", {{"Nazwa", QStringLiteral("Sprzedaż")}, {"Dokumenty", QStringLiteral("FV;")}});
    const qint64 purchases = insertRow(db, "swrza", {{"Nazwa", QStringLiteral("Zakupy")}});
    const qint64 contracts = insertRow(db, "swrum", {{"Nazwa", QStringLiteral("Umowy")}});
    struct Invoice {
        int number;
        int day;
        const Contractor *who;
        Money gross;
        // Must equal what the lines below settle. Invoice 1 is covered by the bank line of 3690;
        // invoice 2 gets 1230 from the cash document, which leaves 1230 of its 2460 open. Changing
        // an amount in one place means changing it in the other.
        Money paid;
        const char *item;
    };
    const Invoice invoices[] = {
        {1, 1, &lodzka, Money::fromUnits(3690), Money::fromUnits(3690), "Papier ksero A4, 300 ryz"},
        {2, 2, &nowakowski, Money::fromUnits(2460), Money::fromUnits(1230), "Materiały budowlane"},
        {3, 3, &lodzka, Money::fromUnits(984), Money(), "Segregatory i teczki"},
    };
    // Follows the order of the invoices array, so salesDocs[1] is invoice 2. The cash and bank
    // tables take pointers to its elements, so nothing may be added once they exist: growth could
    // move the elements.
    std::vector<Settled> salesDocs;
    for (const Invoice &f : invoices) {
        const QString number = QStringLiteral("%1/%2").arg(f.number).arg(monthText);
        // The day is capped at the given one, so no document is dated in the future. On the 2nd,
        // invoice 3 is dated the 2nd as well; month and year never change and still match the
        // number.
        const QDate day = dayOf(f.day);
        insertRow(db, "fadok", {
            {"Indrsp", sales}, {"Numer", number}, {"Inddok", QStringLiteral("FV")},
            {"Datawyst", platform::toIsoDate(day)}, {"Terdni", 14}, {"Indkon", f.who->id},
            {"Nazkon", f.who->name}, {"Adrkon", f.who->address},
            {"WartBrutto", money(f.gross)}, {"Zaplacono", moneyOrNull(f.paid)},
            {"rok", day.year()}, {"miesiac", day.month()}, {"Indfpl", fplTransfer},
            {"Indoso", ad}, {"Wskzam", 0}});
        // The item finds its invoice by register and number, so both must repeat the values of the
        // row above.
        insertRow(db, "fapoz", {{"Indrsp", sales}, {"Numer", number}, {"Pozycja", 1},
                                {"Nazwa", QString::fromUtf8(f.item)}, {"wskkor", 0}});
        salesDocs.push_back({"SPR", sales, number});
    }
    struct Purchase {
        int number;
        int day;
        const Contractor *who;
        // The supplier's own number, stored in Numdok beside the register's Numer. It is read as
        // Latin-1, while the description is read as UTF-8 and may hold Polish letters.
        const char *supplierNumber;
        Money gross;
        Money paid;
        const char *what;
    };
    const Purchase bought[] = {
        {1, 2, &kormoran, "FV 118/2024", Money::fromUnits(1845), Money::fromUnits(1845), "Dostawa papieru"},
        {2, 4, &zatoka, "E/2024/0417", Money::fromGrosze(110700), Money(), "Energia elektryczna"},
    };
    // Ordered like the purchases above; entry 0 is the paper delivery that the bank statement
    // pays. The rule about pointers to salesDocs holds here too.
    std::vector<Settled> purchaseDocs;
    for (const Purchase &z : bought) {
        const QString number = QStringLiteral("%1/%2").arg(z.number).arg(monthText);
        const QDate day = dayOf(z.day);
        // TerPlat holds the due date itself: a purchase of 2 March falls due on 16 March. The
        // sales invoices store the number of days instead.
        insertRow(db, "zadok", {
            {"Indrza", purchases}, {"Numer", number}, {"Numdok", QString::fromLatin1(z.supplierNumber)},
            {"Inddok", QStringLiteral("FZ")}, {"Data", platform::toIsoDate(day)},
            {"Datawyst", platform::toIsoDate(day)}, {"TerPlat", platform::toIsoDate(day.addDays(14))},
            {"Indkon", z.who->id}, {"Nazkon", z.who->name}, {"Adrkon", z.who->address},
            {"Dotyczy", QString::fromUtf8(z.what)},
            {"WartBrutto", money(z.gross)}, {"Zaplacono", moneyOrNull(z.paid)},
            {"rok", day.year()}, {"miesiac", day.month()}, {"Indfpl", fplTransfer},
            {"Indoso", ad}, {"Wskzam", 0}});
        purchaseDocs.push_back({"ZAK", purchases, number});
    }
    // The bill below names its contract by this number in Numumo, so the two texts must be built
    // alike. For 2024 the contract is "1/2024", while a March bill is "1/03/2024".
    insertRow(db, "umumo", {{"Indrum", contracts}, {"Numer", QStringLiteral("1/%1").arg(year)},
                            {"Indbio", wisniewski}, {"Przedmiot", QStringLiteral("Projekt strony internetowej")}});
    const QDate billDay = dayOf(5);
    insertRow(db, "umrch", {
        {"Indrum", contracts}, {"Numer", QStringLiteral("1/%1").arg(monthText)},
        {"Numumo", QStringLiteral("1/%1").arg(year)}, {"Inddok", QStringLiteral("RU")},
        {"Data", platform::toIsoDate(billDay)}, {"Dniplat", 7}, {"WartNetto", money(Money::fromUnits(1500))},
        {"rok", billDay.year()}, {"miesiac", billDay.month()}, {"Indfpl", fplTransfer},
        {"Indoso", ad}, {"wskzam", 0}});

    // ---- cash documents: one chain of balances in document order ----
    struct CashDoc {
        int day;
        const char *kind;
        qint64 operation;
        Money amount;
        const char *title;
        // When set, Indkon gets the id and Nazkon the printed name with address. When null, Indkon
        // stays Null and the text in other is used, which must then be given.
        const Contractor *who;
        const char *other;     // printed other side when not a contractor
        // Null by default, so rows that settle nothing can leave it out; their three Z columns are
        // then Null.
        const Settled *settles = nullptr;
    };
    // Keep the days ascending, because the balance is carried from row to row. Capping them at the
    // given day can make dates equal but cannot reverse their order. The payment to Zatoka settles
    // no document, which is why the energy purchase above remains unpaid.
    const CashDoc docs[] = {
        {1, "KP", kpFromBank, Money::fromUnits(2000), "Podjęcie gotówki z rachunku", nullptr, ""},
        {2, "KW", kwPurchase, Money::fromGrosze(12345), "Materiały biurowe", &kormoran, nullptr},
        {3, "KP", kpCustomer, Money::fromUnits(1230), "Częściowa zapłata za FV 2", &nowakowski, nullptr,
         &salesDocs[1]},
        {5, "KW", kwAdvance, Money::fromUnits(500), "Zaliczka na zakup materiałów", nullptr, "Anna Nowak"},
        {8, "KW", kwSupplier, Money::fromGrosze(86110), "Zapłata za energię elektryczną", &zatoka, nullptr},
        {10, "KP", kpOther, Money::fromGrosze(4550), "Sprzedaż makulatury", &lodzka, nullptr},
    };
    // Cash in hand before the first document. The chain runs 350,00, 2350,00, 2226,55, 3456,55,
    // 2956,55, 2095,45 and ends at 2140,95.
    Money balance = Money::fromUnits(350);
    for (const CashDoc &d : docs) {
        const QDate day(year, today.month(), std::min(d.day, today.day()));
        const bool receipt = QLatin1String(d.kind) == QLatin1String("KP");
        // Copied before the amount is applied, so SaldoPocz of each document equals SaldoKonc of
        // the one before it.
        const Money opening = balance;
        balance += receipt ? d.amount : -d.amount;
        // Asked for inside the loop, after the previous document has been inserted, so that kadok
        // already holds it when the next number is worked out.
        const QString number = registers::NumerNastepny(db, QStringLiteral("kadok"), QStringLiteral("swrka"),
                                                        QStringLiteral("data"), qint32(cash), day);
        // An empty result or one beginning with a question mark is not accepted as a number.
        // Throwing here abandons the whole filling, since the commit is not reached.
        if (number.isEmpty() || number.startsWith(u'?'))
            throw platform::db::DbError(platform::db::err::General,
                                        QStringLiteral("Nie można nadać numeru dokumentu kasowego."));
        // Exactly one of Ma and Wn is filled: Ma for a receipt, Wn for a payment, the other
        // staying Null. Opening balance plus Ma minus Wn gives the closing balance.
        insertRow(db, "kadok", {
            {"Indrka", cash}, {"Numer", number},
            {"Data", platform::toIsoDate(day)}, {"miesiac", day.month()}, {"rok", day.year()},
            {"Inddok", QString::fromLatin1(d.kind)}, {"Indopk", d.operation},
            {"Dotyczy", QString::fromUtf8(d.title)},
            {"Indkon", d.who ? QVariant(d.who->id) : QVariant()},
            {"Nazkon", d.who ? d.who->printed : QString::fromUtf8(d.other)},
            {"SaldoPocz", money(opening)},
            {"Ma", receipt ? money(d.amount) : QVariant()},
            {"Wn", receipt ? QVariant() : money(d.amount)},
            {"SaldoKonc", money(balance)},
            {"ZRodzaj", d.settles ? QVariant(QString::fromLatin1(d.settles->kind)) : QVariant()},
            {"ZRejestr", d.settles ? QVariant(d.settles->registerId) : QVariant()},
            {"ZNumer", d.settles ? QVariant(d.settles->number) : QVariant()},
            {"Uwagi", kEmpty}, {"Indoso", ad}, {"Datazap", now}, {"wskzam", 0}});
    }

    // ---- one bank statement with its lines ----
    struct BankLine {
        qint64 operation;
        // Chooses the column, Ma or Wn, and the sum the amount is added to. The amount itself is
        // therefore written as positive in both directions.
        bool inflow;
        Money amount;
        const char *title;
        const Contractor *who;
        const Settled *settles;
    };
    const BankLine lines[] = {
        {pCustomer, true, Money::fromUnits(3690), "Zapłata za fakturę sprzedaży", &lodzka, &salesDocs[0]},
        {rSupplier, false, Money::fromUnits(1845), "Zapłata za dostawę papieru", &kormoran, &purchaseDocs[0]},
        {rFee, false, Money::fromGrosze(1250), "Opłata za prowadzenie rachunku", nullptr, nullptr},
    };
    const QDate statementDay(year, today.month(), std::min(4, today.day()));
    // One number serves the statement and its lines; together with the register id it is what
    // connects them.
    const QString statementNo = registers::NumerNastepny(db, QStringLiteral("badok"), QStringLiteral("swrba"),
                                                         QStringLiteral("Data"), qint32(bank), statementDay);
    if (statementNo.isEmpty() || statementNo.startsWith(u'?'))
        throw platform::db::DbError(platform::db::err::General,
                                    QStringLiteral("Nie można nadać numeru wyciągu bankowego."));
    const QString iso = platform::toIsoDate(statementDay);
    // The closing balance is worked out from this: 12500,00 + 3690,00 - 1857,50 = 14332,50, where
    // 1857,50 is the paper delivery and the bank fee.
    const Money statementOpening = Money::fromUnits(12500);
    Money inflows, outflows;
    int position = 0;
    for (const BankLine &l : lines) {
        (l.inflow ? inflows : outflows) += l.amount;
        // Empty values differ from those of cash documents: a line without a contractor gets 0 and
        // empty text, and one that settles nothing gets empty text in ZRodzaj but Null in ZRejestr
        // and ZNumer. Pozycja counts from 1.
        insertRow(db, "bapoz", {
            {"Indrba", bank}, {"Numer", statementNo}, {"Pozycja", ++position},
            {"Data", iso}, {"Dataopb", iso}, {"Indopb", l.operation},
            {"Ma", l.inflow ? money(l.amount) : QVariant()},
            {"Wn", l.inflow ? QVariant() : money(l.amount)},
            {"Dotyczy", QString::fromUtf8(l.title)},
            {"Indkon", l.who ? l.who->id : 0},
            {"Nazkon", l.who ? l.who->name : kEmpty},
            {"Uwagi", kEmpty}, {"Indwks", kEmpty},
            {"ZRodzaj", l.settles ? QString::fromLatin1(l.settles->kind) : kEmpty},
            {"ZRejestr", l.settles ? QVariant(l.settles->registerId) : QVariant()},
            {"ZNumer", l.settles ? QVariant(l.settles->number) : QVariant()},
            {"miesiac", statementDay.month()}, {"rok", statementDay.year()}});
    }
    // Written after the lines because its totals are summed while they are inserted. A total of
    // zero would be stored as Null, but the closing balance is always written as an amount.
    insertRow(db, "badok", {
        {"Indrba", bank}, {"Numer", statementNo}, {"Data", iso}, {"Datawyc", iso},
        {"SaldoPocz", money(statementOpening)},
        {"SumaMa", moneyOrNull(inflows)}, {"SumaWn", moneyOrNull(outflows)},
        {"SaldoKonc", money(statementOpening + inflows - outflows)},
        {"miesiac", statementDay.month()}, {"rok", statementDay.year()},
        {"Indoso", ad}, {"Datazap", now}, {"wskzam", 0}});

    tx.commit();
}

// Only the file name counts, and ".mdb" is dropped in any letter case: "C:\Dane\Firma.MDB" ends in
// "Firma". Another extension stays part of the name. Files of the same name in different folders
// share one key.
QString handyListKey(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
        name.chop(4);
    return QStringLiteral("SOFTWARE\\Wolvar Software\\Zenkor\\Bazy danych\\") + name;
}

void addToHandyList(const QString &path)
{
    // The store never throws: a failed write shows in lastError(), and only
    // what reads back counts as written.
    auto &store = platform::settings::SettingsStore::instance();
    const QString key = handyListKey(path);
    // Although the value is named Folder, it holds the full path of the database including the
    // file name, with native separators. recordPageSize relies on this when it compares paths.
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // The program's backup folder, as the program's own new entries get it.
    std::optional<QString> kopie = store.text(core::ProgramKluczBiezacy(), QStringLiteral("Folder archiwum"));
    // The package-wide setting is consulted only if the program has no value of its own; a value
    // that is present but empty is kept.
    if (!kopie)
        kopie = store.text(core::kKluczPakiet, QStringLiteral("Folder archiwum"));
    QList<std::pair<QString, QString>> wartosci{{QStringLiteral("Folder"), folder},
                                                {QStringLiteral("Aktywna"), QStringLiteral("1")}};
    wartosci += core::RegBaseKeyDefaults(kopie.value_or(QString(QLatin1String(""))));
    QString problem;
    // Stops at the first failure so that its message is the one reported. Values written before it
    // are not taken back.
    for (const auto &[nazwa, tekst] : wartosci) {
        store.writeText(key, nazwa, tekst);
        problem = store.lastError();
        if (!problem.isEmpty())
            break;
    }
    // Reached with no write error, this reads back the two values that make up the entry. A
    // missing value compares as different, and if the store gives no reason a general message is
    // used.
    if (problem.isEmpty() && (store.text(key, QStringLiteral("Folder")) != folder
                              || store.text(key, QStringLiteral("Aktywna")) != QStringLiteral("1")))
        problem = store.lastError().isEmpty() ? QStringLiteral("Zapisanych wartości nie udało się odczytać.")
                                              : store.lastError();
    if (!problem.isEmpty())
        throw HandyListError(QStringLiteral("Nie można zapisać podręcznej listy baz w ustawieniach %1. %2")
                                 .arg(QDir::toNativeSeparators(store.filePath()), problem));
}

// Notes the page size only in an entry that already belongs to this very file. Without an entry it
// does nothing and does not create one.
void recordPageSize(const QString &path, int pageSize)
{
    auto &store = platform::settings::SettingsStore::instance();
    const QString key = handyListKey(path);
    const auto folder = store.text(key, QStringLiteral("Folder"));
    // The key is built from the name alone, so the entry may describe a file of the same name
    // elsewhere. Comparing absolute paths keeps this size out of that other entry.
    if (!folder || QFileInfo(*folder).absoluteFilePath() != QFileInfo(path).absoluteFilePath())
        return;
    store.writeText(key, QStringLiteral("Rozmiar strony"), QString::number(pageSize));
}

// Returns true only when an entry was added. An existing Folder value under the same name is left
// as it is, even if it points to another path. A failed write comes out as the HandyListError of
// addToHandyList.
bool addToHandyListIfMissing(const QString &path)
{
    auto &store = platform::settings::SettingsStore::instance();
    if (store.text(handyListKey(path), QStringLiteral("Folder")))
        return false;
    addToHandyList(path);
    return true;
}

void createDemoDatabase(const QString &path, const QDate &today)
{
    // The sibling programs whose documents the demo settles.
    CreateOptions options;
    // fillDemoData inserts into invoice, purchase and contract tables, so the sibling programs
    // that own them have to be selected before the database is created.
    options.siblings = kDemoSiblings;
    // The filling is handed over as a callback and receives the open database. Listing comes
    // afterwards, so an exception during creation or filling leaves no entry for a database that
    // was not completed.
    createDatabase(path, options, [&today](Database &db) { fillDemoData(db, today); });
    addToHandyList(path);
}

} // namespace bazomir
