#pragma once

#include "engine/Decibels.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace vela::engine
{
/** The three frequency bands. Per-band parameters exist once per band. */
enum class Band
{
    Low = 0,
    Mid = 1,
    High = 2
};

/** Number of bands, and every band in index order. */
inline constexpr int kNumBands = 3;
inline constexpr std::array<Band, kNumBands> kAllBands { Band::Low, Band::Mid, Band::High };

/** The per-band identifier: base + "_low", base itself for the mid band, or base + "_high". */
juce::String bandedID (const juce::String& base, Band band);

/** The per-band display name: base + " (Low)", " (Mid)" or " (High)". */
juce::String bandedName (const juce::String& base, Band band);

/** The range of every gain parameter, in dB: the lowest value is silence. */
inline constexpr float kMinGainDb = decibels::kSilenceDb;
inline constexpr float kMaxGainDb = 24.0f;

/** Parameter identifiers. Per-band ones are base identifiers: pass them through bandedID. */
namespace ParameterIDs
{
inline constexpr const char* distortionMix = "distortion_mix";
inline constexpr const char* bits = "distortion_bits";
inline constexpr const char* bitcrushMix = "distortion_bitcrush_mix";
inline constexpr const char* sampleRateReduction = "distortion_sample_rate_reduction";
inline constexpr const char* sampleRateReduceMix = "distortion_sample_rate_reduce_mix";
inline constexpr const char* wavefoldGain = "distortion_wavefold_gain";
inline constexpr const char* wavefoldOffset = "distortion_wavefold_offset";
inline constexpr const char* wavefoldSymmetry = "distortion_wavefold_symmetry";
inline constexpr const char* wavefoldMix = "distortion_wavefold_mix";
inline constexpr const char* hardClipGain = "distortion_hard_clip_gain";
inline constexpr const char* softClipDrive = "distortion_soft_clip_drive";
inline constexpr const char* clipperMix = "distortion_clipper_mix";
inline constexpr const char* feedbackGain = "distortion_feedback_gain";
inline constexpr const char* feedbackTime = "distortion_feedback_time";
inline constexpr const char* bandInputGain = "distortion_input_gain";
inline constexpr const char* bandOutputGain = "distortion_output_gain";
inline constexpr const char* bitcrusherEnabled = "distortion_bitcrusher_enabled";
inline constexpr const char* sampleRateEnabled = "distortion_sample_rate_enabled";
inline constexpr const char* wavefolderEnabled = "distortion_wavefolder_enabled";
inline constexpr const char* clipperEnabled = "distortion_clipper_enabled";
inline constexpr const char* pedalEnabled = "distortion_pedal_enabled";
inline constexpr const char* pedalBlend = "pedal_blend";
inline constexpr const char* pedalDrive = "pedal_drive";
inline constexpr const char* pedalTone = "pedal_tone";
inline constexpr const char* pedalMix = "pedal_mix";
inline constexpr const char* feedbackMode = "distortion_feedback_mode";
inline constexpr const char* feedbackDivision = "distortion_feedback_division";
inline constexpr const char* feedbackNote = "distortion_feedback_note";
inline constexpr const char* feedbackHz = "distortion_feedback_hz";

inline constexpr const char* crossoverLow = "crossover_low";
inline constexpr const char* crossoverHigh = "crossover_high";
inline constexpr const char* bandLowActive = "band_low_active";
inline constexpr const char* bandHighActive = "band_high_active";
inline constexpr const char* inputGain = "input_gain";
inline constexpr const char* outputGain = "output_gain";
inline constexpr const char* globalMix = "global_mix";

/** The 29 per-band base identifiers: the 25 module parameters in host order, then the four
    feedback-time ones. Built once; safe to call from any thread. */
const juce::StringArray& bandBaseIDs();
} // namespace ParameterIDs

/** The tables behind the feedback-time choice parameters. */
namespace feedback
{
/** One tempo division: its label and its length in beats (quarter notes). */
struct Division
{
    const char* label;
    float beats;
};

inline constexpr std::array<const char*, 4> kModeLabels { "Normal", "Tempo", "Note", "Hz" };

inline constexpr std::array<Division, 21> kDivisions { {
    { "1/64T", 1.0f / 24.0f }, { "1/64", 0.0625f },      { "1/32T", 1.0f / 12.0f }, { "1/64D", 0.09375f },
    { "1/32", 0.125f },        { "1/16T", 1.0f / 6.0f }, { "1/32D", 0.1875f },      { "1/16", 0.25f },
    { "1/8T", 1.0f / 3.0f },   { "1/16D", 0.375f },      { "1/8", 0.5f },           { "1/4T", 2.0f / 3.0f },
    { "1/8D", 0.75f },         { "1/4", 1.0f },          { "1/2T", 4.0f / 3.0f },   { "1/4D", 1.5f },
    { "1/2", 2.0f },           { "1/1T", 8.0f / 3.0f },  { "1/2D", 3.0f },          { "1/1", 4.0f },
    { "1/1D", 6.0f },
} };

/** Number of note choices: MIDI notes 12 (C0) to 119 (B8). */
inline constexpr int kNumNotes = 108;

/** Pitch-class names indexed by MIDI note number mod 12. */
inline constexpr std::array<const char*, 12> kNoteNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

/** The name of MIDI note @p midiNote with its octave digit, e.g. 69 gives "A4". */
juce::String noteName (int midiNote);
} // namespace feedback

/** Attributes shared by the four gain parameters: label "dB", gain text and gain parsing. */
juce::AudioParameterFloatAttributes gainAttributes();

/** The logarithmic 20 Hz .. 20 kHz range of "distortion_feedback_hz". */
juce::NormalisableRange<float> feedbackHzRange();

/** Text conversions of the parameters, exposed for the editor's text boxes and for tests. */
namespace parameterText
{
juce::String gainToText (float decibels);
float gainFromText (const juce::String& text);
juce::String oneDecimal (float value);
juce::String hzToText (float hz);
juce::String percentToText (float value);
float percentFromText (const juce::String& text);
/** Case-insensitive lookup after trimming; text that names no choice gives index 0. */
int choiceFromText (const juce::StringArray& choices, const juce::String& text);
} // namespace parameterText

/** Appends the 25 per-band module parameters of @p band, in host order. */
void addBandParameters (std::vector<std::unique_ptr<juce::RangedAudioParameter>>& list, Band band);

/** Appends the four feedback-time parameters of @p band, in host order. */
void addFeedbackTimeModeParameters (std::vector<std::unique_ptr<juce::RangedAudioParameter>>& list, Band band);

/** The plug-in's 94 parameters in host order: the per-band module parameters of the mid, low and
    high band, the crossovers and band switches, the global gains, the feedback-time parameters of
    each band, and the global mix. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace vela::engine
