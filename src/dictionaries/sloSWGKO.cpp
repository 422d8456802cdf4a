/*
 * Edits contractor groups, each a counter number and a name. The constructor builds and registers
 * the fields and then loads; pokazWiersz copies a row into them and rekord gives back the name.
 */
#include "dictionaries/sloSWGKO.h"

#include "platform/db/database.h"

#include <QLineEdit>

namespace dictionaries {

sloSWGKO::sloSWGKO(QWidget *parent)
    : SlownikOkno(QStringLiteral("sloSWGKO"), QStringLiteral("SWGKO"), QStringLiteral("Grupy kontrahentów"),
                  {QStringLiteral("swgko"), {QStringLiteral("Indgko")}, true}, parent)
{
    txtIndgko = poleLicznika(QStringLiteral("txtIndgko"), QStringLiteral("Numer grupy"));
    txtNazwa = poleTekstowe(QStringLiteral("txtNazwa"), QStringLiteral("Nazwa grupy kontrahentów"), 180, 1140,
                            3420, 20);
    dodajPole(txtNazwa);
    zaladuj();
}

QString sloSWGKO::zrodloListy() const
{
    return QStringLiteral("SELECT indgko, nazwa FROM swgko ORDER BY nazwa");
}

void sloSWGKO::pokazWiersz(const platform::db::RecordSet &rs)
{
    txtIndgko->setText(rs.text(QStringLiteral("Indgko")));
    txtNazwa->setText(rs.text(QStringLiteral("nazwa")));
}

core::Record sloSWGKO::rekord() const
{
    // The number is left out because the key is a counter, which the window shows but does not let
    // rekord write.
    return {{QStringLiteral("nazwa"), core::TextToRst(txtNazwa->text())}};
}

} // namespace dictionaries
