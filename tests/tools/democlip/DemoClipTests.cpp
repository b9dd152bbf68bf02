/*
 * Checks that the demo clip is a two-channel mix of the requested length that peaks at -1 dB. It
 * must be only partly correlated between its channels, and identical each time it is made with the
 * same arguments.
 */
#include "DemoClip.h"

#include <gtest/gtest.h>

namespace
{
// Gives the zero-lag normalised correlation of the two channels: 1 for identical channels, 0 for
// unrelated ones, and 0/0 when a channel is silent.
double correlation (const juce::AudioBuffer<float>& clip)
{
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (int i = 0; i < clip.getNumSamples(); ++i)
    {
        const double l = clip.getSample (0, i), r = clip.getSample (1, i);
        lr += l * r;
        ll += l * l;
        rr += r * r;
    }
    return lr / std::sqrt (ll * rr);
}
} // namespace

TEST (DemoClip, StereoMixWithCentreAndSidesPeakingAtMinusOneDb)
{
    const auto clip = makeDemoClip (44100.0, 3.0);
    ASSERT_EQ (clip.getNumChannels(), 2);
    ASSERT_EQ (clip.getNumSamples(), 3 * 44100);
    EXPECT_NEAR (clip.getMagnitude (0, clip.getNumSamples()), juce::Decibels::decibelsToGain (-1.0f), 1.0e-6f);

    // Partly shared between the channels (the centre), partly not (the
    // hard-panned parts and the ambience).
    const auto c = correlation (clip);
    EXPECT_GT (c, 0.2);
    EXPECT_LT (c, 0.9);

    // A second clip with the same arguments must match the first byte for byte.
    const auto again = makeDemoClip (44100.0, 3.0);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (clip.getReadPointer (ch), again.getReadPointer (ch), sizeof (float) * (size_t) clip.getNumSamples()), 0);
}
