#include "Gallery.h"

#include "editor/EditorIcons.h"
#include "editor/ThemeStyling.h"
#include "ui/Contrast.h"
#include "ui/Fonts.h"

using namespace vela::engine;

namespace snapshot
{
namespace
{
constexpr int kMargin = 20;
constexpr int kColumnWidth = 48;
constexpr int kGap = 20;
constexpr int kShadow = 4;
constexpr int kPanelHeight = 180;
constexpr int kStripHeight = 24;
constexpr int kRowTop = 170;
const juce::Colour kDefaultAccent { 0xFFFF006E };

using Specs = std::vector<KnobGroup::KnobSpec>;

int panelWidth (const KnobGroup& group)
{
    return kColumnWidth * static_cast<int> (group.getSpecs().size());
}

/** A panel with a hard shadow in @p shadow, filled with @p surface and outlined in black. */
void paintPanel (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour shadow, juce::Colour surface)
{
    g.setColour (shadow);
    g.fillRect (area.translated (kShadow, kShadow));
    g.setColour (surface);
    g.fillRect (area);
    g.setColour (juce::Colours::black);
    g.drawRect (area, 1);
}
} // namespace

Gallery::Gallery (HavoclineProcessor& processor, const HavoclineTheme& galleryTheme, const juce::String& name)
    : theme (galleryTheme),
      themeName (name)
{
    auto& state = processor.parameters;

    distortionGroup = std::make_unique<KnobGroup> ("Distortion",
                                                   Specs { { "In", "distortion_input_gain" },
                                                           { "Mix", "distortion_mix" },
                                                           { "F. Gain", "distortion_feedback_gain" },
                                                           { "F. Time", "distortion_feedback_time" },
                                                           { "Out", "distortion_output_gain" } },
                                                   state, theme.accentDist, juce::String());
    distortionGroup->headerless = true;

    crushGroup = std::make_unique<KnobGroup> ("Crush",
                                              Specs { { "Bits", "distortion_bits" }, { "Bits Mix", "distortion_bitcrush_mix" } },
                                              state, theme.accentBits, "distortion_bitcrusher_enabled");
    srrGroup = std::make_unique<KnobGroup> (
        "SRR", Specs { { "SRR", "distortion_sample_rate_reduction" }, { "SRR Mix", "distortion_sample_rate_reduce_mix" } }, state,
        theme.accentSRR, "distortion_sample_rate_enabled");
    wavefolderGroup = std::make_unique<KnobGroup> ("Wavefolder",
                                                   Specs { { "Gain", "distortion_wavefold_gain" },
                                                           { "X-Y", "distortion_wavefold_offset" },
                                                           { "Asym.", "distortion_wavefold_symmetry" },
                                                           { "Mix", "distortion_wavefold_mix" } },
                                                   state, theme.accentWave, "distortion_wavefolder_enabled");
    clipperGroup = std::make_unique<KnobGroup> ("Clipper",
                                                Specs { { "H. Clip", "distortion_hard_clip_gain" },
                                                        { "S. Clip", "distortion_soft_clip_drive" },
                                                        { "Mix", "distortion_clipper_mix" } },
                                                state, theme.accentClip, "distortion_clipper_enabled");
    pedalGroup = std::make_unique<KnobGroup> (
        "Pedal",
        Specs { { "Blend", "pedal_blend" }, { "Drive", "pedal_drive" }, { "Tone", "pedal_tone" }, { "Mix", "pedal_mix" } }, state,
        theme.accentPedal, "distortion_pedal_enabled");

    inputGain = std::make_unique<GainKnob> ("In", state, "input_gain", kDefaultAccent, GainKnob::Style { " dB", 1, 0.0, true });
    outputGain = std::make_unique<GainKnob> ("Out", state, "output_gain", kDefaultAccent,
                                             GainKnob::Style { " dB", 1, 0.0, true });
    mix = std::make_unique<GainKnob> ("Mix", state, "global_mix", kDefaultAccent, GainKnob::Style { " %", 0, 1.0, false });

    // Chip geometry as the editor lays it out: each chip as wide as its bracketed text, 8 px apart.
    int x = 0;
    for (size_t j = 0; j < FeedbackModeChips::kLabels.size(); ++j)
    {
        const auto width = FeedbackModeChips::chipFont().getStringWidth ("[" + juce::String (FeedbackModeChips::kLabels[j])
                                                                         + "]");
        feedbackChips.chips[j] = { x, width };
        x += width + 8;
    }
    feedbackChips.totalWidth = x - 8;
    feedbackChips.attach (state, Band::Mid);

    for (auto& button : settingsButtons)
    {
        button = std::make_unique<NeoIconButton> ("Settings", kSettingsGearSvg, 6.0f);
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        applyThemeToSettingsButton (*button, theme);
        addAndMakeVisible (*button);
    }

    for (auto* group :
         { distortionGroup.get(), crushGroup.get(), srrGroup.get(), wavefolderGroup.get(), clipperGroup.get(), pedalGroup.get() })
    {
        applyThemeToGroup (*group, group->getAccentColour(), theme);
        addAndMakeVisible (*group);
    }

    for (auto* knob : { inputGain.get(), outputGain.get(), mix.get() })
    {
        applyThemeToGainKnob (*knob, theme);
        addAndMakeVisible (*knob);
    }

    applyThemeToChips (feedbackChips, theme);
    addAndMakeVisible (feedbackChips);

    lookAndFeel.setBasePalette (theme);
    setLookAndFeel (&lookAndFeel);
    layOut();

    settle (*settingsButtons[1], juce::Button::buttonOver);
    settle (*settingsButtons[2], juce::Button::buttonDown);
}

Gallery::~Gallery()
{
    setLookAndFeel (nullptr);
}

void Gallery::settle (NeoIconButton& button, juce::Button::ButtonState buttonState)
{
    button.setState (buttonState);
    auto& animation = button.getPopAnimation();
    for (double ms = 0.0; ms <= 2000.0; ms += 16.0)
        animation.step (ms);
}

void Gallery::layOut()
{
    // Header panel: the three global knobs and the settings button in its three states.
    headerPanel = { kMargin, 44, 380, 96 };
    const auto knobTop = headerPanel.getY() + 30;
    int knobX = headerPanel.getX() + 24;
    for (auto* knob : { inputGain.get(), outputGain.get(), mix.get() })
    {
        knob->setBounds (knobX, knobTop, 32, 44);
        knobX += 56;
    }
    items.push_back ({ "gain-knobs", { headerPanel.getX() + 12, knobTop - 8, 3 * 56, 60 } });

    static constexpr std::array<const char*, 3> buttonStems { "settings-button-rest", "settings-button-hover",
                                                              "settings-button-press" };
    int buttonX = headerPanel.getX() + 212;
    for (size_t i = 0; i < settingsButtons.size(); ++i)
    {
        settingsButtons[i]->setBounds (buttonX, knobTop, 36, 32);
        items.push_back ({ buttonStems[i], settingsButtons[i]->getBounds().expanded (6) });
        buttonX += 56;
    }

    // Lower row: the distortion block with the chips in its strip, then the module panels.
    distortionBlock = { kMargin, kRowTop, panelWidth (*distortionGroup) + 16, kPanelHeight };
    distortionGroup->setBounds (distortionBlock.getX() + 8, kRowTop + kStripHeight, panelWidth (*distortionGroup),
                                kPanelHeight - kStripHeight);
    feedbackChips.setBounds (distortionBlock.getRight() - feedbackChips.totalWidth - 8, kRowTop + 4, feedbackChips.totalWidth,
                             16);
    items.push_back ({ "distortion-group", distortionBlock.withTrimmedRight (-kShadow).withTrimmedBottom (-kShadow) });
    items.push_back ({ "feedback-chips", feedbackChips.getBounds().expanded (4) });

    int x = distortionBlock.getRight() + kGap;
    const std::array<std::pair<KnobGroup*, const char*>, 5> modules { { { crushGroup.get(), "module-crush" },
                                                                        { srrGroup.get(), "module-srr" },
                                                                        { wavefolderGroup.get(), "module-wavefolder" },
                                                                        { clipperGroup.get(), "module-clipper" },
                                                                        { pedalGroup.get(), "module-pedal" } } };
    for (const auto& [group, stem] : modules)
    {
        group->setBounds (x, kRowTop, panelWidth (*group), kPanelHeight);
        items.push_back ({ stem, group->getBounds().withTrimmedRight (-kShadow).withTrimmedBottom (-kShadow) });
        x += panelWidth (*group) + kGap;
    }

    setSize (x - kGap + kShadow + kMargin, kRowTop + kPanelHeight + kShadow + kMargin);
}

void Gallery::paint (juce::Graphics& g)
{
    const auto inks = ThemeInks::of (theme);
    g.fillAll (theme.background);

    g.setColour (vela::ui::readableInk (theme.background));
    g.setFont (vela::ui::fonts::title (20.0f));
    g.drawText ("VELA DISTORTION  /  " + themeName.toUpperCase(), kMargin, 8, getWidth() - 2 * kMargin, 28,
                juce::Justification::centredLeft, true);

    paintPanel (g, headerPanel, theme.accent, theme.surface);
    g.setColour (inks.secondaryText);
    g.setFont (vela::ui::fonts::body (11.0f, true));
    g.drawText ("GLOBAL KNOBS", headerPanel.getX() + 12, headerPanel.getY() + 6, 160, 16, juce::Justification::centredLeft);
    g.drawText ("SETTINGS: REST / HOVER / PRESS", headerPanel.getX() + 200, headerPanel.getY() + 6, 176, 16,
                juce::Justification::centredLeft, true);

    paintPanel (g, distortionBlock, theme.accentDist, theme.surface);
    g.setColour (theme.accentDist);
    g.fillRect (distortionBlock.withHeight (kStripHeight));
    g.setColour (juce::Colours::white);
    g.setFont (vela::ui::fonts::body (13.0f, true));
    g.drawText ("DISTORTION", distortionBlock.getX() + 8, distortionBlock.getY(), juce::jmax (0, distortionBlock.getWidth() - 11),
                kStripHeight, juce::Justification::centredLeft, true);
    g.setColour (juce::Colours::black);
    g.drawRect (distortionBlock, 1);

    for (auto* group : { crushGroup.get(), srrGroup.get(), wavefolderGroup.get(), clipperGroup.get(), pedalGroup.get() })
    {
        g.setColour (group->getAccentColour());
        g.fillRect (group->getBounds().translated (kShadow, kShadow));
    }
}
} // namespace snapshot
