/*
 * Draws and wires the global gain knobs. Look paints the value arc, the disc, the pointer and a
 * shadowless square value bubble. GainKnob lays the slider out above its caption, binds it to its
 * parameter, and shows the bubble while the value is dragged. The knob owns the look and detaches
 * it from the slider in its destructor.
 */
#include "editor/GainKnob.h"

#include "editor/ControlTips.h"
#include "ui/Fonts.h"

namespace
{
// Height of the caption strip; a knob shorter than this gives its whole height to the caption and
// none to the slider.
constexpr int kCaptionHeight = 12;
} // namespace

void GainKnob::Look::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>&,
                                 const juce::Rectangle<float>& body)
{
    // A 2-pixel stroke is centred on the box edge, so the 1-pixel inset keeps the whole outline
    // inside the body.
    const auto box = body.reduced (1.0f);
    g.setColour (faceColour);
    g.fillRect (box);
    g.setColour (outlineColour);
    g.drawRect (box, 2.0f);
}

void GainKnob::Look::setComponentEffectForBubbleComponent (juce::BubbleComponent& valueBubble)
{
    valueBubble.setComponentEffect (nullptr);
}

void GainKnob::Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                       float rotaryStartAngle, float rotaryEndAngle, juce::Slider& knobSlider)
{
    const auto colour = knobSlider.findColour (juce::Slider::thumbColourId);
    const auto centre = juce::Point<float> (static_cast<float> (x) + static_cast<float> (width) * 0.5f,
                                            static_cast<float> (y) + static_cast<float> (height) * 0.5f);
    // The 1.5-pixel inset leaves room for the outer half of the 2-pixel arc stroke; the disc sits
    // 4 pixels inside the arc.
    const auto outerRadius = static_cast<float> (juce::jmin (width, height)) * 0.5f - 1.5f;
    const auto discRadius = outerRadius - 4.0f;

    // Clamps the proportion to 0..1 first, so an origin outside the range pins to an end of the
    // travel.
    const auto angleAt = [&] (double proportion)
    { return rotaryStartAngle + static_cast<float> (juce::jlimit (0.0, 1.0, proportion)) * (rotaryEndAngle - rotaryStartAngle); };
    const auto angle = angleAt (sliderPos);
    // With an origin, the arc runs between that value's angle and the current one, so a gain at -6
    // dB draws back from 0 dB; without one, it starts at the start of the travel.
    const auto origin = angleAt (arcOrigin ? knobSlider.valueToProportionOfLength (*arcOrigin) : 0.0);

    if (outerRadius > 0.0f)
    {
        juce::Path arc;
        // jmin and jmax let the arc run forward whichever side of the origin the value is on.
        arc.addCentredArc (centre.x, centre.y, outerRadius, outerRadius, 0.0f, juce::jmin (angle, origin),
                           juce::jmax (angle, origin), true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (2.0f));
    }

    if (discRadius > 0.0f)
    {
        const auto disc = juce::Rectangle<float> (discRadius * 2.0f, discRadius * 2.0f).withCentre (centre);
        g.setColour (faceColour);
        g.fillEllipse (disc);
        g.setColour (colour);
        g.drawEllipse (disc, 2.0f);
    }

    juce::Path pointer;
    // A 2.5-wide bar pointing up from 3 pixels inside the rim, 55% of the radius long, is then
    // rotated to the angle and moved to the centre.
    pointer.addRectangle (-1.25f, 3.0f - discRadius, 2.5f, 0.55f * discRadius);
    g.setColour (colour);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centre));
}

juce::Font GainKnob::Look::getSliderPopupFont (juce::Slider&)
{
    return vela::ui::fonts::body (11.0f, true);
}

int GainKnob::Look::getSliderPopupPlacement (juce::Slider&)
{
    return juce::BubbleComponent::below;
}

GainKnob::GainKnob (const juce::String& label, juce::AudioProcessorValueTreeState& state, const juce::String& paramId,
                    juce::Colour accent, const Style& style)
    : title (label.toUpperCase())
{
    look->arcOrigin = style.arcOrigin;
    look->outlineColour = accent;

    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setTextValueSuffix (style.suffix);
    slider.setNumDecimalPlacesToDisplay (juce::jmax (0, style.decimals));
    slider.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    slider.setLookAndFeel (look.get());
    slider.setColour (juce::Slider::thumbColourId, accent);
    // Per setCaptionColour(), this colour also colours the value bubble's text, so the two start
    // out matching.
    slider.setColour (juce::TooltipWindow::textColourId, captionColour);
    slider.setTooltip (ControlTips::forKey (paramId));
    look->setComponentEffectForBubbleComponent (bubble);
    // A turn of the wheel is a drag of its own, from start to end.
    slider.onDragStart = [this] { bubble.show(); };
    // Only a bubble that is already showing is refreshed, so value changes outside a drag leave it
    // hidden.
    slider.onValueChange = [this]
    {
        if (bubble.isVisible())
            bubble.show();
    };
    slider.onDragEnd = [this] { bubble.hideSoon(); };
    addAndMakeVisible (slider);

    // Without the parameter the knob stays unattached: it turns but drives nothing.
    if (auto* parameter = state.getParameter (paramId))
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, state.undoManager);

    // After attaching: the attachment sets the parameter's default as the reset value.
    slider.setDoubleClickReturnValue (true, style.resetValue);
}

GainKnob::~GainKnob()
{
    // The attachment goes first, and the slider is detached from the look before the members are
    // destroyed.
    attachment.reset();
    slider.setLookAndFeel (nullptr);
}

void GainKnob::setCaptionColour (juce::Colour colour)
{
    captionColour = colour;
    slider.setColour (juce::TooltipWindow::textColourId, colour);
    repaint();
}

void GainKnob::paint (juce::Graphics& g)
{
    // jmin keeps the caption inside a knob shorter than the strip.
    const auto captionHeight = juce::jmin (getHeight(), kCaptionHeight);
    g.setColour (captionColour);
    g.setFont (vela::ui::fonts::body (9.0f, true));
    g.drawText (title, 0, getHeight() - captionHeight, getWidth(), captionHeight, juce::Justification::centred, false);
}

void GainKnob::resized()
{
    // The slider fills everything above the caption strip: a knob 60 pixels high gives the slider
    // 48.
    slider.setBounds (0, 0, getWidth(), getHeight() - juce::jmin (getHeight(), kCaptionHeight));
}
