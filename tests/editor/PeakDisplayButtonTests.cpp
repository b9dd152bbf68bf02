/*
 * Tests juce::PeakDisplayButton, which polls a peak getter every 50 ms and shows the result in one
 * ValueDisplayButton child. The fixture's getter returns the member peak: a test sets peak, calls
 * timerCallback for one poll, then renders. The button text changes only when the readout paints,
 * which is why text checks follow a render. The cases cover the -Inf cut-off at -60 and one
 * decimal above it, red at or above 0, the shown value holding until a click, NaN, and repainting
 * only on a change.
 */
#include <limits>

#include <gtest/gtest.h>

#include "PeakDisplayButton.h"
#include "RenderHelpers.h"
#include "SharedConstants.h"

using namespace testing_helpers;

namespace
{
constexpr float quietNaN = std::numeric_limits<float>::quiet_NaN();

struct ReadoutFixture : ::testing::Test
{
    float peak = -60.0f;
    // The lambda captures this, so each poll reads peak as it is at that moment.
    juce::PeakDisplayButton readout { [this]
                                      { return peak; } };

    ReadoutFixture() { readout.setSize (60, 20); }

    // The dynamic_cast yields null if child 0 is not a ValueDisplayButton, which the first test
    // guards against with ASSERT_NE.
    ValueDisplayButton& display() { return *dynamic_cast<ValueDisplayButton*> (readout.getChildComponent (0)); }

    // One poll, then one paint of the whole readout.
    juce::Image show (float newPeak)
    {
        peak = newPeak;
        readout.timerCallback();
        return render (readout);
    }

    juce::String text() { return display().getButtonText(); }

    void click()
    {
        display().triggerClick(); // delivered through the message loop
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    static int redPixels (const juce::Image& image)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 120 && c.getGreen() < 60)
                    ++count;
        return count;
    }
};
} // namespace

TEST_F (ReadoutFixture, IsASoftblackValueDisplayFillingTheComponent)
{
    ASSERT_EQ (readout.getNumChildComponents(), 1);
    ASSERT_NE (dynamic_cast<ValueDisplayButton*> (readout.getChildComponent (0)), nullptr);
    EXPECT_EQ (display().getBounds(), readout.getLocalBounds());
    EXPECT_EQ (readout.getTimerInterval(), 50);
    EXPECT_TRUE (text().isEmpty()); // set by the first paint

    const auto image = render (readout);
    EXPECT_EQ (text(), "-Inf");
    EXPECT_TRUE (isNear (image.getPixelAt (3, 10), brasqColours::softblack.withMultipliedSaturation (0.9f)));
}

TEST_F (ReadoutFixture, TextIsMinusInfAtOrBelowMinus60AndOneDecimalAbove)
{
    struct Case
    {
        float level;
        const char* expected;
    };

    // -60 itself reads -Inf while -59.9 shows a number. 11.96 rounds to 12.0 and -12.34 to -12.3.
    for (const auto& c : { Case { -100.0f, "-Inf" }, Case { -61.0f, "-Inf" }, Case { -60.0f, "-Inf" }, Case { -59.9f, "-59.9" }, Case { -12.34f, "-12.3" }, Case { 0.0f, "0.0" }, Case { 2.5f, "2.5" }, Case { 11.96f, "12.0" } })
    {
        // Each case gets a fresh readout, so a higher value held from an earlier case cannot hide
        // a lower one.
        juce::PeakDisplayButton fresh ([&]
                                       { return c.level; });
        fresh.setSize (60, 20);
        fresh.timerCallback();
        render (fresh);
        EXPECT_EQ (dynamic_cast<ValueDisplayButton*> (fresh.getChildComponent (0))->getButtonText(), c.expected) << c.level;
    }
}

TEST_F (ReadoutFixture, RedAtOrAboveZeroWhileTheHeldTextOutlivesThePeak)
{
    auto image = show (0.0f);
    EXPECT_EQ (text(), "0.0");
    EXPECT_GT (redPixels (image), 0);

    image = show (1.5f);
    EXPECT_EQ (text(), "1.5");
    EXPECT_GT (redPixels (image), 0);

    image = show (-3.0f);
    EXPECT_EQ (text(), "1.5"); // held
    EXPECT_EQ (redPixels (image), 0);
    EXPECT_GT (countDiffering (image, image.getBounds(), brasqColours::softblack, 100), 0); // brightGrey text

    image = show (quietNaN); // NaN is not red and does not disturb the hold
    EXPECT_EQ (text(), "1.5");
    EXPECT_EQ (redPixels (image), 0);
}

TEST_F (ReadoutFixture, ClickTakesAFreshReading)
{
    show (3.0f);
    show (-20.0f);
    EXPECT_EQ (text(), "3.0");

    click();
    // The click clears the hold, but the new text appears only at the next render. After the
    // click, -20 replaces the held 3.0.
    EXPECT_EQ (text(), "3.0"); // shown at the next paint
    render (readout);
    EXPECT_EQ (text(), "-20.0");

    // A silent channel (getter floor) reads -Inf until a peak above -60 arrives.
    show (-100.0f);
    click();
    render (readout);
    EXPECT_EQ (text(), "-Inf");
    show (-45.0f);
    EXPECT_EQ (text(), "-45.0");
}

TEST_F (ReadoutFixture, ClickDuringANaNReadingRecoversAtTheNextPeak)
{
    // A NaN reading at the time of the click does not stick: the next numeric peak, -30, is shown.
    show (-10.0f);
    peak = quietNaN;
    click();
    show (-30.0f);
    EXPECT_EQ (text(), "-30.0");
}

TEST_F (ReadoutFixture, RepaintsOnlyWhenThePolledPeakChanges)
{
    RepaintProbe probe (readout);

    // Polling the readout's starting value of -60 causes no repaint.
    peak = -60.0f; // equal to the initial value
    readout.timerCallback();
    EXPECT_EQ (probe.repaints, 0);

    peak = -6.0f;
    readout.timerCallback();
    readout.timerCallback();
    // Two polls of the same -6 give one repaint.
    EXPECT_EQ (probe.repaints, 1);

    peak = quietNaN;
    readout.timerCallback();
    readout.timerCallback();
    // NaN compares unequal to itself, so each NaN poll repaints, bringing the count to 3.
    EXPECT_EQ (probe.repaints, 3);
}
