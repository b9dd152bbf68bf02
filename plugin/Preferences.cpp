#include "Preferences.h"

#include "EditorScale.h"
#include "GuardedXml.h"
#include "NumberText.h"
#include "SharedConstants.h"

#include <cmath>

#include <optional>

#if ! JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// The bytes of the file, or nothing when it is not a regular file or holds
// more than maximumPreferencesFileBytes. Opened without blocking, so that a
// FIFO or a device at the path (or a link to one) is refused rather than
// waited on; at most one byte more than a preferences file may hold is read,
// so a huge file is refused without being read whole.
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file)
{
#if JUCE_WINDOWS
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    juce::MemoryOutputStream bytes;
    bytes.writeFromInputStream (in, (juce::int64) maximumPreferencesFileBytes + 1);
#else
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (descriptor < 0)
        return {};

    struct stat status;

    if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode))
    {
        ::close (descriptor);
        return {};
    }

    juce::MemoryOutputStream bytes;
    char chunk[4096];

    while (bytes.getDataSize() <= maximumPreferencesFileBytes)
    {
        const auto got = ::read (descriptor, chunk, sizeof (chunk));

        if (got > 0)
            bytes.write (chunk, (size_t) got);
        else if (got == 0 || errno != EINTR)
            break;
    }

    ::close (descriptor);
#endif

    if (bytes.getDataSize() > maximumPreferencesFileBytes)
        return {};

    return bytes.getMemoryBlock();
}

// Whether the text is a scale that the editor window opens at: a number that,
// in single precision as the window reads it, lies within the window's
// range.
bool isStoredSizeRatio (std::string_view text)
{
    const auto value = readDecimalText (text);

    if (! value.has_value() || ! (std::abs (*value) <= (double) editorScale::maximum))
        return false;

    const auto ratio = (float) *value;
    return ratio >= editorScale::minimum && ratio <= editorScale::maximum;
}

juce::ValueTree readPreferences (const juce::File& file)
{
    const auto read = readRegularFile (file);

    if (! read.has_value())
        return {};

    // expat skips a UTF-8 byte order mark itself.
    const auto outline = readXmlOutline (static_cast<const char*> (read->getData()), read->getSize(), { "sizeRatio" });

    if (! outline.has_value())
        return {};

    juce::ValueTree tree { IDs::PREFERENCES };

    for (const auto& [name, value] : outline->root.attributes)
        if (isStoredSizeRatio (value))
            tree.setProperty (IDs::sizeRatio, juce::String (value.data(), value.size()), nullptr);

    return tree;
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
