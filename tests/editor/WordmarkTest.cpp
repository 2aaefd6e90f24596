/*
 * Checks the wordmark that draws the word in one of the embedded gothic faces and switches to
 * another on each glitch. Most tests build it through pinned, which replaces chooseIndex with a
 * fixed position so picks are predictable, then call startGlitch and swapTimerTick by hand instead
 * of waiting for the timer. With no candidate left to choose, or with bytes that give no typeface,
 * the fallback face is used and the text is shown in capitals. Rendering tests paint onto a
 * transparent image with the theme's gradient and accents at the header logo's baseline.
 */
#include "editor/HavoclineTheme.h"
#include "editor/HeaderLogo.h"
#include "editor/Wordmark.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
class WordmarkTest : public ::testing::Test
{
protected:
    // Declared first, so it is set up before the members below build the theme, the gradient and a
    // HeaderLogo.
    juce::ScopedJuceInitialiser_GUI gui;
    HavoclineTheme theme;
    juce::ColourGradient gradient = HeaderLogo::gradient (ThemeInks::of (theme), 0.3);
    float baseline = HeaderLogo().wordBaseline();

    /** The word alone on a transparent 243 x 80 image at @p scale. */
    juce::Image render (const Wordmark& wordmark, int scale = 1) const
    {
        // Cleared to transparent, so only the word's own ink has any alpha; the image is scale
        // times larger while the transform keeps the drawing in logical coordinates.
        juce::Image image (juce::Image::ARGB, 243 * scale, 80 * scale, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
        wordmark.paint (g, gradient, theme.accent, theme.accentDist, baseline);
        return image;
    }

    /** A wordmark showing candidate @p position of @p candidates. */
    static std::unique_ptr<Wordmark> pinned (std::vector<Wordmark::Candidate> candidates, int position)
    {
        auto wordmark = std::make_unique<Wordmark> (std::move (candidates));
        // Each pick now returns position whatever the count, and pickStartFace makes the start
        // pick again with it, replacing the pick made by the constructor.
        wordmark->chooseIndex = [position] (int) { return position; };
        wordmark->pickStartFace();
        return wordmark;
    }
};

juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    // The union of every pixel with any alpha; it stays empty when nothing is inked.
    juce::Rectangle<int> inked;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                inked = inked.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : inked.getUnion ({ x, y, 1, 1 });
    return inked;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Compares over a's size; every pair compared here is rendered at the same size.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

Wordmark::Candidate realCandidate (int position)
{
    // at throws std::out_of_range for a position past the embedded list.
    return Wordmark::embeddedCandidates().at (static_cast<size_t> (position));
}
} // namespace

TEST_F (WordmarkTest, CandidatesAreTheGothicResourcesInResourceOrder)
{
    const auto candidates = Wordmark::embeddedCandidates();
    // At least two, so a glitch always has a face other than the last one.
    ASSERT_GE (candidates.size(), 2u);

    for (size_t i = 0; i < candidates.size(); ++i)
    {
        EXPECT_TRUE (candidates[i].fileName.startsWith ("gothic-"));
        EXPECT_GT (candidates[i].size, 0u);
        // Indices must rise strictly, so the resource order is kept and no index repeats.
        if (i > 0)
            EXPECT_GT (candidates[i].index, candidates[i - 1].index);
    }
}

TEST_F (WordmarkTest, SuccessiveGlitchesNeverPickTheSameFace)
{
    Wordmark wordmark; // the real candidates and the system random generator
    const auto candidates = Wordmark::embeddedCandidates();
    std::set<int> seen;

    // 300 rounds with the real random choice: each must leave the last face and never land on the
    // fallback, and together they must reach every candidate.
    for (int round = 0; round < 300; ++round)
    {
        const auto before = wordmark.getLastFaceIndex();
        wordmark.startGlitch();
        ASSERT_NE (wordmark.getLastFaceIndex(), before) << round;
        ASSERT_NE (wordmark.getGlitchFace(), wordmark.getFallbackFace()) << round;
        seen.insert (wordmark.getLastFaceIndex());
    }

    EXPECT_EQ (seen.size(), candidates.size());
}

TEST_F (WordmarkTest, WithNoOtherFaceToChooseTheFallbackIsShownInCapitals)
{
    int choices = 0;

    Wordmark none ({});
    EXPECT_EQ (none.getNameFace(), none.getFallbackFace());
    EXPECT_EQ (none.getText(), "DISTORTION");
    EXPECT_EQ (none.getLastFaceIndex(), -1);

    // One candidate: the first pick takes it; the next has only the last face left.
    Wordmark one ({ realCandidate (2) });
    // Set after construction, so the pick made then is not counted in choices.
    one.chooseIndex = [&choices] (int count) { return ++choices, count - 1; };
    EXPECT_EQ (one.getLastFaceIndex(), realCandidate (2).index);
    EXPECT_EQ (one.getText(), "Distortion");

    // The only candidate is already the last face, so the fallback is used without calling
    // chooseIndex, and the last index is kept.
    one.startGlitch();
    EXPECT_EQ (one.getGlitchFace(), one.getFallbackFace());
    EXPECT_EQ (one.getLastFaceIndex(), realCandidate (2).index);
    EXPECT_EQ (choices, 0);
}

TEST_F (WordmarkTest, BytesThatAreNoTypefaceGiveTheFallbackAndKeepTheLastFace)
{
    const auto good = realCandidate (0);
    const char garbage[] = "certainly not a font file, though long enough for a header";
    const auto* goodBytes = static_cast<const juce::uint8*> (good.data);

    // Text that is no font, a real file cut to 200 or 12 bytes, and no data at all.
    const std::vector<Wordmark::Candidate> badOnes {
        { 40, "gothic-garbage.ttf", garbage, sizeof (garbage) },
        { 41, "gothic-truncated.ttf", good.data, 200 },
        { 42, "gothic-header-only.ttf", goodBytes, 12 },
        { 43, "gothic-empty.ttf", nullptr, 0 },
    };

    for (const auto& bad : badOnes)
    {
        auto wordmark = pinned ({ good, bad }, 0);
        ASSERT_EQ (wordmark->getLastFaceIndex(), good.index) << bad.fileName;

        wordmark->startGlitch(); // only the bad one is left to choose
        EXPECT_EQ (wordmark->getGlitchFace(), wordmark->getFallbackFace()) << bad.fileName;
        EXPECT_EQ (wordmark->getLastFaceIndex(), good.index) << bad.fileName;

        // startGlitch sets step 0, so six ticks reach step 6, where the shown face switches to the
        // glitch face.
        for (int step = 0; step < 6; ++step)
            wordmark->swapTimerTick();
        EXPECT_EQ (wordmark->getNameFace(), wordmark->getFallbackFace()) << bad.fileName;
        EXPECT_EQ (wordmark->getText(), "DISTORTION") << bad.fileName;
    }
}

TEST_F (WordmarkTest, SwapTimerRunsTwelveStepsSwitchingFaceAtSixThenIdlesFiveSeconds)
{
    auto wordmark = pinned (Wordmark::embeddedCandidates(), 1);
    int repaints = 0;
    wordmark->onRepaint = [&repaints] { ++repaints; };
    ASSERT_TRUE (wordmark->isSwapTimerRunning());
    // Idle means a 5000 ms interval and step -1 until the first tick starts a glitch.
    EXPECT_EQ (wordmark->getSwapTimerInterval(), 5000);
    EXPECT_EQ (wordmark->getGlitchStep(), -1);

    const auto shown = wordmark->getNameFace();
    wordmark->swapTimerTick();
    EXPECT_EQ (wordmark->getGlitchStep(), 0);
    EXPECT_EQ (wordmark->getSwapTimerInterval(), 30);
    const auto next = wordmark->getGlitchFace();
    ASSERT_NE (next, shown);

    // Steps 1 to 5 keep the old face, step 6 onwards shows the new one, and every step runs at 30
    // ms.
    for (int step = 1; step <= 11; ++step)
    {
        wordmark->swapTimerTick();
        EXPECT_EQ (wordmark->getGlitchStep(), step);
        EXPECT_EQ (wordmark->getSwapTimerInterval(), 30);
        EXPECT_EQ (wordmark->getNameFace(), step < 6 ? shown : next) << step;
    }

    // The thirteenth tick ends the glitch and returns to idle; the 13 repaints are one per tick.
    wordmark->swapTimerTick();
    EXPECT_EQ (wordmark->getGlitchStep(), -1);
    EXPECT_EQ (wordmark->getSwapTimerInterval(), 5000);
    EXPECT_EQ (wordmark->getNameFace(), next);
    EXPECT_EQ (repaints, 13);
}

TEST_F (WordmarkTest, AFacePickedAgainIsTheTypefaceMadeAtConstruction)
{
    auto wordmark = pinned (Wordmark::embeddedCandidates(), 0);
    const auto first = wordmark->getNameFace();

    wordmark->startGlitch(); // candidate 0 is the last face: position 0 now means candidate 1
    const auto second = wordmark->getGlitchFace();
    ASSERT_NE (second, first);
    wordmark->startGlitch(); // candidate 1 is the last face: position 0 is candidate 0 again

    EXPECT_EQ (wordmark->getGlitchFace(), first) << "the same typeface object, not a new one";
    // A new start pick at position 0 also lands on that same face.
    wordmark->pickStartFace();
    EXPECT_EQ (wordmark->getNameFace(), first);
}

TEST_F (WordmarkTest, StartGlitchDuringAGlitchRestartsAtStepZeroWithANewFace)
{
    auto wordmark = pinned (Wordmark::embeddedCandidates(), 0);
    // Always takes the last open candidate, so a restart picks a face other than the one just
    // chosen.
    wordmark->chooseIndex = [] (int count) { return count - 1; };
    wordmark->startGlitch();
    for (int step = 0; step < 4; ++step)
        wordmark->swapTimerTick();
    ASSERT_EQ (wordmark->getGlitchStep(), 4);

    const auto first = wordmark->getLastFaceIndex();
    wordmark->startGlitch(); // as after a preset load
    EXPECT_EQ (wordmark->getGlitchStep(), 0);
    EXPECT_EQ (wordmark->getSwapTimerInterval(), 30);
    EXPECT_NE (wordmark->getLastFaceIndex(), first);
}

TEST_F (WordmarkTest, StepZeroDrawsTheWordUnshiftedAndEveryStepTheSameEachTime)
{
    auto wordmark = pinned (Wordmark::embeddedCandidates(), 3);
    const auto idle = render (*wordmark);

    wordmark->startGlitch();
    const auto stepZero = render (*wordmark);

    // No ink where the idle word has none; the idle word's solid pixels are unchanged (only
    // its anti-aliased edges take a tint of the ghosts drawn beneath).
    int solid = 0;
    for (int y = 0; y < idle.getHeight(); ++y)
        for (int x = 0; x < idle.getWidth(); ++x)
        {
            const auto expected = idle.getPixelAt (x, y);
            if (expected.getAlpha() == 0)
                ASSERT_EQ (stepZero.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
            else if (expected.getAlpha() == 255 && ++solid)
                ASSERT_EQ (stepZero.getPixelAt (x, y), expected) << x << ", " << y;
        }
    // More than 100 solid pixels, so the comparison above covered real ink.
    EXPECT_GT (solid, 100);

    for (int step = 1; step <= 9; ++step)
    {
        wordmark->swapTimerTick();
        if (step % 3 != 0)
            continue;

        // At steps 3, 6 and 9 the word must draw the same on two paints, and differently from an
        // idle wordmark pinned to the same position.
        const auto once = render (*wordmark, 3);
        EXPECT_TRUE (samePixels (once, render (*wordmark, 3))) << step;
        EXPECT_FALSE (samePixels (once, render (*pinned (Wordmark::embeddedCandidates(), 3), 3))) << step;
    }
}

TEST_F (WordmarkTest, EveryFaceFitsTheWordIn116By20LogicalPixels)
{
    auto candidates = Wordmark::embeddedCandidates();

    // One round more than there are candidates; the extra round uses an empty list.
    for (int position = 0; position <= static_cast<int> (candidates.size()); ++position)
    {
        // The last round has no candidates: the fallback face in capitals.
        auto wordmark = position < static_cast<int> (candidates.size()) ? pinned (candidates, position) : pinned ({}, 0);
        const auto ink = inkBounds (render (*wordmark));
        SCOPED_TRACE (wordmark->getNameFace()->getName());

        // The ink must start at x 117 or later, end by x 236, and reach no more than 12 pixels
        // below the rounded-up baseline.
        EXPECT_GE (ink.getX(), 117);
        EXPECT_LE (ink.getRight(), 119 + 117);
        EXPECT_LE (ink.getBottom(), juce::roundToInt (std::ceil (baseline)) + 12);

        const juce::Font font (juce::Font (wordmark->getNameFace()).withHeight (wordmark->getFontHeight()));
        // The text at the face's chosen height must fit within maxWidth, with 0.001 allowed for
        // rounding.
        EXPECT_LE (font.getStringWidthFloat (wordmark->getText()), Wordmark::maxWidth + 0.001f);

        // The outline of a capital H measures the cap height against maxCapitalHeight.
        juce::GlyphArrangement capital;
        capital.addLineOfText (font, "H", 0.0f, 0.0f);
        juce::Path outline;
        capital.createPath (outline);
        EXPECT_LE (outline.getBounds().getHeight(), Wordmark::maxCapitalHeight + 0.001f);
    }
}
