// Loads the built VST3 and LV2 bundles through JUCE's hosting code, as a host would, and
// checks the host-visible contract: parameters, processing and state.

#include "HostedPlugin.h"

#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivstcomponent.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace hosted;

/** The 25 per-band module parameter names, then the four feedback-time ones, without band tag. */
const juce::StringArray kBandNames { "Mix",
                                     "Bits",
                                     "Bits Mix",
                                     "SRR",
                                     "SRR Mix",
                                     "Fold Gain",
                                     "Fold X-Y",
                                     "Fold Asym.",
                                     "Fold Mix",
                                     "H. Clip",
                                     "S. Clip",
                                     "Clip Mix",
                                     "F. Gain",
                                     "F. Time",
                                     "In Gain",
                                     "Out Gain",
                                     "Pedal Blend",
                                     "Pedal Drive",
                                     "Pedal Tone",
                                     "Pedal Mix",
                                     "Bitcrusher Enabled",
                                     "Sample Rate Enabled",
                                     "Wavefolder Enabled",
                                     "Clipper Enabled",
                                     "Pedal Enabled" };
const juce::StringArray kFeedbackNames { "F. Time Mode", "F. Time Division", "F. Time Note", "F. Time Hz" };
const juce::StringArray kBandTags { " (Mid)", " (Low)", " (High)" };

/** Display names of our 94 parameters in host order. */
juce::StringArray expectedNames()
{
    juce::StringArray names;
    for (const auto& tag : kBandTags)
        for (const auto& name : kBandNames)
            names.add (name + tag);
    names.addArray ({ "Crossover Low", "Crossover High", "Low Band Active", "High Band Active", "Input Gain", "Output Gain" });
    for (const auto& tag : kBandTags)
        for (const auto& name : kFeedbackNames)
            names.add (name + tag);
    names.add ("Mix");
    return names;
}

class PluginHostTest : public ::testing::TestWithParam<PluginFormatCase>
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioPluginFormat> format = GetParam().makeFormat();

    std::unique_ptr<juce::AudioPluginInstance> load() { return hosted::load (GetParam(), *format); }

    /** Conformance checks reject a program list whose program has no name. JUCE's host reads the
        list only for plug-ins with several programs, so it is read here through the plug-in's own
        unit interface, as such a check does. */
    static void expectOneProgramNamedDefault (juce::AudioPluginInstance& instance)
    {
        using namespace Steinberg;
        struct ComponentOf final : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Vst::IComponent* component = nullptr;
        } visitor;
        instance.getExtensions (visitor);
        auto* component = visitor.component;
        ASSERT_NE (component, nullptr);
        Vst::IUnitInfo* units = nullptr;
        ASSERT_EQ (component->queryInterface (Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)), kResultOk);
        ASSERT_EQ (units->getProgramListCount(), 1);

        Vst::ProgramListInfo list {};
        ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
        EXPECT_EQ (list.programCount, 1);
        Vst::String128 name {};
        ASSERT_EQ (units->getProgramName (list.id, 0, name), kResultOk);
        EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))),
                   "Default");
        units->release();
    }

    static void process (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
    }
};

/** The latency @p instance reports once the host has taken the plug-in's word for it: VST3 through
    a restart of the component, which arrives on the message thread, LV2 through its latency port
    after a block. */
int reportedLatency (juce::AudioPluginInstance& instance)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    return instance.getLatencySamples();
}

/** @p hostState, a VST3 host's state of this plug-in, with the plug-in's "oversampling" attribute
    set to @p factor, or without it for 0. The component's data is the plug-in's state blob
    followed by the wrapper's own data, which stays as it is. */
juce::MemoryBlock vst3StateWithOversampling (const juce::MemoryBlock& hostState, int factor)
{
    const auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    auto* component = outer != nullptr ? outer->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock data;
    if (component == nullptr || ! data.fromBase64Encoding (component->getAllSubText()) || data.getSize() < 9)
        return {};
    const auto blobSize = 9 + juce::ByteOrder::littleEndianInt (static_cast<const char*> (data.getData()) + 4);
    auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), static_cast<int> (data.getSize()));
    if (xml == nullptr || blobSize > data.getSize())
        return {};

    if (factor == 0)
        xml->removeAttribute ("oversampling");
    else
        xml->setAttribute ("oversampling", factor);
    juce::MemoryBlock replaced;
    juce::AudioProcessor::copyXmlToBinary (*xml, replaced);
    replaced.append (static_cast<const char*> (data.getData()) + blobSize, data.getSize() - blobSize);
    component->deleteAllTextElements();
    component->addTextElement (replaced.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*outer, result);
    return result;
}
} // namespace

TEST_P (PluginHostTest, IdentifiesItself)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto description = instance->getPluginDescription();
    EXPECT_EQ (description.name, "Vela Distortion");
    EXPECT_EQ (description.manufacturerName, "Velatone");
    EXPECT_FALSE (description.isInstrument);
    if (juce::String (GetParam().name) == "VST3")
    {
        EXPECT_EQ (description.version, "2026.09.170");
        expectOneProgramNamedDefault (*instance);
    }
}

TEST_P (PluginHostTest, ListsTheParametersInHostOrderAroundTheWrapperBypass)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    juce::StringArray names;
    for (auto* parameter : instance->getParameters())
        if (parameter != instance->getBypassParameter())
            names.add (parameter->getName (100));

    // LV2 has no parameter order: hosts list the properties by identifier. VST3 keeps ours.
    auto expected = expectedNames();
    if (juce::String (GetParam().name) != "VST3")
    {
        names.sort (false);
        expected.sort (false);
    }
    EXPECT_EQ (names.joinIntoString ("|"), expected.joinIntoString ("|"));

    // LV2 hosts format values themselves; the plug-in's own texts reach hosts through VST3.
    if (juce::String (GetParam().name) != "VST3")
        return;

    struct DefaultText
    {
        const char* name;
        const char* text;
    };
    const DefaultText defaults[] = {
        { "Input Gain", "0.0" },
        { "Out Gain (Low)", "0.0" },
        { "F. Time (Mid)", "2.0" },
        { "F. Time Hz (High)", "440" },
        { "F. Time Division (Mid)", "1/8" },
        { "F. Time Note (Low)", "A4" },
        { "F. Time Mode (High)", "Normal" },
        { "Mix", "100" },
    };
    for (const auto& defaultText : defaults)
    {
        if (auto* parameter = find (*instance, defaultText.name))
        {
            EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 100), defaultText.text) << defaultText.name;
        }
    }
}

TEST_P (PluginHostTest, ProcessesAStereoBlock)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (kSampleRate, kBlockSize);

    auto* inputGain = find (*instance, "Input Gain");
    auto* mix = find (*instance, "Mix");
    ASSERT_TRUE (inputGain != nullptr && mix != nullptr);
    inputGain->setValueNotifyingHost ((-6.0f + 60.0f) / 84.0f);
    mix->setValueNotifyingHost (0.0f);

    // The gains glide over 20 ms; after that the output is the dry input at -6 dB, as late as the
    // reported latency (of a new instance's quality setting). The same block goes in each time.
    const auto input = sine();
    juce::AudioBuffer<float> buffer;
    int latency = 0;
    for (int block = 0; block < 8; ++block)
    {
        buffer = input;
        process (*instance, buffer);
        if (block == 5)
            latency = reportedLatency (*instance);
    }
    ASSERT_TRUE (latency > 0 && latency < kBlockSize) << latency;

    const float halfish = std::pow (10.0f, -6.0f * 0.05f);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < kBlockSize; i += 17)
            ASSERT_NEAR (buffer.getSample (channel, i), input.getSample (channel, (i - latency + kBlockSize) % kBlockSize) * halfish,
                         1.0e-4f)
                << "channel " << channel << " sample " << i;
}

TEST_P (PluginHostTest, StateSavedFromOneInstanceRestoresIntoAnother)
{
    const std::pair<const char*, float> changes[] = {
        // Values that are legal as they stand, so neither side snaps them.
        { "Input Gain", 0.25f },      { "Mix", 0.4f },
        { "F. Gain (Low)", 0.5f },    { "F. Time Division (High)", 0.2f },
        { "High Band Active", 1.0f }, { "Pedal Tone (Mid)", 0.9f },
    };

    auto source = load();
    ASSERT_NE (source, nullptr);
    source->prepareToPlay (kSampleRate, kBlockSize);
    for (const auto& [name, value] : changes)
        if (auto* parameter = find (*source, name))
            parameter->setValueNotifyingHost (value);
    auto buffer = sine();
    process (*source, buffer);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    // Prepare before restoring: JUCE's LV2 host re-creates the plug-in in prepareToPlay, and a
    // parameter change not yet delivered by a block would override the restored state.
    auto target = load();
    ASSERT_NE (target, nullptr);
    target->prepareToPlay (kSampleRate, kBlockSize);
    target->setStateInformation (state.getData(), (int) state.getSize());
    buffer = sine();
    process (*target, buffer);

    for (const auto& [name, value] : changes)
    {
        auto* restored = find (*target, name);
        auto* original = find (*source, name);
        ASSERT_TRUE (restored != nullptr && original != nullptr);
        EXPECT_NEAR (restored->getValue(), original->getValue(), 1.0e-4f) << name;
        EXPECT_NE (restored->getValue(), restored->getDefaultValue()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHostTest, formatCases(), formatCaseName);

// The quality setting lives in the state: a VST3 host that restores one reads the latency it costs
// after the component's restart, and the dry signal comes out exactly that late. A state that
// names no setting is 1x.
TEST (PluginHostLatency, TheVst3LatencyFollowsTheQualitySettingInTheState)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    auto instance = hosted::load ({ "VST3", "VELA_VST3_BUNDLE", {} }, format);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (kSampleRate, kBlockSize);
    auto* mix = find (*instance, "Mix");
    ASSERT_NE (mix, nullptr);
    mix->setValueNotifyingHost (0.0f);
    auto buffer = sine();
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    const int newInstance = reportedLatency (*instance);

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    std::map<int, int> latencies;
    for (const int factor : { 8, 0, 4, 2 })
    {
        const auto withFactor = vst3StateWithOversampling (state, factor);
        ASSERT_FALSE (withFactor.isEmpty());
        instance->setStateInformation (withFactor.getData(), static_cast<int> (withFactor.getSize()));

        juce::AudioBuffer<float> impulse (2, kBlockSize);
        impulse.clear();
        instance->processBlock (impulse, midi);
        latencies[factor] = reportedLatency (*instance);

        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        instance->processBlock (impulse, midi);
        ASSERT_LT (latencies[factor], kBlockSize);
        EXPECT_EQ (impulse.getSample (0, latencies[factor]), 1.0f) << factor << "x reports " << latencies[factor];
    }
    EXPECT_EQ (latencies[0], 0);
    EXPECT_EQ (latencies[2], newInstance) << "a new instance starts at 2x";
    EXPECT_LT (latencies[2], latencies[4]);
    EXPECT_LT (latencies[4], latencies[8]);
    instance->releaseResources();
}

// A VST3 host asks for the tail (getTailSamples) when it needs it: none without feedback, and the
// feedback loop's decay once the mid band feeds back (0.5 with the default modules: 127.8 ms,
// 6134 samples at 48 kHz). LV2 has no tail to report.
TEST (PluginHostTail, TheVst3TailFollowsTheFeedback)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    auto instance = hosted::load ({ "VST3", "VELA_VST3_BUNDLE", {} }, format);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (kSampleRate, kBlockSize);
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);

    auto* feedbackGain = find (*instance, "F. Gain (Mid)");
    ASSERT_NE (feedbackGain, nullptr);
    feedbackGain->setValueNotifyingHost (0.5f / 0.95f);
    auto buffer = sine();
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    EXPECT_NEAR (instance->getTailLengthSeconds(), 6134.0 / kSampleRate, 1.0e-9);
    instance->releaseResources();
}
