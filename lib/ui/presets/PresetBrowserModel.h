#pragma once

#include "db/PresetLibrary.h"
#include "ui/presets/PresetHost.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vela::ui::presets
{

/** What the preset browser shows and does, with no component: the search over the library with
    its text (searched once typing pauses), tag and favourites filters, the selected row, the
    armed delete confirmation and the status line with its expiry, all on a clock that is given
    to it, so tests move time without waiting. PresetBrowser draws it and forwards input to it.

    The library and the host must outlive the model. Message thread only. */
class PresetBrowserModel
{
public:
    /** The time in milliseconds. */
    using Clock = std::function<std::int64_t()>;

    static constexpr std::int32_t kResultLimit = 500;
    static constexpr std::int64_t kSearchDelayMs = 120;
    static constexpr std::int64_t kStatusLifetimeMs = 4000;
    static constexpr std::int64_t kDeleteConfirmMs = 3000;

    /** The wall clock, the model's clock unless another is set. */
    static std::int64_t wallClock();

    PresetBrowserModel (vela::db::PresetLibrary& library, PresetHost& host);

    /** Replaces the clock; an empty function restores the wall clock. */
    void setClock (Clock newClock);
    std::int64_t now() const;

    //==============================================================================
    /** Takes the search box's text; when it changed, the search runs kSearchDelayMs after this
        unless the text changes again. */
    void setSearchText (const std::string& text);
    /** Switches @p tag on or off in the tag filter; the next tick searches. */
    void toggleTag (const std::string& tag);
    /** Switches the favourites filter on or off; the next tick searches. */
    void toggleFavouritesFilter();
    /** Makes the next tick search without waiting (the browser is shown again). */
    void searchSoon();
    /** Searches now with the current text and filters. The selected preset stays selected when
        it is among the results, else the first row is. */
    void search();

    /** What a tick changed, for the view to redraw. */
    struct TickChanges
    {
        bool deleteDisarmed = false; ///< the delete confirmation expired
        bool statusExpired = false;  ///< the status message gave way to the summary
        bool scanChanged = false;    ///< the indexer started, stopped or found more files
        bool searched = false;       ///< the results were replaced
    };
    /** The periodic work: the library poll, the expiries, the indexer's progress and the search
        when it is due (typing paused, filters changed, the library changed or no results yet). */
    TickChanges tick();

    //==============================================================================
    /** Selects the row at @p index, limited to the rows (-1 when there are none). */
    void select (int index);
    /** Moves the selection by @p delta rows; with nothing selected, selects the first row. */
    void moveSelection (int delta);
    /** Selects the row of the preset at @p path; false when it is not among the results. */
    bool selectPath (const std::string& path);
    /** The selected row; nullptr with none. Valid until the next search. */
    const vela::db::PresetRow* selectedPreset() const;

    //==============================================================================
    /** Shows @p text in the status line for kStatusLifetimeMs. */
    void setStatus (const juce::String& text, bool isError);
    /** True while the last message shows instead of the summary. */
    bool showsMessage() const;
    /** The status line as it shows now: the message while it lives, else the summary (preset
        count or scan progress, the rows shown when filtered, the indexer's last error). */
    juce::String statusLine() const;

    //==============================================================================
    /** Loads the selected preset through the host; returns its row, or nothing when it could
        not be loaded (the status line says why). */
    std::optional<vela::db::PresetRow> loadSelected();

    /** What deleteSelected did. */
    enum class DeleteStep
    {
        refused,  ///< nothing selected or a factory preset: nothing changed
        armed,    ///< the confirmation is armed for the selected preset
        deleted,  ///< confirmed and deleted
        failed,   ///< confirmed, but the library could not delete it
    };
    /** The first call arms the confirmation for the selected preset for kDeleteConfirmMs; a
        second call for the same preset within that time deletes it. */
    DeleteStep deleteSelected();
    /** Forgets an armed confirmation; true when one was armed. */
    bool disarmDelete();
    bool isDeleteArmed() const noexcept { return deleteArmedUntil != 0; }

    /** Makes the preset at @p path a favourite or no longer one; false when that failed (the
        status line says why). */
    bool toggleFavourite (const std::string& path);
    /** The same for the selected row; false when nothing is selected or it failed. */
    bool toggleFavouriteSelected();

    //==============================================================================
    const std::vector<vela::db::PresetRow>& resultRows() const noexcept { return rows; }
    const std::vector<vela::db::TagCount>& resultTagCounts() const noexcept { return tagCounts; }
    const std::vector<std::string>& activeTagFilter() const noexcept { return tagFilter; }
    bool favouritesFilterOn() const noexcept { return favouritesOnly; }
    const std::string& searchText() const noexcept { return queryText; }
    int selectedRow() const noexcept { return selectedIndex; }
    const juce::String& statusMessage() const noexcept { return statusText; }
    bool statusShowsError() const noexcept { return statusIsError; }
    std::int64_t presetCount() const noexcept { return totalCount; }

private:
    vela::db::PresetLibrary& library;
    PresetHost& host;
    Clock clock = wallClock;

    std::string queryText;
    std::vector<std::string> tagFilter;
    bool favouritesOnly = false;
    bool searchPending = true;
    std::int64_t searchDeadline = 0;
    bool hasResults = false;
    std::uint64_t resultsRevision = 0;
    std::vector<vela::db::PresetRow> rows;
    std::vector<vela::db::TagCount> tagCounts;
    std::int64_t totalCount = 0;
    int selectedIndex = -1;

    juce::String statusText;
    bool statusIsError = false;
    std::int64_t statusDeadline = 0;

    std::int64_t deleteArmedUntil = 0;
    std::string deleteArmedPath; // the preset the armed confirmation is for

    bool scanWasRunning = false;
    std::uint64_t scanFoundShown = 0;
};

} // namespace vela::ui::presets
