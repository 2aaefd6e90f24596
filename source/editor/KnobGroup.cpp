/*
 * Builds one module panel from a list of bindings: a LabelledKnob for each binding, bound to that
 * parameter's banded identifier, plus a PowerToggleButton attached to the power parameter when one
 * is named. setBand and setKnobParameter rebind the faders through bandedID, and attachPower
 * re-reads the toggle so that the enabled flag and the dimming follow the parameter. Mouse events
 * on the header go to the owner's callbacks in the parent's coordinates. resized lays the faders
 * out in fixed-width columns below the header.
 */
#include "editor/KnobGroup.h"

#include "editor/ControlTips.h"
#include "ui/Fonts.h"

#include <cmath>

using namespace vela::engine;

namespace
{
// The height reserved above the faders; the painted strip uses 24 of these 30 pixels.
constexpr int kHeaderHeight = 30;
constexpr int kHeaderlessMargin = 6;
constexpr int kHeaderStripHeight = 24;
constexpr int kHeaderPressLimit = 24;
constexpr int kDragCursorLimit = 25;
// Alpha for the faders, header strip and title of a bypassed module.
constexpr float kBypassedAlpha = 0.4f;
} // namespace

KnobGroup::KnobGroup (const juce::String& groupTitle, std::vector<KnobBinding> knobBindings,
                      juce::AudioProcessorValueTreeState& tree, juce::Colour accentColour, const juce::String& powerId)
    : state (tree),
      bindings (std::move (knobBindings)),
      powerParamId (powerId),
      accent (accentColour),
      title (groupTitle.toUpperCase()),
      headerTip (ControlTips::forKey (ControlTips::Keys::panelPrefix + groupTitle.toLowerCase()))
{
    // knobs is filled in binding order, so knobs[i] matches bindings[i]; setBand indexes both
    // together on that basis.
    for (const auto& binding : bindings)
    {
        knobs.push_back (std::make_unique<LabelledKnob> (binding.label, state, bandedID (binding.paramId, band), accent));
        knobs.back()->setTooltip (ControlTips::forKey (binding.paramId));
        addAndMakeVisible (*knobs.back());
    }

    if (powerParamId.isNotEmpty())
    {
        powerButton = std::make_unique<PowerToggleButton>();
        powerButton->setClickingTogglesState (true);
        powerButton->setTooltip (ControlTips::forKey (powerParamId));
        powerButton->textColour = juce::Colours::white;
        // By the time onClick runs, clickingTogglesState has already flipped the toggle, so
        // powerClicked reads the new state.
        powerButton->onClick = [this] { powerClicked(); };
        addAndMakeVisible (*powerButton);
        // attachPower needs powerButton to exist already; it also sets the initial enabled state
        // from the parameter.
        attachPower();
    }
}

KnobGroup::~KnobGroup()
{
    // The attachment is released first, while the button it is bound to still exists, and onClick
    // is cleared before the members are destroyed.
    powerAttachment.reset();
    if (powerButton != nullptr)
        powerButton->onClick = nullptr;
}

void KnobGroup::attachPower()
{
    powerAttachment.reset();

    // If the banded power parameter is missing, the button stays unattached and enabled takes
    // whatever toggle state the button already holds.
    if (auto* parameter = state.getParameter (bandedID (powerParamId, band)))
        powerAttachment = std::make_unique<juce::ButtonParameterAttachment> (*parameter, *powerButton, state.undoManager);

    // The attachment sets the button's toggle from the parameter when it is created, so reading it
    // here gives this band's on state.
    enabled = powerButton->getToggleState();
    showEnabled (enabled);
    powerButton->repaint();
}

void KnobGroup::powerClicked()
{
    const auto isOn = powerButton->getToggleState();
    // A click that leaves the state as it was repaints nothing.
    if (isOn == enabled)
        return;

    enabled = isOn;
    showEnabled (enabled);
}

void KnobGroup::showEnabled (bool isEnabled)
{
    for (auto& knob : knobs)
        knob->setAlpha (isEnabled ? 1.0f : kBypassedAlpha);

    repaint();
}

void KnobGroup::setBand (Band newBand)
{
    band = newBand;

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->bind (bandedID (bindings[i].paramId, band));

    if (powerButton != nullptr)
        attachPower();
}

void KnobGroup::setKnobParameter (int index, const juce::String& baseId)
{
    // An index out of range is ignored. The base identifier is stored without a band suffix, so a
    // later setBand applies the new band to it.
    if (! juce::isPositiveAndBelow (index, getNumKnobs()))
        return;

    bindings[static_cast<size_t> (index)].paramId = baseId;
    knobs[static_cast<size_t> (index)]->bind (bandedID (baseId, band));
    knobs[static_cast<size_t> (index)]->setTooltip (ControlTips::forKey (baseId));
}

void KnobGroup::setAccentColour (juce::Colour newAccent)
{
    accent = newAccent;

    for (auto& knob : knobs)
    {
        knob->getSlider().setColour (juce::Slider::thumbColourId, accent);
        knob->getNameLabel().setColour (juce::Label::textColourId, accent);

        auto& valueLabel = knob->getValueLabel();
        const auto ink = knob->ink;
        // Perceived brightness from the weighted squares of the channels: white ink gives
        // sqrt(1.0) = 1 and black editing text; ink 0xFF141414 gives about 0.078 and white text.
        const auto perceived = std::sqrt (0.241f * ink.getFloatRed() * ink.getFloatRed()
                                          + 0.691f * ink.getFloatGreen() * ink.getFloatGreen()
                                          + 0.068f * ink.getFloatBlue() * ink.getFloatBlue());
        valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, ink);
        valueLabel.setColour (juce::Label::textWhenEditingColourId,
                              perceived >= 0.5f ? juce::Colours::black : juce::Colours::white);
        valueLabel.setColour (juce::Label::outlineWhenEditingColourId, accent);
        knob->repaint();
    }

    if (powerButton != nullptr)
    {
        powerButton->textColour = juce::Colours::white;
        powerButton->repaint();
    }

    repaint();
}

juce::String KnobGroup::getTooltip()
{
    // Returning empty text over the faders, or in a headerless group, shows no header tooltip.
    return ! headerless && getMouseXYRelative().y < kDragCursorLimit ? headerTip : juce::String();
}

void KnobGroup::mouseMove (const juce::MouseEvent& e)
{
    if (headerless)
        return;

    setMouseCursor (e.y < kDragCursorLimit ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
}

void KnobGroup::mouseDown (const juce::MouseEvent& e)
{
    if (e.y > kHeaderPressLimit || ! onHeaderMouseDown)
        return;

    // Only presses within the header reach the owner; without a parent, the event is passed on in
    // this group's own coordinates.
    onHeaderMouseDown (getParentComponent() != nullptr ? e.getEventRelativeTo (getParentComponent()) : e);
}

void KnobGroup::mouseDrag (const juce::MouseEvent& e)
{
    // Unlike a press, drags and releases are forwarded wherever they happen in the group.
    if (onHeaderDrag)
        onHeaderDrag (getParentComponent() != nullptr ? e.getEventRelativeTo (getParentComponent()) : e);
}

void KnobGroup::mouseUp (const juce::MouseEvent& e)
{
    if (onHeaderMouseUp)
        onHeaderMouseUp (getParentComponent() != nullptr ? e.getEventRelativeTo (getParentComponent()) : e);
}

void KnobGroup::paint (juce::Graphics& g)
{
    if (headerless)
        return;

    const auto alpha = enabled ? 1.0f : kBypassedAlpha;
    const auto width = getWidth();

    g.fillAll (panelColour);
    g.setColour (accent.withMultipliedAlpha (alpha));
    g.fillRect (0, 0, width, kHeaderStripHeight);

    // The title width leaves 8 pixels on the left and 3 on the right, and a power toggle takes
    // another 38, clamped at zero: a 96-pixel group gets 85 − 38 = 47.
    auto titleWidth = juce::jmax (0, width - 11);
    if (powerButton != nullptr)
        titleWidth -= juce::jmin (titleWidth, 38);

    g.setColour (juce::Colours::white.withMultipliedAlpha (alpha));
    g.setFont (vela::ui::fonts::body (11.0f, true));
    g.drawText (title, 8, 0, titleWidth, kHeaderStripHeight, juce::Justification::centredLeft, true);

    g.setColour (juce::Colours::black.withMultipliedAlpha (alpha));
    g.drawRect (getLocalBounds(), 1);
}

void KnobGroup::resized()
{
    if (powerButton != nullptr)
        powerButton->setBounds (getWidth() - 36, 4, 32, 16);

    // Clamped to the group's height, so a very short group gives its faders zero height rather
    // than a negative one.
    const auto headerHeight = juce::jmin (headerless ? kHeaderlessMargin : kHeaderHeight, getHeight());
    const auto knobHeight = juce::jmax (0, getHeight() - headerHeight - 8);

    int x = 0;
    for (auto& knob : knobs)
    {
        // Each fader takes a 48-pixel column and the last one shrinks to the width that is left:
        // three faders in 120 pixels get 48, 48 and 24.
        const auto columnWidth = juce::jmin (kColumnWidth, getWidth() - x);
        knob->setBounds (x + 2, headerHeight + 4, juce::jmax (0, columnWidth - 4), knobHeight);
        x += columnWidth;
    }
}
