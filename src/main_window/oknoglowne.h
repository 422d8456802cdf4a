#pragma once

// The main window as the connection and login services see it.

#include "core/rozmowa.h"
#include "forms_common/windows/dlugapraca.h"
#include "forms_common/windows/windowservices.h"
#include "main_window/bazakomendy.h"
#include "main_window/mdiMenu.h"
#include "platform/controls/wolcombo.h"

namespace main_window {

// What the connection and login services reach of the main window.
class mdiMenu::Okno : public core::OknoGlowne {
public:
    explicit Okno(mdiMenu &mdi) : m(mdi) {}
    QWidget *okno() override { return &m; }
    void statusText(const QString &text) override { forms_common::StatusText(text); }
    platform::controls::WolCombo *cmbBaza() override { return m.cmbBaza; }
    int bazaIndeks() override { return m.cmbBaza->listIndex(); }
    bool formCloseAll() override { return forms_common::FormCloseAll(); }
    void uzytkownikZmieniony() override { m.UzytkownikPokaz(); }
    void menuBaseEnable(bool enabled) override { m.MenuBaseEnable(enabled); }
    void replikaMenuEnable(bool enabled) override { m.ReplikaMenuEnable(enabled); }
    void bazaKonserwacja(const QString &path, const QString &haslo) override { KonserwacjaOkresowa(path, haslo); }
    std::unique_ptr<core::PracaBezPrzerwy> pracaBezPrzerwy(const QString &opis) override
    {
        // The one hold of long work; the status says it cannot be stopped.
        struct Praca : core::PracaBezPrzerwy {
            explicit Praca(const QString &o) : praca(o, false) {}
            void krok(qint64 zrobione, qint64 wszystkie, const QString &tekst) override
            {
                praca.krok(zrobione, wszystkie, tekst);
            }
            forms_common::DlugaPraca praca;
        };
        return std::make_unique<Praca>(opis);
    }

private:
    mdiMenu &m;
};

} // namespace main_window
