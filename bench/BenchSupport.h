#pragma once

// Timing and engine helpers shared by the benchmark programs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace traxel::bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The shortest of `runs` runs of `work`, in seconds.
template <class Work> double best(int runs, Work work) {
    double shortest = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        shortest = std::min(shortest, secondsSince(start));
    }
    return shortest;
}

// The shortest of the times `work` reports of itself in `runs` runs.
template <class Work> double bestReported(int runs, Work work) {
    double shortest = 1e300;
    for (int i = 0; i < runs; ++i)
        shortest = std::min(shortest, static_cast<double>(work()));
    return shortest;
}

// The best time of each run, the runs taken in turn `rounds` times, so that a machine busy
// with other work slows each of them alike.
template <class... Run> std::vector<double> bestInTurn(int rounds, Run... runs) {
    std::vector<double> best(sizeof...(runs), 1e300);
    for (int round = 0; round < rounds; ++round) {
        std::size_t i = 0;
        (
            [&](auto& run) {
                const auto start = Clock::now();
                run();
                best[i] = std::min(best[i], secondsSince(start));
                ++i;
            }(runs),
            ...);
    }
    return best;
}

// Ends the program with the engine's message when `rc` is a failure.
inline void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

inline void exec(sqlite3* db, const char* sql) {
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// A value of /proc/self/status in kB ("VmRSS", "VmHWM", ...), -1 when missing.
inline long procStatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// Lets the peak resident size start again from the current one.
inline void resetPeakRss() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
}

} // namespace traxel::bench
