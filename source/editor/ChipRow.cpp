/*
 * Lays out, hit-tests and paints a row of four label chips, one of which may be current, and hands
 * clicks on a non-current chip to the subclass's chipClicked. chips starts zeroed, so measureChips
 * or the owner must fill it before chipAt and paint mean anything.
 */
#include "editor/ChipRow.h"

#include "ui/Fonts.h"

namespace
{
constexpr int kHitLeft = 4;
constexpr int kHitRight = 3;
constexpr float kDimmedAlpha = 0.55f;
} // namespace

ChipRow::ChipRow (std::array<juce::String, 4> chipLabels) : labels (std::move (chipLabels)) {}

juce::Font ChipRow::chipFont()
{
    return vela::ui::fonts::body (10.0f, true);
}

void ChipRow::measureChips()
{
    constexpr int kChipGap = 8;
    int x = 0;
    for (size_t j = 0; j < labels.size(); ++j)
    {
        // Measured with brackets, so a chip keeps one width whether it is current and bracketed or
        // not. Plain labels are centred in the same box.
        const auto width = chipFont().getStringWidth ("[" + labels[j] + "]");
        chips[j] = { x, width };
        x += width + kChipGap;
    }
    // Example: widths 20, 30, 20 and 20 give x 0, 28, 66 and 94, and totalWidth 114.
    totalWidth = x - kChipGap;
}

int ChipRow::chipAt (int x) const noexcept
{
    for (size_t j = 0; j < chips.size(); ++j)
        if (x >= chips[j].x - kHitLeft && x <= chips[j].x + chips[j].width + kHitRight)
            return static_cast<int> (j);

    return -1;
}

bool ChipRow::setCurrent (int index)
{
    if (index == current)
        return false;

    current = index;
    repaint();
    return true;
}

void ChipRow::mouseDown (const juce::MouseEvent& e)
{
    const auto hit = chipAt (e.x);
    // Clicks between chips or on the current chip are dropped, so chipClicked only sees a change.
    if (hit >= 0 && hit != current)
        chipClicked (hit);
}

void ChipRow::paint (juce::Graphics& g)
{
    g.setFont (chipFont());

    for (size_t j = 0; j < chips.size(); ++j)
    {
        const auto isCurrent = static_cast<int> (j) == current;
        g.setColour (textColour.withMultipliedAlpha (isCurrent ? 1.0f : kDimmedAlpha));
        g.drawText (isCurrent ? "[" + labels[j] + "]" : labels[j], chips[j].x, 0, juce::jmax (0, chips[j].width), getHeight(),
                    juce::Justification::centred, false);
    }
}
