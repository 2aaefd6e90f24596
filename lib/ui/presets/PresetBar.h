#pragma once

#include "db/PresetLibrary.h"
#include "ui/IconButton.h"
#include "ui/presets/PresetHost.h"
#include "ui/presets/StarButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vela::ui::presets
{

/** The preset bar's user-visible text. */
struct PresetBarCopy
{
    juce::String emptyLabel; ///< shown in the name cell while no preset is loaded ("PRESETS")
    juce::String notInLibraryLabel = "not in library"; ///< after the name of a loaded preset the library no longer has
    juce::String modifiedMarker = "*"; ///< after the name while the sound differs from the loaded preset
    juce::String revertTooltip = "Modified: click to go back to the preset"; ///< the marker's tooltip
};

/** The compact preset strip of the editor's header: previous arrow, name cell (loaded preset's
    name, the modified marker, its author and its favourite star; a click asks for the browser),
    next arrow and save button. The arrows step through the library in the store's order, without
    wrapping, and load the neighbour at once through the host. The marker shows while the host
    says the sound differs from the loaded preset; a click on it loads the preset again. It owns
    no timer: its owner calls refreshIfNeeded from its periodic tick. The library and the host
    must outlive it. Message thread only. */
class PresetBar : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x6BC40000,    ///< cell fill, button background (base entry 0)
        outlineColourId = 0x6BC40001,       ///< frame outline (base entry 4)
        dividerColourId = 0x6BC40002,       ///< the three vertical dividers (base entry 9)
        textColourId = 0x6BC40003,          ///< preset name, button icons (base entry 4)
        secondaryTextColourId = 0x6BC40004, ///< the author text (base entry 8)
    };

    /** Optional look-and-feel hooks for the bar's frame. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        /** The room the frame takes outside the cell area. */
        virtual juce::BorderSize<int> getPresetBarFrameInsets (PresetBar&) = 0;
        /** Draws the frame around @p cellArea. */
        virtual void drawPresetBarFrame (juce::Graphics&, PresetBar&, juce::Rectangle<int> cellArea) = 0;
    };

    /** The step list's size limit. */
    static constexpr int kListLimit = 500;

    PresetBar (vela::db::PresetLibrary& library, PresetHost& host, PresetBarCopy copy);
    ~PresetBar() override;

    /** Called when the name cell is clicked. */
    std::function<void()> onOpenBrowser;
    /** Called by the save button with the loaded preset, or nothing when none is loaded. */
    std::function<void (std::optional<vela::db::PresetRow>)> onSaveRequested;
    /** Called after the bar loaded a preset by stepping. */
    std::function<void (const vela::db::PresetRow&)> onPresetLoaded;
    /** Called when a refresh finds the loaded preset renamed, moved or given another author, with
        its row as the library has it now (no preset was loaded). */
    std::function<void (const vela::db::PresetRow&)> onLoadedPresetChanged;

    /** Shows @p row as loaded (a load made elsewhere, or a preset named by a restored state) and
        re-enables the arrows for it. A row the library does not have (its file is gone) is shown
        with notInLibraryLabel after its name. */
    void setLoaded (const vela::db::PresetRow& row);

    /** Shows no preset as loaded (emptyLabel). */
    void clearLoaded();

    /** The preset shown as loaded. */
    const std::optional<vela::db::PresetRow>& loadedPreset() const noexcept { return loaded; }

    /** False while the preset shown as loaded is one the library does not have. */
    bool isLoadedInLibrary() const noexcept { return loadedInLibrary; }

    /** Asks the host whether the sound differs from the loaded preset (the marker); refetches
        the step list when the library's revision moved (or on the first call) and brings the
        loaded preset and its star up to date, following a rename the library made. */
    void refreshIfNeeded();

    /** True while the modified marker shows. */
    bool isModified() const noexcept { return modified; }

    /** Loads the loaded preset again, which drops every edit made since (the marker's click);
        nothing when none is loaded or its file cannot be read. */
    void revertToLoaded();

    /** Makes the loaded preset a favourite or no longer one (the star's click). */
    void toggleFavourite();

    /** The modified marker's click area, in the bar's coordinates; empty while it does not show. */
    juce::Rectangle<int> markerArea() const;

    /** The marker's tooltip over the marker, else the bar's own. */
    juce::String getTooltip() override;

    /** Loads the previous (-1) or next (+1) preset of the list; nothing at either end. */
    void step (int delta);

    /** The bounds less the look and feel's frame insets. */
    juce::Rectangle<int> cellArea() const;

    /** The width of the name cell between the previous and next arrows. */
    int nameCellWidth() const;

    /** Colour @p id: own colour, look and feel colour, base palette entry, built-in default. */
    juce::Colour col (int id) const;

    /** Pushes background and text colours into the three buttons (a disabled arrow's ink faded
        towards the background) and repaints. */
    void repushWidgetColours();

    /** The buttons, for the owner's tests and layout checks. */
    juce::Button& previousButton() noexcept { return previous; }
    juce::Button& nextButton() noexcept { return next; }
    juce::Button& saveButton() noexcept { return save; }
    StarButton& favouriteButton() noexcept { return star; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void colourChanged() override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;

private:
    /** Where the name cell's texts go: the name, the marker after it and the second text. */
    struct NameLayout
    {
        juce::Rectangle<float> name, marker, secondary;
        juce::String secondaryText;
    };
    NameLayout nameLayout() const;
    juce::Rectangle<int> nameCell() const;
    /** Loads @p row through the host and shows it as loaded; nothing changes when its file is
        refused or cannot be read. */
    void loadRow (const vela::db::PresetRow& row);
    void updateStar();
    void updateArrows();
    void requestSave();
    std::optional<std::size_t> indexOfLoaded() const;
    /** The loaded preset's row as the library has it now, following renames; empty when gone or
        none is loaded. */
    std::optional<vela::db::PresetRow> currentRowOfLoaded();

    vela::db::PresetLibrary& presetLibrary;
    PresetHost& presetHost;
    const PresetBarCopy text;
    std::optional<vela::db::PresetRow> loaded;
    bool loadedInLibrary = true;
    std::vector<vela::db::PresetRow> list;
    std::uint64_t listRevision = 0;
    bool hasList = false;
    bool modified = false;
    vela::ui::IconButton previous, next, save;
    StarButton star;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

} // namespace vela::ui::presets
