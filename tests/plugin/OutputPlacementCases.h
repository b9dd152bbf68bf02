// Stereo content whose output channel the upmix fixes: a centred tone plays
// from C, a tone in one input alone from that side's surround, a low tone
// from LFE and a tone panned part way to one side from that side's front.
// Each case names the one output that must be louder than all five others,
// so that any two outputs swapped fail one case or another. Shared by the
// processor's tests and the tests through the bundle.

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace placement
{
enum Output
{
    Lf,
    Rf,
    C,
    LFE,
    Ls,
    Rs
};

inline const char* const outputNames[] = { "Lf", "Rf", "C", "LFE", "Ls", "Rs" };

struct Case
{
    const char* name;
    Output loudest;
    float left, right; // amplitudes of the same tone in each input
    double frequency;
};

// 0.207 / 0.5 places the tone where the front mask is fullest.
inline const std::vector<Case>& cases()
{
    static const std::vector<Case> table {
        { "centred tone", C, 0.5f, 0.5f, 1000.0 },
        { "left input alone", Ls, 0.5f, 0.0f, 1000.0 },
        { "right input alone", Rs, 0.0f, 0.5f, 1000.0 },
        { "low tone", LFE, 0.5f, 0.5f, 40.0 },
        { "tone panned part way left", Lf, 0.5f, 0.207f, 1000.0 },
        { "tone panned part way right", Rf, 0.207f, 0.5f, 1000.0 },
    };
    return table;
}

// Long enough for the upmix delay (8466 samples), the first gain ramps and
// the model's analysis window to fill; the last third is measured.
constexpr int inputLength = 30 * 1024;
constexpr int measuredFrom = 20 * 1024;

// The loudest output must beat every other by this much. The table's cases
// clear it by several dB; a swap brings the wrong output out on top.
constexpr float marginDb = 3.0f;

inline juce::AudioBuffer<float> input (const Case& c, double sampleRate, int numSamples = inputLength)
{
    juce::AudioBuffer<float> stereo (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto tone = (float) std::sin (2.0 * juce::MathConstants<double>::pi * c.frequency * i / sampleRate);
        stereo.setSample (0, i, c.left * tone);
        stereo.setSample (1, i, c.right * tone);
    }

    return stereo;
}

inline std::array<float, 6> levelsDb (const juce::AudioBuffer<float>& output, int from, int to)
{
    std::array<float, 6> levels {};

    for (int ch = 0; ch < 6; ++ch)
        levels[(size_t) ch] = juce::Decibels::gainToDecibels (output.getRMSLevel (ch, from, to - from), -200.0f);

    return levels;
}

// Checks that the case's output is the loudest of the six by the margin.
inline testing::AssertionResult isLoudestByMargin (const Case& c, const juce::AudioBuffer<float>& output, int from, int to)
{
    if (output.getNumChannels() < 6 || output.getNumSamples() < to)
        return testing::AssertionFailure() << "no six-channel output to measure";

    const auto levels = levelsDb (output, from, to);
    auto result = testing::AssertionSuccess();
    bool failed = false;

    for (int ch = 0; ch < 6; ++ch)
        if (ch != c.loudest && ! (levels[(size_t) c.loudest] >= levels[(size_t) ch] + marginDb))
            failed = true;

    if (! failed)
        return result;

    auto failure = testing::AssertionFailure() << outputNames[c.loudest] << " is not the loudest output by " << marginDb << " dB:";

    for (int ch = 0; ch < 6; ++ch)
        failure << " " << outputNames[ch] << " " << levels[(size_t) ch];

    return failure;
}
} // namespace placement
