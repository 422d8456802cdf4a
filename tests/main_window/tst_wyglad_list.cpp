// How the list windows look on the demo company, asserted on what the user
// sees: every column title shows whole in its designed width, the sort
// arrow points up for an ascending order and down for a descending one, and
// the quick-filter combos are wide enough for their longest entry.

#include "admin/dlgBazaUzyt.h"
#include "admin/dlgBazaWlas.h"
#include "core/baza.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "fixtures/testenv.h"
#include "fixtures/zalogowany.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/list/karokno.h"
#include "forms_common/windows/windowregistry.h"
#include "main_window/mdiMenu.h"
#include "platform/controls/wolcombo.h"
#include "reports/rapExport.h"
#include "reports/rapPrint.h"
#include "reports/wydruk.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStyleOptionComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QTableView>
#include <QtTest>
#include <optional>

using namespace forms_common;
using main_window::mdiMenu;

namespace {

// Which way the sort arrow drawn in `column`'s header section points: the
// rows of its dark pixels in the right part of the section (where the arrow
// stands) grow wider downwards for an arrow pointing up.
Qt::ArrowType arrowOf(QHeaderView *h, int column)
{
    const int size = h->sectionSize(column);
    const int part = std::min(size, h->height() + 8);
    const QRect rect(h->sectionViewportPosition(column) + size - part, 0, part, h->height());
    const QImage img = h->grab(rect).toImage();
    std::vector<int> counts;
    for (int y = 0; y < img.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < img.width(); ++x)
            dark += QColor(img.pixel(x, y)).lightness() < 150 ? 1 : 0;
        if (dark > 0)
            counts.push_back(dark);
    }
    if (counts.size() < 2 || counts.front() == counts.back())
        return Qt::NoArrow;
    return counts.front() < counts.back() ? Qt::UpArrow : Qt::DownArrow;
}

// True when `w` is shown whole: inside each of its parents up to `top`.
bool widocznyCaly(QWidget *w, QWidget *top)
{
    if (!w->isVisible())
        return false;
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect r(w->mapTo(p, QPoint(0, 0)), w->size());
        if (!p->rect().contains(r))
            return false;
        if (p == top)
            return true;
    }
    return false;
}

} // namespace

class TstWygladList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void titlesShowWhole_data();
    void titlesShowWhole();
    void titleBandSpansTheGrid_data();
    void titleBandSpansTheGrid();
    void dialogsHaveFixedFrames_data();
    void dialogsHaveFixedFrames();
    void sortArrowFollowsOrder();
    void filterCombosFitLongestEntry_data();
    void filterCombosFitLongestEntry();
    void narrowWindowReachesEveryButton();

private:
    KarOkno *open(const QString &command, const QString &name);

    std::optional<fixture::Zalogowany> m_zalogowany;   // the user and the context, put back at the end
    std::unique_ptr<TestEnv> m_env;
    QPointer<mdiMenu> m_mdi;
};

void TstWygladList::initTestCase()
{
    // The checks read pixels (the sort arrow): one style and its own colours,
    // whatever the desktop running the tests would choose.
    QStyle *style = QStyleFactory::create(QStringLiteral("Fusion"));
    QVERIFY(style);
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
    TestEnv::Options o;
    o.demo = true;
    m_env = std::make_unique<TestEnv>(o);
    QVERIFY2(m_env->isValid(), qPrintable(m_env->error()));
    core::RegPakietKeyCreate();
    QVERIFY(core::BaseConnect(m_env->databasePath(), m_env->password(), false, false));
    m_zalogowany.emplace(QStringLiteral("AD"), QStringLiteral("E+W"));
    m_mdi = new mdiMenu;
    m_mdi->resize(1200, 720);
    m_mdi->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_mdi));
    m_mdi->ProgramBaseInit();
    m_mdi->cmbKasaRejestr->setListIndex(0);
    m_mdi->cmbBankRejestr->setListIndex(0);
    m_mdi->cmbPbkRejestr->setListIndex(0);
    m_zalogowany->okres(QDate::currentDate().month(), QDate::currentDate().year());
}

void TstWygladList::cleanup()
{
    for (QWidget *w : LoadedForms())
        if (w != m_mdi)
            delete FormFrame(w);
}

void TstWygladList::cleanupTestCase()
{
    delete m_mdi;
    m_zalogowany.reset();
    core::BaseDisconnect();
    m_env.reset();
}

KarOkno *TstWygladList::open(const QString &command, const QString &name)
{
    m_mdi->runCommand(command);
    auto *w = qobject_cast<KarOkno *>(FormFind(name));
    if (w && !QTest::qWaitFor([w] { return w->isVisible(); }, 10000))
        return nullptr;
    return w;
}

void TstWygladList::titleBandSpansTheGrid_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::newRow("cash reports") << "mnuKarKasaRap" << "karKARAP";
    QTest::newRow("bank statements") << "mnuKarBankDok" << "karBADOK";
}

// Right of the last column the title band goes on as an empty title: the
// pixels there are those of a title's background, not of the grid's.
void TstWygladList::titleBandSpansTheGrid()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    // A wide screen leaves room right of the last column.
    const QSize bylo = m_mdi->size();
    m_mdi->resize(2400, 720);
    auto przywroc = qScopeGuard([this, bylo] { m_mdi->resize(bylo); });
    KarOkno *w = open(command, name);
    QVERIFY(w);
    QHeaderView *h = w->grid()->horizontalHeader();
    QTRY_VERIFY(h->width() > 2000);
    int koniec = 0;
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c))
            koniec = std::max(koniec, h->sectionViewportPosition(c) + h->sectionSize(c));
    QVERIFY2(koniec + 40 < h->width(), "the columns fill the grid");
    const QImage obraz = h->grab().toImage();
    const int y = h->height() - 3;
    // A title's background: the first column's, right of its text.
    const int x0 = h->sectionViewportPosition(0) + h->sectionSize(0) - 3;
    const QColor tytul = obraz.pixelColor(std::max(0, x0 - 2), y);
    const QColor za = obraz.pixelColor(koniec + 30, y);
    QVERIFY2(za == tytul, qPrintable(QStringLiteral("%1 beyond the columns, %2 in a title")
                                         .arg(za.name(), tytul.name())));
}

void TstWygladList::dialogsHaveFixedFrames_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"rapPrint", "rapExport", "dlgBazaWlas", "dlgBazaUzyt"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The print, export, database properties and users dialogs have a fixed
// frame as large as their contents: the window manager gives them no
// resizing handle under the buttons.
void TstWygladList::dialogsHaveFixedFrames()
{
    QFETCH(QString, name);
    QPointer<QWidget> w;
    if (name == QLatin1String("rapPrint")) {
        reports::ReportPrint(m_mdi, QStringLiteral("DOKKP"), QStringLiteral("KADOK"),
                             QStringLiteral("Wydruk - Dokumenty kasowe"), {});
        w = reports::rapPrint::Otwarty();
        QVERIFY(w);
    } else if (name == QLatin1String("rapExport"))
        w = new reports::rapExport(core::BazaDb, [](bool) { return true; }, m_mdi);
    else if (name == QLatin1String("dlgBazaWlas"))
        w = new admin::dlgBazaWlas(m_mdi);
    else
        w = new admin::dlgBazaUzyt(m_mdi);
    auto usun = qScopeGuard([&w] { delete w.data(); });
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QCOMPARE(w->size(), w->minimumSize());
}

void TstWygladList::titlesShowWhole_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("titled");   // grids with a title row
    QTest::newRow("cash documents") << "mnuKarKasaDok" << "karKADOK" << 1;
    QTest::newRow("cash reports") << "mnuKarKasaRap" << "karKARAP" << 1;
    QTest::newRow("bank statements") << "mnuKarBankDok" << "karBADOK" << 2;
    QTest::newRow("bank operations") << "mnuKarBankOper" << "karBAPOZ" << 1;
    QTest::newRow("transfers") << "mnuKarPrzelewy" << "karBAPBK" << 1;
    QTest::newRow("contractors") << "mnuSloKontrah" << "karSWKON" << 1;
}

// With the designed widths every visible title fits its section, the arrow
// of the sorted column beside it.
void TstWygladList::titlesShowWhole()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(int, titled);
    KarOkno *w = open(command, name);
    QVERIFY(w);
    // The list's grid and any other grid of the window with titles (the
    // statement lines under the statements).
    int grids = 0;
    for (QTableView *grid : w->findChildren<QTableView *>()) {
        QHeaderView *h = grid->horizontalHeader();
        if (!h->isVisible() || !h->model())
            continue;
        ++grids;
        const QFontMetrics fm = h->fontMetrics();
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            const QString title = h->model()->headerData(c, Qt::Horizontal).toString();
            int need = fm.horizontalAdvance(title) + 2 * margin;
            if (h->isSortIndicatorShown() && h->sortIndicatorSection() == c)
                need += h->height() / 2;
            QVERIFY2(need <= h->sectionSize(c), qPrintable(QStringLiteral("%1.%2: \"%3\" needs %4 px, has %5")
                                                                .arg(name, grid->objectName(), title)
                                                                .arg(need)
                                                                .arg(h->sectionSize(c))));
        }
    }
    QCOMPARE(grids, titled);
}

// The cash documents open in their standard order, newest first: the arrow
// on "Numer" points down; a click on it turns the order and the arrow up.
void TstWygladList::sortArrowFollowsOrder()
{
    KarOkno *w = open(QStringLiteral("mnuKarKasaDok"), QStringLiteral("karKADOK"));
    QVERIFY(w);
    QHeaderView *h = w->grid()->horizontalHeader();
    QVERIFY(h->isSortIndicatorShown());
    const int column = h->sortIndicatorSection();
    QCOMPARE(h->model()->headerData(column, Qt::Horizontal).toString(), QStringLiteral("Numer"));
    QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(arrowOf(h, column), Qt::DownArrow);

    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      {h->sectionViewportPosition(column) + 8, h->height() / 2});
    QTRY_COMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(h->sortIndicatorSection(), column);
    QCOMPARE(arrowOf(h, column), Qt::UpArrow);
}

void TstWygladList::filterCombosFitLongestEntry_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("combo");
    QTest::newRow("cash documents' kind") << "mnuKarKasaDok" << "karKADOK" << "cmbDokument";
    QTest::newRow("contractors' group") << "mnuSloKontrah" << "karSWKON" << "cmbGrupa";
}

// A quick-filter combo shows each of its entries whole beside its arrow.
void TstWygladList::filterCombosFitLongestEntry()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QString, combo);
    KarOkno *w = open(command, name);
    QVERIFY(w);
    auto *c = w->findChild<QComboBox *>(combo);
    QVERIFY(c);
    QVERIFY(c->count() > 1);
    QTRY_VERIFY(c->isVisible());
    for (int i = 0; i < c->count(); ++i) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.currentText = c->itemText(i);
        const QSize text(c->fontMetrics().horizontalAdvance(c->itemText(i)), c->fontMetrics().height());
        const int need = c->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, c).width();
        QVERIFY2(need <= c->width(), qPrintable(QStringLiteral("%1.%2: \"%3\" needs %4 px, has %5")
                                                     .arg(name, combo, c->itemText(i))
                                                     .arg(need)
                                                     .arg(c->width())));
    }
}

// In a main window 642 pixels wide the contractor list's strip wraps its
// bands into more lines: every button stands whole in the window, and a
// click on "Zamknij" closes the list.
void TstWygladList::narrowWindowReachesEveryButton()
{
    const QSize bylo = m_mdi->size();
    m_mdi->resize(642, 480);
    auto przywroc = qScopeGuard([this, bylo] { m_mdi->resize(bylo); });
    QTRY_VERIFY(m_mdi->width() < 660);   // as narrow as the main window goes
    KarOkno *w = open(QStringLiteral("mnuSloKontrah"), QStringLiteral("karSWKON"));
    QVERIFY(w);
    QWidget *area = m_mdi->mdiArea()->viewport();
    for (const char *name : {"cmdWybierz", "cmdNowy", "cmdPopraw", "cmdUsun", "cmdZamknij"}) {
        auto *b = w->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(b, name);
        QTRY_VERIFY2(widocznyCaly(b, area), name);
    }
    for (const char *name : {"txtSymbol", "txtNazwa", "txtMiejscowosc", "txtUlica"})
        QVERIFY2(widocznyCaly(w->findChild<QWidget *>(QLatin1String(name)), area), name);
    if (const QString dir = qEnvironmentVariable("PELIKOR_SHOTS"); !dir.isEmpty())
        m_mdi->grab().save(dir + QStringLiteral("/karSWKON-642.png"));
    QPointer<KarOkno> lista(w);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdZamknij")), Qt::LeftButton);
    QTRY_VERIFY(lista.isNull() || !lista->isVisible());
}

QTEST_MAIN(TstWygladList)
#include "tst_wyglad_list.moc"
