/*
 * Stands in for the plugin host: it returns fixed state bytes and fixed identity strings, and
 * appends one line to log for each state apply, load, author and save notice, so tests can compare
 * both the calls and their order.
 */
#pragma once

#include "ui/presets/PresetHost.h"

#include <string>
#include <vector>

namespace vela::ui::presets::test
{

/** A host that writes down what the preset interface asks of it. */
class RecordingHost : public PresetHost
{
public:
    std::vector<unsigned char> captureState() override { return { 9, 9, 9, 9 }; }
    // Only the state's size is logged, so a test checks how many bytes were applied.
    void applyState (vela::db::ByteSpan state) override { log.push_back ("apply " + std::to_string (state.size())); }
    std::string productSlug() const override { return "vela-distortion"; }
    std::string pluginVersion() const override { return "2026.09.170"; }
    std::string defaultAuthor() const override { return "Host Author"; }
    void presetLoaded (const std::string& name) override { log.push_back ("loaded " + name); }
    void authorUsed (const std::string& author) override { log.push_back ("author " + author); }
    void presetSaved (const std::string& name) override { log.push_back ("saved " + name); }

    std::vector<std::string> log;
};

} // namespace vela::ui::presets::test
