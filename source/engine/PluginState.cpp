#include "engine/PluginState.h"

#include "engine/DistortionProcessor.h"

#include <algorithm>
#include <cmath>
#include <string_view>

using namespace vela::engine;

namespace havocline::state
{
namespace
{
const juce::Identifier kParamType { "PARAM" };
const juce::Identifier kIdProperty { "id" };
const juce::Identifier kValueProperty { "value" };
constexpr const char* kRootTag = "HavoclineState";
constexpr const char* kOldMidSuffix = "_mid";
constexpr int kHeaderSize = 8;
constexpr int kMaxElementDepth = 32;

/** The XML text: @p numBytes bytes taken as UTF-8 as they are, without the debug-build validity
    assertion that foreign data would trip. */
juce::String textFrom (const char* bytes, int numBytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + numBytes));
}

/** True when no element of the XML text lies deeper than @p limit. The parser and the tree
    builder recurse once per level, so a crafted state (a shared preset, say) nested a few hundred
    thousand levels deep would overflow the stack; real states are two levels deep. A light scan
    that skips comments, CDATA, declarations and quoted attribute values. */
bool nestingWithin (const char* text, int numBytes, int limit)
{
    const std::string_view xml (text, static_cast<size_t> (numBytes));
    int depth = 0;
    for (size_t index = xml.find ('<'); index != std::string_view::npos; index = xml.find ('<', index))
    {
        const auto rest = xml.substr (index);
        if (rest.size() < 2)
            break;
        if (rest[1] == '/')
        {
            depth = std::max (0, depth - 1);
            ++index;
            continue;
        }
        if (rest[1] == '!' || rest[1] == '?')
        {
            const std::string_view terminator = rest.rfind ("<!--", 0) == 0        ? "-->"
                                                : rest.rfind ("<![CDATA[", 0) == 0 ? "]]>"
                                                                                   : ">";
            const auto end = xml.find (terminator, index + 2);
            if (end == std::string_view::npos)
                break;
            index = end + terminator.size();
            continue;
        }

        char quote = 0;
        size_t end = index + 1;
        for (; end < xml.size(); ++end)
        {
            const char c = xml[end];
            if (quote != 0)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
        }
        if (end >= xml.size())
            break;
        if (xml[end - 1] != '/' && ++depth > limit)
            return false;
        index = end + 1;
    }
    return true;
}

/** True when the XML text holds no processing instruction after its optional leading
    declaration; no state writer produces one. JUCE's reader skips a processing instruction as
    white space and then, when text follows it, rolls back to before it and reads no further:
    a crafted state would hang it for good. */
bool holdsNoProcessingInstruction (const char* text, int numBytes)
{
    std::string_view xml (text, static_cast<size_t> (numBytes));
    const auto start = xml.find_first_not_of (" \t\r\n");

    if (start != std::string_view::npos && xml.compare (start, 5, "<?xml") == 0)
    {
        const auto declarationEnd = xml.find ("?>", start + 5);
        if (declarationEnd == std::string_view::npos)
            return false;
        xml.remove_prefix (declarationEnd + 2);
    }

    return xml.find ("<?") == std::string_view::npos;
}

/** True when an element names an attribute twice, which well-formed XML never does. JUCE's
    reader keeps both, and a value tree built from it takes the last while the first is what
    other readers see, so such a state would not come back the same from a save. */
bool repeatsAnAttribute (const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        for (int j = 0; j < i; ++j)
            if (element.getAttributeName (i) == element.getAttributeName (j))
                return true;

    for (const auto* child : element.getChildIterator())
        if (repeatsAnAttribute (*child))
            return true;

    return false;
}

/** "pedal_mix_mid" becomes "pedal_mix"; other identifiers stay. */
void renameOldMidIdentifiers (juce::XmlElement& root)
{
    const auto& baseIDs = ParameterIDs::bandBaseIDs();
    for (auto* child : root.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase (kParamType.toString()))
            continue;
        const auto id = child->getStringAttribute (kIdProperty);
        if (id.length() <= 4 || ! id.endsWith (kOldMidSuffix))
            continue;
        const auto stem = id.dropLastCharacters (4);
        if (baseIDs.contains (stem))
            child->setAttribute (kIdProperty, stem);
    }
}

/** States before version 4 had no feedback modes worth keeping: every band goes back to "Normal". */
void migrate (juce::ValueTree& tree)
{
    if (static_cast<int> (tree.getProperty (kVersionProperty, 0)) > 3)
        return;

    for (auto band : kAllBands)
    {
        const auto id = bandedID (ParameterIDs::feedbackMode, band);
        bool found = false;
        for (auto child : tree)
        {
            if (child.hasType (kParamType) && child.getProperty (kIdProperty).toString() == id)
            {
                child.setProperty (kValueProperty, 0, nullptr);
                found = true;
            }
        }
        if (! found)
            tree.appendChild (juce::ValueTree (kParamType, { { kIdProperty, id }, { kValueProperty, 0 } }), nullptr);
    }
    tree.setProperty (kVersionProperty, kCurrentVersion, nullptr);
}

/** A value that is no finite number would reach the sound as NaN or infinity: drop it, so that
    the parameter takes its default. */
void dropNonFiniteValues (juce::ValueTree& tree)
{
    for (auto child : tree)
        if (const auto* value = child.getPropertyPointer (kValueProperty))
            if (! std::isfinite (static_cast<double> (*value)))
                child.removeProperty (kValueProperty, nullptr);
}

/** The preset's attributes with the members of @p instance that hold them. */
template <typename Instance>
auto presetTexts (Instance& instance)
{
    return std::array { std::pair { kPresetNameProperty, &instance.presetName },
                        std::pair { kPresetAuthorProperty, &instance.presetAuthor },
                        std::pair { kPresetPathProperty, &instance.presetPath } };
}

/** Sets the root attributes of @p instance on @p tree. */
void writeInstanceData (const InstanceData& instance, juce::ValueTree& tree)
{
    tree.setProperty (kOversamplingProperty, instance.oversampling, nullptr);

    if (! instance.presetName.empty() || ! instance.presetPath.empty())
        for (const auto& [name, text] : presetTexts (instance))
            tree.setProperty (name, juce::String::fromUTF8 (text->data(), static_cast<int> (text->size())), nullptr);

    if (instance.compareOther.isEmpty())
        return;
    juce::ValueTree compare (kCompareType, { { kCompareActiveProperty, instance.compareActive == 1 ? "B" : "A" } });
    if (const auto other = juce::AudioProcessor::getXmlFromBinary (instance.compareOther.getData(),
                                                                    static_cast<int> (instance.compareOther.getSize())))
        compare.appendChild (juce::ValueTree::fromXml (*other), nullptr);
    tree.appendChild (compare, nullptr);
}

/** Reads the instance data from the root attributes of @p tree and removes them, so that the
    parameter tree never holds them: a preset saved later cannot carry them along. */
InstanceData takeInstanceData (juce::ValueTree& tree)
{
    InstanceData instance;
    const auto oversampling = tree.getProperty (kOversamplingProperty).toString();
    if (oversampling.containsOnly ("0123456789") && oversampling.length() == 1
        && vela::engine::oversampling::isFactor (oversampling.getIntValue()))
        instance.oversampling = oversampling.getIntValue();
    tree.removeProperty (kOversamplingProperty, nullptr);

    for (const auto& [name, text] : presetTexts (instance))
    {
        const auto value = tree.getProperty (name).toString().toStdString();
        if (value.size() <= static_cast<std::size_t> (kMaxPresetTextBytes))
            *text = value;
        tree.removeProperty (name, nullptr);
    }

    for (auto compare = tree.getChildWithName (kCompareType); compare.isValid(); compare = tree.getChildWithName (kCompareType))
    {
        if (const auto other = compare.getChildWithName (kRootTag); other.isValid())
            if (const auto xml = other.createXml())
            {
                instance.compareActive = compare.getProperty (kCompareActiveProperty).toString() == "B" ? 1 : 0;
                juce::AudioProcessor::copyXmlToBinary (*xml, instance.compareOther);
            }
        tree.removeChild (compare, nullptr);
    }
    return instance;
}

/** One piece of a module order: leading blanks, one optional sign, then digits up to the first
    other character. A piece without digits reads 0. */
int readOrderPiece (const juce::String& piece)
{
    auto text = piece.getCharPointer();
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int value = 0;
    while (*text >= '0' && *text <= '9' && value <= kNumModules)
        value = value * 10 + static_cast<int> (*text++ - '0');
    return negative ? -value : value;
}
} // namespace

void write (juce::ValueTree parameterTree, const Extras& extras, const InstanceData* instance, juce::MemoryBlock& destination)
{
    parameterTree.setProperty (kVersionProperty, kCurrentVersion, nullptr);
    parameterTree.setProperty (kSelectedBandProperty, extras.selectedBand, nullptr);
    for (size_t band = 0; band < kModuleOrderProperties.size(); ++band)
        parameterTree.setProperty (kModuleOrderProperties[band], formatModuleOrder (extras.moduleOrders[band]), nullptr);
    if (instance != nullptr)
        writeInstanceData (*instance, parameterTree);

    destination.reset();
    if (const auto xml = parameterTree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

std::optional<Decoded> read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= kHeaderSize)
        return {};
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kMagic)
        return {};
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return {};

    // The XML reader decodes UTF-8 without bounds: a stray lead byte would read past the text.
    const int textLength = juce::jmin (length, sizeInBytes - kHeaderSize);
    if (! juce::CharPointer_UTF8::isValidString (bytes + kHeaderSize, textLength)
        || ! holdsNoProcessingInstruction (bytes + kHeaderSize, textLength)
        || ! nestingWithin (bytes + kHeaderSize, textLength, kMaxElementDepth))
        return {};
    const auto xml = juce::parseXML (textFrom (bytes + kHeaderSize, textLength));
    if (xml == nullptr || ! xml->hasTagName (kRootTag) || repeatsAnAttribute (*xml))
        return {};

    renameOldMidIdentifiers (*xml);
    Decoded decoded { juce::ValueTree::fromXml (*xml), {}, {} };
    migrate (decoded.tree);
    dropNonFiniteValues (decoded.tree);

    const int band = decoded.tree.getProperty (kSelectedBandProperty, static_cast<int> (Band::Mid));
    decoded.extras.selectedBand = juce::isPositiveAndBelow (band, kNumBands) ? band : static_cast<int> (Band::Mid);

    for (size_t index = 0; index < kModuleOrderProperties.size(); ++index)
        decoded.extras.moduleOrders[index] =
            parseModuleOrder (decoded.tree.getProperty (kModuleOrderProperties[index]).toString()).value_or (kDefaultModuleOrder);

    decoded.instance = takeInstanceData (decoded.tree);
    return decoded;
}

juce::String formatModuleOrder (const ModuleOrder& order)
{
    juce::StringArray numbers;
    for (const auto module : order)
        numbers.add (juce::String (static_cast<int> (module)));
    return numbers.joinIntoString (",");
}

std::optional<ModuleOrder> parseModuleOrder (const juce::String& text)
{
    juce::StringArray pieces;
    int start = 0;
    for (int comma = text.indexOfChar (','); comma >= 0; comma = text.indexOfChar (start, ','))
    {
        pieces.add (text.substring (start, comma));
        start = comma + 1;
    }
    pieces.add (text.substring (start));
    if (pieces.size() != kNumModules)
        return {};

    ModuleOrder order {};
    for (int index = 0; index < kNumModules; ++index)
    {
        const int module = readOrderPiece (pieces[index]);
        if (! juce::isPositiveAndBelow (module, kNumModules))
            return {};
        order[static_cast<size_t> (index)] = static_cast<std::uint8_t> (module);
    }
    return isModuleOrderPermutation (order) ? std::optional<ModuleOrder> (order) : std::nullopt;
}
} // namespace havocline::state
