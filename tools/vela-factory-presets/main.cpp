// vela-factory-presets: turns the factory preset table into preset files, with the plug-in's own
// state writer and preset codec, so that the files are what the plug-in itself would save.
//   vela-factory-presets TABLE OUT-FOLDER   writes one file per entry and removes the presets it wrote
//                                           there earlier that the table no longer has; refuses a
//                                           folder holding presets it did not write
//   vela-factory-presets --factory-folder   prints the folder the plug-in reads factory presets from
// Errors are one line on stderr; exit status 0 done, 1 a refused table or a file error, 2 wrong usage.

#include "FactoryTable.h"
#include "OutputFolder.h"
#include "VelaVersion.h"

#include "db/preset_file/PresetFile.h"
#include "editor/SettingsIO.h"
#include "engine/EngineProcessor.h"
#include "engine/PresetFolders.h"

#include <iostream>

namespace
{
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// How many of the presets that refuse a folder the message names.
constexpr int kNamesShown = 3;

const char* const kUsage = "usage: vela-factory-presets TABLE OUT-FOLDER | --factory-folder\n";

/** The preset file of @p entry: a fresh processor with the entry's values, saved as the plug-in
    saves a preset. */
vela::db::PresetDocument documentFor (const vela_factory::Entry& entry)
{
    vela::engine::EngineProcessor processor;
    for (const auto& setting : entry.settings)
    {
        auto* parameter = processor.parameters.getParameter (setting.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
    }
    for (const auto& [band, order] : entry.orders)
        processor.requestOrder (band, order);
    if (entry.selectedBand.has_value())
        processor.selectedBand = static_cast<int> (*entry.selectedBand);

    juce::MemoryBlock state;
    processor.saveState (state, havocline::state::Scope::preset);

    vela::db::PresetDocument document;
    document.meta.product = havocline::kPresetProduct;
    document.meta.pluginVersion = VELA_VERSION_STRING;
    document.meta.name = entry.name.toStdString();
    document.meta.author = entry.author.toStdString();
    document.meta.description = entry.description.toStdString();
    for (const auto& tag : entry.tags)
        document.meta.tags.push_back (tag.toStdString());
    const auto* bytes = static_cast<const unsigned char*> (state.getData());
    document.data.assign (bytes, bytes + state.getSize());
    return document;
}

int writePresets (const juce::File& table, const juce::File& folder)
{
    if (! table.existsAsFile())
    {
        std::cerr << "vela-factory-presets: cannot read the table '" << table.getFullPathName() << "'\n";
        return kExitFailed;
    }

    vela::engine::EngineProcessor checker;
    const auto read = vela_factory::readTable (table.loadFileAsString(), checker);
    if (! read.error.empty())
    {
        std::cerr << "vela-factory-presets: " << table.getFileName() << ": " << read.error << '\n';
        return kExitFailed;
    }

    // Presets it did not write are never replaced or deleted: such a folder (the user preset
    // folder, say) is refused as a whole.
    const auto contents = vela_factory::examineFolder (folder, read.entries);
    if (! contents.foreign.isEmpty())
    {
        const auto& foreign = contents.foreign;
        const auto shown = juce::jmin (foreign.size(), kNamesShown);
        std::cerr << "vela-factory-presets: refusing '" << folder.getFullPathName() << "': it holds presets that "
                  << "vela-factory-presets did not write (" << foreign.joinIntoString (", ", 0, shown)
                  << (foreign.size() > shown ? " and " + juce::String (foreign.size() - shown) + " more" : juce::String())
                  << "); give it an empty folder or one it wrote before\n";
        return kExitFailed;
    }

    if (! folder.createDirectory())
    {
        std::cerr << "vela-factory-presets: cannot create '" << folder.getFullPathName() << "'\n";
        return kExitFailed;
    }

    juce::StringArray names;
    for (const auto& entry : read.entries)
        names.add (vela_factory::presetFileName (entry));

    // The manifest lists the files before they are written, so that a run cut short still owns them.
    auto listed = contents.owned;
    listed.mergeArray (names);
    const auto manifestFailure = [&folder]
    {
        std::cerr << "vela-factory-presets: cannot write '" << folder.getChildFile (vela_factory::kManifestName).getFullPathName()
                  << "'\n";
        return kExitFailed;
    };
    if (! vela_factory::writeManifest (folder, listed))
        return manifestFailure();

    for (std::size_t i = 0; i < read.entries.size(); ++i)
    {
        const auto text = vela::db::encodeVelaPreset (documentFor (read.entries[i]));
        const auto file = folder.getChildFile (names[static_cast<int> (i)]);
        if (! file.replaceWithData (text.data(), text.size()))
        {
            std::cerr << "vela-factory-presets: cannot write '" << file.getFullPathName() << "'\n";
            return kExitFailed;
        }
    }

    // A preset it wrote earlier that the table renamed or dropped leaves no file behind.
    for (const auto& name : contents.owned)
        if (! names.contains (name))
            folder.getChildFile (name).deleteFile();

    if (! vela_factory::writeManifest (folder, names))
        return manifestFailure();

    std::cout << "wrote " << names.size() << " factory presets to " << folder.getFullPathName() << '\n';
    return kExitOk;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const juce::StringArray arguments (argv + 1, argc - 1);

    if (arguments == juce::StringArray { "--help" } || arguments == juce::StringArray { "-h" })
    {
        std::cout << kUsage;
        return kExitOk;
    }
    if (arguments == juce::StringArray { "--factory-folder" })
    {
        std::cout << havocline::PresetFolders::in (havocline::SettingsIO::productDir()).factory.getFullPathName() << '\n';
        return kExitOk;
    }
    if (arguments.size() != 2 || arguments[0].startsWith ("-") || arguments[1].startsWith ("-"))
    {
        std::cerr << "vela-factory-presets: " << kUsage;
        return kExitUsage;
    }

    const auto here = juce::File::getCurrentWorkingDirectory();
    return writePresets (here.getChildFile (arguments[0]), here.getChildFile (arguments[1]));
}
