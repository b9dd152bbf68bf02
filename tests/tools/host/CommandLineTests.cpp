// The command-line tools as a user runs them, as separate processes: what
// every bad argument says, the streamed render of lumeno-host against a
// render of the whole file in one buffer, and renders that cannot finish.

#include "AudioFiles.h"
#include "ChildRun.h"
#include "CraftedAudio.h"
#include "DemoClip.h"
#include "PluginLoader.h"
#include "ScratchFolder.h"
#include "TransportPlayHead.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const juce::File hostTool { LUMENO_HOST_TOOL };
const juce::File democlipTool { LUMENO_DEMOCLIP_TOOL };
const juce::File modelRunTool { LUMENO_MODEL_RUN };
const juce::File wisdomTool { LUMENO_FFT_WISDOM };
const juce::File bundle { LUMENO_VST3_BUNDLE };
const juce::File demoScript { LUMENO_DEMO_SCRIPT };
const juce::File buildPluginScript = demoScript.getSiblingFile ("build-plugin");
const juce::File renderMemoryScript = demoScript.getSiblingFile ("render-memory");
const juce::File setupScript = demoScript.getSiblingFile ("setup");
const juce::File testScript = demoScript.getSiblingFile ("test");
const juce::File testUnderLoadScript = demoScript.getSiblingFile ("test-under-load");
const juce::File installScript = demoScript.getSiblingFile ("install-vst3");

constexpr int runTimeoutMs = 120000;

// Runs a tool with `folder` as its working directory; `before` goes before
// the tool on env's command line: variables, then a command that runs it.
ChildRun runTool (const juce::File& folder, const juce::File& tool, const juce::StringArray& args, const juce::StringArray& before = {})
{
    juce::StringArray command { "env", "-C", folder.getFullPathName() };
    command.addArray (before);
    command.add (tool.getFullPathName());
    command.addArray (args);
    return runChild (command, runTimeoutMs);
}

// The demo clip at a gain, or a 50 Hz tone of that amplitude in both
// channels, which comes out louder in the LFE.
void writeClip (const juce::File& file, int channels, float gain, double seconds = 0.2, bool bassTone = false)
{
    AudioClip clip;
    clip.sampleRate = 44100.0;
    auto stereo = makeDemoClip (clip.sampleRate, seconds);

    if (bassTone)
        for (int i = 0; i < stereo.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                stereo.setSample (ch, i, (float) std::sin (2.0 * juce::MathConstants<double>::pi * 50.0 * i / clip.sampleRate));
    clip.audio.setSize (channels, stereo.getNumSamples());

    for (int ch = 0; ch < channels; ++ch)
        clip.audio.copyFrom (ch, 0, stereo.getReadPointer (ch % 2), stereo.getNumSamples(), gain);

    clip.layout = juce::AudioChannelSet::canonicalChannelSet (channels);
    juce::String error;
    ASSERT_TRUE (writeWavFile (file, clip, 32, error)) << error;
}

// A stereo 16-bit WAV header at `rate` whose data chunk declares
// `declaredFrames`, followed by `heldFrames` of silence.
void writeWavHeader (const juce::File& file, juce::uint32 rate, juce::uint32 declaredFrames, juce::uint32 heldFrames)
{
    juce::MemoryOutputStream bytes;
    bytes.write ("RIFF", 4);
    bytes.writeInt ((int) (36 + 4 * heldFrames));
    bytes.write ("WAVEfmt ", 8);
    bytes.writeInt (16);
    bytes.writeShort (1);
    bytes.writeShort (2);
    bytes.writeInt ((int) rate);
    bytes.writeInt ((int) (rate * 4));
    bytes.writeShort (4);
    bytes.writeShort (16);
    bytes.write ("data", 4);
    bytes.writeInt ((int) (4 * declaredFrames));
    bytes.writeRepeatedByte (0, 4 * heldFrames);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));
}

struct CommandLine : public ::testing::Test
{
    const juce::File folder { makeScratchFolder ("lumeno-command-line") };

    ~CommandLine() override { folder.deleteRecursively(); }
};

// The render of today's offline host, kept here as the reference: the whole
// input in one buffer, rendered into one output buffer, written at once.
juce::AudioBuffer<float> renderWhole (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize, int extraSamples, bool compensateLatency)
{
    auto loaded = loadVst3Plugin (bundle, sampleRate, blockSize);
    EXPECT_NE (loaded.instance, nullptr) << loaded.error;

    if (loaded.instance == nullptr)
        return {};

    auto& plugin = *loaded.instance;
    TransportPlayHead playHead (sampleRate);
    plugin.setPlayHead (&playHead);
    plugin.setNonRealtime (true);
    EXPECT_TRUE (prepareForUpmix (plugin, sampleRate, blockSize));

    const auto skip = compensateLatency ? plugin.getLatencySamples() : 0;
    const auto wanted = input.getNumSamples() + extraSamples;
    juce::AudioBuffer<float> output (6, wanted);
    output.clear();
    juce::AudioBuffer<float> block (6, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < wanted + skip; start += blockSize)
    {
        block.clear();
        const auto available = std::min (blockSize, input.getNumSamples() - start);
        for (int ch = 0; ch < 2 && available > 0; ++ch)
            block.copyFrom (ch, 0, input, ch, start, available);

        plugin.processBlock (block, midi);
        playHead.advance (blockSize);

        const auto from = std::max (0, skip - start);
        const auto to = std::min (blockSize, wanted + skip - start);
        for (int ch = 0; ch < 6 && to > from; ++ch)
            output.copyFrom (ch, start + from - skip, block, ch, from, to - from);
    }

    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    return output;
}

bool writeWhole (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, juce::AudioChannelSet::create5point1(), bits, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace

TEST_F (CommandLine, EveryBadArgumentIsNamedWithWhatIsAccepted)
{
    writeClip (folder.getChildFile ("in.wav"), 2, 0.5f);
    writeClip (folder.getChildFile ("mono.wav"), 1, 0.5f);
    folder.getChildFile ("text.wav").replaceWithText ("not audio");
    folder.getChildFile ("sub").createDirectory();
    // A 64-bit float WAV header, which the audio-format library refuses.
    folder.getChildFile ("double.wav").replaceWithData ("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x03\0\x02\0\x44\xac\0\0\x40\xc4\x0a\0\x10\0\x40\0data\0\0\0\0", 44);
    ASSERT_EQ (symlink ("in.wav", folder.getChildFile ("link.wav").getFullPathName().toRawUTF8()), 0);
    // Headers that cannot describe a real file, or a rate the upmix does
    // not run at.
    writeWavHeader (folder.getChildFile ("header-only.wav"), 44100, 132300, 0);
    const auto cut = folder.getChildFile ("cut.wav");
    writeWavHeader (cut, 44100, 100, 100);
    juce::MemoryBlock cutBytes;
    ASSERT_TRUE (cut.loadFileAsData (cutBytes));
    ASSERT_TRUE (cut.replaceWithData (cutBytes.getData(), 30));
    writeWavHeader (folder.getChildFile ("rate-7999.wav"), 7999, 100, 100);
    writeWavHeader (folder.getChildFile ("rate-huge.wav"), 0x7fffffff, 100, 100);
    writeClip (folder.getChildFile ("locked.wav"), 2, 0.5f);
    ASSERT_EQ (chmod (folder.getChildFile ("locked.wav").getFullPathName().toRawUTF8(), 0), 0);
    const auto numFiles = folder.findChildFiles (juce::File::findFilesAndDirectories, false).size();
    const auto b = bundle.getFullPathName();

    struct Case
    {
        const juce::File& tool;
        juce::StringArray args;
        juce::uint32 exitCode;
        juce::StringArray words;
        juce::StringArray before {}; // see runTool
    };

    // render-memory with the tools of this build, so that it builds nothing.
    const juce::StringArray builtTools { "LUMENO_HOST_TOOL=" + hostTool.getFullPathName(), "LUMENO_DEMOCLIP_TOOL=" + democlipTool.getFullPathName(), "LUMENO_VST3_BUNDLE=" + b };
    auto underFileSizeLimit = builtTools;
    // 1 MB: the 1 s input fits, its 5.1 render of 2 s does not.
    underFileSizeLimit.addArray ({ "prlimit", "--fsize=1000000" });

    const Case cases[] = {
        // Usage on request, for every tool.
        { hostTool, { "--help" }, 0, { "usage:", "lumeno-host render", "lumeno-host editor" } },
        { hostTool, { "render", "-h" }, 0, { "usage:", "--bits B" } },
        { hostTool, {}, 2, { "usage:" } },
        { democlipTool, { "--help" }, 0, { "usage: lumeno-democlip" } },
        { democlipTool, { "-h" }, 0, { "usage: lumeno-democlip" } },
        { modelRunTool, { "--help" }, 0, { "usage: lumeno_model_run" } },
        { wisdomTool, { "-h" }, 0, { "usage: lumeno_fft_wisdom" } },

        // lumeno-host's commands and options.
        { hostTool, { "frobnicate" }, 2, { "unknown command \"frobnicate\"", "info, render, levels and editor" } },
        { hostTool, { "info" }, 2, { "info takes no options and one argument" } },
        { hostTool, { "levels" }, 2, { "levels takes no options and one argument" } },
        { hostTool, { "levels", "--peak" }, 2, { "levels takes no options" } },
        { hostTool, { "render", b, "in.wav" }, 2, { "render needs three arguments, not 2" } },
        { hostTool, { "render", b, "in.wav", "out.wav", "--block", "0" }, 2, { "--block 0:", "1 to 65536" } },
        { hostTool, { "render", b, "in.wav", "out.wav", "--block", "-5" }, 2, { "--block -5:", "1 to 65536" } },
        { hostTool, { "render", b, "in.wav", "out.wav", "--block", "65537" }, 2, { "--block 65537:", "1 to 65536" } },
        { hostTool, { "render", b, "in.wav", "out.wav", "--block" }, 2, { "--block needs a value", "1 to 65536" } },
        { hostTool, { "render", b, "in.wav", "out.wav", "--tail", "1s" }, 2, { "--tail 1s:", "0 to 999999999" } },
        { hostTool, { "render", b, "in.wav", "out.wav", "--bits", "8" }, 2, { "--bits 8:", "16, 24 or 32" } },
        { hostTool, { "render", b, "in.wav", "out.wav", "--frob" }, 2, { "unknown option --frob" } },
        { hostTool, { "editor", b, "--scale", "0.25" }, 2, { "--scale 0.25:", "0.5 to 8" } },
        { hostTool, { "editor", b, "--scale", "8.5" }, 2, { "--scale 8.5:", "0.5 to 8" } },
        { hostTool, { "editor", b, "--resize", "0.49" }, 2, { "--resize 0.49:", "0.5 to 8" } },
        { hostTool, { "editor", b, "--resize", "big" }, 2, { "--resize big:", "0.5 to 8" } },

        // Files lumeno-host will not read or write.
        { hostTool, { "render", b, "in.wav", "out.flac" }, 2, { "out.flac", "WAV only", ".wav" } },
        { hostTool, { "render", b, "in.wav", "out.mp3" }, 2, { "out.mp3", "WAV only" } },
        { hostTool, { "render", b, "in.wav", "in.wav" }, 2, { "is the input file" } },
        { hostTool, { "render", b, "in.wav", "sub/../in.wav" }, 2, { "is the input file" } },
        { hostTool, { "render", b, "in.wav", "link.wav" }, 2, { "is the input file" } },
        { hostTool, { "render", b, "missing.wav", "out.wav" }, 1, { "no such file", "missing.wav" } },
        { hostTool, { "render", b, "sub", "out.wav" }, 1, { "is a folder" } },
        { hostTool, { "render", b, "text.wav", "out.wav" }, 1, { "cannot read", "as WAV or AIFF" } },
        { hostTool, { "render", b, "mono.wav", "out.wav" }, 1, { "has 1 channel;", "needs a stereo file" } },
        { hostTool, { "render", b, "in.wav", "none/out.wav" }, 1, { "no such folder" } },
        { hostTool, { "render", "missing.vst3", "in.wav", "out.wav" }, 1, { "no such file or bundle" } },
        { hostTool, { "levels", "missing.wav" }, 1, { "no such file" } },
        { hostTool, { "render", b, "double.wav", "out.wav" }, 1, { "double.wav: its samples are 64-bit float;", "32-bit float samples" } },
        { hostTool, { "levels", "double.wav" }, 1, { "its samples are 64-bit float;" } },
        { hostTool, { "render", b, "header-only.wav", "out.wav" }, 1, { "header-only.wav: it holds no samples; its header declares 132300 samples" } },
        { hostTool, { "render", b, "cut.wav", "out.wav" }, 1, { "cut.wav: the file ends within its header; it is cut short" } },
        { hostTool, { "render", b, "rate-7999.wav", "out.wav" }, 1, { "rate-7999.wav: its sample rate is 7999 Hz", "resample to a rate from 8 kHz to 384 kHz" } },
        { hostTool, { "render", b, "rate-huge.wav", "out.wav" }, 1, { "its sample rate is 2147483647 Hz", "resample to a rate from 8 kHz to 384 kHz" } },
        // An output that is a folder cannot be written as named: a failure,
        // as a missing folder is, for every command.
        { hostTool, { "render", b, "in.wav", "sub" }, 1, { "sub: it is a folder; name the WAV file to write" } },
        { hostTool, { "render", "in.wav", b, "out.wav" }, 2, { "the input Lumeno.vst3 is a plug-in bundle; the order is lumeno-host render <plugin.vst3> <input.wav> <output.wav>" } },
        { hostTool, { "render", "in.wav", "mono.wav", "out.wav" }, 2, { "in.wav is a WAV or AIFF file, not a plug-in; the order is" } },
        { hostTool, { "editor", b, "--png", "sub" }, 1, { "sub: it is a folder" } },
        { hostTool, { "editor", b, "--png", "none/e.png" }, 1, { "none/e.png: no such folder" } },

        // The demo checks its arguments before it installs or builds anything.
        { demoScript, { "in.wav", "out.wav", "more" }, 2, { "at most two arguments", "(scripts/demo --help prints the usage)" } },
        { demoScript, { "--frob" }, 2, { "unknown option --frob", "(scripts/demo --help prints the usage)" } },
        { demoScript, { "sub" }, 1, { "sub is a folder" } },
        { demoScript, { "missing.wav" }, 1, { "no such file" } },
        { demoScript, { "in.wav", "out.mp3" }, 2, { "out.mp3", "WAV only", "(scripts/demo --help prints the usage)" } },
        { demoScript, { "in.wav", "link.wav" }, 2, { "is the input file", "(scripts/demo --help prints the usage)" } },
        { demoScript, { "in.wav", "none/out.wav" }, 1, { "no such folder" } },
        { demoScript, { "in.wav", "sub/" }, 1, { "sub/: it is a folder; name the WAV file to write" } },
        { demoScript, { "mono.wav" }, 1, { "mono.wav has 1 channel; the upmix needs a stereo file" } },
        { demoScript, { "rate-7999.wav" }, 1, { "its sample rate is 7999 Hz", "resample to a rate from 8 kHz to 384 kHz" } },

        // The other scripts, also before they build anything.
        { buildPluginScript, { "--help" }, 0, { "scripts/build-plugin lumeno-host lumeno-democlip" } },
        { renderMemoryScript, { "700" }, 2, { "700: expected a length in seconds from 1 to 600", "(scripts/render-memory --help prints the usage)" } },
        // A render that fails gives no figure.
        { renderMemoryScript, { "1" }, 1, { "failed: File too large", "render-memory: the render of the 1 s input failed" }, underFileSizeLimit },

        // Every script prints its usage on request, before it installs,
        // builds or tests anything, and refuses an unknown option.
        { testScript, { "--help" }, 0, { "scripts/test --help", "LUMENO_JOBS" } },
        { testScript, { "--frob" }, 2, { "unknown option --frob", "(scripts/test --help prints the usage)" } },
        { setupScript, { "-h" }, 0, { "scripts/setup --help" } },
        { setupScript, { "--frob" }, 2, { "unknown option --frob", "(scripts/setup --help prints the usage)" } },
        { installScript, { "--help" }, 0, { "scripts/install-vst3 --uninstall" } },
        { installScript, { "--frob" }, 2, { "unknown option --frob" } },
        { testUnderLoadScript, { "-h" }, 0, { "scripts/test-under-load --cores 0,1" } },
        { testUnderLoadScript, { "--frob" }, 2, { "unknown option --frob" } },
        { renderMemoryScript, { "--help" }, 0, { "scripts/render-memory 10 60 300" } },
        { renderMemoryScript, { "10", "--frob" }, 2, { "unknown option --frob" } },
        { buildPluginScript, { "--frob" }, 2, { "unknown option --frob" } },
        { demoScript, { "-h" }, 0, { "scripts/demo song.wav out.wav" } },

        // The other tools.
        { democlipTool, {}, 2, { "usage: lumeno-democlip" } },
        { democlipTool, { "--frob" }, 2, { "unknown option --frob" } },
        { democlipTool, { "clip.wav", "ten" }, 2, { "seconds ten:", "more than 0 and at most 600" } },
        { democlipTool, { "clip.wav", "0" }, 2, { "seconds 0:", "more than 0 and at most 600" } },
        { democlipTool, { "clip.wav", "1", "100" }, 2, { "sample rate 100:", "8000 to 384000" } },
        { democlipTool, { "clip.flac" }, 2, { "clip.flac", "WAV only" } },
        { democlipTool, { "none/clip.wav" }, 1, { "no such folder" } },
        { modelRunTool, { "missing.f64", "out.f64" }, 1, { "no such file" } },
        { wisdomTool, { "x" }, 2, { "unexpected argument 'x'" } },
    };

    std::vector<Case> all (std::begin (cases), std::end (cases));

    // Root reads any file.
    if (geteuid() != 0)
        all.push_back ({ hostTool, { "render", b, "locked.wav", "out.wav" }, 1, { "cannot read " + folder.getChildFile ("locked.wav").getFullPathName() + ": Permission denied" } });

    for (const auto& c : all)
    {
        const auto label = c.tool.getFileName() + " " + c.args.joinIntoString (" ");
        const auto run = runTool (folder, c.tool, c.args, c.before);
        EXPECT_EQ (run.exitCode, c.exitCode) << label << "\n"
                                             << run.output;

        for (const auto& word : c.words)
            EXPECT_TRUE (run.output.contains (word)) << label << ": no \"" << word << "\" in\n"
                                                     << run.output;

        // Each tool points to its own usage.
        if (&c.tool != &hostTool)
            EXPECT_FALSE (run.output.contains ("lumeno-host --help")) << label << "\n"
                                                                      << run.output;

        // A refused command writes nothing, and --help is no file name.
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists()) << label;
        EXPECT_FALSE (folder.getChildFile ("clip.wav").exists()) << label;
        EXPECT_FALSE (folder.getChildFile ("--help").exists()) << label;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), numFiles) << label;
        EXPECT_FALSE (run.output.contains ("== building")) << label;
        EXPECT_FALSE (run.output.contains ("-- Configuring")) << label;
        EXPECT_FALSE (run.output.contains ("== formatting")) << label;
        EXPECT_FALSE (run.output.contains ("setup: installing")) << label;
    }

    // The input that was named as the output is untouched.
    AudioClip input;
    juce::String error;
    ASSERT_TRUE (readAudioFile (folder.getChildFile ("in.wav"), input, error)) << error;
    EXPECT_EQ (input.audio.getNumChannels(), 2);
}

TEST_F (CommandLine, StreamedRenderIsTheWholeBufferRenderByteForByte)
{
    struct Case
    {
        float inputGain;
        bool bassTone;
        int blockSize, bits;
        juce::StringArray options;
        int extraSamples;
        bool compensateLatency;
        double seconds = 3.0;
    };

    // Inputs of 3 s at 44.1 kHz span several of the render's chunks, and
    // one of 0.2 s lies within the first; the full-scale bass tone lies
    // beyond full scale in the LFE.
    const Case cases[] = {
        { 0.5f, false, 333, 32, {}, 44100, true },
        { 0.5f, false, 4096, 24, { "--raw", "--tail", "100" }, 100, false },
        { 1.0f, true, 512, 16, { "--tail", "20000" }, 20000, true },
        { 1.0f, true, 1000, 32, {}, 44100, true },
        { 0.5f, false, 100, 24, { "--tail", "0" }, 0, true, 0.2 },
    };

    for (const auto& c : cases)
    {
        const auto input = folder.getChildFile ("in.wav");
        writeClip (input, 2, c.inputGain, c.seconds, c.bassTone);
        AudioClip clip;
        juce::String error;
        ASSERT_TRUE (readAudioFile (input, clip, error)) << error;

        juce::StringArray args { "render", bundle.getFullPathName(), "in.wav", "streamed.wav", "--block", juce::String (c.blockSize), "--bits", juce::String (c.bits) };
        args.addArray (c.options);
        const auto label = args.joinIntoString (" ");
        const auto run = runTool (folder, hostTool, args);
        ASSERT_EQ (run.exitCode, 0u) << label << "\n"
                                     << run.output;

        const auto whole = renderWhole (clip.audio, clip.sampleRate, c.blockSize, c.extraSamples, c.compensateLatency);
        ASSERT_EQ (whole.getNumChannels(), 6);
        const auto reference = folder.getChildFile ("whole.wav");
        ASSERT_TRUE (writeWhole (reference, whole, clip.sampleRate, c.bits));

        juce::MemoryBlock streamed, expected;
        ASSERT_TRUE (folder.getChildFile ("streamed.wav").loadFileAsData (streamed));
        ASSERT_TRUE (reference.loadFileAsData (expected));
        EXPECT_EQ (streamed.getSize(), expected.getSize()) << label;
        EXPECT_TRUE (streamed == expected) << label;

        // Integer samples clip beyond full scale: the count and the peak.
        juce::int64 beyond = 0;
        float peak = 0.0f;
        for (int ch = 0; ch < 6; ++ch)
            for (int i = 0; i < whole.getNumSamples(); ++i)
                if (std::abs (whole.getSample (ch, i)) > 1.0f)
                {
                    ++beyond;
                    peak = std::max (peak, std::abs (whole.getSample (ch, i)));
                }

        if (c.bits == 32 || beyond == 0)
        {
            EXPECT_FALSE (run.output.contains ("warning")) << label << "\n"
                                                           << run.output;
        }
        else
        {
            const auto warning = "warning: " + juce::String (beyond) + " samples beyond full scale (peak +"
                                 + juce::String (juce::Decibels::gainToDecibels (peak), 1) + " dBFS) clipped in the "
                                 + juce::String (c.bits) + "-bit output; --bits 32 (float, the default) keeps them";
            EXPECT_TRUE (run.output.contains (warning)) << label << "\n"
                                                        << run.output;
        }

        // The tone must really go beyond full scale.
        if (c.bassTone)
            EXPECT_GT (beyond, 1000);
    }
}

// The render's output under a file-size limit (RLIMIT_FSIZE, with SIGXFSZ at
// its default action, which would end the tool unless it ignores the
// signal): the file system refuses the bytes beyond the limit, as a full
// disk does. The input
// is long enough for two chunks whose second, 1000 samples (24000 bytes),
// is the last thing written: a write that a buffer holds back to the end.
TEST_F (CommandLine, RenderThatCannotWriteItsOutputWholeFailsAndKeepsTheEarlierFile)
{
    constexpr int inputFrames = 65536 - 8192 + 1000;
    constexpr int headerBytes = 104;
    constexpr juce::int64 wholeBytes = headerBytes + (juce::int64) inputFrames * 6 * 4;

    AudioClip clip;
    clip.sampleRate = 44100.0;
    clip.layout = juce::AudioChannelSet::stereo();
    clip.audio = makeDemoClip (clip.sampleRate, 2.0);
    clip.audio.setSize (2, inputFrames, true);
    juce::String error;
    ASSERT_TRUE (writeWavFile (folder.getChildFile ("in.wav"), clip, 32, error)) << error;

    const auto render = [&] (const juce::String& limitKiB)
    {
        juce::StringArray command { "env", "-C", folder.getFullPathName(), "bash", "-c", "ulimit -f \"$0\"; exec env --default-signal=XFSZ \"$@\"", limitKiB, hostTool.getFullPathName(), "render", bundle.getFullPathName(), "in.wav", "out.wav", "--tail", "0" };
        return runChild (command, runTimeoutMs);
    };

    // Unlimited, for the size of the whole file.
    const auto whole = render ("unlimited");
    ASSERT_EQ (whole.exitCode, 0u) << whole.output;
    ASSERT_EQ (folder.getChildFile ("out.wav").getSize(), wholeBytes);

    // The header, the first chunk, the last 24000 bytes.
    for (const auto limitBytes : { (juce::int64) 0, wholeBytes / 2, wholeBytes - 12000 })
    {
        const auto label = "limit " + juce::String (limitBytes) + " bytes";
        folder.getChildFile ("out.wav").replaceWithText ("earlier");
        const auto run = render (juce::String (limitBytes / 1024));

        EXPECT_EQ (run.exitCode, 1u) << label << "\n"
                                     << run.output;
        EXPECT_TRUE (run.output.contains ("writing " + folder.getChildFile ("out.wav").getFullPathName() + " failed: File too large")) << label << "\n"
                                                                                                                                       << run.output;
        EXPECT_FALSE (run.output.contains ("wrote")) << label;
        EXPECT_EQ (folder.getChildFile ("out.wav").loadFileAsString(), "earlier") << label;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << label;
    }
}

// An output that is a symbolic link, as sox and ffmpeg users expect: the
// file it points to is replaced whole (the temporary file is made beside
// it), and the link stays; a link that points nowhere yet gets its file.
TEST_F (CommandLine, RenderToASymbolicLinkReplacesTheFileItPointsTo)
{
    writeClip (folder.getChildFile ("in.wav"), 2, 0.5f);
    const auto files = folder.getChildFile ("files");
    ASSERT_TRUE (files.createDirectory());
    files.getChildFile ("target.wav").replaceWithText ("earlier");
    ASSERT_EQ (symlink ("files/target.wav", folder.getChildFile ("link.wav").getFullPathName().toRawUTF8()), 0);
    // A chain of two links, the second relative to its own folder.
    ASSERT_EQ (symlink ("../new.wav", files.getChildFile ("next.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("files/next.wav", folder.getChildFile ("chain.wav").getFullPathName().toRawUTF8()), 0);

    const std::pair<const char*, juce::File> cases[] = { { "link.wav", files.getChildFile ("target.wav") }, { "chain.wav", folder.getChildFile ("new.wav") } };

    for (const auto& [name, target] : cases)
    {
        const auto run = runTool (folder, hostTool, { "render", bundle.getFullPathName(), "in.wav", name, "--tail", "0" });
        ASSERT_EQ (run.exitCode, 0u) << name << "\n"
                                     << run.output;
        EXPECT_TRUE (folder.getChildFile (name).isSymbolicLink()) << name;

        AudioClip written;
        juce::String error;
        ASSERT_TRUE (readAudioFile (target, written, error)) << name << ": " << error;
        EXPECT_EQ (written.audio.getNumChannels(), 6) << name;
    }

    // No temporary file is left anywhere.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true, "*_temp*").size(), 0);
    EXPECT_EQ (files.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

// Ctrl-C, a kill or a closed terminal in the middle of a long render: the
// tool ends by that signal, as a shell expects, and leaves the earlier
// output and no temporary file.
TEST_F (CommandLine, RenderEndedBySignalLeavesNoTemporaryFile)
{
    writeClip (folder.getChildFile ("in.wav"), 2, 0.5f);
    const auto output = folder.getChildFile ("out.wav");

    for (const auto signal : { SIGINT, SIGTERM, SIGHUP })
    {
        output.replaceWithText ("earlier");

        // Hours of tail: the render is still running when the signal comes.
        const std::string tool = hostTool.getFullPathName().toStdString(), plugin = bundle.getFullPathName().toStdString(),
                          input = folder.getChildFile ("in.wav").getFullPathName().toStdString(), out = output.getFullPathName().toStdString();
        const char* const argv[] = { tool.c_str(), "render", plugin.c_str(), input.c_str(), out.c_str(), "--tail", "999999999", nullptr };

        // The signals at their default action in the child, whatever this
        // process was started with.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t defaults;
        sigemptyset (&defaults);
        sigaddset (&defaults, SIGINT);
        sigaddset (&defaults, SIGTERM);
        sigaddset (&defaults, SIGHUP);
        posix_spawnattr_setsigdefault (&attributes, &defaults);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init (&files);
        posix_spawn_file_actions_addopen (&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

        pid_t pid = 0;
        ASSERT_EQ (posix_spawn (&pid, tool.c_str(), &files, &attributes, const_cast<char* const*> (argv), environ), 0);
        posix_spawn_file_actions_destroy (&files);
        posix_spawnattr_destroy (&attributes);

        // Signalled once its temporary file holds rendered audio.
        const auto isRendering = [&]
        {
            for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "out_temp*.wav"))
                if (file.getSize() > 1000000)
                    return true;
            return false;
        };

        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) runTimeoutMs;
        while (! isRendering() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (20);

        const auto rendering = isRendering();
        kill (pid, rendering ? signal : SIGKILL);
        int status = 0;
        ASSERT_EQ (waitpid (pid, &status, 0), pid);
        ASSERT_TRUE (rendering) << "no temporary file grew";

        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signal) << "status " << status << " after signal " << signal;
        EXPECT_EQ (output.loadFileAsString(), "earlier") << signal;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << signal;
    }
}

// The progress lines on a pipe whose reader is gone, as after `| head -n 1`
// (here closed before the tool starts, so that it meets the closed pipe at
// its first line whatever the timing): the tool ends by SIGPIPE, as a shell
// expects, and leaves the earlier output and no temporary file.
TEST_F (CommandLine, RenderWhoseProgressPipeClosesLeavesNoTemporaryFile)
{
    writeClip (folder.getChildFile ("in.wav"), 2, 0.5f, 12.0); // long enough for progress lines
    const auto output = folder.getChildFile ("out.wav");
    output.replaceWithText ("earlier");

    int ends[2] = {};
    ASSERT_EQ (pipe (ends), 0);
    close (ends[0]);

    const std::string tool = hostTool.getFullPathName().toStdString(), plugin = bundle.getFullPathName().toStdString(),
                      input = folder.getChildFile ("in.wav").getFullPathName().toStdString(), out = output.getFullPathName().toStdString();
    const char* const argv[] = { tool.c_str(), "render", plugin.c_str(), input.c_str(), out.c_str(), nullptr };

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t defaults;
    sigemptyset (&defaults);
    sigaddset (&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init (&files);
    posix_spawn_file_actions_adddup2 (&files, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&files, ends[1], STDERR_FILENO);

    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, tool.c_str(), &files, &attributes, const_cast<char* const*> (argv), environ), 0);
    posix_spawn_file_actions_destroy (&files);
    posix_spawnattr_destroy (&attributes);
    close (ends[1]);

    int status = 0;
    ASSERT_EQ (waitpid (pid, &status, 0), pid);
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGPIPE) << "status " << status;
    EXPECT_EQ (output.loadFileAsString(), "earlier");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

// The crafted files that earlier readers crashed, hung or blew up on, read
// by `levels` and `render` as a user runs them, under bounds that tell a
// hang or a blow-up from normal work: CPU seconds (which a busy machine does
// not inflate) and memory, set by the shell the tool runs in, which reports
// a tool ended by a signal with 128 + its number. The sanitizer build keeps
// its shadow memory in reserved address space, so there its allocator
// bounds the memory instead.
TEST_F (CommandLine, CraftedFilesAreReadOrRefusedWithinBounds)
{
#if defined(__SANITIZE_ADDRESS__)
    const juce::String memoryBound = "true";
    const auto previous = juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {});
    const auto asanOptions = (previous.isEmpty() ? juce::String() : previous + ":") + "hard_rss_limit_mb=2048:max_allocation_size_mb=256";
#else
    const juce::String memoryBound = "ulimit -v 524288";
#endif
    const auto bounded = [&] (const juce::StringArray& args)
    {
        juce::StringArray command { "env", "-C", folder.getFullPathName() };
#if defined(__SANITIZE_ADDRESS__)
        command.add ("ASAN_OPTIONS=" + asanOptions);
#endif
        command.addArray ({ "bash", "-c", "ulimit -t 60; " + memoryBound + "; \"$@\"", "bash", hostTool.getFullPathName() });
        command.addArray (args);
        return runChild (command, runTimeoutMs);
    };

    for (const auto& c : crafted::craftedFiles())
    {
        const auto input = folder.getChildFile ("crafted.wav");
        ASSERT_TRUE (input.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        const auto levels = bounded ({ "levels", "crafted.wav" });
        const auto render = bounded ({ "render", bundle.getFullPathName(), "crafted.wav", "out.wav", "--tail", "0" });

        if (c.refusal != nullptr)
        {
            EXPECT_EQ (levels.exitCode, 1u) << c.name << "\n"
                                            << levels.output;
            EXPECT_TRUE (levels.output.contains (c.refusal)) << c.name << "\n"
                                                             << levels.output;
        }
        else
        {
            EXPECT_EQ (levels.exitCode, 0u) << c.name << "\n"
                                            << levels.output;
            EXPECT_TRUE (levels.output.contains ("L    peak")) << c.name << "\n"
                                                               << levels.output;
        }

        const auto renderRefusal = c.refusal != nullptr ? c.refusal : c.renderRefusal;

        if (renderRefusal != nullptr)
        {
            EXPECT_EQ (render.exitCode, 1u) << c.name << "\n"
                                            << render.output;
            EXPECT_TRUE (render.output.contains (renderRefusal)) << c.name << "\n"
                                                                 << render.output;
            EXPECT_FALSE (folder.getChildFile ("out.wav").exists()) << c.name;
        }
        else
        {
            EXPECT_EQ (render.exitCode, 0u) << c.name << "\n"
                                            << render.output;
            EXPECT_TRUE (render.output.contains (": 5.1, 48000 Hz, " + juce::String (c.framesRead) + " samples,")) << c.name << "\n"
                                                                                                                   << render.output;
            EXPECT_EQ (render.output.contains ("warning: the header of"), c.framesRead < 100) << c.name << "\n"
                                                                                              << render.output;
        }

        folder.getChildFile ("out.wav").deleteFile();
    }
}

// An input cut short: only the frames it holds are rendered, and the output
// follows them, with a warning that gives both counts.
TEST_F (CommandLine, RenderOfAFileCutShortRendersOnlyWhatItHolds)
{
    writeWavHeader (folder.getChildFile ("in.wav"), 44100, 441000, 4410);
    const auto run = runTool (folder, hostTool, { "render", bundle.getFullPathName(), "in.wav", "out.wav", "--tail", "100" });

    EXPECT_EQ (run.exitCode, 0u) << run.output;
    EXPECT_TRUE (run.output.contains ("warning: the header of " + folder.getChildFile ("in.wav").getFullPathName()
                                      + " declares 441000 samples, but the file holds 4410; only those are read"))
        << run.output;
    EXPECT_TRUE (run.output.contains (": 5.1, 44100 Hz, 4510 samples,")) << run.output;

    AudioClip clip;
    juce::String error;
    ASSERT_TRUE (readAudioFile (folder.getChildFile ("out.wav"), clip, error)) << error;
    EXPECT_EQ (clip.audio.getNumSamples(), 4510);
}

// The editor's PNG is written beside its target and replaces an earlier file
// only when whole: a write that the file-size limit cuts short, early or at
// its last bytes, leaves the earlier PNG as it was and no temporary file.
// The PNG is named through a symbolic link, whose file is written and which
// stays a link.
TEST_F (CommandLine, EditorPngReplacesAnEarlierFileOnlyWhenWhole)
{
    const auto png = folder.getChildFile ("e.png");
    const auto pictures = folder.getChildFile ("pictures");
    const auto target = pictures.getChildFile ("target.png");
    const auto home = folder.getChildFile ("home"); // for the plug-in's preferences
    ASSERT_TRUE (home.createDirectory());
    ASSERT_TRUE (pictures.createDirectory());
    target.replaceWithText ("earlier");
    ASSERT_EQ (symlink ("pictures/target.png", png.getFullPathName().toRawUTF8()), 0);

    // The server does not reset when the tool leaves, so that xvfb-run
    // reports the tool's own exit status.
    const auto runEditor = [&] (const juce::String& limitKiB)
    {
        const juce::StringArray command { "env", "-C", folder.getFullPathName(), "HOME=" + home.getFullPathName(), "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -noreset", "bash", "-c", "ulimit -f \"$0\"; exec env --default-signal=XFSZ \"$@\"", limitKiB, hostTool.getFullPathName(), "editor", bundle.getFullPathName(), "--png", "e.png" };
        return runChild (command, runTimeoutMs);
    };

    const auto written = runEditor ("unlimited");
    ASSERT_EQ (written.exitCode, 0u) << written.output;
    EXPECT_TRUE (png.isSymbolicLink());
    const auto image = juce::ImageFileFormat::loadFrom (target);
    EXPECT_EQ (image.getWidth(), 950) << written.output;
    juce::MemoryBlock whole;
    ASSERT_TRUE (target.loadFileAsData (whole));
    ASSERT_GT (whole.getSize(), 8192u);

    // The limit counts KiB: the last is one whose file lacks its last bytes.
    for (const auto limitKiB : { (size_t) 8, (whole.getSize() - 1) / 1024 })
    {
        const auto cut = runEditor (juce::String (limitKiB));
        EXPECT_EQ (cut.exitCode, 1u) << limitKiB << " KiB\n"
                                     << cut.output;
        EXPECT_TRUE (cut.output.contains ("could not write " + png.getFullPathName() + ": File too large")) << cut.output;
        EXPECT_FALSE (cut.output.contains ("wrote")) << cut.output;
        juce::MemoryBlock after;
        ASSERT_TRUE (target.loadFileAsData (after));
        EXPECT_TRUE (after == whole) << limitKiB << " KiB";
        EXPECT_TRUE (png.isSymbolicLink());
        EXPECT_EQ (pictures.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << limitKiB << " KiB";
    }
}
