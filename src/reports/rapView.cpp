/*
 * Keeps a preview dialog's state in three numbers, the page shown (m_strona), the page count
 * (m_stron) and the zoom mode (m_zoom), and turns them into one page image. Toolbar commands go by
 * tag through ViewCommand(), the typed page number through idzDo() and a typed or chosen
 * percentage through ustawZoom(); each changes the state and then calls rysuj(). rysuj() asks the
 * report for the page image and writes the resulting page number and fitted zoom back into the
 * controls, so they follow the state. The constructor has to create the widgets and read the page
 * count before the first rysuj(). Printing passes the accepted printer settings on to the parent
 * rapPrint.
 */
#include "reports/rapView.h"

#include "core/errorreport.h"
#include "core/rozmowa.h"
#include "platform/report/report.h"
#include "reports/drukarka.h"
#include "reports/rapPrint.h"
#include "reports/wydruk.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

// The dialog lives on the stack and exec() blocks until it closes, so parent and report, held as a
// plain pointer and a reference, have to outlive just this call.
void rapView::Pokaz(rapPrint *parent, platform::report::Report &report)
{
    rapView v(parent, report);
    v.exec();
}

rapView::rapView(rapPrint *parent, platform::report::Report &report)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , m_print(parent)
    , m_report(report)
{
    setObjectName(QStringLiteral("rapView"));
    setWindowTitle(QStringLiteral("Podgląd wydruku"));
    // Its designed size, centred on the screen; the maximise button gives
    // the page more room.
    resize(12330 / 15, 7470 / 15);
    if (const QScreen *ekran = screen())
        move(ekran->availableGeometry().center() - rect().center());
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto *pasek = new QToolBar(this);
    // Each command has its key, named in its tool tip, and its button is
    // reached with Tab like the boxes beside it.
    auto klawisz = [pasek](QAction *a, const QString &tip, const QKeySequence &skrot, const QString &nazwa) {
        a->setShortcut(skrot);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setToolTip(tip + QStringLiteral(" (") + nazwa + QLatin1Char(')'));
        if (QWidget *b = pasek->widgetForAction(a))
            b->setFocusPolicy(Qt::TabFocus);
    };
    auto komenda = [&](const QString &tag, const QString &tekst, const QString &tip, const QKeySequence &skrot,
                       const QString &nazwa) {
        QAction *a = pasek->addAction(tekst);
        a->setObjectName(QStringLiteral("act") + tag);
        klawisz(a, tip, skrot, nazwa);
        // The tag is captured by value because the connection outlives the constructor, whose
        // locals are gone by the time the action fires.
        connect(a, &QAction::triggered, this, [this, tag] { ViewCommand(tag); });
        return a;
    };
    komenda(QStringLiteral("Print"), QStringLiteral("Drukuj"), QStringLiteral("Drukuj..."),
            QKeySequence(Qt::CTRL | Qt::Key_P), QStringLiteral("Ctrl+P"));
    pasek->addSeparator();
    komenda(QStringLiteral("First"), QStringLiteral("|<"), QStringLiteral("Pierwsza strona"), QKeySequence(Qt::Key_Home),
            QStringLiteral("Home"));
    komenda(QStringLiteral("Prev"), QStringLiteral("<"), QStringLiteral("Poprzednia strona"),
            QKeySequence(Qt::Key_PageUp), QStringLiteral("PgUp"));
    txtStrona = new QLineEdit(QStringLiteral("1"), this);
    txtStrona->setObjectName(QStringLiteral("txtStrona"));
    txtStrona->setMaximumWidth(60);
    // With this validator QLineEdit holds back returnPressed for an empty field or 0; a number
    // past the last page still gets through and is clamped in idzDo().
    txtStrona->setValidator(new QIntValidator(1, 32767, txtStrona));
    pasek->addWidget(txtStrona);
    strony = new QLabel(this);
    pasek->addWidget(strony);
    komenda(QStringLiteral("Next"), QStringLiteral(">"), QStringLiteral("Następna strona"),
            QKeySequence(Qt::Key_PageDown), QStringLiteral("PgDn"));
    komenda(QStringLiteral("Last"), QStringLiteral(">|"), QStringLiteral("Ostatnia strona"), QKeySequence(Qt::Key_End),
            QStringLiteral("End"));
    pasek->addSeparator();
    auto przelacznik = [&](const QString &tag, const QString &tekst, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setText(tekst);
        b->setToolTip(tip);
        b->setCheckable(true);
        // clicked comes from the user's click and not from setChecked(), so ViewCommand() and
        // ustawZoom() can set the two buttons without starting another command. A click on a
        // button already down would release it; ViewCommand() checks it again.
        connect(b, &QToolButton::clicked, this, [this, tag] { ViewCommand(tag); });
        pasek->addWidget(b);
        return b;
    };
    butPage = przelacznik(QStringLiteral("Page"), QStringLiteral("Cała strona"), QStringLiteral("Podgląd całej strony"));
    butWidth = przelacznik(QStringLiteral("Width"), QStringLiteral("Szerokość"), QStringLiteral("Podgląd szerokości strony"));
    cmbZoom = new QComboBox(this);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->setEditable(true);
    cmbZoom->addItems({"25", "50", "75", "100", "150", "200", "300", "400"});
    cmbZoom->setCurrentText(QStringLiteral("100"));
    pasek->addWidget(cmbZoom);
    pasek->addSeparator();
    QAction *zamknij = pasek->addAction(QStringLiteral("Zamknij"));
    zamknij->setObjectName(QStringLiteral("actZamknij"));
    // Esc closes the dialog itself; the button says so.
    klawisz(zamknij, QStringLiteral("Zamknij"), QKeySequence(), QStringLiteral("Esc"));
    connect(zamknij, &QAction::triggered, this, &QDialog::close);
    l->addWidget(pasek);

    m_obszar = new QScrollArea(this);
    m_obszar->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_obszar->setBackgroundRole(QPalette::Dark);
    // Created without a parent because setWidget() below hands the label to the scroll area, which
    // then owns and deletes it.
    obraz = new QLabel;
    obraz->setObjectName(QStringLiteral("obraz"));
    m_obszar->setWidget(obraz);
    l->addWidget(m_obszar, 1);

    connect(txtStrona, &QLineEdit::returnPressed, this, [this] {
        // The field counts from 1 and m_strona from 0. In a report of 5 pages, typing 99 calls
        // idzDo(98), which clamps to 4, and rysuj() puts 5 back in the field. Selecting the text
        // afterwards lets the next number typed replace it.
        const int n = txtStrona->text().toInt();
        if (n > 0)
            idzDo(n - 1);
        txtStrona->selectAll();
    });
    auto zoomTekst = [this] {
        bool ok = false;
        // The text is read with a decimal point whatever the locale, so "87,5" is ignored while
        // "87.5" is cut to 87. A value such as "0.5" passes the test here but becomes 0, which
        // ustawZoom() refuses.
        const double v = cmbZoom->currentText().toDouble(&ok);
        if (ok && v > 0)
            ustawZoom(int(v));
    };
    // textActivated reports the user's choice, not setCurrentText(), so the percentages written by
    // ustawZoom() and rysuj() do not come back here.
    connect(cmbZoom, &QComboBox::textActivated, this, zoomTekst);
    connect(cmbZoom->lineEdit(), &QLineEdit::returnPressed, this, zoomTekst);

    // The page count is taken once, before the first draw; page navigation, the label and the
    // print range all work from this value.
    m_stron = m_report.pageCount();
    rysuj();
    // The keys start on the page: the arrows move it, the page keys turn it.
    m_obszar->setFocus();
}

// Switches to a fixed percentage, leaving the two fitting modes. Zero and negative values are
// refused because m_zoom uses them for those modes; values above 400 become 400, and the box is
// corrected to match, so 1000 shows as 400.
void rapView::ustawZoom(int procent)
{
    if (procent <= 0)
        return;
    m_zoom = std::min(procent, 400);
    if (cmbZoom->currentText() != QString::number(m_zoom))
        cmbZoom->setCurrentText(QString::number(m_zoom));
    butPage->setChecked(false);
    butWidth->setChecked(false);
    rysuj();
}

// Takes a page index from 0 and pulls it into the report's range. std::clamp needs its upper bound
// not below the lower one, so m_stron has to be at least 1.
void rapView::idzDo(int s)
{
    m_strona = std::clamp(s, 0, m_stron - 1);
    rysuj();
}

void rapView::ViewCommand(const QString &tag)
{
    // busy lasts until the method returns, through the redraw at the end; the Print branch lets it
    // go early, before its dialog waits for the user.
    core::Klepsydra busy;
    if (tag == QLatin1String("Page")) {
        // Zero is the mode, not a percentage. The box is emptied here and rysuj() fills in the
        // percentage that the fit works out to.
        m_zoom = 0;
        butPage->setChecked(true);
        butWidth->setChecked(false);
        cmbZoom->setCurrentText(QString());
    } else if (tag == QLatin1String("Width")) {
        m_zoom = -1;
        butWidth->setChecked(true);
        butPage->setChecked(false);
        cmbZoom->setCurrentText(QString());
    } else if (tag == QLatin1String("First")) {
        m_strona = 0;
    } else if (tag == QLatin1String("Prev")) {
        m_strona = std::max(0, m_strona - 1);
    } else if (tag == QLatin1String("Next")) {
        m_strona = std::min(m_stron - 1, m_strona + 1);
    } else if (tag == QLatin1String("Last")) {
        m_strona = m_stron - 1;
    } else if (tag == QLatin1String("Print")) {
        busy.zwolnij();
        // The platform's print dialog over the program's current printer;
        // what it sets up (a printer with its properties, or a PDF file) is
        // what prints, and stays the current printer.
        std::unique_ptr<QPrinter> p = DrukarkaDoUstawienia();
        // A PDF file is proposed under the name of what is printed: the
        // PDF printer's file, or the name the dialog derives when the user
        // turns to a PDF file there.
        const QString nazwa = ReportNazwaPdf(m_print->zadanie());
        p->setDocName(nazwa);
        if (p->outputFormat() == QPrinter::PdfFormat)
            p->setOutputFileName(PlikPdfProponowany(nazwa));
        // Whatever the printer object held before, the dialog opens with one copy and all pages,
        // and the page range is limited to the pages of this report.
        p->setCopyCount(1);
        p->setPrintRange(QPrinter::AllPages);
        p->setFromTo(1, m_stron);
        QPrintDialog dlg(p.get(), this);
        dlg.setMinMax(1, m_stron);
        dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
        dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
        if (dlg.exec() == QDialog::Accepted) {
            try {
                m_print->zadanie().parametry.pobierz(*m_print->parParam);
                // The choices have to be read before p is moved into DrukarkaPrzyjmij(), after
                // which the pointer is empty. Unless the user chose a page range, both page
                // numbers are passed as 0.
                const bool zakres = p->printRange() == QPrinter::PageRange;
                const int kopie = p->copyCount();
                const bool sortuj = p->collateCopies();
                const int od = zakres ? p->fromPage() : 0;
                const int doStrony = zakres ? p->toPage() : 0;
                DrukarkaPrzyjmij(std::move(p));
                m_print->DrukujUstawiona(kopie, sortuj, od, doStrony);
            } catch (...) {
                // The exception stops here because it must not pass through Qt's event loop; the
                // preview stays open and is redrawn below.
                core::ErrorReport(QStringLiteral("rapView:Drukuj"));
            }
        }
    }
    rysuj();
}

void rapView::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A fixed percentage does not depend on the window size, so a new image is made just for the
    // two fitting modes (0 and -1).
    if (m_zoom <= 0)
        rysuj();
}

// Works out a resolution from m_zoom, has the page drawn at it and brings the controls in line. It
// changes none of the state, so it can be called again at will.
void rapView::rysuj()
{
    const QSize twips = m_report.design().pageTwips();
    const double ekran = logicalDpiX() > 0 ? logicalDpiX() : 96;
    double dpi = ekran * m_zoom / 100.0;
    // Twenty pixels are taken off each way so that a fitted page stays a little smaller than the
    // visible area.
    const QSize widok = m_obszar->viewport()->size() - QSize(20, 20);
    // Twips are 1/1440 inch, so pixels * 1440 / twips gives dpi. For an A4 page of 11906 x 16838
    // twips in 800 x 600 pixels, the width allows 96.8 dpi and the height 51.3; the smaller wins,
    // which is 53% on a 96 dpi screen.
    if (m_zoom == 0)   // the whole page
        dpi = std::min(widok.width() * 1440.0 / twips.width(), widok.height() * 1440.0 / twips.height());
    else if (m_zoom < 0)   // the page width
        dpi = widok.width() * 1440.0 / twips.width();
    // Bounds the image size and keeps the resolution positive when the viewport is smaller than
    // the 20 pixels taken off it. A 5% zoom at 96 dpi would be 4.8 and is drawn at 10.
    dpi = std::clamp(dpi, 10.0, 600.0);
    if (m_zoom <= 0)
        cmbZoom->setCurrentText(QString::number(qRound(dpi * 100.0 / ekran)));
    const qreal ratio = devicePixelRatioF();
    // On a screen with ratio 2, a 96 dpi page is drawn at 192 dpi and marked as ratio 2, so it
    // keeps its size but gains detail. The ratio is set before the pixmap is made, which takes it
    // over; size() still counts device pixels, hence the division for the label.
    QImage img = m_report.pageImage(m_strona, dpi * ratio);
    img.setDevicePixelRatio(ratio);
    obraz->setPixmap(QPixmap::fromImage(img));
    obraz->resize(img.size() / ratio);
    txtStrona->setText(QString::number(m_strona + 1));
    strony->setText(QStringLiteral(" z %1 ").arg(m_stron));
}

} // namespace reports
