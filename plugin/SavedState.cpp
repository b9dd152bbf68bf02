#include "SavedState.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356;
constexpr int headerBytes = 8;
constexpr size_t parserPadding = 16;
constexpr size_t maximumExponentDigits = 4;

// Replaces every exponent of more than four significant digits by 9999: the
// value is infinite or zero either way, and the number parser no longer
// overflows while it reads the exponent.
juce::String boundExponentDigits (const juce::String& text)
{
    auto bytes = text.toStdString();
    auto isDigit = [] (char c)
    { return c >= '0' && c <= '9'; };

    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] != 'e' && bytes[i] != 'E')
            continue;

        auto start = i + 1;
        if (start < bytes.size() && (bytes[start] == '+' || bytes[start] == '-'))
            ++start;

        auto end = start;
        while (end < bytes.size() && isDigit (bytes[end]))
            ++end;

        auto significant = start;
        while (significant < end && bytes[significant] == '0')
            ++significant;

        if (end - significant > maximumExponentDigits)
            bytes.replace (start, end - start, std::string (maximumExponentDigits, '9'));
    }

    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}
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

    if (xml != nullptr)
        for (auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
            if (parameter->hasAttribute ("value"))
                parameter->setAttribute ("value", boundExponentDigits (parameter->getStringAttribute ("value")));

    return xml;
}
