/*
 * Tests the processor's saved-state block: a little-endian magic word, a length field, UTF-8 XML
 * text with an ORVANE root holding program and editorScale attributes and one PARAM child per
 * parameter, then a closing zero byte. Helpers in the anonymous namespaces build such blocks from
 * edited XML or raw text, and save and restore through getStateInformation and
 * setStateInformation. A Snapshot of program, editor size and normalised values, taken before and
 * after a restore, shows whether anything changed. The cases cover the written layout, round
 * trips, clamping, unknown content, the order of a restore's updates, refusal of malformed or
 * oversized text on a small stack, and saving while another thread changes program and size.
 */
#include "PluginProcessor.h"
#include "StateBlock.h"
#include "StateTextSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Returns whatever getStateInformation writes, starting from an empty block.
    juce::MemoryBlock save (OrvProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    void restore (OrvProcessor& p, const juce::MemoryBlock& block)
    {
        // The size is narrowed to int because setStateInformation takes an int.
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    juce::String textOf (const juce::MemoryBlock& block)
    {
        // Skips the 8 header bytes of magic and length, and leaves out those 8 plus the trailing
        // zero from the size: a 100-byte block yields its 91 text bytes. The block must hold at
        // least 9 bytes.
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
    {
        // Returns null when the text does not parse, which tests check with ASSERT_NE where the
        // result is used.
        return juce::parseXML (textOf (block));
    }

    juce::MemoryBlock blockOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        // Tests that restore from this block expect the processor to accept JUCE's standard
        // XML-to-binary wrapping.
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    /** A block written by hand: magic, the given length field, the text and a zero byte. */
    juce::MemoryBlock rawBlock (const juce::String& text, std::uint32_t magic = 0x21324356u,
                                std::optional<int> lengthField = {})
    {
        juce::MemoryOutputStream out;
        // writeInt stores little-endian, so the default magic produces the four bytes the first
        // test checks; another magic gives a header the processor has to refuse.
        out.writeInt ((int) magic);
        // Without an explicit field the length is the text's UTF-8 byte count; tests pass 0,
        // negative or oversized fields to see how far the reader trusts it.
        out.writeInt (lengthField.value_or ((int) text.getNumBytesAsUTF8()));
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        // The trailing zero matches what save writes, so textOf and the reader see the same shape
        // as a real block.
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    /** A fresh processor's state as XML, ready to be edited into a test block. */
    std::unique_ptr<juce::XmlElement> freshXml()
    {
        // A default-constructed processor, so the XML holds program 0, size 0.7 and the kDefaults
        // values that the first test checks.
        OrvProcessor p;
        return xmlOf (save (p));
    }

    juce::XmlElement* paramChild (juce::XmlElement& root, const juce::String& id)
    {
        // Finds the first child whose id attribute matches, or null; callers here dereference it
        // directly, so the id must exist.
        return root.getChildByAttribute ("id", id);
    }

    float realValue (OrvProcessor& p, const juce::String& id)
    {
        auto* param = p.parameterState.getParameter (id);
        // getValue is normalised to 0..1, and convertFrom0to1 maps it back to the parameter's real
        // range, so tests can compare against the real values that kDefaults lists.
        return param->convertFrom0to1 (param->getValue());
    }

    void setReal (OrvProcessor& p, const juce::String& id, float value)
    {
        auto* param = p.parameterState.getParameter (id);
        // setValueNotifyingHost notifies listeners and the host, the same path a user change
        // takes.
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    /** Everything a restore may change. */
    struct Snapshot
    {
        // Records currentProgram, editorScale and each parameter's normalised value in
        // getParameters order. Two snapshots are equal only if a restore changed none of them.
        explicit Snapshot (OrvProcessor& p)
            : program (p.currentProgram), editorScale (p.editorScale)
        {
            for (auto* param : p.getParameters())
                values.push_back (param->getValue());
        }

        bool operator== (const Snapshot& o) const
        {
            // Exact float comparison: rewriting a value, even to a nearby number, counts as a
            // change.
            return program == o.program && editorScale == o.editorScale && values == o.values;
        }

        int program;
        float editorScale;
        std::vector<float> values;
    };

    /** A processor moved well away from its defaults. */
    void moveAway (OrvProcessor& p)
    {
        // Each value set here differs from its kDefaults entry and from the program 0 and size 0.7
        // of a fresh save, so a Snapshot shows any restore that writes something.
        p.setCurrentProgram (33);
        p.editorScale = 1.5f;
        setReal (p, "makeup", 6.0f);
        setReal (p, "thL", 8.0f);
        // power and sc go from 1 and 0 to 0 and 1, which covers the switch-like parameters too.
        setReal (p, "power", 0.0f);
        setReal (p, "sc", 1.0f);
        setReal (p, "vuzL", -0.3f);
    }

    // The real, not normalised, default of each of the 22 parameters, keyed by id. The map orders
    // ids by string comparison, and that also fixes the child order stateText writes.
    const std::map<juce::String, float> kDefaults {
        { "inL", 10.0f }, { "inR", 10.0f }, { "thL", 5.0f }, { "thR", 5.0f }, { "tcL", 1.0f }, { "tcR", 1.0f },
        { "metL", 1.0f }, { "metR", 1.0f }, { "agc", 0.0f }, { "zeroL", 0.0f }, { "zeroR", 0.0f },
        { "balL", 0.0f }, { "balR", 0.0f }, { "vuzL", 0.0f }, { "vuzR", 0.0f }, { "bplus", 0.0f },
        { "dcL", 0.0f }, { "dcR", 0.0f }, { "power", 1.0f }, { "link", 0.0f }, { "sc", 0.0f }, { "makeup", 0.0f }
    };
}

//==============================================================================
TEST (SavedState, FreshProcessorWritesTheDocumentedBlock)
{
    OrvProcessor p;
    const auto block = save (p);
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());

    // At least 8 header bytes, the trailing zero and some text; the indexing below relies on this.
    ASSERT_GT (block.getSize(), 9u);
    // The magic appears in file order, least significant byte first.
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);

    // Builds the length field little-endian from bytes 4 to 7.
    const auto length = (std::uint32_t) bytes[4] | ((std::uint32_t) bytes[5] << 8)
                      | ((std::uint32_t) bytes[6] << 16) | ((std::uint32_t) bytes[7] << 24);
    // The length counts only the text, not the 8-byte header or the trailing zero byte.
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOf (block);
    // One space separates the declaration from the root and no line breaks appear, so the text is
    // a single line with program before editorScale.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ORVANE program=\"0\" editorScale=\"")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ORVANE");
    ASSERT_EQ (xml->getNumAttributes(), 2);
    EXPECT_EQ (xml->getAttributeName (0), "program");
    EXPECT_EQ (xml->getAttributeName (1), "editorScale");
    EXPECT_EQ (xml->getIntAttribute ("program"), 0);
    // The size is the float 0.7 written as text. Comparing with (double) 0.7f means the written
    // digits must read back to exactly that float.
    EXPECT_EQ (xml->getDoubleAttribute ("editorScale"), (double) 0.7f);

    std::set<juce::String> ids;

    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        const auto id = child->getStringAttribute ("id");
        ids.insert (id);

        // Each id must be known, and the set together with the count of 22 rules out duplicates.
        ASSERT_EQ (kDefaults.count (id), 1u) << id;
        EXPECT_EQ (child->getDoubleAttribute ("value"), (double) kDefaults.at (id)) << id;
    }

    EXPECT_EQ (xml->getNumChildElements(), 22);
    EXPECT_EQ (ids.size(), 22u);

    // Saving leaves no program or size on the live tree.
    EXPECT_FALSE (p.parameterState.state.hasProperty ("program"));
    EXPECT_FALSE (p.parameterState.state.hasProperty ("editorScale"));
}

TEST (SavedState, DestinationHoldsExactlyTheBlock)
{
    OrvProcessor p;
    const auto expected = save (p);

    juce::MemoryBlock dest;
    // The destination starts four times larger and filled with a marker byte, so any leftover
    // length or content makes the comparison fail.
    dest.setSize (expected.getSize() * 4);
    dest.fillWith (0x7f);
    p.getStateInformation (dest);

    // getStateInformation must replace the destination's size and content instead of writing into
    // it in place.
    EXPECT_EQ (dest, expected);
}

TEST (SavedState, WriteThenReadRestoresEverything)
{
    OrvProcessor source;
    source.setCurrentProgram (77);
    // The size has many digits, so a save that rounded it would be caught by the exact comparison
    // below.
    source.editorScale = 1.2345679f;

    // A distinct value for every parameter, including power and sidechain.
    int i = 0;
    for (auto* param : source.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        // Spreads values over 0..1 in steps of 0.377 folded by fmod: index 0 gives 0.137, 1 gives
        // 0.514, 2 gives 0.891 and 3 gives 0.268.
        const auto x = std::fmod (0.137f + 0.377f * (float) i++, 1.0f);
        // The round trip through the real range snaps x to a value the parameter can hold, such as
        // a step or a switch state, so the restore can reproduce the stored value.
        ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (x)));
    }

    const auto before = Snapshot (source);

    const auto block = save (source);

    OrvProcessor target;
    restore (target, block);

    EXPECT_EQ (target.getCurrentProgram(), 77);
    // Exact equality: the written text must hold enough digits to give back the same float.
    EXPECT_EQ (target.editorScale, 1.2345679f);

    const auto& a = source.getParameters();
    const auto& b = target.getParameters();
    ASSERT_EQ (a.size(), b.size());

    // Parameters are matched by index, which assumes both processors list them in the same order;
    // the tolerance absorbs round-off of normalised values through text.
    for (int k = 0; k < a.size(); ++k)
        EXPECT_NEAR (b[k]->getValue(), a[k]->getValue(), 1.0e-6f) << a[k]->getName (100);

    // The restored processor writes the same block back, and the source is unchanged by saving.
    EXPECT_EQ (save (target), block);
    EXPECT_TRUE (Snapshot (source) == before);
}

TEST (SavedState, MalformedBlocksChangeNothing)
{
    // A temporary processor supplies a well-formed block whose text the malformed cases reuse.
    const auto good = save (*std::make_unique<OrvProcessor>());
    const auto goodText = textOf (good);

    auto truncated = good;
    // Keeps only the 8 header bytes, with no text and no trailing zero.
    truncated.setSize (8);

    struct Case { const char* what; juce::MemoryBlock block; };
    // Each case changes one thing from a valid block: the size, the magic, the length field,
    // whether the text parses, or the root's tag name, which ORVANEX and OTHER do not match.
    const Case cases[] {
        { "empty",                 {} },
        { "header only",           truncated },
        { "wrong magic",           rawBlock (goodText, 0x21324357u) },
        { "length field 0",        rawBlock (goodText, 0x21324356u, 0) },
        { "negative length field", rawBlock (goodText, 0x21324356u, -5) },
        { "not XML",               rawBlock ("this is not xml at all") },
        { "unclosed XML",          rawBlock ("<ORVANE program=\"3\"><PARAM id=\"thL\" value=\"1\"/>") },
        { "other root",            rawBlock ("<OTHER program=\"3\" editorScale=\"1.0\"/>") },
        { "longer root",           rawBlock ("<ORVANEX program=\"3\" editorScale=\"1.0\"/>") },
        { "wrapper of text only",  rawBlock ("ORVANE") },
    };

    for (const auto& c : cases)
    {
        OrvProcessor p;
        // Values away from the defaults, so a restore that fell back to defaults would also be
        // caught.
        moveAway (p);
        const Snapshot before (p);

        restore (p, c.block);

        EXPECT_TRUE (Snapshot (p) == before) << c.what;
        // After a refused restore the live tree keeps its own type.
        EXPECT_EQ (p.parameterState.state.getType().toString(), "ORVANE") << c.what;
    }

    // A null pointer with a size is refused rather than read.
    OrvProcessor p;
    moveAway (p);
    const Snapshot before (p);
    // A non-null size paired with a null pointer must leave the processor as it was, as the
    // snapshot confirms.
    p.setStateInformation (nullptr, 1000);
    EXPECT_TRUE (Snapshot (p) == before);
}

TEST (SavedState, LengthFieldLargerThanTheDataReadsWhatIsThere)
{
    OrvProcessor source;
    source.setCurrentProgram (12);
    const auto text = textOf (save (source));

    OrvProcessor p;
    // The length field claims 1 << 30 bytes. The test expects the reader to use the bytes actually
    // present, without refusing the block.
    restore (p, rawBlock (text, 0x21324356u, 1 << 30));

    EXPECT_EQ (p.getCurrentProgram(), 12);
    // 10.8 is the makeup value the source's text carried after program 12 was chosen, so its
    // arrival shows the parameters were read as well as the program.
    EXPECT_FLOAT_EQ (realValue (p, "makeup"), 10.8f);
}

TEST (SavedState, RootTagLetterCaseIsIgnored)
{
    auto xml = freshXml();
    // A lower-case tag: the reader compares the root name without regard to letter case.
    xml->setTagName ("orvane");
    xml->setAttribute ("program", 5);
    paramChild (*xml, "thR")->setAttribute ("value", 9.5);

    OrvProcessor p;
    restore (p, blockOf (*xml));

    EXPECT_EQ (p.getCurrentProgram(), 5);
    EXPECT_FLOAT_EQ (realValue (p, "thR"), 9.5f);

    // The restored tree is kept as it came, tag included, and reads back again.
    const auto again = save (p);
    // The next save writes the tree kept from the restore, tag and all.
    EXPECT_EQ (xmlOf (again)->getTagName(), "orvane");

    OrvProcessor q;
    restore (q, again);
    // A second restore accepts the lower-case tag again.
    EXPECT_EQ (q.getCurrentProgram(), 5);
}

TEST (SavedState, ProgramAndEditorScaleAreClamped)
{
    struct Case
    {
        const char* program;        // nullptr: attribute missing
        const char* editorScale;    // nullptr: attribute missing
        int expectedProgram;
        float expectedScale;
    };

    // Program clamps to 0..149 and editorScale to 0.5..2.0. A missing or non-numeric program gives
    // 0, and a missing or NaN size gives 0.7. Numbers past the int range clamp by sign, so
    // 2147483648 gives 149 and -99999999999 gives 0.
    const Case cases[] {
        { "200",  "5",    149, 2.0f },
        { "-3",   "0.1",  0,   0.5f },
        { nullptr, nullptr, 0, 0.7f },
        { "7",    "1.25", 7,   1.25f },
        { "149",  "2",    149, 2.0f },
        { "abc",  "0.5",  0,   0.5f },
        { "2147483648",   "0.5", 149, 0.5f },   // past the int range
        { "4294967295",   "0.5", 149, 0.5f },
        { "-99999999999", "0.5", 0,   0.5f },
        { "12",   "nan",  12,  0.7f },     // not a number: the default size
        { "12",   "inf",  12,  2.0f },     // infinities clamp like any other value
        { "12",   "-inf", 12,  0.5f },
        { "12",   "1e300", 12, 2.0f },
        { "12",   "-1e30899988079071", 12, 0.5f },   // exponents too long for an int
        { "12",   "1e-30899988079071", 12, 0.5f },
        { "12",   "0.7e000000000000000", 12, 0.7f },
    };

    for (const auto& c : cases)
    {
        auto xml = freshXml();
        xml->removeAttribute ("program");
        xml->removeAttribute ("editorScale");

        if (c.program != nullptr)      xml->setAttribute ("program", c.program);
        if (c.editorScale != nullptr)  xml->setAttribute ("editorScale", c.editorScale);

        OrvProcessor p;
        // Starting values of 60 and 1.1 prove that a missing attribute resets to its default
        // instead of keeping the old value.
        p.currentProgram = 60;
        p.editorScale = 1.1f;
        restore (p, blockOf (*xml));

        // Labels each failure with its inputs, using (none) for a missing attribute.
        const auto label = juce::String (c.program != nullptr ? c.program : "(none)") + " / "
                         + (c.editorScale != nullptr ? c.editorScale : "(none)");
        EXPECT_EQ (p.getCurrentProgram(), c.expectedProgram) << label;
        // Exact comparison: clamped bounds and accepted values must land on the very float listed.
        EXPECT_EQ (p.editorScale, c.expectedScale) << label;
    }
}

TEST (SavedState, MissingChildIsLeftOutOfThePush)
{
    auto xml = freshXml();
    // makeup loses its whole child, and thR keeps its child but loses the value attribute; these
    // are two different kinds of missing data.
    xml->removeChildElement (paramChild (*xml, "makeup"), true);
    paramChild (*xml, "thR")->removeAttribute ("value");
    const auto block = blockOf (*xml);

    // From the defaults: every parameter is pushed and heard once, except makeup.
    {
        OrvProcessor p;
        std::map<int, int> heard;
        // Counts parameterValueChanged calls per parameter index, showing how often a restore
        // pushes each value.
        struct Counter final : public juce::AudioProcessorParameter::Listener
        {
            explicit Counter (std::map<int, int>& m) : counts (m) {}
            void parameterValueChanged (int index, float) override  { ++counts[index]; }
            void parameterGestureChanged (int, bool) override {}
            std::map<int, int>& counts;
        } counter (heard);

        for (auto* param : p.getParameters())
            param->addListener (&counter);

        // Listeners are attached just before the restore and removed just after it, so only its
        // notifications are counted.
        restore (p, block);

        for (auto* param : p.getParameters())
            param->removeListener (&counter);

        const auto makeupIndex = p.parameterState.getParameter ("makeup")->getParameterIndex();
        const auto thRIndex = p.parameterState.getParameter ("thR")->getParameterIndex();

        for (int i = 0; i < p.getParameters().size(); ++i)
            EXPECT_EQ (heard[i], i == makeupIndex || i == thRIndex ? 0 : 1) << p.getParameters()[i]->getName (100);
    }

    // From moved values: the tree hand-over gives the missing parameter its default, and a
    // child without a value reads as the default too.
    {
        OrvProcessor p;
        moveAway (p);
        // thR starts at 2, so the restore has to move it visibly to its default of 5.
        setReal (p, "thR", 2.0f);
        restore (p, block);

        // moveAway left makeup at 6; the restore returns it to its default of 0 even though the
        // block has no child for it.
        EXPECT_FLOAT_EQ (realValue (p, "makeup"), 0.0f);
        EXPECT_FLOAT_EQ (realValue (p, "thR"), 5.0f);
        // thL and the switches take the fresh defaults held by the block's own PARAM children.
        EXPECT_FLOAT_EQ (realValue (p, "thL"), 5.0f);
        EXPECT_EQ (realValue (p, "power"), 1.0f);
        EXPECT_EQ (realValue (p, "sc"), 0.0f);

        // The next save carries makeup again, with the value it now has.
        auto saved = xmlOf (save (p));
        // A save recreates the makeup child from the parameter's current value, so a block that
        // lacked it is complete again.
        ASSERT_NE (paramChild (*saved, "makeup"), nullptr);
        EXPECT_DOUBLE_EQ (paramChild (*saved, "makeup")->getDoubleAttribute ("value"), 0.0);
    }
}

TEST (SavedState, OddValuesAreClampedOrSkipped)
{
    struct Case { const char* id; const char* text; float expected; };

    // Each case puts one text into one child. Finite values clamp to the parameter's range;
    // infinities and huge exponents clamp by sign; tiny values go to 0. NaN keeps what the
    // processor had: 8 for thL and 0.25 for bplus, as set below. The text 0.000000002e9 checks
    // that mantissa and exponent combine to 2.
    const Case cases[] {
        { "makeup", "99",    24.0f },
        { "inL",    "30",    20.0f },
        { "inR",    "-4",    0.0f },
        { "tcL",    "9",     5.0f },
        { "thL",    "inf",   10.0f },
        { "thL",    "-inf",  0.0f },
        { "thL",    "1e300", 10.0f },
        { "thL",    "nan",   8.0f },     // not a number: the parameter keeps its value
        { "bplus",  "NaN",   0.25f },
        { "thL",    "1e99999999999",  10.0f },   // exponents too long for an int
        { "thL",    "-2e99999999999", 0.0f },
        { "thL",    "7e-99999999999", 0.0f },
        { "thL",    "0.000000002e9",  2.0f },
    };

    for (const auto& c : cases)
    {
        auto xml = freshXml();
        paramChild (*xml, c.id)->setAttribute ("value", c.text);

        OrvProcessor p;
        // These values differ from the defaults of 5 and 0, so an ignored NaN can be told apart
        // from one that reset to the default.
        setReal (p, "thL", 8.0f);
        setReal (p, "bplus", 0.25f);
        restore (p, blockOf (*xml));

        EXPECT_NEAR (realValue (p, c.id), c.expected, 1.0e-5f) << c.id << " = " << c.text;
        // thR is untouched in every case and must stay at its default of 5.
        EXPECT_FLOAT_EQ (realValue (p, "thR"), 5.0f) << c.id << " = " << c.text;

        // Whatever came in, the next save holds a finite number for it.
        const auto saved = paramChild (*xmlOf (save (p)), c.id)->getDoubleAttribute ("value");
        EXPECT_TRUE (std::isfinite (saved)) << c.id << " = " << c.text;
        // The save writes the clamped or kept value, never a NaN or infinity read from the block.
        EXPECT_NEAR (saved, c.expected, 1.0e-5) << c.id << " = " << c.text;
    }
}

TEST (SavedState, UnknownAttributesAndChildrenSurvive)
{
    auto xml = freshXml();
    // Adds an unknown root attribute, an unknown child element and a PARAM child with an unknown
    // id.
    xml->setAttribute ("futureSetting", "42");
    auto* extra = xml->createNewChildElement ("EXTRA");
    extra->setAttribute ("colour", "green");
    auto* ghost = xml->createNewChildElement ("PARAM");
    ghost->setAttribute ("id", "ghost");
    ghost->setAttribute ("value", 3.0);

    OrvProcessor p;
    restore (p, blockOf (*xml));
    // Program and size change after the restore, so the save must write new values over the
    // restored root's attributes.
    p.setCurrentProgram (8);
    p.editorScale = 1.75f;

    auto saved = xmlOf (save (p));
    ASSERT_NE (saved, nullptr);

    // Attributes of the restored root come first, in their order; ours replace theirs in place.
    ASSERT_EQ (saved->getNumAttributes(), 3);
    EXPECT_EQ (saved->getAttributeName (0), "program");
    EXPECT_EQ (saved->getAttributeName (1), "editorScale");
    EXPECT_EQ (saved->getAttributeName (2), "futureSetting");
    EXPECT_EQ (saved->getIntAttribute ("program"), 8);
    EXPECT_EQ ((float) saved->getDoubleAttribute ("editorScale"), 1.75f);
    EXPECT_EQ (saved->getStringAttribute ("futureSetting"), "42");

    ASSERT_NE (saved->getChildByName ("EXTRA"), nullptr);
    EXPECT_EQ (saved->getChildByName ("EXTRA")->getStringAttribute ("colour"), "green");
    ASSERT_NE (paramChild (*saved, "ghost"), nullptr);
    // 22 parameter children plus EXTRA and the ghost PARAM.
    EXPECT_EQ (saved->getNumChildElements(), 24);
}

namespace
{
    /** Watches a restore from the parameters' side. */
    struct RestoreWatcher final : public juce::AudioProcessorParameter::Listener
    {
        // Listens to every parameter from construction to destruction, so a watcher declared after
        // the processor detaches before the processor is destroyed.
        explicit RestoreWatcher (OrvProcessor& p) : processor (p)
        {
            for (auto* param : processor.getParameters())
                param->addListener (this);
        }

        ~RestoreWatcher() override
        {
            for (auto* param : processor.getParameters())
                param->removeListener (this);
        }

        // Records which indices changed. It also flags any push that arrives before the expected
        // program is applied or before the restored tree, with its program property, is in place.
        void parameterValueChanged (int index, float) override
        {
            changed.insert (index);

            // Program and size are taken, and the tree is in place, before any value is pushed.
            if (processor.currentProgram != expectedProgram
                || ! processor.parameterState.state.hasProperty ("program"))
                outOfOrder = true;
        }

        void parameterGestureChanged (int, bool) override
        {
            ++gestures;
        }

        OrvProcessor& processor;
        // The test sets this to the program in the block; it stays zero until then.
        int expectedProgram = 0;
        std::set<int> changed;
        int gestures = 0;
        bool outOfOrder = false;
    };
}

TEST (SavedState, RestorePushesEveryValueWithoutGesturesOrReset)
{
    OrvProcessor source;
    source.setCurrentProgram (139);
    // Several values are moved from their defaults, power and sc among them, so the block differs
    // from what the target holds.
    setReal (source, "power", 0.0f);
    setReal (source, "sc", 1.0f);
    setReal (source, "metL", 0.0f);
    setReal (source, "zeroL", 0.3f);
    setReal (source, "zeroR", -0.3f);
    setReal (source, "vuzL", 0.2f);
    setReal (source, "vuzR", -0.2f);
    setReal (source, "agc", 1.0f);
    const auto block = save (source);

    OrvProcessor p;
    // Read before the restore; the test requires the count to be the same afterwards.
    const auto counterBefore = p.resetCounter.load();
    RestoreWatcher watcher (p);
    // Set before the restore, so the first push already has a value to compare against.
    watcher.expectedProgram = 139;

    restore (p, block);

    EXPECT_EQ (p.resetCounter.load(), counterBefore);
    EXPECT_EQ (watcher.gestures, 0);
    EXPECT_FALSE (watcher.outOfOrder);
    // The set must hold every parameter index, so each parameter is pushed at least once.
    EXPECT_EQ ((int) watcher.changed.size(), p.getParameters().size());
}

//==============================================================================
namespace
{
    using StateTexts::attributes;
    using StateTexts::distinctChildren;
    using StateTexts::nested;
    using StateTexts::repeated;

    /** A block's text that moves program, size and thL away from where the tests put them, with
        extra root attributes and extra content before the root's end tag. */
    std::string stateText (const std::string& rootAttributes = {}, const std::string& content = {})
    {
        // Program 9 and size 1.25 differ from moveAway's 33 and 1.5 and from the 0.7 default, so a
        // load shows. thL is written as 1.0, and every other PARAM value comes from kDefaults.
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ORVANE program=\"9\" editorScale=\"1.25\""
                         + rootAttributes + ">";

        // std::to_string writes fixed six-decimal text, such as 10.000000 for inL.
        for (const auto& [id, value] : kDefaults)
            text += "<PARAM id=\"" + id.toStdString() + "\" value=\""
                  + (id == "thL" ? std::string ("1.0") : std::to_string (value)) + "\"/>";

        // Extra content goes after the 22 PARAM children, just before the root's end tag.
        return text + content + "</ORVANE>";
    }

    juce::MemoryBlock blockOfText (const std::string& text)
    {
        juce::MemoryOutputStream out;
        // The same layout as rawBlock but built from std::string bytes, so the text may hold any
        // byte, invalid UTF-8 included.
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    /** The text padded with a comment before the root's end tag to exactly the given size. */
    std::string paddedTo (std::size_t size)
    {
        // The empty comment is 7 bytes and a comment of n x's is 7 + n bytes, so n = size -
        // base.size() makes the result exactly size: a 1,000-byte base and size 1,005 give n = 5.
        // size must be at least the base size.
        const auto base = stateText ({}, "<!---->");
        return stateText ({}, "<!--" + std::string (size - base.size(), 'x') + "-->");
    }

    std::string replaced (std::string text, const std::string& what, const std::string& with)
    {
        // Replaces the first occurrence only; what must occur in text.
        text.replace (text.find (what), what.size(), with);
        return text;
    }

    /** Runs a function on a thread with a 512 KB stack, as small as some hosts give. */
    void onSmallStack (std::function<void()> f)
    {
        struct Runner final : public juce::Thread
        {
            // The stack is 512 * 1024 bytes, so a reader that recursed per nesting level or per
            // attribute would run out here rather than on a test runner's larger stack.
            explicit Runner (std::function<void()> fn) : juce::Thread ("small stack", 512 * 1024), work (std::move (fn)) {}
            void run() override  { work(); }
            std::function<void()> work;
        } runner (std::move (f));

        ASSERT_TRUE (runner.startThread());
        // -1 waits with no time limit, so the work finishes before the caller inspects the
        // processor.
        ASSERT_TRUE (runner.waitForThreadToExit (-1));
    }

    struct TextCase
    {
        std::string what;
        std::string text;
    };
}

TEST (SavedState, HostileBlocksAreIgnoredWhole)
{
    // Unmodified text that restores well; several cases cut or edit it.
    const auto full = stateText();
    // The PARAM children close themselves, so the first '</' after thL is the root's end tag, and
    // keeping cut + 2 bytes makes the text end on '</'.
    const auto cut = full.find ("</", full.find ("thL"));

    // Each case breaks one rule: more than 32 levels, more than 256 attributes on an element, more
    // than 1,024 distinct names, text over kMaxTextBytes, ill-formed markup, bad references,
    // invalid bytes, or a declaration the reader refuses. Counts include the block's own names:
    // attributes(255) plus program and editorScale make 257, and 1,019 names plus ORVANE, program,
    // editorScale, PARAM, id and value make 1,025.
    const std::vector<TextCase> cases {
        { "30,000 nested elements",            stateText ({}, nested (30000)) },
        { "one level past the depth limit",    stateText ({}, nested (32)) },
        { "1,000 attributes on the root",      stateText (attributes (1000)) },
        { "3,000 attributes on the root",      stateText (attributes (3000)) },
        { "10,000 attributes on the root",     stateText (attributes (10000)) },
        { "257 attributes on the root",        stateText (attributes (255)) },
        { "1 M character references",         stateText (" note=\"" + repeated ("&#65;", 1000000) + "\"") },
        { "1 M unknown children",              stateText ({}, repeated ("<UNKNOWN a=\"0123456789abcdef\"/>", 1000000)) },
        { "one byte over the size limit",      paddedTo (StateBlock::kMaxTextBytes + 1) },
        { "1,025 distinct names",              stateText ({}, distinctChildren (1019)) },    // with our six
        { "cut short after </",                full.substr (0, cut + 2) },
        { "cut short inside an end tag",       full.substr (0, full.size() - 3) },
        { "end tag of another name",           replaced (full, "</ORVANE>", "</OTHER>") },
        { "inner end tag of another name",     stateText ({}, "<A><B></A></B>") },
        { "attribute named twice",             stateText (" program=\"3\"") },
        { "a name and its base64: form",       stateText (" x=\"1\" base64:x=\"" + juce::MemoryBlock ("abc", 3).toBase64Encoding().toStdString() + "\"") },
        { "empty base64: data twice",          stateText (" base64:x=\"0.\" base64:x=\"0.\"") },
        { "base64: data of a false size",      stateText (" base64:x=\"2000000000.AAAA\"") },
        { "base64: data of a negative size",   stateText (" base64:x=\"-5.AAAA\"") },
        { "character 0 by reference",          stateText (" note=\"&#0;\"") },
        { "reference past the last character", stateText (" note=\"&#x110000;\"") },
        { "undeclared entity",                 stateText (" note=\"&nbsp;\"") },
        { "reference without its ';'",         stateText (" note=\"&amp\"") },
        { "'<' in a value",                    stateText (" note=\"a<b\"") },
        { "attributes without a space",        replaced (full, "\" editorScale", "\"editorScale") },
        { "invalid UTF-8",                     stateText (" note=\"\xff\"") },
        { "control character",                 stateText (" note=\"\x01\"") },
        { "document type",                     replaced (full, "?> <", "?><!DOCTYPE ORVANE> <") },
        { "second root",                       full + "<ORVANE/>" },
        { "text after the root",               full + "x" },
        { "']]>' in text",                     stateText ({}, "a ]]> b") },
        { "'--' inside a comment",             stateText ({}, "<!-- a -- b -->") },
        { "unterminated comment",              stateText ({}, "<!-- a ") },
        { "declaration inside the root",       stateText ({}, "<?xml version=\"1.0\"?>") },
        { "declaration after white space",     "\n" + full },
        { "declaration without a version",     replaced (full, "version=\"1.0\" ", "") },
        { "another encoding declared",         replaced (full, "UTF-8", "ISO-8859-1") },
        { "a '\xc3\x97' in a name",              stateText (" a\xc3\x97" "b=\"1\"") },
    };

    for (const auto& c : cases)
    {
        OrvProcessor p;
        moveAway (p);
        const Snapshot before (p);
        const auto savedBefore = save (p);
        const auto block = blockOfText (c.text);

        // Runs the restore on the small stack, so a case also fails if the reader needs more than
        // 512 KB of stack.
        onSmallStack ([&] { restore (p, block); });

        EXPECT_TRUE (Snapshot (p) == before) << c.what;
        // The next save must equal the earlier one, so the refused block left no trace in the tree
        // either.
        EXPECT_EQ (save (p), savedBefore) << c.what;
    }
}

TEST (SavedState, WellFormedBlocksLoad)
{
    struct Case
    {
        std::string what;
        std::string text;
        juce::String note = {};     // the restored root's "note", where the case sets one
        int children = 22;          // children of the restored root
    };

    const auto full = stateText();

    // Each case is valid XML within every limit. The white-space case traces attribute
    // normalisation: tab, CR LF, CR and LF each become one space, while the tab written as &#9;
    // stays, so 'a\tb\r\nc\rd\ne &#9;' reads as 'a b c d e \t'. The 32-level case adds one child
    // to the root, which gives 23 children.
    const std::vector<Case> cases {
        { "comment with '&' and '<?'",          stateText ({}, "<!-- a & b <? c -->") },
        { "comment before the root",            replaced (full, "?> <", "?><!-- & --> <") },
        { "CDATA with a bare '&'",              stateText ({}, "<![CDATA[ a & b < c ]]>") },
        { "instruction after the declaration",  replaced (full, "?> <", "?><?orv note?> <") },
        { "instruction inside the root",        stateText ({}, "<?orv note?>") },
        { "text and references in content",     stateText ({}, " a &amp; b &#65; ") },
        { "byte order mark",                    "\xef\xbb\xbf" + full },
        { "no declaration",                     full.substr (full.find ("<ORVANE")) },
        { "encoding named in lower case",       replaced (full, "UTF-8", "utf-8") },
        { "single quotes and spaced '='",       replaced (full, "program=\"9\"", "program = '9'") },
        { "a name and its base64: form kept apart", stateText (" x=\"1\" base64:x=\"AAAA\" base64:program=\"0\"") },
        { "base64: data",                       stateText (" base64:blob=\"" + juce::MemoryBlock ("abc", 3).toBase64Encoding().toStdString() + "\"") },
        { "references in a value",              stateText (" note=\"&#9;&#x41;&amp;&lt;&gt;&quot;&apos;&#x1F600;\""),
                                                juce::String::fromUTF8 ("\tA&<>\"'\xf0\x9f\x98\x80") },
        { "white space in a value",             stateText (" note=\"a\tb\r\nc\rd\ne &#9;\""), "a b c d e \t" },
        { "32 levels",                          stateText ({}, nested (31)), {}, 23 },
        { "256 attributes on the root",         stateText (attributes (254)) },
        { "1,024 distinct names",               stateText ({}, distinctChildren (1018)), {}, 22 + 1018 },   // with our six
        { "20,000 unknown children",            stateText ({}, repeated ("<u/>", 20000)), {}, 22 + 20000 },
        { "exactly the size limit",             paddedTo (StateBlock::kMaxTextBytes) },
    };

    for (const auto& c : cases)
    {
        OrvProcessor p;
        moveAway (p);
        const auto block = blockOfText (c.text);

        onSmallStack ([&] { restore (p, block); });

        EXPECT_EQ (p.getCurrentProgram(), 9) << c.what;
        EXPECT_EQ (p.editorScale.load(), 1.25f) << c.what;
        EXPECT_FLOAT_EQ (realValue (p, "thL"), 1.0f) << c.what;
        EXPECT_FLOAT_EQ (realValue (p, "makeup"), 0.0f) << c.what;
        // The child count of the live tree is 22 PARAMs plus any extra content the case added,
        // which shows that unknown children are kept.
        EXPECT_EQ (p.parameterState.state.getNumChildren(), c.children) << c.what;

        if (c.note.isNotEmpty())
        {
            EXPECT_EQ (p.parameterState.state.getProperty ("note").toString(), c.note) << c.what;
        }

        // What was restored saves and reads back to the same.
        OrvProcessor q;
        // Saving and restoring again must give the same program, the same children and a
        // byte-identical block.
        restore (q, save (p));
        EXPECT_EQ (q.getCurrentProgram(), 9) << c.what;
        EXPECT_EQ (q.parameterState.state.getNumChildren(), c.children) << c.what;
        EXPECT_EQ (save (q), save (p)) << c.what;
    }
}

TEST (SavedState, SavedBlockAlwaysReadsBack)
{
    // Characters outside ASCII are written as references, three times their size and more: an
    // unknown value that fits when read may not when written. Then only our own content is kept.
    struct Case { int characters; bool unknownKept; };
    // 20,000 'é' characters still fit once written as references. 100,000 would push the written
    // text past kMaxTextBytes, so the save drops the unknown note and EXTRA.
    const Case cases[] { { 20000, true }, { 100000, false } };

    for (const auto& c : cases)
    {
        OrvProcessor p;
        restore (p, blockOfText (stateText (" note=\"" + repeated ("\xc3\xa9", c.characters) + "\"",
                                            "<EXTRA/>")));
        ASSERT_EQ (p.getCurrentProgram(), 9);
        // A change made after the restore, so the read-back checks that the save carries live
        // values.
        setReal (p, "makeup", 3.0f);

        const auto block = save (p);
        // The whole block, 9 bytes of header and trailing zero included, stays within the limit.
        EXPECT_LE (block.getSize(), StateBlock::kMaxTextBytes + 9) << c.characters;

        OrvProcessor q;
        restore (q, block);
        EXPECT_EQ (q.getCurrentProgram(), 9) << c.characters;
        EXPECT_EQ (q.editorScale.load(), 1.25f) << c.characters;
        EXPECT_FLOAT_EQ (realValue (q, "makeup"), 3.0f) << c.characters;
        EXPECT_FLOAT_EQ (realValue (q, "thL"), 1.0f) << c.characters;
        EXPECT_EQ (q.parameterState.state.hasProperty ("note"), c.unknownKept) << c.characters;
        EXPECT_EQ (q.parameterState.state.getChildWithName ("EXTRA").isValid(), c.unknownKept) << c.characters;
        // 23 when EXTRA is kept, 22 with only the parameters.
        EXPECT_EQ (q.parameterState.state.getNumChildren(), c.unknownKept ? 23 : 22) << c.characters;
    }
}

TEST (SavedState, SavedBlockReadsBackWhenTheTreeWouldBreakARule)
{
    // A block that sits exactly at one limit, where the save adds what it lacks: the size on the
    // root, a value on a parameter's child, or the size's name. Or a name that is not an XML
    // name, which only code can put on the tree. Then only our own content is kept.
    using Prepare = std::function<void (OrvProcessor&)>;

    // Builds a processor state by restoring the given text.
    const auto fromText = [] (const std::string& text) -> Prepare
    {
        return [text] (OrvProcessor& p) { restore (p, blockOfText (text)); };
    };

    // Builds a state by setting program 4 and thL 9, then editing the live tree directly, which
    // accepts names that XML does not.
    const auto spoiled = [] (std::function<void (juce::ValueTree&)> spoil) -> Prepare
    {
        return [spoil] (OrvProcessor& p)
        {
            p.setCurrentProgram (4);
            setReal (p, "thL", 9.0f);
            spoil (p.parameterState.state);
        };
    };

    const std::string thL = "<PARAM id=\"thL\" value=\"9\"/>";

    struct Case { const char* what; Prepare prepare; };
    // The first three cases break a limit only once the save adds what is missing. 255 attributes
    // plus program make 256 on a root without editorScale, and the save adds a 257th. id plus 255
    // make 256 on the makeup child, which then gets value. 1,019 names plus ORVANE, program,
    // PARAM, id and value make 1,024, and editorScale is the 1,025th.
    const Case cases[] {
        { "256 attributes on a root without a size",
          fromText ("<ORVANE program=\"4\"" + attributes (255) + ">" + thL + "</ORVANE>") },
        { "256 attributes on a parameter's child without a value",
          fromText ("<ORVANE program=\"4\">" + thL + "<PARAM id=\"makeup\"" + attributes (255) + "/></ORVANE>") },
        { "1,024 distinct names without the size's",
          fromText ("<ORVANE program=\"4\">" + thL + distinctChildren (1019) + "</ORVANE>") },
        { "attribute name with a space",
          spoiled ([] (juce::ValueTree& t) { t.setProperty ("a b", 1, nullptr); }) },
        { "attribute name starting with a digit",
          spoiled ([] (juce::ValueTree& t) { t.setProperty ("1a", 1, nullptr); }) },
        { "element name with a '\xc3\x97'",
          spoiled ([] (juce::ValueTree& t) { t.appendChild (juce::ValueTree (juce::String::fromUTF8 ("a\xc3\x97" "b")), nullptr); }) },
    };

    for (const auto& c : cases)
    {
        OrvProcessor p;
        c.prepare (p);
        ASSERT_EQ (p.getCurrentProgram(), 4) << c.what;
        ASSERT_FLOAT_EQ (realValue (p, "thL"), 9.0f) << c.what;

        const auto block = save (p);
        // StateBlock::read must return a valid tree for the saved bytes, so the reduced save is
        // itself readable.
        EXPECT_TRUE (StateBlock::read (block.getData(), (int) block.getSize()).isValid()) << c.what;

        OrvProcessor q;
        restore (q, block);
        EXPECT_EQ (q.getCurrentProgram(), 4) << c.what;
        EXPECT_FLOAT_EQ (realValue (q, "thL"), 9.0f) << c.what;
        // 0.7 is the default size, since none of these states sets one.
        EXPECT_EQ (q.editorScale.load(), 0.7f) << c.what;
        // Only the 22 parameter children remain, which shows the unknown content was dropped.
        EXPECT_EQ (q.parameterState.state.getNumChildren(), 22) << c.what;
    }
}

TEST (StateConcurrentUse, SavesOnAnotherThreadWhileTheEditorResizes)
{
    // A host may save from any thread while the editor writes its size and the preset strip
    // changes programs on the message thread.
    OrvProcessor p;
    p.editorScale = 0.75f;
    p.setCurrentProgram (4);
    std::atomic<bool> stop { false };
    // Counts saves whose program or size is missing or is not one of the two values written on
    // this thread.
    std::atomic<int> odd { 0 };

    std::thread saver ([&]
    {
        while (! stop.load())
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            const auto tree = StateBlock::read (block.getData(), (int) block.getSize());
            // Missing properties default to 0.0 and -1, values never written, so a save without
            // them also counts as odd.
            const auto scale = (float) (double) tree.getProperty ("editorScale", 0.0);
            const auto program = (int) tree.getProperty ("program", -1);

            // Each value is checked on its own: a block that pairs program 7 with size 0.75 still
            // passes.
            if ((scale != 0.75f && scale != 1.5f) || (program != 4 && program != 7))
                ++odd;
        }
    });

    // 2,000 alternating writes of size and then program, racing the saver's reads.
    for (int i = 0; i < 2000; ++i)
    {
        p.editorScale = (i % 2 == 0) ? 1.5f : 0.75f;
        p.setCurrentProgram ((i % 2 == 0) ? 7 : 4);
    }

    // stop is set before the join, so the saver's loop ends after its current save.
    stop = true;
    saver.join();
    EXPECT_EQ (odd.load(), 0);
}
