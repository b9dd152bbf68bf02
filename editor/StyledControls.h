// Marker classes: empty subclasses of the standard controls that
// BrasqLookAndFeel recognises by type to give each its own style.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The text button inside a peak readout.
class ValueDisplayButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;
    ~ValueDisplayButton() override = default;
};

class LinkButton : public juce::ToggleButton
{
public:
    using juce::ToggleButton::ToggleButton;
    ~LinkButton() override = default;
};

class MuteButton : public juce::ToggleButton
{
public:
    using juce::ToggleButton::ToggleButton;
    ~MuteButton() override = default;
};

class SoloButton : public juce::ToggleButton
{
public:
    using juce::ToggleButton::ToggleButton;
    ~SoloButton() override = default;
};

class BypassButton : public juce::ToggleButton
{
public:
    using juce::ToggleButton::ToggleButton;
    ~BypassButton() override = default;
};

// The editable label that shows a gain value.
class GainLabel : public juce::Label
{
public:
    using juce::Label::Label;
    ~GainLabel() override = default;
};
