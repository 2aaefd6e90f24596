/*
 * Hands out the tips from ControlTips to the editor controls that do not set their own. The
 * constructor covers the displays, the settings button, the compare chips, the preset bar and the
 * update notice. The static applyTo() overloads cover the preset browser and the settings panel
 * and are meant to run when one opens. applyTheme() recolours the tooltip window, and stepTip()
 * builds the undo and redo texts from an edit-history step.
 */
#include "editor/EditorTooltips.h"

#include "editor/ControlTips.h"
#include "editor/HavoclineEditor.h"
#include "editor/ThemeStyling.h"
#include "engine/Parameters.h"

#include <cstring>

namespace Keys = ControlTips::Keys;
using ControlTips::forKey;

// The window member is built from the editor before the body runs; a key the table lacks gives its
// control an empty tip.
EditorTooltips::EditorTooltips (HavoclineEditor& editor) : window (editor)
{
    editor.getSpectrum().setTooltip (forKey (Keys::spectrum));
    editor.getTransferCanvas().setTooltip (forKey (Keys::transferCurve));
    editor.getInputScope().setTooltip (forKey (Keys::inputScope));
    editor.getOutputScope().setTooltip (forKey (Keys::outputScope));
    editor.getSettingsButton().setTooltip (forKey (Keys::settings));
    editor.getCompareChips().setTooltip (forKey (Keys::compare));

    auto& bar = editor.getPresetBar();
    bar.setTooltip (forKey (Keys::presetName));
    bar.previousButton().setTooltip (forKey (Keys::presetPrevious));
    bar.nextButton().setTooltip (forKey (Keys::presetNext));
    bar.saveButton().setTooltip (forKey (Keys::presetSave));

    auto& notice = editor.getUpdatePrompt().getOverlay();
    notice.downloadButton().setTooltip (forKey (Keys::updateDownload));
    notice.watchVideoButton().setTooltip (forKey (Keys::updateVideo));
    notice.laterButton().setTooltip (forKey (Keys::updateLater));
    notice.skipVersionButton().setTooltip (forKey (Keys::updateSkip));
}

juce::String EditorTooltips::stepTip (const juce::String& key, const vela::engine::EditHistory::Step* step,
                                      const juce::AudioProcessor& processor)
{
    const auto tip = forKey (key);
    // With no step to undo or redo, the plain tip stands unchanged.
    if (step == nullptr)
        return tip;

    // A step's own description, such as a preset load, comes before any parameter lookup.
    auto name = step->description;
    if (name.isEmpty())
    {
        // A per-band parameter's control is keyed by its base identifier.
        auto base = step->parameterID;
        // A suffix is dropped only when what remains is a known band base identifier: "x_low"
        // becomes "x" only if "x" is in bandBaseIDs(), so a global identifier that happens to end
        // in "_low" keeps its full name.
        for (const auto* suffix : { "_low", "_high" })
            if (base.endsWith (suffix) && vela::engine::ParameterIDs::bandBaseIDs().contains (base.dropLastCharacters (static_cast<int> (std::strlen (suffix)))))
                base = base.dropLastCharacters (static_cast<int> (std::strlen (suffix)));
        name = ControlTips::nameOf (base);
        // Parameters without a tip fall back to the processor's own parameter name, cut to 64
        // characters; if no parameter matches, the name stays empty.
        if (name.isEmpty())
            for (const auto* parameter : processor.getParameters())
                if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->paramID == step->parameterID)
                    name = ranged->getName (64);
    }
    // The button's name, then the step's name, then the tip from its colon on, colon included:
    // "Undo" + " " + "Wavefolder Gain" + ": ...". A tip with no colon adds nothing after the name.
    return ControlTips::nameOf (key) + " " + name + tip.fromFirstOccurrenceOf (":", true, false);
}

void EditorTooltips::applyTheme (const HavoclineTheme& theme)
{
    window.setColour (juce::TooltipWindow::backgroundColourId, theme.surface);
    // The text colour comes from ThemeInks for the theme rather than from a theme field directly.
    window.setColour (juce::TooltipWindow::textColourId, ThemeInks::of (theme).primaryText);
    window.setColour (juce::TooltipWindow::outlineColourId, theme.accent);
}

void EditorTooltips::applyTo (vela::ui::presets::PresetBrowser& browser)
{
    browser.searchField().setTooltip (forKey (Keys::browserSearch));
    browser.saveButton().setTooltip (forKey (Keys::browserSave));
    browser.editButton().setTooltip (forKey (Keys::browserEdit));
    browser.revealButton().setTooltip (forKey (Keys::browserReveal));
    browser.deleteButton().setTooltip (forKey (Keys::browserDelete));
    browser.closeButton().setTooltip (forKey (Keys::browserClose));

    auto& card = browser.saveCard();
    card.nameInput.setTooltip (forKey (Keys::saveName));
    card.authorInput.setTooltip (forKey (Keys::saveAuthor));
    card.tagEditor.input().setTooltip (forKey (Keys::saveTags));
    card.descriptionInput.setTooltip (forKey (Keys::saveDescription));
    card.primaryButton.setTooltip (forKey (Keys::saveCommit));
    card.cancelButton.setTooltip (forKey (Keys::saveCancel));
}

void EditorTooltips::applyTo (HavoclineSettingsPanel& panel)
{
    // Every theme button shares the one tip.
    for (int i = 0; i < panel.getNumThemeButtons(); ++i)
        panel.getThemeButton (i).setTooltip (forKey (Keys::settingsTheme));

    const auto& fields = HavoclineTheme::fields();
    for (size_t i = 0; i < fields.size(); ++i)
        panel.getSwatch (static_cast<int> (i)).setTooltip (forKey (Keys::colourPrefix + juce::String (fields[i].key)));

    panel.getResetButton().setTooltip (forKey (Keys::settingsReset));
    panel.getCloseButton().setTooltip (forKey (Keys::settingsClose));
    panel.getSupportButton().setTooltip (forKey (Keys::settingsSupport));
    panel.getCheckButton().setTooltip (forKey (Keys::settingsCheck));
    panel.getDownloadButton().setTooltip (forKey (Keys::settingsDownload));
}
