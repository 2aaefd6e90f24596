/*
 * Draws a word in one of several embedded fonts and glitches it from time to time. Construction
 * checks each candidate's bytes, makes its typeface once and picks a starting face. A single timer
 * then alternates between a 5000 ms idle wait and 30 ms glitch steps, and swaps in the face picked
 * at step 0 when step 6 is reached. Each pick passes through layoutFor, which sizes and outlines
 * the word once, so paint only fills cached paths, cut into slices by a pattern seeded from the
 * step number.
 */
#include "editor/Wordmark.h"

#include "ui/Fonts.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr int kGlitchSteps = 12;
constexpr int kSwapStep = 6;
constexpr int kIdleMilliseconds = 5000;
constexpr int kStepMilliseconds = 30;
constexpr int kSlices = 6;
constexpr juce::uint8 kGhostAlpha = 0x73;
constexpr float kMeasureHeight = 100.0f;
constexpr float kHeightWithoutWidth = 38.0f;

/** The glitch pattern's generator: a 48-bit linear congruential generator whose output is
    the upper 32 of the 48 bits as a fraction of 2^32. */
class PatternGenerator
{
public:
    // The seed is masked so the state starts within 48 bits; next keeps it there after each
    // multiply-add, which wraps modulo 2^64 before the mask.
    explicit PatternGenerator (std::uint64_t seed) : state (seed & mask) {}

    double next()
    {
        state = (state * 25214903917ull + 11ull) & mask;
        // Bits 16 to 47 divided by 2^32 give a value in [0, 1).
        return static_cast<double> (static_cast<std::uint32_t> (state >> 16)) / 4294967296.0;
    }

private:
    static constexpr std::uint64_t mask = (std::uint64_t { 1 } << 48) - 1;
    std::uint64_t state;
};

std::uint32_t readBigEndian32 (const juce::uint8* bytes)
{
    return (std::uint32_t (bytes[0]) << 24) | (std::uint32_t (bytes[1]) << 16) | (std::uint32_t (bytes[2]) << 8) | bytes[3];
}

/** Whether @p data holds a single TrueType or OpenType font whose table directory lies inside
    the data. JUCE's FreeType typeface dereferences a null face for bytes FreeType cannot open,
    so anything else must never reach Typeface::createSystemTypefaceFor. */
bool looksLikeFont (const void* data, std::size_t size)
{
    constexpr std::size_t headerSize = 12, recordSize = 16;

    if (data == nullptr || size < headerSize)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto version = readBigEndian32 (bytes);

    if (version != 0x00010000u && version != 0x4F54544Fu /* OTTO */ && version != 0x74727565u /* true */)
        return false;

    // The table count is the big-endian 16-bit value at bytes 4 and 5.
    const std::size_t numTables = (std::size_t (bytes[4]) << 8) | bytes[5];

    // The whole record array must fit before any record is read; e.g. 3 tables need at least 12 +
    // 3 × 16 = 60 bytes.
    if (numTables == 0 || size < headerSize + numTables * recordSize)
        return false;

    for (std::size_t i = 0; i < numTables; ++i)
    {
        const auto* record = bytes + headerSize + i * recordSize;
        // Offset and length are widened to 64 bits, so their sum cannot wrap for values near 2^32.
        const std::uint64_t offset = readBigEndian32 (record + 8);
        const std::uint64_t length = readBigEndian32 (record + 12);

        if (offset + length > size)
            return false;
    }

    return true;
}

juce::Typeface::Ptr makeTypeface (const Wordmark::Candidate& candidate)
{
    if (! looksLikeFont (candidate.data, candidate.size))
        return nullptr;

    auto typeface = juce::Typeface::createSystemTypefaceFor (candidate.data, candidate.size);

    // A typeface with an empty name counts as a failure, like bytes that make none.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;

    return typeface;
}
} // namespace

std::vector<Wordmark::Candidate> Wordmark::embeddedCandidates()
{
    std::vector<Candidate> result;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String fileName (BinaryData::originalFilenames[i]);

        if (! fileName.startsWith ("gothic-"))
            continue;

        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        // A negative resource size becomes 0, which looksLikeFont then rejects because it is under
        // 12 bytes.
        result.push_back ({ i, fileName, data, static_cast<std::size_t> (juce::jmax (0, size)) });
    }

    return result;
}

Wordmark::Wordmark (std::vector<Candidate> faces, juce::Typeface::Ptr fallback)
    : chooseIndex ([] (int count) { return juce::Random::getSystemRandom().nextInt (count); }),
      candidates (std::move (faces)),
      fallbackFace (fallback != nullptr ? fallback : vela::ui::fonts::baloo2ExtraBold())
{
    candidateFaces.reserve (candidates.size());
    // One entry is pushed per candidate, nulls included, so candidateFaces stays aligned with
    // candidates by position.
    for (const auto& candidate : candidates)
        candidateFaces.push_back (makeTypeface (candidate));

    pickStartFace();
}

Wordmark::~Wordmark()
{
    swapTimer.stopTimer();
}

juce::Typeface::Ptr Wordmark::pickNameFace (juce::Typeface::Ptr fallback)
{
    // The candidates without the first one that has the last face's index.
    const auto last = std::find_if (candidates.begin(), candidates.end(),
                                    [this] (const Candidate& c) { return c.index == lastFaceIndex; });
    // Example: with 4 candidates and the last pick at position 1, count is 3; choices 0, 1 and 2
    // map to positions 0, 2 and 3.
    const auto skipped = last == candidates.end() ? -1 : static_cast<int> (std::distance (candidates.begin(), last));
    const auto count = static_cast<int> (candidates.size()) - (skipped >= 0 ? 1 : 0);

    if (count <= 0)
        return fallback;

    // Out-of-range chooser results are clamped, and a missing chooser always gives 0.
    auto choice = juce::jlimit (0, count - 1, chooseIndex != nullptr ? chooseIndex (count) : 0);

    if (skipped >= 0 && choice >= skipped)
        ++choice;

    const auto position = static_cast<std::size_t> (choice);
    const auto& typeface = candidateFaces[position];

    // A candidate without a typeface yields the fallback and leaves lastFaceIndex unchanged.
    if (typeface == nullptr)
        return fallback;

    lastFaceIndex = candidates[position].index;
    return typeface;
}

void Wordmark::pickStartFace()
{
    // Forgetting the last pick lets the start pick choose any candidate, the current one included.
    lastFaceIndex = -1;
    nameFace = layoutFor (pickNameFace (fallbackFace));
    glitchStep = -1;
    swapTimer.startTimer (kIdleMilliseconds);
    repaint();
}

void Wordmark::startGlitch()
{
    // The glitch face is chosen and laid out now, but nameFace keeps the old word until step 6.
    glitchFace = layoutFor (pickNameFace (fallbackFace));
    glitchStep = 0;
    swapTimer.startTimer (kStepMilliseconds);
    repaint();
}

void Wordmark::swapTimerTick()
{
    if (glitchStep < 0)
    {
        startGlitch();
        return;
    }

    // Ticks raise the step from 1 to 11; the twelfth tick, 360 ms after the start, ends the glitch
    // and restores the idle interval.
    if (++glitchStep >= kGlitchSteps)
    {
        glitchStep = -1;
        swapTimer.startTimer (kIdleMilliseconds);
    }
    else if (glitchStep == kSwapStep)
    {
        nameFace = glitchFace;
    }

    repaint();
}

void Wordmark::repaint() const
{
    if (onRepaint != nullptr)
        onRepaint();
}

Wordmark::Layout Wordmark::layoutFor (juce::Typeface::Ptr face) const
{
    Layout layout;
    layout.face = face;
    // The comparison is by pointer, so only the fallback face itself gets the capitalised text.
    layout.text = (face == fallbackFace) ? "DISTORTION" : "Distortion";

    auto font = face != nullptr ? juce::Font (face).withHeight (kMeasureHeight) : vela::ui::fonts::title (kMeasureHeight);

    // Sized so that the word is at most maxWidth wide and its capitals at most maxCapitalHeight high.
    const auto width100 = font.getStringWidthFloat (layout.text);
    juce::GlyphArrangement capital;
    capital.addLineOfText (font, "H", 0.0f, 0.0f);
    juce::Path capitalOutline;
    capital.createPath (capitalOutline);
    const auto capitalHeight100 = capitalOutline.getBounds().getHeight();

    // Example: a word 232 px wide at height 100 gives 116 × 100 / 232 = 50; if the "H" is 70 px
    // high, the capital limit gives 20 × 100 / 70 ≈ 28.6, which wins.
    auto height = width100 > 1.0f ? maxWidth * kMeasureHeight / width100 : kHeightWithoutWidth;

    if (capitalHeight100 > 1.0f)
        height = juce::jmin (height, maxCapitalHeight * kMeasureHeight / capitalHeight100);

    font = font.withHeight (height);

    // A width measured at the new height need not scale exactly, so an overshoot is scaled down
    // once more.
    if (const auto width = font.getStringWidthFloat (layout.text); width > maxWidth)
    {
        height *= maxWidth / width;
        font = font.withHeight (height);
    }

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, layout.text, 0.0f, 0.0f);
    glyphs.createPath (layout.outline);
    layout.glyphBox = glyphs.getBoundingBox (0, -1, true);
    layout.height = height;
    return layout;
}

void Wordmark::paint (juce::Graphics& g, const juce::ColourGradient& gradient, juce::Colour accent, juce::Colour accentDist,
                      float baseline) const
{
    const auto& word = nameFace;

    if (glitchStep < 0)
    {
        g.setGradientFill (gradient);
        g.fillPath (word.outline, juce::AffineTransform::translation (left, baseline));
        return;
    }

    // Example: intensity is sin(π · step / 12), so it is 0 at step 0, 1 at step 6 and 0.5 at steps
    // 2 and 10.
    const auto intensity = std::sin (juce::MathConstants<double>::pi * glitchStep / kGlitchSteps);
    const auto box = word.glyphBox.translated (left, baseline).toDouble();
    // The slices cover the glyph box padded by 6 px left and right and 3 px top and bottom, cut
    // into kSlices equal bands.
    const auto x0 = box.getX() - 6.0;
    const auto y0 = box.getY() - 3.0;
    const auto sliceWidth = juce::jmax (0.0, box.getWidth() + 12.0);
    const auto sliceHeight = juce::jmax (0.0, box.getHeight() + 6.0) / kSlices;
    const auto split = 2.5 * intensity;
    const auto leftGhost = accent.withAlpha (kGhostAlpha);
    const auto rightGhost = accentDist.withAlpha (kGhostAlpha);

    // Seeding from the step gives the same slice pattern on every repaint within one step.
    PatternGenerator random (7919u * static_cast<std::uint64_t> (glitchStep) + 17u);

    for (int j = 0; j < kSlices; ++j)
    {
        const auto drop = juce::jmin (random.next(), 0.9999999);

        // A slice is skipped with probability 0.18 × intensity, e.g. 18% at step 6.
        if (drop < 0.18 * intensity)
            continue;

        const auto shift = random.next();
        // Example: shift 0.75 gives an offset of 3.5 px; at step 3 (intensity ≈ 0.707) the slice
        // moves about 2.5 px.
        const auto offset = shift > 0.9999999 ? 6.999998 : 7.0 * (2.0 * shift - 1.0);
        const auto dx = offset * intensity;

        const juce::Rectangle<int> slice (juce::roundToInt (x0), juce::roundToInt (y0 + j * sliceHeight),
                                          juce::roundToInt (sliceWidth), juce::roundToInt (sliceHeight + 0.5));

        // Restores the clip after each slice, so the next slice's clip does not stack on this one.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (slice);

        const auto at = [&] (double x) { return juce::AffineTransform::translation (static_cast<float> (left + x), baseline); };
        g.setColour (leftGhost);
        // The two ghosts are drawn 2.5 × intensity px either side of the slice offset, and the
        // gradient-filled word is drawn last, on top of them.
        g.fillPath (word.outline, at (dx - split));
        g.setColour (rightGhost);
        g.fillPath (word.outline, at (dx + split));
        g.setGradientFill (gradient);
        g.fillPath (word.outline, at (dx));
    }
}
