#pragma once

#include "editor/FeedbackModeChips.h"
#include "editor/GainKnob.h"
#include "editor/HavoclineLookAndFeel.h"
#include "editor/KnobGroup.h"
#include "editor/NeoIconButton.h"
#include "engine/HavoclineProcessor.h"

#include <array>
#include <memory>
#include <vector>

namespace snapshot
{
/** A named part of the gallery and where it sits, in logical pixels. */
struct GalleryItem
{
    juce::String fileStem;
    juce::Rectangle<int> area;
};

/** The editor's controls bound to a real processor, themed and laid out on one canvas:
        the distortion block with the feedback mode chips, the five module panels, the three
        global knobs and the settings button at rest, hovered and pressed. Message thread. */
class Gallery : public juce::Component
{
public:
    /** @p processor must outlive the gallery. */
    Gallery (HavoclineProcessor& processor, const HavoclineTheme& theme, const juce::String& themeName);
    ~Gallery() override;

    /** The parts worth a file of their own. */
    const std::vector<GalleryItem>& getItems() const noexcept { return items; }

    void paint (juce::Graphics&) override;

private:
    void layOut();
    void settle (NeoIconButton& button, juce::Button::ButtonState state);

    HavoclineTheme theme;
    juce::String themeName;
    HavoclineLookAndFeel lookAndFeel;

    /** The distortion block, then the module panels by module number, as editorPanels() lists them. */
    std::array<std::unique_ptr<KnobGroup>, 6> panels;
    FeedbackModeChips feedbackChips;
    std::array<std::unique_ptr<GainKnob>, 3> gainKnobs;
    std::array<std::unique_ptr<NeoIconButton>, 3> settingsButtons;

    juce::Rectangle<int> headerPanel, distortionBlock;
    std::vector<GalleryItem> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Gallery)
};
} // namespace snapshot
