/*
 * Records the normalised value of every parameter and each band's requested module order, and
 * compares two such records with a small tolerance on the values only.
 */
#include "engine/SoundSnapshot.h"

#include <cmath>

namespace vela::engine
{

SoundSnapshot SoundSnapshot::of (const EngineProcessor& processor)
{
    SoundSnapshot snapshot;
    const auto& parameters = processor.getParameters();
    snapshot.values.reserve (static_cast<std::size_t> (parameters.size()));

    for (const auto* parameter : parameters)
        snapshot.values.push_back (parameter->getValue());

    for (std::size_t band = 0; band < kAllBands.size(); ++band)
        snapshot.orders[band] = processor.getRequestedOrder (kAllBands[band]);

    return snapshot;
}

bool SoundSnapshot::sameSoundAs (const SoundSnapshot& other) const noexcept
{
    // Lengths and orders must match exactly, while values within kTolerance pass, so 0.3 against
    // 0.30005 counts as the same.
    if (values.size() != other.values.size() || orders != other.orders)
        return false;

    for (std::size_t i = 0; i < values.size(); ++i)
        if (std::abs (values[i] - other.values[i]) > kTolerance)
            return false;

    return true;
}

} // namespace vela::engine
