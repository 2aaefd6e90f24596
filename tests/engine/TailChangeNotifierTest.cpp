#include "engine/HavoclineProcessor.h"
#include "engine/TailChangeNotifier.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** A tail that the test sets, and the notices the host got. */
struct Recorder
{
    double tail = 0.0;
    std::vector<double> notices;
    havocline::TailChangeNotifier notifier { [this] { return tail; }, [this] { notices.push_back (tail); } };
};

/** Counts the processor's change notices to its host listeners. */
struct HostListener : juce::AudioProcessorListener
{
    int changes = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++changes; }
};
} // namespace

// Automation sweeping the feedback for two seconds: at most one notice per half second, and the
// value the sweep stops at reaches the host once the half second has passed.
TEST (TailChangeNotifier, NoticesComeAtMostTwiceASecondAndTheLastValueAlwaysGoesOut)
{
    Recorder recorder;
    std::vector<double> times;
    for (int step = 0; step <= 128; ++step) // a new value every 1/64 s
    {
        const double now = 10.0 + step / 64.0;
        recorder.tail = 0.05 + step * 0.001;
        if (recorder.notifier.check (now))
            times.push_back (now);
    }
    ASSERT_EQ (times.size(), 5u);
    for (size_t index = 1; index < times.size(); ++index)
        EXPECT_GE (times[index] - times[index - 1], havocline::TailChangeNotifier::kMinimumIntervalSeconds - 1.0e-9);

    recorder.tail = 0.3; // where the sweep stopped, just after the last notice
    EXPECT_FALSE (recorder.notifier.check (12.25));
    EXPECT_TRUE (recorder.notifier.check (12.5));
    EXPECT_EQ (recorder.notices.back(), 0.3);
    EXPECT_EQ (recorder.notifier.getAnnouncedSeconds(), 0.3);

    EXPECT_FALSE (recorder.notifier.check (20.0)) << "an unchanged tail is not announced again";
    EXPECT_EQ (recorder.notices.size(), 6u);
}

TEST (TailChangeNotifier, TheTailAtTheStartCountsAsAnnounced)
{
    Recorder recorder;
    EXPECT_FALSE (recorder.notifier.check (0.0));
    recorder.tail = 0.1;
    EXPECT_TRUE (recorder.notifier.check (0.0)) << "the first change goes out at once";
    EXPECT_EQ (recorder.notices, std::vector<double> { 0.1 });
}

// The plug-in's processor on the message loop: switching feedback on tells the host, which then
// reads the new tail.
TEST (TailChangeNotifier, TheProcessorTellsItsHostWhenFeedbackComesOn)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    HavoclineProcessor processor;
    HostListener host;
    processor.addListener (&host);

    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    auto* gain = processor.parameters.getParameter ("distortion_feedback_gain");
    gain->setValueNotifyingHost (gain->convertTo0to1 (0.5f));

    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (host.changes == 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (host.changes, 1);
    EXPECT_GT (processor.getTailLengthSeconds(), 0.1);
    processor.removeListener (&host);
}
