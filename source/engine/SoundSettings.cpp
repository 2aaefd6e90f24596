/*
 * Moves an instance's sound between three forms: the live processor, a SoundSettings value and a
 * state blob. A SoundSettings value holds normalised parameter values plus each band's module
 * order. captureSettings reads the live processor, and settingsOfState decodes a blob the way a
 * restore would. writeSettings encodes a blob without instance data, and applySettings pushes
 * settings back as gestures the host sees. Values pair with parameters by index, so settings only
 * make sense for a processor with the same parameter list.
 */
#include "engine/SoundSettings.h"

#include <cmath>

namespace vela::engine
{
SoundSettings captureSettings (const EngineProcessor& processor)
{
    SoundSettings settings;
    const auto& parameters = processor.getParameters();
    settings.values.reserve (static_cast<size_t> (parameters.size()));
    for (const auto* parameter : parameters)
        settings.values.push_back (parameter->getValue());
    for (const auto band : kAllBands)
        settings.orders[static_cast<size_t> (band)] = processor.getRequestedOrder (band);
    return settings;
}

bool SoundSettings::sameSoundAs (const SoundSettings& other) const noexcept
{
    // Differing list lengths or any differing order mean a different sound outright. Only the
    // values get the tolerance, so 0.50004 against 0.5 counts as the same.
    if (values.size() != other.values.size() || orders != other.orders)
        return false;
    for (size_t index = 0; index < values.size(); ++index)
        if (std::abs (values[index] - other.values[index]) > kSameSoundTolerance)
            return false;
    return true;
}

std::optional<SoundSettings> settingsOfState (const EngineProcessor& processor, const void* data, int sizeInBytes)
{
    const auto decoded = havocline::state::read (data, sizeInBytes);
    if (! decoded.has_value())
        return std::nullopt;

    SoundSettings settings;
    for (const auto* parameter : processor.getParameters())
    {
        auto value = parameter->getDefaultValue();
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
        {
            // The state stores plain values under each parameter's id. A missing child or value
            // leaves the default, and a present value is converted back into the 0..1 range.
            const auto child = decoded->tree.getChildWithProperty ("id", ranged->paramID);
            if (child.isValid() && child.hasProperty ("value"))
                value = ranged->convertTo0to1 (static_cast<float> (child.getProperty ("value")));
        }
        settings.values.push_back (value);
    }
    settings.orders = decoded->extras.moduleOrders;
    return settings;
}

void writeSettings (const EngineProcessor& processor, const SoundSettings& settings, juce::MemoryBlock& destination)
{
    juce::ValueTree tree (processor.parameters.state.getType());
    const auto& parameters = processor.getParameters();
    // Stops at the shorter of the two lists, and writes only ranged parameters, since only those
    // carry an id and a plain range.
    for (int index = 0; index < parameters.size() && index < static_cast<int> (settings.values.size()); ++index)
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameters[index]))
            tree.appendChild (juce::ValueTree ("PARAM", { { "id", ranged->paramID },
                                                          { "value", ranged->convertFrom0to1 (settings.values[static_cast<size_t> (index)]) } }),
                              nullptr);

    havocline::state::Extras extras;
    extras.selectedBand = processor.selectedBand.load();
    extras.moduleOrders = settings.orders;
    havocline::state::write (tree, extras, nullptr, destination);
}

void setAsGesture (juce::AudioProcessorParameter& parameter, float value)
{
    // Skipping an unchanged value keeps the host from recording an empty gesture.
    if (parameter.getValue() == value)
        return;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

void applySettings (EngineProcessor& processor, const SoundSettings& settings)
{
    const auto& parameters = processor.getParameters();
    for (int index = 0; index < parameters.size() && index < static_cast<int> (settings.values.size()); ++index)
        setAsGesture (*parameters[index], settings.values[static_cast<size_t> (index)]);
    for (const auto band : kAllBands)
        processor.requestOrder (band, settings.orders[static_cast<size_t> (band)]);
}
} // namespace vela::engine
