#include "platform/files/zapispliku.h"

#include "platform/db/maintenance_shared.h"
#include "platform/db/neighbours.h"
#include "platform/db/uselock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <cstring>
#include <map>
#include <string_view>
#include <optional>

#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {

namespace {

UsterkaZapisu &usterka()
{
    static UsterkaZapisu u;
    return u;
}

QString natywna(const QString &path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

using Tozsamosc = std::pair<quint64, quint64>;

std::optional<Tozsamosc> tozsamosc(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Tozsamosc{quint64(st.st_dev), quint64(st.st_ino)};
}

// The database files the user agreed to replace, each under the name it
// was asked about (ZastapienieBazyDozwolone), until a writer takes it.
std::map<QString, Tozsamosc> &dozwolone()
{
    static std::map<QString, Tozsamosc> m;
    return m;
}

QString klucz(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

// The writer may replace what stands under `path`: "" when it may, else
// the sentence that refuses it. An agreement to replace a database is
// taken (`zabierz`) as the writer begins; `baza` says that what it
// replaces is one.
QString odmowaCelu(const QString &path, bool zabierz, bool *baza = nullptr)
{
    const CelZapisu cel = RodzajCelu(path);
    if (baza)
        *baza = cel == CelZapisu::Baza;
    if (cel == CelZapisu::BazaOtwarta)
        return BazaNieDoZastapienia(path, true);
    if (cel != CelZapisu::Baza)
        return {};
    auto &m = dozwolone();
    const auto it = m.find(klucz(path));
    const bool zgoda = it != m.end() && tozsamosc(path) == std::optional<Tozsamosc>(it->second);
    if (zabierz && it != m.end())
        m.erase(it);
    return zgoda ? QString() : BazaNieDoZastapienia(path, false);
}

// The file a symbolic link names, through every link on the way: the new
// content replaces that file and the link stays a link. Empty for links
// that lead round in a circle.
QString plikWskazany(const QString &path)
{
    QString p = QFileInfo(path).absoluteFilePath();
    for (int krok = 0; krok < 40; ++krok) {
        const QFileInfo fi(p);
        if (!fi.isSymLink())
            return p;
        const QString cel = fi.symLinkTarget();
        if (cel.isEmpty())
            return p;
        p = cel;
    }
    return {};
}

// The longest name, in bytes, the file system of `folder` takes.
qsizetype najdluzszaNazwa(const QString &folder)
{
    const long n = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return n > 0 ? qsizetype(n) : 255;
}

// The hidden name of the new file beside `cel`, kept within the longest name
// the folder takes: a long name gives up its end, never a whole character.
QString nazwaTymczasowa(const QFileInfo &cel, const QString &los, qsizetype najwiecej)
{
    const QString reszta = QLatin1Char('.') + los + QStringLiteral(".tmp");
    QString nazwa = cel.fileName();
    const qsizetype miejsce = najwiecej - 1 - QFile::encodeName(reszta).size();
    while (!nazwa.isEmpty() && QFile::encodeName(nazwa).size() > miejsce)
        nazwa.chop(nazwa.size() > 1 && nazwa.back().isLowSurrogate() ? 2 : 1);
    return cel.absolutePath() + QStringLiteral("/.") + nazwa + reszta;
}

} // namespace

namespace {

// An encrypted database carries no mark: its pages read as random bytes.
// Its shape shows it all the same: a size that is a whole number of cipher
// pages (1024 bytes, the smaller of the two sizes, divides both), and a
// first page of no known format whose bytes spread over nearly every
// value, as a cipher's output does (a document, a picture or an archive
// begins with its format's mark; text and most other files repeat far
// fewer values).
bool ksztaltBazySzyfrowanej(qint64 size, const QByteArray &strona)
{
    using namespace std::string_view_literals;
    constexpr qint64 kStrona = 1024;
    if (size < kStrona || size % kStrona != 0 || strona.size() < kStrona)
        return false;
    static constexpr std::string_view znaki[] = {"%PDF"sv, "PK\x03\x04"sv, "\x89PNG"sv, "\xFF\xD8\xFF"sv, "GIF8"sv,
                                                 "\x1F\x8B\x08"sv, "7z\xBC\xAF"sv, "Rar!"sv, "\xD0\xCF\x11\xE0"sv};
    const std::string_view poczatek(strona.constData(), size_t(strona.size()));
    for (const std::string_view znak : znaki)
        if (poczatek.starts_with(znak))
            return false;
    bool jest[256] = {};
    int rozne = 0;
    for (qsizetype i = 0; i < kStrona; ++i)
        if (!std::exchange(jest[quint8(strona[i])], true))
            ++rozne;
    // 1024 random bytes take about 251 of the 256 values.
    return rozne >= 224;
}

} // namespace

CelZapisu RodzajCelu(const QString &path)
{
    if (path.isEmpty())
        return CelZapisu::Brak;
    // The file a link names is the one written over: it is weighed under
    // its own name.
    const QString plik = plikWskazany(path);
    if (plik.isEmpty())
        return CelZapisu::Brak;
    const QByteArray name = QFile::encodeName(plik);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return CelZapisu::Brak;
    if (platform::db::usedByProgram(plik))
        return CelZapisu::BazaOtwarta;
    for (const QString &n : {path, plik})
        if (n.endsWith(QLatin1StringView(".mdb"), Qt::CaseInsensitive))
            return CelZapisu::Baza;
    QByteArray strona(1024, '\0');
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return CelZapisu::Plik;
    const ssize_t n = ::pread(fd, strona.data(), size_t(strona.size()), 0);
    ::close(fd);
    strona.truncate(n < 0 ? 0 : qsizetype(n));
    if (platform::db::fileHeader(strona.constData(), strona.size()).plain())
        return CelZapisu::Baza;
    return ksztaltBazySzyfrowanej(qint64(st.st_size), strona) ? CelZapisu::Baza : CelZapisu::Plik;
}

QString DowiazanieDoNiczego(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isSymLink())
        return {};
    const QString plik = plikWskazany(path);
    struct stat st {};
    if (plik.isEmpty() || ::lstat(QFile::encodeName(plik).constData(), &st) == 0)
        return {};
    return QStringLiteral("%1 jest dowiązaniem symbolicznym do pliku %2, którego nie ma: program nie tworzy pliku pod "
                          "nazwą, którą wskazuje dowiązanie, i nic nie zapisał. Wskaż inną nazwę pliku.")
        .arg(natywna(path), QDir::toNativeSeparators(plik));
}

void ZastapienieBazyDozwolone(const QString &path)
{
    if (const std::optional<Tozsamosc> t = tozsamosc(path))
        dozwolone()[klucz(path)] = *t;
}

QString BazaNieDoZastapienia(const QString &path, bool otwarta)
{
    return otwarta ? QStringLiteral("Plik %1 jest plikiem bazy danych otwartej w programie: nie można go zastąpić. "
                                    "Wskaż inną nazwę pliku.")
                         .arg(natywna(path))
                   : QStringLiteral("Plik %1 jest plikiem bazy danych: nie zastąpiono go. Wskaż inną nazwę pliku.")
                         .arg(natywna(path));
}

// Each write of the file checked; small pieces gathered into larger writes; the
// first failure is kept and every later write refused.
class ZapisPliku::Device : public QIODevice {
public:
    Device(int fd, QString target) : m_fd(fd), m_target(std::move(target)) {}
    ~Device() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isSequential() const override { return true; }
    int fd() const { return m_fd; }
    int error() const { return m_error; }
    void setError(int e)
    {
        if (!m_error)
            m_error = e;
    }
    int closeFile()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 ? ::close(fd) : 0;
    }

    // Writes out what is held; false (the error kept) on a failure.
    bool flushHeld()
    {
        if (m_held.isEmpty())
            return !m_error;
        const QByteArray held = std::exchange(m_held, QByteArray());
        return put(held.constData(), held.size()) == held.size();
    }
    qint64 written() const { return m_written + m_held.size(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // A writer of many small pieces (a PDF) is gathered into 64 KB writes.
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_error || m_fd < 0)
            return -1;
        m_held.append(data, size);
        if (m_held.size() >= kHeld && !flushHeld())
            return -1;
        return size;
    }

private:
    static constexpr qsizetype kHeld = 64 * 1024;
    qint64 put(const char *data, qint64 size)
    {
        if (m_error || m_fd < 0)
            return -1;
        if (usterka()) {
            if (const int e = usterka()(m_target, m_written, size)) {
                m_error = e;
                return -1;
            }
        }
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                m_error = errno;
                return -1;
            }
            if (n == 0) {
                m_error = ENOSPC;
                return -1;
            }
            done += n;
        }
        m_written += done;
        return done;
    }

    QByteArray m_held;
    int m_fd;
    QString m_target;
    int m_error = 0;
    qint64 m_written = 0;
};

ZapisPliku::ZapisPliku(const QString &path) : m_path(path) {}

ZapisPliku::~ZapisPliku()
{
    if (!m_done)
        cancel();
}

bool ZapisPliku::fail(int error)
{
    m_errno = error;
    m_error = BladZapisu(m_cel.isEmpty() ? m_path : m_cel, error);
    cancel();
    return false;
}

bool ZapisPliku::odmow(const QString &tekst)
{
    m_errno = 0;
    m_error = tekst;
    cancel();
    return false;
}

bool ZapisPliku::open()
{
    m_error.clear();
    m_errno = 0;
    m_done = false;
    m_baza = false;
    m_cel.clear();
    if (m_path.isEmpty())
        return fail(ENOENT);
    m_cel = plikWskazany(m_path);
    if (m_cel.isEmpty())
        return fail(ELOOP);
    if (const QString odmowa = DowiazanieDoNiczego(m_path); !odmowa.isEmpty())
        return odmow(odmowa);
    const QFileInfo cel(m_cel);
    if (cel.isDir())
        return fail(EISDIR);
    // A database file is no file to write over (RodzajCelu).
    if (const QString odmowa = odmowaCelu(m_path, true, &m_baza); !odmowa.isEmpty())
        return odmow(odmowa);
    if (m_baza) {
        // What the engine would read with the database and is not its own
        // stays, and so does the database.
        try {
            platform::db::maint::refuseStrayNeighbours(m_cel, m_path);
        } catch (const platform::db::DbError &e) {
            return odmow(e.message());
        }
    }
    const qsizetype najwiecej = najdluzszaNazwa(cel.absolutePath());
    if (QFile::encodeName(cel.fileName()).size() > najwiecej)
        return fail(ENAMETOOLONG);
    // The mode the old file had, else what a new file gets under the umask.
    struct stat st {};
    mode_t mode = 0666;
    const bool byl = ::stat(QFile::encodeName(cel.absoluteFilePath()).constData(), &st) == 0;
    if (byl)
        mode = st.st_mode & 07777;
    for (int proba = 0; proba < 20; ++proba) {
        m_temp = nazwaTymczasowa(cel, QString::number(QRandomGenerator::global()->generate(), 36), najwiecej);
        const int fd = ::open(QFile::encodeName(m_temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            const int e = errno;
            m_temp.clear();
            return fail(e);
        }
        if (byl)
            (void)::fchmod(fd, mode);
        else {
            const mode_t maska = ::umask(0);
            ::umask(maska);
            (void)::fchmod(fd, 0666 & ~maska);
        }
        m_device = std::make_unique<Device>(fd, m_path);
        m_device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        return true;
    }
    m_temp.clear();
    return fail(EEXIST);
}

QIODevice *ZapisPliku::device() { return m_device.get(); }

bool ZapisPliku::write(const QByteArray &bytes)
{
    if (!m_device)
        return false;
    if (m_device->write(bytes) == bytes.size() && m_device->flushHeld())
        return true;
    return fail(m_device->error() ? m_device->error() : EIO);
}

qint64 ZapisPliku::written() const { return m_device ? m_device->written() : 0; }

bool ZapisPliku::commit()
{
    if (!m_device)
        return m_errno ? false : fail(EBADF);
    if (!m_device->flushHeld() || m_device->error())
        return fail(m_device->error() ? m_device->error() : EIO);
    const int fd = m_device->fd();
    if (::fsync(fd) != 0)
        return fail(errno);
    // What the disk holds is what was written: a write the system took and
    // then could not place shows here.
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(errno);
    if (st.st_size != m_device->written())
        return fail(ENOSPC);
    if (m_device->closeFile() != 0)
        return fail(errno);
    // Opened by the program meanwhile: still no file to write over.
    if (RodzajCelu(m_path) == CelZapisu::BazaOtwarta)
        return odmow(BazaNieDoZastapienia(m_path, true));
    if (::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_cel).constData()) != 0)
        return fail(errno);
    m_temp.clear();
    m_device.reset();
    m_done = true;
    // The database replaced takes its log, the log's index and its journal
    // with it: left there, they would be read with whatever database next
    // takes the name.
    if (m_baza)
        for (const char *obok : {"-wal", "-shm", "-journal"}) {
            const QByteArray nazwa = QFile::encodeName(m_cel + QLatin1StringView(obok));
            struct stat obokSt {};
            if (::lstat(nazwa.constData(), &obokSt) == 0 && S_ISREG(obokSt.st_mode))
                ::unlink(nazwa.constData());
        }
    // The new name in the folder reaches the disk too; the file itself
    // already has (a failure here cannot give the old file back).
    (void)SynchronizujFolder(QFileInfo(m_cel).absolutePath());
    return true;
}

void ZapisPliku::cancel()
{
    m_device.reset();
    if (!m_temp.isEmpty()) {
        ::unlink(QFile::encodeName(m_temp).constData());
        m_temp.clear();
    }
    m_done = true;
}

bool ZapiszPlik(const QString &path, const QByteArray &bytes, QString *error)
{
    ZapisPliku z(path);
    if (z.open() && z.write(bytes) && z.commit())
        return true;
    if (error)
        *error = z.errorText();
    return false;
}

int SynchronizujFolder(const QString &folder)
{
    if (usterka()) {
        if (const int e = usterka()(folder, -1, 0))
            return e;
    }
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int e = 0;
    if (::fsync(fd) != 0)
        e = errno;
    ::close(fd);
    // A file system that cannot sync a folder (EINVAL) writes its entries
    // as it goes.
    return e == EINVAL ? 0 : e;
}

QString BladZapisu(const QString &path, int error, bool zachowana)
{
    const QString plik = natywna(path);
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    const QString zostaje = zachowana && QFileInfo::exists(path)
        ? QStringLiteral(" Poprzednia zawartość pliku została zachowana.")
        : QString();
    QString zdanie;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        zdanie = QStringLiteral("Brak miejsca na dysku: nie można zapisać pliku %1. Zwolnij miejsce na dysku albo "
                                "wskaż inny folder i spróbuj ponownie.")
                     .arg(plik);
        break;
    case EROFS:
        zdanie = QStringLiteral("Dysk lub udział z folderem %1 jest dostępny tylko do odczytu: nie można zapisać pliku %2. "
                                "Wskaż folder na dysku z prawem zapisu.")
                     .arg(folder, plik);
        break;
    case EACCES:
    case EPERM:
        zdanie = QStringLiteral("Brak prawa zapisu w folderze %1: nie można zapisać pliku %2. Wskaż inny folder albo "
                                "poproś administratora o prawo zapisu.")
                     .arg(folder, plik);
        break;
    case ENOENT:
    case ENOTDIR:
        zdanie = path.isEmpty() ? QStringLiteral("Nie podano nazwy pliku. Wskaż plik i spróbuj ponownie.")
                                : QStringLiteral("Folder %1 nie istnieje (mógł zostać usunięty lub odłączony): nie można "
                                                 "zapisać pliku %2. Wskaż istniejący folder.")
                                      .arg(folder, plik);
        break;
    case ENAMETOOLONG:
        zdanie = QStringLiteral("Nazwa pliku %1 jest za długa dla systemu plików. Skróć nazwę pliku albo wskaż "
                                "folder o krótszej ścieżce i spróbuj ponownie.")
                     .arg(plik);
        break;
    case ELOOP:
        zdanie = QStringLiteral("%1 jest dowiązaniem symbolicznym, które prowadzi w koło i nie wskazuje żadnego pliku. "
                                "Wskaż inny plik.")
                     .arg(plik);
        break;
    case EISDIR:
        zdanie = QStringLiteral("%1 jest nazwą folderu, nie pliku. Wskaż nazwę pliku.").arg(plik);
        break;
    case EIO:
        zdanie = QStringLiteral("Błąd wejścia-wyjścia dysku przy zapisie pliku %1 (dysk lub połączenie sieciowe "
                                "zawiodło). Sprawdź dysk lub połączenie i spróbuj ponownie.")
                     .arg(plik);
        break;
    default:
        zdanie = QStringLiteral("Nie można zapisać pliku %1 (błąd systemu nr %2). Sprawdź dysk i folder i spróbuj "
                                "ponownie.")
                     .arg(plik)
                     .arg(error);
        break;
    }
    return zdanie + zostaje;
}

void UstawUsterkeZapisu(UsterkaZapisu u) { usterka() = std::move(u); }

} // namespace platform::files
