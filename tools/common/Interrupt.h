#pragma once

namespace vela::tools
{

/** Catches the first Ctrl-C (SIGINT) or termination request (SIGTERM): interrupted() turns true
    so that the tool can stop cleanly (abort a request, remove a temporary file), and the handler
    resets itself, so a second signal ends the tool at once. Call once, from main. */
void catchFirstInterrupt();

/** True once a caught signal has arrived. Any thread; cheap. */
bool interrupted() noexcept;

} // namespace vela::tools
