// Output files that are written whole or not at all: a new file beside the
// target under a temporary name, which replaces the target only once it is
// complete.

#pragma once

#include "RemoveOnSignal.h"

#include <juce_core/juce_core.h>

// The file that writing `file` replaces: `file` itself, or for a symbolic
// link the file at the end of its chain of links (which need not exist
// yet), so that the link is kept and the file it points to is written, as
// other audio tools do. A chain that loops or runs too long is left as it
// is, and writing then fails on it.
juce::File resolveOutputLinks (const juce::File& file);

// Why `file` cannot be written as an output ("cannot write <file>: it is a
// folder", "...: no such folder <folder>"), or empty when it can be tried.
juce::String checkOutputFile (const juce::File& file);

// A temporary file beside the target (beside the file a symbolic link
// points to, for a link), for a writer that takes a path. A
// failed or abandoned write, also one ended by a signal (see
// RemoveOnSignal), leaves an earlier file of the target's name as it was and
// no temporary file.
class StagedFile
{
public:
    StagedFile() = default;

    // Creates the temporary file, empty; false with a message that names
    // the cause (a folder, no such folder, a folder that may not be written).
    bool open (const juce::File& target, juce::String& error);

    // The file to write.
    juce::File getFile() const;

    // Replaces the target with the written file.
    bool commit (juce::String& error);

    // A writer's message about the temporary file, naming the target
    // instead.
    juce::String nameTarget (const juce::String& message) const;

private:
    juce::File target;
    // Declared in this order so that the temporary file goes before the
    // signals are let go.
    RemoveOnSignal removeOnSignal;
    std::unique_ptr<juce::TemporaryFile> temporary;

    JUCE_DECLARE_NON_COPYABLE (StagedFile)
};
