/*
 * Tests the update overlay, a backdrop over the window with a centred card that shows a new
 * version's headline and notes with Download, Watch video, Later and Skip version buttons. The
 * fixture records launched commands instead of running them and records each exit reported through
 * onExit. show fills the overlay as the update prompt would and lays it out. Exits arrive from the
 * message loop, so tests run pending messages before checking them, and one test destroys the
 * overlay from inside its exit callback.
 */
#include "ui/update/UpdateOverlay.h"

#include "UpdateUiTestSupport.h"
#include "ui/Contrast.h"
#include "ui/presets/BasePalette.h"

#include <gtest/gtest.h>

namespace vela::ui::update::test
{
namespace
{

class UpdateOverlayTest : public ::testing::Test
{
protected:
    // Each test gets a fresh overlay with its hooks set before anything can be clicked.
    void SetUp() override
    {
        overlay = std::make_unique<UpdateOverlay>();
        overlay->launchProcess = [this] (const juce::StringArray& arguments)
        {
            launches.push_back (arguments);
            return true;
        };
        overlay->onExit = [this] (UpdateOverlay::Exit exit) { exits.push_back (exit); };
        show (release());
    }

    // A release whose two links both use https, so both buttons are live.
    static VersionInfo release()
    {
        VersionInfo info;
        info.version = "2026.10.3";
        info.descriptionTitle = "Night shift";
        info.descriptionVideoLink = "https://video.example.com/watch?v=night";
        info.linuxTarballDownloadUrl = "https://downloads.example.com/vela/2026.10.3/vela-linux.tar.gz";
        return info;
    }

    /** Fills the overlay as its prompt does and lays it out at @p width by @p height. */
    void show (const VersionInfo& info, const juce::String& notes = "Two new modules.", int width = 800, int height = 600)
    {
        // The video button shows only with a link and Download is enabled only with a URL,
        // mirroring the prompt.
        overlay->info = info;
        overlay->currentVersionText = "2026.09.170";
        overlay->setNotes (notes.toStdString());
        overlay->watchVideoButton().setVisible (! info.descriptionVideoLink.empty());
        overlay->downloadButton().setEnabled (! info.linuxTarballDownloadUrl.empty());
        overlay->setBounds (0, 0, width, height);
        // setBounds calls resized only when the size changes, so a repeated show at the same size
        // still relays out the new content.
        overlay->resized();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<UpdateOverlay> overlay;
    std::vector<juce::StringArray> launches;
    std::vector<UpdateOverlay::Exit> exits;
};

TEST_F (UpdateOverlayTest, DownloadAndWatchVideoOpenExactlyTheirHttpsLinkAndStayOpen)
{
    clickButton (overlay->downloadButton());
    clickButton (overlay->watchVideoButton());
    // Launches and exits may be queued, so the loop runs before anything is checked.
    runPendingMessages();

    ASSERT_EQ (launches.size(), 2u);
    // Each link is passed to xdg-open as one argument, unaltered.
    EXPECT_EQ (launches[0], juce::StringArray ({ "xdg-open", "https://downloads.example.com/vela/2026.10.3/vela-linux.tar.gz" }));
    EXPECT_EQ (launches[1], juce::StringArray ({ "xdg-open", "https://video.example.com/watch?v=night" }));
    EXPECT_TRUE (exits.empty());
}

TEST_F (UpdateOverlayTest, LinksThatAreNotHttpsAreNeverLaunched)
{
    // Plain http and a script scheme are both refused, so nothing reaches the launcher.
    auto info = release();
    info.linuxTarballDownloadUrl = "http://downloads.example.com/vela.tar.gz";
    info.descriptionVideoLink = "javascript:alert(1)";
    show (info);

    clickButton (overlay->downloadButton());
    clickButton (overlay->watchVideoButton());
    EXPECT_TRUE (launches.empty());
}

TEST_F (UpdateOverlayTest, LaterAndSkipVersionReportAfterTheirClickHandlerReturned)
{
    // A click only queues its exit; the callback runs once the click handler has returned.
    clickButton (overlay->laterButton());
    EXPECT_TRUE (exits.empty()) << "reported from the message loop";
    runPendingMessages();
    clickButton (overlay->skipVersionButton());
    runPendingMessages();
    EXPECT_EQ (exits, (std::vector<UpdateOverlay::Exit> { UpdateOverlay::Exit::Later, UpdateOverlay::Exit::SkipVersion }));
}

TEST_F (UpdateOverlayTest, TheOwnerMayDestroyTheOverlayWhenItExits)
{
    // The callback destroys the overlay, so the Escape exit still queued must be dropped rather
    // than delivered to a deleted object.
    overlay->onExit = [this] (UpdateOverlay::Exit exit)
    {
        exits.push_back (exit);
        overlay.reset();
    };
    clickButton (overlay->laterButton());
    overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); // a second exit, still queued when it goes
    runPendingMessages();

    EXPECT_EQ (overlay, nullptr);
    EXPECT_EQ (exits.size(), 1u);
}

TEST_F (UpdateOverlayTest, OnlyEscapeWithoutModifiersAndPressesOutsideTheCardExit)
{
    // Shift+Escape and Return are not consumed, and a press inside the card does nothing.
    EXPECT_FALSE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    overlay->mouseDown (mouseEventAt (*overlay, overlay->cardBounds().getCentre().toFloat()));
    runPendingMessages();
    EXPECT_TRUE (exits.empty());

    // A point 2 pixels beyond the card's bottom-right corner is outside it and exits as Later.
    overlay->mouseDown (mouseEventAt (*overlay, overlay->cardBounds().getBottomRight().toFloat() + juce::Point<float> (2, 2)));
    runPendingMessages();
    EXPECT_EQ (exits, std::vector<UpdateOverlay::Exit> { UpdateOverlay::Exit::Later });
}

TEST_F (UpdateOverlayTest, CardIsCentredAndKeepsAnEightPixelMargin)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> card;
    };
    // The card is at most 500 by 320, centred, with 8 pixels kept on each side: 800 by 600 gives x
    // (800-500)/2 = 150 and y (600-320)/2 = 140; 300 by 200 shrinks it to 284 by 184; 10 by 10
    // leaves no room, giving size 0; at width 517 the centre offset 8.5 rounds down to 8.
    const Case cases[] {
        { 800, 600, { 150, 140, 500, 320 } }, { 516, 336, { 8, 8, 500, 320 } },   { 300, 200, { 8, 8, 284, 184 } },
        { 10, 10, { 8, 8, 0, 0 } },           { 517, 900, { 8, 290, 500, 320 } },
    };

    for (const auto& c : cases)
    {
        overlay->setSize (c.width, c.height);
        EXPECT_EQ (overlay->cardBounds(), c.card) << c.width << " x " << c.height;
    }
}

TEST_F (UpdateOverlayTest, ButtonsSitOnTheBottomRowAndCloseUpWithoutTheVideoLink)
{
    const auto card = overlay->cardBounds();
    // Buttons are 30 high with an 18-pixel inset from the card's bottom and sides.
    const int rowY = card.getBottom() - 18 - 30;
    const int right = card.getRight() - 18;
    auto& download = overlay->downloadButton();
    auto& video = overlay->watchVideoButton();
    auto& later = overlay->laterButton();
    auto& skip = overlay->skipVersionButton();

    EXPECT_EQ (download.getBounds().getTopLeft(), juce::Point<int> (card.getX() + 18, rowY));
    EXPECT_EQ (video.getX(), download.getRight() + 8);
    EXPECT_EQ (skip.getRight(), right);
    EXPECT_EQ (later.getRight(), skip.getX() - 4);
    EXPECT_LT (video.getRight(), later.getX());
    for (auto* button : { &download, &video, &later, &skip })
    {
        EXPECT_EQ (button->getHeight(), 30);
        // Each button is at least as wide as its text in the overlay's button font.
        EXPECT_GE (button->getWidth(),
                   juce::roundToInt (overlay->font (14.0f, true).getStringWidthFloat (button->getButtonText())));
    }

    auto info = release();
    info.descriptionVideoLink.clear();
    info.linuxTarballDownloadUrl.clear();
    show (info);
    EXPECT_FALSE (video.isVisible());
    EXPECT_FALSE (download.isEnabled());
    // Hiding the video button and disabling Download leave the right-hand pair where it was.
    EXPECT_EQ (skip.getRight(), right);
    EXPECT_EQ (later.getRight(), skip.getX() - 4);

    clickButton (download);
    EXPECT_TRUE (launches.empty());
}

TEST_F (UpdateOverlayTest, LongNotesScrollInTheViewport)
{
    auto& view = overlay->notesViewport();
    EXPECT_EQ (overlay->notesBody().getHeight(), view.getHeight()) << "short notes fill the viewport";

    juce::String notes;
    for (int i = 1; i <= 40; ++i)
        notes << "Change " << i << ": the band split follows the crossover handles more closely.\n";
    show (release(), notes);

    EXPECT_GT (overlay->notesBody().getHeight(), 4 * view.getHeight());
    // The body leaves 8 pixels of the viewport's width free, so only the vertical scroll bar
    // appears.
    EXPECT_LE (overlay->notesBody().getWidth(), view.getWidth() - 8);
    EXPECT_TRUE (view.getVerticalScrollBar().isVisible());
    EXPECT_FALSE (view.getHorizontalScrollBar().isVisible());

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -1.0f;
    // A negative deltaY scrolls the notes down.
    view.mouseWheelMove (mouseEventAt (view, { 20.0f, 20.0f }), wheel);
    EXPECT_GT (view.getViewPositionY(), 0);
}

TEST_F (UpdateOverlayTest, NotesBeyond64KiBKeepTheirWholeLinesThenAnEllipsis)
{
    constexpr auto limit = UpdateOverlay::kMaxNotesBytes;
    const std::string ellipsis = "\xe2\x80\xa6";

    std::string lines;
    for (int i = 0; lines.size() < 8 * 1024 * 1024; ++i)
        lines += "Change " + std::to_string (i) + ": the band split follows the crossover handles.\n";
    // Gives the text up to and including the last newline within the first atMost bytes.
    const auto firstLines = [&lines] (size_t atMost) { return lines.substr (0, lines.rfind ('\n', atMost - 1) + 1); };
    const std::string longLine (2 * limit, 'x');
    std::string wide; // one line of two-byte characters, one byte out of step with the limit
    while (wide.size() < limit + 64)
        wide += "\xc3\xa9";
    // The leading a shifts every two-byte character so a cut at the limit would split one, and the
    // kept text stops one byte short.
    wide = "a" + wide;

    // Notes within the limit are kept whole with no ellipsis; longer notes keep their whole lines
    // up to the limit, or a single line is cut at a character boundary, and the ellipsis is
    // appended.
    const struct
    {
        const char* what;
        std::string notes;
        std::string kept;
    } cases[] = {
        { "short notes", "Two new modules.\nFaster folds.", "Two new modules.\nFaster folds." },
        { "exactly the limit", firstLines (limit) + std::string (limit - firstLines (limit).size(), '.'),
          firstLines (limit) + std::string (limit - firstLines (limit).size(), '.') },
        { "8 MiB of lines", lines, firstLines (limit) + ellipsis },
        { "one long line", longLine, longLine.substr (0, limit) + ellipsis },
        { "one long line of two-byte characters", wide, wide.substr (0, limit - 1) + ellipsis },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        overlay->setNotes (c.notes);
        const auto kept = overlay->getNotes().toStdString();
        // Sizes are compared first and the contents with EXPECT_TRUE, so gtest does not print the
        // long strings on failure.
        EXPECT_EQ (kept.size(), c.kept.size());
        EXPECT_TRUE (kept == c.kept);
        EXPECT_TRUE (overlay->notesBody().getText() == overlay->getNotes());
    }
}

TEST_F (UpdateOverlayTest, NotesAreLaidOutOncePerTextAndWidthNotOnEveryPaint)
{
    juce::String notes;
    for (int i = 1; i <= 400; ++i)
        notes << "Change " << i << ": the band split follows the crossover handles more closely.\n";
    show (release(), notes);
    const auto& body = overlay->notesBody();
    // The layout count rises only when the body lays its text out again.
    const auto laidOut = body.getLayoutCount();

    for (int i = 0; i < 3; ++i)
    {
        paintComponent (*overlay);
        overlay->notesViewport().setViewPosition (0, 100 * i);
        paintComponent (*overlay);
    }
    // Painting, scrolling, a resize to the same size, re-pushed colours and identical notes all
    // leave the layout as it was.
    overlay->resized();
    overlay->repushWidgetColours();
    overlay->setNotes (notes.toStdString());
    EXPECT_EQ (body.getLayoutCount(), laidOut) << "nothing changed";

    overlay->setBounds (0, 0, 400, 600);
    EXPECT_EQ (body.getLayoutCount(), laidOut + 1) << "a new width";
    overlay->setNotes ("Two new modules.");
    EXPECT_EQ (body.getLayoutCount(), laidOut + 2) << "a new text";
    overlay->setColour (UpdateOverlay::notesColourId, juce::Colours::darkgreen);
    EXPECT_EQ (body.getLayoutCount(), laidOut + 3) << "a new colour";
}

TEST_F (UpdateOverlayTest, AnEmptyHeadlineReadsANewVersionIsAvailableInCapitals)
{
    auto titled = release();
    titled.descriptionTitle = "A NEW VERSION IS AVAILABLE";
    show (titled);
    const auto expected = paintComponent (*overlay);

    auto untitled = release();
    untitled.descriptionTitle.clear();
    show (untitled);
    const auto painted = paintComponent (*overlay);

    // Only the card's top 80 rows are compared, where the headline is drawn.
    const auto header = overlay->cardBounds().withHeight (80);
    int differing = 0;
    for (int y = header.getY(); y < header.getBottom(); ++y)
        for (int x = header.getX(); x < header.getRight(); ++x)
            differing += painted.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

TEST_F (UpdateOverlayTest, ColoursFollowTheBasePaletteOfTheLookAndFeelAndOwnColoursWin)
{
    juce::LookAndFeel_V4 theme;
    const auto lightAccent = juce::Colour (0xFF1B6EF3);
    // The theme sets the base palette's accent and card slots; the outline slot is left to its
    // default.
    theme.setColour (vela::ui::presets::kBasePaletteFirstId + 4, lightAccent);
    theme.setColour (vela::ui::presets::kBasePaletteFirstId + 1, juce::Colours::white);
    juce::Component window;
    window.setLookAndFeel (&theme);
    window.addAndMakeVisible (*overlay);

    EXPECT_EQ (overlay->col (UpdateOverlay::accentColourId), lightAccent);
    EXPECT_EQ (overlay->downloadButton().findColour (juce::TextButton::buttonColourId), lightAccent);
    EXPECT_EQ (overlay->downloadButton().findColour (juce::TextButton::textColourOffId), vela::ui::readableInk (lightAccent));
    // Slot 9 is unset in the theme, so the palette default is used.
    EXPECT_EQ (overlay->col (UpdateOverlay::outlineColourId), vela::ui::presets::basePaletteDefault (9));

    overlay->setColour (UpdateOverlay::notesColourId, juce::Colours::darkgreen);
    EXPECT_EQ (overlay->notesBody().getColour(), juce::Colours::darkgreen);

    const auto image = paintComponent (*overlay);
    const auto card = overlay->cardBounds();
    EXPECT_EQ (image.getPixelAt (card.getX() + 6, card.getY() + 4), lightAccent) << "title bar";
    EXPECT_EQ (image.getPixelAt (card.getX() + 6, card.getY() + 40), juce::Colours::white) << "card";
    const auto backdrop = image.getPixelAt (2, 2);
    // The backdrop is translucent at alpha 0xB8 over the empty image.
    EXPECT_EQ (backdrop.getAlpha(), 0xB8);

    // Detaches the overlay and look and feel before the local window and theme are destroyed,
    // while the fixture's overlay lives on.
    window.removeChildComponent (overlay.get());
    window.setLookAndFeel (nullptr);
}

} // namespace
} // namespace vela::ui::update::test
