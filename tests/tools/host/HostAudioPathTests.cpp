// The audio path through the real Lumeno.vst3, where JUCE's VST3 client sits
// between the host and the processor: the host's own bypass, and bus layouts
// whose extra channels the client hands over with whatever its scratch memory
// holds.

#include "../../plugin/AudioStreamSupport.h"
#include "../../plugin/OutputPlacementCases.h"
#include "OfflineRender.h"
#include "PluginLoader.h"

#include <gtest/gtest.h>

#include <malloc.h>

using namespace audiostream;

namespace
{
const juce::File bundle { LUMENO_VST3_BUNDLE };
// The latency the plug-in must report; while bypassed, the front pair must equal the input delayed
// by exactly this many samples.
constexpr int latency = 8192;

// Loads the bundle at 48 kHz, asks for one input and one output bus in the given sets, then
// prepares. A failed load records a non-fatal failure and returns null, because ASSERT cannot stop
// a function that returns a value; callers assert on the result.
std::unique_ptr<juce::AudioPluginInstance> loadPrepared (juce::AudioChannelSet input, juce::AudioChannelSet output, int blockSize)
{
    auto loaded = loadVst3Plugin (bundle, 48000.0, blockSize);
    EXPECT_NE (loaded.instance, nullptr) << loaded.error;

    if (loaded.instance == nullptr)
        return {};

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    // The layout is set before preparing so that preparation sees the requested channel counts; a
    // refused layout is only reported, and preparation still goes ahead.
    EXPECT_TRUE (loaded.instance->setBusesLayout (layout));
    loaded.instance->setRateAndBufferSizeDetails (48000.0, blockSize);
    loaded.instance->prepareToPlay (48000.0, blockSize);
    return std::move (loaded.instance);
}

// Returns the first parameter with the given name, or nullptr. It skips the processor's bypass
// parameter, because the client's host bypass carries the same name "Bypass" as the plug-in's own
// switch.
juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name && parameter != processor.getBypassParameter())
            return parameter;

    return nullptr;
}
} // namespace

TEST (HostAudioPath, EachOutputCarriesTheContentTheUpmixPlacesThere)
{
    // The processor's channel order as the host receives it from the
    // client's 5.1 bus.
    for (const auto& c : placement::cases())
    {
        SCOPED_TRACE (c.name);
        // A fresh instance for each case, so no state from an earlier case reaches the next.
        auto loaded = loadVst3Plugin (bundle, 48000.0, 512);
        ASSERT_NE (loaded.instance, nullptr) << loaded.error;

        RenderOptions options;
        options.blockSize = 512;
        const auto output = renderUpmix (*loaded.instance, placement::input (c, 48000.0), 48000.0, options);
        EXPECT_TRUE (placement::isLoudestByMargin (c, output, placement::measuredFrom, placement::inputLength));
    }
}

TEST (HostAudioPath, HostBypassKeepsTheLatencyAndSwitchesLikeTheBypassParameter)
{
    // on = 20480, off = 26624 and total = 36864, so bypass is held for 6144 samples.
    constexpr int frame = 1024, on = 20 * frame, off = on + 6 * frame, total = off + 10 * frame;
    const auto stereo = juce::AudioChannelSet::stereo(), surround = juce::AudioChannelSet::create5point1();

    // Two instances with the same setup: one is bypassed by the host, the other through its own
    // parameter, and their outputs must match sample for sample.
    auto viaHost = loadPrepared (stereo, surround, 512);
    auto viaParameter = loadPrepared (stereo, surround, 512);
    ASSERT_NE (viaHost, nullptr);
    ASSERT_NE (viaParameter, nullptr);
    auto* bypass = parameterNamed (*viaParameter, "Bypass");
    ASSERT_NE (bypass, nullptr);

    Stream stream;
    stream.blocks = steadyBlocks (total, 512);

    // The copies share the same blocks and differ only in how bypass is switched at the same two
    // positions.
    Stream hostStream = stream;
    hostStream.hostBypass.emplace_back (on, off);
    const auto hostOutput = play (*viaHost, hostStream);
    EXPECT_EQ (viaHost->getLatencySamples(), latency);

    Stream parameterStream = stream;
    parameterStream.actions.emplace_back (on, [bypass]
                                          { bypass->setValue (1.0f); });
    parameterStream.actions.emplace_back (off, [bypass]
                                          { bypass->setValue (0.0f); });
    const auto parameterOutput = play (*viaParameter, parameterStream);

    viaHost->releaseResources();
    viaParameter->releaseResources();

    // The same 0.05 s crossfade both ways, never a jump in time ...
    for (int ch = 0; ch < 6; ++ch)
        for (int i = 0; i < total; ++i)
            ASSERT_EQ (hostOutput.getSample (ch, i), parameterOutput.getSample (ch, i)) << "channel " << ch << " at " << i;

    // ... to the input delayed by exactly the reported latency, and silence.
    for (int i = on + 2400; i < off; ++i)
    {
        // This starts 2400 samples (0.05 s at 48 kHz) after bypass begins, once the crossfade is
        // over. For example, sample 22880 must equal the input at 14688.
        ASSERT_EQ (hostOutput.getSample (0, i), signal (0, i - latency)) << i;
        ASSERT_EQ (hostOutput.getSample (1, i), signal (1, i - latency)) << i;

        for (int ch = 2; ch < 6; ++ch)
            ASSERT_EQ (hostOutput.getSample (ch, i), 0.0f) << "channel " << ch << " at " << i;
    }

    // Back to the upmix: its outputs carry sound again.
    EXPECT_GT (hostOutput.getMagnitude (2, total - 2048, 2048), 1.0e-3f);
}

TEST (HostAudioPath, ChannelsTheUpmixDoesNotWriteAreSilentInEveryLayout)
{
    constexpr int blockSize = 64;

    for (const auto& c : unusualLayouts())
    {
        SCOPED_TRACE (c.name);

        // The client's channels come from fresh heap memory: fill every new
        // allocation with 0x7f bytes (about 3.4e38 as a float) meanwhile.
        mallopt (M_PERTURB, 0x80);
        // The fill is on only while the client allocates its channel buffers, and is turned off at
        // once so that later allocations are left alone.
        auto plugin = loadPrepared (c.input, c.output, blockSize);
        mallopt (M_PERTURB, 0);
        ASSERT_NE (plugin, nullptr);

        const int numInputs = c.input.size(), numOutputs = c.output.size();
        // These confirm that the odd layout was really accepted before its channels are judged.
        ASSERT_EQ (plugin->getTotalNumInputChannels(), numInputs);
        ASSERT_EQ (plugin->getTotalNumOutputChannels(), numOutputs);

        Stream stream;
        stream.blocks = steadyBlocks (40 * blockSize, blockSize);
        stream.inputChannels = numInputs;
        stream.outputChannels = numOutputs;
        const auto output = play (*plugin, stream);
        plugin->releaseResources();

        for (int ch = 0; ch < numOutputs; ++ch)
        {
            SCOPED_TRACE (ch);

            // With fewer than six outputs, a channel that has an input passes it through exactly.
            // With six or more, the first six carry the upmix and must only be finite. Every other
            // channel must be exactly silent: with eight outputs, channels 6 and 7.
            if (numOutputs < 6 && ch < numInputs)
            {
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_EQ (output.getSample (ch, i), signal (ch, i)) << i;
            }
            else if (numOutputs >= 6 && ch < 6)
            {
                // Upmix content is not compared here; the check only rejects values the unwritten
                // scratch memory could leak through as non-finite samples.
                EXPECT_TRUE (allFinite (output, ch, 0, output.getNumSamples()));
            }
            else
            {
                EXPECT_EQ (output.getMagnitude (ch, 0, output.getNumSamples()), 0.0f);
            }
        }
    }
}
