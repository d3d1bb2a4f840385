// Feeds arbitrary bytes to setStateInformation and checks that the processor comes out sound:
// every parameter finite and inside its range, the program index and the editor size in their
// ranges, a block of audio still finite, and a saved state that restores to itself.
//
// Built twice: with libFuzzer (the fuzz build) and with ReplayMain.cpp, which runs the kept
// corpus through the same function in the normal test suite.
//
// The two processors live across inputs (making one costs far more than a restore); each input
// starts from the same baseline state, restored from a fixed block.

#include "PluginProcessor.h"
#include "StateBlock.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
extern "C" std::size_t LLVMFuzzerCustomMutator (std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                                unsigned int seed);

// libFuzzer's own mutator; absent from the replay build, which never mutates.
extern "C" __attribute__ ((weak)) std::size_t LLVMFuzzerMutate (std::uint8_t* data, std::size_t size, std::size_t maxSize);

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
        const auto scale = p.editorScale.load();
        check (std::isfinite (scale), "editorScale not finite");
        check (scale >= 0.5f && scale <= 2.0f, "editorScale out of range");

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

    /** Whether the block is one the processor takes: well-formed, inside the limits, with our
        root tag in any letter case. */
    bool isStateOfOurs (const std::uint8_t* data, int size)
    {
        const auto tree = StateBlock::read (data, size);
        return tree.isValid() && tree.getType().toString().equalsIgnoreCase ("ORVANE");
    }

    juce::String textOf (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    /** A saved state must hold every parameter's present value, found by its ID. */
    void checkComplete (OrvProcessor& p, const juce::ValueTree& tree, const juce::MemoryBlock& block)
    {
        // Read back by the processor's own reader: everything it writes it must take.
        if (! tree.isValid())
        {
            std::fprintf (stderr, "saved: %s\n", textOf (block).toRawUTF8());
            fail ("saved state does not read back");
        }

        for (auto* param : p.getParameters())
        {
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            {
                const auto child = tree.getChildWithProperty ("id", ranged->paramID);

                if (! child.hasProperty ("value"))
                {
                    std::fprintf (stderr, "no value saved for %s in\n%s\n", ranged->paramID.toRawUTF8(),
                                  textOf (block).toRawUTF8());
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
    bool sameMeaning (OrvProcessor& p, const juce::ValueTree& ta, const juce::MemoryBlock& b)
    {
        const auto tb = StateBlock::read (b.getData(), (int) b.getSize());

        if (! ta.isValid() || ! tb.isValid())
            return false;

        if (ta.getProperty ("program") != tb.getProperty ("program")
            || ta.getProperty ("editorScale") != tb.getProperty ("editorScale"))
            return false;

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

namespace
{
    /** The two processors and the block every input starts from: a state moved away from
        the defaults, so that a restore that changes nothing shows. */
    struct Rig
    {
        Rig()
        {
            first.setCurrentProgram (41);
            first.editorScale = 1.3f;
            first.prepareToPlay (44100.0, 32);
            baseline = saved (first);
            runBlock (first);

            // Restoring the baseline gives the baseline back, in both processors.
            reset();
            check (saved (first) == baseline && saved (second) == baseline, "baseline does not restore to itself");

            baselineProgram = first.getCurrentProgram();
            baselineScale = first.editorScale.load();

            for (auto* param : first.getParameters())
                baselineValues.push_back (param->getValue());
        }

        /** Program, size and every parameter as the baseline has them. */
        bool isAtBaseline (OrvProcessor& p) const
        {
            if (p.getCurrentProgram() != baselineProgram || p.editorScale.load() != baselineScale)
                return false;

            for (int i = 0; i < p.getParameters().size(); ++i)
                if (p.getParameters()[i]->getValue() != baselineValues[(size_t) i])
                    return false;

            return true;
        }

        void reset()
        {
            first.setStateInformation (baseline.getData(), (int) baseline.getSize());
            second.setStateInformation (baseline.getData(), (int) baseline.getSize());
        }

        OrvProcessor first, second;
        juce::MemoryBlock baseline;
        int baselineProgram = 0;
        float baselineScale = 0.0f;
        std::vector<float> baselineValues;
    };

    Rig& rig()
    {
        // JUCE's message manager must exist for the parameter state. It and the processors live
        // for the whole run and are never torn down: JUCE's shutdown must not run among the
        // static destructors at exit. Built in static storage rather than on the heap, so that
        // leak checkers do not count them.
        alignas (juce::ScopedJuceInitialiser_GUI) static unsigned char juceStorage[sizeof (juce::ScopedJuceInitialiser_GUI)];
        static const auto* juceInitialiser = new (juceStorage) juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (juceInitialiser);

        alignas (Rig) static unsigned char rigStorage[sizeof (Rig)];
        static auto* r = new (rigStorage) Rig();
        return *r;
    }

    /** Repeats a short slice of the input many times: deep nesting, long attribute lists and long
        runs of references come out of one step, where byte mutations would take thousands. */
    std::size_t repeatSlice (std::uint8_t* data, std::size_t size, std::size_t maxSize, std::minstd_rand& rng)
    {
        if (size <= 9 || size >= maxSize)
            return size;

        const auto start = 8 + (std::size_t) rng() % (size - 8);
        const auto length = 1 + (std::size_t) rng() % std::min<std::size_t> (24, size - start);
        const auto room = (maxSize - size) / length;

        // Enough for the limits (33 levels, 257 attributes), mostly far fewer.
        const auto most = rng() % 4 == 0 ? 2000u : 60u;
        const auto copies = std::min<std::size_t> (room, 1 + (std::size_t) rng() % most);

        if (copies == 0)
            return size;

        std::memmove (data + start + copies * length, data + start, size - start);

        for (std::size_t i = 1; i <= copies; ++i)
            std::memcpy (data + start + i * length, data + start + copies * length, length);

        return size + copies * length;
    }
}

extern "C" std::size_t LLVMFuzzerCustomMutator (std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                                unsigned int seed)
{
    std::minstd_rand rng (seed);

    size = rng() % 16 == 0 ? repeatSlice (data, size, maxSize, rng)
                          : LLVMFuzzerMutate (data, size, maxSize);

    // Mostly keep the length field true to the text, so that mutations reach the parser.
    if (size > 9 && rng() % 4 != 0)
    {
        const auto length = (std::uint32_t) (size - 9);
        for (int i = 0; i < 4; ++i)
            data[4 + i] = (std::uint8_t) (length >> (8 * i));
    }

    return size;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto& r = rig();
    auto& first = r.first;

    const auto treeBefore = first.parameterState.state;
    first.setStateInformation (data, (int) size);
    checkSound (first);

    // A block that is not a state of ours is ignored whole: the tree stays the same object and
    // every value stays at the baseline. Only a block of ours may hand over a new tree. The
    // baseline's own round trip is checked once, when the rig is made, so nothing more is
    // learnt from a block that leaves it.
    if (first.parameterState.state == treeBefore)
    {
        check (r.isAtBaseline (first), "an ignored state changed something");
        return 0;
    }

    check (isStateOfOurs (data, (int) size), "a state not of ours was taken");
    runBlock (first);
    const auto once = saved (first);

    // A saved state must restore to itself, in the same processor and in another one.
    check (once.getSize() > 8, "saved state is empty");
    check (once.getSize() <= StateBlock::kMaxTextBytes + 9, "saved state too large to read back");
    const auto onceTree = StateBlock::read (once.getData(), (int) once.getSize());
    checkComplete (first, onceTree, once);

    first.setStateInformation (once.getData(), (int) once.getSize());
    checkSound (first);
    const auto twice = saved (first);

    if (! sameMeaning (first, onceTree, twice))
    {
        std::fprintf (stderr, "saved:    %s\nrestored: %s\n",
                      textOf (once).toRawUTF8(), textOf (twice).toRawUTF8());
        fail ("restoring a saved state changed it (same processor)");
    }

    auto& second = r.second;
    second.setStateInformation (once.getData(), (int) once.getSize());
    checkSound (second);
    check (sameMeaning (second, onceTree, saved (second)), "restoring a saved state changed it (other processor)");

    // Back to the baseline, so the next input starts from it and what this one kept is freed
    // within its own run (libFuzzer takes a run that frees less than it takes for a leak).
    r.reset();

    // JUCE keeps every name a block brings in its global pool, a sorted array it clears of
    // unused names only every 30 s; over thousands of inputs a second that makes each lookup
    // slow and each run look like a leak.
    juce::StringPool::getGlobalPool().garbageCollect();
    return 0;
}
