#pragma once

#include "engine/EngineProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>
#include <vector>

namespace vela::engine
{
/** Everything of an instance that decides its sound: every parameter's normalised value (in the
    processor's parameter order) and the module order of each band. A plain value; the functions
    below read and write it on the message thread. */
struct SoundSettings
{
    std::vector<float> values;
    std::array<ModuleOrder, kNumBands> orders { kDefaultModuleOrder, kDefaultModuleOrder, kDefaultModuleOrder };

    /** Two values closer than this (in normalised units) count as the same sound: an edit
        dragged back onto a value lands within it, and no audible change is that small. */
    static constexpr float kSameSoundTolerance = 1.0e-4f;

    /** True when both hold the same parameters and orders, the values equal within
        kSameSoundTolerance. Pure. */
    bool sameSoundAs (const SoundSettings& other) const noexcept;

    bool operator== (const SoundSettings& other) const { return values == other.values && orders == other.orders; }
    bool operator!= (const SoundSettings& other) const { return ! (*this == other); }
};

/** The A/B compare's own part: which slot the live settings are (0 "A", 1 "B") and the settings
    kept in the other slot. */
struct CompareState
{
    int active = 0;
    SoundSettings other;

    bool operator== (const CompareState& state) const { return active == state.active && other == state.other; }
};

/** The processor's settings now. Any thread (it reads the parameters and the requested orders). */
SoundSettings captureSettings (const EngineProcessor& processor);

/** The settings a preset-scope state blob holds, read as a state restore would apply them (a
    parameter it does not mention at its default); empty for data that is no state. Any thread. */
std::optional<SoundSettings> settingsOfState (const EngineProcessor& processor, const void* data, int sizeInBytes);

/** Writes @p settings as a preset-scope state blob (no instance data) into @p destination, with
    the processor's selected band. Any thread. */
void writeSettings (const EngineProcessor& processor, const SoundSettings& settings, juce::MemoryBlock& destination);

/** Sets parameter @p parameter to the normalised @p value as one gesture, so that a host
    records it like an edit. Does nothing when it already has that value. Message thread. */
void setAsGesture (juce::AudioProcessorParameter& parameter, float value);

/** Gives the processor @p settings: each parameter that differs through setAsGesture, and the
    module orders. The parameters' smoothing takes the jump. Message thread. */
void applySettings (EngineProcessor& processor, const SoundSettings& settings);
} // namespace vela::engine
