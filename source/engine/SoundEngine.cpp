/*
 * Runs each host block through input gain, the band stage, a smoothed dry/wet blend and output
 * gain, and feeds the three analysis queues. Gain and mix targets come from the parameter tree's
 * atomics and are ramped linearly over 20 ms. The quality factor may be requested from any thread
 * but is applied only at the start of process. There the factor's cascades are reset and the dry
 * path is delayed by its latency. prepare must run before process, since it sizes every buffer the
 * audio path uses.
 */
#include "engine/SoundEngine.h"

#include "engine/Decibels.h"

#include <set>

namespace vela::engine
{
namespace
{
constexpr double kGainRampSeconds = 0.02;
constexpr int kMaxChannels = 2;

/** 0 for 1x, 1 for 2x, 2 for 4x, 3 for 8x. */
int factorIndex (int factor) noexcept
{
    // Maps a factor to its slot in latencies: 4 gives 2, and anything below 2 gives 0. The
    // cascades use this index minus 1, so factor 4 picks upsamplers[1].
    return factor >= 8 ? 3 : factor >= 4 ? 2 : factor >= 2 ? 1 : 0;
}

std::atomic<float>& rawValue (juce::AudioProcessorValueTreeState& state, const char* id)
{
    auto* value = state.getRawParameterValue (id);
    // The engine keeps the returned atomic by reference for its whole life, so the id must name a
    // registered parameter.
    jassert (value != nullptr);
    return *value;
}
} // namespace

SoundEngine::SoundEngine (juce::AudioProcessor& owner)
    : parameters (owner, nullptr, "HavoclineState", createParameterLayout()),
      bandStage (parameters),
      tailLength (parameters),
      inputGainDb (rawValue (parameters, ParameterIDs::inputGain)),
      outputGainDb (rawValue (parameters, ParameterIDs::outputGain)),
      globalMix (rawValue (parameters, ParameterIDs::globalMix))
{
    // Fills the latencies at the default 44.1 kHz, so latencySamples answers before the first
    // prepare.
    updateLatencies (sampleRate);
}

void SoundEngine::updateLatencies (double rate)
{
    // Each factor's filters are designed here only for their latency, which is stored in an atomic
    // so any thread can read it.
    for (const int factor : oversampling::kFactors)
        latencies[(size_t) factorIndex (factor)].store (OversamplingFilters::design (rate, factor).latencySamples());
}

void SoundEngine::prepare (double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;
    // The last argument is the longest block the band stage will see: one piece at the largest
    // factor.
    bandStage.prepare (sampleRate, samplesPerBlock, kOversampledPiece * oversampling::kMaxFactor);

    inputGainSmoother.reset (sampleRate, kGainRampSeconds);
    outputGainSmoother.reset (sampleRate, kGainRampSeconds);
    mixSmoother.reset (sampleRate, kGainRampSeconds);
    // Starting each smoother at its target makes the first block play at the current setting
    // instead of ramping from a stale one.
    inputGainSmoother.setCurrentAndTargetValue (decibels::toGain (inputGainDb.load()));
    outputGainSmoother.setCurrentAndTargetValue (decibels::toGain (outputGainDb.load()));
    mixSmoother.setCurrentAndTargetValue (globalMix.load());

    dryBuffer.setSize (2, juce::jmax (1, samplesPerBlock));

    for (auto* queue : { &inputScope, &outputScope, &spectrum })
        queue->prepare (sampleRate);

    int longestLatency = 0;
    for (int index = 0; index < (int) upsamplers.size(); ++index)
    {
        // Index 0, 1 and 2 give factors 2, 4 and 8; these are the same slots that factorIndex
        // minus 1 selects.
        const int factor = 2 << index;
        const auto filters = OversamplingFilters::design (sampleRate, factor);
        upsamplers[(size_t) index].prepare (filters, kOversampledPiece);
        downsamplers[(size_t) index].prepare (filters, kOversampledPiece * factor,
                                              DownsamplingCascade<lanes::Stereo>::LastStep::lowPass);
        longestLatency = juce::jmax (longestLatency, filters.latencySamples());
    }
    updateLatencies (sampleRate);
    pieceFrames.assign ((size_t) kOversampledPiece, lanes::Stereo {});
    highRateFrames.assign ((size_t) (kOversampledPiece * oversampling::kMaxFactor), lanes::Stereo {});
    // The dry delay is sized for the longest latency of any factor, so a later factor change only
    // moves its delay and allocates nothing.
    dryDelay.prepare (kMaxChannels, longestLatency, kOversampledPiece);

    applyOversampling (getOversampling());
}

void SoundEngine::applyOversampling (int factor) noexcept
{
    appliedOversampling = factor;
    bandStage.setOversampling (factor);
    if (factor > 1)
    {
        const auto index = (size_t) factorIndex (factor) - 1;
        // Only the new factor's cascades are cleared, so state left from an earlier run at this
        // factor cannot leak into its first pieces.
        upsamplers[index].reset();
        downsamplers[index].reset();
    }
    dryDelay.reset();
    // The dry path restarts at the new factor's latency so that it lines up with the wet path
    // again.
    dryDelay.setDelay (latencySamples (factor));
    wetDcBlocker.prepare (sampleRate);
}

void SoundEngine::setOversampling (int factor) noexcept
{
    if (oversampling::isFactor (factor))
        requestedOversampling.store (factor, std::memory_order_relaxed);
}

int SoundEngine::latencySamples() const noexcept
{
    return latencySamples (getOversampling());
}

int SoundEngine::latencySamples (int factor) const noexcept
{
    return latencies[(size_t) factorIndex (factor)].load (std::memory_order_relaxed);
}

void SoundEngine::reset() noexcept
{
    bandStage.reset();
}

void SoundEngine::readTempo() noexcept
{
    if (auto* head = parameters.processor.getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 1.0)
            {
                hostBpm.store (*bpm, std::memory_order_relaxed);
                bandStage.setTempo (*bpm);
            }
}

void SoundEngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (numSamples == 0)
        return;

    // A factor requested on another thread takes effect only here, between blocks, so no block is
    // processed partly at one factor and partly at another.
    if (const int requested = getOversampling(); requested != appliedOversampling)
        applyOversampling (requested);

    inputGainSmoother.setTargetValue (decibels::toGain (inputGainDb.load (std::memory_order_relaxed)));
    inputGainSmoother.applyGain (buffer, numSamples);

    if (numChannels > 0)
        inputScope.push (buffer.getReadPointer (0), numSamples);

    readTempo();

    mixSmoother.setTargetValue (globalMix.load (std::memory_order_relaxed));
    const int dryChannels = juce::jmin (numChannels, dryBuffer.getNumChannels());
    // The dry signal is needed only while the mix ramps or sits below fully wet; at a steady 1.0,
    // both the copy and the blend are skipped.
    const bool makeDryCopy = mixSmoother.isSmoothing() || mixSmoother.getTargetValue() < 1.0f;
    const bool oversampled = appliedOversampling > 1;
    if (makeDryCopy || oversampled)
        if (dryBuffer.getNumSamples() < numSamples)
            dryBuffer.setSize (dryBuffer.getNumChannels(), numSamples, false, false, true);
    // On the oversampled path, dryDelay fills the dry buffer with the input delayed by the latency
    // instead. A plain copy here would sit out of line with the wet signal.
    if (makeDryCopy && ! oversampled)
        for (int channel = 0; channel < dryChannels; ++channel)
            dryBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    if (! oversampled)
        bandStage.process (buffer);
    else if (dryChannels > 0)
        processOversampled (buffer, dryChannels, numSamples);

    if (makeDryCopy)
    {
        // Blends per sample so the ramp stays smooth. With the mix at 0.25, each sample becomes
        // 0.25 of the wet value plus 0.75 of the dry one.
        for (int sample = 0; sample < numSamples; ++sample)
        {
            const float wet = mixSmoother.getNextValue();
            const float dry = 1.0f - wet;
            for (int channel = 0; channel < dryChannels; ++channel)
            {
                auto* out = buffer.getWritePointer (channel);
                out[sample] = out[sample] * wet + dryBuffer.getReadPointer (channel)[sample] * dry;
            }
        }
    }
    else
    {
        // Keeps the smoother's position in step with time even when no blend is computed.
        mixSmoother.skip (numSamples);
    }

    outputGainSmoother.setTargetValue (decibels::toGain (outputGainDb.load (std::memory_order_relaxed)));
    outputGainSmoother.applyGain (buffer, numSamples);

    if (numChannels > 0)
    {
        outputScope.push (buffer.getReadPointer (0), numSamples);
        spectrum.push (buffer.getReadPointer (0), numSamples);
    }
}

void SoundEngine::processOversampled (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    const int factor = appliedOversampling;
    const auto index = (size_t) factorIndex (factor) - 1;
    auto& up = upsamplers[index];
    auto& down = downsamplers[index];
    float* const* channels = buffer.getArrayOfWritePointers();

    // Works in pieces so the fixed buffers are always enough. At 4x, a 150-sample block runs as
    // pieces of 64, 64 and 22, which give 256, 256 and 88 high-rate frames.
    for (int start = 0; start < numSamples; start += kOversampledPiece)
    {
        const int length = juce::jmin (kOversampledPiece, numSamples - start);
        const int highLength = length * factor;
        // The delayed dry input for this piece is taken before the piece is overwritten by the wet
        // result.
        dryDelay.process (buffer, dryBuffer, numChannels, start, length);

        // A mono block runs through the right lanes as silence.
        float* const piece[kMaxChannels] { channels[0] + start, numChannels > 1 ? channels[1] + start : nullptr };
        lanes::readFrames (piece, numChannels, length, pieceFrames.data());
        up.process (pieceFrames.data(), length, highRateFrames.data());
        bandStage.process (highRateFrames.data(), highLength, kMaxChannels);
        down.process (highRateFrames.data(), highLength, pieceFrames.data());
        // The blocker runs as a local copy inside the loop. Assigning it back carries its state
        // into the next piece and the next block.
        auto blocker = wetDcBlocker;
        for (int n = 0; n < length; ++n)
            pieceFrames[(size_t) n] = blocker.process (pieceFrames[(size_t) n]);
        wetDcBlocker = blocker;
        lanes::writeFrames (pieceFrames.data(), length, numChannels, piece);
    }
}

//==============================================================================
void SoundEngine::saveState (juce::MemoryBlock& destination, const havocline::state::InstanceData* instance)
{
    havocline::state::Extras extras;
    extras.selectedBand = selectedBand.load();
    for (auto band : kAllBands)
        extras.moduleOrders[static_cast<size_t> (band)] = getRequestedOrder (band);
    // The blob holds the parameter tree plus the selected band and each band's requested order,
    // which may not yet be the order that is running.
    havocline::state::write (parameters.copyState(), extras, instance, destination);
}

std::optional<havocline::state::InstanceData> SoundEngine::restoreState (const void* data, int sizeInBytes)
{
    auto decoded = havocline::state::read (data, sizeInBytes);
    if (! decoded.has_value())
        return std::nullopt;

    // A parameter the state does not mention takes its default. It gets a child holding the default,
    // so that the tree replacement sets it the same way as every other parameter.
    std::set<juce::String> mentioned;
    for (const auto& child : decoded->tree)
        if (child.hasType ("PARAM"))
            mentioned.insert (child.getProperty ("id").toString());
    // Each ranged parameter the blob leaves out gets a child holding its default. The default is
    // converted from normalised to plain, because the tree stores plain values.
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (mentioned.count (ranged->paramID) == 0)
                decoded->tree.appendChild (
                    juce::ValueTree (
                        "PARAM", { { "id", ranged->paramID }, { "value", ranged->convertFrom0to1 (ranged->getDefaultValue()) } }),
                    nullptr);

    parameters.replaceState (decoded->tree);
    // The selected band and the module orders are restored only after the parameters have been
    // replaced.
    selectedBand.store (decoded->extras.selectedBand);
    for (auto band : kAllBands)
        bandStage.getBand (band).requestOrder (decoded->extras.moduleOrders[static_cast<size_t> (band)]);
    return decoded->instance;
}

//==============================================================================
ModuleOrder SoundEngine::getRequestedOrder (Band band) const noexcept
{
    return bandStage.getBand (band).getRequestedOrder();
}

void SoundEngine::requestOrder (Band band, const ModuleOrder& order) noexcept
{
    // Anything that is not a permutation is dropped here, so a band is never asked to run a
    // malformed order.
    if (isModuleOrderPermutation (order))
        bandStage.getBand (band).requestOrder (order);
}

double SoundEngine::getTailSeconds() const noexcept
{
    // The tail depends on the last host tempo, so it follows tempo changes without any lock.
    return tailLength.seconds (hostBpm.load (std::memory_order_relaxed));
}
} // namespace vela::engine
