#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <limits>

namespace havocline
{
/** Tells the host that the tail length changed, at most once per kMinimumIntervalSeconds, so
    that automation sweeping a feedback setting does not flood it; the last value always goes out.

    JUCE 7.0.5 has no tail notice of its own: the VST3 wrapper reads getTailLengthSeconds whenever
    the host asks for the tail, ChangeDetails has no tail flag and the LV2 wrapper has no tail at
    all. So the owner reads the tail live and calls updateHostDisplay from notifyHost.

    Polls on the message thread every kCheckMilliseconds once started; never touches the audio
    thread. Message thread only.
*/
class TailChangeNotifier : private juce::Timer
{
public:
    static constexpr double kMinimumIntervalSeconds = 0.5;
    static constexpr int kCheckMilliseconds = 100;

    /** @p currentTail gives the tail in seconds; @p notifyHost tells the host. The tail at
        construction counts as announced. */
    TailChangeNotifier (std::function<double()> currentTail, std::function<void()> notifyHost);
    ~TailChangeNotifier() override;

    /** Starts the periodic checks. */
    void start();

    /** One check at @p nowSeconds (any monotonic clock): announces the tail if it differs from the
        one announced last and the last notice lies kMinimumIntervalSeconds or more before.
        Returns whether it announced. */
    bool check (double nowSeconds);

    /** The tail announced last, in seconds. */
    double getAnnouncedSeconds() const noexcept { return announced; }

private:
    void timerCallback() override;

    std::function<double()> currentTail;
    std::function<void()> notifyHost;
    double announced = 0.0;
    double lastNotice = -std::numeric_limits<double>::infinity();
};
} // namespace havocline
