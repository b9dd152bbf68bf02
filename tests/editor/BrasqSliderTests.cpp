/*
 * Checks a gain fader built on a float parameter. It first checks the fader's style and text box.
 * It then renders the fader at the bottom, middle and top of its range and probes pixel column 2
 * to find the blue thumb.
 */
#include <gtest/gtest.h>

#include "BrasqSlider.h"
#include "RenderHelpers.h"
#include "SharedConstants.h"

using namespace testing_helpers;

TEST (BrasqSlider, IsAVerticalFaderWithoutTextBox)
{
    juce::AudioParameterFloat gain ("gain", "Gain", { -60.0f, 12.0f, 0.1f }, 0.0f);
    BrasqSlider slider (gain);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
}

TEST (BrasqSlider, DrawsTheThumbAtTheValueWithinTheRange)
{
    juce::AudioParameterFloat gain ("gain", "Gain", { -60.0f, 12.0f, 0.1f }, 0.0f);
    BrasqSlider slider (gain);
    slider.setRange (-60.0, 12.0, 0.1);
    slider.setSize (100, 500);

    struct Case
    {
        double value;
        int thumbTop; // (500 - 40) × (1 - proportion)
    };

    // -24 dB lies 36 dB into the 72 dB range, a proportion of 0.5, so the thumb top is 460 × 0.5 =
    // 230; -60 and 12 give 460 and 0.
    for (const auto& c : { Case { -60.0, 460 }, Case { -24.0, 230 }, Case { 12.0, 0 } })
    {
        slider.setValue (c.value, juce::dontSendNotification);
        const auto image = render (slider);
        // Rows 2 and 37 below the top are blue and rows 2 above and 42 below are clear, so the
        // thumb is about 40 rows tall; the clear checks are skipped at an end, where that row
        // falls outside the fader.
        EXPECT_TRUE (isNear (image.getPixelAt (2, c.thumbTop + 2), brasqColours::blue)) << c.value;
        EXPECT_TRUE (isNear (image.getPixelAt (2, c.thumbTop + 37), brasqColours::blue)) << c.value;
        if (c.thumbTop > 0)
            EXPECT_EQ (image.getPixelAt (2, c.thumbTop - 2).getAlpha(), 0) << c.value;
        if (c.thumbTop < 460)
            EXPECT_EQ (image.getPixelAt (2, c.thumbTop + 42).getAlpha(), 0) << c.value;
    }
}
