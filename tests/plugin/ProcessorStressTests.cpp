// The audio thread processes while another thread automates every parameter
// and the message thread saves and restores the state and reads the meters. Built and run under
// ThreadSanitizer by scripts/test: any data race fails it there.

#include "MainEditor.h"
#include "PluginProcessor.h"
#include "StressRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr auto runTime = std::chrono::seconds (4);

int solosSwitchedOn (BrasqUpmixAudioProcessor& processor)
{
    int on = 0;
    for (auto* id : { "Lf Solo", "Rf Solo", "C Solo", "LFE Solo", "Ls Solo", "Rs Solo" })
        on += processor.valueTreeState.getRawParameterValue (id)->load() == 1.0f ? 1 : 0;
    return on;
}

bool isLevel (float dB) { return dB == -61.0f || (dB >= -100.0f && dB < 100.0f); }
} // namespace

TEST (ProcessorStress, AudioParametersStateAndMetersRunTogether)
{
    BrasqUpmixAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 21);

    std::atomic<bool> running { true };
    std::atomic<long> blocksProcessed { 0 }, parameterChanges { 0 };

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (6, blockSize);
                           juce::MidiBuffer midi;
                           juce::Random random (1);

                           while (running.load())
                           {
                               buffer.clear();
                               for (int ch = 0; ch < 2; ++ch)
                                   for (int i = 0; i < blockSize; ++i)
                                       buffer.setSample (ch, i, 0.5f * random.nextFloat() - 0.25f);

                               processor.processBlock (buffer, midi);
                               ++blocksProcessed;
                           } });

    // A host changes parameters and restores states one at a time: two
    // writers of the same parameter at once would leave even JUCE's own
    // raw value behind the parameter's.
    std::mutex hostCalls;

    std::thread automation ([&]
                            {
                                juce::Random random (2);

                                for (int index = 0; running.load(); index = (index + 1) % parameters.size())
                                {
                                    auto* parameter = parameters[index];
                                    const auto value = parameter->isBoolean() ? (random.nextBool() ? 1.0f : 0.0f) : random.nextFloat();
                                    {
                                        const std::lock_guard<std::mutex> lock (hostCalls);
                                        parameter->setValueNotifyingHost (value);
                                    }
                                    ++parameterChanges;
                                    std::this_thread::yield();
                                } });

    // This thread is the message thread: meters, the timers, and the state
    // saved and restored, where VST3 hosts call for it.
    int saves = 0, restores = 0;
    const StressRun run (runTime);

    while (run.goOn (blocksProcessed.load() > 100 && parameterChanges.load() > 100 && restores > 10))
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_TRUE (isLevel (processor.getInputPeakLevel (ch)));
            ASSERT_TRUE (isLevel (processor.getInputRmsLevel (ch)));
        }

        for (int ch = 0; ch < 6; ++ch)
        {
            ASSERT_TRUE (isLevel (processor.getPeakLevel (ch)));
            ASSERT_TRUE (isLevel (processor.getRmsLevel (ch)));
        }

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        ++saves;

        if (saves % 3 == 0)
        {
            const std::lock_guard<std::mutex> lock (hostCalls);
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
            ++restores;
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    running.store (false);
    audio.join();
    automation.join();

    // Let the message thread catch up with changes made elsewhere.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    EXPECT_GT (blocksProcessed.load(), 100);
    EXPECT_GT (parameterChanges.load(), 100);
    EXPECT_GT (restores, 10);
    EXPECT_GT (processor.getInputPeakLevel (0), -100.0f); // the meters saw the noise

    const auto on = solosSwitchedOn (processor);
    EXPECT_EQ (processor.getNumSolos(), on);
    EXPECT_EQ ((int) processor.valueTreeState.state.getProperty ("numSolos"), on);
}

namespace
{
// A saved state with the given Solo switches on, made by a processor of its
// own, so that switching between two of them changes the solos.
juce::MemoryBlock stateWithSolos (std::initializer_list<const char*> solos, float gain)
{
    BrasqUpmixAudioProcessor source;

    for (auto* id : solos)
        source.valueTreeState.getParameter (id)->setValueNotifyingHost (1.0f);

    auto* lfGain = source.valueTreeState.getParameter ("Lf Gain");
    lfGain->setValueNotifyingHost (lfGain->convertTo0to1 (gain));

    juce::MemoryBlock block;
    source.getStateInformation (block);
    return block;
}

void collectButtons (juce::Component& parent, std::vector<juce::Component::SafePointer<juce::Button>>& buttons)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
            buttons.emplace_back (button);

        collectButtons (*child, buttons);
    }
}
} // namespace

// As a VST3 host on Linux plays it: the host's UI thread, which is not the
// plug-in's message thread, saves and restores states (switching between two
// that differ in their solos) and finally destroys the instance; the audio
// thread processes and delivers automation of every parameter; the message
// thread runs the timers and an open editor whose buttons are clicked.
TEST (ProcessorStress, HostThreadSavesAndRestoresWhileEverythingElseRuns)
{
    const auto stateA = stateWithSolos ({ "Lf Solo", "C Solo" }, -6.0f);
    const auto stateB = stateWithSolos ({ "Rf Solo" }, 3.0f);

    auto processor = std::make_unique<BrasqUpmixAudioProcessor>();
    processor->prepareToPlay (sampleRate, blockSize);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());

    std::vector<juce::Component::SafePointer<juce::Button>> buttons;
    collectButtons (*editor, buttons);
    ASSERT_FALSE (buttons.empty());

    std::atomic<bool> running { true }, hostDone { false };
    std::atomic<long> blocksProcessed { 0 };
    const auto& parameters = processor->getParameters();

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (6, blockSize);
                           juce::MidiBuffer midi;
                           juce::Random random (4);

                           for (int index = 0; running.load(); index = (index + 1) % parameters.size())
                           {
                               auto* parameter = parameters[index];
                               parameter->setValueNotifyingHost (parameter->isBoolean() ? (random.nextBool() ? 1.0f : 0.0f) : random.nextFloat());

                               buffer.clear();
                               for (int ch = 0; ch < 2; ++ch)
                                   for (int i = 0; i < blockSize; ++i)
                                       buffer.setSample (ch, i, 0.5f * random.nextFloat() - 0.25f);

                               processor->processBlock (buffer, midi);
                               ++blocksProcessed;
                           } });

    int saves = 0, restores = 0;

    std::thread hostUi ([&]
                        {
                            const StressRun run (runTime);

                            for (int round = 0; run.goOn (blocksProcessed.load() > 100 && saves > 10 && restores > 10); ++round)
                            {
                                juce::MemoryBlock saved;
                                processor->getStateInformation (saved);
                                ++saves;

                                const auto& next = round % 3 == 0 ? saved : (round % 3 == 1 ? stateA : stateB);
                                processor->setStateInformation (next.getData(), (int) next.getSize());
                                ++restores;
                            }

                            hostDone.store (true); });

    juce::Random random (5);

    while (! hostDone.load())
    {
        if (auto* button = buttons[(size_t) random.nextInt ((int) buttons.size())].getComponent())
            button->triggerClick();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    hostUi.join();
    running.store (false);
    audio.join();

    EXPECT_GT (blocksProcessed.load(), 100);
    EXPECT_GT (saves, 10);
    EXPECT_GT (restores, 10);

    // The host closes the editor, the message thread catches up, and the
    // host destroys the instance on its own thread.
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    const auto on = solosSwitchedOn (*processor);
    EXPECT_EQ (processor->getNumSolos(), on);
    EXPECT_EQ ((int) processor->valueTreeState.state.getProperty ("numSolos"), on);

    std::thread ([&processor]
                 { processor.reset(); })
        .join();
}

// The host switches the output layout between 5.1 and stereo on its own
// thread, deactivating and preparing each time, while the open editor's
// channel-count alert checks the outputs on the message thread, at both of
// its timers. Afterwards the alert follows the layout last prepared.
TEST (ProcessorStress, HostChangesTheLayoutWhileTheEditorChecksTheOutputs)
{
    BrasqUpmixAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    MainEditor* mainEditor = nullptr;

    for (auto* child : editor->getChildren())
        if (auto* found = dynamic_cast<MainEditor*> (child))
            mainEditor = found;

    ASSERT_NE (mainEditor, nullptr);

    const auto prepareWith = [&processor] (const juce::AudioChannelSet& output)
    {
        auto layout = processor.getBusesLayout();
        layout.outputBuses.getReference (0) = output;
        processor.releaseResources();
        processor.setBusesLayout (layout);
        processor.prepareToPlay (sampleRate, blockSize);
    };

    std::atomic<bool> running { true };
    std::atomic<long> layoutChanges { 0 };

    std::thread host ([&]
                      {
                          for (int round = 0; running.load(); ++round)
                          {
                              prepareWith (round % 2 == 0 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::create5point1());
                              ++layoutChanges;
                          } });

    long checks = 0;
    const StressRun run (std::chrono::seconds (2));

    while (run.goOn (layoutChanges.load() > 10 && checks > 10))
    {
        mainEditor->timerCallback (MainEditor::alertCheckTimerId);
        mainEditor->timerCallback (MainEditor::alertPollTimerId);
        ++checks;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    running.store (false);
    host.join();

    EXPECT_GT (layoutChanges.load(), 10);
    EXPECT_GT (checks, 10);

    const auto alertShown = [mainEditor]
    { return mainEditor->isTimerRunning (MainEditor::alertPollTimerId); };

    prepareWith (juce::AudioChannelSet::stereo());
    mainEditor->timerCallback (MainEditor::alertCheckTimerId);
    EXPECT_TRUE (alertShown());

    prepareWith (juce::AudioChannelSet::create5point1());
    mainEditor->timerCallback (MainEditor::alertPollTimerId);
    EXPECT_FALSE (alertShown());
}
