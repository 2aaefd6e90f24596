// The editor window driven through its real component tree: mouse events on the real spectrum
// and module panels, keys on the spectrum, state restores from the processor, the settings file,
// and the update notice against a local HTTPS update service.

#include "EditorTestSupport.h"

#include "editor/HavoclineEditor.h"
#include "editor/PanelBindings.h"
#include "editor/SettingsIO.h"
#include "engine/Parameters.h"
#include "TlsTestServer.h"

using vela::engine::Band;
using vela::engine::bandedID;
namespace ParameterIDs = vela::engine::ParameterIDs;

namespace
{
/** Presses the mouse on @p component at @p from, drags it through @p path and releases it at the end. */
void dragAlong (juce::Component& component, juce::Point<float> from, std::initializer_list<juce::Point<float>> path)
{
    component.mouseDown (mouseAt (component, from, from));
    auto last = from;
    for (const auto point : path)
    {
        component.mouseDrag (mouseAt (component, point, from));
        last = point;
    }
    component.mouseUp (mouseAt (component, last, from, juce::ModifierKeys()));
}

/** A mouse held on a module panel's header strip and moved sideways, as the mouse source
    reports it: every event is relative to the panel where it is at that moment. Positions are
    x coordinates of the panel's parent (the editor's canvas). */
class ModuleDrag
{
public:
    ModuleDrag (juce::Component& panelToDrag, int parentX) : panel (panelToDrag), pressedAt (local (parentX))
    {
        lastX = parentX;
        panel.mouseDown (mouseAt (panel, pressedAt, pressedAt));
    }

    void moveTo (int parentX)
    {
        lastX = parentX;
        panel.mouseDrag (mouseAt (panel, local (parentX), pressedAt));
    }

    void release() { panel.mouseUp (mouseAt (panel, local (lastX), pressedAt, {})); }

private:
    juce::Point<float> local (int parentX) const { return { static_cast<float> (parentX - panel.getX()), 10.0f }; }

    juce::Component& panel;
    juce::Point<float> pressedAt;
    int lastX = 0;
};

juce::KeyPress deleteKey()
{
    return juce::KeyPress (juce::KeyPress::deleteKey);
}

/** Renders one second of a 220 Hz sine at 48 kHz through @p processor and returns channel 0. */
std::vector<float> renderSine (HavoclineProcessor& processor)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 480;
    processor.prepareToPlay (kRate, kBlock);

    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    int n = 0;
    for (int block = 0; block < 100; ++block)
    {
        for (int i = 0; i < kBlock; ++i, ++n)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, 0.8f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * n / 48000.0f));
        processor.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
    }
    return out;
}

class HavoclineEditorTest : public EditorTest
{
protected:
    void SetUp() override
    {
        // A settings file of this test's own (HOME is the test's folder).
        havocline::SettingsIO::settingsFile().deleteFile();
    }

    std::unique_ptr<HavoclineEditor> openEditor() { return std::make_unique<HavoclineEditor> (*processor); }

    /** The x of frequency @p hz on the spectrum. */
    static float xOf (HavoclineEditor& editor, float hz) { return editor.getSpectrum().freqToX (hz); }

    static juce::Point<float> onSpectrum (HavoclineEditor& editor, float x)
    {
        return { x, editor.getSpectrum().getHeight() * 0.5f };
    }
};

TEST_F (HavoclineEditorTest, OpensAtTheNaturalSizeWithThePanelsInTheirSlots)
{
    auto editor = openEditor();
    EXPECT_EQ (editor->getNaturalWidth(), 1276);
    EXPECT_EQ (editor->getWidth(), 1276);
    EXPECT_EQ (editor->getHeight(), 394);

    // Right of the distortion block, in processing order, 20 pixels apart, the last ending 20 from the edge.
    int x = 48 * 5 + 216;
    for (int p = 0; p < 5; ++p)
    {
        auto& group = editor->getModuleGroup (editor->getDisplayOrder()[static_cast<size_t> (p)]);
        EXPECT_EQ (group.getBounds(), juce::Rectangle<int> (x, 194, group.getNaturalWidth(), 180)) << "slot " << p;
        x += group.getNaturalWidth() + 20;
    }
    EXPECT_EQ (x - 20, 1276 - 20);

    EXPECT_EQ (editor->getSpectrum().getBounds(), juce::Rectangle<int> (28, 88, 1220, 54));
    EXPECT_EQ (editor->getFeedbackChips().getRight(), 48 * 5 + 188);
    EXPECT_EQ (editor->getSettingsButton().getRight(), 1276 - 32);
    EXPECT_EQ (editor->getPresetBarArea(), juce::Rectangle<int> (394, 32, 402, 36));
}

TEST_F (HavoclineEditorTest, StoredWidthIsUsedOnlyWithinTheResizeLimits)
{
    struct Case
    {
        int stored;
        int width;
        int height;
    };
    for (const auto& c : { Case { 500, 1276, 394 }, Case { 5000, 1276, 394 }, Case { 900, 900, 278 }, Case { 3828, 3828, 1182 } })
    {
        ASSERT_TRUE (havocline::SettingsIO::writeKeys ({ { "editorWidth", c.stored } }));
        {
            auto editor = openEditor();
            EXPECT_EQ (editor->getWidth(), c.width) << "stored " << c.stored;
            EXPECT_EQ (editor->getHeight(), c.height) << "stored " << c.stored;
        }
        // Closing stores the width the window had.
        EXPECT_EQ (static_cast<int> (havocline::SettingsIO::readRoot()["editorWidth"]), c.width);
    }
}

TEST_F (HavoclineEditorTest, ResizingScalesTheCanvasAndKeepsItsProportions)
{
    auto editor = openEditor();
    auto& content = editor->getContent();

    editor->setSize (638, 197);
    EXPECT_FLOAT_EQ (content.getTransform().mat00, 0.5f);

    // Wider than the aspect ratio (a host ignoring it): the height limits the scale, the rest is background.
    editor->setBounds (0, 0, 3000, 394);
    EXPECT_FLOAT_EQ (content.getTransform().mat00, 1.0f);
    EXPECT_FLOAT_EQ (content.getTransform().mat11, 1.0f);

    // Hosts may give any shape between half and three times the natural size (without a display
    // to measure, three times is the largest).
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 638);
    EXPECT_EQ (constrainer->getMinimumHeight(), 197);
    EXPECT_EQ (constrainer->getMaximumWidth(), 3828);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1182);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 0.0);
}

TEST_F (HavoclineEditorTest, ClickingTheSpectrumSelectsTheBandEverywhere)
{
    setValue (ParameterIDs::bandHighActive, 1.0f);
    auto editor = openEditor();
    auto& spectrum = editor->getSpectrum();

    const auto inHigh = onSpectrum (*editor, (xOf (*editor, 2500.0f) + spectrum.getWidth()) * 0.5f);
    spectrum.mouseDown (mouseAt (spectrum, inHigh, inHigh));
    spectrum.mouseUp (mouseAt (spectrum, inHigh, inHigh, {}));

    EXPECT_EQ (editor->getSelectedBand(), Band::High);
    EXPECT_EQ (processor->selectedBand.load(), static_cast<int> (Band::High));
    EXPECT_EQ (editor->getTransferCanvas().band, Band::High);
    EXPECT_EQ (editor->getModuleGroup (0).getBand(), Band::High);
    EXPECT_EQ (editor->getDistortionGroup().getBand(), Band::High);

    // The panels now move the high band's parameters.
    auto& bits = editor->getModuleGroup (0).getKnob (0).getSlider();
    bits.setValue (bits.getMinimum(), juce::sendNotificationSync);
    EXPECT_EQ (valueOf (bandedID (ParameterIDs::bits, Band::High)), bits.getMinimum());
    EXPECT_NE (valueOf (bandedID (ParameterIDs::bits, Band::Mid)), bits.getMinimum());
}

TEST_F (HavoclineEditorTest, DraggingTheLowCrossoverPastTheHighOnePushesItUp)
{
    setValue (ParameterIDs::bandLowActive, 1.0f);
    setValue (ParameterIDs::bandHighActive, 1.0f);
    auto editor = openEditor();
    auto& spectrum = editor->getSpectrum();

    const auto lowHandle = onSpectrum (*editor, xOf (*editor, 250.0f));
    dragAlong (spectrum, lowHandle,
               { onSpectrum (*editor, xOf (*editor, 1000.0f)), onSpectrum (*editor, xOf (*editor, 6000.0f)) });

    EXPECT_NEAR (valueOf (ParameterIDs::crossoverLow), 6000.0f, 60.0f);
    EXPECT_NEAR (valueOf (ParameterIDs::crossoverHigh), valueOf (ParameterIDs::crossoverLow) + 1.0f, 0.5f);
    EXPECT_EQ (editor->getSelectedBand(), Band::Mid) << "grabbing a handle selects nothing";
}

TEST_F (HavoclineEditorTest, DoubleClickAddsABandAndDeleteRemovesIt)
{
    auto editor = openEditor();
    auto& spectrum = editor->getSpectrum();

    const auto left = onSpectrum (*editor, xOf (*editor, 120.0f));
    spectrum.mouseDoubleClick (mouseAt (spectrum, left, left, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
    EXPECT_GE (valueOf (ParameterIDs::bandLowActive), 0.5f);
    EXPECT_NEAR (valueOf (ParameterIDs::crossoverLow), 120.0f, 2.0f);
    EXPECT_EQ (editor->getSelectedBand(), Band::Low);

    EXPECT_TRUE (spectrum.keyPressed (deleteKey()));
    EXPECT_LT (valueOf (ParameterIDs::bandLowActive), 0.5f);
    EXPECT_EQ (editor->getSelectedBand(), Band::Mid) << "removing the selected band selects the mid band";

    // The mid band cannot be removed; the key goes on to the host.
    EXPECT_FALSE (spectrum.keyPressed (deleteKey()));
    EXPECT_EQ (editor->getSelectedBand(), Band::Mid);
}

TEST_F (HavoclineEditorTest, DraggingAModulePanelReordersTheBandAndTheSoundFollows)
{
    // Settings where the order is audible: crusher and clipper both on and strong.
    setValue (ParameterIDs::bits, 3.0f);
    setValue (ParameterIDs::bitcrusherEnabled, 1.0f);
    setValue (ParameterIDs::clipperEnabled, 1.0f);
    setValue (ParameterIDs::hardClipGain, 8.0f);
    const auto before = renderSine (*processor);

    auto editor = openEditor();
    ASSERT_EQ (editor->getDisplayOrder(), (std::array<int, 5> { 0, 1, 2, 3, 4 }));

    // Drag the crusher (slot 0) by its header until its centre is over slot 2's centre.
    auto& crusher = editor->getModuleGroup (0);
    const auto grabX = crusher.getX() + crusher.getWidth() / 2;
    const auto slot2Centre = editor->slotPosition (2) + editor->getModuleGroup (2).getWidth() / 2;
    ModuleDrag drag (crusher, grabX);
    EXPECT_EQ (editor->getDragSlot(), 0);
    for (int x = grabX; x <= slot2Centre; x += 10)
        drag.moveTo (x);
    drag.release();

    EXPECT_EQ (editor->getDragSlot(), -1);
    const std::array<int, 5> expected { 1, 2, 0, 3, 4 };
    EXPECT_EQ (editor->getDisplayOrder(), expected);
    EXPECT_EQ (processor->getRequestedOrder (Band::Mid), (vela::engine::ModuleOrder { 1, 2, 0, 3, 4 }));
    EXPECT_EQ (editor->getTransferCanvas().moduleOrder, (vela::engine::ModuleOrder { 1, 2, 0, 3, 4 }));
    EXPECT_EQ (processor->getRequestedOrder (Band::Low), (vela::engine::ModuleOrder { 0, 1, 2, 3, 4 }));

    // The slide animation brings every panel to its slot and stops.
    for (int frame = 0; frame < 100 && editor->isTimerRunning(); ++frame)
        editor->timerCallback();
    EXPECT_FALSE (editor->isTimerRunning());
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ (editor->getModuleGroup (expected[static_cast<size_t> (p)]).getX(), editor->slotPosition (p));

    // Heard: the render after the drop differs from before and matches the same history with the
    // order set directly.
    const auto after = renderSine (*processor);
    HavoclineProcessor reference;
    reference.parameters.replaceState (processor->parameters.copyState());
    EXPECT_EQ (renderSine (reference), before);
    reference.requestOrder (Band::Mid, { 1, 2, 0, 3, 4 });
    EXPECT_EQ (renderSine (reference), after);
    EXPECT_NE (after, before);
}

TEST_F (HavoclineEditorTest, UndoAndRedoTakeKeysAndButtonsAndNameTheirStep)
{
    auto editor = openEditor();
    const auto settle = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); };
    auto& undo = editor->getUndoButton();
    auto& redo = editor->getRedoButton();
    EXPECT_FALSE (undo.isEnabled());
    EXPECT_FALSE (redo.isEnabled());
    // The icon's ink at full strength: none while disabled.
    const auto fullInk = [&undo]
    {
        const auto ink = undo.findColour (juce::TextButton::textColourOffId);
        const auto image = undo.createComponentSnapshot (undo.getLocalBounds(), true, 2.0f);
        return countPixels (image, image.getBounds(), [ink] (juce::Colour pixel)
                            {
                                return pixel.getAlpha() > 240
                                       && std::abs (pixel.getPerceivedBrightness() - ink.getPerceivedBrightness()) < 0.05f;
                            });
    };
    EXPECT_EQ (fullInk(), 0);

    // A wavefolder gain gesture, then a move of the crusher by its header.
    auto* gain = state.getParameter (vela::engine::bandedID (ParameterIDs::wavefoldGain, Band::Mid));
    gain->beginChangeGesture();
    gain->setValueNotifyingHost (0.9f);
    gain->endChangeGesture();
    auto& crusher = editor->getModuleGroup (0);
    const auto grabX = crusher.getX() + crusher.getWidth() / 2;
    ModuleDrag drag (crusher, grabX);
    for (int x = grabX; x <= editor->slotPosition (2) + editor->getModuleGroup (2).getWidth() / 2; x += 10)
        drag.moveTo (x);
    drag.release();
    settle();
    ASSERT_TRUE (undo.isEnabled());
    EXPECT_GT (fullInk(), 10);
    EXPECT_TRUE (undo.getTooltip().startsWith ("Undo move Bit Crusher: ")) << undo.getTooltip();

    const juce::KeyPress ctrlZ ('z', juce::ModifierKeys::ctrlModifier, 0);
    ASSERT_TRUE (editor->keyPressed (ctrlZ));
    settle();
    EXPECT_EQ (processor->getRequestedOrder (Band::Mid), vela::engine::kDefaultModuleOrder);
    EXPECT_EQ (editor->getDisplayOrder(), (std::array<int, 5> { 0, 1, 2, 3, 4 }));
    EXPECT_TRUE (undo.getTooltip().startsWith ("Undo Wavefolder Gain: ")) << undo.getTooltip();
    EXPECT_TRUE (redo.getTooltip().startsWith ("Redo move Bit Crusher: ")) << redo.getTooltip();

    ASSERT_TRUE (editor->keyPressed (ctrlZ));
    settle();
    EXPECT_NE (gain->getValue(), 0.9f);
    EXPECT_FALSE (undo.isEnabled());

    ASSERT_TRUE (editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (gain->getValue(), 0.9f);
    ASSERT_TRUE (editor->keyPressed (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0)));
    settle();
    EXPECT_EQ (editor->getDisplayOrder(), (std::array<int, 5> { 1, 2, 0, 3, 4 }));
    EXPECT_FALSE (redo.isEnabled());
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier, 0)));
}

TEST_F (HavoclineEditorTest, TheCompareChipsSwitchAndCopyAndFollowAnUndo)
{
    auto editor = openEditor();
    auto& chips = editor->getCompareChips();
    const auto clickChip = [&chips] (int index)
    {
        const auto& chip = chips.chips[static_cast<size_t> (index)];
        chips.mouseDown (pressAt (chips, { static_cast<float> (chip.x + chip.width / 2), chips.getHeight() * 0.5f }));
    };
    EXPECT_EQ (chips.getCurrent(), 0);

    setValue (ParameterIDs::outputGain, -5.0f);
    clickChip (1);
    EXPECT_EQ (processor->compare.activeSlot(), 1);
    EXPECT_EQ (chips.getCurrent(), 1);
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::outputGain), 0.0f) << "B is the settings of a new instance";

    clickChip (3); // B→A: A becomes these settings
    clickChip (0);
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::outputGain), 0.0f);

    ASSERT_TRUE (editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (chips.getCurrent(), 1);
}

TEST_F (HavoclineEditorTest, ASmallDragNeverReordersAndADropBeyondTheRowLandsInTheLastSlot)
{
    auto editor = openEditor();
    auto& pedal = editor->getModuleGroup (4);
    const auto grabX = pedal.getX() + pedal.getWidth() / 2;

    ModuleDrag drag (pedal, grabX);
    drag.moveTo (grabX - 20);
    EXPECT_EQ (editor->getDisplayOrder()[4], 4);

    // Far to the right: the panel stays within the row and returns to the last slot.
    drag.moveTo (grabX + 2000);
    EXPECT_LE (pedal.getRight(), 1276 + 80);
    drag.release();
    for (int frame = 0; frame < 100 && editor->isTimerRunning(); ++frame)
        editor->timerCallback();
    EXPECT_EQ (editor->getDisplayOrder()[4], 4);
    EXPECT_EQ (pedal.getX(), editor->slotPosition (4));
}

TEST_F (HavoclineEditorTest, RestoringAStateMidDragEndsTheDragAndShowsTheRestoredBand)
{
    HavoclineProcessor other;
    other.selectedBand = static_cast<int> (Band::High);
    other.requestOrder (Band::High, { 4, 3, 2, 1, 0 });
    juce::MemoryBlock saved;
    other.getStateInformation (saved);

    auto editor = openEditor();
    auto& crusher = editor->getModuleGroup (0);
    const auto grabX = crusher.getX() + 20;
    ModuleDrag drag (crusher, grabX);
    drag.moveTo (grabX + 150);
    ASSERT_GE (editor->getDragSlot(), 0);

    processor->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    processor->stateBroadcaster.dispatchPendingMessages();

    EXPECT_EQ (editor->getDragSlot(), -1);
    EXPECT_EQ (editor->getSelectedBand(), Band::High);
    EXPECT_EQ (editor->getDisplayOrder(), (std::array<int, 5> { 4, 3, 2, 1, 0 }));

    // The rest of the old drag changes nothing.
    drag.moveTo (grabX + 400);
    drag.release();
    EXPECT_EQ (processor->getRequestedOrder (Band::High), (vela::engine::ModuleOrder { 4, 3, 2, 1, 0 }));
    EXPECT_EQ (processor->getRequestedOrder (Band::Mid), (vela::engine::ModuleOrder { 0, 1, 2, 3, 4 }));
}

// The quality control at the right end of the line under the spectrum: a click sets the
// instance's setting and shows the latency it costs at the running rate; a restored state's
// setting shows as soon as the state is in.
TEST_F (HavoclineEditorTest, TheQualityControlSetsTheSettingAndShowsItsLatency)
{
    processor->setRateAndBufferSizeDetails (48000.0, 512); // as a host does before it prepares
    processor->prepareToPlay (48000.0, 512);
    auto editor = openEditor();
    auto& quality = editor->getQualityControl();
    EXPECT_EQ (quality.getRight(), editor->getSpectrum().getRight());
    EXPECT_EQ (quality.getY(), editor->getSpectrum().getBottom() + 8);
    EXPECT_EQ (quality.getChips().getCurrent(), 0) << "a processor without a setting of its own runs at 1x";
    EXPECT_EQ (quality.getLatencyText(), "0.0 ms");

    auto& chips = quality.getChips();
    chips.mouseDown (pressAt (chips, { static_cast<float> (chips.chips[3].x + 2), 8.0f }));
    EXPECT_EQ (processor->getOversampling(), 8);
    EXPECT_EQ (chips.getCurrent(), 3);
    const int latency = processor->getLatencySamples();
    EXPECT_GT (latency, 0);
    EXPECT_EQ (quality.getLatencyText(), juce::String (1000.0 * latency / 48000.0, 1) + " ms");

    HavoclineProcessor other;
    other.setOversampling (4);
    juce::MemoryBlock saved;
    other.getStateInformation (saved);
    processor->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    processor->stateBroadcaster.dispatchPendingMessages();
    EXPECT_EQ (chips.getCurrent(), 2);
    EXPECT_EQ (quality.getLatencyText(), juce::String (1000.0 * processor->getLatencySamples() / 48000.0, 1) + " ms");
}

TEST_F (HavoclineEditorTest, ThemeChangeRecoloursEveryPart)
{
    auto editor = openEditor();
    const auto theme = getHavoclineThemePresets()[3].theme; // "RUDELY BLUE": every colour differs from the defaults
    editor->applyTheme (theme);

    EXPECT_EQ (editor->getSpectrum().colour, theme.accent);
    EXPECT_EQ (editor->getSpectrum().labelColour, theme.surface);
    EXPECT_EQ (editor->getInputScope().colour, theme.accent);
    EXPECT_EQ (editor->getOutputScope().colour, theme.accent);
    EXPECT_EQ (editor->getTransferCanvas().curveColour, theme.accent);
    EXPECT_EQ (editor->getTransferCanvas().backgroundColour, theme.surface);
    EXPECT_EQ (editor->getDistortionGroup().getAccentColour(), theme.accentDist);
    const auto& panels = editorPanels();
    for (size_t i = 1; i < panels.size(); ++i)
        EXPECT_EQ (editor->getModuleGroup (panels[i].module).getAccentColour(), theme.*panels[i].accent) << panels[i].title;
    EXPECT_EQ (editor->getSettingsButton().findColour (juce::TextButton::buttonOnColourId), theme.accent);
    EXPECT_EQ (editor->getLookAndFeel().findColour (HavoclineLookAndFeel::basePaletteColourId (0)), theme.background);

    // And on screen: the window background, the header panel and the distortion strip.
    const auto image = paintComponent (*editor);
    EXPECT_EQ (image.getPixelAt (5, 5), theme.background);
    EXPECT_EQ (image.getPixelAt (600, 160), theme.surface);
    EXPECT_EQ (image.getPixelAt (300, 200), theme.accentDist);
}

TEST_F (HavoclineEditorTest, TheThemeComesFromTheSettingsFileAndReachesTheProcessor)
{
    const auto theme = getHavoclineThemePresets()[5].theme;
    ASSERT_TRUE (havocline::SettingsIO::writeRootTo (havocline::SettingsIO::settingsFile(), juce::JSON::parse (theme.toJSON())));

    auto editor = openEditor();
    EXPECT_EQ (editor->getTheme(), theme);
    EXPECT_EQ (processor->theme, theme);
}

TEST_F (HavoclineEditorTest, TheFeedbackTimeFaderFollowsTheMode)
{
    auto editor = openEditor();
    auto& distortion = editor->getDistortionGroup();
    const std::array<const char*, 4> expected { ParameterIDs::feedbackTime, ParameterIDs::feedbackDivision,
                                                ParameterIDs::feedbackNote, ParameterIDs::feedbackHz };
    for (int mode = 3; mode >= 0; --mode)
    {
        setValue (ParameterIDs::feedbackMode, static_cast<float> (mode));
        EXPECT_EQ (distortion.getBindings()[3].paramId, expected[static_cast<size_t> (mode)]) << "mode " << mode;
    }
}
} // namespace

namespace
{
/** Saves the processor's current state as a user preset called @p name in the shared library. */
vela::db::PresetRow savePreset (HavoclineProcessor& processor, const std::string& name)
{
    auto& host = processor.presetHost;
    vela::db::PresetDocument document;
    document.meta = { host.productSlug(), host.pluginVersion(), name, "Tester", "", { "Bass" } };
    document.data = host.captureState();
    auto& library = processor.sharedPresets->library();
    const auto saved = library.save (document, { true });
    EXPECT_TRUE (saved.success) << saved.error;
    const auto row = library.byPath (saved.path);
    EXPECT_TRUE (row.has_value());
    return row.value_or (vela::db::PresetRow {});
}

TEST_F (HavoclineEditorTest, ThePresetBarSitsInTheHeaderAndOpensTheBrowserOverTheWindow)
{
    auto editor = openEditor();
    EXPECT_TRUE (processor->sharedPresets->library().isOpen());
    EXPECT_EQ (editor->getPresetBar().getBounds(), editor->getPresetBarArea());

    // The save button with nothing loaded opens the browser with an empty save card.
    clickButton (editor->getPresetBar().saveButton());
    auto* browser = editor->getPresetBrowser();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getParentComponent(), editor.get()) << "over the window, not on the scaled canvas";
    EXPECT_EQ (browser->getBounds(), editor->getLocalBounds());
    EXPECT_TRUE (browser->saveCard().isVisible());

    // A theme change recolours the open browser and its chips.
    const auto theme = getHavoclineThemePresets()[3].theme;
    editor->applyTheme (theme);
    EXPECT_EQ (browser->findColour (vela::ui::presets::PresetBrowser::accentColourId), theme.accent);
    EXPECT_EQ (browser->chipPalette.front(), theme.accentDist);

    // Closing from the bar never happens; the browser's own close does, after its click returns.
    editor->togglePresetPanel();
    EXPECT_EQ (editor->getPresetBrowser(), nullptr);
}

TEST_F (HavoclineEditorTest, ALoadedPresetShowsInTheBarAndPlaysTheWordmark)
{
    auto editor = openEditor();
    const auto row = savePreset (*processor, "Warm Tape");
    editor->togglePresetPanel();
    ASSERT_NE (editor->getPresetBrowser(), nullptr);

    editor->getPresetBrowser()->onPresetLoaded (row);
    ASSERT_TRUE (editor->getPresetBar().loadedPreset().has_value());
    EXPECT_EQ (editor->getPresetBar().loadedPreset()->name, "Warm Tape");
    EXPECT_EQ (processor->presetHost.loaded().path, row.path);
    EXPECT_EQ (processor->presetHost.loaded().author, "Tester");
    EXPECT_EQ (editor->getWordmark().getGlitchStep(), 0);
    EXPECT_NE (editor->getPresetBrowser(), nullptr) << "the browser stays open";

    // A new window of the same instance finds the loaded preset again.
    editor.reset();
    auto reopened = openEditor();
    ASSERT_TRUE (reopened->getPresetBar().loadedPreset().has_value());
    EXPECT_EQ (reopened->getPresetBar().loadedPreset()->path, row.path);
}

TEST_F (HavoclineEditorTest, ARenameOfTheLoadedPresetReachesTheBarTheHostAndAReopenedWindow)
{
    auto editor = openEditor();
    const auto row = savePreset (*processor, "Warm Tape");
    editor->getPresetBar().onPresetLoaded (row); // as after a step of the bar

    // Renamed, as the browser's EDIT does: the file moves.
    const vela::db::PresetMeta meta { "vela-distortion", "2026.09.170", "Hot Tape", "Tester", "", { "Bass" } };
    const auto renamed = processor->sharedPresets->library().updateMetadata (row.path, meta, { true });
    ASSERT_TRUE (renamed.success) << renamed.error;
    ASSERT_NE (renamed.path, row.path);
    editor->getPeriodicTick().timerCallback();

    ASSERT_TRUE (editor->getPresetBar().loadedPreset().has_value());
    EXPECT_EQ (editor->getPresetBar().loadedPreset()->name, "Hot Tape");
    EXPECT_EQ (processor->presetHost.loaded().path, renamed.path);
    EXPECT_EQ (processor->presetHost.loaded().name, "Hot Tape");

    // Renamed again while no window is open: the next window finds it all the same.
    editor.reset();
    const auto again = processor->sharedPresets->library().updateMetadata (
        renamed.path, { "vela-distortion", "2026.09.170", "Cold Tape", "Tester", "", {} }, { true });
    ASSERT_TRUE (again.success) << again.error;
    auto reopened = openEditor();
    ASSERT_TRUE (reopened->getPresetBar().loadedPreset().has_value());
    EXPECT_EQ (reopened->getPresetBar().loadedPreset()->name, "Cold Tape");
    EXPECT_EQ (processor->presetHost.loaded().path, again.path);
}

TEST_F (HavoclineEditorTest, AReopenedSessionShowsItsPresetAndMarksOneWhoseFileIsGone)
{
    const auto saveSessionNaming = [this] (const vela::db::PresetRow& row)
    {
        processor->presetHost.rememberLoaded (row);
        juce::MemoryBlock session;
        processor->getStateInformation (session);
        return session;
    };
    const auto reopen = [this] (const juce::MemoryBlock& session)
    {
        processor = std::make_unique<HavoclineProcessor>();
        processor->setStateInformation (session.getData(), static_cast<int> (session.getSize()));
        return openEditor();
    };

    auto editor = openEditor();
    const auto row = savePreset (*processor, "Warm Tape");
    const auto withPreset = saveSessionNaming (row);
    vela::db::PresetRow gone = row;
    gone.name = "Cold Tape";
    gone.path = row.path + ".gone";
    const auto withGonePreset = saveSessionNaming (gone);
    editor.reset();

    editor = reopen (withPreset);
    const auto& bar = editor->getPresetBar();
    ASSERT_TRUE (bar.loadedPreset().has_value());
    EXPECT_EQ (bar.loadedPreset()->name, "Warm Tape");
    EXPECT_EQ (bar.loadedPreset()->author, "Tester");
    EXPECT_TRUE (bar.isLoadedInLibrary());

    // The host restores another session while the window is open: the next tick shows it.
    processor->setStateInformation (withGonePreset.getData(), static_cast<int> (withGonePreset.getSize()));
    editor->getPeriodicTick().timerCallback();
    ASSERT_TRUE (editor->getPresetBar().loadedPreset().has_value());
    EXPECT_EQ (editor->getPresetBar().loadedPreset()->name, "Cold Tape");
    EXPECT_FALSE (editor->getPresetBar().isLoadedInLibrary());

    editor.reset();
    editor = reopen (withGonePreset);
    ASSERT_TRUE (editor->getPresetBar().loadedPreset().has_value());
    EXPECT_EQ (editor->getPresetBar().loadedPreset()->name, "Cold Tape");
    EXPECT_FALSE (editor->getPresetBar().isLoadedInLibrary());
}

/** Loads @p row through the host as the bar's own loads do (the marker's revert). */
void loadThroughTheBar (vela::ui::presets::PresetBar& bar, const vela::db::PresetRow& row)
{
    bar.setLoaded (row);
    bar.revertToLoaded();
    ASSERT_EQ (bar.loadedPreset()->path, row.path);
}

TEST_F (HavoclineEditorTest, TheModifiedMarkerShowsEditsOfTheSoundOnlyAndGoesWithARevertOrASave)
{
    auto editor = openEditor();
    auto& bar = editor->getPresetBar();
    const auto wavefold = vela::engine::bandedID (ParameterIDs::wavefoldGain, Band::Mid);
    const auto presetValue = valueOf (wavefold);
    const auto edited = state.getParameter (wavefold)->convertFrom0to1 (0.73f);
    ASSERT_NE (edited, presetValue);
    const auto row = savePreset (*processor, "Tape Warmth");
    const auto tick = [&]
    {
        editor->getPeriodicTick().timerCallback();
        return bar.isModified();
    };

    setValue (wavefold, edited);
    loadThroughTheBar (bar, row);
    EXPECT_EQ (valueOf (wavefold), presetValue);
    EXPECT_FALSE (tick()) << "a load sets no marker";

    // What changes the sound sets it; the instance's own data and the view do not.
    struct Change
    {
        const char* what;
        std::function<void()> make, undo;
        bool marks;
    };
    const auto order = processor->getRequestedOrder (Band::Mid);
    const auto quality = processor->getOversampling();
    const auto reordered = vela::engine::ModuleOrder { order[1], order[0], order[2], order[3], order[4] };
    const std::vector<Change> changes {
        { "a parameter edit", [&] { setValue (wavefold, edited); }, [&] { setValue (wavefold, presetValue); }, true },
        { "a module reorder", [&] { processor->requestOrder (Band::Mid, reordered); },
          [&] { processor->requestOrder (Band::Mid, order); }, true },
        { "the quality setting", [&] { processor->setOversampling (4); }, [&] { processor->setOversampling (quality); }, false },
        { "the selected band", [&] { editor->selectBand (Band::High); }, [&] { editor->selectBand (Band::Mid); }, false },
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        change.make();
        EXPECT_EQ (tick(), change.marks);
        change.undo();
        EXPECT_FALSE (tick()) << "back at the preset's values, no marker";
    }

    // A click on the marker loads the preset again.
    setValue (wavefold, edited);
    ASSERT_TRUE (tick());
    bar.mouseDown (mouseEventAt (bar, bar.markerArea().getCentre().toFloat()));
    EXPECT_EQ (valueOf (wavefold), presetValue);
    EXPECT_FALSE (tick());
    EXPECT_EQ (editor->getPresetBrowser(), nullptr);

    // Saving clears it.
    setValue (wavefold, edited);
    ASSERT_TRUE (tick());
    clickButton (bar.saveButton());
    auto* browser = editor->getPresetBrowser();
    ASSERT_NE (browser, nullptr);
    clickButton (browser->saveCard().primaryButton); // the name clashes: OVERWRITE
    clickButton (browser->saveCard().primaryButton);
    EXPECT_FALSE (browser->saveCard().isVisible());
    EXPECT_FALSE (tick());
}

TEST_F (HavoclineEditorTest, AfterASaveUnderANewNameTheBarShowsItSoThatOverwriteKeepsTheOldPreset)
{
    auto editor = openEditor();
    auto& bar = editor->getPresetBar();
    auto& library = processor->sharedPresets->library();
    const auto wavefold = vela::engine::bandedID (ParameterIDs::wavefoldGain, Band::Mid);
    const auto original = savePreset (*processor, "Tape Warmth");
    const auto originalState = library.load (original.path).document.data;
    std::string error;
    library.remove (library.config().userDir + "/Tape Heat" + havocline::kPresetExtension, error); // left by an earlier run
    loadThroughTheBar (bar, original);

    // Tweaked and saved as a new preset from the bar's save button.
    setValue (wavefold, state.getParameter (wavefold)->convertFrom0to1 (0.6f));
    clickButton (bar.saveButton());
    auto& card = editor->getPresetBrowser()->saveCard();
    EXPECT_EQ (card.nameInput.getText(), "Tape Warmth");
    card.nameInput.setText ("Tape Heat", false);
    clickButton (card.primaryButton);
    ASSERT_FALSE (card.isVisible()) << card.error();
    ASSERT_TRUE (bar.loadedPreset().has_value());
    EXPECT_EQ (bar.loadedPreset()->name, "Tape Heat");
    EXPECT_EQ (processor->presetHost.loaded().name, "Tape Heat");
    editor->getPeriodicTick().timerCallback();
    EXPECT_FALSE (bar.isModified());

    // Tweaked again and saved from the bar: the name offered, and so replaced, is the new one.
    setValue (wavefold, state.getParameter (wavefold)->convertFrom0to1 (0.7f));
    editor->togglePresetPanel();
    clickButton (bar.saveButton());
    auto& again = editor->getPresetBrowser()->saveCard();
    EXPECT_EQ (again.nameInput.getText(), "Tape Heat");
    clickButton (again.primaryButton);
    clickButton (again.primaryButton); // OVERWRITE
    EXPECT_FALSE (again.isVisible());
    EXPECT_EQ (library.load (original.path).document.data, originalState) << "the old preset is untouched";
}

TEST_F (HavoclineEditorTest, TheLibraryIsOpenedOncePerProcess)
{
    // As if an earlier window of this process had opened it already (and it was closed since):
    // a new window leaves the library as it is and starts no scan.
    processor->sharedPresets->opened = true;
    auto editor = openEditor();
    EXPECT_FALSE (processor->sharedPresets->library().isOpen());

    // The first window of a process opens it.
    editor.reset();
    processor->sharedPresets->opened = false;
    editor = openEditor();
    EXPECT_TRUE (processor->sharedPresets->library().isOpen());
    EXPECT_TRUE (processor->sharedPresets->opened);
}
TEST_F (HavoclineEditorTest, TheGearOpensTheSettingsPanelWhoseThemeIsAppliedAndSaved)
{
    ASSERT_TRUE (havocline::SettingsIO::writeKeys ({ { "presetAuthor", "Mira" } }));
    auto editor = openEditor();
    clickButton (editor->getSettingsButton());
    auto* panel = editor->getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getBounds(), editor->getLocalBounds());

    // "PAPER": the editor and the processor take it at once; the settings file keeps its other keys.
    clickButton (panel->getThemeButton (1));
    const auto paper = getHavoclineThemePresets()[1].theme;
    EXPECT_EQ (editor->getTheme(), paper);
    EXPECT_EQ (processor->theme, paper);
    const auto stored = havocline::SettingsIO::readRoot();
    EXPECT_EQ (HavoclineTheme::fromJSON (juce::JSON::toString (stored)), paper);
    EXPECT_EQ (stored["presetAuthor"].toString(), "Mira");

    // One overlay at a time: opening the presets closes the settings panel.
    editor->togglePresetPanel();
    EXPECT_EQ (editor->getSettingsPanel(), nullptr);
    EXPECT_NE (editor->getPresetBrowser(), nullptr);

    // The gear toggles.
    editor->togglePresetPanel();
    clickButton (editor->getSettingsButton());
    ASSERT_NE (editor->getSettingsPanel(), nullptr);
    clickButton (editor->getSettingsButton());
    EXPECT_EQ (editor->getSettingsPanel(), nullptr);

    // A window too short for the card shows all of it, scaled down, with the card at the right edge.
    editor->setSize (638, 197);
    clickButton (editor->getSettingsButton());
    panel = editor->getSettingsPanel();
    const auto card = editor->getLocalArea (panel, panel->getCard());
    EXPECT_TRUE (editor->getLocalBounds().contains (card)) << card.toString();
    const auto scale = static_cast<float> (card.getHeight()) / static_cast<float> (panel->getCard().getHeight());
    EXPECT_LT (scale, 0.6f);
    EXPECT_NEAR (static_cast<float> (card.getRight()),
                 638.0f - static_cast<float> (panel->getWidth() - panel->getCard().getRight()) * scale, 2.0f);
    editor->setSize (1276, 394);
    EXPECT_EQ (panel->getBounds(), editor->getLocalBounds());
    EXPECT_TRUE (panel->getTransform().isIdentity());
}
} // namespace

TEST_F (HavoclineEditorTest, APickedColourIsInTheSettingsFileAfterCloseNextToTheOtherKeys)
{
    ASSERT_TRUE (havocline::SettingsIO::writeKeys ({ { "presetAuthor", "Mira" }, { "editorWidth", 900 } }));
    auto editor = openEditor();
    clickButton (editor->getSettingsButton());
    clickButton (editor->getSettingsPanel()->getSwatch (1));
    auto* picker = editor->getSettingsPanel()->getColourPicker();
    ASSERT_NE (picker, nullptr);
    picker->setCurrentColour (juce::Colour (0x40203040)); // half transparent: stored opaque
    runPendingMessages();
    EXPECT_EQ (editor->getTheme().surface, juce::Colour (0xFF203040));

    // Closed with the picker still open: the last colour is saved as the panel goes.
    editor->toggleSettingsPanel();
    ASSERT_EQ (editor->getSettingsPanel(), nullptr);
    const auto stored = havocline::SettingsIO::readRoot();
    EXPECT_EQ (HavoclineTheme::fromJSON (juce::JSON::toString (stored)).surface, juce::Colour (0xFF203040));
    EXPECT_EQ (stored["presetAuthor"].toString(), "Mira");
    EXPECT_EQ (static_cast<int> (stored["editorWidth"]), 900);
}

namespace
{
/** The editor against a local HTTPS update service (a throwaway authority on 127.0.0.1) that
    offers 2026.10.3 to this version; the process's update client is made for each test. */
class HavoclineEditorUpdateTest : public EditorTest
{
protected:
    HavoclineEditorUpdateTest() : EditorTest (server().goodUrl (""), server().caFile()) {}

    static void SetUpTestSuite() { runningServer = std::make_unique<vela::test::TlsTestServer>(); }
    static void TearDownTestSuite() { runningServer.reset(); }
    static vela::test::TlsTestServer& server() { return *runningServer; }

    void SetUp() override
    {
        ASSERT_TRUE (server().ready()) << server().error();
        processor->ignoredVersionStore.file().deleteFile();
    }

    /** A new window, once the check its first window started has an answer. */
    std::unique_ptr<HavoclineEditor> openEditor()
    {
        auto editor = std::make_unique<HavoclineEditor> (*processor);
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 10000;
        while (isPending (updateClient->client().snapshot().state) && juce::Time::getMillisecondCounter() < giveUpAt)
            juce::Thread::sleep (2);
        EXPECT_EQ (updateClient->client().snapshot().state, vela::ui::update::CheckState::UpdateAvailable);
        return editor;
    }

    static bool isPending (vela::ui::update::CheckState state)
    {
        return state == vela::ui::update::CheckState::Idle || state == vela::ui::update::CheckState::Checking;
    }

    static void tick (HavoclineEditor& editor) { editor.getPeriodicTick().timerCallback(); }

private:
    /** One server for the suite (it makes a new authority when it starts). */
    static inline std::unique_ptr<vela::test::TlsTestServer> runningServer;
};

TEST_F (HavoclineEditorUpdateTest, TheNoticeWaitsForTheOtherOverlaysAndDownloadBringsItBackAfterLater)
{
    auto editor = openEditor();
    auto& prompt = editor->getUpdatePrompt();
    auto& notice = prompt.getOverlay();

    // Due while the browser or the settings panel is open: shown at the first tick after it closes.
    const std::function<void()> toggles[] = { [&] { editor->togglePresetPanel(); }, [&] { editor->toggleSettingsPanel(); } };
    for (const auto& toggle : toggles)
    {
        toggle();
        tick (*editor);
        EXPECT_FALSE (prompt.isVisible());
        toggle();
    }
    tick (*editor);
    ASSERT_TRUE (prompt.isVisible());
    EXPECT_EQ (prompt.getBounds(), editor->getLocalBounds());

    // While it shows, nothing opens over it (a press on the gear or the bar may end after it appeared).
    for (const auto& toggle : toggles)
        toggle();
    EXPECT_EQ (editor->getPresetBrowser(), nullptr);
    EXPECT_EQ (editor->getSettingsPanel(), nullptr);
    EXPECT_EQ (prompt.getOfferedVersion(), "2026.10.3");
    EXPECT_TRUE (notice.downloadButton().isEnabled());

    // LATER: not again in this window...
    clickButton (notice.laterButton());
    runPendingMessages();
    tick (*editor);
    EXPECT_FALSE (prompt.isVisible());

    // ...unless the settings panel's DOWNLOAD asks for it: the panel closes and the notice shows.
    editor->toggleSettingsPanel();
    clickButton (editor->getSettingsPanel()->getDownloadButton());
    runPendingMessages();
    EXPECT_EQ (editor->getSettingsPanel(), nullptr);
    EXPECT_TRUE (prompt.isVisible());
    EXPECT_TRUE (processor->ignoredVersionStore.load().empty());
}

TEST_F (HavoclineEditorUpdateTest, SkipVersionIsStoredAndANewWindowDoesNotOfferItButDownloadStillDownloads)
{
    auto editor = openEditor();
    tick (*editor);
    ASSERT_TRUE (editor->getUpdatePrompt().isVisible());
    clickButton (editor->getUpdatePrompt().getOverlay().skipVersionButton());
    runPendingMessages();
    EXPECT_FALSE (editor->getUpdatePrompt().isVisible());
    EXPECT_EQ (havocline::PrefsIgnoredVersionStore().load(), "2026.10.3");

    editor.reset();
    editor = openEditor();
    tick (*editor);
    EXPECT_FALSE (editor->getUpdatePrompt().isVisible());

    // The settings panel's DOWNLOAD still downloads the skipped version, without the notice.
    std::vector<juce::StringArray> launched;
    editor->getUpdatePrompt().getOverlay().launchProcess = [&] (const juce::StringArray& arguments)
    {
        launched.push_back (arguments);
        return true;
    };
    editor->toggleSettingsPanel();
    clickButton (editor->getSettingsPanel()->getDownloadButton());
    runPendingMessages();
    EXPECT_EQ (editor->getSettingsPanel(), nullptr);
    EXPECT_FALSE (editor->getUpdatePrompt().isVisible());
    ASSERT_EQ (launched.size(), 1u);
    EXPECT_EQ (launched[0], juce::StringArray ("xdg-open", "https://dl/linux"));
}
} // namespace
