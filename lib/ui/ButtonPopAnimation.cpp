/*
 * Eases the hover and press amounts towards targets taken from the button state, and publishes
 * them as button properties for the painter. The vblank attachment calls step every frame, and the
 * destructor clears both properties.
 */
#include "ui/ButtonPopAnimation.h"

#include <cmath>

namespace vela::ui
{
namespace
{
constexpr double kMaxStepSeconds = 0.05;
constexpr float kHoverRate = 18.0f;
constexpr float kPressRate = 40.0f;
constexpr float kSnapDistance = 0.005f;
constexpr float kStillDistance = 0.000001f;

float approach (float value, float target, float rate, float seconds)
{
    // The fraction covered depends only on elapsed time: at rate 18 and 1/60 s, 1 - e^-0.3 ≈ 0.26
    // of the gap closes. Within 0.005 of the target, the value snaps so that it settles.
    const auto next = value + (target - value) * (1.0f - std::exp (-rate * seconds));
    return std::abs (target - next) <= kSnapDistance ? target : next;
}
} // namespace

ButtonPopAnimation::ButtonPopAnimation (juce::Button& b) : button (b) {}

ButtonPopAnimation::~ButtonPopAnimation()
{
    auto& properties = button.getProperties();
    properties.remove (hoverId());
    properties.remove (pressId());
}

const juce::Identifier& ButtonPopAnimation::hoverId()
{
    static const juce::Identifier id { "neoPopHover" };
    return id;
}

const juce::Identifier& ButtonPopAnimation::pressId()
{
    static const juce::Identifier id { "neoPopPress" };
    return id;
}

void ButtonPopAnimation::step (double nowMs)
{
    // A clock that goes backwards gives 0, and a long stall such as two seconds counts as 0.05 s.
    const auto seconds = static_cast<float> (juce::jlimit (0.0, kMaxStepSeconds, (nowMs - lastMs) / 1000.0));
    lastMs = nowMs;

    const auto state = button.getState();
    // Any state but normal (mouse over or down) counts as hovered.
    const auto hoverTarget = state != juce::Button::buttonNormal ? 1.0f : 0.0f;
    const auto pressTarget = state == juce::Button::buttonDown ? 1.0f : 0.0f;

    const auto nextHover = approach (hover, hoverTarget, kHoverRate, seconds);
    const auto nextPress = approach (press, pressTarget, kPressRate, seconds);

    // Once both values stop moving, nothing is set or repainted, so an idle button costs little
    // per frame.
    if (std::abs (nextHover - hover) <= kStillDistance && std::abs (nextPress - press) <= kStillDistance)
        return;

    hover = nextHover;
    press = nextPress;

    auto& properties = button.getProperties();
    properties.set (hoverId(), static_cast<double> (hover));
    properties.set (pressId(), static_cast<double> (press));
    button.repaint();
}
} // namespace vela::ui
