/*
 * Checks the shared constants against fixed expected values: the dB and channel label tables, the
 * tree identifier spellings, each brand colour's packed ARGB word and alpha, the Roboto typeface
 * getter and the embedded logo SVG.
 */
#include "SharedConstants.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

TEST (SharedConstants, LabelTables)
{
    // StringArray equality compares both content and order, so reordering the ten dB steps from
    // +12 down to -60 fails here just as changing a label would.
    EXPECT_EQ (dBLabels, juce::StringArray ({ "+12", "+6", "0dB", "-6", "-12", "-18", "-24", "-36", "-48", "-60" }));
    EXPECT_EQ (channelLabels, juce::StringArray ({ "LF", "RF", "C", "LFE", "LS", "RS" }));
}

TEST (SharedConstants, TreeIdentifiers)
{
    // Identifier::toString returns the exact name the identifier was built from, so a renamed
    // identifier fails here.
    EXPECT_EQ (IDs::PREFERENCES.toString(), "PREFERENCES");
    EXPECT_EQ (IDs::sizeRatio.toString(), "sizeRatio");
    EXPECT_EQ (IDs::MOUSEOVER.toString(), "MOUSEOVER");
    EXPECT_EQ (IDs::over.toString(), "over");
}

TEST (SharedConstants, Colours)
{
    // Each pair holds a colour and its expected packed word, with the alpha in the top byte.
    const std::pair<juce::Colour, juce::uint32> colours[] = {
        { brasqColours::blue, 0xFA3682D9 },
        { brasqColours::grey, 0xE1868686 },
        { brasqColours::darkGrey, 0xFF424242 },
        { brasqColours::lightGrey, 0xE1555555 },
        { brasqColours::brightGrey, 0xFFB9B9BE },
        { brasqColours::transLightGrey, 0x506B6B6B },
        { brasqColours::transBlueGrey, 0x7851575E },
        { brasqColours::clearGrey, 0xFA6B6B6B },
        { brasqColours::blueGrey, 0xFF51575E },
        { brasqColours::softblack, 0xFF13161A },
        { brasqColours::lightBlack, 0xFF2D2D2D },
    };

    for (const auto& [colour, argb] : colours)
        EXPECT_EQ (colour.getARGB(), argb) << juce::String::toHexString ((juce::int64) argb);
}

TEST (SharedConstants, ColourAlphas)
{
    // These are the top bytes of the words above; for example 0x7851575E gives 0x78.
    EXPECT_EQ (brasqColours::transBlueGrey.getAlpha(), 0x78);
    EXPECT_EQ (brasqColours::transLightGrey.getAlpha(), 0x50);
    EXPECT_EQ (brasqColours::blue.getAlpha(), 0xFA);
    EXPECT_EQ (brasqColours::clearGrey.getAlpha(), 0xFA);
    EXPECT_EQ (brasqColours::grey.getAlpha(), 0xE1);
    EXPECT_EQ (brasqColours::lightGrey.getAlpha(), 0xE1);

    // isOpaque is true only for alpha 0xFF, and these five are exactly the words above whose top
    // byte is FF.
    for (auto c : { brasqColours::darkGrey, brasqColours::brightGrey, brasqColours::blueGrey, brasqColours::softblack, brasqColours::lightBlack })
        EXPECT_TRUE (c.isOpaque());
}

TEST (SharedConstants, RobotoIsMadeOnceFromTheEmbeddedFont)
{
    auto first = getRoboto();
    ASSERT_NE (first, nullptr);
    // Pointer equality on a second call shows getRoboto returns the same typeface object each time
    // rather than building a new one.
    EXPECT_EQ (first, getRoboto());
    EXPECT_EQ (first->getName(), "Roboto");
}

TEST (SharedConstants, LogoIsAWhiteSvgWithTheMarkProportions)
{
    const juce::String svg (BinaryData::logo_svg, (size_t) BinaryData::logo_svgSize);
    // parseXML returns null for malformed text, so the ASSERT stops the test before the pointer is
    // dereferenced.
    auto xml = juce::parseXML (svg);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 237.18 255.87");
    // The fill sits inside CSS text rather than in an attribute, so it is matched in the raw
    // source.
    EXPECT_TRUE (svg.contains (".cls-1{fill:#fff;}"));
}
