// The surround scope: the output peak levels of Lf, Rf, C, Ls and Rs drawn
// as one closed shape over a polar grid, each channel in the direction of
// its loudspeaker. The LFE is not shown.

#pragma once

#include "PluginProcessor.h"

#include <atomic>

// Geometry shared by the scope and its grid, for a component of the given
// bounds: the 0 dB circle has radius 0.4 × the shorter side, a level in dB
// lies at (dB + 36) / 36 of that radius (at the centre below −36 dB), and
// directions are degrees clockwise from straight up.
struct SurroundScopeGeometry
{
    explicit SurroundScopeGeometry (juce::Rectangle<float> bounds);

    float distanceFor (float dB) const;
    juce::Point<float> pointAt (float distance, float degrees) const;
    juce::Rectangle<float> zeroDbArea() const;

    juce::Point<float> centre;
    float side; // the shorter side, m
    float radius; // the 0 dB circle
    float gap; // spacing of the channel labels from the circle
};

// Point height of the dB circle labels, for the 0 dB circle's square.
float dBLabelPointHeight (juce::Rectangle<float> zeroDbArea);

// Output peak levels in dB of the five channels the scope shows.
struct SurroundLevels
{
    float lf, rf, c, ls, rs;
};

// The closed shape through the five channel points, with a quadratic
// segment between neighbours bent through a point halfway in direction and
// distance.
juce::Path createSurroundShape (const SurroundScopeGeometry& geometry, const SurroundLevels& levels);

// The grid: the 0 dB circle, four dB circles with their labels and the five
// spokes with the channel names. Cached as an image; it lies over the shape.
class BrasqSurroundBackground : public juce::Component
{
public:
    BrasqSurroundBackground();
    ~BrasqSurroundBackground() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void drawdBCircle (float dB, juce::Rectangle<float> area, juce::Graphics& g);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrasqSurroundBackground)
};

class BrasqSurroundScope : public juce::Component, public juce::Timer
{
public:
    BrasqSurroundScope (BrasqUpmixAudioProcessor& audioProcessor, juce::ValueTree mouseOverTree);
    ~BrasqSurroundScope() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Polls the five peaks; true (after storing them afresh) when one changed.
    bool checkForRepaint();
    void updatePeakLevels();

private:
    SurroundLevels readLevels();

    BrasqUpmixAudioProcessor& audioProcessor;
    juce::ValueTree mouseOverTree;
    BrasqSurroundBackground background;
    std::atomic<float> lfPeak { 0.0f }, rfPeak { 0.0f }, cPeak { 0.0f }, lsPeak { 0.0f }, rsPeak { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrasqSurroundScope)
};
