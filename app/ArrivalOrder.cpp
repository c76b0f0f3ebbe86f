/*
 * Hands out arrival numbers from one lock-free counter: fetch_add returns the old value, so the
 * first call yields 1.
 */
#include "app/ArrivalOrder.h"

#include <atomic>

namespace
{
    std::atomic<ArrivalOrder::Number> lastNumber { 0 };
    static_assert (std::atomic<ArrivalOrder::Number>::is_always_lock_free, "a signal handler takes numbers too");
}

ArrivalOrder::Number ArrivalOrder::next() noexcept
{
    return lastNumber.fetch_add (1) + 1;
}
