#pragma once

#include "db/preset_file/PresetFile.h"

#include <array>
#include <random>
#include <string>

namespace vela::bench
{

/** Fills the name, author and tags of generated preset number @p i from a small vocabulary:
    two words and the number, one of eight authors (one empty), zero to three tags. The same
    generator state gives the same preset, so every run indexes the same collection. */
inline void fillGeneratedMeta (vela::db::PresetMeta& meta, std::mt19937& random, int i)
{
    static constexpr std::array<const char*, 24> words { "Warm",  "Tape",  "Fuzz",  "Echo",  "Crunch", "Lead",
                                                         "Bass",  "Pad",   "Dirty", "Clean", "Bright", "Dark",
                                                         "Lo-Fi", "Drive", "Crush", "Fold",  "Saturn", "Velvet",
                                                         "Amber", "Iron",  "Glass", "Storm", "Hollow", "Tube" };
    static constexpr std::array<const char*, 12> tags { "Bass",  "Lead",  "Pad",   "Drums",   "Vocals",     "Guitar",
                                                        "Dirty", "Clean", "Lo-Fi", "Ambient", "Aggressive", "Subtle" };
    static constexpr std::array<const char*, 8> authors { "Velatone", "Ada", "Mika Tanaka", "Jonas", "Lee", "Ravi", "Noor", "" };

    meta.name = std::string (words[random() % words.size()]) + " " + words[random() % words.size()] + " " + std::to_string (i);
    meta.author = authors[random() % authors.size()];
    for (unsigned t = 0, count = random() % 4; t < count; ++t)
        meta.tags.emplace_back (tags[random() % tags.size()]);
}

} // namespace vela::bench
