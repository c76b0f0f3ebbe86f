#include "engine/storage/LargeBufferAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST (LargeBufferPool, FreedBlocksComeBackForTheSameSizeWhileRetained)
{
    const std::size_t bytes = 5u << 20;   // rounded up to 6 MB

    {
        const LargeBufferPool::Retention retention;
        auto* first = LargeBufferPool::take (bytes);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (first) % (2u << 20), 0u) << "aligned for huge pages";
        LargeBufferPool::giveBack (first, bytes);

        auto* again = LargeBufferPool::take (bytes + 1000);   // the same rounded size
        EXPECT_EQ (again, first);

        auto* other = LargeBufferPool::take (3 * bytes);
        EXPECT_NE (other, first);
        LargeBufferPool::giveBack (other, 3 * bytes);
        LargeBufferPool::giveBack (again, bytes + 1000);
    }

    // Buffers of a vector go through the pool both ways; the sanitizers
    // would see a block freed twice or never.
    LargeVector<float> zeroed (3u << 20, 0.0f);
    EXPECT_EQ (zeroed[12345], 0.0f);

    UninitialisedLargeVector<float> written;
    written.resize (3u << 20);
    written.back() = 1.0f;
    EXPECT_EQ (written.size(), (size_t) (3u << 20));
}
