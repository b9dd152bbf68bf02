// Runs work that reads damaged or crafted input within bounds that tell a
// hang or a blow-up from normal work: the CPU time of the thread that does
// it (which other work on the machine does not inflate), the growth of the
// process's peak resident memory, a small stack, and a wall-clock limit
// past which the work hangs and the process is stopped with a message.

#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include <pthread.h>
#include <time.h>

// The bounds of one piece of such work. They tell a hang or a blow-up from
// normal work, not a slow build from a fast one: the time bound is the CPU
// time of the working thread, which other work on the machine does not
// inflate. Sanitizers make the work slower and stack frames larger, and
// AddressSanitizer keeps up to 256 MB of freed memory in quarantine, so
// their builds scale the time bound, the stack and the memory ceiling, and
// the ceiling holds for single pieces of work only, not over thousands of
// them; they still catch what is unbounded.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitizedBuild = true;
#else
constexpr bool sanitizedBuild = false;
#endif

constexpr double cpuBoundSeconds = sanitizedBuild ? 8.0 : 2.0;
constexpr std::size_t stackBound = sanitizedBuild ? 1024 * 1024 : 256 * 1024;
constexpr bool memoryBoundHoldsOverManyRuns = ! sanitizedBuild;

// The memory ceiling of this build for work whose ceiling is `releaseKiB`
// in a build without sanitizers.
constexpr long memoryBoundKiBFor (long releaseKiB)
{
    return sanitizedBuild ? 4 * releaseKiB : releaseKiB;
}

// Wall-clock seconds after which one piece of work hangs: the test stops
// the process rather than wait for ever. Far above any slow but correct
// run, also on a busy machine. The same for a fuzz's thousands of pieces in
// one thread.
constexpr double hangSeconds = std::max (60.0, 10.0 * cpuBoundSeconds);
constexpr double fuzzHangSeconds = 1200.0;

inline long statusKiB (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind (field, 0) == 0)
            return std::atol (line.c_str() + std::strlen (field));

    return -1;
}

inline double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

struct Usage
{
    double cpuSeconds;
    long peakGrowthKiB;
};

// Runs the work on a thread with `stackBytes` of stack and reports the CPU
// time that thread spent on it and how far the process's peak resident
// memory rose above what it held before (the kernel's peak is reset to the
// current size first). A thread still running after `hangLimit` seconds of
// wall-clock time hangs: `what` is named and the process stopped.
inline Usage runBounded (const std::function<void()>& work, size_t stackBytes, double hangLimit, const char* what)
{
    std::ofstream ("/proc/self/clear_refs") << "5";
    const auto residentBefore = statusKiB ("VmRSS:");

    struct Run
    {
        const std::function<void()>& work;
        double cpuSeconds = 0.0;
    } run { work };

    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, stackBytes);
    pthread_t thread;
    auto body = [] (void* context) -> void*
    {
        auto& r = *static_cast<Run*> (context);
        const auto start = threadCpuSeconds();
        r.work();
        r.cpuSeconds = threadCpuSeconds() - start;
        return nullptr;
    };
    EXPECT_EQ (pthread_create (&thread, &attributes, body, &run), 0);

    timespec deadline {};
    clock_gettime (CLOCK_REALTIME, &deadline);
    deadline.tv_sec += (time_t) hangLimit;

    if (pthread_timedjoin_np (thread, nullptr, &deadline) != 0)
    {
        std::fprintf (stderr, "%s still runs after %.0f s of wall-clock time: it hangs.\n", what, hangLimit);
        std::abort();
    }

    pthread_attr_destroy (&attributes);
    return { run.cpuSeconds, statusKiB ("VmHWM:") - residentBefore };
}
