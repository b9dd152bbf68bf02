// The real Lumeno.vst3, loaded through the offline host as a DAW loads it.

#include "OfflineRender.h"
#include "PluginLoader.h"
#include "PluginReport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Every test loads this one bundle path, so all of them check the same built plugin.
const juce::File bundle { LUMENO_VST3_BUNDLE };

// Input position m comes out of the upmix at m + 8466: one 1024-sample
// frame in the frame adapter plus the model's 7442.
constexpr int upmixDelay = 8466;
// The latency the host should see is 274 samples less than upmixDelay (8466 − 8192), so a host's
// delay compensation leaves a 274-sample residual delay.
constexpr int reportedLatency = 8192;

// EXPECT_NE is used rather than ASSERT_NE because gtest's fatal assertions only work in functions
// returning void. A failed load is therefore recorded, but the function still returns, and callers
// must check for null themselves.
std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize)
{
    auto loaded = loadVst3Plugin (bundle, sampleRate, blockSize);
    EXPECT_NE (loaded.instance, nullptr) << loaded.error;
    return std::move (loaded.instance);
}

// Returns an empty buffer with no channels when the plugin does not load. The callers' ASSERT_EQ
// on six channels then stops the test instead of reading a missing buffer.
juce::AudioBuffer<float> rawRender (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize, int extraSamples)
{
    auto plugin = load (sampleRate, blockSize);
    if (plugin == nullptr)
        return {};

    RenderOptions options;
    options.blockSize = blockSize;
    options.extraSamples = extraSamples;
    return renderUpmix (*plugin, input, sampleRate, options);
}

// std::max_element keeps the first of equal maxima, so a tie reports the earliest index. An empty
// channel yields 0, because the end pointer minus data is 0.
int loudestSample (const juce::AudioBuffer<float>& audio, int channel)
{
    const auto* data = audio.getReadPointer (channel);
    return (int) (std::max_element (data, data + audio.getNumSamples(), [] (float a, float b)
                                    { return std::abs (a) < std::abs (b); })
                  - data);
}
} // namespace

TEST (HostIntegration, HostSeesLumenosIdentityBusesAndLatency)
{
    auto loaded = loadVst3Plugin (bundle, 48000.0, 512);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    // The instance is prepared at the same rate and block size before it is inspected, so the
    // reported latency is read from a prepared plugin. Its resources are released straight after,
    // because only the report is checked.
    ASSERT_TRUE (prepareForUpmix (*loaded.instance, 48000.0, 512));
    const auto report = inspectPlugin (loaded.description, *loaded.instance);
    loaded.instance->releaseResources();

    EXPECT_EQ (report.name, "Lumeno");
    EXPECT_EQ (report.vendor, "Brasq Audio");
    EXPECT_EQ (report.version, "0.7.1");
    EXPECT_EQ (report.category, "Fx");
    EXPECT_EQ (report.format, "VST3");
    // The latency is checked against reportedLatency, not upmixDelay. The host is told 8192 even
    // though an impulse arrives 8466 samples late.
    EXPECT_EQ (report.latencySamples, reportedLatency);
    EXPECT_EQ (report.tailSeconds, 0.0);
    EXPECT_FALSE (report.acceptsMidi);
    EXPECT_FALSE (report.producesMidi);

    // Bus order matters: index 0 must be the stereo input and index 1 the six-channel output.
    ASSERT_EQ (report.buses.size(), 2u);
    EXPECT_TRUE (report.buses[0].isInput);
    EXPECT_EQ (report.buses[0].name, "Input");
    EXPECT_EQ (report.buses[0].numChannels, 2);
    EXPECT_FALSE (report.buses[1].isInput);
    EXPECT_EQ (report.buses[1].name, "Output");
    EXPECT_EQ (report.buses[1].numChannels, 6);
}

TEST (HostIntegration, HostSeesTheParametersInOrderPlusItsOwnBypass)
{
    auto loaded = loadVst3Plugin (bundle, 48000.0, 512);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    const auto report = inspectPlugin (loaded.description, *loaded.instance);

    const juce::StringArray gains { "L In Gain", "R In Gain", "Lf Gain", "Rf Gain", "C Gain", "LFE Gain", "Ls Gain", "Rs Gain" };
    const juce::StringArray switches { "Lf Mute", "Rf Mute", "C Mute", "LFE Mute", "Ls Mute", "Rs Mute", "Lf Solo", "Rf Solo", "C Solo", "LFE Solo", "Ls Solo", "Rs Solo", "Bypass" };

    // Twenty-one of the plugin's own parameters plus the host's bypass, which must come last.
    ASSERT_EQ (report.parameters.size(), 22u);
    juce::StringArray ids;

    // The loop stops before index 21 so that the host bypass, which has different rules, is
    // checked on its own below.
    for (size_t i = 0; i < 21; ++i)
    {
        const auto& p = report.parameters[i];
        const auto isGain = i < 8;
        // Indices 0–7 come from gains and 8–20 from switches. For example, i = 20 gives
        // switches[12], the plugin's own "Bypass", which is separate from the host bypass.
        EXPECT_EQ (p.name, isGain ? gains[(int) i] : switches[(int) i - 8]) << i;
        EXPECT_TRUE (p.automatable) << p.name;
        EXPECT_FALSE (p.hostBypass) << p.name;
        ids.add (p.id);

        if (isGain)
        {
            // -60 to +12 dB, default 0 dB, shown to 0.1 dB.
            EXPECT_EQ (p.minText.getFloatValue(), -60.0f) << p.name;
            EXPECT_EQ (p.maxText.getFloatValue(), 12.0f) << p.name;
            EXPECT_EQ (p.defaultText.getFloatValue(), 0.0f) << p.name;
            // On a linear −60…+12 dB range, 0 dB normalises to (0 + 60) / 72 ≈ 0.8333.
            EXPECT_NEAR (p.defaultValue, 60.0f / 72.0f, 1.0e-6f) << p.name;
        }
        else
        {
            EXPECT_EQ (p.numSteps, 2) << p.name;
            EXPECT_EQ (p.defaultValue, 0.0f) << p.name;
            EXPECT_EQ (p.minText, "Off") << p.name;
            EXPECT_EQ (p.maxText, "On") << p.name;
        }
    }

    // Two parameters sharing a VST3 ID would mix up a host's automation.
    ids.removeDuplicates (false);
    // removeDuplicates (false) compares case-sensitively, so the count stays at 21 only if every
    // ID differs exactly.
    EXPECT_EQ (ids.size(), 21);

    // The VST3 client's own bypass, under its usual ID 'byps'.
    const auto& bypass = report.parameters[21];
    EXPECT_TRUE (bypass.hostBypass);
    EXPECT_EQ (bypass.id, juce::String (0x62797073u));
    EXPECT_EQ (bypass.numSteps, 2);
    EXPECT_EQ (bypass.defaultValue, 0.0f);
}

TEST (HostIntegration, GainTextsFollowTheirSteps)
{
    auto loaded = loadVst3Plugin (bundle, 48000.0, 512);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    // Index 0 is "L In Gain" in the order checked by the test above.
    auto* gain = loaded.instance->getParameters()[0];

    // Linear from -60 to +12 dB (skew 1), shown to 0.1 dB.
    EXPECT_EQ (gain->getText (0.5f, 64), "-24.0");
    // 2.34 dB must round down to "2.3" and −7.06 dB must round away from zero to "−7.1". This pins
    // the one-decimal rounding at both signs.
    EXPECT_EQ (gain->getText ((2.34f + 60.0f) / 72.0f, 64), "2.3");
    EXPECT_EQ (gain->getText ((-7.06f + 60.0f) / 72.0f, 64), "-7.1");
}

TEST (HostIntegration, ImpulseComesOutDelayedBy8466Samples)
{
    constexpr double sampleRate = 48000.0;
    constexpr int impulseAt = 3000;
    juce::AudioBuffer<float> input (2, 6000);
    input.clear();
    input.setSample (0, impulseAt, 1.0f); // left only: steered to Lf

    // The render asks for upmixDelay + 4096 extra samples so the arrival at 11466 and the symmetry
    // check out to k = 1998 after it stay well inside the output.
    const auto output = rawRender (input, sampleRate, 512, upmixDelay + 4096);
    ASSERT_EQ (output.getNumChannels(), 6);

    // 3000 + 8466 = 11466.
    const auto arrival = impulseAt + upmixDelay;
    EXPECT_EQ (loudestSample (output, 0), arrival); // Lf

    // The LFE path is linear and symmetric about its delay.
    constexpr int lfe = 3;
    ASSERT_EQ (loudestSample (output, lfe), arrival);
    const auto peakLfe = std::abs (output.getSample (lfe, arrival));
    ASSERT_GT (peakLfe, 0.0f);
    // The lags run from 1 to 1998 in steps of 37, reaching back only to 9468 before the arrival.
    // Each pair may differ by at most 1e-5 of the peak.
    for (int k = 1; k < 2000; k += 37)
        EXPECT_NEAR (output.getSample (lfe, arrival + k), output.getSample (lfe, arrival - k), 1.0e-5f * peakLfe) << k;
}

TEST (HostIntegration, OutputDoesNotDependOnTheBlockSize)
{
    for (auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        // A short mix with a centred tone, a left-only tone, a right-only
        // tone, a low bass and uncorrelated noise, so that all six outputs
        // carry signal.
        juce::Random random (1234);
        // The Random is reseeded with 1234 inside the rate loop, so every sample rate gets the
        // same noise sequence.
        juce::AudioBuffer<float> input (2, 12000);
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const auto t = i / sampleRate;
            const auto centre = 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t);
            const auto bass = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 50.0 * t);
            const auto left = 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 1500.0 * t);
            const auto right = 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 2500.0 * t);
            // The noise is scaled to ±0.025 and drawn separately for each channel, which keeps the
            // two channels partly uncorrelated.
            input.setSample (0, i, (float) (centre + bass + left + 0.05 * (random.nextFloat() - 0.5f)));
            input.setSample (1, i, (float) (centre + bass + right + 0.05 * (random.nextFloat() - 0.5f)));
        }

        // One frame past the delay leaves the tail of every input sample inside the render.
        const auto extra = upmixDelay + 1024;
        // A 32-sample block is the reference. The other sizes include 1000, which does not divide
        // the 1024-sample frame, so partial frames across block edges are exercised.
        const auto reference = rawRender (input, sampleRate, 32, extra);
        ASSERT_EQ (reference.getNumChannels(), 6);

        // A silent channel would make the exact comparison below pass trivially, so each channel
        // must first carry some signal.
        for (int ch = 0; ch < 6; ++ch)
            EXPECT_GT (reference.getMagnitude (ch, 0, reference.getNumSamples()), 1.0e-4f) << "channel " << ch << " at " << sampleRate;

        for (int blockSize : { 64, 256, 1000, 4096 })
        {
            const auto output = rawRender (input, sampleRate, blockSize, extra);
            ASSERT_EQ (output.getNumSamples(), reference.getNumSamples());

            // memcmp demands bit-identical floats, so even a rounding difference that depends on
            // block size fails the test.
            for (int ch = 0; ch < 6; ++ch)
                EXPECT_EQ (std::memcmp (output.getReadPointer (ch), reference.getReadPointer (ch), sizeof (float) * (size_t) output.getNumSamples()), 0)
                    << "channel " << ch << ", block " << blockSize << " at " << sampleRate;
        }
    }
}

TEST (HostIntegration, DelayCompensationRemovesTheReportedLatency)
{
    juce::AudioBuffer<float> input (2, 4000);
    input.clear();
    input.setSample (0, 1000, 1.0f);

    auto plugin = load (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    RenderOptions options;
    options.blockSize = 256;
    options.extraSamples = 2000;
    // With compensation the output length is 4000 + 2000 = 6000, as asserted below. The peak is
    // expected 8192 samples earlier than in the raw render.
    options.compensateLatency = true;
    const auto output = renderUpmix (*plugin, input, 48000.0, options);

    ASSERT_EQ (output.getNumSamples(), 6000);
    // 1000 + 8466 − 8192 = 1274, on channel 3, the LFE.
    EXPECT_EQ (loudestSample (output, 3), 1000 + upmixDelay - reportedLatency);
}
