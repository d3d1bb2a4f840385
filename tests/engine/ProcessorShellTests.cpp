/*
 * Checks the processor's fixed answers to the host, its member values before prepareToPlay, and
 * that an instance that was never prepared survives release and destruction. It also checks that
 * the plugin creation function returns this processor type, and which main and sidechain bus
 * layouts it accepts or applies. Each test builds its own OrvProcessor, so no state carries from
 * one test to the next. The layout tests describe each layout with a small enum, and two helpers
 * in the anonymous namespace turn that into a BusesLayout.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// The constructor alone fixes these answers. There are two input buses (main, then a sidechain)
// and one output bus, and the main buses carry stereo.
TEST (ProcessorShell, FixedAnswers)
{
    OrvProcessor p;

    EXPECT_EQ (p.getName(), "Orvane 9170");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());

    // ASSERT rather than EXPECT stops the test before the getBus calls below could reach a bus
    // index that does not exist.
    ASSERT_EQ (p.getBusCount (true), 2);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_TRUE (p.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabled());
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled());
    // The sidechain starts disabled, but its default layout is still stereo, so a disabled bus and
    // an empty default are told apart.
    EXPECT_EQ (p.getBus (true, 1)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
}

// These values hold until prepareToPlay runs. The release test below reads oversampler, primed,
// latencySamples and dryCapacity to decide whether the processor is still unprepared.
TEST (ProcessorShell, StateBeforePreparation)
{
    OrvProcessor p;

    EXPECT_EQ (p.sampleRate, 44100.0);
    EXPECT_EQ (p.latencySamples, 0);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (p.oversampler, nullptr);
    EXPECT_EQ (p.editorScale, 0.7f);
    EXPECT_EQ (p.currentProgram, 0);
    EXPECT_EQ (p.crossfadeLength, 1);
    EXPECT_EQ (p.crossfadeRemaining, 0);
    EXPECT_EQ (p.resetCounter.load(), 0);
    EXPECT_EQ (p.noiseState, 22222u);
    EXPECT_EQ (p.powerRamp, 1.0);
    EXPECT_EQ (p.dryCapacity, 0);
    EXPECT_FALSE (p.primed);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (p.meters.gainReductionDb[(size_t) c].load(), 0.0f);
        EXPECT_EQ (p.meters.inputRms[(size_t) c].load(), 0.0f);
        EXPECT_EQ (p.meters.outputRms[(size_t) c].load(), 0.0f);
    }

    EXPECT_EQ (p.meters.warmUp.load(), 1.0f);
    // is_lock_free being true means loads and stores of this float atomic take no lock on the
    // build platform.
    EXPECT_TRUE (p.meters.warmUp.is_lock_free());
}

TEST (ProcessorShell, NeverPreparedProcessorIsDestroyedCleanly)
{
    // Hosts release and delete processors they never prepared. The steps run in a fresh child
    // process, so that a crash on the way fails this test by name; the release must leave the
    // processor as unprepared as it was.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // The test passes only when the child exits with code 0 and its stderr matches the message, so
    // a crash or exit code 1 both fail it. _Exit skips atexit handlers and static destructors, so
    // the only teardown in the child is the processor's own.
    EXPECT_EXIT (
        {
            auto p = std::make_unique<OrvProcessor>();
            p->releaseResources();
            const auto stillUnprepared = p->oversampler == nullptr && ! p->primed
                                          && p->latencySamples == 0 && p->dryCapacity == 0;
            p.reset();
            std::fputs (stillUnprepared ? "released and destroyed\n" : "released into a prepared state\n", stderr);
            std::_Exit (stillUnprepared ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "released and destroyed");
}

TEST (ProcessorShell, CreationFunctionMakesAProcessor)
{
    // The unique_ptr takes ownership of the raw pointer the creation function returns.
    // dynamic_cast then proves its concrete type.
    std::unique_ptr<juce::AudioProcessor> p (createPluginFilter());
    ASSERT_NE (dynamic_cast<OrvProcessor*> (p.get()), nullptr);
}

namespace
{
    // none adds no sidechain bus at all. disabled adds a sidechain bus whose layout is disabled.
    enum class Set { none, disabled, mono, stereo, surround };

    // Both none and disabled fall through to a disabled set. Only makeLayout tells them apart.
    juce::AudioChannelSet toSet (Set s)
    {
        switch (s)
        {
            case Set::mono:     return juce::AudioChannelSet::mono();
            case Set::stereo:   return juce::AudioChannelSet::stereo();
            case Set::surround: return juce::AudioChannelSet::create5point1();
            case Set::none:
            case Set::disabled: break;
        }

        return juce::AudioChannelSet::disabled();
    }

    // The main input and main output always come first, and the sidechain, when present, is the
    // second input bus. For example, (stereo, stereo, none) gives one input bus, while (stereo,
    // stereo, disabled) gives two.
    juce::AudioProcessor::BusesLayout makeLayout (Set in, Set out, Set sidechain)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (toSet (in));
        layout.outputBuses.add (toSet (out));

        if (sidechain != Set::none)
            layout.inputBuses.add (toSet (sidechain));

        return layout;
    }
}

// The table shows the rules: main input must equal main output and be mono or stereo, and the
// sidechain may be absent, disabled, mono or stereo. 5.1 on any of the three is rejected, and so
// is a disabled main bus.
TEST (ProcessorShell, BusLayoutRules)
{
    struct Case { Set in, out, sidechain; bool accepted; };

    const Case cases[] {
        { Set::stereo,   Set::stereo,   Set::none,     true },
        { Set::mono,     Set::mono,     Set::none,     true },
        { Set::stereo,   Set::stereo,   Set::disabled, true },
        { Set::stereo,   Set::stereo,   Set::mono,     true },
        { Set::stereo,   Set::stereo,   Set::stereo,   true },
        { Set::mono,     Set::mono,     Set::stereo,   true },
        { Set::mono,     Set::mono,     Set::mono,     true },
        { Set::stereo,   Set::stereo,   Set::surround, false },
        { Set::mono,     Set::stereo,   Set::none,     false },
        { Set::mono,     Set::stereo,   Set::mono,     false },
        { Set::stereo,   Set::mono,     Set::none,     false },
        { Set::surround, Set::surround, Set::none,     false },
        { Set::disabled, Set::stereo,   Set::none,     false },
        { Set::disabled, Set::disabled, Set::none,     false },
        { Set::disabled, Set::disabled, Set::stereo,   false },
    };

    OrvProcessor p;

    // The enum values print as numbers in declaration order, so "in 3 out 3 sidechain 4" is the
    // stereo, stereo, 5.1 row.
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (makeLayout (c.in, c.out, c.sidechain)), c.accepted)
            << "in " << (int) c.in << " out " << (int) c.out << " sidechain " << (int) c.sidechain;

    // A layout without any input bus has an empty main input, which never equals stereo.
    juce::AudioProcessor::BusesLayout outputOnly;
    outputOnly.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (p.isBusesLayoutSupported (outputOnly));

    // Extra output buses and input buses after the sidechain are not looked at.
    auto extra = makeLayout (Set::stereo, Set::stereo, Set::mono);
    extra.outputBuses.add (juce::AudioChannelSet::create5point1());
    extra.inputBuses.add (juce::AudioChannelSet::create5point1());
    EXPECT_TRUE (p.isBusesLayoutSupported (extra));
}

TEST (ProcessorShell, MonoLayoutCanBeApplied)
{
    OrvProcessor p;
    // setBusesLayout applies only what isBusesLayoutSupported accepts. The mono sidechain is
    // allowed alongside a mono main pair.
    EXPECT_TRUE (p.setBusesLayout (makeLayout (Set::mono, Set::mono, Set::mono)));
    EXPECT_EQ (p.getMainBusNumInputChannels(), 1);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 1);
    // A rejected layout leaves the applied layout untouched, which the check on the output channel
    // count below confirms.
    EXPECT_FALSE (p.setBusesLayout (makeLayout (Set::mono, Set::stereo, Set::none)));
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 1);
}
