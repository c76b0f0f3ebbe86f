#pragma once

#include <cstddef>

/**
    Where buffers of many megabytes come from: blocks aligned to 2 MB and
    offered to the system for transparent huge pages, so touching a block for
    the first time costs a few hundred page faults instead of tens of
    thousands (which on some machines take longer than the analysis itself).

    While a Retention exists, freed blocks are kept and handed out again for
    the same size, so a job that frees and allocates the same buffers track
    after track touches fresh memory only once; without one, a freed block
    goes back to the system at once.

    Thread-safe: blocks may be taken and given back on any thread.
*/
class LargeBufferPool
{
public:
    /** Buffers below this size come from the ordinary heap. */
    static constexpr std::size_t largeBufferBytes = std::size_t (4) << 20;

    /** A block of at least bytes bytes (bytes >= largeBufferBytes); throws
        std::bad_alloc when none can be had. */
    static void* take (std::size_t bytes);

    /** Gives back a block taken with the same byte count. */
    static void giveBack (void* block, std::size_t bytes) noexcept;

    /** Frees every kept block. */
    static void releaseKeptBlocks() noexcept;

    /** Keeps freed blocks for reuse while it lives; the last one to go
        frees what is kept. */
    class Retention
    {
    public:
        Retention() noexcept;
        ~Retention();

        Retention (const Retention&) = delete;
        Retention& operator= (const Retention&) = delete;
    };
};
