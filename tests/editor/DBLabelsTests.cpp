#include <gtest/gtest.h>

#include "DBLabels.h"
#include "DataFont.h"
#include "RenderHelpers.h"
#include "SharedConstants.h"

using namespace testing_helpers;

namespace
{
// Rows of text within `halfSpan` rows of `centre`.
juce::Range<int> labelInk (const juce::Image& image, int centre, int halfSpan)
{
    const juce::Rectangle<int> band { 0, juce::jmax (0, centre - halfSpan), image.getWidth(), 2 * halfSpan };
    return inkRows (image, band.getIntersection (image.getBounds()), [] (juce::Colour c)
                    { return c.getAlpha() > 128; });
}

// The level each label marks, top to bottom.
constexpr float labelLevels[] = { 12.0f, 6.0f, 0.0f, -6.0f, -12.0f, -18.0f, -24.0f, -36.0f, -48.0f, -60.0f };

// The centre row of label `index`: +12 dB at the top of the scale area,
// -60 dB at its bottom, the area being the height less 0.04 of it above
// and below.
float labelCentre (int index, float height)
{
    return 0.04f * height + (1.0f - (labelLevels[index] + 60.0f) / 72.0f) * 0.92f * height;
}
} // namespace

TEST (DataFont, IsNinePointRoboto)
{
    const auto font = getDataFont();
    EXPECT_EQ (font.getTypefaceName(), "Roboto");
    EXPECT_NEAR (font.getHeight() / juce::Font (getRoboto()).withPointHeight (1.0f).getHeight(), 9.0f, 1e-3f);
}

TEST (DBLabels, BoxesKeepTheDataFontHeightAtEveryWidth)
{
    const int dataFontHeight = (int) getDataFont().getHeight();

    for (float width : { 10.0f, 20.0f, 40.0f })
    {
        const juce::Rectangle<float> area { 0.0f, 0.0f, width, 400.0f };
        const juce::Rectangle<float> scale { 0.0f, 16.0f, width, 368.0f };
        for (int index = 0; index < 10; ++index)
        {
            const auto box = DBLabels::getLabelBox (index, 12, area, scale);
            EXPECT_EQ (box.getHeight(), dataFontHeight);
            EXPECT_EQ (box.getWidth(), 12);
            EXPECT_NEAR ((float) box.getCentreY(), labelCentre (index, 400.0f), 2.0f) << index; // both ends truncated
            EXPECT_NEAR ((float) box.getCentreX(), width / 2.0f, 1.0f);
        }
    }
}

TEST (DBLabels, TextSizeFollowsTheWidth)
{
    DBLabels narrow, wide;
    narrow.setSize (20, 400);
    wide.setSize (40, 400);
    const auto narrowImage = narrow.createComponentSnapshot (narrow.getLocalBounds());
    const auto wideImage = wide.createComponentSnapshot (wide.getLocalBounds());

    // "0dB": 9 points against 18 points, centred on the same row.
    const int centre = juce::roundToInt (labelCentre (2, 400.0f));
    const auto narrowInk = labelInk (narrowImage, centre, 14);
    const auto wideInk = labelInk (wideImage, centre, 14);
    ASSERT_FALSE (narrowInk.isEmpty());
    EXPECT_NEAR ((float) wideInk.getLength() / (float) narrowInk.getLength(), 2.0f, 0.35f);
    EXPECT_NEAR (narrowInk.getStart() + narrowInk.getLength() / 2.0f, (float) centre, 2.0f);
    EXPECT_NEAR (wideInk.getStart() + wideInk.getLength() / 2.0f, (float) centre, 2.0f);

    // The top and bottom labels sit on the ends of the scale.
    for (int index : { 0, 9 })
    {
        const int c = juce::roundToInt (labelCentre (index, 400.0f));
        const auto ink = labelInk (narrowImage, c, 12);
        ASSERT_FALSE (ink.isEmpty()) << index;
        EXPECT_NEAR (ink.getStart() + ink.getLength() / 2.0f, (float) c, 2.0f) << index;
    }

    // Every label is drawn, in the scale's colour, and the component is cached.
    EXPECT_NE (wide.getCachedComponentImage(), nullptr);
    EXPECT_TRUE (isNear (mostDistinctPixel (wideImage, wideImage.getBounds(), juce::Colours::transparentBlack), brasqColours::brightGrey, 3));
}
