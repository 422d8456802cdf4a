#include "core/msgbox.h"

#include "core/programsettings.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QtDebug>

namespace core {

namespace {

MsgPresenter &presenter()
{
    static MsgPresenter p;
    return p;
}

AskPresenter &askPresenter()
{
    static AskPresenter p;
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
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning().noquote() << text;
        return;
    }
    const QMessageBox::Icon boxIcon = icon == MsgIcon::Information ? QMessageBox::Information
        : icon == MsgIcon::Warning                                 ? QMessageBox::Warning
                                                                   : QMessageBox::Critical;
    QMessageBox box(boxIcon, title, text, QMessageBox::NoButton,
                    parent ? parent : QApplication::activeWindow());
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

int MsgAsk(int icon, const QString &title, const QString &text, int buttons, int defaultButton,
           QWidget *parent)
{
    const QString t = title.isEmpty() ? ProgramTytul() : title;
    if (askPresenter())
        return askPresenter()(t, text, buttons);
    QMessageBox box(QMessageBox::Icon(icon), t, text, QMessageBox::StandardButtons(buttons),
                    parent ? parent : QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::StandardButton(defaultButton));
    const std::pair<QMessageBox::StandardButton, const char *> names[] = {
        {QMessageBox::Yes, "&Tak"}, {QMessageBox::No, "&Nie"}, {QMessageBox::Cancel, "Anuluj"},
        {QMessageBox::Ok, "OK"}};
    for (const auto &[button, name] : names)
        if (QAbstractButton *b = box.button(button))
            b->setText(QString::fromUtf8(name));
    return box.exec();
}

void AskPresenterSet(AskPresenter p)
{
    askPresenter() = std::move(p);
}

void MsgPresenterSet(MsgPresenter p)
{
    presenter() = std::move(p);
}

} // namespace core
