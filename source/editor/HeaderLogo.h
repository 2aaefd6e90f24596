#pragma once

#include "editor/ThemeStyling.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Velatone's mark: the word "VELA" in wide, sail-cut capitals on the baseline y = 164.3,
    riding a swept hull stroke that reaches down to y = 293. One path, view box 12 87 583 206,
    filled in "currentColor". */
inline constexpr const char* kVelatoneLogoSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="12 87 583 206" fill="currentColor">)"
    R"(<path d="M12 87H38L72 142.9L106 87H132L85 164.3H59Z)"
    R"(M178 87H278V105H202V116.65H266V134.65H202V146.3H278V164.3H178Z)"
    R"(M324 87H348V146.3H414V164.3H324Z)"
    R"(M514 87H541L595 164.3H567L554.2 146H500.8L488 164.3H460Z)"
    R"(M527.5 107.8L512 130H543Z)"
    R"(M12 184C60 260 130 293 220 293C360 293 500 250 595 172C490 236 350 262 220 262C140 262 70 240 12 184Z"/>)"
    R"(</svg>)";

/** The logo at the top left of the editor's header, filled with the scrolling colour gradient
    it shares with the wordmark. Works in the editor's logical coordinates. Message thread. */
class HeaderLogo
{
public:
    /** The logo's view box, in its own coordinates. */
    static constexpr float viewBoxX = 12.0f, viewBoxY = 87.0f, viewBoxWidth = 583.0f, viewBoxHeight = 206.0f;
    /** The baseline the letters sit on, in the logo's own coordinates. */
    static constexpr float letterBaseline = 164.3f;

    /** The logical rectangle the logo is fitted into: left-aligned, vertically centred. */
    static juce::Rectangle<float> area() { return { 32.0f, 36.0f, 79.0f, 28.0f }; }

    /** Fills the logo's outline with @p gradient. The artwork is rebuilt only when @p accent
        differs from the last one painted with. */
    void paint (juce::Graphics& g, juce::Colour accent, const juce::ColourGradient& gradient);

    /** The letters' baseline in logical coordinates (about 46.52): where the wordmark sits. */
    float wordBaseline() const;

    /** The transform that fits the logo's view box into area(). */
    static juce::AffineTransform viewBoxFit();

    /** The logo and wordmark gradient at @p phase (0 … 1): 15 stops at j / 14 cycling through
        the seven gradient inks, running horizontally from 32 − 203·phase over 406 pixels, so
        one colour cycle is 203 pixels wide. */
    static juce::ColourGradient gradient (const ThemeInks& inks, double phase);

    /** The gradient's phase at the clock reading @p milliseconds: one cycle every 4 seconds. */
    static double phaseAt (double milliseconds);

private:
    std::unique_ptr<juce::Drawable> drawable;
    juce::Colour drawableAccent;
    juce::Path outline;
    juce::AffineTransform fit;
};
