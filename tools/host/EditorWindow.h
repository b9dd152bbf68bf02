// Opens a loaded plug-in's editor the way a host does: the host-side editor
// view in a real top-level window on the desktop (an X server, e.g. Xvfb).

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

struct EditorWindowSteps
{
    float scale = 1.0f; // times the design size (950 x 622)
    juce::File png; // where to save what the screen shows at `scale`, if set
    std::optional<float> resizeScale; // one more resize step
    // Close at the last size instead of the one the editor opened at; the
    // plug-in keeps a window's last scale for its next window.
    bool keepLastSize = false;
};

struct EditorWindowResult
{
    juce::String error; // empty when every step worked
    juce::Rectangle<int> openedBounds; // as the editor opened itself
    juce::Rectangle<int> shownBounds; // at the requested scale
    juce::Rectangle<int> resizedBounds; // after the resize step, if any
    juce::Rectangle<int> closedBounds; // when the window closed
};

// The window's size at `scale` times the design size. The window has no
// frame and opens at the screen's top-left corner, so this is also the
// smallest screen that shows all of it.
juce::Rectangle<int> editorSizeFor (float scale);

// Opens the editor, sizes it to `steps.scale`, lets it paint, saves what the
// screen shows, resizes it, puts it back to the size it opened at unless
// asked to keep the last one, and closes it again.
EditorWindowResult runEditorWindow (juce::AudioPluginInstance& plugin, const EditorWindowSteps& steps);
