/*
 * Tests ChipFlow, which shows one clickable chip per tag with its count. rebuild takes tag counts
 * and a width, chipButtons and tags read back the result, layoutFor measures the height for a
 * width, and onTagClicked with activeTags drives filtering. The fixture builds the flow on a
 * shared ChipLookAndFeel inside a JUCE GUI initialiser, and texts() collects the captions so whole
 * rows compare at once.
 */
#include "ui/presets/ChipFlow.h"

#include "PresetUiTestSupport.h"

#include <gtest/gtest.h>

using namespace vela::ui::presets;
using vela::db::TagCount;

namespace
{
class ChipFlowTest : public ::testing::Test
{
protected:
    std::vector<juce::String> texts() const
    {
        std::vector<juce::String> result;
        for (const auto& chip : flow.chipButtons())
            result.push_back (chip->getButtonText());
        return result;
    }

    // Members are built in declaration order and destroyed in reverse, so the GUI initialiser
    // exists before any component, and the look and feel is destroyed only after the flow that
    // draws with it.
    juce::ScopedJuceInitialiser_GUI gui;
    ChipLookAndFeel lookAndFeel; // outlives the flow and its chips
    ChipFlow flow { lookAndFeel };
};
} // namespace

TEST_F (ChipFlowTest, ChipsShowTagAndCountAndSurviveASearchWithTheSameTags)
{
    flow.rebuild ({ { "Bass", 3 }, { "Lead", 12 } }, 400);
    // Each caption is the tag, two spaces, then its count.
    EXPECT_EQ (texts(), (std::vector<juce::String> { "Bass  3", "Lead  12" }));
    EXPECT_EQ (flow.tags(), (std::vector<std::string> { "Bass", "Lead" }));
    const auto* first = flow.chipButtons()[0].get();
    EXPECT_EQ (first->getParentComponent(), &flow);
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (&first->getLookAndFeel(), &lookAndFeel);

    // Same tags with new counts: the existing buttons are expected to stay, with only their
    // captions updated.
    flow.rebuild ({ { "Bass", 1 }, { "Lead", 2 } }, 400);
    EXPECT_EQ (flow.chipButtons()[0].get(), first) << "same tags keep their buttons";
    EXPECT_EQ (texts(), (std::vector<juce::String> { "Bass  1", "Lead  2" }));

    // Lead gives way to Pad; a child count of 2 shows that the dropped chip was removed rather
    // than left behind.
    flow.rebuild ({ { "Bass", 1 }, { "Pad", 2 } }, 400);
    EXPECT_EQ (flow.tags(), (std::vector<std::string> { "Bass", "Pad" }));
    EXPECT_EQ (flow.getNumChildComponents(), 2);
}

TEST_F (ChipFlowTest, ChipsWrapIntoLinesAndANarrowFlowShortensAChip)
{
    flow.setTopLeftPosition (10, 10);
    std::vector<TagCount> counts;
    for (const char* tag : { "Bass", "Lead", "Pad", "Drums", "Vocal", "Dirty" })
        counts.push_back ({ tag, 5 });
    // At width 120 the six chips cannot share one line, so they must wrap.
    flow.rebuild (counts, 120);

    const auto& chips = flow.chipButtons();
    int lines = 1;
    for (std::size_t i = 0; i < chips.size(); ++i)
    {
        EXPECT_EQ (chips[i]->getHeight(), 20);
        EXPECT_LE (chips[i]->getRight(), 120);
        // A chip lower than its predecessor starts a new line at x 0, 26 pixels down (a 20-pixel
        // chip plus a 6-pixel gap). Otherwise it sits 6 pixels right of the previous chip.
        if (i > 0 && chips[i]->getY() > chips[i - 1]->getY())
        {
            ++lines;
            EXPECT_EQ (chips[i]->getX(), 0);
            EXPECT_EQ (chips[i]->getY(), chips[i - 1]->getY() + 26);
        }
        else if (i > 0)
            EXPECT_EQ (chips[i]->getX(), chips[i - 1]->getRight() + 6);
    }
    EXPECT_GT (lines, 1);
    // The flow keeps its top-left at (10, 10) and takes the given width. Its height equals the
    // last chip's bottom.
    EXPECT_EQ (flow.getBounds(), juce::Rectangle<int> (10, 10, 120, chips.back()->getBottom()))
        << "sized to its lines, position kept";

    // At width 30 each chip needs its own line. Six lines of 26, less the gap after the last,
    // gives 6 * 26 - 6 = 150.
    EXPECT_EQ (flow.layoutFor (30), 6 * 26 - 6) << "one chip a line";
    EXPECT_EQ (chips[0]->getWidth(), 30) << "the full width, text shortened";

    // With no tags, layoutFor reports 0, yet the component itself is expected to stay one pixel
    // tall.
    flow.rebuild ({}, 200);
    EXPECT_EQ (flow.layoutFor (200), 0);
    EXPECT_EQ (flow.getHeight(), 1);
}

TEST_F (ChipFlowTest, ClickRebuildingTheFlowDeletesTheClickedChipOnlyAfterItsHandler)
{
    std::vector<std::string> filter;
    flow.rebuild ({ { "Bass", 3 }, { "Lead", 1 } }, 300);
    // The handler rebuilds the flow from inside the chip's own click, so the clicked button cannot
    // be deleted while its handler is still running.
    flow.onTagClicked = [&] (const std::string& tag)
    {
        toggleTag (filter, tag);
        flow.activeTags = filter;
        // Changing the tag set from Bass and Lead to Bass alone replaces the buttons, including
        // the one being clicked.
        flow.rebuild ({ { "Bass", 3 } }, 300); // the filtered search has other tags
    };

    // SafePointer turns null once the button is deleted, so the test can see when the deletion
    // happens.
    juce::Component::SafePointer<juce::TextButton> clicked (flow.chipButtons()[0].get());
    clickButton (*clicked);

    EXPECT_EQ (filter, std::vector<std::string> { "Bass" });
    ASSERT_NE (clicked.getComponent(), nullptr) << "still alive after its own click";
    EXPECT_EQ (clicked->getParentComponent(), nullptr) << "but no longer in the flow";
    ASSERT_EQ (flow.chipButtons().size(), 1u);
    const auto& active = *flow.chipButtons()[0];
    EXPECT_EQ (active.findColour (juce::TextButton::buttonColourId), flow.colours.activeChip);

    // Running the queued messages lets the deferred deletion of the old chip take place.
    runPendingMessages();
    EXPECT_EQ (clicked.getComponent(), nullptr) << "deleted once the click has returned";
}
