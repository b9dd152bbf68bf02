// A vertical level meter for one channel: a peak bar, an RMS bar over it and
// a mark that holds the highest peak for a while. It polls its two value
// sources and repaints only when a level changes.

#pragma once

#include <atomic>
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
class BrasqChannelMeter : public Component, public MultiTimer
{
public:
    enum TimerIds
    {
        levelTimerId = 0,
        holdResetTimerId = 1
    };

    static constexpr int levelIntervalMs = 20;
    static constexpr int holdResetIntervalMs = 800;

    // Both sources return a level in dB and must not be empty.
    BrasqChannelMeter (std::function<float()>&& rmsSource, std::function<float()>&& peakSource);
    ~BrasqChannelMeter() override;

    void paint (Graphics&) override;
    void resized() override {}
    void timerCallback (int timerId) override;

private:
    std::function<float()> rmsSource;
    std::function<float()> peakSource;
    std::atomic<float> peakLevel { -60.0f };
    std::atomic<float> rmsLevel { -60.0f };
    float cornerSize = 2.0f;
    float heldPeak = -60.0f;
    float marginProportion = 0.04f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrasqChannelMeter)
};
} // namespace juce
