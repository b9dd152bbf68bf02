#include "Preferences.h"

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

juce::ValueTree readPreferences (const juce::File& file)
{
    if (auto xml = juce::XmlDocument::parse (file))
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
