/*
 * Builds the plug-in's JUCE parameter layout and the text conversions its parameters show and
 * parse. Per-band parameters come from the float and switch tables and the feedback-time choices,
 * and bandedID and bandedName suffix each of them per band. The global crossover, band-switch,
 * gain and mix parameters sit between and after them. The order of the pushes in
 * createParameterLayout is the host order.
 */
#include "engine/Parameters.h"

#include "engine/BandParameterTable.h"

#include <cmath>

namespace vela::engine
{
namespace
{
constexpr float kMinFeedbackHz = 20.0f;
constexpr float kMaxFeedbackHz = 20000.0f;
constexpr float kLnOneThousand = 6.9077554f;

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
    // Choice index 0 is MIDI note 12 ("C0"), so the default index 57 is note 69, "A4".
    for (int index = 0; index < feedback::kNumNotes; ++index)
        labels.add (feedback::noteName (index + 12));
    return labels;
}

juce::AudioParameterFloatAttributes attributesFor (ValueText text)
{
    // frameworkDefault, and any value outside the enum, fall through to plain attributes and keep
    // JUCE's own number text.
    switch (text)
    {
        case ValueText::decibels: return gainAttributes();
        case ValueText::milliseconds:
            return juce::AudioParameterFloatAttributes().withLabel ("ms").withStringFromValueFunction (
                [] (float value, int) { return parameterText::oneDecimal (value); });
        case ValueText::frameworkDefault: break;
    }
    return {};
}

std::unique_ptr<juce::RangedAudioParameter> makeFloat (const FloatParameterRow& row, Band band)
{
    // The row's range, skew and default go unchanged into a version-1 parameter.
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { bandedID (row.baseID, band), 1 }, bandedName (row.name, band),
        juce::NormalisableRange<float> { row.start, row.end, row.interval, row.skew }, row.defaultValue,
        attributesFor (row.text));
}

std::unique_ptr<juce::RangedAudioParameter> makeChoice (const char* id, const char* name, Band band,
                                                        const juce::StringArray& choices, int defaultIndex,
                                                        bool parseIgnoringCase)
{
    auto attributes = juce::AudioParameterChoiceAttributes();
    // The lambda copies choices so that it stays valid after the caller's array is gone; without
    // it, JUCE's default parsing applies.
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
        // The mid band keeps the bare base ID, while its name still gets " (Mid)".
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
    // A function-local static is initialised once, even when the first calls happen concurrently.
    // The order is float rows, switch rows, then the four feedback-time IDs.
    static const juce::StringArray ids = []
    {
        juce::StringArray list;
        for (const auto& row : kBandFloatParameters)
            list.add (row.baseID);
        for (const auto& row : kBandSwitchParameters)
            list.add (row.baseID);
        list.addArray ({ feedbackMode, feedbackDivision, feedbackNote, feedbackHz });
        return list;
    }();
    return ids;
}

juce::String feedback::noteName (int midiNote)
{
    // The octave is midiNote / 12 − 1, so 69 gives "A" and 4.
    return juce::String (kNoteNames[(size_t) (midiNote % 12)]) + juce::String (midiNote / 12 - 1);
}

juce::String parameterText::gainToText (float decibels)
{
    // kMinGainDb stands for silence, so that value and anything below it show "-inf".
    if (decibels <= kMinGainDb)
        return "-inf";
    return juce::String (decibels, 1);
}

float parameterText::gainFromText (const juce::String& text)
{
    // Lowercased so that "-INF" also parses; any other text becomes a number clamped into the gain
    // range.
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
    // Below 100 Hz the text shows one decimal, e.g. "55.0"; from 100 Hz up it is rounded, so 440.4
    // shows "440".
    if (hz < 100.0f)
        return juce::String (hz, 1);
    return juce::String ((int) std::nearbyint (hz));
}

juce::String parameterText::percentToText (float value)
{
    // Shown as a whole percent with the sign dropped: 0.1234 shows "12".
    const float percent = value * 100.0f;
    return juce::String (std::abs ((int) std::nearbyint (percent)));
}

float parameterText::percentFromText (const juce::String& text)
{
    // "50" parses to 0.5, and values outside 0..100 are clamped.
    return juce::jlimit (0.0f, 1.0f, text.trim().getFloatValue() / 100.0f);
}

int parameterText::choiceFromText (const juce::StringArray& choices, const juce::String& text)
{
    // indexOf with ignoreCase returns −1 when nothing matches, and jmax turns that into 0.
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
    // From normalised, the range computes 20 × 1000^n, so 0.5 gives about 632 Hz. To normalised,
    // it computes ln(hz / 20) / ln 1000, so 440 Hz gives about 0.4475, and values outside the
    // range clamp to 0 or 1. Snapping only clamps, with no step.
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
    // Float rows come before switch rows, and this order, repeated per band, is the host order.
    for (const auto& row : kBandFloatParameters)
        list.push_back (makeFloat (row, band));

    for (const auto& row : kBandSwitchParameters)
        list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { bandedID (row.baseID, band), 1 },
                                                                    bandedName (row.name, band), row.defaultValue));
}

void addFeedbackTimeModeParameters (std::vector<std::unique_ptr<juce::RangedAudioParameter>>& list, Band band)
{
    juce::StringArray modes;
    for (const auto* label : feedback::kModeLabels)
        modes.add (label);

    // The defaults are mode 0 ("Normal"), division 10 ("1/8") and note 57 (A4). Only the division
    // and note choices parse case-insensitively.
    list.push_back (makeChoice (ParameterIDs::feedbackMode, "F. Time Mode", band, modes, 0, false));
    list.push_back (makeChoice (ParameterIDs::feedbackDivision, "F. Time Division", band, divisionLabels(), 10, true));
    list.push_back (makeChoice (ParameterIDs::feedbackNote, "F. Time Note", band, noteLabels(), 57, true));
    // The Hz parameter uses a version-2 ID and defaults to 440 Hz, the same pitch as the note
    // default.
    list.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { bandedID (ParameterIDs::feedbackHz, band), 2 }, bandedName ("F. Time Hz", band), feedbackHzRange(),
        440.0f,
        juce::AudioParameterFloatAttributes().withLabel ("Hz").withStringFromValueFunction (
            [] (float value, int) { return parameterText::hzToText (value); })));
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> list;

    // Mid comes before Low and High here, unlike the enum order, and this order fixes the host
    // order.
    for (auto band : { Band::Mid, Band::Low, Band::High })
        addBandParameters (list, band);

    // Interval 0 makes the range continuous, and skew 0.25 gives low frequencies more of the
    // control's travel.
    const juce::NormalisableRange<float> crossoverRange { 20.0f, 20000.0f, 0.0f, 0.25f };
    list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterIDs::crossoverLow, 1 },
                                                                 "Crossover Low", crossoverRange, 250.0f));
    list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterIDs::crossoverHigh, 1 },
                                                                 "Crossover High", crossoverRange, 2500.0f));
    list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParameterIDs::bandLowActive, 1 },
                                                                "Low Band Active", false));
    list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParameterIDs::bandHighActive, 1 },
                                                                "High Band Active", false));

    // Linear in 0.1 dB steps, shared by both global gains.
    const juce::NormalisableRange<float> gainRange { kMinGainDb, kMaxGainDb, 0.1f, 1.0f };
    list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterIDs::inputGain, 1 }, "Input Gain",
                                                                 gainRange, 0.0f, gainAttributes()));
    list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterIDs::outputGain, 1 }, "Output Gain",
                                                                 gainRange, 0.0f, gainAttributes()));

    for (auto band : { Band::Mid, Band::Low, Band::High })
        addFeedbackTimeModeParameters (list, band);

    // Mix uses a version-3 ID, and its 0..1 value shows and parses as a percentage.
    list.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { ParameterIDs::globalMix, 3 }, "Mix", juce::NormalisableRange<float> { 0.0f, 1.0f, 0.001f, 1.0f },
        1.0f,
        juce::AudioParameterFloatAttributes()
            .withLabel ("%")
            .withStringFromValueFunction ([] (float value, int) { return parameterText::percentToText (value); })
            .withValueFromStringFunction ([] (const juce::String& text) { return parameterText::percentFromText (text); })));

    return { list.begin(), list.end() };
}
} // namespace vela::engine
