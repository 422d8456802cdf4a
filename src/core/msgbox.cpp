/*
 * Sends a message to the first outlet that applies: the installed presenter, the log when no
 * widget application runs, or else a modal message box.
 */
#include "core/msgbox.h"

#include "core/programsettings.h"

#include <QApplication>
#include <QMessageBox>
#include <QtDebug>

namespace core {

namespace {

MsgPresenter &presenter()
{
    static MsgPresenter p;
    return p;
}

} // namespace

void MsgShow(MsgIcon icon, const QString &text, QWidget *parent)
{
    const QString title = ProgramTytul();
    if (presenter()) {
        presenter()(icon, title, text);
        return;
    }
    // The cast gives null for a plain QCoreApplication as well as for none; a widget cannot be
    // created then.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning().noquote() << text;
        return;
    }
    const QMessageBox::Icon boxIcon = icon == MsgIcon::Information ? QMessageBox::Information
        : icon == MsgIcon::Warning                                 ? QMessageBox::Warning
                                                                   : QMessageBox::Critical;
    QMessageBox box(boxIcon, title, text, QMessageBox::NoButton,
                    parent ? parent : QApplication::activeWindow());
    // Added by hand with its own text, so the label does not depend on Qt's translations.
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

void MsgPresenterSet(MsgPresenter p)
{
    presenter() = std::move(p);
}

} // namespace core
