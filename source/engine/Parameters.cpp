#include "engine/Parameters.h"

#include <cmath>

namespace
{
constexpr float kMinGainDb = -60.0f;
constexpr float kMaxGainDb = 24.0f;
constexpr float kMinFeedbackHz = 20.0f;
constexpr float kMaxFeedbackHz = 20000.0f;
constexpr float kLnOneThousand = 6.9077554f;

/** How a float parameter shows its value. */
enum class TextKind
{
    frameworkDefault,
    oneDecimal,
    gain
};

struct FloatSpec
{
    const char* id;
    const char* name;
    float start, end, interval, skew, defaultValue;
    TextKind text;
};

struct BoolSpec
{
    const char* id;
    const char* name;
    bool defaultValue;
};

namespace Defaults = DefaultConfig::Distortion;

// The per-band module parameters in creation order: the 20 floats, then the five switches.
// (The list of base identifiers puts the switches right after the two band gains instead.)
const std::array<FloatSpec, 20> kBandFloats { {
    { ParameterIDs::distortionMix, "Mix", 0.0f, 1.0f, 0.0f, 1.0f, Defaults::mix, TextKind::frameworkDefault },
    { ParameterIDs::bits, "Bits", 3.0f, 16.0f, 1.0f, 2.0f, Defaults::bits, TextKind::frameworkDefault },
    { ParameterIDs::bitcrushMix, "Bits Mix", 0.0f, 1.0f, 0.0f, 1.0f, Defaults::bitcrushMix, TextKind::frameworkDefault },
    { ParameterIDs::sampleRateReduction, "SRR", 1.0f, 64.0f, 1.0f, 0.3f, Defaults::sampleRateReduction,
      TextKind::frameworkDefault },
    { ParameterIDs::sampleRateReduceMix, "SRR Mix", 0.0f, 1.0f, 0.0f, 1.0f, Defaults::sampleRateReduceMix,
      TextKind::frameworkDefault },
    { ParameterIDs::wavefoldGain, "Fold Gain", 1.0f, 20.0f, 0.0f, 0.33f, Defaults::wavefoldGain, TextKind::frameworkDefault },
    { ParameterIDs::wavefoldOffset, "Fold X-Y", -1.0f, 1.0f, 0.0f, 1.0f, Defaults::wavefoldOffset, TextKind::frameworkDefault },
    { ParameterIDs::wavefoldSymmetry, "Fold Asym.", -1.0f, 1.0f, 0.0f, 1.0f, Defaults::wavefoldSymmetry,
      TextKind::frameworkDefault },
    { ParameterIDs::wavefoldMix, "Fold Mix", 0.0f, 1.0f, 0.0f, 1.0f, Defaults::wavefoldMix, TextKind::frameworkDefault },
    { ParameterIDs::hardClipGain, "H. Clip", 1.0f, 10.0f, 0.0f, 0.33f, Defaults::hardClipGain, TextKind::frameworkDefault },
    { ParameterIDs::softClipDrive, "S. Clip", 1.0f, 10.0f, 0.0f, 0.33f, Defaults::softClipDrive, TextKind::frameworkDefault },
    { ParameterIDs::clipperMix, "Clip Mix", 0.0f, 1.0f, 0.0f, 1.0f, Defaults::clipperMix, TextKind::frameworkDefault },
    { ParameterIDs::feedbackGain, "F. Gain", 0.0f, 0.95f, 0.0f, 1.0f, Defaults::feedbackGain, TextKind::frameworkDefault },
    { ParameterIDs::feedbackTime, "F. Time", 1.0f, 500.0f, 0.0f, 1.0f / 3.0f, 2.0f, TextKind::oneDecimal },
    { ParameterIDs::bandInputGain, "In Gain", kMinGainDb, kMaxGainDb, 0.1f, 1.0f, 0.0f, TextKind::gain },
    { ParameterIDs::bandOutputGain, "Out Gain", kMinGainDb, kMaxGainDb, 0.1f, 1.0f, 0.0f, TextKind::gain },
    { ParameterIDs::pedalBlend, "Pedal Blend", 0.0f, 1.0f, 0.0f, 1.0f, Defaults::pedalBlend, TextKind::frameworkDefault },
    { ParameterIDs::pedalDrive, "Pedal Drive", 0.0f, 1.0f, 0.0f, 0.33f, Defaults::pedalDrive, TextKind::frameworkDefault },
    { ParameterIDs::pedalTone, "Pedal Tone", 0.0f, 1.0f, 0.0f, 1.0f, Defaults::pedalTone, TextKind::frameworkDefault },
    { ParameterIDs::pedalMix, "Pedal Mix", 0.0f, 1.0f, 0.0f, 1.0f, Defaults::pedalMix, TextKind::frameworkDefault },
} };

// Index of the band output gain: the switches follow it in the list of base identifiers.
constexpr size_t kSwitchesFollowFloat = 15;

const std::array<BoolSpec, 5> kBandSwitches { {
    { ParameterIDs::bitcrusherEnabled, "Bitcrusher Enabled", Defaults::bitcrusherEnabled },
    { ParameterIDs::sampleRateEnabled, "Sample Rate Enabled", Defaults::sampleRateEnabled },
    { ParameterIDs::wavefolderEnabled, "Wavefolder Enabled", Defaults::wavefolderEnabled },
    { ParameterIDs::clipperEnabled, "Clipper Enabled", Defaults::clipperEnabled },
    { ParameterIDs::pedalEnabled, "Pedal Enabled", Defaults::pedalEnabled },
} };

juce::StringArray divisionLabels()
{
    juce::StringArray labels;
    for (const auto& division : feedback::kDivisions)
        labels.add (division.label);
    return labels;
}

juce::StringArray noteLabels()
{
    juce::StringArray labels;
    for (int index = 0; index < feedback::kNumNotes; ++index)
        labels.add (feedback::noteName (index + 12));
    return labels;
}

juce::AudioParameterFloatAttributes attributesFor (TextKind kind)
{
    switch (kind)
    {
        case TextKind::gain: return gainAttributes();
        case TextKind::oneDecimal:
            return juce::AudioParameterFloatAttributes().withLabel ("ms").withStringFromValueFunction (
                [] (float value, int) { return parameterText::oneDecimal (value); });
        case TextKind::frameworkDefault: break;
    }
    return {};
}

std::unique_ptr<juce::RangedAudioParameter> makeFloat (const FloatSpec& spec, Band band)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { bandedID (spec.id, band), 1 }, bandedName (spec.name, band),
        juce::NormalisableRange<float> { spec.start, spec.end, spec.interval, spec.skew }, spec.defaultValue,
        attributesFor (spec.text));
}

std::unique_ptr<juce::RangedAudioParameter> makeChoice (const char* id, const char* name, Band band,
                                                        const juce::StringArray& choices, int defaultIndex,
                                                        bool parseIgnoringCase)
{
    auto attributes = juce::AudioParameterChoiceAttributes();
    if (parseIgnoringCase)
        attributes = attributes.withValueFromStringFunction ([choices] (const juce::String& text)
                                                             { return parameterText::choiceFromText (choices, text); });

    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { bandedID (id, band), 2 }, bandedName (name, band),
                                                         choices, defaultIndex, attributes);
}
} // namespace

juce::String bandedID (const juce::String& base, Band band)
{
    switch (band)
    {
        case Band::Low: return base + "_low";
        case Band::Mid: return base;
        case Band::High: return base + "_high";
    }
    return base;
}

juce::String bandedName (const juce::String& base, Band band)
{
    switch (band)
    {
        case Band::Low: return base + " (Low)";
        case Band::Mid: return base + " (Mid)";
        case Band::High: return base + " (High)";
    }
    return base;
}

const juce::StringArray& ParameterIDs::bandBaseIDs()
{
    static const juce::StringArray ids = []
    {
        juce::StringArray list;
        for (size_t index = 0; index <= kSwitchesFollowFloat; ++index)
            list.add (kBandFloats[index].id);
        for (const auto& toggle : kBandSwitches)
            list.add (toggle.id);
        for (size_t index = kSwitchesFollowFloat + 1; index < kBandFloats.size(); ++index)
            list.add (kBandFloats[index].id);
        list.addArray ({ feedbackMode, feedbackDivision, feedbackNote, feedbackHz });
        return list;
    }();
    return ids;
}

juce::String feedback::noteName (int midiNote)
{
    return juce::String (kNoteNames[(size_t) (midiNote % 12)]) + juce::String (midiNote / 12 - 1);
}

juce::String parameterText::gainToText (float decibels)
{
    if (decibels <= kMinGainDb)
        return "-inf";
    return juce::String (decibels, 1);
}

float parameterText::gainFromText (const juce::String& text)
{
    const auto cleaned = text.trim().toLowerCase();
    if (cleaned.startsWith ("-inf"))
        return kMinGainDb;
    return juce::jlimit (kMinGainDb, kMaxGainDb, cleaned.getFloatValue());
}

juce::String parameterText::oneDecimal (float value)
{
    return juce::String (value, 1);
}

juce::String parameterText::hzToText (float hz)
{
    if (hz < 100.0f)
        return juce::String (hz, 1);
    return juce::String ((int) std::nearbyint (hz));
}

juce::String parameterText::percentToText (float value)
{
    const float percent = value * 100.0f;
    return juce::String (std::abs ((int) std::nearbyint (percent)));
}

float parameterText::percentFromText (const juce::String& text)
{
    return juce::jlimit (0.0f, 1.0f, text.trim().getFloatValue() / 100.0f);
}

int parameterText::choiceFromText (const juce::StringArray& choices, const juce::String& text)
{
    return juce::jmax (0, choices.indexOf (text.trim(), true));
}

juce::AudioParameterFloatAttributes gainAttributes()
{
    return juce::AudioParameterFloatAttributes()
        .withLabel ("dB")
        .withStringFromValueFunction ([] (float value, int) { return parameterText::gainToText (value); })
        .withValueFromStringFunction ([] (const juce::String& text) { return parameterText::gainFromText (text); });
}

juce::NormalisableRange<float> feedbackHzRange()
{
    return { kMinFeedbackHz, kMaxFeedbackHz,
             [] (float, float, float normalised)
             { return kMinFeedbackHz * std::pow (1000.0f, juce::jlimit (0.0f, 1.0f, normalised)); },
             [] (float, float, float hz)
             {
                 if (hz < kMinFeedbackHz)
                     return 0.0f;
                 if (hz > kMaxFeedbackHz)
                     return 1.0f;
                 return std::log (hz / kMinFeedbackHz) / kLnOneThousand;
             },
             [] (float start, float end, float hz) { return juce::jlimit (start, end, hz); } };
}

void addBandParameters (std::vector<std::unique_ptr<juce::RangedAudioParameter>>& list, Band band)
{
    for (const auto& spec : kBandFloats)
        list.push_back (makeFloat (spec, band));

    for (const auto& toggle : kBandSwitches)
        list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { bandedID (toggle.id, band), 1 },
                                                                    bandedName (toggle.name, band), toggle.defaultValue));
}

void addFeedbackTimeModeParameters (std::vector<std::unique_ptr<juce::RangedAudioParameter>>& list, Band band)
{
    juce::StringArray modes;
    for (const auto* label : feedback::kModeLabels)
        modes.add (label);

    list.push_back (makeChoice (ParameterIDs::feedbackMode, "F. Time Mode", band, modes, 0, false));
    list.push_back (makeChoice (ParameterIDs::feedbackDivision, "F. Time Division", band, divisionLabels(), 10, true));
    list.push_back (makeChoice (ParameterIDs::feedbackNote, "F. Time Note", band, noteLabels(), 57, true));
    list.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { bandedID (ParameterIDs::feedbackHz, band), 2 }, bandedName ("F. Time Hz", band), feedbackHzRange(),
        440.0f,
        juce::AudioParameterFloatAttributes().withLabel ("Hz").withStringFromValueFunction (
            [] (float value, int) { return parameterText::hzToText (value); })));
}
