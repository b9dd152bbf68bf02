/*
 * Tests for MeterTap, a per-channel level meter fed once per block and read from elsewhere.
 * `prepare` sizes the tap; `process` calls `advance` and then `push`, which writes samples into
 * `fifo`, a ring. `readLevel` copies the latest `window` samples into `scratch` and returns a
 * smoothed peak or RMS level in dB. The reading rises at once and falls linearly over
 * `fallSeconds` of processed audio, never over reads. -100 is silence, and -61 means no level can
 * be measured.
 */
#include "LevelMeters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace
{
// The fall lasts floor (fallSeconds * sampleRate) samples, for example 33600 at 48 kHz.
constexpr double fallSeconds = 0.7;
constexpr int peakWindow = 50;
// Also passed to `prepare` as the last argument, which sets the length of `scratch`; a read with a
// longer window returns -61.
constexpr int rmsWindow = 14400;

void prepare (MeterTap& tap, double sampleRate, int numChannels)
{
    tap.prepare (sampleRate, numChannels, fallSeconds, rmsWindow);
}

// Every channel gets the same samples, and `sampleAt` takes the index within this block, so
// callers add their own offset.
juce::AudioBuffer<float> makeBlock (int numChannels, int numSamples, const std::function<float (int)>& sampleAt)
{
    juce::AudioBuffer<float> block (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            block.setSample (ch, i, sampleAt (i));
    return block;
}

juce::AudioBuffer<float> silentBlock (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> block (numChannels, numSamples);
    block.clear();
    return block;
}

// What processBlock does with a tap for every block.
void process (MeterTap& tap, const juce::AudioBuffer<float>& block)
{
    // `advance` moves the fall by the block's length before `push` stores the block, which ties
    // the fall to processed samples alone.
    tap.advance (block.getNumSamples());
    tap.push (block);
}

float peak (MeterTap& tap, int channel = 0) { return tap.readLevel (channel, peakWindow, MeterTap::Measure::peak); }
float rms (MeterTap& tap, int channel = 0) { return tap.readLevel (channel, rmsWindow, MeterTap::Measure::rms); }
} // namespace

TEST (LevelMeters, EveryChannelReadsSilenceRightAfterPrepare)
{
    MeterTap tap;
    prepare (tap, 44100.0, 6);

    for (int ch = 0; ch < 6; ++ch)
    {
        EXPECT_EQ (peak (tap, ch), -100.0f);
        EXPECT_EQ (rms (tap, ch), -100.0f);
    }
}

TEST (LevelMeters, FullScaleSineReadsZeroPeakAndHalfPowerRms)
{
    MeterTap tap;
    prepare (tap, 44100.0, 2);
    rms (tap); // publishes the window, so that pushes store whole blocks

    // A period of 40 samples puts an exact crest in every 50-sample window.
    const auto sine = [] (int i)
    { return (float) std::sin (2.0 * juce::MathConstants<double>::pi * (i % 40) / 40.0); };

    MeterTap peakTap;
    prepare (peakTap, 44100.0, 2);
    peak (peakTap);

    // 30 blocks of 480 fill the 14400-sample RMS window exactly, which is 360 whole periods of the
    // sine.
    for (int done = 0; done < rmsWindow; done += 480)
    {
        const auto block = makeBlock (2, 480, [&] (int i)
                                      { return sine (done + i); });
        process (tap, block);
        process (peakTap, block);
    }

    EXPECT_NEAR (peak (peakTap, 0), 0.0f, 1.0e-4f);
    EXPECT_NEAR (peak (peakTap, 1), 0.0f, 1.0e-4f);
    // A full-scale sine has a mean square of 0.5, and 10 * log10 (0.5) = -3.0103 dB.
    EXPECT_NEAR (rms (tap, 0), -3.0103f, 1.0e-3f);
    EXPECT_NEAR (rms (tap, 1), -3.0103f, 1.0e-3f);
}

TEST (LevelMeters, ChannelsAreMeasuredSeparately)
{
    MeterTap tap;
    prepare (tap, 48000.0, 2);
    peak (tap);

    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    for (int i = 0; i < 256; ++i)
        block.setSample (0, i, 0.5f);
    process (tap, block);

    // 20 * log10 (0.5) = -6.0206 dB; channel 1 stays silent.
    EXPECT_NEAR (peak (tap, 0), -6.0206f, 1.0e-3f);
    EXPECT_EQ (peak (tap, 1), -100.0f);
}

TEST (LevelMeters, StepToSilenceFallsLinearlyAndHoldsWithoutAudio)
{
    constexpr double sampleRate = 48000.0;
    constexpr int fallSamples = 33600; // floor (0.7 * 48000)
    constexpr float loud = -6.0f;
    MeterTap tap;
    prepare (tap, sampleRate, 1);
    peak (tap);

    const auto gain = juce::Decibels::decibelsToGain (loud);
    process (tap, makeBlock (1, 480, [=] (int)
                             { return gain; }));
    ASSERT_NEAR (peak (tap), loud, 1.0e-4f);

    // The silent block leaves the loud samples behind the window: the fall
    // toward -100 starts at this call and moves only with processed audio.
    process (tap, silentBlock (1, 480));
    const auto start = peak (tap);
    ASSERT_NEAR (start, loud, 1.0e-4f);

    // 69 blocks, or 33120 samples, counted from the read at `start`; the silent block before that
    // read is not counted.
    for (int done = 0; done < fallSamples - 480; done += 480)
    {
        process (tap, silentBlock (1, 480));
        const auto expected = start + (-100.0f - start) * (float) (done + 480) / (float) fallSamples;
        ASSERT_NEAR (peak (tap), expected, 2.0e-3f) << done;
    }

    // Reads without processed audio leave the value where it is.
    const auto held = peak (tap);
    for (int call = 0; call < 10; ++call)
        EXPECT_EQ (peak (tap), held);
    EXPECT_GT (held, -100.0f);

    // The fall ends after exactly floor (0.7 * sampleRate) samples.
    process (tap, silentBlock (1, 479));
    EXPECT_GT (peak (tap), -100.0f);
    process (tap, silentBlock (1, 1));
    EXPECT_EQ (peak (tap), -100.0f);
}

TEST (LevelMeters, NewLowerLevelRestartsTheFallFromThePresentValueAndRisesAtOnce)
{
    // 0.7 * 44100 in double lands just below 30870, so the floor is 30869.
    constexpr int fallSamples = 30869; // floor (0.7 * 44100) in double
    MeterTap tap;
    prepare (tap, 44100.0, 1);
    peak (tap);

    const auto constant = [&] (float dB, int n)
    { process (tap, makeBlock (1, n, [=] (int)
                               { return juce::Decibels::decibelsToGain (dB); })); };

    constant (0.0f, 100);
    ASSERT_NEAR (peak (tap), 0.0f, 1.0e-4f);

    constant (-20.0f, 100);
    EXPECT_NEAR (peak (tap), 0.0f, 1.0e-4f); // the fall toward -20 starts here
    constant (-20.0f, fallSamples / 2);
    const auto halfway = peak (tap);
    EXPECT_NEAR (halfway, -10.0f, 1.0e-2f);

    constant (-40.0f, 100);
    // The 100 samples processed before this read still fall toward -20 at 20 dB per `fallSamples`,
    // giving `halfway` - 0.065 dB. Only this read sets -40 as the new target, and the new fall
    // starts from that value.
    EXPECT_NEAR (peak (tap), halfway - 20.0f * 100.0f / fallSamples, 1.0e-2f);
    constant (-40.0f, fallSamples);
    // A full `fallSamples` later the fall ends exactly on its target.
    EXPECT_NEAR (peak (tap), -40.0f, 1.0e-4f);

    constant (-6.0f, 60);
    // A higher level replaces the reading within the same read, with no rise time.
    EXPECT_NEAR (peak (tap), -6.0f, 1.0e-4f);
}

TEST (LevelMeters, BeforeAnyReadEachPushStoresOnlyItsFirstSample)
{
    MeterTap tap;
    prepare (tap, 44100.0, 1);

    const auto counting = [] (int i)
    { return 0.5f / (float) (i + 1); };
    process (tap, makeBlock (1, 512, counting));
    // The 512-sample push stores one sample, 0.5, at position 0.
    EXPECT_EQ (tap.fifo.writePos.load(), 1);
    EXPECT_EQ (tap.fifo.buffer.getSample (0, 0), 0.5f);
    EXPECT_EQ (tap.fifo.buffer.getSample (0, 1), 0.0f);

    // The first read measures the ring as it is, then pushes store whole blocks.
    EXPECT_NEAR (peak (tap), -6.0206f, 1.0e-3f);
    process (tap, makeBlock (1, 512, counting));
    // 1 + 512 = 513.
    EXPECT_EQ (tap.fifo.writePos.load(), 513);
}

TEST (LevelMeters, LongBlockIsCutToTheSpaceOutsideTheReadWindow)
{
    struct Case
    {
        int window;
        int stored;
    };

    // 44.1 kHz: a ring of 44101 samples.
    for (auto c : { Case { peakWindow, 44051 }, Case { rmsWindow, 29701 } })
    {
        MeterTap tap;
        prepare (tap, 44100.0, 1);
        // The ring is one sample longer than a second of audio at 44.1 kHz.
        ASSERT_EQ (tap.fifo.capacity, 44101);
        tap.readLevel (0, c.window, MeterTap::Measure::peak);

        process (tap, makeBlock (1, 50000, [] (int i)
                                 { return (float) (i + 1); }));

        // The push keeps capacity minus window: 44101 - 50 = 44051, or 44101 - 14400 = 29701.
        EXPECT_EQ (tap.fifo.writePos.load(), c.stored) << c.window;
        // Sample i holds i + 1, so this shows that the block's first `stored` samples were kept
        // and the rest dropped.
        EXPECT_EQ (tap.fifo.buffer.getSample (0, c.stored - 1), (float) c.stored);
        EXPECT_EQ (tap.fifo.buffer.getSample (0, c.stored), 0.0f);
    }
}

TEST (LevelMeters, PushStopsShortOfACopyInProgress)
{
    MeterTap tap;
    prepare (tap, 44100.0, 1);
    peak (tap);

    // A reader on another thread is copying from position 1000 onwards.
    tap.fifo.readFrom.store (1000);
    process (tap, makeBlock (1, 5000, [] (int)
                             { return 0.5f; }));
    // Writing from position 0 stops at `readFrom`, so the 5000-sample block keeps only 1000
    // samples.
    EXPECT_EQ (tap.fifo.writePos.load(), 1000);
    process (tap, makeBlock (1, 64, [] (int)
                             { return 0.5f; }));
    // With the writer level with `readFrom`, no sample is stored.
    EXPECT_EQ (tap.fifo.writePos.load(), 1000);
    EXPECT_EQ (tap.fifo.buffer.getSample (0, 1000), 0.0f);

    tap.fifo.readFrom.store (Utility::Fifo::noReader);
    process (tap, makeBlock (1, 64, [] (int)
                             { return 0.5f; }));
    EXPECT_EQ (tap.fifo.writePos.load(), 1064);
}

TEST (LevelMeters, WritesWrapAroundTheRing)
{
    MeterTap tap;
    prepare (tap, 44100.0, 1);
    peak (tap);

    const auto quiet = juce::Decibels::decibelsToGain (-40.0f);
    for (int i = 0; i < 100; ++i)
        process (tap, makeBlock (1, 441, [=] (int)
                                 { return quiet; }));
    // 44100 samples in a 44101-sample ring leave `writePos` at 44100.
    EXPECT_EQ (tap.fifo.writePos.load(), 100 * 441 % 44101);

    // The loud samples straddle the end of the ring, and so does the window.
    process (tap, makeBlock (1, 20, [] (int)
                             { return 0.5f; }));
    // One loud sample fits at 44100 and the other 19 wrap to 0..18.
    EXPECT_EQ (tap.fifo.writePos.load(), 19);
    EXPECT_NEAR (peak (tap), -6.0206f, 1.0e-3f);
}

TEST (LevelMeters, ChannelOutsideTheTapReadsNoLevel)
{
    MeterTap unprepared;
    // Any channel of a tap never prepared reads -61.
    EXPECT_EQ (peak (unprepared, 0), -61.0f);

    MeterTap tap;
    prepare (tap, 44100.0, 2);
    // Channels below 0 or at `numChannels` and above read -61 for both measures.
    for (int channel : { -1, 2, 6, 1000000 })
    {
        EXPECT_EQ (peak (tap, channel), -61.0f) << channel;
        EXPECT_EQ (rms (tap, channel), -61.0f) << channel;
    }
}

TEST (LevelMeters, RmsWindowThatDoesNotFitTheRingReadsNoLevel)
{
    struct Case
    {
        double sampleRate;
        bool rmsFits;
    };

    // At 14400 Hz the 14400-sample RMS window fits the ring, but at 14399.9 Hz it does not; peak
    // reads work at every rate.
    for (auto c : { Case { 8000.0, false }, Case { 14399.9, false }, Case { 14400.0, true }, Case { 22050.0, true } })
    {
        MeterTap tap;
        prepare (tap, c.sampleRate, 1);
        rms (tap);
        peak (tap);

        // 81920 samples are more than the ring holds at any of these rates, so every window is
        // full.
        for (int block = 0; block < 20; ++block)
            process (tap, makeBlock (1, 4096, [] (int)
                                     { return 0.5f; }));

        EXPECT_NEAR (peak (tap), -6.0206f, 1.0e-3f) << c.sampleRate;
        if (c.rmsFits)
            EXPECT_GT (rms (tap), -100.0f) << c.sampleRate;
        else
            EXPECT_EQ (rms (tap), -61.0f) << c.sampleRate;
    }
}

TEST (LevelMeters, WindowLongerThanTheScratchReadsNoLevel)
{
    MeterTap tap;
    tap.prepare (48000.0, 2, fallSeconds, peakWindow);
    process (tap, makeBlock (2, 20000, [] (int)
                             { return 0.5f; }));

    // The scratch holds 50 samples, so the 14400-sample RMS read gets -61 while the 50-sample peak
    // read still works.
    EXPECT_EQ (tap.scratch.getNumSamples(), peakWindow);
    EXPECT_EQ (rms (tap), -61.0f);
    EXPECT_NEAR (peak (tap), -6.0206f, 1.0e-3f);
}

TEST (LevelMeters, NonFiniteSampleReadsNoLevelWhileInTheWindowThenTheAudioAgain)
{
    constexpr float quiet = 0.25f;
    const float quietLevel = 20.0f * std::log10 (quiet);
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        MeterTap::Measure measure;
        int window;
        float bad;
        // Counted from the oldest, so the sample leaves the window after `position` + 1 further
        // samples.
        int position; // of the bad sample among the latest `window` samples
    };

    std::vector<Case> cases;
    for (auto [measure, window] : { std::pair { MeterTap::Measure::peak, peakWindow }, std::pair { MeterTap::Measure::rms, rmsWindow } })
        for (auto bad : { nan, inf, -inf })
            for (auto position : { 0, window / 2, window - 1 })
                cases.push_back ({ measure, window, bad, position });

    // Finite samples whose squares overflow the float range.
    cases.push_back ({ MeterTap::Measure::rms, rmsWindow, 1.0e20f, 7 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "window " << c.window << ", sample " << c.bad << " at " << c.position);
        const auto read = [&] (MeterTap& tap, int channel)
        { return tap.readLevel (channel, c.window, c.measure); };
        const auto readingIsFinite = [] (MeterTap& tap)
        { return std::isfinite (tap.readings[0].getCurrentValue()) && std::isfinite (tap.readings[0].getTargetValue()); };

        MeterTap tap;
        prepare (tap, 48000.0, 2);
        read (tap, 0);

        // A loud reading first: nothing of it may come back after the bad sample.
        process (tap, makeBlock (2, c.window, [] (int)
                                 { return 0.5f; }));
        ASSERT_NEAR (read (tap, 0), -6.0206f, 1.0e-3f);

        auto block = makeBlock (2, c.window, [] (int)
                                { return quiet; });
        block.setSample (0, c.position, c.bad);
        process (tap, block);

        EXPECT_EQ (read (tap, 0), -61.0f);
        EXPECT_TRUE (readingIsFinite (tap));
        // Channel 1 holds only quiet samples and falls from -6 dB, so it reads no lower than
        // -12.04 dB.
        EXPECT_GE (read (tap, 1), quietLevel - 1.0e-3f);

        // Still inside the window after `position` more samples...
        process (tap, makeBlock (2, c.position, [] (int)
                                 { return quiet; }));
        // After `position` more samples the bad sample is the oldest in the window.
        EXPECT_EQ (read (tap, 0), -61.0f);

        // ...and gone one sample later: the audio's own level, at once.
        process (tap, makeBlock (2, 1, [] (int)
                                 { return quiet; }));
        // The reading jumps straight to the quiet level instead of falling from the loud reading
        // or from -61.
        EXPECT_NEAR (read (tap, 0), quietLevel, 1.0e-4f);

        // The reading falls as ever once the audio goes silent.
        process (tap, silentBlock (2, c.window));
        // This read sets the target to -100, and the fall starts here.
        EXPECT_NEAR (read (tap, 0), quietLevel, 1.0e-4f);
        process (tap, silentBlock (2, 3360));
        const auto falling = read (tap, 0);
        // 3360 samples are a tenth of the 33600-sample fall, about 8.8 dB below -12.04 dB.
        EXPECT_LT (falling, quietLevel - 1.0f);
        EXPECT_GT (falling, -100.0f);
        EXPECT_TRUE (readingIsFinite (tap));
    }
}
