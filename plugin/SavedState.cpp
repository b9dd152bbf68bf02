#include "SavedState.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356;
constexpr int headerBytes = 8;
constexpr size_t parserPadding = 16;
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
    const char* end = text + std::min (sizeInBytes - headerBytes, (int) length);
    end = std::find (text, end, '\0');

    const auto textBytes = static_cast<int> (end - text);

    if (textBytes == 0
        || ! juce::CharPointer_UTF8::isValidString (text, textBytes)
        || std::count (text, end, '<') > maximumStateElementMarks)
        return {};

    std::vector<char> padded (text, end);
    padded.resize (padded.size() + parserPadding, '\0');

    // This constructor copies every byte, the padding included, so the
    // parser's buffer ends in zeros rather than at the allocation's edge.
    const juce::String xmlText (juce::CharPointer_UTF8 (padded.data()), juce::CharPointer_UTF8 (padded.data() + padded.size()));
    auto xml = juce::XmlDocument (xmlText).getDocumentElement();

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
