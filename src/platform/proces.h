#pragma once

// The program's process closed to a look from outside; programs it starts
// to run on their own.

#include <QStringList>

class QProcess;

namespace platform {

// Makes the process not dumpable and its core limit zero, for good: no
// process of the same user may trace it or read its memory (/proc/PID/mem,
// where passwords and keys are while they are used), and a crash leaves no
// core file. The program calls it first thing, before anything holds a
// secret. False when the system refused either.
bool ProcesBezZrzutow();

// A program to run on its own (not started yet): a wait for it may end
// before it does, and nothing stops it then. The process object belongs to
// the application and deletes itself once the program ends or cannot be
// started; its output goes nowhere.
QProcess *ProcesSamodzielny(const QString &program, const QStringList &arguments);

} // namespace platform
