/*
 * Draws JUCE buttons, text editors, bubbles and tooltips in the neo style. Buttons read animated
 * hover and press amounts from component properties, falling back to the button's state. popBlock
 * turns those amounts into the face rectangle, and drawButtonBackground and drawButtonText both
 * use it so the text moves with the face. getTooltipBounds and drawTooltip share tooltipLayout, so
 * the space reserved matches what is drawn. Fonts come from fontProvider when set, else the
 * embedded body face.
 */
#include "ui/NeoLookAndFeel.h"

#include "ui/ButtonPopAnimation.h"
#include "ui/Fonts.h"

#include <cmath>

namespace vela::ui
{
namespace
{
// Pixels at the right and bottom kept free for the hard shadow; the shadow rectangle itself starts
// at twice this offset.
constexpr float kShadowOffset = 4.0f;
// Face colour for a translucent button whose on colour is itself not opaque.
constexpr juce::uint32 kTranslucentFaceFallback = 0xFF252525;
constexpr float kTooltipFontHeight = 13.0f;
constexpr float kTooltipMaxTextWidth = 300.0f;
constexpr int kTooltipPadX = 9;
constexpr int kTooltipPadY = 6;
constexpr int kTooltipShadow = 4;

float amountOr (const juce::Button& button, const juce::Identifier& id, bool fallback)
{
    // A property set by the animation wins over the button's state even when it is 0, so a fade in
    // progress is not cut short by the state.
    if (const auto* value = button.getProperties().getVarPointer (id))
        return static_cast<float> (static_cast<double> (*value));

    return fallback ? 1.0f : 0.0f;
}
} // namespace

const juce::Identifier& NeoLookAndFeel::fontHeightId()
{
    static const juce::Identifier id { "vela_fontHeight" };
    return id;
}

float NeoLookAndFeel::hoverAmount (const juce::Button& button)
{
    // Without an animation property, any state other than normal (over or down) counts as full
    // hover.
    return amountOr (button, ButtonPopAnimation::hoverId(), button.getState() != juce::Button::buttonNormal);
}

float NeoLookAndFeel::pressAmount (const juce::Button& button)
{
    return amountOr (button, ButtonPopAnimation::pressId(), button.isDown());
}

juce::Rectangle<float> NeoLookAndFeel::popBlock (const juce::Button& button)
{
    const auto hover = hoverAmount (button);
    const auto press = pressAmount (button);
    const auto bounds = button.getLocalBounds().toFloat();

    const auto faceWidth = juce::jmax (0.0f, bounds.getWidth() - kShadowOffset);
    const auto faceHeight = juce::jmax (0.0f, bounds.getHeight() - kShadowOffset);
    // Example for a 100x40 button: hover 0, press 0 gives lift 2, inset 2, shift 2, face (4,4)
    // 88x32; hover 1, press 0 gives face (0,0) 96x36; hover 1, press 1 gives inset 3, shift 4,
    // face (7,7) 90x30.
    const auto lift = 2.0f * (1.0f - hover);
    const auto inset = 3.0f * press + lift;
    // Shift moves from the lift towards the shadow offset as press goes from 0 to 1, so a full
    // press pushes the face 4 pixels into its shadow.
    const auto shift = lift + (kShadowOffset - lift) * press;

    return { bounds.getX() + inset + shift, bounds.getY() + inset + shift, juce::jmax (0.0f, faceWidth - 2.0f * inset),
             juce::jmax (0.0f, faceHeight - 2.0f * inset) };
}

juce::Font NeoLookAndFeel::neoFont (float height, bool bold) const
{
    if (fontProvider)
        return fontProvider (height, bold);

    return fonts::body (height, bold);
}

void NeoLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool,
                                           bool)
{
    const auto hover = hoverAmount (button);
    const auto press = pressAmount (button);
    const auto face = popBlock (button);
    const auto bounds = button.getLocalBounds().toFloat();
    // The shadow runs from twice the offset to the bottom-right edge, so only the part the face
    // does not cover shows.
    const juce::Rectangle<float> shadow { bounds.getX() + 2.0f * kShadowOffset, bounds.getY() + 2.0f * kShadowOffset,
                                          juce::jmax (0.0f, bounds.getWidth() - 2.0f * kShadowOffset),
                                          juce::jmax (0.0f, bounds.getHeight() - 2.0f * kShadowOffset) };

    // A translucent button draws nothing until the hover amount reaches 0.01, then fades in a
    // shadow and an opaque face with hover; the shadow fades out again as press rises.
    if (! backgroundColour.isOpaque())
    {
        if (hover < 0.01f)
            return;

        g.setColour (juce::Colours::black.withAlpha ((1.0f - press) * hover));
        g.fillRect (shadow);

        auto onColour = button.findColour (juce::TextButton::buttonOnColourId);
        if (! onColour.isOpaque())
            onColour = juce::Colour (kTranslucentFaceFallback);

        g.setColour (onColour.withAlpha (hover));
        g.fillRect (face);
        return;
    }

    g.setColour (juce::Colours::black.withAlpha (1.0f - press));
    g.fillRect (shadow);
    // The face brightens by up to 0.08 with hover and not at all when fully pressed, while the
    // shadow fades out as press nears 1.
    g.setColour (backgroundColour.brighter (hover * 0.08f * (1.0f - press)));
    g.fillRect (face);
    g.setColour (juce::Colours::black);
    g.drawRect (face, 2.0f);
}

juce::Font NeoLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto& requested = button.getProperties()[fontHeightId()];
    // Only a numeric property overrides; otherwise the height is 42% of the button's, kept within
    // 14..19: a 30-pixel button gives 12.6, raised to 14, and a 40-pixel one 16.8.
    const auto height = (requested.isInt() || requested.isInt64() || requested.isDouble())
                            ? static_cast<float> (static_cast<double> (requested))
                            : juce::jlimit (14.0f, 19.0f, static_cast<float> (buttonHeight) * 0.42f);
    return neoFont (height, true);
}

void NeoLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));

    // Blending from the off to the on colour by the hover amount animates the text together with
    // the face.
    auto colour = button.findColour (juce::TextButton::textColourOffId)
                      .interpolatedWith (button.findColour (juce::TextButton::textColourOnId), hoverAmount (button));
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    g.setColour (colour);
    // Centring in popBlock rather than the bounds keeps the text on the face as it lifts and
    // sinks.
    g.drawText (button.getButtonText(), popBlock (button).toNearestInt(), juce::Justification::centred, true);
}

void NeoLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

void NeoLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Passing true counts focus in any child of the editor, so the focused outline stays on while
    // an inner component has focus.
    const auto id = editor.hasKeyboardFocus (true) ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId;
    g.setColour (editor.findColour (id));
    g.drawRect (0, 0, width, height, 1);
}

void NeoLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                                 const juce::Rectangle<float>& body)
{
    // The arrow's base is at most 15 pixels and at most a fifth of either side of the body.
    const auto arrowBaseWidth = juce::jmin (15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f);
    // The area addBubble may use is the body widened to take in a 2-pixel square at the tip, so
    // the arrow can reach it.
    const auto maximumArea = body.getUnion (juce::Rectangle<float> (2.0f, 2.0f).withCentre (tip));

    juce::Path outline;
    // A corner size of 0 gives square corners; reducing the body by 1 keeps half of the 2-pixel
    // stroke inside the bubble's bounds.
    outline.addBubble (body.reduced (1.0f), maximumArea, tip, 0.0f, arrowBaseWidth);

    g.setColour (bubble.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillPath (outline);
    g.setColour (bubble.findColour (juce::BubbleComponent::outlineColourId));
    g.strokePath (outline, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::TextLayout NeoLookAndFeel::tooltipLayout (const juce::String& text) const
{
    const auto colour = findColour (juce::TooltipWindow::textColourId);
    // Requiring nameEnd above 0 leaves a tip that starts with ": " unsplit; when split, the colon
    // goes with the bold name and the text from the space onwards is regular.
    const auto nameEnd = text.indexOf (": ");

    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::topLeft);
    if (nameEnd > 0)
    {
        attributed.append (text.substring (0, nameEnd + 1), neoFont (kTooltipFontHeight, true), colour);
        attributed.append (text.substring (nameEnd + 1), neoFont (kTooltipFontHeight, false), colour);
    }
    else
    {
        attributed.append (text, neoFont (kTooltipFontHeight, false), colour);
    }

    juce::TextLayout layout;
    // Lines are balanced in length rather than filled greedily, wrapping at 300 pixels.
    layout.createLayoutWithBalancedLineLengths (attributed, kTooltipMaxTextWidth);
    return layout;
}

juce::Rectangle<int> NeoLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> position,
                                                       juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (tipText);
    // Example: a layout of 120.3x15.2 gives 121 + 18 + 4 = 143 wide and 16 + 12 + 4 = 32 high.
    const auto w = static_cast<int> (std::ceil (layout.getWidth())) + 2 * kTooltipPadX + kTooltipShadow;
    const auto h = static_cast<int> (std::ceil (layout.getHeight())) + 2 * kTooltipPadY + kTooltipShadow;

    // The tip goes left of the pointer when it is in the right half of the parent, else 24 pixels
    // to its right; above when it is in the lower half, else 6 pixels below. It is then pushed
    // inside the parent.
    return juce::Rectangle<int> (position.x > parentArea.getCentreX() ? position.x - (w + 12) : position.x + 24,
                                 position.y > parentArea.getCentreY() ? position.y - (h + 6) : position.y + 6, w, h)
        .constrainedWithin (parentArea);
}

void NeoLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // The face leaves the shadow strip free at right and bottom and never goes below zero size.
    const juce::Rectangle<int> face (0, 0, juce::jmax (0, width - kTooltipShadow), juce::jmax (0, height - kTooltipShadow));

    g.setColour (juce::Colours::black);
    g.fillRect (face.translated (kTooltipShadow, kTooltipShadow));
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRect (face);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (face, 2);

    // Laying the text out again with tooltipLayout keeps it the same size getTooltipBounds
    // measured.
    tooltipLayout (text).draw (g, face.reduced (kTooltipPadX, kTooltipPadY).toFloat());
}
} // namespace vela::ui
