/*
 * Lays out and paints the preset browser in one of two arrangements: stacked (search, chips, list,
 * status and a button row from top to bottom) or side by side (a left column of search, chips,
 * status and wrapped button rows beside a list of full height). isSideBySide picks the arrangement
 * from layoutMode and the browser's size. resized places the card with cardBounds, lays out the
 * chosen arrangement, then the chip flow and the save card over the same card. neededSize gives
 * each arrangement's smallest whole size, which scaleFor turns into the scale that fitInto
 * applies. paint draws the chip area, divider and status line where the last resized put them.
 */
#include "ui/presets/PresetBrowser.h"

#include "ui/Contrast.h"
#include "ui/ScaledCover.h"
#include "ui/Text.h"
#include "ui/presets/TagChips.h"

// The browser's layout in its two arrangements, the scale at which it fits a window, and its paint.

namespace vela::ui::presets
{

namespace
{
constexpr juce::uint8 kBackdropAlpha = 0xB8;
constexpr int kTitleHeight = 30;
constexpr int kSearchHeight = 48;
constexpr int kChipAreaHeight = 66;
constexpr int kStatusHeight = 18;
constexpr int kButtonRowHeight = 38;
constexpr int kInnerMargin = 18;
constexpr int kCardMargin = 8;
// The left column of the side-by-side arrangement; its button rows take the column less both inner
// margins, 420 - 2 * 18 = 384.
constexpr int kColumnWidth = 420;
constexpr int kColumnButtonRowWidth = 384;
/** The side-by-side arrangement needs a browser lower than this and wider than kSideBySideWidth. */
constexpr int kSideBySideHeight = 536;
constexpr int kSideBySideWidth = 915;
/** The chip area shows at least one line of chips. */
constexpr int kMinimumChipArea = 2 * 8 + kChipHeight;
// The narrowest list the side-by-side arrangement leaves beside the column and its 1-pixel
// divider.
constexpr int kMinimumListWidth = 320;
} // namespace

bool PresetBrowser::isSideBySide() const
{
    // neededSize (true).x is at least kSideBySideWidth + 1, so in automatic mode the width test
    // passes only where the browser is as wide as the side-by-side arrangement needs. Mode 2
    // forces it at any size and mode 1 never takes it.
    return layoutMode == 2
           || (layoutMode == 0 && getHeight() < kSideBySideHeight
               && getWidth() > juce::jmax (kSideBySideWidth, neededSize (true).x - 1));
}

void PresetBrowser::fitInto (juce::Rectangle<int> area)
{
    // The area and the chosen scale go to coverScaled, so the browser still covers the whole area
    // and its contents shrink uniformly.
    vela::ui::coverScaled (*this, area, scaleFor (area.getWidth(), area.getHeight()));
}

float PresetBrowser::scaleFor (int width, int height) const
{
    // The largest scale at which an arrangement gets all the room it needs. At that scale the
    // arrangement rule picks it, or (the side-by-side one grown to 536 or more pixels high) the
    // stacked one, which then fits too.
    float best = 0.0f;

    for (const bool sideBySide : { true, false })
    {
        // A forced layoutMode leaves out the arrangement it rules out, so the scale comes only
        // from the one that will be used.
        if ((sideBySide && layoutMode == 1) || (! sideBySide && layoutMode == 2))
            continue;

        const auto needed = neededSize (sideBySide).toFloat();
        // Each arrangement fits at the smaller of its two ratios. For example, with needs of 800 x
        // 600 and 1000 x 400 in a 640 x 480 area, the ratios give 0.8 and 0.64, and the larger,
        // 0.8, wins.
        best = juce::jmax (best, juce::jmin (static_cast<float> (width) / needed.x, static_cast<float> (height) / needed.y));
    }

    // The scale never grows above 1. A zero width or height makes every ratio 0, and that case
    // returns 1 instead of a zero scale.
    return best > 0.0f ? juce::jmin (1.0f, best) : 1.0f;
}

juce::Point<int> PresetBrowser::neededSize (bool sideBySide) const
{
    // Five rows of 48 plus the two outline pixels make 242, the smallest list height either
    // arrangement accepts.
    const int minimumList = kMinimumVisibleRows * kRowHeight + 2 * kListOutline;
    // The save card is laid over the same card, so the browser must be at least as large as the
    // card the form needs.
    const auto card = saveForm.neededSize (sideBySide);
    int width = card.x, height = card.y;

    if (sideBySide)
    {
        const int buttonRows = static_cast<int> (sideButtonRows (true).rows.size());
        // The left column stacks the search box, a 10-pixel gap, the button rows at 30 high plus a
        // 6-pixel gap each, the status line and its gap, and one line of chips. The list beside it
        // needs 242, and the taller of the two sets the height.
        const int column = kSearchHeight + 10 + buttonRows * (30 + 6) + kStatusHeight + 6 + kMinimumChipArea;
        width = juce::jmax (width, kColumnWidth + 1 + kMinimumListWidth);
        height = juce::jmax (height, kTitleHeight + juce::jmax (minimumList, column));
        return { juce::jmax (kSideBySideWidth + 1, width + 2 * kCardMargin), height + 2 * kCardMargin };
    }

    width = juce::jmax (width, stackedButtonsWidth());
    // With no larger save card, the stacked sum is 30 + 48 + 66 + 242 + 8 + 18 + 8 + 38 + 18 =
    // 476, so the browser needs at least 492 pixels of height with both card margins.
    height = juce::jmax (height, kTitleHeight + kSearchHeight + kChipAreaHeight + minimumList + 8 + kStatusHeight + 8
                                     + kButtonRowHeight + kInnerMargin);
    return { width + 2 * kCardMargin, height + 2 * kCardMargin };
}

int PresetBrowser::stackedButtonsWidth() const
{
    const auto buttonFont = font (14.0f, true);
    const auto widthOf = [&buttonFont] (const juce::String& text) { return textWidth (buttonFont, text) + 44; };
    // The padding (text plus 44) and the 8, 8, 4 and 4 gaps match layoutStacked. DELETE is counted
    // at its confirmation text, so arming a delete never makes the row too narrow.
    return 2 * kInnerMargin + widthOf (saveBtn.getButtonText()) + 8 + widthOf (editBtn.getButtonText()) + 8
           + widthOf (revealBtn.getButtonText()) + 4 + widthOf (kConfirmDeleteText) + 4 + widthOf (closeBtn.getButtonText());
}

PresetBrowser::SideButtonRows PresetBrowser::sideButtonRows (bool widestDelete) const
{
    const juce::TextButton* buttons[] { &saveBtn, &editBtn, &revealBtn, &deleteBtn, &closeBtn };
    const auto textOfButton = [this, widestDelete] (const juce::TextButton* button)
    { return widestDelete && button == &deleteBtn ? juce::String (kConfirmDeleteText) : button->getButtonText(); };

    int total = 0;
    for (auto* button : buttons)
        total += textWidth (font (12.0f, true), button->getButtonText()) + 38;

    SideButtonRows result;
    // The font is chosen from the buttons' current texts: when all five at 12 pixels, with padding
    // and gaps, would overrun one 384-pixel row, the side buttons drop to 11.
    result.fontHeight = total - 6 > kColumnButtonRowWidth ? 11.0f : 12.0f;
    const auto buttonFont = font (result.fontHeight, true);

    int running = 0;
    for (auto* button : buttons)
    {
        const int tw = textWidth (buttonFont, textOfButton (button));

        // Greedy wrapping: a button starts a new row when its text plus 32 of padding would pass
        // 384. For example, at a running width of 300, a 60-pixel text needs 392 and moves down.
        if (result.rows.empty() || running + tw + 32 > kColumnButtonRowWidth)
        {
            result.rows.emplace_back();
            running = 0;
        }

        result.rows.back().push_back (const_cast<juce::TextButton*> (button));
        // The running width counts the 32-pixel padding and the 6-pixel gap that layoutHorizontal
        // leaves after each button.
        running += tw + 38;
    }

    return result;
}

juce::Rectangle<int> PresetBrowser::cardBounds() const
{
    const int c = juce::jmax (0, getWidth() - 2 * kCardMargin);
    const int m = juce::jmax (0, getHeight() - 2 * kCardMargin);
    // The card is never taller than 520 and, inside the two 8-pixel margins, never taller than the
    // browser allows.
    const int height = juce::jmin (m, 520);

    if (isSideBySide())
    {
        // The side-by-side card can grow to 1240 wide and is centred in the space inside the
        // margins.
        const int width = juce::jmin (c, 1240);
        return { (c - width) / 2 + 8, (m - height) / 2 + 8, width, height };
    }

    const int width = juce::jmin (c, 780);
    // Centres a card of at most 780 wide: for c = 1000, x = 500 - 382 = 118, the same as (1000 -
    // 780) / 2 + 8. Where c / 2 is under 390, the card sits at the margin.
    const int x = c / 2 < 390 ? 8 : juce::jmin (c / 2 - 382, c - 772);
    // The same centring vertically: for m = 600, y = 300 - 252 = 48. Any m under 520 puts the card
    // at the top margin.
    const int y = m / 2 < 260 ? 8 : juce::jmin (m / 2 - 252, m - 512);
    return { x, y, width, height };
}

void PresetBrowser::resized()
{
    const auto card = cardBounds();

    if (isSideBySide())
        layoutHorizontal (card);
    else
        layoutStacked (card);

    // Runs after the arrangement, because the chip flow wraps to the viewport's width, which the
    // arrangement has just set.
    layoutChipFlow();
    saveForm.setBounds (card);
    // setBounds calls resized only when the size changes. This explicit call relays out the form
    // when only the arrangement or a text changed.
    saveForm.resized();
}

void PresetBrowser::layoutChipFlow()
{
    chipFlow.setTopLeftPosition (0, 0);
    // Lays the flow out for the viewport's visible width without a vertical scrollbar, so the
    // chips wrap instead of scrolling sideways.
    chipFlow.layoutFor (chipView.getMaximumVisibleWidth());
}

void PresetBrowser::layoutChips (juce::Rectangle<int> area)
{
    const int width = juce::jmin (area.getWidth(), chipWidth (chipLookAndFeel.chipFont(), favouritesBtn.getButtonText()));
    favouritesBtn.setBounds (area.getX(), area.getY(), width, juce::jmin (area.getHeight(), kChipHeight));
    // The viewport takes what is left of the area after the Favourites chip and one chip gap. In a
    // narrow area it shrinks to nothing.
    chipView.setBounds (area.withTrimmedLeft (juce::jmin (area.getWidth(), width + kChipGap)));
}

void PresetBrowser::layoutStacked (juce::Rectangle<int> card)
{
    const int x = card.getX(), w = card.getWidth();
    int y = card.getY();
    int remaining = card.getHeight();

    // Every step takes at most what is left, so a card that is too short squeezes the later parts
    // down to zero height and never gives them a negative one.
    const int title = juce::jmin (remaining, kTitleHeight);
    y += title;
    remaining -= title;
    dividerArea = {};

    const int search = juce::jmin (remaining, kSearchHeight);
    searchBox.setBounds (x, y, w, search);
    y += search;
    remaining -= search;

    const int chips = juce::jmin (remaining, kChipAreaHeight);
    chipArea = { x, y, w, chips };
    layoutChips ({ x + 10, y + 10, juce::jmax (0, w - 20), juce::jmax (0, chips - 20) });
    y += chips;
    remaining -= chips;

    // Space comes from the bottom next: the inner margin and then the button row, so the buttons
    // stay pinned to the card's foot.
    remaining -= juce::jmin (remaining, kInnerMargin);
    const int buttonsHeight = juce::jmin (remaining, kButtonRowHeight);
    remaining -= buttonsHeight;
    const int buttonsY = y + remaining;

    const int listHeight = juce::jmax (0, remaining - 8 - kStatusHeight - 8);
    list.setBounds (x, y, w, listHeight);
    int left = remaining - listHeight;
    const int gapAbove = juce::jmin (left, 8);
    left -= gapAbove;
    const int status = juce::jmin (left, kStatusHeight);
    statusArea = { x + kInnerMargin, y + listHeight + gapAbove, juce::jmax (0, w - 2 * kInnerMargin), status };

    const auto buttonFont = font (14.0f, true);
    const int rowLeft = x + kInnerMargin;
    const int rowRight = rowLeft + juce::jmax (0, w - 2 * kInnerMargin);
    int space = rowRight - rowLeft;

    auto place = [&] (juce::TextButton& button, int bx)
    {
        const int width = juce::jlimit (0, juce::jmax (0, space), textWidth (buttonFont, button.getButtonText()) + 44);
        // Clears the font height that the side-by-side arrangement set, so these buttons use the
        // look and feel's default size.
        button.getProperties().remove (vela::ui::NeoLookAndFeel::fontHeightId());
        button.setBounds (bx, buttonsY, width, buttonsHeight);
        space -= width;
        return width;
    };

    // SAVE and EDIT go in from the left and CLOSE, DELETE and REVEAL in from the right. space
    // tracks the width still free, so on a narrow row the later buttons shrink to zero width.
    const int saveWidth = place (saveBtn, rowLeft);
    space -= juce::jmin (space, 8);
    place (editBtn, rowLeft + saveWidth + 8);
    space -= juce::jmin (space, 8);

    const int closeWidth = juce::jlimit (0, juce::jmax (0, space), textWidth (buttonFont, "CLOSE") + 44);
    place (closeBtn, rowRight - closeWidth);
    space -= juce::jmin (space, 4);
    const int deleteWidth = juce::jlimit (0, juce::jmax (0, space), textWidth (buttonFont, deleteBtn.getButtonText()) + 44);
    place (deleteBtn, closeBtn.getX() - 4 - deleteWidth);
    space -= juce::jmin (space, 4);
    const int revealWidth = juce::jlimit (0, juce::jmax (0, space), textWidth (buttonFont, "REVEAL") + 44);
    place (revealBtn, deleteBtn.getX() - 4 - revealWidth);
}

void PresetBrowser::layoutHorizontal (juce::Rectangle<int> card)
{
    const int x = card.getX(), w = card.getWidth();
    const int title = juce::jmin (card.getHeight(), kTitleHeight);
    const int top0 = card.getY() + title;
    const int d = card.getHeight() - title;

    const int b = juce::jmin (w, kColumnWidth);
    const int divider = juce::jmin (w - b, 1);
    dividerArea = { x + b, top0, divider, d };
    list.setBounds (x + b + divider, top0, juce::jmax (0, w - b - divider), d);

    const int search = juce::jmin (d, kSearchHeight);
    searchBox.setBounds (x, top0, b, search);
    const int top = top0 + search;
    int r = d - search;
    // The 10 pixels taken here end up at the foot of the column, because everything below is
    // placed upward from top + r.
    r -= juce::jmin (r, 10);

    const auto [fontHeight, buttonRows] = sideButtonRows (false);
    const auto buttonFont = font (fontHeight, true);

    // The chosen font height is stored on each button for the look and feel to draw with, matching
    // the widths used for wrapping.
    for (auto* button : { &saveBtn, &editBtn, &revealBtn, &deleteBtn, &closeBtn })
        button->getProperties().set (vela::ui::NeoLookAndFeel::fontHeightId(), static_cast<double> (fontHeight));

    // The rows are placed bottom-up, so the last row of sideButtonRows sits lowest and the first
    // one sits just under the status line.
    for (auto it = buttonRows.rbegin(); it != buttonRows.rend(); ++it)
    {
        const int k = juce::jmin (r, 30);
        const int rowY = top + r - k;
        int a = juce::jmax (0, b - 2 * kInnerMargin);
        int bx = x + kInnerMargin;

        for (auto* button : *it)
        {
            // Each button is its text plus 32 and is cut to the width the column still has.
            // Between buttons there is a gap of at most 6.
            const int width = juce::jmin (a, textWidth (buttonFont, button->getButtonText()) + 32);
            button->setBounds (bx, rowY, width, juce::jmax (0, k));
            a -= width;
            const int g = juce::jmin (a, 6);
            a -= g;
            bx += width + g;
        }

        r -= k;
        r -= juce::jmin (r, 6);
    }

    const int s = juce::jmin (r, kStatusHeight);
    statusArea = { x + kInnerMargin, top + r - s, juce::jmax (0, b - 2 * kInnerMargin), juce::jmax (0, s) };
    r -= s;
    r -= juce::jmin (r, 6);

    // The chip area fills what the buttons and status line left between the search box and the
    // status line, with 8 pixels of padding around the chips.
    chipArea = { x, top, b, juce::jmax (0, r) };
    layoutChips ({ x + 8, top + 8, juce::jmax (0, b - 16), juce::jmax (0, r - 16) });
}

//==============================================================================
void PresetBrowser::paint (juce::Graphics& g)
{
    const auto card = cardBounds();
    const auto accent = col (accentColourId);

    // The backdrop goes over the whole browser, not only the card. A mouseDown outside the card
    // can therefore be treated as a click on the backdrop.
    g.fillAll (col (backdropColourId).withAlpha (kBackdropAlpha));
    g.setColour (col (cardOutlineColourId));
    // The drop shadow is the card shape shifted 4 pixels right and down in the outline colour,
    // drawn before the card so only its edge shows.
    g.fillRect (card.translated (4, 4));
    g.setColour (col (cardColourId));
    g.fillRect (card);
    g.setColour (accent);
    g.fillRect (card.withHeight (juce::jmin (card.getHeight(), kTitleHeight)));

    const juce::Rectangle<int> titleText (card.getX() + 12, card.getY(), juce::jmax (0, card.getWidth() - 24), kTitleHeight);
    // The title and subtitle share one rectangle, one aligned left and the other right, in an ink
    // that readableInk picks against the accent.
    g.setColour (readableInk (accent));
    g.setFont (font (13.0f, true));
    g.drawText (copy.title, titleText, juce::Justification::centredLeft, false);
    if (copy.subtitle.isNotEmpty())
        g.drawText (copy.subtitle.toUpperCase(), titleText, juce::Justification::centredRight, false);

    g.setColour (col (listBackgroundColourId));
    g.fillRect (chipArea);
    g.setColour (col (lineColourId));
    // The lines at the top and bottom of the chip area are skipped when the arrangement left it
    // empty. They would otherwise fall outside it.
    if (! chipArea.isEmpty())
    {
        g.fillRect (chipArea.getX(), chipArea.getY(), chipArea.getWidth(), 1);
        g.fillRect (chipArea.getX(), chipArea.getBottom() - 1, chipArea.getWidth(), 1);
    }
    g.fillRect (dividerArea);

    const bool message = browserModel.showsMessage();
    // The status line is bold only while a timed message shows. The summary line is regular, and
    // only error messages use the error colour.
    g.setFont (font (12.5f, message));
    g.setColour (message && browserModel.statusShowsError() ? col (errorTextColourId) : col (secondaryTextColourId));
    g.drawText (browserModel.statusLine(), statusArea, juce::Justification::centredLeft, true);
}

void PresetBrowser::paintOverChildren (juce::Graphics& g)
{
    g.setColour (col (cardOutlineColourId));
    // Drawn after the children, so the list and search box, which reach the card's edge, cannot
    // cover the outline.
    g.drawRect (cardBounds(), 1);
}

} // namespace vela::ui::presets
