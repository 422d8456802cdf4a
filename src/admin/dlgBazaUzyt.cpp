/*
 * Edits the users of the open database and grants them access to one program, through three lists
 * read from the same database. One form serves both the selected user and a new one: an enabled
 * txtSymbol means a new user, and an enabled cmdZapiszUzyt means unsaved edits, so neither state
 * has a flag of its own. A change is written to the database first, then the lists it touches are
 * read again with their signals blocked, so the methods refresh the form and the level box
 * themselves. A save or deletion refused by a rule (UzytkownikOdmowa) brings a warning with the
 * rule's text; other exceptions there go to the error report.
 */
#include "admin/dlgBazaUzyt.h"

#include "admin/uzytkownicy.h"
#include "core/forms/dlgBazaDostep.h"
#include "core/errorreport.h"
#include "core/haslo.h"
#include "core/logowanie.h"
#include "core/rozmowa.h"
#include "forms_common/formservices.h"
#include "forms_common/list/pasma.h"
#include "forms_common/polaformularza.h"
#include "platform/db/database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace admin {

using forms_common::etykieta;
using forms_common::przycisk;

namespace {

// Serves as the window title, the title of the message boxes and the prefix of the error entries.
const QString kTytul = QStringLiteral("Użytkownicy");

// The limit holds for typed text and for setText alike: with max 2, "ABC" becomes "AB".
QLineEdit *pole(QWidget *parent, const char *nazwa, int max)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nazwa));
    e->setMaxLength(max);
    return e;
}

// A frame around the list that has the focus, also an empty one: a
// selected row alone does not tell which of two lists takes the keys.
class RamkaFokusu : public QObject
{
public:
    // The window is the parent of both the filter and the frame, so Qt deletes them with it and
    // nothing here has to.
    explicit RamkaFokusu(QWidget *okno) : QObject(okno), m_ramka(new QFocusFrame(okno)) {}

    void obejmij(QWidget *lista) { lista->installEventFilter(this); }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The cast holds because obejmij installs the filter on widgets only. One frame is enough
        // for all lists, as one widget at a time has the focus; on FocusOut it is taken off only
        // if it still surrounds the list being left.
        if (e->type() == QEvent::FocusIn)
            m_ramka->setWidget(static_cast<QWidget *>(o));
        else if (e->type() == QEvent::FocusOut && m_ramka->widget() == o)
            m_ramka->setWidget(nullptr);
        // False passes the event on; true would keep the focus change from the list itself.
        return false;
    }

private:
    QFocusFrame *m_ramka;
};

} // namespace

dlgBazaUzyt::dlgBazaUzyt(QWidget *parent)
    : DokOkno(QStringLiteral("dlgBazaUzyt"), kTytul, Rodzaj::Dialog, parent)
{
    // The controls must exist before DokLoad receives cmdOK and before the lists are filled.
    zbuduj();
    // "OK" closes through the unsaved-changes question.
    DokLoad(nullptr, cmdOK);
    // The fill normally passes through OdczytUzytBazy, which disables the save button, so a dialog
    // just opened counts as unchanged.
    ListyUzytkownikowWypelnij();
    // Index 1 is the program tab only because zbuduj adds the database tab first; changing that
    // order changes the tab shown here.
    tabUzyt->setCurrentIndex(1);
    // The keys start on the program's users, the current one marked.
    lstUzytProg->setFocus();
}

void dlgBazaUzyt::zbuduj()
{
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    auto *root = new QVBoxLayout(this);
    // A fixed frame as large as the contents: no resizing handle under it.
    root->setSizeConstraint(QLayout::SetFixedSize);
    tabUzyt = new QTabWidget(this);
    tabUzyt->setObjectName(QStringLiteral("tabUzyt"));
    root->addWidget(tabUzyt);

    // Both tabs are built before the loop and the connections below, which use the pointers they
    // set.
    zbudujUzytkownicyBazy();
    zbudujUzytkownicyProgramu();

    root->addLayout(forms_common::przyciskiOkna(this, {{"cmdOK", QStringLiteral("OK"), &cmdOK}}));
    tabUzyt->setMinimumSize(520, 300);
    auto *ramka = new RamkaFokusu(this);
    for (QListWidget *l : {lstUzytBazy, lstUzytBazy2, lstUzytProg})
        ramka->obejmij(l);

    connect(lstUzytBazy, &QListWidget::currentRowChanged, this, [this] {
        if (!m_zajety)
            OdczytUzytBazy();
    });
    connect(cmdNowy, &QPushButton::clicked, this, &dlgBazaUzyt::NowyUzytkownik);
    connect(cmdZapiszUzyt, &QPushButton::clicked, this, &dlgBazaUzyt::DodajUzytBazy);
    connect(cmdUsun, &QPushButton::clicked, this, &dlgBazaUzyt::UsunUzytBazy);
    connect(cmdHaslo, &QPushButton::clicked, this, &dlgBazaUzyt::HasloUstaw);
    connect(cmdDodajProg, &QPushButton::clicked, this, &dlgBazaUzyt::WpiszUzytProg);
    // The slot ignores the item the signal carries and works on the current row, which the double
    // click has just made current. Button and double click thus share one path.
    connect(lstUzytBazy2, &QListWidget::itemDoubleClicked, this, &dlgBazaUzyt::WpiszUzytProg);
    connect(cmdUsunProg, &QPushButton::clicked, this, &dlgBazaUzyt::UsunUzytProg);
    connect(lstUzytProg, &QListWidget::itemDoubleClicked, this, &dlgBazaUzyt::UsunUzytProg);
    connect(lstUzytProg, &QListWidget::currentRowChanged, this, &dlgBazaUzyt::UprawnieniaPokaz);
    // The signal activated comes only from the user's own choice. With currentIndexChanged, a
    // level set by the program could be taken for a choice and written back.
    connect(cmbPoziom, &QComboBox::activated, this, &dlgBazaUzyt::ZapiszUpraw);
    connect(cmdDostep, &QPushButton::clicked, this, &dlgBazaUzyt::DostepDoRejestrow);
    // The signal textEdited is not emitted by setText or clear, so loading or emptying the form
    // does not mark it as changed.
    for (QLineEdit *e : {txtSymbol, txtImie, txtNazwisko, txtTelefon, txtEmail})
        connect(e, &QLineEdit::textEdited, this, &dlgBazaUzyt::zmiana);
    // For the same reason clicked is used and not toggled: setChecked in OdczytUzytBazy would emit
    // toggled.
    for (QCheckBox *c : {cbAktywny, cbAdmin})
        connect(c, &QCheckBox::clicked, this, &dlgBazaUzyt::zmiana);
}

// The tab "Użytkownicy bazy" with its own tabs "Ogólne" and "Kontakt".
void dlgBazaUzyt::zbudujUzytkownicyBazy()
{
    // The page has no parent yet; addTab at the end hands it to tabUzyt, which then owns it with
    // its controls.
    auto *tBaza = new QWidget;
    auto *b = new QHBoxLayout(tBaza);
    lstUzytBazy = new QListWidget(tBaza);
    lstUzytBazy->setObjectName(QStringLiteral("lstUzytBazy"));
    lstUzytBazy->setMinimumWidth(200);
    b->addWidget(lstUzytBazy, 1);
    auto *prawa = new QVBoxLayout;
    auto *przyciski = new QHBoxLayout;
    cmdNowy = przycisk(tBaza, QStringLiteral("cmdNowy"), QStringLiteral("&Nowy"));
    cmdUsun = przycisk(tBaza, QStringLiteral("cmdUsun"), QStringLiteral("&Usuń"));
    // The object name differs from the member's name: a findChild for this button has to ask for
    // "cmdZapisz".
    cmdZapiszUzyt = przycisk(tBaza, QStringLiteral("cmdZapisz"), QStringLiteral("&Zapisz"));
    for (QPushButton *p : {cmdNowy, cmdUsun, cmdZapiszUzyt})
        przyciski->addWidget(p);
    prawa->addLayout(przyciski);
    auto *wew = new QTabWidget(tBaza);
    wew->setObjectName(QStringLiteral("tabDane"));
    auto *tOgolne = new QWidget;
    auto *g = new QGridLayout(tOgolne);
    // The symbol is the user's key in the database, at most two characters; DodajUzytBazy takes it
    // from here only for a new user.
    txtSymbol = pole(tOgolne, "txtSymbol", 2);
    txtSymbol->setMaximumWidth(50);
    cbAktywny = new QCheckBox(QStringLiteral("Aktywny"), tOgolne);
    cbAktywny->setObjectName(QStringLiteral("cbAktywny"));
    txtImie = pole(tOgolne, "txtImie", 30);
    txtNazwisko = pole(tOgolne, "txtNazwisko", 20);
    cbAdmin = new QCheckBox(QStringLiteral("Administrator"), tOgolne);
    cbAdmin->setObjectName(QStringLiteral("cbAdmin"));
    cmdHaslo = przycisk(tOgolne, QStringLiteral("cmdHaslo"), QStringLiteral("&Hasło"));
    g->addWidget(etykieta(QStringLiteral("&Symbol"), txtSymbol), 0, 0);
    g->addWidget(txtSymbol, 0, 1, Qt::AlignLeft);
    g->addWidget(cbAktywny, 0, 2);
    g->addWidget(etykieta(QStringLiteral("Imię"), txtImie), 1, 0);
    g->addWidget(txtImie, 1, 1, 1, 2);
    g->addWidget(etykieta(QStringLiteral("Nazwisko"), txtNazwisko), 2, 0);
    g->addWidget(txtNazwisko, 2, 1, 1, 2);
    g->addWidget(cbAdmin, 3, 1);
    g->addWidget(cmdHaslo, 3, 2);
    g->setRowStretch(4, 1);
    wew->addTab(tOgolne, QStringLiteral("&Ogólne"));
    auto *tKontakt = new QWidget;
    auto *k = new QVBoxLayout(tKontakt);
    txtTelefon = pole(tKontakt, "txtTelefon", 50);
    txtEmail = pole(tKontakt, "txtEmail", 50);
    k->addWidget(etykieta(QStringLiteral("&Telefon"), txtTelefon));
    k->addWidget(txtTelefon);
    k->addWidget(etykieta(QStringLiteral("Adres poczty internetowej (E-Mail)"), txtEmail));
    k->addWidget(txtEmail);
    k->addStretch(1);
    wew->addTab(tKontakt, QStringLiteral("&Kontakt"));
    prawa->addWidget(wew, 1);
    b->addLayout(prawa, 1);
    tabUzyt->addTab(tBaza, QStringLiteral("Użytkownicy &bazy"));
}

// The tab "Użytkownicy programu".
void dlgBazaUzyt::zbudujUzytkownicyProgramu()
{
    auto *tProg = new QWidget;
    auto *p = new QGridLayout(tProg);
    lstUzytBazy2 = new QListWidget(tProg);
    lstUzytBazy2->setObjectName(QStringLiteral("lstUzytBazy2"));
    lstUzytProg = new QListWidget(tProg);
    lstUzytProg->setObjectName(QStringLiteral("lstUzytProg"));
    cmdDodajProg = przycisk(tProg, QStringLiteral("cmdDodajProg"), QStringLiteral("->"));
    cmdUsunProg = przycisk(tProg, QStringLiteral("cmdUsunProg"), QStringLiteral("<-"));
    cmbPoziom = new QComboBox(tProg);
    cmbPoziom->setObjectName(QStringLiteral("cmbPoziom"));
    // The text is for display and the code goes into the item's data. UprawnieniaPokaz searches by
    // the code and ZapiszUpraw writes it, so neither depends on the wording.
    for (const auto &[tekst, kod] : Poziomy())
        cmbPoziom->addItem(tekst, kod);
    cmdDostep = przycisk(tProg, QStringLiteral("cmdDostep"), QStringLiteral("Dostęp do rejestrów"));
    p->addWidget(etykieta(QStringLiteral("Użytkownicy bazy"), lstUzytBazy2), 0, 0);
    p->addWidget(etykieta(QStringLiteral("Użytkownicy programu"), lstUzytProg), 0, 2);
    p->addWidget(lstUzytBazy2, 1, 0, 2, 1);
    auto *srodek = new QVBoxLayout;
    srodek->addStretch(1);
    srodek->addWidget(cmdDodajProg);
    srodek->addWidget(cmdUsunProg);
    srodek->addStretch(1);
    p->addLayout(srodek, 1, 1, 2, 1);
    p->addWidget(lstUzytProg, 1, 2);
    auto *poziom = new QVBoxLayout;
    poziom->addWidget(etykieta(QStringLiteral("Uprawnienia użytkownika programu"), cmbPoziom));
    poziom->addWidget(cmbPoziom);
    poziom->addWidget(cmdDostep);
    p->addLayout(poziom, 2, 2);
    tabUzyt->addTab(tProg, QStringLiteral("Użytkownicy &programu"));
}

void dlgBazaUzyt::zmiana() { cmdZapiszUzyt->setEnabled(true); }

// The button's state is the unsaved mark itself, so any code that enables or disables it also
// changes what closing the dialog asks.
bool dlgBazaUzyt::DaneZmienione() const { return cmdZapiszUzyt->isEnabled(); }

// NowyUzytkownik opens the symbol box and OdczytUzytBazy locks it again; these two begin and end
// the entry of a new user.
bool dlgBazaUzyt::nowy() const { return txtSymbol->isEnabled(); }

// Returns the id kept in the row's data, not its text; an empty string means no row is selected,
// and callers test for that.
QString dlgBazaUzyt::wybrany(QListWidget *list) const
{
    const QListWidgetItem *it = list->currentItem();
    return it ? it->data(Qt::UserRole).toString() : QString();
}

void dlgBazaUzyt::blad(const QString &procedura) { core::ErrorReport(kTytul + u':' + procedura); }

// Refills one list: which 0 gives all users of the database, 1 the candidates for the program, and
// any other value the program's users. The row with the id wybierz is selected, or the first row
// when it is empty or not found: asked for "AB" among "AA" and "AC", it selects "AA". Without a
// database the list ends up empty.
void dlgBazaUzyt::wypelnij(QListWidget *list, const QString &wybierz, int which)
{
    platform::db::Database *baza = db();
    // Blocks the row signals until the method returns, so callers must refresh what depends on the
    // selection themselves.
    const QSignalBlocker blocker(list);
    list->clear();
    if (!baza)
        return;
    const std::vector<WierszUzytkownika> rows = which == 0   ? UzytkownicyBazy(*baza)
                                                : which == 1 ? KandydaciProgramu(*baza)
                                                             : UzytkownicyProgramu(*baza);
    for (const WierszUzytkownika &w : rows) {
        auto *it = new QListWidgetItem(w.tekst, list);
        it->setData(Qt::UserRole, w.id);
        if (w.id == wybierz)
            list->setCurrentItem(it);
    }
    if (!list->currentItem() && list->count() > 0)
        list->setCurrentRow(0);
}

// Each list is filled before the display that depends on its current row. A failure skips the
// remaining steps, is reported once, and m_zajety is still cleared.
void dlgBazaUzyt::ListyUzytkownikowWypelnij()
{
    m_zajety = true;
    BazaOdczytuUstaw();
    try {
        wypelnij(lstUzytBazy, QString(), 0);
        OdczytUzytBazy();
        wypelnij(lstUzytBazy2, QString(), 1);
        wypelnij(lstUzytProg, QString(), 2);
        UprawnieniaPokaz();
    } catch (...) {
        blad(QStringLiteral("ListyUzytkownikowWypelnij"));
    }
    m_zajety = false;
}

// Loads the selected user from the database into the form, which also ends the entry of a new user
// and drops whatever was typed. UsunUzytBazy relies on this to abandon a new user.
void dlgBazaUzyt::OdczytUzytBazy()
{
    platform::db::Database *baza = db();
    const QString id = wybrany(lstUzytBazy);
    try {
        if (!baza || id.isEmpty()) {
            cmdUsun->setEnabled(false);
        } else {
            const Uzytkownik u = UzytkownikOdczyt(*baza, id);
            txtSymbol->setText(u.id);
            txtNazwisko->setText(u.nazwisko);
            txtImie->setText(u.imie);
            cbAktywny->setChecked(u.aktywny);
            cbAdmin->setChecked(u.admin);
            txtTelefon->setText(u.telefon);
            txtEmail->setText(u.email);
            cmdUsun->setEnabled(true);
        }
    } catch (const UzytkownikOdmowa &) {
        // A refusal while reading gives no message here; the user just cannot be deleted.
        cmdUsun->setEnabled(false);
    } catch (...) {
        blad(QStringLiteral("OdczytUzytBazy"));
    }
    // Runs after the fields are set and also after a failure, so the form always leaves this
    // method unmarked and with the symbol locked.
    cmdZapiszUzyt->setEnabled(false);
    forms_common::ControlEnable(txtSymbol, false);
    cmdHaslo->setEnabled(!id.isEmpty());
}

bool dlgBazaUzyt::DodajUzytBazy()
{
    platform::db::Database *baza = BazaZapisu(QStringLiteral("danych użytkownika"));
    if (!baza)
        return false;
    Uzytkownik u;
    // Read once at the start, because OdczytUzytBazy further down locks the symbol box and would
    // change the answer.
    const bool nowyUzytkownik = nowy();
    // A stored user keeps the id of his row, so his symbol cannot be changed here. A new symbol is
    // trimmed: "A " is saved as "A".
    u.id = nowyUzytkownik ? txtSymbol->text().trimmed() : wybrany(lstUzytBazy);
    u.nazwisko = txtNazwisko->text();
    u.imie = txtImie->text();
    u.aktywny = cbAktywny->isChecked();
    u.admin = cbAdmin->isChecked();
    u.telefon = txtTelefon->text();
    u.email = txtEmail->text();
    try {
        UzytkownikZapisz(*baza, u, nowyUzytkownik);
    } catch (const UzytkownikOdmowa &e) {
        rozmowa().komunikat(core::MessageBox::Warning, kTytul, e.komunikat());
        // A refused change to a stored user puts the stored values back; a refused new user stays
        // in the form to be corrected.
        if (!nowyUzytkownik)
            OdczytUzytBazy();
        return false;
    } catch (...) {
        blad(QStringLiteral("DodajUzytBazy"));
        return false;
    }
    m_zajety = true;
    try {
        // All three lists can show the saved user, so all are read again. The first selects him;
        // the other two keep their rows, because wybrany returns its id before wypelnij clears the
        // list.
        wypelnij(lstUzytBazy, u.id, 0);
        wypelnij(lstUzytBazy2, wybrany(lstUzytBazy2), 1);
        wypelnij(lstUzytProg, wybrany(lstUzytProg), 2);
    } catch (...) {
        // The user is already saved at this point and only the refill failed, so the result is
        // still true.
        blad(QStringLiteral("DodajUzytBazy"));
    }
    m_zajety = false;
    OdczytUzytBazy();
    UprawnieniaPokaz();
    return true;
}

void dlgBazaUzyt::NowyUzytkownik()
{
    // Pending edits are saved first; if that fails, the form stays as it is and no new user is
    // begun.
    if (cmdZapiszUzyt->isEnabled() && !DodajUzytBazy())
        return;
    forms_common::ControlEnable(txtSymbol, true);
    for (QLineEdit *e : {txtSymbol, txtImie, txtNazwisko, txtTelefon, txtEmail})
        e->clear();
    cbAktywny->setChecked(true);
    cbAdmin->setChecked(false);
    txtSymbol->setFocus();
    // A password needs a stored user. The list still has the previous one selected, and HasloUstaw
    // would take that one.
    cmdHaslo->setEnabled(false);
}

void dlgBazaUzyt::UsunUzytBazy()
{
    // While a new user is being entered nothing is stored yet, so deleting means going back to the
    // selected user, without a question.
    if (nowy()) {
        OdczytUzytBazy();
        return;
    }
    platform::db::Database *baza = BazaZapisu(QStringLiteral("danych użytkownika"));
    const QString id = wybrany(lstUzytBazy);
    if (!baza || id.isEmpty())
        return;
    // A non-empty id implies a current row, so currentItem is not null. The tab between the
    // columns of the row becomes a space in the question.
    const QString tekst = lstUzytBazy->currentItem()->text();
    if (!rozmowa().pytanie(core::MessageBox::Question, kTytul,
                           QStringLiteral("Użytkownik %1 zostanie usunięty z bazy danych razem z jego uprawnieniami we "
                                          "wszystkich programach. Usunąć użytkownika?")
                               .arg(QString(tekst).replace(u'\t', u' ')),
                           false))
        return;
    try {
        UzytkownikUsun(*baza, id);
    } catch (const UzytkownikOdmowa &e) {
        rozmowa().komunikat(core::MessageBox::Warning, kTytul, e.komunikat());
        return;
    } catch (...) {
        blad(QStringLiteral("UsunUzytBazy"));
        return;
    }
    ListyUzytkownikowWypelnij();
}

void dlgBazaUzyt::HasloUstaw()
{
    platform::db::Database *baza = BazaZapisu(QStringLiteral("hasła użytkownika"));
    const QString id = wybrany(lstUzytBazy);
    if (!baza || id.isEmpty() || nowy())
        return;
    // The name serves only the prompt; when it cannot be read, the error is logged and the
    // password is asked for without it.
    QString nazwa;
    try {
        const Uzytkownik u = UzytkownikOdczyt(*baza, id);
        nazwa = u.nazwisko + u' ' + u.imie;
    } catch (...) {
        core::ErrorLog(kTytul + QStringLiteral(":HasloUstaw"));
    }
    // Asks again only after a password that HasloBlad rejects. Cancelling ends the loop, and so
    // does an attempt to store the password, whether it worked or not. The clear text lives inside
    // one pass.
    for (;;) {
        const std::optional<core::HasloBazy> maskowane = rozmowa().noweHaslo(QStringLiteral("Hasło: ") + nazwa);
        if (!maskowane)
            return;
        const core::HasloJawne haslo = maskowane->tekst();
        const QString problem = core::HasloBlad(haslo);
        if (!problem.isEmpty()) {
            rozmowa().komunikat(core::MessageBox::Warning, kTytul, problem);
            continue;
        }
        try {
            core::UzytkownikHasloZapisz(*baza, id, haslo);
        } catch (...) {
            // The report carries the name "ZapiszHaslo", not that of this method.
            blad(QStringLiteral("ZapiszHaslo"));
        }
        return;
    }
}

void dlgBazaUzyt::WpiszUzytProg()
{
    platform::db::Database *baza = db();
    const QString id = wybrany(lstUzytBazy2);
    if (!baza || id.isEmpty())
        return;
    m_zajety = true;
    try {
        DostepDodaj(*baza, id);
        // The first remaining candidate is selected here and the user just added in the other
        // list, so his level can be set at once and the button pressed again for the next
        // candidate.
        wypelnij(lstUzytBazy2, QString(), 1);
        wypelnij(lstUzytProg, id, 2);
    } catch (...) {
        blad(QStringLiteral("WpiszUzytProg"));
    }
    m_zajety = false;
    UprawnieniaPokaz();
}

void dlgBazaUzyt::UsunUzytProg()
{
    platform::db::Database *baza = db();
    const QString id = wybrany(lstUzytProg);
    const QListWidgetItem *it = lstUzytProg->currentItem();
    // The "(A)" test is repeated here because a double click on the row arrives without the
    // disabled button standing in its way.
    if (!baza || id.isEmpty() || (it && it->text().contains(QLatin1String("(A)"))))
        return;
    m_zajety = true;
    try {
        DostepUsun(*baza, id);
        // The withdrawn user is selected among the candidates, so cmdDodajProg can give him back
        // directly.
        wypelnij(lstUzytBazy2, id, 1);
        wypelnij(lstUzytProg, QString(), 2);
    } catch (...) {
        blad(QStringLiteral("UsunUzytProg"));
    }
    m_zajety = false;
    UprawnieniaPokaz();
}

void dlgBazaUzyt::UprawnieniaPokaz()
{
    platform::db::Database *baza = db();
    const QListWidgetItem *it = lstUzytProg->currentItem();
    const bool admin = it && it->text().contains(QLatin1String("(A)"));
    try {
        // Without a database, without a row or for an "(A)" row nothing is read and "E+W" is
        // shown.
        const QString poziom = !baza || !it || admin ? QStringLiteral("E+W") : PoziomOdczyt(*baza, wybrany(lstUzytProg));
        const QSignalBlocker blocker(cmbPoziom);
        const int i = cmbPoziom->findData(poziom);
        // findData returns -1 for a code not in the box; the first level is shown then.
        cmbPoziom->setCurrentIndex(i >= 0 ? i : 0);
    } catch (...) {
        core::ErrorLog(kTytul + QStringLiteral(":UprawnieniaPokaz"));
    }
    cmdUsunProg->setEnabled(it && !admin);
    forms_common::ControlEnable(cmbPoziom, it && !admin);
    // The register rights can be opened for any selected row, the "(A)" ones included, unlike the
    // level and the removal.
    cmdDostep->setEnabled(it != nullptr);
}

// Writes the chosen level at once, with no save button involved; "(A)" rows and a refill in
// progress are left out.
void dlgBazaUzyt::ZapiszUpraw()
{
    const QListWidgetItem *it = lstUzytProg->currentItem();
    platform::db::Database *baza = db();
    if (m_zajety || !baza || !it || it->text().contains(QLatin1String("(A)")))
        return;
    try {
        PoziomZapisz(*baza, wybrany(lstUzytProg), cmbPoziom->currentData().toString());
    } catch (...) {
        blad(QStringLiteral("ZapiszUpraw"));
    }
}

void dlgBazaUzyt::DostepDoRejestrow()
{
    const QListWidgetItem *it = lstUzytProg->currentItem();
    if (!it)
        return;
    core::dlgBazaDostep dlg(this, db());
    // The rights are loaded before exec, which returns only when the dialog has been closed.
    dlg.Odczyt(kKodPE, wybrany(lstUzytProg), it->text());
    dlg.exec();
}

} // namespace admin
