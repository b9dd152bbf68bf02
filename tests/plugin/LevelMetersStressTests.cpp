// The meters' threads run together: an audio thread feeding the taps, the
// message thread measuring them and a host thread re-preparing them. Run
// under ThreadSanitizer by scripts/test.

#include "LevelMeters.h"
#include "PluginProcessor.h"
#include "StressRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <limits>
#include <thread>

TEST (LevelMetersStress, PushesAndReadsRunTogether)
{
    constexpr int numChannels = 6;
    constexpr int rmsWindow = 14400;
    MeterTap rmsTap, peakTap;
    rmsTap.prepare (48000.0, numChannels, 0.7, rmsWindow);
    peakTap.prepare (48000.0, numChannels, 0.7, 50);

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
    const StressRun run (std::chrono::seconds (2));

    while (run.goOn (pushes.load() > 10 && reads > 10))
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

// A host re-activates the plug-in on its own thread, at another sample rate
// and with another layout each time, while an open editor keeps polling the
// level getters; between re-activations the audio thread processes blocks.
TEST (LevelMetersStress, ReprepareOnAHostThreadWhileTheGettersPoll)
{
    BrasqUpmixAudioProcessor processor;

    struct Activation
    {
        double sampleRate;
        juce::AudioChannelSet output;
        int maximumBlockSize;
    };

    const Activation activations[] = { { 48000.0, juce::AudioChannelSet::create5point1(), 512 },
                                       { 44100.0, juce::AudioChannelSet::stereo(), 256 },
                                       { 96000.0, juce::AudioChannelSet::create7point1(), 1024 },
                                       { 22050.0, juce::AudioChannelSet::create5point1(), 64 } };

    // The host hands each activation's blocks to the audio thread and waits
    // until they are processed, as a host stops processing before it
    // re-activates.
    std::atomic<int> blocksToProcess { 0 };
    std::atomic<bool> running { true };
    int blockChannels = 0, blockSize = 0; // set by the host before it hands over blocks
    std::atomic<long> activationsDone { 0 }, blocksProcessed { 0 };

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (8, 1024);
                           juce::MidiBuffer midi;
                           juce::Random random (4);

                           while (running.load())
                           {
                               if (blocksToProcess.load() == 0)
                               {
                                   std::this_thread::yield();
                                   continue;
                               }

                               const auto n = 1 + random.nextInt (blockSize);
                               juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), blockChannels, n);
                               block.clear();
                               for (int ch = 0; ch < 2; ++ch)
                                   for (int i = 0; i < n; ++i)
                                       block.setSample (ch, i, 0.5f * random.nextFloat() - 0.25f);

                               // Now and then a sample the meters must not report.
                               if (random.nextInt (16) == 0)
                                   block.setSample (random.nextInt (2), random.nextInt (n), std::numeric_limits<float>::quiet_NaN());

                               processor.processBlock (block, midi);
                               ++blocksProcessed;
                               --blocksToProcess;
                           } });

    std::thread host ([&]
                      {
                          for (int round = 0; running.load(); ++round)
                          {
                              const auto& activation = activations[round % std::size (activations)];
                              juce::AudioProcessor::BusesLayout layout;
                              layout.inputBuses.add (juce::AudioChannelSet::stereo());
                              layout.outputBuses.add (activation.output);

                              if (! processor.setBusesLayout (layout))
                                  break;

                              processor.prepareToPlay (activation.sampleRate, activation.maximumBlockSize);
                              ++activationsDone;

                              blockChannels = activation.output.size();
                              blockSize = activation.maximumBlockSize;
                              blocksToProcess.store (20);

                              while (blocksToProcess.load() > 0 && running.load())
                                  std::this_thread::yield();
                          } });

    // This thread stands in for the message thread, where the editor polls.
    long reads = 0;
    bool allLevels = true;
    const StressRun run (std::chrono::seconds (3));

    while (run.goOn (activationsDone.load() > (long) std::size (activations) && blocksProcessed.load() > 0 && reads > 100) && allLevels)
    {
        for (int ch = 0; ch < 8; ++ch)
        {
            for (auto level : { processor.getInputPeakLevel (ch), processor.getInputRmsLevel (ch), processor.getPeakLevel (ch), processor.getRmsLevel (ch) })
                allLevels = allLevels && (level == -61.0f || (level >= -100.0f && level < 100.0f));
            ++reads;
        }
    }

    running.store (false);
    host.join();
    audio.join();

    EXPECT_TRUE (allLevels);
    EXPECT_GT (activationsDone.load(), (long) std::size (activations));
    EXPECT_GT (blocksProcessed.load(), 0);
    EXPECT_GT (reads, 100);
}
