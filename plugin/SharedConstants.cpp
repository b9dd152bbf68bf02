/*
 * Makes the embedded Roboto typeface once, in a function-local static, and returns that one shared
 * pointer on every call.
 */
#include "SharedConstants.h"

#include "BinaryData.h"

juce::Typeface::Ptr getRoboto()
{
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoRegular_ttf,
                                                                                         (size_t) BinaryData::RobotoRegular_ttfSize);
    return typeface;
}
