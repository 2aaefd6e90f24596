#pragma once

#include "db/preset_file/PresetFile.h"

#include <chrono>
#include <functional>
#include <thread>

namespace vela::db::test
{

inline constexpr const char* kExtension = ".veladistortionpreset";

/** The text of a preset file with the given name, product and tags. */
inline std::string presetText (const std::string& name, const std::string& product = "vela-distortion",
                               std::vector<std::string> tags = {}, const std::string& author = {})
{
    PresetDocument document;
    document.meta = { product, "2026.09.170", name, author, "", std::move (tags) };
    document.data = { 1, 2, 3 };
    return encodeVelaPreset (document);
}

/** Waits until the condition holds; false after ten seconds. */
inline bool eventually (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

} // namespace vela::db::test
