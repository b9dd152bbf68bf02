#include "OutputFile.h"

#include "CheckedFileOutputStream.h"

juce::String checkOutputFile (const juce::File& file)
{
    const auto folder = file.getParentDirectory();

    if (file.isDirectory())
        return "cannot write " + file.getFullPathName() + ": it is a folder";

    if (! folder.isDirectory())
        return "cannot write " + file.getFullPathName() + ": no such folder " + folder.getFullPathName();

    return {};
}

bool StagedFile::open (const juce::File& file, juce::String& error)
{
    target = file;
    error = checkOutputFile (file);

    if (error.isNotEmpty())
        return false;

    temporary = std::make_unique<juce::TemporaryFile> (file);
    juce::String failure;

    if (! CheckedFileOutputStream (temporary->getFile(), failure).openedOk())
    {
        error = "cannot write " + file.getFullPathName() + ": cannot create a file in " + file.getParentDirectory().getFullPathName() + ": " + failure;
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
    if (temporary == nullptr || ! temporary->getFile().existsAsFile() || ! temporary->overwriteTargetFileWithTemporary())
    {
        error = "cannot write " + target.getFullPathName() + ": it could not replace the earlier file";
        return false;
    }

    return true;
}

juce::String StagedFile::nameTarget (const juce::String& message) const
{
    return temporary != nullptr ? message.replace (temporary->getFile().getFullPathName(), target.getFullPathName()) : message;
}
