/*
 * Builds a MainEditor on a real processor and checks it without a window. The tests cover child
 * layout, which control each strip parameter reaches, painted pixels, the bypass veil, the help
 * line driven by the mouse-over tree, and the channel alert with its two timers. Children are
 * found by dynamic_cast over the editor's direct children, so every vector keeps the editor's
 * child order. Pixel checks render the editor into an image, then test sample points or count
 * pixels that match a colour predicate inside rectangles. Alert tests change the output layout
 * through setOutputChannels, then call timerCallback with the editor's timer ids or pump messages
 * for the real timer.
 */
#include "EditorTestSupport.h"
#include "HelpTexts.h"
#include "MainEditor.h"
#include "RenderHelpers.h"
#include "SharedConstants.h"
#include "StripKinds.h"

#include <gtest/gtest.h>

using testing_helpers::isNear;
using testing_helpers::render;

namespace
{
// Only direct children are searched, not grandchildren. The result keeps the parent's child order,
// which the tests index into, so labels[0] is the version label. If no child has that type, the
// vector is empty.
template <typename ComponentType>
std::vector<ComponentType*> childrenOfType (juce::Component& parent)
{
    std::vector<ComponentType*> found;

    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<ComponentType*> (child))
            found.push_back (typed);

    return found;
}

// The area is half-open. For example, { 16, 4, 74, 40 } covers x 16 to 89 and y 4 to 43, so a
// count starting at x 90 shares no pixel with it.
template <typename Predicate>
int countPixels (const juce::Image& image, juce::Rectangle<int> area, Predicate&& predicate)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++count;

    return count;
}

// As a host changes the layout: deactivated, then prepared again. The editor
// goes by the layout the audio path was prepared for.
void setOutputChannels (BrasqUpmixAudioProcessor& processor, const juce::AudioChannelSet& outputs)
{
    auto layout = processor.getBusesLayout();
    layout.outputBuses.getReference (0) = outputs;
    processor.releaseResources();
    // An ASSERT inside a void helper only returns from the helper, and the calling test keeps
    // running. Callers therefore confirm the outcome themselves, through getTotalNumOutputChannels
    // or the alert.
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (48000.0, 512);
}

ChannelAlert* findAlert (MainEditor& editor)
{
    const auto alerts = childrenOfType<ChannelAlert> (editor);
    // The hidden alert is removed as a child rather than made invisible. That is why the hidden
    // state is checked as nullptr here.
    return alerts.empty() ? nullptr : alerts.front();
}

// at (1) throws std::out_of_range if there are fewer than two labels, so a missing help label ends
// the test with an error rather than a bad dereference.
juce::Label& helpLabelOf (MainEditor& editor)
{
    // The version label comes first, the help line second.
    return *childrenOfType<juce::Label> (editor).at (1);
}

// All thresholds are on 0-255 channels. isBright uses HSB brightness, so grey header text counts
// as well. isBlue needs blue at least 61 above red, so white, whose channels are nearly equal,
// never passes it.
bool isWhite (juce::Colour c) { return c.getRed() > 230 && c.getGreen() > 230 && c.getBlue() > 230; }
bool isBright (juce::Colour c) { return c.getBrightness() > 0.45f; }
bool isBlue (juce::Colour c) { return c.getBlue() > 150 && c.getRed() < 130 && c.getBlue() > c.getRed() + 60; }

struct MainEditorTest : public ::testing::Test
{
    // As a fixture member the processor outlives every editor a test creates, because the test's
    // local editors are destroyed before the fixture.
    BrasqUpmixAudioProcessor processor;
};
} // namespace

TEST_F (MainEditorTest, ChildrenTakeTheirDesignBounds)
{
    MainEditor editor (processor, processor.getMouseOverTree());

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 950, 622));
    EXPECT_TRUE (editor.isOpaque());

    const auto inputs = childrenOfType<BrasqInputChannelSet> (editor);
    const auto outputs = childrenOfType<BrasqChannelSet> (editor);
    const auto scopes = childrenOfType<BrasqSurroundScope> (editor);
    const auto bypass = childrenOfType<BypassButton> (editor);
    const auto labels = childrenOfType<juce::Label> (editor);

    // The exact counts guard the indexing below. With an extra or missing child of any type, the
    // bounds checks would compare the wrong components.
    ASSERT_EQ (inputs.size(), 1u);
    ASSERT_EQ (outputs.size(), 3u);
    ASSERT_EQ (scopes.size(), 1u);
    ASSERT_EQ (bypass.size(), 1u);
    ASSERT_EQ (labels.size(), 2u);

    // All columns share y 101 and height 483, and each pair is 22 pixels apart. For example, the
    // input strip ends at 124 and the scope starts at 146, and output strips step by 135 (556,
    // 691, 826) with a width of 113.
    EXPECT_EQ (inputs[0]->getBounds(), juce::Rectangle<int> (11, 101, 113, 483));
    EXPECT_EQ (outputs[0]->getBounds(), juce::Rectangle<int> (556, 101, 113, 483));
    EXPECT_EQ (outputs[1]->getBounds(), juce::Rectangle<int> (691, 101, 113, 483));
    EXPECT_EQ (outputs[2]->getBounds(), juce::Rectangle<int> (826, 101, 113, 483));
    EXPECT_EQ (scopes[0]->getBounds(), juce::Rectangle<int> (146, 101, 388, 483));
    EXPECT_EQ (bypass[0]->getBounds(), juce::Rectangle<int> (863, 9, 71, 30));
    EXPECT_EQ (labels[0]->getBounds(), juce::Rectangle<int> (16, 594, 220, 22));
    EXPECT_EQ (labels[1]->getBounds(), juce::Rectangle<int> (235, 594, 695, 22));

    for (auto* child : editor.getChildren())
        EXPECT_TRUE (child->isVisible());

    // The text and colour checks tie labels[0] to the version text and labels[1] to the empty help
    // line, which helpLabelOf relies on through index 1.
    EXPECT_EQ (labels[0]->getText(), "Version 0.7.1");
    EXPECT_EQ (labels[0]->findColour (juce::Label::textColourId), brasqColours::brightGrey);
    EXPECT_TRUE (labels[0]->findColour (juce::Label::backgroundColourId).isTransparent());
    EXPECT_FALSE (labels[0]->isEditableOnSingleClick() || labels[0]->isEditableOnDoubleClick());
    EXPECT_TRUE (labels[1]->getText().isEmpty());
    EXPECT_EQ (labels[1]->getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    EXPECT_EQ (labels[1]->findColour (juce::Label::textColourId), brasqColours::brightGrey);

    // Six outputs: no alert, only the slow check runs.
    EXPECT_EQ (findAlert (editor), nullptr);
    EXPECT_TRUE (editor.isTimerRunning (MainEditor::alertCheckTimerId));
    // The check interval is 15000 ms. The 100 ms poll runs only while the alert is shown.
    EXPECT_EQ (editor.getTimerInterval (MainEditor::alertCheckTimerId), 15000);
    EXPECT_FALSE (editor.isTimerRunning (MainEditor::alertPollTimerId));
}

// A host change of any strip parameter shows on its own control of the
// editor and on no other, so no two controls trade their parameters.
TEST_F (MainEditorTest, EachControlShowsItsOwnParameter)
{
    MainEditor editor (processor, processor.getMouseOverTree());
    const auto outputs = childrenOfType<BrasqChannelSet> (editor);
    ASSERT_EQ (outputs.size(), 3u);

    // Each strip component is paired with the StripKind that gives its children's indices and
    // their parameter ids. The outputs follow the editor's child order.
    const std::pair<juce::Component*, const StripKind*> strips[] = {
        { childrenOfType<BrasqInputChannelSet> (editor).at (0), &inputStrip },
        { outputs[0], &frontStrip },
        { outputs[1], &centreLfeStrip },
        { outputs[2], &surroundStrip },
    };

    std::vector<std::pair<juce::Component*, const char*>> controls;

    for (const auto& [strip, kind] : strips)
    {
        const auto& c = kind->children;
        controls.push_back ({ &childAt (*strip, c.sliderA), kind->gainIdA });
        controls.push_back ({ &childAt (*strip, c.sliderB), kind->gainIdB });

        // Strips with a null muteIdA contribute only their two sliders. The count of 20 below
        // holds only as 4 strips with 2 sliders each plus 3 strips with 4 buttons each, so exactly
        // one kind has no mute or solo ids.
        if (kind->muteIdA != nullptr)
            for (const auto& [index, id] : { std::pair { c.muteButtonA, kind->muteIdA }, { c.muteButtonB, kind->muteIdB }, { c.soloButtonA, kind->soloIdA }, { c.soloButtonB, kind->soloIdB } })
                controls.push_back ({ &childAt (*strip, index), id });
    }

    ASSERT_EQ (controls.size(), 20u);

    // Off the default: a gain away from 0 dB, a switch on.
    const auto showsChange = [] (juce::Component* control)
    {
        // A slider counts as changed when it is away from 0.0, and a button when it is toggled on.
        // Every control must therefore start at those values.
        if (auto* slider = dynamic_cast<juce::Slider*> (control))
            return slider->getValue() != 0.0;

        // The reference cast throws std::bad_cast if a control is neither a slider nor a button,
        // which ends the test with an error.
        return dynamic_cast<juce::Button&> (*control).getToggleState();
    };

    for (const auto& [control, id] : controls)
    {
        SCOPED_TRACE (id);
        // -12 moves a gain and 1 switches a button on, both away from the defaults that
        // showsChange tests against.
        setFromHost (processor, id, dynamic_cast<juce::Slider*> (control) != nullptr ? -12.0f : 1.0f);

        // The control just set is checked too. Only that control may show a change, so two
        // controls with the same or swapped ids fail here, with the other control's id in the
        // message.
        for (const auto& [other, otherId] : controls)
            EXPECT_EQ (showsChange (other), other == control) << otherId;

        // Resetting to 0 before the next id keeps one iteration's change from leaking into the
        // later ones.
        setFromHost (processor, id, 0.0f);
    }
}

TEST_F (MainEditorTest, PaintsPanelsHeadersTitleAndLogo)
{
    MainEditor editor (processor, processor.getMouseOverTree());
    const auto image = render (editor);

    // Panel fills, and the background between and around them.
    for (auto [x, y] : { std::pair { 7, 300 }, { 60, 589 }, { 10, 59 }, { 142, 300 }, { 538, 300 }, { 552, 300 }, { 680, 300 }, { 815, 300 }, { 943, 300 } })
        EXPECT_TRUE (isNear (image.getPixelAt (x, y), brasqColours::lightBlack)) << "panel at " << x << ", " << y;

    for (auto [x, y] : { std::pair { 2, 300 }, { 134, 300 }, { 136, 300 }, { 545, 300 }, { 948, 300 }, { 60, 55 }, { 60, 593 }, { 5, 20 }, { 600, 619 } })
        EXPECT_TRUE (isNear (image.getPixelAt (x, y), brasqColours::darkGrey)) << "background at " << x << ", " << y;

    // Header words sit in the top band of each panel and nowhere below it.
    for (auto band : { juce::Rectangle<int> (4, 57, 127, 37), { 139, 57, 402, 37 }, { 549, 57, 397, 37 } })
    {
        // The 37-row band covers y 57 to 93 and must hold more than 40 bright pixels. The six rows
        // from y 94 to 99 must hold none, which catches headers drawn too low.
        EXPECT_GT (countPixels (image, band, isBright), 40) << band.toString();
        EXPECT_EQ (countPixels (image, band.withY (94).withHeight (6), isBright), 0) << band.toString();
    }

    // "Lumeno" in white, then "Music Upmixer" in blue.
    EXPECT_GT (countPixels (image, { 16, 4, 74, 40 }, isWhite), 40);
    // The blue count starts at x 90, where the white region ends at 89, so the two words are
    // tested in adjoining regions.
    EXPECT_GT (countPixels (image, { 90, 4, 144, 40 }, isBlue), 60);
    EXPECT_EQ (countPixels (image, { 16, 4, 74, 40 }, isBlue), 0);

    // The white logo lies centred in its box; no other white in the title bar.
    const juce::Rectangle<int> logoBox (792, 9, 71, 30);
    EXPECT_GT (countPixels (image, logoBox, isWhite), 60);
    // The title bar right of x 234 must hold exactly as much white as the logo box alone, so none
    // of that white lies outside the box.
    EXPECT_EQ (countPixels (image, { 234, 0, 716, 48 }, isWhite), countPixels (image, logoBox, isWhite));
    // The 71-wide box runs from x 792 to 862. Empty 20-pixel strips at both ends (792 to 811 and
    // 843 to 862) keep the logo off its edges, which is a coarse centring check.
    EXPECT_EQ (countPixels (image, logoBox.withWidth (20), isWhite), 0);
    EXPECT_EQ (countPixels (image, logoBox.withTrimmedLeft (51), isWhite), 0);
}

TEST_F (MainEditorTest, VeilFollowsBypassIncludingHostChanges)
{
    MainEditor editor (processor, processor.getMouseOverTree());
    // The probe becomes the editor's parent and records the area of the last repaint request that
    // reaches it.
    testing_helpers::RepaintProbe probe (editor);

    auto* bypass = childrenOfType<BypassButton> (editor).front();
    auto* parameter = processor.valueTreeState.getParameter ("Bypass");
    // The expected veiled colour is the translucent transBlueGrey laid over whatever colour lies
    // there unveiled.
    const auto veiled = [] (juce::Colour under)
    { return under.overlaidWith (brasqColours::transBlueGrey); };

    const auto expectVeil = [&] (bool on)
    {
        const auto image = render (editor);

        // The title bar never changes.
        EXPECT_TRUE (isNear (image.getPixelAt (5, 48), brasqColours::darkGrey));
        EXPECT_TRUE (isNear (image.getPixelAt (700, 30), brasqColours::darkGrey));

        // Samples start at y 49, one row below the title-bar pixel at y 48, so the veil must begin
        // exactly there. The remaining samples cover a gap, a panel and a point near the
        // bottom-right corner.
        for (auto [x, y, under] : { std::tuple { 5, 49, brasqColours::darkGrey },
                                    { 470, 52, brasqColours::darkGrey },
                                    { 680, 300, brasqColours::lightBlack },
                                    { 948, 621, brasqColours::darkGrey } })
            EXPECT_TRUE (isNear (image.getPixelAt (x, y), on ? veiled (under) : under))
                << (on ? "veiled" : "clear") << " at " << x << ", " << y;
    };

    expectVeil (false);

    // The host switches "Bypass": attachment, button, then a whole repaint.
    const juce::Rectangle<int> wholeEditor (0, 0, 950, 622);

    parameter->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (bypass->getToggleState());
    // The whole editor must repaint, not just the button, because the veil covers everything below
    // the title bar.
    EXPECT_EQ (probe.lastArea, wholeEditor);
    expectVeil (true);

    // lastArea is cleared first so the next equality can only come from a new repaint.
    probe.lastArea = {};
    parameter->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (bypass->getToggleState());
    EXPECT_EQ (probe.lastArea, wholeEditor);
    expectVeil (false);

    // A click does the same and moves the parameter.
    probe.lastArea = {};
    bypass->triggerClick();
    // triggerClick delivers the click asynchronously, so the loop runs for up to 20 ms before the
    // state is read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (bypass->getToggleState());
    // The parameter reads 1 after the click, so a click reaches the parameter just as a host
    // change reaches the button.
    EXPECT_EQ (parameter->getValue(), 1.0f);
    expectVeil (true);
}

TEST_F (MainEditorTest, HelpLineFollowsOver)
{
    MainEditor editor (processor, processor.getMouseOverTree());
    auto& help = helpLabelOf (editor);

    // Empty cases follow non-empty ones, so the label must be cleared, not left as it was. 0, 34
    // and -1 sit around the 1 and 33 that show text, so an off-by-one lookup fails here.
    const std::vector<std::pair<juce::var, juce::String>> cases {
        { 1, "L Peak Level Display: shows the signal peak in dB during playback, click to reset" },
        { 33, "Surround Scope: visualize the stereo spectrum and peak level dB" },
        { 0, "" },
        { 14, "LF & RF Link: links front left and front right gain values" },
        { 34, "" },
        { 32, "Channel Meter: dark grey represents peak dB reading, light grey represents rms dB reading" },
        { -1, "" },
        { 5, "L & R Link: links left and right gain values" },
        { "not a number", "" },
    };

    for (const auto& [over, text] : cases)
    {
        // The label is expected to follow the property change at once, since no messages are
        // pumped before the check.
        processor.getMouseOverTree().setProperty (IDs::over, over, nullptr);
        EXPECT_EQ (help.getText(), text) << "over = " << over.toString();
    }

    // The count of 33 ties the table to the range the cases above test.
    EXPECT_EQ (helpTexts.size(), 33u);
}

TEST_F (MainEditorTest, ChannelAlertShowsBelowSixOutputs)
{
    setOutputChannels (processor, juce::AudioChannelSet::create5point0());
    ASSERT_EQ (processor.getTotalNumOutputChannels(), 5);

    // The editor is built after the layout change, so the alert must already be shown when
    // construction finishes.
    MainEditor editor (processor, processor.getMouseOverTree());

    const auto expectShown = [&]
    {
        auto* alert = findAlert (editor);
        ASSERT_NE (alert, nullptr);
        EXPECT_TRUE (alert->isVisible());
        // The alert is centred: (950 - 300) / 2 = 325 and (622 - 150) / 2 = 236.
        EXPECT_EQ (alert->getBounds(), juce::Rectangle<int> (325, 236, 300, 150));
        EXPECT_EQ (editor.getChildren().getLast(), alert) << "the alert lies in front";
        EXPECT_TRUE (editor.isTimerRunning (MainEditor::alertPollTimerId));
        // In both states exactly one timer runs: the 100 ms poll while the alert is shown, the
        // 15000 ms check while it is hidden.
        EXPECT_EQ (editor.getTimerInterval (MainEditor::alertPollTimerId), 100);
        EXPECT_FALSE (editor.isTimerRunning (MainEditor::alertCheckTimerId));

        const auto image = render (editor);
        // x 326 must show blue over dark grey, with a tolerance of 12. Four pixels in, at x 330,
        // it is plain darkGrey.
        EXPECT_TRUE (isNear (image.getPixelAt (326, 300), brasqColours::darkGrey.overlaidWith (brasqColours::blue), 12));
        EXPECT_TRUE (isNear (image.getPixelAt (330, 300), brasqColours::darkGrey));
        // Each 75-row half must hold white, so the alert's text reaches both its top and bottom
        // halves.
        EXPECT_GT (countPixels (image, { 325, 236, 300, 75 }, isWhite), 40);
        EXPECT_GT (countPixels (image, { 325, 311, 300, 75 }, isWhite), 40);
    };

    const auto expectHidden = [&]
    {
        EXPECT_EQ (findAlert (editor), nullptr);
        EXPECT_FALSE (editor.isTimerRunning (MainEditor::alertPollTimerId));
        EXPECT_TRUE (editor.isTimerRunning (MainEditor::alertCheckTimerId));
        EXPECT_EQ (editor.getTimerInterval (MainEditor::alertCheckTimerId), 15000);
    };

    expectShown();

    // A poll tick with five outputs keeps it.
    editor.timerCallback (MainEditor::alertPollTimerId);
    expectShown();

    // The next poll tick after the host gives six outputs removes it.
    setOutputChannels (processor, juce::AudioChannelSet::create5point1());
    // While the alert is shown, a check tick changes nothing even with six outputs. Only the poll
    // tick rechecks.
    editor.timerCallback (MainEditor::alertCheckTimerId);
    expectShown();
    editor.timerCallback (MainEditor::alertPollTimerId);
    expectHidden();

    // Six outputs at a check: nothing happens.
    editor.timerCallback (MainEditor::alertCheckTimerId);
    expectHidden();

    // Outputs taken away: the alert comes back at the next slow check only.
    setOutputChannels (processor, juce::AudioChannelSet::create5point0());
    // While the alert is hidden, a poll tick does nothing even with five outputs.
    editor.timerCallback (MainEditor::alertPollTimerId);
    expectHidden();
    editor.timerCallback (MainEditor::alertCheckTimerId);
    expectShown();

    // Unknown timer ids are ignored.
    editor.timerCallback (7);
    expectShown();
}

TEST_F (MainEditorTest, RunningPollTimerRemovesTheAlert)
{
    setOutputChannels (processor, juce::AudioChannelSet::stereo());
    MainEditor editor (processor, processor.getMouseOverTree());
    ASSERT_NE (findAlert (editor), nullptr);

    // Through the real timer this time.
    setOutputChannels (processor, juce::AudioChannelSet::create7point1());
    // No timerCallback is called directly here, so the alert can only disappear through a timer
    // the editor started itself.
    EXPECT_TRUE (pumpMessagesUntil ([&]
                                    { return findAlert (editor) == nullptr; }));
}
