// Reading XML that comes from outside (a saved state's text, the preferences
// file) with expat, set up for hostile text, and keeping only the outline
// that the plug-in builds its trees from: the document element and its child
// elements, each with the attributes the caller names.

#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct XmlOutlineElement
{
    std::string name;
    // The attributes the caller keeps, in document order, their values with
    // every reference replaced.
    std::vector<std::pair<std::string, std::string>> attributes;
};

struct XmlOutline
{
    XmlOutlineElement root;
    // The document element's child elements, in document order; what lies
    // deeper and all text are left out.
    std::vector<XmlOutlineElement> children;
};

// The outline of the text up to its first zero byte, or nothing when the
// text is refused: empty, 2^31 - 1 bytes or more, not well-formed XML in
// UTF-8 (expat refuses overlong forms, surrogates, code points above
// U+10FFFF and any sequence cut short), holding a document type declaration
// (so no entity is ever declared, none is read from outside, and only the
// predefined and numeric character references can be used), or holding more
// than maximumXmlElements elements or elements nested more than
// maximumXmlDepth deep. The text is read as UTF-8 whatever its XML
// declaration names. Only attributes named in keptAttributes are kept;
// others, of any name ("base64:x" included), are read and dropped.
std::optional<XmlOutline> readXmlOutline (const char* text, std::size_t numBytes, std::initializer_list<std::string_view> keptAttributes);

// The plug-in writes a state of 26 elements (the root, 21 parameters and the
// four empty children), two deep, and a preferences file of one element.
constexpr int maximumXmlElements = 256;
constexpr int maximumXmlDepth = 16;
