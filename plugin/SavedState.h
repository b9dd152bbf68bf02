// Reading the saved state block that the host keeps in its project:
// magic 0x21324356, a 32-bit text length, the XML text and a zero byte.

#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The XML element of a saved state block, or nothing when the block is too
// short, has another magic, a length of 0 or less, or no parsable XML. Only
// the bytes present are used, and the text ends early at a zero byte.
//
// Guards keep a damaged or hostile block from harming the host, each against
// a fault of the class library's parsers: text that is not valid UTF-8 is
// refused (stray continuation bytes can send the XML parser into an endless
// loop), text with more than maximumStateElementMarks '<' characters is
// refused (the XML parser recurses once per nested element and would
// overflow the stack), the XML parser reads from a zero-padded copy (it can
// step one character past the end of a truncated character reference), and
// the exponents of parameter values are cut to four digits (the number
// parser accumulates them in an int that overflows). A "value" that does not
// read as a finite float (NaN, infinity, or beyond the float range) is
// removed, so the parameter is restored as if it had none: to its default.
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

constexpr int maximumStateElementMarks = 256;
