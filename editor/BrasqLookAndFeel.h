// The editor's look: draws the standard controls with the shared colours
// and typeface, choosing a style by the control's marker class.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "StyledControls.h"

class BrasqLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BrasqLookAndFeel() = default;
    ~BrasqLookAndFeel() override = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;
    juce::Array<int> getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // Where a button's text goes: indents of at most maxIndent at the sides
    // (smaller on connected edges), yIndent = min(4, 0.3 × height) at the
    // top, and boxHeight, or height - 2 × yIndent when boxHeight is negative.
    // An empty rectangle means the button is too narrow for any text.
    static juce::Rectangle<int> getButtonTextBox (const juce::Button&, int maxIndent, int boxHeight = -1);
};
