/*
 * Loads the first audio module class from a VST3 bundle and sets it up for the upmix.
 * loadVst3Plugin scans the bundle, instantiates that class and returns its description, instance
 * or error; prepareForUpmix must then be called with the same rate and block size before
 * processing.
 */
#include "PluginLoader.h"

LoadedPlugin loadVst3Plugin (const juce::File& bundle, double sampleRate, int blockSize)
{
    LoadedPlugin result;

    // exists is true for a folder too, so bundles that are folders pass.
    if (! bundle.exists())
    {
        result.error = "no such file or bundle: " + bundle.getFullPathName();
        return result;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        result.error = "no VST3 audio module found in " + bundle.getFullPathName();
        return result;
    }

    // Only the first class found is loaded, even when the bundle's factory lists several.
    result.description = *found.getFirst();
    result.instance = format.createInstanceFromDescription (result.description, sampleRate, blockSize, result.error);

    // Gives a message when JUCE returns no instance and no error text.
    if (result.instance == nullptr && result.error.isEmpty())
        result.error = "the plug-in could not be instantiated";

    return result;
}

bool prepareForUpmix (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::create5point1());

    if (! plugin.setBusesLayout (layout))
        return false;

    // Set before prepareToPlay so the plug-in sees the rate and block size while preparing.
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    return true;
}
