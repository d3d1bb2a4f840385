/*
 * Tests for ov::Channel, its Biquad filters and the clamped time-constant table. Each test drives
 * a channel through processSample at 176.4 kHz and then reads its public state directly: control
 * voltages V1 to V3, grDb, smoothed values and filter coefficients. makeChannel copies settings in
 * before prepare, so prepare starts from them. Settings changed after prepare arrive through the
 * smoothers unless snapSmoothers is set for the next sample. gainDb and the other helpers turn a
 * run of samples into one level or one expected voltage for the assertions.
 */
#include "Channel.h"
#include "RemoteCutoffTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace
{
    constexpr double kFs = 176400.0;   // 4 x 44.1 kHz
    constexpr double kPi = 3.14159265358979323846;

    // Settings go in before prepare because prepare starts state from them; the test at 572 shows
    // balanceSmoothed equal to the balance it was prepared with.
    ov::Channel makeChannel (const ov::ChannelSettings& s = {})
    {
        ov::Channel c;
        c.settings = s;
        c.prepare (kFs);
        return c;
    }

    double sine (double amplitude, int i, double hz = 1000.0)
    {
        // The phase uses the sample index over kFs, so the default 1 kHz repeats every 176.4
        // samples.
        return amplitude * std::sin (2.0 * kPi * hz * i / kFs);
    }

    /** Drives a channel with a sine for `seconds`; returns the output-over-input level in dB over
        the second half, after the start-up transient. */
    double gainDb (ov::Channel& c, double amplitude, double seconds = 1.0)
    {
        // With the default one second, total is 176400 and only samples 88200 onward are summed.
        const auto total = (int) (seconds * kFs);
        double in = 0.0, out = 0.0;

        for (int i = 0; i < total; ++i)
        {
            const auto x = sine (amplitude, i);
            const auto y = c.processSample (x, 0.0, false);

            if (i >= total / 2)
            {
                in += x * x;
                out += y * y;
            }
        }

        // This is a ratio of summed squares, so it is the power ratio in dB; an output RMS half
        // the input's gives about -6.02.
        return 10.0 * std::log10 (out / in);
    }

    double expectedDischarge (const ov::Channel& c, double v1)
    {
        const auto& row = ov::timeConstant (c.settings.tcIndex);
        // This is one Euler step of V1 through r1 in kOhm and c1 in uF, giving dV = V/R x dt/C.
        // For row 0, r1 x c1 is 0.3 s (see the release test), so V1 = 50 loses 50 x 5.67e-6 / 0.3,
        // about 9.45e-4 V, per sample.
        return v1 - (v1 / (row.r1 * 1000.0)) * c.dt / (row.c1 * 1e-6);
    }

    /** A key that makes the detector's rectified voltage U exactly `volts` (well above the knee). */
    double keyForDetectorVolts (double volts)
    {
        // threshold 10: r = 10^(10/20) * 30; dc 0: bias = 41.37.
        const auto r = std::pow (10.0, 0.5) * 30.0;
        // This inverts U = key x 9.75 x r - 41.37 with r about 94.87. For 20 V it gives 61.37 /
        // 94.87 / 9.75, about 0.0664.
        return (volts + 41.37) / r / 9.75;
    }
}

//==============================================================================
TEST (Channel, DefaultsBeforePreparation)
{
    // This channel is never prepared, so it shows the values a channel holds before prepare.
    const ov::Channel c;

    EXPECT_EQ (c.settings.inputSteps, 10);
    EXPECT_EQ (c.settings.threshold, 5.0f);
    EXPECT_EQ (c.settings.tcIndex, 1);
    EXPECT_EQ (c.settings.makeupDb, 0.0f);
    EXPECT_EQ (c.fs, 44100.0);
    EXPECT_EQ (c.makeupGain, 1.0);
    // 0.316 is about 10^(-10/20): step 10 is -10 dB. With step 17 at -3 dB and step 12 at -8 dB
    // elsewhere, input gain is steps - 20 dB.
    EXPECT_EQ (c.inputGain, 0.316);
    EXPECT_EQ (c.lowpass21k.b0, 1.0);
    EXPECT_EQ (c.bell48.a2, 0.0);
    EXPECT_FALSE (c.snapSmoothers);
    EXPECT_FALSE (c.snapMakeup);
    EXPECT_EQ (ov::Channel::kMaxControl, 110.0);
}

TEST (Channel, LevelsAtOneKilohertz)
{
    struct Case
    {
        int inputSteps;
        float threshold;
        double amplitude;
        double expectedGrDb, grTolerance;
        double expectedGainDb, gainTolerance;
    };

    // A grTolerance of 1e-12 demands exactly no reduction below threshold, while the level
    // tolerances are looser.
    const Case cases[] {
        // Below threshold: unity at step 10, +10 dB input and +6 dB make-up at step 20.
        { 10, 0.0f,  0.1,  0.0,  1e-12, 0.0,  0.3 },
        { 20, 0.0f,  0.1,  0.0,  1e-12, 16.0, 0.3 },
        { 10, -2.0f, 0.5,  0.0,  1e-12, 0.0,  0.5 },
        // Limiting at threshold 10, time constant 2: the level falls by the reported reduction.
        { 10, 10.0f, 0.1,  -7.0, 0.5,   -7.0, 0.5 },
        { 10, 10.0f, 0.5, -18.0, 0.7,  -18.0, 0.7 },
    };

    for (const auto& k : cases)
    {
        ov::ChannelSettings s;
        s.inputSteps = k.inputSteps;
        s.threshold = k.threshold;
        s.tcIndex = 1;
        auto c = makeChannel (s);

        const auto gain = gainDb (c, k.amplitude);
        const auto label = ::testing::Message() << "steps " << k.inputSteps << ", threshold " << k.threshold
                                                << ", amplitude " << k.amplitude;

        EXPECT_NEAR (c.grDb, k.expectedGrDb, k.grTolerance) << label;
        EXPECT_NEAR (gain, k.expectedGainDb, k.gainTolerance) << label;

        // At or below threshold 0 the detector must never charge V1 at all.
        if (k.threshold <= 0.0f)
        {
            EXPECT_EQ (c.controlV1, 0.0) << label;
        }
        else
        {
            // The meter tells the truth: the output drop matches the reported reduction.
            EXPECT_NEAR (gain, c.grDb, 0.3) << label;
        }
    }
}

TEST (Channel, BplusTrimAloneShiftsTheOperatingPoint)
{
    struct Case { float bplus; double expectedGrDb; };
    // B+ trim moves grDb with V1 still at zero, so grDb does not come only from the control
    // voltage, and the shift is not symmetric: +1 gives +0.19, -1 gives -0.27.
    const Case cases[] { { 1.0f, 0.19 }, { -1.0f, -0.27 }, { 0.0f, 0.0 } };

    for (const auto& k : cases)
    {
        ov::ChannelSettings s;
        s.threshold = 0.0f;
        s.bplusTrim = k.bplus;
        auto c = makeChannel (s);

        // The test asserts that 100 silent samples are enough for grDb to reach its value within
        // 0.01 dB.
        for (int i = 0; i < 100; ++i)
            c.processSample (0.0, 0.0, false);

        EXPECT_NEAR (c.grDb, k.expectedGrDb, 0.01) << "B+ " << k.bplus;
        EXPECT_EQ (c.controlV1, 0.0);
    }
}

TEST (Channel, SilenceInGivesSilenceOut)
{
    auto c = makeChannel();

    // 20000 samples is about 113 ms at kFs, and every output must stay within 1e-12 of zero.
    for (int i = 0; i < 20000; ++i)
        ASSERT_NEAR (c.processSample (0.0, 0.0, false), 0.0, 1e-12) << "sample " << i;

    EXPECT_EQ (c.grDb, 0.0);
}

TEST (Channel, BalanceTrimDcStepIsRemovedByTheHighPass)
{
    struct Case { float balance; bool stepAfterPrepare; };
    const Case cases[] { { 0.5f, false }, { -1.0f, false }, { 0.5f, true } };

    for (const auto& k : cases)
    {
        ov::ChannelSettings s;
        // In the moved case the channel is prepared at balance 0, so the DC step arrives through
        // the balance smoother after prepare instead of being there from the start.
        s.balance = k.stepAfterPrepare ? 0.0f : k.balance;
        auto c = makeChannel (s);
        c.settings.balance = k.balance;

        double peak = 0.0, tail = 0.0;
        // The run lasts one second, and the tail is the last 1000 samples, about 5.7 ms.
        const auto total = (int) kFs;

        for (int i = 0; i < total; ++i)
        {
            const auto y = std::abs (c.processSample (0.0, 0.0, false));
            peak = std::max (peak, y);

            if (i >= total - 1000)
                tail = std::max (tail, y);
        }

        const auto label = ::testing::Message() << "balance " << k.balance << (k.stepAfterPrepare ? " (moved)" : "");
        EXPECT_GT (peak, 1e-3) << label;   // an unbalanced pair does pass DC into the high-pass
        EXPECT_LT (tail, 1e-9) << label;   // ...which has taken it out a second later
    }
}

TEST (Channel, SnapJumpsEverySmoothedValueToItsTargetForOneSample)
{
    auto c = makeChannel();   // prepared at the defaults

    ov::ChannelSettings s;
    s.inputSteps = 17;
    s.bplusTrim = 0.7f;
    s.balance = -0.4f;
    s.dcThreshold = 0.3f;
    s.makeupDb = 5.0f;

    // The copy starts from identical state, so the two one-sample runs differ only by the snap.
    auto smoothed = c;
    smoothed.settings = s;
    smoothed.processSample (0.01, 0.0, false);

    c.settings = s;
    c.snapSmoothers = true;
    c.processSample (0.01, 0.0, false);

    const auto inputTarget = std::pow (10.0, -3.0 / 20.0);
    // Make-up adds 0.6 dB per input step above 10: at step 17 with 5 dB that is 9.2 dB, about
    // x2.884. Step 20 gives the +6 dB in the level cases.
    const auto makeupTarget = std::pow (10.0, (0.6 * 7.0 + 5.0) / 20.0);

    EXPECT_EQ (c.inputGain, inputTarget);
    EXPECT_EQ (c.bplusSmoothed, (double) s.bplusTrim);
    EXPECT_EQ (c.balanceSmoothed, (double) s.balance);
    EXPECT_EQ (c.dcSmoothed, (double) s.dcThreshold);
    EXPECT_DOUBLE_EQ (c.makeupGain, makeupTarget);
    // processSample clears both flags after using them once.
    EXPECT_FALSE (c.snapSmoothers);
    EXPECT_FALSE (c.snapMakeup);

    // Without the snap the same sample moves only one smoothing step.
    EXPECT_LT (smoothed.inputGain, 0.5 * inputTarget);
    EXPECT_LT (smoothed.makeupGain, 0.5 * makeupTarget);
    EXPECT_LT (smoothed.bplusSmoothed, 0.1);

    // The sample after the snap smooths again.
    c.settings.inputSteps = 0;
    c.processSample (0.01, 0.0, false);
    EXPECT_GT (c.inputGain, 0.9 * inputTarget);
    EXPECT_LT (c.inputGain, inputTarget);
}

TEST (Channel, PrepareResetsStateButKeepsSettingsCalibrationAndOutputMeanSquare)
{
    ov::ChannelSettings s;
    s.threshold = 10.0f;
    s.tcIndex = 5;
    s.balance = 0.3f;

    // One channel runs hard first and is then prepared twice; the other is prepared once fresh.
    auto used = makeChannel (s);
    // The run is used only for its side effect. Position 6 has three stages, so 0.2 s of loud sine
    // charges V2.
    gainDb (used, 0.8, 0.2);
    ASSERT_GT (used.controlV2, 0.0);
    used.outputMeanSquare = 0.123;
    // Preparing twice shows that a second prepare on reused state changes nothing more.
    used.prepare (kFs);
    used.prepare (kFs);

    auto fresh = makeChannel (s);
    fresh.outputMeanSquare = 0.123;

    EXPECT_EQ (used.controlV1, 0.0);
    EXPECT_EQ (used.controlV2, 0.0);
    EXPECT_EQ (used.controlV3, 0.0);
    EXPECT_EQ (used.grDb, 0.0);
    EXPECT_EQ (used.outputMeanSquare, 0.123);
    EXPECT_EQ (used.settings.tcIndex, 5);
    // gm0 comes out identical on the used channel and the fresh one.
    EXPECT_EQ (used.gm0, fresh.gm0);
    EXPECT_EQ (used.balanceSmoothed, (double) s.balance);

    for (int i = 0; i < 20000; ++i)
    {
        const auto x = sine (0.5, i, 440.0);
        // Outputs must match bit for bit, so any state prepare leaves behind would show up here.
        ASSERT_EQ (used.processSample (x, 0.0, false), fresh.processSample (x, 0.0, false)) << "sample " << i;
    }

    EXPECT_EQ (used.controlV1, fresh.controlV1);
    EXPECT_EQ (used.controlV3, fresh.controlV3);
}

TEST (Channel, PrepareLeavesSnapFlagsAlone)
{
    auto c = makeChannel();
    c.snapSmoothers = true;
    c.snapMakeup = true;
    // Because prepare keeps the flags, a snap asked for before prepare still applies on the first
    // sample after it.
    c.prepare (kFs);
    EXPECT_TRUE (c.snapSmoothers);
    EXPECT_TRUE (c.snapMakeup);
}

TEST (Channel, PrepareFollowsTheSampleRate)
{
    struct Case { double fs; double topCorner; };
    // The corners fit the smaller of 30 kHz and 0.45 x fs: 30 kHz at 176.4 and 192 kHz, and 19845
    // Hz at 44.1 kHz.
    const Case cases[] { { 176400.0, 30000.0 }, { 48000.0 * 4, 30000.0 }, { 44100.0, 0.45 * 44100.0 } };

    for (const auto& k : cases)
    {
        ov::Channel c;
        c.prepare (k.fs);

        ov::Biquad expected;
        expected.setLowPass (k.topCorner, 0.6, k.fs);

        EXPECT_EQ (c.dt, 1.0 / k.fs);
        EXPECT_EQ (c.lowpassTop.b0, expected.b0) << k.fs;
        EXPECT_EQ (c.lowpassTop.a1, expected.a1) << k.fs;
        // This is a one-pole coefficient for 6 ms; at 176.4 kHz it is 1 - e^(-1/1058.4), about
        // 9.44e-4.
        EXPECT_DOUBLE_EQ (c.smooth6ms, 1.0 - std::exp (-1.0 / (0.006 * k.fs)));
        // This is a one-pole high-pass at 17 Hz; at 176.4 kHz the coefficient is e^(-2 pi
        // 17/176400), about 0.999395.
        EXPECT_DOUBLE_EQ (c.pairHpCoef, std::exp (-2.0 * kPi * 17.0 / k.fs));
    }
}

//==============================================================================
TEST (Biquad, LowPassPassesDcAndStopsNyquist)
{
    ov::Biquad b;
    b.setLowPass (21000.0, 0.7071, kFs);

    // DC gain is (b0 + b1 + b2) / (1 + a1 + a2), Nyquist (b0 - b1 + b2) / (1 - a1 + a2).
    EXPECT_NEAR ((b.b0 + b.b1 + b.b2) / (1.0 + b.a1 + b.a2), 1.0, 1e-12);
    // Only the numerator is checked at Nyquist, because a zero numerator already makes the gain
    // zero.
    EXPECT_NEAR (b.b0 - b.b1 + b.b2, 0.0, 1e-12);

    double y = 0.0;

    // 2000 samples of a unit step let the output settle to the DC gain.
    for (int i = 0; i < 2000; ++i)
        y = b.process (1.0);

    EXPECT_NEAR (y, 1.0, 1e-9);

    // At the corner a Q of 0.7071 gives -3 dB.
    ov::Biquad c;
    c.setLowPass (21000.0, 0.7071, kFs);
    double in = 0.0, out = 0.0;

    // The first 20000 samples are left out so that the start-up transient does not affect the
    // measured level.
    for (int i = 0; i < 40000; ++i)
    {
        const auto x = sine (1.0, i, 21000.0);
        const auto v = c.process (x);

        if (i >= 20000)
        {
            in += x * x;
            out += v * v;
        }
    }

    EXPECT_NEAR (10.0 * std::log10 (out / in), -3.01, 0.05);
}

//==============================================================================
TEST (TimeConstant, IndexIsClamped)
{
    struct Case { int index, row; };
    // INT_MIN and INT_MAX check that clamping does not overflow. Rows are compared by address, so
    // timeConstant must return a reference into one table.
    const Case cases[] { { -1, 0 }, { INT_MIN, 0 }, { 0, 0 }, { 3, 3 }, { 5, 5 }, { 6, 5 }, { 9, 5 }, { INT_MAX, 5 } };

    for (const auto& k : cases)
        EXPECT_EQ (&ov::timeConstant (k.index), &ov::timeConstant (k.row)) << k.index;
}

TEST (TimeConstant, SingleCapacitorAttackAndReleaseTimes)
{
    struct Case { int index; double attackMs, releaseS; };
    const Case cases[] { { 0, 0.2, 0.3 }, { 1, 0.2, 0.8 }, { 2, 2.0, 2.0 }, { 3, 3.2, 5.0 } };

    for (const auto& k : cases)
    {
        const auto& row = ov::timeConstant (k.index);
        EXPECT_EQ (row.stages, 1);
        // Attack uses ra and release uses r1 on the same capacitor c1.
        EXPECT_NEAR (row.ra * row.c1, k.attackMs, 1e-12) << k.index;           // kOhm * uF = ms
        EXPECT_NEAR (row.r1 * row.c1 / 1000.0, k.releaseS, 1e-12) << k.index;  // in seconds
    }

    // Positions 5 and 6 add a second and then a third stage; this is why V2 and V3 exist.
    EXPECT_EQ (ov::timeConstant (4).stages, 2);
    EXPECT_EQ (ov::timeConstant (5).stages, 3);
}

TEST (Channel, OutOfRangeTimeConstantBehavesAsTheNearestPosition)
{
    struct Case { int outside, inside; };
    const Case cases[] { { -1, 0 }, { 9, 5 } };

    for (const auto& k : cases)
    {
        ov::ChannelSettings s;
        s.threshold = 10.0f;
        s.tcIndex = k.outside;
        auto a = makeChannel (s);
        s.tcIndex = k.inside;
        auto b = makeChannel (s);

        for (int i = 0; i < 20000; ++i)
        {
            const auto x = sine (0.4, i);
            // The outputs must be equal bit for bit for the whole run, not just close.
            ASSERT_EQ (a.processSample (x, 0.0, false), b.processSample (x, 0.0, false)) << k.outside;
        }

        EXPECT_GT (a.controlV1, 0.0);
        EXPECT_EQ (a.controlV1, b.controlV1);
    }
}

//==============================================================================
TEST (Channel, UnusedCapacitorsBleedAwayAfterASwitch)
{
    ov::ChannelSettings s;
    s.threshold = 10.0f;
    s.tcIndex = 5;
    auto c = makeChannel (s);
    gainDb (c, 0.8, 0.5);
    ASSERT_GT (c.controlV2, 0.0);
    ASSERT_GT (c.controlV3, 0.0);

    struct Case { int tcIndex; bool v2Bleeds; };
    const Case cases[] { { 0, true }, { 4, false } };

    for (const auto& k : cases)
    {
        auto d = c;
        d.settings.tcIndex = k.tcIndex;

        for (int i = 0; i < 1000; ++i)
        {
            const auto v2 = d.controlV2;
            const auto v3 = d.controlV3;
            d.processSample (0.0, 0.0, false);

            // Each idle capacitor loses exactly 0.99999 of its voltage per sample, a time constant
            // of 100000 samples, about 0.57 s at kFs. At position 5 V2 is in use, so only V3
            // bleeds.
            ASSERT_EQ (d.controlV3, 0.99999 * v3) << "position " << k.tcIndex + 1;

            if (k.v2Bleeds)
            {
                ASSERT_EQ (d.controlV2, 0.99999 * v2) << "position " << k.tcIndex + 1;
            }
        }
    }
}

TEST (Channel, AttackOnlyChargesAndReleaseOnlyDischarges)
{
    ov::ChannelSettings s;
    s.threshold = 10.0f;
    s.tcIndex = 0;

    struct Case { double v1, detector; };
    const Case cases[] { { 50.0, 20.0 }, { 50.0, 0.0 }, { 50.0, 80.0 }, { 0.0, 30.0 }, { 100.0, 500.0 } };

    for (const auto& k : cases)
    {
        auto c = makeChannel (s);
        c.controlV1 = k.v1;
        // The input is silent and useKey is true, so only the key reaches the detector.
        c.processSample (0.0, keyForDetectorVolts (k.detector), true);

        const auto label = ::testing::Message() << "V1 " << k.v1 << ", detector " << k.detector;

        if (k.detector <= k.v1)
        {
            // A lower detector voltage leaves only the discharge.
            EXPECT_NEAR (c.controlV1, expectedDischarge (c, k.v1), 1e-9) << label;
        }
        else
        {
            EXPECT_GT (c.controlV1, k.v1) << label;
            // Charging never overshoots the detector voltage or kMaxControl; a 500 V detector
            // therefore stops at 110.
            EXPECT_LE (c.controlV1, std::min (k.detector, ov::Channel::kMaxControl)) << label;
        }
    }
}

TEST (Channel, ControlVoltagesStayBelowTheLimit)
{
    for (int tc = 0; tc < 6; ++tc)
    {
        ov::ChannelSettings s;
        s.threshold = 10.0f;
        s.tcIndex = tc;
        s.dcThreshold = 1.0f;
        auto c = makeChannel (s);
        double highest = 0.0;

        for (int i = 0; i < 40000; ++i)
        {
            // A 1e6 key drives the detector far past the limit; each sample is also checked for
            // negative voltages.
            c.processSample (sine (1.0, i), 1.0e6, true);
            highest = std::max ({ highest, c.controlV1, c.controlV2, c.controlV3 });
            ASSERT_GE (std::min ({ c.controlV1, c.controlV2, c.controlV3 }), 0.0);
        }

        EXPECT_LE (highest, ov::Channel::kMaxControl) << "position " << tc + 1;
        // Staying above 100 shows the run really reaches the clamp, so the bound above is tested
        // and not trivially met.
        EXPECT_GT (highest, 100.0) << "position " << tc + 1;
        EXPECT_GE (c.grDb, -180.0);
    }
}

TEST (Channel, KeyReplacesTheOwnSignalInTheDetector)
{
    ov::ChannelSettings s;
    s.threshold = 10.0f;

    struct Case { double key; bool useKey; bool limits; };
    const Case cases[] {
        { 0.0, false, true },    // feedback: the loud signal limits itself
        { 0.0, true,  false },   // a silent key: no gain reduction however loud the signal
        { 0.5, true,  true },    // a loud key limits a quiet signal
    };

    for (const auto& k : cases)
    {
        auto c = makeChannel (s);
        // A loud key gets a quiet 0.01 signal, so any reduction must come from the key.
        const auto amplitude = k.useKey && k.key > 0.0 ? 0.01 : 0.5;

        for (int i = 0; i < 40000; ++i)
            c.processSample (sine (amplitude, i), k.key * (i % 2 == 0 ? 1.0 : -1.0), k.useKey);

        const auto label = ::testing::Message() << "key " << k.key << ", useKey " << k.useKey;

        if (k.limits)
            EXPECT_LT (c.grDb, -3.0) << label;
        else
            EXPECT_EQ (c.grDb, 0.0) << label;
    }
}

TEST (Channel, DcThresholdMovesTheDetectorBias)
{
    double previous = 1.0;

    // previous starts at 1.0, above the grDb this run can give, so the first comparison always
    // passes.
    for (float dc : { -1.0f, 0.0f, 1.0f })
    {
        ov::ChannelSettings s;
        s.threshold = 8.0f;
        s.dcThreshold = dc;
        auto c = makeChannel (s);
        gainDb (c, 0.2, 0.5);

        // A higher DC threshold lowers the bias, so the same signal limits harder.
        EXPECT_LT (c.grDb, previous) << "dc " << dc;
        previous = c.grDb;
    }
}

TEST (Channel, OutputIsBoundedByTheSoftClip)
{
    ov::ChannelSettings s;
    s.inputSteps = 20;
    s.threshold = 0.0f;
    s.makeupDb = 24.0f;
    s.bplusTrim = 1.0f;
    auto c = makeChannel (s);

    // 24.5 V at 1.125 x B+, back in host scale, times the full make-up.
    const auto limit = 24.5 * 1.125 / 9.75 * std::pow (10.0, (6.0 + 24.0) / 20.0);
    double peak = 0.0;

    for (int i = 0; i < 40000; ++i)
    {
        // An amplitude of 1000 at 100 Hz drives the channel deep into the soft clip.
        const auto y = c.processSample (sine (1000.0, i, 100.0), 0.0, false);
        ASSERT_TRUE (std::isfinite (y));
        peak = std::max (peak, std::abs (y));
    }

    EXPECT_LE (peak, limit);
    // A peak above half the limit shows the output really reaches the clip region.
    EXPECT_GT (peak, 0.5 * limit);
}
