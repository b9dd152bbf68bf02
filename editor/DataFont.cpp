/*
 * Builds the meter scale font anew on each call: Roboto at 9 points.
 */
#include "DataFont.h"

#include "SharedConstants.h"

juce::Font getDataFont()
{
    return juce::Font (getRoboto()).withPointHeight (9.0f);
}
