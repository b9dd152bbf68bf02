/*
 * Builds the input panel for the left and right inputs, with the same flow as the output strips:
 * faders tied to the processor's gain parameters, meters and peak readouts polling input levels 0
 * and 1, and a link toggle that is always present. Each mouse move inside reports the child under
 * the pointer, with fixed help indices, to the shared mouse-over tree; leaving clears it. Layout,
 * captions and gain-label following use the shared channelStrip helpers.
 */
#include "BrasqInputChannelSet.h"

namespace
{
// Property read by the input link toggle, built once at static initialisation.
const juce::Identifier linkStateIn { "linkStateIn" };
}

// Both gain ids must name existing parameters, since getParameter's result is dereferenced;
// linkToggle is built after linkButton, which it takes by reference.
BrasqInputChannelSet::BrasqInputChannelSet (BrasqUpmixAudioProcessor& processor, juce::ValueTree mouseOverTreeToUse, juce::StringRef gainIdA, juce::StringRef gainIdB)
    : audioProcessor (processor)
    , mouseOverTree (mouseOverTreeToUse)
    , sliderA (*processor.valueTreeState.getParameter (gainIdA))
    , sliderB (*processor.valueTreeState.getParameter (gainIdB))
    , sliderAttachmentA (processor.valueTreeState, juce::String (gainIdA), sliderA)
    , sliderAttachmentB (processor.valueTreeState, juce::String (gainIdB), sliderB)
    , meterA ([this]
              { return audioProcessor.getInputRmsLevel (0); },
              [this]
              { return audioProcessor.getInputPeakLevel (0); })
    , meterB ([this]
              { return audioProcessor.getInputRmsLevel (1); },
              [this]
              { return audioProcessor.getInputPeakLevel (1); })
    , peakDisplayA ([this]
                    { return audioProcessor.getInputPeakLevel (0); })
    , peakDisplayB ([this]
                    { return audioProcessor.getInputPeakLevel (1); })
    , linkToggle (processor, linkButton, linkStateIn)
{
    // Receiving children's mouse events makes mouseMove fire anywhere in the panel.
    addMouseListener (this, true);

    for (auto* child : std::initializer_list<juce::Component*> { &sliderA, &sliderB, &gainLabelA, &gainLabelB, &meterA, &meterB, &peakDisplayA, &peakDisplayB, &linkButton, &dBScale })
        addAndMakeVisible (child);

    sliderA.addListener (this);
    sliderB.addListener (this);

    // Undone in the destructor because lookAndFeel, the last member, is destroyed before these
    // controls.
    gainLabelA.setLookAndFeel (&lookAndFeel);
    gainLabelB.setLookAndFeel (&lookAndFeel);
    linkButton.setLookAndFeel (&lookAndFeel);

    channelStrip::setUpGainLabels ({ sliderA, sliderB, gainLabelA, gainLabelB, linkButton });
}

BrasqInputChannelSet::~BrasqInputChannelSet()
{
    sliderA.removeListener (this);
    sliderB.removeListener (this);

    gainLabelA.setLookAndFeel (nullptr);
    gainLabelB.setLookAndFeel (nullptr);
    linkButton.setLookAndFeel (nullptr);
}

void BrasqInputChannelSet::mouseMove (const juce::MouseEvent&)
{
    if (! mouseInside)
        return;

    // The meter pair shares help index 32, the same index the output strips use for theirs.
    channelStrip::reportHover (mouseOverTree,
                               { { &peakDisplayA, nullptr, true, 1 },
                                 { &peakDisplayB, nullptr, true, 2 },
                                 { &meterA, &meterB, false, 32 },
                                 { &sliderA, &gainLabelA, false, 3 },
                                 { &sliderB, &gainLabelB, false, 4 },
                                 { &linkButton, nullptr, false, 5 } });
}

void BrasqInputChannelSet::mouseEnter (const juce::MouseEvent&)
{
    mouseInside = true;
}

void BrasqInputChannelSet::mouseExit (const juce::MouseEvent&)
{
    channelStrip::clearHover (mouseOverTree);
    mouseInside = false;
}

void BrasqInputChannelSet::paint (juce::Graphics& g)
{
    // Fixed captions for the two inputs.
    channelStrip::drawCaptions (g, getWidth(), getHeight(), "L", "R", channelStrip::CaptionBoxes::widthOfFirst);
}

void BrasqInputChannelSet::resized()
{
    // Unlike the output strips, the link button always gets bounds here.
    channelStrip::placeChildren (channelStrip::computeLayout (getWidth(), getHeight()),
                                 { sliderA, meterA, sliderB, meterB, dBScale, gainLabelA, gainLabelB, peakDisplayA, peakDisplayB, &linkButton });
}

void BrasqInputChannelSet::sliderValueChanged (juce::Slider* slider)
{
    channelStrip::followGain ({ sliderA, sliderB, gainLabelA, gainLabelB, linkButton }, slider);
}
