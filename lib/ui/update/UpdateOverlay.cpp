/*
 * Shows an update notice as a dimmed backdrop with a centred card, and turns the user's choice
 * into either a browser launch or a deferred onExit report. cardBounds fixes the card, resized
 * places the buttons and notes viewport inside it, and paint draws the backdrop, card, title bar,
 * version step and headline from the same geometry. Notes are first trimmed by notesForDisplay,
 * then laid out by NotesBody only when text, width, font or colour change. Colours come from col
 * and are pushed into the widgets by repushWidgetColours whenever the theme, own colours or parent
 * change.
 */
#include "ui/update/UpdateOverlay.h"

#include "text/Utf8.h"
#include "ui/Contrast.h"
#include "ui/Fonts.h"
#include "ui/Text.h"
#include "ui/presets/BasePalette.h"

namespace vela::ui::update
{

namespace
{
constexpr int kCardMaxWidth = 500;
constexpr int kCardMaxHeight = 320;
constexpr int kEdgeMargin = 8;
constexpr int kInnerMargin = 18;
constexpr int kTitleBarHeight = 30;
// The inner margin plus this row height is 18 + 28 = 46, which is kHeaderPaintHeight, so the
// painted headline row ends where the notes viewport begins.
constexpr int kHeaderRowHeight = 28;
constexpr int kHeaderPaintHeight = 46;
constexpr int kButtonRowHeight = 30;
constexpr int kButtonTextPadding = 28;
constexpr int kNotesGap = 12;
constexpr int kScrollBarThickness = 8;
constexpr int kShadowOffset = 4;
constexpr float kButtonFontHeight = 14.0f;
constexpr float kNotesFontHeight = 14.5f;
constexpr float kNotesLineSpacing = 4.0f;
constexpr juce::uint8 kBackdropAlpha = 0xB8;
constexpr int kHeadlineMaxLines = 2;
constexpr float kHeadlineMinScale = 0.9f;

// Maps each colour id to its base palette entry; an unknown id falls back to entry 0, the
// backdrop's.
int baseEntryOf (int id)
{
    switch (id)
    {
        case UpdateOverlay::backdropColourId: return 0;
        case UpdateOverlay::cardColourId: return 1;
        case UpdateOverlay::accentColourId: return 4;
        case UpdateOverlay::headlineColourId: return 6;
        case UpdateOverlay::notesColourId: return 7;
        case UpdateOverlay::secondaryTextColourId: return 8;
        case UpdateOverlay::outlineColourId: return 9;
        default: return 0;
    }
}

// The returned layout's height sets the notes body's height, so line spacing and wrapping width
// both affect how far the viewport scrolls.
juce::TextLayout notesLayout (const juce::String& text, const juce::Font& font, juce::Colour colour, float width)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setLineSpacing (kNotesLineSpacing);
    attributed.append (text, font, colour);

    juce::TextLayout layout;
    layout.createLayout (attributed, width);
    return layout;
}

/** @p notes when they fit in UpdateOverlay::kMaxNotesBytes; otherwise their whole lines up to
    that size (a first line longer than that up to its last character that fits), then "…". */
std::string notesForDisplay (const std::string& notes)
{
    constexpr auto limit = UpdateOverlay::kMaxNotesBytes;
    if (notes.size() <= limit)
        return notes;

    // Searching from limit - 1 keeps the kept part, newline included, within limit bytes; a
    // newline at index 65000 keeps 65001 bytes.
    auto end = notes.rfind ('\n', limit - 1);
    if (end != std::string::npos)
        ++end; // the line end stays
    else
        end = vela::text::characterBoundaryBefore (notes, limit);
    // The three-byte marker means the result can exceed kMaxNotesBytes by three bytes.
    return notes.substr (0, end) + "\xe2\x80\xa6";
}
} // namespace

//==============================================================================
UpdateOverlay::NotesBody::NotesBody()
{
    // Mouse events over the text go to the viewport holding it, so dragging and scrolling still
    // work there.
    setInterceptsMouseClicks (false, false);
}

void UpdateOverlay::NotesBody::layOut (const juce::String& newText, const juce::Font& newFont, juce::Colour newColour, int width,
                                       int minHeight)
{
    // Relayout only on a real change, counted in layoutCount; setSize below always runs so a new
    // minHeight applies without a relayout.
    if (width != layoutWidth || newColour != colour || newFont != font || newText != text)
    {
        text = newText;
        font = newFont;
        colour = newColour;
        layoutWidth = width;
        layout = notesLayout (text, font, colour, static_cast<float> (width));
        ++layoutCount;
        repaint();
    }
    setSize (width, juce::jmax (minHeight, juce::roundToInt (layout.getHeight()) + 2));
}

void UpdateOverlay::NotesBody::paint (juce::Graphics& g)
{
    layout.draw (g, getLocalBounds().toFloat());
}

//==============================================================================
void UpdateOverlay::ButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                             const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    NeoLookAndFeel::drawButtonBackground (g, button, backgroundColour, highlighted, down);

    // Only the secondary buttons get a transparent fill from repushWidgetColours, so they alone
    // get the 1.5-pixel accent outline; DOWNLOAD's opaque accent fill gets none.
    if (! backgroundColour.isOpaque())
    {
        g.setColour (button.findColour (UpdateOverlay::accentColourId));
        g.drawRect (popBlock (button), 1.5f);
    }
}

//==============================================================================
UpdateOverlay::UpdateOverlay()
{
    // The overlay keeps focus for Escape because every button refuses focus below.
    setWantsKeyboardFocus (true);
    kitLookAndFeel.fontProvider = [this] (float height, bool bold) { return font (height, bold); };

    notesView.setScrollBarsShown (true, false);
    notesView.setScrollBarThickness (kScrollBarThickness);
    // The viewport does not own the body; it is a member of this overlay.
    notesView.setViewedComponent (&body, false);
    addAndMakeVisible (notesView);

    // The link buttons leave the notice open; openLink ignores an empty URL.
    download.onClick = [this] { openLink (info.linuxTarballDownloadUrl); };
    watchVideo.onClick = [this] { openLink (info.descriptionVideoLink); };
    later.onClick = [this] { exitWith (Exit::Later); };
    skipVersion.onClick = [this] { exitWith (Exit::SkipVersion); };

    for (auto* button : { &download, &watchVideo, &later, &skipVersion })
    {
        button->setLookAndFeel (&kitLookAndFeel);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button->getProperties().set (vela::ui::NeoLookAndFeel::fontHeightId(), static_cast<double> (kButtonFontHeight));
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (*button);
    }

    repushWidgetColours();
}

UpdateOverlay::~UpdateOverlay()
{
    // Detaches the buttons from kitLookAndFeel before the members are destroyed.
    for (auto* button : { &download, &watchVideo, &later, &skipVersion })
        button->setLookAndFeel (nullptr);
}

juce::Rectangle<int> UpdateOverlay::cardBounds() const
{
    const int w = getWidth(), h = getHeight();
    // With a 600 by 400 window the card is 500 by 320 at (50, 40); with width 400 it shrinks to
    // 384 wide and is pinned at x = 8.
    const int cardWidth = juce::jmin (juce::jmax (0, w - 2 * kEdgeMargin), kCardMaxWidth);
    const int cardHeight = juce::jmin (juce::jmax (0, h - 2 * kEdgeMargin), kCardMaxHeight);
    const int x = w / 2 < kCardMaxWidth / 2 + kEdgeMargin
                      ? kEdgeMargin
                      : juce::jmin (w / 2 - kCardMaxWidth / 2, w - kCardMaxWidth - kEdgeMargin);
    const int y = h / 2 < kCardMaxHeight / 2 + kEdgeMargin
                      ? kEdgeMargin
                      : juce::jmin (h / 2 - kCardMaxHeight / 2, h - kCardMaxHeight - kEdgeMargin);
    return { x, y, cardWidth, cardHeight };
}

juce::Colour UpdateOverlay::col (int id) const
{
    // The base palette entry for the fallback comes from baseEntryOf.
    return vela::ui::presets::resolvePaletteColour (*this, id, baseEntryOf (id));
}

juce::Font UpdateOverlay::font (float height, bool bold) const
{
    return vela::ui::fonts::body (height, bold);
}

void UpdateOverlay::setNotes (const std::string& notes)
{
    notesText = juce::String::fromUTF8 (notesForDisplay (notes).c_str());
    layoutNotes();
}

void UpdateOverlay::layoutNotes()
{
    // Leaves room for the scroll bar plus 4 pixels, never below 50; the viewport height as minimum
    // lets short notes still fill it.
    const int width = juce::jmax (50, notesView.getWidth() - notesView.getScrollBarThickness() - 4);
    body.layOut (notesText, notesFont, notesColour, width, notesView.getHeight());
}

void UpdateOverlay::repushWidgetColours()
{
    const auto accent = col (accentColourId);
    // Text drawn on an accent fill uses readableInk of the accent so it stays legible.
    const auto onAccent = vela::ui::readableInk (accent);
    const auto secondary = col (secondaryTextColourId);

    download.setColour (juce::TextButton::buttonColourId, accent);
    download.setColour (juce::TextButton::buttonOnColourId, accent);
    download.setColour (juce::TextButton::textColourOffId, onAccent);
    download.setColour (juce::TextButton::textColourOnId, onAccent);
    download.setColour (accentColourId, accent);

    for (auto* button : { &watchVideo, &later, &skipVersion })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        // Secondary buttons are transparent with secondary text when off and filled with the
        // accent when on.
        button->setColour (juce::TextButton::buttonOnColourId, accent);
        button->setColour (juce::TextButton::textColourOffId, secondary);
        button->setColour (juce::TextButton::textColourOnId, onAccent);
        button->setColour (accentColourId, accent);
    }

    notesView.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, secondary);
    notesView.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);

    // Font and colour are refreshed before layoutNotes, which relays the notes only if one of them
    // changed.
    notesFont = font (kNotesFontHeight, false);
    notesColour = col (notesColourId);
    layoutNotes();
    repaint();
}

juce::String UpdateOverlay::versionStepText() const
{
    const auto offered = juce::String::fromUTF8 (info.version.c_str());
    // With no current version, only the offered version is shown, without an arrow.
    if (currentVersionText.isEmpty())
        return offered;

    return currentVersionText + juce::String::fromUTF8 ("  \xe2\x86\x92  ") + offered;
}

//==============================================================================
void UpdateOverlay::resized()
{
    const auto card = cardBounds();
    const int x0 = card.getX() + kInnerMargin;
    const int m = juce::jmax (0, card.getWidth() - 2 * kInnerMargin);
    const int t = juce::jmin (card.getHeight(), kTitleBarHeight);
    const int y0 = card.getY() + t + kInnerMargin;
    // d is the card height left below the title bar and both margins; a 320-high card gives 320 -
    // 30 - 36 = 254.
    const int d = juce::jmax (0, card.getHeight() - t - 2 * kInnerMargin);

    const int e = juce::jmin (d, kHeaderRowHeight);
    // The button row sits at the bottom of d; the header row takes the top e pixels.
    const int bh = juce::jmin (d - e, kButtonRowHeight);
    const int buttonY = y0 + d - bh;

    const auto buttonFont = font (kButtonFontHeight, true);
    int space = m;
    // Each call gives a button its text width plus padding, clamped to the space left, and uses
    // that space up, so buttons measured later shrink to zero first.
    auto widthOf = [&] (juce::TextButton& button)
    {
        const int width = juce::jlimit (0, juce::jmax (0, space),
                                        textWidth (buttonFont, button.getButtonText()) + kButtonTextPadding);
        space -= width;
        return width;
    };
    auto takeGap = [&] (int gap) { space -= juce::jmin (juce::jmax (0, space), gap); };

    const int downloadWidth = widthOf (download);
    download.setBounds (x0, buttonY, downloadWidth, bh);
    int nextX = x0 + downloadWidth;

    // A hidden video button takes neither a slot nor gaps.
    if (watchVideo.isVisible())
    {
        takeGap (8);
        nextX += 8;
        const int videoWidth = widthOf (watchVideo);
        watchVideo.setBounds (nextX, buttonY, videoWidth, bh);
        takeGap (8);
    }

    // SKIP VERSION is right-aligned to the content edge and LATER sits 4 pixels to its left.
    const int skipWidth = widthOf (skipVersion);
    skipVersion.setBounds (x0 + m - skipWidth, buttonY, skipWidth, bh);
    takeGap (4);
    const int laterWidth = widthOf (later);
    later.setBounds (skipVersion.getX() - 4 - laterWidth, buttonY, laterWidth, bh);

    // For a 320-high card r is 254 - 28 - 30 = 196, leaving 184 pixels of notes above the 12-pixel
    // gap.
    const int r = d - e - bh;
    notesView.setBounds (x0, y0 + e, m, r - juce::jmin (r, kNotesGap));
    layoutNotes();
}

void UpdateOverlay::paint (juce::Graphics& g)
{
    g.fillAll (col (backdropColourId).withAlpha (kBackdropAlpha));

    const auto card = cardBounds();
    const int x = card.getX(), y = card.getY(), w = card.getWidth(), h = card.getHeight();
    const auto accent = col (accentColourId);
    const auto outline = col (outlineColourId);

    g.setColour (outline);
    // The drop shadow is the outline colour offset 4 pixels behind the card, so it shows only at
    // the right and bottom.
    g.fillRect (card.translated (kShadowOffset, kShadowOffset));
    g.setColour (col (cardColourId));
    g.fillRect (card);
    g.setColour (outline);
    g.drawRect (card, 1);
    g.setColour (accent);
    g.fillRect (card.withHeight (juce::jmin (h, kTitleBarHeight)));

    g.setColour (vela::ui::readableInk (accent));
    g.setFont (font (13.0f, true));
    g.drawText ("UPDATE AVAILABLE", juce::Rectangle<int> (x + 12, y, juce::jmax (0, w - 24), kTitleBarHeight),
                juce::Justification::centredLeft, true);

    const int x0 = x + kInnerMargin;
    const int m = juce::jmax (0, w - 2 * kInnerMargin);
    const int t = juce::jmin (h, kTitleBarHeight);
    // The header row is 46 pixels unless the card is too short below the title bar.
    const int rowHeight = juce::jmin (juce::jmax (0, h - t), kHeaderPaintHeight);

    const auto stepFont = font (12.0f, true);
    const auto step = versionStepText();
    // The version step is measured first; the headline gets the rest of the row less an 8-pixel
    // gap.
    const int stepWidth = juce::jmin (m, textWidth (stepFont, step) + 4);
    g.setColour (col (secondaryTextColourId));
    g.setFont (stepFont);
    g.drawText (step, juce::Rectangle<int> (x0 + m - stepWidth, y + t, stepWidth, rowHeight), juce::Justification::centredRight,
                true);

    auto headline = juce::String::fromUTF8 (info.descriptionTitle.c_str());
    if (headline.isEmpty())
        headline = "A new version is available";

    g.setColour (col (headlineColourId));
    g.setFont (vela::ui::fonts::title (22.0f));
    // A headline too long for one line wraps onto a second one (the row is two lines high) rather than lose its end.
    g.drawFittedText (headline.toUpperCase(), juce::Rectangle<int> (x0, y + t, juce::jmax (0, m - stepWidth - 8), rowHeight),
                      juce::Justification::centredLeft, kHeadlineMaxLines, kHeadlineMinScale);
}

//==============================================================================
void UpdateOverlay::openLink (const std::string& url)
{
    if (! url.empty())
        vela::ui::openHttpsUrl (juce::String::fromUTF8 (url.c_str()), launchProcess);
}

void UpdateOverlay::exitWith (Exit exit)
{
    // Posted to the message loop so onExit runs after the click or key handler returns; the
    // SafePointer turns null if the overlay was deleted meanwhile.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<UpdateOverlay> (this), exit]
        {
            if (safe != nullptr && safe->onExit)
                safe->onExit (exit);
        });
}

void UpdateOverlay::mouseDown (const juce::MouseEvent& event)
{
    // Only clicks on the backdrop leave; a click on the card outside the buttons does nothing.
    if (! cardBounds().contains (event.getPosition()))
        exitWith (Exit::Later);
}

bool UpdateOverlay::keyPressed (const juce::KeyPress& key)
{
    // Escape with any modifier, and every other key, returns false so the key passes on.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown())
    {
        exitWith (Exit::Later);
        return true;
    }

    return false;
}

void UpdateOverlay::lookAndFeelChanged()
{
    repushWidgetColours();
}

void UpdateOverlay::colourChanged()
{
    repushWidgetColours();
}

void UpdateOverlay::parentHierarchyChanged()
{
    // A new parent can bring a different look and feel, which colour resolution reads.
    repushWidgetColours();
    repaint();
}

} // namespace vela::ui::update
