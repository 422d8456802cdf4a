#include "main_window/polecenia_menu.h"

#include "bank/forms/karBADOK.h"
#include "bank/forms/karBAPOZ.h"
#include "bank/forms/rsbank.h"
#include "cash/forms/dokKARAP.h"
#include "cash/forms/karKADOK.h"
#include "cash/forms/karKARAP.h"
#include "cash/forms/karKAROZ.h"
#include "core/errorreport.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/windows/bezodswiezania.h"
#include "forms_common/windows/mainframe.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "forms_common/windows/commandenabling.h"
#include "forms_common/windows/listservices.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowregistry.h"
#include "main_window/gridpopupmenu.h"
#include "main_window/mdiMenu.h"
#include "main_window/pomoc.h"
#include "transfers/forms/dokBAPBK.h"
#include "transfers/forms/karBAPBK.h"
#include "core/kontekst.h"
#include "core/programcontext.h"
#include "platform/controls/wolcombo.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace main_window {

using forms_common::FormMember;

namespace {

// ---- Edit menu ---------------------------------------------------------------

// The text editor behind the focused control: a line edit (also the one of
// an editable combo or a spin box), a text edit or a plain text edit.
struct Edytor {
    QLineEdit *line = nullptr;
    QTextEdit *text = nullptr;
    QPlainTextEdit *plain = nullptr;

    explicit operator bool() const { return line || text || plain; }

    bool zaznaczenie() const
    {
        if (line)
            return line->hasSelectedText();
        if (text)
            return text->textCursor().hasSelection();
        return plain && plain->textCursor().hasSelection();
    }
    bool tylkoOdczyt() const
    {
        if (line)
            return line->isReadOnly();
        if (text)
            return text->isReadOnly();
        return plain && plain->isReadOnly();
    }
    // A password field never gives its text to the clipboard.
    bool ukryty() const { return line && line->echoMode() != QLineEdit::Normal; }
    bool moznaKopiowac() const { return zaznaczenie() && !ukryty(); }
    bool moznaWycinac() const { return moznaKopiowac() && !tylkoOdczyt(); }
};

Edytor edytorZFokusem()
{
    Edytor e;
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return e;
    if (auto *combo = qobject_cast<QComboBox *>(w))
        e.line = combo->isEditable() ? combo->lineEdit() : nullptr;
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        e.line = spin->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    else if ((e.line = qobject_cast<QLineEdit *>(w)))
        ;
    else if ((e.text = qobject_cast<QTextEdit *>(w)))
        ;
    else
        e.plain = qobject_cast<QPlainTextEdit *>(w);
    return e;
}

// Cut, Copy and Paste work as the editor's own: on the selection and at the
// caret, never on the whole text.
void wytnij(mdiMenu &)
{
    const Edytor e = edytorZFokusem();
    if (!e.moznaWycinac())
        return;
    if (e.line)
        e.line->cut();
    else if (e.text)
        e.text->cut();
    else
        e.plain->cut();
}

void kopiuj(mdiMenu &)
{
    const Edytor e = edytorZFokusem();
    if (!e.moznaKopiowac())
        return;
    if (e.line)
        e.line->copy();
    else if (e.text)
        e.text->copy();
    else
        e.plain->copy();
}

void wklej(mdiMenu &)
{
    const Edytor e = edytorZFokusem();
    if (!e || e.tylkoOdczyt())
        return;
    if (e.line)
        e.line->paste();
    else if (e.text)
        e.text->paste();
    else
        e.plain->paste();
}

// "&Edycja" drops down: Paste while the clipboard holds text, Copy and Cut
// while the focused editor has a selection it may give away.
void edycjaOtwarcie(mdiMenu &m)
{
    QAction *wklejItem = m.menuCommand(QStringLiteral("mnuEdycjaWklej"));
    QAction *kopiujItem = m.menuCommand(QStringLiteral("mnuEdycjaKopiuj"));
    QAction *wytnijItem = m.menuCommand(QStringLiteral("mnuEdycjaWytnij"));
    const QClipboard *clipboard = QGuiApplication::clipboard();
    wklejItem->setEnabled(clipboard && !clipboard->text().isEmpty());
    const Edytor e = edytorZFokusem();
    kopiujItem->setEnabled(e.moznaKopiowac());
    wytnijItem->setEnabled(e.moznaWycinac());
}

// ---- Commands forwarded to the active window ---------------------------------

// The window a context-menu command acts on: the one whose grid popped the
// menu up, else the active list window. The menu bar's commands act on the
// active list window.
QWidget *oknoKontekstu()
{
    QWidget *w = GridPopupWindow();
    return w ? w : forms_common::ActiveListWindow();
}

template <class I>
I *cel()
{
    return FormMember<I>(oknoKontekstu());
}

// Brings the window forward; its own focused control keeps the focus.
void aktywuj(mdiMenu &m, QWidget *okno)
{
    if (!okno)
        return;
    if (forms_common::FormIsMdiChild(okno)) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(forms_common::FormFrame(okno)))
            m.mdiArea()->setActiveSubWindow(sub);
    } else {
        okno->activateWindow();
    }
}

void nowy(mdiMenu &)
{
    if (auto *w = cel<forms_common::WndRecordCommands>())
        w->cmdNowy_Click();
}

void popraw(mdiMenu &)
{
    if (auto *w = cel<forms_common::WndRecordCommands>())
        w->cmdPopraw_Click();
}

void usun(mdiMenu &)
{
    if (auto *w = cel<forms_common::WndRecordCommands>())
        w->cmdUsun_Click();
}

QAction *przyciskSumuj(mdiMenu &m)
{
    for (QAction *b : m.toolButtons())
        if (!b->isSeparator() && b->toolTip() == QLatin1String("Sumuj"))
            return b;
    return nullptr;
}

// Both "&Sumuj" items and the "Sumuj" button show `stan`.
void sumujZaznacz(mdiMenu &m, bool stan)
{
    for (const char *name : {"mnuKarSumuj", "mnuRSSumuj"})
        if (QAction *a = m.menuCommand(QString::fromLatin1(name)))
            a->setChecked(stan);
    if (QAction *b = przyciskSumuj(m))
        b->setChecked(stan);
}

// The sum row shown (true) or hidden in the active window.
void sumuj(mdiMenu &m, QWidget *window, bool pokaz)
{
    core::Klepsydra hourglass;
    QPointer<QWidget> okno = window;
    if (!FormMember<forms_common::WndKarSumuj>(okno)) {
        sumujZaznacz(m, !pokaz);   // nothing changed
        return;
    }
    sumujZaznacz(m, pokaz);
    aktywuj(m, okno);
    {
        // The list lays its sum row out in one go and paints it at once
        // when it may paint again.
        const forms_common::Bezodswiezania bezOdswiezania(okno);
        try {
            FormMember<forms_common::WndKarSumuj>(okno)->KarSumuj(pokaz);
        } catch (...) {
            core::ErrorLog(QStringLiteral("sumuj"));
        }
    }
    if (okno)
        okno->update();
    SumujOdswiez(m);
}

// The wanted state is the opposite of the context item's check mark; the
// context item itself has already been flipped by the menu when chosen.
void sumujMenu(mdiMenu &m)
{
    const QAction *rs = m.menuCommand(QStringLiteral("mnuRSSumuj"));
    sumuj(m, forms_common::ActiveListWindow(), !(rs && rs->isChecked()));
}

void sumujKontekst(mdiMenu &m)
{
    const QAction *rs = m.menuCommand(QStringLiteral("mnuRSSumuj"));
    sumuj(m, oknoKontekstu(), rs && rs->isChecked());
}

void zapiszUstawienia(mdiMenu &m)
{
    QPointer<QWidget> okno = oknoKontekstu();
    if (!FormMember<forms_common::WndKarSaveParam>(okno))
        return;
    const QString pytanie =
        QStringLiteral("Ustawienia wyglądu okna, takie jak: szerokość pól wyboru, porządek sortowania oraz "
                       "szerokość kolumn tablicy zostaną zapisane.\r\n"
                       "[Tak] - zapisanie ustawień użytkownika\r\n"
                       "[Nie] - przywrócenie ustawień standardowych\r\n"
                       "[Anuluj] - rezygnacja z zapisu ustawień");
    core::Rozmowa nadOknem(&m);
    const auto odp = core::RozmowaKontekstu(nadOknem).pytanieTakNieAnuluj(core::MessageBox::Question,
                                                                         core::ProgramTytul(), pytanie,
                                                                         core::MessageBox::Yes);
    auto *w = FormMember<forms_common::WndKarSaveParam>(okno);   // the window may have gone meanwhile
    if (!w)
        return;
    if (odp == core::MessageBox::Yes)
        w->KarSaveParam(QStringLiteral("1"));
    else if (odp == core::MessageBox::No)
        w->KarSaveParam(QStringLiteral("0"));
}

// "&Kartoteka" drops down: the "&Sumuj" check mark follows the active
// window's sum row.
void kartotekaOtwarcie(mdiMenu &m)
{
    const QAction *item = m.menuCommand(QStringLiteral("mnuKarSumuj"));
    if (item && item->isEnabled())
        SumujOdswiez(m);
}

// "&Narzędzia" drops down: the register commands follow the caption of the
// maximised child window in the main window's title. A documents-only user
// does not get "Parametry &rejestru..." back this way.
void narzedziaOtwarcie(mdiMenu &m)
{
    const QString tytul = m.windowTitle();
    const auto ma = [&tytul](const char *text) { return tytul.contains(QString::fromUtf8(text)); };
    const bool rejestr = ma("kasowe") || ma("bankowe") || ma("przelewów") || ma("Dokumenty");
    if (QAction *a = m.menuCommand(QStringLiteral("mnuParRejestr")))
        a->setEnabled(rejestr && !core::UzytkownikPoziom.contains(QLatin1Char('D')));
    if (QAction *a = m.menuCommand(QStringLiteral("mnuParTestSpojnosci")))
        a->setEnabled(ma("kasowe"));
}

// A register item of the settlements window's context menu: the hand-over
// into the chosen register, on the window whose grid popped the menu up.
void rozrachunek(mdiMenu &m, void (cash::karKAROZ::*przekazanie)(qint32))
{
    auto *okno = qobject_cast<cash::karKAROZ *>(GridPopupWindow());
    if (!okno) {
        QMdiSubWindow *sub = m.mdiArea()->activeSubWindow();
        okno = sub ? qobject_cast<cash::karKAROZ *>(sub->widget()) : nullptr;
    }
    bool ok = false;
    const qint32 rejestr = GridPopupTag().toInt(&ok);
    if (okno && ok && rejestr > 0)
        (okno->*przekazanie)(rejestr);
}

// ---- The table -----------------------------------------------------------------

using Handler = void (*)(mdiMenu &);

struct Polecenie {
    const char *nazwa;
    Handler handler;   // nullptr: bound by another module, or a later version
};

// Every command of the menus, the context menu and (through the menu item
// it runs) the tool bar, in menu order. A line without a handler names who
// binds it; until then the user is told the function comes later.
const Polecenie kPolecenia[] = {
    // "&Baza"
    {"mnuBazaOtworz", nullptr},          // the main window: open a database file
    {"mnuNarzOdtworz", nullptr},         // database commands
    {"mnuNarzArchiw", nullptr},          // database commands
    {"mnuNarzZapisz", nullptr},          // database commands
    {"mnuNarzDefrag", nullptr},          // database commands
    {"mnuNarzNapraw", nullptr},          // database commands
    {"mnuNarzRepUtworz", nullptr},       // replicas (hidden)
    {"mnuNarzRepWczytaj", nullptr},      // replicas (hidden)
    {"mnuNarzKreator", nullptr},         // database commands: the database wizard
    {"mnuNarzImport", nullptr},          // administration: contractor import
    {"mnuBazaLista", nullptr},           // database commands: the handy list
    {"mnuBazaDrukuj", nullptr},          // the main window: the print command
    {"mnuBazaUstawDruk", nullptr},       // reports: the printer set-up
    {"mnuBazaUstawMarg", nullptr},       // reports: the margins dialog
    {"mnuBazaUstawStyl", nullptr},       // reports: the report style dialog
    {"mnuBazaZab", nullptr},             // administration: database properties
    {"mnuBazaNazwa", nullptr},           // administration: company data
    {"mnuBazaUzyt", nullptr},            // administration: users
    {"mnuNarzZmienUzyt", nullptr},       // database commands: change of user
    {"mnuZakoncz", nullptr},             // the main window: close
    // "&Edycja"
    {"mnuEdycjaWytnij", &wytnij},
    {"mnuEdycjaKopiuj", &kopiuj},
    {"mnuEdycjaWklej", &wklej},
    {"mnuKarZnajdz", nullptr},           // list commands: find
    {"mnuKarFiltr", nullptr},            // the main window: saved filters
    {"mnuEdycjaZaznaczWiersze", nullptr},   // list commands: mark rows
    {"mnuEdycjaKopiujWiersze", nullptr},    // list commands: copy rows
    {"mnuEdycjaKopiujAdres", nullptr},   // contractors (hidden)
    // "&Kartoteka"
    {"mnuKarKasaDok", [](mdiMenu &) { cash::DokumentyKasoweOtworz(); }},
    {"mnuKarKasaRap", [](mdiMenu &) { cash::RaportyKasoweOtworz(); }},
    {"mnuKarBankDok", [](mdiMenu &) { bank::WyciagiBankoweOtworz(); }},
    {"mnuKarBankOper", [](mdiMenu &) { bank::OperacjeBankoweOtworz(); }},
    {"mnuKarPrzelewy", [](mdiMenu &) { transfers::karBAPBK::Otworz(); }},
    {"mnuKarRoz", [](mdiMenu &) { cash::RozrachunkiOtworz(); }},
    {"mnuKarSumuj", &sumujMenu},
    // "&Słownik"
    {"mnuSloKontrah", nullptr},          // contractors: karSWKON
    {"mnuSloGrupyKon", nullptr},         // dictionary commands
    {"mnuSloFormy", nullptr},            // dictionary commands
    {"mnuSloTerminy", nullptr},          // dictionary commands
    {"mnuSloOperKasa", nullptr},         // dictionary commands
    {"mnuSloRachBank", nullptr},         // dictionary commands
    {"mnuSloOperBank", nullptr},         // dictionary commands
    {"mnuSloWyrKas", nullptr},           // dictionary commands
    {"mnuSloWyrBan", nullptr},           // dictionary commands
    {"mnuSloOkresy", nullptr},           // dictionary commands
    // "&Narzędzia"
    {"mnuParPakiet", nullptr},           // administration: program parameters
    {"mnuParRejestr", nullptr},          // register commands
    {"mnuParTestSpojnosci", nullptr},    // register commands: consistency test
    {"mnuNarzKreRejKasa", nullptr},      // register wizards
    {"mnuNarzKreRejBank", nullptr},      // register wizards
    {"mnuNarzKreRejPrzel", nullptr},     // register wizards
    {"mnuNarzZamMies", nullptr},         // register commands: month closing
    {"mnuNarzWersja", nullptr},          // database commands: the updater
    // "&Raport"
    {"mnuRapOperacje", nullptr},         // reports: the report entry
    {"mnuRapZestaw", nullptr},           // reports: the report entry
    {"mnuRapZestawbank", nullptr},       // reports: the report entry
    {"mnuRapOperbank", nullptr},         // reports: the report entry
    // "&Okno"
    {"mnuOknoKaskada", nullptr},         // the main window: child windows
    {"mnuOknoPoziomo", nullptr},         // the main window: child windows
    {"mnuOknoPionowo", nullptr},         // the main window: child windows
    {"mnuOknoUporzadkuj", nullptr},      // the main window: child windows
    // "&Pomoc"
    {"mnuPomocSpis", [](mdiMenu &) { PomocSpis(); }},
    {"mnuPomocIndeks", [](mdiMenu &) { PomocIndeks(); }},
    {"mnuPomocPodrecznik", [](mdiMenu &) { PomocPodrecznik(); }},
    {"mnuPomocInternet", [](mdiMenu &) { PomocInternet(); }},
    {"mnuPomocPytanie", [](mdiMenu &) { PomocPytanie(); }},
    {"mnuPomocOprog", [](mdiMenu &m) { PomocOProgramie(&m); }},
    // The grid context menu "RSlownik"
    {"mnuRSNowy", &nowy},
    {"mnuRSPopraw", &popraw},
    {"mnuRSUsun", &usun},
    {"mnuRSRaport",
     [](mdiMenu &) {
         if (forms_common::KasaRejestrWymagany())
             cash::RaportKasowyOtworz(forms_common::MdiMenuWidget(), QString());
     }},
    {"mnuRSKasaElement", [](mdiMenu &m) { rozrachunek(m, &cash::karKAROZ::RSKasa); }},
    {"mnuRSBankElement", [](mdiMenu &m) { rozrachunek(m, &cash::karKAROZ::RSBank); }},
    {"mnuRSPrzelewElement", [](mdiMenu &m) { rozrachunek(m, &cash::karKAROZ::RSPrzelew); }},
    {"mnuRSDrukuj", nullptr},            // the main window: the print command
    {"mnuRSZnajdz", nullptr},            // list commands: find
    {"mnuRSFiltr", nullptr},             // the main window: saved filters
    {"mnuRSSumuj", &sumujKontekst},
    {"mnuRSZaznacz", nullptr},           // list commands: mark rows
    {"mnuRSKopiuj", nullptr},            // list commands: copy rows
    {"mnuRSZapisz", &zapiszUstawienia},
};

} // namespace

void PrzelewZRozrachunku(mdiMenu &m, qint32 indrpb, const cash::RozliczanyWiersz &w)
{
    // A transfer typed in the open editor belongs to the register current
    // now: it is asked about before the chosen register becomes current.
    if (auto *otwarty = forms_common::DokOkno::Zaladowany<transfers::dokBAPBK>(QStringLiteral("dokBAPBK"));
        otwarty && otwarty->Otwarty()) {
        if (!otwarty->ZastapienieUzgodnij())
            return;
        otwarty->NowyDokument();
    }
    if (auto *c = qobject_cast<platform::controls::WolCombo *>(m.headerControl(QStringLiteral("cmbPbkRejestr"))))
        c->setValue(qlonglong(indrpb));
    if (core::RejestrPbkId != indrpb)
        return;
    transfers::dokBAPBK *e = transfers::karBAPBK::NowyPrzelewZDokumentu(w.rodzaj, qlonglong(w.rejestr), w.numer);
    if (e && e->cmbZNumer->value().toString() != w.numer)
        core::KontekstOkien().rozmowa().komunikat(core::MessageBox::Information, core::ProgramTytul(),
                                                  cash::KomunikatNieRozliczony(w));
}

void SumujOdswiez(mdiMenu &m)
{
    if (!m.mdiArea())
        return;
    QMdiSubWindow *sub = m.mdiArea()->currentSubWindow();
    QWidget *w = sub ? sub->widget() : nullptr;
    if (!w || !w->objectName().startsWith(QLatin1String("kar")))
        return;
    auto *gridSuma = w->findChild<QWidget *>(QStringLiteral("gridSuma"));
    QAction *button = przyciskSumuj(m);
    if (gridSuma) {
        const bool shown = gridSuma->parentWidget() && !gridSuma->parentWidget()->isHidden();
        if (QAction *item = m.menuCommand(QStringLiteral("mnuKarSumuj")))
            item->setChecked(shown);
        if (button) {
            button->setEnabled(true);
            button->setChecked(shown);
        }
    } else if (button) {
        button->setChecked(false);
        button->setEnabled(false);
    }
}

QStringList PoleceniaMenuNazwy()
{
    QStringList names;
    for (const Polecenie &p : kPolecenia)
        names << QString::fromLatin1(p.nazwa);
    return names;
}

void PoleceniaMenuUstaw(mdiMenu &menu)
{
    for (const Polecenie &p : kPolecenia) {
        const QString name = QString::fromLatin1(p.nazwa);
        if (p.handler) {
            const Handler h = p.handler;
            menu.setCommand(name, [&menu, h] {
                try {
                    h(menu);
                } catch (...) {
                    // A forwarded command that fails leaves things as they were.
                    core::ErrorLog(QStringLiteral("PoleceniaMenuUstaw"));
                }
            });
        } else if (!menu.hasCommand(name)) {
            menu.setCommand(name, {});   // tells the user it comes in a later version
        }
    }
    const auto onOpen = [&menu](const char *name, void (*handler)(mdiMenu &)) {
        if (QMenu *m = menu.menu(QString::fromLatin1(name)))
            QObject::connect(m, &QMenu::aboutToShow, &menu, [&menu, handler] {
                try {
                    handler(menu);
                } catch (...) {
                    core::ErrorLog(QStringLiteral("PoleceniaMenuUstaw"));
                }
            });
    };
    onOpen("mnuEdycja", &edycjaOtwarcie);
    onOpen("mnuKartoteka", &kartotekaOtwarcie);
    onOpen("mnuParametry", &narzedziaOtwarcie);
}

} // namespace main_window
