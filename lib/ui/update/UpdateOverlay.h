#pragma once

#include "ui/ButtonPopAnimation.h"
#include "ui/NeoLookAndFeel.h"
#include "ui/OpenUrl.h"
#include "update/UpdateClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <functional>
#include <string>

namespace vela::ui::update
{

/** The update notice: a dimmed backdrop over the whole window and a card with "UPDATE
    AVAILABLE", the version step, the release's headline and scrolling notes, and DOWNLOAD,
    WATCH VIDEO, LATER and SKIP VERSION. DOWNLOAD and WATCH VIDEO open their https links in the
    web browser and leave the notice open; LATER, SKIP VERSION, Escape and a click on the
    backdrop report through onExit. Its owner (UpdatePrompt) fills info, currentVersionText and
    the notes and lays it out. Message thread only. */
class UpdateOverlay : public juce::Component
{
public:
    /** How the user left the notice. */
    enum class Exit
    {
        Later = 0,
        SkipVersion = 1
    };

    /** Colours, resolved as the preset components resolve theirs (own colour, look and feel
        colour, base palette entry, built-in default). */
    enum ColourIds
    {
        backdropColourId = 0x6BC20000,      ///< backdrop, drawn at alpha 0xB8 (base entry 0)
        cardColourId = 0x6BC20001,          ///< card fill (base entry 1)
        accentColourId = 0x6BC20002,        ///< title bar, DOWNLOAD, button outlines (base entry 4)
        headlineColourId = 0x6BC20003,      ///< the headline (base entry 6)
        notesColourId = 0x6BC20004,         ///< the release notes (base entry 7)
        secondaryTextColourId = 0x6BC20005, ///< version step, secondary button text (base entry 8)
        outlineColourId = 0x6BC20006,       ///< card outline and drop shadow (base entry 9)
    };

    /** The release notes inside the scrolling viewport: laid out once for each text, width,
        font and colour, and drawn from that layout by every paint. */
    class NotesBody : public juce::Component
    {
    public:
        NotesBody();

        /** Lays @p text out at @p width unless the current layout is of the same text, width,
            font and colour, then sizes the body to the layout's height (at least @p minHeight). */
        void layOut (const juce::String& text, const juce::Font& font, juce::Colour colour, int width, int minHeight);

        /** The text and colour of the current layout. */
        const juce::String& getText() const noexcept { return text; }
        juce::Colour getColour() const noexcept { return colour; }

        /** How many layouts were made so far; a paint makes none. */
        int getLayoutCount() const noexcept { return layoutCount; }

        void paint (juce::Graphics&) override;

    private:
        juce::String text;
        juce::Font font;
        juce::Colour colour;
        int layoutWidth = -1;
        juce::TextLayout layout;
        int layoutCount = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotesBody)
    };

    /** The most release notes kept for display, in bytes of UTF-8. */
    static constexpr size_t kMaxNotesBytes = 64 * 1024;

    UpdateOverlay();
    ~UpdateOverlay() override;

    /** How the user left the notice. It is called after the handler that caused it has returned
        (from the message loop), so the owner may hide or destroy the overlay in it. */
    std::function<void (Exit)> onExit;

    /** The offered version. */
    VersionInfo info;
    /** The running version, shown before the arrow (nothing and no arrow when empty). */
    juce::String currentVersionText;

    /** Starts the browser for DOWNLOAD and WATCH VIDEO (vela::ui::openHttpsUrl). Tests replace it. */
    ProcessLauncher launchProcess = systemProcessLauncher();

    /** The card: at most 500 by 320, centred, at least 8 pixels from every edge. */
    juce::Rectangle<int> cardBounds() const;

    /** Colour @p id resolved as described at ColourIds. */
    juce::Colour col (int id) const;

    /** The interface's body face (vela::ui::fonts::body). */
    juce::Font font (float height, bool bold) const;

    /** Keeps @p notes (UTF-8) for display and lays them out. Notes longer than kMaxNotesBytes
        keep their whole lines up to that size, then "…". */
    void setNotes (const std::string& notes);

    /** The notes kept for display. */
    const juce::String& getNotes() const noexcept { return notesText; }

    /** Lays the notes out at the viewport's width (unless they already are) and sizes the notes
        body to them. */
    void layoutNotes();

    /** Pushes the resolved colours into the buttons and the notes; call after a theme change. */
    void repushWidgetColours();

    /** The buttons and the notes viewport, for the owner and for tests. */
    juce::TextButton& downloadButton() noexcept { return download; }
    juce::TextButton& watchVideoButton() noexcept { return watchVideo; }
    juce::TextButton& laterButton() noexcept { return later; }
    juce::TextButton& skipVersionButton() noexcept { return skipVersion; }
    juce::Viewport& notesViewport() noexcept { return notesView; }
    const NotesBody& notesBody() const noexcept { return body; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void lookAndFeelChanged() override;
    void colourChanged() override;
    void parentHierarchyChanged() override;

private:
    /** The kit's look with an accent outline around the transparent buttons. */
    class ButtonLookAndFeel : public vela::ui::NeoLookAndFeel
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    void exitWith (Exit exit);
    void openLink (const std::string& url);
    juce::String versionStepText() const;

    ButtonLookAndFeel kitLookAndFeel;
    juce::Viewport notesView;
    NotesBody body;
    juce::String notesText;
    juce::Font notesFont;
    juce::Colour notesColour;
    juce::TextButton download { "DOWNLOAD" };
    juce::TextButton watchVideo { "WATCH VIDEO" };
    juce::TextButton later { "LATER" };
    juce::TextButton skipVersion { "SKIP VERSION" };
    vela::ui::ButtonPopAnimation downloadPop { download };
    vela::ui::ButtonPopAnimation watchVideoPop { watchVideo };
    vela::ui::ButtonPopAnimation laterPop { later };
    vela::ui::ButtonPopAnimation skipVersionPop { skipVersion };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateOverlay)
};

} // namespace vela::ui::update
