#pragma once

// The goals of the benchmarks. Each goal is written once, beside the
// benchmark that measures it, and checked at the end of the program's run.
// A goal judges its work against its floor, the least the same work costs
// when done plainly (the query it runs, the raw C API, the engine's own
// export, a plain copy of the file), measured in the same run, by their
// ratio; and its time against a limit set on the machine the goals were set
// on and scaled by the same-run reference (reference.h), so that a slower
// processor or a loaded machine moves the limit with the work:
//
//   PELIKOR_GOAL("save of a new last cash document",
//                (bench::realTime("BM_Save") < 50).floor("one insert committed alone",
//                                                        bench::realTime("BM_SaveSql"), 5));
//   PELIKOR_GOAL("list window opened, peak memory",
//                (bench::counter("BM_Memory_Window", "peak_MB", "MB") < 100).withoutFloor("memory"));
//   PELIKOR_GOAL("backup copy", bench::shown(bench::value("backup_s", "s"))
//                                   .floor("plain copy of the file", bench::value("plain_s", "s"), 2));
//
// Times are the mean wall time per iteration in milliseconds; a counter is
// the value the benchmark put in state.counters; a value is what a program
// without Google Benchmark recorded with bench::record(). A limit in ms or
// s is scaled by the reference; any other (MB, a ratio) is not. A goal with
// no floor says why (withoutFloor); bench::shown() gives a figure no limit
// of its own (only its floor judges it). Work that waits on the disk (a
// save's commit, a file flushed) says so (diskBound): its time limit is
// scaled by the larger of the processor's reference and the disk's (one
// synced commit, reference.h), so that a busy disk moves the limit too:
//
//   PELIKOR_GOAL("save", (bench::realTime("BM_Save") < 50).floor(...).diskBound());
//
// A goal may show other figures of the same run beside its own:
//
//   PELIKOR_GOAL("list opened", (bench::realTime("BM_Open") < 300)
//                                   .beside("raw SQL", bench::realTime("BM_Open_Raw")));
//
// A program built on Google Benchmark runs through bench::runBenchmarks()
// (benchmain.h); any other calls bench::record() for its figures and
// bench::reportGoals() at its end. Every goal whose figures were measured
// prints one line on standard output,
//
//   GOAL <tab> met|MISSED|FAILED <tab> what <tab> figure <tab> floor <tab> limit
//
// and the program a line of each reference's measurements,
//
//   REFERENCE <tab> median ms <tab> least <tab> most <tab> measurements
//   DISK_REFERENCE <tab> median ms <tab> least <tab> most <tab> measurements
//
// which scripts/bench gathers into its table. A goal whose benchmark was
// left out by --benchmark_filter prints nothing; FAILED is a benchmark that
// stopped with an error.

#include "reference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// What one benchmark measured.
struct Measured {
    double realMs = 0;
    double cpuMs = 0;
    std::map<std::string, double> counters;
    std::string error;   // it stopped with this error
    double referenceMs = 0;   // the same-run reference taken beside it (0: none)
    double diskReferenceMs = 0;   // the disk's, beside it or in turns with it (0: none)
};

inline std::map<std::string, Measured> &measured()
{
    static std::map<std::string, Measured> m;
    return m;
}

// A figure recorded by a program that does not run Google Benchmark.
inline void record(const std::string &name, double value)
{
    Measured &m = measured()[name];
    m.counters["value"] = value;
    m.referenceMs = reference().recent();
    m.diskReferenceMs = reference().disk().empty() ? 0.0 : reference().disk().back();
}

class Figure {
public:
    enum class Kind { RealTime, CpuTime, Counter, Value, Ratio };

    Figure(Kind kind, std::string benchmark, std::string name, std::string unit)
        : kind_(kind), benchmark_(std::move(benchmark)), name_(std::move(name)), unit_(std::move(unit))
    {
    }

    friend Figure operator/(const Figure &a, const Figure &b)
    {
        Figure r(Kind::Ratio, {}, {}, "×");
        r.parts_ = std::make_shared<std::pair<Figure, Figure>>(a, b);
        return r;
    }

    // The figure, or nothing when a benchmark it needs did not run; `error`
    // receives the error a benchmark stopped with.
    std::optional<double> value(std::string &error) const
    {
        if (kind_ == Kind::Ratio) {
            const auto a = parts_->first.value(error);
            const auto b = parts_->second.value(error);
            if (!a || !b)
                return std::nullopt;
            return *b != 0 ? *a / *b : INFINITY;
        }
        const auto it = measured().find(kind_ == Kind::Value ? name_ : benchmark_);
        if (it == measured().end())
            return std::nullopt;
        if (!it->second.error.empty()) {
            error = benchmark_ + ": " + it->second.error;
            return std::nullopt;
        }
        switch (kind_) {
        case Kind::RealTime:
            return it->second.realMs;
        case Kind::CpuTime:
            return it->second.cpuMs;
        case Kind::Counter:
        case Kind::Value: {
            const auto c = it->second.counters.find(kind_ == Kind::Value ? std::string("value") : name_);
            if (c == it->second.counters.end()) {
                error = benchmark_ + ": no " + name_;
                return std::nullopt;
            }
            return c->second;
        }
        case Kind::Ratio:
            break;
        }
        return std::nullopt;
    }

    // The same-run reference taken beside what it was measured from (0 for
    // none, and for a ratio).
    double referenceMs() const { return measuredField(&Measured::referenceMs); }
    double diskReferenceMs() const { return measuredField(&Measured::diskReferenceMs); }

    // Whether its limit follows the processor (a time).
    bool isTime() const { return kind_ != Kind::Ratio && (unit_ == "ms" || unit_ == "s"); }

    // Whether it was measured or failed (a goal is reported then).
    bool ran() const
    {
        if (kind_ == Kind::Ratio)
            return parts_->first.ran() || parts_->second.ran();
        return measured().count(kind_ == Kind::Value ? name_ : benchmark_) > 0;
    }

    // Whether a ratio of the two means something (times to times).
    bool sameUnit(const Figure &o) const { return kind_ != Kind::Ratio && o.kind_ != Kind::Ratio && unit_ == o.unit_; }

    std::string format(double v) const
    {
        char text[64];
        const double a = std::fabs(v);
        const int decimals = kind_ == Kind::Ratio ? 2 : a < 1 ? 3 : a < 10 ? 2 : a < 100 ? 1 : 0;
        std::snprintf(text, sizeof text, "%.*f%s%s", decimals, v, unit_ == "×" || unit_.empty() ? "" : " ",
                      unit_.c_str());
        return text;
    }

private:
    double measuredField(double Measured::*field) const
    {
        if (kind_ == Kind::Ratio)
            return 0;
        const auto it = measured().find(kind_ == Kind::Value ? name_ : benchmark_);
        return it == measured().end() ? 0 : it->second.*field;
    }

    Kind kind_;
    std::string benchmark_;
    std::string name_;
    std::string unit_;
    std::shared_ptr<std::pair<Figure, Figure>> parts_;
};

// The mean wall time per iteration, in milliseconds.
inline Figure realTime(const std::string &benchmark)
{
    return Figure(Figure::Kind::RealTime, benchmark, {}, "ms");
}

// The mean processor time per iteration of the benchmark's thread, in
// milliseconds.
inline Figure cpuTime(const std::string &benchmark)
{
    return Figure(Figure::Kind::CpuTime, benchmark, {}, "ms");
}

inline Figure counter(const std::string &benchmark, const std::string &name, const std::string &unit)
{
    return Figure(Figure::Kind::Counter, benchmark, name, unit);
}

inline Figure value(const std::string &name, const std::string &unit)
{
    return Figure(Figure::Kind::Value, {}, name, unit);
}

// The floor of a goal's work: the same work done plainly, in the same run.
struct Floor {
    std::string label;
    Figure figure;
    double maxRatio;
    std::optional<Figure> ratio;   // the ratio as measured in turns, when the program gives it
};

struct Condition {
    Figure figure;
    bool strict;    // below the limit, or at most the limit
    double limit;   // INFINITY: none (bench::shown)
    std::vector<std::pair<std::string, Figure>> besides;
    std::optional<Floor> floorOf;
    std::string noFloor;   // why the work has no floor
    bool disk = false;     // its time waits on the disk: the limit follows the disk's reference too

    Condition beside(const std::string &label, const Figure &other) &&
    {
        besides.emplace_back(label, other);
        return std::move(*this);
    }

    // Judged also by figure ÷ floor ≤ maxRatio; `ratio`, when given, is that
    // ratio as the program measured it (both in turns).
    Condition floor(const std::string &label, const Figure &floorFigure, double maxRatio) &&
    {
        floorOf = Floor{label, floorFigure, maxRatio, std::nullopt};
        return std::move(*this);
    }
    Condition floor(const std::string &label, const Figure &floorFigure, double maxRatio, const Figure &ratio) &&
    {
        floorOf = Floor{label, floorFigure, maxRatio, ratio};
        return std::move(*this);
    }

    Condition withoutFloor(const std::string &why) &&
    {
        noFloor = why;
        return std::move(*this);
    }

    // The work waits on the disk (a commit, a file flushed): its time limit
    // is scaled by the larger of the processor's and the disk's reference.
    Condition diskBound() &&
    {
        disk = true;
        return std::move(*this);
    }
};

inline Condition operator<(const Figure &f, double limit)
{
    return {f, true, limit, {}, std::nullopt, {}, false};
}

inline Condition operator<=(const Figure &f, double limit)
{
    return {f, false, limit, {}, std::nullopt, {}, false};
}

// A figure shown with no limit of its own: its floor judges it.
inline Condition shown(const Figure &f)
{
    return {f, false, INFINITY, {}, std::nullopt, {}, false};
}

struct Goal {
    std::string what;
    Condition condition;
};

inline std::vector<Goal> &goals()
{
    static std::vector<Goal> g;
    return g;
}

inline bool addGoal(const std::string &what, Condition condition)
{
    goals().push_back({what, std::move(condition)});
    return true;
}

// Prints a line for every goal whose figures were measured and the line of
// the reference; returns the number missed or failed.
inline int reportGoals()
{
    int missed = 0;
    std::fflush(stdout);
    for (const Goal &g : goals()) {
        const Condition &c = g.condition;
        if (!c.figure.ran())
            continue;
        std::string error;
        const auto v = c.figure.value(error);
        std::string status, shown, floorText, limitText;
        if (!v) {
            status = "FAILED";
            shown = error.empty() ? "not measured" : error;
        } else {
            bool met = true;
            shown = c.figure.format(*v);
            for (const auto &[label, other] : c.besides) {
                std::string e;
                if (const auto o = other.value(e)) {
                    shown += "; " + label + " " + other.format(*o);
                    if (*o > 0 && c.figure.sameUnit(other))
                        shown += " (" + (c.figure / other).format(*v / *o) + ")";
                }
            }
            // The floor: the ratio to it.
            if (c.floorOf) {
                const Floor &f = *c.floorOf;
                std::string e;
                const auto fv = f.figure.value(e);
                std::optional<double> r;
                if (f.ratio)
                    r = f.ratio->value(e);
                else if (fv)
                    r = *fv != 0 ? *v / *fv : INFINITY;
                const Figure ratioFormat = c.figure / f.figure;
                if (!f.figure.ran() && !(f.ratio && f.ratio->ran())) {
                    // Left out by --benchmark_filter: shown, not judged.
                    floorText = f.label + ": not measured in this run";
                } else if (!r) {
                    floorText = f.label + ": " + (e.empty() ? std::string("not measured") : e);
                    met = false;
                } else {
                    floorText = f.label + (fv ? " " + f.figure.format(*fv) : std::string()) + "; "
                        + ratioFormat.format(*r) + " (≤ " + ratioFormat.format(f.maxRatio) + ")";
                    if (*r > f.maxRatio) {
                        met = false;
                        floorText += " MISSED";
                    }
                }
            } else {
                floorText = "none" + (c.noFloor.empty() ? std::string() : ": " + c.noFloor);
            }
            // The limit, a time's scaled by the reference taken beside it.
            if (std::isinf(c.limit)) {
                limitText = "—";
            } else {
                double limit = c.limit;
                limitText = (c.strict ? "< " : "≤ ") + c.figure.format(c.limit);
                const double ref = c.figure.isTime() ? c.figure.referenceMs() : 0;
                const double diskRef = c.disk && c.figure.isTime() ? c.figure.diskReferenceMs() : 0;
                if (ref > 0 || diskRef > 0) {
                    const double processor = std::max(1.0, ref / kReferenceMachineMs);
                    const double disk = std::max(1.0, diskRef / kDiskReferenceMachineMs);
                    const double scale = std::max(processor, disk);
                    limit = c.limit * scale;
                    char text[96];
                    std::snprintf(text, sizeof text, " × %.2f = %s", scale, c.figure.format(limit).c_str());
                    limitText += text;
                    if (c.disk) {
                        std::snprintf(text, sizeof text, " (processor × %.2f, disk × %.2f)", processor, disk);
                        limitText += text;
                    }
                }
                const bool ok = c.strict ? *v < limit : *v <= limit;
                if (!ok) {
                    met = false;
                    limitText += " MISSED";
                }
            }
            status = met ? "met" : "MISSED";
        }
        if (status != "met")
            ++missed;
        std::printf("GOAL\t%s\t%s\t%s\t%s\t%s\n", status.c_str(), g.what.c_str(), shown.c_str(), floorText.c_str(),
                    limitText.c_str());
    }
    const auto referenceLine = [](const char *kind, std::vector<double> v) {
        if (v.empty())
            return;
        std::sort(v.begin(), v.end());
        std::printf("%s\t%.2f\t%.2f\t%.2f\t%zu\n", kind, v[v.size() / 2], v.front(), v.back(), v.size());
    };
    referenceLine("REFERENCE", reference().all());
    referenceLine("DISK_REFERENCE", reference().disk());
    std::fflush(stdout);
    return missed;
}

} // namespace bench

#define PELIKOR_GOAL_JOIN2(a, b) a##b
#define PELIKOR_GOAL_JOIN(a, b) PELIKOR_GOAL_JOIN2(a, b)
#define PELIKOR_GOAL(what, condition)                                                                     \
    [[maybe_unused]] static const bool PELIKOR_GOAL_JOIN(pelikorGoal_, __LINE__) = ::bench::addGoal(what, \
                                                                                                    condition)
