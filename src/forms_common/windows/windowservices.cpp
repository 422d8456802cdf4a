#include "forms_common/windows/windowservices.h"

#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/programsettings.h"
#include "core/record.h"
#include "core/rozmowa.h"
#include "forms_common/windows/frmInput.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/shell/shell.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace forms_common {

namespace {

InputPresenter &inputPresenter()
{
    static InputPresenter p;
    return p;
}

bool isMainWindow(QWidget *w)
{
    return w && w == MdiMenuWidget();
}

// A window that has a border (a frameless one is left alone when tidying).
bool hasBorder(QWidget *w)
{
    return !(w->windowFlags() & Qt::FramelessWindowHint);
}

// Brings a window put aside by minimiseAlone back in its normal state when
// it is shown again (an editor's New, a picker's call, the main window's
// restore).
class NormalOnShow : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The show event comes before the window is mapped, so the window
        // appears normal and not minimised.
        if (e->type() == QEvent::Show) {
            auto *w = static_cast<QWidget *>(o);
            if (w->windowState() & Qt::WindowMinimized)
                w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        }
        return false;
    }
};

// Minimises a floating window. Window managers minimise an owned (transient)
// window together with the window that owns it, so a visible owned window
// minimised would take the main window with it: such a window is hidden
// instead and keeps the minimised state until it is shown again.
void minimiseAlone(QWidget *w)
{
    if (!w->parentWidget()) {
        w->showMinimized();
        return;
    }
    static const char *const kOdkladany = "pelikorOdkladany";
    if (!w->property(kOdkladany).toBool()) {
        w->setProperty(kOdkladany, true);
        w->installEventFilter(new NormalOnShow(w));
    }
    w->hide();
    w->setWindowState(w->windowState() | Qt::WindowMinimized);
}

void tidyFloatingWindows()
{
    if (QWidget *find = FormFind(QStringLiteral("dlgZnajdz")))
        FormUnload(find);
    for (QWidget *w : LoadedForms()) {
        if (isMainWindow(w) || FormIsMdiChild(w))
            continue;
        if (w->objectName().startsWith(QLatin1String("dlgPar")))
            FormUnload(w);
        else if (hasBorder(w) && w->isVisible() && !(w->windowState() & Qt::WindowMinimized))
            minimiseAlone(w);
    }
}

} // namespace

QWidget *FormOpen(const QString &name, const std::function<QWidget *()> &create)
{
    core::Klepsydra hourglass;
    QWidget *form = FormFind(name);
    MainFrame *frame = MdiMenu();
    QMdiArea *area = frame ? frame->mdiArea() : nullptr;
    if (form) {
        QWidget *top = FormFrame(form);
        top->setUpdatesEnabled(false);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(top); sub && area) {
            if (sub->isMinimized())
                sub->showMaximized();
            area->setActiveSubWindow(sub);
        } else {
            top->show();
            top->raise();
            top->activateWindow();
        }
        QApplication::processEvents();
        top->setUpdatesEnabled(true);
        // Brought forward by its command, a list window has the keys in its
        // grid, wherever they were when it was left.
        if (auto *lista = dynamic_cast<WndGrid *>(form); lista && lista->grid() && lista->grid()->isVisible())
            lista->grid()->setFocus(Qt::OtherFocusReason);
    } else if (create) {
        form = create();
        if (!form)
            return nullptr;
        if (form->objectName().isEmpty())
            form->setObjectName(name);
        FormLoaded(form);
        if (area) {
            QMdiSubWindow *sub = area->addSubWindow(form);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            // The program's commands own their shortcuts (Ctrl+W copies
            // rows): a child window closes with Ctrl+F4 and its system menu.
            for (QAction *a : sub->systemMenu()->actions())
                if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
                    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
            sub->setWindowIcon(form->windowIcon());
            QApplication::processEvents();
            sub->showMaximized();
            form->show();
            // A list window takes the keys at once: the focus in its grid.
            if (auto *lista = dynamic_cast<WndGrid *>(form); lista && lista->grid())
                lista->grid()->setFocus(Qt::OtherFocusReason);
        } else {
            form->showMaximized();
        }
        QApplication::processEvents();
    }
    tidyFloatingWindows();
    return form;
}

bool FormCloseAll(const QString &keep)
{
    auto zamykane = [&keep](QWidget *w) {
        return !isMainWindow(w) && (keep.isEmpty() || w->objectName() != keep);
    };
    // The windows that agreed: told when the closing is called off.
    QList<QPointer<QWidget>> uzgodnione;
    auto odwolaj = [&uzgodnione] {
        for (const QPointer<QWidget> &w : std::as_const(uzgodnione))
            if (auto *m = FormMember<WndZamkniecie>(w.data()))
                m->ZamkniecieOdwolaj();
    };
    try {
        for (QWidget *w : LoadedForms()) {
            auto *m = zamykane(w) ? FormMember<WndZamkniecie>(w) : nullptr;
            if (!m)
                continue;
            if (!m->ZamkniecieUzgodnij()) {
                odwolaj();
                return false;
            }
            uzgodnione.append(w);
        }
        for (QWidget *w : LoadedForms()) {
            if (zamykane(w) && !FormUnload(w)) {
                odwolaj();
                return false;
            }
        }
        return true;
    } catch (...) {
        odwolaj();
        core::ErrorReport(QStringLiteral("FormCloseAll"));
        return false;
    }
}

void FormVisibleByName(const QString &text, bool visible)
{
    for (QWidget *w : LoadedForms()) {
        if (isMainWindow(w) || !w->objectName().contains(text))
            continue;
        FormFrame(w)->setVisible(visible);
    }
}

void KarGridRefreshAll()
{
    for (QWidget *w : LoadedForms()) {
        const QString n = w->objectName();
        if (!n.startsWith(QLatin1String("kar")) && !n.startsWith(QLatin1String("daj")))
            continue;
        if (auto *m = FormMember<WndGridRefresh>(w))
            m->GridRefresh();
    }
    QApplication::processEvents();
}

void MdiSizeSet(const QString &rozmiar)
{
    QMainWindow *mdi = MdiMenu() ? MdiMenu()->frameWindow() : nullptr;
    if (!mdi)
        return;
    QSize size;
    if (rozmiar == QLatin1String("640x480"))
        size = {640, 480};
    else if (rozmiar == QLatin1String("800x600"))
        size = {800, 600};
    else if (rozmiar == QLatin1String("1024x768"))
        size = {1024, 768};
    if (size.isEmpty()) {
        // The normal size too is the whole screen, frame and title bar
        // included, for a desktop whose window manager does not maximise.
        // A window maximised already keeps its place: moved as a normal
        // one, its bottom and status bar would go below the screen.
        if (!(mdi->windowState() & Qt::WindowMaximized)) {
            if (QScreen *screen = mdi->screen()) {
                const QRect frame = mdi->frameGeometry();
                const QRect client = mdi->geometry();
                const QMargins ramka(client.left() - frame.left(), client.top() - frame.top(),
                                     frame.right() - client.right(), frame.bottom() - client.bottom());
                mdi->setGeometry(screen->availableGeometry().marginsRemoved(ramka));
            }
        }
        mdi->setWindowState((mdi->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        return;
    }
    const QPoint pos = mdi->pos();
    mdi->setWindowState(mdi->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized
                                               | Qt::WindowFullScreen));
    // The size counts the window's frame, as the setting's sizes do.
    const QSize frameExtra = mdi->frameGeometry().size() - mdi->geometry().size();
    mdi->resize(size - frameExtra);
    mdi->move(pos);
}

void StatusText(const QString &text)
{
    // As a message box shows its text: a file's or a record's name the
    // status repeats cannot turn it with a direction mark.
    if (MainFrame *f = MdiMenu())
        if (QLabel *panel = f->statusPanel(1))
            panel->setText(core::TekstBezZnakowSterujacych(text));
}

void InputPresenterSet(InputPresenter presenter) { inputPresenter() = std::move(presenter); }

QString InputText(const QString &prompt, const QString &caption, const QString &defaultText,
                  int left, int top)
{
    frmInput box(MdiMenuWidget());
    box.setWindowTitle(caption);
    box.labOpis->setText(prompt);
    box.txtInput->setText(defaultText);
    box.txtInput->selectAll();
    box.move(TwipsToPixels(left), TwipsToPixels(top));
    if (inputPresenter())
        inputPresenter()(box);
    else
        box.exec();
    return box.Ok ? box.txtInput->text() : QString();
}

bool FileCanOpen(const QString &fileName, const QString &folder, const QString &extra)
{
    const QString path = QDir(folder).filePath(fileName);
    const QFileInfo info(path);
    const QString sentence = QStringLiteral("Sprawdź czy plik: ") + QDir::toNativeSeparators(path)
        + QStringLiteral(" jest dostępny. Sprawdź foldery programu - menu Narzędzia, polecenie Parametry programu.");
    const auto tell = [](const QString &title, const QString &text) {
        core::Komunikat(MdiMenuWidget(), core::MessageBox::Information, title, text);
    };
    if (!info.exists() || !info.isFile()) {
        tell(QStringLiteral("Błąd otwarcia pliku"), sentence);
        return false;
    }
    // The codes in the titles are those the users know: 5 no access, 31 no
    // program for the file's type.
    if (!info.isReadable()) {
        tell(QStringLiteral("Błąd otwarcia pliku [5]"), sentence + QLatin1Char(' ') + extra);
        return false;
    }
    if (platform::shell::association(path) == platform::shell::Association::None) {
        tell(QStringLiteral("Błąd otwarcia pliku [31]"), sentence + QLatin1Char(' ') + extra);
        return false;
    }
    return true;
}

bool StronaOtworz(QWidget *okno, const QString &adres)
{
    const QPointer<QWidget> nad(okno);
    return platform::shell::openWebPage(adres, [nad, adres] {
        core::Komunikat(nad ? nad.data() : MdiMenuWidget(), core::MessageBox::Information, core::ProgramTytul(),
                        QStringLiteral("Nie można otworzyć strony internetowej ")
                            + adres
                            + QStringLiteral(". Sprawdź, czy w systemie jest zainstalowana przeglądarka "
                                             "internetowa."));
    });
}

QString FolderBrowse(QWidget *owner, const QString &title, QString &startFolder)
{
    core::Rozmowa nadOknem(owner);
    const QString wybrany = core::RozmowaKontekstu(nadOknem).folderWybierz(title, startFolder);
    if (wybrany.isEmpty())
        return startFolder;
    startFolder = QDir::toNativeSeparators(wybrany);
    return startFolder;
}

bool CreateFolderAll(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (clean.isEmpty())
        return false;
    if (QFileInfo(clean).isDir())
        return true;
    // Walk up to the nearest existing folder, then create downwards.
    QStringList missing;
    QString p = clean;
    while (!QFileInfo(p).isDir()) {
        missing.prepend(p);
        const QString parent = QFileInfo(p).path();
        if (parent == p || parent.isEmpty())
            return false;
        p = parent;
    }
    for (const QString &folder : missing) {
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir()) {
            core::ErrorReport(core::ErrorInfo{core::blad::NieprawidlowyArgument, core::ProgramTytul(),
                                              QStringLiteral("Nie można utworzyć folderu ")
                                                  + QDir::toNativeSeparators(folder)},
                              QStringLiteral("CreateFolderAll"));
            return false;
        }
    }
    return QFileInfo(clean).isDir();
}

} // namespace forms_common
