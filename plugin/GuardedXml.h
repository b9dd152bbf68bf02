// Parsing XML that comes from outside (a saved state's text, the preferences
// file) with the class library's parser, which is safe only on text it can
// read within bounded time, memory and stack.

#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// The document element of the text, up to its first zero byte, or nothing
// when that text is refused or is not well-formed. Refused, because the
// parser would otherwise misbehave on it:
// - text that is not valid UTF-8 (stray continuation bytes can send the
//   parser into an endless loop);
// - a document type or any other "<!" markup but comments and CDATA
//   sections: the parser expands entities declared there without bound
//   (an entity that refers to itself recurses until the stack overflows)
//   and reads external files that they name;
// - more than maximumXmlElementMarks '<' characters (it recurses once per
//   nested element and would overflow the stack);
// - more than maximumXmlAttributeMarks '=' characters (each attribute later
//   becomes a property that is looked up among all the others);
// - more than maximumXmlEntityMarks '&' characters (each reference in an
//   attribute value copies the whole value read so far).
// The parser reads from a zero-padded copy, since it can step one character
// past the end of a truncated character reference.
std::unique_ptr<juce::XmlElement> parseGuardedXml (const char* text, std::size_t numBytes);

constexpr std::ptrdiff_t maximumXmlElementMarks = 256;
constexpr std::ptrdiff_t maximumXmlAttributeMarks = 1024;
constexpr std::ptrdiff_t maximumXmlEntityMarks = 256;
