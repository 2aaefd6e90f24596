#pragma once

// The commands of vela-presets, each run on an open library: results go to stdout, a failure to
// stderr as one line. Each returns the tool's exit status.

#include "db/PresetLibrary.h"

#include <optional>
#include <string>
#include <vector>

namespace vela_presets
{
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

/** The command line, parsed. */
struct Arguments
{
    std::string command;
    std::vector<std::string> positional;
    std::optional<std::string> root;
    bool json = false;
    std::vector<std::string> tags;
    bool favourites = false; ///< only the user's favourite presets
    std::optional<std::string> source;
    std::optional<int> limit;
};

/** Brings the index in step with the preset folders and prints the counters. */
int scan (vela::db::PresetLibrary& library, bool json);
/** Lists the presets that match the arguments' text (words and by:name author filters), tags,
    source and favourites, best matches first. */
int search (vela::db::PresetLibrary& library, const Arguments& args);
/** Counts the tags of the presets that match the arguments' text, tags and favourites. */
int tags (vela::db::PresetLibrary& library, const Arguments& args);
/** Prints a preset file's metadata, whether it is indexed and whether it is a favourite. */
int show (vela::db::PresetLibrary& library, const std::string& path, bool json);
/** Deletes a user preset's file and row. */
int removePreset (vela::db::PresetLibrary& library, const std::string& path, bool json);
/** Gives a user preset a new name, renaming its file; prints where it lives now. */
int rename (vela::db::PresetLibrary& library, const std::string& path, const std::string& newName, bool json);
/** Makes the preset at @p path a favourite or not, in the favourites file the plug-in reads. */
int setFavourite (vela::db::PresetLibrary& library, const std::string& path, bool favourite, bool json);
} // namespace vela_presets
