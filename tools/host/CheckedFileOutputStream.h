// An output stream on a new file that remembers the first failure of any
// write, seek, sync or close. It keeps no buffer of its own, so no failure
// waits for a later flush whose result nobody reads, and it syncs the file to
// its device before it closes: the file is written whole only when the
// stream is gone and has recorded no failure.

#pragma once

#include <juce_core/juce_core.h>

class CheckedFileOutputStream : public juce::OutputStream
{
public:
    // Creates `file`, which must not exist yet. `failure` receives the cause
    // of the first failure (the system's text, e.g. "No space left on
    // device") and must outlive the stream.
    CheckedFileOutputStream (const juce::File& file, juce::String& failure);
    ~CheckedFileOutputStream() override;

    bool openedOk() const { return fd >= 0; }

    void flush() override {}
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t numBytes) override;

private:
    bool fail();

    int fd = -1;
    juce::int64 position = 0;
    juce::String& failure;

    JUCE_DECLARE_NON_COPYABLE (CheckedFileOutputStream)
};
