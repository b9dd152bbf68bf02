// The four channel strips as the main editor builds them, with the positions
// of their children, for the strip tests.

#pragma once

#include "BrasqChannelSet.h"
#include "BrasqInputChannelSet.h"

#include <memory>

// Child positions in the order the strips add them.
struct StripChildren
{
    int sliderA, sliderB, gainLabelA, gainLabelB, meterA, meterB, peakDisplayA, peakDisplayB, linkButton, dBScale;
    int muteButtonA = -1, muteButtonB = -1, soloButtonA = -1, soloButtonB = -1;
};

struct StripKind
{
    const char* name;
    const char* gainIdA;
    const char* gainIdB;
    const char* muteIdA; // nullptr: the input strip
    const char* muteIdB;
    const char* soloIdA;
    const char* soloIdB;
    int chanA, chanB;
    const char* linkProperty; // nullptr: the strip has no link
    StripChildren children;

    // Built at the size the main editor gives every strip.
    std::unique_ptr<juce::Component> make (BrasqUpmixAudioProcessor& processor) const
    {
        std::unique_ptr<juce::Component> strip;

        if (muteIdA == nullptr)
            strip = std::make_unique<BrasqInputChannelSet> (processor, processor.getMouseOverTree(), gainIdA, gainIdB);
        else
            strip = std::make_unique<BrasqChannelSet> (processor, processor.getMouseOverTree(), chanA, chanB, linkProperty == nullptr, gainIdA, gainIdB, muteIdA, muteIdB, soloIdA, soloIdB);

        strip->setSize (113, 483);
        return strip;
    }
};

inline constexpr StripChildren inputChildren { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
inline constexpr StripChildren outputChildren { 0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 4, 5, 6, 7 };

inline const StripKind inputStrip { "input", "L In Gain", "R In Gain", nullptr, nullptr, nullptr, nullptr, 0, 1, "linkStateIn", inputChildren };
inline const StripKind frontStrip { "front", "Lf Gain", "Rf Gain", "Lf Mute", "Rf Mute", "Lf Solo", "Rf Solo", 0, 1, "linkStateLR", outputChildren };
inline const StripKind centreLfeStrip { "centre/LFE", "C Gain", "LFE Gain", "C Mute", "LFE Mute", "C Solo", "LFE Solo", 2, 3, nullptr, outputChildren };
inline const StripKind surroundStrip { "surround", "Ls Gain", "Rs Gain", "Ls Mute", "Rs Mute", "Ls Solo", "Rs Solo", 4, 5, "linkStateLsRs", outputChildren };

inline const StripKind* const allStrips[] = { &inputStrip, &frontStrip, &centreLfeStrip, &surroundStrip };
inline const StripKind* const linkedStrips[] = { &inputStrip, &frontStrip, &surroundStrip };

template <typename ComponentType = juce::Component>
ComponentType& childAt (juce::Component& strip, int index)
{
    return dynamic_cast<ComponentType&> (*strip.getChildComponent (index));
}
