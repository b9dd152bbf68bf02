#include "BrasqChannelMeter.h"

#include "SharedConstants.h"

namespace juce
{
BrasqChannelMeter::BrasqChannelMeter (std::function<float()>&& rmsSourceToUse, std::function<float()>&& peakSourceToUse)
    : rmsSource (std::move (rmsSourceToUse))
    , peakSource (std::move (peakSourceToUse))
{
    startTimer (levelTimerId, levelIntervalMs);
    startTimer (holdResetTimerId, holdResetIntervalMs);
}

BrasqChannelMeter::~BrasqChannelMeter()
{
    stopTimer (levelTimerId);
    stopTimer (holdResetTimerId);
}

void BrasqChannelMeter::timerCallback (int timerId)
{
    if (timerId == levelTimerId)
    {
        // != is true for NaN, so a NaN source repaints on every poll.
        const bool changed = peakSource() != peakLevel.load() || rmsSource() != rmsLevel.load();
        if (! changed)
            return;

        peakLevel.store (peakSource());
        rmsLevel.store (rmsSource());
        repaint();
    }
    else if (timerId == holdResetTimerId)
    {
        // Takes effect at the next repaint, which pulls the hold down to the current peak.
        heldPeak = -100.0f;
    }
}

void BrasqChannelMeter::paint (Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const Rectangle<float> scale { 0.0f, marginProportion * h, w, jmax (0.0f, h - 2.0f * marginProportion * h) };

    g.setColour (brasqColours::softblack);
    g.fillRoundedRectangle (scale, cornerSize);

    const float peak = peakLevel.load();
    if (! (peak > -60.0f))
        return;

    // -60 dB maps to 0.92 h and +12 dB to 0.04 h.
    const auto levelToY = [&] (float level)
    {
        return scale.getHeight() - (level + 60.0f) / 72.0f * (scale.getHeight() - scale.getY());
    };
    // A bar stands on the bottom of the scale; a NaN level draws none.
    const auto barFor = [&] (float level)
    {
        const float height = scale.getBottom() - levelToY (level);
        const float limited = height > 0.0f ? jmin (height, scale.getHeight()) : 0.0f;
        return Rectangle<float> { 0.0f, scale.getBottom() - limited, w, limited };
    };

    g.setColour (brasqColours::blueGrey);
    g.fillRoundedRectangle (barFor (peak), cornerSize);

    heldPeak = jmax (heldPeak, peak);

    // The mark may rise above the scale. Limiting it to just outside the
    // component changes nothing visible and keeps an infinite level from
    // overflowing the conversion to int.
    const float markY = jlimit (-2.0f, h, levelToY (heldPeak));
    g.setColour (brasqColours::blue);
    g.fillRoundedRectangle ({ 0.0f, (float) (int) markY, w, 2.0f }, cornerSize);

    g.setColour (brasqColours::brightGrey);
    g.fillRect (barFor (rmsLevel.load()));
}
} // namespace juce
