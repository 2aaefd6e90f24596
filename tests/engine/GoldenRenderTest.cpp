// Holds the sound bit for bit: renders a table of settings through the whole processor and
// compares a hash of every output sample with the hash recorded for that row. A change that is
// meant to change the sound updates the hashes (the failure message prints the new one); a
// refactoring must leave every row as it is.

#include "EngineTestSupport.h"
#include "engine/FixedTempoPlayHead.h"
#include "engine/HavoclineProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>
#include <utility>

using namespace vela::engine;

namespace
{
// These rendering settings are fixed together with the hashes: changing the rate, block size,
// length or tempo changes every recorded hash.
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr int kNumBlocks = 24; // 12288 samples, about a quarter of a second
// The play head reports this tempo, so the row with tempo-synced feedback depends on it.
constexpr double kTempoBpm = 132.0;

using Settings = std::vector<std::pair<const char*, float>>;

/** One rendering: the parameters set before prepareToPlay, the module orders to request, the
    parameters changed after a few blocks (so that the smoothers move), and the channel count. */
struct GoldenRow
{
    // Also becomes the test's name through INSTANTIATE_TEST_SUITE_P below, so it must be unique
    // and valid as a test name.
    const char* name;
    // The expected FNV-1a value over every output sample of the rendering.
    std::uint64_t hash;
    Settings settings;
    ModuleOrder midOrder = kDefaultModuleOrder;
    Settings changedAfterFourBlocks = {};
    // Only this many channels are rendered and hashed; a value of 1 gives a mono rendering.
    int numChannels = 2;
};

/** FNV-1a, 64 bits, over the bit patterns of the samples. */
struct Fnv1a
{
    // The standard FNV-1a 64-bit offset basis.
    std::uint64_t value = 14695981039346656037ull;

    void add (float sample)
    {
        std::uint32_t bits;
        // Copies the bit pattern instead of converting the value, so every bit of the float
        // counts, including the sign of zero and the payload of a NaN.
        std::memcpy (&bits, &sample, sizeof (bits));
        // The bytes are fed in from least to most significant by shifting, so the hash does not
        // depend on the machine's byte order.
        for (int byte = 0; byte < 4; ++byte)
        {
            value ^= (bits >> (8 * byte)) & 0xffu;
            // The FNV-1a 64-bit prime; the unsigned multiplication wraps modulo 2^64.
            value *= 1099511628211ull;
        }
    }
};

/** Every module but the named one switched off; the mid band fully wet. */
constexpr std::pair<const char*, float> kOnlyWet { "distortion_mix", 1.0f };
constexpr std::pair<const char*, float> kNoCrusher { "distortion_bitcrusher_enabled", 0.0f };
constexpr std::pair<const char*, float> kNoReducer { "distortion_sample_rate_enabled", 0.0f };
constexpr std::pair<const char*, float> kNoFolder { "distortion_wavefolder_enabled", 0.0f };
constexpr std::pair<const char*, float> kNoClipper { "distortion_clipper_enabled", 0.0f };
constexpr std::pair<const char*, float> kNoPedal { "distortion_pedal_enabled", 0.0f };

// Each row renders in a fresh processor, so no state carries over between rows. A row lists only
// the parameters that differ from the defaults.
const GoldenRow kRows[] = {
    { "Defaults", 0x274ceb95496b2087ull, {} },
    { "BitCrusherAlone",
      0x604d4a65abf3150full,
      { kOnlyWet,
        kNoReducer,
        kNoFolder,
        kNoClipper,
        kNoPedal,
        { "distortion_bits", 6.0f },
        { "distortion_bitcrush_mix", 0.8f } } },
    { "SampleRateReducerAlone",
      0xe5f241c979757235ull,
      { kOnlyWet,
        kNoCrusher,
        kNoFolder,
        kNoClipper,
        kNoPedal,
        { "distortion_sample_rate_reduction", 5.0f },
        { "distortion_sample_rate_reduce_mix", 0.7f } } },
    { "WavefolderAlone",
      0x77e5c9ff3b40512dull,
      { kOnlyWet,
        kNoCrusher,
        kNoReducer,
        kNoClipper,
        kNoPedal,
        { "distortion_wavefold_gain", 6.0f },
        { "distortion_wavefold_offset", 0.2f },
        { "distortion_wavefold_symmetry", -0.4f },
        { "distortion_wavefold_mix", 0.8f } } },
    { "ClipperAlone",
      0x7fe056f309c75cf6ull,
      { kOnlyWet,
        kNoCrusher,
        kNoReducer,
        kNoFolder,
        kNoPedal,
        { "distortion_soft_clip_drive", 5.0f },
        { "distortion_hard_clip_gain", 2.5f },
        { "distortion_clipper_mix", 0.7f } } },
    { "PedalAlone",
      0xad27abcfa2dddcb2ull,
      { kOnlyWet,
        kNoCrusher,
        kNoReducer,
        kNoFolder,
        kNoClipper,
        { "pedal_blend", 0.4f },
        { "pedal_drive", 0.8f },
        { "pedal_tone", 0.25f },
        { "pedal_mix", 0.9f } } },
    { "BandAndGlobalGains",
      0xfd5e4cd07c28ecdfull,
      { { "distortion_input_gain", 6.0f },
        { "distortion_output_gain", -3.5f },
        { "input_gain", -2.0f },
        { "output_gain", 1.5f },
        { "global_mix", 0.6f } } },
    { "FeedbackNormal", 0xd0843f4df178375ull, { { "distortion_feedback_gain", 0.6f }, { "distortion_feedback_time", 30.0f } } },
    { "FeedbackTempo",
      0x299c2d07d909f453ull,
      { { "distortion_feedback_gain", 0.5f }, { "distortion_feedback_mode", 1.0f }, { "distortion_feedback_division", 7.0f } } },
    { "FeedbackNote",
      0x52fe8afba74a83d5ull,
      { { "distortion_feedback_gain", 0.7f }, { "distortion_feedback_mode", 2.0f }, { "distortion_feedback_note", 45.0f } } },
    { "FeedbackHz",
      0xf8d69a2fd1167066ull,
      { { "distortion_feedback_gain", 0.8f }, { "distortion_feedback_mode", 3.0f }, { "distortion_feedback_hz", 300.0f } } },
    { "TwoBands",
      0x622524581b7e612dull,
      { { "band_low_active", 1.0f },
        { "crossover_low", 400.0f },
        { "distortion_bits_low", 5.0f },
        { "distortion_wavefold_gain_low", 8.0f },
        { "distortion_mix_low", 0.9f } } },
    { "ThreeBands",
      0x7c3aef13f6882c2ull,
      { { "band_low_active", 1.0f },
        { "band_high_active", 1.0f },
        { "crossover_low", 150.0f },
        { "crossover_high", 3000.0f },
        { "distortion_soft_clip_drive_low", 6.0f },
        { "pedal_mix_high", 0.7f },
        { "distortion_feedback_gain_high", 0.4f },
        { "distortion_feedback_time_high", 12.0f },
        { "distortion_mix_high", 0.8f } } },
    { "ReversedOrder",
      0x989d0b8b557c8efeull,
      { kOnlyWet, { "distortion_bits", 7.0f }, { "distortion_soft_clip_drive", 3.0f }, { "pedal_mix", 0.6f } },
      ModuleOrder { 4, 3, 2, 1, 0 } },
    { "ShuffledOrderWithFeedback",
      0xf4a7a0f9ce4a8137ull,
      { kOnlyWet,
        { "distortion_sample_rate_reduction", 3.0f },
        { "distortion_wavefold_mix", 0.6f },
        { "distortion_feedback_gain", 0.5f },
        { "distortion_feedback_time", 4.0f } },
      ModuleOrder { 3, 0, 4, 2, 1 } },
    { "SettingsMoveWhileRendering",
      0xd218c20784723699ull,
      { { "distortion_feedback_gain", 0.3f } },
      kDefaultModuleOrder,
      { { "distortion_mix", 0.9f },
        { "distortion_bits", 9.0f },
        { "distortion_wavefold_gain", 9.0f },
        { "pedal_tone", 0.8f },
        { "distortion_feedback_time", 40.0f },
        { "distortion_input_gain", 4.0f },
        { "distortion_clipper_enabled", 0.0f },
        { "crossover_low", 600.0f },
        { "band_low_active", 1.0f } } },
    { "Mono",
      0x7725f94423a4ee32ull,
      { kOnlyWet, { "distortion_feedback_gain", 0.4f }, { "pedal_drive", 0.9f } },
      kDefaultModuleOrder,
      {},
      1 },
};

std::uint64_t render (const GoldenRow& row)
{
    // The JUCE initialiser is created before the processor and, since locals are destroyed in
    // reverse order, it is released after the processor.
    juce::ScopedJuceInitialiser_GUI juce;
    HavoclineProcessor processor;
    FixedTempoPlayHead playHead (kTempoBpm);
    processor.setPlayHead (&playHead);

    // Parameters and the module order are set before prepareToPlay, so the processor is prepared
    // with them already in place.
    for (const auto& [id, value] : row.settings)
        engine_test::setParameter (processor.parameters, id, value);
    // Only the mid band's module order comes from the row; rows that give none use
    // kDefaultModuleOrder.
    processor.requestOrder (Band::Mid, row.midOrder);
    processor.prepareToPlay (kSampleRate, kBlockSize);

    Fnv1a hash;
    juce::MidiBuffer midi;
    for (int block = 0; block < kNumBlocks; ++block)
    {
        // At block 4 the second list is applied, so the remaining 20 blocks include the smoothers'
        // ramps toward the new values.
        if (block == 4)
            for (const auto& [id, value] : row.changedAfterFourBlocks)
                engine_test::setParameter (processor.parameters, id, value);

        // Each block is generated from the index of its first sample, block * 512.
        auto buffer = engine_test::signalBlock (row.numChannels, kBlockSize, block * kBlockSize);
        processor.processBlock (buffer, midi);
        // Samples are hashed block by block, with channel 0 before channel 1 inside each block, so
        // the hash also depends on that order.
        for (int channel = 0; channel < row.numChannels; ++channel)
            for (int n = 0; n < kBlockSize; ++n)
                hash.add (buffer.getSample (channel, n));
    }
    // The play head is a local that is destroyed before the processor, so the processor's pointer
    // to it is cleared first.
    processor.setPlayHead (nullptr);
    return hash.value;
}

// googletest finds this overload and prints a row by its name in failure messages, instead of
// dumping its bytes.
void PrintTo (const GoldenRow& row, std::ostream* stream)
{
    *stream << row.name;
}

struct GoldenRender : ::testing::TestWithParam<GoldenRow>
{};

TEST_P (GoldenRender, OutputBitsMatchTheRecordedHash)
{
    const auto& row = GetParam();
    const auto hash = render (row);
    // On a mismatch, the new hash is printed as a hexadecimal literal with its ull suffix, ready
    // to replace the row's recorded value.
    EXPECT_EQ (hash, row.hash) << row.name << ": 0x" << std::hex << hash << "ull";
}

// ValuesIn runs one test per row of kRows, and the lambda names each test after its row.
INSTANTIATE_TEST_SUITE_P (Rows, GoldenRender, ::testing::ValuesIn (kRows),
                          [] (const ::testing::TestParamInfo<GoldenRow>& info) { return std::string (info.param.name); });
} // namespace
