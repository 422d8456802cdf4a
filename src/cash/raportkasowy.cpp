/*
 * Saves, loads and deletes the cash reports that a user draws up over a run of documents, and
 * lists the documents such a report can take. A save has two rounds: decyduj judges the stored
 * state and the user answers its questions outside the transaction, then zapiszWTransakcji judges
 * the state again and writes only if the answers still fit. Writing frees the old report's
 * documents, recounts the run with zakres, inserts the karap row and stamps the run with przypisz,
 * in that order. Deleting likewise asks first and tests again under its transaction. Refusals
 * found inside a transaction are shown after it has ended.
 */
#include "cash/raportkasowy.h"

#include "cash/usuniecie.h"
#include "core/okres.h"
#include "core/programsettings.h"
#include "core/record.h"
#include "core/rozmowa.h"
#include "core/wersjawiersza.h"
#include "numbering/numbering.h"
#include "platform/db/database.h"
#include "platform/values/dates.h"

#include <QDateTime>

namespace cash {

using platform::Money;
using platform::db::Database;
using platform::db::DbError;
using Wynik = ZapisRaportuWynik;

QString KomunikatRaportZamkniety(const QString &numer)
{
    return QStringLiteral("Raport kasowy nr ") + numer
        + QStringLiteral(" należy do zamkniętego miesiąca. Zapis zabroniony.");
}

QString KomunikatRaportNieOstatni(const QString &numer)
{
    return QStringLiteral("Raport kasowy nr ") + numer + QStringLiteral(" nie jest ostatnim dokumentem. Zapis zabroniony.");
}

QString KomunikatRaportZakres(const QString &numer)
{
    return QStringLiteral("Raport kasowy nr ") + numer
        + QStringLiteral(" nie jest ostatnim raportem rejestru. Zakres dokumentów można zmienić tylko w ostatnim "
                         "raporcie kasowym. Zapis zabroniony.");
}

QString PytanieRaportZmieniony(const QString &numer)
{
    return QStringLiteral("Raport kasowy nr ") + numer
        + QStringLiteral(" został zmieniony. Zapisać aktualną wersję raportu?");
}

QString PytanieRaportWczesniejszaData(const QDate &ostatnia)
{
    return QStringLiteral("Błędna data dokumentu. Ostatni dokument został wystawiony z datą ")
        + ostatnia.toString(QLatin1StringView(platform::kShortDateFormat))
        + QStringLiteral(". Zapisanie dokumentu może doprowadzić do utraty spójności rejestru kasowego. Zapisać "
                         "dokument z datą wcześniejszą od daty ostatniego dokumentu?");
}

QString KomunikatRaportZmienionyWMiedzyczasie(const QString &numer)
{
    return core::KomunikatZmienionyWMiedzyczasie(QStringLiteral("Raport kasowy nr ") + numer,
                                                 QStringLiteral("raport"));
}

QString KomunikatRaportUsuniety(const QString &numer)
{
    return QStringLiteral("Raportu kasowego nr ") + numer
        + QStringLiteral(" nie ma już w rejestrze. Mógł go usunąć inny użytkownik.");
}

QString PytanieUsunRaport(const QString &numer)
{
    return QStringLiteral("Dokument: ") + numer + QStringLiteral(" zostanie usunięty. Usunąć dokument?");
}

QString TytulWydrukuRaportu(const QString &numer)
{
    return QStringLiteral("Wydruk - Raport kasowy nr ") + numer;
}

namespace {

const QString kKarap = QStringLiteral("karap");
const QString kSwrka = QStringLiteral("swrka");
const QString kDataKol = QStringLiteral("Data");

// The documents of register ?1 without a report, and (with ?2) those of
// the report ?2, as the driving table of a read (CROSS JOIN keeps it
// first): found through the index of the report numbers and then sorted,
// so a register of many reported documents is not read whole for its few
// free ones.
const QString kWolne = QStringLiteral(
    "(SELECT rowid AS r FROM kadok WHERE Indrka = ?1 AND Numrap IS NULL UNION ALL SELECT rowid FROM kadok WHERE "
    "Indrka = ?1 AND Numrap = '') AS wolne CROSS JOIN kadok ON kadok.rowid = wolne.r");
// Adds the documents already in report ?2, which a correction may keep beside the free ones. The
// three parts do not overlap as long as ?2 is not empty, so UNION ALL gives no row twice.
const QString kWolneLubRaportu = QStringLiteral(
    "(SELECT rowid AS r FROM kadok WHERE Indrka = ?1 AND Numrap IS NULL UNION ALL SELECT rowid FROM kadok WHERE "
    "Indrka = ?1 AND Numrap = '' UNION ALL SELECT rowid FROM kadok WHERE Indrka = ?1 AND Numrap = ?2) AS wolne "
    "CROSS JOIN kadok ON kadok.rowid = wolne.r");
// Sorts by the leading number before the text, so 9 comes before 10, where plain text would put 10
// first. The columns are qualified with kadok because the queries join other tables.
const QString kPorzadek = QStringLiteral("kadok.rok, kadok.miesiac, Val(kadok.Numer), kadok.Numer");
// In the document order no later than the document (?3 year, ?4 month, ?5 number).
const QString kDoDokumentu = QStringLiteral(
    "(kadok.rok < ?3 OR (kadok.rok = ?3 AND (kadok.miesiac < ?4 OR (kadok.miesiac = ?4 AND (Val(kadok.Numer) < "
    "Val(?5) OR (Val(kadok.Numer) = Val(?5) AND kadok.Numer <= ?5))))))");

// Null stays apart from zero here; callers use value_or where a Null should count as nothing. The
// stored integer counts ten-thousandths, so 1 234 500 is 123,45.
std::optional<Money> kwota(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return Money::fromRaw(v.toLongLong());
}

// Writes a zero sum as Null, the same way as the rebuild of the daily report does.
QVariant kwotaLubNull(const Money &m)
{
    return m.isZero() ? QVariant() : QVariant::fromValue(m);
}

QVariant tekstLubNull(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QVariant dataLubNull(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// The register's last report by the report order (year, month, leading
// number), whatever its numbering period.
QString ostatniRaport(Database &db, qint32 indrka, QDate &data)
{
    const platform::db::RecordSet rs = db.snapshot(
        QStringLiteral("SELECT Numer, Data FROM karap WHERE Indrka = ? ORDER BY ")
            + QLatin1StringView(registers::kDocumentOrderDesc) + QStringLiteral(" LIMIT 1"),
        {indrka});
    // A register without reports gives an empty number and a substitute date, and a last report
    // with a Null date gives that same date. Callers have to test the number before they rely on
    // the date.
    if (rs.isEmpty()) {
        data = registers::emptyRegisterDate();
        return {};
    }
    data = rs.isNull(QStringLiteral("Data")) ? registers::emptyRegisterDate()
                                            : platform::fromIsoDate(rs.text(QStringLiteral("Data")));
    return rs.text(QStringLiteral("Numer"));
}

// The part of a stored report on which a save or a deletion is decided.
struct Zapisany {
    QString numer;
    QString numerdo;
    bool zamkniety = false;
    // Stays empty when the column is Null, so the save can tell that there is no opening balance
    // to carry over.
    std::optional<Money> saldoPocz;
};

std::optional<Zapisany> odczytajZapisany(Database &db, qint32 indrka, const QString &numer)
{
    const platform::db::RecordSet rs =
        db.snapshot(QStringLiteral("SELECT Numer, Numerdo, wskzam, SaldoPocz FROM karap WHERE Indrka = ? AND Numer = ?"),
                    {indrka, numer});
    if (rs.isEmpty())
        return std::nullopt;
    Zapisany z;
    z.numer = rs.text(QStringLiteral("Numer"));
    z.numerdo = rs.text(QStringLiteral("Numerdo"));
    z.zamkniety = rs.integer(QStringLiteral("wskzam")) != 0;
    z.saldoPocz = kwota(rs.value(QStringLiteral("SaldoPocz")));
    return z;
}

// The number box shows the register's own proposal, which the user cannot
// change: a number taken meanwhile is drawn again.
bool numerAutomatyczny(const RejestrKasy &rejestr, const RaportKasowy &r)
{
    // All three must hold: where the user could have typed the number, a clash has to be refused
    // instead of being settled by another number.
    return rejestr.numAuto && !rejestr.numEdycja && r.numerTylkoDoOdczytu;
}

// What the report's documents give, read inside the save's transaction.
struct Zakres {
    bool jest = false;               // the last document is among the documents without a report
    QString numerOd;
    Money saldoPoczPierwszego;
    int liczba = 0;
    Money sumaMa;
    Money sumaWn;
};

// Finds the run of free documents that ends at numerDo: from the earliest free one up to it in the
// document order, passing over those that belong to other reports. With 3, 5 and 6 free and
// numerDo 5, the run is 3 and 5 and liczba is 2. The documents of a report being corrected must be
// freed beforehand, or numerDo is not found among the free ones and jest stays false.
Zakres zakres(Database &db, qint32 indrka, const QString &numerDo)
{
    Zakres z;
    const platform::db::RecordSet ost = db.snapshot(
        QStringLiteral("SELECT rok, miesiac, Numer FROM kadok WHERE Indrka = ? AND Numer = ? AND (Numrap IS NULL OR "
                       "Numrap = '')"),
        {indrka, numerDo});
    // Compared again as exact text, in case the database treats differently written numbers as
    // equal.
    if (ost.isEmpty() || ost.text(QStringLiteral("Numer")) != numerDo)
        return z;
    // kWolne does not use ?2, but kDoDokumentu counts from ?3, so a Null fills the place between.
    const platform::db::Params p{indrka, QVariant(), ost.value(QStringLiteral("rok")),
                                 ost.value(QStringLiteral("miesiac")), numerDo};
    const QString gdzie = QStringLiteral(" FROM ") + kWolne + QStringLiteral(" WHERE ") + kDoDokumentu;
    const platform::db::RecordSet pierwszy =
        db.snapshot(QStringLiteral("SELECT kadok.Numer, kadok.SaldoPocz") + gdzie + QStringLiteral(" ORDER BY ")
                        + kPorzadek + QStringLiteral(" LIMIT 1"),
                    p);
    if (pierwszy.isEmpty())
        return z;
    // Uses the same condition as the read above, so the count and the sums cover the very run
    // whose first document was found. A sum is Null when no document of the run has an amount in
    // that column.
    const platform::db::RecordSet sumy =
        db.snapshot(QStringLiteral("SELECT count(*), sum(kadok.Ma), sum(kadok.Wn)") + gdzie, p);
    z.jest = true;
    z.numerOd = pierwszy.text(QStringLiteral("Numer"));
    z.saldoPoczPierwszego = kwota(pierwszy.value(1)).value_or(Money());
    z.liczba = int(sumy.value(0).toLongLong());
    z.sumaMa = kwota(sumy.value(1)).value_or(Money());
    z.sumaWn = kwota(sumy.value(2)).value_or(Money());
    return z;
}

// Stamps the report number on the run that zakres counted, through the same condition. It relies
// on zakres having found numerDo in the same transaction: the year and month are read here without
// a test for an empty result, and the documents must still be free.
void przypisz(Database &db, qint32 indrka, const QString &numerDo, const QString &numer)
{
    const platform::db::RecordSet ost = db.snapshot(
        QStringLiteral("SELECT rok, miesiac FROM kadok WHERE Indrka = ? AND Numer = ?"), {indrka, numerDo});
    db.execute(QStringLiteral("UPDATE kadok SET Numrap = ?2 WHERE rowid IN (SELECT kadok.rowid FROM ") + kWolne
                   + QStringLiteral(" WHERE ") + kDoDokumentu + QLatin1Char(')'),
               {indrka, numer, ost.value(QStringLiteral("rok")), ost.value(QStringLiteral("miesiac")), numerDo});
}

// Whether the stored figures lie within what a cash register carries.
bool pozaZakresem(const Money &m)
{
    // The limits themselves are allowed: 99 999 999 999,99 passes and 0,01 more does not.
    return m > kKwotaMaks || m < -kKwotaMaks;
}

// The decisions the save takes on the stored state; the same before the
// questions and inside the transaction.
struct Decyzja {
    // When this is set the save stops, and of the other fields only fokus is still used.
    std::optional<Odmowa> odmowa;
    Wynik::Pole fokus = Wynik::BrakPola;
    std::optional<Zapisany> zapisany;    // the row replaced (a correction still stored)
    bool pytanieZmiany = false;          // "został zmieniony" is asked
    bool pytanieDaty = false;            // the earlier-date question is asked
    QDate ostatniaData;
    QString ostatni;
};

// Takes one of three ways: a new report whose number is taken, a correction whose row is still
// stored, and the rest, which is a free number or a correction whose row is gone. The date
// question is reached by the third way and by a taken number that the register draws itself.
Decyzja decyduj(Database &db, const RaportKasowy &r, const RejestrKasy &rejestr)
{
    Decyzja d;
    // A correction is looked up by the number it was loaded under, since the number in the draft
    // may have been changed.
    const QString klucz = r.nowy() ? r.numer : r.dokNumer;
    d.ostatni = ostatniRaport(db, rejestr.id, d.ostatniaData);
    const std::optional<Zapisany> zapisany = odczytajZapisany(db, rejestr.id, klucz);
    if (zapisany && r.nowy()) {
        // A new report never replaces a stored one.
        if (!numerAutomatyczny(rejestr, r)) {
            // A taken number of the register's own proposal is not refused here, because the
            // transaction draws another.
            d.odmowa = Odmowa{core::MessageBox::Information, kWprowadzNumerRaportu};
            d.fokus = Wynik::PoleNumer;
            return d;
        }
    } else if (zapisany) {
        // Giving a correction the number of another stored report would leave two rows under one
        // number.
        if (r.numer != klucz && odczytajZapisany(db, rejestr.id, r.numer)) {
            d.odmowa = Odmowa{core::MessageBox::Information, kWprowadzNumerRaportu};
            d.fokus = Wynik::PoleNumer;
            return d;
        }
        if (zapisany->zamkniety) {
            d.odmowa = Odmowa{core::MessageBox::Warning, KomunikatRaportZamkniety(klucz)};
            return d;
        }
        // With blokPopraw set the whole report is frozen once it is not the last one, even its
        // date and remarks.
        if (rejestr.blokPopraw && klucz != d.ostatni) {
            d.odmowa = Odmowa{core::MessageBox::Warning, KomunikatRaportNieOstatni(klucz)};
            return d;
        }
        // Documents move between reports only at the register's end.
        if (klucz != d.ostatni && r.numerDo != zapisany->numerdo) {
            d.odmowa = Odmowa{core::MessageBox::Warning, KomunikatRaportZakres(klucz)};
            return d;
        }
        // Leaves before the date test, so a correction is asked a single question.
        d.zapisany = zapisany;
        d.pytanieZmiany = true;
        return d;
    }
    // Strictly earlier: a report dated on the same day as the last one raises no question.
    if (!d.ostatni.isEmpty() && r.data < d.ostatniaData)
        d.pytanieDaty = true;
    return d;
}

// The part of the save inside its transaction. A refusal is returned (the
// transaction then rolls back); a failure is thrown.
struct Przebieg {
    std::optional<Odmowa> odmowa;
    Wynik::Pole fokus = Wynik::BrakPola;
    bool odswiez = false;
};

// A return before the commit leaves tx to roll back, so a refusal keeps none of the deletions and
// updates made up to then. wynik.tryb is set on the way, before success is certain, and the caller
// clears it when the save does not go through.
Przebieg zapiszWTransakcji(Database &db, const RaportKasowy &r, const RejestrKasy &rejestr, const QString &uzytkownik,
                           const Decyzja &zapytane, bool wczesniejsza, Wynik &wynik)
{
    platform::db::Transaction tx(db);
    // Judged again, because another user may have saved or deleted reports while the questions
    // were open.
    const Decyzja d = decyduj(db, r, rejestr);
    if (d.odmowa)
        return {d.odmowa, d.fokus};
    // What the questions were asked on must still hold.
    if (d.pytanieZmiany != zapytane.pytanieZmiany || (d.pytanieDaty && !wczesniejsza))
        return {Odmowa{core::MessageBox::Warning, KomunikatRaportZmienionyWMiedzyczasie(r.nowy() ? r.numer : r.dokNumer)}};

    QString numer = r.numer;
    // The proposed number may have been taken since it was shown. If the numbering gives none now,
    // the shown number is kept, and whichever is used must then prove to be free.
    if (!d.zapisany && numerAutomatyczny(rejestr, r)) {
        // The next free number at the moment of saving.
        const QString nastepny = registers::NumerNastepny(db, kKarap, kSwrka, kDataKol, rejestr.id, r.data);
        if (!nastepny.isEmpty() && nastepny != QLatin1String("?"))
            numer = nastepny;
        if (odczytajZapisany(db, rejestr.id, numer))
            return {Odmowa{core::MessageBox::Information, kWprowadzNumerRaportu}, Wynik::PoleNumer};
    }

    if (d.zapisany) {
        // The row is replaced, not updated. Removing it first lets the same number be inserted
        // again and keeps the report from being found as its own predecessor in the balance lookup
        // below.
        db.execute(QStringLiteral("DELETE FROM karap WHERE Indrka = ? AND Numer = ?"), {rejestr.id, r.dokNumer});
        wynik.tryb = QStringLiteral("Popraw");
    } else {
        wynik.tryb = QStringLiteral("Nowy");
    }

    // The documents of the replaced report and of the number become free.
    db.execute(QStringLiteral("UPDATE kadok SET Numrap = NULL WHERE Indrka = ? AND (Numrap = ? OR Numrap = ?)"),
               {rejestr.id, numer, r.dokNumer.isEmpty() ? numer : r.dokNumer});

    // Counted only now that the old documents are free. The first number, the count and both sums
    // must equal those of the draft: if it was made with 3 documents and a fourth free one has
    // since appeared within the run, the save is refused and odswiez is set.
    const Zakres z = zakres(db, rejestr.id, r.numerDo);
    if (!z.jest || z.numerOd != r.numerOd || z.liczba != r.liczba || z.sumaMa != r.sumaMa || z.sumaWn != r.sumaWn)
        return {Odmowa{core::MessageBox::Warning, kRaportDokumentyZmienione}, Wynik::BrakPola, true};

    // The opening balance comes from the first source that applies: the replaced report's own, the
    // closing balance of the last stored report, or the opening balance of the run's first
    // document when the register has no report.
    Money saldoPocz;
    if (d.zapisany && d.zapisany->saldoPocz) {
        saldoPocz = *d.zapisany->saldoPocz;
    } else {
        const platform::db::RecordSet ost = db.snapshot(
            QStringLiteral("SELECT SaldoKonc FROM karap WHERE Indrka = ? ORDER BY ")
                + QLatin1StringView(registers::kDocumentOrderDesc) + QStringLiteral(" LIMIT 1"),
            {rejestr.id});
        // A last report with a Null closing balance counts as zero and does not lead on to the
        // document's balance.
        saldoPocz = ost.isEmpty() ? z.saldoPoczPierwszego : kwota(ost.value(0)).value_or(Money());
    }
    // An opening balance of 500,00 with receipts of 200,00 and payouts of 50,00 closes at 650,00.
    const Money saldoKonc = saldoPocz + z.sumaMa - z.sumaWn;
    if (pozaZakresem(saldoKonc))
        return {Odmowa{core::MessageBox::Information, KomunikatSaldoKasyZaDuze()}};

    // The first number and the sums come from the count just made; the last number, the dates and
    // the remarks come from the draft.
    const core::Record wiersz{
        {QStringLiteral("Indrka"), rejestr.id},
        {QStringLiteral("Numer"), tekstLubNull(numer)},
        {QStringLiteral("Data"), r.data},
        {QStringLiteral("Numerod"), z.numerOd},
        {QStringLiteral("Numerdo"), r.numerDo},
        {QStringLiteral("Dataod"), dataLubNull(r.dataOd)},
        {QStringLiteral("Datado"), dataLubNull(r.dataDo)},
        {QStringLiteral("SaldoPocz"), QVariant::fromValue(saldoPocz)},
        {QStringLiteral("SaldoKonc"), QVariant::fromValue(saldoKonc)},
        {QStringLiteral("SumaWn"), kwotaLubNull(z.sumaWn)},
        {QStringLiteral("SumaMa"), kwotaLubNull(z.sumaMa)},
        {QStringLiteral("Uwagi"), tekstLubNull(r.uwagi)},
        {QStringLiteral("miesiac"), r.data.month()},
        {QStringLiteral("rok"), r.data.year()},
        {QStringLiteral("Indoso"), core::TextToRst(uzytkownik)},
        {QStringLiteral("Datazap"), QDateTime::currentDateTime()},
        {QStringLiteral("wskzam"), 0},
    };
    // A refusal at this point also undoes the deletion of the old row and the freeing of its
    // documents.
    const QString brak = core::RstCheckOpis(db, wiersz, kKarap);
    if (!brak.isEmpty())
        return {Odmowa{core::MessageBox::Information, brak}};
    core::RecordInsert(db, kKarap, wiersz);
    // Takes numer, not r.numer, because a freshly drawn number may differ from the one in the
    // draft.
    przypisz(db, rejestr.id, r.numerDo, numer);
    // A report placed before the last one: the reports' balances follow
    // their documents again.
    if (d.pytanieDaty)
        RaportySaldaPrzelicz(db, rejestr.id, 0, 0);
    tx.commit();
    // Handed out only after the commit, so the caller does not get a number that was rolled back.
    wynik.numer = numer;
    return {};
}

} // namespace

// Prepares a new report: the documents it may take and the balance it opens at. The balance is the
// last report's closing one or, in a register without reports, the opening one of the first free
// document; with neither, it is not set here.
StartRaportu RaportStart(Database &db, qint32 indrka)
{
    StartRaportu s;
    QDate data;
    s.ostatni = ostatniRaport(db, indrka, data);
    if (!s.ostatni.isEmpty()) {
        const platform::db::RecordSet rs = db.snapshot(
            QStringLiteral("SELECT SaldoKonc FROM karap WHERE Indrka = ? AND Numer = ?"), {indrka, s.ostatni});
        // Assigned even when the figure is Null or zero, so the fallback to a document's balance
        // below is left to registers without reports.
        s.saldoPocz = rs.isEmpty() ? Money() : kwota(rs.value(0)).value_or(Money());
    }
    s.dokumenty = RaportNumeryDokumentow(db, indrka, QString());
    if (!s.saldoPocz && !s.dokumenty.isEmpty()) {
        s.saldoPocz = kwota(db.scalar(QStringLiteral("SELECT SaldoPocz FROM kadok WHERE Indrka = ? AND Numer = ?"),
                                      {indrka, s.dokumenty.front()}))
                          .value_or(Money());
    }
    return s;
}

// An empty dokNumer lists the free documents for a new report; otherwise the documents of that
// report are merged with them in one common order.
QStringList RaportNumeryDokumentow(Database &db, qint32 indrka, const QString &dokNumer)
{
    QStringList out;
    // The query text and the parameters must be chosen by the same test, since only the second
    // text has a place for ?2.
    platform::db::Cursor c = db.cursor(QStringLiteral("SELECT kadok.Numer FROM ")
                                           + (dokNumer.isEmpty() ? kWolne : kWolneLubRaportu)
                                           + QStringLiteral(" ORDER BY ") + kPorzadek,
                                       dokNumer.isEmpty() ? platform::db::Params{indrka}
                                                          : platform::db::Params{indrka, dokNumer});
    while (c.next())
        out << c.value(0).toString();
    return out;
}

// Reads from the same source and in the same order as RaportNumeryDokumentow, so both agree on
// what comes up to doNumeru. An empty doNumeru, or one that does not occur, gives the whole list.
std::vector<DokumentRaportu> RaportDokumenty(Database &db, qint32 indrka, const QString &dokNumer,
                                             const QString &doNumeru)
{
    std::vector<DokumentRaportu> out;
    // The left join keeps documents whose operation is Null or not in swopk; their operacja is
    // then an empty text.
    platform::db::Cursor c = db.cursor(
        QStringLiteral("SELECT kadok.Inddok, kadok.Numer, kadok.Data, swopk.nazwa, kadok.Ma, kadok.Wn, kadok.Dotyczy, "
                       "kadok.Indkon, kadok.Nazkon, kadok.Uwagi, kadok.Indwks FROM ")
            + (dokNumer.isEmpty() ? kWolne : kWolneLubRaportu)
            + QStringLiteral(" LEFT JOIN swopk ON kadok.Indopk = swopk.Indopk ORDER BY ") + kPorzadek,
        dokNumer.isEmpty() ? platform::db::Params{indrka} : platform::db::Params{indrka, dokNumer});
    while (c.next()) {
        DokumentRaportu d;
        d.inddok = c.value(0).toString();
        d.numer = c.value(1).toString();
        d.data = c.value(2).isNull() ? QDate() : platform::fromIsoDate(c.value(2).toString());
        d.operacja = c.value(3).toString();
        d.ma = kwota(c.value(4));
        d.wn = kwota(c.value(5));
        d.dotyczy = c.value(6).toString();
        d.indkon = c.value(7);
        d.nazkon = c.value(8).toString();
        d.uwagi = c.value(9).toString();
        d.indwks = c.value(10).toString();
        out.push_back(std::move(d));
        // Tested after the row was added, so the document doNumeru itself is included.
        if (!doNumeru.isEmpty() && out.back().numer == doNumeru)
            break;
    }
    return out;
}

// Fills both the loaded state (dokNumer, dokNumerdo) and the editable fields from one row. The
// count and sums of the documents are not read here although RaportKasowyZapisz compares them, so
// they have to be filled in before a save.
std::optional<RaportKasowy> RaportKasowyOdczyt(Database &db, qint32 indrka, const QString &numer)
{
    const platform::db::RecordSet rs = db.snapshot(
        QStringLiteral("SELECT Numer, Data, Numerod, Numerdo, Dataod, Datado, SaldoPocz, Uwagi FROM karap "
                       "WHERE Indrka = ? AND Numer = ?"),
        {indrka, numer});
    if (rs.isEmpty() || rs.text(QStringLiteral("Numer")) != numer)
        return std::nullopt;
    // Null becomes an invalid QDate, which dataLubNull turns back into Null on a save.
    const auto data = [&rs](const char *kol) {
        const QString n = QString::fromLatin1(kol);
        return rs.isNull(n) ? QDate() : platform::fromIsoDate(rs.text(n));
    };
    RaportKasowy r;
    r.dokNumer = numer;
    r.numer = numer;
    r.data = data("Data");
    r.numerOd = rs.text(QStringLiteral("Numerod"));
    r.numerDo = rs.text(QStringLiteral("Numerdo"));
    r.dokNumerdo = r.numerDo;
    r.dataOd = data("Dataod");
    r.dataDo = data("Datado");
    r.saldoPocz = kwota(rs.value(QStringLiteral("SaldoPocz")));
    r.uwagi = rs.text(QStringLiteral("Uwagi"));
    return r;
}

// Goes from the checks of the draft through the questions to the transaction, and leaves the
// outcome in wynik.stan: Odrzucony after a refusal, Rezygnacja when the user says no, Blad after a
// failure and Zapisany only at the very end.
void RaportKasowyZapisz(Database &db, const RaportKasowy &r, const RejestrKasy &rejestr, const QString &uzytkownik,
                        core::Rozmowa &rozmowa, Wynik &wynik, const QString &tytulOkna)
{
    // Cleared first, so nothing from an earlier attempt survives when the same wynik is passed
    // again.
    wynik = Wynik{};
    const QString tytul = core::ProgramTytul();
    auto odmow = [&](core::MessageBox::Icon ikona, const QString &tekst, Wynik::Pole fokus = Wynik::BrakPola) {
        rozmowa.komunikat(ikona, tytul, tekst);
        wynik.stan = Wynik::Odrzucony;
        wynik.fokus = fokus;
    };
    // Called only from catch blocks, where there is a current exception for core::ErrorCurrent to
    // describe.
    auto blad = [&] {
        core::ErrorReport(core::ErrorCurrent(), tytulOkna + QStringLiteral(":ZapiszDokument"));
        wynik.stan = Wynik::Blad;
    };

    if (r.numer.trimmed().isEmpty())
        return odmow(core::MessageBox::Information, kWprowadzNumerRaportu, Wynik::PoleNumer);
    if (!r.data.isValid())
        return odmow(core::MessageBox::Information, kWprowadzDateRaportu, Wynik::PoleData);
    int rok = 0;
    int miesiac = 0;
    // The check is given rozmowa to talk to the user, so this branch adds no message of its own.
    if (!core::OkresSprawdz(db, r.data, rok, miesiac, rozmowa)) {
        wynik.stan = Wynik::Odrzucony;
        wynik.fokus = Wynik::PoleData;
        return;
    }
    if (r.numerDo.isEmpty() || r.liczba <= 0)
        return odmow(core::MessageBox::Information, kRaportBezDokumentow);

    // The questions, asked before any lock is taken.
    Decyzja zapytane;
    // Remembers that the user agreed to an earlier date. If the date question first arises inside
    // the transaction, because a later-dated report was saved meanwhile, the save is refused
    // instead of going ahead unasked.
    bool wczesniejsza = false;
    try {
        zapytane = decyduj(db, r, rejestr);
        if (zapytane.odmowa)
            return odmow(zapytane.odmowa->ikona, zapytane.odmowa->tekst, zapytane.fokus);
        if (zapytane.pytanieZmiany
            && !rozmowa.pytanie(core::MessageBox::Question, tytul, PytanieRaportZmieniony(r.dokNumer), true)) {
            wynik.stan = Wynik::Rezygnacja;
            return;
        }
        if (zapytane.pytanieDaty) {
            if (!rozmowa.pytanie(core::MessageBox::Question, tytul, PytanieRaportWczesniejszaData(zapytane.ostatniaData),
                                 false)) {
                wynik.stan = Wynik::Rezygnacja;
                wynik.fokus = Wynik::PoleData;
                return;
            }
            wczesniejsza = true;
        }
    } catch (...) {
        return blad();
    }

    // Released before each message or error report that follows.
    core::Klepsydra klepsydra;
    Przebieg p;
    try {
        p = zapiszWTransakcji(db, r, rejestr, uzytkownik, zapytane, wczesniejsza, wynik);
    } catch (const BladProcedury &e) {
        // This handler stands first because a BladProcedury carries the name of the routine that
        // failed; the general one reports under the window's title.
        klepsydra.zwolnij();
        wynik.tryb.clear();
        wynik.stan = Wynik::Blad;
        core::ErrorReport(e.blad(), e.procedura());
        return;
    } catch (...) {
        klepsydra.zwolnij();
        wynik.tryb.clear();
        return blad();
    }
    klepsydra.zwolnij();
    // The transaction ended when zapiszWTransakcji returned, so the message can stay open without
    // holding its locks.
    if (p.odmowa) {
        wynik.tryb.clear();
        wynik.odswiez = p.odswiez;
        return odmow(p.odmowa->ikona, p.odmowa->tekst, p.fokus);
    }
    wynik.stan = Wynik::Zapisany;
}

// Deletes the report and frees its documents, which stay in the register. The stored state is
// tested before the question and again inside the transaction. The result is Brak when the report
// is already gone, and Popraw when it is not the last one and the user agreed to
// PytanieTylkoOstatni.
UsuniecieRaportu RaportKasowyUsun(Database &db, const RejestrKasy &rejestr, const QString &numer, bool tylkoOdczyt,
                                  core::Rozmowa &rozmowa, const QString &tytulOkna)
{
    UsuniecieRaportu wynik;
    const QString tytul = kTytulKomunikatu;
    auto stop = [&](UsuniecieRaportu::Stan stan, core::MessageBox::Icon ikona, const QString &tekst) {
        rozmowa.komunikat(ikona, tytul, tekst);
        wynik.stan = stan;
        return wynik;
    };
    auto blad = [&] {
        core::ErrorReport(core::ErrorCurrent(), tytulOkna + QStringLiteral(":UsunClick"));
        wynik.stan = UsuniecieRaportu::Blad;
        return wynik;
    };
    if (tylkoOdczyt || rejestr.id <= 0)
        return stop(UsuniecieRaportu::Odrzucony, core::MessageBox::Warning, kBrakPrawaKasa);

    // Only the register's last report may go: an earlier one would leave a
    // gap in the reports' running balance.
    auto sprawdz = [&](bool pytaj) -> std::optional<UsuniecieRaportu::Stan> {
        // Shows its message itself and returns how the deletion ends, or nothing when the report
        // may go. With pytaj true, before the transaction, a report that is not the last one leads
        // to a question; after a roll-back the same finding gives only a message.
        const std::optional<Zapisany> z = odczytajZapisany(db, rejestr.id, numer);
        if (!z) {
            rozmowa.komunikat(core::MessageBox::Information, tytul, KomunikatRaportUsuniety(numer));
            return UsuniecieRaportu::Brak;
        }
        if (z->zamkniety) {
            rozmowa.komunikat(core::MessageBox::Warning, tytul, kUsunZamkniety);
            return UsuniecieRaportu::Odrzucony;
        }
        QDate data;
        const QString ostatni = ostatniRaport(db, rejestr.id, data);
        if (ostatni != numer) {
            if (!pytaj) {
                rozmowa.komunikat(core::MessageBox::Warning, tytul, KomunikatRaportZmienionyWMiedzyczasie(numer));
                return UsuniecieRaportu::Odrzucony;
            }
            // Neither answer deletes anything; a yes hands Popraw to the caller to act on.
            return rozmowa.pytanie(core::MessageBox::Question, tytul, PytanieTylkoOstatni(ostatni), false)
                ? UsuniecieRaportu::Popraw
                : UsuniecieRaportu::Rezygnacja;
        }
        return std::nullopt;
    };

    try {
        if (const auto s = sprawdz(true)) {
            wynik.stan = *s;
            return wynik;
        }
        if (!rozmowa.pytanie(core::MessageBox::Question, tytul, PytanieUsunRaport(numer), true)) {
            wynik.stan = UsuniecieRaportu::Rezygnacja;
            return wynik;
        }
    } catch (...) {
        return blad();
    }

    try {
        // Declared inside the try together with tx, so both are gone before the handler reports a
        // failure.
        core::Klepsydra klepsydra;
        platform::db::Transaction tx(db);
        const std::optional<Zapisany> z = odczytajZapisany(db, rejestr.id, numer);
        QDate data;
        if (!z || z->zamkniety || ostatniRaport(db, rejestr.id, data) != numer) {
            // Messages are shown only after the roll-back.
            tx.rollback();
            klepsydra.zwolnij();
            // Reads the state afresh after the roll-back to choose the fitting message. The
            // obstacle may have vanished again by then, so a general message follows when nothing
            // is found.
            if (const auto s = sprawdz(false)) {
                wynik.stan = *s;
                return wynik;
            }
            return stop(UsuniecieRaportu::Odrzucony, core::MessageBox::Warning, KomunikatRaportZmienionyWMiedzyczasie(numer));
        }
        // Both statements share the transaction, so no document is left holding the number of a
        // deleted report.
        db.execute(QStringLiteral("UPDATE kadok SET Numrap = NULL WHERE Indrka = ? AND Numrap = ?"), {rejestr.id, numer});
        db.execute(QStringLiteral("DELETE FROM karap WHERE Indrka = ? AND Numer = ?"), {rejestr.id, numer});
        tx.commit();
    } catch (...) {
        return blad();
    }
    wynik.stan = UsuniecieRaportu::Usuniety;
    return wynik;
}

} // namespace cash
