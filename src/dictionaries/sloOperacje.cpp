/*
 * Runs an operations window whose table, key column, captions, kinds and marker program all come
 * from an OpisOperacji. The constructor passes parts of the description to the base class and
 * keeps a copy in m_opis, which the list query, the combo filling and the row display read later.
 * The key column stays out of rekord, which writes the name, the kind and the marker.
 */
#include "dictionaries/sloOperacje.h"

#include "platform/controls/wolcombo.h"
#include "platform/db/database.h"

#include <QLineEdit>

using platform::controls::WolCombo;

namespace dictionaries {

sloOperacje::sloOperacje(const OpisOperacji &opis, QWidget *parent)
    : SlownikOkno(opis.okno, opis.slownik, opis.tytul, {opis.tabela, {opis.kolumnaKlucza}, true}, parent)
    , m_opis(opis)
{
    // The object name follows the key column: "Indopk" gives "txtIndopk".
    txtIndop = poleLicznika(QStringLiteral("txt") + opis.kolumnaKlucza, QStringLiteral("Numer operacji"));
    txtNazwa = poleTekstowe(QStringLiteral("txtNazwa"), opis.etykietaNazwy, 180, 1050, 3255, 30);

    etykieta(QStringLiteral("labRodzaj"), opis.etykietaRodzaju, 180, 1380, 3255);
    cmbRodzaj = new WolCombo(obszar());
    cmbRodzaj->setObjectName(QStringLiteral("cmbRodzaj"));
    cmbRodzaj->setGeometry(Tw(180), Tw(1635), Tw(opis.szerokoscRodzaju), Tw(315));

    etykieta(QStringLiteral("labIndwks"), QStringLiteral("Domyślny wyróżnik księgowy"), 180, 1980, 3270);
    cmbIndwks = new WolCombo(obszar());
    cmbIndwks->setObjectName(QStringLiteral("cmbIndwks"));
    cmbIndwks->setGeometry(Tw(180), Tw(2235), Tw(3270), Tw(315));
    cmbIndwks->setSlownik(QStringLiteral("SWWKS"));
    cmbIndwks->setAllowNull(true);
    cmbIndwks->setNullText(QStringLiteral("(brak)"));

    dodajPole(txtNazwa);
    dodajPole(cmbRodzaj);
    dodajPole(cmbIndwks);
    // During this constructor virtual calls stop at sloOperacje, so a hook overridden in a derived
    // window would not take part in this first load.
    zaladuj();
}

QString sloOperacje::zrodloListy() const
{
    // SQL cannot bind table or column names as values, so they are put into the text. For the cash
    // window it reads SELECT Indopk, nazwa FROM swopk ORDER BY nazwa.
    return QStringLiteral("SELECT %1, nazwa FROM %2 ORDER BY nazwa").arg(m_opis.kolumnaKlucza, m_opis.tabela);
}

void sloOperacje::przedZaladowaniem()
{
    // The kinds are entered afresh on every load, so a database switch
    // leaves each of them once.
    cmbRodzaj->clear();
    for (const auto &[tekst, wartosc] : std::as_const(m_opis.rodzaje))
        cmbRodzaj->addEntry(tekst, wartosc);
    cmbIndwks->setDatabase(baza());
    // The value is the bare marker and the shown text is marker, dash, name; ifnull keeps a marker
    // without a name visible. The program code limits the choice, so the bank window offers the
    // markers stored under "BA". Database and source are both set before the requery that uses
    // them.
    cmbIndwks->setSource(QStringLiteral("SELECT indwks, indwks || ' - ' || ifnull(nazwa, '') FROM swwks "
                                        "WHERE Indprg = %1 ORDER BY indwks")
                             .arg(platform::db::sqlQuote(m_opis.kodProgramu)));
    cmbIndwks->requery();
}

void sloOperacje::pokazWiersz(const platform::db::RecordSet &rs)
{
    txtIndop->setText(rs.text(m_opis.kolumnaKlucza));
    txtNazwa->setText(rs.text(QStringLiteral("nazwa")));
    cmbRodzaj->setValue(rs.value(QStringLiteral("rodzaj")));
    cmbIndwks->setValue(rs.value(QStringLiteral("Indwks")));
}

core::Record sloOperacje::rekord() const
{
    using core::TextToRst;
    return {{QStringLiteral("nazwa"), TextToRst(txtNazwa->text())},
            {QStringLiteral("rodzaj"), TextToRst(cmbRodzaj->value())},
            {QStringLiteral("Indwks"), TextToRst(cmbIndwks->value())}};
}

} // namespace dictionaries
