// Removes a file when SIGINT, SIGTERM, SIGHUP or SIGPIPE (a closed pipe on
// the standard output or error) ends the process, which then ends by that
// signal as it would have without this, so its parent sees the usual status.
// A signal ignored when the object is armed stays ignored. While armed,
// SIGXFSZ is ignored: a write beyond the file-size limit fails with EFBIG
// ("File too large") instead of ending the process, and is reported as any
// other failed write.

#pragma once

#include <juce_core/juce_core.h>

class RemoveOnSignal
{
public:
    RemoveOnSignal() = default;
    // Puts the signals' earlier handling back, SIGXFSZ's included.
    ~RemoveOnSignal();

    // Arms for `file`. Only one object in the process is armed at a time;
    // while another is, this one stays unarmed and returns false.
    bool arm (const juce::File& file);

private:
    bool armed = false;

    JUCE_DECLARE_NON_COPYABLE (RemoveOnSignal)
};
