#pragma once

#include "db/ByteSpan.h"

#include <string>
#include <vector>

namespace vela::ui::presets
{

/** Everything the preset interface (bar, browser, save card) needs from the plug-in it runs in.
    The plug-in implements it once and passes it by reference to the preset components, which
    must not outlive it. Message thread only.

    Loading a preset calls applyState with the document's state bytes, then presetLoaded with its
    name. Saving asks defaultAuthor when the save card opens for a new preset, captureState,
    productSlug and pluginVersion to fill the document, and authorUsed and presetSaved after a
    successful save. The bar asks differsFromLoaded on its periodic refresh. */
class PresetHost
{
public:
    virtual ~PresetHost() = default;

    /** The complete current plug-in state, as the payload of a preset file. */
    virtual std::vector<unsigned char> captureState() = 0;

    /** Replaces the plug-in state with a payload read from a preset file. Reports nothing. */
    virtual void applyState (vela::db::ByteSpan state) = 0;

    /** The product identifier written into new preset files. */
    virtual std::string productSlug() const = 0;

    /** The plug-in version written into new preset files. */
    virtual std::string pluginVersion() const = 0;

    /** The author to pre-fill when saving a new preset; empty when none is known. */
    virtual std::string defaultAuthor() const { return {}; }

    /** A preset named @p name was loaded. */
    virtual void presetLoaded (const std::string& name) { (void) name; }

    /** The current sound was saved as a new preset named @p name, which is now the loaded one. */
    virtual void presetSaved (const std::string& name) { (void) name; }

    /** True when the sound no longer is what the loaded preset (or the save that made it) set:
        an edit made since. Loads and saves clear it. Called on a UI timer, so it must be cheap. */
    virtual bool differsFromLoaded() { return false; }

    /** A preset was saved under the author name @p author. */
    virtual void authorUsed (const std::string& author) { (void) author; }
};

} // namespace vela::ui::presets
