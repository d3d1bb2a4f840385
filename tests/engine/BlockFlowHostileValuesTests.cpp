// What a careless or hostile host can hand the engine: parameter values of NaN or infinity,
// non-finite or absurd input (prepared or not), a model state that has gone non-finite, and
// sample rates from 8 kHz to 384 kHz. Output is finite at every step, and the unit is back to
// normal soon after.

#include "BlockFlowRig.h"

#include <gtest/gtest.h>

#include <limits>

using namespace flowtest;

namespace
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();

    bool allFinite (const Signal& s)
    {
        for (auto& ch : s)
            for (auto x : ch)
                if (! std::isfinite (x))
                    return false;

        return true;
    }

    Signal slice (const Signal& s, size_t from, size_t to)
    {
        Signal out;

        for (auto& ch : s)
            out.emplace_back (ch.begin() + (std::ptrdiff_t) from, ch.begin() + (std::ptrdiff_t) to);

        return out;
    }

    double db (double ratio) { return 20.0 * std::log10 (ratio); }

    /** Off-default settings with fast release, so a parameter that falls back to its default
        while it is non-finite makes an audible difference and the unit recovers quickly. */
    void setUp (Rig& rig, double rate, int block)
    {
        rig.set ("inL", 12.0f);
        rig.set ("inR", 14.0f);
        rig.set ("thL", 6.5f);
        rig.set ("thR", 7.0f);
        rig.set ("tcL", 0.0f);
        rig.set ("tcR", 0.0f);
        rig.set ("agc", 1.0f);
        rig.set ("link", 1.0f);
        rig.set ("balL", 0.2f);
        rig.set ("balR", -0.2f);
        rig.set ("bplus", 0.4f);
        rig.set ("dcL", 0.3f);
        rig.set ("dcR", -0.3f);
        rig.set ("makeup", 6.0f);
        rig.prepare (rate, block);
    }
}

//==============================================================================
TEST (BlockFlowHostile, NonFiniteParameterValuesNeverReachTheModel)
{
    // Each parameter in turn goes to NaN, +inf and -inf (as normalised values, the way a host
    // sets them) for 50 ms, then back; the output stays finite throughout and is back at the
    // level of an undisturbed run within a second.
    constexpr double rate = 44100.0;
    constexpr int block = 256;
    const auto before = (size_t) (0.2 * rate);
    const auto during = (size_t) (0.05 * rate);
    const auto after = (size_t) (1.0 * rate);
    const auto in = makeSine (2, (int) (before + during + after), 700.0, rate, 0.4f);

    Rig reference;
    setUp (reference, rate, block);
    const auto expected = reference.run (in, block);
    const auto tail = before + during + after - (size_t) (0.1 * rate);
    const auto expectedLevel = rms (expected[0], tail, expected[0].size());

    OrvProcessor probe;

    for (auto* param : probe.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (param)->paramID;

        for (const auto bad : { kNaN, kInf, -kInf })
        {
            SCOPED_TRACE (id + " = " + juce::String (bad));

            Rig rig;
            setUp (rig, rate, block);
            auto* target = rig.p.parameterState.getParameter (id);
            const auto normal = target->getValue();

            auto out = rig.run (slice (in, 0, before), block);
            target->setValueNotifyingHost (bad);
            const auto glitch = rig.run (slice (in, before, before + during), block);
            target->setValueNotifyingHost (normal);
            const auto recovery = rig.run (slice (in, before + during, in[0].size()), block);

            ASSERT_TRUE (allFinite (out) && allFinite (glitch) && allFinite (recovery));

            for (int c = 0; c < 2; ++c)
                ASSERT_TRUE (rig.p.channels[(size_t) c].hasFiniteState());

            const auto level = rms (recovery[0], recovery[0].size() - (size_t) (0.1 * rate), recovery[0].size());
            EXPECT_NEAR (db (level / expectedLevel), 0.0, 0.5);
        }
    }
}

TEST (BlockFlowHostile, TypedTextThatIsNoFiniteNumberLeavesTheDefault)
{
    OrvProcessor p;

    for (auto* id : { "thL", "balR", "bplus", "dcL", "zeroL", "vuzR", "makeup" })
    {
        auto* param = p.parameterState.getParameter (id);

        for (auto* text : { "nan", "NaN", "inf", "-inf", "1e999" })
        {
            const auto v = param->getValueForText (text);
            EXPECT_TRUE (std::isfinite (v)) << id << " " << text;
            EXPECT_EQ (v, param->getDefaultValue()) << id << " " << text;
        }

        // Ordinary numbers still read as JUCE reads them.
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getValueForText ("0.5")), 0.5f) << id;
    }
}

//==============================================================================
TEST (BlockFlowHostile, NonFiniteModelStateReturnsToSilenceWithinTheBlock)
{
    // A state poisoned by whatever means is found at the end of the block it shows up in;
    // that block's output is finite, and the next one is clean.
    struct Case
    {
        const char* what;
        void (*poison) (ov::Channel&);
    };

    const Case cases[] {
        { "output mean square", [] (ov::Channel& c) { c.outputMeanSquare = (double) kNaN; } },
        { "control voltage",    [] (ov::Channel& c) { c.controlV1 = (double) kNaN; } },
        { "coupling high-pass", [] (ov::Channel& c) { c.inputHpOut = (double) kInf; } },
        { "21 kHz low-pass",    [] (ov::Channel& c) { c.lowpass21k.s1 = (double) -kInf; } },
        { "tilt",               [] (ov::Channel& c) { c.lp160State = (double) kNaN; } },
        { "make-up gain",       [] (ov::Channel& c) { c.makeupGain = (double) kInf; } },
    };

    enum class Way { block, prepare, programChange };

    for (const auto& k : cases)
    {
        for (const auto way : { Way::block, Way::prepare, Way::programChange })
        {
            SCOPED_TRACE (juce::String (k.what) + ", way " + juce::String ((int) way));

            Rig rig;
            setUp (rig, 48000.0, 128);
            const auto in = makeSine (2, 48000, 300.0, 48000.0, 0.3f);
            rig.run (slice (in, 0, 4800), 128);

            k.poison (rig.p.channels[1]);

            if (way == Way::prepare)
            {
                rig.prepare (48000.0, 128);
                EXPECT_TRUE (rig.p.channels[1].hasFiniteState());
            }
            else if (way == Way::programChange)
            {
                rig.p.setCurrentProgram (3);
            }

            const auto first = rig.run (slice (in, 4800, 4928), 128);
            ASSERT_TRUE (allFinite (first));
            EXPECT_TRUE (rig.p.channels[0].hasFiniteState());
            EXPECT_TRUE (rig.p.channels[1].hasFiniteState());

            const auto rest = rig.run (slice (in, 4928, in[0].size()), 128);
            ASSERT_TRUE (allFinite (rest));
            EXPECT_GT (rms (rest[1], rest[1].size() - 4800, rest[1].size()), 0.01);
        }
    }
}

TEST (BlockFlowHostile, NonFiniteInputLeavesAsSilenceEvenBeforePreparation)
{
    Rig rig;
    juce::AudioBuffer<float> buffer (2, 8);
    const float values[] { kNaN, kInf, -kInf, 0.25f, -0.5f, 1.0e30f, -1.0e30f, 0.0f };

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8; ++i)
            buffer.setSample (c, i, values[(i + c) % 8]);

    juce::MidiBuffer midi;
    rig.p.processBlock (buffer, midi);   // never prepared: handed straight back

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 8; ++i)
        {
            const auto x = values[(i + c) % 8];
            const auto expected = ! std::isfinite (x) ? 0.0f : juce::jlimit (-1000.0f, 1000.0f, x);
            EXPECT_EQ (buffer.getSample (c, i), expected) << c << ":" << i;
        }
    }
}

TEST (BlockFlowHostile, AbsurdInputCountsAsTheEntryBound)
{
    // A burst of 1e30 behaves exactly as a burst at the bound of +60 dBFS: the coupling
    // high-pass drains from a bounded level, and soon after the burst the output is no louder
    // than an undisturbed run.
    constexpr double rate = 44100.0;
    const auto total = (int) (1.5 * rate);
    const auto burstStart = (size_t) (0.1 * rate);
    const auto burstEnd = burstStart + 2048;
    const auto clean = makeSine (2, total, 500.0, rate, 0.3f);
    auto absurd = clean;
    auto bounded = clean;

    for (size_t c = 0; c < 2; ++c)
    {
        for (auto i = burstStart; i < burstEnd; ++i)
        {
            absurd[c][i] = (i % 2 == 0 ? 1.0e30f : -1.0e30f);
            bounded[c][i] = (i % 2 == 0 ? 1000.0f : -1000.0f);
        }
    }

    Rig a, b, ref;

    for (auto* rig : { &a, &b, &ref })
        rig->prepare (rate, 512);

    const auto outAbsurd = a.run (absurd, 512);
    const auto outBounded = b.run (bounded, 512);
    const auto outClean = ref.run (clean, 512);

    ASSERT_TRUE (allFinite (outAbsurd));
    EXPECT_EQ (outAbsurd, outBounded);

    const auto from = burstEnd + (size_t) (0.5 * rate);
    EXPECT_LT (db (rms (outAbsurd[0], from, (size_t) total) / rms (outClean[0], from, (size_t) total)), 1.0);
}

//==============================================================================
TEST (BlockFlowHostile, EveryFilterIsStableAtEveryHostRate)
{
    // A 1 kHz sine below the threshold at each rate: finite output at about the level it has at
    // 44.1 kHz. Afterwards the same processor prepared at 384 kHz is clean too.
    const double rates[] { 8000.0, 11025.0, 22050.0, 44100.0, 192000.0, 384000.0 };
    double reference = 0.0;

    auto levelAt = [] (Rig& rig, double rate)
    {
        rig.prepare (rate, 512);
        const auto total = (int) rate;
        const auto out = rig.run (makeSine (2, total, 1000.0, rate, 0.1f), 512);
        EXPECT_TRUE (allFinite (out)) << rate;
        return rms (out[0], (size_t) total / 2, (size_t) total);
    };

    {
        Rig rig;
        rig.set ("thL", 0.0f);
        rig.set ("thR", 0.0f);
        reference = levelAt (rig, 44100.0);
    }

    for (const auto rate : rates)
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");

        Rig rig;
        rig.set ("thL", 0.0f);
        rig.set ("thR", 0.0f);
        EXPECT_NEAR (db (levelAt (rig, rate) / reference), 0.0, 1.0);

        EXPECT_NEAR (db (levelAt (rig, 384000.0) / reference), 0.0, 1.0);
    }
}
