#pragma once

#include "engine/Parameters.h"

#include <optional>
#include <string_view>

namespace vela::engine
{

/** The band a table or command line names: "low", "mid" or "high", ASCII letter case ignored;
    nothing for any other text. */
std::optional<Band> bandNamed (std::string_view name);

} // namespace vela::engine
