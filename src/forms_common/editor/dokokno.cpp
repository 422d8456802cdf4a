#include "forms_common/editor/dokokno.h"

#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "forms_common/formservices.h"
#include "platform/db/database.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>

namespace forms_common {

DokOkno::DokOkno(const QString &nazwa, const QString &caption, Rodzaj rodzaj, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , m_rodzaj(rodzaj)
    , m_rozmowa(std::make_unique<core::Rozmowa>(this))
{
    setObjectName(nazwa);
    setWindowTitle(caption);
    setModal(rodzaj == Rodzaj::Dialog);
}

DokOkno::~DokOkno() = default;

QHBoxLayout *DokOkno::PasekZapisu(QWidget *lewy)
{
    auto *pasek = new QHBoxLayout;
    if (lewy)
        pasek->addWidget(lewy);
    pasek->addStretch(1);
    cmdZapisz = new QPushButton(QStringLiteral("&Zapisz"), this);
    cmdZapisz->setObjectName(QStringLiteral("cmdZapisz"));
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdAnuluj->setObjectName(QStringLiteral("cmdAnuluj"));
    pasek->addWidget(cmdZapisz);
    pasek->addWidget(cmdAnuluj);
    return pasek;
}

void DokOkno::DokLoad(QPushButton *zapisz, QPushButton *anuluj, const QString &tabela, int id)
{
    FormLoaded(this);
    if (m_rodzaj == Rodzaj::Okno) {
        for (QPushButton *p : findChildren<QPushButton *>()) {
            p->setAutoDefault(false);
            p->setDefault(false);
        }
    }
    m_zapisz = zapisz;
    if (zapisz) {
        connect(zapisz, &QPushButton::clicked, this, &DokOkno::cmdZapisz_Click);
        for (const QKeySequence &ks :
             {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
            auto *sc = new QShortcut(ks, this);
            sc->setContext(Qt::WindowShortcut);
            connect(sc, &QShortcut::activated, this, [this] {
                if (m_zapisz && m_zapisz->isEnabled())
                    cmdZapisz_Click();
            });
        }
    }
    if (anuluj)
        connect(anuluj, &QPushButton::clicked, this, &DokOkno::cmdAnuluj_Click);
    // A tab's access letter takes the keys into its page.
    for (QTabWidget *t : findChildren<QTabWidget *>())
        if (t->window() == this)
            ZakladkiZKlawiszami(t);
    FormDataTrack(this);
    TylkoOdczytUstaw(tabela, id);
}

void DokOkno::TylkoOdczytUstaw(const QString &tabela, int id)
{
    // Any doubt (a failure of the rights' read) leaves the editor view-only.
    try {
        m_tylkoOdczyt = core::KontekstOkien().tylkoOdczyt(tabela, id);
    } catch (...) {
        m_tylkoOdczyt = true;
        core::ErrorReport(windowTitle() + QStringLiteral(":TylkoOdczyt"));
    }
    if (m_zapisz)
        m_zapisz->setEnabled(!m_tylkoOdczyt);
}

namespace {

// The cursor and selection of a line box (or an editable combo's), kept
// over a step that moves them.
class KursorPola {
public:
    explicit KursorPola(QWidget *pole)
    {
        if (auto *c = qobject_cast<QComboBox *>(pole))
            m_pole = c->lineEdit();
        else
            m_pole = qobject_cast<QLineEdit *>(pole);
        if (!m_pole)
            return;
        m_kursor = m_pole->cursorPosition();
        m_poczatek = m_pole->selectionStart();
        m_dlugosc = m_pole->selectionLength();
    }
    void przywroc() const
    {
        if (!m_pole)
            return;
        if (m_poczatek < 0) {
            m_pole->deselect();
            m_pole->setCursorPosition(m_kursor);
        } else if (m_kursor == m_poczatek) {
            // Selected from its end towards its start: the cursor at the start.
            m_pole->setSelection(m_poczatek + m_dlugosc, -m_dlugosc);
        } else {
            m_pole->setSelection(m_poczatek, m_dlugosc);
        }
    }

private:
    QPointer<QLineEdit> m_pole;
    int m_kursor = 0;
    int m_poczatek = -1;
    int m_dlugosc = 0;
};

} // namespace

void DokOkno::Pokaz()
{
    // A dialog shown again tells its field it got the keys by Tab, and a
    // line box then selects its whole text, which the next key would
    // replace: the field keeps its cursor and selection as they were.
    const KursorPola kursor(isVisible() ? nullptr : focusWidget());
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    show();
    raise();
    activateWindow();
    kursor.przywroc();
}

bool DokOkno::Otwarty() const
{
    // A window put aside is hidden or minimised; the minimised state of a
    // hidden window is the window manager's word and may be lost meanwhile,
    // so only Save and Cancel (and closing, which deletes it) end an Okno.
    if (isVisible())
        return true;
    return m_rodzaj == Rodzaj::Okno ? m_pokazany && !m_ukryte
                                    : !m_ukryte && m_pokazany && (windowState() & Qt::WindowMinimized);
}

bool DokOkno::ZastapienieUzgodnij()
{
    if (!Otwarty())
        return true;
    if (DaneZmienione() && (!isVisible() || !isActiveWindow()))
        Pokaz();
    const bool zgoda = PytanieZastapienia();
    if (!zgoda)
        Zatrzymany();
    return zgoda;
}

void DokOkno::Zatrzymany()
{
    // Kept by the user: the editor stays in front with the keys where they
    // were in it (a failed save's message moved them to its field), never
    // in the window that asked.
    if (!isVisible())
        return;
    QWidget *fokus = focusWidget();
    raise();
    activateWindow();
    if (fokus && fokus->isVisible() && fokus->isEnabled())
        fokus->setFocus(Qt::OtherFocusReason);
}

void DokOkno::setTag(const QString &tag)
{
    m_tag = tag;
    setProperty("tag", tag);
}

platform::db::Database *DokOkno::db() const
{
    return core::KontekstOkien().baza();
}

core::Rozmowa &DokOkno::rozmowa()
{
    return core::RozmowaKontekstu(*m_rozmowa);
}

void DokOkno::BazaOdczytuUstaw()
{
    m_baza = db();
    m_bazaSciezka = m_baza ? m_baza->path() : QString();
}

bool DokOkno::BazaOdczytuOtwarta() const
{
    platform::db::Database *d = db();
    return d && d == m_baza && d->path() == m_bazaSciezka;
}

platform::db::Database *DokOkno::BazaZapisu(const QString &czego)
{
    if (BazaOdczytuOtwarta())
        return db();
    rozmowa().komunikat(core::MessageBox::Warning, core::ProgramTytul(),
                        QStringLiteral("Otwarta jest inna baza danych niż ta, z której odczytano ") + czego
                            + QStringLiteral(". Dane nie zostały zapisane."));
    return nullptr;
}

void DokOkno::KarParentOdswiez(const QString &tryb, const QVariant &klucz)
{
    auto *parent = FormMember<WndKarRefreshRow>(KarParent.data());
    if (!parent)
        return;
    // The row is stored; a list that fails to follow reports it and the
    // editor goes on.
    try {
        parent->KarRefreshRow(tryb, klucz);
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":KarRefreshRow"));
    }
}

bool DokOkno::DaneZmienione() const
{
    return !m_tylkoOdczyt && FormDataChanged(const_cast<DokOkno *>(this));
}

bool DokOkno::PytanieZamknieciaJako(const QString &tekst)
{
    const QScopedValueRollback<QString> jako(m_pytanieJako, tekst);
    return PytanieZamkniecia();
}

bool DokOkno::PytanieZamkniecia()
{
    const bool jako = !m_pytanieJako.isEmpty();
    if ((!m_pytanie && !jako) || m_ukryte || !DaneZmienione())
        return true;
    // The question comes over the document it is about: one put aside is
    // shown again first.
    if (!isVisible() && Otwarty())
        Pokaz();
    else if (isVisible() && !isActiveWindow()) {
        raise();
        activateWindow();
    }
    const core::MessageBox::StandardButton odp = rozmowa().pytanieTakNieAnuluj(
        core::MessageBox::Question, windowTitle(), jako ? m_pytanieJako : PytanieZmian(),
        jako ? core::MessageBox::Cancel : core::MessageBox::Yes);
    if (odp == core::MessageBox::Cancel) {
        Zatrzymany();
        return false;
    }
    // A save that failed keeps the window and what was typed, shown so the
    // user can correct what its message names.
    if (odp == core::MessageBox::Yes) {
        // Tak to the replacement question is the user's word to save: the
        // save asks no second, plainer question of its own.
        const QScopedValueRollback<bool> uzgodniony(m_zapisUzgodniony, jako);
        const bool zapisano = Zapisanie();
        if (!zapisano)
            Zatrzymany();
        return zapisano;
    }
    return true;
}

bool DokOkno::ZamkniecieUzgodnij()
{
    // An editor that closes without asking on its own buttons still holds
    // what it holds against a closing from outside: it is shown and asked.
    if (!m_pytanie && !m_ukryte && Otwarty() && DaneZmienione()) {
        if (!isVisible() || !isActiveWindow())
            Pokaz();
        m_uzgodnione = PytanieZamknieciaZZewnatrz();
        if (!m_uzgodnione)
            Zatrzymany();
        return m_uzgodnione;
    }
    m_uzgodnione = PytanieZamkniecia();
    return m_uzgodnione;
}

void DokOkno::zakoncz(bool zapisano)
{
    if (m_rodzaj == Rodzaj::Dialog) {
        done(zapisano ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    const QPointer<QWidget> lista = KarParent;
    hide();
    // Saved, or let go by the user: nothing of it is asked about again.
    m_ukryte = true;
    FormDataChangedSet(this, false);
    Ukryte();
    // The list that opened the editor takes the keys again, in its grid.
    if (auto *m = FormMember<WndGrid>(lista.data()); m && m->grid() && lista->isVisible()) {
        lista->window()->activateWindow();
        m->grid()->setFocus(Qt::OtherFocusReason);
    }
}

void DokOkno::cmdZapisz_Click()
{
    if (m_tylkoOdczyt)
        return;
    const bool zapisano = Zapisanie();
    const bool zostan = m_zostan || m_rodzaj == Rodzaj::Pozycja;
    m_zostan = false;
    if (zapisano && !zostan)
        zakoncz(true);
}

bool DokOkno::Zapisanie()
{
    return DatyPoprawne(this, rozmowa()) && Zapisz();
}

void DokOkno::cmdAnuluj_Click()
{
    if (m_rodzaj == Rodzaj::Pozycja) {
        // The close box's way: the question, then the window goes.
        close();
        return;
    }
    if (PytanieZamkniecia())
        zakoncz(false);
}

void DokOkno::reject()
{
    cmdAnuluj_Click();
}

void DokOkno::closeEvent(QCloseEvent *event)
{
    if (m_rodzaj == Rodzaj::Dialog) {
        // The close box of a modal dialog is its Cancel.
        if (isVisible()) {
            if (m_uzgodnione)
                zakoncz(false);
            else
                cmdAnuluj_Click();
            if (isVisible()) {
                event->ignore();
                return;
            }
        }
        event->accept();
        return;
    }
    if (!m_uzgodnione && !PytanieZamkniecia()) {
        event->ignore();
        return;
    }
    event->accept();
    setAttribute(Qt::WA_DeleteOnClose);
}

void DokOkno::showEvent(QShowEvent *event)
{
    m_ukryte = false;
    m_pokazany = true;
    m_uzgodnione = false;
    FormDataTrack(this);
    QDialog::showEvent(event);
}

void DokOkno::BaseChange()
{
    // The main window asked about unsaved input before it switched; what is
    // left is dropped, never written into the database opened now.
    FormDataChangedSet(this, false);
    m_baza = nullptr;
    m_bazaSciezka.clear();
    setPytanieZamkniecia(false);
    close();
}

// ---- DokRejestru -------------------------------------------------------------

DokRejestru::DokRejestru(const QString &nazwa, const QString &caption, Rodzaj rodzaj, QWidget *parent)
    : DokOkno(nazwa, caption, rodzaj, parent)
{
}

void DokRejestru::RejestrChange()
{
    // A correction stays the stored document of its own register: its save
    // replaces that document there and nothing else.
    if (Poprawa())
        return;
    // What a new document holds (typed, or filled in by a hand-over) stays
    // and still counts as input.
    const bool wpisane = DaneZmienione() || FormDataChanged(this);
    UstawRejestr(wpisane);
    FormDataChangedSet(this, wpisane);
}

bool DokRejestru::Popraw(QWidget *lista, qint32 rejestr, const QString &numer)
{
    if (rejestr <= 0 || rejestr != RejestrBiezacy() || numer.isEmpty())
        return false;
    // The document held already comes forward as the user left it.
    if (Otwarty() && Poprawa() && m_rejestr == rejestr && NumerPoprawiany() == numer) {
        Pokaz();
        return true;
    }
    if (!ZastapienieUzgodnij())
        return false;
    KarParent = lista;
    setTag(kTrybPopraw);
    Pokaz();
    // Read from the register handed over, never from the one a correction
    // held before belonged to.
    if (m_rejestr != rejestr)
        UstawRejestr(false);
    Wczytaj(numer);
    if (Poprawa() && tylkoOdczyt())
        setWindowTitle(TytulPodgladu());
    return true;
}

void DokRejestru::RejestrUstaw(qint32 id)
{
    m_rejestr = id;
    TylkoOdczytUstaw(TabelaRejestru(), id);
}

bool DokRejestru::Nowy(QWidget *lista)
{
    KarParent = lista;
    if (Otwarty()) {
        Pokaz();
        return NowyDoPrzekazania(RejestrBiezacy());
    }
    setTag(kTrybNowy);
    if (m_rejestr != RejestrBiezacy() || Poprawa()) {
        UstawRejestr(false);
        FormDataChangedSet(this, false);
    }
    Pokaz();
    return NowyDoPrzekazania(RejestrBiezacy());
}

bool DokRejestru::NowyDoPrzekazania(qint32 rejestr) const
{
    return rejestr > 0 && m_rejestr == rejestr && Otwarty() && !Poprawa() && !DaneZmienione()
        && !FormDataChanged(const_cast<DokRejestru *>(this));
}

void DokRejestru::PrzekazanieOdmowione(const QString &nazwa, core::Rozmowa &rozmowa)
{
    if (const DokOkno *inny = Zaladowany<DokOkno>(nazwa); inny && inny->Otwarty())
        rozmowa.komunikat(core::MessageBox::Information, core::ProgramTytul(), kPrzekazanieBezEdytora);
}

bool DokRejestru::PytanieZastapienia()
{
    // What the editor asks before it (a statement's line not yet added)
    // comes first, and nothing is asked when nothing is held.
    return PytanieZamknieciaJako(PytanieZastapieniaTekst());
}

QString DokRejestru::PytanieZastapieniaTekst() const
{
    const QString rejestr = QStringLiteral(" rejestru „") + NazwaRejestru() + QStringLiteral("”?");
    if (Poprawa())
        return QStringLiteral("Zapisać zmiany w dokumencie Nr ") + NumerPoprawiany() + rejestr;
    return QStringLiteral("Zapisać nowy dokument") + rejestr;
}

QString DokRejestru::NazwaRejestru() const
{
    platform::db::Database *d = db();
    const QString tabela = TabelaRejestru();
    if (!d || m_rejestr <= 0 || tabela.size() < 3)
        return {};
    try {
        // The table and its key are the editor's own names.
        return d->scalar(QStringLiteral("SELECT nazwa FROM %1 WHERE Ind%2 = ?").arg(tabela, tabela.mid(2)),
                         {m_rejestr})
            .toString();
    } catch (...) {
        core::ErrorLog(windowTitle() + QStringLiteral(":NazwaRejestru"));
        return {};
    }
}

std::vector<QVariant> DokRejestru::WartosciWydruku(std::initializer_list<QVariant> dalsze) const
{
    std::vector<QVariant> w{QVariant(m_rejestr)};
    w.insert(w.end(), dalsze.begin(), dalsze.end());
    return w;
}

bool DokRejestru::NowyWBiezacymRejestrze(const QString &komunikat)
{
    if (Poprawa() || m_rejestr == RejestrBiezacy())
        return true;
    RejestrChange();
    rozmowa().komunikat(core::MessageBox::Warning, core::ProgramTytul(), komunikat);
    return false;
}

} // namespace forms_common
