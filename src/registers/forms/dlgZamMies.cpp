/*
 * Closes and reopens accounting months for a chosen group of registers. OkresyOdswiez reads the
 * open and the closed months and makes the first entry of each list the target of its button, so
 * the targets and the lists change together. Zamknij and Otworz both go through zmien, which
 * changes the target month, reloads the lists and then lets RejestryOdswiez announce the change to
 * the rest of the program through ParRejKontekst.
 */
#include "registers/forms/dlgZamMies.h"

#include "core/kontekst.h"
#include "core/errorreport.h"
#include "core/rozmowa.h"
#include "forms_common/windows/dlugapraca.h"
#include "registers/forms/dlgParRej.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace registers {

dlgZamMies::dlgZamMies(platform::db::Database &db, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_db(db)
{
    setObjectName(QStringLiteral("dlgZamMies"));
    setWindowTitle(QStringLiteral("Zamknięcie miesiąca"));
    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    auto *lblGrupa = new QLabel(QStringLiteral("Grupa rejestrów"), this);
    cmbRejestry = new QComboBox(this);
    cmbRejestry->setObjectName(QStringLiteral("cmbRejestry"));
    lblGrupa->setBuddy(cmbRejestry);
    // The group's value travels as item data; grupa() and RejestryOdswiez read that, never the
    // visible text.
    for (const GrupaRejestrow &g : grupyRejestrow())
        cmbRejestry->addItem(g.tekst, g.wartosc);
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    grid->addWidget(lblGrupa, 0, 0);
    grid->addWidget(cmbRejestry, 1, 0);
    grid->addWidget(cmdOk, 1, 2, Qt::AlignRight);

    lstOtwMies = new QListWidget(this);
    lstZamMies = new QListWidget(this);
    lstOtwMies->setObjectName(QStringLiteral("lstOtwMies"));
    lstZamMies->setObjectName(QStringLiteral("lstZamMies"));
    for (QListWidget *l : {lstOtwMies, lstZamMies}) {
        l->setMinimumSize(210, 180);
        l->setUniformItemSizes(true);
    }
    grid->addWidget(new QLabel(QStringLiteral("Otwarte okresy obliczeniowe"), this), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Zamknięte okresy obliczeniowe"), this), 2, 2);
    grid->addWidget(lstOtwMies, 3, 0);
    grid->addWidget(lstZamMies, 3, 2);

    auto *middle = new QVBoxLayout;
    cmdZamknij = new QPushButton(QStringLiteral("&Zamknij"), this);
    cmdOtworz = new QPushButton(QStringLiteral("&Otwórz"), this);
    cmdZamknij->setObjectName(QStringLiteral("cmdZamknij"));
    cmdOtworz->setObjectName(QStringLiteral("cmdOtworz"));
    cmdZamknij->setMinimumWidth(150);
    cmdOtworz->setMinimumWidth(150);
    auto *note = new QLabel(QStringLiteral("W nawiasach [...] wyświetlana jest liczba dokumentów. Okresy nie "
                                           "zawierające dokumentów nie są wyświetlane."),
                            this);
    note->setWordWrap(true);
    note->setMaximumWidth(160);
    middle->addWidget(cmdZamknij);
    middle->addWidget(cmdOtworz);
    middle->addWidget(note);
    middle->addStretch(1);
    grid->addLayout(middle, 3, 1);

    auto *bottom = new QLabel(QStringLiteral("Zamknięcie okresu obliczeniowego zabezpiecza dokumenty przed "
                                             "przypadkową modyfikacją. Okresy muszą być zamykane i otwierane "
                                             "chronologicznie."),
                              this);
    bottom->setWordWrap(true);
    grid->addWidget(bottom, 4, 0, 1, 3);

    // QComboBox::activated comes only from the user's choice, not from setCurrentIndex, so the
    // constructor loads the first group itself at its end.
    connect(cmbRejestry, &QComboBox::activated, this, [this] { OkresyOdswiez(); });
    connect(cmdZamknij, &QPushButton::clicked, this, [this] { Zamknij(); });
    connect(cmdOtworz, &QPushButton::clicked, this, [this] { Otworz(); });
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);

    cmbRejestry->setCurrentIndex(0);
    {
        core::Klepsydra busy;
        OkresyOdswiez();
    }
}

// Finds the group by the combo's data; the result may be null, and both callers test for it.
const GrupaRejestrow *dlgZamMies::grupa() const
{
    return grupaRejestrow(cmbRejestry->currentData().toString());
}

void dlgZamMies::OkresyOdswiez()
{
    lstOtwMies->clear();
    lstZamMies->clear();
    // Targets are cleared and buttons turned off before anything can fail, so leaving early,
    // without a group or on an error in the queries, leaves no button aimed at a month of the
    // previous group.
    zamknijMiesiac = zamknijRok = otworzMiesiac = otworzRok = 0;
    cmdZamknij->setText(QStringLiteral("&Zamknij"));
    cmdOtworz->setText(QStringLiteral("&Otwórz"));
    cmdZamknij->setEnabled(false);
    cmdOtworz->setEnabled(false);
    const GrupaRejestrow *g = grupa();
    if (!g)
        return;
    try {
        // Both queries run before either list is filled; if the second throws, both lists stay
        // empty rather than showing one half.
        const QList<OkresZamkniecia> open = ZamMiesOkresy(m_db, *g, false);
        const QList<OkresZamkniecia> closed = ZamMiesOkresy(m_db, *g, true);
        for (const OkresZamkniecia &o : open)
            lstOtwMies->addItem(o.tekst);
        for (const OkresZamkniecia &o : closed)
            lstZamMies->addItem(o.tekst);
        if (!open.isEmpty()) {
            // Only the first entry can be closed, which keeps the closing chronological. This
            // relies on ZamMiesOkresy giving open months earliest first and closed ones latest
            // first: with March and April open and January and February closed, the targets are
            // month 3 and month 2.
            zamknijMiesiac = open.first().miesiac;
            zamknijRok = open.first().rok;
            cmdZamknij->setText(QStringLiteral("&Zamknij ") + open.first().klucz + QStringLiteral(" ->"));
            cmdZamknij->setEnabled(true);
        }
        if (!closed.isEmpty()) {
            otworzMiesiac = closed.first().miesiac;
            otworzRok = closed.first().rok;
            cmdOtworz->setText(QStringLiteral("<- &Otwórz ") + closed.first().klucz);
            cmdOtworz->setEnabled(true);
        }
    } catch (...) {
        // The error is reported here because an exception must not leave a slot and pass through
        // Qt's event loop.
        core::ErrorReport(windowTitle() + QStringLiteral(":OkresyOdswiez"));
    }
}

// Returns true only when the month was changed. A missing group, a target of 0 or a false from
// ZamMiesZmien ends it early, with the lists and the rest of the program left as they are.
bool dlgZamMies::zmien(bool zamknij)
{
    const GrupaRejestrow *g = grupa();
    if (!g)
        return false;
    const int m = zamknij ? zamknijMiesiac : otworzMiesiac;
    const int r = zamknij ? zamknijRok : otworzRok;
    // Month 0 or year 0 is the mark OkresyOdswiez leaves for an empty list. The test is needed
    // because Zamknij and Otworz are public and can be called while their button is off.
    if (m == 0 || r == 0)
        return false;
    {
        // Input given while the month's rows are flagged is dropped.
        forms_common::PracaKrokami praca(zamknij ? QStringLiteral("Zamknięcie miesiąca")
                                                 : QStringLiteral("Otwarcie miesiąca"));
        // praca lives to the end of this block, so the work is over before the lists are reloaded.
        if (!ZamMiesZmien(m_db, *g, m, r, zamknij, core::KontekstOkien().rozmowa(), praca.krok()))
            return false;
    }
    {
        core::Klepsydra busy;
        // Moves the targets on by one month; without it a second click would ask for the same
        // month again.
        OkresyOdswiez();
    }
    RejestryOdswiez();
    return true;
}

bool dlgZamMies::Zamknij()
{
    return zmien(true);
}

bool dlgZamMies::Otworz()
{
    return zmien(false);
}

// Translates the group's letter into a register kind. A group with any other value announces
// nothing.
void dlgZamMies::RejestryOdswiez()
{
    const QString g = cmbRejestry->currentData().toString();
    ParRejKontekst &k = ParRejKontekstGet();
    if (g == QLatin1String("K"))
        k.rejestrZmieniony(RodzajRejestru::Kasa);
    else if (g == QLatin1String("B"))
        k.rejestrZmieniony(RodzajRejestru::Bank);
    else if (g == QLatin1String("P"))
        k.rejestrZmieniony(RodzajRejestru::Pbk);
}

} // namespace registers
