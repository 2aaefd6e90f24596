#pragma once

#include "ui/ButtonPopAnimation.h"
#include "ui/IconButton.h"
#include "ui/NeoLookAndFeel.h"

#include <memory>

/** The editor's neo-style icon button (settings, undo, redo): a neo block that lifts on hover
    and sinks on press, with a single-colour SVG icon whose ink fades from textColourOffId to
    textColourOnId as the pointer comes over it, faded while disabled. Message thread. */
class NeoIconButton : public vela::ui::IconButton
{
public:
    /** @p svg is copied; @p padding is subtracted from the face's smaller side for the icon. */
    NeoIconButton (const juce::String& name, const juce::String& svg, float padding);
    ~NeoIconButton() override;

    /** The hover and press animation, for driving its frames directly (tests, snapshots). */
    vela::ui::ButtonPopAnimation& getPopAnimation() noexcept { return *pop; }

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    vela::ui::NeoLookAndFeel look;
    std::unique_ptr<vela::ui::ButtonPopAnimation> pop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NeoIconButton)
};
