#include "GuardedXml.h"

#include <expat.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace
{
struct Reading
{
    XML_Parser parser;
    std::initializer_list<std::string_view> keptAttributes;
    XmlOutline outline;
    int elements = 0;
    int depth = 0;
};

// Ends the parse: XML_Parse then reports an error, and the text is refused.
void refuse (Reading& reading)
{
    XML_StopParser (reading.parser, XML_FALSE);
}

void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto& reading = *static_cast<Reading*> (userData);

    if (++reading.elements > maximumXmlElements || ++reading.depth > maximumXmlDepth)
    {
        refuse (reading);
        return;
    }

    if (reading.depth > 2)
        return;

    auto& element = reading.depth == 1 ? reading.outline.root : reading.outline.children.emplace_back();
    element.name = name;

    for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        const std::string_view attributeName (attribute[0]);

        if (std::find (reading.keptAttributes.begin(), reading.keptAttributes.end(), attributeName) != reading.keptAttributes.end())
            element.attributes.emplace_back (attribute[0], attribute[1]);
    }
}

void XMLCALL endElement (void* userData, const XML_Char*)
{
    --static_cast<Reading*> (userData)->depth;
}

// A document type declaration is where entities would be declared and
// external ones named: the text is refused as soon as one starts.
void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    refuse (*static_cast<Reading*> (userData));
}

struct ParserFree
{
    void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
};
} // namespace

std::optional<XmlOutline> readXmlOutline (const char* text, std::size_t numBytes, std::initializer_list<std::string_view> keptAttributes)
{
    if (text == nullptr || numBytes == 0 || numBytes >= (std::size_t) std::numeric_limits<int>::max())
        return std::nullopt;

    const auto length = (int) (std::find (text, text + numBytes, '\0') - text);

    if (length == 0)
        return std::nullopt;

    // UTF-8 given here overrides any encoding the text declares. No
    // namespace processing: "base64:x" is an attribute name like any other.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return std::nullopt;

    Reading reading { parser.get(), keptAttributes, {} };
    XML_SetUserData (parser.get(), &reading);
    XML_SetElementHandler (parser.get(), startElement, endElement);
    XML_SetStartDoctypeDeclHandler (parser.get(), startDoctype);
    // No parameter entities and no external entity handler: nothing outside
    // the text is ever read.
    XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    if (XML_Parse (parser.get(), text, length, XML_TRUE) != XML_STATUS_OK)
        return std::nullopt;

    return std::move (reading.outline);
}
