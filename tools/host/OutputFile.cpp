/*
 * Finds the file an output really lands in, checks it can be written, and stages it.
 * resolveOutputLinks follows a symbolic link chain; checkOutputFile uses it to refuse loops,
 * folders and missing parent folders; StagedFile::open runs that check, creates an empty temporary
 * file beside the resolved file and arms signal removal, a writer fills getFile(), and commit
 * renames it over the target.
 */
#include "OutputFile.h"

#include "CheckedFileOutputStream.h"

#include <climits>
#include <cstdlib>

juce::File resolveOutputLinks (const juce::File& file)
{
    // As many links as the system follows itself (its SYMLOOP_MAX).
    constexpr int maxLinks = 40;
    auto current = file;

    // A chain longer than maxLinks, or a loop, leaves current still a link, which checkOutputFile
    // then refuses.
    for (int i = 0; i < maxLinks && current.isSymbolicLink(); ++i)
    {
        const auto target = current.getNativeLinkedTarget();

        // A relative target is taken from the link's real folder, as the
        // system does, which ".." must not shortcut.
        char folder[PATH_MAX];
        // When realpath fails, for example on a missing folder, the parent as written is used
        // instead.
        const auto base = realpath (current.getParentDirectory().getFullPathName().toRawUTF8(), folder) != nullptr
                              ? juce::File (juce::String::fromUTF8 (folder))
                              : current.getParentDirectory();
        // An absolute target replaces the base folder, as getChildFile returns an absolute path
        // unchanged.
        current = base.getChildFile (target);
    }

    return current;
}

juce::String checkOutputFile (const juce::File& named)
{
    const auto file = resolveOutputLinks (named);
    const auto folder = file.getParentDirectory();

    if (file.isSymbolicLink())
        return "cannot write " + named.getFullPathName() + ": its symbolic links lead in a loop or too far";

    if (file.isDirectory())
        return "cannot write " + named.getFullPathName() + ": it is a folder";

    if (! folder.isDirectory())
        return "cannot write " + named.getFullPathName() + ": no such folder " + folder.getFullPathName();

    return {};
}

bool StagedFile::open (const juce::File& file, juce::String& error)
{
    // Set before the check so messages name the target even when open fails.
    target = file;
    error = checkOutputFile (file);

    if (error.isNotEmpty())
        return false;

    const auto written = resolveOutputLinks (file);
    // Placed beside the resolved file, so commit renames within one folder.
    temporary = std::make_unique<juce::TemporaryFile> (written);
    juce::String failure;

    // The stream is opened and dropped at once: it creates the empty file and proves the folder
    // can be written.
    if (! CheckedFileOutputStream (temporary->getFile(), failure).openedOk())
    {
        error = "cannot write " + file.getFullPathName() + ": cannot create a file in " + written.getParentDirectory().getFullPathName() + ": " + failure;
        return false;
    }

    removeOnSignal.arm (temporary->getFile());
    return true;
}

juce::File StagedFile::getFile() const
{
    return temporary != nullptr ? temporary->getFile() : juce::File();
}

bool StagedFile::commit (juce::String& error)
{
    // Fails when open never succeeded, when the temporary file was removed, or when the rename
    // fails.
    if (temporary == nullptr || ! temporary->getFile().existsAsFile() || ! temporary->overwriteTargetFileWithTemporary())
    {
        error = "cannot write " + target.getFullPathName() + ": it could not replace the earlier file";
        return false;
    }

    return true;
}

juce::String StagedFile::nameTarget (const juce::String& message) const
{
    // Swaps every occurrence of the temporary path for the target's path; before open the message
    // is returned as it is.
    return temporary != nullptr ? message.replace (temporary->getFile().getFullPathName(), target.getFullPathName()) : message;
}
