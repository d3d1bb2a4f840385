// The host's bypass: the input delayed by the latency, the unit running on unheard, and a
// short crossfade at each switch.

#include "BlockFlowRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace flowtest;

namespace
{
    const std::vector<int> oddSizes { 1, 7, 61, 127, 333, 512, 99, 2 };
}

TEST (BlockFlowBypass, BypassedOutputIsTheDelayedInputAndTheKeyIsIgnored)
{
    struct Case
    {
        juce::AudioChannelSet main;
        bool withKey;
    };

    for (const auto& c : { Case { juce::AudioChannelSet::stereo(), false },
                           Case { juce::AudioChannelSet::mono(), false },
                           Case { juce::AudioChannelSet::stereo(), true } })
    {
        SCOPED_TRACE (c.main.getDescription() + (c.withKey ? " with key" : ""));

        Rig rig;
        ASSERT_TRUE (rig.setLayout (c.main, c.withKey ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled()));
        rig.set ("sc", c.withKey ? 1.0f : 0.0f);
        rig.set ("thL", 10.0f);
        rig.prepare (44100.0, 512);

        const auto latency = rig.p.getLatencySamples();
        ASSERT_GT (latency, 0);

        // A loud key is fed too: it must not reach the output.
        const auto in = makeNoise (c.main.size(), 20000, 0.9f, 3);
        rig.bypassedAt = [] (int) { return true; };
        const auto out = rig.run (in, oddSizes, c.withKey ? makeNoise (2, 20000, 0.9f, 4) : Signal {});

        for (size_t ch = 0; ch < in.size(); ++ch)
            for (size_t i = 0; i < in[ch].size(); ++i)
                ASSERT_EQ (out[ch][i], i >= (size_t) latency ? in[ch][i - (size_t) latency] : 0.0f) << "channel " << ch << ", sample " << i;
    }
}

TEST (BlockFlowBypass, TheUnitRunsOnUnheardAndResumesAsIfNeverBypassed)
{
    // A loud sine into a limiting unit, once straight through and once with the bypass on for
    // a stretch. While bypassed the gain-reduction needle rests; once the crossfade back is
    // over, the output is the straight run's, bit for bit.
    const auto rate = 48000.0;
    const auto in = makeSine (2, 72000, 220.0, rate, 0.8f);

    Rig straight;
    Rig switched;

    for (auto* rig : { &straight, &switched })
    {
        rig->set ("thL", 10.0f);
        rig->set ("thR", 10.0f);
        rig->prepare (rate, 512);
    }

    const auto reference = straight.run (in, oddSizes);
    switched.bypassedAt = [] (int start) { return start >= 20000 && start < 40000; };
    const auto out = switched.run (in, oddSizes);
    const auto& grWhileBypassed = switched.gainReductionWhileBypassed;

    const auto fade = (size_t) (0.02 * rate) + 1;
    const auto back = (size_t) 40000 + 512 + fade;

    for (size_t c = 0; c < 2; ++c)
    {
        EXPECT_TRUE (std::equal (reference[c].begin(), reference[c].begin() + 20000, out[c].begin())) << c;
        EXPECT_TRUE (std::equal (reference[c].begin() + (long) back, reference[c].end(), out[c].begin() + (long) back)) << c;
    }

    // The straight run limits all along; the switched one's needle falls to rest once the
    // crossfade into bypass is over.
    EXPECT_GT (straight.p.meters.gainReductionDb[0].load(), 3.0f);
    ASSERT_FALSE (grWhileBypassed.empty());
    EXPECT_GT (grWhileBypassed.front(), 0.0f);
    EXPECT_EQ (grWhileBypassed.back(), 0.0f);

    // No click at either switch: no step from one sample to the next is larger than the
    // steps of the input or of the unit's own output.
    float largestStep = 0.0f, largestOwnStep = 0.0f;

    for (size_t i = 1; i < out[0].size(); ++i)
    {
        largestStep = std::max (largestStep, std::abs (out[0][i] - out[0][i - 1]));
        largestOwnStep = std::max ({ largestOwnStep, std::abs (in[0][i] - in[0][i - 1]),
                                     std::abs (reference[0][i] - reference[0][i - 1]) });
    }

    EXPECT_LE (largestStep, largestOwnStep * 1.05f);
}
