/*
 * Keeps one process-wide, mutex-guarded list of freed large blocks, each stored with its size
 * rounded up to 2 MB. take reuses a kept block of the same rounded size, or allocates a fresh 2
 * MB-aligned one. giveBack keeps a block only while at least one Retention lives, and otherwise
 * frees it. The last Retention to be destroyed frees every kept block through releaseKeptBlocks.
 */
#include "engine/storage/LargeBufferPool.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#if defined (__linux__)
 #include <sys/mman.h>
#endif

namespace
{
    constexpr std::size_t hugePageSize = std::size_t (2) << 20;

    struct Kept
    {
        std::mutex lock;
        std::vector<std::pair<std::size_t, void*>> blocks;   // rounded size, block
        int retentions = 0;
    };

    Kept& getKept()
    {
        static Kept kept;
        return kept;
    }

    // Rounds up to a whole number of 2 MB pages, so aligned_alloc gets a size that is a multiple
    // of its alignment: 5 MB gives (5 MB + 2 MB - 1) / 2 MB = 3 pages, which is 6 MB.
    std::size_t roundUp (std::size_t bytes) noexcept
    {
        return (bytes + hugePageSize - 1) / hugePageSize * hugePageSize;
    }
}

void* LargeBufferPool::take (std::size_t bytes)
{
    const auto rounded = roundUp (bytes);

    {
        auto& kept = getKept();
        const std::lock_guard<std::mutex> guard (kept.lock);

        // Searches from the back, so the most recently kept block of this size is reused; erase
        // keeps the remaining entries in order.
        for (auto i = kept.blocks.size(); i-- > 0;)
        {
            if (kept.blocks[i].first == rounded)
            {
                auto* block = kept.blocks[i].second;
                kept.blocks.erase (kept.blocks.begin() + (std::ptrdiff_t) i);
                return block;
            }
        }
    }

    auto* block = std::aligned_alloc (hugePageSize, rounded);

    if (block == nullptr)
        throw std::bad_alloc();

   #if defined (__linux__)
    madvise (block, rounded, MADV_HUGEPAGE);   // a hint: without huge pages the block works as well
   #endif

    return block;
}

void LargeBufferPool::giveBack (void* block, std::size_t bytes) noexcept
{
    if (block == nullptr)
        return;

    {
        auto& kept = getKept();
        const std::lock_guard<std::mutex> guard (kept.lock);

        if (kept.retentions > 0)
        {
            // If recording the block fails to allocate, the block falls through to free below, so
            // it is never lost.
            try
            {
                kept.blocks.emplace_back (roundUp (bytes), block);
                return;
            }
            catch (const std::bad_alloc&) {}
        }
    }

    std::free (block);
}

void LargeBufferPool::releaseKeptBlocks() noexcept
{
    std::vector<std::pair<std::size_t, void*>> blocks;

    {
        auto& kept = getKept();
        const std::lock_guard<std::mutex> guard (kept.lock);
        // The list is swapped out under the lock and freed outside it, so the lock is held only
        // for the swap.
        blocks.swap (kept.blocks);
    }

    for (auto& [size, block] : blocks)
        std::free (block);
}

LargeBufferPool::Retention::Retention() noexcept
{
    auto& kept = getKept();
    const std::lock_guard<std::mutex> guard (kept.lock);
    ++kept.retentions;
}

LargeBufferPool::Retention::~Retention()
{
    bool last = false;

    {
        auto& kept = getKept();
        const std::lock_guard<std::mutex> guard (kept.lock);
        // Only the destructor that brings the count to zero releases the kept blocks.
        last = --kept.retentions == 0;
    }

    if (last)
        releaseKeptBlocks();
}
