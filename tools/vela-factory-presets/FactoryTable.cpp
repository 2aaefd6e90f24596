/*
 * Turns a JSON table of factory presets into checked entries, or into one line that says why the
 * table is refused. readTable checks the top level and collects the tag vocabulary, then hands
 * each preset to an EntryReader. The reader checks, in order: keys, texts, tags, parameter values
 * against the processor's parameters, module orders and the selected band. Each check returns a
 * Checked holding either its value or a Refusal, and the first Refusal ends the whole reading.
 * Accepted names must also give distinct file names.
 */
#include "FactoryTable.h"

#include "db/PathText.h"
#include "engine/BandNames.h"
#include "engine/EngineProcessor.h"

#include <cmath>
#include <set>

using namespace vela::engine;

namespace vela_factory
{
namespace
{
// Inclusive bounds on the number of tags a preset may have.
constexpr int kMinTags = 2;
constexpr int kMaxTags = 4;

/** Why the table is refused: one line that names the table or the entry. */
struct Refusal
{
    juce::String message;
};

/** What one step of reading gives: its value, or the refusal that ends the reading. */
template <typename Value>
struct Checked
{
    // Both constructors are implicit, so a checking method can return either a value or a Refusal
    // directly. ok() is true only when a value is held; otherwise refusal carries the message.
    Checked (Value checkedValue) : value (std::move (checkedValue)) {}
    Checked (Refusal refused) : refusal (std::move (refused)) {}

    bool ok() const noexcept { return value.has_value(); }

    std::optional<Value> value;
    Refusal refusal;
};

// Formats with six decimals, then strips trailing zeros and a bare point: 0.5 gives "0.5", 20
// gives "20", and 0 gives "0".
juce::String number (double value)
{
    return juce::String (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

/** Reads one entry; @p where prefixes every message ("preset 3 'Name'"). */
class EntryReader
{
public:
    EntryReader (const juce::var& entryToRead, const juce::String& whereText, const juce::StringArray& vocabularyToUse,
                 EngineProcessor& processorToUse)
        : entry (entryToRead),
          where (whereText),
          vocabulary (vocabularyToUse),
          processor (processorToUse)
    {}

    Checked<Entry> read() const
    {
        if (! entry.isObject())
            return fail ("is not an object");
        // Keys are checked before any field, so a misspelled key is named rather than reported as
        // a missing field.
        if (auto unknown = checkKeys())
            return *unknown;

        Entry result;
        auto name = text ("name", true);
        if (! name.ok())
            return name.refusal;
        // The trimmed name is what is kept, so a name made only of spaces is refused just below.
        result.name = name.value->trim();
        if (result.name.isEmpty())
            return fail ("has no name");
        auto author = text ("author", true);
        if (! author.ok())
            return author.refusal;
        result.author = *author.value;
        auto description = text ("description", true);
        if (! description.ok())
            return description.refusal;
        result.description = *description.value;
        auto tagList = tags();
        if (! tagList.ok())
            return tagList.refusal;
        result.tags = *tagList.value;
        auto settingList = settings();
        if (! settingList.ok())
            return settingList.refusal;
        result.settings = std::move (*settingList.value);
        auto orderList = orders();
        if (! orderList.ok())
            return orderList.refusal;
        result.orders = std::move (*orderList.value);
        // When the key is absent, selectedBand stays as Entry sets it.
        if (entry.hasProperty ("selectedBand"))
        {
            auto bandName = text ("selectedBand", true);
            if (! bandName.ok())
                return bandName.refusal;
            const auto band = bandNamed (bandName.value->toStdString());
            if (! band.has_value())
                return fail ("selectedBand must be \"low\", \"mid\" or \"high\"");
            if (*band == Band::Mid)
                return fail ("selectedBand \"mid\" is the default; leave it out");
            result.selectedBand = band;
        }
        return result;
    }

private:
    Refusal fail (const juce::String& message) const { return { where + ": " + message }; }

    // read has already made sure the entry is an object, so getDynamicObject returns a non-null
    // pointer here.
    std::optional<Refusal> checkKeys() const
    {
        static const juce::StringArray known { "name", "author", "description", "tags", "selectedBand", "orders", "parameters" };
        for (const auto& property : entry.getDynamicObject()->getProperties())
            if (! known.contains (property.name.toString()))
                return fail ("unknown key '" + property.name.toString() + "'");
        return std::nullopt;
    }

    // A string is taken as it is. When the key is not required, a missing key gives an empty text,
    // but a value that is present and not a string is still refused.
    Checked<juce::String> text (const char* key, bool required) const
    {
        const auto& value = entry[key];
        if (value.isString())
            return value.toString();
        if (required || ! value.isVoid())
            return fail (juce::String ("needs \"") + key + "\" as a text");
        return juce::String();
    }

    Checked<juce::StringArray> tags() const
    {
        const auto* list = entry["tags"].getArray();
        if (list == nullptr)
            return fail ("needs \"tags\" as a list");
        juce::StringArray result;
        for (const auto& tag : *list)
        {
            // A tag must be a string from the table's vocabulary. The same tag listed twice is
            // refused at its second mention.
            if (! tag.isString() || ! vocabulary.contains (tag.toString()))
                return fail ("tag '" + tag.toString() + "' is not one of the table's tags (" + vocabulary.joinIntoString (", ")
                             + ")");
            if (result.contains (tag.toString()))
                return fail ("has the tag '" + tag.toString() + "' twice");
            result.add (tag.toString());
        }
        // The count is checked after every tag is read, so a single tag gives "has 1 tags; a
        // preset has 2 to 4".
        if (result.size() < kMinTags || result.size() > kMaxTags)
            return fail ("has " + juce::String (result.size()) + " tags; a preset has " + juce::String (kMinTags) + " to "
                         + juce::String (kMaxTags));
        return result;
    }

    Checked<std::vector<Setting>> settings() const
    {
        auto* object = entry["parameters"].getDynamicObject();
        if (object == nullptr)
            return fail ("needs \"parameters\" as an object");
        std::vector<Setting> result;
        for (const auto& property : object->getProperties())
        {
            auto checked = setting (property.name.toString(), property.value);
            if (! checked.ok())
                return checked.refusal;
            result.push_back (std::move (*checked.value));
        }
        return result;
    }

    Checked<Setting> setting (const juce::String& id, const juce::var& value) const
    {
        // Only ids the processor knows are accepted, and the kind of the processor's own parameter
        // decides how the value is read.
        auto* parameter = processor.parameters.getParameter (id);
        if (parameter == nullptr)
            return fail ("unknown parameter id '" + id + "'");
        const auto name = id + " (" + parameter->getName (64) + ")";

        float plain = 0.0f;
        if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        {
            if (! value.isBool())
                return fail ("value for " + name + " must be true or false");
            plain = static_cast<bool> (value) ? 1.0f : 0.0f;
        }
        else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            // Choices are given by name and stored as their index. A non-string value gives -1 and
            // is refused with the list of names.
            const auto index = value.isString() ? choice->choices.indexOf (value.toString()) : -1;
            if (index < 0)
                return fail ("value '" + value.toString() + "' for " + name + " must be one of "
                             + choice->choices.joinIntoString (", "));
            plain = static_cast<float> (index);
        }
        else
        {
            if (! value.isInt() && ! value.isInt64() && ! value.isDouble())
                return fail ("value for " + name + " must be a number");
            const auto& range = parameter->getNormalisableRange();
            const auto wanted = static_cast<double> (value);
            // A number is checked first against the range, then against the step. For example,
            // with a range of 0..1 and a step of 0.01, 0.505 snaps 0.005 away, which is over the
            // tolerance of 0.0001, so it is refused.
            if (wanted < range.start || wanted > range.end)
                return fail ("value " + number (wanted) + " for " + name + " is outside " + number (range.start) + ".."
                             + number (range.end));
            plain = static_cast<float> (wanted);
            const auto stored = range.snapToLegalValue (plain);
            if (std::abs (stored - plain) > 1.0e-4f * (range.end - range.start))
                return fail ("value " + number (wanted) + " for " + name + " is not on its step of " + number (range.interval));
        }

        // Every kind of value ends here. A value within 1e-6 of the default, converted from its
        // 0..1 form to the plain scale, is refused, so the table lists only settings that differ
        // from the default.
        if (std::abs (plain - parameter->convertFrom0to1 (parameter->getDefaultValue())) < 1.0e-6f)
            return fail (name + " is set to its default; leave it out");
        return Setting { id, plain };
    }

    Checked<std::vector<std::pair<Band, ModuleOrder>>> orders() const
    {
        std::vector<std::pair<Band, ModuleOrder>> result;
        // A missing orders key is allowed and gives no orders.
        if (entry["orders"].isVoid())
            return result;
        auto* object = entry["orders"].getDynamicObject();
        if (object == nullptr)
            return fail ("needs \"orders\" as an object of bands");
        for (const auto& property : object->getProperties())
        {
            // Each key must name a band, and its value is then checked as a module order.
            const auto band = bandNamed (property.name.toString().toStdString());
            if (! band.has_value())
                return fail ("order for unknown band '" + property.name.toString() + "' (low, mid or high)");
            auto checked = order (property.name.toString(), property.value);
            if (! checked.ok())
                return checked.refusal;
            result.emplace_back (*band, *checked.value);
        }
        return result;
    }

    Checked<ModuleOrder> order (const juce::String& band, const juce::var& value) const
    {
        // Names are looked up in kModuleNames, so the number stored for each module is its index
        // there.
        const auto names = juce::StringArray (kModuleNames.data(), static_cast<int> (kModuleNames.size()));
        const auto* list = value.getArray();
        ModuleOrder result {};
        if (list != nullptr && list->size() == kNumModules)
        {
            for (int position = 0; position < kNumModules; ++position)
            {
                const auto module = names.indexOf ((*list)[position].toString());
                // At an unknown name the loop stops, and later positions keep their zero.
                if (module < 0)
                    break;
                result[static_cast<size_t> (position)] = static_cast<std::uint8_t> (module);
            }
            // Two or more zeros left by an early stop can't form a permutation. A stop at the last
            // position leaves a single zero that can, so the last name is checked on its own.
            if (isModuleOrderPermutation (result) && names.contains ((*list)[kNumModules - 1].toString()))
            {
                if (result == kDefaultModuleOrder)
                    return fail ("order of band " + band + " is the default; leave it out");
                return result;
            }
        }
        // A non-list, a list of the wrong length, or a list with an unknown or repeated module all
        // end here.
        return fail ("order of band " + band + " must list the modules " + names.joinIntoString (", ") + ", each once");
    }

    // These are references to the entry, vocabulary and processor, so the reader must not outlive
    // them; readTable uses each reader only as a temporary.
    const juce::var& entry;
    const juce::String where;
    const juce::StringArray& vocabulary;
    EngineProcessor& processor;
};
} // namespace

TableResult readTable (const juce::String& jsonText, EngineProcessor& processor)
{
    const auto refuse = [] (const juce::String& message) { return TableResult { {}, message.toStdString() }; };

    juce::var root;
    if (const auto parsed = juce::JSON::parse (jsonText, root); parsed.failed())
        return refuse ("table: not valid JSON: " + parsed.getErrorMessage());
    if (! root.isObject())
        return refuse ("table: the top level must be an object with \"tags\" and \"presets\"");

    juce::StringArray vocabulary;
    // The vocabulary must be a non-empty list, and tags in entries are matched against it as text.
    const auto* tagList = root["tags"].getArray();
    if (tagList == nullptr || tagList->isEmpty())
        return refuse ("table: needs \"tags\", the list of tags presets may use");
    for (const auto& tag : *tagList)
        vocabulary.add (tag.toString());

    const auto* presetList = root["presets"].getArray();
    if (presetList == nullptr)
        return refuse ("table: needs \"presets\", the list of presets");

    TableResult result;
    std::set<juce::String> fileNames;
    for (int index = 0; index < presetList->size(); ++index)
    {
        const auto& item = (*presetList)[index];
        // The one-based index, followed by the name when it is a string: for example "preset 1
        // 'Warm'", or just "preset 1" when the name is not a text.
        const auto where = "preset " + juce::String (index + 1)
                           + (item["name"].isString() ? " '" + item["name"].toString() + "'" : juce::String());
        auto entry = EntryReader (item, where, vocabulary, processor).read();
        if (! entry.ok())
            return refuse (entry.refusal.message);
        // File names are compared in lower case, so "Bass" and "bass" clash and the second one is
        // refused.
        const auto fileName = juce::String (vela::db::sanitizeBaseName (entry.value->name.toStdString())).toLowerCase();
        if (fileName.isEmpty())
            return refuse (where + ": the name leaves no file name");
        if (! fileNames.insert (fileName).second)
            return refuse (where + ": the name is taken by an earlier preset");
        result.entries.push_back (std::move (*entry.value));
    }
    // A table whose presets list is present but empty is refused as well.
    if (result.entries.empty())
        return refuse ("table: no presets");
    return result;
}
} // namespace vela_factory
