#include "ui/presets/PresetBrowser.h"

#include "ui/Contrast.h"
#include "ui/Fonts.h"
#include "ui/ScaledCover.h"
#include "ui/Text.h"
#include "ui/presets/BasePalette.h"
#include "ui/presets/JuceFileSystem.h"
#include "ui/presets/TagChips.h"

namespace vela::ui::presets
{

namespace
{
constexpr juce::uint8 kBackdropAlpha = 0xB8;
constexpr juce::uint8 kRowLineAlpha = 0x99;
constexpr juce::uint8 kHighlightAlpha = 0x59;
constexpr juce::uint8 kTrackAlpha = 0x66;
constexpr juce::uint8 kSelectedSecondaryAlpha = 0xCC;
constexpr int kTitleHeight = 30;
constexpr int kSearchHeight = 48;
constexpr int kChipAreaHeight = 66;
constexpr int kStatusHeight = 18;
constexpr int kButtonRowHeight = 38;
constexpr int kInnerMargin = 18;
constexpr int kPageStep = 10;
constexpr int kListOutline = 1;
constexpr int kCardMargin = 8;
constexpr int kColumnWidth = 420;
constexpr int kColumnButtonRowWidth = 384;
/** The side-by-side arrangement needs a browser lower than this and wider than kSideBySideWidth. */
constexpr int kSideBySideHeight = 536;
constexpr int kSideBySideWidth = 915;
/** The chip area shows at least one line of chips. */
constexpr int kMinimumChipArea = 2 * 8 + kChipHeight;
constexpr int kMinimumListWidth = 320;
/** Row layout: the star at the left end, the texts after it. */
constexpr int kStarLeft = 6;
constexpr int kStarWidth = 28;
constexpr int kRowTextLeft = kStarLeft + kStarWidth + 4;
/** The widest text of the DELETE button. */
constexpr const char* kConfirmDeleteText = "CONFIRM DELETE";

int baseEntryOf (int id)
{
    switch (id)
    {
        case PresetBrowser::backdropColourId: return 0;
        case PresetBrowser::cardColourId: return 1;
        case PresetBrowser::listBackgroundColourId: return 2;
        case PresetBrowser::lineColourId: return 3;
        case PresetBrowser::accentColourId: return 4;
        case PresetBrowser::textColourId: return 6;
        case PresetBrowser::inputTextColourId: return 7;
        case PresetBrowser::secondaryTextColourId: return 8;
        case PresetBrowser::cardOutlineColourId: return 9;
        case PresetBrowser::inputBackgroundColourId: return 11;
        case PresetBrowser::errorTextColourId: return 10;
        case PresetBrowser::selectedRowColourId: return 4;
        case PresetBrowser::chipColourId: return 2;
        case PresetBrowser::activeChipColourId: return 4;
        default: return 0;
    }
}

std::string utf8Of (const juce::String& text)
{
    return text.toStdString();
}

const juce::String& middleDot()
{
    static const juce::String dot = juce::String::fromUTF8 ("  \xc2\xb7  ");
    return dot;
}
} // namespace

juce::StringArray folderOpenCommand (const juce::String& folder)
{
#if JUCE_MAC
    return { "open", folder };
#elif JUCE_WINDOWS
    return { "explorer", folder };
#else
    return { "xdg-open", folder };
#endif
}

//==============================================================================
PresetBrowser::SearchBox::SearchBox (PresetBrowser& owner) : browser (owner)
{
    setMultiLine (false);
    setReturnKeyStartsNewLine (false);
    setPopupMenuEnabled (false);
    setPlaceholder ("Search presets by name, author or tag", juce::Colours::grey);
}

bool PresetBrowser::SearchBox::keyPressed (const juce::KeyPress& key)
{
    const int selected = browser.selectedIndex;

    if (key == juce::KeyPress ('d', juce::ModifierKeys::commandModifier, 0))
        return browser.toggleFavouriteSelected(), true;

    if (key.getModifiers().isAnyModifierKeyDown() == false)
    {
        const int code = key.getKeyCode();

        if (code == juce::KeyPress::upKey)
            return browser.moveSelectionTo (selected < 0 ? 0 : juce::jmax (0, selected - 1)), true;
        if (code == juce::KeyPress::downKey)
            return browser.moveSelectionTo (selected < 0 ? 0 : selected + 1), true;
        if (code == juce::KeyPress::pageUpKey)
            return browser.moveSelectionTo (selected < 0 ? 0 : juce::jmax (0, selected - kPageStep)), true;
        if (code == juce::KeyPress::pageDownKey)
            return browser.moveSelectionTo (selected < 0 ? 0 : selected + kPageStep), true;
        if (code == juce::KeyPress::returnKey)
            return browser.loadSelected(), true;
        if (code == juce::KeyPress::escapeKey)
            return browser.closeAction(), true;
    }

    const bool used = juce::TextEditor::keyPressed (key);
    // The text editor reports its change later, from a message; the debounce starts now.
    browser.searchTextChanged();
    return used;
}

//==============================================================================
PresetBrowser::RowComponent::RowComponent (PresetBrowser& owner) : browser (owner)
{
    setInterceptsMouseClicks (true, true);
    // The star may be deleted with its row by the search its click runs: nothing of it is used after.
    star.onClick = [this]
    {
        const auto path = row.path;
        browser.toggleFavourite (path);
    };
    star.setWantsKeyboardFocus (false);
    addAndMakeVisible (star);
}

PresetBrowser::RowComponent::~RowComponent()
{
    for (auto& chip : chips)
        chip->setLookAndFeel (nullptr);
}

void PresetBrowser::RowComponent::update (int index, const vela::db::PresetRow& shown, bool isSelected)
{
    rowIndex = index;
    selected = isSelected;
    row = shown;

    if (chipTags != row.tags || chips.size() != row.tags.size())
    {
        // A chip of this row may be running its click handler (its click led here): it leaves
        // the row at once and is deleted after the handler has returned.
        browser.retired.retireAll (chips);

        for (const auto& tag : row.tags)
        {
            auto chip = std::make_unique<juce::TextButton> (textOf (tag));
            chip->setTooltip ("Filter by " + textOf (tag));
            chip->setLookAndFeel (&browser.chipLookAndFeel);
            chip->setMouseCursor (juce::MouseCursor::PointingHandCursor);
            chip->onClick = [owner = &browser, tag] { owner->toggleFilterTag (tag); };
            addAndMakeVisible (*chip);
            chips.push_back (std::move (chip));
        }

        chipTags = row.tags;
    }

    const auto colours = browser.chipColours();
    const auto selectedRow = selected ? std::optional<juce::Colour> (browser.col (selectedRowColourId)) : std::nullopt;
    const auto [on, off] = browser.starInks (selectedRow.value_or (colours.listBackground), selected);
    star.setInks (on, off);
    star.showFavourite (browser.library.isFavourite (row.path));

    for (std::size_t i = 0; i < chips.size(); ++i)
        colourRowChip (*chips[i], tagColour (chipTags[i], browser.chipPalette), isTagActive (browser.tagFilter, chipTags[i]),
                       colours, selectedRow);

    layoutChips();
    repaint();
}

void PresetBrowser::RowComponent::layoutChips()
{
    std::vector<juce::TextButton*> buttons;
    for (auto& chip : chips)
        buttons.push_back (chip.get());

    chipsLeft = layoutRowChips (buttons, getWidth(), getHeight(), browser.chipLookAndFeel.chipFont());
}

void PresetBrowser::RowComponent::resized()
{
    star.setBounds (kStarLeft, 0, kStarWidth, getHeight());
    layoutChips();
}

juce::Colour PresetBrowser::selectedRowSecondaryInk (juce::Colour row)
{
    return ensureContrast (row.overlaidWith (readableInk (row).withAlpha (kSelectedSecondaryAlpha)), row, kMinimumTextContrast);
}

void PresetBrowser::RowComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto base = browser.col (selected ? selectedRowColourId : listBackgroundColourId);
    // Names in full strength, like typed text: a dark theme's barely readable grey looked disabled.
    const auto nameColour = selected ? readableInk (base) : fullTextInk (browser.col (textColourId), base);
    const auto secondary = selected ? selectedRowSecondaryInk (base)
                                    : ensureContrast (browser.col (secondaryTextColourId), base, kMinimumTextContrast);

    g.setColour (base);
    g.fillRect (getLocalBounds());
    g.setColour (browser.col (lineColourId).withAlpha (kRowLineAlpha));
    g.fillRect (0, h - 1, w, 1);

    bool anyChipShown = false;
    for (auto& chip : chips)
        anyChipShown = anyChipShown || chip->isVisible();

    const int limit = anyChipShown ? juce::jmin (w - 12, chipsLeft) : w - 12;
    int t = juce::jmax (0, limit - kRowTextLeft - 10);
    const int d = juce::jmax (0, h - 12);

    if (row.isFactory)
    {
        const auto badgeFont = browser.font (10.5f, true);
        const int e = textWidth (badgeFont, "FACTORY") + 10;
        const int u = juce::jmin (t, e);
        const juce::Rectangle<int> badge (kRowTextLeft + t - u + (u - e) / 2, 6 + (d - 16) / 2, e, 16);
        g.setColour (secondary);
        g.drawRect (badge, 1);
        g.setFont (badgeFont);
        g.drawText ("FACTORY", badge, juce::Justification::centred, false);
        t -= u;
        t -= juce::jmin (t, 8);
    }

    const int n = juce::jmin (d, d / 2 + 2);
    g.setColour (nameColour);
    g.setFont (browser.font (15.0f, true));
    g.drawText (textOf (row.name), juce::Rectangle<int> (kRowTextLeft, 6, t, n), juce::Justification::centredLeft, true);
    g.setColour (secondary);
    g.setFont (browser.font (12.0f, false));
    g.drawText (textOf (row.author), juce::Rectangle<int> (kRowTextLeft, 6 + n, t, d - n), juce::Justification::centredLeft, true);
}

void PresetBrowser::RowComponent::selectInList (int index)
{
    const int count = static_cast<int> (browser.rows.size());
    if (count == 0)
        return;

    browser.list.selectRow (juce::jlimit (0, count - 1, index), false, true);
}

void PresetBrowser::RowComponent::mouseDown (const juce::MouseEvent&)
{
    selectInList (rowIndex);
}

void PresetBrowser::RowComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    selectInList (rowIndex);
    browser.loadSelected();
}

//==============================================================================
PresetBrowser::PresetBrowser (vela::db::PresetLibrary& presetLibrary, PresetHost& presetHost, PresetBrowserCopy text)
    : library (presetLibrary),
      host (presetHost),
      copy (std::move (text)),
      searchBox (*this),
      chipFlow (chipLookAndFeel),
      saveForm (*this)
{
    setLookAndFeel (&kitLookAndFeel);
    setWantsKeyboardFocus (true);
    kitLookAndFeel.fontProvider = [this] (float height, bool bold) { return font (height, bold); };
    chipLookAndFeel.fontFunction = [this] (float height, bool bold) { return font (height, bold); };

    clock = [] { return static_cast<std::int64_t> (juce::Time::currentTimeMillis()); };
    launchProcess = [this] (const juce::StringArray& arguments)
    {
        auto process = std::make_unique<juce::ChildProcess>();
        if (! process->start (arguments, 0))
            return false;
        launched.push_back (std::move (process));
        return true;
    };

    searchBox.onTextChange = [this] { searchTextChanged(); };
    addAndMakeVisible (searchBox);

    chipFlow.onTagClicked = [this] (const std::string& tag) { toggleFilterTag (tag); };
    favouritesBtn.setLookAndFeel (&chipLookAndFeel);
    favouritesBtn.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    favouritesBtn.setTooltip ("Show only favourites");
    favouritesBtn.onClick = [this] { toggleFavouritesFilter(); };
    addAndMakeVisible (favouritesBtn);
    chipView.setViewedComponent (&chipFlow, false);
    chipView.setScrollBarsShown (true, false);
    addAndMakeVisible (chipView);

    list.setModel (this);
    list.setRowHeight (kRowHeight);
    list.setOutlineThickness (kListOutline);
    list.setMultipleSelectionEnabled (false);
    addAndMakeVisible (list);

    saveBtn.onClick = [this] { beginSave(); };
    editBtn.onClick = [this] { beginEdit(); };
    revealBtn.onClick = [this] { revealSelected(); };
    deleteBtn.onClick = [this] { deleteSelected(); };
    closeBtn.onClick = [this] { closeAction(); };

    for (auto* button : { &saveBtn, &editBtn, &revealBtn, &deleteBtn, &closeBtn })
    {
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (*button);
    }

    addChildComponent (saveForm);

    repushWidgetColours();
}

PresetBrowser::~PresetBrowser()
{
    list.setModel (nullptr);
    chipView.setViewedComponent (nullptr, false);
    favouritesBtn.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void PresetBrowser::focusSearch()
{
    if (searchBox.isShowing())
        searchBox.grabKeyboardFocus();
}

std::int64_t PresetBrowser::now() const
{
    return clock ? clock() : static_cast<std::int64_t> (juce::Time::currentTimeMillis());
}

//==============================================================================
void PresetBrowser::searchTextChanged()
{
    const auto text = utf8Of (searchBox.getText());

    if (text == queryText)
        return;

    queryText = text;
    searchPending = true;
    searchDeadline = now() + kSearchDelayMs;
}

void PresetBrowser::housekeeping()
{
    library.poll();
    const auto time = now();

    for (auto it = launched.begin(); it != launched.end();)
        it = (*it)->isRunning() ? std::next (it) : launched.erase (it);

    if (deleteArmedUntil != 0 && deleteArmedUntil < time)
    {
        disarmDelete();
        resized();
    }

    if (statusDeadline != 0 && statusDeadline < time)
    {
        statusDeadline = 0;
        repaint (statusArea);
    }

    const auto status = library.scanStatus();

    if (status.scanning != scanWasRunning || status.filesFound != scanFoundShown)
    {
        scanWasRunning = status.scanning;
        scanFoundShown = status.filesFound;

        if (! status.scanning)
            totalCount = library.count();

        repaint (statusArea);
    }

    if (! hasResults || library.revision() != resultsRevision || (searchPending && time >= searchDeadline))
        refreshNow();
}

void PresetBrowser::refreshNow()
{
    const auto revision = library.revision();

    vela::db::PresetQuery query;
    query.text = queryText;
    query.tags = tagFilter;
    query.favouritesOnly = favouritesOnly;
    query.source = static_cast<vela::db::PresetSource> (sourceFilter);
    query.limit = resultLimit;
    query.offset = 0;

    auto found = library.search (query);
    tagCounts = library.tagCounts (query);
    totalCount = library.count();

    std::optional<std::string> keptPath;
    if (isSelectionValid())
        keptPath = rows[static_cast<std::size_t> (selectedIndex)].path;

    rows = std::move (found);
    resultsRevision = revision;
    searchPending = false;
    hasResults = true;

    selectedIndex = rows.empty() ? -1 : 0;

    if (keptPath)
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].path == *keptPath)
            {
                selectedIndex = static_cast<int> (i);
                break;
            }

    list.updateContent();
    chipFlow.palette = chipPalette;
    chipFlow.activeTags = tagFilter;
    chipFlow.colours = chipColours();
    chipFlow.rebuild (tagCounts, chipView.getMaximumVisibleWidth());
    layoutChipFlow();
    syncListSelection();
    repaint();
}

bool PresetBrowser::isSelectionValid() const
{
    return selectedIndex >= 0 && selectedIndex < static_cast<int> (rows.size());
}

void PresetBrowser::moveSelectionTo (int index)
{
    const int count = static_cast<int> (rows.size());
    selectedIndex = count == 0 ? -1 : juce::jlimit (0, count - 1, index);
    syncListSelection();
}

void PresetBrowser::syncListSelection()
{
    const juce::ScopedValueSetter<bool> syncing (syncingSelection, true);

    if (isSelectionValid())
    {
        list.selectRow (selectedIndex, true, true);
        list.scrollToEnsureRowIsOnscreen (selectedIndex);
    }
    else
    {
        list.deselectAllRows();
    }
}

void PresetBrowser::toggleFilterTag (const std::string& tag)
{
    toggleTag (tagFilter, tag);
    searchPending = true;
    refreshNow();
    focusSearch();
}

void PresetBrowser::toggleFavouritesFilter()
{
    favouritesOnly = ! favouritesOnly;
    colourFlowChip (favouritesBtn, std::nullopt, favouritesOnly, chipColours());
    searchPending = true;
    refreshNow();
    focusSearch();
}

void PresetBrowser::toggleFavourite (const std::string& path)
{
    std::string error;

    if (! library.setFavourite (path, ! library.isFavourite (path), error))
    {
        setStatus (textOf (error), true);
        return;
    }

    refreshNow();
    focusSearch();
}

void PresetBrowser::toggleFavouriteSelected()
{
    if (! isSelectionValid())
    {
        setStatus ("Nothing selected", true);
        return;
    }

    toggleFavourite (rows[static_cast<std::size_t> (selectedIndex)].path);
}

std::pair<juce::Colour, juce::Colour> PresetBrowser::starInks (juce::Colour row, bool selected) const
{
    if (selected)
        return { readableInk (row), selectedRowSecondaryInk (row) };

    return { ensureContrast (col (accentColourId), row, kMinimumShapeContrast),
             ensureContrast (col (secondaryTextColourId), row, kMinimumShapeContrast) };
}

void PresetBrowser::setStatus (const juce::String& text, bool isError)
{
    statusText = text;
    statusIsError = isError;
    statusDeadline = now() + kStatusLifetimeMs;
    repaint (statusArea);
}

juce::String PresetBrowser::statusLine() const
{
    if (statusDeadline != 0 && now() < statusDeadline)
        return statusText;

    const auto status = library.scanStatus();
    juce::String line;

    if (status.scanning)
        line << juce::String::fromUTF8 ("Scanning\xe2\x80\xa6  ") << juce::String (status.filesFound) << " found";
    else
        line << juce::String (totalCount) << (totalCount == 1 ? " preset" : " presets");

    if (! queryText.empty() || ! tagFilter.empty() || favouritesOnly)
        line << middleDot() << juce::String (static_cast<juce::int64> (rows.size())) << " shown";

    if (! status.scanning && ! status.lastError.empty())
        line << middleDot() << textOf (status.lastError);

    return line;
}

//==============================================================================
void PresetBrowser::closeAction()
{
    if (saveForm.isVisible())
    {
        saveForm.setVisible (false);
        focusSearch();
        return;
    }

    // The owner may delete the browser from onClose, and this may run inside a click or key
    // handler of one of the browser's own components: onClose runs once that has returned.
    juce::MessageManager::callAsync (
        [browser = juce::Component::SafePointer<PresetBrowser> (this)]
        {
            if (browser != nullptr && browser->onClose)
                browser->onClose();
        });
}

juce::String PresetBrowser::refusalBeforeLoad (const std::string& path) const
{
    const auto file = JuceFileSystem::fileOf (path);

    if (file.existsAsFile() && file.getSize() > static_cast<juce::int64> (JuceFileSystem::kMaxFileBytes))
        return "This file is too large to be a preset (over 1 MB)";

    return {};
}

void PresetBrowser::loadSelected()
{
    if (! isSelectionValid())
    {
        setStatus ("Nothing selected", true);
        return;
    }

    const auto row = rows[static_cast<std::size_t> (selectedIndex)];

    if (const auto refusal = refusalBeforeLoad (row.path); refusal.isNotEmpty())
    {
        setStatus (refusal, true);
        return;
    }

    const auto result = library.load (row.path);

    if (! result.success)
    {
        setStatus (textOf (result.error), true);
        return;
    }

    host.applyState (result.document.data);
    host.presetLoaded (result.document.meta.name);
    currentRow = row;
    setStatus ("Loaded " + textOf (result.document.meta.name), false);

    if (onPresetLoaded)
        onPresetLoaded (row);
}

void PresetBrowser::disarmDelete()
{
    deleteArmedUntil = 0;
    deleteArmedPath.clear();
    deleteBtn.setButtonText ("DELETE");
}

void PresetBrowser::deleteSelected()
{
    if (! isSelectionValid())
    {
        setStatus ("Nothing selected", true);
        return;
    }

    const auto row = rows[static_cast<std::size_t> (selectedIndex)];

    if (row.isFactory)
    {
        setStatus ("Factory presets cannot be deleted", true);
        return;
    }

    const auto time = now();

    // The confirmation belongs to the preset it was armed for: a click on another one arms again.
    if (deleteArmedUntil == 0 || deleteArmedUntil < time || deleteArmedPath != row.path)
    {
        deleteArmedUntil = time + kDeleteConfirmMs;
        deleteArmedPath = row.path;
        deleteBtn.setButtonText ("CONFIRM DELETE");
        resized();
        setStatus ("Press again to delete \"" + textOf (row.name) + "\"", false);
        return;
    }

    disarmDelete();
    resized();

    std::string error;
    if (library.remove (row.path, error))
    {
        setStatus ("Deleted " + textOf (row.name), false);
        searchPending = true;
        refreshNow();
        focusSearch();
    }
    else
    {
        setStatus (textOf (error), true);
    }
}

void PresetBrowser::revealSelected()
{
    if (! isSelectionValid())
    {
        setStatus ("Nothing selected", true);
        return;
    }

    const auto& path = rows[static_cast<std::size_t> (selectedIndex)].path;

    if (! juce::File::isAbsolutePath (textOf (path)))
        return;

    auto target = JuceFileSystem::fileOf (path);

    if (! target.isDirectory())
        target = target.getParentDirectory();

    if (target.isDirectory() && launchProcess)
        launchProcess (folderOpenCommand (target.getFullPathName()));
}

//==============================================================================
int PresetBrowser::getNumRows()
{
    return static_cast<int> (rows.size());
}

void PresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= getNumRows())
        return;

    if (selected)
    {
        g.setColour (col (selectedRowColourId));
        g.fillRect (0, 0, width, height);
    }

    g.setColour (col (lineColourId).withAlpha (kRowLineAlpha));
    g.fillRect (0, height - 1, width, 1);
}

juce::Component* PresetBrowser::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    std::unique_ptr<juce::Component> owned (existing);

    if (row < 0 || row >= getNumRows())
    {
        retired.retire (std::move (owned));
        return nullptr;
    }

    auto* rowComponent = dynamic_cast<RowComponent*> (owned.get());

    if (rowComponent == nullptr)
    {
        retired.retire (std::move (owned));
        owned = std::make_unique<RowComponent> (*this);
        rowComponent = static_cast<RowComponent*> (owned.get());
    }

    rowComponent->update (row, rows[static_cast<std::size_t> (row)], selected);
    return owned.release();
}

void PresetBrowser::selectedRowsChanged (int lastRowSelected)
{
    if (syncingSelection)
        return;

    if (lastRowSelected >= 0)
        selectedIndex = rows.empty() ? -1 : juce::jmin (lastRowSelected, static_cast<int> (rows.size()) - 1);

    focusSearch();
}

void PresetBrowser::returnKeyPressed (int)
{
    loadSelected();
}

//==============================================================================
juce::Colour PresetBrowser::col (int id) const
{
    if (isColourSpecified (id) || getLookAndFeel().isColourSpecified (id))
        return findColour (id);

    // The browser draws with the kit's look and feel; a theme set on its parent's look and
    // feel still counts.
    if (auto* parent = getParentComponent())
    {
        if (parent->getLookAndFeel().isColourSpecified (id))
            return parent->getLookAndFeel().findColour (id);

        const int base = kBasePaletteFirstId + baseEntryOf (id);
        if (! isColourSpecified (base) && ! getLookAndFeel().isColourSpecified (base)
            && parent->getLookAndFeel().isColourSpecified (base))
            return parent->getLookAndFeel().findColour (base);
    }

    return resolvePaletteColour (*this, id, baseEntryOf (id));
}

juce::Font PresetBrowser::font (float height, bool bold) const
{
    return vela::ui::fonts::body (height, bold);
}

ChipColours PresetBrowser::chipColours() const
{
    ChipColours colours;
    colours.listBackground = col (listBackgroundColourId);
    colours.inputText = col (inputTextColourId);
    colours.chip = col (chipColourId);
    colours.activeChip = col (activeChipColourId);
    colours.line = col (lineColourId);
    return colours;
}

void PresetBrowser::styleInput (vela::ui::TextField& editor)
{
    const auto background = col (inputBackgroundColourId);
    const auto accent = col (accentColourId);
    const bool isSearch = &editor == &searchBox;
    const auto typed = fullTextInk (col (inputTextColourId), background);

    editor.setColour (juce::TextEditor::backgroundColourId, background);
    editor.setColour (juce::TextEditor::textColourId, typed);
    editor.setColour (juce::TextEditor::highlightColourId, accent.withAlpha (kHighlightAlpha));
    editor.setColour (juce::TextEditor::highlightedTextColourId,
                      fullTextInk (col (textColourId), background.overlaidWith (accent.withAlpha (kHighlightAlpha))));
    editor.setColour (juce::TextEditor::outlineColourId, fieldOutline());
    editor.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    editor.setColour (juce::CaretComponent::caretColourId, accent);
    editor.setPlaceholder (editor.getPlaceholder(), placeholderInk (col (secondaryTextColourId), typed, background));
    editor.setFont (font (isSearch ? 17.0f : 15.0f, false));
    editor.applyFontToAllText (font (isSearch ? 17.0f : 15.0f, false));
    editor.setIndents (isSearch ? 14 : 8, 0);
    editor.setJustification (juce::Justification::centredLeft);
    editor.setPopupMenuEnabled (false);
}

juce::Colour PresetBrowser::fieldOutline() const
{
    return ensureContrast (col (lineColourId), col (inputBackgroundColourId), kMinimumShapeContrast);
}

void PresetBrowser::repushWidgetColours()
{
    const auto accent = col (accentColourId);
    const auto accentInk = readableInk (accent);

    styleInput (searchBox);

    list.setColour (juce::ListBox::backgroundColourId, col (listBackgroundColourId));
    list.setColour (juce::ListBox::outlineColourId, col (lineColourId));

    for (auto* bar : { &list.getVerticalScrollBar(), &list.getHorizontalScrollBar(), &chipView.getVerticalScrollBar() })
    {
        bar->setColour (juce::ScrollBar::thumbColourId, accent);
        bar->setColour (juce::ScrollBar::trackColourId, col (lineColourId).withAlpha (kTrackAlpha));
        bar->setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    }

    saveBtn.setColour (juce::TextButton::buttonColourId, accent);
    saveBtn.setColour (juce::TextButton::buttonOnColourId, accent);
    saveBtn.setColour (juce::TextButton::textColourOffId, accentInk);
    saveBtn.setColour (juce::TextButton::textColourOnId, accentInk);

    for (auto* button : { &editBtn, &revealBtn, &deleteBtn, &closeBtn })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button->setColour (juce::TextButton::buttonOnColourId, accent);
        button->setColour (juce::TextButton::textColourOffId, col (secondaryTextColourId));
        button->setColour (juce::TextButton::textColourOnId, accentInk);
    }

    chipFlow.palette = chipPalette;
    chipFlow.activeTags = tagFilter;
    chipFlow.colours = chipColours();
    chipFlow.repushColours();
    colourFlowChip (favouritesBtn, std::nullopt, favouritesOnly, chipColours());
    pushSaveCardColours();

    list.updateContent();
    list.repaint();
    repaint();
}

void PresetBrowser::lookAndFeelChanged()
{
    repushWidgetColours();
}

void PresetBrowser::colourChanged()
{
    repushWidgetColours();
}

void PresetBrowser::parentHierarchyChanged()
{
    repushWidgetColours();
}

//==============================================================================
bool PresetBrowser::isSideBySide() const
{
    return layoutMode == 2
           || (layoutMode == 0 && getHeight() < kSideBySideHeight
               && getWidth() > juce::jmax (kSideBySideWidth, neededSize (true).x - 1));
}

void PresetBrowser::fitInto (juce::Rectangle<int> area)
{
    vela::ui::coverScaled (*this, area, scaleFor (area.getWidth(), area.getHeight()));
}

float PresetBrowser::scaleFor (int width, int height) const
{
    // The largest scale at which an arrangement gets all the room it needs. At that scale the
    // arrangement rule picks it, or (the side-by-side one grown to 536 or more pixels high) the
    // stacked one, which then fits too.
    float best = 0.0f;

    for (const bool sideBySide : { true, false })
    {
        if ((sideBySide && layoutMode == 1) || (! sideBySide && layoutMode == 2))
            continue;

        const auto needed = neededSize (sideBySide).toFloat();
        best = juce::jmax (best, juce::jmin (static_cast<float> (width) / needed.x, static_cast<float> (height) / needed.y));
    }

    return best > 0.0f ? juce::jmin (1.0f, best) : 1.0f;
}

juce::Point<int> PresetBrowser::neededSize (bool sideBySide) const
{
    const int minimumList = kMinimumVisibleRows * kRowHeight + 2 * kListOutline;
    const auto card = saveForm.neededSize (sideBySide);
    int width = card.x, height = card.y;

    if (sideBySide)
    {
        const int buttonRows = static_cast<int> (sideButtonRows (true).rows.size());
        const int column = kSearchHeight + 10 + buttonRows * (30 + 6) + kStatusHeight + 6 + kMinimumChipArea;
        width = juce::jmax (width, kColumnWidth + 1 + kMinimumListWidth);
        height = juce::jmax (height, kTitleHeight + juce::jmax (minimumList, column));
        return { juce::jmax (kSideBySideWidth + 1, width + 2 * kCardMargin), height + 2 * kCardMargin };
    }

    width = juce::jmax (width, stackedButtonsWidth());
    height = juce::jmax (height, kTitleHeight + kSearchHeight + kChipAreaHeight + minimumList + 8 + kStatusHeight + 8
                                     + kButtonRowHeight + kInnerMargin);
    return { width + 2 * kCardMargin, height + 2 * kCardMargin };
}

int PresetBrowser::stackedButtonsWidth() const
{
    const auto buttonFont = font (14.0f, true);
    const auto widthOf = [&buttonFont] (const juce::String& text) { return textWidth (buttonFont, text) + 44; };
    return 2 * kInnerMargin + widthOf (saveBtn.getButtonText()) + 8 + widthOf (editBtn.getButtonText()) + 8
           + widthOf (revealBtn.getButtonText()) + 4 + widthOf (kConfirmDeleteText) + 4 + widthOf (closeBtn.getButtonText());
}

PresetBrowser::SideButtonRows PresetBrowser::sideButtonRows (bool widestDelete) const
{
    const juce::TextButton* buttons[] { &saveBtn, &editBtn, &revealBtn, &deleteBtn, &closeBtn };
    const auto textOfButton = [this, widestDelete] (const juce::TextButton* button)
    { return widestDelete && button == &deleteBtn ? juce::String (kConfirmDeleteText) : button->getButtonText(); };

    int total = 0;
    for (auto* button : buttons)
        total += textWidth (font (12.0f, true), button->getButtonText()) + 38;

    SideButtonRows result;
    result.fontHeight = total - 6 > kColumnButtonRowWidth ? 11.0f : 12.0f;
    const auto buttonFont = font (result.fontHeight, true);

    int running = 0;
    for (auto* button : buttons)
    {
        const int tw = textWidth (buttonFont, textOfButton (button));

        if (result.rows.empty() || running + tw + 32 > kColumnButtonRowWidth)
        {
            result.rows.emplace_back();
            running = 0;
        }

        result.rows.back().push_back (const_cast<juce::TextButton*> (button));
        running += tw + 38;
    }

    return result;
}

juce::Rectangle<int> PresetBrowser::cardBounds() const
{
    const int c = juce::jmax (0, getWidth() - 2 * kCardMargin);
    const int m = juce::jmax (0, getHeight() - 2 * kCardMargin);
    const int height = juce::jmin (m, 520);

    if (isSideBySide())
    {
        const int width = juce::jmin (c, 1240);
        return { (c - width) / 2 + 8, (m - height) / 2 + 8, width, height };
    }

    const int width = juce::jmin (c, 780);
    const int x = c / 2 < 390 ? 8 : juce::jmin (c / 2 - 382, c - 772);
    const int y = m / 2 < 260 ? 8 : juce::jmin (m / 2 - 252, m - 512);
    return { x, y, width, height };
}

void PresetBrowser::resized()
{
    const auto card = cardBounds();

    if (isSideBySide())
        layoutHorizontal (card);
    else
        layoutStacked (card);

    layoutChipFlow();
    saveForm.setBounds (card);
    saveForm.resized();
}

void PresetBrowser::layoutChipFlow()
{
    chipFlow.setTopLeftPosition (0, 0);
    chipFlow.layoutFor (chipView.getMaximumVisibleWidth());
}

void PresetBrowser::layoutChips (juce::Rectangle<int> area)
{
    const int width = juce::jmin (area.getWidth(), chipWidth (chipLookAndFeel.chipFont(), favouritesBtn.getButtonText()));
    favouritesBtn.setBounds (area.getX(), area.getY(), width, juce::jmin (area.getHeight(), kChipHeight));
    chipView.setBounds (area.withTrimmedLeft (juce::jmin (area.getWidth(), width + kChipGap)));
}

void PresetBrowser::layoutStacked (juce::Rectangle<int> card)
{
    const int x = card.getX(), w = card.getWidth();
    int y = card.getY();
    int remaining = card.getHeight();

    const int title = juce::jmin (remaining, kTitleHeight);
    y += title;
    remaining -= title;
    dividerArea = {};

    const int search = juce::jmin (remaining, kSearchHeight);
    searchBox.setBounds (x, y, w, search);
    y += search;
    remaining -= search;

    const int chips = juce::jmin (remaining, kChipAreaHeight);
    chipArea = { x, y, w, chips };
    layoutChips ({ x + 10, y + 10, juce::jmax (0, w - 20), juce::jmax (0, chips - 20) });
    y += chips;
    remaining -= chips;

    remaining -= juce::jmin (remaining, kInnerMargin);
    const int buttonsHeight = juce::jmin (remaining, kButtonRowHeight);
    remaining -= buttonsHeight;
    const int buttonsY = y + remaining;

    const int listHeight = juce::jmax (0, remaining - 8 - kStatusHeight - 8);
    list.setBounds (x, y, w, listHeight);
    int left = remaining - listHeight;
    const int gapAbove = juce::jmin (left, 8);
    left -= gapAbove;
    const int status = juce::jmin (left, kStatusHeight);
    statusArea = { x + kInnerMargin, y + listHeight + gapAbove, juce::jmax (0, w - 2 * kInnerMargin), status };

    const auto buttonFont = font (14.0f, true);
    const int rowLeft = x + kInnerMargin;
    const int rowRight = rowLeft + juce::jmax (0, w - 2 * kInnerMargin);
    int space = rowRight - rowLeft;

    auto place = [&] (juce::TextButton& button, int bx)
    {
        const int width = juce::jlimit (0, juce::jmax (0, space), textWidth (buttonFont, button.getButtonText()) + 44);
        button.getProperties().remove (vela::ui::NeoLookAndFeel::fontHeightId());
        button.setBounds (bx, buttonsY, width, buttonsHeight);
        space -= width;
        return width;
    };

    const int saveWidth = place (saveBtn, rowLeft);
    space -= juce::jmin (space, 8);
    place (editBtn, rowLeft + saveWidth + 8);
    space -= juce::jmin (space, 8);

    const int closeWidth = juce::jlimit (0, juce::jmax (0, space), textWidth (buttonFont, "CLOSE") + 44);
    place (closeBtn, rowRight - closeWidth);
    space -= juce::jmin (space, 4);
    const int deleteWidth = juce::jlimit (0, juce::jmax (0, space), textWidth (buttonFont, deleteBtn.getButtonText()) + 44);
    place (deleteBtn, closeBtn.getX() - 4 - deleteWidth);
    space -= juce::jmin (space, 4);
    const int revealWidth = juce::jlimit (0, juce::jmax (0, space), textWidth (buttonFont, "REVEAL") + 44);
    place (revealBtn, deleteBtn.getX() - 4 - revealWidth);
}

void PresetBrowser::layoutHorizontal (juce::Rectangle<int> card)
{
    const int x = card.getX(), w = card.getWidth();
    const int title = juce::jmin (card.getHeight(), kTitleHeight);
    const int top0 = card.getY() + title;
    const int d = card.getHeight() - title;

    const int b = juce::jmin (w, kColumnWidth);
    const int divider = juce::jmin (w - b, 1);
    dividerArea = { x + b, top0, divider, d };
    list.setBounds (x + b + divider, top0, juce::jmax (0, w - b - divider), d);

    const int search = juce::jmin (d, kSearchHeight);
    searchBox.setBounds (x, top0, b, search);
    const int top = top0 + search;
    int r = d - search;
    r -= juce::jmin (r, 10);

    const auto [fontHeight, buttonRows] = sideButtonRows (false);
    const auto buttonFont = font (fontHeight, true);

    for (auto* button : { &saveBtn, &editBtn, &revealBtn, &deleteBtn, &closeBtn })
        button->getProperties().set (vela::ui::NeoLookAndFeel::fontHeightId(), static_cast<double> (fontHeight));

    for (auto it = buttonRows.rbegin(); it != buttonRows.rend(); ++it)
    {
        const int k = juce::jmin (r, 30);
        const int rowY = top + r - k;
        int a = juce::jmax (0, b - 2 * kInnerMargin);
        int bx = x + kInnerMargin;

        for (auto* button : *it)
        {
            const int width = juce::jmin (a, textWidth (buttonFont, button->getButtonText()) + 32);
            button->setBounds (bx, rowY, width, juce::jmax (0, k));
            a -= width;
            const int g = juce::jmin (a, 6);
            a -= g;
            bx += width + g;
        }

        r -= k;
        r -= juce::jmin (r, 6);
    }

    const int s = juce::jmin (r, kStatusHeight);
    statusArea = { x + kInnerMargin, top + r - s, juce::jmax (0, b - 2 * kInnerMargin), juce::jmax (0, s) };
    r -= s;
    r -= juce::jmin (r, 6);

    chipArea = { x, top, b, juce::jmax (0, r) };
    layoutChips ({ x + 8, top + 8, juce::jmax (0, b - 16), juce::jmax (0, r - 16) });
}

//==============================================================================
void PresetBrowser::paint (juce::Graphics& g)
{
    const auto card = cardBounds();
    const auto accent = col (accentColourId);

    g.fillAll (col (backdropColourId).withAlpha (kBackdropAlpha));
    g.setColour (col (cardOutlineColourId));
    g.fillRect (card.translated (4, 4));
    g.setColour (col (cardColourId));
    g.fillRect (card);
    g.setColour (accent);
    g.fillRect (card.withHeight (juce::jmin (card.getHeight(), kTitleHeight)));

    const juce::Rectangle<int> titleText (card.getX() + 12, card.getY(), juce::jmax (0, card.getWidth() - 24), kTitleHeight);
    g.setColour (readableInk (accent));
    g.setFont (font (13.0f, true));
    g.drawText (copy.title, titleText, juce::Justification::centredLeft, false);
    if (copy.subtitle.isNotEmpty())
        g.drawText (copy.subtitle.toUpperCase(), titleText, juce::Justification::centredRight, false);

    g.setColour (col (listBackgroundColourId));
    g.fillRect (chipArea);
    g.setColour (col (lineColourId));
    if (! chipArea.isEmpty())
    {
        g.fillRect (chipArea.getX(), chipArea.getY(), chipArea.getWidth(), 1);
        g.fillRect (chipArea.getX(), chipArea.getBottom() - 1, chipArea.getWidth(), 1);
    }
    g.fillRect (dividerArea);

    const bool message = statusDeadline != 0 && now() < statusDeadline;
    g.setFont (font (12.5f, message));
    g.setColour (message && statusIsError ? col (errorTextColourId) : col (secondaryTextColourId));
    g.drawText (statusLine(), statusArea, juce::Justification::centredLeft, true);
}

void PresetBrowser::paintOverChildren (juce::Graphics& g)
{
    g.setColour (col (cardOutlineColourId));
    g.drawRect (cardBounds(), 1);
}

void PresetBrowser::mouseDown (const juce::MouseEvent& event)
{
    if (cardBounds().contains (event.getPosition()))
        return;

    closeAction();
}

bool PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const int code = key.getKeyCode();

    if (code == juce::KeyPress::escapeKey)
        closeAction();
    else if (code == juce::KeyPress::upKey)
        moveSelectionTo (selectedIndex < 0 ? 0 : juce::jmax (0, selectedIndex - 1));
    else if (code == juce::KeyPress::downKey)
        moveSelectionTo (selectedIndex < 0 ? 0 : selectedIndex + 1);
    else if (code == juce::KeyPress::returnKey)
        loadSelected();
    else
        return false;

    return true;
}

void PresetBrowser::visibilityChanged()
{
    if (! isVisible())
        return;

    searchPending = true;
    searchDeadline = 0;

    if (deleteArmedUntil != 0)
    {
        disarmDelete();
        resized();
    }
}

} // namespace vela::ui::presets
