#pragma once

// The cipher of every encrypted page, and why the program brings its own.
//
// Speed: the encryption library (SQLCipher 3.4 with OpenSSL 3) makes a new
// cipher context and a new MAC context for each page it reads or writes,
// and OpenSSL 3 looks each algorithm up by name every time such a context
// is set up. For a 325 MB file that lookup cost more than the encryption
// itself: compaction and backup spent most of their time there, and every
// list that reads pages pays it too.
//
// What this installs is the library's own OpenSSL provider, filled by the
// library, with only the two per-page functions replaced: AES-256-CBC of a
// page and its HMAC-SHA1, computed with algorithms fetched once and
// contexts kept per thread. The file format does not change: the same
// cipher, the same MAC over the same bytes and the library's own key
// derivation, random IVs and HMAC check.
//
// The provider's layout is the library's private one, so nothing is written
// or called through it before three checks, in this order: the library
// reports cipher version 3.4.x; its set-up, run on a buffer larger than the
// provider as declared here, writes nothing past the declared size; then
// the provider's name and sizes, and both functions give byte for byte what
// the library's own give, encrypting and decrypting. When any check fails
// the library's own provider stays in use, and so it does when the
// environment variable PELIKOR_SZYFR_BIBLIOTEKI is "1" (the tests run the
// encryption and maintenance suites once more that way).
//
// Secrecy: the kept contexts hold key material of open databases only.
// Whenever the library frees a cipher context (a connection or an attached
// file closing), every thread's contexts are wiped, and a thread's own go
// when the thread ends.

#include <cstddef>
#include <string>

namespace platform::db {

// Installs the page cipher once; the database layer calls it before the
// first encrypted connection opens. False when the library's own provider
// stays in use (a library it was not written for, a failed self-test).
bool installPageCipher();

// Whether the page cipher serves new connections (tests and benchmarks).
bool pageCipherInstalled();

// How many threads' contexts hold key material now (tests).
std::size_t pageCipherContextsHoldingKeys();

// The variable that keeps the library's own provider ("1").
inline constexpr const char *kLibraryCipherVariable = "PELIKOR_SZYFR_BIBLIOTEKI";

// The install's first two checks, apart for tests. Whether the library's
// cipher version (PRAGMA cipher_version) is one the page cipher was written
// for: 3.4.x.
bool pageCipherWrittenFor(const char *version);

// A library's set-up of a provider: fills the provider at its argument and
// returns SQLITE_OK.
using ProviderSetup = int (*)(void *provider);

// Whether `setup`, run on a buffer larger than the provider as declared
// here, succeeds and leaves every byte past the declared size unchanged.
bool providerSetupStaysWithin(ProviderSetup setup);

// The library as the install sees it: the cipher version it reports and
// the set-up of its provider. Tests put another in place (another version,
// a set-up that writes past the provider) before the process's first
// encrypted connection, since the install runs once; null keeps the
// library's own.
using CipherVersionSource = std::string (*)();
void pageCipherLibrarySet(CipherVersionSource version, ProviderSetup setup);

} // namespace platform::db
