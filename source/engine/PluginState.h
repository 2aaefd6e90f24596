#pragma once

#include "engine/DistortionProcessorMono.h"
#include "engine/Oversampler.h"
#include "engine/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>
#include <string>

/** The plug-in state blob: the one byte format of host states and preset payloads.

    A little-endian wrapper ("VC2!", the XML length, the XML text, a zero byte) around a
    single-line XML document whose root "HavoclineState" carries "schemaVersion",
    "selectedBand" and the three module orders, with one "PARAM" child per parameter.

    A host's state of an instance (its session) also carries the instance's own data
    (InstanceData) as further root attributes, which older readers ignore; a preset's state
    leaves them out. Everything here is pure and may run on any thread.
*/
namespace havocline::state
{
using vela::engine::Band;
using vela::engine::kDefaultModuleOrder;
using vela::engine::kNumBands;
using vela::engine::ModuleOrder;

/** Root attribute holding the schema version; states without it count as version 0. */
inline constexpr const char* kVersionProperty = "schemaVersion";
inline constexpr const char* kSelectedBandProperty = "selectedBand";
inline constexpr std::array<const char*, kNumBands> kModuleOrderProperties { "moduleOrderLow", "moduleOrderMid",
                                                                             "moduleOrderHigh" };

/** The schema written today. Versions up to 3 lack the feedback-time modes. */
inline constexpr int kCurrentVersion = 4;

/** First four bytes of every state: "VC2!". */
inline constexpr juce::uint32 kMagic = 0x21324356;

/** What a state holds beyond the parameter values. */
struct Extras
{
    int selectedBand = static_cast<int> (Band::Mid);
    std::array<ModuleOrder, kNumBands> moduleOrders { kDefaultModuleOrder, kDefaultModuleOrder, kDefaultModuleOrder };
};

/** What belongs to the instance rather than to its sound: a host's session keeps it, a preset
    leaves it out, and loading a preset leaves the instance's as it is. Each member is one root
    attribute; a state without it, or with a value that does not read, gets the member's default
    here. read() removes these attributes from the decoded tree, so the parameter tree never
    holds them and a preset saved later cannot carry them along.

    The whole path of one item: EngineProcessor::instanceData() gathers it for a session state
    (saveState with Scope::session), write() turns it into its attribute, read() takes it back,
    and EngineProcessor::applyInstanceData() applies it after a session restore; a preset's load
    (Scope::preset) never applies it. To add an item: a member here with its attribute's name
    below, its lines in writeInstanceData and takeInstanceData (PluginState.cpp), and overrides
    of the two EngineProcessor functions in the processor that holds it, each calling the base
    (as HavoclineProcessor does for the loaded preset). */
struct InstanceData
{
    /** "oversampling": the quality setting, 1, 2, 4 or 8. */
    int oversampling = vela::engine::oversampling::kFactorOfOlderStates;

    /** "presetName", "presetAuthor", "presetPath": the preset loaded last, for the editor to show
        again when the session reopens; all empty when none was loaded (then none is written).
        Values longer than kMaxPresetTextBytes read as empty. */
    std::string presetName, presetAuthor, presetPath;

    /** The child element "abCompare": its "active" attribute ("A" or "B", anything else reads
        "A") as 0 or 1, and the slot that is not live as a preset-scope state blob (its one child
        element, a "HavoclineState"); both default (0, empty) when the element is missing or
        holds no such child. Nothing is written when compareOther is empty. */
    int compareActive = 0;
    juce::MemoryBlock compareOther;
};

inline constexpr const char* kOversamplingProperty = "oversampling";
inline constexpr const char* kPresetNameProperty = "presetName";
inline constexpr const char* kPresetAuthorProperty = "presetAuthor";
inline constexpr const char* kPresetPathProperty = "presetPath";
inline constexpr const char* kCompareType = "abCompare";
inline constexpr const char* kCompareActiveProperty = "active";
/** The longest preset name, author or path a state carries, in bytes (a path's limit on Linux). */
inline constexpr int kMaxPresetTextBytes = 4096;

/** Which part of a state to write or to apply. */
enum class Scope
{
    session, ///< the sound and the instance data: what a host keeps in its project
    preset   ///< the sound only: what a preset carries and what loading one changes
};

/** A decoded state: the parameter tree to install (renamed and migrated, without the instance
    data's attributes), the extras and the instance data. */
struct Decoded
{
    juce::ValueTree tree;
    Extras extras;
    InstanceData instance;
};

/** Writes @p parameterTree (a copy of the parameter tree's state) with the extras into @p destination,
    replacing its contents, and with @p instance when it is given. */
void write (juce::ValueTree parameterTree, const Extras& extras, const InstanceData* instance, juce::MemoryBlock& destination);

/** Decodes a state blob. Empty for data that is too short, foreign, holds no XML document, holds
    a processing instruction after the declaration, or names an attribute twice.
    "_mid" identifiers of per-band parameters are renamed, states older than version 4 get their
    feedback modes reset to "Normal", and "PARAM" values that are not finite numbers are dropped.
    Instance data that is missing or unusable takes the InstanceData defaults. */
std::optional<Decoded> read (const void* data, int sizeInBytes);

/** "0,1,2,3,4": the order's numbers joined with ",". */
juce::String formatModuleOrder (const ModuleOrder& order);

/** The order in @p text if it is exactly five numbers 0..4 without a repeat, separated by ","; each
    piece is read after leading blanks and one sign, up to its first non-digit (no digit reads 0). */
std::optional<ModuleOrder> parseModuleOrder (const juce::String& text);
} // namespace havocline::state
