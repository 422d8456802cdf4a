#pragma once

// The one way the program writes a file of its own outside a database (a
// PDF, an export, a mail attachment, the error log, the logo handed to the
// picture loader): a database file under the name is refused (RodzajCelu
// below); the new content goes into a new file beside the target;
// every write's result is checked, the file is flushed to the disk and its
// size compared with what was written, and only then does it take the
// target's place. A failure at any step removes the new file and leaves the
// old one as it was; errorText() says, in Polish, which file, what went
// wrong and what to do.
//
//     ZapisPliku z(path);
//     if (!z.open()) return fail(z.errorText());
//     QPdfWriter pdf(z.device());  ... or z.write(bytes)
//     if (!z.commit()) return fail(z.errorText());

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

class QIODevice;

namespace platform::files {

class ZapisPliku {
public:
    explicit ZapisPliku(const QString &path);
    ~ZapisPliku();   // a new file not committed is removed
    ZapisPliku(const ZapisPliku &) = delete;
    ZapisPliku &operator=(const ZapisPliku &) = delete;

    // Makes the new file beside the target (same folder, a hidden name that
    // fits the file system however long the target's name). A target that
    // is a symbolic link stands for the file it names: that file is
    // replaced, the link stays; a link to no file is refused
    // (DowiazanieDoNiczego). A database file the user agreed to replace is replaced with what the
    // engine keeps beside it: its log, the log's index and its journal go
    // once the new file stands; a log or journal that is not its own (a
    // link or a folder under such a name, another file's log) is refused
    // by name, and nothing is written.
    bool open();
    // The new file as a device (for writers that take one, as QPdfWriter).
    // A write that fails is remembered; commit() then fails.
    QIODevice *device();
    // Appends bytes; false after a failed write.
    bool write(const QByteArray &bytes);
    // Flushes, checks the size on the disk, puts the file in place of the
    // target and syncs the folder. False (the old file kept) on any failure.
    bool commit();
    // Drops the new file (a stopped export); the old file stays.
    void cancel();

    const QString &path() const { return m_path; }
    qint64 written() const;
    // The Polish sentence of the last failure; empty after success.
    QString errorText() const { return m_error; }
    // The system error number of the last failure (0: none, or the size did
    // not match).
    int errorCode() const { return m_errno; }

private:
    class Device;
    bool fail(int error);
    bool odmow(const QString &tekst);
    QString m_path;
    QString m_cel;    // the file written: the path, or the file its link names
    QString m_temp;
    bool m_baza = false;   // the target is a database the user agreed to replace
    std::unique_ptr<Device> m_device;
    QString m_error;
    int m_errno = 0;
    bool m_done = false;
};

// A file that could not be written, with the Polish sentence to show.
class NieZapisano : public std::runtime_error {
public:
    explicit NieZapisano(const QString &tekst) : std::runtime_error(tekst.toStdString()), m_tekst(tekst) {}
    const QString &tekst() const { return m_tekst; }
private:
    QString m_tekst;
};

// What stands under the name a file is to be written to. A database file
// is never replaced as if it were any file: one the program has open (a
// connection of this process or another holds it) is refused outright,
// and any other (a plain database's header, a file of the name every
// company file has, "*.mdb", or an encrypted database's shape: whole 1 KB
// pages, the first of no known format and of nearly every byte value) only
// after a question that names it as a database (ZastapienieBazyDozwolone).
// A name that is a link is weighed by the file it leads to.
enum class CelZapisu {
    Brak,          // nothing, or no regular file
    Plik,          // a file of the user's
    Baza,          // a database file
    BazaOtwarta,   // a database file the program has open
};
CelZapisu RodzajCelu(const QString &path);

// The user was asked, by a question that names it as a database, and
// agreed to replace the database file that stands under `path` now: the
// next ZapisPliku of that name may replace that very file, once (never one
// the program has open, nor another file put under the name since).
void ZastapienieBazyDozwolone(const QString &path);

// The Polish sentence of the refusal to write through `path`, a symbolic
// link (or a chain of them) that leads to no file: writing would make a
// file under a name the user never chose. Empty for every other name.
QString DowiazanieDoNiczego(const QString &path);

// The Polish sentence of the refusal to write over the database file at
// `path` (`otwarta`: one the program has open).
QString BazaNieDoZastapienia(const QString &path, bool otwarta);

// The whole file at once.
bool ZapiszPlik(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The Polish sentence for a system error number met while writing `path`:
// a full disk, a read-only file system, no permission, a file or folder
// gone, an input/output error; names the file and what to do. `zachowana`:
// says that an existing file keeps what it held.
QString BladZapisu(const QString &path, int error, bool zachowana = true);

// Writes the entries of `folder` (a new name, a name gone) to the disk: 0, or
// the system error number of the failure (the entries may be lost in a
// crash).
int SynchronizujFolder(const QString &folder);

// Test seam: called before each write of the new file with the target's
// path, the offset and the size, and before each SynchronizujFolder with
// the folder, offset -1 and size 0; a non-zero result fails that write or
// sync with that system error number (ENOSPC: a full disk, EIO). An empty
// function restores the disk.
using UsterkaZapisu = std::function<int(const QString &path, qint64 offset, qint64 size)>;
void UstawUsterkeZapisu(UsterkaZapisu usterka);

} // namespace platform::files
