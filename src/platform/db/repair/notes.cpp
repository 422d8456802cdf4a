/*
 * Turns the result of copying one table into the Polish sentences of the repair's report.
 * tableNotes tests the counters and flags of a TableCopy one after another and appends a sentence
 * where one applies, so the order of the tests is the order in which the reader meets the notes.
 * For rows held back it calls doubtNotes, which gives a line to each reason that has rows, and
 * rowNumbers supplies row numbers where a note on an index needs them. Nothing here reads a
 * database or changes the copy: the numbers are printed as the caller left them.
 */
#include "platform/db/repair/notes.h"

#include "platform/values/numbers.h"

namespace platform::db::repair {

namespace {

// The numbers of the rows in doubt for `why`: the first few, and how many
// more there are.
QString rowNumbers(const Doubts &doubts, Doubt why)
{
    // Bounds the length of the sentence. The loop still runs through every doubt after the tenth
    // number, because the remainder has to be counted.
    constexpr int shownAtMost = 10;
    QStringList numbers;
    qint64 more = 0;
    for (const auto &[rowid, reason] : doubts.rows) {
        // The rows of all reasons lie together in one container, so those held back for another
        // reason are passed over and enter neither the list nor the remainder.
        if (reason != why)
            continue;
        if (numbers.size() < shownAtMost)
            numbers << QString::number(rowid);
        else
            ++more;
    }
    QString text = numbers.join(QStringLiteral(", "));
    // With 12 matching rows the text holds ten numbers, then " i 2" and the form of "inny" that
    // agrees with 2; with exactly ten, nothing follows the numbers. No matching row gives an empty
    // text, so the caller checks the count first.
    if (more > 0)
        text += QStringLiteral(" i %1 %2").arg(more).arg(platform::polishPlural(more, QStringLiteral("inny"),
                                                                                 QStringLiteral("inne"),
                                                                                 QStringLiteral("innych")));
    return text;
}

} // namespace

// Goes through a fixed list of reasons and asks the doubts for the count of each, so the notes
// follow the order of that list and not the order of the rows. A reason without an entry in the
// list would get no line, though its rows were held back: a new Doubt value needs its text here.
QStringList doubtNotes(const QString &table, const Doubts &doubts)
{
    QStringList notes;
    // All the texts are composed before any count is looked at, so a name put into one may still
    // be empty; such a text is then used only if its reason has rows. Misfit and SharedKey can
    // have rows without a known other table or index, and leave out the bracket that would name
    // it.
    const std::pair<Doubt, QString> reasons[] = {
        {Doubt::Unlisted, QStringLiteral("plik pokazuje je w drzewie tabeli, ale nie wymienia ich któryś z całych "
                                         "indeksów tabeli (mogą to być wiersze usunięte albo poprzednie wersje "
                                         "wierszy poprawionych)")},
        {Doubt::OtherKeys, QStringLiteral("plik pokazuje je, ale indeks %1 wymienia ich numery z innymi wartościami")
                               .arg(doubts.otherKeysIndex)},
        {Doubt::NotNamed, QStringLiteral("plik pokazuje je na stronach, do których nie prowadzi drzewo tabeli, ale "
                                         "nie wymienia ich z tymi wartościami któryś z całych indeksów tabeli")},
        {Doubt::LooseOverflow, QStringLiteral("plik pokazuje je na stronach, do których nie prowadzi drzewo tabeli, "
                                              "ale dalsza część ich danych leży na stronach wolnych albo należących "
                                              "do innych danych")},
        {Doubt::SameLeaf, QStringLiteral("tabele %1 i %2 pokazują tę samą stronę pliku (strona jednej z nich została "
                                         "zapisana w miejscu strony drugiej, a plik nie wskazuje, której tabeli są "
                                         "te wiersze)")
                              .arg(table, doubts.sameLeafTables.join(QStringLiteral(", ")))},
        {Doubt::Misfit, QStringLiteral("plik pokazuje je w drzewie tabeli, ale ich wartości są innego rodzaju, niż "
                                       "przyjmują kolumny tabeli")
                            + (doubts.misfitTables.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" (drzewo tabeli prowadzi zapewne do stron innej tabeli: %1, a "
                                                    "jej drzewo do stron tabeli %2)")
                                         .arg(doubts.misfitTables.join(QStringLiteral(", ")), table))},
        {Doubt::SharedKey, QStringLiteral("plik pokazuje je, ale te same wartości klucza niepowtarzalnego%1 ma w "
                                          "pliku inny wiersz, a plik nie wskazuje, który z nich jest aktualny")
                               .arg(doubts.sharedKeyIndex.isEmpty() ? QString()
                                                                    : QStringLiteral(" (indeks %1)").arg(doubts.sharedKeyIndex))},
        {Doubt::Sequence, QStringLiteral("plik pokazuje je w drzewie tabeli, ale na stronach z wierszami o numerach "
                                         "większych niż licznik AUTOINCREMENT tabeli, który każdy zapis uaktualnia (to "
                                         "zapewne strony innej tabeli)")},
        {Doubt::TreeKeys, QStringLiteral("plik pokazuje je w liściach drzewa tabeli, których wierszy nie obejmują "
                                         "klucze strony nadrzędnej (albo obok takich liści): liście są zapewne w "
                                         "starszej wersji niż strona, która do nich prowadzi")},
        {Doubt::LooseVersion, QStringLiteral("plik pokazuje je albo ich inną wersję na stronach, do których nie "
                                             "prowadzi drzewo żadnej tabeli (zapis zmiany, do której należały, "
                                             "dotarł do pliku tylko w części), a nie wskazuje, która wersja jest aktualna")},
        {Doubt::FreedOverflow, QStringLiteral("plik pokazuje je, ale dalsza część ich danych leży na stronach "
                                              "zwolnionych (na liście wolnych stron) albo nie jest ich własna (tekst "
                                              "zawiera bajty zerowe); mogą to być wiersze usunięte")},
    };
    // The reason goes in last because it already carries table and index names: a later arg call
    // would take a percent sign with a digit in such a name for a place to fill.
    for (const auto &[why, reason] : reasons)
        if (const qint64 n = doubts.count(why); n > 0)
            notes << QStringLiteral("W tabeli %1 wierszy niepewnych: %2: %3; nie przepisano ich, zawiera je kopia "
                                    "bazy sprzed naprawy.")
                         .arg(table)
                         .arg(n)
                         .arg(reason);
    return notes;
}


// Several notes quote rows.copied, so this must run when the counts are final. proveWritten may
// still delete written rows, lowering copied and adding them to the doubts; writeRepaired
// therefore calls this after it. Called earlier, the notes would promise rows the new file no
// longer has.
QStringList tableNotes(const QString &table, const TableCopy &rows)
{
    QStringList notes;
    // These rows were read, so this note and the next report no loss. They also matter further
    // down: if either count is above zero and nothing is missing, the note on a damaged tree is
    // left out.
    if (rows.putBack > 0)
        notes << QStringLiteral("Tabela %1: wierszy odczytanych ze stron pliku, do których nie prowadzi drzewo "
                                "tabeli: %2.")
                     .arg(table)
                     .arg(rows.putBack);
    if (rows.fromTreePages > 0)
        notes << QStringLiteral("Tabela %1: wierszy odczytanych z liści drzewa tabeli, do których nie prowadzi "
                                "wyszukiwanie: %2.")
                     .arg(table)
                     .arg(rows.fromTreePages);
    notes << doubtNotes(table, rows.inDoubt);
    // Rows of another table found in this one's tree. Where the copy knew only that something was
    // lost, writeRepaired has by now raised lost by the treeUnvouched rows of the owners named
    // here, which lets the loss note below give a number.
    if (rows.foreign > 0)
        notes << QStringLiteral("Tabela %1: w drzewie tabeli są strony tabeli %2 (wierszy: %3; wymienia je cały indeks "
                                "tamtej tabeli); nie przepisano ich do tabeli %1.")
                     .arg(table, rows.foreignOwners.join(QStringLiteral(", ")))
                     .arg(rows.foreign);
    // The test is for a counter being present, not for its value: a counter of 0 is still
    // reported.
    if (rows.sequence)
        notes << QStringLiteral("Tabela %1: jej drzewo pokazuje wiersze o numerach większych niż licznik AUTOINCREMENT "
                                "tabeli (%2): w miejscu jej strony jest strona innej tabeli, a tylu wierszy, ile "
                                "tabela miała na tej stronie, nie da się ustalić.")
                     .arg(table)
                     .arg(*rows.sequence);
    // A lost root gets its own wording only while no lost row has been counted. Otherwise the
    // second branch decides, and it subtracts the refused rows from lost: with 5 lost and 2
    // refused, 3 count as unread. That branch needs a damaged table and either unread rows, an
    // open-ended loss, or no rows recovered by the two ways noted above.
    if (rows.treeLost && rows.lostAtLeast && rows.lost == 0)
        notes << QStringLiteral("Tabela %1: w miejscu korzenia drzewa tabeli jest strona innych danych; przepisano "
                                "wierszy: %2; utracono co najmniej wiersze, które były na stronie korzenia (ich "
                                "liczby nie można ustalić).")
                     .arg(table)
                     .arg(rows.copied);
    else if (const qint64 unread = rows.lost - rows.refused;   // the refused are said below
             rows.damaged && (unread > 0 || rows.lostAtLeast || (rows.putBack == 0 && rows.fromTreePages == 0))) {
        // Two questions choose the sentence: whether the loss is exact, and whether unread rows
        // were counted. With 3 unread the note says 3, or "co najmniej 3" if lostAtLeast is set.
        // With none unread it says that every row was read, or, if lostAtLeast is set, that some
        // could not be, without a number. Refused rows do not spoil the first of these, since they
        // were read and failed only on writing.
        if (!rows.lostAtLeast && unread == 0)
            notes << QStringLiteral("Tabela %1: drzewo tabeli było uszkodzone, ale odczytano z niego każdy wiersz "
                                    "(przepisano wierszy: %2).")
                         .arg(table)
                         .arg(rows.copied);
        else if (!rows.lostAtLeast)
            notes << QStringLiteral("Tabela %1: przepisano wierszy: %2; nie udało się odczytać "
                                    "wierszy: %3 (uszkodzony plik).")
                         .arg(table)
                         .arg(rows.copied)
                         .arg(unread);
        else if (unread > 0)
            notes << QStringLiteral("Tabela %1: przepisano wierszy: %2; nie udało się odczytać "
                                    "wierszy: co najmniej %3 (uszkodzony plik).")
                         .arg(table)
                         .arg(rows.copied)
                         .arg(unread);
        else
            notes << QStringLiteral("Tabela %1: przepisano wierszy: %2; części wierszy nie udało "
                                    "się odczytać (uszkodzony plik).")
                         .arg(table)
                         .arg(rows.copied);
    }
    for (const QString &index : rows.damagedIndexes) {
        // With no row held back, the rows copied and the rebuilt index are the whole story. Once
        // rows are in doubt, the wording has to change so that it does not suggest the table was
        // copied in full.
        if (rows.inDoubt.total() == 0) {
            notes << QStringLiteral("Tabela %1: indeks %2 nie zgadzał się z tabelą albo był uszkodzony; "
                                    "przepisano wierszy: %3, a indeks zbudowano od nowa.")
                         .arg(table, index)
                         .arg(rows.copied);
        } else if (index == rows.inDoubt.otherKeysIndex && rows.inDoubt.count(Doubt::OtherKeys) > 0) {
            // Only the one index remembered in otherKeysIndex gets the row numbers. An index that
            // proveWritten finds contradicting written rows is taken out of damagedIndexes there,
            // so it does not come through this loop; doubtNotes speaks of its rows.
            notes << QStringLiteral("Tabela %1: indeks %2 nie zgadza się z wierszami tabeli o numerach %3: wymienia "
                                    "je z innymi wartościami, niż ma tabela. Tych wierszy nie przepisano; z "
                                    "wartościami, jakie ma tabela, zawiera je kopia bazy sprzed naprawy. Przepisano "
                                    "wierszy: %4, a indeks zbudowano od nowa.")
                         .arg(table, index, rowNumbers(rows.inDoubt, Doubt::OtherKeys))
                         .arg(rows.copied);
        } else {
            // Rows are in doubt, but not on account of this index as far as the doubts record it,
            // so the note keeps to the index and leaves those rows to the lines from doubtNotes.
            notes << QStringLiteral("Tabela %1: indeks %2 był uszkodzony; przepisano wierszy: %3, a indeks "
                                    "zbudowano od nowa.")
                         .arg(table, index)
                         .arg(rows.copied);
        }
    }
    // Kept apart from the lost rows, because an entry without its row may mean a lost row or a bad
    // index. The noun and the verb must both agree with the count, hence two plural choices from
    // the same number; the arguments are given in the order of their places, since each arg call
    // fills the lowest ones left.
    if (rows.doubted > 0)
        notes << QStringLiteral("Tabela %1: indeks %2 wymienia %3 %4 nie ma w tabeli: %5 albo uszkodzony jest sam "
                                "indeks (nie da się tego ustalić). Przepisano wierszy: %6, a indeks zbudowano od "
                                "nowa; plik w stanie sprzed naprawy zawiera kopia bazy sprzed naprawy.")
                     .arg(table, rows.doubtingIndex)
                     .arg(rows.doubted)
                     .arg(platform::polishPlural(rows.doubted, QStringLiteral("wiersz, którego"),
                                                 QStringLiteral("wiersze, których"),
                                                 QStringLiteral("wierszy, których")),
                          platform::polishPlural(rows.doubted, QStringLiteral("mógł zostać utracony"),
                                                 QStringLiteral("mogły zostać utracone"),
                                                 QStringLiteral("mogły zostać utracone")))
                     .arg(rows.copied);
    // These rows were read from the damaged file but not accepted by the new one. They were
    // subtracted from the unread rows above, so that no row is reported as lost twice.
    if (rows.refused)
        notes << QStringLiteral("Tabela %1: %2 %3 przy zapisie (niedozwolona wartość); są utracone w naprawionej "
                                "bazie, zawiera je kopia bazy sprzed naprawy.")
                     .arg(table)
                     .arg(rows.refused)
                     .arg(platform::polishPlural(rows.refused, QStringLiteral("wiersz odrzucony"),
                                                 QStringLiteral("wiersze odrzucone"),
                                                 QStringLiteral("wierszy odrzuconych")));
    return notes;
}

} // namespace platform::db::repair
