#include "PluginEditor.h"
#include "Preferences.h"
#include "ScratchFolder.h"
#include "SharedConstants.h"

#include <gtest/gtest.h>

namespace
{
// Every test works on a preferences file in a fresh temporary folder; the
// machine's real preferences file is never touched.
struct PluginEditorTest : public ::testing::Test
{
    ~PluginEditorTest() override
    {
        folder.deleteRecursively();
    }

    void storeRatio (const juce::String& attributeText)
    {
        ASSERT_TRUE (preferencesFile.create().wasOk());
        ASSERT_TRUE (preferencesFile.replaceWithText ("<PREFERENCES" + attributeText + "/>"));
    }

    double storedRatio() const
    {
        const auto xml = juce::XmlDocument::parse (preferencesFile);
        return xml != nullptr ? xml->getDoubleAttribute (IDs::sizeRatio, -1.0) : -1.0;
    }

    std::unique_ptr<juce::AudioProcessorEditor> openEditor (BrasqUpmixAudioProcessor& p)
    {
        return std::unique_ptr<juce::AudioProcessorEditor> (p.createEditor());
    }

    const juce::File folder { makeScratchFolder ("lumeno-editor-test") };
    // Two folders that do not exist yet: closing the window must create them.
    const juce::File preferencesFile { folder.getChildFile ("BrasqAudio/Preferences/lumeno_preferences.xml") };
    const ScopedPreferencesFileRedirect redirect { preferencesFile };
};

const auto singlePrecision = [] (double v)
{ return (double) (float) v; };
} // namespace

TEST_F (PluginEditorTest, NoFileOpensAtDesignSizeAndWritesDefaultOnClose)
{
    ASSERT_FALSE (preferencesFile.getParentDirectory().exists());
    BrasqUpmixAudioProcessor processor;

    auto editor = openEditor (processor);
    EXPECT_EQ (editor->getWidth(), 950);
    EXPECT_EQ (editor->getHeight(), 622);
    EXPECT_FALSE (preferencesFile.exists()) << "nothing is written while the window is open";

    editor.reset();

    ASSERT_TRUE (preferencesFile.existsAsFile());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (preferencesFile.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<PREFERENCES sizeRatio=\"1.0\"/>\r\n");

    // No temporary file is left beside it.
    EXPECT_EQ (preferencesFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (PluginEditorTest, StoredRatioSetsTheInitialSize)
{
    struct Case
    {
        juce::String attribute;
        int width, height;
        double storedAfterClose;
    };

    const Case cases[] {
        { " sizeRatio=\"0.5\"", 475, 311, 0.5 },
        { " sizeRatio=\"0.699999988079071\"", 664, 435, singlePrecision (664.0 / 950.0) },
        { " sizeRatio=\"1.25\"", 1187, 777, singlePrecision (1187.0 / 950.0) },
        { " sizeRatio=\"2\"", 1900, 1244, 2.0 },
        { " sizeRatio=\"8\"", 7600, 4976, 8.0 }, // the largest kept
        // Unusable values open at the design size.
        { "", 950, 622, 1.0 },
        { " sizeRatio=\"large\"", 950, 622, 1.0 },
        { " sizeRatio=\"0\"", 950, 622, 1.0 },
        { " sizeRatio=\"-0.75\"", 950, 622, 1.0 },
        { " sizeRatio=\"0.01\"", 950, 622, 1.0 },
        { " sizeRatio=\"0.499\"", 950, 622, 1.0 },
        { " sizeRatio=\"8.001\"", 950, 622, 1.0 },
        { " sizeRatio=\"1e300\"", 950, 622, 1.0 },
        { " sizeRatio=\"nan\"", 950, 622, 1.0 },
        { " sizeRatio=\"8.5\"", 950, 622, 1.0 },
        // Exponents too long for the number parser's int.
        { " sizeRatio=\"1e99999999999\"", 950, 622, 1.0 },
        { " sizeRatio=\"5e-99999999999\"", 950, 622, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute.toStdString());
        storeRatio (c.attribute);
        BrasqUpmixAudioProcessor processor;

        auto editor = openEditor (processor);
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);

        // Closing without a resize still rewrites the file from the window's size.
        editor.reset();
        EXPECT_DOUBLE_EQ (storedRatio(), c.storedAfterClose);
    }
}

TEST_F (PluginEditorTest, ResizeScalesTheMainEditorAndStoresTheRatio)
{
    BrasqUpmixAudioProcessor processor;
    auto editor = openEditor (processor);
    auto* main = dynamic_cast<MainEditor*> (editor->getChildComponent (0));
    ASSERT_NE (main, nullptr);

    for (auto [width, expected] : { std::pair { 1425, 1.5 }, { 665, singlePrecision (0.7) }, { 950, 1.0 } })
    {
        editor->setSize (width, (int) (width * 622.0 / 950.0));

        EXPECT_EQ ((double) processor.getPrefs()[IDs::sizeRatio], expected) << width;
        EXPECT_EQ (main->getBounds(), juce::Rectangle<int> (0, 0, 950, 622));
        EXPECT_EQ (main->getTransform(), juce::AffineTransform::scale ((float) width / 950.0f));
    }

    editor->setSize (1425, 933);
    editor.reset();
    EXPECT_DOUBLE_EQ (storedRatio(), 1.5);
}

TEST_F (PluginEditorTest, ConstrainerHoldsMinimumWidthAndAspectRatio)
{
    BrasqUpmixAudioProcessor processor;
    auto editor = openEditor (processor);

    EXPECT_TRUE (editor->isResizable());
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 950.0 / 622.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), 475);

    // Dragging the corner far below the minimum stops at 475 x 311.
    editor->setBoundsConstrained ({ 0, 0, 200, 100 });
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 475, 311));
    EXPECT_EQ ((double) processor.getPrefs()[IDs::sizeRatio], 0.5);

    // Dragging only the right edge: the height follows the width.
    editor->setBoundsConstrained ({ 0, 0, 1425, 311 });
    EXPECT_EQ (editor->getWidth(), 1425);
    EXPECT_EQ (editor->getHeight(), 933);

    // There is no maximum.
    editor->setBoundsConstrained ({ 0, 0, 4750, 933 });
    EXPECT_EQ (editor->getWidth(), 4750);
}

TEST_F (PluginEditorTest, LastWindowClosedDecidesTheStoredScale)
{
    BrasqUpmixAudioProcessor processorA;
    BrasqUpmixAudioProcessor processorB;

    auto editorA = openEditor (processorA);
    auto editorB = openEditor (processorB);
    editorA->setSize (1425, 933);
    editorB->setSize (665, 435);

    editorA.reset();
    EXPECT_DOUBLE_EQ (storedRatio(), 1.5);
    editorB.reset();
    EXPECT_DOUBLE_EQ (storedRatio(), singlePrecision (0.7));

    // A window opened afterwards in A starts at B's scale.
    editorA = openEditor (processorA);
    EXPECT_EQ (editorA->getWidth(), 664);
    EXPECT_EQ (editorA->getHeight(), 435);
}

// Where only the common folder holds a file (written there by an older
// build), the window opens at its scale and closing writes the user's file.
TEST_F (PluginEditorTest, CommonFileGivesTheScaleWhenTheUsersIsMissing)
{
    const auto commonFile = folder.getChildFile ("common/lumeno_preferences.xml");
    ASSERT_TRUE (commonFile.create().wasOk());
    ASSERT_TRUE (commonFile.replaceWithText ("<PREFERENCES sizeRatio=\"0.5\"/>"));
    const ScopedPreferencesFileRedirect withCommon { preferencesFile, commonFile };

    BrasqUpmixAudioProcessor processor;
    auto editor = openEditor (processor);
    EXPECT_EQ (editor->getWidth(), 475);
    EXPECT_EQ (editor->getHeight(), 311);
    editor->setSize (1425, 933);
    editor.reset();

    EXPECT_DOUBLE_EQ (storedRatio(), 1.5);
    EXPECT_EQ (commonFile.loadFileAsString(), "<PREFERENCES sizeRatio=\"0.5\"/>");
}
