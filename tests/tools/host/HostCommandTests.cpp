// What lumeno-host prints and writes, run as a user runs it: every line of
// `info` and of `levels`, files shorter and longer than one of the pieces
// the tool reads at a time, every output format with and without samples
// beyond full scale, every command on a bundle that does not load, and
// signals that a render starts with ignored. The expected values come from
// the tool's description in the README and from the definitions of the
// quantities (dBFS, RMS of a sine), not from the tool's code.

#include "ChildRun.h"
#include "ScratchFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const juce::File hostTool { LUMENO_HOST_TOOL };
const juce::File bundle { LUMENO_VST3_BUNDLE };

constexpr int runTimeoutMs = 120000;

// `render` and `levels` read the input in pieces of this many samples.
constexpr int chunkSamples = 65536;

ChildRun runHost (const juce::File& folder, const juce::StringArray& args)
{
    juce::StringArray command { "env", "-C", folder.getFullPathName(), hostTool.getFullPathName() };
    command.addArray (args);
    return runChild (command, runTimeoutMs);
}

// The lines of an output with every run of spaces made one: the columns'
// widths are left free, their contents are checked.
juce::StringArray wordsOfLines (const juce::String& output)
{
    juce::StringArray lines;

    for (const auto& line : juce::StringArray::fromLines (output.trimEnd()))
    {
        auto words = juce::StringArray::fromTokens (line, " ", "");
        words.removeEmptyStrings();
        lines.add (words.joinIntoString (" "));
    }

    return lines;
}

void expectLines (const juce::String& output, const juce::StringArray& expected, const juce::String& label)
{
    const auto lines = wordsOfLines (output);
    EXPECT_EQ (lines.size(), expected.size()) << label << "\n"
                                              << output;

    for (int i = 0; i < std::min (lines.size(), expected.size()); ++i)
        EXPECT_EQ (lines[i], expected[i]) << label << ", line " << i + 1;
}

// A 32-bit float WAV file of `audio` in the given layout.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, const juce::AudioChannelSet& layout)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr) << file.getFullPathName();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, layout, 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

// A stereo file holding a sine of the given frequency and amplitude in both
// channels.
void writeStereoTone (const juce::File& file, double sampleRate, int frames, double frequency, double amplitude)
{
    juce::AudioBuffer<float> audio (2, frames);

    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate)));

    writeWav (file, audio, sampleRate, juce::AudioChannelSet::stereo());
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    const auto reader = openWav (file);

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// The ID that JUCE's VST3 client gives a parameter, which hosts store with
// their automation: the 31-based hash of its ID (for Lumeno, its name) with
// the top bit cleared.
juce::uint32 vst3ParameterId (const juce::String& id)
{
    juce::uint32 hash = 0;

    for (const auto c : id)
        hash = hash * 31 + (juce::uint32) c;

    return hash & 0x7fffffffu;
}

// A line of `levels`: the bar has one '#' per 1.5 dB above -60 dBFS, at
// most 40.
juce::String levelsLine (const char* name, const char* peak, const char* rms, int bars)
{
    return juce::String (name) + " peak " + peak + " dBFS rms " + rms + " dBFS"
           + (bars > 0 ? " " + juce::String::repeatedString ("#", bars) : juce::String());
}

struct HostCommand : public ::testing::Test
{
    const juce::File folder { makeScratchFolder ("lumeno-host-command") };

    ~HostCommand() override { folder.deleteRecursively(); }
};
} // namespace

TEST_F (HostCommand, InfoPrintsEveryLineAHostSees)
{
    // The host's unique ID for the plug-in: the 31-based hash of the four
    // words of the audio component's class ID.
    juce::uint32 uniqueId = 0;
    for (const auto word : { 0xABCDEF01u, 0x9182FAEBu, 0x42525351u, 0x55504D49u })
        uniqueId = uniqueId * 31 + word;

    juce::StringArray expected {
        "name: Lumeno",
        "vendor: Brasq Audio",
        "version: 0.7.1",
        "category: Fx",
        "format: VST3",
        "unique id: " + juce::String::toHexString ((int) uniqueId),
        "input bus: Input, Stereo, 2 channels",
        "output bus: Output, 5.1 Surround, 6 channels",
        "latency: 8192 samples",
        "tail: 0 s",
        "midi: no input, no output",
        "parameters: 22",
    };

    // Gains from -60 to +12 dB, default 0 dB (0.833333 of the range), then
    // switches, default off, in the order a host lists them.
    const char* const gains[] = { "L In Gain", "R In Gain", "Lf Gain", "Rf Gain", "C Gain", "LFE Gain", "Ls Gain", "Rs Gain" };
    const char* const switches[] = { "Lf Mute", "Rf Mute", "C Mute", "LFE Mute", "Ls Mute", "Rs Mute", "Lf Solo", "Rf Solo", "C Solo", "LFE Solo", "Ls Solo", "Rs Solo", "Bypass" };
    auto number = 1;

    for (const auto* name : gains)
        expected.add (juce::String (number++) + " \"" + name + "\" id " + juce::String (vst3ParameterId (name))
                      + " range -60.0 .. 12.0 default 0.0 (0.833333) continuous");

    for (const auto* name : switches)
        expected.add (juce::String (number++) + " \"" + name + "\" id " + juce::String (vst3ParameterId (name))
                      + " range Off .. On default Off (0.000000) steps 2");

    // The host bypass of JUCE's VST3 client, "byps".
    expected.add ("22 \"Bypass\" id 1652125811 range Off .. On default Off (0.000000) steps 2 [host bypass]");

    const auto run = runHost (folder, { "info", bundle.getFullPathName() });
    EXPECT_EQ (run.exitCode, 0u) << run.output;
    expectLines (run.output, expected, "info");
}

// Every channel of a 5.1 file holds a sine of 1.5 kHz at 48 kHz, 32 samples
// a period, whose samples reach its amplitude A: its peak is A, and over
// whole periods its RMS is A / sqrt 2, 3.0103 dB below the peak. The levels
// are chosen a fifth of a bar step above a step, where the bar has the
// same length whether it rounds or counts whole steps, and away from the
// printed values' rounding edges.
TEST_F (HostCommand, LevelsPrintsPeakRmsAndBarOfEveryChannelOverTheWholeFile)
{
    struct Channel
    {
        const char* name;
        double rmsDb;
        const char *peak, *rms;
        int bars;
    };

    const Channel channels[] = {
        { "Lf", -2.7, "0.3", "-2.7", 38 },
        { "Rf", -20.7, "-17.7", "-20.7", 26 },
        { "C", -41.7, "-38.7", "-41.7", 12 },
        { "LFE", 2.0, "5.0", "2.0", 40 }, // beyond full scale: a full bar
        { "Ls", -58.2, "-55.2", "-58.2", 1 },
        { "Rs", -75.0, "-72.0", "-75.0", 0 }, // below the bar's floor
    };

    juce::StringArray expected;
    for (const auto& c : channels)
        expected.add (levelsLine (c.name, c.peak, c.rms, c.bars));

    // Shorter than a piece, one piece exactly, one period into a second,
    // and three pieces and part of a fourth; each whole periods.
    for (const auto frames : { 480, chunkSamples, chunkSamples + 32, 200000 })
    {
        juce::AudioBuffer<float> audio (6, frames);

        for (int ch = 0; ch < 6; ++ch)
        {
            const auto amplitude = std::sqrt (2.0) * std::pow (10.0, channels[ch].rmsDb / 20.0);

            for (int i = 0; i < frames; ++i)
                audio.setSample (ch, i, (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * i / 32.0)));
        }

        writeWav (folder.getChildFile ("surround.wav"), audio, 48000.0, juce::AudioChannelSet::create5point1());
        const auto run = runHost (folder, { "levels", "surround.wav" });
        const auto label = juce::String (frames) + " frames";
        EXPECT_EQ (run.exitCode, 0u) << label << "\n"
                                     << run.output;
        expectLines (run.output, expected, label);
    }
}

// A click in each channel, each in another of the pieces `levels` reads, in
// a file of 160000 frames (two pieces and part of a third): the peak is
// the click's amplitude A, wherever it lies, and the RMS A / sqrt 160000,
// 52.04 dB below it.
TEST_F (HostCommand, LevelsFindsEachPeakInWhicheverPieceItLies)
{
    constexpr int frames = 160000;

    struct Click
    {
        int frame;
        float amplitude;
    };

    const Click clicks[] = { { 1000, 1.0f }, { chunkSamples, 0.5f }, { frames - 1, 0.25f }, { 0, 2.0f }, { 2 * chunkSamples - 1, 0.1f }, { 2 * chunkSamples, 0.01f } };
    const juce::StringArray expected {
        levelsLine ("Lf", "0.0", "-52.0", 5),
        levelsLine ("Rf", "-6.0", "-58.1", 1),
        levelsLine ("C", "-12.0", "-64.1", 0),
        levelsLine ("LFE", "6.0", "-46.0", 9),
        levelsLine ("Ls", "-20.0", "-72.0", 0),
        levelsLine ("Rs", "-40.0", "-92.0", 0),
    };

    juce::AudioBuffer<float> audio (6, frames);
    audio.clear();
    for (int ch = 0; ch < 6; ++ch)
        audio.setSample (ch, clicks[ch].frame, clicks[ch].amplitude);

    writeWav (folder.getChildFile ("clicks.wav"), audio, 48000.0, juce::AudioChannelSet::create5point1());
    const auto run = runHost (folder, { "levels", "clicks.wav" });
    EXPECT_EQ (run.exitCode, 0u) << run.output;
    expectLines (run.output, expected, "clicks");
}

// Renders at each output format of material that stays within full scale
// and of a full-scale 50 Hz tone, which the LFE takes beyond it. The loud
// input spans two of the render's pieces. 32-bit float keeps the samples
// beyond full scale; 16 and 24 bits clip them and warn with their number
// and peak, taken here from the float render of the same input. `levels`
// reads the LFE's peak from each file: above full scale, or at it.
TEST_F (HostCommand, EveryOutputFormatWithAndWithoutSamplesBeyondFullScale)
{
    constexpr double rate = 44100.0;
    constexpr int quietFrames = 13230, loudFrames = 70560; // 0.3 s, 1.6 s
    writeStereoTone (folder.getChildFile ("quiet.wav"), rate, quietFrames, 440.0, 0.25);
    writeStereoTone (folder.getChildFile ("loud.wav"), rate, loudFrames, 50.0, 1.0);

    struct Case
    {
        bool loud;
        int bits;
        juce::StringArray options;
        int frames; // written
        const char* latencyWords;
    };

    const Case cases[] = {
        { false, 32, { "--tail", "0" }, quietFrames, "removed" },
        { false, 24, {}, quietFrames + 44100, "removed" }, // one second of tail
        { false, 16, { "--raw", "--tail", "100" }, quietFrames + 100, "kept" },
        { true, 32, { "--tail", "0" }, loudFrames, "removed" },
        { true, 24, { "--tail", "0" }, loudFrames, "removed" },
        { true, 16, { "--tail", "0" }, loudFrames, "removed" },
    };

    juce::AudioBuffer<float> loudFloat;

    // The LFE's peak as `levels` reads it from the file.
    const auto lfePeakDb = [this] (const juce::File& file)
    {
        const auto run = runHost (folder, { "levels", file.getFileName() });
        EXPECT_EQ (run.exitCode, 0u) << run.output;
        const auto words = juce::StringArray::fromTokens (wordsOfLines (run.output)[3], " ", "");
        EXPECT_EQ (words[0], "LFE") << run.output;
        return words[2].getDoubleValue();
    };

    for (const auto& c : cases)
    {
        const auto output = folder.getChildFile ("out-" + juce::String (c.bits) + ".wav");
        juce::StringArray args { "render", bundle.getFullPathName(), c.loud ? "loud.wav" : "quiet.wav", output.getFileName() };
        if (c.bits != 32)
            args.addArray ({ "--bits", juce::String (c.bits) });
        args.addArray (c.options);
        const auto label = args.joinIntoString (" ");

        const auto run = runHost (folder, args);
        ASSERT_EQ (run.exitCode, 0u) << label << "\n"
                                     << run.output;
        EXPECT_TRUE (run.output.contains ("wrote " + output.getFullPathName() + ": 5.1, 44100 Hz, " + juce::String (c.frames)
                                          + " samples, block 512, latency 8192 samples " + c.latencyWords + "\n"))
            << label << "\n"
            << run.output;

        const auto reader = openWav (output);
        ASSERT_NE (reader, nullptr) << label;
        EXPECT_EQ (reader->getChannelLayout(), juce::AudioChannelSet::create5point1()) << label;
        EXPECT_EQ (reader->sampleRate, rate) << label;
        EXPECT_EQ (reader->lengthInSamples, c.frames) << label;
        EXPECT_EQ ((int) reader->bitsPerSample, c.bits) << label;
        EXPECT_EQ (reader->usesFloatingPointData, c.bits == 32) << label;

        const auto audio = readWav (output);
        ASSERT_EQ (audio.getNumChannels(), 6) << label;
        ASSERT_EQ (audio.getNumSamples(), c.frames) << label;
        const auto warns = run.output.contains ("warning");

        if (! c.loud)
        {
            for (int ch = 0; ch < 6; ++ch)
                EXPECT_LE (audio.getMagnitude (ch, 0, c.frames), 1.0f) << label;

            EXPECT_FALSE (warns) << label << "\n"
                                 << run.output;
            continue;
        }

        if (c.bits == 32)
        {
            loudFloat = audio;
            EXPECT_GT (audio.getMagnitude (3, 0, c.frames), 1.0f) << "the tone must take the LFE beyond full scale";
            EXPECT_NEAR (lfePeakDb (output), 20.0 * std::log10 (audio.getMagnitude (3, 0, c.frames)), 0.051) << label;
            EXPECT_FALSE (warns) << label << "\n"
                                 << run.output;
            continue;
        }

        // Integer samples: the float render's, clipped to full scale, to
        // one step of the format; the warning counts what was clipped.
        ASSERT_EQ (loudFloat.getNumSamples(), c.frames) << "the float render comes first";
        const auto step = std::ldexp (1.0f, 1 - c.bits);
        juce::int64 beyond = 0;
        float peak = 0.0f;

        for (int ch = 0; ch < 6; ++ch)
        {
            for (int i = 0; i < c.frames; ++i)
            {
                const auto exact = loudFloat.getSample (ch, i);

                if (std::abs (exact) > 1.0f)
                {
                    ++beyond;
                    peak = std::max (peak, std::abs (exact));
                }

                ASSERT_NEAR (audio.getSample (ch, i), juce::jlimit (-1.0f, 1.0f, exact), step) << label << ", channel " << ch << " at " << i;
            }
        }

        EXPECT_GT (beyond, 1000) << label;
        const auto warning = "warning: " + juce::String (beyond) + " samples beyond full scale (peak +"
                             + juce::String (20.0 * std::log10 ((double) peak), 1) + " dBFS) clipped in the "
                             + juce::String (c.bits) + "-bit output";
        EXPECT_TRUE (run.output.contains (warning)) << label << "\n"
                                                    << warning << "\n"
                                                    << run.output;
        EXPECT_NEAR (lfePeakDb (output), 0.0, 0.051) << label;
    }
}

// A progress line for inputs of ten seconds or more, none below; at 8 kHz,
// so that the render stays short.
TEST_F (HostCommand, RenderShowsProgressForInputsOfTenSecondsOrLonger)
{
    for (const auto frames : { 79999, 80000 })
    {
        writeStereoTone (folder.getChildFile ("in.wav"), 8000.0, frames, 440.0, 0.25);
        const auto run = runHost (folder, { "render", bundle.getFullPathName(), "in.wav", "out.wav", "--tail", "0" });
        const auto label = juce::String (frames) + " frames at 8 kHz";
        ASSERT_EQ (run.exitCode, 0u) << label << "\n"
                                     << run.output;

        juce::Array<int> shown;
        for (const auto& line : juce::StringArray::fromLines (run.output))
            if (line.startsWith ("rendering "))
                shown.add (line.fromFirstOccurrenceOf ("rendering ", false, false).upToFirstOccurrenceOf ("%", false, false).getIntValue());

        if (frames < 80000)
        {
            EXPECT_TRUE (shown.isEmpty()) << label << "\n"
                                          << run.output;
            continue;
        }

        ASSERT_GE (shown.size(), 2) << label << "\n"
                                    << run.output;
        EXPECT_EQ (shown.getLast(), 100) << label;
        for (int i = 1; i < shown.size(); ++i)
            EXPECT_GT (shown[i], shown[i - 1]) << label << "\n"
                                               << run.output;
    }
}

// Each command fails with status 1 on a bundle that does not load, names
// the bundle, and leaves an earlier output as it was.
TEST_F (HostCommand, EveryCommandFailsOnABundleThatDoesNotLoad)
{
    writeStereoTone (folder.getChildFile ("in.wav"), 44100.0, 4410, 440.0, 0.25);
    ASSERT_TRUE (folder.getChildFile ("empty.vst3").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("notes.vst3").replaceWithText ("not a bundle"));
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    const auto output = folder.getChildFile ("out.wav");
    ASSERT_TRUE (output.replaceWithText ("earlier"));
    const auto numFiles = folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    const auto path = [this] (const char* name)
    { return folder.getChildFile (name).getFullPathName(); };

    // The editor opens no window before it has loaded the bundle; it runs
    // under a virtual display, or under none.
    const juce::StringArray display { "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -noreset" };
    const juce::StringArray noDisplay { "env", "-u", "DISPLAY" };

    struct Case
    {
        juce::StringArray prefix, args, words;
    };

    const Case cases[] = {
        { {}, { "info", "missing.vst3" }, { "no such file or bundle", path ("missing.vst3") } },
        { {}, { "info", "empty.vst3" }, { "no VST3 audio module", path ("empty.vst3") } },
        { {}, { "info", "notes.vst3" }, { "no VST3 audio module", path ("notes.vst3") } },
        { {}, { "render", "missing.vst3", "in.wav", "out.wav" }, { "no such file or bundle", path ("missing.vst3") } },
        { {}, { "render", "empty.vst3", "in.wav", "out.wav" }, { "no VST3 audio module", path ("empty.vst3") } },
        { display, { "editor", "empty.vst3", "--png", "e.png" }, { "no VST3 audio module", path ("empty.vst3") } },
        { noDisplay, { "editor", bundle.getFullPathName() }, { "no display" } },
        { {}, { "levels", "sub" }, { path ("sub") } },
    };

    for (const auto& c : cases)
    {
        juce::StringArray command { "env", "-C", folder.getFullPathName() };
        command.addArray (c.prefix);
        command.add (hostTool.getFullPathName());
        command.addArray (c.args);
        const auto label = c.args.joinIntoString (" ");
        const auto run = runChild (command, runTimeoutMs);

        EXPECT_EQ (run.exitCode, 1u) << label << "\n"
                                     << run.output;
        for (const auto& words : c.words)
            EXPECT_TRUE (run.output.contains (words)) << label << ": " << words << "\n"
                                                      << run.output;
        EXPECT_EQ (output.loadFileAsString(), "earlier") << label;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), numFiles) << label;
    }
}

// A render started with a signal ignored, as under nohup (SIGHUP) or as a
// background job of a script (SIGINT), keeps ignoring it: sent again and
// again while the render runs, the signal changes nothing, and the output
// is written whole.
TEST_F (HostCommand, RenderStartedWithASignalIgnoredKeepsIgnoringIt)
{
    constexpr int inputFrames = 4410, tail = 200000;
    writeStereoTone (folder.getChildFile ("in.wav"), 44100.0, inputFrames, 440.0, 0.25);
    const auto output = folder.getChildFile ("out.wav");

    const std::pair<int, const char*> signals[] = { { SIGHUP, "HUP" }, { SIGINT, "INT" }, { SIGTERM, "TERM" } };

    for (const auto& [signal, name] : signals)
    {
        output.replaceWithText ("earlier");
        const auto ignore = std::string ("--ignore-signal=") + name;
        const std::string tool = hostTool.getFullPathName().toStdString(), plugin = bundle.getFullPathName().toStdString(),
                          input = folder.getChildFile ("in.wav").getFullPathName().toStdString(), out = output.getFullPathName().toStdString();
        const auto tailText = std::to_string (tail);
        const char* const argv[] = { "env", ignore.c_str(), tool.c_str(), "render", plugin.c_str(), input.c_str(), out.c_str(), "--tail", tailText.c_str(), nullptr };

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init (&files);
        posix_spawn_file_actions_addopen (&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        ASSERT_EQ (posix_spawnp (&pid, "env", &files, nullptr, const_cast<char* const*> (argv), environ), 0);
        posix_spawn_file_actions_destroy (&files);

        // The tool has taken its signals over, or left them, once its
        // temporary output exists: signalled from then on until it ends.
        auto sent = 0, status = 0;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) runTimeoutMs;

        while (waitpid (pid, &status, WNOHANG) == 0)
        {
            if (juce::Time::getMillisecondCounter() > deadline)
            {
                kill (pid, SIGKILL);
                waitpid (pid, &status, 0);
                break;
            }

            if (! folder.findChildFiles (juce::File::findFiles, false, "out_temp*.wav").isEmpty())
                sent += kill (pid, signal) == 0 ? 1 : 0;

            juce::Thread::sleep (2);
        }

        EXPECT_GT (sent, 0) << name << ": the render ended before it could be signalled";
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << name << ": status " << status << " after " << sent << " signals";
        EXPECT_EQ (readWav (output).getNumSamples(), inputFrames + tail) << name;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << name;
    }
}
