#include "engine/DistortionProcessorMono.h"

#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kEnvelopeThreshold = 0.0001f;
constexpr float kCoefficientTolerance = 0.001f;
constexpr float kShortedToneCornerHz = 338627.5f;
constexpr float kToneRcSeconds = 2.0f * kPi * 100000.0f * 4.7e-9f;

/** A first-order section: b1 = -b0 for a high-pass, b1 = b0 for a low-pass. */
void setFirstOrder (DistortionProcessorMono::FilterSection& section, float b0, float b1, float a1) noexcept
{
    section.b0 = b0;
    section.b1 = b1;
    section.b2 = 0.0f;
    section.a1 = a1;
    section.a2 = 0.0f;
}

/** First-order bilinear low-pass with K = fs / (pi x corner); states cleared. */
void setLowPass (DistortionProcessorMono::FilterSection& section, float sampleRate, float cornerHz) noexcept
{
    const float k = sampleRate / (kPi * cornerHz);
    const float b = 1.0f / (1.0f + k);
    setFirstOrder (section, b, b, (1.0f - k) / (1.0f + k));
    section.clearState();
}

/** First-order high-pass from c = fs / (2 pi corner). */
void setHighPass (DistortionProcessorMono::FilterSection& section, float c) noexcept
{
    const float b0 = c / (1.0f + c);
    setFirstOrder (section, b0, -b0, (1.0f - c) / (1.0f + c));
}

float clampUnit (float value) noexcept { return std::clamp (value, -1.0f, 1.0f); }
} // namespace

void DistortionProcessorMono::init (float newSampleRate)
{
    const float fs = newSampleRate;
    holdCounter = heldSample = 0.0f;
    bitLevels = std::pow (2.0f, bits - 1.0f);
    delaySampleRate = fs;
    sampleRate = fs;

    delayLine.assign (static_cast<size_t> (static_cast<int> (4.0f * fs) + 2), 0.0f);
    writeIndex = 0;

    envelopeDecay = std::exp (-1.0f / (0.008f * fs));
    gateCoefficient = 1.0f - std::exp (-1.0f / (0.002f * fs));

    const float cA = fs / 125.663712f;
    const float cB = fs / 9424.77832f;
    const float cC = fs / 892.212341f;
    setHighPass (inputHighPass, cA);
    setHighPass (preClipHighPass, cB);
    const float lowPassGain = 1.0f / (1.0f + cB);
    setFirstOrder (postClipLowPass, lowPassGain, lowPassGain, (1.0f - cB) / (1.0f + cB));
    setHighPass (opAmpHighPass, cC);

    for (auto* section : { &inputHighPass, &preClipHighPass, &postClipLowPass, &opAmpHighPass, &toneHighShelf,
                           &toneLowShelf, &driveLowPass, &toneLowPass })
        section->clearState();
    slewOutput = 0.0f;
    slewLimit = 300000.0f / fs;

    lastShelfTone = lastDrive = lastToneLowPassTone = -999.0f;
}

void DistortionProcessorMono::clear() noexcept
{
    holdCounter = heldSample = 0.0f;
    writeIndex = 0;
    envelope = gate = 0.0f;
    for (auto* section : { &inputHighPass, &preClipHighPass, &postClipLowPass, &toneHighShelf, &toneLowShelf,
                           &opAmpHighPass, &driveLowPass, &toneLowPass })
        section->clearState();
    slewOutput = 0.0f;
    std::fill (delayLine.begin(), delayLine.end(), 0.0f);
}

void DistortionProcessorMono::setBits (float value) noexcept
{
    bits = value;
    bitLevels = std::pow (2.0f, value - 1.0f);
}

float DistortionProcessorMono::toneLowPassCornerHz (float tone, float fs) noexcept
{
    const float resistance = 1.0f - tone;
    float corner;
    if (resistance < 0.001f)
        corner = std::min (0.45f * fs, kShortedToneCornerHz);
    else
    {
        corner = 1.0f / (kToneRcSeconds * resistance);
        corner = corner < 50.0f ? 50.0f : std::min (corner, 0.45f * fs);
    }
    return std::max (corner, 1.0f);
}

float DistortionProcessorMono::driveLowPassCornerHz (float drive) noexcept
{
    return std::max (1.0f, 300000.0f / (1.0f + 2128.0f * drive));
}

//==============================================================================
float DistortionProcessorMono::processSample (float x) noexcept
{
    const float xi = inputGain * x;
    if (mix <= 0.0f)
        return xi * outputGain;

    const float delayed = feedbackGain > 0.0f && ! delayLine.empty() ? readDelayLine() : 0.0f;

    envelope = std::max (envelope * envelopeDecay, std::abs (xi));
    const float gateTarget = envelope > kEnvelopeThreshold ? 1.0f : 0.0f;
    gate += (gateTarget - gate) * gateCoefficient;

    float s = xi + feedbackGain * delayed * gate;

    for (const auto module : moduleOrder)
    {
        if (module >= kNumModules)
            continue;
        const float level = moduleLevels[module];
        if (level <= 0.0f)
            continue;

        float y = s;
        switch (static_cast<Module> (module))
        {
            case Module::BitCrusher: y = applyBitCrusher (s); break;
            case Module::SampleRateReducer: y = applySampleRateReducer (s); break;
            case Module::Wavefolder: applyWavefolder (y); break;
            case Module::Clipper: y = applyClipper (s); break;
            case Module::Pedal: y = applyPedal (s); break;
        }
        s = s + (y - s) * level;
    }

    if (! delayLine.empty())
    {
        delayLine[static_cast<size_t> (writeIndex)] = s;
        if (++writeIndex >= static_cast<int> (delayLine.size()))
            writeIndex = 0;
    }

    return (mix * s + (1.0f - mix) * xi) * outputGain;
}

float DistortionProcessorMono::readDelayLine() const noexcept
{
    const int size = static_cast<int> (delayLine.size());
    const float delaySamples = feedbackTime * delaySampleRate / 1000.0f;

    int whole = 1;
    float fraction = 0.0f;
    if (delaySamples < 1.0f)
    {
        whole = 1;
    }
    else if (delaySamples <= static_cast<float> (size - 2))
    {
        whole = static_cast<int> (delaySamples);
        fraction = delaySamples - static_cast<float> (whole);
    }
    else
    {
        whole = size - 2;
    }

    int newer = writeIndex - whole;
    if (newer < 0)
        newer += size;
    const int older = newer == 0 ? size - 1 : newer - 1;

    return fraction * delayLine[static_cast<size_t> (older)] + (1.0f - fraction) * delayLine[static_cast<size_t> (newer)];
}

//==============================================================================
float DistortionProcessorMono::applyBitCrusher (float s) const noexcept
{
    if (bitcrushMix <= 0.0f || bits >= 16.0f)
        return s;
    const float quantised = fastmath::roundHalfAway (bitLevels * s) / bitLevels;
    return (1.0f - bitcrushMix) * s + bitcrushMix * quantised;
}

float DistortionProcessorMono::applySampleRateReducer (float s) noexcept
{
    if (sampleRateReduceMix <= 0.0f || sampleRateReduction <= 1.0f)
        return s;
    holdCounter += 1.0f;
    if (holdCounter >= sampleRateReduction)
    {
        holdCounter = 0.0f;
        heldSample = s;
    }
    return (1.0f - sampleRateReduceMix) * s + sampleRateReduceMix * heldSample;
}

void DistortionProcessorMono::applyWavefolder (float& sample) const noexcept
{
    const float foldMix = wavefoldMix;
    if (foldMix <= 0.0f)
        return;

    const float gain = wavefoldGain;
    const float symmetry = wavefoldSymmetry;
    const float v = sample - wavefoldOffset;

    float sign = 1.0f;
    float u = 0.0f;
    if (v < 0.0f)
    {
        sign = -1.0f;
        u = std::abs (v) * (symmetry < 0.0f ? gain * (std::abs (symmetry) + 1.0f) : gain);
    }
    else
    {
        u = v * (symmetry > 0.0f ? gain * (std::abs (symmetry) + 1.0f) : gain);
    }

    float fold = u;
    if (u > 1.0f)
    {
        // k = floor((u + 1) / 2), the number of the reflection; below 2^30 an integer conversion does it.
        const float half = (u + 1.0f) * 0.5f;
        float k = 0.0f;
        bool kIsOdd = false;
        if (half < 1073741824.0f)
        {
            const int whole = static_cast<int> (half);
            k = static_cast<float> (whole);
            kIsOdd = (whole & 1) != 0;
        }
        else
        {
            k = std::floor (half);
            kIsOdd = std::fmod (k, 2.0f) != 0.0f;
        }
        const float t = u - (2.0f * k - 1.0f);
        fold = kIsOdd ? 1.0f - t : t - 1.0f;
    }

    sample = (1.0f - foldMix) * sample + foldMix * sign * fold;
}

float DistortionProcessorMono::applyClipper (float s) const noexcept
{
    float clipped = s;
    if (softClipDrive > 1.0f)
        clipped = clampUnit (fastmath::tanh (softClipDrive * s));
    if (hardClipGain > 1.0f)
        clipped = clampUnit (clipped * hardClipGain);
    return (1.0f - clipperMix) * s + clipperMix * clipped;
}

void DistortionProcessorMono::updateToneShelves (float tone) noexcept
{
    const float gainDb = (tone - 0.5f) * 24.0f;
    const float w0 = 6283.18555f / sampleRate;
    const float alpha = 0.7071f * std::sin (w0);
    const float cosW0 = std::cos (w0);

    {
        const float a = std::pow (10.0f, gainDb / 40.0f);
        const float twoRootAAlpha = 2.0f * std::sqrt (a) * alpha;
        const float a0 = (a + 1.0f) - (a - 1.0f) * cosW0 + twoRootAAlpha;
        toneHighShelf.b0 = a * ((a + 1.0f) + (a - 1.0f) * cosW0 + twoRootAAlpha) / a0;
        toneHighShelf.b1 = -2.0f * a * ((a - 1.0f) + (a + 1.0f) * cosW0) / a0;
        toneHighShelf.b2 = a * ((a + 1.0f) + (a - 1.0f) * cosW0 - twoRootAAlpha) / a0;
        toneHighShelf.a1 = 2.0f * ((a - 1.0f) - (a + 1.0f) * cosW0) / a0;
        toneHighShelf.a2 = ((a + 1.0f) - (a - 1.0f) * cosW0 - twoRootAAlpha) / a0;
    }
    {
        const float a = std::pow (10.0f, -gainDb / 40.0f);
        const float twoRootAAlpha = 2.0f * std::sqrt (a) * alpha;
        const float a0 = (a + 1.0f) + (a - 1.0f) * cosW0 + twoRootAAlpha;
        toneLowShelf.b0 = a * ((a + 1.0f) - (a - 1.0f) * cosW0 + twoRootAAlpha) / a0;
        toneLowShelf.b1 = 2.0f * a * ((a - 1.0f) - (a + 1.0f) * cosW0) / a0;
        toneLowShelf.b2 = a * ((a + 1.0f) - (a - 1.0f) * cosW0 - twoRootAAlpha) / a0;
        toneLowShelf.a1 = -2.0f * ((a - 1.0f) + (a + 1.0f) * cosW0) / a0;
        toneLowShelf.a2 = ((a + 1.0f) + (a - 1.0f) * cosW0 - twoRootAAlpha) / a0;
    }
}

float DistortionProcessorMono::applyPedal (float s) noexcept
{
    if (pedalMix <= 0.0f)
        return s;

    const float drive = pedalDrive;
    const float tone = pedalTone;

    if (std::abs (tone - lastShelfTone) > kCoefficientTolerance)
    {
        lastShelfTone = tone;
        updateToneShelves (tone);
    }

    // Saturation branch: an asymmetric tanh between a high-pass pair and a low-pass, then the tone shelves.
    const float a1 = inputHighPass.process (s);
    const float a2 = preClipHighPass.process (a1);
    const float a3 = fastmath::tanh ((1.0f + 49.0f * drive) * a2 + 0.05f);
    const float a4 = postClipLowPass.process (a3);
    const float a5 = toneHighShelf.process (a4);
    const float a6 = toneLowShelf.process (a5);

    const float driveGain = 1.0f + 2128.0f * drive;
    if (std::abs (drive - lastDrive) > kCoefficientTolerance)
    {
        lastDrive = drive;
        setLowPass (driveLowPass, sampleRate, driveLowPassCornerHz (drive));
    }
    if (std::abs (tone - lastToneLowPassTone) > kCoefficientTolerance)
    {
        lastToneLowPassTone = tone;
        setLowPass (toneLowPass, sampleRate, toneLowPassCornerHz (tone, sampleRate));
    }

    // Clipping branch: op-amp gain stage, hard clip at +-0.133 normalised to +-1, tone low-pass, slew limit.
    const float b1 = opAmpHighPass.process (s);
    const float b2 = driveLowPass.process (b1);
    const float b3 = driveGain * b2;
    const float clipped = clampUnit (b3 / 0.133f);
    const float b4 = toneLowPass.process (clipped);
    slewOutput += std::clamp (b4 - slewOutput, -slewLimit, slewLimit);

    const float effect = (1.0f - pedalBlend) * slewOutput + pedalBlend * a6;
    return (1.0f - pedalMix) * s + pedalMix * effect;
}
