/*
 * Tests the tag editor's text input and its suggestion popup: commas and Return commit tags,
 * repeats are dropped whatever their case, and a known tag's spelling replaces the typed one.
 * Suggestions list prefix matches before other matches, are picked by arrow keys, Return or mouse,
 * and the popup lives in the parent, above or below the input. Chips are removed by Backspace or a
 * click. The fixture places the editor in a 600 by 400 parent and sends keys straight to its
 * input.
 */
#include "ui/presets/TagEditor.h"

#include "PresetUiTestSupport.h"

#include <gtest/gtest.h>

using namespace vela::ui::presets;

namespace
{
class TagEditorTest : public ::testing::Test
{
protected:
    // The parent given to the editor hosts the popup, as the suggestions test checks.
    TagEditorTest()
    {
        parent.setSize (600, 400);
        parent.addAndMakeVisible (editor);
        editor.setBounds (20, 20, 400, 120);
    }

    // Calls the input's keyPressed directly, so no keyboard focus is needed.
    bool press (int keyCode, juce::ModifierKeys modifiers = {}, juce::juce_wchar character = 0)
    {
        return editor.input().keyPressed (juce::KeyPress (keyCode, modifiers, character));
    }

    void type (const juce::String& text)
    {
        for (auto c : text)
            press (static_cast<int> (c), {}, c);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component parent;
    TagEditor editor { parent };
};

using Tags = std::vector<std::string>;
} // namespace

TEST_F (TagEditorTest, TypedTagsSplitAtCommasDropRepeatsAndTakeTheLibrarySpelling)
{
    editor.setKnownTags ({ "bass", "Lead" });

    // Each comma commits: BASS takes the known spelling bass, Dirty loses its spaces, the empty
    // piece between the commas adds nothing, and the trailing bass waits for Return and is then
    // dropped.
    type ("BASS, Dirty  ,, bass");
    EXPECT_EQ (editor.tags(), (Tags { "bass", "Dirty" })) << "each typed comma commits the text before it";
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (editor.tags(), (Tags { "bass", "Dirty" })) << "bass is there already, in any case";

    // Text set without notification is split only on Return; LEAD becomes Lead, lead repeats it,
    // Pad is new.
    editor.input().setText ("LEAD,lead, Pad", false); // pasted: split at the commas on Return
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (editor.tags(), (Tags { "bass", "Dirty", "Lead", "Pad" }));
    EXPECT_TRUE (editor.input().isEmpty());
    ASSERT_EQ (editor.chipButtons().size(), 4u);
    // A chip's label puts a remove mark after the tag, and its tooltip names the action.
    EXPECT_EQ (editor.chipButtons()[1]->getButtonText(), juce::String::fromUTF8 ("Dirty  \xc3\x97"));
    EXPECT_EQ (editor.chipButtons()[1]->getTooltip(), "Remove Dirty");
}

TEST_F (TagEditorTest, SuggestionsPutPrefixMatchesFirstAndHighlightTheExactOrFirstPrefixMatch)
{
    editor.setKnownTags ({ "Bass", "Bright", "Sub Bass" });

    // Bass starts with bas and comes first; Sub Bass only contains it. The popup is two 24-pixel
    // rows plus 2.
    type ("bas");
    EXPECT_EQ (editor.suggestionList(), (Tags { "Bass", "Sub Bass" }));
    EXPECT_EQ (editor.highlightedSuggestion(), 0);
    EXPECT_TRUE (editor.popup().isVisible());
    EXPECT_EQ (editor.popup().getParentComponent(), &parent);
    EXPECT_EQ (editor.popup().getHeight(), 2 * 24 + 2);

    type ("s");
    EXPECT_EQ (editor.highlightedSuggestion(), 0);

    // With two suggestions the highlight goes 0, 1, then wraps to 0; Up returns to 1, Sub Bass.
    press (juce::KeyPress::downKey);
    press (juce::KeyPress::downKey);
    EXPECT_EQ (editor.highlightedSuggestion(), 0) << "wraps from the last to the first";
    press (juce::KeyPress::upKey);
    EXPECT_EQ (editor.highlightedSuggestion(), 1);
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (editor.tags(), (Tags { "Sub Bass" }));
    EXPECT_FALSE (editor.popup().isVisible());

    type ("b");
    EXPECT_EQ (editor.suggestionList(), (Tags { "Bass", "Bright" })) << "a chosen tag is not suggested again";
    auto& popup = editor.popup();
    // y 30 falls in the second 24-pixel row, so moving there highlights Bright and pressing there
    // adds it.
    popup.mouseMove (mouseEventAt (popup, { 30.0f, 30.0f }));
    EXPECT_EQ (editor.highlightedSuggestion(), 1);
    popup.mouseDown (mouseEventAt (popup, { 30.0f, 30.0f }));
    EXPECT_EQ (editor.tags(), (Tags { "Sub Bass", "Bright" }));

    // zz matches nothing, so the popup closes; Escape then has no list to close.
    type ("zz");
    EXPECT_FALSE (editor.popup().isVisible());
    press (juce::KeyPress::escapeKey);
}

TEST_F (TagEditorTest, ReturnTakesTheHighlightedSuggestionElseWhatWasTyped)
{
    editor.setKnownTags ({ "Bass", "Bright", "Sub Bass" });
    struct Case
    {
        const char* typed;
        std::vector<int> keysBeforeReturn;
        Tags added;
    };
    const Case cases[] {
        { "ba", {}, { "Bass" } },                           // the first tag that starts with it
        { "BASS", {}, { "Bass" } },                         // the exact one
        { "b", { juce::KeyPress::downKey }, { "Bright" } }, // moved to by the user
        { "ass", {}, { "ass" } },                           // only tags that contain it: none is taken
        { "zz", {}, { "zz" } },                             // no suggestion
        { "ba", { juce::KeyPress::escapeKey }, { "ba" } },  // the list closed first
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Tags are cleared between cases; the previous Return has already emptied the input.
        editor.clearTags();
        type (c.typed);
        for (const auto key : c.keysBeforeReturn)
            press (key);
        press (juce::KeyPress::returnKey);
        EXPECT_EQ (editor.tags(), c.added);
        EXPECT_TRUE (editor.input().isEmpty());
        EXPECT_FALSE (editor.popup().isVisible());
    }
}

TEST_F (TagEditorTest, TheListOpensAboveTheInputWhereTheParentHasNoRoomBelowIt)
{
    editor.setKnownTags ({ "Bass", "Bright", "Sub Bass" });
    // At 330 the 60-pixel editor leaves too little of the 400-pixel parent below its input, so the
    // list must go above it.
    for (const int top : { 20, 330 })
    {
        SCOPED_TRACE (top);
        editor.setBounds (20, top, 400, 60);
        editor.input().clear();
        type ("b");
        // The input's bounds are mapped into the parent, where the popup's bounds are.
        const auto input = parent.getLocalArea (&editor, editor.input().getBounds());
        const auto list = editor.popup().getBounds();
        EXPECT_TRUE (parent.getLocalBounds().contains (list));
        EXPECT_FALSE (list.intersects (input));
        EXPECT_EQ (list.getY() > input.getY(), top == 20) << "below the input where it fits";
    }
}

TEST_F (TagEditorTest, BackspaceAndAChipClickRemoveTagsAndTheChipOutlivesItsClick)
{
    for (const char* tag : { "One", "Two", "Three" })
        editor.addTag (tag);

    // Backspace on an empty input removes the last tag.
    press (juce::KeyPress::backspaceKey);
    EXPECT_EQ (editor.tags(), (Tags { "One", "Two" }));

    // The SafePointer shows the clicked chip detached at once but deleted only when the message
    // loop next runs, so its click handler finishes on a live object.
    juce::Component::SafePointer<juce::Component> clicked (editor.chipButtons()[0].get());
    clickButton (*editor.chipButtons()[0]);
    EXPECT_EQ (editor.tags(), (Tags { "Two" }));
    ASSERT_NE (clicked.getComponent(), nullptr) << "alive until its click has returned";
    EXPECT_EQ (clicked->getParentComponent(), nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (clicked.getComponent(), nullptr);

    editor.setBounds (20, 20, 220, 120); // too narrow to keep the input beside the chip
    EXPECT_EQ (editor.input().getY(), editor.chipButtons()[0]->getY() + 32);
    EXPECT_EQ (editor.input().getX(), 10);
}
