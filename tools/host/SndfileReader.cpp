/*
 * Wraps libsndfile for reading audio from an already open descriptor. SndfileHandle opens the file
 * and keeps either its format or, on failure, libsndfile's message and header log. getChunks and
 * findLogValue let callers look further into the header. SndfileReader serves JUCE's reads from
 * the open handle through one interleaved float buffer. It remembers libsndfile's position, so
 * consecutive reads continue without a seek.
 */
#include "SndfileReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace
{
// libsndfile keeps the error and the header's log of a failed open in
// globals, read right after it.
std::mutex openMutex;

// Frames read from libsndfile at a time, for any number of channels.
constexpr int floatsPerRead = 65536;
} // namespace

SndfileHandle::SndfileHandle (int fd)
{
    SF_INFO info {};
    // Held until the error and log are copied, so another thread's open cannot replace them in
    // between.
    std::lock_guard<std::mutex> lock (openMutex);
    handle = sf_open_fd (fd, SFM_READ, &info, SF_TRUE); // closes fd on failure too

    if (handle == nullptr)
    {
        error = juce::String::fromUTF8 (sf_strerror (nullptr));
        char buffer[4096] = {};
        // One byte short of the buffer, so the zero-initialised last byte always ends the string.
        sf_command (nullptr, SFC_GET_LOG_INFO, buffer, (int) sizeof (buffer) - 1);

        // The log copies bytes of the file (chunk ids): as printable ASCII,
        // never as text of some other encoding.
        for (auto& c : buffer)
            if (c != 0 && c != '\n' && (c < ' ' || c > '~'))
                c = '?';

        log = juce::String (buffer);
        return;
    }

    channels = info.channels;
    sampleRate = info.samplerate;
    frames = info.frames;
    // The container type and the sample encoding share one int; the masks split them apart.
    majorFormat = info.format & SF_FORMAT_TYPEMASK;
    subtype = info.format & SF_FORMAT_SUBMASK;
}

SndfileHandle::~SndfileHandle()
{
    if (handle != nullptr)
        sf_close (handle);
}

std::vector<SndfileHandle::Chunk> SndfileHandle::getChunks (const char* id, size_t maxBytes) const
{
    std::vector<Chunk> chunks;

    if (handle == nullptr)
        return chunks;

    // Only the chunks of that id are visited, each read once.
    SF_CHUNK_INFO query {};
    // An id longer than the field is cut short; the zeroed query keeps the copy terminated.
    std::strncpy (query.id, id, sizeof (query.id) - 1);
    query.id_size = (unsigned) std::strlen (query.id);
    // At least one byte, so data() points somewhere even when maxBytes is 0.
    std::vector<char> bytes (std::max<size_t> (maxBytes, 1));

    for (auto* it = sf_get_chunk_iterator (handle, &query); it != nullptr; it = sf_next_chunk_iterator (it))
    {
        SF_CHUNK_INFO info {};

        // A chunk whose size cannot be read is left out, and the search goes on.
        if (sf_get_chunk_size (it, &info) != SF_ERR_NO_ERROR)
            continue;

        const auto declaredSize = info.datalen;
        std::fill (bytes.begin(), bytes.end(), 0);
        info.data = bytes.data();
        // Reads no more than both the buffer and the declared size. With maxBytes 16 and a
        // declared size of 4, 4 bytes are read and the other 12 stay zero from the fill above.
        info.datalen = (unsigned) std::min<size_t> (bytes.size(), declaredSize);

        // An empty chunk reads nothing yet still yields a Chunk; a failed read drops the chunk.
        if (info.datalen > 0 && sf_get_chunk_data (it, &info) != SF_ERR_NO_ERROR)
            continue;

        Chunk chunk;
        chunk.declaredSize = declaredSize;
        // Always maxBytes bytes, including the zeros past the data that was read.
        chunk.data.append (bytes.data(), maxBytes);
        chunks.push_back (std::move (chunk));
    }

    return chunks;
}

bool findLogValue (const juce::String& log, const juce::String& field, juce::int64& value)
{
    auto found = false;

    // Every matching line is parsed and overwrites value, so the last one wins.
    for (const auto& line : juce::StringArray::fromLines (log))
    {
        const auto text = line.trim();

        if (! text.startsWith (field))
            continue;

        // The field's name, spaces, a colon, the number.
        const auto rest = text.substring (field.length());

        // Requires a colon right after the name and any spaces, so a longer field that begins with
        // the same name does not match.
        if (! rest.trimStart().startsWithChar (':'))
            continue;

        const auto number = rest.fromFirstOccurrenceOf (":", false, false).trim();

        const auto hex = number.startsWithIgnoreCase ("0x");
        // For "Format : 0x3 => ...", number is "0x3 => ...", hex is true and digits is "3", giving
        // 3.
        const auto digits = hex ? number.substring (2).initialSectionContainingOnly ("0123456789abcdefABCDEF")
                                : number.initialSectionContainingOnly ("-0123456789");

        // A lone minus, or no digits at all, is no number, and the line is passed over.
        if (digits.isEmpty() || digits == "-")
            continue;

        value = hex ? digits.getHexValue64() : digits.getLargeIntValue();

        found = true;
    }

    return found;
}

SndfileReader::SndfileReader (std::unique_ptr<SndfileHandle> fileToRead,
                              const juce::String& formatName,
                              double rate,
                              int bits,
                              juce::int64 length,
                              const juce::AudioChannelSet& channelLayout)
    : juce::AudioFormatReader (nullptr, formatName)
    , file (std::move (fileToRead))
    , layout (channelLayout)
{
    sampleRate = rate;
    bitsPerSample = (unsigned int) bits;
    lengthInSamples = length;
    numChannels = (unsigned int) file->getChannels();
    usesFloatingPointData = true;
    interleaved.resize ((size_t) floatsPerRead);
}

bool SndfileReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile, int numSamples)
{
    const auto channels = (int) numChannels;
    // Whole frames that fit the shared buffer: 32,768 for stereo.
    const auto framesPerRead = std::max (1, floatsPerRead / channels);
    auto ok = true;
    auto done = 0;

    // Floats go into the int buffers, as JUCE's float readers put them.
    const auto put = [&] (int frames, const float* source)
    {
        for (int ch = 0; ch < numDestChannels; ++ch)
        {
            auto* dest = reinterpret_cast<float*> (destChannels[ch]);

            if (dest == nullptr)
                continue;

            dest += startOffsetInDestBuffer + done;

            // Destination channels beyond the file's, and the silence after a failure or the end,
            // are written as zeros.
            if (source == nullptr || ch >= channels)
                std::fill (dest, dest + frames, 0.0f);
            else
                for (int i = 0; i < frames; ++i)
                    dest[i] = source[(size_t) i * (size_t) channels + (size_t) ch];
        }

        done += frames;
    };

    while (done < numSamples)
    {
        const auto start = startSampleInFile + done;
        // Frames left both in the file and in the request. With a length of 1000, a start of 990
        // and 64 still wanted, this gives 10. It gives 0 once start is at or past the end.
        const auto available = std::clamp<juce::int64> (lengthInSamples - start, 0, numSamples - done);

        if (available == 0 || ! ok)
        {
            put (numSamples - done, nullptr);
            break;
        }

        // Seeks only when this read does not continue where the last one stopped.
        if (position != start)
        {
            position = sf_seek (file->get(), start, SEEK_SET);

            if (position != start)
            {
                // After a failed seek the position is unknown, so the next call seeks again. The
                // continue goes round to fill the rest with silence, and the call returns false.
                position = -1;
                ok = false;
                continue;
            }
        }

        const auto wanted = (int) std::min<juce::int64> (available, framesPerRead);
        const auto got = (int) sf_readf_float (file->get(), interleaved.data(), wanted);
        position += std::max (0, got);

        // No frames, or an error: the remainder becomes silence on the next pass.
        if (got <= 0)
        {
            ok = false;
            continue;
        }

        put (got, interleaved.data());
    }

    return ok;
}
