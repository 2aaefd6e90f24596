/*
 * Sets an atomic flag from a handler for SIGINT and SIGTERM, which the tool polls through
 * interrupted(); SA_RESETHAND restores the default action after the first delivery, so a second
 * signal gets that action.
 */
#include "Interrupt.h"

#include <atomic>
#include <csignal>

namespace vela::tools
{

namespace
{
std::atomic<bool> caught { false };
static_assert (std::atomic<bool>::is_always_lock_free, "written from a signal handler");

extern "C" void onInterrupt (int)
{
    caught = true;
}
} // namespace

void catchFirstInterrupt()
{
    struct sigaction action
    {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset (&action.sa_mask);
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
}

bool interrupted() noexcept
{
    return caught.load();
}

} // namespace vela::tools
