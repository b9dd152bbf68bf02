// Reading the saved state block that the host keeps in its project:
// magic 0x21324356, a 32-bit text length, the XML text and a zero byte.

#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The tree to restore from a saved state block, built from what the plug-in
// writes and nothing else; an invalid tree when the block is refused.
//
// The block is refused when it is too short, has another magic or a length
// of 0 or less, when its text (only the bytes present, ending early at a
// zero byte) is refused by readXmlOutline (GuardedXml.h), or when the
// document element's name is not stateType, ignoring letter case. The tree
// takes that name as it stands, and keeps, in document order:
// - the root attributes "numSolos" (an integer from 0 to the number of
//   Solo switches) and "linkStateIn", "linkStateLR", "linkStateLsRs" (0 or
//   1), as their text; one outside its range, or not an integer, is left
//   out;
// - one "PARAM" child for each parameter ID that a "PARAM" child carries in
//   its "id": the last such child, where it stands, with its "id" and, when
//   it reads as a finite number within the float range (readDecimalText,
//   NumberText.h), its "value" as text; without one the parameter takes its
//   default, as for a missing child;
// - the first of each of the empty children "linkStateIn", "linkStateLR",
//   "linkStateLsRs" and "numSolos", as an empty child.
// Everything else is dropped: other attributes, other children, children
// of any type but "PARAM" that carry a parameter ID, what lies deeper, text.
juce::ValueTree readStateBlock (const void* data, int sizeInBytes, const juce::String& stateType, const juce::StringArray& parameterIDs);
