#include "engine/files/ReplacementFile.h"
#include "engine/files/DurableFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

    /** True when the user may not write the existing file, asked the way a
        change in place asks it (errorNumber receives why). */
    bool isWriteProtected (const juce::File& file, int& errorNumber)
    {
        // Without blocking: whatever stands there is only asked, not written.
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);

        if (fd >= 0)
        {
            ::close (fd);
            return false;
        }

        if (errno != EACCES && errno != EPERM && errno != EROFS)
            return false;

        errorNumber = errno;
        return true;
    }
}

ReplacementFile::ReplacementFile (const juce::File& fileToReplace)
    : target (fileToReplace)
{
    if (target.existsAsFile() && isWriteProtected (target, errorNumber))
    {
        targetWriteProtected = true;
        return;
    }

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
    if (! takeTargetsPermissions()
        || ! DurableFiles::syncFile (temporary, &errorNumber)
        || ! DurableFiles::renameOver (temporary, target, &errorNumber))
        return false;

    placed = true;
    return true;
}

bool ReplacementFile::takeTargetsPermissions()
{
    struct stat info {};

    // A new file keeps the permissions it was made with.
    if (::stat (target.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return true;

    const auto path = temporary.getFullPathName().toRawUTF8();

    // The group first: giving it may clear permission bits. A user outside
    // the target's group may not give it, and the file keeps the user's own.
    if ((::chown (path, (uid_t) -1, info.st_gid) != 0 && errno != EPERM)
        || ::chmod (path, info.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) != 0)
    {
        errorNumber = errno;
        return false;
    }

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
