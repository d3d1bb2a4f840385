// Preparation, latency, the dry path, meters and the handling of awkward host input
// (non-finite samples, blocks longer than prepared, buffers narrower than the layout).

#include "BlockFlowRig.h"

#include <gtest/gtest.h>

using namespace flowtest;

//==============================================================================
TEST (BlockFlowPreparation, LatencyIsIndependentOfRateAndBlockSizeAndMatchesTheDryPath)
{
    int reference = -1;

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const int block : { 1, 64, 512 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (block));

            Rig rig;
            rig.set ("power", 0.0f);
            rig.prepare (rate, block);

            const auto latency = rig.p.getLatencySamples();
            EXPECT_EQ (latency, rig.p.latencySamples);
            EXPECT_GT (latency, 0);

            if (reference < 0)
                reference = latency;

            EXPECT_EQ (latency, reference);

            // Power off: the output is the input, delayed by exactly the reported latency.
            const auto in = makeNoise (2, 1500, 0.8f, 7u);
            const auto out = rig.run (in, block);

            for (size_t c = 0; c < 2; ++c)
                for (size_t i = 0; i < in[c].size(); ++i)
                    ASSERT_EQ (out[c][i], i >= (size_t) latency ? in[c][i - (size_t) latency] : 0.0f) << c << ":" << i;
        }
    }
}

TEST (BlockFlowPreparation, SizesTheAudioPathAndSetsTheStartingState)
{
    Rig rig;
    rig.set ("thL", 7.3f);
    rig.set ("thR", 2.0f);
    rig.prepare (48000.0, 0);   // a block size of 0 counts as 1

    auto& p = rig.p;
    ASSERT_NE (p.oversampler, nullptr);
    EXPECT_EQ (p.oversampler->numChannels, 2u);
    EXPECT_EQ (p.oversampler->factorOversampling, 4u);
    EXPECT_EQ (p.dryCapacity, 1);
    EXPECT_EQ (p.sidechainScratch.getNumChannels(), 2);
    EXPECT_EQ (p.sidechainScratch.getNumSamples(), 1);
    EXPECT_EQ (p.channels[0].fs, 192000.0);
    EXPECT_EQ (p.channels[1].fs, 192000.0);
    EXPECT_EQ (p.powerRamp, 1.0);
    EXPECT_FALSE (p.primed);
    EXPECT_EQ (p.meters.warmUp.load(), 1.0f);

    EXPECT_FLOAT_EQ (p.thresholdSmoothers[0].getCurrentValue(), 7.3f);
    EXPECT_FLOAT_EQ (p.thresholdSmoothers[1].getCurrentValue(), 2.0f);
    EXPECT_FALSE (p.thresholdSmoothers[0].isSmoothing());

    // A later threshold change ramps over floor (0.03 x rate) host samples: 1440 at 48 kHz.
    rig.set ("thL", 3.0f);
    rig.run (silence (2, 1439), 1);
    EXPECT_TRUE (p.thresholdSmoothers[0].isSmoothing());
    rig.block (1);
    EXPECT_FALSE (p.thresholdSmoothers[0].isSmoothing());
    EXPECT_FLOAT_EQ (p.channels[0].settings.threshold, 3.0f);
    EXPECT_FLOAT_EQ (p.channels[1].settings.threshold, 2.0f);

    // Power off at preparation: fully dry at once, no warm-down.
    rig.set ("power", 0.0f);
    rig.prepare (48000.0, 256);
    EXPECT_EQ (p.powerRamp, 0.0);
    EXPECT_EQ (p.dryCapacity, 256);
}

TEST (BlockFlowPreparation, MonoBusGetsAOneChannelOversamplerButTwoChannelScratch)
{
    Rig rig;
    ASSERT_TRUE (rig.setLayout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::disabled()));
    rig.prepare (44100.0, 128);

    EXPECT_EQ (rig.p.oversampler->numChannels, 1u);
    EXPECT_EQ (rig.p.sidechainScratch.getNumChannels(), 2);
    EXPECT_EQ (rig.p.sidechainScratch.getNumSamples(), 128);
}

TEST (BlockFlowPreparation, ReleaseResourcesKeepsEverythingUsable)
{
    Rig rig;
    rig.prepare (44100.0, 256);
    rig.p.releaseResources();

    const auto out = rig.run (makeSine (2, 512, 1000.0, 44100.0, 0.3f), 256);

    EXPECT_GT (rms (out[0], 256, 512), 0.05);
    EXPECT_TRUE (rig.p.primed);
}

//==============================================================================
TEST (BlockFlowMeters, InputAndOutputRmsOverTheBlockAndGainReductionInPositiveDb)
{
    Rig rig;
    rig.set ("thL", 0.0f);
    rig.set ("thR", 0.0f);
    rig.prepare (44100.0, 512);

    // Before any block the meters hold their initial values.
    EXPECT_EQ (rig.p.meters.inputRms[0].load(), 0.0f);

    // Constant input: the input RMS is the level itself, channel by channel.
    Signal constant { std::vector<float> (512, 0.25f), std::vector<float> (512, 0.5f) };
    auto out = rig.run (constant, 512);

    EXPECT_FLOAT_EQ (rig.p.meters.inputRms[0].load(), 0.25f);
    EXPECT_FLOAT_EQ (rig.p.meters.inputRms[1].load(), 0.5f);
    EXPECT_NEAR (rig.p.meters.outputRms[0].load(), rms (out[0], 0, 512), 1.0e-6);
    EXPECT_NEAR (rig.p.meters.outputRms[1].load(), rms (out[1], 0, 512), 1.0e-6);
    EXPECT_EQ (rig.p.meters.warmUp.load(), 1.0f);

    // No threshold: no gain reduction.
    EXPECT_NEAR (rig.p.meters.gainReductionDb[0].load(), 0.0f, 0.01f);

    // Full threshold on a loud sine: both meters show limiting as a positive figure, and it
    // is the negated gain reduction of the channel's last sample.
    rig.set ("thL", 10.0f);
    rig.set ("thR", 10.0f);
    out = rig.run (makeSine (2, 86 * 512, 1000.0, 44100.0, 0.5f), 512);

    for (size_t c = 0; c < 2; ++c)
    {
        EXPECT_GT (rig.p.meters.gainReductionDb[c].load(), 6.0f) << c;
        EXPECT_EQ (rig.p.meters.gainReductionDb[c].load(), (float) -rig.p.channels[c].grDb) << c;
        EXPECT_NEAR (rig.p.meters.outputRms[c].load(), rms (out[c], out[c].size() - 512, out[c].size()), 1.0e-6);
    }
}

TEST (BlockFlowMeters, NothingIsPublishedBeforePreparationOrForAnEmptyBlock)
{
    Rig rig;
    rig.block (256, 0.5f);   // never prepared: returns early

    EXPECT_EQ (rig.p.meters.inputRms[0].load(), 0.0f);
    EXPECT_EQ (rig.p.meters.outputRms[0].load(), 0.0f);
    EXPECT_FALSE (rig.p.primed);

    rig.prepare (44100.0, 256);
    rig.block (256, 0.5f);
    const auto level = rig.p.meters.inputRms[0].load();
    EXPECT_FLOAT_EQ (level, 0.5f);

    rig.block (0);
    EXPECT_EQ (rig.p.meters.inputRms[0].load(), level);
}

//==============================================================================
TEST (BlockFlowInput, NonFiniteSamplesCountAsSilenceOnMainAndKey)
{
    // Two identical processors, one fed NaN and infinities, the other zeros at the same
    // places: their outputs must agree exactly, block after block.
    const auto numSamples = 4096;
    auto clean = makeSine (2, numSamples, 440.0, 44100.0, 0.4f);
    auto key = makeSine (2, numSamples, 90.0, 44100.0, 0.6f);
    auto dirty = clean;
    auto dirtyKey = key;

    const int spots[] = { 3, 700, 701, 1500, 2047 };
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    for (size_t k = 0; k < std::size (spots); ++k)
    {
        for (size_t c = 0; c < 2; ++c)
        {
            const auto i = (size_t) spots[k] + c;
            dirty[c][i] = bad[(k + c) % 3];
            clean[c][i] = 0.0f;
            dirtyKey[c][i + 5] = bad[(k + c + 1) % 3];
            key[c][i + 5] = 0.0f;
        }
    }

    auto makeRig = [] (Rig& rig)
    {
        EXPECT_TRUE (rig.setLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
        rig.set ("sc", 1.0f);
        rig.set ("thL", 9.0f);
        rig.set ("thR", 9.0f);
        rig.prepare (44100.0, 512);
    };

    Rig a, b;
    makeRig (a);
    makeRig (b);

    const auto outDirty = a.run (dirty, 512, dirtyKey);
    const auto outClean = b.run (clean, 512, key);

    for (size_t c = 0; c < 2; ++c)
    {
        for (size_t i = 0; i < (size_t) numSamples; ++i)
        {
            ASSERT_TRUE (std::isfinite (outDirty[c][i])) << c << ":" << i;
            ASSERT_EQ (outDirty[c][i], outClean[c][i]) << c << ":" << i;
        }

        EXPECT_TRUE (std::isfinite (a.p.meters.inputRms[c].load()));
        EXPECT_TRUE (std::isfinite (a.p.meters.gainReductionDb[c].load()));
    }

    EXPECT_GT (rms (outDirty[0], 2048, 4096), 1.0e-4);
}

//==============================================================================
TEST (BlockFlowInput, BlocksLongerThanPreparedMatchPreparedSizeBlocks)
{
    // Prepared for 512; the host then sends longer blocks. The output must be exactly what the
    // same audio gives in blocks of the prepared size, with limiting, the key, a rising power
    // ramp and its hiss all in play, and nothing may grow.
    struct Case { std::vector<int> longBlocks, preparedBlocks; };
    const Case cases[] {
        { { 2048 }, { 512 } },
        { { 1280 }, { 512, 512, 256 } },
        { { 2048, 1 }, { 512, 512, 512, 512, 1 } },
    };

    const auto numSamples = 3 * 44100 / 2;
    const auto main = makeSine (2, numSamples, 700.0, 44100.0, 0.5f);
    const auto key = makeNoise (2, numSamples, 0.5f, 3u);

    auto makeRig = [] (Rig& rig)
    {
        EXPECT_TRUE (rig.setLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
        rig.set ("power", 0.0f);
        rig.set ("thL", 10.0f);
        rig.set ("thR", 8.0f);
        rig.set ("sc", 1.0f);
        rig.prepare (44100.0, 512);
        rig.set ("power", 1.0f);   // warming up from cold throughout
    };

    for (const auto& tc : cases)
    {
        Rig longRig, preparedRig;
        makeRig (longRig);
        makeRig (preparedRig);

        const auto outLong = longRig.run (main, tc.longBlocks, key);
        const auto outPrepared = preparedRig.run (main, tc.preparedBlocks, key);

        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < (size_t) numSamples; ++i)
                ASSERT_EQ (outLong[c][i], outPrepared[c][i]) << tc.longBlocks[0] << " " << c << ":" << i;

        EXPECT_EQ (longRig.p.dryCapacity, 512);
        EXPECT_EQ (longRig.p.sidechainScratch.getNumSamples(), 512);
        EXPECT_EQ (longRig.p.powerRamp, preparedRig.p.powerRamp);
        EXPECT_EQ (longRig.p.noiseState, preparedRig.p.noiseState);
        EXPECT_GT (longRig.p.meters.gainReductionDb[0].load(), 3.0f);
    }

    // The meters of a long block describe the whole block.
    Rig rig;
    rig.prepare (44100.0, 64);
    Signal ramp { std::vector<float> (1024), std::vector<float> (1024) };

    for (size_t i = 0; i < 1024; ++i)
        ramp[0][i] = ramp[1][i] = (float) i / 1024.0f;

    rig.run (ramp, 1024);
    EXPECT_NEAR (rig.p.meters.inputRms[0].load(), rms (ramp[0], 0, 1024), 1.0e-6);
}

TEST (BlockFlowInput, BufferNarrowerThanTheLayoutIgnoresTheMissingKey)
{
    Rig rig;
    ASSERT_TRUE (rig.setLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    rig.set ("sc", 1.0f);
    rig.prepare (44100.0, 256);

    // Only the two main channels arrive, though the layout promises four.
    juce::AudioBuffer<float> buffer (2, 256);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (c, i, 0.2f * std::sin ((float) i * 0.1f));

    juce::MidiBuffer midi;
    rig.p.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));

    EXPECT_TRUE (rig.p.primed);
}
