// WAV, RF64 and AIFF files built byte by byte for the tests of the offline
// host's reading: well-formed ones in every layout, and the crafted files
// that earlier readers mishandled.

#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <optional>
#include <vector>

namespace crafted
{
inline void appendLittle (juce::MemoryBlock& bytes, juce::uint64 value, int size)
{
    for (int i = 0; i < size; ++i)
    {
        const auto byte = (char) (value >> (8 * i));
        bytes.append (&byte, 1);
    }
}

inline void appendBig (juce::MemoryBlock& bytes, juce::uint64 value, int size)
{
    for (int i = size - 1; i >= 0; --i)
    {
        const auto byte = (char) (value >> (8 * i));
        bytes.append (&byte, 1);
    }
}

inline juce::MemoryBlock zeros (size_t size)
{
    juce::MemoryBlock bytes;
    bytes.setSize (size, true);
    return bytes;
}

inline juce::MemoryBlock text (const char* string)
{
    return { string, std::strlen (string) };
}

// A chunk as it is written: its id, the size its header declares, and the
// bytes that follow, with a pad byte after an odd size unless left out.
struct Chunk
{
    const char* id;
    juce::uint32 declaredSize;
    juce::MemoryBlock body;
    bool pad = true;
};

// A chunk whose declared size is that of its body.
inline Chunk chunk (const char* id, juce::MemoryBlock body)
{
    const auto size = (juce::uint32) body.getSize();
    return { id, size, std::move (body) };
}

// A RIFF/WAVE, RF64/WAVE or FORM/AIFF(C) file (big-endian) of the given
// chunks; the container's size covers them unless given.
inline juce::MemoryBlock container (const char* magic, const char* kind, const std::vector<Chunk>& chunks, std::optional<juce::uint32> size = {})
{
    const auto big = std::strcmp (magic, "FORM") == 0;
    juce::MemoryOutputStream body;

    for (const auto& c : chunks)
    {
        body.write (c.id, 4);
        big ? body.writeIntBigEndian ((int) c.declaredSize) : body.writeInt ((int) c.declaredSize);
        body.write (c.body.getData(), c.body.getSize());

        if (c.pad && c.body.getSize() % 2 == 1)
            body.writeByte (0);
    }

    juce::MemoryOutputStream bytes;
    bytes.write (magic, 4);
    const auto containerSize = (int) size.value_or ((juce::uint32) body.getDataSize() + 4);
    big ? bytes.writeIntBigEndian (containerSize) : bytes.writeInt (containerSize);
    bytes.write (kind, 4);
    bytes.write (body.getData(), body.getDataSize());
    return bytes.getMemoryBlock();
}

// The 16 bytes of a WAV format chunk, with the 24 of WAVE_FORMAT_EXTENSIBLE
// after them for tag 0xfffe, whose sub-format GUID starts with `subTag`.
inline juce::MemoryBlock wavFormat (int tag, int channels, juce::uint32 rate, int bits, int subTag = 1, juce::uint32 channelMask = 3)
{
    const auto frameBytes = (juce::uint32) (channels * bits / 8);
    juce::MemoryBlock fmt;
    appendLittle (fmt, (juce::uint32) tag, 2);
    appendLittle (fmt, (juce::uint32) channels, 2);
    appendLittle (fmt, rate, 4);
    appendLittle (fmt, rate * frameBytes, 4);
    appendLittle (fmt, frameBytes, 2);
    appendLittle (fmt, (juce::uint32) bits, 2);

    if (tag == 0xfffe)
    {
        appendLittle (fmt, 22, 2);
        appendLittle (fmt, (juce::uint32) bits, 2);
        appendLittle (fmt, channelMask, 4);
        appendLittle (fmt, (juce::uint32) subTag, 4);
        fmt.append ("\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 12);
    }

    return fmt;
}

inline Chunk stereo16Format (juce::uint32 rate = 48000)
{
    return chunk ("fmt ", wavFormat (1, 2, rate, 16));
}

// A stereo WAV of `frames` frames of `samples` (zeros when empty) with the
// given format tag and sample size.
inline juce::MemoryBlock wavFile (int tag, int bits, int subTag = 1, int frames = 4, const juce::MemoryBlock& samples = {})
{
    const auto bytes = (size_t) frames * 2 * (size_t) bits / 8;
    return container ("RIFF", "WAVE", { chunk ("fmt ", wavFormat (tag, 2, 48000, bits, subTag)), chunk ("data", samples.isEmpty() ? zeros (bytes) : samples) });
}

// An RF64 file of the format chunk and `samples`, its ds64 chunk declaring
// `declaredBytes` of samples (by default their size).
inline juce::MemoryBlock rf64File (Chunk format, const juce::MemoryBlock& samples, std::optional<juce::uint64> declaredBytes = {})
{
    const auto dataBytes = declaredBytes.value_or (samples.getSize());
    juce::MemoryBlock ds64;
    appendLittle (ds64, 4 + 8 + 28 + 8 + format.body.getSize() + 8 + dataBytes, 8);
    appendLittle (ds64, dataBytes, 8);
    appendLittle (ds64, 0, 8);
    appendLittle (ds64, 0, 4);
    return container ("RF64", "WAVE", { chunk ("ds64", ds64), std::move (format), { "data", 0xffffffff, samples } }, 0xffffffff);
}

// An 80-bit extended float: 48000 Hz.
constexpr const char* rate48k = "\x40\x0e\xbb\x80\x00\x00\x00\x00\x00\x00";

// An AIFF COMM chunk: stereo at the rate (10 bytes) with the given frame
// count and sample size, and the compression type of AIFF-C unless null.
inline Chunk aiffFormat (juce::uint32 frames, int bits = 16, const char* compression = nullptr, const char* rate = rate48k)
{
    juce::MemoryBlock comm;
    appendBig (comm, 2, 2);
    appendBig (comm, frames, 4);
    appendBig (comm, (juce::uint32) bits, 2);
    comm.append (rate, 10);

    if (compression != nullptr)
    {
        comm.append (compression, 4);
        comm.append ("\0\0", 2); // the compression's name: empty, padded
    }

    return chunk ("COMM", comm);
}

// An SSND chunk declaring `declaredBytes` of samples and holding `samples`
// (or `heldBytes` of zeros).
inline Chunk aiffSamples (juce::uint32 declaredBytes, size_t heldBytes, const juce::MemoryBlock& samples = {})
{
    auto body = zeros (8);
    body.append (samples.isEmpty() ? zeros (heldBytes).getData() : samples.getData(), samples.isEmpty() ? heldBytes : samples.getSize());
    return { "SSND", 8 + declaredBytes, body };
}

// An AIFF-C file (AIFF when `compression` is null) of four stereo frames, or
// of `samples`.
inline juce::MemoryBlock aifcFile (const char* compression, int bits, const juce::MemoryBlock& samples = {}, const char* rate = rate48k)
{
    const auto frameBytes = 2u * (juce::uint32) bits / 8;
    const auto bytes = samples.isEmpty() ? 4 * frameBytes : (juce::uint32) samples.getSize();
    std::vector<Chunk> chunks;

    if (compression != nullptr)
    {
        juce::MemoryBlock version;
        appendBig (version, 0xa2805140, 4);
        chunks.push_back (chunk ("FVER", version));
    }

    chunks.push_back (aiffFormat (bytes / frameBytes, bits, compression, rate));
    chunks.push_back (aiffSamples (bytes, bytes, samples));
    return container ("FORM", compression != nullptr ? "AIFC" : "AIFF", chunks);
}

// The files of the reviews that found earlier readers lacking, each with
// what the offline host makes of it: the frames read (of 100 stereo 16-bit
// ones unless cut), or the words of its refusal; a rate that is read but
// not rendered, the words of the render's refusal.
struct CraftedFile
{
    const char* name;
    juce::MemoryBlock bytes;
    juce::int64 framesRead; // 0 when refused
    const char* refusal;
    const char* renderRefusal = nullptr;
};

inline std::vector<CraftedFile> craftedFiles()
{
    const auto entityBomb = text ("<!DOCTYPE a [<!ENTITY a \"&a;\">]><a>&a;</a>");
    const auto data = chunk ("data", zeros (400));

    // 60 MARK chunks of 10 bytes that each claim 65,535 markers.
    std::vector<Chunk> marks { aiffFormat (100) };
    for (int i = 0; i < 60; ++i)
    {
        juce::MemoryBlock mark;
        appendBig (mark, 65535, 2);
        mark.append (zeros (8).getData(), 8);
        marks.push_back (chunk ("MARK", mark));
    }
    marks.push_back (aiffSamples (400, 400));

    // A LIST chunk of type adtl that runs past the end: the file's last 12
    // bytes are "LIST", 1000 and "adtl".
    auto listPastEnd = container ("RIFF", "WAVE", { stereo16Format(), data, { "LIST", 1000, text ("adtl") } });

    // 2,881 16-bit channels in 5.8 KB.
    auto manyChannels = container ("RIFF", "WAVE", { chunk ("fmt ", wavFormat (1, 2881, 48000, 16)), chunk ("data", zeros (5762)) });

    // 100 frames of AIFF at an 80-bit rate.
    const auto aiffAt = [] (const char* rate)
    { return container ("FORM", "AIFF", { aiffFormat (100, 16, nullptr, rate), aiffSamples (400, 400) }); };

    // No channels, and 0xffff bits.
    auto noChannels = container ("RIFF", "WAVE", { chunk ("fmt ", wavFormat (1, 0, 48000, 0xffff)), data });

    return {
        { "iXML entity bomb", container ("RIFF", "WAVE", { stereo16Format(), chunk ("iXML", entityBomb), data }), 100, nullptr },
        { "axml entity bomb", container ("RIFF", "WAVE", { stereo16Format(), data, chunk ("axml", entityBomb) }), 100, nullptr },
        { "LIST adtl past the end", listPastEnd, 100, nullptr },
        { "2881 channels", manyChannels, 0, "its header gives 2881 channels, more than the 1024 that are read" },
        { "60 MARK chunks of 65535 markers", container ("FORM", "AIFF", marks), 100, nullptr },
        { "AIFF-C fl32 at 16 bits", aifcFile ("fl32", 16), 0, "its samples are 32-bit float with a sample size of 16 bits;" },
        { "AIFF-C FL32 at 12 bits", aifcFile ("FL32", 12), 0, "its samples are 32-bit float with a sample size of 12 bits;" },
        { "WAV cut short", container ("RIFF", "WAVE", { stereo16Format(), { "data", 400, zeros (100) } }), 25, nullptr },
        { "AIFF cut short", container ("FORM", "AIFF", { aiffFormat (100), aiffSamples (400, 100) }), 25, nullptr },
        { "no channels, 0xffff bits", noChannels, 0, "its header gives 0 channels" },
        { "WAV at 0 Hz", container ("RIFF", "WAVE", { stereo16Format (0), data }), 0, "its sample rate is 0 Hz" },
        { "AIFF at 0 Hz", aiffAt ("\0\0\0\0\0\0\0\0\0\0"), 100, nullptr, "its sample rate is 0 Hz" },
        { "AIFF at NaN Hz", aiffAt ("\x7f\xff\xc0\0\0\0\0\0\0\0"), 100, nullptr, "its sample rate is not a number" },
        { "AIFF at infinite Hz", aiffAt ("\x7f\xff\x80\0\0\0\0\0\0\0"), 100, nullptr, "its sample rate is infinite" },
        { "AIFF at a denormal rate", aiffAt ("\0\0\0\0\0\0\0\0\0\x01"), 100, nullptr, "its sample rate is 0 Hz" },
        { "AIFF at -48000 Hz", aiffAt ("\xc0\x0e\xbb\x80\x00\x00\x00\x00\x00\x00"), 0, "its sample rate is negative" },
    };
}
} // namespace crafted
