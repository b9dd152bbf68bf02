#include "ValueTreeDataCheck.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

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
