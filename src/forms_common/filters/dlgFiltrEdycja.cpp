/*
 * Edits one named filter as an ordered list of conditions and writes it to the settings section of
 * the target window. Odczyt has to run before the dialog is shown, because it fills m_warunki, the
 * columns and the condition list. Selecting a row copies a stored condition into the controls,
 * WarunekZapisz checks the controls and copies them back, and FiltrZapisz stores the whole list
 * under the entered name. The current row of lstWarunek is the index into m_warunki, so the two
 * must change together. m_pokazywanie is set while code fills the list, so that row changes made
 * by the program load nothing.
 */
#include "forms_common/filters/dlgFiltrEdycja.h"

#include "forms_common/filters/filtrcel.h"
#include "core/kontekst.h"
#include "core/rozmowa.h"
#include "core/errorreport.h"
#include "forms_common/formservices.h"
#include "platform/controls/wolcombo.h"
#include "platform/values/dates.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace forms_common {

namespace {

const QString kTytulWarunku = QStringLiteral("Błąd definicji warunku filtra");
const QString kTytulZapisu = QStringLiteral("Błąd Zapisu filtra");

// Compares the text shown in the operator combo, not the operator code, so these strings have to
// stay identical to the descriptions that OperatoryDlaRodzaju supplies.
bool isTodayLabel(const QString &label)
{
    return label == QLatin1String("< dzisiaj") || label == QLatin1String("= dzisiaj")
           || label == QLatin1String("> dzisiaj");
}

// Operators with these labels are complete without a typed value; WartoscEnable blanks and
// disables the text, number and date editors for them.
bool noValueLabel(const QString &label)
{
    return isTodayLabel(label) || label == QLatin1String("pusta") || label == QLatin1String("niepusta");
}

// Exact, case-sensitive search of the item data. The -1 for no match can go straight to
// setCurrentIndex, where it clears the selection.
int findData(QComboBox *combo, const QString &value)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toString() == value)
            return i;
    return -1;
}

} // namespace

// Builds the controls, lays them out and only then connects the signals, so nothing done here
// reaches the handlers. The column and operator combos stay empty until Odczyt knows the target
// window.
dlgFiltrEdycja::dlgFiltrEdycja(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("dlgFiltrEdycja"));
    setWindowTitle(QStringLiteral("Definicja filtra"));

    txtNazwa = new QLineEdit(this);
    txtNazwa->setObjectName(QStringLiteral("txtNazwa"));
    txtNazwa->setMaxLength(50);
    lstWarunek = new QListWidget(this);
    lstWarunek->setObjectName(QStringLiteral("lstWarunek"));
    lstWarunek->setMinimumHeight(130);

    fraWlas = new QGroupBox(QStringLiteral("Warunek filtra"), this);
    fraWlas->setObjectName(QStringLiteral("fraWlas"));
    cmbOperlog = new platform::controls::WolCombo(fraWlas);
    cmbOperlog->setObjectName(QStringLiteral("cmbOperlog"));
    cmbKolumna = new platform::controls::WolCombo(fraWlas);
    cmbKolumna->setObjectName(QStringLiteral("cmbKolumna"));
    cmbKolumna->setMinimumWidth(220);
    cmbOperpor = new platform::controls::WolCombo(fraWlas);
    cmbOperpor->setObjectName(QStringLiteral("cmbOperpor"));
    txtWartosc = new QLineEdit(fraWlas);
    txtWartosc->setObjectName(QStringLiteral("txtWartosc"));
    txtWartosc->setMaxLength(30);
    numWartosc = new QLineEdit(fraWlas);
    numWartosc->setObjectName(QStringLiteral("numWartosc"));
    // Takes an optional minus, up to 15 digits and up to 6 decimals after a comma or a point:
    // "-12,5" passes, a seventh decimal cannot be typed. A lone "-" or an empty field also passes,
    // so WarunekZapisz still has to check the value.
    numWartosc->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,15}([,.][0-9]{0,6})?")), numWartosc));
    numWartosc->setAlignment(Qt::AlignRight);
    datWartosc = new QLineEdit(fraWlas);
    datWartosc->setObjectName(QStringLiteral("datWartosc"));
    datWartosc->setMaxLength(10);
    datWartosc->setPlaceholderText(QStringLiteral("dd.mm.rrrr"));
    // Limits the characters and the length, not the meaning: "99.99.9999" can be typed here and is
    // left for WartoscPoprawna to judge when the condition is stored.
    datWartosc->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9./-]{0,10}")), datWartosc));
    cmbWartosc = new platform::controls::WolCombo(fraWlas);
    cmbWartosc->setObjectName(QStringLiteral("cmbWartosc"));
    // The item data is the form that is stored and searched for by findData; the Polish caption is
    // for display, so it can change without touching saved filters.
    cmbWartosc->addItem(QStringLiteral("Tak"), QStringLiteral("True"));
    cmbWartosc->addItem(QStringLiteral("Nie"), QStringLiteral("False"));
    cmbWartosc->setCurrentIndex(-1);

    cmdNowy = new QPushButton(QStringLiteral("&Nowy"), fraWlas);
    cmdNowy->setObjectName(QStringLiteral("cmdNowy"));
    cmdUsun = new QPushButton(QStringLiteral("&Usuń"), fraWlas);
    cmdUsun->setObjectName(QStringLiteral("cmdUsun"));
    cmdDodaj = new QPushButton(QStringLiteral("&Zapisz"), fraWlas);
    cmdDodaj->setObjectName(QStringLiteral("cmdDodaj"));
    cmdDodaj->setEnabled(false);
    cmdZapisz = new QPushButton(QStringLiteral("OK"), this);
    cmdZapisz->setObjectName(QStringLiteral("cmdZapisz"));
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdAnuluj->setObjectName(QStringLiteral("cmdAnuluj"));
    // Push buttons in a QDialog are auto-default, so the focused one would take Enter. Turning
    // that off for all five leaves Enter to the default button set next.
    for (QPushButton *b : {cmdNowy, cmdUsun, cmdDodaj, cmdZapisz, cmdAnuluj})
        b->setAutoDefault(false);
    cmdZapisz->setDefault(true);   // Enter presses OK

    // Layout: the name, the condition list, the frame of the selected
    // condition with its three buttons, then OK and Anuluj.
    auto label = [](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, buddy->parentWidget());
        l->setBuddy(buddy);
        return l;
    };
    // The four value editors share one cell of the grid. UstawOperator leaves one of them visible,
    // and hidden widgets take no room in the layout.
    auto *valueBox = new QWidget(fraWlas);
    auto *valueLayout = new QHBoxLayout(valueBox);
    valueLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : {static_cast<QWidget *>(txtWartosc), static_cast<QWidget *>(numWartosc),
                       static_cast<QWidget *>(datWartosc), static_cast<QWidget *>(cmbWartosc)})
        valueLayout->addWidget(w);

    auto *frame = new QGridLayout(fraWlas);
    frame->addWidget(label(QStringLiteral("Oper. logiczny"), cmbOperlog), 0, 0);
    frame->addWidget(cmbOperlog, 0, 1);
    frame->addWidget(label(QStringLiteral("Kolumna"), cmbKolumna), 1, 0);
    frame->addWidget(cmbKolumna, 1, 1);
    frame->addWidget(label(QStringLiteral("Operator porówniania"), cmbOperpor), 2, 0);
    frame->addWidget(cmbOperpor, 2, 1);
    frame->addWidget(new QLabel(QStringLiteral("Wartość"), fraWlas), 3, 0);
    frame->addWidget(valueBox, 3, 1);
    auto *frameButtons = new QVBoxLayout;
    frameButtons->addWidget(cmdNowy);
    frameButtons->addWidget(cmdUsun);
    frameButtons->addWidget(cmdDodaj);
    frameButtons->addStretch();
    frame->addLayout(frameButtons, 0, 2, 4, 1);
    frame->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdZapisz);
    buttons->addWidget(cmdAnuluj);

    auto *main = new QVBoxLayout(this);
    main->addWidget(label(QStringLiteral("Nazwa filtra"), txtNazwa));
    main->addWidget(txtNazwa);
    main->addWidget(label(QStringLiteral("Warunki filtra"), lstWarunek));
    main->addWidget(lstWarunek);
    main->addWidget(fraWlas);
    main->addLayout(buttons);
    // Ties the window to its size hint: the user cannot resize it, and it adjusts itself when one
    // value editor replaces another.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Loading the window: the logical operators, "And" chosen.
    cmbOperlog->addItem(QStringLiteral("i (iloczyn)"), QStringLiteral("And"));
    // The order of these two items matters: WarunekPokaz selects by position, 0 for "And" and 1
    // for "Or".
    cmbOperlog->addItem(QStringLiteral("lub (suma)"), QStringLiteral("Or"));
    cmbOperlog->setCurrentIndex(0);
    cmbKolumna->setCurrentIndex(-1);
    // Leaves the text editor as the visible one, which agrees with rodzajKolumny returning Tekst
    // while no column is chosen.
    numWartosc->hide();
    datWartosc->hide();
    cmbWartosc->hide();

    // The user's edits (activated and textEdited are not raised when the
    // program fills the controls).
    connect(txtNazwa, &QLineEdit::textEdited, this, [this] { zaznaczFiltr(true); });
    connect(cmbKolumna, &QComboBox::activated, this, [this] { kolumnaWybrana(); });
    connect(cmbOperlog, &QComboBox::activated, this, [this] {
        zaznaczWarunek(true);
        zaznaczFiltr(true);
    });
    connect(cmbOperpor, &QComboBox::activated, this, [this] { operatorWybrany(); });
    for (QLineEdit *e : {txtWartosc, numWartosc, datWartosc})
        connect(e, &QLineEdit::textEdited, this, [this] { wartoscZmieniona(); });
    connect(cmbWartosc, &QComboBox::activated, this, [this] { wartoscZmieniona(); });
    // Clearing the list reports row -1, and rebuilding it reports rows the program selects itself.
    // Both are ignored, so that a row change loads the controls just when it comes from outside
    // such filling.
    connect(lstWarunek, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_pokazywanie && row >= 0)
            WarunekPokaz(row);
    });
    connect(cmdNowy, &QPushButton::clicked, this, [this] {
        // An edit still waiting in the controls belongs to the current row, so it is stored before
        // WarunekNowy moves the selection to the new one.
        if (cmdDodaj->isEnabled())
            WarunekZapisz();
        WarunekEnable(true);
        WarunekNowy();
    });
    connect(cmdUsun, &QPushButton::clicked, this, [this] { WarunekUsun(); });
    connect(cmdDodaj, &QPushButton::clicked, this, [this] { WarunekZapisz(); });
    connect(cmdZapisz, &QPushButton::clicked, this, [this] {
        // The dialog stays open when FiltrZapisz refuses, so the user can correct what its message
        // named.
        if (FiltrZapisz())
            accept();
    });
    connect(cmdAnuluj, &QPushButton::clicked, this, &dlgFiltrEdycja::reject);
}

// A cross-cast from the widget to the filter interface. It gives null when the window has been
// destroyed, since QPointer clears itself, and when the window does not implement FiltrCel;
// callers must test the result each time.
FiltrCel *dlgFiltrEdycja::cel() const
{
    return dynamic_cast<FiltrCel *>(m_okno.data());
}

// An index outside the column list, including the -1 of "no column", counts as text instead of
// reading past the end.
RodzajPola dlgFiltrEdycja::rodzajKolumny(int c) const
{
    return c >= 0 && c < m_kolumny.size() ? m_kolumny[c].rodzaj : RodzajPola::Tekst;
}

// Returns the column number that Odczyt put in the item data, which indexes m_kolumny and m_pola,
// or -1 when nothing is selected.
int dlgFiltrEdycja::wybranaKolumna() const
{
    return cmbKolumna->currentIndex() >= 0 ? cmbKolumna->currentData().toInt() : -1;
}

QString dlgFiltrEdycja::wybranyOperator() const
{
    return cmbOperpor->currentIndex() >= 0 ? cmbOperpor->currentData().toString() : QString();
}

// Turns the current row into an index into m_warunki. The range check covers an empty list and a
// row that has no condition behind it; both give -1.
int dlgFiltrEdycja::wybranyWarunek() const
{
    const int row = lstWarunek->currentRow();
    return row >= 0 && row < m_warunki.size() ? row : -1;
}

QWidget *dlgFiltrEdycja::widocznyEdytor() const
{
    for (QWidget *w : {static_cast<QWidget *>(txtWartosc), static_cast<QWidget *>(numWartosc),
                       static_cast<QWidget *>(datWartosc), static_cast<QWidget *>(cmbWartosc)})
        if (!w->isHidden())
            return w;
    return txtWartosc;
}

// The button state is the only record of a pending condition: the Nowy handler and FiltrZapisz
// read it back with cmdDodaj->isEnabled().
void dlgFiltrEdycja::zaznaczWarunek(bool on)
{
    cmdDodaj->setEnabled(on);
}

// As with the condition mark, there is no separate flag. reject looks at cmdZapisz->isEnabled() to
// decide whether to ask about saving.
void dlgFiltrEdycja::zaznaczFiltr(bool on)
{
    cmdZapisz->setEnabled(on);
}

void dlgFiltrEdycja::komunikatWarunku(const QString &text, QWidget *focus)
{
    core::Komunikat(this, core::MessageBox::Warning, kTytulWarunku, text);
    if (focus)
        focus->setFocus();
}

void dlgFiltrEdycja::Odczyt(const QString &opcja, QWidget *okno_kar, const QString &nazwa_filtra)
{
    // The rollback restores the previous value, not false, so the guards inside WarunkiPokaz and
    // WarunekPokaz can end without lifting this one.
    QScopedValueRollback guard(m_pokazywanie, true);
    m_okno = okno_kar;
    FiltrCel *target = cel();
    m_warunki.clear();
    m_nazwaWczytana.clear();
    // Each step goes on when the one before failed.
    if (opcja != QLatin1String("Nowy")) {
        // Remembered apart from the editable name, so that FiltrZapisz can tell a rename from a
        // save under the same name. For a new filter it stays empty.
        m_nazwaWczytana = nazwa_filtra;
        txtNazwa->setText(nazwa_filtra);
        try {
            if (target)
                m_warunki = FiltrOdczyt(target->RegSection(), nazwa_filtra);
        } catch (...) {
            core::ErrorReport(windowTitle() + QStringLiteral(":Odczyt"));
        }
    }
    m_kolumny.clear();
    try {
        if (target)
            m_kolumny = target->KolumnyFiltra();
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":Odczyt"));
    }
    m_pola.clear();
    cmbKolumna->clear();
    // The combo position, its item data, m_kolumny and m_pola all use the same index i.
    // KolumnaUstaw depends on this when it uses a position found in m_pola as a combo index, so
    // the combo must not be sorted or filtered.
    for (int i = 0; i < m_kolumny.size(); ++i) {
        m_pola << PoleZPozycji(m_kolumny[i].wyrazenie);
        cmbKolumna->addItem(m_kolumny[i].caption, i);
    }
    cmbKolumna->setCurrentIndex(-1);
    // The row has to be selected before WarunekPokaz runs, because WartoscPokaz finds its
    // condition through the current row.
    WarunkiPokaz(0);
    if (!m_warunki.isEmpty()) {
        // Enabling comes before showing: WarunekPokaz ends up in WartoscEnable, which may disable
        // the value editor for an operator without a value, and the reverse order would enable it
        // again.
        WarunekEnable(true);
        cmdUsun->setEnabled(true);
        WarunekPokaz(0);
    } else {
        cmdUsun->setEnabled(false);
        WarunekEnable(false);
    }
    // A new button is enabled, so without this the dialog would open with OK marking a change
    // nobody made.
    zaznaczFiltr(false);
    zaznaczWarunek(false);
}

void dlgFiltrEdycja::WarunekEnable(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(cmbKolumna), static_cast<QWidget *>(cmbOperpor),
                       static_cast<QWidget *>(cmbOperlog), static_cast<QWidget *>(txtWartosc),
                       static_cast<QWidget *>(numWartosc), static_cast<QWidget *>(datWartosc),
                       static_cast<QWidget *>(cmbWartosc)})
        ControlEnable(w, enabled);
}

// Rebuilds the rows from m_warunki and selects one; a select outside the list leaves no current
// row. The guard keeps the row change from loading the controls, so a caller that needs them
// refreshed calls WarunekPokaz itself.
void dlgFiltrEdycja::WarunkiPokaz(int select)
{
    QScopedValueRollback guard(m_pokazywanie, true);
    lstWarunek->clear();
    for (int k = 0; k < m_warunki.size(); ++k) {
        const WarunekFiltra &w = m_warunki[k];
        // The first condition joins nothing: its logical operator is not shown.
        const QString laczenie = k == 0                                       ? QString()
                                 : w.OperatorLogiczny == QLatin1String("Or") ? QStringLiteral("lub ")
                                                                              : QStringLiteral("i ");
        // The second condition, joined by "Or" on a column Miasto, starts as "2.", a tab and "lub
        // Kolumna[Miasto] ", followed by the operator description and the value.
        const QString line = QString::number(k + 1) + QStringLiteral(".\t") + laczenie + QStringLiteral("Kolumna[") + w.Kolumna + QStringLiteral("] ")
                             + OperatorOpis(w.OperatorPorownania) + u' ' + WartoscOpis(w.Wartosc);
        auto *item = new QListWidgetItem(line, lstWarunek);
        item->setData(Qt::UserRole, k);
    }
    if (select >= 0 && select < m_warunki.size())
        lstWarunek->setCurrentRow(select);
}

// Looks for the column by its caption first. When that caption is not in the combo, the stored
// expression is searched in m_pola, so a condition still finds its column after the caption has
// changed.
void dlgFiltrEdycja::KolumnaUstaw(const WarunekFiltra &w)
{
    int index = cmbKolumna->findText(w.Kolumna, Qt::MatchExactly);
    if (index < 0 && !w.Pole.isEmpty()) {
        const int c = int(m_pola.indexOf(w.Pole.trimmed()));
        if (c >= 0)
            index = c;
    }
    cmbKolumna->setCurrentIndex(index);
    // Refills the operator combo for this column's kind, so it must happen before WarunekPokaz
    // looks up the stored operator there.
    if (index >= 0)
        UstawOperator(cmbKolumna->itemData(index).toInt());
}

// Showing a condition is not an edit: no mark changes here.
void dlgFiltrEdycja::WarunekPokaz(int index)
{
    // The index should be the current row as well: the column and operator come from the index,
    // but WartoscPokaz reads the value through the selected row.
    if (index < 0 || index >= m_warunki.size())
        return;
    QScopedValueRollback guard(m_pokazywanie, true);
    const WarunekFiltra &w = m_warunki[index];
    KolumnaUstaw(w);
    cmbOperlog->setCurrentIndex(w.OperatorLogiczny == QLatin1String("Or") ? 1 : 0);
    cmbOperpor->setCurrentIndex(findData(cmbOperpor, w.OperatorPorownania));
    WartoscEnable();
    // UstawOperator has already filled the value once, but before the stored operator was
    // selected. WartoscDoEdycji also depends on the operator, so the value is filled again now
    // that it is known.
    WartoscPokaz(wybranaKolumna());
}

// Adapts the operator list and the value editor to the kind of column c. The old operator is lost
// here; WarunekPokaz and kolumnaWybrana select one again afterwards.
void dlgFiltrEdycja::UstawOperator(int c)
{
    for (QWidget *w : {static_cast<QWidget *>(txtWartosc), static_cast<QWidget *>(numWartosc),
                       static_cast<QWidget *>(datWartosc), static_cast<QWidget *>(cmbWartosc)})
        w->hide();
    const RodzajPola rodzaj = rodzajKolumny(c);
    cmbOperpor->clear();
    for (const OperatorFiltra &o : OperatoryDlaRodzaju(rodzaj))
        cmbOperpor->addItem(o.opis, o.op);
    cmbOperpor->setCurrentIndex(-1);
    switch (rodzaj) {
    case RodzajPola::TakNie:
        // A yes/no column gets its first operator at once, while the other kinds wait for a
        // choice. The answer is emptied here because the clearing in WartoscPokaz does not cover
        // cmbWartosc.
        cmbOperpor->setCurrentIndex(0);
        cmbWartosc->setCurrentIndex(-1);
        cmbWartosc->show();
        break;
    case RodzajPola::Data:
        datWartosc->show();
        break;
    case RodzajPola::Tekst:
        txtWartosc->show();
        break;
    case RodzajPola::Liczba:
    case RodzajPola::Kwota:
        numWartosc->show();
        break;
    }
    WartoscPokaz(c);
}

// Follows the selected operator: with "pusta", for example, the three line edits are emptied and
// disabled, so no leftover text looks like part of the condition. With no operator selected they
// stay enabled.
void dlgFiltrEdycja::WartoscEnable()
{
    const bool off = noValueLabel(cmbOperpor->currentText()) && cmbOperpor->currentIndex() >= 0;
    if (off) {
        txtWartosc->clear();
        numWartosc->clear();
        datWartosc->clear();
    }
    ControlEnable(txtWartosc, !off);
    ControlEnable(numWartosc, !off);
    ControlEnable(datWartosc, !off);
}

// Shows the value of the selected stored condition, converted to editing form for column c and the
// current operator. Without a selected condition or a column the line edits are left blank.
void dlgFiltrEdycja::WartoscPokaz(int c)
{
    txtWartosc->clear();
    numWartosc->clear();
    datWartosc->clear();
    const int index = wybranyWarunek();
    if (index < 0 || c < 0)
        return;
    const WarunekFiltra &w = m_warunki[index];
    const RodzajPola rodzaj = rodzajKolumny(c);
    const QString shown = WartoscDoEdycji(rodzaj, wybranyOperator(), w.Wartosc);
    switch (rodzaj) {
    case RodzajPola::TakNie:
        cmbWartosc->setCurrentIndex(findData(cmbWartosc, shown));
        break;
    case RodzajPola::Data:
        // The "dzisiaj" operators compare with the current day, so the date editor stays empty for
        // them, as WartoscEnable leaves it.
        if (!isTodayLabel(cmbOperpor->currentText()))
            datWartosc->setText(shown);
        break;
    case RodzajPola::Tekst:
        txtWartosc->setText(shown);
        break;
    case RodzajPola::Liczba:
    case RodzajPola::Kwota:
        numWartosc->setText(shown);
        break;
    }
}

// UstawOperator empties the operator choice, so the old operator is noted first and selected again
// if the new kind of column offers it too. Moving between two text columns therefore keeps it.
void dlgFiltrEdycja::kolumnaWybrana()
{
    const QString remembered = wybranyOperator();
    const int c = wybranaKolumna();
    if (c >= 0) {
        UstawOperator(c);
        const int again = findData(cmbOperpor, remembered);
        if (again >= 0)
            cmbOperpor->setCurrentIndex(again);
        WartoscEnable();
    }
    zaznaczWarunek(true);
}

void dlgFiltrEdycja::operatorWybrany()
{
    WartoscEnable();
    zaznaczWarunek(true);
    zaznaczFiltr(true);
}

void dlgFiltrEdycja::wartoscZmieniona()
{
    zaznaczWarunek(true);
    zaznaczFiltr(true);
}

// Checks the controls and copies them into the selected condition. On any refusal it returns false
// with m_warunki untouched; callers use that to stop, as FiltrZapisz does.
bool dlgFiltrEdycja::WarunekZapisz()
{
    const int index = wybranyWarunek();
    if (index < 0)
        return false;
    const int c = wybranaKolumna();
    if (c < 0) {
        komunikatWarunku(QStringLiteral("Wybierz kolumnę warunku filtru."), cmbKolumna);
        return false;
    }
    const QString op = wybranyOperator();
    if (op.isEmpty()) {
        komunikatWarunku(QStringLiteral("Ustal operator porówniania warunku."), cmbOperpor);
        return false;
    }
    const RodzajPola rodzaj = rodzajKolumny(c);
    const OperatorFiltra *operatorFiltra = OperatorZnajdz(op);
    // An operator without a value skips the reading and checking below, and the condition is
    // stored with an empty Wartosc.
    const bool takesValue = operatorFiltra && operatorFiltra->zWartoscia;

    QString wartosc;
    if (takesValue) {
        QString input;
        QWidget *editor = nullptr;
        switch (rodzaj) {
        case RodzajPola::TakNie:
            input = cmbWartosc->currentIndex() >= 0 ? cmbWartosc->currentData().toString() : QString();
            editor = cmbWartosc;
            break;
        case RodzajPola::Data:
            input = datWartosc->text();
            editor = datWartosc;
            break;
        case RodzajPola::Tekst:
            input = txtWartosc->text();
            editor = txtWartosc;
            break;
        case RodzajPola::Liczba:
        case RodzajPola::Kwota:
            // An empty number counts as zero. It is written into the editor as well, so the user
            // sees the value that gets stored.
            if (numWartosc->text().trimmed().isEmpty())
                numWartosc->setText(QStringLiteral("0"));
            input = numWartosc->text();
            editor = numWartosc;
            break;
        }
        // The check runs on the coded value, not on the typed one. Text is also tested as typed,
        // so an empty input is refused whatever its coded form looks like.
        wartosc = WartoscKoduj(rodzaj, op, input);
        // A yes/no condition without "Tak" or "Nie", a date that is not one,
        // an empty text and a number that cannot be read have no value to store.
        if ((rodzaj == RodzajPola::Tekst && input.isEmpty()) || !WartoscPoprawna(rodzaj, op, wartosc)) {
            komunikatWarunku(QStringLiteral("Wprowadź dane do pola wartość."), editor);
            return false;
        }
    }

    // Nothing is written before this point, so a refused edit never leaves a half-changed
    // condition.
    WarunekFiltra &w = m_warunki[index];
    w.Kolumna = cmbKolumna->currentText();
    w.Pole = m_pola.value(c);
    w.OperatorPorownania = op;
    w.OperatorOpisowy = OperatorOpis(op);
    w.OperatorLogiczny = cmbOperlog->currentData().toString();
    w.Wartosc = wartosc;

    // Redraws the rows with the same one selected. The controls need no reload, since they hold
    // what was just stored.
    WarunkiPokaz(index);
    zaznaczWarunek(false);
    zaznaczFiltr(true);
    return true;
}

// Appends a blank condition and its row together, which keeps rows and m_warunki in step. With two
// conditions present k becomes 3, the row reads "3." and is selected as row 2. Because of the
// guard the blank condition is not loaded, and the controls keep what they showed.
void dlgFiltrEdycja::WarunekNowy()
{
    QScopedValueRollback guard(m_pokazywanie, true);
    m_warunki << WarunekFiltra();
    const int k = int(m_warunki.size());
    auto *item = new QListWidgetItem(QString::number(k) + QStringLiteral(".\tNowy warunek..."), lstWarunek);
    item->setData(Qt::UserRole, k - 1);
    lstWarunek->setCurrentRow(k - 1);
    cmdUsun->setEnabled(true);
    cmbKolumna->setFocus();
    // Marks the blank condition as pending, so FiltrZapisz tries to store it from the controls
    // before saving the filter.
    zaznaczWarunek(true);
}

void dlgFiltrEdycja::WarunekUsun()
{
    const int index = wybranyWarunek();
    if (index >= 0)
        m_warunki.removeAt(index);
    // The numbers and the missing operator of the first row depend on position, so the whole list
    // is drawn again, not just one row removed. The selection goes back to the first condition.
    WarunkiPokaz(0);
    if (!m_warunki.isEmpty()) {
        WarunekPokaz(0);
    } else {
        // With no condition left there is nothing to edit or store, so the controls are disabled
        // and the pending mark is dropped; otherwise OK would try to store a condition that does
        // not exist.
        cmdUsun->setEnabled(false);
        zaznaczWarunek(false);
        WarunekEnable(false);
    }
    zaznaczFiltr(true);
}

// Runs the checks from cheapest to last: name, pending edit, at least one condition, every
// condition complete. Settings are touched after all of them pass, and true means the filter was
// written.
bool dlgFiltrEdycja::FiltrZapisz()
{
    const QString nazwa = txtNazwa->text();
    if (nazwa.trimmed().isEmpty()) {
        core::Komunikat(this, core::MessageBox::Information, kTytulZapisu,
                       QStringLiteral("Wprowadź nazwę filtra."));
        txtNazwa->setFocus();
        return false;
    }
    if (!NazwaFiltraPoprawna(nazwa)) {
        core::Komunikat(this, core::MessageBox::Information, kTytulZapisu,
                       QStringLiteral("Nazwa filtra nie może zawierać znaków \\ ani /."));
        txtNazwa->setFocus();
        return false;
    }
    // Stores the edit still in the controls, so that OK does not lose it; if that is refused, the
    // filter is not saved either.
    if (cmdDodaj->isEnabled() && !WarunekZapisz())
        return false;
    if (m_warunki.isEmpty()) {
        core::Komunikat(this, core::MessageBox::Information, kTytulZapisu,
                       QStringLiteral("Filtr musi mieć co najmniej jeden warunek. "
                                      "Dodaj warunek przyciskiem Nowy."));
        return false;
    }
    // A condition appended and never stored has no column or operator: it
    // would make the filter's SQL invalid.
    for (int k = 0; k < m_warunki.size(); ++k) {
        const WarunekFiltra &w = m_warunki[k];
        if (w.Pole.isEmpty() || !OperatorZnajdz(w.OperatorPorownania)) {
            core::Komunikat(this, core::MessageBox::Information, kTytulZapisu,
                           QStringLiteral("Warunek %1 nie jest określony. Wybierz jego kolumnę i "
                                          "operator albo usuń go.")
                               .arg(k + 1));
            WarunkiPokaz(k);
            return false;
        }
    }
    FiltrCel *target = cel();
    if (!target)
        return false;
    const QString section = target->RegSection();
    // Names differing just in letter case count as the same filter: saving "Klienci" as "KLIENCI"
    // asks nothing. For a new filter the loaded name is empty, so an existing filter of that name
    // always brings the question.
    const bool sameKey = nazwa.compare(m_nazwaWczytana, Qt::CaseInsensitive) == 0;
    if (!sameKey && FiltrIstnieje(section, nazwa)) {
        core::Rozmowa nadOknem(this);
        if (!core::RozmowaKontekstu(nadOknem).pytanie(
                core::MessageBox::Question, QStringLiteral("Filtr"),
                QStringLiteral("Filtr: ") + nazwa + QStringLiteral(" już istnieje. Zastąpić go?"), false))
            return false;
        FiltrUsun(section, nazwa);
    }
    // Makes a new name a rename and not a copy: a filter loaded as "A" and saved as "B" leaves no
    // "A" behind.
    if (!m_nazwaWczytana.isEmpty())
        FiltrUsun(section, m_nazwaWczytana);
    // The namespace is needed: inside the class the plain name means this method, which takes no
    // arguments.
    const bool written = forms_common::FiltrZapisz(section, nazwa, m_warunki);
    // Set whether or not the write succeeded, so another press of OK treats the name as this
    // filter's own and does not ask about replacing it.
    m_nazwaWczytana = nazwa;
    if (!written) {
        core::Komunikat(this, core::MessageBox::Warning, kTytulZapisu,
                       QStringLiteral("Nie udało się zapisać filtra w ustawieniach programu."));
        return false;
    }
    zaznaczFiltr(false);
    return true;
}

// An enabled OK means unsaved changes. Cancel returns to the dialog, Yes saves and closes as
// accepted, and No falls through to a plain close. When saving fails after Yes, the dialog stays
// open with the edits in place.
void dlgFiltrEdycja::reject()
{
    if (cmdZapisz->isEnabled()) {
        core::Rozmowa nadOknem(this);
        const auto answer = core::RozmowaKontekstu(nadOknem).pytanieTakNieAnuluj(
            core::MessageBox::Question, QStringLiteral("Filtr"),
            QStringLiteral("Dane filtra: ") + txtNazwa->text()
                + QStringLiteral(" zostały zmienione. Zapisać zmiany?"),
            core::MessageBox::Yes);
        if (answer == core::MessageBox::Cancel)
            return;
        if (answer == core::MessageBox::Yes) {
            if (FiltrZapisz())
                QDialog::accept();
            return;
        }
    }
    QDialog::reject();
}

// The base class would call reject, which is overridden here and asks about changes. Ending the
// dialog with done goes round that question.
void dlgFiltrEdycja::closeEvent(QCloseEvent *event)
{
    event->accept();
    QDialog::done(QDialog::Rejected);
}

} // namespace forms_common
