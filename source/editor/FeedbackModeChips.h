#pragma once

#include "editor/ChipRow.h"
#include "engine/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

/** A row of four text chips choosing how the selected band's feedback time is given
    ("distortion_feedback_mode"): milliseconds, tempo sync, note or frequency. The current
    mode's chip shows in brackets at full strength, the others dimmed. Its tooltip comes from
    ControlTips. Message thread. */
class FeedbackModeChips : public ChipRow
{
public:
    /** The chip texts, in mode order. */
    static constexpr std::array<const char*, 4> kLabels { "MS", "SYNC", "NOTE", "HZ" };

    FeedbackModeChips();
    ~FeedbackModeChips() override;

    /** Called after the mode changed by a click or by the parameter; unset means nothing. */
    std::function<void()> onChange;

    /** Binds to @p band's mode parameter of @p state (which must outlive the chips) and shows
        its current value. Without that parameter the chips stay unbound. */
    void attach (juce::AudioProcessorValueTreeState& state, vela::engine::Band band);

    /** Shows the mode for a parameter value: rounded, clamped to 0..3. Repaints and calls
        onChange when it differs from the current mode. */
    void showModeValue (float value);

    /** The current mode 0..3, or -1 before the parameter first delivered a value. */
    int getMode() const noexcept { return getCurrent(); }

private:
    void chipClicked (int index) override;

    juce::AudioProcessorValueTreeState* state = nullptr;
    vela::engine::Band band = vela::engine::Band::Mid;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeedbackModeChips)
};
