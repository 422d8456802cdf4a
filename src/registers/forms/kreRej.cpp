/*
 * Runs the wizard that creates a register of one kind, picks one for a change of parameters or
 * deletes one. zbuduj makes a panel for each step, and Plansza names the step the user is on.
 * cmdDalej_Click has waliduj check that step and then moves along one of three roads, which end in
 * Utworz, in Usun, or in m_doZmiany and a closed window; cmdWstecz_Click retraces them without
 * checks. The constructor makes no controls, so zbuduj has to run before the window is used.
 */
#include "registers/forms/kreRej.h"

#include "core/kontekst.h"
#include "core/errorreport.h"
#include "core/record.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/polaformularza.h"
#include "forms_common/windows/dlugapraca.h"
#include "forms_common/windows/windowregistry.h"
#include "numbering/numbering.h"
#include "pelikor_version.h"
#include "platform/controls/wollist.h"
#include "registers/forms/dlgParRej.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace registers {

const QString kreRej::kTytulStart = QStringLiteral(
    "Ten kreator pomoże Ci utworzyć nowy rejestr, modyfikować parametry istniejącego rejestru lub usunąć rejestr. "
    "Kliknij Dalej > aby przejść do następnej planszy.");

namespace {

// Kept as a constant because the button turns into "Usuń" or "Utwórz" on the last check page and
// cmdWstecz_Click has to put this text back.
const QString kDalej = QStringLiteral("Dalej >");
const QString kTytulCiaglosc = QStringLiteral(
    "Określ ciągłość numeracji dokumentów w rejestrze. Kliknij Dalej > aby przejść do następnej planszy.");
const QString kTytulSklad = QStringLiteral(
    "Określ budowę numeru dokumentu. Kliknij Dalej > aby przejść do następnej planszy.");
const QString kTytulPoczatkowe = QStringLiteral(
    "Określ ustawienia początkowe dokumentu. Kliknij Dalej > aby przejść do następnej planszy.");
const QString kTytulModyfikuj = QStringLiteral(
    "Wybierz rejestr, którego parametry chcesz zmienić. Kliknij Dalej > aby przejść do następnej planszy.");
const QString kTytulUsun = QStringLiteral(
    "Wybierz rejestr, który zostanie usunięty. Kliknij Dalej > aby przejść do następnej planszy.");
const QString kWybierzRejestr = QStringLiteral("Wybierz rejestr i spróbuj ponownie.");
const QString kMiesiacWymagany = QStringLiteral(
    "Jeżeli ustawiłeś numerację miesięczną to jeden ze składników numeru musi zawierać miesiąc. Zmień postać "
    "numeru lub ciągłość numeracji i spróbuj ponownie.");
const QString kBrakRoku = QStringLiteral(
    "Numer nie zawiera roku. Jeżeli chcesz przechowywać w bazie dane z wielu lat wymagane jest, aby w numerze "
    "dokumentu zawarty był rok. Chcesz zmienić postać numeru?");

QString tytulProgramu()
{
    return QString::fromLatin1(pelikor::kApplicationTitle);
}

// The picture on the left: a blue band with a stack of register pages.
QPixmap rysunek(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0x1f, 0x3f, 0x7a));
    g.setColorAt(1, QColor(0x6a, 0x9a, 0xd8));
    p.fillRect(pm.rect(), g);
    // A page takes three fifths of the width and is a quarter higher than wide: for the 120 x 330
    // picture, 72 x 90.
    const int w = size.width() * 3 / 5;
    const int h = w * 5 / 4;
    // Goes from the back page to the front one, each drawn over the last. In the 120 x 330 picture
    // the back page (i = 2) starts at x 36, y 70.5 and the white front page at x 24, y 82.5.
    for (int i = 2; i >= 0; --i) {
        const QRectF r(size.width() / 5.0 + i * 6, size.height() / 4.0 - i * 6, w, h);
        p.setPen(QPen(QColor(0x1f, 0x3f, 0x7a), 1));
        p.setBrush(i == 0 ? QColor(Qt::white) : QColor(0xdd, 0xe6, 0xf3));
        p.drawRoundedRect(r, 3, 3);
        if (i == 0)
            for (int line = 1; line <= 5; ++line) {
                // Dividing by 6.5 spreads five lines over the page with a margin below: at height
                // 90 they lie about 13.8 apart, the last near 69. Even lines end 12 pixels
                // shorter, like written text.
                const qreal y = r.top() + line * h / 6.5;
                p.drawLine(QPointF(r.left() + 8, y), QPointF(r.right() - (line % 2 ? 8 : 20), y));
            }
    }
    return pm;
}

QLabel *etykieta(const QString &text, QWidget *parent, bool wrap = false)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(wrap);
    return l;
}

} // namespace

// Stores only what zbuduj and the steps need. The date is taken once, so the sample numbers stay
// the same even if the wizard is open past midnight.
kreRej::kreRej(platform::db::Database &db, RodzajRejestru rodzaj, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , m_db(db)
    , m_rodzaj(rodzaj)
    , m_dzis(QDate::currentDate())
{
    setModal(true);
}

core::Rozmowa &kreRej::ask()
{
    return core::KontekstOkien().rozmowa();
}

// Adds a page to the stack and files it in m_panele under its name, the key pokaz looks it up by.
// m_strony must exist already; it becomes the page's parent and so deletes it.
QWidget *kreRej::nowyPanel(const QString &name)
{
    auto *w = new QWidget(m_strony);
    w->setObjectName(name);
    m_panele.insert(name, w);
    m_strony->addWidget(w);
    return w;
}

// The plain query, key first and name second, without regard to hidden registers; callers pass it
// through bezUkrytych before showing anything.
QString kreRej::zrodloListy() const
{
    const TabeleRejestru &t = tabeleRejestru(m_rodzaj);
    return QStringLiteral("SELECT %1, nazwa FROM %2 ORDER BY nazwa").arg(t.klucz, t.rejestr);
}

// Starting values of the second and third number component. They carry their own leading slash, as
// Szablon joins the component values without adding one.
QPair<QString, QString> kreRej::skladnikiPoczatkowe() const
{
    return {QStringLiteral("/Miesiąc"), QStringLiteral("/Rok[2]")};
}

// The order matters: the stack comes before the pages that go into it, the buttons before their
// connections, and zaladujStart last, because it fills the combos and hides a button made here.
void kreRej::zbuduj()
{
    const TabeleRejestru &t = tabeleRejestru(m_rodzaj);
    auto *main = new QVBoxLayout(this);
    main->setSizeConstraint(QLayout::SetFixedSize);
    auto *gora = new QHBoxLayout;
    imgRysunek = new QLabel(this);
    imgRysunek->setObjectName(QStringLiteral("imgRysunek"));
    imgRysunek->setPixmap(rysunek(QSize(120, 330)));
    imgRysunek->setFixedSize(120, 330);
    gora->addWidget(imgRysunek, 0, Qt::AlignTop);
    auto *prawa = new QVBoxLayout;
    labTytul = etykieta(kTytulStart, this, true);
    labTytul->setObjectName(QStringLiteral("labTytul"));
    labTytul->setMinimumHeight(44);
    labTytul->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = labTytul->font();
    bold.setBold(true);
    labTytul->setFont(bold);
    prawa->addWidget(labTytul);
    m_strony = new QStackedWidget(this);
    m_strony->setFixedSize(420, 280);
    prawa->addWidget(m_strony);
    gora->addLayout(prawa, 1);
    main->addLayout(gora);

    zbudujStart();
    zbudujNowy(t);
    // Modyfikuj and Usun
    zbudujWybor(QStringLiteral("pboxModyfikuj"), QStringLiteral("Modyfikuj parametry rejestru"),
                QStringLiteral("Okno modyfikowania parametrów aktywnego rejestru dostępne jest po wybraniu polecenia "
                               ">Parametry rejestru< z menu <Narzędzia<."),
                cmbRejestrMod, QStringLiteral("cmbRejestrMod"));
    zbudujWybor(QStringLiteral("pboxUsun"), QStringLiteral("Usuń rejestr"),
                QStringLiteral("Usunięcie rejestru spowoduje usunięcie wszystkich dokumentów znajdujących się w rejestrze. "
                               "Operacja jest nieodwracalna."),
                cmbRejestrUsun, QStringLiteral("cmbRejestrUsun"));
    zbudujDokumenty();
    zbudujNumCiaglosc();
    zbudujNumSklad();
    // Poczatkowe
    if (maPoczatkowe()) {
        // This page exists only for kinds where maPoczatkowe() is true. cmdDalej_Click and
        // cmdWstecz_Click ask the same question, and the answers have to agree: a step to a page
        // that was not built would leave the old one on screen.
        QWidget *p = nowyPanel(QStringLiteral("pboxPocz"));
        auto *l = new QVBoxLayout(p);
        PoczatkoweBuduj(l);
        l->addStretch(1);
    }
    zbudujSprawdz();

    zbudujPrzyciski(main);

    connect(cmdDalej, &QPushButton::clicked, this, [this] { cmdDalej_Click(); });
    connect(cmdWstecz, &QPushButton::clicked, this, [this] { cmdWstecz_Click(); });
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    // The monthly or yearly choice is not connected here. It lies on the page before, and
    // cmdDalej_Click works the example out anew on entering NumSklad.
    connect(cmbNumS2, &QComboBox::currentIndexChanged, this, [this] { PrzykladNumeracji(); });
    connect(cmbNumS3, &QComboBox::currentIndexChanged, this, [this] { PrzykladNumeracji(); });
    connect(txtNumPo, &QLineEdit::textChanged, this, [this] { PrzykladNumeracji(); });

    // Loading: the start page, the lists, the number components.
    zaladujStart();
}

// Start
void kreRej::zbudujStart()
{
    QWidget *p = nowyPanel(QStringLiteral("pboxStart"));
    auto *l = new QVBoxLayout(p);
    l->addWidget(etykieta(QStringLiteral("Wybierz co chcesz zrobić?"), p));
    opNowy = new QRadioButton(QStringLiteral("Utworzyć &nowy rejestr"), p);
    opModyfikuj = new QRadioButton(QStringLiteral("&Modyfikować parametry rejestru"), p);
    opUsun = new QRadioButton(QStringLiteral("&Usunąć rejestr"), p);
    opNowy->setObjectName(QStringLiteral("opNowy"));
    opModyfikuj->setObjectName(QStringLiteral("opModyfikuj"));
    opUsun->setObjectName(QStringLiteral("opUsun"));
    // One option is chosen from the start, so "Dalej" has a road to take; cmdDalej_Click treats
    // this one as its last case.
    opNowy->setChecked(true);
    for (QRadioButton *b : {opNowy, opModyfikuj, opUsun})
        l->addWidget(b);
    l->addStretch(1);
}

// Nowy
void kreRej::zbudujNowy(const TabeleRejestru &t)
{
    QWidget *p = nowyPanel(QStringLiteral("pboxNowy"));
    auto *l = new QVBoxLayout(p);
    QLabel *lab = etykieta(etykietaNazwy(), p);
    txtNazwa = new QLineEdit(p);
    txtNazwa->setObjectName(QStringLiteral("txtNazwa"));
    txtNazwa->setMaxLength(20);
    lab->setBuddy(txtNazwa);
    lstRejestry = new platform::controls::WolList(p);
    lstRejestry->setObjectName(QStringLiteral("lstRejestry"));
    lstRejestry->setSlownik(t.rejestr.toUpper());
    // The list only informs which names are taken; without a focus policy, Tab goes past it and a
    // click does not take the focus from the name field.
    lstRejestry->setFocusPolicy(Qt::NoFocus);
    l->addWidget(lab);
    l->addWidget(txtNazwa);
    l->addSpacing(8);
    l->addWidget(etykieta(QStringLiteral("Rejestry istniejące w bazie"), p));
    l->addWidget(lstRejestry, 1);
}

// The page of a choice of register (Modyfikuj, Usun).
void kreRej::zbudujWybor(const QString &name, const QString &naglowek, const QString &uwaga,
                         platform::controls::WolCombo *&combo, const QString &comboName)
{
    QWidget *p = nowyPanel(name);
    auto *l = new QVBoxLayout(p);
    QLabel *head = etykieta(naglowek, p);
    QFont f = head->font();
    f.setBold(true);
    head->setFont(f);
    l->addWidget(head);
    auto *row = new QHBoxLayout;
    QLabel *lab = etykieta(QStringLiteral("&Rejestr"), p);
    // combo is a reference to the caller's pointer, so this sets cmbRejestrMod or cmbRejestrUsun
    // itself. The source stays empty until RejestryWypelnij gives both combos the filtered query.
    combo = forms_common::poleWyboru(p, comboName, QString(), QString(), QStringLiteral("(brak)"));
    combo->setDatabase(&m_db);
    combo->setMinimumWidth(220);
    lab->setBuddy(combo);
    row->addWidget(lab);
    row->addWidget(combo, 1);
    l->addLayout(row);
    l->addSpacing(12);
    QLabel *u = etykieta(QStringLiteral("Uwaga!"), p);
    u->setFont(f);
    l->addWidget(u);
    l->addWidget(etykieta(uwaga, p, true));
    l->addStretch(1);
}

// Dokumenty
void kreRej::zbudujDokumenty()
{
    QWidget *p = nowyPanel(QStringLiteral("pboxDokumenty"));
    auto *l = new QVBoxLayout(p);
    DokumentyBuduj(l);
    l->addStretch(1);
}

// NumCiaglosc
void kreRej::zbudujNumCiaglosc()
{
    QWidget *p = nowyPanel(QStringLiteral("pboxNumCiaglosc"));
    auto *l = new QVBoxLayout(p);
    auto *frame = new QGroupBox(QStringLiteral("Ciągłość numeracji"), p);
    auto *fl = new QVBoxLayout(frame);
    obNumMiesieczna = new QRadioButton(QStringLiteral("&Miesięczna    1/01, 2/01, 1/02, 2/02, ..."), frame);
    obNumRoczna = new QRadioButton(QStringLiteral("&Roczna         1/01, 2/01, 3/02, 4/02, ..."), frame);
    obNumMiesieczna->setObjectName(QStringLiteral("obNumMiesieczna"));
    obNumRoczna->setObjectName(QStringLiteral("obNumRoczna"));
    obNumRoczna->setChecked(true);
    fl->addWidget(obNumMiesieczna);
    fl->addWidget(obNumRoczna);
    l->addWidget(frame);
    cbNumAuto = new QCheckBox(QStringLiteral("Numeruj &automatycznie"), p);
    cbNumEdycja = new QCheckBox(QStringLiteral("&Zezwól na zmianę numeru przez użytkownika"), p);
    cbNumAuto->setObjectName(QStringLiteral("cbNumAuto"));
    cbNumEdycja->setObjectName(QStringLiteral("cbNumEdycja"));
    // Set before the boxes may be turned off below: where numeracjaEdytowalna() is false the user
    // cannot change them, and automatic numbering stays on and editing of the number off.
    cbNumAuto->setChecked(true);
    labBrakKontroli = etykieta(QStringLiteral("- brak kontroli ciągłości numeracji dokumentów"), p);
    labBrakKontroli->setIndent(22);
    const bool edycja = numeracjaEdytowalna();
    cbNumAuto->setEnabled(edycja);
    cbNumEdycja->setEnabled(edycja);
    labBrakKontroli->setEnabled(edycja);
    l->addSpacing(8);
    l->addWidget(cbNumAuto);
    l->addWidget(cbNumEdycja);
    l->addWidget(labBrakKontroli);
    l->addStretch(1);
}

// NumSklad
void kreRej::zbudujNumSklad()
{
    QWidget *p = nowyPanel(QStringLiteral("pboxNumSklad"));
    auto *l = new QVBoxLayout(p);
    auto *frame = new QGroupBox(QStringLiteral("Postać numeru"), p);
    auto *grid = new QGridLayout(frame);
    // The three combos start without entries; zaladujStart adds them.
    cmbNumS1 = forms_common::poleWyboru(frame, QStringLiteral("cmbNumS1"), QString());
    cmbNumS2 = forms_common::poleWyboru(frame, QStringLiteral("cmbNumS2"), QString());
    cmbNumS3 = forms_common::poleWyboru(frame, QStringLiteral("cmbNumS3"), QString());
    txtNumPo = new QLineEdit(frame);
    txtNumPo->setObjectName(QStringLiteral("txtNumPo"));
    txtNumPo->setMaxLength(kTemplateSuffixMax);
    const QStringList labels{QStringLiteral("Składnik 1"), QStringLiteral("Składnik 2"),
                             QStringLiteral("Składnik 3"), QStringLiteral("Tekst")};
    const QList<QWidget *> controls{cmbNumS1, cmbNumS2, cmbNumS3, txtNumPo};
    // Label i belongs to control i, so both lists above need the same order and four entries each.
    for (int i = 0; i < 4; ++i) {
        QLabel *lab = etykieta(labels[i], frame);
        lab->setBuddy(controls[i]);
        grid->addWidget(lab, 0, i);
        grid->addWidget(controls[i], 1, i);
        controls[i]->setMinimumWidth(86);
    }
    l->addWidget(frame);
    labPrzykNum = etykieta(QStringLiteral("Przykład numeracji: "), p);
    labPrzykNum->setObjectName(QStringLiteral("labPrzykNum"));
    labPrzykNum->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Holds room for two lines from the start, the heading and the sample numbers, so the page
    // does not shift when PrzykladNumeracji fills the label.
    labPrzykNum->setMinimumHeight(labPrzykNum->fontMetrics().lineSpacing() * 2 + 6);
    l->addSpacing(8);
    l->addWidget(labPrzykNum);
    l->addStretch(1);
}

// Sprawdz and the end page
void kreRej::zbudujSprawdz()
{
    // This page serves both the creating and the deleting road; Plansza, as Sprawdz or
    // SprawdzUsun, tells them apart.
    QWidget *p = nowyPanel(QStringLiteral("pboxSprawdz"));
    auto *l = new QVBoxLayout(p);
    l->addWidget(etykieta(QStringLiteral("Sprawdź ustawione parametry kreatora"), p));
    txtParam = new QPlainTextEdit(p);
    txtParam->setObjectName(QStringLiteral("txtParam"));
    txtParam->setReadOnly(true);
    txtParam->setVerticalScrollBarPolicy(m_rodzaj == RodzajRejestru::Bank ? Qt::ScrollBarAlwaysOff
                                                                          : Qt::ScrollBarAlwaysOn);
    l->addWidget(txtParam, 1);
    QWidget *k = nowyPanel(QStringLiteral("pboxKoniec"));
    auto *kl = new QVBoxLayout(k);
    txtKoniec = new QPlainTextEdit(k);
    txtKoniec->setObjectName(QStringLiteral("txtKoniec"));
    txtKoniec->setReadOnly(true);
    kl->addWidget(txtKoniec, 1);
}

// The line and the buttons under the pages.
void kreRej::zbudujPrzyciski(QVBoxLayout *main)
{
    auto *linia = new QFrame(this);
    linia->setFrameShape(QFrame::HLine);
    linia->setFrameShadow(QFrame::Sunken);
    main->addWidget(linia);
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch(1);
    cmdWstecz = new QPushButton(QStringLiteral("< &Wstecz"), this);
    cmdDalej = new QPushButton(kDalej, this);
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdWstecz->setObjectName(QStringLiteral("cmdWstecz"));
    cmdDalej->setObjectName(QStringLiteral("cmdDalej"));
    cmdAnuluj->setObjectName(QStringLiteral("cmdAnuluj"));
    cmdDalej->setDefault(true);
    // Only "Dalej" may act as the default button, so Enter leads forward even when the focus is on
    // "Wstecz" or in a text field.
    cmdDalej->setAutoDefault(true);
    cmdWstecz->setAutoDefault(false);
    cmdAnuluj->setAutoDefault(false);
    for (QPushButton *b : {cmdWstecz, cmdDalej, cmdAnuluj}) {
        b->setMinimumWidth(90);
        przyciski->addWidget(b);
    }
    // Index 3 counts the stretch as item 0, "Wstecz" as 1 and "Dalej" as 2, so the gap of 12 falls
    // between "Dalej" and "Anuluj". Another button in the loop would call for a new index.
    przyciski->insertSpacing(3, 12);
    main->addLayout(przyciski);
}

// Brings the built window to its first step and fills the lists. Each reading has its own error
// handling, here or in RejestryWypelnij, so one list that fails is reported and the rest still
// load.
void kreRej::zaladujStart()
{
    core::Klepsydra busy;
    Plansza = QStringLiteral("Start");
    pokaz(QStringLiteral("pboxStart"));
    tytul(kTytulStart);
    cmdWstecz->setVisible(false);
    try {
        lstRejestry->setDatabase(&m_db);
        lstRejestry->setSource(bezUkrytych(zrodloListy()));
        lstRejestry->refresh();
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":Form_Load"));
    }
    RejestryWypelnij();
    // The first component has a single entry and is locked. PostacNumeru relies on that when it
    // writes "Numer" for it as fixed text.
    forms_common::ControlEnable(cmbNumS1, false);
    const QPair<QString, QString> first = templateFirstChoice();
    cmbNumS1->addEntry(first.first, first.second);
    cmbNumS1->setCurrentIndex(0);
    {
        // Without the blockers each added entry or changed index could run PrzykladNumeracji on
        // half-filled combos. Nothing is lost, as the example is worked out on entering its page.
        const QSignalBlocker b2(cmbNumS2), b3(cmbNumS3);
        for (platform::controls::WolCombo *c : {cmbNumS2, cmbNumS3})
            for (const auto &[text, value] : templateDateChoices())
                c->addEntry(text, value);
        const auto [s2, s3] = skladnikiPoczatkowe();
        // The defaults are set only after the entries exist, since they are chosen from among
        // them.
        ComboUstaw(cmbNumS2, s2);
        ComboUstaw(cmbNumS3, s3);
    }
    try {
        ListyWypelnij();
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":Form_Load"));
    }
}

// Narrows a register query to what the user may see; used for the list of existing names and for
// both choice combos.
QString kreRej::bezUkrytych(const QString &sql) const
{
    // The registers hidden from the user are not shown; when the list of
    // them cannot be read, none is.
    const TabeleRejestru &t = tabeleRejestru(m_rodzaj);
    try {
        return core::ComboWykFilterSql(sql, core::UserWykLista(t.rejestr), t.klucz);
    } catch (...) {
        core::ErrorLog(windowTitle() + QStringLiteral(":UserWykLista"));
        // Puts a false condition before the sort, so "SELECT k, nazwa FROM r ORDER BY nazwa"
        // becomes "SELECT k, nazwa FROM r WHERE 0 ORDER BY nazwa" and gives no rows. The query
        // passed in therefore needs ORDER in capitals, once, and no WHERE of its own.
        return core::ComboWykFilterSql(sql, QString(), t.klucz).replace(QLatin1String("ORDER"),
                                                                        QLatin1String("WHERE 0 ORDER"));
    }
}

// Fills the combos of the Modyfikuj and Usun pages from one query. Runs at loading and again after
// a deletion, and ends with no register chosen in either.
void kreRej::RejestryWypelnij()
{
    const TabeleRejestru &t = tabeleRejestru(m_rodzaj);
    const QString sql = bezUkrytych(QStringLiteral("SELECT %1, nazwa FROM %2 ORDER BY nazwa").arg(t.klucz, t.rejestr));
    try {
        for (platform::controls::WolCombo *c : {cmbRejestrMod, cmbRejestrUsun}) {
            c->setSource(sql);
            c->requery();
        }
        // No register chosen shows "(brak)".
        cmbRejestrMod->setCurrentIndex(0);
        cmbRejestrUsun->setCurrentIndex(0);
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":Form_Load"));
    }
}

// An unknown name leaves the present page standing, without an error; names have to match those
// given to nowyPanel.
void kreRej::pokaz(const QString &panelName)
{
    if (QWidget *p = m_panele.value(panelName))
        m_strony->setCurrentWidget(p);
}

void kreRej::tytul(const QString &text)
{
    labTytul->setText(text);
}

// Joins the component values into the numbering template. The components bring their own slashes
// and only the free text gets one here: with the starting choices and the text "KP", the first
// component is followed by "/Miesiąc/Rok[2]/KP". An empty text adds no trailing slash.
QString kreRej::Szablon() const
{
    QString s = ComboWartosc(cmbNumS1).toString() + ComboWartosc(cmbNumS2).toString()
        + ComboWartosc(cmbNumS3).toString();
    if (!txtNumPo->text().isEmpty())
        s += QLatin1Char('/') + txtNumPo->text();
    return s;
}

void kreRej::PrzykladNumeracji()
{
    // Until cmbNumS1 has its entry the template lacks its first part, so there is no example to
    // show.
    if (!labPrzykNum || !cmbNumS1 || cmbNumS1->count() == 0)
        return;
    labPrzykNum->setText(QStringLiteral("Przykładowe numery:\n")
                         + PrzykladoweNumery(Szablon(), obNumMiesieczna->isChecked(), m_dzis));
}

// The readable counterpart of Szablon: it takes the visible texts of the combos instead of their
// values, so it has to add the slashes itself. A component with an empty value is skipped together
// with its slash.
QString kreRej::PostacNumeru() const
{
    QString s = QStringLiteral("Postać numeru: Numer");
    for (const platform::controls::WolCombo *c : {cmbNumS2, cmbNumS3})
        if (!ComboWartosc(c).toString().isEmpty())
            s += QLatin1Char('/') + c->currentText();
    if (!txtNumPo->text().isEmpty())
        s += QLatin1Char('/') + txtNumPo->text();
    return s;
}

QString kreRej::bool2tak(bool b) const
{
    return b ? QStringLiteral("Tak") : QStringLiteral("Nie");
}

// Decides whether the step in Plansza may be left; false keeps the user there, after a message, a
// reported error or the user's own answer. Steps without a branch, such as NumCiaglosc and
// Poczatkowe, pass. On the Usun step it also fills m_zawartosc, which the following page needs.
bool kreRej::waliduj()
{
    if (Plansza == QLatin1String("Start")) {
        // Every road is checked against the user's level: the wizard may be
        // reached by other ways than its menu command.
        if (!core::UserKreatorRejestrow()) {
            ask().komunikat(core::MessageBox::Information, tytulProgramu(), kBrakPrawaKreatora);
            return false;
        }
        // The right to create is asked only on the creating road; a user without it can still go
        // on to modify or delete.
        if (opNowy->isChecked() && !core::UserTworzyRejestry()) {
            ask().komunikat(core::MessageBox::Information, tytulProgramu(), kBrakPrawaTworzenia);
            opNowy->setFocus();
            return false;
        }
    } else if (Plansza == QLatin1String("Modyfikuj")) {
        // A null value stands for "(brak)". A register hidden from the user gets the same message
        // as no choice, so the answer does not reveal that it exists.
        const QVariant id = ComboWartosc(cmbRejestrMod);
        if (id.isNull()
            || core::UserRejestrUkryty(tabeleRejestru(m_rodzaj).rejestr, qint32(id.toLongLong()))) {
            ask().komunikat(core::MessageBox::Information, tytulProgramu(), kWybierzRejestr);
            cmbRejestrMod->setFocus();
            return false;
        }
    } else if (Plansza == QLatin1String("Usun")) {
        const QVariant id = ComboWartosc(cmbRejestrUsun);
        if (id.isNull()) {
            ask().komunikat(core::MessageBox::Information, tytulProgramu(), kWybierzRejestr);
            cmbRejestrUsun->setFocus();
            return false;
        }
        // Any result other than Edycja stops here, before the contents are counted; OdmowaPrawa
        // picks the text from the result and the given refusal.
        if (const core::Prawo prawo = PrawoUsunieciaRejestru(m_rodzaj, qint32(id.toLongLong()));
            prawo != core::Prawo::Edycja) {
            ask().komunikat(core::MessageBox::Information, tytulProgramu(), core::OdmowaPrawa(prawo, kBrakPrawaUsun));
            cmbRejestrUsun->setFocus();
            return false;
        }
        try {
            core::Klepsydra busy;
            // The counts are kept for the question below and for PodsumowanieUsun on the next
            // page. If they cannot be read the step is refused, so nobody confirms a deletion
            // without knowing its extent.
            m_zawartosc = ZawartoscRejestruPolicz(m_db, m_rodzaj, qint32(id.toLongLong()));
        } catch (...) {
            core::ErrorReport(windowTitle() + QStringLiteral(":cmdDalej_Click"));
            return false;
        }
        // An empty register goes on without a question. A single report is enough to ask, even
        // with no documents.
        if (m_zawartosc.dokumenty + m_zawartosc.raporty > 0
            && !ask().pytanie(core::MessageBox::Question, tytulProgramu(), pytanieUsun(), false))
            return false;
    } else if (Plansza == QLatin1String("Nowy")) {
        if (txtNazwa->text().isEmpty()) {
            ask().komunikat(core::MessageBox::Information, tytulProgramu(),
                            QStringLiteral("Wprowadź nazwę rejestru i spróbuj ponownie."));
            txtNazwa->setFocus();
            return false;
        }
    } else if (Plansza == QLatin1String("Dokumenty")) {
        return DokumentyWaliduj();
    } else if (Plansza == QLatin1String("NumSklad")) {
        // Looks at the visible texts, so the captions of the choices have to keep the words
        // "Miesiąc" and "Rok". Monthly numbering starts again at 1 each month; without the month
        // in it, the first number of January and that of February would read the same.
        const QString teksty = cmbNumS1->currentText() + cmbNumS2->currentText() + cmbNumS3->currentText();
        if (obNumMiesieczna->isChecked() && !teksty.contains(QStringLiteral("Miesiąc"))) {
            ask().komunikat(core::MessageBox::Information, tytulProgramu(), kMiesiacWymagany);
            cmbNumS1->setFocus();
            return false;
        }
        // A missing year is allowed, so this only asks: "yes" keeps the user on the page to change
        // the number, "no" lets the wizard go on.
        if (!teksty.contains(QStringLiteral("Rok"))
            && ask().pytanie(core::MessageBox::Question, tytulProgramu(), kBrakRoku, true)) {
            cmbNumS1->setFocus();
            return false;
        }
    }
    return true;
}

// Leaves the current step forward once waliduj agrees. Each branch sets Plansza, the page and the
// title together; changing one without the others would make the next click act on a step the user
// does not see.
void kreRej::cmdDalej_Click()
{
    if (m_koniec || !waliduj())
        return;
    core::Klepsydra busy;
    // Takes the focus off the page about to be hidden. Branches with an input of their own move it
    // on; elsewhere it stays on "Dalej", so Enter continues.
    cmdDalej->setFocus();
    // p is the step being left; the branches below already write the next one into Plansza.
    const QString p = Plansza;
    if (p == QLatin1String("Start")) {
        cmdWstecz->setVisible(true);
        if (opModyfikuj->isChecked()) {
            Plansza = QStringLiteral("Modyfikuj");
            pokaz(QStringLiteral("pboxModyfikuj"));
            tytul(kTytulModyfikuj);
            cmbRejestrMod->setFocus();
        } else if (opUsun->isChecked()) {
            Plansza = QStringLiteral("Usun");
            pokaz(QStringLiteral("pboxUsun"));
            tytul(kTytulUsun);
            cmbRejestrUsun->setFocus();
        } else {
            Plansza = QStringLiteral("Nowy");
            pokaz(QStringLiteral("pboxNowy"));
            tytul(tytulNowy(true));
            txtNazwa->setFocus();
        }
    } else if (p == QLatin1String("Modyfikuj")) {
        // The parameter dialog opens once the wizard has closed.
        m_doZmiany = qint32(ComboWartosc(cmbRejestrMod).toLongLong());
        accept();
    } else if (p == QLatin1String("Usun")) {
        Plansza = QStringLiteral("SprawdzUsun");
        pokaz(QStringLiteral("pboxSprawdz"));
        tytul(tytulSprawdzUsun());
        cmdDalej->setText(QStringLiteral("Usuń"));
        // Shows the counts taken by waliduj on the page before; they are not read again here.
        PodsumowanieUsun(m_zawartosc.dokumenty, m_zawartosc.raporty);
    } else if (p == QLatin1String("Nowy")) {
        Plansza = QStringLiteral("Dokumenty");
        pokaz(QStringLiteral("pboxDokumenty"));
        tytul(tytulDokumenty(true));
        if (QWidget *f = fokusDokumenty())
            f->setFocus();
    } else if (p == QLatin1String("Dokumenty")) {
        Plansza = QStringLiteral("NumCiaglosc");
        pokaz(QStringLiteral("pboxNumCiaglosc"));
        tytul(kTytulCiaglosc);
    } else if (p == QLatin1String("NumCiaglosc")) {
        Plansza = QStringLiteral("NumSklad");
        pokaz(QStringLiteral("pboxNumSklad"));
        tytul(kTytulSklad);
        PrzykladNumeracji();
    } else if (p == QLatin1String("NumSklad") && maPoczatkowe()) {
        // This branch has to stand before the next one, which also accepts NumSklad: kinds with
        // starting settings turn off here, the others go straight to the summary.
        Plansza = QStringLiteral("Poczatkowe");
        pokaz(QStringLiteral("pboxPocz"));
        tytul(kTytulPoczatkowe);
    } else if (p == QLatin1String("NumSklad") || p == QLatin1String("Poczatkowe")) {
        Plansza = QStringLiteral("Sprawdz");
        pokaz(QStringLiteral("pboxSprawdz"));
        tytul(tytulSprawdz());
        cmdDalej->setText(QStringLiteral("Utwórz"));
        // Built anew at each entry, so changes made after going back appear in the summary.
        PodsumowanieNowy();
    } else if (p == QLatin1String("Sprawdz")) {
        // If Utworz fails, the step and the entered values stay, so the user can go back, correct
        // them and try again.
        if (Utworz())
            koniecPokaz(QStringLiteral("Rejestr o nazwie: ") + nazwaRejestru()
                        + QStringLiteral(" został utworzony. Parametry rejestru możesz zmienić poleceniem "
                                         "\"Parametry rejestru...\" z menu \"Narzędzia\"."));
    } else if (p == QLatin1String("SprawdzUsun")) {
        if (Usun()) {
            // The name is taken from the combo before PoUsunieciu runs, because that refills the
            // combo and resets it to "(brak)".
            koniecPokaz(QStringLiteral("Rejestr o nazwie: ") + cmbRejestrUsun->currentText()
                        + QStringLiteral(" został poprawnie usunięty. "));
            PoUsunieciu();
        }
    }
}

// Walks the same roads backwards. Nothing is checked or cleared, so the values entered on later
// pages are still there when the user comes forward again.
void kreRej::cmdWstecz_Click()
{
    if (m_koniec)
        return;
    core::Klepsydra busy;
    const QString p = Plansza;
    if (p == QLatin1String("Nowy") || p == QLatin1String("Modyfikuj") || p == QLatin1String("Usun")) {
        Plansza = QStringLiteral("Start");
        pokaz(QStringLiteral("pboxStart"));
        tytul(kTytulStart);
        // Start is the first step, with nothing to go back to; cmdDalej_Click shows the button
        // again on leaving it.
        cmdWstecz->setVisible(false);
    } else if (p == QLatin1String("Dokumenty")) {
        Plansza = QStringLiteral("Nowy");
        pokaz(QStringLiteral("pboxNowy"));
        tytul(tytulNowy(false));
    } else if (p == QLatin1String("NumCiaglosc")) {
        Plansza = QStringLiteral("Dokumenty");
        pokaz(QStringLiteral("pboxDokumenty"));
        tytul(tytulDokumenty(false));
        if (QWidget *f = fokusDokumenty())
            f->setFocus();
    } else if (p == QLatin1String("NumSklad")) {
        Plansza = QStringLiteral("NumCiaglosc");
        pokaz(QStringLiteral("pboxNumCiaglosc"));
        tytul(kTytulCiaglosc);
    } else if (p == QLatin1String("Poczatkowe")) {
        Plansza = QStringLiteral("NumSklad");
        pokaz(QStringLiteral("pboxNumSklad"));
        tytul(kTytulSklad);
    } else if (p == QLatin1String("Sprawdz")) {
        // On this page the button read "Utwórz"; the step before only leads on, so the usual text
        // returns. The deleting road below does the same for "Usuń".
        cmdDalej->setText(kDalej);
        // Mirrors the fork in cmdDalej_Click, so going back shows the page the user came from.
        if (maPoczatkowe()) {
            Plansza = QStringLiteral("Poczatkowe");
            pokaz(QStringLiteral("pboxPocz"));
            tytul(kTytulPoczatkowe);
        } else {
            Plansza = QStringLiteral("NumSklad");
            pokaz(QStringLiteral("pboxNumSklad"));
            tytul(kTytulSklad);
        }
    } else if (p == QLatin1String("SprawdzUsun")) {
        cmdDalej->setText(kDalej);
        Plansza = QStringLiteral("Usun");
        pokaz(QStringLiteral("pboxUsun"));
        tytul(kTytulUsun);
    }
}

// Strips control characters, which can get into the field by pasting, before the name is used.
QString kreRej::nazwaRejestru() const
{
    return core::TekstBezZnakowSterujacych(txtNazwa->text());
}

// Puts the wizard into its final state after a register was created or deleted. m_koniec makes
// both step handlers return at once, so the finished operation cannot run a second time. The
// cancel button keeps its connection to reject and changes only its text and its role as default.
void kreRej::koniecPokaz(const QString &tekst)
{
    m_koniec = true;
    cmdWstecz->setVisible(false);
    cmdDalej->setVisible(false);
    cmdAnuluj->setText(QStringLiteral("Zamknij"));
    cmdAnuluj->setDefault(true);
    tytul(QStringLiteral("Kliknij Zamknij aby zakończyć pracę kreatora."));
    pokaz(QStringLiteral("pboxKoniec"));
    txtKoniec->setPlainText(tekst);
    cmdAnuluj->setFocus();
}

void kreRej::PodsumowanieNowy()
{
    txtParam->setPlainText(PodsumowanieNowyLinie().join(QLatin1Char('\n')));
}

// Reports are listed only for Kasa, as the other kinds have none to show.
void kreRej::PodsumowanieUsun(qint64 dokumenty, qint64 raporty)
{
    QStringList linie{QStringLiteral("Rejestr: ") + cmbRejestrUsun->currentText(),
                      QStringLiteral("Liczba dokumentów: ") + QString::number(dokumenty)};
    if (m_rodzaj == RodzajRejestru::Kasa)
        linie << QStringLiteral("Liczba raportów kasowych: ") + QString::number(raporty);
    linie << QStringLiteral("Operacja: Usunięcie rejestru.");
    txtParam->setPlainText(linie.join(QLatin1Char('\n')));
}

// Creates the register from the columns gathered on the pages. Only Gotowe counts as success; any
// other result leaves the wizard on the summary page. The id handed back goes to PoUtworzeniu,
// which tells the rest of the program.
bool kreRej::Utworz()
{
    core::Klepsydra busy;
    qint32 id = 0;
    if (UtworzRejestr(m_db, m_rodzaj, KolumnyNowe(), windowTitle(), ask(), &id) != WynikKreatora::Gotowe)
        return false;
    PoUtworzeniu(id);
    return true;
}

bool kreRej::Usun()
{
    core::Klepsydra busy;
    // Read from the combo again, which still holds the choice checked on the Usun page, as that
    // page is out of reach while the summary is shown.
    const qint32 id = qint32(ComboWartosc(cmbRejestrUsun).toLongLong());
    // Input given while the register's rows go is dropped (the deletion is
    // one transaction: it cannot stop halfway).
    forms_common::PracaKrokami praca(QStringLiteral("Usuwanie rejestru"));
    // praca is a local object, so it lasts until UsunRejestr has returned, and its krok is called
    // from within the deletion.
    return UsunRejestr(m_db, m_rodzaj, id, windowTitle(), ask(), praca.krok()) == WynikKreatora::Gotowe;
}

// Brings the open program up to date with the new register. The lists are refreshed first, so that
// the register can be found in them when it is made current.
void kreRej::PoUtworzeniu(qint32 id)
{
    const TabeleRejestru &t = tabeleRejestru(m_rodzaj);
    ParRejKontekst &k = ParRejKontekstGet();
    // The header's combo is refilled without taking it for the user's choice.
    k.listyOdswiez(t.rejestr);
    // With no register of the kind current (the first one made), the new
    // register becomes current as if the user chose it, so that the next
    // "Nowy" opens a document in it; another current register stays.
    if (k.biezacyId(m_rodzaj) <= 0 && id > 0 && k.rejestrWybierz(m_rodzaj, id))
        return;
    // Reached when another register was already current or rejestrWybierz returned false. The
    // change is then announced for Kasa and Pbk, not for Bank.
    if (m_rodzaj != RodzajRejestru::Bank)
        k.rejestrZmieniony(m_rodzaj);
}

// Brings the program up to date after a deletion, in order: the register lists, then the current
// register, which may have been the deleted one, then the open document windows, which depend on
// it.
void kreRej::PoUsunieciu()
{
    const TabeleRejestru &t = tabeleRejestru(m_rodzaj);
    ParRejKontekst &k = ParRejKontekstGet();
    k.listyOdswiez(t.rejestr);
    k.rejestrOdczytaj(m_rodzaj);
    // Names of the windows that show documents of this kind: two for Kasa, two for Bank, one for
    // Pbk. A new window listing such documents has to be added here, or it keeps showing deleted
    // rows.
    const QStringList listy = m_rodzaj == RodzajRejestru::Kasa
        ? QStringList{QStringLiteral("karKADOK"), QStringLiteral("karKARAP")}
        : m_rodzaj == RodzajRejestru::Bank ? QStringList{QStringLiteral("karBADOK"), QStringLiteral("karBAPOZ")}
                                           : QStringList{QStringLiteral("karBAPBK")};
    for (const QString &name : listy)
        if (auto *m = forms_common::FormMember<forms_common::WndKarRefresh>(forms_common::FormFind(name)))
            m->KarRefresh(false);
    // The wizard's own lists no longer offer the deleted register.
    RejestryWypelnij();
}

} // namespace registers
