/*
 * Shows the update overlay when the client reports a newer version that is not the skipped one and
 * nothing defers it, and turns the overlay's exit into a hide, or a saved skip and a hide. The
 * owner polls tick(), and handleExit closes the notice.
 */
#include "ui/update/UpdatePrompt.h"

namespace vela::ui::update
{

UpdatePrompt::UpdatePrompt (UpdateClient& updateClient, IgnoredVersionStore& ignoredVersionStore)
    : client (updateClient),
      ignoredVersions (ignoredVersionStore)
{
    overlay.onExit = [this] (UpdateOverlay::Exit exit) { handleExit (exit); };
    addAndMakeVisible (overlay);
}

UpdatePrompt::~UpdatePrompt() = default;

void UpdatePrompt::tick()
{
    if (isVisible() || prompted)
        return;

    const auto snapshot = client.snapshot();
    const bool deferred = isDeferred && isDeferred();

    if (snapshot.state != CheckState::UpdateAvailable || snapshot.versions.empty() || deferred)
        return;

    // prompted is set before the skipped-version check, so a skipped version also ends the
    // decision for this window and later ticks return at once.
    prompted = true;

    const auto& newest = snapshot.versions.front();
    if (newest.version == ignoredVersions.load())
        return;

    offeredVersion = newest.version;
    overlay.info = newest;
    overlay.currentVersionText = juce::String::fromUTF8 (client.currentVersion().c_str());
    overlay.setNotes (newest.descriptionBody);
    overlay.watchVideoButton().setVisible (! newest.descriptionVideoLink.empty());
    overlay.downloadButton().setEnabled (! newest.linuxTarballDownloadUrl.empty());

    overlay.setBounds (getLocalBounds());
    // setBounds calls resized only when the size changes, so this explicit call lays out the new
    // notes and buttons even when the window size is unchanged.
    overlay.resized();
    overlay.notesViewport().setViewPosition (0, 0);
    overlay.repaint();

    setVisible (true);
    toFront (false);

    if (overlay.isShowing())
        overlay.grabKeyboardFocus();
}

void UpdatePrompt::resized()
{
    overlay.setBounds (getLocalBounds());
}

void UpdatePrompt::handleExit (UpdateOverlay::Exit exit)
{
    if (exit == UpdateOverlay::Exit::SkipVersion)
        ignoredVersions.save (offeredVersion);

    setVisible (false);
}

} // namespace vela::ui::update
