// Reading the saved state block that the host keeps in its project:
// magic 0x21324356, a 32-bit text length, the XML text and a zero byte.

#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The XML element of a saved state block, or nothing when the block is too
// short, has another magic, a length of 0 or less, or no parsable XML. Only
// the bytes present are used, and the text ends early at a zero byte.
//
// The text goes through parseGuardedXml (GuardedXml.h), which refuses text
// that the class library's XML parser could not read within bounds. The
// exponents of parameter values are cut to four digits (the number parser
// accumulates them in an int that overflows). A "value" that does not read
// as a finite float (NaN, infinity, or beyond the float range) is removed,
// so the parameter is restored as if it had none: to its default.
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);
