// The help line's texts, indexed by the UI state tree's "over" value minus
// one. The strips and the scope set "over"; 0 means no control.

#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The order sets every help index: 1 to 5 are the input strip, 6 to 14 the front pair, 15 to 22
// centre and LFE (which has no link entry), 23 to 31 the surround pair, 32 the meter and 33 the
// scope. Inserting or removing a text shifts every index after it, so the strips' help tables must
// change with it. The declared size must equal the number of texts, since std::array leaves any
// entry without an initializer as a null pointer.
inline constexpr std::array<const char*, 33> helpTexts {
    "L Peak Level Display: shows the signal peak in dB during playback, click to reset",
    "R Peak Level Display: shows the signal peak in dB during playback, click to reset",
    "L Gain: sets the amount of gain in dB applied to the left input channel",
    "R Gain: sets the amount of gain in dB applied to the right input channel",
    "L & R Link: links left and right gain values",
    "LF Peak Level Display: shows the signal peak in dB during playback, click to reset",
    "RF Peak Level Display: shows the signal peak in dB during playback, click to reset",
    "LF Mute: mute front left channel",
    "LF Solo: solo front left channel",
    "RF Mute: mute front right channel",
    "RF Solo: solo front right channel",
    "LF Gain: sets the amount of gain in dB applied to the front left channel",
    "RF Gain: sets the amount of gain in dB applied to the front right channel",
    "LF & RF Link: links front left and front right gain values",
    "LFE Peak Level Display: shows the signal peak in dB during playback, click to reset",
    "C Peak Level Display: shows the signal peak in dB during playback, click to reset",
    "LFE Mute: mute low-frequency effects channel",
    "LFE Solo: solo low-frequency effects channel",
    "C Mute: mute center channel",
    "C Solo: solo center channel",
    "LFE Gain: sets the amount of gain in dB applied to the low-frequency effects channel",
    "C Gain: sets the amount of gain in dB applied to the center channel",
    "LS Peak Level Display: shows the signal peak in dB during playback, click to reset",
    "RS Peak Level Display: shows the signal peak in dB during playback, click to reset",
    "LS Mute: mute surround left channel",
    "LS Solo: solo surround left channel",
    "RS Mute: mute surround right channel",
    "RS Solo: solo surround right channel",
    "LS Gain: sets the amount of gain in dB applied to the surround left channel",
    "RS Gain: sets the amount of gain in dB applied to the surround right channel",
    "LS & RS Link: links surround left and surround right gain values",
    "Channel Meter: dark grey represents peak dB reading, light grey represents rms dB reading",
    "Surround Scope: visualize the stereo spectrum and peak level dB",
};

// The text for a help index; anything outside 1 to 33 gives an empty line.
inline juce::String helpTextFor (int over)
{
    // The cast avoids a signed/unsigned comparison; 0 (no control), negatives and 34 or more all
    // give an empty line.
    if (over < 1 || over > (int) helpTexts.size())
        return {};

    // The index shifts down by one: over 1 reads helpTexts[0], the L peak text, and over 33 reads
    // helpTexts[32], the scope text.
    return helpTexts[(size_t) (over - 1)];
}
