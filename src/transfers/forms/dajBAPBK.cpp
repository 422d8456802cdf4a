/*
 * Lets the user pick a stored transfer and hands its row to the transfer editor that opened the
 * window. Otworz reuses the loaded picker or makes one, ties it to the calling editor and sets the
 * register. The filter boxes feed filtry(), from which ListaZapytanie builds the conditions of the
 * list, and a change of register or kind refreshes it like the button does. cmdWpisz_Click reads
 * the chosen row afresh, passes it to the editor's WpiszBAPBK and hides the window only when the
 * editor took it. The register combo is refilled with clicks blocked, at construction and when the
 * database changes.
 */
#include "transfers/forms/dajBAPBK.h"

#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/list/pasma.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolcombo.h"
#include "platform/db/database.h"
#include "transfers/przelew.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace transfers {

using platform::controls::WolCombo;

namespace {

const QString kNazwaOkna = QStringLiteral("dajBAPBK");

// A label beside its box; a box wide enough for a few words, a combo a
// little wider (twips); each band shows its label whole.
constexpr forms_common::StylPasm kStylPasm{.etykietaNad = false, .kontrolkaMinimum = 1500, .przyciskiListy = false};
// Wider than the 1500 of a plain box in kStylPasm; only the two combos ask for it.
constexpr int kWyborMinimum = 1800;

const QString kRejestryNieznane = QStringLiteral(
    "Nie udało się odczytać listy rejestrów przelewów, do których nie masz dostępu, dlatego nie pokazano "
    "żadnego rejestru. Spróbuj ponownie albo zwróć się do administratora programu.");

QLineEdit *pole(const char *nazwa)
{
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(nazwa));
    return e;
}

// The registers the user may see; throws when the registers hidden from the
// user cannot be read.
QString rejestrySql(platform::db::Database &db)
{
    const QString wyk = core::UserWykListaChecked(db, QStringLiteral("swrpb"));
    return core::ComboWykFilterSql(QStringLiteral("SELECT indrpb, nazwa FROM swrpb ORDER BY nazwa"), wyk,
                                   QStringLiteral("indrpb"));
}

} // namespace

dajBAPBK::dajBAPBK(QWidget *parent) : KarOkno(kNazwaOkna, kWczytajPrzelew, Rodzaj::Wybor, parent)
{
    cmbRejestr = new WolCombo;
    cmbRejestr->setObjectName(QStringLiteral("cmbRejestr"));
    cmbRejestr->setSlownik(QStringLiteral("SWRPB"));
    cmbRejestr->setMinimumContentsLength(14);
    cmbRodzaj = new WolCombo;
    cmbRodzaj->setObjectName(QStringLiteral("cmbRodzaj"));
    cmbRodzaj->setAllowNull(true);
    // This combo is given no database, unlike cmbRejestr, so its source has to be one that can be
    // filled without a query.
    cmbRodzaj->setSource(kListaRodzaj);
    cmbRodzaj->requery();
    txtNazwa = pole("txtNazwa");
    txtNumer = pole("txtNumer");
    txtTytulem = pole("txtTytulem");
    forms_common::PasmaListy pasma(pasek(), kStylPasm);
    pasma.filtry({
        {.etykieta = QStringLiteral("&Rejestr"), .kontrolka = cmbRejestr, .kontrolkaMinimum = kWyborMinimum},
        {.etykieta = QStringLiteral("R&odzaj"), .kontrolka = cmbRodzaj, .kontrolkaMinimum = kWyborMinimum},
        {.etykieta = QStringLiteral("Na&zwa kontrahenta"), .kontrolka = txtNazwa},
        {.etykieta = QStringLiteral("Lp. rejestru"), .kontrolka = txtNumer, .wiersz = 1},
        {.etykieta = QStringLiteral("&Tytułem"), .kontrolka = txtTytulem, .wiersz = 1},
    });
    pasma.przyciski({{"cmdWybierz", QStringLiteral("Wybierz"), &cmdWybierz},
                     {"cmdWpisz", QStringLiteral("&Wpisz"), &cmdWpisz},
                     {"cmdZamknij", QStringLiteral("Z&amknij"), &cmdZamknij}},
                    {.wiersz = 1});

    connect(cmdWybierz, &QPushButton::clicked, this, &dajBAPBK::cmdWybierz_Click);
    connect(cmdWpisz, &QPushButton::clicked, this, &dajBAPBK::cmdWpisz_Click);
    connect(cmdZamknij, &QPushButton::clicked, this, &QWidget::close);
    // A choice in either combo lists at once, as the button would, while the three text boxes wait
    // for the button. Code that fills a combo must block its click, or it starts a refresh.
    connect(cmbRodzaj, &WolCombo::clicked, this, &dajBAPBK::cmdWybierz_Click);
    connect(cmbRejestr, &WolCombo::clicked, this, &dajBAPBK::cmdWybierz_Click);

    KarKlawisze({.pierwszyFiltr = cmbRejestr, .wybierz = cmdWybierz, .polaWybierz = {txtNazwa, txtNumer, txtTytulem}});

    umiesc();
    // The registers come before KarLoad, so whatever it asks of filtry() finds the register combo
    // already filled.
    rejestryWczytaj();
    KarLoad();
}

dajBAPBK *dajBAPBK::Zaladowany()
{
    // Gives nullptr when no such window is loaded, and also when the window found under the name
    // is of another class; Otworz then makes a new one.
    return qobject_cast<dajBAPBK *>(forms_common::FormFind(kNazwaOkna));
}

dajBAPBK *dajBAPBK::Otworz(QWidget *edytor, qint32 rejestr)
{
    core::Klepsydra klepsydra;
    dajBAPBK *w = Zaladowany();
    if (!w) {
        w = new dajBAPBK(edytor);
        // Closing destroys the picker, whereas the hide() after a successful choice keeps it,
        // filters and row included, for the next Otworz.
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Set at each opening, because a picker kept loaded may have answered another editor last
    // time, and the chosen transfer goes to the window named here.
    w->setOknoParent(edytor);
    // Setting the register runs the combo's click and so a refresh; a picker already on that
    // register keeps its list as it stands. A combo without a value compares as 0.
    if (w->cmbRejestr->value().toLongLong() != rejestr)
        w->cmbRejestr->setValue(rejestr);
    // Drops only the minimized and maximized bits, since show() alone would leave a minimized
    // picker minimized.
    w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

QString dajBAPBK::RegSection() const
{
    return QStringLiteral("Przelewy");
}

// A user whose hidden registers cannot be read is offered none (and so
// lists no transfer), never every register.
void dajBAPBK::rejestryWczytaj()
{
    // Blocked until the end on each path, failures included, so that filling the combo does not
    // start cmdWybierz_Click.
    cmbRejestr->setBlockClick(true);
    platform::db::Database *db = core::KontekstOkien().baza();
    cmbRejestr->setDatabase(db);
    bool wykluczoneZnane = false;
    try {
        if (db) {
            // rejestrySql runs before setSource, so when it throws the combo still has its former
            // source, which the handler below must empty. The flag tells the two failures apart:
            // false means the hidden registers are unknown and nothing may be offered, true means
            // only the filling of an already filtered list failed.
            cmbRejestr->setSource(rejestrySql(*db));
            wykluczoneZnane = true;
            cmbRejestr->requery();
        }
    } catch (...) {
        if (wykluczoneZnane) {
            KarBlad(QStringLiteral("Form_Load"));
        } else {
            core::ErrorLog(QStringLiteral("dajBAPBK:UserWykLista"));
            cmbRejestr->setSource(QString());
            cmbRejestr->clear();
            core::KontekstOkien().rozmowa().komunikat(core::MessageBox::Warning, kWczytajPrzelew, kRejestryNieznane);
        }
    }
    cmbRejestr->setBlockClick(false);
}

// Over the right part of the main window, as the other pickers.
void dajBAPBK::umiesc()
{
    QWidget *glowne = core::OknoGlowneGet().okno();
    if (!glowne)
        return;
    const QRect m = glowne->frameGeometry();
    // Example: a main window of 1600 x 900 at 0,0 gives height 810, width max(386, 800) = 800,
    // left 1600 - 800 - 40 = 760 and top 45. The lower limit of 5800 twips, 386 pixels at 15 to
    // the pixel, counts only when the main window is narrower than about 772.
    const int wys = int(m.height() * 0.9);
    const int szer = std::max(5800 / 15, int(m.width() * 0.5));
    const int lewo = m.left() + m.width() - szer - int(szer * 0.05);
    const int gora = m.top() + int(m.height() * 0.05);
    setGeometry(lewo, gora, szer, wys);
}

FiltryPrzelewow dajBAPBK::filtry() const
{
    // Each control is tested because the pointers are null until the constructor has made them; a
    // call before that gets the default filters instead of a crash.
    FiltryPrzelewow f;
    if (cmbRejestr) {
        // A register the combo does not offer (hidden from the user) lists nothing.
        const QVariant v = cmbRejestr->value();
        f.rejestr = v.isNull() ? 0 : qint32(v.toLongLong());
    }
    if (cmbRodzaj)
        f.rodzaj = cmbRodzaj->value().toString();
    if (txtNumer)
        f.numer = txtNumer->text();
    if (txtNazwa)
        f.nazwa = txtNazwa->text();
    if (txtTytulem)
        f.tytul = txtTytulem->text();
    return f;
}

forms::grid::ListQuery dajBAPBK::ListaZapytanie() const
{
    forms::grid::ListQuery q = PrzelewyZapytanie(WidokPrzelewow::Wybor);
    // Assigned, not appended: the conditions come entirely from the filters on the screen. Both
    // calls must name the same view, as the conditions have to fit the fields of its query.
    q.conditions = PrzelewyWarunki(filtry(), WidokPrzelewow::Wybor).warunki;
    return q;
}

QString dajBAPBK::RodzajMenu() const
{
    return QStringLiteral("dajdok");
}

QString dajBAPBK::PorzadekPoResecie() const
{
    return QStringLiteral("2");
}

void dajBAPBK::cmdWybierz_Click()
{
    KarRefresh(false);
}

void dajBAPBK::cmdWpisz_Click()
{
    const int row = biezacyWiersz();
    if (row < 0)
        return;
    core::Klepsydra klepsydra;
    try {
        // The whole row is read again by its rowid, since the list may be older than the database
        // and the editor needs the columns of bapbk, not those listed.
        platform::db::RecordSet rs = core::KontekstOkien().baza()->snapshot(
            QStringLiteral("SELECT * FROM bapbk WHERE rowid = ?"), {biezacyId()});
        if (rs.isEmpty()) {
            // The hourglass is let go before a message waits for the user; the other failure paths
            // below do the same.
            klepsydra.zwolnij();
            core::KontekstOkien().rozmowa().komunikat(
                core::MessageBox::Warning, kWczytajPrzelew,
                QStringLiteral("Wybranego przelewu nie ma już w bazie danych: mógł go usunąć inny użytkownik. Lista "
                               "zostanie odświeżona."));
            KarRefresh(true);
            return;
        }
        // The editor may have been closed while the picker stayed open. No target and a refusal
        // both keep the picker on the screen, each with its own message.
        auto *cel = forms_common::FormMember<forms_common::WndWpiszBAPBK>(oknoParent());
        if (!cel || !cel->WpiszBAPBK(rs, QStringLiteral("dokument"))) {
            klepsydra.zwolnij();
            core::KontekstOkien().rozmowa().komunikat(
                core::MessageBox::Warning, kWczytajPrzelew,
                cel ? QStringLiteral("Okno przelewu nie przyjęło wybranego przelewu.")
                    : QStringLiteral("Okno przelewu zostało zamknięte. Otwórz przelew i spróbuj ponownie."));
            return;
        }
    } catch (...) {
        klepsydra.zwolnij();
        KarBlad(QStringLiteral("WpiszDokument"));
        return;
    }
    // Reached only after the editor took the transfer, as each failure above returns.
    hide();
    WyborPrzekazany();
}

void dajBAPBK::BaseChange()
{
    core::Klepsydra klepsydra;
    // The register combo is refilled from the new database before the base class reacts, so its
    // work does not meet the registers of the former one.
    rejestryWczytaj();
    KarOkno::BaseChange();
}

void dajBAPBK::closeEvent(QCloseEvent *event)
{
    KarOkno::closeEvent(event);
    // Brings the calling editor back to the front after the base class has dealt with the close;
    // there may be none any more.
    if (QWidget *w = oknoParent())
        w->activateWindow();
}

} // namespace transfers
