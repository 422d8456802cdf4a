/*
 * Builds the description of the database structure in memory and turns it into SQLite statements.
 * The small helpers make column and table definitions, buildSchema() strings them into one list,
 * and schemaTables() keeps that list for the whole run, so pointers from findTable() and column()
 * stay valid. For a new table, createTableSql() asks columnSql() for each column, which in turn
 * takes the value rule from checkSql(); createIndexSql() gives a separate statement that can run
 * only once its table exists. squeezedSql() and tableBody() bring statement text to a comparable
 * form. Nothing here opens a database: the caller runs the returned text, on a connection that
 * knows the text collation and the Val() function.
 */
#include "bazomir/schema.h"

#include "platform/db/functions.h"

#include <QRegularExpression>

namespace bazomir {

namespace {

using CT = ColumnType;

// Names for the two bool arguments of text(). Swapping them would still compile, so the
// definitions below spell them out instead of writing true and false.
constexpr bool Req = true;     // Required
constexpr bool Opt = false;
constexpr bool Azl = true;     // AllowZeroLength
constexpr bool NoAzl = false;

// A counter is marked required, but columnSql() returns early for it and never reads the flag.
ColumnDef counter(const char *name) { return {name, CT::Counter, 0, Req, NoAzl}; }
// For the types that have no length, not only for numbers: dbfir.Logo is a Binary made with it.
ColumnDef num(const char *name, CT type, bool required) { return {name, type, 0, required, NoAzl}; }
// The two flags give four rules. Req with NoAzl takes neither Null nor an empty text; Req with Azl
// takes an empty text but no Null, as dbpar.wartosc; Opt with Azl takes both; Opt with NoAzl takes
// Null or at least one character, as dbkol.Opis. `max` must be 1 or more: with 0 and NoAzl the
// rule would read BETWEEN 1 AND 0 and refuse every text.
ColumnDef text(const char *name, int max, bool required, bool allowZeroLength)
{
    // The values are matched to the members of ColumnDef by position. Reordering the struct would
    // swap the two bools here without a compile error.
    return {name, CT::Text, max, required, allowZeroLength};
}
// The usual optional text: may be Null, may be empty.
ColumnDef opt(const char *name, int max) { return text(name, max, Opt, Azl); }
ColumnDef yesno(const char *name) { return {name, CT::YesNo, 0, Req, NoAzl}; }
ColumnDef date(const char *name, bool required) { return {name, CT::Date, 0, required, NoAzl}; }
// There is no optional form: every DateTime column made here must be given a value on insert,
// since columnSql() writes no default for it.
ColumnDef stamp(const char *name) { return {name, CT::DateTime, 0, Req, NoAzl}; }

// Names the indexes as well as gathering the parts, so that a definition lists only index columns.
// The table name is part of each index name because SQLite keeps index names unique in the whole
// database, not per table.
TableDef table(const char *name, QStringList primaryKey, std::vector<ColumnDef> columns,
               std::vector<QStringList> indexes = {})
{
    TableDef t;
    t.name = QString::fromLatin1(name);
    t.columns = std::move(columns);
    t.primaryKey = std::move(primaryKey);
    // An index is named after its columns; an expression such as
    // "Val(Numer)" lends its letters only ("ValNumer").
    static const QRegularExpression notName(QStringLiteral("[^A-Za-z0-9_]"));
    // The name is worked out before the columns are moved away, as a braced list is evaluated from
    // left to right. For kadok the columns Indrka, rok, miesiac, Val(Numer), Numer give
    // ix_kadok_Indrka_rok_miesiac_ValNumer_Numer. Changing the columns of an index therefore also
    // changes its name.
    for (QStringList &cols : indexes)
        t.indexes.push_back({QStringLiteral("ix_%1_%2").arg(t.name, cols.join(QLatin1Char('_')).remove(notName)),
                             std::move(cols)});
    return t;
}

// A table that belongs to a sibling program (TableDef::sibling).
TableDef siblingTable(const char *name, QStringList primaryKey, std::vector<ColumnDef> columns,
                      std::vector<QStringList> indexes = {})
{
    TableDef t = table(name, std::move(primaryKey), std::move(columns), std::move(indexes));
    t.sibling = true;
    return t;
}

std::vector<TableDef> buildSchema()
{
    // The order of the calls is the order of the list. No foreign keys are generated, so a table
    // may refer to a later one, as swkon does to swgko through Indgko, and the database itself
    // does not check such links. Every column of a primary key must be Req, because SQLite
    // otherwise accepts Null in keys that are not a single INTEGER column.
    std::vector<TableDef> s;

    // ---- database-wide tables ----
    s.push_back(table("dbpar", {"Indpar"}, {
        text("Indpar", 50, Req, NoAzl),
        text("wartosc", 255, Req, Azl),
    }));
    s.push_back(table("dbprg", {"Indprg"}, {
        text("Indprg", 2, Req, NoAzl),
        opt("Nazwa", 50),
        num("VerMajor", CT::Integer, Req),
        num("VerMinor", CT::Integer, Req),
    }));
    s.push_back(table("dboso", {"Indoso"}, {
        text("Indoso", 2, Req, NoAzl),
        opt("Nazwisko", 20),
        opt("Imie", 30),
        opt("Telefon", 50),
        opt("Email", 50),
        yesno("Admin"),
        yesno("Aktywny"),
        opt("haslo", 50),
    }, {{"Nazwisko", "Imie"}}));
    // The key allows one row per program and person. It starts with Indprg, so finding all rows of
    // one person needs the separate index on Indoso.
    s.push_back(table("dbupr", {"Indprg", "Indoso"}, {
        text("Indprg", 2, Req, NoAzl),
        text("Indoso", 2, Req, NoAzl),
        text("Poziom", 10, Req, NoAzl),
    }, {{"Indoso"}}));
    // The key puts the year first, although the column miesiac is declared first: rows read along
    // the key come in calendar order.
    s.push_back(table("dboko", {"rok", "miesiac"}, {
        num("miesiac", CT::Byte, Req),
        num("rok", CT::Integer, Req),
        opt("nazwa", 20),
    }));
    // The empty key list makes createTableSql() leave out the PRIMARY KEY line, so the structure
    // itself does not limit the number of rows.
    s.push_back(table("dbfir", {}, {
        yesno("OsobaFizyczna"),
        opt("nazwa", 255),
        opt("Skrot", 60),
        opt("NIP", 13),
        opt("NIPU", 13),
        opt("Regon", 20),
        opt("PESEL", 11),
        date("Dataur", Opt),
        opt("DokRodzaj", 10),
        opt("DokNumer", 20),
        opt("Kraj", 20),
        opt("Wojewodztwo", 40),
        opt("Powiat", 40),
        opt("Gmina", 40),
        opt("Ulica", 40),
        opt("Nrdomu", 10),
        opt("Nrlokalu", 10),
        opt("Kod", 10),
        opt("Miejscowosc", 40),
        opt("Poczta", 40),
        num("Indusk", CT::Long, Opt),
        opt("Telefon", 150),
        opt("Faks", 50),
        opt("Www", 255),
        opt("Email", 255),
        opt("Naglowek1", 255),
        opt("Naglowek2", 255),
        opt("Naglowek3", 255),
        num("Logo", CT::Binary, Opt),
    }));
    // The lengths here also bound the definitions in this function, whose rows are stored in this
    // table: a table name may have up to 20 characters, a column name up to 40 and a name from
    // typeName() up to 12. A longer one would be refused by the CHECK of its column.
    s.push_back(table("dbkol", {"Tabela", "Kolumna"}, {
        text("Tabela", 20, Req, NoAzl),
        text("Kolumna", 40, Req, NoAzl),
        num("Pozycja", CT::Integer, Req),
        text("Typ", 12, Req, NoAzl),
        num("Rozmiar", CT::Integer, Req),
        yesno("Wymagane"),
        yesno("PustyTekst"),
        text("Opis", 255, Opt, NoAzl),
    }));

    // ---- dictionaries and registers ----
    s.push_back(table("swrka", {"Indrka"}, {
        counter("Indrka"),
        text("nazwa", 20, Req, NoAzl),
        opt("rodzaj", 1),
        opt("waluta", 3),
        yesno("AutoRaport"),
        yesno("BlokPopraw"),
        yesno("NumAuto"),
        yesno("NumEdycja"),
        yesno("NumMiesieczna"),
        opt("NumSzablon", 50),
        opt("StartDok", 2),
        num("StartOper", CT::Long, Opt),
        num("StartDotLinie", CT::Integer, Opt),
    }));
    s.push_back(table("swrba", {"Indrba"}, {
        counter("Indrba"),
        text("nazwa", 20, Req, NoAzl),
        opt("rodzaj", 1),
        num("Indrch", CT::Long, Opt),
        opt("waluta", 3),
        yesno("NumAuto"),
        yesno("NumEdycja"),
        yesno("NumMiesieczna"),
        opt("NumSzablon", 50),
        num("startOperP", CT::Long, Opt),
        num("startOperR", CT::Long, Opt),
        num("StartDotLinie", CT::Integer, Opt),
    }));
    s.push_back(table("swrpb", {"Indrpb"}, {
        counter("Indrpb"),
        text("nazwa", 20, Req, NoAzl),
        num("Indrch", CT::Long, Opt),
        opt("ZleNazwa", 255),
        opt("ZleAdres", 255),
        opt("StartRodz", 1),
        yesno("NumAuto"),
        yesno("NumEdycja"),
        yesno("NumMiesieczna"),
        opt("NumSzablon", 50),
        opt("StartForm", 6),
        yesno("DuzeLitery"),
    }));
    s.push_back(table("swrch", {"Indrch"}, {
        counter("Indrch"),
        text("nazwa", 30, Req, NoAzl),
        opt("Bank", 50),
        opt("Rachunek", 50),
        opt("RachLk", 2),
        opt("RachBank", 8),
    }));
    // The indexes only speed up searching and are not unique, so two rows may share a Symbol, a
    // NumIde or a NumZew.
    s.push_back(table("swkon", {"Indkon"}, {
        counter("Indkon"),
        opt("Symbol", 20),
        yesno("Aktywny"),
        num("Indgko", CT::Long, Req),
        num("Poziom", CT::Byte, Opt),
        num("Indfpl", CT::Long, Opt),
        opt("SymIde", 5),
        opt("NumIde", 20),
        text("Nazwa", 255, Req, NoAzl),
        opt("Skrot", 60),
        opt("Kod", 10),
        opt("Miejscowosc", 40),
        opt("Ulica", 40),
        opt("Nrdomu", 15),
        opt("Bank", 60),
        opt("RachLk", 2),
        opt("RachBank", 8),
        opt("Rachunek", 60),
        num("TerDni", CT::Integer, Opt),
        opt("TerPlat", 30),
        opt("NumZew", 20),
        opt("Telefon", 150),
        opt("Faks", 50),
        opt("Www", 255),
        opt("Email", 255),
        opt("Uwagi", 255),
        text("Indoso", 2, Req, NoAzl),
        stamp("Datazap"),
    }, {{"Indgko"}, {"Symbol"}, {"Nazwa"}, {"NumIde"}, {"NumZew"}}));
    s.push_back(table("swpko", {"Indpko"}, {
        counter("Indpko"),
        num("Indkon", CT::Long, Req),
        opt("Imie", 20),
        opt("Nazwisko", 30),
        opt("Stanowisko", 50),
        opt("Telefon", 50),
        opt("Email", 50),
        text("Indoso", 2, Req, NoAzl),
        stamp("Datazap"),
    }, {{"Indkon"}}));
    s.push_back(table("swgko", {"Indgko"}, {
        counter("Indgko"),
        text("nazwa", 20, Req, NoAzl),
    }));
    // Indgzb leads to swgzb, a sibling table created later in the list; this works because the
    // column is a plain number without a foreign key.
    s.push_back(table("swbio", {"Indbio"}, {
        counter("Indbio"),
        text("Nazwisko", 30, Req, NoAzl),
        opt("Imie", 20),
        opt("rodzaj", 1),
        opt("DokRodzaj", 1),
        opt("DokNumer", 20),
        date("Dataur", Opt),
        opt("Miejsceur", 40),
        yesno("Aktywny"),
        num("Indusk", CT::Long, Opt),
        num("Indgzb", CT::Long, Opt),
        opt("NIP", 13),
        opt("ImieMatki", 20),
        opt("ImieOjca", 20),
        opt("PESEL", 11),
        opt("Zawod", 20),
        opt("Kraj", 30),
        opt("Wojewodztwo", 40),
        opt("Powiat", 40),
        opt("Gmina", 40),
        opt("Kod", 10),
        opt("Miejscowosc", 40),
        opt("Ulica", 40),
        opt("Nrdomu", 10),
        opt("Nrlokalu", 10),
        opt("Poczta", 40),
        opt("Bank", 60),
        opt("RachLk", 2),
        opt("RachBank", 8),
        opt("Rachunek", 60),
        opt("Telefon", 50),
        opt("Faks", 50),
        opt("Email", 255),
        opt("Uwagi", 255),
        text("Indoso", 2, Req, NoAzl),
        stamp("Datazap"),
    }, {{"Indgzb"}, {"Nazwisko"}}));
    s.push_back(table("swusk", {"Indusk"}, {
        counter("Indusk"),
        text("nazwa", 50, Req, NoAzl),
        opt("DRachLk", 2),
        opt("DRachBank", 8),
        opt("DRachunek", 50),
        opt("VRachLk", 2),
        opt("VRachBank", 8),
        opt("VRachunek", 50),
        opt("Kod", 10),
        opt("Miejscowosc", 40),
        opt("Ulica", 40),
        opt("Nrdomu", 10),
        opt("Nrlokalu", 10),
    }));
    // A plain Long, not a counter: the key comes from the table constraint and the column keeps
    // its 32-bit CHECK, without AUTOINCREMENT.
    s.push_back(table("swdni", {"Inddni"}, {
        num("Inddni", CT::Long, Req),
        opt("nazwa", 30),
    }));
    s.push_back(table("swfpl", {"Indfpl"}, {
        counter("Indfpl"),
        text("nazwa", 30, Req, NoAzl),
        yesno("AutoRozlicz"),
        yesno("BezTerminu"),
    }));
    s.push_back(table("swopk", {"Indopk"}, {
        counter("Indopk"),
        text("nazwa", 30, Req, NoAzl),
        text("rodzaj", 2, Req, NoAzl),
        opt("Indwks", 3),
    }));
    s.push_back(table("swopb", {"Indopb"}, {
        counter("Indopb"),
        text("nazwa", 30, Req, NoAzl),
        text("rodzaj", 1, Req, NoAzl),
        opt("Indwks", 3),
    }));
    // The code is unique only within one Indprg, so the same Indwks can stand in several programs.
    // A lookup needs both columns.
    s.push_back(table("swwks", {"Indprg", "Indwks"}, {
        text("Indprg", 2, Req, NoAzl),
        text("Indwks", 3, Req, NoAzl),
        opt("nazwa", 30),
    }));

    // ---- cash ----
    s.push_back(table("kadok", {"Indrka", "Numer"}, {
        num("Indrka", CT::Long, Req),
        text("Numer", 20, Req, NoAzl),
        date("Data", Req),
        num("miesiac", CT::Byte, Req),
        num("rok", CT::Integer, Req),
        text("Inddok", 5, Req, NoAzl),
        num("Indopk", CT::Long, Req),
        opt("Dotyczy", 255),
        num("Indkon", CT::Long, Opt),
        opt("Nazkon", 255),
        num("SaldoPocz", CT::Currency, Req),
        num("Ma", CT::Currency, Opt),
        num("Wn", CT::Currency, Opt),
        num("SaldoKonc", CT::Currency, Req),
        opt("Numrap", 20),
        opt("ZRodzaj", 3),
        num("ZRejestr", CT::Long, Opt),
        opt("ZNumer", 20),
        opt("Indwks", 3),
        opt("Uwagi", 255),
        text("Indoso", 2, Req, NoAzl),
        stamp("Datazap"),
        yesno("wskzam"),
    }, {{"Indrka", "rok", "miesiac", "Numer"}, {"Indrka", "Data"}, {"Indrka", "Numrap"},
        {"ZRodzaj", "ZRejestr", "ZNumer"}, {"rok", "miesiac"},
        // The documents of a month in the document order: the highest
        // leading number of a period is one probe, and the list and the
        // balance chain read in this order without sorting.
        {"Indrka", "rok", "miesiac", "Val(Numer)", "Numer"},
        // The sum row of a whole register reads the amounts from the index
        // alone, not from every row of the table.
        {"Indrka", "Wn", "Ma"},
        // Whether a month of a register is closed is a probe, not a read of
        // the month's documents.
        {"Indrka", "rok", "miesiac", "wskzam"}}));
    // As in kadok, the key is the register and the number without the period, so a number cannot
    // come back in another month or year of the same register. rok and miesiac are stored beside
    // Data so that indexes can start from them.
    s.push_back(table("karap", {"Indrka", "Numer"}, {
        num("Indrka", CT::Long, Req),
        text("Numer", 20, Req, NoAzl),
        date("Data", Req),
        num("miesiac", CT::Byte, Req),
        num("rok", CT::Integer, Req),
        opt("Numerod", 20),
        opt("Numerdo", 20),
        date("Dataod", Opt),
        date("Datado", Opt),
        num("SaldoPocz", CT::Currency, Req),
        num("SumaMa", CT::Currency, Opt),
        num("SumaWn", CT::Currency, Opt),
        num("SaldoKonc", CT::Currency, Req),
        opt("Uwagi", 255),
        text("Indoso", 2, Req, NoAzl),
        stamp("Datazap"),
        yesno("wskzam"),
    }, {{"Indrka", "rok", "miesiac", "Numer"}, {"Indrka", "Data"}, {"rok", "miesiac"}}));

    // ---- bank ----
    s.push_back(table("badok", {"Indrba", "Numer"}, {
        num("Indrba", CT::Long, Req),
        text("Numer", 20, Req, NoAzl),
        date("Data", Req),
        date("Datawyc", Opt),
        date("Datado", Opt),
        num("SaldoPocz", CT::Currency, Req),
        num("SumaMa", CT::Currency, Opt),
        num("SumaWn", CT::Currency, Opt),
        num("SaldoKonc", CT::Currency, Req),
        opt("Uwagi", 255),
        num("miesiac", CT::Byte, Req),
        num("rok", CT::Integer, Req),
        text("Indoso", 2, Req, NoAzl),
        stamp("Datazap"),
        yesno("wskzam"),
    }, {{"Indrba", "rok", "miesiac", "Numer"}, {"rok", "miesiac"}}));
    // rok and miesiac stand on every line as well as on its badok row, which lets the index give
    // the lines of a month in order without a join. Nothing in the structure keeps the two copies
    // in step, so a change of period has to be written to both tables.
    s.push_back(table("bapoz", {"Indrba", "Numer", "Pozycja"}, {
        num("Indrba", CT::Long, Req),
        text("Numer", 20, Req, NoAzl),
        num("Pozycja", CT::Integer, Req),
        date("Data", Req),
        date("Dataopb", Opt),
        num("Indopb", CT::Long, Req),
        num("Ma", CT::Currency, Opt),
        num("Wn", CT::Currency, Opt),
        opt("Dotyczy", 255),
        num("Indkon", CT::Long, Opt),
        opt("Nazkon", 255),
        opt("Uwagi", 255),
        opt("Indwks", 3),
        opt("ZRodzaj", 3),
        num("ZRejestr", CT::Long, Opt),
        opt("ZNumer", 20),
        num("miesiac", CT::Byte, Req),
        num("rok", CT::Integer, Req),
    }, {{"Indrba", "rok", "miesiac", "Numer", "Pozycja"}, {"ZRodzaj", "ZRejestr", "ZNumer"}}));
    // The account is kept in text parts, so leading zeros survive. NIP takes 14 characters here
    // but 13 in dbfir and swbio: a 14-character value stored here would be refused there.
    s.push_back(table("bapbk", {"Indrpb", "Numer"}, {
        num("Indrpb", CT::Long, Req),
        text("Numer", 20, Req, NoAzl),
        date("Data", Req),
        date("Datapbk", Opt),
        num("miesiac", CT::Byte, Req),
        num("rok", CT::Integer, Req),
        text("Rodzaj", 8, Req, NoAzl),
        num("Indkon", CT::Long, Opt),
        opt("KonNazwa", 255),
        opt("KonAdres", 255),
        opt("KonRachLk", 2),
        opt("KonRachBank", 8),
        opt("KonRachunek", 50),
        num("Kwota", CT::Currency, Req),
        num("Indrch", CT::Long, Opt),
        opt("RachLk", 2),
        opt("RachBank", 8),
        opt("Rachunek", 50),
        opt("Nazwa", 255),
        opt("Adres", 255),
        opt("Tytulem", 255),
        opt("NIP", 14),
        opt("PodTypId", 1),
        opt("PodRok", 2),
        opt("PodTyp", 1),
        opt("PodNum", 4),
        opt("PodForm", 6),
        opt("PodDecyzja", 50),
        opt("ZUSTypId", 1),
        opt("ZUSIdent", 14),
        opt("ZUSTypWp", 1),
        opt("ZUSRok", 4),
        opt("ZUSMies", 2),
        opt("ZUSNumDek", 2),
        opt("Uwagi", 255),
        text("Indoso", 2, Req, NoAzl),
        stamp("Datazap"),
        opt("ZRodzaj", 3),
        num("ZRejestr", CT::Long, Opt),
        opt("ZNumer", 20),
        yesno("wskzam"),
    }, {{"Indrpb", "rok", "miesiac", "Numer"}, {"rok", "miesiac"},
        // The transfers of a month in the document order: the next number
        // and the last one of a period are a probe per month.
        {"Indrpb", "rok", "miesiac", "Val(Numer)", "Numer"},
        // Whether a month of a register is closed is a probe.
        {"Indrpb", "rok", "miesiac", "wskzam"},
        // The transfer list (a month) and the picker (a whole register)
        // open in the order of the kind and read their first page without
        // sorting every row; the payee filter counts over the names' index,
        // not the whole rows.
        {"Indrpb", "rok", "miesiac", "Rodzaj"}, {"Indrpb", "Rodzaj"}, {"Indrpb", "KonNazwa"}}));

    // ---- tables of the sibling programs ----
    s.push_back(siblingTable("fadok", {"Indrsp", "Numer"}, {
        num("Indrsp", CT::Long, Req),
        text("Numer", 20, Req, NoAzl),
        opt("Inddok", 5),
        date("Datawyst", Opt),
        num("Terdni", CT::Integer, Opt),
        num("Indkon", CT::Long, Opt),
        opt("Nazkon", 255),
        opt("Adrkon", 255),
        num("WartBrutto", CT::Currency, Opt),
        num("Zaplacono", CT::Currency, Opt),
        date("datazap", Opt),
        num("rok", CT::Integer, Opt),
        num("miesiac", CT::Byte, Opt),
        num("Indfpl", CT::Long, Opt),
        date("Datazaplaty", Opt),
        opt("Uwagi", 255),
        opt("Indoso", 2),
        yesno("Wskzam"),
    }, {{"Indrsp", "rok", "miesiac", "Numer"}, {"Indkon"}}));
    // As in the other sibling tables, the columns outside the key are either optional or yes/no.
    // SQLite can add such columns to a table that already has rows, because the old rows get Null
    // or 0 and both pass the CHECK. A new Req column of another type would break this, since it
    // has no default.
    s.push_back(siblingTable("fapoz", {"Indrsp", "Numer", "Pozycja"}, {
        num("Indrsp", CT::Long, Req),
        text("Numer", 20, Req, NoAzl),
        num("Pozycja", CT::Integer, Req),
        opt("Nazwa", 255),
        yesno("wskkor"),
    }));
    s.push_back(siblingTable("zadok", {"Indrza", "Numer"}, {
        num("Indrza", CT::Long, Req),
        text("Numer", 20, Req, NoAzl),
        opt("Numdok", 20),
        opt("Inddok", 5),
        date("Data", Opt),
        date("Datawyst", Opt),
        date("TerPlat", Opt),
        num("Indkon", CT::Long, Opt),
        opt("Nazkon", 255),
        opt("Adrkon", 255),
        opt("Dotyczy", 255),
        num("WartBrutto", CT::Currency, Opt),
        num("Zaplacono", CT::Currency, Opt),
        date("datazap", Opt),
        num("rok", CT::Integer, Opt),
        num("miesiac", CT::Byte, Opt),
        num("Indfpl", CT::Long, Opt),
        date("Datazaplaty", Opt),
        opt("Uwagi", 255),
        opt("Indoso", 2),
        yesno("Wskzam"),
    }, {{"Indrza", "rok", "miesiac", "Numer"}, {"Indkon"}}));
    s.push_back(siblingTable("umrch", {"Indrum", "Numer"}, {
        num("Indrum", CT::Long, Req),
        text("Numer", 20, Req, NoAzl),
        opt("Numumo", 20),
        opt("Inddok", 5),
        date("Data", Opt),
        num("Dniplat", CT::Integer, Opt),
        num("WartNetto", CT::Currency, Opt),
        num("Zaplacono", CT::Currency, Opt),
        date("datazap", Opt),
        num("rok", CT::Integer, Opt),
        num("miesiac", CT::Byte, Opt),
        num("Indfpl", CT::Long, Opt),
        date("Datazaplaty", Opt),
        opt("Uwagi", 255),
        opt("Indoso", 2),
        yesno("wskzam"),
    }, {{"Indrum", "rok", "miesiac", "Numer"}, {"Indrum", "Numumo"}}));
    s.push_back(siblingTable("umumo", {"Indrum", "Numer"}, {
        num("Indrum", CT::Long, Req),
        text("Numer", 20, Req, NoAzl),
        num("Indbio", CT::Long, Opt),
        opt("Przedmiot", 255),
    }, {{"Indbio"}}));
    s.push_back(siblingTable("swrsp", {"Indrsp"}, {
        counter("Indrsp"),
        opt("Nazwa", 20),
        opt("Dokumenty", 255),
    }));
    s.push_back(siblingTable("swrza", {"Indrza"}, {
        counter("Indrza"),
        opt("Nazwa", 20),
    }));
    s.push_back(siblingTable("swrum", {"Indrum"}, {
        counter("Indrum"),
        opt("Nazwa", 20),
    }));
    s.push_back(siblingTable("swgzb", {"Indgzb"}, {
        counter("Indgzb"),
        opt("nazwa", 20),
    }));
    s.push_back(siblingTable("swpro", {"Indpro"}, {
        counter("Indpro"),
        opt("Symbol", 20),
    }));
    return s;
}

// Returns the CHECK clause for the range or length of a value, or an empty string when the type
// has none. SQLite treats a CHECK that yields Null as passed, so optional columns accept Null
// without a special case; refusing it is the work of NOT NULL in columnSql(). The rules are needed
// because SQLite itself enforces neither integer sizes nor text lengths.
QString checkSql(const ColumnDef &c)
{
    const QString &n = c.name;
    switch (c.type) {
    case CT::Long:
        return QStringLiteral("CHECK (%1 BETWEEN -2147483648 AND 2147483647)").arg(n);
    case CT::Integer:
        return QStringLiteral("CHECK (%1 BETWEEN -32768 AND 32767)").arg(n);
    case CT::Byte:
        return QStringLiteral("CHECK (%1 BETWEEN 0 AND 255)").arg(n);
    case CT::YesNo:
        // Only 0 and 1 pass, so a writer that uses -1 for true is refused.
        return QStringLiteral("CHECK (%1 IN (0, 1))").arg(n);
    case CT::Text:
        // With a limit of 20, a text of 20 characters passes and one of 21 fails in both forms;
        // they differ only at length 0. length() counts characters, not bytes, so Polish letters
        // count as one each.
        return c.allowZeroLength
            ? QStringLiteral("CHECK (length(%1) <= %2)").arg(n).arg(c.maxLength)
            : QStringLiteral("CHECK (length(%1) BETWEEN 1 AND %2)").arg(n).arg(c.maxLength);
    case CT::Memo:
        return c.allowZeroLength ? QString() : QStringLiteral("CHECK (length(%1) >= 1)").arg(n);
    // Currency, Double, Date, DateTime and Binary have no rule. The form of a date text or the
    // scale of an amount is therefore up to the code that writes it.
    default:
        return QString();
    }
}

} // namespace

// The pointer leads into this object's own vector: it ends with the TableDef, or when its columns
// change. Callers must be ready for nullptr.
const ColumnDef *TableDef::column(const QString &columnName) const
{
    for (const ColumnDef &c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const std::vector<TableDef> &schemaTables()
{
    // Built on the first call and then shared. The initialisation of a local static is
    // thread-safe, and the list is const, so it can be read from anywhere afterwards.
    static const std::vector<TableDef> tables = buildSchema();
    return tables;
}

const TableDef *findTable(const QString &name)
{
    for (const TableDef &t : schemaTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// These texts are stored in dbkol, so renaming one changes data and not just a label. The switch
// has no default, which lets the compiler warn when a new type is not handled.
QString typeName(ColumnType type)
{
    switch (type) {
    case CT::Counter: return QStringLiteral("Counter");
    case CT::Long: return QStringLiteral("Long");
    case CT::Integer: return QStringLiteral("Integer");
    case CT::Byte: return QStringLiteral("Byte");
    case CT::Currency: return QStringLiteral("Currency");
    case CT::Double: return QStringLiteral("Double");
    case CT::Date: return QStringLiteral("Date");
    case CT::DateTime: return QStringLiteral("DateTime");
    case CT::YesNo: return QStringLiteral("YesNo");
    case CT::Text: return QStringLiteral("Text");
    case CT::Memo: return QStringLiteral("Memo");
    case CT::Binary: return QStringLiteral("Binary");
    }
    return QString();
}

// Puts the declaration together in a fixed order: name, storage type, NOT NULL, default,
// collation, rule. For dbpar.Indpar it gives: Indpar TEXT NOT NULL COLLATE PLCI CONSTRAINT
// "dbpar.Indpar" CHECK (length(Indpar) BETWEEN 1 AND 50).
QString columnSql(const ColumnDef &c, const QString &table)
{
    // SQLite accepts AUTOINCREMENT only directly on an INTEGER PRIMARY KEY column, so the key has
    // to be declared here and not at the end of the table. AUTOINCREMENT also keeps the numbers of
    // deleted rows from being given out again.
    if (c.type == CT::Counter)
        return c.name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");

    QString sql = c.name;
    switch (c.type) {
    case CT::Double: sql += QStringLiteral(" REAL"); break;
    case CT::Date:
    case CT::DateTime:
    case CT::Text:
    case CT::Memo: sql += QStringLiteral(" TEXT"); break;
    case CT::Binary: sql += QStringLiteral(" BLOB"); break;
    // Long, Integer, Byte, Currency and YesNo share one storage type; what tells the narrower ones
    // apart in the database is their CHECK.
    default: sql += QStringLiteral(" INTEGER"); break;
    }
    // A yes/no column is never Null, whatever its required flag says. With the default below, an
    // insert that leaves it out stores 0.
    if (c.required || c.type == CT::YesNo)
        sql += QStringLiteral(" NOT NULL");
    if (c.type == CT::YesNo)
        sql += QStringLiteral(" DEFAULT 0");
    // The collation belongs to the column, so comparisons, sorting, indexes and keys on it all use
    // it. Two texts that it holds equal count as the same key value.
    if (c.type == CT::Text || c.type == CT::Memo)
        sql += QStringLiteral(" COLLATE ") + QLatin1String(platform::db::kCollation);
    const QString check = checkSql(c);
    // The quotes are needed because the constraint name contains a dot.
    if (!check.isEmpty())
        sql += QStringLiteral(" CONSTRAINT \"%1.%2\" ").arg(table, c.name) + check;
    return sql;
}

// The parts must come in this order, as SQLite accepts table constraints only after the last
// column. `extraColumns` go in as they are, so each must be a complete declaration.
QString createTableSql(const TableDef &t, const QString &asName, const QStringList &extraColumns)
{
    QStringList parts;
    bool counterKey = false;
    for (const ColumnDef &c : t.columns) {
        // Passes the definition's name even when the table is created under `asName`. The
        // constraint names inside then match the final table, and tableBody() gives the same text
        // for both.
        parts << QStringLiteral("  ") + columnSql(c, t.name);
        // One counter is enough to suppress the PRIMARY KEY line below. The key list of a table
        // with a counter must therefore name just that column; further columns would be dropped
        // silently, and a second counter would make SQLite refuse the table.
        counterKey = counterKey || c.type == CT::Counter;
    }
    for (const QString &extra : extraColumns)
        parts << QStringLiteral("  ") + extra;
    // A counter carries its key inline; any other key is a table constraint.
    if (!t.primaryKey.isEmpty() && !counterKey)
        parts << QStringLiteral("  PRIMARY KEY (%1)").arg(t.primaryKey.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE TABLE %1 (\n%2\n)")
        .arg(asName.isEmpty() ? t.name : asName, parts.join(QStringLiteral(",\n")));
}

// Blanks inside quoted text are squeezed too, so the result is for comparing and not for running.
// Letter case and the presence of a blank still count: "(a" and "( a" stay different.
QString squeezedSql(const QString &sql)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Works on a copy because replace() changes its string in place. Blanks at either end first
    // shrink to one space, which trimmed() then removes.
    return QString(sql).replace(blanks, QStringLiteral(" ")).trimmed();
}

QString tableBody(const QString &createSql)
{
    const int open = createSql.indexOf(QLatin1Char('('));
    // Text without a bracket, an empty string included, gives an empty result, so two such texts
    // would compare equal.
    if (open < 0)
        return QString();
    return squeezedSql(createSql.mid(open));
}

// Columns are written without quotes so that an expression such as Val(Numer) is evaluated and not
// taken for a column name. SQLite allows a function in an index only if it is registered as
// deterministic, and needs it again for each later write to the table.
QString createIndexSql(const TableDef &t, const IndexDef &index)
{
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(index.name, t.name, index.columns.join(QStringLiteral(", ")));
}

} // namespace bazomir
