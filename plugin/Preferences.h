// The machine-wide preferences file that holds the editor's scale, shared by
// every instance. The processor reads it; the editor window writes it.

#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The vendor folder under the system's common application data folder
// ("/Library" on macOS, "/opt" on Linux). Builds the path only.
juce::File getBrasqAudioFolderMac();

// ".../BrasqAudio/Lumeno Music Upmixer/Preferences/lumeno_preferences.xml",
// or the redirected file while a ScopedPreferencesFileRedirect exists.
// Builds the path only.
juce::File getPreferencesFile();

// The tree read from the preferences file, or a "PREFERENCES" tree with
// "sizeRatio" 1.0 when the file is missing, unreadable or not XML. Writes
// nothing.
juce::ValueTree loadOrCreatePreferences();

// Points getPreferencesFile() at another file for as long as it lives, so
// that tests never touch the machine's real preferences. Create and destroy
// it on the message thread while no processor or editor is using the file.
class ScopedPreferencesFileRedirect
{
public:
    explicit ScopedPreferencesFileRedirect (const juce::File& replacement);
    ~ScopedPreferencesFileRedirect();

    ScopedPreferencesFileRedirect (const ScopedPreferencesFileRedirect&) = delete;
    ScopedPreferencesFileRedirect& operator= (const ScopedPreferencesFileRedirect&) = delete;

private:
    juce::File previous;
};
