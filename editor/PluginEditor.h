// The plug-in's window: holds the fixed-size main editor and scales it
// uniformly to the window's width, keeps the design aspect ratio, records
// the scale in the preferences tree and writes that tree to the preferences
// file when it closes.

#pragma once

#include "EditorScale.h"
#include "MainEditor.h"
#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class BrasqUpmixAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr double fixedAspectRatio = 950.0 / 622.0;
    static constexpr int minimumWidth = 475;

    // A stored scale outside this range (or not a number) opens the window
    // at 1.0: below 0.5 the window would be smaller than the minimum the
    // constrainer allows, above 8 it is far beyond any display.
    static constexpr float minimumStoredRatio = editorScale::minimum;
    static constexpr float maximumStoredRatio = editorScale::maximum;
    static_assert (minimumWidth == (int) (MainEditor::designWidth * minimumStoredRatio));

    BrasqUpmixAudioProcessorEditor (BrasqUpmixAudioProcessor& p, juce::ValueTree prefs, juce::ValueTree mouseOverTree);
    ~BrasqUpmixAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The scale to open at for a stored "sizeRatio" value.
    static float usableSizeRatio (const juce::var& stored);

private:
    void writePreferencesFile() const;

    BrasqUpmixAudioProcessor& audioProcessor;
    juce::ValueTree prefs;
    juce::ValueTree mouseOverTree;
    std::unique_ptr<MainEditor> mainEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrasqUpmixAudioProcessorEditor)
};
