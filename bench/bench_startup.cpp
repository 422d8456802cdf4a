// Start-up time: from starting the program's process until its main window
// is shown with the demo company's database connected and the user logged
// in. Each run starts `pelikor` afresh with PELIKOR_START_QUIT=1, which makes
// it print what it reached and quit once the start-up has ended; the login
// is answered from PELIKOR_START_LOGIN and PELIKOR_START_HASLO (honoured only
// together with PELIKOR_START_QUIT; the password is checked as in the login
// dialog). The time covers the whole process, exit included.
//
// Exit time: from the moment the main window is asked to close (the
// program prints it, "zamkniecie=" and the monotonic clock in nanoseconds)
// until the process has ended: the windows closed, the settings saved, the
// database closed and the application torn down.

#include "benchmain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

struct Setup {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    bool ok = false;

    Setup()
    {
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess wizard;
        wizard.setProcessEnvironment(env);
        wizard.start(QStringLiteral(PELIKOR_BAZOMIR_EXE),
                     {QStringLiteral("--demo"), dir.filePath(QStringLiteral("Demo.mdb"))});
        ok = wizard.waitForFinished(60000) && wizard.exitCode() == 0;
        if (!ok)
            std::fprintf(stderr, "bazomir --demo failed: %s\n", wizard.readAllStandardError().constData());
        env.insert(QStringLiteral("PELIKOR_START_QUIT"), QStringLiteral("1"));
        env.insert(QStringLiteral("PELIKOR_START_LOGIN"), QStringLiteral("AD"));
        env.insert(QStringLiteral("PELIKOR_START_HASLO"), QStringLiteral("demo"));
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

// One start of the program; the text it printed when the start-up ended.
// `exitSeconds`: from the close request to the end of the process (-1 when
// the program did not tell when its exit began).
QByteArray startOnce(double &seconds, double *exitSeconds = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(setup().env);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(PELIKOR_EXE), {});
    p.waitForFinished(30000);
    const auto ended = std::chrono::steady_clock::now();
    seconds = t.nsecsElapsed() / 1e9;
    const QByteArray out = p.readAllStandardOutput().trimmed();
    if (exitSeconds) {
        *exitSeconds = -1;
        const qsizetype at = out.indexOf("zamkniecie=");
        if (at >= 0) {
            const long long begun = out.mid(at + 11).split('\n').constFirst().trimmed().toLongLong();
            const long long end = std::chrono::duration_cast<std::chrono::nanoseconds>(ended.time_since_epoch()).count();
            if (begun > 0)
                *exitSeconds = double(end - begun) / 1e9;
        }
    }
    return out;
}

void BM_StartUp(benchmark::State &state)
{
    if (!setup().ok) {
        state.SkipWithError("no demo database");
        return;
    }
    double first = 0;
    const QByteArray reached = startOnce(first);   // warms the file cache
    if (!reached.contains("polaczona=1") || !reached.contains("uzytkownik=AD")) {
        state.SkipWithError(("start-up did not reach the logged-in main window: " + reached).constData());
        return;
    }
    for (auto _ : state) {
        double seconds = 0;
        startOnce(seconds);
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Exit(benchmark::State &state)
{
    if (!setup().ok) {
        state.SkipWithError("no demo database");
        return;
    }
    double start = 0;
    double exit = 0;
    startOnce(start, &exit);
    if (exit < 0) {
        state.SkipWithError("the program did not tell when its exit began");
        return;
    }
    for (auto _ : state) {
        startOnce(start, &exit);
        state.SetIterationTime(std::max(exit, 0.0));
    }
}
BENCHMARK(BM_Exit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
PELIKOR_GOAL("start-up to the logged-in main window, process start to its end",
             (bench::realTime("BM_StartUp") < 500).withoutFloor("a bare Qt program's start is not measured here"));
PELIKOR_GOAL("exit, from closing the main window to the process's end",
             (bench::realTime("BM_Exit") < 300).withoutFloor("a bare Qt program's exit is not measured here"));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
