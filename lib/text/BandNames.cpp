/*
 * Maps a band name to its index by a linear, case-blind search of the three names; the first match
 * wins.
 */
#include "text/BandNames.h"

#include "text/Ascii.h"

namespace vela::text
{

std::optional<std::size_t> bandIndexNamed (std::string_view name)
{
    for (std::size_t index = 0; index < kBandNames.size(); ++index)
        if (equalsIgnoringAsciiCase (name, kBandNames[index]))
            return index;

    return std::nullopt;
}

} // namespace vela::text
