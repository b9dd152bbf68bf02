// What the input strip and the three output strips have in common: the
// placement of their children, the channel captions, the pair of gains with
// their labels and link, the hover help index and the stored link toggle.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

class BrasqUpmixAudioProcessor;

namespace channelStrip
{
// Child bounds of a strip of the given size. The output strips use every
// field; the input strip has no mute and solo buttons.
struct Layout
{
    juce::Rectangle<int> sliderA, meterA, sliderB, meterB, dBScale;
    juce::Rectangle<int> gainLabelA, gainLabelB, peakDisplayA, peakDisplayB, linkButton;
    juce::Rectangle<int> muteButtonA, soloButtonA, muteButtonB, soloButtonB;
};

Layout computeLayout (int width, int height);

// The children a layout places; the optional ones (null) are left where they are.
struct Children
{
    juce::Component& sliderA;
    juce::Component& meterA;
    juce::Component& sliderB;
    juce::Component& meterB;
    juce::Component& dBScale;
    juce::Component& gainLabelA;
    juce::Component& gainLabelB;
    juce::Component& peakDisplayA;
    juce::Component& peakDisplayB;
    juce::Component* linkButton;
    juce::Component* muteButtonA = nullptr;
    juce::Component* soloButtonA = nullptr;
    juce::Component* muteButtonB = nullptr;
    juce::Component* soloButtonB = nullptr;
};

void placeChildren (const Layout& layout, const Children& children);

// How wide the two caption boxes are: both as wide as the first caption
// (input strip), or each as wide as its own text (output strips).
enum class CaptionBoxes
{
    widthOfFirst,
    ownWidths
};

void drawCaptions (juce::Graphics& g, int width, int height, const juce::String& captionA, const juce::String& captionB, CaptionBoxes boxes);

// The two gains of a strip with their labels and the link button that
// couples them. Holds references only; the strip owns the components.
struct GainPair
{
    juce::Slider& sliderA;
    juce::Slider& sliderB;
    juce::Label& gainLabelA;
    juce::Label& gainLabelB;
    juce::Button& linkButton;
};

// A gain as the labels show it: one decimal place.
juce::String gainText (double gain);

// Colours, justification, editing and text entry of both gain labels.
void setUpGainLabels (const GainPair& pair);

// Follows a change of either slider: moves the partner when linked and
// rewrites the moved slider's label.
void followGain (const GainPair& pair, const juce::Slider* changed);

// One row of a strip's help table: the index is written while the mouse is
// over either component (with or without its children).
struct HoverZone
{
    const juce::Component* first;
    const juce::Component* second;
    bool countChildren;
    int helpIndex;
};

// Writes the help index of the first zone under the mouse into "over";
// leaves "over" alone when no zone matches.
void reportHover (juce::ValueTree& mouseOverTree, std::initializer_list<HoverZone> zones);

void clearHover (juce::ValueTree& mouseOverTree);

// The link toggles live as bool properties on the root of the parameter
// state tree, so they travel with the saved plug-in state; the processor
// guards that tree against a host restoring it on another thread.
//
// LinkToggle ties a strip's link button to its property: the button shows
// the property when the strip opens and again whenever the processor
// reports a change (a restored project, preset or undo), and the property
// is written only when the toggle itself is changed by the user, never on
// a mere hover or press. Message thread only.
class LinkToggle : private juce::ChangeListener, private juce::Button::Listener
{
public:
    LinkToggle (BrasqUpmixAudioProcessor& processor, juce::Button& button, const juce::Identifier& property);
    ~LinkToggle() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

    BrasqUpmixAudioProcessor& processor;
    juce::Button& button;
    const juce::Identifier property;

    JUCE_DECLARE_NON_COPYABLE (LinkToggle)
};
} // namespace channelStrip
