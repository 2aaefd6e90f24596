#pragma once

#include "ui/update/UpdateOverlay.h"
#include "update/UpdateClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace vela::ui::update
{

/** Decides when the update notice is shown and what the user's answer means. The owner adds it
    as a hidden child covering the whole window, sets isDeferred and calls tick() from its
    periodic tick. It shows the notice at most once per window (unless the owner clears
    prompted), never while isDeferred says to wait, and never for the skipped version. The
    client and the store must outlive it. Message thread only. */
class UpdatePrompt : public juce::Component
{
public:
    /** True while the prompt must wait. One overlay at a time: the owner returns true while any
        other overlay of the window is open (the preset browser, the settings panel). May be empty. */
    std::function<bool()> isDeferred;

private:
    UpdateClient& client;
    IgnoredVersionStore& ignoredVersions;

public:
    /** A decision was taken in this window. The owner may clear it and call tick() to have the
        prompt decide afresh at once (the settings panel's show-update action). */
    bool prompted = false;

    UpdatePrompt (UpdateClient& updateClient, IgnoredVersionStore& ignoredVersionStore);
    ~UpdatePrompt() override;

    /** Shows the notice when a newer, unskipped version is known, nothing defers it and no
        decision was taken yet; otherwise does nothing. */
    void tick();

    /** The notice. */
    UpdateOverlay& getOverlay() noexcept { return overlay; }

    /** The version string of the version shown last (empty before the first). */
    const std::string& getOfferedVersion() const noexcept { return offeredVersion; }

    void resized() override;

private:
    void handleExit (UpdateOverlay::Exit exit);

    UpdateOverlay overlay;
    std::string offeredVersion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdatePrompt)
};

} // namespace vela::ui::update
