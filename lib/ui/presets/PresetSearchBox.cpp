/*
 * Makes the browser's search field its keyboard front end. The command-key D shortcut and
 * unmodified navigation keys are sent straight to the owning PresetBrowser and consumed. Every
 * other key is edited as text and then tells the browser the search may have changed. The field is
 * single-line with no popup menu, so Return reaches keyPressed instead of inserting a newline.
 */
#include "ui/presets/PresetSearchBox.h"

#include "ui/presets/PresetBrowser.h"

namespace vela::ui::presets
{

namespace
{
// Rows moved per Page Up or Page Down: from row 3, Page Down asks the browser to move by 10, to
// row 13.
constexpr int kPageStep = 10;
} // namespace

PresetSearchBox::PresetSearchBox (PresetBrowser& owner) : browser (owner)
{
    setMultiLine (false);
    setReturnKeyStartsNewLine (false);
    setPopupMenuEnabled (false);
    setPlaceholder ("Search presets by name, author or tag", juce::Colours::grey);
}

bool PresetSearchBox::keyPressed (const juce::KeyPress& key)
{
    // Tested before the modifier check below, since it is the one handled key that carries a
    // modifier.
    if (key == juce::KeyPress ('d', juce::ModifierKeys::commandModifier, 0))
        return browser.toggleFavouriteSelected(), true;

    // Navigation keys act only without modifiers, so Shift+Up and the like fall through to the
    // text editor.
    if (key.getModifiers().isAnyModifierKeyDown() == false)
    {
        const int code = key.getKeyCode();

        if (code == juce::KeyPress::upKey)
            return browser.moveSelectionBy (-1), true;
        if (code == juce::KeyPress::downKey)
            return browser.moveSelectionBy (1), true;
        if (code == juce::KeyPress::pageUpKey)
            return browser.moveSelectionBy (-kPageStep), true;
        if (code == juce::KeyPress::pageDownKey)
            return browser.moveSelectionBy (kPageStep), true;
        if (code == juce::KeyPress::returnKey)
            return browser.loadSelected(), true;
        if (code == juce::KeyPress::escapeKey)
            return browser.closeAction(), true;
    }

    // Every key not consumed above ends here, even one that changes nothing, and the browser is
    // told either way.
    const bool used = juce::TextEditor::keyPressed (key);
    // The text editor reports its change later, from a message; the debounce starts now.
    browser.searchTextChanged();
    return used;
}

} // namespace vela::ui::presets
