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
} // namespace

std::unique_ptr<juce::XmlElement> parseGuardedXml (const char* text, std::size_t numBytes)
{
    if (text == nullptr || numBytes == 0 || numBytes >= (std::size_t) std::numeric_limits<int>::max())
        return {};

    const auto* end = std::find (text, text + numBytes, '\0');
    const auto textBytes = (int) (end - text);

    if (textBytes == 0
        || ! juce::CharPointer_UTF8::isValidString (text, textBytes)
        || std::count (text, end, '<') > maximumXmlElementMarks
        || std::count (text, end, '=') > maximumXmlAttributeMarks
        || std::count (text, end, '&') > maximumXmlEntityMarks
        || hasDeclarations (text, end))
        return {};

    std::vector<char> padded (text, end);
    padded.resize (padded.size() + parserPadding, '\0');

    // This constructor copies every byte, the padding included, so the
    // parser's buffer ends in zeros rather than at the allocation's edge.
    const juce::String xmlText (juce::CharPointer_UTF8 (padded.data()), juce::CharPointer_UTF8 (padded.data() + padded.size()));
    return juce::XmlDocument (xmlText).getDocumentElement();
}
