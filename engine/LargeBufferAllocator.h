#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#if defined (__linux__)
 #include <sys/mman.h>
#endif

/**
    An allocator for buffers of many megabytes (a track's samples and layers,
    the analysis's spectrograms): such a buffer is aligned to 2 MB and offered
    to the system for transparent huge pages, so touching it for the first
    time costs a few hundred page faults instead of tens of thousands, which
    on some machines take longer than the analysis itself. Small buffers come
    from the ordinary heap.

    Stateless; any thread.
*/
template <typename T>
struct LargeBufferAllocator
{
    using value_type = T;

    static constexpr std::size_t hugePageSize = std::size_t (2) << 20;
    static constexpr std::size_t largeBufferBytes = std::size_t (4) << 20;

    LargeBufferAllocator() noexcept = default;

    template <typename Other>
    LargeBufferAllocator (const LargeBufferAllocator<Other>&) noexcept {}

    T* allocate (std::size_t count)
    {
        const auto bytes = count * sizeof (T);

        if (bytes < largeBufferBytes)
        {
            if (auto* p = std::malloc (bytes == 0 ? 1 : bytes))
                return static_cast<T*> (p);

            throw std::bad_alloc();
        }

        const auto rounded = (bytes + hugePageSize - 1) / hugePageSize * hugePageSize;
        auto* p = std::aligned_alloc (hugePageSize, rounded);

        if (p == nullptr)
            throw std::bad_alloc();

       #if defined (__linux__)
        madvise (p, rounded, MADV_HUGEPAGE);   // a hint: without huge pages the buffer works as well
       #endif

        return static_cast<T*> (p);
    }

    void deallocate (T* p, std::size_t) noexcept
    {
        std::free (p);
    }

    template <typename Other>
    bool operator== (const LargeBufferAllocator<Other>&) const noexcept   { return true; }
};

template <typename T>
using LargeVector = std::vector<T, LargeBufferAllocator<T>>;
