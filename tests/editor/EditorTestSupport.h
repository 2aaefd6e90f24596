#pragma once

#include "engine/HavoclineProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A fixture with JUCE's GUI runtime and a real processor, for tests of the editor's parts. */
class EditorTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<HavoclineProcessor> processor = std::make_unique<HavoclineProcessor>();
    juce::AudioProcessorValueTreeState& state = processor->parameters;

    /** The plain (denormalised) value of parameter @p id. */
    float valueOf (const juce::String& id) const { return state.getRawParameterValue (id)->load(); }

    /** Sets parameter @p id to the plain value @p value, notifying listeners. */
    void setValue (const juce::String& id, float value)
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
};

/** A mouse event on @p component at @p position (local), as the mouse source delivers it:
    @p pressedAt is where the button went down. */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::Point<float> pressedAt,
                                 juce::ModifierKeys modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             pressedAt,
             now,
             clicks,
             false };
}

/** A left-button press at @p position (local to @p component) with @p component as the source. */
inline juce::MouseEvent pressAt (juce::Component& component, juce::Point<float> position)
{
    return mouseAt (component, position, position);
}

/** A left click in the middle of @p button, as the mouse delivers it. */
inline void clickButton (juce::Button& button)
{
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    auto& component = static_cast<juce::Component&> (button);
    component.mouseDown (mouseAt (button, centre, centre));
    component.mouseUp (mouseAt (button, centre, centre, {}));
}

/** Paints @p component (with its children) into a new image with the software renderer. */
inline juce::Image paintComponent (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

/** Number of pixels in @p area of @p image for which @p predicate holds. */
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& predicate)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++count;
    return count;
}
