/*
 * Builds the stream on a raw POSIX descriptor. Writes and seeks go straight to the system, and the
 * destructor runs fsync and then close. Each failing step goes through fail(), which keeps only
 * the first error text. Once a failure is recorded, write and setPosition refuse further work and
 * return false.
 */
#include "CheckedFileOutputStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

CheckedFileOutputStream::CheckedFileOutputStream (const juce::File& file, juce::String& failureToUse)
    : failure (failureToUse)
{
    // Because of O_EXCL, open fails when the file already exists, so an existing file is never
    // overwritten. On failure the descriptor stays negative.
    fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

    if (fd < 0)
        fail();
}

CheckedFileOutputStream::~CheckedFileOutputStream()
{
    if (fd < 0)
        return;

    if (::fsync (fd) != 0)
        fail();

    if (::close (fd) != 0)
        fail();
}

bool CheckedFileOutputStream::fail()
{
    // A later failure does not replace the first cause.
    if (failure.isEmpty())
        failure = std::strerror (errno);

    return false;
}

bool CheckedFileOutputStream::setPosition (juce::int64 newPosition)
{
    if (fd < 0 || failure.isNotEmpty())
        return false;

    if (::lseek (fd, (off_t) newPosition, SEEK_SET) != (off_t) newPosition)
        return fail();

    position = newPosition;
    return true;
}

// A short write is followed by another for the rest, which then fails with
// the cause (a full disk, a file-size limit) or completes.
bool CheckedFileOutputStream::write (const void* data, size_t numBytes)
{
    if (fd < 0 || failure.isNotEmpty())
        return false;

    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        const auto written = ::write (fd, bytes, numBytes);

        // A signal interrupted the call before it wrote anything, so the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
        {
            // A write that returns 0 sets no errno, so EIO gives fail() a cause to record.
            if (written == 0)
                errno = EIO;

            return fail();
        }

        bytes += written;
        numBytes -= (size_t) written;
        position += written;
    }

    return true;
}
