// The external key and the mono main bus.

#include "BlockFlowRig.h"

#include <gtest/gtest.h>

using namespace flowtest;

namespace
{
    const auto kMono = juce::AudioChannelSet::mono();
    const auto kStereo = juce::AudioChannelSet::stereo();
    const auto kOff = juce::AudioChannelSet::disabled();

    void expectSame (const Signal& a, const Signal& b, size_t numChannels)
    {
        for (size_t c = 0; c < numChannels; ++c)
            for (size_t i = 0; i < a[c].size(); ++i)
                ASSERT_EQ (a[c][i], b[c][i]) << c << ":" << i;
    }

    void limitHard (Rig& rig)
    {
        rig.set ("thL", 10.0f);
        rig.set ("thR", 10.0f);
        rig.set ("tcL", 0.0f);
        rig.set ("tcR", 0.0f);
    }
}

TEST (BlockFlowSidechain, KeyIsUsedOnlyWhenSwitchedOnAndConnected)
{
    // Quiet material and a loud key: with the key in use the limiter clamps down hard on
    // material that alone would barely touch it.
    const auto numSamples = 44100;
    const auto main = makeSine (2, numSamples, 1000.0, 44100.0, 0.02f);
    const auto key = makeNoise (2, numSamples, 0.8f, 11u);

    struct Case { const char* what; juce::AudioChannelSet keyBus; bool sc; bool feedKey; };
    const Case cases[] {
        { "no key bus, sc off", kOff, false, false },
        { "no key bus, sc on", kOff, true, false },
        { "live key, sc off", kStereo, false, true },
        { "live key, sc on", kStereo, true, true },
    };

    std::vector<Signal> outs;
    std::vector<float> reduction;

    for (const auto& tc : cases)
    {
        Rig rig;
        ASSERT_TRUE (rig.setLayout (kStereo, tc.keyBus)) << tc.what;
        limitHard (rig);
        rig.set ("sc", tc.sc ? 1.0f : 0.0f);
        rig.prepare (44100.0, 512);
        outs.push_back (rig.run (main, 512, tc.feedKey ? key : Signal {}));
        reduction.push_back (rig.p.meters.gainReductionDb[0].load());
    }

    // Switched on without a bus, or connected but switched off: the detector hears the
    // channel's own signal, exactly as with no key at all.
    expectSame (outs[1], outs[0], 2);
    expectSame (outs[2], outs[0], 2);

    EXPECT_LT (reduction[0], 2.0f);
    EXPECT_GT (reduction[3], 10.0f);

    const auto tail = (size_t) numSamples / 2;
    const auto own = rms (outs[0][0], tail, (size_t) numSamples);
    const auto keyed = rms (outs[3][0], tail, (size_t) numSamples);
    EXPECT_LT (juce::Decibels::gainToDecibels (keyed / own), -8.0);
}

TEST (BlockFlowSidechain, MonoKeyDrivesBothDetectors)
{
    const auto numSamples = 22050;
    const auto main = makeSine (2, numSamples, 1000.0, 44100.0, 0.02f);
    const auto monoKey = makeNoise (1, numSamples, 0.8f, 5u);
    const Signal doubledKey { monoKey[0], monoKey[0] };

    Rig mono, stereo;
    ASSERT_TRUE (mono.setLayout (kStereo, kMono));
    ASSERT_TRUE (stereo.setLayout (kStereo, kStereo));

    for (auto* rig : { &mono, &stereo })
    {
        limitHard (*rig);
        rig->set ("sc", 1.0f);
        rig->prepare (44100.0, 256);
    }

    const auto outMono = mono.run (main, 256, monoKey);
    const auto outStereo = stereo.run (main, 256, doubledKey);

    expectSame (outMono, outStereo, 2);
    EXPECT_GT (mono.p.meters.gainReductionDb[0].load(), 10.0f);
    EXPECT_GT (mono.p.meters.gainReductionDb[1].load(), 10.0f);
}

TEST (BlockFlowSidechain, MonoMainBusIgnoresModeAndLinkAndRepeatsItsMeters)
{
    const auto numSamples = 43 * 512;
    const auto in = makeSine (1, numSamples, 800.0, 44100.0, 0.5f);

    // Lat/Vert and link are meaningless with one channel: they are not read and count as off.
    Signal outs[2];
    std::unique_ptr<Rig> rigs[2];

    for (int withModes = 0; withModes < 2; ++withModes)
    {
        auto& rig = *(rigs[withModes] = std::make_unique<Rig>());
        ASSERT_TRUE (rig.setLayout (kMono, kOff));
        limitHard (rig);
        rig.set ("agc", (float) withModes);
        rig.set ("link", (float) withModes);
        rig.prepare (44100.0, 512);
        outs[withModes] = rig.run (in, 512);
    }

    expectSame (outs[1], outs[0], 1);

    auto& m = rigs[1]->p.meters;
    EXPECT_GT (m.gainReductionDb[0].load(), 6.0f);
    EXPECT_EQ (m.gainReductionDb[1].load(), m.gainReductionDb[0].load());
    EXPECT_EQ (m.inputRms[1].load(), m.inputRms[0].load());
    EXPECT_EQ (m.outputRms[1].load(), m.outputRms[0].load());
    EXPECT_NEAR (m.inputRms[0].load(), 0.5f / std::sqrt (2.0f), 0.01f);

    // The mono channel is processed as the left channel of an unlinked stereo pair would be;
    // only the hiss differs, since a stereo block draws twice as many generator values.
    Rig stereo;
    limitHard (stereo);
    stereo.prepare (44100.0, 512);
    const auto outStereo = stereo.run ({ in[0], in[0] }, 512);

    for (size_t i = 0; i < (size_t) numSamples; ++i)
        ASSERT_NEAR (outs[0][0][i], outStereo[0][i], 2.0f * 6.767822e-05f) << i;
}

TEST (BlockFlowSidechain, MonoMainWithStereoKey)
{
    Rig rig;
    ASSERT_TRUE (rig.setLayout (kMono, kStereo));
    limitHard (rig);
    rig.set ("sc", 1.0f);
    rig.prepare (44100.0, 512);

    const auto out = rig.run (makeSine (1, 22050, 1000.0, 44100.0, 0.02f), 512, makeNoise (2, 22050, 0.8f, 9u));

    EXPECT_GT (rig.p.meters.gainReductionDb[0].load(), 10.0f);
    EXPECT_EQ (rig.p.meters.gainReductionDb[1].load(), rig.p.meters.gainReductionDb[0].load());

    for (auto x : out[0])
        ASSERT_TRUE (std::isfinite (x));
}
