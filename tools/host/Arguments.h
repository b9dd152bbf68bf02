// Reading the host tool's options: every refusal names the option, the value
// and what is accepted.

#pragma once

#include <juce_core/juce_core.h>

// Prints the message and where the usage is to stderr; returns the exit code
// of a bad argument, 2.
int reportBadArgument (const juce::String& message);

// True for "-x" and "--x"; "-" alone names a file.
bool isOption (const juce::String& arg);

// True when the arguments ask for the usage (-h or --help anywhere).
bool asksForHelp (const juce::StringArray& args);

// Reads the value after args[index] (the option) as a whole number from
// minimum to maximum; `what` names the quantity in the message.
bool readWholeNumber (const juce::StringArray& args, int index, int minimum, int maximum, const juce::String& what, int& value, juce::String& error);

// The same for a decimal number.
bool readNumber (const juce::StringArray& args, int index, double minimum, double maximum, const juce::String& what, double& value, juce::String& error);
