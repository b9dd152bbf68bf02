// What a user reads in the main editor, read back from what it draws: every
// caption, header, scale label and button letter is the right text, in its
// place, size and colour. Each candidate text is drawn here as the editor's
// layout says it should be, and the rendered editor must match the expected
// one and no other.

#include "EditorTestSupport.h"
#include "MainEditor.h"
#include "TextReading.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_helpers;

namespace
{
constexpr int stripTop = 101;
constexpr int stripXs[] = { 11, 556, 691, 826 }; // input, front, centre/LFE, surround

// The editor as a host shows it, rendered once.
struct EditorImage
{
    explicit EditorImage (BrasqUpmixAudioProcessor& processor)
        : editor (processor, processor.getMouseOverTree())
    {
    }

    juce::Image render() { return testing_helpers::render (editor); }

    MainEditor editor;
};

// A reading must be the expected text, and close to how it should look.
void expectReads (const TextReading& reading, const juce::String& expected, const juce::String& where)
{
    EXPECT_EQ (reading.text, expected) << where;
    EXPECT_LT (reading.mismatch, 0.1f) << where << " reads \"" << reading.text << "\"";
}

TextPainter fittedText (juce::Font font, juce::Colour colour, juce::Rectangle<int> box, juce::Justification justification, int lines = 1, float minimumScale = 0.0f)
{
    return [=] (juce::Graphics& g, const juce::String& text)
    {
        g.setFont (font);
        g.setColour (colour);
        g.drawFittedText (text, box, justification, lines, minimumScale);
    };
}

// A label of the main editor: the default border of one pixel above and
// below and five at the sides, text at 0.74 × the text area's height.
TextPainter labelText (juce::Rectangle<int> bounds)
{
    const auto area = bounds.reduced (5, 1);
    const auto font = robotoAt (0.74f * (float) area.getHeight());
    const int lines = juce::jmax (1, (int) ((float) area.getHeight() / (font.getHeight() - 1.0f)));
    return fittedText (font, brasqColours::brightGrey, area, juce::Justification::centredLeft, lines, juce::Label().getMinimumHorizontalScale());
}
} // namespace

TEST (EditorReading, TitleHeadersAndLabelsReadInTheirPlaces)
{
    BrasqUpmixAudioProcessor processor;
    EditorImage shown (processor);
    processor.getMouseOverTree().setProperty (IDs::over, 19, nullptr);
    const auto image = shown.render();

    const auto title = robotoAt (21.6f);
    const juce::StringArray headings { "INPUT", "OUTPUT", "SURROUND SCOPE", "Lumeno", "Music Upmixer" };

    struct Row
    {
        juce::String text;
        juce::Rectangle<int> area; // read here, clear of the panels' corners
        juce::Colour background;
        juce::StringArray candidates;
        TextPainter paint;
    };

    const Row rows[] = {
        { "INPUT", { 10, 57, 115, 37 }, brasqColours::lightBlack, headings, fittedText (title, brasqColours::brightGrey, { 4, 57, 127, 37 }, juce::Justification::centred) },
        { "SURROUND SCOPE", { 145, 57, 390, 37 }, brasqColours::lightBlack, headings, fittedText (title, brasqColours::brightGrey, { 139, 57, 402, 37 }, juce::Justification::centred) },
        { "OUTPUT", { 555, 57, 385, 37 }, brasqColours::lightBlack, headings, fittedText (title, brasqColours::brightGrey, { 549, 57, 397, 37 }, juce::Justification::centred) },
        { "Lumeno", { 16, 4, 74, 40 }, brasqColours::darkGrey, headings, fittedText (title, juce::Colours::white, { 16, 4, 74, 40 }, juce::Justification::centredLeft) },
        { "Music Upmixer", { 90, 4, 144, 40 }, brasqColours::darkGrey, headings, fittedText (title, brasqColours::blue, { 90, 4, 144, 40 }, juce::Justification::centred) },
        { "Version 0.7.1", { 16, 594, 219, 22 }, brasqColours::darkGrey, { "Version 0.7.1", "Version 0.7.0", "Version 0.1.7" }, labelText ({ 16, 594, 220, 22 }) },
        { "C Mute: mute center channel", { 235, 594, 695, 22 }, brasqColours::darkGrey, { "C Mute: mute center channel", "LFE Mute: mute low-frequency effects channel" }, labelText ({ 235, 594, 695, 22 }) },
    };

    for (const auto& row : rows)
        expectReads (readText (image, row.area, row.background, row.candidates, row.paint), row.text, row.area.toString());
}

TEST (EditorReading, ChannelAlertReadsItsTwoLines)
{
    BrasqUpmixAudioProcessor processor;
    auto layout = processor.getBusesLayout();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::create5point0();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (48000.0, 512);

    EditorImage shown (processor);
    const auto image = shown.render();

    // The alert at (325, 236, 300, 150): the title in its top half, bold and
    // 1.1 × the 15-point message font; the message below, on up to two lines.
    const auto message = robotoAt (15.0f);
    auto title = message;
    title.setHeight (message.getHeight() * 1.1f);
    title.setStyleFlags (juce::Font::bold);

    const juce::StringArray texts { "Increase Channel Count", "Configure your audio for 5.1 audio output" };
    expectReads (readText (image, { 330, 240, 290, 71 }, brasqColours::darkGrey, texts, fittedText (title, juce::Colours::white, { 325, 236, 300, 75 }, juce::Justification::centredBottom, 1, 1.0f)), texts[0], "title");
    expectReads (readText (image, { 330, 311, 290, 70 }, brasqColours::darkGrey, texts, fittedText (message, juce::Colours::white, { 325, 311, 300, 75 }, juce::Justification::centredTop, 2, 1.0f)), texts[1], "message");
}

// Each strip names its two channels above its two columns: the caption is
// 0.035 × 0.95 × the strip's inner height (481) high, centred on 0.2 and
// 0.8 of the width; the input strip's boxes both take the width of "L".
TEST (EditorReading, EveryStripNamesItsChannels)
{
    BrasqUpmixAudioProcessor processor;
    EditorImage shown (processor);
    const auto image = shown.render();

    const auto size = (481.0f - 0.05f * 481.0f) * 0.035f;
    const auto font = robotoAt (size);
    const juce::StringArray names { "L", "R", "LF", "RF", "C", "LFE", "LS", "RS" };

    struct Row
    {
        int stripX;
        const char* a;
        const char* b;
        bool widthOfFirst;
    };

    for (const auto& row : { Row { stripXs[0], "L", "R", true }, Row { stripXs[1], "LF", "RF", false }, Row { stripXs[2], "C", "LFE", false }, Row { stripXs[3], "LS", "RS", false } })
    {
        const auto paintAt = [&] (float centre, const juce::String& widthOf)
        {
            return [=] (juce::Graphics& g, const juce::String& text)
            {
                const int width = font.getStringWidth (widthOf.isEmpty() ? text : widthOf);
                g.setFont (font);
                g.setColour (brasqColours::brightGrey);
                g.drawFittedText (text, { row.stripX + (int) (centre * 113.0f - 0.5f * (float) width), stripTop, width, (int) size }, juce::Justification::centred, 1);
            };
        };

        const juce::String widthOf = row.widthOfFirst ? row.a : "";
        expectReads (readText (image, { row.stripX, stripTop, 56, 21 }, brasqColours::lightBlack, names, paintAt (0.2f, widthOf)), row.a, "strip at " + juce::String (row.stripX));
        expectReads (readText (image, { row.stripX + 57, stripTop, 56, 21 }, brasqColours::lightBlack, names, paintAt (0.8f, widthOf)), row.b, "strip at " + juce::String (row.stripX));
    }
}

// Every strip's dB scale (22 × 366 at (45, 69) in the strip) labels the
// levels from +12 dB at the top of its scale area to -60 dB at the bottom,
// the scale area being the height less 0.04 of it above and below; the
// text is 0.45 × the width in points, centred in a box as high as the
// 9-point data font.
TEST (EditorReading, EveryMeterScaleLabelSitsAtItsLevel)
{
    struct Label
    {
        const char* text;
        float dB;
    };
    const Label labels[] = {
        { "+12", 12.0f },
        { "+6", 6.0f },
        { "0dB", 0.0f },
        { "-6", -6.0f },
        { "-12", -12.0f },
        { "-18", -18.0f },
        { "-24", -24.0f },
        { "-36", -36.0f },
        { "-48", -48.0f },
        { "-60", -60.0f },
    };

    juce::StringArray texts;
    for (const auto& label : labels)
        texts.add (label.text);

    BrasqUpmixAudioProcessor processor;
    EditorImage shown (processor);
    const auto image = shown.render();

    const float width = 22.0f, height = 366.0f;
    const float scaleHeight = height - 0.08f * height;
    const auto font = robotoAt (0.45f * width);
    const auto boxHeight = robotoAt (9.0f).getHeight();

    for (const int stripX : stripXs)
    {
        const juce::Point<int> scale (stripX + 45, stripTop + 69);

        for (const auto& label : labels)
        {
            const auto centre = (height - scaleHeight) / 2.0f + (1.0f - (label.dB + 60.0f) / 72.0f) * scaleHeight;

            const auto paint = [&] (juce::Graphics& g, const juce::String& text)
            {
                const int textWidth = font.getStringWidth (text);
                g.setFont (font);
                g.setColour (brasqColours::brightGrey);
                g.drawFittedText (text, juce::Rectangle<int> ((int) (width / 2.0f - (float) textWidth / 2.0f), (int) (centre - boxHeight / 2.0f), textWidth, (int) boxHeight) + scale, juce::Justification::centred, 1);
            };

            const juce::Rectangle<int> area (scale.x, scale.y + (int) centre - 8, (int) width, 16);
            expectReads (readText (image, area, brasqColours::lightBlack, texts, paint), label.text, "strip at " + juce::String (stripX) + ", " + label.text);
        }
    }
}

// The letters of the toggle buttons, each drawn in the button's text box:
// indents of 2 + half the corner at the sides (at most half the height for
// M and S, 0.6 × the font's height for LINK) and min (4, 0.3 × height)
// above and below, in 14-pixel Roboto; "Bypass" in 0.46 × its height in
// points, centred on the whole button.
TEST (EditorReading, ButtonsShowTheirLetters)
{
    BrasqUpmixAudioProcessor processor;
    EditorImage shown (processor);
    const auto image = shown.render();
    const juce::StringArray letters { "M", "S", "LINK", "Bypass" };

    const auto inTextBox = [] (juce::Rectangle<int> bounds, int maxIndent)
    {
        return [=] (juce::Graphics& g, const juce::String& text)
        {
            const int yIndent = juce::jmin (4, juce::roundToInt (0.3f * (float) bounds.getHeight()));
            const int corner = juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2;
            const int indent = juce::jmin (maxIndent, 2 + corner / 2);
            g.setFont (juce::Font (getRoboto()).withHeight (14.0f));
            g.setColour (brasqColours::brightGrey);
            g.drawFittedText (text, { bounds.getX() + indent, bounds.getY() + yIndent, bounds.getWidth() - 2 * indent, bounds.getHeight() - 2 * yIndent }, juce::Justification::centred, 2);
        };
    };

    const auto letterButton = [&] (int stripX, juce::Rectangle<int> local)
    { return local + juce::Point<int> (stripX, stripTop); };

    struct Row
    {
        juce::String text;
        juce::Rectangle<int> bounds;
        juce::Colour background;
        TextPainter paint;
    };

    std::vector<Row> rows;

    for (const int stripX : { stripXs[1], stripXs[2], stripXs[3] })
    {
        for (const auto& [text, local] : { std::pair { "M", juce::Rectangle<int> (1, 22, 22, 22) }, { "S", { 23, 22, 22, 22 } }, { "M", { 67, 22, 22, 22 } }, { "S", { 89, 22, 22, 22 } } })
        {
            const auto bounds = letterButton (stripX, local);
            rows.push_back ({ text, bounds, brasqColours::softblack, inTextBox (bounds, juce::roundToInt (0.5f * 21.0f)) });
        }
    }

    for (const int stripX : { stripXs[0], stripXs[1], stripXs[3] })
    {
        const auto bounds = letterButton (stripX, { 34, 462, 44, 14 });
        rows.push_back ({ "LINK", bounds, brasqColours::softblack, inTextBox (bounds, juce::roundToInt (0.6f * 14.0f)) });
    }

    rows.push_back ({ "Bypass", { 863, 9, 71, 30 }, brasqColours::lightBlack, [] (juce::Graphics& g, const juce::String& text)
                      {
                          g.setFont (robotoAt (0.46f * 30.0f));
                          g.setColour (brasqColours::brightGrey);
                          g.drawText (text, juce::Rectangle<int> (863, 9, 71, 30), juce::Justification::centred, true);
                      } });

    for (const auto& row : rows)
        expectReads (readText (image, row.bounds.reduced (2), row.background, letters, row.paint), row.text, row.bounds.toString());
}

// Every meter of the editor marks a peak of each labelled level at its own
// height: a meter of height h (365 in every strip, at (25, 68) and (67, 68))
// puts -60 dB at 0.92 h and +12 dB at 0.04 h, and the top of its peak hold
// mark is that height truncated. The scale beside it runs from the same top
// down to 0.96 of its own height, so its lower labels stand a few pixels
// below the meter's heights for their levels.
TEST (EditorReading, EveryMeterMarksEachScaleLevelAtItsHeight)
{
    const auto markOver = [] (juce::Colour c)
    {
        for (const auto under : { brasqColours::blueGrey, brasqColours::softblack, brasqColours::lightBlack })
            if (isNear (c, under.overlaidWith (brasqColours::blue), 4))
                return true;

        return false;
    };

    for (const float dB : { 12.0f, 6.0f, 0.0f, -6.0f, -12.0f, -18.0f, -24.0f, -36.0f, -48.0f })
    {
        SCOPED_TRACE (juce::String (dB) + " dB");
        BrasqUpmixAudioProcessor processor;
        prepareWithBypassedSixInputs (processor);

        // Every other sample at the level's amplitude: the peak reads the
        // level and the RMS bar stays 3 dB below the mark.
        const auto amplitude = (float) std::pow (10.0, dB / 20.0);
        juce::AudioBuffer<float> buffer (6, 480);
        juce::MidiBuffer midi;

        for (int block = 0; block < 40; ++block)
        {
            for (int i = 0; i < 480; ++i)
                for (int channel = 0; channel < 6; ++channel)
                    buffer.setSample (channel, i, i % 2 == 0 ? amplitude : 0.0f);

            processor.processBlock (buffer, midi);
        }

        // Without the bypass veil over the meters; the readings stay.
        setFromHost (processor, "Bypass", 0.0f);
        EditorImage shown (processor);
        std::vector<juce::Component*> meters;

        for (auto* meter : shown.editor.getChildren())
            for (auto* child : meter->getChildren())
                if (auto* channelMeter = dynamic_cast<juce::BrasqChannelMeter*> (child))
                {
                    channelMeter->timerCallback (juce::BrasqChannelMeter::levelTimerId);
                    meters.push_back (channelMeter);
                }

        ASSERT_EQ (meters.size(), 8u);
        const auto image = shown.render();
        const auto expectedRow = (int) (0.92f * 365.0f - (dB + 60.0f) / 72.0f * 0.88f * 365.0f);

        for (const int stripX : stripXs)
        {
            for (const int meterX : { 25, 67 })
            {
                const int x = stripX + meterX + 9;
                int row = -1;

                for (int y = stripTop + 68; y < stripTop + 68 + 365 && row < 0; ++y)
                    if (markOver (image.getPixelAt (x, y)))
                        row = y - (stripTop + 68);

                EXPECT_EQ (row, expectedRow) << "meter at x " << x;
            }
        }
    }
}

// Every strip's controls in their colours, as a new instance shows them
// (gains at 0 dB, switches off, no level yet), and every fader spanning
// -60 to +12 dB in steps of 0.1 dB.
TEST (EditorReading, EveryStripShowsItsControlsInTheirColoursAndRanges)
{
    BrasqUpmixAudioProcessor processor;
    EditorImage shown (processor);
    const auto image = shown.render();

    const auto level = brasqColours::softblack.overlaidWith (brasqColours::transLightGrey);
    const auto thumb = brasqColours::lightBlack.overlaidWith (brasqColours::blue);
    const auto readout = brasqColours::softblack.withMultipliedSaturation (0.9f);

    struct Spot
    {
        const char* what;
        juce::Point<int> at; // in the strip
        juce::Colour colour;
        bool outputsOnly = false;
        bool linkedOnly = false;
    };

    // A 365-high fader at 0 dB: the thumb, 0.08 × 365 high, has its top at
    // 68 + (365 - 29.2) / 6; the track runs from 82.6 to 418.4, and the
    // level below the thumb's centre line (138.6).
    const Spot spots[] = {
        { "gain label A", { 4, 439 }, brasqColours::softblack },
        { "gain label B", { 71, 439 }, brasqColours::softblack },
        { "peak readout A", { 4, 48 }, readout },
        { "peak readout B", { 70, 48 }, readout },
        { "meter A", { 34, 250 }, brasqColours::softblack },
        { "meter B", { 76, 250 }, brasqColours::softblack },
        { "above meter A's scale", { 34, 80 }, brasqColours::lightBlack },
        { "fader A thumb", { 2, 128 }, thumb },
        { "fader B thumb", { 109, 128 }, thumb },
        { "fader A track", { 10, 100 }, brasqColours::softblack },
        { "fader B track", { 101, 100 }, brasqColours::softblack },
        { "fader A level", { 10, 300 }, level },
        { "fader B level", { 101, 300 }, level },
        { "below the fader A track", { 10, 421 }, brasqColours::lightBlack },
        { "mute A", { 4, 25 }, brasqColours::softblack, true },
        { "solo A", { 26, 25 }, brasqColours::softblack, true },
        { "mute B", { 70, 25 }, brasqColours::softblack, true },
        { "solo B", { 92, 25 }, brasqColours::softblack, true },
        { "link", { 37, 465 }, brasqColours::softblack, false, true },
        { "between the columns", { 56, 30 }, brasqColours::lightBlack },
    };

    for (int strip = 0; strip < 4; ++strip)
    {
        const juce::Point<int> origin (stripXs[strip], stripTop);
        SCOPED_TRACE ("strip at " + origin.toString());

        for (const auto& spot : spots)
        {
            if ((spot.outputsOnly && strip == 0) || (spot.linkedOnly && strip == 2))
                continue;

            const auto p = origin + spot.at;
            EXPECT_TRUE (isNear (image.getPixelAt (p.x, p.y), spot.colour)) << spot.what << ": " << image.getPixelAt (p.x, p.y).toDisplayString (true);
        }

        // The centre/LFE strip has no link button in its bottom band.
        if (strip == 2)
            EXPECT_TRUE (isNear (image.getPixelAt (origin.x + 37, origin.y + 465), brasqColours::lightBlack));

        for (const auto faderBounds : { juce::Rectangle<int> (1, 68, 19, 365), juce::Rectangle<int> (92, 68, 19, 365) })
        {
            juce::Slider* fader = nullptr;

            for (auto* child : shown.editor.getChildren())
                for (auto* grandChild : child->getChildren())
                    if (shown.editor.getLocalArea (grandChild, grandChild->getLocalBounds()) == faderBounds + origin)
                        fader = dynamic_cast<juce::Slider*> (grandChild);

            ASSERT_NE (fader, nullptr) << faderBounds.toString();
            EXPECT_EQ (fader->getMinimum(), -60.0);
            EXPECT_EQ (fader->getMaximum(), 12.0);
            EXPECT_NEAR (fader->getInterval(), 0.1, 1.0e-6);
            EXPECT_EQ (fader->getValue(), 0.0);
        }
    }
}

// The scope's grid labels, in the scope at (146, 101, 388, 483): the 0 dB
// circle has radius 0.4 × 388 about the scope's centre; each dB circle's
// label ("-6.0 dB" and so on, 0.0335 × the circle's 310.4 in points) sits
// just above the circle's lowest point, and the channel names stand beyond
// the ends of their spokes (C at 0°, RF at 30°, RS at 110°, LS at 250°, LF
// at 330°, clockwise from straight up) in boxes 0.01 × 388 high.
TEST (EditorReading, ScopeGridLabelsStandAtTheirCirclesAndSpokes)
{
    BrasqUpmixAudioProcessor processor;
    EditorImage shown (processor);
    const auto image = shown.render();

    const juce::Point<float> centre (146.0f + 194.0f, 101.0f + 241.5f);
    const float radius = 0.4f * 388.0f, gap = 0.01f * 388.0f;
    const float dBPoints = 0.0335f * 2.0f * radius;
    const auto dBFont = robotoAt (dBPoints);
    const auto nameFont = juce::Font (getRoboto());
    const auto nameWidth = (float) nameFont.getStringWidth ("Rf");

    const auto inBox = [] (juce::Font font, juce::Rectangle<float> box, int width)
    {
        const juce::Rectangle<int> integerBox ((int) box.getX(), (int) box.getY(), width, (int) box.getHeight());
        return std::pair { integerBox, fittedText (font, brasqColours::brightGrey, integerBox, juce::Justification::centred) };
    };

    const juce::StringArray circleLabels { "-6.0 dB", "-12.0 dB", "-18.0 dB", "-24.0 dB" };

    for (const auto dB : { -6.0f, -12.0f, -18.0f, -24.0f })
    {
        const auto text = juce::String (dB, 1) + " dB";
        const auto bottom = centre.y + (dB + 36.0f) / 36.0f * radius;
        const auto width = dBFont.getStringWidth (text);
        const auto [box, paint] = inBox (dBFont, { centre.x - (float) width / 2.0f, bottom - 1.3f * dBPoints, (float) width, dBPoints }, width);
        expectReads (readText (image, box.withHeight (box.getHeight() - 3), brasqColours::lightBlack, circleLabels, paint), text, "circle label " + text);
    }

    const juce::StringArray names { "C", "RF", "RS", "LS", "LF" };
    const auto spokeEnd = [&] (float degrees)
    {
        const auto angle = juce::degreesToRadians (degrees);
        return juce::Point<float> (centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle));
    };

    struct Name
    {
        const char* text;
        float degrees;
        float dx; // from the spoke's end, in widths of "Rf"
        float dy; // in gaps
    };

    for (const auto& name : { Name { "RF", 30.0f, 0.5f, -3.5f }, Name { "RS", 110.0f, 0.5f, 0.0f }, Name { "LS", 250.0f, -1.5f, 0.0f }, Name { "LF", 330.0f, -1.0f, -3.5f } })
    {
        const auto end = spokeEnd (name.degrees);
        const auto [box, paint] = inBox (nameFont, { end.x + name.dx * nameWidth, end.y + name.dy * gap, nameWidth, gap }, (int) nameWidth);
        expectReads (readText (image, box.expanded (2, 7), brasqColours::lightBlack, names, paint), name.text, name.text);
    }

    // "C" is as wide as it is in the circle labels' font.
    const auto widthOfC = dBFont.getStringWidth ("C");
    const auto [box, paint] = inBox (nameFont, { centre.x - (float) widthOfC / 2.0f, centre.y - radius - 3.5f * gap, (float) widthOfC, gap }, widthOfC);
    expectReads (readText (image, box.expanded (2, 7), brasqColours::lightBlack, names, paint), "C", "C");
}
