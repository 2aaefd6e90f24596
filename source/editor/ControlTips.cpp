/*
 * Holds the tooltip text for each control, keyed by a parameter ID or an interface key, and looks
 * tips up by key. Every text begins with the control's display name and a colon, followed by its
 * description. nameOf relies on that layout to recover the name. all() owns the single table,
 * while forKey and nameOf only read it.
 */
#include "editor/ControlTips.h"

#include "engine/Parameters.h"

namespace ControlTips
{
namespace ParameterIDs = vela::engine::ParameterIDs;

// Returns a reference to a function-local static, so the table is built on the first call and
// shared by every later one. The language makes that first construction happen once even if two
// threads call at the same moment. Callers get the whole list in declaration order.
const std::vector<Tip>& all()
{
    // Keys come from three sources: parameter ID constants, Keys constants, and plain string
    // literals such as "panel_crush" and the "colour_" names. A caller must pass exactly those
    // literals, since nothing here ties them to the code that uses them. Several entries share a
    // display name: all four feedback time keys begin "Feedback Time:", so nameOf returns the same
    // name for each. A new entry must keep the "Name: text" form, or nameOf returns its whole
    // text.
    static const std::vector<Tip> table {
        // The band's main controls (the distortion block).
        { ParameterIDs::bandInputGain, "Band In: the level going into this band's modules" },
        { ParameterIDs::distortionMix, "Band Mix: how much of this band's distorted signal is heard against its clean signal" },
        { ParameterIDs::feedbackGain, "Feedback Gain: how much of the band's output is fed back into its input" },
        { ParameterIDs::feedbackTime, "Feedback Time: the delay of the feedback loop, in milliseconds" },
        { ParameterIDs::feedbackDivision, "Feedback Time: the delay of the feedback loop as a note length at the host's tempo" },
        { ParameterIDs::feedbackNote, "Feedback Time: the delay of the feedback loop, tuned to a musical note" },
        { ParameterIDs::feedbackHz, "Feedback Time: the delay of the feedback loop, tuned to a frequency" },
        { ParameterIDs::feedbackMode,
          "Feedback Time Mode: give the feedback delay in milliseconds, as a tempo division, as a note or in hertz" },
        { ParameterIDs::bandOutputGain, "Band Out: the level coming out of this band" },

        // The modules.
        { ParameterIDs::bitcrusherEnabled, "Bit Crusher On/Off: switches the module in, or bypasses it" },
        { ParameterIDs::bits, "Bit Depth: fewer bits give a coarser, grittier sound" },
        { ParameterIDs::bitcrushMix, "Bit Crusher Mix: how much of the crushed signal is heard against the clean one" },
        { ParameterIDs::sampleRateEnabled, "Sample-Rate Reducer On/Off: switches the module in, or bypasses it" },
        { ParameterIDs::sampleRateReduction,
          "Sample-Rate Reduction: holds each sample for this many samples, for aliased lo-fi tones" },
        { ParameterIDs::sampleRateReduceMix,
          "Sample-Rate Reducer Mix: how much of the reduced signal is heard against the clean one" },
        { ParameterIDs::wavefolderEnabled, "Wavefolder On/Off: switches the module in, or bypasses it" },
        { ParameterIDs::wavefoldGain, "Wavefolder Gain: how hard the signal folds back on itself" },
        { ParameterIDs::wavefoldOffset, "Wavefolder X-Y: shifts the signal before it folds, for uneven folds" },
        { ParameterIDs::wavefoldSymmetry,
          "Wavefolder Asymmetry: folds the upper and the lower half of the wave by different amounts" },
        { ParameterIDs::wavefoldMix, "Wavefolder Mix: how much of the folded signal is heard against the clean one" },
        { ParameterIDs::clipperEnabled, "Clipper On/Off: switches the module in, or bypasses it" },
        { ParameterIDs::hardClipGain, "Hard Clip: drives the signal into a hard limit that squares off its peaks" },
        { ParameterIDs::softClipDrive, "Soft Clip: drives the signal into a gentle curve that rounds off its peaks" },
        { ParameterIDs::clipperMix, "Clipper Mix: how much of the clipped signal is heard against the clean one" },
        { ParameterIDs::pedalEnabled, "Pedal On/Off: switches the module in, or bypasses it" },
        { ParameterIDs::pedalBlend, "Pedal Blend: from the pedal's hard-clipping stage to its smooth saturation stage" },
        { ParameterIDs::pedalDrive, "Pedal Drive: how hard the pedal is driven" },
        { ParameterIDs::pedalTone, "Pedal Tone: darker to the left, brighter to the right" },
        { ParameterIDs::pedalMix, "Pedal Mix: how much of the pedal is heard against the clean signal" },

        // The module panels' headers.
        { "panel_crush", "Bit Crusher: drag the header to move the module in the band's chain" },
        { "panel_srr", "Sample-Rate Reducer: drag the header to move the module in the band's chain" },
        { "panel_wavefolder", "Wavefolder: drag the header to move the module in the band's chain" },
        { "panel_clipper", "Clipper: drag the header to move the module in the band's chain" },
        { "panel_pedal", "Pedal: drag the header to move the module in the band's chain" },

        // The whole plug-in.
        { ParameterIDs::inputGain, "Input Gain: the level going into the plug-in, before the bands" },
        { ParameterIDs::outputGain, "Output Gain: the level coming out of the plug-in" },
        { ParameterIDs::globalMix, "Mix: how much of the processed signal is heard against the dry input" },
        { Keys::spectrum,
          "Spectrum: click a band to edit it, double-click to add a band, drag a crossover to move it, Delete removes the "
          "selected band" },
        { Keys::transferCurve, "Transfer Curve: how the selected band's chain shapes a signal, input left to right" },
        { Keys::inputScope, "Input Scope: the signal coming into the plug-in" },
        { Keys::outputScope, "Output Scope: the signal leaving the plug-in" },
        { Keys::settings, "Settings: colours, updates and help" },
        { Keys::quality, "Quality: oversampling; higher settings keep bright distortion free of aliasing at the cost of CPU and latency" },
        { Keys::undo, "Undo: takes back the last change to the sound (Ctrl+Z)" },
        { Keys::redo, "Redo: makes the change taken back again (Ctrl+Shift+Z or Ctrl+Y)" },
        { Keys::compare, "A/B: two complete settings to compare; click A or B to switch, an arrow copies one over the other" },

        // The presets.
        { Keys::presetName, "Preset: the preset you work on; click to browse, search and load presets" },
        { Keys::presetPrevious, "Previous Preset: loads the preset before this one" },
        { Keys::presetNext, "Next Preset: loads the preset after this one" },
        { Keys::presetSave, "Save Preset: saves the sound as a preset, with a name, tags and a description" },
        { Keys::browserSearch, "Search: finds presets by name, author or tag as you type; Up and Down choose, Return loads" },
        { Keys::browserEdit, "Edit: changes the selected preset's name, author, tags and description" },
        { Keys::browserReveal, "Reveal: shows the selected preset's file in the file manager" },
        { Keys::browserSave, "Save: saves the sound as a new preset" },
        { Keys::browserDelete, "Delete: removes the selected preset; click again within 3 seconds to confirm" },
        { Keys::browserClose, "Close: back to the plug-in window (Escape)" },
        { Keys::saveName, "Name: the preset's name, which also names its file" },
        { Keys::saveAuthor, "Author: who made the preset" },
        { Keys::saveTags, "Tags: type a tag and press Return or a comma; Return takes the highlighted suggestion" },
        { Keys::saveDescription, "Description: a few words about the sound, if you like" },
        { Keys::saveCommit, "Save: stores the preset with these details (Shift+Return)" },
        { Keys::saveCancel, "Cancel: back to the presets without saving (Escape)" },

        // The settings panel and the update notice.
        { Keys::settingsTheme, "Theme: gives the window this theme's colours" },
        { "colour_background", "Background Colour: behind the panels; click to pick it" },
        { "colour_surface", "Surface Colour: the panels and the displays' background; click to pick it" },
        { "colour_accent", "Accent Colour: the logo, the knobs, the displays and the preset bar; click to pick it" },
        { "colour_accentDist", "Distortion Colour: the band's main controls; click to pick it" },
        { "colour_accentBits", "Bit Crusher Colour: its panel and its tags; click to pick it" },
        { "colour_accentSRR", "Sample-Rate Reducer Colour: its panel and its tags; click to pick it" },
        { "colour_accentWave", "Wavefolder Colour: its panel and its tags; click to pick it" },
        { "colour_accentClip", "Clipper Colour: its panel and its tags; click to pick it" },
        { "colour_accentPedal", "Pedal Colour: its panel and its tags; click to pick it" },
        { Keys::settingsReset, "Reset Defaults: back to the default colours" },
        { Keys::settingsClose, "Close: back to the plug-in window (Escape)" },
        { Keys::settingsSupport, "Support: opens the support page in your web browser" },
        { Keys::settingsCheck, "Check for Updates: asks whether a newer version exists" },
        { Keys::settingsDownload, "Download: opens the newer version's download in your web browser" },
        { Keys::updateDownload, "Download: opens the new version's download in your web browser" },
        { Keys::updateVideo, "Watch Video: opens the video about the new version in your web browser" },
        { Keys::updateLater, "Later: closes this notice for now" },
        { Keys::updateSkip, "Skip Version: this version is not offered again" },
    };
    // The reference stays valid for the rest of the program, since the static outlives every
    // caller.
    return table;
}

// A linear scan that compares the key with each entry's key in table order, using juce::String
// equality, which is case-sensitive. The cost grows with the table, and a key near the end passes
// every earlier entry on each call.
juce::String forKey (const juce::String& key)
{
    // The first entry with an equal key wins. If two entries shared a key, the later text could
    // never be returned.
    for (const auto& tip : all())
        if (key == tip.key)
            return tip.text;

    // A key with no entry gives an empty string rather than a placeholder, and nameOf passes that
    // emptiness on.
    return {};
}

// Gives the display name at the head of a tip. Example: bandInputGain finds "Band In: the level
// going into this band's modules" and returns "Band In".
juce::String nameOf (const juce::String& key)
{
    // With both flags false, the result stops before the first colon and leaves the colon out.
    // Text without a colon comes back whole, and an unknown key stays empty. Only the first colon
    // counts, so a display name must not contain one. Example: "Feedback Time Mode: give the
    // feedback delay..." gives "Feedback Time Mode".
    return forKey (key).upToFirstOccurrenceOf (":", false, false);
}
} // namespace ControlTips
