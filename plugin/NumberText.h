// Reading numbers from text that comes from outside (a saved state, the
// preferences file, text typed by the user) without tripping the class
// library's number parser, which accumulates an exponent in an int that
// overflows on a long enough run of digits.

#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

// The text with every exponent of more than four significant digits replaced
// by 9999: the number it reads as is infinite or zero either way.
juce::String boundExponentDigits (const juce::String& text);

// The text read as juce::String::getDoubleValue reads it (text that is not a
// number reads as 0), after boundExponentDigits. May be infinite or NaN.
double readNumberText (const juce::String& text);

// A value as a double: text through readNumberText, anything else through
// the var's own conversion.
double readNumber (const juce::var& value);

// The value of text that is a decimal number and nothing else, as the
// plug-in writes numbers: an optional sign, digits with an optional point
// (at least one digit), and an optional exponent ('e' or 'E', an optional
// sign, digits) of at most four significant digits; at most
// maximumNumberTextBytes in all. Read as juce::String::getDoubleValue reads
// it, which is how a value tree's text property later turns into a number,
// so the value checked is the value used. Nothing for any other text: no
// spaces, no "nan" or "inf", no hexadecimal.
std::optional<double> readDecimalText (std::string_view text);

// The value of text that is an optional '-' and digits and nothing else, at
// most maximumNumberTextBytes in all, when it lies within [low, high]; as
// juce::String::getIntValue reads it. Nothing for any other text.
std::optional<int> readIntegerText (std::string_view text, int low, int high);

// The plug-in's longest number text is a double in scientific form,
// "-1.2345678901234567e-308" (24 bytes).
constexpr size_t maximumNumberTextBytes = 64;
