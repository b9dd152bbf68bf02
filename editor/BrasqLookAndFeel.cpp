/*
 * Draws the plugin's buttons, labels, sliders and alert windows in its own colours and Roboto
 * font. Several methods choose a style by the control's dynamic type, such as value readouts,
 * link, mute, solo and bypass buttons, and gain labels, with a plain default for anything else.
 * Small helpers at the top are shared by all of them: bounds inset by half a pixel, shading for
 * hover and press, and half alpha for disabled controls.
 */
#include "BrasqLookAndFeel.h"

#include "SharedConstants.h"

namespace
{
constexpr float cornerSize = 2.0f;

juce::Font robotoAtPoints (float points)
{
    // Sized in points rather than pixels.
    return juce::Font (getRoboto()).withPointHeight (points);
}

// The control's bounds moved in by half a pixel, so that fills land on
// whole pixels.
juce::Rectangle<float> insetBounds (const juce::Component& c)
{
    // For a 40 × 20 control this gives 0.5, 0.5, 39, 19; widths or heights under 1 give 0.
    return { 0.5f, 0.5f, (float) juce::jmax (c.getWidth() - 1, 0), (float) juce::jmax (c.getHeight() - 1, 0) };
}

// Pressing shades more than hovering, and wins over it.
juce::Colour shaded (juce::Colour c, bool highlighted, bool down)
{
    // Contrasting by 0.2 when pressed and 0.05 when hovered.
    if (down)
        return c.contrasting (0.2f);
    if (highlighted)
        return c.contrasting (0.05f);
    return c;
}

float disabledAlpha (const juce::Component& c)
{
    return c.isEnabled() ? 1.0f : 0.5f;
}

void fillRounded (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (area, cornerSize);
}

// An empty box, as getButtonTextBox returns when the indents leave no width, draws nothing;
// otherwise at most two lines.
void drawTextInBox (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box)
{
    if (! box.isEmpty())
        g.drawFittedText (text, box, juce::Justification::centred, 2);
}
} // namespace

// For a 60 × 20 readout with maxIndent 14 and boxHeight 14: yIndent = min(4, 6) = 4, corner = 10,
// each side indent = min(14, 2 + 5) = 7, giving the box 7, 4, 46, 14.
juce::Rectangle<int> BrasqLookAndFeel::getButtonTextBox (const juce::Button& button, int maxIndent, int boxHeight)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    const int yIndent = juce::jmin (4, juce::roundToInt ((float) height * 0.3f));
    const int corner = juce::jmin (width, height) / 2;
    // A side joined to a neighbour has a smaller corner and so takes a quarter of it instead of
    // half.
    const int leftIndent = juce::jmin (maxIndent, 2 + corner / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (maxIndent, 2 + corner / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = width - leftIndent - rightIndent;

    if (textWidth <= 0)
        return {};

    // A negative boxHeight fills the height between the top and bottom indents.
    const int textHeight = boxHeight >= 0 ? boxHeight : height - 2 * yIndent;
    return { leftIndent, yIndent, textWidth, juce::jmax (textHeight, 0) };
}

void BrasqLookAndFeel::drawButtonBackground (juce::Graphics& g,
                                             juce::Button& button,
                                             const juce::Colour& backgroundColour,
                                             bool shouldDrawButtonAsHighlighted,
                                             bool shouldDrawButtonAsDown)
{
    // Readouts keep the colour they are given; every other button uses lightBlack.
    auto base = dynamic_cast<ValueDisplayButton*> (&button) != nullptr ? backgroundColour
                                                                       : brasqColours::lightBlack;
    // Keyboard focus raises saturation to 1.3 times, otherwise it drops to 0.9.
    base = base.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
               .withMultipliedAlpha (disabledAlpha (button));
    g.setColour (shaded (base, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));

    const auto bounds = insetBounds (button);
    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop();
    const bool bottom = button.isConnectedOnBottom();

    if (! (left || right || top || bottom))
    {
        g.fillRoundedRectangle (bounds, cornerSize);
        return;
    }

    // A corner stays rounded only where neither of its sides joins a neighbour.
    juce::Path path;
    // The four flags, in order top-left, top-right, bottom-left, bottom-right, each go false when
    // either adjoining side is connected.
    path.addRoundedRectangle (bounds.getX(),
                              bounds.getY(),
                              bounds.getWidth(),
                              bounds.getHeight(),
                              cornerSize,
                              cornerSize,
                              ! (left || top),
                              ! (right || top),
                              ! (left || bottom),
                              ! (right || bottom));
    g.fillPath (path);
}

void BrasqLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The colour follows the toggle state, not hover or press.
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (disabledAlpha (button)));

    if (dynamic_cast<ValueDisplayButton*> (&button) != nullptr)
    {
        // The readout's box is 14 high whatever the button's height.
        g.setFont (robotoAtPoints (11.2f));
        drawTextInBox (g, button.getButtonText(), getButtonTextBox (button, 14, 14));
        return;
    }

    // Other buttons get a font for their height and a side indent of at most 0.6 of its height.
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    drawTextInBox (g, button.getButtonText(), getButtonTextBox (button, juce::roundToInt (font.getHeight() * 0.6f)));
}

void BrasqLookAndFeel::drawToggleButton (juce::Graphics& g,
                                         juce::ToggleButton& button,
                                         bool shouldDrawButtonAsHighlighted,
                                         bool shouldDrawButtonAsDown)
{
    // Link, mute and solo share the inset shaded fill; link and the plain default draw no letter.
    const bool on = button.getToggleState();
    const auto fillInset = [&] (juce::Colour colour)
    {
        fillRounded (g, insetBounds (button), shaded (colour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));
    };
    const auto drawLetter = [&] (const juce::String& text, juce::Colour colour)
    {
        g.setFont (juce::Font (getRoboto()));
        g.setColour (colour);
        // The indent is half of one less than the height: a 21-pixel button gives 10.
        const int maxIndent = juce::roundToInt (0.5f * (float) juce::jmax (button.getHeight() - 1, 0));
        drawTextInBox (g, text, getButtonTextBox (button, maxIndent));
    };

    if (dynamic_cast<LinkButton*> (&button) != nullptr)
    {
        fillInset (on ? brasqColours::blue : brasqColours::softblack);
        const juce::Font font (getRoboto());
        g.setFont (font);
        g.setColour (brasqColours::brightGrey);
        drawTextInBox (g, "LINK", getButtonTextBox (button, juce::roundToInt (font.getHeight() * 0.6f)));
    }
    else if (dynamic_cast<MuteButton*> (&button) != nullptr)
    {
        fillInset (brasqColours::softblack);
        drawLetter ("M", on ? brasqColours::blue : brasqColours::brightGrey);
    }
    else if (dynamic_cast<SoloButton*> (&button) != nullptr)
    {
        fillInset (brasqColours::softblack);
        drawLetter ("S", on ? juce::Colours::yellow : brasqColours::brightGrey);
    }
    else if (dynamic_cast<BypassButton*> (&button) != nullptr)
    {
        // The bypass button shows only its state: hovering and pressing leave it as it is.
        const auto bounds = button.getLocalBounds();
        // Fills the whole local bounds, not the inset ones, and takes no shading.
        fillRounded (g, bounds.toFloat(), on ? brasqColours::blue : brasqColours::lightBlack);
        g.setFont (robotoAtPoints (0.46f * (float) button.getHeight()));
        g.setColour (on ? brasqColours::softblack : brasqColours::brightGrey);
        g.drawText ("Bypass", bounds, juce::Justification::centred, true);
    }
    else
    {
        // Any other toggle gets only the dark fill, with no text or tick.
        fillInset (brasqColours::softblack);
    }
}

void BrasqLookAndFeel::drawAlertBox (juce::Graphics& g,
                                     juce::AlertWindow& alert,
                                     const juce::Rectangle<int>& textArea,
                                     juce::TextLayout& textLayout)
{
    // The plain box with a one-pixel outline; this JUCE sets the icon's
    // character with its legacy metrics, which is the look wanted here.
    juce::LookAndFeel_V2::drawAlertBox (g, alert, textArea, textLayout);
}

int BrasqLookAndFeel::getAlertBoxWindowFlags()
{
    // ComponentPeer::windowHasTitleBar is left out of these flags.
    return juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasDropShadow;
}

// Each alert button is made wide enough for its own text at the fixed 35-pixel height.
juce::Array<int> BrasqLookAndFeel::getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>& buttons)
{
    juce::Array<int> widths;

    for (auto* button : buttons)
        widths.add (getTextButtonWidthToFitText (*button, getAlertWindowButtonHeight()));

    return widths;
}

int BrasqLookAndFeel::getAlertWindowButtonHeight()
{
    return 35;
}

juce::Font BrasqLookAndFeel::getAlertWindowTitleFont()
{
    // Built on the message font of whatever class this object really is.
    auto font = getAlertWindowMessageFont();
    // Title is 1.1 times the message font's height and bold.
    font.setHeight (font.getHeight() * 1.1f);
    font.setStyleFlags (font.getStyleFlags() | juce::Font::bold);
    return font;
}

juce::Font BrasqLookAndFeel::getAlertWindowMessageFont()
{
    return robotoAtPoints (15.0f);
}

juce::Font BrasqLookAndFeel::getAlertWindowFont()
{
    return robotoAtPoints (12.0f);
}

void BrasqLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (brasqColours::lightBlack);
    g.fillRect (0, 0, width, height);
}

void BrasqLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background is drawn even while editing, under the editor.
    fillRounded (g, insetBounds (label), label.findColour (juce::Label::backgroundColourId));

    // While a value is typed the text editor covers the label.
    if (label.isBeingEdited())
        return;

    const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    // Gain labels use a fixed 11.5 points; other labels scale with their text area, e.g. 20 pixels
    // of area gives 14.8 points.
    const auto font = dynamic_cast<GainLabel*> (&label) != nullptr ? robotoAtPoints (11.5f)
                                                                   : robotoAtPoints (0.74f * (float) textArea.getHeight());

    // One line at least; a font no higher than one pixel would divide by zero or less.
    const float lineHeight = font.getHeight() - 1.0f;
    // A line height of 9 in a 20-pixel area allows 2 lines.
    const int maxLines = lineHeight > 0.0f ? juce::jmax (1, (int) ((float) textArea.getHeight() / lineHeight)) : 1;

    g.setFont (font);
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (disabledAlpha (label)));
    g.drawFittedText (label.getText(), textArea, label.getJustificationType(), maxLines, label.getMinimumHorizontalScale());
}

void BrasqLookAndFeel::drawLinearSlider (juce::Graphics& g,
                                         int x,
                                         int y,
                                         int width,
                                         int height,
                                         float sliderPos,
                                         float minSliderPos,
                                         float maxSliderPos,
                                         juce::Slider::SliderStyle,
                                         juce::Slider&)
{
    // The positions are values of the slider's range, not pixels.
    const float fx = (float) x, fy = (float) y, w = (float) width, h = (float) height;
    // The thumb is 8% of the height: h = 200 gives 16, and at proportion 0.25 its top is 184 ×
    // 0.75 = 138 below fy.
    const float thumbHeight = 0.08f * h;
    const float range = maxSliderPos - minSliderPos;
    // An empty range puts the thumb at the bottom.
    const float proportion = range > 0.0f ? (sliderPos - minSliderPos) / range : 0.0f;
    const float thumbTop = fy + (h - thumbHeight) * (1.0f - proportion);

    const float trackX = fx + 0.05f * w;
    const float trackWidth = 0.9f * w;
    fillRounded (g, { trackX, fy + thumbHeight / 2.0f, trackWidth, h - thumbHeight }, brasqColours::softblack);

    const float levelTop = thumbTop + thumbHeight / 2.0f;
    const float levelBottom = fy + h - thumbHeight / 2.0f;
    // The level fill runs from the thumb's centre down to the track's end, and is skipped when the
    // thumb sits at the bottom.
    if (levelBottom > levelTop)
        fillRounded (g, { trackX, levelTop, trackWidth, levelBottom - levelTop }, brasqColours::transLightGrey);

    fillRounded (g, { fx, thumbTop, w, thumbHeight }, brasqColours::blue);

    g.setColour (brasqColours::lightGrey);
    const auto gripLine = [&] (float proportionOfThumb, float from, float to, float thickness)
    {
        const float lineY = thumbTop + proportionOfThumb * thumbHeight;
        g.drawLine (fx + from * w, lineY, fx + to * w, lineY, thickness);
    };
    // Three grip lines across the thumb: a longer, thicker one in the middle and shorter ones
    // above and below.
    gripLine (0.5f, 0.25f, 0.75f, 1.25f);
    gripLine (0.375f, 0.3125f, 0.6875f, 1.0f);
    gripLine (0.625f, 0.3125f, 0.6875f, 1.0f);
}

void BrasqLookAndFeel::drawRotarySlider (juce::Graphics& g,
                                         int x,
                                         int y,
                                         int width,
                                         int height,
                                         float sliderPos,
                                         float rotaryStartAngle,
                                         float rotaryEndAngle,
                                         juce::Slider& slider)
{
    const float fx = (float) x, fy = (float) y;
    const float centreX = fx + 0.5f * (float) width;
    const float centreY = fy + 0.5f * (float) height;
    // 2.5 pixels inside half the smaller side: 100 × 80 gives 37.5.
    const float radius = 0.5f * (float) juce::jmin (width, height) - 2.5f;
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const bool enabled = slider.isEnabled();

    // The dial face is inset 5 pixels on each side, with a 5-pixel outline.
    const juce::Rectangle<float> ellipse { fx + 5.0f, fy + 5.0f, (float) juce::jmax (width - 10, 0), (float) juce::jmax (height - 10, 0) };
    g.setColour (enabled ? brasqColours::lightGrey : brasqColours::transLightGrey);
    g.fillEllipse (ellipse);
    g.setColour (brasqColours::softblack);
    g.drawEllipse (ellipse, 5.0f);

    juce::Path arc;
    // The value arc runs from the top (2π) to the current angle.
    arc.addCentredArc (centreX, centreY, radius, radius, 0.0f, juce::MathConstants<float>::twoPi, angle, true);
    g.setColour (enabled ? brasqColours::blue : brasqColours::transLightGrey);
    g.strokePath (arc, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    // For y = 0 and height 100, centreY is 50 and the pointer spans 0 to 20 before rotation; min
    // and max keep the rectangle valid whichever end is higher.
    const float pointerEnd = centreY / 2.5f;
    juce::Path pointer;
    pointer.addRectangle (juce::Rectangle<float>::leftTopRightBottom (centreX - 1.0f,
                                                                      juce::jmin (fy, pointerEnd),
                                                                      centreX + 1.0f,
                                                                      juce::jmax (fy, pointerEnd)));
    // Turned about the centre by the same angle as the arc's end.
    pointer.applyTransform (juce::AffineTransform::rotation (angle, centreX, centreY));
    g.setColour (enabled ? brasqColours::softblack : brasqColours::transLightGrey);
    g.fillPath (pointer);
}
