/*
 * Reads numbers from outside text in two ways: boundExponentDigits rewrites overlong exponents so
 * that juce's parser can take any text (readNumberText, readNumber), while readDecimalText and
 * readIntegerText accept only exact decimal or integer text and return nothing otherwise. The
 * strict readers move a shared cursor with skipDigits and cap the length at maximumNumberTextBytes
 * before scanning.
 */
#include "NumberText.h"

#include <limits>
#include <string>

namespace
{
constexpr size_t maximumExponentDigits = 4;

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

// The number of digits from `at` on, which it steps past.
size_t skipDigits (std::string_view text, size_t& at)
{
    const auto start = at;

    while (at < text.size() && isDigit (text[at]))
        ++at;

    return at - start;
}
} // namespace

juce::String boundExponentDigits (const juce::String& text)
{
    auto bytes = text.toStdString();
    auto changed = false;

    // Every 'e' or 'E' counts as an exponent marker, even inside text that is not a number. One
    // with no digits after it stays as it is.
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

        // Leading zeros do not count: in "1e-000012345" the run has five significant digits, so
        // the whole run, zeros included, becomes "9999", giving "1e-9999".
        auto significant = start;
        while (significant < end && bytes[significant] == '0')
            ++significant;

        if (end - significant > maximumExponentDigits)
        {
            bytes.replace (start, end - start, std::string (maximumExponentDigits, '9'));
            changed = true;
        }
    }

    // Text with nothing to rewrite is returned as it came, not rebuilt from its bytes.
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

std::optional<double> readDecimalText (std::string_view text)
{
    if (text.empty() || text.size() > maximumNumberTextBytes)
        return std::nullopt;

    size_t at = 0;

    if (text[at] == '-' || text[at] == '+')
        ++at;

    auto digits = skipDigits (text, at);

    if (at < text.size() && text[at] == '.')
    {
        ++at;
        digits += skipDigits (text, at);
    }

    if (digits == 0)
        return std::nullopt;

    if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
    {
        ++at;

        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;

        // Leading exponent zeros are skipped, but the last digit is kept, so "1e0000" still has
        // one digit and "1e00012" counts two.
        while (at < text.size() && text[at] == '0' && at + 1 < text.size() && isDigit (text[at + 1]))
            ++at;

        const auto exponentDigits = skipDigits (text, at);

        if (exponentDigits == 0 || exponentDigits > maximumExponentDigits)
            return std::nullopt;
    }

    // Anything after the number, such as a space or a letter, refuses the whole text.
    if (at != text.size())
        return std::nullopt;

    return juce::String (text.data(), text.size()).getDoubleValue();
}

std::optional<int> readIntegerText (std::string_view text, int low, int high)
{
    if (text.empty() || text.size() > maximumNumberTextBytes)
        return std::nullopt;

    const bool negative = text.front() == '-';
    size_t at = negative ? 1 : 0;
    long long value = 0;

    // A lone "-" has no digits and is refused.
    if (at == text.size())
        return std::nullopt;

    for (; at < text.size(); ++at)
    {
        if (! isDigit (text[at]))
            return std::nullopt;

        value = value * 10 + (text[at] - '0');

        // Past every range an int can state: refused before it overflows.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }

    // value is at most INT_MAX here, so negating it fits in an int; "-0" reads as 0.
    const auto result = (int) (negative ? -value : value);

    if (result < low || result > high)
        return std::nullopt;

    return result;
}
