#pragma once

#include "engine/storage/LargeBufferPool.h"

#include <cstdlib>
#include <new>
#include <vector>

/**
    The allocator of buffers that may be many megabytes long (a track's
    samples and layers, the analysis's spectrograms): large ones come from
    LargeBufferPool, small ones from the ordinary heap.

    Stateless; any thread.
*/
template <typename T>
struct LargeBufferAllocator
{
    using value_type = T;

    LargeBufferAllocator() noexcept = default;

    template <typename Other>
    LargeBufferAllocator (const LargeBufferAllocator<Other>&) noexcept {}

    T* allocate (std::size_t count)
    {
        const auto bytes = count * sizeof (T);

        if (bytes >= LargeBufferPool::largeBufferBytes)
            return static_cast<T*> (LargeBufferPool::take (bytes));

        if (auto* p = std::malloc (bytes == 0 ? 1 : bytes))
            return static_cast<T*> (p);

        throw std::bad_alloc();
    }

    void deallocate (T* p, std::size_t count) noexcept
    {
        const auto bytes = count * sizeof (T);

        if (bytes >= LargeBufferPool::largeBufferBytes)
            LargeBufferPool::giveBack (p, bytes);
        else
            std::free (p);
    }

    template <typename Other>
    bool operator== (const LargeBufferAllocator<Other>&) const noexcept   { return true; }
};

/** The same allocator, but a resize leaves new elements of plain types
    uninitialised: for buffers that are written whole before they are read,
    whose first touch then happens where they are written (often on many
    threads) instead of in a zero-fill. */
template <typename T>
struct UninitialisedLargeBufferAllocator : LargeBufferAllocator<T>
{
    template <typename Other>
    struct rebind { using other = UninitialisedLargeBufferAllocator<Other>; };

    UninitialisedLargeBufferAllocator() noexcept = default;

    template <typename Other>
    UninitialisedLargeBufferAllocator (const UninitialisedLargeBufferAllocator<Other>&) noexcept {}

    template <typename U>
    void construct (U* p) noexcept   { ::new ((void*) p) U; }

    template <typename U, typename... Args>
    void construct (U* p, Args&&... args)   { ::new ((void*) p) U (std::forward<Args> (args)...); }
};

template <typename T>
using LargeVector = std::vector<T, LargeBufferAllocator<T>>;

template <typename T>
using UninitialisedLargeVector = std::vector<T, UninitialisedLargeBufferAllocator<T>>;
