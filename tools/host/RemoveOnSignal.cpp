/*
 * Arms a process-wide handler that deletes one file path and then lets the signal end the process
 * by its default action. The path and the earlier dispositions live in static storage because a
 * signal handler can reach nothing else. `anyArmed` both tells the handler that a path is there
 * and keeps a second object from arming. The destructor puts the saved dispositions back before it
 * clears `anyArmed`.
 */
#include "RemoveOnSignal.h"

#include <array>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace
{
constexpr std::array<int, 4> handledSignals { SIGINT, SIGTERM, SIGHUP, SIGPIPE };

// Written before the handlers are installed and read only by them.
std::array<char, 4096> pathToRemove {};
std::array<struct sigaction, handledSignals.size()> earlierActions {};
struct sigaction earlierFileSizeAction
{
};
volatile std::sig_atomic_t anyArmed = 0;

extern "C" void removeAndEndBySignal (int signal)
{
    // Only async-signal-safe calls: unlink, sigaction, raise. The raised
    // signal stays blocked until the handler returns, and then ends the
    // process by its default action.
    if (anyArmed != 0)
        unlink (pathToRemove.data());

    struct sigaction defaultAction
    {
    };
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset (&defaultAction.sa_mask);
    sigaction (signal, &defaultAction, nullptr);
    raise (signal);
}
} // namespace

bool RemoveOnSignal::arm (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();

    // Refuses when the path and its terminating zero would not fit: a path of 4,095 bytes still
    // fits, with the zero in the last byte.
    if (armed || anyArmed != 0 || path.size() >= pathToRemove.size())
        return false;

    // The path is written before `anyArmed` is set and before any handler is installed, so a
    // handler never reads a half-written path.
    std::memcpy (pathToRemove.data(), path.c_str(), path.size() + 1);
    anyArmed = 1;
    armed = true;

    struct sigaction action
    {
    };
    action.sa_handler = removeAndEndBySignal;
    sigemptyset (&action.sa_mask);

    // Blocking all four signals while the handler runs keeps a second one from entering it during
    // the unlink.
    for (const auto signal : handledSignals)
        sigaddset (&action.sa_mask, signal);

    for (size_t i = 0; i < handledSignals.size(); ++i)
    {
        sigaction (handledSignals[i], nullptr, &earlierActions[i]);

        if (earlierActions[i].sa_handler != SIG_IGN)
            sigaction (handledSignals[i], &action, nullptr);
    }

    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);
    sigaction (SIGXFSZ, &ignore, &earlierFileSizeAction);
    return true;
}

RemoveOnSignal::~RemoveOnSignal()
{
    if (! armed)
        return;

    for (size_t i = 0; i < handledSignals.size(); ++i)
        sigaction (handledSignals[i], &earlierActions[i], nullptr);

    sigaction (SIGXFSZ, &earlierFileSizeAction, nullptr);
    anyArmed = 0;
}
