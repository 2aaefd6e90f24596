// The factory presets as built: every file renders through vela-render (a separate process, as
// users run it) without blowing up, at a sane level and unlike every other preset (their loudness
// on realistic material is the preset report's, see vela_factory_presets_report); and
// vela-factory-presets refuses a faulty table, naming the entry, and an output folder holding presets
// it did not write, touching none of them.
#include "ToolTestSupport.h"
#include "db/preset_file/PresetFile.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <map>

namespace
{
constexpr double kSampleRate = 44100.0;
// Each render must come back with exactly this many samples.
constexpr int kLength = 66150;         // 1.5 s
constexpr float kInputPeak = 0.5f;     // -6 dBFS
constexpr float kMaxOutputPeak = 2.0f; // +6 dBFS
// Largest allowed rise of the output's RMS over the input's, in dB.
constexpr float kMaxLevelRiseDb = 6.0f;
// The sweep is hotter than the -18 LUFS the presets are level-matched at, so a preset that drives
// into clipping comes out well below it; quieter than this, it has gone dead.
constexpr float kMaxLevelDropDb = 20.0f;
constexpr float kMinDifference = 0.03f; // RMS of the difference, relative to the louder render

// Accumulates the squares in double before the square root.
float rms (const std::vector<float>& samples)
{
    double sum = 0.0;
    for (const auto sample : samples)
        sum += static_cast<double> (sample) * sample;
    return static_cast<float> (std::sqrt (sum / static_cast<double> (samples.size())));
}

// Example: a gain of 0.5 gives about -6.02 dB.
float decibels (float gain)
{
    return 20.0f * std::log10 (gain);
}

struct FactoryPresetsTest : vela::tooltest::ToolTest
{
    /** A stereo logarithmic sine sweep from 30 Hz to 16 kHz at -6 dBFS, as a float WAV file. */
    juce::File writeSweep() const
    {
        juce::AudioBuffer<float> sweep (2, kLength);
        // rate is ln(16000 / 30), about 6.28; the phase is the integral of 30 Hz × exp(t / seconds
        // × rate), so the frequency starts at 30 Hz and reaches 16 kHz at 1.5 s.
        const double start = 30.0, end = 16000.0, seconds = kLength / kSampleRate, rate = std::log (end / start);
        for (int n = 0; n < kLength; ++n)
        {
            const double t = n / kSampleRate;
            const double phase = juce::MathConstants<double>::twoPi * start * seconds / rate
                                 * (std::exp (t / seconds * rate) - 1.0);
            // Both channels carry the same sample, which is why the renders are compared on the
            // left channel only.
            const auto sample = kInputPeak * static_cast<float> (std::sin (phase));
            sweep.setSample (0, n, sample);
            sweep.setSample (1, n, sample);
        }
        const auto file = folder.getChildFile ("sweep.wav");
        // The writer takes ownership of the stream once created, so the unique_ptr gives it up;
        // the writer's destruction on return finishes the file. Format: 32-bit float, stereo, 44.1
        // kHz.
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), kSampleRate, 2, 32, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (sweep, 0, kLength);
        return file;
    }

    /** The left channel of a rendered file. */
    static std::vector<float> leftChannel (const juce::File& file)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (
            juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
    }
};
} // namespace

TEST_F (FactoryPresetsTest, EveryPresetRendersSafelyLevelledAndUnlikeTheOthers)
{
    // Only the folder itself is searched, not its subfolders.
    const auto presets =
        juce::File (VELA_FACTORY_PRESET_DIR).findChildFiles (juce::File::findFiles, false, "*.veladistortionpreset");
    ASSERT_GE (presets.size(), 80);

    const auto input = writeSweep();
    // A sine's RMS is its peak over √2: 0.5 / 1.414 ≈ 0.354, about -9.03 dB.
    const auto inputRms = kInputPeak / std::sqrt (2.0f);
    std::vector<std::pair<juce::String, std::vector<float>>> renders;
    for (const auto& preset : presets)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (preset.loadFileAsData (bytes));
        const auto decoded = vela::db::decodeVelaPreset (
            { static_cast<const unsigned char*> (bytes.getData()), bytes.getSize() });
        ASSERT_TRUE (decoded.success) << preset.getFileName() << ": " << decoded.error;
        EXPECT_EQ (decoded.document.meta.product, "vela-distortion");
        EXPECT_EQ (decoded.document.meta.author, "Velatone");
        // The file name must be the preset's stored name plus the extension.
        EXPECT_EQ (juce::String (decoded.document.meta.name) + ".veladistortionpreset", preset.getFileName());

        // One output file is reused and overwritten for every preset.
        const auto output = folder.getChildFile ("out.wav");
        const auto result = vela::tooltest::runTool (
            VELA_RENDER_EXECUTABLE,
            { input.getFullPathName(), output.getFullPathName(), "--preset", preset.getFullPathName(), "--bpm", "120" });
        ASSERT_EQ (result.exitCode, 0) << preset.getFileName() << ": " << result.output;
        auto samples = leftChannel (output);
        // A render of another length would break the pairwise comparison below, which indexes both
        // renders by the same sample.
        ASSERT_EQ (samples.size(), static_cast<size_t> (kLength)) << preset.getFileName();

        float peak = 0.0f;
        for (const auto sample : samples)
        {
            // An ASSERT inside the loop ends the test at the first NaN or infinity.
            ASSERT_TRUE (std::isfinite (sample)) << preset.getFileName();
            peak = std::max (peak, std::abs (sample));
        }
        // Example: output RMS 0.1 is -20 dB; minus -9.03 gives about -10.97 dB, inside the -20..+6
        // window.
        const auto levelChangeDb = decibels (rms (samples)) - decibels (inputRms);
        EXPECT_LE (peak, kMaxOutputPeak) << preset.getFileName();
        EXPECT_LE (levelChangeDb, kMaxLevelRiseDb) << preset.getFileName();
        EXPECT_GE (levelChangeDb, -kMaxLevelDropDb) << preset.getFileName();
        std::cout << preset.getFileNameWithoutExtension() << ": peak " << juce::String (decibels (peak), 1) << " dBFS, RMS "
                  << juce::String (levelChangeDb, 1) << " dB from the input\n";
        renders.emplace_back (preset.getFileNameWithoutExtension(), std::move (samples));
    }

    // Every pair is compared once: 80 presets make 3160 pairs.
    for (size_t a = 0; a < renders.size(); ++a)
        for (size_t b = a + 1; b < renders.size(); ++b)
        {
            std::vector<float> difference (renders[a].second.size());
            for (size_t n = 0; n < difference.size(); ++n)
                difference[n] = renders[a].second[n] - renders[b].second[n];
            // Example: if the louder render's RMS is 0.2, the difference's RMS must exceed 0.006.
            const auto louder = std::max (rms (renders[a].second), rms (renders[b].second));
            EXPECT_GT (rms (difference), kMinDifference * louder) << renders[a].first << " and " << renders[b].first;
        }
}

TEST_F (FactoryPresetsTest, RefusesAFaultyTableNamingTheEntry)
{
    // The good entry always comes first, so each faulty one is entry 2, as every expected message
    // says.
    const juce::String good = R"({ "name": "Good", "author": "Velatone", "description": "", "tags": ["Bass", "Warm"],
                                   "parameters": { "distortion_mix": 0.5 } })";
    struct Case
    {
        const char* second;
        const char* message;
    };
    // In order: a duplicate name, an unknown parameter id, a tag outside the table's list, and a
    // value outside its range.
    const Case cases[] = {
        { R"({ "name": "Good", "author": "Velatone", "description": "", "tags": ["Bass", "Warm"], "parameters": { "distortion_mix": 0.6 } })",
          "preset 2 'Good': the name is taken by an earlier preset" },
        { R"({ "name": "Odd", "author": "Velatone", "description": "", "tags": ["Bass", "Warm"], "parameters": { "distortion_wobble": 1 } })",
          "preset 2 'Odd': unknown parameter id 'distortion_wobble'" },
        { R"({ "name": "Odd", "author": "Velatone", "description": "", "tags": ["Bass", "Wet"], "parameters": { "distortion_mix": 0.6 } })",
          "preset 2 'Odd': tag 'Wet' is not one of the table's tags" },
        { R"({ "name": "Odd", "author": "Velatone", "description": "", "tags": ["Bass", "Warm"], "parameters": { "distortion_bits": 20 } })",
          "preset 2 'Odd': value 20 for distortion_bits (Bits (Mid)) is outside 3..16" },
    };
    for (const auto& faulty : cases)
    {
        const auto table = folder.getChildFile ("table.json");
        ASSERT_TRUE (
            table.replaceWithText (R"({ "tags": ["Bass", "Warm"], "presets": [ )" + good + ", " + faulty.second + " ] }"));
        const auto output = folder.getChildFile ("out");
        const auto result = vela::tooltest::runTool (VELA_FACTORY_PRESETS_EXECUTABLE,
                                                     { table.getFullPathName(), output.getFullPathName() });
        EXPECT_EQ (result.exitCode, 1) << faulty.message;
        // The message starts with the tool's name and the table file's name, then the expected
        // text.
        EXPECT_TRUE (result.output.contains ("vela-factory-presets: table.json: " + juce::String (faulty.message)))
            << result.output;
        // A refused table leaves no output folder behind.
        EXPECT_FALSE (output.exists()) << faulty.message;
    }
}

namespace
{
// A table of two presets, or only the first.
const juce::String kGoodEntry = R"({ "name": "Good", "author": "Velatone", "description": "", "tags": ["Bass", "Warm"],
                                     "parameters": { "distortion_mix": 0.5 } })";
const juce::String kOtherEntry = R"({ "name": "Other", "author": "Velatone", "description": "", "tags": ["Bass", "Warm"],
                                      "parameters": { "distortion_mix": 0.6 } })";

// Every entry built here uses only Bass and Warm, the tags this table lists.
juce::String tableOf (const juce::StringArray& entries)
{
    return R"({ "tags": ["Bass", "Warm"], "presets": [ )" + entries.joinIntoString (", ") + " ] }";
}

/** Every file under @p folder (relative name and content), to show that nothing changed. */
std::map<juce::String, juce::String> snapshot (const juce::File& folder)
{
    // Recursive and keyed by path relative to @p folder, so two snapshots compare equal only when
    // no file was added, removed or changed.
    std::map<juce::String, juce::String> files;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
        files[file.getRelativePathFrom (folder)] = file.loadFileAsString();
    return files;
}

/** A preset a user saved, as the plug-in writes it. */
juce::String userPreset (const std::string& name, const std::string& author)
{
    // Carries the tag "Mine", which the factory table does not list.
    vela::db::PresetDocument document;
    document.meta = { "vela-distortion", "2026.09.170", name, author, "", { "Mine" } };
    document.data = { 1, 2, 3 };
    return vela::db::encodeVelaPreset (document);
}
} // namespace

TEST_F (FactoryPresetsTest, ReplacesAndRemovesOnlyThePresetsItWroteItself)
{
    const auto table = folder.getChildFile ("table.json");
    const auto output = folder.getChildFile ("Factory");
    // Every run in this test is expected to succeed.
    const auto write = [&]
    {
        const auto result = vela::tooltest::runTool (VELA_FACTORY_PRESETS_EXECUTABLE,
                                                     { table.getFullPathName(), output.getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << result.output;
    };

    // A folder an earlier writer filled: no manifest yet, only the table's own presets.
    ASSERT_TRUE (table.replaceWithText (tableOf ({ kGoodEntry, kOtherEntry })));
    write();
    // Deleting the manifest after a first run leaves a folder with only the table's presets and no
    // manifest; the second run must accept it and write the manifest anew.
    ASSERT_TRUE (output.getChildFile (".vela-factory-presets").deleteFile());
    write();
    // The manifest lists each file it wrote on its own line, each ending in a newline.
    EXPECT_EQ (output.getChildFile (".vela-factory-presets").loadFileAsString(),
               juce::String ("Good.veladistortionpreset\nOther.veladistortionpreset\n"));

    // An entry dropped from the table takes its file along.
    ASSERT_TRUE (table.replaceWithText (tableOf ({ kGoodEntry })));
    write();
    // Removing Other from the table removes its file and its manifest line, while Good stays.
    EXPECT_FALSE (output.getChildFile ("Other.veladistortionpreset").exists());
    EXPECT_TRUE (output.getChildFile ("Good.veladistortionpreset").existsAsFile());
    EXPECT_EQ (output.getChildFile (".vela-factory-presets").loadFileAsString(), juce::String ("Good.veladistortionpreset\n"));
}

TEST_F (FactoryPresetsTest, RefusesAFolderHoldingPresetsItDidNotWrite)
{
    const auto table = folder.getChildFile ("table.json");
    ASSERT_TRUE (table.replaceWithText (tableOf ({ kGoodEntry, kOtherEntry })));

    struct Case
    {
        const char* what;
        const char* userFile; // a user's preset in the output folder
        const char* userName; // and the name and author inside it
        const char* userAuthor;
        bool writtenBefore; // the writer filled the folder before
        bool fromInside;    // run from inside the folder, as "."
        const char* named;  // the file the message names
    };
    // The cases cover a user's folder, the same run from inside it, a user file with a factory
    // entry's name and an empty author, and an extra file with the factory author in a folder the
    // tool filled; each must be refused.
    const Case cases[] = {
        { "the user preset folder", "Mine.veladistortionpreset", "Mine", "Ann", false, false, "Mine.veladistortionpreset" },
        { "the same, given as \".\"", "Mine.veladistortionpreset", "Mine", "Ann", false, true, "Mine.veladistortionpreset" },
        { "a user preset named like an entry", "Good.veladistortionpreset", "Good", "", false, false,
          "Good.veladistortionpreset" },
        { "a preset added to a folder it wrote", "Good (2).veladistortionpreset", "Good", "Velatone", true, false,
          "Good (2).veladistortionpreset" },
    };
    for (const auto& c : cases)
    {
        const auto output = folder.getChildFile ("presets");
        // A Factory subfolder is present in every case; the refusal names the user's file instead.
        ASSERT_TRUE (output.getChildFile ("Factory").createDirectory());
        // For the last case a successful run fills the folder before the user's file is added.
        if (c.writtenBefore)
            ASSERT_EQ (
                vela::tooltest::runTool (VELA_FACTORY_PRESETS_EXECUTABLE, { table.getFullPathName(), output.getFullPathName() })
                    .exitCode,
                0);
        ASSERT_TRUE (output.getChildFile (c.userFile).replaceWithText (userPreset (c.userName, c.userAuthor)));
        const auto before = snapshot (output);

        // sh changes into the output folder and runs the tool with the table and "."; "sh" fills
        // $0, so $1, $2 and $3 are the folder, tool and table.
        const auto result = c.fromInside ? vela::tooltest::runTool (
                                "/bin/sh", { "-c", "cd \"$1\" && exec \"$2\" \"$3\" .", "sh", output.getFullPathName(),
                                             VELA_FACTORY_PRESETS_EXECUTABLE, table.getFullPathName() })
                                         : vela::tooltest::runTool (VELA_FACTORY_PRESETS_EXECUTABLE,
                                                                    { table.getFullPathName(), output.getFullPathName() });

        EXPECT_EQ (result.exitCode, 1) << c.what << ": " << result.output;
        // Even when given ".", the message must name the folder's full path.
        EXPECT_TRUE (result.output.contains ("vela-factory-presets: refusing '" + output.getFullPathName()
                                             + "': it holds presets that vela-factory-presets did not write (" + c.named + ")"))
            << c.what << ": " << result.output;
        EXPECT_EQ (snapshot (output), before) << c.what << ": nothing written or deleted";
        // Each case starts from a folder that does not exist.
        ASSERT_TRUE (output.deleteRecursively());
    }
}

TEST_F (FactoryPresetsTest, ReadsBandNamesInAnyLetterCaseAsTheRendererDoes)
{
    const auto table = folder.getChildFile ("table.json");
    const auto output = folder.getChildFile ("Factory");
    // The band names are capitalised; the run must succeed and write the preset.
    ASSERT_TRUE (table.replaceWithText (tableOf ({ R"({ "name": "Cased", "author": "Velatone", "description": "",
        "tags": ["Bass", "Warm"], "parameters": { "distortion_mix": 0.5 }, "selectedBand": "High",
        "orders": { "Low": ["pedal", "reducer", "crusher", "folder", "clipper"] } })" })));

    const auto result = vela::tooltest::runTool (VELA_FACTORY_PRESETS_EXECUTABLE,
                                                 { table.getFullPathName(), output.getFullPathName() });

    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (output.getChildFile ("Cased.veladistortionpreset").existsAsFile());
}
