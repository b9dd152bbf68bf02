// The strips and the scope under the mouse: help indices written into
// "over" and a fader dragged while linked. Runs under a display (xvfb-run),
// because Component::isMouseOver() reads the system pointer.

#include "BrasqSurroundScope.h"
#include "EditorTestSupport.h"
#include "SimulatedWindow.h"
#include "StripKinds.h"

#include <gtest/gtest.h>

namespace
{
// The help index the strips and scope last wrote into the mouse-over tree, cast to int; these
// tests expect 0 whenever no reporting control is under the mouse.
int over (BrasqUpmixAudioProcessor& processor)
{
    return (int) processor.getMouseOverTree().getProperty (IDs::over);
}
} // namespace

TEST (StripMouse, HoverWritesTheHelpIndexOfTheControlUnderTheMouse)
{
    // For each strip, the help index each control is expected to write; -1 marks a control with
    // nothing to check, and its target is skipped.
    struct Expected
    {
        const StripKind* kind;
        int peakDisplayA, peakDisplayB, muteButtonA, soloButtonA, muteButtonB, soloButtonB, gainA, gainB, linkButton;
    };
    const Expected table[] = {
        { &inputStrip, 1, 2, -1, -1, -1, -1, 3, 4, 5 },
        { &frontStrip, 6, 7, 8, 9, 10, 11, 12, 13, 14 },
        { &centreLfeStrip, 16, 15, 19, 20, 17, 18, 22, 21, -1 },
        { &surroundStrip, 23, 24, 25, 26, 27, 28, 29, 30, 31 },
    };

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.kind->name);
        BrasqUpmixAudioProcessor processor;
        auto strip = row.kind->make (processor);
        SimulatedWindow window (*strip, { 40, 30 });
        const auto& c = row.kind->children;

        // Pairs a child position with the help index expected there: both meters expect the same
        // index 32, and a channel's slider and its gain label share that channel's gain index.
        const std::pair<int, int> targets[] = {
            { c.peakDisplayA, row.peakDisplayA },
            { c.peakDisplayB, row.peakDisplayB },
            { c.meterA, 32 },
            { c.meterB, 32 },
            { c.muteButtonA, row.muteButtonA },
            { c.soloButtonA, row.soloButtonA },
            { c.muteButtonB, row.muteButtonB },
            { c.soloButtonB, row.soloButtonB },
            { c.sliderA, row.gainA },
            { c.gainLabelA, row.gainA },
            { c.sliderB, row.gainB },
            { c.gainLabelB, row.gainB },
            { c.linkButton, row.linkButton },
        };

        for (const auto& [index, help] : targets)
        {
            // Skipping on a negative help index also keeps childAt away from the input strip's
            // mute and solo positions, which StripChildren leaves at -1.
            if (help < 0)
                continue;

            const auto centre = window.centreOf (childAt (*strip, index));
            window.moveTo (centre);
            EXPECT_EQ (over (processor), help) << "child " << index;

            // Bare background between the columns; then outside the strip.
            window.moveTo ({ 56, 30 });
            EXPECT_EQ (over (processor), 0) << "background after child " << index;
            // Returning to the control first means the next move leaves the strip straight from
            // the control, so that exit path must clear the index as well.
            window.moveTo (centre);
            window.moveTo ({ 300, 30 });
            EXPECT_EQ (over (processor), 0) << "outside after child " << index;
        }

        // The dB scale reports nothing, nor the centre/LFE strip's bottom band.
        window.moveTo (window.centreOf (childAt (*strip, c.dBScale)));
        EXPECT_EQ (over (processor), 0);
        window.moveTo ({ 56, 470 });
        // jmax turns the centre/LFE strip's -1 into 0; for the front strip the bottom band expects
        // its link index, 14.
        EXPECT_EQ (over (processor), juce::jmax (0, row.linkButton));
    }
}

TEST (StripMouse, DraggingALinkedFaderMovesItsPartner)
{
    for (const auto* kind : linkedStrips)
    {
        SCOPED_TRACE (kind->name);
        BrasqUpmixAudioProcessor processor;
        auto strip = kind->make (processor);
        SimulatedWindow window (*strip, { 0, 0 });
        const auto& children = kind->children;

        window.click (window.centreOf (childAt (*strip, children.linkButton)));
        // The link must be on before the drag, or the partner fader would not follow.
        ASSERT_TRUE (childAt<juce::Button> (*strip, children.linkButton).getToggleState());

        // Press low on the first fader's track and drag it up: the fader
        // follows the mouse, to a value far from where the 0 dB default sits.
        auto& fader = childAt<juce::Slider> (*strip, children.sliderA);
        const auto track = fader.getBounds();
        const auto x = track.getCentreX();
        // Both the press and release points are measured from the fader's top, matching the
        // slider-local coordinates getPositionOfValue returns; a 300-pixel track is pressed at 225
        // and released at 100.
        const auto releasedAt = track.getHeight() / 3;
        window.press ({ x, track.getY() + track.getHeight() * 3 / 4 });
        window.dragTo ({ x, track.getY() + releasedAt });
        window.release ({ x, track.getY() + releasedAt });
        // Gives queued messages time to be delivered before the parameters and label texts are
        // read.
        pumpMessages (100);

        const auto gain = valueOf (processor, kind->gainIdA);
        // The new gain must sit within 2 pixels of the release point, so the fader really followed
        // the mouse rather than jumping.
        EXPECT_NEAR (fader.getPositionOfValue (gain), (float) releasedAt, 2.0f);
        EXPECT_FLOAT_EQ (valueOf (processor, kind->gainIdB), gain);
        // Both labels show the shared gain with one decimal place.
        EXPECT_EQ (childAt<juce::Label> (*strip, children.gainLabelA).getText(), juce::String (gain, 1));
        EXPECT_EQ (childAt<juce::Label> (*strip, children.gainLabelB).getText(), juce::String (gain, 1));
    }
}

TEST (StripMouse, ScopeReportsItsHelpIndexWhileTheMouseIsOverIt)
{
    BrasqUpmixAudioProcessor processor;
    BrasqSurroundScope scope (processor, processor.getMouseOverTree());
    scope.setSize (388, 483);
    SimulatedWindow window (scope, { 20, 20 });

    // The centre and two points near opposite corners of the 388 by 483 scope all report the same
    // index; x 500 lies beyond the scope's width.
    for (const auto point : { juce::Point<int> { 194, 241 }, juce::Point<int> { 5, 5 }, juce::Point<int> { 380, 470 } })
    {
        window.moveTo (point);
        EXPECT_EQ (over (processor), 33) << point.toString();
        window.moveTo ({ 500, 241 });
        EXPECT_EQ (over (processor), 0) << point.toString();
    }
}
