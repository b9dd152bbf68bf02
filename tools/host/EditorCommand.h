// The host tool's "editor" command: open the plug-in's editor in a real
// window as a DAW does, save a picture of it, resize it and close it.

#pragma once

#include <juce_core/juce_core.h>

// The editor command's part of the usage text.
juce::String editorCommandUsage();

// Returns the process exit code: 0 when every step worked, 1 on a failure,
// 2 for bad arguments.
int runEditorCommand (const juce::StringArray& args);
