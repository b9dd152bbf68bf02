/*
 * Holds the drawing and wiring shared by the two-channel strips. computeLayout turns a strip's
 * size into one rectangle per child and placeChildren applies them, skipping optional buttons a
 * strip lacks. The gain helpers keep each editable label showing its slider's value and, with the
 * link button on, move the partner slider too. reportHover and clearHover write a help index into
 * the shared mouse-over tree, and LinkToggle keeps a button and a processor state property in
 * step.
 */
#include "ChannelStripCommon.h"

#include "NumberText.h"
#include "PluginProcessor.h"
#include "SharedConstants.h"

#include <cmath>

namespace channelStrip
{
namespace
{
    // 1% of the width, truncated: 300 gives 3, anything under 100 gives 0.
    int marginFor (int width) { return (int) (0.01 * width); }

    int trunc (float value) { return (int) value; }

    int round (float value) { return juce::roundToInt (value); }

    // A null component counts as not hovered, so a zone may name only one.
    bool isOver (const juce::Component* component, bool countChildren)
    {
        return component != nullptr && component->isMouseOver (countChildren);
    }

    // A typed gain reaches the slider unless it reads as not-a-number, which
    // the slider's clamp would let through to the parameter. The label is
    // then rewritten from the slider, so it never keeps text that is not the
    // gain (a number already at the gain, or an ignored one, sends no change
    // message that would rewrite it).
    void applyTypedGain (juce::Label& label, juce::Slider& slider)
    {
        const auto typed = readNumberText (label.getText());

        if (! std::isnan (typed))
            slider.setValue (typed, juce::sendNotificationAsync);

        label.setText (gainText (slider.getValue()), juce::dontSendNotification);
    }

    void setUpGainLabel (juce::Label& label, juce::Slider& slider)
    {
        label.setText (gainText (slider.getValue()), juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::backgroundColourId, brasqColours::softblack);
        label.setColour (juce::Label::textColourId, brasqColours::brightGrey);
        label.setColour (juce::Label::outlineColourId, brasqColours::softblack);
        // Editing starts on a single click, and losing focus keeps the typed text, which then
        // reaches onTextChange.
        label.setEditable (true, false, false);
        label.onTextChange = [&label, &slider]
        { applyTypedGain (label, slider); };
    }
} // namespace

// Worked example, 300 × 500: m 3, w 294, h 494, bottom band a 24.7, usable height u 469.3, column
// widths B and C 117.6, right column start xR 179.4, middle M 58.8, fader top s 70.4.
Layout computeLayout (int width, int height)
{
    const int m = marginFor (width);
    const int w = juce::jmax (0, width - 2 * m);
    const int h = juce::jmax (0, height - 2 * m);

    const auto mf = (float) m;
    const auto a = juce::jmin (0.05f * (float) h, (float) h);
    const auto u = (float) h - a;
    const auto B = 0.4f * (float) w;
    const auto C = 0.4f * (float) w;
    const auto xR = mf + (float) w - C;
    const auto M = (float) w - B - C;
    // The fader top is 15% of u, pulled up when u is under about 26 so the 22-pixel label row
    // still fits.
    const auto s = juce::jmin (0.15f * u, u - 22.0f);

    // In the example: faders 375 high, label row 22 high at y 450, readouts at y 46 and 23 high,
    // mute and solo at y 23 and 23 high; these top rows ignore the margin.
    const auto faderHeight = trunc (0.8f * u);
    const auto labelHeight = juce::jmin (u, 22.0f);
    const auto labelY = round (mf + u - labelHeight);
    const auto readoutY = trunc (0.666f * 0.15f * u);
    const auto readoutHeight = trunc (0.333f * 0.15f * u);
    const auto buttonY = trunc (0.333f * 0.15f * u);
    const auto buttonSize = trunc (0.333f * 0.15f * u);

    Layout layout;
    // The sides mirror: on the left the slider is outermost, on the right the meter is inner and
    // the slider outermost, each 45% of its column wide.
    layout.sliderA = { trunc (mf), trunc (s), trunc (0.45f * B), faderHeight };
    layout.meterA = { trunc (mf + 0.5f * B + 0.05f * B), trunc (s), trunc (0.45f * B), faderHeight };
    layout.sliderB = { trunc (xR + 0.5f * C + 0.05f * C), trunc (s), trunc (0.45f * C), faderHeight };
    layout.meterB = { trunc (xR), trunc (s), trunc (0.45f * C), faderHeight };
    // The dB scale fills the middle column from the fader top down to the label row.
    layout.dBScale = { round (mf + B), round (s), round (M), round (u - 22.0f - s) };
    layout.gainLabelA = { round (mf), labelY, round (B), round (labelHeight) };
    layout.gainLabelB = { round (xR), labelY, round (C), round (labelHeight) };
    layout.peakDisplayA = { trunc (mf), readoutY, trunc (C), readoutHeight };
    layout.peakDisplayB = { trunc (xR), readoutY, trunc (C), readoutHeight };
    // Centred on the middle column, 0.4 w wide, inside the bottom band with 5 pixels off its top
    // and height a − 10, never negative; in the example 91, 477, 117 × 14.
    layout.linkButton = { trunc (mf + B + 0.5f * M - 0.5f * 0.4f * (float) w),
                          trunc (mf + (float) h - a + 5.0f),
                          trunc (0.4f * (float) w),
                          trunc (juce::jmax (0.0f, a - 10.0f)) };
    layout.muteButtonA = { trunc (mf), buttonY, trunc (0.5f * B), buttonSize };
    layout.soloButtonA = { trunc (mf + 0.5f * B), buttonY, trunc (0.5f * B), buttonSize };
    layout.muteButtonB = { trunc (xR), buttonY, trunc (0.5f * B), buttonSize };
    layout.soloButtonB = { trunc (xR + 0.5f * B), buttonY, trunc (0.5f * B), buttonSize };
    return layout;
}

void placeChildren (const Layout& layout, const Children& children)
{
    children.sliderA.setBounds (layout.sliderA);
    children.meterA.setBounds (layout.meterA);
    children.sliderB.setBounds (layout.sliderB);
    children.meterB.setBounds (layout.meterB);
    children.dBScale.setBounds (layout.dBScale);
    children.gainLabelA.setBounds (layout.gainLabelA);
    children.gainLabelB.setBounds (layout.gainLabelB);
    children.peakDisplayA.setBounds (layout.peakDisplayA);
    children.peakDisplayB.setBounds (layout.peakDisplayB);

    // Mute, solo and link may be null for strips without them; the other children are always
    // placed.
    const std::pair<juce::Component*, juce::Rectangle<int>> optional[] = {
        { children.muteButtonA, layout.muteButtonA },
        { children.soloButtonA, layout.soloButtonA },
        { children.muteButtonB, layout.muteButtonB },
        { children.soloButtonB, layout.soloButtonB },
        { children.linkButton, layout.linkButton },
    };

    for (const auto& [child, bounds] : optional)
        if (child != nullptr)
            child->setBounds (bounds);
}

void drawCaptions (juce::Graphics& g, int width, int height, const juce::String& captionA, const juce::String& captionB, CaptionBoxes boxes)
{
    const auto innerHeight = (float) juce::jmax (0, height - 2 * marginFor (width));
    // The same inner height as computeLayout, so in the example 0.95 × 494 × 0.035 ≈ 16.4 points.
    const auto size = (innerHeight - 0.05f * innerHeight) * 0.035f;
    const auto font = juce::Font (getRoboto()).withPointHeight (size);

    g.setColour (brasqColours::brightGrey);
    g.setFont (font);

    const auto widthA = font.getStringWidth (captionA);
    // With widthOfFirst both captions get boxes as wide as caption A's text.
    const auto widthB = boxes == CaptionBoxes::widthOfFirst ? widthA : font.getStringWidth (captionB);

    // Centred near the middles of the two outer columns, at 20% and 80% of the width, on the top
    // edge.
    g.drawFittedText (captionA, { trunc (0.2f * (float) width - 0.5f * (float) widthA), 0, widthA, trunc (size) }, juce::Justification::centred, 1);
    g.drawFittedText (captionB, { trunc (0.8f * (float) width - 0.5f * (float) widthB), 0, widthB, trunc (size) }, juce::Justification::centred, 1);
}

juce::String gainText (double gain)
{
    return juce::String (gain, 1);
}

void setUpGainLabels (const GainPair& pair)
{
    setUpGainLabel (pair.gainLabelA, pair.sliderA);
    setUpGainLabel (pair.gainLabelB, pair.sliderB);
}

void followGain (const GainPair& pair, const juce::Slider* changed)
{
    // Any pointer other than slider A, null included, is taken as slider B.
    const auto isA = changed == &pair.sliderA;
    auto& moved = isA ? pair.sliderA : pair.sliderB;
    auto& partner = isA ? pair.sliderB : pair.sliderA;
    auto& label = isA ? pair.gainLabelA : pair.gainLabelB;

    // The partner's own change message comes back here and finds this
    // slider already at its value, so the coupling cannot loop.
    if (pair.linkButton.getToggleState())
        partner.setValue (moved.getValue(), juce::sendNotificationAsync);

    // Only the moved slider's label is set here; the partner's follows when its own change comes
    // back.
    label.setText (gainText (moved.getValue()), juce::dontSendNotification);
}

// Zones are tried in order and the first hovered one wins; when none is hovered the property is
// left as it was, and clearHover resets it.
void reportHover (juce::ValueTree& mouseOverTree, std::initializer_list<HoverZone> zones)
{
    for (const auto& zone : zones)
    {
        if (isOver (zone.first, zone.countChildren) || isOver (zone.second, zone.countChildren))
        {
            mouseOverTree.setProperty (IDs::over, zone.helpIndex, nullptr);
            return;
        }
    }
}

void clearHover (juce::ValueTree& mouseOverTree)
{
    mouseOverTree.setProperty (IDs::over, 0, nullptr);
}

LinkToggle::LinkToggle (BrasqUpmixAudioProcessor& processorToUse, juce::Button& buttonToUse, const juce::Identifier& propertyToUse)
    : processor (processorToUse)
    , button (buttonToUse)
    , property (propertyToUse)
{
    // Takes the current state before listening; the argument is unused, so null is fine.
    changeListenerCallback (nullptr);
    processor.getStatePropertyChanges().addChangeListener (this);
    button.addListener (this);
}

LinkToggle::~LinkToggle()
{
    button.removeListener (this);
    processor.getStatePropertyChanges().removeChangeListener (this);
}

// dontSendNotification keeps this from calling buttonClicked and writing the state straight back.
void LinkToggle::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // An absent property reads as off.
    button.setToggleState ((bool) processor.getStateProperty (property), juce::dontSendNotification);
}

void LinkToggle::buttonClicked (juce::Button*)
{
    // Writes the button's current toggle state into the property.
    processor.setStateProperty (property, button.getToggleState());
}
} // namespace channelStrip
