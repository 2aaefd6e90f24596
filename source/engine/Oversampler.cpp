/*
 * Designs the filter cascade for one oversampling factor and runs it up and down. design fills one
 * up/down half-band pair per doubling, lowest rate first, plus a low-pass decimator, and the two
 * delay queries read those orders back. UpsamplingCascade runs the up filters lowest stage first,
 * alternating between two scratch buffers. DownsamplingCascade runs the down filters of the higher
 * stages highest first, then ends on either the first stage's half-band or the decimator. prepare
 * must run before process, and blocks must stay within the size it was given.
 */
#include "engine/Oversampler.h"

#include <algorithm>

namespace vela::engine
{
namespace
{
constexpr double kHighestPassHz = 20000.0;
constexpr double kHighestPassPerBaseRate = 0.45;
} // namespace

OversamplingFilters OversamplingFilters::design (double baseRate, int factor, double attenuationDb)
{
    OversamplingFilters filters;
    // Capped at 0.45 of the base rate: at 44100 Hz the pass band ends at 19845 Hz, while at 48000
    // Hz the 20 kHz limit applies.
    const double passHz = std::min (kHighestPassHz, kHighestPassPerBaseRate * baseRate);
    // With scale 1 the first stage's down order is never raised; the modulus only takes effect
    // from the second stage on.
    int scale = 1; // 2^(stage - 1)
    for (int rate = 2; rate <= factor; rate *= 2, scale *= 2)
    {
        // The pass edge as a fraction of this stage's higher rate, so it halves every stage: at
        // 48000 Hz it is 20000 / 96000 ≈ 0.208 for the 2x stage.
        const double passFraction = passHz / (baseRate * rate);
        Stage stage { HalfBandDesign::forBand (passFraction, attenuationDb),
                      HalfBandDesign::forBand (passFraction, attenuationDb) };
        // This stage's round trip takes (m_up + m_down + 1) / scale base samples: a longer down
        // filter makes it whole.
        while ((stage.up.order() + stage.down.order() + 1) % scale != 0)
            stage.down = HalfBandDesign::forBand (passFraction, attenuationDb, stage.down.order() + 1);
        filters.stages.push_back (std::move (stage));
    }
    // Factor 1 adds no stages and leaves lastDown empty.
    if (factor > 1)
        filters.lastDown = LowPassDecimator<float>::design (baseRate, passHz, attenuationDb);
    return filters;
}

int OversamplingFilters::latencySamples() const noexcept
{
    if (stages.empty())
        return 0;
    // The first stage in samples of twice the base rate (both delays are odd), the others whole.
    const int lastDownDelay = static_cast<int> (lastDown.size()) - 1;
    // The first stage counts lastDown rather than its own half-band down filter, because this is
    // the low-pass path. Each later stage adds its round trip divided by its scale, which divides
    // exactly because design raised the orders: an order sum plus one of 30 at scale 2 adds 15.
    int latency = (stages.front().up.delayAtHigherRate() + lastDownDelay) / 2, scale = 2;
    for (size_t index = 1; index < stages.size(); ++index)
    {
        latency += (stages[index].up.order() + stages[index].down.order() + 1) / scale;
        scale *= 2;
    }
    return latency;
}

int OversamplingFilters::halfBandDownDelayAtHighestRate() const noexcept
{
    // Each stage's delay is in samples of its own higher rate, and the weight halves per stage: at
    // 8x the stages weigh 4, 2 and 1.
    int delay = 0, samplesPerStageSample = factor();
    for (const auto& stage : stages)
    {
        samplesPerStageSample /= 2;
        delay += stage.down.delayAtHigherRate() * samplesPerStageSample;
    }
    return delay;
}

//==============================================================================
template <typename Frame>
void UpsamplingCascade<Frame>::prepare (const OversamplingFilters& filters, int maxInputFrames)
{
    stages.resize (filters.stages.size());
    for (size_t index = 0; index < stages.size(); ++index)
        stages[index].prepare (filters.stages[index].up);
    // The largest intermediate block is the last stage's input, factor / 2 times the input,
    // because the last stage writes straight to output. For example, 512 frames at 8x need 2048.
    const auto largest = static_cast<size_t> (std::max (1, maxInputFrames) * filters.factor() / 2);
    for (auto& buffer : scratch)
        buffer.assign (largest, Frame {});
}

template <typename Frame>
void UpsamplingCascade<Frame>::reset() noexcept
{
    for (auto& stage : stages)
        stage.reset();
}

template <typename Frame>
void UpsamplingCascade<Frame>::process (const Frame* input, int numFrames, Frame* output) noexcept
{
    const auto numStages = stages.size();
    if (numStages == 0)
    {
        std::copy (input, input + numFrames, output);
        return;
    }

    const Frame* from = input;
    int count = numFrames;
    for (size_t index = 0; index < numStages; ++index)
    {
        // Alternating buffers keep a stage from reading and writing the same memory.
        Frame* to = index + 1 == numStages ? output : scratch[index % 2].data();
        stages[index].process (from, count, to);
        from = to;
        count *= 2;
    }
}

//==============================================================================
template <typename Frame>
void DownsamplingCascade<Frame>::prepare (const OversamplingFilters& filters, int maxInputFrames, LastStep lastStep)
{
    last = lastStep;
    const auto numStages = filters.stages.size();
    passThrough = numStages == 0;
    // The first stage's down filters become the two last-step choices, so only the later stages
    // sit in the vector.
    stages.resize (numStages > 0 ? numStages - 1 : 0);
    for (size_t index = 0; index < stages.size(); ++index)
        stages[index].prepare (filters.stages[index + 1].down);
    if (numStages > 0)
    {
        lastHalfBand.prepare (filters.stages.front().down);
        lastLowPass.prepare (filters.lastDown);
    }
    // Halving any count gives at most n / 2 + 1 frames, and later stages only shrink it: 5 frames
    // need room for 3.
    const auto largest = static_cast<size_t> (std::max (1, maxInputFrames) / 2 + 1);
    for (auto& buffer : scratch)
        buffer.assign (largest, Frame {});
}

template <typename Frame>
void DownsamplingCascade<Frame>::reset() noexcept
{
    for (auto& stage : stages)
        stage.reset();
    lastHalfBand.reset();
    lastLowPass.reset();
}

template <typename Frame>
int DownsamplingCascade<Frame>::process (const Frame* input, int numFrames, Frame* output) noexcept
{
    if (passThrough)
    {
        std::copy (input, input + numFrames, output);
        return numFrames;
    }

    // The highest stage first; stages are stored lowest rate first.
    const Frame* from = input;
    int count = numFrames;
    for (size_t step = 0; step < stages.size(); ++step)
    {
        // The index runs in reverse, so the highest-rate stage goes first. At factor 2 the loop is
        // empty and the last step reads the input directly.
        auto& stage = stages[stages.size() - 1 - step];
        Frame* to = scratch[step % 2].data();
        count = stage.process (from, count, to);
        from = to;
    }
    return last == LastStep::lowPass ? lastLowPass.process (from, count, output) : lastHalfBand.process (from, count, output);
}

// Instantiated for float and lanes::Stereo frames, matching the header's extern declarations.
template class UpsamplingCascade<float>;
template class UpsamplingCascade<lanes::Stereo>;
template class DownsamplingCascade<float>;
template class DownsamplingCascade<lanes::Stereo>;
} // namespace vela::engine
