#include "GuardedXml.h"
#include "ParameterLayout.h"
#include "PluginProcessor.h"
#include "Preferences.h"
#include "ProcessorTestSupport.h"
#include "SavedStateFixtures.h"
#include "SharedConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

using namespace testsupport;

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356;

// A state block around the given bytes, taken as they are.
juce::MemoryBlock makeBlock (juce::uint32 magic, juce::int32 length, const std::string& text, bool terminate = true)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt (length);
    out.write (text.data(), text.size());

    if (terminate)
        out.writeByte (0);

    return out.getMemoryBlock();
}

juce::MemoryBlock makeBlock (const std::string& text)
{
    return makeBlock (stateMagic, (juce::int32) text.size(), text);
}

// A processor with every parameter away from its default.
void changeEveryParameter (BrasqUpmixAudioProcessor& processor)
{
    float gain = -42.5f;
    for (const auto& id : ParameterIDs::gains)
        setParameter (processor, id, gain += 5.3f);

    setParameter (processor, "Rf Mute", 1.0f);
    setParameter (processor, "Ls Mute", 1.0f);
    setParameter (processor, "Lf Solo", 1.0f);
    setParameter (processor, "LFE Solo", 1.0f);
    setParameter (processor, "Bypass", 1.0f);
}

// Counts the listener calls that a restore causes.
struct ChangeCounter : juce::AudioProcessorValueTreeState::Listener
{
    void parameterChanged (const juce::String&, float) override { ++calls; }
    int calls = 0;
};
} // namespace

TEST (SavedState, BlockLayout)
{
    BrasqUpmixAudioProcessor processor;
    changeEveryParameter (processor);
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const char*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), stateMagic);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    EXPECT_EQ ((size_t) text.getNumBytesAsUTF8(), block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters "));
    EXPECT_TRUE (text.endsWith ("</Parameters>"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.contains ("numSolos=\"2\""));
    EXPECT_TRUE (text.contains ("<linkStateIn/><linkStateLR/><linkStateLsRs/><numSolos/>"));
}

TEST (SavedState, RoundTripRestoresEveryValueAndRootAttributes)
{
    BrasqUpmixAudioProcessor source;
    changeEveryParameter (source);
    source.valueTreeState.state.setProperty ("linkStateLR", true, nullptr);
    const auto block = saveState (source);

    BrasqUpmixAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (allParameterValues (restored), allParameterValues (source));
    EXPECT_EQ (restored.getNumSolos(), 2);
    EXPECT_EQ ((int) restored.valueTreeState.state.getProperty ("numSolos"), 2);
    EXPECT_TRUE ((bool) restored.valueTreeState.state.getProperty ("linkStateLR"));
    EXPECT_FALSE (restored.valueTreeState.state.hasProperty ("linkStateIn"));

    // The same block again changes nothing.
    ChangeCounter counter;
    for (auto* parameter : restored.getParameters())
        restored.valueTreeState.addParameterListener (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID(), &counter);

    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (counter.calls, 0);
    EXPECT_EQ (restored.getNumSolos(), 2);

    for (auto* parameter : restored.getParameters())
        restored.valueTreeState.removeParameterListener (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID(), &counter);
}

// States that the plug-in saved before its restore was rebuilt (see
// SavedStateFixtures.h) restore to the values that build gave them, and save
// the same bytes again.
TEST (SavedState, FixturesRestoreToTheSameValuesAndSaveTheSameBytes)
{
    for (const auto& fixture : savedstatefixtures::fixtures)
    {
        SCOPED_TRACE (fixture.name);
        const auto block = makeBlock (fixture.text);
        BrasqUpmixAudioProcessor processor;
        processor.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (allParameterValues (processor), std::vector<float> (fixture.values.begin(), fixture.values.end()));
        EXPECT_EQ (saveState (processor), block);

        // Saved again after another restore of its own bytes.
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (saveState (processor), block);
    }
}

TEST (SavedState, SaveRightAfterAChangeCarriesTheNewValue)
{
    BrasqUpmixAudioProcessor source;
    setParameter (source, "C Gain", -7.5f);
    const auto block = saveState (source);

    BrasqUpmixAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (getParameter (restored, "C Gain"), -7.5f);
}

TEST (SavedState, RejectedBlocksLeaveParametersUnchanged)
{
    BrasqUpmixAudioProcessor source;
    changeEveryParameter (source);
    const auto good = saveState (source);
    const juce::String goodText (juce::CharPointer_UTF8 (static_cast<const char*> (good.getData()) + 8));

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };

    std::vector<Case> cases;

    for (size_t size = 0; size <= 8; ++size)
        cases.push_back ({ "short block", juce::MemoryBlock (good.getData(), size) });

    cases.push_back ({ "wrong magic", makeBlock (stateMagic ^ 1u, (juce::int32) good.getSize() - 9, goodText.toStdString()) });
    cases.push_back ({ "length 0", makeBlock (stateMagic, 0, goodText.toStdString()) });
    cases.push_back ({ "negative length", makeBlock (stateMagic, -5, goodText.toStdString()) });
    cases.push_back ({ "unterminated quote", makeBlock ("<Parameters><PARAM id=\"C Gain\" value=\"3/></Parameters>") });
    cases.push_back ({ "mismatched tags", makeBlock ("<Parameters><PARAM id=\"C Gain\" value=\"3\"></Parameters>") });
    cases.push_back ({ "text left open", makeBlock ("<Parameters>text") });
    cases.push_back ({ "truncated character reference", makeBlock ("<Parameters>&#x") });
    cases.push_back ({ "stray UTF-8 continuation bytes", makeBlock ("<Parameters><PARAM id=\"Lf\xa3\xa6olo\" value=\"1\"/></Parameters>") });
    cases.push_back ({ "too many elements", makeBlock ("<Parameters>" + juce::String::repeatedString ("<a>", 300).toStdString()) });
    cases.push_back ({ "very deep nesting", makeBlock ("<Parameters>" + juce::String::repeatedString ("<a>", 200000).toStdString()) });
    cases.push_back ({ "entity declared in a document type", makeBlock ("<!DOCTYPE Parameters [<!ENTITY a \"&xa;\">]><Parameters><PARAM id=\"C Gain\" value=\"&a;\"/></Parameters>") });
    cases.push_back ({ "external document type", makeBlock ("<!DOCTYPE Parameters SYSTEM \"/dev/zero\"><Parameters/>") });
    cases.push_back ({ "too many attributes", makeBlock ("<Parameters" + juce::String::repeatedString (" a=\"\"", 1100).toStdString() + "/>") });
    cases.push_back ({ "too many references", makeBlock ("<Parameters a=\"" + juce::String::repeatedString ("&amp;", 300).toStdString() + "\"/>") });
    cases.push_back ({ "entity declared in overlong markup", makeBlock ("\xc0\xbc!DOCTYPE Parameters [\xc0\xbc!ENTITY a \"-6\">]><Parameters><PARAM id=\"C Gain\" value=\"&a;\"/></Parameters>") });
    cases.push_back ({ "element in overlong markup", makeBlock ("<Parameters>\xe0\x80\xbcPARAM id=\"C Gain\" value=\"-6\"/></Parameters>") });
    cases.push_back ({ "surrogate in a value", makeBlock ("<Parameters><PARAM id=\"C Gain\" value=\"-6\xed\xa0\x80\"/></Parameters>") });
    cases.push_back ({ "not xml", makeBlock ("hello") });
    cases.push_back ({ "zero byte at start of text", makeBlock (stateMagic, 20, {}) });
    cases.push_back ({ "preferences root", makeBlock ("<PREFERENCES sizeRatio=\"0.5\"/>") });
    cases.push_back ({ "other root", makeBlock (goodText.replace ("Parameters", "Settings").toStdString()) });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrasqUpmixAudioProcessor processor;
        setParameter (processor, "Rs Gain", 4.0f);
        setParameter (processor, "C Solo", 1.0f);
        const auto before = allParameterValues (processor);
        const auto stateBefore = processor.valueTreeState.state;

        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());

        EXPECT_EQ (allParameterValues (processor), before);
        EXPECT_EQ (processor.valueTreeState.state, stateBefore);
        EXPECT_EQ (processor.getNumSolos(), 1);
    }
}

TEST (SavedState, AcceptedVariants)
{
    struct Case
    {
        const char* name;
        std::string text;
        juce::int32 lengthExtra;
        float expectedCGain;
    };

    const Case cases[] = {
        { "lower-case root", "<parameters><PARAM id=\"C Gain\" value=\"3.5\"/></parameters>", 0, 3.5f },
        { "length beyond the data", "<Parameters><PARAM id=\"C Gain\" value=\"-2\"/></Parameters>", 1000, -2.0f },
        { "no declaration, no appended children", "<Parameters><PARAM id=\"C Gain\" value=\"1\"/></Parameters>", 0, 1.0f },
        { "comment and CDATA section", "<!-- c --><Parameters><![CDATA[x]]><PARAM id=\"C Gain\" value=\"1\"/></Parameters>", 0, 1.0f },
        { "overlong negative exponent", "<Parameters><PARAM id=\"C Gain\" value=\"-7e-77777777777\"/></Parameters>", 0, 0.0f },
        { "small exponent", "<Parameters><PARAM id=\"C Gain\" value=\"-25e-1\"/></Parameters>", 0, -2.5f },
        // Values that are no finite float count as missing: the default.
        { "overlong exponent", "<Parameters><PARAM id=\"C Gain\" value=\"1e00099999999999\"/></Parameters>", 0, 0.0f },
        { "nan", "<Parameters><PARAM id=\"C Gain\" value=\"nan\"/></Parameters>", 0, 0.0f },
        { "NaN with spaces", "<Parameters><PARAM id=\"C Gain\" value=\" NaN \"/></Parameters>", 0, 0.0f },
        { "inf", "<Parameters><PARAM id=\"C Gain\" value=\"inf\"/></Parameters>", 0, 0.0f },
        { "-inf", "<Parameters><PARAM id=\"C Gain\" value=\"-inf\"/></Parameters>", 0, 0.0f },
        { "beyond the float range", "<Parameters><PARAM id=\"C Gain\" value=\"1e39\"/></Parameters>", 0, 0.0f },
        { "largest float", "<Parameters><PARAM id=\"C Gain\" value=\"3.4e38\"/></Parameters>", 0, 12.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrasqUpmixAudioProcessor processor;
        const auto block = makeBlock (stateMagic, (juce::int32) c.text.size() + c.lengthExtra, c.text);
        processor.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_FLOAT_EQ (getParameter (processor, "C Gain"), c.expectedCGain);
        // Missing parameters fall back to their defaults.
        EXPECT_EQ (getParameter (processor, "Lf Gain"), 0.0f);
        EXPECT_TRUE (processor.valueTreeState.state.getType().toString().equalsIgnoreCase ("Parameters"));

        // What the host saves back restores the same value and carries no
        // non-finite text.
        const auto saved = saveState (processor);
        const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (saved.getData()) + 8));
        EXPECT_FALSE (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf")) << text;
        BrasqUpmixAudioProcessor reloaded;
        reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_FLOAT_EQ (getParameter (reloaded, "C Gain"), c.expectedCGain);
    }

    // A Solo restored from "nan" is off and not counted.
    {
        BrasqUpmixAudioProcessor processor;
        setParameter (processor, "Rs Solo", 1.0f);
        const auto block = makeBlock ("<Parameters><PARAM id=\"Rs Solo\" value=\"nan\"/><PARAM id=\"Lf Solo\" value=\"1\"/></Parameters>");
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (getParameter (processor, "Rs Solo"), 0.0f);
        EXPECT_EQ (processor.getNumSolos(), 1);
        EXPECT_EQ ((int) processor.valueTreeState.state.getProperty ("numSolos"), 1);
    }

    // A restored lower-case tree keeps its name in later saves, and the
    // appended children are not added back.
    BrasqUpmixAudioProcessor processor;
    const auto block = makeBlock ("<parameters/>");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    const auto saved = saveState (processor);
    const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (saved.getData()) + 8));
    EXPECT_TRUE (text.contains ("<parameters>")) << text;
    EXPECT_FALSE (text.contains ("linkStateIn"));
}

// A state is restored only when what the plug-in then saves restores too:
// the saved form has the declaration, a PARAM child for every parameter, the
// root attributes the processor and editor add, and escapes ("&#10;" for a
// line break). Each limit of the saved form at exactly the limit and one past
// it; every accepted state saves bytes that restore to the same bytes.
TEST (SavedState, RestoresOnlyWhatItCanRestoreAgainOnceSaved)
{
    // Marks in the saved form of a tree with nothing but the root: the
    // declaration (1 '<', 2 '='), the root's opening and closing tags, 21
    // PARAM children (1 '<', 2 '=' each) and four root attributes.
    const int baseElementMarks = 1 + 2 + 21;
    const int baseAttributeMarks = 2 + 4 + 2 * 21;

    struct Case
    {
        const char* name;
        std::string text;
        bool restored;
    };

    auto withElements = [] (int savedMarks)
    { return "<Parameters>" + juce::String::repeatedString ("<a/>", savedMarks - baseElementMarks).toStdString() + "</Parameters>"; };
    auto withEquals = [] (int savedMarks)
    { return "<Parameters x=\"" + std::string ((size_t) (savedMarks - baseAttributeMarks - 1), '=') + "\"/>"; };
    auto withLineBreaks = [] (int savedMarks)
    { return "<Parameters x=\"" + std::string ((size_t) savedMarks, '\n') + "\"/>"; };

    const Case cases[] = {
        { "saved '<' at the limit", withElements ((int) maximumXmlElementMarks), true },
        { "saved '<' one past the limit", withElements ((int) maximumXmlElementMarks + 1), false },
        { "saved '=' at the limit", withEquals ((int) maximumXmlAttributeMarks), true },
        { "saved '=' one past the limit", withEquals ((int) maximumXmlAttributeMarks + 1), false },
        { "line breaks saved as '&' at the limit", withLineBreaks ((int) maximumXmlEntityMarks), true },
        { "line breaks saved as '&' one past the limit", withLineBreaks ((int) maximumXmlEntityMarks + 1), false },
        { "1024 '=' in the text", "<Parameters x=\"" + std::string (1023, '=') + "\"/>", false },
        { "300 line breaks", "<Parameters x=\"" + std::string (300, '\n') + "\"/>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrasqUpmixAudioProcessor processor;
        setParameter (processor, "Rs Gain", 4.0f);
        const auto stateBefore = processor.valueTreeState.state;

        const auto block = makeBlock (c.text);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.valueTreeState.state != stateBefore, c.restored);

        if (! c.restored)
        {
            EXPECT_EQ (getParameter (processor, "Rs Gain"), 4.0f);
            continue;
        }

        // The editor adds the link toggles, a Solo adds the count.
        for (const auto* toggle : { "linkStateIn", "linkStateLR", "linkStateLsRs" })
            processor.valueTreeState.state.setProperty (toggle, true, nullptr);
        setParameter (processor, "C Solo", 1.0f);

        const auto saved = saveState (processor);
        BrasqUpmixAudioProcessor reloaded;
        reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (saveState (reloaded), saved);
        EXPECT_EQ (getParameter (reloaded, "C Solo"), 1.0f);
    }

    // A real project's state is far from every limit.
    BrasqUpmixAudioProcessor source;
    changeEveryParameter (source);
    for (const auto* toggle : { "linkStateIn", "linkStateLR", "linkStateLsRs" })
        source.valueTreeState.state.setProperty (toggle, true, nullptr);

    const auto saved = saveState (source);
    const std::string text (static_cast<const char*> (saved.getData()) + 8, saved.getSize() - 9);
    EXPECT_LE (std::count (text.begin(), text.end(), '<'), maximumXmlElementMarks / 8);
    EXPECT_LE (std::count (text.begin(), text.end(), '='), maximumXmlAttributeMarks / 16);
    EXPECT_EQ (std::count (text.begin(), text.end(), '&'), 0);
}

TEST (SavedState, RestoreSwitchingTwoSolosOnCountsThem)
{
    BrasqUpmixAudioProcessor source;
    setParameter (source, "Rf Solo", 1.0f);
    setParameter (source, "Rs Solo", 1.0f);
    const auto block = saveState (source);

    BrasqUpmixAudioProcessor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (processor.getNumSolos(), 2);
    EXPECT_EQ ((int) processor.valueTreeState.state.getProperty ("numSolos"), 2);

    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (processor.getNumSolos(), 2);

    // A restore that changes no Solo keeps the count the state carried.
    const auto edited = makeBlock ("<Parameters numSolos=\"7\"><PARAM id=\"Rf Solo\" value=\"1\"/><PARAM id=\"Rs Solo\" value=\"1\"/></Parameters>");
    processor.setStateInformation (edited.getData(), (int) edited.getSize());
    EXPECT_EQ (processor.getNumSolos(), 2);
    EXPECT_EQ ((int) processor.valueTreeState.state.getProperty ("numSolos"), 7);
}

TEST (SavedState, EveryRestoreReloadsThePreferences)
{
    const auto file = getPreferencesFile();
    BrasqUpmixAudioProcessor processor;
    EXPECT_EQ ((double) processor.getPrefs().getProperty (IDs::sizeRatio), 1.0);

    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<PREFERENCES sizeRatio=\"0.75\"/>"));

    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ ((double) processor.getPrefs().getProperty (IDs::sizeRatio), 0.75);
    file.deleteFile();
}

// A host restoring on its own thread: the count reaches the tree during the
// restore, and the preferences are reloaded on the message thread, which
// owns them, not on the host's.
TEST (SavedState, RestoreOnAHostThreadHandsThePreferencesToTheMessageThread)
{
    const auto file = getPreferencesFile();
    BrasqUpmixAudioProcessor source;
    setParameter (source, "Rf Solo", 1.0f);
    setParameter (source, "Rs Solo", 1.0f);
    const auto block = saveState (source);

    BrasqUpmixAudioProcessor processor;
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<PREFERENCES sizeRatio=\"0.75\"/>"));

    std::thread ([&]
                 { processor.setStateInformation (block.getData(), (int) block.getSize()); })
        .join();

    EXPECT_EQ (processor.getNumSolos(), 2);
    EXPECT_EQ ((int) processor.valueTreeState.state.getProperty ("numSolos"), 2);
    EXPECT_EQ ((double) processor.getPrefs().getProperty (IDs::sizeRatio), 1.0);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ ((double) processor.getPrefs().getProperty (IDs::sizeRatio), 0.75);
    file.deleteFile();
}

// Mutated copies of real saved blocks: whatever the bytes, nothing crashes,
// and a block that is turned away leaves every parameter and the state tree
// as they were. Accepted blocks keep the solo count equal to the number of
// Solo switches that are on.
TEST (SavedState, FuzzedBlocks)
{
    std::vector<juce::MemoryBlock> seeds;
    {
        BrasqUpmixAudioProcessor source;
        seeds.push_back (saveState (source));
        changeEveryParameter (source);
        source.valueTreeState.state.setProperty ("linkStateIn", true, nullptr);
        seeds.push_back (saveState (source));
    }

    BrasqUpmixAudioProcessor processor;
    std::mt19937 random (20240611u);
    auto pick = [&random] (size_t n)
    { return (size_t) std::uniform_int_distribution<size_t> (0, n - 1) (random); };
    const char tokens[] = "<>/=\"' &;#x?!-[]PARAMidvalue01.e9\0\xff\xc3\xa9";

    constexpr int iterations = 200000;
    int accepted = 0;

    for (int i = 0; i < iterations; ++i)
    {
        juce::MemoryBlock blob (seeds[pick (seeds.size())]);
        auto* bytes = static_cast<char*> (blob.getData());
        const int mutations = 1 + (int) pick (8);

        for (int m = 0; m < mutations && blob.getSize() > 0; ++m)
        {
            const auto at = pick (blob.getSize());

            switch (pick (6))
            {
                case 0:
                    bytes[at] = (char) pick (256);
                    break;
                case 1:
                    bytes[at] = tokens[pick (sizeof (tokens) - 1)];
                    break;
                case 2:
                    bytes[at] ^= (char) (1 << pick (8));
                    break;
                case 3:
                    blob.setSize (at, false);
                    break;
                case 4:
                    blob.removeSection (at, 1 + pick (16));
                    break;
                default:
                {
                    const auto from = pick (blob.getSize());
                    const juce::MemoryBlock chunk (bytes + from, juce::jmin<size_t> (blob.getSize() - from, 1 + pick (32)));
                    blob.insert (chunk.getData(), chunk.getSize(), at);
                    break;
                }
            }

            bytes = static_cast<char*> (blob.getData());
        }

        const auto before = allParameterValues (processor);
        const auto stateBefore = processor.valueTreeState.state;

        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        if (processor.valueTreeState.state == stateBefore)
        {
            ASSERT_EQ (allParameterValues (processor), before) << "rejected blob " << i << " changed a parameter";
        }
        else
        {
            ++accepted;

            // When the restore switched a Solo, the tree's count follows the
            // switches.
            bool soloChanged = false;
            for (size_t k = 14; k < 20; ++k)
                soloChanged = soloChanged || allParameterValues (processor)[k] != before[k];

            if (soloChanged)
                ASSERT_EQ ((int) processor.valueTreeState.state.getProperty ("numSolos"), processor.getNumSolos()) << "blob " << i;
        }
    }

    // Both outcomes must have been exercised.
    EXPECT_GT (accepted, iterations / 100);
    EXPECT_LT (accepted, iterations - iterations / 100);
}
