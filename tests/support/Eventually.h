#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace vela::test
{

/** Waits on the calling thread until @p condition holds (another thread makes it so), checking
    every millisecond; false when it still does not hold after @p timeout. Runs no message loop:
    MessageLoop.h waits on that. */
inline bool eventually (const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds (10))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

} // namespace vela::test
