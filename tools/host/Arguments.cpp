/*
 * Checks the host tool's command-line values. Each reader first checks that a value follows the
 * option at `index`, then parses args[index + 1] strictly within an inclusive range. On refusal it
 * fills `error` with the option, the text and the accepted range, and leaves `value` unchanged.
 */
#include "Arguments.h"

#include <cstdlib>
#include <iostream>

namespace
{
bool hasValue (const juce::StringArray& args, int index, const juce::String& range, juce::String& error)
{
    // The value is the next argument, so an option given as the last argument has none.
    if (index + 1 < args.size())
        return true;

    error = args[index] + " needs a value: " + range;
    return false;
}
} // namespace

int reportBadArgument (const juce::String& message)
{
    std::cerr << "lumeno-host: " << message << "\n(lumeno-host --help prints the usage)" << std::endl;
    return 2;
}

bool isOption (const juce::String& arg)
{
    return arg.startsWithChar ('-') && arg.length() > 1;
}

bool asksForHelp (const juce::StringArray& args)
{
    return args.contains ("--help") || args.contains ("-h");
}

bool readWholeNumber (const juce::StringArray& args, int index, int minimum, int maximum, const juce::String& what, int& value, juce::String& error)
{
    const auto range = what + " from " + juce::String (minimum) + " to " + juce::String (maximum);

    if (! hasValue (args, index, range, error))
        return false;

    const auto text = args[index + 1];
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    // Allowing at most 12 digits keeps getLargeIntValue within int64; any other text becomes the
    // int64 minimum, which is below every int minimum and so gives the range error. "-07" reads as
    // -7, while "+7" and "1e3" are refused.
    const auto number = digits.isNotEmpty() && digits.containsOnly ("0123456789") && digits.length() <= 12 ? text.getLargeIntValue() : std::numeric_limits<juce::int64>::min();

    if (number < minimum || number > maximum)
    {
        error = args[index] + " " + text + ": expected " + range;
        return false;
    }

    value = (int) number;
    return true;
}

bool readNumber (const juce::StringArray& args, int index, double minimum, double maximum, const juce::String& what, double& value, juce::String& error)
{
    const auto range = what + " from " + juce::String (minimum) + " to " + juce::String (maximum);

    if (! hasValue (args, index, range, error))
        return false;

    const auto text = args[index + 1];
    const auto utf8 = text.toStdString();
    char* end = nullptr;
    const auto number = std::strtod (utf8.c_str(), &end);
    // Besides strtod consuming the whole text, only digits and dots are allowed, so signs,
    // exponents and "inf" are refused.
    const auto whole = ! utf8.empty() && end == utf8.c_str() + utf8.size() && text.containsOnly ("0123456789.");

    if (! whole || ! (number >= minimum && number <= maximum))
    {
        error = args[index] + " " + text + ": expected " + range;
        return false;
    }

    value = number;
    return true;
}
