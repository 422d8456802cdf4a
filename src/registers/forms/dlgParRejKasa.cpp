/*
 * Fills the frame's tabs with the controls of a cash register and carries their values to and from
 * a RejestrDraft. Two things go beyond a plain copy. The list of start operations depends on the
 * chosen start document and is refilled whenever that choice changes, which fixes the order in
 * which Pokaz sets the two combos. The opening balance is not part of the draft shown by Pokaz:
 * KoncoweOdczytaj reads it from the register's first document, and Szkic returns the edited amount
 * together with the amount last read.
 */
#include "registers/forms/dlgParRejKasa.h"

#include "core/errorreport.h"
#include "forms_common/formservices.h"
#include "forms_common/polaformularza.h"
#include "platform/controls/wolcombo.h"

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

using forms_common::poleWyboru;

using platform::Money;

// Each entry is value;caption, so choosing "CHF - Frank szwajcarski" puts CHF into the draft.
const QString dlgParRejKasa::kWalutyKasa = QStringLiteral(
    "LIST PLN;PLN - Złoty polski|EUR;EUR - Euro|USD;USD - Dolar USA|BGN;BGN - Lew bułgarski|CHF;CHF - Frank "
    "szwajcarski|DKK;DKK - Korona duńska|GBP;GBP - Funt szterling|CZK;CZK - Korona czeska|DDK;DDK - Korona "
    "duńska|EEK;EEK - Korona estońska|HRK;HRK - Kuna chorwacka|HUF; HUF - Forint węgierski|LTL;LTL - Lit "
    "litewski|LVL;LVL - Lat łotewski|NOK;NOK - Korona norweska|RSD;RSD - Dinar serbski|RUB;RUB - Rubel "
    "rosyjski|SEK;SEK - Korona szwedzka|SIT; SIT - Tolar słoweński|SKK;SKK - Korona słowacka|UAH;UAH - "
    "Hrywna ukraińska");

dlgParRejKasa::dlgParRejKasa(QWidget *parent)
    : dlgParRej(RodzajRejestru::Kasa, parent)
{
    auto *og = tabLayout(tabOgolne);
    auto *form = new QFormLayout;
    cmbRodzaj = poleWyboru(tabOgolne, QStringLiteral("cmbRodzaj"),
                           QStringLiteral("LIST S;Standardowy|R;Rozliczeniowy"));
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
    // A second form, so that the two explanations of the register kinds stand between the kind and
    // the currency.
    auto *form2 = new QFormLayout;
    cmbWaluta = poleWyboru(tabOgolne, QStringLiteral("cmbWaluta"), kWalutyKasa);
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
    // numLayout belongs to the frame, so the note lands below whatever the frame has already put
    // on the numbering tab.
    numLayout->addWidget(note);
    numLayout->addStretch(1);

    auto *st = tabLayout(tabStart);
    auto *sf = new QFormLayout;
    const QString brak = QStringLiteral("(brak)");
    cmbStartDok = poleWyboru(tabStart, QStringLiteral("cmbStartDok"),
                             QStringLiteral("LIST KP;Kasa przyjmie|KW;Kasa wyda"), QString(), brak);
    // Created without a source, since its query needs a document kind; OperacjeWypelnij supplies
    // it.
    cmbStartOper = poleWyboru(tabStart, QStringLiteral("cmbStartOper"), QString(), QString(), brak);
    cmbStartKontrah = poleWyboru(tabStart, QStringLiteral("cmbStartKontrah"),
                                 QStringLiteral("SELECT indgko, nazwa FROM swgko ORDER BY nazwa"), QString(), brak);
    txtStartDotLinie = new QSpinBox(tabStart);
    txtSaldoPocz = new QLineEdit(tabStart);
    txtStartDotLinie->setObjectName(QStringLiteral("txtStartDotLinie"));
    txtSaldoPocz->setObjectName(QStringLiteral("txtSaldoPocz"));
    txtStartDotLinie->setRange(0, 999);
    txtSaldoPocz->setAlignment(Qt::AlignRight);
    // Allows a minus, up to 17 digits or spaces (plain or non-breaking) and up to two decimals
    // after a dot or comma: "-1 234,50" passes, "12,345" does not. Spaces count towards the 17. An
    // empty text and a lone "-" pass too, so the validator does not guarantee a number.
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

    // The signal also fires when Pokaz changes the document from code, and the refill is finished
    // before ComboUstaw returns.
    connect(cmbStartDok, &QComboBox::currentIndexChanged, this, [this] { OperacjeWypelnij(); });
    for (QWidget *w : QList<QWidget *>{cmbRodzaj, cmbWaluta, cbAutoRaport, cbBlokPopraw, cmbStartDok, cmbStartOper,
                                       txtSaldoPocz})
        sledz(w, true);
    // These two mark the dialog changed without enabling "&Zastosuj", unlike the controls in the
    // loop above.
    sledz(cmbStartKontrah, false);
    sledz(txtStartDotLinie, false);

    // Last of the loading steps, because it needs the finished controls and the connections above,
    // and the hooks of this class can only be reached from its own constructor on.
    dlgParRej::BaseChange();
    tabRej->setCurrentIndex(0);
}

// Empties the operations instead of filling them, so that no entries of an earlier load remain
// until a document is chosen.
void dlgParRejKasa::ListyWypelnij()
{
    // The operations follow the start document.
    cmbStartOper->setSource(QString());
    cmbStartOper->clear();
}

// Rebuilds the operations for the chosen document: KW lists the rows of swopk whose rodzaj is KW.
// With no document chosen the kind is an empty string and the source is emptied as well. The
// earlier operation is not kept; the first entry is selected instead.
void dlgParRejKasa::OperacjeWypelnij()
{
    const QString kind = ComboWartosc(cmbStartDok).toString();
    try {
        // The kind is a value of the fixed document list.
        cmbStartOper->setSource(kind.isEmpty() ? QString()
                                               : QStringLiteral("SELECT indopk, nazwa FROM swopk WHERE rodzaj = %1 "
                                                                "ORDER BY nazwa")
                                                     .arg(platform::db::sqlQuote(kind)));
        cmbStartOper->clear();
        cmbStartOper->requery();
        // Pokaz relies on being able to replace this default with the stored operation afterwards.
        cmbStartOper->setCurrentIndex(0);
    } catch (...) {
        // Errors are logged and stop here, because this runs as a slot and Qt does not support
        // exceptions leaving one.
        core::ErrorLog(QStringLiteral("dlgParRejKasa::OperacjeWypelnij"));
    }
    // Reached after a logged error too. During a load zmiana ignores the call, so showing a
    // register does not count as an edit.
    zmiana(true);
}

void dlgParRejKasa::Pokaz(const RejestrDraft &d)
{
    ComboUstaw(cmbRodzaj, d.rodzaj);
    ComboUstaw(cmbWaluta, d.waluta);
    cbAutoRaport->setChecked(d.autoRaport);
    cbBlokPopraw->setChecked(d.blokPopraw);
    // The document must be set before the operation: a change of document refills the operations
    // and selects the first one, which would overwrite an operation set earlier.
    ComboUstaw(cmbStartDok, d.startDok);
    ComboUstaw(cmbStartOper, d.startOper);
    txtStartDotLinie->setValue(d.startDotLinie);
    // 0 stands for no group and becomes an invalid value, which selects the no-value entry; Szkic
    // turns it back into 0.
    ComboUstaw(cmbStartKontrah, d.startKon == 0 ? QVariant() : QVariant(qint64(d.startKon)));
}

// Clears the field and both members first, so that the balance of the register shown before cannot
// survive when there is no database or no first document with a balance.
void dlgParRejKasa::KoncoweOdczytaj()
{
    txtSaldoPocz->clear();
    SaldoPoczatkowe = Money();
    PierwszyNumer.clear();
    if (!db())
        return;
    const std::optional<PierwszyDokument> first = PierwszyDokumentKasy(*db(), NumRejestr);
    // Both levels are optional: the register may have no first document, or one without a balance.
    // The number is kept only along with a balance.
    if (first && first->saldo) {
        txtSaldoPocz->setText(first->saldo->format());
        SaldoPoczatkowe = *first->saldo;
        PierwszyNumer = first->numer;
    }
}

void dlgParRejKasa::Szkic(ZapisRejestru &z) const
{
    z.szkic.rodzaj = ComboWartosc(cmbRodzaj);
    z.szkic.waluta = ComboWartosc(cmbWaluta);
    z.szkic.autoRaport = cbAutoRaport->isChecked();
    z.szkic.blokPopraw = cbBlokPopraw->isChecked();
    z.szkic.startDok = ComboWartosc(cmbStartDok);
    z.szkic.startOper = ComboWartosc(cmbStartOper);
    z.szkic.startDotLinie = txtStartDotLinie->value();
    const QVariant group = ComboWartosc(cmbStartKontrah);
    // The value is tested before the conversion, so that an absent group is written as 0 on
    // purpose and not as the result of a failed conversion.
    z.szkic.startKon = group.isValid() && !group.isNull() ? qint32(group.toLongLong()) : 0;
    const QString text = txtSaldoPocz->text().trimmed();
    // An emptied field gives no balance at all, which is different from an entered 0.
    z.saldo = text.isEmpty() ? std::nullopt : Money::parse(text);
    // The amount from the last reading goes along, so the save receives both the old and the new
    // balance.
    z.saldoOdczytane = SaldoPoczatkowe;
}

// The unlock frees this field as well, since odblokowaniePowiazane keeps the frame's default of
// true.
QWidget *dlgParRejKasa::polePowiazane() const
{
    return cmbRodzaj;
}

// A new control must be added here too, or it stays editable for users who may only view the
// register.
QList<QWidget *> dlgParRejKasa::kontrolkiWlasne() const
{
    return {cmbWaluta, cbAutoRaport, cbBlokPopraw, cmbStartDok, cmbStartOper, cmbStartKontrah, txtStartDotLinie,
            txtSaldoPocz};
}

} // namespace registers
