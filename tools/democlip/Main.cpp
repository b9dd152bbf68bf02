// lumeno-democlip: writes the demo's stereo clip as a WAV file.

#include "DemoClip.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <iostream>

namespace
{
// Exit codes: 1 when the file cannot be written, 2 for a bad command line, which is also what
// usageError returns.
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

const char* const usage =
    "usage: lumeno-democlip <output.wav> [seconds] [sample rate]\n"
    "  write the demo's synthesised stereo clip as a 24-bit WAV\n"
    "  seconds       more than 0, at most 600 (default 12)\n"
    "  sample rate   8000 to 384000 Hz (default 48000)\n";

// Prints the message and then the full usage to stderr, and returns the usage exit code so callers
// can return it directly.
int usageError (const juce::String& message)
{
    std::cerr << "lumeno-democlip: " << message << "\n"
              << usage;
    return exitUsage;
}

// A plain decimal number, or nothing.
std::optional<double> readNumber (const juce::String& text)
{
    // Only digits and dots pass, so signs, exponents and spaces are refused before strtod runs; an
    // empty string is refused too.
    if (text.isEmpty() || ! text.containsOnly ("0123456789."))
        return {};

    const auto utf8 = text.toStdString();
    char* end = nullptr;
    const auto value = std::strtod (utf8.c_str(), &end);
    // strtod must consume the whole string: "1.5.2" stops at the second dot and "." consumes
    // nothing, so both give nothing.
    return end == utf8.c_str() + utf8.size() ? std::optional<double> (value) : std::nullopt;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // A help request anywhere wins over every other check, even over a bad argument.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << usage;
        return 0;
    }

    // A dash followed by text that is not a plain number is an unknown option; "-" alone and a
    // negative number such as "-5" pass here and are refused later as a file name or an
    // out-of-range value.
    for (const auto& arg : args)
        if (arg.startsWith ("-") && arg.length() > 1 && ! readNumber (arg.substring (1)).has_value())
            return usageError ("unknown option " + arg);

    if (args.isEmpty() || args.size() > 3)
        return usageError ("expected an output file and at most seconds and a sample rate, not " + juce::String (args.size()) + " arguments");

    // Missing values take the defaults of 12 s and 48000 Hz; a given value that readNumber refuses
    // becomes an empty optional, which is caught below.
    const auto seconds = args.size() > 1 ? readNumber (args[1]) : 12.0;
    const auto sampleRate = args.size() > 2 ? readNumber (args[2]) : 48000.0;

    if (! seconds.has_value() || *seconds <= 0.0 || *seconds > 600.0)
        return usageError ("seconds " + args[1] + ": expected a number more than 0 and at most 600");

    if (! sampleRate.has_value() || *sampleRate < 8000.0 || *sampleRate > 384000.0)
        return usageError ("sample rate " + args[2] + ": expected a number from 8000 to 384000");

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);

    if (! file.hasFileExtension (".wav"))
        return usageError ("cannot write " + file.getFileName() + ": the clip is written as WAV only; name it with the extension .wav");

    if (! file.getParentDirectory().isDirectory())
    {
        std::cerr << "lumeno-democlip: cannot write " << file.getFullPathName() << ": no such folder " << file.getParentDirectory().getFullPathName() << "\n";
        return exitFailure;
    }

    // Any existing file is removed first, because JUCE's FileOutputStream writes after the end of
    // an existing file instead of replacing it.
    file.deleteFile();
    auto stream = file.createOutputStream();

    juce::WavAudioFormat wav;
    // No writer is made when the stream could not be opened, so both failures end in the same
    // message.
    std::unique_ptr<juce::AudioFormatWriter> writer (stream == nullptr ? nullptr : wav.createWriterFor (stream.get(), *sampleRate, 2, 24, {}, 0));

    if (writer == nullptr)
    {
        std::cerr << "lumeno-democlip: cannot write " << file.getFullPathName() << "\n";
        return exitFailure;
    }

    stream.release(); // owned by the writer now
    // Synthesis runs only after the output is known to be writable.
    const auto clip = makeDemoClip (*sampleRate, *seconds);

    if (! writer->writeFromAudioSampleBuffer (clip, 0, clip.getNumSamples()))
    {
        std::cerr << "lumeno-democlip: writing " << file.getFullPathName() << " failed\n";
        return exitFailure;
    }

    std::cout << "wrote " << file.getFullPathName() << ": stereo, " << *sampleRate << " Hz, " << *seconds << " s\n";
    // The writer is destroyed on return, which completes the WAV header.
    return 0;
}
