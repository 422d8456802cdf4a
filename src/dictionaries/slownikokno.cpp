/*
 * Runs the list-and-fields window that the dictionaries share. Choosing a row makes Odczyt read it
 * from the table by key; an edit enables cmdZapisz, and that enabled state is the only record of
 * pending changes. Zapisz inserts or updates depending on m_tryb, Usun deletes, and both then
 * refresh the list and the bound combos. While m_pozycjonowanie is above zero, list movements made
 * by the program are not taken for the user's choice. A subclass constructor adds its fields first
 * and calls zaladuj last.
 */
#include "dictionaries/slownikokno.h"

#include "core/uprawnienia.h"

#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "forms_common/formservices.h"
#include "forms_common/list/pasma.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/wollist.h"
#include "platform/controls/wolnumber.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::controls::WolList;
using platform::db::Database;
using platform::db::DbError;
using platform::db::RecordSet;

namespace dictionaries {

namespace {

using core::Klepsydra;

constexpr int kPodTytulem = 8;   // pixels

const QString kPytanieZmiany = QStringLiteral("Dane zostały zmienione. Zapisać zmiany?");

// A button of the row under the list, `left` twips from the edge; no
// button is the default one.
QPushButton *przyciskPodLista(QWidget *parent, const QString &nazwa, const QString &tekst, int left)
{
    QPushButton *b = forms_common::przycisk(parent, nazwa, tekst);
    b->setGeometry(Tw(left), Tw(3510), Tw(1005), Tw(345));
    return b;
}

// Two row keys name the same row: a key read from the list and one read
// from the row may hold the same value in different types.
bool tenSamKlucz(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    // Compared as text: the number 5 matches the string "5", but "05" does not match "5".
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i).toString() != b.at(i).toString())
            return false;
    return true;
}

} // namespace

// Builds the frame and the buttons but loads nothing, because the subclass's overrides cannot be
// reached from here. Sizes are in twips, 15 to a pixel, so 7410 by 4020 becomes 494 by 268 pixels.
SlownikOkno::SlownikOkno(const QString &nazwa, const QString &slownik, const QString &tytul,
                         SlownikTabela tabela, QWidget *parent, bool ramka)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_tabela(std::move(tabela))
    , m_slownik(slownik)
{
    setObjectName(nazwa);
    setWindowTitle(tytul);
    // An accepted close also deletes the window, so a pointer kept by an opener does not stay
    // valid after it.
    setAttribute(Qt::WA_DeleteOnClose);
    forms_common::FormLoaded(this);
    setFixedSize(Tw(7410), Tw(4020));

    m_lista = new WolList(this);
    m_lista->setObjectName(QStringLiteral("lst") + slownik);
    m_lista->setGeometry(Tw(210), Tw(240), Tw(2940), Tw(2985));
    connect(m_lista, &WolList::rowChanged, this, &SlownikOkno::wyborWiersza);

    if (ramka) {
        fraWlas = new QGroupBox(kTrybWlasciwosci, this);
        fraWlas->setObjectName(QStringLiteral("fraWlas"));
        fraWlas->setGeometry(Tw(3360), Tw(240), Tw(3825), Tw(2985));
        // The fields stand below the frame's caption, which this style draws
        // above the frame's line.
        m_obszar = new QWidget(fraWlas);
        m_obszar->setObjectName(QStringLiteral("fraWlasPola"));
        // The area gives up at the bottom what it is moved down: the frame is 2985 / 15 = 199
        // pixels high, the area 191.
        m_obszar->setGeometry(0, kPodTytulem, fraWlas->width(), fraWlas->height() - kPodTytulem);
    } else {
        // Without a frame, fraWlas stays null and field positions count from the window's own
        // corner, unless a parent is passed.
        m_obszar = this;
    }
    m_tryb = kTrybWlasciwosci;

    cmdNowy = przyciskPodLista(this, QStringLiteral("cmdNowy"), QStringLiteral("&Nowy"), 210);
    cmdUsun = przyciskPodLista(this, QStringLiteral("cmdUsun"), QStringLiteral("&Usuń"), 1320);
    cmdZapisz = przyciskPodLista(this, QStringLiteral("cmdZapisz"), QStringLiteral("&Zapisz"), 2430);
    cmdAnuluj = przyciskPodLista(this, QStringLiteral("cmdAnuluj"), QStringLiteral("Anuluj"), 3540);
    cmdZamknij = przyciskPodLista(this, QStringLiteral("cmdZamknij"), QStringLiteral("Z&amknij"), 6180);
    cmdUsun->setEnabled(false);
    cmdZapisz->setEnabled(false);
    connect(cmdNowy, &QPushButton::clicked, this, &SlownikOkno::cmdNowy_Click);
    connect(cmdUsun, &QPushButton::clicked, this, &SlownikOkno::Usun);
    connect(cmdZapisz, &QPushButton::clicked, this, [this] { Zapisz(); });
    connect(cmdAnuluj, &QPushButton::clicked, this, &SlownikOkno::cmdAnuluj_Click);
    connect(cmdZamknij, &QPushButton::clicked, this, &QWidget::close);
}

QWidget *SlownikOkno::obszar() const
{
    return m_obszar;
}

Database *SlownikOkno::baza() const
{
    return core::KontekstOkien().baza();
}

QString SlownikOkno::raport(const char *procedura) const
{
    return windowTitle() + QLatin1Char(':') + QLatin1String(procedura);
}

// ---- Building ----------------------------------------------------------

QLabel *SlownikOkno::etykieta(const QString &nazwa, const QString &tekst, int left, int top, int width,
                              QWidget *parent)
{
    auto *l = new QLabel(tekst, parent ? parent : m_obszar);
    l->setObjectName(nazwa);
    l->setGeometry(Tw(left), Tw(top), Tw(width), Tw(225));
    return l;
}

QLineEdit *SlownikOkno::poleTekstowe(const QString &nazwa, const QString &tekstEtykiety, int left, int top,
                                     int width, int maxLength, QWidget *parent)
{
    QWidget *p = parent ? parent : m_obszar;
    if (!tekstEtykiety.isEmpty()) {
        QString nazwaEtykiety = nazwa;
        // The label takes the box's name with the first three letters replaced: "txtNazwa" gets
        // "labNazwa".
        nazwaEtykiety.replace(0, 3, QStringLiteral("lab"));
        // The label may be wider than a narrow box, reaching to 3600 twips: at left 180 a box of
        // 1065 gets a label of 3420.
        etykieta(nazwaEtykiety, tekstEtykiety, left, top - 255, qMax(width, 3600 - left), p);
    }
    auto *e = new QLineEdit(p);
    e->setObjectName(nazwa);
    e->setGeometry(Tw(left), Tw(top), Tw(width), Tw(315));
    // Zero means no limit of its own; the box keeps Qt's default.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QLineEdit *SlownikOkno::poleLicznika(const QString &nazwa, const QString &tekstEtykiety, QWidget *parent)
{
    QWidget *p = parent ? parent : m_obszar;
    QLineEdit *e = poleTekstowe(nazwa, tekstEtykiety, 180, 480, 1065, 0, p);
    e->setReadOnly(true);
    etykieta(QStringLiteral("Label1"), QStringLiteral("(Nadawany automatycznie)"), 1365, 525, 2300, p);
    dodajPoleKlucza(e);
    return e;
}

// Connects the change signal that fits the control's type; a control of another type is not
// followed. A line edit reports textChanged, which also fires when the program sets the text, so
// code that fills or clears fields has to disable cmdZapisz afterwards. A check box reports only
// clicks.
void SlownikOkno::sledz(QWidget *pole)
{
    using namespace platform::controls;
    if (auto *n = qobject_cast<WolNumber *>(pole))
        connect(n, &WolNumber::valueChanged, this, &SlownikOkno::zmiana);
    else if (auto *c = qobject_cast<WolCombo *>(pole))
        connect(c, &WolCombo::clicked, this, &SlownikOkno::zmiana);
    else if (auto *e = qobject_cast<QLineEdit *>(pole))
        connect(e, &QLineEdit::textChanged, this, &SlownikOkno::zmiana);
    else if (auto *b = qobject_cast<QCheckBox *>(pole))
        connect(b, &QCheckBox::clicked, this, &SlownikOkno::zmiana);
}

void SlownikOkno::dodajPole(QWidget *pole)
{
    m_pola << pole;
    m_kolejnosc << pole;
    sledz(pole);
    // The first field added gets the focus in a new entry, unless ustawPierwszePole has chosen one
    // already.
    if (!m_pierwsze)
        m_pierwsze = pole;
}

void SlownikOkno::dodajPoleKlucza(QWidget *pole)
{
    m_polaKlucza << pole;
    m_kolejnosc << pole;
    sledz(pole);
}

// ---- What a dictionary may change --------------------------------------

QVariantList SlownikOkno::kluczZListy(const QVariant &kluczListy) const
{
    // An empty row key makes Odczyt show no row and Usun do nothing.
    if (kluczListy.isNull())
        return {};
    return {kluczListy};
}

QVariant SlownikOkno::kluczListyDla(const QVariantList &klucz) const
{
    return klucz.value(0);
}

QVariantList SlownikOkno::kluczNowegoWpisu() const
{
    return {};
}

QString SlownikOkno::opisWiersza() const
{
    if (auto *n = findChild<QLineEdit *>(QStringLiteral("txtNazwa")))
        return n->text();
    return {};
}

// ---- The procedures ------------------------------------------------------

void SlownikOkno::ustawTryb(const QString &tryb)
{
    m_tryb = tryb;
    if (fraWlas)
        fraWlas->setTitle(tryb);
}

void SlownikOkno::wyczysc()
{
    forms_common::FormClear(this);
}

void SlownikOkno::zaladuj()
{
    // Done on the first load only, while BaseChange may load many times. Fields added after that
    // load would get no place in the tab order.
    if (!m_zaladowane) {
        // Tab order: the list, the property fields, the buttons.
        m_zaladowane = true;
        QList<QWidget *> kolejnosc{m_lista};
        kolejnosc << m_kolejnosc;
        kolejnosc << QList<QWidget *>{cmdNowy, cmdUsun, cmdZapisz, cmdAnuluj, cmdZamknij};
        for (int i = 1; i < kolejnosc.size(); ++i)
            setTabOrder(kolejnosc.at(i - 1), kolejnosc.at(i));
    }
    Klepsydra klepsydra;
    cmdZapisz->setEnabled(false);
    try {
        // Keeps wyborWiersza quiet while the list is refilled; the single Odczyt at the end reads
        // the chosen row.
        ++m_pozycjonowanie;
        // Runs before zrodloListy is asked, so a subclass can prepare what its SQL depends on.
        przedZaladowaniem();
        m_lista->setDatabase(baza());
        m_lista->setSource(zrodloListy());
        m_lista->clearRows();
        m_lista->refresh();
        --m_pozycjonowanie;
    } catch (...) {
        // The exception skipped the decrement. A counter left above zero would make wyborWiersza
        // ignore every later selection.
        m_pozycjonowanie = 0;
        core::ErrorReport(raport("Odczyt"));
    }
    Odczyt();
}

void SlownikOkno::BaseChange()
{
    zaladuj();
}

void SlownikOkno::odswiezListe()
{
    // The counter is restored on both paths, and the exception goes on to the caller, which
    // reports it under its own procedure name.
    ++m_pozycjonowanie;
    try {
        m_lista->refresh();
    } catch (...) {
        --m_pozycjonowanie;
        throw;
    }
    --m_pozycjonowanie;
}

// Brings fields, buttons and mode in line with the list's row, dropping whatever was typed. It
// asks nothing, so callers settle pending changes beforehand.
void SlownikOkno::Odczyt()
{
    Klepsydra klepsydra;
    try {
        Database *db = baza();
        const QVariantList klucz = m_lista->hasRow() ? kluczZListy(m_lista->key()) : QVariantList();
        RecordSet rs;
        if (db && db->isOpen() && !klucz.isEmpty()) {
            // One condition per key column, with the values bound in the same order: for swwks the
            // clause is "Indprg = ? AND Indwks = ?" with {"QX", "01"}.
            QStringList warunek;
            for (const QString &k : m_tabela.klucz)
                warunek << k + QStringLiteral(" = ?");
            rs = db->snapshot(QStringLiteral("SELECT * FROM %1 WHERE %2")
                                  .arg(m_tabela.tabela, warunek.join(QStringLiteral(" AND "))),
                              klucz);
        }
        // Reached when no row is chosen, when the database is not open, and when the row has gone
        // since the list was loaded. Clearing m_kluczPokazany keeps a later Zapisz from updating
        // the previous row.
        if (rs.isEmpty()) {
            cmdUsun->setEnabled(false);
            wyczysc();
            for (QWidget *p : std::as_const(m_pola))
                forms_common::ControlEnable(p, false);
            m_kluczPokazany.clear();
        } else {
            pokazWiersz(rs);
            // Taken from the row and not from the list, so it holds the values as the table
            // returns them.
            m_kluczPokazany.clear();
            for (const QString &k : m_tabela.klucz)
                m_kluczPokazany << rs.value(k);
            for (QWidget *p : std::as_const(m_pola))
                forms_common::ControlEnable(p, true);
            cmdUsun->setEnabled(true);
        }
        // Must follow the filling or clearing above, whose textChanged signals have just enabled
        // the button.
        cmdZapisz->setEnabled(false);
        ustawTryb(kTrybWlasciwosci);
        // Key boxes open only in a new entry, so an update cannot change a row's key.
        for (QWidget *p : std::as_const(m_polaKlucza))
            forms_common::ControlEnable(p, false);
        // Comes last because it overrides the cmdUsun state set for a found row.
        const bool widok = tylkoOdczyt();
        cmdNowy->setEnabled(!widok);
        if (widok)
            cmdUsun->setEnabled(false);
    } catch (...) {
        core::ErrorReport(raport("Odczyt"));
        cmdZapisz->setEnabled(false);
    }
}

void SlownikOkno::zmiana()
{
    if (!tylkoOdczyt())
        cmdZapisz->setEnabled(true);
}

void SlownikOkno::cmdNowy_Click()
{
    // Pending changes are saved without a question; if that fails, the window stays on them and no
    // new entry starts.
    if (cmdZapisz->isEnabled() && !Zapisz())
        return;
    ustawTryb(kTrybNowy);
    // A counter key is not typed, so its box stays locked.
    if (!m_tabela.licznik)
        for (QWidget *p : std::as_const(m_polaKlucza))
            forms_common::ControlEnable(p, true);
    for (QWidget *p : std::as_const(m_pola))
        forms_common::ControlEnable(p, true);
    wyczysc();
    // Clearing the fields may have enabled the button. It is disabled before poNowymWpisie, so a
    // proposal written there into a followed text box counts as a pending change.
    cmdZapisz->setEnabled(false);
    poNowymWpisie();
    // A typed key is entered first; with a counter key the focus goes to the first property field.
    QWidget *pierwsze = (!m_tabela.licznik && !m_polaKlucza.isEmpty()) ? m_polaKlucza.first() : m_pierwsze;
    if (pierwsze) {
        pierwsze->setFocus();
        // A proposed value is selected: typing replaces it.
        if (auto *pole = qobject_cast<QLineEdit *>(pierwsze))
            pole->selectAll();
    }
}

bool SlownikOkno::tylkoOdczyt() const
{
    return core::KontekstOkien().tylkoOdczyt() || !core::UserSlownikDostepny(m_slownik);
}

// Returns true once the row is written, even if refreshing the list fails afterwards. On false
// cmdZapisz is left as it was, so the edits stay pending and can be saved again.
bool SlownikOkno::Zapisz()
{
    Database *db = baza();
    if (!db || tylkoOdczyt())
        return false;
    const bool nowy = m_tryb == kTrybNowy;
    QVariantList zapisany;
    {
        Klepsydra klepsydra;
        try {
            // An update uses the key of the row in the fields, not the list's: after a cancelled
            // question the list may stand on another row.
            const QVariantList klucz = nowy ? kluczNowegoWpisu() : m_kluczPokazany;
            if (!nowy && klucz.isEmpty())
                throw DbError(platform::db::err::NoCurrentRecord, QStringLiteral("Brak bieżącego rekordu."));
            // The check also sees a typed key, while the write gets the key apart from the fields.
            // A new accounting marker is checked with Indprg, Indwks and nazwa, a changed one with
            // nazwa alone.
            core::Record doSprawdzenia;
            if (nowy && !m_tabela.licznik)
                for (int i = 0; i < m_tabela.klucz.size(); ++i)
                    doSprawdzenia.emplace_back(m_tabela.klucz.at(i), klucz.value(i));
            const core::Record pola = rekord();
            doSprawdzenia.insert(doSprawdzenia.end(), pola.begin(), pola.end());
            klepsydra.zwolnij();   // the check may show a message
            if (!zapisPotwierdzony())
                return false;
            core::Rozmowa nadOknem(this);
            const bool dobry = core::RstCheck(*db, doSprawdzenia, m_slownik, core::RozmowaKontekstu(nadOknem));
            if (!dobry)
                return false;
            zapisany = WierszZapisz(*db, m_tabela, nowy, klucz, pola);
        } catch (...) {
            core::ErrorReport(raport("Zapisz"));
            return false;
        }
    }
    // The row is already written, so a failing refresh below must not leave it marked as pending.
    cmdZapisz->setEnabled(false);
    try {
        odswiezListe();
    } catch (...) {
        core::ErrorReport(raport("Zapisz"));
    }
    SlownikComboRefresh(m_slownik);
    if (nowy) {
        // Selects the new row without raising a selection event; Odczyt then reads it back and
        // leaves the new-entry mode. After an update the fields are not read again here.
        ++m_pozycjonowanie;
        m_lista->setKey(kluczListyDla(zapisany));
        --m_pozycjonowanie;
        Odczyt();
    }
    if (!tylkoOdczyt() && !m_kluczPokazany.isEmpty())
        cmdUsun->setEnabled(true);
    return true;
}

void SlownikOkno::Usun()
{
    // An entry not yet saved has no row to delete: it is dropped without a question and the list's
    // row returns.
    if (m_tryb == kTrybNowy) {
        Odczyt();
        return;
    }
    Database *db = baza();
    if (tylkoOdczyt())
        return;
    // The row the list shows chosen goes. After a cancelled question on
    // leaving a changed row it is not the row in the fields: the question
    // names it as the list shows it, and the edits of the other row stay
    // unless it is deleted.
    const QVariantList klucz = m_lista->hasRow() ? kluczZListy(m_lista->key()) : QVariantList();
    if (!db || klucz.isEmpty())
        return;
    // The fields describe the row only if they show the same one; otherwise the list's text names
    // it.
    const QString opis = tenSamKlucz(klucz, m_kluczPokazany) ? opisWiersza() : m_lista->text();
    const QString pytanie = opis.isEmpty()
        ? QStringLiteral("Wybrany wpis zostanie usunięty. Kontynuować?")
        : QStringLiteral("Wpis „%1” zostanie usunięty. Kontynuować?").arg(opis);
    core::Rozmowa nadOknem(this);
    if (!core::RozmowaKontekstu(nadOknem).pytanie(core::MessageBox::Question, windowTitle(), pytanie, false))
        return;
    WynikUsuniecia wynik;
    {
        Klepsydra klepsydra;
        try {
            wynik = WierszUsun(*db, m_tabela, m_slownik, klucz);
        } catch (...) {
            core::ErrorReport(raport("Usun"));
            return;
        }
    }
    // Other data still use the row. Nothing was deleted, so the fields and pending edits stay, and
    // the message names the uses.
    if (!wynik.usuniety) {
        core::Komunikat(this, core::MessageBox::Warning, core::ProgramTytul(), KomunikatUzycia(opis, wynik.uzycia));
        return;
    }
    cmdZapisz->setEnabled(false);
    try {
        odswiezListe();
    } catch (...) {
        core::ErrorReport(raport("Usun"));
    }
    SlownikComboRefresh(m_slownik);
    // The deleted row may still fill the fields; this shows the row the list now stands on, or
    // empties them.
    Odczyt();
}

void SlownikOkno::wyborWiersza()
{
    if (m_pozycjonowanie > 0)
        return;
    if (!cmdZapisz->isEnabled()) {
        Odczyt();
        return;
    }
    core::Rozmowa nadOknem(this);
    switch (core::RozmowaKontekstu(nadOknem).pytanieTakNieAnuluj(core::MessageBox::Question, windowTitle(),
                                                                kPytanieZmiany, core::MessageBox::Yes)) {
    case core::MessageBox::Yes:
        // Only a successful save lets the fields move on; after a failed one they keep the edits.
        if (Zapisz())
            Odczyt();
        break;
    case core::MessageBox::No:
        Odczyt();
        break;
    default:
        break;   // the list shows the new row, the fields keep the edits
    }
}

void SlownikOkno::cmdAnuluj_Click()
{
    // Works in two steps: with pending changes it only restores the row, without them it closes
    // the window.
    if (cmdZapisz->isEnabled())
        Odczyt();
    else
        close();
}

bool SlownikOkno::ZamkniecieUzgodnij()
{
    // Withdraws an earlier agreement, since edits may have been made after it.
    m_uzgodnione = false;
    if (!cmdZapisz->isEnabled()) {
        m_uzgodnione = true;
        return true;
    }
    core::Rozmowa nadOknem(this);
    switch (core::RozmowaKontekstu(nadOknem).pytanieTakNieAnuluj(core::MessageBox::Question, windowTitle(),
                                                                kPytanieZmiany, core::MessageBox::Yes)) {
    case core::MessageBox::Yes:
        // A failed save calls the closing off, so the edits are not lost.
        m_uzgodnione = Zapisz();
        break;
    case core::MessageBox::No:
        m_uzgodnione = true;
        break;
    default:
        break;
    }
    // Brings a minimized window back, so the user sees what held up the closing.
    if (!m_uzgodnione && isMinimized())
        showNormal();
    return m_uzgodnione;
}

void SlownikOkno::closeEvent(QCloseEvent *event)
{
    // An agreement given beforehand, as when several windows are asked in turn, is not asked for
    // twice.
    if (!m_uzgodnione && !ZamkniecieUzgodnij()) {
        event->ignore();
        return;
    }
    // Lets SlownikZaladowany pass over this window until Qt deletes it.
    m_zamkniete = true;
    event->accept();
}

void SlownikOkno::keyPressEvent(QKeyEvent *event)
{
    // Escape acts as the Anuluj button: the first press drops pending edits, the next closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdAnuluj->click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();   // no default button
        return;
    }
    QDialog::keyPressEvent(event);
}

void SlownikOkno::reject()
{
    // Replaces QDialog's own rejection, so a dialog rejected by other means follows the same two
    // steps.
    cmdAnuluj_Click();
}

} // namespace dictionaries
