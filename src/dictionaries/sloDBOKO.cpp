/*
 * Fills the period window with its fields and translates between them, a dboko row and the list.
 * The list names a row by one text, month, dot, year; zrodloListy and kluczListyDla build it and
 * kluczZListy splits it again, so the three must keep the same format. The two number boxes supply
 * the key of a new row, while rekord carries the name alone. The name box follows the month by two
 * routes, a text-changed handler while typing and a focus-out filter for a box left empty.
 */
#include "dictionaries/sloDBOKO.h"

#include "core/errorreport.h"
#include "platform/controls/wolnumber.h"
#include "platform/db/database.h"

#include <QEvent>
#include <QLineEdit>

using platform::controls::WolNumber;

namespace dictionaries {

namespace {

// A whole-number box of the key: digits only, no thousands blanks.
WolNumber *liczba(QWidget *parent, const QString &nazwa, int left, int width, qint64 od, qint64 doo, int cyfr)
{
    auto *n = new WolNumber(parent);
    n->setObjectName(nazwa);
    n->setDecimals(0);
    n->setGrouping(false);
    n->setRange(od, doo);
    // The length matches the digits of the upper bound: 2 for month 12, 4 for year 9999.
    n->setMaxLength(cyfr);
    n->setGeometry(Tw(left), Tw(480), Tw(width), Tw(315));
    return n;
}

// True for an empty name or the plain name of a month ("Styczeń"): a name
// the window gave, not one the user made.
bool nazwaMiesiaca(const QString &nazwa)
{
    if (nazwa.isEmpty())
        return true;
    // The comparison is exact, so "Styczeń 2024" or "styczeń" counts as a name of the user's own
    // and is kept.
    for (int m = 1; m <= 12; ++m)
        if (nazwa == MiesiacNazwa(m))
            return true;
    return false;
}

} // namespace

sloDBOKO::sloDBOKO(QWidget *parent)
    : SlownikOkno(QStringLiteral("sloDBOKO"), QStringLiteral("DBOKO"), QStringLiteral("Okresy obliczeniowe"),
                  {QStringLiteral("dboko"), {QStringLiteral("miesiac"), QStringLiteral("rok")}, false}, parent)
{
    etykieta(QStringLiteral("labMiesiac"), QStringLiteral("Miesiąc"), 180, 225, 900);
    txtMiesiac = liczba(obszar(), QStringLiteral("txtMiesiac"), 180, 765, 1, 12, 2);
    etykieta(QStringLiteral("labRok"), QStringLiteral("Rok"), 1110, 225, 900);
    txtRok = liczba(obszar(), QStringLiteral("txtRok"), 1110, 855, 1900, 9999, 4);
    dodajPoleKlucza(txtMiesiac);
    dodajPoleKlucza(txtRok);
    txtNazwa = poleTekstowe(QStringLiteral("txtNazwa"), QStringLiteral("Nazwa okresu (miesiąca)"), 180, 1110,
                            3255, 20);
    dodajPole(txtNazwa);
    // Leaving the month box names an unnamed period after its month.
    txtMiesiac->installEventFilter(this);
    // A name that is a month's name follows the month as it is typed, so the
    // two never disagree; a name of the user's own stays.
    connect(txtMiesiac, &QLineEdit::textChanged, this, [this](const QString &tekst) {
        // The old name is tested before the new one is worked out. Typing 12 passes through 1,
        // which writes the name of month 1; that is still a month's name when the 2 arrives, so it
        // gives way to the name of month 12.
        if (!nazwaMiesiaca(txtNazwa->text()))
            return;
        bool ok = false;
        const int miesiac = tekst.trimmed().toInt(&ok);
        // Text that is no number, an emptied box included, clears the month's name; the empty name
        // then follows the next month typed.
        const QString nazwa = ok ? MiesiacNazwa(miesiac) : QString();
        if (nazwa != txtNazwa->text())
            txtNazwa->setText(nazwa);
    });
    // Comes last because loading works through this class's overrides, which use the fields
    // created above.
    zaladuj();
}

QString sloDBOKO::zrodloListy() const
{
    // The first column is the row's key text, the second the shown line, with a tab before the
    // name. Joining NULL with || gives NULL, so without ifnull an unnamed period would have no
    // text at all. Newest periods come first.
    return QStringLiteral("SELECT miesiac || '.' || rok, miesiac || '.' || rok || char(9) || ifnull(nazwa, '') "
                          "FROM dboko ORDER BY rok DESC, miesiac DESC");
}

void sloDBOKO::pokazWiersz(const platform::db::RecordSet &rs)
{
    txtMiesiac->setValue(rs.value(QStringLiteral("miesiac")));
    txtRok->setValue(rs.value(QStringLiteral("rok")));
    // Set after the month: changing the month box can make the text-changed handler rewrite the
    // name, and the stored name has to win.
    txtNazwa->setText(rs.text(QStringLiteral("nazwa")));
}

core::Record sloDBOKO::rekord() const
{
    // Month and year are left out because they are the key, which kluczNowegoWpisu supplies for a
    // new row.
    return {{QStringLiteral("nazwa"), core::TextToRst(txtNazwa->text())}};
}

QVariantList sloDBOKO::kluczZListy(const QVariant &kluczListy) const
{
    quint8 miesiac = 0;
    qint16 rok = 0;
    forms_common::OkresSplit(kluczListy, miesiac, rok);
    // Both parts zero means that no period was read from the key, and the answer is an empty list.
    // Otherwise "3.2024" becomes the list 3, 2024.
    if (miesiac == 0 && rok == 0)
        return {};
    return {int(miesiac), int(rok)};
}

QVariant sloDBOKO::kluczListyDla(const QVariantList &klucz) const
{
    // The month is not padded, so 3 and 2024 give "3.2024" and not "03.2024", as in the list's
    // SELECT. A missing part reads as 0.
    return QStringLiteral("%1.%2").arg(klucz.value(0).toInt()).arg(klucz.value(1).toInt());
}

QVariantList sloDBOKO::kluczNowegoWpisu() const
{
    // The order must stay that of the key columns named in the constructor: miesiac, then rok.
    return {txtMiesiac->value(), txtRok->value()};
}

void sloDBOKO::poNowymWpisie()
{
    try {
        platform::db::Database *db = baza();
        if (!db)
            return;
        if (const std::optional<Okres> okres = OkresNastepny(*db)) {
            txtMiesiac->setValue(okres->miesiac);
            // Written outright, so the proposed name fits the month whatever the box held before.
            txtNazwa->setText(MiesiacNazwa(okres->miesiac));
            txtRok->setValue(okres->rok);
        }
    } catch (...) {
        // No proposal: the fields stay empty.
        core::ErrorLog(QStringLiteral("sloDBOKO::poNowymWpisie"));
    }
}

QString sloDBOKO::opisWiersza() const
{
    QString opis = QStringLiteral("%1.%2").arg(txtMiesiac->text(), txtRok->text());
    if (!txtNazwa->text().isEmpty())
        opis += QStringLiteral(" ") + txtNazwa->text();
    return opis;
}

bool sloDBOKO::eventFilter(QObject *watched, QEvent *event)
{
    // Covers what the text-changed handler cannot: a name the user erased after typing the month
    // comes back when the month box loses the focus. An empty month box has nothing to name.
    if (watched == txtMiesiac && event->type() == QEvent::FocusOut && txtNazwa->text().isEmpty()
        && !txtMiesiac->isNull())
        txtNazwa->setText(MiesiacNazwa(txtMiesiac->value().toInt()));
    return SlownikOkno::eventFilter(watched, event);
}

} // namespace dictionaries
