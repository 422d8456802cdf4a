#include "core/rozmowa.h"

#include "core/dlgBazaHaslo.h"
#include "core/dlgUserLista.h"
#include "core/fokuspowrot.h"
#include "core/folderstartowy.h"

#include <QAbstractButton>
#include <QDir>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>

#include <utility>

namespace core {

namespace {

KomunikatPresenter &presenter()
{
    static KomunikatPresenter p;
    return p;
}

OknoGlowne *&oknoGlowne()
{
    static OknoGlowne *okno = nullptr;
    return okno;
}

} // namespace

void Rozmowa::komunikat(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    Komunikat(m_owner, icon, title, text);
}

bool Rozmowa::pytanie(QMessageBox::Icon icon, const QString &title, const QString &text, bool defaultYes)
{
    return Komunikat(m_owner, icon, title, text, QMessageBox::Yes | QMessageBox::No,
                     defaultYes ? QMessageBox::Yes : QMessageBox::No)
        == QMessageBox::Yes;
}

QMessageBox::StandardButton Rozmowa::pytanieTakNieAnuluj(QMessageBox::Icon icon, const QString &title,
                                                        const QString &text,
                                                        QMessageBox::StandardButton defaultButton)
{
    const QMessageBox::StandardButton b =
        Komunikat(m_owner, icon, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                  defaultButton);
    return b == QMessageBox::Yes || b == QMessageBox::No ? b : QMessageBox::Cancel;
}

QString Rozmowa::hasloBazy(const QString &opis)
{
    const FokusPowrot fokus(m_owner ? m_owner : OknoGlowneGet().okno());
    dlgBazaHaslo dlg(m_owner ? m_owner : OknoGlowneGet().okno());
    dlg.NoweHaslo(false);
    dlg.txtOpis->setText(opis);
    dlg.exec();
    const QString haslo = dlg.Zapisz ? dlg.txtHaslo->text() : QString();
    dlg.txtHaslo->clear();
    return haslo;
}

std::optional<QString> Rozmowa::noweHaslo(const QString &caption)
{
    const FokusPowrot fokus(m_owner ? m_owner : OknoGlowneGet().okno());
    dlgBazaHaslo dlg(m_owner ? m_owner : OknoGlowneGet().okno());
    dlg.NoweHaslo(true);
    dlg.setWindowTitle(caption);
    dlg.exec();
    if (!dlg.Zapisz)
        return std::nullopt;
    const QString haslo = dlg.txtHaslo->text();
    dlg.txtOpis->clear();
    dlg.txtHaslo->clear();
    return haslo;
}

std::optional<QString> Rozmowa::logowanie(platform::db::Database &db, const QString &defaultId)
{
    const FokusPowrot fokus(m_owner ? m_owner : OknoGlowneGet().okno());
    dlgUserLista dlg(m_owner ? m_owner : OknoGlowneGet().okno());
    dlg.BazaListy(&db);
    dlg.WybranyUzytkownik = defaultId;
    dlg.exec();
    if (dlg.tag != QLatin1String("Ok"))
        return std::nullopt;
    return dlg.WybranyUzytkownik;
}

QString Rozmowa::plikBazy(const QString &title, const QString &folder)
{
    const FokusPowrot fokus(m_owner ? m_owner : OknoGlowneGet().okno());
    QFileDialog dlg(m_owner ? m_owner : OknoGlowneGet().okno(), title, FolderStartowy(RodzajFolderu::Bazy, folder),
                    QStringLiteral("Baza danych (*.mdb)"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.selectFile(QStringLiteral("*.mdb"));
    PlikDialogKolumny(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

QString Rozmowa::plikWybierz(const QString &title, const QString &start, bool zapis)
{
    const FokusPowrot fokus(m_owner ? m_owner : OknoGlowneGet().okno());
    QFileDialog dlg(m_owner ? m_owner : OknoGlowneGet().okno(), title, QString(),
                    QStringLiteral("Baza danych (*.mdb)"));
    dlg.setAcceptMode(zapis ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(zapis ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The caller asks before a file is replaced.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    // In the folder of `start` (a folder, or a file to propose), else in
    // the databases folder.
    dlg.setDirectory(FolderStartowy(RodzajFolderu::Bazy, start));
    const QFileInfo fi(QDir::fromNativeSeparators(start));
    if (!start.isEmpty() && !fi.isDir() && !fi.fileName().isEmpty())
        dlg.selectFile(fi.fileName());
    PlikDialogKolumny(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

std::optional<QString> Rozmowa::tekst(const QString &title, const QString &prompt, const QString &tekst)
{
    const FokusPowrot fokus(m_owner ? m_owner : OknoGlowneGet().okno());
    QInputDialog dlg(m_owner ? m_owner : OknoGlowneGet().okno());
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    dlg.setTextValue(tekst);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Anuluj"));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

Rozmowa &RozmowaOkna()
{
    static Rozmowa rozmowa;
    return rozmowa;
}

QMessageBox::StandardButton Komunikat(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                      const QString &text, QMessageBox::StandardButtons buttons,
                                      QMessageBox::StandardButton defaultButton)
{
    if (presenter())
        return presenter()(icon, title, text, buttons, defaultButton);
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
    const FokusPowrot fokus(parent ? parent : OknoGlowneGet().okno());
    QMessageBox box(icon, title, text, buttons, parent ? parent : OknoGlowneGet().okno());
    const std::pair<QMessageBox::StandardButton, const char *> captions[] = {
        {QMessageBox::Yes, "&Tak"}, {QMessageBox::No, "&Nie"},
        {QMessageBox::Cancel, "&Anuluj"}, {QMessageBox::Ok, "OK"}};
    for (const auto &[button, caption] : captions)
        if (QAbstractButton *b = box.button(button))
            b->setText(QString::fromUtf8(caption));
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // Over an hourglass the user must still see a normal pointer.
    const bool hourglass = QApplication::overrideCursor() != nullptr;
    if (hourglass)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    if (hourglass)
        QApplication::restoreOverrideCursor();
    return answer;
}

KomunikatPresenter KomunikatPresenterSet(KomunikatPresenter p)
{
    return std::exchange(presenter(), std::move(p));
}

void OknoGlowneSet(OknoGlowne *okno)
{
    oknoGlowne() = okno;
}

OknoGlowne &OknoGlowneGet()
{
    static OknoGlowne brak;
    return oknoGlowne() ? *oknoGlowne() : brak;
}

Klepsydra::Klepsydra()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_active = true;
    }
}

Klepsydra::~Klepsydra()
{
    zwolnij();
}

void Klepsydra::zwolnij()
{
    if (m_active) {
        QApplication::restoreOverrideCursor();
        m_active = false;
    }
}

void Klepsydra::zwolnijWszystkie()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

QString PlikNazwa(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

} // namespace core
