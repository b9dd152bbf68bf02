// How long the threads of a stress test run together: for a set time, and
// past it, on a slow or busy machine, until each has done the least work the
// test counts on. A run that has not got there a generous while later has a
// thread that is stuck: it ends, and the test's counts fail.

#pragma once

#include <chrono>

class StressRun
{
public:
    explicit StressRun (std::chrono::seconds runTime)
        : end (std::chrono::steady_clock::now() + runTime)
        , giveUp (end + hangBound)
    {
    }

    // True while the threads should go on: before the set time is up, and
    // after it until `enoughDone`.
    bool goOn (bool enoughDone) const
    {
        const auto now = std::chrono::steady_clock::now();
        return now < end || (! enoughDone && now < giveUp);
    }

private:
    static constexpr auto hangBound = std::chrono::seconds (120);
    const std::chrono::steady_clock::time_point end, giveUp;
};
