// Feeds arbitrary bytes to setStateInformation and checks that the processor comes out sound:
// every parameter finite and inside its range, the program index and the editor size in their
// ranges, a block of audio still finite, and a saved state that restores to itself.
//
// Built twice: with libFuzzer (the fuzz build) and with ReplayMain.cpp, which runs the kept
// corpus through the same function in the normal test suite.

#include "PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <regex>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
    [[noreturn]] void fail (const char* what)
    {
        std::fprintf (stderr, "state check failed: %s\n", what);
        std::abort();
    }

    void check (bool ok, const char* what)
    {
        if (! ok)
            fail (what);
    }

    void checkSound (OrvProcessor& p)
    {
        check (juce::isPositiveAndBelow (p.getCurrentProgram(), p.getNumPrograms()), "program index out of range");
        check (std::isfinite (p.editorScale), "editorScale not finite");
        check (p.editorScale >= 0.5f && p.editorScale <= 2.0f, "editorScale out of range");

        for (auto* param : p.getParameters())
        {
            const auto v = param->getValue();
            check (std::isfinite (v), "parameter value not finite");
            check (v >= 0.0f && v <= 1.0f, "normalised parameter value out of range");

            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            {
                const auto id = ranged->getParameterID();
                const auto raw = p.parameterState.getRawParameterValue (id);
                check (raw != nullptr, "parameter not found by its ID");

                const auto& range = ranged->getNormalisableRange();
                const auto real = raw->load();
                check (std::isfinite (real), "raw parameter value not finite");
                check (real >= range.start && real <= range.end, "raw parameter value out of range");
            }
        }
    }

    void runBlock (OrvProcessor& p)
    {
        constexpr int kBlock = 32;
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;

        for (int i = 0; i < kBlock; ++i)
        {
            const auto x = 0.5f * std::sin (0.3f * (float) i);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, -x);
        }

        p.processBlock (buffer, midi);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < kBlock; ++i)
                check (std::isfinite (buffer.getSample (c, i)), "processed audio not finite");
    }

    /** Text with an attribute named twice in one element is not well-formed XML. */
    bool hasRepeatedAttribute (const juce::XmlElement& e)
    {
        for (int i = 0; i < e.getNumAttributes(); ++i)
            for (int j = i + 1; j < e.getNumAttributes(); ++j)
                if (e.getAttributeName (i) == e.getAttributeName (j))
                    return true;

        for (auto* child : e.getChildIterator())
            if (hasRepeatedAttribute (*child))
                return true;

        return false;
    }

    /** Whether the block is JUCE's binary XML wrapper around text whose root is ours. The text
        is looked at before it is parsed, as the processor does: JUCE's XML reader never returns
        on text that is not valid UTF-8, or that holds a processing instruction after the
        leading declaration. A block with an attribute named twice in one element is ignored. */
    bool isStateOfOurs (const std::uint8_t* data, int size)
    {
        if (size <= 8)
            return false;

        const auto* bytes = reinterpret_cast<const char*> (data);
        const auto textLength = juce::jmin ((int) juce::ByteOrder::littleEndianInt (bytes + 4), size - 8);

        if (textLength <= 0)
            return false;

        if (! juce::CharPointer_UTF8::isValidString (bytes + 8, textLength))
            return false;

        const auto text = juce::String::fromUTF8 (bytes + 8, textLength).trimStart();

        if (text.fromFirstOccurrenceOf ("<?", false, false).contains ("<?")
            || (! text.startsWith ("<?") && text.contains ("<?")))
            return false;

        // Every '&' must start a complete reference (named, decimal or hexadecimal, with ';').
        static const std::regex reference ("^&(amp|quot|apos|lt|gt|#[0-9]{1,12}|#[xX][0-9a-fA-F]{1,8});");
        const auto plain = text.toStdString();

        for (auto pos = plain.find ('&'); pos != std::string::npos; pos = plain.find ('&', pos + 1))
            if (! std::regex_search (plain.substr (pos, 20), reference))
                return false;

        const auto xml = juce::AudioProcessor::getXmlFromBinary (data, size);
        return xml != nullptr && xml->hasTagName ("ORVANE") && ! hasRepeatedAttribute (*xml);
    }

    /** A saved state must hold every parameter's present value, found by its ID. */
    void checkComplete (OrvProcessor& p, const juce::MemoryBlock& block)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        check (xml != nullptr, "saved state does not parse");
        const auto tree = juce::ValueTree::fromXml (*xml);

        for (auto* param : p.getParameters())
        {
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            {
                const auto child = tree.getChildWithProperty ("id", ranged->paramID);

                if (! child.hasProperty ("value"))
                {
                    std::fprintf (stderr, "no value saved for %s in\n%s\n", ranged->paramID.toRawUTF8(),
                                  xml->toString().toRawUTF8());
                    fail ("saved state lacks a parameter's value");
                }

                const auto savedValue = (float) (double) child.getProperty ("value");
                const auto present = ranged->convertFrom0to1 (ranged->getValue());
                check (std::abs (savedValue - present) <= 1.0e-5f * (1.0f + std::abs (present)),
                       "saved value differs from the parameter's value");
            }
        }
    }

    /** Whether two saved states restore the same thing: the program, the editor size and every
        parameter's value (the first child with its ID). A repeated child of a known ID may pick
        up a value on the way; readers never look past the first. */
    bool sameMeaning (OrvProcessor& p, const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        const auto xa = juce::AudioProcessor::getXmlFromBinary (a.getData(), (int) a.getSize());
        const auto xb = juce::AudioProcessor::getXmlFromBinary (b.getData(), (int) b.getSize());

        if (xa == nullptr || xb == nullptr)
            return false;

        if (xa->getStringAttribute ("program") != xb->getStringAttribute ("program")
            || xa->getStringAttribute ("editorScale") != xb->getStringAttribute ("editorScale"))
            return false;

        const auto ta = juce::ValueTree::fromXml (*xa);
        const auto tb = juce::ValueTree::fromXml (*xb);

        for (auto* param : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                if (ta.getChildWithProperty ("id", ranged->paramID).getProperty ("value")
                    != tb.getChildWithProperty ("id", ranged->paramID).getProperty ("value"))
                    return false;

        return true;
    }

    juce::MemoryBlock saved (OrvProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // JUCE's message manager must exist for the parameter state. It lives for the whole run and
    // is never torn down: JUCE's shutdown must not run among the static destructors at exit.
    // Built in static storage rather than on the heap, so that leak checkers do not count it.
    alignas (juce::ScopedJuceInitialiser_GUI) static unsigned char storage[sizeof (juce::ScopedJuceInitialiser_GUI)];
    static const auto* juceInitialiser = new (storage) juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInitialiser);

    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    OrvProcessor first;
    first.prepareToPlay (44100.0, 32);
    const auto before = saved (first);

    first.setStateInformation (data, (int) size);
    checkSound (first);

    // A block that is not a state of ours is ignored whole.
    if (! isStateOfOurs (data, (int) size))
        check (saved (first) == before, "an ignored state changed something");

    runBlock (first);

    // A saved state must restore to itself, in the same processor and in a new one.
    const auto once = saved (first);
    check (once.getSize() > 8, "saved state is empty");
    checkComplete (first, once);

    first.setStateInformation (once.getData(), (int) once.getSize());
    checkSound (first);
    const auto twice = saved (first);

    if (! sameMeaning (first, once, twice))
    {
        std::fprintf (stderr, "saved:    %s\nrestored: %s\n",
                      juce::AudioProcessor::getXmlFromBinary (once.getData(), (int) once.getSize())->toString().toRawUTF8(),
                      juce::AudioProcessor::getXmlFromBinary (twice.getData(), (int) twice.getSize())->toString().toRawUTF8());
        fail ("restoring a saved state changed it (same processor)");
    }

    OrvProcessor second;
    second.setStateInformation (once.getData(), (int) once.getSize());
    checkSound (second);
    check (sameMeaning (second, saved (second), once), "restoring a saved state changed it (new processor)");

    return 0;
}
