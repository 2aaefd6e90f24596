#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vela::files
{

/** The content of a file, or why it could not be read. */
struct ReadResult
{
    std::optional<std::vector<unsigned char>> bytes;
    std::string error;
};

/** Reads a whole regular file of at most @p maxBytes. Anything else is refused without
    blocking: a pipe, socket or device (a link to /dev/zero, a named pipe nobody writes to) is
    "not a regular file", a larger file is "file too large", and a file whose size changed while
    it was read is refused too, so no caller gets half an old and half a new file. Errors name the
    path. Callable from any thread; not for the audio thread. */
ReadResult readRegularFile (const std::string& path, std::size_t maxBytes);

} // namespace vela::files
