// A benchmark and its baseline timed in turn within one benchmark, for the
// ratio between them. Timed apart, a second apart or more, the two meet the
// machine in different moods: on a shared machine a busy neighbour slows
// one of them and not the other, and the ratio of the separate figures
// drifts with it. In turn, each iteration runs a block of the subject and
// then a block of the baseline, each of about a millisecond (one run at
// least), long enough for each to find its data in the caches as a loop of
// its own would; whatever slows the machine for a while slows both alike.
//
// The counters give each one's time per run (medians over the blocks) and
// `ratio`, the median over the blocks of the subject's time over the
// baseline's. The benchmark's own time is that of a pair of blocks.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

inline void TimeBesideBaseline(benchmark::State& state, const std::function<void()>& subject,
                               const std::function<void()>& baseline)
{
    using Clock = std::chrono::steady_clock;
    auto secondsPerRun = [](const std::function<void()>& run, int runs) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < runs; ++i)
            run();
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(Clock::now() - start).count() / runs;
    };
    auto runsInAMillisecond = [](double seconds) {
        return static_cast<int>(std::clamp(1e-3 / std::max(seconds, 1e-9), 1.0, 1e5));
    };
    auto median = [](std::vector<double> values) {
        if (values.empty())
            return 0.0;
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };

    // A run of each to warm up, another to size the blocks.
    subject();
    baseline();
    const int subjectRuns = runsInAMillisecond(secondsPerRun(subject, 1));
    const int baselineRuns = runsInAMillisecond(secondsPerRun(baseline, 1));

    std::vector<double> subjectTimes, baselineTimes, ratios;
    for (auto _ : state) {
        const double s = secondsPerRun(subject, subjectRuns);
        const double b = secondsPerRun(baseline, baselineRuns);
        subjectTimes.push_back(s);
        baselineTimes.push_back(b);
        ratios.push_back(s / b);
    }
    state.counters["us"] = median(subjectTimes) * 1e6;
    state.counters["baseline_us"] = median(baselineTimes) * 1e6;
    state.counters["ratio"] = median(ratios);
}
