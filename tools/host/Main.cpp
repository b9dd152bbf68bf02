// lumeno-host: an offline VST3 host. It loads a bundle through JUCE's VST3
// hosting as a DAW does, prints what a host sees of it, and renders stereo
// WAV files through it into 5.1.

#include "AudioFiles.h"
#include "ChannelLevels.h"
#include "EditorCommand.h"
#include "OfflineRender.h"
#include "PluginLoader.h"
#include "PluginReport.h"

#include <iostream>
#include <unistd.h>

namespace
{
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

const char* const usage =
    "usage:\n"
    "  lumeno-host info <plugin.vst3>\n"
    "      print the plug-in's identity, buses, latency and parameters\n"
    "  lumeno-host render <plugin.vst3> <input.wav> <output.wav> [options]\n"
    "      render a stereo file through the plug-in into a 5.1 WAV, at the\n"
    "      input's sample rate\n"
    "      --block N   block size in samples (default 512)\n"
    "      --tail N    samples rendered past the end of the input (default: one second)\n"
    "      --raw       keep the plug-in's latency in the output instead of\n"
    "                  removing the reported latency as a DAW does\n"
    "      --bits B    16, 24 or 32 (float, the default)\n"
    "  lumeno-host levels <file.wav>\n"
    "      print the peak and RMS level of every channel\n";

int fail (const juce::String& message)
{
    std::cerr << "lumeno-host: " << message << std::endl;
    return exitFailure;
}

bool parseInt (const juce::String& text, int& value)
{
    if (! text.containsOnly ("0123456789") || text.isEmpty() || text.length() > 9)
        return false;

    value = text.getIntValue();
    return true;
}

int runInfo (const juce::StringArray& args)
{
    if (args.size() != 1)
        return (std::cerr << usage, exitUsage);

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    auto loaded = loadVst3Plugin (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]), sampleRate, blockSize);

    if (loaded.instance == nullptr)
        return fail (loaded.error);

    // Hosts read the latency once the plug-in is active.
    if (! prepareForUpmix (*loaded.instance, sampleRate, blockSize))
        std::cout << "note: the plug-in refuses stereo in / 5.1 out; showing its default buses\n";

    std::cout << formatReport (inspectPlugin (loaded.description, *loaded.instance));
    loaded.instance->releaseResources();
    return 0;
}

struct RenderCommand
{
    juce::File plugin, input, output;
    RenderOptions options;
    bool tailGiven = false;
    int bits = 32;
};

bool parseRender (const juce::StringArray& args, RenderCommand& command)
{
    juce::StringArray positional;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    command.options.compensateLatency = true;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto hasValue = i + 1 < args.size();

        if (arg == "--raw")
            command.options.compensateLatency = false;
        else if (arg == "--block" && hasValue && parseInt (args[i + 1], command.options.blockSize) && command.options.blockSize > 0)
            ++i;
        else if (arg == "--tail" && hasValue && parseInt (args[i + 1], command.options.extraSamples))
        {
            command.tailGiven = true;
            ++i;
        }
        else if (arg == "--bits" && hasValue && (args[i + 1] == "16" || args[i + 1] == "24" || args[i + 1] == "32"))
            command.bits = args[++i].getIntValue();
        else if (arg.startsWith ("--"))
            return false;
        else
            positional.add (arg);
    }

    if (positional.size() != 3)
        return false;

    command.plugin = cwd.getChildFile (positional[0]);
    command.input = cwd.getChildFile (positional[1]);
    command.output = cwd.getChildFile (positional[2]);
    return true;
}

// A progress line on stderr for inputs long enough to wait for: redrawn in
// place on a terminal, a line per tenth otherwise.
std::function<void (double)> makeProgressLine (double seconds)
{
    constexpr double longInputSeconds = 10.0;

    if (seconds < longInputSeconds)
        return {};

    const auto onTerminal = isatty (STDERR_FILENO) != 0;
    const auto stepPercent = onTerminal ? 1 : 10;

    return [lastShown = -1, onTerminal, stepPercent] (double done) mutable
    {
        const auto percent = (int) (done * 100.0) / stepPercent * stepPercent;

        if (percent == lastShown)
            return;

        lastShown = percent;
        if (onTerminal)
            std::cerr << "\rrendering " << percent << "%" << (percent == 100 ? "\n" : "") << std::flush;
        else
            std::cerr << "rendering " << percent << "%\n";
    };
}

int runRender (const juce::StringArray& args)
{
    RenderCommand command;

    if (! parseRender (args, command))
        return (std::cerr << usage, exitUsage);

    AudioClip input;
    juce::String error;

    if (! readAudioFile (command.input, input, error))
        return fail (error);

    if (input.audio.getNumChannels() != 2)
        return fail (command.input.getFileName() + " has " + juce::String (input.audio.getNumChannels()) + " channels; the upmix needs a stereo file");

    if (! command.tailGiven)
        command.options.extraSamples = (int) input.sampleRate;

    auto loaded = loadVst3Plugin (command.plugin, input.sampleRate, command.options.blockSize);

    if (loaded.instance == nullptr)
        return fail (loaded.error);

    command.options.progress = makeProgressLine (input.audio.getNumSamples() / input.sampleRate);

    AudioClip output;
    output.sampleRate = input.sampleRate;
    output.layout = juce::AudioChannelSet::create5point1();
    output.audio = renderUpmix (*loaded.instance, input.audio, input.sampleRate, command.options);

    if (output.audio.getNumChannels() == 0)
        return fail ("the plug-in refuses stereo in / 5.1 out");

    if (! writeWavFile (command.output, output, command.bits, error))
        return fail (error);

    std::cout << "wrote " << command.output.getFullPathName() << ": 5.1, "
              << output.sampleRate << " Hz, " << output.audio.getNumSamples() << " samples, block "
              << command.options.blockSize << ", latency " << loaded.instance->getLatencySamples()
              << (command.options.compensateLatency ? " samples removed" : " samples kept") << "\n";
    return 0;
}

int runLevels (const juce::StringArray& args)
{
    if (args.size() != 1)
        return (std::cerr << usage, exitUsage);

    AudioClip clip;
    juce::String error;

    if (! readAudioFile (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]), clip, error))
        return fail (error);

    std::cout << formatLevels (measureChannels (clip));
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.isEmpty())
        return (std::cerr << usage << editorCommandUsage, exitUsage);

    const auto command = args[0];
    args.remove (0);

    // The plug-in is hosted on this thread, which becomes the message thread.
    juce::ScopedJuceInitialiser_GUI juce;

    if (command == "info")
        return runInfo (args);
    if (command == "render")
        return runRender (args);
    if (command == "levels")
        return runLevels (args);
    if (command == "editor")
        return runEditorCommand (args);

    std::cerr << usage << editorCommandUsage;
    return exitUsage;
}
