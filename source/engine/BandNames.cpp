/*
 * Turns band text into a Band through the text table's index, whose order must match kAllBands.
 */
#include "engine/BandNames.h"

#include "text/BandNames.h"

namespace vela::engine
{

std::optional<Band> bandNamed (std::string_view name)
{
    static_assert (text::kBandNames.size() == kAllBands.size());
    const auto index = text::bandIndexNamed (name);
    return index ? std::optional<Band> (kAllBands[*index]) : std::nullopt;
}

} // namespace vela::engine
