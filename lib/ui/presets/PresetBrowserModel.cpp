/*
 * Holds the state behind the preset browser that is not drawn: search text, tag and favourites
 * filters, result rows, selection, a two-press delete confirmation and a timed status message.
 * tick is the periodic step. It polls the library, lets the delete confirmation and the status
 * message expire, follows the scanner, and searches once a search is due. A search is due when
 * there are no results yet, when the library's revision has moved, or when a pending search's
 * deadline has passed. Typing delays the search by kSearchDelayMs, while filter changes make it
 * due on the next tick. Load, delete and favourite actions report through the status line and
 * return what happened to the caller.
 */
#include "ui/presets/PresetBrowserModel.h"

#include "ui/Text.h"
#include "ui/presets/JuceFileSystem.h"
#include "ui/presets/TagChips.h"

namespace vela::ui::presets
{

namespace
{
const juce::String& middleDot()
{
    // Built once and shared by every status line, as the separator between its parts.
    static const juce::String dot = juce::String::fromUTF8 ("  \xc2\xb7  ");
    return dot;
}

/** Why a preset file cannot be loaded before reading it; empty when it may be read. */
juce::String refusalBeforeLoad (const std::string& path)
{
    // Only the size is checked here. A missing file passes and is left for library.load to report.
    const auto file = JuceFileSystem::fileOf (path);

    if (file.existsAsFile() && file.getSize() > static_cast<juce::int64> (JuceFileSystem::kMaxFileBytes))
        return "This file is too large to be a preset (over 1 MB)";

    return {};
}
} // namespace

std::int64_t PresetBrowserModel::wallClock()
{
    return static_cast<std::int64_t> (juce::Time::currentTimeMillis());
}

PresetBrowserModel::PresetBrowserModel (vela::db::PresetLibrary& presetLibrary, PresetHost& presetHost)
    : library (presetLibrary), host (presetHost)
{
}

void PresetBrowserModel::setClock (Clock newClock)
{
    // An empty function restores the wall clock, so setClock never leaves now() without a clock to
    // call.
    clock = newClock ? std::move (newClock) : Clock (wallClock);
}

std::int64_t PresetBrowserModel::now() const
{
    return clock();
}

//==============================================================================
void PresetBrowserModel::setSearchText (const std::string& text)
{
    // Setting the same text again returns early, so it does not push back the deadline of a search
    // already waiting.
    if (text == queryText)
        return;

    queryText = text;
    searchPending = true;
    // Debounce: each change moves the deadline on by kSearchDelayMs, and the first tick at or
    // after it searches.
    searchDeadline = now() + kSearchDelayMs;
}

void PresetBrowserModel::toggleTag (const std::string& tag)
{
    vela::ui::presets::toggleTag (tagFilter, tag);
    searchSoon();
}

void PresetBrowserModel::toggleFavouritesFilter()
{
    favouritesOnly = ! favouritesOnly;
    searchSoon();
}

void PresetBrowserModel::searchSoon()
{
    searchPending = true;
    // A deadline of 0 is always behind now(), so the next tick searches without delay.
    searchDeadline = 0;
}

void PresetBrowserModel::search()
{
    // The revision is read before the search. A change to the library during the search leaves
    // resultsRevision behind, and the next tick searches again.
    const auto revision = library.revision();

    vela::db::PresetQuery query;
    query.text = queryText;
    query.tags = tagFilter;
    query.favouritesOnly = favouritesOnly;
    query.source = vela::db::PresetSource::All;
    query.limit = kResultLimit;
    query.offset = 0;

    auto found = library.search (query);
    tagCounts = library.tagCounts (query);
    totalCount = library.count();

    std::optional<std::string> keptPath;
    // The path is taken before rows is replaced, because selectedPreset points into rows.
    if (const auto* selected = selectedPreset())
        keptPath = selected->path;

    rows = std::move (found);
    resultsRevision = revision;
    searchPending = false;
    hasResults = true;

    selectedIndex = rows.empty() ? -1 : 0;

    // The same preset stays selected when it is still among the results. Otherwise the first row
    // is selected, or -1 when nothing matched.
    if (keptPath)
        selectPath (*keptPath);
}

PresetBrowserModel::TickChanges PresetBrowserModel::tick()
{
    // Polls first, so the revision and scan status read below include anything the poll brought
    // in.
    library.poll();
    const auto time = now();
    TickChanges changes;

    // deleteArmedUntil is 0 when no delete is armed. A confirmation ends only once its time has
    // passed.
    if (deleteArmedUntil != 0 && deleteArmedUntil < time)
        changes.deleteDisarmed = disarmDelete();

    if (statusDeadline != 0 && statusDeadline < time)
    {
        statusDeadline = 0;
        changes.statusExpired = true;
    }

    const auto status = library.scanStatus();

    if (status.scanning != scanWasRunning || status.filesFound != scanFoundShown)
    {
        scanWasRunning = status.scanning;
        scanFoundShown = status.filesFound;

        // The total is read again only when a scan stops, not for every file the scanner finds.
        if (! status.scanning)
            totalCount = library.count();

        changes.scanChanged = true;
    }

    if (! hasResults || library.revision() != resultsRevision || (searchPending && time >= searchDeadline))
    {
        search();
        changes.searched = true;
    }

    return changes;
}

//==============================================================================
void PresetBrowserModel::select (int index)
{
    const int count = static_cast<int> (rows.size());
    // Limits to the rows: with 3 rows, select (7) gives 2 and select (-4) gives 0. With none it is
    // -1.
    selectedIndex = count == 0 ? -1 : juce::jlimit (0, count - 1, index);
}

void PresetBrowserModel::moveSelection (int delta)
{
    // With nothing selected, any move goes to the first row, whatever the delta.
    select (selectedIndex < 0 ? 0 : selectedIndex + delta);
}

bool PresetBrowserModel::selectPath (const std::string& path)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].path == path)
        {
            selectedIndex = static_cast<int> (i);
            return true;
        }

    // When the path is not among the rows, the selection is left as it was.
    return false;
}

const vela::db::PresetRow* PresetBrowserModel::selectedPreset() const
{
    if (selectedIndex < 0 || selectedIndex >= static_cast<int> (rows.size()))
        return nullptr;

    return &rows[static_cast<std::size_t> (selectedIndex)];
}

//==============================================================================
void PresetBrowserModel::setStatus (const juce::String& text, bool isError)
{
    statusText = text;
    statusIsError = isError;
    statusDeadline = now() + kStatusLifetimeMs;
}

bool PresetBrowserModel::showsMessage() const
{
    // Once the deadline passes, statusLine falls back to the summary, even before tick clears the
    // deadline.
    return statusDeadline != 0 && now() < statusDeadline;
}

juce::String PresetBrowserModel::statusLine() const
{
    if (showsMessage())
        return statusText;

    const auto status = library.scanStatus();
    juce::String line;

    if (status.scanning)
        line << juce::String::fromUTF8 ("Scanning\xe2\x80\xa6  ") << juce::String (status.filesFound) << " found";
    else
        line << juce::String (totalCount) << (totalCount == 1 ? " preset" : " presets");

    // The shown count appears only while a text, tag or favourites filter narrows the results. For
    // example, 120 presets with 7 matching read "120 presets", the separator, then "7 shown".
    if (! queryText.empty() || ! tagFilter.empty() || favouritesOnly)
        line << middleDot() << juce::String (static_cast<juce::int64> (rows.size())) << " shown";

    if (! status.scanning && ! status.lastError.empty())
        line << middleDot() << textOf (status.lastError);

    return line;
}

//==============================================================================
std::optional<vela::db::PresetRow> PresetBrowserModel::loadSelected()
{
    const auto* selected = selectedPreset();

    if (selected == nullptr)
    {
        setStatus ("Nothing selected", true);
        return std::nullopt;
    }

    // A copy, so the returned row does not point into rows.
    const auto row = *selected;

    if (const auto refusal = refusalBeforeLoad (row.path); refusal.isNotEmpty())
    {
        setStatus (refusal, true);
        return std::nullopt;
    }

    const auto result = library.load (row.path);

    if (! result.success)
    {
        setStatus (textOf (result.error), true);
        return std::nullopt;
    }

    // The state is applied before the host is told the preset's name and before the status line
    // reports the load.
    host.applyState (result.document.data);
    host.presetLoaded (result.document.meta.name);
    setStatus ("Loaded " + textOf (result.document.meta.name), false);
    return row;
}

PresetBrowserModel::DeleteStep PresetBrowserModel::deleteSelected()
{
    const auto* selected = selectedPreset();

    if (selected == nullptr)
    {
        setStatus ("Nothing selected", true);
        return DeleteStep::refused;
    }

    const auto row = *selected;

    if (row.isFactory)
    {
        setStatus ("Factory presets cannot be deleted", true);
        return DeleteStep::refused;
    }

    const auto time = now();

    // The confirmation belongs to the preset it was armed for: a click on another one arms again.
    if (deleteArmedUntil == 0 || deleteArmedUntil < time || deleteArmedPath != row.path)
    {
        deleteArmedUntil = time + kDeleteConfirmMs;
        deleteArmedPath = row.path;
        setStatus ("Press again to delete \"" + textOf (row.name) + "\"", false);
        return DeleteStep::armed;
    }

    // Disarmed before removing, so after a failed remove the next press arms again rather than
    // retrying at once.
    disarmDelete();

    std::string error;
    if (! library.remove (row.path, error))
    {
        setStatus (textOf (error), true);
        return DeleteStep::failed;
    }

    setStatus ("Deleted " + textOf (row.name), false);
    // Searches at once, so the deleted row and the selection pointing at it leave rows before the
    // caller reads them.
    search();
    return DeleteStep::deleted;
}

bool PresetBrowserModel::disarmDelete()
{
    // Reports whether a confirmation was pending, so tick flags deleteDisarmed only when DELETE's
    // text has to change back.
    const bool wasArmed = deleteArmedUntil != 0;
    deleteArmedUntil = 0;
    deleteArmedPath.clear();
    return wasArmed;
}

bool PresetBrowserModel::toggleFavourite (const std::string& path)
{
    std::string error;

    // Flips the library's current state for the path, not a state kept by the model.
    if (! library.setFavourite (path, ! library.isFavourite (path), error))
    {
        setStatus (textOf (error), true);
        return false;
    }

    // Searching again updates the stars and, with the favourites filter on, drops a preset that is
    // no longer a favourite.
    search();
    return true;
}

bool PresetBrowserModel::toggleFavouriteSelected()
{
    const auto* selected = selectedPreset();

    if (selected == nullptr)
    {
        setStatus ("Nothing selected", true);
        return false;
    }

    // A copy of the path, which stays valid while toggleFavourite's search replaces rows.
    return toggleFavourite (std::string (selected->path));
}

} // namespace vela::ui::presets
