#pragma once

#include <cstdint>

/**
    The order in which requests reach the program from outside: every file
    hand-over of a later start and every quit signal takes the next number as
    it arrives, so they can be carried out in that order.

    Threads: any, and a signal handler: it only touches one lock-free atomic.
*/
namespace ArrivalOrder
{
    using Number = std::uint64_t;

    /** The next number; never 0, which stands for "nothing waits". */
    Number next() noexcept;
}
