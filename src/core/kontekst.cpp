/*
 * Keeps one static pointer to the installed context, which the scopes swap and KontekstOkien()
 * follows, falling back to a static program context while it is null.
 */
#include "core/kontekst.h"

#include "core/baza.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"

namespace core {

namespace {

Kontekst *&zainstalowany()
{
    static Kontekst *k = nullptr;
    return k;
}

} // namespace

platform::db::Database *KontekstProgramu::baza()
{
    return BazaDb.isOpen() ? &BazaDb : nullptr;
}

bool KontekstProgramu::tylkoOdczyt(const QString &tabela, int id)
{
    return UserReadOnly(tabela, id);
}

Rozmowa &KontekstProgramu::rozmowa()
{
    return m_rozmowa ? *m_rozmowa : RozmowaOkna();
}

Rozmowa &KontekstStaly::rozmowa()
{
    return pytania ? *pytania : RozmowaOkna();
}

Kontekst &KontekstOkien()
{
    static KontekstProgramu program;
    return zainstalowany() ? *zainstalowany() : program;
}

Rozmowa &RozmowaKontekstu(Rozmowa &nadOknem)
{
    Rozmowa &r = KontekstOkien().rozmowa();
    // Compared by address: only the object RozmowaOkna() itself returns gives way to `nadOknem`.
    return &r == &RozmowaOkna() ? nadOknem : r;
}

platform::db::Database &BazaOkien()
{
    static platform::db::Database zamknieta;
    platform::db::Database *d = KontekstOkien().baza();
    return d ? *d : zamknieta;
}

// The old pointer is saved in the initializer list, before the body overwrites it. `kontekst` is
// not owned and must outlive the scope.
KontekstZakres::KontekstZakres(Kontekst &kontekst) : m_poprzedni(zainstalowany())
{
    zainstalowany() = &kontekst;
}

KontekstZakres::~KontekstZakres()
{
    zainstalowany() = m_poprzedni;
}

} // namespace core
