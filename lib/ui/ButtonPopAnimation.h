#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vela::ui
{
/** Eases a neo button's hover and press amounts towards its state on every display refresh
        and hands them to the drawing code through the button's "neoPopHover" and "neoPopPress"
        properties. Message thread. The button must outlive the animation; destroying the
        animation removes both properties, so the button then draws its plain state. */
class ButtonPopAnimation
{
public:
    /** Starts animating @p button at once. */
    explicit ButtonPopAnimation (juce::Button& button);
    ~ButtonPopAnimation();

    /** Identifier of the "neoPopHover" property (0..1), created on first use. */
    static const juce::Identifier& hoverId();

    /** Identifier of the "neoPopPress" property (0..1), created on first use. */
    static const juce::Identifier& pressId();

    /** One frame at @p nowMs (monotonic milliseconds). The display refresh calls it with the
            high-resolution counter; tests drive it with their own times. The step between two
            frames counts as at most 50 ms. Repaints the button only while a value moves. */
    void step (double nowMs);

    /** The current animated amounts, 0..1. */
    float getHover() const noexcept { return hover; }
    float getPress() const noexcept { return press; }

private:
    juce::Button& button;
    float hover = 0.0f;
    float press = 0.0f;
    double lastMs = juce::Time::getMillisecondCounterHiRes();
    juce::VBlankAttachment vblank { &button, [this] { step (juce::Time::getMillisecondCounterHiRes()); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonPopAnimation)
};
} // namespace vela::ui
