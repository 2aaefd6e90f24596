#pragma once

#include "db/PresetSearch.h"
#include "ui/RetiredComponents.h"
#include "ui/presets/ChipLookAndFeel.h"
#include "ui/presets/TagChips.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vela::ui::presets
{

/** The flow of all tags of a result set, each chip showing its tag and count, wrapped into lines;
    it sits in a vertical scrolling viewport above the preset list. Clicking a chip calls
    onTagClicked with its tag (the owner toggles it in its tag filter and searches again, which
    rebuilds the flow). Chips replaced by a rebuild are deleted only after the click that caused
    it has returned. The look and feel must outlive the flow. Message thread. */
class ChipFlow : public juce::Component
{
public:
    /** Line pitch of the flow: chip height and the gap below it. */
    static constexpr int kLinePitch = 26;

    explicit ChipFlow (ChipLookAndFeel& chipLookAndFeel);
    ~ChipFlow() override;

    /** Called with a chip's tag when it is clicked. */
    std::function<void (const std::string& tag)> onTagClicked;

    /** The tag colours (empty: plain chip colours), the tag filter and the list colours the
        chips are coloured with; repushColours applies them. */
    std::vector<juce::Colour> palette;
    std::vector<std::string> activeTags;
    ChipColours colours;

    /** After a search: keeps the chips when the tag names are unchanged (same count, bytes and
        order), else makes one chip per tag; sets every chip's text to the tag, two blanks and
        its count; recolours and lays out for @p width. */
    void rebuild (const std::vector<vela::db::TagCount>& tagCounts, int width);

    /** Colours every chip for its tag (tag colour, filter state). */
    void repushColours();

    /** Places the chips in lines of @p width and sizes the flow (at least 1 by 1, position
        kept); returns the height the chips use (0 without chips). */
    int layoutFor (int width);

    void resized() override;

    /** The chips in tag order, and the tags they were built for. */
    const std::vector<std::unique_ptr<juce::TextButton>>& chipButtons() const noexcept { return chips; }
    const std::vector<std::string>& tags() const noexcept { return chipTags; }

private:
    ChipLookAndFeel& lookAndFeel;
    std::vector<std::unique_ptr<juce::TextButton>> chips;
    std::vector<std::string> chipTags;
    vela::ui::RetiredComponents retired;
    bool laidOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChipFlow)
};

} // namespace vela::ui::presets
