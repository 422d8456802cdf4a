/*
 * Edits the company's own bank accounts and questions a doubtful account number before the save.
 * The list, display and record hooks move name, bank and number between swrch and the boxes.
 * zapisPotwierdzony checks the number as it stands in the box and decides by its result whether
 * the save may go on.
 */
#include "dictionaries/sloSWRCH.h"

#include "core/record.h"
#include "core/kontekst.h"
#include "core/programsettings.h"
#include "core/rachunki.h"
#include "core/rozmowa.h"
#include "platform/db/database.h"

#include <QLineEdit>

namespace dictionaries {

sloSWRCH::sloSWRCH(QWidget *parent)
    : SlownikOkno(QStringLiteral("sloSWRCH"), QStringLiteral("SWRCH"), QStringLiteral("Rachunki bankowe [własne]"),
                  {QStringLiteral("swrch"), {QStringLiteral("Indrch")}, true}, parent)
{
    txtIndrch = poleLicznika(QStringLiteral("txtIndrch"), QStringLiteral("L.p. rachunku"));
    txtNazwa = poleTekstowe(QStringLiteral("txtNazwa"), QStringLiteral("Nazwa rachunku bankowego"), 180, 1110,
                            3255, 30);
    txtBank = poleTekstowe(QStringLiteral("txtBank"), QStringLiteral("Nazwa banku"), 180, 1770, 3255, 50);
    txtRachunek = poleTekstowe(QStringLiteral("txtRachunek"), QStringLiteral("Numer rachunku bankowego"), 180,
                               2445, 3255, 50);
    dodajPole(txtNazwa);
    dodajPole(txtBank);
    dodajPole(txtRachunek);
    zaladuj();
}

QString sloSWRCH::zrodloListy() const
{
    return QStringLiteral("SELECT indrch, nazwa FROM swrch ORDER BY nazwa");
}

void sloSWRCH::pokazWiersz(const platform::db::RecordSet &rs)
{
    txtIndrch->setText(rs.text(QStringLiteral("Indrch")));
    txtNazwa->setText(rs.text(QStringLiteral("nazwa")));
    txtBank->setText(rs.text(QStringLiteral("Bank")));
    txtRachunek->setText(rs.text(QStringLiteral("Rachunek")));
}

core::Record sloSWRCH::rekord() const
{
    using core::TextToRst;
    return {{QStringLiteral("nazwa"), TextToRst(txtNazwa->text())},
            {QStringLiteral("Bank"), TextToRst(txtBank->text())},
            {QStringLiteral("Rachunek"), TextToRst(txtRachunek->text())}};
}

QString PytanieRachunekWlasny(const QString &numer)
{
    // simplified trims the number and turns each run of blanks or line breaks into one space, so a
    // pasted number stays on one line of the message.
    return QStringLiteral("Numer rachunku bankowego (%1) ma nieprawidłowe cyfry kontrolne lub niewłaściwą liczbę "
                          "cyfr. Numer ten będzie drukowany na przelewach jako rachunek zleceniodawcy.\n\n"
                          "[Tak] - zapisanie rachunku\n[Nie] - powrót do poprawy")
        .arg(numer.simplified());
}

bool sloSWRCH::zapisPotwierdzony()
{
    // Asked as the number is entered, not first at a transfer's save; an
    // empty number is the user's to fill later.
    const QString numer = txtRachunek->text();
    // An empty or blank number and one that passes the check are accepted without a question.
    if (numer.trimmed().isEmpty() || core::NrbPoprawny(numer))
        return true;
    // The conversation is tied to this window and handed to RozmowaKontekstu, whose result asks
    // the question.
    core::Rozmowa nadOknem(this);
    // The check warns but does not forbid: Yes returns true, and the number can be stored although
    // it failed, for example one that is not in the Polish format.
    if (core::RozmowaKontekstu(nadOknem).pytanie(core::MessageBox::Question, windowTitle(),
                                                 PytanieRachunekWlasny(numer), false))
        return true;
    // After No the focus returns to the number with its whole text selected, so typing replaces
    // it, and false holds the save back.
    txtRachunek->setFocus();
    txtRachunek->selectAll();
    return false;
}

} // namespace dictionaries
