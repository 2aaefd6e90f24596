#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <functional>
#include <vector>

/** The product word "Distortion" right of the header's logo, in a display typeface picked at
    random from the embedded "gothic-" faces. Every five seconds (and on startGlitch(), after
    each preset load) it glitches for 360 ms: twelve 30 ms steps in which horizontal slices
    jump sideways with two coloured ghosts and some drop out; at step 6 the word takes a newly
    picked face, never the one shown before. Message thread. */
class Wordmark
{
public:
    /** A face the word may be drawn in: its resource index, the file name it was made from and
        its bytes (not copied; they must outlive the Wordmark). */
    struct Candidate
    {
        int index = -1;
        juce::String fileName;
        const void* data = nullptr;
        std::size_t size = 0;
    };

    /** Every embedded resource whose file name starts with "gothic-", in resource order. */
    static std::vector<Candidate> embeddedCandidates();

    /** Makes the typeface of every candidate once, picks the first face from @p candidates,
        falling back to @p fallback (by default the embedded Baloo 2 ExtraBold), and starts the
        5000 ms swap timer. */
    explicit Wordmark (std::vector<Candidate> candidates = embeddedCandidates(), juce::Typeface::Ptr fallback = nullptr);
    ~Wordmark();

    /** Returns a uniformly chosen number in 0 … count − 1; the default asks the process's
        system random generator. Tests and snapshots set their own. */
    std::function<int (int count)> chooseIndex;

    /** Called whenever the word must be repainted; the owner repaints the header. */
    std::function<void()> onRepaint;

    /** A face from the candidates other than the last one picked, chosen with chooseIndex and
        remembered as the last one picked. @p fallback when there is none to choose or its
        bytes do not make a typeface (the last pick then stays as it was). */
    juce::Typeface::Ptr pickNameFace (juce::Typeface::Ptr fallback);

    /** Repeats the start-up pick: forgets the last face, picks the shown face anew through
        chooseIndex, ends any glitch and restarts the swap timer at 5000 ms. */
    void pickStartFace();

    /** Starts a glitch at step 0 with a newly picked face (also when one is running). */
    void startGlitch();

    /** The swap timer's tick: starts a glitch when idle, else advances it by one step, takes
        the new face at step 6 and goes idle for 5000 ms after step 11. Then repaints. */
    void swapTimerTick();

    /** Draws the word on @p baseline from x = 119 in logical coordinates, filled with
        @p gradient; while glitching the ghosts are @p accent and @p accentDist. */
    void paint (juce::Graphics& g, const juce::ColourGradient& gradient, juce::Colour accent, juce::Colour accentDist,
                float baseline) const;

    /** The widest the word is drawn, and the highest its capitals, in logical pixels. */
    static constexpr float maxWidth = 116.0f, maxCapitalHeight = 20.0f;
    /** Where the word starts, in logical coordinates. */
    static constexpr float left = 119.0f;

    juce::Typeface::Ptr getNameFace() const { return nameFace.face; }
    juce::Typeface::Ptr getGlitchFace() const { return glitchFace.face; }
    juce::Typeface::Ptr getFallbackFace() const { return fallbackFace; }
    /** Resource index of the last successful pick; −1 before the first. */
    int getLastFaceIndex() const { return lastFaceIndex; }
    /** −1 when idle, else 0 … 11. */
    int getGlitchStep() const { return glitchStep; }
    /** The text shown: "DISTORTION" in the fallback face, else "Distortion". */
    const juce::String& getText() const { return nameFace.text; }
    /** The font height the shown word is drawn at. */
    float getFontHeight() const { return nameFace.height; }
    bool isSwapTimerRunning() const { return swapTimer.isTimerRunning(); }
    int getSwapTimerInterval() const { return swapTimer.getTimerInterval(); }

private:
    /** A face with the word laid out in it once: its outline and glyph box relative to the
        start of the baseline. Made when a face is picked, so painting and the 30 ms steps only
        draw. */
    struct Layout
    {
        juce::Typeface::Ptr face;
        juce::String text;
        float height = 0.0f;
        juce::Path outline;
        juce::Rectangle<float> glyphBox;
    };

    class SwapTimer : public juce::Timer
    {
    public:
        explicit SwapTimer (Wordmark& w) : owner (w) {}
        void timerCallback() override { owner.swapTimerTick(); }

    private:
        Wordmark& owner;
    };

    Layout layoutFor (juce::Typeface::Ptr face) const;
    void repaint() const;

    std::vector<Candidate> candidates;
    /** The typeface of each candidate, made at construction so that picks only choose; null
        where the bytes make no typeface. */
    std::vector<juce::Typeface::Ptr> candidateFaces;
    juce::Typeface::Ptr fallbackFace;
    Layout nameFace, glitchFace;
    int lastFaceIndex = -1;
    int glitchStep = -1;
    SwapTimer swapTimer { *this };
};
