// The main editor's meters, peak readouts and scope on a real processor, read
// back from what they draw: each shows its own channel, and the readings
// rise and fall at the times the processor sets for its meters.

#include "EditorTestSupport.h"
#include "MainEditor.h"
#include "RenderHelpers.h"
#include "StripKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using testing_helpers::isNear;
using testing_helpers::render;

namespace
{
constexpr int blockSize = 512;
// Audio between two polls: about the widgets' 20 ms.
constexpr int pollSamples = 1024;
// Outputs carry their inputs this much later ("Bypass" on).
constexpr int dryDelay = 8192;
constexpr int rmsWindow = 14400;
// A reading falls to a lower level over 0.7 s of processed audio.
constexpr int fallSamples = 33600;

constexpr float loud = 0.4f; // peak -7.96 dB, RMS -10.97 dB
constexpr float quiet = 0.04f; // 20 dB lower

// A 1 kHz sine: every 50-sample peak window holds a crest.
float sine (float amplitude, std::int64_t t)
{
    return amplitude * std::sin (juce::MathConstants<float>::twoPi * (float) (t % 48) / 48.0f);
}

float decibels (double power)
{
    return (float) (10.0 * std::log10 (power));
}

float peakOf (float amplitude)
{
    return decibels ((double) amplitude * amplitude);
}

// RMS in dB of the latest 14400 samples when the last `count` samples of them
// held the sine (from sample `from` on) and the rest silence.
float rmsOf (float amplitude, std::int64_t from, int count)
{
    double sum = 0.0;

    for (std::int64_t t = from; t < from + juce::jmin (count, rmsWindow); ++t)
        sum += (double) sine (amplitude, t) * sine (amplitude, t);

    return decibels (sum / rmsWindow);
}

// What a meter shows: its peak level, where the hold mark sits right after
// a hold reset, and the top of its RMS bar, in dB; none when not drawn.
struct Shown
{
    std::optional<float> peak, rms;
};

Shown shownBy (juce::BrasqChannelMeter& meter)
{
    meter.timerCallback (juce::BrasqChannelMeter::holdResetTimerId);
    const auto image = render (meter);
    const auto h = (float) meter.getHeight();
    const int x = meter.getWidth() / 2;

    const auto levelAt = [h] (float y)
    { return (0.92f * h - y) / (0.88f * h) * 72.0f - 60.0f; };

    const auto firstRow = [&] (auto&& matches) -> std::optional<int>
    {
        for (int y = 0; y < image.getHeight(); ++y)
            if (matches (image.getPixelAt (x, y)))
                return y;

        return {};
    };

    // The mark's top row is the peak's row truncated; the RMS bar's first
    // whole row lies just below its top.
    const auto markRow = firstRow ([] (juce::Colour c)
                                   { return isNear (c, brasqColours::softblack.overlaidWith (brasqColours::blue), 4)
                                            || isNear (c, brasqColours::blueGrey.overlaidWith (brasqColours::blue), 4); });
    const auto rmsRow = firstRow ([] (juce::Colour c)
                                  { return isNear (c, brasqColours::brightGrey); });

    Shown shown;

    if (markRow)
        shown.peak = levelAt ((float) *markRow + 0.5f);

    if (rmsRow)
        shown.rms = levelAt ((float) *rmsRow - 0.5f);

    return shown;
}

// How far up from the centre the scope's shape reaches, just beside the C
// spoke (which is drawn over the shape).
float scopeReachUp (BrasqSurroundScope& scope)
{
    const auto image = render (scope);
    const auto centreY = (float) scope.getHeight() / 2.0f;
    const int x = scope.getWidth() / 2 + 3;

    for (int y = 0; y < (int) centreY; ++y)
        if (isNear (image.getPixelAt (x, y), brasqColours::clearGrey, 2))
            return centreY - ((float) y - 0.5f);

    return 0.0f;
}

// Where the scope puts a level: on the 0 dB circle, of radius 0.4 × the
// shorter side, at 0 dB; at the centre at -36 dB and below.
float scopeDistanceFor (const BrasqSurroundScope& scope, float dB)
{
    const auto radius = 0.4f * (float) juce::jmin (scope.getWidth(), scope.getHeight());
    return dB < -36.0f ? 0.0f : (dB + 36.0f) / 36.0f * radius;
}

// One level widget pair of a strip: its meter and peak readout, and the
// channel they should show.
struct ChannelView
{
    juce::String name;
    bool input;
    int channel;
    juce::BrasqChannelMeter* meter;
    juce::PeakDisplayButton* readout;

    juce::String readoutText()
    {
        render (*readout); // a paint sets the text
        return dynamic_cast<juce::Button&> (*readout->getChildComponent (0)).getButtonText();
    }
};

// A processor with a 5.1 input and "Bypass" on, so that each output carries
// its own input 8192 samples later, and the main editor on it, whose widgets
// are polled by hand as their timers would poll them.
struct EditorMeterRig
{
    EditorMeterRig()
    {
        prepareWithBypassedSixInputs (processor, blockSize);
        editor = std::make_unique<MainEditor> (processor, processor.getMouseOverTree());

        // The output strips in the editor's order: Lf/Rf, C/LFE, Ls/Rs.
        int firstOutput = 0;

        for (auto* child : editor->getChildren())
        {
            if (dynamic_cast<BrasqInputChannelSet*> (child) != nullptr)
            {
                addStrip (*child, inputChildren, true, 0, "L In", "R In");
            }
            else if (dynamic_cast<BrasqChannelSet*> (child) != nullptr)
            {
                addStrip (*child, outputChildren, false, firstOutput, channelLabels[firstOutput], channelLabels[firstOutput + 1]);
                firstOutput += 2;
            }
            else if (auto* found = dynamic_cast<BrasqSurroundScope*> (child))
            {
                scope = found;
            }
        }

        // The editor is open before the audio starts; the input gains rise
        // from 0 over their first 0.18 s.
        poll();
        play (9 * pollSamples, {});
    }

    void addStrip (juce::Component& strip, const StripChildren& children, bool input, int chanA, const juce::String& nameA, const juce::String& nameB)
    {
        views.push_back ({ nameA, input, chanA, &childAt<juce::BrasqChannelMeter> (strip, children.meterA), &childAt<juce::PeakDisplayButton> (strip, children.peakDisplayA) });
        views.push_back ({ nameB, input, chanA + 1, &childAt<juce::BrasqChannelMeter> (strip, children.meterB), &childAt<juce::PeakDisplayButton> (strip, children.peakDisplayB) });
    }

    // Every widget polls once, as its timer does.
    void poll()
    {
        for (auto& view : views)
        {
            view.meter->timerCallback (juce::BrasqChannelMeter::levelTimerId);
            view.readout->timerCallback();
        }

        scope->timerCallback();
    }

    // Plays the sine at the given amplitude on each input channel.
    void play (int numSamples, const std::array<float, 6>& amplitudes)
    {
        juce::AudioBuffer<float> buffer (6, blockSize);
        juce::MidiBuffer midi;

        for (int done = 0; done < numSamples; done += blockSize)
        {
            for (int ch = 0; ch < 6; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, sine (amplitudes[(size_t) ch], now + i));

            processor.processBlock (buffer, midi);
            now += blockSize;
        }
    }

    // Plays one poll's worth of audio, then polls.
    void playAndPoll (int numPolls, const std::array<float, 6>& amplitudes)
    {
        for (int i = 0; i < numPolls; ++i)
        {
            play (pollSamples, amplitudes);
            poll();
        }
    }

    // Every meter of the inputs, or of the outputs, shows these levels (none:
    // not drawn). The RMS bar is left unchecked when `rms` is not given.
    void expectShown (const char* when, bool input, std::optional<float> peak, std::optional<std::optional<float>> rms = {})
    {
        SCOPED_TRACE (when);

        for (auto& view : views)
        {
            if (view.input != input)
                continue;

            SCOPED_TRACE (view.name);
            const auto shown = shownBy (*view.meter);
            ASSERT_EQ (shown.peak.has_value(), peak.has_value());

            if (peak)
                EXPECT_NEAR (*shown.peak, *peak, 0.3f);

            if (! rms)
                continue;

            ASSERT_EQ (shown.rms.has_value(), rms->has_value());

            if (*rms)
                EXPECT_NEAR (*shown.rms, **rms, 0.3f);
        }
    }

    void expectScopeAt (float dB)
    {
        EXPECT_NEAR (scopeReachUp (*scope), scopeDistanceFor (*scope, dB), 2.0f) << dB << " dB";
    }

    BrasqUpmixAudioProcessor processor;
    std::unique_ptr<MainEditor> editor;
    std::vector<ChannelView> views; // L In, R In, Lf, Rf, C, LFE, Ls, Rs
    BrasqSurroundScope* scope = nullptr;
    std::int64_t now = 0;
};

const std::array<float, 6> allLoud { loud, loud, loud, loud, loud, loud };
const std::array<float, 6> allQuiet { quiet, quiet, quiet, quiet, quiet, quiet };
} // namespace

TEST (EditorMeters, EachMeterAndReadoutShowsItsOwnChannel)
{
    for (int channel = 0; channel < 6; ++channel)
    {
        SCOPED_TRACE (juce::String ("signal on input ") + juce::String (channel));
        EditorMeterRig rig;
        ASSERT_EQ (rig.views.size(), 8u);

        std::array<float, 6> amplitudes {};
        amplitudes[(size_t) channel] = loud;
        rig.playAndPoll ((dryDelay + rmsWindow) / pollSamples + 2, amplitudes);

        for (auto& view : rig.views)
        {
            SCOPED_TRACE (view.name);
            const auto shown = shownBy (*view.meter);

            if (view.channel == channel)
            {
                ASSERT_TRUE (shown.peak.has_value() && shown.rms.has_value());
                EXPECT_NEAR (*shown.peak, peakOf (loud), 0.3f);
                EXPECT_NEAR (*shown.rms, rmsOf (loud, 0, rmsWindow), 0.3f);
                EXPECT_EQ (view.readoutText(), "-8.0");
            }
            else
            {
                EXPECT_FALSE (shown.peak.has_value() || shown.rms.has_value());
                EXPECT_EQ (view.readoutText(), "-Inf");
            }
        }
    }
}

// The peak reading rises at once and the RMS reading as its 14400-sample
// window fills; both fall linearly over 0.7 s of audio to a lower level.
TEST (EditorMeters, ReadingsRiseAndFallAtTheProcessorsTimes)
{
    EditorMeterRig rig;
    const auto loudFrom = rig.now;

    // Rise: the inputs at once, the outputs 8192 samples (8 polls) later.
    rig.playAndPoll (1, allLoud);
    rig.expectShown ("first poll", true, peakOf (loud), rmsOf (loud, loudFrom, pollSamples));
    rig.expectShown ("first poll", false, {}, std::optional<float> {});

    rig.playAndPoll (6, allLoud);
    rig.expectShown ("7 polls", true, peakOf (loud), rmsOf (loud, loudFrom, 7 * pollSamples));
    rig.expectShown ("7 polls", false, {}, std::optional<float> {});

    rig.playAndPoll (8, allLoud);
    rig.expectShown ("15 polls", true, peakOf (loud), rmsOf (loud, loudFrom, 15 * pollSamples));
    rig.expectShown ("15 polls", false, peakOf (loud), rmsOf (loud, loudFrom, 7 * pollSamples));

    rig.playAndPoll (10, allLoud);
    const auto loudRms = rmsOf (loud, loudFrom, rmsWindow);
    rig.expectShown ("25 polls", false, peakOf (loud), loudRms);
    rig.expectScopeAt (peakOf (loud));

    for (auto& view : rig.views)
        EXPECT_EQ (view.readoutText(), "-8.0") << view.name;

    // 20 dB quieter. The host plays faster than the editor polls (as in an
    // offline bounce, or with a busy message thread): by the next poll both
    // windows of every channel hold only the quieter sine, and the readings
    // start their fall there.
    rig.play (dryDelay + rmsWindow + pollSamples, allQuiet);
    rig.poll();

    for (const bool input : { true, false })
        rig.expectShown ("fall starts", input, peakOf (loud), loudRms);

    rig.expectScopeAt (peakOf (loud));

    constexpr int fallPolls = 12;
    rig.playAndPoll (fallPolls, allQuiet);
    const auto fallen = 20.0f * (float) (fallPolls * pollSamples) / (float) fallSamples;

    for (const bool input : { true, false })
        rig.expectShown ("partway down", input, peakOf (loud) - fallen, loudRms - fallen);

    rig.expectScopeAt (peakOf (loud) - fallen);

    rig.playAndPoll (fallSamples / pollSamples + 1 - fallPolls, allQuiet);

    for (const bool input : { true, false })
        rig.expectShown ("fall ended", input, peakOf (quiet), rmsOf (quiet, 0, rmsWindow));

    rig.expectScopeAt (peakOf (quiet));

    // The readouts hold the highest peak they showed.
    for (auto& view : rig.views)
        EXPECT_EQ (view.readoutText(), "-8.0") << view.name;
}

// A peak holds only while its 50-sample window holds the louder samples:
// polled every 1024 samples, the fall starts at the first poll after a step
// down, on the inputs at once and on the outputs 8192 samples later.
TEST (EditorMeters, PeakStartsToFallAtTheFirstPollAfterAStepDown)
{
    EditorMeterRig rig;
    rig.playAndPoll ((dryDelay + rmsWindow) / pollSamples + 2, allLoud);

    constexpr int pollsAfterStep = 5;
    const auto fallen = 20.0f * (float) ((pollsAfterStep - 1) * pollSamples) / (float) fallSamples;

    rig.playAndPoll (pollsAfterStep, allQuiet);
    rig.expectShown ("inputs", true, peakOf (loud) - fallen);
    rig.expectShown ("outputs not yet", false, peakOf (loud));
    rig.expectScopeAt (peakOf (loud));

    rig.playAndPoll (dryDelay / pollSamples, allQuiet);
    rig.expectShown ("outputs", false, peakOf (loud) - fallen);
    rig.expectScopeAt (peakOf (loud) - fallen);
}
