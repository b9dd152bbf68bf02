#include "SavedState.h"

#include "GuardedXml.h"
#include "NumberText.h"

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
