/*
 * Builds, paints and lays out the interface at its fixed design size, with the panels and titles
 * painted beneath the children and a veil painted over them while bypassed. Two timers share the
 * alert state. A fast poll runs only while the alert exists and removes it once six outputs are
 * prepared. A slow check runs only while it is absent and brings it back when there are fewer. Any
 * change to the mouse-over tree rewrites the help line.
 */
#include "MainEditor.h"

#include "BinaryData.h"
#include "HelpTexts.h"
#include "SharedConstants.h"

namespace
{
constexpr int titleBarHeight = 48;
constexpr int inputPanelWidth = 135;
constexpr int scopePanelWidth = 410;
constexpr int panelGapX = 4;
constexpr int panelGapY = 9;
constexpr float panelCornerSize = 5.0f;
constexpr float titleFontPoints = 21.6f;
constexpr float veilTopFraction = 0.08f;

const juce::Rectangle<int> logoBox { 792, 9, 71, 30 };
} // namespace

MainEditor::MainEditor (BrasqUpmixAudioProcessor& p, juce::ValueTree mouseOverTreeToUse)
    : audioProcessor (p)
    , mouseOverTree (mouseOverTreeToUse)
    , inputChannelSet (p, mouseOverTree, "L In Gain", "R In Gain")
    , lrChannelSet (p, mouseOverTree, 0, 1, false, "Lf Gain", "Rf Gain", "Lf Mute", "Rf Mute", "Lf Solo", "Rf Solo")
    , cLfeChannelSet (p, mouseOverTree, 2, 3, true, "C Gain", "LFE Gain", "C Mute", "LFE Mute", "C Solo", "LFE Solo")
    , lsRsChannelSet (p, mouseOverTree, 4, 5, false, "Ls Gain", "Rs Gain", "Ls Mute", "Rs Mute", "Ls Solo", "Rs Solo")
    , surroundScope (p, mouseOverTree)
    , bypassAttachment (p.valueTreeState, "Bypass", bypassButton)
    , titleFont (juce::Font (getRoboto()).withPointHeight (titleFontPoints))
{
    // More than five prepared outputs means six or more, the same test timerCallback makes with >=
    // 6. In that case only the slow check runs; otherwise the alert is shown at once with the fast
    // poll.
    if (audioProcessor.getPreparedOutputChannels() > 5)
    {
        startTimer (alertCheckTimerId, alertCheckIntervalMs);
    }
    else
    {
        channelAlert = std::make_unique<ChannelAlert>();
        addAndMakeVisible (*channelAlert);
        startTimer (alertPollTimerId, alertPollIntervalMs);
    }

    logo = juce::Drawable::createFromImageData (BinaryData::logo_svg, (size_t) BinaryData::logo_svgSize);

    addAndMakeVisible (inputChannelSet);
    addAndMakeVisible (lrChannelSet);
    addAndMakeVisible (cLfeChannelSet);
    addAndMakeVisible (lsRsChannelSet);
    addAndMakeVisible (surroundScope);
    addAndMakeVisible (bypassButton);
    addAndMakeVisible (versionLabel);
    addAndMakeVisible (helpLabel);

    // The veil is painted over the children, so the whole editor must be
    // repainted when the button changes, also when the host moves "Bypass".
    bypassButton.onClick = [this]
    { repaint(); };

    versionLabel.setEditable (false, false, false);
    versionLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);
    updateVersionLabel (&versionLabel);

    helpLabel.setEditable (false, false, false);
    helpLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);
    helpLabel.setJustificationType (juce::Justification::centredLeft);
    helpLabel.setColour (juce::Label::textColourId, brasqColours::brightGrey);

    setOpaque (true);
    setSize (designWidth, designHeight);

    mouseOverTree.addListener (this);

    // The destructor resets this to nullptr before the lookAndFeel member is destroyed, so no
    // component is left pointing at it.
    setLookAndFeel (&lookAndFeel);
}

MainEditor::~MainEditor()
{
    stopTimer (alertPollTimerId);
    stopTimer (alertCheckTimerId);
    mouseOverTree.removeListener (this);
    setLookAndFeel (nullptr);
}

void MainEditor::updateVersionLabel (juce::Label* label)
{
    label->setColour (juce::Label::textColourId, brasqColours::brightGrey);
    label->setText ("Version " + juce::String (JucePlugin_VersionString), juce::dontSendNotification);
}

void MainEditor::paint (juce::Graphics& g)
{
    g.fillAll (brasqColours::darkGrey);

    auto area = getLocalBounds();
    area.removeFromBottom ((int) footerHeight);
    const auto titleBar = area.removeFromTop (titleBarHeight);

    const auto panelFrom = [] (juce::Rectangle<int> part)
    { return part.reduced (panelGapX, panelGapY); };
    // At 950 x 622 the input panel spans x 4 to 131, the scope panel 139 to 541 and the output
    // panel 549 to 946. Each is 534 high from y 57, between the 48-pixel title bar and the
    // 22-pixel footer.
    const auto inputPanel = panelFrom (area.removeFromLeft (inputPanelWidth));
    const auto scopePanel = panelFrom (area.removeFromLeft (scopePanelWidth));
    const auto outputPanel = panelFrom (area);

    g.setColour (brasqColours::lightBlack);
    for (const auto& panel : { inputPanel, scopePanel, outputPanel })
        g.fillRoundedRectangle (panel.toFloat(), panelCornerSize);

    g.setFont (titleFont);
    g.setColour (brasqColours::brightGrey);
    // The panel is taken by value, so removeFromTop trims a copy and returns its top 37 pixels,
    // leaving the panel intact for the next header.
    const auto header = [this] (juce::Rectangle<int> panel)
    { return panel.removeFromTop ((int) headerHeight); };
    g.drawFittedText ("INPUT", header (inputPanel), juce::Justification::centred, 1);
    g.drawFittedText ("OUTPUT", header (outputPanel), juce::Justification::centred, 1);
    g.drawFittedText ("SURROUND SCOPE", header (scopePanel), juce::Justification::centred, 1);

    auto title = titleBar.reduced (16, 4);
    g.setColour (juce::Colours::white);
    g.drawFittedText ("Lumeno", title.removeFromLeft (74), juce::Justification::centredLeft, 1);
    g.setColour (brasqColours::blue);
    g.drawFittedText ("Music Upmixer", title.removeFromLeft (144), juce::Justification::centred, 1);

    // createFromImageData gives null when the SVG data cannot be parsed, and then no logo is
    // drawn; onlyReduceInSize never enlarges the logo beyond its own size.
    if (logo != nullptr)
        logo->drawWithin (g,
                          logoBox.toFloat(),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
}

void MainEditor::paintOverChildren (juce::Graphics& g)
{
    if (! bypassButton.getToggleState())
        return;

    // The title bar with the bypass button and the logo stays clear.
    const auto top = juce::jmin ((int) ((float) getHeight() * veilTopFraction), getHeight());
    // At the design height the veil starts at 49 (0.08 × 622 = 49.76, truncated), just below the
    // 48-pixel title bar.
    g.setColour (brasqColours::transBlueGrey);
    g.fillRect (0, top, getWidth(), getHeight() - top);
}

void MainEditor::resized()
{
    // Fixed design coordinates suffice because this component keeps its design size; the window
    // scales it by a transform.
    inputChannelSet.setBounds (11, 101, 113, 483);
    lrChannelSet.setBounds (556, 101, 113, 483);
    cLfeChannelSet.setBounds (691, 101, 113, 483);
    lsRsChannelSet.setBounds (826, 101, 113, 483);
    surroundScope.setBounds (146, 101, 388, 483);
    bypassButton.setBounds (863, 9, 71, 30);
    versionLabel.setBounds (16, 594, 220, (int) footerHeight);
    helpLabel.setBounds (235, 594, 695, (int) footerHeight);

    if (channelAlert != nullptr)
    {
        channelAlert->setBounds (325, 236, 300, 150);
        // toFront keeps the alert above the strips and the scope it overlaps, without taking
        // keyboard focus.
        channelAlert->toFront (false);
    }
}

void MainEditor::timerCallback (int timerID)
{
    // The layout the audio path runs with; the host may be changing the live
    // one on its own thread.
    const auto hasSixOutputs = audioProcessor.getPreparedOutputChannels() >= 6;

    // Only two cases act: the check timer finding fewer than six outputs, and the poll timer
    // finding six or more. Every other pairing leaves the state as it is.
    if (timerID == alertCheckTimerId && ! hasSixOutputs)
        showChannelAlert();
    else if (timerID == alertPollTimerId && hasSixOutputs)
        hideChannelAlert();
}

void MainEditor::showChannelAlert()
{
    channelAlert = std::make_unique<ChannelAlert>();
    addAndMakeVisible (*channelAlert);
    // Starting the poll and stopping the check makes the two timers swap roles; resized then
    // places the new alert.
    startTimer (alertPollTimerId, alertPollIntervalMs);
    stopTimer (alertCheckTimerId);
    resized();
}

void MainEditor::hideChannelAlert()
{
    if (channelAlert != nullptr)
        removeChildComponent (channelAlert.get());

    channelAlert.reset();
    stopTimer (alertPollTimerId);
    startTimer (alertCheckTimerId, alertCheckIntervalMs);
    resized();
}

void MainEditor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // Every property change on the tree lands here, whichever property it is; a missing "over"
    // reads as 0 and clears the line.
    helpLabel.setText (helpTextFor ((int) mouseOverTree.getProperty (IDs::over)), juce::dontSendNotification);
}
