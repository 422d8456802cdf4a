/*
 * Runs the parameter dialog shared by the cash, bank and Pbk registers: its name, numbering scheme
 * and the fields that a kind of register adds through hooks such as Pokaz, Szkic and
 * kontrolkiWlasne. Control flows from BaseChange, which fills the lists, through RejestrChange,
 * which settles unsaved edits, to ParametryOdczyt, which shows the register; Zapisz carries the
 * controls back to the database. NumRejestr is the register asked for, m_pokazany the one on
 * screen. The m_czytanie counter is raised around fills made by the code, and m_zapisywanie holds
 * back a reread while a save runs.
 */
#include "registers/forms/dlgParRej.h"

#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "core/programsettings.h"
#include "forms_common/formservices.h"
#include "forms_common/list/pasma.h"
#include "forms_common/polaformularza.h"
#include "platform/controls/wolcombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace registers {

using forms_common::poleWyboru;

namespace {

// The fallback context, so that ParRejKontekstGet can return a reference even when none has been
// set.
ParRejKontekst g_brak;
ParRejKontekst *g_kontekst = nullptr;

// Null and invalid count as the same "nothing", which equals only another nothing. Other values
// are compared as text, so the number 5 equals the text "5".
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull())
        return (!a.isValid() || a.isNull()) && (!b.isValid() || b.isNull());
    return a.toString() == b.toString();
}

} // namespace

ParRejKontekst &ParRejKontekstGet()
{
    return g_kontekst ? *g_kontekst : g_brak;
}

// Keeps the bare pointer, so the context must outlive its use here or be replaced first; nullptr
// brings back the fallback.
void ParRejKontekstSet(ParRejKontekst *kontekst)
{
    g_kontekst = kontekst;
}

QVariant ComboWartosc(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? QVariant() : combo->currentData();
}

// Selects the first entry whose data equals the value. Without a match the choice falls to the
// first entry if that one carries no data, otherwise the combo is left with nothing selected, so
// an unknown value never shows as some other entry.
void ComboUstaw(QComboBox *combo, const QVariant &value)
{
    int found = -1;
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant entry = combo->itemData(i);
        if (entry.isValid() && sameValue(entry, value)) {
            found = i;
            break;
        }
    }
    if (found < 0 && combo->count() > 0 && !combo->itemData(0).isValid())
        found = 0;   // the no-value entry
    combo->setCurrentIndex(found);
}

namespace {

QString nazwaOkna(RodzajRejestru r)
{
    switch (r) {
    case RodzajRejestru::Kasa: return QStringLiteral("dlgParRejKasa");
    case RodzajRejestru::Bank: return QStringLiteral("dlgParRejBank");
    // Leaves the switch for the return below, which also gives the function a result for a value
    // outside the enumeration.
    case RodzajRejestru::Pbk: break;
    }
    return QStringLiteral("dlgParRejPbk");
}

} // namespace

// Builds the parts common to the three kinds of register. The order of the tabs matters:
// eventFilter and Zapisz address the numbering tab by its index, 1.
dlgParRej::dlgParRej(RodzajRejestru rodzaj, QWidget *parent)
    : DokOkno(nazwaOkna(rodzaj), tabeleRejestru(rodzaj).podpis, Rodzaj::Dialog, parent)
    , m_rodzaj(rodzaj)
{
    // Modeless from the main window's command; the wizards run it with exec().
    setModal(false);
    auto *main = new QVBoxLayout(this);
    // The window follows the size its content asks for and cannot be resized by the user.
    main->setSizeConstraint(QLayout::SetFixedSize);

    auto *top = new QHBoxLayout;
    lblNazdzial = new QLabel(QStringLiteral("Nazwa rejestru"), this);
    txtNazdzial = new QLineEdit(this);
    txtNazdzial->setObjectName(QStringLiteral("txtNazdzial"));
    txtNazdzial->setMaxLength(20);
    txtNazdzial->setMinimumWidth(200);
    lblNazdzial->setBuddy(txtNazdzial);
    top->addWidget(lblNazdzial);
    top->addWidget(txtNazdzial, 1);
    main->addLayout(top);

    tabRej = new QTabWidget(this);
    tabRej->setObjectName(QStringLiteral("tabRej"));
    tabOgolne = new QWidget;
    tabNumeracja = new QWidget;
    tabStart = new QWidget;
    tabRej->addTab(tabOgolne, QStringLiteral("Ogólne"));
    tabRej->addTab(tabNumeracja, QStringLiteral("Numeracja"));
    tabRej->addTab(tabStart, rodzaj == RodzajRejestru::Kasa ? QStringLiteral("Ustawienia początkowe")
                                                            : QStringLiteral("Ustawienia początkowe dokumentu"));
    // The tab bar's key presses pass through eventFilter, which looks there for the unlocking
    // shortcut.
    tabRej->tabBar()->installEventFilter(this);
    main->addWidget(tabRej);
    numeracjaBuduj();

    // Enter on a focused button presses it.
    main->addLayout(forms_common::przyciskiOkna(this,
                                                {{"cmdZapisz", QStringLiteral("OK"), &cmdZapisz},
                                                 {"cmdZamknij", QStringLiteral("Anuluj"), &cmdZamknij},
                                                 {"cmdZastosuj", QStringLiteral("&Zastosuj"), &cmdZastosuj}},
                                                {.enterNaPrzycisku = true}));
    cmdZastosuj->setEnabled(false);
    connect(cmdZastosuj, &QPushButton::clicked, this, [this] { Zapisanie(); });
    // A changed name marks the form as changed but, with false here, does not enable cmdZastosuj.
    sledz(txtNazdzial, false);
    // Comes after the buttons are made, because it takes cmdZapisz and cmdZamknij.
    DokLoad(cmdZapisz, cmdZamknij, tabeleRejestru(rodzaj).rejestr, 0);
}

// Creates the tab's layout on the first call and returns the same one later, so separate pieces of
// code can add to one tab.
QVBoxLayout *dlgParRej::tabLayout(QWidget *tab)
{
    if (auto *l = qobject_cast<QVBoxLayout *>(tab->layout()))
        return l;
    return new QVBoxLayout(tab);
}

// Fills the numbering tab. The default choices are set before the controls are connected by sledz
// at the end, so they do not count as the user's changes.
void dlgParRej::numeracjaBuduj()
{
    numLayout = tabLayout(tabNumeracja);
    frmPostac = new QGroupBox(QStringLiteral("Postać numeru"), tabNumeracja);
    auto *grid = new QGridLayout(frmPostac);
    cmbNumS1 = poleWyboru(frmPostac, QStringLiteral("cmbNumS1"), QString());
    cmbNumS2 = poleWyboru(frmPostac, QStringLiteral("cmbNumS2"), QString());
    cmbNumS3 = poleWyboru(frmPostac, QStringLiteral("cmbNumS3"), QString());
    txtNumPo = new QLineEdit(frmPostac);
    txtNumPo->setObjectName(QStringLiteral("txtNumPo"));
    txtNumPo->setMaxLength(kTemplateSuffixMax);
    const QStringList labels{QStringLiteral("Składnik 1"), QStringLiteral("Składnik 2"), QStringLiteral("Składnik 3"),
                             QStringLiteral("Tekst")};
    QList<QWidget *> controls{cmbNumS1, cmbNumS2, cmbNumS3, txtNumPo};
    // Labels and controls are paired by position, so both lists must keep the same order and
    // length.
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(labels[i], frmPostac);
        l->setBuddy(controls[i]);
        grid->addWidget(l, 0, i);
        grid->addWidget(controls[i], 1, i);
        controls[i]->setMinimumWidth(90);
    }
    numLayout->addWidget(frmPostac);

    frmCiaglosc = new QGroupBox(QStringLiteral("Ciągłość numeracji"), tabNumeracja);
    auto *c = new QHBoxLayout(frmCiaglosc);
    obNumMiesieczna = new QRadioButton(QStringLiteral("Miesięczna"), frmCiaglosc);
    obNumRoczna = new QRadioButton(QStringLiteral("Roczna"), frmCiaglosc);
    obNumMiesieczna->setObjectName(QStringLiteral("obNumMiesieczna"));
    obNumRoczna->setObjectName(QStringLiteral("obNumRoczna"));
    obNumRoczna->setChecked(true);
    c->addWidget(obNumMiesieczna);
    c->addWidget(obNumRoczna);
    c->addStretch(1);
    numLayout->addWidget(frmCiaglosc);

    cbNumAuto = new QCheckBox(QStringLiteral("Numeruj automatycznie"), tabNumeracja);
    cbNumEdycja = new QCheckBox(QStringLiteral("Zezwól na zmianę numeru przez użytkownika"), tabNumeracja);
    cbNumAuto->setObjectName(QStringLiteral("cbNumAuto"));
    cbNumEdycja->setObjectName(QStringLiteral("cbNumEdycja"));
    cbNumAuto->setChecked(true);
    numLayout->addWidget(cbNumAuto);
    numLayout->addWidget(cbNumEdycja);
    auto *note = new QLabel(QStringLiteral("- brak kontroli ciągłości numeracji dokumentów"), tabNumeracja);
    note->setContentsMargins(20, 0, 0, 0);
    numLayout->addWidget(note);

    // cmbNumS1 is left out, as it holds one fixed entry and stays disabled.
    for (QWidget *w : {static_cast<QWidget *>(cmbNumS2), static_cast<QWidget *>(cmbNumS3),
                       static_cast<QWidget *>(txtNumPo), static_cast<QWidget *>(obNumMiesieczna),
                       static_cast<QWidget *>(obNumRoczna), static_cast<QWidget *>(cbNumAuto),
                       static_cast<QWidget *>(cbNumEdycja)})
        sledz(w, true);
}

// Connects the change signal that suits the control's class to zmiana; a control of a class not
// listed here is not tracked. WolCombo has to be tested before QComboBox, its base, or it would be
// connected to currentIndexChanged, which also fires when a list is refilled.
void dlgParRej::sledz(QWidget *control, bool zastosuj)
{
    if (auto *e = qobject_cast<QLineEdit *>(control))
        connect(e, &QLineEdit::textChanged, this, [this, zastosuj] { zmiana(zastosuj); });
    else if (auto *wc = qobject_cast<platform::controls::WolCombo *>(control))
        // A refresh of a dictionary's combo that keeps the choice is no change.
        connect(wc, &platform::controls::WolCombo::clicked, this, [this, zastosuj] { zmiana(zastosuj); });
    else if (auto *cb = qobject_cast<QComboBox *>(control))
        connect(cb, &QComboBox::currentIndexChanged, this, [this, zastosuj] { zmiana(zastosuj); });
    else if (auto *ob = qobject_cast<QRadioButton *>(control))
        connect(ob, &QRadioButton::toggled, this, [this, zastosuj] { zmiana(zastosuj); });
    else if (auto *ch = qobject_cast<QCheckBox *>(control))
        connect(ch, &QCheckBox::toggled, this, [this, zastosuj] { zmiana(zastosuj); });
    else if (auto *sp = qobject_cast<QSpinBox *>(control))
        connect(sp, &QSpinBox::valueChanged, this, [this, zastosuj] { zmiana(zastosuj); });
}

void dlgParRej::zmiana(bool zastosuj)
{
    // Values put in by the code while a register is being read are not the user's edits.
    if (czytanie())
        return;
    // The base's question and the main window's database switch look at
    // the change flags.
    forms_common::FormDataChangedSet(this, true);
    if (zastosuj && !tylkoOdczyt())
        cmdZastosuj->setEnabled(true);
}

// With no register behind the window there is nothing to save, so what stands in the controls does
// not count as a change.
bool dlgParRej::DaneZmienione() const
{
    return m_pokazanyIstnieje && DokOkno::DaneZmienione();
}

QString dlgParRej::PytanieZmian() const
{
    return QStringLiteral("Parametry rejestru zostały zmienione. Czy zapisać zmiany?");
}

// Fills the lists of the combos without choosing a register's values; RejestrChange does that
// afterwards. A failing source is reported, and the numbering combos are still filled because they
// do not depend on it.
void dlgParRej::zaladuj()
{
    ++m_czytanie;
    core::Klepsydra busy;
    try {
        // The lists of the dialog's combos from their sources.
        for (platform::controls::WolCombo *c : findChildren<platform::controls::WolCombo *>()) {
            c->setDatabase(db());
            c->requery();
        }
        ListyWypelnij();
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":Form_Load"));
    }
    // Filled after the loop above, which requeries every WolCombo in the dialog and so reaches
    // these three as well.
    const QPair<QString, QString> first = templateFirstChoice();
    cmbNumS1->clear();
    cmbNumS1->addEntry(first.first, first.second);
    cmbNumS1->setCurrentIndex(0);
    cmbNumS1->setEnabled(false);
    for (platform::controls::WolCombo *c : {cmbNumS2, cmbNumS3}) {
        c->clear();
        for (const auto &[text, value] : templateDateChoices())
            c->addEntry(text, value);
        c->setCurrentIndex(-1);
    }
    --m_czytanie;
}

// Reads the numbering controls back into a template. A combo with no row selected leaves its part
// unset, while a selected row, the empty first one included, gives its data as text.
TemplateParts dlgParRej::SzablonCzesci() const
{
    TemplateParts parts;
    if (cmbNumS2->currentIndex() >= 0)
        parts.second = cmbNumS2->currentData().toString();
    if (cmbNumS3->currentIndex() >= 0)
        parts.third = cmbNumS3->currentData().toString();
    parts.suffix = txtNumPo->text();
    return parts;
}

void dlgParRej::SzablonPokaz(const TemplateParts &parts)
{
    // A component the template does not hold shows its empty entry,
    // "(brak)", the first of the list.
    const auto show = [](QComboBox *combo, const std::optional<QString> &value) {
        // A stored component that is missing from the list gives -1 from findData, so the combo
        // shows no choice at all.
        combo->setCurrentIndex(value ? combo->findData(*value) : 0);
    };
    show(cmbNumS2, parts.second);
    show(cmbNumS3, parts.third);
    txtNumPo->setText(parts.suffix.left(kTemplateSuffixMax));
}

// The lists must be filled before the register is shown, since clearing them later would lose the
// entries selected for it.
void dlgParRej::BaseChange()
{
    zaladuj();
    RejestrChange();
}

// True means that the caller may go on: nothing was changed, the user dropped the changes, or they
// were saved. Cancelling or a failed save gives false.
bool dlgParRej::zapiszPrzedZmiana(const QString &pytanie)
{
    if (!DaneZmienione())
        return true;
    const core::MessageBox::StandardButton b =
        rozmowa().pytanieTakNieAnuluj(core::MessageBox::Question, core::ProgramTytul(), pytanie, core::MessageBox::Yes);
    if (b == core::MessageBox::No)
        return true;
    if (b == core::MessageBox::Yes)
        return Zapisanie();
    return false;
}

// Brings the window to the register in NumRejestr, first asking about unsaved edits of the one
// still shown.
void dlgParRej::RejestrChange()
{
    // A change that arrives in the middle of a save is only noted; Zapisz calls this method again
    // when it is done.
    if (m_zapisywanie) {
        m_odczytPonowny = true;
        return;
    }
    // Asked only when another register is already on screen; m_pokazany is 0 until the first read.
    if (m_pokazany != 0 && NumRejestr != m_pokazany && isVisible()) {
        // The requested number is held across the question and the save, and put back after them.
        const qint32 nowy = NumRejestr;
        if (!zapiszPrzedZmiana(QStringLiteral("Parametry rejestru \"%1\" zostały zmienione. Czy zapisać zmiany "
                                              "przed odczytem innego rejestru?")
                                   .arg(txtNazdzial->text()))) {
            // The user stays with the old register, so the number goes back to match what the
            // window shows.
            NumRejestr = m_pokazany;
            return;
        }
        NumRejestr = nowy;
    }
    ++m_czytanie;
    // A provisional name from the context; ParametryOdczyt replaces it with the stored one if the
    // register is found, and otherwise leaves it.
    txtNazdzial->setText(ParRejKontekstGet().biezacaNazwa(m_rodzaj));
    --m_czytanie;
    ParametryOdczyt();
}

// Shows the register in NumRejestr in four steps: empty the controls, fill them from the database,
// lock the numbering, then set which controls are enabled. The change flag is cleared at the end,
// so the form starts unchanged.
void dlgParRej::ParametryOdczyt()
{
    const TabeleRejestru &t = tabeleRejestru(m_rodzaj);
    ++m_czytanie;
    {
        core::Klepsydra busy;
        // Nothing of the register shown before may stay behind.
        for (QComboBox *c : findChildren<QComboBox *>())
            if (c != cmbNumS1)
                ComboUstaw(c, QVariant());
        // The editor inside a spin box is skipped, as it belongs to the box, which is set to 0 as
        // a whole below.
        for (QLineEdit *e : findChildren<QLineEdit *>())
            if (e != txtNazdzial && !qobject_cast<QSpinBox *>(e->parentWidget()))
                e->clear();
        for (QCheckBox *c : findChildren<QCheckBox *>())
            c->setChecked(false);
        for (QSpinBox *s : findChildren<QSpinBox *>())
            s->setValue(0);
        obNumRoczna->setChecked(true);
        // These two go to their first entry whatever data it carries; ComboUstaw falls back to it
        // only when it carries none.
        cmbNumS2->setCurrentIndex(0);
        cmbNumS3->setCurrentIndex(0);

        // Recorded before the read, so that a register which is missing or fails to read still
        // counts as the one shown. m_pokazanyIstnieje then stays false, which disables the fields
        // below and keeps DaneZmienione false.
        m_pokazany = NumRejestr;
        m_pokazanyIstnieje = false;
        // The consent to an unusual account number was given for the previous register and must
        // not carry over.
        m_rachunekPrzyjety = QVariant();
        BazaOdczytuUstaw();
        try {
            if (platform::db::Database *d = db()) {
                if (const std::optional<RejestrDraft> r = RejestrOdczyt(*d, m_rodzaj, NumRejestr)) {
                    m_pokazanyIstnieje = true;
                    txtNazdzial->setText(r->nazwa);
                    cbNumAuto->setChecked(r->numAuto);
                    cbNumEdycja->setChecked(r->numEdycja);
                    SzablonPokaz(r->szablon);
                    obNumMiesieczna->setChecked(r->numMiesieczna);
                    obNumRoczna->setChecked(!r->numMiesieczna);
                    Pokaz(*r);
                }
            }
        } catch (...) {
            // a register that cannot be read is shown empty
            core::ErrorLog(QStringLiteral("dlgParRej::ParametryOdczyt"));
        }
        cmdZastosuj->setEnabled(false);
        TylkoOdczytUstaw(t.rejestr, NumRejestr);
        // Must precede the enabling below: it opens the numbering of a register without documents,
        // and the read-only branch then has to be able to close it again.
        Blokada(false);
        try {
            KoncoweOdczytaj();
        } catch (...) {
            core::ErrorLog(QStringLiteral("dlgParRej::ParametryOdczyt"));
        }
        // The numbering fields are disabled here but not enabled in the other branch, where the
        // state set by Blokada stands.
        if (tylkoOdczyt() || !m_pokazanyIstnieje) {
            QList<QWidget *> all = kontrolkiWlasne();
            all << txtNazdzial << cmbNumS2 << cmbNumS3 << txtNumPo << obNumMiesieczna << obNumRoczna << cbNumAuto
                << cbNumEdycja;
            if (QWidget *p = polePowiazane())
                all << p;
            for (QWidget *w : all)
                forms_common::ControlEnable(w, false);
        } else {
            for (QWidget *w : kontrolkiWlasne())
                forms_common::ControlEnable(w, true);
            forms_common::ControlEnable(txtNazdzial, true);
            cbNumEdycja->setEnabled(true);
            // A cash register numbers its documents automatically, always.
            cbNumAuto->setEnabled(m_rodzaj != RodzajRejestru::Kasa);
        }
    }
    forms_common::FormDataChangedSet(this, false);
    --m_czytanie;
}

// Sets whether the numbering scheme can be edited: only while the register has no documents, or
// when odblokuj overrides that. Without a database the register is not known to be empty, so the
// scheme stays locked.
void dlgParRej::Blokada(bool odblokuj)
{
    bool pusta = false;
    if (!odblokuj && db()) {
        qint64 count = 0;
        pusta = PustaKartoteka(*db(), tabeleRejestru(m_rodzaj).dokumenty, tabeleRejestru(m_rodzaj).rejestr,
                               QVariant(NumRejestr), count);
    }
    const bool enable = pusta || odblokuj;
    for (QWidget *w : {static_cast<QWidget *>(obNumMiesieczna), static_cast<QWidget *>(obNumRoczna),
                       static_cast<QWidget *>(cmbNumS2), static_cast<QWidget *>(cmbNumS3),
                       static_cast<QWidget *>(txtNumPo)})
        forms_common::ControlEnable(w, enable);
    // The linked field is locked together with the numbering, but the override opens it only if
    // odblokowaniePowiazane agrees.
    if (QWidget *p = polePowiazane(); p && (!odblokuj || odblokowaniePowiazane()))
        forms_common::ControlEnable(p, enable);
    cmbNumS1->setEnabled(false);
    // A suffix that is exactly one of these texts stays editable even when the rest is locked.
    // ParametryOdczyt still closes it afterwards for a read-only or missing register.
    static const QStringList cut{QStringLiteral("Rok[2"), QStringLiteral("Rok[4"), QStringLiteral("Miesi")};
    if (cut.contains(txtNumPo->text()))
        forms_common::ControlEnable(txtNumPo, true);
}

// Lets an administrator change the numbering of a register that already has documents, after a
// warning. An enabled cmbNumS2 serves as the sign that the numbering is open already, so no
// question is asked then.
void dlgParRej::Odblokuj()
{
    if (!core::UzytkownikAdmin || tylkoOdczyt() || !m_pokazanyIstnieje || cmbNumS2->isEnabled())
        return;
    if (!rozmowa().pytanie(core::MessageBox::Warning, core::ProgramTytul(),
                       QStringLiteral("Rejestr zawiera dokumenty. Zmiana sposobu numeracji może naruszyć ciągłość "
                                      "numerów dokumentów.\nCzy odblokować zmianę numeracji rejestru?"),
                       false))
        return;
    Blokada(true);
}

bool dlgParRej::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tabRej->tabBar() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+O does not match, and the key works
        // only while the tab bar receives it with the numbering tab open. It is consumed even if
        // Odblokuj declines.
        if (key->key() == Qt::Key_O && key->modifiers() == Qt::ControlModifier && tabRej->currentIndex() == 1) {
            Odblokuj();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Gathers the controls into a ZapisRejestru, has ZapiszRejestr store it and then brings the rest
// of the program up to date. Returns true only if the register was stored.
bool dlgParRej::Zapisz()
{
    // Refuses a second save started while the first is still running.
    if (m_zapisywanie)
        return false;
    ZapisRejestru z;
    z.rodzaj = m_rodzaj;
    // The register on screen, not NumRejestr: when RejestrChange saves before a switch, NumRejestr
    // already names the next one and the edits would land there.
    z.id = m_pokazany;
    z.szkic.nazwa = txtNazdzial->text();
    z.szkic.numAuto = cbNumAuto->isChecked();
    z.szkic.numEdycja = cbNumEdycja->isChecked();
    z.szkic.numMiesieczna = obNumMiesieczna->isChecked();
    z.szkic.szablon = SzablonCzesci();
    Szkic(z);
    // An account whose number the user kept once is not questioned again.
    if (sameValue(z.rachunekSprawdz, m_rachunekPrzyjety))
        z.rachunekSprawdz = QVariant();
    platform::db::Database *baza = BazaZapisu(QStringLiteral("parametry rejestru"));
    if (!baza)
        return false;
    // Raised only after the early returns, so none of them leaves it set.
    m_zapisywanie = true;
    WynikZapisu w = WynikZapisu::Blad;
    {
        core::Klepsydra busy;
        w = ZapiszRejestr(*baza, z, rozmowa());
    }
    // When the refusal comes with a monthly numbering whose template does not suit it, the user is
    // taken to the second component of the number on the numbering tab.
    if (w == WynikZapisu::Odmowa && !NumeracjaMiesiecznaPoprawna(z.szkic.numMiesieczna, z.szkic.szablon)) {
        tabRej->setCurrentIndex(1);
        cmbNumS2->setFocus();
    }
    if (w == WynikZapisu::Zapisany) {
        // Remembered only after a successful save; a refused or failed one leaves the account open
        // to question next time.
        if (z.rachunekSprawdz.isValid())
            m_rachunekPrzyjety = z.rachunekSprawdz;
        // Cleared before the context is told, so that code reacting to the news does not find
        // unsaved changes here.
        forms_common::FormDataChangedSet(this, false);
        cmdZastosuj->setEnabled(false);
        if (m_rodzaj != RodzajRejestru::Bank)
            ParRejKontekstGet().listyOdswiez(tabeleRejestru(m_rodzaj).rejestr);
        // The context hears of the change only if the saved register is its current one. Should
        // that lead back to RejestrChange, the reread waits for the end of this method.
        if (z.id == ParRejKontekstGet().biezacyId(m_rodzaj))
            ParRejKontekstGet().rejestrZmieniony(m_rodzaj);
        ++m_czytanie;
        try {
            KoncoweOdczytaj();
        } catch (...) {
            // The register is stored by now, so a failure to read back is only logged and does not
            // alter the result.
            core::ErrorLog(QStringLiteral("dlgParRej::Zapisz"));
        }
        --m_czytanie;
    }
    // Lowered before the postponed call, since RejestrChange would otherwise just postpone itself
    // again.
    m_zapisywanie = false;
    if (m_odczytPonowny) {
        m_odczytPonowny = false;
        RejestrChange();
    }
    return w == WynikZapisu::Zapisany;
}

} // namespace registers
