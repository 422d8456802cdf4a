#pragma once

// The window context: what every window works on.
//
//   - baza():        the open database (null while none is open);
//   - tylkoOdczyt(): whether the logged-in user may only view, everything
//                    (no arguments) or the register `id` of `tabela`;
//   - rozmowa():     the messages and questions (core::Rozmowa).
//
// Windows read these through KontekstOkien() and nowhere else: no window
// keeps a static hook or reads core::BazaDb itself. The main window installs
// the program's own context (KontekstProgramu) when it starts; until one is
// installed the same program context answers, so that dialogs shown before
// the main window (login, the database wizard's hand-over) behave alike.
//
// Tests and previews install a context of fixed values for the length of a
// scope, and the scope puts the one before it back when it ends, so no test
// leaves the windows pointing at a database that is gone:
//
//     TestEnv env;
//     core::KontekstStaly kontekst(&env.db());   // may edit, program's dialogs
//     core::KontekstZakres zakres(kontekst);
//     kontekst.widokTylko = true;                 // later: view only

#include <QString>

namespace platform::db { class Database; }

namespace core {

class Rozmowa;

class Kontekst {
public:
    virtual ~Kontekst() = default;
    // The open database; null while none is open.
    virtual platform::db::Database *baza() = 0;
    // True when the user may only view: everything (empty `tabela`) or the
    // register `id` of `tabela` ("swrka", "swrba", "swrpb").
    virtual bool tylkoOdczyt(const QString &tabela = QString(), int id = 0) = 0;
    // The messages and questions of the windows.
    virtual Rozmowa &rozmowa() = 0;
};

// The running program: core::BazaDb while it is open, the rights of the
// logged-in user (UserReadOnly), the program's message boxes and dialogs
// (RozmowaOkna). A test may pass its own ask interface instead.
class KontekstProgramu : public Kontekst {
public:
    explicit KontekstProgramu(Rozmowa *rozmowa = nullptr) : m_rozmowa(rozmowa) {}
    platform::db::Database *baza() override;
    bool tylkoOdczyt(const QString &tabela = QString(), int id = 0) override;
    Rozmowa &rozmowa() override;

private:
    Rozmowa *m_rozmowa;
};

// Fixed values, changeable at any time: a database, one read-only flag for
// everything, and an ask interface (the program's dialogs while `pytania`
// is null). For tests, previews and tools.
class KontekstStaly : public Kontekst {
public:
    explicit KontekstStaly(platform::db::Database *baza = nullptr, bool tylkoOdczyt = false,
                           Rozmowa *rozmowa = nullptr)
        : otwartaBaza(baza), widokTylko(tylkoOdczyt), pytania(rozmowa)
    {
    }
    platform::db::Database *baza() override { return otwartaBaza; }
    bool tylkoOdczyt(const QString & = QString(), int = 0) override { return widokTylko; }
    Rozmowa &rozmowa() override;

    platform::db::Database *otwartaBaza;
    bool widokTylko;
    Rozmowa *pytania;
};

// The installed context (the program's own when none is installed).
Kontekst &KontekstOkien();

// The context's messages and questions for one window: `nadOknem` (the
// program's dialogs shown over that window) while the context gives the
// program's own, else the interface installed in the context (a test's).
Rozmowa &RozmowaKontekstu(Rozmowa &nadOknem);

// The context's database, or a closed one standing in while none is open,
// for a window that must be bound to a database when it is made (its reads
// then fail and are reported as on any closed database).
platform::db::Database &BazaOkien();

// Installs `kontekst` while it lives and puts the previous one back when it
// ends. Scopes nest and must end in reverse order of their start.
class KontekstZakres {
public:
    explicit KontekstZakres(Kontekst &kontekst);
    ~KontekstZakres();
    KontekstZakres(const KontekstZakres &) = delete;
    KontekstZakres &operator=(const KontekstZakres &) = delete;

private:
    Kontekst *m_poprzedni;
};

} // namespace core
