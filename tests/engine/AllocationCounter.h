#pragma once

#include <cstddef>

/** Counts calls to the global operator new made on the calling thread while a scope is alive.

    The test binary replaces the global operator new (AllocationCounter.cpp), so any allocation
    in code under test is seen, including those made inside JUCE.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    /** Allocations counted on this thread since the scope began. */
    std::size_t count() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::size_t startCount;
    bool wasCounting;
};
