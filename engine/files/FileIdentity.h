#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

/**
    Which file a path names at one moment, and how large it is: enough to tell
    that a file was replaced, removed, or grew or shrank behind one's back.

    A plain value; any thread.
*/
struct FileIdentity
{
    bool exists = false;
    std::uint64_t device = 0, inode = 0;
    juce::int64 size = 0;

    /** What path names now (a folder counts as no file). */
    static FileIdentity of (const juce::File& path);

    bool isSameFileAs (const FileIdentity& other) const noexcept
    {
        return exists && other.exists && device == other.device && inode == other.inode;
    }
};
