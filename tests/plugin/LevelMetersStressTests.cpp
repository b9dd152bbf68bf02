// An audio thread feeds a meter tap as fast as it can while the message
// thread measures it. Run under ThreadSanitizer by scripts/test.

#include "LevelMeters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST (LevelMetersStress, PushesAndReadsRunTogether)
{
    constexpr int numChannels = 6;
    constexpr int rmsWindow = 14400;
    MeterTap rmsTap, peakTap;
    for (auto* tap : { &rmsTap, &peakTap })
    {
        tap->prepareReadings (48000.0, numChannels, 0.7);
        tap->prepareRing (48000.0, numChannels);
    }

    std::atomic<bool> running { true };
    std::atomic<long> pushes { 0 };

    // Block lengths up to beyond the free space of the ring, so pushes wrap
    // around it quickly.
    std::thread audio ([&]
                       {
                           juce::Random random (3);
                           juce::AudioBuffer<float> block (numChannels, 40000);

                           while (running.load())
                           {
                               const auto n = 1 + random.nextInt (40000);
                               juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), numChannels, n);
                               const auto gain = random.nextFloat();
                               for (int ch = 0; ch < numChannels; ++ch)
                                   juce::FloatVectorOperations::fill (view.getWritePointer (ch), gain, n);

                               for (auto* tap : { &rmsTap, &peakTap })
                               {
                                   tap->advance (n);
                                   tap->push (view);
                               }
                               ++pushes;
                           } });

    long reads = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (2);

    while (std::chrono::steady_clock::now() < end)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto rms = rmsTap.readLevel (ch, rmsWindow, MeterTap::Measure::rms);
            const auto peak = peakTap.readLevel (ch, 50, MeterTap::Measure::peak);
            ASSERT_TRUE (rms >= -100.0f && rms <= 0.0f) << rms;
            ASSERT_TRUE (peak >= -100.0f && peak <= 0.0f) << peak;
            ++reads;
        }
    }

    running.store (false);
    audio.join();
    EXPECT_GT (pushes.load(), 10);
    EXPECT_GT (reads, 10);
}
