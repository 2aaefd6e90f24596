#pragma once

#include "engine/DistortionProcessorMono.h"
#include "engine/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

/** The static input-to-output curve of one band's module chain: 256 input levels from -1 to +1 run
    through the band's five modules in the band's order, without filters, delay or smoothing. It
    follows every per-band parameter of its band; while the band's feedback is on, the curve sways
    at a speed set by the feedback time.

    Message thread only, except parameterChanged, which may run on the audio thread and only posts
    an asynchronous update.
*/
class TransferFunctionCanvas : public juce::Component,
                               public juce::SettableTooltipClient,
                               public juce::AudioProcessorValueTreeState::Listener,
                               public juce::Timer,
                               public juce::AsyncUpdater
{
public:
    /** The per-band base identifiers the canvas listens to. */
    static constexpr std::array<const char*, 29> kAllParams {
        "distortion_mix",
        "distortion_bits",
        "distortion_bitcrush_mix",
        "distortion_sample_rate_reduction",
        "distortion_sample_rate_reduce_mix",
        "distortion_wavefold_gain",
        "distortion_wavefold_offset",
        "distortion_wavefold_symmetry",
        "distortion_wavefold_mix",
        "distortion_hard_clip_gain",
        "distortion_soft_clip_drive",
        "distortion_clipper_mix",
        "distortion_feedback_gain",
        "distortion_feedback_time",
        "distortion_feedback_mode",
        "distortion_feedback_division",
        "distortion_feedback_note",
        "distortion_feedback_hz",
        "distortion_input_gain",
        "distortion_output_gain",
        "pedal_blend",
        "pedal_drive",
        "pedal_tone",
        "pedal_mix",
        "distortion_bitcrusher_enabled",
        "distortion_sample_rate_enabled",
        "distortion_wavefolder_enabled",
        "distortion_clipper_enabled",
        "distortion_pedal_enabled",
    };

    /** Number of input levels the curve is drawn through. */
    static constexpr int kNumPoints = 256;

    /** The band's settings as the engine would hold them, read from the raw parameter values. */
    struct Snapshot
    {
        float mix = 0.0f, bits = 0.0f, bitLevels = 0.0f, bitcrushMix = 0.0f;
        float sampleRateReduction = 0.0f, sampleRateReduceMix = 0.0f;
        float wavefoldGain = 0.0f, wavefoldOffset = 0.0f, wavefoldSymmetry = 0.0f, wavefoldMix = 0.0f;
        float hardClipGain = 0.0f, softClipDrive = 0.0f, clipperMix = 0.0f;
        float pedalBlend = 0.0f, pedalDrive = 0.0f, pedalTone = 0.0f, pedalMix = 0.0f;
        float feedbackGain = 0.0f;                 ///< raw "distortion_feedback_gain", before the loop-gain law
        float feedbackTimeMs = 0.0f;               ///< resolvedFeedbackMs
        float inputGain = 0.0f, outputGain = 0.0f; ///< linear factors
        std::array<float, vela::engine::kNumModules> moduleLevels {}; ///< exactly 0 or 1, by module number
        vela::engine::ModuleOrder moduleOrder = vela::engine::kDefaultModuleOrder;
    };

    /** Follows the mid band of @p parameters, which must outlive the canvas. */
    explicit TransferFunctionCanvas (juce::AudioProcessorValueTreeState& parameters);
    ~TransferFunctionCanvas() override;

    /** Registers the canvas as listener of every parameter of kAllParams for @p band. */
    void subscribe (vela::engine::Band band);
    /** Removes the registrations of subscribe (@p band). */
    void unsubscribe (vela::engine::Band band);

    /** Switches to @p newBand: unsubscribes the old band, subscribes the new one and posts an update.
        Nothing happens when @p newBand is the current band. */
    void setBand (vela::engine::Band newBand);

    /** Any thread: posts an asynchronous update, nothing else. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Starts the sway timer when the band's feedback gain is above 0, or stops it and resets the
        phase when it is not; then repaints. */
    void handleAsyncUpdate() override;

    /** The band's feedback time in ms, resolved from its mode, division, note, frequency and time
        and the tempo of getBpm (120 BPM when it is empty). */
    float resolvedFeedbackMs() const;

    /** The band's settings now. */
    Snapshot buildSnapshot() const;

    /** The curve as paint draws it: the output for each of the 256 input levels from -1 to +1, with
        the current sway. */
    std::array<float, kNumPoints> computeCurve() const;

    /** One sway step: advances angle by one feedback period per 20 ticks (between pi / 20 and pi per
        tick) and repaints. The timer calls it every 50 ms. */
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The sway timer's interval in ms. */
    static constexpr int kTimerIntervalMs = 50;

    juce::AudioProcessorValueTreeState* parameters;
    vela::engine::Band band = vela::engine::Band::Mid;
    /** The host tempo for tempo-synchronised feedback; 120 BPM when empty. */
    std::function<double()> getBpm;
    /** The sway phase in radians. */
    float angle = 0.0f;
    /** Module numbers in processing order; the editor copies the band's order into it. */
    vela::engine::ModuleOrder moduleOrder = vela::engine::kDefaultModuleOrder;
    juce::Colour curveColour { 0xffff006e };
    juce::Colour backgroundColour { 0xfff8f5f0 };

private:
    /** The raw value of kAllParams[index] for the current band; @p fallback when it is missing. */
    float raw (size_t index, float fallback = 0.0f) const;

    /** The raw values of kAllParams for every band, looked up once (nullptr where missing), so that
        paint and the timer read them without building identifiers. */
    std::array<std::array<std::atomic<float>*, kAllParams.size()>, vela::engine::kNumBands> rawValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransferFunctionCanvas)
};
