/*
 * Checks that the processor counts its engaged solo switches, exposing the count through
 * getNumSolos and as an int numSolos property in the state tree, whether the changes come from the
 * message thread or from another thread.
 */
#include "PluginProcessor.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace testsupport;

namespace
{
juce::var storedNumSolos (BrasqUpmixAudioProcessor& processor)
{
    // Returns the raw var so callers can check its type as well as its value.
    return processor.valueTreeState.state.getProperty ("numSolos");
}
} // namespace

TEST (SoloCount, FollowsTheSoloSwitchesOnTheMessageThread)
{
    BrasqUpmixAudioProcessor processor;

    struct Step
    {
        const char* id;
        float value;
        int expected;
    };

    // Only solo switches move the count; repeating a value, muting or changing a gain leaves it as
    // it was.
    const Step steps[] = {
        { "Lf Solo", 1.0f, 1 },
        { "C Solo", 1.0f, 2 },
        { "C Solo", 1.0f, 2 }, // unchanged value: no callback
        { "Lf Solo", 0.0f, 1 },
        { "C Solo", 0.0f, 0 },
        { "Lf Mute", 1.0f, 0 },
        { "Rs Gain", 6.0f, 0 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.id) + " " + juce::String (step.value));
        setParameter (processor, step.id, step.value);
        EXPECT_EQ (processor.getNumSolos(), step.expected);
        // The int cast alone would also pass for a double or a string, so the stored type is
        // checked first.
        ASSERT_TRUE (storedNumSolos (processor).isInt());
        EXPECT_EQ ((int) storedNumSolos (processor), step.expected);
    }
}

TEST (SoloCount, ChangesFromAnotherThreadReachTheTreeAndTheSavedState)
{
    BrasqUpmixAudioProcessor processor;

    // Sets parameters off the message thread, where the tree cannot be written directly.
    std::thread automation ([&processor]
                            {
                                setParameter (processor, "Ls Solo", 1.0f);
                                setParameter (processor, "Rs Solo", 1.0f); });
    automation.join();

    EXPECT_EQ (processor.getNumSolos(), 2);

    // A save straight away already carries the count.
    const auto block = saveState (processor);
    // Skips the 8-byte header at the front of the saved block to reach the XML text.
    const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (block.getData()) + 8));
    EXPECT_TRUE (text.contains ("numSolos=\"2\"")) << text;

    std::thread release ([&processor]
                         { setParameter (processor, "Rs Solo", 0.0f); });
    release.join();
    // getNumSolos updates at once; the tree property can lag until the message thread runs.
    EXPECT_EQ (processor.getNumSolos(), 1);

    // The message thread catches up on its own.
    for (int i = 0; i < 50 && (int) storedNumSolos (processor) != 1; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    // The loop above pumps the dispatch loop up to 50 times for 20 ms each, about one second in
    // all, and stops early once the property reads 1.
    EXPECT_EQ ((int) storedNumSolos (processor), 1);
}
