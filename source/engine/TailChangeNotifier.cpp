/*
 * Polls the tail reader on a JUCE timer and calls the notifier when the reading differs from the
 * last one sent; timerCallback only feeds check a clock in seconds.
 */
#include "engine/TailChangeNotifier.h"

namespace havocline
{
TailChangeNotifier::TailChangeNotifier (std::function<double()> tail, std::function<void()> notify)
    : currentTail (std::move (tail)),
      notifyHost (std::move (notify)),
      announced (currentTail())
{}

TailChangeNotifier::~TailChangeNotifier()
{
    stopTimer();
}

void TailChangeNotifier::start()
{
    startTimer (kCheckMilliseconds);
}

bool TailChangeNotifier::check (double nowSeconds)
{
    const double tail = currentTail();
    // A change held back by the interval is not lost: announced keeps the old value, so a later
    // poll sees the difference and sends it.
    if (tail == announced || nowSeconds - lastNotice < kMinimumIntervalSeconds)
        return false;

    announced = tail;
    lastNotice = nowSeconds;
    notifyHost();
    return true;
}

void TailChangeNotifier::timerCallback()
{
    check (juce::Time::getMillisecondCounterHiRes() / 1000.0);
}
} // namespace havocline
