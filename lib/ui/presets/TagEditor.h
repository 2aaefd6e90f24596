#pragma once

#include "ui/RetiredComponents.h"
#include "ui/TextField.h"
#include "ui/presets/ChipLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vela::ui::presets
{

/** A chip editor for a preset's tags: one removable chip per tag, then a text input whose text
    becomes tags on Return or a comma, with a list of matching known tags below it (above it where
    the parent has no room below). Return takes the highlighted suggestion; the exact match, else
    the first that starts with the typed text, is highlighted as the list opens. The list is a
    hidden child of the component given to the constructor, which must outlive the editor.
    Chips replaced while their own click runs are deleted after it has returned. Message thread. */
class TagEditor : public juce::Component
{
public:
    /** The tag input: Return, Tab, Escape, arrows, Backspace and comma drive the tags and the list. */
    class Input : public vela::ui::TextField
    {
    public:
        explicit Input (TagEditor& owner);
        bool keyPressed (const juce::KeyPress&) override;
        void focusLost (FocusChangeType) override;

    private:
        TagEditor& editor;
    };

    /** The suggestion list under the input. */
    class Popup : public juce::Component
    {
    public:
        explicit Popup (TagEditor& owner);
        void paint (juce::Graphics&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;

        /** The row under a y position, -1 when none. */
        int rowAt (int y) const;

    private:
        TagEditor& editor;
    };

    /** The colours the editor paints with; the browser sets them. */
    struct Colours
    {
        juce::Colour background { 0xFF0C040F }, outline { 0xFF3C2148 };
        juce::Colour chipFill { 0xFFFFE135 }, chipOutline { 0x80121216 }, chipText { 0xFF121216 };
        juce::Colour inputBackground { 0xFF0C040F }, inputText { 0xFFF2EAF4 }, accent { 0xFFFFE135 };
        juce::Colour listBackground { 0xFF241030 }, listOutline { 0xFF3C2148 }, suggestionText { 0xFFF2EAF4 };
        juce::Colour highlightedFill { 0xFFFFE135 }, highlightedText { 0xFF121216 }, placeholder { 0xFFBFA9C9 };
    };

    static constexpr int kMaxSuggestions = 6;
    static constexpr int kSuggestionHeight = 24;
    /** The height that shows a line of chips and the input line below it whole. */
    static constexpr int kMinimumHeight = 78;

    explicit TagEditor (juce::Component& popupParent);
    ~TagEditor() override;

    /** The font of a height and weight; when empty, the kit's body font. */
    std::function<juce::Font (float height, bool bold)> fontFunction;
    /** The colour of a tag's chip; when empty, the chip colours apply. */
    std::function<juce::Colour (const std::string& tag)> tagColourFunction;
    /** Shift+Return: the owner commits the form. */
    std::function<void()> onSubmit;
    /** Escape with no list showing: the owner closes the form. */
    std::function<void()> onEscape;

    Colours colours;

    /** Appends a trimmed tag unless it is empty or already there (case ignored); a known tag
        of the same letters gives its spelling. */
    void addTag (std::string tag);
    void removeTag (std::size_t index);
    /** Removes every tag. */
    void clearTags();
    /** The typed text becomes tags (split at commas); the input is cleared. */
    void commitText();
    void acceptSuggestion (int index);
    void updateSuggestions();
    void showPopup();
    void hidePopup();
    void rebuildChips();
    void layoutFlow();
    void repushColours();
    void setKnownTags (std::vector<std::string> tags);

    const std::vector<std::string>& tags() const noexcept { return tagList; }
    const std::vector<std::string>& suggestionList() const noexcept { return suggestions; }
    int highlightedSuggestion() const noexcept { return highlighted; }
    Input& input() noexcept { return textInput; }
    Popup& popup() noexcept { return list; }
    const std::vector<std::unique_ptr<juce::TextButton>>& chipButtons() const noexcept { return chips; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

private:
    friend class Input;
    friend class Popup;

    juce::Font fontOf (float height, bool bold) const;
    void highlight (int index);

    ChipLookAndFeel chipLook; // declared first, so it outlives every chip
    vela::ui::RetiredComponents retired;
    std::vector<std::string> tagList;
    std::vector<std::string> knownTags;
    std::vector<std::unique_ptr<juce::TextButton>> chips;
    std::vector<std::string> suggestions;
    int highlighted = -1;
    Input textInput;
    Popup list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagEditor)
};

} // namespace vela::ui::presets
