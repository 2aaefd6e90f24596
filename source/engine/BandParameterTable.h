#pragma once

#include "engine/DistortionProcessorMono.h"
#include "engine/Parameters.h"

#include <array>
#include <cstdint>

namespace vela::engine
{
/** The per-band module parameters, each declared once. The host parameter list, the band chain's
    smoothers and engine writes, and the state reader all walk these two tables; adding a per-band
    parameter is one row here plus its DSP in the engine (setter, getter and default constant).
    Host order: the float rows in table order, then the switch rows. */

/** How a float parameter shows its value. */
enum class ValueText : std::uint8_t
{
    frameworkDefault,
    milliseconds,
    decibels
};

/** How the band chain turns a float parameter into the value it writes into the engine. */
enum class Smoothing : std::uint8_t
{
    /** The parameter's value, smoothed linearly. */
    linear,
    /** A gain in dB, smoothed as its linear factor (0 at or below -60 dB). */
    decibelsToGain,
    /** Smoothed on the parameter's scale and handed over as the effective loop gain. */
    feedbackLoopGain,
    /** Resolved with the band's feedback-time mode, division, note, Hz and the host tempo. */
    feedbackTime
};

using EngineSetter = void (DistortionProcessorStereo::*) (float) noexcept;
using EngineGetter = float (DistortionProcessorStereo::*)() const noexcept;

/** One per-band float parameter. */
struct FloatParameterRow
{
    const char* baseID;
    const char* name;
    float start, end, interval, skew;
    float defaultValue;
    ValueText text;
    Smoothing smoothing;
    /** Where the smoothed value goes. */
    EngineSetter set;
    /** The engine's current value, on the parameter's scale after the smoothing's conversion;
        null for the gains, whose smoothers start from the parameter. */
    EngineGetter get;
};

/** One per-band module switch: it fades its module's level in the engine between 0 and 1. */
struct SwitchParameterRow
{
    const char* baseID;
    const char* name;
    bool defaultValue;
    Module module;
};

inline constexpr std::array<FloatParameterRow, 20> kBandFloatParameters { {
    // clang-format off
    // base id                                name           start   end     step  skew         default
    { ParameterIDs::distortionMix,       "Mix",         0.0f,   1.0f,   0.0f, 1.0f,        BandDefaults::mix,
      ValueText::frameworkDefault, Smoothing::linear, &DistortionProcessorStereo::setMix, &DistortionProcessorStereo::getMix },
    { ParameterIDs::bits,                "Bits",        3.0f,   16.0f,  1.0f, 2.0f,        BandDefaults::bits,
      ValueText::frameworkDefault, Smoothing::linear, &DistortionProcessorStereo::setBits, &DistortionProcessorStereo::getBits },
    { ParameterIDs::bitcrushMix,         "Bits Mix",    0.0f,   1.0f,   0.0f, 1.0f,        BandDefaults::bitcrushMix,
      ValueText::frameworkDefault, Smoothing::linear, &DistortionProcessorStereo::setBitcrushMix, &DistortionProcessorStereo::getBitcrushMix },
    { ParameterIDs::sampleRateReduction, "SRR",         1.0f,   64.0f,  1.0f, 0.3f,        BandDefaults::sampleRateReduction,
      ValueText::frameworkDefault, Smoothing::linear, &DistortionProcessorStereo::setSampleRateReduction, &DistortionProcessorStereo::getSampleRateReduction },
    { ParameterIDs::sampleRateReduceMix, "SRR Mix",     0.0f,   1.0f,   0.0f, 1.0f,        BandDefaults::sampleRateReduceMix,
      ValueText::frameworkDefault, Smoothing::linear, &DistortionProcessorStereo::setSampleRateReduceMix, &DistortionProcessorStereo::getSampleRateReduceMix },
    { ParameterIDs::wavefoldGain,        "Fold Gain",   1.0f,   20.0f,  0.0f, 0.33f,       BandDefaults::wavefoldGain,
      ValueText::frameworkDefault, Smoothing::linear, &DistortionProcessorStereo::setWavefoldGain, &DistortionProcessorStereo::getWavefoldGain },
    { ParameterIDs::wavefoldOffset,      "Fold X-Y",    -1.0f,  1.0f,   0.0f, 1.0f,        BandDefaults::wavefoldOffset,
      ValueText::frameworkDefault, Smoothing::linear, &DistortionProcessorStereo::setWavefoldOffset, &DistortionProcessorStereo::getWavefoldOffset },
    { ParameterIDs::wavefoldSymmetry,    "Fold Asym.",  -1.0f,  1.0f,   0.0f, 1.0f,        BandDefaults::wavefoldSymmetry,
      ValueText::frameworkDefault, Smoothing::linear, &DistortionProcessorStereo::setWavefoldSymmetry, &DistortionProcessorStereo::getWavefoldSymmetry },
    { ParameterIDs::wavefoldMix,         "Fold Mix",    0.0f,   1.0f,   0.0f, 1.0f,        BandDefaults::wavefoldMix,
      ValueText::frameworkDefault, Smoothing::linear, &DistortionProcessorStereo::setWavefoldMix, &DistortionProcessorStereo::getWavefoldMix },
    { ParameterIDs::hardClipGain,        "H. Clip",     1.0f,   10.0f,  0.0f, 0.33f,       BandDefaults::hardClipGain,
      ValueText::frameworkDefault, Smoothing::linear, &DistortionProcessorStereo::setHardClipGain, &DistortionProcessorStereo::getHardClipGain },
    { ParameterIDs::softClipDrive,       "S. Clip",     1.0f,   10.0f,  0.0f, 0.33f,       BandDefaults::softClipDrive,
      ValueText::frameworkDefault, Smoothing::linear, &DistortionProcessorStereo::setSoftClipDrive, &DistortionProcessorStereo::getSoftClipDrive },
    { ParameterIDs::clipperMix,          "Clip Mix",    0.0f,   1.0f,   0.0f, 1.0f,        BandDefaults::clipperMix,
      ValueText::frameworkDefault, Smoothing::linear, &DistortionProcessorStereo::setClipperMix, &DistortionProcessorStereo::getClipperMix },
    { ParameterIDs::feedbackGain,        "F. Gain",     0.0f,   0.95f,  0.0f, 1.0f,        BandDefaults::feedbackGain,
      ValueText::frameworkDefault, Smoothing::feedbackLoopGain, &DistortionProcessorStereo::setFeedbackGain, &DistortionProcessorStereo::getFeedbackGain },
    { ParameterIDs::feedbackTime,        "F. Time",     1.0f,   500.0f, 0.0f, 1.0f / 3.0f, BandDefaults::feedbackTimeMs,
      ValueText::milliseconds, Smoothing::feedbackTime, &DistortionProcessorStereo::setFeedbackTime, &DistortionProcessorStereo::getFeedbackTime },
    { ParameterIDs::bandInputGain,       "In Gain",     kMinGainDb, kMaxGainDb, 0.1f, 1.0f, BandDefaults::inputGainDb,
      ValueText::decibels, Smoothing::decibelsToGain, &DistortionProcessorStereo::setInputGain, nullptr },
    { ParameterIDs::bandOutputGain,      "Out Gain",    kMinGainDb, kMaxGainDb, 0.1f, 1.0f, BandDefaults::outputGainDb,
      ValueText::decibels, Smoothing::decibelsToGain, &DistortionProcessorStereo::setOutputGain, nullptr },
    { ParameterIDs::pedalBlend,          "Pedal Blend", 0.0f,   1.0f,   0.0f, 1.0f,        BandDefaults::pedalBlend,
      ValueText::frameworkDefault, Smoothing::linear, &DistortionProcessorStereo::setPedalBlend, &DistortionProcessorStereo::getPedalBlend },
    { ParameterIDs::pedalDrive,          "Pedal Drive", 0.0f,   1.0f,   0.0f, 0.33f,       BandDefaults::pedalDrive,
      ValueText::frameworkDefault, Smoothing::linear, &DistortionProcessorStereo::setPedalDrive, &DistortionProcessorStereo::getPedalDrive },
    { ParameterIDs::pedalTone,           "Pedal Tone",  0.0f,   1.0f,   0.0f, 1.0f,        BandDefaults::pedalTone,
      ValueText::frameworkDefault, Smoothing::linear, &DistortionProcessorStereo::setPedalTone, &DistortionProcessorStereo::getPedalTone },
    { ParameterIDs::pedalMix,            "Pedal Mix",   0.0f,   1.0f,   0.0f, 1.0f,        BandDefaults::pedalMix,
      ValueText::frameworkDefault, Smoothing::linear, &DistortionProcessorStereo::setPedalMix, &DistortionProcessorStereo::getPedalMix },
    // clang-format on
} };

inline constexpr std::array<SwitchParameterRow, 5> kBandSwitchParameters { {
    { ParameterIDs::bitcrusherEnabled, "Bitcrusher Enabled", BandDefaults::bitcrusherEnabled, Module::BitCrusher },
    { ParameterIDs::sampleRateEnabled, "Sample Rate Enabled", BandDefaults::sampleRateEnabled, Module::SampleRateReducer },
    { ParameterIDs::wavefolderEnabled, "Wavefolder Enabled", BandDefaults::wavefolderEnabled, Module::Wavefolder },
    { ParameterIDs::clipperEnabled, "Clipper Enabled", BandDefaults::clipperEnabled, Module::Clipper },
    { ParameterIDs::pedalEnabled, "Pedal Enabled", BandDefaults::pedalEnabled, Module::Pedal },
} };

/** Number of per-band module parameters: the float rows, then the switch rows. */
inline constexpr int kNumBandParameters = static_cast<int> (kBandFloatParameters.size() + kBandSwitchParameters.size());

/** The index of the first float row smoothed with @p smoothing, or -1. */
constexpr int firstFloatRowWith (Smoothing smoothing) noexcept
{
    for (size_t index = 0; index < kBandFloatParameters.size(); ++index)
        if (kBandFloatParameters[index].smoothing == smoothing)
            return static_cast<int> (index);
    return -1;
}
} // namespace vela::engine
