#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The tooltip of every control of the editor window and its overlays, in one table: the
    control's name, a colon and what it does ("Wavefolder Gain: how hard the signal folds back
    on itself"). Value texts are not part of it: the controls show those themselves. */
namespace ControlTips
{
/** One row: a control's key and its tip. A control bound to a parameter has the parameter's
    base identifier (no band suffix) as its key; the others have keys of their own. */
struct Tip
{
    const char* key;
    const char* text;
};

/** The keys of the controls that have no parameter. */
namespace Keys
{
inline constexpr const char* spectrum = "spectrum";
inline constexpr const char* transferCurve = "transfer_curve";
inline constexpr const char* inputScope = "input_scope";
inline constexpr const char* outputScope = "output_scope";
inline constexpr const char* settings = "settings";
inline constexpr const char* quality = "quality";
inline constexpr const char* undo = "undo";
inline constexpr const char* redo = "redo";
inline constexpr const char* compare = "compare";
inline constexpr const char* presetName = "preset_name";
inline constexpr const char* presetPrevious = "preset_previous";
inline constexpr const char* presetNext = "preset_next";
inline constexpr const char* presetSave = "preset_save";
inline constexpr const char* browserSearch = "browser_search";
inline constexpr const char* browserSave = "browser_save";
inline constexpr const char* browserEdit = "browser_edit";
inline constexpr const char* browserReveal = "browser_reveal";
inline constexpr const char* browserDelete = "browser_delete";
inline constexpr const char* browserClose = "browser_close";
inline constexpr const char* saveName = "save_name";
inline constexpr const char* saveAuthor = "save_author";
inline constexpr const char* saveTags = "save_tags";
inline constexpr const char* saveDescription = "save_description";
inline constexpr const char* saveCommit = "save_commit";
inline constexpr const char* saveCancel = "save_cancel";
inline constexpr const char* settingsTheme = "settings_theme";
inline constexpr const char* settingsReset = "settings_reset";
inline constexpr const char* settingsClose = "settings_close";
inline constexpr const char* settingsSupport = "settings_support";
inline constexpr const char* settingsCheck = "settings_check";
inline constexpr const char* settingsDownload = "settings_download";
inline constexpr const char* updateDownload = "update_download";
inline constexpr const char* updateVideo = "update_video";
inline constexpr const char* updateLater = "update_later";
inline constexpr const char* updateSkip = "update_skip";
/** A module panel's header: "panel_" and the panel's title in lower case ("panel_wavefolder"). */
inline constexpr const char* panelPrefix = "panel_";
/** A theme colour's swatch: "colour_" and the colour's JSON key ("colour_accentWave"). */
inline constexpr const char* colourPrefix = "colour_";
} // namespace Keys

/** The whole table. */
const std::vector<Tip>& all();

/** The tip of @p key; empty for a key the table lacks. */
juce::String forKey (const juce::String& key);

/** The control's name in @p key's tip (the text before its colon); empty for a key the table lacks. */
juce::String nameOf (const juce::String& key);
} // namespace ControlTips
