#pragma once

#include "ComponentEvents.h"
#include "editor/SettingsIO.h"
#include "engine/HavoclineProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A fixture with JUCE's GUI runtime and a real processor, for tests of the editor's parts. */
class EditorTest : public ::testing::Test
{
protected:
    /** An editor starts the process's update check when it opens. The update client that every
        processor of the test shares asks @p updateServiceUrl, trusting @p updateCaFile; by
        default no service, so the check fails at once and nothing leaves the machine. */
    explicit EditorTest (const juce::String& updateServiceUrl = {}, const juce::String& updateCaFile = {})
        : updateClient (updateClientAsking (updateServiceUrl, updateCaFile))
    {}

    juce::ScopedJuceInitialiser_GUI gui;
    juce::SharedResourcePointer<havocline::SharedUpdateClient> updateClient;
    std::unique_ptr<HavoclineProcessor> processor = std::make_unique<HavoclineProcessor>();
    juce::AudioProcessorValueTreeState& state = processor->parameters;

    /** The plain (denormalised) value of parameter @p id. */
    float valueOf (const juce::String& id) const { return state.getRawParameterValue (id)->load(); }

    /** Sets parameter @p id to the plain value @p value, notifying listeners. */
    void setValue (const juce::String& id, float value)
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

private:
    /** Names the update service in the settings file, then creates the process's update client,
        which reads it. */
    static juce::SharedResourcePointer<havocline::SharedUpdateClient> updateClientAsking (const juce::String& serviceUrl,
                                                                                          const juce::String& caFile)
    {
        havocline::SettingsIO::writeKeys ({ { havocline::SharedUpdateClient::kServiceUrlKey, serviceUrl },
                                            { havocline::SharedUpdateClient::kServiceCaFileKey, caFile } });
        return {};
    }
};

/** A left-button press at @p position (local to @p component) with @p component as the source. */
inline juce::MouseEvent pressAt (juce::Component& component, juce::Point<float> position)
{
    return mouseEventAt (component, position);
}

/** Number of pixels in @p area of @p image for which @p predicate holds. */
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& predicate)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++count;
    return count;
}
