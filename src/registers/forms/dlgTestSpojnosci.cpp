/*
 * Tests the current cash register for consistency and offers to repair the findings.
 * cmdSprawdz_Click notes the database path in m_baza, runs TestWykonaj with a progress callback
 * and keeps the result in m_test; TestPokaz then turns it into text and decides whether the repair
 * button is available. cmdNapraw_Click asks testAktualny whether that result still fits the
 * current register and database, calls Napraw and runs the test again.
 */
#include "registers/forms/dlgTestSpojnosci.h"

#include "core/kontekst.h"
#include "core/rozmowa.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/windows/dlugapraca.h"
#include "forms_common/windows/windowregistry.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace registers {

dlgTestSpojnosci::dlgTestSpojnosci(platform::db::Database &db, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_db(db)
{
    setObjectName(QStringLiteral("dlgTestSpojnosci"));
    setWindowTitle(QStringLiteral("Test spójności rejestru kasowego"));
    auto *main = new QVBoxLayout(this);
    cbsaldakasy = new QCheckBox(QStringLiteral("Sprawdź zgodność sald dokumentów kasowych"), this);
    cbsaldaraportow = new QCheckBox(QStringLiteral("Sprawdź zgodność sald raportów kasowych"), this);
    cbraporty = new QCheckBox(QStringLiteral("Sprawdź przynależność dokumentów do raportów kasowych"), this);
    cbsaldakasy->setObjectName(QStringLiteral("cbsaldakasy"));
    cbsaldaraportow->setObjectName(QStringLiteral("cbsaldaraportow"));
    cbraporty->setObjectName(QStringLiteral("cbraporty"));
    for (QCheckBox *c : {cbsaldakasy, cbsaldaraportow, cbraporty}) {
        c->setChecked(true);
        main->addWidget(c);
    }
    txtOpis = new QPlainTextEdit(this);
    txtOpis->setObjectName(QStringLiteral("txtOpis"));
    txtOpis->setReadOnly(true);
    txtOpis->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtOpis->setMinimumSize(440, 200);
    main->addWidget(txtOpis, 1);
    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setTextVisible(false);
    // A range of 0 to 1 at value 0 draws an empty bar; 0 to 0 would show Qt's moving busy bar
    // instead.
    pBar->setRange(0, 1);
    pBar->setValue(0);
    pBar->setFixedHeight(14);
    main->addWidget(pBar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdSprawdz = new QPushButton(QStringLiteral("Sprawdź"), this);
    cmdNapraw = new QPushButton(QStringLiteral("&Napraw"), this);
    cmdZamknij = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdSprawdz->setObjectName(QStringLiteral("cmdSprawdz"));
    cmdNapraw->setObjectName(QStringLiteral("cmdNapraw"));
    cmdZamknij->setObjectName(QStringLiteral("cmdZamknij"));
    cmdSprawdz->setDefault(true);
    // With autoDefault off, these two buttons do not become the default when they get the focus,
    // so Enter in the dialog does not start a repair by accident.
    cmdNapraw->setAutoDefault(false);
    cmdZamknij->setAutoDefault(false);
    cmdNapraw->setEnabled(false);
    for (QPushButton *b : {cmdSprawdz, cmdNapraw, cmdZamknij}) {
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    connect(cmdSprawdz, &QPushButton::clicked, this, [this] { cmdSprawdz_Click(); });
    connect(cmdNapraw, &QPushButton::clicked, this, [this] { cmdNapraw_Click(); });
    connect(cmdZamknij, &QPushButton::clicked, this, &QDialog::close);
}

core::Rozmowa &dlgTestSpojnosci::ask()
{
    return core::KontekstOkien().rozmowa();
}

SpojnoscOpcje dlgTestSpojnosci::opcje() const
{
    return {cbsaldakasy->isChecked(), cbsaldaraportow->isChecked(), cbraporty->isChecked()};
}

// Tells whether m_test still describes what is current. The path is compared as well as the id
// because ids can repeat between databases: after a test of register 3, opening another file whose
// current register is also 3 passes the id check but fails the path check.
bool dlgTestSpojnosci::testAktualny() const
{
    return m_test.wykonany && m_test.rejestr == core::RejestrKasaId && m_test.rejestr > 0
        && m_db.isOpen() && m_db.path() == m_baza;
}

void dlgTestSpojnosci::cmdSprawdz_Click()
{
    core::Klepsydra busy;
    // Off for the whole run, so the previous findings cannot be repaired while new ones are being
    // gathered; TestPokaz may turn it on again.
    cmdNapraw->setEnabled(false);
    m_baza = m_db.path();
    // Long work: input given meanwhile is dropped, not run afterwards.
    // The test only reads, so it may stop: "Przerwij" and Esc stop it, and
    // so do "Anuluj" and the close box, which close the window then.
    bool wyjscie = false;
    {
        forms_common::DlugaPraca praca(windowTitle(), true);
        praca.oknoPracy(this, {cmdZamknij});
        // The bar and the status follow the test; the screen catches up at
        // each check and now and then within it.
        QString sprawdzanie;
        QElapsedTimer zegar;
        zegar.start();
        // A negative wartosc opens a new check: maks becomes the bar's range and status the shown
        // text. Other calls move the bar, and reach praca.krok at most about every 100 ms: a step
        // 40 ms after the last one returns true (go on) at once, a step after 120 ms restarts the
        // clock and returns krok's answer.
        const auto postep = [&](const QString &status, qint64 wartosc, qint64 maks) {
            if (wartosc < 0) {
                // QProgressBar works in int, so a count of 3000000000 is held at INT_MAX instead
                // of wrapping to a negative number.
                pBar->setRange(0, int(qMin<qint64>(maks, INT_MAX)));
                txtOpis->setPlainText(status);
                sprawdzanie = status;
            } else {
                pBar->setValue(int(qMin<qint64>(wartosc, INT_MAX)));
                if (zegar.elapsed() < 100)
                    return true;
            }
            zegar.restart();
            return praca.krok(qMax<qint64>(wartosc, 0), maks, sprawdzanie);
        };
        m_test = TestWykonaj(m_db, core::RejestrKasaId, opcje(), postep);
        // Read while praca still exists; the window itself closes only after the block has ended
        // and the result is shown.
        wyjscie = praca.wyjscie();
        praca.koniec(m_test.przerwany ? QStringLiteral("Przerwano test spójności rejestru kasowego.") : QString());
    }
    TestPokaz();
    if (wyjscie)
        close();
}

// Puts the findings first and the state of the test after them, so an interrupted or failed test
// still shows what it had found.
void dlgTestSpojnosci::TestPokaz()
{
    pBar->setValue(0);
    QString tekst;
    for (const QString &u : std::as_const(m_test.uwagi))
        tekst += u + QLatin1Char('\n');
    if (m_test.przerwany) {
        tekst += QStringLiteral("Test został przerwany. Sprawdź rejestr ponownie.");
    } else if (!m_test.wykonany) {
        // Never "no irregularities" for a test that did not run to its end.
        tekst += QStringLiteral("Test nie został wykonany w całości")
            + (m_test.blad.isEmpty() ? QString() : QStringLiteral(": ") + m_test.blad)
            + QStringLiteral("\nPopraw przyczynę błędu i sprawdź rejestr ponownie.");
    } else if (m_test.uwagi.isEmpty()) {
        tekst = QStringLiteral("Nie znaleziono nieprawidłowości.");
    }
    txtOpis->setPlainText(tekst);
    // Findings alone are not enough: a test without wykonany fails testAktualny, so partial
    // findings cannot be repaired.
    cmdNapraw->setEnabled(!m_test.uwagi.isEmpty() && testAktualny());
}

void dlgTestSpojnosci::cmdNapraw_Click()
{
    // Checked again at the click, because the register can change while this window stays active
    // and no event has turned the button off yet.
    if (!testAktualny()) {
        cmdNapraw->setEnabled(false);
        ask().komunikat(core::MessageBox::Information, QStringLiteral("Naprawa rejestru"),
                        QStringLiteral("Bieżący rejestr kasowy zmienił się od ostatniego testu. Sprawdź rejestr "
                                       "ponownie i spróbuj ponownie."));
        return;
    }
    // The repair is long work that cannot stop halfway: from its first step
    // (its questions answered) input given meanwhile is dropped, and the
    // screen catches up at each of its steps.
    WynikNaprawy wynik = WynikNaprawy::Odmowa;
    {
        // The block ends this work before cmdSprawdz_Click below starts a DlugaPraca of its own.
        forms_common::PracaKrokami praca(QStringLiteral("Naprawa rejestru"));
        wynik = Napraw(m_db, m_test, opcje(), ask(), praca.krok());
    }
    // After Odmowa the findings and the button stay as they were, so the user can try again.
    if (wynik == WynikNaprawy::Odmowa)
        return;
    // From here the old findings are spent; the new test at the end decides about the button. The
    // open lists are refreshed only after Naprawiono, and a window that is not found is skipped.
    cmdNapraw->setEnabled(false);
    if (wynik == WynikNaprawy::Naprawiono)
        for (const char *name : {"karKADOK", "karKARAP"})
            if (auto *m = forms_common::FormMember<forms_common::WndKarRefresh>(
                    forms_common::FormFind(QString::fromLatin1(name))))
                m->KarRefresh(false);
    cmdSprawdz_Click();
}

void dlgTestSpojnosci::RejestrChange()
{
    if (!testAktualny())
        cmdNapraw->setEnabled(false);
}

// Turns the repair off without asking testAktualny; another test is needed to turn it on.
void dlgTestSpojnosci::BaseChange()
{
    cmdNapraw->setEnabled(false);
}

void dlgTestSpojnosci::changeEvent(QEvent *event)
{
    // The register may have been switched while another window was active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RejestrChange();
    // ActivationChange comes both on gaining and on losing activation; the isActiveWindow test
    // above lets only the gain through. The base class still gets each event.
    QDialog::changeEvent(event);
}

} // namespace registers
