// Not a test: writes and reads an encrypted database through the encryption
// library alone, with the library's own cipher functions, for the tests of
// the program's page cipher (tst_pagecipher) to compare files with.
//
//   szyfr_biblioteki zapisz PLIK HASLO ROZMIAR_STRONY   a new file of known rows
//   szyfr_biblioteki czytaj PLIK HASLO ROZMIAR_STRONY   checks every page, prints the rows' digest
//
// Exit code 0 when it worked; otherwise 1 with the library's message.

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The rows both sides write: texts and blobs long enough to fill many pages.
const char *const kFill =
    "CREATE TABLE t (id INTEGER PRIMARY KEY, tekst TEXT, dane BLOB);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
    "INSERT INTO t SELECT i, printf('wiersz %05d', i), "
    "CAST(printf('%.*c', 1500 + i * 7, char(65 + i % 26)) AS BLOB) FROM n;";

// What the rows hold, in one line.
const char *const kDigest =
    "SELECT count(*) || '|' || sum(id) || '|' || sum(length(dane)) || '|' || max(tekst) || '|' "
    "|| hex(substr(max(dane), 1, 4)) FROM t";

int fail(sqlite3 *db, const char *what)
{
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "");
    sqlite3_close(db);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    const std::string command = argv[1];
    const bool write = command == "zapisz";
    if (!write && command != "czytaj")
        return 2;
    sqlite3 *db = nullptr;
    const int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(argv[2], &db, flags, nullptr) != SQLITE_OK)
        return fail(db, "open");
    if (sqlite3_key(db, argv[3], int(std::strlen(argv[3]))) != SQLITE_OK)
        return fail(db, "key");
    const std::string pageSize = std::string("PRAGMA cipher_page_size = ") + argv[4];
    if (sqlite3_exec(db, pageSize.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(db, "cipher_page_size");
    if (write && sqlite3_exec(db, kFill, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(db, "fill");
    std::string check;
    const auto collect = [](void *to, int, char **values, char **) {
        *static_cast<std::string *>(to) += values[0] ? values[0] : "NULL";
        return 0;
    };
    if (sqlite3_exec(db, "PRAGMA integrity_check", collect, &check, nullptr) != SQLITE_OK)
        return fail(db, "integrity_check");
    if (check != "ok") {
        std::fprintf(stderr, "integrity_check: %s\n", check.c_str());
        sqlite3_close(db);
        return 1;
    }
    std::string digest;
    if (sqlite3_exec(db, kDigest, collect, &digest, nullptr) != SQLITE_OK)
        return fail(db, "digest");
    std::printf("%s\n", digest.c_str());
    return sqlite3_close(db) == SQLITE_OK ? 0 : 1;
}
