/*
 * Builds the dialog that edits a copy of the stored report style, and the sample page that draws
 * this copy. A user's change goes from a control into m_styl and then through zmiana, which
 * repaints the sample; StylPokaz and ElementPokaz carry the record back into the controls with
 * m_pokazuje raised, so the handlers do not take the program's own settings for edits. The sample
 * and the handlers hold references into m_styl, so the record is changed in place. Element styles
 * travel as texts of four numbers, read by ElementRozbij and written by ElementZloz. The database
 * is read on opening and when "Standard" is switched off, and written by cmdZapisz_Click.
 */
#include "reports/rapParStyl.h"

#include "core/kontekst.h"
#include "core/rozmowa.h"
#include "forms_common/list/pasma.h"
#include "platform/controls/wolcolor.h"
#include "platform/controls/wolcombo.h"
#include "platform/db/database.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

namespace {

// The number a part begins with (a sign allowed); 0 when none.
qint64 liczbaCzesci(const QString &t)
{
    const QString s = t.trimmed();
    int end = 0;
    if (end < s.size() && (s[end] == QLatin1Char('-') || s[end] == QLatin1Char('+')))
        ++end;
    while (end < s.size() && s[end].isDigit())
        ++end;
    bool ok = false;
    // " -5x" is trimmed to "-5x", end stops at 2 and the result is -5. An empty text, a lone sign
    // or a number beyond 64 bits makes the conversion fail and gives 0.
    const qint64 v = s.left(end).toLongLong(&ok);
    return ok ? v : 0;
}

// The list texts of the elements, in the record's order.
const std::array<const char *, 13> kElementy{
    "Nagłówek raportu", "Identyfikator raportu", "Tytuł raportu", "Podtytuł raportu", "Filtr - warunek",
    "Nagłówki kolumn", "Pola tekstowe tabeli", "Pola liczbowe tabeli", "Pola daty tabeli", "Pola sum",
    "Pola uwag", "Opisy pól", "Pola, teksty inne"};

// These positions match kElementy, the rows of listElementy and the indexes of m_styl.elementy.
// Moving one without the others would give a text the style of its neighbour.
enum { eNaglowek, eIdent, eTytul, ePodtytul, eFiltr, eNagKolum, eText, eNume, eData, eSuma, eUwag, eOpis, eInne };

// Frame and line styles: the report engine's line styles 0, 1, 3, 4.
void linie(platform::controls::WolCombo *c)
{
    // The second argument is what the record stores in RapRamStyl and RapLinieStyl, and styl()
    // turns the same numbers into pens. The value 2 is not offered.
    c->addEntry(QStringLiteral("(brak)"), 0);
    c->addEntry(QStringLiteral("Ciągła"), 1);
    c->addEntry(QStringLiteral("Przerywana"), 3);
    c->addEntry(QStringLiteral("Punktowa"), 4);
}

// A stored number outside 0, 3 and 4 becomes a solid line, so an unexpected value still shows as a
// line and does not make the frame vanish.
Qt::PenStyle styl(int v)
{
    switch (v) {
    case 0: return Qt::NoPen;
    case 3: return Qt::DashLine;
    case 4: return Qt::DotLine;
    default: return Qt::SolidLine;
    }
}

// The value 1 is answered with black before RapKolor is asked, and a value that RapKolor cannot
// resolve ends as black too. ElementPokaz treats 1 differently: it takes the window's own text
// colour.
QColor kolor(qint64 v)
{
    if (v == 1)
        return QColor(Qt::black);
    if (const std::optional<QColor> c = RapKolor(v))
        return *c;
    return QColor(Qt::black);
}

} // namespace

ElementStyl ElementRozbij(const QString &tekst)
{
    ElementStyl e;
    // A text without a comma is not read as a lone bold flag: "1" gives four zeros, while "1,"
    // gives bold.
    if (!tekst.contains(QLatin1Char(',')))
        return e;
    const QStringList czesci = tekst.split(QLatin1Char(','));
    // The index is checked first, so a text with fewer than four parts is read without going past
    // the end of the list.
    auto czesc = [&czesci](int i) { return i < czesci.size() ? liczbaCzesci(czesci[i]) : 0; };
    e.bold = int(czesc(0));
    e.italic = int(czesc(1));
    e.underline = int(czesc(2));
    // The colour is the rest of the text after the third comma.
    QString reszta;
    // The remaining parts are joined again, but liczbaCzesci stops at the first character that is
    // no digit: "0,0,0,255,7" gives the rest "255,7" and the colour 255.
    if (czesci.size() > 3)
        reszta = QStringList(czesci.mid(3)).join(QLatin1Char(','));
    // The narrowing to 32 bits lets both spellings of a system colour meet: 2147483654 becomes
    // -2147483642, the value of kKolorRamkiOkna.
    e.kolor = qint32(liczbaCzesci(reszta));
    return e;
}

// arg() fills the lowest numbered place still open, so the order of the calls is the order of the
// parts. ElementRozbij turns the result back into an equal ElementStyl.
QString ElementZloz(const ElementStyl &e)
{
    return QStringLiteral("%1,%2,%3,%4").arg(e.bold).arg(e.italic).arg(e.underline).arg(e.kolor);
}

// The whole-number division is the test and the rounding uses the fraction: 9 / 10 is 0, so 9
// gives 1 pixel; 15 passes the test and 1.5 rounds to 2; 70 gives 7. Zero, the "Włos" entry, and
// negative values give 1.
int StylGruboscPiksele(int grubosc)
{
    return grubosc / 10 > 0 ? int(std::lround(grubosc / 10.0)) : 1;
}

// Used in two places that must agree: StylStandard writes these texts into the record, and the
// sample falls back on them for an element whose stored text is empty.
QString StylStandardElementu(size_t element)
{
    return element == eIdent || element == eTytul || element == eNagKolum ? QStringLiteral("1,0,0,0")
                                                                            : QStringLiteral("0,0,0,0");
}

// ---- the sample page -----------------------------------------------------------

PrzykladStylu::PrzykladStylu(const RapStylRekord &s, QWidget *parent)
    : QWidget(parent), m_styl(s)
{
    // The record is held by reference, not copied, so a changed style needs no more than update()
    // to show. It has to stay in existence for as long as the sample can be painted.
    setObjectName(QStringLiteral("picStrona"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A fixed size keeps the proportions of the page; paintEvent takes its scale from the width
    // alone.
    setFixedSize(sizeHint());
}

// Both sides are rounded up to whole pixels: 2535 / 12 is 211.25 and gives 212, 3405 / 12 is
// 283.75 and gives 284.
QSize PrzykladStylu::sizeHint() const
{
    // 2535 × 3405 twips at 12 twips a pixel.
    return {212, 284};
}

// Any place other than "Prawy" gives the left position, the empty one included; paintEvent tests
// for the empty place itself and then draws no logo.
int PrzykladStylu::logoX() const
{
    return m_styl.RapLogoMiejsce == QLatin1String("Prawy") ? 1500 : 150;
}

// Just the left logo pushes the texts aside: its shadow ends at 150 + 855 = 1005, so they start at
// 1020. With the logo on the right they run from 150 to 1450 and stop before its box, which begins
// at 1470.
int PrzykladStylu::tekstyX() const
{
    return m_styl.RapLogoMiejsce == QLatin1String("Lewy") ? 1020 : 150;
}

void PrzykladStylu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, false);
    // From here on coordinates are twips of the sample page. At 212 pixels the scale is about
    // 0.0836, and px, its inverse, about 11.96 twips. What is drawn later covers what was drawn
    // before, so the shadows come first.
    const double sk = width() / 2535.0;
    p.scale(sk, sk);
    const double px = 1.0 / sk;   // one screen pixel in twips
    auto ramka = [&](QRectF r, int stylLinii, const QColor &c, double grubosc, const QColor &tlo) {
        // An invalid colour, passed as {}, means no fill. The fill comes before the test of the
        // line style, so a frame of style 0 still has its background.
        if (tlo.isValid())
            p.fillRect(r, tlo);
        if (stylLinii == 0)
            return;
        // The thickness comes in screen pixels, but the painter is scaled, so it is first turned
        // into twips: 2 pixels are about 23.9 twips, which the scale brings back to 2. The pen
        // must not be cosmetic, or the twips would be taken as pixels.
        QPen pen(c, grubosc * px, styl(stylLinii));
        pen.setCosmetic(false);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    };
    auto tekst = [&](int x, int y, int szer, Qt::Alignment a, const QString &t, size_t element, double pt = 8.25,
                     bool pogrubiony = false) {
        const QString st = m_styl.elementy[element];
        // An empty element text takes the standard style of that element; a text that is there is
        // used as it stands, even when it sets nothing.
        const ElementStyl e = st.isEmpty() ? ElementRozbij(StylStandardElementu(element)) : ElementRozbij(st);
        QFont f(QStringLiteral("Liberation Sans"));
        // The font size is given in twips like the other measures: 8.25 points times 20 is 165,
        // which the scale turns into about 14 pixels.
        f.setPixelSize(int(pt * 20));
        // A flag counts only when it is exactly 1. The pogrubiony argument matters just for an
        // element with no stored text.
        f.setBold(e.bold == 1 || (st.isEmpty() && pogrubiony));
        f.setItalic(e.italic == 1);
        f.setUnderline(e.underline == 1);
        p.setFont(f);
        p.setPen(st.isEmpty() ? QColor(Qt::black) : kolor(e.kolor));
        p.drawText(QRectF(x, y, szer, 260), int(a | Qt::AlignTop), t);
    };
    const bool standard = m_styl.RapStandard != QLatin1String("0");
    (void)standard;
    // The header frame and its shadow (the shadow has the frame's colour).
    const QColor kolRamki = kolor(m_styl.RapRamKolLini);
    // The shadow is the same rectangle moved 30 twips right and down. The frame drawn next covers
    // it except for a strip along two edges.
    if (m_styl.RapRamCien != 0)
        p.fillRect(QRectF(120, 120, 2295, 615), kolRamki);
    ramka(QRectF(90, 90, 2295, 615), m_styl.RapRamStyl, kolRamki, StylGruboscPiksele(m_styl.RapRamGrub),
          kolor(m_styl.RapRamKolTla));
    // The logo with its frame and shadow.
    if (!m_styl.RapLogoMiejsce.isEmpty()) {
        // The shadow stands at x and the white box 30 twips up and to the left of it, so a strip
        // of the shadow stays visible when it is switched on.
        const int x = logoX();
        if (m_styl.RapLogoCien != 0)
            p.fillRect(QRectF(x, 150, 855, 525), Qt::black);
        p.fillRect(QRectF(x - 30, 120, 855, 525), Qt::white);
        if (m_styl.RapLogoRamka != 0) {
            p.setPen(QPen(kolor(m_styl.RapLogoKolRamki), px));
            p.drawRect(QRectF(x - 30, 120, 855, 525));
        }
        // The picture leaves 30 twips free on each side of the box, 795 of 855 across and 465 of
        // 525 down. Without a company logo the empty box still shows where it would stand.
        if (!m_logo.isNull())
            p.drawImage(QRectF(x, 150, 795, 465), m_logo);
    }
    const int tx = tekstyX();
    tekst(tx, 120, 1300, Qt::AlignLeft, QStringLiteral("Nazwa firmy..."), eNaglowek);
    tekst(tx, 300, 1300, Qt::AlignLeft, QStringLiteral("Adres firmy..."), eNaglowek);
    tekst(tx, 480, 1300, Qt::AlignLeft, QStringLiteral("Telefony..."), eNaglowek);
    tekst(1740, 810, 675, Qt::AlignRight, QStringLiteral("QA-57"), eIdent, 8.25, true);
    tekst(300, 780, 1500, Qt::AlignLeft, QStringLiteral("Tytuł raportu"), eTytul, 9.75, true);
    tekst(300, 1050, 1800, Qt::AlignLeft, QStringLiteral("Podtytuł raportu"), ePodtytul);
    tekst(90, 1350, 2300, Qt::AlignLeft, QStringLiteral("Filtr - warunek wyboru"), eFiltr);
    // The table, its lines and the sum box in the table line style.
    const QColor kolLinii = kolor(m_styl.RapLinieKolor);
    // The table frame is one pixel wide with no fill; the thickness in RapRamGrub belongs to the
    // header frame alone.
    ramka(QRectF(90, 1620, 2295, 1005), m_styl.RapLinieStyl, kolLinii, 1, {});
    // With the style 0 the inner lines have to be left out as well, as ramka skips just the
    // outline.
    if (m_styl.RapLinieStyl != 0) {
        p.setPen(QPen(kolLinii, px, styl(m_styl.RapLinieStyl)));
        p.drawLine(QLineF(690, 1620, 690, 2610));
        p.drawLine(QLineF(1710, 1620, 1710, 2610));
        for (int y : {1890, 2130, 2370})
            p.drawLine(QLineF(90, y, 2370, y));
    }
    tekst(120, 1650, 560, Qt::AlignLeft, QStringLiteral("Nagł."), eNagKolum, 8.25, true);
    tekst(720, 1650, 980, Qt::AlignLeft, QStringLiteral("Nagł.kol."), eNagKolum, 8.25, true);
    tekst(1770, 1650, 600, Qt::AlignLeft, QStringLiteral("Nag."), eNagKolum, 8.25, true);
    // The rows of text start 30 twips below the lines drawn at 1890, 2130 and 2370, so the two
    // lists of heights must be changed together.
    for (int y : {1920, 2160, 2400}) {
        tekst(120, y, 560, Qt::AlignLeft, QStringLiteral("Tekst..."), eText);
        tekst(690, y, 1005, Qt::AlignHCenter, QStringLiteral("01.01.2000"), eData);
        tekst(1740, y, 615, Qt::AlignRight, QStringLiteral("123,45"), eNume);
    }
    ramka(QRectF(1590, 2670, 795, 255), m_styl.RapLinieStyl, kolLinii, 1, {});
    // The sum agrees with the column above it: three rows of 123,45 make 370,35.
    tekst(1650, 2700, 675, Qt::AlignRight, QStringLiteral("370,35"), eSuma);
    tekst(90, 2670, 1400, Qt::AlignLeft, QStringLiteral("Uwaga..."), eUwag);
    tekst(90, 3030, 1200, Qt::AlignLeft, QStringLiteral("Opis pola:"), eOpis);
    tekst(1320, 3030, 1065, Qt::AlignRight, QStringLiteral("Inne pole"), eInne);
}

// ---- the dialog --------------------------------------------------------------

rapParStyl::rapParStyl(platform::db::Database &db, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_db(db)
{
    core::Klepsydra busy;
    setObjectName(QStringLiteral("rapParStyl"));
    setWindowTitle(QStringLiteral("Styl raportów"));
    // The record is filled before zbuduj runs, because the sample is built around it and the
    // controls are later set from it.
    RepStyleRead(m_db, m_styl);
    zbuduj();
    picStrona->setLogo(LogoFirmy(m_db));
    // The stored values are shown whether or not the standard style is on.
    const bool bylStandard = m_styl.RapStandard != QLatin1String("0");
    // StylPokaz writes "0" into RapStandard, so the state is taken beforehand and put back after
    // it. A stored text other than "0", the empty one too, counts as the standard style and is
    // kept as "1".
    StylPokaz();
    m_styl.RapStandard = bylStandard ? QStringLiteral("1") : QStringLiteral("0");
    // This changes the look of the box and nothing else: the switch itself hangs on the presses
    // caught in eventFilter, not on a signal of the box.
    cbStandard->setChecked(bylStandard);
    // Where saving is not allowed the controls and the sample still work on the copy; just "OK" is
    // off. The tooltip tells a read-only database from a missing right.
    const bool zapis = !core::KontekstOkien().tylkoOdczyt();
    cmdZapisz->setEnabled(zapis);
    if (!zapis)
        cmdZapisz->setToolTip(m_db.isReadOnly() ? QStringLiteral("Baza danych jest otwarta tylko do odczytu.")
                                                : QStringLiteral("Nie masz uprawnień do zmiany stylu raportów."));
}

rapParStyl::~rapParStyl() = default;

bool rapParStyl::standard() const
{
    return cbStandard->isChecked();
}

// isVisible is also false while the dialog itself is hidden, so the answer has meaning for a
// dialog on the screen.
bool rapParStyl::podgladWidoczny() const
{
    return picStrona->isVisible();
}

void rapParStyl::zbuduj()
{
    using platform::controls::WolColor;
    using platform::controls::WolCombo;
    // The settings and the buttons form the left column, the sample the right one. The controls of
    // both tabs are made first, because the connections further down use their pointers.
    auto *glowny = new QHBoxLayout(this);
    auto *lewa = new QVBoxLayout;
    glowny->addLayout(lewa);
    tab = new QTabWidget(this);
    lewa->addWidget(tab);

    // "Nagłówek": the header frame and the logo.
    zbudujNaglowek();

    // "Elementy": the element list, its properties, the table lines.
    zbudujElementy();

    cbStandard = new QCheckBox(QStringLiteral("Standard"), this);
    cbStandard->setObjectName(QStringLiteral("cbStandard"));
    // The filter takes the presses meant for the box, so it does not flip by itself;
    // PrzelaczStandard sets its mark once the record has been changed.
    cbStandard->installEventFilter(this);
    lewa->addLayout(forms_common::przyciskiOkna(this,
                                                {{"cmdZapisz", QStringLiteral("OK"), &cmdZapisz},
                                                 {"cmdAnuluj", QStringLiteral("Anuluj"), &cmdAnuluj},
                                                 {"cmdPodglad", QStringLiteral("Podgląd >>"), &cmdPodglad}},
                                                {.enterNaPrzycisku = true, .zLewej = cbStandard}));

    // The sample gets m_styl by reference, and stays hidden until cmdPodglad_Click shows it.
    picStrona = new PrzykladStylu(m_styl, this);
    picStrona->hide();
    glowny->addWidget(picStrona, 0, Qt::AlignTop);

    // Every change the user makes is written into the record and redraws
    // the sample; it clears "Standard".
    auto liczba = [this](WolCombo *c, auto &pole) {
        // The handler keeps a reference to one field of m_styl. It stays good because later styles
        // are assigned into the same record, which lives as long as the dialog.
        connect(c, &WolCombo::clicked, this, [this, c, &pole] {
            // Nothing is stored while StylPokaz sets the controls, or while the list has no chosen
            // value, so a stored number missing from the list is not overwritten.
            if (m_pokazuje || c->value().isNull())
                return;
            pole = std::remove_reference_t<decltype(pole)>(c->value().toInt());
            zmiana();
        });
    };
    liczba(cmbObraStylLini, m_styl.RapRamStyl);
    liczba(cmbObraBrubLini, m_styl.RapRamGrub);
    liczba(cmbLinieStyl, m_styl.RapLinieStyl);
    connect(cmbLogoMiejsce, &WolCombo::clicked, this, [this] {
        // The position is tested here, not the value, because "(brak)" carries an empty text that
        // has to be stored like the other places.
        if (m_pokazuje || cmbLogoMiejsce->listIndex() < 0)
            return;
        m_styl.RapLogoMiejsce = cmbLogoMiejsce->value().toString();
        zmiana();
    });
    auto flaga = [this](QCheckBox *b, qint16 &pole) {
        // toggled is also sent when the program sets the mark, so without the test of m_pokazuje
        // merely showing a style would count as an edit.
        connect(b, &QCheckBox::toggled, this, [this, &pole](bool on) {
            if (m_pokazuje)
                return;
            pole = on ? 1 : 0;
            zmiana();
        });
    };
    flaga(cbObraCien, m_styl.RapRamCien);
    flaga(cbLogoRamka, m_styl.RapLogoRamka);
    flaga(cbLogoCien, m_styl.RapLogoCien);
    auto barwa = [this](WolColor *c, qint32 &pole) {
        connect(c, &WolColor::colorChanged, this, [this, c, &pole] {
            if (m_pokazuje)
                return;
            // The automatic entry stores the window-frame colour.
            pole = c->colorNumber() == WolColor::kAutomatic ? kKolorRamkiOkna : qint32(c->colorNumber());
            zmiana();
        });
    };
    barwa(colObraKolLini, m_styl.RapRamKolLini);
    barwa(colObraKolTla, m_styl.RapRamKolTla);
    barwa(colLogoKolRamki, m_styl.RapLogoKolRamki);
    barwa(colLinie, m_styl.RapLinieKolor);
    // A new row just brings its stored style into the property controls; the record is left as it
    // is.
    connect(listElementy, &QListWidget::currentRowChanged, this, [this] { ElementPokaz(); });
    // The three buttons and the text colour share one handler, since the style of an element is
    // one text that is rewritten whole.
    for (QToolButton *b : {cbWlasBold, cbWlasItalic, cbWlasUnder})
        connect(b, &QToolButton::toggled, this, [this] { ElementUstaw(); });
    connect(colWlasKolor, &WolColor::colorChanged, this, [this] { ElementUstaw(); });
    connect(cmdZapisz, &QPushButton::clicked, this, &rapParStyl::cmdZapisz_Click);
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdPodglad, &QPushButton::clicked, this, &rapParStyl::cmdPodglad_Click);
}

platform::controls::WolColor *rapParStyl::kolorKontrolka(const char *nazwa, bool automat)
{
    using platform::controls::WolColor;
    // The dialog is the first parent; the form layout that takes the control moves it under its
    // own group box.
    auto *c = new WolColor(this);
    c->setObjectName(QString::fromLatin1(nazwa));
    c->setAutomaticAllowed(automat);
    return c;
}

// The tab "Nagłówek": the header frame and the logo.
void rapParStyl::zbudujNaglowek()
{
    using platform::controls::WolCombo;
    auto *naglowek = new QWidget;
    auto *nl = new QVBoxLayout(naglowek);
    auto *obra = new QGroupBox(QStringLiteral("Obramowanie"), naglowek);
    auto *of = new QFormLayout(obra);
    cmbObraStylLini = new WolCombo(obra);
    cmbObraStylLini->setObjectName(QStringLiteral("cmbObraStylLini"));
    linie(cmbObraStylLini);
    of->addRow(QStringLiteral("Styl linii"), cmbObraStylLini);
    colObraKolLini = kolorKontrolka("colObraKolLini", true);
    of->addRow(QStringLiteral("Kolor linii"), colObraKolLini);
    cmbObraBrubLini = new WolCombo(obra);
    cmbObraBrubLini->setObjectName(QStringLiteral("cmbObraBrubLini"));
    // The values are twips, 20 to the point, so 1.5 pkt is stored as 30. "Włos" stores 0, which
    // the sample draws one pixel wide.
    const std::pair<const char *, int> grubosci[] = {{"Włos", 0},     {"0.5 pkt", 10}, {"1.0 pkt", 20}, {"1.5 pkt", 30},
                                                    {"2 pkt", 40},    {"2.5 pkt", 50}, {"3.0 pkt", 60}, {"3.5 pkt", 70}};
    for (const auto &[tekst, v] : grubosci)
        cmbObraBrubLini->addEntry(QString::fromUtf8(tekst), v);
    of->addRow(QStringLiteral("Grubość linii"), cmbObraBrubLini);
    colObraKolTla = kolorKontrolka("colObraKolTla", true);
    of->addRow(QStringLiteral("Kolor tła"), colObraKolTla);
    cbObraCien = new QCheckBox(QStringLiteral("Cień"), obra);
    of->addRow(QString(), cbObraCien);
    nl->addWidget(obra);
    auto *logo = new QGroupBox(QStringLiteral("Logo firmy"), naglowek);
    auto *lf = new QFormLayout(logo);
    cmbLogoMiejsce = new WolCombo(logo);
    cmbLogoMiejsce->setObjectName(QStringLiteral("cmbLogoMiejsce"));
    // The empty text means no logo, and paintEvent then leaves the box out. "Lewy" and "Prawy" are
    // the very texts that logoX and tekstyX compare with.
    cmbLogoMiejsce->addEntry(QStringLiteral("(brak)"), QString());
    cmbLogoMiejsce->addEntry(QStringLiteral("W lewym rogu"), QStringLiteral("Lewy"));
    cmbLogoMiejsce->addEntry(QStringLiteral("W prawym rogu"), QStringLiteral("Prawy"));
    lf->addRow(QStringLiteral("Lokalizacja"), cmbLogoMiejsce);
    cbLogoRamka = new QCheckBox(QStringLiteral("Dodaj ramkę"), logo);
    lf->addRow(QString(), cbLogoRamka);
    colLogoKolRamki = kolorKontrolka("colLogoKolRamki", true);
    lf->addRow(QStringLiteral("Kolor ramki"), colLogoKolRamki);
    cbLogoCien = new QCheckBox(QStringLiteral("Cień"), logo);
    lf->addRow(QString(), cbLogoCien);
    nl->addWidget(logo);
    nl->addStretch(1);
    tab->addTab(naglowek, QStringLiteral("&Nagłówek"));
}

// The tab "Elementy": the element list, its properties, the table lines.
void rapParStyl::zbudujElementy()
{
    using platform::controls::WolCombo;
    auto *elementy = new QWidget;
    auto *el = new QHBoxLayout(elementy);
    listElementy = new QListWidget(elementy);
    listElementy->setObjectName(QStringLiteral("listElementy"));
    // The row number is used as the index of the element, so the list must keep this order and
    // must not be sorted.
    for (size_t i = 0; i < kElementy.size(); ++i) {
        auto *item = new QListWidgetItem(QString::fromUtf8(kElementy[i]), listElementy);
        item->setData(Qt::UserRole, RapElementyNazwy()[i]);
    }
    listElementy->setMinimumWidth(170);
    el->addWidget(listElementy, 1);
    auto *prawa = new QVBoxLayout;
    auto *wlas = new QGroupBox(QStringLiteral("Właściwości"), elementy);
    auto *wl = new QVBoxLayout(wlas);
    txtWlasWidok = new QLineEdit(wlas);
    txtWlasWidok->setReadOnly(true);
    // The field shows the chosen element's name in its own style. It takes no focus, so the
    // keyboard passes over it.
    txtWlasWidok->setFocusPolicy(Qt::NoFocus);
    wl->addWidget(txtWlasWidok);
    auto *przyciski = new QHBoxLayout;
    auto przelacznik = [&](const QString &tekst, const QString &tip, auto ustaw) {
        auto *b = new QToolButton(wlas);
        b->setText(tekst);
        b->setToolTip(tip);
        b->setCheckable(true);
        // The button's letter is drawn in the style it switches; ustaw changes a copy of the font,
        // which is then given back to the button.
        QFont f = b->font();
        ustaw(f);
        b->setFont(f);
        przyciski->addWidget(b);
        return b;
    };
    cbWlasBold = przelacznik(QStringLiteral("B"), QStringLiteral("Tekst pogrubiony"), [](QFont &f) { f.setBold(true); });
    cbWlasItalic = przelacznik(QStringLiteral("I"), QStringLiteral("Kursywa"), [](QFont &f) { f.setItalic(true); });
    cbWlasUnder = przelacznik(QStringLiteral("U"), QStringLiteral("Tekst podkreślony"), [](QFont &f) { f.setUnderline(true); });
    przyciski->addStretch(1);
    wl->addLayout(przyciski);
    auto *kt = new QFormLayout;
    colWlasKolor = kolorKontrolka("colWlasKolor", true);
    kt->addRow(QStringLiteral("Kolor tekstu"), colWlasKolor);
    wl->addLayout(kt);
    prawa->addWidget(wlas);
    auto *lin = new QGroupBox(QStringLiteral("Linie raportu"), elementy);
    auto *lnf = new QFormLayout(lin);
    cmbLinieStyl = new WolCombo(lin);
    cmbLinieStyl->setObjectName(QStringLiteral("cmbLinieStyl"));
    linie(cmbLinieStyl);
    lnf->addRow(QStringLiteral("Styl linii"), cmbLinieStyl);
    colLinie = kolorKontrolka("colLinie", true);
    lnf->addRow(QStringLiteral("Kolor linii"), colLinie);
    prawa->addWidget(lin);
    prawa->addStretch(1);
    el->addLayout(prawa);
    tab->addTab(elementy, QStringLiteral("&Elementy"));
}

// The last step of a user's edit. Clearing the box here does not run PrzelaczStandard, so the
// values just edited stay and the stored style is not read over them.
void rapParStyl::zmiana()
{
    cbStandard->setChecked(false);
    m_styl.RapStandard = QStringLiteral("0");
    picStrona->update();
}

bool rapParStyl::eventFilter(QObject *watched, QEvent *event)
{
    // The switch acts on the press (mouse or space), by the state before it.
    if (watched == cbStandard && cbStandard->isEnabled()) {
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // The press is consumed: the box would otherwise flip its own mark on release, after
            // PrzelaczStandard had already set it.
            PrzelaczStandard();
            return true;
        }
        // Repeated presses of a held space bar are left out, so holding the key switches the style
        // once.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
            && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
            PrzelaczStandard();
            return true;
        }
        // The second press of a double click comes as MouseButtonDblClick and is swallowed without
        // switching, so a double click switches once. Releases are swallowed too, except for keys
        // other than space, which the box still receives.
        if ((event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease
             || event->type() == QEvent::MouseButtonDblClick)
            && (event->type() != QEvent::KeyRelease || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Acts by the state of the box before the press. Switching off drops unsaved edits and goes back
// to the database, switching on fills the record with the fixed standard values; updates are held
// meanwhile, so the controls do not change one by one on the screen.
void rapParStyl::PrzelaczStandard()
{
    core::Klepsydra busy;
    setUpdatesEnabled(false);
    if (cbStandard->isChecked()) {
        // Off: the stored style again.
        RapStylRekord zapisany;
        RepStyleRead(m_db, zapisany);
        // The assignment goes into the existing m_styl because the sample and the handlers refer
        // to that object and its fields.
        m_styl = zapisany;
        StylPokaz();
        cbStandard->setChecked(false);
    } else {
        StylStandard();
        cbStandard->setChecked(true);
    }
    setUpdatesEnabled(true);
    picStrona->update();
}

void rapParStyl::StylPokaz()
{
    m_pokazuje = true;
    // Showing a style leaves the record marked as not standard. The constructor and StylStandard,
    // which want another value, set it after this call.
    m_styl.RapStandard = QStringLiteral("0");
    cmbObraStylLini->setValue(int(m_styl.RapRamStyl));
    cmbObraBrubLini->setValue(int(m_styl.RapRamGrub));
    cbObraCien->setChecked(m_styl.RapRamCien != 0);
    colObraKolLini->setColorNumber(m_styl.RapRamKolLini);
    colObraKolTla->setColorNumber(m_styl.RapRamKolTla);
    cmbLogoMiejsce->setValue(m_styl.RapLogoMiejsce);
    cbLogoRamka->setChecked(m_styl.RapLogoRamka != 0);
    colLogoKolRamki->setColorNumber(m_styl.RapLogoKolRamki);
    cbLogoCien->setChecked(m_styl.RapLogoCien != 0);
    cmbLinieStyl->setValue(int(m_styl.RapLinieStyl));
    colLinie->setColorNumber(m_styl.RapLinieKolor);
    m_pokazuje = false;
    // The list signals a change just when the row really moves, so ElementPokaz is called directly
    // as well; otherwise an open first row would keep the properties of the former style.
    listElementy->setCurrentRow(eNaglowek);
    ElementPokaz();
    picStrona->update();
}

void rapParStyl::StylStandard()
{
    m_styl.RapStandard = QStringLiteral("1");
    m_styl.RapRamStyl = 1;
    m_styl.RapRamGrub = 0;
    m_styl.RapRamCien = 0;
    m_styl.RapRamKolLini = 0;
    m_styl.RapRamKolTla = 16777215;
    m_styl.RapLogoMiejsce = QStringLiteral("Lewy");
    m_styl.RapLogoRamka = 0;
    m_styl.RapLogoKolRamki = 0;
    m_styl.RapLogoCien = 0;
    m_styl.RapLinieStyl = 1;
    m_styl.RapLinieKolor = 0;
    // The texts are written out in full, not left empty, so the property controls show the bold of
    // the headings: ElementRozbij would read an empty text as four zeros.
    for (size_t i = 0; i < m_styl.elementy.size(); ++i)
        m_styl.elementy[i] = StylStandardElementu(i);
    StylPokaz();
    // Set a second time because StylPokaz has just turned it to "0".
    m_styl.RapStandard = QStringLiteral("1");
}

void rapParStyl::ElementPokaz()
{
    const int i = listElementy->currentRow();
    // With no row chosen the index would be -1, so the controls keep what they show.
    if (i < 0)
        return;
    const ElementStyl e = ElementRozbij(m_styl.elementy[size_t(i)]);
    // Without the flag the first changed button would call ElementUstaw, which would store a
    // mixture of the new element and the controls still showing the old one.
    m_pokazuje = true;
    cbWlasBold->setChecked(e.bold == 1);
    cbWlasItalic->setChecked(e.italic == 1);
    cbWlasUnder->setChecked(e.underline == 1);
    colWlasKolor->setColorNumber(e.kolor);
    m_pokazuje = false;
    txtWlasWidok->setText(listElementy->item(i)->text());
    QFont f = txtWlasWidok->font();
    f.setBold(e.bold == 1);
    f.setItalic(e.italic == 1);
    f.setUnderline(e.underline == 1);
    txtWlasWidok->setFont(f);
    QPalette pal = txtWlasWidok->palette();
    // The colour 1 follows the window's text colour, so the name stays readable under the user's
    // own palette; the sample page, drawn on white, shows it black.
    pal.setColor(QPalette::Text, e.kolor == 1 ? palette().color(QPalette::WindowText) : kolor(e.kolor));
    txtWlasWidok->setPalette(pal);
}

void rapParStyl::ElementUstaw()
{
    if (m_pokazuje)
        return;
    const int i = listElementy->currentRow();
    if (i < 0)
        return;
    // The style is put together anew from the four controls, so the parts the user did not touch
    // are written back as shown. Bold and underline with the colour 255 give "1,0,1,255".
    ElementStyl e;
    e.bold = cbWlasBold->isChecked() ? 1 : 0;
    e.italic = cbWlasItalic->isChecked() ? 1 : 0;
    e.underline = cbWlasUnder->isChecked() ? 1 : 0;
    // The number is stored as the control gives it; the replacement by kKolorRamkiOkna applies to
    // the frame, fill and line colours alone.
    e.kolor = qint32(colWlasKolor->colorNumber());
    m_styl.elementy[size_t(i)] = ElementZloz(e);
    // Shows the stored result in the name field. It raises m_pokazuje itself, so this call does
    // not come back here.
    ElementPokaz();
    zmiana();
}

void rapParStyl::cmdPodglad_Click()
{
    core::Klepsydra busy;
    const bool pokaz = !picStrona->isVisible();
    picStrona->setVisible(pokaz);
    cmdPodglad->setText(pokaz ? QStringLiteral("<< Podgląd") : QStringLiteral("Podgląd >>"));
    // The window grows by the sample or shrinks again without it; the layout alone would not make
    // it smaller.
    adjustSize();
}

void rapParStyl::cmdZapisz_Click()
{
    // The method can be called without the button, so the right to store is tested here too.
    if (!cmdZapisz->isEnabled())
        return;
    // The box has the last word on the standard style, whatever the record held until now.
    m_styl.RapStandard = cbStandard->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // The order matters: the style is stored, then the one printing keeps is dropped, then the
    // dialog closes. If storing throws, the other two steps do not happen.
    RepStyleSave(m_db, m_styl);
    // Printing reads the stored style again: the standard style keeps the
    // other keys as they were stored.
    RapStylZapomnij();
    accept();
}

} // namespace reports
