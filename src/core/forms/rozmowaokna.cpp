#include "core/forms/rozmowaokna.h"

#include "core/dialogi.h"
#include "core/errorreport.h"
#include "core/folderstartowy.h"
#include "core/forms/dlgBazaHaslo.h"
#include "core/forms/dlgError.h"
#include "core/forms/dlgUserLista.h"
#include "core/forms/fokuspowrot.h"
#include "core/forms/plikdialog.h"
#include "core/programsettings.h"
#include "core/record.h"
#include "core/registry.h"
#include "core/rozmowa.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace core {

namespace {

QWidget *wlasciciel(QWidget *owner)
{
    return owner ? owner : OknoGlowneGet().okno();
}

class Okna : public Dialogi {
public:
    MessageBox::StandardButton komunikat(QWidget *owner, MessageBox::Icon icon, const QString &title,
                                         const QString &text, MessageBox::StandardButtons buttons,
                                         MessageBox::StandardButton defaultButton) override;
    HasloBazy hasloBazy(QWidget *owner, const QString &opis) override;
    std::optional<HasloBazy> noweHaslo(QWidget *owner, const QString &caption) override;
    std::optional<QString> logowanie(QWidget *owner, platform::db::Database &db, const QString &defaultId) override;
    QString plikBazy(QWidget *owner, const QString &title, const QString &folder) override;
    QString plikWybierz(QWidget *owner, const QString &title, const QString &start, bool zapis,
                        const RodzajPlikow &pliki) override;
    QString folderWybierz(QWidget *owner, const QString &title, const QString &start) override;
    std::optional<QString> tekst(QWidget *owner, const QString &title, const QString &prompt,
                                 const QString &tekst) override;
    void klepsydraWlacz() override { QApplication::setOverrideCursor(Qt::WaitCursor); }
    void klepsydraZwolnij() override { QApplication::restoreOverrideCursor(); }
    bool klepsydraJest() override { return QApplication::overrideCursor() != nullptr; }
};

// Core's icon and buttons are the message box's own values (one name, one
// number each), so they map by value.
static_assert(int(MessageBox::NoIcon) == int(QMessageBox::NoIcon)
              && int(MessageBox::Information) == int(QMessageBox::Information)
              && int(MessageBox::Warning) == int(QMessageBox::Warning)
              && int(MessageBox::Critical) == int(QMessageBox::Critical)
              && int(MessageBox::Question) == int(QMessageBox::Question));
static_assert(int(MessageBox::NoButton) == int(QMessageBox::NoButton) && int(MessageBox::Ok) == int(QMessageBox::Ok)
              && int(MessageBox::Yes) == int(QMessageBox::Yes) && int(MessageBox::No) == int(QMessageBox::No)
              && int(MessageBox::Cancel) == int(QMessageBox::Cancel));

// The buttons the box answers with: those core names, none for any other.
MessageBox::StandardButton przyciskRozmowy(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok:
    case QMessageBox::Yes:
    case QMessageBox::No:
    case QMessageBox::Cancel:
        return static_cast<MessageBox::StandardButton>(b);
    default:
        return MessageBox::NoButton;
    }
}

// A message box at least as wide as its title needs under the desktop's
// frame (in the frame's bold font, beside the frame's icon and buttons), so
// that a short question under a long title ("Dane kontrahenta: …") shows
// the title whole; never wider than the screen allows.
void szerokoscTytulu(QMessageBox &box)
{
    auto *siatka = qobject_cast<QGridLayout *>(box.layout());
    if (!siatka || box.windowTitle().isEmpty())
        return;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    // Beside the title the frame's icon and its three buttons, and their
    // margins: five times the height of a title bar.
    const int ramka = 5 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    int szerokosc = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + ramka;
    if (const QScreen *ekran = box.screen())
        szerokosc = std::min(szerokosc, ekran->availableGeometry().width() * 9 / 10);
    siatka->addItem(new QSpacerItem(szerokosc, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), siatka->rowCount(), 0, 1,
                    siatka->columnCount());
}

MessageBox::StandardButton Okna::komunikat(QWidget *owner, MessageBox::Icon icon, const QString &title,
                                           const QString &text, MessageBox::StandardButtons buttons,
                                           MessageBox::StandardButton defaultButton)
{
    const FokusPowrot fokus(wlasciciel(owner));
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), title, text,
                    QMessageBox::StandardButtons(buttons.toInt()), wlasciciel(owner));
    const std::pair<QMessageBox::StandardButton, const char *> captions[] = {
        {QMessageBox::Yes, "&Tak"}, {QMessageBox::No, "&Nie"},
        {QMessageBox::Cancel, "&Anuluj"}, {QMessageBox::Ok, "OK"}};
    for (const auto &[button, caption] : captions)
        if (QAbstractButton *b = box.button(button))
            b->setText(QString::fromUtf8(caption));
    if (defaultButton != MessageBox::NoButton)
        box.setDefaultButton(static_cast<QMessageBox::StandardButton>(defaultButton));
    // The text can be selected with the mouse and copied: a command, a path
    // or an error's description to paste elsewhere.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    szerokoscTytulu(box);
    // Over an hourglass the user must still see a normal pointer.
    const bool hourglass = QApplication::overrideCursor() != nullptr;
    if (hourglass)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto answer = przyciskRozmowy(static_cast<QMessageBox::StandardButton>(box.exec()));
    if (hourglass)
        QApplication::restoreOverrideCursor();
    return answer;
}

HasloBazy Okna::hasloBazy(QWidget *owner, const QString &opis)
{
    const FokusPowrot fokus(wlasciciel(owner));
    dlgBazaHaslo dlg(wlasciciel(owner));
    dlg.NoweHaslo(false);
    dlg.txtOpis->setText(opis);
    dlg.exec();
    // Masked before the boxes are wiped; the clear text goes with them.
    const HasloJawne haslo = PoleHaslaWytrzyj(dlg.txtHaslo);
    return dlg.Zapisz ? HasloBazy(haslo) : HasloBazy();
}

std::optional<HasloBazy> Okna::noweHaslo(QWidget *owner, const QString &caption)
{
    const FokusPowrot fokus(wlasciciel(owner));
    dlgBazaHaslo dlg(wlasciciel(owner));
    dlg.NoweHaslo(true);
    dlg.setWindowTitle(caption);
    dlg.exec();
    PoleHaslaWytrzyj(dlg.txtOpis);
    const HasloJawne haslo = PoleHaslaWytrzyj(dlg.txtHaslo);
    if (!dlg.Zapisz)
        return std::nullopt;
    return HasloBazy(haslo);
}

std::optional<QString> Okna::logowanie(QWidget *owner, platform::db::Database &db, const QString &defaultId)
{
    const FokusPowrot fokus(wlasciciel(owner));
    dlgUserLista dlg(wlasciciel(owner));
    dlg.BazaListy(&db);
    dlg.WybranyUzytkownik = defaultId;
    dlg.exec();
    if (dlg.tag != QLatin1String("Ok"))
        return std::nullopt;
    return dlg.WybranyUzytkownik;
}

QString Okna::plikBazy(QWidget *owner, const QString &title, const QString &folder)
{
    const FokusPowrot fokus(wlasciciel(owner));
    QFileDialog dlg(wlasciciel(owner), title, FolderStartowy(RodzajFolderu::Bazy, folder),
                    QStringLiteral("Baza danych (*.mdb)"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.selectFile(QStringLiteral("*.mdb"));
    PlikDialogKolumny(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

QString Okna::plikWybierz(QWidget *owner, const QString &title, const QString &start, bool zapis,
                          const RodzajPlikow &pliki)
{
    const FokusPowrot fokus(wlasciciel(owner));
    QFileDialog dlg(wlasciciel(owner), title, QString(), pliki.filtr);
    dlg.setAcceptMode(zapis ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(zapis ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The caller asks before a file is replaced.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    // In the folder of `start` (a folder, or a file to propose), else in
    // the kind's folder.
    dlg.setDirectory(FolderStartowy(pliki.folder, start));
    const QFileInfo fi(QDir::fromNativeSeparators(start));
    if (!start.isEmpty() && !fi.isDir() && !fi.fileName().isEmpty())
        dlg.selectFile(fi.fileName());
    PlikDialogKolumny(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

QString Okna::folderWybierz(QWidget *owner, const QString &title, const QString &start)
{
    const FokusPowrot fokus(wlasciciel(owner));
    QFileDialog dlg(wlasciciel(owner), title, FolderStartowy(RodzajFolderu::Folder, start));
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    PlikDialogKolumny(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

std::optional<QString> Okna::tekst(QWidget *owner, const QString &title, const QString &prompt,
                                   const QString &tekst)
{
    const FokusPowrot fokus(wlasciciel(owner));
    QInputDialog dlg(wlasciciel(owner));
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    dlg.setTextValue(tekst);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Anuluj"));
    // Wide enough for its whole caption beside the title bar's buttons, and
    // for a name of some length: the dialog's layout takes its width from
    // the text box.
    if (auto *pole = dlg.findChild<QLineEdit *>())
        pole->setMinimumWidth(std::max(320, dlg.fontMetrics().horizontalAdvance(title) * 3 / 2 + 80));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

void defaultPresenter(dlgError &dlg)
{
    if (const QScreen *screen = dlg.screen()) {
        QRect frame = dlg.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dlg.move(frame.topLeft());
    }
    dlg.exec();
}

// The window that owns the dialog: the main window (tag "mdi") when it is
// loaded, else the active window.
QWidget *errorOwner()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->property("tag").toString() == QLatin1String("mdi") || w->objectName() == QLatin1String("mdiMenu"))
            return w;
    return QApplication::activeWindow();
}

void errorOkno(const ErrorWidok &widok)
{
    const FokusPowrot fokus;
    dlgError dlg(errorOwner());
    dlg.setWindowTitle(QStringLiteral("Błąd programu"));
    dlg.errFunkcja = widok.procedure;
    dlg.errUwagi = widok.uwagi;
    dlg.errOpis = widok.opis;
    // Shown as a message box shows its text (a file's or a record's name the
    // error repeats cannot turn the sentence); the report keeps what failed.
    dlg.txtErrorOpis->setPlainText(TekstBezZnakowSterujacych(
        widok.uwagi.isEmpty() ? widok.opis : widok.opis + QStringLiteral("\nUwagi: ") + widok.uwagi, true));
    dlg.txtErrorNumber->setText(QString::number(widok.error.number));
    dlg.txtErrorSource->setText(widok.error.source);
    dlg.txtErrorPolski->setPlainText(TekstBezZnakowSterujacych(widok.polski, true));
    dlg.cbrejestr->setChecked(RegRead(ProgramKluczBiezacy(), QStringLiteral("Zapisz błędy"), QStringLiteral("0"))
                              == QLatin1String("1"));

    if (const ErrorPresenter &presenter = ErrorPresenterGet())
        presenter(dlg);
    else
        defaultPresenter(dlg);
    if (!dlg.unloaded())
        dlg.reject();   // as by the close box
}

} // namespace

void DialogiWlacz()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    static Okna okna;
    DialogiSet(&okna);
    ErrorOknoSet(errorOkno);
}

} // namespace core
