#include "AudioFileProbe.h"

#include <algorithm>

const char* const readableSampleFormats = "8-, 16-, 24- or 32-bit integer or 32-bit float";

namespace
{
// A chunk id as read by InputStream::readInt (little-endian).
constexpr int chunkName (const char (&name)[5])
{
    return (int) ((juce::uint32) (juce::uint8) name[0] | (juce::uint32) (juce::uint8) name[1] << 8
                  | (juce::uint32) (juce::uint8) name[2] << 16 | (juce::uint32) (juce::uint8) name[3] << 24);
}

const char* const cutShort = "the file ends within its header; it is cut short";
const char* const noFormat = "its header has no format chunk; it is cut short or damaged";

juce::String tooManyChunks()
{
    return "its header has more than " + juce::String (AudioFileProbe::maxChunks) + " chunks";
}

juce::String unreadableUnlessPlain (bool isFloat, juce::int64 bits)
{
    const auto readable = isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    return readable ? juce::String() : juce::String (bits) + (isFloat ? "-bit float" : "-bit integer");
}

// WAVE_FORMAT tags: the plain ones, and a few others by name.
juce::String describeWavTag (int tag, juce::int64 bits)
{
    switch (tag)
    {
        case 1:
            return unreadableUnlessPlain (false, bits);
        case 3:
            return unreadableUnlessPlain (true, bits);
        case 2:
        case 0x11:
            return "ADPCM";
        case 6:
            return "A-law";
        case 7:
            return "mu-law";
        case 0x55:
            return "MPEG layer 3";
        default:
            return "WAVE format tag 0x" + juce::String::toHexString (tag).paddedLeft ('0', 4);
    }
}

// The frames of `declared` whose bytes lie between `dataStart` and the end
// of the file.
juce::int64 framesWithin (juce::int64 fileSize, juce::int64 dataStart, juce::int64 bytesPerFrame, juce::int64 declared)
{
    if (bytesPerFrame <= 0 || dataStart < 0 || dataStart > fileSize || declared <= 0)
        return 0;

    return std::min (declared, (fileSize - dataStart) / bytesPerFrame);
}

// Whether the chunk whose header was just read holds the bytes it
// declares; a chunk that the reader allocates at its declared size and that
// runs past the end of the file would have it allocate up to 4 GiB for a
// few bytes.
bool fitsInFile (juce::FileInputStream& in, juce::uint32 length, AudioFileProbe& probe)
{
    if (in.getPosition() + length <= in.getTotalLength())
        return true;

    probe.damage = "a chunk of its header runs past the end of the file; it is cut short or damaged";
    return false;
}

// After "RIFF" or "RF64": the chunks in the order and with the arithmetic of
// the library's WAV reader, which reads every chunk up to the end that the
// RIFF size (or the ds64 chunk) gives, and takes the last format and data
// chunks it meets.
void probeWav (juce::FileInputStream& in, AudioFileProbe& probe)
{
    const auto fileSize = in.getTotalLength();
    juce::uint64 end = 0;
    juce::int64 dataLength = 0, dataStart = -1, bytesPerFrame = 0, formatFieldsEnd = -1;
    juce::int64 channels = 0, bits = 0;
    auto formatTag = 0;
    auto sampleRate = 0;

    const auto isRF64 = in.readInt() == chunkName ("RF64");

    if (isRF64)
    {
        in.skipNextBytes (4); // -1 in RF64
    }
    else
    {
        const auto length = (juce::uint64) (juce::uint32) in.readInt();
        end = length + (juce::uint64) in.getPosition();
    }

    const auto startOfRiff = in.getPosition();
    in.readInt(); // "WAVE"

    if (isRF64 && in.readInt() == chunkName ("ds64"))
    {
        const auto length = (juce::uint32) in.readInt();

        if (length < 28)
            return;

        const auto chunkEnd = in.getPosition() + length + (length & 1);
        end = (juce::uint64) in.readInt64() + (juce::uint64) startOfRiff;
        dataLength = in.readInt64();
        in.setPosition (chunkEnd);

        if (dataLength > AudioFileProbe::maxDeclaredBytes)
        {
            probe.damage = "its header declares more than " + juce::String (AudioFileProbe::maxDeclaredBytes) + " bytes of samples";
            return;
        }
    }

    auto numChunks = 0;

    while ((juce::uint64) in.getPosition() < end && ! in.isExhausted())
    {
        if (++numChunks > AudioFileProbe::maxChunks)
        {
            probe.damage = tooManyChunks();
            return;
        }

        const auto type = in.readInt();
        const auto length = (juce::uint32) in.readInt();
        auto chunkEnd = in.getPosition() + length + (length & 1);

        // The reader allocates these whole, at the size they declare.
        for (const auto allocated : { chunkName ("bext"), chunkName ("smpl"), chunkName ("inst"), chunkName ("INST"), chunkName ("cue ") })
            if (type == allocated && ! fitsInFile (in, length, probe))
                return;

        if (type == chunkName ("fmt "))
        {
            formatFieldsEnd = in.getPosition() + 16;
            formatTag = (int) (juce::uint16) in.readShort();
            channels = (juce::int64) (juce::uint32) in.readShort();
            sampleRate = in.readInt();
            const auto bytesPerSecond = in.readInt();
            in.skipNextBytes (2);
            bits = (juce::int64) (juce::uint32) in.readShort();

            if (bits > 64 && sampleRate != 0)
            {
                bytesPerFrame = (int) ((juce::int64) bytesPerSecond / sampleRate);

                if (channels != 0)
                    bits = (juce::int64) (8u * (juce::uint32) bytesPerFrame / (juce::uint32) channels);
            }
            else
            {
                bytesPerFrame = (int) ((juce::uint32) channels * (juce::uint32) bits / 8);
            }

            if (formatTag == 0xfffe)
            {
                if (length < 40)
                {
                    bytesPerFrame = 0;
                }
                else
                {
                    // The sub-format GUID starts with the tag; the rest is
                    // the same for every tag.
                    in.skipNextBytes (8); // extension size, valid bits, channel mask
                    formatTag = (int) (juce::uint32) in.readInt();
                    formatFieldsEnd += 12;
                }
            }

            if (formatTag != 1 && formatTag != 3)
                bytesPerFrame = 0;
        }
        else if (type == chunkName ("data"))
        {
            if (! isRF64)
                dataLength = length;
            else if (dataLength > 0)
                chunkEnd = in.getPosition() + dataLength + (dataLength & 1);

            dataStart = in.getPosition();
            probe.declaredFrames = bytesPerFrame > 0 ? dataLength / bytesPerFrame : 0;
            probe.hasSampleData = true;
        }
        else if (chunkEnd <= in.getPosition())
        {
            // An empty chunk of a type the reader does not know ends its
            // walk, whatever follows.
            static const int known[] = { chunkName ("bext"), chunkName ("smpl"), chunkName ("inst"), chunkName ("INST"), chunkName ("cue "), chunkName ("axml"), chunkName ("iXML"), chunkName ("LIST"), chunkName ("acid"), chunkName ("Trkn") };

            if (std::find (std::begin (known), std::end (known), type) == std::end (known))
                break;
        }

        in.setPosition (chunkEnd);
    }

    probe.sampleRate = sampleRate;
    probe.numChannels = channels;
    probe.bitsPerSample = bits;
    probe.framesHeld = framesWithin (fileSize, dataStart, bytesPerFrame, probe.declaredFrames);

    // The format fields must be in the file for the format to be told.
    if (formatFieldsEnd < 0)
        probe.damage = noFormat;
    else if (formatFieldsEnd > fileSize)
        probe.damage = cutShort;
    else
        probe.unreadableFormat = describeWavTag (formatTag, bits);
}

juce::String describeAiffCompression (int compression, juce::int64 bits)
{
    for (const auto plain : { chunkName ("NONE"), chunkName ("twos"), chunkName ("sowt") })
        if (compression == plain)
            return unreadableUnlessPlain (false, bits);

    if (compression == chunkName ("fl32") || compression == chunkName ("FL32"))
        return unreadableUnlessPlain (true, 32);
    if (compression == chunkName ("fl64") || compression == chunkName ("FL64"))
        return "64-bit float";
    if (compression == chunkName ("alaw") || compression == chunkName ("ALAW"))
        return "A-law";
    if (compression == chunkName ("ulaw") || compression == chunkName ("ULAW"))
        return "mu-law";

    juce::String name;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const auto c = (char) (compression >> shift);
        name += c >= ' ' && c <= '~' ? c : '?';
    }

    return "AIFF-C compression " + name.quoted ('\'');
}

// After "FORM": big-endian chunks in the order and with the arithmetic of
// the library's AIFF reader, the format in "COMM", with a compression type
// in AIFF-C, the samples in "SSND".
void probeAiff (juce::FileInputStream& in, AudioFileProbe& probe)
{
    const auto fileSize = in.getTotalLength();
    const auto length = in.readIntBigEndian();
    const auto end = in.getPosition() + length;
    in.readInt(); // "AIFF" or "AIFC"

    juce::int64 bytesPerFrame = 0, dataStart = -1, formatFieldsEnd = -1;
    bool hasVersion = false, hasFormat = false;
    auto compression = chunkName ("NONE");
    auto numChunks = 0;

    while (in.getPosition() < end)
    {
        if (++numChunks > AudioFileProbe::maxChunks)
        {
            probe.damage = tooManyChunks();
            return;
        }

        const auto type = in.readInt();
        const auto chunkLength = (juce::uint32) in.readIntBigEndian();
        const auto chunkEnd = in.getPosition() + chunkLength;

        // The reader allocates it whole, at the size it declares.
        if (type == chunkName ("INST") && ! fitsInFile (in, chunkLength, probe))
            return;

        if (type == chunkName ("FVER"))
        {
            hasVersion = true;
            const auto version = in.readIntBigEndian();

            if (version != 0 && version != (int) 0xa2805140)
                break;
        }
        else if (type == chunkName ("COMM"))
        {
            hasFormat = true;
            formatFieldsEnd = in.getPosition() + (chunkLength > 18 ? 22 : 18);
            probe.numChannels = (juce::int64) (juce::uint32) in.readShortBigEndian();
            probe.declaredFrames = in.readIntBigEndian();
            probe.bitsPerSample = (juce::int64) (juce::uint32) in.readShortBigEndian();
            bytesPerFrame = (int) (((juce::uint32) probe.numChannels * (juce::uint32) probe.bitsPerSample) >> 3);

            // An 80-bit extended number, of which the reader takes the
            // integer part for exponents up to 2^30.
            juce::uint8 rate[10] = {};
            in.read (rate, 10);

            if ((rate[0] & 0x80) != 0 || rate[0] != 0x40 || rate[1] > 0x1c)
                break;

            const auto mantissa = juce::ByteOrder::bigEndianInt (rate + 2);
            probe.sampleRate = (int) (mantissa >> (16414 - juce::ByteOrder::bigEndianShort (rate)));

            if (chunkLength > 18)
            {
                compression = in.readInt();

                static const int read[] = { chunkName ("NONE"), chunkName ("twos"), chunkName ("sowt"), chunkName ("fl32"), chunkName ("FL32") };

                if (std::find (std::begin (read), std::end (read), compression) == std::end (read))
                {
                    probe.sampleRate = 0;
                    break;
                }
            }
        }
        else if (type == chunkName ("SSND"))
        {
            probe.hasSampleData = true;
            const auto offset = in.readIntBigEndian();
            dataStart = in.getPosition() + 4 + offset;
            probe.declaredFrames = bytesPerFrame > 0 ? std::min (probe.declaredFrames, (juce::int64) chunkLength / bytesPerFrame) : 0;
        }
        else if (type != chunkName ("MARK") && type != chunkName ("COMT") && type != chunkName ("INST") && type != chunkName ("basc")
                 && type != chunkName ("cate"))
        {
            if ((hasVersion && probe.hasSampleData && hasFormat) || chunkEnd < in.getPosition() || in.isExhausted())
                break;
        }

        in.setPosition (chunkEnd + (chunkEnd & 1));
    }

    probe.framesHeld = framesWithin (fileSize, dataStart, bytesPerFrame, probe.declaredFrames);

    // The format fields (18 bytes, and the compression type after them)
    // must be in the file for the format to be told.
    if (! hasFormat)
        probe.damage = noFormat;
    else if (formatFieldsEnd > fileSize)
        probe.damage = cutShort;
    else
        probe.unreadableFormat = describeAiffCompression (compression, probe.bitsPerSample);
}
} // namespace

AudioFileProbe probeAudioFile (const juce::File& file)
{
    AudioFileProbe probe;
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return probe;

    const auto container = in.readInt();
    in.skipNextBytes (4);
    const auto kind = in.readInt();
    in.setPosition (0);

    if ((container == chunkName ("RIFF") || container == chunkName ("RF64")) && kind == chunkName ("WAVE"))
    {
        probe.container = AudioFileProbe::Container::wav;
        probeWav (in, probe);
    }
    else if (container == chunkName ("FORM") && (kind == chunkName ("AIFF") || kind == chunkName ("AIFC")))
    {
        probe.container = AudioFileProbe::Container::aiff;
        in.readInt(); // "FORM"
        probeAiff (in, probe);
    }

    return probe;
}
