#include "PluginEditor.h"

#include "NumberText.h"
#include "Preferences.h"
#include "SharedConstants.h"

#include <cmath>

BrasqUpmixAudioProcessorEditor::BrasqUpmixAudioProcessorEditor (BrasqUpmixAudioProcessor& p,
                                                                juce::ValueTree prefsToUse,
                                                                juce::ValueTree mouseOverTreeToUse)
    : AudioProcessorEditor (p)
    , audioProcessor (p)
    , prefs (prefsToUse)
    , mouseOverTree (mouseOverTreeToUse)
{
    mainEditor = std::make_unique<MainEditor> (audioProcessor, mouseOverTree);
    addAndMakeVisible (*mainEditor);

    setResizable (true, true);

    if (auto* constrainer = getConstrainer())
    {
        constrainer->setFixedAspectRatio (fixedAspectRatio);
        constrainer->setMinimumWidth (minimumWidth);
    }

    // The stored scale is applied as it is, without the constrainer; the
    // truncation matches the sizes the window itself produces.
    const auto ratio = usableSizeRatio (prefs.getProperty (IDs::sizeRatio));
    setSize ((int) (MainEditor::designWidth * (double) ratio), (int) (MainEditor::designHeight * (double) ratio));
}

BrasqUpmixAudioProcessorEditor::~BrasqUpmixAudioProcessorEditor()
{
    writePreferencesFile();
    mainEditor.reset();
}

float BrasqUpmixAudioProcessorEditor::usableSizeRatio (const juce::var& stored)
{
    // Text that is not a number, and anything else that is not numeric,
    // reads as 0.
    const auto value = readNumber (stored);

    if (! (std::abs (value) <= maximumStoredRatio))
        return 1.0f;

    const auto ratio = (float) value;

    if (! std::isfinite (ratio) || ratio < minimumStoredRatio || ratio > maximumStoredRatio)
        return 1.0f;

    return ratio;
}

void BrasqUpmixAudioProcessorEditor::paint (juce::Graphics&)
{
}

void BrasqUpmixAudioProcessorEditor::resized()
{
    const auto scale = (float) getWidth() / (float) mainEditor->getWidth();
    mainEditor->setTransform (juce::AffineTransform::scale (scale));
    mainEditor->setBounds (0, 0, mainEditor->getWidth(), mainEditor->getHeight());
    prefs.setProperty (IDs::sizeRatio, (double) scale, nullptr);
}

// Nothing tells the user or the host when the scale cannot be stored; a
// debug build says why in its log.
void BrasqUpmixAudioProcessorEditor::writePreferencesFile() const
{
    const auto file = getPreferencesFile();

    if (! file.exists())
        if (const auto created = file.create(); created.failed())
            DBG ("Preferences: cannot create " << file.getFullPathName() << ": " << created.getErrorMessage());

    const juce::TemporaryFile temporary (file);
    auto written = false;

    {
        juce::FileOutputStream stream (temporary.getFile(), 16384);

        if (! stream.openedOk())
        {
            DBG ("Preferences: cannot open " << temporary.getFile().getFullPathName() << ": " << stream.getStatus().getErrorMessage());
            return;
        }

        const auto xml = prefs.createXml();

        if (xml == nullptr)
            return;

        xml->writeTo (stream);
        stream.flush();
        // A failed write must not replace the previous file with a partial one.
        written = stream.getStatus().wasOk();

        if (! written)
            DBG ("Preferences: cannot write " << temporary.getFile().getFullPathName() << ": " << stream.getStatus().getErrorMessage());
    }

    if (written && temporary.getFile().existsAsFile() && ! temporary.overwriteTargetFileWithTemporary())
        DBG ("Preferences: cannot replace " << file.getFullPathName());
}
