/*
 * Tests the Havocline settings panel against a real GatehouseUpdateClient whose network fetches
 * come from a FakeUpdateService. They cover theme presets, reset, colour editing in a child
 * call-out picker, closing, the update status and button states, the support link and the download
 * link's URL filter. The fixture's callbacks record every changed and committed theme. Its onClose
 * destroys the panel, so the tests check that closing and the update notice happen on a later
 * message-loop pass rather than inside the panel's own handler. Timer ticks are driven by hand
 * through timerCallback.
 */
#include "EditorTestSupport.h"
#include "FakeUpdateService.h"

#include "editor/HavoclineLookAndFeel.h"
#include "editor/HavoclineSettingsPanel.h"
#include "update/GatehouseUpdateClient.h"

#include <chrono>
#include <thread>

namespace
{

using namespace std::chrono_literals;
using vela::ui::update::CheckState;
using vela::ui::update::FetchResult;
using vela::ui::update::GatehouseUpdateClient;
using vela::test::FakeUpdateService;

// Builds a successful 200 fetch result whose JSON lists one release carrying the given tarball
// URL. The URL is spliced into the JSON unescaped, so malformed URLs reach the client's parser
// exactly as written.
FetchResult offering (const std::string& downloadUrl)
{
    return { true,
             200,
             R"({"success": true, "data": [{"version": "2026.10.3", "linuxTarballDownloadUrl": ")" + downloadUrl + R"("}]})",
             {} };
}

const std::string kTarballUrl = "https://downloads.velatone.example/vela-distortion-2026.10.3.tar.gz";
const juce::String kSupportPage = "https://support.velatone.example/chat";

// The service base URL, product id and installed version. The installed version is older than the
// one offering() returns, which is why a finished check reports an available update.
GatehouseUpdateClient::Config clientConfig()
{
    return { "https://updates.test", "vela-distortion", "2026.09.170" };
}

// Polls every millisecond until the client leaves Checking, giving up after five seconds so a
// stuck fetch fails the expectations that follow instead of hanging the run.
void waitUntilSettled (const vela::ui::update::UpdateClient& client)
{
    const auto giveUpAt = std::chrono::steady_clock::now() + 5s;
    while (client.snapshot().state == CheckState::Checking && std::chrono::steady_clock::now() < giveUpAt)
        std::this_thread::sleep_for (1ms);
}

/** A press and release in the middle of @p button. */
void click (juce::Button& button)
{
    // The handlers are called through the Component base, where they are public. Virtual dispatch
    // still runs the button's own overrides, so the button sees a full press and release.
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    auto& component = static_cast<juce::Component&> (button);
    component.mouseDown (pressAt (button, centre));
    component.mouseUp (pressAt (button, centre));
}

// A name with no preset records a non-fatal failure and returns a default theme, so the test keeps
// running and reports its other mismatches.
HavoclineTheme presetNamed (const juce::String& name)
{
    for (const auto& preset : getHavoclineThemePresets())
        if (preset.name == name)
            return preset.theme;
    ADD_FAILURE() << "no theme " << name;
    return {};
}

// Members are built in declaration order: the JUCE GUI initialiser first, then the fake service
// with its offering, then the client that fetches through it. Tests that need the answer call
// service.release().
class HavoclineSettingsPanelTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    FakeUpdateService service { offering (kTarballUrl), true };
    GatehouseUpdateClient client { clientConfig(), service.fetcher() };
    HavoclineLookAndFeel look;
    // Held by pointer so onClose can destroy it, and tests can then check for nullptr.
    std::unique_ptr<HavoclineSettingsPanel> panel;

    // Each callback appends its theme, so the vectors keep both the order and the count of
    // reports.
    std::vector<HavoclineTheme> changed, committed;
    int closeCalls = 0;

    // Assigning a new panel destroys any earlier one, which lets a loop reopen it per case. The
    // 900x600 size gives the layout room for the card and the backdrop beside it.
    void openPanel (const HavoclineTheme& theme = {})
    {
        panel = std::make_unique<HavoclineSettingsPanel> (theme, client, kSupportPage);
        panel->setLookAndFeel (&look);
        panel->setSize (900, 600);
        panel->onThemeChanged = [this] (const HavoclineTheme& t) { changed.push_back (t); };
        panel->onThemeCommitted = [this] (const HavoclineTheme& t) { committed.push_back (t); };
        // Destroying the panel from its own callback is only sound if the panel calls onClose
        // after its handler returns; the Escape and close-button tests check that deferral.
        panel->onClose = [this]
        {
            ++closeCalls;
            panel.reset();
        };
    }

    void settleWithUpdate()
    {
        // Releasing before checkOnce lets the fetch complete at once. The wait then leaves the
        // client with a known update before any panel exists.
        service.release();
        client.checkOnce();
        waitUntilSettled (client);
    }

    /** Moves the open picker to @p colour, as a drag step does, and delivers its change message. */
    void pick (juce::Colour colour)
    {
        // The picker broadcasts its change asynchronously, so the panel's theme only moves once
        // pending messages are run.
        panel->getColourPicker()->setCurrentColour (colour);
        runPendingMessages();
    }

    // Destroys the panel and drains any messages it posted while the rest of the fixture,
    // including the GUI initialiser, still exists.
    void TearDown() override
    {
        panel.reset();
        runPendingMessages();
    }
};

// The dimmed alpha is compared within one 8-bit step, since alpha is stored with 8-bit precision.
// Theme button 1 is expected to be PAPER. Swatch 2 and the download button both follow the theme's
// accent.
TEST_F (HavoclineSettingsPanelTest, ThemeButtonThenResetLeavesResetDisabledAndDimmed)
{
    openPanel();
    auto& reset = panel->getResetButton();
    EXPECT_FALSE (reset.isEnabled());
    EXPECT_NEAR (reset.getAlpha(), 0.35f, 1.0f / 255.0f);
    ASSERT_EQ (panel->getNumThemeButtons(), 19);

    auto& paper = panel->getThemeButton (1);
    EXPECT_EQ (paper.getButtonText(), "PAPER");
    click (paper);
    const auto paperTheme = presetNamed ("PAPER");
    EXPECT_EQ (panel->getTheme(), paperTheme);
    EXPECT_TRUE (reset.isEnabled());
    EXPECT_FLOAT_EQ (reset.getAlpha(), 1.0f);
    EXPECT_EQ (panel->getSwatch (2).findColour (juce::TextButton::buttonColourId), paperTheme.accent);
    EXPECT_EQ (panel->getDownloadButton().findColour (juce::TextButton::buttonColourId), paperTheme.accent);
    EXPECT_EQ (panel->getDownloadButton().findColour (juce::TextButton::textColourOffId), juce::Colours::white);

    click (reset);
    EXPECT_EQ (panel->getTheme(), HavoclineTheme());
    EXPECT_FALSE (reset.isEnabled());
    EXPECT_NEAR (reset.getAlpha(), 0.35f, 1.0f / 255.0f);

    // A click is saved at once.
    EXPECT_EQ (changed, (std::vector<HavoclineTheme> { paperTheme, HavoclineTheme() }));
    EXPECT_EQ (committed, changed);
}

// Swatch 1 edits SURFACE. Picking 0x40203040 must be stored as 0xFF203040: the alpha byte is
// forced to opaque while the RGB bytes are kept.
TEST_F (HavoclineSettingsPanelTest, PickedColourIsStoredOpaque)
{
    openPanel();
    click (panel->getSwatch (1));
    auto* picker = panel->getColourPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (panel->getEditingIndex(), 1);
    EXPECT_EQ (picker->getName(), "SURFACE");
    EXPECT_EQ (picker->getCurrentColour(), HavoclineTheme().surface);

    pick (juce::Colour (0x40203040));
    EXPECT_EQ (panel->getTheme().surface, juce::Colour (0xFF203040));
    ASSERT_FALSE (changed.empty());
    EXPECT_EQ (changed.back().surface, juce::Colour (0xFF203040));
    EXPECT_EQ (panel->getSwatch (1).findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF203040));
    // A dark surface turns the buttons' text light.
    EXPECT_EQ (panel->getThemeButton (0).findColour (juce::TextButton::textColourOffId), juce::Colours::white);
    EXPECT_TRUE (panel->getResetButton().isEnabled());
}

// A plain Escape is consumed and closes, but closeCalls stays 0 until the message loop runs.
// Escape with any modifier, and Return, are not consumed and never close.
TEST_F (HavoclineSettingsPanelTest, EscapeClosesAfterTheHandlerReturnsAndOnlyWithoutModifiers)
{
    struct Case
    {
        const char* what;
        juce::KeyPress key;
        bool closes;
    };
    const Case cases[] = {
        { "Escape", juce::KeyPress (juce::KeyPress::escapeKey), true },
        { "Shift+Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), false },
        { "Ctrl+Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0), false },
        { "Alt+Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0), false },
        { "Return", juce::KeyPress (juce::KeyPress::returnKey), false },
    };
    for (const auto& c : cases)
    {
        openPanel();
        closeCalls = 0;
        EXPECT_EQ (panel->keyPressed (c.key), c.closes) << c.what;
        EXPECT_EQ (closeCalls, 0) << c.what << ": the panel is still inside its handler";
        runPendingMessages();
        EXPECT_EQ (closeCalls, c.closes ? 1 : 0) << c.what;
        EXPECT_EQ (panel == nullptr, c.closes) << c.what;
    }
}

// A press at the card's centre is ignored. The point (10, 500) lies on the backdrop left of the
// card, which keeps to the right edge, so it closes the panel.
TEST_F (HavoclineSettingsPanelTest, CloseButtonAndBackdropCloseButTheCardDoesNot)
{
    openPanel();
    panel->mouseDown (pressAt (*panel, panel->getCard().getCentre().toFloat()));
    runPendingMessages();
    EXPECT_EQ (closeCalls, 0);

    panel->mouseDown (pressAt (*panel, { 10.0f, 500.0f }));
    runPendingMessages();
    EXPECT_EQ (closeCalls, 1);

    openPanel();
    click (panel->getCloseButton());
    // The close button's click has returned, but the panel still exists until the deferred close
    // runs.
    EXPECT_NE (panel, nullptr);
    runPendingMessages();
    EXPECT_EQ (closeCalls, 2);
    EXPECT_EQ (panel, nullptr);
}

// A client that has never checked leaves download disabled and dimmed, but a check can still be
// started.
TEST_F (HavoclineSettingsPanelTest, WithNoUpdateInformationDownloadIsDisabled)
{
    openPanel();
    EXPECT_EQ (panel->getStatusText(), "Not checked yet");
    EXPECT_FALSE (panel->getDownloadButton().isEnabled());
    EXPECT_NEAR (panel->getDownloadButton().getAlpha(), 0.35f, 1.0f / 255.0f);
    EXPECT_TRUE (panel->getCheckButton().isEnabled());
}

TEST_F (HavoclineSettingsPanelTest, WithoutAServiceChecksAreOffAndCheckForUpdatesIsDisabled)
{
    // An empty service URL puts the client in the Off state.
    GatehouseUpdateClient offClient ({ "", "vela-distortion", "2026.09.170" }, service.fetcher());
    HavoclineSettingsPanel offPanel (HavoclineTheme(), offClient, kSupportPage);
    offPanel.setSize (900, 600);

    EXPECT_EQ (offPanel.getStatusText(), "Update checks are off in this build.");
    EXPECT_FALSE (offPanel.getCheckButton().isEnabled());
    EXPECT_NEAR (offPanel.getCheckButton().getAlpha(), 0.35f, 1.0f / 255.0f);
    EXPECT_FALSE (offPanel.getDownloadButton().isEnabled());

    // Calling onClick directly and ticking the timer must still leave the client Off and the
    // status unchanged.
    offPanel.getCheckButton().onClick(); // even if it were clicked
    offPanel.timerCallback();
    EXPECT_EQ (offClient.snapshot().state, CheckState::Off);
    EXPECT_EQ (offPanel.getStatusText(), "Update checks are off in this build.");
}

// Only the https support page shows the button; an empty value, http and a bare word hide it. In
// every case the button row spans the card with 8 px margins and 3 px gaps. Check and download
// have equal widths, and download's right edge may be off by 1 px from splitting the row width.
TEST_F (HavoclineSettingsPanelTest, SupportIsShownOnlyWithASupportPageAndTheOtherButtonsTakeItsPlace)
{
    const struct
    {
        juce::String supportUrl;
        bool shown;
    } cases[] = {
        { kSupportPage, true },
        { {}, false },
        { "http://support.velatone.example/chat", false },
        { "support", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.supportUrl);
        HavoclineSettingsPanel withPage (HavoclineTheme(), client, c.supportUrl);
        withPage.setSize (900, 600);
        std::vector<juce::String> opened;
        withPage.openUrl = [&] (const juce::String& url) { opened.push_back (url); };

        auto& support = withPage.getSupportButton();
        auto& check = withPage.getCheckButton();
        auto& download = withPage.getDownloadButton();
        const auto card = withPage.getCard();
        EXPECT_EQ (support.isVisible(), c.shown);
        EXPECT_EQ ((c.shown ? support : check).getX(), card.getX() + 8) << "the row starts at the card's margin";
        EXPECT_NEAR (download.getRight(), card.getRight() - 8, 1) << "and ends at it";
        EXPECT_EQ (check.getY(), download.getY());
        EXPECT_EQ (check.getWidth(), download.getWidth());
        if (c.shown)
        {
            EXPECT_EQ (support.getRight() + 3, check.getX());
            click (support);
            EXPECT_EQ (opened, std::vector<juce::String> { c.supportUrl });
        }
        EXPECT_EQ (check.getRight() + 3, download.getX());
    }
}

// The check is already fetching when the panel opens, so the panel must take Checking from the
// client's snapshot. The manual timer tick then picks up the finished result.
TEST_F (HavoclineSettingsPanelTest, OpenedDuringACheckShowsTheResultWhenTheCheckEnds)
{
    client.checkOnce();
    service.waitUntilFetching();
    openPanel();
    EXPECT_EQ (panel->getStatusText(), juce::String::fromUTF8 ("Checking\xe2\x80\xa6"));
    EXPECT_FALSE (panel->getCheckButton().isEnabled());
    EXPECT_FALSE (panel->getDownloadButton().isEnabled());

    service.release();
    waitUntilSettled (client);
    panel->timerCallback();
    EXPECT_EQ (panel->getStatusText(), "Version 2026.10.3 is available");
    EXPECT_TRUE (panel->getCheckButton().isEnabled());
    EXPECT_TRUE (panel->getDownloadButton().isEnabled());
    EXPECT_FLOAT_EQ (panel->getDownloadButton().getAlpha(), 1.0f);
}

// Clicking starts the check and disables the button at once. The answer only appears on a later
// timer tick that reads the snapshot.
TEST_F (HavoclineSettingsPanelTest, CheckForUpdatesPollsUntilTheAnswer)
{
    openPanel();
    click (panel->getCheckButton());
    EXPECT_EQ (panel->getStatusText(), juce::String::fromUTF8 ("Checking\xe2\x80\xa6"));
    EXPECT_FALSE (panel->getCheckButton().isEnabled());

    service.release();
    waitUntilSettled (client);
    panel->timerCallback();
    EXPECT_EQ (panel->getStatusText(), "Version 2026.10.3 is available");
}

// When an update is known, download asks for the update notice rather than opening a URL. The
// request is deferred like closing, so the handler may destroy the panel.
TEST_F (HavoclineSettingsPanelTest, DownloadWithAKnownUpdateAsksForTheNoticeAfterTheHandler)
{
    settleWithUpdate();
    openPanel();
    int showCalls = 0;
    std::vector<juce::String> opened;
    panel->onShowUpdate = [&]
    {
        ++showCalls;
        panel.reset();
    };
    panel->openUrl = [&] (const juce::String& url) { opened.push_back (url); };

    click (panel->getDownloadButton());
    EXPECT_EQ (showCalls, 0);
    runPendingMessages();
    EXPECT_EQ (showCalls, 1);
    EXPECT_EQ (panel, nullptr);
    EXPECT_TRUE (opened.empty());
}

// The fixture's default support page opens as given. Each case then uses its own fake service,
// which answers without being released, and its own client. Download is enabled in every case, so
// the URL filter applies at click time. An https URL with a host opens even with a port or a
// query; other schemes, a missing host and a space are refused.
TEST_F (HavoclineSettingsPanelTest, OnlyHttpsUrlsWithAHostReachTheBrowser)
{
    openPanel();
    std::vector<juce::String> opened;
    panel->openUrl = [&] (const juce::String& url) { opened.push_back (url); };
    click (panel->getSupportButton());
    EXPECT_EQ (opened, std::vector<juce::String> { kSupportPage });

    struct Case
    {
        std::string url;
        bool opens;
    };
    const Case cases[] = {
        { kTarballUrl, true },
        { "https://downloads.velatone.example:8443/v.tar.gz?x=1", true },
        { "http://downloads.velatone.example/v.tar.gz", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "https://", false },
        { "https:///etc/passwd", false },
        { "https://downloads.velatone.example/a b", false },
    };
    for (const auto& c : cases)
    {
        FakeUpdateService gate (offering (c.url));
        GatehouseUpdateClient offeringClient (clientConfig(), gate.fetcher());
        offeringClient.checkOnce();
        waitUntilSettled (offeringClient);
        HavoclineSettingsPanel offeringPanel (HavoclineTheme(), offeringClient);
        opened.clear();
        offeringPanel.openUrl = [&] (const juce::String& url) { opened.push_back (url); };

        ASSERT_TRUE (offeringPanel.getDownloadButton().isEnabled()) << c.url;
        click (offeringPanel.getDownloadButton());
        EXPECT_EQ (opened, c.opens ? std::vector<juce::String> { juce::String (c.url) } : std::vector<juce::String>()) << c.url;
    }
}

// Every drag step reports onThemeChanged at once. Each timer tick commits only the latest step,
// and a tick with nothing new commits nothing. Closing the call-out commits the pending step
// immediately and clears the editing index to -1. That gives 3 + 2 + 1 = 6 changes in total.
TEST_F (HavoclineSettingsPanelTest, ColourDragIsReportedAtOnceButCommittedOncePerTick)
{
    openPanel();
    click (panel->getSwatch (2));
    ASSERT_NE (panel->getColourPicker(), nullptr);

    for (const auto colour : { 0xFF100000u, 0xFF200000u, 0xFF300000u })
        pick (juce::Colour (colour));
    EXPECT_EQ (changed.size(), 3u);
    EXPECT_TRUE (committed.empty());

    panel->timerCallback();
    ASSERT_EQ (committed.size(), 1u);
    EXPECT_EQ (committed.back().accent, juce::Colour (0xFF300000));
    panel->timerCallback();
    EXPECT_EQ (committed.size(), 1u) << "nothing new to commit";

    pick (juce::Colour (0xFF400000));
    pick (juce::Colour (0xFF500000));
    panel->timerCallback();
    ASSERT_EQ (committed.size(), 2u);
    EXPECT_EQ (committed.back().accent, juce::Colour (0xFF500000));

    // Closing the picker (Escape in the call-out) commits the last step at once.
    pick (juce::Colour (0xFF600000));
    auto* callOut = panel->getColourPicker()->getParentComponent();
    ASSERT_NE (callOut, nullptr);
    callOut->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    runPendingMessages();
    EXPECT_EQ (panel->getColourPicker(), nullptr);
    EXPECT_EQ (panel->getEditingIndex(), -1);
    ASSERT_EQ (committed.size(), 3u);
    EXPECT_EQ (committed.back().accent, juce::Colour (0xFF600000));
    EXPECT_EQ (changed.size(), 6u);
}

// The call-out is a child of the panel, not a desktop window, and it keeps its offset from swatch
// 4 across a resize.
TEST_F (HavoclineSettingsPanelTest, ThePickerGoesWithThePanel)
{
    openPanel();
    click (panel->getSwatch (4));
    juce::Component::SafePointer<juce::Component> callOut (panel->getColourPicker()->getParentComponent());
    ASSERT_NE (callOut.getComponent(), nullptr);
    EXPECT_EQ (callOut->getParentComponent(), panel.get());
    EXPECT_FALSE (callOut->isOnDesktop());

    // It follows its swatch when the panel is resized (the card keeps to the right edge).
    const auto offset = callOut->getX() - panel->getSwatch (4).getX();
    panel->setSize (panel->getWidth() + 200, panel->getHeight());
    EXPECT_EQ (callOut->getX() - panel->getSwatch (4).getX(), offset);

    pick (juce::Colour (0xFF123456));
    // Destroying the panel destroys the call-out, which the SafePointer observes, and commits the
    // pending step.
    panel.reset();
    EXPECT_EQ (callOut.getComponent(), nullptr);
    ASSERT_EQ (committed.size(), 1u) << "the last step is saved when the panel goes";
    EXPECT_EQ (committed.back().accentBits, juce::Colour (0xFF123456));

    // After draining messages, no modal component is left behind by the call-out.
    runPendingMessages();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

} // namespace
