/*
 * Reads the company's single row from dbfir into a draft and writes a draft back, with the logo
 * handled beside the row. FirmaRekord is the shared column list: it decides what is read, what the
 * row's version compares and what is saved. A save expects the draft to carry the version taken
 * when it was loaded; FirmaZapisz compares it inside its transaction before writing anything. A
 * logo change is worked out beforehand by LogoZmianaUstal, which reads the file whole, so no file
 * is opened during the save.
 */
#include "admin/firma.h"

#include "core/errorreport.h"
#include "core/okres.h"
#include "core/programsettings.h"
#include "core/record.h"
#include "core/rozmowa.h"
#include "platform/db/database.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace admin {

using core::Record;
using core::TextToRst;
using platform::db::Database;

namespace {

// The SELECT texts below spell the table name out themselves, so a change here has to be made
// there too.
const QString kTabela = QStringLiteral("dbfir");

// The text members in the order of the row's columns, with their captions.
struct PoleTekstu {
    const char *kolumna;
    // A pointer to a member lets one loop in FirmaOdczyt fill all the text members.
    QString FirmaDraft::*pole;
    // Holds Polish letters, so it is decoded as UTF-8, while the column name is decoded as
    // Latin-1.
    const char *podpis;
};

// Serves reading and captions only. Writing goes through FirmaRekord, so a new text column belongs
// in both: one missing there is neither selected nor saved. Columns that need their own conversion
// (OsobaFizyczna, Dataur, DokRodzaj, Indusk) are handled separately.
const PoleTekstu kTeksty[] = {
    {"nazwa", &FirmaDraft::nazwa, "Nazwa"},
    {"Skrot", &FirmaDraft::skrot, "Nazwa skrócona"},
    {"NIP", &FirmaDraft::nip, "NIP"},
    {"NIPU", &FirmaDraft::nipu, "NIP unijny"},
    {"Regon", &FirmaDraft::regon, "Regon"},
    {"PESEL", &FirmaDraft::pesel, "PESEL"},
    {"DokNumer", &FirmaDraft::dokNumer, "Seria i numer"},
    {"Kraj", &FirmaDraft::kraj, "Kraj"},
    {"Wojewodztwo", &FirmaDraft::wojewodztwo, "Województwo"},
    {"Powiat", &FirmaDraft::powiat, "Powiat"},
    {"Gmina", &FirmaDraft::gmina, "Gmina"},
    {"Ulica", &FirmaDraft::ulica, "Ulica"},
    {"Nrdomu", &FirmaDraft::nrdomu, "Nr domu"},
    {"Nrlokalu", &FirmaDraft::nrlokalu, "Nr lokalu"},
    {"Kod", &FirmaDraft::kod, "Kod pocztowy"},
    {"Miejscowosc", &FirmaDraft::miejscowosc, "Miejscowość"},
    {"Poczta", &FirmaDraft::poczta, "Poczta"},
    {"Telefon", &FirmaDraft::telefon, "Telefon"},
    {"Faks", &FirmaDraft::faks, "Faks"},
    {"Www", &FirmaDraft::www, "Strona internetowa firmy"},
    {"Email", &FirmaDraft::email, "Adres poczty elektronicznej firmy"},
    {"Naglowek1", &FirmaDraft::naglowek1, "Linia 1 (Nazwa firmy)"},
    {"Naglowek2", &FirmaDraft::naglowek2, "Linia 2 (Adres siedziby)"},
    {"Naglowek3", &FirmaDraft::naglowek3, "Linia 3 (Telefon, faks, inne)"},
};

// What the dialog reads of the company row: each column the program writes
// (FirmaRekord) that the table has. With `logo` (what the row's version
// compares) also the logo, by its length and, when it is not longer than
// a logo may be, its bytes; a longer value is never read (core::LogoOdczyt).
QString kolumnyWiersza(Database &db, bool logo)
{
    const platform::db::RecordSet rs = db.snapshot(QStringLiteral("SELECT name FROM pragma_table_info('dbfir')"));
    QStringList tabela;
    for (const QVariantList &row : rs.rows())
        tabela << row.value(0).toString();
    // An empty draft is enough here, because only the column names of the record are used, not its
    // values.
    QStringList kolumny;
    for (const auto &pole : FirmaRekord(FirmaDraft()))
        if (tabela.contains(pole.first, Qt::CaseInsensitive))
            kolumny << pole.first;
    if (logo && tabela.contains(QStringLiteral("Logo"), Qt::CaseInsensitive))
        kolumny << QStringLiteral("length(Logo)")
                << QStringLiteral("CASE WHEN length(Logo) <= %1 THEN Logo END").arg(core::kLogoWartoscNajwiecej);
    // Keeps the SELECT valid when the table has none of the known columns; FirmaOdczyt then finds
    // nothing to copy and returns its start draft unchanged.
    if (kolumny.isEmpty())
        kolumny << QStringLiteral("rowid");
    return kolumny.join(QStringLiteral(", "));
}

QString tekst(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// Pairs of the text shown and the value stored, which can differ: "Dowód osobisty" is stored as
// "Dowód". The list is built at the first call and lives until the program ends, so the reference
// stays valid.
const std::vector<std::pair<QString, QString>> &DokRodzajeFirmy()
{
    static const std::vector<std::pair<QString, QString>> wpisy{
        {QStringLiteral("(brak)"), QStringLiteral("")},
        {QStringLiteral("Dowód osobisty"), QStringLiteral("Dowód")},
        {QStringLiteral("Paszport"), QStringLiteral("Paszport")},
    };
    return wpisy;
}

// Returns nothing when the table has no row. Members whose column the table lacks keep their value
// from `start`, and so does the draft's version, which is not read here. The row with the lowest
// rowid is taken, the same one that FirmaZapisz updates.
std::optional<FirmaDraft> FirmaOdczyt(Database &db, const FirmaDraft &start)
{
    const platform::db::RecordSet rs =
        db.snapshot(QStringLiteral("SELECT %1 FROM dbfir ORDER BY rowid LIMIT 1").arg(kolumnyWiersza(db, false)));
    if (rs.isEmpty())
        return std::nullopt;
    FirmaDraft d = start;
    const auto ma = [&rs](const char *kolumna) { return rs.fieldIndex(QString::fromLatin1(kolumna)) >= 0; };
    if (ma("OsobaFizyczna"))
        d.osobaFizyczna = rs.integer(QStringLiteral("OsobaFizyczna")) != 0;
    for (const PoleTekstu &p : kTeksty)
        if (ma(p.kolumna))
            d.*p.pole = tekst(forms_common::RstToText(db, kTabela, rs, QString::fromLatin1(p.kolumna)));
    if (ma("Dataur")) {
        const QVariant v = rs.value(QStringLiteral("Dataur"));
        // Only the date part counts: "2024-05-01 00:00:00" is cut to "2024-05-01". Text that is
        // not a date becomes null instead of an invalid date.
        const QDate data = v.isNull() ? QDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
        d.dataur = data.isValid() ? QVariant(data) : QVariant();
    }
    if (ma("DokRodzaj")) {
        // No document kind at all reads as "(brak)".
        const QVariant v = rs.value(QStringLiteral("DokRodzaj"));
        // As a result, a row with NULL here gets the empty text at the next save.
        d.dokRodzaj = v.isNull() ? QVariant(QStringLiteral("")) : QVariant(v.toString());
    }
    if (ma("Indusk")) {
        const QVariant v = rs.value(QStringLiteral("Indusk"));
        // NULL stays apart from 0, and FirmaRekord writes it back as NULL.
        d.indusk = v.isNull() ? QVariant() : QVariant(v.toLongLong());
    }
    return d;
}

// Gives the column and value pairs used for selecting, checking and writing the row. The logo is
// left out on purpose, since it is saved through core::LogoZapisz.
Record FirmaRekord(const FirmaDraft &d)
{
    const auto t = [](const QString &s) { return TextToRst(s); };
    Record r;
    r.emplace_back(QStringLiteral("OsobaFizyczna"), d.osobaFizyczna ? 1 : 0);
    r.emplace_back(QStringLiteral("nazwa"), t(d.nazwa));
    r.emplace_back(QStringLiteral("Skrot"), t(d.skrot));
    r.emplace_back(QStringLiteral("NIP"), t(d.nip));
    r.emplace_back(QStringLiteral("NIPU"), t(d.nipu));
    r.emplace_back(QStringLiteral("Regon"), t(d.regon));
    r.emplace_back(QStringLiteral("PESEL"), t(d.pesel));
    r.emplace_back(QStringLiteral("Dataur"), d.dataur.isNull() ? QVariant() : QVariant(d.dataur.toDate()));
    // The chosen entry's value as it is: "(brak)" stores the empty text.
    r.emplace_back(QStringLiteral("DokRodzaj"),
                   d.dokRodzaj.isNull() ? QVariant() : QVariant(d.dokRodzaj.toString()));
    r.emplace_back(QStringLiteral("DokNumer"), t(d.dokNumer));
    r.emplace_back(QStringLiteral("Kraj"), t(d.kraj));
    r.emplace_back(QStringLiteral("Wojewodztwo"), t(d.wojewodztwo));
    r.emplace_back(QStringLiteral("Powiat"), t(d.powiat));
    r.emplace_back(QStringLiteral("Gmina"), t(d.gmina));
    r.emplace_back(QStringLiteral("Ulica"), t(d.ulica));
    r.emplace_back(QStringLiteral("Nrdomu"), t(d.nrdomu));
    r.emplace_back(QStringLiteral("Nrlokalu"), t(d.nrlokalu));
    r.emplace_back(QStringLiteral("Kod"), t(d.kod));
    r.emplace_back(QStringLiteral("Miejscowosc"), t(d.miejscowosc));
    r.emplace_back(QStringLiteral("Poczta"), t(d.poczta));
    r.emplace_back(QStringLiteral("Indusk"), d.indusk.isNull() ? QVariant() : QVariant(d.indusk.toLongLong()));
    r.emplace_back(QStringLiteral("Telefon"), t(d.telefon));
    r.emplace_back(QStringLiteral("Faks"), t(d.faks));
    r.emplace_back(QStringLiteral("Www"), t(d.www));
    r.emplace_back(QStringLiteral("Email"), t(d.email));
    r.emplace_back(QStringLiteral("Naglowek1"), t(d.naglowek1));
    r.emplace_back(QStringLiteral("Naglowek2"), t(d.naglowek2));
    r.emplace_back(QStringLiteral("Naglowek3"), t(d.naglowek3));
    return r;
}

// Finds the caption without regard to letter case. A column with no caption, such as Indusk, is
// returned under its own name, so a message always has something to show.
QString FirmaPole(const QString &column)
{
    for (const PoleTekstu &p : kTeksty)
        if (column.compare(QString::fromLatin1(p.kolumna), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(p.podpis);
    if (column.compare(QLatin1String("DokRodzaj"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Rodzaj dokumentu");
    return column;
}

QString FirmaZaDlugi(const QString &column, int size)
{
    return QStringLiteral("Tekst w polu „%1” jest za długi: może mieć najwyżej %2 znaków. "
                          "Skróć go i spróbuj ponownie.")
        .arg(FirmaPole(column))
        .arg(size);
}

// Opens only a regular file and reports the reason for a refusal through `dlaczego`, which may be
// null. The type is checked twice: by name, so that a pipe or device is not opened at all, and
// again on the opened descriptor.
PlikLogoStan LogoPlikOtworz(const QString &path, QFile &plik, QString *dlaczego)
{
    const auto powod = [dlaczego](const QString &tekst) {
        if (dlaczego)
            *dlaczego = tekst;
    };
    const QByteArray nazwa = QFile::encodeName(path);
    struct stat st {};
    if (path.isEmpty() || ::stat(nazwa.constData(), &st) != 0) {
        powod(QStringLiteral("plik nie istnieje"));
        return PlikLogoStan::NieOtwarty;
    }
    const QString nieZwykly = QStringLiteral("to nie jest zwykły plik, tylko potok, urządzenie albo folder");
    if (!S_ISREG(st.st_mode)) {
        powod(nieZwykly);
        return PlikLogoStan::NieZwykly;
    }
    // Not blocking: what stands under the name now may differ from what
    // was looked at.
    const int fd = ::open(nazwa.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        powod(qt_error_string(errno));
        return PlikLogoStan::NieOtwarty;
    }
    // Asks about the descriptor, not the name, so the answer holds for the very file that will be
    // read even if the name was pointed elsewhere meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        powod(nieZwykly);
        return PlikLogoStan::NieZwykly;
    }
    // Until this succeeds the descriptor belongs to this function, which closes it on each
    // failure; afterwards AutoCloseHandle makes `plik` close it.
    if (!plik.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        powod(plik.errorString());
        return PlikLogoStan::NieOtwarty;
    }
    return PlikLogoStan::Otwarty;
}

// An empty path means no change, a path with no picture in the preview means removal, and
// otherwise the file's bytes become the new logo. A file that cannot be read or is too large
// throws, so the caller gets no half-made change.
LogoZmiana LogoZmianaUstal(const QString &logoPlik, bool podgladMaObraz)
{
    LogoZmiana z;
    if (logoPlik.isEmpty())
        return z;
    if (!podgladMaObraz) {
        z.rodzaj = LogoZmiana::Usun;
        return z;
    }
    const QString nazwa = QDir::toNativeSeparators(logoPlik);
    QFile plik;
    QString dlaczego;
    if (LogoPlikOtworz(logoPlik, plik, &dlaczego) != PlikLogoStan::Otwarty)
        throw core::ProgramError(core::blad::NieprawidlowyArgument,
                                 QStringLiteral("Nie można odczytać pliku logo %1: %2").arg(nazwa, dlaczego));
    // Checked before readAll, so an oversized file is not loaded into memory. A file of exactly
    // the limit passes.
    if (plik.size() > core::kLogoNajwiecej)
        throw core::ProgramError(core::blad::NieprawidlowyArgument,
                                 QStringLiteral("Plik logo %1 jest za duży (%2): logo może mieć najwyżej %3.")
                                     .arg(nazwa, core::LogoRozmiar(plik.size()), core::LogoRozmiar(core::kLogoNajwiecej)));
    if (plik.size() == 0)
        return z;   // an emptied file leaves the stored logo as it is
    const QByteArray obraz = plik.readAll();
    // The size is asked again after reading: a file that shrank or grew meanwhile is refused
    // instead of being stored cut short.
    if (obraz.size() != plik.size() || plik.error() != QFileDevice::NoError)
        throw core::ProgramError(core::blad::NieprawidlowyArgument,
                                 QStringLiteral("Nie można odczytać pliku logo %1: %2").arg(nazwa, plik.errorString()));
    z.rodzaj = LogoZmiana::Zapisz;
    z.obraz = obraz;
    return z;
}

// The logo columns are included, so a change of the logo alone also makes an older version out of
// date.
core::WersjaWiersza FirmaWersja(Database &db)
{
    return core::WersjaWiersza::Odczytaj(db, kTabela, QString(), {}, kolumnyWiersza(db, true));
}

// Everything that can be refused without touching the row is checked before the transaction
// starts. Each refusal shows one message and returns its own result, leaving `wersjaPoZapisie`
// untouched.
FirmaWynik FirmaZapisz(Database &db, const FirmaDraft &draft, const LogoZmiana &logo, bool tylkoOdczyt,
                       core::Rozmowa &ask, core::WersjaWiersza *wersjaPoZapisie)
{
    const QString tytul = core::ProgramTytul();
    if (db.isReadOnly()) {
        ask.komunikat(core::MessageBox::Warning, tytul, kFirmaBazaTylkoOdczyt);
        return FirmaWynik::TylkoOdczyt;
    }
    if (tylkoOdczyt) {
        ask.komunikat(core::MessageBox::Warning, tytul, kFirmaBrakPrawa);
        return FirmaWynik::BrakPrawa;
    }

    const Record r = FirmaRekord(draft);
    // The column sizes are the wizard's; a longer text would only fail in
    // the database.
    const platform::db::TableInfo &info = db.tableInfo(kTabela);
    // Only text values in columns with a declared size are measured. With a size of 40, a text of
    // 40 characters passes and one of 41 stops the save at that first field.
    for (const auto &[kolumna, wartosc] : r) {
        const platform::db::FieldInfo *f = info.field(kolumna);
        if (f && f->size > 0 && wartosc.typeId() == QMetaType::QString && wartosc.toString().size() > f->size) {
            ask.komunikat(core::MessageBox::Information, tytul, FirmaZaDlugi(kolumna, f->size));
            return FirmaWynik::Odrzucony;
        }
    }
    if (!core::RstCheck(db, r, kTabela, ask))
        return FirmaWynik::Odrzucony;

    platform::db::Transaction tx(db);
    // Compared inside the transaction, so that the check and the writes belong together. The
    // rollback comes before the message, so the transaction is not held open while the user reads
    // it.
    if (!draft.wersja.aktualna(db)) {
        tx.rollback();
        ask.komunikat(core::MessageBox::Warning, tytul, kFirmaZmieniona);
        return FirmaWynik::Zmieniony;
    }
    // A null rowid means the table is empty, and the first save inserts the row; later saves
    // update that same row.
    const QVariant pierwszy = db.scalar(QStringLiteral("SELECT rowid FROM dbfir ORDER BY rowid LIMIT 1"));
    if (pierwszy.isNull())
        core::RecordInsert(db, kTabela, r);
    else
        core::RecordUpdate(db, kTabela, r, QStringLiteral("rowid = ?"), {pierwszy});
    // Written after the row, which by now exists even on a first save, and in the same
    // transaction. Removal is passed on as an empty byte array.
    switch (logo.rodzaj) {
    case LogoZmiana::Bez: break;
    case LogoZmiana::Usun: core::LogoZapisz(db, QByteArray()); break;
    case LogoZmiana::Zapisz: core::LogoZapisz(db, logo.obraz); break;
    }
    // Read after both writes but before the commit, so it describes what this save stored and not
    // a later change by someone else.
    const core::WersjaWiersza zapisana = FirmaWersja(db);
    tx.commit();
    // Handed over only once the commit has gone through, so the caller can go on editing and save
    // again with it.
    if (wersjaPoZapisie)
        *wersjaPoZapisie = zapisana;
    return FirmaWynik::Zapisany;
}

} // namespace admin
