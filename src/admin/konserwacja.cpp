/*
 * Decides whether a periodic maintenance run takes place, and supplies what surrounds such a run:
 * names and places for copies, removal of old ones, progress text, closing windows and
 * reconnecting. A run starts in decyzja, which reads the database's registry settings, lets
 * KonserwacjaNalezna compare the last run with the clock, and asks the user. Safety copies follow
 * a fixed path: the private folder is made, a free name is picked in it, and older copies matching
 * the same name pattern are pruned after the work. The open database is tracked in core's global
 * variables, so PlikPoKonserwacji has to record the resulting file before BazaPolaczPonownie opens
 * it.
 */
#include "admin/konserwacja.h"
#include "admin/konserwacja_wspolne.h"

#include "core/baza.h"
#include "core/foldery.h"
#include "core/programsettings.h"
#include "core/record.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/db/dberror.h"
#include "platform/db/maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// The run decision, the names and folders and the windows the routines
// share; the routines stand in files of their own: the compaction
// (konserwacja_kompaktuj.cpp), the backup copy and save as
// (konserwacja_kopia.cpp), the repair (konserwacja_napraw.cpp), the restore
// from a copy (konserwacja_odtworz.cpp) and the rename
// (konserwacja_nazwa.cpp), with the copies and checks of files they share in
// konserwacja_pliki.cpp.

namespace admin {

namespace konserwacja {

QDateTime teraz() { return KonserwacjaZegar ? KonserwacjaZegar() : QDateTime::currentDateTime(); }

void status(const QString &text) { core::OknoGlowneGet().statusText(text); }

// The progress callback holds `this`, so it may be used only while this object stands where it was
// built. It copies `opis`, because the reference would not outlive the constructor.
StatusKoniec::StatusKoniec(const QString &opis, bool przerwij)
    : m_praca(opis, przerwij),
      m_postep([this, opis](qint64 zrobione, qint64 wszystkie, const QString &co) {
          QString tekst = opis + QStringLiteral(": ") + co;
          // A total of zero or less leaves the percentage out and avoids a division by zero. With
          // 50 of 200 done the text gets " (25%)"; the clamp keeps a count beyond the total at
          // 100.
          if (wszystkie > 0)
              tekst += QStringLiteral(" (%1%)").arg(std::clamp<qint64>(zrobione * 100 / wszystkie, 0, 100));
          return m_praca.krok(zrobione, wszystkie, tekst + QStringLiteral("..."));
      })
{
    status(opis + QStringLiteral("..."));
}

StatusKoniec::~StatusKoniec()
{
    // Without a closing text, as when an exception or an early return leaves the scope, the status
    // line is emptied so that no progress text stays behind.
    if (!m_koniec)
        status(QString());
}

void StatusKoniec::koniec(const QString &tekst)
{
    // Set so that the destructor leaves the closing text on the status line.
    m_koniec = true;
    m_praca.koniec(tekst);
    status(tekst);
}

bool przerwano(const DbError &e) { return e.number() == platform::db::err::Interrupted; }

QString powod(const DbError &e) { return e.message(); }

bool zajeta(const DbError &e)
{
    return e.number() == platform::db::err::Exclusive || e.number() == platform::db::err::TableLocked
        || e.number() == platform::db::err::CouldNotUpdate;
}

// Returns nullopt when nothing is to run (switched off, not due, or declined), otherwise the
// confirmation setting, which the caller can use again: BaseDefrag leaves out its success message
// when it is "0".
std::optional<QString> decyzja(const QString &klucz, const Ustawienia &u, bool force, const QString &pytanie,
                               const QString &tytul, Rozmowa &ask)
{
    QString wlacz = core::RegRead(klucz, u.wlacz, QString());
    QString potwierdz = core::RegRead(klucz, u.potwierdz, QString());
    // A forced run overrides both stored settings in memory only: it goes ahead even when the
    // periodic run is switched off, and the user is still asked first.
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
    // Never run before: "?" stands for the last time.
    const QString tekst = pytanie.arg(ostatnio.isEmpty() ? QStringLiteral("?") : ostatnio);
    // The question is put only for the exact value "1"; any other value, an empty one included,
    // runs without asking.
    if (potwierdz == QLatin1String("1") && !ask.pytanie(core::MessageBox::Question, tytul, tekst, false))
        return std::nullopt;
    return potwierdz;
}

core::BazaWpis *wpisBiezacy() { return core::BazaBiezaca(); }

} // namespace konserwacja

using namespace konserwacja;

// ---- The run decision -------------------------------------------------------

QString DataKonserwacjiTekst(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Any time after the date is ignored. A text of the right shape with an impossible date, such as
// "31.02.2024", gives an invalid QDate and so nullopt, which KonserwacjaNalezna takes as due.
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
    // Anchored at the start only, so text after the number is ignored: "1.5 dni" gives 1.5 and
    // "dni 30" gives 0. Only a dot counts as the decimal sign: "1,5" gives 1.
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
    // Counting from midnight drops the hour of the last run: one made on 1 March at 17:00 with an
    // interval of "2" is due as soon as 3 March 00:00 has passed. An interval of 0 puts the term
    // at midnight of the last run's own day, so a later start on that day is due again.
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

// canonicalFilePath gives an empty text for a file that does not exist, so for such a file only
// the folder is resolved and the name is put back. If the folder is missing too, the absolute path
// is merely cleaned of "." and "..".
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
    // An empty path names no file, so two empty paths do not count as the same one.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists()) {
        struct stat sa {}, sb {};
        // Device and inode together identify a file, so hard links and symbolic links to it match
        // although their paths differ. When either call fails, the comparison falls back to the
        // resolved paths.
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

QString KopiaBiezaca(const QString &folder, const QString &nazwa)
{
    return QDir(folder).filePath(QStringLiteral("Kopia ") + core::TekstBezZnakowFormatu(nazwa) + QStringLiteral(".mdb"));
}

QString KopiaDzienna(const QString &folder, const QString &nazwa, const QDate &dzien)
{
    return QDir(folder).filePath(QStringLiteral("Kopia ") + core::TekstBezZnakowFormatu(nazwa) + QStringLiteral(" z dnia ")
                                 + dzien.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".mdb"));
}

QString FolderKopiiRoboczych()
{
    // The copies a user may need after a restore or a repair stay where
    // desktop cleaners do not look: the program's data folder, not the
    // cache.
    const QString folder = QDir(core::FolderDanychProgramu()).filePath(QStringLiteral("Kopie bezpieczeństwa"));
    QString blad;
    // The failure is thrown as DbError, so a routine such as BaseDefrag reports it in the same
    // handler as a database failure, before any copy is made.
    if (!core::FolderPrywatny(folder, &blad))
        throw DbError(platform::db::err::CannotOpen,
                      blad + QStringLiteral(" Kopia bezpieczeństwa bazy nie może zostać wykonana."));
    return folder;
}

QString KopiaBezpieczenstwa(const QString &folder, const QString &base, const QDateTime &when)
{
    const QString stem = core::TekstBezZnakowFormatu(base) + u' ' + when.toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    QString path = QDir(folder).filePath(stem + QStringLiteral(".mdb"));
    // Numbering starts at 2 because the name without a number counts as the first;
    // KopieBezpieczenstwaPrzytnij reads it the same way. The number is filled into the suffix
    // alone, so a percent sign in the base name is left untouched.
    for (int i = 2; QFileInfo::exists(path); ++i)
        path = QDir(folder).filePath(stem + QStringLiteral(" (%1).mdb").arg(i));
    return path;
}

void KopieBezpieczenstwaPrzytnij(const QString &folder, const QString &nazwaKopii, int ile)
{
    const QDir dir(folder);
    const QString base = core::TekstBezZnakowFormatu(nazwaKopii);
    // Must stay in step with the names KopiaBezpieczenstwa builds, or old copies are no longer
    // found. The wildcard listing alone is too wide: for the base "Firma" it also returns "Firma
    // przed defrag ..." files, which this anchored pattern turns away.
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
    // Newest first. The time text has a fixed width with the year in front, so comparing it as
    // text orders it by time; within one second the higher number is the later copy.
    std::sort(kopie.begin(), kopie.end(), [](const Kopia &a, const Kopia &b) {
        return a.chwila != b.chwila ? a.chwila > b.chwila : a.numer > b.numer;
    });
    // With five copies and `ile` 3, those at indexes 3 and 4 are removed. A negative `ile` counts
    // as 0 and removes them all.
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

// An empty list also results when the backup folder is not set or does not exist, so it does not
// prove that copies were looked at.
QStringList KopieBezHasla(const QString &nazwa)
{
    QStringList kopie;
    const QString folder = FolderKopii(nazwa);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return kopie;
    const QString biezaca = QFileInfo(KopiaBiezaca(folder, nazwa)).fileName();
    const QString odlozona = QStringLiteral("Temp ") + biezaca;
    const QString dzienna = QStringLiteral("Kopia ") + nazwa + QStringLiteral(" z dnia ");
    static const QRegularExpression dzien(QStringLiteral("^\\d\\d-\\d\\d-\\d\\d\\d\\d\\.mdb$"));
    for (const QFileInfo &plik : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString n = plik.fileName();
        // The names are matched in full, so copies of a database whose name merely begins with
        // `nazwa` are left out. The file itself is examined only once its name fits.
        const bool kopia = n == biezaca || n == odlozona
            || (n.startsWith(dzienna) && dzien.match(n.mid(dzienna.size())).hasMatch());
        if (kopia && platform::db::isPlainDatabaseFile(plik.filePath()))
            kopie << plik.filePath();
    }
    return kopie;
}

void PozostalosciKopiiUsun(const QString &path)
{
    const QString nazwa = NazwaBazy(path);
    const QString wlasny = core::RegRead(KluczBazy(nazwa), QStringLiteral("Kopia folder"), QString());
    // And the folder of a "Zapisz jako" that did not end.
    const QString zapis = core::RegRead(KluczBazy(nazwa), kZapisFolder, QString());
    // Both the database's own folder and the general one are searched, where FolderKopii would
    // give only one of them.
    for (const QString &folder : {QFileInfo(path).absolutePath(), wlasny, core::FolderArchiwum, zapis})
        platform::db::removeLeftoverCopiesIn(folder);
}

// ---- Windows and the connection ----------------------------------------------

void PlikPoKonserwacji(const QString &path, const platform::db::ExclusiveUse &use, const QString &nowaNazwa)
{
    // The paths are compared as plain text, and maintenance of a database other than the open one
    // leaves the globals alone. Once a rename is recorded, a later call has to pass the new path
    // to have an effect.
    if (path != core::BazaPlikNazwa)
        return;
    core::BazaPlik = use.file();
    core::BazaPlikPoKonserwacji = true;
    if (!nowaNazwa.isEmpty())
        core::BazaPlikNazwa = nowaNazwa;
}

bool OknaZamknij(const QString &pytanie, Rozmowa &ask, QWidget *keep)
{
    QWidget *glowne = core::OknoGlowneGet().okno();
    bool inne = false;
    // The main window, `keep` and the menu window do not count, so the user is not asked when only
    // these are loaded.
    for (QWidget *w : forms_common::LoadedForms())
        if (w != glowne && w != keep && w->objectName() != QLatin1String("mdiMenu"))
            inne = true;
    if (!inne)
        return true;
    if (!ask.pytanie(core::MessageBox::Question, QStringLiteral("Komunikat"), pytanie, false))
        return false;
    return forms_common::FormCloseAll(keep ? keep->objectName() : QString());
}

bool BazaPolaczPonownie(const QString &blad, Rozmowa &ask)
{
    core::BazaWpis *w = wpisBiezacy();
    // Only the file that was open, or the one maintenance put in its place:
    // a file put under the name meanwhile is never opened without a word.
    QString inny;
    if (w && core::BaseConnectSame(w->Folder, w->Haslo.tekst(), w->TylkoOdczyt, core::BazaPlikDla(w->Folder), inny))
        return true;
    // Reached also when there is no current entry; `inny` is then empty and the caller's text is
    // shown. When the connection attempt filled `inny`, that more exact reason takes its place.
    ask.komunikat(core::MessageBox::Critical, QStringLiteral("Błąd otwarcia bazy"), inny.isEmpty() ? blad : inny);
    core::OknoGlowneGet().menuBaseEnable(false);
    return false;
}

} // namespace admin
