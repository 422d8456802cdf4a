// Compiled into every program that links the window layer (see
// CMakeLists.txt), so that its application has the program's boxes and
// dialogs from the moment it is made: core's questions and error reports
// reach the screen in the program and in every test alike.

#include "core/forms/rozmowaokna.h"

#include <QCoreApplication>

namespace {

void dialogiWlacz()
{
    core::DialogiWlacz();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(dialogiWlacz)
