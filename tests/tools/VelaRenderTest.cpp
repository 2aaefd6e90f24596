// Runs the vela-render executable the way a user does and checks its files and messages.
#include "FileSizeLimit.h"
#include "ToolTestSupport.h"
#include "WorstCaseSettings.h"
#include "db/preset_file/PresetFile.h"
#include "engine/FixedTempoPlayHead.h"
#include "engine/HavoclineProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

using namespace vela::engine;

namespace
{
using vela::tooltest::RunResult;

// Each test gets its own scratch folder. The helpers below write inputs there, run the tool, and
// compare its output with the same processor driven in-process.
struct VelaRenderTest : vela::tooltest::ToolTest
{
    // The executable's path comes from the build through VELA_RENDER_EXECUTABLE.
    static RunResult run (const juce::StringArray& arguments)
    {
        return vela::tooltest::runTool (VELA_RENDER_EXECUTABLE, arguments);
    }

    juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }

    /** Writes a test signal as a float WAV (or a 24-bit AIFF) and returns the samples as read back. */
    juce::AudioBuffer<float> writeSignal (const char* name, int numChannels, double sampleRate, int numSamples) const
    {
        juce::AudioBuffer<float> signal (numChannels, numSamples);
        // Each channel gets two sines, with the slow one shifted by the channel index so the
        // channels differ. Peaks stay within 0.7, below full scale, so neither format clips.
        for (int channel = 0; channel < numChannels; ++channel)
            for (int n = 0; n < numSamples; ++n)
                signal.setSample (channel, n,
                                  0.5f * std::sin (0.02f * (float) n + (float) channel) + 0.2f * std::sin (0.7f * (float) n));

        const auto file = folder.getChildFile (name);
        // The extension picks the format: 24-bit AIFF for .aiff, otherwise 32-bit WAV.
        const bool aiff = file.hasFileExtension ("aiff");
        std::unique_ptr<juce::AudioFormat> format;
        if (aiff)
            format = std::make_unique<juce::AiffAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();
        {
            auto stream = file.createOutputStream();
            std::unique_ptr<juce::AudioFormatWriter> writer (
                format->createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, aiff ? 24 : 32, {}, 0));
            if (writer == nullptr)
            {
                ADD_FAILURE() << "cannot write " << name;
                return signal;
            }
            // Once the writer exists it owns the stream, so the unique_ptr lets go only after the
            // null check. Destroying the writer at the end of this block flushes and closes the
            // file before it is read back.
            stream.release();
            writer->writeFromAudioSampleBuffer (signal, 0, numSamples);
        }

        // The signal is replaced by what the file holds. For AIFF that is the 24-bit rounding the
        // tool will read, so expected and actual start from the same samples.
        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (file.createInputStream().release(), true));
        reader->read (&signal, 0, numSamples, 0, true, true);
        return signal;
    }

    // Outputs are always read as WAV, and the reader owns the stream it is given.
    static std::unique_ptr<juce::AudioFormatReader> readerFor (const juce::String& file)
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (
            wav.createReaderFor (juce::File (file).createInputStream().release(), true));
    }

    /** What the processor makes of @p signal in blocks of @p blockSize, as the tool should: the
        signal and as much silence as the latency, without the latency's first samples. */
    static juce::AudioBuffer<float> renderInProcess (HavoclineProcessor& processor, const juce::AudioBuffer<float>& signal,
                                                     double sampleRate, int blockSize)
    {
        // Latency is asked for after prepareToPlay, once the processor is set up for this rate and
        // block size.
        processor.prepareToPlay (sampleRate, blockSize);
        const int latency = processor.getLatencySamples();
        // The signal is followed by latency samples of silence so that its delayed tail is
        // rendered too. For example, 30000 samples with a latency of 100 are processed as 30100.
        juce::AudioBuffer<float> padded (signal.getNumChannels(), signal.getNumSamples() + latency);
        padded.clear();
        for (int channel = 0; channel < signal.getNumChannels(); ++channel)
            padded.copyFrom (channel, 0, signal, channel, 0, signal.getNumSamples());

        juce::MidiBuffer midi;
        for (int start = 0; start < padded.getNumSamples(); start += blockSize)
        {
            // The last block can be shorter: 30100 samples in blocks of 300 give 100 full blocks
            // and one block of 100.
            const int length = std::min (blockSize, padded.getNumSamples() - start);
            // This buffer refers to padded's memory from start onward, so processBlock writes its
            // result in place.
            juce::AudioBuffer<float> block (padded.getArrayOfWritePointers(), padded.getNumChannels(), start, length);
            processor.processBlock (block, midi);
        }

        juce::AudioBuffer<float> rendered (signal.getNumChannels(), signal.getNumSamples());
        // Output sample n + latency is the response to input sample n, so the copy skips the first
        // latency samples.
        for (int channel = 0; channel < signal.getNumChannels(); ++channel)
            rendered.copyFrom (channel, 0, padded, channel, latency, signal.getNumSamples());
        return rendered;
    }

    // Demands a 32-bit float WAV at the given rate and of the expected size, equal sample for
    // sample. The first differing sample stops the check and reports its channel and index.
    static void expectFileHolds (const juce::String& file, const juce::AudioBuffer<float>& expected, double sampleRate)
    {
        auto reader = readerFor (file);
        ASSERT_NE (reader, nullptr) << file;
        EXPECT_EQ (reader->sampleRate, sampleRate);
        EXPECT_EQ (reader->bitsPerSample, 32u);
        EXPECT_TRUE (reader->usesFloatingPointData);
        ASSERT_EQ ((int) reader->numChannels, expected.getNumChannels());
        ASSERT_EQ (reader->lengthInSamples, expected.getNumSamples());
        juce::AudioBuffer<float> actual (expected.getNumChannels(), expected.getNumSamples());
        reader->read (&actual, 0, expected.getNumSamples(), 0, true, true);
        for (int channel = 0; channel < expected.getNumChannels(); ++channel)
            for (int n = 0; n < expected.getNumSamples(); ++n)
                ASSERT_EQ (actual.getSample (channel, n), expected.getSample (channel, n)) << channel << ":" << n;
    }
};

} // namespace

TEST_F (VelaRenderTest, RendersLikeAHostWithSettingsOrdersAndTempo)
{
    const auto signal = writeSignal ("in.wav", 2, 44100.0, 30000);

    // The play head gives the in-process render the same 90 bpm that --bpm 90 gives the tool.
    FixedTempoPlayHead tempo (90.0);
    HavoclineProcessor expected;
    engine_settings::applyWorstCase (expected.parameters);
    engine_settings::setValue (expected.parameters, "distortion_feedback_mode_low", 1.0f);
    expected.requestOrder (Band::High, { 4, 3, 2, 1, 0 });
    expected.setPlayHead (&tempo);

    // The worst case comes from a state file; the tempo mode, the order and the tempo from the command line.
    HavoclineProcessor stateSource;
    engine_settings::applyWorstCase (stateSource.parameters);
    juce::MemoryBlock state;
    stateSource.getStateInformation (state);
    ASSERT_TRUE (folder.getChildFile ("worst.state").replaceWithData (state.getData(), state.getSize()));

    // The tool loads the state and then applies --set, --order and --bpm, matching what this
    // processor was given directly. --block 300 matches the block size passed to renderInProcess.
    const auto result = run ({ path ("in.wav"), path ("out.wav"), "--state", path ("worst.state"), "--set",
                               "distortion_feedback_mode_low=1", "--order", "high=4,3,2,1,0", "--bpm", "90", "--block", "300" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    expectFileHolds (path ("out.wav"), renderInProcess (expected, signal, 44100.0, 300), 44100.0);

    // The same state inside a preset file gives the same sound; a preset carries no quality
    // setting, so the state's (1x, the source's) is asked for.
    vela::db::PresetDocument preset;
    preset.meta.name = "Worst";
    // The preset's data is the raw state bytes, so both runs start from the same state.
    preset.data.assign (static_cast<const unsigned char*> (state.getData()),
                        static_cast<const unsigned char*> (state.getData()) + state.getSize());
    ASSERT_TRUE (folder.getChildFile ("worst.veladistortionpreset").replaceWithText (vela::db::encodeVelaPreset (preset)));
    const auto fromPreset = run ({ path ("in.wav"), path ("preset.wav"), "--preset", path ("worst.veladistortionpreset"), "--set",
                                   "distortion_feedback_mode_low=1", "--order", "high=4,3,2,1,0", "--bpm", "90", "--block",
                                   "300", "--oversampling", "1" });
    ASSERT_EQ (fromPreset.exitCode, 0) << fromPreset.output;
    // The two files are compared as whole texts, so headers and samples must agree byte for byte.
    EXPECT_EQ (folder.getChildFile ("preset.wav").loadFileAsString(), folder.getChildFile ("out.wav").loadFileAsString());
}

TEST_F (VelaRenderTest, MonoAiffBecomesMonoFloatWav)
{
    const auto signal = writeSignal ("in.aiff", 1, 22050.0, 5000);
    const auto result = run ({ path ("in.aiff"), path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    HavoclineProcessor expected;
    // A tool run with no --oversampling is expected to match a processor set to
    // oversampling::kNewInstanceFactor.
    expected.setOversampling (oversampling::kNewInstanceFactor);
    // A mono input and output layout, so the processor handles the single channel the way the tool
    // does for a mono input.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    expected.setBusesLayout (mono);
    // With no --block, the tool's output is compared against a render in blocks of 512.
    expectFileHolds (path ("out.wav"), renderInProcess (expected, signal, 22050.0, 512), 22050.0);
}

// At every quality setting the output lines up with the input, as a host that compensates the
// reported latency plays it: with the dry signal only, OUT is IN, sample for sample.
TEST_F (VelaRenderTest, EveryQualitySettingLinesUpWithTheInput)
{
    const auto signal = writeSignal ("in.wav", 2, 48000.0, 3000);
    // Each pass overwrites the out.wav and wet.wav left by the pass before.
    for (const char* factor : { "1", "2", "4", "8" })
    {
        // An exact match at each factor shows that the samples the tool cuts equal the latency the
        // processor reports at that factor.
        const auto result = run ({ path ("in.wav"), path ("out.wav"), "--set", "global_mix=0", "--oversampling", factor, "--block", "700" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        expectFileHolds (path ("out.wav"), signal, 48000.0);

        HavoclineProcessor expected;
        expected.setOversampling (juce::String (factor).getIntValue());
        // Without --set the effect is heard, and the tool must match the processor at the same
        // factor.
        const auto wet = run ({ path ("in.wav"), path ("wet.wav"), "--oversampling", factor });
        ASSERT_EQ (wet.exitCode, 0) << wet.output;
        expectFileHolds (path ("wet.wav"), renderInProcess (expected, signal, 48000.0, 512), 48000.0);
    }
}

TEST_F (VelaRenderTest, FailuresAreOneLineAndLeaveNoOutput)
{
    writeSignal ("in.wav", 2, 48000.0, 1000);
    writeSignal ("three.wav", 3, 48000.0, 1000);
    folder.getChildFile ("text.wav").replaceWithText ("not audio");

    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    };
    // Exit code 1 marks an input that can't be read or used, and 2 marks a bad argument, as this
    // table lists.
    const std::vector<Case> cases {
        { { path ("missing.wav"), path ("out.wav") }, 1, "cannot read '" },
        { { path ("text.wav"), path ("out.wav") }, 1, "not a WAV or AIFF file" },
        { { path ("three.wav"), path ("out.wav") }, 1, "3 channels; only mono and stereo are supported" },
        { { path ("in.wav"), path ("out.wav"), "--set", "no_such_parameter=1" }, 2, "unknown parameter id 'no_such_parameter'" },
        { { path ("in.wav"), path ("out.wav"), "--set", "crossover_low=10" }, 2, "is outside 20..20000" },
        { { path ("in.wav"), path ("out.wav"), "--set", "input_gain=25" }, 2, "is outside -60..24 dB" },
        { { path ("in.wav"), path ("out.wav"), "--order", "low=0,1,2,2,4" }, 2, "bad order '0,1,2,2,4' for band low" },
        { { path ("in.wav"), path ("out.wav"), "--oversampling", "3" }, 2, "oversampling '3' is not 1, 2, 4 or 8" },
        { { path ("in.wav"), path ("in.wav") }, 2, "OUT must not be the input file" },
    };
    for (const auto& testCase : cases)
    {
        const auto result = run (testCase.arguments);
        EXPECT_EQ (result.exitCode, testCase.exitCode) << testCase.arguments.joinIntoString (" ");
        // Trimming drops the trailing newline, so the last entry is the message line rather than
        // an empty one.
        const auto lines = juce::StringArray::fromLines (result.output.trim());
        ASSERT_FALSE (lines.isEmpty());
        EXPECT_TRUE (lines[lines.size() - 1].startsWith ("vela-render: ")) << result.output;
        EXPECT_TRUE (lines[lines.size() - 1].contains (testCase.message)) << result.output;
        // No failing run may leave an output file, not even a partial one.
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists()) << testCase.arguments.joinIntoString (" ");
    }
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 3); // the three inputs, nothing else
}

// A disk that fills up during the render: the run fails with the reason, and a file already at
// OUT keeps its content, even when the whole output is smaller than any write buffer.
TEST_F (VelaRenderTest, AFullDiskFailsTheRenderAndKeepsTheOldOutput)
{
    writeSignal ("in.wav", 2, 48000.0, 1000);
    ASSERT_TRUE (folder.getChildFile ("out.wav").replaceWithText ("earlier render"));

    RunResult result;
    {
        // The limit holds only while this run lasts. 1000 stereo float samples need 8000 bytes of
        // sample data, which is more than 4096.
        const vela::files::test::FileSizeLimit limit (4096);
        result = run ({ path ("in.wav"), path ("out.wav") });
    }

    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (result.output.contains ("vela-render: cannot write '" + path ("out.wav") + "': file too large"))
        << result.output;
    EXPECT_EQ (folder.getChildFile ("out.wav").loadFileAsString(), "earlier render");
    // Only in.wav and out.wav remain; no temporary file is left beside them.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 2);
}
