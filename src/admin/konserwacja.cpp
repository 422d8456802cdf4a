#include "admin/konserwacja.h"

#include "core/baza.h"
#include "core/bazacheck.h"
#include "core/forms/bazalista.h"
#include "core/foldery.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolcombo.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/uselock.h"
#include "pelikor_version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace admin {

using core::Rozmowa;
using platform::db::DbError;

namespace {

QDateTime teraz() { return KonserwacjaZegar ? KonserwacjaZegar() : QDateTime::currentDateTime(); }

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

void status(const QString &text) { core::OknoGlowneGet().statusText(text); }

// Clears the status text when the routine ends, whichever way.
struct StatusKoniec {
    ~StatusKoniec() { status(QString()); }
};

// The first line of a failure for a message: the error's own Polish text.
QString powod(const DbError &e) { return e.message(); }

bool zajeta(const DbError &e)
{
    return e.number() == platform::db::err::Exclusive || e.number() == platform::db::err::TableLocked
        || e.number() == platform::db::err::CouldNotUpdate;
}

// Removes a leftover of an interrupted run and its use-lock file.
void usunRoboczy(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(platform::db::useLockPath(path));
}

// A byte copy of a closed file (a damaged file, or a copy no connection
// uses) into `to`: written under a hidden name of its own beside it and
// renamed only when written whole and flushed to the disk, so that no half
// copy ever stands under `to`. An existing `to` is replaced. False, with
// the reason in `blad` (a full disk said so), when it could not be written.
bool kopiujPlik(const QString &from, const QString &to, QString &blad)
{
    const QFileInfo cel(to);
    const QString robocza = cel.absoluteDir().filePath(u'.' + cel.fileName() + QStringLiteral(".kopia.tmp"));
    QFile::remove(robocza);
    QFile in(from);
    QFile out(robocza);
    const auto niePowiodlo = [&](const QString &powod) {
        blad = powod;
        out.close();
        QFile::remove(robocza);
        return false;
    };
    const auto zapisBlad = [&]() {
        const int e = errno;
        if (e == ENOSPC || e == EFBIG || e == EDQUOT)
            return QStringLiteral("za mało miejsca na dysku, na którym leży plik %1").arg(shown(to));
        return QStringLiteral("nie można zapisać pliku %1: %2").arg(shown(to), out.errorString());
    };
    if (!in.open(QIODevice::ReadOnly)) {
        blad = QStringLiteral("nie można odczytać pliku %1: %2").arg(shown(from), in.errorString());
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return niePowiodlo(QStringLiteral("nie można utworzyć pliku %1: %2").arg(shown(robocza), out.errorString()));
    QByteArray buf;
    for (;;) {
        buf = in.read(4 << 20);
        if (buf.isEmpty())
            break;
        errno = 0;
        if (out.write(buf) != buf.size() || !out.flush())
            return niePowiodlo(zapisBlad());
    }
    if (in.error() != QFileDevice::NoError)
        return niePowiodlo(QStringLiteral("nie można odczytać pliku %1: %2").arg(shown(from), in.errorString()));
    errno = 0;
    if (::fsync(out.handle()) != 0)
        return niePowiodlo(zapisBlad());
    out.close();
    try {
        platform::db::replaceFile(robocza, to);
    } catch (const DbError &e) {
        QFile::remove(robocza);
        blad = e.message();
        return false;
    }
    return true;
}

// The file opens with `password` and its integrity check finds nothing.
QString sprawdzPlik(const QString &path, const QString &password)
{
    try {
        const QStringList problems = platform::db::integrityCheck(path, password);
        return problems.isEmpty() ? QString() : problems.first();
    } catch (const DbError &e) {
        return e.message();
    }
}

// Opens a file only to look at it: read-only, with `password`, without
// taking the use lock.
void otworzDoSprawdzenia(platform::db::Database &db, const QString &path, const QString &password)
{
    platform::db::OpenOptions o;
    o.password = password;
    o.readOnly = true;
    o.useLock = false;
    db.open(path, o);
}

// A copy that may take the database's place: it opens with `password`,
// passes the full integrity check and holds the program's structure (the
// suite's tables and this program's row). The reason when it does not.
QString sprawdzKopie(const QString &path, const QString &password)
{
    if (const QString problem = sprawdzPlik(path, password); !problem.isEmpty())
        return problem;
    try {
        platform::db::Database db;
        otworzDoSprawdzenia(db, path, password);
        for (const QString &tabela : {QStringLiteral("dbprg"), QStringLiteral("dboso")})
            if (!db.tableExists(tabela))
                return QStringLiteral("brak tabeli %1: plik nie ma struktury danych programu").arg(tabela);
        if (db.scalar(QStringLiteral("SELECT count(*) FROM dbprg WHERE Indprg = ?"),
                      {QString::fromLatin1(pelikor::kProgramCode)})
                .toLongLong()
            == 0)
            return QStringLiteral("brak danych programu %1 w tabeli dbprg").arg(core::ProgramTytul());
        return QString();
    } catch (const DbError &e) {
        return e.message();
    }
}

// The file opens with `password` and its structure can be read.
QString otwieraSie(const QString &path, const QString &password)
{
    try {
        platform::db::Database db;
        otworzDoSprawdzenia(db, path, password);
        db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        return QString();
    } catch (const DbError &e) {
        return e.message();
    }
}

struct Ustawienia {
    QString wlacz;       // "Defragmentacja" / "Kopia"
    QString potwierdz;
    QString data;
    QString coDni;
};

// Steps of the run decision shared by the compaction and the copy. Returns
// the confirmation value to use, or nullopt when the run ends here.
std::optional<QString> decyzja(const QString &klucz, const Ustawienia &u, bool force, const QString &pytanie,
                               const QString &tytul, Rozmowa &ask)
{
    QString wlacz = core::RegRead(klucz, u.wlacz, QString());
    QString potwierdz = core::RegRead(klucz, u.potwierdz, QString());
    if (force)
        wlacz = potwierdz = QStringLiteral("1");
    if (wlacz != QLatin1String("1"))
        return std::nullopt;
    const QString ostatnio = core::RegRead(klucz, u.data, QString());
    const QString coDni = core::RegRead(klucz, u.coDni, QString());
    if (!KonserwacjaNalezna(ostatnio, coDni, force, teraz())) {
        status(QString());
        return std::nullopt;
    }
    // Never run before: the question says nothing of a last time.
    QString tekst = pytanie;
    if (ostatnio.isEmpty()) {
        const qsizetype od = tekst.indexOf(QLatin1String(". Ostatni raz"));
        const qsizetype miejsce = tekst.indexOf(QLatin1String("%1"));
        if (od >= 0 && miejsce > od)
            tekst.remove(od, miejsce + 2 - od);
    } else {
        tekst = tekst.arg(ostatnio);
    }
    if (potwierdz == QLatin1String("1") && !ask.pytanie(QMessageBox::Question, tytul, tekst, false))
        return std::nullopt;
    return potwierdz;
}

core::BazaWpis *wpisBiezacy() { return core::BazaBiezaca(); }

} // namespace

// ---- The run decision -------------------------------------------------------

QString DataKonserwacjiTekst(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDate> DataKonserwacjiCzytaj(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T].*)?$"));
    static const QRegularExpression pl(QStringLiteral("^(\\d{1,2})[.-](\\d{1,2})[.-](\\d{4})(?:\\s.*)?$"));
    QRegularExpressionMatch m = iso.match(t);
    QDate d;
    if (m.hasMatch())
        d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    else if ((m = pl.match(t)).hasMatch())
        d = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

double DniOdstepu(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

bool KonserwacjaNalezna(const QString &ostatnio, const QString &coDni, bool wymuszona, const QDateTime &now)
{
    if (wymuszona)
        return true;
    const std::optional<QDate> data = DataKonserwacjiCzytaj(ostatnio);
    if (!data)
        return true;
    const double dni = DniOdstepu(coDni);
    const QDateTime termin = QDateTime(*data, QTime(0, 0)).addMSecs(qint64(dni * 86400000.0));
    return termin < now;
}

// ---- Names and folders --------------------------------------------------------

QString NazwaBazy(const QString &path)
{
    const QString file = core::PlikNazwa(path);
    return file.left(file.size() - 4);
}

QString KluczBazy(const QString &nazwa) { return core::kKluczBazy + QLatin1Char('\\') + nazwa; }

namespace {

QString kanoniczna(const QString &path)
{
    const QFileInfo fi(path);
    if (fi.exists()) {
        const QString c = fi.canonicalFilePath();
        if (!c.isEmpty())
            return c;
    }
    // A file not yet made: its folder's real path and its name.
    const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((dir.isEmpty() ? fi.absolutePath() : dir) + QLatin1Char('/') + fi.fileName());
}

} // namespace

bool TenSamPlik(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists()) {
        struct stat sa {}, sb {};
        if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
            return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    return kanoniczna(a) == kanoniczna(b);
}

QString ZRozszerzeniem(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
        return fileName.left(fileName.size() - 4) + QStringLiteral(".mdb");
    return fileName + QStringLiteral(".mdb");
}

QString NazwaBazyBlad(const QString &nazwa)
{
    if (nazwa.trimmed().isEmpty())
        return QStringLiteral("Podaj nazwę bazy danych.");
    static const QString zakazane = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : nazwa)
        if (zakazane.contains(c) || c.unicode() < 32 || c.unicode() == 127)
            return QStringLiteral("Nazwa bazy danych nie może zawierać znaków \\ / : * ? \" < > | ani znaków "
                                  "sterujących.");
    if (nazwa.front().isSpace() || nazwa.back().isSpace() || nazwa.front() == u'.' || nazwa.back() == u'.')
        return QStringLiteral("Nazwa bazy danych nie może zaczynać się ani kończyć odstępem lub kropką.");
    if (nazwa.size() > 200)
        return QStringLiteral("Nazwa bazy danych jest za długa.");
    return QString();
}

QString KopiaBiezaca(const QString &folder, const QString &nazwa)
{
    return QDir(folder).filePath(QStringLiteral("Kopia ") + nazwa + QStringLiteral(".mdb"));
}

QString KopiaDzienna(const QString &folder, const QString &nazwa, const QDate &dzien)
{
    return QDir(folder).filePath(QStringLiteral("Kopia ") + nazwa + QStringLiteral(" z dnia ")
                                 + dzien.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".mdb"));
}

QString FolderKopiiRoboczych()
{
    const QString folder =
        QDir(core::FolderRoboczyBiezacy()).filePath(QStringLiteral("pelikor-kopie-%1").arg(::getuid()));
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        throw DbError(platform::db::err::CannotOpen,
                      QStringLiteral("Nie można utworzyć folderu kopii roboczych: %1. Sprawdź folder roboczy "
                                     "(menu Narzędzia, polecenie Parametry programu, zakładka Foldery).")
                          .arg(shown(folder)));
    struct stat st {};
    // Only a real folder of this user, never a link someone else laid there.
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || ::chmod(name.constData(), 0700) != 0)
        throw DbError(platform::db::err::CannotOpen,
                      QStringLiteral("Folder kopii roboczych %1 nie należy do bieżącego użytkownika lub nie "
                                     "jest folderem. Usuń go albo wskaż inny folder roboczy (menu Narzędzia, "
                                     "polecenie Parametry programu, zakładka Foldery).")
                          .arg(shown(folder)));
    return folder;
}

QString KopiaBezpieczenstwa(const QString &folder, const QString &base, const QDateTime &when)
{
    const QString stem = base + u' ' + when.toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    QString path = QDir(folder).filePath(stem + QStringLiteral(".mdb"));
    for (int i = 2; QFileInfo::exists(path); ++i)
        path = QDir(folder).filePath(stem + QStringLiteral(" (%1).mdb").arg(i));
    return path;
}

void KopieBezpieczenstwaPrzytnij(const QString &folder, const QString &base, int ile)
{
    const QDir dir(folder);
    static const QString wzor = QStringLiteral("^%1 (\\d{4}-\\d{2}-\\d{2} \\d{6})(?: \\((\\d+)\\))?\\.mdb$");
    const QRegularExpression nazwa(wzor.arg(QRegularExpression::escape(base)));
    struct Kopia {
        QString plik;
        QString chwila;
        int numer;
    };
    std::vector<Kopia> kopie;
    for (const QString &plik : dir.entryList({base + QStringLiteral(" *.mdb")}, QDir::Files)) {
        const QRegularExpressionMatch m = nazwa.match(plik);
        if (m.hasMatch())
            kopie.push_back({plik, m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()});
    }
    std::sort(kopie.begin(), kopie.end(), [](const Kopia &a, const Kopia &b) {
        return a.chwila != b.chwila ? a.chwila > b.chwila : a.numer > b.numer;
    });
    for (std::size_t i = std::size_t(std::max(ile, 0)); i < kopie.size(); ++i)
        QFile::remove(dir.filePath(kopie[i].plik));
    // A copy being written changes all the time; one untouched for an hour
    // was left by a run that was stopped.
    const QDateTime granica = QDateTime::currentDateTime().addSecs(-3600);
    for (const QFileInfo &fi : dir.entryInfoList({u'.' + base + QStringLiteral(" *.tmp")}, QDir::Files | QDir::Hidden))
        if (fi.lastModified() < granica)
            QFile::remove(fi.filePath());
}

QString FolderKopii(const QString &nazwa)
{
    const QString folder = core::RegRead(KluczBazy(nazwa), QStringLiteral("Kopia folder"), QString());
    return folder.isEmpty() ? core::FolderArchiwum : folder;
}

QString FolderKopiiBlad(const QString &nazwa)
{
    const QString folder = FolderKopii(nazwa);
    if (folder.isEmpty())
        return kUstawFolderKopii;
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("Folder kopii %1 nie istnieje. Utwórz go albo wskaż inny folder: menu Baza, polecenie "
                              "Właściwości, zakładka Kopia bazy.")
            .arg(shown(folder));
    return QString();
}

// ---- Windows and the connection ----------------------------------------------

bool OknaZamknij(const QString &pytanie, Rozmowa &ask, QWidget *keep)
{
    QWidget *glowne = core::OknoGlowneGet().okno();
    bool inne = false;
    for (QWidget *w : forms_common::LoadedForms())
        if (w != glowne && w != keep && w->objectName() != QLatin1String("mdiMenu"))
            inne = true;
    if (!inne)
        return true;
    if (!ask.pytanie(QMessageBox::Question, QStringLiteral("Komunikat"), pytanie, false))
        return false;
    return forms_common::FormCloseAll(keep ? keep->objectName() : QString());
}

bool BazaPolaczPonownie(const QString &blad, Rozmowa &ask)
{
    core::BazaWpis *w = wpisBiezacy();
    if (w && core::BaseConnect(w->Folder, w->Haslo, w->TylkoOdczyt, false))
        return true;
    ask.komunikat(QMessageBox::Critical, QStringLiteral("Błąd otwarcia bazy"), blad);
    core::OknoGlowneGet().menuBaseEnable(false);
    return false;
}

// ---- Compaction -------------------------------------------------------------

void BaseDefrag(const QString &path, const QString &password, bool force, Rozmowa &ask)
{
    const QString nazwa = NazwaBazy(path);
    const QString klucz = KluczBazy(nazwa);
    const QString tytulBledu = QStringLiteral("Błąd defragmentacji bazy");
    const std::optional<QString> potwierdz = decyzja(
        klucz,
        {QStringLiteral("Defragmentacja"), QStringLiteral("Defragmentacja potwierdz"),
         QStringLiteral("Defragmentacja data"), QStringLiteral("Defragmentacja co dni")},
        force,
        QStringLiteral("Wykonana zostanie defragmentacja bazy: ") + nazwa
            + QStringLiteral(". Ostatni raz defragmentacja została wykonana: %1. Wykonać defragmentację teraz?"),
        QStringLiteral("Defragmentacja bazy"), ask);
    if (!potwierdz)
        return;

    StatusKoniec koniec;
    status(QStringLiteral("Defragmentacja bazy ") + nazwa + QStringLiteral("..."));
    core::Klepsydra klepsydra;
    const QString kopiujBlad = QStringLiteral("Defragmentacja bazy: ") + nazwa
        + QStringLiteral(" nie powiodła się. Błąd kopiowania pliku. ");
    QString kopia;
    try {
        const platform::db::ExclusiveUse use(path);
        kopia = KopiaBezpieczenstwa(FolderKopiiRoboczych(), nazwa + QStringLiteral(" przed defrag"), teraz());
        try {
            platform::db::copyDatabase(path, password, kopia);
        } catch (const DbError &e) {
            klepsydra.zwolnij();
            ask.komunikat(QMessageBox::Warning, tytulBledu,
                          kopiujBlad + powod(e) + QStringLiteral(" Plik bazy pozostał bez zmian."));
            return;
        }
        KopieBezpieczenstwaPrzytnij(FolderKopiiRoboczych(), nazwa + QStringLiteral(" przed defrag"));
        try {
            platform::db::compactDatabase(path, password);
        } catch (const DbError &e) {
            klepsydra.zwolnij();
            ask.komunikat(QMessageBox::Warning, tytulBledu,
                          QStringLiteral("Defragmentacja bazy: ") + nazwa + QStringLiteral(" nie powiodła się. ")
                              + powod(e));
            return;
        }
        // The compacted copy was checked whole before it took the file's
        // place; the file in its place must open, otherwise the copy made
        // before goes back.
        const QString problem = otwieraSie(path, password);
        if (!problem.isEmpty()) {
            klepsydra.zwolnij();
            QString blad;
            const bool przywrocona = kopiujPlik(kopia, path, blad);
            if (przywrocona)
                ask.komunikat(QMessageBox::Warning, tytulBledu,
                              QStringLiteral("Defragmentacja bazy: ") + nazwa
                                  + QStringLiteral(" nie powiodła się (%1). Przywrócona została wersja bazy sprzed "
                                                   "defragmentacji.")
                                        .arg(problem));
            else
                ask.komunikat(QMessageBox::Critical, tytulBledu,
                              QStringLiteral("Nie można przywrócić ostatniej wersji bazy (%1). Plik bazy znajduje "
                                             "się w folderze: %2. Sprawdź ilość wolnego miejsca na dysku, usuń "
                                             "przyczynę błędu, a następnie przekopiuj plik do: %3")
                                  .arg(blad, shown(kopia), shown(path)));
            return;
        }
    } catch (const DbError &e) {
        klepsydra.zwolnij();
        ask.komunikat(QMessageBox::Warning, tytulBledu,
                      kopiujBlad + powod(e)
                          + (zajeta(e) ? QStringLiteral(" Sprawdź czy baza nie jest otwarta przez innego użytkownika "
                                                        "lub program.")
                                       : QString())
                          + QStringLiteral(" Plik bazy pozostał bez zmian."));
        return;
    }
    core::RegWrite(klucz, QStringLiteral("Defragmentacja data"), DataKonserwacjiTekst(teraz()));
    klepsydra.zwolnij();
    if (*potwierdz != QLatin1String("0"))
        ask.komunikat(QMessageBox::Information, QStringLiteral("Sukces"),
                      QStringLiteral("Defragmentacja bazy: ") + nazwa + QStringLiteral(" została wykonana pomyślnie."));
}

// ---- Backup copies -------------------------------------------------------------

void BaseToArchiw(const QString &path, const QString &password, bool force, Rozmowa &ask)
{
    const QString nazwa = NazwaBazy(path);
    const QString klucz = KluczBazy(nazwa);
    const QString tytulBledu = QStringLiteral("Błąd kopiowania bazy");
    const std::optional<QString> potwierdz = decyzja(
        klucz,
        {QStringLiteral("Kopia"), QStringLiteral("Kopia potwierdz"), QStringLiteral("Kopia data"),
         QStringLiteral("Kopia co dni")},
        force,
        QStringLiteral("Wykonana zostanie kopia bazy: ") + nazwa
            + QStringLiteral(". Ostatni raz kopia została wykonana: %1. Wykonać kopię teraz?"),
        QStringLiteral("Archiwizacja bazy"), ask);
    if (!potwierdz)
        return;

    StatusKoniec koniec;
    status(QStringLiteral("Kopiowanie bazy ") + nazwa + QStringLiteral("..."));
    const QString folder = FolderKopii(nazwa);
    if (folder.isEmpty()) {
        ask.komunikat(QMessageBox::Warning, tytulBledu, kUstawFolderKopii);
        return;
    }
    core::Klepsydra klepsydra;
    const QDateTime chwila = teraz();
    const QString biezaca = KopiaBiezaca(folder, nazwa);
    const QString blad = QStringLiteral("Kopiowanie bazy: ") + nazwa + QStringLiteral(" nie powiodło się. ");
    try {
        if (TenSamPlik(biezaca, path))
            throw DbError(platform::db::err::InvalidArgument,
                          QStringLiteral("Kopia nie może zastąpić samej bazy: wskaż inny folder kopii."));
        if (!QFileInfo(folder).isDir())
            throw DbError(platform::db::err::FileNotFound,
                          QStringLiteral("Folder kopii %1 nie istnieje.").arg(shown(folder)));
        // Read inside a read transaction: other users of the database keep
        // working. The copy of the last good run is replaced only by a copy
        // written whole and verified.
        platform::db::copyDatabase(path, password, biezaca, true);
    } catch (const DbError &e) {
        klepsydra.zwolnij();
        ask.komunikat(QMessageBox::Warning, tytulBledu,
                      blad + powod(e)
                          + (zajeta(e) || e.number() == platform::db::err::DiskFull
                                 ? QString()
                                 : QStringLiteral(" Sprawdź ilość wolnego miejsca na dysku."))
                          + QStringLiteral(" Poprzednia kopia pozostała bez zmian."));
        return;
    }
    if (core::RegRead(klucz, QStringLiteral("Kopia dzienna"), QString()) == QLatin1String("1")) {
        const QString dzienna = KopiaDzienna(folder, nazwa, chwila.date());
        try {
            platform::db::copyDatabase(biezaca, password, dzienna, true);
        } catch (const DbError &e) {
            klepsydra.zwolnij();
            ask.komunikat(QMessageBox::Warning, tytulBledu,
                          QStringLiteral("Kopiowanie pliku dziennego bazy: ") + nazwa
                              + QStringLiteral(" nie powiodło się (%1). Sprawdź ilość wolnego miejsca na dysku. Kopia "
                                               "bieżąca została zapisana: %2")
                                    .arg(e.message(), shown(biezaca)));
            return;
        }
    }
    core::RegWrite(klucz, QStringLiteral("Kopia data"), DataKonserwacjiTekst(chwila));
    klepsydra.zwolnij();
    if (*potwierdz == QLatin1String("1"))
        ask.komunikat(QMessageBox::Information, QStringLiteral("Sukces"),
                      QStringLiteral("Kopia bazy: ") + nazwa
                          + QStringLiteral(" została wykonana poprawnie. Kopia znajduje się w katalogu: ")
                          + shown(folder));
}

// ---- Save as ------------------------------------------------------------------

QString WpisListyBaz(const QString &path)
{
    QStringList klucze;
    core::RegKeyEnum(core::kKluczBazy, klucze);
    for (const QString &k : std::as_const(klucze)) {
        if (k.isEmpty())
            continue;
        const QString folder = core::RegValueQuery(KluczBazy(k), QStringLiteral("Folder")).toString();
        if (!folder.isEmpty() && TenSamPlik(path, folder))
            return k;
    }
    for (const core::BazaWpis &w : core::BazaLista)
        if (TenSamPlik(path, w.Folder))
            return w.Nazwa;
    return QString();
}

void BaseSaveAs(const QString &path, Rozmowa &ask)
{
    const QFileInfo fi(path);
    const QString nazwa = NazwaBazy(path);
    QString cel = ask.plikWybierz(QStringLiteral("Zapisz bazę: ") + nazwa + QStringLiteral(" jako..."), path, true);
    if (cel.isEmpty())
        return;
    cel = QDir(fi.absolutePath()).absoluteFilePath(ZRozszerzeniem(cel));
    const QString tytul = core::ProgramTytul();
    if (TenSamPlik(cel, path)) {
        ask.komunikat(QMessageBox::Information, tytul,
                      QStringLiteral("Nie można zapisać bazy w miejsce istniejącej bazy: ") + shown(path));
        return;
    }
    // Another company's database is never overwritten: every entry of the
    // handy list counts, whether it was opened at start-up or not.
    if (const QString wpis = WpisListyBaz(cel); !wpis.isEmpty()) {
        ask.komunikat(QMessageBox::Information, tytul,
                      QStringLiteral("Plik %1 jest bazą z podręcznej listy baz (%2). Wskaż inną nazwę pliku.")
                          .arg(shown(cel), wpis));
        return;
    }
    const bool zastap = QFileInfo::exists(cel);
    if (zastap && !QFileInfo(cel).isFile()) {
        ask.komunikat(QMessageBox::Information, tytul,
                      QStringLiteral("%1 nie jest plikiem. Wskaż inną nazwę pliku.").arg(shown(cel)));
        return;
    }
    if (zastap) {
        // A file someone has open is not replaced.
        try {
            const platform::db::ExclusiveUse use(cel);
        } catch (const DbError &e) {
            ask.komunikat(QMessageBox::Information, tytul, e.message() + QStringLiteral(" Wskaż inną nazwę pliku."));
            return;
        }
    }
    if (zastap
        && !ask.pytanie(QMessageBox::Question, tytul,
                        QStringLiteral("Plik o nazwie ") + shown(cel)
                            + QStringLiteral(" istnieje na dysku. Zastąpić istniejący plik?"),
                        true))
        return;
    if (!OknaZamknij(QStringLiteral("Przed zapisaniem bazy wymagane jest zamknięcie wszystkich okien programu. "
                                    "Zamknąć okna i kontynuować?"),
                     ask))
        return;
    core::BaseDisconnect();
    StatusKoniec koniec;
    status(QStringLiteral("Zapisywanie bazy ") + nazwa + QStringLiteral("..."));
    core::Klepsydra klepsydra;
    const core::BazaWpis *w = wpisBiezacy();
    const QString haslo = w ? w->Haslo : QString();
    QString blad;
    QString kopia;
    try {
        std::optional<platform::db::ExclusiveUse> celUzycie;
        if (zastap) {
            // Nobody may open the file being replaced meanwhile; what it
            // held is kept as a safety copy first.
            celUzycie.emplace(cel);
            const QString folder = FolderKopiiRoboczych();
            const QString base = QFileInfo(cel).completeBaseName() + QStringLiteral(" przed zastąpieniem");
            kopia = KopiaBezpieczenstwa(folder, base, teraz());
            QString powodKopii;
            if (!kopiujPlik(cel, kopia, powodKopii))
                throw DbError(platform::db::err::General,
                              QStringLiteral("Nie można zapisać kopii zastępowanego pliku %1 (%2). Plik pozostał bez "
                                             "zmian.")
                                  .arg(shown(cel), powodKopii));
            KopieBezpieczenstwaPrzytnij(folder, base);
        }
        platform::db::copyDatabase(path, haslo, cel, zastap);
    } catch (const DbError &e) {
        blad = e.message();
        if (zajeta(e))
            blad += QStringLiteral(" Aby wykonać kopię bazy wymagane jest zamknięcie innych aplikacji korzystających z "
                                   "bazy.");
    }
    klepsydra.zwolnij();
    if (!blad.isEmpty())
        ask.komunikat(QMessageBox::Warning, QStringLiteral("Błąd kopiowania pliku: ") + shown(cel), blad);
    if (!BazaPolaczPonownie(QStringLiteral("Ponowne otwarcie bazy po zapisaniu nie powiodło się. Zamknij i uruchom "
                                           "program ponownie."),
                            ask))
        return;
    if (blad.isEmpty())
        ask.komunikat(QMessageBox::Information, QStringLiteral("Komunikat"),
                      QStringLiteral("Baza: ") + nazwa + QStringLiteral(" została zapisana w pliku: ") + shown(cel)
                          + QStringLiteral(". Program nadal pracuje na bazie: ") + nazwa + u'.'
                          + (kopia.isEmpty() ? QString()
                                             : QStringLiteral(" Poprzednia zawartość pliku została zachowana w pliku: ")
                                     + shown(kopia)));
}

// ---- Repair -------------------------------------------------------------------

void BaseReapir(const QString &path, Rozmowa &ask)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const QString plik = core::PlikNazwa(path);
    if (!ask.pytanie(QMessageBox::Question, core::ProgramTytul(),
                     QStringLiteral("Wykonana zostanie próba naprawy bazy danych ") + plik
                         + QStringLiteral(". Naprawić bazę danych?"),
                     true))
        return;
    if (!OknaZamknij(QStringLiteral("Przed wykonaniem naprawy bazy wymagane jest zamknięcie wszystkich okien "
                                    "programu. Zamknąć okna i kontynuować?"),
                     ask))
        return;
    core::BaseDisconnect();
    StatusKoniec koniec;
    status(QStringLiteral("Naprawa bazy ") + plik + QStringLiteral("..."));
    core::Klepsydra klepsydra;
    const core::BazaWpis *w = wpisBiezacy();
    const QString haslo = w ? w->Haslo : QString();
    const QString robocza = platform::db::maintenanceCopyPath(path);
    QString blad;
    QString kopia;
    QStringList uwagi;
    try {
        const platform::db::ExclusiveUse use(path);
        // The damaged file as it was, byte for byte.
        const QString folder = FolderKopiiRoboczych();
        const QString base = NazwaBazy(path) + QStringLiteral(" przed naprawą");
        kopia = KopiaBezpieczenstwa(folder, base, teraz());
        QString powodKopii;
        if (!kopiujPlik(path, kopia, powodKopii))
            throw DbError(platform::db::err::General,
                          QStringLiteral("Nie można zapisać kopii bazy przed naprawą w %1 (%2).")
                              .arg(shown(kopia), powodKopii));
        KopieBezpieczenstwaPrzytnij(folder, base);
        usunRoboczy(robocza);
        uwagi = platform::db::repairDatabase(path, haslo, robocza);
        const QString problem = sprawdzPlik(robocza, haslo);
        if (!problem.isEmpty())
            throw DbError(platform::db::err::Corrupt,
                          QStringLiteral("Naprawiona kopia nie przeszła sprawdzenia (%1).").arg(problem));
        platform::db::replaceFile(robocza, path);
    } catch (const DbError &e) {
        usunRoboczy(robocza);
        blad = e.message();
    }
    klepsydra.zwolnij();
    if (!blad.isEmpty())
        ask.komunikat(QMessageBox::Warning, core::ProgramTytul(),
                      QStringLiteral("Naprawa bazy: ") + plik + QStringLiteral(" nie powiodła się. ") + blad
                          + QStringLiteral(" Plik bazy pozostał bez zmian."));
    if (!BazaPolaczPonownie(QStringLiteral("Ponowne otwarcie bazy po naprawie nie powiodło się. Zamknij i uruchom "
                                           "program ponownie."),
                            ask)
        || !blad.isEmpty())
        return;
    QString tekst = QStringLiteral("Operacja naprawy bazy: ") + plik + QStringLiteral(" zakończyła się sukcesem.");
    if (!uwagi.isEmpty())
        tekst += QStringLiteral("\n\nUwagi:\n") + uwagi.mid(0, 10).join(u'\n');
    tekst += QStringLiteral("\n\nPlik bazy sprzed naprawy: ") + shown(kopia);
    ask.komunikat(QMessageBox::Information, QStringLiteral("Komunikat"), tekst);
}

// ---- Restore from a copy ---------------------------------------------------------

void BaseFromArchiw(const QString &path, Rozmowa &ask)
{
    const QString nazwa = NazwaBazy(path);
    // Where the backup copies of this database are made, with the name of
    // its current copy; the database's folder when no copies folder is set.
    QString folderKopii = FolderKopii(nazwa);
    if (folderKopii.isEmpty() || !QFileInfo(folderKopii).isDir())
        folderKopii = QFileInfo(path).absolutePath();
    const QString wybrana = ask.plikWybierz(QStringLiteral("Odtwórz z kopii: ") + nazwa,
                                            KopiaBiezaca(folderKopii, nazwa), false);
    if (wybrana.isEmpty())
        return;
    const QString tytul = core::ProgramTytul();
    if (TenSamPlik(wybrana, path)) {
        ask.komunikat(QMessageBox::Information, tytul,
                      QStringLiteral("Baza archiwalna nie może być aktualną wersją bazy: ") + shown(path));
        return;
    }
    if (!QFileInfo(wybrana).isFile()) {
        ask.komunikat(QMessageBox::Information, tytul, QStringLiteral("Nie ma pliku: ") + shown(wybrana));
        return;
    }
    if (!OknaZamknij(QStringLiteral("Przed odtworzeniem bazy wymagane jest zamknięcie wszystkich okien programu. "
                                    "Zamknąć okna i kontynuować?"),
                     ask))
        return;
    QString folder;
    try {
        folder = FolderKopiiRoboczych();
    } catch (const DbError &e) {
        ask.komunikat(QMessageBox::Warning, QStringLiteral("Komunikat"), e.message());
        return;
    }
    const QString dnia = QFileInfo(wybrana).lastModified().toString(QStringLiteral("dd-MM-yyyy HH:mm"));
    if (!ask.pytanie(QMessageBox::Question, QStringLiteral("Komunikat"),
                     QStringLiteral("Aktualna wersja bazy: ") + shown(path) + QStringLiteral(" zostanie zastąpiona kopią: ")
                         + shown(wybrana) + QStringLiteral(" z dnia ") + dnia
                         + QStringLiteral(". Przed zastąpieniem aktualna wersja bazy zostanie skopiowana do katalogu "
                                          "roboczego: ")
                         + shown(folder) + QStringLiteral(". Zastąpić aktualną wersję bazy kopią?"),
                     false))
        return;

    // The copy must be a database this program can use: its password, its
    // structure and a user who logs in.
    QString haslo, uzytkownik;
    bool tylkoOdczyt = false;
    if (!core::BaseCheck(wybrana, haslo, tylkoOdczyt, uzytkownik, false, true, true, ask))
        return;

    core::BazaWpis *w = wpisBiezacy();
    const QString hasloBiezace = w ? w->Haslo : QString();
    core::BaseDisconnect();
    StatusKoniec koniec;
    status(QStringLiteral("Odtwarzanie bazy ") + nazwa + QStringLiteral("..."));
    core::Klepsydra klepsydra;
    // The chosen copy is copied beside the database and checked there, as
    // it will stand, before anything is replaced.
    const QString robocza = platform::db::maintenanceCopyPath(path);
    QString kopia;
    QString blad;
    bool podmieniona = false;
    {
        std::optional<platform::db::ExclusiveUse> use;
        try {
            use.emplace(path);
        } catch (const DbError &e) {
            blad = QStringLiteral("Błąd kopiowania pliku bazy: ") + shown(path) + QStringLiteral(". ") + e.message()
                + QStringLiteral(" Baza nie została odtworzona.");
        }
        if (blad.isEmpty()) {
            QString problem;
            if (!kopiujPlik(wybrana, robocza, problem) || !(problem = sprawdzKopie(robocza, haslo)).isEmpty()) {
                usunRoboczy(robocza);
                blad = QStringLiteral("Kopia: ") + shown(wybrana)
                    + QStringLiteral(" nie może zostać odtworzona (%1). Aktualna wersja bazy pozostała bez zmian.")
                          .arg(problem);
            }
        }
        if (blad.isEmpty()) {
            try {
                const QString base = nazwa;
                kopia = KopiaBezpieczenstwa(folder, base, teraz());
                platform::db::copyDatabase(path, hasloBiezace, kopia);
                KopieBezpieczenstwaPrzytnij(folder, base);
            } catch (const DbError &e) {
                usunRoboczy(robocza);
                blad = QStringLiteral("Błąd kopiowania pliku bazy: ") + shown(path) + QStringLiteral(". ") + e.message()
                    + QStringLiteral(" Baza nie została odtworzona.");
            }
        }
        if (blad.isEmpty()) {
            try {
                platform::db::replaceFile(robocza, path);
                podmieniona = true;
            } catch (const DbError &e) {
                usunRoboczy(robocza);
                blad = QStringLiteral("Błąd kopiowania pliku z archiwum: ") + shown(wybrana) + QStringLiteral(" (")
                    + e.message() + QStringLiteral("). Aktualna wersja bazy pozostała bez zmian.");
            }
        }
    }
    if (podmieniona && w) {
        w->Haslo = haslo;
        w->TylkoOdczyt = tylkoOdczyt;
        w->Uzytkownik = uzytkownik;
    }
    klepsydra.zwolnij();
    if (!blad.isEmpty()) {
        ask.komunikat(QMessageBox::Warning, QStringLiteral("Komunikat"), blad);
        BazaPolaczPonownie(QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom program ponownie."),
                           ask);
        return;
    }
    if (w && core::BaseConnect(w->Folder, w->Haslo, w->TylkoOdczyt, false)) {
        core::BaseSetUser(core::BazaDb, w->Uzytkownik);
        ask.komunikat(QMessageBox::Information, QStringLiteral("Komunikat"),
                      QStringLiteral("Baza: ") + nazwa + QStringLiteral(" została odtworzona z kopii: ") + shown(wybrana)
                          + QStringLiteral(". Poprzednia wersja bazy znajduje się w pliku: ") + shown(kopia));
        return;
    }
    // The restored file does not open: the previous one goes back.
    QString powodKopii;
    const bool cofnieta = kopiujPlik(kopia, path, powodKopii);
    if (w) {
        w->Haslo = hasloBiezace;
    }
    if (!cofnieta) {
        ask.komunikat(QMessageBox::Critical, QStringLiteral("Komunikat"),
                      QStringLiteral("Baza nie została odtworzona (%1). Ostatnia wersja bazy znajduje się w pliku: %2.")
                          .arg(powodKopii, shown(kopia)));
        core::OknoGlowneGet().menuBaseEnable(false);
        return;
    }
    ask.komunikat(QMessageBox::Warning, QStringLiteral("Komunikat"),
                  QStringLiteral("Odtworzonej bazy nie można otworzyć. Przywrócona została poprzednia wersja bazy."));
    BazaPolaczPonownie(QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom program ponownie."),
                       ask);
}

// ---- Rename ------------------------------------------------------------------------

QString SciezkaPoZmianieNazwy(const QString &path, const QString &newName)
{
    return QFileInfo(path).absoluteDir().filePath(newName + QStringLiteral(".mdb"));
}

QString NazwaZmianaBlad(const QString &path, const QString &oldName, const QString &newName)
{
    const QString zla = NazwaBazyBlad(newName);
    if (!zla.isEmpty())
        return zla;
    QStringList klucze;
    core::RegKeyEnum(core::kKluczBazy, klucze);
    for (const QString &k : std::as_const(klucze))
        if (!k.isEmpty() && k.compare(oldName, Qt::CaseInsensitive) != 0 && k.compare(newName, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Na podręcznej liście baz jest już baza o nazwie: ") + k
                + QStringLiteral(". Podaj inną nazwę.");
    const QString newPath = SciezkaPoZmianieNazwy(path, newName);
    if (QFileInfo::exists(newPath) && !TenSamPlik(newPath, path))
        return QStringLiteral("Baza danych o nazwie: ") + newName
            + QStringLiteral(" istnieje na dysku. Nazwa bazy nie została zmieniona: podaj inną nazwę albo przenieś "
                             "istniejący plik.");
    return QString();
}

namespace {

// Renames the file `path` to `newPath` without replacing anything; a
// change of case only on a file system that ignores case goes through a
// name of its own.
bool plikZmienNazwe(const QString &path, const QString &newPath)
{
    if (TenSamPlik(newPath, path)) {
        const QString posrednia = path + QStringLiteral(".zmiana.tmp");
        return platform::db::renameNoReplace(path, posrednia) && platform::db::renameNoReplace(posrednia, newPath);
    }
    return platform::db::renameNoReplace(path, newPath);
}

// The program settings naming a handy-list entry follow its new name: the
// database opened first and the one used last (stored and cached).
void nazwaWUstawieniach(const QString &oldName, const QString &newName)
{
    const QString klucz = core::ProgramKluczBiezacy();
    for (const QString &nazwa : {core::kBazaStartowa, QStringLiteral("Baza")})
        if (core::RegValueQuery(klucz, nazwa).toString().compare(oldName, Qt::CaseInsensitive) == 0)
            core::RegWrite(klucz, nazwa, newName);
    if (core::RegParProgRead(QStringLiteral("Baza"), QString()).compare(oldName, Qt::CaseInsensitive) == 0)
        core::RegParProgSave(QStringLiteral("Baza"), newName);
}

} // namespace

bool WpisZmienNazwe(const QString &path, const QString &oldName, const QString &newName, Rozmowa &ask)
{
    if (oldName == newName)
        return true;
    const QString tytul = kZmianaNazwyTytul;
    if (core::BazaPolaczona && TenSamPlik(core::BazaDb.path(), path)) {
        ask.komunikat(QMessageBox::Information, tytul,
                      QStringLiteral("Baza: ") + oldName
                          + QStringLiteral(" jest otwarta w programie. Nazwę otwartej bazy zmienisz poleceniem "
                                           "Właściwości w menu Baza."));
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        ask.komunikat(QMessageBox::Warning, tytul,
                      QStringLiteral("Brak dostępu do pliku bazy: ") + shown(path)
                          + QStringLiteral(". Nazwa bazy nie została zmieniona."));
        return false;
    }
    const QString zla = NazwaZmianaBlad(path, oldName, newName);
    if (!zla.isEmpty()) {
        ask.komunikat(QMessageBox::Warning, tytul, zla);
        return false;
    }
    const QString newPath = SciezkaPoZmianieNazwy(path, newName);
    QString blad;
    bool zmieniona = false;
    try {
        core::Klepsydra klepsydra;
        // Nobody may have the file open while it changes its name.
        const platform::db::ExclusiveUse use(path);
        zmieniona = plikZmienNazwe(path, newPath);
        if (zmieniona)
            QFile::remove(platform::db::useLockPath(path));
        else
            blad = QStringLiteral("Błąd zmiany nazwy bazy: ") + oldName
                + QStringLiteral(". Sprawdź uprawnienia do folderu bazy. Baza pozostała pod dawną nazwą.");
    } catch (const DbError &e) {
        blad = QStringLiteral("Błąd zmiany nazwy bazy: ") + oldName + QStringLiteral(". ") + e.message();
    }
    if (!zmieniona) {
        ask.komunikat(QMessageBox::Warning, tytul, blad);
        return false;
    }
    core::RegBaseKeyRename(oldName, newName, newPath);
    nazwaWUstawieniach(oldName, newName);
    // A database of the main window's combo (not the open one) keeps its
    // place there under the new name.
    for (core::BazaWpis &w : core::BazaLista)
        if (TenSamPlik(w.Folder, path) || w.Folder == path) {
            w.Nazwa = newName;
            w.Folder = newPath;
            if (platform::controls::WolCombo *combo = core::OknoGlowneGet().cmbBaza()) {
                const QString wybrana = combo->value().toString();
                core::BaseComboReload(*combo);
                const bool blocked = combo->blockClick();
                combo->setBlockClick(true);
                combo->setValue(wybrana == path ? newPath : wybrana);
                combo->setBlockClick(blocked);
            }
        }
    return true;
}

bool BaseRename(const QString &path, const QString &oldName, const QString &newName, Rozmowa &ask)
{
    if (oldName == newName)
        return true;
    const QString tytul = kZmianaNazwyTytul;
    const QString zla = NazwaZmianaBlad(path, oldName, newName);
    if (!zla.isEmpty()) {
        ask.komunikat(QMessageBox::Warning, tytul, zla);
        return false;
    }
    const QString newPath = SciezkaPoZmianieNazwy(path, newName);
    core::BaseDisconnect();
    core::Klepsydra klepsydra;
    core::BazaWpis *w = wpisBiezacy();
    const QString haslo = w ? w->Haslo : QString();
    QString blad;
    QString kopia;
    bool zmieniona = false;
    try {
        const platform::db::ExclusiveUse use(path);
        const QString folder = FolderKopiiRoboczych();
        const QString base = oldName + QStringLiteral(" przed zmianą nazwy");
        kopia = KopiaBezpieczenstwa(folder, base, teraz());
        platform::db::copyDatabase(path, haslo, kopia);
        KopieBezpieczenstwaPrzytnij(folder, base);
        zmieniona = plikZmienNazwe(path, newPath);
        if (!zmieniona)
            blad = QStringLiteral("Błąd zmiany nazwy bazy: ") + oldName
                + QStringLiteral(". Sprawdź uprawnienia do folderu bazy. Baza pozostała pod dawną nazwą.");
        else
            QFile::remove(platform::db::useLockPath(path));
    } catch (const DbError &e) {
        blad = QStringLiteral("Błąd zmiany nazwy bazy: ") + oldName + QStringLiteral(". ") + e.message();
    }
    if (zmieniona) {
        core::RegBaseKeyRename(oldName, newName, newPath);
        nazwaWUstawieniach(oldName, newName);
        if (w) {
            w->Nazwa = newName;
            w->Folder = newPath;
        }
        if (platform::controls::WolCombo *combo = core::OknoGlowneGet().cmbBaza()) {
            core::BaseComboReload(*combo);
            const bool blocked = combo->blockClick();
            combo->setBlockClick(true);
            combo->setValue(newPath);
            combo->setBlockClick(blocked);
        }
    }
    klepsydra.zwolnij();
    if (!blad.isEmpty())
        ask.komunikat(QMessageBox::Warning, tytul, blad);
    BazaPolaczPonownie(zmieniona ? QStringLiteral("Ponowne otwarcie bazy po zmianie nazwy nie powiodło się. Zamknij i "
                                                  "uruchom program ponownie.")
                                 : QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom program "
                                                  "ponownie."),
                       ask);
    return zmieniona;
}

} // namespace admin
