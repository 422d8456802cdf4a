#pragma once

// The goals of the benchmarks. Each goal is written once, beside the
// benchmark that measures it, and checked at the end of the program's run:
//
//   PELIKOR_GOAL("test of a consistent register, 100,000 documents",
//                bench::realTime("BM_TestClean") < 300);
//   PELIKOR_GOAL("chain from the first document ÷ one SQL pass",
//                bench::realTime("BM_ChainFromFirst") / bench::realTime("BM_SqlUpdatePass") <= 2);
//   PELIKOR_GOAL("list window opened, peak memory",
//                bench::counter("BM_Memory_Window", "peak_MB", "MB") < 100);
//   PELIKOR_GOAL("backup copy ÷ plain copy", bench::value("backup_ratio", "×") <= 3);
//
// Times are the mean wall time per iteration in milliseconds; a counter is
// the value the benchmark put in state.counters; a value is what a program
// without Google Benchmark recorded with bench::record(). A goal may show
// another figure of the same run beside its own (the raw SQL, a file copy):
//
//   PELIKOR_GOAL("list opened", (bench::realTime("BM_Open") < 300)
//                                   .beside("raw SQL", bench::realTime("BM_Open_Raw")));
//
// A program built on Google Benchmark runs through bench::runBenchmarks()
// (benchmain.h); any other calls bench::record() for its figures and
// bench::reportGoals() at its end. Every goal whose figures were measured
// prints one line on standard output,
//
//   GOAL <tab> met|MISSED|FAILED <tab> what <tab> figure <tab> goal
//
// which scripts/bench gathers into its table. A goal whose benchmark was
// left out by --benchmark_filter prints nothing; FAILED is a benchmark that
// stopped with an error.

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
};

inline std::map<std::string, Measured> &measured()
{
    static std::map<std::string, Measured> m;
    return m;
}

// A figure recorded by a program that does not run Google Benchmark.
inline void record(const std::string &name, double value)
{
    measured()[name].counters["value"] = value;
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

struct Condition {
    Figure figure;
    bool strict;    // below the limit, or at most the limit
    double limit;
    std::vector<std::pair<std::string, Figure>> besides;

    Condition beside(const std::string &label, const Figure &other) &&
    {
        besides.emplace_back(label, other);
        return std::move(*this);
    }
};

inline Condition operator<(const Figure &f, double limit)
{
    return {f, true, limit, {}};
}

inline Condition operator<=(const Figure &f, double limit)
{
    return {f, false, limit, {}};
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

// Prints a line for every goal whose figures were measured; returns the
// number missed or failed.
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
        std::string status, shown;
        if (!v) {
            status = "FAILED";
            shown = error.empty() ? "not measured" : error;
        } else {
            const bool met = c.strict ? *v < c.limit : *v <= c.limit;
            status = met ? "met" : "MISSED";
            shown = c.figure.format(*v);
            for (const auto &[label, other] : c.besides) {
                std::string e;
                if (const auto o = other.value(e)) {
                    shown += "; " + label + " " + other.format(*o);
                    if (*o > 0 && c.figure.sameUnit(other))
                        shown += " (" + (c.figure / other).format(*v / *o) + ")";
                }
            }
        }
        if (status != "met")
            ++missed;
        const std::string limit = (c.strict ? "< " : "≤ ") + c.figure.format(c.limit);
        std::printf("GOAL\t%s\t%s\t%s\t%s\n", status.c_str(), g.what.c_str(), shown.c_str(), limit.c_str());
    }
    std::fflush(stdout);
    return missed;
}

} // namespace bench

#define PELIKOR_GOAL_JOIN2(a, b) a##b
#define PELIKOR_GOAL_JOIN(a, b) PELIKOR_GOAL_JOIN2(a, b)
#define PELIKOR_GOAL(what, condition)                                                                     \
    [[maybe_unused]] static const bool PELIKOR_GOAL_JOIN(pelikorGoal_, __LINE__) = ::bench::addGoal(what, \
                                                                                                    condition)
