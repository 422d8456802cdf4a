/*
 * Edits the print margins of one printer and template width while a sketch shows their effect. The
 * printer list is read once in the constructor; choosing a printer or width then runs
 * MarginesyPokaz, which fits the page, loads the stored margins and lets obszarRaportu compute the
 * report area and right margin. Editing a field goes through zmianaPola to the same obszarRaportu.
 * The flag m_laduje marks values set by code, so that they are not taken for the user's edits.
 * Lengths are twips for pages, millimetres for fields and pixels for the sketch.
 */
#include "reports/rapParMargin.h"

#include "core/errorreport.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "forms_common/list/pasma.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/wolupdown.h"
#include "platform/report/reportdesign.h"
#include "reports/drukarka.h"
#include "reports/rapPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace reports {

using platform::report::kTwipsPerMm;

namespace {

// A twip is 1/20 of a point, hence the factor 20: a page of 595 × 842 points becomes 11900 ×
// 16840. The PDF entry is appended last, so the list has at least one entry even on a system
// without printers.
std::vector<StronaDrukarki> drukarkiSystemu()
{
    std::vector<StronaDrukarki> out;
    for (const QString &nazwa : QPrinterInfo::availablePrinterNames()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(nazwa);
        if (info.isNull())
            continue;
        QPrinter p(info, QPrinter::HighResolution);
        const QPageLayout l = p.pageLayout();
        const QRectF cala = l.fullRect(QPageLayout::Point);
        if (cala.isEmpty())
            continue;
        const QMarginsF m = l.minimumMargins();
        StronaDrukarki s;
        s.nazwa = nazwa;
        s.szer = int(std::lround(cala.width() * 20));
        s.wys = int(std::lround(cala.height() * 20));
        s.lewy = int(std::lround(m.left() * 20));
        s.gorny = int(std::lround(m.top() * 20));
        s.prawy = int(std::lround(m.right() * 20));
        s.dolny = int(std::lround(m.bottom() * 20));
        out.push_back(s);
    }
    // A PDF file: an A4 page printable to its edges.
    out.push_back(StronaDrukarki{kDrukarkaPdf, 11906, 16838, 0, 0, 0, 0});
    return out;
}

} // namespace

// Returns a reference to the one stored function, so assigning to it replaces the source. That has
// to happen before the dialog is constructed, as the list is not read again later.
std::function<std::vector<StronaDrukarki>()> &DrukarkiMarginesow()
{
    static std::function<std::vector<StronaDrukarki>()> f = drukarkiSystemu;
    return f;
}

// For the sketch's 174 × 148 area at (2, 2), an upright A4 page of 11906 × 16838 gives width 104,
// which fits, so it starts at x = 37. Turned on its side it would need width 209, so the full 174
// is used with height 123, starting at y = 14. A page without a positive size gets the whole area.
QRect SzkicDopasuj(const QRect &obszar, int W, int H)
{
    if (W <= 0 || H <= 0)
        return obszar;
    const int szer = int(double(obszar.height()) * W / H);
    if (szer <= obszar.width())
        return {int((obszar.width() - szer) / 2.0 + obszar.left()), obszar.top(), szer, obszar.height()};
    const int wys = int(double(obszar.width()) * H / W);
    return {obszar.left(), int((obszar.height() - wys) / 2.0 + obszar.top()), obszar.width(), wys};
}

// Rounded down to whole millimetres: a page 12240 twips wide leaves about 30.9 mm beside the 185
// mm template, so a left margin of 15 gives 15. A report wider than the page gives a negative
// result, which becomes 0.
int MarginesPrawy(int W, int szerRaportu, int lewy)
{
    const double v = std::floor((W - szerRaportu) / kTwipsPerMm - lewy);
    return int(std::clamp(v, 0.0, 999.0));
}

// Any value other than "15" counts as the 185 mm template.
int SzerokoscSzablonu(const QString &szerokosc)
{
    return int(std::lround((szerokosc == QLatin1String("15") ? 305 : 185) * kTwipsPerMm));
}

// ---- the sketch ------------------------------------------------------------------

SzkicStrony::SzkicStrony(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("picPapier"));
    setFixedSize(sizeHint());
}

void SzkicStrony::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!rysuj)
        return;
    p.fillRect(strona.translated(2, 2), Qt::black);
    p.fillRect(strona, palette().color(QPalette::Window).lighter(110));
    p.translate(strona.topLeft());
    // Set after the translation, so the clip is in page coordinates. It cuts off a report area
    // that runs past the page, such as the 305 mm template on A4.
    p.setClipRect(QRect(0, 0, strona.width(), strona.height()));
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(QColor(90, 90, 90), Qt::DiagCrossPattern));
    p.drawRect(raport);
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.drawLine(QLineF(lewa, 0, lewa, strona.height()));
    p.drawLine(QLineF(0, gora, strona.width(), gora));
    p.drawLine(QLineF(0, dol, strona.width(), dol));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(QLineF(prawa, 0, prawa, strona.height()));
}

// ---- the dialog ------------------------------------------------------------------

rapParMargin::rapParMargin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    core::Klepsydra busy;
    setObjectName(QStringLiteral("rapParMargin"));
    setWindowTitle(QStringLiteral("Marginesy"));
    auto *glowny = new QVBoxLayout(this);
    auto *siatka = new QGridLayout;
    siatka->addWidget(new QLabel(QStringLiteral("Drukarka"), this), 0, 0);
    cmbPrinter = new QComboBox(this);
    cmbPrinter->setObjectName(QStringLiteral("cmbPrinter"));
    cmbPrinter->setMinimumWidth(240);
    siatka->addWidget(cmbPrinter, 0, 1, 1, 3);
    siatka->addWidget(new QLabel(QStringLiteral("Szerokość szablonu raporu"), this), 1, 0);
    cmbSzerSzab = new platform::controls::WolCombo(this);
    cmbSzerSzab->setObjectName(QStringLiteral("cmbSzerSzab"));
    cmbSzerSzab->addEntry(QStringLiteral("185 mm - papier A4"), QStringLiteral("A4"));
    cmbSzerSzab->addEntry(QStringLiteral("305 mm - papier 15'"), QStringLiteral("15"));
    siatka->addWidget(cmbSzerSzab, 1, 1, 1, 3);
    glowny->addLayout(siatka);

    auto *srodek = new QHBoxLayout;
    auto *pola = new QGridLayout;
    auto pole = [&](int wiersz, const QString &tekst, const char *nazwa) {
        pola->addWidget(new QLabel(tekst, this), wiersz, 0);
        auto *u = new platform::controls::WolUpDown(this);
        u->setObjectName(QString::fromLatin1(nazwa));
        u->setRange(0, 999);
        u->setMaxDigits(3);
        pola->addWidget(u, wiersz, 1);
        pola->addWidget(new QLabel(QStringLiteral("mm"), this), wiersz, 2);
        return u;
    };
    upGorny = pole(0, QStringLiteral("Górny"), "upGorny");
    upDolny = pole(1, QStringLiteral("Dolny"), "upDolny");
    upLewy = pole(2, QStringLiteral("Lewy"), "upLewy");
    upPrawy = pole(3, QStringLiteral("Prawy"), "upPrawy");
    // The right margin is a result, computed from the page, the template width and the left
    // margin, and is not stored.
    upPrawy->setEnabled(false);
    pola->setRowStretch(4, 1);
    srodek->addLayout(pola);
    srodek->addStretch(1);
    picPapier = new SzkicStrony(this);
    srodek->addWidget(picPapier);
    glowny->addLayout(srodek);
    auto *linia = new QFrame(this);
    linia->setFrameShape(QFrame::HLine);
    linia->setFrameShadow(QFrame::Sunken);
    glowny->addWidget(linia);
    cbStandard = new QCheckBox(QStringLiteral("Standard"), this);
    cbStandard->setObjectName(QStringLiteral("cbStandard"));
    glowny->addLayout(forms_common::przyciskiOkna(this,
                                                  {{"cmdZapisz", QStringLiteral("OK"), &cmdZapisz},
                                                   {"cmdAnuluj", QStringLiteral("Anuluj"), &cmdAnuluj}},
                                                  {.enterNaPrzycisku = true, .zLewej = cbStandard}));

    connect(cmbPrinter, &QComboBox::currentIndexChanged, this, [this] { MarginesyPokaz(); });
    connect(cmbSzerSzab, &platform::controls::WolCombo::clicked, this, [this] { MarginesyPokaz(); });
    for (platform::controls::WolUpDown *u : {upGorny, upDolny, upLewy})
        connect(u, &QSpinBox::valueChanged, this, [this] { zmianaPola(); });
    // Connected to clicked, which setChecked does not emit, so the code can tick or clear the box
    // without resetting the margins.
    connect(cbStandard, &QCheckBox::clicked, this, [this] {
        MarginesyStandard();
        cmdZapisz->setEnabled(true);
    });
    connect(cmdZapisz, &QPushButton::clicked, this, &rapParMargin::cmdZapisz_Click);
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);

    // Opening: the widths, the printers, the program's current printer.
    m_laduje = true;
    cmbSzerSzab->setValue(QStringLiteral("A4"));
    try {
        m_drukarki = DrukarkiMarginesow() ? DrukarkiMarginesow()() : std::vector<StronaDrukarki>{};
    } catch (...) {
        core::ErrorLog(QStringLiteral("rapParMargin:Load"));
        m_drukarki.clear();
    }
    for (const StronaDrukarki &s : m_drukarki)
        cmbPrinter->addItem(s.nazwa);
    // With the index back at -1, selecting the current printer below is a real change even for the
    // first entry, and so triggers MarginesyPokaz. If that printer is not in the list, the index
    // stays -1 and no page is drawn.
    cmbPrinter->setCurrentIndex(-1);
    m_laduje = false;
    if (m_drukarki.empty()) {
        for (platform::controls::WolUpDown *u : {upGorny, upDolny, upLewy, upPrawy})
            u->setEnabled(false);
    } else {
        cmbPrinter->setCurrentIndex(cmbPrinter->findText(rapPrint::DrukarkaBiezaca()));
    }
    // Must come last, because MarginesyPokaz has just enabled the button; opening alone is nothing
    // to save.
    cmdZapisz->setEnabled(false);
}

// Combo box entries and m_drukarki share one order, so the index serves both. The pointer stays
// valid because the vector is not changed after construction.
const StronaDrukarki *rapParMargin::drukarka() const
{
    const int i = cmbPrinter->currentIndex();
    return i >= 0 && i < int(m_drukarki.size()) ? &m_drukarki[size_t(i)] : nullptr;
}

void rapParMargin::MarginesyPokaz()
{
    if (m_laduje)
        return;
    const StronaDrukarki *d = drukarka();
    if (!d)
        return;
    SzkicStrony &s = *picPapier;
    s.strona = SzkicDopasuj(s.obszar(), d->szer, d->wys);
    // Twips per pixel, taken from the fitted page: an A4 page drawn 104 pixels wide gives about
    // 114, so an edge of 360 twips lies about 3 pixels in. The page must therefore be fitted
    // first, and the lower bound of 1 prevents division by zero.
    const double hs = double(d->szer) / std::max(1, s.strona.width());
    const double vs = double(d->wys) / std::max(1, s.strona.height());
    s.lewa = d->lewy / hs;
    s.prawa = s.strona.width() - d->prawy / hs;
    s.gora = d->gorny / vs;
    s.dol = s.strona.height() - d->dolny / vs;
    s.rysuj = true;
    int standard = 1, gora = 15, dol = 15, lewy = 20;
    core::RegPrintKeyRead(d->nazwa, cmbSzerSzab->value().toString(), standard, gora, dol, lewy);
    // Without the flag, the first setValue that changes a field would run zmianaPola and clear the
    // Standard box just set.
    m_laduje = true;
    cbStandard->setChecked(standard != 0);
    if (standard != 0) {
        upGorny->setValue(15);
        upDolny->setValue(15);
        upLewy->setValue(15);
    } else {
        upGorny->setValue(gora);
        upDolny->setValue(dol);
        upLewy->setValue(lewy);
    }
    m_laduje = false;
    obszarRaportu();
    cmdZapisz->setEnabled(true);
}

void rapParMargin::obszarRaportu()
{
    const StronaDrukarki *d = drukarka();
    if (!d)
        return;
    SzkicStrony &s = *picPapier;
    const double hs = double(d->szer) / std::max(1, s.strona.width());
    const double vs = double(d->wys) / std::max(1, s.strona.height());
    const int szer = SzerokoscSzablonu(cmbSzerSzab->value().toString());
    const double top = upGorny->value() * kTwipsPerMm / vs;
    // Margins of 15 mm above and below take about 15 of the 148 pixels of an A4 sketch, leaving
    // about 133. Margins that together exceed the page would make this negative, so the height is
    // kept at 0 or more.
    const double h = s.strona.height() - (upGorny->value() + upDolny->value()) * kTwipsPerMm / vs;
    s.raport = QRectF(upLewy->value() * kTwipsPerMm / hs, top, szer / hs, std::max(0.0, h));
    upPrawy->setValue(MarginesPrawy(d->szer, szer, upLewy->value()));
    s.update();
}

// A margin edited by hand is no longer the standard one, so the box is cleared.
void rapParMargin::zmianaPola()
{
    if (m_laduje)
        return;
    obszarRaportu();
    cmdZapisz->setEnabled(drukarka() != nullptr);
    cbStandard->setChecked(false);
}

void rapParMargin::MarginesyStandard()
{
    // Holds back zmianaPola, which would otherwise untick the box the user has just clicked; the
    // area is then recomputed once for all three fields.
    m_laduje = true;
    upGorny->setValue(15);
    upDolny->setValue(15);
    upLewy->setValue(15);
    m_laduje = false;
    obszarRaportu();
}

void rapParMargin::cmdZapisz_Click()
{
    const StronaDrukarki *d = drukarka();
    // The button's state doubles as the mark that there is something to store, so a direct call
    // right after opening does nothing.
    if (!d || !cmdZapisz->isEnabled())
        return;
    core::RegPrintKeySave(d->nazwa, cmbSzerSzab->value().toString(), cbStandard->isChecked() ? 1 : 0,
                          upGorny->value(), upDolny->value(), upLewy->value());
    // Assigned through the returned reference, and only here, so cancelling leaves the current
    // printer as it was.
    rapPrint::DrukarkaBiezaca() = d->nazwa;
    cmdZapisz->setEnabled(false);
    accept();
}

} // namespace reports
