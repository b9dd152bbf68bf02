#include "NumberText.h"

#include <string>

namespace
{
constexpr size_t maximumExponentDigits = 4;
}

juce::String boundExponentDigits (const juce::String& text)
{
    auto bytes = text.toStdString();
    auto isDigit = [] (char c)
    { return c >= '0' && c <= '9'; };
    auto changed = false;

    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] != 'e' && bytes[i] != 'E')
            continue;

        auto start = i + 1;
        if (start < bytes.size() && (bytes[start] == '+' || bytes[start] == '-'))
            ++start;

        auto end = start;
        while (end < bytes.size() && isDigit (bytes[end]))
            ++end;

        auto significant = start;
        while (significant < end && bytes[significant] == '0')
            ++significant;

        if (end - significant > maximumExponentDigits)
        {
            bytes.replace (start, end - start, std::string (maximumExponentDigits, '9'));
            changed = true;
        }
    }

    return changed ? juce::String::fromUTF8 (bytes.data(), (int) bytes.size()) : text;
}

double readNumberText (const juce::String& text)
{
    return boundExponentDigits (text).getDoubleValue();
}

double readNumber (const juce::var& value)
{
    return value.isString() ? readNumberText (value.toString()) : (double) value;
}
