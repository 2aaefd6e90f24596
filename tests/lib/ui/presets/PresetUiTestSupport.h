#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A left-button mouse event at @p position (local to @p component), originating there, as the
    mouse source delivers it. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             position,
             now,
             1,
             false };
}

/** A press and release in the middle of @p button: a click as the user makes it. */
inline void clickButton (juce::Button& button)
{
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    auto& component = static_cast<juce::Component&> (button); // the handlers are public there
    component.mouseDown (mouseEventAt (button, centre));
    component.mouseUp (mouseEventAt (button, centre));
}

/** Paints @p component with its children into a new image with the software renderer. */
inline juce::Image paintComponent (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}
