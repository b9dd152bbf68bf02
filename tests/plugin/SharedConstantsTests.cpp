#include "SharedConstants.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

TEST (SharedConstants, LabelTables)
{
    ASSERT_EQ (dBLabels.size(), 10);
    ASSERT_EQ (channelLabels.size(), 6);
    EXPECT_EQ (dBLabels[2], "0dB");
    EXPECT_EQ (channelLabels[3], "LFE");
}

TEST (SharedConstants, ColourAlphas)
{
    EXPECT_EQ (brasqColours::transBlueGrey.getAlpha(), 0x78);
    EXPECT_EQ (brasqColours::transLightGrey.getAlpha(), 0x50);
    EXPECT_EQ (brasqColours::blue.getAlpha(), 0xFA);
    EXPECT_EQ (brasqColours::clearGrey.getAlpha(), 0xFA);
    EXPECT_EQ (brasqColours::grey.getAlpha(), 0xE1);
    EXPECT_EQ (brasqColours::lightGrey.getAlpha(), 0xE1);

    for (auto c : { brasqColours::darkGrey, brasqColours::brightGrey, brasqColours::blueGrey, brasqColours::softblack, brasqColours::lightBlack })
        EXPECT_TRUE (c.isOpaque());
}

TEST (SharedConstants, RobotoIsMadeOnceFromTheEmbeddedFont)
{
    auto first = getRoboto();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, getRoboto());
    EXPECT_EQ (first->getName(), "Roboto");
}

TEST (SharedConstants, LogoIsAWhiteSvgWithTheMarkProportions)
{
    const juce::String svg (BinaryData::logo_svg, (size_t) BinaryData::logo_svgSize);
    auto xml = juce::parseXML (svg);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 237.18 255.87");
    EXPECT_TRUE (svg.contains (".cls-1{fill:#fff;}"));
}
