#include "GuardedXml.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{
std::string repeated (const std::string& text, int times)
{
    std::string result;

    for (int i = 0; i < times; ++i)
        result += text;

    return result;
}

bool parses (const std::string& text)
{
    return parseGuardedXml (text.data(), text.size()) != nullptr;
}

struct Counts
{
    int elements = 0, attributes = 0;
    size_t characters = 0;
};

// Elements, attributes and characters of text and attribute values in a
// parsed tree.
void count (const juce::XmlElement& element, Counts& counts)
{
    if (element.isTextElement())
    {
        counts.characters += (size_t) element.getText().length();
        return;
    }

    ++counts.elements;
    counts.attributes += element.getNumAttributes();

    for (int i = 0; i < element.getNumAttributes(); ++i)
        counts.characters += (size_t) element.getAttributeValue (i).length();

    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        count (*child, counts);
}
} // namespace

// Every form of UTF-8, in an attribute value: only the shortest form of a
// code point up to U+10FFFF that is no surrogate is accepted. The parser
// reads the overlong forms of '<', '=', '&' and '!' as those characters.
TEST (GuardedXml, AcceptsOnlyShortestFormUtf8)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool accepted;
    };

    const Case cases[] = {
        { "ASCII", "a", true },
        { "U+0080, two bytes", "\xc2\x80", true },
        { "U+00E9", "\xc3\xa9", true },
        { "U+07FF", "\xdf\xbf", true },
        { "U+0800, three bytes", "\xe0\xa0\x80", true },
        { "U+D7FF, below the surrogates", "\xed\x9f\xbf", true },
        { "U+E000, above the surrogates", "\xee\x80\x80", true },
        { "U+FFFF", "\xef\xbf\xbf", true },
        { "U+10000, four bytes", "\xf0\x90\x80\x80", true },
        { "U+10FFFF, the last code point", "\xf4\x8f\xbf\xbf", true },
        { "overlong '<' in two bytes", "\xc0\xbc", false },
        { "overlong '=' in two bytes", "\xc0\xbd", false },
        { "overlong '&' in two bytes", "\xc0\xa6", false },
        { "overlong '!' in two bytes", "\xc0\xa1", false },
        { "overlong U+007F in two bytes", "\xc1\xbf", false },
        { "overlong '<' in three bytes", "\xe0\x80\xbc", false },
        { "overlong U+07FF in three bytes", "\xe0\x9f\xbf", false },
        { "overlong '<' in four bytes", "\xf0\x80\x80\xbc", false },
        { "overlong U+FFFF in four bytes", "\xf0\x8f\xbf\xbf", false },
        { "U+D800, first surrogate", "\xed\xa0\x80", false },
        { "U+DFFF, last surrogate", "\xed\xbf\xbf", false },
        { "U+110000", "\xf4\x90\x80\x80", false },
        { "lead byte F5", "\xf5\x80\x80\x80", false },
        { "five-byte form", "\xf8\x88\x80\x80\x80", false },
        { "six-byte form", "\xfc\x84\x80\x80\x80\x80", false },
        { "byte FE", "\xfe", false },
        { "byte FF", "\xff", false },
        { "stray continuation byte", "\x80", false },
        { "two-byte form cut short", "\xc3", false },
        { "three-byte form cut short", "\xe2\x82", false },
        { "continuation replaced by ASCII", "\xc3"
                                            "a",
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (isShortestFormUtf8 (c.bytes.data(), c.bytes.size()), c.accepted);

        const auto text = "<p a=\"" + c.bytes + "\"/>";
        EXPECT_EQ (isGuardedXmlText (text.data(), text.size()), c.accepted);
        EXPECT_EQ (parses (text), c.accepted);
    }
}

// Each count at its limit and one past it.
TEST (GuardedXml, LimitsAtTheirBoundary)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool accepted;
    };

    auto elements = [] (int marks)
    { return "<r>" + repeated ("<a/>", marks - 2) + "</r>"; };
    auto attributeMarks = [] (int marks)
    { return "<r a=\"" + repeated ("=", marks - 1) + "\"/>"; };
    auto references = [] (int marks)
    { return "<r a=\"" + repeated ("&amp;", marks) + "\"/>"; };

    const Case cases[] = {
        { "'<' at the limit", elements ((int) maximumXmlElementMarks), true },
        { "'<' one past the limit", elements ((int) maximumXmlElementMarks + 1), false },
        { "'=' at the limit", attributeMarks ((int) maximumXmlAttributeMarks), true },
        { "'=' one past the limit", attributeMarks ((int) maximumXmlAttributeMarks + 1), false },
        { "'&' at the limit", references ((int) maximumXmlEntityMarks), true },
        { "'&' one past the limit", references ((int) maximumXmlEntityMarks + 1), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (parses (c.text), c.accepted);
    }
}

// Structure-aware random texts from pieces of markup, real and hidden in
// other encodings, with counts around the limits. For every text the guard
// accepts, the parsed tree holds no more elements than the guard counted
// '<', no more attributes than it counted '=', and no more characters than
// the text: no reference expanded beyond its own text.
TEST (GuardedXml, ParsedTreeHoldsNoMoreThanTheGuardCounted)
{
    const std::string pieces[] = {
        "<a>",
        "</a>",
        "<a/>",
        "<b x=\"1\">",
        "</b>",
        "<b y=\"2\"/>",
        "=",
        "&amp;",
        "&lt;",
        "&#60;",
        "&#x3c;",
        "&e2;",
        "&",
        "<!-- c -->",
        "<![CDATA[<a>]]>",
        "text",
        " ",
        "\"",
        ">",
        "/>",
        "\xc3\xa9",
        "\xe2\x82\xac",
        "\xf0\x9f\x8e\xb5",
        "\xc0\xbc",
        "\xc0\xbc"
        "a/>",
        "\xe0\x80\xbc"
        "a/>",
        "\xf0\x80\x80\xbc"
        "a/>",
        "<b z\xc0\xbd\"1\"/>",
        "\xc0\xa6"
        "amp;",
        "\xed\xa0\x80",
        "\xf4\x90\x80\x80",
        "\x80",
        "\xc1\x81",
        "\xfe",
    };

    // Entities that expand to 640 characters each, declared in plain or
    // hidden markup.
    auto declarations = [] (const std::string& less)
    {
        return less + "!DOCTYPE r [" + less + "!ENTITY e0 \"0123456789\">"
               + less + "!ENTITY e1 \"&e0;&e0;&e0;&e0;&e0;&e0;&e0;&e0;\">"
               + less + "!ENTITY e2 \"&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;\">]>";
    };
    const std::string prologues[] = { "", "<?xml version=\"1.0\"?>", declarations ("<"), declarations ("\xc0\xbc"), declarations ("\xe0\x80\xbc") };

    std::mt19937 random (0x584d4cu);
    auto below = [&random] (size_t n)
    { return (size_t) std::uniform_int_distribution<size_t> (0, n - 1) (random); };

    int accepted = 0;
    constexpr int runs = 20000;

    for (int run = 0; run < runs; ++run)
    {
        std::string body;

        for (auto n = below (24); n > 0; --n)
            body += pieces[below (std::size (pieces))];

        // Now and then, enough of one piece to reach a limit.
        if (below (4) == 0)
        {
            const auto& piece = pieces[below (std::size (pieces))];
            const auto limit = (int) (below (2) == 0 ? maximumXmlElementMarks : maximumXmlAttributeMarks);
            body += repeated (piece, limit - 8 + (int) below (16));
        }

        const auto text = prologues[below (std::size (prologues))] + (below (8) == 0 ? std::string() : "<r>") + body
                          + (below (8) == 0 ? std::string() : "</r>");

        if (! isGuardedXmlText (text.data(), text.size()))
            continue;

        const auto xml = parseGuardedXml (text.data(), text.size());

        if (xml == nullptr)
            continue;

        ++accepted;
        Counts counts;
        count (*xml, counts);

        ASSERT_LE (counts.elements, std::count (text.begin(), text.end(), '<')) << text;
        ASSERT_LE (counts.attributes, std::count (text.begin(), text.end(), '=')) << text;
        ASSERT_LE (counts.characters, text.size()) << text;
    }

    EXPECT_GT (accepted, runs / 100);
}
