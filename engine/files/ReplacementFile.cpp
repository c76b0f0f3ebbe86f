#include "engine/files/ReplacementFile.h"
#include "engine/files/DurableFiles.h"

#include <cerrno>

namespace
{
    const juce::String temporaryMarker (".tarvolin-");
    const juce::String temporaryExtension (".tmp");
    constexpr int randomLetters = 8;

    juce::String makeTemporaryName (const juce::String& targetName)
    {
        auto& random = juce::Random::getSystemRandom();
        juce::String letters;

        for (int i = 0; i < randomLetters; ++i)
            letters << juce::String::charToString ((juce::juce_wchar) ('a' + random.nextInt (26)));

        return "." + targetName + temporaryMarker + letters + temporaryExtension;
    }
}

ReplacementFile::ReplacementFile (const juce::File& fileToReplace)
    : target (fileToReplace)
{
    // A name taken by another run's temporary is drawn again.
    for (int attempt = 0; attempt < 16 && lock == nullptr; ++attempt)
    {
        temporary = target.getSiblingFile (makeTemporaryName (target.getFileName()));
        AdvisoryFileLock::Result result;
        lock = AdvisoryFileLock::acquire (temporary, result, AdvisoryFileLock::Creation::createNew);

        if (lock == nullptr)
        {
            errorNumber = errno;

            if (errorNumber != EEXIST)
                break;
        }
    }
}

ReplacementFile::~ReplacementFile()
{
    if (! placed && lock != nullptr)
        temporary.deleteFile();
}

bool ReplacementFile::replaceTarget()
{
    if (lock == nullptr || placed)
        return false;

    // The data first: a rename may reach the disk before data written earlier.
    if (! DurableFiles::syncFile (temporary, &errorNumber)
        || ! DurableFiles::renameOver (temporary, target, &errorNumber))
        return false;

    placed = true;
    return true;
}

bool ReplacementFile::isTemporaryName (const juce::String& name, const juce::String& targetName)
{
    const auto prefix = "." + targetName + temporaryMarker;

    if (! name.startsWith (prefix) || ! name.endsWith (temporaryExtension)
        || name.length() != prefix.length() + randomLetters + temporaryExtension.length())
        return false;

    return name.substring (prefix.length(), prefix.length() + randomLetters).containsOnly ("abcdefghijklmnopqrstuvwxyz");
}

void ReplacementFile::removeLeftovers (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    const auto targetName = target.getFileName();

    if (! folder.isDirectory())
        return;

    // Hidden files are listed too; names are compared in full, not as patterns.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (isTemporaryName (entry.getFile().getFileName(), targetName))
            AdvisoryFileLock::removeIfUnlocked (entry.getFile());
}
