// The knob value bubble and the tooltips, drawn inside the editor window.

#include "EditorTestSupport.h"

#include "editor/ControlTips.h"
#include "editor/GainKnob.h"
#include "editor/HavoclineEditor.h"
#include "ui/NeoLookAndFeel.h"

#include <functional>

namespace
{
class TooltipsAndBubbleTest : public EditorTest
{
protected:
    void SetUp() override
    {
        havocline::SettingsIO::settingsFile().deleteFile();
        editor->setVisible (true);
    }

    std::unique_ptr<HavoclineEditor> editor = std::make_unique<HavoclineEditor> (*processor);
};

/** Calls @p visit for every component below @p root that shows when @p root does. */
void forEachShowing (juce::Component& root, const std::function<void (juce::Component&)>& visit)
{
    for (auto* child : root.getChildren())
    {
        if (! child->isVisible())
            continue;
        visit (*child);
        forEachShowing (*child, visit);
    }
}

/** The drawn box of a value bubble: inside the margin its arrow would use. */
juce::Rectangle<int> boxOf (const ValueBubble& bubble)
{
    return bubble.getBounds().reduced (15);
}

TEST_F (TooltipsAndBubbleTest, TheKnobBubbleIsDrawnInTheWindowWhileDraggingAndAfterTheWheel)
{
    for (const auto width : { editor->getNaturalWidth(), editor->getNaturalWidth() / 2 })
    {
        SCOPED_TRACE (width);
        editor->setSize (width, width * HavoclineEditor::kLogicalHeight / editor->getNaturalWidth());
        auto& input = editor->getGainKnob (0);
        EXPECT_EQ (input.getTitle(), "IN");
        auto& slider = input.getSlider();
        auto& bubble = input.getBubble();
        const auto knobArea = editor->getLocalArea (&slider, slider.getLocalBounds());
        const auto barArea = editor->getLocalArea (&editor->getPresetBar(), editor->getPresetBar().getLocalBounds());

        // A drag upwards: the bubble follows the value, inside the window, below the knob.
        const juce::Point<float> centre { slider.getWidth() * 0.5f, slider.getHeight() * 0.5f };
        slider.mouseDown (mouseAt (slider, centre, centre));
        slider.mouseDrag (mouseAt (slider, centre.translated (0.0f, -30.0f), centre));
        ASSERT_TRUE (bubble.isVisible());
        EXPECT_EQ (bubble.getParentComponent(), editor.get()) << "a child of the window";
        EXPECT_FALSE (bubble.isOnDesktop());
        EXPECT_GT (slider.getValue(), 0.0);
        EXPECT_EQ (bubble.getText(), slider.getTextFromValue (slider.getValue()));
        EXPECT_TRUE (editor->getLocalBounds().contains (boxOf (bubble)));
        EXPECT_GE (boxOf (bubble).getY(), knobArea.getBottom());
        EXPECT_FALSE (boxOf (bubble).intersects (barArea)) << "the preset bar stays in view";
        auto* underBubble = editor->getComponentAt (bubble.getBounds().getCentre());
        EXPECT_NE (underBubble, nullptr);
        EXPECT_NE (underBubble, &bubble) << "clicks go through to what it covers";

        // Released, it stays a moment, then goes.
        slider.mouseUp (mouseAt (slider, centre.translated (0.0f, -30.0f), centre, {}));
        EXPECT_TRUE (bubble.isVisible());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ValueBubble::kLingerMs + 300);
        EXPECT_FALSE (bubble.isVisible());

        // A turn of the wheel shows it too, with the new value.
        const auto before = slider.getValue();
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = -0.25f;
        slider.mouseWheelMove (mouseAt (slider, centre, centre, {}), wheel);
        EXPECT_LT (slider.getValue(), before);
        ASSERT_TRUE (bubble.isVisible());
        EXPECT_EQ (bubble.getText(), slider.getTextFromValue (slider.getValue()));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ValueBubble::kLingerMs + 300);
        EXPECT_FALSE (bubble.isVisible());
    }
}

TEST_F (TooltipsAndBubbleTest, EveryControlHasATipFromTheTableShownInTheWindowInTheKitsLook)
{
    // Every tip of the table names a control and says what it does.
    for (const auto& tip : ControlTips::all())
    {
        const juce::String text (tip.text);
        const auto colon = text.indexOf (": ");
        EXPECT_GT (colon, 0) << text;
        EXPECT_TRUE (juce::CharacterFunctions::isUpperCase (text[0])) << text;
        EXPECT_TRUE (juce::CharacterFunctions::isLowerCase (text[colon + 2])) << text;
        for (const auto& other : ControlTips::all())
            EXPECT_TRUE (&other == &tip || juce::String (other.key) != tip.key) << "key " << tip.key << " twice";
    }

    // Every control on show has a tip: the window, then with each overlay open.
    const auto expectTips = [] (juce::Component& root)
    {
        int controls = 0;
        forEachShowing (root,
                        [&controls] (juce::Component& component)
                        {
                            auto* label = dynamic_cast<juce::Label*> (&component);
                            const bool isControl = dynamic_cast<juce::Button*> (&component) != nullptr
                                                   || dynamic_cast<juce::Slider*> (&component) != nullptr
                                                   || dynamic_cast<juce::TextEditor*> (&component) != nullptr
                                                   || (label != nullptr && label->isEditableOnSingleClick());
                            if (! isControl)
                                return;
                            ++controls;
                            auto* client = dynamic_cast<juce::TooltipClient*> (&component);
                            ASSERT_NE (client, nullptr) << component.getName();
                            EXPECT_TRUE (client->getTooltip().isNotEmpty())
                                << typeid (component).name() << " " << component.getName() << " " << component.getTitle();
                        });
        return controls;
    };
    EXPECT_GT (expectTips (*editor), 40);
    for (auto* other : std::initializer_list<juce::SettableTooltipClient*> {
             &editor->getSpectrum(), &editor->getFeedbackChips(), &editor->getPresetBar(), &editor->getTransferCanvas(),
             &editor->getInputScope(), &editor->getOutputScope(), &editor->getQualityControl(),
             &editor->getQualityControl().getChips() })
        EXPECT_TRUE (other->getTooltip().isNotEmpty());

    editor->togglePresetPanel();
    editor->getPresetBrowser()->beginSave();
    expectTips (*editor->getPresetBrowser());
    editor->togglePresetPanel();
    editor->toggleSettingsPanel();
    expectTips (*editor->getSettingsPanel());
    editor->toggleSettingsPanel();

    // The fourth fader of the distortion block follows the feedback mode, and so does its tip.
    auto& timeFader = editor->getDistortionGroup().getKnob (3);
    EXPECT_EQ (timeFader.getSlider().getTooltip(), ControlTips::forKey (vela::engine::ParameterIDs::feedbackTime));
    editor->getDistortionGroup().setKnobParameter (3, vela::engine::ParameterIDs::feedbackNote);
    EXPECT_EQ (timeFader.getSlider().getTooltip(), ControlTips::forKey (vela::engine::ParameterIDs::feedbackNote));
    EXPECT_EQ (timeFader.getValueLabel().getTooltip(), timeFader.getSlider().getTooltip());

    // The tip shows in the window, in the kit's look, in the theme's colours.
    auto& tips = editor->getTooltips().getWindow();
    EXPECT_EQ (tips.getParentComponent(), editor.get());
    EXPECT_NE (dynamic_cast<vela::ui::NeoLookAndFeel*> (&tips.getLookAndFeel()), nullptr);
    EXPECT_EQ (tips.findColour (juce::TooltipWindow::backgroundColourId), editor->getTheme().surface);
    auto& gain = editor->getModuleGroup (2).getKnob (0).getSlider();
    const auto at = gain.localPointToGlobal (gain.getLocalBounds().getCentre());
    tips.displayTip (at, gain.getTooltip());
    EXPECT_TRUE (tips.isVisible());
    EXPECT_FALSE (tips.isOnDesktop());
    EXPECT_TRUE (editor->getLocalBounds().contains (tips.getBounds()));
    // As a desktop tip would, it lets clicks through to the control below it.
    auto* underTip = editor->getComponentAt (tips.getBounds().getCentre());
    EXPECT_NE (underTip, nullptr);
    EXPECT_NE (underTip, &tips);
    EXPECT_EQ (gain.getTooltip(), "Wavefolder Gain: how hard the signal folds back on itself");
}
} // namespace
