#include "EngineTestSupport.h"
#include "engine/HavoclineProcessor.h"
#include "engine/PluginState.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vela::engine;

using engine_test::parameterValue;
using engine_test::setParameter;

namespace
{
/** A state blob around @p xmlText, with @p declaredLength in the length field (the text's length if negative). */
juce::MemoryBlock blobFor (const std::string& text, int declaredLength = -1)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (static_cast<int> (havocline::state::kMagic));
    out.writeInt (declaredLength >= 0 ? declaredLength : static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    return block;
}

struct PluginStateTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    HavoclineProcessor source, target;

    static juce::MemoryBlock stateOf (HavoclineProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    static juce::String xmlTextOf (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 9);
    }

    static void restore (HavoclineProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    /** Moves a few values away from their defaults, so that a restore visibly changes them. */
    void disturb (HavoclineProcessor& processor)
    {
        setParameter (processor.parameters, "distortion_mix", 0.9f);
        setParameter (processor.parameters, "crossover_low", 123.0f);
        setParameter (processor.parameters, "distortion_feedback_hz_low", 1000.0f);
        setParameter (processor.parameters, "band_high_active", 1.0f);
        processor.selectedBand = 0;
        processor.requestOrder (Band::Low, { 1, 0, 2, 3, 4 });
    }
};
} // namespace

TEST_F (PluginStateTest, FreshStateIsOneLineOfVersionFourXml)
{
    const auto block = stateOf (source);
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    EXPECT_EQ (juce::String (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = xmlTextOf (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <HavoclineState schemaVersion=\"4\" "
                                  "selectedBand=\"1\" moduleOrderLow=\"0,1,2,3,4\" moduleOrderMid=\"0,1,2,3,4\" "
                                  "moduleOrderHigh=\"0,1,2,3,4\" oversampling=\"1\">"))
        << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_EQ (juce::parseXML (text)->getNumChildElements(), 94);
}

TEST_F (PluginStateTest, RoundTripRestoresValuesBandAndOrders)
{
    disturb (target);
    restore (target, stateOf (source));
    for (auto* parameter : source.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID;
        EXPECT_EQ (parameterValue (target.parameters, id), parameterValue (source.parameters, id)) << id;
    }
    EXPECT_EQ (target.selectedBand.load(), 1);
    for (auto band : kAllBands)
        EXPECT_EQ (target.getRequestedOrder (band), kDefaultModuleOrder);

    // And back: a changed state survives another round trip unchanged.
    disturb (source);
    source.requestOrder (Band::High, { 4, 3, 2, 1, 0 });
    const auto changed = stateOf (source);
    restore (target, changed);
    EXPECT_EQ (stateOf (target), changed);
    EXPECT_EQ (target.selectedBand.load(), 0);
    EXPECT_EQ (target.getRequestedOrder (Band::High), (ModuleOrder { 4, 3, 2, 1, 0 }));
    EXPECT_EQ (target.getRequestedOrder (Band::Low), (ModuleOrder { 1, 0, 2, 3, 4 }));
}

// The quality setting is the instance's: a host's state keeps it, a state that names none (every
// state saved before it existed) loads as 1x, and a preset neither carries it nor changes it.
TEST_F (PluginStateTest, TheQualitySettingTravelsWithTheSessionAndStaysOutOfPresets)
{
    source.setOversampling (8);
    target.setOversampling (4);
    restore (target, stateOf (source));
    EXPECT_EQ (target.getOversampling(), 8);
    EXPECT_EQ (target.getLatencySamples(), target.engine.latencySamples (8));

    // Without the attribute, or with one that names no setting: 1x.
    for (const std::string attribute : { "", " oversampling=\"3\"", " oversampling=\"16\"", " oversampling=\"0\"",
                                         " oversampling=\"-2\"", " oversampling=\"2.0\"", " oversampling=\"x\"",
                                         " oversampling=\"\"", " oversampling=\" 2\"", " oversampling=\"8 \"" })
    {
        target.setOversampling (4);
        restore (target, blobFor ("<HavoclineState schemaVersion=\"4\"" + attribute + "/>"));
        EXPECT_EQ (target.getOversampling(), 1) << attribute;
        EXPECT_EQ (target.getLatencySamples(), 0);
    }

    // A preset saved after a session restore carries no setting; loading one keeps the instance's,
    // even a preset made from a session state that names one.
    restore (target, stateOf (source));
    juce::MemoryBlock preset;
    target.saveState (preset, havocline::state::Scope::preset);
    EXPECT_FALSE (xmlTextOf (preset).contains ("oversampling")) << xmlTextOf (preset);
    target.setOversampling (2);
    for (const auto& loaded : { preset, stateOf (source) })
    {
        target.loadPresetState (loaded.getData(), static_cast<int> (loaded.getSize()));
        EXPECT_EQ (target.getOversampling(), 2);
    }
    EXPECT_EQ (target.getLatencySamples(), target.engine.latencySamples (2));
}

TEST_F (PluginStateTest, VersionThreeResetsEveryFeedbackMode)
{
    setParameter (target.parameters, "distortion_feedback_mode", 3.0f);
    setParameter (target.parameters, "distortion_feedback_mode_high", 1.0f);
    restore (target, blobFor ("<HavoclineState schemaVersion=\"3\">"
                              "<PARAM id=\"distortion_feedback_mode_low\" value=\"2\"/>"
                              "<PARAM id=\"distortion_feedback_division_low\" value=\"4\"/>"
                              "</HavoclineState>"));
    for (auto band : kAllBands)
        EXPECT_EQ (parameterValue (target.parameters, bandedID ("distortion_feedback_mode", band)), 0.0f);
    EXPECT_EQ (parameterValue (target.parameters, "distortion_feedback_division_low"), 4.0f);
    EXPECT_TRUE (xmlTextOf (stateOf (target)).contains ("schemaVersion=\"4\""));

    setParameter (target.parameters, "distortion_feedback_mode_low", 2.0f);
    restore (target, stateOf (target));
    EXPECT_EQ (parameterValue (target.parameters, "distortion_feedback_mode_low"), 2.0f);
}

TEST_F (PluginStateTest, OldMidIdentifiersAreRenamed)
{
    restore (target, blobFor ("<HavoclineState schemaVersion=\"4\">"
                              "<PARAM id=\"distortion_mix_mid\" value=\"0.7\"/>"
                              "<PARAM id=\"pedal_mix_mid\" value=\"0.6\"/>"
                              "<PARAM id=\"crossover_mid\" value=\"900\"/>"
                              "</HavoclineState>"));
    EXPECT_FLOAT_EQ (parameterValue (target.parameters, "distortion_mix"), 0.7f);
    EXPECT_FLOAT_EQ (parameterValue (target.parameters, "pedal_mix"), 0.6f);
    EXPECT_FLOAT_EQ (parameterValue (target.parameters, "crossover_low"), 250.0f);
    EXPECT_FLOAT_EQ (parameterValue (target.parameters, "crossover_high"), 2500.0f);
    EXPECT_TRUE (xmlTextOf (stateOf (target)).contains ("id=\"crossover_mid\""));
}

TEST_F (PluginStateTest, MissingAndUnusableValuesTakeDefaults)
{
    disturb (target);
    setParameter (target.parameters, "output_gain", 6.0f);
    restore (target, blobFor ("<HavoclineState schemaVersion=\"4\">"
                              "<PARAM id=\"distortion_mix\" value=\"0.5\"/>"
                              "<PARAM id=\"output_gain\" value=\"nan\"/>"
                              "<PARAM id=\"crossover_high\" value=\"inf\"/>"
                              "</HavoclineState>"));
    EXPECT_FLOAT_EQ (parameterValue (target.parameters, "distortion_mix"), 0.5f);
    EXPECT_FLOAT_EQ (parameterValue (target.parameters, "distortion_feedback_hz_low"), 440.0f);
    EXPECT_FLOAT_EQ (target.parameters.getParameter ("distortion_feedback_hz_low")->getValue(),
                     target.parameters.getParameter ("distortion_feedback_hz_low")->getDefaultValue());
    EXPECT_FLOAT_EQ (parameterValue (target.parameters, "crossover_low"), 250.0f);
    EXPECT_FLOAT_EQ (parameterValue (target.parameters, "band_high_active"), 0.0f);
    EXPECT_FLOAT_EQ (parameterValue (target.parameters, "output_gain"), 0.0f);
    EXPECT_FLOAT_EQ (parameterValue (target.parameters, "crossover_high"), 2500.0f);
    EXPECT_EQ (target.selectedBand.load(), 1);
    EXPECT_EQ (target.getRequestedOrder (Band::Low), kDefaultModuleOrder);
}

TEST_F (PluginStateTest, ModuleOrderText)
{
    struct Case
    {
        const char* text;
        std::optional<ModuleOrder> expected;
    };
    const std::vector<Case> cases {
        { "4,3,2,1,0", ModuleOrder { 4, 3, 2, 1, 0 } },
        { "4, 3, 2, 1, 0", ModuleOrder { 4, 3, 2, 1, 0 } },
        { "4x,3,2,1,0", ModuleOrder { 4, 3, 2, 1, 0 } },
        { "+1,0,2,3,4", ModuleOrder { 1, 0, 2, 3, 4 } },
        { "x,1,2,3,4", ModuleOrder { 0, 1, 2, 3, 4 } },
        { "0,1,2,3", std::nullopt },
        { "0,1,2,3,5", std::nullopt },
        { "0,0,1,2,3", std::nullopt },
        { "0,1,2,3,4,", std::nullopt },
        { "-1,0,2,3,4", std::nullopt },
        { "99999999999999999999,1,2,3,4", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ (havocline::state::parseModuleOrder (testCase.text), testCase.expected) << testCase.text;

    EXPECT_EQ (havocline::state::formatModuleOrder ({ 2, 0, 4, 1, 3 }), "2,0,4,1,3");

    // A bad order falls back to the default for its band only.
    restore (target, blobFor ("<HavoclineState schemaVersion=\"4\" selectedBand=\"2\" moduleOrderLow=\"0,0,1,2,3\" "
                              "moduleOrderMid=\"1,2,3,4,0\" moduleOrderHigh=\"4,3,2,1,0\"/>"));
    EXPECT_EQ (target.getRequestedOrder (Band::Low), kDefaultModuleOrder);
    EXPECT_EQ (target.getRequestedOrder (Band::Mid), (ModuleOrder { 1, 2, 3, 4, 0 }));
    EXPECT_EQ (target.getRequestedOrder (Band::High), (ModuleOrder { 4, 3, 2, 1, 0 }));
    EXPECT_EQ (target.selectedBand.load(), 2);
}

TEST_F (PluginStateTest, UnusableDataChangesNothing)
{
    disturb (target);
    const auto before = stateOf (target);
    const auto valid = stateOf (source);

    auto truncatedHeader = valid;
    truncatedHeader.setSize (8);
    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] = 0x55;
    auto zeroLength = valid;
    static_cast<juce::uint32*> (zeroLength.getData())[1] = 0;
    auto negativeLength = valid;
    static_cast<juce::uint32*> (negativeLength.getData())[1] = 0x80000000u;
    auto cutInHalf = valid;
    cutInHalf.setSize (valid.getSize() / 2);
    auto endsInsideACharacter = blobFor ("<HavoclineState>\xf0", 1000);
    endsInsideACharacter.setSize (endsInsideACharacter.getSize() - 1);

    const auto invalidUtf8InAQuotedValue = blobFor ("<HavoclineState selectedBand=\"0\"><PARAM id=\"line\xff\xff\xff\xff\xff");
    // JUCE's reader loops for good on text that follows a processing instruction.
    const auto textAfterAProcessingInstruction = blobFor (
        "<?xml version=\"1.0\"?><HavoclineState><PARAM id=\"distortion_mix\"><?x?>text</PARAM></HavoclineState>");
    const auto repeatedAttribute = blobFor (
        "<HavoclineState><PARAM id=\"crossover_low\" value=\"4\" value=\"400\"/></HavoclineState>");

    for (const auto& bad :
         { truncatedHeader, wrongMagic, zeroLength, negativeLength, cutInHalf, blobFor ("not xml at all"),
           blobFor ("<OtherPlugin><PARAM id=\"distortion_mix\" value=\"0\"/></OtherPlugin>"), endsInsideACharacter,
           invalidUtf8InAQuotedValue, repeatedAttribute, textAfterAProcessingInstruction })
    {
        restore (target, bad);
        EXPECT_EQ (stateOf (target), before);
    }
    target.setStateInformation (nullptr, 0);
    target.setStateInformation (valid.getData(), 0);
    EXPECT_EQ (stateOf (target), before);
}

TEST_F (PluginStateTest, LengthBeyondTheDataReadsWhatIsThere)
{
    restore (target,
             blobFor ("<HavoclineState selectedBand=\"0\"><PARAM id=\"distortion_mix\" value=\"0.125\"/></HavoclineState>",
                      std::numeric_limits<int>::max()));
    EXPECT_FLOAT_EQ (parameterValue (target.parameters, "distortion_mix"), 0.125f);
    EXPECT_EQ (target.selectedBand.load(), 0);
}

TEST_F (PluginStateTest, OutOfRangeBandSelectsMid)
{
    for (const auto* band : { "3", "-1", "two" })
    {
        target.selectedBand = 0;
        restore (target, blobFor (std::string ("<HavoclineState selectedBand=\"") + band + "\"/>"));
        EXPECT_EQ (target.selectedBand.load(), juce::String (band) == "two" ? 0 : 1) << band;
    }
}

TEST_F (PluginStateTest, DeeplyNestedDataIsRefused)
{
    // Deep enough to overflow the stack of a recursive parser if it were parsed.
    std::string deep = "<HavoclineState selectedBand=\"0\">";
    for (int level = 0; level < 300000; ++level)
        deep += "<a>";
    target.selectedBand = 2;
    restore (target, blobFor (deep));
    EXPECT_EQ (target.selectedBand.load(), 2);

    // Comments, declarations, quoted brackets and self-closing elements do not count as levels.
    std::string shallow = "<?xml version=\"1.0\"?> <!-- <a><a><a> --> <HavoclineState selectedBand=\"0\">";
    for (int element = 0; element < 100; ++element)
        shallow += "<PARAM id=\"x>y\" value=\"<1>\"/><![CDATA[<b><b>]]>";
    restore (target, blobFor (shallow + "</HavoclineState>"));
    EXPECT_EQ (target.selectedBand.load(), 0);
}
