// Parsing XML that comes from outside (a saved state's text, the preferences
// file) with the class library's parser, which is safe only on text it can
// read within bounded time, memory and stack.

#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// Whether parseGuardedXml hands the text, up to its first zero byte, to the
// parser. Refused, because the parser would otherwise misbehave on it:
// - text that is not UTF-8 in its shortest form: a stray continuation byte
//   can send the parser into an endless loop, and the parser decodes
//   overlong forms (C0 BC reads as '<'), surrogates and code points above
//   U+10FFFF as characters that the counts below would not see. In the
//   shortest form every '<', '=', '&' and '!' the parser reads is that one
//   byte, so the counts are counts of what it reads;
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
bool isGuardedXmlText (const char* text, std::size_t numBytes);

// Whether the bytes are UTF-8 in its shortest form: no overlong forms, no
// surrogates (U+D800 to U+DFFF), nothing above U+10FFFF, no sequence cut
// short. A zero byte counts as a character like any other.
bool isShortestFormUtf8 (const char* text, std::size_t numBytes);

// The document element of the text, up to its first zero byte, or nothing
// when isGuardedXmlText refuses the text or it is not well-formed. The
// parser reads from a zero-padded copy, since it can step one character past
// the end of a truncated character reference.
std::unique_ptr<juce::XmlElement> parseGuardedXml (const char* text, std::size_t numBytes);

constexpr std::ptrdiff_t maximumXmlElementMarks = 256;
constexpr std::ptrdiff_t maximumXmlAttributeMarks = 1024;
constexpr std::ptrdiff_t maximumXmlEntityMarks = 256;
