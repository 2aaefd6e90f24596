/*
 * Runs the browser's save and edit form: name, author, tags and description fields, a primary and
 * a cancel button, a key hint and an error line. beginSave and beginEdit fill a PresetMeta and
 * call open; commitSave reads the trimmed fields, writes through the library (save with the host's
 * captured state for a new preset, updateMetadata for an edit) and either keeps the card open with
 * the error or hides it, updates currentRow, refreshes, selects the written path and sets the
 * status. A save that finds the name taken arms an overwrite for exactly that name; nameEdited and
 * open disarm it. The layout is stacked or in two columns by the browser's isSideBySide, and
 * neededSize gives the space each needs.
 */
#include "db/PathText.h"
#include "text/Ascii.h"
#include "ui/Contrast.h"
#include "ui/Text.h"
#include "ui/presets/PresetBrowser.h"

#include <algorithm>

namespace vela::ui::presets
{

namespace
{
constexpr int kTitleHeight = 30;
constexpr int kMargin = 18;
constexpr int kLabelHeight = 16;
constexpr int kInputHeight = 34;
constexpr int kButtonRowHeight = 38;
constexpr int kErrorSpace = 48;
constexpr int kHintGap = 56;
constexpr int kSideGap = 24;
/** From one field to the label of the next: the gap and the label. */
constexpr int kStackedFieldPitch = 26;
constexpr int kSideFieldPitch = 24;
constexpr float kHintFontHeight = 12.5f;
/** The widest text of the primary button. */
constexpr const char* kWidestPrimaryText = "OVERWRITE";
} // namespace

//==============================================================================
PresetBrowser::SaveCard::Field::Field (SaveCard& owner, const juce::String& placeholderText) : card (owner)
{
    setMultiLine (false);
    setReturnKeyStartsNewLine (false);
    setPopupMenuEnabled (false);
    // One line only, and Return does not insert a newline, so keyPressed below decides what Return
    // does.
    setPlaceholder (placeholderText, juce::Colours::grey);
}

bool PresetBrowser::SaveCard::Field::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();

    // Shift+Return is tested before plain Return, so it saves instead of moving the focus.
    if (code == juce::KeyPress::returnKey && key.getModifiers().isShiftDown())
    {
        card.browser.commitSave();
        return true;
    }

    if (code == juce::KeyPress::returnKey)
    {
        // Return cycles name, author, tag input; any other field, such as the description, goes
        // back to the name.
        juce::Component* next = this == &card.nameInput     ? static_cast<juce::Component*> (&card.authorInput)
                                : this == &card.authorInput ? static_cast<juce::Component*> (&card.tagEditor.input())
                                                            : static_cast<juce::Component*> (&card.nameInput);
        if (next->isShowing())
            next->grabKeyboardFocus();
        // Return is consumed even when the next field is not showing, so it never reaches the card
        // or the browser.
        return true;
    }

    if (code == juce::KeyPress::escapeKey)
    {
        card.browser.closeAction();
        return true;
    }

    const auto before = getText();
    // Comparing the text before and after lets only keys that changed the name reach nameEdited,
    // not cursor moves.
    const bool used = juce::TextEditor::keyPressed (key);

    if (this == &card.nameInput && getText() != before)
        card.nameEdited();

    return used;
}

//==============================================================================
PresetBrowser::SaveCard::SaveCard (PresetBrowser& owner)
    : nameInput (*this, "Preset name"),
      authorInput (*this, "Author"),
      descriptionInput (*this, "Description (optional)"),
      tagEditor (*this),
      browser (owner)
{
    for (auto* field : { &nameInput, &authorInput })
        addAndMakeVisible (*field);
    addAndMakeVisible (tagEditor);
    addAndMakeVisible (descriptionInput);
    addAndMakeVisible (primaryButton);
    addAndMakeVisible (cancelButton);

    // Typing reaches nameEdited at once through the field's keys; this covers pasting.
    nameInput.onTextChange = [this] { nameEdited(); };
    primaryButton.onClick = [this] { browser.commitSave(); };
    cancelButton.onClick = [this] { browser.closeAction(); };
    tagEditor.onSubmit = [this] { browser.commitSave(); };
    tagEditor.onEscape = [this] { browser.closeAction(); };
    tagEditor.fontFunction = [this] (float height, bool bold) { return browser.font (height, bold); };
    tagEditor.tagColourFunction = [this] (const std::string& tag)
    { return tagColour (tag, browser.chipPalette).value_or (browser.col (activeChipColourId)); };

    for (auto* button : { &primaryButton, &cancelButton })
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // The card takes no focus itself; unhandled keys from its focused children still reach its
    // keyPressed.
    setWantsKeyboardFocus (false);
}

void PresetBrowser::SaveCard::open (Mode newMode, const vela::db::PresetMeta& meta, const std::string& pathToEdit)
{
    mode = newMode;
    // editPath is empty in Save mode, since beginSave passes {}.
    editPath = pathToEdit;

    nameInput.setText (textOf (meta.name), false);
    authorInput.setText (textOf (meta.author), false);
    descriptionInput.setText (textOf (meta.description), false);

    vela::db::PresetQuery everything;
    // Known tags for suggestions come from a query that only sets the limit to kResultLimit.
    everything.limit = PresetBrowserModel::kResultLimit;
    std::vector<std::string> known;
    for (const auto& count : browser.library.tagCounts (everything))
        known.push_back (count.tag);
    // Case-insensitive ASCII order, equal names kept in the library's order: {"pad", "Bass",
    // "ambient"} becomes {"ambient", "Bass", "pad"}.
    std::stable_sort (known.begin(), known.end(),
                      [] (const std::string& a, const std::string& b)
                      { return vela::text::asciiLower (a) < vela::text::asciiLower (b); });
    tagEditor.setKnownTags (std::move (known));
    tagEditor.updateSuggestions();

    tagEditor.clearTags();
    for (const auto& tag : meta.tags)
        tagEditor.addTag (tag);

    // The leftovers of an earlier opening are cleared: typed tag text, the popup, the error and
    // the armed overwrite.
    tagEditor.input().clear();
    tagEditor.hidePopup();
    errorText.clear();
    overwriteArmed = false;
    armedName.clear();
    setPrimaryText();

    setVisible (true);
    toFront (false);
    // resized runs after the error reset so the layout no longer reserves error space.
    resized();

    if (nameInput.isShowing())
        nameInput.grabKeyboardFocus();
    // The whole name is selected so typing replaces it.
    nameInput.selectAll();
    repaint();
}

void PresetBrowser::SaveCard::setPrimaryText()
{
    // An armed overwrite shows OVERWRITE in either mode; else UPDATE when editing, SAVE when
    // saving.
    primaryButton.setButtonText (overwriteArmed ? "OVERWRITE" : mode == Mode::Edit ? "UPDATE" : "SAVE");
}

void PresetBrowser::SaveCard::nameEdited()
{
    // Nothing to do unless an overwrite is armed and the trimmed name now differs from the armed
    // one; the trimming matches commitSave's.
    if (! overwriteArmed || nameInput.getText().trim().toStdString() == armedName)
        return;

    // The overwrite was offered for the name that clashed; another name has to clash on its own.
    overwriteArmed = false;
    armedName.clear();
    errorText.clear();
    setPrimaryText();
    resized();
    repaint();
}

juce::String PresetBrowser::SaveCard::shownError() const
{
    if (! overwriteArmed)
        return errorText;

    // The note follows the error on the first line; replacedText goes on a second line, which
    // paint draws apart.
    return errorText + juce::String::fromUTF8 ("  \xe2\x80\x94  press OVERWRITE to replace it\n") + replacedText;
}

juce::String PresetBrowser::SaveCard::hintText() const
{
    return hintLines().joinIntoString (juce::String::fromUTF8 ("  \xc2\xb7  "));
}

juce::StringArray PresetBrowser::SaveCard::hintLines() const
{
    // The two hint halves, also measured by neededSize and drawn one above the other when one line
    // does not fit.
    return { juce::String ("SHIFT + ENTER to ") + (mode == Mode::Edit ? "update" : "save"), "ESC to cancel" };
}

juce::Rectangle<int> PresetBrowser::SaveCard::hintArea() const
{
    const auto buttonFont = browser.font (14.0f, true);
    const int primaryText = textWidth (buttonFont, primaryButton.getButtonText());
    const int cancelText = textWidth (buttonFont, cancelButton.getButtonText());
    // The hint sits between the button texts, 56 pixels from each: a 400-wide row with texts of 70
    // and 55 leaves 400 - 70 - 56 - 55 - 56 = 163. The buttons are their text plus 44, so 12
    // pixels separate each button from the hint.
    const int width = juce::jmax (0, juce::jmax (0, buttonRow.getWidth() - primaryText - kHintGap) - cancelText - kHintGap);
    return { buttonRow.getX() + primaryText + kHintGap, buttonRow.getY(), width, buttonRow.getHeight() };
}

juce::Point<int> PresetBrowser::SaveCard::neededSize (bool sideBySide) const
{
    const auto buttonFont = browser.font (14.0f, true);
    const auto hintFont = browser.font (kHintFontHeight, false);
    int hint = 0;
    for (const auto& line : hintLines())
        hint = juce::jmax (hint, textWidth (hintFont, line));

    // The button row with the hint on two lines.
    const int row = textWidth (buttonFont, kWidestPrimaryText) + kHintGap + hint + kHintGap
                    + textWidth (buttonFont, cancelButton.getButtonText());
    const int firstField = kLabelHeight + kInputHeight;

    if (sideBySide)
    {
        // Name, author and description on the left; the tags, an error and the buttons on the right.
        const int left = firstField + 2 * (kSideFieldPitch + kInputHeight);
        const int right = kLabelHeight + TagEditor::kMinimumHeight + kErrorSpace + kButtonRowHeight;
        return { 2 * kMargin + 2 * row + kSideGap, kTitleHeight + 2 * kMargin + juce::jmax (left, right) };
    }

    // Stacked: 50 + 2 × (26 + 34) + 26 + TagEditor::kMinimumHeight, with error space and buttons
    // below.
    const int fields = firstField + 2 * (kStackedFieldPitch + kInputHeight) + kStackedFieldPitch + TagEditor::kMinimumHeight;
    return { 2 * kMargin + row, kTitleHeight + 2 * kMargin + fields + kErrorSpace + kButtonRowHeight };
}

bool PresetBrowser::SaveCard::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
    {
        browser.closeAction();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().isShiftDown())
    {
        browser.commitSave();
        return true;
    }

    return false;
}

void PresetBrowser::SaveCard::resized()
{
    const int title = juce::jmin (getHeight(), kTitleHeight);
    const int top = title + kMargin;
    const int m = juce::jmax (0, getWidth() - 2 * kMargin);
    // m is the content width and h the height between the title and the bottom margin, both kept
    // at zero or more.
    const int h = juce::jmax (0, getHeight() - title - 2 * kMargin);

    if (browser.isSideBySide())
        layoutSideBySide (h, top, m);
    else
        layoutStacked (h, top, m);
}

void PresetBrowser::SaveCard::layoutStacked (int h, int top, int m)
{
    const auto buttonFont = browser.font (14.0f, true);
    // The button row sits at the bottom of the content and shrinks when the card is shorter than
    // it.
    const int rowHeight = juce::jmin (h, kButtonRowHeight);
    buttonRow = { kMargin, top + h - rowHeight, m, rowHeight };

    const int primaryWidth = juce::jmin (m, textWidth (buttonFont, primaryButton.getButtonText()) + 44);
    // The cancel width is capped by what the primary leaves, so the two never overlap; cancel is
    // right-aligned.
    const int cancelWidth = juce::jmin (m - primaryWidth, textWidth (buttonFont, cancelButton.getButtonText()) + 44);
    primaryButton.setBounds (kMargin, buttonRow.getY(), primaryWidth, rowHeight);
    cancelButton.setBounds (buttonRow.getRight() - cancelWidth, buttonRow.getY(), cancelWidth, rowHeight);

    int left = h - rowHeight;
    // 48 pixels stay free above the buttons for the error when there is one, else 12.
    left -= juce::jmin (left, errorText.isNotEmpty() ? kErrorSpace : 12);
    int y = top;

    auto take = [&left, &y] (int amount)
    {
        // Once the height runs out, the rest get zero-height rectangles, so late fields collapse
        // instead of overlapping the buttons.
        const int used = juce::jmin (left, amount);
        const int at = y;
        left -= used;
        y += used;
        return juce::Rectangle<int> (0, at, 0, used);
    };

    auto placeLabelled = [&] (juce::Rectangle<int>& label, int gap, juce::Component& field, int height)
    {
        // The gap counts its label: the name, with gap equal to kLabelHeight, skips nothing; the
        // others skip 10.
        take (gap - kLabelHeight);
        const auto l = take (kLabelHeight);
        label = { kMargin, l.getY(), m, l.getHeight() };
        const auto f = take (height);
        field.setBounds (kMargin, f.getY(), m, f.getHeight());
    };

    placeLabelled (nameLabel, kLabelHeight, nameInput, kInputHeight);
    placeLabelled (authorLabel, kStackedFieldPitch, authorInput, kInputHeight);
    // The tag editor takes what the description below it leaves.
    placeLabelled (tagsLabel, kStackedFieldPitch, tagEditor, juce::jmax (0, left - 2 * kStackedFieldPitch - kInputHeight));
    placeLabelled (descriptionLabel, kStackedFieldPitch, descriptionInput, kInputHeight);
}

void PresetBrowser::SaveCard::layoutSideBySide (int h, int top, int m)
{
    // The left column gets half of what the 24-pixel gap leaves, and the right column the rest.
    const int leftWidth = juce::jmin (m, (m - kSideGap) / 2);
    const int gap = juce::jmin (m - leftWidth, kSideGap);
    const int rightX = kMargin + leftWidth + gap;
    const int rightWidth = m - leftWidth - gap;

    int left = h, y = top;
    auto place = [&] (juce::Rectangle<int>& label, int spaceAbove, juce::Component& field)
    {
        // The same budget rule as take: each skip, label and field gets only what height is left.
        const int skip = juce::jmin (left, spaceAbove - kLabelHeight);
        left -= skip;
        y += skip;
        const int l = juce::jmin (left, kLabelHeight);
        label = { kMargin, y, leftWidth, l };
        left -= l;
        y += l;
        const int f = juce::jmin (left, kInputHeight);
        field.setBounds (kMargin, y, leftWidth, f);
        left -= f;
        y += f;
    };

    place (nameLabel, kLabelHeight, nameInput);
    place (authorLabel, kSideFieldPitch, authorInput);
    // Side by side, the description goes under the author on the left rather than below the tags.
    place (descriptionLabel, kSideFieldPitch, descriptionInput);

    const auto buttonFont = browser.font (14.0f, true);
    const int rowHeight = juce::jmin (h, kButtonRowHeight);
    buttonRow = { rightX, top + h - rowHeight, rightWidth, rowHeight };
    const int primaryWidth = juce::jmin (rightWidth, textWidth (buttonFont, primaryButton.getButtonText()) + 44);
    const int cancelWidth = juce::jmin (rightWidth - primaryWidth, textWidth (buttonFont, cancelButton.getButtonText()) + 44);
    primaryButton.setBounds (rightX, buttonRow.getY(), primaryWidth, rowHeight);
    cancelButton.setBounds (buttonRow.getRight() - cancelWidth, buttonRow.getY(), cancelWidth, rowHeight);

    int right = h - rowHeight;
    // The right column keeps 48 pixels for the error above the buttons when there is one, else 10.
    right -= juce::jmin (right, errorText.isNotEmpty() ? kErrorSpace : 10);
    const int labelHeight = juce::jmin (right, kLabelHeight);
    tagsLabel = { rightX, top, rightWidth, labelHeight };
    // The tag editor fills the right column from below its label to the error space.
    tagEditor.setBounds (rightX, top + labelHeight, rightWidth, juce::jmax (0, right - labelHeight));
}

void PresetBrowser::SaveCard::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const auto accent = browser.col (accentColourId);
    const auto secondary = browser.col (secondaryTextColourId);

    g.fillAll (browser.col (cardColourId));
    g.setColour (browser.col (cardOutlineColourId));
    g.drawRect (getLocalBounds(), 1);
    g.setColour (accent);
    // The title band fills the top 30 pixels in the accent, less on a shorter card.
    g.fillRect (0, 0, w, juce::jmin (getHeight(), kTitleHeight));

    const juce::Rectangle<int> titleArea (12, 0, juce::jmax (0, w - 24), kTitleHeight);
    g.setColour (readableInk (accent));
    g.setFont (browser.font (13.0f, true));
    g.drawText (mode == Mode::Edit ? "EDIT PRESET" : "SAVE PRESET", titleArea, juce::Justification::centredLeft, false);
    if (mode == Mode::Edit)
        g.drawText (textOf (vela::db::fileStemOf (editPath)).toUpperCase(), titleArea, juce::Justification::centredRight, false);

    g.setColour (secondary);
    g.setFont (browser.font (12.0f, true));
    g.drawText ("NAME", nameLabel, juce::Justification::centredLeft, false);
    g.drawText ("AUTHOR", authorLabel, juce::Justification::centredLeft, false);
    g.drawText ("TAGS", tagsLabel, juce::Justification::centredLeft, false);
    g.drawText ("DESCRIPTION", descriptionLabel, juce::Justification::centredLeft, false);

    // The hint on one line where it fits, else its two halves one above the other.
    const auto hintFont = browser.font (kHintFontHeight, false);
    const auto hint = hintText();
    auto hintBox = hintArea();
    g.setFont (hintFont);
    if (textWidth (hintFont, hint) <= hintBox.getWidth())
        g.drawText (hint, hintBox, juce::Justification::centred, true);
    else
    {
        const auto halves = hintLines();
        const int lineHeight = juce::roundToInt (hintFont.getHeight());
        // Two lines: the box shrinks to two line heights around its centre and each half takes
        // one.
        hintBox = hintBox.withSizeKeepingCentre (hintBox.getWidth(), juce::jmin (hintBox.getHeight(), 2 * lineHeight));
        g.drawText (halves[0], hintBox.removeFromTop (hintBox.getHeight() / 2), juce::Justification::centred, true);
        g.drawText (halves[1], hintBox, juce::Justification::centred, true);
    }

    if (errorText.isNotEmpty())
    {
        g.setFont (browser.font (13.0f, false));
        // An armed overwrite shows in the secondary colour, any other error in the error colour.
        g.setColour (overwriteArmed ? secondary : browser.col (errorTextColourId));
        // 36 pixels ending 8 above the buttons, inside the 48 reserved for the error.
        juce::Rectangle<int> area (buttonRow.getX(), buttonRow.getY() - 44, buttonRow.getWidth(), 36);
        const auto lines = juce::StringArray::fromLines (shownError());

        // A failure may take both lines; a clash keeps to the first and says what it replaces on
        // the second, each line cut short with an ellipsis rather than spilling over.
        if (lines.size() == 1)
            g.drawFittedText (lines[0], area, juce::Justification::centredLeft, 2, 1.0f);
        else
        {
            g.drawFittedText (lines[0], area.removeFromTop (area.getHeight() / 2), juce::Justification::centredLeft, 1, 1.0f);
            g.drawFittedText (lines[1], area, juce::Justification::centredLeft, 1, 1.0f);
        }
    }
}

//==============================================================================
void PresetBrowser::beginEdit()
{
    const auto* selected = browserModel.selectedPreset();

    if (selected == nullptr)
    {
        // Nothing selected: the status says so and no form opens.
        setStatus ("Select a preset to edit", true);
        return;
    }

    const auto& row = *selected;

    if (row.isFactory)
    {
        // Factory presets are refused before the form opens.
        setStatus ("Factory presets cannot be edited", true);
        return;
    }

    // Editing starts from the row's own author, unlike beginSave, which uses the host's default.
    vela::db::PresetMeta meta;
    meta.name = row.name;
    meta.author = row.author;
    meta.description = row.description;
    meta.tags = row.tags;
    saveForm.open (SaveCard::Mode::Edit, meta, row.path);
}

void PresetBrowser::beginSave()
{
    vela::db::PresetMeta meta;

    // Without a current preset, the form starts with empty name, tags and description.
    if (currentRow)
    {
        meta.name = currentRow->name;
        meta.tags = currentRow->tags;
        meta.description = currentRow->description;
    }

    meta.author = host.defaultAuthor();
    saveForm.open (SaveCard::Mode::Save, meta, {});
}

void PresetBrowser::commitSave()
{
    const auto name = saveForm.nameInput.getText().trim().toStdString();
    // The overwrite was offered for the name that clashed; it never carries over to another name.
    const bool overwrite = saveForm.overwriteArmed && name == saveForm.armedName;
    const auto author = saveForm.authorInput.getText().trim().toStdString();
    const auto description = saveForm.descriptionInput.getText().trim().toStdString();
    // Text typed in the tag input but not yet a chip is added before the tags are read.
    saveForm.tagEditor.commitText();
    const auto tags = saveForm.tagEditor.tags();
    const bool editing = saveForm.mode == SaveCard::Mode::Edit;

    vela::db::SaveOptions options;
    options.overwrite = overwrite;
    vela::db::SaveResult result;

    if (editing)
    {
        vela::db::PresetMeta meta;
        meta.name = name;
        meta.author = author;
        meta.description = description;
        meta.tags = tags;
        // An edit rewrites only the metadata of editPath; the sound is not captured.
        result = library.updateMetadata (saveForm.editPath, meta, options);
    }
    else
    {
        vela::db::PresetDocument document;
        document.meta.product = host.productSlug();
        document.meta.pluginVersion = host.pluginVersion();
        document.meta.name = name;
        document.meta.author = author;
        document.meta.description = description;
        document.meta.tags = tags;
        document.data = host.captureState();
        result = library.save (document, options);
    }

    if (! result.success)
    {
        saveForm.errorText = textOf (result.error);
        // The card stays open; a taken name arms the overwrite for this exact name, so the next
        // commit with it passes overwrite = true.
        saveForm.overwriteArmed = result.nameTaken;
        saveForm.armedName = result.nameTaken ? name : std::string();
        saveForm.replacedText = result.nameTaken ? "replaces \"" + textOf (result.takenName) + "\" ("
                                                       + textOf (std::string (vela::db::fileNameOf (result.path))) + ")"
                                                 : juce::String();
        saveForm.setPrimaryText();
        // Relayout, since a non-empty error reserves more space above the buttons.
        saveForm.resized();
        saveForm.repaint();
        return;
    }

    saveForm.setVisible (false);
    host.authorUsed (author);

    if (! editing)
    {
        // The sound is the saved preset now: the bar and the next save start from it.
        auto saved = library.byPath (result.path);
        // Not yet in the index: a row with just path, name and author stands in until the next
        // scan indexes it.
        if (! saved)
        {
            // Written, but indexed by the next scan.
            saved = vela::db::PresetRow {};
            saved->path = result.path;
            saved->name = name;
            saved->author = author;
        }
        host.presetSaved (saved->name);
        currentRow = saved;

        if (onPresetSaved)
            onPresetSaved (*saved);
    }
    else if (currentRow && saveForm.editPath == currentRow->path)
    {
        if (auto row = library.byPath (result.path))
            currentRow = *row;
    }

    refreshNow();

    // The list selection follows only when the written path is among the refreshed results.
    if (browserModel.selectPath (result.path))
        syncListSelection();

    // An empty name is reported as Untitled.
    setStatus ((editing ? "Updated " : "Saved ") + (name.empty() ? juce::String ("Untitled") : textOf (name)), false);
    focusSearch();
}

void PresetBrowser::pushSaveCardColours()
{
    const auto accent = col (accentColourId);
    const auto accentInk = readableInk (accent);

    for (auto* field : { &saveForm.nameInput, &saveForm.authorInput, &saveForm.descriptionInput })
        styleInput (*field);

    auto& c = saveForm.tagEditor.colours;
    const auto inputBackground = col (inputBackgroundColourId);
    const auto listBackground = col (listBackgroundColourId);
    c.background = inputBackground;
    c.outline = fieldOutline();
    c.chipFill = col (activeChipColourId);
    c.chipText = readableInk (c.chipFill);
    // The chip outline is the chip's text colour at half opacity (0x80).
    c.chipOutline = c.chipText.withAlpha (static_cast<juce::uint8> (0x80));
    c.inputBackground = inputBackground;
    c.inputText = fullTextInk (col (inputTextColourId), inputBackground);
    c.accent = accent;
    c.listBackground = listBackground;
    c.listOutline = col (lineColourId);
    // The suggestion text is lifted to kMinimumTextContrast against the popup list's background.
    c.suggestionText = ensureContrast (col (inputTextColourId), listBackground, kMinimumTextContrast);
    c.highlightedFill = accent;
    c.highlightedText = accentInk;
    c.placeholder = placeholderInk (col (secondaryTextColourId), c.inputText, inputBackground);
    // The tag editor applies the colours only when repushColours runs after the struct is filled.
    saveForm.tagEditor.repushColours();

    saveForm.primaryButton.setColour (juce::TextButton::buttonColourId, accent);
    saveForm.primaryButton.setColour (juce::TextButton::buttonOnColourId, accent);
    saveForm.primaryButton.setColour (juce::TextButton::textColourOffId, accentInk);
    saveForm.primaryButton.setColour (juce::TextButton::textColourOnId, accentInk);
    // Cancel has no fill until pressed, then takes the accent with its readable ink.
    saveForm.cancelButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    saveForm.cancelButton.setColour (juce::TextButton::buttonOnColourId, accent);
    saveForm.cancelButton.setColour (juce::TextButton::textColourOffId, col (secondaryTextColourId));
    saveForm.cancelButton.setColour (juce::TextButton::textColourOnId, accentInk);
    saveForm.repaint();
}

} // namespace vela::ui::presets
