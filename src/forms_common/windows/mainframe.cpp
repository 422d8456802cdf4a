#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowmembers.h"

#include <QMainWindow>
#include <QWidget>

namespace forms_common {

namespace {
MainFrame *g_frame = nullptr;
}

MainFrame *MdiMenu() { return g_frame; }
void MdiMenuSet(MainFrame *frame) { g_frame = frame; }
QWidget *MdiMenuWidget() { return g_frame ? g_frame->frameWindow() : nullptr; }

QString FormTag(const QWidget *window)
{
    return window ? window->property("tag").toString() : QString();
}

void FormTagSet(QWidget *window, const QString &tag)
{
    if (window)
        window->setProperty("tag", tag);
}

} // namespace forms_common
