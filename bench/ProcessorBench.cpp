// Cost of processBlock for a stereo instance, against the oversampler alone.
//
// Counters: xRealtime is seconds of audio processed per second of CPU time (the real-time
// factor); corePercent is the share of one core that real-time playback would take (Google
// Benchmark prints it with an "s" suffix, as an inverted rate).
// Run: build/bench/orv_bench --benchmark_filter=Processor

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
    juce::AudioBuffer<float> makeMusicLikeInput (int numSamples, double rate)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::Random random (1234);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, 0.35f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate + c)
                                            + 0.1f * (random.nextFloat() - 0.5f));
        return buffer;
    }

    void setCounters (benchmark::State& state, int block, double rate)
    {
        const auto audioSeconds = (double) block / rate * (double) state.iterations();
        state.counters["xRealtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
        state.counters["corePercent"] = benchmark::Counter (audioSeconds * 0.01,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void setParameter (OrvProcessor& p, const char* id, float value)
    {
        auto* param = p.parameterState.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }
}

/** The whole block: dry path, oversampling, the channel pair, the power stage and meters.
    Threshold 8 on a loud input, so the limiter works throughout. */
static void ProcessorBlock (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    const auto block = (int) state.range (1);
    const auto crossfading = state.range (2) != 0;

    OrvProcessor p;
    setParameter (p, "thL", 8.0f);
    setParameter (p, "thR", 8.0f);
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);

    const auto source = makeMusicLikeInput (block * 64, rate);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    int position = 0;

    for (auto _ : state)
    {
        if (crossfading && p.crossfadeRemaining < 4 * block)
            ++p.resetCounter;   // keeps a crossfade running through every block: both pairs work

        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source, c, position, block);

        position = (position + block) % source.getNumSamples();
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    setCounters (state, block, rate);
}

BENCHMARK (ProcessorBlock)
    ->ArgNames ({ "rate", "block", "fading" })
    ->ArgsProduct ({ { 44100, 48000, 96000 }, { 64, 512 }, { 0 } })
    ->Args ({ 44100, 64, 1 })
    ->Args ({ 44100, 512, 1 })
    ->Args ({ 48000, 512, 1 })
    ->Unit (benchmark::kMicrosecond);

/** Host blocks from a looped source through the processor's 4x oversampler, up, then whatever
    runs at the oversampled rate, then down. */
struct OversampledBlocks
{
    OversampledBlocks (juce::AudioBuffer<float> sourceToLoop, int blockSize)
        : source (std::move (sourceToLoop)), buffer (2, blockSize), block (blockSize)
    {
        oversampler.initProcessing ((size_t) blockSize);
    }

    template <typename AtOversampledRate>
    void next (AtOversampledRate&& process)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source, c, position, block);

        position = (position + block) % source.getNumSamples();
        juce::dsp::AudioBlock<float> hostBlock (buffer);
        auto up = oversampler.processSamplesUp (hostBlock);
        process (up);
        oversampler.processSamplesDown (hostBlock);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    juce::dsp::Oversampling<float> oversampler { 2, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true };
    juce::AudioBuffer<float> source, buffer;
    int block = 0, position = 0;
};

/** The 4x oversampler alone, up and down, for two channels. */
static void ProcessorOversamplerOnly (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    const auto block = (int) state.range (1);
    OversampledBlocks blocks (makeMusicLikeInput (block * 64, rate), block);

    for (auto _ : state)
        blocks.next ([] (juce::dsp::AudioBlock<float>& up) { benchmark::DoNotOptimize (up.getChannelPointer (0)); });

    setCounters (state, block, rate);
}

BENCHMARK (ProcessorOversamplerOnly)
    ->ArgNames ({ "rate", "block" })
    ->ArgsProduct ({ { 44100, 48000, 96000 }, { 64, 512 } })
    ->Unit (benchmark::kMicrosecond);

/** The channel pair alone over whole blocks inside the same 4x oversampler: 0.4 full-scale
    sines, input 14, threshold 8, time constant 2, L/R, unlinked. Set against
    ProcessorOversamplerOnly, it shows the model's own cost without the rest of processBlock. */
static void ProcessorModelOnly (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    const auto block = (int) state.range (1);

    std::array<ov::Channel, 2> pair;

    for (auto& c : pair)
    {
        c.settings.inputSteps = 14;
        c.settings.threshold = 8.0f;
        c.settings.tcIndex = 1;
        c.prepare (4.0 * rate);
    }

    juce::AudioBuffer<float> source (2, block * 64);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (c, i, 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * c) * i / rate));

    OversampledBlocks blocks (std::move (source), block);
    std::vector<double> out0 ((size_t) (4 * block)), out1 ((size_t) (4 * block));
    const ov::ProcessPair processPair { 2, false };

    for (auto _ : state)
    {
        blocks.next ([&] (juce::dsp::AudioBlock<float>& up)
        {
            ov::PairBlock pairBlock;
            pairBlock.main[0] = up.getChannelPointer (0);
            pairBlock.main[1] = up.getChannelPointer (1);
            pairBlock.out[0] = out0.data();
            pairBlock.out[1] = out1.data();
            pairBlock.numSamples = 4 * block;
            pairBlock.factor = 4;
            processPair.processBlock (pair, false, false, pairBlock);

            for (int i = 0; i < pairBlock.numSamples; ++i)
            {
                up.getChannelPointer (0)[i] = (float) out0[(size_t) i];
                up.getChannelPointer (1)[i] = (float) out1[(size_t) i];
            }
        });
    }

    state.counters["grDb"] = pair[0].grDb;
    setCounters (state, block, rate);
}

BENCHMARK (ProcessorModelOnly)
    ->ArgNames ({ "rate", "block" })
    ->ArgsProduct ({ { 44100, 48000 }, { 64, 512 } })
    ->Unit (benchmark::kMicrosecond);
