/*
 * Exercises the neo-style UI kit headlessly: the pop animation and the block geometry it drives,
 * button fonts, button and tooltip painting, icon loading and the embedded fonts. Buttons and
 * windows are painted into software images whose pixels are then inspected. The animation passes
 * its progress to the look-and-feel through hover and press properties on the button, and popBlock
 * reads them back. Each test runs inside a fixture that keeps the GUI framework initialised.
 */
#include "ui/ButtonPopAnimation.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/NeoLookAndFeel.h"
#include "ui/NeoTooltipWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using vela::ui::ButtonPopAnimation;
using vela::ui::NeoLookAndFeel;

// An icon whose stroke is currentColor, so the ink given to the icon maker should take its place.
constexpr const char* kGear =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><circle cx="12" cy="12" r="9"/></svg>)";

// The only member keeps the GUI framework initialised for each test's lifetime, which the
// components, images and fonts below need.
class NeoKit : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

// Paints the button and its children into a cleared ARGB software image of its own size, so pixels
// can be read back without a display.
juce::Image paintButton (juce::Button& button)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    button.paintEntireComponent (g, false);
    return image;
}

// Scans rows top to bottom and stops at the first pixel the predicate accepts.
bool anyPixel (const juce::Image& image, const std::function<bool (juce::Colour)>& predicate)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                return true;
    return false;
}

TEST_F (NeoKit, PopBlockFollowsHoverAndPressAndNeverGoesNegative)
{
    struct Case
    {
        int width, height;
        double hover, press;
        juce::Rectangle<float> expected;
    };

    // Sizes smaller than the shadow clamp width and height to zero rather than going negative,
    // while the offset still follows hover and press.
    const Case cases[] {
        { 100, 40, 0.0, 0.0, { 4.0f, 4.0f, 92.0f, 32.0f } }, // at rest
        { 100, 40, 1.0, 0.0, { 0.0f, 0.0f, 96.0f, 36.0f } }, // fully hovered
        { 100, 40, 1.0, 1.0, { 7.0f, 7.0f, 90.0f, 30.0f } }, // fully pressed
        { 3, 3, 0.0, 0.0, { 4.0f, 4.0f, 0.0f, 0.0f } },      // smaller than the shadow
        { 3, 2, 1.0, 1.0, { 7.0f, 7.0f, 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        juce::TextButton button;
        button.setSize (c.width, c.height);
        // These properties stand in for the running animation, and popBlock reads them in
        // preference to the button's own state.
        button.getProperties().set (ButtonPopAnimation::hoverId(), c.hover);
        button.getProperties().set (ButtonPopAnimation::pressId(), c.press);
        EXPECT_EQ (NeoLookAndFeel::popBlock (button), c.expected) << c.width << "x" << c.height;
    }

    // Without the animation's properties the plain state decides.
    juce::TextButton plain;
    plain.setSize (100, 40);
    // buttonOver alone must give the same block as hover 1 and press 0 above.
    plain.setState (juce::Button::buttonOver);
    EXPECT_EQ (NeoLookAndFeel::popBlock (plain), (juce::Rectangle<float> { 0.0f, 0.0f, 96.0f, 36.0f }));
}

TEST_F (NeoKit, AnimationStepIsClampedAt50ms)
{
    juce::TextButton stalled, smooth;
    ButtonPopAnimation stalledPop (stalled), smoothPop (smooth);

    for (auto* button : { &stalled, &smooth })
        button->setState (juce::Button::buttonDown);

    // The expectations below require the first step to move nothing, so one button covers 1000 ms
    // and the other 50 ms from the same start.
    stalledPop.step (0.0);
    smoothPop.step (0.0);
    stalledPop.step (1000.0); // a stalled display
    smoothPop.step (50.0);

    EXPECT_FLOAT_EQ (stalledPop.getHover(), smoothPop.getHover());
    EXPECT_FLOAT_EQ (stalledPop.getPress(), smoothPop.getPress());
    // Each value moves exponentially toward its target, hover at rate 18 and press at 40 per
    // second; a 50 ms step gives 1 - e^-0.9, about 0.593, and 1 - e^-2, about 0.865.
    EXPECT_NEAR (stalledPop.getHover(), 1.0f - std::exp (-18.0f * 0.05f), 1e-5f);
    EXPECT_NEAR (stalledPop.getPress(), 1.0f - std::exp (-40.0f * 0.05f), 1e-5f);
    // The hover value is also written into the button's property, which popBlock reads.
    EXPECT_DOUBLE_EQ (static_cast<double> (stalled.getProperties()[ButtonPopAnimation::hoverId()]),
                      static_cast<double> (stalledPop.getHover()));

    // Close to the target the value snaps onto it; then nothing moves.
    for (double t = 100.0; t < 1000.0; t += 50.0)
        stalledPop.step (t);
    // Exact equality: after eighteen further 50 ms steps both values must sit exactly on 1.
    EXPECT_EQ (stalledPop.getHover(), 1.0f);
    EXPECT_EQ (stalledPop.getPress(), 1.0f);
}

TEST_F (NeoKit, AnimationLeavesNoPropertiesBehind)
{
    juce::TextButton button;
    {
        ButtonPopAnimation pop (button);
        pop.step (0.0);
        pop.step (16.0);
        EXPECT_FALSE (button.getProperties().contains (ButtonPopAnimation::hoverId())) << "an idle button is not touched";

        button.setState (juce::Button::buttonOver);
        pop.step (32.0);
        EXPECT_TRUE (button.getProperties().contains (ButtonPopAnimation::hoverId()));
    }
    // Destroying the animation removes both properties, so the plain button state decides again.
    EXPECT_FALSE (button.getProperties().contains (ButtonPopAnimation::hoverId()));
    EXPECT_FALSE (button.getProperties().contains (ButtonPopAnimation::pressId()));
}

TEST_F (NeoKit, TextButtonFontHeight)
{
    NeoLookAndFeel look;
    juce::TextButton button;

    // With no override the height follows the button height: 14 at 20 pixels, 16.8 at 40, 19 at
    // 50.
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 20).getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 40).getHeight(), 16.8f);
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 50).getHeight(), 19.0f);

    // A numeric property, whole or fractional, replaces the derived height as it stands.
    button.getProperties().set (NeoLookAndFeel::fontHeightId(), 22);
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 50).getHeight(), 22.0f);
    button.getProperties().set (NeoLookAndFeel::fontHeightId(), 12.5);
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 50).getHeight(), 12.5f);
    button.getProperties().set (NeoLookAndFeel::fontHeightId(), "22"); // text does not count
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 50).getHeight(), 19.0f);

    // The provider receives the derived height, so doubling it turns 14 into 28 for a 20-pixel
    // button; the text property still set above is ignored.
    look.fontProvider = [] (float height, bool bold) { return vela::ui::fonts::body (height * 2.0f, bold); };
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 20).getHeight(), 28.0f);
}

TEST_F (NeoKit, TranslucentButtonWithoutHoverDrawsNothing)
{
    NeoLookAndFeel look;
    juce::TextButton button;
    button.setLookAndFeel (&look);
    button.setSize (60, 30);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::red);

    // A fully transparent face without hover must leave every pixel untouched, shadow included.
    const auto isVisible = [] (juce::Colour c) { return c.getAlpha() != 0; };
    EXPECT_FALSE (anyPixel (paintButton (button), isVisible));

    button.setState (juce::Button::buttonOver);
    const auto hovered = paintButton (button);
    EXPECT_EQ (hovered.getPixelAt (30, 15).getARGB(), 0xFFFF0000u) << "on-colour face while hovered";
    EXPECT_EQ (hovered.getPixelAt (58, 28).getARGB(), 0xFF000000u) << "hard shadow";
    button.setLookAndFeel (nullptr);
}

TEST_F (NeoKit, TooltipsAreBlocksWithAHardShadowDrawnInsideTheirWindow)
{
    juce::Component window;
    window.setSize (500, 240);
    // The tooltip is given window as its parent; the checks below expect it there as a child, not
    // on the desktop.
    vela::ui::NeoTooltipWindow tips (window, 0);
    const juce::Colour face { 0xFFF8F5F0 }, outline { 0xFFFF006E };
    tips.setColour (juce::TooltipWindow::backgroundColourId, face);
    tips.setColour (juce::TooltipWindow::textColourId, juce::Colours::black);
    tips.setColour (juce::TooltipWindow::outlineColourId, outline);

    // Near the bottom right corner: the tip goes above and left of the pointer, inside the window.
    const auto pointer = window.localPointToGlobal (juce::Point<int> (480, 230));
    tips.displayTip (pointer, "Wavefolder Gain: how hard the signal folds back on itself, from a gentle bend to a "
                              "dense fold of the wave");
    EXPECT_EQ (tips.getParentComponent(), &window);
    EXPECT_FALSE (tips.isOnDesktop());
    ASSERT_TRUE (tips.isVisible());
    const auto bounds = tips.getBounds();
    EXPECT_TRUE (window.getLocalBounds().contains (bounds));
    EXPECT_LT (bounds.getRight(), 480);
    // A bounded width together with the height check below shows that the long text wrapped onto
    // more lines instead of widening the tip.
    EXPECT_LE (bounds.getWidth(), 300 + 2 * 9 + 4);
    EXPECT_GT (bounds.getHeight(), 2 * 13) << "a long tip wraps";

    juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        window.paintEntireComponent (g, false);
    }
    // Reads the window image at offsets from the tip's top-left corner.
    const auto at = [&image, &bounds] (int x, int y) { return image.getPixelAt (bounds.getX() + x, bounds.getY() + y); };
    EXPECT_EQ (at (bounds.getWidth() - 2, bounds.getHeight() - 2), juce::Colours::black) << "hard shadow";
    EXPECT_EQ (at (bounds.getWidth() - 2, 1).getAlpha(), 0) << "the shadow's corner is see-through";
    EXPECT_EQ (at (0, 0), outline);
    EXPECT_EQ (at (4, bounds.getHeight() / 2), face);
    // The face with the 4-pixel shadow strip trimmed off the right and bottom and a 3-pixel margin
    // for the outline, where dark text pixels must appear.
    const auto inside = bounds.withTrimmedRight (4).withTrimmedBottom (4).reduced (3);
    EXPECT_TRUE (anyPixel (image.getClippedImage (inside), [] (juce::Colour c) { return c.getBrightness() < 0.3f; }))
        << "the text";
}

TEST_F (NeoKit, IconsFromSvgRasterAndGarbage)
{
    const juce::Colour ink { 0xFF1A73FF };

    auto svg = vela::ui::icons::make (kGear, ink);
    ASSERT_NE (svg, nullptr);
    juce::Image canvas (juce::Image::ARGB, 48, 48, true, juce::SoftwareImageType());
    {
        juce::Graphics g (canvas);
        svg->drawWithin (g, { 0.0f, 0.0f, 48.0f, 48.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    EXPECT_TRUE (anyPixel (canvas, [&] (juce::Colour c) { return c == ink; })) << "currentColor takes the ink";

    // A one-pixel image saved as PNG: raster data should come back as a DrawableImage of the
    // raster's own size.
    juce::Image raster (juce::Image::ARGB, 5, 3, true, juce::SoftwareImageType());
    raster.setPixelAt (1, 1, juce::Colours::red);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (raster, png));
    auto image = vela::ui::icons::make (png.getData(), png.getDataSize(), ink);
    ASSERT_NE (dynamic_cast<juce::DrawableImage*> (image.get()), nullptr);
    EXPECT_EQ (image->getDrawableBounds(), (juce::Rectangle<float> { 0.0f, 0.0f, 5.0f, 3.0f }));

    // Text that is neither image nor valid SVG, broken SVG and a null pointer must each give
    // nullptr rather than an empty drawable.
    EXPECT_EQ (vela::ui::icons::make ("not an icon at all", ink), nullptr);
    EXPECT_EQ (vela::ui::icons::make ("<svg <<< broken", ink), nullptr);
    EXPECT_EQ (vela::ui::icons::make (nullptr, ink), nullptr);
}

TEST_F (NeoKit, IconButtonDrawsItsIconInTheInk)
{
    vela::ui::IconButton button ("gear", kGear, true, 4.0f);
    button.setSize (32, 32);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::yellow);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::blue);

    const auto idle = paintButton (button);
    // Idle paints only the icon, no face, while the icon strokes take textColourOffId.
    EXPECT_FALSE (anyPixel (idle, [] (juce::Colour c) { return c == juce::Colours::yellow; })) << "flat when idle";
    EXPECT_TRUE (anyPixel (idle, [] (juce::Colour c) { return c == juce::Colours::blue; }));

    button.setState (juce::Button::buttonOver);
    // Hovered, the face reaches the top-left corner, matching the hovered block at 0, 0, in
    // buttonColourId brightened by 0.1.
    EXPECT_EQ (paintButton (button).getPixelAt (0, 0), juce::Colours::yellow.brighter (0.1f));
}

TEST_F (NeoKit, FontsComeFromTheEmbeddedFaces)
{
    const auto typeface = vela::ui::fonts::baloo2ExtraBold();
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Baloo 2");
    EXPECT_FLOAT_EQ (vela::ui::fonts::title (30.0f).getHeight(), 30.0f);

    // The text face is the embedded Inter whatever the machine has installed; bold is its own file.
    for (const bool bold : { false, true })
    {
        const auto font = vela::ui::fonts::body (11.0f, bold);
        // The font must hold the very typeface object inter returns, so a same-named installed
        // face would not pass.
        EXPECT_EQ (font.getTypefacePtr(), vela::ui::fonts::inter (bold));
        EXPECT_EQ (font.getTypefaceName(), "Inter");
        EXPECT_EQ (font.getTypefaceStyle(), bold ? "Bold" : "Regular");
        EXPECT_FLOAT_EQ (font.getHeight(), 11.0f);
    }
    // Bold must render wider than regular, showing a separate bold face rather than the regular
    // one reused.
    EXPECT_GT (vela::ui::fonts::body (11.0f, true).getStringWidthFloat ("DISTORTION"),
               vela::ui::fonts::body (11.0f, false).getStringWidthFloat ("DISTORTION"));
}
} // namespace
