#pragma once

#include "db/PresetLibrary.h"
#include "ui/NeoLookAndFeel.h"
#include "ui/RetiredComponents.h"
#include "ui/TextField.h"
#include "ui/presets/ChipFlow.h"
#include "ui/presets/ChipLookAndFeel.h"
#include "ui/presets/PresetBrowserModel.h"
#include "ui/presets/PresetHost.h"
#include "ui/presets/PresetSearchBox.h"
#include "ui/presets/TagEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vela::ui::presets
{

/** The browser's user-visible text. */
struct PresetBrowserCopy
{
    juce::String title;    ///< drawn in the card's title bar ("PRESETS")
    juce::String subtitle; ///< drawn right-aligned in the title bar, upper-cased; empty for none
};

/** The full preset panel laid over the editor: a dimmed backdrop and a card with a title bar, a
    search box, the Favourites chip and the tag chip flow, the result list (each row with its
    favourite star), a status line and the SAVE, EDIT, REVEAL,
    DELETE and CLOSE buttons. It draws a PresetBrowserModel (search, selection, delete
    confirmation, status) and forwards input to it, and owns no timer: its owner calls
    housekeeping() every 100 ms while it is open. The owner places
    it with fitInto, which scales it down where the window is too small for the card.

    The close action (CLOSE, Escape, a backdrop click) calls onClose only after the event that
    caused it has returned, so the owner may delete the browser from onClose. The library and the
    host must outlive the browser. Message thread only. */
class PresetBrowser : public juce::Component, public juce::ListBoxModel
{
public:
    enum ColourIds
    {
        backdropColourId = 0x6BC30000,        ///< backdrop over the editor, drawn at alpha 0xB8 (base entry 0)
        cardColourId = 0x6BC30001,            ///< card fill (base entry 1)
        listBackgroundColourId = 0x6BC30002,  ///< list, chip area, unselected rows (base entry 2)
        lineColourId = 0x6BC30003,            ///< separators, list and input outlines (base entry 3)
        accentColourId = 0x6BC30004,          ///< title bar, SAVE, focus outline, caret, scroll thumb (base entry 4)
        textColourId = 0x6BC30005,            ///< preset names, highlighted input text (base entry 6)
        inputTextColourId = 0x6BC30006,       ///< input text, chip text (base entry 7)
        secondaryTextColourId = 0x6BC30007,   ///< authors, status line, secondary button text (base entry 8)
        cardOutlineColourId = 0x6BC30008,     ///< card outline and drop shadow (base entry 9)
        inputBackgroundColourId = 0x6BC30009, ///< input field background (base entry 11)
        errorTextColourId = 0x6BC3000A,       ///< status line for errors (base entry 10)
        selectedRowColourId = 0x6BC3000B,     ///< selected row (base entry 4)
        chipColourId = 0x6BC3000C,            ///< chip fill when the tag is not filtered (base entry 2)
        activeChipColourId = 0x6BC3000D,      ///< chip fill when the tag is filtered (base entry 4)
    };

    static constexpr int kRowHeight = 48;
    /** Rows the list shows whole at every window size. */
    static constexpr int kMinimumVisibleRows = 5;
    /** The ink of the second line (author, factory badge) of a selected row of colour @p row:
        dimmer than its name, at 4.5:1. Pure. */
    static juce::Colour selectedRowSecondaryInk (juce::Colour row);

    /** The form over the card for saving a new preset or editing a user preset's metadata: name,
        author, tags and description, the primary button (SAVE, UPDATE or OVERWRITE) and CANCEL.
        A failed save shows the library's error; a name clash arms OVERWRITE for that name, and
        editing the name disarms it again. */
    class SaveCard : public juce::Component
    {
    public:
        enum class Mode
        {
            Save = 0,
            Edit = 1
        };

        /** A one-line input of the card: Shift+Return saves, Return moves on, Escape closes. */
        class Field : public vela::ui::TextField
        {
        public:
            Field (SaveCard& owner, const juce::String& placeholder);
            bool keyPressed (const juce::KeyPress&) override;

        private:
            SaveCard& card;
        };

        explicit SaveCard (PresetBrowser& owner);

        /** Fills the form from @p meta and shows it; @p editPath is empty for a new preset. */
        void open (Mode mode, const vela::db::PresetMeta& meta, const std::string& editPath);

        Mode currentMode() const noexcept { return mode; }
        const std::string& pathBeingEdited() const noexcept { return editPath; }
        const juce::String& error() const noexcept { return errorText; }
        /** The failure as the card shows it: the library's text and, for a name clash, the
            overwrite hint and a line naming the preset and file that OVERWRITE replaces. */
        juce::String shownError() const;
        bool isOverwriteArmed() const noexcept { return overwriteArmed; }
        /** The hint line under the form. */
        juce::String hintText() const;
        /** The hint's two halves, shown on two lines where the row is too narrow for one. */
        juce::StringArray hintLines() const;
        /** Where the hint is drawn, between the buttons. */
        juce::Rectangle<int> hintArea() const;
        /** The smallest card in which every field, button and the hint show whole, in the
            side-by-side or the stacked arrangement. */
        juce::Point<int> neededSize (bool sideBySide) const;

        Field nameInput, authorInput, descriptionInput;
        TagEditor tagEditor;
        juce::TextButton primaryButton { "SAVE" }, cancelButton { "CANCEL" };

        void paint (juce::Graphics&) override;
        void resized() override;
        bool keyPressed (const juce::KeyPress&) override;

    private:
        friend class PresetBrowser;

        /** The name changed: an armed overwrite was for another name, so it is disarmed. */
        void nameEdited();
        void setPrimaryText();
        void layoutStacked (int innerHeight, int top, int innerWidth);
        void layoutSideBySide (int innerHeight, int top, int innerWidth);

        bool overwriteArmed = false;
        std::string armedName;     // the name whose clash armed the overwrite
        juce::String replacedText; // what the armed overwrite replaces: name and file name
        juce::Rectangle<int> buttonRow;
        PresetBrowser& browser;
        Mode mode = Mode::Save;
        std::string editPath;
        juce::String errorText;
        juce::Rectangle<int> nameLabel, authorLabel, tagsLabel, descriptionLabel;
    };

    PresetBrowser (vela::db::PresetLibrary& library, PresetHost& host, PresetBrowserCopy copy);
    ~PresetBrowser() override;

    /** Asks the owner to close the browser; called after the event that closed it has returned. */
    std::function<void()> onClose;
    /** Called after the browser loaded a preset. */
    std::function<void (const vela::db::PresetRow&)> onPresetLoaded;
    /** Called after the current sound was saved as a preset (SAVE or OVERWRITE, not a metadata
        edit), with the row of the preset the sound now is. */
    std::function<void (const vela::db::PresetRow&)> onPresetSaved;

    /** The model's clock: the wall clock unless another is set (tests, pinned renders). */
    void setClock (PresetBrowserModel::Clock clock);
    /** What the browser shows: results, filters, selection and status. */
    const PresetBrowserModel& model() const noexcept { return browserModel; }
    /** Starts a program with an argument list, without a shell; REVEAL goes through it. */
    std::function<bool (const juce::StringArray& arguments)> launchProcess;

    /** The tag colours (the editor's six module accents); empty for the plain chip colours. */
    std::vector<juce::Colour> chipPalette;
    /** The preset the user works on: set by loading and by the owner; pre-fills a new save. */
    std::optional<vela::db::PresetRow> currentRow;
    /** 0 automatic, 1 stacked, 2 side by side. */
    int layoutMode = 0;

    /** The periodic work: library poll, expiries, indexer status and the due search. */
    void housekeeping();
    /** Runs the search with the current text and filters. */
    void refreshNow();

    void loadSelected();
    void deleteSelected();
    void revealSelected();
    /** Opens the save card to edit the selected user preset's metadata. */
    void beginEdit();
    /** Opens the save card for a new preset, pre-filled from currentRow. */
    void beginSave();
    /** Turns the save card's form into a library save or metadata update. */
    void commitSave();

    /** Moves the selection to @p index, limited to the rows (-1 with none), and shows it. */
    void moveSelectionTo (int index);
    /** Moves the selection by @p delta rows (to the first row when nothing is selected) and shows it. */
    void moveSelectionBy (int delta);
    /** Switches @p tag on or off in the tag filter and searches at once. */
    void toggleFilterTag (const std::string& tag);
    /** Switches the favourites filter (the Favourites chip) on or off and searches at once. */
    void toggleFavouritesFilter();
    /** Makes the preset at @p path a favourite or no longer one; a failure shows in the status line. */
    void toggleFavourite (const std::string& path);
    /** The same for the selected row (Ctrl+D). */
    void toggleFavouriteSelected();
    /** The inks of a row's filled and outline star on a row of colour @p row: 3:1 at least. */
    std::pair<juce::Colour, juce::Colour> starInks (juce::Colour row, bool selected) const;
    /** Hides the save card when it shows, else asks the owner to close the browser. */
    void closeAction();

    /** Covers @p area of the parent (the owner's whole window): at full size where the card
        shows kMinimumVisibleRows whole rows, the search box and every button whole, else scaled
        down uniformly by scaleFor. The owner calls it instead of setBounds on every resize. */
    void fitInto (juce::Rectangle<int> area);
    /** The scale fitInto uses for an area of @p width by @p height: 1 where the browser fits
        unscaled, else the largest scale at which one of its arrangements fits. */
    float scaleFor (int width, int height) const;

    juce::Rectangle<int> cardBounds() const;
    /** True when the side-by-side arrangement applies: a browser lower than 536 pixels that is
        wide enough for it. */
    bool isSideBySide() const;
    juce::Colour col (int id) const;
    juce::Font font (float height, bool bold) const;
    /** Field colours: typed text in full strength (fullTextInk), the placeholder dimmer but
        readable (placeholderInk). */
    void styleInput (vela::ui::TextField& editor);
    /** The outline of an input field: the line colour, kept at 3:1 against the field so that a
        field on a card of its own colour still shows where it is. */
    juce::Colour fieldOutline() const;
    void repushWidgetColours();

    /** The chip look and feel that every chip of the browser uses. */
    ChipLookAndFeel& chipLook() noexcept { return chipLookAndFeel; }
    /** The chip colours of the browser's colour scheme. */
    ChipColours chipColours() const;

    PresetSearchBox& searchField() noexcept { return searchBox; }
    ChipFlow& chipFlowComponent() noexcept { return chipFlow; }
    juce::Viewport& chipViewport() noexcept { return chipView; }
    juce::TextButton& favouritesChip() noexcept { return favouritesBtn; }
    juce::ListBox& listBox() noexcept { return list; }
    juce::TextButton& saveButton() noexcept { return saveBtn; }
    juce::TextButton& editButton() noexcept { return editBtn; }
    juce::TextButton& revealButton() noexcept { return revealBtn; }
    juce::TextButton& deleteButton() noexcept { return deleteBtn; }
    juce::TextButton& closeButton() noexcept { return closeBtn; }
    SaveCard& saveCard() noexcept { return saveForm; }
    juce::Rectangle<int> statusBounds() const noexcept { return statusArea; }
    juce::Rectangle<int> chipAreaBounds() const noexcept { return chipArea; }

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;

    // juce::Component
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void colourChanged() override;
    void parentHierarchyChanged() override;

private:
    friend class PresetSearchBox;
    friend class PresetBrowserRow;
    friend class SaveCard;

    /** The side-by-side arrangement's button rows: the font height and the rows, top first. */
    struct SideButtonRows
    {
        float fontHeight = 12.0f;
        std::vector<std::vector<juce::TextButton*>> rows;
    };
    /** The rows for the buttons' texts, or with DELETE's widest text when @p widestDelete. */
    SideButtonRows sideButtonRows (bool widestDelete) const;
    /** The smallest browser (not card) in which an arrangement shows everything whole. */
    juce::Point<int> neededSize (bool sideBySide) const;
    /** The stacked arrangement's button row width, with the widest DELETE text. */
    int stackedButtonsWidth() const;

    static constexpr int kListOutline = 1;
    /** The alpha of the line under each row. */
    static constexpr juce::uint8 kRowLineAlpha = 0x99;
    /** The widest text of the DELETE button. */
    static constexpr const char* kConfirmDeleteText = "CONFIRM DELETE";

    /** Shows the model's results: the list, the tag chips and the selection. */
    void showResults();
    /** Sets the status line for 4 seconds. */
    void setStatus (const juce::String& text, bool isError);
    /** Makes the list show the model's selection, scrolling just enough to show it whole. */
    void syncListSelection();
    /** Selects the list row at @p index as a click on it does. */
    void selectInList (int index);
    /** DELETE's text follows the model's confirmation; the buttons are laid out again. */
    void showDeleteArming();
    /** Gives the search box the keyboard focus when it is on the screen. */
    void focusSearch();
    void searchTextChanged();
    void layoutStacked (juce::Rectangle<int> card);
    void layoutHorizontal (juce::Rectangle<int> card);
    void layoutChipFlow();
    /** Puts the Favourites chip at the top left of @p area and the chip flow's viewport beside it. */
    void layoutChips (juce::Rectangle<int> area);
    void pushSaveCardColours();

    // The look and feels come first, so they outlive every component that uses them.
    vela::ui::NeoLookAndFeel kitLookAndFeel;
    ChipLookAndFeel chipLookAndFeel;
    vela::ui::RetiredComponents retired;

    vela::db::PresetLibrary& library;
    PresetHost& host;
    const PresetBrowserCopy copy;

    PresetBrowserModel browserModel;
    bool syncingSelection = false;
    std::vector<std::unique_ptr<juce::ChildProcess>> launched;

    juce::Rectangle<int> statusArea, chipArea, dividerArea;

    PresetSearchBox searchBox;
    juce::TextButton favouritesBtn { "Favourites" };
    juce::Viewport chipView;
    ChipFlow chipFlow;
    juce::ListBox list;
    juce::TextButton saveBtn { "SAVE" }, editBtn { "EDIT" }, revealBtn { "REVEAL" }, deleteBtn { "DELETE" }, closeBtn { "CLOSE" };
    SaveCard saveForm;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};

/** The command that opens @p folder in the system's file manager, as an argument list for a
    program started without a shell, so no character of the folder's name is interpreted. */
juce::StringArray folderOpenCommand (const juce::String& folder);

} // namespace vela::ui::presets
