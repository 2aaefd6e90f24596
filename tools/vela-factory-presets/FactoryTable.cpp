#include "FactoryTable.h"

#include "db/PresetLibrary.h"
#include "engine/HavoclineProcessor.h"

#include <cmath>
#include <set>

using namespace vela::engine;

namespace vela_factory
{
namespace
{
constexpr int kMinTags = 2;
constexpr int kMaxTags = 4;

/** Thrown inside the reader with the message; caught once in readTable. */
struct Refusal
{
    std::string message;
};

[[noreturn]] void refuse (const juce::String& message)
{
    throw Refusal { message.toStdString() };
}

juce::String number (double value)
{
    return juce::String (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

std::optional<Band> bandNamed (const juce::String& name)
{
    if (name == "low")
        return Band::Low;
    if (name == "mid")
        return Band::Mid;
    if (name == "high")
        return Band::High;
    return std::nullopt;
}

/** Reads one entry; @p where prefixes every message ("preset 3 'Name'"). */
class EntryReader
{
public:
    EntryReader (const juce::var& entryToRead, const juce::String& whereText, const juce::StringArray& vocabularyToUse,
                 HavoclineProcessor& processorToUse)
        : entry (entryToRead),
          where (whereText),
          vocabulary (vocabularyToUse),
          processor (processorToUse)
    {}

    Entry read()
    {
        if (! entry.isObject())
            fail ("is not an object");
        checkKeys();

        Entry result;
        result.name = text ("name", true).trim();
        if (result.name.isEmpty())
            fail ("has no name");
        result.author = text ("author", true);
        result.description = text ("description", true);
        result.tags = tags();
        result.settings = settings();
        result.orders = orders();
        if (entry.hasProperty ("selectedBand"))
        {
            const auto band = bandNamed (text ("selectedBand", true));
            if (! band.has_value())
                fail ("selectedBand must be \"low\", \"mid\" or \"high\"");
            if (*band == Band::Mid)
                fail ("selectedBand \"mid\" is the default; leave it out");
            result.selectedBand = band;
        }
        return result;
    }

private:
    [[noreturn]] void fail (const juce::String& message) const { refuse (where + ": " + message); }

    void checkKeys() const
    {
        static const juce::StringArray known { "name", "author", "description", "tags", "selectedBand", "orders", "parameters" };
        for (const auto& property : entry.getDynamicObject()->getProperties())
            if (! known.contains (property.name.toString()))
                fail ("unknown key '" + property.name.toString() + "'");
    }

    juce::String text (const char* key, bool required) const
    {
        const auto& value = entry[key];
        if (value.isString())
            return value.toString();
        if (required || ! value.isVoid())
            fail (juce::String ("needs \"") + key + "\" as a text");
        return {};
    }

    juce::StringArray tags() const
    {
        const auto* list = entry["tags"].getArray();
        if (list == nullptr)
            fail ("needs \"tags\" as a list");
        juce::StringArray result;
        for (const auto& tag : *list)
        {
            if (! tag.isString() || ! vocabulary.contains (tag.toString()))
                fail ("tag '" + tag.toString() + "' is not one of the table's tags (" + vocabulary.joinIntoString (", ") + ")");
            if (result.contains (tag.toString()))
                fail ("has the tag '" + tag.toString() + "' twice");
            result.add (tag.toString());
        }
        if (result.size() < kMinTags || result.size() > kMaxTags)
            fail ("has " + juce::String (result.size()) + " tags; a preset has " + juce::String (kMinTags) + " to "
                  + juce::String (kMaxTags));
        return result;
    }

    std::vector<Setting> settings() const
    {
        auto* object = entry["parameters"].getDynamicObject();
        if (object == nullptr)
            fail ("needs \"parameters\" as an object");
        std::vector<Setting> result;
        for (const auto& property : object->getProperties())
            result.push_back (setting (property.name.toString(), property.value));
        return result;
    }

    Setting setting (const juce::String& id, const juce::var& value) const
    {
        auto* parameter = processor.parameters.getParameter (id);
        if (parameter == nullptr)
            fail ("unknown parameter id '" + id + "'");
        const auto name = id + " (" + parameter->getName (64) + ")";

        float plain = 0.0f;
        if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        {
            if (! value.isBool())
                fail ("value for " + name + " must be true or false");
            plain = static_cast<bool> (value) ? 1.0f : 0.0f;
        }
        else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            const auto index = value.isString() ? choice->choices.indexOf (value.toString()) : -1;
            if (index < 0)
                fail ("value '" + value.toString() + "' for " + name + " must be one of "
                      + choice->choices.joinIntoString (", "));
            plain = static_cast<float> (index);
        }
        else
        {
            if (! value.isInt() && ! value.isInt64() && ! value.isDouble())
                fail ("value for " + name + " must be a number");
            const auto& range = parameter->getNormalisableRange();
            const auto wanted = static_cast<double> (value);
            if (wanted < range.start || wanted > range.end)
                fail ("value " + number (wanted) + " for " + name + " is outside " + number (range.start) + ".."
                      + number (range.end));
            plain = static_cast<float> (wanted);
            const auto stored = range.snapToLegalValue (plain);
            if (std::abs (stored - plain) > 1.0e-4f * (range.end - range.start))
                fail ("value " + number (wanted) + " for " + name + " is not on its step of " + number (range.interval));
        }

        if (std::abs (plain - parameter->convertFrom0to1 (parameter->getDefaultValue())) < 1.0e-6f)
            fail (name + " is set to its default; leave it out");
        return { id, plain };
    }

    std::vector<std::pair<Band, ModuleOrder>> orders() const
    {
        std::vector<std::pair<Band, ModuleOrder>> result;
        if (entry["orders"].isVoid())
            return result;
        auto* object = entry["orders"].getDynamicObject();
        if (object == nullptr)
            fail ("needs \"orders\" as an object of bands");
        for (const auto& property : object->getProperties())
        {
            const auto band = bandNamed (property.name.toString());
            if (! band.has_value())
                fail ("order for unknown band '" + property.name.toString() + "' (low, mid or high)");
            result.emplace_back (*band, order (property.name.toString(), property.value));
        }
        return result;
    }

    ModuleOrder order (const juce::String& band, const juce::var& value) const
    {
        const auto names = juce::StringArray (kModuleNames.data(), static_cast<int> (kModuleNames.size()));
        const auto* list = value.getArray();
        ModuleOrder result {};
        if (list != nullptr && list->size() == kNumModules)
        {
            for (int position = 0; position < kNumModules; ++position)
            {
                const auto module = names.indexOf ((*list)[position].toString());
                if (module < 0)
                    break;
                result[static_cast<size_t> (position)] = static_cast<std::uint8_t> (module);
            }
            if (isModuleOrderPermutation (result) && names.contains ((*list)[kNumModules - 1].toString()))
            {
                if (result == kDefaultModuleOrder)
                    fail ("order of band " + band + " is the default; leave it out");
                return result;
            }
        }
        fail ("order of band " + band + " must list the modules " + names.joinIntoString (", ") + ", each once");
    }

    const juce::var& entry;
    const juce::String where;
    const juce::StringArray& vocabulary;
    HavoclineProcessor& processor;
};
} // namespace

TableResult readTable (const juce::String& jsonText, HavoclineProcessor& processor)
{
    try
    {
        juce::var root;
        if (const auto parsed = juce::JSON::parse (jsonText, root); parsed.failed())
            refuse ("table: not valid JSON: " + parsed.getErrorMessage());
        if (! root.isObject())
            refuse ("table: the top level must be an object with \"tags\" and \"presets\"");

        juce::StringArray vocabulary;
        const auto* tagList = root["tags"].getArray();
        if (tagList == nullptr || tagList->isEmpty())
            refuse ("table: needs \"tags\", the list of tags presets may use");
        for (const auto& tag : *tagList)
            vocabulary.add (tag.toString());

        const auto* presetList = root["presets"].getArray();
        if (presetList == nullptr)
            refuse ("table: needs \"presets\", the list of presets");

        TableResult result;
        std::set<juce::String> fileNames;
        for (int index = 0; index < presetList->size(); ++index)
        {
            const auto& item = (*presetList)[index];
            const auto where = "preset " + juce::String (index + 1)
                               + (item["name"].isString() ? " '" + item["name"].toString() + "'" : juce::String());
            auto entry = EntryReader (item, where, vocabulary, processor).read();
            const auto fileName = juce::String (vela::db::sanitizeBaseName (entry.name.toStdString())).toLowerCase();
            if (fileName.isEmpty())
                refuse (where + ": the name leaves no file name");
            if (! fileNames.insert (fileName).second)
                refuse (where + ": the name is taken by an earlier preset");
            result.entries.push_back (std::move (entry));
        }
        if (result.entries.empty())
            refuse ("table: no presets");
        return result;
    }
    catch (const Refusal& refusal)
    {
        return { {}, refusal.message };
    }
}
} // namespace vela_factory
