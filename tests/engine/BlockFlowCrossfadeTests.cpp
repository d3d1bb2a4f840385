// Crossfades on program, mode and time-constant changes, and the program reset handshake.

#include "BlockFlowRig.h"

#include <gtest/gtest.h>

#include <functional>

using namespace flowtest;

namespace
{
    /** A processor prepared and primed by one block. */
    struct PrimedRig : Rig
    {
        explicit PrimedRig (double rate = 44100.0, float level = 0.1f)
        {
            prepare (rate, 512);
            block (64, level);
        }
    };
}

//==============================================================================
TEST (BlockFlowCrossfade, LastsFortyMillisecondsOfOversampledSamples)
{
    const std::pair<double, int> cases[] { { 44100.0, 7056 }, { 48000.0, 7680 }, { 96000.0, 15360 } };

    for (const auto& [rate, length] : cases)
    {
        PrimedRig rig (rate);
        rig.set ("tcL", 3.0f);
        rig.block (100);

        EXPECT_EQ (rig.p.crossfadeLength, length) << rate;
        EXPECT_EQ (rig.p.crossfadeRemaining, length - 400) << rate;

        // It runs out after length / 4 host samples in all.
        rig.run (silence (2, length / 4 - 101), 512);
        EXPECT_EQ (rig.p.crossfadeRemaining, 4) << rate;
        rig.block (1);
        EXPECT_EQ (rig.p.crossfadeRemaining, 0) << rate;
    }
}

TEST (BlockFlowCrossfade, StartsOnModeProgramAndTimeConstantChangesOnly)
{
    struct Case { const char* what; std::function<void (Rig&)> change; bool starts; };
    const Case cases[] {
        { "program", [] (Rig& r) { ++r.p.resetCounter; }, true },
        { "setCurrentProgram", [] (Rig& r) { r.p.setCurrentProgram (0); }, true },
        { "agc", [] (Rig& r) { r.set ("agc", 1.0f); }, true },
        { "link", [] (Rig& r) { r.set ("link", 1.0f); }, true },
        { "tcL", [] (Rig& r) { r.set ("tcL", 5.0f); }, true },
        { "tcR", [] (Rig& r) { r.set ("tcR", 0.0f); }, true },
        { "inL", [] (Rig& r) { r.set ("inL", 15.0f); }, false },
        { "inR", [] (Rig& r) { r.set ("inR", 2.0f); }, false },
        { "thL", [] (Rig& r) { r.set ("thL", 9.0f); }, false },
        { "thR", [] (Rig& r) { r.set ("thR", 1.0f); }, false },
        { "dcL", [] (Rig& r) { r.set ("dcL", 0.5f); }, false },
        { "balL", [] (Rig& r) { r.set ("balL", -0.5f); }, false },
        { "bplus", [] (Rig& r) { r.set ("bplus", 1.0f); }, false },
        { "makeup", [] (Rig& r) { r.set ("makeup", 6.0f); }, false },
        { "power", [] (Rig& r) { r.set ("power", 0.0f); }, false },
        { "sc", [] (Rig& r) { r.set ("sc", 1.0f); }, false },
        { "metL", [] (Rig& r) { r.set ("metL", 2.0f); }, false },
    };

    for (const auto& tc : cases)
    {
        PrimedRig rig;
        tc.change (rig);
        rig.block (64);

        EXPECT_EQ (rig.p.crossfadeRemaining, tc.starts ? 7056 - 256 : 0) << tc.what;
        EXPECT_EQ (rig.p.lastSeenReset, rig.p.resetCounter.load()) << tc.what;
    }
}

TEST (BlockFlowCrossfade, ProgramResetClearsControlVoltagesAndSnapsThresholds)
{
    // Reset or not, the previous pair keeps the state from before the change; only a program
    // reset restarts the current pair's gain cells.
    for (const bool programChange : { true, false })
    {
        SCOPED_TRACE (programChange ? "program" : "tcL");

        PrimedRig rig (44100.0, 0.0f);   // at rest, so nothing recharges the capacitors
        auto& p = rig.p;

        for (auto& ch : p.channels)
        {
            ch.controlV1 = 20.0;
            ch.controlV2 = 10.0;
            ch.controlV3 = 5.0;
        }

        rig.set ("thL", 9.0f);

        if (programChange)
            ++p.resetCounter;
        else
            rig.set ("tcL", 5.0f);

        rig.block (1);

        for (size_t c = 0; c < 2; ++c)
        {
            EXPECT_GT (p.previousChannels[c].controlV1, 19.0);

            if (programChange)
            {
                EXPECT_LT (p.channels[c].controlV1, 1.0e-9);
                EXPECT_EQ (p.channels[c].controlV2, 0.0);
                EXPECT_EQ (p.channels[c].controlV3, 0.0);
                EXPECT_NEAR (p.channels[c].grDb, 0.0, 1.0e-6);
                EXPECT_FALSE (p.channels[c].snapSmoothers);   // consumed by the first sample
            }
            else
            {
                EXPECT_GT (p.channels[c].controlV1, 19.0);
            }
        }

        // A reset makes the new threshold apply at once; otherwise it follows its ramp.
        EXPECT_EQ (p.thresholdSmoothers[0].isSmoothing(), ! programChange);
        EXPECT_EQ (p.channels[0].settings.threshold == 9.0f, programChange);

        // The previous pair runs with the settings of the block before the change.
        EXPECT_FLOAT_EQ (p.previousChannels[0].settings.threshold, 5.0f);
        EXPECT_EQ (p.previousChannels[0].settings.tcIndex, 1);
    }
}

TEST (BlockFlowCrossfade, FirstBlockAfterPreparationNeverResetsOrFades)
{
    Rig rig;
    rig.prepare (44100.0, 512);
    rig.block (64, 0.1f);

    // Changes made before a new preparation, and before the first block after it.
    ++rig.p.resetCounter;
    rig.set ("agc", 1.0f);
    rig.prepare (44100.0, 512);
    EXPECT_EQ (rig.p.lastSeenReset, rig.p.resetCounter.load());

    ++rig.p.resetCounter;
    rig.set ("tcR", 4.0f);
    rig.p.channels[0].controlV1 = 20.0;
    rig.block (64);

    EXPECT_EQ (rig.p.crossfadeRemaining, 0);
    EXPECT_GT (rig.p.channels[0].controlV1, 19.0);   // not reset
    EXPECT_EQ (rig.p.lastSeenReset, rig.p.resetCounter.load());
    EXPECT_TRUE (rig.p.primed);

    // The block after that compares against what the first one recorded.
    rig.block (64);
    EXPECT_EQ (rig.p.crossfadeRemaining, 0);
}

TEST (BlockFlowCrossfade, EmptyBlockChangesNothingAndTheNextBlockActs)
{
    PrimedRig rig;
    auto& p = rig.p;
    const auto seen = p.lastSeenReset;
    const auto level = p.meters.inputRms[0].load();

    ++p.resetCounter;
    rig.block (0);

    EXPECT_EQ (p.lastSeenReset, seen);
    EXPECT_EQ (p.crossfadeRemaining, 0);
    EXPECT_EQ (p.meters.inputRms[0].load(), level);
    EXPECT_EQ (p.meters.warmUp.load(), 1.0f);

    rig.block (1);
    EXPECT_EQ (p.crossfadeRemaining, 7056 - 4);
    EXPECT_EQ (p.lastSeenReset, p.resetCounter.load());
}

TEST (BlockFlowCrossfade, SecondTriggerRestartsAtFullLengthAndPreparationDropsIt)
{
    PrimedRig rig;
    rig.set ("link", 1.0f);
    rig.block (512);
    EXPECT_EQ (rig.p.crossfadeRemaining, 7056 - 2048);

    rig.set ("agc", 1.0f);
    rig.block (10);
    EXPECT_EQ (rig.p.crossfadeRemaining, 7056 - 40);
    EXPECT_TRUE (rig.p.previousLink);
    EXPECT_FALSE (rig.p.previousLatVert);

    rig.prepare (44100.0, 512);
    EXPECT_EQ (rig.p.crossfadeRemaining, 0);
}

TEST (BlockFlowCrossfade, FadeBetweenEqualStatesChangesNothingAudible)
{
    // A program change that changes no setting, while nothing is limiting: the previous pair
    // is a faithful copy of the current one, so the crossfade blends two equal signals.
    const auto in = makeSine (2, 8192, 300.0, 44100.0, 0.3f);

    auto makeRig = [] (Rig& rig)
    {
        rig.set ("thL", 0.0f);
        rig.set ("thR", 0.0f);
        rig.set ("agc", 1.0f);
        rig.prepare (44100.0, 512);
    };

    Rig plain, faded;
    makeRig (plain);
    makeRig (faded);

    auto outPlain = plain.run (in, 512);

    Signal firstHalf { { in[0].begin(), in[0].begin() + 4096 }, { in[1].begin(), in[1].begin() + 4096 } };
    Signal secondHalf { { in[0].begin() + 4096, in[0].end() }, { in[1].begin() + 4096, in[1].end() } };
    auto outFaded = faded.run (firstHalf, 512);
    ++faded.p.resetCounter;
    const auto tail = faded.run (secondHalf, 512);
    EXPECT_GT (faded.p.crossfadeLength, 1);

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < 4096; ++i)
            ASSERT_NEAR (tail[c][i], outPlain[c][4096 + i], 1.0e-6f) << c << ":" << i;
}

TEST (BlockFlowCrossfade, ModeChangeMovesSmoothlyFromTheOldOutputToTheNew)
{
    // Left/Right to Lat/Vert: over the fade the output leaves the old mode's signal without a
    // jump larger than the signals' own steps.
    const auto rate = 44100.0;
    const auto in = makeSine (2, 16384, 200.0, rate, 0.4f);

    auto makeRig = [rate] (Rig& rig, bool latVert)
    {
        rig.set ("thL", 10.0f);
        rig.set ("thR", 4.0f);
        rig.set ("agc", latVert ? 1.0f : 0.0f);
        rig.prepare (rate, 512);
    };

    Rig oldMode, newMode, switched;
    makeRig (oldMode, false);
    makeRig (newMode, true);
    makeRig (switched, false);

    const auto outOld = oldMode.run (in, 512);
    const auto outNew = newMode.run (in, 512);

    Signal first { { in[0].begin(), in[0].begin() + 8192 }, { in[1].begin(), in[1].begin() + 8192 } };
    Signal second { { in[0].begin() + 8192, in[0].end() }, { in[1].begin() + 8192, in[1].end() } };
    switched.run (first, 512);
    switched.set ("agc", 1.0f);
    const auto outSwitched = switched.run (second, 512);

    // Right after the change the output is still the old mode's.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR (outSwitched[0][i], outOld[0][8192 + i], 2.0e-3f) << i;

    float largestStep = 0.0f, largestSignalStep = 0.0f;

    for (size_t i = 1; i < 8192; ++i)
    {
        largestStep = juce::jmax (largestStep, std::abs (outSwitched[0][i] - outSwitched[0][i - 1]));
        largestSignalStep = juce::jmax (largestSignalStep, std::abs (outOld[0][8192 + i] - outOld[0][8191 + i]),
                                        std::abs (outNew[0][8192 + i] - outNew[0][8191 + i]));
    }

    EXPECT_LT (largestStep, 1.2f * largestSignalStep);
}
