#pragma once

#include "ui/TextField.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vela::ui::presets
{

class PresetBrowser;

/** The preset browser's search field: typed text goes to the browser's search. Up, Down, Page Up
    and Page Down move the list selection, Return loads the selected preset, Escape closes, and
    Ctrl+D makes the selected preset a favourite or no longer one. The browser owns it. Message
    thread only. */
class PresetSearchBox : public vela::ui::TextField
{
public:
    explicit PresetSearchBox (PresetBrowser& owner);

    bool keyPressed (const juce::KeyPress&) override;

private:
    PresetBrowser& browser;
};

} // namespace vela::ui::presets
