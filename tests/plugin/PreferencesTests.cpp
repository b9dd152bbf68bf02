#include "PluginProcessor.h"
#include "Preferences.h"
#include "ScratchFolder.h"
#include "SharedConstants.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

    // The bytes as they are, which need not be valid UTF-8.
    void write (const char* bytes)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (bytes, std::strlen (bytes)));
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

    // Redirected for the tests, with no common file: the real paths are
    // built beside it. On Linux the common folder is writable only by root,
    // so the file lives in the user's folder and the common one is only read.
    const auto redirected = getPreferencesFile();
    EXPECT_EQ (getCommonPreferencesFile(), juce::File());
    {
        ScopedPreferencesFileRedirect none { juce::File() };
        const auto names = "Lumeno Music Upmixer/Preferences/lumeno_preferences.xml";
        const auto user = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
        EXPECT_EQ (getPreferencesFile(), user.getChildFile ("BrasqAudio").getChildFile (names));
        EXPECT_EQ (getCommonPreferencesFile(), vendor.getChildFile (names));
    }
    EXPECT_EQ (getPreferencesFile(), redirected);
    EXPECT_NE (redirected.getFullPathName(), vendor.getFullPathName());
}

// The common file is read only while the user's is missing: a user's file
// that cannot be read still gives the defaults.
TEST (PreferencesPath, CommonFileStandsInForAMissingUserFile)
{
    const auto folder = makeScratchFolder ("lumeno-prefs-fallback");
    const auto userFile = folder.getChildFile ("user/lumeno_preferences.xml");
    const auto commonFile = folder.getChildFile ("common/lumeno_preferences.xml");
    const ScopedPreferencesFileRedirect redirect { userFile, commonFile };

    struct Case
    {
        const char* user; // nullptr: no file
        const char* common;
        double expectedSizeRatio;
    };

    const Case cases[] = {
        { nullptr, "<PREFERENCES sizeRatio=\"0.75\"/>", 0.75 },
        { "<PREFERENCES sizeRatio=\"1.5\"/>", "<PREFERENCES sizeRatio=\"0.75\"/>", 1.5 },
        { "not xml", "<PREFERENCES sizeRatio=\"0.75\"/>", 1.0 },
        { nullptr, "not xml", 1.0 },
        { nullptr, "<!DOCTYPE p [<!ENTITY a \"&xa;\">]><PREFERENCES sizeRatio=\"&a;\"/>", 1.0 },
        { nullptr, nullptr, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.user != nullptr ? c.user : "-") + " / " + (c.common != nullptr ? c.common : "-"));
        userFile.getParentDirectory().deleteRecursively();
        commonFile.getParentDirectory().deleteRecursively();

        for (const auto& [file, text] : { std::pair { userFile, c.user }, std::pair { commonFile, c.common } })
            if (text != nullptr)
                ASSERT_TRUE (file.create().wasOk() && file.replaceWithText (text));

        EXPECT_EQ ((double) loadOrCreatePreferences().getProperty (IDs::sizeRatio), c.expectedSizeRatio);
        EXPECT_EQ (userFile.exists(), c.user != nullptr) << "reading writes nothing";
    }

    folder.deleteRecursively();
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
        // Only the scale is kept, and only as a number the window opens at.
        { "<OTHER sizeRatio=\"2\"><PREFERENCES sizeRatio=\"3\"/></OTHER>", "PREFERENCES", 2.0 },
        { "<PREFERENCES/>", "PREFERENCES", juce::var() },
        { "<PREFERENCES base64:x=\"-1.\" sizeRatio=\"1.5\"/>", "PREFERENCES", 1.5 },
        { "<PREFERENCES base64:sizeRatio=\"2000000000.\"/>", "PREFERENCES", juce::var() },
        { "<PREFERENCES sizeRatio=\"8\"/>", "PREFERENCES", 8.0 },
        { "<PREFERENCES sizeRatio=\"8.001\"/>", "PREFERENCES", juce::var() },
        { "<PREFERENCES sizeRatio=\"0.4999\"/>", "PREFERENCES", juce::var() },
        { "<PREFERENCES sizeRatio=\"nan\"/>", "PREFERENCES", juce::var() },
        { "<PREFERENCES sizeRatio=\" 1.5\"/>", "PREFERENCES", juce::var() },
        { "<PREFERENCES sizeRatio=\"1e99999\"/>", "PREFERENCES", juce::var() },
        { "\xef\xbb\xbf<PREFERENCES sizeRatio=\"1.5\"/>", "PREFERENCES", 1.5 },
        // Refused whole, as missing files are.
        { "<!DOCTYPE Preferences [<!ENTITY a \"&xa;\">]><Preferences sizeRatio=\"&a;\"/>", "PREFERENCES", 1.0 },
        { "<!DOCTYPE PREFERENCES SYSTEM \"/dev/zero\"><PREFERENCES sizeRatio=\"&a;\"/>", "PREFERENCES", 1.0 },
        { "<PREFERENCES sizeRatio=\"1\x80\"/>", "PREFERENCES", 1.0 },
        // Markup hidden in overlong forms, which the parser reads as '<'.
        { "\xc0\xbc!DOCTYPE p [\xc0\xbc!ENTITY a \"&xa;\">]><PREFERENCES sizeRatio=\"&a;\"/>", "PREFERENCES", 1.0 },
        { "\xc0\xbc!DOCTYPE p [\xc0\xbc!ENTITY a \"2\">]><PREFERENCES sizeRatio=\"&a;\"/>", "PREFERENCES", 1.0 },
        { "<PREFERENCES sizeRatio=\"0.5\">\xe0\x80\xbc"
          "a/></PREFERENCES>",
          "PREFERENCES",
          1.0 },
        { "<PREFERENCES sizeRatio=\"0.5\" x=\"\xed\xa0\x80\"/>", "PREFERENCES", 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        write (c.text);
        const auto tree = loadOrCreatePreferences();
        EXPECT_EQ (tree.getType().toString(), c.expectedType);

        EXPECT_EQ (tree.getNumChildren(), 0);

        if (c.expectedSizeRatio.isVoid())
            EXPECT_EQ (tree.getNumProperties(), 0);
        else
        {
            EXPECT_EQ (tree.getNumProperties(), 1);
            EXPECT_EQ ((double) tree.getProperty (IDs::sizeRatio), (double) c.expectedSizeRatio);
        }
    }
}

TEST_F (PreferencesFile, ProcessorLoadsThemAtConstruction)
{
    write ("<PREFERENCES sizeRatio=\"0.5\"/>");
    BrasqUpmixAudioProcessor processor;
    EXPECT_EQ ((double) processor.getPrefs().getProperty (IDs::sizeRatio), 0.5);
    EXPECT_EQ (file.loadFileAsString(), "<PREFERENCES sizeRatio=\"0.5\"/>");
}

// A file of exactly the largest size is read; one byte more is refused.
TEST_F (PreferencesFile, SizeAtTheLimit)
{
    const juce::String element ("<PREFERENCES sizeRatio=\"0.5\"/>");

    for (const auto extra : { 0, 1 })
    {
        SCOPED_TRACE (extra);
        write (element + juce::String::repeatedString (" ", (int) maximumPreferencesFileBytes - element.length() + extra));
        ASSERT_EQ (file.getSize(), (juce::int64) maximumPreferencesFileBytes + extra);
        EXPECT_EQ ((double) loadOrCreatePreferences().getProperty (IDs::sizeRatio), extra == 0 ? 0.5 : 1.0);
    }
}

// Only a regular file is read, and it is opened without blocking: a FIFO (or
// a link to one) at the path, which a plain open would wait on for ever, and
// a folder count as missing files do.
TEST_F (PreferencesFile, OnlyARegularFileIsRead)
{
    const auto folder = file.getParentDirectory();
    const auto fifo = folder.getSiblingFile ("lumeno-prefs-fifo");

    struct Case
    {
        const char* name;
        std::function<bool()> make;
    };

    const Case cases[] = {
        { "FIFO", [&]
          { return mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0; } },
        { "link to a FIFO", [&]
          { return mkfifo (fifo.getFullPathName().toRawUTF8(), 0600) == 0 && fifo.createSymbolicLink (file, true); } },
        { "folder", [&]
          { return file.createDirectory().wasOk(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        folder.deleteRecursively();
        fifo.deleteFile();
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (c.make());

        // Read on a thread of its own: if the read blocks, a writer that
        // opens the FIFO lets it end, and the test fails instead of hanging.
        auto read = std::async (std::launch::async, []
                                { return loadOrCreatePreferences(); });

        if (read.wait_for (std::chrono::seconds (60)) != std::future_status::ready)
        {
            ADD_FAILURE() << "reading the preferences blocks";
            ::close (::open ((c.name == std::string ("FIFO") ? file : fifo).getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));
            read.wait();
        }

        const auto tree = read.get();
        EXPECT_EQ (tree.getType(), IDs::PREFERENCES);
        EXPECT_EQ ((double) tree.getProperty (IDs::sizeRatio), 1.0);
    }

    fifo.deleteFile();
}

// A file larger than any the editor writes is refused without being read
// whole; a window closing later replaces a refused file with a sound one.
TEST_F (PreferencesFile, RefusedFileIsReplacedWhenAWindowCloses)
{
    const auto padded = "<PREFERENCES sizeRatio=\"0.5\"/>" + juce::String::repeatedString (" ", (int) maximumPreferencesFileBytes);

    for (const auto& text : { padded, juce::String ("<!DOCTYPE p [<!ENTITY a \"&xa;\">]><PREFERENCES sizeRatio=\"&a;\"/>") })
    {
        write (text);
        BrasqUpmixAudioProcessor processor;
        EXPECT_EQ ((double) processor.getPrefs().getProperty (IDs::sizeRatio), 1.0);

        delete processor.createEditor();

        const auto written = juce::XmlDocument::parse (file);
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getTagName(), "PREFERENCES");
        EXPECT_EQ (written->getDoubleAttribute ("sizeRatio"), 1.0);
    }
}

// Whatever a user or an earlier build left in the file, the file a window
// writes on closing reads back: the next window opens at the same size, and
// closing it writes the same file again.
TEST_F (PreferencesFile, WhatAWindowWritesReadsBack)
{
    const auto accented = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 300);

    struct Case
    {
        const char* name;
        juce::String text;
        int width;
    };

    const Case cases[] = {
        { "300 accented letters beside the scale", "<PREFERENCES x=\"" + accented + "\" sizeRatio=\"1.25\"/>", 1187 },
        { "the same as an earlier build wrote them back", "<PREFERENCES x=\"" + juce::String::repeatedString ("&#233;", 300) + "\" sizeRatio=\"1.25\"/>", 1187 },
        { "a base64 attribute", "<PREFERENCES base64:x=\"-1.\" sizeRatio=\"1.5\"/>", 1425 },
        { "another root with a child", "<OTHER sizeRatio=\"0.75\"><a b=\"1\"/></OTHER>", 712 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        write (c.text);
        BrasqUpmixAudioProcessor processor;

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_EQ (editor->getWidth(), c.width);
        editor.reset();
        const auto written = file.loadFileAsString();

        // The file holds the window's single-precision scale.
        EXPECT_EQ ((float) (double) loadOrCreatePreferences().getProperty (IDs::sizeRatio), (float) c.width / 950.0f) << written;

        editor.reset (processor.createEditor());
        EXPECT_EQ (editor->getWidth(), c.width);
        editor.reset();
        EXPECT_EQ (file.loadFileAsString(), written);
    }
}
