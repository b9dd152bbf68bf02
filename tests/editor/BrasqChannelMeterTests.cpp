/*
 * Tests BrasqChannelMeter by feeding it peak and RMS levels through the fixture's two fields,
 * polling them with a direct call of timerCallback for the level timer, then rendering the meter
 * and reading pixels down column 10 or counting pixels that differ from one colour. A level
 * reaches the image only after such a poll, so each check sets the levels, polls, then renders.
 * RepaintProbe counts the repaints the meter asks for, and the last test lets the message loop
 * fire the timers itself.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "BrasqChannelMeter.h"
#include "EditorTestSupport.h"
#include "RenderHelpers.h"
#include "SharedConstants.h"

using namespace testing_helpers;

namespace
{
// NaN is fed as peak and as RMS: the tests expect it to draw like a level at or below -60 and to
// count as a change at every poll.
constexpr float quietNaN = std::numeric_limits<float>::quiet_NaN();

// A 20 × 500 meter whose sources read two plain levels. Its scale runs
// from row 20 to row 480; a level L tops out at 460 - (L + 60) / 72 × 440.
struct MeterFixture : ::testing::Test
{
    // Both start at -60, the level the tests expect the meter to hold before its first poll, so a
    // first poll of -60 and -60 repaints nothing.
    float peak = -60.0f;
    float rms = -60.0f;
    // The first source gives the RMS and the second the peak; both capture this, so each poll
    // reads whatever the fields hold at that moment.
    juce::BrasqChannelMeter meter { [this]
                                    { return rms; },
                                    [this]
                                    { return peak; } };

    MeterFixture() { meter.setSize (20, 500); }

    // Worked numbers: -24 gives 460 - 36 / 72 × 440 = 240, 0 gives about 93.3, +12 gives 20 and
    // +14 about 7.8, above the scale.
    static float levelToY (float level) { return 460.0f - (level + 60.0f) / 72.0f * 440.0f; }

    void show (float newPeak, float newRms)
    {
        peak = newPeak;
        rms = newRms;
        // The poll the level timer would make every 20 ms, called directly so each test decides
        // when the meter reads its sources.
        meter.timerCallback (juce::BrasqChannelMeter::levelTimerId);
    }

    juce::Colour at (const juce::Image& image, int row) const { return image.getPixelAt (10, row); }

    // The hold mark's blue is slightly translucent.
    static juce::Colour markOn (juce::Colour under) { return under.overlaidWith (brasqColours::blue); }
};
} // namespace

TEST_F (MeterFixture, RunsItsPollAndHoldTimers)
{
    EXPECT_EQ (meter.getTimerInterval (juce::BrasqChannelMeter::levelTimerId), 20);
    EXPECT_EQ (meter.getTimerInterval (juce::BrasqChannelMeter::holdResetTimerId), 800);
}

TEST_F (MeterFixture, PeakAtMinus60DrawsOnlyTheBackground)
{
    for (float level : { -60.0f, -61.0f, -100.0f, quietNaN })
    {
        show (level, -10.0f); // an RMS above -60 draws nothing either
        const auto image = render (meter);
        // The rectangle spans columns 1 to 18 and rows 22 to 477, inside the scale, and must match
        // softblack exactly; rows 10 and 490 lie outside the scale and stay transparent.
        EXPECT_EQ (countDiffering (image, { 1, 22, 18, 456 }, brasqColours::softblack, 0), 0) << level;
        EXPECT_EQ (at (image, 10).getAlpha(), 0);
        EXPECT_EQ (at (image, 490).getAlpha(), 0);
    }
}

TEST_F (MeterFixture, JustAboveMinus60DrawsBarsAndMark)
{
    show (-59.9f, -62.0f); // an RMS stub below -60 still shows while the peak does
    const auto image = render (meter);

    const float top = levelToY (-59.9f); // about 459.4, 0.04 h above the scale's bottom
    // Row 455 is above the level and still background; the truncated top, row 459, carries the
    // hold mark, and rows 463 and 470 the peak bar.
    EXPECT_TRUE (isNear (at (image, 455), brasqColours::softblack));
    EXPECT_TRUE (isNear (at (image, (int) top), markOn (brasqColours::softblack))); // hold mark
    EXPECT_TRUE (isNear (at (image, 463), brasqColours::blueGrey));
    EXPECT_TRUE (isNear (at (image, 476), brasqColours::brightGrey)); // RMS stub, about 7.8 px
    EXPECT_TRUE (isNear (at (image, 470), brasqColours::blueGrey));
}

TEST_F (MeterFixture, LevelsMapFromPlus12AtTheTopToMinus60Near092h)
{
    struct Case
    {
        float level;
        int expectedTop;
    };

    // The hold mark sits on the bar's top edge; below it the peak bar runs to row 480.
    for (const auto& c : { Case { 12.0f, 20 }, Case { 0.0f, 93 }, Case { -24.0f, 240 }, Case { -59.0f, 453 } })
    {
        // A new meter for each case, so a hold mark from a higher earlier level cannot show above
        // this one; its RMS of -100 leaves row 478 in the peak bar's colour.
        juce::BrasqChannelMeter freshMeter ([]
                                            { return -100.0f; },
                                            [&]
                                            { return c.level; });
        freshMeter.setSize (20, 500);
        freshMeter.timerCallback (juce::BrasqChannelMeter::levelTimerId);
        const auto image = render (freshMeter);

        EXPECT_TRUE (isNear (at (image, c.expectedTop), markOn (brasqColours::softblack))) << c.level;
        EXPECT_FALSE (isNear (at (image, c.expectedTop - 1), markOn (brasqColours::softblack))) << c.level;
        EXPECT_TRUE (isNear (at (image, c.expectedTop + 4), brasqColours::blueGrey)) << c.level;
        EXPECT_TRUE (isNear (at (image, 478), brasqColours::blueGrey)) << c.level;
        // For +12 the row two above the top lies outside the scale, so only lower tops check for
        // background there.
        if (c.expectedTop > 22)
            EXPECT_TRUE (isNear (at (image, c.expectedTop - 2), brasqColours::softblack)) << c.level;
    }
}

TEST_F (MeterFixture, PeakAbovePlus12FillsTheScaleWhileTheMarkRisesBeyond)
{
    show (14.0f, -100.0f);
    auto image = render (meter);
    const int mark = (int) levelToY (14.0f); // about row 7, above the scale
    EXPECT_TRUE (isNear (at (image, mark), brasqColours::blue));
    // Row 15 lies between the mark at row 7 and the scale's top edge and stays transparent, while
    // row 22 shows the bar filling the scale to its top.
    EXPECT_EQ (at (image, 15).getAlpha(), 0);
    EXPECT_TRUE (isNear (at (image, 22), brasqColours::blueGrey));

    // +20 maps to about -28.9, so rows 0 to 18 must be wholly transparent while the bar still
    // fills the scale; infinity must fill it too.
    show (20.0f, -100.0f); // the mark has left the component
    image = render (meter);
    EXPECT_EQ (countDiffering (image, { 0, 0, 20, 19 }, juce::Colours::transparentBlack, 0), 0);
    EXPECT_TRUE (isNear (at (image, 22), brasqColours::blueGrey));

    show (std::numeric_limits<float>::infinity(), -100.0f);
    image = render (meter);
    EXPECT_TRUE (isNear (at (image, 22), brasqColours::blueGrey));
}

TEST_F (MeterFixture, RmsBarIsDrawnOverThePeakBar)
{
    show (-10.0f, -20.0f);
    const auto image = render (meter);
    // -10 tops out near row 154 and -20 near row 215: between them the peak bar shows, and below
    // 215 the RMS bar covers it down to row 478.
    const int peakTop = (int) levelToY (-10.0f);
    const int rmsTop = (int) levelToY (-20.0f);
    EXPECT_TRUE (isNear (at (image, peakTop + 4), brasqColours::blueGrey));
    EXPECT_TRUE (isNear (at (image, rmsTop - 2), brasqColours::blueGrey));
    EXPECT_TRUE (isNear (at (image, rmsTop + 2), brasqColours::brightGrey));
    EXPECT_TRUE (isNear (at (image, 478), brasqColours::brightGrey));

    show (-10.0f, quietNaN); // no RMS bar for NaN
    EXPECT_TRUE (isNear (at (render (meter), 478), brasqColours::blueGrey));
}

TEST_F (MeterFixture, HoldResetTakesEffectAtTheNextPaint)
{
    RepaintProbe probe (meter);
    const int highMark = (int) levelToY (-10.0f);
    const int lowMark = (int) levelToY (-30.0f);

    show (-10.0f, -100.0f);
    render (meter);
    show (-30.0f, -100.0f);
    auto image = render (meter);
    EXPECT_TRUE (isNear (at (image, highMark), markOn (brasqColours::softblack))); // held above the bar
    EXPECT_TRUE (isNear (at (image, lowMark + 4), brasqColours::blueGrey));

    const int repaintsBefore = probe.repaints;
    // Resetting the hold only changes what the next paint draws: the mark moves from row 154 down
    // to the current peak near row 276 once the meter is rendered.
    meter.timerCallback (juce::BrasqChannelMeter::holdResetTimerId);
    EXPECT_EQ (probe.repaints, repaintsBefore); // the reset alone repaints nothing

    image = render (meter);
    EXPECT_TRUE (isNear (at (image, highMark), brasqColours::softblack));
    EXPECT_TRUE (isNear (at (image, lowMark), markOn (brasqColours::softblack)));
}

TEST_F (MeterFixture, RepaintsOnlyWhenAPolledLevelChanges)
{
    RepaintProbe probe (meter);

    show (-60.0f, -60.0f); // equal to the initial levels
    EXPECT_EQ (probe.repaints, 0);

    show (-20.0f, -60.0f);
    EXPECT_EQ (probe.repaints, 1);
    EXPECT_EQ (probe.lastArea, meter.getBounds());

    show (-20.0f, -60.0f);
    show (-20.0f, -60.0f);
    EXPECT_EQ (probe.repaints, 1);

    show (-20.0f, -30.0f); // the RMS alone changes
    EXPECT_EQ (probe.repaints, 2);

    // Each NaN poll counts as a change, even after NaN: three polls give three repaints, 2 to 5;
    // then the peak's return and the RMS's second NaN add two more, to 7.
    for (int i = 0; i < 3; ++i)
        show (quietNaN, -30.0f);
    EXPECT_EQ (probe.repaints, 5);

    show (-20.0f, quietNaN);
    show (-20.0f, quietNaN);
    EXPECT_EQ (probe.repaints, 7);

    meter.timerCallback (42); // unknown ids do nothing
    EXPECT_EQ (probe.repaints, 7);
}

TEST_F (MeterFixture, MessageLoopDrivesThePolling)
{
    RepaintProbe probe (meter);

    // About three 20 ms polls of the unchanged -60 levels, none of which may repaint.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (70);
    EXPECT_EQ (probe.repaints, 0); // steady levels

    // One repaint per 20 ms poll while NaN; a loaded machine may need longer for three.
    peak = quietNaN;
    EXPECT_TRUE (pumpMessagesUntil ([&]
                                    { return probe.repaints >= 3; }))
        << probe.repaints;
}
