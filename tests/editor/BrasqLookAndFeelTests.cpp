/*
 * Tests BrasqLookAndFeel in two ways: calling its drawing methods directly into an image of a
 * given size through renderWith, or giving a component this look and feel and rendering the whole
 * component. Checks compare single pixels with the brasqColours palette, using isNear's tolerance
 * for antialiasing and translucent blends, or count pixels that differ from one colour. Each test
 * that sets the look and feel on a component sets it back to nullptr before the test ends.
 */
#include <gtest/gtest.h>

#include "BrasqLookAndFeel.h"
#include "RenderHelpers.h"
#include "SharedConstants.h"

using namespace testing_helpers;

namespace
{
// The slider's level fill as it appears: translucent light grey laid over the softblack track.
const auto levelOverTrack = brasqColours::softblack.overlaidWith (brasqColours::transLightGrey);

struct SliderCase
{
    const char* name;
    float value;
    // The thumb travels 460 rows, from 0 to 500 - 40, and a value's share of the -60 to 12 range
    // places it: -24, half way, gives 460 - 0.5 × 460 = 230.
    int thumbTop; // for a 100 × 500 fader: thumb 40 high, track rows 20 to 480
};

// A button drawn by the look and feel with the given hover and press flags.
template <typename ButtonType>
juce::Image renderButton (ButtonType& button, BrasqLookAndFeel& lookAndFeel, bool highlighted = false, bool down = false)
{
    // The image takes the button's size; if constexpr picks drawToggleButton for ToggleButton
    // types and otherwise drawButtonBackground with the button's own buttonColourId, and the
    // discarded branch is not instantiated for that type.
    return renderWith (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g)
                       {
                           if constexpr (std::is_base_of_v<juce::ToggleButton, ButtonType>)
                               lookAndFeel.drawToggleButton (g, button, highlighted, down);
                           else
                               lookAndFeel.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), highlighted, down); });
}
} // namespace

TEST (BrasqLookAndFeel, LinearSliderPlacesThumbAndLevelByValue)
{
    BrasqLookAndFeel lookAndFeel;
    juce::Slider slider;

    for (const auto& c : { SliderCase { "start", -60.0f, 460 }, SliderCase { "middle", -24.0f, 230 }, SliderCase { "end", 12.0f, 0 } })
    {
        SCOPED_TRACE (c.name);
        const auto image = renderWith (100, 500, [&] (juce::Graphics& g)
                                       { lookAndFeel.drawLinearSlider (g, 0, 0, 100, 500, c.value, -60.0f, 12.0f, juce::Slider::LinearVertical, slider); });

        // Left of the track only the thumb is drawn (blue is slightly translucent).
        EXPECT_TRUE (isNear (image.getPixelAt (2, c.thumbTop + 1), brasqColours::blue));
        EXPECT_TRUE (isNear (image.getPixelAt (2, c.thumbTop + 38), brasqColours::blue));
        // Rows just outside the thumb must be transparent at column 2; at the top or bottom of
        // travel such a row would fall outside the image, so those checks are skipped there.
        if (c.thumbTop > 0)
            EXPECT_EQ (image.getPixelAt (2, c.thumbTop - 2).getAlpha(), 0);
        if (c.thumbTop < 460)
            EXPECT_EQ (image.getPixelAt (2, c.thumbTop + 42).getAlpha(), 0);

        // The track above the thumb is empty; below it the level runs to the track's bottom.
        if (c.thumbTop > 22)
            EXPECT_TRUE (isNear (image.getPixelAt (10, c.thumbTop - 2), brasqColours::softblack));
        // The level runs from just under the thumb down to row 477, with row 482 below the track
        // transparent; at the bottom of travel the thumb covers the track's lower end, so no level
        // shows and row 450, above the thumb, must be empty track.
        if (c.thumbTop < 460)
        {
            EXPECT_TRUE (isNear (image.getPixelAt (10, c.thumbTop + 42), levelOverTrack));
            EXPECT_TRUE (isNear (image.getPixelAt (10, 477), levelOverTrack));
            EXPECT_EQ (image.getPixelAt (10, 482).getAlpha(), 0);
        }
        else
        {
            EXPECT_TRUE (isNear (image.getPixelAt (10, 450), brasqColours::softblack));
        }

        // The middle grip line crosses the thumb's centre.
        const auto thumb = image.getPixelAt (10, c.thumbTop + 20);
        // At the thumb's centre row column 10 shows blue over softblack; column 50 on the same row
        // must differ from it by more than 20 where the grip line crosses, while column 50 seven
        // rows lower must equal it exactly.
        EXPECT_TRUE (isNear (thumb, brasqColours::softblack.overlaidWith (brasqColours::blue), 6));
        EXPECT_GT (colourDistance (image.getPixelAt (50, c.thumbTop + 20), thumb), 20);
        EXPECT_TRUE (isNear (image.getPixelAt (50, c.thumbTop + 27), thumb, 0));
    }
}

// getButtonTextBox is called statically with 14 and 14; the cases expect no box for an 8 × 8
// button, sides inset by 7 at 20 high and by 4 at 8 high, and a box 14 high that reaches past an
// 8-high button's bottom.
TEST (BrasqLookAndFeel, ValueDisplayTextBoxIsFourteenHigh)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> expected;
    };

    for (const auto& c : { Case { 8, 8, {} },
                           Case { 60, 20, { 7, 4, 46, 14 } },
                           Case { 60, 8, { 4, 2, 52, 14 } } })
    {
        ValueDisplayButton button;
        button.setSize (c.width, c.height);
        EXPECT_EQ (BrasqLookAndFeel::getButtonTextBox (button, 14, 14), c.expected) << c.width << " x " << c.height;
    }
}

TEST (BrasqLookAndFeel, ValueDisplayButtonShowsTextOnlyWhenThereIsRoom)
{
    BrasqLookAndFeel lookAndFeel;
    ValueDisplayButton button;
    button.setLookAndFeel (&lookAndFeel);
    button.setButtonText ("-12.3");
    button.setColour (juce::TextButton::buttonColourId, brasqColours::softblack);
    button.setColour (juce::TextButton::textColourOffId, brasqColours::brightGrey);
    // Readouts fill with their button colour at nine tenths of its saturation, not with the colour
    // itself.
    const auto fill = brasqColours::softblack.withMultipliedSaturation (0.9f);

    button.setSize (8, 8);
    auto image = render (button);
    // At 8 × 8 no text is drawn: the whole interior stays within 3 of the fill.
    EXPECT_EQ (countDiffering (image, { 1, 1, 6, 6 }, fill, 3), 0);

    button.setSize (60, 20);
    image = render (button);
    EXPECT_TRUE (isNear (image.getPixelAt (2, 10), fill));
    // Bright pixels are the brightGrey text against the dark fill, so they mark the rows the text
    // covers, which must lie within rows 4 to 18.
    const auto rows = inkRows (image, image.getBounds(), [] (juce::Colour c)
                               { return c.getBrightness() > 0.4f; });
    EXPECT_FALSE (rows.isEmpty());
    EXPECT_GE (rows.getStart(), 4);
    EXPECT_LE (rows.getEnd(), 18);

    // Disabled: fill and text at half their alpha.
    button.setEnabled (false);
    EXPECT_NEAR (render (button).getPixelAt (2, 10).getAlpha(), 127, 2);
    // The text is drawn alone through drawButtonText so that its strongest alpha, not the fill's,
    // is measured.
    const auto text = renderWith (60, 20, [&] (juce::Graphics& g)
                                  { lookAndFeel.drawButtonText (g, button, false, false); });
    int strongest = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            strongest = juce::jmax (strongest, (int) text.getPixelAt (x, y).getAlpha());
    EXPECT_NEAR (strongest, 127, 2);

    button.setLookAndFeel (nullptr);
}

TEST (BrasqLookAndFeel, OtherTextButtonsAreLightBlackWhateverTheirColour)
{
    BrasqLookAndFeel lookAndFeel;
    juce::TextButton button ("ok");
    button.setSize (40, 20);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);

    // The red set on the button is ignored: normal draws lightBlack and pressed draws lightBlack
    // contrasting by 0.2.
    EXPECT_TRUE (isNear (renderButton (button, lookAndFeel).getPixelAt (5, 10), brasqColours::lightBlack));
    EXPECT_TRUE (isNear (renderButton (button, lookAndFeel, false, true).getPixelAt (5, 10), brasqColours::lightBlack.contrasting (0.2f)));
}

TEST (BrasqLookAndFeel, ToggleTypesShowTheirStateByFillOrLetter)
{
    enum class Ink
    {
        blue,
        yellow,
        brightGrey,
        dark
    };

    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<juce::ToggleButton>()> make;
        bool on;
        juce::Colour fill;
        Ink ink;
    };

    // Rough RGB ranges for each ink rather than exact colours, applied to the pixel
    // mostDistinctPixel picks inside the button against the case's fill.
    const auto is = [] (Ink ink, juce::Colour c)
    {
        const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
        switch (ink)
        {
            case Ink::blue:
                return b - r > 60 && b > g;
            case Ink::yellow:
                return r > 100 && g > 100 && b < 60;
            case Ink::brightGrey:
                return r > 90 && std::abs (r - b) < 20 && std::abs (r - g) < 20;
            case Ink::dark:
                return r < 40 && g < 40 && b < 60;
        }
        return false;
    };

    // Factories, so each case builds a fresh button instead of reusing one whose toggle state an
    // earlier case set.
    const auto link = []
    { return std::make_unique<LinkButton>(); };
    const auto mute = []
    { return std::make_unique<MuteButton>(); };
    const auto solo = []
    { return std::make_unique<SoloButton>(); };
    const auto bypass = []
    { return std::make_unique<BypassButton>(); };

    // Link and bypass show on by a blue fill, mute and solo by an ink of blue or yellow on
    // softblack; bypass off alone fills lightBlack, and bypass on alone draws dark ink.
    const Case cases[] = {
        { "link on", link, true, brasqColours::blue, Ink::brightGrey },
        { "link off", link, false, brasqColours::softblack, Ink::brightGrey },
        { "mute on", mute, true, brasqColours::softblack, Ink::blue },
        { "mute off", mute, false, brasqColours::softblack, Ink::brightGrey },
        { "solo on", solo, true, brasqColours::softblack, Ink::yellow },
        { "solo off", solo, false, brasqColours::softblack, Ink::brightGrey },
        { "bypass on", bypass, true, brasqColours::blue, Ink::dark },
        { "bypass off", bypass, false, brasqColours::lightBlack, Ink::brightGrey },
    };

    BrasqLookAndFeel lookAndFeel;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto button = c.make();
        button->setButtonText ("never shown");
        button->setSize (80, 24);
        button->setToggleState (c.on, juce::dontSendNotification);
        button->setLookAndFeel (&lookAndFeel);

        const auto image = render (*button);
        EXPECT_TRUE (isNear (image.getPixelAt (3, 12), c.fill));
        EXPECT_TRUE (is (c.ink, mostDistinctPixel (image, { 4, 4, 72, 16 }, c.fill)));

        button->setLookAndFeel (nullptr);
    }

    // Any other toggle button is a plain softblack box without its text.
    juce::ToggleButton plain ("hidden");
    plain.setSize (80, 24);
    plain.setLookAndFeel (&lookAndFeel);
    // Within 2 of softblack over the whole interior, so the text "hidden" leaves no trace.
    EXPECT_EQ (countDiffering (render (plain), { 2, 2, 76, 20 }, brasqColours::softblack, 2), 0);
    plain.setLookAndFeel (nullptr);
}

TEST (BrasqLookAndFeel, HoverAndPressShadeEveryButtonButBypass)
{
    BrasqLookAndFeel lookAndFeel;
    MuteButton mute;
    LinkButton link;
    ValueDisplayButton readout;
    BypassButton bypass;
    // An initializer_list of base pointers lets one loop size and style four different button
    // types.
    for (juce::Button* b : std::initializer_list<juce::Button*> { &mute, &link, &readout, &bypass })
    {
        b->setSize (40, 20);
        b->setLookAndFeel (&lookAndFeel);
    }
    readout.setColour (juce::TextButton::buttonColourId, brasqColours::softblack);
    const auto readoutFill = brasqColours::softblack.withMultipliedSaturation (0.9f);

    struct Case
    {
        const char* name;
        juce::Button& button;
        juce::Colour fill;
    };

    // Bypass is left out here and checked below, because hover and press must not change it at
    // all.
    for (const auto& c : { Case { "mute", mute, brasqColours::softblack }, Case { "link", link, brasqColours::softblack }, Case { "readout", readout, readoutFill } })
    {
        SCOPED_TRACE (c.name);
        // The button's own state drives the shading.
        c.button.setState (juce::Button::buttonNormal);
        const auto normal = render (c.button).getPixelAt (3, 10);
        c.button.setState (juce::Button::buttonOver);
        const auto over = render (c.button).getPixelAt (3, 10);
        c.button.setState (juce::Button::buttonDown);
        const auto down = render (c.button).getPixelAt (3, 10);

        EXPECT_TRUE (isNear (normal, c.fill));
        // Hover shades by contrasting(0.05) and press by contrasting(0.2); on these dark fills
        // both must come out brighter, press brighter than hover.
        EXPECT_TRUE (isNear (over, c.fill.contrasting (0.05f)));
        EXPECT_TRUE (isNear (down, c.fill.contrasting (0.2f)));
        EXPECT_GT (over.getBrightness(), normal.getBrightness());
        EXPECT_GT (down.getBrightness(), over.getBrightness());
    }

    for (bool on : { false, true })
    {
        bypass.setToggleState (on, juce::dontSendNotification);
        bypass.setState (juce::Button::buttonNormal);
        const auto normal = render (bypass);
        for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
        {
            bypass.setState (state);
            const auto image = render (bypass);
            // Every pixel of the 40 × 20 image is compared, for bypass on and off, so any hover or
            // press shading of bypass fails the test.
            int differing = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 40; ++x)
                    differing += image.getPixelAt (x, y) != normal.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0) << "on " << on << " state " << (int) state;
        }
    }

    for (juce::Button* b : std::initializer_list<juce::Button*> { &mute, &link, &readout, &bypass })
        b->setLookAndFeel (nullptr);
}

TEST (BrasqLookAndFeel, LabelBeingEditedShowsOnlyItsBackground)
{
    BrasqLookAndFeel lookAndFeel;
    juce::Label label ("gain", "-12.0");
    label.setLookAndFeel (&lookAndFeel);
    label.setSize (60, 22);
    label.setColour (juce::Label::backgroundColourId, brasqColours::softblack);
    label.setColour (juce::Label::textColourId, brasqColours::brightGrey);
    label.setColour (juce::Label::outlineColourId, juce::Colours::red);
    label.setEditable (true);

    const auto drawLabel = [&]
    { return renderWith (60, 22, [&] (juce::Graphics& g)
                         { lookAndFeel.drawLabel (g, label); }); };

    const auto interior = juce::Rectangle<int> { 1, 1, 58, 20 };
    // Before editing, the drawn text makes some interior pixels differ from softblack by more than
    // 20; while the editor shows, every interior pixel stays within 2 of it.
    EXPECT_GT (countDiffering (drawLabel(), interior, brasqColours::softblack, 20), 0);

    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());
    EXPECT_EQ (countDiffering (drawLabel(), interior, brasqColours::softblack, 2), 0);
    // hideEditor (true) discards the edit, so the label keeps its text for the outline check.
    label.hideEditor (true);

    // No outline in either state.
    EXPECT_FALSE (isNear (drawLabel().getPixelAt (0, 11), juce::Colours::red, 60));

    label.setLookAndFeel (nullptr);
}

TEST (BrasqLookAndFeel, LabelTextSizeFollowsHeightExceptForGainLabels)
{
    BrasqLookAndFeel lookAndFeel;
    // Renders white 88s centred in an 80-wide label of the given height and returns how many rows
    // hold ink above alpha 100, a measure of the text's drawn height.
    const auto inkHeight = [&] (juce::Label& label, int height)
    {
        label.setLookAndFeel (&lookAndFeel);
        label.setText ("88", juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setSize (80, height);
        const auto image = render (label);
        label.setLookAndFeel (nullptr);
        return inkRows (image, image.getBounds(), [] (juce::Colour c)
                        { return c.getAlpha() > 100; })
            .getLength();
    };

    juce::Label plain;
    GainLabel gain;
    const int plainSmall = inkHeight (plain, 22);
    const int plainLarge = inkHeight (plain, 42);
    const int gainSmall = inkHeight (gain, 22);
    const int gainLarge = inkHeight (gain, 42);

    EXPECT_NEAR (plainLarge, 2 * plainSmall, 2); // 0.74 × 40 against 0.74 × 20 points
    // Gain labels keep one size: their ink height at 22 and at 42 high differs by at most a row.
    EXPECT_NEAR (gainSmall, gainLarge, 1);
    EXPECT_LT (gainSmall, plainSmall); // 11.5 against 14.8 points
}

TEST (BrasqLookAndFeel, TextEditorBackgroundIsAlwaysLightBlack)
{
    BrasqLookAndFeel lookAndFeel;
    juce::TextEditor editor;
    editor.setLookAndFeel (&lookAndFeel);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::red);
    editor.setSize (60, 22);
    // The red background set on the editor does not show: its centre is lightBlack.
    EXPECT_TRUE (isNear (render (editor).getPixelAt (30, 11), brasqColours::lightBlack));
    editor.setLookAndFeel (nullptr);
}

TEST (BrasqLookAndFeel, AlertFontsAreRobotoAndTitleScalesTheMessageFont)
{
    BrasqLookAndFeel lookAndFeel;
    // Converts a font's height to points by dividing by the height of a one-point Roboto, since a
    // font's height and its point size differ.
    const auto points = [] (const juce::Font& f)
    { return f.getHeight() / juce::Font (getRoboto()).withPointHeight (1.0f).getHeight(); };

    const auto message = lookAndFeel.getAlertWindowMessageFont();
    EXPECT_EQ (message.getTypefaceName(), "Roboto");
    EXPECT_NEAR (points (message), 15.0f, 1e-3f);
    EXPECT_NEAR (points (lookAndFeel.getAlertWindowFont()), 12.0f, 1e-3f);

    const auto title = lookAndFeel.getAlertWindowTitleFont();
    EXPECT_EQ (title.getTypefaceName(), "Roboto");
    EXPECT_TRUE (title.isBold());
    EXPECT_NEAR (title.getHeight(), 1.1f * message.getHeight(), 1e-4f);

    // A subclass that overrides only the message font: its title follows, 20 becoming 22, keeping
    // italic and adding bold, so the title is built from getAlertWindowMessageFont through the
    // virtual call.
    struct LargerMessages : BrasqLookAndFeel
    {
        juce::Font getAlertWindowMessageFont() override { return juce::Font (20.0f, juce::Font::italic); }
    } derived;
    const auto derivedTitle = derived.getAlertWindowTitleFont();
    EXPECT_NEAR (derivedTitle.getHeight(), 22.0f, 1e-4f);
    EXPECT_TRUE (derivedTitle.isBold());
    EXPECT_TRUE (derivedTitle.isItalic());
}

TEST (BrasqLookAndFeel, AlertWindowSettings)
{
    BrasqLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.getAlertBoxWindowFlags(), 0x101);
    EXPECT_EQ (lookAndFeel.getAlertWindowButtonHeight(), 35);
}
