/*
 * Fills the identity from stat only for an existing regular file; an empty path, a failed stat or
 * a folder leave it not existing, with zeros.
 */
#include "engine/files/FileIdentity.h"

#include <sys/stat.h>

FileIdentity FileIdentity::of (const juce::File& path)
{
    struct stat info {};
    FileIdentity identity;

    if (path != juce::File() && ::stat (path.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
    {
        identity.exists = true;
        identity.device = (std::uint64_t) info.st_dev;
        identity.inode = (std::uint64_t) info.st_ino;
        identity.size = (juce::int64) info.st_size;
    }

    return identity;
}
