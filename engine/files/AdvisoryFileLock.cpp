#include "engine/files/AdvisoryFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
    /** The files this program holds locks on, by device and inode. */
    struct HeldLocks
    {
        std::mutex mutex;
        std::set<std::pair<dev_t, ino_t>> files;
    };

    HeldLocks& getHeldLocks()
    {
        static HeldLocks held;
        return held;
    }

    enum class Attempt { locked, held, noLocks };

    Attempt tryLock (int fd)
    {
        while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            if (errno == EINTR)
                continue;

            return errno == EWOULDBLOCK ? Attempt::held : Attempt::noLocks;
        }

        return Attempt::locked;
    }
}

//==============================================================================
std::unique_ptr<AdvisoryFileLock> AdvisoryFileLock::acquire (const juce::File& file, Result& result, Creation creation)
{
    const auto creationFlags = creation == Creation::createNew ? O_CREAT | O_EXCL
                             : creation == Creation::createIfMissing ? O_CREAT : 0;
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | creationFlags, 0644);

    if (fd < 0)
    {
        result = Result::cannotOpen;
        return {};
    }

    struct stat info {};

    // A folder is nothing a group can work on.
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        result = Result::cannotOpen;
        return {};
    }

    auto& held = getHeldLocks();
    const std::lock_guard<std::mutex> guard (held.mutex);
    const auto key = std::make_pair (info.st_dev, info.st_ino);

    // Closing this second descriptor leaves the lock held through the first.
    if (held.files.count (key) > 0)
    {
        ::close (fd);
        result = Result::heldByThisProgram;
        return {};
    }

    const auto attempt = tryLock (fd);

    if (attempt == Attempt::held)
    {
        ::close (fd);
        result = Result::heldByAnotherProgram;
        return {};
    }

    held.files.insert (key);
    result = Result::locked;
    std::unique_ptr<AdvisoryFileLock> lock (new AdvisoryFileLock (file, fd, info.st_dev, info.st_ino));
    lock->fileSystemLocked = attempt == Attempt::locked;
    return lock;
}

AdvisoryFileLock::AdvisoryFileLock (const juce::File& lockedFile, int descriptor, dev_t dev, ino_t ino)
    : file (lockedFile), fd (descriptor), device (dev), inode (ino)
{
}

AdvisoryFileLock::~AdvisoryFileLock()
{
    auto& held = getHeldLocks();
    const std::lock_guard<std::mutex> guard (held.mutex);
    held.files.erase (std::make_pair (device, inode));

    // Closing the only descriptor releases the lock.
    ::close (fd);
}

bool AdvisoryFileLock::isOn (const juce::File& path) const
{
    struct stat info {};

    return ::stat (path.getFullPathName().toRawUTF8(), &info) == 0
        && info.st_dev == device
        && info.st_ino == inode;
}

bool AdvisoryFileLock::isLocked (const juce::File& file)
{
    Result result;
    auto lock = acquire (file, result);
    return result == Result::heldByAnotherProgram || result == Result::heldByThisProgram;
}

bool AdvisoryFileLock::removeIfUnlocked (const juce::File& file)
{
    Result result;
    auto lock = acquire (file, result);

    // Removed while locked here, so no one can take it up in between; never
    // where the file system keeps no locks, since a live writer would not show.
    return lock != nullptr && lock->fileSystemLocked && file.deleteFile();
}
