// lumeno-host: an offline VST3 host. It loads a bundle through JUCE's VST3
// hosting as a DAW does, prints what a host sees of it, and renders stereo
// WAV files through it into 5.1.

#include "Arguments.h"
#include "AudioFileProbe.h"
#include "AudioFiles.h"
#include "ChannelLevels.h"
#include "EditorCommand.h"
#include "OfflineRender.h"
#include "OutputFile.h"
#include "PluginLoader.h"
#include "PluginReport.h"
#include "Plural.h"

#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// 1 is for work that fails, including files that cannot be read or written; 2 is for a command
// line that is wrong in itself.
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

// Bounds for --block and --tail; the block bound matches the 1 to 65536 in the usage text.
constexpr int maxBlockSize = 65536;
constexpr int maxTailSamples = 999999999;

const char* const usage =
    "usage:\n"
    "  lumeno-host info <plugin.vst3>\n"
    "      print the plug-in's identity, buses, latency and parameters\n"
    "  lumeno-host render <plugin.vst3> <input.wav> <output.wav> [options]\n"
    "      render a stereo WAV or AIFF file through the plug-in into a 5.1 WAV,\n"
    "      at the input's sample rate\n"
    "      --block N   block size in samples, 1 to 65536 (default 512)\n"
    "      --tail N    samples rendered past the end of the input, 0 or more\n"
    "                  (default: one second)\n"
    "      --raw       keep the plug-in's latency in the output instead of\n"
    "                  removing the reported latency as a DAW does\n"
    "      --bits B    16, 24 or 32 (float, the default; it keeps samples\n"
    "                  beyond full scale, which 16 and 24 bits clip)\n"
    "  lumeno-host levels <file.wav>\n"
    "      print the peak and RMS level of every channel over the whole file\n";

void printUsage (std::ostream& to)
{
    // The editor command's lines go between the render and levels entries and the --help line.
    to << usage << editorCommandUsage() << "  lumeno-host --help\n      print this text\n"
       << "exit status: 0 when done; 1 when the work fails, also for a file that\n"
       << "cannot be read or written as named (none there, a folder, no permission);\n"
       << "2 for a command line that is wrong in itself (an unknown command or\n"
       << "option, a value out of range, the wrong order or extension, the input\n"
       << "named as the output)\n";
}

int fail (const juce::String& message)
{
    std::cerr << "lumeno-host: " << message << std::endl;
    // Every failure path returns through here, so each message is prefixed and the status is 1.
    return exitFailure;
}

juce::File fileArgument (const juce::String& path)
{
    // Relative paths are taken from the current folder; an absolute path is kept as given.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

int runInfo (const juce::StringArray& args)
{
    // args has had the command removed, so it must hold exactly the plug-in path.
    if (args.size() != 1 || isOption (args[0]))
        return reportBadArgument ("info takes no options and one argument, the plug-in: lumeno-host info <plugin.vst3>");

    // Info has no input file, so a fixed common rate and block size are used.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    auto loaded = loadVst3Plugin (fileArgument (args[0]), sampleRate, blockSize);

    if (loaded.instance == nullptr)
        return fail (loaded.error);

    // Hosts read the latency once the plug-in is active.
    if (! prepareForUpmix (*loaded.instance, sampleRate, blockSize))
        std::cout << "note: the plug-in refuses stereo in / 5.1 out; showing its default buses\n";

    std::cout << formatReport (inspectPlugin (loaded.description, *loaded.instance));
    // Released after the report so the latency read above is that of the prepared plug-in.
    loaded.instance->releaseResources();
    return 0;
}

struct RenderCommand
{
    juce::File plugin, input, output;
    RenderOptions options;
    // Separates an explicit --tail 0 from no --tail, which later defaults to one second.
    bool tailGiven = false;
    // 32 means float output; 16 and 24 clip samples beyond full scale.
    int bits = 32;
};

bool parseRender (const juce::StringArray& args, RenderCommand& command, juce::String& error)
{
    juce::StringArray positional;
    // Latency is removed by default here, unlike RenderOptions' own default, and --raw turns it
    // off.
    command.options.compensateLatency = true;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "--raw")
        {
            command.options.compensateLatency = false;
        }
        else if (arg == "--block")
        {
            // The post-increment moves i once here, so with the loop's ++i the value after --block
            // is not taken as a positional argument.
            if (! readWholeNumber (args, i++, 1, maxBlockSize, "a block size in samples", command.options.blockSize, error))
                return false;
        }
        else if (arg == "--tail")
        {
            if (! readWholeNumber (args, i++, 0, maxTailSamples, "a number of samples", command.options.extraSamples, error))
                return false;

            command.tailGiven = true;
        }
        else if (arg == "--bits")
        {
            // With --bits as the last argument the value is empty, which gives the "needs a value"
            // message.
            const auto value = i + 1 < args.size() ? args[i + 1] : juce::String();

            if (value != "16" && value != "24" && value != "32")
            {
                error = value.isEmpty() ? "--bits needs a value: 16, 24 or 32 (float)"
                                        : "--bits " + value + ": expected 16, 24 or 32 (float)";
                return false;
            }

            // Only "16", "24" or "32" reach here, so the conversion always succeeds.
            command.bits = value.getIntValue();
            ++i;
        }
        else if (isOption (arg))
        {
            error = "unknown option " + arg + " for render; the options are --block, --tail, --raw and --bits";
            return false;
        }
        else
        {
            positional.add (arg);
        }
    }

    // Options may stand anywhere; what is left must be exactly three paths, e.g. two give "not 2".
    if (positional.size() != 3)
    {
        error = "render needs three arguments, not " + juce::String (positional.size())
                + ": lumeno-host render <plugin.vst3> <input.wav> <output.wav>";
        return false;
    }

    command.plugin = fileArgument (positional[0]);
    command.input = fileArgument (positional[1]);
    command.output = fileArgument (positional[2]);
    return true;
}

// The plug-in comes first: a bundle named as the input or the output, or a
// WAV or AIFF file named as the plug-in, means the arguments were mixed up.
juce::String checkArgumentOrder (const RenderCommand& command)
{
    const auto order = "; the order is lumeno-host render <plugin.vst3> <input.wav> <output.wav>";

    // Compared by address so the message says whether the input or the output is the bundle.
    for (const auto* file : { &command.input, &command.output })
        if (file->hasFileExtension (".vst3"))
            return (file == &command.input ? "the input " : "the output ") + file->getFileName() + " is a plug-in bundle" + order;

    // Only a path that exists as a regular file is probed, so a missing plug-in path is left for
    // the loader to report.
    if (command.plugin.existsAsFile() && probeAudioFile (command.plugin).container != AudioFileProbe::Container::unknown)
        return command.plugin.getFileName() + " is a WAV or AIFF file, not a plug-in" + order;

    return {};
}

// True when both paths lead to the same file: the same path, another path,
// a symbolic or a hard link.
bool isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat sa
    {
    }, sb {};
    // Same device and inode means the same file; if either path cannot be stat-ed, such as an
    // output not yet written, the result is false.
    return stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && stat (b.getFullPathName().toRawUTF8(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A progress line on stderr for inputs long enough to wait for: redrawn in
// place on a terminal, a line per tenth otherwise.
std::function<void (double)> makeProgressLine (double seconds)
{
    constexpr double longInputSeconds = 10.0;

    // An empty function means renderUpmix makes no progress calls.
    if (seconds < longInputSeconds)
        return {};

    const auto onTerminal = isatty (STDERR_FILENO) != 0;
    // A terminal redraws every 1%; a pipe or file gets a line every 10%.
    const auto stepPercent = onTerminal ? 1 : 10;

    return [lastShown = -1, onTerminal, stepPercent] (double done) mutable
    {
        // Rounded down to the step: on a pipe, 0.537 done gives 53 / 10 * 10 = 50.
        const auto percent = (int) (done * 100.0) / stepPercent * stepPercent;

        // lastShown starts at -1, so 0% prints first and each step prints only once.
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
    juce::String error;

    if (! parseRender (args, command, error))
        return reportBadArgument (error);

    // The order check runs before any file is opened, so mixed-up arguments are caught as usage
    // errors.
    error = checkArgumentOrder (command);

    if (error.isNotEmpty())
        return reportBadArgument (error);

    // A folder is a file that cannot be written as named, like a missing
    // one: a failure (1), as for the editor's --png; 2 is for a command
    // line that is wrong in itself.
    if (command.output.isDirectory())
        return fail (checkOutputFile (command.output) + "; name the WAV file to write");

    // Checked after the folder case so a folder named "x.wav" gets the folder message.
    if (! command.output.hasFileExtension (".wav"))
        return reportBadArgument ("cannot write " + command.output.getFileName() + ": the output is written as WAV only; name it with the extension .wav");

    juce::String warning;
    // A warning does not stop the render; it is printed only after the sample rate is accepted.
    const auto reader = openAudioFile (command.input, error, &warning);

    if (reader == nullptr)
        return fail (error);

    if (reader->numChannels != 2)
        return fail (command.input.getFileName() + " has " + countOf (reader->numChannels, "channel") + "; the upmix needs a stereo file");

    // Checked only after the input opens; an output that does not exist yet never matches.
    if (isSameFile (command.input, command.output))
        return reportBadArgument ("the output " + command.output.getFullPathName() + " is the input file; name another output file");

    const auto sampleRate = reader->sampleRate;
    const auto inputLength = reader->lengthInSamples;
    error = checkRenderSampleRate (sampleRate);

    if (error.isNotEmpty())
        return fail (command.input.getFileName() + ": " + error);

    if (warning.isNotEmpty())
        std::cerr << "lumeno-host: warning: " << warning << std::endl;

    if (! command.tailGiven)
        command.options.extraSamples = (int) sampleRate;

    // The output is created before the render starts, so that a folder that
    // cannot take it is reported at once.
    WavFileWriter writer;

    // The output is opened before the plug-in loads, so a bad output place fails before any
    // plug-in work.
    if (! writer.open (command.output, sampleRate, juce::AudioChannelSet::create5point1(), command.bits, error))
        return fail (error);

    // The plug-in is loaded at the input's own rate and the chosen block size, which renderUpmix
    // prepares again.
    auto loaded = loadVst3Plugin (command.plugin, sampleRate, command.options.blockSize);

    if (loaded.instance == nullptr)
        return fail (loaded.error);

    // Example: 960000 samples at 48000 Hz is 20 seconds, long enough for a progress line.
    command.options.progress = makeProgressLine ((double) inputLength / sampleRate);

    const auto source = [&reader] (juce::AudioBuffer<float>& chunk, juce::int64 start, int numSamples)
    { reader->read (&chunk, 0, numSamples, start, true, true); };

    juce::int64 written = 0;
    const auto sink = [&writer, &written] (const juce::AudioBuffer<float>& chunk, int numSamples)
    {
        // Counts samples handed to the writer for the summary line, whether or not the write
        // succeeds.
        written += numSamples;
        return writer.write (chunk, numSamples);
    };

    const auto result = renderUpmix (*loaded.instance, inputLength, sampleRate, command.options, source, sink);

    if (result == RenderResult::layoutRefused)
        return fail ("the plug-in refuses stereo in / 5.1 out");

    if (result == RenderResult::sinkFailed)
        return fail (writer.failureMessage());

    // Only after every chunk is written; a failure here also ends in status 1.
    if (! writer.finish (error))
        return fail (error);

    std::cout << "wrote " << command.output.getFullPathName() << ": 5.1, "
              << sampleRate << " Hz, " << written << " samples, block "
              << command.options.blockSize << ", latency " << loaded.instance->getLatencySamples()
              << (command.options.compensateLatency ? " samples removed" : " samples kept") << "\n";

    // Example: a clipped peak of 1.5 prints as +3.5 dBFS.
    if (writer.getClippedSamples() > 0)
        std::cerr << "lumeno-host: warning: " << countOf (writer.getClippedSamples(), "sample")
                  << " beyond full scale (peak +" << juce::String (juce::Decibels::gainToDecibels (writer.getClippedPeak()), 1)
                  << " dBFS) clipped in the " << command.bits << "-bit output; --bits 32 (float, the default) keeps them" << std::endl;

    return 0;
}

int runLevels (const juce::StringArray& args)
{
    // Like info, exactly one non-option argument after the command.
    if (args.size() != 1 || isOption (args[0]))
        return reportBadArgument ("levels takes no options and one argument, the file: lumeno-host levels <file.wav>");

    juce::String error, warning;
    const auto reader = openAudioFile (fileArgument (args[0]), error, &warning);

    if (reader == nullptr)
        return fail (error);

    if (warning.isNotEmpty())
        std::cerr << "lumeno-host: warning: " << warning << std::endl;

    std::cout << formatLevels (measureChannels (*reader));
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // No arguments at all is a usage error: the text goes to stderr and the status is 2.
    if (args.isEmpty())
        return (printUsage (std::cerr), exitUsage);

    // Help is checked before the command, and goes to stdout with status 0.
    if (asksForHelp (args))
        return (printUsage (std::cout), 0);

    const auto command = args[0];
    // The command is removed so each handler sees only its own arguments.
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

    // Any other first word is a usage error, quoted so an empty or spaced word shows.
    return reportBadArgument ("unknown command " + command.quoted() + "; the commands are info, render, levels and editor");
}
