#pragma once

#include <atomic>
#include <cstddef>

#if defined (__SANITIZE_ADDRESS__)
 #define TARVOLIN_TESTS_SEE_ALLOCATIONS 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer)
  #define TARVOLIN_TESTS_SEE_ALLOCATIONS 1
 #endif
#endif

#ifndef TARVOLIN_TESTS_SEE_ALLOCATIONS
 #define TARVOLIN_TESTS_SEE_ALLOCATIONS 0
#endif

#if TARVOLIN_TESTS_SEE_ALLOCATIONS
// From the sanitizer runtime (gcc ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onAllocation) (const volatile void*, std::size_t),
                                                         void (*onFree) (const volatile void*));
#endif

/**
    The largest single allocation made (on any thread) while one of these
    lives: how a test shows that a file's claims were not allocated by.
    Seen through AddressSanitizer's hooks; without it nothing is seen
    (isWatching() is false) and the largest is 0.
*/
class LargestAllocation
{
public:
    LargestAllocation()     { largest() = 0; active() = true; install(); }
    ~LargestAllocation()    { active() = false; }

    std::size_t get() const noexcept                { return largest().load(); }
    static constexpr bool isWatching() noexcept     { return TARVOLIN_TESTS_SEE_ALLOCATIONS != 0; }

    LargestAllocation (const LargestAllocation&) = delete;
    LargestAllocation& operator= (const LargestAllocation&) = delete;

private:
    static std::atomic<std::size_t>& largest()      { static std::atomic<std::size_t> value { 0 }; return value; }
    static std::atomic<bool>& active()              { static std::atomic<bool> value { false }; return value; }

    static void onAllocation (const volatile void*, std::size_t size)
    {
        if (! active().load (std::memory_order_relaxed))
            return;

        auto seen = largest().load (std::memory_order_relaxed);

        while (size > seen && ! largest().compare_exchange_weak (seen, size)) {}
    }

    static void onFree (const volatile void*) {}

    static void install()
    {
       #if TARVOLIN_TESTS_SEE_ALLOCATIONS
        static const bool installed = __sanitizer_install_malloc_and_free_hooks (onAllocation, onFree) != 0;
        (void) installed;
       #endif
    }
};
