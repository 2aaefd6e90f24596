// vela-render: renders an audio file through Vela Distortion, the way a host does: prepareToPlay,
// then blocks of N samples, with the tempo reported through a play head, and the output moved
// back by the reported latency, as a host compensates it. See kUsage for the options.
// Errors are one line on stderr; exit status 0 done, 1 a file could not be read or written,
// 2 wrong usage. The output appears only when complete (written to a temporary file, then renamed).

#include "Interrupt.h"
#include "RenderOptions.h"

#include "db/preset_file/PresetFile.h"
#include "engine/EngineProcessor.h"
#include "engine/FixedTempoPlayHead.h"
#include "files/AtomicFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <unistd.h>

using namespace vela::engine;

namespace
{
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Seconds of input above which a terminal progress bar is drawn: at 48000 Hz, more than 240000
// samples.
constexpr double kProgressAfterSeconds = 5.0;

/** The WAV writer's stream into the product's atomic file writer, so that a full disk fails the
    render instead of leaving a short file under the output's name. */
class AtomicOutputStream final : public juce::OutputStream
{
public:
    // Holds the writer by reference, so the atomic writer must outlive this stream. render
    // declares file before the WAV writer for this reason.
    explicit AtomicOutputStream (vela::files::AtomicFileWriter& writerToUse) : writer (writerToUse) {}

    // Passes on the writer's own result, so a failed write makes the WAV writer report failure
    // too.
    bool write (const void* data, size_t numBytes) override { return writer.write (data, numBytes); }
    bool setPosition (juce::int64 position) override
    {
        // Negative positions are refused before the conversion to unsigned; every other seek goes
        // to the atomic writer.
        return position >= 0 && writer.seek (static_cast<std::uint64_t> (position));
    }
    juce::int64 getPosition() override { return static_cast<juce::int64> (writer.position()); }
    // Nothing is buffered in this class; each write goes straight to the atomic writer.
    void flush() override {}

private:
    vela::files::AtomicFileWriter& writer;
};

/** A failure: the text for stderr and the exit status. */
struct Failure
{
    int status;
    std::string message;
};

/** A one-line progress bar on a terminal; nothing when stderr is not one. */
class ProgressBar
{
public:
    // render enables the bar only when stderr is a terminal and the input is long.
    explicit ProgressBar (bool enabled) : shown (enabled) {}

    ~ProgressBar()
    {
        // Ends the bar's line only if something was drawn, so later text such as an error starts
        // on a fresh line.
        if (shown && lastPercent >= 0)
            std::cerr << '\n';
    }

    void update (juce::int64 done, juce::int64 total)
    {
        // 120000 of 480000 samples gives 25, which fills 10 of the 40 cells; a total of zero
        // counts as done. The bar is redrawn only when the whole percent changes, so at most 101
        // times.
        const int percent = total > 0 ? static_cast<int> (done * 100 / total) : 100;
        if (! shown || percent == lastPercent)
            return;
        lastPercent = percent;
        const int filled = percent * kWidth / 100;
        std::cerr << "\rrendering [" << std::string (static_cast<size_t> (filled), '#')
                  << std::string (static_cast<size_t> (kWidth - filled), '.') << "] " << percent << "%" << std::flush;
    }

private:
    static constexpr int kWidth = 40;
    bool shown;
    int lastPercent = -1;
};

juce::File fileFor (const std::string& path)
{
    // A relative path resolves against the working directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

std::string quoted (const std::string& path)
{
    return "'" + path + "'";
}

/** ": <the system's reason>" when the output file failed, e.g. ": no space left on device". */
std::string diskReason (const vela::files::AtomicFileWriter& file, const juce::File& output)
{
    // Looks for " <full path>:" in the writer's error and returns the text from that colon on. If
    // the error reads "... /tmp/a.wav: no space left on device", the result is ": no space left on
    // device". It is empty when the path is absent, and the message then ends after the quoted
    // name.
    const auto afterPath = " " + output.getFullPathName().toStdString() + ":";
    const auto at = file.error().find (afterPath);
    // at + afterPath.size() - 1 is the colon's index, so the colon is kept.
    return at == std::string::npos ? std::string() : file.error().substr (at + afterPath.size() - 1);
}

/** Restores the @p scope part of @p blob if it is a state of this plug-in. */
std::optional<Failure> applyState (EngineProcessor& processor, const juce::MemoryBlock& blob, havocline::state::Scope scope,
                                   const std::string& what)
{
    // what names the file in the failure text, for example "state file 'x'".
    if (! processor.restoreState (blob.getData(), static_cast<int> (blob.getSize()), scope))
        return Failure { kExitFailed, what + " holds no Vela Distortion state" };
    return std::nullopt;
}

std::optional<Failure> applyStartingPoint (EngineProcessor& processor, const vela_render::RenderOptions& options)
{
    // The new-instance factor is set first. A state file may then replace it, and --oversampling
    // replaces both; with neither, the render runs at the new-instance setting.
    processor.setOversampling (oversampling::kNewInstanceFactor);
    if (options.statePath.has_value())
    {
        juce::MemoryBlock blob;
        if (! fileFor (*options.statePath).loadFileAsData (blob))
            return Failure { kExitFailed, "cannot read state file " + quoted (*options.statePath) };
        // The state file is restored with session scope before the preset, which is restored with
        // preset scope, so the preset is applied on top of the state.
        if (auto failure = applyState (processor, blob, havocline::state::Scope::session, "state file " + quoted (*options.statePath)))
            return failure;
    }

    if (options.presetPath.has_value())
    {
        juce::MemoryBlock bytes;
        if (! fileFor (*options.presetPath).loadFileAsData (bytes))
            return Failure { kExitFailed, "cannot read preset file " + quoted (*options.presetPath) };
        const auto decoded = vela::db::decodeVelaPreset (
            { static_cast<const unsigned char*> (bytes.getData()), bytes.getSize() });
        // The decoder's own error text is appended after the file's name.
        if (! decoded.success)
            return Failure { kExitFailed, "cannot read preset file " + quoted (*options.presetPath) + ": " + decoded.error };
        const auto& payload = decoded.document.data;
        if (auto failure = applyState (processor, juce::MemoryBlock (payload.data(), payload.size()),
                                       havocline::state::Scope::preset, "preset file " + quoted (*options.presetPath)))
            return failure;
    }
    if (options.oversampling.has_value())
        processor.setOversampling (*options.oversampling);

    // Settings are checked only now, after the state and preset are applied, against this
    // processor's parameters. A bad identifier or value is a usage error (exit 2), even though
    // files were already read.
    if (auto error = vela_render::checkSettings (options.settings, processor))
        return Failure { kExitUsage, *error };
    // checkSettings has passed, so each getParameter call here finds its parameter. Each value in
    // its own units is converted to 0..1 before setting, and a later --set of the same identifier
    // overrides an earlier one.
    for (const auto& setting : options.settings)
    {
        auto* parameter = processor.parameters.getParameter (setting.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
    }
    // Module orders are requested last, after every --set.
    for (const auto& [band, order] : options.orders)
        processor.requestOrder (band, order);
    return std::nullopt;
}

std::optional<Failure> render (const vela_render::RenderOptions& options)
{
    const auto input = fileFor (options.inputPath);
    const auto output = fileFor (options.outputPath);
    std::error_code ignored;
    // Compares the two both as JUCE files and by filesystem identity, so another spelling of the
    // input, or a link to it, is caught. Errors from equivalent, such as an output that does not
    // exist yet, are ignored, leaving only the first test.
    if (input == output || std::filesystem::equivalent (options.inputPath, options.outputPath, ignored))
        return Failure { kExitUsage, "OUT must not be the input file " + quoted (options.inputPath) };
    if (output.isDirectory())
        return Failure { kExitUsage, "OUT " + quoted (options.outputPath) + " is a folder" };

    if (! input.existsAsFile())
        return Failure { kExitFailed, "cannot read " + quoted (options.inputPath) + ": no such file" };
    juce::AudioFormatManager formats;
    // Only WAV and AIFF are registered, so any other file gives no reader.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));
    if (reader == nullptr)
        return Failure { kExitFailed, "cannot read " + quoted (options.inputPath) + ": not a WAV or AIFF file" };
    const int numChannels = static_cast<int> (reader->numChannels);
    const double sampleRate = reader->sampleRate;
    if (numChannels < 1 || numChannels > 2)
        return Failure { kExitFailed, "cannot render " + quoted (options.inputPath) + ": it has " + std::to_string (numChannels)
                                          + " channels; only mono and stereo are supported" };
    // Written as a negation so that a NaN rate is rejected as well.
    if (! (sampleRate > 0.0))
        return Failure { kExitFailed, "cannot render " + quoted (options.inputPath) + ": it has no sample rate" };

    EngineProcessor processor;
    if (auto failure = applyStartingPoint (processor, options))
        return failure;

    const auto channelSet = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);
    // The buses match the input's channel count, so one buffer of numChannels serves as both input
    // and output in processBlock.
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    // The play head lives in render's scope, so it outlives every processBlock call that reads it.
    // Without --bpm, no play head is set.
    std::optional<FixedTempoPlayHead> playHead;
    if (options.bpm.has_value())
    {
        playHead.emplace (*options.bpm, true); // as a playing host would
        processor.setPlayHead (&*playHead);
    }
    // prepareToPlay runs after the starting point, layout, rate and play head are all set.
    processor.prepareToPlay (sampleRate, options.blockSize);

    vela::files::AtomicFileWriter file (output.getFullPathName().toStdString());
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<AtomicOutputStream> (file);
        // A 32-bit WAV at the input's rate and channel count, with no metadata.
        writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels),
                                                              32, {}, 0));
        // Fails when no writer was created or when writing the header already failed, and adds the
        // system's reason if there is one.
        if (writer == nullptr || ! file.error().empty())
            return Failure { kExitFailed, "cannot write " + quoted (options.outputPath) + diskReason (file, output) };
        // From here on, the writer alone deletes the stream.
        stream.release(); // the writer owns it now
    }

    // The input and then as much silence as the latency, whose first samples of output are dropped.
    const auto length = reader->lengthInSamples;
    // The latency is read after prepareToPlay. The run covers length + latency samples, so the
    // last input samples reach the output: 1000 input samples with a latency of 64 give 1064
    // processed, of which the first 64 are dropped and 1000 are written.
    const int latency = processor.getLatencySamples();
    const auto total = length + latency;
    // The bar is drawn only when stderr is a terminal and the input lasts longer than
    // kProgressAfterSeconds.
    ProgressBar progress (isatty (STDERR_FILENO) != 0 && static_cast<double> (length) > kProgressAfterSeconds * sampleRate);
    juce::AudioBuffer<float> block (numChannels, options.blockSize);
    juce::MidiBuffer midi;
    for (juce::int64 position = 0; position < total; position += options.blockSize)
    {
        // Checked once per block. Returning here skips commit, so nothing is written under the
        // output's name.
        if (vela::tools::interrupted())
            return Failure { kExitFailed, "interrupted; " + quoted (options.outputPath) + " was not written" };
        // The last block may be shorter: a total of 1064 with blocks of 512 gives 512, 512 and 40.
        const int numSamples = static_cast<int> (std::min<juce::int64> (options.blockSize, total - position));
        // The number of input samples in this block. With a length of 1000 and blocks of 512,
        // positions 0, 512 and 1024 read 512, 488 and 0, and the rest of each block stays silent.
        const int numRead = static_cast<int> (std::clamp<juce::int64> (length - position, 0, numSamples));
        // setSize reuses the buffer's memory when the block shrinks. It is cleared every time so
        // that samples past the input are silence.
        block.setSize (numChannels, numSamples, false, false, true);
        block.clear();
        // The left channel is always read, the right only for stereo.
        if (numRead > 0 && ! reader->read (&block, 0, numRead, position, true, numChannels > 1))
            return Failure { kExitFailed, "cannot read " + quoted (options.inputPath) + ": the file ends early" };
        processor.processBlock (block, midi);
        // The output samples to drop at the start. With a latency of 64 and blocks of 512, the
        // first block skips 64 and writes 448, and later blocks skip none. A latency of 700 skips
        // the whole first block and 188 samples of the second.
        const int skipped = static_cast<int> (std::clamp<juce::int64> (latency - position, 0, numSamples));
        if (! writer->writeFromAudioSampleBuffer (block, skipped, numSamples - skipped))
            return Failure { kExitFailed, "cannot write " + quoted (options.outputPath) + diskReason (file, output) };
        // Progress counts input samples only, capped at length, so the silent tail shows 100%.
        progress.update (std::min (position + numSamples, length), length);
    }

    writer.reset(); // completes the header
    // A failed commit is reported like a failed write, with the system's reason when the path can
    // be found in the error.
    if (! file.commit())
        return Failure { kExitFailed, "cannot write " + quoted (options.outputPath) + diskReason (file, output) };
    return std::nullopt;
}
} // namespace

int main (int argc, char* argv[])
{
    // Passes every argument after the program name.
    const auto parsed = vela_render::parseArguments ({ argv + 1, argv + argc });
    if (! parsed.options.has_value())
    {
        std::cerr << "vela-render: " << parsed.error << " (see vela-render --help)\n";
        return kExitUsage;
    }
    if (parsed.options->showHelp)
    {
        std::cout << vela_render::kUsage;
        return kExitOk;
    }

    vela::tools::catchFirstInterrupt(); // stops at the next block, so the temporary file is removed
    // The JUCE runtime stays initialised for the whole render; the interrupt handler is installed
    // before it.
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    if (const auto failure = render (*parsed.options))
    {
        std::cerr << "vela-render: " << failure->message << '\n';
        return failure->status;
    }
    return kExitOk;
}
