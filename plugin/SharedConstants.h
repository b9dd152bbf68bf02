// Vocabulary shared by the processor and the editor: tree identifiers,
// interface colours, label tables and the embedded typeface.

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace IDs
{
inline const juce::Identifier PREFERENCES { "PREFERENCES" };
inline const juce::Identifier sizeRatio { "sizeRatio" };
inline const juce::Identifier MOUSEOVER { "MOUSEOVER" };
inline const juce::Identifier over { "over" };
} // namespace IDs

namespace brasqColours
{
inline const juce::Colour blue { 0xFA3682D9 };
inline const juce::Colour grey { 0xE1868686 };
inline const juce::Colour darkGrey { 0xFF424242 };
inline const juce::Colour lightGrey { 0xE1555555 };
inline const juce::Colour brightGrey { 0xFFB9B9BE };
inline const juce::Colour transLightGrey { 0x506B6B6B };
inline const juce::Colour transBlueGrey { 0x7851575E };
inline const juce::Colour clearGrey { 0xFA6B6B6B };
inline const juce::Colour blueGrey { 0xFF51575E };
inline const juce::Colour softblack { 0xFF13161A };
inline const juce::Colour lightBlack { 0xFF2D2D2D };
} // namespace brasqColours

inline const juce::StringArray dBLabels { "+12", "+6", "0dB", "-6", "-12", "-18", "-24", "-36", "-48", "-60" };

inline const juce::StringArray channelLabels { "LF", "RF", "C", "LFE", "LS", "RS" };

// The embedded Roboto Regular, made on first use and shared by every font of
// the editor.
juce::Typeface::Ptr getRoboto();
