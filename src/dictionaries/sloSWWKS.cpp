/*
 * Ties the two-part key of swwks to the shared dictionary window: the program code stays in
 * m_program, while the list and the key box carry only Indwks. The key overrides add the code on
 * the way from list to row and drop it on the way back. The list's SQL holds the code as text, so
 * a new code takes effect only on a reload.
 */
#include "dictionaries/sloSWWKS.h"

#include "platform/db/database.h"

#include <QLineEdit>

namespace dictionaries {

sloSWWKS::sloSWWKS(QWidget *parent)
    : SlownikOkno(QStringLiteral("sloSWWKS"), QStringLiteral("SWWKS"), QStringLiteral("Wyrózniki księgowe"),
                  {QStringLiteral("swwks"), {QStringLiteral("Indprg"), QStringLiteral("Indwks")}, false}, parent)
{
    txtIndwks = poleTekstowe(QStringLiteral("txtIndwks"), QStringLiteral("Symbol"), 180, 480, 1065, 3);
    dodajPoleKlucza(txtIndwks);
    txtNazwa = poleTekstowe(QStringLiteral("txtNazwa"), QStringLiteral("Nazwa"), 180, 1140, 3420, 30);
    dodajPole(txtNazwa);
    // The virtual calls inside reach this class's overrides only from its own constructor, and the
    // fields must already exist.
    zaladuj();
}

void sloSWWKS::UstawProgram(const QString &pIndprg, const QString &wTitle)
{
    m_program = pIndprg;
    if (!wTitle.isEmpty())
        setWindowTitle(wTitle);
    // Loading again clears the fields and drops pending changes; the
    // window then shows the list's row of the new code.
    BaseChange();
}

QString sloSWWKS::zrodloListy() const
{
    // Joining with NULL yields NULL in SQL, so ifnull keeps the symbol visible for a marker
    // without a name.
    return QStringLiteral("SELECT indwks, indwks || char(9) || ifnull(nazwa, '') FROM swwks WHERE Indprg = %1 "
                          "ORDER BY indwks")
        .arg(platform::db::sqlQuote(m_program));
}

void sloSWWKS::pokazWiersz(const platform::db::RecordSet &rs)
{
    txtIndwks->setText(rs.text(QStringLiteral("Indwks")));
    txtNazwa->setText(rs.text(QStringLiteral("nazwa")));
}

core::Record sloSWWKS::rekord() const
{
    return {{QStringLiteral("nazwa"), core::TextToRst(txtNazwa->text())}};
}

QVariantList sloSWWKS::kluczZListy(const QVariant &kluczListy) const
{
    if (kluczListy.isNull())
        return {};
    // In the order of the table's key columns, since the values are bound by position: "01" under
    // "QX" gives {"QX", "01"}.
    return {m_program, kluczListy};
}

QVariant sloSWWKS::kluczListyDla(const QVariantList &klucz) const
{
    return klucz.value(1);
}

QVariantList sloSWWKS::kluczNowegoWpisu() const
{
    return {m_program, core::TextToRst(txtIndwks->text())};
}

QString sloSWWKS::opisWiersza() const
{
    return txtNazwa->text().isEmpty() ? txtIndwks->text() : txtIndwks->text() + QStringLiteral(" - ") + txtNazwa->text();
}

} // namespace dictionaries
