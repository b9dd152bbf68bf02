// The font of the meter scale: its height sets the scale's text boxes.

#pragma once

#include <juce_graphics/juce_graphics.h>

// The shared Roboto typeface at 9 points.
juce::Font getDataFont();
