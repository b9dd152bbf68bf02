// The preferences file that holds the editor's scale, shared by every
// instance. The processor reads it; the editor window writes it. The tree
// read from it belongs to the message thread.

#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The vendor folder under the system's common application data folder
// ("/Library" on macOS, "/opt" on Linux). Builds the path only.
juce::File getBrasqAudioFolderMac();

// The file that is read and written:
// ".../BrasqAudio/Lumeno Music Upmixer/Preferences/lumeno_preferences.xml"
// in the vendor folder above, except on Linux, where the common folder is
// writable only by root: there the "BrasqAudio" folder sits in the user's
// application data folder (~/.config). While a ScopedPreferencesFileRedirect
// exists, its file. Builds the path only.
juce::File getPreferencesFile();

// The file in the common folder that an older build wrote, read on Linux
// when the user's file is missing; no file (juce::File()) where it is the
// same as getPreferencesFile(), and while a redirect gives none. Builds the
// path only.
juce::File getCommonPreferencesFile();

// The tree read from the preferences file (or, when that file is missing,
// from the common one): a "PREFERENCES" tree that holds only what the editor
// window stores, "sizeRatio", as its text, when it is a number within the
// window's scales (EditorScale.h); whatever else the file holds is dropped,
// the name of its document element included. A "PREFERENCES" tree with
// "sizeRatio" 1.0 when the file is missing, not a regular file (it is
// opened without blocking, so a FIFO at the path is refused rather than
// waited on), unreadable, larger than maximumPreferencesFileBytes, or
// refused by readXmlOutline (GuardedXml.h). Writes nothing.
juce::ValueTree loadOrCreatePreferences();

// The editor writes a file of about a hundred bytes.
constexpr std::size_t maximumPreferencesFileBytes = 1 << 20;

// Points getPreferencesFile() and getCommonPreferencesFile() at other files
// for as long as it lives, so that tests never touch the machine's real
// preferences. Create and destroy it on the message thread while no
// processor or editor is using the file.
class ScopedPreferencesFileRedirect
{
public:
    explicit ScopedPreferencesFileRedirect (const juce::File& replacement, const juce::File& commonReplacement = {});
    ~ScopedPreferencesFileRedirect();

    ScopedPreferencesFileRedirect (const ScopedPreferencesFileRedirect&) = delete;
    ScopedPreferencesFileRedirect& operator= (const ScopedPreferencesFileRedirect&) = delete;

private:
    juce::File previous, previousCommon;
};
