/*
 * Builds one canvas of the editor's controls, bound to a processor's parameters and themed, for
 * snapshots. The constructor creates the panels, gain knobs, feedback chips and three settings
 * buttons, and themes them. It then installs the look-and-feel, runs layOut once and poses two of
 * the buttons. layOut places each child and records a named rectangle for each part in items, and
 * it also sizes the component. paint draws the backgrounds, labels and shadows that the children
 * sit on, and callers read getItems() to cut each part out of a rendered image.
 */
#include "Gallery.h"

#include "editor/EditorIcons.h"
#include "editor/PanelBindings.h"
#include "editor/ThemeStyling.h"
#include "ui/Contrast.h"
#include "ui/Fonts.h"

using namespace vela::engine;

namespace snapshot
{
namespace
{
constexpr int kMargin = 20;
constexpr int kGap = 20;
// Offset of each hard shadow, right and down; item rectangles are widened by it so their crops
// take in the shadow.
constexpr int kShadow = 4;
constexpr int kPanelHeight = 180;
constexpr int kStripHeight = 24;
// Top of the lower row; the header panel ends at 44 + 96 = 140, which leaves 30 px between the
// two.
constexpr int kRowTop = 170;

/** A panel with a hard shadow in @p shadow, filled with @p surface and outlined in black. */
void paintPanel (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour shadow, juce::Colour surface)
{
    // The shadow is the same rectangle shifted 4 px right and down, painted first so the surface
    // covers all but an L-shaped edge of it.
    g.setColour (shadow);
    g.fillRect (area.translated (kShadow, kShadow));
    g.setColour (surface);
    g.fillRect (area);
    g.setColour (juce::Colours::black);
    g.drawRect (area, 1);
}
} // namespace

Gallery::Gallery (HavoclineProcessor& processor, const HavoclineTheme& galleryTheme, const juce::String& name)
    : theme (galleryTheme),
      themeName (name)
{
    auto& state = processor.parameters;

    // Panels follow editorPanels() order, so index 0 is the distortion group, which layOut and
    // paint treat apart from the rest.
    for (size_t i = 0; i < panels.size(); ++i)
        panels[i] = makePanel (editorPanels()[i], state, theme);

    for (size_t i = 0; i < gainKnobs.size(); ++i)
    {
        const auto& knob = globalKnobs()[i];
        // Every knob takes the same global accent; caption, parameter and style come from
        // globalKnobs() at the same index.
        gainKnobs[i] = std::make_unique<GainKnob> (knob.caption, state, knob.paramId, juce::Colour (kGlobalKnobAccent),
                                                   knob.style);
    }

    // Chips are measured before layOut, which reads their totalWidth to right-align them in the
    // distortion strip.
    feedbackChips.measureChips();
    feedbackChips.attach (state, Band::Mid);

    for (auto& button : settingsButtons)
    {
        button = std::make_unique<NeoIconButton> ("Settings", kSettingsGearSvg, 6.0f);
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        applyThemeToSettingsButton (*button, theme);
        addAndMakeVisible (*button);
    }

    for (auto& group : panels)
    {
        applyThemeToGroup (*group, group->getAccentColour(), theme);
        addAndMakeVisible (*group);
    }

    for (auto& knob : gainKnobs)
    {
        applyThemeToGainKnob (*knob, theme);
        addAndMakeVisible (*knob);
    }

    applyThemeToChips (feedbackChips, theme);
    addAndMakeVisible (feedbackChips);

    // The palette is given to the look-and-feel before it is installed on the gallery, and both
    // happen before the children are laid out.
    lookAndFeel.setBasePalette (theme);
    setLookAndFeel (&lookAndFeel);
    layOut();

    // Posed after layout: button 0 stays at rest, 1 is hovered and 2 is pressed, matching the
    // rest, hover and press stems layOut gave them.
    settle (*settingsButtons[1], juce::Button::buttonOver);
    settle (*settingsButtons[2], juce::Button::buttonDown);
}

Gallery::~Gallery()
{
    // Detaches the member look-and-feel before it is destroyed with the gallery, so the component
    // no longer refers to it.
    setLookAndFeel (nullptr);
}

void Gallery::settle (NeoIconButton& button, juce::Button::ButtonState buttonState)
{
    button.setState (buttonState);
    auto& animation = button.getPopAnimation();
    // Steps the pop animation at 0, 16, ... 2000 ms, 126 steps, so it has settled in the new state
    // before anything renders.
    for (double ms = 0.0; ms <= 2000.0; ms += 16.0)
        animation.step (ms);
}

void Gallery::layOut()
{
    // Header panel: the three global knobs and the settings button in its three states.
    headerPanel = { kMargin, 44, 380, 96 };
    // Knobs sit 30 px into the header: y = 44 + 30 = 74, at x = 44, 100 and 156, 56 px apart.
    const auto knobTop = headerPanel.getY() + 30;
    int knobX = headerPanel.getX() + 24;
    for (auto& knob : gainKnobs)
    {
        knob->setBounds (knobX, knobTop, 32, 44);
        knobX += 56;
    }
    // One crop for all three knobs: x 32, y 66, 168 wide (three 56 px slots) and 60 tall.
    items.push_back ({ "gain-knobs", { headerPanel.getX() + 12, knobTop - 8, 3 * 56, 60 } });

    static constexpr std::array<const char*, 3> buttonStems { "settings-button-rest", "settings-button-hover",
                                                              "settings-button-press" };
    // Buttons start at x 232 and step 56 px, so the third ends at 344 + 36 = 380, inside the
    // header's right edge at 400.
    int buttonX = headerPanel.getX() + 212;
    for (size_t i = 0; i < settingsButtons.size(); ++i)
    {
        settingsButtons[i]->setBounds (buttonX, knobTop, 36, 32);
        items.push_back ({ buttonStems[i], settingsButtons[i]->getBounds().expanded (6) });
        buttonX += 56;
    }

    // Lower row: the distortion block with the chips in its strip, then the module panels.
    auto& distortionGroup = *panels[0];
    // The block is the group's natural width plus 8 px on each side; the group sits below the 24
    // px title strip and fills the rest of the height.
    distortionBlock = { kMargin, kRowTop, distortionGroup.getNaturalWidth() + 16, kPanelHeight };
    distortionGroup.setBounds (distortionBlock.getX() + 8, kRowTop + kStripHeight, distortionGroup.getNaturalWidth(),
                               kPanelHeight - kStripHeight);
    // Chips are right-aligned 8 px in from the block's right edge and 4 px below its top, so their
    // 16 px height stays inside the strip.
    feedbackChips.setBounds (distortionBlock.getRight() - feedbackChips.totalWidth - 8, kRowTop + 4, feedbackChips.totalWidth,
                             16);
    // A negative trim extends the crop 4 px right and down so it takes in the hard shadow.
    items.push_back ({ "distortion-group", distortionBlock.withTrimmedRight (-kShadow).withTrimmedBottom (-kShadow) });
    items.push_back ({ "feedback-chips", feedbackChips.getBounds().expanded (4) });

    int x = distortionBlock.getRight() + kGap;
    for (size_t i = 1; i < panels.size(); ++i)
    {
        auto& group = *panels[i];
        group.setBounds (x, kRowTop, group.getNaturalWidth(), kPanelHeight);
        items.push_back ({ "module-" + juce::String (editorPanels()[i].title).toLowerCase(),
                           group.getBounds().withTrimmedRight (-kShadow).withTrimmedBottom (-kShadow) });
        x += group.getNaturalWidth() + kGap;
    }

    // x has run one gap past the last panel, so the width is the last right edge plus shadow and
    // margin; the height is 170 + 180 + 4 + 20 = 374.
    setSize (x - kGap + kShadow + kMargin, kRowTop + kPanelHeight + kShadow + kMargin);
}

void Gallery::paint (juce::Graphics& g)
{
    const auto inks = ThemeInks::of (theme);
    g.fillAll (theme.background);

    // Title ink is chosen for contrast against the theme background.
    g.setColour (vela::ui::readableInk (theme.background));
    g.setFont (vela::ui::fonts::title (20.0f));
    g.drawText ("VELA DISTORTION  /  " + themeName.toUpperCase(), kMargin, 8, getWidth() - 2 * kMargin, 28,
                juce::Justification::centredLeft, true);

    paintPanel (g, headerPanel, theme.accent, theme.surface);
    g.setColour (inks.secondaryText);
    g.setFont (vela::ui::fonts::body (11.0f, true));
    g.drawText ("GLOBAL KNOBS", headerPanel.getX() + 12, headerPanel.getY() + 6, 160, 16, juce::Justification::centredLeft);
    g.drawText ("SETTINGS: REST / HOVER / PRESS", headerPanel.getX() + 200, headerPanel.getY() + 6, 176, 16,
                juce::Justification::centredLeft, true);

    // The distortion block is painted here because its group is inset inside it; the strip then
    // covers the top of the surface.
    paintPanel (g, distortionBlock, theme.accentDist, theme.surface);
    g.setColour (theme.accentDist);
    g.fillRect (distortionBlock.withHeight (kStripHeight));
    g.setColour (juce::Colours::white);
    g.setFont (vela::ui::fonts::body (13.0f, true));
    // jmax keeps the text width from going negative should the block be narrower than 11 px.
    g.drawText ("DISTORTION", distortionBlock.getX() + 8, distortionBlock.getY(), juce::jmax (0, distortionBlock.getWidth() - 11),
                kStripHeight, juce::Justification::centredLeft, true);
    g.setColour (juce::Colours::black);
    // Drawn again because the strip fill covered the top of the outline that paintPanel drew.
    g.drawRect (distortionBlock, 1);

    // Module panels paint their own surface; only their 4 px shadow, in each panel's accent
    // colour, is painted here, beneath the child.
    for (size_t i = 1; i < panels.size(); ++i)
    {
        g.setColour (panels[i]->getAccentColour());
        g.fillRect (panels[i]->getBounds().translated (kShadow, kShadow));
    }
}
} // namespace snapshot
