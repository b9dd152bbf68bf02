#pragma once

// A new, empty folder for one test, made in one step (mkdtemp) so that tests
// started at the same moment, in one process or in several, never share one.
// A name that is merely free when asked for (getNonexistentChildFile,
// createTempFile) can be handed to two processes at once, and each then
// counts and deletes the other's files.

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <stdlib.h>
#include <string>

inline juce::File makeScratchFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot make a scratch folder like " + pattern);

    return juce::File (pattern);
}
