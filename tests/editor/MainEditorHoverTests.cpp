// The help line of the whole editor under the mouse: every control, found
// where the layout puts it, shows its own help text. Runs under a display
// (xvfb-run), because Component::isMouseOver() reads the system pointer.

#include "EditorTestSupport.h"
#include "MainEditor.h"
#include "SimulatedWindow.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace
{
// Where the main editor puts each strip, and where a strip puts its children
// at the 113 × 483 the editor gives it.
constexpr int stripTop = 101;
// Strip origins in the editor's design coordinates: each strip's top-left corner is (x, stripTop),
// and `in` adds that corner to a child's strip-local rectangle.
constexpr int inputStripX = 11, frontStripX = 556, centreStripX = 691, surroundStripX = 826;

// Rectangles local to a strip. For example peakDisplayA's centre is (1 + 22, 45 + 11) = (23, 56),
// so in the input strip the pointer goes to (11 + 23, 101 + 56) = (34, 157).
const juce::Rectangle<int> peakDisplayA { 1, 45, 44, 22 }, peakDisplayB { 67, 45, 44, 22 };
const juce::Rectangle<int> meterA { 25, 68, 19, 365 }, meterB { 67, 68, 19, 365 };
const juce::Rectangle<int> sliderA { 1, 68, 19, 365 }, sliderB { 92, 68, 19, 365 };
const juce::Rectangle<int> gainLabelA { 1, 436, 44, 22 }, gainLabelB { 68, 436, 44, 22 };
const juce::Rectangle<int> linkButton { 34, 462, 44, 14 }, dBScale { 45, 69, 22, 366 };
const juce::Rectangle<int> muteButtonA { 1, 22, 22, 22 }, soloButtonA { 23, 22, 22, 22 };
const juce::Rectangle<int> muteButtonB { 67, 22, 22, 22 }, soloButtonB { 89, 22, 22, 22 };

// The leading space lets a channel's short name be prefixed directly, as in "C" + peakHelp giving
// "C Peak Level Display: …".
const juce::String peakHelp = " Peak Level Display: shows the signal peak in dB during playback, click to reset";
const juce::String meterHelp = "Channel Meter: dark grey represents peak dB reading, light grey represents rms dB reading";

// One expectation: a label for trace output, where the pointer goes, and the exact help text the
// help line must then show (empty for places without help).
struct Hover
{
    const char* control;
    juce::Point<int> point; // in the editor's design coordinates
    juce::String help;
};

// Returns the centre of a strip-local rectangle, shifted by the strip's origin. Aiming at the
// centre keeps the point clear of a neighbouring control's edge.
juce::Point<int> in (int stripX, juce::Rectangle<int> child)
{
    return child.getCentre() + juce::Point<int> (stripX, stripTop);
}

// The rows of one output strip: its two channels' short names, and what the
// mute, solo and gain texts call each channel.
std::vector<Hover> outputStripRows (int x, const juce::String& a, const juce::String& b, const juce::String& aChannel, const juce::String& bChannel)
{
    // Thirteen rows per output strip. Peak, mute, solo and gain texts use the short name as prefix
    // and the long channel name inside. The meters share one text, and the dB scale must leave the
    // line empty.
    return {
        { "peak A", in (x, peakDisplayA), a + peakHelp },
        { "peak B", in (x, peakDisplayB), b + peakHelp },
        { "meter A", in (x, meterA), meterHelp },
        { "meter B", in (x, meterB), meterHelp },
        { "mute A", in (x, muteButtonA), a + " Mute: mute " + aChannel + " channel" },
        { "solo A", in (x, soloButtonA), a + " Solo: solo " + aChannel + " channel" },
        { "mute B", in (x, muteButtonB), b + " Mute: mute " + bChannel + " channel" },
        { "solo B", in (x, soloButtonB), b + " Solo: solo " + bChannel + " channel" },
        { "fader A", in (x, sliderA), a + " Gain: sets the amount of gain in dB applied to the " + aChannel + " channel" },
        { "gain label A", in (x, gainLabelA), a + " Gain: sets the amount of gain in dB applied to the " + aChannel + " channel" },
        { "fader B", in (x, sliderB), b + " Gain: sets the amount of gain in dB applied to the " + bChannel + " channel" },
        { "gain label B", in (x, gainLabelB), b + " Gain: sets the amount of gain in dB applied to the " + bChannel + " channel" },
        { "dB scale", in (x, dBScale), "" },
    };
}

// Finds the help line by its exact bounds among the editor's direct children. It throws rather
// than asserting because it returns a reference and so has no value to fall back on.
juce::Label& helpLine (MainEditor& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getBounds() == juce::Rectangle<int> (235, 594, 695, 22))
            return *label;

    throw std::runtime_error ("no help line at its place");
}
} // namespace

TEST (MainEditorHover, EveryControlShowsItsOwnHelpText)
{
    // Ten input-strip rows, then the two links, the centre/LFE bottom band (no link there, so
    // empty), the scope at two points, and three places that must show nothing.
    std::vector<Hover> table {
        { "L peak", in (inputStripX, peakDisplayA), "L" + peakHelp },
        { "R peak", in (inputStripX, peakDisplayB), "R" + peakHelp },
        { "L meter", in (inputStripX, meterA), meterHelp },
        { "R meter", in (inputStripX, meterB), meterHelp },
        { "L fader", in (inputStripX, sliderA), "L Gain: sets the amount of gain in dB applied to the left input channel" },
        { "L gain label", in (inputStripX, gainLabelA), "L Gain: sets the amount of gain in dB applied to the left input channel" },
        { "R fader", in (inputStripX, sliderB), "R Gain: sets the amount of gain in dB applied to the right input channel" },
        { "R gain label", in (inputStripX, gainLabelB), "R Gain: sets the amount of gain in dB applied to the right input channel" },
        { "L & R link", in (inputStripX, linkButton), "L & R Link: links left and right gain values" },
        { "input dB scale", in (inputStripX, dBScale), "" },
        { "LF & RF link", in (frontStripX, linkButton), "LF & RF Link: links front left and front right gain values" },
        { "centre/LFE bottom band", in (centreStripX, linkButton), "" },
        { "LS & RS link", in (surroundStripX, linkButton), "LS & RS Link: links surround left and surround right gain values" },
        { "scope centre", { 340, 342 }, "Surround Scope: visualize the stereo spectrum and peak level dB" },
        { "scope corner", { 150, 580 }, "Surround Scope: visualize the stereo spectrum and peak level dB" },
        { "bypass button", { 898, 24 }, "" },
        { "title", { 50, 24 }, "" },
        { "version label", { 60, 605 }, "" },
    };

    // The three output strips add 13 rows each, making 57 rows in all.
    for (auto rows : { outputStripRows (frontStripX, "LF", "RF", "front left", "front right"),
                       outputStripRows (centreStripX, "C", "LFE", "center", "low-frequency effects"),
                       outputStripRows (surroundStripX, "LS", "RS", "surround left", "surround right") })
        table.insert (table.end(), rows.begin(), rows.end());

    BrasqUpmixAudioProcessor processor;
    MainEditor editor (processor, processor.getMouseOverTree());
    SimulatedWindow window (editor, { 10, 10 });
    // The label is looked up once and then read after every pointer move.
    auto& help = helpLine (editor);

    // The table holds every one of the 33 texts.
    std::set<juce::String> textsShown;

    for (const auto& row : table)
    {
        SCOPED_TRACE (juce::String (row.control) + " at " + row.point.toString());

        // Each move is checked against the expected text exactly, so a missing or extra character
        // also fails.
        window.moveTo (row.point);
        EXPECT_EQ (help.getText(), row.help);

        // Off every control (the title bar) the line is empty again.
        window.moveTo ({ 500, 24 });
        EXPECT_EQ (help.getText(), "");

        // Empty texts are not collected, so the set counts only distinct help texts.
        if (row.help.isNotEmpty())
            textsShown.insert (row.help);
    }

    // 33 = input strip's 6 (two peaks, the shared meter text, two gains, the link) + two more
    // links + the scope + 8 per output strip × 3.
    EXPECT_EQ (textsShown.size(), 33u);

    // Straight from one control to its neighbour in the same strip, and from
    // a strip onto the scope.
    const Hover moves[] = {
        { "C mute to LFE mute", in (centreStripX, muteButtonB), "LFE Mute: mute low-frequency effects channel" },
        { "LFE mute to LFE solo", in (centreStripX, soloButtonB), "LFE Solo: solo low-frequency effects channel" },
        { "LFE solo to C peak", in (centreStripX, peakDisplayA), "C" + peakHelp },
        { "C peak to scope", { 200, 300 }, "Surround Scope: visualize the stereo spectrum and peak level dB" },
        { "scope to L & R link", in (inputStripX, linkButton), "L & R Link: links left and right gain values" },
    };

    // Starting on C mute means the first move goes straight onto another control, with no empty
    // gap in between.
    window.moveTo (in (centreStripX, muteButtonA));

    for (const auto& move : moves)
    {
        // No reset between these moves, so each control's text must replace its neighbour's
        // directly.
        window.moveTo (move.point);
        EXPECT_EQ (help.getText(), move.help) << move.control;
    }
}
