// Soak runs of the cash desk's writes, outside the test suite.
//
//   soak_kasa zabij [liczba zabić, domyślnie 1000]
//       A child process saves new cash documents, corrects and deletes
//       random ones in an encrypted register with automatic daily reports
//       and number editing, some settling sales documents; it is killed
//       with SIGKILL after a random 20–300 ms, again and again. After each
//       kill: PRAGMA integrity_check is "ok", every document's balances
//       follow the one before it, every cash report equals its documents,
//       every paid amount equals the receipts that settle it, and the
//       register holds exactly the documents its journal of committed
//       writes says (the write in flight counted either way; a correction
//       in flight never leaves its document missing).
//
//   soak_kasa dwa [sekundy, domyślnie 60]
//       Two child processes save new documents into one register at the
//       same time. Afterwards: the numbers are 1..N without a gap or a
//       double, each one saved by exactly one process, the chain and the
//       paid amounts agree, and every save that had to wait too long or was
//       refused said so in Polish (the messages are printed).
//
// Both print their figures and end with status 0 when every check passed.

#include "bazomir/wizard.h"
#include "cash/kasa.h"
#include "cash/usuniecie.h"
#include "cash/zapisdokumentu.h"
#include "core/forms/dlgError.h"
#include "core/errorreport.h"
#include "core/rozmowa.h"
#include "platform/db/database.h"
#include "numbering/numbering.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using platform::Money;

namespace {

// Parent and children are the same program and share this password: utworz creates the database
// with it and otworz opens it in each process, so it never has to be passed as an argument.
const QString kHaslo = QStringLiteral("soak-tajne");
constexpr qint32 kRejestr = 1;
// utworz seeds the sales documents F1 to F20 from this count and nowy draws from the same range,
// so a receipt always names a document that exists.
constexpr int kFaktur = 20;

// Answers every question with Yes and prints every message.
class Tak : public core::Rozmowa {
public:
    // Messages are only gathered here. dzieckoPisz prints them as "K" lines once its loop has
    // ended; dzieckoZabij does not read them.
    QStringList komunikaty;
    void komunikat(core::MessageBox::Icon, const QString &, const QString &text) override { komunikaty << text; }
    bool pytanie(core::MessageBox::Icon, const QString &, const QString &, bool) override { return true; }
    core::MessageBox::StandardButton pytanieTakNieAnuluj(core::MessageBox::Icon, const QString &, const QString &,
                                                    core::MessageBox::StandardButton) override
    {
        return core::MessageBox::Yes;
    }
    bool pytanieTakAnuluj(core::MessageBox::Icon, const QString &, const QString &) override { return true; }
};

// One line of the journal, written with one write() so a kill never leaves
// half of it.
void zapiszLinie(int fd, const QString &linia)
{
    const QByteArray b = (linia + QLatin1Char('\n')).toUtf8();
    // Bytes handed over by write() belong to the kernel and survive the SIGKILL of this process
    // without an fsync. A buffered stream would lose its unflushed lines together with the
    // process, and the parent would then miss committed writes.
    if (::write(fd, b.constData(), size_t(b.size())) != b.size())
        std::perror("journal");
}

// The children's environment: offscreen, with a runtime folder of their own.
QProcessEnvironment srodowisko(const QString &folder)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    return e;
}

// Creates register 1 with what the documents of nowy refer to: months, operation types and sales
// documents. zabij turns both switches on; dwa turns both off, so that its two writers get their
// numbers inside the save's transaction.
void utworz(const QString &sciezka, bool autoRaport, bool numEdycja)
{
    bazomir::CreateOptions o;
    o.password = kHaslo;
    o.siblings = {QStringLiteral("WJ")};
    bazomir::createDatabase(sciezka, o, [&](platform::db::Database &db) {
        for (int r = 2024; r <= 2030; ++r)
            for (int m = 1; m <= 12; ++m)
                db.execute(QStringLiteral("INSERT INTO dboko (miesiac, rok) VALUES (?, ?)"), {m, r});
        db.execute(QStringLiteral("INSERT INTO swopk (Indopk, nazwa, rodzaj) VALUES (1, 'Wpłata', 'KP'), "
                                  "(2, 'Wypłata', 'KW')"));
        // The bound values follow the column order, NumEdycja before AutoRaport, which is the
        // reverse of this function's parameters.
        db.execute(QStringLiteral("INSERT INTO swrka (Indrka, nazwa, NumAuto, NumEdycja, AutoRaport, NumSzablon) "
                                  "VALUES (1, 'Kasa', 1, ?, ?, 'Numer')"),
                   {numEdycja, autoRaport});
        db.execute(QStringLiteral("INSERT INTO swrsp (Indrsp, Nazwa) VALUES (1, 'Sprzedaż')"));
        for (int i = 1; i <= kFaktur; ++i)
            db.execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, WartBrutto, rok, miesiac) "
                                      "VALUES (1, ?, 100000000, 2024, 1)"),
                       {QStringLiteral("F%1").arg(i)});
    });
}

void otworz(platform::db::Database &db, const QString &sciezka)
{
    platform::db::OpenOptions o;
    o.password = kHaslo;
    db.open(sciezka, o);
}

// Reads the switches back from the database, so a child works with what utworz stored and needs no
// further arguments. The children call it once before their loop, so a later change of swrka would
// go unnoticed.
cash::RejestrKasy rejestr(platform::db::Database &db)
{
    const platform::db::RecordSet rs =
        db.snapshot(QStringLiteral("SELECT NumAuto, NumEdycja, AutoRaport FROM swrka WHERE Indrka = 1"));
    cash::RejestrKasy r;
    r.id = kRejestr;
    r.numAuto = rs.integer(QStringLiteral("NumAuto")) != 0;
    r.numEdycja = rs.integer(QStringLiteral("NumEdycja")) != 0;
    r.autoRaport = rs.integer(QStringLiteral("AutoRaport")) != 0;
    return r;
}

// A new document after the register's last, dated on its day or the next.
cash::DokumentKasowy nowy(platform::db::Database &db, QRandomGenerator &los)
{
    cash::DokumentKasowy d;
    // The last document in the register's order. Val(Numer) compares numbers as numbers, so 10
    // comes after 9, and the text only breaks ties. sprawdz walks the same order ascending; the
    // two must stay in step, or the opening balance taken here would not fit the chain checked
    // there.
    const platform::db::RecordSet ost = db.snapshot(
        QStringLiteral("SELECT Data, SaldoKonc FROM kadok WHERE Indrka = 1 ORDER BY rok DESC, miesiac DESC, "
                       "Val(Numer) DESC, Numer DESC LIMIT 1"));
    QDate dzien(2024, 1, 2);
    if (!ost.isEmpty()) {
        dzien = QDate::fromString(ost.text(QStringLiteral("Data")), Qt::ISODate);
        if (los.bounded(4) == 0)
            dzien = dzien.addDays(1);
        d.saldoPocz = Money::fromRaw(ost.integer(QStringLiteral("SaldoKonc")));
    } else {
        // An empty register, at the start or after every document was deleted, begins again with
        // an opening balance of 1000.
        d.saldoPocz = Money::fromUnits(1000);
    }
    d.data = dzien;
    d.rodzaj = los.bounded(3) == 0 ? cash::kKW : cash::kKP;
    d.indopk = d.rodzaj == cash::kKP ? 1 : 2;
    // bounded(50000) gives 0 to 49999, so the amount runs from 1 to 50000 grosze (0.01 to 500.00)
    // and is never zero.
    d.kwota = Money::fromGrosze(1 + los.bounded(50000));
    // The number the editor proposes; a register without number editing
    // takes it again inside the save's transaction.
    d.numerTylkoDoOdczytu = true;
    // This is read before the save's transaction, so the two writers of dwa can be proposed the
    // same number.
    d.numer = registers::NumerNastepny(db, QStringLiteral("kadok"), QStringLiteral("swrka"), QStringLiteral("data"),
                                       kRejestr, dzien);
    d.dotyczy = QStringLiteral("Soak");
    d.nazkon = QStringLiteral("Kontrahent");
    // Only receipts settle a sales document, as sprawdz sums the Ma column alone. Two documents in
    // three are receipts and one receipt in three settles, so about two documents in nine do.
    if (d.rodzaj == cash::kKP && los.bounded(3) == 0) {
        d.zRodzaj = cash::kSprzedaz;
        d.zRejestr = 1;
        d.zNumer = QStringLiteral("F%1").arg(1 + los.bounded(kFaktur));
    }
    return d;
}

QString losowyNumer(platform::db::Database &db, QRandomGenerator &los)
{
    // Counts first, then takes the row at a random offset from 0 to count - 1. The two reads need
    // no transaction because the one child that calls this is the only writer at that time. An
    // empty register gives an empty string, which the callers skip.
    const qint64 ile = db.scalar(QStringLiteral("SELECT count(*) FROM kadok WHERE Indrka = 1")).toLongLong();
    if (ile == 0)
        return {};
    return db.scalar(QStringLiteral("SELECT Numer FROM kadok WHERE Indrka = 1 LIMIT 1 OFFSET ?"),
                     {qint64(los.bounded(quint32(ile)))})
        .toString();
}

// ---- checks -----------------------------------------------------------------

QStringList sprawdz(platform::db::Database &db)
{
    // Collects every broken rule instead of stopping at the first; an empty list means that all of
    // them hold. zabij calls it after each kill, dwa once after both writers have ended.
    QStringList bledy;
    const QString ic = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (ic != QLatin1String("ok"))
        bledy << QStringLiteral("integrity_check: ") + ic;
    // The chain.
    platform::db::Cursor c = db.cursor(QStringLiteral(
        "SELECT Numer, SaldoPocz, ifnull(Ma, 0), ifnull(Wn, 0), SaldoKonc FROM kadok WHERE Indrka = 1 "
        "ORDER BY rok, miesiac, Val(Numer), Numer"));
    // The closing balance of the row before. The first document has no predecessor, so pierwszy
    // lets it open with any balance.
    qint64 poprzedni = 0;
    bool pierwszy = true;
    while (c.next()) {
        const qint64 pocz = c.value(1).toLongLong();
        if (!pierwszy && pocz != poprzedni)
            bledy << QStringLiteral("łańcuch przerwany przed dokumentem ") + c.value(0).toString();
        // Opening plus Ma minus Wn must give the closing balance, compared as raw integers without
        // rounding. A receipt of 250.00 on an opening 1000.00 must close at 1250.00, and the next
        // document must then open with 1250.00.
        if (c.value(4).toLongLong() != pocz + c.value(2).toLongLong() - c.value(3).toLongLong())
            bledy << QStringLiteral("saldo dokumentu ") + c.value(0).toString();
        // Carries on from the stored balance, not the recomputed one, so a single wrong sum is
        // reported once and does not by itself break the chain for the rows after it.
        poprzedni = c.value(4).toLongLong();
        pierwszy = false;
    }
    // The reports.
    const platform::db::RecordSet r = db.snapshot(QStringLiteral(
        "SELECT r.Numer FROM karap r WHERE r.Indrka = 1 AND NOT (ifnull(r.SumaMa, 0) = ifnull((SELECT sum(Ma) FROM "
        "kadok k WHERE k.Indrka = 1 AND k.Numrap = r.Numer), 0) AND ifnull(r.SumaWn, 0) = ifnull((SELECT sum(Wn) "
        "FROM kadok k WHERE k.Indrka = 1 AND k.Numrap = r.Numer), 0) AND r.SaldoPocz IS (SELECT SaldoPocz FROM kadok "
        "k WHERE k.Indrka = 1 AND k.Numrap = r.Numer ORDER BY rok, miesiac, Val(Numer), Numer LIMIT 1) AND "
        "r.SaldoKonc = r.SaldoPocz + ifnull(r.SumaMa, 0) - ifnull(r.SumaWn, 0))"));
    // The query returns only reports that disagree with their documents. For a report left without
    // documents, IS treats two NULLs as equal: it is listed if a sum is not zero or its SaldoPocz
    // is not NULL.
    for (const QVariantList &w : r.rows())
        bledy << QStringLiteral("raport ") + w.at(0).toString() + QStringLiteral(" nie zgadza się z dokumentami");
    const qint64 bezRaportu = db.scalar(QStringLiteral(
        "SELECT count(*) FROM kadok WHERE Indrka = 1 AND (Numrap IS NULL OR Numrap = '') AND "
        "(SELECT AutoRaport FROM swrka WHERE Indrka = 1) <> 0")).toLongLong();
    // The query compares AutoRaport itself, so this stays 0 for the register of dwa, where
    // documents need no report.
    if (bezRaportu)
        bledy << QStringLiteral("dokumenty bez raportu: %1").arg(bezRaportu);
    // The paid amounts.
    const platform::db::RecordSet z = db.snapshot(QStringLiteral(
        "SELECT Numer FROM fadok f WHERE ifnull(Zaplacono, 0) <> ifnull((SELECT sum(Ma) FROM kadok k WHERE "
        "k.ZRodzaj = 'SPR' AND k.ZRejestr = f.Indrsp AND k.ZNumer = f.Numer), 0)"));
    // Both directions are caught: a receipt without its paid amount and a paid amount without its
    // receipt. Receipts of 100.00 and 50.00 for F3 require 150.00; a document with no receipts
    // requires 0, stored as zero or NULL.
    for (const QVariantList &w : z.rows())
        bledy << QStringLiteral("zapłacono faktury ") + w.at(0).toString();
    return bledy;
}

QSet<QString> numery(platform::db::Database &db)
{
    // Equal numbers fall into one entry, so dwa looks for doubles in the writers' output and not
    // in this set.
    QSet<QString> s;
    const platform::db::RecordSet rs = db.snapshot(QStringLiteral("SELECT Numer FROM kadok WHERE Indrka = 1"));
    for (const QVariantList &w : rs.rows())
        s.insert(w.at(0).toString());
    return s;
}

// ---- zabij: the child -----------------------------------------------------------

int dzieckoZabij(const QString &sciezka, const QString &dziennik, quint32 ziarno)
{
    platform::db::Database db;
    otworz(db, sciezka);
    const int fd = ::open(qPrintable(dziennik), O_WRONLY | O_APPEND | O_CREAT, 0644);
    QRandomGenerator los(ziarno);
    Tak tak;
    // Clicks OK on the error dialog at once, since nobody is there to close it and the loop has to
    // go on.
    core::ErrorPresenterSet([](core::dlgError &dlg) { dlg.cmdOK->click(); });
    const cash::RejestrKasy r = rejestr(db);
    // Ready: the parent's clock starts now.
    printf("G\n");
    // Standard output is a pipe here and therefore fully buffered; without the flush the parent
    // would keep waiting for the ready line.
    fflush(stdout);
    for (;;) {
        // Of 100 draws about 55 add, 25 correct and 20 delete, so the register grows over the
        // rounds. Corrections and deletions are skipped while it is empty.
        const int op = int(los.bounded(100));
        if (op < 55) {
            const cash::DokumentKasowy d = nowy(db, los);
            // "B" must be written before the save and "E" after it. A kill between the commit and
            // the "E" line then leaves an open "B", which tells the parent that the write may or
            // may not be in the database.
            zapiszLinie(fd, QStringLiteral("B N"));
            cash::ZapisDokumentuWynik w;
            cash::ZapiszDokument(db, d, r, QStringLiteral("SK"), tak, w);
            // The journal takes w.numer, the number the save reports, and not the one proposed in
            // d.
            if (w.stan == cash::ZapisDokumentuWynik::Zapisany)
                zapiszLinie(fd, QStringLiteral("E N ") + w.numer);
            else
                zapiszLinie(fd, QStringLiteral("X"));
        } else if (op < 80) {
            const QString numer = losowyNumer(db, los);
            std::optional<cash::DokumentKasowy> d =
                numer.isEmpty() ? std::nullopt : cash::DokumentKasowyOdczyt(db, kRejestr, numer);
            if (!d)
                continue;
            d->zmieniony = true;
            d->kwota = Money::fromGrosze(1 + los.bounded(50000));
            d->uwagi = QStringLiteral("poprawka");
            zapiszLinie(fd, QStringLiteral("B P ") + numer);
            cash::ZapisDokumentuWynik w;
            cash::ZapiszDokument(db, *d, r, QStringLiteral("SK"), tak, w);
            // "X" whatever the result: a correction does not change which numbers the register
            // should hold, so the parent only has to learn that nothing is in flight.
            zapiszLinie(fd, QStringLiteral("X"));
        } else {
            const QString numer = losowyNumer(db, los);
            if (numer.isEmpty())
                continue;
            zapiszLinie(fd, QStringLiteral("B U ") + numer);
            const cash::UsuniecieDokumentu u =
                cash::UsunDokumentKasowy(db, r, numer, QStringLiteral("SK"), false, tak);
            zapiszLinie(fd, u.stan == cash::UsuniecieDokumentu::Usuniety ? QStringLiteral("E U ") + numer
                                                                         : QStringLiteral("X"));
        }
    }
}

int zabij(int zabic)
{
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString sciezka = dir.filePath(QStringLiteral("soak.mdb"));
    const QString dziennik = dir.filePath(QStringLiteral("dziennik.txt"));
    utworz(sciezka, true, true);
    // This connection stays open through all rounds, so the checks read through a connection that
    // already existed when the writer was killed.
    platform::db::Database db;
    otworz(db, sciezka);
    QSet<QString> oczekiwane;
    int bledow = 0;
    qint64 operacji = 0;
    QElapsedTimer zegar;
    zegar.start();
    for (int k = 1; k <= zabic; ++k) {
        // The child appends, so lines left from the round before would be replayed against a set
        // that already includes them.
        QFile::remove(dziennik);
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setProcessEnvironment(srodowisko(dir.path()));
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("dziecko-zabij"), sciezka, dziennik, QString::number(k * 7919)});
        p.waitForStarted();
        // Waits for the child's ready line, so that the random delay of 20 to 299 ms falls into
        // its work and not into its start-up.
        p.waitForReadyRead(60000);
        QThread::msleep(20 + QRandomGenerator::global()->bounded(280));
        p.kill();
        // The child must be gone before the checks: until then it could still write, or hold its
        // locks on the database.
        p.waitForFinished();

        // The journal of this run: committed writes, and the one in flight.
        QFile f(dziennik);
        // After the replay this holds the last "B" that neither "E" nor "X" closed. The lines "B
        // N", "E N 12", "B U 5" add 12 to the expected numbers and leave "U 5" here.
        QString wLocie;
        if (f.open(QIODevice::ReadOnly)) {
            QTextStream t(&f);
            while (!t.atEnd()) {
                // The split relies on numbers without spaces. value() gives an empty string for a
                // missing field, so an empty line matches no branch.
                const QStringList l = t.readLine().split(QLatin1Char(' '));
                if (l.value(0) == QLatin1String("B"))
                    wLocie = l.mid(1).join(QLatin1Char(' '));
                else if (l.value(0) == QLatin1String("E")) {
                    ++operacji;
                    if (l.value(1) == QLatin1String("N"))
                        oczekiwane.insert(l.value(2));
                    else if (l.value(1) == QLatin1String("U"))
                        oczekiwane.remove(l.value(2));
                    wLocie.clear();
                } else if (l.value(0) == QLatin1String("X")) {
                    wLocie.clear();
                }
            }
        }
        QStringList bledy = sprawdz(db);
        const QSet<QString> sa = numery(db);
        QSet<QString> dodatkowe = sa - oczekiwane;
        QSet<QString> brakujace = oczekiwane - sa;
        // A new document in flight has no number in the journal yet, so exactly one unknown
        // document is accepted, whichever number it has; two are a fault.
        if (wLocie == QLatin1String("N") && dodatkowe.size() == 1)
            dodatkowe.clear();
        // A deletion in flight names its number, so only that one may be missing. With "U 5" open,
        // a missing 5 passes, but a missing 6 does not. A correction in flight excuses nothing.
        if (wLocie.startsWith(QLatin1String("U ")) && brakujace == QSet<QString>{wLocie.mid(2)})
            brakujace.clear();
        if (!dodatkowe.isEmpty())
            bledy << QStringLiteral("dokumenty spoza dziennika: ") + QStringList(dodatkowe.values()).join(u',');
        if (!brakujace.isEmpty())
            bledy << QStringLiteral("brak dokumentów: ") + QStringList(brakujace.values()).join(u',')
                    + (wLocie.startsWith(QLatin1String("P ")) ? QStringLiteral(" (poprawka w toku)") : QString());
        if (!bledy.isEmpty()) {
            ++bledow;
            fprintf(stderr, "zabicie %d: %s (w toku: %s)\n", k, qPrintable(bledy.join(QStringLiteral("; "))),
                    qPrintable(wLocie.isEmpty() ? QStringLiteral("nic") : wLocie));
        }
        // The next round starts from what the database really holds. This takes over a write in
        // flight that was committed, and keeps a difference already reported from being counted
        // again in every later round.
        oczekiwane = sa;
        if (k % 100 == 0)
            printf("%d zabić, %lld zapisów zatwierdzonych, %d dokumentów, %d rund z błędami, %.0f s\n", k, operacji,
                   int(sa.size()), bledow, zegar.elapsed() / 1000.0);
    }
    printf("wynik: %d zabić, %lld zapisów zatwierdzonych, %d rund z błędami\n", zabic, operacji, bledow);
    return bledow == 0 ? 0 : 1;
}

// ---- dwa: two writers -----------------------------------------------------------

int dzieckoPisz(const QString &sciezka, int sekundy, quint32 ziarno)
{
    platform::db::Database db;
    otworz(db, sciezka);
    QRandomGenerator los(ziarno);
    Tak tak;
    QStringList bledy;
    // Keeps the Polish text and the description of each error for the "B" lines, then closes the
    // dialog so that the writer goes on.
    core::ErrorPresenterSet([&bledy](core::dlgError &dlg) {
        bledy << dlg.txtErrorPolski->toPlainText() + QStringLiteral(" [") + dlg.txtErrorOpis->toPlainText()
                + QLatin1Char(']');
        dlg.cmdOK->click();
    });
    const cash::RejestrKasy r = rejestr(db);
    QElapsedTimer zegar;
    zegar.start();
    int odrzucone = 0;
    while (zegar.elapsed() < sekundy * 1000) {
        const cash::DokumentKasowy d = nowy(db, los);
        cash::ZapisDokumentuWynik w;
        cash::ZapiszDokument(db, d, r, QStringLiteral("SK"), tak, w);
        // These "N" lines are this mode's journal. Nobody kills the writer, so a line after the
        // save is enough; refused saves are only counted.
        if (w.stan == cash::ZapisDokumentuWynik::Zapisany)
            printf("N %s\n", qPrintable(w.numer));
        else
            ++odrzucone;
        fflush(stdout);
    }
    for (const QString &k : tak.komunikaty)
        printf("K %s\n", qPrintable(k));
    for (const QString &b : bledy)
        printf("B %s\n", qPrintable(b));
    printf("O %d\n", odrzucone);
    return 0;
}

int dwa(int sekundy)
{
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString sciezka = dir.filePath(QStringLiteral("dwa.mdb"));
    utworz(sciezka, false, false);
    QProcess p[2];
    for (int i = 0; i < 2; ++i) {
        p[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p[i].setProcessEnvironment(srodowisko(dir.path()));
        // Both writers are started before either is waited for, so that they run at the same time.
        // The seeds 17 and 18 give them different documents.
        p[i].start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("dziecko-pisz"), sciezka, QString::number(sekundy), QString::number(17 + i)});
    }
    QMap<QString, int> ktory;
    int podwojne = 0;
    for (int i = 0; i < 2; ++i) {
        // The allowance of two minutes over the writing time covers the start, a last save that
        // has to wait, and the closing output.
        p[i].waitForFinished(sekundy * 1000 + 120000);
        const QStringList linie = QString::fromUtf8(p[i].readAllStandardOutput()).split(QLatin1Char('\n'));
        int zapisane = 0;
        for (const QString &l : linie) {
            if (l.startsWith(QLatin1String("N "))) {
                ++zapisane;
                if (ktory.contains(l.mid(2)))
                    ++podwojne;
                ktory[l.mid(2)] = i;
            } else if (l.startsWith(QLatin1String("K ")) || l.startsWith(QLatin1String("B "))
                       || l.startsWith(QLatin1String("O "))) {
                // Refusals and messages are shown but are not faults; only the checks below decide
                // the result.
                printf("proces %d: %s\n", i + 1, qPrintable(l));
            }
        }
        printf("proces %d: zapisanych dokumentów %d\n", i + 1, zapisane);
    }
    platform::db::Database db;
    otworz(db, sciezka);
    QStringList bledy = sprawdz(db);
    const QSet<QString> sa = numery(db);
    const int n = int(sa.size());
    // n distinct numbers that include each of 1 to n are exactly 1 to n. With 1, 2 and 4 in the
    // register n is 3, and the missing 3 is reported. This needs the plain 'Numer' template, which
    // yields bare numbers.
    for (int i = 1; i <= n; ++i)
        if (!sa.contains(QString::number(i)))
            bledy << QStringLiteral("brak numeru %1").arg(i);
    if (podwojne)
        bledy << QStringLiteral("numery zapisane dwa razy: %1").arg(podwojne);
    // Differs when a document was committed but not reported by its writer, or reported but not in
    // the register.
    if (ktory.size() != n)
        bledy << QStringLiteral("zapisy procesów (%1) różne od dokumentów w rejestrze (%2)").arg(ktory.size()).arg(n);
    for (const QString &b : bledy)
        fprintf(stderr, "%s\n", qPrintable(b));
    printf("wynik: %d dokumentów, %d błędów\n", n, int(bledy.size()));
    return bledy.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, because the constructor chooses the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString tryb = a.value(1);
    // The two child modes are started only by zabij and dwa, with all their arguments, and are
    // therefore left out of the usage text.
    if (tryb == QLatin1String("dziecko-zabij"))
        return dzieckoZabij(a.value(2), a.value(3), a.value(4).toUInt());
    if (tryb == QLatin1String("dziecko-pisz"))
        return dzieckoPisz(a.value(2), a.value(3).toInt(), a.value(4).toUInt());
    if (tryb == QLatin1String("zabij"))
        return zabij(a.size() > 2 ? a.value(2).toInt() : 1000);
    if (tryb == QLatin1String("dwa"))
        return dwa(a.size() > 2 ? a.value(2).toInt() : 60);
    fprintf(stderr, "użycie: soak_kasa zabij [liczba] | soak_kasa dwa [sekundy]\n");
    // Status 2 marks wrong usage, apart from 1 for a failed check.
    return 2;
}
