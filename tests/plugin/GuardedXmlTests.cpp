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

std::optional<XmlOutline> read (const std::string& text)
{
    return readXmlOutline (text.data(), text.size(), { "a", "k" });
}

// The value of the root's attribute "a", or nothing when the text is refused.
std::optional<std::string> rootValue (const std::string& text)
{
    const auto outline = read (text);

    if (! outline.has_value())
        return std::nullopt;

    for (const auto& [name, value] : outline->root.attributes)
        if (name == "a")
            return value;

    return std::string ("(none)");
}
} // namespace

// Every form of UTF-8, in an attribute value: expat takes only the shortest
// form of a code point up to U+10FFFF that is no surrogate, and hands it on
// as it stands.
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
        { "U+FFFD", "\xef\xbf\xbd", true },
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
        { "U+FFFF, no XML character", "\xef\xbf\xbf", false },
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
        const auto value = rootValue ("<p a=\"" + c.bytes + "\"/>");
        EXPECT_EQ (value.has_value(), c.accepted);

        if (c.accepted && value.has_value())
            EXPECT_EQ (*value, c.bytes);
    }
}

// What the parser is set up for: no document type, so no entity but the
// predefined ones and character references; only the attributes asked for;
// the text ends at its first zero byte and is read as UTF-8 whatever it
// declares.
TEST (GuardedXml, ReadsOnlyWhatTheTextHolds)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::optional<std::string> value; // of the root's "a"; nothing: refused
    };

    using namespace std::string_literals;

    const Case cases[] = {
        { "plain", "<r a=\"1\"/>", "1" },
        { "declaration, comment, processing instruction, CDATA", "<?xml version=\"1.0\"?><!-- c --><?p x?><r a=\"1\"><![CDATA[<x>]]></r>", "1" },
        { "predefined entities", "<r a=\"&amp;&lt;&gt;&quot;&apos;\"/>", "&<>\"'" },
        { "character references", "<r a=\"&#233;&#xE9;&#x10FFFF;\"/>", "\xc3\xa9\xc3\xa9\xf4\x8f\xbf\xbf" },
        { "line break as a reference", "<r a=\"&#10;\"/>", "\n" },
        { "300 references", "<r a=\"" + repeated ("&#233;", 300) + "\"/>", repeated ("\xc3\xa9", 300) },
        { "document type with an entity that refers to itself", "<!DOCTYPE r [<!ENTITY e \"&e;\">]><r a=\"&e;\"/>", std::nullopt },
        { "document type with an entity", "<!DOCTYPE r [<!ENTITY e \"1\">]><r a=\"&e;\"/>", std::nullopt },
        { "external document type", "<!DOCTYPE r SYSTEM \"/dev/zero\"><r a=\"1\"/>", std::nullopt },
        { "empty document type", "<!DOCTYPE r><r a=\"1\"/>", std::nullopt },
        { "undeclared entity", "<r a=\"&e;\"/>", std::nullopt },
        { "reference to character 0", "<r a=\"&#0;\"/>", std::nullopt },
        { "reference to a surrogate", "<r a=\"&#xD800;\"/>", std::nullopt },
        { "reference beyond U+10FFFF", "<r a=\"&#x110000;\"/>", std::nullopt },
        { "reference without digits", "<r a=\"&#x;\"/>", std::nullopt },
        { "unknown entity whose name starts with '<'", "<r>&<a b=\"&#x;</r>", std::nullopt },
        { "declaration of another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xc3\xa9\"/>", "\xc3\xa9" },
        { "UTF-8 byte order mark", "\xef\xbb\xbf<r a=\"1\"/>", "1" },
        { "UTF-16 byte order mark", "\xff\xfe<\0r\0/\0>\0"s, std::nullopt },
        { "attribute given twice", "<r a=\"1\" a=\"2\"/>", std::nullopt },
        { "attribute not asked for", "<r b=\"1\" base64:a=\"-1.\"/>", "(none)" },
        { "ends at a zero byte", "<r a=\"1\"/>\0<"s, "1" },
        { "zero byte first", "\0<r a=\"1\"/>"s, std::nullopt },
        { "empty", "", std::nullopt },
        { "two roots", "<r a=\"1\"/><r/>", std::nullopt },
        { "element left open", "<r a=\"1\">", std::nullopt },
        { "not XML", "hello", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (rootValue (c.text), c.value);
    }

    // The outline: the root and its children with the attributes asked for,
    // in document order; nothing deeper, no text.
    const auto outline = read ("<r x=\"0\" k=\"1\" a=\"2\">t<c a=\"3\" z=\"4\"><d a=\"5\"/></c><e/>t</r>");
    ASSERT_TRUE (outline.has_value());
    EXPECT_EQ (outline->root.name, "r");
    EXPECT_EQ (outline->root.attributes, (std::vector<std::pair<std::string, std::string>> { { "k", "1" }, { "a", "2" } }));
    ASSERT_EQ (outline->children.size(), 2u);
    EXPECT_EQ (outline->children[0].name, "c");
    EXPECT_EQ (outline->children[0].attributes, (std::vector<std::pair<std::string, std::string>> { { "a", "3" } }));
    EXPECT_EQ (outline->children[1].name, "e");
    EXPECT_TRUE (outline->children[1].attributes.empty());
}

// Each bound at its limit and one past it.
TEST (GuardedXml, BoundsAtTheirLimits)
{
    auto elements = [] (int count)
    { return "<r>" + repeated ("<a/>", count - 1) + "</r>"; };
    auto depth = [] (int levels)
    { return repeated ("<a>", levels) + repeated ("</a>", levels); };

    EXPECT_TRUE (read (elements (maximumXmlElements)).has_value());
    EXPECT_FALSE (read (elements (maximumXmlElements + 1)).has_value());
    EXPECT_TRUE (read (depth (maximumXmlDepth)).has_value());
    EXPECT_FALSE (read (depth (maximumXmlDepth + 1)).has_value());
}

// Structure-aware random texts from pieces of markup, real and hidden in
// other encodings, around the bounds. No text with a document type is
// accepted; for every accepted one, the outline holds no more children than
// the bound allows, only the attributes asked for, and no more characters
// than the text: no reference expanded beyond its own text.
TEST (GuardedXml, OutlineHoldsNoMoreThanTheText)
{
    const std::string pieces[] = {
        "<a>",
        "</a>",
        "<a/>",
        "<b a=\"1\">",
        "</b>",
        "<b k=\"2\" y=\"3\"/>",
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

        // Now and then, enough of one piece to reach a bound.
        if (below (4) == 0)
        {
            const auto& piece = pieces[below (std::size (pieces))];
            const auto limit = below (2) == 0 ? maximumXmlElements : maximumXmlDepth;
            body += repeated (piece, limit - 8 + (int) below (16));
        }

        const auto& prologue = prologues[below (std::size (prologues))];
        const auto text = prologue + (below (8) == 0 ? std::string() : "<r>") + body + (below (8) == 0 ? std::string() : "</r>");
        const auto outline = read (text);

        if (! outline.has_value())
            continue;

        ASSERT_EQ (prologue.find ("DOCTYPE"), std::string::npos) << text;
        ++accepted;

        size_t characters = 0;
        auto count = [&] (const XmlOutlineElement& element)
        {
            characters += element.name.size();

            for (const auto& [name, value] : element.attributes)
            {
                ASSERT_TRUE (name == "a" || name == "k") << text;
                characters += value.size();
            }
        };

        count (outline->root);

        for (const auto& child : outline->children)
            count (child);

        ASSERT_LT (outline->children.size(), (size_t) maximumXmlElements) << text;
        ASSERT_LE (characters, text.size()) << text;
    }

    EXPECT_GT (accepted, runs / 100);
}
