// The browser at window sizes from far below the editor's minimum to beyond its maximum, in every
// shape a host may give: everything shows whole, scaled down where the window is too small.

#include "PresetBrowserGeometry.h"
#include "PresetBrowserTestSupport.h"

using namespace vela::ui::presets;
using namespace vela::ui::presets::test;

namespace
{
using PresetBrowserGeometryTest = PresetBrowserTest;

TEST_F (PresetBrowserGeometryTest, EverythingShowsWholeAtEveryWindowSize)
{
    put ("Tape Warmth", { "Warm" });
    openAndScan();
    auto& b = makeBrowser();

    for (const int width : { 300, 480, 638, 760, 900, 916, 1100, 1276, 1750, 2552, 3828 })
    {
        for (const int height : { 150, 197, 250, 305, 394, 480, 535, 536, 575, 788, 1182 })
        {
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
            const juce::Rectangle<int> window (width, height);
            b.fitInto (window);
            browser_geometry::expectBrowserWhole (b, window);

            b.moveSelectionTo (0);
            b.deleteSelected(); // armed: CONFIRM DELETE
            browser_geometry::expectBrowserWhole (b, window);
            b.housekeeping();
            time += PresetBrowserModel::kDeleteConfirmMs + 1;
            b.housekeeping();

            b.beginSave();
            browser_geometry::expectSaveCardWhole (b);
            b.saveCard().nameInput.setText ("Tape Warmth", false);
            b.commitSave(); // a clash: the error and OVERWRITE above the buttons
            ASSERT_TRUE (b.saveCard().isOverwriteArmed());
            browser_geometry::expectSaveCardWhole (b);
            b.closeAction();
        }
    }
}

TEST_F (PresetBrowserGeometryTest, AWindowThatFitsTheCardKeepsItUnscaled)
{
    openAndScan();
    auto& b = makeBrowser();

    // The editor's natural size: side by side with room to spare; the stacked card from 536 high.
    for (const auto window :
         { juce::Rectangle<int> (1276, 394), juce::Rectangle<int> (800, 600), juce::Rectangle<int> (10, 20, 3828, 1182) })
    {
        b.fitInto (window);
        EXPECT_TRUE (b.getTransform().isIdentity());
        EXPECT_EQ (b.getBounds(), window);
    }

    // The editor's smallest window: side by side, scaled just enough for five rows.
    b.fitInto ({ 638, 197 });
    EXPECT_TRUE (b.isSideBySide());
    EXPECT_NEAR (b.getTransform().mat00, 197.0f / (30 + 5 * 48 + 2 + 16), 0.01f);
}
} // namespace
