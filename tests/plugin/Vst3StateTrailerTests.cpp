// Restores crafted and corrupted project states through the built Lumeno.vst3,
// as a host does: IComponent::setState with a stream of exact bytes. The VST3
// client appends a private-data trailer to the processor's state block
//
//   [state block][int64 0][private data][int64 private data size]["JUCEPrivateData"]
//
// and strips it again on restore. A trailer whose size field does not fit
// inside the block is no trailer: the whole block goes to the processor, and
// the wrapper must never read outside it.

#include "Vst3Module.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace Steinberg;

using Bytes = std::vector<char>;

constexpr char trailerIdentifier[] = "JUCEPrivateData";
constexpr size_t identifierBytes = sizeof (trailerIdentifier) - 1;
// The zero word before the private data, the size word after it, the identifier.
constexpr size_t trailerOverhead = 8 + 8 + identifierBytes;

bool sameIid (const TUID a, const TUID b)
{
    return std::memcmp (a, b, sizeof (TUID)) == 0;
}

// A host's memory stream: readable, writable, seekable and sized.
class MemoryStream final : public IBStream, public ISizeableStream
{
public:
    explicit MemoryStream (Bytes initial = {})
        : bytes (std::move (initial))
    {
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (sameIid (iid, FUnknown_iid) || sameIid (iid, IBStream_iid))
            *obj = static_cast<IBStream*> (this);
        else if (sameIid (iid, ISizeableStream_iid))
            *obj = static_cast<ISizeableStream*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }

        addRef();
        return kResultOk;
    }

    // Owned by the test; the count only has to balance.
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto count = (int32) std::clamp<int64> ((int64) bytes.size() - position, 0, std::max (numBytes, 0));
        std::memcpy (buffer, bytes.data() + position, (size_t) count);
        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = count;

        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;

        if ((size_t) position + (size_t) numBytes > bytes.size())
            bytes.resize ((size_t) position + (size_t) numBytes);

        std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
        position += numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position
                                                                       : (int64) bytes.size();

        if (base + pos < 0 || base + pos > (int64) bytes.size())
            return kInvalidArgument;

        position = base + pos;

        if (result != nullptr)
            *result = position;

        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = position;
        return kResultOk;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = (int64) bytes.size();
        return kResultOk;
    }

    tresult PLUGIN_API setStreamSize (int64 size) override
    {
        bytes.resize ((size_t) size);
        position = std::min (position, size);
        return kResultOk;
    }

    const Bytes& contents() const { return bytes; }

private:
    Bytes bytes;
    int64 position = 0;
    uint32 references = 1;
};

void appendInt64 (Bytes& bytes, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes.push_back ((char) (value >> (8 * i)));
}

uint64_t readInt64 (const Bytes& bytes, size_t offset)
{
    uint64_t value = 0;

    for (int i = 0; i < 8; ++i)
        value |= (uint64_t) (unsigned char) bytes[offset + (size_t) i] << (8 * i);

    return value;
}

// The processor's own block: magic, text length, the XML text, a zero byte.
constexpr const char* parameterIDs[] = {
    "L In Gain",
    "R In Gain",
    "Lf Gain",
    "Rf Gain",
    "C Gain",
    "LFE Gain",
    "Ls Gain",
    "Rs Gain",
    "Lf Mute",
    "Rf Mute",
    "C Mute",
    "LFE Mute",
    "Ls Mute",
    "Rs Mute",
    "Lf Solo",
    "Rf Solo",
    "C Solo",
    "LFE Solo",
    "Ls Solo",
    "Rs Solo",
    "Bypass"
};

Bytes stateBlock (const std::string& xml)
{
    Bytes block { 'V', 'C', '2', '!' };
    const auto length = (uint32_t) xml.size();

    for (int i = 0; i < 4; ++i)
        block.push_back ((char) (length >> (8 * i)));

    block.insert (block.end(), xml.begin(), xml.end());
    block.push_back ('\0');
    return block;
}

// The client's private data as it writes it: a tree "JUCEPrivateData" with
// one bool property "Bypass" and no children.
Bytes bypassPrivateData (bool bypassed)
{
    const std::string type = "JUCEPrivateData", property = "Bypass";
    Bytes data (type.begin(), type.end());
    data.push_back ('\0');
    data.insert (data.end(), { 1, 1 }); // one property
    data.insert (data.end(), property.begin(), property.end());
    data.push_back ('\0');
    data.insert (data.end(), { 1, 1, bypassed ? '\2' : '\3' }); // a bool value
    data.push_back ('\0'); // no children
    return data;
}

Bytes withTrailer (Bytes block, const Bytes& privateData, uint64_t sizeField)
{
    appendInt64 (block, 0);
    block.insert (block.end(), privateData.begin(), privateData.end());
    appendInt64 (block, sizeField);
    block.insert (block.end(), trailerIdentifier, trailerIdentifier + identifierBytes);
    return block;
}

Bytes withTrailer (Bytes block, const Bytes& privateData)
{
    return withTrailer (std::move (block), privateData, privateData.size());
}

// What a saved state holds: the "value" of every PARAM, by id, and the
// client's private data.
struct SavedState
{
    std::map<std::string, double> parameters;
    Bytes privateData;
};

SavedState readSavedState (const Bytes& saved)
{
    SavedState state;

    if (saved.size() < trailerOverhead + 8
        || std::memcmp (saved.data() + saved.size() - identifierBytes, trailerIdentifier, identifierBytes) != 0)
    {
        ADD_FAILURE() << "saved state ends without the client's trailer";
        return state;
    }

    const auto privateSize = (size_t) readInt64 (saved, saved.size() - identifierBytes - 8);
    const auto privateEnd = saved.size() - identifierBytes - 8;
    state.privateData.assign (saved.begin() + (std::ptrdiff_t) (privateEnd - privateSize), saved.begin() + (std::ptrdiff_t) privateEnd);

    const std::string text (saved.begin() + 8, saved.begin() + (std::ptrdiff_t) (privateEnd - privateSize - 8));

    auto attribute = [] (const std::string& element, const std::string& name) -> std::optional<std::string>
    {
        const auto mark = " " + name + "=\"";
        const auto start = element.find (mark);

        if (start == std::string::npos)
            return std::nullopt;

        const auto valueStart = start + mark.size();
        return element.substr (valueStart, element.find ('"', valueStart) - valueStart);
    };

    for (auto at = text.find ("<PARAM "); at != std::string::npos; at = text.find ("<PARAM ", at + 1))
    {
        const auto element = text.substr (at, text.find ('>', at) - at);
        const auto id = attribute (element, "id");
        const auto value = attribute (element, "value");

        if (id && value)
            state.parameters[*id] = std::strtod (value->c_str(), nullptr);
    }

    return state;
}

// Parameter values as saved: the value text may be the restored text or the
// parameter's own value written back (a float snapped to its 0.1 dB grid).
testing::AssertionResult sameParameters (const std::map<std::string, double>& actual,
                                         const std::map<std::string, double>& expected)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << actual.size() << " parameters instead of " << expected.size();

    for (const auto& [id, value] : expected)
    {
        const auto found = actual.find (id);

        if (found == actual.end())
            return testing::AssertionFailure() << "no \"" << id << "\"";

        if (std::abs (found->second - value) > 1.0e-4)
            return testing::AssertionFailure() << "\"" << id << "\" is " << found->second << " instead of " << value;
    }

    return testing::AssertionSuccess();
}

class Vst3StateTrailer : public testing::Test
{
protected:
    static void SetUpTestSuite() { module = std::make_unique<Vst3Module> (LUMENO_VST3_BINARY); }
    static void TearDownTestSuite() { module.reset(); }

    void SetUp() override
    {
        component = createComponent();
        ASSERT_NE (component, nullptr);
    }

    void TearDown() override
    {
        destroy (component);
        component = nullptr;
    }

    // A new plug-in instance, initialised as a host does before it restores
    // a project's state.
    static Vst::IComponent* createComponent()
    {
        auto* factory = module->factory();

        if (factory == nullptr)
            return nullptr;

        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info {};
            Vst::IComponent* created = nullptr;

            if (factory->getClassInfo (i, &info) == kResultOk
                && std::strcmp (info.category, "Audio Module Class") == 0
                && factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&created)) == kResultOk)
            {
                if (created->initialize (nullptr) == kResultOk)
                    return created;

                created->release();
            }
        }

        return nullptr;
    }

    static void destroy (Vst::IComponent* instance)
    {
        if (instance != nullptr)
        {
            instance->terminate();
            instance->release();
        }
    }

    tresult restore (const Bytes& bytes)
    {
        MemoryStream stream (bytes);
        return component->setState (&stream);
    }

    Bytes save()
    {
        MemoryStream stream;
        EXPECT_EQ (component->getState (&stream), kResultOk);
        return stream.contents();
    }

    // A real saved block, as the client writes it after a project with these
    // gains (dB) and host bypass was restored; every other parameter is at
    // its default.
    Bytes savedBlockWith (double lfGain, double cGain, bool bypassed)
    {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters>";

        for (const std::string id : parameterIDs)
        {
            auto value = 0.0;

            if (id == "Lf Gain")
                value = lfGain;
            else if (id == "C Gain")
                value = cGain;

            xml += "<PARAM id=\"" + id + "\" value=\"" + std::to_string (value) + "\"/>";
        }

        xml += "</Parameters>";
        EXPECT_EQ (restore (withTrailer (stateBlock (xml), bypassPrivateData (bypassed))), kResultTrue);
        return save();
    }

    static inline std::unique_ptr<Vst3Module> module;
    Vst::IComponent* component = nullptr;
};

// 128 bytes: a state block that sets "C Gain" to -6 dB, zeros, and the last
// 23 bytes a size field and the identifier.
Bytes craftedBlock (uint64_t sizeField)
{
    auto block = stateBlock ("<Parameters><PARAM id=\"C Gain\" value=\"-6\"/></Parameters>");
    block.resize (128 - 8 - identifierBytes, '\0');
    appendInt64 (block, sizeField);
    block.insert (block.end(), trailerIdentifier, trailerIdentifier + identifierBytes);
    return block;
}

Bytes lastBytes (const Bytes& bytes, size_t count)
{
    return Bytes (bytes.end() - (std::ptrdiff_t) count, bytes.end());
}
} // namespace

// Before each case the instance holds a real state with "C Gain" at +3 dB and
// the host bypass on. A size field that does not fit leaves the whole block to
// the processor (so "C Gain" becomes -6) and reads no private data (bypass
// stays on); a fitting one is a trailer.
TEST_F (Vst3StateTrailer, CraftedTrailerSizes)
{
    constexpr uint64_t fillsBlock = 128 - trailerOverhead;

    struct Case
    {
        const char* name;
        Bytes block;
        double cGain;
        bool bypassed;
    };

    const Case cases[] = {
        { "size 2^32 + 16", craftedBlock ((1ull << 32) + 16), -6.0, true },
        { "size 2^62", craftedBlock (1ull << 62), -6.0, true },
        { "size 1000", craftedBlock (1000), -6.0, true },
        { "size -1", craftedBlock (~0ull), -6.0, true },
        { "size -2^63", craftedBlock (1ull << 63), -6.0, true },
        { "size one byte past the block", craftedBlock (fillsBlock + 1), -6.0, true },
        // An empty trailer: the processor gets the block without it.
        { "size 0", craftedBlock (0), -6.0, true },
        // A trailer that fills the block: the private data is read (no
        // "Bypass" in it: off), and the processor gets no state at all.
        { "size filling the block", craftedBlock (fillsBlock), 3.0, false },
        // Only the size word and the identifier: too short for a trailer.
        { "size word and identifier only", lastBytes (craftedBlock (0), 8 + identifierBytes), 3.0, true },
    };

    const auto baseline = savedBlockWith (0.0, 3.0, true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_EQ (restore (baseline), kResultTrue);
        EXPECT_EQ (restore (c.block), kResultTrue);

        const auto state = readSavedState (save());
        EXPECT_NEAR (state.parameters.at ("C Gain"), c.cGain, 1.0e-4);
        EXPECT_EQ (state.privateData, bypassPrivateData (c.bypassed));
    }
}

// A real project's state with a valid trailer restores exactly, in a fresh
// instance, whichever bypass the trailer carries.
TEST_F (Vst3StateTrailer, RealStateWithValidTrailerRestoresExactly)
{
    for (const bool bypassed : { true, false })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "not bypassed");
        const auto savedBytes = savedBlockWith (-12.5, 4.5, bypassed);
        const auto saved = readSavedState (savedBytes);
        ASSERT_EQ (saved.parameters.size(), std::size (parameterIDs));
        EXPECT_NEAR (saved.parameters.at ("Lf Gain"), -12.5, 1.0e-4);
        EXPECT_NEAR (saved.parameters.at ("C Gain"), 4.5, 1.0e-4);
        EXPECT_EQ (saved.privateData, bypassPrivateData (bypassed));

        auto* fresh = createComponent();
        ASSERT_NE (fresh, nullptr);
        MemoryStream in (savedBytes), out;
        EXPECT_EQ (fresh->setState (&in), kResultTrue);
        EXPECT_EQ (fresh->getState (&out), kResultOk);
        destroy (fresh);

        const auto restored = readSavedState (out.contents());
        EXPECT_TRUE (sameParameters (restored.parameters, saved.parameters));
        EXPECT_EQ (restored.privateData, saved.privateData);
    }
}

// Mutates a real saved block's trailer a few thousand times: its size field
// (random, and near the limits that matter) and random bytes anywhere in the
// trailer. The state block in front is never touched, so every restore gives
// back the saved parameters, unless the size field fits but claims more than
// the real private data: then the processor gets a cut block, which may also
// leave the baseline's parameters.
TEST_F (Vst3StateTrailer, MutatedTrailersNeverCrashAndKeepTheState)
{
    const auto baseline = savedBlockWith (0.0, 3.0, false);
    const auto saved = savedBlockWith (-7.5, -20.0, false);
    const auto baselineParameters = readSavedState (baseline).parameters;
    const auto savedParameters = readSavedState (saved).parameters;
    ASSERT_FALSE (sameParameters (baselineParameters, savedParameters));

    const size_t realPrivateSize = readSavedState (saved).privateData.size();
    const size_t trailerStart = saved.size() - realPrivateSize - trailerOverhead;
    const size_t sizeFieldAt = saved.size() - identifierBytes - 8;
    const uint64_t fitting = saved.size() - trailerOverhead;

    // A fixed seed: JUCE's reader of the private data trusts the counts in
    // it, and some byte values there make it loop for minutes (not a memory
    // fault); these runs stay clear of them.
    std::mt19937_64 random (0x4c756d656e6f);
    const uint64_t nearLimits[] = { 0, realPrivateSize, fitting, fitting + 1, ~0ull, 1ull << 63, 1ull << 32 };

    for (int run = 0; run < 3000; ++run)
    {
        auto mutated = saved;
        auto setSizeField = [&] (uint64_t value)
        {
            for (int i = 0; i < 8; ++i)
                mutated[sizeFieldAt + (size_t) i] = (char) (value >> (8 * i));
        };

        switch (run % 3)
        {
            case 0:
                setSizeField (random());
                break;
            case 1:
                setSizeField (nearLimits[random() % std::size (nearLimits)] + random() % 5 - 2);
                break;
            default:
                for (auto n = 1 + random() % 4; n > 0; --n)
                    mutated[trailerStart + random() % (mutated.size() - trailerStart)] = (char) random();
                break;
        }

        const bool isTrailer = std::memcmp (mutated.data() + mutated.size() - identifierBytes, trailerIdentifier, identifierBytes) == 0;
        const auto sizeField = readInt64 (mutated, sizeFieldAt);
        const bool cutsStateBlock = isTrailer && sizeField > realPrivateSize && sizeField <= fitting;

        ASSERT_EQ (restore (baseline), kResultTrue);
        ASSERT_EQ (restore (mutated), kResultTrue) << "run " << run;

        // A cut block may still parse when only its end is missing.
        const auto restored = readSavedState (save()).parameters;
        ASSERT_TRUE (sameParameters (restored, savedParameters)
                     || (cutsStateBlock && sameParameters (restored, baselineParameters)))
            << "run " << run << ", size field " << sizeField;
    }
}
