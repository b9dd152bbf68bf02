/*
 * Builds the panel of one output channel pair, tying its faders and mute and solo buttons to the
 * processor's parameters and its meters and peak readouts to that pair's levels. The first channel
 * index picks the strip's help indices and its link property: 0 for the front pair, 2 for
 * centre/LFE, 4 for surround. While the pointer is inside, each mouse move reports which child
 * lies under it to the shared mouse-over tree, with that strip's help index, and leaving clears
 * it. Layout, captions and keeping the gain labels in step with the faders go through the shared
 * channelStrip helpers.
 */
#include "BrasqChannelSet.h"

#include "SharedConstants.h"

namespace
{
// Help indices of one strip, by the strip's first channel.
struct HelpIndices
{
    // One help index per control; mouseMove reads each by name.
    int peakDisplayA, peakDisplayB, muteButtonA, soloButtonA, muteButtonB, soloButtonB, gainA, gainB, linkButton;
};

// Only first channels 0, 2 and 4 have indices; any other gives null, and mouseMove then reports
// nothing.
const HelpIndices* helpIndicesFor (int chanA)
{
    static constexpr HelpIndices front { 6, 7, 8, 9, 10, 11, 12, 13, 14 };
    // Its linkButton index is never used with a control: mouseMove passes a null link component
    // for this strip.
    static constexpr HelpIndices centreLfe { 16, 15, 19, 20, 17, 18, 22, 21, 0 };
    static constexpr HelpIndices surround { 23, 24, 25, 26, 27, 28, 29, 30, 31 };

    switch (chanA)
    {
        case 0:
            return &front;
        case 2:
            return &centreLfe;
        case 4:
            return &surround;
        default:
            return nullptr;
    }
}

// The link toggle of the front and surround pairs; the centre/LFE pair has
// none (an invalid identifier).
juce::Identifier linkPropertyFor (int chanA)
{
    static const juce::Identifier linkStateLR { "linkStateLR" };
    static const juce::Identifier linkStateLsRs { "linkStateLsRs" };

    if (chanA == 0)
        return linkStateLR;

    if (chanA == 4)
        return linkStateLsRs;

    // Every other first channel, 2 included, gets the invalid identifier, which leaves linkToggle
    // empty.
    return {};
}
} // namespace

// Each gain id must name an existing parameter, since getParameter's result is dereferenced; the
// meter and readout lambdas capture this and read chanA or chanB on each poll, both set earlier in
// the list.
BrasqChannelSet::BrasqChannelSet (BrasqUpmixAudioProcessor& processor,
                                  juce::ValueTree mouseOverTreeToUse,
                                  int channelA,
                                  int channelB,
                                  bool shouldHideLink,
                                  juce::StringRef gainIdA,
                                  juce::StringRef gainIdB,
                                  juce::StringRef muteIdA,
                                  juce::StringRef muteIdB,
                                  juce::StringRef soloIdA,
                                  juce::StringRef soloIdB)
    : audioProcessor (processor)
    , mouseOverTree (mouseOverTreeToUse)
    , chanA (channelA)
    , chanB (channelB)
    , hideLink (shouldHideLink)
    , sliderA (*processor.valueTreeState.getParameter (gainIdA))
    , sliderB (*processor.valueTreeState.getParameter (gainIdB))
    , sliderAttachmentA (processor.valueTreeState, juce::String (gainIdA), sliderA)
    , sliderAttachmentB (processor.valueTreeState, juce::String (gainIdB), sliderB)
    , muteAttachmentA (processor.valueTreeState, juce::String (muteIdA), muteButtonA)
    , muteAttachmentB (processor.valueTreeState, juce::String (muteIdB), muteButtonB)
    , soloAttachmentA (processor.valueTreeState, juce::String (soloIdA), soloButtonA)
    , soloAttachmentB (processor.valueTreeState, juce::String (soloIdB), soloButtonB)
    , meterA ([this]
              { return audioProcessor.getRmsLevel (chanA); },
              [this]
              { return audioProcessor.getPeakLevel (chanA); })
    , meterB ([this]
              { return audioProcessor.getRmsLevel (chanB); },
              [this]
              { return audioProcessor.getPeakLevel (chanB); })
    , peakDisplayA ([this]
                    { return audioProcessor.getPeakLevel (chanA); })
    , peakDisplayB ([this]
                    { return audioProcessor.getPeakLevel (chanB); })
{
    // Listening to its children's mouse events too lets mouseMove fire while the pointer is over
    // any control in the strip.
    addMouseListener (this, true);

    // The link button is added in the centre/LFE strip too; it never gets bounds there.
    for (auto* child : std::initializer_list<juce::Component*> { &sliderA, &sliderB, &gainLabelA, &gainLabelB, &muteButtonA, &muteButtonB, &soloButtonA, &soloButtonB, &meterA, &meterB, &peakDisplayA, &peakDisplayB, &linkButton, &dBScale })
        addAndMakeVisible (child);

    // Both faders report here, so moving either reaches sliderValueChanged and the linked gain
    // follows.
    sliderA.addListener (this);
    sliderB.addListener (this);

    // The destructor clears the look-and-feel of the same controls; it must, since lookAndFeel is
    // the last member and so is destroyed before them.
    for (auto* child : std::initializer_list<juce::Component*> { &gainLabelA, &gainLabelB, &muteButtonA, &soloButtonA, &muteButtonB, &soloButtonB, &linkButton })
        child->setLookAndFeel (&lookAndFeel);

    channelStrip::setUpGainLabels ({ sliderA, sliderB, gainLabelA, gainLabelB, linkButton });

    // Only the front and surround pairs get a toggle; whether the button is shown is decided
    // separately, by hideLink.
    if (const auto linkProperty = linkPropertyFor (chanA); linkProperty.isValid())
        linkToggle.emplace (audioProcessor, linkButton, linkProperty);
}

BrasqChannelSet::~BrasqChannelSet()
{
    sliderA.removeListener (this);
    sliderB.removeListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &gainLabelA, &gainLabelB, &muteButtonA, &soloButtonA, &muteButtonB, &soloButtonB, &linkButton })
        child->setLookAndFeel (nullptr);
}

void BrasqChannelSet::mouseMove (const juce::MouseEvent&)
{
    // Moves seen before mouseEnter, or after mouseExit, report nothing.
    if (! mouseInside)
        return;

    const auto* help = helpIndicesFor (chanA);

    if (help == nullptr)
        return;

    // The centre/LFE strip has no link row.
    const juce::Component* link = linkPropertyFor (chanA).isValid() ? &linkButton : nullptr;

    channelStrip::reportHover (mouseOverTree,
                               { { &peakDisplayA, nullptr, true, help->peakDisplayA },
                                 { &peakDisplayB, nullptr, true, help->peakDisplayB },
                                 { &meterA, &meterB, false, 32 },
                                 { &muteButtonA, nullptr, false, help->muteButtonA },
                                 { &soloButtonA, nullptr, false, help->soloButtonA },
                                 { &muteButtonB, nullptr, false, help->muteButtonB },
                                 { &soloButtonB, nullptr, false, help->soloButtonB },
                                 { &sliderA, &gainLabelA, false, help->gainA },
                                 { &sliderB, &gainLabelB, false, help->gainB },
                                 { link, nullptr, false, help->linkButton } });
}

void BrasqChannelSet::mouseEnter (const juce::MouseEvent&)
{
    mouseInside = true;
}

void BrasqChannelSet::mouseExit (const juce::MouseEvent&)
{
    // The hover entry is cleared first, then further moves are ignored.
    channelStrip::clearHover (mouseOverTree);
    mouseInside = false;
}

void BrasqChannelSet::paint (juce::Graphics& g)
{
    channelStrip::drawCaptions (g, getWidth(), getHeight(), channelLabels[chanA], channelLabels[chanB], channelStrip::CaptionBoxes::ownWidths);
}

void BrasqChannelSet::resized()
{
    // With hideLink the button gets a null slot and so no bounds.
    channelStrip::placeChildren (channelStrip::computeLayout (getWidth(), getHeight()),
                                 { sliderA, meterA, sliderB, meterB, dBScale, gainLabelA, gainLabelB, peakDisplayA, peakDisplayB, hideLink ? nullptr : &linkButton, &muteButtonA, &soloButtonA, &muteButtonB, &soloButtonB });
}

void BrasqChannelSet::sliderValueChanged (juce::Slider* slider)
{
    channelStrip::followGain ({ sliderA, sliderB, gainLabelA, gainLabelB, linkButton }, slider);
}
