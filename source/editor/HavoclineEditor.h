#pragma once

#include "editor/CompareChips.h"
#include "editor/EditorSizeLimits.h"
#include "editor/EditorTooltips.h"
#include "editor/FeedbackModeChips.h"
#include "editor/GainKnob.h"
#include "editor/HavoclineLookAndFeel.h"
#include "editor/HavoclineSettingsPanel.h"
#include "editor/HavoclineTheme.h"
#include "editor/HeaderLogo.h"
#include "editor/HostWindowSizeHints.h"
#include "editor/KnobGroup.h"
#include "editor/NeoIconButton.h"
#include "editor/OscilloscopeComponent.h"
#include "editor/QualityControl.h"
#include "editor/SpectrumAnalyzerComponent.h"
#include "editor/TransferFunctionCanvas.h"
#include "editor/Wordmark.h"
#include "engine/HavoclineProcessor.h"
#include "ui/presets/PresetBar.h"
#include "ui/presets/PresetBrowser.h"
#include "ui/update/UpdatePrompt.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

/** The plug-in window.

    Everything sits on a fixed logical canvas of getNaturalWidth() x 394 pixels (the content
    panel) that is scaled uniformly to the largest size that fits the window and centred on the
    background, whatever shape a host gives the window (EditorSizeLimits). The window shows one band at a time: the
    distortion block and the five module panels of the selected band, the spectrum with the
    crossovers, the transfer curve, the two scopes, the global knobs, and the header with logo
    and wordmark. Module panels are reordered by dragging their headers; each new order goes to
    the band chain at once.

    The preset bar sits in the header. Three overlays cover the whole window, one at a time: the
    preset browser, the settings panel (the gear) and the update notice, which waits while either
    of the others is open. The first editor of a process starts the update check.

    The selected band and the module orders live in the processor, so a new editor shows what
    the last one did; the theme and the window width come from the settings file.

    Created and destroyed by the host on the message thread; everything here runs there.
*/
class HavoclineEditor : public juce::AudioProcessorEditor, public juce::Timer, public juce::ChangeListener
{
public:
    /** Logical height of the canvas. */
    static constexpr int kLogicalHeight = 394;

    /** Builds the window for @p processor, which outlives it. Reads the theme and the canvas
        width from the settings file; opens no larger than the display. */
    explicit HavoclineEditor (HavoclineProcessor& processor);

    /** Saves the canvas width to the settings file. */
    ~HavoclineEditor() override;

    //==============================================================================
    /** Shows band @p band: rebinds every panel, the chips and the transfer curve to it, reads its
        module order and stores it as the processor's selected band. */
    void selectBand (vela::engine::Band band);

    /** The band on screen. */
    vela::engine::Band getSelectedBand() const noexcept { return selectedBand; }

    /** Rebinds the distortion block's fourth fader to the feedback time parameter of the
        current feedback mode (ms, division, note or Hz). */
    void syncFeedbackTimeKnob();

    /** Pushes @p theme into every component and the look and feel's base palette, and repaints. */
    void applyTheme (const HavoclineTheme& theme);

    /** Opens the preset browser over the whole window, or closes it when it is open. Does not
        open it while the update notice shows. */
    void togglePresetPanel();

    /** Opens the settings panel over the whole window, or closes it when it is open (the gear).
        Does not open it while the update notice shows. */
    void toggleSettingsPanel();

    /** Plays the wordmark's glitch with a new face (after every preset load). */
    void startWordmarkGlitch();

    /** The theme on screen. */
    const HavoclineTheme& getTheme() const noexcept { return theme; }

    /** Width of the logical canvas: 48 per fader of the distortion block and the module panels,
        plus 316 (1276 with the product's panels). */
    int getNaturalWidth() const noexcept { return naturalWidth; }

    /** The module numbers of the selected band in display order, left to right. */
    const std::array<int, 5>& getDisplayOrder() const noexcept { return order; }

    /** The display position of the panel being dragged, or -1. */
    int getDragSlot() const noexcept { return dragSlot; }

    /** Logical x of display position @p position in the module row. */
    int slotPosition (int position) const noexcept;

    /** The preset bar's place in the header row, in logical coordinates. */
    juce::Rectangle<int> getPresetBarArea() const noexcept { return presetBarArea; }
    vela::ui::presets::PresetBar& getPresetBar() noexcept { return presetBar; }
    /** The preset browser while it is open, else null. */
    vela::ui::presets::PresetBrowser* getPresetBrowser() noexcept { return presetBrowser.get(); }
    /** The settings panel while it is open, else null. */
    HavoclineSettingsPanel* getSettingsPanel() noexcept { return settingsPanel.get(); }
    /** The update notice's prompt: a hidden child over the whole window until it shows the
        notice. Lives as long as the editor. */
    vela::ui::update::UpdatePrompt& getUpdatePrompt() noexcept { return updatePrompt; }

    /** The canvas every control sits on. */
    juce::Component& getContent() noexcept { return content; }

    /** The tooltips: every control's tip, shown inside the window. */
    EditorTooltips& getTooltips() noexcept { return *tooltips; }

    /** The module panel of module @p module (0 bit crusher ... 4 pedal). */
    KnobGroup& getModuleGroup (int module) noexcept { return *modulePanels[static_cast<size_t> (module)]; }
    KnobGroup& getDistortionGroup() noexcept { return *distortionGroup; }
    /** The global knob @p index: 0 input gain, 1 output gain, 2 mix. */
    GainKnob& getGainKnob (int index) noexcept { return *gainKnobs[static_cast<size_t> (index)]; }
    SpectrumAnalyzerComponent& getSpectrum() noexcept { return spectrum; }
    TransferFunctionCanvas& getTransferCanvas() noexcept { return transferCanvas; }
    OscilloscopeComponent& getInputScope() noexcept { return inputScope; }
    OscilloscopeComponent& getOutputScope() noexcept { return outputScope; }
    FeedbackModeChips& getFeedbackChips() noexcept { return feedbackChips; }
    QualityControl& getQualityControl() noexcept { return quality; }
    NeoIconButton& getSettingsButton() noexcept { return settingsButton; }
    /** The header's undo and redo buttons, each disabled while there is nothing to take back or
        do again; their tips name the step. */
    NeoIconButton& getUndoButton() noexcept { return undoButton; }
    NeoIconButton& getRedoButton() noexcept { return redoButton; }
    /** The A/B compare's chips under the preset bar. */
    CompareChips& getCompareChips() noexcept { return compareChips; }
    Wordmark& getWordmark() noexcept { return wordmark; }
    /** The 100 ms housekeeping tick (update notice, preset bar refresh, browser housekeeping). */
    juce::Timer& getPeriodicTick() noexcept { return periodicTick; }

    /** The 33 ms timer that moves the logo and wordmark gradient on and repaints them (tests call
        its timerCallback() as a tick). */
    juce::Timer& getHeaderTimer() noexcept { return glowTimer; }

    /** The clock of the logo and wordmark gradient, in milliseconds (the high-resolution counter
        until replaced; snapshots pin it). */
    std::function<double()> headerClock { [] { return juce::Time::getMillisecondCounterHiRes(); } };

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    /** In a window: keeps the keyboard focus and the smallest size when a host embeds it
        (HostWindowFocus.h, HostWindowSizeHints.h), and shrinks to the display when it opened
        larger. */
    void parentHierarchyChanged() override;

    /** The slide animation of the module panels (16 ms while a panel moves). */
    void timerCallback() override;

    /** Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo. Keys a focused control leaves unused
        (everything but a text field's) come here, in a host's window too. */
    bool keyPressed (const juce::KeyPress&) override;

    /** The processor restored a state: ends a drag and shows the restored band and order. The
        history or the compare changed: shows the order, the buttons and the chips anew. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    /** The parent of every control; scaled as a whole to the window. */
    class ContentPanel : public juce::Component
    {
    public:
        std::function<void()> onResized;
        void resized() override
        {
            if (onResized)
                onResized();
        }
    };

    /** A timer that runs one callable. */
    class CallbackTimer : public juce::Timer
    {
    public:
        std::function<void()> onTick;
        void timerCallback() override
        {
            if (onTick)
                onTick();
        }
    };

    void layoutContent();
    void layoutHeaderRow();
    void layoutModulePanels();
    juce::AffineTransform canvasTransform() const noexcept;
    /** The width the scaled canvas takes in the window. */
    int canvasWidth() const noexcept;
    void paintHeader (juce::Graphics&);
    void paintHintLine (juce::Graphics&);
    void paintDistortionBlock (juce::Graphics&);
    void paintModuleShadows (juce::Graphics&);
    void repaintHeaderArtwork();

    void beginModuleDrag (int module, const juce::MouseEvent&);
    void dragModule (int module, const juce::MouseEvent&);
    void endModuleDrag (int module);
    int positionOf (int module) const noexcept;
    int moduleWidth (int module) const noexcept;
    int moduleRowStart() const noexcept;
    int moduleRowWidth() const noexcept;
    void publishOrder();
    /** Reads the selected band's module order from the processor and puts the panels there. */
    void showRequestedOrder();
    /** Enables the undo and redo buttons and names their steps in the tips. */
    void refreshHistoryButtons();
    void presetLoaded (const vela::db::PresetRow& row);
    /** Shows the preset the processor remembers (after a window opens or a host restores a session). */
    void showRememberedPreset();
    void applyThemeToPresetBrowser();
    void closeSettingsPanel();
    void layoutSettingsPanel();
    void showUpdateNotice();

    ContentPanel content;
    int naturalWidth = 0;
    /** The host's and the window manager's limits: any shape. */
    std::unique_ptr<EditorSizeLimits> sizeLimits;
    /** The corner resizer's limits: the canvas's aspect ratio. */
    std::unique_ptr<EditorSizeLimits> cornerLimits;
    std::unique_ptr<juce::ResizableCornerComponent> resizer;
    /** The smallest size in the hints of a host's window; made anew in each window. */
    std::unique_ptr<havocline::HostWindowSizeHints> sizeHints;
    /** The size the editor takes once it is first drawn, where it opens smaller (Ardour). */
    std::optional<juce::Point<int>> sizeOnceDrawn;

    std::array<int, 5> order { 0, 1, 2, 3, 4 };
    int dragSlot = -1;
    int dragX = 0;
    int grabOffset = 0;
    int lastReorderX = 0;
    /** The band's order when the drag began, for the drag's undo step. */
    vela::engine::ModuleOrder orderBeforeDrag = vela::engine::kDefaultModuleOrder;
    std::array<float, 5> slideX {};

    HeaderLogo logo;
    Wordmark wordmark;
    /** Repaints the logo and word every 33 ms (the scrolling gradient). */
    CallbackTimer glowTimer;
    /** The 100 ms housekeeping tick of the preset bar and the update notice. */
    CallbackTimer periodicTick;
    /** The preset host's restore count the bar last showed. */
    std::uint32_t shownRestoreCount = 0;

    vela::engine::Band selectedBand = vela::engine::Band::Mid;
    HavoclineTheme theme;
    HavoclineProcessor& processor;
    HavoclineLookAndFeel lookAndFeel;

    TransferFunctionCanvas transferCanvas;
    OscilloscopeComponent inputScope;
    OscilloscopeComponent outputScope;
    std::array<std::unique_ptr<GainKnob>, 3> gainKnobs;
    SpectrumAnalyzerComponent spectrum;
    std::unique_ptr<KnobGroup> distortionGroup;
    FeedbackModeChips feedbackChips;
    /** The quality setting, at the right end of the line under the spectrum. */
    QualityControl quality { processor };
    /** The module panels by module number (0 bit crusher ... 4 pedal). */
    std::array<std::unique_ptr<KnobGroup>, 5> modulePanels;
    NeoIconButton settingsButton;
    NeoIconButton undoButton;
    NeoIconButton redoButton;
    CompareChips compareChips { processor.compare };
    vela::ui::presets::PresetBar presetBar;
    /** Present only while open; a direct child of the editor, unscaled, over the whole window. */
    std::unique_ptr<vela::ui::presets::PresetBrowser> presetBrowser;
    /** Present only while open; a direct child of the editor, unscaled, over the whole window. */
    std::unique_ptr<HavoclineSettingsPanel> settingsPanel;
    /** Waits while the browser or the settings panel is open; see getUpdatePrompt(). */
    vela::ui::update::UpdatePrompt updatePrompt;
    std::unique_ptr<EditorTooltips> tooltips;

    juce::Rectangle<int> spectrumArea;
    juce::Rectangle<int> presetBarArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HavoclineEditor)
};
