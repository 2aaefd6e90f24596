#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace havocline
{

/** The product's per-user folder and its settings file ("settings.json"), a JSON object shared
    by several writers (editor width, theme colours, last preset author). Every reader goes through
    readRoot() and every writer through writeKeys(), which keeps the keys it does not set, also
    against writers in other threads and processes. Message thread. Nothing here reports errors: a
    bad file reads as an empty object and is kept aside before the next write replaces it; a
    failed write leaves the old file as it was. */
class SettingsIO
{
public:
    /** The product folder: the user's configuration folder (JUCE's XDG rule, which reads
        "~/.config/user-dirs.dirs" for XDG_CONFIG_HOME and falls back to "~/.config"), then
        "Velatone/vela-distortion". Computed, and the legacy folder migrated, on the first call
        in the process; the cached value is returned afterwards. The folder may not exist yet. */
    static juce::File productDir();

    /** productDir() / "settings.json". */
    static juce::File settingsFile();

    /** The settings object; a new empty object when the file is missing, unreadable, not a
        regular file, larger than 1 MiB, or its text is not settings (parseSettingsText()). */
    static juce::var readRoot();

    /** The one write procedure of the settings file: under the lock "settings.json.lock" beside
        the file (waiting up to 5 s for a write of another process), reads the root, sets the
        given keys, and replaces the file atomically with single-line JSON (CR LF line endings,
        no byte-order mark), creating the product folder when needed. A file that exists but
        does not read as settings is first renamed to "settings.json.unreadable-<UTC time, e.g.
        20261213T055030Z>". False when the file could not be locked, kept aside or written; it
        then keeps its previous content. Usage: writeKeys ({ { "editorWidth", 900 } }). */
    static bool writeKeys (const juce::NamedValueSet& values);

    /** The product folder under a given configuration folder, migrating "Velatone/Havocline"
        there when the product folder does not exist yet. Not cached (productDir() caches it). */
    static juce::File productDirIn (const juce::File& configDir);

    /** readRoot() of a given file. */
    static juce::var readRootFrom (const juce::File& file);

    /** writeKeys() on a given file. */
    static bool writeKeysTo (const juce::File& file, const juce::NamedValueSet& values);

    /** Replaces a whole settings-style file with the text of @p root, through the product's one
        atomic writer, creating its folder when needed. Takes no lock and keeps nothing aside: for
        a file whose whole content belongs to one writer. False when it could not be written; the
        file then keeps its previous content. */
    static bool writeRootTo (const juce::File& file, const juce::var& root);

    /** The settings object of a file's text: one JSON object (after an optional UTF-8
        byte-order mark), nested no deeper than the product's JSON limit, with nothing after it
        but white space; a void var for any other text. Any thread. */
    static juce::var parseSettingsText (std::string_view text);

    /** The text written for a settings object. */
    static juce::String toSettingsText (const juce::var& root);

private:
    SettingsIO() = delete;
};

} // namespace havocline
