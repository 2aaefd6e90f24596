// The editor window's size rules: the canvas scaled to fit and centred in a window of any shape,
// the largest size a display leaves room for, the size a stored width opens at, and the editor in
// a host's window that is resized the way JUCE's plug-in wrappers resize it.

#include "EditorTestSupport.h"

#include "editor/EditorSizeLimits.h"
#include "editor/HavoclineEditor.h"

namespace
{
const juce::Point<int> kNatural { 1276, 394 };

std::string text (juce::Point<int> size)
{
    return (juce::String (size.x) + " x " + juce::String (size.y)).toStdString();
}

/** The canvas's area in a window of @p window size. */
juce::Rectangle<float> canvasIn (juce::Point<int> window)
{
    return juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (kNatural.x), static_cast<float> (kNatural.y))
        .transformedBy (EditorSizeLimits::canvasTransform (kNatural, window));
}

/** Expects @p canvas inside @p window, filling it from side to side in one direction and
    centred in the other (to a pixel). */
void expectFittedAndCentred (juce::Rectangle<float> canvas, juce::Rectangle<float> window)
{
    constexpr float kPixel = 1.0f;
    EXPECT_GE (canvas.getX(), window.getX() - 0.01f);
    EXPECT_GE (canvas.getY(), window.getY() - 0.01f);
    EXPECT_LE (canvas.getRight(), window.getRight() + 0.01f);
    EXPECT_LE (canvas.getBottom(), window.getBottom() + 0.01f);
    EXPECT_TRUE (std::abs (canvas.getWidth() - window.getWidth()) < kPixel
                 || std::abs (canvas.getHeight() - window.getHeight()) < kPixel)
        << "the canvas " << canvas.toString() << " does not fill " << window.toString() << " in either direction";
    EXPECT_NEAR (canvas.getCentreX(), window.getCentreX(), kPixel);
    EXPECT_NEAR (canvas.getCentreY(), window.getCentreY(), kPixel);
}

/** A host's window holding the editor, resized the way JUCE's LV2 and standalone wrappers
    resize theirs: the editor is asked for the new size through its constrainer. */
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editorToHold) : editor (editorToHold)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
    }

    ~HostWindow() override { removeChildComponent (&editor); }

    void resized() override { editor.setBoundsConstrained (getLocalBounds()); }

private:
    juce::AudioProcessorEditor& editor;
};

/** The limits read the displays, which need JUCE's message thread. */
class EditorSizeLimitsTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};
} // namespace

TEST_F (EditorSizeLimitsTest, TheCanvasFitsEveryWindowShapeAndIsCentred)
{
    // The natural and the smallest size, the two shapes jalv gave the window, a window far wider
    // and one far taller than the canvas.
    for (const auto window : { kNatural, kNatural / 2, juce::Point<int> (900, 305), juce::Point<int> (1750, 575),
                               juce::Point<int> (3000, 394), juce::Point<int> (638, 600) })
    {
        SCOPED_TRACE (text (window));
        const auto scale = EditorSizeLimits::canvasScale (kNatural, window);
        EXPECT_FLOAT_EQ (scale, juce::jmin (window.x / 1276.0f, window.y / 394.0f));
        expectFittedAndCentred (canvasIn (window), { 0.0f, 0.0f, static_cast<float> (window.x), static_cast<float> (window.y) });
    }
    EXPECT_TRUE (EditorSizeLimits::canvasTransform (kNatural, {}).isIdentity())
        << "a window without a size keeps the canvas unscaled";
}

TEST_F (EditorSizeLimitsTest, TheLargestSizeIsThreeTimesTheCanvasOrTheRoomOnTheDisplay)
{
    struct Case
    {
        const char* name;
        juce::Point<int> room;
        juce::Point<int> anyShape;
        juce::Point<int> atTheAspectRatio;
    };
    const Case cases[] = {
        { "a display with room for three times", { 5120, 2880 }, { 3828, 1182 }, { 3828, 1182 } },
        // The screen the issue was found on, less the standalone app's title bar.
        { "1800 x 1000 less a title bar", { 1800, 974 }, { 1800, 974 }, { 1800, 556 } },
        { "a display taller than it is wide", { 900, 1600 }, { 900, 1182 }, { 900, 278 } },
        { "a display smaller than the smallest size", { 600, 150 }, { 638, 197 }, { 638, 197 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (EditorSizeLimits::largestSize (kNatural, c.room, false), c.anyShape);
        EXPECT_EQ (EditorSizeLimits::largestSize (kNatural, c.room, true), c.atTheAspectRatio);
    }
}

TEST_F (EditorSizeLimitsTest, AStoredWidthOpensAtTheLargestSizeThatFits)
{
    struct Case
    {
        int stored;
        juce::Point<int> room;
        juce::Point<int> opened;
    };
    // The width saved after maximising on an 1800 x 1000 screen opens within that screen again.
    const Case cases[] = { { 3039, { 1800, 974 }, { 1800, 556 } },
                           { 3039, { 4096, 1400 }, { 3039, 938 } },
                           { 900, { 1800, 974 }, { 900, 278 } },
                           { 1276, { 1000, 700 }, { 1000, 309 } },
                           { 100, { 1800, 974 }, { 638, 197 } } };
    for (const auto& c : cases)
        EXPECT_EQ (EditorSizeLimits::openingSize (kNatural, c.stored, c.room), c.opened)
            << "stored " << c.stored << " on " << text (c.room);
}

TEST_F (EditorSizeLimitsTest, HostsMayChooseAnyShapeWhileTheCornerKeepsTheAspectRatio)
{
    juce::Component editor;
    editor.setSize (kNatural.x, kNatural.y);
    EditorSizeLimits anyShape (editor, kNatural, false);
    EditorSizeLimits corner (editor, kNatural, true);

    const auto constrained = [&editor] (EditorSizeLimits& limits, juce::Rectangle<int> wanted)
    {
        limits.checkBounds (wanted, editor.getBounds(), {}, false, false, true, true);
        return wanted;
    };
    EXPECT_EQ (constrained (anyShape, { 0, 0, 900, 305 }), juce::Rectangle<int> (0, 0, 900, 305));
    EXPECT_EQ (constrained (anyShape, { 0, 0, 300, 100 }), juce::Rectangle<int> (0, 0, 638, 197));
    // No larger than three times the canvas nor the room on the display (if the test has one).
    const auto largest = EditorSizeLimits::largestSize (kNatural, anyShape.room(), false);
    EXPECT_EQ (constrained (anyShape, { 0, 0, 9000, 3000 }), juce::Rectangle<int> (0, 0, largest.x, largest.y));

    // At the canvas's aspect ratio to within a pixel of rounding the height.
    const auto dragged = constrained (corner, { 0, 0, 2000, 400 });
    EXPECT_LE (std::abs (dragged.getWidth() * kNatural.y - dragged.getHeight() * kNatural.x), kNatural.x) << dragged.toString();
    const auto largestAtTheRatio = EditorSizeLimits::largestSize (kNatural, corner.room(), true);
    EXPECT_EQ (constrained (corner, { 0, 0, 9000, 3000 }), juce::Rectangle<int> (0, 0, largestAtTheRatio.x, largestAtTheRatio.y));
}

class EditorInAHostWindowTest : public EditorTest
{
protected:
    void SetUp() override { havocline::SettingsIO::settingsFile().deleteFile(); }
};

TEST_F (EditorInAHostWindowTest, AWindowOfAnotherShapeShowsTheWholeCanvasCentred)
{
    HavoclineEditor editor (*processor);
    HostWindow window (editor);

    for (const auto size : { juce::Point<int> (900, 305), juce::Point<int> (1750, 575), kNatural / 2 })
    {
        SCOPED_TRACE (text (size));
        window.setSize (size.x, size.y);
        EXPECT_EQ (editor.getBounds(), window.getLocalBounds()) << "the editor does not take the window's size";

        auto& content = editor.getContent();
        expectFittedAndCentred (content.getLocalBounds().toFloat().transformedBy (content.getTransform()),
                                window.getLocalBounds().toFloat());

        // The right-hand end of the header (MIX and the gear) and the last module panel are whole.
        const auto onWindow = [&] (juce::Component& part) { return window.getLocalArea (&part, part.getLocalBounds()); };
        EXPECT_TRUE (window.getLocalBounds().contains (onWindow (editor.getSettingsButton())));
        EXPECT_TRUE (window.getLocalBounds().contains (onWindow (editor.getModuleGroup (editor.getDisplayOrder()[4]))));
    }
}
