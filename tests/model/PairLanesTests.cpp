// The settled stereo pair runs on lanes; everything else runs one sample at a time. The two
// must agree to the bit: every output sample, the gain reduction and every state field at each
// block end, while settings, mode, link and key change between blocks and the input carries
// NaN, infinities and -0. The one allowance: a NaN matches any NaN. Which payload and sign win
// where two NaNs meet is left open by IEEE 754, and compilers swap the operands of + and *
// freely, so two compiles of the same scalar line can already differ there.

#include "Channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
    constexpr double kFs = 176400.0;
    constexpr int kFactor = 4;

    bool sameValue (double a, double b)
    {
        if (std::isnan (a) || std::isnan (b))
            return std::isnan (a) && std::isnan (b);

        std::uint64_t bitsA, bitsB;
        std::memcpy (&bitsA, &a, sizeof (a));
        std::memcpy (&bitsB, &b, sizeof (b));
        return bitsA == bitsB;
    }

    using Pair = std::array<ov::Channel, 2>;

    /** Every field that carries the model from one sample to the next. */
    std::vector<double> stateOf (const ov::Channel& c)
    {
        return { c.inputHpIn, c.inputHpOut, c.pairHpIn, c.pairHpOut,
                 c.lowpass21k.s1, c.lowpass21k.s2, c.lowpassTop.s1, c.lowpassTop.s2, c.bell48.s1, c.bell48.s2,
                 c.controlV1, c.controlV2, c.controlV3, c.makeupGain, c.outputMeanSquare,
                 c.lp2500State, c.lp160State, c.grDb, c.inputGain, c.bplusSmoothed, c.balanceSmoothed,
                 c.dcSmoothed, c.lfSatState, (double) c.settings.threshold,
                 c.snapSmoothers ? 1.0 : 0.0, c.snapMakeup ? 1.0 : 0.0 };
    }

    /** The reference: one ProcessPair call per oversampled sample, the threshold and key stepped
        once per host sample. */
    void runOneByOne (const ov::ProcessPair& processPair, Pair& pair, bool latVert, bool link,
                      const ov::PairBlock& block)
    {
        double key[2] {};
        double out[2] {};

        for (int i = 0; i < block.numSamples; ++i)
        {
            if (i % block.factor == 0)
            {
                for (int c = 0; c < 2; ++c)
                {
                    if (block.threshold[c] != nullptr)
                        pair[(size_t) c].settings.threshold = block.threshold[c][i / block.factor];

                    key[c] = processPair.useKey ? (double) block.key[c][i / block.factor] : 0.0;
                }
            }

            const double x0 = block.main[0][i];
            processPair (pair, latVert, link, x0, (double) block.main[1][i], key[0], key[1], out);
            block.out[0][i] = out[0];
            block.out[1][i] = out[1];
        }
    }

    /** Input with a level that changes from block to block, now and then laced with NaN,
        infinities and -0, or silent in -0 throughout. */
    void fillInput (std::mt19937& rng, std::vector<float>& x, int channel, int offset)
    {
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::uniform_int_distribution<int> kind (0, 9);
        const auto level = std::pow (10.0f, noise (rng) * 1.5f);
        const auto style = kind (rng);

        for (size_t i = 0; i < x.size(); ++i)
        {
            const auto t = (double) (offset + (int) i) / kFs;
            x[i] = style == 0 ? -0.0f
                              : level * (float) std::sin (6.283185307179586 * (300.0 + 170.0 * channel) * t)
                                    + 0.05f * noise (rng);

            if (style == 1 && kind (rng) == 0)
            {
                const float odd[] { std::numeric_limits<float>::quiet_NaN(), -0.0f, 0.0f,
                                    std::numeric_limits<float>::infinity(), -0.0f };
                x[i] = odd[(size_t) kind (rng) % 5];
            }
        }
    }

    /** Random changes between blocks, the same for both pairs. Smoothed settings snap (as a
        program change does) so that most blocks that follow run settled. */
    void changeSettings (std::mt19937& rng, Pair& a, Pair& b)
    {
        std::uniform_int_distribution<int> pick (0, 7);
        std::uniform_real_distribution<float> unit (-1.0f, 1.0f);

        for (size_t c = 0; c < 2; ++c)
        {
            auto s = a[c].settings;

            switch (pick (rng))
            {
                case 0:  s.tcIndex = pick (rng) % 6; break;
                case 1:  s.threshold = 5.0f + 5.0f * unit (rng); break;
                case 2:  s.inputSteps = 10 + (int) (10.0f * unit (rng)); break;
                case 3:  s.bplusTrim = unit (rng); s.balance = unit (rng); break;
                case 4:  s.dcThreshold = pick (rng) == 0 ? -0.0f : unit (rng); break;
                case 5:  s.makeupDb = 12.0f + 12.0f * unit (rng); break;
                default: break;
            }

            const auto snap = pick (rng) < 6;

            for (auto* pair : { &a, &b })
            {
                (*pair)[c].settings = s;

                if (snap)
                    (*pair)[c].snapSmoothers = true;
            }
        }
    }

    struct Run
    {
        int blocks = 0;
        int settledBlocks = 0;
    };

    Run compareLanesWithOneByOne (unsigned seed)
    {
        std::mt19937 rng (seed);
        Pair reference, lanes;

        for (auto* pair : { &reference, &lanes })
        {
            for (auto& c : *pair)
            {
                c.settings.threshold = 8.0f;
                c.settings.inputSteps = 14;
                c.settings.tcIndex = 5;
                c.prepare (kFs);
            }
        }

        std::uniform_int_distribution<int> coin (0, 1);
        std::uniform_int_distribution<int> hostLength (1, 96);
        Run run;
        int offset = 0;

        for (int blockIndex = 0; blockIndex < 400; ++blockIndex)
        {
            if (blockIndex % 3 == 0)
                changeSettings (rng, reference, lanes);

            const auto latVert = coin (rng) == 1;
            const auto link = coin (rng) == 1;
            const ov::ProcessPair processPair { 2, coin (rng) == 1 && coin (rng) == 1 };

            // Now and then a length that is no whole number of host samples, as a crossfade's
            // last stretch has.
            const auto hostSamples = hostLength (rng);
            const auto numSamples = hostSamples * kFactor - (blockIndex % 7 == 0 ? 3 : 0);

            std::vector<float> main[2], key[2], threshold[2];
            std::vector<double> outRef[2], outLanes[2];

            for (int c = 0; c < 2; ++c)
            {
                main[c].resize ((size_t) numSamples);
                key[c].resize ((size_t) hostSamples);
                threshold[c].resize ((size_t) hostSamples);
                fillInput (rng, main[c], c, offset);
                fillInput (rng, key[c], c, offset / kFactor);

                const auto from = reference[(size_t) c].settings.threshold;
                const auto to = coin (rng) == 1 ? from : 10.0f * std::abs (std::sin ((float) blockIndex));

                for (int j = 0; j < hostSamples; ++j)
                    threshold[c][(size_t) j] = from + (to - from) * (float) j / (float) hostSamples;

                outRef[c].assign ((size_t) numSamples, 0.0);
                outLanes[c].assign ((size_t) numSamples, 0.0);
            }

            ov::PairBlock block;
            block.numSamples = numSamples;
            block.factor = kFactor;

            for (int c = 0; c < 2; ++c)
            {
                block.main[c] = main[c].data();
                block.key[c] = key[c].data();
                block.threshold[c] = blockIndex % 5 == 0 ? nullptr : threshold[c].data();
            }

            auto refBlock = block;
            refBlock.out[0] = outRef[0].data();
            refBlock.out[1] = outRef[1].data();
            runOneByOne (processPair, reference, latVert, link, refBlock);

            auto laneBlock = block;
            laneBlock.out[0] = outLanes[0].data();
            laneBlock.out[1] = outLanes[1].data();
            run.settledBlocks += processPair.processBlock (lanes, latVert, link, laneBlock) > 0 ? 1 : 0;
            ++run.blocks;

            for (int c = 0; c < 2; ++c)
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    if (! sameValue (outRef[c][(size_t) i], outLanes[c][(size_t) i]))
                    {
                        ADD_FAILURE() << "seed " << seed << ", block " << blockIndex << ", channel " << c
                                      << ", sample " << i << ": " << outRef[c][(size_t) i] << " against "
                                      << outLanes[c][(size_t) i];
                        return run;
                    }
                }

                const auto expected = stateOf (reference[(size_t) c]);
                const auto actual = stateOf (lanes[(size_t) c]);

                for (size_t f = 0; f < expected.size(); ++f)
                {
                    if (! sameValue (expected[f], actual[f]))
                    {
                        ADD_FAILURE() << "seed " << seed << ", block " << blockIndex << ", channel " << c
                                      << ", state field " << f << ": " << expected[f] << " against " << actual[f];
                        return run;
                    }
                }
            }

            // As the processor does: a state gone non-finite starts again from silence.
            for (auto* pair : { &reference, &lanes })
                for (auto& c : *pair)
                    if (! c.hasFiniteState())
                        c.clearToSilence();

            offset += numSamples;
        }

        return run;
    }
}

TEST (PairLanes, SameBitsAsOneSampleAtATime)
{
    for (unsigned seed : { 1u, 2u, 3u, 4u, 5u, 6u })
    {
        const auto run = compareLanesWithOneByOne (seed);

        // Most blocks must really have run on lanes for the comparison to mean anything.
        EXPECT_GT (run.settledBlocks, run.blocks / 3) << "seed " << seed;
    }
}

TEST (PairLanes, MonoAndUnsettledPairsRunOneSampleAtATime)
{
    Pair pair;

    for (auto& c : pair)
        c.prepare (kFs);

    std::vector<float> main (16, 0.25f);
    std::vector<double> out0 (16), out1 (16);
    ov::PairBlock block;
    block.main[0] = block.main[1] = main.data();
    block.out[0] = out0.data();
    block.out[1] = out1.data();
    block.numSamples = 16;
    block.factor = kFactor;

    const ov::ProcessPair stereo { 2, false };
    EXPECT_EQ (stereo.processBlock (pair, false, false, block), 16);
    EXPECT_EQ ((ov::ProcessPair { 1, false }).processBlock (pair, false, false, block), 0);

    pair[1].settings.inputSteps = 3;   // the input gain now has a way to go
    EXPECT_EQ (stereo.processBlock (pair, false, false, block), 0);

    // A snap takes the first sample; the rest of the run is settled.
    pair[1].snapSmoothers = true;
    EXPECT_EQ (stereo.processBlock (pair, false, false, block), 15);
    EXPECT_EQ (stereo.processBlock (pair, false, false, block), 16);
}
