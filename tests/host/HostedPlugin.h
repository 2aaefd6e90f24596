#pragma once

// Loading the built VST3 and LV2 bundles through JUCE's hosting code, shared by the host tests.
// The bundles are named by the environment (VELA_VST3_BUNDLE, VELA_LV2_BUNDLE), set by ctest.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace hosted
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

struct PluginFormatCase
{
    const char* name;
    const char* bundleVariable;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> makeFormat;
};

inline juce::String lv2Uri()
{
    return "https://velatone.example/plugins/vela-distortion";
}

/** A new instance of the plug-in in the bundle of @p formatCase, set up for stereo, or null
    (with a test failure saying why). */
inline std::unique_ptr<juce::AudioPluginInstance> load (const PluginFormatCase& formatCase, juce::AudioPluginFormat& format)
{
    const auto* bundle = std::getenv (formatCase.bundleVariable);
    if (bundle == nullptr)
    {
        ADD_FAILURE() << formatCase.bundleVariable << " is not set";
        return {};
    }

    // An LV2 plug-in is found by its URI, once its folder has been searched.
    const bool isLv2 = format.getName() == "LV2";
    if (isLv2)
        format.searchPathsForPlugins (juce::FileSearchPath (juce::File (bundle).getParentDirectory().getFullPathName()), true,
                                      false);

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, isLv2 ? lv2Uri() : juce::String (bundle));
    if (types.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " << bundle;
        return {};
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], kSampleRate, kBlockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    if (instance != nullptr)
        instance->setPlayConfigDetails (2, 2, kSampleRate, kBlockSize);
    return instance;
}

/** The parameter of @p instance whose display name is @p name, or null (with a test failure). */
inline juce::AudioProcessorParameter* find (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    ADD_FAILURE() << "no parameter named " << name;
    return nullptr;
}

/** A stereo block of a quiet sine, the same every time. */
inline juce::AudioBuffer<float> sine()
{
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < kBlockSize; ++i)
            buffer.setSample (channel, i, 0.5f * std::sin (0.03f * (float) i));
    return buffer;
}

/** Both formats, for INSTANTIATE_TEST_SUITE_P. */
inline auto formatCases()
{
    return ::testing::Values (
        PluginFormatCase { "VST3", "VELA_VST3_BUNDLE", [] { return std::make_unique<juce::VST3PluginFormat>(); } },
        PluginFormatCase { "LV2", "VELA_LV2_BUNDLE", [] { return std::make_unique<juce::LV2PluginFormat>(); } });
}

inline std::string formatCaseName (const ::testing::TestParamInfo<PluginFormatCase>& info)
{
    return info.param.name;
}
} // namespace hosted
