/*
 * Replaces the global operator new and delete forms so that allocations made on a thread can be
 * counted while a ScopedAllocationCounter is alive. The replacements and the counter share a
 * thread_local flag and a running tally. Each counter remembers the tally and flag it found, turns
 * counting on, and restores the flag when it ends, so a nested counter leaves an outer one still
 * counting. Under ThreadSanitizer the replacements are left out, so count() stays at zero.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool countingOnThisThread = false;
// Never reset: each counter reports the difference from the value it started at.
thread_local std::size_t allocationsOnThisThread = 0;
} // namespace

// ThreadSanitizer brings allocation functions of its own that cannot be replaced; its build
// (`make tsan`) runs only the tests that start threads, none of which counts allocations.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELA_ALLOCATIONS_UNCOUNTED 1
#endif
#endif

#ifndef VELA_ALLOCATIONS_UNCOUNTED
namespace
{
void* allocate (std::size_t size, std::size_t alignment = 0)
{
    if (countingOnThisThread)
        ++allocationsOnThisThread;
    // A zero-size request becomes one byte, so malloc is never asked for zero bytes and each new
    // returns a distinct pointer.
    size = size == 0 ? 1 : size;
    // aligned_alloc takes a size that is a multiple of the alignment, so 40 bytes at alignment 32
    // become (40 + 31) / 32 * 32 = 64.
    void* memory = alignment == 0 ? std::malloc (size)
                                  : std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocate (size, (std::size_t) alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocate (size, (std::size_t) alignment);
}
// Both malloc and aligned_alloc memory is released with free, so each delete form below has the
// same body.
void operator delete (void* memory, std::align_val_t) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory, std::align_val_t) noexcept
{
    std::free (memory);
}
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free (memory);
}
void operator delete (void* memory) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory) noexcept
{
    std::free (memory);
}
void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory, std::size_t) noexcept
{
    std::free (memory);
}
#endif

ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : startCount (allocationsOnThisThread),
      wasCounting (countingOnThisThread)
{
    countingOnThisThread = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    countingOnThisThread = wasCounting;
}

std::size_t ScopedAllocationCounter::count() const noexcept
{
    return allocationsOnThisThread - startCount;
}
