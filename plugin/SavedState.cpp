#include "SavedState.h"

#include "GuardedXml.h"
#include "NumberText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356;
constexpr int headerBytes = 8;
} // namespace

std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return {};

    const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (length <= 0)
        return {};

    const char* text = bytes + headerBytes;
    auto xml = parseGuardedXml (text, (size_t) std::min (sizeInBytes - headerBytes, (int) length));

    // A value that does not read as a finite float counts as missing, so the
    // parameter takes its default instead of NaN or infinity.
    if (xml != nullptr)
        for (auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
            if (parameter->hasAttribute ("value"))
            {
                const auto value = boundExponentDigits (parameter->getStringAttribute ("value"));

                if (std::abs (value.getDoubleValue()) <= std::numeric_limits<float>::max())
                    parameter->setAttribute ("value", value);
                else
                    parameter->removeAttribute ("value");
            }

    return xml;
}

bool restoredStateSavesWithinGuard (const juce::ValueTree& restored, const juce::StringArray& parameterIDs)
{
    static const juce::Identifier idAttribute { "id" }, valueAttribute { "value" };
    auto saved = restored.createCopy();

    // The value-tree state connects each parameter to the last child that
    // carries its ID, whatever that child's type, and adds a child for a
    // parameter that has none. A value text it keeps is counted as it
    // stands, a missing one as a number, which holds no marks.
    for (const auto& id : parameterIDs)
    {
        juce::ValueTree connected;

        for (const auto& child : saved)
            if (child.getProperty (idAttribute).toString() == id)
                connected = child;

        if (! connected.isValid())
        {
            connected = juce::ValueTree ("PARAM");
            connected.setProperty (idAttribute, id, nullptr);
            saved.appendChild (connected, nullptr);
        }

        if (! connected.hasProperty (valueAttribute))
            connected.setProperty (valueAttribute, 0.0, nullptr);
    }

    for (const auto* name : { "numSolos", "linkStateIn", "linkStateLR", "linkStateLsRs" })
        if (! saved.hasProperty (name))
            saved.setProperty (name, 0, nullptr);

    const auto xml = saved.createXml();

    if (xml == nullptr)
        return false;

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block.getSize() > (size_t) headerBytes
           && isGuardedXmlText (static_cast<const char*> (block.getData()) + headerBytes, block.getSize() - (size_t) headerBytes);
}
