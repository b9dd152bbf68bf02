/*
 * Draws a column of dB labels beside the meters. Each label is centred at the height of its level
 * on a linear scale, from +12 dB at the top to -60 dB at the bottom, with a margin above and below
 * the scale.
 */
#include "DBLabels.h"

#include "DataFont.h"
#include "SharedConstants.h"

namespace
{
// Levels by label index; paint pairs index i here with dBLabels[i].
constexpr float labeldBValues[] = { 12.0f, 6.0f, 0.0f, -6.0f, -12.0f, -18.0f, -24.0f, -36.0f, -48.0f, -60.0f };
} // namespace

DBLabels::DBLabels()
{
    setBufferedToImage (true);
}

float DBLabels::getLabeldBValue (int index)
{
    return labeldBValues[index];
}

void DBLabels::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    juce::Rectangle<float> area { 0.0f, 0.0f, w, h };
    // jmax keeps the scale height at zero or above when the two margins exceed a tiny component's
    // height.
    juce::Rectangle<float> scaleArea { 0.0f, marginProportion * h, w, juce::jmax (0.0f, h - 2.0f * marginProportion * h) };

    // The text follows the width; the boxes keep the data font's height.
    g.setFont (juce::Font (getRoboto()).withPointHeight (0.45f * w));
    g.setColour (brasqColours::brightGrey);

    for (int i = 0; i < dBLabels.size(); ++i)
        drawdBDataPoints (i, area, scaleArea, g);
}

juce::Rectangle<int> DBLabels::getLabelBox (int index, int textWidth, juce::Rectangle<float> area, juce::Rectangle<float> scaleArea)
{
    // A level of -6 gives p = 54/72 = 0.75; in a 400-high area with a 368-high scale, the centre
    // lands at 16 + 0.25 × 368 = 108.
    const float p = (getLabeldBValue (index) + 60.0f) / 72.0f;
    const float centreY = (area.getHeight() - scaleArea.getHeight()) / 2.0f + (1.0f - p) * scaleArea.getHeight();
    const float x = area.getX() + area.getWidth() / 2.0f - (float) textWidth / 2.0f;
    const float fontHeight = getDataFont().getHeight();

    return { (int) x, (int) (centreY - fontHeight / 2.0f), textWidth, (int) fontHeight };
}

void DBLabels::drawdBDataPoints (int index, juce::Rectangle<float>& area, juce::Rectangle<float>& scaleArea, juce::Graphics& g)
{
    const auto& text = dBLabels[index];
    const int textWidth = g.getCurrentFont().getStringWidth (text);

    g.drawFittedText (text, getLabelBox (index, textWidth, area, scaleArea), juce::Justification::centred, 1);
}
