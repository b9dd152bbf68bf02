// Reading the saved state block that the host keeps in its project:
// magic 0x21324356, a 32-bit text length, the XML text and a zero byte.

#pragma once

#include <juce_data_structures/juce_data_structures.h>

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

// Whether the tree restored from a state, once the value-tree state holds it,
// is saved as a block that parseStateBlock accepts again, so that a project
// saved after the restore opens with the same values. What is saved is the
// tree's XML in the single-line form after the declaration, with what the
// value-tree state and the processor may add to it: a "PARAM" child with
// "id" and "value" for every parameter ID that no child carries, a "value"
// for every such child without one, and the root attributes "numSolos",
// "linkStateIn", "linkStateLR" and "linkStateLsRs" where they are missing.
// Values are saved with escapes (a line break as "&#10;"), so this counts
// the marks of the saved form rather than of the text that was read.
bool restoredStateSavesWithinGuard (const juce::ValueTree& restored, const juce::StringArray& parameterIDs);
