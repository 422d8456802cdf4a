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
// derivation, random IVs and HMAC check. Before it is registered, the
// provider checks that the library is the one it was written for (the
// provider's name and sizes) and that both functions give byte for byte
// what the library's own give, encrypting and decrypting; when anything
// differs the library's provider stays in use.
//
// Secrecy: the kept contexts hold key material of open databases only.
// Whenever the library frees a cipher context (a connection or an attached
// file closing), every thread's contexts are wiped, and a thread's own go
// when the thread ends.

#include <cstddef>

namespace platform::db {

// Installs the page cipher once; the database layer calls it before the
// first encrypted connection opens. False when the library's own provider
// stays in use (a library it was not written for, a failed self-test).
bool installPageCipher();

// Whether the page cipher serves new connections (tests and benchmarks).
bool pageCipherInstalled();

// How many threads' contexts hold key material now (tests).
std::size_t pageCipherContextsHoldingKeys();

} // namespace platform::db
