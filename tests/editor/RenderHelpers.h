// Helpers for headless widget tests: rendering into images, comparing
// colours, measuring ink and counting repaints.

#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_helpers
{
// The component and its children painted into a transparent image.
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

// Whatever `draw` paints, in a transparent image of the given size.
inline juce::Image renderWith (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()),
                       std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}

inline bool isNear (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    return colourDistance (actual, expected) <= tolerance;
}

// The pixel of `area` that differs most from `reference` (text is what
// differs most from a button's fill).
inline juce::Colour mostDistinctPixel (const juce::Image& image, juce::Rectangle<int> area, juce::Colour reference)
{
    juce::Colour best = reference;
    int bestDistance = -1;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); colourDistance (c, reference) > bestDistance)
            {
                best = c;
                bestDistance = colourDistance (c, reference);
            }

    return best;
}

// Number of pixels in `area` that differ from `reference` by more than `tolerance`.
inline int countDiffering (const juce::Image& image, juce::Rectangle<int> area, juce::Colour reference, int tolerance)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), reference) > tolerance)
                ++count;
    return count;
}

// Rows [first, last] of `area` that hold a pixel matching `isInk`; empty if none.
inline juce::Range<int> inkRows (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& isInk)
{
    int first = -1, last = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isInk (image.getPixelAt (x, y)))
            {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }

    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

// A visible parent that counts the repaints its children ask for: a child's
// repaint travels up to its parent, where the cached-image hook sees it.
class RepaintProbe : public juce::Component
{
public:
    explicit RepaintProbe (juce::Component& child)
    {
        setCachedComponentImage (new Counter (*this));
        setSize (child.getWidth(), child.getHeight());
        addAndMakeVisible (child);
        setVisible (true);
        repaints = 0; // count only what happens after setting up
    }

    ~RepaintProbe() override
    {
        removeAllChildren();
    }

    int repaints = 0;
    juce::Rectangle<int> lastArea;

private:
    struct Counter : juce::CachedComponentImage
    {
        explicit Counter (RepaintProbe& p)
            : probe (p)
        {
        }
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            ++probe.repaints;
            probe.lastArea = probe.getLocalBounds();
            return false;
        }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            ++probe.repaints;
            probe.lastArea = area;
            return false;
        }
        void releaseResources() override {}
        RepaintProbe& probe;
    };
};
} // namespace testing_helpers
