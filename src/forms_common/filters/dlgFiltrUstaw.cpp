/*
 * Lets the user choose a saved filter of a target window, apply it, or create, edit and delete
 * filters. FiltrPolecenie finds the target and runs the chooser modally. Applying reads the stored
 * conditions again, turns them into SQL parts in UtworzFiltr and hands those to the window's
 * KarRefresh. Every change to the stored filters is followed by RefreshFiltr, so the list mirrors
 * the settings. The target is held by a weak pointer and may disappear, so each action asks cel()
 * again and checks for null.
 */
#include "forms_common/filters/dlgFiltrUstaw.h"

#include "forms_common/filters/dlgFiltrEdycja.h"
#include "forms_common/filters/filtrcel.h"
#include "core/kontekst.h"
#include "core/rozmowa.h"
#include "core/errorreport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace forms_common {

namespace {
const QString kTytul = QStringLiteral("Wybierz filtr");
}

// The first visible window whose object name starts with "daj" decides alone: if it cannot be
// filtered the result is null, and the active window is not tried. The active window counts when
// no such window is found, and it too must implement FiltrCel.
QWidget *FiltrCelWybierz(const QList<QWidget *> &loadedWindows, QWidget *activeWindow)
{
    for (QWidget *w : loadedWindows)
        if (w && w->isVisible() && w->objectName().startsWith(QLatin1String("daj")))
            return dynamic_cast<FiltrCel *>(w) ? w : nullptr;
    return dynamic_cast<FiltrCel *>(activeWindow) ? activeWindow : nullptr;
}

void FiltrPolecenie(QWidget *mainWindow, const QList<QWidget *> &loadedWindows, QWidget *activeWindow)
{
    core::Klepsydra hourglass;
    QWidget *target = nullptr;
    try {
        if (activeWindow)
            activeWindow->setFocus();
        target = FiltrCelWybierz(loadedWindows, activeWindow);
    } catch (...) {
        core::ErrorLog(QStringLiteral("FiltrPolecenie"));
    }
    // Released by hand because the object lives to the end of the function, which would keep the
    // hourglass on while the chooser is open.
    hourglass.zwolnij();
    if (!target)
        return;
    dlgFiltrUstaw chooser(target, mainWindow);
    chooser.exec();
}

// The target is kept but not owned. The list is filled last, because RefreshFiltr needs both the
// list widget and the buttons it enables.
dlgFiltrUstaw::dlgFiltrUstaw(QWidget *target, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_okno(target)
{
    setObjectName(QStringLiteral("dlgFiltrUstaw"));
    setWindowTitle(kTytul);

    lstFiltr = new QListWidget(this);
    lstFiltr->setObjectName(QStringLiteral("lstFiltr"));
    lstFiltr->setMinimumSize(240, 200);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdZastosuj = new QPushButton(QStringLiteral("&Zastosuj"), this);
    cmdZastosuj->setObjectName(QStringLiteral("cmdZastosuj"));
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdAnuluj->setObjectName(QStringLiteral("cmdAnuluj"));
    cmdNowy = new QPushButton(QStringLiteral("&Nowy"), this);
    cmdNowy->setObjectName(QStringLiteral("cmdNowy"));
    cmdPopraw = new QPushButton(QStringLiteral("&Popraw"), this);
    cmdPopraw->setObjectName(QStringLiteral("cmdPopraw"));
    cmdUsun = new QPushButton(QStringLiteral("&Usuń"), this);
    cmdUsun->setObjectName(QStringLiteral("cmdUsun"));
    // OK is left out, being the default button; the others must not take Enter when they have
    // focus.
    for (QPushButton *b : {cmdZastosuj, cmdAnuluj, cmdNowy, cmdPopraw, cmdUsun})
        b->setAutoDefault(false);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {cmdOK, cmdZastosuj, cmdAnuluj})
        buttons->addWidget(b);
    buttons->addSpacing(16);
    for (QPushButton *b : {cmdNowy, cmdPopraw, cmdUsun})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *main = new QHBoxLayout(this);
    main->addWidget(lstFiltr, 1);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (zastosuj())
            accept();
    });
    // Goes through the button and not straight to zastosuj, so a double click also closes the
    // chooser on success and does nothing while OK is disabled.
    connect(lstFiltr, &QListWidget::itemDoubleClicked, cmdOK, &QPushButton::click);
    connect(cmdZastosuj, &QPushButton::clicked, this, [this] { zastosuj(); });
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdNowy, &QPushButton::clicked, this, [this] { edytuj(QStringLiteral("Nowy")); });
    connect(cmdPopraw, &QPushButton::clicked, this, [this] { edytuj(QStringLiteral("Popraw")); });
    connect(cmdUsun, &QPushButton::clicked, this, [this] { usun(); });

    RefreshFiltr();
}

// Null once the target window is destroyed or when it does not implement FiltrCel.
FiltrCel *dlgFiltrUstaw::cel() const
{
    return dynamic_cast<FiltrCel *>(m_okno.data());
}

QString dlgFiltrUstaw::wybranaNazwa() const
{
    const QListWidgetItem *item = lstFiltr->currentItem();
    return item ? item->text() : QString();
}

// Needs an exact match; an unknown name leaves the selection as it was, which after RefreshFiltr
// is the first row.
void dlgFiltrUstaw::wybierz(const QString &name)
{
    for (int i = 0; i < lstFiltr->count(); ++i)
        if (lstFiltr->item(i)->text() == name) {
            lstFiltr->setCurrentRow(i);
            return;
        }
}

// Selects the first filter each time, so a caller that wants another row calls wybierz afterwards.
// Without a target the list stays empty and the buttons that need a filter are disabled.
void dlgFiltrUstaw::RefreshFiltr()
{
    lstFiltr->clear();
    if (FiltrCel *target = cel())
        lstFiltr->addItems(FiltryLista(target->RegSection()));
    if (lstFiltr->count() > 0)
        lstFiltr->setCurrentRow(0);
    const bool any = lstFiltr->count() > 0;
    cmdOK->setEnabled(any);
    cmdPopraw->setEnabled(any);
    cmdUsun->setEnabled(any);
}

// Fills the three outputs together or leaves them all empty: they are cleared first and assigned
// once the SQL has been built. It returns false with no message when there is no target or no
// selected filter.
bool dlgFiltrUstaw::UtworzFiltr(QString &where, QString &having, QString &opis)
{
    where.clear();
    having.clear();
    opis.clear();
    FiltrCel *target = cel();
    const QString name = wybranaNazwa();
    if (!target || name.isEmpty())
        return false;
    FiltrSql sql;
    QString error;
    bool built = false;
    try {
        const QList<WarunekFiltra> warunki = FiltrOdczyt(target->RegSection(), name);
        // Qualified to reach the free function, which this method's own name hides.
        built = forms_common::UtworzFiltr(warunki, target->KolumnyFiltra(), sql, &error);
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":UtwórzFiltr"));
        return false;
    }
    if (!built) {
        if (!error.isEmpty())
            core::Komunikat(this, core::MessageBox::Warning, kTytul,
                           QStringLiteral("Filtr: ") + name
                               + QStringLiteral(" nie może zostać zastosowany.\n") + error);
        return false;
    }
    where = sql.where;
    having = sql.having;
    opis = sql.opis;
    return true;
}

// True means the window took the filter; the OK button closes the chooser on that, while Zastosuj
// leaves it open either way.
bool dlgFiltrUstaw::zastosuj()
{
    QString where, having, opis;
    if (!UtworzFiltr(where, having, opis))
        return false;
    // Fetched again because UtworzFiltr has its own local pointer and the window must still exist
    // at the moment of the call.
    FiltrCel *target = cel();
    if (!target)
        return false;
    try {
        target->KarRefresh(true, where, having, opis, wybranaNazwa());
        return true;
    } catch (...) {
        // The list shows unfiltered rather than half-filtered; the window
        // reports its own failure.
        try {
            if (FiltrCel *still = cel())
                still->KarRefresh(false);
        } catch (...) {
            core::ErrorLog(QStringLiteral("dlgFiltrUstaw::zastosuj"));
        }
        return false;
    }
}

void dlgFiltrUstaw::edytuj(const QString &opcja)
{
    const QString selected = wybranaNazwa();
    auto *editor = new dlgFiltrEdycja(this);
    // 300 twips lower and 300 twips further left than the chooser.
    editor->move(pos() + QPoint(-20, 20));
    // The editor must be loaded before exec. A new filter gets an empty name, so the one selected
    // in the list does not leak into it.
    editor->Odczyt(opcja, m_okno.data(), opcja == QLatin1String("Nowy") ? QString() : selected);
    editor->exec();
    // Read before the editor is deleted, since the name lives in its text field.
    const QString saved = editor->txtNazwa->text();
    // Done whatever way the editor was closed. After "Nowy" the typed name is selected; if it was
    // never saved and is not in the list, the first row stays selected.
    RefreshFiltr();
    wybierz(opcja == QLatin1String("Nowy") ? saved : selected);
    delete editor;
}

void dlgFiltrUstaw::usun()
{
    const QString name = wybranaNazwa();
    core::Rozmowa nadOknem(this);
    const bool usun = core::RozmowaKontekstu(nadOknem).pytanie(
        core::MessageBox::Question, QApplication::applicationName(),
        QStringLiteral("Filtr: ") + name + QStringLiteral(" zostanie usunięty z listy. Usunąć filtr?"), true);
    // An empty name means no row was selected, so even a confirmed question deletes nothing.
    if (!usun || name.isEmpty())
        return;
    if (FiltrCel *target = cel())
        FiltrUsun(target->RegSection(), name);
    RefreshFiltr();
}

} // namespace forms_common
