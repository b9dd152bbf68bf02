#include "PluginProcessor.h"
#include "Preferences.h"
#include "SharedConstants.h"

#include <gtest/gtest.h>

namespace
{
// Each case starts with no preferences file (the test executable redirects
// it into a temporary folder).
struct PreferencesFile : testing::Test
{
    void SetUp() override { file.getParentDirectory().deleteRecursively(); }
    void TearDown() override { file.getParentDirectory().deleteRecursively(); }

    void write (const juce::String& text)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    const juce::File file = getPreferencesFile();
};
} // namespace

TEST (PreferencesPath, VendorFolderAndFileNames)
{
    const auto vendor = getBrasqAudioFolderMac();
    EXPECT_EQ (vendor.getFileName(), "BrasqAudio");
    EXPECT_EQ (vendor.getParentDirectory().getFileName(), "Application Support");
    EXPECT_EQ (vendor.getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory));

    // Redirected for the tests: the real path is built beside it.
    const auto redirected = getPreferencesFile();
    {
        ScopedPreferencesFileRedirect none { juce::File() };
        const auto real = getPreferencesFile();
        EXPECT_EQ (real, vendor.getChildFile ("Lumeno Music Upmixer/Preferences/lumeno_preferences.xml"));
    }
    EXPECT_EQ (getPreferencesFile(), redirected);
    EXPECT_NE (redirected.getFullPathName(), vendor.getFullPathName());
}

TEST_F (PreferencesFile, MissingFileGivesDefaultsAndCreatesNothing)
{
    const auto tree = loadOrCreatePreferences();
    EXPECT_EQ (tree.getType(), IDs::PREFERENCES);
    EXPECT_TRUE (tree.getProperty (IDs::sizeRatio).isDouble());
    EXPECT_EQ ((double) tree.getProperty (IDs::sizeRatio), 1.0);
    EXPECT_FALSE (file.getParentDirectory().exists());

    // Neither constructing nor destroying a processor writes the file.
    {
        BrasqUpmixAudioProcessor processor;
    }
    EXPECT_FALSE (file.getParentDirectory().exists());
}

TEST_F (PreferencesFile, ContentsDecideTheTree)
{
    struct Case
    {
        const char* text;
        const char* expectedType;
        juce::var expectedSizeRatio;
    };

    const Case cases[] = {
        { "<PREFERENCES sizeRatio=\"0.5\"/>", "PREFERENCES", 0.5 },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PREFERENCES sizeRatio=\"1.5\"/>\r\n", "PREFERENCES", 1.5 },
        { "<PREFERENCES sizeRatio=\"0.5/>", "PREFERENCES", 1.0 },
        { "<PREFERENCES><A></PREFERENCES>", "PREFERENCES", 1.0 },
        { "", "PREFERENCES", 1.0 },
        { "not xml at all", "PREFERENCES", 1.0 },
        { "<OTHER sizeRatio=\"2\"/>", "OTHER", 2.0 },
        { "<PREFERENCES/>", "PREFERENCES", juce::var() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        write (c.text);
        const auto tree = loadOrCreatePreferences();
        EXPECT_EQ (tree.getType().toString(), c.expectedType);

        if (c.expectedSizeRatio.isVoid())
            EXPECT_FALSE (tree.hasProperty (IDs::sizeRatio));
        else
            EXPECT_EQ ((double) tree.getProperty (IDs::sizeRatio), (double) c.expectedSizeRatio);
    }
}

TEST_F (PreferencesFile, ProcessorLoadsThemAtConstruction)
{
    write ("<PREFERENCES sizeRatio=\"0.5\"/>");
    BrasqUpmixAudioProcessor processor;
    EXPECT_EQ ((double) processor.getPrefs().getProperty (IDs::sizeRatio), 0.5);
    EXPECT_EQ (file.loadFileAsString(), "<PREFERENCES sizeRatio=\"0.5\"/>");
}
