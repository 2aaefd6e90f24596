#pragma once

#include "editor/HavoclineTheme.h"
#include "engine/EditHistory.h"
#include "ui/NeoTooltipWindow.h"

class HavoclineEditor;
class HavoclineSettingsPanel;

namespace vela::ui::presets
{
class PresetBrowser;
}

/** The tooltips of the editor window: the kit's tooltip window as a child of the editor, in
    the theme's colours, and the tips (ControlTips) of the controls that do not take theirs
    themselves: the displays, the settings button, the preset bar, the update notice and, when
    they open, the preset browser and the settings panel. The editor owns it and outlives it.
    Message thread. */
class EditorTooltips
{
public:
    /** Adds the tooltip window to @p editor and gives the editor's own controls their tips. */
    explicit EditorTooltips (HavoclineEditor& editor);

    /** Tooltips in the surface colour with readable text and an accent outline. */
    void applyTheme (const HavoclineTheme& theme);

    /** Gives an opened browser's search box, buttons and save card their tips. */
    static void applyTo (vela::ui::presets::PresetBrowser& browser);

    /** Gives an opened settings panel's themes, swatches and buttons their tips. */
    static void applyTo (HavoclineSettingsPanel& panel);

    /** The tip of the undo or redo button (@p key) naming @p step: "Undo Wavefolder Gain: ...",
        "Undo load "Tape Warmth": ...". A parameter edit is named by its control's tip, else by
        the parameter's name; without a step, the plain tip. */
    static juce::String stepTip (const juce::String& key, const vela::engine::EditHistory::Step* step,
                                 const juce::AudioProcessor& processor);

    vela::ui::NeoTooltipWindow& getWindow() noexcept { return window; }

private:
    vela::ui::NeoTooltipWindow window;
};
