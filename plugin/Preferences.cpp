#include "Preferences.h"

#include "GuardedXml.h"
#include "SharedConstants.h"

namespace
{
struct Redirect
{
    juce::File file, commonFile;
};

Redirect& redirect()
{
    static Redirect files;
    return files;
}

juce::File preferencesFileIn (const juce::File& vendorFolder)
{
    return vendorFolder.getChildFile ("Lumeno Music Upmixer")
        .getChildFile ("Preferences")
        .getChildFile ("lumeno_preferences.xml");
}

// Reads at most one byte more than a preferences file may hold, so that a
// huge file (or a link to an endless device) is refused without being read.
juce::ValueTree readPreferences (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) maximumPreferencesFileBytes + 1);

    if (bytes.getSize() > maximumPreferencesFileBytes)
        return {};

    // A UTF-8 byte order mark is skipped, as the class library's file parser
    // skips it.
    const auto* text = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        size -= 3;
    }

    if (auto xml = parseGuardedXml (text, size))
    {
        auto tree = juce::ValueTree::fromXml (*xml);

        if (tree.isValid())
            return tree;
    }

    return {};
}
} // namespace

juce::File getBrasqAudioFolderMac()
{
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile ("BrasqAudio");
}

juce::File getPreferencesFile()
{
    if (redirect().file != juce::File())
        return redirect().file;

#if JUCE_LINUX || JUCE_BSD
    return preferencesFileIn (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("BrasqAudio"));
#else
    return preferencesFileIn (getBrasqAudioFolderMac());
#endif
}

juce::File getCommonPreferencesFile()
{
    if (redirect().file != juce::File())
        return redirect().commonFile;

#if JUCE_LINUX || JUCE_BSD
    return preferencesFileIn (getBrasqAudioFolderMac());
#else
    return {};
#endif
}

juce::ValueTree loadOrCreatePreferences()
{
    const auto file = getPreferencesFile();
    auto tree = readPreferences (file);

    if (! tree.isValid() && ! file.exists() && getCommonPreferencesFile() != juce::File())
        tree = readPreferences (getCommonPreferencesFile());

    if (tree.isValid())
        return tree;

    juce::ValueTree defaults { IDs::PREFERENCES };
    defaults.setProperty (IDs::sizeRatio, 1.0, nullptr);
    return defaults;
}

ScopedPreferencesFileRedirect::ScopedPreferencesFileRedirect (const juce::File& replacement, const juce::File& commonReplacement)
    : previous (redirect().file)
    , previousCommon (redirect().commonFile)
{
    redirect() = { replacement, commonReplacement };
}

ScopedPreferencesFileRedirect::~ScopedPreferencesFileRedirect()
{
    redirect() = { previous, previousCommon };
}
