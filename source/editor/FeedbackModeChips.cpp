#include "editor/FeedbackModeChips.h"

#include "editor/ControlTips.h"
#include "ui/Fonts.h"

using namespace vela::engine;

namespace
{
constexpr int kHitLeft = 4;
constexpr int kHitRight = 3;
constexpr float kDimmedAlpha = 0.55f;
} // namespace

FeedbackModeChips::FeedbackModeChips()
{
    setTooltip (ControlTips::forKey (vela::engine::ParameterIDs::feedbackMode));
}

FeedbackModeChips::~FeedbackModeChips()
{
    attachment.reset();
}

juce::Font FeedbackModeChips::chipFont()
{
    return vela::ui::fonts::body (10.0f, true);
}

void FeedbackModeChips::measureChips()
{
    constexpr int kChipGap = 8;
    int x = 0;
    for (size_t j = 0; j < kLabels.size(); ++j)
    {
        const auto width = chipFont().getStringWidth ("[" + juce::String (kLabels[j]) + "]");
        chips[j] = { x, width };
        x += width + kChipGap;
    }
    totalWidth = x - kChipGap;
}

void FeedbackModeChips::attach (juce::AudioProcessorValueTreeState& tree, Band newBand)
{
    state = &tree;
    band = newBand;
    attachment.reset();
    parameter = tree.getParameter (bandedID (ParameterIDs::feedbackMode, band));

    if (parameter == nullptr)
        return;

    attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter, [this] (float value) { showModeValue (value); }, tree.undoManager);
    attachment->sendInitialUpdate();
}

void FeedbackModeChips::showModeValue (float value)
{
    const auto newMode = juce::jlimit (0, static_cast<int> (kLabels.size()) - 1, juce::roundToInt (value));
    if (newMode == mode)
        return;

    mode = newMode;
    repaint();

    if (onChange)
        onChange();
}

int FeedbackModeChips::chipAt (int x) const noexcept
{
    for (size_t j = 0; j < chips.size(); ++j)
        if (x >= chips[j].x - kHitLeft && x <= chips[j].x + chips[j].width + kHitRight)
            return static_cast<int> (j);

    return -1;
}

void FeedbackModeChips::mouseDown (const juce::MouseEvent& e)
{
    const auto hit = chipAt (e.x);
    if (hit < 0 || hit == mode || attachment == nullptr)
        return;

    attachment->setValueAsCompleteGesture (static_cast<float> (hit));

    if (onChange)
        onChange();
}

void FeedbackModeChips::paint (juce::Graphics& g)
{
    g.setFont (chipFont());

    for (size_t j = 0; j < chips.size(); ++j)
    {
        const auto isCurrent = static_cast<int> (j) == mode;
        const juce::String label { kLabels[j] };

        g.setColour (textColour.withMultipliedAlpha (isCurrent ? 1.0f : kDimmedAlpha));
        g.drawText (isCurrent ? "[" + label + "]" : label, chips[j].x, 0, juce::jmax (0, chips[j].width), getHeight(),
                    juce::Justification::centred, false);
    }
}
