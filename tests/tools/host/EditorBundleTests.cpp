// The real Lumeno.vst3's editor in a real window: the offline host opens it
// through the bundle under a virtual X server, saves a picture, resizes and
// closes it, in a separate process so that a crash or a leak report fails
// the test.

#include "ChildRun.h"
#include "ScratchFolder.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
const juce::File hostTool { LUMENO_HOST_TOOL };
const juce::File bundle { LUMENO_VST3_BUNDLE };
const juce::File sourceFolder { LUMENO_SOURCE_FOLDER };

constexpr int runTimeoutMs = 300000;

// The plug-in writes the machine's preferences file when its window closes;
// the test puts back whatever was there before, folders included.
class PreservedFile
{
public:
    explicit PreservedFile (const juce::File& f)
        : file (f)
        , existed (f.existsAsFile())
    {
        if (existed)
            file.loadFileAsData (content);

        for (auto folder = file.getParentDirectory(); ! folder.exists(); folder = folder.getParentDirectory())
            createdFolder = folder;
    }

    ~PreservedFile()
    {
        if (existed)
            file.replaceWithData (content.getData(), content.getSize());
        else
            file.deleteFile();

        if (createdFolder != juce::File())
            createdFolder.deleteRecursively();
    }

private:
    juce::File file;
    bool existed;
    juce::MemoryBlock content;
    juce::File createdFolder;
};

// Linux path of the preferences file: the user's application data folder.
juce::File machinePreferencesFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("BrasqAudio/Lumeno Music Upmixer/Preferences/lumeno_preferences.xml");
}

// Runs the host's editor command on the bundle under a virtual X server
// whose screen has the given size; with a home folder, the plug-in keeps its
// preferences file there instead of in the machine's. The server does not
// reset when the tool leaves (see tests/CMakeLists.txt), so that xvfb-run
// reports the tool's own exit status.
ChildRun runEditor (const juce::StringArray& options, const juce::String& screen = "1600x1200", const juce::File& home = {})
{
    juce::StringArray command;

    if (home != juce::File())
        command.addArray ({ "env", "HOME=" + home.getFullPathName() });

    command.addArray ({ "xvfb-run", "-a", "-s", "-screen 0 " + screen + "x24 -noreset", hostTool.getFullPathName(), "editor", bundle.getFullPathName() });
    command.addArray (options);

    return runChild (command, runTimeoutMs);
}

// "950 x 622" from "editor opened at 950 x 622, ...".
juce::String openedSize (const ChildRun& run)
{
    return run.output.fromFirstOccurrenceOf ("editor opened at ", false, false).upToFirstOccurrenceOf (",", false, false);
}

bool isNear (juce::Colour actual, juce::Colour expected, int tolerance = 6)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

// Each test gets a scratch folder, which is also the home folder of every run
// of the tool, so that the plug-in keeps its preferences there: suites run at
// once on one machine do not share them. The machine's preferences file is
// left as it was all the same.
struct EditorRuns : public ::testing::Test
{
    const juce::File folder { makeScratchFolder ("lumeno-editor-bundle") };
    const PreservedFile preferences { machinePreferencesFile() };

    ~EditorRuns() override { folder.deleteRecursively(); }
};

struct EditorBundle : public EditorRuns, public ::testing::WithParamInterface<std::tuple<const char*, int, int>>
{
};
} // namespace

TEST_P (EditorBundle, OpensPaintsResizesAndClosesThroughTheBundle)
{
    const auto [scaleText, width, height] = GetParam();
    const auto scale = juce::String (scaleText).getFloatValue();
    const auto png = folder.getChildFile ("editor.png");

    const auto run = runEditor ({ "--scale", scaleText, "--png", png.getFullPathName(), "--resize", "0.75" }, "1600x1200", folder);
    ASSERT_TRUE (run.started);
    ASSERT_EQ (run.exitCode, 0u) << run.output;
    EXPECT_TRUE (run.output.contains ("shown at " + juce::String (width) + " x " + juce::String (height))) << run.output;
    // Closed at the size it opened at, so that the stored scale stays.
    EXPECT_TRUE (run.output.contains ("resized to 712 x 466, closed at " + openedSize (run) + "\n")) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (image.isValid());
    ASSERT_EQ (image.getWidth(), width);
    ASSERT_EQ (image.getHeight(), height);

    // Design coordinates scaled to the window: background, the three panels,
    // the white title word and the blue bypass button's background.
    const auto at = [&] (int x, int y)
    { return image.getPixelAt ((int) ((float) x * scale), (int) ((float) y * scale)); };
    const auto darkGrey = juce::Colour (0xFF424242);
    const auto lightBlack = juce::Colour (0xFF2D2D2D);

    EXPECT_TRUE (isNear (at (2, 300), darkGrey));
    EXPECT_TRUE (isNear (at (545, 300), darkGrey));
    EXPECT_TRUE (isNear (at (8, 300), lightBlack));
    EXPECT_TRUE (isNear (at (142, 96), lightBlack));
    EXPECT_TRUE (isNear (at (680, 300), lightBlack));

    int whiteInTitle = 0;
    for (int y = 4; y < 44; ++y)
        for (int x = 16; x < 90; ++x)
            whiteInTitle += at (x, y).getBrightness() > 0.9f ? 1 : 0;
    EXPECT_GT (whiteInTitle, 10);
}

INSTANTIATE_TEST_SUITE_P (Scales,
                          EditorBundle,
                          ::testing::Values (std::tuple { "1.0", 950, 622 }, std::tuple { "0.5", 475, 311 }),
                          [] (const auto& info)
                          { return "width" + std::to_string (std::get<1> (info.param)); });

TEST_F (EditorRuns, LeavesTheStoredScaleAsItFoundItUnlessToldToKeep)
{
    // The first run stores 0.5 on purpose; the second shows and resizes the
    // window at other scales and must leave 0.5 stored.
    const juce::StringArray runs[] = {
        { "--scale", "0.5", "--keep" },
        { "--scale", "1.0", "--resize", "0.75" },
    };

    for (const auto& options : runs)
    {
        const auto run = runEditor (options, "1600x1200", folder);
        ASSERT_EQ (run.exitCode, 0u) << run.output;
        const auto next = runEditor ({}, "1600x1200", folder);
        ASSERT_EQ (next.exitCode, 0u) << next.output;
        EXPECT_EQ (openedSize (next), "475 x 311") << options.joinIntoString (" ") << "\n"
                                                   << run.output << next.output;
    }
}

// The way out works: a screen of exactly the suggested size (the window's
// own, at scale 4) holds the whole picture.
TEST_F (EditorRuns, PictureOfAWindowLargerThanTheScreenIsRefusedWithTheWayOut)
{
    const auto png = folder.getChildFile ("big.png");
    const juce::StringArray options { "--scale", "4", "--png", png.getFullPathName() };
    const auto run = runEditor (options, "1280x1024", folder);
    ASSERT_TRUE (run.started);
    EXPECT_EQ (run.exitCode, 1u) << run.output;
    EXPECT_TRUE (run.output.contains ("(3800 x 2488) does not fit the display (1280 x 1024)")) << run.output;
    ASSERT_TRUE (run.output.contains ("xvfb-run -a -s \"-screen 0 3800x2488x24\"")) << run.output;
    EXPECT_FALSE (png.exists());

    const auto advised = runEditor (options, "3800x2488", folder);
    ASSERT_EQ (advised.exitCode, 0u) << advised.output;
    const auto image = juce::ImageFileFormat::loadFrom (png);
    EXPECT_EQ (image.getWidth(), 3800);
    EXPECT_EQ (image.getHeight(), 2488);
}

// The host accepts scales up to the largest the editor keeps: a window closed
// at it opens at it again (the smallest, 0.5, is kept in the test above).
// The preferences file lives in the test's own home folder.
TEST_F (EditorRuns, LargestScaleTheHostAcceptsIsKeptByTheEditor)
{
    const auto run = runEditor ({ "--scale", "8", "--keep" }, "1600x1200", folder);
    ASSERT_EQ (run.exitCode, 0u) << run.output;
    EXPECT_TRUE (run.output.contains ("shown at 7600 x 4976, closed at 7600 x 4976\n")) << run.output;
    ASSERT_TRUE (folder.getChildFile (".config/BrasqAudio/Lumeno Music Upmixer/Preferences/lumeno_preferences.xml").existsAsFile());

    const auto next = runEditor ({}, "1600x1200", folder);
    ASSERT_EQ (next.exitCode, 0u) << next.output;
    EXPECT_EQ (openedSize (next), "7600 x 4976") << next.output;
}

// The README's picture command gives the README's picture, byte for byte:
// the tool moves the pointer off the window before it draws, so no hover
// text shows wherever the virtual screen put the pointer (its centre, over
// the window). The bytes hold on machines with the same packages: the
// editor draws with its own fonts and the class library's renderer, and the
// class library's PNG writer is deterministic. After a change of the
// editor's look, make docs/editor.png again with that command.
TEST_F (EditorRuns, ReadmePictureCommandGivesTheReadmePicture)
{
    const auto readme = sourceFolder.getChildFile ("README.md").loadFileAsString();
    ASSERT_TRUE (readme.contains ("xvfb-run -a lumeno-host editor \"$bundle\" --scale 1.0 --png out/editor.png\n"));
    ASSERT_TRUE (readme.contains ("![The Lumeno editor at scale 1.0](docs/editor.png)"));

    // xvfb-run -a's own screen, 1280 x 1024 at 24 bits, with -noreset.
    const auto png = folder.getChildFile ("editor.png");
    const auto run = runEditor ({ "--scale", "1.0", "--png", png.getFullPathName() }, "1280x1024", folder);
    ASSERT_EQ (run.exitCode, 0u) << run.output;

    juce::MemoryBlock made, shown;
    ASSERT_TRUE (png.loadFileAsData (made));
    ASSERT_TRUE (sourceFolder.getChildFile ("docs/editor.png").loadFileAsData (shown));

    if (made != shown)
    {
        // Where they differ, for the report.
        const auto a = juce::ImageFileFormat::loadFrom (made.getData(), made.getSize());
        const auto b = juce::ImageFileFormat::loadFrom (shown.getData(), shown.getSize());
        int differing = 0;
        juce::Rectangle<int> area;

        for (int y = 0; y < std::min (a.getHeight(), b.getHeight()); ++y)
            for (int x = 0; x < std::min (a.getWidth(), b.getWidth()); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                {
                    area = differing++ == 0 ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
                }

        ADD_FAILURE() << "the picture differs from docs/editor.png: " << made.getSize() << " bytes against " << shown.getSize() << ", "
                      << a.getWidth() << " x " << a.getHeight() << " against " << b.getWidth() << " x " << b.getHeight() << ", "
                      << differing << " pixels differ within " << area.toString();
    }
}
