#include "ValueTreeDataCheck.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace
{
juce::MemoryBlock written (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// A chain of trees, each the only child of the one before: depth trees in all.
juce::ValueTree chain (int depth)
{
    juce::ValueTree root ("level");

    for (auto tree = root; --depth > 0;)
    {
        juce::ValueTree child ("level");
        tree.appendChild (child, nullptr);
        tree = child;
    }

    return root;
}

// depth - 1 arrays nested in each other around an int: a tree holding it is
// nested depth levels deep, itself and the arrays.
juce::var nestedArrays (int depth)
{
    juce::var value (1);

    while (--depth > 0)
        value = juce::Array<juce::var> { value, "x" };

    return value;
}
} // namespace

// Every tree the library writes within the nesting limit is accepted, with
// or without bytes after it; every cut of it is refused, since some count or
// length then announces bytes that are not there.
TEST (ValueTreeDataCheck, AcceptsWrittenTreesAndRefusesEveryCut)
{
    juce::ValueTree bypass ("JUCEPrivateData");
    bypass.setProperty ("Bypass", true, nullptr);

    juce::ValueTree everyKind ("kinds");
    everyKind.setProperty ("int", 7, nullptr);
    everyKind.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
    everyKind.setProperty ("false", false, nullptr);
    everyKind.setProperty ("double", 0.25, nullptr);
    everyKind.setProperty ("text", "some text", nullptr);
    everyKind.setProperty ("empty text", "", nullptr);
    everyKind.setProperty ("binary", juce::var (juce::MemoryBlock ("\0\1\2", 3)), nullptr);
    everyKind.setProperty ("array", juce::Array<juce::var> { 1, "two", juce::var(), 3.0 }, nullptr);
    everyKind.setProperty ("undefined", juce::var::undefined(), nullptr);
    everyKind.appendChild (bypass.createCopy(), nullptr);
    everyKind.appendChild (juce::ValueTree ("empty"), nullptr);

    juce::ValueTree deepArrays ("arrays");
    deepArrays.setProperty ("nested", nestedArrays (maximumValueTreeDataDepth), nullptr);

    const juce::ValueTree accepted[] = { bypass, everyKind, chain (maximumValueTreeDataDepth), deepArrays };

    for (const auto& tree : accepted)
    {
        SCOPED_TRACE (tree.getType().toString());
        const auto bytes = written (tree);
        EXPECT_TRUE (isBoundedValueTreeData (bytes.getData(), bytes.getSize()));

        auto followed = bytes;
        followed.append ("\0\1\2", 3);
        EXPECT_TRUE (isBoundedValueTreeData (followed.getData(), followed.getSize()));

        // Each cut on a copy of its own size, so that ASan sees any read past it.
        for (size_t size = 0; size < bytes.getSize(); ++size)
        {
            const juce::HeapBlock<char> cut (size);
            std::memcpy (cut.get(), bytes.getData(), size);
            ASSERT_FALSE (isBoundedValueTreeData (cut.get(), size)) << size << " of " << bytes.getSize() << " bytes";
        }
    }

    // The size limit: a tree of exactly maximumValueTreeDataBytes, and one
    // byte more.
    for (const auto extra : { 0, 1 })
    {
        auto sized = [] (int characters)
        {
            juce::ValueTree tree ("sized");
            tree.setProperty ("text", juce::String::repeatedString ("x", characters), nullptr);
            return written (tree);
        };

        const auto characters = (int) maximumValueTreeDataBytes - (int) sized (1000).getSize() + 1000 + extra;
        const auto bytes = sized (characters);
        ASSERT_EQ (bytes.getSize(), maximumValueTreeDataBytes + (size_t) extra);
        EXPECT_EQ (isBoundedValueTreeData (bytes.getData(), bytes.getSize()), extra == 0) << bytes.getSize() << " bytes";
    }

    juce::ValueTree tooDeepArrays ("arrays");
    tooDeepArrays.setProperty ("nested", nestedArrays (maximumValueTreeDataDepth + 1), nullptr);
    juce::ValueTree large ("large");
    large.setProperty ("text", juce::String::repeatedString ("x", (int) maximumValueTreeDataBytes), nullptr);

    for (const auto& tree : { chain (maximumValueTreeDataDepth + 1), tooDeepArrays, large })
    {
        SCOPED_TRACE (tree.getType().toString());
        const auto bytes = written (tree);
        EXPECT_FALSE (isBoundedValueTreeData (bytes.getData(), bytes.getSize()));
    }
}

// Counts that the library never writes, each in otherwise sound data.
TEST (ValueTreeDataCheck, RefusesCountsTheLibraryNeverWrites)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
    };

    const Case cases[] = {
        { "negative property count", { 't', 0, 0x81, 1, 0 } },
        { "negative child count", { 't', 0, 0, 0x81, 1 } },
        { "count of five bytes", { 't', 0, 5, 0, 0, 0, 0, 0, 0 } },
        { "empty type", { 0, 0, 0 } },
        { "empty property name", { 't', 0, 1, 1, 0, 0, 0 } },
        { "unknown value kind", { 't', 0, 1, 1, 'p', 0, 1, 1, 10, 0 } },
        { "string longer than the data", { 't', 0, 1, 1, 'p', 0, 1, 9, 5, 'a', 'b', 0 } },
        { "empty child where one is announced", { 't', 0, 0, 1, 1, 0, 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (isBoundedValueTreeData (c.bytes.data(), c.bytes.size())) << c.name;

    const unsigned char sound[] = { 't', 0, 1, 1, 'p', 0, 1, 3, 5, 'a', 'b', 0 };
    EXPECT_TRUE (isBoundedValueTreeData (sound, sizeof (sound)));
    EXPECT_FALSE (isBoundedValueTreeData (nullptr, 4));
}

namespace
{
// The data as the library's reader meets it, but strict: a read or skip
// beyond the end, or more calls than the data can pay for (every call the
// reader makes on data it reads as written consumes a byte, or is a count
// of no bytes after one), stops the reader with an exception.
class StrictStream final : public juce::InputStream
{
public:
    struct Overrun
    {
    };

    StrictStream (const unsigned char* start, size_t numBytes)
        : data (start)
        , size ((juce::int64) numBytes)
        , callBudget (2 * (juce::int64) numBytes + 2)
    {
    }

    juce::int64 getTotalLength() override { return size; }
    bool isExhausted() override { return position >= size; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition < 0 || newPosition > size)
            throw Overrun {};

        position = newPosition;
        return true;
    }

    int read (void* destination, int numBytes) override
    {
        take (numBytes);
        std::memcpy (destination, data + position - numBytes, (size_t) numBytes);
        return numBytes;
    }

    void skipNextBytes (juce::int64 numBytes) override { take (numBytes); }

private:
    void take (juce::int64 numBytes)
    {
        if (++calls > callBudget || numBytes < 0 || numBytes > size - position)
            throw Overrun {};

        position += numBytes;
    }

    const unsigned char* data;
    juce::int64 size, position = 0, calls = 0;
    const juce::int64 callBudget;
};

// Whether the library's reader reads the bytes without stepping past them
// or running longer than they can pay for.
bool readerStaysInside (const std::vector<unsigned char>& bytes)
{
    StrictStream in (bytes.data(), bytes.size());

    try
    {
        juce::ValueTree::readFromStream (in);
        return true;
    }
    catch (const StrictStream::Overrun&)
    {
        return false;
    }
}

void appendCount (std::vector<unsigned char>& bytes, unsigned char sizeByte, juce::uint32 value)
{
    bytes.push_back (sizeByte);

    for (int i = 0; i < (sizeByte & 0x7f) && i < 4; ++i)
        bytes.push_back ((unsigned char) (value >> (8 * i)));
}
} // namespace

// The check against the library's own reader: every block the check accepts
// the reader reads inside its bytes, within a number of calls the bytes pay
// for. The blocks are built around one value or count, trying every marker
// byte with every length byte, every size byte of a count, and counts at and
// around what the bytes can hold, followed by tails that read as more
// structure; then seeded random trees with mutated counts.
TEST (ValueTreeDataCheck, ReaderReadsEveryAcceptedBlockInsideItsBytes)
{
    using Bytes = std::vector<unsigned char>;
    std::mt19937 random (0x56544443u);
    auto below = [&random] (size_t n)
    { return (size_t) std::uniform_int_distribution<size_t> (0, n - 1) (random); };

    const Bytes tails[] = {
        Bytes (40, 0),
        Bytes (40, 0xff),
        { 'q', 0, 1, 1, 2, 1, 1, 'c', 0, 4, 0xff, 0xff, 0xff, 0x7f, 0 },
        { 'q', 0, 1, 2, 7, 4, 0xff, 0xff, 0xff, 0x7f, 0, 0, 0 },
        { 'q', 0, 1, 9, 5, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0, 0, 0 },
    };

    int accepted = 0, tried = 0;
    auto tryBlock = [&] (const Bytes& bytes)
    {
        ++tried;

        if (! isBoundedValueTreeData (bytes.data(), bytes.size()))
            return true;

        ++accepted;
        return readerStaysInside (bytes);
    };

    // One property "p" whose value has the length byte and marker under
    // test, then a second property and a tail.
    for (int marker = 0; marker < 256; ++marker)
        for (int length = 0; length < 256; ++length)
            for (const auto& tail : tails)
            {
                Bytes bytes { 't', 0, 1, 2, 'p', 0, 1, (unsigned char) length, (unsigned char) marker };
                bytes.insert (bytes.end(), tail.begin(), tail.end());
                ASSERT_TRUE (tryBlock (bytes)) << "marker " << marker << ", length " << length << ", tail of " << tail.size();
            }

    // Every size byte of each count, with values at and around what the
    // remaining bytes can hold, and far beyond.
    enum Place
    {
        propertyCount,
        childCount,
        valueLength,
        arrayCount
    };

    for (const auto place : { propertyCount, childCount, valueLength, arrayCount })
        for (int sizeByte = 0; sizeByte < 256; ++sizeByte)
            for (const auto& tail : tails)
                for (const juce::int64 offset : { -2, -1, 0, 1, 2 })
                    for (const juce::uint32 far : { 0u, 0x7fffffffu, 0x80000000u, 0xffffffffu })
                    {
                        const auto value = far != 0 ? (juce::uint32) (far + (juce::uint32) offset)
                                                    : (juce::uint32) std::max<juce::int64> (0, (juce::int64) tail.size() + offset);
                        Bytes bytes { 't', 0 };

                        if (place == propertyCount)
                            appendCount (bytes, (unsigned char) sizeByte, value);
                        else
                            bytes.insert (bytes.end(), { 1, 1, 'p', 0 });

                        if (place == valueLength)
                        {
                            appendCount (bytes, (unsigned char) sizeByte, value);
                            bytes.push_back ((unsigned char) (5 + below (5)));
                        }
                        else if (place == arrayCount)
                        {
                            bytes.insert (bytes.end(), { 1, 2, 7 });
                            appendCount (bytes, (unsigned char) sizeByte, value);
                        }
                        else if (place == childCount)
                        {
                            bytes.insert (bytes.end(), { 1, 1, 2 });
                            appendCount (bytes, (unsigned char) sizeByte, value);
                        }

                        bytes.insert (bytes.end(), tail.begin(), tail.end());
                        ASSERT_TRUE (tryBlock (bytes)) << "place " << (int) place << ", size byte " << sizeByte << ", value " << value;
                    }

    auto bytesOf = [] (const juce::ValueTree& tree)
    {
        const auto block = written (tree);
        const auto* start = static_cast<const unsigned char*> (block.getData());
        return Bytes (start, start + block.getSize());
    };

    // Nesting at and around the depth limit, in trees and in arrays.
    for (int depth = maximumValueTreeDataDepth - 1; depth <= maximumValueTreeDataDepth + 1; ++depth)
    {
        juce::ValueTree arrays ("arrays");
        arrays.setProperty ("nested", nestedArrays (depth), nullptr);
        ASSERT_TRUE (tryBlock (bytesOf (chain (depth)))) << "trees " << depth;
        ASSERT_TRUE (tryBlock (bytesOf (arrays))) << "arrays " << depth;
    }

    // Random trees of every value kind the library writes, with one to
    // three bytes changed to any value.
    for (int run = 0; run < 20000; ++run)
    {
        juce::ValueTree tree ("t");

        for (auto p = below (4); p > 0; --p)
        {
            const juce::var values[] = { (int) random(), (juce::int64) random() << 20, true, 0.5, juce::String ("text").substring (0, (int) below (5)), juce::var (juce::MemoryBlock (4)), juce::Array<juce::var> { 1, "a" }, juce::var::undefined(), juce::var() };
            tree.setProperty ("p" + juce::String (p), values[below (std::size (values))], nullptr);
        }

        for (auto c = below (3); c > 0; --c)
            tree.appendChild (juce::ValueTree ("c" + juce::String (c)), nullptr);

        auto bytes = bytesOf (tree);

        for (auto n = 1 + below (3); n > 0; --n)
            bytes[below (bytes.size())] = (unsigned char) below (256);

        ASSERT_TRUE (tryBlock (bytes)) << "run " << run;
    }

    // Both outcomes must have been exercised.
    EXPECT_GT (accepted, tried / 100);
    EXPECT_LT (accepted, tried - tried / 100);
}
