/*
 * Builds the plugin's editor as one logical canvas of naturalWidth × kLogicalHeight. The canvas
 * holds the header controls, the spectrum, the distortion block and five reorderable module
 * panels, and canvasTransform scales it into whatever size the window has. The constructor
 * connects these components to the processor's parameters, preset library, undo history, A/B
 * compare and update client. It also listens to their change broadcasters, which re-select the
 * band or show the order again. Dragging a panel header rotates the `order` array, publishes each
 * new order for the selected band, and records one history step on release, while a 16 ms timer
 * slides the other panels toward their slots through slideX. The preset browser, the settings
 * panel and the update notice are overlays over the whole window, shown one at a time. The canvas
 * width is read from the settings file on opening and written back on destruction.
 */
#include "editor/HavoclineEditor.h"

#include "editor/ControlTips.h"
#include "editor/EditorIcons.h"
#include "editor/HostWindowFocus.h"
#include "editor/PanelBindings.h"
#include "editor/SettingsIO.h"
#include "editor/ThemeStyling.h"
#include "ui/Contrast.h"
#include "ui/Fonts.h"
#include "ui/ScaledCover.h"

#include <numeric>

using vela::engine::Band;
namespace ParameterIDs = vela::engine::ParameterIDs;

namespace
{
// One knob column; the distortion block width, the module row start and naturalWidth are all
// multiples of it plus fixed margins.
constexpr int kColumn = KnobGroup::kColumnWidth;
constexpr int kModuleGap = 20;
// Top and height shared by the distortion block's painting and by every module panel's bounds, so
// the two rows line up.
constexpr int kModuleTop = 194;
constexpr int kModuleHeight = 180;
// Shadows are the block's rectangle filled in an accent colour, shifted this far down and right,
// and painted before the block itself.
constexpr int kShadowOffset = 4;
constexpr int kHeaderMargin = 32;
/** The logo and the wordmark in the header, in logical coordinates. */
const juce::Rectangle<int> kArtworkArea { 32, 26, 203, 48 };
// Frame interval of the slide animation, about 60 frames per second.
constexpr int kSlideIntervalMs = 16;
/** The pointer must move this far from the last reorder before the order is evaluated again. */
constexpr int kReorderDistance = 23;
/** The module drag and slide: the share of the remaining distance covered per frame. */
constexpr float kSlideStep = 0.35f;

// Key under which the canvas width is stored in the same settings root that also holds the theme's
// colour keys.
constexpr const char* kSettingsKeyEditorWidth = "editorWidth";

/** The module numbers in the order their panels are added to the canvas (pedal first). */
constexpr std::array<int, 5> kModuleStacking { 4, 0, 1, 2, 3 };

// Only Low and High return early, so Mid and any other value cast to Band fall through to "MID".
juce::String bandCaption (Band band)
{
    switch (band)
    {
        case Band::Low: return "LOW";
        case Band::High: return "HIGH";
        case Band::Mid: break;
    }
    return "MID";
}

/** The feedback time parameter shown for feedback mode @p mode. */
const char* feedbackTimeParameterFor (int mode)
{
    // Negative modes are clamped to 0, and every mode of 3 or more shows the Hz parameter; for
    // example, mode -1 gives feedbackTime and mode 7 gives feedbackHz.
    switch (juce::jmax (0, mode))
    {
        case 0: return ParameterIDs::feedbackTime;
        case 1: return ParameterIDs::feedbackDivision;
        case 2: return ParameterIDs::feedbackNote;
        default: return ParameterIDs::feedbackHz;
    }
}

/** The window width stored in the settings file when it is within the resize limits. */
std::optional<int> storedEditorWidth (int naturalWidth)
{
    // A missing key yields a void var, which the type test below rejects, so a first run opens at
    // natural width.
    const auto stored = havocline::SettingsIO::readRoot().getProperty (kSettingsKeyEditorWidth, {});
    if (! (stored.isInt() || stored.isInt64() || stored.isDouble()))
        return std::nullopt;

    const auto width = static_cast<double> (stored);
    // Accepts half to three times the natural width; with a natural width of 1200, stored values
    // from 600 to 3600 pass, and anything else falls back to the caller's default.
    if (width < naturalWidth / 2 || width > naturalWidth * 3)
        return std::nullopt;

    // A stored double is rounded, so 1234.6 opens at 1235.
    return juce::roundToInt (width);
}
} // namespace

//==============================================================================
HavoclineEditor::HavoclineEditor (HavoclineProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      processor (processorToEdit),
      transferCanvas (processorToEdit.parameters),
      inputScope (processorToEdit.engine.inputScope, juce::Colour (kGlobalKnobAccent)),
      outputScope (processorToEdit.engine.outputScope, juce::Colour (kGlobalKnobAccent)),
      spectrum (processorToEdit.engine.spectrum, juce::Colour (kGlobalKnobAccent)),
      settingsButton ("Settings", kSettingsGearSvg, 6.0f),
      undoButton ("Undo", kUndoSvg, 6.0f),
      redoButton ("Redo", kRedoSvg, 6.0f),
      presetBar (processorToEdit.sharedPresets->library(), processorToEdit.presetHost, { "PRESETS" }),
      updatePrompt (processorToEdit.sharedUpdateClient->client(), processorToEdit.ignoredVersionStore)
{
    auto& state = processor.parameters;

    // The canvas asks for the tempo on demand, reading the processor's atomic each time instead of
    // holding a copy.
    transferCanvas.getBpm = [this] { return processor.hostBpm.load(); };
    // Called directly, so the canvas's pending update runs at once inside the constructor.
    transferCanvas.handleAsyncUpdate();

    // One gain knob per global knob entry; the header layout uses indices 0 to 2 as input,
    // mix-side and output positions between the scopes.
    for (size_t i = 0; i < gainKnobs.size(); ++i)
    {
        const auto& knob = globalKnobs()[i];
        gainKnobs[i] = std::make_unique<GainKnob> (knob.caption, state, knob.paramId, juce::Colour (kGlobalKnobAccent),
                                                   knob.style);
    }

    // Entry 0 of the panel table is the distortion group; the other entries are stored at the
    // index of their module number, not at their place in the table.
    const auto& panels = editorPanels();
    distortionGroup = makePanel (panels[0], state, theme);
    feedbackChips.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Chip widths are measured here because layoutContent reads totalWidth to place the chips.
    feedbackChips.measureChips();
    for (size_t i = 1; i < panels.size(); ++i)
        modulePanels[static_cast<size_t> (panels[i].module)] = makePanel (panels[i], state, theme);

    settingsButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    presetBar.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    presetBar.repushWidgetColours();

    // Both the wordmark and the ~30 fps glow timer repaint only the artwork rectangle, not the
    // whole editor.
    wordmark.onRepaint = [this] { repaintHeaderArtwork(); };
    glowTimer.onTick = [this] { repaintHeaderArtwork(); };
    glowTimer.startTimer (33);

    // Set before any children are added, so children without their own look-and-feel draw with it.
    setLookAndFeel (&lookAndFeel);
    content.onResized = [this] { layoutContent(); };
    addAndMakeVisible (content);

    // Children added later sit above earlier ones, so the module panels, the header buttons and
    // the preset bar are stacked over the canvas, scopes and distortion group.
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &transferCanvas, &inputScope, &outputScope, gainKnobs[0].get(), gainKnobs[1].get(), gainKnobs[2].get(), &spectrum,
             distortionGroup.get(), &feedbackChips, &quality })
        content.addAndMakeVisible (child);
    // Panels stack in this fixed order until a drag brings the dragged one to the front.
    for (const auto module : kModuleStacking)
        content.addAndMakeVisible (*modulePanels[static_cast<size_t> (module)]);
    content.addAndMakeVisible (settingsButton);
    for (auto* button : { &undoButton, &redoButton })
    {
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        // The history buttons take no keyboard focus, so clicking them leaves focus where it was.
        button->setWantsKeyboardFocus (false);
        content.addAndMakeVisible (*button);
    }
    // Undo and redo only act on the processor's history; the buttons' enabled state and tooltips
    // follow through the history change listener.
    undoButton.onClick = [this] { processor.history.undo(); };
    redoButton.onClick = [this] { processor.history.redo(); };
    compareChips.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    content.addAndMakeVisible (compareChips);
    content.addAndMakeVisible (presetBar);

    // The library is opened and its folders scanned (in the background) once per process.
    auto& presets = *processor.sharedPresets;
    presets.openOncePerProcess();

    // The bar can only open the browser; a second request while it is open does nothing.
    presetBar.onOpenBrowser = [this]
    {
        if (presetBrowser == nullptr)
            togglePresetPanel();
    };
    // The browser is opened first if needed. The second null check covers togglePresetPanel
    // refusing while the update notice is visible. A given row becomes the browser's current row
    // before the save begins.
    presetBar.onSaveRequested = [this] (std::optional<vela::db::PresetRow> row)
    {
        if (presetBrowser == nullptr)
            togglePresetPanel();
        if (presetBrowser == nullptr)
            return;
        if (row.has_value())
            presetBrowser->currentRow = std::move (row);
        presetBrowser->beginSave();
    };
    presetBar.onPresetLoaded = [this] (const vela::db::PresetRow& row) { presetLoaded (row); };
    presetBar.onLoadedPresetChanged = [this] (const vela::db::PresetRow& row) { processor.presetHost.rememberLoaded (row); };

    // Shows the preset the host remembers and records the restore count that the periodic tick
    // compares against.
    showRememberedPreset();
    feedbackChips.onChange = [this] { syncFeedbackTimeKnob(); };

    settingsButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    settingsButton.onClick = [this] { toggleSettingsPanel(); };
    applyThemeToSettingsButton (settingsButton, theme);

    // Each callback captures the module number, not its position, so it keeps referring to the
    // same panel after reordering.
    for (int module = 0; module < 5; ++module)
    {
        auto& group = *modulePanels[static_cast<size_t> (module)];
        group.onHeaderMouseDown = [this, module] (const juce::MouseEvent& e) { beginModuleDrag (module, e); };
        group.onHeaderDrag = [this, module] (const juce::MouseEvent& e) { dragModule (module, e); };
        group.onHeaderMouseUp = [this, module] (const juce::MouseEvent&) { endModuleDrag (module); };
    }

    spectrum.parameters = &state;
    spectrum.getSampleRate = [this] { return processor.getSampleRate(); };
    spectrum.onBandSelected = [this] (Band band) { selectBand (band); };

    // The sum starts with the distortion group's knob count and adds each module panel's. For
    // example, 20 knobs in all with a 40 px column give 800 + 316 = 1116 logical pixels.
    naturalWidth = kColumn
                       * std::accumulate (modulePanels.begin(), modulePanels.end(), distortionGroup->getNumKnobs(),
                                          [] (int sum, const auto& group) { return sum + group->getNumKnobs(); })
                   + 316;

    // The stored band is clamped to 0..2 before the cast, so an out-of-range value still selects a
    // real band.
    selectBand (static_cast<Band> (juce::jlimit (0, 2, processor.selectedBand.load())));
    // All three listeners are removed in the destructor before the editor goes away.
    processor.stateBroadcaster.addChangeListener (this);
    processor.history.changes.addChangeListener (this);
    processor.compare.changes.addChangeListener (this);

    // Created before applyTheme below, which dereferences tooltips.
    tooltips = std::make_unique<EditorTooltips> (*this);
    refreshHistoryButtons();

    // The whole settings root, including the editorWidth key, is serialised to JSON and given to
    // the theme parser. Components built earlier got the default theme, and applyTheme recolours
    // them here.
    const auto storedTheme = havocline::SettingsIO::readRoot();
    theme = HavoclineTheme::fromJSON (juce::JSON::toString (storedTheme));
    processor.theme = theme;
    applyTheme (theme);

    // Two limit objects are built from the same natural size and differ only in their last
    // argument; one constrains host resizes and the other the corner resizer.
    const juce::Point<int> natural { naturalWidth, kLogicalHeight };
    sizeLimits = std::make_unique<EditorSizeLimits> (*this, natural, false);
    cornerLimits = std::make_unique<EditorSizeLimits> (*this, natural, true);
    setResizable (true, false);
    setConstrainer (sizeLimits.get());

    resizer = std::make_unique<juce::ResizableCornerComponent> (this, cornerLimits.get());
    addAndMakeVisible (*resizer);
    resizer->setAlwaysOnTop (true);

    // The opening size starts from the stored width, or the natural width if none is valid, and is
    // fitted into the room the limits report.
    const auto opening = EditorSizeLimits::openingSize (natural, storedEditorWidth (naturalWidth).value_or (naturalWidth),
                                                        sizeLimits->room());
    // Ardour keeps its plug-in window at least as large as the editor is when the window opens.
    // There the editor opens at its smallest size and takes its own once it is drawn, so that the
    // window can be made that small again.
    if (juce::PluginHostType().isArdour())
    {
        // Picked up by the first paint, which posts the real size.
        sizeOnceDrawn = opening;
        setSize (sizeLimits->getMinimumWidth(), sizeLimits->getMinimumHeight());
    }
    else
    {
        setSize (opening.x, opening.y);
    }

    // The notice waits while another overlay is open; the process's first update check starts
    // with its first editor.
    updatePrompt.isDeferred = [this] { return presetBrowser != nullptr || settingsPanel != nullptr; };
    // Added hidden; the prompt shows itself from its own tick when it has something to say and
    // isDeferred is false.
    addChildComponent (updatePrompt);
    updatePrompt.setBounds (getLocalBounds());
    processor.sharedUpdateClient->client().checkOnce();

    // Every 100 ms. A changed restore count means the host restored state since the bar was last
    // updated, so the remembered preset is shown again.
    periodicTick.onTick = [this]
    {
        updatePrompt.tick();
        if (processor.presetHost.restoreCount() != shownRestoreCount)
            showRememberedPreset();
        presetBar.refreshIfNeeded();
        quality.refresh(); // the latency in ms follows the host's sample rate
        if (presetBrowser != nullptr)
            presetBrowser->housekeeping();
    };
    periodicTick.startTimer (100);
}

HavoclineEditor::~HavoclineEditor()
{
    // The overlays hold callbacks into the editor, so they are destroyed first, while everything
    // they call still exists.
    presetBrowser.reset();
    settingsPanel.reset();
    processor.stateBroadcaster.removeChangeListener (this);
    processor.history.changes.removeChangeListener (this);
    processor.compare.changes.removeChangeListener (this);
    // Cleared so a resize of the content during teardown no longer runs layoutContent.
    content.onResized = nullptr;
    // Closed before it was drawn, the editor keeps the width it was to take.
    havocline::SettingsIO::writeKeys ({ { kSettingsKeyEditorWidth, sizeOnceDrawn.has_value() ? sizeOnceDrawn->x : canvasWidth() } });
    // Detached before the limit objects owned by the editor are destroyed.
    setConstrainer (nullptr);
    setLookAndFeel (nullptr);
}

//==============================================================================
void HavoclineEditor::selectBand (Band band)
{
    selectedBand = band;
    // The band is written to the processor so a new editor and a state restore start from it; the
    // value returned by exchange is ignored.
    processor.selectedBand.exchange (static_cast<int> (band));

    distortionGroup->setBand (band);
    // The chips are re-attached to the new band's parameters before the time knob is matched to
    // the chip mode.
    feedbackChips.attach (processor.parameters, band);
    syncFeedbackTimeKnob();

    for (auto& group : modulePanels)
        group->setBand (band);

    transferCanvas.setBand (band);

    spectrum.selectedBand = static_cast<int> (band);
    spectrum.repaint();

    // Every band has its own module order, so switching band re-reads it and lays the panels out
    // again.
    showRequestedOrder();
}

void HavoclineEditor::showRequestedOrder()
{
    // The new order is copied completely before any slot position is computed, because
    // slotPosition reads `order`.
    const auto requested = processor.getRequestedOrder (selectedBand);
    for (size_t p = 0; p < order.size(); ++p)
        order[p] = requested[p];
    // Each panel's slide position is snapped to its slot, so a band switch jumps instead of
    // animating.
    for (size_t p = 0; p < order.size(); ++p)
        slideX[static_cast<size_t> (order[p])] = static_cast<float> (slotPosition (static_cast<int> (p)));
    transferCanvas.moduleOrder = requested;
    transferCanvas.repaint();

    // resized rather than layoutContent, so the overlays and the resizer are placed again too.
    resized();
    repaint();
}

void HavoclineEditor::refreshHistoryButtons()
{
    const auto& history = processor.history;
    undoButton.setEnabled (history.canUndo());
    redoButton.setEnabled (history.canRedo());
    // The tooltips name the step that the next undo or redo would apply.
    undoButton.setTooltip (EditorTooltips::stepTip (ControlTips::Keys::undo, history.nextUndo(), processor));
    redoButton.setTooltip (EditorTooltips::stepTip (ControlTips::Keys::redo, history.nextRedo(), processor));
}

void HavoclineEditor::syncFeedbackTimeKnob()
{
    // Knob index 3 of the distortion group is the one whose parameter depends on the feedback
    // mode.
    const juce::String wanted = feedbackTimeParameterFor (feedbackChips.getMode());
    constexpr int kTimeFader = 3;

    // Rebinds only when the parameter differs, so repeated calls do nothing, and skips a group
    // with three knobs or fewer.
    if (distortionGroup->getNumKnobs() > kTimeFader
        && distortionGroup->getBindings()[static_cast<size_t> (kTimeFader)].paramId != wanted)
        distortionGroup->setKnobParameter (kTimeFader, wanted);
}

void HavoclineEditor::togglePresetPanel()
{
    // On close, focus returns to the editor so Ctrl+Z and Ctrl+Y reach keyPressed again.
    if (presetBrowser != nullptr)
    {
        removeChildComponent (presetBrowser.get());
        presetBrowser.reset();
        if (isShowing())
            grabKeyboardFocus();
        return;
    }

    // One overlay at a time: the notice is answered first (a press on the bar can end after
    // the notice appeared), and the settings panel closes.
    if (updatePrompt.isVisible())
        return;
    // Opening the browser closes the settings panel, so only one of them is open at a time.
    closeSettingsPanel();

    // A fresh browser is built on each opening, so nothing of its view state outlives a close.
    presetBrowser = std::make_unique<vela::ui::presets::PresetBrowser> (
        processor.sharedPresets->library(), processor.presetHost,
        vela::ui::presets::PresetBrowserCopy { "PRESETS", "Vela Distortion" });
    applyThemeToPresetBrowser();
    EditorTooltips::applyTo (*presetBrowser);
    // The browser's own close button goes through the toggle, which removes and destroys it.
    presetBrowser->onClose = [this] { togglePresetPanel(); };
    presetBrowser->onPresetLoaded = [this] (const vela::db::PresetRow& row) { presetLoaded (row); };
    // After a save the sound is the saved preset, and the bar names it.
    presetBrowser->onPresetSaved = [this] (const vela::db::PresetRow& row)
    {
        processor.presetHost.rememberLoaded (row);
        presetBar.setLoaded (row);
    };

    addAndMakeVisible (*presetBrowser);
    // Brought above the other children, with the resizer above it so the corner can still be
    // dragged.
    presetBrowser->fitInto (getLocalBounds());
    presetBrowser->toFront (false);
    if (resizer != nullptr)
        resizer->toFront (false);
    // Focus is only requested when the browser is showing, since a hidden component cannot take
    // it.
    if (presetBrowser->isShowing())
        presetBrowser->searchField().grabKeyboardFocus();
}

void HavoclineEditor::toggleSettingsPanel()
{
    if (settingsPanel != nullptr)
    {
        closeSettingsPanel();
        return;
    }
    if (updatePrompt.isVisible())
        return;

    // The panel starts from the current theme and the shared update client.
    settingsPanel = std::make_unique<HavoclineSettingsPanel> (theme, processor.sharedUpdateClient->client());
    // Each live change recolours the editor and reaches the processor immediately; the file is
    // written only on commit.
    settingsPanel->onThemeChanged = [this] (const HavoclineTheme& changed)
    {
        applyTheme (changed);
        processor.theme = changed;
    };
    // The panel commits a dragged colour a few times a second and always when it goes, so the
    // file is written neither on every drag step nor too late.
    settingsPanel->onThemeCommitted = [] (const HavoclineTheme& committed)
    {
        // The theme's JSON is parsed back into an object whose properties become top-level keys of
        // the settings root, the same root the constructor hands to HavoclineTheme::fromJSON.
        const auto colours = juce::JSON::parse (committed.toJSON());
        if (auto* object = colours.getDynamicObject())
            havocline::SettingsIO::writeKeys (object->getProperties());
    };
    settingsPanel->onClose = [this] { closeSettingsPanel(); };
    EditorTooltips::applyTo (*settingsPanel);
    settingsPanel->onShowUpdate = [this] { showUpdateNotice(); };

    addAndMakeVisible (*settingsPanel);
    layoutSettingsPanel();
    settingsPanel->toFront (false);
    if (resizer != nullptr)
        resizer->toFront (false);
    if (settingsPanel->isShowing())
        settingsPanel->grabKeyboardFocus();
}

// For example, a 400 px high window and a panel that needs 500 px give a scale of 0.8; a zero
// height keeps scale 1.
void HavoclineEditor::layoutSettingsPanel()
{
    // The card keeps its layout; a window too short for it shows the whole panel scaled down.
    const auto scale = getHeight() > 0 ? juce::jmin (1.0f, static_cast<float> (getHeight())
                                                               / static_cast<float> (settingsPanel->getNeededHeight()))
                                       : 1.0f;
    vela::ui::coverScaled (*settingsPanel, getLocalBounds(), scale);
}

void HavoclineEditor::closeSettingsPanel()
{
    if (settingsPanel == nullptr)
        return;

    removeChildComponent (settingsPanel.get());
    settingsPanel.reset();
    if (isShowing())
        grabKeyboardFocus();
}

void HavoclineEditor::showUpdateNotice()
{
    // Decides afresh, even after LATER in this window.
    closeSettingsPanel();
    // Clearing prompted lets tick decide again whether to show the notice in this window.
    updatePrompt.prompted = false;
    updatePrompt.tick();

    // The notice never offers the skipped version, but DOWNLOAD was asked for: it downloads.
    if (! updatePrompt.isVisible())
        if (const auto snapshot = processor.sharedUpdateClient->client().snapshot(); ! snapshot.versions.empty())
            vela::ui::openHttpsUrl (juce::String::fromUTF8 (snapshot.versions.front().linuxTarballDownloadUrl.c_str()),
                                    updatePrompt.getOverlay().launchProcess);
}

void HavoclineEditor::applyThemeToPresetBrowser()
{
    if (presetBrowser == nullptr)
        return;

    // Palette entry j goes to colour ID backdropColourId + j, so the browser's colour IDs must be
    // consecutive from there.
    const auto palette = HavoclineLookAndFeel::presetBrowserPalette (theme);
    for (int j = 0; j < HavoclineLookAndFeel::kBrowserPaletteSize; ++j)
        presetBrowser->setColour (vela::ui::presets::PresetBrowser::backdropColourId + j, palette[static_cast<size_t> (j)]);
    presetBrowser->chipPalette = tagPalette (theme);
    presetBrowser->repushWidgetColours();
}

void HavoclineEditor::presetLoaded (const vela::db::PresetRow& row)
{
    // The load is named in the processor, remembered by the host and shown by the bar, and then
    // the wordmark glitch plays.
    processor.nameLoadStep (juce::String::fromUTF8 (row.name.c_str()));
    processor.presetHost.rememberLoaded (row);
    presetBar.setLoaded (row);
    startWordmarkGlitch();
}

void HavoclineEditor::showRememberedPreset()
{
    // Recorded so the periodic tick only calls this again after another restore.
    shownRestoreCount = processor.presetHost.restoreCount();

    // A remembered preset that the library cannot find clears the bar instead of showing a stale
    // name.
    if (const auto row = processor.presetHost.findLoaded (processor.sharedPresets->library()))
        presetBar.setLoaded (*row);
    else
        presetBar.clearLoaded();
}

void HavoclineEditor::startWordmarkGlitch()
{
    wordmark.startGlitch();
}

void HavoclineEditor::applyTheme (const HavoclineTheme& newTheme)
{
    theme = newTheme;

    // The distortion group uses accentDist, and each module panel takes the accent that its table
    // entry names through a member pointer into the theme.
    applyThemeToGroup (*distortionGroup, theme.accentDist, theme);
    const auto& panels = editorPanels();
    for (size_t i = 1; i < panels.size(); ++i)
        applyThemeToGroup (*modulePanels[static_cast<size_t> (panels[i].module)], theme.*panels[i].accent, theme);

    applyThemeToChips (feedbackChips, theme);
    quality.setColours (ThemeInks::of (theme).secondaryText, ThemeInks::of (theme).accentText);

    for (auto* scope : { &inputScope, &outputScope })
    {
        scope->colour = theme.accent;
        scope->repaint();
    }
    spectrum.colour = theme.accent;
    spectrum.labelColour = theme.surface;
    spectrum.repaint();
    transferCanvas.curveColour = theme.accent;
    transferCanvas.backgroundColour = theme.surface;
    transferCanvas.repaint();

    for (auto* button : { &settingsButton, &undoButton, &redoButton })
        applyThemeToSettingsButton (*button, theme);
    compareChips.textColour = ThemeInks::of (theme).accentText;
    compareChips.repaint();
    for (auto& knob : gainKnobs)
        applyThemeToGainKnob (*knob, theme);

    // Children that draw through the shared look-and-feel pick up the new palette on the repaint
    // at the end.
    lookAndFeel.setBasePalette (theme);
    updatePrompt.getOverlay().repushWidgetColours();
    tooltips->applyTheme (theme);

    const auto inks = ThemeInks::of (theme);
    using PresetBar = vela::ui::presets::PresetBar;
    presetBar.setColour (PresetBar::backgroundColourId, theme.surface);
    presetBar.setColour (PresetBar::outlineColourId, theme.accent);
    presetBar.setColour (PresetBar::dividerColourId, theme.accent);
    presetBar.setColour (PresetBar::textColourId, theme.accent);
    presetBar.setColour (PresetBar::secondaryTextColourId, inks.secondaryText);
    presetBar.repushWidgetColours();
    // Only an open browser is recoloured here; a later one is themed when togglePresetPanel
    // creates it.
    applyThemeToPresetBrowser();
    repaint();
}

//==============================================================================
int HavoclineEditor::canvasWidth() const noexcept
{
    // The natural width times the scale the limits give for the current window size.
    return juce::roundToInt (static_cast<float> (naturalWidth)
                             * EditorSizeLimits::canvasScale ({ naturalWidth, kLogicalHeight }, { getWidth(), getHeight() }));
}

juce::AffineTransform HavoclineEditor::canvasTransform() const noexcept
{
    return EditorSizeLimits::canvasTransform ({ naturalWidth, kLogicalHeight }, { getWidth(), getHeight() });
}

void HavoclineEditor::resized()
{
    // The content always keeps its natural size and is scaled by the transform, so every layout
    // below uses logical coordinates.
    content.setBounds (0, 0, naturalWidth, kLogicalHeight);
    content.setTransform (canvasTransform());
    layoutContent();

    if (presetBrowser != nullptr)
        presetBrowser->fitInto (getLocalBounds());
    updatePrompt.setBounds (getLocalBounds());
    if (settingsPanel != nullptr)
        layoutSettingsPanel();

    if (resizer != nullptr)
        resizer->setBounds (getWidth() - 16, getHeight() - 16, 16, 16);
}

void HavoclineEditor::parentHierarchyChanged()
{
    // The size hints are tied to a peer, so the old ones are dropped before any new peer is looked
    // up.
    sizeHints.reset();
    if (auto* peer = getPeer())
    {
        havocline::keepFocusWhenEmbedded (*peer);
        sizeHints = std::make_unique<havocline::HostWindowSizeHints> (
            *this, juce::Point<int> { sizeLimits->getMinimumWidth(), sizeLimits->getMinimumHeight() });
    }

    // Only in its window does the editor learn the frame around it and the display it is on.
    sizeLimits->refresh();
    cornerLimits->refresh();
    // If the refreshed limits are now smaller than the window, the window is resized to an opening
    // size derived from the current canvas width.
    if (getWidth() > sizeLimits->getMaximumWidth() || getHeight() > sizeLimits->getMaximumHeight())
    {
        const auto fitting = EditorSizeLimits::openingSize ({ naturalWidth, kLogicalHeight }, canvasWidth(), sizeLimits->room());
        setSize (fitting.x, fitting.y);
    }
}

void HavoclineEditor::layoutContent()
{
    const auto faders = distortionGroup->getNumKnobs();
    // Fixed logical positions below the module top; the distortion group's width grows with its
    // knob count.
    transferCanvas.setBounds (22, 218, 152, 154);
    distortionGroup->setBounds (196, 218, kColumn * faders, 156);

    const auto chipsWidth = feedbackChips.totalWidth;
    // The chips end 20 px after room: with room 328 and chips 200 wide, x is 148 and the right
    // edge is 348. With chips 400 wide, fitted is 328 and x is -16, so the chips are centred on
    // the room instead.
    const auto room = juce::jmax (0, kColumn * faders + 168);
    const auto fitted = juce::jmin (chipsWidth, room);
    feedbackChips.setBounds (room - fitted + (fitted - chipsWidth) / 2 + 20, 198, chipsWidth, 16);

    layoutHeaderRow();

    spectrumArea = { 28, 88, naturalWidth - 56, 54 };
    spectrum.setBounds (spectrumArea);
    const auto qualityWidth = quality.getNaturalWidth();
    quality.setBounds (spectrumArea.getRight() - qualityWidth, spectrumArea.getBottom() + 8, qualityWidth, 16);

    layoutModulePanels();

    // While a panel is dragged, the drop-target outline painted by the editor must move too.
    if (dragSlot >= 0)
        repaint();
}

void HavoclineEditor::layoutHeaderRow()
{
    // Filled from the right; each item is centred in a slot no wider than what is left.
    const int left = kHeaderMargin;
    // takeSlot never returns more than is left, so once room runs out the remaining items get
    // zero-width slots.
    int right = naturalWidth - kHeaderMargin;

    const auto takeSlot = [&] (int slotWidth)
    {
        const auto width = juce::jlimit (0, juce::jmax (0, right - left), slotWidth);
        right -= width;
        return juce::Range<int> (right, right + width);
    };
    const auto place = [&] (juce::Component& component, int width, int top, int height)
    {
        const auto slot = takeSlot (width);
        // A slot narrower than the component leaves it overhanging both sides equally; a 20 px
        // slot with a 36 px button starts it 8 px left of the slot.
        component.setBounds (slot.getStart() + (slot.getLength() - width) / 2, top, width, height);
    };

    place (settingsButton, 36, 34, 32);
    // Empty slots act as the gaps between the header items.
    takeSlot (24);
    place (*gainKnobs[2], 32, 28, 44);
    takeSlot (24);
    place (outputScope, 104, 34, 32);
    takeSlot (6);
    place (*gainKnobs[1], 32, 28, 44);
    takeSlot (24);
    place (inputScope, 104, 34, 32);
    takeSlot (6);
    place (*gainKnobs[0], 32, 28, 44);
    takeSlot (24);

    // The preset bar keeps the logo and wordmark free and is centred in the window where it can be.
    const auto remaining = juce::jmax (0, right - left);
    const auto artwork = juce::jmin (remaining, 203);
    const auto keepFree = artwork + juce::jmin (remaining - artwork, 24);
    const auto barWidth = juce::jmax (0, juce::jmin (remaining - keepFree, 402));
    const auto preferredX = (naturalWidth - barWidth) / 2;
    const auto barX = preferredX < left + keepFree ? left + keepFree : juce::jmin (preferredX, left + remaining - barWidth);
    presetBarArea = { barX, 32, barWidth, 36 };
    presetBar.setBounds (presetBarArea);

    // Undo and redo left of the bar, the A/B chips centred under it.
    const auto buttonsRight = juce::jmax (left, barX - 10);
    redoButton.setBounds (buttonsRight - 30, 36, 30, 28);
    undoButton.setBounds (buttonsRight - 64, 36, 30, 28);
    compareChips.setBounds (presetBarArea.getCentreX() - compareChips.totalWidth / 2, 71, compareChips.totalWidth, 14);
}

int HavoclineEditor::moduleRowStart() const noexcept
{
    // The distortion block ends at 20 + kColumn × knobs + 176, so the module row starts one
    // kModuleGap of 20 px after it.
    return kColumn * distortionGroup->getNumKnobs() + 216;
}

int HavoclineEditor::moduleWidth (int module) const noexcept
{
    return modulePanels[static_cast<size_t> (module)]->getNaturalWidth();
}

int HavoclineEditor::moduleRowWidth() const noexcept
{
    int width = 0;
    for (int module = 0; module < 5; ++module)
        width += moduleWidth (module);
    return width;
}

int HavoclineEditor::slotPosition (int position) const noexcept
{
    // A slot's x is the row start plus the width and gap of every module ahead of it in the
    // current order.
    auto x = moduleRowStart();
    for (int q = 0; q < position; ++q)
        x += moduleWidth (order[static_cast<size_t> (q)]) + kModuleGap;
    return x;
}

int HavoclineEditor::positionOf (int module) const noexcept
{
    // Returns 5 for a module not in the order.
    return static_cast<int> (std::find (order.begin(), order.end(), module) - order.begin());
}

void HavoclineEditor::layoutModulePanels()
{
    for (int p = 0; p < 5; ++p)
    {
        const auto module = order[static_cast<size_t> (p)];
        auto& group = *modulePanels[static_cast<size_t> (module)];
        const auto width = moduleWidth (module);

        if (p == dragSlot)
        {
            const auto lowest = moduleRowStart();
            // The 80 px are the four gaps, so `highest` is the last slot's x when the dragged
            // module is last; the dragged panel cannot leave the row.
            const auto highest = lowest + moduleRowWidth() + 80 - width;
            const auto x = juce::jlimit (lowest, juce::jmax (lowest, highest), dragX - grabOffset);
            slideX[static_cast<size_t> (module)] = static_cast<float> (x);
            group.setBounds (x, kModuleTop, width, kModuleHeight);
            // The dragged panel follows the pointer and is raised above the others.
            group.toFront (false);
        }
        else
        {
            // Panels that are not being dragged are placed at their animated positions, which
            // timerCallback moves toward their slots.
            group.setBounds (juce::roundToInt (slideX[static_cast<size_t> (module)]), kModuleTop, width, kModuleHeight);
        }
    }
}

//==============================================================================
void HavoclineEditor::beginModuleDrag (int module, const juce::MouseEvent& e)
{
    const auto x = e.getPosition().x;
    // The drag is tracked by position in `order`; the order before the drag is kept so history can
    // restore it as one step.
    dragSlot = positionOf (module);
    orderBeforeDrag = processor.getRequestedOrder (selectedBand);
    dragX = x;
    // dragX − grabOffset keeps giving the panel's left edge at the same offset from the pointer as
    // when it was grabbed.
    grabOffset = x - slotPosition (dragSlot);
    // Far from any real pointer position, so the first drag event always evaluates the order.
    lastReorderX = x - 9999;
    startTimer (kSlideIntervalMs);
    resized();
}

void HavoclineEditor::dragModule (int module, const juce::MouseEvent& e)
{
    if (dragSlot < 0)
        return;

    const auto x = e.getPosition().x;
    dragX = x;

    // After a reorder the pointer must move more than kReorderDistance before the next one, which
    // stops two panels of different width from swapping back and forth.
    if (std::abs (x - lastReorderX) > kReorderDistance)
    {
        // The dragged panel's centre is compared with each slot's centre; the strict < keeps the
        // lower slot on a tie.
        const auto centre = x - grabOffset + moduleWidth (module) / 2;
        int nearest = 0;
        auto nearestDistance = std::numeric_limits<int>::max();
        for (int q = 0; q < 5; ++q)
        {
            const auto slotCentre = slotPosition (q) + moduleWidth (order[static_cast<size_t> (q)]) / 2;
            const auto distance = std::abs (centre - slotCentre);
            if (distance < nearestDistance)
            {
                nearest = q;
                nearestDistance = distance;
            }
        }

        if (nearest != dragSlot)
        {
            // For [a,b,c,d,e], a drag from slot 1 to slot 3 gives [a,c,d,b,e], and a drag from 1
            // to 0 gives [b,a,c,d,e].
            const auto from = order.begin() + dragSlot;
            const auto to = order.begin() + nearest;
            if (nearest > dragSlot)
                std::rotate (from, from + 1, to + 1);
            else
                std::rotate (to, from, from + 1);

            dragSlot = nearest;
            lastReorderX = x;
            // Each reorder reaches the processor during the drag, so the sound changes while the
            // pointer moves.
            publishOrder();
        }
    }

    resized();
}

void HavoclineEditor::endModuleDrag (int module)
{
    if (dragSlot < 0)
        return;

    const auto lowest = moduleRowStart();
    const auto highest = lowest + moduleRowWidth() - moduleWidth (module) + 80;
    // The released panel starts its slide from where it was dropped, clamped to the row; the
    // still-running timer carries it into its slot.
    slideX[static_cast<size_t> (module)] = static_cast<float> (juce::jlimit (lowest, highest, dragX - grabOffset));
    dragSlot = -1;
    const auto& title = modulePanels[static_cast<size_t> (module)]->getTitle();
    // One history step per drag, holding the order from before the drag, however many reorders
    // were published in between.
    processor.history.recordOrder (selectedBand, orderBeforeDrag,
                                   "move " + ControlTips::nameOf (ControlTips::Keys::panelPrefix + title.toLowerCase()));
    repaint();
}

void HavoclineEditor::publishOrder()
{
    vela::engine::ModuleOrder requested {};
    for (size_t p = 0; p < order.size(); ++p)
        requested[p] = static_cast<std::uint8_t> (order[p]);

    // The order is requested for the selected band only and mirrored in the transfer canvas at
    // once.
    processor.requestOrder (selectedBand, requested);
    transferCanvas.moduleOrder = requested;
    transferCanvas.repaint();
}

// Each frame moves every panel except the dragged one 35 % of its remaining distance: 100 px away
// becomes 65, then 42.25, and so on, until it is under 0.5 px and snaps.
void HavoclineEditor::timerCallback()
{
    bool moved = false;
    for (int p = 0; p < 5; ++p)
    {
        if (p == dragSlot)
            continue;

        auto& x = slideX[static_cast<size_t> (order[static_cast<size_t> (p)])];
        const auto target = static_cast<float> (slotPosition (p));
        if (std::abs (target - x) < 0.5f)
        {
            x = target;
        }
        else
        {
            x += (target - x) * kSlideStep;
            moved = true;
        }
    }

    resized();
    repaint();

    // The timer keeps running for the whole drag and stops only once every panel has settled.
    if (! moved && dragSlot < 0)
        stopTimer();
}

bool HavoclineEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Ctrl is required and Alt rejects the key. Ctrl+Z undoes, and Ctrl+Shift+Z or Ctrl+Y redoes;
    // Ctrl+Shift+Y and all other keys pass to the host.
    if (! mods.isCtrlDown() || mods.isAltDown())
        return false;
    const auto letter = juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (key.getKeyCode()));
    if (letter == 'z' && ! mods.isShiftDown())
        processor.history.undo();
    else if ((letter == 'z' && mods.isShiftDown()) || (letter == 'y' && ! mods.isShiftDown()))
        processor.history.redo();
    else
        return false;
    return true;
}

void HavoclineEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A state broadcast cancels any drag and re-reads the band, which also reloads that band's
    // order.
    if (source == &processor.stateBroadcaster)
    {
        dragSlot = -1;
        selectBand (static_cast<Band> (juce::jlimit (0, 2, processor.selectedBand.load())));
        quality.refresh();
    }
    else if (dragSlot < 0 && processor.getRequestedOrder (selectedBand) != transferCanvas.moduleOrder)
    {
        showRequestedOrder();
    }
    refreshHistoryButtons();
    compareChips.refresh();
}

//==============================================================================
void HavoclineEditor::repaintHeaderArtwork()
{
    // The logical artwork rectangle is mapped into window coordinates and grown by 2 px so the
    // scaled edges are included.
    const auto area = kArtworkArea.toFloat().transformedBy (canvasTransform());
    repaint (area.expanded (2.0f).getSmallestIntegerContainer());
}

void HavoclineEditor::paint (juce::Graphics& g)
{
    if (sizeOnceDrawn.has_value())
    {
        // The deferred size is posted instead of being set inside paint; the safe pointer skips it
        // if the editor is gone by then.
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<HavoclineEditor> (this), size = *sizeOnceDrawn]
            {
                if (safe != nullptr)
                    safe->setSize (size.x, size.y);
            });
        sizeOnceDrawn.reset();
    }

    // Filled before the transform, so window area outside the scaled canvas also gets the
    // background colour.
    g.fillAll (theme.background);
    g.addTransform (canvasTransform());

    paintHeader (g);
    paintHintLine (g);
    paintDistortionBlock (g);
    // The editor paints the module shadows under its child panels, which draw themselves on top.
    paintModuleShadows (g);
}

void HavoclineEditor::paintHeader (juce::Graphics& g)
{
    const juce::Rectangle<int> panel { 20, 20, naturalWidth - 40, 154 };
    g.setColour (theme.accent);
    // Accent shadow first, the surface over it, and the black outline last.
    g.fillRect (panel.translated (kShadowOffset, kShadowOffset));
    g.setColour (theme.surface);
    g.fillRect (panel);

    const auto gradient = HeaderLogo::gradient (ThemeInks::of (theme), HeaderLogo::phaseAt (headerClock()));
    logo.paint (g, theme.accent, gradient);
    {
        // The glitch shifts slices of the word sideways; they stay within the artwork's columns,
        // the area repaintHeaderArtwork() refreshes (the word at rest ends left of its edge).
        const juce::Graphics::ScopedSaveState saved (g);
        // Glitch slices are clipped to the artwork's columns over the full height.
        g.reduceClipRegion (juce::Rectangle<int> (kArtworkArea.getX(), 0, kArtworkArea.getWidth(), kLogicalHeight));
        wordmark.paint (g, gradient, theme.accent, theme.accentDist, logo.wordBaseline());
    }

    g.setColour (juce::Colours::black);
    g.drawRect (panel, 1);
}

void HavoclineEditor::paintHintLine (juce::Graphics& g)
{
    const auto inks = ThemeInks::of (theme);
    const auto subtitleFont = vela::ui::fonts::body (11.0f, false);
    const auto editingFont = vela::ui::fonts::body (11.0f, true);

    const juce::String addHint ("DOUBLE-CLICK TO ADD A BAND");
    const auto editing = "EDITING: " + bandCaption (selectedBand);
    const juce::String thanks ("THANK YOU FOR DISTORTING.");
    constexpr float kGapWidth = 32.0f;

    const auto addWidth = subtitleFont.getStringWidthFloat (addHint);
    const auto editingWidth = editingFont.getStringWidthFloat (editing);
    const auto thanksWidth = subtitleFont.getStringWidthFloat (thanks);
    // The three parts and two 32 px gaps are measured together so the line can be centred inside
    // the header panel's 20 px margins.
    const auto total = addWidth + editingWidth + thanksWidth + 2.0f * kGapWidth;

    const auto top = static_cast<float> (spectrumArea.getBottom() + 8);
    auto x = 20.0f + (static_cast<float> (naturalWidth - 40) - total) / 2.0f;

    const auto drawPart = [&] (const juce::String& text, const juce::Font& font, float width, juce::Colour colour)
    {
        g.setFont (font);
        g.setColour (colour);
        g.drawText (text, juce::Rectangle<float> (x, top, width + 1.0f, 16.0f), juce::Justification::centredLeft, false);
        x += width + kGapWidth;
    };
    drawPart (addHint, subtitleFont, addWidth, inks.secondaryText);
    drawPart (editing, editingFont, editingWidth, inks.accentText);
    drawPart (thanks, subtitleFont, thanksWidth, inks.secondaryText);
}

void HavoclineEditor::paintDistortionBlock (juce::Graphics& g)
{
    // The block's right edge, 20 + width, sits one 20 px gap before moduleRowStart.
    const auto width = kColumn * distortionGroup->getNumKnobs() + 176;
    const juce::Rectangle<int> block { 20, kModuleTop, width, kModuleHeight };

    g.setColour (theme.accentDist);
    g.fillRect (block.translated (kShadowOffset, kShadowOffset));
    g.setColour (theme.surface);
    g.fillRect (block);
    g.setColour (theme.accentDist);
    g.fillRect (block.withHeight (24));

    g.setColour (juce::Colours::white);
    g.setFont (vela::ui::fonts::body (13.0f, true));
    g.drawText ("DISTORTION", 28, kModuleTop, juce::jmax (0, width - 11), 24, juce::Justification::centredLeft, true);

    g.setColour (juce::Colours::black);
    g.drawRect (block, 1);
}

void HavoclineEditor::paintModuleShadows (juce::Graphics& g)
{
    for (auto& group : modulePanels)
    {
        g.setColour (group->getAccentColour());
        g.fillRect (group->getBounds().translated (kShadowOffset, kShadowOffset));
    }

    if (dragSlot < 0)
        return;

    // While dragging, the slot the panel will drop into is shaded and outlined, while the panel
    // itself follows the pointer.
    const juce::Rectangle<int> target { slotPosition (dragSlot), kModuleTop, moduleWidth (order[static_cast<size_t> (dragSlot)]),
                                        kModuleHeight };
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x26)));
    g.fillRect (target);
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x99)));
    g.drawRect (target, 1);
}
