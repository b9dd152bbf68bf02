#include "Preferences.h"

#include "SharedConstants.h"

namespace
{
juce::File& redirectedPreferencesFile()
{
    static juce::File file;
    return file;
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
    if (redirectedPreferencesFile() != juce::File())
        return redirectedPreferencesFile();

    return getBrasqAudioFolderMac()
        .getChildFile ("Lumeno Music Upmixer")
        .getChildFile ("Preferences")
        .getChildFile ("lumeno_preferences.xml");
}

juce::ValueTree loadOrCreatePreferences()
{
    if (auto xml = juce::XmlDocument::parse (getPreferencesFile()))
    {
        auto tree = juce::ValueTree::fromXml (*xml);

        if (tree.isValid())
            return tree;
    }

    juce::ValueTree defaults { IDs::PREFERENCES };
    defaults.setProperty (IDs::sizeRatio, 1.0, nullptr);
    return defaults;
}

ScopedPreferencesFileRedirect::ScopedPreferencesFileRedirect (const juce::File& replacement)
    : previous (redirectedPreferencesFile())
{
    redirectedPreferencesFile() = replacement;
}

ScopedPreferencesFileRedirect::~ScopedPreferencesFileRedirect()
{
    redirectedPreferencesFile() = previous;
}
