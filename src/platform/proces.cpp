/*
 * Shuts off core dumps for the running program and sets up child programs whose process objects
 * free themselves.
 */
#include "platform/proces.h"

#include <QCoreApplication>
#include <QProcess>

#include <sys/prctl.h>
#include <sys/resource.h>

namespace platform {

bool ProcesBezZrzutow()
{
    const rlimit brak{0, 0};
    const bool limit = setrlimit(RLIMIT_CORE, &brak) == 0;
    // prctl stands before the && so that it runs even when setrlimit failed.
    return prctl(PR_SET_DUMPABLE, 0) == 0 && limit;
}

QProcess *ProcesSamodzielny(const QString &program, const QStringList &arguments)
{
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // A failed start emits no finished signal, so the object is freed here.
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            process->deleteLater();
    });
    return process;
}

} // namespace platform
