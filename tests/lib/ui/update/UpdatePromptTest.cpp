/*
 * Tests UpdatePrompt, the component that shows an update overlay once a client's check has found
 * newer versions. Each test settles the shared client's check with checkAndSettle and opens a
 * prompt, sized 800 by 600, over that client and a preferences store kept in a fresh temporary
 * folder. The prompt stays hidden until tick() is called. Answers such as Later, Skip version,
 * Escape or a backdrop click come through buttons or events, and runPendingMessages lets the
 * prompt hide. The public prompted flag marks that this window has answered, isDeferred holds the
 * notice back, and the store keeps a skipped version across windows.
 */
#include "ui/update/UpdatePrompt.h"

#include "UpdateUiTestSupport.h"
#include "engine/PrefsIgnoredVersionStore.h"

#include <gtest/gtest.h>

namespace vela::ui::update::test
{
namespace
{

class UpdatePromptTest : public ::testing::Test
{
protected:
    // Every test starts in a new random folder, so no skipped version is stored from an earlier
    // test.
    void SetUp() override { folder.createDirectory(); }
    // Removes the folder together with the preferences file that Skip version writes.
    void TearDown() override { folder.deleteRecursively(); }

    /** A new window's prompt over the client and the store, 800 by 600. */
    std::unique_ptr<UpdatePrompt> openWindow()
    {
        auto prompt = std::make_unique<UpdatePrompt> (*client, store);
        prompt->setBounds (0, 0, 800, 600);
        return prompt;
    }

    // Declared first, so it is built before any component and destroyed after the store and the
    // client.
    juce::ScopedJuceInitialiser_GUI gui;
    // The random 64-bit hex suffix keeps the folders of parallel or repeated runs apart.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("vela-update-prompt-" + juce::String::toHexString (juce::Random().nextInt64()));
    havocline::PrefsIgnoredVersionStore store { folder.getChildFile ("update_prefs.json") };
    // The client answers with three newer versions, but its check only starts when checkAndSettle
    // calls checkOnce.
    std::unique_ptr<GatehouseUpdateClient> client = makeClient (kThreeNewerVersions);
};

TEST_F (UpdatePromptTest, OffersTheNewestVersionOncePerWindow)
{
    checkAndSettle (*client);
    auto prompt = openWindow();
    // A prompt shows nothing before its first tick, even when the answer is already there.
    EXPECT_FALSE (prompt->isVisible());

    prompt->tick();
    ASSERT_TRUE (prompt->isVisible());
    // The prompt offers the newest version (2026.10.3), not the first one listed (2026.09.171).
    EXPECT_EQ (prompt->getOfferedVersion(), "2026.10.3");
    auto& overlay = prompt->getOverlay();
    EXPECT_EQ (overlay.getBounds(), prompt->getLocalBounds());
    EXPECT_EQ (overlay.info.descriptionTitle, "Night shift");
    // The current version text is the version configured in makeClient.
    EXPECT_EQ (overlay.currentVersionText, "2026.09.170");
    EXPECT_EQ (overlay.getNotes(), "Two new modules.");
    EXPECT_TRUE (overlay.watchVideoButton().isVisible());
    EXPECT_TRUE (overlay.downloadButton().isEnabled());

    clickButton (overlay.laterButton());
    runPendingMessages();
    EXPECT_FALSE (prompt->isVisible());
    // Later stores nothing, so later windows may offer the same version again.
    EXPECT_EQ (store.load(), "");

    prompt->tick();
    // The prompted flag stays set, so further ticks in this window do nothing.
    EXPECT_FALSE (prompt->isVisible()) << "answered once in this window";

    auto nextWindow = openWindow();
    nextWindow->tick();
    // A new prompt starts unprompted and offers the same settled answer again.
    EXPECT_TRUE (nextWindow->isVisible()) << "a later window decides afresh";
}

TEST_F (UpdatePromptTest, ClearingPromptedShowsTheNoticeAgainAtOnce)
{
    checkAndSettle (*client);
    auto prompt = openWindow();
    prompt->tick();
    clickButton (prompt->getOverlay().laterButton());
    runPendingMessages();
    ASSERT_FALSE (prompt->isVisible());

    // Clearing prompted re-arms the prompt, and the next tick shows the notice straight away.
    prompt->prompted = false;
    prompt->tick();
    EXPECT_TRUE (prompt->isVisible());
}

TEST_F (UpdatePromptTest, WaitsWhileDeferredAndShowsAtTheFirstTickAfter)
{
    checkAndSettle (*client);
    auto prompt = openWindow();
    bool otherOverlayOpen = true;
    // isDeferred is asked on every tick. While it returns true, the tick neither shows the notice
    // nor sets prompted, so the notice is only postponed.
    prompt->isDeferred = [&] { return otherOverlayOpen; };

    prompt->tick();
    prompt->tick();
    EXPECT_FALSE (prompt->isVisible());
    EXPECT_FALSE (prompt->prompted);

    otherOverlayOpen = false;
    prompt->tick();
    EXPECT_TRUE (prompt->isVisible());
}

TEST_F (UpdatePromptTest, PendingFailedOrEmptyChecksNeverShowTheNotice)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<GatehouseUpdateClient> client;
        bool check;
    };
    // The cases are: no check started, a failed fetch, a 500 status, a 304 with an empty body, an
    // answer with success false, and an answer whose only version equals the running one.
    Case cases[] {
        { "not started", makeClient (kThreeNewerVersions), false },
        { "unreachable", makeClient (kThreeNewerVersions, 200, false), true },
        { "server error", makeClient (kThreeNewerVersions, 500), true },
        { "not modified", makeClient ("", 304), true },
        { "no success", makeClient (R"({"success": false, "data": [{"version": "2026.10.3"}]})"), true },
        { "only older", makeClient (R"({"success": true, "data": {"version": "2026.09.170"}})"), true },
    };

    for (auto& c : cases)
    {
        if (c.check)
            checkAndSettle (*c.client);

        // Each case uses its own client but the shared, empty store.
        UpdatePrompt prompt (*c.client, store);
        prompt.setBounds (0, 0, 800, 600);
        prompt.tick();
        EXPECT_FALSE (prompt.isVisible()) << c.name;
        // Because prompted stays false, the same window could still show a later answer.
        EXPECT_FALSE (prompt.prompted) << c.name << ": it keeps waiting for an answer";
    }
}

TEST_F (UpdatePromptTest, SkipVersionStoresTheVersionAndLaterWindowsNeverOfferIt)
{
    checkAndSettle (*client);
    auto prompt = openWindow();
    prompt->tick();
    clickButton (prompt->getOverlay().skipVersionButton());
    runPendingMessages();

    EXPECT_FALSE (prompt->isVisible());
    // Skip version writes the offered version to the store and to its JSON file on disk.
    EXPECT_EQ (store.load(), "2026.10.3");
    EXPECT_TRUE (folder.getChildFile ("update_prefs.json").loadFileAsString().contains ("\"2026.10.3\""));

    auto nextWindow = openWindow();
    nextWindow->tick();
    // No older version that is still newer than the running one (2026.10.1 or 2026.09.171) is
    // offered in place of the skipped one.
    EXPECT_FALSE (nextWindow->isVisible()) << "the skipped version is the newest, although older newer ones exist";
    // The window counts as answered even though it showed nothing.
    EXPECT_TRUE (nextWindow->prompted);

    nextWindow->prompted = false;
    nextWindow->tick();
    EXPECT_FALSE (nextWindow->isVisible()) << "re-arming never shows the skipped version";
}

TEST_F (UpdatePromptTest, EscapeAndABackdropClickAnswerLater)
{
    checkAndSettle (*client);
    // Each answer is applied to a fresh prompt over the same settled client. keyPressed returns
    // true when the overlay handles Escape.
    const std::vector<std::pair<const char*, std::function<void (UpdateOverlay&)>>> answers {
        { "Escape", [] (UpdateOverlay& o) { EXPECT_TRUE (o.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); } },
        { "backdrop click",
          [] (UpdateOverlay& o) {
              // Clicks a point near the top-left corner of the overlay, which here counts as the
              // backdrop.
              o.mouseDown (mouseEventAt (o, { 4.0f, 4.0f }));
          } },
    };

    for (const auto& [name, answer] : answers)
    {
        auto prompt = openWindow();
        prompt->tick();
        ASSERT_TRUE (prompt->isVisible()) << name;
        answer (prompt->getOverlay());
        runPendingMessages();
        EXPECT_FALSE (prompt->isVisible()) << name;
        // Both answers act like Later and leave the store empty.
        EXPECT_EQ (store.load(), "") << name;
    }
}

} // namespace
} // namespace vela::ui::update::test
