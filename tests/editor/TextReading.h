// Reads back which text a component drew: each candidate text is drawn the
// way the test expects the component to draw it, over the same background,
// and the candidate whose pixels lie nearest to the rendered ones is the
// text read. A text in the wrong place, in the wrong size or missing reads
// with a large mismatch; a text swapped with another reads as the other.

#pragma once

#include "RenderHelpers.h"
#include "SharedConstants.h"

#include <functional>
#include <vector>

namespace testing_helpers
{
struct TextReading
{
    juce::String text;
    // Summed colour difference over the summed ink of the candidate's own
    // drawing: near 0 for a match, about 1 when nothing was drawn.
    float mismatch = 1.0f;
    // The same for the nearest other candidate.
    float runnerUp = 1.0f;
};

using TextPainter = std::function<void (juce::Graphics&, const juce::String&)>;

// The pixels of `area` of `image`, row by row.
inline std::vector<juce::Colour> pixelsOf (const juce::Image& image, juce::Rectangle<int> area)
{
    std::vector<juce::Colour> pixels;
    pixels.reserve ((size_t) (area.getWidth() * area.getHeight()));
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            pixels.push_back (juce::isPositiveAndBelow (x, image.getWidth()) && juce::isPositiveAndBelow (y, image.getHeight())
                                  ? data.getPixelColour (x, y)
                                  : juce::Colours::transparentBlack);

    return pixels;
}

// `text` drawn as `paint` would draw it, over `background`, for the pixels of `area`.
inline std::vector<juce::Colour> drawCandidate (juce::Rectangle<int> area, juce::Colour background, const juce::String& text, const TextPainter& paint)
{
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (background);
        g.setOrigin (-area.getX(), -area.getY());
        paint (g, text);
    }
    return pixelsOf (image, image.getBounds());
}

// How far `actual` lies from `expected` (both `width` wide), the reference
// moved by up to `slack` pixels each way: rounding in the drawing code may
// place a text one pixel off without the user seeing it.
inline float mismatchOf (const std::vector<juce::Colour>& actual, const std::vector<juce::Colour>& expected, int width, juce::Colour background, int slack)
{
    const int height = (int) expected.size() / width;
    double ink = 0.0;

    for (const auto& c : expected)
        ink += colourDistance (c, background);

    if (ink <= 0.0)
        return 1.0f;

    double best = -1.0;

    for (int dy = -slack; dy <= slack; ++dy)
    {
        for (int dx = -slack; dx <= slack; ++dx)
        {
            double difference = 0.0;

            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x)
                {
                    const int ex = x - dx, ey = y - dy;
                    const auto reference = juce::isPositiveAndBelow (ex, width) && juce::isPositiveAndBelow (ey, height)
                                               ? expected[(size_t) (ey * width + ex)]
                                               : background;
                    difference += colourDistance (actual[(size_t) (y * width + x)], reference);
                }
            }

            if (best < 0.0 || difference < best)
                best = difference;
        }
    }

    return (float) (best / ink);
}

// The candidate that `area` of `image` shows best.
inline TextReading readText (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, const juce::StringArray& candidates, const TextPainter& paint, int slack = 1)
{
    const auto actual = pixelsOf (image, area);
    TextReading reading;

    for (const auto& candidate : candidates)
    {
        const auto mismatch = mismatchOf (actual, drawCandidate (area, background, candidate, paint), area.getWidth(), background, slack);

        if (reading.text.isEmpty() || mismatch < reading.mismatch)
            reading = { candidate, mismatch, reading.text.isEmpty() ? 1.0f : reading.mismatch };
        else
            reading.runnerUp = juce::jmin (reading.runnerUp, mismatch);
    }

    return reading;
}

// Point height `points` of the shared typeface, as the editor sizes its fonts.
inline juce::Font robotoAt (float points)
{
    return juce::Font (getRoboto()).withPointHeight (points);
}
} // namespace testing_helpers
