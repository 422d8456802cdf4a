/*
 * Runs the print window, in which a template, its parameters and a printer are chosen and the
 * report is printed, previewed, exported or mailed as a PDF. One window exists at a time: Otworz
 * creates or reuses it and przygotuj gives it the job. The output buttons check the date cells,
 * read the parameters into m_zadanie and call RepPrint, which makes the report and sends it on its
 * way; drukuj handles the printer and the PDF file. A user's stop and a file that cannot be
 * written arrive there as exceptions. Steps left with PoZamknieciu wait until zamkniety runs them.
 */
#include "reports/rapPrint.h"

#include "core/errorreport.h"
#include "core/foldery.h"
#include "core/kontekst.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "forms_common/formservices.h"
#include "forms_common/windows/dlugapraca.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowservices.h"
#include "platform/files/zapispliku.h"
#include "platform/controls/wolparam.h"
#include "platform/db/database.h"
#include "reports/rapView.h"
#include "reports/drukarka.h"
#include "reports/eksport.h"
#include "reports/rapExport.h"
#include "reports/rapIdent.h"
#include "reports/rapParMargin.h"
#include "reports/rapParStyl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <optional>
#include <QVBoxLayout>

namespace reports {

namespace {
// The window deletes itself on closing, and a QPointer then turns null on its own, so no dangling
// pointer to a closed window is handed out.
QPointer<rapPrint> &otwarty()
{
    static QPointer<rapPrint> d;
    return d;
}

// The template list. Given the keys with no template chosen it marks no
// entry either (a list marks its first one), so the first arrow key or
// Home chooses the first template.
class ListaSzablonowOkna : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        // The state is taken before the base class handles the focus, because that call marks the
        // first entry as current.
        const bool bezWyboru = selectedItems().isEmpty() && !currentIndex().isValid();
        QListWidget::focusInEvent(event);
        // The mark is taken off without touching the selection. If the base call did select
        // something, it is left alone.
        if (bezWyboru && selectedItems().isEmpty())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
};
} // namespace

// An empty function means ordinary printing. When one is set, drukuj makes a printer of its own
// and lets the function set it up, and the user's current printer is not used.
std::function<void(QPrinter &)> &rapPrint::DrukarkaTestowa()
{
    static std::function<void(QPrinter &)> f;
    return f;
}

// When set, the function receives the finished report in place of the rapView window, so RepPrint
// goes on as soon as it returns.
std::function<void(platform::report::Report &)> &rapPrint::PodgladTestowy()
{
    static std::function<void(platform::report::Report &)> f;
    return f;
}

QString &rapPrint::DrukarkaBiezaca()
{
    // The namespace must be written out: inside the class the bare name means this method, which
    // would call itself without end. The reference lets callers assign the current printer too.
    return reports::DrukarkaBiezaca();
}

std::function<QStringList()> &rapPrint::DrukarkiZainstalowane()
{
    return reports::DrukarkiZainstalowane();
}

rapPrint *rapPrint::Otwarty()
{
    return otwarty();
}

// Tells the caller what happened to the step: true when it waits for the window to close, false
// when it has already run. An exception of a step run at once reaches the caller, while one from a
// waiting step is logged in zamkniety.
bool rapPrint::PoZamknieciu(std::function<void()> krok)
{
    // A window prepared but not shown does not hold the step back.
    if (rapPrint *d = otwarty(); d && d->isVisible()) {
        d->m_poZamknieciu.push_back(std::move(krok));
        return true;
    }
    krok();
    return false;
}

rapPrint *rapPrint::Otworz(QWidget *owner, ZadanieWydruku zadanie, bool noShow)
{
    rapPrint *d = otwarty();
    // A window already open is given the new job and keeps its first owner; owner counts just when
    // the window is made.
    if (!d) {
        d = new rapPrint(owner);
        otwarty() = d;
    }
    d->przygotuj(std::move(zadanie));
    // With noShow the window is fully prepared yet stays hidden, so a caller can work with it from
    // code.
    if (!noShow) {
        d->show();
        d->raise();
        d->activateWindow();
        // The keys go to the template list at once, whichever control had them in a reused window.
        d->lstSzablon->setFocus();
    }
    return d;
}

rapPrint::rapPrint(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("rapPrint"));
    // The window frees itself on closing, so callers must not delete it or keep plain pointers to
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Modeless for the caller, which goes on; the main window waits.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Drukuj..."));
    zbuduj();
    // Loading: the printers, the current one remembered.
    m_laduje = true;
    // Remembered for the destructor, which puts it back: a printer chosen here serves this window
    // and does not become the program's lasting choice.
    m_drukarkaPrzed = DrukarkaBiezaca();
    // Filling the list makes its first entry current and sends a text change. m_laduje keeps that
    // change from replacing the current printer, and drukarkaPokaz then selects the right entry.
    cmbPrinter->addItems(DrukarkiDoWyboru());
    m_laduje = false;
    drukarkaPokaz();
    parParam->setDatabase(&core::BazaOkien());
    if (owner) {
        // The whole window of the owner is watched, because that is the one that gets activated
        // while this dialog blocks it.
        m_blokowane = owner->window();
        m_blokowane->installEventFilter(this);
    }
    connect(this, &QDialog::finished, this, &rapPrint::zamkniety);
}

rapPrint::~rapPrint()
{
    // Undoes a choice made in cmbPrinter or in the printer setup while the window was open.
    DrukarkaBiezaca() = m_drukarkaPrzed;
}

void rapPrint::zbuduj()
{
    auto *glowny = new QVBoxLayout(this);
    // A fixed frame as large as the contents: no resizing handle under it.
    glowny->setSizeConstraint(QLayout::SetFixedSize);
    // The widgets are made from top to bottom and joined by signals at the end, so the handlers
    // find their pointers set.
    zbudujDrukarke(glowny);

    tabPrint = new QTabWidget(this);
    zbudujSzablony();
    zbudujParametry();
    glowny->addWidget(tabPrint, 1);

    zbudujPrzyciski(glowny);

    // One menu for both ways in: the arrow button beside the printer and a right click in the list
    // or the grid.
    mnuUstaw = new QMenu(QStringLiteral("Ustaw"), this);
    QAction *druk = mnuUstaw->addAction(QStringLiteral("Ustaw drukarkę..."));
    QAction *marginesy = mnuUstaw->addAction(QStringLiteral("Ustaw marginesy..."));
    QAction *styl = mnuUstaw->addAction(QStringLiteral("Styl raportu..."));
    mnuUstaw->addSeparator();
    mnuUstawIdent = mnuUstaw->addAction(QStringLiteral("Identyfikatory raportów..."));
    // Stays off until RepPrintSetWindow finds at least one template in the list.
    mnuUstawIdent->setEnabled(false);
    mnuUstaw->addSeparator();
    QAction *pamietaj = mnuUstaw->addAction(QStringLiteral("Zapamiętaj ustawienia"));

    // Shared by the button and the menu entry. The printer is shown again even after an error,
    // since the current one may have changed before it.
    auto ustawDrukarke = [this] {
        try {
            DrukarkaUstaw(this);
        } catch (...) {
            core::ErrorLog(windowTitle() + QStringLiteral(":mnuUstawDruk"));
        }
        drukarkaPokaz();
    };
    connect(cmdUstaw, &QPushButton::clicked, this, ustawDrukarke);
    connect(druk, &QAction::triggered, this, ustawDrukarke);
    connect(cmdUstawMenu, &QToolButton::clicked, this,
            [this] { mnuUstaw->popup(cmdUstawMenu->mapToGlobal(QPoint(0, cmdUstawMenu->height()))); });
    connect(pamietaj, &QAction::triggered, this, &rapPrint::ZapamietajUstawienia);
    connect(marginesy, &QAction::triggered, this, [this] {
        try {
            rapParMargin dlg(this);
            dlg.exec();
        } catch (...) {
            core::ErrorLog(windowTitle() + QStringLiteral(":mnuUstawMarg"));
        }
        drukarkaPokaz();
    });
    connect(styl, &QAction::triggered, this, [this] {
        try {
            rapParStyl dlg(core::BazaOkien(), this);
            dlg.exec();
        } catch (...) {
            core::ErrorReport(windowTitle() + QStringLiteral(":mnuUstawStyl"));
        }
    });
    connect(mnuUstawIdent, &QAction::triggered, this, &rapPrint::Identyfikatory);
    connect(cmbPrinter, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        // Just a choice made by the user reaches the current printer. Changes made by the program
        // run under m_laduje, and an empty text would name no printer.
        if (!m_laduje && !t.isEmpty())
            DrukarkaBiezaca() = t;
    });
    // The button's tag names the set of templates. The last two buttons carry the same tag,
    // "Raport", and przygotuj shows one of them at a time.
    for (QToolButton *b : {toolDokument, toolRaport, toolKartoteka})
        connect(b, &QToolButton::clicked, this, [this, b] {
            try {
                UstawPrintSzablony(b->property("tag").toString());
            } catch (...) {
                core::ErrorReport(QStringLiteral("rapPrint:UstawPrintSzablony"));
            }
        });
    connect(cmdDrukuj, &QPushButton::clicked, this, &rapPrint::cmdDrukuj_Click);
    connect(cmdPodglad, &QPushButton::clicked, this, &rapPrint::cmdPodglad_Click);
    connect(cmdExport, &QPushButton::clicked, this, &rapPrint::cmdExport_Click);
    connect(cmdWyslij, &QPushButton::clicked, this, &rapPrint::WyslijPDF);
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::close);
    connect(lstSzablon, &QListWidget::itemDoubleClicked, this, [this] { cmdPodglad_Click(); });
    connect(lstSzablon, &QListWidget::itemSelectionChanged, this, &rapPrint::poleceniaPokaz);
    connect(parParam, &platform::controls::WolParam::buttonClicked, this, &rapPrint::parametrKlik);
    // In a scrolling view the mouse events arrive at the viewport, not at the view, so that is
    // where the filter has to sit.
    lstSzablon->viewport()->installEventFilter(this);
    parParam->viewport()->installEventFilter(this);
}

// The printer and its settings button.
void rapPrint::zbudujDrukarke(QVBoxLayout *glowny)
{
    auto *gora = new QHBoxLayout;
    gora->addWidget(new QLabel(QStringLiteral("Drukarka"), this));
    cmbPrinter = new QComboBox(this);
    cmbPrinter->setObjectName(QStringLiteral("cmbPrinter"));
    cmbPrinter->setMinimumWidth(260);
    gora->addWidget(cmbPrinter, 1);
    cmdUstaw = new QPushButton(QStringLiteral("&Ustaw"), this);
    cmdUstaw->setObjectName(QStringLiteral("cmdUstaw"));
    gora->addWidget(cmdUstaw);
    cmdUstawMenu = new QToolButton(this);
    cmdUstawMenu->setObjectName(QStringLiteral("cmdUstawMenu"));
    cmdUstawMenu->setArrowType(Qt::DownArrow);
    gora->addWidget(cmdUstawMenu);
    glowny->addLayout(gora);
}

// The tab "Szablon".
void rapPrint::zbudujSzablony()
{
    auto *szablon = new QWidget;
    auto *sl = new QVBoxLayout(szablon);
    auto *pasek = new QHBoxLayout;
    // The buttons share a parent and exclude one another, so checking one releases the one before.
    // The tag is kept as a property, which the click handler reads back.
    auto przycisk = [&](const QString &tag, const QString &tip, const QString &tekst) {
        auto *b = new QToolButton(szablon);
        b->setText(tekst);
        b->setToolTip(tip);
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setProperty("tag", tag);
        pasek->addWidget(b);
        return b;
    };
    toolDokument = przycisk(QStringLiteral("Dokument"), QStringLiteral("Szablony dokumentów"), QStringLiteral("Dokumenty"));
    toolRaport = przycisk(QStringLiteral("Raport"), QStringLiteral("Szablony raportów"), QStringLiteral("Raporty"));
    toolKartoteka = przycisk(QStringLiteral("Raport"), QStringLiteral("Szablony wydruków z kartoteki"),
                             QStringLiteral("Wydruki z kartoteki"));
    pasek->addStretch(1);
    sl->addLayout(pasek);
    // The list's own class keeps it from marking the first template merely because it receives the
    // focus.
    lstSzablon = new ListaSzablonowOkna(szablon);
    lstSzablon->setObjectName(QStringLiteral("lstSzablon"));
    lstSzablon->setMinimumSize(420, 200);
    sl->addWidget(lstSzablon);
    tabPrint->addTab(szablon, QStringLiteral("Szablon"));
}

// The tab "Parametry".
void rapPrint::zbudujParametry()
{
    auto *parametry = new QWidget;
    auto *pl = new QVBoxLayout(parametry);
    parParam = new platform::controls::WolParam(parametry);
    parParam->setObjectName(QStringLiteral("parParam"));
    parParam->setColumnTitles(QStringLiteral("Parametr"), QStringLiteral("Wartość"));
    // Set on the grid itself, so the captions keep their width when another job fills it with
    // other parameters.
    parParam->setCaptionColumnWidth(200);
    pl->addWidget(parParam);
    tabPrint->addTab(parametry, QStringLiteral("Parametry"));
}

// The number of copies, the progress bar and the buttons.
void rapPrint::zbudujPrzyciski(QVBoxLayout *glowny)
{
    auto *dol = new QHBoxLayout;
    dol->addWidget(new QLabel(QStringLiteral("Liczba kopii"), this));
    upLiczbaKopi = new QSpinBox(this);
    upLiczbaKopi->setObjectName(QStringLiteral("upLiczbaKopi"));
    // RepPrint takes this number when it is called with 0 copies. The lower limit of 1 rules out a
    // print without copies.
    upLiczbaKopi->setRange(1, 100);
    upLiczbaKopi->setValue(1);
    dol->addWidget(upLiczbaKopi);
    barDruk = new QProgressBar(this);
    // The bar counts percent of preparing the data, reported through o.postep. Setting it to 0
    // marks the end of that phase, or a failure.
    barDruk->setRange(0, 100);
    barDruk->setValue(0);
    barDruk->setTextVisible(false);
    dol->addWidget(barDruk, 1);
    glowny->addLayout(dol);

    auto *przyciski = new QHBoxLayout;
    cmdWyslij = new QPushButton(QStringLiteral("&Wyślij"), this);
    cmdWyslij->setToolTip(QStringLiteral("Wyślij jako załącznik PDF"));
    cmdExport = new QPushButton(QStringLiteral("..."), this);
    cmdExport->setToolTip(QStringLiteral("Zapisz do pliku, wyślij..."));
    cmdExport->setMaximumWidth(36);
    cmdPodglad = new QPushButton(QStringLiteral("P&odgląd"), this);
    cmdDrukuj = new QPushButton(QStringLiteral("Drukuj"), this);
    cmdDrukuj->setDefault(true);
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    przyciski->addWidget(cmdWyslij);
    przyciski->addStretch(1);
    przyciski->addWidget(cmdExport);
    przyciski->addWidget(cmdPodglad);
    przyciski->addWidget(cmdDrukuj);
    przyciski->addWidget(cmdAnuluj);
    glowny->addLayout(przyciski);
}

bool rapPrint::eventFilter(QObject *watched, QEvent *event)
{
    // The window the dialog blocks was activated while the dialog shows:
    // the keys go on to the dialog, or to the window it opened over itself
    // (the preview, a file question) while that one shows.
    if (event->type() == QEvent::WindowActivate && watched == m_blokowane && isVisible()) {
        // The keys are passed on only if the active modal window is this dialog or stands
        // somewhere below it in the chain of parents. With a foreign modal window, or none, the
        // loop ends without doing anything.
        QWidget *cel = QApplication::activeModalWidget();
        for (QWidget *w = cel; w; w = w->parentWidget())
            if (w == this) {
                cel->raise();
                cel->activateWindow();
                break;
            }
        // The event is not consumed: the blocked window still handles its own activation.
        return false;
    }
    // A right click in the list or the grid pops the settings menu up.
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton
        && (watched == lstSzablon->viewport() || watched == parParam->viewport())) {
        // Consuming the press keeps the right click from also choosing the entry under the mouse.
        mnuUstaw->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Brings the window into line with a job, for a new window and a reused one alike, so nothing of
// the previous job may be left standing.
void rapPrint::przygotuj(ZadanieWydruku zadanie)
{
    m_zadanie = std::move(zadanie);
    setWindowTitle(m_zadanie.caption);
    // The second button for a caption with "Raport ", the third otherwise.
    const bool raportowy = m_zadanie.caption.contains(QLatin1String("Raport "));
    // Kept as a member for ZapamietajUstawienia, which cannot ask a button whether it is visible
    // while the other tab is in front.
    m_raportowy = raportowy;
    toolRaport->setVisible(raportowy);
    toolKartoteka->setVisible(!raportowy);
    // A set with no templates behind it cannot be chosen.
    toolDokument->setEnabled(!m_zadanie.masSzabDok.isEmpty());
    toolRaport->setEnabled(!m_zadanie.masSzabRap.isEmpty());
    toolKartoteka->setEnabled(!m_zadanie.masSzabRap.isEmpty());
    // The test for an empty set is needed because two empty sets would compare as equal and the
    // documents button would be checked while disabled.
    const bool dokument = !m_zadanie.masSzabDok.isEmpty() && m_zadanie.masSzab == m_zadanie.masSzabDok;
    // Setting the mark sends no click, so UstawPrintSzablony does not run; the list is filled by
    // the calls below.
    if (dokument)
        toolDokument->setChecked(true);
    else if (raportowy)
        toolRaport->setChecked(true);
    else
        toolKartoteka->setChecked(true);
    // The list comes first, since RepPrintSetWindow looks for the default template among its
    // entries.
    wypelnijListe();
    RepPrintSetWindow();
}

// Rebuilds the list and the parameter grid from m_zadanie. It clears the choice, so setSzablon
// must follow, as it does through RepPrintSetWindow.
void rapPrint::wypelnijListe()
{
    lstSzablon->clear();
    for (const SzablonRaportu &s : m_zadanie.szablony) {
        auto *item = new QListWidgetItem(s.papier + QLatin1Char('\t') + s.opis, lstSzablon);
        // The key travels with the entry. Szablon() returns it, and the shown text of paper and
        // description is not used to find a template.
        item->setData(Qt::UserRole, s.klucz);
    }
    try {
        // A failure here is reported and the window goes on: the templates are already listed and
        // can still be chosen.
        m_zadanie.parametry.wypelnij(*parParam);
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":Load"));
    }
}

void rapPrint::RepPrintSetWindow()
{
    // Tab 1 is "Parametry", the second one added in zbuduj. It is hidden for a job without
    // parameters.
    tabPrint->setTabVisible(1, m_zadanie.parametry.istnieja());
    setSzablon(ZadanieSzablonDomyslny(m_zadanie));
    mnuUstawIdent->setEnabled(lstSzablon->count() > 0);
    poleceniaPokaz();
}

// Also runs on each change of the selection. cmdWyslij keeps its state; WyslijPDF tests for a
// template by itself.
void rapPrint::poleceniaPokaz()
{
    // A PDF file is always offered beside the printers: printing needs
    // only a chosen template.
    const bool wybrany = !Szablon().isEmpty();
    cmdDrukuj->setEnabled(wybrany);
    cmdPodglad->setEnabled(wybrany);
    cmdExport->setEnabled(wybrany);
}

void rapPrint::drukarkaPokaz()
{
    const int i = cmbPrinter->findText(DrukarkaBiezaca());
    // A current printer missing from the list leaves the shown entry as it is.
    if (i < 0 || i == cmbPrinter->currentIndex())
        return;
    // The former value is restored, not simply false, so a call made during loading does not end
    // the loading state too early.
    const bool laduje = m_laduje;
    m_laduje = true;
    cmbPrinter->setCurrentIndex(i);
    m_laduje = laduje;
}

QString rapPrint::Szablon() const
{
    // The selected entry: the list given the keys marks its first entry
    // as current without choosing it.
    const QList<QListWidgetItem *> wybrane = lstSzablon->selectedItems();
    return wybrane.isEmpty() ? QString() : wybrane.front()->data(Qt::UserRole).toString();
}

// Takes the first entry with this key. The selection change then enables the output buttons
// through poleceniaPokaz.
void rapPrint::setSzablon(const QString &klucz)
{
    for (int i = 0; i < lstSzablon->count(); ++i)
        if (lstSzablon->item(i)->data(Qt::UserRole).toString() == klucz) {
            lstSzablon->setCurrentRow(i);
            return;
        }
    // An unknown or empty key leaves nothing chosen: both the current entry and the selection are
    // cleared, since Szablon() goes by the selection.
    lstSzablon->setCurrentRow(-1);
    lstSzablon->clearSelection();
}

void rapPrint::UstawPrintSzablony(const QString &opcja)
{
    core::Klepsydra busy;
    // The job changes its set of templates first; the list is then rebuilt from it and the default
    // of the new set chosen.
    ZadanieUstawSzablony(m_zadanie, opcja);
    wypelnijListe();
    RepPrintSetWindow();
}

namespace {

// The status text of a step of the output.
QString TekstPostepu(const QString &opis, platform::report::Etap etap, qint64 zrobione, qint64 wszystkie)
{
    using platform::report::Etap;
    // While pages are being laid out their total is not known yet, so that text gives just the
    // page reached.
    switch (etap) {
    case Etap::Uklad: return QStringLiteral("%1: układanie stron, strona %2").arg(opis).arg(zrobione);
    case Etap::Strony: return QStringLiteral("%1: strona %2 z %3").arg(opis).arg(zrobione).arg(wszystkie);
    case Etap::Wiersze:
        // A total of 0 or less means it is unknown: row 5 of 20 gives "wiersz 5 z 20", without a
        // total just "wiersz 5".
        return wszystkie > 0 ? QStringLiteral("%1: wiersz %2 z %3").arg(opis).arg(zrobione).arg(wszystkie)
                             : QStringLiteral("%1: wiersz %2").arg(opis).arg(zrobione);
    }
    return opis;
}

} // namespace

// The one way to output for print, preview and export, told apart by the text in opcja. It returns
// true when the output was made, false when it was stopped, refused or failed, and shows its own
// messages. For a print, liczbaKopii 0 takes the number from the window and odStrony 0 sets no
// page range.
bool rapPrint::RepPrint(const QString &opcja, const QString &szablon, bool &powtorz, bool bezlogo, int liczbaKopii,
                        bool sortuj, int odStrony, int doStrony)
{
    (void)powtorz;
    barDruk->setValue(1);
    // An export stopped keeps the file it would have replaced, if any.
    bool plikByl = false;
    try {
        core::Klepsydra busy;
        // The report's making and its output are long work: its progress
        // shows in the main window, the user may stop it (nothing is lost:
        // no file is replaced, no page reaches the printer) and input given
        // meanwhile is dropped.
        const bool pdf = opcja == QLatin1String("Drukuj") && DrukarkaBiezaca() == kDrukarkaPdf;
        const QString opis = opcja == QLatin1String("Podglad") ? QStringLiteral("Podgląd raportu")
            : opcja == QLatin1String("Export")                 ? QStringLiteral("Eksport raportu")
            : pdf                                              ? QStringLiteral("Drukowanie do pliku PDF")
                                                               : QStringLiteral("Drukowanie raportu");
        // Held in an optional because it has to be ended before a question or the preview opens,
        // and begun anew afterwards; drukuj does the latter through the function it is given.
        std::optional<forms_common::DlugaPraca> praca;
        praca.emplace(opis, true);
        OpcjeRaportu o;
        o.opcja = opcja;
        o.bezLogo = bezlogo;
        o.drukarka = opcja == QLatin1String("Drukuj") ? DrukarkaBiezaca() : QString();
        // A false from krok means the user stopped the work. The exception leaves RaportUtworz and
        // is caught at the end of this method.
        o.postep = [this, &praca, &opis](int ile) {
            barDruk->setValue(ile);
            if (!praca->krok(ile, 100, opis + QStringLiteral(": przygotowanie danych")))
                throw platform::report::Przerwano();
        };
        RaportWynik w = RaportUtworz(core::BazaOkien(), m_zadanie, szablon, o);
        // A print first asks for its PDF file: its output is held again
        // after that.
        if (!w.raport || opcja == QLatin1String("Drukuj"))
            praca.reset();
        // No report was made. busy is released first, so that it no longer holds while the user
        // reads the message; an empty message means there is nothing to tell.
        if (!w.raport) {
            barDruk->setValue(0);
            busy.zwolnij();
            if (!w.komunikat.isEmpty())
                core::Komunikat(this, w.ikona, w.tytul, w.komunikat);
            return false;
        }
        // The report a preview shows stays as long as the preview is open:
        // a print from the preview produces a report of its own.
        std::unique_ptr<platform::report::Report> raport = std::move(w.raport);
        platform::report::Report &r = *raport;
        // The report moves into m_report and so outlives this call, replacing the one before.
        // While a preview is open its report must stay, so the new one remains in the local
        // pointer and goes on return. r is good in both cases, as the object itself does not move.
        if (!m_podglad)
            m_report = std::move(raport);
        barDruk->setValue(0);
        // With praca ended there is nothing to ask, and the report is told to go on.
        r.setPostep([&praca, &opis](platform::report::Etap etap, qint64 zrobione, qint64 wszystkie) {
            return !praca || praca->krok(zrobione, wszystkie, TekstPostepu(opis, etap, zrobione, wszystkie));
        });
        // The function above refers to variables of this call, while the report may live on in
        // m_report. It has to be taken off on every way out, exceptions included.
        const auto bezPostepu = qScopeGuard([&r] { r.setPostep({}); });
        if (opcja == QLatin1String("Podglad")) {
            // The pages are laid out here, under the progress display, where the user can still
            // stop it; the preview opens afterwards.
            const int strony = r.paginate();
            praca->koniec(QStringLiteral("Podgląd raportu: %1 %2.").arg(strony).arg(strony == 1 ? QStringLiteral("strona") : QStringLiteral("stron")));
            praca.reset();
            busy.zwolnij();
            // Raised while the preview is on the screen, so that a print started from it neither
            // replaces nor frees the report being shown. The guard lowers it even if the preview
            // throws.
            m_podglad = true;
            const auto koniec = qScopeGuard([this] { m_podglad = false; });
            if (PodgladTestowy())
                PodgladTestowy()(r);
            else
                rapView::Pokaz(this, r);
        } else if (opcja == QLatin1String("Drukuj")) {
            if (liczbaKopii <= 0)
                liczbaKopii = upLiczbaKopi->value();
            QString koniec;
            // The last page counts just together with a first one: without odStrony both go on as
            // 0. The function passed along restarts the progress once drukuj has no more questions
            // to ask.
            const bool wynik = drukuj(r, liczbaKopii, sortuj, odStrony > 0 ? odStrony : 0, odStrony > 0 ? doStrony : 0,
                                      [&praca, &opis] { praca.emplace(opis, true); }, koniec);
            // The closing text is written by drukuj on success; after a refusal there is none to
            // show.
            if (wynik && praca)
                praca->koniec(koniec);
            return wynik;
        } else if (opcja == QLatin1String("Export")) {
            // ExportOptionsSet and the export: the options of the export
            // dialog or of sending as PDF, into a file replaced only on success.
            const EksportOpcje &eo = EksportOpcjeProgramu();
            // Without a target file there is nothing to do. The file name and format must be in
            // the shared options before this method is called, as WyslijPDF does.
            if (eo.DiskFileName.isEmpty())
                return false;
            // Asked before the export, because afterwards the file would exist in either case. The
            // handler below uses it to tell the user whether an older file was kept.
            plikByl = QFileInfo::exists(eo.DiskFileName);
            EksportujRaport(r, eo);
            praca->koniec(QStringLiteral("Eksport zakończony: zapisano plik %1.").arg(QDir::toNativeSeparators(eo.DiskFileName)));
        }
        return true;
    } catch (const platform::report::Przerwano &) {
        // By now praca, busy and the progress function are gone, as leaving the try block
        // destroyed them; what remains is to reset the bar, the report and the status text.
        barDruk->setValue(0);
        if (!m_podglad)
            m_report.reset();
        // Tells cmdDrukuj_Click to leave the window open.
        m_anulowany = true;
        const QString tekst = opcja == QLatin1String("Podglad") ? QStringLiteral("Przerwano podgląd raportu.")
            : opcja == QLatin1String("Export") ? (plikByl ? QStringLiteral("Przerwano eksport raportu; poprzedni plik pozostał bez zmian.")
                                                          : QStringLiteral("Przerwano eksport raportu; plik nie został zapisany."))
                                               : QStringLiteral("Przerwano wydruk; nic nie zostało wydrukowane ani zapisane.");
        forms_common::StatusText(tekst);
        return false;
    } catch (const platform::files::NieZapisano &e) {
        barDruk->setValue(0);
        if (!m_podglad)
            m_report.reset();
        m_anulowany = true;   // the window stays for another try
        forms_common::StatusText(QString());
        core::Komunikat(this, core::MessageBox::Warning, windowTitle(), e.tekst());
        return false;
    } catch (...) {
        barDruk->setValue(0);
        if (!m_podglad)
            m_report.reset();
        core::ErrorReport(QStringLiteral("RepPrint:") + opcja);
        return false;
    }
}

// Works in a strict order: the printer, the file and its check, and just then the long work
// through zacznij. It returns false when no file was chosen or the file cannot be written, with
// m_anulowany set, and throws NieZapisano when the writing itself fails. koniec is filled on
// success.
bool rapPrint::drukuj(platform::report::Report &r, int kopie, bool sortuj, int od, int doStrony,
                      const std::function<void()> &zacznij, QString &koniec)
{
    // The program's current printer as it was set up (paper, duplex, its
    // properties); a PDF asks for its file unless the platform's print
    // dialog has just asked.
    std::unique_ptr<QPrinter> wlasna;
    // p merely points at the printer in use; wlasna owns the one made for this call and keeps it
    // alive until the method returns.
    QPrinter *p = nullptr;
    if (DrukarkaTestowa()) {
        wlasna = std::make_unique<QPrinter>(QPrinter::HighResolution);
        DrukarkaTestowa()(*wlasna);
        p = wlasna.get();
    } else {
        p = DrukarkaDoWydruku(wlasna);
        // m_plikWybrany is raised by DrukujUstawiona, whose file was chosen before the call.
        if (p->outputFormat() == QPrinter::PdfFormat && !m_plikWybrany) {
            // Proposed under the name of what is printed now, whatever file
            // the printer last wrote.
            const QString plik = PlikPdfWybierz(this, PlikPdfProponowany(ReportNazwaPdf(m_zadanie)));
            // Closing the file question is a cancel, not an error: nothing is shown, and the
            // window stays open.
            if (plik.isEmpty()) {
                m_anulowany = true;
                return false;
            }
            p->setOutputFileName(plik);
        }
    }
    // A file that cannot be written is named, with why, before anything is
    // produced; the window stays for another try.
    if (p->outputFormat() == QPrinter::PdfFormat) {
        // An empty text means the file can be written. This also covers a name that was not asked
        // for here.
        if (const QString blad = PlikWydrukuBlad(p->outputFileName()); !blad.isEmpty()) {
            core::Rozmowa nadOknem(this);
            core::RozmowaKontekstu(nadOknem).komunikat(core::MessageBox::Warning, kDrukarkaPdf, blad);
            m_anulowany = true;
            return false;
        }
    }
    // The copies are drawn here, one after another: the printer makes one.
    p->setCopyCount(1);
    p->setCollateCopies(false);
    // Positions are measured from the paper's corner.
    p->setFullPage(true);
    // The job's name for the printer is the comment in the report's design, or the window's
    // caption when there is none.
    p->setDocName(r.design().comments.isEmpty() ? m_zadanie.caption : r.design().comments);
    // No question may follow this point, since the progress display is running again and drops the
    // user's input.
    zacznij();
    const int strony = r.paginate();
    if (p->outputFormat() == QPrinter::PdfFormat) {
        // A PDF is written beside the old file and replaces it only whole.
        QString blad;
        // Pages are counted from 1 in the arguments and from 0 in the report: 2 to 4 is passed as
        // 1 and 3. Without a range 0 and -1 are passed. A false result becomes an exception, so
        // RepPrint reports it with the text in blad.
        if (!r.writePdf(p->outputFileName(), od > 0 ? od - 1 : 0, od > 0 ? doStrony - 1 : -1, &blad, kopie, sortuj))
            throw platform::files::NieZapisano(blad);
        koniec = QStringLiteral("Wydruk zakończony: zapisano plik %1.").arg(QDir::toNativeSeparators(p->outputFileName()));
        return true;
    }
    // The same shift of the page numbers as for the PDF; the copies and their sorting are again
    // left to the report.
    r.print(*p, od > 0 ? od - 1 : 0, od > 0 ? doStrony - 1 : -1, kopie, sortuj);
    koniec = QStringLiteral("Wydruk zakończony: %1 %2 wysłano do drukarki %3.")
                 .arg(strony)
                 .arg(strony == 1 ? QStringLiteral("strona") : QStringLiteral("stron"))
                 .arg(p->printerName());
    return true;
}

// Prints with the printer as it has just been set up, with a page range and copies given by the
// caller. The parameters are not read from the grid again: those already in m_zadanie are used.
bool rapPrint::DrukujUstawiona(int liczbaKopii, bool sortuj, int odStrony, int doStrony)
{
    m_plikWybrany = true;
    bool powtorz = false;
    const bool wynik = RepPrint(QStringLiteral("Drukuj"), Szablon(), powtorz, false, liczbaKopii, sortuj, odStrony, doStrony);
    // RepPrint turns exceptions into false, so this line is reached after a failed print too; a
    // flag left raised would suppress the file question of the next print.
    m_plikWybrany = false;
    // The printer may have been changed before the call, so the list is brought into line with it.
    drukarkaPokaz();
    return wynik;
}

namespace {

// The date cells of the parameters before they are read: one whose text is
// no date is reported over the print window, and nothing is printed,
// exported or saved on its old date.
bool datyParametrowPoprawne(QWidget *okno, QWidget *parametry)
{
    core::Rozmowa nadOknem(okno);
    return forms_common::DatyPoprawne(parametry, nadOknem);
}

} // namespace

void rapPrint::cmdDrukuj_Click()
{
    if (!datyParametrowPoprawne(this, parParam))
        return;
    // The window is closed to input during the output, so a second print cannot start from it. The
    // inner try makes sure that it is enabled again after an error.
    setEnabled(false);
    // Clears what an earlier attempt left; otherwise one cancelled print would keep the window
    // open after later successful ones.
    m_anulowany = false;
    try {
        // The values are taken from the grid at the last moment, so the report sees what the user
        // has just typed.
        m_zadanie.parametry.pobierz(*parParam);
        bool powtorz = false;
        RepPrint(QStringLiteral("Drukuj"), Szablon(), powtorz, false, 0, false, 0, 0);
    } catch (...) {
        core::ErrorReport(QStringLiteral("rapPrint:Drukuj"));
    }
    // Enabled before the decision to close, so a window that stays can be used. It also stays when
    // parameter 8 holds the text "Nie zamykaj okna".
    setEnabled(true);
    // A PDF whose file the user did not choose printed nothing: the window
    // stays for another try.
    if (!m_anulowany && m_zadanie.par(8).toString() != QLatin1String("Nie zamykaj okna"))
        close();
}

void rapPrint::cmdPodglad_Click()
{
    // A double click on a template comes here without the button, so the button's state is tested
    // as well.
    if (!cmdPodglad->isEnabled() || !datyParametrowPoprawne(this, parParam))
        return;
    setEnabled(false);
    try {
        m_zadanie.parametry.pobierz(*parParam);
        bool powtorz = false;
        RepPrint(QStringLiteral("Podglad"), Szablon(), powtorz, false, 0, false, 0, 0);
    } catch (...) {
        core::ErrorReport(QStringLiteral("rapPrint:Podglad"));
    }
    // Unlike a print, a preview leaves the window open, ready for a print of the same report.
    setEnabled(true);
}

void rapPrint::cmdExport_Click()
{
    if (!cmdExport->isEnabled() || !datyParametrowPoprawne(this, parParam))
        return;
    // Declared outside the block so that busy ends with the block, before the dialog is shown and
    // waits for the user.
    std::unique_ptr<rapExport> dlg;
    {
        core::Klepsydra busy;
        m_zadanie.parametry.pobierz(*parParam);
        dlg = std::make_unique<rapExport>(
            core::BazaOkien(),
            [this](bool bezLogo) {
                bool powtorz = false;
                // Run by the export dialog once its options are set, so the template is read at
                // that time. The function uses this window, which is safe to refer to as the
                // dialog ends within this method.
                return RepPrint(QStringLiteral("Export"), Szablon(), powtorz, bezLogo, 0, false, 0, 0);
            },
            this);
        // No print hands a contractor to preset the recipient.
        dlg->ExpUstawEmail(QString(), 0);
    }
    // A set function gets the prepared dialog in place of showing it, so exports can be driven
    // without a user.
    if (OknoEksportuTestowe())
        OknoEksportuTestowe()(*dlg);
    else
        dlg->Pokaz();
}

std::function<void(rapExport &)> &rapPrint::OknoEksportuTestowe()
{
    static std::function<void(rapExport &)> f;
    return f;
}

void rapPrint::WyslijPDF()
{
    // cmdWyslij is not disabled without a template, so the test stands here.
    if (Szablon().isEmpty() || !datyParametrowPoprawne(this, parParam))
        return;
    try {
        m_zadanie.parametry.pobierz(*parParam);
        // A folder of its own for each mail (readable by the user only) in
        // the mail folder, so the attachment has the plain name of what is
        // sent, a document or a report, and no later mail replaces it. It
        // stays after the program ends: the start removes it a day later.
        QString blad;
        if (!core::FolderPrywatny(core::FolderPoczty(), &blad)) {
            core::Komunikat(this, core::MessageBox::Warning, windowTitle(), blad);
            return;
        }
        // Qt replaces the six X with random characters, so two mails get different folders even
        // though their files have the same name.
        QTemporaryDir folder(QDir(core::FolderPoczty()).filePath(QStringLiteral("XXXXXX")));
        if (!folder.isValid())
            throw std::runtime_error("folder");
        // Without this the folder and the PDF in it would be deleted when this method returns,
        // while the mail may still need the file.
        folder.setAutoRemove(false);
        const QString plik = QDir(folder.path()).filePath(toolDokument->isChecked() ? QStringLiteral("Dokument.pdf")
                                                                                     : QStringLiteral("Raport.pdf"));
        // These are the options RepPrint reads in its export branch, so they have to be complete
        // before the call. They are shared, and the values set here remain after the mail.
        EksportOpcje &eo = EksportOpcjeProgramu();
        eo.FormatType = kFmtPdf;
        eo.PDFFirstPageNumber = 1;
        eo.PDFLastPageNumber = 1;
        eo.PDFExportAllPages = true;
        eo.DestinationType = 1;
        eo.DiskFileName = plik;
        bool powtorz = false;
        // A stopped or failed export has already been reported, so no mail is begun with a missing
        // file.
        if (!RepPrint(QStringLiteral("Export"), Szablon(), powtorz, false, 0, false, 0, 0))
            return;
        WyslijZalacznik(this, QString(), QFileInfo(plik).fileName(), plik);
    } catch (...) {
        core::ErrorReport(QStringLiteral("WyslijPDF"));
    }
}

void rapPrint::ZapamietajUstawienia()
{
    if (!datyParametrowPoprawne(this, parParam))
        return;
    core::Rozmowa nadOknem(this);
    // The dates were checked before this question, so the user is not asked to store values that
    // would then be refused.
    if (!core::RozmowaKontekstu(nadOknem).pytanie(
            core::MessageBox::Question, windowTitle(),
            QStringLiteral("Wybrany szablon oraz ustawione parametry zostaną zapamiętane jako ustawienia "
                           "początkowe okna. Zapamiętać ustawienia?"),
            false))
        return;
    const QString c = m_zadanie.caption;
    // The settings are kept under the window's caption, so jobs with the same caption share them
    // and others are left alone.
    core::RepReportKeySave(c, QStringLiteral("Szablon"), Szablon());
    // The button the window offers, not whether it is on screen now: with
    // the parameters' tab in front the template buttons are out of sight.
    QString opcja;
    // opcja stays empty when the documents button is the chosen one.
    if (!m_raportowy && toolKartoteka->isChecked())
        opcja = QStringLiteral("Kartoteka");
    else if (m_raportowy && toolRaport->isChecked())
        opcja = QStringLiteral("Raport");
    core::RepReportKeySave(c, QStringLiteral("Opcja"), opcja);
    m_zadanie.parametry.zapisz(c, *parParam);
}

void rapPrint::Identyfikatory()
{
    rapIdent dlg(core::BazaOkien(), this);
    // The dialog gets the templates now in the list, so it covers the chosen set and not those
    // behind the other button.
    for (const SzablonRaportu &s : m_zadanie.szablony)
        dlg.OdczytIdent(s.opis, s.klucz);
    dlg.exec();
}

void rapPrint::parametrKlik(int row)
{
    // The clicked row is made current because WpiszSWKON later writes the chosen record into the
    // current row.
    parParam->setRow(row);
    if (parParam->rowCaption(row) == QLatin1String("Kontrahent"))
        forms_common::MainBridgesGet().KontrahentWybierz(this);
}

void rapPrint::WpiszSWKON(platform::db::RecordSet &rst)
{
    try {
        // No current row, a number of 0 or less, means there is nowhere to write, and the record
        // is ignored.
        const int row = parParam->row();
        if (row <= 0)
            return;
        // The row keeps two things: the record's "Indkon" as its value for the report and its
        // "Symbol" as the text the user sees.
        parParam->setRowValue(row, rst.value(QStringLiteral("Indkon")));
        parParam->setRowText(row, rst.text(QStringLiteral("Symbol")));
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":WpiszSWKON"));
    }
}

void rapPrint::keyPressEvent(QKeyEvent *event)
{
    // The Escape key goes the same way as cmdAnuluj, through close(), and is not passed on to the
    // base class.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void rapPrint::zamkniety()
{
    // The owner gets the keys back before the waiting steps run, so windows they open come up over
    // it. An owner that is hidden by now is not activated.
    if (m_blokowane && m_blokowane->isVisible())
        m_blokowane->activateWindow();
    // The steps are moved to a local list first: one of them may ask for another step or open the
    // window again, and the list being walked must not change.
    const std::vector<std::function<void()>> kroki = std::move(m_poZamknieciu);
    m_poZamknieciu.clear();
    for (const std::function<void()> &krok : kroki) {
        // The try stands inside the loop, so a step that fails is logged and those after it still
        // run, in the order they were added.
        try {
            krok();
        } catch (...) {
            core::ErrorLog(windowTitle() + QStringLiteral(":PoZamknieciu"));
        }
    }
}

void rapPrint::closeEvent(QCloseEvent *event)
{
    // The job's parameters and the report are released before the base class closes the dialog.
    // For a visible window that call emits finished, so the steps in zamkniety run when the report
    // is already gone.
    m_zadanie.parametry.wyczysc();
    m_report.reset();
    QDialog::closeEvent(event);
}

} // namespace reports
