#pragma once

#include "engine/EngineProcessor.h"

#include <array>
#include <vector>

namespace vela::engine
{

/** What decides the sound of an EngineProcessor at one moment: every host parameter's normalised
    value and the module order of each band. The selected band and the instance's own data (the
    quality setting) are not part of it. Taking one reads atomics only (no lock, no allocation
    beyond the value list): cheap enough for a UI timer, but not meant for the audio thread. */
struct SoundSnapshot
{
    /** Two values closer than this count as equal: an edit dragged back onto the preset's value
        lands within it, and no audible change is that small. */
    static constexpr float kTolerance = 1.0e-4f;

    std::vector<float> values;
    std::array<ModuleOrder, kNumBands> orders {};

    /** The sound @p processor has now. Any thread but the audio thread. */
    static SoundSnapshot of (const EngineProcessor& processor);

    /** True when both hold the same parameters and orders, values equal within kTolerance. Pure. */
    bool sameSoundAs (const SoundSnapshot& other) const noexcept;
};

} // namespace vela::engine
