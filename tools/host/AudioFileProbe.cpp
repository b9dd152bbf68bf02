#include "AudioFileProbe.h"

#include <functional>

const char* const readableSampleFormats = "8-, 16-, 24- or 32-bit integer or 32-bit float";

namespace
{
// Chunk headers read before giving up on finding the format.
constexpr int maxChunks = 64;

constexpr int fourCC (const char (&name)[5])
{
    return (int) ((juce::uint32) (juce::uint8) name[0] << 24 | (juce::uint32) (juce::uint8) name[1] << 16
                  | (juce::uint32) (juce::uint8) name[2] << 8 | (juce::uint32) (juce::uint8) name[3]);
}

juce::String unreadableUnlessPlain (bool isFloat, int bits)
{
    const auto readable = isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    return readable ? juce::String() : juce::String (bits) + (isFloat ? "-bit float" : "-bit integer");
}

// WAVE_FORMAT tags: the plain ones, and a few others by name.
juce::String describeWavTag (int tag, int bits)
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

// The chunks that follow a RIFF or FORM header, up to the sample data: the
// format chunk, of the given id and at least the given size, is read by
// `describe` with the stream at its start.
juce::String readFormatChunk (juce::FileInputStream& in,
                              bool bigEndian,
                              int formatId,
                              juce::uint32 minimumSize,
                              int dataId,
                              const std::function<juce::String (juce::uint32 size)>& describe)
{
    for (int i = 0; i < maxChunks && ! in.isExhausted(); ++i)
    {
        const auto id = in.readIntBigEndian();
        const auto size = (juce::uint32) (bigEndian ? in.readIntBigEndian() : in.readInt());
        const auto next = in.getPosition() + size + (size & 1);

        if (id == dataId)
            break;

        if (id == formatId && size >= minimumSize)
            return describe (size);

        if (! in.setPosition (next))
            break;
    }

    return {};
}

// After "RIFF" or "RF64", the size and "WAVE": little-endian chunks, the
// format in "fmt ".
juce::String probeWav (juce::FileInputStream& in)
{
    const auto describe = [&in] (juce::uint32 size)
    {
        auto tag = (int) (juce::uint16) in.readShort();
        in.skipNextBytes (12); // channels, rate, bytes per second, frame size
        const auto bits = (int) (juce::uint16) in.readShort();

        // WAVE_FORMAT_EXTENSIBLE: the sub-format GUID starts with the tag.
        if (tag == 0xfffe && size >= 40)
        {
            in.skipNextBytes (8); // extension size, valid bits, channel mask
            tag = (int) (juce::uint16) in.readShort();
        }

        return describeWavTag (tag, bits);
    };

    return readFormatChunk (in, false, fourCC ("fmt "), 16, fourCC ("data"), describe);
}

juce::String describeAiffCompression (int compression, int bits)
{
    for (const auto plain : { fourCC ("NONE"), fourCC ("twos"), fourCC ("sowt") })
        if (compression == plain)
            return unreadableUnlessPlain (false, bits);

    if (compression == fourCC ("fl32") || compression == fourCC ("FL32"))
        return unreadableUnlessPlain (true, 32);
    if (compression == fourCC ("fl64") || compression == fourCC ("FL64"))
        return "64-bit float";
    if (compression == fourCC ("alaw") || compression == fourCC ("ALAW"))
        return "A-law";
    if (compression == fourCC ("ulaw") || compression == fourCC ("ULAW"))
        return "mu-law";

    juce::String name;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = (char) (compression >> shift);
        name += c >= ' ' && c <= '~' ? c : '?';
    }

    return "AIFF-C compression " + name.quoted ('\'');
}

// After "FORM", the size and "AIFF" or "AIFC": big-endian chunks, the format
// in "COMM", with a compression type in AIFF-C.
juce::String probeAiff (juce::FileInputStream& in)
{
    const auto describe = [&in] (juce::uint32 size)
    {
        in.skipNextBytes (6); // channels, frames
        const auto bits = (int) (juce::uint16) in.readShortBigEndian();

        if (size <= 18)
            return unreadableUnlessPlain (false, bits);

        in.skipNextBytes (10); // the sample rate
        return describeAiffCompression (in.readIntBigEndian(), bits);
    };

    return readFormatChunk (in, true, fourCC ("COMM"), 18, fourCC ("SSND"), describe);
}
} // namespace

AudioFileProbe probeAudioFile (const juce::File& file)
{
    AudioFileProbe probe;
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return probe;

    const auto container = in.readIntBigEndian();
    in.skipNextBytes (4);
    const auto kind = in.readIntBigEndian();

    if ((container == fourCC ("RIFF") || container == fourCC ("RF64")) && kind == fourCC ("WAVE"))
    {
        probe.container = AudioFileProbe::Container::wav;
        probe.unreadableFormat = probeWav (in);
    }
    else if (container == fourCC ("FORM") && (kind == fourCC ("AIFF") || kind == fourCC ("AIFC")))
    {
        probe.container = AudioFileProbe::Container::aiff;
        probe.unreadableFormat = probeAiff (in);
    }

    return probe;
}
