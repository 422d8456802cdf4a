/*
 * Builds the main window from constant tables and turns menu items, tool buttons and status panel
 * double clicks into commands looked up by name. The constructor creates the menus, tool bar,
 * header and status bar first, then lets the command modules attach their handlers, and finally
 * registers the window with the shared window services. runCommand is the meeting point: it finds
 * the handler stored by setCommand, or tells the user that the function is not there yet. An event
 * filter on the whole application handles header keys, access letters shared with child windows,
 * the lock key panels and the caption. Closing first asks the program's other windows, then saves
 * the current choices.
 */
#include "main_window/mdiMenu.h"
#include "core/errorreport.h"
#include "main_window/listkomendy.h"
#include "main_window/slownikkomendy.h"
#include "main_window/polecenia_menu.h"
#include "main_window/bazakomendy.h"

#include "admin/dlgBazaFirma.h"
#include "core/baza.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "core/registry.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/filters/dlgFiltrUstaw.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "main_window/oknoglowne.h"
#include "main_window/toolicons.h"
#include "platform/controls/wolcombo.h"
#include "registers/forms/polecenia.h"
#include "admin/polecenia_admin.h"
#include "reports/polecenia_raporty.h"
#include "main_window/drukowanie.h"
#include "main_window/startup.h"

#include <algorithm>
#include <utility>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QProxyStyle>
#include <QShortcut>
#include <QStatusBar>
#include <QStyleOptionMenuItem>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace main_window {

using forms_common::TwipsToPixels;
using platform::controls::WolCombo;

namespace {

// Shown by runCommand for a command that has no handler, so a row can stand in the menu tables
// before its function exists.
const QString kKolejnaWersja = QStringLiteral("Funkcja będzie dostępna w kolejnej wersji programu.");

// The application's style with the menu bar's title drawn highlighted while
// the bar has the keys (after F10 or Alt alone), as it is while its menu is
// open; the style itself marks a title so only under an open menu.
class StylPaskaMenu : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // The focus test limits the change to the bar's keyboard mode; a title that is merely
        // selected while the focus is elsewhere keeps the style's own look.
        if (element == CE_MenuBarItem && (option->state & State_Selected) && widget && widget->hasFocus()) {
            if (const auto *tytul = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                // The option arrives const and belongs to the caller, so the sunken state, which
                // styles use for a title with an open menu, is set on a copy.
                QStyleOptionMenuItem wskazany(*tytul);
                wskazany.state |= State_Sunken;
                QProxyStyle::drawControl(element, &wskazany, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// The values are bits and may be combined: Off | Check is 3, an item that starts disabled and can
// be ticked. Sep and Sub are tested first in buildMenus, and the other bits of such a row are then
// ignored.
enum Flag { None = 0, Off = 1, Check = 2, Hidden = 4, Sub = 8, EndSub = 16, Sep = 32 };

// The caption is read as UTF-8, the name and shortcut as Latin-1, so Polish letters belong in
// captions only. The name is also the key under which the item's action and its handler are found.
struct MenuRow {
    const char *name;       // control name; nullptr for a separator
    const char *caption;
    const char *shortcut;
    int flags;
};

// The list in rows does not own its elements; it refers to an array that lives as long as
// kMenuBar. A TopMenu built inside a function and returned from it would be left pointing at a
// dead array.
struct TopMenu {
    const char *name;
    const char *caption;
    std::initializer_list<MenuRow> rows;
};

// The menu bar. A row with Sub opens a submenu that holds the rows up to
// the next EndSub row (which is itself an item of the submenu).
const TopMenu kMenuBar[] = {
    {"mnuBaza", "&Baza",
     {{"mnuBazaOtworz", "&Otwórz...", nullptr, None},
      {"mnuNarzOdtworz", "&Otwórz kopię...", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuNarzArchiw", "&Utwórz kopię...", nullptr, None},
      {"mnuNarzZapisz", "Zapisz &jako...", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuNarzDefrag", "&Defragmentuj...", nullptr, None},
      {"mnuNarzNapraw", "&Napraw...", nullptr, None},
      {"mnuNarzRepUtworz", "Utwórz replikę bazy...", nullptr, Hidden},
      {"mnuNarzRepWczytaj", "Wczytaj dane z repliki...", nullptr, Hidden},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuNarzKreator", "&Bazomir...", nullptr, None},
      {"mnuNarzImport", "Importuj...", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuBazaLista", "Podręczna &lista baz", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuBazaDrukuj", "&Drukuj...", "Ctrl+P", None},
      {"mnuBazaUstaw", "&Ustaw", nullptr, Sub},
      {"mnuBazaUstawDruk", "&Drukarkę...", nullptr, None},
      {"mnuBazaUstawMarg", "&Marginesy...", nullptr, None},
      {"mnuBazaUstawStyl", "&Styl raportu...", nullptr, EndSub},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuBazaZab", "&Właściwości", nullptr, None},
      {"mnuBazaNazwa", "Dane &firmy", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuBazaUzyt", "&Użytkownicy", nullptr, None},
      {"mnuNarzZmienUzyt", "Zmień &użytkownika", "Ctrl+U", None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuZakoncz", "&Zakończ", nullptr, None}}},
    {"mnuEdycja", "&Edycja",
     {{"mnuEdycjaWytnij", "Wyt&nij", "Ctrl+X", None},
      {"mnuEdycjaKopiuj", "&Kopiuj", "Ctrl+C", None},
      {"mnuEdycjaWklej", "Wkl&ej", "Ctrl+V", None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuKarZnajdz", "&Znajdź", "Ctrl+Z", Off},
      {"mnuKarFiltr", "&Filtr", "Ctrl+F", Off},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuEdycjaZaznaczWiersze", "&Zaznacz wiersze", "Ctrl+A", Off},
      {"mnuEdycjaKopiujWiersze", "Kopiuj &wiersze", "Ctrl+W", Off},
      {"mnuEdycjaKopiujAdres", "Kopiuj dane adresowe", nullptr, Off | Hidden}}},
    {"mnuKartoteka", "&Kartoteka",
     {{"mnuKarKasaDok", "Dokumenty kasowe (KP,KW)", nullptr, None},
      {"mnuKarKasaRap", "Raporty kasowe", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuKarBankDok", "Wyciągi bankowe", nullptr, None},
      {"mnuKarBankOper", "Operacje bankowe", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuKarPrzelewy", "Przelewy &bankowe", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuKarRoz", "Rozrachunki", "Ctrl+R", None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuKarSumuj", "&Sumuj", "Ctrl+S", Off | Check}}},
    {"mnuSlownik", "&Słownik",
     {{"mnuSloKontrah", "&Kontrahenci", "Ctrl+K", None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuSloGrupyKon", "&Grupy kontrahentów", nullptr, None},
      {"mnuSloFormy", "&Formy płatności", nullptr, None},
      {"mnuSloTerminy", "&Terminy płatności", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuSloOperKasa", "Operacje ka&sowe", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuSloRachBank", "&Rachunki bankowe", nullptr, None},
      {"mnuSloOperBank", "Operacje &bankowe", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuSloWyrKas", "Wyróżniki księgowe - kasa", nullptr, None},
      {"mnuSloWyrBan", "Wyróżniki księgowe - bank", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuSloOkresy", "&Okresy obliczeniowe", nullptr, None}}},
    {"mnuParametry", "&Narzędzia",
     {{"mnuParPakiet", "&Parametry programu...", nullptr, None},
      {"mnuParRejestr", "Parametry &rejestru...", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuParTestSpojnosci", "Test spójności rejestru...", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuNarzKreRejKasa", "Kreator rejestrów kasowych", nullptr, None},
      {"mnuNarzKreRejBank", "Kreator rejestrów bankowych", nullptr, None},
      {"mnuNarzKreRejPrzel", "&Kreator rejestrów przelewów", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuNarzZamMies", "&Zamknięcie miesiąca...", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuNarzWersja", "&Aktualizuj program...", nullptr, None}}},
    {"mnuRaport", "&Raport",
     {{"mnuRapOperacje", "&Dokumenty kasowe", nullptr, None},
      {"mnuRapZestaw", "&Zestawienie raportów kasowych", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuRapZestawbank", "Dokumenty &bankowe", nullptr, None},
      {"mnuRapOperbank", "&Operacje bankowe", nullptr, None}}},
    {"mnuOkno", "&Okno",
     {{"mnuOknoKaskada", "&Kaskada", nullptr, None},
      {"mnuOknoPoziomo", "&Podziel poziomo", nullptr, None},
      {"mnuOknoPionowo", "Podziel pio&nowo", nullptr, None},
      {"mnuOknoUporzadkuj", "&Uporządkuj ikony", nullptr, None}}},
    {"mnuPomoc", "&Pomoc",
     {{"mnuPomocSpis", "&Spis treści", nullptr, None},
      {"mnuPomocIndeks", "&Indeks", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuPomocPodrecznik", "&Podręcznik użytkownika (pdf)", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuPomocInternet", "S&trona internetowa programu", nullptr, None},
      {"mnuPomocPytanie", "Mam pytanie... (E-Mail)", nullptr, None},
      {nullptr, nullptr, nullptr, Sep},
      {"mnuPomocOprog", "&O programie", nullptr, None}}},
};

// The grid context menu "RSlownik".
const MenuRow kContextMenu[] = {
    {"mnuRSNowy", "&Nowy", nullptr, None},
    {"mnuRSPopraw", "&Popraw", nullptr, None},
    {"mnuRSUsun", "&Usuń", nullptr, None},
    {nullptr, nullptr, nullptr, Sep},
    {"mnuRSRaport", "Utwórz raport kasowy...", nullptr, None},
    {nullptr, nullptr, nullptr, Sep},
    {"mnuRSKasa", "Wypłać z kasy...", nullptr, Sub},
    {"mnuRSKasaElement", "(brak)", nullptr, Off | EndSub},
    {"mnuRSBank", "Połącz z przelewem...", nullptr, Sub},
    {"mnuRSBankElement", "(brak)", nullptr, Off | EndSub},
    {nullptr, nullptr, nullptr, Sep},
    {"mnuRSPrzelew", "Utwórz przelew...", nullptr, Sub},
    {"mnuRSPrzelewElement", "(brak)", nullptr, Off | EndSub},
    {nullptr, nullptr, nullptr, Sep},
    {"mnuRSDrukuj", "&Drukuj...", nullptr, None},
    {nullptr, nullptr, nullptr, Sep},
    {"mnuRSZnajdz", "&Znajdź...", nullptr, None},
    {"mnuRSFiltr", "&Filtr...", nullptr, Off},
    {nullptr, nullptr, nullptr, Sep},
    {"mnuRSSumuj", "&Sumuj", nullptr, Off | Check},
    {nullptr, nullptr, nullptr, Sep},
    {"mnuRSZaznacz", "Zaznacz &wiersze", nullptr, None},
    {"mnuRSKopiuj", "&Kopiuj wiersze", nullptr, None},
    {nullptr, nullptr, nullptr, Sep},
    {"mnuRSZapisz", "Zapisz ustawienia...", nullptr, None},
};

// A button gets an action of its own and does not share the menu item's, so enabling, hiding or
// ticking one leaves the other as it was. The command must be a name that has a handler, or the
// click ends in runCommand's message.
struct ToolRow {
    const char *caption;    // nullptr for a separator
    const char *tip;
    const char *icon;
    const char *command;
    bool offAtLoad;
};

// The tool bar; a button runs the command of the first row whose tool tip
// equals its own.
const ToolRow kToolBar[] = {
    {"Kasa", "Dokumenty kasowe", "kasa", "mnuKarKasaDok", false},
    {"Raporty", "Raporty kasowe", "raporty", "mnuKarKasaRap", false},
    {nullptr, nullptr, nullptr, nullptr, false},
    {"Drukuj", "Drukuj...", "drukuj", "mnuBazaDrukuj", true},
    {nullptr, nullptr, nullptr, nullptr, false},
    {"Bank", "Wyciągi bankowe", "bank", "mnuKarBankDok", false},
    {"Operacje", "Operacje bankowe", "operacje", "mnuKarBankOper", false},
    {"Przelewy", "Przelewy", "przelewy", "mnuKarPrzelewy", false},
    {nullptr, nullptr, nullptr, nullptr, false},
    {"Rozrachunki", "Rozrachunki", "rozrachunki", "mnuKarRoz", false},
    {nullptr, nullptr, nullptr, nullptr, false},
    {"Kontrahenci", "Kontrahenci", "kontrahenci", "mnuSloKontrah", false},
    {nullptr, nullptr, nullptr, nullptr, false},
    {"Sumuj", "Sumuj", "sumuj", "mnuKarSumuj", true},
    {"Filtr", "Filtr...", "filtr", "mnuKarFiltr", true},
};

// Commands that need an open database (whole menus included).
const char *const kBaseCommands[] = {
    "mnuBazaNazwa", "mnuNarzOdtworz", "mnuNarzArchiw", "mnuNarzZapisz", "mnuNarzDefrag",
    "mnuNarzNapraw", "mnuNarzImport", "mnuBazaDrukuj", "mnuBazaUstawStyl", "mnuBazaZab",
    "mnuBazaUzyt", "mnuNarzZmienUzyt", "mnuKartoteka", "mnuSlownik", "mnuParametry",
    "mnuRaport", "mnuParRejestr", "mnuNarzKreRejKasa", "mnuNarzKreRejBank", "mnuNarzKreRejPrzel"};

// Tool bar buttons whose state follows the active list window, not the
// open database.
bool listButton(const QString &tip)
{
    // These texts must equal the tips in kToolBar letter for letter. If a tip is changed there
    // alone, MenuBaseEnable(true) takes the button for an ordinary one and enables it even with no
    // list window open.
    return tip == QLatin1String("Drukuj...") || tip == QLatin1String("Sumuj")
        || tip == QLatin1String("Filtr...");
}

QLabel *panel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setContentsMargins(3, 0, 3, 0);
    return l;
}

} // namespace

mdiMenu::mdiMenu(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mdiMenu"));
    forms_common::FormTagSet(this, QStringLiteral("mdi"));
    // Closing hides the window but leaves the object alive; whoever created it destroys it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowIcon(ProgramIcon());
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setBackground(palette().brush(QPalette::Dark));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    mdiTimer = new QTimer(this);
    mdiTimer->setObjectName(QStringLiteral("mdiTimer"));

    // The menus come first because the modules attached below look their items up:
    // ListaKomendyUstaw, for one, walks the context menu to name its separators. The status bar
    // must exist before m_panels is used further down. Where two modules set the same command, the
    // later call replaces the earlier handler.
    buildMenus();
    buildToolBar();
    buildHeader();
    buildStatusBar();
    bindDefaultCommands();
    SlownikKomendyUstaw(*this);
    ListaKomendyUstaw(*this);
    PoleceniaMenuUstaw(*this);

    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *) { updateCaption(); });
    // Installed on the application, the filter sees events of the pickers and child windows as
    // well as those of this window. That is why eventFilter checks which object it was handed
    // before acting.
    qApp->installEventFilter(this);
    // F10 anywhere in the main window does what Alt alone does.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setObjectName(QStringLiteral("skrotPaskaMenu"));
    connect(f10, &QShortcut::activated, this, &mdiMenu::pasekMenuKlawiatura);

    forms_common::FormLoaded(this);
    forms_common::MdiMenuSet(this);
    forms_common::MainBridgesSet(this);
    oknoGlowneInstall();
    connect(this, &mdiMenu::bazaClicked, this, [this] { BaseChangeDo(false); });

    // Initialisation: caption, start date, size.
    setWindowTitle(core::ProgramTytul());
    m_panels[2]->setText(StartDateText(QDate::currentDate()));
    // The longest day and month names must fit whole.
    m_panels[2]->setMinimumWidth(std::max(TwipsToPixels(2000), m_panels[2]->sizeHint().width()));
    resize(TwipsToPixels(9600), 600);
}

mdiMenu::~mdiMenu()
{
    // Taken off first, so that no event reaches eventFilter while the window is being dismantled.
    qApp->removeEventFilter(this);
    oknoGlowneRemove();
    // Cleared only while it still points here, so that destroying this window does not wipe the
    // registration of another one made in the meantime. The main window pointer below follows the
    // same rule.
    if (&forms_common::MainBridgesGet() == this)
        forms_common::MainBridgesSet(nullptr);
    if (forms_common::MdiMenu() == this)
        forms_common::MdiMenuSet(nullptr);
}

QString mdiMenu::StartDateText(const QDate &date)
{
    // A fixed Polish locale keeps the day and month names Polish whatever the system language is.
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    return pl.toString(date, QStringLiteral("dddd")) + QStringLiteral(", ")
        + pl.toString(date, QStringLiteral("d MMMM yyyy"));
}

void mdiMenu::buildMenus()
{
    // Adds a run of rows to a menu. Rows go to target, which a Sub row moves into the new submenu
    // and an EndSub row moves back after being added itself. In "Baza", the row mnuBazaUstaw opens
    // a submenu, three rows fill it, and the separator after mnuBazaUstawStyl lands in "Baza"
    // again. The way back leads to the top menu, so submenus can be one level deep, and a Sub
    // without an EndSub would swallow the rest of the rows.
    auto addRows = [this](QMenu *menu, const MenuRow *begin, const MenuRow *end) {
        QMenu *target = menu;
        for (const MenuRow *row = begin; row != end; ++row) {
            const MenuRow &r = *row;
            if (r.flags & Sep) {
                target->addSeparator();
                continue;
            }
            const QString name = QString::fromLatin1(r.name);
            if (r.flags & Sub) {
                QMenu *sub = target->addMenu(QString::fromUtf8(r.caption));
                sub->setObjectName(name);
                sub->menuAction()->setObjectName(name);
                m_menus.insert(name, sub);
                // The submenu's title is stored like an item, so menuCommand can enable or hide
                // the whole submenu by name. It is not added to m_order, since it opens a menu and
                // runs no command.
                m_actions.insert(name, sub->menuAction());
                target = sub;
                continue;
            }
            QAction *a = target->addAction(QString::fromUtf8(r.caption));
            a->setObjectName(name);
            if (r.shortcut) {
                a->setShortcut(QKeySequence(QString::fromLatin1(r.shortcut)));
                // With the application context the keys also work while a picker or another window
                // of the program is active, not just in the main window.
                a->setShortcutContext(Qt::ApplicationShortcut);
            }
            a->setCheckable(r.flags & Check);
            a->setEnabled(!(r.flags & Off));
            a->setVisible(!(r.flags & Hidden));
            m_actions.insert(name, a);
            m_order.append(name);
            // The handler is looked up by name at the moment of the click. It may therefore be set
            // or replaced long after the menu was built.
            connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
            if (r.flags & EndSub)
                target = menu;
        }
    };
    auto *styl = new StylPaskaMenu;
    // setStyle does not take ownership of a style, so the menu bar is made its parent and deletes
    // it. With no base style given, the proxy draws through the application's default one.
    styl->setParent(menuBar());
    menuBar()->setStyle(styl);
    for (const TopMenu &top : kMenuBar) {
        QMenu *m = menuBar()->addMenu(QString::fromUtf8(top.caption));
        const QString name = QString::fromLatin1(top.name);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        m_menus.insert(name, m);
        // kBaseCommands relies on this entry: disabling "mnuKartoteka" or "mnuSlownik" there shuts
        // the whole menu through its title's action.
        m_actions.insert(name, m->menuAction());
        addRows(m, top.rows.begin(), top.rows.end());
    }
    m_mnuRSlownik = new QMenu(QStringLiteral("RSlownik"), this);
    m_mnuRSlownik->setObjectName(QStringLiteral("mnuRSlownik"));
    m_menus.insert(QStringLiteral("mnuRSlownik"), m_mnuRSlownik);
    // The context menu is built by the same helper, so its items answer to menuCommand and
    // runCommand too. GridPopupMenuInstall names its separators by position, eight in all, so
    // adding or moving a separator in kContextMenu means changing that list as well.
    addRows(m_mnuRSlownik, std::begin(kContextMenu), std::end(kContextMenu));

    // The window list below the "Okno" items.
    connect(m_menus.value(QStringLiteral("mnuOkno")), &QMenu::aboutToShow, this, [this] { fillWindowMenu(); });
}

void mdiMenu::fillWindowMenu()
{
    QMenu *okno = m_menus.value(QStringLiteral("mnuOkno"));
    // The window list is made anew each time the menu opens. The entries of the last opening,
    // their separator among them, are taken out first, or they would pile up below the fixed
    // items.
    for (QAction *a : std::as_const(m_windowListActions)) {
        okno->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow *> subs = m_mdi->subWindowList();
    if (subs.isEmpty())
        return;
    m_windowListActions.append(okno->addSeparator());
    int n = 0;
    for (QMdiSubWindow *sub : subs) {
        ++n;
        const QString caption = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        // The first nine windows get their digit as access letter, as in "&1 " before the caption.
        // From the tenth on the number is plain, because a second digit could not be told from the
        // first.
        QAction *a = okno->addAction((n < 10 ? QStringLiteral("&%1 ").arg(n) : QStringLiteral("%1 ").arg(n))
                                     + caption);
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->activeSubWindow());
        // The entry outlives the closed menu until the next opening, and its window may be gone by
        // then. The guarded pointer turns null in that case and the click does nothing.
        QPointer<QMdiSubWindow> guard(sub);
        connect(a, &QAction::triggered, this, [this, guard] {
            if (guard)
                m_mdi->setActiveSubWindow(guard);
        });
        m_windowListActions.append(a);
    }
}

void mdiMenu::buildToolBar()
{
    toolMenu = new QToolBar(QStringLiteral("Pasek narzędzi"), this);
    toolMenu->setObjectName(QStringLiteral("toolMenu"));
    toolMenu->setMovable(false);
    toolMenu->setFloatable(false);
    toolMenu->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolMenu->setIconSize(QSize(24, 24));
    // Hides the entry that the main window's own context menu would otherwise offer for switching
    // the tool bar off.
    toolMenu->toggleViewAction()->setVisible(false);
    for (const ToolRow &r : kToolBar) {
        if (!r.caption) {
            toolMenu->addSeparator();
            continue;
        }
        QAction *b = toolMenu->addAction(ToolIcon(QString::fromLatin1(r.icon)), QString::fromUtf8(r.caption));
        b->setToolTip(QString::fromUtf8(r.tip));
        b->setEnabled(!r.offAtLoad);
        if (QString::fromUtf8(r.tip) == QLatin1String("Sumuj"))
            b->setCheckable(true);
        connect(b, &QAction::triggered, this, [this, b] { onToolButton(b); });
    }
    addToolBar(Qt::TopToolBarArea, toolMenu);
}

void mdiMenu::onToolButton(QAction *button)
{
    // The tip serves as the button's key into kToolBar, so it must stay as buildToolBar set it; a
    // tip altered while the program runs would leave the button without effect. Separator rows
    // have a null tip and are passed over.
    const QString tip = button->toolTip();
    for (const ToolRow &r : kToolBar) {
        if (r.tip && QString::fromUtf8(r.tip) == tip) {
            runCommand(QString::fromLatin1(r.command));
            return;
        }
    }
}

void mdiMenu::buildHeader()
{
    // Makes one fixed tool bar per group of header controls. They are added in the order of the
    // calls, which gives the order on the screen: database, register, month, progress.
    auto band = [this](const QString &name) {
        auto *bar = new QToolBar(this);
        bar->setObjectName(name);
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->toggleViewAction()->setVisible(false);
        addToolBar(Qt::TopToolBarArea, bar);
        return bar;
    };
    // Makes a fixed-width column with the caption on top and room below for combos. It is filed in
    // m_headerBoxes, where RejestrComboShow and headerControl find it by name.
    auto box = [this](const QString &name, const QString &caption, const QString &labelName, int width) {
        auto *w = new QWidget(this);
        w->setObjectName(name);
        auto *lay = new QVBoxLayout(w);
        lay->setContentsMargins(4, 1, 4, 1);
        lay->setSpacing(1);
        auto *label = new QLabel(caption, w);
        label->setObjectName(labelName);
        lay->addWidget(label);
        w->setFixedWidth(width);
        m_headerBoxes.insert(name, w);
        return w;
    };
    auto combo = [](QWidget *owner, const QString &name, const QString &slownik) {
        auto *c = new WolCombo(owner);
        c->setObjectName(name);
        c->setSlownik(slownik);
        c->setNullText(QString());
        // Clicks are blocked while the combos are being filled with settings and are let through
        // at the end of buildHeader, once the handlers are connected.
        c->setBlockClick(true);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // The cast is unchecked and holds because box gives its widget a QVBoxLayout; an owner
        // with another layout would make this undefined behaviour.
        static_cast<QVBoxLayout *>(owner->layout())->addWidget(c);
        return c;
    };

    QWidget *pboxBaza = box(QStringLiteral("pboxBaza"), QStringLiteral("Baza"), QStringLiteral("labBaza"), 170);
    cmbBaza = combo(pboxBaza, QStringLiteral("cmbBaza"), QString());
    cmbBaza->setToolTip(QStringLiteral("Baza danych"));
    band(QStringLiteral("coolBand2"))->addWidget(pboxBaza);

    // The register and month combos have access letters that no list window
    // and no menu title uses (Alt+J, Alt+I).
    QWidget *pboxDzial = box(QStringLiteral("pboxDzial"), QStringLiteral("Re&jestr"), QStringLiteral("labRejestr"), 170);
    cmbKasaRejestr = combo(pboxDzial, QStringLiteral("cmbKasaRejestr"), QStringLiteral("SWRKA"));
    cmbKasaRejestr->setSource(QStringLiteral("SELECT indrka, nazwa FROM swrka ORDER BY nazwa"));
    cmbKasaRejestr->setToolTip(QStringLiteral("Rejestr kasowy"));
    cmbBankRejestr = combo(pboxDzial, QStringLiteral("cmbBankRejestr"), QStringLiteral("SWRBA"));
    cmbBankRejestr->setSource(QStringLiteral("SELECT indrba, nazwa FROM swrba ORDER BY nazwa"));
    cmbBankRejestr->setToolTip(QStringLiteral("Rejestr wyciągów bankowych"));
    cmbPbkRejestr = combo(pboxDzial, QStringLiteral("cmbPbkRejestr"), QStringLiteral("SWRPB"));
    cmbPbkRejestr->setSource(QStringLiteral("SELECT indrpb, nazwa FROM swrpb ORDER BY nazwa"));
    cmbPbkRejestr->setToolTip(QStringLiteral("Rejestr przelewów"));
    band(QStringLiteral("coolBand3"))->addWidget(pboxDzial);
    // All three register combos sit in the same box and one is shown at a time. The call has to
    // wait until the three exist, as it goes through each of them.
    RejestrComboShow(QStringLiteral("cmbKasaRejestr"));

    QWidget *pboxMiesiac = box(QStringLiteral("pboxMiesiac"), QStringLiteral("M&iesiąc"), QStringLiteral("labMiesiac"), 90);
    cmbOkres = combo(pboxMiesiac, QStringLiteral("cmbOkres"), QStringLiteral("DBOKO"));
    // The first column is a key such as "3.2024". The second pads the month by putting a zero in
    // front and keeping the last seven characters: "03.2024" stays whole, while "012.2024" is cut
    // to "12.2024". Sorting uses the year and month columns, since the joined texts would not sort
    // by time.
    cmbOkres->setSource(QStringLiteral(
        "SELECT miesiac || '.' || rok, substr('0' || miesiac || '.' || rok, -7) FROM dboko "
        "ORDER BY rok DESC, miesiac DESC"));
    cmbOkres->setToolTip(QStringLiteral("Miesiąc obliczeniowy"));
    // Its empty first entry chooses all periods again.
    cmbOkres->setAllowNull(true);
    pboxMiesiac->findChild<QLabel *>(QStringLiteral("labMiesiac"))->setBuddy(cmbOkres);
    band(QStringLiteral("coolBand4"))->addWidget(pboxMiesiac);

    auto *probox = new QWidget(this);
    probox->setObjectName(QStringLiteral("pboxProbar"));
    auto *plQ = new QVBoxLayout(probox);
    plQ->setContentsMargins(4, 1, 4, 1);
    // Level with the combos, under the height of their labels.
    plQ->addSpacing(fontMetrics().height() + 1);
    plQ->addStretch();
    Probar = new QProgressBar(probox);
    Probar->setObjectName(QStringLiteral("Probar"));
    Probar->setTextVisible(false);
    // A sunken trough filled with blocks: idle, it reads as a progress bar,
    // not as an empty text box.
    Probar->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid palette(dark); border-radius: 2px; background: palette(button); }"
        "QProgressBar::chunk { background: palette(highlight); width: 6px; margin: 1px; }"));
    Probar->setRange(0, 100);
    Probar->setValue(0);
    Probar->setFixedSize(110, 14);
    plQ->addWidget(Probar);
    plQ->addStretch();
    band(QStringLiteral("coolBand5"))->addWidget(probox);

    // The database combo emits a signal of the window, which the constructor ties to BaseChangeDo,
    // while the register and month combos call their change methods directly.
    connect(cmbBaza, &WolCombo::clicked, this, [this] { emit bazaClicked(); });
    connect(cmbKasaRejestr, &WolCombo::clicked, this, [this] { KasaRejestrChange(); });
    connect(cmbBankRejestr, &WolCombo::clicked, this, [this] { BankRejestrChange(); });
    connect(cmbPbkRejestr, &WolCombo::clicked, this, [this] { PbkRejestrChange(); });
    connect(cmbOkres, &WolCombo::clicked, this, [this] { OkresChange(); });
    for (WolCombo *c : {cmbBaza, cmbKasaRejestr, cmbBankRejestr, cmbPbkRejestr, cmbOkres})
        c->setBlockClick(false);
    // A register or month chosen from the list gives the keys back to the
    // list window (Insert, Ctrl+S and the letters work at once).
    for (WolCombo *c : {cmbKasaRejestr, cmbBankRejestr, cmbPbkRejestr, cmbOkres}) {
        // The application-wide filter sees these combos too, so eventFilter can run twice for one
        // event here. What it does for them must therefore bear repeating, as setting
        // m_wyborKlawiszem to the same value does.
        c->installEventFilter(this);
        connect(c, &QComboBox::activated, this, [this] {
            // The flag is read and reset in one step, so it covers a single choice. Pressing Down
            // sets it, the entry changes and the focus stays in the combo for the next press. A
            // choice made with the mouse finds it unset and sends the focus to the grid.
            if (!std::exchange(m_wyborKlawiszem, false))
                siatkaListyFokus();
        });
    }
}

void mdiMenu::RejestrComboShow(const QString &name)
{
    QLabel *label = m_headerBoxes.value(QStringLiteral("pboxDzial"))->findChild<QLabel *>(QStringLiteral("labRejestr"));
    for (WolCombo *c : {cmbKasaRejestr, cmbBankRejestr, cmbPbkRejestr}) {
        // A name that matches none of the three hides them all, and the label then keeps its
        // previous buddy.
        c->setVisible(c->objectName() == name);
        // Alt+J reaches the combo in front.
        if (c->objectName() == name)
            label->setBuddy(c);
    }
}

void mdiMenu::siatkaListyFokus()
{
    QMdiSubWindow *sub = m_mdi->activeSubWindow();
    // The focus stays where it is when there is no active child, the child has no grid, or its
    // grid is disabled.
    if (auto *m = forms_common::FormMember<forms_common::WndGrid>(sub ? sub->widget() : nullptr))
        if (QTableView *g = m->grid(); g && g->isEnabled())
            g->setFocus(Qt::OtherFocusReason);
}

void mdiMenu::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusMenu"));
    bar->setSizeGripEnabled(true);
    // Names count from 1 and the list from 0: StatusMenuPanel4, the "FILTR" panel, is m_panels[3].
    // statusPanel takes the number from the name.
    for (int i = 1; i <= 7; ++i)
        m_panels.append(panel(QStringLiteral("StatusMenuPanel%1").arg(i), bar));
    // The first panel stretches and is an ordinary widget, the other six are permanent ones at the
    // right end, which a temporary status bar message does not cover.
    bar->addWidget(m_panels[0], 1);
    m_panels[1]->setMinimumWidth(TwipsToPixels(1000));
    m_panels[2]->setMinimumWidth(TwipsToPixels(2000));
    m_panels[2]->setAlignment(Qt::AlignCenter);
    m_panels[3]->setText(QStringLiteral("FILTR"));
    m_panels[3]->setAlignment(Qt::AlignCenter);
    m_panels[3]->setFixedWidth(TwipsToPixels(600));
    // A disabled panel shows its text greyed, which stands for "off" here and in the three key
    // panels below.
    m_panels[3]->setEnabled(false);
    const char *keys[] = {"CAPS", "NUM", "INS"};
    for (int i = 4; i < 7; ++i) {
        m_panels[i]->setText(QString::fromLatin1(keys[i - 4]));
        m_panels[i]->setAlignment(Qt::AlignCenter);
        m_panels[i]->setMinimumWidth(TwipsToPixels(500));
        m_panels[i]->setEnabled(false);
    }
    for (int i = 1; i < 7; ++i) {
        bar->addPermanentWidget(m_panels[i]);
        m_panels[i]->installEventFilter(this);
    }
}

void mdiMenu::bindDefaultCommands()
{
    // close() goes through closeEvent, so a window that refuses to close can still stop the exit.
    setCommand(QStringLiteral("mnuZakoncz"), [this] { close(); });
    // Filter (menu, context menu, tool bar, "FILTR" panel): only while the
    // menu item is enabled, for the visible picker or the active window.
    auto filtr = [this] {
        QAction *item = menuCommand(QStringLiteral("mnuKarFiltr"));
        // Tested here because the context menu, the tool button and the panel's double click reach
        // this handler without passing through the menu item, whose disabled state would not hold
        // them back.
        if (!item || !item->isEnabled())
            return;
        QMdiSubWindow *sub = m_mdi->activeSubWindow();
        forms_common::FiltrPolecenie(this, forms_common::LoadedForms(),
                                     sub ? sub->widget() : QApplication::activeWindow());
    };
    setCommand(QStringLiteral("mnuKarFiltr"), filtr);
    setCommand(QStringLiteral("mnuRSFiltr"), filtr);
    setCommand(QStringLiteral("mnuBazaOtworz"), [this] { BaseOtworz(); });
    BazaPoleceniaUstaw(*this);
    // The module receives a function that stores handlers under a name, so it can attach its
    // commands without using this class. The calls after it work the same way.
    registers::RejestryPoleceniaPodlacz(
        [this](const QString &name, std::function<void()> handler) { setCommand(name, std::move(handler)); });
    admin::AdminPoleceniaPodlacz([this](const QString &name, std::function<void()> handler) { setCommand(name, std::move(handler)); },
                                 {&HelpFileSet, &AutoRefreshSet});
    admin::FirmaPolecenieUstaw([this](const QString &name, std::function<void()> handler) { setCommand(name, std::move(handler)); });
    reports::RaportyPoleceniaPodlacz(
        [this](const QString &name, std::function<void()> handler) { setCommand(name, std::move(handler)); });
    auto drukuj = [this] {
        QMdiSubWindow *sub = m_mdi->activeSubWindow();
        DrukujPolecenie(this, sub ? sub->widget() : nullptr);
    };
    setCommand(QStringLiteral("mnuBazaDrukuj"), drukuj);
    setCommand(QStringLiteral("mnuRSDrukuj"), drukuj);
    setCommand(QStringLiteral("mnuOknoKaskada"), [this] { m_mdi->cascadeSubWindows(); });
    // Shares the area among the child windows that are visible and not minimised, side by side or
    // one above another. With no such window it does nothing, which also keeps the division below
    // from having a zero divisor.
    auto tile = [this](bool sideBySide) {
        QList<QMdiSubWindow *> subs;
        for (QMdiSubWindow *s : m_mdi->subWindowList())
            if (s->isVisible() && !s->isMinimized())
                subs.append(s);
        if (subs.isEmpty())
            return;
        const QRect area = m_mdi->viewport()->rect();
        const int n = int(subs.size());
        for (int i = 0; i < n; ++i) {
            QMdiSubWindow *s = subs[i];
            // A maximised window has to return to its normal state first, or it would not take a
            // place among the others.
            s->showNormal();
            if (sideBySide) {
                const int w = area.width() / n;
                // The last window takes what integer division leaves over. An area 1000 wide with
                // three windows gives widths of 333, 333 and 334, so no strip stays empty at the
                // right edge; the heights below work alike.
                s->setGeometry(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
            } else {
                const int h = area.height() / n;
                s->setGeometry(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
            }
        }
    };
    setCommand(QStringLiteral("mnuOknoPoziomo"), [tile] { tile(false); });
    setCommand(QStringLiteral("mnuOknoPionowo"), [tile] { tile(true); });
    setCommand(QStringLiteral("mnuOknoUporzadkuj"), [this] {
        // Minimised windows in a row along the bottom edge.
        const QRect area = m_mdi->viewport()->rect();
        int x = 0;
        for (QMdiSubWindow *s : m_mdi->subWindowList()) {
            if (!s->isMinimized())
                continue;
            const QSize sz = s->size();
            s->move(x, area.height() - sz.height());
            // Each icon starts where the previous one ends, so differing widths neither overlap
            // nor leave gaps.
            x += sz.width();
        }
    });
}

// Knows submenus and whole menus as well as plain items. An unknown name gives a null pointer,
// which callers have to test for.
QAction *mdiMenu::menuCommand(const QString &name) { return m_actions.value(name); }

QList<QAction *> mdiMenu::toolButtons() { return toolMenu ? toolMenu->actions() : QList<QAction *>(); }

QLabel *mdiMenu::statusPanel(int index)
{
    // The index starts at 1; anything outside the panels gives a null pointer.
    return index >= 1 && index <= m_panels.size() ? m_panels[index - 1] : nullptr;
}

QWidget *mdiMenu::headerControl(const QString &name)
{
    // Looks among the combos first, then at the progress bar, then among the boxes that hold them.
    // An unknown name gives a null pointer.
    for (WolCombo *c : {cmbBaza, cmbKasaRejestr, cmbBankRejestr, cmbPbkRejestr, cmbOkres})
        if (c && c->objectName() == name)
            return c;
    if (name == QLatin1String("Probar"))
        return Probar;
    return m_headerBoxes.value(name);
}

void mdiMenu::setCommand(const QString &name, std::function<void()> handler)
{
    // A second call for the same name replaces the handler. An empty function is stored too, and
    // runCommand treats it like a missing one.
    m_commands.insert(name, std::move(handler));
}

// The names in the order the items were created, menu bar first and context menu after it.
// Separators and submenu titles are left out.
QStringList mdiMenu::commandNames() const { return m_order; }

void mdiMenu::runCommand(const QString &name)
{
    const auto it = m_commands.constFind(name);
    if (it != m_commands.constEnd() && *it) {
        // Works on a copy because a handler that calls setCommand changes the table, and might
        // otherwise destroy the very function that is running.
        const std::function<void()> handler = *it;   // the handler may rebind commands
        handler();
        return;
    }
    core::Komunikat(this, core::MessageBox::Information, core::ProgramTytul(), kKolejnaWersja);
}

void mdiMenu::StartOkno()
{
    if (!core::BazaPolaczona)
        return;
    try {
        const QString okno = core::RegRead(core::ProgramKlucz, QStringLiteral("Okno start"), QString());
        const std::pair<const char *, const char *> starts[] = {{"Kasa", "mnuKarKasaDok"},
                                                                 {"Bank", "mnuKarBankDok"},
                                                                 {"Przelewy", "mnuKarPrzelewy"},
                                                                 {"Kontrahenci", "mnuSloKontrah"}};
        // A stored value that matches none of the four, the empty default among them, opens no
        // window. The comparison is case-sensitive.
        for (const auto &[value, command] : starts)
            if (okno == QLatin1String(value))
                runCommand(QString::fromLatin1(command));
    } catch (...) {
        core::ErrorLog(QStringLiteral("mdiMenu::StartOkno"));
    }
}

// Enabling here also turns on the register creators and register parameters, which MenuUprawnienia
// may have turned off. MenuUprawnienia therefore has to be called after this method, not before
// it.
void mdiMenu::MenuBaseEnable(bool enabled)
{
    for (const char *name : kBaseCommands)
        if (QAction *a = menuCommand(QString::fromLatin1(name)))
            a->setEnabled(enabled);
    // When a database opens, the print, sum and filter buttons are skipped, since they wait for a
    // list window.
    for (QAction *b : toolButtons())
        if (!b->isSeparator() && !listButton(b->toolTip()))
            b->setEnabled(enabled);
    // Without a database there is no list to work on, so this second pass also turns off the three
    // buttons skipped above; the separators stay enabled.
    if (!enabled)
        for (QAction *b : toolButtons())
            b->setEnabled(b->isSeparator());
    for (WolCombo *c : {cmbBaza, cmbKasaRejestr, cmbBankRejestr, cmbPbkRejestr, cmbOkres})
        c->setEnabled(enabled);
}

void mdiMenu::RozrachunkiMenuShow(bool shown)
{
    // The menu item is greyed, which disables its Ctrl+R as well, while the tool button below
    // disappears altogether.
    if (QAction *a = menuCommand(QStringLiteral("mnuKarRoz")))
        a->setEnabled(shown);
    // The buttons are found by position, counting separators, so a row put into kToolBar before
    // "Rozrachunki" means shifting these indexes too.
    const QList<QAction *> buttons = toolButtons();
    // Buttons 10 and 11: "Rozrachunki" and the separator after it.
    for (int i : {9, 10})
        if (i < buttons.size())
            buttons[i]->setVisible(shown);
}

void mdiMenu::MenuUprawnienia(const QString &poziom)
{
    // One letter D anywhere in the level is enough to turn these commands off. The dictionary
    // commands are left to SlownikKomendyUprawnienia, which gets the same level.
    const bool on = !poziom.contains(QLatin1Char('D'));
    for (const char *name : {"mnuNarzKreRejKasa", "mnuNarzKreRejBank", "mnuNarzKreRejPrzel", "mnuParRejestr"})
        if (QAction *a = menuCommand(QString::fromLatin1(name)))
            a->setEnabled(on);
    SlownikKomendyUprawnienia(*this, poziom);
}

void mdiMenu::setComboDatabase(platform::db::Database *db)
{
    // The window keeps the pointer without owning it. cmbBaza is not among the combos below:
    // buildHeader gives it no query to read from.
    m_db = db;
    for (WolCombo *c : {cmbOkres, cmbPbkRejestr, cmbBankRejestr, cmbKasaRejestr})
        c->setDatabase(db);
}

void mdiMenu::updateCaption()
{
    QString title = core::ProgramTytul();
    QMdiSubWindow *sub = m_mdi->activeSubWindow();
    // The child's title is added just while the child fills the area, because its own title bar is
    // then out of sight. With a child called "Raporty kasowe" the caption ends in " - [Raporty
    // kasowe]".
    if (sub && sub->isMaximized() && sub->widget())
        title += QStringLiteral(" - [") + sub->widget()->windowTitle() + QLatin1Char(']');
    setWindowTitle(title);
}

void mdiMenu::SaveOnUnload()
{
    if (m_unloadSaved)
        return;
    // Set before the writing starts, so a later call writes nothing, even if the first one was cut
    // short by an exception.
    m_unloadSaved = true;
    using namespace forms_common;
    core::RegParProgSave(QStringLiteral("Baza"), cmbBaza->text());
    core::RegParProgSave(QStringLiteral("Rejestr kasowy"), QString::number(core::RejestrKasaId));
    core::RegParProgSave(QStringLiteral("Rejestr bankowy"), QString::number(core::RejestrBankId));
    core::RegParProgSave(QStringLiteral("Rejestr przelewow"), QString::number(core::RejestrPbkId));
    core::RegParProgSave(QStringLiteral("Miesiac"), QString::number(core::OkresMiesiac));
    core::RegParProgSave(QStringLiteral("Rok"), QString::number(core::OkresRok));
    core::RegParProgSaveAll();
}

void mdiMenu::closeEvent(QCloseEvent *event)
{
    // The windows of the program close with the main window; one that keeps
    // unsaved input and refuses keeps the program running.
    if (!forms_common::FormCloseAll()) {
        // Refusing leaves the window open and skips SaveOnUnload, so an exit that was called off
        // stores nothing and does not use up its single run.
        event->ignore();
        return;
    }
    SaveOnUnload();
    event->accept();
}

void mdiMenu::changeEvent(QEvent *event)
{
    // The base class handles the change first; the code below then acts for minimising and
    // maximising alone.
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized()) {
        // The pickers hide with the main window and stay hidden when it is
        // restored: a window shown while the window manager still holds the
        // group minimised sends the whole group, the main window with it,
        // back down. A picker is opened again by its command.
        core::Klepsydra hourglass;
        forms_common::FormVisibleByName(QStringLiteral("daj"), false);
        return;
    }
    if (isMaximized())
        forms_common::StatusText(QStringLiteral(" "));
}

void mdiMenu::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The panel's minimum width also limits how narrow the window can become, and it is not
    // lowered again. Taking it from a maximised window would keep the window nearly that wide
    // after it is restored.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    // Panel 1 gets the room the other panels leave, less 300 twips; it never shrinks.
    int others = 0;
    for (int i = 1; i < m_panels.size(); ++i)
        others += m_panels[i]->width();
    // With 300 twips equal to 20 pixels, as at 96 dpi, a window 1200 wide whose other panels take
    // 500 leaves 680 for the first one.
    const int room = width() - others - TwipsToPixels(300);
    if (m_panels[0]->minimumWidth() < room)
        m_panels[0]->setMinimumWidth(room);
}

namespace {

// An access letter (Alt+letter) that a button or label of the active child
// window shares with a menu title: the window's control wins (a button is
// pressed, a label's buddy gets the focus); the menu bar stays reachable
// with F10 or Alt alone, and a label's letter pressed again in the box it
// leads to goes on to the menu. False when the child has no such control
// (or the focus is already in the box).
bool mnemonikOknaPotomnego(QMdiArea *area, const QKeySequence &key)
{
    // Accepts a single key combined with Alt; a sequence of several keys is left to its usual
    // handling.
    if (key.count() != 1 || !(key[0].keyboardModifiers() & Qt::AltModifier))
        return false;
    QMdiSubWindow *sub = area->activeSubWindow();
    QWidget *okno = sub ? sub->widget() : nullptr;
    if (!okno)
        return false;
    // Buttons are searched before labels, so a button wins a letter that both carry. Hidden and
    // disabled controls are passed over, which keeps a letter on a hidden page from being taken. A
    // text without an access letter gives an empty sequence and does not match.
    for (QAbstractButton *b : okno->findChildren<QAbstractButton *>()) {
        if (b->isVisibleTo(okno) && b->isEnabled() && QKeySequence::mnemonic(b->text()) == key) {
            b->setFocus(Qt::ShortcutFocusReason);
            // animateClick shows the button pressed and releases it a moment later, so its action
            // starts after this function has returned.
            b->animateClick();
            return true;
        }
    }
    for (QLabel *l : okno->findChildren<QLabel *>()) {
        QWidget *buddy = l->buddy();
        if (buddy && l->isVisibleTo(okno) && buddy->isEnabled() && QKeySequence::mnemonic(l->text()) == key) {
            QWidget *fokus = QApplication::focusWidget();
            // The focus may sit in a part of the box, as in the line edit of an editable combo, so
            // children of the buddy count as the buddy itself.
            if (fokus && (fokus == buddy || buddy->isAncestorOf(fokus)))
                return false;
            buddy->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace

void mdiMenu::pasekMenuKlawiatura()
{
    // The menu bar enters its keyboard mode (the first menu highlighted,
    // the arrows, Enter and the letters choose, Esc gives the keys back to
    // where they were) when Alt is pressed and released alone, and leaves it
    // on the same: it is given that sequence. The modifiers are the state
    // before each key, as the desktop reports them (the press of Alt itself
    // then reads as Alt held).
    QKeyEvent wcisniety(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    // sendEvent delivers before it returns, so both events can live on the stack and the press is
    // fully handled before the release.
    QCoreApplication::sendEvent(this, &wcisniety);
    QKeyEvent puszczony(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(this, &puszczony);
}

bool mdiMenu::menuLitery(const QKeySequence &key)
{
    for (QAction *a : menuBar()->actions())
        if (a->isVisible() && a->isEnabled() && a->menu() && QKeySequence::mnemonic(a->text()) == key) {
            // Making the title active opens its menu. Titles that are disabled, as several are
            // without a database, were passed over by the test above.
            menuBar()->setActiveAction(a);
            return true;
        }
    return false;
}

// Returning true swallows the event; whatever is not taken goes on to the base class and then to
// its receiver. The early branches for the header may set m_wyborKlawiszem and still let the event
// continue, so the combo goes on to act on it.
bool mdiMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && watched == QApplication::focusWidget() && static_cast<QWidget *>(watched)->window() == this
        && !m_mdi->isAncestorOf(static_cast<QWidget *>(watched))) {
        // A key in the header (or another control of the frame itself).
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries a keypad modifier of its own. Keeping just these three bits
        // lets it count as a key without modifiers in the tests below.
        const Qt::KeyboardModifiers mod =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (mod == Qt::AltModifier && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z
            && mnemonikOknaPotomnego(m_mdi, QKeySequence(Qt::ALT | Qt::Key(key->key()))))
            return true;
        // A key that a combo does not accept travels on to its parents, but the outer test admits
        // the widget with the focus alone, so the flag is set for the combo and not again for the
        // widgets around it.
        for (WolCombo *c : {cmbKasaRejestr, cmbBankRejestr, cmbPbkRejestr, cmbOkres}) {
            if (watched != c)
                continue;
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
                if (mod == Qt::NoModifier) {
                    // Return, Enter and Esc without modifiers leave the combo for the list and are
                    // swallowed, so the combo does not act on them as well.
                    siatkaListyFokus();
                    return true;
                }
                break;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                // A plain arrow steps through the entries, and the focus should stay for the next
                // step. Alt with Up or Down opens the list instead, and a choice from the open
                // list returns to the grid as a mouse choice does.
                m_wyborKlawiszem = !(mod & Qt::AltModifier);
                break;
            default:
                // A key that produces text without a modifier may pick an entry by its letter, so
                // it counts as choosing by keyboard. Others, such as Shift alone or Ctrl+S, clear
                // the flag.
                m_wyborKlawiszem = mod == Qt::NoModifier && !key->text().isEmpty();
            }
        }
    }
    if (event->type() == QEvent::Wheel) {
        for (WolCombo *c : {cmbKasaRejestr, cmbBankRejestr, cmbPbkRejestr, cmbOkres})
            if (watched == c)
                m_wyborKlawiszem = true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Seen once per key press: when it reaches the window.
        if (!key->isAutoRepeat() && watched->isWindowType()) {
            if (key->key() == Qt::Key_CapsLock)
                m_capsLock = !m_capsLock;
            else if (key->key() == Qt::Key_NumLock)
                m_numLock = !m_numLock;
            else if (key->key() == Qt::Key_Insert)
                m_insertMode = !m_insertMode;
            m_panels[4]->setEnabled(m_capsLock);
            m_panels[5]->setEnabled(m_numLock);
            m_panels[6]->setEnabled(m_insertMode);
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_panels[1]) {
            // The second panel runs the change of user. Returning true keeps the label from
            // getting the double click as well.
            runCommand(QStringLiteral("mnuNarzZmienUzyt"));
            return true;
        }
        if (watched == m_panels[3]) {
            runCommand(QStringLiteral("mnuKarFiltr"));
            return true;
        }
    } else if (event->type() == QEvent::Shortcut
               && (static_cast<QShortcutEvent *>(event)->isAmbiguous() || watched == menuBar())) {
        // Also when only the menu bar took the letter: the focus is in the
        // header, outside the list window whose button has it.
        if (QApplication::activeWindow() == this) {
            // Reached while the main window is active, so an access letter in a modal dialog is
            // left to that dialog. Take Alt+K: a child's button with that letter competes with the
            // "&Kartoteka" title, and the button is tried first.
            const QKeySequence key = static_cast<QShortcutEvent *>(event)->key();
            if (mnemonikOknaPotomnego(m_mdi, key))
                return true;
            // The child's box has the focus already: the menu of that letter.
            if (watched != menuBar() && menuLitery(key))
                return true;
        }
    } else if (event->type() == QEvent::WindowStateChange && qobject_cast<QMdiSubWindow *>(watched)) {
        // The filter runs before the child has dealt with its own change. The zero timer puts the
        // caption off until the event loop turns again, when the new state is in place, and naming
        // this window as context drops the call if the window is destroyed first.
        QTimer::singleShot(0, this, [this] { updateCaption(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace main_window
