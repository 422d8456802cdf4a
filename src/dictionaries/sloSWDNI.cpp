/*
 * Edits payment terms in a window of two text boxes, the number of days and a name. The days box
 * is the key field and accepts free text, so its content is turned into a number in
 * kluczNowegoWpisu, where a new row gets its key. The other hooks list the terms by days, show a
 * row and hand over the name to be written.
 */
#include "dictionaries/sloSWDNI.h"

#include "core/errorreport.h"
#include "platform/db/database.h"

#include <QLineEdit>

namespace dictionaries {

sloSWDNI::sloSWDNI(QWidget *parent)
    : SlownikOkno(QStringLiteral("sloSWDNI"), QStringLiteral("SWDNI"), QStringLiteral("Terminy płatności"),
                  {QStringLiteral("swdni"), {QStringLiteral("Inddni")}, false}, parent)
{
    txtInddni = poleTekstowe(QStringLiteral("txtInddni"), QStringLiteral("Dni płatności"), 180, 480, 1065, 10);
    dodajPoleKlucza(txtInddni);
    txtNazwa = poleTekstowe(QStringLiteral("txtNazwa"), QStringLiteral("Nazwa terminu płatności"), 180, 1140, 3420,
                            30);
    dodajPole(txtNazwa);
    zaladuj();
}

QString sloSWDNI::zrodloListy() const
{
    // The key stands before the name, parted by a tab. Without ifnull a term with no name would
    // make the whole line NULL.
    return QStringLiteral("SELECT inddni, inddni || char(9) || ifnull(nazwa, '') FROM swdni ORDER BY inddni");
}

void sloSWDNI::pokazWiersz(const platform::db::RecordSet &rs)
{
    txtInddni->setText(rs.text(QStringLiteral("Inddni")));
    txtNazwa->setText(rs.text(QStringLiteral("nazwa")));
}

core::Record sloSWDNI::rekord() const
{
    return {{QStringLiteral("nazwa"), core::TextToRst(txtNazwa->text())}};
}

QVariantList sloSWDNI::kluczNowegoWpisu() const
{
    // The days reach the database as a number, never as the typed text.
    const std::optional<qint32> dni = DniZTekstu(txtInddni->text());
    // Without a number there is no key to return, so the error quotes the typed text and leaves
    // this method before any key is handed over.
    if (!dni)
        throw core::ProgramError(core::blad::NiezgodnoscTypow,
                                 QStringLiteral("Liczba dni płatności musi być liczbą całkowitą (wpisano „%1”).")
                                     .arg(txtInddni->text()));
    return {qint64(*dni)};
}

} // namespace dictionaries
