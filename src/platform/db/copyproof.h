#pragma once

// The proof of the copies maintenance writes, before one takes a name: the
// engine's check of a copy it wrote itself (VACUUM INTO), and the proof of
// a backup copy taken page for page from the file as it lies on the disk.
//
// A page copy promises two things: it is the database file as it stood at
// one commit (read inside a read transaction, which no writer can commit
// past), and the program reads it as it read the file. The first is proven
// byte for byte against the file itself, still inside that transaction:
// whatever happened to the copy as it was written (a byte changed, a page
// lost or written twice, the copy cut short or grown) shows. What the copy
// then holds is the file, so the second is a property of the file: every
// page of an encrypted file passes its HMAC (the check the program makes
// of each page it reads: any byte the engine did not write there under the
// file's keys fails it, wherever it lies, a row's value as much as a
// pointer), and its first page opens with the password into the header of
// its page size. A plain file has no such check of its pages: the engine's
// quick check of the copy reads every page in use into a sound structure.

#include "platform/db/maintenance_shared.h"

#include <QString>

#include <functional>

namespace platform::db::maint {

// The refusal of a copy that failed its proof; `what` says which part.
DbError verificationFailed(const QString &what);

// The refusal (err::Corrupt) of a copy of a file that the full integrity
// check finds fault with: the file is damaged (`problem` the check's first
// line), with the advice to repair it.
DbError damagedFile(const QString &path, const QString &problem);

// Opens a copy just written to check it: read-only, with its password and
// page size, read from memory (the copy is this run's own until it takes
// its final name), with a cache for the whole check (`wholeCache`) or the
// engine's own.
void openCopyForCheck(Database &copy, const QString &copyPath, const QString &password, int pageSize,
                      bool wholeCache = true);

// The engine's quick check of an open copy: every page in use reads back
// (an encrypted page only with its authentication code intact) into a
// sound structure; refused (verificationFailed) otherwise.
void checkCopyIntegrity(Database &copy);

// A backup copy taken page for page, and its proof.
class PageCopy {
public:
    // Tests: called with the working copy's name once the copy is written
    // whole, before any of it is proven (a copy changed after its writing).
    static inline std::function<void(const QString &copyPath)> copyWritten;

    // Inside a read transaction of `source`: copies its file into `copy`
    // as it lies on the disk (an encrypted file stays encrypted: nothing is
    // decrypted or encrypted again), read through the engine's own file
    // handle (a second descriptor of the file, closed, would drop the
    // engine's locks), and proves it before the transaction ends: every
    // byte of the copy is the file's, and an encrypted file's every page
    // passes its check. Throws verificationFailed, or the DbError of a read
    // or write that failed. The disk starts taking the copy meanwhile.
    PageCopy(Database &source, TempCopy &copy, const QString &password);
    PageCopy(const PageCopy &) = delete;
    PageCopy &operator=(const PageCopy &) = delete;

    // After that transaction ended (other users write again): the quick
    // check of a plain copy, and the copy on the disk. `full`: the full
    // integrity check instead (every index compared with its table), of an
    // encrypted copy too; a file it finds fault with is refused
    // (damagedFile).
    void finish(bool full = false);

private:
    TempCopy &m_copy;
    QString m_password;
    bool m_encrypted = false;
    qint64 m_pages = 0;   // the engine's pages of the file as it was copied
    int m_pageSize = 0;   // an encrypted file's cipher page size
    QString m_source;     // the file's name, for messages
};

} // namespace platform::db::maint
