// Reading numbers from text that comes from outside (a saved state, the
// preferences file, text typed by the user) without tripping the class
// library's number parser, which accumulates an exponent in an int that
// overflows on a long enough run of digits.

#pragma once

#include <juce_core/juce_core.h>

// The text with every exponent of more than four significant digits replaced
// by 9999: the number it reads as is infinite or zero either way.
juce::String boundExponentDigits (const juce::String& text);

// The text read as juce::String::getDoubleValue reads it (text that is not a
// number reads as 0), after boundExponentDigits. May be infinite or NaN.
double readNumberText (const juce::String& text);

// A value as a double: text through readNumberText, anything else through
// the var's own conversion.
double readNumber (const juce::var& value);
