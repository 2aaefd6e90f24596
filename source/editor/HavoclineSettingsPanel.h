#pragma once

#include "editor/HavoclineTheme.h"
#include "ui/OpenUrl.h"
#include "update/UpdateClient.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

/** The overlay the gear button opens over the whole editor: a card on a dimmed backdrop with
    the built-in themes, a colour picker for each of the nine theme colours, RESET DEFAULTS, and
    the update status with SUPPORT, CHECK FOR UPDATES and DOWNLOAD. Without an update service
    the status says that checks are off and CHECK FOR UPDATES is disabled. The panel edits its
    own copy of the theme and reports every change; it is drawn by the editor's
    HavoclineLookAndFeel.

    Callbacks that end the panel (onClose, onShowUpdate) are always called asynchronously, after
    the handler that asked for them has returned, so the owner may destroy the panel inside them.

    The colour picker is a call-out box that is a child of the panel: it goes with the panel.

    Message thread. */
class HavoclineSettingsPanel : public juce::Component, private juce::ChangeListener, private juce::Timer
{
public:
    /** Interval of the update status poll and of the committed-theme rate limit. */
    static constexpr int kTickMilliseconds = 250;

    /** The status shown when the update client has no service to ask. */
    static constexpr const char* kChecksOffText = "Update checks are off in this build.";

    /** The page SUPPORT opens in this build (the VELA_SUPPORT_URL build setting); empty when the
        build names none. */
    static juce::String builtInSupportUrl();

    /** Copies @p initialTheme; @p client must outlive the panel. SUPPORT is shown only when
        @p supportUrl is an https URL with a host, and opens it. Takes a first look at the update
        status and starts polling it when a check is running. */
    HavoclineSettingsPanel (const HavoclineTheme& initialTheme, vela::ui::update::UpdateClient& client,
                            const juce::String& supportUrl = builtInSupportUrl());

    /** Closes an open colour picker and reports an uncommitted theme to onThemeCommitted
        (so that callback must only rely on the theme it is given). */
    ~HavoclineSettingsPanel() override;

    /** Called after every change of the panel's theme, at once (every step of a colour drag):
        apply it, but do not save it here. */
    std::function<void (const HavoclineTheme&)> onThemeChanged;

    /** Called when the panel's theme should be saved: at once for a theme button or RESET
        DEFAULTS; while a colour is dragged at most once per tick (kTickMilliseconds), and always
        when the picker closes or the panel goes with a change not yet committed. */
    std::function<void (const HavoclineTheme&)> onThemeCommitted;

    /** Asks the owner to close (destroy) the panel: CLOSE, Escape, a click on the backdrop.
        Called asynchronously. */
    std::function<void()> onClose;

    /** Asks the owner to show the update notice (DOWNLOAD with a known update). Called
        asynchronously. When unset, DOWNLOAD opens the download URL instead. */
    std::function<void()> onShowUpdate;

    /** Opens a web page in the default browser, without a shell. The panel passes only https URLs
        with a host (SUPPORT, DOWNLOAD); anything else is never passed. Tests replace it. */
    std::function<void (const juce::String& url)> openUrl { [] (const juce::String& url) {
        vela::ui::openHttpsUrl (url, vela::ui::systemProcessLauncher());
    } };

    /** 0xFF1A1A1A on light colours (luma above 0.5), else white. Pure. */
    static juce::Colour readableOn (juce::Colour colour);

    const HavoclineTheme& getTheme() const noexcept { return theme; }
    const juce::String& getStatusText() const noexcept { return statusText; }
    juce::Rectangle<int> getCard() const noexcept { return card; }
    /** The height the panel needs to show the whole card with its shadow and margins. */
    int getNeededHeight() const noexcept;

    int getNumThemeButtons() const noexcept { return static_cast<int> (themeButtons.size()); }
    juce::TextButton& getThemeButton (int index) { return *themeButtons[static_cast<size_t> (index)]; }
    /** The swatch of theme colour @p index (0..8, the theme's field order). */
    juce::TextButton& getSwatch (int index) { return colourRows[static_cast<size_t> (index)].swatch; }
    juce::TextButton& getResetButton() noexcept { return resetButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::TextButton& getSupportButton() noexcept { return supportButton; }
    juce::TextButton& getCheckButton() noexcept { return checkButton; }
    juce::TextButton& getDownloadButton() noexcept { return downloadButton; }

    /** The open colour picker, null when none. */
    juce::ColourSelector* getColourPicker() const noexcept { return picker.get(); }
    /** Index of the colour row whose picker is open, -1 when none. */
    int getEditingIndex() const noexcept { return editingIndex; }

    /** One tick: polls the update status while a check runs and commits a pending colour
        change. Public so that tests can drive it. */
    void timerCallback() override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    struct ColourRow
    {
        juce::String caption;
        juce::Colour HavoclineTheme::*colour;
        juce::TextButton swatch;
    };

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void applyPreset (int index);
    void resetToDefaults();
    void themeReplaced();
    void openPicker (int row);
    void closePicker();
    void commitTheme();
    void checkForUpdates();
    void download();
    void openIfSafe (const juce::String& url);
    void callAsync (std::function<void()> HavoclineSettingsPanel::*callback);

    void syncUpdateSection();
    void syncButtonSurface();
    void updateResetButton();
    void updateTimer();

    HavoclineTheme theme;
    juce::Rectangle<int> card;
    std::array<ColourRow, 9> colourRows;
    std::vector<std::unique_ptr<juce::TextButton>> themeButtons;
    std::vector<HavoclineThemePreset> presets;
    juce::TextButton resetButton { "RESET DEFAULTS" };
    juce::TextButton closeButton { "X" };
    vela::ui::update::UpdateClient& updateClient;
    const juce::String supportUrl;
    juce::String statusText;
    juce::String statusLine;
    juce::String versionText;
    bool statusHighlighted = false;
    bool polling = false;
    vela::ui::update::CheckState lastState = vela::ui::update::CheckState::Idle;
    std::string lastOfferedVersion;
    juce::TextButton supportButton { "SUPPORT" };
    juce::TextButton checkButton { "CHECK FOR UPDATES" };
    juce::TextButton downloadButton { "DOWNLOAD" };
    int editingIndex = -1;

    std::unique_ptr<juce::ColourSelector> picker;
    std::unique_ptr<juce::CallOutBox> pickerBox;
    int pickerGeneration = 0;
    bool commitPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HavoclineSettingsPanel)
};
