#pragma once

#include "platform/db/maskedpassword.h"

#include <QString>

#include <utility>

namespace core {

// Wipes the characters of `text` (its whole buffer) when `text` alone holds
// them, then empties it. A buffer another QString still shares is left to
// that holder, which wipes it in turn.
void TekstWytrzyj(QString &text);

// Wipes `text` (TekstWytrzyj) as the scope ends: a password a callee
// writes into a QString of the caller's (core::BaseCheck's).
class TekstWytrzyjNaKoncu {
public:
    explicit TekstWytrzyjNaKoncu(QString &text) : m_text(text) {}
    ~TekstWytrzyjNaKoncu() { TekstWytrzyj(m_text); }
    TekstWytrzyjNaKoncu(const TekstWytrzyjNaKoncu &) = delete;
    TekstWytrzyjNaKoncu &operator=(const TekstWytrzyjNaKoncu &) = delete;

private:
    QString &m_text;
};

// A password in the clear for the moment of one use (an open, a change, a
// comparison): its characters are wiped when it goes. It cannot be copied;
// a callee takes it as `const QString &` and keeps no copy of its own
// (a masked HasloBazy is the way to keep one).
class HasloJawne {
public:
    HasloJawne() = default;
    explicit HasloJawne(QString tekst) : m_tekst(std::move(tekst)) {}
    HasloJawne(HasloJawne &&other) noexcept : m_tekst(std::exchange(other.m_tekst, QString())) {}
    HasloJawne &operator=(HasloJawne &&other) noexcept;
    HasloJawne(const HasloJawne &) = delete;
    HasloJawne &operator=(const HasloJawne &) = delete;
    ~HasloJawne() { TekstWytrzyj(m_tekst); }

    const QString &tekst() const { return m_tekst; }
    operator const QString &() const { return m_tekst; }   // NOLINT: handed to a callee for the moment
    bool isEmpty() const { return m_tekst.isEmpty(); }

private:
    QString m_tekst;
};

// A database password kept for later opens: masked in memory
// (platform::db::MaskedPassword), never a plain QString that a core or a
// look at the process's memory would show. tekst() gives it in the clear
// for the moment of an open, wiped when that moment ends.
class HasloBazy {
public:
    HasloBazy() = default;
    HasloBazy(const QString &haslo);   // NOLINT: a typed password is masked as it is kept
    HasloBazy &operator=(const QString &haslo);
    HasloJawne tekst() const;
    bool isEmpty() const { return m_haslo.empty(); }
    void clear() { m_haslo.wipe(); }
    // The same password (compared in the clear for the moment only).
    bool operator==(const QString &haslo) const;

private:
    platform::db::MaskedPassword m_haslo;
};

} // namespace core
