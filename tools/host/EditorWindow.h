// Opens a loaded plug-in's editor the way a host does: the host-side editor
// view in a real top-level window on the desktop (an X server, e.g. Xvfb).

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

struct EditorWindowResult
{
    juce::String error; // empty when every step worked
    juce::Rectangle<int> openedBounds; // window content after opening at the requested scale
    juce::Rectangle<int> resizedBounds; // after the resize step
};

// Opens the editor, sizes it to `scale` times its design size (950 x 622),
// lets it paint, saves what the screen shows to `png` (if not empty), then
// resizes it once to `resizeScale` and closes it again.
EditorWindowResult runEditorWindow (juce::AudioPluginInstance& plugin, float scale, float resizeScale, const juce::File& png);
