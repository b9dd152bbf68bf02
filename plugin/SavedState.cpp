/*
 * Turns a host's saved state block into a tree to restore: checks the eight-byte header and hands
 * the bounded XML text to readXmlOutline. It then copies only in-range root attributes, one PARAM
 * child per known parameter ID, and the first of each empty marker child. The helpers above decide
 * which texts pass.
 */
#include "SavedState.h"

#include "GuardedXml.h"
#include "NumberText.h"
#include "ParameterLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356;
// The magic and the 32-bit length, both little-endian, come before the text, so a block no longer
// than this holds no text.
constexpr int headerBytes = 8;

constexpr const char* linkToggles[] = { "linkStateIn", "linkStateLR", "linkStateLsRs" };
constexpr const char* appendedChildren[] = { "linkStateIn", "linkStateLR", "linkStateLsRs", "numSolos" };

// numSolos may range from 0 up to the number of Solo IDs, inclusive; every other name reaching
// here is a link toggle and must read as 0 or 1.
bool isRootPropertyInRange (std::string_view name, std::string_view text)
{
    if (name == "numSolos")
        return readIntegerText (text, 0, (int) ParameterIDs::solos.size()).has_value();

    return readIntegerText (text, 0, 1).has_value();
}

// The magnitude check means that turning the text into the float that a parameter holds cannot
// overflow to infinity.
bool isParameterValue (std::string_view text)
{
    const auto value = readDecimalText (text);
    return value.has_value() && std::abs (*value) <= std::numeric_limits<float>::max();
}

juce::String textOf (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

juce::ValueTree readStateBlock (const void* data, int sizeInBytes, const juce::String& stateType, const juce::StringArray& parameterIDs)
{
    if (data == nullptr || sizeInBytes <= headerBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return {};

    // Read as signed, so a length with its top bit set comes out negative and is refused below.
    const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (length <= 0)
        return {};

    // Only the bytes that are both present and announced are parsed, so a length larger than the
    // block never reads past its end.
    const auto outline = readXmlOutline (bytes + headerBytes,
                                         (size_t) std::min (sizeInBytes - headerBytes, (int) length),
                                         { "numSolos", "linkStateIn", "linkStateLR", "linkStateLsRs", "id", "value" });

    if (! outline.has_value())
        return {};

    const auto rootName = textOf (outline->root.name);

    if (! rootName.equalsIgnoreCase (stateType))
        return {};

    juce::ValueTree tree { rootName };

    for (const auto& [name, text] : outline->root.attributes)
        if ((name == "numSolos" || std::find (std::begin (linkToggles), std::end (linkToggles), name) != std::end (linkToggles))
            && isRootPropertyInRange (name, text))
            tree.setProperty (juce::Identifier (textOf (name)), textOf (text), nullptr);

    for (const auto& child : outline->children)
    {
        if (child.name == "PARAM")
        {
            const auto id = std::find_if (child.attributes.begin(), child.attributes.end(), [] (const auto& a)
                                          { return a.first == "id"; });

            if (id == child.attributes.end() || ! parameterIDs.contains (textOf (id->second)))
                continue;

            // The last child with an ID is the one the parameter follows.
            const auto parameterID = textOf (id->second);
            // Removing an earlier child with the same ID before appending lets the last duplicate
            // win, at its own position.
            tree.removeChild (tree.getChildWithProperty ("id", parameterID), nullptr);

            juce::ValueTree parameter { "PARAM" };

            for (const auto& [name, text] : child.attributes)
                if (name == "id" || isParameterValue (text))
                    parameter.setProperty (juce::Identifier (textOf (name)), textOf (text), nullptr);

            tree.appendChild (parameter, nullptr);
        }
        else if (std::find (std::begin (appendedChildren), std::end (appendedChildren), child.name) != std::end (appendedChildren)
                 && ! tree.getChildWithName (textOf (child.name)).isValid())
        {
            tree.appendChild (juce::ValueTree (textOf (child.name)), nullptr);
        }
    }

    return tree;
}
