#include "AudioFiles.h"

#include "AudioFileProbe.h"
#include "CheckedFileOutputStream.h"
#include "OfflineRender.h"
#include "OutputFile.h"
#include "Plural.h"
#include "SndfileReader.h"

#include <sndfile.h>

#include <cmath>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The channels' names as JUCE's WAV reader gives them: from the channel
// mask of WAVE_FORMAT_EXTENSIBLE, the speakers in the mask's order, when it
// names every channel, else by the number of channels.
juce::AudioChannelSet wavChannelLayout (const SampleFormat& format)
{
    const auto channels = (int) format.channels;

    if (format.hasChannelMask)
    {
        juce::AudioChannelSet layout;

        for (int bit = 0; bit < 32; ++bit)
            if ((format.channelMask >> bit & 1) != 0)
                layout.addChannel (static_cast<juce::AudioChannelSet::ChannelType> (bit + 1));

        if (layout.size() != channels && channels <= 2 && format.channelMask == 0)
            layout = juce::AudioChannelSet::canonicalChannelSet (channels);

        for (auto speaker = (int) juce::AudioChannelSet::discreteChannel0; layout.size() < channels; ++speaker)
            layout.addChannel (static_cast<juce::AudioChannelSet::ChannelType> (speaker));

        if (layout.size() == channels)
            return layout;
    }

    switch (channels)
    {
        case 7:
            return juce::AudioChannelSet::create7point0SDDS();
        case 8:
            return juce::AudioChannelSet::create7point1SDDS();
        default:
            return juce::AudioChannelSet::canonicalChannelSet (channels);
    }
}

// libsndfile's sample format for the header's; 0 for one that is not read.
int expectedSubtype (const SampleFormat& format, AudioFileProbe::Container container)
{
    if (format.unreadable.isNotEmpty())
        return 0;

    if (format.isFloat)
        return SF_FORMAT_FLOAT;

    switch (format.bitsPerSample)
    {
        case 8:
            return container == AudioFileProbe::Container::aiff ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_U8;
        case 16:
            return SF_FORMAT_PCM_16;
        case 24:
            return SF_FORMAT_PCM_24;
        default:
            return SF_FORMAT_PCM_32;
    }
}

juce::String formatRefusal (const juce::String& path, const juce::String& unreadable)
{
    return "cannot read " + path + ": its samples are " + unreadable + "; WAV and AIFF files are read with " + readableSampleFormats + " samples";
}

juce::String channelRefusal (const juce::String& path, juce::int64 channels)
{
    return "cannot read " + path + ": its header gives " + countOf (channels, "channel")
           + (channels == 0 ? juce::String() : ", more than the 1024 that are read");
}

// Bytes of samples that an RF64 header may declare (4 EiB): beyond, its
// sums of sizes overflow.
constexpr juce::uint64 maxDeclaredBytes = (juce::uint64) 1 << 62;

// Why libsndfile refused a file, from its log of the header: the channels,
// the rate, the sample format when they are the cause, else what it could
// not find, else its own message.
juce::String describeRefusal (const juce::String& path, const AudioFileProbe& probe, const SndfileHandle& file)
{
    const auto log = file.getLog();
    const auto isAiff = probe.container == AudioFileProbe::Container::aiff;
    juce::int64 channels = 0, rate = 0, bits = 0, tag = 0, dataSize = 0;
    const auto unimplemented = "Unimplemented format : ";
    const auto unimplementedType = log.contains (unimplemented) ? log.fromLastOccurrenceOf (unimplemented, false, false).substring (0, 4) : juce::String();
    const auto hasTag = ! isAiff && findLogValue (log, "Format", tag);

    // Its reads of the header ran past the end of the file, unless the
    // sample format, which comes first, was read and is not read (the
    // fields after it, zeros past the end, would misname it).
    const auto namedFormat = hasTag ? tag != 0 && tag != 1 && tag != 3 && tag != 0xfffe
                                    : unimplementedType.trim().length() == 4;

    if (log.contains ("short count") && ! namedFormat)
        return "cannot read " + path + ": the file ends within its header; it is cut short";

    // RF64's ds64 chunk: libsndfile takes a size of 2^63 or more as
    // negative.
    if (probe.container == AudioFileProbe::Container::rf64 && findLogValue (log, "Data size", dataSize) && (dataSize < 0 || (juce::uint64) dataSize > maxDeclaredBytes))
        return "cannot read " + path + ": its header declares more than " + juce::String ((juce::int64) maxDeclaredBytes) + " bytes of samples";

    if (findLogValue (log, "Channels", channels) && (channels < 1 || channels > 1024))
        return channelRefusal (path, channels);

    // WAV's rate is a 32-bit field, which libsndfile logs signed; AIFF's an
    // 80-bit float, which it logs as 0 when negative (and 1 when below 1).
    if (findLogValue (log, "Sample Rate", rate) && rate < 1 && isAiff)
        return path + ": " + sampleRateRefusal ("negative");

    if (findLogValue (log, "Sample Rate", rate) && (rate < 1 || rate > 0x7fffffff))
        return path + ": " + checkRenderSampleRate ((double) (juce::uint32) rate);

    // The sample format: WAV's tag (a WAVE_FORMAT_EXTENSIBLE sub-format
    // that libsndfile did not know), AIFF's sample size or compression.
    if (isAiff && unimplementedType.length() == 4)
        return formatRefusal (path, describeAiffCompression (juce::ByteOrder::bigEndianInt (unimplementedType.toRawUTF8()), 0));

    if (isAiff && findLogValue (log, "Sample Size", bits) && describeAiffCompression (juce::ByteOrder::bigEndianInt ("NONE"), (int) bits).isNotEmpty())
        return formatRefusal (path, describeAiffCompression (juce::ByteOrder::bigEndianInt ("NONE"), (int) bits));

    if (! isAiff && log.contains ("esf_field1") && ! log.contains ("    format : "))
        return formatRefusal (path, "of a WAVE_FORMAT_EXTENSIBLE sub-format that is not known");

    if (hasTag)
    {
        findLogValue (log, "Bit Width", bits);
        const auto unreadable = describeWavFormatTag ((int) tag, (int) bits);

        if (unreadable.isNotEmpty())
            return formatRefusal (path, unreadable);
    }

    const auto hasFormat = log.contains (isAiff ? "COMM :" : "fmt  :");
    const auto hasData = log.contains (isAiff ? "SSND :" : "data :");

    if (probe.cutShort && ! hasData)
        return "cannot read " + path + ": the file ends within its header; it is cut short";

    if (! hasFormat)
        return "cannot read " + path + ": its header has no format chunk" + (hasData ? " before its samples" : "") + "; it is cut short or damaged";

    // libsndfile's log holds 2 KB: full, the header went on past what it
    // logged, and libsndfile reads at most 100 KB of chunk headers.
    if (! hasData && log.length() >= 2000)
        return "cannot read " + path + ": its header has more chunks before its samples than are read";

    if (! hasData)
        return "cannot read " + path + ": it holds no samples; it has no sample data chunk";

    return "cannot read " + path + ": its header is damaged (" + file.getError().trimCharactersAtEnd (".") + ")";
}

// What the header declares of the samples, in frames of `bytesPerFrame`:
// WAV's last data chunk, as libsndfile takes it, or RF64's ds64 chunk;
// AIFF's frame count. -1 for more than maxDeclaredBytes.
juce::int64 declaredFrames (const SndfileHandle& file, const SampleFormat& format, AudioFileProbe::Container container, juce::int64 bytesPerFrame)
{
    if (container == AudioFileProbe::Container::aiff)
        return format.frames;

    const auto data = file.getChunks ("data", 0);
    const auto ds64 = container == AudioFileProbe::Container::rf64 ? file.getChunks ("ds64", 16) : std::vector<SndfileHandle::Chunk>();
    juce::uint64 dataBytes = 0;

    if (! ds64.empty())
        dataBytes = juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (ds64.front().data.getData()) + 8);
    else if (! data.empty() && ! (container == AudioFileProbe::Container::rf64 && data.back().declaredSize == 0xffffffff))
        dataBytes = data.back().declaredSize;

    return dataBytes > maxDeclaredBytes ? -1 : (juce::int64) (dataBytes / (juce::uint64) bytesPerFrame);
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> openAudioFile (const juce::File& file, juce::String& error, juce::String* warning)
{
    const auto path = file.getFullPathName();

    if (file.isDirectory())
    {
        error = path + " is a folder, not a WAV or AIFF file";
        return nullptr;
    }

    if (! file.existsAsFile())
    {
        error = "no such file: " + path;
        return nullptr;
    }

    // Opened once: what is checked is what is read. Not blocking, for a
    // named pipe, which is refused.
    const auto fd = open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status
    {
    };

    if (fd < 0 || fstat (fd, &status) != 0)
    {
        error = "cannot read " + path + ": " + juce::String::fromUTF8 (strerror (errno));

        if (fd >= 0)
            close (fd);

        return nullptr;
    }

    if (! S_ISREG (status.st_mode))
    {
        close (fd);
        error = "cannot read " + path + ": it is not a regular file";
        return nullptr;
    }

    juce::uint8 start[12] = {};
    const auto numBytes = pread (fd, start, sizeof (start), 0);
    const auto probe = probeAudioFile (start, (size_t) std::max<ssize_t> (0, numBytes), (juce::int64) status.st_size);

    if (probe.container == AudioFileProbe::Container::unknown)
    {
        close (fd);
        error = status.st_size == 0 ? "cannot read " + path + ": the file is empty" : "cannot read " + path + " as WAV or AIFF";
        return nullptr;
    }

    auto sndfile = std::make_unique<SndfileHandle> (fd);

    if (! sndfile->isOpen())
    {
        error = describeRefusal (path, probe, *sndfile);
        return nullptr;
    }

    const auto isAiff = probe.container == AudioFileProbe::Container::aiff;
    const auto expectedMajor = isAiff ? SF_FORMAT_AIFF : probe.container == AudioFileProbe::Container::rf64 ? SF_FORMAT_RF64
                                                                                                            : SF_FORMAT_WAV;
    const auto major = sndfile->getMajorFormat() == SF_FORMAT_WAVEX ? SF_FORMAT_WAV : sndfile->getMajorFormat();

    // The format chunk that libsndfile used: WAV's first, RF64's and AIFF's
    // last.
    const auto formatChunks = sndfile->getChunks (isAiff ? "COMM" : "fmt ", 40);

    if (major != expectedMajor || formatChunks.empty())
    {
        error = "cannot read " + path + ": its header is damaged";
        return nullptr;
    }

    const auto& formatChunk = probe.container == AudioFileProbe::Container::wav ? formatChunks.front() : formatChunks.back();
    const auto format = isAiff ? readAiffFormat (formatChunk.data, formatChunk.declaredSize) : readWavFormat (formatChunk.data);

    if (format.unreadable.isNotEmpty())
    {
        error = formatRefusal (path, format.unreadable);
        return nullptr;
    }

    // The header read by libsndfile as by the tool, or its fields disagree
    // (a 24-bit format in 32-bit frames, say).
    if (format.channels != sndfile->getChannels() || expectedSubtype (format, probe.container) != sndfile->getSubtype()
        || (! isAiff && format.sampleRate != sndfile->getSampleRate()))
    {
        error = "cannot read " + path + ": its header is damaged; its format fields disagree";
        return nullptr;
    }

    // AIFF's rate is an 80-bit float, of which JUCE's reader took the
    // integer part; NaN, infinite or below 1 Hz it is left for the
    // sample-rate message.
    const auto sampleRate = std::isfinite (format.sampleRate) && format.sampleRate >= 1.0 ? std::floor (format.sampleRate) : format.sampleRate;
    const auto bytesPerFrame = format.channels * format.bitsPerSample / 8;
    const auto declared = declaredFrames (*sndfile, format, probe.container, bytesPerFrame);

    if (declared < 0)
    {
        error = "cannot read " + path + ": its header declares more than " + juce::String ((juce::int64) maxDeclaredBytes) + " bytes of samples";
        return nullptr;
    }

    const auto held = std::min (declared, std::max<juce::int64> (0, sndfile->getFrames()));

    // Never more frames than the file's bytes hold.
    if (held * bytesPerFrame > probe.fileSize)
    {
        error = "cannot read " + path + ": its header is damaged";
        return nullptr;
    }

    if (held <= 0)
    {
        error = "cannot read " + path + ": it holds no samples"
                + (declared > 0 ? "; its header declares " + countOf (declared, "sample") + ", but the file ends before them" : juce::String());
        return nullptr;
    }

    if (held < declared && warning != nullptr)
        *warning = "the header of " + path + " declares " + countOf (declared, "sample") + ", but the file holds "
                   + juce::String (held) + "; only those are read";

    const auto layout = isAiff ? juce::AudioChannelSet::canonicalChannelSet ((int) format.channels) : wavChannelLayout (format);
    return std::make_unique<SndfileReader> (std::move (sndfile), isAiff ? "AIFF file" : "WAV file", sampleRate, format.bitsPerSample, held, layout);
}

bool readAudioFile (const juce::File& file, AudioClip& clip, juce::String& error)
{
    const auto reader = openAudioFile (file, error);

    if (reader == nullptr)
        return false;

    if (reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = file.getFileName() + " is too long";
        return false;
    }

    clip.sampleRate = reader->sampleRate;
    clip.layout = reader->getChannelLayout();
    clip.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&clip.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return true;
}

bool WavFileWriter::open (const juce::File& file, double sampleRate, const juce::AudioChannelSet& layout, int bitsPerSample, juce::String& error)
{
    target = file;
    const auto written = resolveOutputLinks (file); // the file behind a link
    const auto folder = written.getParentDirectory();
    error = checkOutputFile (file);

    if (error.isNotEmpty())
        return false;

    temporary = std::make_unique<juce::TemporaryFile> (written);
    auto stream = std::make_unique<CheckedFileOutputStream> (temporary->getFile(), failure);

    if (! stream->openedOk())
    {
        error = "cannot write " + file.getFullPathName() + ": cannot create a file in " + folder.getFullPathName() + ": " + failure;
        return false;
    }

    removeOnSignal.arm (temporary->getFile());

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, layout, bitsPerSample, {}, 0));

    if (writer == nullptr)
    {
        error = "WAV cannot hold " + countOf (layout.size(), "channel") + " at " + juce::String (bitsPerSample) + " bits";
        return false;
    }

    stream.release(); // the writer owns it now
    clips = bitsPerSample < 32;
    clippedSamples = 0;
    clippedPeak = 0.0f;
    return true;
}

bool WavFileWriter::write (const juce::AudioBuffer<float>& audio, int numSamples)
{
    if (clips)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            if (audio.getMagnitude (ch, 0, numSamples) <= 1.0f)
                continue;

            const auto* samples = audio.getReadPointer (ch);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto magnitude = std::abs (samples[i]);

                if (magnitude > 1.0f)
                {
                    ++clippedSamples;
                    clippedPeak = std::max (clippedPeak, magnitude);
                }
            }
        }
    }

    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, numSamples);
}

bool WavFileWriter::finish (juce::String& error)
{
    if (writer == nullptr)
    {
        error = "nothing was written to " + target.getFullPathName();
        return false;
    }

    // The writer completes the header when deleted, and its stream then
    // syncs and closes the file; any failure of these is in `failure`.
    writer.reset();

    if (failure.isNotEmpty() || ! temporary->overwriteTargetFileWithTemporary())
    {
        error = failureMessage();
        return false;
    }

    return true;
}

juce::String WavFileWriter::failureMessage() const
{
    return "writing " + target.getFullPathName() + " failed" + (failure.isNotEmpty() ? ": " + failure : juce::String());
}

bool writeWavFile (const juce::File& file, const AudioClip& clip, int bitsPerSample, juce::String& error)
{
    WavFileWriter writer;

    if (! writer.open (file, clip.sampleRate, clip.layout, bitsPerSample, error))
        return false;

    if (! writer.write (clip.audio, clip.audio.getNumSamples()))
    {
        error = writer.failureMessage();
        return false;
    }

    return writer.finish (error);
}
