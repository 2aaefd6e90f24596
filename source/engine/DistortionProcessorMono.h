#pragma once

#include "engine/ModuleShaping.h"
#include "engine/Oversampler.h"
#include "engine/SampleLanes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vela::engine
{
/** Module numbers, as used in module orders, in the plug-in state and by the editor. */
enum class Module : std::uint8_t
{
    BitCrusher = 0,
    SampleRateReducer = 1,
    Wavefolder = 2,
    Clipper = 3,
    Pedal = 4
};

inline constexpr int kNumModules = 5;

/** A module order: module numbers, first applied first. Valid orders are permutations of 0..4. */
using ModuleOrder = std::array<std::uint8_t, kNumModules>;

/** Bit crusher first, pedal last. */
inline constexpr ModuleOrder kDefaultModuleOrder { 0, 1, 2, 3, 4 };

/** The feedback loop's input gate: an envelope of the engine's input falls with
    kEnvelopeDecaySeconds after peaks; while it is above kEnvelopeThreshold the gate moves towards
    open, otherwise towards closed, with kGateSeconds. The gate scales what is fed back. */
namespace inputGate
{
inline constexpr float kEnvelopeDecaySeconds = 0.008f;
inline constexpr float kGateSeconds = 0.002f;
inline constexpr float kEnvelopeThreshold = 0.0001f;
} // namespace inputGate

/** The engine's settings as a new band starts: the defaults of the per-band parameters. */
namespace BandDefaults
{
inline constexpr float mix = 0.25f;
inline constexpr float bits = 16.0f;
inline constexpr float bitcrushMix = 1.0f;
inline constexpr float sampleRateReduction = 1.0f;
inline constexpr float sampleRateReduceMix = 1.0f;
inline constexpr float wavefoldGain = 3.5f;
inline constexpr float wavefoldOffset = 0.0f;
inline constexpr float wavefoldSymmetry = 0.0f;
inline constexpr float wavefoldMix = 0.3f;
inline constexpr float hardClipGain = 3.0f;
inline constexpr float softClipDrive = 1.0f;
inline constexpr float clipperMix = 1.0f;
inline constexpr float feedbackGain = 0.0f;
inline constexpr float feedbackTimeMs = 2.0f;
inline constexpr float inputGainDb = 0.0f;
inline constexpr float outputGainDb = 0.0f;
inline constexpr float pedalBlend = 0.0f;
inline constexpr float pedalDrive = 0.5f;
inline constexpr float pedalTone = 0.5f;
inline constexpr float pedalMix = 0.2f;

inline constexpr bool bitcrusherEnabled = true;
inline constexpr bool sampleRateEnabled = true;
inline constexpr bool wavefolderEnabled = true;
inline constexpr bool clipperEnabled = true;
inline constexpr bool pedalEnabled = true;
} // namespace BandDefaults

/** The sound engine of one band: input gain, a feedback delay around the module chain, five
    distortion modules in a configurable order, a wet/dry mix and output gain. All arithmetic is
    single precision.

    @p Sample is a float for one channel (DistortionProcessorMono), or lanes::Stereo for the left
    and right channel at once (DistortionProcessorStereo): every lane has its own delay line and
    states and sees the same settings, and computes exactly what a float engine computes for its
    channel.

    The band chain writes smoothed values into the engine and calls processSample once per sample.
    init is the only method that allocates; everything else is real-time safe. Not thread-safe:
    one thread at a time (the audio thread once prepared).

    Oversampled (setOversampling), the engine runs at a multiple of the rate init was given. Its
    feedback loop then keeps two stores: a short line at the running rate for delays up to
    kHighRateLineSeconds, and the four-second lines at the base rate, fed through a half-band
    decimator and read back with cubic interpolation, for longer ones; between the two the read
    crosses over smoothly. So the lines take no more memory than at 1x, and delay times stay exact.
*/
template <typename Sample>
class DistortionEngine
{
public:
    /** Number of channels processed together. */
    static constexpr int kLanes = lanes::Traits<Sample>::count;

    /** Prepares the engine for @p sampleRate: sizes and clears the four-second delay lines, and
        sets the envelope, gate and fixed filter coefficients. With @p maxOversampling above 1 it
        also sizes what running at up to that many times the rate needs (see setOversampling).
        Runs at 1x afterwards. Allocates; not real-time safe. */
    void init (float sampleRate, int maxOversampling = 1);

    /** Runs the engine at @p factor (1, 2, 4 or 8, at most the maximum given to init) times the
        rate given to init. Every coefficient follows the running rate, so that times, corners,
        the slew limit and the feedback delay keep their meaning; the sample-rate reducer holds for
        as long as at 1x. From 2x the clipper's hard stage, the wavefolder and the pedal's clipping
        branch average their curve between one sample and the next (first-order antiderivative
        anti-aliasing), and the clipper and the wavefolder then mix in their input half a sample
        late too, in step with the curve. Clears every state but the envelope and the gate, and
        the short feedback line; keeps the four-second lines. Real-time safe. */
    void setOversampling (int factor) noexcept;

    /** The factor set last (1 after init). */
    int getOversampling() const noexcept { return oversampling; }

    /** How long the short feedback line of an oversampled engine reaches, and where the read
        crosses over to the base-rate lines, in seconds. */
    static constexpr float kHighRateLineSeconds = 0.05f;
    static constexpr float kCrossoverStartSeconds = 0.04f;
    static constexpr float kCrossoverEndSeconds = 0.045f;

    /** Clears the delay lines, the hold, envelope and gate states, every filter state and the slew
        limiter. Keeps the settings and the delay lines' size. */
    void clear() noexcept;

    /** Processes one sample of every lane. */
    Sample processSample (Sample x) noexcept;

    /** Processes one sample of the first lane only: the other lanes' delay lines and states stay
        exactly as they were. The first lane of the result is the processed sample. */
    Sample processFirstLane (float x) noexcept;

    /** Longest run that processBlock hands to the modules at once. */
    static constexpr int kRunLength = 64;

    /** processSample for @p numSamples samples in place, with settings that stay as they are
        throughout (the band chain uses it for blocks in which no value moves). The results are
        exactly those of processSample. Where the feedback read of a run of samples reaches back
        before the run, the run goes module by module, so that the processor can work on many
        samples at once instead of waiting for one sample's way through the chain. */
    void processBlock (Sample* samples, int numSamples) noexcept;

    /** processBlock for the first lane of @p samples only, leaving the other lanes' delay lines and
        states as they were (see processFirstLane). */
    void processBlockFirstLane (Sample* samples, int numSamples) noexcept;

    /** The wavefolder module applied to @p sample in place. */
    void applyWavefolder (Sample& sample) const noexcept;

    /** Plain stores of one value each. Levels and gains are linear factors, the time is in ms,
        the feedback gain is the effective loop gain. */
    void setMix (float value) noexcept { mix = value; }
    void setBitcrushMix (float value) noexcept { bitcrushMix = value; }
    void setSampleRateReduction (float value) noexcept { sampleRateReduction = value; }
    void setSampleRateReduceMix (float value) noexcept { sampleRateReduceMix = value; }
    void setWavefoldGain (float value) noexcept { wavefoldGain = value; }
    void setWavefoldOffset (float value) noexcept { wavefoldOffset = value; }
    void setWavefoldSymmetry (float value) noexcept { wavefoldSymmetry = value; }
    void setWavefoldMix (float value) noexcept { wavefoldMix = value; }
    void setSoftClipDrive (float value) noexcept { softClipDrive = value; }
    void setHardClipGain (float value) noexcept { hardClipGain = value; }
    void setClipperMix (float value) noexcept { clipperMix = value; }
    void setFeedbackGain (float value) noexcept { feedbackGain = value; }
    void setFeedbackTime (float milliseconds) noexcept { feedbackTime = milliseconds; }
    void setInputGain (float value) noexcept { inputGain = value; }
    void setOutputGain (float value) noexcept { outputGain = value; }
    void setPedalBlend (float value) noexcept { pedalBlend = value; }
    void setPedalDrive (float value) noexcept { pedalDrive = value; }
    void setPedalTone (float value) noexcept { pedalTone = value; }
    void setPedalMix (float value) noexcept { pedalMix = value; }

    /** Stores the bit depth and recomputes the quantisation levels, 2^(bits - 1). */
    void setBits (float value) noexcept;

    /** Current settings, as last stored (the band chain starts its smoothers from them). */
    float getMix() const noexcept { return mix; }
    float getBits() const noexcept { return bits; }
    float getBitcrushMix() const noexcept { return bitcrushMix; }
    float getSampleRateReduction() const noexcept { return sampleRateReduction; }
    float getSampleRateReduceMix() const noexcept { return sampleRateReduceMix; }
    float getWavefoldGain() const noexcept { return wavefoldGain; }
    float getWavefoldOffset() const noexcept { return wavefoldOffset; }
    float getWavefoldSymmetry() const noexcept { return wavefoldSymmetry; }
    float getWavefoldMix() const noexcept { return wavefoldMix; }
    float getSoftClipDrive() const noexcept { return softClipDrive; }
    float getHardClipGain() const noexcept { return hardClipGain; }
    float getClipperMix() const noexcept { return clipperMix; }
    float getFeedbackGain() const noexcept { return feedbackGain; }
    float getFeedbackTime() const noexcept { return feedbackTime; }
    float getPedalBlend() const noexcept { return pedalBlend; }
    float getPedalDrive() const noexcept { return pedalDrive; }
    float getPedalTone() const noexcept { return pedalTone; }
    float getPedalMix() const noexcept { return pedalMix; }

    /** Corner of the pedal's tone low-pass in Hz: a 100 kOhm x (1 - tone) resistor with 4.7 nF,
        at least 50 Hz and at most 0.45 x sampleRate (338627.5 Hz when the resistor is shorted). */
    static float toneLowPassCornerHz (float tone, float sampleRate) noexcept;

    /** Corner of the pedal's drive low-pass in Hz for a drive gain of 1 + 2128 x drive. */
    static float driveLowPassCornerHz (float drive) noexcept;

    /** Module order, first applied first; numbers above 4 are skipped. Written by the band chain. */
    ModuleOrder moduleOrder = kDefaultModuleOrder;

    /** Enable level 0..1 per module number; 0 leaves the module out. Written by the band chain. */
    std::array<float, kNumModules> moduleLevels { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };

private:
    /** The pedal's filter sections, in transposed direct form II. */
    enum Section
    {
        inputHighPass,
        preClipHighPass,
        postClipLowPass,
        toneHighShelf,
        toneLowShelf,
        opAmpHighPass,
        driveLowPass,
        toneLowPass,
        numSections
    };

    /** A section's coefficients as designed. */
    struct Coefficients
    {
        float b0, b1, b2, a1, a2;
    };

    /** The same in every lane, ready for the arithmetic; a new section is the identity. */
    struct SectionCoefficients
    {
        Sample b0 = lanes::splat<Sample> (1.0f), b1 {}, b2 {}, a1 {}, a2 {};
    };

    /** The stereo engine runs the pedal's two branches side by side: the clipping section of a
        pair in lanes 2 and 3 next to the saturation section in lanes 0 and 1, with the states of
        both in the saturation section's place (the slew limiter's in lanes 2 and 3 too). */
    struct SectionPair
    {
        Section saturation, clipping;
    };
    static constexpr std::array<SectionPair, 3> kSectionPairs {
        { { inputHighPass, opAmpHighPass }, { preClipHighPass, driveLowPass }, { postClipLowPass, toneLowPass } }
    };

    /** Everything that differs between channels, one lane per channel. Only Sample members, so
        that a lane can be kept as it was (processFirstLane). */
    struct ChannelState
    {
        Sample holdCounter {}, heldSample {}; // sample-rate reducer
        Sample envelope {}, gate {};
        Sample slewOutput {};
        std::array<Sample, 2 * numSections> filterStates {}; // z1, z2 of each section
        // The previous sample's values the anti-aliased curves average from (2x and above).
        Sample clipperInput {}, clipperStage {}, folderInput {}, folderAntiderivative {}, pedalDriven {};
    };

    using WavefoldGains = shaping::WavefoldGains;

    /** Follows @p envelope, moves @p gate and adds the gated feedback to the input. */
    Sample withGatedFeedback (Sample xi, Sample delayed, Sample& envelope, Sample& gate) const noexcept;
    Sample step (Sample x, int lanesToWrite) noexcept;
    void processRun (Sample* samples, int numSamples, int lanesToWrite) noexcept;
    template <bool stateless, typename Apply>
    void applyOverRun (Sample* __restrict wet, int numSamples, float level, Apply apply) noexcept;
    void reduceSampleRateOverRun (Sample* wet, int numSamples, float level) noexcept;
    void pedalOverRun (Sample* wet, int numSamples, float level) noexcept;
    Sample applyModule (std::uint8_t module, Sample s) noexcept;
    /** The level of @p module in the chain; 0 for a number that names no module. */
    float activeLevel (std::uint8_t module) const noexcept;
    int feedbackReadDistance() const noexcept;
    void setRate (float rate) noexcept;
    int loopReadDistance() const noexcept;
    Sample readLoop (int ahead) const noexcept;
    void readLoopRun (Sample* delayed, int numSamples) const noexcept;
    void writeLoop (const Sample* wet, int numSamples, int lanesToWrite) noexcept;
    float oversampledDelay() const noexcept;
    Sample readOversampledLoop (float delay, int ahead) const noexcept;
    Sample readHighRateLine (float delay, int ahead) const noexcept;
    float baseRateLag() const noexcept;
    Sample readBaseRateLines (float back) const noexcept;
    void writeOversampledLoop (const Sample* wet, int numSamples) noexcept;
    Sample clipAntialiased (Sample s, ChannelState& channels) const noexcept;
    Sample wavefoldAntialiased (Sample s, WavefoldGains gains, ChannelState& channels) const noexcept;
    Sample clipperStage (Sample s) const noexcept;
    Sample clipperMean (Sample previous, Sample s, Sample previousStage, Sample stage) const noexcept;
    Sample folderMean (Sample previous, Sample s, Sample previousAntiderivative, Sample antiderivative,
                       WavefoldGains gains) const noexcept;
    template <typename Prepare, typename Combine>
    void applyWithPreviousOverRun (Sample* __restrict wet, int numSamples, float level, Sample& previousInput,
                                   Sample& previousPrepared, Prepare prepare, Combine combine) noexcept;
    void clipAntialiasedOverRun (Sample* wet, int numSamples, float level) noexcept;
    void wavefoldAntialiasedOverRun (Sample* wet, int numSamples, float level) noexcept;
    void keepOtherLanes (const ChannelState& before) noexcept;
    void setFixedPedalSections (float sampleRate) noexcept;
    void setSection (Section section, const Coefficients& design) noexcept;
    void clearFilter (Section section) noexcept;
    struct ReadPosition
    {
        int whole;
        float fraction;
    };
    ReadPosition feedbackReadPosition() const noexcept;
    Sample readDelayLines (ReadPosition position, int ahead) const noexcept;
    void readDelayRun (ReadPosition position, Sample* delayed, int numSamples) const noexcept;
    Sample applyBitCrusher (Sample s) const noexcept;
    Sample applySampleRateReducer (Sample s) noexcept;
    bool reducesSampleRate() const noexcept;
    /** The sample-rate reducer's hold length and counter step at the running rate. */
    struct Hold
    {
        float reduction, step;
    };
    Hold holdSettings() const noexcept;
    Sample reduceSampleRate (Sample s, Hold hold, Sample& holdCounter, Sample& heldSample) const noexcept;
    WavefoldGains wavefoldGains() const noexcept;
    Sample wavefold (Sample sample, WavefoldGains gains) const noexcept;
    Sample applyClipper (Sample s) const noexcept;
    Sample applyPedal (Sample s) noexcept;
    void updatePedalCoefficients() noexcept;
    Sample pedal (Sample s, ChannelState& channels) noexcept;
    Sample pedalClipCurve (Sample previous, Sample driven) const noexcept;
    Sample pedalDriven (Sample s, ChannelState& channels) const noexcept;
    Sample pedalCurves (Sample driven, ChannelState& channels) const noexcept;
    Sample pedalFromCurves (Sample s, Sample curves, ChannelState& channels) const noexcept;
    Sample pairedSection (size_t pair, Sample x, ChannelState& channels) const noexcept;
    static Sample biquad (const SectionCoefficients& c, Section index, Sample x, ChannelState& channels) noexcept;
    static Sample firstOrder (const SectionCoefficients& c, Section index, Sample x, ChannelState& channels) noexcept;
    void pedalInStepsOverRun (Sample* __restrict wet, int numSamples, float level, ChannelState& channels) noexcept;
    void updateToneShelves (float tone) noexcept;
    void setLowPass (Section section, float cornerHz) noexcept;

    float pedalBlend = BandDefaults::pedalBlend, pedalDrive = BandDefaults::pedalDrive, pedalTone = BandDefaults::pedalTone,
          pedalMix = BandDefaults::pedalMix;
    float sampleRate = 44100.0f;
    float bitLevels = 32768.0f, bitStep = 1.0f / 32768.0f; // for the default 16 bits
    float mix = BandDefaults::mix, bits = BandDefaults::bits, bitcrushMix = BandDefaults::bitcrushMix;
    float sampleRateReduction = BandDefaults::sampleRateReduction, sampleRateReduceMix = BandDefaults::sampleRateReduceMix;
    float wavefoldGain = BandDefaults::wavefoldGain, wavefoldOffset = BandDefaults::wavefoldOffset;
    float wavefoldSymmetry = BandDefaults::wavefoldSymmetry, wavefoldMix = BandDefaults::wavefoldMix;
    float softClipDrive = BandDefaults::softClipDrive, hardClipGain = BandDefaults::hardClipGain;
    float clipperMix = BandDefaults::clipperMix;
    float feedbackGain = BandDefaults::feedbackGain, feedbackTime = BandDefaults::feedbackTimeMs;
    float inputGain = 1.0f, outputGain = 1.0f; // linear factors of the 0 dB defaults

    std::array<std::vector<float>, kLanes> delayLines;
    std::array<int, kLanes> writeIndices {};
    float delaySampleRate = 44100.0f;

    // Oversampled: the factor, the short line at the running rate (frames of kLanes floats, a
    // ring), and the decimators into the base-rate lines (for 2x, 4x and 8x) with their delay in
    // samples of the running rate and the number of samples fed to them, modulo the factor.
    int oversampling = 1, maxOversampling = 1;
    std::vector<float> highRateLine;
    int highRateFrames = 0, highRateWrite = 0;
    std::array<DownsamplingCascade<Sample>, 3> loopDecimators;
    std::array<int, 3> loopDecimatorDelays {};
    int loopDecimatorPhase = 0;
    std::array<Sample, kRunLength / 2 + 1> decimated {};

    float envelopeDecay = 0.9999f, gateCoefficient = 0.0002f;
    std::array<SectionCoefficients, numSections> sections {};
    std::array<SectionCoefficients, kSectionPairs.size()> pairedSections {};
    float lastShelfTone = -999.0f, lastDrive = -999.0f, lastToneLowPassTone = -999.0f;
    float slewLimit = 300000.0f / 44100.0f;

    ChannelState state;
};

/** The single-channel engine. */
using DistortionProcessorMono = DistortionEngine<float>;

/** Left and right in one engine, lane 0 and lane 1. */
using DistortionProcessorStereo = DistortionEngine<lanes::Stereo>;

extern template class DistortionEngine<float>;
extern template class DistortionEngine<lanes::Stereo>;
} // namespace vela::engine
