/*
 * Checks the plug-in's state block end to end: its layout of magic, length, single-line XML and
 * closing zero; round trips; and fixed older blocks, which must restore to known values and save
 * the same bytes. A random comparison runs each saved block both through the class library's XML
 * parser into replaceState and through setStateInformation. Malformed blocks, too-large or
 * too-deep ones and blocks with document types must leave the tree object and every value
 * untouched. readStateBlock is called directly to show what the restored tree keeps. Other tests
 * cover the solo count, the reload of preferences on every restore, on the message thread when
 * restored elsewhere, and a 200000-block fuzz run.
 */
#include "GuardedXml.h"
#include "ParameterLayout.h"
#include "PluginProcessor.h"
#include "Preferences.h"
#include "ProcessorTestSupport.h"
#include "SavedState.h"
#include "SavedStateFixtures.h"
#include "SharedConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

using namespace testsupport;

namespace
{
// The tag BlockLayout expects in the first four bytes, read little-endian. The rejected cases flip
// its lowest bit to make a "wrong magic" block.
constexpr juce::uint32 stateMagic = 0x21324356;

// A state block around the given bytes, taken as they are.
juce::MemoryBlock makeBlock (juce::uint32 magic, juce::int32 length, const std::string& text, bool terminate = true)
{
    juce::MemoryOutputStream out;
    // MemoryOutputStream::writeInt writes little-endian, the order BlockLayout reads back with
    // ByteOrder::littleEndianInt.
    out.writeInt ((int) magic);
    out.writeInt (length);
    out.write (text.data(), text.size());

    // The closing zero ends the text, so a terminated block is 8 + text size + 1 bytes.
    if (terminate)
        out.writeByte (0);

    return out.getMemoryBlock();
}

// The normal header: the length is the text's byte count. A 50-byte text makes a 59-byte block,
// whose length is its size minus 9, as BlockLayout expects of saved blocks.
juce::MemoryBlock makeBlock (const std::string& text)
{
    return makeBlock (stateMagic, (juce::int32) text.size(), text);
}

// A processor with every parameter away from its default.
void changeEveryParameter (BrasqUpmixAudioProcessor& processor)
{
    // The increment comes before each use, so the gains are set to -37.2, -31.9, -26.6 and so on:
    // each differs from the others and from 0.
    float gain = -42.5f;
    for (const auto& id : ParameterIDs::gains)
        setParameter (processor, id, gain += 5.3f);

    // Two Mutes, two Solos and Bypass. The two Solos give the numSolos="2" that BlockLayout and
    // the round trip check.
    setParameter (processor, "Rf Mute", 1.0f);
    setParameter (processor, "Ls Mute", 1.0f);
    setParameter (processor, "Lf Solo", 1.0f);
    setParameter (processor, "LFE Solo", 1.0f);
    setParameter (processor, "Bypass", 1.0f);
}

// Counts the listener calls that a restore causes.
struct ChangeCounter : juce::AudioProcessorValueTreeState::Listener
{
    // Counts every parameterChanged call, whatever the parameter. The round trip requires zero
    // when a block that changes no value is restored again.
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

    // More than 9 bytes means at least one text byte, and it guards the reads at offsets 4 and
    // size - 1 below.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), stateMagic);
    // 4 bytes of magic, 4 of length and the closing zero make the 9 bytes not counted. A 1000-byte
    // block must carry a length of 991.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The String stops at the first zero. Matching its UTF-8 byte count to the header length below
    // shows there is no earlier zero inside the text.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    EXPECT_EQ ((size_t) text.getNumBytesAsUTF8(), block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters "));
    EXPECT_TRUE (text.endsWith ("</Parameters>"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.contains ("numSolos=\"2\""));
    // The four empty appended children follow the PARAMs in this order; the fixtures carry the
    // same tail.
    EXPECT_TRUE (text.contains ("<linkStateIn/><linkStateLR/><linkStateLsRs/><numSolos/>"));
}

TEST (SavedState, RoundTripRestoresEveryValueAndRootAttributes)
{
    BrasqUpmixAudioProcessor source;
    changeEveryParameter (source);
    // A root property that should survive the restore. linkStateIn is never set, so it must stay
    // absent after the restore rather than appear as false.
    source.valueTreeState.state.setProperty ("linkStateLR", true, nullptr);
    const auto block = saveState (source);

    BrasqUpmixAudioProcessor restored;
    // A new instance, so every value checked below comes from the block.
    restored.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (allParameterValues (restored), allParameterValues (source));
    EXPECT_EQ (restored.getNumSolos(), 2);
    EXPECT_EQ ((int) restored.valueTreeState.state.getProperty ("numSolos"), 2);
    EXPECT_TRUE ((bool) restored.valueTreeState.state.getProperty ("linkStateLR"));
    EXPECT_FALSE (restored.valueTreeState.state.hasProperty ("linkStateIn"));

    // The same block again changes nothing.
    ChangeCounter counter;
    // A listener on every parameter. A value changed by the second restore would show up as a
    // call.
    for (auto* parameter : restored.getParameters())
        restored.valueTreeState.addParameterListener (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID(), &counter);

    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (counter.calls, 0);
    EXPECT_EQ (restored.getNumSolos(), 2);

    // counter was declared after restored and is destroyed first, so it is taken off every
    // parameter before it goes.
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
        // MemoryBlock equality compares the bytes, so the processor must write exactly the text
        // the fixture holds.
        EXPECT_EQ (saveState (processor), block);

        // Saved again after another restore of its own bytes.
        processor.setStateInformation (block.getData(), (int) block.getSize());
        // Restoring the processor's own bytes must not alter what it writes next.
        EXPECT_EQ (saveState (processor), block);
    }
}

// Random states as the plug-in saves them, restored as it restored them
// before (the class library's XML parser and its value-tree conversion) and
// as it restores them now: the same values, the same tree, and the bytes
// that were saved are saved again.
TEST (SavedState, RestoresWhatThePluginSavesAsTheClassLibraryDid)
{
    // A fixed seed makes each run repeatable; SCOPED_TRACE names the run that failed.
    std::mt19937 random (0x64696666u);
    // Uniform in 0 to n - 1: below(3) == 0 happens one time in three.
    auto below = [&random] (int n)
    { return std::uniform_int_distribution<int> (0, n - 1) (random); };

    // The three processors live through all 400 runs, so each restore lands on the state left by
    // the run before.
    BrasqUpmixAudioProcessor source, throughClassLibrary, throughAllowList;
    // Saved before anything changes, so it is the block of a new instance.
    const auto freshState = saveState (source);
    const auto ids = [&]
    {
        juce::StringArray all;
        for (auto* parameter : source.getParameters())
            all.add (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID());
        return all;
    }();

    for (int run = 0; run < 400; ++run)
    {
        SCOPED_TRACE (run);

        // Now and then the source itself restores a state: one of a new
        // instance, or one without the appended children, in either case.
        if (below (16) == 0)
        {
            // One run in 16 restores into the source: a third of those take the new-instance
            // block, the rest a bare root in lower or upper case, which has no appended children
            // and no numSolos.
            const auto restored = below (3) == 0 ? freshState : makeBlock (below (2) == 0 ? "<parameters/>" : "<Parameters/>");
            source.setStateInformation (restored.getData(), (int) restored.getSize());
        }

        // Each parameter changes in one run out of three. Gains take -60 + 0.1k for k from 0 to
        // 720, so from -60 up to about 12 in tenths; switches take 0 or 1.
        for (const auto& id : ids)
            if (below (3) == 0)
                setParameter (source, id, id.endsWith ("Gain") ? -60.0f + 0.1f * (float) below (721) : (float) below (2));

        // Each link toggle is set to true or false in one run out of four, otherwise left as it
        // was.
        for (const auto* toggle : { "linkStateIn", "linkStateLR", "linkStateLsRs" })
            if (below (4) == 0)
                source.valueTreeState.state.setProperty (toggle, below (2) == 1, nullptr);

        const auto block = saveState (source);
        // Only the XML text is parsed: 8 bytes of header are skipped and the closing zero is left
        // out, so the length is size - 9.
        const auto xml = juce::XmlDocument (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9)).getDocumentElement();
        ASSERT_NE (xml, nullptr);
        // replaceState takes the class library's tree directly, without going through
        // setStateInformation.
        throughClassLibrary.valueTreeState.replaceState (juce::ValueTree::fromXml (*xml));
        throughAllowList.setStateInformation (block.getData(), (int) block.getSize());

        // Both routes must agree with each other and with the source. The trees must be
        // equivalent, and each must save the source's bytes again.
        ASSERT_EQ (allParameterValues (throughAllowList), allParameterValues (throughClassLibrary));
        ASSERT_EQ (allParameterValues (throughAllowList), allParameterValues (source));
        ASSERT_TRUE (throughAllowList.valueTreeState.state.isEquivalentTo (throughClassLibrary.valueTreeState.state));
        ASSERT_EQ (saveState (throughAllowList), block);
        ASSERT_EQ (saveState (throughClassLibrary), block);
    }
}

TEST (SavedState, SaveRightAfterAChangeCarriesTheNewValue)
{
    BrasqUpmixAudioProcessor source;
    // Saved at once after the change, with no message loop run in between.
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
    // The text of the good block, from after the header up to its zero. The cases below wrap it in
    // broken headers.
    const juce::String goodText (juce::CharPointer_UTF8 (static_cast<const char*> (good.getData()) + 8));

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };

    std::vector<Case> cases;

    // Sizes 0 to 8 cover no data up to a complete header with no text.
    for (size_t size = 0; size <= 8; ++size)
        cases.push_back ({ "short block", juce::MemoryBlock (good.getData(), size) });

    // The correct length for the text, with only the magic's lowest bit flipped.
    cases.push_back ({ "wrong magic", makeBlock (stateMagic ^ 1u, (juce::int32) good.getSize() - 9, goodText.toStdString()) });
    cases.push_back ({ "length 0", makeBlock (stateMagic, 0, goodText.toStdString()) });
    cases.push_back ({ "negative length", makeBlock (stateMagic, -5, goodText.toStdString()) });
    cases.push_back ({ "unterminated quote", makeBlock ("<Parameters><PARAM id=\"C Gain\" value=\"3/></Parameters>") });
    cases.push_back ({ "mismatched tags", makeBlock ("<Parameters><PARAM id=\"C Gain\" value=\"3\"></Parameters>") });
    cases.push_back ({ "text left open", makeBlock ("<Parameters>text") });
    cases.push_back ({ "truncated character reference", makeBlock ("<Parameters>&#x") });
    cases.push_back ({ "stray UTF-8 continuation bytes", makeBlock ("<Parameters><PARAM id=\"Lf\xa3\xa6olo\" value=\"1\"/></Parameters>") });
    // The root plus maximumXmlElements children is one element over the bound. The same text with
    // one child fewer is accepted in RestoredTreeHoldsOnlyWhatThePluginWrites.
    cases.push_back ({ "more elements than the bound", makeBlock ("<Parameters>" + juce::String::repeatedString ("<a/>", maximumXmlElements).toStdString() + "</Parameters>") });
    // maximumXmlDepth nested elements inside the root, one level beyond the bound.
    cases.push_back ({ "nested deeper than the bound", makeBlock ("<Parameters>" + juce::String::repeatedString ("<a>", maximumXmlDepth).toStdString() + juce::String::repeatedString ("</a>", maximumXmlDepth).toStdString() + "</Parameters>") });
    // 200000 open tags that are never closed.
    cases.push_back ({ "very deep nesting", makeBlock ("<Parameters>" + juce::String::repeatedString ("<a>", 200000).toStdString()) });
    // Here and below, a document type is turned away in every form, even one that declares
    // nothing, as is an entity reference that no declaration backs.
    cases.push_back ({ "entity declared in a document type", makeBlock ("<!DOCTYPE Parameters [<!ENTITY a \"&xa;\">]><Parameters><PARAM id=\"C Gain\" value=\"&a;\"/></Parameters>") });
    cases.push_back ({ "external document type", makeBlock ("<!DOCTYPE Parameters SYSTEM \"/dev/zero\"><Parameters/>") });
    cases.push_back ({ "document type declaring nothing", makeBlock ("<!DOCTYPE Parameters><Parameters><PARAM id=\"C Gain\" value=\"-6\"/></Parameters>") });
    cases.push_back ({ "undeclared entity", makeBlock ("<Parameters><PARAM id=\"C Gain\" value=\"&a;\"/></Parameters>") });
    cases.push_back ({ "unknown entity whose name starts with '<'", makeBlock ("<Parameters>&<a b=\"&#x;</Parameters>") });
    cases.push_back ({ "attribute given twice", makeBlock ("<Parameters><PARAM id=\"C Gain\" value=\"-6\" value=\"-6\"/></Parameters>") });
    // These three cases hold byte sequences that are not valid UTF-8, as their names say.
    cases.push_back ({ "entity declared in overlong markup", makeBlock ("\xc0\xbc!DOCTYPE Parameters [\xc0\xbc!ENTITY a \"-6\">]><Parameters><PARAM id=\"C Gain\" value=\"&a;\"/></Parameters>") });
    cases.push_back ({ "element in overlong markup", makeBlock ("<Parameters>\xe0\x80\xbcPARAM id=\"C Gain\" value=\"-6\"/></Parameters>") });
    cases.push_back ({ "surrogate in a value", makeBlock ("<Parameters><PARAM id=\"C Gain\" value=\"-6\xed\xa0\x80\"/></Parameters>") });
    cases.push_back ({ "not xml", makeBlock ("hello") });
    // The header claims 20 bytes, but the byte after it is the closing zero. The whole block is 9
    // bytes.
    cases.push_back ({ "zero byte at start of text", makeBlock (stateMagic, 20, {}) });
    // Well-formed XML whose root is not Parameters in either case is turned away.
    cases.push_back ({ "preferences root", makeBlock ("<PREFERENCES sizeRatio=\"0.5\"/>") });
    cases.push_back ({ "other root", makeBlock (goodText.replace ("Parameters", "Settings").toStdString()) });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrasqUpmixAudioProcessor processor;
        // Non-default values set before the restore, so a restore that fell back to defaults would
        // show. With C Solo on, the count is 1.
        setParameter (processor, "Rs Gain", 4.0f);
        setParameter (processor, "C Solo", 1.0f);
        const auto before = allParameterValues (processor);
        // A ValueTree copy refers to the same shared object, and == compares objects, so the check
        // below fails if a rejected block replaced the tree.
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
        // Added to the header's length. The 1000 in "length beyond the data" shows that a length
        // past the data is still read up to the closing zero.
        juce::int32 lengthExtra;
        // 0 is C Gain's default. "largest float" gives 12 because 3.4e38 is finite and is kept,
        // and the parameter then ends at the top of its range.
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
        // Compared without case because a lower-case root keeps its name.
        EXPECT_TRUE (processor.valueTreeState.state.getType().toString().equalsIgnoreCase ("Parameters"));

        // What the host saves back restores the same value and carries no
        // non-finite text.
        const auto saved = saveState (processor);
        const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (saved.getData()) + 8));
        // Whatever text was restored, the value written back is a finite number.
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
        // Rs Solo was on, so the count was 1. The restore turns Rs off (nan counts as missing) and
        // Lf on, so the count is 1 again, but for a different switch.
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (getParameter (processor, "Rs Solo"), 0.0f);
        EXPECT_EQ (processor.getNumSolos(), 1);
        EXPECT_EQ ((int) processor.valueTreeState.state.getProperty ("numSolos"), 1);
    }

    // A restored lower-case tree keeps its name in later saves, and the
    // appended children are not added back.
    BrasqUpmixAudioProcessor processor;
    // A bare root: after the restore no PARAM has a value and the tree has no appended children.
    const auto block = makeBlock ("<parameters/>");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    const auto saved = saveState (processor);
    const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (saved.getData()) + 8));
    EXPECT_TRUE (text.contains ("<parameters>")) << text;
    EXPECT_FALSE (text.contains ("linkStateIn"));
}

// The restored tree holds what the plug-in writes and nothing else. Each
// text against the tree built from it; every tree restores, and what the
// plug-in then saves restores to the same values and saves the same bytes.
TEST (SavedState, RestoredTreeHoldsOnlyWhatThePluginWrites)
{
    struct Case
    {
        const char* name;
        std::string text;
        // The restored tree written as single-line XML without a header, the form produced by
        // format below.
        const char* tree;
    };

    auto withParameter = [] (const std::string& element)
    { return "<Parameters>" + element + "</Parameters>"; };

    // Root attributes survive only with their exact names and integer text in range: numSolos 0 to
    // 6, toggles "0" or "1". So 7, "true", " 1", -1, 0.5 and 4294967297 are all dropped, not
    // rounded or wrapped. PARAM ids must match a parameter exactly, so "c gain" is dropped. Number
    // text is kept as written. When an ID repeats, only its last child stays, at that child's
    // position, which is why Lf Gain comes before C Gain. Each appended child stays once, empty,
    // where it first occurred.
    const Case cases[] = {
        { "root properties in their ranges, in document order",
          "<Parameters linkStateLsRs=\"1\" numSolos=\"6\" linkStateIn=\"0\" linkStateLR=\"1\"/>",
          "<Parameters linkStateLsRs=\"1\" numSolos=\"6\" linkStateIn=\"0\" linkStateLR=\"1\"/>" },
        { "root properties out of their ranges or no integers",
          "<Parameters numSolos=\"7\" linkStateIn=\"2\" linkStateLR=\"true\" linkStateLsRs=\" 1\"/>",
          "<Parameters/>" },
        { "negative and fractional counts", "<Parameters numSolos=\"-1\" linkStateIn=\"0.5\"/>", "<Parameters/>" },
        { "a count of 10 digits", "<Parameters numSolos=\"4294967297\"/>", "<Parameters/>" },
        { "other root attributes", "<Parameters a=\"1\" base64:x=\"-1.\" base64:numSolos=\"2000000000.\" numSolos=\"2\"/>", "<Parameters numSolos=\"2\"/>" },
        { "lower-case root", "<parameters numSolos=\"1\"/>", "<parameters numSolos=\"1\"/>" },
        { "PARAM with its attributes in the order given",
          withParameter ("<PARAM value=\"-6\" x=\"1\" id=\"C Gain\" base64:value=\"2000000000.\"/>"),
          "<Parameters><PARAM value=\"-6\" id=\"C Gain\"/></Parameters>" },
        { "PARAM of no parameter", withParameter ("<PARAM id=\"D Gain\" value=\"1\"/><PARAM value=\"1\"/><PARAM id=\"c gain\" value=\"1\"/>"), "<Parameters/>" },
        { "other children carrying parameter IDs",
          withParameter ("<X id=\"Bypass\" value=\"nan\"/><param id=\"C Gain\" value=\"inf\"/><PARAM id=\"Lf Gain\" value=\"-3\"><PARAM id=\"C Gain\" value=\"1e39\"/></PARAM>"),
          "<Parameters><PARAM id=\"Lf Gain\" value=\"-3\"/></Parameters>" },
        { "values that are no finite float",
          withParameter ("<PARAM id=\"C Gain\" value=\"nan\"/><PARAM id=\"Lf Gain\" value=\"-inf\"/><PARAM id=\"Rf Gain\" value=\"1e39\"/>"
                         "<PARAM id=\"Ls Gain\" value=\"1e"
                         + std::string (10000, '7') + "\"/>"),
          "<Parameters><PARAM id=\"C Gain\"/><PARAM id=\"Lf Gain\"/><PARAM id=\"Rf Gain\"/><PARAM id=\"Ls Gain\"/></Parameters>" },
        { "values that are no plain number",
          withParameter ("<PARAM id=\"C Gain\" value=\" 2\"/><PARAM id=\"Lf Gain\" value=\"2abc\"/><PARAM id=\"Rf Gain\" value=\"0x10\"/><PARAM id=\"Ls Gain\" value=\"\"/>"
                         "<PARAM id=\"Rs Gain\" value=\"1e-99999\"/><PARAM id=\"LFE Gain\" value=\""
                         + std::string (65, '1') + "\"/>"),
          "<Parameters><PARAM id=\"C Gain\"/><PARAM id=\"Lf Gain\"/><PARAM id=\"Rf Gain\"/><PARAM id=\"Ls Gain\"/><PARAM id=\"Rs Gain\"/><PARAM id=\"LFE Gain\"/></Parameters>" },
        { "numbers in every written form",
          withParameter ("<PARAM id=\"C Gain\" value=\"-7.5\"/><PARAM id=\"Lf Gain\" value=\"+2\"/><PARAM id=\"Rf Gain\" value=\".5\"/><PARAM id=\"Ls Gain\" value=\"3.4e38\"/>"
                         "<PARAM id=\"Rs Gain\" value=\"-4.76837158203125e-07\"/><PARAM id=\"LFE Gain\" value=\"1E0003\"/>"),
          "<Parameters><PARAM id=\"C Gain\" value=\"-7.5\"/><PARAM id=\"Lf Gain\" value=\"+2\"/><PARAM id=\"Rf Gain\" value=\".5\"/><PARAM id=\"Ls Gain\" value=\"3.4e38\"/>"
          "<PARAM id=\"Rs Gain\" value=\"-4.76837158203125e-07\"/><PARAM id=\"LFE Gain\" value=\"1E0003\"/></Parameters>" },
        // The parameter follows the last child with its ID, as before; a
        // last child without a usable value gives the default.
        { "the same ID twice",
          withParameter ("<PARAM id=\"C Gain\" value=\"-6\"/><PARAM id=\"Lf Gain\" value=\"1\"/><PARAM id=\"C Gain\" value=\"-9\"/>"
                         "<PARAM id=\"Rf Gain\" value=\"2\"/><PARAM id=\"Rf Gain\" value=\"nan\"/>"),
          "<Parameters><PARAM id=\"Lf Gain\" value=\"1\"/><PARAM id=\"C Gain\" value=\"-9\"/><PARAM id=\"Rf Gain\"/></Parameters>" },
        { "appended children carried as they stand, once each, empty",
          withParameter ("<numSolos a=\"1\"><x/></numSolos><PARAM id=\"C Gain\" value=\"1\"/><linkStateLR/>text<linkStateLR/><other/><linkStateIn/><linkStateLsRs/>"),
          "<Parameters><numSolos/><PARAM id=\"C Gain\" value=\"1\"/><linkStateLR/><linkStateIn/><linkStateLsRs/></Parameters>" },
        { "300 references in a dropped attribute", "<Parameters x=\"" + juce::String::repeatedString ("&#233;", 300).toStdString() + "\"/>", "<Parameters/>" },
        { "elements at the bound", "<Parameters>" + juce::String::repeatedString ("<a/>", maximumXmlElements - 1).toStdString() + "</Parameters>", "<Parameters/>" },
    };

    // The parameter IDs from a throwaway processor, passed to readStateBlock as the IDs a PARAM
    // may name.
    juce::StringArray ids;
    {
        BrasqUpmixAudioProcessor processor;
        for (auto* parameter : processor.getParameters())
            ids.add (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID());
    }

    // The same form the expected trees in cases are written in.
    const auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto block = makeBlock (c.text);
        // Called directly with the expected root name, so the kept tree can be compared before the
        // processor uses it. Every case here is accepted.
        const auto tree = readStateBlock (block.getData(), (int) block.getSize(), "Parameters", ids);
        ASSERT_TRUE (tree.isValid());
        EXPECT_EQ (tree.createXml()->toString (format), c.tree);

        BrasqUpmixAudioProcessor processor;
        // A changed value in place before the restore, so the restore runs over state that differs
        // from a new instance.
        setParameter (processor, "Rs Gain", 4.0f);
        processor.setStateInformation (block.getData(), (int) block.getSize());

        // Even after texts such as "nan", "-inf" or "1e39", every restored value is finite.
        for (auto value : allParameterValues (processor))
            EXPECT_TRUE (std::isfinite (value));

        // The editor adds the link toggles, a Solo adds the count.
        for (const auto* toggle : { "linkStateIn", "linkStateLR", "linkStateLsRs" })
            processor.valueTreeState.state.setProperty (toggle, true, nullptr);
        // Set after the restore, so every case's save carries all three toggles and a numSolos
        // count.
        setParameter (processor, "C Solo", 1.0f);

        const auto saved = saveState (processor);
        BrasqUpmixAudioProcessor reloaded;
        reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (allParameterValues (reloaded), allParameterValues (processor));
        EXPECT_EQ (saveState (reloaded), saved);
    }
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

    // Restoring the same block again switches no Solo, and the count stays 2.
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (processor.getNumSolos(), 2);

    // A restore that changes no Solo keeps the count the state carried.
    const auto edited = makeBlock ("<Parameters numSolos=\"5\"><PARAM id=\"Rf Solo\" value=\"1\"/><PARAM id=\"Rs Solo\" value=\"1\"/></Parameters>");
    // Rf and Rs are already on, so no Solo changes. getNumSolos stays 2, while the tree keeps the
    // 5 the block carried.
    processor.setStateInformation (edited.getData(), (int) edited.getSize());
    EXPECT_EQ (processor.getNumSolos(), 2);
    EXPECT_EQ ((int) processor.valueTreeState.state.getProperty ("numSolos"), 5);
}

TEST (SavedState, EveryRestoreReloadsThePreferences)
{
    const auto file = getPreferencesFile();
    BrasqUpmixAudioProcessor processor;
    // Before the file below is written, the ratio is 1.0.
    EXPECT_EQ ((double) processor.getPrefs().getProperty (IDs::sizeRatio), 1.0);

    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<PREFERENCES sizeRatio=\"0.75\"/>"));

    // A null, empty block changes no parameter, yet the preferences are still read again from the
    // file.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ ((double) processor.getPrefs().getProperty (IDs::sizeRatio), 0.75);
    // Deleted so that later instances start from the default ratio again.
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

    // Joined before the checks, so the restore has finished on the other thread.
    std::thread ([&]
                 { processor.setStateInformation (block.getData(), (int) block.getSize()); })
        .join();

    // The count is in place as soon as the restore returns, even on another thread.
    EXPECT_EQ (processor.getNumSolos(), 2);
    EXPECT_EQ ((int) processor.valueTreeState.state.getProperty ("numSolos"), 2);
    // The reload waits on the message thread, so the ratio stays 1.0 until the loop below runs it.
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
    // Two seeds: a new instance's block, and one with every parameter changed and linkStateIn set.
    std::vector<juce::MemoryBlock> seeds;
    {
        BrasqUpmixAudioProcessor source;
        seeds.push_back (saveState (source));
        changeEveryParameter (source);
        source.valueTreeState.state.setProperty ("linkStateIn", true, nullptr);
        seeds.push_back (saveState (source));
    }

    // Both processors carry over from one iteration to the next, so each blob lands on the state
    // the last accepted one left.
    BrasqUpmixAudioProcessor processor, reloaded;
    // A fixed seed makes every blob repeatable; failing assertions report the iteration.
    std::mt19937 random (20240611u);
    auto pick = [&random] (size_t n)
    { return (size_t) std::uniform_int_distribution<size_t> (0, n - 1) (random); };
    // Characters that matter to XML and pieces of the format's names, plus a zero and non-ASCII
    // bytes. The - 1 below leaves out only the array's own closing zero, so the embedded zero can
    // still be picked.
    const char tokens[] = "<>/=\"' &;#x?!-[]PARAMidvalue01.e9\0\xff\xc3\xa9";

    constexpr int iterations = 200000;
    int accepted = 0;

    for (int i = 0; i < iterations; ++i)
    {
        juce::MemoryBlock blob (seeds[pick (seeds.size())]);
        auto* bytes = static_cast<char*> (blob.getData());
        // One to eight mutations per blob.
        const int mutations = 1 + (int) pick (8);

        // pick(0) would compute n - 1 on size 0 and wrap, so mutation stops once a truncation has
        // emptied the blob.
        for (int m = 0; m < mutations && blob.getSize() > 0; ++m)
        {
            const auto at = pick (blob.getSize());

            // Six mutation kinds: a random byte, a token, one flipped bit, truncation at at,
            // removal of 1 to 16 bytes from at, or insertion at at of up to 32 bytes copied from
            // elsewhere in the blob.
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
                    // Copied into a separate block first, because insert can reallocate blob and
                    // leave a source pointer into blob dangling.
                    const juce::MemoryBlock chunk (bytes + from, juce::jmin<size_t> (blob.getSize() - from, 1 + pick (32)));
                    blob.insert (chunk.getData(), chunk.getSize(), at);
                    break;
                }
            }

            // setSize, removeSection and insert can move the data, so the pointer is taken again
            // after each mutation.
            bytes = static_cast<char*> (blob.getData());
        }

        const auto before = allParameterValues (processor);
        const auto stateBefore = processor.valueTreeState.state;

        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        // The tree object is the same only if the restore did not replace it, and that is how a
        // blob counts as rejected here.
        if (processor.valueTreeState.state == stateBefore)
        {
            ASSERT_EQ (allParameterValues (processor), before) << "rejected blob " << i << " changed a parameter";
        }
        else
        {
            ++accepted;

            // What the plug-in then saves restores to the same values.
            const auto saved = saveState (processor);
            reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
            ASSERT_EQ (allParameterValues (reloaded), allParameterValues (processor)) << "blob " << i;

            // When the restore switched a Solo, the tree's count follows the
            // switches.
            bool soloChanged = false;
            // Indices 14 to 19 are the six Solo switches in layout order, as the fixtures' values
            // show.
            for (size_t k = 14; k < 20; ++k)
                soloChanged = soloChanged || allParameterValues (processor)[k] != before[k];

            // The count is checked only after a Solo changed, because a restore that switches none
            // keeps whatever count the block carried.
            if (soloChanged)
                ASSERT_EQ ((int) processor.valueTreeState.state.getProperty ("numSolos"), processor.getNumSolos()) << "blob " << i;
        }
    }

    // Both outcomes must have been exercised.
    EXPECT_GT (accepted, iterations / 100);
    // With 200000 iterations, accepted and rejected blobs must each number more than 2000.
    EXPECT_LT (accepted, iterations - iterations / 100);
}
