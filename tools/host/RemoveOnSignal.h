// Removes a file when SIGINT, SIGTERM or SIGHUP ends the process, which then
// ends by that signal as it would have without this, so its parent sees the
// usual status. A signal ignored when the object is armed stays ignored.

#pragma once

#include <juce_core/juce_core.h>

class RemoveOnSignal
{
public:
    RemoveOnSignal() = default;
    // Puts the signals' earlier handling back.
    ~RemoveOnSignal();

    // Arms for `file`. Only one object in the process is armed at a time;
    // while another is, this one stays unarmed and returns false.
    bool arm (const juce::File& file);

private:
    bool armed = false;

    JUCE_DECLARE_NON_COPYABLE (RemoveOnSignal)
};
