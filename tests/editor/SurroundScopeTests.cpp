// The surround scope on a real processor: its geometry, the grid, the shape
// drawn from the five output peaks and its polling.

#include "BrasqSurroundScope.h"
#include "EditorTestSupport.h"
#include "SimulatedWindow.h"

#include <gtest/gtest.h>

namespace
{
// The same 388 by 483 size the scope and background are given in the rendering tests, so geometry
// computed here lines up with their pixels.
const juce::Rectangle<float> scopeBounds { 388.0f, 483.0f };

// Maps a channel name to its output index and to its spoke angle, in degrees clockwise from
// straight up.
struct Direction
{
    const char* channel;
    int output;
    float degrees;
};

// Output 3 has no entry, so no direction is ever checked for it; the table runs clockwise from C,
// which fixes the order channelsCoveredBy reports.
const Direction directions[] = {
    { "C", 2, 0.0f },
    { "Rf", 1, 30.0f },
    { "Rs", 5, 110.0f },
    { "Ls", 4, 250.0f },
    { "Lf", 0, 330.0f },
};

// Points just either side of a channel's spoke, between the -24 and -18 dB
// circles, off every grid line and label.
std::array<juce::Point<int>, 2> besideSpoke (const SurroundScopeGeometry& geometry, float degrees)
{
    // 0.42 of the radius is about 65.2 pixels, between the -24 dB circle at 51.7 and the -18 dB
    // circle at 77.6.
    const auto onSpoke = geometry.pointAt (0.42f * geometry.radius, degrees);
    const auto angle = juce::degreesToRadians (degrees);
    // pointAt's spoke points along (sin, -cos), so this (cos, sin) step of 5 pixels is
    // perpendicular to it, giving one point on each side.
    const auto across = juce::Point<float> (std::cos (angle), std::sin (angle)) * 5.0f;
    return { (onSpoke + across).roundToInt(), (onSpoke - across).roundToInt() };
}

// The shape's fill, as read back from an image with premultiplied pixels.
bool isShapeColour (juce::Colour pixel)
{
    // Allows 2 steps per channel for rounding in the premultiplied read-back.
    const auto close = [] (juce::uint8 a, juce::uint8 b)
    { return std::abs ((int) a - (int) b) <= 2; };
    const auto shape = brasqColours::clearGrey;
    return close (pixel.getAlpha(), shape.getAlpha()) && close (pixel.getRed(), shape.getRed()) && close (pixel.getGreen(), shape.getGreen()) && close (pixel.getBlue(), shape.getBlue());
}

// The channels whose direction the rendered shape covers.
juce::StringArray channelsCoveredBy (const juce::Image& image)
{
    const SurroundScopeGeometry geometry (scopeBounds);
    juce::StringArray covered;

    for (const auto& d : directions)
    {
        const auto points = besideSpoke (geometry, d.degrees);
        const auto inside = [&image] (juce::Point<int> p)
        { return isShapeColour (image.getPixelAt (p.x, p.y)); };

        // A direction counts only when both sides show the fill; otherwise both sides must be
        // fully transparent, so a spoke covered on one side only, or in another colour, fails.
        if (inside (points[0]) && inside (points[1]))
            covered.add (d.channel);
        else
            EXPECT_EQ (image.getPixelAt (points[0].x, points[0].y).getAlpha() + image.getPixelAt (points[1].x, points[1].y).getAlpha(), 0)
                << d.channel << " half covered";
    }

    return covered;
}

juce::Image render (juce::Component& component)
{
    // Renders the whole component, as it paints, into an image the pixel checks read.
    return component.createComponentSnapshot (component.getLocalBounds());
}
} // namespace

TEST (SurroundScope, GeometryAt388By483)
{
    const SurroundScopeGeometry geometry (scopeBounds);

    // Side 388 gives a radius of 0.4 × 388 = 155.2 and a gap of 0.01 × 388 = 3.88; the centre is
    // half of 388 and of 483.
    EXPECT_FLOAT_EQ (geometry.side, 388.0f);
    EXPECT_FLOAT_EQ (geometry.radius, 155.2f);
    EXPECT_FLOAT_EQ (geometry.gap, 3.88f);
    EXPECT_EQ ((int) geometry.gap, 3); // the height of the channel label boxes
    EXPECT_EQ (geometry.centre, juce::Point<float> (194.0f, 241.5f));
    EXPECT_NEAR (dBLabelPointHeight (geometry.zeroDbArea()), 10.398f, 1.0e-3f);

    // Distance grows linearly from 0 at -36 dB to the radius at 0 dB, radius × (dB + 36) / 36: -18
    // dB gives 77.6 and +12 dB gives 4/3 of the radius; anything at or below -36, and NaN, gives
    // 0.
    const std::pair<float, float> distances[] = {
        { 12.0f, 155.2f * 4.0f / 3.0f },
        { 0.0f, 155.2f },
        { -6.0f, 129.333f },
        { -12.0f, 103.467f },
        { -18.0f, 77.6f },
        { -24.0f, 51.733f },
        { -36.0f, 0.0f },
        { -61.0f, 0.0f },
        { -100.0f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f }, // not drawable: kept off the renderer
        { 400.0f, 155.2f * 436.0f / 36.0f }, // far beyond, still drawn
    };

    // The last check below puts 100 pixels at 30° at 50 pixels right of the centre and 86.6 up.
    for (const auto& [dB, distance] : distances)
        EXPECT_NEAR (geometry.distanceFor (dB), distance, 1.0e-3f) << dB << " dB";

    // Clockwise from straight up.
    EXPECT_LT (geometry.pointAt (100.0f, 30.0f).getDistanceFrom ({ 194.0f + 50.0f, 241.5f - 86.6025f }), 1.0e-3f);
}

TEST (SurroundScope, GridDrawsTheFiveCirclesAtTheirRadii)
{
    BrasqSurroundBackground background;
    background.setSize (388, 483);
    const auto image = render (background);
    const SurroundScopeGeometry geometry (scopeBounds);

    // Along 60°, away from spokes and labels.
    const auto alphaAt = [&] (float distance)
    {
        const auto p = geometry.pointAt (distance, 60.0f).roundToInt();
        return image.getPixelAt (p.x, p.y).getAlpha();
    };

    // Each of the five rings must be opaque at its radius and transparent 6 pixels inside and
    // outside, so the rings are thin and nothing is filled between them.
    for (const auto radius : { 155.2f, 129.333f, 103.467f, 77.6f, 51.733f })
    {
        EXPECT_GT (alphaAt (radius), 128) << radius;
        EXPECT_EQ (alphaAt (radius - 6.0f), 0) << radius;
        EXPECT_EQ (alphaAt (radius + 6.0f), 0) << radius;
    }
}

TEST (SurroundScope, ShapeReachesEachChannelsLevelInItsDirection)
{
    const SurroundScopeGeometry geometry (scopeBounds);
    const auto shapeWith = [&] (int output, float dB)
    {
        SurroundLevels levels { -100.0f, -100.0f, -100.0f, -100.0f, -100.0f };
        // Every other level stays at -100 dB, which maps to distance 0; any index other than 0, 1,
        // 2 or 4 selects rs.
        auto* level = output == 0 ? &levels.lf : output == 1 ? &levels.rf
                                             : output == 2   ? &levels.c
                                             : output == 4   ? &levels.ls
                                                             : &levels.rs;
        *level = dB;
        return createSurroundShape (geometry, levels);
    };

    for (const auto& d : directions)
    {
        SCOPED_TRACE (d.channel);

        // Each pair gives a level and its reach as a fraction of the radius; the shape must extend
        // to 97% of that reach, stop before 103%, and leave the opposite side empty.
        for (const auto& [dB, reach] : { std::pair { 0.0f, 1.0f }, std::pair { 12.0f, 4.0f / 3.0f }, std::pair { -18.0f, 0.5f } })
        {
            const auto shape = shapeWith (d.output, dB);
            EXPECT_TRUE (shape.contains (geometry.pointAt (0.97f * reach * geometry.radius, d.degrees))) << dB << " dB";
            EXPECT_FALSE (shape.contains (geometry.pointAt (1.03f * reach * geometry.radius, d.degrees))) << dB << " dB";
            EXPECT_FALSE (shape.contains (geometry.pointAt (0.2f * geometry.radius, d.degrees + 180.0f))) << dB << " dB";
        }
    }

    // Every level is at or below -36 dB, -36.5 included, so every point collapses onto the centre
    // and the bounds have no size.
    const auto silent = createSurroundShape (geometry, { -61.0f, -61.0f, -100.0f, -36.5f, -100.0f });
    EXPECT_LT (silent.getBounds().getWidth() + silent.getBounds().getHeight(), 1.0e-3f);
}

TEST (SurroundScope, DrawsTheFiveOutputPeaksAndNeverTheLfe)
{
    struct Case
    {
        const char* name;
        std::array<float, 6> amplitudes; // Lf, Rf, C, LFE, Ls, Rs
        juce::StringArray covered;
        bool prepared = true;
    };
    // "not prepared" checks an unprepared processor draws no shape; "C infinite" expects nothing,
    // since an infinite level maps to distance 0.
    const Case cases[] = {
        { "not prepared", {}, {}, false },
        { "silence", {}, {} },
        { "LFE alone", { 0, 0, 0, 1, 0, 0 }, {} },
        { "Lf", { 1, 0, 0, 0, 0, 0 }, { "Lf" } },
        { "Rf", { 0, 1, 0, 0, 0, 0 }, { "Rf" } },
        { "C", { 0, 0, 1, 0, 0, 0 }, { "C" } },
        { "Ls", { 0, 0, 0, 0, 1, 0 }, { "Ls" } },
        { "Rs", { 0, 0, 0, 0, 0, 1 }, { "Rs" } },
        { "all five", { 1, 1, 1, 0, 1, 1 }, { "C", "Rf", "Rs", "Ls", "Lf" } },
        { "C infinite", { 0, 0, std::numeric_limits<float>::infinity(), 0, 0, 0 }, {} },
    };

    {
        // Checks once that a prepared processor reports output levels at all, so the cases below
        // cannot all pass through levels never being measured.
        BrasqUpmixAudioProcessor probe;
        prepareWithBypassedSixInputs (probe);
        playConstant (probe, {});

        ASSERT_TRUE (outputLevelsAreMeasured (probe)) << "the processor's output level getters report no level";
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrasqUpmixAudioProcessor processor;

        if (c.prepared)
        {
            prepareWithBypassedSixInputs (processor);
            playConstant (processor, c.amplitudes);
        }

        BrasqSurroundScope scope (processor, processor.getMouseOverTree());
        scope.setSize (388, 483);
        // Compared in order, so "all five" lists its channels in the directions table's clockwise
        // order.
        EXPECT_EQ (channelsCoveredBy (render (scope)), c.covered);
    }
}

TEST (SurroundScope, RepaintsOnlyWhenOneOfTheFivePeaksChanges)
{
    BrasqUpmixAudioProcessor processor;
    prepareWithBypassedSixInputs (processor);
    playConstant (processor, {});

    BrasqSurroundScope scope (processor, processor.getMouseOverTree());
    scope.setSize (388, 483);
    SimulatedWindow window (scope, { 0, 0 });

    // The stored peaks start at 0: the first poll sees -100 and repaints,
    // after the window's own first repaint.
    EXPECT_EQ (window.peer().repaints, 1);
    const auto repainted = [&]
    { return window.peer().repaints > 1; };
    // Waits for the repaint from the first poll, beyond the window's own one.
    EXPECT_TRUE (pumpMessagesUntil (repainted));

    window.peer().repaints = 0;
    pumpMessages (200);
    EXPECT_EQ (window.peer().repaints, 0) << "steady silence";
    // Calling the poll directly also reports no change while the peaks stay steady.
    EXPECT_FALSE (scope.checkForRepaint());

    ASSERT_TRUE (outputLevelsAreMeasured (processor)) << "the processor's output level getters report no level";

    // Only the LFE rises, which must cause no repaint.
    playConstant (processor, { 0, 0, 0, 1, 0, 0 });
    pumpMessages (200);
    EXPECT_EQ (window.peer().repaints, 0) << "the LFE level is not polled";

    // An Ls amplitude of 0.5 changes one polled peak, so a repaint must follow.
    playConstant (processor, { 0, 0, 0, 0, 0.5f, 0 });
    EXPECT_TRUE (pumpMessagesUntil ([&]
                                    { return window.peer().repaints > 0; }))
        << "Ls rose";
}

TEST (SurroundScope, AChangeOfAnyOfTheFivePeaksAloneIsSeen)
{
    for (int output = 0; output < 6; ++output)
    {
        SCOPED_TRACE (juce::String ("output ") + juce::String (output));
        BrasqUpmixAudioProcessor processor;
        prepareWithBypassedSixInputs (processor);
        playConstant (processor, {});

        BrasqSurroundScope scope (processor, processor.getMouseOverTree());
        scope.checkForRepaint(); // stores the silence
        // The silence was stored by the previous call, so an unchanged level reports nothing.
        ASSERT_FALSE (scope.checkForRepaint());

        std::array<float, 6> amplitudes {};
        amplitudes[(size_t) output] = 0.5f;
        playConstant (processor, amplitudes);

        // The LFE is not shown, so its level is not polled.
        EXPECT_EQ (scope.checkForRepaint(), output != 3);
        // The first call stored the new level, so asking again at once reports no change.
        EXPECT_FALSE (scope.checkForRepaint());
    }
}
