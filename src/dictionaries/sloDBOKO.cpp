#include "dictionaries/sloDBOKO.h"

#include "core/errorreport.h"
#include "platform/controls/wolnumber.h"
#include "platform/db/database.h"

#include <QEvent>
#include <QIntValidator>
#include <QLineEdit>

using platform::controls::WolNumber;

namespace dictionaries {

namespace {

constexpr int kRokOd = 1900;
constexpr int kRokDo = 9999;

} // namespace

sloDBOKO::sloDBOKO(QWidget *parent)
    : SlownikOkno(QStringLiteral("sloDBOKO"), QStringLiteral("DBOKO"), QStringLiteral("Okresy obliczeniowe"),
                  {QStringLiteral("dboko"), {QStringLiteral("miesiac"), QStringLiteral("rok")}, false}, parent)
{
    etykieta(QStringLiteral("labMiesiac"), QStringLiteral("Miesiąc"), 180, 225, 900);
    txtMiesiac = new WolNumber(obszar());
    txtMiesiac->setObjectName(QStringLiteral("txtMiesiac"));
    txtMiesiac->setDecimals(0);
    txtMiesiac->setRange(1, 12);
    txtMiesiac->setMaxLength(2);
    txtMiesiac->setGeometry(Tw(180), Tw(480), Tw(765), Tw(315));
    etykieta(QStringLiteral("labRok"), QStringLiteral("Rok"), 1110, 225, 900);
    txtRok = new QLineEdit(obszar());
    txtRok->setObjectName(QStringLiteral("txtRok"));
    txtRok->setGeometry(Tw(1110), Tw(480), Tw(855), Tw(315));
    txtRok->setMaxLength(4);
    txtRok->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtRok->setValidator(new QIntValidator(0, 9999, txtRok));
    dodajPoleKlucza(txtMiesiac);
    dodajPoleKlucza(txtRok);
    txtNazwa = poleTekstowe(QStringLiteral("txtNazwa"), QStringLiteral("Nazwa okresu (miesiąca)"), 180, 1110,
                            3255, 20);
    dodajPole(txtNazwa);
    // Leaving the month box names an unnamed period after its month.
    txtMiesiac->installEventFilter(this);
    zaladuj();
}

QString sloDBOKO::zrodloListy() const
{
    return QStringLiteral("SELECT miesiac || '.' || rok, miesiac || '.' || rok || char(9) || ifnull(nazwa, '') "
                          "FROM dboko ORDER BY rok DESC, miesiac DESC");
}

void sloDBOKO::pokazWiersz(const platform::db::RecordSet &rs)
{
    txtMiesiac->setValue(rs.value(QStringLiteral("miesiac")));
    txtRok->setText(rs.text(QStringLiteral("rok")));
    txtNazwa->setText(rs.text(QStringLiteral("nazwa")));
}

forms_common::Record sloDBOKO::rekord() const
{
    return {{QStringLiteral("nazwa"), forms_common::TextToRst(txtNazwa->text())}};
}

QVariantList sloDBOKO::kluczZListy(const QVariant &kluczListy) const
{
    quint8 miesiac = 0;
    qint16 rok = 0;
    forms_common::OkresSplit(kluczListy, miesiac, rok);
    if (miesiac == 0 && rok == 0)
        return {};
    return {int(miesiac), int(rok)};
}

QVariant sloDBOKO::kluczListyDla(const QVariantList &klucz) const
{
    return QStringLiteral("%1.%2").arg(klucz.value(0).toInt()).arg(klucz.value(1).toInt());
}

QVariantList sloDBOKO::kluczNowegoWpisu() const
{
    const QVariant r = rok();
    if (r.isNull() && !txtRok->text().trimmed().isEmpty())
        throw core::ProgramError(core::blad::NiezgodnoscTypow,
                                 QStringLiteral("Rok okresu musi być liczbą od %1 do %2.").arg(kRokOd).arg(kRokDo));
    return {txtMiesiac->value(), r};
}

QVariant sloDBOKO::rok() const
{
    bool ok = false;
    const int r = txtRok->text().trimmed().toInt(&ok);
    if (!ok || r < kRokOd || r > kRokDo)
        return {};
    return r;
}

void sloDBOKO::poNowymWpisie()
{
    try {
        platform::db::Database *db = baza();
        if (!db)
            return;
        if (const std::optional<Okres> okres = OkresNastepny(*db)) {
            txtMiesiac->setValue(okres->miesiac);
            txtNazwa->setText(MiesiacNazwa(okres->miesiac));
            txtRok->setText(QString::number(okres->rok));
        }
    } catch (...) {
        // No proposal: the fields stay empty.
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
    if (watched == txtMiesiac && event->type() == QEvent::FocusOut && txtNazwa->text().isEmpty()
        && !txtMiesiac->isNull())
        txtNazwa->setText(MiesiacNazwa(txtMiesiac->value().toInt()));
    return SlownikOkno::eventFilter(watched, event);
}

} // namespace dictionaries
