/*
 * Sizes a FIFO of float samples to the sample rate and copies incoming samples into it, dropping
 * whatever does not fit. prepare resizes under readerMutex, so a resize cannot overlap a reader
 * that holds the mutex.
 */
#include "engine/AnalysisQueue.h"

#include <algorithm>
#include <cmath>

namespace vela::engine
{
int AnalysisQueue::capacityFor (double sampleRate) noexcept
{
    // The negated test also catches a NaN rate, so it falls back to the base capacity.
    if (! (sampleRate > 0.0))
        return kBaseCapacity;
    const double samples = std::ceil (sampleRate * (kReaderPeriodSeconds + kReaderLatenessSeconds));
    // One slot is added because juce::AbstractFifo holds one fewer item than its total size.
    return std::max (kBaseCapacity, static_cast<int> (samples) + 1);
}

void AnalysisQueue::prepare (double sampleRate)
{
    const int capacity = capacityFor (sampleRate);
    const std::scoped_lock lock (readerMutex);
    // An unchanged capacity keeps the samples already buffered.
    if (capacity == fifo.getTotalSize())
        return;
    buffer.assign (static_cast<size_t> (capacity), 0.0f);
    fifo.setTotalSize (capacity);
}

void AnalysisQueue::push (const float* samples, int numSamples) noexcept
{
    // Samples beyond the free space are dropped, and the write scope splits in two where the ring
    // wraps.
    const auto scope = fifo.write (std::min (numSamples, fifo.getFreeSpace()));
    if (scope.blockSize1 > 0)
        std::copy (samples, samples + scope.blockSize1, buffer.data() + scope.startIndex1);
    if (scope.blockSize2 > 0)
        std::copy (samples + scope.blockSize1, samples + scope.blockSize1 + scope.blockSize2, buffer.data() + scope.startIndex2);
}
} // namespace vela::engine
