// The power warm-up ramp, its hiss and the dry/wet mix.

#include "BlockFlowRig.h"

#include <gtest/gtest.h>

using namespace flowtest;

namespace
{
    constexpr float kHiss = 6.767822e-05f;

    /** Reference for the hiss generator: a 32-bit linear congruential step, the top 23 bits
        mapped onto [-kHiss, 0). */
    float nextHiss (std::uint32_t& state)
    {
        state = state * 1664525u + 1013904223u;
        return ((float) (state >> 9) * (1.0f / 8388608.0f) - 1.0f) * kHiss;
    }
}

TEST (BlockFlowPower, WarmUpFromColdFollowsOneSmoothstepRampWithOneSidedHiss)
{
    // Silence in, so the output is the hiss scaled by the ramp: the whole warm-up can be
    // predicted sample by sample, channel 1 taking the generator values after channel 0's.
    const auto rate = 44100.0;
    const auto block = 441;
    const auto total = 5 * 44100 + 4 * block;

    Rig rig;
    rig.set ("power", 0.0f);
    rig.prepare (rate, block);
    EXPECT_EQ (rig.p.powerRamp, 0.0);
    rig.set ("power", 1.0f);

    auto state = rig.p.noiseState;
    auto ramp = 0.0;
    const auto step = 1.0 / (rate * 5.0);
    Signal expected = silence (2, total);

    for (int start = 0; start < total; start += block)
    {
        auto r = ramp;

        for (size_t c = 0; c < 2; ++c)
        {
            r = ramp;

            for (int j = 0; j < block; ++j)
            {
                r = juce::jmin (r + step, 1.0);
                const auto s = (float) ((3.0 - 2.0 * r) * r * r);
                expected[c][(size_t) (start + j)] = nextHiss (state) * s;
            }
        }

        ramp = r;
    }

    std::vector<float> warmUpAt;
    Signal out = silence (2, total);

    for (int start = 0; start < total; start += block)
    {
        Signal piece = silence (2, block);
        const auto o = rig.run (piece, block);

        for (size_t c = 0; c < 2; ++c)
            std::copy (o[c].begin(), o[c].end(), out[c].begin() + start);

        warmUpAt.push_back (rig.p.meters.warmUp.load());
    }

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < (size_t) total; ++i)
            ASSERT_NEAR (out[c][i], expected[c][i], 1.0e-9f) << c << ":" << i;

    // Half way (2.5 s) the ramp is at one half; it is full at 5 s and not before.
    EXPECT_NEAR (warmUpAt[249], 0.5f, 1.0e-3f);
    EXPECT_LT (warmUpAt[498], 1.0f);
    EXPECT_EQ (warmUpAt[500], 1.0f);
    EXPECT_EQ (rig.p.powerRamp, 1.0);

    // Once warm the hiss stays, one-sided and below its amplitude; the channels differ.
    float lowest = 0.0f, highest = -1.0f;
    bool channelsDiffer = false;

    for (size_t i = (size_t) (total - 2 * block); i < (size_t) total; ++i)
    {
        for (size_t c = 0; c < 2; ++c)
        {
            lowest = juce::jmin (lowest, out[c][i]);
            highest = juce::jmax (highest, out[c][i]);
        }

        channelsDiffer = channelsDiffer || out[0][i] != out[1][i];
    }

    EXPECT_GE (lowest, -kHiss);
    EXPECT_LT (lowest, -0.9f * kHiss);
    EXPECT_LE (highest, 1.0e-9f);
    EXPECT_TRUE (channelsDiffer);
}

TEST (BlockFlowPower, SwitchingOffFadesToTheDelayedDryInputInOneAndAQuarterSeconds)
{
    const auto rate = 48000.0;
    const auto block = 480;
    const auto fall = (int) (1.25 * rate);   // 60000 host samples
    const auto in = makeSine (2, fall + 24000, 500.0, rate, 0.5f);

    Rig rig;
    rig.set ("thL", 8.0f);
    rig.set ("thR", 8.0f);
    rig.prepare (rate, block);
    rig.run (makeSine (2, 24000, 500.0, rate, 0.5f), block);   // warm and limiting

    rig.set ("power", 0.0f);

    Signal first { { in[0].begin(), in[0].begin() + fall / 2 }, { in[1].begin(), in[1].begin() + fall / 2 } };
    Signal rest { { in[0].begin() + fall / 2, in[0].end() }, { in[1].begin() + fall / 2, in[1].end() } };

    rig.run (first, block);
    EXPECT_NEAR (rig.p.meters.warmUp.load(), 0.5f, 1.0e-3f);

    rig.run ({ { rest[0].begin(), rest[0].begin() + fall / 2 - block }, { rest[1].begin(), rest[1].begin() + fall / 2 - block } }, block);
    EXPECT_GT (rig.p.powerRamp, 0.0);

    // From here on the ramp is at 0: the output is the input delayed by the latency, exactly,
    // with no hiss.
    Signal tail { { in[0].begin() + fall - block, in[0].end() }, { in[1].begin() + fall - block, in[1].end() } };
    const auto out = rig.run (tail, block);
    EXPECT_EQ (rig.p.meters.warmUp.load(), 0.0f);

    const auto latency = (size_t) rig.p.latencySamples;
    const auto offset = (size_t) (fall - block);

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = (size_t) block + 1; i < tail[c].size(); ++i)
            ASSERT_EQ (out[c][i], in[c][offset + i - latency]) << c << ":" << i;
}
