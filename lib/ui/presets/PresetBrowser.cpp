/*
 * Works as an overlay preset browser: a search box, a scrolling row of tag chips with a favourites
 * chip, the result list, action buttons and a hidden save form. Almost all state lives in
 * browserModel; the widgets only pass input to it and redraw from its results, selection and
 * status. Selection flows one way, from the list or keys into the model and back out through
 * syncListSelection, and the syncingSelection flag stops that echo from returning to the model.
 * housekeeping polls the model's tick and reaps exited child processes, and every colour comes
 * from col's fallback chain and is pushed out again by repushWidgetColours.
 */
#include "ui/presets/PresetBrowser.h"

#include "ui/Contrast.h"
#include "ui/Fonts.h"
#include "ui/Text.h"
#include "ui/presets/BasePalette.h"
#include "ui/presets/JuceFileSystem.h"
#include "ui/presets/PresetBrowserRow.h"
#include "ui/presets/TagChips.h"

namespace vela::ui::presets
{

namespace
{
// Alpha of the accent-coloured text selection highlight, out of 255 (0x59 / 255 is about 35%).
constexpr juce::uint8 kHighlightAlpha = 0x59;
constexpr juce::uint8 kTrackAlpha = 0x66;
// Alpha of the readable ink blended over a selected row for its secondary text (0xCC / 255 is
// 80%).
constexpr juce::uint8 kSelectedSecondaryAlpha = 0xCC;

// Maps a browser colour id to the base palette entry used as its fallback. Several ids share an
// entry: accent, selected row and active chip all use 4. Any id not listed here falls back to
// entry 0.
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

// juce::String::toStdString yields UTF-8, which is the form the model takes search text in.
std::string utf8Of (const juce::String& text)
{
    return text.toStdString();
}
} // namespace

// The command and the folder are separate arguments to juce::ChildProcess, so a path with spaces
// needs no shell quoting.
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

// Blends the row's readable ink at 80% over the row, then raises its contrast against the row to
// at least kMinimumTextContrast, so a muted ink still stays legible.
juce::Colour PresetBrowser::selectedRowSecondaryInk (juce::Colour row)
{
    return ensureContrast (row.overlaidWith (readableInk (row).withAlpha (kSelectedSecondaryAlpha)), row, kMinimumTextContrast);
}

//==============================================================================
PresetBrowser::PresetBrowser (vela::db::PresetLibrary& presetLibrary, PresetHost& presetHost, PresetBrowserCopy text)
    : library (presetLibrary),
      host (presetHost),
      copy (std::move (text)),
      browserModel (presetLibrary, presetHost),
      searchBox (*this),
      chipFlow (chipLookAndFeel),
      saveForm (*this)
{
    // The kit and chip look-and-feel objects are members. The destructor detaches them again
    // before they are destroyed.
    setLookAndFeel (&kitLookAndFeel);
    setWantsKeyboardFocus (true);
    kitLookAndFeel.fontProvider = [this] (float height, bool bold) { return font (height, bold); };
    chipLookAndFeel.fontFunction = [this] (float height, bool bold) { return font (height, bold); };

    // Starts the command without waiting for it and returns false when it cannot start. A started
    // process is kept in launched until housekeeping sees that it is no longer running.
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
    // false means the viewport does not own chipFlow, which is a member. The destructor detaches
    // it.
    chipView.setViewedComponent (&chipFlow, false);
    chipView.setScrollBarsShown (true, false);
    addAndMakeVisible (chipView);

    // The browser itself serves the list's rows straight from browserModel.resultRows().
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

    // Added hidden. closeAction hides it before it would close the browser.
    addChildComponent (saveForm);

    repushWidgetColours();
}

PresetBrowser::~PresetBrowser()
{
    // The list model, the viewed component and the look-and-feel pointers are cleared first, so
    // nothing refers to members that are about to be destroyed.
    list.setModel (nullptr);
    chipView.setViewedComponent (nullptr, false);
    favouritesBtn.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void PresetBrowser::focusSearch()
{
    // Focus is only grabbed while the box is on screen, because a hidden component cannot take
    // keyboard focus.
    if (searchBox.isShowing())
        searchBox.grabKeyboardFocus();
}

void PresetBrowser::setClock (PresetBrowserModel::Clock clock)
{
    browserModel.setClock (std::move (clock));
}

//==============================================================================
void PresetBrowser::searchTextChanged()
{
    browserModel.setSearchText (utf8Of (searchBox.getText()));
}

void PresetBrowser::housekeeping()
{
    // erase returns the next iterator, so the loop advances only past processes that are still
    // running.
    for (auto it = launched.begin(); it != launched.end();)
        it = (*it)->isRunning() ? std::next (it) : launched.erase (it);

    // tick reports what changed since the last call, and each flag below triggers only the refresh
    // it needs.
    const auto changes = browserModel.tick();

    if (changes.deleteDisarmed)
        showDeleteArming();

    if (changes.statusExpired || changes.scanChanged)
        repaint (statusArea);

    if (changes.searched)
        showResults();
}

void PresetBrowser::refreshNow()
{
    browserModel.search();
    showResults();
}

// The list is updated first so its row count matches the model. Chips are rebuilt from the new tag
// counts within the viewport's width, and the selection is synced last, once the rows exist.
void PresetBrowser::showResults()
{
    list.updateContent();
    chipFlow.palette = chipPalette;
    chipFlow.activeTags = browserModel.activeTagFilter();
    chipFlow.colours = chipColours();
    chipFlow.rebuild (browserModel.resultTagCounts(), chipView.getMaximumVisibleWidth());
    layoutChipFlow();
    syncListSelection();
    repaint();
}

void PresetBrowser::moveSelectionTo (int index)
{
    browserModel.select (index);
    syncListSelection();
}

void PresetBrowser::moveSelectionBy (int delta)
{
    browserModel.moveSelection (delta);
    syncListSelection();
}

void PresetBrowser::syncListSelection()
{
    // Holds syncingSelection true for this scope, so the selectedRowsChanged callbacks caused by
    // selectRow are not fed back into the model.
    const juce::ScopedValueSetter<bool> syncing (syncingSelection, true);

    if (browserModel.selectedPreset() != nullptr)
    {
        // Selects with scrolling suppressed and other rows deselected, then scrolls only as far as
        // needed to show the row.
        list.selectRow (browserModel.selectedRow(), true, true);
        list.scrollToEnsureRowIsOnscreen (browserModel.selectedRow());
    }
    else
    {
        list.deselectAllRows();
    }
}

// Clamps the index to the rows that exist, so with 5 results an index of 9 selects row 4 and -2
// selects row 0. There is no sync guard here, so the list's callback passes the choice on to the
// model.
void PresetBrowser::selectInList (int index)
{
    const int count = static_cast<int> (browserModel.resultRows().size());
    if (count == 0)
        return;

    list.selectRow (juce::jlimit (0, count - 1, index), false, true);
}

void PresetBrowser::toggleFilterTag (const std::string& tag)
{
    browserModel.toggleTag (tag);
    refreshNow();
    focusSearch();
}

void PresetBrowser::toggleFavouritesFilter()
{
    browserModel.toggleFavouritesFilter();
    // The favourites chip sits outside chipFlow's rebuild, so it is recoloured here for its new
    // state.
    colourFlowChip (favouritesBtn, std::nullopt, browserModel.favouritesFilterOn(), chipColours());
    refreshNow();
    focusSearch();
}

// Results are refreshed only when the model reports a change. The status area is repainted in
// either case, since the model may have set a message.
void PresetBrowser::toggleFavourite (const std::string& path)
{
    if (browserModel.toggleFavourite (path))
    {
        showResults();
        focusSearch();
    }

    repaint (statusArea);
}

void PresetBrowser::toggleFavouriteSelected()
{
    if (browserModel.toggleFavouriteSelected())
    {
        showResults();
        focusSearch();
    }

    repaint (statusArea);
}

// Returns two inks for a row's star. On a selected row they are the row's readable ink and its
// muted secondary ink. Otherwise they are the accent and secondary text colours, raised to shape
// contrast against the row.
std::pair<juce::Colour, juce::Colour> PresetBrowser::starInks (juce::Colour row, bool selected) const
{
    if (selected)
        return { readableInk (row), selectedRowSecondaryInk (row) };

    return { ensureContrast (col (accentColourId), row, kMinimumShapeContrast),
             ensureContrast (col (secondaryTextColourId), row, kMinimumShapeContrast) };
}

void PresetBrowser::setStatus (const juce::String& text, bool isError)
{
    browserModel.setStatus (text, isError);
    repaint (statusArea);
}

//==============================================================================
void PresetBrowser::closeAction()
{
    // Escape, the close button and a backdrop click all close the save form first, and only the
    // next one closes the browser.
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
            // The SafePointer becomes null if the browser was deleted before the queued call runs.
            if (browser != nullptr && browser->onClose)
                browser->onClose();
        });
}

void PresetBrowser::loadSelected()
{
    // currentRow and onPresetLoaded change only when the model reports a successful load. A
    // failure only shows its status.
    const auto loaded = browserModel.loadSelected();
    repaint (statusArea);

    if (! loaded)
        return;

    currentRow = loaded;

    if (onPresetLoaded)
        onPresetLoaded (*loaded);
}

void PresetBrowser::showDeleteArming()
{
    // Swaps the label between the confirmation text and DELETE, then lays the buttons out again
    // for the new text.
    deleteBtn.setButtonText (browserModel.isDeleteArmed() ? kConfirmDeleteText : "DELETE");
    resized();
}

// Deleting takes two steps: the first call arms the button, and a second call while it is armed
// deletes. A refused step changes only the status, while an actual delete also refreshes the
// results.
void PresetBrowser::deleteSelected()
{
    const auto step = browserModel.deleteSelected();
    repaint (statusArea);

    if (step == PresetBrowserModel::DeleteStep::refused)
        return;

    showDeleteArming();

    if (step == PresetBrowserModel::DeleteStep::deleted)
    {
        showResults();
        focusSearch();
    }
}

void PresetBrowser::revealSelected()
{
    const auto* selected = browserModel.selectedPreset();

    if (selected == nullptr)
    {
        setStatus ("Nothing selected", true);
        return;
    }

    const auto path = selected->path;

    // A relative path opens nothing and sets no status.
    if (! juce::File::isAbsolutePath (textOf (path)))
        return;

    auto target = JuceFileSystem::fileOf (path);

    // A preset file reveals its containing folder, and a directory opens as it is.
    if (! target.isDirectory())
        target = target.getParentDirectory();

    if (target.isDirectory() && launchProcess)
        launchProcess (folderOpenCommand (target.getFullPathName()));
}

//==============================================================================
int PresetBrowser::getNumRows()
{
    return static_cast<int> (browserModel.resultRows().size());
}

// Draws only the selection fill and a one-pixel divider at the bottom edge. The row's contents are
// drawn by the PresetBrowserRow component.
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
    // The list hands over ownership of existing. A component that is not reused goes to retired
    // instead of being deleted here, and the returned pointer is owned by the list again.
    std::unique_ptr<juce::Component> owned (existing);

    if (row < 0 || row >= getNumRows())
    {
        retired.retire (std::move (owned));
        return nullptr;
    }

    auto* rowComponent = dynamic_cast<PresetBrowserRow*> (owned.get());

    if (rowComponent == nullptr)
    {
        retired.retire (std::move (owned));
        owned = std::make_unique<PresetBrowserRow> (*this);
        rowComponent = static_cast<PresetBrowserRow*> (owned.get());
    }

    rowComponent->update (row, browserModel.resultRows()[static_cast<std::size_t> (row)], selected);
    return owned.release();
}

// lastRowSelected is -1 when the list clears its selection, and the model's selection then stays
// as it was.
void PresetBrowser::selectedRowsChanged (int lastRowSelected)
{
    if (syncingSelection)
        return;

    if (lastRowSelected >= 0)
        browserModel.select (lastRowSelected);

    focusSearch();
}

void PresetBrowser::returnKeyPressed (int)
{
    loadSelected();
}

//==============================================================================
juce::Colour PresetBrowser::col (int id) const
{
    // Colour lookup order: an own or kit look-and-feel colour, then the parent's look and feel for
    // the same id, then the parent's base palette entry (only when neither this nor the kit sets
    // that entry), and finally resolvePaletteColour.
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

// The search box gets a 17-point font and a 14-pixel indent, and other fields get 15 points and 8
// pixels. The ink for highlighted text is chosen against the background with the highlight already
// blended over it.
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
    // Sets the same placeholder text again, only to apply the new ink.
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

// Every look-and-feel, colour or parent change recomputes all widget colours, because col's result
// can depend on any of them.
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
    chipFlow.activeTags = browserModel.activeTagFilter();
    chipFlow.colours = chipColours();
    chipFlow.repushColours();
    colourFlowChip (favouritesBtn, std::nullopt, browserModel.favouritesFilterOn(), chipColours());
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

// A click on the backdrop outside the card counts as a close.
void PresetBrowser::mouseDown (const juce::MouseEvent& event)
{
    if (cardBounds().contains (event.getPosition()))
        return;

    closeAction();
}

bool PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    // A key with any modifier is not handled here, so it passes on to other handlers.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const int code = key.getKeyCode();

    if (code == juce::KeyPress::escapeKey)
        closeAction();
    else if (code == juce::KeyPress::upKey)
        moveSelectionBy (-1);
    else if (code == juce::KeyPress::downKey)
        moveSelectionBy (1);
    else if (code == juce::KeyPress::returnKey)
        loadSelected();
    else
        return false;

    return true;
}

// Each time the browser is shown, it asks the model for a fresh search soon and drops any delete
// left armed from before.
void PresetBrowser::visibilityChanged()
{
    if (! isVisible())
        return;

    browserModel.searchSoon();

    if (browserModel.disarmDelete())
        showDeleteArming();
}

} // namespace vela::ui::presets
