/*
 * Tests a pair of ov::Channel objects driven through ov::ProcessPair, plus ov::outputStage on its
 * own, one sample per call at kFs. makePair fills each channel's settings and then prepares it.
 * Each test calls processPair (pair, latVert, link, left, right, keyLeft, keyRight, out) in a loop
 * and checks the two outputs and the channel fields it exposes: controlV1 to controlV3, grDb,
 * inputHpIn and outputMeanSquare. The checks cover gain below threshold, link, single-channel
 * mode, Lat/Vert encoding, the 0.966 output ceiling, hot input that must stay finite and drain
 * away, and a recorded golden run.
 */
#include "Channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>

namespace
{
    // Every loop feeds one sample per call at this rate, so (int) kFs iterations are one second of
    // signal.
    constexpr double kFs = 176400.0;
    constexpr double kPi = 3.14159265358979323846;

    // The pair is returned by value, so tests can copy it (see unlinked and untouched below) and
    // compare states that start alike.
    std::array<ov::Channel, 2> makePair (const ov::ChannelSettings& left, const ov::ChannelSettings& right)
    {
        std::array<ov::Channel, 2> pair;
        pair[0].settings = left;
        pair[1].settings = right;

        for (auto& c : pair)
            c.prepare (kFs);

        return pair;
    }

    // With no argument, both channels get a default-constructed ChannelSettings.
    std::array<ov::Channel, 2> makePair (const ov::ChannelSettings& both = {})
    {
        return makePair (both, both);
    }

    // At the default 1 kHz, one cycle spans 176.4 samples at kFs.
    double sine (double amplitude, int i, double hz = 1000.0)
    {
        return amplitude * std::sin (2.0 * kPi * hz * i / kFs);
    }

    // Threshold 10 is what these tests use to make a channel limit; tcIndex defaults to 1, and the
    // link test also runs 4 and 5.
    ov::ChannelSettings limiting (int tcIndex = 1)
    {
        ov::ChannelSettings s;
        s.threshold = 10.0f;
        s.tcIndex = tcIndex;
        return s;
    }
}

//==============================================================================
TEST (ProcessPair, UnityGainBelowThreshold)
{
    ov::ChannelSettings s;
    s.threshold = 0.0f;
    auto pair = makePair (s);
    const ov::ProcessPair processPair { 2, false };

    // One second in all, and only the second half is measured, so the start-up of filters and
    // smoothers stays out of the sum.
    const auto total = (int) kFs;
    double in = 0.0, out[2] {}, outPower[2] {};

    for (int i = 0; i < total; ++i)
    {
        const auto x = sine (0.1, i);
        // The right input is -x, which has the same power as x, so the single sum `in` serves as
        // the reference for both outputs.
        processPair (pair, false, false, x, -x, 0.0, 0.0, out);

        if (i >= total / 2)
        {
            in += x * x;
            outPower[0] += out[0] * out[0];
            outPower[1] += out[1] * out[1];
        }
    }

    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (10.0 * std::log10 (outPower[c] / in), 0.0, 0.3) << "output " << c;
}

TEST (ProcessPair, LinkKeepsBothChannelsOnTheSameControlVoltages)
{
    for (int tc : { 1, 4, 5 })
    {
        auto pair = makePair (limiting (tc));
        const ov::ProcessPair processPair { 2, false };
        double out[2] {};

        // Only the left side is loud.
        for (int i = 0; i < 40000; ++i)
        {
            // Left is 0.8 at 1 kHz and right only 0.01 at 300 Hz. The voltages must match exactly
            // after every sample, not just on average.
            processPair (pair, false, true, sine (0.8, i), sine (0.01, i, 300.0), 0.0, 0.0, out);

            ASSERT_EQ (pair[0].controlV1, pair[1].controlV1) << "position " << tc + 1 << ", sample " << i;
            ASSERT_EQ (pair[0].controlV2, pair[1].controlV2);
            ASSERT_EQ (pair[0].controlV3, pair[1].controlV3);
        }

        EXPECT_GT (pair[1].controlV1, 1.0);
        // The right side's gain reduction can only come from the left's voltages through the link.
        EXPECT_LT (pair[1].grDb, -3.0);   // the quiet side is pulled down by the loud one

        // Unlinked, the quiet side stays free.
        auto free = makePair (limiting (tc));

        for (int i = 0; i < 40000; ++i)
            processPair (free, false, false, sine (0.8, i), sine (0.01, i, 300.0), 0.0, 0.0, out);

        // With link off, the quiet right side never builds any control voltage: exactly 0.
        EXPECT_EQ (free[1].controlV1, 0.0);
        EXPECT_GT (free[0].controlV1, 1.0);
    }
}

TEST (ProcessPair, LinkKeepsEachChannelsOwnGainReductionForThatSample)
{
    auto pair = makePair (limiting());
    const ov::ProcessPair processPair { 2, false };
    double out[2] {};

    // A first call on silence runs before the left voltage is forced, so both channels start from
    // the same processed state.
    processPair (pair, false, true, 0.0, 0.0, 0.0, 0.0, out);
    pair[0].controlV1 = 20.0;   // left deep, right at rest

    // In this sample each channel's gain reduction comes from its own voltage. The link copies the
    // shared voltage only afterwards, so the right side still shows grDb 0 here.
    processPair (pair, false, true, 0.0, 0.0, 0.0, 0.0, out);
    EXPECT_LT (pair[0].grDb, -3.0);
    EXPECT_EQ (pair[1].grDb, 0.0);                        // this sample still ran at rest...
    EXPECT_EQ (pair[1].controlV1, pair[0].controlV1);     // ...the shared voltage acts from the next

    processPair (pair, false, true, 0.0, 0.0, 0.0, 0.0, out);
    EXPECT_LT (pair[1].grDb, -3.0);
}

TEST (ProcessPair, SingleChannelIgnoresLinkAndLeavesTheSecondChannelAlone)
{
    const ov::ProcessPair processPair { 1, false };

    auto linked = makePair (limiting());
    // This is a copy taken before linked[1] is disturbed. Channel 0 of both pairs starts
    // identical, which lets a[0] and b[0] be compared exactly.
    auto unlinked = linked;
    linked[1].controlV1 = 50.0;
    // A snapshot of the second channel, used to prove that single-channel processing never touches
    // it.
    const auto untouched = linked[1];

    for (int i = 0; i < 20000; ++i)
    {
        // The 7.0 in out[1] is a sentinel; it survives only if the call writes nothing there.
        double a[2] { 0.0, 7.0 }, b[2] { 0.0, 7.0 };
        processPair (linked, false, true, sine (0.5, i), sine (0.5, i), 0.0, 0.0, a);
        processPair (unlinked, false, false, sine (0.5, i), sine (0.5, i), 0.0, 0.0, b);

        ASSERT_EQ (a[0], b[0]);
        ASSERT_EQ (a[1], 7.0);   // only out[0] is written
    }

    // Link on or off makes no difference to channel 0 when only one channel runs.
    EXPECT_EQ (linked[0].controlV1, unlinked[0].controlV1);
    EXPECT_EQ (linked[1].controlV1, untouched.controlV1);
    EXPECT_EQ (linked[1].inputHpIn, untouched.inputHpIn);
    EXPECT_EQ (linked[1].outputMeanSquare, untouched.outputMeanSquare);
}

//==============================================================================
TEST (ProcessPair, LatVertWithIdenticalSidesFeedsNothingToVert)
{
    for (bool useKey : { false, true })
    {
        auto pair = makePair (limiting());
        // The key path is tried both off and on; with identical key inputs it must not feed Vert
        // either.
        const ov::ProcessPair processPair { 2, useKey };
        double out[2] {};

        for (int i = 0; i < 40000; ++i)
        {
            const auto x = sine (0.5, i);
            const auto key = sine (0.4, i, 200.0);
            // Identical left and right inputs leave nothing for the Vert side, so the second
            // channel's filter input stays exactly 0.
            processPair (pair, true, false, x, x, key, key, out);

            // The two outputs are compared to 1e-12 rather than bit for bit.
            ASSERT_NEAR (out[0], out[1], 1e-12) << "sample " << i;
        }

        EXPECT_EQ (pair[1].inputHpIn, 0.0);
        EXPECT_EQ (pair[1].controlV1, 0.0);
        EXPECT_EQ (pair[1].grDb, 0.0);
        EXPECT_LT (pair[0].grDb, -3.0) << "useKey " << useKey;   // Lat does the limiting
    }
}

TEST (ProcessPair, LatVertEncodesAndDecodes)
{
    // Threshold 0 and no drive keep both channels nearly linear, so encoding into Lat/Vert and
    // decoding back must give what the two sides give on their own.
    ov::ChannelSettings s;
    s.threshold = 0.0f;

    struct Case { double left, right; };
    // The cases are opposite polarity (Vert only), equal (Lat only) and one side silent (both).
    const Case cases[] { { 0.1, -0.1 }, { 0.1, 0.1 }, { 0.1, 0.0 } };

    for (const auto& k : cases)
    {
        auto latVert = makePair (s);
        auto leftRight = makePair (s);
        const ov::ProcessPair processPair { 2, false };
        double lv[2] {}, lr[2] {};
        double err = 0.0, power = 0.0;

        for (int i = 0; i < 40000; ++i)
        {
            processPair (latVert, true, false, sine (k.left, i), sine (k.right, i), 0.0, 0.0, lv);
            processPair (leftRight, false, false, sine (k.left, i), sine (k.right, i), 0.0, 0.0, lr);

            // Only the second half counts, after the filters have settled.
            if (i >= 20000)
            {
                for (int c = 0; c < 2; ++c)
                {
                    err += (lv[c] - lr[c]) * (lv[c] - lr[c]);
                    power += lr[c] * lr[c];
                }
            }
        }

        // Small levels: both modes agree to within the tubes' mild non-linearity.
        EXPECT_LT (err / power, 1e-3) << "left " << k.left << ", right " << k.right;
    }
}

//==============================================================================
TEST (OutputStage, NeverAbove0966)
{
    // A fixed seed makes any failing input reproducible.
    std::mt19937 rng (1234);
    std::uniform_real_distribution<double> level (-1.0e4, 1.0e4);
    double ms = 0.0;

    for (int i = 0; i < 200000; ++i)
    {
        // One sample in three spans ±1e4; the rest are scaled down to ±1, so the mean square sees
        // both huge and ordinary levels.
        const auto x = i % 3 == 0 ? level (rng) : level (rng) * 1.0e-4;
        const auto y = ov::outputStage (x, ms);
        ASSERT_LE (std::abs (y), 0.966) << "x = " << x;
        ASSERT_TRUE (std::isfinite (ms));
    }

    // Each value starts from a fresh mean square of 0, so each result comes from a single call.
    for (double x : { 0.0, 0.5313, 0.7, 1.0, 10.0, 1.0e6, -1.0e6 })
    {
        double fresh = 0.0;
        EXPECT_LE (std::abs (ov::outputStage (x, fresh)), 0.966) << x;
    }
}

TEST (OutputStage, ZeroInZeroOutAndNearlyLinearWhenSmall)
{
    double ms = 0.0;
    // Zero in with a zero mean square gives exactly zero out and leaves the mean square at zero.
    EXPECT_EQ (ov::outputStage (0.0, ms), 0.0);
    EXPECT_EQ (ms, 0.0);

    ms = 0.0;
    // The 0.015 x² term used in plainSum below would be 1.5e-6 at x = 0.01, inside the 2e-6
    // allowance.
    EXPECT_NEAR (ov::outputStage (0.01, ms), 0.01, 2e-6);
}

TEST (OutputStage, RunningMeanSquareTakesOutTheSecondHarmonicsDc)
{
    double ms = 0.0;
    double sum = 0.0, plainSum = 0.0;
    const int total = 200000;

    for (int i = 0; i < total; ++i)
    {
        const auto x = sine (0.4, i);
        const auto y = ov::outputStage (x, ms);

        if (i >= total / 2)
        {
            sum += y;
            plainSum += x - 0.015 * x * x;   // the same stage without the mean square
        }
    }

    const auto n = total / 2;
    EXPECT_NEAR (ms, 0.08, 0.002);                     // tracks the output's mean square (0.4^2 / 2)
    // For the plain curve the mean is about -0.015 × 0.08 = -0.0012. The stage's own mean must
    // come out under a tenth of that.
    EXPECT_LT (std::abs (sum / n), 0.1 * std::abs (plainSum / n));
}

TEST (ProcessPair, OutputNeverAbove0966WhateverTheSettings)
{
    ov::ChannelSettings s;
    // Input steps, make-up, B+ and balance are all at their extremes, so the gain before the
    // output stage is as high as these settings allow.
    s.inputSteps = 20;
    s.makeupDb = 24.0f;
    s.threshold = 0.0f;
    s.bplusTrim = 1.0f;
    s.balance = 1.0f;

    for (bool latVert : { false, true })
    {
        auto pair = makePair (s);
        const ov::ProcessPair processPair { 2, false };
        double out[2] {};

        for (int i = 0; i < 40000; ++i)
        {
            // Both inputs lie far beyond full scale (50 at 80 Hz, -30 at 3 kHz), with link on.
            processPair (pair, latVert, true, sine (50.0, i, 80.0), sine (-30.0, i, 3000.0), 0.0, 0.0, out);

            ASSERT_LE (std::abs (out[0]), 0.966);
            ASSERT_LE (std::abs (out[1]), 0.966);
        }
    }
}

TEST (ProcessPair, HotSpellStaysFiniteAndDrainsAfterwards)
{
    // At full input gain, full make-up and high B+, a full-scale low square wave (or a signal
    // beyond full scale) drives the output stage's mean square up to where it feeds itself.
    ov::ChannelSettings s;
    s.inputSteps = 20;
    s.makeupDb = 24.0f;
    s.threshold = 0.0f;
    s.bplusTrim = 1.0f;

    struct Case { bool latVert; double amplitude; };
    const Case cases[] { { true, 1.0 }, { false, 2.0 }, { false, 8.0 }, { true, 50.0 } };

    for (const auto& k : cases)
    {
        auto pair = makePair (s);
        const ov::ProcessPair processPair { 2, false };
        double out[2] {};
        const auto label = ::testing::Message() << (k.latVert ? "Lat/Vert" : "L/R") << ", amplitude " << k.amplitude;

        for (int i = 0; i < (int) kFs; ++i)
        {
            // This is a 50 Hz square wave, taken from the sign of the sine. The right input is 0.3
            // of the left.
            const auto x = sine (1.0, i, 50.0) >= 0.0 ? k.amplitude : -k.amplitude;
            processPair (pair, k.latVert, false, x, 0.3 * x, 0.0, 0.0, out);

            ASSERT_TRUE (std::isfinite (out[0]) && std::isfinite (out[1])) << label << ", sample " << i;
            ASSERT_LE (std::abs (out[0]), 0.966) << label;
            ASSERT_LE (std::abs (out[1]), 0.966) << label;
        }

        // Silence afterwards: the mean square drains and the output falls quiet again.
        for (int i = 0; i < (int) (1.5 * kFs); ++i)
            processPair (pair, k.latVert, false, 0.0, 0.0, 0.0, 0.0, out);

        EXPECT_LT (std::abs (out[0]), 1e-4) << label;
        EXPECT_LT (std::abs (out[1]), 1e-4) << label;
        // Only channel 0's mean square is checked after the drain.
        EXPECT_LT (pair[0].outputMeanSquare, 1e-3) << label;
    }
}

TEST (ProcessPair, GoldenRunWithEveryStageActive)
{
    // Recorded from this model (x86-64, glibc, Release) to flag any change of behaviour: Lat/Vert
    // with link, both channels limiting on different time constants, every trim off centre.
    // Outputs after sample i, and channel 0's grDb.
    struct Golden { int sample; double out0, out1, grDb; };
    // The golden samples lie 4410 apart, that is every 25 ms at kFs. Outputs must match to 1e-9
    // and grDb to 1e-7.
    const Golden golden[] {
        { 4409,   0.075605810536160806,  0.14176456035026777,   -17.664924377124443 },
        { 8819,  -0.053369963600226319,  0.0063478917858339392, -17.686936008780894 },
        { 13229,  0.027287075598634667, -0.12597466566721854,   -17.807370390501735 },
        { 17639, -0.059148536736375067, -0.026974598803340303,  -17.704434648661643 },
        { 22049,  0.073655472755776413,  0.14285510304474075,   -17.781670086366262 },
        { 26459, -0.053703943065398635,  0.0062210517945907448, -17.716432915511415 },
        { 30869,  0.027116321658905686, -0.12604147380594311,   -17.809902404309632 },
        { 35279, -0.05912195620681588,  -0.026959426972073919,  -17.714605997174573 },
    };

    ov::ChannelSettings left;
    left.inputSteps = 14;
    left.threshold = 7.5f;
    left.tcIndex = 5;
    left.dcThreshold = 0.25f;
    left.balance = -0.3f;
    left.bplusTrim = -0.5f;
    left.makeupDb = 3.0f;

    auto right = left;
    right.tcIndex = 4;
    right.balance = 0.2f;
    right.inputSteps = 12;

    auto pair = makePair (left, right);
    const ov::ProcessPair processPair { 2, false };
    double out[2] {};
    size_t next = 0;

    // The loop runs through the last golden sample. next advances only on a match, so the samples
    // must stay in ascending order. Once the last one matches, the loop ends, so golden is never
    // read past its end.
    for (int i = 0; i <= golden[std::size (golden) - 1].sample; ++i)
    {
        const auto l = sine (0.6, i, 220.0) + sine (0.2, i, 3100.0);
        const auto r = sine (0.4, i, 330.0);
        processPair (pair, true, true, l, r, 0.0, 0.0, out);

        if (i == golden[next].sample)
        {
            EXPECT_NEAR (out[0], golden[next].out0, 1e-9) << "sample " << i;
            EXPECT_NEAR (out[1], golden[next].out1, 1e-9) << "sample " << i;
            EXPECT_NEAR (pair[0].grDb, golden[next].grDb, 1e-7) << "sample " << i;
            ++next;
        }
    }

    // This fails if any golden sample was skipped.
    EXPECT_EQ (next, std::size (golden));
}

TEST (ProcessPair, HotSpellThatTheFormulaSurvivesIsLeftAlone)
{
    // Full input gain and make-up with B+ at 0 in Lat/Vert, a full-scale 50 Hz square on the
    // left only: the running mean square climbs past 4000 and turns back by itself. The cap
    // sits above this peak, so it never touches the output here, while it still stops the
    // runaway beyond (1 / 0.015)^2 (the hot-spell test above).
    ov::ChannelSettings s;
    s.inputSteps = 20;
    s.makeupDb = 24.0f;
    s.threshold = 0.0f;

    auto pair = makePair (s);
    const ov::ProcessPair processPair { 2, false };
    double out[2] {};
    double peak = 0.0;

    for (int i = 0; i < (int) kFs; ++i)
    {
        const auto x = sine (1.0, i, 50.0) >= 0.0 ? 1.0 : -1.0;
        processPair (pair, true, false, x, 0.0, 0.0, 0.0, out);

        ASSERT_TRUE (std::isfinite (out[0]) && std::isfinite (out[1])) << "sample " << i;
        // The peak is taken over both channels' running mean squares at every sample.
        peak = std::max ({ peak, pair[0].outputMeanSquare, pair[1].outputMeanSquare });
    }

    EXPECT_GT (peak, 4000.0);
    // 1 / 0.015² ≈ 4444, so the window 4000 to 4400 keeps the peak just below that level.
    EXPECT_LT (peak, 4400.0);
    EXPECT_LT (peak, 1.0 / (0.015 * 0.015));
}
