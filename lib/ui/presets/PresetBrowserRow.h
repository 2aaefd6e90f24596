#pragma once

#include "db/PresetLibrary.h"
#include "ui/presets/StarButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace vela::ui::presets
{

class PresetBrowser;

/** One result row of the preset browser's list: the favourite star, name, author, a factory
    badge and the preset's own tag chips. The list owns it; the browser outlives it. A click
    selects the row, a double click loads it, the star and the chips go to the browser. Message
    thread only. */
class PresetBrowserRow : public juce::Component
{
public:
    explicit PresetBrowserRow (PresetBrowser& owner);
    ~PresetBrowserRow() override;

    /** Shows @p row at list index @p index; keeps the chip buttons when the tags are unchanged. */
    void update (int index, const vela::db::PresetRow& row, bool selected);
    /** Places the chips at the right end, within the right half of the row. */
    void layoutChips();

    const vela::db::PresetRow& shownRow() const noexcept { return row; }
    const std::vector<std::unique_ptr<juce::TextButton>>& chipButtons() const noexcept { return chips; }
    StarButton& starButton() noexcept { return star; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    PresetBrowser& browser;
    int rowIndex = -1;
    vela::db::PresetRow row;
    bool selected = false;
    StarButton star;
    std::vector<std::unique_ptr<juce::TextButton>> chips;
    std::vector<std::string> chipTags;
    int chipsLeft = 0;
};

} // namespace vela::ui::presets
