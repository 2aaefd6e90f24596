/*
 * Runs the settings card that covers the editor: theme presets, a colour swatch per theme field, a
 * reset button and an about section showing the update state. Each theme change goes out at once
 * through onThemeChanged, while onThemeCommitted fires only when a change is final. A preset or
 * reset commits immediately; picker edits commit on the next timer tick or when the picker closes.
 * The same timer polls the update client while a check runs. Closing and the update handoff are
 * posted through callAsync, so the owner may destroy the panel without doing so inside one of its
 * handlers.
 */
#include "editor/HavoclineSettingsPanel.h"

#include "ui/OpenUrl.h"

#include "ui/Contrast.h"
#include "ui/Fonts.h"

#include <cmath>

namespace
{
using vela::ui::update::CheckState;

// Caption j goes with colourRows[j] and HavoclineTheme::fields()[j] in the constructor, so these
// lists have to keep the same order.
constexpr const char* kCaptions[] = { "BACKGROUND",  "SURFACE",    "ACCENT",  "DISTORTION", "BITCRUSHER",
                                      "SAMPLE RATE", "WAVEFOLDER", "CLIPPER", "PEDAL" };

// The card is fixed to the right edge (x = width - 336), leaving 16 pixels beside it; theme
// buttons run four per row.
constexpr int kCardWidth = 320;
constexpr int kThemeColumns = 4;

/** The colour picker: JUCE's selector with its slider captions in the interface's own font. */
class PickerSelector : public juce::ColourSelector
{
public:
    PickerSelector()
        : juce::ColourSelector (juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders
                                | juce::ColourSelector::showColourspace)
    {
        // Collects the sliders the base selector already made as children, with a colon added to
        // each name, so paint can caption them in the interface font.
        for (auto* child : getChildren())
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                captions.push_back ({ slider, slider->getName() + ":" });
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (backgroundColourId));
        g.setColour (findColour (labelTextColourId));
        g.setFont (vela::ui::fonts::body (11.0f, false));

        // Each caption is right-aligned into the space left of its slider, ending 8 pixels before
        // it; hidden sliders get none.
        for (const auto& caption : captions)
            if (caption.slider->isVisible())
                g.drawText (caption.text, 0, caption.slider->getY(), caption.slider->getX() - 8, caption.slider->getHeight(),
                            juce::Justification::centredRight, false);
    }

private:
    struct Caption
    {
        juce::Slider* slider;
        juce::String text;
    };
    std::vector<Caption> captions;
};

int themeRows (int themeCount)
{
    // Ceiling division: 9 themes give 3 rows, 8 give 2, none give 0.
    return (themeCount + kThemeColumns - 1) / kThemeColumns;
}

/** The card's height with @p themeCount theme buttons. */
int cardHeight (int themeCount)
{
    // Theme rows are 21 apart less the last row's 3-pixel gap, plus 246 for the fixed parts: 9
    // themes give 63 - 3 + 246 = 306.
    return 21 * themeRows (themeCount) - 3 + 246;
}

void setButtonColours (juce::TextButton& button, juce::Colour fill)
{
    button.setColour (juce::TextButton::buttonColourId, fill);
    // The text colour follows the fill through readableOn, so a recoloured button keeps legible
    // text.
    button.setColour (juce::TextButton::textColourOffId, HavoclineSettingsPanel::readableOn (fill));
}
} // namespace

juce::Colour HavoclineSettingsPanel::readableOn (juce::Colour colour)
{
    // Weighted luma of the channels; above 0.5 gives near-black text, otherwise white: pure green
    // (0.587) gets the dark text, pure blue (0.114) white.
    const auto luma = 0.299f * colour.getFloatRed() + 0.587f * colour.getFloatGreen() + 0.114f * colour.getFloatBlue();
    return luma > 0.5f ? juce::Colour (0xFF1A1A1A) : juce::Colours::white;
}

juce::String HavoclineSettingsPanel::builtInSupportUrl()
{
    return VELA_SUPPORT_URL;
}

HavoclineSettingsPanel::HavoclineSettingsPanel (const HavoclineTheme& initialTheme, vela::ui::update::UpdateClient& client,
                                                const juce::String& supportPage)
    : theme (initialTheme),
      presets (getHavoclineThemePresets()),
      updateClient (client),
      supportUrl (supportPage)
{
    // Keyboard focus lets a bare Escape reach keyPressed.
    setWantsKeyboardFocus (true);
    versionText = juce::String::fromUTF8 (updateClient.currentVersion().c_str());

    for (size_t j = 0; j < colourRows.size(); ++j)
    {
        auto& row = colourRows[j];
        row.caption = kCaptions[j];
        row.colour = HavoclineTheme::fields()[j].colour;
        // The swatch fill is read through the member pointer from fields(), and its text made
        // transparent so only the colour shows.
        row.swatch.setColour (juce::TextButton::buttonColourId, theme.*row.colour);
        row.swatch.setColour (juce::TextButton::textColourOffId, juce::Colours::transparentBlack);
        row.swatch.setTitle (row.caption);
        row.swatch.onClick = [this, j] { openPicker (static_cast<int> (j)); };
        addAndMakeVisible (row.swatch);
    }

    for (size_t j = 0; j < presets.size(); ++j)
    {
        auto button = std::make_unique<juce::TextButton> (presets[j].name);
        setButtonColours (*button, theme.surface);
        button->onClick = [this, j] { applyPreset (static_cast<int> (j)); };
        addAndMakeVisible (*button);
        themeButtons.push_back (std::move (button));
    }

    setButtonColours (resetButton, theme.surface);
    resetButton.onClick = [this] { resetToDefaults(); };
    addAndMakeVisible (resetButton);
    setButtonColours (closeButton, theme.surface);
    closeButton.setTitle ("Close");
    // Close posts onClose rather than calling it, since the handler may delete this panel while
    // the click is still being handled.
    closeButton.onClick = [this] { callAsync (&HavoclineSettingsPanel::onClose); };
    addAndMakeVisible (closeButton);

    supportButton.onClick = [this] { openIfSafe (supportUrl); };
    checkButton.onClick = [this] { checkForUpdates(); };
    downloadButton.onClick = [this] { download(); };
    // The support button is shown only for an openable https URL; resized lays out the about row
    // from visible buttons, so the others then share its width.
    if (vela::ui::isOpenableHttpsUrl (supportUrl))
        addAndMakeVisible (supportButton);
    addAndMakeVisible (checkButton);
    addAndMakeVisible (downloadButton);

    // Brings the status line, button colours and reset state into line with the initial theme and
    // the client's current state; syncUpdateSection also starts the timer if a check is already
    // running.
    syncUpdateSection();
    syncButtonSurface();
    updateResetButton();
}

HavoclineSettingsPanel::~HavoclineSettingsPanel()
{
    // Closing the picker first commits any pending edit through onThemeCommitted, so an edit still
    // waiting for the timer is not dropped with the panel.
    closePicker();
    stopTimer();
}

//==============================================================================
void HavoclineSettingsPanel::applyPreset (int index)
{
    // Out-of-range indices do nothing.
    if (index < 0 || index >= static_cast<int> (presets.size()))
        return;
    theme = presets[static_cast<size_t> (index)].theme;
    themeReplaced();
}

void HavoclineSettingsPanel::resetToDefaults()
{
    theme = HavoclineTheme();
    themeReplaced();
}

// Whole-theme replacement: swatches and buttons resync and the change is committed at once; since
// commitTheme clears commitPending, updateTimer then stops the timer unless a check is running.
void HavoclineSettingsPanel::themeReplaced()
{
    for (auto& row : colourRows)
        row.swatch.setColour (juce::TextButton::buttonColourId, theme.*row.colour);
    syncButtonSurface();
    updateResetButton();
    if (onThemeChanged)
        onThemeChanged (theme);
    commitTheme();
    updateTimer();
    repaint();
}

void HavoclineSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only messages from the picker currently open count; one from a picker already closed is
    // dropped.
    if (editingIndex < 0 || picker == nullptr || source != picker.get())
        return;

    auto& row = colourRows[static_cast<size_t> (editingIndex)];
    // Alpha is forced opaque, so theme colours never carry transparency; an unchanged colour
    // returns before anything is notified.
    const auto colour = picker->getCurrentColour().withAlpha (static_cast<juce::uint8> (0xFF));
    if (theme.*row.colour == colour)
        return;

    theme.*row.colour = colour;
    row.swatch.setColour (juce::TextButton::buttonColourId, colour);
    // Row 1 is the surface field, the fill of the card's buttons, so those are recoloured too.
    if (editingIndex == 1)
        syncButtonSurface();
    updateResetButton();
    if (onThemeChanged)
        onThemeChanged (theme);
    // Live edits only mark the commit pending; the timer or closePicker sends it later, so a drag
    // sends many onThemeChanged calls but fewer commits.
    commitPending = true;
    updateTimer();
    repaint();
}

void HavoclineSettingsPanel::openPicker (int row)
{
    // An earlier picker is closed first, which also commits its pending edit.
    closePicker();
    if (row < 0 || row >= static_cast<int> (colourRows.size()))
        return;

    auto& colourRow = colourRows[static_cast<size_t> (row)];
    editingIndex = row;
    picker = std::make_unique<PickerSelector>();
    picker->setName (colourRow.caption);
    picker->setCurrentColour (theme.*colourRow.colour, juce::dontSendNotification);
    picker->setSize (300, 280);
    picker->addChangeListener (this);

    // A child of the panel, so that it can never outlive it (a host may unload the plug-in
    // with the picker open). A click outside ends its modal state; it is then destroyed from
    // the modal manager's callback, never from inside its own handlers.
    pickerBox = std::make_unique<juce::CallOutBox> (*picker, colourRow.swatch.getBounds(), this);
    // Each opening bumps the generation; the modal callback compares it so that dismissal of an
    // older box, arriving after a new picker opened, cannot close the new one.
    const auto generation = ++pickerGeneration;
    // Takes keyboard focus only if the box is showing; the final false leaves the box's lifetime
    // to pickerBox rather than the modal manager.
    pickerBox->enterModalState (pickerBox->isShowing(),
                                juce::ModalCallbackFunction::create (
                                    [safe = juce::Component::SafePointer<HavoclineSettingsPanel> (this), generation] (int)
                                    {
                                        // The SafePointer turns the callback into a no-op when the
                                        // panel was deleted before it ran.
                                        if (safe == nullptr || safe->pickerGeneration != generation)
                                            return;
                                        safe->closePicker();
                                        if (safe->isShowing())
                                            safe->grabKeyboardFocus(); // Escape closes the panel again
                                    }),
                                false);
}

void HavoclineSettingsPanel::closePicker()
{
    // The listener is removed before the picker goes, and the box that displays the picker is
    // reset before the picker itself.
    if (picker != nullptr)
        picker->removeChangeListener (this);
    pickerBox.reset();
    picker.reset();
    editingIndex = -1;
    if (commitPending)
        commitTheme();
    updateTimer();
}

void HavoclineSettingsPanel::commitTheme()
{
    // The pending flag clears before notifying, whether or not a listener is set.
    commitPending = false;
    if (onThemeCommitted)
        onThemeCommitted (theme);
}

//==============================================================================
void HavoclineSettingsPanel::checkForUpdates()
{
    // After a recheck the section is resynced at once; if the client now reports Checking, polling
    // turns on and the timer refreshes the status until the state changes.
    updateClient.recheck();
    syncUpdateSection();
}

void HavoclineSettingsPanel::download()
{
    const auto snapshot = updateClient.snapshot();
    // Nothing happens unless an update with at least one version is on offer; with onShowUpdate
    // set the owner is told asynchronously, otherwise the first version's tarball URL goes through
    // openIfSafe.
    if (snapshot.state != CheckState::UpdateAvailable || snapshot.versions.empty())
        return;
    if (onShowUpdate)
        callAsync (&HavoclineSettingsPanel::onShowUpdate);
    else
        openIfSafe (juce::String::fromUTF8 (snapshot.versions.front().linuxTarballDownloadUrl.c_str()));
}

void HavoclineSettingsPanel::openIfSafe (const juce::String& url)
{
    // Opens only when an opener is installed and the URL passes isOpenableHttpsUrl; otherwise
    // nothing happens.
    if (openUrl && vela::ui::isOpenableHttpsUrl (url))
        openUrl (url);
}

// Takes a pointer to the std::function member, so the member is read when the message runs: a
// callback assigned after posting is still used, and a deleted panel makes the message a no-op.
void HavoclineSettingsPanel::callAsync (std::function<void()> HavoclineSettingsPanel::*callback)
{
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<HavoclineSettingsPanel> (this), callback]
        {
            if (safe == nullptr)
                return;
            // A copy: the callback may destroy the panel, and with it the member.
            const auto function = (*safe).*callback;
            if (function)
                function();
        });
}

//==============================================================================
void HavoclineSettingsPanel::syncUpdateSection()
{
    const auto snapshot = updateClient.snapshot();
    const auto state = snapshot.state;
    const auto hasVersion = state == CheckState::UpdateAvailable && ! snapshot.versions.empty();
    const auto offered = hasVersion ? snapshot.versions.front().version : std::string();

    // polling follows Checking alone; the check button is also disabled when checks are off, and
    // download needs an offered version with a non-empty tarball URL.
    polling = state == CheckState::Checking;
    // The look and feel draws disabled buttons like enabled ones: dim them as RESET DEFAULTS.
    const auto enable = [] (juce::Button& button, bool enabled)
    {
        button.setEnabled (enabled);
        button.setAlpha (enabled ? 1.0f : 0.35f);
    };
    enable (checkButton, state != CheckState::Checking && state != CheckState::Off);
    enable (downloadButton, hasVersion && ! snapshot.versions.front().linuxTarballDownloadUrl.empty());
    updateTimer();

    // Polling calls this every tick, so the status line is rebuilt only when the state or offered
    // version changed, or the first time while it is still empty, and a repaint follows only when
    // the text differs.
    if (state == lastState && offered == lastOfferedVersion && statusLine.isNotEmpty())
        return;
    lastState = state;
    lastOfferedVersion = offered;

    juce::String text;
    switch (state)
    {
        case CheckState::Idle: text = "Not checked yet"; break;
        case CheckState::Checking: text = juce::String::fromUTF8 ("Checking\xe2\x80\xa6"); break;
        case CheckState::UpToDate: text = "Up to date"; break;
        case CheckState::UpdateAvailable:
            // UpdateAvailable with no versions reads as up to date.
            text = hasVersion ? "Version " + juce::String::fromUTF8 (offered.c_str()) + " is available" : "Up to date";
            break;
        case CheckState::Failed: text = "Could not reach the update server"; break;
        case CheckState::Off: text = kChecksOffText; break;
    }

    statusHighlighted = hasVersion;
    statusLine = "Vela Distortion " + versionText + juce::String::fromUTF8 (" \xc2\xb7 ") + text;
    if (text != statusText)
    {
        statusText = text;
        repaint();
    }
}

void HavoclineSettingsPanel::syncButtonSurface()
{
    for (auto& button : themeButtons)
        setButtonColours (*button, theme.surface);
    for (auto* button : { &resetButton, &closeButton, &supportButton, &checkButton })
        setButtonColours (*button, theme.surface);
    // The download button alone takes the accent fill; every other button sits on the surface.
    setButtonColours (downloadButton, theme.accent);
}

void HavoclineSettingsPanel::updateResetButton()
{
    // Reset is disabled and dimmed to 0.35 exactly when the theme equals a default-constructed
    // one.
    const auto isDefault = theme == HavoclineTheme();
    resetButton.setEnabled (! isDefault);
    resetButton.setAlpha (isDefault ? 0.35f : 1.0f);
}

void HavoclineSettingsPanel::updateTimer()
{
    // The timer runs while a check is in progress or an edit waits to be committed, and a running
    // timer is not restarted, so repeated changes do not keep pushing the tick back.
    const auto needed = polling || commitPending;
    if (needed && ! isTimerRunning())
        startTimer (kTickMilliseconds);
    else if (! needed)
        stopTimer();
}

void HavoclineSettingsPanel::timerCallback()
{
    // Polling is handled before the commit, and updateTimer afterwards stops the timer once
    // neither is needed.
    if (polling)
        syncUpdateSection();
    if (commitPending)
        commitTheme();
    updateTimer();
}

//==============================================================================
void HavoclineSettingsPanel::mouseDown (const juce::MouseEvent& e)
{
    // A click on the dimmed area outside the card closes the panel, posted asynchronously.
    if (! card.contains (e.getPosition()))
        callAsync (&HavoclineSettingsPanel::onClose);
}

bool HavoclineSettingsPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only a bare Escape closes; with Shift, Ctrl or Alt held, or for any other key, the key is
    // passed on.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    callAsync (&HavoclineSettingsPanel::onClose);
    return true;
}

int HavoclineSettingsPanel::getNeededHeight() const noexcept
{
    // 4 pixels above the card and 8 below it: with 9 themes 4 + 306 + 8 = 318.
    return 4 + cardHeight (static_cast<int> (themeButtons.size())) + 8;
}

void HavoclineSettingsPanel::resized()
{
    const auto rows = themeRows (static_cast<int> (themeButtons.size()));
    card = { getWidth() - 336, 4, kCardWidth, cardHeight (static_cast<int> (themeButtons.size())) };

    closeButton.setBounds (getWidth() - 36, 4, 18, 24);

    for (size_t j = 0; j < themeButtons.size(); ++j)
    {
        const auto i = static_cast<int> (j);
        // Theme buttons are 73 by 18 on a 76 by 21 grid starting 41 below the card top: index 5
        // sits in column 1, row 1, at card x + 84, card y + 62.
        themeButtons[j]->setBounds (card.getX() + 8 + 76 * (i % kThemeColumns), card.getY() + 41 + 21 * (i / kThemeColumns), 73,
                                    18);
    }

    // Swatches start 15 below the bottom of the last theme row, which lies at top + 41 + 21 * rows
    // - 3.
    const auto swatchTop = card.getY() + 41 + 21 * rows - 3 + 15;
    for (size_t j = 0; j < colourRows.size(); ++j)
    {
        const auto i = static_cast<int> (j);
        // Rows 0 to 4 form the left column at card x + 130 and the rest the right column at + 288,
        // each row 22 below the last.
        const auto x = card.getX() + (i < 5 ? 130 : 288);
        colourRows[j].swatch.setBounds (x, swatchTop + 22 * (i < 5 ? i : i - 5), 24, 16);
    }

    resetButton.setBounds (card.getX() + 8, card.getBottom() - 26, card.getWidth() - 16, 20);

    // The update buttons share the row, without SUPPORT when this build has no support page.
    std::vector<juce::Component*> aboutRow;
    for (auto* button : { &supportButton, &checkButton, &downloadButton })
        if (button->isVisible())
            aboutRow.push_back (button);
    const auto aboutY = card.getBottom() - 54;
    const auto count = static_cast<int> (aboutRow.size());
    // Visible buttons split the inner width with 3-pixel gaps: three buttons get (320 - 16 - 6) /
    // 3 = 99 each, two get (320 - 16 - 3) / 2 = 150.
    const auto width = (card.getWidth() - 16 - 3 * (count - 1)) / count;
    for (int i = 0; i < count; ++i)
        aboutRow[static_cast<size_t> (i)]->setBounds (card.getX() + 8 + i * (width + 3), aboutY, width, 18);

    // An open picker moves with its swatch.
    if (pickerBox != nullptr && editingIndex >= 0)
        pickerBox->updatePosition (colourRows[static_cast<size_t> (editingIndex)].swatch.getBounds(), getLocalBounds());
}

void HavoclineSettingsPanel::paint (juce::Graphics& g)
{
    static const juce::String title ("SETTINGS"), presetsLabel ("PRESETS"), aboutLabel ("ABOUT");

    // The theme background at partial alpha dims the editor behind; then a black copy of the card
    // offset by 4 gives a hard shadow, and the top 24 pixels take the accent as a title bar.
    g.fillAll (theme.background.withAlpha (static_cast<juce::uint8> (0xB8)));

    const auto surfaceInk = readableOn (theme.surface);
    const auto accentInk = readableOn (theme.accent);
    const auto cardX = card.getX(), cardY = card.getY(), cardW = card.getWidth();

    g.setColour (juce::Colours::black);
    g.fillRect (card.translated (4, 4));
    g.setColour (theme.surface);
    g.fillRect (card);
    g.setColour (theme.accent);
    g.fillRect (cardX, cardY, cardW, 24);

    g.setColour (accentInk);
    g.setFont (vela::ui::fonts::body (13.0f, true));
    // Title and version stop short of the close button at the top right; jmax keeps their widths
    // from going negative on a narrow card.
    g.drawText (title, cardX + 3, cardY, juce::jmax (0, cardW - 26), 24, juce::Justification::centred, false);
    g.setColour (accentInk.withAlpha (static_cast<juce::uint8> (0x99)));
    g.setFont (vela::ui::fonts::body (8.0f, false));
    g.drawText (versionText, cardX + 6, cardY, juce::jmax (0, cardW - 34), 24, juce::Justification::centredRight, false);

    const auto sectionLabel = [&] (const juce::String& text, int y)
    {
        g.setColour (surfaceInk.withAlpha (static_cast<juce::uint8> (0x8C)));
        g.setFont (vela::ui::fonts::body (7.0f, true));
        g.drawText (text, cardX + 8, y, 60, 10, juce::Justification::centredLeft, false);
    };
    sectionLabel (presetsLabel, cardY + 29);

    const auto rows = themeRows (static_cast<int> (themeButtons.size()));
    const auto half = (cardW - 28) / 2;
    g.setFont (vela::ui::fonts::body (10.0f, true));
    for (size_t j = 0; j < colourRows.size(); ++j)
    {
        const auto i = static_cast<int> (j);
        const auto& row = colourRows[j];
        const auto x = i < 5 ? cardX + 8 : cardX + half + 20;
        // Caption rows are 22 apart, the same spacing the swatches get in resized.
        const auto y = cardY + 21 * rows + 50 + 22 * (i < 5 ? i : i - 5);
        // Background and surface name themselves in the text colour; the accents in their own
        // colour, made readable on the surface.
        g.setColour (i < 2 ? surfaceInk
                           : vela::ui::ensureContrast (theme.*row.colour, theme.surface, vela::ui::kMinimumTextContrast));
        g.drawText (row.caption, x, y, half - 28, 22, juce::Justification::centredLeft, false);
    }

    // A hairline around each swatch, so that a colour equal to the surface still shows.
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x40)));
    for (const auto& row : colourRows)
        g.drawRect (row.swatch.getBounds().expanded (1), 1);

    const auto aboutY = card.getBottom() - 54;
    const auto separator = [&] (int y)
    {
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x40)));
        g.fillRect (cardX + 8, y, cardW - 16, 1);
    };
    separator (aboutY - 32);
    sectionLabel (aboutLabel, aboutY - 27);

    // An available version draws the status line bold in the accent, adjusted for contrast on the
    // surface; otherwise it is regular surface ink at reduced alpha.
    if (statusHighlighted)
    {
        g.setColour (vela::ui::ensureContrast (theme.accent, theme.surface, vela::ui::kMinimumTextContrast));
        g.setFont (vela::ui::fonts::body (9.0f, true));
    }
    else
    {
        g.setColour (surfaceInk.withAlpha (static_cast<juce::uint8> (0xCC)));
        g.setFont (vela::ui::fonts::body (9.0f, false));
    }
    g.drawText (statusLine, cardX + 8, aboutY - 15, cardW - 16, 12, juce::Justification::centredLeft, true);

    g.setColour (juce::Colours::black);
    g.drawRect (card, 1);
    // The last separator sits 5 pixels above the reset button.
    separator (resetButton.getY() - 5);
}
