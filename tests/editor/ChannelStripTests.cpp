// The input strip and the three output strips, built on a real processor:
// layout, gain coupling, gain labels, link state, mute and solo, captions.

#include "EditorTestSupport.h"
#include "StripKinds.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// The message loop is pumped after the click so the click and any listener updates it causes have
// run before the caller reads state.
void click (juce::Button& button)
{
    button.triggerClick();
    pumpMessages();
}

// Setting the editor text without notification and then pressing return commits it as a user edit
// would. An ASSERT failure here returns only from this helper, so the calling test carries on.
void typeInto (juce::Label& label, const juce::String& text)
{
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText (text, false);
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages();
}
} // namespace

TEST (ChannelStrips, ChildrenTakeTheirBoundsAt113By483)
{
    // Each role is a member pointer into StripChildren, so `children.*role` gives that kind's
    // child index, paired with the bounds it must take in a 113 by 483 strip.
    const std::pair<int StripChildren::*, juce::Rectangle<int>> shared[] = {
        { &StripChildren::sliderA, { 1, 68, 19, 365 } },
        { &StripChildren::meterA, { 25, 68, 19, 365 } },
        { &StripChildren::sliderB, { 92, 68, 19, 365 } },
        { &StripChildren::meterB, { 67, 68, 19, 365 } },
        { &StripChildren::dBScale, { 45, 69, 22, 366 } },
        { &StripChildren::gainLabelA, { 1, 436, 44, 22 } },
        { &StripChildren::gainLabelB, { 68, 436, 44, 22 } },
        { &StripChildren::peakDisplayA, { 1, 45, 44, 22 } },
        { &StripChildren::peakDisplayB, { 67, 45, 44, 22 } },
    };
    const std::pair<int StripChildren::*, juce::Rectangle<int>> outputButtons[] = {
        { &StripChildren::muteButtonA, { 1, 22, 22, 22 } },
        { &StripChildren::soloButtonA, { 23, 22, 22, 22 } },
        { &StripChildren::muteButtonB, { 67, 22, 22, 22 } },
        { &StripChildren::soloButtonB, { 89, 22, 22, 22 } },
    };

    for (const auto* kind : allStrips)
    {
        SCOPED_TRACE (kind->name);
        BrasqUpmixAudioProcessor processor;
        auto strip = kind->make (processor);
        const auto& children = kind->children;

        // Output strips have four more children than the input strip: the mute and solo button of
        // each column.
        EXPECT_EQ (strip->getNumChildComponents(), kind == &inputStrip ? 10 : 14);

        for (const auto& [role, bounds] : shared)
            EXPECT_EQ (childAt (*strip, children.*role).getBounds(), bounds) << "child " << children.*role;

        if (kind != &inputStrip)
            for (const auto& [role, bounds] : outputButtons)
                EXPECT_EQ (childAt (*strip, children.*role).getBounds(), bounds) << "child " << children.*role;

        // The centre/LFE strip never places its link button.
        const auto expectedLink = kind->linkProperty != nullptr ? juce::Rectangle<int> { 34, 462, 44, 14 } : juce::Rectangle<int> {};
        // A null linkProperty marks the centre/LFE kind, whose link button keeps empty bounds.
        EXPECT_EQ (childAt (*strip, children.linkButton).getBounds(), expectedLink);
    }
}

TEST (ChannelStrips, LinkedGainsMoveTogetherOnce)
{
    for (const auto* kind : linkedStrips)
    {
        SCOPED_TRACE (kind->name);
        BrasqUpmixAudioProcessor processor;
        auto strip = kind->make (processor);
        const auto& children = kind->children;
        auto& labelA = childAt<juce::Label> (*strip, children.gainLabelA);
        auto& labelB = childAt<juce::Label> (*strip, children.gainLabelB);

        // Clicking the link must both toggle the button and write the kind's link property into
        // the processor's state tree.
        click (childAt<juce::Button> (*strip, children.linkButton));
        ASSERT_TRUE (childAt<juce::Button> (*strip, children.linkButton).getToggleState());
        EXPECT_TRUE ((bool) processor.valueTreeState.state.getProperty (kind->linkProperty));

        // The counters start only after linking, so they count just the gain moves made below.
        ChangeCounter changesA (parameterOf (processor, kind->gainIdA));
        ChangeCounter changesB (parameterOf (processor, kind->gainIdB));

        // The host moves the first gain: the second follows, once.
        setFromHost (processor, kind->gainIdA, -12.0f);
        pumpMessages (100);
        EXPECT_FLOAT_EQ (valueOf (processor, kind->gainIdB), -12.0f);
        EXPECT_EQ (labelA.getText(), "-12.0");
        EXPECT_EQ (labelB.getText(), "-12.0");
        // One change each: the follower's update must not echo back as a second change to the gain
        // that moved first.
        EXPECT_EQ (changesA.changes, 1);
        EXPECT_EQ (changesB.changes, 1);

        // The second fader moves as a drag moves it: the first follows.
        childAt<juce::Slider> (*strip, children.sliderB).setValue (4.5, juce::sendNotificationAsync);
        pumpMessages (100);
        EXPECT_FLOAT_EQ (valueOf (processor, kind->gainIdA), 4.5f);
        EXPECT_FLOAT_EQ (valueOf (processor, kind->gainIdB), 4.5f);
        EXPECT_EQ (labelA.getText(), "4.5");
        EXPECT_EQ (labelB.getText(), "4.5");

        // Nothing bounces back afterwards.
        pumpMessages (100);
        // Two changes per gain in all, one from the host move and one from the fader, even after
        // another pump.
        EXPECT_EQ (changesA.changes, 2);
        EXPECT_EQ (changesB.changes, 2);
    }
}

TEST (ChannelStrips, UnlinkedGainsMoveIndependently)
{
    for (const auto* kind : allStrips)
    {
        SCOPED_TRACE (kind->name);
        BrasqUpmixAudioProcessor processor;

        // The centre/LFE pair has no link of its own, whatever the others hold.
        if (kind == &centreLfeStrip)
            for (auto* property : { "linkStateIn", "linkStateLR", "linkStateLsRs" })
                processor.valueTreeState.state.setProperty (property, true, nullptr);

        auto strip = kind->make (processor);
        const auto& children = kind->children;
        EXPECT_FALSE (childAt<juce::Button> (*strip, children.linkButton).getToggleState());

        // The fader moves A and the host moves B before any pump, so a coupling in either
        // direction would overwrite one of the two values.
        childAt<juce::Slider> (*strip, children.sliderA).setValue (-20.0, juce::sendNotificationAsync);
        setFromHost (processor, kind->gainIdB, 6.0f);
        pumpMessages (100);

        EXPECT_FLOAT_EQ (valueOf (processor, kind->gainIdA), -20.0f);
        EXPECT_FLOAT_EQ (valueOf (processor, kind->gainIdB), 6.0f);
        EXPECT_EQ (childAt<juce::Label> (*strip, children.gainLabelA).getText(), "-20.0");
        EXPECT_EQ (childAt<juce::Label> (*strip, children.gainLabelB).getText(), "6.0");
    }
}

TEST (ChannelStrips, LinkStateSurvivesReopeningAndRestoring)
{
    const auto linkShownBy = [] (BrasqUpmixAudioProcessor& processor, const StripKind& kind)
    {
        auto strip = kind.make (processor);
        return childAt<juce::Button> (*strip, kind.children.linkButton).getToggleState();
    };

    for (const auto* kind : linkedStrips)
    {
        SCOPED_TRACE (kind->name);
        BrasqUpmixAudioProcessor processor;

        {
            auto strip = kind->make (processor);
            click (childAt<juce::Button> (*strip, kind->children.linkButton));
        }

        // Only the strip that was clicked shows its link on, so each link property is held apart
        // from the others.
        for (const auto* other : linkedStrips)
            EXPECT_EQ (linkShownBy (processor, *other), other == kind) << "reopened " << other->name;

        // The state is saved and loaded into a fresh processor to check that the link property
        // travels with it.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        BrasqUpmixAudioProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());

        for (const auto* other : linkedStrips)
            EXPECT_EQ (linkShownBy (restored, *other), other == kind) << "restored " << other->name;
    }
}

// A project saved with a link on is restored while the strip is open (the
// host loads a project or preset, or undoes), on the message thread or on
// the host's own: the open strip shows the link and couples the gains.
// Resting the pointer on the button or pressing it without a click writes
// nothing, even before the strip has caught up with the restore, so the
// state saves exactly as it was restored. A state without the property
// switches the open link off again.
TEST (ChannelStrips, OpenStripFollowsRestoredLinkState)
{
    const auto saved = [] (BrasqUpmixAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    };

    // On the host path the restore runs on its own thread and is joined at once, so it has
    // finished, off the message thread, before the test goes on.
    const auto restore = [] (BrasqUpmixAudioProcessor& processor, const juce::MemoryBlock& block, bool onHostThread)
    {
        const auto call = [&]
        { processor.setStateInformation (block.getData(), (int) block.getSize()); };

        if (onHostThread)
            std::thread (call).join();
        else
            call();
    };

    BrasqUpmixAudioProcessor unlinkedSource;
    const auto unlinked = saved (unlinkedSource);

    for (const auto* kind : linkedStrips)
    {
        BrasqUpmixAudioProcessor linkedSource;
        // The linked state comes from a processor with only this kind's link set, so it differs
        // from the unlinked state in just that property.
        linkedSource.setStateProperty (kind->linkProperty, true);
        const auto linked = saved (linkedSource);

        for (const bool onHostThread : { false, true })
        {
            SCOPED_TRACE (juce::String (kind->name) + (onHostThread ? ", host thread" : ", message thread"));
            BrasqUpmixAudioProcessor processor;
            auto strip = kind->make (processor);
            auto& link = childAt<juce::Button> (*strip, kind->children.linkButton);
            ASSERT_FALSE (link.getToggleState());

            restore (processor, linked, onHostThread);

            for (const auto state : { juce::Button::buttonOver, juce::Button::buttonDown, juce::Button::buttonNormal })
                link.setState (state);

            pumpMessages();
            EXPECT_TRUE (link.getToggleState());
            EXPECT_TRUE ((bool) processor.getStateProperty (kind->linkProperty));
            // The saved block must equal the restored one byte for byte, showing the button states
            // set above wrote nothing.
            EXPECT_EQ (saved (processor), linked);

            setFromHost (processor, kind->gainIdA, -9.0f);
            pumpMessages (100);
            EXPECT_FLOAT_EQ (valueOf (processor, kind->gainIdB), -9.0f);

            restore (processor, unlinked, onHostThread);
            pumpMessages();
            EXPECT_FALSE (link.getToggleState());
            // Restoring a state without the property removes it from the tree instead of setting
            // it false.
            EXPECT_TRUE (processor.getStateProperty (kind->linkProperty).isVoid());
        }
    }
}

TEST (ChannelStrips, TypedGainsAreReadAsNumbers)
{
    struct Case
    {
        const char* typed;
        float gain; // the gain before typing is -3
    };
    // Cases with gain -3 leave the gain unchanged: "nan" is ignored, and "-3" asks for the value
    // the gain already has.
    const Case cases[] = {
        { "-6", -6.0f },
        { "20", 12.0f }, // clamped to the range
        { "abc", 0.0f }, // no number reads as 0
        { "nan", -3.0f }, // not a number: ignored
        { "-3", -3.0f }, // the gain it already has
        { " -7.2 dB", -7.2f }, // leading spaces and trailing text
        // Exponents too long for the number parser's int: read as infinity
        // (clamped) or zero, without overflowing it.
        { "1e99999999999", 12.0f },
        { "5e-99999999999", 0.0f },
        { "inf", 12.0f },
    };

    // Only the input strip and one output strip are typed into; both map label B to their gainIdB.
    for (const auto* kind : { &inputStrip, &surroundStrip })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (kind->name) + " typed \"" + c.typed + "\"");
            BrasqUpmixAudioProcessor processor;
            // The gain is set before the strip is built, so the strip starts out showing -3.
            setFromHost (processor, kind->gainIdB, -3.0f);
            auto strip = kind->make (processor);
            auto& label = childAt<juce::Label> (*strip, kind->children.gainLabelB);

            typeInto (label, c.typed);

            EXPECT_NEAR (valueOf (processor, kind->gainIdB), c.gain, 1.0e-4f);
            // The label shows the resulting gain with one decimal, for example "12.0" after "20"
            // is clamped.
            EXPECT_EQ (label.getText(), juce::String (c.gain, 1));
            // Gain A stays at 0 because a fresh processor has no link on, as the unlinked test
            // shows for every strip.
            EXPECT_EQ (valueOf (processor, kind->gainIdA), 0.0f);
        }
    }
}

TEST (ChannelStrips, MuteAndSoloButtonsFollowTheirParameters)
{
    for (const auto* kind : { &frontStrip, &centreLfeStrip, &surroundStrip })
    {
        BrasqUpmixAudioProcessor processor;
        auto strip = kind->make (processor);
        const auto& c = kind->children;

        // Each pair holds a button's child index and the parameter id it must drive.
        const std::pair<int, const char*> buttons[] = {
            { c.muteButtonA, kind->muteIdA },
            { c.muteButtonB, kind->muteIdB },
            { c.soloButtonA, kind->soloIdA },
            { c.soloButtonB, kind->soloIdB },
        };

        for (const auto& [index, id] : buttons)
        {
            SCOPED_TRACE (id);
            auto& button = childAt<juce::Button> (*strip, index);

            // Two clicks toggle the parameter to 1 and back to 0.
            click (button);
            EXPECT_EQ (valueOf (processor, id), 1.0f);
            click (button);
            EXPECT_EQ (valueOf (processor, id), 0.0f);

            // The same buttons must follow the parameter when the host changes it, once the
            // message loop has run.
            setFromHost (processor, id, 1.0f);
            pumpMessages();
            EXPECT_TRUE (button.getToggleState());
            setFromHost (processor, id, 0.0f);
            pumpMessages();
            EXPECT_FALSE (button.getToggleState());
        }
    }
}

TEST (ChannelStrips, CaptionsStandAboveTheirColumns)
{
    // The top 16 rows hold only the captions: ink around 0.2 and 0.8 of the
    // width, none between, none beyond the caption boxes.
    struct Case
    {
        const StripKind* kind;
        const char* captionA;
        const char* captionB;
    };

    for (const auto& c : { Case { &inputStrip, "L", "R" }, Case { &frontStrip, "LF", "RF" }, Case { &centreLfeStrip, "C", "LFE" }, Case { &surroundStrip, "LS", "RS" } })
    {
        SCOPED_TRACE (c.kind->name);
        BrasqUpmixAudioProcessor processor;
        auto strip = c.kind->make (processor);
        // Only the top 16 rows of the strip are captured, the band that holds the captions.
        const auto image = strip->createComponentSnapshot ({ 0, 0, 113, 16 });
        // Caption font: (481 - 0.05 × 481) × 0.035 = 456.95 × 0.035, about 16 points.
        const auto font = juce::Font (getRoboto()).withPointHeight ((481.0f - 0.05f * 481.0f) * 0.035f);

        int left = 113, right = -1, inkA = 0, inkBetween = 0, inkB = 0;

        for (int y = 0; y < 16; ++y)
        {
            for (int x = 0; x < 113; ++x)
            {
                if (image.getPixelAt (x, y).getAlpha() == 0)
                    continue;

                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                // Columns left of 40 count as caption A, right of 72 as caption B, and 40 to 72 as
                // the gap that must stay clear.
                ++(x < 40 ? inkA : x > 72 ? inkB
                                          : inkBetween);
            }
        }

        EXPECT_GT (inkA, 0);
        EXPECT_GT (inkB, 0);
        EXPECT_EQ (inkBetween, 0);
        // Caption A is centred at 0.2 × 113 = 22.6, so its ink may start no further left than half
        // its string width below that, with one pixel of slack.
        EXPECT_GE (left, (int) (0.2f * 113 - 0.5f * (float) font.getStringWidth (c.captionA)) - 1);
        // Caption B is centred at 0.8 × 113 = 90.4, so its ink may end no further right than half
        // its string width past that, with one pixel of slack.
        EXPECT_LE (right, (int) (0.8f * 113 + 0.5f * (float) font.getStringWidth (c.captionB)) + 1);
    }
}
