// Loads the built Lumeno.vst3 the way a host's scanner first meets it and
// checks what its VST3 factory declares: vendor, classes, class IDs (hosts
// store these in their projects), categories, versions and flags, and what
// the module exports. No processor is created here.

#include "Vst3Module.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <string>

#include <dlfcn.h>

namespace
{
using namespace Steinberg;

using TuidBytes = std::array<unsigned char, 16>;

TuidBytes bytesOf (const TUID id)
{
    TuidBytes bytes {};
    std::memcpy (bytes.data(), id, bytes.size());
    return bytes;
}

// Four 32-bit words, each stored most significant byte first.
TuidBytes classID (uint32 a, uint32 b, uint32 c, uint32 d)
{
    TuidBytes bytes {};
    const uint32 words[] = { a, b, c, d };

    for (size_t w = 0; w < 4; ++w)
        for (size_t i = 0; i < 4; ++i)
            bytes[w * 4 + i] = (unsigned char) (words[w] >> (24 - 8 * i));

    return bytes;
}

constexpr uint32 brsq = 0x42525351, upmi = 0x55504D49;

class Vst3Factory : public testing::Test
{
protected:
    void SetUp() override { ASSERT_NE (factory, nullptr); }

    Vst3Module module { LUMENO_VST3_BINARY };
    IPluginFactory* factory = module.factory();
};
} // namespace

TEST_F (Vst3Factory, FactoryInformation)
{
    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Brasq Audio");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, 16);
}

TEST_F (Vst3Factory, ClassesAndTheirIDs)
{
    struct Expected
    {
        const char* category;
        TuidBytes id;
    };

    const Expected expected[] = {
        { "Audio Module Class", classID (0xABCDEF01, 0x9182FAEB, brsq, upmi) },
        { "Component Controller Class", classID (0xABCDEF01, 0x1234ABCD, brsq, upmi) },
    };

    IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (factory->queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)), kResultOk);
    ASSERT_NE (factory2, nullptr);

    // This JUCE version's client offers no compatibility class.
    ASSERT_EQ (factory->countClasses(), 2);

    for (int32 i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (expected[i].category);
        PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), kResultOk);

        EXPECT_EQ (bytesOf (info.cid), expected[i].id);
        EXPECT_STREQ (info.category, expected[i].category);
        EXPECT_STREQ (info.name, "Lumeno");
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (info.classFlags, 0u);
        EXPECT_STREQ (info.subCategories, "Fx");
        EXPECT_STREQ (info.vendor, "Brasq Audio");
        EXPECT_STREQ (info.version, "0.7.1");
        // The text of the VST3 SDK that this JUCE version compiles in.
        EXPECT_STREQ (info.sdkVersion, "VST 3.7.2");
    }

    factory2->release();
}

// The bundle reads XML with expat linked into it: it needs no expat of the
// system's, and none of expat's symbols is exported, so a host that loads its
// own expat never has its calls bound to the bundle's copy, nor the other way
// round.
TEST_F (Vst3Factory, CarriesItsOwnExpatAndExportsNoneOfIt)
{
    void* loaded = dlopen (LUMENO_VST3_BINARY, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    ASSERT_NE (loaded, nullptr);

    // Searched in the bundle and everything it depends on.
    for (const auto* symbol : { "XML_ParserCreate", "XML_Parse", "XML_ParserFree", "XML_SetElementHandler" })
        EXPECT_EQ (dlsym (loaded, symbol), nullptr) << symbol;

    dlclose (loaded);

    std::ifstream maps ("/proc/self/maps");
    std::string line;

    while (std::getline (maps, line))
        EXPECT_EQ (line.find ("libexpat"), std::string::npos) << line;
}
