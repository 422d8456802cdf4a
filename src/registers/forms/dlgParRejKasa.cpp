#include "registers/forms/dlgParRejKasa.h"

#include "core/basepar.h"
#include "core/errorreport.h"
#include "forms_common/formservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace registers {

using platform::Money;

const QString dlgParRejKasa::kWalutyKasa = QStringLiteral(
    "LIST PLN;PLN - Złoty polski|EUR;EUR - Euro|USD;USD - Dolar USA|BGN;BGN - Lew bułgarski|CHF;CHF - Frank "
    "szwajcarski|DKK;DKK - Korona duńska|GBP;GBP - Funt szterling|CZK;CZK - Korona czeska|DDK;DDK - Korona "
    "duńska|EEK;EEK - Korona estońska|HRK;HRK - Kuna chorwacka|HUF; HUF - Forint węgierski|LTL;LTL - Lit "
    "litewski|LVL;LVL - Lat łotewski|NOK;NOK - Korona norweska|RSD;RSD - Dinar serbski|RUB;RUB - Rubel "
    "rosyjski|SEK;SEK - Korona szwedzka|SIT; SIT - Tolar słoweński|SKK;SKK - Korona słowacka|UAH;UAH - "
    "Hrywna ukraińska");

dlgParRejKasa::dlgParRejKasa(platform::db::Database &db, QWidget *parent)
    : dlgParRej(db, RodzajRejestru::Kasa, parent)
{
    setObjectName(QStringLiteral("dlgParRejKasa"));

    auto *og = tabLayout(tabOgolne);
    auto *form = new QFormLayout;
    cmbRodzaj = new QComboBox(tabOgolne);
    cmbRodzaj->setObjectName(QStringLiteral("cmbRodzaj"));
    form->addRow(QStringLiteral("Rodzaj rejestru"), cmbRodzaj);
    og->addLayout(form);
    for (const QString &text :
         {QStringLiteral("Standardowy - wspólna numeracja dokumentów KP i KW w ramach rejestru, pamiętany stan kasy "
                         "dla każdego wprowadzonego dokumentu."),
          QStringLiteral("Rozliczeniowy - rejestracja operacji rozliczeniowych wyłącznie dokumentów wprowadzonych w "
                         "innych programach pakietu ZNK.")}) {
        auto *l = new QLabel(text, tabOgolne);
        l->setWordWrap(true);
        og->addWidget(l);
    }
    auto *form2 = new QFormLayout;
    cmbWaluta = new QComboBox(tabOgolne);
    cmbWaluta->setObjectName(QStringLiteral("cmbWaluta"));
    form2->addRow(QStringLiteral("Waluta"), cmbWaluta);
    og->addLayout(form2);
    cbAutoRaport = new QCheckBox(QStringLiteral("Automatycznie twórz dzienny raport kasowy"), tabOgolne);
    cbBlokPopraw = new QCheckBox(
        QStringLiteral("Blokuj możliwość poprawy wprowadzonych dokumentów - oprócz ostatniego"), tabOgolne);
    cbAutoRaport->setObjectName(QStringLiteral("cbAutoRaport"));
    cbBlokPopraw->setObjectName(QStringLiteral("cbBlokPopraw"));
    og->addWidget(cbAutoRaport);
    og->addWidget(cbBlokPopraw);
    og->addStretch(1);

    auto *note = new QLabel(QStringLiteral("- ustawienie niezalecane, stosować w wyjątkowych przypadkach"), tabNumeracja);
    note->setContentsMargins(20, 0, 0, 0);
    numLayout->addWidget(note);
    numLayout->addStretch(1);

    auto *st = tabLayout(tabStart);
    auto *sf = new QFormLayout;
    cmbStartDok = new QComboBox(tabStart);
    cmbStartOper = new QComboBox(tabStart);
    cmbStartKontrah = new QComboBox(tabStart);
    txtStartDotLinie = new QSpinBox(tabStart);
    txtSaldoPocz = new QLineEdit(tabStart);
    cmbStartDok->setObjectName(QStringLiteral("cmbStartDok"));
    cmbStartOper->setObjectName(QStringLiteral("cmbStartOper"));
    cmbStartKontrah->setObjectName(QStringLiteral("cmbStartKontrah"));
    txtStartDotLinie->setObjectName(QStringLiteral("txtStartDotLinie"));
    txtSaldoPocz->setObjectName(QStringLiteral("txtSaldoPocz"));
    txtStartDotLinie->setRange(0, 999);
    txtSaldoPocz->setAlignment(Qt::AlignRight);
    txtSaldoPocz->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9 \\x{00A0}]{0,17}([.,][0-9]{0,2})?")), txtSaldoPocz));
    auto *linie = new QHBoxLayout;
    linie->addWidget(txtStartDotLinie);
    linie->addWidget(new QLabel(QStringLiteral("wierszy"), tabStart));
    linie->addStretch(1);
    sf->addRow(QStringLiteral("Dokument"), cmbStartDok);
    sf->addRow(QStringLiteral("Operacja"), cmbStartOper);
    sf->addRow(QStringLiteral("Grupa kontrahentów"), cmbStartKontrah);
    sf->addRow(QStringLiteral("Liczba podpowiedzi w polu Tytułem"), linie);
    sf->addRow(QStringLiteral("Saldo początkowe kasy"), txtSaldoPocz);
    st->addLayout(sf);
    st->addStretch(1);

    connect(cmbStartDok, &QComboBox::currentIndexChanged, this, [this] { OperacjeWypelnij(); });
    for (QWidget *w : QList<QWidget *>{cmbRodzaj, cmbWaluta, cbAutoRaport, cbBlokPopraw, cmbStartDok, cmbStartOper,
                                       txtSaldoPocz})
        sledz(w, true);
    sledz(cmbStartKontrah, false);
    sledz(txtStartDotLinie, false);

    dlgParRej::BaseChange();
    tabRej->setCurrentIndex(0);
}

void dlgParRejKasa::ListyWypelnij()
{
    ComboWypelnijListe(cmbRodzaj, QStringLiteral("LIST S;Standardowy|R;Rozliczeniowy"));
    ComboWypelnijListe(cmbWaluta, kWalutyKasa);
    ComboWypelnijListe(cmbStartDok, QStringLiteral("LIST KP;Kasa przyjmie|KW;Kasa wyda"), QStringLiteral("(brak)"));
    ComboWypelnij(cmbStartOper, {}, QStringLiteral("(brak)"));
    ComboWypelnijSql(cmbStartKontrah, db(), QStringLiteral("SELECT indgko, nazwa FROM swgko ORDER BY nazwa"),
                     QStringLiteral("(brak)"));
}

void dlgParRejKasa::OperacjeWypelnij()
{
    const QString kind = ComboWartosc(cmbStartDok).toString();
    try {
        if (kind.isEmpty())
            ComboWypelnij(cmbStartOper, {}, QStringLiteral("(brak)"));
        else
            ComboWypelnijSql(cmbStartOper, db(),
                             QStringLiteral("SELECT indopk, nazwa FROM swopk WHERE rodzaj = %1 ORDER BY nazwa")
                                 .arg(platform::db::sqlQuote(kind)),
                             QStringLiteral("(brak)"));
        cmbStartOper->setCurrentIndex(0);
    } catch (...) {
        core::ErrorLog(QStringLiteral("dlgParRejKasa::OperacjeWypelnij"));
    }
    zmiana(true);
}

void dlgParRejKasa::WierszPokaz(const platform::db::RecordSet &rs)
{
    OdczytKrok([&] { txtNazdzial->setText(rs.text(QStringLiteral("nazwa"))); });
    OdczytKrok([&] { ComboUstaw(cmbRodzaj, rs.value(QStringLiteral("rodzaj"))); });
    OdczytKrok([&] { ComboUstaw(cmbWaluta, rs.value(QStringLiteral("waluta"))); });
    OdczytKrok([&] { cbAutoRaport->setChecked(rs.integer(QStringLiteral("AutoRaport")) != 0); });
    OdczytKrok([&] { cbBlokPopraw->setChecked(rs.integer(QStringLiteral("BlokPopraw")) != 0); });
    OdczytKrok([&] { cbNumAuto->setChecked(rs.integer(QStringLiteral("NumAuto")) != 0); });
    OdczytKrok([&] { cbNumEdycja->setChecked(rs.integer(QStringLiteral("NumEdycja")) != 0); });
    OdczytKrok([&] { SzablonPokaz(rs.text(QStringLiteral("NumSzablon"))); });
    OdczytKrok([&] {
        const bool m = rs.integer(QStringLiteral("NumMiesieczna")) != 0;
        obNumMiesieczna->setChecked(m);
        obNumRoczna->setChecked(!m);
    });
    OdczytKrok([&] { ComboUstaw(cmbStartDok, rs.value(QStringLiteral("StartDok"))); });
    OdczytKrok([&] { ComboUstaw(cmbStartOper, rs.value(QStringLiteral("StartOper"))); });
    OdczytKrok([&] { txtStartDotLinie->setValue(int(rs.integer(QStringLiteral("StartDotLinie")))); });
}

void dlgParRejKasa::DalszeOdczytaj()
{
    // Only for a register that exists: reading creates the parameter.
    if (!db().snapshot(QStringLiteral("SELECT 1 FROM swrka WHERE indrka = ?"), {NumRejestr}).isEmpty()) {
        const QString value = core::BaseParRead(db(), QStringLiteral("Rej%1StartKon").arg(NumRejestr),
                                                QStringLiteral("0"));
        const qint64 id = value.toLongLong();
        ComboUstaw(cmbStartKontrah, id == 0 ? QVariant() : QVariant(id));
    }
}

void dlgParRejKasa::KoncoweOdczytaj()
{
    txtSaldoPocz->clear();
    SaldoPoczatkowe = Money();
    PierwszyNumer.clear();
    const std::optional<PierwszyDokument> first = PierwszyDokumentKasy(db(), NumRejestr);
    if (first && first->saldo) {
        txtSaldoPocz->setText(first->saldo->format());
        SaldoPoczatkowe = *first->saldo;
        PierwszyNumer = first->numer;
    }
}

void dlgParRejKasa::ZapisPrzygotuj(ZapisRejestru &z)
{
    using core::TextToRst;
    z.wiersz = {
        {QStringLiteral("nazwa"), TextToRst(txtNazdzial->text())},
        {QStringLiteral("rodzaj"), TextToRst(ComboWartosc(cmbRodzaj))},
        {QStringLiteral("waluta"), TextToRst(ComboWartosc(cmbWaluta))},
        {QStringLiteral("AutoRaport"), cbAutoRaport->isChecked() ? 1 : 0},
        {QStringLiteral("BlokPopraw"), cbBlokPopraw->isChecked() ? 1 : 0},
        {QStringLiteral("NumAuto"), cbNumAuto->isChecked() ? 1 : 0},
        {QStringLiteral("NumEdycja"), cbNumEdycja->isChecked() ? 1 : 0},
        {QStringLiteral("NumSzablon"), NumerSzablonZloz(QStringLiteral("Numer"), z.szablon.second.value_or(QString()),
                                                        z.szablon.third.value_or(QString()), z.szablon.suffix)},
        {QStringLiteral("NumMiesieczna"), obNumMiesieczna->isChecked() ? 1 : 0},
        {QStringLiteral("StartDok"), TextToRst(ComboWartosc(cmbStartDok))},
        {QStringLiteral("StartOper"), ComboWartosc(cmbStartOper)},
        {QStringLiteral("StartDotLinie"), txtStartDotLinie->value()},
    };
    const QVariant group = ComboWartosc(cmbStartKontrah);
    z.startKon = group.isValid() && !group.isNull() ? qint32(group.toLongLong()) : 0;
    const QString text = txtSaldoPocz->text().trimmed();
    z.saldo = text.isEmpty() ? std::nullopt : Money::parse(text);
    z.saldoOdczytane = SaldoPoczatkowe;
}

QWidget *dlgParRejKasa::polePowiazane() const
{
    return cmbRodzaj;
}

QList<QWidget *> dlgParRejKasa::kontrolkiWlasne() const
{
    return {cmbWaluta, cbAutoRaport, cbBlokPopraw, cmbStartDok, cmbStartOper, cmbStartKontrah, txtStartDotLinie,
            txtSaldoPocz};
}

} // namespace registers
