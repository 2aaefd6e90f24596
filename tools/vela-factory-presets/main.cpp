// vela-factory-presets: turns the factory preset table into preset files, with the plug-in's own
// state writer and preset codec, so that the files are what the plug-in itself would save.
//   vela-factory-presets TABLE OUT-FOLDER   writes one file per entry; removes other preset files there
//   vela-factory-presets --factory-folder   prints the folder the plug-in reads factory presets from
// Errors are one line on stderr; exit status 0 done, 1 a refused table or a file error, 2 wrong usage.

#include "FactoryTable.h"

#include "db/PathText.h"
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

const char* const kUsage = "usage: vela-factory-presets TABLE OUT-FOLDER | --factory-folder\n";

/** The preset file of @p entry: a fresh processor with the entry's values, saved as a host would. */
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
    processor.getStateInformation (state);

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

    if (! folder.createDirectory())
    {
        std::cerr << "vela-factory-presets: cannot create '" << folder.getFullPathName() << "'\n";
        return kExitFailed;
    }

    juce::Array<juce::File> written;
    for (const auto& entry : read.entries)
    {
        const auto text = vela::db::encodeVelaPreset (documentFor (entry));
        const auto base = vela::db::sanitizeBaseName (entry.name.toStdString());
        const auto file = folder.getChildFile (juce::String (base) + havocline::kPresetExtension);
        if (! file.replaceWithData (text.data(), text.size()))
        {
            std::cerr << "vela-factory-presets: cannot write '" << file.getFullPathName() << "'\n";
            return kExitFailed;
        }
        written.add (file);
    }

    // A preset renamed or dropped from the table leaves no file behind.
    for (const auto& file :
         folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + havocline::kPresetExtension))
        if (! written.contains (file))
            file.deleteFile();

    std::cout << "wrote " << written.size() << " factory presets to " << folder.getFullPathName() << '\n';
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
