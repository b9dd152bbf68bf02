#include "GuardedXml.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr std::size_t parserPadding = 16;

// "<!" opens only comments and CDATA sections in text this system accepts.
bool hasDeclarations (const char* text, const char* end)
{
    for (auto* mark = text; (mark = std::search (mark, end, "<!", "<!" + 2)) != end; ++mark)
    {
        const auto rest = (std::size_t) (end - mark);

        if (! (rest >= 4 && std::memcmp (mark, "<!--", 4) == 0)
            && ! (rest >= 9 && std::memcmp (mark, "<![CDATA[", 9) == 0))
            return true;
    }

    return false;
}

// The bytes that may follow a lead byte as its first continuation byte, as
// RFC 3629 lists them: narrower ranges after E0, ED, F0 and F4 rule out the
// overlong forms, the surrogates and what lies above U+10FFFF.
struct Sequence
{
    int continuations;
    unsigned char firstLow, firstHigh;
};

Sequence sequenceFor (unsigned char lead)
{
    if (lead < 0x80)
        return { 0, 0, 0 };
    if (lead < 0xc2)
        return { -1, 0, 0 }; // a continuation byte, or an overlong two-byte form
    if (lead < 0xe0)
        return { 1, 0x80, 0xbf };
    if (lead == 0xe0)
        return { 2, 0xa0, 0xbf };
    if (lead == 0xed)
        return { 2, 0x80, 0x9f };
    if (lead < 0xf0)
        return { 2, 0x80, 0xbf };
    if (lead == 0xf0)
        return { 3, 0x90, 0xbf };
    if (lead < 0xf4)
        return { 3, 0x80, 0xbf };
    if (lead == 0xf4)
        return { 3, 0x80, 0x8f };

    return { -1, 0, 0 };
}
} // namespace

bool isShortestFormUtf8 (const char* text, std::size_t numBytes)
{
    const auto* next = reinterpret_cast<const unsigned char*> (text);
    const auto* const end = next + numBytes;

    while (next != end)
    {
        const auto sequence = sequenceFor (*next++);

        if (sequence.continuations < 0 || (std::size_t) (end - next) < (std::size_t) sequence.continuations)
            return false;

        for (int i = 0; i < sequence.continuations; ++i)
        {
            const auto low = i == 0 ? sequence.firstLow : (unsigned char) 0x80;
            const auto high = i == 0 ? sequence.firstHigh : (unsigned char) 0xbf;
            const auto byte = *next++;

            if (byte < low || byte > high)
                return false;
        }
    }

    return true;
}

bool isGuardedXmlText (const char* text, std::size_t numBytes)
{
    if (text == nullptr || numBytes == 0 || numBytes >= (std::size_t) std::numeric_limits<int>::max())
        return false;

    const auto* end = std::find (text, text + numBytes, '\0');

    return end != text
           && isShortestFormUtf8 (text, (std::size_t) (end - text))
           && std::count (text, end, '<') <= maximumXmlElementMarks
           && std::count (text, end, '=') <= maximumXmlAttributeMarks
           && std::count (text, end, '&') <= maximumXmlEntityMarks
           && ! hasDeclarations (text, end);
}

std::unique_ptr<juce::XmlElement> parseGuardedXml (const char* text, std::size_t numBytes)
{
    if (! isGuardedXmlText (text, numBytes))
        return {};

    const auto* end = std::find (text, text + numBytes, '\0');
    std::vector<char> padded (text, end);
    padded.resize (padded.size() + parserPadding, '\0');

    // This constructor copies every byte, the padding included, so the
    // parser's buffer ends in zeros rather than at the allocation's edge.
    const juce::String xmlText (juce::CharPointer_UTF8 (padded.data()), juce::CharPointer_UTF8 (padded.data() + padded.size()));
    return juce::XmlDocument (xmlText).getDocumentElement();
}
