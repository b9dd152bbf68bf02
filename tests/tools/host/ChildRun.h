// Runs a command line as a child process and collects what it printed, as a
// user at a terminal would see it.

#pragma once

#include <juce_core/juce_core.h>

struct ChildRun
{
    bool started = false;
    juce::uint32 exitCode = 255;
    juce::String output; // standard output and error together
};

inline ChildRun runChild (const juce::StringArray& command, int timeoutMs)
{
    ChildRun run;
    juce::ChildProcess process;
    run.started = process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);

    if (! run.started)
        return run;

    run.output = process.readAllProcessOutput();

    if (! process.waitForProcessToFinish (timeoutMs))
        process.kill();

    run.exitCode = process.getExitCode();
    return run;
}
