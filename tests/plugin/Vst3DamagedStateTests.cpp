// Damaged and crafted project states and preferences files, through the built
// Lumeno.vst3 as a host meets them: every one restores or is refused within
// bounded time, memory and stack, on a thread with a small stack, as hosts
// restore on threads with far less stack than a main thread's 8 MB.
//
// This executable points HOME at a temporary folder, so the bundle reads and
// writes its preferences there and never the machine's own.

#include "BoundedWork.h"
#include "Vst3StateSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using namespace vst3state;

namespace
{
using Vst3DamagedState = Vst3StateTest;

// The memory ceiling of a restore, for inputs of up to 16 MB (a normal
// restore of the largest grows the peak memory by about 33 MB); the time,
// stack and hang bounds are those of BoundedWork.h.
constexpr long memoryBoundKiB = memoryBoundKiBFor (192 * 1024);

class TemporaryHome : public testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/lumeno-vst3-home-XXXXXX";
        ASSERT_NE (mkdtemp (pattern), nullptr);
        folder = pattern;

        if (const char* home = std::getenv ("HOME"))
            previous = home;

        setenv ("HOME", folder.c_str(), 1);
    }

    void TearDown() override
    {
        setenv ("HOME", previous.c_str(), 1);
        std::system (("rm -rf '" + folder + "'").c_str());
    }

    static inline std::string folder;

private:
    std::string previous;
};

[[maybe_unused]] testing::Environment* const home = testing::AddGlobalTestEnvironment (new TemporaryHome);

std::string preferencesFile()
{
    return TemporaryHome::folder + "/.config/BrasqAudio/Lumeno Music Upmixer/Preferences/lumeno_preferences.xml";
}

void writePreferences (const std::string& text)
{
    const auto folder = preferencesFile().substr (0, preferencesFile().rfind ('/'));
    ASSERT_EQ (std::system (("mkdir -p '" + folder + "'").c_str()), 0);
    std::ofstream (preferencesFile(), std::ios::binary) << text;
}

// Runs the work on a thread with the bound's stack; see runBounded.
Usage onSmallStack (const std::function<void()>& work, double hangLimit = hangSeconds)
{
    return runBounded (work, stackBound, hangLimit, "A restore");
}

void expectWithinBounds (const Usage& usage)
{
    EXPECT_LT (usage.cpuSeconds, cpuBoundSeconds);
    EXPECT_LT (usage.peakGrowthKiB, memoryBoundKiB);
}

// The binary value-tree format of the client's private data: zero-terminated
// strings, and counts written as a length byte and four little-endian bytes.
void appendString (Bytes& bytes, const std::string& text)
{
    bytes.insert (bytes.end(), text.begin(), text.end());
    bytes.push_back ('\0');
}

void appendCount (Bytes& bytes, uint32_t count)
{
    bytes.push_back (4);

    for (int i = 0; i < 4; ++i)
        bytes.push_back ((char) (count >> (8 * i)));
}

// Trees of one child each, every one claiming `claimed` children.
Bytes nestedTrees (int depth, uint32_t claimed)
{
    Bytes bytes;

    for (int i = 0; i < depth; ++i)
    {
        appendString (bytes, "a");
        bytes.push_back (0); // no properties
        appendCount (bytes, claimed);
    }

    return bytes;
}

Bytes privateDataWithPropertyCount (uint32_t count)
{
    Bytes bytes;
    appendString (bytes, "JUCEPrivateData");
    appendCount (bytes, count);
    return bytes;
}

Bytes privateDataWithArrayCount (uint32_t count)
{
    Bytes bytes;
    appendString (bytes, "JUCEPrivateData");
    bytes.insert (bytes.end(), { 1, 1 }); // one property
    appendString (bytes, "Bypass");
    bytes.insert (bytes.end(), { 1, 2, 7 }); // a value of 2 bytes: an array
    appendCount (bytes, count);
    return bytes;
}

Bytes privateDataWithChildCount (uint32_t count)
{
    Bytes bytes;
    appendString (bytes, "JUCEPrivateData");
    bytes.push_back (0);
    appendCount (bytes, count);
    return bytes;
}

// Private data whose "Bypass" is an undefined value (kind 9) with a length
// that spans the next property's name, length and marker: the client's
// reader skips those bytes and goes on reading `hidden`, which sits inside
// that property's string value.
Bytes privateDataHiding (const Bytes& hidden)
{
    Bytes bytes;
    appendString (bytes, "JUCEPrivateData");
    bytes.insert (bytes.end(), { 1, 2 }); // two properties
    appendString (bytes, "Bypass");
    bytes.insert (bytes.end(), { 1, 1 + 2 + 5 + 1, 9 });
    appendString (bytes, "p");
    appendCount (bytes, (uint32_t) hidden.size() + 1);
    bytes.push_back (5); // a string
    bytes.insert (bytes.end(), hidden.begin(), hidden.end());
    bytes.push_back (0); // no children
    return bytes;
}

// Hidden trees for the reader: a property and one child whose property count
// is 2^31 - 1, each read as an empty name at the end of the data; or a
// property holding an array of 2^31 - 1 elements.
const Bytes hiddenPropertyCount { 'q', 0, 1, 1, 2, 1, 1, 'c', 0, 4, '\xff', '\xff', '\xff', '\x7f' };
const Bytes hiddenArrayCount { 'q', 0, 1, 2, 7, 4, '\xff', '\xff', '\xff', '\x7f' };

// '<' in an overlong two-byte form, which the class library's parser reads
// as '<'.
const std::string overlongLess = "\xc0\xbc";

const std::string gainMinus6 = "<Parameters><PARAM id=\"C Gain\" value=\"-6\"/></Parameters>";
} // namespace

// Before each case the instance holds a real state with "C Gain" at +3 dB and
// the host bypass on. Private data the client cannot read within bounds is
// ignored (bypass stays on) while the state in front of it restores; a
// refused XML text leaves the parameters as they were.
TEST_F (Vst3DamagedState, CraftedBlocksRestoreOrAreRefusedWithinBounds)
{
    struct Case
    {
        const char* name;
        Bytes block;
        double cGain;
    };

    auto repeated = [] (const std::string& text, size_t bytes)
    {
        std::string result;
        while (result.size() < bytes)
            result += text;
        return result;
    };

    const auto valueWithEntities = std::string (1 << 20, 'x') + repeated ("&amp;", 256 * 5);
    const auto manyEntities = std::string (1 << 23, 'x') + repeated ("&amp;", 1 << 23);
    std::string manyAttributes;
    for (int i = 0; manyAttributes.size() < (1u << 22); ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"\"";
    const auto nestedElements = "<Parameters>" + repeated ("<a>", 16 << 20);

    // A child of another type than PARAM for every parameter, each carrying
    // the value, after a PARAM that sets "C Gain" to -6 dB.
    auto otherChildrenWith = [] (const std::string& value)
    {
        std::string text = "<Parameters><PARAM id=\"C Gain\" value=\"-6\"/>";

        for (const std::string id : parameterIDs)
            text += "<X id=\"" + id + "\" value=\"" + value + "\"/>";

        return text + "</Parameters>";
    };
    const auto longExponent = "1e" + std::string (10000, '7');
    std::string longExponentParameters = "<Parameters>";
    for (const std::string id : parameterIDs)
        longExponentParameters += "<PARAM id=\"" + id + "\" value=\"" + longExponent + "\"/>";
    longExponentParameters += "</Parameters>";

    const Case cases[] = {
        { "entity that refers to itself",
          stateBlock ("<!DOCTYPE Parameters [<!ENTITY a \"&xa;\">]><Parameters><PARAM id=\"C Gain\" value=\"&a;\"/></Parameters>"),
          3.0 },
        { "external entity",
          stateBlock ("<!DOCTYPE Parameters SYSTEM \"/dev/zero\"><Parameters><PARAM id=\"C Gain\" value=\"&a;\"/></Parameters>"),
          3.0 },
        { "document type declaring nothing", stateBlock ("<!DOCTYPE Parameters><Parameters><PARAM id=\"C Gain\" value=\"-6\"/></Parameters>"), 3.0 },
        { "1 MB value with entity references",
          stateBlock ("<Parameters x=\"" + valueWithEntities + "\"><PARAM id=\"C Gain\" value=\"-6\"/></Parameters>"),
          -6.0 },
        { "16 MB of entity references", stateBlock ("<Parameters x=\"" + manyEntities + "\"><PARAM id=\"C Gain\" value=\"-6\"/></Parameters>"), -6.0 },
        { "4 MB of attributes", stateBlock ("<Parameters" + manyAttributes + "><PARAM id=\"C Gain\" value=\"-6\"/></Parameters>"), -6.0 },
        { "16 MB of nested elements", stateBlock (nestedElements), 3.0 },
        { "base64 attribute declaring -1 bytes", stateBlock ("<Parameters base64:x=\"-1.\"/>"), 0.0 },
        { "base64 attribute declaring 40000000 bytes", stateBlock ("<Parameters base64:x=\"40000000.\"/>"), 0.0 },
        { "base64 attribute on the root declaring 2^31 - 1 bytes",
          stateBlock ("<Parameters base64:x=\"2147483647.AAAA\" base64:numSolos=\"-1.\"><PARAM id=\"C Gain\" value=\"-6\"/></Parameters>"),
          -6.0 },
        { "base64 attributes on PARAM declaring huge sizes",
          stateBlock ("<Parameters><PARAM id=\"C Gain\" value=\"-6\" base64:value=\"2147483647.\"/><PARAM id=\"Bypass\" base64:value=\"40000000.\"/></Parameters>"),
          -6.0 },
        { "other children carrying every ID with nan", stateBlock (otherChildrenWith ("nan")), -6.0 },
        { "other children carrying every ID with inf", stateBlock (otherChildrenWith ("inf")), -6.0 },
        { "other children carrying every ID with 1e39", stateBlock (otherChildrenWith ("1e39")), -6.0 },
        { "other children carrying every ID with a 10000-digit exponent", stateBlock (otherChildrenWith (longExponent)), -6.0 },
        { "every PARAM with a 10000-digit exponent", stateBlock (longExponentParameters), 0.0 },
        { "the same ID twice: the last one counts",
          stateBlock ("<Parameters><PARAM id=\"C Gain\" value=\"-9\"/><PARAM id=\"C Gain\" value=\"-6\"/></Parameters>"),
          -6.0 },
        { "unknown entity whose name starts with '<'", stateBlock ("<Parameters>&<a b=\"&#x;</Parameters>"), 3.0 },
        { "private data: property count 2^31 - 1", withTrailer (stateBlock (gainMinus6), privateDataWithPropertyCount (0x7fffffff)), -6.0 },
        { "private data: array count 2^31 - 1", withTrailer (stateBlock (gainMinus6), privateDataWithArrayCount (0x7fffffff)), -6.0 },
        { "private data: child count 1431655759", withTrailer (stateBlock (gainMinus6), privateDataWithChildCount (1431655759)), -6.0 },
        { "private data: 9000 nested trees claiming 1431655759 children",
          withTrailer (stateBlock (gainMinus6), nestedTrees (9000, 1431655759)),
          -6.0 },
        { "private data: 60000 nested one-child trees", withTrailer (stateBlock (gainMinus6), nestedTrees (60000, 1)), -6.0 },
        { "private data: undefined value hiding a property count 2^31 - 1",
          withTrailer (stateBlock (gainMinus6), privateDataHiding (hiddenPropertyCount)),
          -6.0 },
        { "private data: undefined value hiding an array count 2^31 - 1",
          withTrailer (stateBlock (gainMinus6), privateDataHiding (hiddenArrayCount)),
          -6.0 },
        { "overlong '<': entity that refers to itself",
          stateBlock (overlongLess + "!DOCTYPE Parameters [" + overlongLess + "!ENTITY a \"&xa;\">]><Parameters><PARAM id=\"C Gain\" value=\"&a;\"/></Parameters>"),
          3.0 },
        { "overlong '<': entity declared in a document type",
          stateBlock (overlongLess + "!DOCTYPE Parameters [" + overlongLess + "!ENTITY a \"-6\">]><Parameters><PARAM id=\"C Gain\" value=\"&a;\"/></Parameters>"),
          3.0 },
        { "overlong '<': 1 MB of nested elements", stateBlock ("<Parameters>" + repeated (overlongLess + "a>", 1 << 20)), 3.0 },
    };

    const auto baseline = savedBlockWith (0.0, 3.0, true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_EQ (restore (baseline), kResultTrue);

        tresult result = kResultFalse;
        expectWithinBounds (onSmallStack ([&]
                                          { result = restore (c.block); }));
        EXPECT_EQ (result, kResultTrue);

        const auto saved = save();
        const auto state = readSavedState (saved);
        EXPECT_NEAR (state.parameters.at ("C Gain"), c.cGain, 1.0e-4);
        EXPECT_EQ (state.privateData, bypassPrivateData (true));

        // Every other parameter is at its default, as before the restore,
        // and what is saved is no larger than what the plug-in writes.
        for (const auto& [id, value] : state.parameters)
            if (id != "C Gain")
                EXPECT_EQ (value, 0.0) << id;

        EXPECT_LT (saved.size(), 4096u);
    }
}

// A damaged or crafted preferences file, or something at its path that is
// no regular file, is read when an instance is made and at every restore: it
// counts as missing or gives no more than the scale it holds, and the
// instance works on.
TEST_F (Vst3DamagedState, DamagedPreferencesFileLoadsWithinBounds)
{
    std::string accentedReferences = "<PREFERENCES x=\"";
    for (int i = 0; i < 300; ++i)
        accentedReferences += "&#233;";
    accentedReferences += "\" sizeRatio=\"1.25\"/>";

    const std::string files[] = {
        "<!DOCTYPE Preferences [<!ENTITY a \"&xa;\">]><Preferences sizeRatio=\"&a;\"/>",
        "<!DOCTYPE PREFERENCES SYSTEM \"/dev/zero\"><PREFERENCES sizeRatio=\"&a;\"/>",
        "\xc0\xbc!DOCTYPE p [\xc0\xbc!ENTITY a \"&xa;\">]><PREFERENCES sizeRatio=\"&a;\"/>",
        "<PREFERENCES base64:x=\"-1.\" sizeRatio=\"1.5\"/>",
        "<PREFERENCES base64:x=\"40000000.\" sizeRatio=\"1.5\"/>",
        accentedReferences,
    };

    // An instance made and restored on the small stack works on with the
    // defaults.
    auto createAndRestoreWithinBounds = [&]
    {
        Vst::IComponent* instance = nullptr;
        tresult restored = kResultFalse;
        expectWithinBounds (onSmallStack ([&]
                                          {
            instance = createComponent();
            MemoryStream in (stateBlock (gainMinus6));

            if (instance != nullptr)
                restored = instance->setState (&in); }));

        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (restored, kResultTrue);
        MemoryStream out;
        EXPECT_EQ (instance->getState (&out), kResultOk);
        EXPECT_NEAR (readSavedState (out.contents()).parameters.at ("C Gain"), -6.0, 1.0e-4);
        destroy (instance);
    };

    for (const auto& text : files)
    {
        SCOPED_TRACE (text);
        writePreferences (text);
        createAndRestoreWithinBounds();
    }

    // A FIFO at the path would block a plain open for ever, and with it
    // every instance creation: it counts as a missing file.
    {
        SCOPED_TRACE ("FIFO");
        std::remove (preferencesFile().c_str());
        ASSERT_EQ (mkfifo (preferencesFile().c_str(), 0600), 0);
        createAndRestoreWithinBounds();
    }

    std::remove (preferencesFile().c_str());
}

// Seeded, structure-aware mutations of real saved blocks, all restored on the
// small stack: the private data's counts, lengths and nesting, and the XML
// text's length field, declarations, nesting and references. Every restore
// ends within the CPU time bound, and (outside sanitizer builds) the process's
// peak memory stays within the memory bound of what it held before. The
// state block in front of mutated private data is intact, so it always
// restores.
TEST_F (Vst3DamagedState, MutatedBlocksStayWithinBounds)
{
    const auto baseline = savedBlockWith (0.0, 3.0, false);
    const auto saved = savedBlockWith (-7.5, -20.0, true);
    const auto savedParameters = readSavedState (saved).parameters;
    const auto privateSize = readSavedState (saved).privateData.size();
    const Bytes savedState (saved.begin(), saved.end() - (std::ptrdiff_t) (privateSize + 8 + 8 + identifierBytes));

    std::mt19937_64 random (0x4c756d656e6f);
    auto below = [&random] (uint64_t n)
    { return n == 0 ? 0 : random() % n; };
    const uint32_t hugeCounts[] = { 0x7fffffff, 1431655759, 0x80000000, 0xffffffff };

    // A random tree in the client's format, with the offsets of its counts.
    struct Tree
    {
        Bytes bytes;
        std::vector<size_t> counts;
    };

    std::function<void (Tree&, int)> appendTree = [&] (Tree& tree, int depth)
    {
        appendString (tree.bytes, depth == 0 ? "JUCEPrivateData" : "t" + std::to_string (below (4)));
        const auto properties = depth == 0 ? 1 : below (3);
        tree.counts.push_back (tree.bytes.size());
        appendCount (tree.bytes, (uint32_t) properties);

        for (uint64_t p = 0; p < properties; ++p)
        {
            appendString (tree.bytes, p == 0 && depth == 0 ? "Bypass" : "p" + std::to_string (p));

            switch (below (4))
            {
                case 0:
                    tree.bytes.insert (tree.bytes.end(), { 1, 1, below (2) ? '\2' : '\3' });
                    break;
                case 1:
                    tree.bytes.insert (tree.bytes.end(), { 1, 5, 1, 7, 0, 0, 0 });
                    break;
                case 2:
                {
                    const auto length = below (12);
                    tree.counts.push_back (tree.bytes.size());
                    appendCount (tree.bytes, (uint32_t) length + 1);
                    tree.bytes.push_back (below (2) ? 5 : 8); // a string or binary value
                    tree.bytes.insert (tree.bytes.end(), length, 'v');
                    break;
                }
                default:
                {
                    const auto elements = below (4);
                    tree.bytes.insert (tree.bytes.end(), { 1, 2, 7 });
                    tree.counts.push_back (tree.bytes.size());
                    appendCount (tree.bytes, (uint32_t) elements);

                    for (uint64_t e = 0; e < elements; ++e)
                        tree.bytes.insert (tree.bytes.end(), { 1, 1, 2 });
                    break;
                }
            }
        }

        const auto children = depth < 3 ? below (3) : 0;
        tree.counts.push_back (tree.bytes.size());
        appendCount (tree.bytes, (uint32_t) children);

        for (uint64_t c = 0; c < children; ++c)
            appendTree (tree, depth + 1);
    };

    auto mutatedPrivateData = [&]
    {
        Tree tree;
        appendTree (tree, 0);

        for (auto n = 1 + below (3); n > 0; --n)
        {
            auto& bytes = tree.bytes;
            const auto at = tree.counts[below (tree.counts.size())];
            auto setCount = [&] (uint32_t value)
            {
                for (int i = 0; i < 4; ++i)
                    bytes[at + 1 + (size_t) i] = (char) (value >> (8 * i));
            };

            switch (below (5))
            {
                case 0:
                    setCount (hugeCounts[below (std::size (hugeCounts))]);
                    break;
                case 1:
                    setCount ((uint32_t) random());
                    break;
                case 2:
                    setCount ((uint32_t) (bytes.size() - at + below (8) - 4));
                    break;
                case 3:
                    bytes.resize (below (bytes.size()) + 1);
                    tree.counts.erase (std::remove_if (tree.counts.begin(), tree.counts.end(), [&] (size_t c)
                                                       { return c + 5 > bytes.size(); }),
                                       tree.counts.end());
                    break;
                default:
                {
                    const auto nesting = nestedTrees ((int) (1 + below (40000)), below (2) ? 1 : hugeCounts[below (std::size (hugeCounts))]);
                    bytes.insert (bytes.end(), nesting.begin(), nesting.end());
                    break;
                }
            }

            if (tree.counts.empty())
                break;
        }

        return tree.bytes;
    };

    const std::string savedText (savedState.begin() + 8, savedState.end() - 1);
    auto mutatedText = [&]
    {
        auto text = savedText;
        const auto root = text.find ("<Parameters");

        switch (below (4))
        {
            case 0:
                text.insert (root, "<!DOCTYPE Parameters [<!ENTITY a \"&xa;\">]>");
                text.replace (text.find ("value=\"") + 7, 0, "&a;");
                break;
            case 1:
                for (auto n = below (600); n > 0; --n)
                    text.insert (text.rfind ("</Parameters>"), "<a>");
                break;
            case 2:
                for (auto n = below (2000); n > 0; --n)
                    text.insert (root + 11, " a" + std::to_string (n) + "=\"&amp;&#x41;\"");
                break;
            default:
                text.erase (below (text.size()), below (64));
                break;
        }

        auto block = stateBlock (text);
        const auto length = below (3) == 0 ? (uint32_t) random() : (uint32_t) text.size();

        for (int i = 0; i < 4; ++i)
            block[4 + (size_t) i] = (char) (length >> (8 * i));

        return block;
    };

    const auto usage = onSmallStack ([&]
                                     {
        for (int run = 0; run < 3000; ++run)
        {
            const bool privateDataRun = run % 2 == 0;
            const auto block = privateDataRun ? withTrailer (savedState, mutatedPrivateData()) : mutatedText();

            ASSERT_EQ (restore (baseline), kResultTrue);
            const auto start = threadCpuSeconds();
            ASSERT_EQ (restore (block), kResultTrue) << "run " << run;
            ASSERT_LT (threadCpuSeconds() - start, cpuBoundSeconds) << "run " << run;

            if (privateDataRun)
                ASSERT_TRUE (sameParameters (readSavedState (save()).parameters, savedParameters)) << "run " << run;
        } },
                                     fuzzHangSeconds);

    if (memoryBoundHoldsOverManyRuns)
        EXPECT_LT (usage.peakGrowthKiB, memoryBoundKiB);
}
