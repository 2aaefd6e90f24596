/*
 * Checks that the transfer canvas computes its curve from the processor state the same way the
 * distortion engine treats a static ramp of inputs from -1 to 1. Tests write parameters through
 * the fixture's setValue, then compare computeCurve either with closed-form expectations or with
 * engineCurve, which runs a fresh engine sample by sample over the same ramp. Other tests call the
 * canvas's async update and timer callback by hand to check the feedback sway, the tempo-synced
 * time and the band subscription. The last test paints the canvas to check the neutral diagonal.
 */
#include "EditorTestSupport.h"

#include "editor/TransferFunctionCanvas.h"
#include "engine/BandParameterTable.h"
#include "engine/Decibels.h"
#include "engine/FeedbackTime.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using namespace vela::engine;

namespace
{
using Settings = std::vector<std::pair<const char*, float>>;
using Curve = std::array<float, TransferFunctionCanvas::kNumPoints>;

/** Every module switched off. */
const Settings kAllModulesOff { { "distortion_bitcrusher_enabled", 0.0f },
                                { "distortion_sample_rate_enabled", 0.0f },
                                { "distortion_wavefolder_enabled", 0.0f },
                                { "distortion_clipper_enabled", 0.0f },
                                { "distortion_pedal_enabled", 0.0f } };

/** The input level of curve point @p j. */
float inputAt (int j)
{
    // Spreads the point indices evenly over [-1, 1]: j = 0 gives -1, and j = kNumPoints - 1 gives
    // 1.
    return static_cast<float> (j) / static_cast<float> (TransferFunctionCanvas::kNumPoints - 1) * 2.0f - 1.0f;
}

class TransferFunctionCanvasTest : public EditorTest
{
protected:
    // Writes the banded ID for the given band, the mid band by default, which is the band a new
    // canvas follows; apply goes through this too.
    void set (const char* base, float value, Band band = Band::Mid) { setValue (bandedID (base, band), value); }

    void apply (const Settings& settings)
    {
        for (const auto& [base, value] : settings)
            set (base, value);
    }

    // Sets every processor parameter back to its default while notifying listeners, so each case
    // starts from the same state whatever the previous one left.
    void resetAll()
    {
        for (auto* parameter : processor->getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }

    /** The engine's own output for the curve's input ramp, with the mid band's settings as the band
        chain hands them over (feedback off, so the delay plays no part) and @p order. */
    Curve engineCurve (const ModuleOrder& order)
    {
        // A fresh engine on each call keeps held state, such as a sample-and-hold value, from
        // carrying over between curves.
        DistortionProcessorStereo engine;
        for (const auto& row : kBandFloatParameters)
        {
            const float raw = valueOf (row.baseID);
            // Each float row is converted as the switch states: decibel rows become gains and
            // feedback gain becomes a loop gain, while feedback time is skipped because feedback
            // is treated as off here.
            switch (row.smoothing)
            {
                case Smoothing::linear: (engine.*row.set) (raw); break;
                case Smoothing::decibelsToGain: (engine.*row.set) (decibels::toGain (raw)); break;
                case Smoothing::feedbackLoopGain: (engine.*row.set) (feedback::loopGain (raw)); break;
                case Smoothing::feedbackTime: break;
            }
        }
        // Each switch becomes a module level of exactly 1 or 0, with 0.5 as the threshold.
        for (const auto& row : kBandSwitchParameters)
            engine.moduleLevels[static_cast<size_t> (row.module)] = valueOf (row.baseID) >= 0.5f ? 1.0f : 0.0f;
        engine.moduleOrder = order;

        Curve out {};
        // Points run in order through one engine, so stateful modules see the ramp as a signal;
        // the same value fills both stereo lanes and lane 0 is kept.
        for (int j = 0; j < TransferFunctionCanvas::kNumPoints; ++j)
            out[(size_t) j] = lanes::lane (engine.processSample (lanes::splat<lanes::Stereo> (inputAt (j))), 0);
        return out;
    }

    static void expectCurvesEqual (const Curve& actual, const Curve& expected, const std::string& what)
    {
        // ASSERT_NEAR returns at the first point that misses, so a failure reports one point, not
        // the whole curve.
        for (size_t j = 0; j < actual.size(); ++j)
            ASSERT_NEAR (actual[j], expected[j], 1.0e-6f) << what << ", point " << j;
    }
};

TEST_F (TransferFunctionCanvasTest, EdgeCasesDrawTheirCurves)
{
    struct Case
    {
        const char* what;
        Settings settings;
        std::function<float (int j, float x)> expected;
    };

    const float sixDb = decibels::toGain (6.0f);
    // Each case lists only what it changes from the shared base. The expectations are closed
    // forms: 3 bits rounds 4x and scales by 0.25, so x = 0.3 gives 0.25; the reduction case
    // outputs 0 before point 7, then holds point 7 through point 14, since (14 + 1) / 8 * 8 - 1 is
    // 7, and takes point 15 at j = 15.
    const Case cases[] {
        { "all modules off", kAllModulesOff, [] (int, float x) { return x; } },
        { "band mix 0 with every module on and a hard clip",
          { { "distortion_mix", 0.0f },
            { "distortion_clipper_enabled", 1.0f },
            { "distortion_hard_clip_gain", 10.0f },
            { "distortion_wavefolder_enabled", 1.0f },
            { "distortion_output_gain", 6.0f } },
          [sixDb] (int, float x) { return x * sixDb; } },
        { "hard clip 10",
          { { "distortion_clipper_enabled", 1.0f }, { "distortion_hard_clip_gain", 10.0f } },
          [] (int, float x) { return juce::jlimit (-1.0f, 1.0f, 10.0f * x); } },
        { "3 bits",
          { { "distortion_bitcrusher_enabled", 1.0f }, { "distortion_bits", 3.0f } },
          [] (int, float x) { return std::round (4.0f * x) * 0.25f; } },
        // The hold carries from point to point: the first capture is the 8th point.
        { "sample-rate reduction 8",
          { { "distortion_sample_rate_enabled", 1.0f }, { "distortion_sample_rate_reduction", 8.0f } },
          [] (int j, float) { return j < 7 ? 0.0f : inputAt ((j + 1) / 8 * 8 - 1); } },
        { "pedal clipping branch",
          { { "distortion_pedal_enabled", 1.0f }, { "pedal_mix", 1.0f }, { "pedal_drive", 0.0f } },
          [] (int, float x) { return juce::jlimit (-1.0f, 1.0f, x / 0.133f); } },
        { "input -60 dB with the pedal's biased saturation",
          { { "distortion_input_gain", -60.0f },
            { "distortion_pedal_enabled", 1.0f },
            { "pedal_mix", 1.0f },
            { "pedal_blend", 1.0f } },
          [] (int, float) { return std::tanh (0.05f); } },
    };

    TransferFunctionCanvas canvas (state);
    for (const auto& c : cases)
    {
        // Defaults, then every module off and the band mix at 1, so only the modules a case turns
        // on shape its curve.
        resetAll();
        apply (kAllModulesOff);
        set ("distortion_mix", 1.0f);
        apply (c.settings);

        // No update or timer step is run first: computeCurve already reflects the values just
        // written.
        const auto curve = canvas.computeCurve();
        for (int j = 0; j < TransferFunctionCanvas::kNumPoints; ++j)
            ASSERT_NEAR (curve[(size_t) j], c.expected (j, inputAt (j)), 1.0e-5f) << c.what << ", point " << j;
    }
}

TEST_F (TransferFunctionCanvasTest, CurveIsTheEnginesStaticOutput)
{
    struct Case
    {
        const char* what;
        Settings settings;
        ModuleOrder order;
    };

    // These cases mix module orders and partial wet/dry blends where no closed form is simple, so
    // the engine is the reference.
    const Case cases[] {
        { "defaults with 6 bits, a reduction of 3 and gains",
          { { "distortion_pedal_enabled", 0.0f },
            { "distortion_bits", 6.0f },
            { "distortion_sample_rate_reduction", 3.0f },
            { "distortion_sample_rate_reduce_mix", 0.7f },
            { "distortion_input_gain", 6.0f },
            { "distortion_output_gain", -3.0f } },
          kDefaultModuleOrder },
        { "reversed order, offset and negative symmetry, both clip stages",
          { { "distortion_pedal_enabled", 0.0f },
            { "distortion_sample_rate_enabled", 0.0f },
            { "distortion_mix", 0.8f },
            { "distortion_bits", 4.0f },
            { "distortion_bitcrush_mix", 0.5f },
            { "distortion_wavefold_gain", 5.0f },
            { "distortion_wavefold_offset", 0.3f },
            { "distortion_wavefold_symmetry", -0.5f },
            { "distortion_wavefold_mix", 0.8f },
            { "distortion_soft_clip_drive", 4.0f },
            { "distortion_hard_clip_gain", 2.0f },
            { "distortion_clipper_mix", 0.6f } },
          { 4, 3, 2, 1, 0 } },
        { "hot input into a steep fold with positive symmetry, then a reducer",
          { { "distortion_pedal_enabled", 0.0f },
            { "distortion_clipper_enabled", 0.0f },
            { "distortion_mix", 1.0f },
            { "distortion_input_gain", 12.0f },
            { "distortion_wavefold_gain", 12.0f },
            { "distortion_wavefold_symmetry", 0.7f },
            { "distortion_wavefold_mix", 1.0f },
            { "distortion_sample_rate_reduction", 5.0f },
            { "distortion_sample_rate_reduce_mix", 0.4f } },
          { 2, 1, 0, 3, 4 } },
    };

    TransferFunctionCanvas canvas (state);
    for (const auto& c : cases)
    {
        resetAll();
        apply (c.settings);
        // The order goes to the canvas directly, not through a parameter, and the same order goes
        // to the engine.
        canvas.moduleOrder = c.order;
        expectCurvesEqual (canvas.computeCurve(), engineCurve (c.order), c.what);
    }
}

TEST_F (TransferFunctionCanvasTest, ModuleOrderChangesTheCurve)
{
    apply (kAllModulesOff);
    apply ({ { "distortion_mix", 1.0f },
             { "distortion_wavefolder_enabled", 1.0f },
             { "distortion_wavefold_mix", 1.0f },
             { "distortion_clipper_enabled", 1.0f },
             { "distortion_hard_clip_gain", 3.0f } });

    TransferFunctionCanvas canvas (state);
    // The two orders differ only by swapping their first two entries.
    const ModuleOrder clipFirst { 3, 2, 0, 1, 4 }, foldFirst { 2, 3, 0, 1, 4 };
    canvas.moduleOrder = clipFirst;
    const auto clipped = canvas.computeCurve();
    canvas.moduleOrder = foldFirst;
    const auto folded = canvas.computeCurve();

    expectCurvesEqual (clipped, engineCurve (clipFirst), "clipper first");
    expectCurvesEqual (folded, engineCurve (foldFirst), "wavefolder first");
    float largestDifference = 0.0f;
    for (size_t j = 0; j < clipped.size(); ++j)
        largestDifference = std::max (largestDifference, std::abs (clipped[j] - folded[j]));
    // Both curves already match the engine, so a gap above 0.5 at some point shows that the swap
    // alone reshapes the curve.
    EXPECT_GT (largestDifference, 0.5f);
}

TEST_F (TransferFunctionCanvasTest, FeedbackGainDrivesTheSway)
{
    TransferFunctionCanvas canvas (state);
    // With every parameter at its default, an update leaves the timer stopped and the angle at 0.
    canvas.handleAsyncUpdate();
    EXPECT_FALSE (canvas.isTimerRunning());
    EXPECT_EQ (canvas.angle, 0.0f);

    set ("distortion_feedback_gain", 0.5f);
    EXPECT_TRUE (canvas.isUpdatePending());
    EXPECT_FALSE (canvas.isTimerRunning()) << "the listener only posts an update";
    canvas.handleAsyncUpdate();
    EXPECT_TRUE (canvas.isTimerRunning());
    EXPECT_EQ (canvas.getTimerInterval(), TransferFunctionCanvas::kTimerIntervalMs);

    // Runs one timer tick from angle 0 at the given feedback time, so the result is the step per
    // tick: 0.4 pi at 250 ms and pi at 2 ms.
    const auto stepAt = [&] (float feedbackMs)
    {
        set ("distortion_feedback_time", feedbackMs);
        canvas.angle = 0.0f;
        canvas.timerCallback();
        return canvas.angle;
    };
    EXPECT_NEAR (stepAt (250.0f), 0.4f * juce::MathConstants<float>::pi, 1.0e-5f);
    EXPECT_NEAR (stepAt (2.0f), juce::MathConstants<float>::pi, 1.0e-6f);

    // The sway moves the curve: a quarter turn lifts it by gain x 0.06 before the modules.
    apply (kAllModulesOff);
    set ("distortion_mix", 1.0f);
    // With the feedback gain at 0.5 and every module off, a quarter turn lifts point 0, input -1,
    // by 0.5 x 0.06 = 0.03, to -0.97.
    canvas.angle = juce::MathConstants<float>::halfPi;
    EXPECT_NEAR (canvas.computeCurve()[0], -1.0f + 0.5f * 0.06f, 1.0e-5f);

    // Setting the gain back to 0 stops the timer on the next update and puts the angle back to 0.
    set ("distortion_feedback_gain", 0.0f);
    canvas.handleAsyncUpdate();
    EXPECT_FALSE (canvas.isTimerRunning());
    EXPECT_EQ (canvas.angle, 0.0f);
}

TEST_F (TransferFunctionCanvasTest, TempoSyncedFeedbackFollowsTheTempoSource)
{
    set ("distortion_feedback_mode", 1.0f); // tempo
    set ("distortion_feedback_division", 10.0f);
    TransferFunctionCanvas canvas (state);
    // The same inputs the canvas should build, resolved by feedback::resolveDelayMs to give the
    // expected time.
    feedback::TimeInputs inputs;
    inputs.mode = 1;
    inputs.division = 10;

    // With no getBpm set, the canvas resolves the division at 120 BPM.
    inputs.tempoBpm = 120.0;
    EXPECT_FLOAT_EQ (canvas.resolvedFeedbackMs(), feedback::resolveDelayMs (inputs)) << "without a tempo source";
    // Once getBpm is set, both the resolved time and the snapshot use its tempo.
    canvas.getBpm = [] { return 90.0; };
    inputs.tempoBpm = 90.0;
    EXPECT_FLOAT_EQ (canvas.resolvedFeedbackMs(), feedback::resolveDelayMs (inputs));
    EXPECT_FLOAT_EQ (canvas.buildSnapshot().feedbackTimeMs, feedback::resolveDelayMs (inputs));
}

TEST_F (TransferFunctionCanvasTest, FollowsOnlyTheSelectedBand)
{
    TransferFunctionCanvas canvas (state);
    // Clears any pending update, applies the change, then reports whether it posted a new one, so
    // each check sees only its own change.
    const auto pendingAfter = [&] (std::function<void()> change)
    {
        canvas.cancelPendingUpdate();
        change();
        return canvas.isUpdatePending();
    };

    EXPECT_FALSE (pendingAfter ([&] { canvas.setBand (Band::Mid); })) << "the same band changes nothing";
    EXPECT_TRUE (pendingAfter ([&] { set ("pedal_tone", 0.7f); })) << "still subscribed to the mid band";
    EXPECT_FALSE (pendingAfter ([&] { set ("pedal_tone", 0.7f, Band::Low); }));

    // Changing the band posts an update and moves the subscription: low-band edits now count and
    // mid-band edits no longer do.
    EXPECT_TRUE (pendingAfter ([&] { canvas.setBand (Band::Low); }));
    EXPECT_EQ (canvas.band, Band::Low);
    EXPECT_TRUE (pendingAfter ([&] { set ("distortion_mix", 0.4f, Band::Low); }));
    EXPECT_FALSE (pendingAfter ([&] { set ("distortion_mix", 0.4f); })) << "the mid band is left";
    // The snapshot now reads the low band's mix.
    EXPECT_FLOAT_EQ (canvas.buildSnapshot().mix, 0.4f);
}

TEST_F (TransferFunctionCanvasTest, NeutralCurvePaintsTheDiagonal)
{
    apply (kAllModulesOff);
    set ("distortion_mix", 1.0f);
    TransferFunctionCanvas canvas (state);
    canvas.curveColour = juce::Colours::red;
    canvas.backgroundColour = juce::Colours::white;
    // On a 200 x 200 canvas with y growing downward, the rising diagonal passes through (x, 199 -
    // x) and the falling one through (x, x); each probe is a 3 x 3 box around such a point.
    canvas.setSize (200, 200);

    const auto image = paintComponent (canvas);
    // Any strongly red pixel counts as curve, so anti-aliased edges against the white background
    // still count.
    const auto isCurve = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() < 80; };
    for (const int x : { 10, 40, 70, 130, 160, 190 })
    {
        EXPECT_GT (countPixels (image, { x - 1, 199 - x, 3, 3 }, isCurve), 0) << "on the rising diagonal at x " << x;
        EXPECT_EQ (countPixels (image, { x - 1, x - 1, 3, 3 }, isCurve), 0) << "off the falling diagonal at x " << x;
    }
    // This corner is far from the rising diagonal, so it must be plain background.
    EXPECT_EQ (image.getPixelAt (190, 20), juce::Colours::white);
}
} // namespace
