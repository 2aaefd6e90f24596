#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vela::text
{

/** The names of the three bands as tables and command lines write them, in band index order
    (low 0, mid 1, high 2). */
inline constexpr std::array<std::string_view, 3> kBandNames { "low", "mid", "high" };

/** The band index of a band name, ASCII letter case ignored ("low", "Low" and "LOW" alike);
    nothing for any other text, blanks included. */
std::optional<std::size_t> bandIndexNamed (std::string_view name);

} // namespace vela::text
