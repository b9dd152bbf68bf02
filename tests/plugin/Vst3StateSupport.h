// Shared by the tests that restore project states through the built
// Lumeno.vst3 as a host does: IComponent::setState with a stream of exact
// bytes. The VST3 client appends a private-data trailer to the processor's
// state block
//
//   [state block][int64 0][private data][int64 private data size]["JUCEPrivateData"]
//
// and strips it again on restore.

#pragma once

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
#include <string>
#include <vector>

namespace vst3state
{
using namespace Steinberg;

using Bytes = std::vector<char>;

inline constexpr char trailerIdentifier[] = "JUCEPrivateData";
constexpr size_t identifierBytes = sizeof (trailerIdentifier) - 1;
// The zero word before the private data, the size word after it, the identifier.
constexpr size_t trailerOverhead = 8 + 8 + identifierBytes;

inline bool sameIid (const TUID a, const TUID b)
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

inline void appendInt64 (Bytes& bytes, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes.push_back ((char) (value >> (8 * i)));
}

inline uint64_t readInt64 (const Bytes& bytes, size_t offset)
{
    uint64_t value = 0;

    for (int i = 0; i < 8; ++i)
        value |= (uint64_t) (unsigned char) bytes[offset + (size_t) i] << (8 * i);

    return value;
}

// The processor's own block: magic, text length, the XML text, a zero byte.
inline constexpr const char* parameterIDs[] = {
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

inline Bytes stateBlock (const std::string& xml)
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
inline Bytes bypassPrivateData (bool bypassed)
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

inline Bytes withTrailer (Bytes block, const Bytes& privateData, uint64_t sizeField)
{
    appendInt64 (block, 0);
    block.insert (block.end(), privateData.begin(), privateData.end());
    appendInt64 (block, sizeField);
    block.insert (block.end(), trailerIdentifier, trailerIdentifier + identifierBytes);
    return block;
}

inline Bytes withTrailer (Bytes block, const Bytes& privateData)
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

inline SavedState readSavedState (const Bytes& saved)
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
inline testing::AssertionResult sameParameters (const std::map<std::string, double>& actual,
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

class Vst3StateTest : public testing::Test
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
} // namespace vst3state
