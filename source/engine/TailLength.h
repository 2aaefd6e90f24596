#pragma once

#include "engine/BandParameterTable.h"
#include "engine/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <string_view>

namespace vela::engine
{
/** The tail of the sound: how long the bands' feedback loops keep sounding once the input is
    silent. Other parts of the engine ring for a few milliseconds and are not counted.

    After the input falls silent a loop dies in two ways, and the tail is the earlier:
    - trips: each trip round the loop multiplies it by the loop gain times the module chain's
      gain, so a loop whose factor is below 1 falls by 90 dB after enough trips;
    - the input gate: the gate's envelope falls from the loudest input the band can see (0 dBFS
      through the global and the band's input gain) to its threshold, then the gate closes until
      what it lets through, times the loop's factor, is 90 dB down.
    The module chain's gain is exact (1) when every module of the band is switched off; otherwise
    the bound over all settings, kChainGainBound, stands for it.
*/
namespace tail
{
/** How far the loop must fall. */
inline constexpr double kDecayDb = 90.0;

/** The largest end of a per-band float parameter's range, by base identifier. */
constexpr float rangeEnd (std::string_view baseID) noexcept
{
    for (const auto& row : kBandFloatParameters)
        if (baseID == row.baseID)
            return row.end;
    return 0.0f;
}

/** The most any module chain amplifies a signal, at any settings: the crusher's rounding at most
    doubles, the wavefolder's largest gain with full asymmetry, the clipper's soft drive times its
    hard gain, and the pedal's largest op-amp gain into its clip's normalisation. */
inline constexpr double kChainGainBound =
    2.0 * (2.0 * rangeEnd (ParameterIDs::wavefoldGain))
    * (static_cast<double> (rangeEnd (ParameterIDs::softClipDrive)) * rangeEnd (ParameterIDs::hardClipGain))
    * ((1.0 + static_cast<double> (shaping::kPedalOpAmpGainPerDrive) * rangeEnd (ParameterIDs::pedalDrive))
       / shaping::kPedalClipLevel);

/** What one band's loop decay depends on. */
struct Loop
{
    float loopGain = 0.0f;   ///< the effective loop gain (feedback::loopGain)
    float delayMs = 0.0f;    ///< the resolved feedback delay
    float inputLevel = 1.0f; ///< the loudest input the band's engine sees, as a linear factor
    bool modulesOff = false; ///< every module switched off: one trip multiplies by the loop gain only
};

/** The seconds until @p loop has fallen by kDecayDb once its input is silent; 0 when nothing is
    fed back (no loop gain, or an input that never opens the gate). Pure; any thread. */
double decaySeconds (const Loop& loop) noexcept;
} // namespace tail

/** The engine's tail length from the current parameter values: the longest decay of the active
    bands that feed back (a band with mix 0 runs no loop). Connected to the parameter tree at
    construction; seconds may run on any thread, without locks or allocation. */
class TailLength
{
public:
    /** Fetches the raw values it reads from @p parameters, which must outlive it. */
    explicit TailLength (juce::AudioProcessorValueTreeState& parameters);

    /** The tail in seconds at the current parameter values and @p tempoBpm (for tempo-synchronised
        feedback times). Any thread. */
    double seconds (double tempoBpm) const noexcept;

private:
    struct BandValues
    {
        const std::atomic<float>* mix = nullptr;
        const std::atomic<float>* feedbackGain = nullptr;
        const std::atomic<float>* feedbackTime = nullptr;
        const std::atomic<float>* feedbackMode = nullptr;
        const std::atomic<float>* feedbackDivision = nullptr;
        const std::atomic<float>* feedbackNote = nullptr;
        const std::atomic<float>* feedbackHz = nullptr;
        const std::atomic<float>* inputGain = nullptr;
        std::array<const std::atomic<float>*, kBandSwitchParameters.size()> switches {};
    };

    tail::Loop loopOf (const BandValues& band, float globalInputLevel, double tempoBpm) const noexcept;

    std::array<BandValues, kNumBands> bands;
    const std::atomic<float>* inputGain = nullptr;
    const std::atomic<float>* bandLowActive = nullptr;
    const std::atomic<float>* bandHighActive = nullptr;
};
} // namespace vela::engine
