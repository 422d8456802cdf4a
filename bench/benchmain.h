#pragma once

// Runs a program's Google Benchmark benchmarks with the usual console
// output, keeps what each measured and then checks the goals declared
// beside them (goals.h):
//
//   int main(int argc, char **argv)
//   {
//       QApplication app(argc, argv);
//       return bench::runBenchmarks(argc, argv);
//   }

#include "goals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <unistd.h>

namespace bench {

class GoalReporter : public benchmark::ConsoleReporter {
public:
    // Colours on a terminal only, counters after each line (not as columns).
    GoalReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The reference taken right before the benchmark (after the one
        // before it) and right after it: the larger, the load the benchmark
        // met lying between the two.
        const double before = reference().all().empty() ? 0.0 : reference().all().back();
        const double diskBefore = reference().disk().empty() ? 0.0 : reference().disk().back();
        const double referenceMs = std::max(before, reference().measure());
        const double diskMs = std::max(diskBefore, reference().disk().empty() ? 0.0 : reference().disk().back());
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            // The name without its options: "BM_Filter/2", not
            // "BM_Filter/2/iterations:10/real_time".
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            Measured &m = measured()[name];
            m.referenceMs = referenceMs;
            m.diskReferenceMs = diskMs;
            if (run.error_occurred) {
                m.error = run.error_message.empty() ? std::string("error") : run.error_message;
                continue;
            }
            const double toMs = 1000.0 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            m.realMs = run.GetAdjustedRealTime() * toMs;
            m.cpuMs = run.GetAdjustedCPUTime() * toMs;
            for (const auto &[counterName, c] : run.counters)
                m.counters[counterName] = c.value;
            // The disk's reference measured in turns with the iterations.
            if (const auto it = run.counters.find(kDiskCounter); it != run.counters.end() && it->second.value > 0)
                m.diskReferenceMs = it->second.value;
        }
    }
};

// How inTurns measures the disk's reference (reference.h) of a disk-bound
// goal: beside the benchmark, as every benchmark, or also in turns with
// the work, one synced commit per iteration beside the floor (a loaded
// disk then meets the work and its reference alike).
enum class Disk { Beside, InTurns };

// Each iteration runs `work`, timed, and its floor `floor`, untimed, by
// turns after and before it, so that a load swinging meanwhile meets both
// alike: `floor` returns the milliseconds of its own work (what it needs
// before, such as the file `work` wrote, stays outside them). The counter
// `counter` is the floor's mean; with Disk::InTurns the counter
// kDiskCounter is the median of the synced commits.
//
//   bench::inTurns(state, "raw_ms", [&] { exportList(); }, [&] { return rawRowsWritten(); });
template <typename Work, typename Floor>
void inTurns(benchmark::State &state, const char *counter, Work work, Floor floor, Disk disk = Disk::Beside)
{
    double ms = 0;
    std::vector<double> commits;
    bool floorFirst = false;
    const auto untimed = [&] {
        state.PauseTiming();
        ms += floor();
        if (disk == Disk::InTurns)
            commits.push_back(reference().syncedCommit());
        state.ResumeTiming();
    };
    for (auto _ : state) {
        if (floorFirst)
            untimed();
        work();
        if (!floorFirst)
            untimed();
        floorFirst = !floorFirst;
    }
    state.counters[counter] = state.iterations() ? ms / double(state.iterations()) : 0.0;
    if (!commits.empty())
        state.counters[kDiskCounter] = Reference::median(commits);
}

// Initialises Google Benchmark from the arguments, runs `prepare` (the
// fixture every benchmark needs, after the arguments were read so that
// --help needs none), then the benchmarks the filter selects, and reports
// the goals; returns 0 (the goals' lines say what was met).
inline int runBenchmarks(int &argc, char **argv, const std::function<void()> &prepare = {})
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (prepare)
        prepare();
    reference().measure();
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reportGoals();
    return 0;
}

} // namespace bench
