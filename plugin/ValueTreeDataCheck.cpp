#include "ValueTreeDataCheck.h"

#include <algorithm>
#include <cstdint>

namespace
{
// The value kinds of the class library's binary format.
enum ValueMarker : unsigned char
{
    intMarker = 1,
    boolTrueMarker = 2,
    boolFalseMarker = 3,
    doubleMarker = 4,
    stringMarker = 5,
    int64Marker = 6,
    arrayMarker = 7,
    binaryMarker = 8,
    undefinedMarker = 9
};

// Walks the bytes as the library's reader would, refusing at the first thing
// that reader would trust without it being there.
class TreeDataWalk
{
public:
    TreeDataWalk (const unsigned char* start, std::size_t numBytes)
        : next (start)
        , end (start + numBytes)
    {
    }

    bool readableTree() { return tree (1); }

private:
    std::size_t remaining() const { return (std::size_t) (end - next); }

    bool skip (std::size_t count)
    {
        if (count > remaining())
            return false;

        next += count;
        return true;
    }

    // A zero-terminated string with at least one character before the zero.
    bool nonEmptyString()
    {
        const auto* zero = std::find (next, end, (unsigned char) 0);

        if (zero == end || zero == next)
            return false;

        next = zero + 1;
        return true;
    }

    // A count as the library writes one: a byte giving the number of
    // little-endian bytes that follow (at most 4), its top bit the sign.
    // Negative counts are refused, and so is any count larger than the
    // bytes that remain, since every item it announces takes at least one.
    bool count (std::size_t& value)
    {
        if (next == end)
            return false;

        const auto sizeByte = *next++;
        const auto numBytes = (std::size_t) (sizeByte & 0x7f);

        if (numBytes > 4 || numBytes > remaining())
            return false;

        std::uint32_t magnitude = 0;

        for (std::size_t i = 0; i < numBytes; ++i)
            magnitude |= (std::uint32_t) next[i] << (8 * i);

        next += numBytes;

        if ((sizeByte & 0x80) != 0 && magnitude != 0)
            return false;

        value = magnitude;
        return value <= remaining();
    }

    bool tree (int depth)
    {
        std::size_t properties = 0, children = 0;

        if (depth > maximumValueTreeDataDepth || ! nonEmptyString() || ! count (properties))
            return false;

        for (std::size_t i = 0; i < properties; ++i)
            if (! nonEmptyString() || ! value (depth))
                return false;

        if (! count (children))
            return false;

        for (std::size_t i = 0; i < children; ++i)
            if (! tree (depth + 1))
                return false;

        return true;
    }

    bool value (int depth)
    {
        std::size_t length = 0;

        if (! count (length))
            return false;

        if (length == 0)
            return true; // a void value

        if (next == end)
            return false;

        // As the reader does: the kinds of a fixed size read that size and
        // ignore the length; strings, binary values and the undefined value
        // take the length less the marker byte (the reader skips an
        // undefined value's bytes, which the library writes none of).
        switch (*next++)
        {
            case boolTrueMarker:
            case boolFalseMarker:
                return true;
            case intMarker:
                return skip (4);
            case int64Marker:
            case doubleMarker:
                return skip (8);
            case stringMarker:
            case binaryMarker:
            case undefinedMarker:
                return skip (length - 1);
            case arrayMarker:
            {
                std::size_t elements = 0;

                if (depth + 1 > maximumValueTreeDataDepth || ! count (elements))
                    return false;

                for (std::size_t i = 0; i < elements; ++i)
                    if (! value (depth + 1))
                        return false;

                return true;
            }
            default:
                return false;
        }
    }

    const unsigned char* next;
    const unsigned char* const end;
};
} // namespace

bool isBoundedValueTreeData (const void* data, std::size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > maximumValueTreeDataBytes)
        return false;

    return TreeDataWalk (static_cast<const unsigned char*> (data), numBytes).readableTree();
}
