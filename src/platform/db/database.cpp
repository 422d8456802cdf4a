#include "platform/db/database.h"
#include "platform/db/errormap.h"
#include "platform/db/mappedread.h"
#include "platform/db/neighbours.h"
#include "platform/db/pagememory.h"
#include "platform/db/pagecipher.h"
#include "platform/db/threadtraces.h"

#include "platform/db/functions.h"
#include "platform/db/maintenance.h"
#include "platform/db/uselock.h"

#include <sqlite3.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringDecoder>

#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::db {

namespace {

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// "1 bajt", "2 bajty", "5 bajtów", "22 bajty", "112 bajtów".
QString bajtow(int n)
{
    const int last = n % 10, lastTwo = n % 100;
    const char *word = n == 1 ? "bajt"
                       : last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? "bajty"
                                                                                  : "bajtów";
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

// How a file looks before SQLite opens it.
enum class FileKind { Missing, Empty, Plain, Encrypted };

// Whether the first page of a file that is not a plain database can be an
// encrypted one. An encrypted page is indistinguishable from random bytes
// and begins with a random salt; a salt of zeros, or a page that reads as
// text from start to end, is something else.
bool couldBeEncrypted(const QByteArray &firstPage)
{
    const QByteArray salt = firstPage.left(16);
    if (salt.count('\0') == salt.size())
        return false;
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder(firstPage);
    if (decoder.hasError())
        return true;
    for (const QChar c : text)
        if (!c.isPrint() && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f')
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// TableInfo
// ---------------------------------------------------------------------------

const FieldInfo *TableInfo::field(const QString &column) const
{
    for (const FieldInfo &f : fields)
        if (f.name.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Database
// ---------------------------------------------------------------------------

bool isCipherPageSize(int size)
{
    return size == kOldCipherPageSize || size == kNewCipherPageSize;
}

namespace {

struct KnownPageSizes {
    QMutex mutex;
    QHash<QString, int> sizes;   // absolute path -> page size
};

KnownPageSizes &knownPageSizes()
{
    static KnownPageSizes known;
    return known;
}

} // namespace

int knownCipherPageSize(const QString &path)
{
    KnownPageSizes &k = knownPageSizes();
    const QMutexLocker lock(&k.mutex);
    return k.sizes.value(QFileInfo(path).absoluteFilePath(), 0);
}

void rememberCipherPageSize(const QString &path, int size)
{
    KnownPageSizes &k = knownPageSizes();
    const QMutexLocker lock(&k.mutex);
    const QString key = QFileInfo(path).absoluteFilePath();
    if (isCipherPageSize(size))
        k.sizes.insert(key, size);
    else
        k.sizes.remove(key);
}

namespace {

quint64 nextOpenId()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

// Overwrites a secret's bytes before its memory goes back (the compiler
// may not drop the stores: they go through a volatile pointer).
void wipe(QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    volatile char *p = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        p[i] = 0;
}

void wipe(QString &text)
{
    if (text.isEmpty())
        return;
    volatile char16_t *p = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        p[i] = 0;
}

} // namespace

Database::Database() = default;

Database::~Database()
{
    close();
}

namespace {

// Page 1 of the file at `path` as the engine would read it: a plain file's
// first page, or an encrypted file's first page that opens under
// `password` on one of the page sizes (the first that does). Nothing when
// no such page can be read. Used to tell why an open failed.
struct FirstPage {
    FileHeader header;     // the plain header (an encrypted file's in the clear)
    int pageSize = 0;      // an encrypted file's page size; 0 for a plain file
};

std::optional<FirstPage> readFirstPage(const QString &path, const QString &password, const std::vector<int> &pageSizes)
{
    EngineFile file;
    if (file.open(QFile::encodeName(path).constData()) != 0)
        return std::nullopt;
    FirstPage first;
    first.header = fileHeader(file.handle());
    if (first.header.length < FileHeader::kSize)
        return std::nullopt;
    if (first.header.plain())
        return first;
    if (password.isEmpty())
        return std::nullopt;
    QByteArray pass = password.toUtf8();
    const PageKeys keys(std::string_view(pass.constData(), std::size_t(pass.size())), first.header.bytes);
    wipe(pass);
    for (const int pageSize : pageSizes) {
        if (!keys.valid() || !isCipherPageSize(pageSize))
            continue;
        QByteArray page(pageSize, '\0');
        auto *bytes = reinterpret_cast<unsigned char *>(page.data());
        if (file.read(bytes, pageSize, 0) == pageSize && keys.openPage(bytes, bytes, pageSize, 1)) {
            first.header = fileHeader(bytes, pageSize, first.header.fileSize);
            first.pageSize = pageSize;
            OPENSSL_cleanse(bytes, std::size_t(pageSize));
            return first;
        }
        OPENSSL_cleanse(bytes, std::size_t(pageSize));
    }
    return std::nullopt;
}

// A file whose first page asks for a write-ahead log (file format 2).
bool usesWriteAheadLog(const FileHeader &header)
{
    return header.bytes[18] == 2 || header.bytes[19] == 2;
}

// The password of an encrypted file is held only masked by random bytes.
DbError noRandomBytes(const QString &shown)
{
    return DbError(err::CannotOpen,
                   QStringLiteral("Nie można otworzyć zaszyfrowanej bazy danych „%1”: system nie dostarczył "
                                  "liczb losowych potrzebnych do ochrony hasła w pamięci. Spróbuj ponownie.")
                       .arg(shown));
}

// Whether `password` is the key of the encrypted file at `path` although
// its first page does not open: a later page authenticates under it (see
// pagecipher.h for the format). Only asked when the first page refused the
// password.
bool laterPageOpens(const QString &path, const QString &password, const std::vector<int> &pageSizes)
{
    EngineFile file;
    unsigned char salt[kCipherSaltSize];
    if (file.open(QFile::encodeName(path).constData()) != 0 || file.read(salt, kCipherSaltSize, 0) != kCipherSaltSize)
        return false;
    QByteArray pass = password.toUtf8();
    const PageKeys keys(std::string_view(pass.constData(), std::size_t(pass.size())), salt);
    wipe(pass);
    bool opens = false;
    for (const int pageSize : pageSizes) {
        if (!keys.valid() || opens || !isCipherPageSize(pageSize))
            continue;
        std::vector<unsigned char> page(std::size_t(pageSize), 0);
        for (quint32 number = 2; number <= 3 && !opens; ++number) {
            if (file.read(page.data(), pageSize, qint64(number - 1) * pageSize) != pageSize)
                break;
            opens = keys.openPage(page.data(), page.data(), pageSize, number);
        }
        OPENSSL_cleanse(page.data(), page.size());
    }
    return opens;
}

} // namespace

DbError nameTooLong(const QString &path, int limit)
{
    return DbError(err::CannotOpen,
                   QStringLiteral("Nazwa pliku bazy danych „%1” jest za długa: może mieć najwyżej %2 (litera "
                                  "z polskim znakiem zajmuje 2 bajty), bo obok bazy powstają pliki o nazwach "
                                  "dłuższych o %3 znaków, a nazwa pliku może mieć najwyżej 255 bajtów. Skróć "
                                  "nazwę pliku i spróbuj ponownie.")
                       .arg(shownPath(path), bajtow(limit))
                       .arg(255 - limit),
                   QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)));
}

DbError neighbourRefusal(const QString &path, const QString &neighbour, bool besideEncrypted)
{
    if (besideEncrypted)
        return DbError(err::CannotOpen,
                       QStringLiteral("Obok zaszyfrowanej bazy danych „%1” leży dziennik zapisu z wyprzedzeniem "
                                      "(WAL) „%2”, który zostawił inny program: program go nie odczyta, więc nie może "
                                      "bezpiecznie otworzyć, skopiować, zastąpić ani przenieść tego pliku. Otwórz "
                                      "bazę w tamtym programie i przełącz ją na zwykły dziennik (PRAGMA "
                                      "journal_mode = DELETE), a potem spróbuj ponownie. Plik bazy i dziennik nie "
                                      "zostały zmienione.")
                           .arg(shownPath(path), shownPath(neighbour)),
                       neighbour);
    return DbError(err::CannotOpen,
                   QStringLiteral("Obok „%1” leży plik „%2”: dziennik bazy danych, który nie należy do pliku pod tą "
                                  "nazwą (zostawił go inny program albo plik, do którego należał, przeniesiono). "
                                  "Baza danych pod tą nazwą byłaby czytana razem z nim i mogłaby zostać uszkodzona, "
                                  "więc nic nie zostało odczytane, zapisane, przeniesione ani usunięte. Przenieś plik "
                                  "„%2” w inne miejsce (albo wybierz inną nazwę) i spróbuj ponownie.")
                       .arg(shownPath(path), shownPath(neighbour)),
                   neighbour);
}

std::optional<DbError> neighbourRefusedBeside(const QString &path)
{
    const StrayNeighbour &refused = refusedNeighbour();
    const std::string name = engineName(QFile::encodeName(path).constData());
    if (!refused || name.empty() || refused.name.compare(0, name.size(), name) != 0
        || refused.name.find('/', name.size()) != std::string::npos)
        return std::nullopt;
    return neighbourRefusal(path, QFile::decodeName(QByteArray::fromStdString(refused.name)), refused.besideEncrypted);
}

namespace {

// The engine's rollback journal of the file at `path`: beside the file the
// name leads to.
QString journalPath(const QString &path)
{
    const QFileInfo info(path);
    return (info.isSymLink() ? info.canonicalFilePath() : path) + QStringLiteral("-journal");
}

DbError readOnlyFileError(const QString &path)
{
    // A disk or share mounted read-only is no attribute of the file.
    if (onReadOnlyDisk(path))
        return readOnlyDisk(path, {}, 0, err::CannotOpen);
    const QString shown = shownPath(path);
    return DbError(err::CannotOpen,
                   QStringLiteral("Nie można otworzyć pliku „%1” do zapisu: plik jest tylko do odczytu lub nie "
                                  "masz do niego uprawnień. Zdejmij atrybut „tylko do odczytu” albo poproś "
                                  "administratora o prawo zapisu.")
                       .arg(shown));
}

// Why a hot journal beside the file was kept as it is (`tornHeader`: the
// file's own header is torn off), and what the user can do.
DbError keptJournalError(const QString &path, const QString &shown, KeptJournal kept, bool tornHeader)
{
    const QString journal = shownPath(journalPath(path));
    switch (kept) {
    case KeptJournal::Damaged:
        return DbError(err::CannotOpen,
                       QStringLiteral("Obok bazy danych „%1” leży dziennik niedokończonej zmiany „%2”, który jest "
                                      "uszkodzony: ma nagłówek, ale nie ma w nim zapisanych stron, więc nie można "
                                      "z niego przywrócić bazy do stanu sprzed tej zmiany. Program nie przeniósł z "
                                      "niego niczego do bazy i zostawił go bez zmian. Bazę można otworzyć tylko do "
                                      "odczytu, taką, jaka jest. Ten dziennik może należeć do tej bazy, więc nie "
                                      "usuwaj go ani nie przenoś: aby w bazie pracować, odtwórz ją z kopii "
                                      "zapasowej albo poproś o pomoc administratora.")
                           .arg(shown, journal));
    case KeptJournal::Creating:
        return DbError(err::CannotOpen,
                       QStringLiteral("Obok bazy danych „%1” leży dziennik „%2” jej pierwszej zmiany: baza była "
                                      "właśnie tworzona, gdy program lub komputer przerwał pracę, i nie "
                                      "zatwierdzono w niej jeszcze żadnych danych. Program nie zmienił ani pliku "
                                      "bazy, ani dziennika. Utwórz bazę ponownie albo odtwórz ją z kopii "
                                      "zapasowej; jeżeli ta baza miała już zapisane dane, nie usuwaj dziennika "
                                      "i poproś o pomoc administratora.")
                           .arg(shown, journal));
    case KeptJournal::MayBeOwn:
        return DbError(err::CannotOpen,
                       QStringLiteral("Obok bazy danych „%1” leży dziennik niedokończonej zmiany „%2”, który "
                                      "może należeć do tej bazy, ale program nie może sprawdzić, że pasuje do bazy w jej "
                                      "obecnej postaci. Może to być zapis awarii tej bazy, potrzebny, by przywrócić "
                                      "ją do stanu sprzed przerwanej zmiany, albo dziennik innej wersji tej bazy "
                                      "(np. sprzed przywrócenia kopii) lub innej bazy o tej samej nazwie. Program nie przeniósł z niego niczego do "
                                      "bazy: plik bazy i dziennik zostały bez zmian. Bazę można otworzyć tylko do "
                                      "odczytu, taką, jaka jest; aby w niej pracować, odtwórz ją z kopii zapasowej "
                                      "albo poproś o pomoc administratora. Nie usuwaj ani nie przenoś dziennika.")
                           .arg(shown, journal));
    case KeptJournal::Unjudged:
        return DbError(err::Corrupt,
                       QStringLiteral("Pierwsza strona pliku bazy danych „%1” jest uszkodzona: jej początek został "
                                      "zamazany (np. przez awarię w trakcie zapisu). Obok leży dziennik "
                                      "niedokończonej zmiany „%2”, który może ją naprawić, ale w pliku nie zostało "
                                      "nic, po czym można sprawdzić, że ten dziennik należy do tej bazy, więc "
                                      "program nie przeniósł z niego niczego. Plik bazy i dziennik zostały bez "
                                      "zmian. Odtwórz bazę z kopii zapasowej albo poproś o pomoc administratora; "
                                      "nie usuwaj ani nie przenoś dziennika.")
                           .arg(shown, journal));
    default:
        break;
    }
    if (tornHeader)
        return DbError(err::Corrupt,
                       QStringLiteral("Pierwsza strona pliku bazy danych „%1” jest uszkodzona: jej początek został "
                                      "zamazany (np. przez awarię w trakcie zapisu). Dziennik niedokończonej zmiany "
                                      "„%2” obok niej nie należy do tej bazy (to dziennik innej bazy albo innej "
                                      "wersji tej bazy) i nie może jej naprawić, więc program nie przeniósł z niego "
                                      "niczego. Plik bazy i dziennik zostały bez zmian. Odtwórz bazę z kopii "
                                      "zapasowej.")
                           .arg(shown, journal));
    return DbError(err::CannotOpen,
                   QStringLiteral("Obok bazy danych „%1” leży dziennik niedokończonej zmiany „%2”, który nie należy "
                                  "do tej bazy w jej obecnej postaci (to dziennik innej bazy o tej samej nazwie, "
                                  "innej wersji tej bazy, np. sprzed przywrócenia kopii, albo zapisany innym "
                                  "hasłem). Program nie przeniósł z niego niczego do bazy i zostawił go bez zmian. "
                                  "Bazę można otworzyć tylko do odczytu, taką, jaka jest; aby w niej pracować, "
                                  "przenieś ten plik dziennika w inne miejsce i otwórz bazę ponownie.")
                       .arg(shown, journal));
}

// The first look at a file, before the engine opens it. The engine answers
// SQLITE_NOTADB both for a wrong password (the page cipher gives a first
// page that fails its check as zeros) and for a file that is no database
// at all, so the file is looked at first:
//  - its first 16 bytes are "SQLite format 3\0": a plain database. It opens
//    without a key even when a password was given: a database without a
//    password opens whatever password was typed.
//  - 0 bytes: not a database (unless the caller asked to create one; SQLite
//    then treats it as a new, empty database).
//  - a first page that reads as text, or begins with a salt of zeros, or a
//    file shorter than one 512-byte sector: not a database (3343).
//  - beside a hot journal, what the journal tells: a plain file whose
//    header a torn write took (its own journal mends it; one that may be
//    its own, or one that is another's, is named and the file refused as
//    damaged), or a file whose creation was cut short.
//  - otherwise the file may be encrypted, whatever its length (a file cut
//    short keeps its first page, or part of it: shorter than a page, it is
//    damaged whatever the password); NOTADB from the first read then means
//    a wrong or missing password (3031), unless the diagnosis finds more.
// Throws for what is no database; tells the kind otherwise.
FileKind lookAtFile(const QFileInfo &info, const QString &path, const QString &shown, const OpenOptions &options)
{
    FileKind kind = FileKind::Missing;
    if (info.exists()) {
        if (info.isDir())
            throw DbError(err::NotDatabase,
                          QStringLiteral("„%1” jest folderem, a nie plikiem bazy danych. Wskaż "
                                         "plik bazy danych (*.mdb).")
                              .arg(shown));
        // Never one that is no regular file: reading a named pipe would wait
        // for a writer for ever. Read through the engine: a connection of
        // this process may hold the file's locks.
        const auto notAFile = [&] {
            return DbError(err::NotDatabase,
                           QStringLiteral("„%1” nie jest zwykłym plikiem (jest np. kolejką, gniazdem albo "
                                          "urządzeniem), więc nie może być bazą danych. Wskaż plik bazy "
                                          "danych (*.mdb).")
                               .arg(shown));
        };
        if (!info.isFile())
            throw notAFile();
        EngineFile file;
        const int openErrno = file.open(QFile::encodeName(path).constData());
        if (openErrno == EINVAL)
            throw notAFile();
        if (openErrno != 0)
            throw DbError(err::CannotOpen,
                          QStringLiteral("Nie można otworzyć pliku „%1”: brak uprawnień do "
                                         "odczytu. Sprawdź uprawnienia do pliku.")
                              .arg(shown),
                          QString::fromLocal8Bit(std::strerror(openErrno)));
        QByteArray head(4096, Qt::Uninitialized);
        head.truncate(std::max<qint64>(0, file.read(head.data(), head.size(), 0)));
        const qint64 size = file.size();
        const bool plainHeader = fileHeader(head.constData(), head.size(), size).plain();
        // Beside a file whose first bytes are no plain header (a torn
        // write may have taken it; an empty file may be one whose creation
        // was cut short), a hot journal tells what the file is.
        const TornHeaderJournal journal = plainHeader
            ? TornHeaderJournal::None
            : journalBesideTornHeader(file.handle(), QFile::encodeName(journalPath(path)).constData());
        if (journal == TornHeaderJournal::MayMend || journal == TornHeaderJournal::NotItsOwn
            || (size == 0 && journal == TornHeaderJournal::Creating))
            throw keptJournalError(path, shown,
                                   journal == TornHeaderJournal::MayMend    ? KeptJournal::Unjudged
                                   : journal == TornHeaderJournal::NotItsOwn ? KeptJournal::NotTheFiles
                                                                              : KeptJournal::Creating,
                                   true);
        if (plainHeader)
            kind = FileKind::Plain;
        else if (journal == TornHeaderJournal::Mends)
            // A plain file whose header a torn write took, beside the
            // journal that holds its page 1 as it was.
            kind = FileKind::Plain;
        else if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
            // A Jet database file: the program cannot read that format.
            throw DbError(err::NotDatabase,
                          QStringLiteral("Plik „%1” jest bazą danych w dawnym formacie, którego "
                                         "program nie odczytuje. Program otwiera tylko bazy "
                                         "utworzone przez program Bazomir.")
                              .arg(shown));
        else if (size == 0)
            kind = FileKind::Empty;
        else if (size < 512 || !couldBeEncrypted(head))
            throw DbError(err::NotDatabase,
                          QStringLiteral("Plik „%1” nie jest bazą danych programu. Wskaż "
                                         "właściwy plik bazy danych (*.mdb).")
                              .arg(shown));
        else
            kind = FileKind::Encrypted;
    }
    if (kind == FileKind::Missing && (!options.create || options.readOnly))
        throw DbError(err::FileNotFound,
                      QStringLiteral("Nie można odnaleźć pliku bazy danych „%1”. Sprawdź, czy "
                                     "ścieżka jest poprawna i czy plik nie został przeniesiony "
                                     "lub usunięty.")
                          .arg(shown));
    if (kind == FileKind::Empty && (!options.create || options.readOnly))
        throw DbError(err::NotDatabase,
                      QStringLiteral("Plik „%1” jest pusty i nie jest bazą danych. Wskaż "
                                     "właściwy plik bazy danych (*.mdb).")
                          .arg(shown));
    return kind;
}

// A file to be written: a name the files beside it fit, and a file the user
// may write.
void checkWritable(const QFileInfo &info, const QString &path, FileKind kind)
{
    // The engine's journal lies beside the file the name leads to.
    const QString real = info.isSymLink() ? info.canonicalFilePath() : path;
    if (QFile::encodeName(QFileInfo(real).fileName()).size() > kLongestDatabaseName)
        throw nameTooLong(real, kLongestDatabaseName);
    if (kind != FileKind::Missing) {
        // The owner's write bit is checked too: as root, access() and SQLite
        // would happily write a file the user marked read-only.
        const QByteArray local = QFile::encodeName(path);
        if (!(info.permissions() & QFileDevice::WriteOwner) || ::access(local.constData(), W_OK) != 0)
            throw readOnlyFileError(path);
    }
}

// The page sizes to read an encrypted file with, which the file does not
// tell: the size the caller knows (or this process saw last) first, then
// 4 KB, then 1 KB, whatever the file's length (a file cut short within a
// page still has its first page). Each wrong guess costs one open, no key
// derivation. A new file is made with the size asked for. One size of 0
// for a plain file.
std::vector<int> pageSizesToTry(const QString &path, FileKind kind, const OpenOptions &options, bool encrypted)
{
    if (!encrypted)
        return {0};
    const int asked = isCipherPageSize(options.cipherPageSize) ? options.cipherPageSize : 0;
    if (kind != FileKind::Encrypted)
        return {asked ? asked : kNewCipherPageSize};
    std::vector<int> sizes;
    for (const int size : {asked ? asked : knownCipherPageSize(path), kNewCipherPageSize, kOldCipherPageSize})
        if (isCipherPageSize(size) && std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(size);
    return sizes;
}

// The first read: a wrong password, a damaged file or another user's
// exclusive lock show here, not at the first query of the program.
int probe(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    int r = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr);
    if (r == SQLITE_OK) {
        r = sqlite3_step(stmt);
        if (r == SQLITE_ROW || r == SQLITE_DONE)
            r = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return r;
}

// `journal`: a hot journal kept beside the file (empty: none), which may be
// the record that would make it whole.
DbError cutShortError(const QString &shown, const QString &detail, int code, const QString &journal = {})
{
    if (!journal.isEmpty())
        return DbError(err::Corrupt,
                       QStringLiteral("Plik bazy danych „%1” jest krótszy, niż wynika z jego stron (brakuje jego "
                                      "końca). Obok niego leży dziennik niedokończonej zmiany „%2”, którego program "
                                      "nie przeniósł do bazy, bo nie może sprawdzić, że należy do niej w jej "
                                      "obecnej postaci; może to być zapis awarii tej bazy, który przywróciłby ją do "
                                      "stanu sprzed przerwanej zmiany. Plik bazy i dziennik zostały bez zmian. "
                                      "Odtwórz bazę z kopii zapasowej albo poproś o pomoc administratora; nie usuwaj "
                                      "ani nie przenoś dziennika.")
                           .arg(shown, journal),
                       detail, code);
    return DbError(err::Corrupt,
                   QStringLiteral("Plik bazy danych „%1” jest uszkodzony: plik jest krótszy, niż wynika z jego "
                                  "stron (brakuje jego końca). Napraw bazę danych (naprawa odczyta strony, które "
                                  "są w pliku) albo odtwórz ją z kopii zapasowej.")
                       .arg(shown),
                   detail, code);
}

// The hot journal kept beside the file of the connection `db` (shown as
// the user sees it); empty when none was kept.
QString keptJournalShown(sqlite3 *db, const QString &path)
{
    return journalKept(db) == KeptJournal::None ? QString() : shownPath(journalPath(path));
}

// Why an open failed: the engine's answer `rc` on the connection `db`,
// told apart by what the file holds.
struct OpenFailure {
    const QString &path;
    const QString &shown;
    const OpenOptions &options;
    FileKind kind;
};

// SQLITE_CANTOPEN, SQLITE_READONLY (with its extended causes) and
// SQLITE_PERM by their real cause: the file, its folder or a file the
// engine keeps beside it, never a permission the file has.
DbError cannotOpenCause(const OpenFailure &f, const QString &detail, int ext, int systemErrno)
{
    const QString why = systemErrno ? QStringLiteral("%1 (%2)").arg(detail, QString::fromLocal8Bit(std::strerror(systemErrno)))
                                    : detail;
    const QString journal = journalPath(f.path);
    const QString folder = QFileInfo(journal).absolutePath();
    const auto folderReadOnly = [&] {
        if (onReadOnlyDisk(f.path))
            return readOnlyDisk(f.path, why, ext, err::CannotOpen);
        return DbError(err::CannotOpen,
                       QStringLiteral("Nie można zmieniać bazy danych „%1”: w folderze „%2” nie masz prawa zapisu, "
                                      "a program zapisuje w nim obok bazy dziennik zmian. Poproś administratora "
                                      "o prawo zapisu w tym folderze albo przenieś bazę do innego folderu.")
                           .arg(f.shown, shownPath(folder)),
                       why, ext);
    };
    switch (ext) {
    case SQLITE_READONLY_ROLLBACK:
        return DbError(err::CannotOpen,
                       QStringLiteral("Obok bazy danych „%1” leży dziennik niedokończonej zmiany „%2”: zanim baza "
                                      "zostanie odczytana, program musi przywrócić ją z niego do stanu sprzed tej "
                                      "zmiany, a baza jest otwierana tylko do odczytu. Otwórz bazę do zapisu.")
                           .arg(f.shown, shownPath(journal)),
                       why, ext);
    case SQLITE_READONLY_DIRECTORY:
        return folderReadOnly();
    case SQLITE_READONLY_DBMOVED:
        return DbError(err::CannotOpen,
                       QStringLiteral("Plik bazy danych „%1” został przeniesiony albo zastąpiony innym w trakcie "
                                      "otwierania. Spróbuj ponownie za chwilę.")
                           .arg(f.shown),
                       why, ext);
    case SQLITE_READONLY_RECOVERY:
    case SQLITE_READONLY_CANTLOCK:
    case SQLITE_READONLY_CANTINIT:
        return DbError(err::CannotOpen,
                       QStringLiteral("Baza danych „%1” jest zapisana w trybie WAL, a pliku pamięci wspólnej "
                                      "(„-shm”) obok niej nie można utworzyć ani zablokować. Otwórz bazę do zapisu "
                                      "z folderu, w którym masz prawo zapisu.")
                           .arg(f.shown),
                       why, ext);
    default:
        break;
    }
    const QByteArray journalName = QFile::encodeName(journal);
    if (QFileInfo::exists(journal) && ::access(journalName.constData(), f.options.readOnly ? R_OK : R_OK | W_OK) != 0)
        return DbError(err::CannotOpen,
                       QStringLiteral("Nie można otworzyć dziennika zmian „%2” bazy danych „%1”: nie masz do niego "
                                      "uprawnień. Poproś administratora o prawo odczytu i zapisu tego pliku.")
                           .arg(f.shown, shownPath(journal)),
                       why, ext);
    if (!f.options.readOnly && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return folderReadOnly();
    if (!f.options.readOnly && f.kind != FileKind::Missing
        && ::access(QFile::encodeName(f.path).constData(), W_OK) != 0)
        return readOnlyFileError(f.path);
    return DbError(err::CannotOpen,
                   QStringLiteral("Nie można otworzyć bazy danych „%1” ani pliku, który program zapisuje obok niej "
                                  "(%2). Sprawdź, czy dysk jest dostępny, i spróbuj ponownie.")
                       .arg(f.shown, why),
                   why, ext);
}

DbError diagnose(const OpenFailure &f, sqlite3 *db, int rc)
{
    const QString detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    const int primary = rc & 0xFF;
    if (std::optional<DbError> refused = primary == SQLITE_CANTOPEN ? neighbourRefusedBeside(f.path) : std::nullopt)
        return *refused;
    // A journal kept beside the file that says more than what the file
    // alone shows: the file was being created, or its own journal may be
    // the one that would mend it.
    if (const KeptJournal kept = journalKept(db);
        kept == KeptJournal::Creating || kept == KeptJournal::Unjudged || kept == KeptJournal::MayBeOwn)
        return keptJournalError(f.path, f.shown, kept, false);
    // The file's first page as the engine reads it (encrypted: under the
    // password given, on whichever page size opens it).
    const std::vector<int> allSizes{kNewCipherPageSize, kOldCipherPageSize};
    const std::optional<FirstPage> first = f.kind == FileKind::Missing || f.kind == FileKind::Empty
        ? std::nullopt
        : readFirstPage(f.path, f.options.password, allSizes);
    if (first) {
        const int pageSize = first->pageSize ? first->pageSize : first->header.pageSize();
        const qint64 stated = first->header.statedPageCount();
        const qint64 fileSize = first->header.fileSize;
        const bool cut =
            pageSize > 0 && (fileSize % pageSize != 0 || (stated > 0 && stated > fileSize / pageSize));
        if (cut && (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT))
            return cutShortError(f.shown, detail, ext, keptJournalShown(db, f.path));
        if (first->pageSize && usesWriteAheadLog(first->header))
            return DbError(err::CannotOpen,
                           QStringLiteral("Baza danych „%1” jest zaszyfrowana i zapisana w trybie WAL (z osobnym "
                                          "plikiem dziennika „-wal”), którego program nie używa dla baz "
                                          "zaszyfrowanych. Przełącz ją z powrotem w zwykły tryb dziennika "
                                          "(journal_mode = DELETE) w programie, który ją w ten tryb przełączył, "
                                          "i otwórz ją ponownie. Plik bazy i jej dziennik WAL nie zostały zmienione.")
                               .arg(f.shown),
                           detail.isEmpty() ? QStringLiteral("journal_mode = WAL") : detail, ext);
    }
    // A full disk met while the file is opened (the shared memory file of
    // the write-ahead log, a journal) is a full disk, whichever way the
    // engine reported it.
    if (db && primary == SQLITE_IOERR) {
        int e = sqlite3_system_errno(db);
        if (e == 0)
            sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &e);
        if (e == ENOSPC || e == EDQUOT || e == EFBIG)
            return mapError(SQLITE_FULL, SQLITE_FULL, detail, false, f.options.readOnly);
    }
    switch (primary) {
    case SQLITE_NOTADB:
        if (f.kind == FileKind::Encrypted) {
            // No page of the file can be checked under any password.
            const qint64 size = QFileInfo(f.path).size();
            if (size < kOldCipherPageSize)
                return DbError(err::Corrupt,
                               QStringLiteral("Plik bazy danych „%1” jest uszkodzony: ma tylko %2, a to za mało, by "
                                              "pomieścić choćby pierwszą stronę bazy, niezależnie od hasła. Odtwórz "
                                              "bazę z kopii zapasowej.")
                                   .arg(f.shown, bajtow(int(size))),
                               detail, ext);
            if (size < kNewCipherPageSize)
                return DbError(err::Corrupt,
                               QStringLiteral("Plik bazy danych „%1” ma tylko %2: to za mało, by pomieścić choćby "
                                              "pierwszą stronę bazy zaszyfrowanej stronami 4 KB, niezależnie od hasła, "
                                              "a jako baza o stronach 1 KB nie otwiera się %3. Jeżeli to baza "
                                              "tego programu, plik jest uszkodzony (ucięty): odtwórz bazę z kopii "
                                              "zapasowej.")
                                   .arg(f.shown, bajtow(int(size)),
                                        f.options.password.isEmpty() ? QStringLiteral("bez hasła")
                                                                     : QStringLiteral("podanym hasłem")),
                               detail, ext);
        }
        if (f.kind == FileKind::Encrypted && !f.options.password.isEmpty()
            && laterPageOpens(f.path, f.options.password, allSizes)) {
            // Its own journal would have mended page 1: one lying beside
            // it is another file's.
            const KeptJournal journal = journalKept(db);
            const QString kept = journal == KeptJournal::None ? QString()
                : QStringLiteral(" Dziennik zmian „%1” obok niej %2 i został zostawiony bez zmian.")
                      .arg(shownPath(journalPath(f.path)),
                           journal == KeptJournal::Damaged ? QStringLiteral("jest uszkodzony (nie ma w nim stron)")
                                                           : QStringLiteral("nie należy do tej bazy"));
            return DbError(err::Corrupt,
                           QStringLiteral("Plik bazy danych „%1” jest uszkodzony: hasło jest poprawne, "
                                          "ale pierwszej strony pliku nie można odczytać.%2 Odtwórz bazę "
                                          "z kopii zapasowej.")
                               .arg(f.shown, kept),
                           detail, ext);
        }
        if (f.kind == FileKind::Encrypted)
            return DbError(err::WrongPassword,
                           f.options.password.isEmpty()
                               ? QStringLiteral("Baza danych „%1” jest chroniona hasłem. "
                                                "Podaj hasło bazy danych.")
                                     .arg(f.shown)
                               : QStringLiteral("Nieprawidłowe hasło bazy danych „%1”. Wpisz "
                                                "poprawne hasło.")
                                     .arg(f.shown),
                           detail, ext);
        return DbError(err::NotDatabase,
                       QStringLiteral("Plik „%1” nie jest bazą danych programu albo jest "
                                      "uszkodzony. Wskaż właściwy plik bazy danych (*.mdb).")
                           .arg(f.shown),
                       detail, ext);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError(err::Exclusive,
                       QStringLiteral("Nie można użyć bazy danych „%1”: jest otwarta na "
                                      "wyłączność przez innego użytkownika. Poczekaj, aż ją "
                                      "zamknie, i spróbuj ponownie.")
                           .arg(f.shown),
                       detail, ext);
    case SQLITE_CORRUPT:
        return DbError(err::Corrupt,
                       QStringLiteral("Plik bazy danych „%1” jest uszkodzony. Napraw bazę "
                                      "danych albo odtwórz ją z kopii zapasowej.")
                           .arg(f.shown),
                       detail, ext);
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return cannotOpenCause(f, detail, ext, db ? sqlite3_system_errno(db) : 0);
    default:
        return mapError(rc, ext, detail, false, f.options.readOnly);
    }
}

} // namespace

namespace {

struct EngineCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using EngineHandle = std::unique_ptr<sqlite3, EngineCloser>;

// One connection of the engine to the file, through the page cipher
// (pagecipher.h), with database pages from the page memory (pagememory.h).
// Throws when the engine cannot open the file at all.
EngineHandle openConnection(const QByteArray &utf8Path, int flags, KeyForOpen *key, const OpenOptions &options,
                            FileKind kind, const QString &shown)
{
    sqlite3 *raw = nullptr;
    const int rc = openEngine(utf8Path.constData(), &raw, flags, key, options.readOnly && options.mappedReads);
    EngineHandle db(raw);
    if (rc != SQLITE_OK) {
        if (std::optional<DbError> refused = neighbourRefusedBeside(QString::fromUtf8(utf8Path)))
            throw *refused;
        const QString detail = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        if (kind == FileKind::Missing)
            throw DbError(err::FileNotFound,
                          QStringLiteral("Nie można utworzyć pliku bazy danych „%1”. Sprawdź, czy "
                                         "folder istnieje i czy masz w nim prawo zapisu.")
                              .arg(shown),
                          detail, rc);
        throw DbError(err::CannotOpen,
                      QStringLiteral("Nie można otworzyć pliku bazy danych „%1”. Sprawdź "
                                     "uprawnienia do pliku i folderu.")
                          .arg(shown),
                      detail, rc);
    }
    sqlite3_busy_timeout(raw, std::max(0, options.busyTimeoutMs < 0 ? defaultBusyTimeoutMs() : options.busyTimeoutMs));
    registerFunctions(raw, options.wildcardLike);
    return db;
}

// Keeps every lock taken from now on and takes it at once: a write lock for
// a writable connection (nobody else may read or write), a read lock for a
// read-only one (nobody else may write).
void takeExclusive(sqlite3 *db, const OpenFailure &failure)
{
    int rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = failure.options.readOnly ? probe(db) : sqlite3_exec(db, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return;
    // Busy here: another connection has the file open (a reader is enough),
    // not necessarily alone.
    const DbError error = (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED
        ? DbError(err::Exclusive,
                  QStringLiteral("Nie można użyć bazy danych „%1” na wyłączność: inny program lub "
                                 "użytkownik właśnie z niej korzysta. Poczekaj, aż skończy, albo zamknij "
                                 "ją tam, i spróbuj ponownie.")
                      .arg(failure.shown),
                  QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db))
        : diagnose(failure, db, rc);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw error;
}

// The engine's own descriptor of the file it opened, when it is still the
// file at `path`; -1 otherwise.
int engineDescriptor(sqlite3 *db, const QString &path)
{
    sqlite3_file *file = nullptr;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK
        ? unixDescriptor(file, QFile::encodeName(path).constData())
        : -1;
}

} // namespace

// A change that a crash cut short leaves the engine's journal beside the
// file, and only a connection that may write the file can roll it back: a
// read-only open (a check, a repair's read, a look at a file of the list)
// rolls it back first, once, through a connection that may write, holding
// the use lock as every connection does; where that cannot be done it says
// that the database was not closed properly, never that its permissions
// are wrong when they are not. An open that finds the file damaged still
// clears what a killed maintenance run left beside it (a repair of that
// very file, say), when nobody else uses the file.
void Database::open(const QString &path, const OpenOptions &options)
{
    try {
        openFile(path, options);
        return;
    } catch (const DbError &e) {
        if ((e.number() == err::Corrupt || e.number() == err::NotDatabase) && !options.readOnly && options.useLock) {
            try {
                const ExclusiveUse alone(path);
                removeLeftoverCopies(path);
            } catch (const DbError &) {
            }
        }
        if (!options.readOnly || e.engineCode() != SQLITE_READONLY_ROLLBACK)
            throw;
    }
    QString failure;
    {
        OpenOptions writer = options;
        writer.readOnly = false;
        writer.exclusive = false;
        writer.create = false;
        writer.mappedReads = false;
        writer.useLock = true;
        Database rollback;
        try {
            rollback.openFile(path, writer);
        } catch (const DbError &e) {
            // Rolled back all the same when the file itself is damaged: the
            // journal goes back before the first page is read.
            failure = e.message();
        }
    }
    try {
        openFile(path, options);
    } catch (const DbError &e) {
        if (e.engineCode() != SQLITE_READONLY_ROLLBACK)
            throw;
        const QString shown = shownPath(path);
        throw DbError(err::CannotOpen,
                      QStringLiteral("Baza danych „%1” nie została poprawnie zamknięta: zmiana przerwana przez "
                                     "awarię programu lub komputera pozostawiła obok niej dziennik „%2”. Wycofuje "
                                     "ją pierwsze otwarcie bazy z prawem zapisu do pliku i jego folderu, a tego "
                                     "nie udało się zrobić%3. Otwórz bazę z takim prawem i spróbuj ponownie.")
                          .arg(shown, shown + QStringLiteral("-journal"),
                               failure.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(failure)),
                      e.detail(), e.engineCode());
    }
}

// Opening, step by step: a look at the file before the engine; a file to
// be written checked for its name and permissions; the page-size loop; the
// checks of what opened (a file cut short, a journal kept beside it); the
// connection's settings, the exclusive lock and the use lock.
void Database::openFile(const QString &path, const OpenOptions &options)
{
    close();
    const QFileInfo info(path);
    const QString shown = shownPath(path);
    const FileKind kind = lookAtFile(info, path, shown, options);
    if (!options.readOnly)
        checkWritable(info, path, kind);
    const OpenFailure failure{path, shown, options, kind};

    int flags = options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (options.create && !options.readOnly)
        flags |= SQLITE_OPEN_CREATE;
    if (options.oneThreadAtATime)
        flags |= SQLITE_OPEN_NOMUTEX;
    const QByteArray utf8Path = path.toUtf8();

    const bool encrypted = !options.password.isEmpty() && kind != FileKind::Plain;
    const std::vector<int> pageSizes = pageSizesToTry(path, kind, options, encrypted);
    // One key derivation for every page size tried.
    std::optional<KeyForOpen> cipherKey;
    if (encrypted) {
        QByteArray pass = options.password.toUtf8();
        cipherKey.emplace(utf8Path.constData(), std::string_view(pass.constData(), std::size_t(pass.size())),
                          pageSizes.front());
        wipe(pass);
    }
    if (cipherKey && !cipherKey->valid())
        throw noRandomBytes(shown);

    // The page-size loop: each size in turn until the first read succeeds;
    // a first page that does not open (NOTADB) moves on to the next size.
    EngineHandle db;
    int pageSize = 0;
    for (std::size_t attempt = 0;; ++attempt) {
        pageSize = pageSizes[attempt];
        if (cipherKey)
            cipherKey->setPageSize(pageSize);
        db.reset();
        db = openConnection(utf8Path, flags, cipherKey ? &*cipherKey : nullptr, options, kind, shown);
        // The file meant, before anything of it is read (the first read
        // rolls a crash's journal back into it).
        if (options.file.valid()) {
            const int fd = engineDescriptor(db.get(), path);
            requireFileMeant(path, fd >= 0 ? identityOfDescriptor(fd) : FileIdentity{}, options.file);
        }
        const int rc = probe(db.get());
        if (rc == SQLITE_OK)
            break;
        if ((rc & 0xFF) != SQLITE_NOTADB || attempt + 1 == pageSizes.size())
            throw diagnose(failure, db.get(), rc);
    }
    // Pages that open, in a file whose length is no whole number of them:
    // the file was cut short within its last page.
    if (encrypted && kind == FileKind::Encrypted && info.size() % pageSize != 0)
        throw cutShortError(shown, QString(), SQLITE_CORRUPT, keptJournalShown(db.get(), path));
    // A hot journal the file does not vouch for stays as it is; a
    // connection that writes would make the engine write over it.
    if (const KeptJournal kept = journalKept(db.get()); !options.readOnly && kept != KeptJournal::None)
        throw keptJournalError(path, shown, kept, false);

    {
        const QByteArray cache = "PRAGMA cache_size = -" + QByteArray::number(kPageCacheKiB);
        sqlite3_exec(db.get(), cache.constData(), nullptr, nullptr, nullptr);
        // Temporary tables (lists built at each refresh) live in memory and
        // are dropped and built again; zeroing their freed pages made each
        // drop of 100,000 list rows cost 50–100 ms (3–5 ms without). What
        // they held was read from this file, whose pages the cache above
        // keeps decrypted anyway; the file's own freed pages stay zeroed.
        sqlite3_exec(db.get(), "PRAGMA temp.secure_delete = 0", nullptr, nullptr, nullptr);
    }
    if (options.exclusive)
        takeExclusive(db.get(), failure);
    // SQLite quietly opens a file it cannot write read-only.
    if (!options.readOnly && sqlite3_db_readonly(db.get(), "main") == 1)
        throw readOnlyFileError(path);

    if (options.useLock) {
        // On the engine's own descriptor of the file: the lock is the file's
        // whatever name opened it, and no second descriptor of the file is
        // opened and closed beside the engine's.
        const int fd = engineDescriptor(db.get(), path);
        if (fd < 0)
            // The engine's file is no longer the one at `path`: replaced
            // as it was opened.
            throw DbError(err::Exclusive,
                          QStringLiteral("Nie można teraz otworzyć bazy danych „%1”: trwa jej kopiowanie, "
                                         "defragmentacja lub odtwarzanie. Spróbuj ponownie za chwilę.")
                              .arg(shown));
        auto use = std::make_unique<SharedUse>();
        use->acquire(path, fd);
        // The file's only user, who may write it, clears what maintenance
        // killed midway left beside it.
        if (!options.readOnly && use->alone())
            removeLeftoverCopies(path);
        m_use = std::move(use);
    }
    {
        // The file the engine opened, as it was opened: its own descriptor
        // when it can be read, else the file the name led to a moment ago.
        const int fd = engineDescriptor(db.get(), path);
        struct stat st {};
        m_identity = (fd >= 0 ? ::fstat(fd, &st) : ::stat(QFile::encodeName(path).constData(), &st)) == 0
            ? FileIdentity{quint64(st.st_dev), quint64(st.st_ino)}
            : FileIdentity{};
    }
    m_db = db.release();
    m_path = path;
    m_readOnly = options.readOnly;
    m_cipherPageSize = encrypted ? pageSize : 0;
    if (encrypted)
        rememberCipherPageSize(path, pageSize);
    m_exclusive = options.exclusive;
    m_wildcardLike = options.wildcardLike;
    m_openId = nextOpenId();
    if (encrypted) {
        // Kept for openReaders only, never in the clear.
        QByteArray key = options.password.toUtf8();
        m_keptPassword = MaskedPassword(std::string_view(key.constData(), std::size_t(key.size())));
        wipe(key);
    }
    if (!m_keptPassword.valid()) {
        close();
        throw noRandomBytes(shown);
    }
    m_txDepth = 0;
    m_rollbackOnly = false;
    m_properties.clear();
}

void Database::markFile()
{
    if (!m_db || m_readOnly || m_txDepth > 0)
        return;
    sqlite3 *db = m_db;
    sqlite3_stmt *stmt = nullptr;
    qint64 mark = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        mark = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    std::uint32_t random = 0;
    if (mark != 0 || RAND_bytes(reinterpret_cast<unsigned char *>(&random), int(sizeof random)) != 1)
        return;
    // A positive number, never 0 (no mark).
    random = random % 0x7fffffffU + 1;
    int waited = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA busy_timeout", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        waited = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_busy_timeout(db, 0);
    const QByteArray pragma = "PRAGMA application_id = " + QByteArray::number(random);
    sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, waited);
}

void Database::openReaders(const std::vector<Database *> &readers) const
{
    if (!m_db)
        throw notOpen();
    if (m_exclusive)
        throw DbError(err::Exclusive,
                      QStringLiteral("Baza danych „%1” jest otwarta na wyłączność: nie można "
                                     "jej odczytywać kilkoma połączeniami naraz.")
                          .arg(shownPath(m_path)));
    OpenOptions options;
    options.readOnly = true;
    options.useLock = false;
    options.oneThreadAtATime = true;
    options.wildcardLike = m_wildcardLike;
    options.cipherPageSize = m_cipherPageSize;
    QString password;
    if (!m_keptPassword.empty()) {
        const MaskedPassword::Clear key = m_keptPassword.clear();
        password = QString::fromUtf8(key.text().data(), qsizetype(key.text().size()));
    }
    options.password = password;

    // Each reader in its own thread: an encrypted file's key derivation is
    // the cost of an open.
    std::vector<std::optional<DbError>> failed(readers.size());
    {
        std::vector<std::thread> threads;
        threads.reserve(readers.size());
        for (std::size_t i = 0; i < readers.size(); ++i)
            threads.emplace_back([&, i] {
                try {
                    readers[i]->open(m_path, options);
                    // A reader goes through its share of a table once: the
                    // library's own 2 MB cache serves it, not the large cache
                    // of a connection that reads the same pages again.
                    readers[i]->execute(QStringLiteral("PRAGMA cache_size = -2000"));
                } catch (const DbError &e) {
                    failed[i] = e;
                } catch (const std::exception &e) {
                    failed[i] = DbError(err::CannotOpen,
                                        QStringLiteral("Nie można otworzyć bazy danych „%1” do "
                                                       "odczytu.")
                                            .arg(shownPath(m_path)),
                                        QString::fromUtf8(e.what()));
                }
            });
        for (std::thread &t : threads)
            t.join();
    }
    options.password.clear();   // the last other holder of its characters
    wipe(password);
    for (const std::optional<DbError> &e : failed)
        if (e) {
            for (Database *reader : readers)
                reader->close();
            throw *e;
        }
}

FileIdentity Database::fileIdentity() const
{
    return m_db ? m_identity : FileIdentity{};
}

void Database::releaseCache()
{
    if (m_db)
        sqlite3_db_release_memory(m_db);
}

void Database::close()
{
    m_properties.clear();
    if (!m_db)
        return;
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // The use lock is given up on the engine's descriptor before the
    // engine closes it (or keeps it open for another connection).
    m_use.reset();
    // close_v2: statements still alive are finalised when they go.
    sqlite3_close_v2(m_db);
    burnThreadTraces();
    m_db = nullptr;
    m_path.clear();
    m_readOnly = false;
    m_cipherPageSize = 0;
    m_exclusive = false;
    m_wildcardLike = true;
    m_openId = 0;
    m_keptPassword.wipe();
    m_txDepth = 0;
    m_rollbackOnly = false;
}

Statement Database::prepare(const QString &sql)
{
    if (!m_db)
        throw notOpen();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()) + 1, &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        raise(rc, sql, looksLikeWrite(sql));
    }
    if (!stmt)
        throw DbError(err::InvalidArgument, QStringLiteral("Puste polecenie SQL."), sql);
    // One statement only: a second one would be silently ignored.
    if (tail && *tail) {
        sqlite3_stmt *next = nullptr;
        const int rc2 = sqlite3_prepare_v2(m_db, tail, -1, &next, nullptr);
        const bool more = rc2 != SQLITE_OK || next != nullptr;
        sqlite3_finalize(next);
        if (more) {
            sqlite3_finalize(stmt);
            throw DbError(err::InvalidArgument,
                          QStringLiteral("Polecenie zawiera więcej niż jedną instrukcję SQL."), sql);
        }
    }
    return Statement(this, stmt, sql);
}

int Database::execute(const QString &sql, const Params &params)
{
    Statement stmt = prepare(sql);
    stmt.bindAll(params);
    const int before = sqlite3_total_changes(m_db);
    stmt.exec();
    // sqlite3_changes keeps the count of the last INSERT/UPDATE/DELETE, so a
    // statement that changed nothing (DDL, a SELECT) must not report it.
    return sqlite3_total_changes(m_db) == before ? 0 : sqlite3_changes(m_db);
}

void Database::executeScript(const QString &sql)
{
    if (!m_db)
        throw notOpen();
    ensureTransactionAlive();
    const QByteArray utf8 = sql.toUtf8();
    if (m_txDepth > 0) {
        // Statement by statement, so that none of them ends the guard's
        // transaction (see Statement::step).
        const char *tail = utf8.constData();
        while (*tail) {
            sqlite3_stmt *stmt = nullptr;
            const char *next = nullptr;
            const int rc = sqlite3_prepare_v2(m_db, tail, -1, &stmt, &next);
            if (rc != SQLITE_OK)
                raise(rc, QString(), true);
            if (stmt) {
                Statement one(this, stmt, QString::fromUtf8(tail, next - tail));
                one.exec();
            }
            tail = next;
        }
        return;
    }
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        raise(rc, QString(), true);
}

RecordSet Database::snapshot(const QString &sql, const Params &params)
{
    Statement stmt = prepare(sql);
    stmt.bindAll(params);
    QStringList columns;
    const int n = stmt.columnCount();
    for (int i = 0; i < n; ++i)
        columns << stmt.columnName(i);
    std::vector<QVariantList> rows;
    while (stmt.step()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(stmt.value(i));
        rows.push_back(std::move(row));
    }
    return RecordSet(std::move(columns), std::move(rows));
}

Cursor Database::cursor(const QString &sql, const Params &params)
{
    Statement stmt = prepare(sql);
    stmt.bindAll(params);
    return Cursor(std::move(stmt));
}

QVariant Database::scalar(const QString &sql, const Params &params)
{
    Statement stmt = prepare(sql);
    stmt.bindAll(params);
    return stmt.step() ? stmt.value(0) : QVariant();
}

qint64 Database::lastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int Database::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

bool Database::autocommit() const
{
    return !m_db || sqlite3_get_autocommit(m_db) != 0;
}

bool Database::tableExists(const QString &table)
{
    return scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                 "AND name = ? COLLATE NOCASE"),
                  {table})
        .isValid();
}

QStringList Database::tableNames()
{
    QStringList names;
    Statement stmt = prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                            "AND substr(name, 1, 7) <> 'sqlite_' ORDER BY name"));
    while (stmt.step())
        names << stmt.value(0).toString();
    return names;
}

const TableInfo &Database::tableInfo(const QString &table)
{
    if (!m_db)
        throw notOpen();
    const QString key = table.toCaseFolded();
    if (const auto it = m_properties.constFind(key); it != m_properties.constEnd())
        return **it;
    auto missing = [&] {
        return DbError(err::InvalidArgument,
                       QStringLiteral("W bazie danych brak opisu pól tabeli „%1” (tabela dbkol). "
                                      "Uruchom kreator bazy danych, aby uaktualnić jej strukturę.")
                           .arg(table));
    };
    if (!tableExists(QStringLiteral("dbkol")))
        throw missing();
    auto info = std::make_shared<TableInfo>();
    info->name = table;
    Statement stmt = prepare(QStringLiteral(
        "SELECT Kolumna, Pozycja, Typ, Rozmiar, Wymagane, PustyTekst, Opis FROM dbkol "
        "WHERE Tabela = ? COLLATE NOCASE ORDER BY Pozycja"));
    stmt.bind(1, table);
    while (stmt.step()) {
        FieldInfo f;
        f.name = stmt.value(0).toString();
        f.position = stmt.value(1).toInt();
        f.type = stmt.value(2).toString();
        f.size = stmt.value(3).toInt();
        f.required = stmt.value(4).toLongLong() != 0;
        f.allowZeroLength = stmt.value(5).toLongLong() != 0;
        f.label = stmt.value(6).toString();
        info->fields.push_back(std::move(f));
    }
    if (info->fields.empty())
        throw missing();
    const auto inserted = m_properties.insert(key, std::move(info));
    return **inserted;
}

void Database::clearPropertyCache()
{
    m_properties.clear();
}

namespace {
std::atomic<int> g_defaultBusyTimeoutMs{5000};
}

int defaultBusyTimeoutMs()
{
    return g_defaultBusyTimeoutMs.load();
}

DefaultBusyTimeout::DefaultBusyTimeout(int ms) : m_previous(g_defaultBusyTimeoutMs.exchange(std::max(0, ms))) {}

DefaultBusyTimeout::~DefaultBusyTimeout()
{
    g_defaultBusyTimeoutMs.store(m_previous);
}

QString sqlQuote(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', QLatin1StringView("''"));
    return u'\'' + quoted + u'\'';
}

} // namespace platform::db
