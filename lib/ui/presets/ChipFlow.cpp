/*
 * Keeps a flow of tag chips in step with search results. rebuild replaces the chips only when the
 * tag list changed, then relabels, recolours and lays them out. Replaced chips pass to a
 * RetiredComponents holder, so a chip whose click caused the rebuild outlives its handler. The
 * laidOut flag stops the setSize inside layoutFor from laying out again through resized().
 */
#include "ui/presets/ChipFlow.h"

namespace vela::ui::presets
{

ChipFlow::ChipFlow (ChipLookAndFeel& chipLookAndFeel) : lookAndFeel (chipLookAndFeel) {}

ChipFlow::~ChipFlow()
{
    // Chips still in the flow are detached from the shared look and feel before the vector deletes
    // them.
    for (auto& chip : chips)
        chip->setLookAndFeel (nullptr);
}

void ChipFlow::rebuild (const std::vector<vela::db::TagCount>& tagCounts, int width)
{
    bool sameTags = tagCounts.size() == chipTags.size();

    for (std::size_t i = 0; sameTags && i < tagCounts.size(); ++i)
        sameTags = tagCounts[i].tag == chipTags[i];

    if (! sameTags)
    {
        // A chip may be running its own click handler right now (its click led to this
        // rebuild): it is taken off the flow at once but deleted once that handler has returned.
        retired.retireAll (chips);
        chipTags.clear();

        for (const auto& count : tagCounts)
        {
            auto chip = std::make_unique<juce::TextButton>();
            chip->setLookAndFeel (&lookAndFeel);
            chip->setMouseCursor (juce::MouseCursor::PointingHandCursor);
            // The tag is captured by value, so each chip reports its own tag whatever later
            // happens to chipTags.
            chip->onClick = [this, tag = count.tag]
            {
                if (onTagClicked)
                    onTagClicked (tag);
            };
            addAndMakeVisible (*chip);
            chips.push_back (std::move (chip));
            chipTags.push_back (count.tag);
        }
    }

    // Runs on both paths, so kept chips still get new counts; chips and tagCounts have the same
    // size here.
    for (std::size_t i = 0; i < chips.size(); ++i)
        chips[i]->setButtonText (juce::String::fromUTF8 (tagCounts[i].tag.data(), static_cast<int> (tagCounts[i].tag.size()))
                                 + "  " + juce::String (tagCounts[i].count));

    repushColours();
    layoutFor (width);
}

void ChipFlow::repushColours()
{
    for (std::size_t i = 0; i < chips.size(); ++i)
        colourFlowChip (*chips[i], tagColour (chipTags[i], palette), isTagActive (activeTags, chipTags[i]), colours);
}

int ChipFlow::layoutFor (int width)
{
    const auto font = lookAndFeel.chipFont();
    int x = 0, y = 0;

    for (auto& chip : chips)
    {
        const int w = juce::jmin (width, chipWidth (font, chip->getButtonText()));

        // A line breaks only after at least one chip, and a chip is clipped to the width. With
        // width 200, chips of 120 and 100 go on separate lines, since 120 + gap + 100 exceeds 200.
        if (x > 0 && x + w > width)
        {
            x = 0;
            y += kLinePitch;
        }

        chip->setBounds (x, y, w, kChipHeight);
        x += w + kChipGap;
    }

    const int height = chips.empty() ? 0 : y + kChipHeight;
    laidOut = true;
    setSize (juce::jmax (1, width), juce::jmax (1, height));
    laidOut = false;
    return height;
}

void ChipFlow::resized()
{
    if (! laidOut)
        layoutFor (getWidth());
}

} // namespace vela::ui::presets
