/*
 * Checks each distortion module of the mono engine, run alone and fully wet, against a direct
 * float version of the same settings, and requires the largest sample difference per module to
 * stay at or below 1e-6. accuracyCases builds one case per setting, and each case pairs a
 * configure step for a fresh engine with a factory for a stateful reference callable.
 * largestDifference renders the same swept signal through both, feeding the reference in sample
 * order. The test keeps the worst result for each module.
 */
#include "engine/DistortionProcessorMono.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace vela::engine;

/* Each module alone, without feedback, against a plain single-precision reading of its definition
   (library tanh, division, round and floor): the engine's faster maths must stay within 1e-6.

   The pedal is held to that with its clipping branch alone (blend 0) and with flat tone shelves
   (tone 0.5). With the shelves tilted, single-precision shelves fed by tanh turn a one-ulp change of
   tanh into differences of up to 1e-5: two plain versions that differ only in their library tanh
   already disagree by that much, so no faster tanh can be held to 1e-6 there. */
namespace
{
// Both the engine and ReferencePedal derive their filter coefficients from this rate, so they must
// agree.
constexpr float kSampleRate = 48000.0f;
// Each case renders exactly one pass of the level ramp in testInput.
constexpr int kSamplesPerCase = 4800; // 0.1 s

/** A broadband signal that sweeps from quiet to hot (peaks near 1.5), so that every module sees
    its whole range. */
float testInput (int n)
{
    const float t = static_cast<float> (n);
    // The level ramps linearly over each 4800-sample pass: n = 0 gives 0.05, n = 2400 gives 0.775,
    // and n = 4799 gives about 1.4997.
    const float level = 0.05f + 1.45f * static_cast<float> (n % kSamplesPerCase) / kSamplesPerCase;
    // The three sine amplitudes sum to 1, so the sample magnitude never exceeds the current level.
    return level * (0.6f * std::sin (0.0131f * t) + 0.3f * std::sin (0.29f * t + 1.0f) + 0.1f * std::sin (2.3f * t));
}

/** The straightforward pedal, one float channel. */
class ReferencePedal
{
public:
    // All coefficients are computed once here, so the settings are fixed for the object's
    // lifetime, and every filter state starts at zero.
    ReferencePedal (float fs, float drive, float tone, float blend, float pedalMix)
        : drive_ (drive),
          blend_ (blend),
          mix_ (pedalMix),
          slewLimit (300000.0f / fs)
    {
        // A first-order high-pass with b1 = -b0, which makes its gain at DC exactly zero.
        const auto highPass = [] (float c) {
            return Section { c / (1.0f + c), -c / (1.0f + c), 0.0f, (1.0f - c) / (1.0f + c), 0.0f };
        };
        // A first-order low-pass with b0 = b1: its DC gain is 2/(1+k) divided by 1 + (1-k)/(1+k),
        // which is 1.
        const auto lowPass = [fs] (float cornerHz)
        {
            const float k = fs / (3.14159265f * cornerHz);
            return Section { 1.0f / (1.0f + k), 1.0f / (1.0f + k), 0.0f, (1.0f - k) / (1.0f + k), 0.0f };
        };
        const float cB = fs / 9424.77832f;
        inputHighPass = highPass (fs / 125.663712f);
        preClipHighPass = highPass (cB);
        // This uses the same low-pass form as lowPass, but takes cB directly as its k, so it
        // shares its constant with preClipHighPass.
        postClipLowPass = { 1.0f / (1.0f + cB), 1.0f / (1.0f + cB), 0.0f, (1.0f - cB) / (1.0f + cB), 0.0f };
        opAmpHighPass = highPass (fs / 892.212341f);
        // The corner falls as drive rises: drive 0 gives 300000 Hz and drive 1 gives about 140.9
        // Hz. The max floors the corner at 1 Hz.
        driveLowPass = lowPass (std::max (1.0f, 300000.0f / (1.0f + 2128.0f * drive)));
        // The tone corner comes from the engine's own helper, so any difference can only come from
        // the filtering itself.
        toneLowPass = lowPass (DistortionProcessorMono::toneLowPassCornerHz (tone, fs));

        // Tone 0 gives -12 dB, tone 0.5 gives 0 dB and tone 1 gives +12 dB.
        const float gainDb = (tone - 0.5f) * 24.0f;
        const float w0 = 6283.18555f / fs;
        const float alpha = 0.7071f * std::sin (w0);
        const float cosW0 = std::cos (w0);
        // At tone 0.5, a = 1: b0 becomes 1, b1 equals a1 and b2 equals a2, so the high shelf
        // passes the signal unchanged.
        float a = std::pow (10.0f, gainDb / 40.0f);
        float root = 2.0f * std::sqrt (a) * alpha;
        float a0 = (a + 1.0f) - (a - 1.0f) * cosW0 + root;
        highShelf = { a * ((a + 1.0f) + (a - 1.0f) * cosW0 + root) / a0, -2.0f * a * ((a - 1.0f) + (a + 1.0f) * cosW0) / a0,
                      a * ((a + 1.0f) + (a - 1.0f) * cosW0 - root) / a0, 2.0f * ((a - 1.0f) - (a + 1.0f) * cosW0) / a0,
                      ((a + 1.0f) - (a - 1.0f) * cosW0 - root) / a0 };
        // The low shelf uses the negated gain, so the two shelves tilt in opposite directions.
        a = std::pow (10.0f, -gainDb / 40.0f);
        root = 2.0f * std::sqrt (a) * alpha;
        a0 = (a + 1.0f) + (a - 1.0f) * cosW0 + root;
        lowShelf = { a * ((a + 1.0f) - (a - 1.0f) * cosW0 + root) / a0, 2.0f * a * ((a - 1.0f) - (a + 1.0f) * cosW0) / a0,
                     a * ((a + 1.0f) - (a - 1.0f) * cosW0 - root) / a0, -2.0f * ((a - 1.0f) + (a + 1.0f) * cosW0) / a0,
                     ((a + 1.0f) + (a - 1.0f) * cosW0 - root) / a0 };
    }

    // Runs two branches on the same input sample and blends them. The tanh branch ends in the
    // shelves, and the clamp branch ends in a slew limiter.
    float process (float s)
    {
        const float a2 = preClipHighPass (inputHighPass (s));
        // The drive scales the pre-gain from 1 (drive 0) to 50 (drive 1). The 0.05 bias makes the
        // tanh curve asymmetric around zero.
        const float a3 = std::tanh ((1.0f + 49.0f * drive_) * a2 + 0.05f);
        const float a6 = lowShelf (highShelf (postClipLowPass (a3)));

        const float b3 = (1.0f + 2128.0f * drive_) * driveLowPass (opAmpHighPass (s));
        // For example, b3 = 0.0665 gives h = 0.5, and anything beyond ±0.133 saturates at ±1.
        const float h = std::clamp (b3 / 0.133f, -1.0f, 1.0f);
        const float b4 = toneLowPass (h);
        // At 48 kHz, slewLimit is 6.25, which caps how far the output may move in one sample.
        slewOutput += std::clamp (b4 - slewOutput, -slewLimit, slewLimit);

        // Blend 0 keeps only the clamp and slew branch, and blend 1 keeps only the tanh and shelf
        // branch.
        const float effect = (1.0f - blend_) * slewOutput + blend_ * a6;
        return (1.0f - mix_) * s + mix_ * effect;
    }

private:
    // A transposed direct form II biquad. Each instance carries its own z1 and z2 state, so every
    // Section must see its samples in order.
    struct Section
    {
        float b0, b1, b2, a1, a2, z1 = 0.0f, z2 = 0.0f;

        float operator() (float x)
        {
            const float y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    float drive_, blend_, mix_, slewLimit, slewOutput = 0.0f;
    Section inputHighPass {}, preClipHighPass {}, postClipLowPass {}, opAmpHighPass {}, driveLowPass {}, toneLowPass {},
        highShelf {}, lowShelf {};
};

// Mirrors the engine's wavefolder: shifts by the offset, scales each side by the gain, and folds
// magnitudes above 1 back as a triangle wave.
float referenceWavefolder (float s, float gain, float offset, float symmetry, float foldMix)
{
    const float v = s - offset;
    const float sign = v < 0.0f ? -1.0f : 1.0f;
    // Only the side matching symmetry's sign gets the extra gain. With symmetry 0.4 and gain 6,
    // positive v is scaled by 8.4 and negative v by 6.
    const float u = std::abs (v) * ((v < 0.0f ? symmetry < 0.0f : symmetry > 0.0f) ? gain * (std::abs (symmetry) + 1.0f) : gain);
    float fold = u;
    if (u > 1.0f)
    {
        // For u = 1.5: k = 1 and t = 0.5, so odd k gives a fold of 0.5. For u = 3.5: k = 2 and t =
        // 0.5, so even k gives -0.5.
        const float k = std::floor ((u + 1.0f) / 2.0f);
        const float t = u - (2.0f * k - 1.0f);
        fold = std::fmod (k, 2.0f) == 1.0f ? 1.0f - t : t - 1.0f;
    }
    // The dry part uses s, not the offset v. Zero v counts as positive.
    return (1.0f - foldMix) * s + foldMix * (sign * fold);
}

// Soft clipping applies only for drive above 1 and hard gain only for gain above 1. For drive 2,
// gain 2 and s = 0.5: tanh(1) × 2 ≈ 1.52, clamped to 1, so the output is 0.05 + 0.9 = 0.95.
float referenceClipper (float s, float drive, float gain, float clipperMix)
{
    float c = s;
    if (drive > 1.0f)
        c = std::clamp (std::tanh (drive * s), -1.0f, 1.0f);
    if (gain > 1.0f)
        c = std::clamp (c * gain, -1.0f, 1.0f);
    return (1.0f - clipperMix) * s + clipperMix * c;
}

/** One module alone, fully wet, no feedback: the engine set up by @p configure, and the
    reference for the same settings. */
struct AccuracyCase
{
    Module module;
    std::function<void (DistortionProcessorMono&)> configure;
    // Returns a fresh callable on each call, so stateful references start from zero for each case.
    std::function<std::function<float (float)>()> makeReference;
};

// A fresh engine per case means no state carries over between cases.
double largestDifference (const AccuracyCase& accuracyCase)
{
    DistortionProcessorMono engine;
    engine.init (kSampleRate);
    engine.setMix (1.0f);
    // Zeroing every level before raising one isolates a single module, indexed by its Module
    // value.
    engine.moduleLevels = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    engine.moduleLevels[static_cast<size_t> (accuracyCase.module)] = 1.0f;
    accuracyCase.configure (engine);
    auto reference = accuracyCase.makeReference();

    std::vector<float> block ((size_t) kSamplesPerCase);
    for (int n = 0; n < kSamplesPerCase; ++n)
        block[(size_t) n] = testInput (n);
    // The input is kept because processBlock overwrites block in place.
    const auto input = block;
    engine.processBlock (block.data(), kSamplesPerCase);

    double largest = 0.0;
    for (int n = 0; n < kSamplesPerCase; ++n)
        largest = std::max (largest, std::abs ((double) block[(size_t) n] - (double) reference (input[(size_t) n])));
    return largest;
}

// Builds 34 cases: 3 crusher, 2 reducer, 6 wavefolder, 3 clipper and 20 pedal.
std::vector<AccuracyCase> accuracyCases()
{
    std::vector<AccuracyCase> cases;
    for (const float bits : { 3.0f, 8.0f, 12.5f })
        cases.push_back ({ Module::BitCrusher,
                           [bits] (auto& e)
                           {
                               e.setBits (bits);
                               e.setBitcrushMix (0.6f);
                           },
                           [bits]
                           {
                               return std::function<float (float)> (
                                   [levels = std::pow (2.0f, bits - 1.0f)] (float s)
                                   { return 0.4f * s + 0.6f * (std::round (levels * s) / levels); });
                           } });
    for (const float reduction : { 3.0f, 4.5f })
        cases.push_back ({ Module::SampleRateReducer,
                           [reduction] (auto& e)
                           {
                               e.setSampleRateReduction (reduction);
                               e.setSampleRateReduceMix (0.5f);
                           },
                           [reduction]
                           {
                               return std::function<float (float)> (
                                   [reduction, counter = 0.0f, held = 0.0f] (float s) mutable
                                   {
                                       counter += 1.0f;
                                       // The comparison is made after the increment. Reduction 3
                                       // first holds the third sample; 4.5 holds every fifth
                                       // sample, because the counter only passes 4.5 at 5. Until
                                       // then, held is 0.
                                       if (counter >= reduction)
                                       {
                                           counter = 0.0f;
                                           held = s;
                                       }
                                       return 0.5f * s + 0.5f * held;
                                   });
                           } });
    for (const float gain : { 3.5f, 6.0f, 20.0f })
        for (const float symmetry : { -0.3f, 0.4f })
            cases.push_back ({ Module::Wavefolder,
                               [=] (auto& e)
                               {
                                   e.setWavefoldGain (gain);
                                   e.setWavefoldOffset (0.1f);
                                   e.setWavefoldSymmetry (symmetry);
                                   e.setWavefoldMix (0.7f);
                               },
                               [=] {
                                   return std::function<float (float)> (
                                       [=] (float s) { return referenceWavefolder (s, gain, 0.1f, symmetry, 0.7f); });
                               } });
    // Every clipper case uses hard gain 2 and mix 0.9; only the drive varies.
    for (const float drive : { 2.0f, 4.0f, 10.0f })
        cases.push_back (
            { Module::Clipper,
              [drive] (auto& e)
              {
                  e.setSoftClipDrive (drive);
                  e.setHardClipGain (2.0f);
                  e.setClipperMix (0.9f);
              },
              [drive]
              { return std::function<float (float)> ([drive] (float s) { return referenceClipper (s, drive, 2.0f, 0.9f); }); } });
    struct PedalSetting
    {
        float tone, blend;
    };
    // Four drives times five settings. Tones 0 and 1 appear only with blend 0, where the tilted
    // shelves are weighted by zero.
    for (const float drive : { 0.0f, 0.3f, 0.7f, 1.0f })
        for (const auto& setting : { PedalSetting { 0.0f, 0.0f }, PedalSetting { 1.0f, 0.0f }, PedalSetting { 0.5f, 0.0f },
                                     PedalSetting { 0.5f, 0.5f }, PedalSetting { 0.5f, 1.0f } })
        {
            const float tone = setting.tone;
            const float blend = setting.blend;
            cases.push_back ({ Module::Pedal,
                               [=] (auto& e)
                               {
                                   e.setPedalDrive (drive);
                                   e.setPedalTone (tone);
                                   e.setPedalBlend (blend);
                                   e.setPedalMix (1.0f);
                               },
                               [=]
                               {
                                   return std::function<float (float)> (
                                       [pedal = ReferencePedal (kSampleRate, drive, tone, blend, 1.0f)] (float s) mutable
                                       { return pedal.process (s); });
                               } });
        }
    return cases;
}
} // namespace

TEST (ModuleAccuracy, EachModuleAloneStaysWithinAMillionthOfThePlainCode)
{
    const char* names[] = { "bit crusher", "sample-rate reducer", "wavefolder", "clipper", "pedal" };
    // Starts each module's worst difference at 0.0.
    double largest[kNumModules] {};
    for (const auto& accuracyCase : accuracyCases())
    {
        // Both names and largest are indexed by the Module value.
        auto& worst = largest[static_cast<size_t> (accuracyCase.module)];
        worst = std::max (worst, largestDifference (accuracyCase));
    }
    for (int module = 0; module < kNumModules; ++module)
        EXPECT_LE (largest[module], 1e-6) << names[module];
}
