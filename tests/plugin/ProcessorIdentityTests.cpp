/*
 * Checks what the processor reports about itself right after construction: name, latency of 8192
 * samples, no MIDI, one unnamed program, stereo-in and 5.1-out default buses, which bus layouts it
 * accepts, its 21 parameters in order with ranges and defaults, and the shape of its state tree.
 * Each test builds its own processor and never calls prepareToPlay, so every value checked comes
 * from construction alone. The expected parameter order is built from the ParameterIDs arrays, and
 * the auxiliary tree types come from IDs.
 */
#include "ParameterLayout.h"
#include "PluginProcessor.h"
#include "ProcessorTestSupport.h"
#include "SharedConstants.h"

#include <gtest/gtest.h>

TEST (ProcessorIdentity, TrivialOverridesAndLatency)
{
    BrasqUpmixAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Lumeno");
    EXPECT_EQ (processor.getLatencySamples(), 8192);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    // "Bypass" appears below as an ordinary bool parameter, so the host-bypass slot stays null.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getNumSolos(), 0);

    EXPECT_EQ (processor.getMouseOverTree().getType(), IDs::MOUSEOVER);
    // Type is checked before value, because a var that is not an int could still compare equal to
    // 0.
    EXPECT_TRUE (processor.getMouseOverTree().getProperty (IDs::over).isInt());
    EXPECT_EQ ((int) processor.getMouseOverTree().getProperty (IDs::over), 0);
    EXPECT_EQ (processor.getPrefs().getType(), IDs::PREFERENCES);

    // No level before prepareToPlay.
    EXPECT_EQ (processor.getInputPeakLevel (0), -61.0f);
    // -61 is the meters' "no level" reading, which is distinct from the -100 that silence reads
    // after preparation.
    EXPECT_EQ (processor.getRmsLevel (0), -61.0f);
}

TEST (ProcessorIdentity, DefaultBusesAndEveryLayoutAccepted)
{
    BrasqUpmixAudioProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::create5point1());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());

    using Set = juce::AudioChannelSet;
    // These six pairs cover a mono input, a disabled input, a 5.1 input and a 7.1 output, and each
    // one must be accepted.
    const std::pair<Set, Set> layouts[] = {
        { Set::mono(), Set::stereo() },
        { Set::stereo(), Set::stereo() },
        { Set::mono(), Set::create5point1() },
        { Set::create5point1(), Set::create5point1() },
        { Set::stereo(), Set::create7point1() },
        { Set::disabled(), Set::create5point1() },
    };

    for (const auto& [in, out] : layouts)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        EXPECT_TRUE (processor.checkBusesLayoutSupported (layout)) << in.getDescription() << " -> " << out.getDescription();
    }
}

TEST (ProcessorIdentity, TwentyOneParametersInOrderWithRangesAndDefaults)
{
    BrasqUpmixAudioProcessor processor;
    const auto& parameters = processor.getParameters();

    juce::StringArray expectedIDs;
    // The order is gains, then mutes, then solos, then Bypass, which must match the processor's
    // parameter order index by index.
    for (const auto& id : ParameterIDs::gains)
        expectedIDs.add (id);
    for (const auto& id : ParameterIDs::mutes)
        expectedIDs.add (id);
    for (const auto& id : ParameterIDs::solos)
        expectedIDs.add (id);
    expectedIDs.add (ParameterIDs::bypass);

    // Pinning the joined string fixes the ID text itself, not only its agreement with the arrays.
    EXPECT_EQ (expectedIDs.joinIntoString (","),
               "L In Gain,R In Gain,Lf Gain,Rf Gain,C Gain,LFE Gain,Ls Gain,Rs Gain,"
               "Lf Mute,Rf Mute,C Mute,LFE Mute,Ls Mute,Rs Mute,"
               "Lf Solo,Rf Solo,C Solo,LFE Solo,Ls Solo,Rs Solo,Bypass");
    // 8 gains + 6 mutes + 6 solos + Bypass = 21.
    ASSERT_EQ (parameters.size(), 21);

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (expectedIDs[i].toStdString());

        EXPECT_EQ (parameter->getParameterID(), expectedIDs[i]);
        // A limit of 100 characters is long enough that no name is shortened, so the display name
        // must equal the ID.
        EXPECT_EQ (parameter->getName (100), expectedIDs[i]);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_TRUE (parameter->getLabel().isEmpty());
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_FALSE (parameter->isOrientationInverted());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);

        const auto& range = parameter->getNormalisableRange();

        // Indices 0 to 7 are the gains (two input, six output): dB floats from -60 to +12 in 0.1
        // steps, linear, defaulting to 0 dB (unity).
        if (i < 8)
        {
            ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
            EXPECT_EQ (range.start, -60.0f);
            EXPECT_EQ (range.end, 12.0f);
            EXPECT_EQ (range.interval, 0.1f);
            EXPECT_EQ (range.skew, 1.0f);
            EXPECT_FALSE (range.symmetricSkew);
            // The default is stored normalised, so it is mapped back to dB before comparing.
            EXPECT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), 0.0f);
        }
        else
        {
            ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
            EXPECT_EQ (parameter->getDefaultValue(), 0.0f);
        }

        // No value has been set yet, so each parameter sits at its default.
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue());
    }
}

TEST (ProcessorIdentity, StateTreeHasParamChildrenThenFourEmptyTrees)
{
    BrasqUpmixAudioProcessor processor;
    const auto& state = processor.valueTreeState.state;

    EXPECT_EQ (state.getType().toString(), "Parameters");
    // 21 PARAM children, one per parameter, plus 4 appended trees = 25.
    ASSERT_EQ (state.getNumChildren(), 25);

    for (int i = 0; i < 21; ++i)
        EXPECT_EQ (state.getChild (i).getType().toString(), "PARAM");

    // The appended trees follow the parameters in this order and start with no properties or
    // children.
    const char* appended[] = { "linkStateIn", "linkStateLR", "linkStateLsRs", "numSolos" };

    for (int i = 0; i < 4; ++i)
    {
        const auto child = state.getChild (21 + i);
        EXPECT_EQ (child.getType().toString(), appended[i]);
        EXPECT_EQ (child.getNumProperties(), 0);
        EXPECT_EQ (child.getNumChildren(), 0);
    }

    // numSolos exists only as a child tree, never as a property of the root.
    EXPECT_FALSE (state.hasProperty ("numSolos"));
}
