/*
 * Reads the few header fields the host tool checks itself. probeAudioFile tells WAV, RF64 and AIFF
 * apart from the first 12 bytes and compares the container's size field with the file's size.
 * readWavFormat and readAiffFormat decode a format chunk that has already been read and name any
 * sample format that is not supported. Multi-byte fields are read through byteAt, so a chunk
 * shorter than expected reads zeros rather than running past its end. The describe functions
 * return an empty string for a readable format and a name for the message otherwise.
 */
#include "AudioFileProbe.h"

#include <cmath>
#include <cstring>
#include <limits>

const char* const readableSampleFormats = "8-, 16-, 24- or 32-bit integer or 32-bit float";

namespace
{
juce::uint32 fourCC (const char (&name)[5])
{
    // Packs the four characters big-endian, the same way probeAudioFile reads the header words, so
    // "RIFF" compares equal to a file's first four bytes.
    return juce::ByteOrder::bigEndianInt (name);
}

juce::String unreadableUnlessPlain (bool isFloat, int bits)
{
    // Integers of 8, 16, 24 or 32 bits and 32-bit floats are readable; anything else is named, as
    // in "20-bit integer" or "64-bit float".
    const auto readable = isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    return readable ? juce::String() : juce::String (bits) + (isFloat ? "-bit float" : "-bit integer");
}

// A byte of the chunk, 0 past its end (libsndfile reads zeros there too).
juce::uint8 byteAt (const juce::MemoryBlock& chunk, size_t index)
{
    return index < chunk.getSize() ? static_cast<const juce::uint8*> (chunk.getData())[index] : 0;
}

juce::uint32 littleEndian (const juce::MemoryBlock& chunk, size_t index, int size)
{
    juce::uint32 value = 0;
    // The most significant byte is the last one: bytes 44 AC 00 00 with size 4 give 0xAC44, which
    // is 44100.
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | byteAt (chunk, index + (size_t) i);
    return value;
}

juce::uint32 bigEndian (const juce::MemoryBlock& chunk, size_t index, int size)
{
    juce::uint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | byteAt (chunk, index + (size_t) i);
    return value;
}

// An 80-bit extended float, as AIFF gives its rate: sign, 15-bit exponent,
// 64-bit mantissa with an explicit integer bit.
double extendedToDouble (const juce::MemoryBlock& chunk, size_t index)
{
    const auto signAndExponent = bigEndian (chunk, index, 2);
    const auto negative = (signAndExponent & 0x8000) != 0;
    const auto exponent = (int) (signAndExponent & 0x7fff);
    const auto mantissa = (juce::uint64) bigEndian (chunk, index + 2, 4) << 32 | bigEndian (chunk, index + 6, 4);

    double value = 0.0;

    // An exponent of all ones gives infinity when the mantissa, apart from its integer bit, is
    // zero, and NaN otherwise.
    if (exponent == 0x7fff)
        value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    else if (exponent != 0 && mantissa != 0) // a denormal is far below 1 Hz: 0
        value = std::ldexp ((double) mantissa, exponent - 16383 - 63);

    return negative ? -value : value;
}
} // namespace

AudioFileProbe probeAudioFile (const juce::uint8* start, size_t numBytes, juce::int64 fileSize)
{
    AudioFileProbe probe;
    probe.fileSize = fileSize;

    // Fewer than 12 bytes cannot hold both the container and the kind, so the probe stays unknown.
    if (numBytes < 12)
        return probe;

    const auto container = juce::ByteOrder::bigEndianInt (start);
    const auto kind = juce::ByteOrder::bigEndianInt (start + 8);

    if (container == fourCC ("RIFF") && kind == fourCC ("WAVE"))
    {
        probe.container = AudioFileProbe::Container::wav;
        // The RIFF size counts the bytes after its 8-byte header, so size + 8 beyond the file's
        // length means the file is cut short: for example, a size field of 1000 on a 500-byte
        // file.
        probe.cutShort = (juce::int64) juce::ByteOrder::littleEndianInt (start + 4) + 8 > fileSize;
    }
    else if (container == fourCC ("RF64") && kind == fourCC ("WAVE"))
    {
        // RF64 keeps its real size in the ds64 chunk, so cutShort stays false.
        probe.container = AudioFileProbe::Container::rf64;
    }
    else if (container == fourCC ("FORM") && (kind == fourCC ("AIFF") || kind == fourCC ("AIFC")))
    {
        probe.container = AudioFileProbe::Container::aiff;
        probe.cutShort = (juce::int64) juce::ByteOrder::bigEndianInt (start + 4) + 8 > fileSize;
    }

    return probe;
}

AudioFileProbe probeAudioFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::uint8 start[12] = {};

    // A file that does not open gives the default probe: unknown, with size 0.
    if (! in.openedOk())
        return {};

    const auto numBytes = in.read (start, sizeof (start));
    // A failed read returns a negative count, which is clamped to 0 and so probes as unknown.
    return probeAudioFile (start, (size_t) std::max (0, numBytes), in.getTotalLength());
}

juce::String describeWavFormatTag (int tag, int bits)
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
        case 0x31:
            return "GSM 6.10";
        case 0x55:
            return "MPEG layer 3";
        default:
            // Other tags are named in hex with four digits: tag 66 gives "0x0042".
            return "WAVE format tag 0x" + juce::String::toHexString (tag).paddedLeft ('0', 4);
    }
}

juce::String describeAiffCompression (juce::uint32 compression, int bits)
{
    // The uncompressed types, with big- or little-endian integers, are judged by sample size
    // alone.
    if (compression == fourCC ("NONE") || compression == fourCC ("twos") || compression == fourCC ("sowt"))
        return unreadableUnlessPlain (false, bits);

    // A float type holds floats of its own size, whatever the sample size.
    if (compression == fourCC ("fl32") || compression == fourCC ("FL32"))
        return bits == 32 ? juce::String() : "32-bit float with a sample size of " + juce::String (bits) + " bits";
    if (compression == fourCC ("fl64") || compression == fourCC ("FL64"))
        return "64-bit float";
    if (compression == fourCC ("alaw") || compression == fourCC ("ALAW"))
        return "A-law";
    if (compression == fourCC ("ulaw") || compression == fourCC ("ULAW"))
        return "mu-law";

    juce::String name;
    // Any other type is named by its four characters, starting from the most significant byte,
    // with unprintable bytes shown as '?'.
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = (char) (compression >> shift);
        name += c >= ' ' && c <= '~' ? c : '?';
    }

    return "AIFF-C compression " + name.quoted ('\'');
}

SampleFormat readWavFormat (const juce::MemoryBlock& chunk)
{
    SampleFormat format;
    auto tag = (int) littleEndian (chunk, 0, 2);
    format.channels = littleEndian (chunk, 2, 2);
    format.sampleRate = littleEndian (chunk, 4, 4);
    format.bitsPerSample = (int) littleEndian (chunk, 14, 2);

    // WAVE_FORMAT_EXTENSIBLE: the mask sits at byte 20, and the real tag, taken from the first
    // four bytes of the sub-format at byte 24, replaces 0xfffe before the format is judged.
    if (tag == 0xfffe)
    {
        format.hasChannelMask = true;
        format.channelMask = littleEndian (chunk, 20, 4);
        // The sub-format GUID starts with the tag; libsndfile checks the
        // rest.
        tag = (int) littleEndian (chunk, 24, 4);
    }

    format.isFloat = tag == 3;
    format.unreadable = describeWavFormatTag (tag, format.bitsPerSample);
    return format;
}

SampleFormat readAiffFormat (const juce::MemoryBlock& chunk, juce::uint32 chunkSize)
{
    SampleFormat format;
    format.channels = bigEndian (chunk, 0, 2);
    format.frames = bigEndian (chunk, 2, 4);
    format.bitsPerSample = (int) bigEndian (chunk, 6, 2);
    format.sampleRate = extendedToDouble (chunk, 8);

    // libsndfile's reading of the size: padded to even, and byte-swapped
    // when written the wrong way round.
    auto size = (juce::uint64) chunkSize + (chunkSize & 1);
    // An odd size is padded first (17 counts as 18); a size above 65536 that is a multiple of
    // 65536 is taken as written the wrong way round, so 0x12000000 becomes 18.
    if (size > 0x10000 && (size & 0xffff) == 0)
        size = juce::ByteOrder::swap ((juce::uint32) size);

    const auto compression = size == 18 ? fourCC ("NONE") : size >= 22 ? bigEndian (chunk, 18, 4)
                                                                       : 0;
    format.isFloat = compression == fourCC ("fl32") || compression == fourCC ("FL32");
    format.unreadable = describeAiffCompression (compression, format.bitsPerSample);
    return format;
}
