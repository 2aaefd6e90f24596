#pragma once

#include "engine/SampleLanes.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace vela::engine
{
/** JUCE's fourth-order Linkwitz-Riley filter (juce::dsp::LinkwitzRileyFilter<float>) run on both
    channels at once: lanes 0 and 1 of a lanes::Stereo carry left and right.

    The coefficients and the recurrence are JUCE's, computed in the same precision and the same
    order of operations, so that each lane's output is bit for bit that of the JUCE filter on the
    matching channel. Lanes 2 and 3 run the same recurrence; no caller reads them.

    A plain value: copy it into a local for a processing loop, so that its state lives in
    registers, and assign the copy back afterwards. Nothing here allocates or throws; prepare and
    setCutoffFrequency may run on the audio thread. */
class StereoCrossover
{
public:
    /** A 2 kHz crossover at 44.1 kHz with a cleared state, like a new JUCE filter. */
    StereoCrossover() noexcept { update(); }

    /** Sets the sample rate (Hz), recomputes the coefficients and clears the state. */
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        update();
        reset();
    }

    /** Clears the state of both channels. */
    void reset() noexcept { s1 = s2 = s3 = s4 = lanes::Stereo {}; }

    /** Sets the cutoff (Hz, above 0 and below half the sample rate); the coefficients are
        recomputed only when it differs from the current one. */
    void setCutoffFrequency (float newCutoffHz) noexcept
    {
        if (newCutoffHz == cutoffHz)
            return;
        cutoffHz = newCutoffHz;
        update();
    }

    /** The cutoff (Hz) in use. */
    float getCutoffFrequency() const noexcept { return cutoffHz; }

    /** One sample through the low-pass and high-pass pair (JUCE's two-output processSample). */
    void split (lanes::Stereo input, lanes::Stereo& low, lanes::Stereo& high) noexcept
    {
        const auto yH = (input - R2PlusG * s1 - s2) * h;

        const auto yB = g * yH + s1;
        s1 = g * yH + yB;

        const auto yL = g * yB + s2;
        s2 = g * yB + yL;

        const auto yH2 = (yL - R2PlusG * s3 - s4) * h;

        const auto yB2 = g * yH2 + s3;
        s3 = g * yH2 + yB2;

        const auto yL2 = g * yB2 + s4;
        s4 = g * yB2 + yL2;

        low = yL2;
        high = yL - R2 * yB + yH - yL2;
    }

    /** One sample through the all-pass (JUCE's processSample of the allpass type): the low and
        high outputs of split summed, with the phase they carry. */
    lanes::Stereo allpass (lanes::Stereo input) noexcept
    {
        const auto yH = (input - R2PlusG * s1 - s2) * h;

        const auto yB = g * yH + s1;
        s1 = g * yH + yB;

        const auto yL = g * yB + s2;
        s2 = g * yB + yL;

        return yL - R2 * yB + yH;
    }

private:
    void update() noexcept
    {
        // Computed exactly as JUCE does, in double and then rounded, so the outputs match bit for bit.
        const auto gain = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate));
        const auto root2 = static_cast<float> (std::sqrt (2.0));
        const auto scale = static_cast<float> (1.0 / (1.0 + root2 * gain + gain * gain));

        g = lanes::splat<lanes::Stereo> (gain);
        R2 = lanes::splat<lanes::Stereo> (root2);
        h = lanes::splat<lanes::Stereo> (scale);
        R2PlusG = lanes::splat<lanes::Stereo> (root2 + gain);
    }

    double sampleRate = 44100.0;
    float cutoffHz = 2000.0f;
    lanes::Stereo g {}, R2 {}, h {}, R2PlusG {};
    lanes::Stereo s1 {}, s2 {}, s3 {}, s4 {};
};
} // namespace vela::engine
