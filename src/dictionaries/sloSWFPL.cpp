/*
 * Edits payment methods: a counter number that is shown, a name and two check boxes. Between row
 * and window the flags change form, from a stored integer to a tick in pokazWiersz and back to 1
 * or 0 in rekord. The counter is displayed but is not part of what rekord hands over.
 */
#include "dictionaries/sloSWFPL.h"

#include "platform/db/database.h"

#include <QCheckBox>
#include <QLineEdit>

namespace dictionaries {

namespace {

QCheckBox *pole(QWidget *parent, const QString &nazwa, const QString &tekst, int top)
{
    // The parent owns the check box and deletes it with the window. Both boxes share left edge,
    // width and height, and differ in their top.
    auto *c = new QCheckBox(tekst, parent);
    c->setObjectName(nazwa);
    c->setGeometry(Tw(180), Tw(top), Tw(3420), Tw(315));
    return c;
}

} // namespace

sloSWFPL::sloSWFPL(QWidget *parent)
    : SlownikOkno(QStringLiteral("sloSWFPL"), QStringLiteral("SWFPL"), QStringLiteral("Formy płatności"),
                  {QStringLiteral("swfpl"), {QStringLiteral("Indfpl")}, true}, parent)
{
    txtIndfpl = poleLicznika(QStringLiteral("txtIndfpl"), QStringLiteral("Numer"));
    txtNazwa = poleTekstowe(QStringLiteral("txtNazwa"), QStringLiteral("Nazwa formy płatności"), 180, 1140, 3420, 30);
    cbAutoRozlicz = pole(obszar(), QStringLiteral("cbAutoRozlicz"), QStringLiteral("Automatycznie rozlicz"), 1650);
    cbBezTerminu = pole(obszar(), QStringLiteral("cbBezTerminu"), QStringLiteral("Nie określaj terminu zapłaty"),
                        2040);
    dodajPole(txtNazwa);
    dodajPole(cbAutoRozlicz);
    dodajPole(cbBezTerminu);
    // Called after all four fields exist, since pokazWiersz writes to each of them without a null
    // check.
    zaladuj();
}

QString sloSWFPL::zrodloListy() const
{
    return QStringLiteral("SELECT indfpl, nazwa FROM swfpl ORDER BY nazwa");
}

void sloSWFPL::pokazWiersz(const platform::db::RecordSet &rs)
{
    txtIndfpl->setText(rs.text(QStringLiteral("Indfpl")));
    txtNazwa->setText(rs.text(QStringLiteral("nazwa")));
    // Any number other than 0 counts as set: a stored -1 shows as ticked, and rekord then gives 1
    // for it.
    cbAutoRozlicz->setChecked(rs.integer(QStringLiteral("AutoRozlicz")) != 0);
    cbBezTerminu->setChecked(rs.integer(QStringLiteral("BezTerminu")) != 0);
}

core::Record sloSWFPL::rekord() const
{
    return {{QStringLiteral("nazwa"), core::TextToRst(txtNazwa->text())},
            {QStringLiteral("AutoRozlicz"), cbAutoRozlicz->isChecked() ? 1 : 0},
            {QStringLiteral("BezTerminu"), cbBezTerminu->isChecked() ? 1 : 0}};
}

} // namespace dictionaries
