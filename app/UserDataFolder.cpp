/*
 * Finds, makes and empties the program's folder in the user's data folder with POSIX calls:
 * prepare replaces any non-folder entry of that name with a new folder, and clean then deletes the
 * regular files in it that carry random working names, naming each entry relative to one open
 * folder handle so every check and deletion refers to the same folder.
 */
#include "app/UserDataFolder.h"

#include "engine/storage/RandomName.h"
#include "workspace/TarvolinWorkspace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

juce::File UserDataFolder::getFolder()
{
    return TarvolinWorkspace::getDefaultUserFolder();
}

bool UserDataFolder::prepare (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    const auto path = folder.getFullPathName();
    struct stat info {};

    // Not followed: a dangling link or one to a file goes like a file.
    if (::lstat (path.toRawUTF8(), &info) == 0)
        ::unlink (path.toRawUTF8());

    return folder.createDirectory().wasOk() && folder.isDirectory();
}

void UserDataFolder::clean (const juce::File& folder)
{
    if (! prepare (folder))
        return;

    // O_DIRECTORY makes the open fail if the path is not a folder by now, and clean then does
    // nothing.
    const int folderHandle = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folderHandle < 0)
        return;

    // The listing owns its own handle; the one kept here names the entries.
    if (auto* listing = ::fdopendir (::fcntl (folderHandle, F_DUPFD_CLOEXEC, 0)))
    {
        while (auto* entry = ::readdir (listing))
        {
            const auto name = juce::String::fromUTF8 (entry->d_name);

            if (! isRandomName (name))
                continue;

            struct stat info {};

            // The entry itself is examined, not what a link points to; links and sub-folders are
            // never deleted.
            if (::fstatat (folderHandle, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode))
                ::unlinkat (folderHandle, entry->d_name, 0);
        }

        ::closedir (listing);
    }

    ::close (folderHandle);
}

void cleanUserDataFolder()
{
    UserDataFolder::clean (UserDataFolder::getFolder());
}
