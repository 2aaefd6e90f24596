#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

namespace vela::engine
{
/** A queue of samples from the audio thread to one display: a lock-free single-producer,
    single-consumer ring whose capacity follows the sample rate.

    The audio thread pushes; one reader (the display's timer on the message thread) reads. prepare
    runs while no block is processed, but possibly while the reader ticks: it resizes the ring under
    the reader's lock, so a reader never sees storage that is going away. Samples that do not fit
    are dropped; the writer never blocks.
*/
class AnalysisQueue
{
public:
    /** The smallest capacity, and the capacity before the first prepare. */
    static constexpr int kBaseCapacity = 4096;

    /** How late a display tick may be, on top of its 33 ms period, without losing samples. */
    static constexpr double kReaderPeriodSeconds = 0.033;
    static constexpr double kReaderLatenessSeconds = 0.1;

    /** The capacity for @p sampleRate (the base rate): room for one tick and its lateness (the
        ring keeps one slot free), and never less than kBaseCapacity. */
    static int capacityFor (double sampleRate) noexcept;

    /** Sizes the ring for @p sampleRate. A new capacity allocates and empties the ring; the same
        capacity keeps what is queued. No block may be pushed meanwhile; a reader waits. */
    void prepare (double sampleRate);

    /** Queues the first samples of @p samples, as many as fit; the rest is dropped. Audio thread. */
    void push (const float* samples, int numSamples) noexcept;

    /** Hands every queued sample to @p take, oldest first, as take (const float* run, int count)
        for each of the at most two runs, then removes them. Returns the number read. Reader thread. */
    template <typename Take>
    int read (Take&& take)
    {
        const std::scoped_lock lock (readerMutex);
        const auto scope = fifo.read (fifo.getNumReady());
        if (scope.blockSize1 > 0)
            take (buffer.data() + scope.startIndex1, scope.blockSize1);
        if (scope.blockSize2 > 0)
            take (buffer.data() + scope.startIndex2, scope.blockSize2);
        return scope.blockSize1 + scope.blockSize2;
    }

    /** The ring's capacity; it holds one sample less. */
    int getCapacity() const noexcept { return fifo.getTotalSize(); }

    /** The ring's positions and its storage. Outside push and read, only for code that fills or
        inspects the ring on a single thread (tests and benchmarks). */
    juce::AbstractFifo fifo { kBaseCapacity };
    std::vector<float> buffer = std::vector<float> (static_cast<size_t> (kBaseCapacity), 0.0f);

private:
    std::mutex readerMutex;
};
} // namespace vela::engine
