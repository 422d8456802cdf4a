/*
 * Edits tax offices on two tabs, one with the name and two bank accounts, the other with the
 * address. The table m_kolumny pairs each editable box with its column, and registration, display
 * and record building all walk through it. The office number stands outside the table because it
 * is shown but not written by rekord. The constructor must therefore create the boxes first, fill
 * the table next and load last.
 */
#include "dictionaries/sloSWUSK.h"

#include "platform/db/database.h"

#include <QLineEdit>
#include <QTabWidget>

namespace dictionaries {

sloSWUSK::sloSWUSK(QWidget *parent)
    : SlownikOkno(QStringLiteral("sloSWUSK"), QStringLiteral("SWUSK"), QStringLiteral("Urzędy skarbowe"),
                  {QStringLiteral("swusk"), {QStringLiteral("Indusk")}, true}, parent, false)
{
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setGeometry(Tw(3360), Tw(240), Tw(3825), Tw(2985));
    // The pages start without a parent; addTab hands them to the tab widget, which then owns them.
    auto *ogolne = new QWidget;
    auto *adres = new QWidget;
    SSTab1->addTab(ogolne, QStringLiteral("&Ogólne"));
    SSTab1->addTab(adres, QStringLiteral("A&dres"));

    // "&Ogólne": number, name and the two accounts, each in three parts.
    txtIndusk = poleTekstowe(QStringLiteral("txtIndusk"), QStringLiteral("L.p. urzędu"), 120, 330, 1065, 0, ogolne);
    // Read-only because the number is assigned automatically, as the label beside it says.
    txtIndusk->setReadOnly(true);
    etykieta(QStringLiteral("Label1"), QStringLiteral("(Nadawany automatycznie)"), 1305, 375, 2300, ogolne);
    dodajPoleKlucza(txtIndusk);
    txtNazwa = poleTekstowe(QStringLiteral("txtNazwa"), QStringLiteral("Nazwa urzędu skarbowego"), 120, 930, 3510,
                            50, ogolne);
    // Builds one account as three boxes in a row, with the caption given to the first and an empty
    // one to the others. The pointers are taken by reference so that the class's members
    // themselves are set. The prefix forms the object names: "D" gives txtDRachLk, txtDRachBank
    // and txtDRachunek.
    const auto rachunek = [&](const QString &przedrostek, const QString &opis, int top, QLineEdit *&lk,
                              QLineEdit *&bank, QLineEdit *&reszta) {
        lk = poleTekstowe(QStringLiteral("txt%1RachLk").arg(przedrostek), opis, 120, top, 390, 2, ogolne);
        bank = poleTekstowe(QStringLiteral("txt%1RachBank").arg(przedrostek), {}, 570, top, 1110, 8, ogolne);
        reszta = poleTekstowe(QStringLiteral("txt%1Rachunek").arg(przedrostek), {}, 1740, top, 1890, 50, ogolne);
    };
    rachunek(QStringLiteral("D"), QStringLiteral("Nr rachunku - podatek dochodowy os. fizycz."), 1530, txtDRachLk,
             txtDRachBank, txtDRachunek);
    rachunek(QStringLiteral("V"), QStringLiteral("Nr rachunku - podatek VAT"), 2130, txtVRachLk, txtVRachBank,
             txtVRachunek);

    // "A&dres".
    txtKod = poleTekstowe(QStringLiteral("txtKod"), QStringLiteral("Kod pocztowy"), 120, 330, 1200, 10, adres);
    txtMiejscowosc = poleTekstowe(QStringLiteral("txtMiejscowosc"), QStringLiteral("Miejscowość"), 120, 930, 3510,
                                  40, adres);
    txtUlica = poleTekstowe(QStringLiteral("txtUlica"), QStringLiteral("Ulica"), 120, 1530, 3510, 40, adres);
    txtNrdomu = poleTekstowe(QStringLiteral("txtNrdomu"), QStringLiteral("Nr domu"), 120, 2130, 1200, 10, adres);
    txtNrLokalu = poleTekstowe(QStringLiteral("txtNrLokalu"), QStringLiteral("Nr lokalu"), 1500, 2130, 1200, 10,
                               adres);

    // The table copies the pointers, so each box must exist by now. A new column needs its box and
    // one entry here; a box without an entry would be neither shown from the row nor saved.
    m_kolumny = {{txtNazwa, QStringLiteral("nazwa")},
                 {txtDRachLk, QStringLiteral("DRachLk")},
                 {txtDRachBank, QStringLiteral("DRachBank")},
                 {txtDRachunek, QStringLiteral("DRachunek")},
                 {txtVRachLk, QStringLiteral("VRachLk")},
                 {txtVRachBank, QStringLiteral("VRachBank")},
                 {txtVRachunek, QStringLiteral("VRachunek")},
                 {txtKod, QStringLiteral("Kod")},
                 {txtMiejscowosc, QStringLiteral("Miejscowosc")},
                 {txtUlica, QStringLiteral("Ulica")},
                 {txtNrdomu, QStringLiteral("Nrdomu")},
                 {txtNrLokalu, QStringLiteral("Nrlokalu")}};
    // Registration follows the order of the table, from the name through the accounts to the
    // address.
    for (const auto &[pole, kolumna] : std::as_const(m_kolumny))
        dodajPole(pole);
    // Has to follow the filling of m_kolumny: with an empty table pokazWiersz would set the number
    // and leave the other boxes untouched.
    zaladuj();
}

QString sloSWUSK::zrodloListy() const
{
    return QStringLiteral("SELECT indusk, nazwa FROM swusk ORDER BY nazwa");
}

void sloSWUSK::pokazWiersz(const platform::db::RecordSet &rs)
{
    // Set by hand, as the key has no entry in m_kolumny.
    txtIndusk->setText(rs.text(QStringLiteral("Indusk")));
    for (const auto &[pole, kolumna] : std::as_const(m_kolumny))
        pole->setText(rs.text(kolumna));
}

core::Record sloSWUSK::rekord() const
{
    core::Record r;
    // Each box gives one column in table order, its text passed through TextToRst. The key is
    // absent because the table does not hold it.
    for (const auto &[pole, kolumna] : m_kolumny)
        r.emplace_back(kolumna, core::TextToRst(pole->text()));
    return r;
}

} // namespace dictionaries
