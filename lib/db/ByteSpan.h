#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vela::db
{

/** A read-only view of bytes owned elsewhere; valid only as long as the bytes it points at. */
class ByteSpan
{
public:
    /** An empty view. */
    constexpr ByteSpan() noexcept = default;

    /** Views `count` bytes starting at `first`. */
    constexpr ByteSpan (const unsigned char* first, std::size_t count) noexcept : bytes (first), length (count) {}

    /** Views the whole content of a byte vector. */
    ByteSpan (const std::vector<unsigned char>& vector) noexcept // NOLINT: implicit on purpose
        : bytes (vector.data()),
          length (vector.size())
    {}

    /** Pointer to the first byte (may be null when empty). */
    constexpr const unsigned char* data() const noexcept { return bytes; }

    /** Number of bytes viewed. */
    constexpr std::size_t size() const noexcept { return length; }

    /** True when no bytes are viewed. */
    constexpr bool empty() const noexcept { return length == 0; }

    constexpr const unsigned char* begin() const noexcept { return bytes; }
    constexpr const unsigned char* end() const noexcept { return bytes + length; }

private:
    const unsigned char* bytes = nullptr;
    std::size_t length = 0;
};

/** Views the bytes of a text (UTF-8) without copying. */
inline ByteSpan asBytes (std::string_view text) noexcept
{
    return { reinterpret_cast<const unsigned char*> (text.data()), text.size() };
}

/** Views bytes as text without copying. */
inline std::string_view asText (ByteSpan bytes) noexcept
{
    return { reinterpret_cast<const char*> (bytes.data()), bytes.size() };
}

} // namespace vela::db
