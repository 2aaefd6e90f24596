/*
 * Edits a preset's tag list as a flow of removable chips followed by a text input, with a
 * suggestion popup of known tags. Text typed into Input drives updateSuggestions, which fills
 * suggestions and picks highlighted. Input's keys and clicks on the Popup end in commitText or
 * acceptSuggestion, both of which go through addTag. Every change to tagList goes through
 * rebuildChips, which recreates the chips and reruns colours and layout. The popup is a child of
 * the parent given to the constructor so it can extend past the editor, and layout repositions it
 * from the input's bounds while it shows.
 */
#include "ui/presets/TagEditor.h"

#include "text/Ascii.h"
#include "ui/Contrast.h"
#include "ui/Fonts.h"
#include "ui/Text.h"
#include "ui/presets/TagChips.h"

#include <algorithm>

namespace vela::ui::presets
{

namespace
{
constexpr int kInset = 10;
constexpr int kChipLineHeight = 26;
constexpr int kLinePitch = 32;
constexpr int kGap = 6;
constexpr int kMinInputWidth = 179;
constexpr juce::uint8 kHighlightAlpha = 0x59;
constexpr juce::uint8 kChipOutlineAlpha = 0x59;
// Ties the minimum height to one wrapped line: chips at y 10, the input pushed down to 42 and
// ending at 68, plus the bottom inset, 78 in all.
static_assert (TagEditor::kMinimumHeight == 2 * kInset + kLinePitch + kChipLineHeight);
} // namespace

//==============================================================================
TagEditor::Input::Input (TagEditor& owner) : editor (owner)
{
    setMultiLine (false);
    setReturnKeyStartsNewLine (false);
    setPopupMenuEnabled (false);
    // Refreshes the list on every change the text editor reports; keyPressed refreshes at once for
    // typed keys, since this report comes later.
    onTextChange = [this] { editor.updateSuggestions(); };
}

bool TagEditor::Input::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool shift = key.getModifiers().isShiftDown();

    // Backspace in an empty input removes the last tag; it is consumed even with no tags so the
    // text editor does not see it.
    if (code == juce::KeyPress::backspaceKey && getText().isEmpty())
    {
        if (! editor.tagList.empty())
            editor.removeTag (editor.tagList.size() - 1);
        return true;
    }

    // A typed comma is never inserted: it commits the text typed so far.
    if (key.getTextCharacter() == ',')
    {
        editor.commitText();
        return true;
    }

    // While suggestions show, Tab and Return pick from them and the arrows move the highlight.
    const bool listShowing = editor.list.isVisible() && ! editor.suggestions.empty();
    const int count = static_cast<int> (editor.suggestions.size());

    if (listShowing)
    {
        if (code == juce::KeyPress::tabKey)
        {
            // Tab with nothing highlighted takes the first suggestion.
            editor.acceptSuggestion (editor.highlighted >= 0 ? editor.highlighted : 0);
            return true;
        }
        // Shift+Return commits the typed text, not the highlight, then submits.
        if (code == juce::KeyPress::returnKey && shift)
        {
            editor.commitText();
            if (editor.onSubmit)
                editor.onSubmit();
            return true;
        }
        if (code == juce::KeyPress::returnKey)
        {
            if (editor.highlighted >= 0)
                editor.acceptSuggestion (editor.highlighted);
            else
                editor.commitText();
            return true;
        }
        if (code == juce::KeyPress::escapeKey)
        {
            editor.hidePopup();
            return true;
        }
        if (code == juce::KeyPress::upKey)
        {
            // Up wraps: from no highlight or row 0 it goes to the last row, so with 4 suggestions
            // 0 goes to 3.
            editor.highlight (editor.highlighted <= 0 ? count - 1 : editor.highlighted - 1);
            return true;
        }
        if (code == juce::KeyPress::downKey)
        {
            // Down wraps the other way: from no highlight or the last row it goes to 0, so with 4
            // suggestions 3 goes to 0.
            editor.highlight (editor.highlighted < 0 || editor.highlighted >= count - 1 ? 0 : editor.highlighted + 1);
            return true;
        }
    }
    else
    {
        // Without the list, Return commits the text, and with Shift also submits.
        if (code == juce::KeyPress::returnKey)
        {
            editor.commitText();
            if (shift && editor.onSubmit)
                editor.onSubmit();
            return true;
        }
        if (code == juce::KeyPress::escapeKey)
        {
            if (editor.onEscape)
                editor.onEscape();
            return true;
        }
    }

    // Compared before and after so that only a real text change updates the list; caret keys leave
    // it alone.
    const auto before = getText();
    const bool used = juce::TextEditor::keyPressed (key);

    // The text editor reports its change later, from a message; the list follows the text now.
    if (getText() != before)
        editor.updateSuggestions();

    return used;
}

void TagEditor::Input::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    editor.hidePopup();
}

//==============================================================================
TagEditor::Popup::Popup (TagEditor& owner) : editor (owner)
{
    // A click on a suggestion leaves focus in the input, whose focusLost would otherwise hide the
    // list.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

int TagEditor::Popup::rowAt (int y) const
{
    if (y < -22)
        return -1;

    // Rows start below the 1-pixel border; a y past the last row gives -1.
    const int row = (y - 1) / kSuggestionHeight;
    return row >= 0 && row < static_cast<int> (editor.suggestions.size()) ? row : -1;
}

void TagEditor::Popup::paint (juce::Graphics& g)
{
    const auto& c = editor.colours;
    const int w = getWidth(), h = getHeight();

    g.fillAll (c.listBackground);
    g.setColour (c.listOutline);
    g.drawRect (getLocalBounds(), 1);
    g.setFont (editor.fontOf (13.5f, false));

    const int count = static_cast<int> (editor.suggestions.size());

    for (int i = 0; i < count; ++i)
    {
        const int y = 1 + i * kSuggestionHeight;
        // The last row runs down to the bottom border, taking any surplus height into its
        // highlight.
        const int rowHeight = i == count - 1 ? juce::jmax (0, h - 1 - y) : kSuggestionHeight;

        if (i == editor.highlighted)
        {
            g.setColour (c.highlightedFill);
            g.fillRect (1, y, juce::jmax (0, w - 2), rowHeight);
            g.setColour (c.highlightedText);
        }
        else
        {
            g.setColour (c.suggestionText);
        }

        // Text is inset 11 pixels each side and shortened with an ellipsis when too long.
        g.drawText (textOf (editor.suggestions[static_cast<std::size_t> (i)]),
                    juce::Rectangle<int> (11, y, juce::jmax (0, w - 22), rowHeight), juce::Justification::centredLeft, true);
    }
}

void TagEditor::Popup::mouseMove (const juce::MouseEvent& event)
{
    const int row = rowAt (event.y);

    // Only a change of row repaints, so moving within a row costs nothing.
    if (row >= 0 && row != editor.highlighted)
        editor.highlight (row);
}

void TagEditor::Popup::mouseDown (const juce::MouseEvent& event)
{
    const int row = rowAt (event.y);

    // A click on a row adds that tag; a click below the rows does nothing.
    if (row >= 0)
        editor.acceptSuggestion (row);
}

//==============================================================================
TagEditor::TagEditor (juce::Component& popupParent) : textInput (*this), list (*this)
{
    // Chip fonts come through fontOf, so a fontFunction set later reaches the chips too.
    chipLook.fontFunction = [this] (float height, bool bold) { return fontOf (height, bold); };
    addAndMakeVisible (textInput);
    // Added hidden to popupParent, not to the editor, so the list can overlap components outside
    // the editor.
    popupParent.addChildComponent (list);
    repushColours();
}

TagEditor::~TagEditor()
{
    // Detaches chipLook before the chips and it are destroyed, since JUCE asserts when a
    // LookAndFeel is deleted while still in use.
    for (auto& chip : chips)
        chip->setLookAndFeel (nullptr);
}

juce::Font TagEditor::fontOf (float height, bool bold) const
{
    return fontFunction ? fontFunction (height, bold) : vela::ui::fonts::body (height, bold);
}

void TagEditor::addTag (std::string tag)
{
    // Trimmed first, so " bass " and "bass" are one tag and blank input adds nothing.
    tag = std::string (vela::text::trimAscii (tag));

    if (tag.empty())
        return;

    // A tag already present, in any case, is dropped.
    for (const auto& existing : tagList)
        if (sameTag (existing, tag))
            return;

    // A known tag typed in another case takes the known spelling: BASS with Bass known adds Bass.
    for (const auto& known : knownTags)
        if (sameTag (known, tag))
        {
            tag = known;
            break;
        }

    tagList.push_back (tag);
    rebuildChips();
}

void TagEditor::removeTag (std::size_t index)
{
    if (index >= tagList.size())
        return;

    // Chips capture their index, so all are rebuilt after a removal to renumber them.
    tagList.erase (tagList.begin() + static_cast<std::ptrdiff_t> (index));
    rebuildChips();
    // Refreshed since the removed tag may now be offered again.
    updateSuggestions();

    // Focus goes back to the input after a chip click, but only when the input is on screen.
    if (textInput.isShowing())
        textInput.grabKeyboardFocus();
}

void TagEditor::clearTags()
{
    tagList.clear();
    rebuildChips();
}

void TagEditor::commitText()
{
    const auto text = std::string (vela::text::trimAscii (textInput.getText().toStdString()));
    // The input is cleared and the list hidden even when the text was blank.
    textInput.clear();
    hidePopup();

    if (text.empty())
        return;

    std::size_t start = 0;

    // Splits on commas, empty pieces included, which addTag drops: "a, b," adds a and b, and start
    // passing the size ends the loop.
    while (start <= text.size())
    {
        const auto comma = text.find (',', start);
        const auto end = comma == std::string::npos ? text.size() : comma;
        addTag (text.substr (start, end - start));
        start = end + 1;
    }
}

void TagEditor::acceptSuggestion (int index)
{
    if (index < 0 || index >= static_cast<int> (suggestions.size()))
        return;

    // Copied, since updateSuggestions later rebuilds the vector it came from.
    const auto tag = suggestions[static_cast<std::size_t> (index)];
    textInput.clear();
    addTag (tag);
    hidePopup();
    // With the input now empty, this leaves no suggestions and hides the list.
    updateSuggestions();

    if (textInput.isShowing())
        textInput.grabKeyboardFocus();
}

void TagEditor::updateSuggestions()
{
    suggestions.clear();
    // An empty query leaves no suggestions, so the list hides.
    const auto query = vela::text::asciiLower (vela::text::trimAscii (textInput.getText().toStdString()));

    if (! query.empty())
    {
        std::vector<std::string> prefix, inner;

        for (const auto& known : knownTags)
        {
            const auto lower = vela::text::asciiLower (known);
            bool taken = false;

            // Known tags already on the preset are not offered.
            for (const auto& tag : tagList)
                taken = taken || vela::text::asciiLower (tag) == lower;

            if (taken)
                continue;

            // Tags starting with the query go before those containing it elsewhere, each group in
            // knownTags order: "ba" lists Bass before Sub Bass.
            const auto at = lower.find (query);

            if (at == 0)
                prefix.push_back (known);
            else if (at != std::string::npos)
                inner.push_back (known);
        }

        // At most kMaxSuggestions in all, prefix matches taken first.
        for (auto* group : { &prefix, &inner })
            for (const auto& tag : *group)
                if (suggestions.size() < static_cast<std::size_t> (kMaxSuggestions))
                    suggestions.push_back (tag);
    }

    // Return takes the highlighted suggestion: the typed text itself when it is known, else the
    // first known tag that starts with it ("ba" gives Bass). A tag that only contains the text is
    // not taken on Return unless the user moves to it.
    highlighted = -1;

    for (std::size_t i = 0; i < suggestions.size(); ++i)
        if (vela::text::asciiLower (suggestions[i]) == query)
        {
            highlighted = static_cast<int> (i);
            break;
        }

    // rfind with position 0 tests whether the first suggestion starts with the query.
    if (highlighted < 0 && ! suggestions.empty() && vela::text::asciiLower (suggestions.front()).rfind (query, 0) == 0)
        highlighted = 0;

    if (suggestions.empty())
        hidePopup();
    else
        showPopup();
}

void TagEditor::showPopup()
{
    auto* parent = list.getParentComponent();
    if (parent == nullptr)
        return;

    const auto inputBounds = parent->getLocalArea (this, textInput.getBounds());
    // Every row plus the 1-pixel border at top and bottom.
    const int height = kSuggestionHeight * static_cast<int> (suggestions.size()) + 2;
    const int below = inputBounds.getBottom() + 2;
    const int above = inputBounds.getY() - 2 - height;
    // Below the input; above it when only there the list shows whole.
    const bool fitsBelow = below + height <= parent->getHeight();
    // Goes below when it fits in neither place, where the parent clips it.
    list.setBounds (inputBounds.getX(), ! fitsBelow && above >= 0 ? above : below,
                    juce::jlimit (220, 320, inputBounds.getWidth()), height);
    list.setVisible (true);
    // Raised without taking focus, so typing goes on in the input.
    list.toFront (false);
    list.repaint();
}

void TagEditor::hidePopup()
{
    list.setVisible (false);
}

void TagEditor::highlight (int index)
{
    highlighted = index;
    list.repaint();
}

void TagEditor::rebuildChips()
{
    // A chip may be running its own click handler (its click removed its tag): it leaves the
    // editor at once and is deleted after the handler has returned.
    retired.retireAll (chips);

    for (std::size_t i = 0; i < tagList.size(); ++i)
    {
        const auto text = textOf (tagList[i]);
        auto chip = std::make_unique<juce::TextButton> (text + juce::String::fromUTF8 ("  \xc3\x97"));
        chip->setTooltip ("Remove " + text);
        chip->setLookAndFeel (&chipLook);
        chip->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // Each chip removes the tag at the index it was built with; rebuilding after every change
        // keeps that index in step with tagList.
        chip->onClick = [this, i] { removeTag (i); };
        addAndMakeVisible (*chip);
        chips.push_back (std::move (chip));
    }

    repushColours();
    layoutFlow();
}

void TagEditor::layoutFlow()
{
    // c is the content width; a chip wider than it is cut down to it.
    const int c = juce::jmax (0, getWidth() - 2 * kInset);
    const auto chipFont = chipLook.chipFont();
    int x = kInset, y = kInset;

    for (auto& chip : chips)
    {
        const int w = juce::jmin (c, chipWidth (chipFont, chip->getButtonText()));

        // Wraps when a chip would cross the right edge, but never before a line's first chip, so
        // an overlong chip gets a line to itself.
        if (x > kInset && x + w > kInset + c)
        {
            x = kInset;
            y += kLinePitch;
        }

        chip->setBounds (x, y, w, kChipLineHeight);
        x += w + kGap;
    }

    // The input takes the rest of the last chip line when more than 179 pixels remain, else a full
    // line below: with c 400 and x 300 only 110 remain, so it moves down.
    if (chips.empty())
        textInput.setBounds (kInset, kInset, c, kChipLineHeight);
    else if (kInset + c - x > kMinInputWidth)
        textInput.setBounds (x, y, kInset + c - x, kChipLineHeight);
    else
        textInput.setBounds (kInset, y + kLinePitch, c, kChipLineHeight);

    // Keeps a showing list attached to the input after the input moves.
    if (list.isVisible())
        showPopup();
}

void TagEditor::repushColours()
{
    textInput.setColour (juce::TextEditor::backgroundColourId, colours.inputBackground);
    textInput.setColour (juce::TextEditor::textColourId, colours.inputText);
    textInput.setColour (juce::TextEditor::highlightColourId, colours.accent.withAlpha (kHighlightAlpha));
    textInput.setColour (juce::TextEditor::highlightedTextColourId, colours.inputText);
    textInput.setColour (juce::TextEditor::outlineColourId, colours.outline);
    textInput.setColour (juce::TextEditor::focusedOutlineColourId, colours.accent);
    textInput.setColour (juce::CaretComponent::caretColourId, colours.accent);
    textInput.setPlaceholder ("Add a tag, Enter to add", colours.placeholder);
    textInput.setFont (fontOf (14.0f, false));
    // setFont affects only new text; applyFontToAllText restyles what is already typed.
    textInput.applyFontToAllText (fontOf (14.0f, false));
    textInput.setIndents (8, 0);
    textInput.setJustification (juce::Justification::centredLeft);

    for (std::size_t i = 0; i < chips.size(); ++i)
    {
        auto& chip = *chips[i];
        auto fill = colours.chipFill, outline = colours.chipOutline, text = colours.chipText;

        // A tag colour function overrides the plain chip colours, with the text ink chosen for
        // readability on the tag's fill.
        if (tagColourFunction)
        {
            // Chip i shows tagList[i], as rebuildChips makes one chip per tag in order.
            fill = tagColourFunction (tagList[i]);
            text = readableInk (fill);
            outline = text.withAlpha (kChipOutlineAlpha);
        }

        chip.setColour (juce::TextButton::buttonColourId, fill);
        chip.setColour (juce::TextButton::buttonOnColourId, outline);
        chip.setColour (juce::TextButton::textColourOffId, text);
        chip.setColour (juce::TextButton::textColourOnId, text);
    }

    repaint();
    list.repaint();
}

void TagEditor::setKnownTags (std::vector<std::string> tags)
{
    // Only stored; the suggestions change at the next text change.
    knownTags = std::move (tags);
}

void TagEditor::paint (juce::Graphics& g)
{
    g.fillAll (colours.background);
    g.setColour (colours.outline);
    g.drawRect (getLocalBounds(), 1);
}

void TagEditor::resized()
{
    layoutFlow();
}

void TagEditor::visibilityChanged()
{
    // The list lives outside the editor, so it is hidden here rather than left up when the editor
    // hides.
    if (! isVisible())
        hidePopup();
}

} // namespace vela::ui::presets
